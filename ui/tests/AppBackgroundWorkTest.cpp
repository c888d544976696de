/*
 * Runs background works and network exchanges on real threads and checks what the main thread sees
 * meanwhile. In most tests a timer on the main thread fires while Run waits, because Run keeps the
 * event loop turning, and leaves what it saw in local variables. The works capture those locals by
 * reference and the test reads them once Run has returned. The sleeps matter: they decide whether
 * the progress window has time to appear and whether a probe can catch it.
 */
#include "ui/uAppBackgroundWork.h"

#include "db/uDatabase.h"
#include "platform/net/NetError.h"
#include "platform/testing/LoopbackHttpServer.h"
#include "platform/testing/LoopbackTrickleServer.h"
#include "platform/testing/TempDir.h"
#include "ui/testing/uAppPrzerwijPresser.h"
#include "platform/testing/TestEnvironment.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <atomic>
#include <gtest/gtest.h>
#include <stdexcept>
#include <thread>

namespace {

ARDENO_DECLARE_EXCEPTION(EBackgroundTestError, Exception);

// Counts progress windows shown anywhere in the program.
class TBackgroundShowWatcher : public QObject {
public:
    // Installed on the application object, the filter sees the events of the main thread's
    // objects, so a progress window needs no handle to be counted.
    TBackgroundShowWatcher() { qApp->installEventFilter(this); }
    ~TBackgroundShowWatcher() override { qApp->removeEventFilter(this); }
    int Shown = 0;
    QString FirstStep;

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override
    {
        if (AEvent->type() == QEvent::Show)
            if (auto* w = qobject_cast<TfrmAppBackgroundWork*>(AWatched)) {
                // The post-increment lets just the first window shown store its text; the filter
                // runs before the window handles the event, so this is the text it opens with.
                if (Shown++ == 0) FirstStep = w->StepText();
            }
        // False passes the event on; true would swallow it and change the windows under test.
        return false;
    }
};

} // namespace

TEST(AppBackgroundWorkTest, ShortWorkShowsNoWindowAndTheWorkRunsOnAnotherThread)
{
    QMainWindow main;
    main.show();
    TBackgroundShowWatcher watcher;
    std::thread::id workThread;
    // Starts as true so that a probe that never fired fails the test instead of passing it.
    bool enabledDuringWork = true;
    QTimer probe;
    probe.setSingleShot(true);
    QObject::connect(&probe, &QTimer::timeout, [&] { enabledDuringWork = main.isEnabled(); });
    // 20 ms falls well inside the 100 ms the work sleeps, so the probe looks while the work is
    // running.
    probe.start(20);
    TAppBackgroundWork::Run(QStringLiteral("Praca"), [&](const TAppWorkProgress&) {
        workThread = std::this_thread::get_id();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    });
    EXPECT_NE(workThread, std::this_thread::get_id());
    EXPECT_EQ(watcher.Shown, 0);
    EXPECT_FALSE(enabledDuringWork) << "the other windows are disabled while the work runs";
    EXPECT_TRUE(main.isEnabled());
}

TEST(AppBackgroundWorkTest, WorkExceptionReachesTheCallerWithItsClassAfterWindowsAreEnabled)
{
    QMainWindow main;
    main.show();
    try {
        TAppBackgroundWork::Run(QStringLiteral("Praca"), [](const TAppWorkProgress&) {
            throw EBackgroundTestError(QStringLiteral("Błąd pobierania faktury."));
        });
        FAIL() << "nothing raised";
    } catch (const EBackgroundTestError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Błąd pobierania faktury."));
        // Checked inside the handler, because a caller may open a message there and needs its
        // windows usable by then.
        EXPECT_TRUE(main.isEnabled());
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
    // An exception from the standard library, outside the application's own classes, must keep its
    // type on the way between the threads too.
    EXPECT_THROW(TAppBackgroundWork::Run(QStringLiteral("Praca"),
                                         [](const TAppWorkProgress&) { throw std::out_of_range("x"); }),
                 std::out_of_range);
    // Works that ended by throwing must leave the count as well, not just those that returned.
    EXPECT_EQ(TAppBackgroundWork::RunningCount(), 0);
}

TEST(AppBackgroundWorkTest, LongWorkShowsTheWindowWithStepsThatCannotBeClosed)
{
    QMainWindow main;
    main.show();
    TBackgroundShowWatcher watcher;
    QString stepSeen;
    bool closedByUser = false;
    QTimer probe;
    probe.setInterval(20);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* f = qobject_cast<TfrmAppBackgroundWork*>(w); f && f->isVisible()) {
                if (f->StepText() == QStringLiteral("Krok 2")) stepSeen = f->StepLabel()->toolTip();
                // Both ways out of a dialog are tried on each tick, and one success is remembered,
                // since a later tick would no longer find the window visible.
                f->close();
                f->reject();
                closedByUser = closedByUser || !f->isVisible();
            }
    });
    probe.start();
    std::atomic<bool> late{false};
    TAppWorkProgress keep;
    TAppBackgroundWork::Run(QStringLiteral("Pobieranie"), [&](const TAppWorkProgress& AProgress) {
        // No step is reported during the first 600 ms, so the window opens with its default text.
        // The 300 ms after "Krok 2" leave a 20 ms probe about 15 ticks to see the new step.
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
        AProgress(QStringLiteral("Krok 2"));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        // The copy outlives the run, which allows the report made after Run has returned.
        keep = AProgress;
        late = true;
    });
    probe.stop();
    EXPECT_EQ(watcher.Shown, 1);
    EXPECT_EQ(watcher.FirstStep, QStringLiteral("Trwa praca - poczekaj na jej zakończenie."));
    EXPECT_EQ(stepSeen, QStringLiteral("Krok 2"));
    EXPECT_FALSE(closedByUser);
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_EQ(qobject_cast<TfrmAppBackgroundWork*>(w), nullptr) << "the window is freed at the end";
    ASSERT_TRUE(late);
    keep(QStringLiteral("spóźniony")); // a late report finds the run done
    // Gives anything the late report may have queued a chance to run before the last check.
    QApplication::processEvents();
    EXPECT_TRUE(main.isEnabled());
}

TEST(AppBackgroundWorkTest, RunFromAWorkerThreadRunsInPlaceAndWorkerOpensItsOwnConnection)
{
    TTempDir dir;
    TDbConnectionParams params;
    params.Provider = QStringLiteral("SQLite");
    params.Database = dir.Path() + QStringLiteral("/praca.db");
    QString error;
    ASSERT_TRUE(TdmDatabase::CreateSQLiteDatabase(params.Database, error)) << error.toStdString();
    int answer = 0;
    // A default thread id equals that of no running thread, so if the inner work never ran, inner
    // would differ from outer and the test would fail.
    std::thread::id inner, outer;
    TAppBackgroundWork::Run(QStringLiteral("Praca"), [&](const TAppWorkProgress&) {
        outer = std::this_thread::get_id();
        TAppBackgroundWork::Run(QStringLiteral("Zagnieżdżona"), [&](const TAppWorkProgress& AProgress) {
            inner = std::this_thread::get_id();
            AProgress(QStringLiteral("ignorowany"));
        });
        // The connection is made, used and freed inside the work, so it never crosses to the main
        // thread.
        std::unique_ptr<TDbConnection> connection = TdmDatabase::NewConnection(params);
        TDbQuery(*connection, QStringLiteral("CREATE TABLE t (a INTEGER)")).ExecSQL();
        TDbQuery(*connection, QStringLiteral("INSERT INTO t VALUES (42)")).ExecSQL();
        TDbQuery q(*connection);
        q.SetSQL(QStringLiteral("SELECT a FROM t"));
        q.Open();
        answer = q.FieldByName(QStringLiteral("a")).AsInteger();
    });
    EXPECT_EQ(inner, outer);
    EXPECT_EQ(answer, 42);
}

TEST(AppBackgroundWorkTest, PrzerwijAsksACancellableWorkToStopAndOnlyThatWork)
{
    QMainWindow main;
    main.show();
    QString stepAfterCancel;
    // Starts as true, so the last check also fails when the window of the plain work was never
    // seen.
    bool plainHasButton = true;
    QTimer probe;
    probe.setInterval(20);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* f = qobject_cast<TfrmAppBackgroundWork*>(w); f && f->isVisible()) {
                if (!f->CancelButton()) {
                    plainHasButton = false;
                    continue;
                }
                if (f->CancelButton()->isEnabled()) {
                    f->CancelButton()->click();
                    // click() runs the connected slots before it returns, so the step read here is
                    // already the one set by the press.
                    stepAfterCancel = f->StepText();
                }
            }
    });
    probe.start();
    bool stoppedByRequest = false;
    EXPECT_THROW(TAppBackgroundWork::Run(QStringLiteral("Pobieranie"), [&](const TAppWorkProgress&) {
        // Far longer than any test may take unless the request arrives.
        for (int i = 0; i < 3000 && !WorkCancelRequested(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        stoppedByRequest = WorkCancelRequested();
        // Stopping is cooperative: the request only sets what the work polls, and the work itself
        // ends by throwing.
        throw EBackgroundTestError(QStringLiteral("Przerwano."));
    }, QString(), QString(), true), EBackgroundTestError);
    // The loop also ends by itself after 3000 rounds of 10 ms, about 30 seconds, and throws the
    // same exception, so only this flag tells a request from a run that timed out.
    EXPECT_TRUE(stoppedByRequest);
    EXPECT_EQ(stepAfterCancel, TAppBackgroundWork::CancellingStepText());
    EXPECT_FALSE(WorkCancelRequested()) << "the request belongs to the work's thread";

    // The probe is still running and needs a visible window, hence a sleep long enough for one to
    // open.
    TAppBackgroundWork::Run(QStringLiteral("Praca"), [](const TAppWorkProgress&) {
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
    });
    probe.stop();
    EXPECT_FALSE(plainHasButton) << "a work without cancel has no Przerwij";
    EXPECT_TRUE(main.isEnabled());
}

// The action stays on the main thread and its exchanges go to a worker: a silent server leaves the event
// loop running, "Przerwij" ends the exchange, and the scope's later exchanges end at once, unsent.
TEST(AppNetworkScopeTest, ExchangesRunOffTheMainThreadAndPrzerwijStopsTheRestOfTheScope)
{
    QMainWindow main;
    main.show();
    TLoopbackHttpServer quick(QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok"));
    TLoopbackTrickleServer silent(1, 60000);
    THttpRequest waiting;
    waiting.Url = QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(silent.Port()));
    // With a minute to wait for an answer, the early end of the exchange comes from the press and
    // not from a timeout.
    waiting.ResponseTimeoutMs = 60000;

    {
        TAppNetworkScope network(QStringLiteral("Wysyłka"), QStringLiteral("Wysyłanie pliku..."));
        EXPECT_EQ(THttpClient::Get(QUrl(QStringLiteral("http://127.0.0.1:%1/a").arg(quick.Port()))).Body, QByteArray("ok"));
        EXPECT_FALSE(network.Cancelled());

        {
            // Has to exist before Send, since this function does not continue until the exchange
            // has ended.
            TAppPrzerwijPresser presser(800);
            EXPECT_THROW(THttpClient::Send(waiting), ENetCancelled);
            // Stops the test here, because the checks below read what was noted at the press.
            ASSERT_TRUE(presser.Pressed()) << "no progress window";
            EXPECT_EQ(presser.StepAtPress(), QStringLiteral("Wysyłanie pliku..."));
            EXPECT_TRUE(presser.ThreadWentOn()) << "the main thread's timer stood still: " << presser.TicksBeforePress() << " ticks";
            EXPECT_TRUE(presser.EndedThePressedWork()) << presser.SincePress() << " ms after the press";
        }
        EXPECT_TRUE(network.Cancelled());

        EXPECT_THROW(THttpClient::Get(QUrl(QStringLiteral("http://127.0.0.1:%1/b").arg(quick.Port()))), ENetCancelled);
        // The one request is "/a" from before the press; "/b" raised without reaching the server.
        EXPECT_EQ(quick.Requests().size(), 1) << "nothing more was sent after Przerwij";
    }
    // The cancelled state ends with the scope: the same server answers again once the block is
    // left.
    EXPECT_EQ(THttpClient::Get(QUrl(QStringLiteral("http://127.0.0.1:%1/c").arg(quick.Port()))).Body, QByteArray("ok"));
    EXPECT_TRUE(main.isEnabled());
    EXPECT_EQ(TAppBackgroundWork::RunningCount(), 0);
}
