/*
 * Runs TMenuPermissions on real Qt menus, tool bars and tab widgets and checks which of them stay
 * visible. Each test binds items, registers containers where needed, then calls Apply with
 * hand-built users and reads the state back from the widgets. Apply can be called repeatedly on
 * the same object, so later checks depend on what earlier calls left behind, above all for the
 * chosen ribbon tab.
 */
#include "users/menu/uMenuPermissions.h"

#include "platform/testing/MessageOf.h"

#include <QAction>
#include <QMenu>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Administrator and active are separate switches because the administrator flag counts only
// together with an active account.
TUser MenuTestUser(bool AAdmin, bool AActive, const TFunctionPermissions& AGrants = {})
{
    TUser u;
    u.Login = QStringLiteral("jan");
    u.IsAdmin = AAdmin;
    u.IsActive = AActive;
    u.Permissions = AGrants;
    return u;
}

} // namespace

TEST(MenuPermissionsTest, PermissionTestOfTheUserRecord)
{
    // Only upAdd is granted: the checks below show that it brings upView with it, but not upEdit.
    const TFunctionPermissions grants{{QStringLiteral("KR_DOCS"), {upAdd}}};
    EXPECT_FALSE(MenuTestUser(true, false).HasPermission(QStringLiteral("KR_DOCS"), upView));
    EXPECT_TRUE(MenuTestUser(true, true).HasPermission(QStringLiteral("KR_DOCS"), upDelete));
    const TUser clerk = MenuTestUser(false, true, grants);
    EXPECT_TRUE(clerk.HasPermission(QStringLiteral("KR_DOCS"), upAdd));
    EXPECT_TRUE(clerk.HasPermission(QStringLiteral("KR_DOCS"), upView));
    EXPECT_FALSE(clerk.HasPermission(QStringLiteral("KR_DOCS"), upEdit));
    EXPECT_FALSE(MenuTestUser(false, false, grants).HasPermission(QStringLiteral("KR_DOCS"), upView));
}

TEST(MenuPermissionsTest, BindingStoresNormalizedCodeReplacesEarlierAndRejectsBadInput)
{
    TMenuPermissions perms;
    QAction action(QStringLiteral("Dokumenty"));
    // Blanks are trimmed and the code is upper-cased, so " kr_docs " is stored as "KR_DOCS".
    perms.Bind(&action, QStringLiteral(" kr_docs "), upEdit);
    ASSERT_EQ(perms.BindingCount(), 1);
    EXPECT_EQ(perms.Binding(0).FunctionCode, QStringLiteral("KR_DOCS"));
    // An item has at most one binding, so this replaces the code and the right instead of adding a
    // second entry.
    perms.Bind(&action, QStringLiteral("VAT"), upPrint);
    ASSERT_EQ(perms.BindingCount(), 1);
    EXPECT_EQ(perms.Binding(0).FunctionCode, QStringLiteral("VAT"));
    EXPECT_EQ(perms.Binding(0).Permission, upPrint);

    // The refused calls from here on must leave the list as it was, hence the count of 1 at the
    // end.
    QAction other;
    EXPECT_EQ(MessageOf<EArgumentException>([&] { perms.Bind(&other, QStringLiteral("  "), upView); }),
              QStringLiteral("Nie podano kodu funkcji programu dla pozycji menu."));
    EXPECT_EQ(MessageOf<EArgumentNilException>([&] { perms.Bind(nullptr, QStringLiteral("A"), upView); }),
              QStringLiteral("Nie podano pozycji menu do powiązania z uprawnieniem."));
    EXPECT_EQ(MessageOf<EArgumentNilException>([&] { perms.BindCondition(&other, nullptr); }),
              QStringLiteral("Nie podano warunku widoczności pozycji menu."));
    // A bare QObject is neither an action nor a widget; its object name and class name fill the
    // message.
    QObject plain;
    plain.setObjectName(QStringLiteral("obj"));
    EXPECT_EQ(MessageOf<EArgumentException>([&] { perms.Bind(&plain, QStringLiteral("A"), upView); }),
              QStringLiteral("Pozycja \"obj\" (QObject) nie może być powiązana z uprawnieniem - obsługiwane są akcje, "
                             "pozycje menu, przyciski pasków narzędzi i kontrolki."));
    EXPECT_EQ(MessageOf<EArgumentException>([&] { perms.AddContainer(&plain); }),
              QStringLiteral("Komponent \"obj\" (QObject) nie jest obsługiwanym kontenerem menu - obsługiwane są "
                             "podmenu, TdxBarSubItem, TdxBar i TdxRibbonTab."));
    // With one binding the valid range is 0..0, so 1 is the first index outside it.
    EXPECT_EQ(MessageOf<ERangeError>([&] { perms.Binding(1); }),
              QStringLiteral("Indeks 1 poza zakresem tablicy powiązań menu (0..0)."));
    EXPECT_EQ(perms.BindingCount(), 1);

    {
        // The action dies at the end of this block, and its destroyed signal takes the binding out
        // of the list.
        QAction gone;
        perms.BindAdminOnly(&gone);
        EXPECT_EQ(perms.BindingCount(), 2);
    }
    EXPECT_EQ(perms.BindingCount(), 1) << "a freed item leaves its binding";
}

TEST(MenuPermissionsTest, ApplyHidesByRightsAdminAndConditionAndEmptyContainers)
{
    QMenu root;
    QMenu* docs = root.addMenu(QStringLiteral("Dokumenty"));
    QAction* add = docs->addAction(QStringLiteral("Dodaj"));
    docs->addSeparator();
    QAction* remove = docs->addAction(QStringLiteral("Usuń"));
    QMenu* onlySeparators = root.addMenu(QStringLiteral("Puste"));
    onlySeparators->addSeparator();
    QAction* admin = root.addAction(QStringLiteral("Administracja"));
    QAction* conditional = root.addAction(QStringLiteral("Warunkowa"));
    QAction* rightsAndCondition = root.addAction(QStringLiteral("Prawa i warunek"));

    TMenuPermissions perms;
    int conditionCalls = 0;
    bool conditionValue = false;
    // The lower-case code still matches the grant "KR_DOCS", as Bind normalizes it.
    perms.Bind(add, QStringLiteral("kr_docs"), upAdd);
    perms.Bind(remove, QStringLiteral("KR_DOCS"), upDelete);
    perms.BindAdminOnly(admin);
    perms.BindCondition(conditional, [] { return true; });
    // The counter shows when the condition is asked: not at all while the right is missing.
    perms.Bind(rightsAndCondition, QStringLiteral("KR_DOCS"), upDelete, [&] {
        ++conditionCalls;
        return conditionValue;
    });
    // Only registered containers are judged by their content; root is not registered, so nothing
    // is decided about it.
    perms.AddContainer(docs);
    perms.AddContainer(onlySeparators);

    // With upAdd alone "Dodaj" stays and "Usuń" goes, and one visible entry is enough to keep the
    // sub-menu.
    const TUser clerk = MenuTestUser(false, true, {{QStringLiteral("KR_DOCS"), {upAdd}}});
    perms.Apply(clerk);
    EXPECT_TRUE(add->isVisible());
    EXPECT_FALSE(remove->isVisible());
    EXPECT_TRUE(docs->menuAction()->isVisible());
    EXPECT_FALSE(onlySeparators->menuAction()->isVisible());
    EXPECT_FALSE(admin->isVisible());
    EXPECT_TRUE(conditional->isVisible());
    EXPECT_FALSE(rightsAndCondition->isVisible());
    EXPECT_EQ(conditionCalls, 0) << "no condition for an item the rights hide";

    // An inactive administrator loses everything, including the item bound to a condition that
    // returns true.
    const TUser inactive = MenuTestUser(true, false, {{QStringLiteral("KR_DOCS"), {upAdd}}});
    perms.Apply(inactive);
    EXPECT_FALSE(add->isVisible());
    EXPECT_FALSE(docs->menuAction()->isVisible()) << "a sub-menu with nothing visible is hidden";
    EXPECT_FALSE(admin->isVisible());
    EXPECT_FALSE(conditional->isVisible());
    EXPECT_TRUE(perms.VisibleItems(inactive).isEmpty());

    const TUser boss = MenuTestUser(true, true);
    perms.Apply(boss);
    EXPECT_TRUE(remove->isVisible());
    EXPECT_TRUE(admin->isVisible());
    EXPECT_FALSE(rightsAndCondition->isVisible());
    // The right now holds, so the condition was asked once, and its false still hides the item.
    EXPECT_EQ(conditionCalls, 1);
    conditionValue = true;
    // Bound items come first in binding order, then visible containers; the sub-menu with only a
    // separator is missing.
    EXPECT_EQ(perms.VisibleItems(boss),
              (QList<QObject*>{add, remove, admin, conditional, rightsAndCondition, docs}));

    // A bound container stays hidden without its right, whatever its content.
    perms.Bind(docs, QStringLiteral("KSIEGI"), upView);
    perms.Apply(clerk);
    // The action keeps its own visible state even though the menu around it is hidden.
    EXPECT_TRUE(add->isVisible());
    EXPECT_FALSE(docs->menuAction()->isVisible());

    // In this mode Apply changes the enabled state only and leaves visibility as the previous
    // calls set it.
    perms.SetMode(mpDisable);
    perms.Apply(clerk);
    EXPECT_FALSE(remove->isEnabled());
    EXPECT_TRUE(add->isEnabled());
}

TEST(MenuPermissionsTest, ToolButtonFollowsItsBoundActionAndToolBarHidesWhenEmpty)
{
    QToolBar bar;
    QAction print(QStringLiteral("Drukuj"));
    auto* button = new QToolButton;
    button->setDefaultAction(&print);
    QAction* buttonLink = bar.addWidget(button);
    // An unbound action counts with its current visibility, so it is hidden here to keep it from
    // holding the bar open.
    QAction* plain = bar.addAction(QStringLiteral("Bez wiązania"));
    plain->setVisible(false);

    TMenuPermissions perms;
    perms.Bind(&print, QStringLiteral("DRUK"), upPrint);
    perms.AddContainer(&bar);
    // The button itself is not bound; the bar finds it through its default action and takes over
    // that action's result.
    perms.Apply(MenuTestUser(false, true));
    EXPECT_FALSE(print.isVisible());
    EXPECT_TRUE(bar.isHidden()) << "the button follows its action, so the bar is empty";
    perms.Apply(MenuTestUser(false, true, {{QStringLiteral("DRUK"), {upPrint}}}));
    EXPECT_FALSE(bar.isHidden());
    EXPECT_TRUE(buttonLink->isVisible());
}

TEST(MenuPermissionsTest, RibbonTabHiddenWhenEmptyAndTheChosenTabComesBack)
{
    QTabWidget ribbon;
    // Builds page, tool bar and action in the nesting that RibbonOfTab and ChildrenOf expect.
    auto makeTab = [&](const QString& ACaption, QAction** AAction) {
        auto* page = new QWidget;
        auto* layout = new QVBoxLayout(page);
        auto* group = new QToolBar(page);
        *AAction = group->addAction(ACaption);
        layout->addWidget(group);
        ribbon.addTab(page, ACaption);
        return page;
    };
    QAction *startAction, *ledgerAction, *vatAction;
    QWidget* start = makeTab(QStringLiteral("Start"), &startAction);
    QWidget* ledger = makeTab(QStringLiteral("Księgi"), &ledgerAction);
    QWidget* vat = makeTab(QStringLiteral("VAT"), &vatAction);

    TMenuPermissions perms;
    perms.Bind(ledgerAction, QStringLiteral("KSIEGI"), upView);
    perms.Bind(vatAction, QStringLiteral("VAT"), upView);
    // The groups must be containers too: an unregistered tool bar would count with its own
    // visibility, not with that of its commands.
    for (QToolBar* group : ribbon.findChildren<QToolBar*>()) perms.AddContainer(group);
    perms.AddContainer(start);
    perms.AddContainer(ledger);
    perms.AddContainer(vat);

    const TUser full = MenuTestUser(false, true, {{QStringLiteral("KSIEGI"), {upView}}, {QStringLiteral("VAT"), {upView}}});
    const TUser vatOnly = MenuTestUser(false, true, {{QStringLiteral("VAT"), {upView}}});
    perms.Apply(full);
    // The first Apply left "Start" as the tab it set itself, so a different current tab is read as
    // the user's choice.
    ribbon.setCurrentWidget(ledger); // the user clicks a tab
    EXPECT_EQ(perms.ChosenTab(&ribbon), ledger);

    perms.Apply(vatOnly);
    EXPECT_FALSE(ribbon.isTabVisible(ribbon.indexOf(ledger)));
    EXPECT_EQ(ribbon.currentWidget(), start) << "the first visible tab";

    // "Start" was only a fallback set by Apply, so it did not replace "Księgi" as the chosen tab.
    perms.Apply(full);
    EXPECT_TRUE(ribbon.isTabVisible(ribbon.indexOf(ledger)));
    EXPECT_EQ(ribbon.currentWidget(), ledger) << "the chosen tab is active again";

    // A choice made in code switches the tab at once and is remembered like a click.
    perms.SetChosenTab(&ribbon, vat);
    EXPECT_EQ(ribbon.currentWidget(), vat);
    EXPECT_EQ(perms.ChosenTab(&ribbon), vat);
}
