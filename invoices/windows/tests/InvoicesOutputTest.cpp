// The invoice list's outputs through the real printout: PDF, print, payments, recurring template and e-invoice.

#include "InvoiceWindowsFixture.h"
#include "invoices/windows/uInvoicePrintReport.h"
#include "invoices/windows/uInvoicesForm.h"
#include "db/uDbParams.h"
#include "ksef/uInvoiceXml.h"
#include "ui/uAppListFilters.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <poppler-qt6.h>

namespace {

// Stands in for the e-invoice service. Saved keeps the format of each Save call in call order, so
// a test can see which format the form settled on. Save succeeds for whatever it is given, and its
// fixed status text shows that the form's status line comes from the service.
class TRecordingEInvoice : public IInvoiceEInvoice {
public:
    TEInvoiceFormat BuyerFormat = TEInvoiceFormat::efNone;
    QList<TEInvoiceFormat> Saved;
    int Settings = 0;
    TEInvoiceFormat FormatFor(const TInvoice&) override { return BuyerFormat; }
    bool Save(const TInvoice&, TEInvoiceFormat AFormat, QString& AStatus, bool& AIsError) override
    {
        Saved << AFormat;
        AStatus = QStringLiteral("Zapisano e-fakturę.");
        AIsError = false;
        return true;
    }
    void EditSettings() override { ++Settings; }
};

class InvoicesOutputTest : public ::testing::Test {
protected:
    TInvoiceWindowsBase Base;
    // Copied when the fixture is constructed, which is before SetUp installs the printout.
    // TearDown therefore puts back the state from before the test, even after a failed ASSERT.
    TInvoiceWindowServices Saved = InvoiceWindowServices();

    void SetUp() override { InstallInvoicePrintout(); }
    void TearDown() override { InvoiceWindowServices() = Saved; }

    std::unique_ptr<TfrmInvoices> Open()
    {
        // The clock is pinned to 20 March 2026, and the date filter is opened to all dates before
        // loading, so invoices of any issue date get a row. Invoices must be in the database
        // before Open, because the list is loaded here.
        auto form = std::make_unique<TfrmInvoices>(nullptr, &Base.Invoices, nullptr, Base.Owner, Base.Company(), true);
        form->Clock() = [] { return EncodeDate(2026, 3, 20); };
        form->DateFilter()->SetRange(TAppDateRange::All());
        form->LoadInvoices(0);
        return form;
    }
    // The form's actions take a position in Items(), not a database id. The result is -1 when the
    // id is not listed.
    int IndexOf(const TfrmInvoices& AForm, int AId)
    {
        for (int i = 0; i < AForm.Items().size(); ++i)
            if (AForm.Items().at(i).Id == AId)
                return i;
        return -1;
    }
    // The issued invoice renumbered FV/1/2024.
    int IssuedFv1()
    {
        const int id = Base.IssuedInvoice();
        // The number is written straight into the table after issuing, so the tests can expect a
        // fixed one. Call this before Open, or the loaded row still carries the old number.
        Base.Db.Connection().ExecSQL(QStringLiteral("UPDATE faktura SET numer = 'FV/1/2024' WHERE id = %1").arg(id));
        return id;
    }
};

} // namespace

TEST_F(InvoicesOutputTest, PdfOfTheSelectedInvoiceThroughThePrintout)
{
    // Slashes cannot stand in a file name, so each becomes an underscore: FV/1/2024 gives
    // FV_1_2024.pdf. An empty number falls back to faktura.pdf.
    EXPECT_EQ(TfrmInvoices::ProposedPdfName(QStringLiteral("FV/1/2024")), QStringLiteral("FV_1_2024.pdf"));
    EXPECT_EQ(TfrmInvoices::ProposedPdfName(QString()), QStringLiteral("faktura.pdf"));
    const int id = IssuedFv1();
    auto form = Open();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("FV_1_2024.pdf"));
    // Replaces the file dialog. The lambda holds a reference to the local file name, so the form
    // must not ask for a file after that name is gone.
    form->PdfFile() = [&](const TInvoice&) { return file; };
    // The button works on the focused row, so the invoice has to be focused before the click.
    form->View()->FocusRecord(IndexOf(*form, id));
    form->PdfButton()->click();
    EXPECT_EQ(form->StatusText(), QStringLiteral("Zapisano fakturę FV/1/2024 w pliku %1.").arg(file));
    // The written file is read back with Poppler, so the check covers the real PDF text and not
    // just the status line. The ASSERT must come before page(0), which would otherwise dereference
    // a null document.
    auto doc = Poppler::Document::load(file);
    ASSERT_TRUE(doc);
    EXPECT_TRUE(doc->page(0)->text(QRectF()).contains(QStringLiteral("nr FV/1/2024")));

    // A cancelled file dialog ends quietly.
    form->SetStatus(QString());
    form->PdfFile() = [](const TInvoice&) { return QString(); };
    // The empty file name makes the form ask for one, and the empty answer counts as a cancel. The
    // status was cleared just before, so an empty status here means nothing was reported.
    EXPECT_FALSE(form->SaveInvoicePdf(IndexOf(*form, id), QString()));
    EXPECT_TRUE(form->StatusText().isEmpty());

    QString previewed;
    // The hook is static and shared by all reports, and it writes into a local variable. It is
    // taken out again right after printing so that no later preview calls into a finished test.
    TInvoicePrintReport::SetPreviewProc([&](TInvoicePrintReport& AReport) { previewed = AReport.PreparedText(); });
    EXPECT_TRUE(form->PrintInvoice(IndexOf(*form, id)));
    TInvoicePrintReport::SetPreviewProc({});
    EXPECT_TRUE(previewed.contains(QStringLiteral("nr FV/1/2024\r\n")));
}

TEST_F(InvoicesOutputTest, FollowUpsOfDraftsAndCorrectionsAreRefused)
{
    TInvoice draft = DraftInvoice(Base.CompanyId);
    Base.Invoices.Save(draft, QStringLiteral("jan"));
    const int correction = Base.IssuedInvoice();
    // The kind is rewritten in the table, which turns an ordinary issued invoice into a correction
    // without going through the correction workflow. It has to happen before the list is loaded.
    Base.Db.Connection().ExecSQL(
        QStringLiteral("UPDATE faktura SET rodzaj_faktury = '%1' WHERE id = %2").arg(InvoiceKindCode(TInvoiceKind::ikCorrection)).arg(correction));
    auto form = Open();
    // Save has put the new id into draft, which is what makes this lookup work.
    EXPECT_FALSE(form->ShowPayments(IndexOf(*form, draft.Id)));
    EXPECT_EQ(form->StatusText(), Utf8("Zapłaty dotyczą tylko faktur wystawionych."));
    EXPECT_TRUE(form->StatusIsError());
    form->View()->FocusRecord(IndexOf(*form, correction));
    EXPECT_FALSE(form->RecurringButton()->isEnabled());
    EXPECT_TRUE(form->PaymentsButton()->isEnabled());
}

TEST_F(InvoicesOutputTest, EInvoiceButtonOnlyWithAServiceAndTheBuyersFormat)
{
    const int issued = Base.IssuedInvoice();
    TInvoice draft = DraftInvoice(Base.CompanyId);
    Base.Invoices.Save(draft, QStringLiteral("jan"));
    auto form = Open();
    // isVisible() is false for each child of a window that has not been shown. Without this call
    // the first check would pass for the wrong reason and the later one would fail.
    form->show();
    EXPECT_FALSE(form->EInvoiceButton()->isVisible());
    QStringList names;
    // Object name and caption are joined so that one comparison pins both, together with the order
    // of the entries. Separators are left out.
    for (QAction* a : form->EInvoiceMenu()->actions())
        if (!a->isSeparator())
            names << a->objectName() + QLatin1Char('=') + a->text();
    EXPECT_EQ(names, QStringList({QStringLiteral("miEInvoice1=PDF z XML (ZUGFeRD / Factur-X)..."), QStringLiteral("miEInvoice2=XRechnung (XML)..."),
                                  QStringLiteral("miEInvoice3=Peppol BIS (XML)..."), QStringLiteral("miEInvoiceSettings=Ustawienia e-faktur...")}));

    auto service = std::make_shared<TRecordingEInvoice>();
    form->EnableEInvoice(service);
    EXPECT_TRUE(form->EInvoiceButton()->isVisible());
    // efNone asks for the buyer's own format. The buyer has none at first, so ZUGFeRD is used;
    // with Peppol set, the same call gives Peppol; an explicit XRechnung wins over the buyer's
    // Peppol. The list compared below holds these three in that order.
    EXPECT_TRUE(form->SaveEInvoice(IndexOf(*form, issued), TEInvoiceFormat::efNone));
    service->BuyerFormat = TEInvoiceFormat::efPeppol;
    EXPECT_TRUE(form->SaveEInvoice(IndexOf(*form, issued), TEInvoiceFormat::efNone));
    EXPECT_TRUE(form->SaveEInvoice(IndexOf(*form, issued), TEInvoiceFormat::efXRechnung));
    EXPECT_EQ(service->Saved, QList<TEInvoiceFormat>({TEInvoiceFormat::efZugferd, TEInvoiceFormat::efPeppol, TEInvoiceFormat::efXRechnung}));
    EXPECT_EQ(form->StatusText(), QStringLiteral("Zapisano e-fakturę."));
    EXPECT_FALSE(form->SaveEInvoice(IndexOf(*form, draft.Id), TEInvoiceFormat::efNone));
    EXPECT_EQ(form->StatusText(), Utf8("E-fakturę zapisuje się z faktury wystawionej."));
    for (QAction* a : form->EInvoiceMenu()->actions())
        if (a->objectName() == QStringLiteral("miEInvoiceSettings"))
            a->trigger();
    EXPECT_EQ(service->Settings, 1);
}

TEST_F(InvoicesOutputTest, XmlOfAnIssuedInvoiceIsTheFrozenFileOrANewValidOne)
{
    EXPECT_EQ(TfrmInvoices::ProposedXmlName(QStringLiteral("FV/1/2024")), QStringLiteral("FV_1_2024.xml"));
    const int id = IssuedFv1();
    // The lambda runs at once, so the invoice that Save needs to modify stays local and only its
    // id remains.
    const int draft = [&] {
        TInvoice d = DraftInvoice(Base.CompanyId);
        Base.Invoices.Save(d, QStringLiteral("jan"));
        return d.Id;
    }();
    auto form = Open();
    QTemporaryDir dir;
    // A file that cannot be opened reads as empty, so the isEmpty check below catches a missing
    // file as well as an empty one.
    const auto read = [](const QString& AFile) {
        QFile f(AFile);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };

    // Without a file sent to KSeF: a new FA(3) file, valid, of this invoice, readable by the user alone.
    const QString file = dir.filePath(QStringLiteral("FV_1_2024.xml"));
    QString asked;
    form->XmlFile() = [&](const QString& ANumber) {
        asked = ANumber;
        return file;
    };
    form->View()->FocusRecord(IndexOf(*form, id));
    // click() on a disabled button does nothing, so a disabled button stops the test here instead
    // of failing later on a missing file.
    ASSERT_TRUE(form->XmlButton()->isEnabled());
    form->XmlButton()->click();
    EXPECT_EQ(asked, QStringLiteral("FV/1/2024"));
    EXPECT_EQ(form->StatusText(), QStringLiteral("Zapisano plik FA(3) faktury FV/1/2024 w pliku %1.").arg(file));
    const QByteArray written = read(file);
    ASSERT_FALSE(written.isEmpty());
    // The file is plain UTF-8 without a byte order mark.
    EXPECT_FALSE(written.startsWith("\xEF\xBB\xBF"));
    // Comparing with an empty list, rather than testing for emptiness, makes a failure print the
    // schema errors themselves.
    EXPECT_EQ(TInvoiceXml::SchemaErrors(QString::fromUtf8(written), dir.filePath(QStringLiteral("cache"))), QStringList());
    EXPECT_EQ(TInvoiceXml::Parse(QString::fromUtf8(written)).Number, QStringLiteral("FV/1/2024"));
    // The mask keeps just the read bits of group and others; both must be off.
    EXPECT_EQ(QFile::permissions(file) & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());

    // With the file frozen for KSeF: exactly that file (its hash is in the printed codes), never a new one.
    const QString frozen = TInvoiceXml::Build(Base.Invoices.Load(id), EncodeDateTime(2026, 3, 1, 8, 0, 0, 0), QStringLiteral("Test"));
    // The row goes straight into the table, so the invoice has a stored KSeF file without anything
    // being sent.
    TDbQuery insert(Base.Db.Connection(), QStringLiteral("INSERT INTO faktura_ksef (id_faktura, srodowisko, stan, plik_xml, skrot_pliku) "
                                                         "VALUES (:id, 'TEST', 1, :xml, 'x')"));
    SetParamInt(insert, QStringLiteral("id"), id);
    SetParamText(insert, QStringLiteral("xml"), frozen, true);
    insert.ExecSQL();
    const QString second = dir.filePath(QStringLiteral("frozen.xml"));
    EXPECT_TRUE(form->SaveInvoiceXml(IndexOf(*form, id), second));
    // Compared byte for byte, so a file rebuilt with another creation time would not pass as the
    // stored one.
    EXPECT_EQ(read(second), frozen.toUtf8());

    // A draft has no FA(3) file: the button is off and the action says why, writing nothing.
    form->View()->FocusRecord(IndexOf(*form, draft));
    EXPECT_FALSE(form->XmlButton()->isEnabled());
    const QString none = dir.filePath(QStringLiteral("draft.xml"));
    // The action is called directly as well, because a disabled button alone does not prove that
    // the method itself refuses a draft.
    EXPECT_FALSE(form->SaveInvoiceXml(IndexOf(*form, draft), none));
    EXPECT_TRUE(form->StatusIsError());
    EXPECT_FALSE(QFile::exists(none));
}
