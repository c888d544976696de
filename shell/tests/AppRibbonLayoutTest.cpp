#include "shell/uAppRibbonLayout.h"

#include "platform/rtl/Exception.h"

#include <QAction>
#include <QImage>
#include <QMenu>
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
