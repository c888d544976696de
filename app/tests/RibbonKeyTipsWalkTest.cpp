// Every item of the ribbon reached by key tips alone, on a small and a large screen at every window size:
// F10, the tab's tip, then the item's tip, or in a group the width left as a drop-down, the drop-down's
// tip and the item's letter in its menu; the items of "Plik" by its tip and their letters. The items'
// own windows are not opened here (their tests do that): an item counts as reached when it runs.

#include "AppTestSupport.h"

#include "shell/uAppRibbonKeys.h"

#include <QMenu>
#include <QPointer>

namespace {

struct TRibbonPlace {
    QString Tab;
    QString Group;
    QAction* Item = nullptr;
};

void WalkKey(int AKey)
{
    QWidget* target = QApplication::activePopupWidget() ? QApplication::activePopupWidget()
                      : QApplication::focusWidget()     ? QApplication::focusWidget()
                                                        : QApplication::activeWindow();
    if (target)
        QTest::keyClick(target, static_cast<Qt::Key>(AKey));
}

void WalkType(const QString& ATip)
{
    for (QChar c : ATip) {
        const char16_t u = c.toLower().unicode();
        WalkKey(u >= u'0' && u <= u'9' ? Qt::Key_0 + (u - u'0') : Qt::Key_A + (u - u'a'));
    }
}

// Types the letter of the entry once the menu is open (the menu's own loop runs this).
void TypeInMenuWhenShown(std::function<QAction*()> AEntry)
{
    QTimer::singleShot(0, [AEntry] {
        if (!QTest::qWaitFor([] { return qobject_cast<TAppRibbonMenu*>(QApplication::activePopupWidget()) != nullptr; }, 2000))
            return;
        auto* menu = qobject_cast<TAppRibbonMenu*>(QApplication::activePopupWidget());
        QAction* entry = AEntry();
        const QChar letter = entry && menu->actions().contains(entry) ? menu->LetterOf(entry) : QChar();
        if (letter.isNull()) {
            menu->close();
            return;
        }
        WalkType(QString(letter));
        // A letter that runs nothing must not leave the menu's loop waiting.
        QTimer::singleShot(500, [open = QPointer<QMenu>(menu)] {
            if (open && open->isVisible())
                open->close();
        });
    });
}

class RibbonKeyTipsWalkTest : public AppTest {
protected:
    TAppRibbonKeys* Keys() const { return Main->Ribbon()->Keys(); }

    void ToMain()
    {
        if (QApplication::activeWindow() != Main.get())
            QApplication::setActiveWindow(Main.get());
        if (Keys()->Level() != rklNone)
            WalkKey(Qt::Key_Escape);
    }

    QList<TRibbonPlace> Places() const
    {
        QList<TRibbonPlace> places;
        TAppRibbon* ribbon = Main->Ribbon();
        for (int i = 0; i < ribbon->count(); ++i) {
            if (!ribbon->isTabVisible(i) || !ribbon->isTabEnabled(i))
                continue;
            for (QToolBar* bar : TAppRibbonLayout::GroupBars(ribbon->widget(i))) {
                if (bar->isHidden())
                    continue;
                for (QAction* a : TAppRibbonLayout::ItemsOf(bar))
                    if (a->isVisible() && a->isEnabled())
                        places.append({ribbon->tabText(i), bar->windowTitle(), a});
            }
        }
        return places;
    }

    // What is wrong with reaching one item by key tips; empty when it ran.
    QString Reach(const TRibbonPlace& APlace, const QHash<QAction*, int>& ARuns)
    {
        const int before = ARuns.value(APlace.Item);
        ToMain();
        WalkKey(Qt::Key_F10);
        if (Keys()->Level() != rklTabs)
            return QStringLiteral("F10 shows no tab tips");
        const QString tabTip = Keys()->TabTip(APlace.Tab);
        if (tabTip.isEmpty())
            return QStringLiteral("the tab has no tip");
        WalkType(tabTip);
        if (Keys()->Level() != rklItems)
            return QStringLiteral("the tab's tip %1 shows no item tips").arg(tabTip);
        if (const QString tip = Keys()->ItemTip(APlace.Item); !tip.isEmpty()) {
            WalkType(tip);
        } else {
            QToolButton* dropDown = TAppRibbonLayout::DropDownOf(TAppRibbonLayout::BarOf(Main->Ribbon(), APlace.Item));
            if (!dropDown)
                return QStringLiteral("neither the item nor its group has a tip");
            const QString groupTip = Keys()->ButtonTip(dropDown);
            if (groupTip.isEmpty())
                return QStringLiteral("the group's drop-down has no tip");
            // The menu is filled as it opens: its entry for the item is looked up then.
            TypeInMenuWhenShown([dropDown, item = APlace.Item] { return TAppRibbonLayout::MenuEntryOf(dropDown, item); });
            WalkType(groupTip);
        }
        if (!QTest::qWaitFor([&] { return ARuns.value(APlace.Item) > before; }, 2000))
            return QStringLiteral("the item did not run");
        return QString();
    }

    // The ribbon's groups show every button they hold: none is left to a bar's overflow.
    QStringList CutGroups() const
    {
        QStringList cut;
        for (int i = 0; i < Main->Ribbon()->count(); ++i) {
            Main->Ribbon()->setCurrentIndex(i);
            QTest::qWait(20);
            for (QToolBar* bar : TAppRibbonLayout::GroupBars(Main->Ribbon()->widget(i))) {
                if (!bar->isVisible())
                    continue;
                for (QAction* a : bar->actions())
                    if (QWidget* w = bar->widgetForAction(a); w && a->isVisible() && !w->isVisible()) {
                        cut << QStringLiteral("%1 / %2").arg(Main->Ribbon()->tabText(i), bar->windowTitle());
                        break;
                    }
            }
        }
        Main->Ribbon()->setCurrentIndex(0);
        return cut;
    }
};

} // namespace

TEST_F(RibbonKeyTipsWalkTest, EveryItemRunsByKeyTipsOnBothScreensAtEveryScale)
{
    struct Case {
        QSize Screen;
        int Scale;
    } cases[] = {
        {{1366, 768}, 100}, {{1366, 768}, 125}, {{1366, 768}, 150},
        {{1920, 1080}, 100}, {{1920, 1080}, 125}, {{1920, 1080}, 150},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 x %2 at %3 %").arg(c.Screen.width()).arg(c.Screen.height()).arg(c.Scale).toStdString());
        Main.reset();
        Screen.reset();
        Screen = std::make_unique<TOffscreenScreenSize>(c.Screen);
        ASSERT_TRUE(Screen->Applied());
        SetAppScale(c.Scale, false);
        OpenMain();
        QApplication::setActiveWindow(Main.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(Main.get()));
        QTest::qWait(100);
        EXPECT_LE(Main->frameGeometry().width(), c.Screen.width());
        const QStringList cut = CutGroups();
        EXPECT_TRUE(cut.isEmpty()) << "groups relying on their overflow: " << cut.join(QStringLiteral(", ")).toStdString();
        Main->Ribbon()->grab().save(QDir(TestArtifactsDir()).filePath(
            QStringLiteral("Ribbon-%1x%2-%3.png").arg(c.Screen.width()).arg(c.Screen.height()).arg(c.Scale)));

        // The items only say that they ran: their windows are the business of their own tests.
        QHash<QAction*, int> runs;
        QList<TRibbonPlace> places = Places();
        QMenu* file = Main->Ribbon()->FileButton()->menu();
        QList<QAction*> fileItems;
        for (QAction* a : file->actions())
            if (!a->isSeparator() && a->isVisible() && a->isEnabled())
                fileItems << a;
        QList<QAction*> items = fileItems;
        for (const TRibbonPlace& p : places)
            items << p.Item;
        for (QAction* a : items) {
            QObject::disconnect(a, &QAction::triggered, nullptr, nullptr);
            QObject::connect(a, &QAction::triggered, Main.get(), [&runs, a] { ++runs[a]; });
        }
        ASSERT_GT(places.size(), 40) << "the ribbon holds the program's items";
        QStringList faults;
        for (const TRibbonPlace& place : places)
            if (const QString fault = Reach(place, runs); !fault.isEmpty())
                faults << QStringLiteral("%1 / %2 / %3: %4").arg(place.Tab, place.Group, place.Item->iconText(), fault);
        // "Plik": its tip, then the item's letter.
        for (QAction* item : fileItems) {
            const int before = runs.value(item);
            ToMain();
            WalkKey(Qt::Key_F10);
            const QString tip = Keys()->FileTip();
            if (tip.isEmpty()) {
                faults << QStringLiteral("Plik has no tip");
                break;
            }
            TypeInMenuWhenShown([item] { return item; });
            WalkType(tip);
            if (!QTest::qWaitFor([&] { return runs.value(item) > before; }, 2000))
                faults << QStringLiteral("Plik / %1: the item did not run").arg(item->text());
        }
        EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
    }
}

// The first time a tab is shown its groups are laid out only then: the tips of its items stand over the
// buttons they run, at every scale. Each tip's button is read from under the tip on that first show;
// pressing the tip afterwards must run that button's item (a collapsed group's drop-down opens its menu).
TEST_F(RibbonKeyTipsWalkTest, OnATabsFirstShowEachTipStandsOverTheItemItRuns)
{
    for (int scale : {100, 125, 150}) {
        SCOPED_TRACE(QStringLiteral("1366 x 768 at %1 %").arg(scale).toStdString());
        Main.reset();
        Screen.reset();
        Screen = std::make_unique<TOffscreenScreenSize>(QSize(1366, 768));
        ASSERT_TRUE(Screen->Applied());
        SetAppScale(scale, false);
        OpenMain();
        QApplication::setActiveWindow(Main.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(Main.get()));
        // The items enabled once the window has started; only the tab shown at start is laid out by then.
        QTest::qWait(100);
        TAppRibbon* ribbon = Main->Ribbon();

        QHash<QAction*, int> runs;
        for (QAction* a : ribbon->Items()) {
            QObject::disconnect(a, &QAction::triggered, nullptr, nullptr);
            QObject::connect(a, &QAction::triggered, Main.get(), [&runs, a] { ++runs[a]; });
        }
        QStringList faults;
        int checked = 0;
        for (int tab = 0; tab < ribbon->count(); ++tab) {
            if (!ribbon->isTabVisible(tab) || !ribbon->isTabEnabled(tab) || tab == ribbon->currentIndex())
                continue;
            const QString caption = ribbon->tabText(tab);
            ToMain();
            WalkKey(Qt::Key_F10);
            WalkType(Keys()->TabTip(caption));
            if (Keys()->Level() != rklItems || ribbon->currentIndex() != tab) {
                faults << QStringLiteral("%1: its tip shows no item tips").arg(caption);
                continue;
            }
            // What each tip stands over as it is first drawn.
            QList<std::pair<QString, QPointer<QToolButton>>> drawn;
            for (QLabel* label : Keys()->ShownTips()) {
                const QPoint centre = label->geometry().center();
                QWidget* under = ribbon->childAt(QPoint(centre.x(), label->geometry().top()));
                while (under && !qobject_cast<QToolButton*>(under))
                    under = under->parentWidget();
                drawn.append({label->text(), qobject_cast<QToolButton*>(under)});
            }
            if (drawn.isEmpty())
                faults << QStringLiteral("%1: no item tips").arg(caption);
            ribbon->grab().save(QDir(TestArtifactsDir()).filePath(QStringLiteral("RibbonFirstShow-%1-%2.png").arg(scale).arg(tab)));
            WalkKey(Qt::Key_Escape);
            for (const auto& [tip, button] : drawn) {
                ++checked;
                const QString where = QStringLiteral("%1 / tip %2").arg(caption, tip);
                if (!button) {
                    faults << where + QStringLiteral(": stands over no button");
                    continue;
                }
                ToMain();
                WalkKey(Qt::Key_F10);
                WalkType(Keys()->TabTip(caption));
                if (QAction* item = button->defaultAction()) {
                    const int before = runs.value(item);
                    WalkType(tip);
                    if (!QTest::qWaitFor([&] { return runs.value(item) > before; }, 1000))
                        faults << where + QStringLiteral(": does not run „%1” drawn under it").arg(item->iconText());
                } else {
                    // A collapsed group's drop-down: its menu opens and runs the group's first item by its letter.
                    auto* bar = qobject_cast<QToolBar*>(button->parentWidget());
                    QAction* first = nullptr;
                    for (QAction* a : bar ? TAppRibbonLayout::ItemsOf(bar) : QList<QAction*>())
                        if (!first && a->isVisible() && a->isEnabled())
                            first = a;
                    if (!first || TAppRibbonLayout::DropDownOf(bar) != button) {
                        faults << where + QStringLiteral(": stands over a button that is neither an item nor a group");
                        continue;
                    }
                    const int before = runs.value(first);
                    TypeInMenuWhenShown([dropDown = QPointer<QToolButton>(button), first] {
                        return dropDown ? TAppRibbonLayout::MenuEntryOf(dropDown, first) : nullptr;
                    });
                    WalkType(tip);
                    if (!QTest::qWaitFor([&] { return runs.value(first) > before; }, 1000))
                        faults << where + QStringLiteral(": does not open the group „%1” drawn under it").arg(bar->windowTitle());
                }
            }
        }
        EXPECT_GT(checked, 40) << "the ribbon's tips were read";
        EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
    }
}
