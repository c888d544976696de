/*
 * Drives the VAT-UE window, its manual item editor and its corrections dialog against a test
 * database, with the clock, schema check, questions, printing and file choice replaced by
 * functions the tests supply. Rows reach a period either from VAT register entries or as manual
 * items; the window totals them, makes a file, sends it and reads the receipt back. Tests that
 * write past the window must reload or reopen the period before the form can show the change. The
 * form version register is process-wide, so the main fixture saves and restores it. The closing
 * macros build sample windows from the same context.
 */
#include "vat/eu/uVatUeForm.h"
#include "db/uSessionUser.h"
#include "platform/testing/TestEnvironment.h"

#include "db/testing/FixedSessionUser.h"
#include "db/testing/TestDatabase.h"
#include "efiling/testing/EDeclarationFakeServer.h"
#include "efiling/uOfficialSendPanel.h"
#include "efiling/uEDeclarationSendControls.h"
#include "platform/net/HttpClient.h"
#include "platform/net/NetError.h"
#include "platform/testing/LoopbackTrickleServer.h"
#include "platform/testing/TempDir.h"
#include "platform/widgets/FilterComboBox.h"
#include "platform/widgets/NumberEdit.h"
#include "refdata/schemas/uXmlSchema.h"
#include "ui/testing/uAppWindowCatalog.h"
#include "ui/testing/uAppPrzerwijPresser.h"
#include "vat/register/uVatRegisterRepository.h"
#include "vat/register/uVatRegisterSchema.h"
#include "vat/register/uVatSettings.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <optional>

namespace {

// Answers every settings query with a record valid from the very date asked and with tax office
// 1471, so the tests can open any month without storing settings first. Code that depends on a
// company having no settings for a date can't be reached through it.
class TFormCompanyData : public TNoVatCompanyData {
public:
    bool FindVatAt(qint32 ACompanyId, TDateTime ADate, TVatSettings& ASettings) override
    {
        // Clears what the caller passed in, so values left from an earlier lookup can't mix with
        // the three fields set below.
        ASettings = TVatSettings();
        ASettings.CompanyId = ACompanyId;
        ASettings.ValidFrom = ADate;
        ASettings.TaxOfficeCode = QStringLiteral("1471");
        return true;
    }
};

// Takes the place of the schema check and passes whatever XML it is given. The schema code is what
// the form quotes after making a file, so "VAT-UE" leads to "zgodny ze schematem VAT-UE (5)"; any
// other structure gets the VATUEK code.
TXmlSchemaValidationResult AcceptAll(const QString&, const QString& AStructure, TDateTime)
{
    TXmlSchemaValidationResult r;
    r.Schema.Code = AStructure == QLatin1String("VAT-UE") ? QStringLiteral("VAT-UE (5)") : QStringLiteral("VATUEK (5)");
    r.Schema.Sha256 = QStringLiteral("c2NoZW1h");
    return r;
}

// A database with the VAT-UE tables, a natural-person company and a service whose "now" is fixed.
struct TVatUeWindowContext {
    // Members are initialised in the order they are declared, so the migrations are registered
    // before Db is constructed on the next line. Moving this field below Db would register them
    // too late for that constructor.
    bool Registered = RegisterVatRegisterMigrations() && RegisterVatUeMigrations();
    TTestDatabase Db;
    // Holds a pointer to the connection inside Db. Being declared after Db, it is destroyed first
    // and doesn't outlive the connection.
    std::unique_ptr<TVatUeService> Service;
    TCompany Company;
    // Fixed at noon on 15 January 2026, so that "the month before today" crosses a year: opening
    // with year 0 and month 0 gives 12.2025. The tests' deadlines and reminders rest on this date
    // too, so changing it changes expected texts.
    TDateTime Today = EncodeDateTime(2026, 1, 15, 12, 0, 0, 0);
    // Feeds the document numbers in Sale(): the first unnamed sale of 2025 is FV/1/2025, the next
    // FV/2/2025. The counter doesn't restart with a new year or month.
    int Numbers = 0;

    TVatUeWindowContext()
    {
        Service = std::make_unique<TVatUeService>(&Db.Connection(), nullptr, std::make_shared<TFormCompanyData>());
        Service->CreateSchema();
        // The lambda keeps this object's address, so the context must stay where it was built and
        // not be copied or moved. It reads Today at each call, which means a test may change the
        // date after construction.
        Service->Clock = [this] { return Today; };
        Service->ValidateFunc = AcceptAll;
        InitCompany(Company, TCompanyKind::ckBusiness);
        Company.ShortName = QStringLiteral("Kowalski");
        Company.Name = QStringLiteral("Jan Kowalski Usługi");
        Company.Nip = QStringLiteral("5260250274");
        Company.FirstName = QStringLiteral("Jan");
        Company.LastName = QStringLiteral("Kowalski");
        Company.BirthDate = EncodeDate(1980, 5, 17);
        {
            TSystemSessionScope preparing; // the fixture's company, added as the program prepares a database
            // The company is stored before any entry or item, because Sale() and SaveManual()
            // write rows under Company.Id.
            Service->Repository().Companies().Save(Company);
        }
    }
    // Stores one sales entry dated the 5th of the month, with the whole amount in field jf21,
    // which the form reports in part C. It goes straight to the register, so a form that is
    // already open needs LoadPeriod() to see it.
    TVatRegisterEntry Sale(int AYear, int AMonth, const char* AAmount, const QString& ANumber = QString(), qint32 AInvoiceId = 0,
                           const QString& ATaxId = QStringLiteral("DE123456789"))
    {
        TVatRegisterEntry e;
        InitVatRegisterEntry(e, Company.Id, TVatRegisterKind::vrkSales, AYear, AMonth);
        e.InvoiceId = AInvoiceId;
        // The counter moves on only when no number is given; a sale with its own number, such as
        // KOR/50, leaves the sequence as it was.
        e.DocumentNumber = ANumber.isEmpty() ? QStringLiteral("FV/%1/%2").arg(++Numbers).arg(AYear) : ANumber;
        e.IssueDate = EncodeDate(AYear, AMonth, 5);
        // The country is the first two characters of the tax number, so DE123456789 gives DE. A
        // number passed without its prefix would yield a wrong country.
        e.CounterpartyCountry = ATaxId.left(2);
        e.CounterpartyTaxId = ATaxId;
        e.CounterpartyName = QStringLiteral("Kunde GmbH");
        // The amount travels as text, so 1000.40 becomes a Currency without passing through a
        // binary floating-point value.
        e.Amounts.SetValue(TJpkField::jf21, Currency::FromString(QString::fromLatin1(AAmount)));
        Service->VatRegister().Save(e);
        return e;
    }
    TVatUeItem SaveManual(int AYear, int AMonth, TVatUeItem AItem)
    {
        // Set here whatever the caller built, since CallOff() doesn't mark its items as manual.
        // The parameter is taken by value, so the caller's own item stays unchanged and the marked
        // copy is returned.
        AItem.Manual = true;
        Service->Repository().SaveManualItem(Company.Id, AYear, AMonth, AItem, QStringLiteral("ewa"));
        return AItem;
    }
};

// Builds an item for part F with no amount, which is how that part is reported. The return flag
// makes the form show "powrotne przemieszczenie" in the row.
TVatUeItem CallOff(const QString& ACountry, const QString& ANumber)
{
    TVatUeItem i;
    i.Section = TVatUeSection::vusCallOff;
    i.CountryCode = ACountry;
    i.VatNumber = ANumber;
    i.ReturnMovement = true;
    return i;
}

// The form with the window's hooks answered in the test.
class VatUeFormTest : public ::testing::Test {
protected:
    // Declared first so that an administrator is signed in before the context writes to the
    // database: the service refuses writes by a user who lacks the right, as a later test shows.
    TSignedInAdmin Admin;
    TVatUeWindowContext C;
    // Comes after the context and is therefore destroyed before the service that Initialize()
    // hands to it.
    TfrmVatUe Form;
    // Collects the text of each question the form puts through ConfirmFunc. An empty list proves
    // that an action was refused, or carried out, without asking.
    QStringList Asked;
    // The reply to the questions. The hook reads it at the time of the call, so a test can decline
    // first and then repeat the same action with true.
    bool Answer = true;
    QList<TPrintDocument> Printed;
    int ChangedCount = 0;

    void SetUp() override
    {
        // The register belongs to the whole process, so its content is kept for TearDown() before
        // the VAT-UE forms are added to a copy.
        FSavedForms = FormVersionRegister();
        TXmlSchemaFiles forms = FSavedForms;
        // The comparison is by prefix, so a longer structure code that begins with VAT-UE is added
        // as well.
        for (const TXmlSchemaFile& f : BuiltInMainSchemaFiles())
            if (f.Structure.startsWith(QLatin1String("VAT-UE")))
                forms.push_back(f);
        SetFormVersionRegister(forms);
        // The hooks capture the fixture and stand in for the message box and the printer; without
        // them a test would depend on real dialogs.
        Form.ConfirmFunc = [this](const QString& AText) {
            Asked << AText;
            return Answer;
        };
        Form.Printer = [this](const TPrintDocument& ADocument) { Printed << ADocument; };
        Form.OnChanged = [this] { ++ChangedCount; };
    }
    // Puts back the register found by SetUp(), so that tests running later in the process don't
    // inherit the forms added here.
    void TearDown() override { SetFormVersionRegister(FSavedForms); }
    // Year 0 and month 0 leave the choice of period to the form, which takes the month before the
    // service's clock. Calling it again on the same form loads the period afresh, and tests do so
    // after SetVies().
    void Open(int AYear = 0, int AMonth = 0, bool ACanEdit = true)
    {
        Form.Initialize(C.Service.get(), C.Company, QStringLiteral("ewa"), ACanEdit, AYear, AMonth);
    }
    // Asks the repository rather than Form.Files(), so it tells what is really stored even if the
    // form's list has not been refreshed.
    int FileCount() { return static_cast<int>(C.Service->Repository().GetFiles(C.Company.Id, 2025, 0).size()); }
    TXmlSchemaFiles FSavedForms;
};

} // namespace

TEST_F(VatUeFormTest, TheMonthBeforeTodayOpensAndAnEmptyMonthShowsItsDeadline)
{
    // A null service is refused with an exception, and the same form can still be opened normally
    // afterwards.
    EXPECT_THROW(Form.Initialize(nullptr, C.Company, QString(), true, 0, 0), EArgumentNilException);
    Open();
    // From 15.01.2026 one month back is 12.2025, so the year has to step back together with the
    // month.
    EXPECT_EQ(Form.Year(), 2025);
    EXPECT_EQ(Form.Month(), 12);
    // The literal number is swapped for whatever NipText() returns, so the test checks the
    // sentence around the number and not the way its digits are grouped.
    EXPECT_EQ(Form.SubtitleText(), QStringLiteral("Kowalski (NIP 526-025-02-74) - informacja podsumowująca i korekta, wysyłka e-Deklaracje")
                                       .replace(QStringLiteral("526-025-02-74"), C.Company.NipText()));

    Form.SetPeriod(2025, 3);
    // The deadline is the 25th of the month after the period: 03.2025 gives 25.04.2025.
    EXPECT_EQ(Form.SummaryLabel()->text(), QStringLiteral("Brak pozycji - informacja VAT-UE, termin 25.04.2025"));
    EXPECT_EQ(Form.StatusText(), QStringLiteral("Okres 03.2025: pozycji do pliku 0."));
    EXPECT_FALSE(Form.StatusIsError());
    // A year the box does not list keeps the year shown.
    Form.SetPeriod(2019, 5);
    // The two parts of the period are handled separately: from 03.2025, a call with 2019 and 5
    // leaves the year at 2025 but still moves the month to 5.
    EXPECT_EQ(Form.Year(), 2025);
    EXPECT_EQ(Form.Month(), 5);
}

TEST_F(VatUeFormTest, RegisterRowsAreNotEditedHereAndCallOffRowsShowNoAmount)
{
    // The grosze are there on purpose: the summary shows whole zlotys, so 1000.40 has to come out
    // as 1 000 zł.
    C.Sale(2025, 3, "1000.40");
    C.SaveManual(2025, 3, CallOff(QStringLiteral("NL"), QStringLiteral("123456789B01")));
    Open(2025, 3);
    // The register row of part C comes before the manual row of part F; the row indexes used below
    // rely on this order.
    ASSERT_EQ(Form.Rows().size(), 2u);
    EXPECT_FALSE(Form.Rows()[0].Manual);
    EXPECT_EQ(Form.SummaryLabel()->text(), QStringLiteral("C: 1 poz., 1 000 zł; F: 1 poz. - informacja VAT-UE, termin 25.04.2025"));

    TGridTableView* view = Form.View();
    EXPECT_EQ(GetGridValue(view, 0, 7).toString(), QStringLiteral("ewidencja VAT (1 dok.)"));
    EXPECT_EQ(GetGridValue(view, 1, 7).toString(), QStringLiteral("wpisana ręcznie"));
    EXPECT_EQ(GetGridValue(view, 1, 6).toString(), QStringLiteral("powrotne przemieszczenie"));
    // The amount cells of a call-off row must be null and not zero, because a zero would look like
    // a reported value.
    EXPECT_TRUE(GetGridValue(view, 1, 4).isNull());
    EXPECT_TRUE(GetGridValue(view, 1, 5).isNull());
    EXPECT_FALSE(GetGridValue(view, 0, 4).isNull());

    ASSERT_TRUE(view->FocusRecord(0));
    EXPECT_FALSE(Form.EditItemButton()->isEnabled());
    EXPECT_FALSE(Form.DeleteItemButton()->isEnabled());
    // The disabled button is not the only guard. The method itself refuses a register row and
    // explains why, which covers calls that don't come from the button.
    EXPECT_FALSE(Form.EditManualItem(0));
    EXPECT_EQ(Form.StatusText(), QStringLiteral("Pozycja z ewidencji VAT - zmień dokument w ewidencji albo dodaj pozycję ręczną."));
    EXPECT_TRUE(Form.StatusIsError());
    EXPECT_FALSE(Form.DeleteManualItem(0));
    // The refusal comes before the question, so the user isn't asked to confirm a deletion that
    // can't happen.
    EXPECT_TRUE(Asked.isEmpty());

    ASSERT_TRUE(view->FocusRecord(1));
    EXPECT_TRUE(Form.EditItemButton()->isEnabled());
    EXPECT_TRUE(Form.DeleteItemButton()->isEnabled());
    Answer = false;
    EXPECT_FALSE(Form.DeleteManualItem(1));
    // value(0) gives an empty string when nothing was asked, so a missing question fails this
    // comparison instead of breaking the list access.
    EXPECT_EQ(Asked.value(0), QStringLiteral("Usunąć pozycję F NL123456789B01?"));
    Answer = true;
    EXPECT_TRUE(Form.DeleteManualItem(1));
    EXPECT_EQ(Form.StatusText(), QStringLiteral("Usunięto pozycję ręczną."));
    EXPECT_EQ(Form.Rows().size(), 1u);
    // One notice for the confirmed deletion; the refused edit, the refused deletion and the
    // declined question gave none.
    EXPECT_EQ(ChangedCount, 1);
}

TEST_F(VatUeFormTest, AddedAndChangedItemsGoThroughTheEditorAndAreStored)
{
    Open(2025, 3);
    TVatUeItem offered;
    // Takes the place of the editor dialog. The copy is made before the fields are filled in, so
    // it holds exactly what the form offers for a new item: part F, already marked as manual.
    Form.ItemEditor = [&](TVatUeItem& AItem) {
        offered = AItem;
        AItem.CountryCode = QStringLiteral("nl");
        AItem.VatNumber = QStringLiteral("123456789B01");
        return true;
    };
    ASSERT_TRUE(Form.AddManualItem());
    EXPECT_EQ(offered.Section, TVatUeSection::vusCallOff);
    EXPECT_TRUE(offered.Manual);
    EXPECT_TRUE(Form.StatusText().startsWith(QStringLiteral("Dodano pozycję F "))) << Form.StatusText().toStdString();
    ASSERT_EQ(Form.Rows().size(), 1u);
    const qint32 id = Form.Rows()[0].Id;

    // Changes a single field, so the country and number of the stored row must come from the item
    // the form passed in.
    Form.ItemEditor = [](TVatUeItem& AItem) {
        AItem.ReturnMovement = true;
        return true;
    };
    ASSERT_TRUE(Form.EditManualItem(0));
    EXPECT_TRUE(Form.StatusText().startsWith(QStringLiteral("Zapisano pozycję F "))) << Form.StatusText().toStdString();
    ASSERT_EQ(Form.Rows().size(), 1u);
    // The same id after the edit shows that the row was updated and not deleted and inserted
    // again.
    EXPECT_EQ(Form.Rows()[0].Id, id);
    EXPECT_TRUE(Form.Rows()[0].ReturnMovement);

    // A cancelled editor stores nothing.
    Form.ItemEditor = [](TVatUeItem&) { return false; };
    EXPECT_FALSE(Form.AddManualItem());
    EXPECT_EQ(C.Service->Repository().GetManualItems(C.Company.Id, 2025, 3).size(), 1u);
    // One notice for the addition and one for the edit; the cancelled editor adds none.
    EXPECT_EQ(ChangedCount, 2);
}

TEST_F(VatUeFormTest, RemindersOfOtherMonthsBecomeOneNote)
{
    C.Sale(2025, 3, "1000");
    C.Sale(2025, 5, "2000");
    Open(2025, 3);
    ASSERT_EQ(Form.Reminders().size(), 2u);
    // The order of the two reminders isn't assumed: each is picked by its month, so the test holds
    // whichever comes first.
    const TVatUeReminder& may = Form.Reminders()[0].Month == 5 ? Form.Reminders()[0] : Form.Reminders()[1];
    const TVatUeReminder& march = Form.Reminders()[0].Month == 3 ? Form.Reminders()[0] : Form.Reminders()[1];
    const QString notes = Form.IssuesText();
    // The month on screen is left out of the note. With March open, only the text for May follows
    // the prefix, and March's own reminder must not appear.
    EXPECT_TRUE(notes.contains(QStringLiteral("Uwaga: Niezłożone informacje VAT-UE: ") + may.Text() + u'.')) << notes.toStdString();
    EXPECT_FALSE(notes.contains(march.Text())) << notes.toStdString();
    EXPECT_TRUE(Form.Tabs()->tabText(1).startsWith(QStringLiteral("Uwagi (")));
}

TEST_F(VatUeFormTest, FilesAreCreatedSentAndAskedAboutByTheRules)
{
    TEDeclarationFakeServer fake;
    // An answer that carries a reference number makes the form treat the file as sent; that
    // reference then shows in the status and on the printout.
    fake.SetSendAnswer({301, QString(), QStringLiteral("REF-E-DEKL-0001"), QString()});
    C.Sale(2025, 3, "1000");
    Open(2025, 3);
    ASSERT_TRUE(Form.GenerateFile());
    // No VIES check has been made, so there are no invalid numbers to ask about and the file is
    // created without a question.
    EXPECT_TRUE(Asked.isEmpty());
    ASSERT_EQ(Form.Files().size(), 1u);
    // Taken as a copy, because later actions reload the form's list and a reference into it could
    // be left dangling.
    const TVatUeFile file = Form.Files()[0];
    EXPECT_EQ(Form.StatusText(), QStringLiteral("Utworzono plik %1 (zgodny ze schematem VAT-UE (5)).").arg(file.FileName));
    EXPECT_EQ(Form.FocusedFile().Id, file.Id);
    EXPECT_TRUE(Form.SaveXmlButton()->isEnabled());
    EXPECT_TRUE(Form.DeleteFileButton()->isEnabled());
    // Without the send right nothing goes out.
    EXPECT_FALSE(Form.SendButton()->isEnabled());
    EXPECT_FALSE(Form.RefreshButton()->isEnabled());
    // Called directly, past the disabled button, to show that the method checks the send right
    // itself and reports the refusal as an error.
    EXPECT_FALSE(Form.RefreshFile(file.Id));
    EXPECT_TRUE(Form.StatusIsError());

    Form.SetCanSend(true);
    EXPECT_TRUE(Form.SendButton()->isEnabled());
    // The method and environment are chosen on the send controls before SendFile(), which names
    // them in its question and uses them for the exchange.
    Form.Send()->SetMethod(TEDeclarationSendMethod::esmAuthData);
    Form.Send()->SetEnvironment(TEDeclarationEnvironment::edeProduction);
    Answer = false;
    EXPECT_FALSE(Form.SendFile(file.Id));
    ASSERT_EQ(Asked.size(), 1);
    EXPECT_TRUE(Asked[0].startsWith(QStringLiteral("Wysłać plik ") + file.FileName + QStringLiteral(" przez e-Deklaracje ("))) << Asked[0].toStdString();
    // Declining has to stop the send before anything reaches the server, so the fake has recorded
    // no call.
    EXPECT_TRUE(fake.Calls().isEmpty());

    Answer = true;
    ASSERT_TRUE(Form.SendFile(file.Id)) << Form.StatusText().toStdString();
    EXPECT_TRUE(Form.StatusText().startsWith(QStringLiteral("Wysłano %1 - numer referencyjny REF-E-DEKL-0001. ").arg(file.FileName)))
        << Form.StatusText().toStdString();
    // SendFile() ran twice but only the confirmed run reached the server, which leaves one call.
    EXPECT_EQ(fake.Calls().size(), 1);
    EXPECT_EQ(Form.FocusedFile().Id, file.Id);
    // Once sent, a file can be neither sent again nor deleted; what stays open is asking for its
    // status.
    EXPECT_FALSE(Form.SendButton()->isEnabled());
    EXPECT_FALSE(Form.DeleteFileButton()->isEnabled());
    EXPECT_TRUE(Form.RefreshButton()->isEnabled());

    // The sent file prints with its reference.
    ASSERT_TRUE(Form.PrintFile(file.Id));
    ASSERT_EQ(Printed.size(), 1);
    EXPECT_TRUE(Printed[0].Text().contains(QStringLiteral("REF-E-DEKL-0001")));
}

TEST_F(VatUeFormTest, AnUnsentFileIsDeletedAfterTheQuestion)
{
    C.Sale(2025, 3, "1000");
    Open(2025, 3);
    ASSERT_TRUE(Form.GenerateFile());
    const TVatUeFile file = Form.Files()[0];
    Answer = false;
    EXPECT_FALSE(Form.DeleteFile(file.Id));
    EXPECT_EQ(Asked.value(0), QStringLiteral("Usunąć niewysłany plik %1?").arg(file.FileName));
    EXPECT_EQ(FileCount(), 1);
    Answer = true;
    EXPECT_TRUE(Form.DeleteFile(file.Id));
    EXPECT_EQ(Form.StatusText(), QStringLiteral("Usunięto plik."));
    EXPECT_EQ(FileCount(), 0);
    // With no file left to focus, FocusedFile() returns a record with id 0 instead of failing, and
    // the calls below answer with a status text.
    EXPECT_EQ(Form.FocusedFile().Id, 0);
    EXPECT_FALSE(Form.SaveXmlButton()->isEnabled());
    EXPECT_FALSE(Form.PreviewFile());
    EXPECT_EQ(Form.StatusText(), QStringLiteral("Wybierz plik na liście."));
    EXPECT_FALSE(Form.SaveUpo());
    EXPECT_EQ(Form.StatusText(), QStringLiteral("Wybrany plik nie ma UPO - sprawdź jego stan."));
}

TEST_F(VatUeFormTest, AFileFiledElsewhereSwitchesTheMonthAndLaterChangesBecomeACorrection)
{
    // March is opened although the document below is for February, so that the import has a month
    // to switch away from.
    Open(2025, 3);
    TVatUeDocument doc;
    doc.Year = 2025;
    doc.Month = 2;
    doc.TaxOfficeCode = QStringLiteral("1471");
    doc.Taxpayer = C.Company;
    TVatUeItem item;
    item.Section = TVatUeSection::vusSupply;
    item.CountryCode = QStringLiteral("DE");
    item.VatNumber = QStringLiteral("123456789");
    item.Amount = Currency::FromInt(1000);
    doc.Items = {item};
    // The XML comes from the program's own builder, so the import reads the same layout that the
    // form produces.
    ASSERT_TRUE(Form.ImportExternal(TVatUeXml::Build(doc), QStringLiteral("zlozona.xml"))) << Form.StatusText().toStdString();
    EXPECT_EQ(Form.Year(), 2025);
    EXPECT_EQ(Form.Month(), 2);
    ASSERT_EQ(Form.Files().size(), 1u);
    const TVatUeFile file = Form.Files()[0];
    EXPECT_EQ(Form.StatusText(), QStringLiteral("Wczytano informację %1 za 02.2025 - kolejne zmiany składa się korektą VAT-UEK.").arg(file.FileName));
    EXPECT_TRUE(GetGridValue(Form.FilesView(), 0, 2).toString().endsWith(QStringLiteral(" (poza programem)")));
    Form.SetCanSend(true);
    // The send right is granted just above, so the button is closed because the file was filed
    // elsewhere and not for lack of the right.
    EXPECT_FALSE(Form.SendButton()->isEnabled());

    // The same contractor as in the imported file but with another amount: 1500.60 rounds to 1 501
    // zł against the filed 1 000 zł. The sale bypasses the form, which is why LoadPeriod()
    // follows.
    C.Sale(2025, 2, "1500.60");
    Form.LoadPeriod();
    EXPECT_TRUE(Form.SummaryLabel()->text().endsWith(QStringLiteral(" - korekta VAT-UEK względem ") + file.FileName))
        << Form.SummaryLabel()->text().toStdString();
    // One row pairs the filed state with the present one, because both sides concern the same
    // part, country and number.
    ASSERT_EQ(GridRowCount(Form.CorrectionView()), 1);
    EXPECT_EQ(GetGridValue(Form.CorrectionView(), 0, 0).toString(), QStringLiteral("C"));
    EXPECT_EQ(GetGridValue(Form.CorrectionView(), 0, 2).toString(), QStringLiteral("DE123456789: 1 000 zł"));
    EXPECT_EQ(GetGridValue(Form.CorrectionView(), 0, 3).toString(), QStringLiteral("DE123456789: 1 501 zł"));

    ASSERT_TRUE(Form.PrintCurrent());
    ASSERT_EQ(Printed.size(), 1);
    // PrintCurrent() prints the state on screen, which is now a correction, so the title is that
    // of VAT-UEK.
    EXPECT_EQ(Printed[0].Title, QStringLiteral("Korekta informacji podsumowującej VAT-UEK(5)"));
}

// The send and the VIES check wait on silent servers off the window's thread; "Przerwij" ends each within a
// second and nothing is stored.
TEST_F(VatUeFormTest, PrzerwijEndsASendAndAViesCheckWaitingOnSilentServers)
{
    TLoopbackTrickleServer silent(1, 60000);
    TEDeclarationFakeServer fake;
    TEDeclarationEndpoints endpoints = EDeclarationEndpoints();
    // Sends go to the silent server instead of the fake, so the exchange stays open until it is
    // interrupted.
    endpoints.UrlOverride = QStringLiteral("http://127.0.0.1:%1/uslugi/dokumenty").arg(silent.Port());
    SetEDeclarationEndpoints(endpoints);
    C.Sale(2025, 3, "1000");
    Open(2025, 3);
    ASSERT_TRUE(Form.GenerateFile());
    const TVatUeFile file = Form.Files()[0];
    Form.SetCanSend(true);
    Form.Send()->SetMethod(TEDeclarationSendMethod::esmAuthData);
    Form.Send()->SetEnvironment(TEDeclarationEnvironment::edeProduction);
    {
        // Must exist before SendFile(), because that call doesn't return until the work ends; the
        // presser acts while it waits.
        TAppPrzerwijPresser presser;
        EXPECT_FALSE(Form.SendFile(file.Id));
        ASSERT_TRUE(presser.Pressed()) << "no Przerwij for the send";
        EXPECT_TRUE(presser.EndedThePressedWork());
    }
    EXPECT_EQ(Form.StatusText(), QStringLiteral("Przerwano wysyłkę - plik %1 nie został wysłany.").arg(file.FileName));
    EXPECT_TRUE(Form.StatusIsError());
    // At least one request arrived, so the interruption hit a send already under way and not one
    // that had yet to start.
    EXPECT_GE(silent.Requests(), 1);
    EXPECT_FALSE(Form.FocusedFile().IsSent());
    // An interrupted send leaves the file unsent, and it can be sent again.
    EXPECT_TRUE(Form.SendButton()->isEnabled());

    TContractorCheckHistory history(&C.Db.Connection(), C.Company.Id);
    history.CreateSchema();
    THttpRequest question;
    question.Url = QUrl(QStringLiteral("http://127.0.0.1:%1/vies").arg(silent.Port()));
    // A minute's limit is far longer than an interrupted check takes, so the check can't pass by
    // simply running into its own timeout.
    question.ResponseTimeoutMs = 60000;
    // The send is expected to end with an exception when it is interrupted, so the lines after it
    // are reached only if the server answered. ADD_FAILURE is used because a fatal assertion can't
    // appear in a function that returns a value.
    TVatUeVies vies(&history, [&](const QString&, const QString&) -> TViesResult {
        THttpClient::Send(question);
        ADD_FAILURE() << "the silent server answered";
        return {};
    }, QStringLiteral("ewa"));
    // The check is attached before the period is opened again, so that the reloaded form works
    // with it.
    Form.SetVies(&vies);
    Open(2025, 3);
    {
        TAppPrzerwijPresser presser;
        EXPECT_FALSE(Form.CheckVies());
        ASSERT_TRUE(presser.Pressed()) << "no Przerwij for the VIES check";
        EXPECT_TRUE(presser.EndedThePressedWork());
    }
    EXPECT_EQ(Form.StatusText(), QStringLiteral("Przerwano sprawdzanie w VIES."));
    // The question was cut short, so no answer, valid or invalid, is kept for the contractor.
    EXPECT_TRUE(Form.ViesChecks().empty());
    // The wait must leave the window usable again after an interruption as well.
    EXPECT_TRUE(Form.isEnabled());
}

TEST_F(VatUeFormTest, InvalidNumbersInTheLastViesChecksAreAskedAboutBeforeAFile)
{
    TContractorCheckHistory history(&C.Db.Connection(), C.Company.Id);
    history.CreateSchema();
    // Calls every number invalid whatever is asked, which is the state that makes file creation
    // stop for a question.
    TVatUeVies vies(&history, [](const QString& ACountry, const QString& ANumber) {
        TViesResult r;
        r.CountryCode = ACountry;
        r.VatNumber = ANumber;
        r.Valid = false;
        r.RequestIdentifier = QStringLiteral("WAPI1");
        return r;
    }, QStringLiteral("ewa"));
    C.Sale(2025, 3, "1000");
    Form.SetVies(&vies);
    Open(2025, 3);
    EXPECT_TRUE(Form.ViesButton()->isEnabled());
    // True means that the check was completed. What it found is told separately: the status is an
    // error because the number is invalid.
    ASSERT_TRUE(Form.CheckVies());
    EXPECT_TRUE(Form.StatusIsError());
    ASSERT_EQ(Form.ViesChecks().size(), 1u);
    EXPECT_FALSE(GetGridValue(Form.View(), 0, 8).toString().isEmpty());

    Answer = false;
    const QString before = Form.StatusText();
    EXPECT_FALSE(Form.GenerateFile());
    EXPECT_EQ(Asked, QStringList{QStringLiteral("Numery VAT 1 kontrahentów są nieważne w VIES (ostatnie sprawdzenie). Utworzyć plik mimo to?")});
    EXPECT_EQ(FileCount(), 0);
    // A declined question leaves no trace: no file is stored and the earlier status text stays as
    // it was.
    EXPECT_EQ(Form.StatusText(), before);
    Answer = true;
    EXPECT_TRUE(Form.GenerateFile());
    EXPECT_EQ(FileCount(), 1);
}

TEST_F(VatUeFormTest, AFailedRecomputeAfterTheImportIsShownAfterTheImportText)
{
    Open(2025, 3);
    int imported = 0;
    Form.InvoicesImporter = [&](int AYear, int AMonth) {
        // Year and month are compared as one number, 2025 * 100 + 3 = 202503, so a wrong value in
        // either one fails the test.
        EXPECT_EQ(AYear * 100 + AMonth, 202503);
        ++imported;
        // Dropping the table inside the importer lets the import itself succeed and makes the
        // recompute that follows it fail.
        C.Db.Connection().ExecSQL(QStringLiteral("DROP TABLE vat_ue_pozycja"));
        return TVatDocumentsImport();
    };
    // The result is true because the import was done; the failed recompute is reported in the
    // status, after the import text.
    EXPECT_TRUE(Form.LoadInvoices());
    EXPECT_EQ(imported, 1);
    EXPECT_TRUE(Form.StatusText().startsWith(QStringLiteral("Wczytano faktury do ewidencji VAT za "))) << Form.StatusText().toStdString();
    EXPECT_TRUE(Form.StatusText().contains(QStringLiteral(" Przeliczenie: "))) << Form.StatusText().toStdString();
    EXPECT_TRUE(Form.StatusIsError());
    EXPECT_TRUE(Form.SummaryLabel()->text().isEmpty());

    // The failed month prints nothing and keeps its error.
    const QString error = Form.StatusText();
    // A second load fails by itself and gives the bare error. The earlier status must end with the
    // same text, behind the import message and " Przeliczenie: ".
    Form.LoadPeriod();
    const QString loadError = Form.StatusText();
    EXPECT_FALSE(Form.PrintCurrent());
    EXPECT_TRUE(Printed.isEmpty());
    EXPECT_EQ(Form.StatusText(), loadError);
    EXPECT_TRUE(Form.StatusIsError());
    EXPECT_TRUE(error.endsWith(loadError));
}

TEST_F(VatUeFormTest, WithoutTheEditRightTheWritesAreClosed)
{
    C.SaveManual(2025, 3, CallOff(QStringLiteral("NL"), QStringLiteral("123456789B01")));
    Open(2025, 3, false);
    // The send right is granted, so whatever is closed below is closed for lack of the edit right
    // alone.
    Form.SetCanSend(true);
    // This editor would accept anything, so the refusal of AddManualItem() must come from the form
    // and not from a cancelled dialog.
    Form.ItemEditor = [](TVatUeItem&) { return true; };
    ASSERT_TRUE(Form.View()->FocusRecord(0));
    for (QPushButton* b : {Form.AddItemButton(), Form.EditItemButton(), Form.DeleteItemButton(), Form.GenerateButton(), Form.ImportButton(),
                           Form.LoadInvoicesButton(), Form.ViesButton()})
        EXPECT_FALSE(b->isEnabled()) << b->text().toStdString();
    // The corrections may still be opened without the edit right; the dialog has its own read-only
    // mode that closes the moves.
    EXPECT_TRUE(Form.CorrectionsButton()->isEnabled());
    EXPECT_FALSE(Form.AddManualItem());
    EXPECT_FALSE(Form.GenerateFile());
    EXPECT_EQ(FileCount(), 0);
}

TEST_F(VatUeFormTest, TheXmlAndTheUpoAreSavedPrivatelyWithoutAByteOrderMark)
{
    TEDeclarationFakeServer fake;
    fake.SetSendAnswer({301, QString(), QStringLiteral("REF-E-DEKL-0001"), QString()});
    TTempDir dir;
    QStringList suggested;
    // Stands in for the save dialog: it notes the suggested name with its filter and returns a
    // path in the temporary folder, which the form then writes to.
    Form.SaveFileFunc = [&](const QString& ASuggested, const QString& AFilter, const QString&) {
        suggested << ASuggested + u'|' + AFilter;
        return dir.FilePath(ASuggested);
    };
    C.Sale(2025, 3, "1000");
    Open(2025, 3);
    Form.SetCanSend(true);
    ASSERT_TRUE(Form.GenerateFile());
    Form.Send()->SetMethod(TEDeclarationSendMethod::esmAuthData);
    Form.Send()->SetEnvironment(TEDeclarationEnvironment::edeProduction);
    ASSERT_TRUE(Form.SendFile(Form.FocusedFile().Id)) << Form.StatusText().toStdString();
    const QString name = Form.FocusedFile().FileName;

    // The receipt is prepared after the send and carries the same reference, so RefreshFile() can
    // attach it to the file just sent.
    fake.SetUpoAnswer({200, QString(), QString(), TEDeclarationFakeServer::Upo(QStringLiteral("REF-E-DEKL-0001"))});
    ASSERT_TRUE(Form.RefreshFile(Form.FocusedFile().Id)) << Form.StatusText().toStdString();
    EXPECT_EQ(Form.StatusText(), name + QStringLiteral(": Przyjęty (UPO)"));
    EXPECT_FALSE(Form.StatusIsError());
    EXPECT_EQ(Form.FocusedFile().FileName, name);

    ASSERT_TRUE(Form.SaveXml());
    EXPECT_EQ(Form.StatusText(), QStringLiteral("Zapisano plik: %1.").arg(dir.FilePath(name)));
    ASSERT_TRUE(Form.SaveUpo());
    EXPECT_EQ(suggested, (QStringList{name + QStringLiteral("|Plik e-Deklaracji (*.xml)|*.xml"),
                                      QStringLiteral("UPO_") + name + QStringLiteral("|Urzędowe poświadczenie odbioru (*.xml)|*.xml")}));
    for (const QString& file : {name, QStringLiteral("UPO_") + name}) {
        QFile f(dir.FilePath(file));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << file.toStdString();
        const QByteArray bytes = f.readAll();
        EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF")) << file.toStdString();
        // Compared byte by byte with the stored text in UTF-8, so an added mark, a changed line
        // ending or another encoding would fail.
        EXPECT_EQ(bytes, (file == name ? Form.FocusedFile().Xml : Form.FocusedFile().Upo).toUtf8());
        // The mask keeps the read and write bits of group and others, and all four must be off.
        // The owner's bits and the execute bits aren't checked.
        EXPECT_EQ(f.permissions() & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther),
                  QFileDevice::Permissions());
    }
}

TEST_F(VatUeFormTest, AFileFromDiskIsReadByItsByteOrderMarkAndOnlyUpTo20MB)
{
    TTempDir dir;
    Open(2025, 3);
    TVatUeDocument doc;
    doc.Year = 2025;
    doc.Month = 2;
    doc.TaxOfficeCode = QStringLiteral("1471");
    doc.Taxpayer = C.Company;
    TVatUeItem item;
    item.Section = TVatUeSection::vusService;
    item.CountryCode = QStringLiteral("AT");
    item.VatNumber = QStringLiteral("U12345678");
    item.Amount = Currency::FromInt(800);
    doc.Items = {item};
    const QString bomPath = dir.FilePath(QStringLiteral("bom.xml"));
    {
        QFile f(bomPath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The three bytes of the UTF-8 byte order mark go in front of the XML, as some editors
        // write them.
        f.write("\xEF\xBB\xBF");
        f.write(TVatUeXml::Build(doc).toUtf8());
    }
    const QString bigPath = dir.FilePath(QStringLiteral("big.xml"));
    {
        QFile f(bigPath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Just one byte over the limit, which tests the edge itself. resize() gives the file that
        // length without the test having to write the content.
        ASSERT_TRUE(f.resize(VatUeMaxImportBytes + 1));
    }
    QString chosen = bigPath;
    QString filter;
    // Returns chosen by reference, so assigning another path later changes what the next import
    // reads.
    Form.OpenFileFunc = [&](const QString& AFilter) {
        filter = AFilter;
        return chosen;
    };
    EXPECT_FALSE(Form.ImportExternalFromDisk());
    EXPECT_EQ(filter, QStringLiteral("Informacja VAT-UE (*.xml)|*.xml"));
    EXPECT_TRUE(Form.StatusIsError());
    EXPECT_TRUE(Form.StatusText().contains(QStringLiteral("20 MB"))) << Form.StatusText().toStdString();
    EXPECT_EQ(FileCount(), 0);

    // A FIFO in a file's place is refused at once, never waited on.
    chosen = dir.FilePath(QStringLiteral("kolejka.xml"));
    // No one writes to this FIFO, and opening one for reading normally blocks until a writer
    // appears. A form that opened it before checking the file type would hang the test here.
    ASSERT_EQ(::mkfifo(QFile::encodeName(chosen).constData(), 0600), 0);
    EXPECT_FALSE(Form.ImportExternalFromDisk());
    EXPECT_EQ(Form.StatusText(), QStringLiteral("Nie udało się odczytać pliku ") + chosen + QStringLiteral(": to nie jest zwykły plik"));
    EXPECT_EQ(FileCount(), 0);

    chosen = bomPath;
    ASSERT_TRUE(Form.ImportExternalFromDisk()) << Form.StatusText().toStdString();
    EXPECT_EQ(Form.Month(), 2);
    ASSERT_EQ(Form.Files().size(), 1u);
    // The mark is removed on reading, so the stored XML starts with its own first character.
    EXPECT_FALSE(Form.Files()[0].Xml.startsWith(QChar(0xFEFF)));
}

TEST_F(VatUeFormTest, AStoredFileWithoutAValidMonthIsNotPrinted)
{
    C.Sale(2025, 3, "1000");
    Open(2025, 3);
    ASSERT_TRUE(Form.GenerateFile());
    const qint32 id = Form.FocusedFile().Id;
    // Changes the month inside the stored XML only and leaves the row's other columns alone, so
    // the file is still listed under March while its content names a month 13.
    C.Db.Connection().ExecSQL(QStringLiteral("UPDATE vat_ue_plik SET plik_xml = REPLACE(plik_xml, '<Miesiac>3</Miesiac>', '<Miesiac>13</Miesiac>')"));
    // The change was made past the form, so the period is reloaded before printing is tried.
    Form.LoadPeriod();
    EXPECT_FALSE(Form.PrintFile(id));
    EXPECT_EQ(Form.StatusText(), QStringLiteral("Plik nie zawiera poprawnego okresu informacji."));
    EXPECT_TRUE(Printed.isEmpty());
    // An id that belongs to no file gives false as well, not an exception.
    EXPECT_FALSE(Form.PrintFile(9999));
}

TEST_F(VatUeFormTest, TheServiceRefusesAUserWithoutTheRightAndTheStatusSaysWhy)
{
    Open(2025, 3);
    // The user is replaced after the form was opened with the edit right, so the form still allows
    // the action and the refusal has to come from the service.
    TFixedSessionUser::InstallGranted(QStringLiteral("ola"), {});
    Form.ItemEditor = [](TVatUeItem& AItem) {
        AItem.CountryCode = QStringLiteral("NL");
        AItem.VatNumber = QStringLiteral("123456789B01");
        return true;
    };
    EXPECT_FALSE(Form.AddManualItem());
    EXPECT_TRUE(Form.StatusIsError());
    EXPECT_TRUE(Form.StatusText().startsWith(QStringLiteral("Brak uprawnienia"))) << Form.StatusText().toStdString();
    EXPECT_EQ(ChangedCount, 0);
    // The administrator is put back before the stored items are read, so the last check doesn't
    // depend on what the user without rights may do.
    TFixedSessionUser::Install(QStringLiteral("admin"), true);
    EXPECT_TRUE(C.Service->Repository().GetManualItems(C.Company.Id, 2025, 3).empty());
}

// ---------------------------------------------------------------------------------------------------------

TEST(VatUeItemFormTest, TheFieldsFollowThePart)
{
    TVatUeItem item;
    item.Section = TVatUeSection::vusCallOff;
    item.Manual = true;
    TfrmVatUeItem form(nullptr, item);
    EXPECT_FALSE(form.AmountEdit()->isEnabled());
    EXPECT_FALSE(form.TriangularCheck()->isEnabled());
    EXPECT_TRUE(form.ReplacedEdit()->isEnabled());
    EXPECT_TRUE(form.ReturnCheck()->isEnabled());
    // The list index follows the parts: 0 is C, 2 is E and 3 is F. Changing it must open and close
    // the fields at once, without saving.
    form.SectionCombo()->setCurrentIndex(0);
    EXPECT_TRUE(form.AmountEdit()->isEnabled());
    EXPECT_TRUE(form.TriangularCheck()->isEnabled());
    EXPECT_FALSE(form.ReplacedEdit()->isEnabled());
    EXPECT_FALSE(form.ReturnCheck()->isEnabled());

    form.CountryEdit()->setText(QStringLiteral("DE"));
    form.NumberEdit()->setText(QStringLiteral("123456789"));
    // The country and number are filled in first, so the missing amount is the fault that Check()
    // has left to name.
    EXPECT_EQ(form.Check(), QStringLiteral("Podaj wartość pozycji (kwota różna od zera)."));
    EXPECT_FALSE(form.Save());
    EXPECT_EQ(form.StatusText(), QStringLiteral("Podaj wartość pozycji (kwota różna od zera)."));
    // A refused Save() keeps the dialog open, so the user can correct the entry.
    EXPECT_NE(form.result(), QDialog::Accepted);

    // A ticked triangular flag does not survive a move to part E; part F asks no amount.
    form.TriangularCheck()->setChecked(true);
    form.SectionCombo()->setCurrentIndex(2);
    form.AmountEdit()->SetValue(100.0);
    EXPECT_FALSE(form.EditedItem().Triangular);
    form.SectionCombo()->setCurrentIndex(3);
    // An empty QVariant clears the amount entered for part E, to show that part F passes the check
    // without one.
    form.AmountEdit()->SetValue(QVariant());
    form.ReplacedEdit()->setText(QStringLiteral("987654321"));
    form.ReturnCheck()->setChecked(true);
    EXPECT_TRUE(form.Check().isEmpty()) << form.Check().toStdString();
    // The return box was ticked but a replacing number is given too, and the number wins: the two
    // can't stand together in one item.
    EXPECT_FALSE(form.EditedItem().ReturnMovement);
    EXPECT_TRUE(form.EditedItem().Manual);
    EXPECT_TRUE(form.Save());
    EXPECT_EQ(form.Item().ReplacedVatNumber, QStringLiteral("987654321"));
}

// Fills in the whole item from the keyboard, so it guards the tab order: each step asserts which
// field receives the focus, and a field moved or added in the dialog breaks the chain at that
// point.
TEST(VatUeItemFormTest, AnItemIsFilledWithTabOnlyAndSaved)
{
    TVatUeItem item;
    item.Section = TVatUeSection::vusCallOff;
    item.Id = 12;
    TfrmVatUeItem form(nullptr, item);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    ASSERT_EQ(QApplication::focusWidget(), form.SectionCombo());
    // The item starts in part F, index 3, so three presses of Up reach part C at index 0.
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(form.SectionCombo(), Qt::Key_Up);
    ASSERT_EQ(form.SectionCombo()->currentIndex(), 0);
    // Returns the outcome instead of asserting inside, so that the ASSERT_TRUE in the test body
    // stops the test at the step that failed.
    auto tabTo = [&](QWidget* AExpected) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        return QApplication::focusWidget() == AExpected;
    };
    ASSERT_TRUE(tabTo(form.CountryEdit()));
    // Typed in lower case on purpose; the saved country must be DE.
    QTest::keyClicks(form.CountryEdit(), QStringLiteral("de"));
    ASSERT_TRUE(tabTo(form.NumberEdit()));
    QTest::keyClicks(form.NumberEdit(), QStringLiteral("123456789"));
    ASSERT_TRUE(tabTo(form.AmountEdit()));
    // Typed the Polish way, with a space between thousands and a decimal comma; it must be read as
    // 1234.50.
    QTest::keyClicks(form.AmountEdit(), QStringLiteral("1 234,50"));
    ASSERT_TRUE(tabTo(form.NameEdit()));
    QTest::keyClicks(form.NameEdit(), QStringLiteral("Kunde GmbH"));
    ASSERT_TRUE(tabTo(form.TriangularCheck()));
    QTest::keyClick(form.TriangularCheck(), Qt::Key_Space);
    ASSERT_TRUE(tabTo(form.NotesEdit())) << "the call-off fields are closed in part C";
    QTest::keyClicks(form.NotesEdit(), QStringLiteral("dostawa lancuchowa"));
    ASSERT_TRUE(tabTo(form.SaveButton()));
    QTest::keyClick(form.SaveButton(), Qt::Key_Space);
    ASSERT_EQ(form.result(), QDialog::Accepted) << form.StatusText().toStdString();
    const TVatUeItem& saved = form.Item();
    // The id of the item passed in survives the edit, so saving it can update the existing row.
    EXPECT_EQ(saved.Id, 12);
    EXPECT_EQ(saved.Section, TVatUeSection::vusSupply);
    EXPECT_EQ(saved.CountryCode, QStringLiteral("DE"));
    EXPECT_EQ(saved.VatNumber, QStringLiteral("123456789"));
    EXPECT_EQ(saved.Amount, Currency::FromString(QStringLiteral("1234.50")));
    EXPECT_TRUE(saved.Triangular);
    EXPECT_EQ(saved.CounterpartyName, QStringLiteral("Kunde GmbH"));
    EXPECT_EQ(saved.Notes, QStringLiteral("dostawa lancuchowa"));
    EXPECT_TRUE(saved.Manual);
}

// ---------------------------------------------------------------------------------------------------------

namespace {

class VatUeCorrectionsFormTest : public ::testing::Test {
protected:
    TSignedInAdmin Admin;
    TVatUeWindowContext C;

    // A correction of January 2026 whose corrected invoice sits in October 2025, and one without a link.
    void AddCorrections()
    {
        // The entries and the link below name invoices 40 and 50, for which no invoice rows are
        // created. With the keys enforced these inserts would be rejected, so enforcement is
        // lifted for them and restored at the end.
        C.Db.Connection().ExecSQL(QStringLiteral("PRAGMA foreign_keys = OFF"));
        C.Sale(2025, 10, "1000", QStringLiteral("FV/40"), 40);
        C.Sale(2026, 1, "-200", QStringLiteral("KOR/50"), 50);
        // Links invoice 50 to invoice 40. From this link the dialog can suggest October 2025, the
        // period of the corrected sale, as the target.
        C.Db.Connection().ExecSQL(QStringLiteral("INSERT INTO faktura_korygowana (id_faktura, kolejnosc, id_faktura_korygowana, numer, "
                                                 "data_wystawienia) VALUES (50, 1, 40, 'FV/40', '2025-10-05 00:00:00.000')"));
        C.Db.Connection().ExecSQL(QStringLiteral("PRAGMA foreign_keys = ON"));
    }
};

} // namespace

TEST_F(VatUeCorrectionsFormTest, TheTargetStartsAMonthBackAndFollowsTheSuggestion)
{
    EXPECT_THROW(TfrmVatUeCorrections(nullptr, nullptr, C.Company, 2026, 1, QString(), true), EArgumentNilException);
    {
        TfrmVatUeCorrections empty(nullptr, C.Service.get(), C.Company, 2026, 1, QStringLiteral("ewa"), true);
        // With no candidate to give a suggestion, the target is the month before the one opened:
        // 01.2026 gives 12.2025.
        EXPECT_EQ(empty.TargetYear(), 2025);
        EXPECT_EQ(empty.TargetMonth(), 12);
        EXPECT_EQ(empty.StatusText(), QStringLiteral("Brak korekt faktur z kwotami informacji VAT-UE w okresie."));
        EXPECT_FALSE(empty.MoveCorrection(0));
        EXPECT_EQ(empty.SubtitleText(), QStringLiteral("Kowalski - okres ujęcia w ewidencji VAT 01.2026"));
    }
    AddCorrections();
    TfrmVatUeCorrections form(nullptr, C.Service.get(), C.Company, 2026, 1, QStringLiteral("ewa"), true);
    // Only KOR/50 is offered; the October sale belongs to another period and is there as the
    // corrected document.
    ASSERT_EQ(form.Candidates().size(), 1u);
    EXPECT_EQ(form.StatusText(), QStringLiteral("Korekty faktur w okresie: 1."));
    ASSERT_TRUE(form.View()->FocusRecord(0));
    EXPECT_EQ(form.TargetYear(), 2025);
    // Focusing the row replaces the default 12.2025 with the month of the corrected invoice,
    // 10.2025.
    EXPECT_EQ(form.TargetMonth(), 10);
    EXPECT_TRUE(form.MoveButton()->isEnabled());
    EXPECT_FALSE(form.UndoButton()->isEnabled());
    EXPECT_FALSE(form.UndoMove(0));

    ASSERT_TRUE(form.MoveCorrection(0)) << form.StatusText().toStdString();
    EXPECT_EQ(form.StatusText(),
              QStringLiteral("Korektę KOR/50 wykazano w informacji za 10.2025 - utwórz informację lub korektę VAT-UEK za ten okres."));
    EXPECT_TRUE(form.MovesChanged());
    ASSERT_TRUE(form.Candidates()[0].Moved);
    // A moved candidate keeps the target where the user left it.
    form.SetTarget(2025, 11);
    // Focusing an unmoved row sets the target to the suggestion. Here the row has been moved, so
    // November must remain and not jump back to October.
    ASSERT_TRUE(form.View()->FocusRecord(0));
    EXPECT_EQ(form.TargetMonth(), 11);
    EXPECT_FALSE(form.MoveButton()->isEnabled());
    EXPECT_TRUE(form.UndoButton()->isEnabled());
    // A correction already moved can't be moved again; the move has to be undone first.
    EXPECT_FALSE(form.MoveCorrection(0));
    ASSERT_TRUE(form.UndoMove(0));
    EXPECT_EQ(form.StatusText(), QStringLiteral("Korekta wraca do informacji za okres ujęcia w ewidencji VAT."));
    // Undoing doesn't clear the flag: the stored moves were touched, so the window that opened the
    // dialog still has to reload.
    EXPECT_TRUE(form.MovesChanged());

    TfrmVatUeCorrections readOnly(nullptr, C.Service.get(), C.Company, 2026, 1, QStringLiteral("ewa"), false);
    ASSERT_TRUE(readOnly.View()->FocusRecord(0));
    EXPECT_FALSE(readOnly.MoveButton()->isEnabled());
    EXPECT_FALSE(readOnly.MoveCorrection(0));
}

TEST_F(VatUeCorrectionsFormTest, ACorrectionIsMovedWithTheTargetChosenByKeys)
{
    AddCorrections();
    TfrmVatUeCorrections form(nullptr, C.Service.get(), C.Company, 2026, 1, QStringLiteral("ewa"), true);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    QWidget* table = form.View()->Table();
    ASSERT_EQ(QApplication::focusWidget(), table);
    // Home puts the focus on the first row, which also brings in the suggested October that the
    // steps below start from.
    QTest::keyClick(table, Qt::Key_Home);
    ASSERT_EQ(form.FocusedIndex(), 0);
    ASSERT_EQ(form.TargetMonth(), 10);
    QTest::keyClick(table, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), form.YearCombo());
    QTest::keyClick(form.YearCombo(), Qt::Key_End); // the last listed year: 2026 is not earlier
    QTest::keyClick(form.YearCombo(), Qt::Key_Up);
    ASSERT_EQ(form.TargetYear(), 2025);
    QTest::keyClick(form.YearCombo(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), form.MonthCombo());
    // One step down from October gives November, so the user's choice and not the suggestion must
    // end up in the stored move.
    QTest::keyClick(form.MonthCombo(), Qt::Key_Down);
    ASSERT_EQ(form.TargetMonth(), 11);
    QTest::keyClick(form.MonthCombo(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), form.MoveButton());
    QTest::keyClick(form.MoveButton(), Qt::Key_Space);
    EXPECT_EQ(form.StatusText(),
              QStringLiteral("Korektę KOR/50 wykazano w informacji za 11.2025 - utwórz informację lub korektę VAT-UEK za ten okres."));
    TVatUeMove move;
    // Read from the database by the entry's id, which shows that the month chosen by keys was
    // stored and not just named in the status.
    ASSERT_TRUE(C.Service->Repository().FindMove(C.Company.Id, form.Candidates()[0].Entry.Id, move));
    EXPECT_EQ(move.TargetMonth, 11);
}

TEST_F(VatUeCorrectionsFormTest, TheWindowOpensTheDialogAndReloadsAfterAMove)
{
    AddCorrections();
    TfrmVatUe window;
    int changed = 0;
    window.OnChanged = [&] { ++changed; };
    window.Initialize(C.Service.get(), C.Company, QStringLiteral("ewa"), true, 2026, 1);
    EXPECT_FALSE(window.SummaryLabel()->text().contains(QStringLiteral("korekty przeniesione")));
    bool moved = false;
    // OpenCorrections() blocks in the dialog's own event loop, so the steps are queued beforehand
    // and run once that loop is processing events. A failed ASSERT in the lambda leaves only the
    // lambda, which is why moved is checked afterwards.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<TfrmVatUeCorrections*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->View()->FocusRecord(0);
        moved = dialog->MoveCorrection(0);
        // Undone again before closing: the month still counts as changed.
        dialog->UndoMove(0);
        dialog->MoveCorrection(0);
        // Closing with reject() shows that the window goes by whether moves were changed and not
        // by an accepted result.
        dialog->reject();
    });
    EXPECT_TRUE(window.OpenCorrections());
    EXPECT_TRUE(moved);
    // Two moves and an undo happened in the dialog, yet the window reports the change once, after
    // it closes.
    EXPECT_EQ(changed, 1);
    EXPECT_TRUE(window.SummaryLabel()->text().endsWith(QStringLiteral("; korekty przeniesione do innych okresów: 1")))
        << window.SummaryLabel()->text().toStdString();

    // Closed without a move: nothing reloads.
    QTimer::singleShot(0, [] {
        if (auto* dialog = qobject_cast<TfrmVatUeCorrections*>(QApplication::activeModalWidget()))
            dialog->reject();
    });
    EXPECT_FALSE(window.OpenCorrections());
    EXPECT_EQ(changed, 1);
}

// ---------------------------------------------------------------------------------------------------------

namespace {

// Keeps alive what a sample window needs while it is shown: the signed-in user, then the database
// and service. The user comes first because building the context writes to the database.
struct TVatUeSampleContext {
    TSignedInAdmin Admin;
    TVatUeWindowContext C;
    TVatUeItem Item;
};

// Builds the main window with one sale in December 2025, the month that year 0 and month 0 open,
// so the sample isn't empty. The context is handed over with the form because the form uses the
// service inside it; if it ended with this function, the form would be left with a dead pointer.
TAppWindowSample VatUeWindowSample(int ATab)
{
    auto context = std::make_shared<TVatUeSampleContext>();
    context->C.Sale(2025, 12, "1000");
    auto form = std::make_unique<TfrmVatUe>();
    form->Initialize(context->C.Service.get(), context->C.Company, QStringLiteral("ewa"), true, 0, 0);
    form->SetCanSend(true);
    form->Tabs()->setCurrentIndex(ATab);
    return AppWindowSample(std::move(form), context);
}

} // namespace

// The three main-window samples differ only in the tab shown: 0 for the items, 1 for the notes and
// 2 for the files.
ARDENO_APP_WINDOW(VatUeForm, [] { return VatUeWindowSample(0); });
ARDENO_APP_WINDOW(VatUeFormNotes, [] { return VatUeWindowSample(1); });
ARDENO_APP_WINDOW(VatUeFormFiles, [] { return VatUeWindowSample(2); });
// The item editor works on the item alone, so this sample needs neither a database nor a signed-in
// user.
ARDENO_APP_WINDOW(VatUeItemForm, [] {
    TVatUeItem item;
    item.Section = TVatUeSection::vusCallOff;
    return AppWindowSample(std::make_unique<TfrmVatUeItem>(nullptr, item));
});
// No corrections are added to this context, so the sample shows the dialog with an empty list and
// its default target, 12.2025.
ARDENO_APP_WINDOW(VatUeCorrectionsForm, [] {
    auto context = std::make_shared<TVatUeSampleContext>();
    auto form = std::make_unique<TfrmVatUeCorrections>(nullptr, context->C.Service.get(), context->C.Company, 2026, 1, QStringLiteral("ewa"), true);
    return AppWindowSample(std::move(form), context);
});

// Through the send panel against the fake e-Deklaracje: the file goes out and its status brings the receipt
// under the panel's wait, the receipt is shown through the panel's viewer, and without the send right the
// panel refuses before any exchange.
TEST_F(VatUeFormTest, ThePanelSendsAsksAndReadsTheReceiptThroughEDeclarations)
{
    TEDeclarationFakeServer fake;
    fake.SetSendAnswer({301, QString(), QStringLiteral("REF-E-DEKL-0001"), QString()});
    C.Sale(2025, 3, "1000");
    Open(2025, 3);
    Form.SetCanSend(true);
    ASSERT_TRUE(Form.GenerateFile());
    // A copy taken before the send, so its name and id remain usable after the form reloads its
    // files.
    const TVatUeFile file = Form.FocusedFile();
    EXPECT_EQ(Form.SendPanel().Kind().Title, QStringLiteral("VAT-UE"));
    Form.Send()->SetMethod(TEDeclarationSendMethod::esmAuthData);
    Form.Send()->SetEnvironment(TEDeclarationEnvironment::edeProduction);

    // A real click, unlike the direct SendFile() calls elsewhere, so the link between button and
    // send is tested too.
    QTest::mouseClick(Form.SendButton(), Qt::LeftButton);
    EXPECT_TRUE(Form.StatusText().startsWith(QStringLiteral("Wysłano %1 - numer referencyjny REF-E-DEKL-0001. ").arg(file.FileName)))
        << Form.StatusText().toStdString();
    ASSERT_EQ(fake.Calls().size(), 1);
    // Sending with the taxpayer's data goes out as an unsigned document; the operation recorded by
    // the fake confirms that the chosen method was used.
    EXPECT_EQ(fake.Calls()[0].Operation, QStringLiteral("sendUnsignDocument"));

    fake.SetUpoAnswer({200, QString(), QString(), TEDeclarationFakeServer::Upo(QStringLiteral("REF-E-DEKL-0001"))});
    QTest::mouseClick(Form.RefreshButton(), Qt::LeftButton);
    EXPECT_EQ(Form.StatusText(), file.FileName + QStringLiteral(": Przyjęty (UPO)"));
    // The status question must carry the reference received with the send, since that is what ties
    // the receipt to this file.
    EXPECT_EQ(fake.Calls().last().RefId, QStringLiteral("REF-E-DEKL-0001"));
    EXPECT_TRUE(Form.FocusedFile().Upo.contains(QStringLiteral("REF-E-DEKL-0001")));

    QString title, shown;
    Form.SendPanel().UpoViewer = [&](const QString& ATitle, const QString& AUpo) {
        title = ATitle;
        shown = AUpo;
    };
    ASSERT_TRUE(Form.PreviewUpo());
    EXPECT_EQ(title, QStringLiteral("UPO - ") + file.FileName);
    EXPECT_EQ(shown, Form.FocusedFile().Upo);
    // A viewer that throws must not bring the window down: PreviewUpo() returns false and the
    // exception's text becomes the status.
    Form.SendPanel().UpoViewer = [](const QString&, const QString&) { throw Exception(QStringLiteral("nieznany wzór UPO")); };
    EXPECT_FALSE(Form.PreviewUpo());
    EXPECT_EQ(Form.StatusText(), QStringLiteral("nieznany wzór UPO"));

    Form.SetCanSend(false);
    // The count is taken before the refused call, so an equal count afterwards proves that the
    // right was checked before any exchange.
    const qsizetype calls = fake.Calls().size();
    EXPECT_FALSE(Form.RefreshFile(file.Id));
    EXPECT_EQ(Form.StatusText(), NoPermissionMessage(TUserPermission::upSend));
    EXPECT_EQ(fake.Calls().size(), calls);
}

// With the program's own schema check the file is checked through the stand-in of KodyKrajowUE: the window
// says so when it creates the file, and the file is saved as made.
TEST_F(VatUeFormTest, TheProgramsOwnCheckNamesTheStandIn)
{
    C.Service->ValidateFunc = nullptr;
    TTempDir dir;
    Form.SaveFileFunc = [&](const QString& ASuggested, const QString&, const QString&) { return dir.FilePath(ASuggested); };
    C.Sale(2025, 3, "1000");
    Open(2025, 3);
    ASSERT_TRUE(Form.GenerateFile()) << Form.StatusText().toStdString();
    const TVatUeFile file = Form.FocusedFile();
    EXPECT_EQ(Form.StatusText(), QString::fromUtf8("Utworzono plik %1 (zgodny ze schematem VAT-UE (5); sprawdzono ze schematem zastępczym "
                                                   "KodyKrajowUE_v3-0E).")
                                     .arg(file.FileName));
    EXPECT_FALSE(Form.StatusIsError());
    ASSERT_TRUE(Form.SaveXml());
    QFile saved(dir.FilePath(file.FileName));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), file.Xml.toUtf8());
}
