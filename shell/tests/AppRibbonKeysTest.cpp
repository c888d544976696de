// The ribbon by keyboard: key tips over "Plik", the tabs and the items, arrows, Enter, Esc; the "Plik" menu's
// letters.

#include "shell/uAppRibbonKeys.h"
#include "shell/uAppRibbonLayout.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QShortcut>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// The target is looked up at each press, because one key can move the focus or open a menu that
// the next must reach. A popup comes first, since the focus widget can still be the one beneath
// it. The assertion leaves only this helper, not the calling test.
void RibbonPress(int AKey, Qt::KeyboardModifiers AModifiers = Qt::NoModifier)
{
    QWidget* target = QApplication::activePopupWidget() ? QApplication::activePopupWidget()
                      : QApplication::focusWidget()     ? QApplication::focusWidget()
                                                        : QApplication::activeWindow();
    ASSERT_TRUE(target);
    QTest::keyClick(target, static_cast<Qt::Key>(AKey), AModifiers);
}

// Takes the letters a to z only: "k" gives Key_A + 10, which is Key_K. Each letter looks for its
// target anew.
void RibbonType(const QString& AText)
{
    for (QChar c : AText)
        RibbonPress(Qt::Key_A + (c.toLower().unicode() - u'a'));
}

// A main window with a ribbon of two tabs and a field that has the focus.
class AppRibbonKeysTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Ribbon = new TAppRibbon(&Main);
        Main.setMenuWidget(Ribbon);
        Field = new QLineEdit(&Main);
        Main.setCentralWidget(Field);
        // The layout object ends with SetUp; the tabs and bars it made stay on the ribbon, and the
        // tests find them through static calls.
        TAppRibbonLayout layout(Ribbon);
        QWidget* start = layout.AddTab(QStringLiteral("Start"), -1);
        QWidget* books = layout.AddTab(QStringLiteral("Księgi"), -1);
        QToolBar* sales = layout.AddBar(QStringLiteral("Sprzedaż"));
        QToolBar* ledger = layout.AddBar(QStringLiteral("Księgowanie"));
        QToolBar* chart = layout.AddBar(QStringLiteral("Ustawienia"));
        // This order, not that of the AddBar calls, decides what the arrows meet: the three Ledger
        // items come before the Sales ones.
        layout.SetGroups(start, {ledger, sales});
        layout.SetGroups(books, {chart});
        for (const char* caption : {"Dokumenty księgowe", "Dzienniki", "Okresy"})
            Ledger << Item(caption);
        for (const char* caption : {"Faktury sprzedaży", "Pro forma"})
            Sales << Item(caption);
        Chart = Item("Plan kont");
        layout.SetItems(ledger, {Ledger[0]}, {Ledger[1], Ledger[2]});
        layout.SetItems(sales, {Sales[0]}, {Sales[1]});
        layout.SetItems(chart, {Chart}, {});
        Quit = new QAction(QStringLiteral("Zakończ"), &Main);
        connect(Quit);
        Ribbon->FileButton()->menu()->addAction(Quit);
        Main.resize(900, 500);
        Main.show();
        QApplication::setActiveWindow(&Main);
        // Without an active window there is no focus widget, and the keys would not go where the
        // tests expect.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&Main));
        Field->setFocus();
        // The known text shows later whether a key meant for the ribbon slipped into the field.
        QTest::keyClicks(Field, QStringLiteral("abc"));
    }

    QAction* Item(const char* ACaption)
    {
        auto* a = new QAction(QString::fromUtf8(ACaption), &Main);
        connect(a);
        return a;
    }
    void connect(QAction* AItem)
    {
        QObject::connect(AItem, &QAction::triggered, &Main, [this, AItem] { Ran << AItem->text(); });
    }
    TAppRibbonKeys* Keys() const { return Ribbon->Keys(); }

    QMainWindow Main;
    TAppRibbon* Ribbon = nullptr;
    QLineEdit* Field = nullptr;
    QList<QAction*> Ledger, Sales;
    QAction* Chart = nullptr;
    QAction* Quit = nullptr;
    // Captions of the triggered items, in the order they ran.
    QStringList Ran;
};

} // namespace

TEST(AppRibbonKeyTips, OneTipEachWordStartsFirstTheRestWithADigit)
{
    struct Case {
        QStringList Captions;
        QStringList Tips;
    } cases[] = {
        {{"Plik", "Start", "Kartoteki", "Księgi", "Podatki"}, {"P", "S", "K", "I", "O"}},
        {{"Dokumenty księgowe", "Dzienniki", "Okresy"}, {"D", "Z", "O"}},
        {{"Zaksięguj okres", "&Raporty"}, {"Z", "R"}},
        {{"ąę", "Łódź"}, {"Q1", "D"}},
    };
    // In the first row "Księgi" finds K taken by "Kartoteki" and S by "Start", so it gets I;
    // "Podatki" loses P to "Plik" and gets O. An ampersand is passed over, as are Polish letters:
    // "Łódź" gets D, and "ąę", with no plain letter at all, gets Q1.
    for (const Case& c : cases)
        EXPECT_EQ(RibbonKeyTips(c.Captions), c.Tips) << c.Captions.join(',').toStdString();
    // More captions than letters and digits: every one still gets a tip, no two alike.
    QStringList many;
    // Forty equal captions offer one letter between them. The first takes A and the other 39 need
    // a letter with a digit: Q1 stands at index 1 and X1 at index 10, so nine tips begin with Q.
    for (int i = 0; i < 40; ++i)
        many << QStringLiteral("aaa");
    const QStringList tips = RibbonKeyTips(many);
    EXPECT_FALSE(tips.contains(QString())) << tips.join(',').toStdString();
    EXPECT_EQ(QSet<QString>(tips.begin(), tips.end()).size(), 40);
    EXPECT_EQ(tips[0], QStringLiteral("A"));
    EXPECT_EQ(tips[1], QStringLiteral("Q1"));
    EXPECT_EQ(tips[10], QStringLiteral("X1"));
}

TEST_F(AppRibbonKeysTest, F10OrAltAloneShowsTabTipsAndLettersRunAnItem)
{
    struct Case {
        const char* Name;
        std::function<void()> Enter;
    } cases[] = {
        {"F10", [] { RibbonPress(Qt::Key_F10); }},
        {"Alt alone", [] { RibbonPress(Qt::Key_Alt); }},
    };
    // Both rounds use one window, so each must clear Ran, focus the field and leave the ribbon on
    // its first tab.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Ran.clear();
        Field->setFocus();
        c.Enter();
        ASSERT_EQ(Keys()->Level(), rklTabs);
        EXPECT_EQ(Keys()->FileTip(), QStringLiteral("P"));
        EXPECT_EQ(Keys()->TabTip(QStringLiteral("Start")), QStringLiteral("S"));
        EXPECT_EQ(Keys()->TabTip(QStringLiteral("Księgi")), QStringLiteral("K"));
        // One tip for "Plik" and one for each of the two tabs.
        EXPECT_EQ(Keys()->ShownTips().size(), 3);
        // The tab's letter: its items get tips, the tab tips go.
        RibbonType(QStringLiteral("k"));
        EXPECT_EQ(Keys()->Level(), rklItems);
        EXPECT_EQ(Ribbon->currentIndex(), 1);
        // P belonged to "Plik" a moment ago; tips are dealt out separately for each level, so it
        // is free again here.
        EXPECT_EQ(Keys()->ItemTip(Chart), QStringLiteral("P"));
        EXPECT_TRUE(Keys()->TabTip(QStringLiteral("Start")).isEmpty());
        // A letter of no tip does nothing; the item's letter runs it and gives the focus back.
        RibbonType(QStringLiteral("x"));
        EXPECT_TRUE(Ran.isEmpty());
        RibbonType(QStringLiteral("p"));
        EXPECT_EQ(Ran, QStringList{QStringLiteral("Plan kont")});
        EXPECT_EQ(Keys()->Level(), rklNone);
        EXPECT_TRUE(Keys()->ShownTips().isEmpty());
        EXPECT_EQ(QApplication::focusWidget(), Field);
        EXPECT_EQ(Field->text(), QStringLiteral("abc")) << "nothing typed in the ribbon reaches the field";
        // Back to "Start", otherwise the next round's check that K switches the tab would pass
        // without a switch.
        Ribbon->setCurrentIndex(0);
    }
}

TEST_F(AppRibbonKeysTest, ArrowsMoveEnterRunsEscapeLeaves)
{
    RibbonPress(Qt::Key_F10);
    // At the tabs' level an arrow switches the tab at once, with no Enter needed.
    RibbonPress(Qt::Key_Right);
    EXPECT_EQ(Ribbon->currentIndex(), 1);
    RibbonPress(Qt::Key_Left);
    EXPECT_EQ(Ribbon->currentIndex(), 0);
    RibbonPress(Qt::Key_Down);
    ASSERT_EQ(Keys()->Level(), rklItems);
    auto* first = qobject_cast<QToolButton*>(QApplication::focusWidget());
    ASSERT_TRUE(first);
    // The focus sits on the tool button, so the item is recognised by the button's default action.
    EXPECT_EQ(first->defaultAction(), Ledger[0]);
    // Right through the group and into the next; Left back.
    for (int i = 0; i < 3; ++i)
        RibbonPress(Qt::Key_Right);
    // Three steps from Ledger[0] pass Ledger[1] and Ledger[2] and land on Sales[0]; the border
    // between groups costs no step of its own.
    EXPECT_EQ(qobject_cast<QToolButton*>(QApplication::focusWidget())->defaultAction(), Sales[0]);
    RibbonPress(Qt::Key_Left);
    EXPECT_EQ(qobject_cast<QToolButton*>(QApplication::focusWidget())->defaultAction(), Ledger[2]);
    // Up goes back to the tabs; Esc leaves without running anything.
    RibbonPress(Qt::Key_Up);
    EXPECT_EQ(Keys()->Level(), rklTabs);
    EXPECT_EQ(QApplication::focusWidget(), Ribbon->tabBar());
    RibbonPress(Qt::Key_Escape);
    EXPECT_EQ(Keys()->Level(), rklNone);
    EXPECT_EQ(QApplication::focusWidget(), Field);
    EXPECT_TRUE(Ran.isEmpty());

    RibbonPress(Qt::Key_F10);
    // Enter on a tab goes down to its first item, as the Down key does. Right then moves from
    // Ledger[0] to Ledger[1], and the second Enter runs "Dzienniki".
    RibbonPress(Qt::Key_Return);
    RibbonPress(Qt::Key_Right);
    RibbonPress(Qt::Key_Return);
    EXPECT_EQ(Ran, QStringList{QStringLiteral("Dzienniki")});
    EXPECT_EQ(Keys()->Level(), rklNone);
    EXPECT_EQ(Field->text(), QStringLiteral("abc"));
}

TEST_F(AppRibbonKeysTest, AltWithALetterOrAClickIsNoWayIn)
{
    // QTest presses and releases Alt around the letter, so Alt does go up again, but not alone.
    RibbonPress(Qt::Key_D, Qt::AltModifier);
    EXPECT_EQ(Keys()->Level(), rklNone);
    RibbonPress(Qt::Key_F10);
    // Asserted so that the level checked after the focus change is known to have been left, not
    // merely never entered.
    ASSERT_EQ(Keys()->Level(), rklTabs);
    // The focus going elsewhere (a click, a window) leaves the ribbon.
    Field->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(Keys()->Level(), rklNone);
    EXPECT_TRUE(Keys()->ShownTips().isEmpty());
    EXPECT_TRUE(Ran.isEmpty());
}

TEST_F(AppRibbonKeysTest, AltIsAloneOnlyWithNoKeyBetweenItsPressAndReleaseWhateverTookTheKey)
{
    // A window's Alt+P taken as a shortcut before its key press is delivered, and Alt+D that reaches the field.
    int pressed = 0;
    // A shortcut swallows P before any widget gets its key press. Code that looked only at
    // delivered key presses would see Alt go down and up with nothing between, and would enter the
    // ribbon.
    auto* shortcut = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_P), &Main);
    QObject::connect(shortcut, &QShortcut::activated, &Main, [&] { ++pressed; });
    struct Case {
        const char* Name;
        std::function<void()> Press;
        QString Typed; // a plain line edit types Alt+D itself (the program's windows drop it)
    } cases[] = {
        {"Alt+P, a shortcut", [] { RibbonPress(Qt::Key_P, Qt::AltModifier); }, QStringLiteral("abc")},
        {"Alt+D, no shortcut", [] { RibbonPress(Qt::Key_D, Qt::AltModifier); }, QStringLiteral("abcd")},
        {"Alt held over a shortcut", [] {
             // Alt is held by separate calls around the Alt+P, as a user does who keeps the key
             // down while pressing another.
             QTest::keyPress(QApplication::focusWidget(), Qt::Key_Alt);
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_P, Qt::AltModifier);
             QTest::keyRelease(QApplication::focusWidget(), Qt::Key_Alt);
         }, QStringLiteral("abc")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // The earlier rounds leave their letters in the field, so each starts from "abc" again.
        Field->setText(QStringLiteral("abc"));
        Field->setFocus();
        c.Press();
        EXPECT_EQ(Keys()->Level(), rklNone);
        EXPECT_TRUE(Keys()->ShownTips().isEmpty());
        // The next letter is typed into the field, not taken as a tip.
        RibbonType(QStringLiteral("k"));
        // For Alt+D the field ends as "abcdk": the D the line edit typed itself, then the K.
        EXPECT_EQ(Field->text(), c.Typed + QStringLiteral("k"));
        EXPECT_TRUE(Ran.isEmpty());
    }
    // Two of the three cases press Alt+P. The count proves that the shortcut really took the key
    // there.
    EXPECT_EQ(pressed, 2);
    // Alt alone still enters.
    RibbonPress(Qt::Key_Alt);
    EXPECT_EQ(Keys()->Level(), rklTabs);
}

TEST_F(AppRibbonKeysTest, PlikOpensByItsTipAndItsItemsByTheirLetters)
{
    auto* menu = qobject_cast<TAppRibbonMenu*>(Ribbon->FileButton()->menu());
    ASSERT_TRUE(menu);
    QAction* password = new QAction(QStringLiteral("Zmień hasło"), &Main);
    connect(password);
    menu->insertAction(Quit, password);
    // The new item stands before "Zakończ" and gets Z first, so "Zakończ" falls back to its second
    // letter, A.
    EXPECT_EQ(menu->LetterOf(password), QLatin1Char('z'));
    EXPECT_EQ(menu->LetterOf(Quit), QLatin1Char('a'));
    // The item's text stays as it is; the menu draws the letter underlined.
    EXPECT_EQ(Quit->text(), QStringLiteral("Zakończ"));
    EXPECT_EQ(menu->ShownText(Quit), QStringLiteral("Z&akończ"));

    bool shown = false;
    // Set up before the keys are sent, because the press that opens the menu may not return until
    // the menu closes. The letter for the menu has to come from the event loop that runs
    // meanwhile.
    QTimer::singleShot(0, [&] {
        shown = QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }, 2000);
        if (shown)
            RibbonType(QStringLiteral("a"));
        else if (QApplication::activePopupWidget())
            QApplication::activePopupWidget()->close();
    });
    RibbonPress(Qt::Key_F10);
    RibbonType(QStringLiteral("p"));
    EXPECT_TRUE(shown) << "no menu";
    // The item may run later than the key press that chose it, hence the wait.
    EXPECT_TRUE(QTest::qWaitFor([this] { return !Ran.isEmpty(); }, 2000));
    EXPECT_EQ(Ran, QStringList{QStringLiteral("Zakończ")});
}

TEST_F(AppRibbonKeysTest, ACollapsedGroupOpensByItsTipAndItsItemsRunByTheirLetters)
{
    // The window's minimum size could otherwise keep it wider than the 160 pixels that make the
    // group collapse.
    Main.setMinimumSize(0, 0);
    Main.resize(160, 500);
    QToolBar* sales = TAppRibbonLayout::BarOf(Ribbon, Sales[0]);
    // The groups are fitted some time after the resize, so the drop-down is waited for before its
    // pointer is taken.
    ASSERT_TRUE(QTest::qWaitFor([&] { return TAppRibbonLayout::DropDownOf(sales) != nullptr; }, 2000));
    QToolButton* dropDown = TAppRibbonLayout::DropDownOf(sales);
    Field->setFocus();
    RibbonPress(Qt::Key_F10);
    RibbonType(QStringLiteral("s"));
    ASSERT_EQ(Keys()->Level(), rklItems);
    // The items of a collapsed group have no tips of their own; the drop-down has one.
    EXPECT_TRUE(Keys()->ItemTip(Sales[1]).isEmpty());
    const QString tip = Keys()->ButtonTip(dropDown);
    // An empty tip would send no key at all, and the test would only fail later, at the wait for
    // the item.
    ASSERT_FALSE(tip.isEmpty());
    QString entries;
    // As with "Plik", the reply to the open menu must be waiting before the tip is typed. If no
    // popup comes within two seconds it gives up, and the check on Ran reports it.
    QTimer::singleShot(0, [&] {
        if (!QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }, 2000))
            return;
        auto* menu = qobject_cast<TAppRibbonMenu*>(QApplication::activePopupWidget());
        if (!menu) {
            // A popup of another kind is closed so that it cannot hold up the test.
            QApplication::activePopupWidget()->close();
            return;
        }
        // The menu has an entry of its own for each item, and the letter belongs to that entry,
        // not to Sales[1].
        QAction* entry = TAppRibbonLayout::MenuEntryOf(dropDown, Sales[1]);
        entries = menu->ShownText(entry);
        RibbonType(QString(menu->LetterOf(entry)));
    });
    RibbonType(tip);
    EXPECT_TRUE(QTest::qWaitFor([this] { return !Ran.isEmpty(); }, 2000)) << entries.toStdString();
    EXPECT_EQ(Ran, QStringList{QStringLiteral("Pro forma")});
    EXPECT_EQ(Field->text(), QStringLiteral("abc"));
}

// Each tip of the items' level stands over the button it runs, also on a tab's first show and after the
// groups are fitted again under the shown tips.
TEST_F(AppRibbonKeysTest, ItemTipsStandOverTheirButtonsOnTheFirstShowAndAfterTheGroupsAreFittedAgain)
{
    // Returns the caption and tip of each visible button whose tip is missing or stands elsewhere;
    // an empty list means that all are in place.
    const auto misplaced = [this] {
        QStringList wrong;
        QList<QToolButton*> buttons;
        // A tool bar also owns an overflow button, which has no item and no tip. The condition
        // leaves it out, along with buttons hidden by a collapsed group.
        for (QToolBar* bar : TAppRibbonLayout::GroupBars(Ribbon->currentWidget()))
            for (QToolButton* b : bar->findChildren<QToolButton*>())
                if (b->isVisible() && (b->defaultAction() || b == TAppRibbonLayout::DropDownOf(bar)))
                    buttons << b;
        for (QToolButton* b : buttons) {
            const QString tip = b->defaultAction() ? Keys()->ItemTip(b->defaultAction()) : Keys()->ButtonTip(b);
            QLabel* label = nullptr;
            // A label is found by its text, which works because no two tips of a level are alike.
            for (QLabel* l : Keys()->ShownTips())
                if (l->text() == tip)
                    label = l;
            // Button and label are compared in the ribbon's coordinates. Only the middle of the
            // label's top edge must lie in the button: a button covering y 20 to 49 accepts a
            // label that starts at 44 and hangs out below.
            const QRect over(b->mapTo(Ribbon, QPoint(0, 0)), b->size());
            if (tip.isEmpty() || !label || !over.contains(QPoint(label->geometry().center().x(), label->geometry().top())))
                wrong << b->text() + QLatin1Char(' ') + tip;
        }
        // Without this an empty tab would pass as having no misplaced tip.
        if (buttons.isEmpty())
            wrong << QStringLiteral("no buttons");
        return wrong;
    };
    Field->setFocus();
    RibbonPress(Qt::Key_F10);
    RibbonType(Keys()->TabTip(QStringLiteral("Księgi")));
    ASSERT_EQ(Keys()->Level(), rklItems);
    EXPECT_EQ(misplaced(), QStringList()) << "the first show of Księgi";
    // A tab's letter counts only at the tabs' level, so the items must be left first.
    RibbonPress(Qt::Key_Up);
    RibbonType(Keys()->TabTip(QStringLiteral("Start")));
    ASSERT_EQ(Keys()->Level(), rklItems);
    EXPECT_EQ(misplaced(), QStringList());

    // Narrower: the groups shrink while the tips are shown, and the tips follow them.
    Main.setMinimumSize(0, 0);
    Main.resize(160, 500);
    QToolBar* sales = TAppRibbonLayout::BarOf(Ribbon, Sales[0]);
    // Waits for the drop-down and for its tip, since the button can exist before the tips are
    // dealt out again.
    ASSERT_TRUE(QTest::qWaitFor([&] { return TAppRibbonLayout::DropDownOf(sales) && !Keys()->ButtonTip(TAppRibbonLayout::DropDownOf(sales)).isEmpty(); }, 2000));
    // Fitting the groups again must not throw the user out of the items' level.
    EXPECT_EQ(Keys()->Level(), rklItems);
    EXPECT_EQ(misplaced(), QStringList());
}
