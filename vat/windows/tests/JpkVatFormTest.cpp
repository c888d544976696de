// The VAT register and JPK_VAT window offscreen on a temporary database and the fake JPK gateway: the month
// opened, the register's totals and manual entries, the period line, the files created, sent, followed to
// their UPO and opened for correction, with every dialog answered by the test.

#include "VatWindowsSupport.h"
#include "efiling/uOfficialSendPanel.h"
#include "db/uSessionUser.h"
#include "platform/testing/TestEnvironment.h"

#include "db/testing/FixedSessionUser.h"
#include "db/testing/TestDatabase.h"
#include "platform/data/DbQuery.h"
#include "platform/registry/UserRegistry.h"
#include "platform/testing/LoopbackTrickleServer.h"
#include "platform/testing/QtPrinters.h"
#include "platform/testing/TempDir.h"
#include "platform/widgets/FilterComboBox.h"
#include "ui/testing/uAppWindowCatalog.h"
#include "ui/testing/uAppPrzerwijPresser.h"
#include "ui/uAppBackgroundWork.h"
#include "ui/uAppFormState.h"
#include "ui/uAppWindowSettings.h"
#include "vat/jpk/testing/JpkFakeGateway.h"
#include "vat/register/uVatRegisterSchema.h"
#include "vat/register/uVatSettings.h"
#include "vat/windows/uCashPaymentsForm.h"
#include "vat/windows/uJpkVatDeclarationForm.h"
#include "vat/windows/uJpkVatForm.h"
#include "vat/windows/uVatRegisterEntryForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <sys/stat.h>

namespace {

// Settings from 2025 (monthly or quarterly, office 1471) and the tax return that a file sent today is authorised with.
class TWindowCompanyData : public TNoVatCompanyData {
public:
    // HasSettings and Period may be changed after the service is built: the service was given a
    // shared pointer to this same object, so the next question sees the new values.
    bool HasSettings = true;
    TVatPeriod Period = TVatPeriod::vpMonthly;
    bool HasVatSettings() override { return HasSettings; }
    bool FindVatAt(qint32 ACompanyId, TDateTime ADate, TVatSettings& ASettings) override
    {
        // The settings begin on 1 January 2025. An earlier date, or a company without settings,
        // gives false and leaves ASettings as the caller passed it.
        if (!HasSettings || ADate < EncodeDate(2025, 1, 1))
            return false;
        // The record is reset before it is filled, so nothing from an earlier use by the caller
        // stays in it.
        ASettings = TVatSettings();
        ASettings.CompanyId = ACompanyId;
        ASettings.ValidFrom = EncodeDate(2025, 1, 1);
        ASettings.Period = Period;
        ASettings.TaxOfficeCode = QStringLiteral("1471");
        return true;
    }
    bool TaxReturnRevenue(qint32, qint32 AYear, Currency& AAmount) override
    {
        AAmount = Currency::FromInt(85000);
        // The return value says whether the amount counts, and it does so for one year. That year
        // is asked from the service, so the sending tests do not depend on the date on which they
        // run.
        return AYear == TJpkVatService::AuthRevenueYear(0);
    }
    // This is the e-mail that goes into a file when the company has none of its own; the status
    // text after creation then names Jan Nowak as its source.
    QString OwnerEmail(qint32, qint32, qint32, QString& AOwnerName) override
    {
        AOwnerName = QStringLiteral("Jan Nowak");
        return QStringLiteral("jan.nowak@przyklad.pl");
    }
};

struct TJpkWindowContext {
    // Members are built from top to bottom and destroyed in reverse: the migrations are registered
    // before Db exists, Db and Data exist before Service takes them, and Temp is removed only
    // after the database and the service are gone.
    bool Registered = RegisterVatRegisterMigrations();
    TTempDir Temp;
    TTestDatabase Db;
    TSignedInAdmin Admin;
    int CompanyId = Db.AddCompany();
    std::shared_ptr<TWindowCompanyData> Data = std::make_shared<TWindowCompanyData>();
    TJpkVatService Service{&Db.Connection(), nullptr, Data};
    TCompany Company;
    TJpkWindowContext()
    {
        // Logs and the registry file go to the temporary directory before any window opens, so
        // settings such as PlikiCalyRok are not written to the registry file that other tests use.
        qputenv("QEV_LOG_DIRECTORY", Temp.Path().toLocal8Bit());
        TUserRegistry::SetFilePath(Temp.FilePath(QStringLiteral("Rejestr.ini")));
        Service.CreateSchema();
        Service.SetSchemaCacheDir(Temp.FilePath(QStringLiteral("cache")));
        Service.VatRegister().Companies().FindById(CompanyId, Company);
        // The authorisation data of a JPK file name a person by first name, surname and birth date
        // beside the revenue, so the company gets them before a test can send.
        Company.FirstName = QStringLiteral("Jan");
        Company.LastName = QStringLiteral("Nowak");
        Company.BirthDate = EncodeDate(1980, 5, 17);
        {
            // The inner braces end this scope right after the save, so the rest of the test does
            // not run inside it.
            TSystemSessionScope preparing; // the fixture's company, added as the program prepares a database
            Service.VatRegister().Companies().Save(Company);
        }
    }
    ~TJpkWindowContext()
    {
        // A destructor's body runs before its members are destroyed, so the registry path is back
        // at the common test file before the temporary directory goes.
        TUserRegistry::SetFilePath(TestRegistryFilePath());
        qunsetenv("QEV_LOG_DIRECTORY");
    }
};

// The flag decides only the user handed to the window. The context's Admin member stays as it is,
// so what a window refuses a clerk follows from this record.
TUser JpkWindowUser(bool AIsAdmin = true)
{
    TUser u;
    u.Login = AIsAdmin ? QStringLiteral("admin") : QStringLiteral("ksiegowa");
    u.IsAdmin = AIsAdmin;
    return u;
}

// Amounts are passed as text, so a value such as 2.30 is read from its decimal digits with no
// double in between. Saving is left to the caller, which may first change the entry.
TVatRegisterEntry WindowSale(int ACompany, const char* ANumber, int AYear, int AMonth, const char* ANet, const char* ATax)
{
    TVatRegisterEntry e = VatTestSale(QString::fromLatin1(ANumber), AYear, AMonth);
    e.CompanyId = ACompany;
    e.Amounts.SetValue(TJpkField::jf19, Currency::FromString(QString::fromLatin1(ANet)));
    e.Amounts.SetValue(TJpkField::jf20, Currency::FromString(QString::fromLatin1(ATax)));
    return e;
}

std::unique_ptr<TfrmJpkVat> OpenJpkWindow(TJpkWindowContext& ACtx, TDateTime ADate, bool AAdmin = true, bool ACanSend = true)
{
    auto form = std::make_unique<TfrmJpkVat>();
    // The reader is replaced before Initialize, so initialisation cannot reach the certificate
    // store of this computer. The empty list stands for a computer without certificates.
    form->ReadCertificates = [] { return TKsefCertificateInfos(); };
    form->Initialize(&ACtx.Service, ACtx.Company, JpkWindowUser(AAdmin), ADate);
    form->SetCanSend(ACanSend);
    return form;
}

class JpkVatFormTest : public ::testing::Test {
protected:
    TJpkWindowContext Ctx;
    // Sends and status questions go to this gateway as long as a test does not put other endpoints
    // in place.
    TJpkFakeGateway Fake;
    // ConfirmFunc adds to both lists in one step, so the same index in Asked and DefaultYes
    // belongs to one question.
    QStringList Asked;
    QList<bool> DefaultYes;
    // Answer is read at the moment of asking, so a test can change it between two clicks on the
    // same window.
    bool Answer = true;

    ~JpkVatFormTest() override
    {
        // These hooks are shared by the process, and a lambda may refer to a test's local
        // variables. Removing them here works even when a failed ASSERT has ended the test early.
        SetJpkVatDeclarationRunner(nullptr);
        SetVatRegisterEntryRunner(nullptr);
        SetJpkKsefChecker(nullptr);
        SetNowProvider(nullptr);
    }
    std::unique_ptr<TfrmJpkVat> Open(TDateTime ADate = EncodeDate(2026, 4, 10), bool AAdmin = true, bool ACanSend = true)
    {
        auto form = OpenJpkWindow(Ctx, ADate, AAdmin, ACanSend);
        form->ConfirmFunc = [this](const QString& AMessage, const QString&, bool ADefaultYes, const QString&) {
            Asked << AMessage;
            DefaultYes << ADefaultYes;
            return Answer;
        };
        form->show();
        return form;
    }
    // The default month is the one that Open shows for its default date: 10 April 2026 opens
    // March. The default tax is 23% of the net amount.
    void Sale(const char* ANumber, int AYear = 2026, int AMonth = 3, const char* ANet = "1000.00", const char* ATax = "230.00")
    {
        TVatRegisterEntry e = WindowSale(Ctx.CompanyId, ANumber, AYear, AMonth, ANet, ATax);
        Ctx.Service.VatRegister().Save(e);
    }
    int Count(const QString& ATableAndWhere)
    {
        // The argument is appended directly after FROM, so it can carry a WHERE clause along with
        // the table name.
        TDbQuery q(Ctx.Db.Connection(), QStringLiteral("SELECT COUNT(*) FROM ") + ATableAndWhere);
        q.Open();
        return q.Fields(0).AsInteger();
    }
    // A created file of March 2026 (the declaration accepted as it is).
    TJpkVatSubmission Generated(TfrmJpkVat& AForm)
    {
        // The runner stays installed after the call, so later files of the same test are accepted
        // too until a test sets another one.
        SetJpkVatDeclarationRunner([](TJpkVatRequest&) { return true; });
        // EXPECT_TRUE is used because ASSERT cannot stand in a function that returns a value. The
        // created file is expected to be the selected one, and that is what the caller gets.
        EXPECT_TRUE(AForm.GenerateFile()) << AForm.StatusText().toStdString();
        return AForm.SelectedSubmission();
    }
};

} // namespace

// The sample takes the context along with the form, which was given a pointer to the context's
// service; without it the service would be gone once this lambda ends.
ARDENO_APP_WINDOW(JpkVatForm, [] {
    auto ctx = std::make_shared<TJpkWindowContext>();
    auto form = OpenJpkWindow(*ctx, EncodeDate(2026, 4, 10));
    return AppWindowSample(std::unique_ptr<QWidget>(std::move(form)), ctx);
});
ARDENO_APP_WINDOW(JpkVatFormFiles, [] {
    auto ctx = std::make_shared<TJpkWindowContext>();
    auto form = OpenJpkWindow(*ctx, EncodeDate(2026, 4, 10));
    // The second sample shows the tab with the files, which the first one leaves behind the
    // register.
    form->Tabs()->setCurrentIndex(1);
    return AppWindowSample(std::unique_ptr<QWidget>(std::move(form)), ctx);
});

TEST_F(JpkVatFormTest, TheMonthBeforeTheDateOpensAndKeysChooseAnother)
{
    // The period is the month before the date: 15 January 2026 gives December 2025. It does not go
    // below January 2022, so 10 January 2022 and 1 June 2021, which would give December and May
    // 2021, both open at 2022-01.
    struct TCase {
        TDateTime Date;
        int Year, Month;
    } cases[] = {{EncodeDate(2026, 1, 15), 2025, 12}, {EncodeDate(2022, 1, 10), 2022, 1}, {EncodeDate(2021, 6, 1), 2022, 1},
                 {EncodeDate(2026, 4, 1), 2026, 3}};
    for (const TCase& c : cases) {
        auto form = Open(c.Date);
        EXPECT_EQ(form->Year(), c.Year) << DateTimeToDbText(c.Date).toStdString();
        EXPECT_EQ(form->Month(), c.Month) << DateTimeToDbText(c.Date).toStdString();
        EXPECT_EQ(form->YearEdit()->value(), c.Year);
        EXPECT_EQ(form->MonthCombo()->currentIndex(), c.Month - 1);
    }
    // The sale is dated in February while the window opens on March, so it can appear only after
    // the period has changed.
    Sale("FV/2/2026", 2026, 2);
    auto form = Open();
    EXPECT_EQ(form->MonthCombo()->itemText(0), QStringLiteral("01 - styczeń"));
    EXPECT_EQ(form->SubtitleText(), QStringLiteral("Firma testowa (NIP 526-025-02-74)"));
    QApplication::setActiveWindow(form.get());
    form->MonthCombo()->setFocus();
    // The Up key moves from index 2 to index 1, that is from March to February, and the entries
    // are read again without a button being pressed.
    QTest::keyClick(form->MonthCombo(), Qt::Key_Up);
    EXPECT_EQ(form->Month(), 2) << "the month list changes the period by keys";
    ASSERT_EQ(form->Entries().size(), 1u);
    EXPECT_EQ(form->Entries()[0].DocumentNumber, QStringLiteral("FV/2/2026"));
}

TEST_F(JpkVatFormTest, TotalsAndTheSettlementColumn)
{
    EXPECT_EQ(JpkVatAmountText(Currency::FromString(QStringLiteral("1234567.8"))), QStringLiteral("1 234 567,80"));
    EXPECT_EQ(JpkVatWholeZlotyText(2000000), QStringLiteral("2 000 000"));

    // An empty month still gives a full totals line with zero counts and amounts.
    auto empty = Open();
    EXPECT_TRUE(empty->TotalsLabel()->text().endsWith(QStringLiteral(
        "Sprzedaż: 0 wpisów, podatek należny 0,00 zł. Zakupy: 0 wpisów, podatek naliczony 0,00 zł. Różnica (suma kolumny Rozliczenie VAT): 0,00 zł.")))
        << empty->TotalsLabel()->text().toStdString();
    EXPECT_TRUE(empty->TotalsLabel()->text().startsWith(QStringLiteral("Do zapłaty: 0 zł.")));

    // The figures expected below: this sale owes 2300 zł and the purchase deducts 230 zł, which
    // leaves 2070 zł. The receipt invoice adds one to the number of sales but leaves its 23 zł out
    // of the tax.
    Sale("FV/1/2026", 2026, 3, "10000.00", "2300.00");
    TVatRegisterEntry receipt = WindowSale(Ctx.CompanyId, "FP/1/2026", 2026, 3, "100.00", "23.00");
    receipt.SalesDocument = TJpkSalesDocument::jsdReceiptInvoice;
    Ctx.Service.VatRegister().Save(receipt);
    TVatRegisterEntry purchase = WindowSale(Ctx.CompanyId, "Z/1/2026", 2026, 3, "0", "0");
    purchase.Kind = TVatRegisterKind::vrkPurchase;
    // WindowSale has set the two sales fields, if only to zero. They are cleared so that the
    // purchase carries purchase fields alone.
    purchase.Amounts.Clear();
    purchase.Amounts.SetValue(TJpkField::jf42, Currency::FromInt(1000));
    purchase.Amounts.SetValue(TJpkField::jf43, Currency::FromString(QStringLiteral("230.00")));
    Ctx.Service.VatRegister().Save(purchase);

    auto form = Open();
    ASSERT_EQ(form->Entries().size(), 3u);
    // Rows are recognised by the document number in column 3, so the check does not depend on
    // their order. Column 7 holds the tax and column 8 what the entry adds to the settlement.
    for (int i = 0; i < 3; ++i) {
        const QString number = GetGridValue(form->EntryGrid(), i, 3).toString();
        const Currency vat = GetGridValue(form->EntryGrid(), i, 7).value<Currency>();
        const Currency settlement = GetGridValue(form->EntryGrid(), i, 8).value<Currency>();
        if (number == QStringLiteral("FP/1/2026")) {
            EXPECT_EQ(vat, Currency::FromInt(23));
            EXPECT_EQ(settlement, Currency()) << "the tax of an invoice to a receipt is in the cash report";
        } else if (number == QStringLiteral("Z/1/2026")) {
            // A purchase lowers the tax to pay, so its 230 zł stands in the settlement column with
            // a minus.
            EXPECT_EQ(settlement, -Currency::FromInt(230));
        }
    }
    const QString totals = form->TotalsLabel()->text();
    EXPECT_TRUE(totals.startsWith(QStringLiteral("Do zapłaty (P_51): 2 070 zł."))) << totals.toStdString();
    EXPECT_TRUE(totals.contains(QStringLiteral("Sprzedaż: 2 wpisów, podatek należny 2 300,00 zł. Zakupy: 1 wpisów, podatek naliczony 230,00 zł. "
                                               "Różnica (suma kolumny Rozliczenie VAT): 2 070,00 zł.")))
        << totals.toStdString();
    EXPECT_EQ(form->TotalsLabel()->toolTip(), totals);
    EXPECT_TRUE(form->PeriodInfoLabel()->text().startsWith(QStringLiteral("Plik JPK_V7M (miesięczny), urząd skarbowy 1471, z deklaracją.")))
        << form->PeriodInfoLabel()->text().toStdString();
}

TEST_F(JpkVatFormTest, APeriodLineForAQuarterAndForACompanyWithoutSettings)
{
    Ctx.Data->Period = TVatPeriod::vpQuarterly;
    Sale("FV/5/2026", 2026, 5);
    // 3 June opens May, the middle month of its quarter. The file then has no declaration, and the
    // amount to pay is left to the declaration made in June.
    auto form = Open(EncodeDate(2026, 6, 3));
    EXPECT_TRUE(form->PeriodInfoLabel()->text().startsWith(
        QStringLiteral("Plik JPK_V7K (kwartalny), urząd skarbowy 1471, bez deklaracji (deklaracja za kwartał w ostatnim miesiącu kwartału).")))
        << form->PeriodInfoLabel()->text().toStdString();
    EXPECT_TRUE(form->TotalsLabel()->text().startsWith(QStringLiteral("Kwota do zapłaty - w deklaracji za kwartał (ostatni miesiąc kwartału).")));

    Ctx.Data->HasSettings = false;
    // The period is loaded again so that the window asks for the settings anew. The register does
    // not depend on them, which is why the entry stays listed.
    form->LoadPeriod(2026, 5);
    EXPECT_EQ(form->PeriodInfoLabel()->text(), QStringLiteral("Brak ustawień VAT firmy na 05.2026 - uzupełnij je w oknie „Ustawienia podatkowe”."));
    EXPECT_EQ(form->Entries().size(), 1u) << "the entries are still listed";
    EXPECT_TRUE(form->TotalsLabel()->text().startsWith(QStringLiteral("Sprzedaż: 1 wpisów")));
}

TEST_F(JpkVatFormTest, ANewSaleIsARetailReportOfTheMonth)
{
    // The runner copies the entry offered to the user into proposed, and save decides whether the
    // window behaves as confirmed or cancelled.
    TVatRegisterEntry proposed;
    bool save = false;
    SetVatRegisterEntryRunner([&](TVatRegisterRepository*, TVatRegisterEntry& AEntry, const TCompany&) {
        proposed = AEntry;
        return save;
    });
    auto form = Open(EncodeDate(2025, 4, 2));
    // The proposed date is today held within the open month, March 2025: 2 April becomes 31 March,
    // 10 March stays, and 20 February becomes 1 March.
    for (const auto& [today, expected] : {std::pair{EncodeDate(2025, 4, 2), EncodeDate(2025, 3, 31)},
                                          std::pair{EncodeDate(2025, 3, 10), EncodeDate(2025, 3, 10)},
                                          std::pair{EncodeDate(2025, 2, 20), EncodeDate(2025, 3, 1)}}) {
        // Half a day is added because a TDateTime counts in days, so the clock stands at noon and
        // the date stays that of the case.
        SetNowProvider([today] { return ToQDateTime(today + 0.5); });
        EXPECT_FALSE(form->AddEntry(TVatRegisterKind::vrkSales));
        EXPECT_EQ(proposed.IssueDate, expected) << DateTimeToDbText(today).toStdString();
    }
    EXPECT_EQ(proposed.DocumentNumber, QStringLiteral("RO/03/2025"));
    EXPECT_EQ(proposed.CounterpartyName, QStringLiteral("Sprzedaż detaliczna"));
    EXPECT_EQ(proposed.SalesDocument, TJpkSalesDocument::jsdCashReport);
    EXPECT_EQ(proposed.KsefMarker, TJpkKsefMarker::jkmOtherDocument);

    // The runner now answers true without saving anything itself, so AddEntry's result is simply
    // its answer. A purchase is offered without the number prepared for a retail report.
    save = true;
    EXPECT_TRUE(form->AddEntry(TVatRegisterKind::vrkPurchase));
    EXPECT_TRUE(proposed.DocumentNumber.isEmpty());
    EXPECT_EQ(proposed.Kind, TVatRegisterKind::vrkPurchase);
    EXPECT_FALSE(form->EditEntry(5)) << "no such entry";
}

TEST_F(JpkVatFormTest, WithoutFilesOnlyCreationAndTheWholeYearIsRemembered)
{
    Sale("FV/1/2026");
    // The file is of January 2026, so it is missing from the list for March and appears only when
    // the whole year is shown. AddExternal stores it with its reference number, status and UPO
    // already set.
    TJpkVatSubmission old;
    old.CompanyId = Ctx.CompanyId;
    old.Year = 2026;
    old.Month = 1;
    old.Xml = QStringLiteral("<JPK/>");
    old.ReferenceNumber = QStringLiteral("REFSTARY0001");
    old.StatusCode = 200;
    old.Upo = QStringLiteral("<UPO/>");
    old.Sha256 = QStringLiteral("skrot");
    old.SchemaCode = QStringLiteral("JPK_V7M (2)");
    old.SchemaSha256 = QStringLiteral("skrot");
    Ctx.Service.Submissions().AddExternal(old);
    auto form = Open();
    form->Tabs()->setCurrentIndex(1);
    EXPECT_TRUE(form->WholeYearCheck()->isVisible());
    EXPECT_EQ(form->FileInfoLabel()->text(), QStringLiteral("Brak plików JPK_VAT za 03.2026 (pliki z całego roku - „Pokaż cały rok”)."));
    EXPECT_TRUE(form->GenerateButton()->isEnabled());
    // These buttons act on a chosen file and stay off while there is none; creating a file needs
    // no earlier one and is checked apart.
    for (QPushButton* b : {form->SaveXmlButton(), form->PreviewButton(), form->DeleteFileButton(), form->SendButton(), form->SaveUpoButton(),
                           form->OpenCorrectionButton(), form->PrintDeclarationButton(), form->PrintUpoButton()})
        EXPECT_FALSE(b->isEnabled()) << b->text().toStdString();

    form->WholeYearCheck()->setChecked(true);
    // The choice is written when the box is ticked. The default of -1 would be returned if the
    // value were missing, so it cannot pass for a stored 0 or 1.
    EXPECT_EQ(TUserRegistry::ReadInteger(WindowSettingsKey(form.get()), QStringLiteral("PlikiCalyRok"), -1), 1);
    EXPECT_EQ(WindowSettingsKey(form.get()), QStringLiteral("Okna\\") + AppProgramName() + QStringLiteral("\\TfrmJpkVat"));
    ASSERT_EQ(form->Submissions().size(), 1);
    EXPECT_TRUE(form->SelectedSubmission().StateText().endsWith(QStringLiteral(" - poprzedni program")));

    // A file taken over from a previous program has its state from there.
    EXPECT_EQ(form->SendButton()->text(), QStringLiteral("Sprawdź stan"));
    EXPECT_FALSE(form->RefreshSelected());
    EXPECT_EQ(form->StatusText(), QStringLiteral("Plik złożono w poprzednim programie - stan i UPO pochodzą z tamtego programu."));
    EXPECT_TRUE(form->StatusIsError());
    form->Tabs()->setCurrentIndex(0);
    EXPECT_FALSE(form->WholeYearCheck()->isVisible());

    // The second window opens while the first is still there, so the remembered choice does not
    // depend on closing a window.
    auto again = Open();
    EXPECT_TRUE(again->WholeYearCheck()->isChecked()) << "the choice is remembered";
}

TEST_F(JpkVatFormTest, CreatingAFileGoesThroughTheDeclaration)
{
    Sale("FV/1/2026");
    auto form = Open();
    // A runner that answers false stands for a cancelled declaration. That is not an error: the
    // status is a plain message and no row is written.
    SetJpkVatDeclarationRunner([](TJpkVatRequest&) { return false; });
    EXPECT_FALSE(form->GenerateFile());
    EXPECT_EQ(form->StatusText(), QStringLiteral("Nie utworzono pliku JPK_VAT."));
    EXPECT_FALSE(form->StatusIsError());
    EXPECT_EQ(Count(QStringLiteral("rejestr_vat_jpk")), 0);

    // A comparison with KSeF that finds differences asks first; one that fails does not stop the file.
    SetJpkKsefChecker([](TDbConnection&, qint32, int, int, bool) { return TJpkKsefCheck{true, QStringLiteral("2 faktury poza ewidencją.")}; });
    // Answering No ends the creation with a status text of its own, which tells this stop apart
    // from the cancelled declaration above.
    Answer = false;
    EXPECT_FALSE(form->GenerateFile());
    ASSERT_EQ(Asked.size(), 1);
    EXPECT_TRUE(Asked[0].startsWith(QStringLiteral("2 faktury poza ewidencją. Faktury w KSeF nie zgadzają się z ewidencją VAT")));
    EXPECT_EQ(form->StatusText(), QStringLiteral("Nie utworzono pliku JPK_VAT - sprawdź uzgodnienie z KSeF."));

    // The checker throws here, and GenerateFile has to catch it: the file is still created and the
    // status carries no error.
    SetJpkKsefChecker([](TDbConnection&, qint32, int, int, bool) -> TJpkKsefCheck { throw Exception(QStringLiteral("KSeF nie odpowiada.")); });
    form->ReasonEdit()->setText(QStringLiteral("  "));
    const TJpkVatSubmission file = Generated(*form);
    EXPECT_EQ(form->StatusText(), QStringLiteral("Utworzono plik JPK_V7M_2026-03_5260250274.xml (zgodny ze schematem MF). Adres e-mail w pliku - "
                                                 "z danych właściciela Jan Nowak, bo firma nie ma e-maila (uzupełnij: Plik → Zmień firmę → "
                                                 "Dane firmy).")) << form->StatusText().toStdString();
    EXPECT_FALSE(form->StatusIsError());
    // The name is made up of the form's code, the year and month, and the NIP without its dashes.
    EXPECT_EQ(file.FileName, QStringLiteral("JPK_V7M_2026-03_5260250274.xml"));
    EXPECT_EQ(Count(QStringLiteral("rejestr_vat_jpk")), 1);
    EXPECT_TRUE(form->FileInfoLabel()->text().startsWith(QStringLiteral("Do zapłaty: 230,00 zł, do przeniesienia: 0,00 zł. ")))
        << form->FileInfoLabel()->text().toStdString();
    EXPECT_TRUE(form->DeleteFileButton()->isEnabled());
    EXPECT_TRUE(form->SendButton()->isEnabled());
    // The year in the tooltip is asked from the service, as it moves with the current date.
    EXPECT_TRUE(form->SendButton()->toolTip().startsWith(
        QStringLiteral("Uwierzytelnienie: dane autoryzujące - przychód z zeznania za %1 r.").arg(TJpkVatService::AuthRevenueYear(0))));

    // Saving the XML; deleting asks with No first.
    TTempDir out;
    // The function takes the place of the save dialog. It puts the suggested name into the
    // temporary directory, so finding the file under file.FileName also proves the suggestion.
    form->SaveFileNameFunc = [&](const QString& ASuggested, const QString& AFilter, const QString&) {
        EXPECT_EQ(AFilter, QStringLiteral("Plik JPK (*.xml)|*.xml"));
        return out.FilePath(ASuggested);
    };
    EXPECT_TRUE(form->SaveXml());
    QFile saved(out.FilePath(file.FileName));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // The first three bytes are only peeked at, so the reading position does not move.
    EXPECT_FALSE(saved.peek(3).startsWith("\xEF\xBB\xBF")) << "no byte-order mark";
    Answer = false;
    form->DeleteFileClick();
    EXPECT_EQ(Asked.last(), QStringLiteral("Usunąć niewysłany plik JPK_V7M_2026-03_5260250274.xml?"));
    EXPECT_EQ(Count(QStringLiteral("rejestr_vat_jpk")), 1);
    Answer = true;
    form->DeleteFileClick();
    EXPECT_EQ(Count(QStringLiteral("rejestr_vat_jpk")), 0);
    EXPECT_EQ(form->StatusText(), QStringLiteral("Usunięto plik JPK_V7M_2026-03_5260250274.xml."));
}

TEST_F(JpkVatFormTest, SentWithAuthorisationDataFollowedToItsUpoAndOpenedForCorrection)
{
    Sale("FV/1/2026");
    auto form = Open();
    const TJpkVatSubmission file = Generated(*form);
    Answer = true;
    // SendClick returns only when the send is over, so the status text can be checked on the next
    // lines.
    form->SendClick();
    ASSERT_EQ(Asked.size(), 1);
    EXPECT_TRUE(Asked[0].startsWith(QStringLiteral("Wysłać plik JPK_V7M_2026-03_5260250274.xml do Ministerstwa Finansów (Produkcyjne")));
    EXPECT_EQ(form->StatusText(), QStringLiteral("Wysłano plik JPK_V7M_2026-03_5260250274.xml - sprawdź stan za kilka minut."));
    EXPECT_FALSE(form->StatusIsError());
    EXPECT_TRUE(form->PeriodInfoLabel()->text().endsWith(
        QStringLiteral(" Okres zamknięty - JPK_VAT wysłany, czeka na UPO (po odrzuceniu pliku okres znów otwarty).")))
        << form->PeriodInfoLabel()->text().toStdString();
    EXPECT_EQ(form->SelectedSubmission().Id, file.Id);
    EXPECT_EQ(form->SendButton()->text(), QStringLiteral("Sprawdź stan"));
    EXPECT_FALSE(form->DeleteFileButton()->isEnabled());
    // The amount comes from TWindowCompanyData and is read from the authorisation data that
    // reached the gateway. It is written with a dot and two decimals, not in the Polish form used
    // on screen.
    EXPECT_TRUE(Fake.Upload().AuthDataXml.contains(QStringLiteral("<podp:Kwota>85000.00</podp:Kwota>"))) << Fake.Upload().AuthDataXml.toStdString();

    // The entry of a month waiting for its UPO cannot be deleted.
    ASSERT_TRUE(form->SelectEntry(0));
    // DeleteEntry is called directly and must refuse by itself: the month's file has been sent
    // with this entry in it, and the count shows that the row is still there.
    EXPECT_FALSE(form->DeleteEntry(0));
    EXPECT_TRUE(form->StatusIsError());
    EXPECT_EQ(Count(QStringLiteral("rejestr_vat")), 1);

    // The gateway's next answer is prepared before the click. The file is already sent, so the
    // same button and the same SendClick now ask for its state and do not send it again.
    Fake.SetStatusSequence({{200, TJpkFakeGateway::StatusBody(200, QString(), QStringLiteral("<UPO>przyjęto</UPO>"))}});
    form->SendClick();
    EXPECT_EQ(form->StatusText(), QStringLiteral("Przyjęty (UPO)"));
    EXPECT_TRUE(form->SaveUpoButton()->isEnabled());
    EXPECT_TRUE(form->OpenCorrectionButton()->isEnabled());
    EXPECT_TRUE(form->PeriodInfoLabel()->text().endsWith(QStringLiteral(" Okres zamknięty - JPK_VAT przyjęty (UPO).")));

    auto stored = [&] {
        // The test has made just one file so far, so the flag is read without a WHERE clause.
        TDbQuery q(Ctx.Db.Connection(), QStringLiteral("SELECT korekta_otwarta FROM rejestr_vat_jpk"));
        q.Open();
        return q.Fields(0).AsInteger();
    };
    // The reason editor can take the focus only in an active window and on the tab being shown, so
    // both are arranged before the refusal is provoked.
    QApplication::setActiveWindow(form.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    form->Tabs()->setCurrentIndex(1);
    EXPECT_FALSE(form->OpenCorrection());
    EXPECT_EQ(form->StatusText(), QStringLiteral("Wpisz powód otwarcia okresu do korekty."));
    EXPECT_TRUE(form->StatusIsError());
    EXPECT_TRUE(form->ReasonEdit()->hasFocus());
    EXPECT_EQ(stored(), 0);

    // A second window is opened on the same data for a user who is not an administrator. A reason
    // is filled in there, so the refusal can only come from the missing right, and it comes even
    // though the hidden button was bypassed.
    auto clerk = Open(EncodeDate(2026, 4, 10), false);
    clerk->Tabs()->setCurrentIndex(1);
    EXPECT_FALSE(clerk->OpenCorrectionButton()->isVisible());
    clerk->ReasonEdit()->setText(QStringLiteral("błąd"));
    EXPECT_FALSE(clerk->OpenCorrection());
    EXPECT_EQ(clerk->StatusText(), QStringLiteral("Otwarcie okresu do korekty wymaga uprawnień administratora."));
    EXPECT_EQ(stored(), 0);

    form->ReasonEdit()->setText(QStringLiteral("pominięta faktura"));
    Answer = true;
    form->OpenCorrectionClick();
    EXPECT_TRUE(Asked.last().startsWith(QStringLiteral("Otworzyć okres 03.2026 do korekty?")));
    EXPECT_EQ(form->StatusText(), QStringLiteral("Okres 03.2026 otwarty do korekty."));
    // The flag in the database changes only now: the two refusals before left it at 0.
    EXPECT_EQ(stored(), 1);
    EXPECT_FALSE(form->OpenCorrectionButton()->isEnabled());
    // The user's login and the reason are kept with the file and shown at the end of its
    // description.
    EXPECT_TRUE(form->FileInfoLabel()->text().endsWith(QStringLiteral(" Otwarty do korekty przez admin: pominięta faktura")));
    EXPECT_FALSE(form->PeriodInfoLabel()->text().contains(QStringLiteral("Okres zamknięty")));

    // The correction file of the reopened month.
    const TJpkVatSubmission correction = Generated(*form);
    // The test did not ask for a correction: the runner accepted the request unchanged, so the
    // purpose follows from the month having an accepted file that was opened again.
    EXPECT_EQ(correction.Purpose, TJpkVatPurpose::jpCorrection);
}

// A gateway that takes the request and never answers: the window's thread keeps running, and "Przerwij"
// ends the send at once with nothing stored.
TEST_F(JpkVatFormTest, ASendToASilentGatewayLeavesTheWindowResponsiveAndPrzerwijEndsIt)
{
    Sale("FV/1/2026");
    auto form = Open();
    // The file is created before the endpoints change, so only the send meets the silent server.
    const TJpkVatSubmission file = Generated(*form);
    TLoopbackTrickleServer silent(1, 120000);
    // The current endpoints are copied and only the URL is replaced, with the port that the local
    // server reports.
    TJpkGatewayEndpoints endpoints = JpkGatewayEndpoints();
    endpoints.UrlOverride = QStringLiteral("http://127.0.0.1:%1").arg(silent.Port());
    SetJpkGatewayEndpoints(endpoints);

    // The timer belongs to the window's thread, so it ticks only while that thread handles events.
    // The press comes after 1500 ms, room for 15 ticks of 100 ms, and the check below asks for at
    // least 14.
    int ticks = 0;
    QTimer ticker;
    ticker.setInterval(100);
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start();
    // The presser is set up before the click, because SendClick does not return while the send is
    // running; it has to act from within that wait.
    TAppPrzerwijPresser presser(1500);
    Answer = true;
    form->SendClick();
    // The presser's results are read straight after SendClick, before the other checks take time
    // of their own.
    const bool endedByPress = presser.EndedThePressedWork();
    const qint64 sincePress = presser.SincePress();
    ticker.stop();

    ASSERT_TRUE(presser.Pressed()) << "no progress window with Przerwij";
    EXPECT_EQ(presser.StepAtPress(), QStringLiteral("Wysyłanie pliku JPK_V7M_2026-03_5260250274.xml do bramki Ministerstwa Finansów..."));
    // The press came after 1.5 s of the send: the 100 ms timer ticked all along.
    EXPECT_GE(ticks, 14) << "the 100 ms timer stood still while the send ran";
    EXPECT_TRUE(endedByPress) << "Przerwij took " << sincePress << " ms";
    EXPECT_GE(silent.Requests(), 1);
    EXPECT_EQ(form->StatusText(), QStringLiteral("Przerwano wysyłkę - plik JPK_V7M_2026-03_5260250274.xml nie został wysłany."));
    EXPECT_TRUE(form->StatusIsError());
    // A row with neither a reference number nor a sending date is still an unsent file, which is
    // why the button offers sending again and not the state.
    EXPECT_EQ(Count(QStringLiteral("rejestr_vat_jpk WHERE numer_referencyjny IS NOT NULL OR data_wyslania IS NOT NULL")), 0);
    EXPECT_EQ(form->SendButton()->text().remove(QLatin1Char('&')), QStringLiteral("Wyślij"));
    EXPECT_TRUE(form->isEnabled());
    // The count shows that the interrupted work has really ended and does not go on unseen behind
    // the enabled window.
    EXPECT_EQ(TAppBackgroundWork::RunningCount(), 0);
    EXPECT_EQ(form->SelectedSubmission().Id, file.Id);
}

TEST_F(JpkVatFormTest, SendRefusalsComeBeforeAnyQuestion)
{
    Sale("FV/1/2026");
    // The last argument takes the send right away, so creating the file works and only the sending
    // is refused.
    auto form = Open(EncodeDate(2026, 4, 10), true, false);
    Generated(*form);
    EXPECT_FALSE(form->SendButton()->isEnabled());
    EXPECT_EQ(form->SendButton()->toolTip(), NoPermissionMessage(TUserPermission::upSend));
    EXPECT_FALSE(form->SendSelected());
    EXPECT_EQ(form->StatusText(), NoPermissionMessage(TUserPermission::upSend));

    form->SetCanSend(true);
    // The window's current settings are taken as a base, and only the fields that matter to the
    // refusal are changed.
    TJpkSendSettings s = form->SendSettings();
    s.AuthMethod = TJpkVatAuthMethod::jamQualifiedSignature;
    s.CertificateThumbprint = QStringLiteral("AB12AB12AB12AB12AB12AB12AB12AB12AB12AB12");
    s.Environment = TJpkEnvironment::jgeTest;
    form->SetSendSettings(s);
    // The settings ask for the test environment, yet the window answers production: the stored
    // value does not decide where a file goes.
    EXPECT_EQ(form->Environment(), TJpkEnvironment::jgeProduction);
    TKsefCertificateInfo c;
    QString message;
    // This window has no certificates at all, which gives a hint about signing certificates and
    // not the message for a stored one that is missing among others.
    EXPECT_FALSE(form->ResolveCertificate(c, message));
    EXPECT_TRUE(message.startsWith(SigningCertificatesHint(0)));
    form->SendClick();
    // The certificate is resolved before the confirmation, so the user is not asked about a send
    // that cannot take place. The reason in the status is the one already shown in the button's
    // tooltip.
    EXPECT_TRUE(Asked.isEmpty());
    EXPECT_TRUE(form->StatusIsError());
    EXPECT_EQ(form->StatusText(), form->SendButton()->toolTip());

    // A stored certificate that is not on this computer.
    auto other = OpenJpkWindow(Ctx, EncodeDate(2026, 4, 10));
    TKsefCertificateInfo present;
    present.DisplayName = QStringLiteral("Jan Nowak");
    present.Thumbprint = QStringLiteral("CD34CD34CD34CD34CD34CD34CD34CD34CD34CD34");
    // The list is replaced after the window has been initialised and still counts for the
    // resolutions below. The lambda holds its own copy of the certificate.
    other->ReadCertificates = [present] { return TKsefCertificateInfos{present}; };
    other->SetSendSettings(s);
    // A stored thumbprint binds: the one certificate present has another, and it is not taken in
    // its place.
    EXPECT_FALSE(other->ResolveCertificate(c, message));
    EXPECT_TRUE(message.startsWith(QStringLiteral("Certyfikatu z danych wysyłki nie ma na tym komputerze")));
    // With no thumbprint stored there is nothing to match, so a single certificate on the computer
    // can be used without a choice.
    s.CertificateThumbprint.clear();
    other->SetSendSettings(s);
    EXPECT_TRUE(other->ResolveCertificate(c, message)) << "the only certificate is taken";
    EXPECT_EQ(c.Thumbprint, present.Thumbprint);
}

TEST_F(JpkVatFormTest, OutsideSignatureStopsWhereTheUserStops)
{
    Sale("FV/1/2026");
    auto form = Open();
    Generated(*form);
    // With an outside signature the send runs in stages: the metadata are saved for signing, the
    // signed file is chosen and read, and its text is sent. Each attempt below is stopped at a
    // later stage than the one before.
    form->SetAuthMethod(TJpkVatAuthMethod::jamExternalSignature);
    EXPECT_TRUE(form->SendButton()->toolTip().contains(QStringLiteral("(np. na gov.pl podpisem zaufanym)")));
    TTempDir out;
    QString savedPath;
    // An empty name is what a cancelled save dialog returns.
    form->SaveFileNameFunc = [](const QString&, const QString&, const QString&) { return QString(); };
    form->SendClick();
    EXPECT_EQ(form->StatusText(), QStringLiteral("Nie zapisano metadanych do podpisu - plik JPK_V7M_2026-03_5260250274.xml nie został wysłany."));
    // The prepared package is kept after the cancelled save, as it still waits for its signature.
    EXPECT_TRUE(Ctx.Service.HasPendingSignature(form->SelectedSubmission().Id));

    // The lambda notes the path before returning it, so the test can look for the file that was
    // written.
    form->SaveFileNameFunc = [&](const QString& ASuggested, const QString&, const QString&) { return savedPath = out.FilePath(ASuggested); };
    QString openedIn;
    form->OpenFileNameFunc = [&](const QString& AFolder, const QString&) {
        openedIn = AFolder;
        return QString();
    };
    form->SendClick();
    EXPECT_TRUE(savedPath.endsWith(QStringLiteral("InitUpload_JPK_V7M_2026-03_5260250274.xml")));
    EXPECT_TRUE(QFile::exists(savedPath));
    // The dialog for the signed file starts in the folder where the metadata were just saved.
    EXPECT_EQ(openedIn, out.Path());
    EXPECT_EQ(form->StatusText(), QStringLiteral("Nie wskazano podpisanego pliku - plik JPK_V7M_2026-03_5260250274.xml nie został wysłany."));

    // A file too big to be signed metadata is not read.
    const QString big = out.FilePath(QStringLiteral("duzy.xml"));
    {
        QFile f(big);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Resizing gives the file its length without writing content; 11 MB lies just above the
        // limit of 10 MB named in the message.
        f.resize(11 * 1024 * 1024);
    }
    form->OpenFileNameFunc = [&](const QString&, const QString&) { return big; };
    form->SendClick();
    EXPECT_TRUE(form->StatusText().endsWith(QStringLiteral(" jest większy niż 10 MB - to nie są podpisane metadane wysyłki JPK_VAT.")));
    // A FIFO in the file's place is refused at once, never waited on.
    const QString fifo = out.FilePath(QStringLiteral("kolejka.xml"));
    // Opening a FIFO for reading waits until someone writes to it, so the kind of file has to be
    // checked before an open that could block the window.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    form->OpenFileNameFunc = [&](const QString&, const QString&) { return fifo; };
    form->SendClick();
    EXPECT_EQ(form->StatusText(), QStringLiteral("Nie udało się odczytać pliku ") + fifo + QStringLiteral(": to nie jest zwykły plik"));

    // A signed text of another package is refused by the service.
    EXPECT_FALSE(form->SendSigned(QStringLiteral("<InitUpload/>")));
    EXPECT_TRUE(form->StatusIsError());
    // The missing reference number shows that the refused text did not turn the file into a sent
    // one.
    EXPECT_EQ(form->SelectedSubmission().ReferenceNumber, QString());
}

TEST_F(JpkVatFormTest, PrintoutsAndTheRegisterImport)
{
    Sale("FV/1/2026");
    auto form = Open();
    QStringList printed;
    form->ShowPrintDocument = [&](const TPrintDocument& ADocument) { printed << ADocument.Title; };
    EXPECT_TRUE(form->PrintRegister());
    EXPECT_EQ(form->StatusText(), QStringLiteral("Wydruk ewidencji VAT za 03.2026."));
    // No file exists yet, so there is no declaration to print; the call refuses and nothing
    // reaches the print hook.
    EXPECT_FALSE(form->PrintDeclaration());
    EXPECT_EQ(form->StatusText(), QStringLiteral("Wybierz plik JPK_VAT z deklaracją."));
    Generated(*form);
    EXPECT_TRUE(form->PrintDeclaration()) << form->StatusText().toStdString();
    // The register and the declaration make two documents. The refused attempt in between added
    // none.
    EXPECT_EQ(printed.size(), 2);

    EXPECT_TRUE(form->ImportInvoices());
    EXPECT_TRUE(form->StatusText().startsWith(QStringLiteral("Sprzedaż: "))) << form->StatusText().toStdString();
    EXPECT_FALSE(form->StatusText().contains(QStringLiteral("Raporty z kasy (RO)")));
    // A comparison that cannot be carried out ends in false and an error in the status line, not
    // in an exception that reaches the caller.
    EXPECT_FALSE(form->ReconcileWithKsef());
    EXPECT_TRUE(form->StatusIsError());
}

TEST_F(JpkVatFormTest, EntriesDeletedAfterAskingAndPaymentsReloadTheMonth)
{
    Sale("FV/1/2026");
    auto form = Open();
    // DeleteEntryClick takes no index and works on the selected row, so a row has to be selected
    // first.
    ASSERT_TRUE(form->SelectEntry(0));
    Answer = false;
    form->DeleteEntryClick();
    ASSERT_EQ(Asked.size(), 1);
    EXPECT_EQ(Asked[0], QStringLiteral("Usunąć wpis FV/1/2026 z ewidencji VAT?"));
    // With No as the default, confirming the question without reading it keeps the entry.
    EXPECT_FALSE(DefaultYes[0]) << "No is the default answer";
    EXPECT_EQ(form->Entries().size(), 1u);

    Answer = true;
    form->DeleteEntryClick();
    EXPECT_TRUE(form->Entries().empty());
    EXPECT_EQ(form->StatusText(), QStringLiteral("Usunięto wpis ewidencji."));

    // The payments window may change the register: the month is read again whatever it did.
    QString user;
    // The runner takes the place of the payments window and saves one entry straight through the
    // register, without telling the main window about it.
    SetCashPaymentsRunner([&](TVatRegisterRepository* ARegister, const TCompany&, const QString& AUser) {
        user = AUser;
        TVatRegisterEntry e = WindowSale(Ctx.CompanyId, "FV/2/2026", 2026, 3, "10.00", "2.30");
        ARegister->Save(e);
    });
    form->EditPayments();
    // The fixture's destructor does not remove this hook, and its lambda refers to a local
    // variable, so it is taken out as soon as it has been used.
    SetCashPaymentsRunner(nullptr);
    EXPECT_EQ(user, QStringLiteral("admin"));
    // FV/1 was deleted before, so the one entry found is FV/2, and it can be listed only because
    // EditPayments read the month again.
    EXPECT_EQ(form->Entries().size(), 1u);
}

// Through the send panel against the fake JPK gateway: the send and the status run under the panel's wait,
// the receipt comes with the status and is saved, and without the send right the panel refuses before any
// exchange.
TEST_F(JpkVatFormTest, ThePanelSendsAsksAndReadsTheReceiptThroughTheJpkGateway)
{
    Sale("FV/1/2026");
    auto form = Open();
    const TJpkVatSubmission file = Generated(*form);
    EXPECT_EQ(form->SendPanel().Kind().Title, QStringLiteral("JPK_VAT"));
    Answer = true;
    // A real mouse click goes through the button's own signal, and a disabled button would ignore
    // it, so this also checks that sending is enabled and connected.
    QTest::mouseClick(form->SendButton(), Qt::LeftButton);
    EXPECT_EQ(form->StatusText(), QStringLiteral("Wysłano plik %1 - sprawdź stan za kilka minut.").arg(file.FileName));
    // The fake gateway notes in Error what it finds wrong with a package; an empty text means that
    // it raised no objection.
    EXPECT_TRUE(Fake.Upload().Error.isEmpty()) << Fake.Upload().Error.toStdString();
    EXPECT_TRUE(form->SelectedSubmission().IsSent());

    Fake.SetStatusSequence({{200, TJpkFakeGateway::StatusBody(200, QString(), QStringLiteral("<UPO>przyjęto</UPO>"))}});
    // The same button now asks for the state, and the UPO arrives in that one answer, ready to be
    // saved without another request.
    QTest::mouseClick(form->SendButton(), Qt::LeftButton);
    EXPECT_EQ(form->StatusText(), QStringLiteral("Przyjęty (UPO)"));
    EXPECT_EQ(form->SelectedSubmission().Upo, QStringLiteral("<UPO>przyjęto</UPO>"));

    TTempDir dir;
    form->SaveFileNameFunc = [&](const QString& ASuggested, const QString&, const QString&) { return dir.FilePath(ASuggested); };
    QTest::mouseClick(form->SaveUpoButton(), Qt::LeftButton);
    // The suggested name is the file's own name with UPO_ in front. The content is read as UTF-8,
    // and the letter "ę" in it would show a wrong encoding.
    QFile saved(dir.FilePath(QStringLiteral("UPO_") + file.FileName));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(saved.readAll()), QStringLiteral("<UPO>przyjęto</UPO>"));

    // The right is taken from a window that is already open, and the next question about the state
    // is refused with the same message that a send would get.
    form->SetCanSend(false);
    EXPECT_FALSE(form->SendPanel().RequireSendRight());
    EXPECT_FALSE(form->RefreshSelected());
    EXPECT_EQ(form->StatusText(), NoPermissionMessage(TUserPermission::upSend));
    EXPECT_TRUE(form->StatusIsError());
}
