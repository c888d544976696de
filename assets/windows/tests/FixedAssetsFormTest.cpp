// The fixed-assets list on a temporary database with the real register; the windows it opens are replaced by
// plain functions that do what the user would do in them.

#include "assets/windows/uFixedAssetsForm.h"

#include "assets/register/uDeMinimisRepository.h"
#include "assets/windows/tests/AssetWindowsTestSupport.h"
#include "db/testing/FixedSessionUser.h"
#include "db/testing/StoredCompany.h"
#include "db/testing/TestDatabase.h"
#include "db/uCompanyRepository.h"
#include "platform/rtl/Format.h"
#include "platform/testing/MessageOf.h"
#include "platform/widgets/FilterComboBox.h"
#include "platform/widgets/GridView.h"
#include "purchases/storage/uPurchaseRepository.h"
#include "ui/testing/uAppWindowCatalog.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Stands in for the company data the register asks for: no tables, the empty date 0 as the
// transition date and no owners' text. Company settings therefore add nothing to the cards, and
// the expected amounts follow from the cards alone.
class TListCompanyData : public IFixedAssetCompanyData {
public:
    void CreateSchema() override {}
    TDateTime TransitionDate(qint32) override { return 0; }
    QString OwnersText(qint32, const TDepreciationEntries&) override { return QString(); }
};

// Registers both sets of migrations from a constructor, so that a plain data member can do it
// while TListBase is still initialising its members, before any constructor body runs.
struct TListSteps {
    TListSteps()
    {
        RegisterFixedAssetMigrations();
        RegisterDeMinimisMigrations();
    }
};

// The values are grid column indexes from 0, so their order has to match the columns of the list.
// A column inserted or moved in the window shifts each check after it, and flcId is also the key
// column for finding a row.
enum { flcId, flcNumber, flcName, flcKst, flcUse, flcInitial, flcMethod, flcAccumulated, flcNet, flcYear, flcState };

// The world of one test: session user, database, company and register. The gtest fixture and the
// window catalogue sample share it. Members are built in declaration order and destroyed in
// reverse, so the register, which holds a pointer to the connection, goes before the database
// does.
struct TListBase {
    std::shared_ptr<TFixedSessionUser> User = std::make_shared<TFixedSessionUser>(QStringLiteral("jan"), true);
    // Has to stay above Db: declaration order is what gets the migrations registered before the
    // test database is created.
    TListSteps Steps;
    TTestDatabase Db;
    int CompanyId = Db.AddCompany();
    TFixedAssetRepository Repo{&Db.Connection(), std::make_shared<TListCompanyData>()};
    // The working day of the windows.
    TDateTime Today = EncodeDate(2025, 4, 30);

    // The user is signed in before the register is touched, and the register gets the same working
    // day as the windows, so plans, filters and new cards all count from 30.04.2025.
    TListBase()
    {
        SetSessionUser(User);
        Repo.CreateSchema();
        Repo.SetToday(Today);
    }
    // The session user is shared state outside this object. Clearing it keeps one test's user,
    // such as the view-only one, from reaching the next.
    ~TListBase() { SetSessionUser(nullptr); }

    TCompany Company() { return StoredCompany(Db, CompanyId); }

    TUser Jan() { return AssetTestJan(); }

    // 12 000 zł at 20 % linear, in use from 15.03.2025: 200 zł a month from April.
    TFixedAsset Asset(const QString& ANumber, TFixedAssetKind AKind = fakTangible)
    {
        TFixedAsset a = NewFixedAsset(CompanyId, AKind, EncodeDate(2025, 3, 15));
        a.InventoryNumber = ANumber;
        a.Name = QStringLiteral("Laptop ") + ANumber;
        // Only a tangible card gets a symbol here; an intangible one keeps it empty.
        a.KstSymbol = AKind == fakTangible ? QStringLiteral("580") : QString();
        a.InitialValue = Currency::FromInt(12000);
        a.Rate = Currency::FromInt(20);
        return a;
    }

    // Works on its own copy and returns it after saving, because Save fills in the Id that tests
    // need for later lookups. Use the returned card, not the argument. A refused card is reported
    // with the register's message, but the test goes on.
    TFixedAsset Stored(TFixedAsset AAsset)
    {
        const TFixedAssetValidationResult r = Repo.Save(AAsset);
        EXPECT_FALSE(r.IsError()) << r.Message.toStdString();
        return AAsset;
    }

    // Saves the card with its disposal already on it, in one step. A reason is given whatever the
    // kind, so callers choose just the date and the kind.
    TFixedAsset Disposed(TFixedAsset AAsset, TDateTime ADate, TDisposalKind AKind = dkLiquidation)
    {
        AAsset.DisposalDate = ADate;
        AAsset.DisposalKind = AKind;
        AAsset.DisposalReason = QStringLiteral("protokół LT/1");
        return Stored(AAsset);
    }

    // Opens the list on the shared register; the caller owns the window and must drop it before
    // the register goes. AToday of 0 means the fixture's own day, while another date shows the
    // same stored cards as seen on that day.
    std::unique_ptr<TfrmFixedAssets> List(bool ACanEdit = true, TDateTime AToday = 0)
    {
        auto w = std::make_unique<TfrmFixedAssets>(nullptr, &Repo, Company(), Jan(), ACanEdit, AToday == 0 ? Today : AToday);
        // Replaced at once so that a test which prints does not reach the real printing; a test
        // that cares sets its own function afterwards.
        w->PrintProc() = [](const TPrintDocument&) {};
        return w;
    }
};

class FixedAssetsFormTest : public ::testing::Test, protected TListBase {};

// Reads one cell as text. The money columns, flcInitial, flcAccumulated, flcNet and flcYear, come
// out with a dot and two decimals, such as "11800.00", independent of how the grid formats them.
// The column conditions are needed because a plain number or text may also convert to Currency.
QString FaCell(TfrmFixedAssets* AList, int ARow, int AColumn)
{
    const QVariant v = GetGridValue(AList->View(), ARow, AColumn);
    return v.canConvert<Currency>() && AColumn >= flcInitial && AColumn != flcMethod && AColumn != flcState
        ? v.value<Currency>().ToPlainString()
        : v.toString();
}

// Inventory numbers of the rows left by the current filter, in list order. It reads Items, not
// AllItems, which ignores the filter.
QStringList FaNumbers(const TfrmFixedAssets& AList)
{
    QStringList r;
    for (const TFixedAssetPlanned& item : AList.Items())
        r << item.Asset.InventoryNumber;
    return r;
}

} // namespace

ARDENO_APP_WINDOW(FixedAssetsForm, [] {
    auto base = std::make_shared<TListBase>();
    base->Stored(base->Asset(QStringLiteral("ST/1")));
    base->Stored(base->Asset(QStringLiteral("WNiP/1"), fakIntangible));
    // The window keeps a pointer to the register inside base, so base is handed over with it;
    // otherwise the database would be destroyed when this lambda returns. The release is there to
    // pass the window on as a plain QWidget with a single owner.
    return AppWindowSample(std::unique_ptr<QWidget>(base->List().release()), base);
});

TEST_F(FixedAssetsFormTest, TheListNeedsTheRegisterAndSaysWhenItIsEmpty)
{
    // A missing register is refused in the constructor, so no half-built window can exist without
    // one.
    EXPECT_EQ(MessageOf<EArgumentNilException>([&] { TfrmFixedAssets(nullptr, nullptr, Company(), Jan(), true, Today); }),
              QString::fromUtf8("Okno środków trwałych wymaga ewidencji środków trwałych."));

    auto w = List();
    EXPECT_EQ(w->TitleText(), QString::fromUtf8("Środki trwałe i WNiP"));
    EXPECT_EQ(w->SubtitleText(), QStringLiteral("Firma testowa (NIP 526-025-02-74)"));
    EXPECT_EQ(GridRowCount(w->View()), 0);
    EXPECT_EQ(w->SummaryText(), QString::fromUtf8("Ewidencja jest pusta - dodaj środek trwały albo wartość niematerialną i prawną."));
    EXPECT_TRUE(w->AddButtonControl()->isEnabled());
    EXPECT_TRUE(w->AddIntangibleButton()->isEnabled());
    // These buttons act on a selected card, and an empty list has none. The receipt below meets
    // the same condition when called directly: it returns false and explains itself in the status
    // line.
    for (QPushButton* b : {w->EditButtonControl(), w->DeleteButtonControl(), w->DisposalButton()})
        EXPECT_FALSE(b->isEnabled()) << b->text().toStdString();
    EXPECT_FALSE(w->PrintReceipt());
    EXPECT_EQ(w->StatusText(), QString::fromUtf8("Zaznacz kartę na liście."));
    EXPECT_TRUE(w->StatusIsError());
}

TEST_F(FixedAssetsFormTest, ARowShowsTheDepreciationOfTheWorkingDay)
{
    const TFixedAsset laptop = Stored(Asset(QStringLiteral("ST/1")));
    TFixedAsset improved = Asset(QStringLiteral("ST/2"));
    // All three dates go back to January so that the improvement of 10 February falls after the
    // card came into use.
    improved.UseDate = improved.AcquisitionDate = improved.EntryDate = EncodeDate(2025, 1, 10);
    improved = Stored(improved);
    TFixedAssetChange change;
    change.AssetId = improved.Id;
    change.Date = EncodeDate(2025, 2, 10);
    change.Amount = Currency::FromInt(3000);
    change.Description = QStringLiteral("Rozbudowa");
    Repo.SaveChange(change);

    auto w = List();
    ASSERT_EQ(GridRowCount(w->View()), 2);
    EXPECT_EQ(FaCell(w.get(), 0, flcId).toInt(), laptop.Id);
    EXPECT_EQ(FaCell(w.get(), 0, flcNumber), QStringLiteral("ST/1"));
    EXPECT_EQ(FaCell(w.get(), 0, flcKst), QStringLiteral("580"));
    EXPECT_EQ(FaCell(w.get(), 0, flcMethod), laptop.MethodText());
    EXPECT_EQ(FaCell(w.get(), 0, flcInitial), QStringLiteral("12000.00"));
    // One month, April, has been written off by the working day: 12 000 × 20 % / 12 = 200, which
    // leaves 11 800. The year column covers the whole of 2025, April to December, so 9 × 200 = 1
    // 800.
    EXPECT_EQ(FaCell(w.get(), 0, flcAccumulated), QStringLiteral("200.00"));
    EXPECT_EQ(FaCell(w.get(), 0, flcNet), QStringLiteral("11800.00"));
    EXPECT_EQ(FaCell(w.get(), 0, flcYear), QStringLiteral("1800.00"));
    EXPECT_EQ(FaCell(w.get(), 0, flcState), QString::fromUtf8("W używaniu"));

    // The improvement raises the base of "Netto" but not the summary's net value (initial less depreciation).
    const Currency accumulated = w->Items().at(1).Plan.AccumulatedAt(2025, 4);
    // The row starts from 12 000 + 3 000 = 15 000. The summary below starts from 2 × 12 000 = 24
    // 000, so its net value is 3 000 lower than the sum of the two "Netto" cells.
    EXPECT_EQ(FaCell(w.get(), 1, flcNet), (Currency::FromInt(15000) - accumulated).ToPlainString());
    const Currency year = w->Items().at(0).YearAmount(2025) + w->Items().at(1).YearAmount(2025);
    EXPECT_EQ(w->SummaryText(), Format(QString::fromUtf8("Pozycji: 2. Wartość początkowa 24 000,00 zł, umorzenie %s, wartość netto %s; "
                                                         "odpisy 2025 r.: %s."),
                                       MoneyText(Currency::FromInt(200) + accumulated),
                                       MoneyText(Currency::FromInt(24000) - Currency::FromInt(200) - accumulated), MoneyText(year)));
}

TEST_F(FixedAssetsFormTest, TheFilterDecidesByTheWorkingDay)
{
    // The boundary under test: a card disposed of today already counts as disposed, while one with
    // a disposal entered for tomorrow is still in use.
    const TDateTime tomorrow = Today + 1;
    Stored(Asset(QStringLiteral("ST/1")));
    Disposed(Asset(QStringLiteral("ST/2")), tomorrow, dkSale);
    Disposed(Asset(QStringLiteral("ST/3")), Today, dkLiquidation);
    Stored(Asset(QStringLiteral("WNiP/1"), fakIntangible));
    Disposed(Asset(QStringLiteral("WNiP/2"), fakIntangible), EncodeDate(2025, 4, 10), dkLiquidation);

    auto w = List();
    struct TCase {
        TFixedAssetFilter Filter;
        QStringList Numbers;
    };
    // ffIntangible selects by kind alone, so it keeps WNiP/2 although that card was liquidated on
    // 10 April; the other filters mix both kinds.
    for (const TCase& c : {TCase{ffInUse, {"ST/1", "ST/2", "WNiP/1"}}, TCase{ffAll, {"ST/1", "ST/2", "ST/3", "WNiP/1", "WNiP/2"}},
                           TCase{ffDisposed, {"ST/3", "WNiP/2"}}, TCase{ffIntangible, {"WNiP/1", "WNiP/2"}}}) {
        SCOPED_TRACE(static_cast<int>(c.Filter));
        w->SetFilter(c.Filter);
        EXPECT_EQ(FaNumbers(*w), c.Numbers);
        EXPECT_EQ(GridRowCount(w->View()), c.Numbers.size());
        EXPECT_TRUE(w->SummaryText().startsWith(Format(QStringLiteral("Pozycji: %d."), static_cast<int>(c.Numbers.size()))));
    }
    w->SetFilter(ffAll);
    // ST/2 has a disposal date on its card, yet its state reads as in use until that day comes;
    // ST/3, disposed of on the working day, shows the kind and the date.
    EXPECT_EQ(FaCell(w.get(), 1, flcState), QString::fromUtf8("W używaniu"));
    EXPECT_EQ(FaCell(w.get(), 2, flcState), DisposalKindName(dkLiquidation) + QStringLiteral(" 30.04.2025"));
    // The printed register covers every card, whatever the filter.
    w->SetFilter(ffIntangible);
    bool printed = false;
    w->PrintProc() = [&](const TPrintDocument&) { printed = true; };
    w->PrintRegister(2025);
    EXPECT_TRUE(printed);
    // The intangible filter is still set and shows two cards, while AllItems keeps all five.
    EXPECT_EQ(w->AllItems().size(), 5);
}

TEST_F(FixedAssetsFormTest, AFilterWithoutRowsStillTotals)
{
    Stored(Asset(QStringLiteral("ST/1")));
    auto w = List();
    w->SetFilter(ffDisposed);
    EXPECT_EQ(GridRowCount(w->View()), 0);
    // The text about an empty register belongs to a register without cards. Here a card exists and
    // is merely filtered out, so the summary gives zero totals instead, with the year of the
    // working day.
    EXPECT_EQ(w->SummaryText(), QString::fromUtf8("Pozycji: 0. Wartość początkowa 0,00 zł, umorzenie 0,00 zł, wartość netto 0,00 zł; "
                                                  "odpisy 2025 r.: 0,00 zł."));
    EXPECT_FALSE(w->EditButtonControl()->isEnabled());
}

// The plan's FullyDepreciated flag describes how the plan ends, not where it stands on a given
// day. The state therefore has to compare the working day with LastMonth, which is checked from
// both sides of that date.
TEST_F(FixedAssetsFormTest, FullyDepreciatedOnlyFromThePlansLastMonth)
{
    TFixedAsset tool = Asset(QStringLiteral("ST/1"));
    tool.InitialValue = Currency::FromInt(2400);
    tool.Method = dmOneOffLowValue;
    tool = Stored(tool);
    TDepreciationPlan plan = Repo.Plan(tool);
    ASSERT_TRUE(plan.FullyDepreciated);
    // List reads 0 as "use the fixture's day", so a plan without a last month would quietly test
    // the wrong date; the test stops here instead.
    ASSERT_NE(plan.LastMonth, 0);

    // LastMonth is a date, so subtracting 1 gives the day before it.
    auto before = List(true, plan.LastMonth - 1);
    EXPECT_EQ(FaCell(before.get(), 0, flcState), QString::fromUtf8("W używaniu"));
    auto at = List(true, plan.LastMonth);
    EXPECT_EQ(FaCell(at.get(), 0, flcState), QString::fromUtf8("Umorzony w pełni"));
}

TEST_F(FixedAssetsFormTest, AddingAndEditingReloadAndKeepTheCard)
{
    Stored(Asset(QStringLiteral("ST/1")));
    auto w = List();
    QString askedNumber;
    // The editor receives the card by reference, already prepared with a number and dates by the
    // window, and answers whether it was saved. It saves the card itself; on true the window
    // reloads and selects it.
    w->AssetEditor() = [&](TFixedAsset& AAsset) {
        askedNumber = AAsset.InventoryNumber;
        EXPECT_EQ(AAsset.UseDate, Today);
        AAsset.Name = QStringLiteral("Drukarka");
        AAsset.KstSymbol = QStringLiteral("580");
        AAsset.InitialValue = Currency::FromInt(5000);
        AAsset.Rate = Currency::FromInt(20);
        return !Repo.Save(AAsset).IsError();
    };
    // Read before the card is added, since saving the new card uses this number up.
    const QString next = Repo.NextInventoryNumber(CompanyId, fakTangible, 2025);
    ASSERT_TRUE(w->AddAsset(fakTangible));
    EXPECT_EQ(askedNumber, next);
    EXPECT_EQ(w->StatusText(), Format(QStringLiteral("Dodano %s."), w->Items().at(w->SelectedIndex()).Asset.Caption()));
    EXPECT_EQ(w->Items().at(w->SelectedIndex()).Asset.Name, QStringLiteral("Drukarka"));
    EXPECT_EQ(w->Items().size(), 2);

    // A card another workstation added meanwhile shows at the next reload; the focus stays on the edited card.
    const int edited = w->Items().at(w->SelectedIndex()).Asset.Id;
    // The reload can change the row of the edited card, so the checks after it compare Ids rather
    // than row numbers.
    Stored(Asset(QStringLiteral("ST/0")));
    w->AssetEditor() = [&](TFixedAsset& AAsset) {
        AAsset.Name = QStringLiteral("Drukarka laserowa");
        return !Repo.Save(AAsset).IsError();
    };
    ASSERT_TRUE(w->EditAsset(w->SelectedIndex()));
    EXPECT_EQ(w->Items().size(), 3);
    EXPECT_EQ(w->Items().at(w->SelectedIndex()).Asset.Id, edited);
    EXPECT_EQ(w->StatusText(), Format(QStringLiteral("Zapisano %s."), w->Items().at(w->SelectedIndex()).Asset.Caption()));

    // A card that was not saved leaves the status alone; outside the list nothing is opened.
    w->SetStatus(QString());
    // The status was cleared just before, so text left by an earlier save cannot hide a message
    // wrongly written after a cancelled add or edit.
    w->AssetEditor() = [](TFixedAsset&) { return false; };
    EXPECT_FALSE(w->AddAsset(fakIntangible));
    EXPECT_FALSE(w->EditAsset(0));
    EXPECT_TRUE(w->StatusText().isEmpty());
    int opened = 0;
    w->AssetEditor() = [&](TFixedAsset&) { return ++opened > 0; };
    // Three cards give the indexes 0 to 2; 3 is the first one past the end and -1 means no row.
    // The editor would answer true, so both the false result and the untouched counter show that
    // it was not called.
    EXPECT_FALSE(w->EditAsset(3));
    EXPECT_FALSE(w->EditAsset(-1));
    EXPECT_EQ(opened, 0);
}

TEST_F(FixedAssetsFormTest, DeletingAsksAndTheRegisterMayRefuse)
{
    const TFixedAsset a = Stored(Asset(QStringLiteral("ST/1")));
    Stored(Asset(QStringLiteral("ST/2")));
    auto w = List();
    QString question;
    bool answer = false;
    // The answer is captured by reference, so the same function first declines and later agrees.
    // It also checks that deleting is not the default choice of the question.
    w->ConfirmFunc() = [&](const QString& AMessage, const QString& ATitle, const QString& AYes, bool ADefaultYes) {
        question = AMessage;
        EXPECT_EQ(ATitle, QString::fromUtf8("Środki trwałe"));
        EXPECT_EQ(AYes, QString::fromUtf8("Usuń"));
        EXPECT_FALSE(ADefaultYes);
        return answer;
    };
    // DeleteSelected works on the current row, so the card is located by its Id first.
    ASSERT_TRUE(LocateGridRow(w->View(), a.Id, flcId));
    EXPECT_FALSE(w->DeleteSelected());
    EXPECT_EQ(question, Format(QString::fromUtf8("Usunąć z ewidencji %s? Środek sprzedany lub zlikwidowany wyksięgowuje się datą zbycia na karcie."),
                               a.Caption()));
    EXPECT_EQ(Repo.GetAssets(CompanyId).size(), 2);

    // Posted write-offs keep the card: the register's message, the list as it was.
    Repo.GenerateDepreciation(CompanyId, 2025, 4);
    // Generating the April write-offs is not enough for this case; it is marking them posted that
    // ties the card to the register. ST/1 was in use from March, so it has an April write-off, and
    // it is still the selected row.
    Repo.MarkPosted(CompanyId, 2025, 4, QStringLiteral("jan"));
    answer = true;
    EXPECT_FALSE(w->DeleteSelected());
    EXPECT_TRUE(w->StatusIsError());
    EXPECT_FALSE(w->StatusText().isEmpty());
    EXPECT_EQ(w->Items().size(), 2);

    const TFixedAsset fresh = Stored(Asset(QStringLiteral("ST/3")));
    // ST/3 was stored after April was posted, so no posted write-off holds it. Loading with its Id
    // both shows the new card and selects it; deleting it brings the list back from three cards to
    // two.
    w->LoadAssets(fresh.Id);
    ASSERT_TRUE(w->DeleteSelected());
    EXPECT_EQ(w->StatusText(), Format(QString::fromUtf8("Usunięto %s."), fresh.Caption()));
    EXPECT_FALSE(w->StatusIsError());
    EXPECT_EQ(w->Items().size(), 2);
}

TEST_F(FixedAssetsFormTest, WithoutTheRightCardsOnlyOpenToLook)
{
    Stored(Asset(QStringLiteral("ST/1")));
    // The right to view replaces the first user's session, and the window below is also opened
    // with ACanEdit false. The card is stored before the switch.
    SetSessionUser(std::make_shared<TFixedSessionUser>(QStringLiteral("ola"), QStringList{QStringLiteral("FIXED_ASSETS:podgląd")}));
    auto w = List(false);
    int opened = 0;
    // Counts the call and answers false, as a window opened just to look does. EditAsset then
    // returns false although the counter shows that the card was opened.
    w->AssetEditor() = [&](TFixedAsset&) { return ++opened < 0; };
    int disposals = 0;
    w->DisposalEditor() = [&](TFixedAsset&, QString&, bool&) { return ++disposals > 0; };
    // Confirms anything, so a refused deletion below cannot be put down to the user's answer.
    w->ConfirmFunc() = [](const QString&, const QString&, const QString&, bool) { return true; };
    for (QPushButton* b : {w->AddButtonControl(), w->AddIntangibleButton(), w->DeleteButtonControl(), w->DisposalButton()})
        EXPECT_FALSE(b->isEnabled()) << b->text().toStdString();
    EXPECT_TRUE(w->EditButtonControl()->isEnabled());
    EXPECT_FALSE(w->AddAsset(fakTangible));
    EXPECT_FALSE(w->DeleteAsset(0));
    EXPECT_FALSE(w->DeleteSelected());
    EXPECT_FALSE(w->DisposeAsset(0));
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(disposals, 0);
    EXPECT_FALSE(w->EditAsset(0));
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(Repo.GetAssets(CompanyId).size(), 1);
}

TEST_F(FixedAssetsFormTest, ADisposalReloadsAndShowsItsText)
{
    const TFixedAsset a = Stored(Asset(QStringLiteral("ST/1")));
    Stored(Asset(QStringLiteral("ST/2")));
    auto w = List();
    // Under ffInUse a card sold today would leave the list at the reload, and neither its row nor
    // its selection could be checked.
    w->SetFilter(ffAll);
    // True means that the disposal was saved, and AIsError concerns just the text. A saved sale
    // without its invoice therefore still reloads the list, and the message is shown word for word
    // as an error.
    w->DisposalEditor() = [&](TFixedAsset& AAsset, QString& AText, bool& AIsError) {
        EXPECT_EQ(AAsset.Id, a.Id);
        AAsset.DisposalDate = Today;
        AAsset.DisposalKind = dkSale;
        AAsset.DisposalValue = Currency::FromInt(9000);
        AAsset.DisposalVatRate = QStringLiteral("23");
        Repo.Save(AAsset);
        AText = QStringLiteral("Zapisano zbycie; faktury nie utworzono.");
        AIsError = true;
        return true;
    };
    ASSERT_TRUE(w->DisposeAsset(0));
    EXPECT_EQ(w->StatusText(), QStringLiteral("Zapisano zbycie; faktury nie utworzono."));
    EXPECT_TRUE(w->StatusIsError());
    EXPECT_EQ(w->Items().at(w->SelectedIndex()).Asset.Id, a.Id);
    EXPECT_EQ(FaCell(w.get(), 0, flcState), DisposalKindName(dkSale) + QStringLiteral(" 30.04.2025"));
}

TEST_F(FixedAssetsFormTest, ChangedSuspensionsRecalculateThePlans)
{
    Stored(Asset(QStringLiteral("ST/1")));
    auto w = List();
    int opened = 0;
    // Answers false on the first call and true on the second, which covers a window closed without
    // changes and one that changed the periods. Only the second may write a status.
    w->SuspensionEditor() = [&] { return ++opened > 1; };
    EXPECT_FALSE(w->EditSuspensions());
    EXPECT_TRUE(w->StatusText().isEmpty());
    EXPECT_TRUE(w->EditSuspensions());
    EXPECT_TRUE(w->StatusText().startsWith(QString::fromUtf8("Zmieniono okresy zawieszenia działalności - plany amortyzacji przeliczone. ")))
        << w->StatusText().toStdString();
    EXPECT_EQ(opened, 2);

    int writeOffs = 0;
    // This editor returns nothing, so EditDepreciation gets no answer about whether anything was
    // written off.
    w->DepreciationEditor() = [&] {
        ++writeOffs;
        Repo.GenerateDepreciation(CompanyId, 2025, 4);
    };
    w->EditDepreciation();
    EXPECT_EQ(writeOffs, 1);
}

TEST_F(FixedAssetsFormTest, TheDeMinimisAidOfAReturnedCardIsCancelled)
{
    // A limit has to be supplied for the one-off de minimis method; the same 216 000 is returned
    // for each year asked.
    Repo.SetDeMinimisLimitFunc([](int) { return Currency::FromInt(216000); });
    TFixedAsset a = Asset(QStringLiteral("ST/1"));
    a.InitialValue = Currency::FromInt(10000);
    a.Method = dmOneOffDeMinimis;
    a = Stored(a);
    TDeMinimisRepository aids(&Db.Connection());
    aids.CreateSchema();
    TDeMinimisAid aid;
    aid.CompanyId = CompanyId;
    aid.Source = dmsOneOffDepreciation;
    aid.GrantDate = EncodeDate(2025, 4, 20);
    aid.Grantor = QString::fromUtf8("Naczelnik Urzędu Skarbowego");
    // This Id links the aid to the card and is how the returned card leads to it; the certificate
    // number set below reappears in the status message.
    aid.AssetId = a.Id;
    aid.AssetName = a.Caption();
    aid.InitialValue = a.InitialValue;
    aid.OneOffAmount = a.InitialValue;
    aid.StandardRate = Currency::FromInt(20);
    aid.TaxRate = Currency::FromInt(19);
    aid.DiscountRate = Currency::FromDouble(6.73);
    aid.CertificateNo = QStringLiteral("Z/7");
    aid.ValuePln = Currency::FromInt(441);
    aid.EuroRate = 4.25;
    aids.Save(aid, QStringLiteral("jan"));

    auto w = List();
    // The card is returned on the card window.
    w->AssetEditor() = [&](TFixedAsset& AAsset) {
        AAsset.DisposalDate = Today;
        AAsset.DisposalKind = dkReturn;
        AAsset.DisposalReason = QStringLiteral("korekta FK/1");
        const TFixedAssetValidationResult r = Repo.Save(AAsset);
        EXPECT_FALSE(r.IsError()) << r.Message.toStdString();
        return !r.IsError();
    };
    // The editor above saves nothing but the card. By the time EditAsset returns, the linked aid
    // is cancelled as well and the status names its certificate.
    ASSERT_TRUE(w->EditAsset(0));
    EXPECT_EQ(w->StatusText(), Format(QString::fromUtf8("Zapisano %s. Pomoc de minimis z odpisu jednorazowego anulowana"
                                                        " - poinformuj urząd skarbowy (zaświadczenie nr Z/7)."),
                                      a.Caption()));
    TDeMinimisAid stored;
    ASSERT_TRUE(aids.FindById(aid.Id, stored));
    EXPECT_EQ(stored.State, dmtCancelled);

    // Saved again: nothing left to cancel.
    w->SetFilter(ffAll);
    // The filter was widened because the returned card is no longer in use, and row 0 would not
    // exist under ffInUse. With the aid already cancelled, the status falls back to the plain
    // text.
    ASSERT_TRUE(w->EditAsset(0));
    EXPECT_EQ(w->StatusText(), Format(QStringLiteral("Zapisano %s."), a.Caption()));
}

TEST_F(FixedAssetsFormTest, PendingDeMinimisTasksAreRemindedUnderTheTotals)
{
    Stored(Asset(QStringLiteral("ST/1")));
    auto plain = List();
    EXPECT_FALSE(plain->SummaryText().contains(QStringLiteral("de minimis")));

    TDeMinimisRepository aids(&Db.Connection());
    aids.CreateSchema();
    TDeMinimisAid aid;
    aid.CompanyId = CompanyId;
    aid.Source = dmsOneOffDepreciation;
    // Granted long enough ago to be asked for its certificate.
    aid.GrantDate = EncodeDate(2025, 1, 20);
    aid.Grantor = QString::fromUtf8("Naczelnik Urzędu Skarbowego");
    // This aid has neither an AssetId nor a certificate number, so the reminder cannot depend on a
    // card in the list. It was granted 100 days before the working day.
    aid.AssetName = QStringLiteral("ST/9 Koparka");
    aid.InitialValue = Currency::FromInt(10000);
    aid.OneOffAmount = Currency::FromInt(10000);
    aid.StandardRate = Currency::FromInt(20);
    aid.TaxRate = Currency::FromInt(19);
    aid.DiscountRate = Currency::FromDouble(6.73);
    aid.ValuePln = Currency::FromInt(441);
    aid.EuroRate = 4.25;
    aids.Save(aid, QStringLiteral("jan"));
    // The expected text comes from the same rules and the same day as the window's. The count is
    // checked first, because with nothing pending the comparison below would prove little.
    const TDeMinimisReminders reminders = TDeMinimisRules::Reminders(aids.GetAids(CompanyId), Today);
    ASSERT_GT(reminders.Count(), 0);

    plain->LoadAssets(0);
    EXPECT_TRUE(plain->SummaryText().endsWith(QStringLiteral("\r\nPomoc de minimis - do zrobienia: ") + reminders.StatusText()
                                              + QString::fromUtf8(" (przycisk „Pomoc de minimis”).")))
        << plain->SummaryText().toStdString();
    EXPECT_EQ(plain->LoadDeMinimisAids().size(), 1);
}

TEST_F(FixedAssetsFormTest, AReturnIsProposedFromTheSellersCorrection)
{
    auto w = List();
    TFixedAsset a = Asset(QStringLiteral("ST/1"));
    // The outputs start with values that are not empty, so the checks below can tell a cleared
    // result from one that was never written.
    QString document = QStringLiteral("x");
    TDateTime day = 1;
    // No purchase behind the card, then no purchase tables yet.
    EXPECT_FALSE(w->PurchaseReturnDocument(a, document, day));
    a.PurchaseInvoiceId = 5;
    // The card points to a purchase while the purchase tables do not exist yet. That has to end in
    // a plain false with both outputs cleared, not in a database error.
    EXPECT_FALSE(w->PurchaseReturnDocument(a, document, day));
    EXPECT_TRUE(document.isEmpty());
    EXPECT_EQ(day, 0);

    TPurchaseRepository purchases(&Db.Connection(), CompanyId);
    purchases.CreateSchema();
    // Stores a purchase of 12 000 zł net, or its correction to minus the same amount. The
    // correction refers to the invoice by the supplier's number, FV/9/2025, while the card refers
    // to it by Id, so finding the return has to join the two.
    auto make = [&](TInvoiceKind AKind, const QString& ANumber, TDateTime ADay) {
        TPurchaseInvoice p = NewPurchaseInvoice(CompanyId, ADay);
        p.Kind = AKind;
        p.Number = ANumber;
        p.SupplierName = QStringLiteral("Maszyny sp. z o.o.");
        p.SupplierCountry = QStringLiteral("PL");
        p.SupplierTaxId = QStringLiteral("7251801126");
        p.KsefMarker = TJpkKsefMarker::jkmOutsideKsef;
        const Currency net = Currency::FromInt(AKind == TInvoiceKind::ikVat ? 12000 : -12000);
        p.Amounts = {MakePurchaseAmount(QStringLiteral("23"), net, VatAmount(net, QStringLiteral("23")), true)};
        if (AKind != TInvoiceKind::ikVat)
            p.CorrectedNumber = QStringLiteral("FV/9/2025");
        purchases.Save(p, QStringLiteral("jan"));
        return p;
    };
    const TPurchaseInvoice bought = make(TInvoiceKind::ikVat, QStringLiteral("FV/9/2025"), EncodeDate(2025, 3, 10));
    a.PurchaseInvoiceId = bought.Id;
    // The purchase alone is no return; a result appears once the correction is stored, with the
    // correction's own number and date.
    EXPECT_FALSE(w->PurchaseReturnDocument(a, document, day));
    make(TInvoiceKind::ikCorrection, QStringLiteral("KOR/2/2025"), EncodeDate(2025, 4, 22));
    ASSERT_TRUE(w->PurchaseReturnDocument(a, document, day));
    EXPECT_EQ(document, QStringLiteral("KOR/2/2025"));
    EXPECT_EQ(day, EncodeDate(2025, 4, 22));
}

TEST_F(FixedAssetsFormTest, TheDefaultCollaboratorsOpenTheRealWindows)
{
    Stored(Asset(QStringLiteral("ST/1")));
    auto w = List();
    struct TCase {
        const char* Window;
        std::function<void()> Open;
    };
    const TCase cases[] = {
        {"TfrmFixedAsset", [&] { w->EditAsset(0); }},
        {"TfrmFixedAssetDisposal", [&] { w->DisposeAsset(0); }},
        {"TfrmDepreciation", [&] { w->EditDepreciation(); }},
        {"TfrmBusinessSuspensions", [&] { w->EditSuspensions(); }},
        {"TfrmVatAdjustments91", [&] { w->ShowVatAdjustments(); }},
        {"TfrmDeMinimis", [&] { w->ShowDeMinimis(); }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Window);
        QString opened;
        // Each Open blocks in the dialog's own event loop, so the closing step is queued
        // beforehand and runs inside that loop. It waits up to 3 seconds for a modal dialog, notes
        // its class and rejects it, which lets Open return. If no dialog appears, the name stays
        // empty and the comparison fails.
        QTimer::singleShot(0, [&] {
            static_cast<void>(QTest::qWaitFor([] { return qobject_cast<QDialog*>(QApplication::activeModalWidget()) != nullptr; }, 3000));
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                opened = QString::fromLatin1(dialog->metaObject()->className());
                dialog->reject();
            }
        });
        c.Open();
        EXPECT_EQ(opened, QString::fromLatin1(c.Window));
        // The list was read again and still shows its card.
        EXPECT_EQ(w->Items().size(), 1);
    }
}
