/*
 * Runs the tabbed main window with small forms and checks how windows are opened, found, undocked,
 * docked back and closed. A window is opened under a key with a factory; the static TAppMdi keeps
 * it under that key, while TAppMdiLink gives the dock button of a single form. As that state is
 * shared by the whole program, the fixture sets it up on a fresh main window before each of its
 * tests and clears it afterwards. Closing ends in deletion through the event loop, so the tests
 * hold guarded pointers and wait before they look. Two tests run without the fixture: one with no
 * host at all, one on a bare status bar.
 */
#include "ui/uAppMdi.h"

#include "platform/testing/TestEnvironment.h"
#include "ui/testing/uAppWindowChecks.h"
#include "ui/uAppCodeForm.h"
#include "ui/uAppGrid.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include "ui/uAppTheme.h"
#include <gtest/gtest.h>

namespace {

// A form with the three sorts of footer button a tab treats differently: OK without a handler,
// cancel without a handler, and a close button that has one.
class TMdiTestForm : public TAppCodeForm {
public:
    TMdiTestForm(const QString& ATitle, const QString& ASubtitle) : TAppCodeForm(nullptr, ATitle, ASubtitle)
    {
        AddLabel(Body(), QStringLiteral("Treść okna"), true);
        // Without a handler the result number decides what happens in a tab: OK closes the window
        // and cancel is hidden. The empty lambda of the last button does nothing when run, but it
        // counts as a handler and so keeps that button visible.
        Ok = AddFooterButton(QStringLiteral("OK"), TAppIcon::aiOk, nullptr, 1);
        Cancel = AddFooterButton(QStringLiteral("Anuluj"), TAppIcon::aiCancel, nullptr, AppMdiCancelResult);
        Close = AddFooterButton(QStringLiteral("Zamknij"), TAppIcon::aiExit, [] {}, AppMdiCloseResult);
    }
    bool RefuseClose = false;
    QPushButton* Ok;
    QPushButton* Cancel;
    QPushButton* Close;

protected:
    // An ignored close event makes Qt keep the window open, which is how a form refuses to be
    // closed.
    void closeEvent(QCloseEvent* AEvent) override
    {
        if (RefuseClose) AEvent->ignore();
        else TAppCodeForm::closeEvent(AEvent);
    }
};

// Writes its number to the log when destroyed, so the log shows the order of destruction. The log
// is not owned and must outlive the object. Copying is forbidden because a copy would write the
// same number a second time.
struct TMdiTestBound {
    TMdiTestBound(QList<int>* ALog, int AId) : Log(ALog), Id(AId) {}
    TMdiTestBound(const TMdiTestBound&) = delete;
    ~TMdiTestBound() { Log->append(Id); }
    QList<int>* Log;
    int Id;
};

class AppMdiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The main window takes ownership of the area. Area and status bar are both in place
        // before Initialize is given the window.
        Main.setCentralWidget(new QMdiArea);
        Main.statusBar();
        Main.resize(1000, 700);
        Main.show();
        TAppMdi::Initialize(&Main);
    }
    void TearDown() override
    {
        // The windows are freed while the host is still set up; Finalize then lets go of the main
        // window, which is destroyed after this method.
        TAppMdi::FreeAll();
        TAppMdi::Finalize();
    }
    QMainWindow Main;
};

} // namespace

TEST_F(AppMdiTest, OpenByKeyRunsTheFactoryOnceAndTabsHaveNoHeader)
{
    int created = 0;
    QStringList opened;
    // Called for each opening, also when the window already exists, so the same key is logged
    // twice although the factory runs once.
    TAppMdi::OnWindowOpened() = [&](const QString& AKey, QWidget*) { opened.append(AKey); };
    auto factory = [&]() -> QWidget* {
        ++created;
        return new TMdiTestForm(QStringLiteral("Dokumenty"), QStringLiteral("Księga"));
    };
    QWidget* first = TAppMdi::OpenWindow(QStringLiteral("A"), factory);
    QWidget* second = TAppMdi::OpenWindow(QStringLiteral("A"), factory);
    // The hook is static and the lambda refers to a local list, so it is removed before the list
    // goes out of scope.
    TAppMdi::OnWindowOpened() = nullptr;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    EXPECT_EQ(created, 1);
    EXPECT_EQ(opened, (QStringList{QStringLiteral("A"), QStringLiteral("A")}));
    EXPECT_TRUE(TAppMdi::IsTab(first));
    EXPECT_EQ(TAppMdi::KeyOf(first), QStringLiteral("A"));
    auto* form = static_cast<TMdiTestForm*>(first);
    EXPECT_TRUE(form->Header()->isHidden());
    EXPECT_TRUE(form->findChild<QLabel*>(QStringLiteral("imgLogo"))->isHidden());
    EXPECT_TRUE(form->IsCompactFooter());
    EXPECT_TRUE(form->Cancel->isHidden()) << "cancel without a handler is hidden in a tab";
    EXPECT_FALSE(form->Close->isHidden()) << "a button with its own handler stays";
    // The caption joins title and subtitle with a dash; once the title is empty, further down, the
    // subtitle stands alone with no dash left over.
    EXPECT_EQ(TAppMdi::WindowCaption(first), QStringLiteral("Dokumenty - Księga"));
    EXPECT_EQ(TAppMdi::HostLink()->TabHint(0), QStringLiteral("Dokumenty - Księga"));
    form->SetTitle(QString());
    EXPECT_EQ(TAppMdi::WindowCaption(first), QStringLiteral("Księga"));
    // A factory that returns null opens nothing and leaves no entry behind, so the count stays at
    // 1.
    EXPECT_EQ(TAppMdi::OpenWindow(QStringLiteral("B"), [] { return nullptr; }), nullptr);
    EXPECT_EQ(TAppMdi::WindowCount(), 1);
    Main.grab().save(TestArtifactsDir() + QStringLiteral("/ui-mdi-tab.png"));

    // OK without a handler closes the tab and frees the window.
    QPointer<QWidget> guard(first);
    form->Ok->click();
    // The window is not deleted inside the click itself, so the event loop gets time before the
    // guard is read.
    QTest::qWait(50);
    EXPECT_FALSE(guard);
    EXPECT_EQ(TAppMdi::WindowCount(), 0);
}

TEST_F(AppMdiTest, BoundObjectsFreedWithTheWindowInReverseOrder)
{
    QList<int> freed;
    // An object can't be bound to no window: the call throws.
    EXPECT_THROW(TAppMdi::BindObject(nullptr, std::make_shared<int>(1)), EArgumentNilException);
    QWidget* form = TAppMdi::OpenWindow(QStringLiteral("K"), [] {
        return new TMdiTestForm(QStringLiteral("Kontrahenci"), QString());
    });
    // Held by the test as well, so that the same object can be bound twice.
    auto shared = std::make_shared<TMdiTestBound>(&freed, 1);
    TAppMdi::BindObject(form, shared);
    TAppMdi::BindObject(form, shared); // already bound: ignored
    TAppMdi::BindObject(form, std::make_unique<TMdiTestBound>(&freed, 2));
    // Gives up the test's own share. From here the window is the last owner, and the empty log
    // proves that it keeps the object alive.
    shared.reset();
    EXPECT_TRUE(freed.isEmpty());
    TAppMdi::CloseWindow(form);
    QTest::qWait(50);
    // Bound as 1, then 2, and freed as 2, then 1: a later object may still use an earlier one
    // while it is being destroyed.
    EXPECT_EQ(freed, (QList<int>{2, 1}));
    EXPECT_EQ(TAppMdi::FindWindow(QStringLiteral("K")), nullptr);
}

TEST_F(AppMdiTest, MiddleClickOnATabClosesIt)
{
    // The guarded pointer becomes null when the window is deleted, so it can be tested after the
    // click without touching freed memory.
    QPointer<QWidget> form = TAppMdi::OpenWindow(QStringLiteral("M"), [] {
        return new TMdiTestForm(QStringLiteral("Środki trwałe"), QString());
    });
    // The tab bar needs its layout before the centre of the tab can be clicked.
    QApplication::processEvents();
    QTabBar* bar = TAppMdi::MdiArea()->findChild<QTabBar*>();
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->count(), 1);
    QTest::mouseClick(bar, Qt::MiddleButton, {}, bar->tabRect(0).center());
    QTest::qWait(50);
    EXPECT_FALSE(form);
    EXPECT_EQ(TAppMdi::WindowCount(), 0);
}

TEST_F(AppMdiTest, RefusedCloseKeepsTheTabAndRegistryChecksTheWindow)
{
    auto* refusing = static_cast<TMdiTestForm*>(TAppMdi::OpenWindow(QStringLiteral("R"), [] {
        return new TMdiTestForm(QStringLiteral("R"), QString());
    }));
    TAppMdi::OpenWindow(QStringLiteral("S"), [] { return new TMdiTestForm(QStringLiteral("S"), QString()); });
    refusing->RefuseClose = true;
    // The counter is static and may already have a value from earlier tests, so just its
    // difference is checked.
    const int before = TAppMdi::CloseAllCount();
    // One refusal makes the whole call fail and leaves the counter alone, but S, which agreed, is
    // closed all the same and only R remains.
    EXPECT_FALSE(TAppMdi::CloseAll());
    EXPECT_EQ(TAppMdi::CloseAllCount(), before);
    EXPECT_EQ(TAppMdi::Keys(), QStringList{QStringLiteral("R")});

    // Unregistering needs the key and the window registered under it. Another widget with the same
    // key is ignored, so one window can't remove the entry of another.
    QWidget other;
    TAppMdi::UnregisterWindow(QStringLiteral("R"), &other);
    EXPECT_EQ(TAppMdi::FindWindow(QStringLiteral("R")), refusing);
    refusing->RefuseClose = false;
    EXPECT_TRUE(TAppMdi::CloseAll());
    EXPECT_EQ(TAppMdi::CloseAllCount(), before + 1);
    EXPECT_EQ(TAppMdi::WindowCount(), 0);
}

TEST_F(AppMdiTest, UndockAndDockBackAndStatusInTheMainStatusBar)
{
    auto* form = static_cast<TMdiTestForm*>(TAppMdi::OpenWindow(QStringLiteral("U"), [] {
        return new TMdiTestForm(QStringLiteral("Rejestr VAT"), QString());
    }));
    form->SetStatus(QStringLiteral("Zapisano 3 pozycje."), false);
    QLabel* panel = TAppMdi::HostLink()->StatusPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->text(), QStringLiteral("Zapisano 3 pozycje."));
    // A name from outside shows as typed in the main status bar too.
    form->SetStatus(QStringLiteral("Zapisano kontrahenta <h1>X</h1>."), false);
    EXPECT_EQ(panel->text(), QStringLiteral("Zapisano kontrahenta <h1>X</h1>."));
    EXPECT_EQ(panel->textFormat(), Qt::PlainText);
    form->SetStatus(QStringLiteral("Błąd zapisu."), true);
    EXPECT_EQ(panel->text(), QStringLiteral("Błąd zapisu."));
    // The error is marked by the text colour, which has to be carried over to the main status bar
    // with the message.
    EXPECT_EQ(panel->palette().color(QPalette::WindowText), ErrorTextColor());

    // Undocking lowers the number of docked windows from 1 to 0, while the number of windows stays
    // 1: the form remains registered under its key.
    EXPECT_EQ(TAppMdi::DockedCount(), 1);
    ASSERT_TRUE(TAppMdi::Undock(form));
    EXPECT_FALSE(TAppMdi::IsTab(form));
    EXPECT_TRUE(form->isWindow());
    EXPECT_EQ(TAppMdi::DockedCount(), 0);
    EXPECT_EQ(TAppMdi::WindowCount(), 1);
    EXPECT_FALSE(form->Header()->isHidden());
    ASSERT_NE(TAppMdiLink::Find(form)->DockButton(), nullptr);
    EXPECT_FALSE(TAppMdiLink::Find(form)->DockButton()->isHidden());
    const QRect area = Main.screen()->availableGeometry();
    EXPECT_TRUE(area.contains(form->geometry().center()));
    QWidget plain;
    plain.resize(300, 200);
    TAppMdi::PlaceUndocked(&plain, &Main); // one monitor: centred, then 40 pixels right and down
    // In a work area of 1000 by 800 starting at 0, 0 this gives (1000 - 300) / 2 + 40 = 390 across
    // and (800 - 200) / 2 + 40 = 340 down.
    EXPECT_EQ(plain.pos(), QPoint(area.left() + (area.width() - 300) / 2 + 40, area.top() + (area.height() - 200) / 2 + 40));
    form->grab().save(TestArtifactsDir() + QStringLiteral("/ui-mdi-undocked.png"));

    // The button is the way back into the tabs; once docked, the form hides it together with the
    // header.
    TAppMdiLink::Find(form)->DockButton()->click();
    QTest::qWait(20);
    EXPECT_TRUE(TAppMdi::IsTab(form));
    EXPECT_TRUE(TAppMdiLink::Find(form)->DockButton()->isHidden());
    EXPECT_TRUE(form->Header()->isHidden());
    EXPECT_EQ(TAppMdi::DockedCount(), 1);
}

TEST_F(AppMdiTest, ATabShowsItsMessagesInItsOwnStatusLine)
{
    const QString failure = QStringLiteral("Poczta firmy nie jest ustawiona - ustaw ją przyciskiem „Poczta...”.");
    auto* form = static_cast<TAppCodeForm*>(TAppMdi::OpenWindow(QStringLiteral("L"), [] {
        auto* list = new TAppCodeForm(nullptr, QStringLiteral("Faktury sprzedaży"));
        list->AddLabel(list->Body(), QStringLiteral("Lista faktur"), true);
        // No handler and the cancel result: such a button is hidden in a tab, which leaves the
        // footer with nothing to show until a status is set.
        list->AddFooterButton(QStringLiteral("Zamknij"), TAppIcon::aiExit, nullptr, AppMdiCancelResult);
        return list;
    }));
    ASSERT_TRUE(form);
    QApplication::processEvents();
    EXPECT_TRUE(form->Footer()->isHidden()) << "a tab with nothing to say and no buttons has no footer";

    form->SetStatus(failure, true);
    QApplication::processEvents();
    EXPECT_TRUE(form->StatusLabel()->isVisible());
    EXPECT_EQ(form->StatusText(), failure);
    EXPECT_EQ(form->StatusLabel()->palette().color(QPalette::WindowText), ErrorTextColor());
    // The main window's status bar follows the current tab, also while the main window is not the active one.
    EXPECT_EQ(TAppMdi::HostLink()->StatusPanel()->text(), failure);

    form->SetStatus(QStringLiteral("Wysłano fakturę FV/1/2026."));
    EXPECT_TRUE(form->StatusLabel()->isVisible());
    // A normal message after an error must also reset the colour, or it would still look like a
    // failure.
    EXPECT_EQ(form->StatusLabel()->palette().color(QPalette::WindowText), NormalTextColor());
    ASSERT_TRUE(TAppMdi::Undock(form));
    form->SetStatus(failure, true);
    EXPECT_TRUE(form->StatusLabel()->isVisible()) << "the same line when undocked";
}

TEST(AppMdiNoHostTest, WithoutTabbedHostTheWindowIsShownModallyAndFreed)
{
    // Makes sure no host is left from another test; without one, OpenWindow falls back to a modal
    // window.
    TAppMdi::Finalize();
    EXPECT_FALSE(TAppMdi::IsTabbed());
    QPointer<QWidget> shown;
    bool wasModal = false;
    // Started before OpenWindow, because that call does not return while the modal window is open.
    // The timer fires inside its event loop, notes what it sees and closes the form; without this
    // the test would hang.
    QTimer::singleShot(50, [&] {
        // The form's pointer is not available until the call ends, so it is looked for among the
        // top level windows by its type.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* f = dynamic_cast<TMdiTestForm*>(w); f && f->isVisible()) {
                shown = f;
                wasModal = f->isModal();
                f->close();
            }
    });
    // Null although the factory made a window: by the time the call returns, the form has been
    // closed and freed, so there is nothing to hand out.
    EXPECT_EQ(TAppMdi::OpenWindow(QStringLiteral("M"), [] { return new TMdiTestForm(QStringLiteral("M"), QString()); }),
              nullptr);
    EXPECT_TRUE(wasModal);
    EXPECT_FALSE(shown) << "freed after it was closed";
    EXPECT_EQ(TAppMdi::WindowCount(), 0);
}

TEST(AppMdiStatusBarTest, MainStatusBarLayout)
{
    QStatusBar bar;
    SetupMainStatusBar(&bar);
    const QList<QLabel*> panels = StatusPanels(&bar);
    ASSERT_EQ(panels.size(), 4);
    EXPECT_EQ(panels[0]->minimumWidth(), 140);
    EXPECT_EQ(panels[0]->maximumWidth(), 280);
    EXPECT_EQ(panels[1]->minimumWidth(), 120);
    EXPECT_EQ(panels[2]->maximumWidth(), 140);
    EXPECT_EQ(panels[3]->minimumWidth(), 240);
    SetPanelHint(panels[2], QStringLiteral("Baza danych"));
    EXPECT_EQ(panels[2]->toolTip(), QStringLiteral("Baza danych"));
    // Setting up the same bar again must not add a second set of panels.
    SetupMainStatusBar(&bar);
    EXPECT_EQ(StatusPanels(&bar).size(), 4);
}

TEST_F(AppMdiTest, AnUndockedWindowStaysInsideItsScreenAndCanBeDockedBack)
{
    // Fixes the screen size before the form exists, since the widths below are chosen to exceed
    // it.
    TOffscreenScreenSize screen(QSize(1920, 1080));
    ASSERT_TRUE(screen.Applied());
    auto* form = static_cast<TAppCodeForm*>(TAppMdi::OpenWindow(QStringLiteral("W"), [] {
        auto* list = new TAppCodeForm(nullptr, QStringLiteral("Zestawienie obrotów i sald"));
        // A list whose captions alone are wider than the screen.
        TGridTableView* grid = list->AddGrid(list->Body());
        SetupFittedGrid(grid);
        // At 80 pixels each, 30 columns take 2400 pixels, more than the 1920 of the screen, so a
        // window sized to its content would not fit.
        for (int i = 0; i < 30; ++i)
            AddGridColumn(grid, QStringLiteral("Obroty narastająco %1").arg(i + 1), TGridValueType::Currency, 80);
        list->AddFooterButton(QStringLiteral("Zestawienie do pliku"), TAppIcon::aiSave, [] {});
        list->AddFooterButton(QStringLiteral("Zamknij"), TAppIcon::aiExit, nullptr, AppMdiCancelResult);
        return list;
    }));
    ASSERT_TRUE(form);
    ASSERT_TRUE(TAppMdi::Undock(form));
    QString status;
    // Twelve sentences in one message: on a single line they would push the window wider, so the
    // label has to wrap.
    for (int i = 0; i < 12; ++i)
        status += QStringLiteral("Nie udało się pobrać kursów walut z serwisu NBP (brak połączenia z siecią). ");
    form->SetStatus(status, true);
    QTest::qWait(100);
    QApplication::processEvents();

    const QRect area = form->screen()->availableGeometry();
    // The frame geometry includes the title bar and borders, so these have to fit on the screen
    // too.
    EXPECT_TRUE(area.contains(form->frameGeometry())) << form->frameGeometry().width() << " px wide on a " << area.width() << " px work area";
    EXPECT_GT(form->StatusLabel()->height(), 3 * form->StatusLabel()->fontMetrics().height()) << "the message wraps";
    QPushButton* dock = TAppMdiLink::Find(form)->DockButton();
    ASSERT_NE(dock, nullptr);
    // The button's corner is mapped to the form's coordinates first, as its own position is
    // relative to its direct parent.
    EXPECT_TRUE(form->rect().contains(QRect(dock->mapTo(form, QPoint(0, 0)), dock->size())))
        << "„Przypnij do okna głównego” lies inside the window";
    const QStringList faults = TextFitFaults(form);
    // Just the faults about the work area decide here; the others appear in the output if the
    // check fails.
    EXPECT_TRUE(faults.filter(QStringLiteral("work area")).isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
    dock->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return TAppMdi::IsTab(form); }));
}

TEST_F(AppMdiTest, CtrlF4ClosesTheCurrentTab)
{
    QPointer<QWidget> first = TAppMdi::OpenWindow(QStringLiteral("A"), [] { return new TMdiTestForm(QStringLiteral("Dokumenty"), QString()); });
    // Opened last and therefore the current tab, the one the shortcut has to close.
    QPointer<QWidget> second = TAppMdi::OpenWindow(QStringLiteral("B"), [] { return new TMdiTestForm(QStringLiteral("Faktury"), QString()); });
    ASSERT_EQ(TAppMdi::WindowCount(), 2);
    // Qt runs a window's shortcuts only while that window is active, so the key is sent after the
    // activation has arrived.
    QApplication::setActiveWindow(&Main);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Main));
    QTest::keyClick(&Main, Qt::Key_F4, Qt::ControlModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return second.isNull(); })) << "the current tab is closed";
    // The other tab must survive: the shortcut closes one window, not all of them.
    EXPECT_FALSE(first.isNull());
    EXPECT_EQ(TAppMdi::WindowCount(), 1);
}
