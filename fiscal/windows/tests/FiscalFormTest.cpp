/*
 * Drives the fiscal list window and its three editors against a test database, checking captions,
 * status texts, button states and stored rows. A shared store opens the database, adds a company,
 * signs in an administrator and creates the tables; windows then borrow its repository, so it has
 * to outlive them. Dialogs are replaced by hooks: editor callbacks stand in for the modal forms,
 * and a global handler answers questions and records their text. Four samples for the window
 * catalogue come first, then the tests of the two fixtures.
 */
#include "fiscal/windows/uFiscalDeviceForm.h"
#include "fiscal/windows/uFiscalForm.h"
#include "fiscal/windows/uFiscalReceiptForm.h"
#include "fiscal/windows/uFiscalReportForm.h"

#include "db/testing/FixedSessionUser.h"
#include "db/testing/TestDatabase.h"
#include "db/uCompanyRepository.h"
#include "platform/data/DbQuery.h"
#include "platform/rtl/Format.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/FilterComboBox.h"
#include "ui/testing/uAppWindowCatalog.h"
#include "ui/testing/uAppWindowParts.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppListFilters.h"
#include "ui/uAppTheme.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Expected texts with Polish letters need this UTF-8 decoding. The Latin-1 conversion used
// elsewhere for numbers and rates would turn each such letter into two characters.
QString FfU(const char* AText)
{
    return QString::fromUtf8(AText);
}

TDateTime FfD(int AYear, int AMonth, int ADay)
{
    return EncodeDate(AYear, AMonth, ADay);
}

// Takes text so that a test can write an amount such as 9.35 without a floating-point literal.
Currency FfC(const char* AText)
{
    return Currency::FromString(QString::fromLatin1(AText));
}

// One company with its fiscal tables; the admin signed in.
struct TFiscalWindowStore {
    // Relies on the members having been initialised in the order declared below: by the time this
    // body runs the database is open, the company is added and the administrator is signed in.
    TFiscalWindowStore()
    {
        TCompanyRepository companies(&Db.Connection());
        companies.FindById(CompanyId, Company);
        Repo = std::make_unique<TFiscalRepository>(&Db.Connection(), CompanyId);
        Repo->CreateSchema();
    }

    // ALastBefore is the last report number used before the program. Numbering continues after it,
    // so 10 makes the first number offered 11. An ATo of 0 leaves the register without an end
    // date.
    TFiscalDevice AddDevice(const char* ANo, TDateTime AFrom, int ALastBefore = 0, TDateTime ATo = 0)
    {
        TFiscalDevice d;
        d.CompanyId = CompanyId;
        d.DeviceNo = QString::fromLatin1(ANo);
        d.Name = QStringLiteral("Sklep");
        d.ActiveFrom = AFrom;
        d.ActiveTo = ATo;
        d.LastReportBefore = ALastBefore;
        Repo->SaveDevice(d);
        return d;
    }

    // Saves a report with exactly one rate line. The copy returned is taken after the save, so its
    // Id can be used to link receipts or load the report again.
    TFiscalDailyReport AddReport(const char* ADevice, int ANo, TDateTime ADay, const char* AGross, const char* AVat, bool ADraft = false,
                                 const char* ARate = "23")
    {
        TFiscalDailyReport r;
        r.CompanyId = CompanyId;
        r.DeviceNo = QString::fromLatin1(ADevice);
        r.ReportNo = ANo;
        r.SaleDate = ADay;
        r.Draft = ADraft;
        r.Rates << MakeFiscalRateTotal(QString::fromLatin1(ARate), FfC(AGross), FfC(AVat));
        Repo->SaveReport(r, QStringLiteral("ewa"));
        return r;
    }

    // An AReportId of 0 stores the receipt without a daily report.
    TFiscalReceipt AddReceipt(const char* ANo, TDateTime ADay, const char* AGross, int AReportId = 0)
    {
        TFiscalReceipt r;
        r.CompanyId = CompanyId;
        r.ReceiptNo = QString::fromLatin1(ANo);
        r.SaleDate = ADay;
        r.Gross = FfC(AGross);
        r.ReportId = AReportId;
        Repo->SaveReceipt(r, QStringLiteral("ewa"));
        return r;
    }

    // The declaration order matters. Db precedes CompanyId, whose initialiser calls it, and Repo
    // comes last so that it is destroyed first, while the connection it points to still exists.
    TTestDatabase Db;
    int CompanyId = Db.AddCompany();
    TCompany Company;
    TSessionUserScope Admin{std::make_shared<TFixedSessionUser>(QStringLiteral("admin"), true)};
    std::unique_ptr<TFiscalRepository> Repo;
};

// The date is set before Initialize because the opening period follows from it: 20 March 2025
// opens the window on March 2025. The fixed default keeps the results independent of the day on
// which the tests run.
std::unique_ptr<TfrmFiscal> FiscalWindow(TFiscalWindowStore& AStore, bool ACanEdit = true, TDateTime AToday = FfD(2025, 3, 20))
{
    auto form = std::make_unique<TfrmFiscal>();
    form->SetToday(AToday);
    form->Initialize(AStore.Repo.get(), AStore.Company, QStringLiteral("ewa"), ACanEdit);
    return form;
}

// Leaves the report unsaved and without a number, so the editor opens it as a new one and can
// suggest a number itself.
TFiscalDailyReport NewReport(const TFiscalWindowStore& AStore, const char* ADevice, TDateTime ADay)
{
    TFiscalDailyReport r;
    r.CompanyId = AStore.CompanyId;
    r.DeviceNo = QString::fromLatin1(ADevice);
    r.SaleDate = ADay;
    return r;
}

// The store is shared and handed over together with the window, because the window holds only a
// bare pointer to its repository. The other samples do the same.
ARDENO_APP_WINDOW(FiscalForm, [] {
    auto store = std::make_shared<TFiscalWindowStore>();
    store->AddDevice("ABC12345678", FfD(2025, 1, 1));
    store->AddReport("ABC12345678", 1, FfD(2025, 3, 3), "123", "23");
    return AppWindowSample(FiscalWindow(*store), store);
});
ARDENO_APP_WINDOW(FiscalReportForm, [] {
    auto store = std::make_shared<TFiscalWindowStore>();
    store->AddDevice("ABC12345678", FfD(2025, 1, 1));
    return AppWindowSample(std::make_unique<TfrmFiscalReport>(nullptr, store->Repo.get(), NewReport(*store, "ABC12345678", FfD(2025, 3, 3)),
                                                              store->Company, QStringLiteral("ewa"), true),
                           store);
});
// No register is added here, so this sample shows the receipt editor with an empty register file.
ARDENO_APP_WINDOW(FiscalReceiptForm, [] {
    auto store = std::make_shared<TFiscalWindowStore>();
    TFiscalReceipt receipt;
    receipt.SaleDate = FfD(2025, 3, 3);
    return AppWindowSample(
            std::make_unique<TfrmFiscalReceipt>(nullptr, store->Repo.get(), receipt, store->Company, QStringLiteral("ewa"), true), store);
});
ARDENO_APP_WINDOW(FiscalDeviceForm, [] {
    auto store = std::make_shared<TFiscalWindowStore>();
    TFiscalDevice device;
    device.ActiveFrom = FfD(2025, 1, 1);
    return AppWindowSample(std::make_unique<TfrmFiscalDevice>(nullptr, store->Repo.get(), device, store->Company, true), store);
});

// The test framework builds a new fixture for each test, so every test begins with an empty
// register file and no recorded questions.
class FiscalFormTest : public ::testing::Test {
protected:
    // The installed handler captures the fixture, so it must be removed before the fixture is
    // destroyed.
    void TearDown() override { SetAppDialogHandler(nullptr); }
    // Answers every question with AYes and keeps its text.
    void AnswerQuestions(bool AYes)
    {
        // The handler appends to both lists, so a test that checks a second question clears
        // Questions first.
        SetAppDialogHandler([this, AYes](const TAppDialogOptions& AOptions) {
            Questions << AOptions.Message;
            QuestionTitles << AOptions.Title;
            return ButtonModalResult(AYes ? TAppDialogButton::dbYes : TAppDialogButton::dbNo);
        });
    }

    TFiscalWindowStore Store;
    QStringList Questions, QuestionTitles;
};

TEST_F(FiscalFormTest, SummaryOfThePeriodWithDraftsGapsAndReceiptsOfOtherMonths)
{
    {
        // The inner scopes close each window before more rows are added, and the next window reads
        // the new state when it opens.
        auto empty = FiscalWindow(Store);
        EXPECT_EQ(empty->SummaryText(), FfU("Kartoteka kas fiskalnych jest pusta - najpierw dodaj kasę (zakładka Kasy fiskalne albo "
                                            "przycisk „Dodaj kasę…” w raporcie dobowym)."));
    }
    Store.AddDevice("ABC12345678", FfD(2025, 1, 1));
    {
        auto none = FiscalWindow(Store);
        EXPECT_EQ(none->SummaryText(), FfU("Brak dokumentów z kasy w okresie marzec 2025 - dodaj raport dobowy albo paragon przyciskiem "
                                           "Dodaj."));
    }
    // The expected summary counts the first two reports only: 1000 + 230 = 1230 gross and 187 + 43
    // = 230 tax. The third, of 50 with 9.35 tax, is a draft and appears only in the count of
    // drafts.
    const TFiscalDailyReport first = Store.AddReport("ABC12345678", 1, FfD(2025, 3, 3), "1000", "187");
    Store.AddReport("ABC12345678", 2, FfD(2025, 3, 4), "230", "43");
    Store.AddReport("ABC12345678", 3, FfD(2025, 3, 5), "50", "9.35", true);
    auto form = FiscalWindow(Store);
    EXPECT_EQ(form->TitleText(), QStringLiteral("Kasa fiskalna"));
    EXPECT_EQ(form->SubtitleText(), FfU("Firma testowa (NIP 526-025-02-74) - raporty dobowe, paragony i kartoteka kas fiskalnych"));
    EXPECT_EQ(form->Month(), 3);
    EXPECT_EQ(form->Year(), 2025);
    EXPECT_EQ(form->SummaryText(), FfU("Okres marzec 2025: raportów dobowych zapisanych 2, sprzedaż brutto 1 230,00 zł, podatek 230,00 zł "
                                       "(roboczych: 1 - poza ewidencją VAT i KPiR); zarejestrowanych paragonów 0 na kwotę 0,00 zł."));
    auto* reports = WindowPart<TGridTableView>(form.get(), "grdReports");
    ASSERT_EQ(GridRowCount(reports), 3);
    // Row 2 is the third report, the draft; column 3 holds its state.
    EXPECT_EQ(GetGridValue(reports, 2, 3).toString(), QStringLiteral("roboczy"));
    EXPECT_EQ(GetGridValue(reports, 0, 5).value<Currency>(), Currency::FromInt(1000));

    // A receipt of a February report reads "spoza okresu"; one of a March report names it.
    Store.AddReport("ABC12345678", 4, FfD(2025, 3, 6), "10", "1.87");
    // Saved behind the open window's back, so the window shows it only after a reload. Setting the
    // same period again is enough to cause one.
    Store.AddReceipt("P/1", FfD(2025, 3, 3), "12.30", first.Id);
    form->SetPeriod(2025, 3);
    auto* receipts = WindowPart<TGridTableView>(form.get(), "grdReceipts");
    ASSERT_EQ(GridRowCount(receipts), 1);
    // The report is named by its number and the day and month of its sale, here 3 March.
    EXPECT_EQ(GetGridValue(receipts, 0, 5).toString(), QStringLiteral("nr 1 z 03.03"));
    form->SetPeriod(2025, 4);
    // The period is already April when this receipt is stored, so the explicit load below is
    // needed. Its zeros mean that no particular row is to be selected. The receipt is dated in
    // April but belongs to a March report, which is what makes the report fall outside the period.
    Store.AddReceipt("P/2", FfD(2025, 4, 1), "5", first.Id);
    form->LoadDocuments(0, 0, 0);
    ASSERT_EQ(GridRowCount(receipts), 1);
    EXPECT_EQ(GetGridValue(receipts, 0, 5).toString(), QStringLiteral("spoza okresu"));
    EXPECT_TRUE(form->SummaryText().startsWith(FfU("Okres kwiecień 2025: raportów dobowych zapisanych 0")));

    // A gap (number 6 after 4) adds its line in the warning colour, whatever the period.
    Store.AddReport("ABC12345678", 6, FfD(2025, 3, 8), "10", "1.87");
    // The window still shows April while the missing number 5 lies between March reports, so the
    // gap check can't be limited to the period shown.
    form->LoadDocuments(0, 0, 0);
    // The gap line is joined to the totals with CR LF, so splitting there must give exactly two
    // lines.
    const QStringList lines = form->SummaryText().split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines.at(1).startsWith(QStringLiteral("Braki w numeracji: "))) << lines.at(1).toStdString();
    EXPECT_EQ(WindowPart<QLabel>(form, "lblSummary")->palette().color(QPalette::WindowText), WarningTextColor());

    // Half a month: the range text, not a month name.
    WindowObject<TAppDateRangeFilter>(form)->SetRange(TAppDateRange::Make(FfD(2025, 3, 1), FfD(2025, 3, 15)));
    EXPECT_EQ(form->PeriodText(), TAppDateRange::Make(FfD(2025, 3, 1), FfD(2025, 3, 15)).Text());
}

TEST_F(FiscalFormTest, ButtonsFollowTheTabAndTheEditRight)
{
    Store.AddDevice("ABC12345678", FfD(2025, 1, 1));
    Store.AddReport("ABC12345678", 1, FfD(2025, 3, 3), "123", "23");
    // The administrator is still signed in, so the disabled buttons below come from the window's
    // edit flag and not from the user's rights.
    auto form = FiscalWindow(Store, false);
    auto* add = WindowPart<QPushButton>(form.get(), "Dodaj raport");
    auto* edit = WindowPart<QPushButton>(form.get(), "Edytuj");
    auto* del = WindowPart<QPushButton>(form.get(), FfU("Usuń"));
    EXPECT_FALSE(add->isEnabled());
    // Editing stays available without the edit right because it opens the document as a preview.
    EXPECT_TRUE(edit->isEnabled());
    EXPECT_FALSE(del->isEnabled());
    // Called directly, past the disabled button: the method has to refuse by itself, and does so
    // without a status text.
    EXPECT_FALSE(form->DeleteDocument());
    EXPECT_EQ(form->StatusText(), QString());
    form->SetActiveTab(TFiscalTab::ftReceipts);
    EXPECT_EQ(add->text(), QStringLiteral("Dodaj paragon"));
    // No receipt is stored, so this tab has no row to open, unlike the reports tab with its one
    // report.
    EXPECT_FALSE(edit->isEnabled());
    form->SetActiveTab(TFiscalTab::ftDevices);
    EXPECT_EQ(add->text(), FfU("Dodaj kasę"));
    auto* devices = WindowPart<TGridTableView>(form.get(), "grdDevices");
    EXPECT_EQ(GetGridValue(devices, 0, 5).toString(), QStringLiteral("pracuje"));

    // "Edytuj" opens the editor read-only: its save says so.
    form->SetActiveTab(TFiscalTab::ftReports);
    QString refused;
    // The hook takes the place of the modal editor. Its result tells the window whether something
    // was saved, so returning false makes EditDocument return false too.
    form->SetReportEditor([&](TFiscalDailyReport& AReport) {
        TfrmFiscalReport editor(nullptr, Store.Repo.get(), AReport, Store.Company, QStringLiteral("ewa"), false);
        EXPECT_FALSE(editor.SaveReport(false));
        refused = editor.StatusText();
        return false;
    });
    EXPECT_FALSE(form->EditDocument());
    EXPECT_EQ(refused, FfU("Tylko podgląd - zmiany raportów dobowych są zablokowane."));
}

TEST_F(FiscalFormTest, AddEditAndDeleteThroughTheHooks)
{
    // The last number before the program is 10 and no report is stored yet, so the window should
    // offer 11.
    const TFiscalDevice device = Store.AddDevice("ABC12345678", FfD(2025, 1, 1), 10);
    // Today is in May while the period becomes March. Today's date would fall outside the period,
    // so the new report is offered with the period's first day.
    auto form = FiscalWindow(Store, true, FfD(2025, 5, 20));
    form->SetPeriod(2025, 3);
    // A past month: the first day, the only active register and its next number.
    TFiscalDailyReport offered;
    // The offer is copied before the hook changes the report, so the checks below see what the
    // window proposed. The report comes by reference, and the save in the hook works on the
    // window's own object.
    form->SetReportEditor([&](TFiscalDailyReport& AReport) {
        offered = AReport;
        AReport.Rates << MakeFiscalRateTotal(QStringLiteral("23"), Currency::FromInt(123), Currency::FromInt(23));
        Store.Repo->SaveReport(AReport, QStringLiteral("ewa"));
        return true;
    });
    ASSERT_TRUE(form->AddDocument());
    EXPECT_EQ(offered.SaleDate, FfD(2025, 3, 1));
    EXPECT_EQ(offered.DeviceNo, QStringLiteral("ABC12345678"));
    EXPECT_EQ(offered.ReportNo, 11);
    EXPECT_EQ(form->StatusText(), QStringLiteral("Dodano raport dobowy nr 11."));
    ASSERT_EQ(form->Reports().size(), 1);
    // The new report is also the selected row, so the later deletion acts on it without another
    // selection.
    EXPECT_EQ(form->SelectedReportIndex(), 0);

    // The register with reports is refused by the repository; the refusal lands in the status line.
    form->SetActiveTab(TFiscalTab::ftDevices);
    // Answering yes lets the deletion go past the question and reach the repository, which is
    // where the refusal under test comes from.
    AnswerQuestions(true);
    form->DeleteClicked();
    ASSERT_EQ(Questions.size(), 1);
    EXPECT_EQ(Questions.at(0), Format(FfU("Usunąć kasę %s z kartoteki kas fiskalnych?"), device.DisplayText()));
    EXPECT_EQ(QuestionTitles.at(0), QStringLiteral("Kasa fiskalna"));
    EXPECT_TRUE(form->StatusIsError());
    EXPECT_FALSE(form->StatusText().isEmpty());
    // A refused deletion leaves the register in the list.
    EXPECT_EQ(form->Devices().size(), 1);

    form->SetActiveTab(TFiscalTab::ftReports);
    // Drops the question about the register, so the count of one below refers to the report alone.
    Questions.clear();
    form->DeleteClicked();
    ASSERT_EQ(Questions.size(), 1);
    EXPECT_EQ(Questions.at(0), FfU("Usunąć raport dobowy nr 11 z 01.03.2025? Paragony z tego raportu zostaną (bez raportu)."));
    EXPECT_EQ(form->StatusText(), FfU("Usunięto raport dobowy nr 11 (paragony zostały, bez raportu)."));
    EXPECT_TRUE(form->Reports().isEmpty());
}

TEST_F(FiscalFormTest, StockIssueButtonAndTheDeletionInOneTransaction)
{
    Store.AddDevice("ABC12345678", FfD(2025, 1, 1));
    const TFiscalDailyReport saved = Store.AddReport("ABC12345678", 1, FfD(2025, 3, 3), "123", "23");
    Store.AddReport("ABC12345678", 2, FfD(2025, 3, 4), "10", "1.87", true);
    auto form = FiscalWindow(Store);
    // Without a stock issue callback the button is hidden, not merely disabled. It appears once
    // the callback is set.
    EXPECT_TRUE(WindowPart<QPushButton>(form, "Wydanie (WZ)...")->isHidden());

    // A stand-in stock issue: one row of a table on the same connection.
    TDbQuery(Store.Db.Connection(), QStringLiteral("CREATE TABLE wz_test (kind INTEGER, id INTEGER)")).ExecSQL();
    TDbQuery(Store.Db.Connection(), QStringLiteral("INSERT INTO wz_test VALUES (0, %1)").arg(saved.Id)).ExecSQL();
    // Counts the rows in the database itself, so the checks don't depend on what the window says
    // about the issue.
    const auto issueCount = [this] {
        TDbQuery q(Store.Db.Connection(), QStringLiteral("SELECT COUNT(*) FROM wz_test"));
        q.Open();
        return q.Fields(0).AsInteger();
    };
    QString description;
    // The text returned becomes the window's status line. The unused parameters are left unnamed.
    form->SetStockIssue([&](int AKind, int, const QString& ADescription, TDateTime) {
        description = ADescription;
        return AKind == 0 ? QStringLiteral("Zapisano dokument WZ 1/2025.") : QString();
    });
    // Tells the window whether a document already has an issue. An empty string means none;
    // otherwise the name is shown in questions and refusals.
    form->SetStockIssueOf([&](int AKind, int AId) {
        TDbQuery q(Store.Db.Connection(), QStringLiteral("SELECT COUNT(*) FROM wz_test WHERE kind = %1 AND id = %2").arg(AKind).arg(AId));
        q.Open();
        return q.Fields(0).AsInteger() > 0 ? QStringLiteral("WZ 1/2025") : QString();
    });
    EXPECT_FALSE(WindowPart<QPushButton>(form, "Wydanie (WZ)...")->isHidden());
    EXPECT_TRUE(WindowPart<QPushButton>(form, "Wydanie (WZ)...")->isEnabled());
    ASSERT_TRUE(form->IssueStock());
    EXPECT_EQ(description, QStringLiteral("nr 1 (kasa ABC12345678, 2025-03-03)"));
    EXPECT_EQ(form->StatusText(), QStringLiteral("Zapisano dokument WZ 1/2025."));
    // Loading with a report's id selects that report. The second one is a draft, for which the
    // button stays visible but disabled.
    form->LoadDocuments(form->Reports().at(1).Id, 0, 0);
    EXPECT_FALSE(WindowPart<QPushButton>(form, "Wydanie (WZ)...")->isEnabled());
    form->SetActiveTab(TFiscalTab::ftDevices);
    EXPECT_TRUE(WindowPart<QPushButton>(form, "Wydanie (WZ)...")->isHidden());
    form->SetActiveTab(TFiscalTab::ftReports);

    // Without the delete hook the report with an issue is not deleted.
    form->LoadDocuments(saved.Id, 0, 0);
    // The issue would be left pointing at a deleted report, so the window refuses and names the
    // issue in its error.
    EXPECT_FALSE(form->DeleteDocument());
    EXPECT_TRUE(form->StatusIsError());
    EXPECT_TRUE(form->StatusText().contains(QStringLiteral("WZ 1/2025")));
    EXPECT_EQ(form->Reports().size(), 2);

    // A failing report deletion keeps the issue.
    form->SetStockIssueDelete([&](int AKind, int AId) {
        // Uses the same connection as the repository, so the removal of the issue can share a
        // transaction with the deletion of the report.
        TDbQuery(Store.Db.Connection(), QStringLiteral("DELETE FROM wz_test WHERE kind = %1 AND id = %2").arg(AKind).arg(AId)).ExecSQL();
    });
    {
        // For this block a user with view permission only replaces the administrator, so the
        // report's deletion fails although the window itself allows editing. The previous user is
        // back when the block ends.
        TSessionUserScope viewer{std::make_shared<TFixedSessionUser>(QStringLiteral("jan"), QStringList{QStringLiteral("FISCAL:podglad")})};
        EXPECT_FALSE(form->DeleteDocument());
    }
    EXPECT_TRUE(form->StatusIsError());
    // Either both rows go or neither does: after the failed deletion the issue must still be there
    // along with the report.
    EXPECT_EQ(issueCount(), 1);
    EXPECT_EQ(form->Reports().size(), 2);

    // The administrator is signed in again, so the same deletion now succeeds and takes the issue
    // with it. The question has to announce that beforehand.
    AnswerQuestions(true);
    form->DeleteClicked();
    ASSERT_EQ(Questions.size(), 1);
    EXPECT_TRUE(Questions.at(0).endsWith(FfU("\r\n\r\nDo raportu jest wydanie magazynowe WZ 1/2025 - zostanie usunięte razem z raportem "
                                             "(towar wróci na stan).")));
    EXPECT_EQ(form->StatusText(), FfU("Usunięto raport dobowy nr 1 (paragony zostały, bez raportu) i wydanie WZ 1/2025."));
    EXPECT_EQ(issueCount(), 0);
    EXPECT_EQ(form->Reports().size(), 1);
}

TEST_F(FiscalFormTest, AmountHelpers)
{
    EXPECT_EQ(FiscalAmountText(Currency::FromInt(1250)), QStringLiteral("1 250,00"));
    EXPECT_EQ(FiscalAmountText(FfC("-3.5")), QStringLiteral("-3,50"));
    // Amounts are shown with two decimals, so the third decimal of 1234567.891 doesn't appear.
    EXPECT_EQ(FiscalAmountText(FfC("1234567.891")), QStringLiteral("1 234 567,89"));
    // A dot or a comma may mark the decimals, and spaces, no-break spaces and a trailing currency
    // sign are accepted. A dot for thousands next to a decimal comma is refused, while empty text
    // reads as zero. The last literal is split in two because the digits of 250 would otherwise be
    // taken as part of the hex escape.
    const struct {
        const char* Text;
        bool Parses;
        const char* Value;
    } cases[] = {{"1250.00", true, "1250"},  {"1 250,00 zł", true, "1250"}, {"1.250,00", false, "0"},
                 {"", true, "0"},            {"49,99 zł", true, "49.99"},  {"abc", false, "0"},
                 {"1\xC2\xA0" "250", true, "1250"}};
    for (const auto& c : cases) {
        Currency value;
        EXPECT_EQ(TryParseFiscalAmount(QString::fromUtf8(c.Text), value), c.Parses) << c.Text;
        // The value is compared only after a successful parse; what a failed one leaves in it
        // isn't checked.
        if (c.Parses) {
            EXPECT_EQ(value, FfC(c.Value)) << c.Text;
        }
    }
    // A code that begins with a number is reduced to that number and a percent sign, while a code
    // in letters stays as it is.
    EXPECT_EQ(FiscalRateCaption(QStringLiteral("0 KR")), QStringLiteral("0%"));
    EXPECT_EQ(FiscalRateCaption(QStringLiteral("23")), QStringLiteral("23%"));
    EXPECT_EQ(FiscalRateCaption(QStringLiteral("zw")), QStringLiteral("zw"));
}

TEST_F(FiscalFormTest, ReportEditorProposesTaxChecksAmountsAndKeepsOtherRates)
{
    Store.AddDevice("ABC12345678", FfD(2025, 1, 1));
    TfrmFiscalReport editor(nullptr, Store.Repo.get(), NewReport(Store, "ABC12345678", FfD(2025, 3, 3)), Store.Company,
                            QStringLiteral("ewa"), true);
    // A register without any report has no number to suggest.
    EXPECT_EQ(editor.SuggestedNo(), 0);
    // With nothing to suggest, the number has to be entered before the report can be saved later
    // in this test.
    WindowPart<QSpinBox>(&editor, FfU("Nr raportu dobowego"))->setValue(1);
    // The tax is taken out of the gross amount: 123 × 23 / 123 = 23.00 in row 0 and 123 × 8 / 108
    // = 9.11 in row 1. Row 4 proposes zero tax.
    const struct {
        int Row;
        const char* Vat;
    } proposals[] = {{0, "23,00"}, {1, "9,11"}, {4, "0,00"}};
    for (const auto& p : proposals) {
        WindowPart<QLineEdit>(&editor, QStringLiteral("edGross%1").arg(p.Row).toUtf8().constData())->setText(QStringLiteral("123"));
        EXPECT_EQ(WindowPart<QLineEdit>(&editor, QStringLiteral("edVat%1").arg(p.Row).toUtf8().constData())->text(),
                  QString::fromLatin1(p.Vat))
            << p.Row;
    }
    auto* gross8 = WindowPart<QLineEdit>(&editor, "edGross1");
    // Clearing a gross amount must clear the tax proposed for it. Rows 1 and 4 are emptied so that
    // only row 0 counts in the totals checked below.
    gross8->clear();
    EXPECT_EQ(WindowPart<QLineEdit>(&editor, "edVat1")->text(), QString());
    WindowPart<QLineEdit>(&editor, "edGross4")->clear();

    auto* gross23 = WindowPart<QLineEdit>(&editor, "edGross0");
    // The form refused by the amount parser above: a dot for thousands with a decimal comma.
    gross23->setText(QStringLiteral("1.250,00"));
    EXPECT_TRUE(editor.InfoText().startsWith(FfU("Niepoprawne kwoty: stawka 23%."))) << editor.InfoText().toStdString();
    EXPECT_FALSE(editor.SaveReport(false));
    EXPECT_EQ(editor.StatusText(), FfU("Niepoprawne kwoty: stawka 23% - wpisz liczby, np. 1 250,00."));
    // Looks in the repository over the whole year to prove that the refused save wrote nothing.
    EXPECT_TRUE(Store.Repo->GetReportList(FfD(2025, 1, 1), FfD(2025, 12, 31)).isEmpty());

    // Correcting the gross proposes the tax again, giving 123 - 23 = 100 net.
    gross23->setText(QStringLiteral("123"));
    EXPECT_TRUE(editor.InfoText().startsWith(FfU("Sprzedaż brutto 123,00 zł, podatek 23,00 zł, netto 100,00 zł.")))
        << editor.InfoText().toStdString();
    ASSERT_TRUE(editor.SaveReport(false));
    EXPECT_EQ(editor.StatusText(), QStringLiteral("Dodano raport dobowy nr 1."));

    // A stored line of a rate without a row survives a save here and counts in the totals.
    TFiscalDailyReport stored = editor.Report();
    // Works on the saved report, so this adds a line to the same report. The editor has no row for
    // rate 7.
    stored.Rates << MakeFiscalRateTotal(QStringLiteral("7"), Currency::FromInt(107), Currency::FromInt(7));
    Store.Repo->SaveReport(stored, QStringLiteral("ewa"));
    // Opened from a fresh load, since a save from a stale copy is refused. The totals include the
    // line without a row: 123 + 107 = 230 gross and 23 + 7 = 30 tax.
    TfrmFiscalReport again(nullptr, Store.Repo.get(), Store.Repo->LoadReport(stored.Id), Store.Company, QStringLiteral("ewa"), true);
    EXPECT_TRUE(again.InfoText().startsWith(FfU("Sprzedaż brutto 230,00 zł, podatek 30,00 zł"))) << again.InfoText().toStdString();
    ASSERT_TRUE(again.SaveReport(false));
    const TFiscalDailyReport reread = Store.Repo->LoadReport(stored.Id);
    // The editor rebuilds the lines from its rows and has to carry the unknown one over; it comes
    // after the line for 23.
    ASSERT_EQ(reread.Rates.size(), 2);
    EXPECT_EQ(reread.Rates.at(1).VatRate, QStringLiteral("7"));
    EXPECT_EQ(reread.Rates.at(1).Gross, Currency::FromInt(107));
}

TEST_F(FiscalFormTest, ReportEditorAsksAboutAGapAndQueriesTheNumberingOnlyOnItsKeys)
{
    Store.AddDevice("ABC12345678", FfD(2025, 1, 1));
    // With number 10 stored, 11 is the next one. Entering 12 below leaves 11 missing and brings up
    // the question about the gap.
    Store.AddReport("ABC12345678", 10, FfD(2025, 3, 2), "123", "23");
    TfrmFiscalReport editor(nullptr, Store.Repo.get(), NewReport(Store, "ABC12345678", FfD(2025, 3, 3)), Store.Company,
                            QStringLiteral("ewa"), true);
    EXPECT_EQ(editor.SuggestedNo(), 11);
    WindowPart<QSpinBox>(&editor, FfU("Nr raportu dobowego"))->setValue(12);
    WindowPart<QLineEdit>(&editor, "edGross0")->setText(QStringLiteral("123"));
    // Counts the numbering queries made so far. Typing a remark must add none, because the
    // numbering doesn't depend on it.
    const int queries = editor.NumberingQueries();
    WindowPart<QLineEdit>(&editor, "Uwagi")->setText(QStringLiteral("bez zmian numeracji"));
    EXPECT_EQ(editor.NumberingQueries(), queries);

    // Answering no must stop the save, so the repository still holds only report 10 afterwards.
    AnswerQuestions(false);
    EXPECT_FALSE(editor.SaveReport(false));
    ASSERT_EQ(Questions.size(), 1);
    EXPECT_TRUE(Questions.at(0).endsWith(FfU(" Zapisać mimo to?")));
    EXPECT_EQ(QuestionTitles.at(0), QStringLiteral("Raport dobowy"));
    EXPECT_TRUE(editor.StatusText().endsWith(FfU(" Raport nie został zapisany - uzupełnij brakujące raporty albo popraw numer.")));
    EXPECT_EQ(Store.Repo->GetReportList(FfD(2025, 1, 1), FfD(2025, 12, 31)).size(), 1);

    // A draft without any rate line saves; the panel still checks it as final.
    TfrmFiscalReport draft(nullptr, Store.Repo.get(), NewReport(Store, "ABC12345678", FfD(2025, 3, 3)), Store.Company,
                           QStringLiteral("ewa"), true);
    // The panel lists what a final report would still need, even though saving as a draft doesn't
    // require a rate line.
    EXPECT_TRUE(draft.InfoText().contains(FfU("Podaj sprzedaż z raportu w co najmniej jednej stawce.")));
    ASSERT_TRUE(draft.SaveReport(true));
    // The refused report 12 left no trace, so the draft gets 11, the number after the stored 10.
    EXPECT_EQ(draft.StatusText(), QStringLiteral("Dodano roboczy raport dobowy nr 11."));
}

TEST_F(FiscalFormTest, ReceiptEditorStoresTheNipAndShowsItsNotes)
{
    TFiscalReceipt receipt;
    // The date lies in 2026 because the simplified invoice note applies only until the end of that
    // year.
    receipt.SaleDate = FfD(2026, 5, 4);
    TfrmFiscalReceipt editor(nullptr, Store.Repo.get(), receipt, Store.Company, QStringLiteral("ewa"), true);
    EXPECT_EQ(editor.TitleText(), QStringLiteral("Nowy paragon"));
    WindowPart<QLineEdit>(&editor, "Numer paragonu")->setText(QStringLiteral("P/7"));
    WindowPart<QLineEdit>(&editor, "NIP nabywcy")->setText(QStringLiteral("123-456-78-90"));
    auto* gross = WindowPart<QLineEdit>(&editor, FfU("Kwota brutto (zł)"));
    const QString simplified = FfU("Paragon z NIP nabywcy do 450 zł - faktura uproszczona (do 31.12.2026).");
    // The limit is inclusive: 450,00 still shows the note and 450,01 no longer does.
    gross->setText(QStringLiteral("450,00"));
    EXPECT_TRUE(editor.InfoText().contains(simplified)) << editor.InfoText().toStdString();
    gross->setText(QStringLiteral("450,01"));
    EXPECT_FALSE(editor.InfoText().contains(simplified));
    EXPECT_TRUE(editor.InfoText().contains(FfU("Paragon nie jest przypisany do raportu dobowego")));
    // Text that isn't an amount is reported first in the panel and blocks the save.
    gross->setText(QStringLiteral("4x"));
    EXPECT_TRUE(editor.InfoText().startsWith(FfU("Kwota jest niepoprawna - wpisz liczbę, np. 49,99.")));
    EXPECT_FALSE(editor.SaveReceipt());
    gross->setText(QStringLiteral("49,99 zł"));
    ASSERT_TRUE(editor.SaveReceipt());
    EXPECT_EQ(editor.StatusText(), QStringLiteral("Dodano paragon P/7."));
    TFiscalReceipt stored;
    // Reads the receipt back from the database to check what was stored: the NIP without its
    // hyphens and the amount without the currency sign.
    ASSERT_TRUE(Store.Repo->FindReceipt(editor.Receipt().Id, stored));
    EXPECT_EQ(stored.BuyerNip, QStringLiteral("1234567890"));
    EXPECT_EQ(stored.Gross, FfC("49.99"));
}

TEST_F(FiscalFormTest, DeviceCardShowsTheNumberingAndUpperCasesTheNumber)
{
    TFiscalDevice device;
    device.ActiveFrom = FfD(2025, 1, 1);
    TfrmFiscalDevice card(nullptr, Store.Repo.get(), device, Store.Company, true);
    // The card is shown and its field focused because the number is typed with key events below,
    // rather than set as finished text.
    card.show();
    auto* number = WindowPart<QLineEdit>(&card, "Nr unikatowy kasy (NUK)");
    number->setFocus();
    number->setCursorPosition(0);
    QTest::keyClicks(number, QStringLiteral("abc12345678"));
    EXPECT_EQ(number->text(), QStringLiteral("ABC12345678"));
    // The numbering continues after the last earlier report, so 57 makes the text announce 58.
    WindowPart<QSpinBox>(&card, "Ostatni raport przed programem")->setValue(57);
    EXPECT_EQ(card.InfoText(), FfU("Kasa pracuje od 01.01.2025 (nadal). Raport dobowy można przypisać tylko do kasy aktywnej w dniu "
                                   "sprzedaży. Numeracja raportów dobowych w programie - od nr 58 (ostatni raport przed programem: nr 57)."));
    // An end in December 2024 lies before the start on 1 January 2025, so the card must refuse to
    // save.
    WindowPart<TDateEdit>(&card, "Aktywna do")->SetDate(QDate(2024, 12, 1));
    EXPECT_TRUE(card.InfoText().startsWith(FfU("Data zakończenia pracy kasy nie może być wcześniejsza niż data rozpoczęcia.")));
    EXPECT_FALSE(card.SaveDevice());
    EXPECT_TRUE(card.StatusIsError());
    // An empty date removes the end, and the register counts as still working.
    WindowPart<TDateEdit>(&card, "Aktywna do")->SetDate(QDate());
    ASSERT_TRUE(card.SaveDevice());
    EXPECT_EQ(card.StatusText(), FfU("Dodano kasę ABC12345678."));
    EXPECT_EQ(card.TitleText(), QStringLiteral("Kasa ABC12345678"));
    // Saving again without reopening must update the same register, so the status changes from
    // added to saved.
    ASSERT_TRUE(card.SaveDevice());
    EXPECT_EQ(card.StatusText(), FfU("Zapisano kasę ABC12345678."));
}

} // namespace

namespace {

// Installs no dialog handler, as none of these tests is meant to raise a question.
class FiscalEditorsTest : public ::testing::Test {
protected:
    TFiscalWindowStore Store;
};

TEST_F(FiscalEditorsTest, ReportEditorSuggestsPerRegisterKeepsATypedNumberAndAddsARegister)
{
    Store.AddDevice("ABC12345678", FfD(2025, 1, 1), 20);
    Store.AddDevice("XYZ00000001", FfD(2025, 1, 1), 5);
    TfrmFiscalReport editor(nullptr, Store.Repo.get(), NewReport(Store, "ABC12345678", FfD(2025, 3, 3)), Store.Company,
                            QStringLiteral("ewa"), true);
    auto* number = WindowPart<QSpinBox>(&editor, FfU("Nr raportu dobowego"));
    auto* device = WindowPart<TFilterComboBox>(&editor, "Kasa fiskalna");
    // Each register continues its own numbering: 20 leads to 21 here and 5 leads to 6 after the
    // switch.
    EXPECT_EQ(number->value(), 21);
    device->setCurrentIndex(IndexOfFiscalDeviceNo(editor.Devices(), QStringLiteral("XYZ00000001")));
    EXPECT_EQ(number->value(), 6);
    // A number entered by the user differs from the suggestion, so from here on changing the
    // register must leave 9 alone.
    number->setValue(9);
    device->setCurrentIndex(IndexOfFiscalDeviceNo(editor.Devices(), QStringLiteral("ABC12345678")));
    EXPECT_EQ(number->value(), 9);

    // A register added from here is chosen; one that starts later is marked and named in the status.
    editor.SetDeviceEditor([&](TFiscalDevice& ACard) {
        // The card arrives with the report's sale date as its start. The hook moves that to 1
        // April, so the register it saves isn't active on the report's day, 3 March.
        EXPECT_EQ(ACard.ActiveFrom, FfD(2025, 3, 3));
        ACard.DeviceNo = QStringLiteral("NEW00000001");
        ACard.ActiveFrom = FfD(2025, 4, 1);
        Store.Repo->SaveDevice(ACard);
        return true;
    });
    ASSERT_TRUE(editor.AddDevice());
    // The new register is chosen although it isn't active on the day. It has to stay visible, with
    // its mark, so that the user can see why the status shows an error.
    EXPECT_EQ(editor.SelectedDevice().DeviceNo, QStringLiteral("NEW00000001"));
    EXPECT_EQ(device->currentText(), editor.SelectedDevice().DisplayText() + FfU(" (nieaktywna w dniu sprzedaży)"));
    EXPECT_EQ(editor.StatusText(), FfU("Dodano kasę NEW00000001, ale nie jest aktywna w dniu sprzedaży raportu."));
    EXPECT_TRUE(editor.StatusIsError());
    EXPECT_TRUE(editor.InfoText().startsWith(FfU("Kasa NEW00000001 nie jest aktywna w dniu sprzedaży - wybierz inną kasę albo popraw "
                                                 "jej daty w kartotece kas.")))
        << editor.InfoText().toStdString();

    // No register working on the day: the list is empty and the panel says so first.
    WindowPart<TDateEdit>(&editor, FfU("Data sprzedaży"))->SetDate(QDate(2024, 6, 1));
    // June 2024 comes before the start of all three registers, so none can be offered for that
    // day.
    EXPECT_TRUE(editor.InfoText().startsWith(FfU("Brak kasy aktywnej w dniu 01.06.2024 - dodaj kasę przyciskiem „Dodaj kasę…”.")))
        << editor.InfoText().toStdString();
}

TEST_F(FiscalEditorsTest, ReceiptDateChangeDropsTheReportAndKeepsTheRegisterMarked)
{
    // The register ends on 31 March, so the later move to 2 April takes the receipt past its last
    // day.
    Store.AddDevice("ABC12345678", FfD(2025, 1, 1), 0, FfD(2025, 3, 31));
    const TFiscalDailyReport report = Store.AddReport("ABC12345678", 1, FfD(2025, 3, 3), "123", "23");
    TFiscalReceipt receipt;
    receipt.SaleDate = FfD(2025, 3, 3);
    receipt.DeviceNo = QStringLiteral("ABC12345678");
    receipt.ReportId = report.Id;
    TfrmFiscalReceipt editor(nullptr, Store.Repo.get(), receipt, Store.Company, QStringLiteral("ewa"), true);
    // The report matches the receipt's day and register, so the editor keeps the link it was
    // opened with.
    EXPECT_EQ(editor.EditedReceipt().ReportId, report.Id);
    EXPECT_EQ(WindowPart<TFilterComboBox>(&editor, "Raport dobowy")->currentText(),
              FfU("Raport nr 1, kasa ABC12345678, brutto 123,00 zł"));
    WindowPart<TDateEdit>(&editor, FfU("Data sprzedaży"))->SetDate(QDate(2025, 4, 2));
    // A report covers its own sale day, so the link is dropped with the date change. The register
    // is kept and only marked as inactive, so the user's choice isn't lost.
    EXPECT_EQ(editor.EditedReceipt().ReportId, 0);
    EXPECT_EQ(editor.EditedReceipt().DeviceNo, QStringLiteral("ABC12345678"));
    EXPECT_TRUE(WindowPart<TFilterComboBox>(&editor, "Kasa fiskalna")->currentText().endsWith(FfU(" (nieaktywna w dniu paragonu)")));

    // In 2027 the NIP note is gone and the receipt's own warning shows in the warning colour.
    WindowPart<QLineEdit>(&editor, "NIP nabywcy")->setText(QStringLiteral("1234567890"));
    // At 100 the receipt is well under the limit of 450, so the date alone decides whether the
    // simplified invoice note appears.
    WindowPart<QLineEdit>(&editor, FfU("Kwota brutto (zł)"))->setText(QStringLiteral("100"));
    WindowPart<TDateEdit>(&editor, FfU("Data sprzedaży"))->SetDate(QDate(2027, 1, 2));
    EXPECT_FALSE(editor.InfoText().contains(FfU("faktura uproszczona (do 31.12.2026)")));
    EXPECT_EQ(WindowPart<QLabel>(&editor, "lblInfo")->palette().color(QPalette::WindowText), WarningTextColor())
        << editor.InfoText().toStdString();
}

} // namespace
