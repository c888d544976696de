#include "ui/uAppFormPool.h"

#include "platform/widgets/GridView.h"
#include "ui/uAppCodeForm.h"
#include "ui/uAppScale.h"
#include "ui/uAppTheme.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPointer>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <utility>

namespace {

class TPoolTestForm : public TAppCodeForm {
public:
    explicit TPoolTestForm(int AKind) : TAppCodeForm(nullptr, QStringLiteral("Faktura")), Kind(AKind)
    {
        Edit = AddText(Body(), QStringLiteral("Numer:"));
        Grid = AddGrid(Body(), 120);
        Tabs = new QTabWidget(this);
        Tabs->addTab(new QWidget, QStringLiteral("Pozycje"));
        Tabs->addTab(new QWidget, QStringLiteral("Płatności"));
        AddItem(Body(), Tabs, QString());
    }
    int Kind;
    QLineEdit* Edit;
    TGridTableView* Grid;
    QTabWidget* Tabs;
};

// Waits (processing events) until the preparation is over, at most ATimeoutMs.
bool PoolTestWaitPrepared(TAppFormPool& APool, int ATimeoutMs)
{
    QElapsedTimer t;
    t.start();
    while (APool.Preparing() && t.elapsed() < ATimeoutMs) QTest::qWait(20);
    return !APool.Preparing();
}

} // namespace

TEST(AppFormPoolTest, CapacityZeroActsAsOneAndReleaseKeepsOnlyWhatFits)
{
    delete new TPoolTestForm(0); // the one-time set-up of appearance and scale counts as a change
    TAppFormPool pool(nullptr, 0);
    EXPECT_EQ(pool.Capacity(), 1);
    auto* first = new TPoolTestForm(1);
    auto* second = new TPoolTestForm(1);
    QPointer<QWidget> firstGuard(first), secondGuard(second);
    pool.Adopt(first);
    pool.Adopt(second);
    pool.Release(first, true);
    pool.Release(second, true);
    EXPECT_TRUE(pool.Contains(first));
    EXPECT_TRUE(firstGuard);
    EXPECT_FALSE(secondGuard) << "a full pool frees the second window";
    EXPECT_EQ(pool.IdleCount(), 1);

    EXPECT_EQ(pool.Acquire([](QWidget*) { return false; }), nullptr);
    QWidget* again = pool.Acquire([](QWidget* AForm) { return static_cast<TPoolTestForm*>(AForm)->Kind == 1; });
    EXPECT_EQ(again, first);
    EXPECT_EQ(pool.ReuseCount(), 1);
    EXPECT_EQ(pool.IdleCount(), 0);

    // A visible window is not kept.
    first->show();
    pool.Release(first, true);
    EXPECT_FALSE(firstGuard);
}

TEST(AppFormPoolTest, ReleasedWindowIsCleanedAndAppearanceChangeDropsIt)
{
    delete new TPoolTestForm(0); // the one-time set-up of appearance and scale counts as a change
    TAppFormPool pool(nullptr, 1);
    auto* form = new TPoolTestForm(1);
    QPointer<QWidget> guard(form);
    form->show();
    form->Edit->setFocus();
    form->Tabs->setCurrentIndex(1);
    form->Grid->SetFindText(QStringLiteral("abc"));
    form->hide();
    pool.Adopt(form);
    pool.Release(form, true);
    ASSERT_TRUE(pool.Contains(form));
    EXPECT_EQ(form->Tabs->currentIndex(), 0);
    EXPECT_TRUE(form->Grid->FindText().isEmpty());
    EXPECT_EQ(form->focusWidget() && form->focusWidget()->hasFocus(), false);

    SetThemeMode(IsDarkTheme() ? TAppThemeMode::tmLight : TAppThemeMode::tmDark, false);
    EXPECT_EQ(pool.Acquire(nullptr), nullptr);
    EXPECT_FALSE(guard) << "a window of an older appearance is freed";
    SetThemeMode(TAppThemeMode::tmLight, false);

    // A window adopted before the change is not kept either.
    auto* adopted = new TPoolTestForm(1);
    QPointer<QWidget> adoptedGuard(adopted);
    pool.Adopt(adopted);
    SetThemeMode(TAppThemeMode::tmDark, false);
    pool.Release(adopted, true);
    EXPECT_FALSE(adoptedGuard);
    SetThemeMode(TAppThemeMode::tmLight, false);
}

TEST(AppFormPoolTest, PreparationRunsInFourStepsAfterTheDelayAndCanBeHandedOutEarly)
{
    delete new TPoolTestForm(0); // the one-time set-up of appearance and scale counts as a change
    TAppFormPool pool(nullptr, 1);
    int created = 0;
    auto factory = [&]() -> QWidget* {
        ++created;
        return new TPoolTestForm(2);
    };
    pool.Prepare(factory, 200);
    pool.Prepare(factory, 0); // already preparing: nothing
    QTest::qWait(120);
    EXPECT_EQ(created, 0) << "step 1 waits for the delay";
    ASSERT_TRUE(PoolTestWaitPrepared(pool, 5000));
    EXPECT_EQ(created, 1);
    EXPECT_EQ(pool.PrepareSteps().size(), 4);
    EXPECT_EQ(pool.IdleCount(), 1);
    pool.Prepare(factory, 0); // the ready list is full
    EXPECT_FALSE(pool.Preparing());

    QWidget* ready = pool.Acquire(nullptr);
    ASSERT_NE(ready, nullptr);
    EXPECT_FALSE(IsScaleExcluded(ready));
    delete ready;

    pool.Prepare(factory, 0);
    QElapsedTimer t;
    t.start();
    while (pool.PrepareSteps().size() < 2 && t.elapsed() < 5000) QTest::qWait(10);
    QWidget* early = pool.Acquire(nullptr);
    ASSERT_NE(early, nullptr) << "a partly prepared window is handed out";
    EXPECT_FALSE(pool.Preparing());
    EXPECT_EQ(pool.PreparedCount(), 1);
    delete early;

    pool.Prepare(factory, 0);
    while (created < 3 && t.elapsed() < 10000) QTest::qWait(10);
    pool.CancelPrepare();
    EXPECT_FALSE(pool.Preparing());
    EXPECT_EQ(pool.IdleCount(), 0);
}

namespace {

// Calls AOnWinId when its window gets its native handle (step 3 of a preparation).
class TPoolTestWinIdProbe : public QObject {
public:
    TPoolTestWinIdProbe(QWidget* AForm, std::function<void()> AOnWinId) : QObject(AForm), FOnWinId(std::move(AOnWinId))
    {
        AForm->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* AEvent) override
    {
        if (AEvent->type() == QEvent::WinIdChange && FOnWinId) std::exchange(FOnWinId, nullptr)();
        return false;
    }

private:
    std::function<void()> FOnWinId;
};

} // namespace

// Window code of a step may process messages and end the pool's owner: nothing may touch the freed
// pool afterwards, and the prepared window is freed once, after the step or by its owner.
TEST(AppFormPoolTest, PoolDestroyedDuringAStepTouchesNothingOfThePool)
{
    enum class TEnd { InShowingHook, InHandleCreation, InHookThenOwnerFreesWindow };
    for (TEnd end : {TEnd::InShowingHook, TEnd::InHandleCreation, TEnd::InHookThenOwnerFreesWindow}) {
        SCOPED_TRACE(static_cast<int>(end));
        delete new TPoolTestForm(0); // the one-time set-up of appearance and scale counts as a change
        auto* pool = new TAppFormPool(nullptr, 1);
        QPointer<QWidget> prepared;
        bool sawForm = false;
        const TAppFormHook saved = FormShowingHook();
        auto endPool = [&](QWidget* AForm) {
            sawForm = AForm == prepared.data();
            delete pool;
            pool = nullptr;
            EXPECT_TRUE(prepared) << "never freed from inside its own preparation";
            if (end == TEnd::InHookThenOwnerFreesWindow) delete prepared.data();
        };
        pool->Prepare([&]() -> QWidget* {
            auto* form = new TPoolTestForm(3);
            prepared = form;
            // Set after the window was built: building a window installs the program's own hook.
            if (end == TEnd::InHandleCreation)
                new TPoolTestWinIdProbe(form, [&endPool, form] { endPool(form); });
            else
                FormShowingHook() = endPool;
            return form;
        }, 0);
        QElapsedTimer t;
        t.start();
        while (pool && t.elapsed() < 5000) QTest::qWait(20);
        QTest::qWait(AppPoolTimerMs * 2); // a tick after the pool is gone does nothing either
        FormShowingHook() = saved;
        EXPECT_EQ(pool, nullptr);
        EXPECT_TRUE(sawForm);
        EXPECT_FALSE(prepared) << "freed after the step returned";
    }
}

TEST(AppFormPoolTest, PreparationWaitsWhileAModalDialogOpenedAfterPrepareIsOpen)
{
    delete new TPoolTestForm(0); // the one-time set-up of appearance and scale counts as a change
    TAppFormPool pool(nullptr, 1);
    int created = 0;
    QDialog dialog;
    dialog.setModal(true);
    pool.Prepare([&]() -> QWidget* {
        ++created;
        return new TPoolTestForm(4);
    }, 0);
    dialog.show();
    QTest::qWait(700);
    EXPECT_EQ(created, 0);
    dialog.hide();
    ASSERT_TRUE(PoolTestWaitPrepared(pool, 5000));
    EXPECT_EQ(created, 1);
}
