#include "shell/uAppRibbonLayout.h"

#include "platform/rtl/Exception.h"

#include <QLayout>
#include <QAction>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QMenu>
#include <QTest>
#include <QToolButton>
#include <QToolBar>
#include <gtest/gtest.h>

namespace {

class AppRibbonLayoutTest : public ::testing::Test {
protected:
    QAction* Item(const QString& ACaption)
    {
        auto* a = new QAction(ACaption, &Ribbon);
        return a;
    }
    TAppRibbon Ribbon;
    TAppRibbonLayout Layout{&Ribbon};
};

QStringList RibbonCaptions(const QList<QAction*>& AItems)
{
    QStringList r;
    for (QAction* a : AItems) r << a->text();
    return r;
}

TEST_F(AppRibbonLayoutTest, TabsGoWhereAskedOrLast)
{
    for (int i = 0; i < 5; ++i) Layout.AddTab(QString::number(i), -1);
    Layout.AddTab(QStringLiteral("daleko"), 99);
    Layout.AddTab(QStringLiteral("ujemny"), -1);
    Layout.AddTab(QStringLiteral("pierwszy"), 0);
    EXPECT_EQ(Ribbon.tabText(0), QStringLiteral("pierwszy"));
    EXPECT_EQ(Ribbon.tabText(6), QStringLiteral("daleko"));
    EXPECT_EQ(Ribbon.tabText(7), QStringLiteral("ujemny"));
}

TEST_F(AppRibbonLayoutTest, ItemsMoveBetweenGroupsButStayOnQuickAccess)
{
    QWidget* tab = Layout.AddTab(QStringLiteral("Start"), -1);
    QToolBar* sales = Layout.AddBar(QStringLiteral("Sprzedaż"));
    QToolBar* docs = Layout.AddBar(QStringLiteral("Dokumenty"));
    Layout.SetGroups(tab, {sales, docs});
    QAction* invoices = Item(QStringLiteral("Faktury sprzedaży"));
    QAction* scan = Item(QStringLiteral("Skanuj dokument"));
    QAction* other = Item(QStringLiteral("Pro forma"));
    Ribbon.QuickAccessBar()->addAction(scan);
    Layout.SetItems(sales, {invoices, scan}, {other});
    EXPECT_EQ(RibbonCaptions(TAppRibbonLayout::ItemsOf(sales)), (QStringList{"Faktury sprzedaży", "Skanuj dokument", "Pro forma"}));
    EXPECT_EQ(TAppRibbonLayout::RoleOf(sales, other), rirSecondary);

    Layout.SetItems(docs, {scan}, {});
    Layout.SetItems(sales, {other}, {});     // an item already in the bar moves instead of doubling
    Layout.SetItems(sales, {}, {});          // nothing changes
    EXPECT_EQ(RibbonCaptions(TAppRibbonLayout::ItemsOf(sales)), (QStringList{"Pro forma", "Faktury sprzedaży"}));
    EXPECT_EQ(TAppRibbonLayout::RoleOf(sales, other), rirMain);
    EXPECT_EQ(TAppRibbonLayout::BarOf(&Ribbon, scan), docs);
    EXPECT_TRUE(Ribbon.QuickAccessBar()->actions().contains(scan));
    EXPECT_FALSE(TAppRibbonLayout::IsGroupBar(Ribbon.QuickAccessBar()));
}

TEST_F(AppRibbonLayoutTest, GroupOnAnotherTabIsTakenOffIt)
{
    QWidget* start = Layout.AddTab(QStringLiteral("Start"), -1);
    QWidget* tax = Layout.AddTab(QStringLiteral("Podatki"), -1);
    QToolBar* a = Layout.AddBar(QStringLiteral("A"));
    QToolBar* b = Layout.AddBar(QStringLiteral("B"));
    QToolBar* c = Layout.AddBar(QStringLiteral("C"));
    Layout.SetGroups(start, {a, b, c});
    Layout.SetGroups(tax, {b});
    Layout.SetGroups(start, {c});
    EXPECT_EQ(TAppRibbonLayout::GroupBars(start), (QList<QToolBar*>{c, a}));
    EXPECT_EQ(TAppRibbonLayout::TabOf(&Ribbon, b), tax);
    Layout.RemoveGroup(a);
    EXPECT_EQ(TAppRibbonLayout::GroupBars(start), (QList<QToolBar*>{c}));
    EXPECT_EQ(TAppRibbonLayout::TabOf(&Ribbon, a), nullptr);
}

TEST_F(AppRibbonLayoutTest, ProgrammingErrorsRaise)
{
    EXPECT_THROW(TAppRibbonLayout(nullptr), EArgumentNilException);
    QWidget* tab = Layout.AddTab(QStringLiteral("Księgi"), -1);
    QToolBar* a = Layout.AddBar(QStringLiteral("A"));
    try {
        Layout.SetGroups(tab, {a, nullptr});
        FAIL();
    } catch (const EArgumentNilException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Nie podano paska 2. grupy zakładki „Księgi”."));
    }
    EXPECT_EQ(TAppRibbonLayout::GroupBars(tab), (QList<QToolBar*>{a})); // bars before it are placed
    EXPECT_THROW(Layout.SetGroups(nullptr, {a}), EArgumentNilException);
    EXPECT_THROW(Layout.SetItems(nullptr, {}, {}), EArgumentNilException);
}

} // namespace

TEST_F(AppRibbonLayoutTest, FileButtonDrawsNoArrowOverItsCaption)
{
    TAppRibbon ribbon;
    ribbon.resize(800, 120);
    ribbon.show();
    QToolButton* file = ribbon.FileButton();
    file->menu()->addAction(QStringLiteral("Zakończ"));
    // The same button without its menu is the picture of the caption alone.
    QToolButton plain(&ribbon);
    plain.setText(file->text());
    plain.setAutoRaise(true);
    plain.setStyleSheet(file->styleSheet());
    plain.setGeometry(file->geometry().translated(0, 60));
    plain.show();
    EXPECT_GE(file->width(), file->fontMetrics().horizontalAdvance(file->text()));
    EXPECT_EQ(file->grab().toImage(), plain.grab().toImage());
}

namespace {

// Every shown group of a tab shows all of its buttons whole: no bar relies on its own overflow button.
QStringList RibbonCutGroups(QWidget* ATab)
{
    QStringList cut;
    for (QToolBar* bar : TAppRibbonLayout::GroupBars(ATab)) {
        if (!bar->isVisible()) continue;
        for (QAction* a : bar->actions())
            if (QWidget* w = bar->widgetForAction(a); w && a->isVisible() && !w->isVisible())
                cut << bar->windowTitle();
        if (bar->width() < bar->sizeHint().width()) cut << bar->windowTitle();
    }
    cut.removeDuplicates();
    return cut;
}

} // namespace

TEST(AppRibbonFit, GroupsShrinkFromTheRightToSmallButtonsThenToDropDownsThatOfferTheirItems)
{
    TAppRibbon ribbon;
    TAppRibbonLayout layout(&ribbon);
    QWidget* tab = layout.AddTab(QStringLiteral("Start"), -1);
    QList<QToolBar*> bars;
    QList<QAction*> items;
    QPixmap picture(32, 32);
    picture.fill(Qt::darkGreen);
    const QIcon icon(picture);
    for (const char* group : {"Księgowanie", "Sprzedaż", "Zakupy", "Ustawienia"}) {
        QToolBar* bar = layout.AddBar(QString::fromUtf8(group));
        QList<QAction*> main, secondary;
        for (int i = 0; i < 4; ++i) {
            auto* a = new QAction(icon, QStringLiteral("%1 pozycja numer %2").arg(QString::fromUtf8(group)).arg(i + 1), &ribbon);
            (i == 0 ? main : secondary) << a;
            items << a;
        }
        layout.SetItems(bar, main, secondary);
        bars << bar;
    }
    layout.SetGroups(tab, bars);
    ribbon.show();
    QList<QAction*> clicked;
    QObject::connect(&ribbon, &TAppRibbon::ItemClicking, &ribbon, [&](QAction* a) { clicked << a; });
    struct Case {
        int Width;
        QList<int> Stages;
    } cases[] = {
        {4000, {rsFull, rsFull, rsFull, rsFull}},
        {0, {}}, // the width at which the last group must give way, found below
        // The three drop-downs leave room for the first group's small buttons, and then for the last one's.
        {500, {rsSmall, rsCollapsed, rsCollapsed, rsSmall}},
    };
    ribbon.resize(4000, 160);
    QTest::qWait(20);
    const QRect last = bars.last()->parentWidget()->geometry();
    cases[1] = {ribbon.width() - tab->width() + last.right() + 3 - last.width() / 3, {rsFull, rsFull, rsFull, rsSmall}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Width);
        ribbon.resize(c.Width, 160);
        QTest::qWait(20);
        QList<int> stages;
        for (QToolBar* bar : bars) stages << TAppRibbonLayout::StageOf(bar);
        EXPECT_EQ(stages, c.Stages);
        EXPECT_TRUE(RibbonCutGroups(tab).isEmpty()) << RibbonCutGroups(tab).join(u',').toStdString();
        // Laid out at once, as a click right after the fit finds it: a group that tried its captions again
        // and gave them up keeps no room for them, which the row would take from the others' buttons.
        TAppRibbonLayout::FitTab(tab);
        EXPECT_TRUE(RibbonCutGroups(tab).isEmpty()) << "at once: " << RibbonCutGroups(tab).join(u',').toStdString();
    }
    // Collapsed: the drop-down's menu offers the group's items by their captions and runs them as a click does.
    QToolButton* dropDown = TAppRibbonLayout::DropDownOf(bars[1]);
    ASSERT_TRUE(dropDown);
    EXPECT_EQ(dropDown->text(), QStringLiteral("Sprzedaż"));
    EXPECT_TRUE(TAppRibbonLayout::ItemsOf(bars[1]) == items.mid(4, 4)) << "the drop-down is no item of the group";
    items[5]->setVisible(false);
    emit dropDown->menu()->aboutToShow();
    QStringList offered;
    for (QAction* a : dropDown->menu()->actions())
        if (a->isVisible()) offered << a->text();
    EXPECT_EQ(offered, (QStringList{"Sprzedaż pozycja numer 1", "Sprzedaż pozycja numer 3", "Sprzedaż pozycja numer 4"}));
    bool ran = false;
    QObject::connect(items[6], &QAction::triggered, &ribbon, [&] { ran = true; });
    TAppRibbonLayout::MenuEntryOf(dropDown, items[6])->trigger();
    EXPECT_TRUE(ran);
    EXPECT_EQ(clicked, QList<QAction*>{items[6]});
    // Wide again: every group shows its buttons as built.
    ribbon.resize(4000, 160);
    QTest::qWait(20);
    for (QToolBar* bar : bars) EXPECT_EQ(TAppRibbonLayout::StageOf(bar), rsFull) << bar->windowTitle().toStdString();
    EXPECT_FALSE(TAppRibbonLayout::DropDownOf(bars[1]));
}

// A wide group that must give way leaves room for the narrow ones shrunk before it: they take back their
// captions (a tab of one large group and three small ones showed nothing but icons on a 1366 px screen).
TEST(AppRibbonFit, GroupsShrunkBeforeAWideOneTakeBackTheirCaptionsWhereTheRowHasRoom)
{
    TAppRibbon ribbon;
    TAppRibbonLayout layout(&ribbon);
    QWidget* tab = layout.AddTab(QStringLiteral("Płace"), -1);
    QPixmap picture(32, 32);
    picture.fill(Qt::darkBlue);
    const QIcon icon(picture);
    QList<QToolBar*> bars;
    for (const char* group : {"Kadry", "Listy", "Umowy", "Płatnik"}) {
        QToolBar* bar = layout.AddBar(QString::fromUtf8(group));
        QList<QAction*> main;
        for (int i = 0; i < (bars.isEmpty() ? 8 : 1); ++i)
            main << new QAction(icon, QStringLiteral("%1 - okno numer %2").arg(QString::fromUtf8(group)).arg(i + 1), &ribbon);
        layout.SetItems(bar, main, {});
        bars << bar;
    }
    layout.SetGroups(tab, bars);
    ribbon.show();
    ribbon.resize(4000, 160);
    QTest::qWait(20);
    // The width the row needs with the wide group small and the others as built.
    const int full = bars.last()->parentWidget()->geometry().right();
    TAppRibbonLayout::SetStage(bars.first(), rsSmall);
    QTest::qWait(20);
    const int saved = full - bars.last()->parentWidget()->geometry().right();
    ASSERT_GT(saved, 100) << "the wide group's small buttons save room";
    ribbon.resize(ribbon.width() - tab->width() + full + 8 - saved / 2, 160);
    QTest::qWait(20);
    QList<int> stages;
    for (QToolBar* bar : bars) stages << TAppRibbonLayout::StageOf(bar);
    EXPECT_EQ(stages, (QList<int>{rsSmall, rsFull, rsFull, rsFull}));
    EXPECT_TRUE(RibbonCutGroups(tab).isEmpty()) << RibbonCutGroups(tab).join(u',').toStdString();
}
