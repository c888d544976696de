/*
 * Tests the window that tells whether a company must record its sales on a fiscal register, from
 * the invoices of a year and the saved settings. TObligationWindowStore prepares a database with
 * one company and two invoices, and ObligationWindow opens the form over it with a fixed date and
 * the year 2025 loaded. The tests then work the form's own controls and compare the grids, the
 * summary and the status line with what the repository holds. The store has to outlive each form
 * made from it, because the form gets a bare pointer to the store's repository.
 */
#include "fiscal/windows/uFiscalObligationForm.h"
#include "fiscal/windows/uFiscalWindows.h"

#include "db/testing/FixedSessionUser.h"
#include "db/testing/TestDatabase.h"
#include "db/uCompanyRepository.h"
#include "db/uDbMigrations.h"
#include "platform/data/DbQuery.h"
#include "platform/rtl/Format.h"
#include "platform/testing/MessageOf.h"
#include "db/uAppDateText.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/FilterComboBox.h"
#include "ui/testing/uAppWindowCatalog.h"
#include "ui/testing/uAppWindowParts.h"
#include "ui/uAppListFilters.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

namespace {

QString FoU(const char* AText)
{
    return QString::fromUtf8(AText);
}

TDateTime FoD(int AYear, int AMonth, int ADay)
{
    return EncodeDate(AYear, AMonth, ADay);
}

// A company with two invoices of 2025: one to a private person (15 000 zł, cash) and one to a buyer with a NIP
// (1 000 zł) that is a business until it is ticked as a flat-rate farmer. The windows' today is 10 June 2025.
struct TObligationWindowStore {
    // The company is read first because the repository is built from it, and the schema is created
    // before a window can load settings. CompanyId already has its value here, as member
    // initialisers run before this body.
    TObligationWindowStore()
    {
        TCompanyRepository companies(&Db.Connection());
        companies.FindById(CompanyId, Company);
        Repo = std::make_unique<TFiscalObligationRepository>(&Db.Connection(), Company);
        Repo->CreateSchema();
        AddInvoice("FV/1", FoD(2025, 2, 3), 0, "", "Jan Kowalski", "15000");
        AddInvoice("FV/2", FoD(2025, 3, 4), 1, "7740001454", "Gospodarstwo Rolne Nowak", "1000");
    }

    void Exec(const QString& ASql)
    {
        TDbQuery q(Db.Connection(), ASql);
        q.ExecSQL();
    }

    // AIdKind decides what kind of buyer results. With 0 no party row is written and ANip and
    // ABuyer go unused, which makes FV/1 a private sale; with 1 the buyer is stored with its NIP,
    // as for FV/2.
    void AddInvoice(const char* ANumber, TDateTime AIssued, int AIdKind, const char* ANip, const char* ABuyer, const char* ANet)
    {
        TDbQuery q(Db.Connection(), QStringLiteral("INSERT INTO faktura (id_firma, rodzaj_faktury, stan, numer, data_wystawienia, "
                                                   "forma_platnosci, stan_zaplaty) VALUES (:f, 'VAT', 2, :n, :d, 1, 1)"));
        q.ParamByName(QStringLiteral("f")).SetAsInteger(CompanyId);
        q.ParamByName(QStringLiteral("n")).SetAsString(QString::fromLatin1(ANumber));
        q.ParamByName(QStringLiteral("d")).SetAsDateTime(AIssued);
        q.ExecSQL();
        // The highest id is taken for that of the row just inserted, which holds as long as no
        // other invoice is inserted in between.
        TDbQuery last(Db.Connection(), QStringLiteral("SELECT MAX(id) FROM faktura"));
        last.Open();
        const int id = last.Fields(0).AsInteger();
        if (AIdKind != 0) {
            TDbQuery party(Db.Connection(), QStringLiteral("INSERT INTO faktura_podmiot (id_faktura, rodzaj, kolejnosc, "
                                                           "rodzaj_identyfikatora, identyfikator_podatkowy, nazwa) VALUES "
                                                           "(:i, 2, 0, :k, :t, :n)"));
            party.ParamByName(QStringLiteral("i")).SetAsInteger(id);
            party.ParamByName(QStringLiteral("k")).SetAsInteger(AIdKind);
            party.ParamByName(QStringLiteral("t")).SetAsString(QString::fromLatin1(ANip));
            party.ParamByName(QStringLiteral("n")).SetAsString(FoU(ABuyer));
            party.ExecSQL();
        }
        // The amount goes into the SQL text as a bare number, so ANet has to be written as SQL
        // expects it: digits, and a dot for any fraction.
        Exec(QStringLiteral("INSERT INTO faktura_podsumowanie (id_faktura, kategoria, netto) VALUES (%1, '1', %2)")
                 .arg(id)
                 .arg(QString::fromLatin1(ANet)));
    }

    // The order of the members matters: CompanyId is initialised from Db, and Repo, which works on
    // Db's connection, is destroyed before it.
    TTestDatabase Db;
    int CompanyId = Db.AddCompany();
    TCompany Company;
    TSessionUserScope Admin{std::make_shared<TFixedSessionUser>(QStringLiteral("admin"), true)};
    std::unique_ptr<TFiscalObligationRepository> Repo;
};

// Passes 10 June 2025 as today, so the years on offer and the figures stay the same whenever the
// tests run. AStore must live longer than the returned window.
std::unique_ptr<TfrmFiscalObligation> ObligationWindow(TObligationWindowStore& AStore, bool ACanEdit = true)
{
    auto form = std::make_unique<TfrmFiscalObligation>(nullptr, AStore.Repo.get(), QStringLiteral("ewa"), ACanEdit, FoD(2025, 6, 10));
    form->LoadYear(2025);
    return form;
}

// The sample keeps the shared store together with the window; without it the repository would be
// gone as soon as this lambda returned.
ARDENO_APP_WINDOW(FiscalObligationForm, [] {
    auto store = std::make_shared<TObligationWindowStore>();
    return AppWindowSample(ObligationWindow(*store), store);
});

class FiscalObligationFormTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so settings saved or tables dropped in one
    // test do not reach the next.
    TObligationWindowStore Store;
};

TEST_F(FiscalObligationFormTest, ShowsTheYearAndItsLayout)
{
    // The constructor itself refuses a null repository, so there is no window whose later calls
    // would have to check for it.
    EXPECT_EQ(MessageOf<EArgumentNilException>([] { TfrmFiscalObligation(nullptr, nullptr, QString(), true); }),
              FoU("Okno obowiązku kasy wymaga repozytorium danych firmy."));
    auto form = ObligationWindow(Store);
    EXPECT_EQ(form->TitleText(), FoU("Obowiązek kasy"));
    EXPECT_EQ(form->SubtitleText(),
              FoU("Firma testowa (NIP 526-025-02-74) - ewidencja sprzedaży na kasie rejestrującej (art. 111 ustawy o VAT)"));
    const TFilterComboBox* years = WindowPart<TFilterComboBox>(form.get(), "Rok");
    // Ten years with the newest first: 2025 at index 0 and 2025 - 9 = 2016 at index 9.
    EXPECT_EQ(years->count(), 10);
    EXPECT_EQ(years->itemText(0), QStringLiteral("2025"));
    EXPECT_EQ(years->itemText(9), QStringLiteral("2016"));
    EXPECT_EQ(form->SelectedYear(), 2025);
    EXPECT_EQ(WindowPart<TDateEdit>(form.get(), FoU("Rozpoczęcie sprzedaży (działalności)"))->toolTip(),
              FoU("Puste - data rozpoczęcia działalności z danych firmy (brak). W roku rozpoczęcia limit 20 000 zł w proporcji do "
                  "okresu sprzedaży (§ 3 ust. 1 pkt 1 i 2 rozporządzenia)"));
    // 15 000 of 20 000: 75 %, exempt.
    EXPECT_EQ(form->Summary().State, TFiscalObligationState::fosExempt);
    EXPECT_EQ(WindowPart<QLabel>(form, "lblState")->text(), FiscalObligationStateText(form->Summary()));
    EXPECT_EQ(form->StatusText(), FoU("art. 111 ust. 1 ustawy o VAT; rozporządzenie MF z 17.12.2024 (Dz.U. 2024 poz. 1902)."));

    auto* months = WindowPart<TGridTableView>(form.get(), QStringLiteral("grdMonths"));
    EXPECT_EQ(GridRowCount(months), 12);
    // Rows count from 0, so row 1 is February, the month of FV/1. Its 15 000 is set against the
    // limit of 20 000 in column 9: 15 000 / 20 000 = 75 %.
    EXPECT_EQ(GetGridValue(months, 1, 1).value<Currency>(), Currency::FromInt(15000));
    EXPECT_DOUBLE_EQ(GetGridValue(months, 1, 9).toDouble(), 75.0);
    auto* sales = WindowPart<TGridTableView>(form.get(), QStringLiteral("grdSales"));
    // FV/2 is not listed, because its buyer has a NIP and is not ticked as a farmer.
    ASSERT_EQ(GridRowCount(sales), 1);
    EXPECT_EQ(GetGridValue(sales, 0, 3).toString(), QStringLiteral("FV/1"));
    EXPECT_EQ(GetGridValue(sales, 0, 5).toString(), QStringLiteral("Osoba prywatna"));
    auto* notes = WindowPart<TGridTableView>(form.get(), QStringLiteral("grdNotes"));
    EXPECT_EQ(GetGridValue(notes, 0, 0).toString(), QStringLiteral("Stan"));
    EXPECT_EQ(TAppCheckList::Count(WindowPart<TGridTableView>(form.get(), QStringLiteral("grdActivities"))), FiscalActivityCount);
    EXPECT_EQ(TAppCheckList::Count(WindowPart<TGridTableView>(form.get(), QStringLiteral("grdPartOne"))), FiscalPartOneCount);
    auto* farmers = WindowPart<TGridTableView>(form.get(), QStringLiteral("grdFarmers"));
    // The one candidate is the buyer of FV/2, offered unticked until the user decides.
    ASSERT_EQ(TAppCheckList::Count(farmers), 1);
    EXPECT_FALSE(TAppCheckList::IsChecked(farmers, 0));

    // A year without a limit (sales start later): the limit column is empty in every month.
    TFiscalObligationSettings settings = Store.Repo->LoadSettings();
    settings.SalesStart = FoD(2026, 2, 1);
    Store.Repo->SaveSettings(settings, QStringLiteral("ewa"));
    // The settings were saved past the open window, so the year is loaded again to make it read
    // them. An empty cell is an invalid QVariant, which a shown 0 would not be.
    form->LoadYear(2025);
    for (int r = 0; r < 12; ++r)
        EXPECT_FALSE(GetGridValue(months, r, 9).isValid()) << r;
}

// Goes the whole way by keys: ticks change the edited settings alone, the button stores them, and
// the year is then computed anew from what was stored.
TEST_F(FiscalObligationFormTest, KeyboardTicksAnActivityAndAFarmerAndSaves)
{
    auto form = ObligationWindow(Store);
    form->show();
    auto* activities = WindowPart<TGridTableView>(form.get(), QStringLiteral("grdActivities"));
    activities->Table()->setFocus();
    // The rows of the list follow the order of the enum, so the value of fa2j serves as its row
    // number. The saved set checked below would show another activity if the two orders parted.
    activities->SetFocusedRow(static_cast<int>(TFiscalActivity::fa2j));
    QTest::keyClick(activities->Table(), Qt::Key_Space);
    EXPECT_TRUE(form->Modified());
    EXPECT_EQ(form->StatusText(), FoU("Zmiany ustawień nie są zapisane - „Zapisz ustawienia” zapisuje je i przelicza rok."));
    auto* farmers = WindowPart<TGridTableView>(form.get(), QStringLiteral("grdFarmers"));
    farmers->Table()->setFocus();
    farmers->SetFocusedRow(0);
    QTest::keyClick(farmers->Table(), Qt::Key_Space);
    auto* save = WindowPart<QPushButton>(form.get(), QStringLiteral("Zapisz ustawienia"));
    save->setFocus();
    // Space presses the focused button, so the save takes the same path as a user's click.
    QTest::keyClick(save, Qt::Key_Space);

    const TFiscalObligationSettings saved = Store.Repo->LoadSettings();
    EXPECT_EQ(saved.Activities, TFiscalActivities{TFiscalActivity::fa2j});
    ASSERT_EQ(saved.Farmers.size(), 1);
    EXPECT_EQ(saved.Farmers.at(0).Nip, QStringLiteral("7740001454"));
    EXPECT_EQ(saved.ModifiedBy, QStringLiteral("ewa"));
    // The time is taken from the saved record, not from the clock, so the texts agree whenever the
    // save happened.
    EXPECT_EQ(form->StatusText(), Format(FoU("Zapisano ustawienia obowiązku kasy (%s)."), DateTimeToText(saved.ModifiedAt)));
    EXPECT_FALSE(form->Modified());
    // Recomputed: the farmer's sale counts, the activity makes the register compulsory.
    EXPECT_EQ(form->Summary().Current.Total, Currency::FromInt(16000));
    // 16 000 is still under the limit of 20 000, so this state can come only from the ticked
    // activity and not from the amount.
    EXPECT_EQ(form->Summary().State, TFiscalObligationState::fosActivity);
}

// The box and the date form one setting: the date counts while the box is ticked, and 0 stands for
// a company without a register.
TEST_F(FiscalObligationFormTest, RegisterDateFollowsItsBox)
{
    auto form = ObligationWindow(Store);
    auto* box = WindowPart<QCheckBox>(form.get(), FoU("Firma ewidencjonuje sprzedaż na kasie rejestrującej"));
    auto* date = WindowPart<TDateEdit>(form.get(), QStringLiteral("od dnia"));
    EXPECT_FALSE(date->isEnabled());
    box->setChecked(true);
    EXPECT_TRUE(date->isEnabled());
    date->SetDate(QDate(2025, 4, 1));
    // EditedSettings reads the controls, so the date is there before anything is saved.
    EXPECT_EQ(form->EditedSettings().RegisterFrom, FoD(2025, 4, 1));
    box->setChecked(false);
    EXPECT_FALSE(date->isEnabled());
    // Unticking is enough to give 0; the user does not have to clear the date entered before.
    EXPECT_EQ(form->EditedSettings().RegisterFrom, 0);
    ASSERT_TRUE(form->SaveSettings());
    EXPECT_EQ(Store.Repo->LoadSettings().RegisterFrom, 0);

    // A refused save keeps the edits on screen.
    box->setChecked(true);
    // A ticked box with an empty date says that there is a register but not since when, so the
    // save is refused.
    date->SetDate(QDate());
    EXPECT_FALSE(form->SaveSettings());
    EXPECT_EQ(form->StatusText(),
              FoU("Nie zapisano ustawień: Podaj dzień, od którego firma ewidencjonuje sprzedaż na kasie rejestrującej."));
    EXPECT_TRUE(box->isChecked());
}

// The list joins the farmers already saved with the buyers found in the year's invoices. The saved
// one has no invoice here, yet it must stay visible and ticked, or the user could not see or
// untick it.
TEST_F(FiscalObligationFormTest, FarmerSavedEarlierStaysListed)
{
    TFiscalObligationSettings settings = Store.Repo->LoadSettings();
    settings.Farmers = {MakeFiscalFarmer(QStringLiteral("1111111111"), FoU("Adam Dawny"))};
    // Saved before the window is opened, so its first load already finds the farmer.
    Store.Repo->SaveSettings(settings, QStringLiteral("ewa"));
    auto form = ObligationWindow(Store);
    auto* farmers = WindowPart<TGridTableView>(form.get(), QStringLiteral("grdFarmers"));
    // One saved farmer and the buyer of FV/2 make two rows, the saved one first.
    ASSERT_EQ(TAppCheckList::Count(farmers), 2);
    EXPECT_EQ(GetGridValue(farmers, 0, 1).toString(), FoU("Adam Dawny - NIP 1111111111"));
    EXPECT_TRUE(TAppCheckList::IsChecked(farmers, 0));
    EXPECT_FALSE(TAppCheckList::IsChecked(farmers, 1));
}

// A year that cannot be computed must not leave the window half changed: the summary, the chosen
// year and the hint all stay at the last year that loaded.
TEST_F(FiscalObligationFormTest, FailingSummaryKeepsTheFigures)
{
    auto form = ObligationWindow(Store);
    const Currency before = form->Summary().Current.Total;
    // The summary needs this table, so dropping it makes the next load fail. The cached knowledge
    // of the connection's tables is cleared as well, because the drop was made behind its back.
    Store.Exec(QStringLiteral("DROP TABLE faktura_wplata"));
    TDbTableCache::Forget(Store.Db.Connection());
    form->LoadYear(2024);
    EXPECT_TRUE(form->StatusIsError());
    // The cause follows the colon, so only the fixed beginning is compared.
    EXPECT_TRUE(form->StatusText().startsWith(FoU("Nie udało się sprawdzić obowiązku kasy w roku 2024: "))) << form->StatusText().toStdString();
    EXPECT_EQ(form->Summary().Year, 2025);
    EXPECT_EQ(form->Summary().Current.Total, before);
    // The year goes back to 2025 too; otherwise the box would name 2024 above the figures of 2025.
    EXPECT_EQ(form->SelectedYear(), 2025);
    EXPECT_EQ(WindowPart<TDateEdit>(form.get(), FoU("Rozpoczęcie sprzedaży (działalności)"))->toolTip(),
              FoU("Puste - data rozpoczęcia działalności z danych firmy (brak). W roku rozpoczęcia limit 20 000 zł w proporcji do "
                  "okresu sprzedaży (§ 3 ust. 1 pkt 1 i 2 rozporządzenia)"));
}

TEST_F(FiscalObligationFormTest, ViewOnlyWithoutTheEditRight)
{
    auto form = ObligationWindow(Store, false);
    // The caption is added to the message, as a failure inside the loop would not tell which box
    // it was.
    for (const char* caption : {"Firma ewidencjonuje sprzedaż na kasie rejestrującej", "BLIK i płatności mobilne - jak zapłata przez bank",
                                "Sprzedaż bez symbolu PKWiU / CN - jak czynności z części I"})
        EXPECT_FALSE(WindowPart<QCheckBox>(form.get(), FoU(caption))->isEnabled()) << caption;
    EXPECT_FALSE(WindowPart<TDateEdit>(form.get(), FoU("Rozpoczęcie sprzedaży (działalności)"))->isEnabled());
    EXPECT_FALSE(WindowPart<QPushButton>(form.get(), QStringLiteral("Zapisz ustawienia"))->isEnabled());
    // Called directly, past the disabled button: the right is checked in the save as well, not
    // just in the look of the window.
    EXPECT_FALSE(form->SaveSettings());
    EXPECT_EQ(form->StatusText(), FoU("Brak prawa zmian ustawień obowiązku kasy - tylko podgląd."));
    // Saved is still false, so the refused call stored no settings at all.
    EXPECT_FALSE(Store.Repo->LoadSettings().Saved);
}

TEST_F(FiscalObligationFormTest, OpenedFromTheHubForTheCompany)
{
    EXPECT_TRUE(RegisterFiscalWindows());
    // The window is created without a parent, so the unique_ptr is its owner and deletes it.
    std::unique_ptr<TfrmFiscalObligation> form(
        TfrmFiscalObligation::CreateForCompany(nullptr, &Store.Db.Connection(), Store.Company, QStringLiteral("ewa"), true));
    // No date is passed here, so the year may depend on the clock; the two years are therefore
    // compared with each other and not with a fixed one.
    EXPECT_EQ(form->Summary().Year, form->SelectedYear());
    EXPECT_TRUE(form->CanEdit());
}

} // namespace
