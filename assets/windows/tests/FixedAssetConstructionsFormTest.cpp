// The window of assets under construction over the real investment store and register.

#include "assets/windows/uFixedAssetConstructionsForm.h"
#include "assets/register/uKstCatalog.h"
#include "assets/windows/tests/KstNoticeCheck.h"

#include "assets/windows/tests/AssetWindowsTestSupport.h"
#include "db/testing/FixedSessionUser.h"
#include "db/testing/StoredCompany.h"
#include "db/testing/TestDatabase.h"
#include "db/uCompanyRepository.h"
#include "platform/testing/MessageOf.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/FilterComboBox.h"
#include "platform/widgets/GridView.h"
#include "platform/widgets/NumberEdit.h"
#include "refdata/schemas/uXmlSchemaRepository.h"
#include "ui/testing/uAppWindowCatalog.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Runs the construction window against a test database, comparing what the window shows with what
// the store and register hold. TBuildBase sets up the session user, the database, the schemas and
// the symbol texts, and makes windows on request; both fixtures inherit it, so each test starts
// from its own data. Two hooks of the window are replaced: the card editor records the asset it is
// given in Opened, and the confirmation answers yes. The tests fill controls or call the window's
// methods, then read status texts, formatted grid cells and stored records.
struct TBuildSteps {
    // Putting the call in a constructor lets it run as a member initialiser, at the moment fixed
    // by the member's place in TBuildBase.
    TBuildSteps() { RegisterFixedAssetMigrations(); }
};

// Kept free of gtest so that the catalogue sample below can use the same data as the fixtures.
struct TBuildBase {
    std::shared_ptr<TFixedSessionUser> User = std::make_shared<TFixedSessionUser>(QStringLiteral("jan"), true);
    // Members are built in the order they are declared, so the migrations are registered before Db
    // exists. Moving this line below Db would reverse that.
    TBuildSteps Steps;
    TTestDatabase Db;
    int CompanyId = Db.AddCompany();
    TXmlSchemaRepository Schemas{&Db.Connection()};
    // Repo points into Db and Store points at Repo. Declared in this order, they are destroyed
    // before what they point at.
    TFixedAssetRepository Repo{&Db.Connection()};
    TFixedAssetConstructionRepository Store{&Repo};
    // Copies of the cards handed to the editor hook, in the order of the transfers; a refused
    // transfer leaves it as it was.
    std::vector<TFixedAsset> Opened;

    // AWithTexts false: the store holds neither table and the program's own rate list is used.
    explicit TBuildBase(bool AWithTexts = true)
    {
        // The session user is set outside this object, so the destructor has to clear it again or
        // it would carry over into the next test.
        SetSessionUser(User);
        // The texts below are stored through Schemas, so its schema has to be created before them.
        Schemas.CreateSchema();
        if (AWithTexts)
            AddText(QStringLiteral("KST"), QString::fromUtf8("symbol;poziom;nazwa\n0;1;GRUNTY\n01;2;GRUNTY ROLNE\n010;3;Grunty orne\n"
                                                       "4;1;MASZYNY\n49;2;POZOSTAŁE MASZYNY\n491;3;Zespoły komputerowe\n"));
        if (AWithTexts)
            AddText(QStringLiteral("KST_STAWKI"), QString::fromUtf8("pozycja;stawka;symbol;zakres;nazwa\n01;20;491;C;Zespoły komputerowe\n"));
        // The window is given Repo and not Schemas, so the symbol and rate texts are attached to
        // Repo here.
        Repo.SetSchemas(&Schemas);
        Store.CreateSchema();
    }
    ~TBuildBase() { SetSessionUser(nullptr); }

    void AddText(const QString& AStructure, const QString& AContent) { AddAssetSchemaText(Schemas, AStructure, AContent); }

    TCompany Company() { return StoredCompany(Db, CompanyId); }

    TUser Jan() { return AssetTestJan(); }

    // A stored investment with outlays of 5 000 zł on 10.03.2025 and 3 000 zł on 20.04.2025.
    TFixedAssetConstruction StoredHall()
    {
        TFixedAssetConstruction c = NewConstruction(CompanyId, EncodeDate(2025, 3, 1));
        c.Number = QStringLiteral("BUD/2025/001");
        c.Name = QStringLiteral("Serwerownia");
        // The save comes before the loop because the outlays refer to the investment by c.Id.
        Store.SaveConstruction(c, QStringLiteral("jan"));
        // The two dates lie on either side of the end of March, which gives the transfer tests
        // three balances: 0 on 05.03.2025, 5 000 on 31.03.2025 and 8 000 on 30.04.2025.
        for (const auto& [day, amount] : {std::pair{EncodeDate(2025, 3, 10), 5000}, std::pair{EncodeDate(2025, 4, 20), 3000}}) {
            TFixedAssetConstructionItem m;
            m.ConstructionId = c.Id;
            m.Date = day;
            m.Amount = Currency::FromInt(amount);
            Store.AddItem(m, QStringLiteral("jan"));
        }
        return c;
    }

    // The caller owns the window. It must not outlive this object, since it holds a pointer to
    // Repo and a hook that captures this.
    std::unique_ptr<TfrmFixedAssetConstructions> Window(bool ACanEdit = true)
    {
        auto w = std::make_unique<TfrmFixedAssetConstructions>(nullptr, &Repo, Company(), Jan(), ACanEdit);
        // Stands in for the card editor: nothing is opened and the asset is left unchanged, so a
        // test sees the card just as the transfer passed it on.
        w->AssetEditor() = [this](TFixedAsset& AAsset) { Opened.push_back(AAsset); };
        // Answers yes without a dialog that would wait for a user. A test that needs a refusal
        // puts its own function here.
        w->ConfirmFunc() = [](const QString&) { return true; };
        return w;
    }
};

class FixedAssetConstructionsFormTest : public ::testing::Test, protected TBuildBase {};

class FixedAssetConstructionsShippedRatesTest : public ::testing::Test, protected TBuildBase {
protected:
    // Passing false leaves both texts out of the store, so symbols and rates have to come from the
    // program's own list.
    FixedAssetConstructionsShippedRatesTest() : TBuildBase(false) {}
};

// Reads the text as the grid formats it, so the expected values carry thousands spaces and decimal
// commas. In the list view column 7 is the balance and 8 the state; in the items view column 3 is
// the amount and 6 the inventory number.
QString BuildCell(TGridTableView* AView, int ARow, int AColumn)
{
    return AView->DisplayText(ARow, AView->Column(AColumn));
}

int KstIndex(TfrmFixedAssetConstructions& AWindow, const QString& ASymbol)
{
    // The space after the symbol makes the match exact: "49 " does not match an entry starting
    // with "491 ". An absent symbol gives -1.
    for (int i = 0; i < AWindow.TransferKstCombo()->count(); ++i)
        if (AWindow.TransferKstCombo()->itemText(i).startsWith(ASymbol + u' '))
            return i;
    return -1;
}

QString ThisYearNumber(int ACounter)
{
    // The counter is padded with zeros to three digits, so 1 in the year 2025 gives BUD/2025/001.
    // The year is today's because a new investment starts on the current date.
    return QStringLiteral("BUD/%1/%2").arg(QDate::currentDate().year()).arg(ACounter, 3, 10, QLatin1Char('0'));
}

} // namespace

ARDENO_APP_WINDOW(FixedAssetConstructionsForm, [] {
    auto base = std::make_shared<TBuildBase>();
    base->StoredHall();
    // The sample takes base along with the window, which still points to the repository and the
    // hook's target inside it.
    return AppWindowSample(std::unique_ptr<QWidget>(base->Window().release()), base);
});

TEST_F(FixedAssetConstructionsFormTest, AnEmptyRegisterOpensOnANewInvestment)
{
    // Without a repository the constructor itself refuses, and MessageOf returns the text of that
    // refusal.
    EXPECT_EQ(MessageOf([&] { TfrmFixedAssetConstructions w(nullptr, nullptr, Company(), Jan(), true); }),
              QString::fromUtf8("Środki trwałe w budowie wymagają ewidencji środków trwałych."));
    auto w = Window();
    EXPECT_EQ(w->TitleText(), QString::fromUtf8("Środki trwałe w budowie"));
    EXPECT_EQ(w->SubtitleText(), QStringLiteral("%1 (NIP %2)").arg(Company().ShortName, Company().NipText()));
    // Id 0 marks an investment that is not stored yet; the disabled buttons below follow from it.
    EXPECT_EQ(w->Current().Id, 0);
    EXPECT_EQ(w->NumberEdit()->text(), ThisYearNumber(1));
    EXPECT_EQ(w->StartEdit()->Date(), QDate::currentDate());
    EXPECT_EQ(w->Tabs()->currentIndex(), 0);
    EXPECT_EQ(w->SummaryText(), QString::fromUtf8("Inwestycje: 0, saldo środków trwałych w budowie (080): 0,00 zł."));
    EXPECT_TRUE(w->SaveButton()->isEnabled());
    EXPECT_FALSE(w->DeleteButton()->isEnabled());
    EXPECT_FALSE(w->AddItemButton()->isEnabled());
    EXPECT_FALSE(w->TransferButton()->isEnabled());
    // Called directly, past the disabled button, so the method has to refuse by itself and say
    // why.
    EXPECT_FALSE(w->AddItem());
    EXPECT_EQ(w->StatusText(), QString::fromUtf8("Najpierw zapisz środek trwały w budowie."));

    // The store's refusal leaves the new investment as typed.
    EXPECT_FALSE(w->SaveConstruction());
    EXPECT_EQ(w->StatusText(), QString::fromUtf8("Podaj nazwę inwestycji (środka trwałego w budowie)."));
    EXPECT_TRUE(w->StatusIsError());
    EXPECT_EQ(w->Current().Id, 0);
    w->NameEdit()->setText(QStringLiteral("Hala"));
    ASSERT_TRUE(w->SaveConstruction());
    EXPECT_EQ(w->StatusText(), QStringLiteral("Zapisano: %1 Hala.").arg(ThisYearNumber(1)));
    EXPECT_NE(w->Current().Id, 0);
    EXPECT_TRUE(w->AddItemButton()->isEnabled());
    EXPECT_TRUE(w->DeleteButton()->isEnabled());

    // Numbers follow the highest of the year, also past a deleted one.
    ASSERT_TRUE(w->NewConstruction());
    w->NameEdit()->setText(QStringLiteral("Magazyn"));
    ASSERT_TRUE(w->SaveConstruction());
    ASSERT_TRUE(w->SelectConstruction(w->Constructions()[0].Id));
    ASSERT_TRUE(w->DeleteConstruction());
    EXPECT_EQ(w->StatusText(), QStringLiteral("Usunięto: %1 Hala.").arg(ThisYearNumber(1)));
    ASSERT_EQ(w->Constructions().size(), 1);
    ASSERT_TRUE(w->NewConstruction());
    // Number 001 was deleted and 002 remains, so the next is 003. Filling the gap would give 001,
    // and counting the rows would give 002 a second time.
    EXPECT_EQ(w->NumberEdit()->text(), ThisYearNumber(3));
}

TEST_F(FixedAssetConstructionsFormTest, OutlaysTransfersAndStates)
{
    // One investment goes through its whole life here. Its balance runs 8 000, 3 000 after the
    // first transfer, 0 after the second, 3 000 once that one is deleted, and 0 after the
    // write-off.
    const TFixedAssetConstruction hall = StoredHall();
    auto w = Window();
    ASSERT_EQ(w->Current().Id, hall.Id);
    EXPECT_EQ(BuildCell(w->ListView(), 0, 7), QStringLiteral("8 000,00"));
    EXPECT_EQ(BuildCell(w->ListView(), 0, 8), QStringLiteral("W budowie"));
    EXPECT_EQ(w->SummaryText(), QString::fromUtf8("Inwestycje: 1, saldo środków trwałych w budowie (080): 8 000,00 zł."));
    ASSERT_EQ(w->Items().size(), 2);

    // Refusals of the window and of the store.
    EXPECT_FALSE(w->Transfer());
    EXPECT_EQ(w->StatusText(), QString::fromUtf8("Podaj datę przeniesienia (przyjęcia środka trwałego do używania)."));
    w->TransferDateEdit()->SetDate(QDate(2025, 3, 31));
    EXPECT_FALSE(w->Transfer());
    EXPECT_EQ(w->StatusText(), QString::fromUtf8("Wybierz symbol KŚT środka trwałego."));
    w->TransferKstCombo()->setCurrentIndex(KstIndex(*w, QStringLiteral("491")));
    // Five days before the first outlay of 10.03.2025, so there is nothing to move although the
    // investment holds 8 000 zł in all.
    w->TransferDateEdit()->SetDate(QDate(2025, 3, 5));
    EXPECT_FALSE(w->Transfer());
    EXPECT_EQ(w->StatusText(), QString::fromUtf8("Brak nakładów do przeniesienia na dzień przeniesienia."));
    EXPECT_TRUE(Opened.empty());

    // An empty amount moves the balance of the day and opens the new card.
    w->TransferDateEdit()->SetDate(QDate(2025, 3, 31));
    ASSERT_TRUE(w->Transfer()) << w->StatusText().toStdString();
    ASSERT_EQ(Opened.size(), 1u);
    // A copy and not a reference, because the second transfer appends to Opened and may move its
    // elements.
    const TFixedAsset card = Opened[0];
    EXPECT_EQ(w->StatusText(), QString::fromUtf8("Przeniesiono 5 000,00 zł na środek trwały %1 - uzupełnij kartę.").arg(card.InventoryNumber));
    EXPECT_EQ(w->Tabs()->currentIndex(), 1);
    EXPECT_NE(card.Id, 0);
    EXPECT_EQ(card.InitialValue, Currency::FromInt(5000));
    EXPECT_EQ(card.Name, QStringLiteral("Serwerownia"));
    EXPECT_EQ(card.KstSymbol, QStringLiteral("491"));
    EXPECT_EQ(card.Rate, Currency::FromInt(20));
    EXPECT_EQ(card.Method, dmLinear);
    EXPECT_EQ(card.UseDate, EncodeDate(2025, 3, 31));
    ASSERT_EQ(w->Items().size(), 3);
    // The transfer is found by its kind, so the test does not depend on where the grid places it.
    int transferRow = -1;
    for (int i = 0; i < w->Items().size(); ++i)
        if (w->Items()[i].Kind == cikTransfer)
            transferRow = i;
    ASSERT_GE(transferRow, 0);
    EXPECT_EQ(w->Items()[transferRow].AssetId, card.Id);
    EXPECT_EQ(BuildCell(w->ItemsView(), transferRow, 3), QStringLiteral("-5 000,00"));
    EXPECT_EQ(BuildCell(w->ItemsView(), transferRow, 6), card.InventoryNumber);
    EXPECT_EQ(BuildCell(w->ListView(), 0, 7), QStringLiteral("3 000,00"));

    // The outlay the transfer needs stays.
    EXPECT_FALSE(w->DeleteItem(0));
    EXPECT_EQ(w->StatusText(), QString::fromUtf8("Przeniesienie i rozchód przekraczają nakłady na dzień 31.03.2025 (brakuje 5 000,00 zł)."));
    EXPECT_EQ(w->Items().size(), 3);

    // The rest to a land plot: no depreciation; the investment is then transferred in full.
    w->TransferDateEdit()->SetDate(QDate(2025, 4, 30));
    // By 30.04.2025 the outlays are 8 000 zł and 5 000 zł has gone, so an empty amount moves 3 000
    // zł.
    w->TransferKstCombo()->setCurrentIndex(KstIndex(*w, QStringLiteral("010")));
    ASSERT_TRUE(w->Transfer()) << w->StatusText().toStdString();
    ASSERT_EQ(Opened.size(), 2u);
    EXPECT_EQ(Opened[1].Method, dmNone);
    EXPECT_EQ(Opened[1].InitialValue, Currency::FromInt(3000));
    EXPECT_EQ(BuildCell(w->ListView(), 0, 7), QStringLiteral("0,00"));
    EXPECT_EQ(BuildCell(w->ListView(), 0, 8), QStringLiteral("Przeniesiona na środki trwałe"));

    // An investment with transfers is not deleted; its transfer goes with the card, after the question.
    EXPECT_FALSE(w->DeleteConstruction());
    EXPECT_EQ(w->StatusText(), QString::fromUtf8("Nie można usunąć BUD/2025/001 Serwerownia - część nakładów przeniesiono na środki trwałe. "
                                                 "Najpierw usuń przeniesienie."));
    QStringList questions;
    // Answers no to the first question and yes from the second on, so the same row can be tried
    // twice: the refused attempt must leave it in place.
    w->ConfirmFunc() = [&](const QString& AQuestion) {
        questions << AQuestion;
        return questions.size() > 1;
    };
    int land = -1;
    for (int i = 0; i < w->Items().size(); ++i)
        if (w->Items()[i].AssetId == Opened[1].Id)
            land = i;
    ASSERT_GE(land, 0);
    EXPECT_FALSE(w->DeleteItem(land));
    EXPECT_TRUE(w->DeleteItem(land));
    EXPECT_EQ(questions.value(0), QString::fromUtf8("Usunąć przeniesienie razem z kartą %1?").arg(Opened[1].InventoryNumber));
    TFixedAsset gone;
    // Deleting the transfer also took its card out of the register, which puts the 3 000 zł back
    // on the investment.
    EXPECT_FALSE(Repo.FindById(Opened[1].Id, gone));
    EXPECT_EQ(BuildCell(w->ListView(), 0, 8), QStringLiteral("W budowie"));

    // A write-off of the rest: abandoned.
    w->ItemKindCombo()->setCurrentIndex(1);
    w->ItemDateEdit()->SetDate(QDate(2025, 5, 5));
    EXPECT_FALSE(w->AddItem());
    EXPECT_EQ(w->StatusText(), QString::fromUtf8("Podaj kwotę (większą od 0)."));
    w->ItemAmountEdit()->SetValue(3000);
    w->ItemDescriptionEdit()->setText(QStringLiteral("zaniechanie"));
    ASSERT_TRUE(w->AddItem()) << w->StatusText().toStdString();
    EXPECT_EQ(w->StatusText(), QString::fromUtf8("Zapisano: Rozchód (zaniechanie, odpis) 05.05.2025: 3 000,00 zł - zaniechanie."));
    // The earlier 5 000 zł transfer still stands, so the emptied investment reads as transferred.
    // The next test has an outlay and a write-off but no transfer, and there the state is
    // "Zaniechana".
    EXPECT_EQ(BuildCell(w->ListView(), 0, 8), QStringLiteral("Przeniesiona na środki trwałe"));
}

TEST_F(FixedAssetConstructionsFormTest, AWrittenOffInvestmentIsAbandoned)
{
    TFixedAssetConstruction c = NewConstruction(CompanyId, EncodeDate(2025, 3, 1));
    c.Number = QStringLiteral("BUD/2025/002");
    c.Name = QStringLiteral("Wiata");
    Store.SaveConstruction(c, QStringLiteral("jan"));
    const TFixedAssetConstruction hall = StoredHall();
    auto w = Window();
    // The first of the list is shown; focusing another row shows that one.
    ASSERT_EQ(w->Constructions().size(), 2);
    // Looked up by id, so the test does not rely on the order of the list. It is looked up again
    // after the movements are added.
    const int wiata = IndexOfConstruction(w->Constructions(), c.Id);
    EXPECT_EQ(w->Current().Id, w->Constructions()[0].Id);
    LocateGridRow(w->ListView(), c.Id, 0);
    EXPECT_EQ(w->Current().Id, c.Id);
    EXPECT_EQ(w->NameEdit()->text(), QStringLiteral("Wiata"));
    EXPECT_TRUE(w->Items().isEmpty());
    EXPECT_EQ(BuildCell(w->ListView(), wiata, 8), QStringLiteral("Bez nakładów"));
    LocateGridRow(w->ListView(), hall.Id, 0);
    EXPECT_EQ(w->Current().Id, hall.Id);
    EXPECT_EQ(w->Items().size(), 2);
    LocateGridRow(w->ListView(), c.Id, 0);
    // Kind 0 is an outlay and 1 a write-off. The outlay goes first so that the write-off of the
    // same day has 1 200 zł to draw on, and the balance ends at 0.
    for (int kind : {0, 1}) {
        w->ItemKindCombo()->setCurrentIndex(kind);
        w->ItemDateEdit()->SetDate(QDate(2025, 3, 10));
        w->ItemAmountEdit()->SetValue(1200);
        ASSERT_TRUE(w->AddItem()) << w->StatusText().toStdString();
    }
    EXPECT_EQ(w->Current().Id, c.Id);
    EXPECT_EQ(BuildCell(w->ListView(), IndexOfConstruction(w->Constructions(), c.Id), 8), QStringLiteral("Zaniechana"));
    EXPECT_EQ(w->Tabs()->currentIndex(), 1);
}

TEST_F(FixedAssetConstructionsFormTest, WithoutTheRightItIsAView)
{
    const TFixedAssetConstruction hall = StoredHall();
    auto w = Window(false);
    EXPECT_EQ(w->StatusText(), QString::fromUtf8("Tylko podgląd - brak prawa zmian w ewidencji środków trwałych."));
    EXPECT_FALSE(w->StatusIsError());
    // The casts give the braced list a single element type; with different widget pointers the
    // loop could not deduce one.
    for (QWidget* c : {static_cast<QWidget*>(w->NewButton()), static_cast<QWidget*>(w->SaveButton()),
                       static_cast<QWidget*>(w->DeleteButton()), static_cast<QWidget*>(w->AddItemButton()),
                       static_cast<QWidget*>(w->DeleteItemButton()), static_cast<QWidget*>(w->TransferButton()),
                       static_cast<QWidget*>(w->ItemAmountEdit())})
        EXPECT_FALSE(c->isEnabled());
    // Setting text from code works even where the user cannot type, so a changed name is waiting
    // when the save is refused. The store is read afterwards to show that the old name is still
    // there.
    w->NameEdit()->setText(QStringLiteral("Inna nazwa"));
    EXPECT_FALSE(w->SaveConstruction());
    EXPECT_FALSE(w->DeleteItem(0));
    EXPECT_FALSE(w->Transfer());
    TFixedAssetConstruction stored;
    ASSERT_TRUE(Store.FindConstruction(hall.Id, stored));
    EXPECT_EQ(stored.Name, QStringLiteral("Serwerownia"));
    EXPECT_EQ(Store.GetItems(hall.Id).size(), 2);
}

TEST_F(FixedAssetConstructionsFormTest, AnInvestmentAndAnOutlayTypedByKeys)
{
    auto w = Window();
    w->show();
    QApplication::setActiveWindow(w.get());
    // Key events depend on keyboard focus, which needs an active window, so the test stops here if
    // the window does not become active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    auto tabTo = [](QWidget* AControl) { TabTo(AControl, 40); };
    w->FocusControl(w->NameEdit());
    QTest::keyClicks(w->NameEdit(), "Hala magazynowa");
    tabTo(w->SaveButton());
    QTest::keyClick(w->SaveButton(), Qt::Key_Space);
    ASSERT_EQ(w->Constructions().size(), 1) << w->StatusText().toStdString();
    EXPECT_EQ(w->Constructions()[0].Name, QStringLiteral("Hala magazynowa"));

    // To the movements by keys: Ctrl+Tab from inside the tabs.
    tabTo(w->NameEdit());
    QTest::keyClick(w->NameEdit(), Qt::Key_Tab, Qt::ControlModifier);
    ASSERT_EQ(w->Tabs()->currentIndex(), 1);
    tabTo(w->ItemKindCombo());
    EXPECT_EQ(w->ItemKindCombo()->currentText(), QString::fromUtf8("Nakład"));
    tabTo(w->ItemDateEdit());
    QTest::keyClicks(w->ItemDateEdit(), "12.05.2025");
    tabTo(w->ItemAmountEdit());
    QTest::keyClicks(w->ItemAmountEdit(), "2500,50");
    tabTo(w->ItemDocumentEdit());
    QTest::keyClicks(w->ItemDocumentEdit(), "FZ/14/2025");
    tabTo(w->AddItemButton());
    QTest::keyClick(w->AddItemButton(), Qt::Key_Space);
    EXPECT_EQ(w->StatusText(), QString::fromUtf8("Zapisano: Nakład 12.05.2025: 2 500,50 zł."));
    const TFixedAssetConstructionItems items = Store.GetItems(w->Current().Id);
    ASSERT_EQ(items.size(), 1);
    // The amount typed with a decimal comma must arrive to the grosz, so it is compared with an
    // exact decimal string and not a whole number.
    EXPECT_EQ(items[0].Amount, Currency::FromString(QStringLiteral("2500.50")));
    EXPECT_EQ(items[0].Document, QStringLiteral("FZ/14/2025"));
    EXPECT_EQ(BuildCell(w->ListView(), 0, 7), QStringLiteral("2 500,50"));
}

// Without the classification the symbol of the new card is typed, checked by the rate list, and its rate
// comes from the list; the window says once what is missing.
TEST_F(FixedAssetConstructionsShippedRatesTest, ATypedSymbolIsCheckedByTheRateList)
{
    StoredHall();
    auto w = Window();
    ASSERT_TRUE(w->KstNoticeLabel());
    EXPECT_EQ(w->KstNoticeLabel()->text(), KstNoClassificationMessage);
    EXPECT_EQ(KstNoticeCount(*w), 1);

    w->TransferDateEdit()->SetDate(QDate(2025, 3, 31));
    // The text is typed and not chosen from the list. Two digits name a group and not a kind, so
    // the transfer stops before a card is made.
    w->TransferKstCombo()->setEditText(QStringLiteral("48"));
    EXPECT_FALSE(w->Transfer());
    EXPECT_EQ(w->StatusText(), QString::fromUtf8("Symbol 48 nie jest rodzajem KŚT - wpisz rodzaj (3 cyfry)."));
    EXPECT_TRUE(Opened.empty());

    w->TransferKstCombo()->setEditText(QStringLiteral("487"));
    ASSERT_TRUE(w->Transfer()) << w->StatusText().toStdString();
    ASSERT_EQ(Opened.size(), 1u);
    EXPECT_EQ(Opened[0].KstSymbol, QStringLiteral("487"));
    // No rate text is stored in this fixture, so the 30 comes from the program's own list.
    EXPECT_EQ(Opened[0].Rate, Currency::FromInt(30));
}
