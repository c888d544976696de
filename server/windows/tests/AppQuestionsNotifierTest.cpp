// The questions notifier over a temporary store and the fake server, with a fake clock: the count of new
// answers on the button and the badge, the tab it opens, and the spacing of the two background downloads.
#include "server/windows/uAppQuestionsForm.h"

#include "ServerWindowsTestSupport.h"
#include "db/testing/FixedSessionUser.h"
#include "db/testing/LogText.h"
#include "platform/rtl/Exception.h"
#include "platform/testing/FakeClock.h"
#include "shell/uAppTaskbarBadge.h"

#include <QAction>
#include <QToolBar>
#include <gtest/gtest.h>

namespace {

// The fields are built in the order they are declared and go in reverse, so Clock is in place
// first and Store can take the connection of Db. Bar is a plain pointer that the destructor
// deletes: a test that deletes it sooner must set it to nullptr.
class AppQuestionsNotifierTest : public ::testing::Test {
protected:
    AppQuestionsNotifierTest()
    {
        // The badge keeps static state shared by all tests in the process, so it is reset here and
        // again in the destructor.
        TAppTaskbarBadge::Reset();
        Store.CreateSchema();
        // Replaces the static window hook, so that opening the window only records the page and
        // calls back at once. The lambda captures this fixture, so the destructor must put the
        // usual opener back before the fixture goes.
        TAppQuestionsNotifier::WindowOpener() = [this](const TAppQuestionSettings&, int APage, qint32, std::function<void()> AOnChanged,
                                                       std::function<void()> AOnSent) {
            Opened << APage;
            if (SendInWindow && AOnSent) AOnSent();
            if (AOnChanged) AOnChanged();
            return true;
        };
    }
    ~AppQuestionsNotifierTest() override
    {
        // The bar goes first, while the store, the database and the server still exist; they are
        // destroyed only after this body ends.
        delete Bar;
        TAppQuestionsNotifier::WindowOpener() = &TfrmAppQuestions::Execute;
        TAppTaskbarBadge::Reset();
    }
    // The product is in lower case here while Store and Ask use VERBIL, so the tests also need
    // both spellings to lead to the same threads. The connection function captures the fixture, so
    // the settings must not outlive it.
    TAppQuestionSettings Settings()
    {
        TAppQuestionSettings s;
        s.Messages.Product = QStringLiteral("verbil");
        s.Messages.UserId = 7;
        s.Messages.Connection = [this]() { return &Db.Connection(); };
        s.Messages.BaseUrl = Fake.BaseUrl();
        s.Messages.PublicKey = TMakerServerFake::PublicKey();
        return s;
    }
    // A question of the user on the server, answered when asked.
    void Ask(bool AAnswered)
    {
        // Sends straight to the fake server, past the notifier, so the local store learns of the
        // question only from a later download. The author 7 matches the signed-in user and
        // Settings. A failed ASSERT here leaves only Ask, not the calling test.
        TAppQuestionRequest r;
        r.Subject = QStringLiteral("Pytanie");
        r.Area = QStringLiteral("Księgowość");
        r.Content = QStringLiteral("Treść");
        r.AuthorId = 7;
        TAppQuestionHttpServer server(Fake.BaseUrl());
        const qint32 id = TAppQuestionUpdater::SendQuestion(&server, QStringLiteral("VERBIL"), Store.DatabaseId(), r).Id;
        ASSERT_NE(id, 0);
        if (AAnswered) Fake.Answer(id, QStringLiteral("Odpowiedź."));
    }
    // Both downloads run in the background, so a test waits here before it reads counts or moves
    // the clock on.
    static bool Idle(TAppQuestionsNotifier* ANotifier)
    {
        return SrvWaitFor([ANotifier] { return !ANotifier->Checking() && !ANotifier->FaqChecking(); });
    }
    // Looks at this moment without waiting: asked right after a check, false means that the check
    // started nothing.
    static bool Busy(TAppQuestionsNotifier* ANotifier) { return ANotifier->Checking() || ANotifier->FaqChecking(); }

    TFakeClock Clock{QDateTime(QDate(2026, 3, 2), QTime(8, 0))};
    TMakerServerFake Fake;
    TTestDatabase Db;
    TSessionUserScope Signed{std::make_shared<TFixedSessionUser>(QStringLiteral("anna"), false, 7)};
    TAppQuestionRepository Store{&Db.Connection(), QStringLiteral("VERBIL")};
    QToolBar* Bar = new QToolBar(QStringLiteral("Pomoc"));
    QList<int> Opened;
    bool SendInWindow = false;
};

} // namespace

TEST_F(AppQuestionsNotifierTest, ThreeNewAnswersShowOnTheButtonAndTheBadgeAndOpenTheOwnQuestions)
{
    EXPECT_EQ(TAppQuestionsNotifier::ThreadsIntervalHours(true), 1);
    EXPECT_EQ(TAppQuestionsNotifier::ThreadsIntervalHours(false), 4);
    try {
        TAppQuestionsNotifier::Attach(nullptr);
        ADD_FAILURE() << "no group";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Pytania i odpowiedzi wymagają menedżera pasków i grupy wstążki."));
    }
    Bar->addAction(QStringLiteral("Wiadomości"));
    TAppQuestionsNotifier* n = TAppQuestionsNotifier::Attach(Bar);
    ASSERT_EQ(Bar->actions().last(), n->Button());
    EXPECT_EQ(n->Button()->text(), QStringLiteral("Pytania i odpowiedzi"));
    n->Button()->trigger();
    EXPECT_TRUE(Opened.isEmpty()) << "nothing before Start";

    for (int i = 0; i < 3; ++i) Ask(true);
    n->Start(Settings());
    // Read before the wait, because the flags are up only while the downloads run.
    EXPECT_TRUE(n->Checking() && n->FaqChecking()) << "a database never checked downloads both at once";
    ASSERT_TRUE(Idle(n));
    EXPECT_EQ(n->Unread(), 3);
    EXPECT_EQ(n->Button()->text(), QStringLiteral("Pytania i odpowiedzi (3)"));
    EXPECT_EQ(TAppTaskbarBadge::TotalCount(), 3);
    EXPECT_TRUE(TAppTaskbarBadge::HintText().contains(QStringLiteral("Nowe odpowiedzi QEV na pytania: 3.")));
    n->Button()->trigger();
    EXPECT_EQ(Opened, QList<int>{1});

    // Marks the answers in the store behind the notifier's back. The next opening must then pick
    // page 0 instead of 1 and bring the badge down from 3 to 0.
    Store.MarkRead(1);
    Store.MarkRead(2);
    Store.MarkRead(3);
    EXPECT_TRUE(TAppTaskbarBadge::RunAction());
    EXPECT_EQ(Opened, (QList<int>{1, 0}));
    EXPECT_EQ(TAppTaskbarBadge::TotalCount(), 0);

    delete Bar;
    // Keeps the fixture's destructor from deleting the bar a second time.
    Bar = nullptr;
    EXPECT_FALSE(TAppTaskbarBadge::HasAction());
}

TEST_F(AppQuestionsNotifierTest, QuestionsComeHourlyWhileOneWaitsAndTheCatalogueEveryFourHours)
{
    TAppQuestionsNotifier* n = TAppQuestionsNotifier::Attach(Bar);
    n->Start(Settings());
    ASSERT_TRUE(Idle(n));
    Clock.AdvanceSeconds(600);
    n->CheckInBackground(false);
    EXPECT_FALSE(Busy(n)) << "ten minutes after both succeeded";

    // Nothing waits: four hours for both.
    for (int tick = 1; tick < 23; ++tick) {
        Clock.AdvanceSeconds(600);
        n->CheckInBackground(false);
        ASSERT_FALSE(Busy(n)) << "tick " << tick;
    }
    // The 24th step since the first downloads: 1 + 22 + 1 steps of 600 s make 14400 s, exactly
    // four hours. Both are due at the limit itself, not only past it.
    Clock.AdvanceSeconds(600);
    n->CheckInBackground(false);
    EXPECT_TRUE(n->Checking() && n->FaqChecking());
    ASSERT_TRUE(Idle(n));

    // A question waits: the next question download an hour later, the catalogue still four.
    Ask(false);
    // The store does not know of the question yet, so the four-hour spacing still holds and one
    // hour is not enough; the check is therefore forced.
    Clock.AdvanceSeconds(3600);
    n->CheckInBackground(true); // brings the waiting thread into the store
    ASSERT_TRUE(Idle(n));
    ASSERT_TRUE(Store.HasWaiting());
    for (int tick = 1; tick < 6; ++tick) {
        Clock.AdvanceSeconds(600);
        n->CheckInBackground(false);
        ASSERT_FALSE(Busy(n)) << "tick " << tick;
    }
    // The sixth step of 600 s makes 3600 s since the forced check, which is the hour allowed while
    // a question waits. The catalogue was last fetched two hours ago at most, so it stays idle.
    Clock.AdvanceSeconds(600);
    n->CheckInBackground(false);
    EXPECT_TRUE(n->Checking());
    EXPECT_FALSE(n->FaqChecking());
    ASSERT_TRUE(Idle(n));

    // A failed attempt still counts: the unreachable server is tried once per interval.
    Fake.SetFault({EMakerFakeFault::Html});
    Clock.AdvanceSeconds(3600);
    n->CheckInBackground(false);
    ASSERT_TRUE(Idle(n));
    EXPECT_FALSE(n->LastResult().Error.isEmpty());
    // Taken once the failed download has ended, so any request counted later would come from a new
    // attempt.
    const int requests = Fake.RequestCount();
    Clock.AdvanceSeconds(600);
    n->CheckInBackground(false);
    EXPECT_FALSE(Busy(n));
    EXPECT_EQ(Fake.RequestCount(), requests);
}

TEST_F(AppQuestionsNotifierTest, ASendInTheWindowForcesBothDownloadsWhenItCloses)
{
    TAppQuestionsNotifier* n = TAppQuestionsNotifier::Attach(Bar);
    n->Start(Settings());
    ASSERT_TRUE(Idle(n));
    Clock.AdvanceSeconds(600);
    // -1 names no page; with nothing unread both calls end on page 0. Only ten minutes have
    // passed, so a download could start only because of a send.
    n->ShowWindow(-1);
    EXPECT_FALSE(Busy(n)) << "nothing sent";
    SendInWindow = true;
    n->ShowWindow(-1);
    EXPECT_TRUE(n->Checking() && n->FaqChecking());
    ASSERT_TRUE(Idle(n));
    EXPECT_EQ(Opened, (QList<int>{0, 0}));

    // Without a database nothing is counted or downloaded.
    TAppQuestionSettings none = Settings();
    none.Messages.Connection = nullptr;
    // A second Start on the same notifier replaces its settings.
    n->Start(none);
    EXPECT_FALSE(Busy(n));
    EXPECT_EQ(n->Unread(), 0);
}

TEST_F(AppQuestionsNotifierTest, StartRemovesThreadsPastTheirRemovalAndSaysHowMany)
{
    TAppQuestionThread t;
    t.Id = 9;
    t.Revision = 1;
    t.Subject = QStringLiteral("Stare");
    t.Area = QStringLiteral("Kadry");
    t.Status = TAppQuestionStatus::aqsClosed;
    t.AuthorId = 7;
    t.CreatedAt = t.LastEntryAt = 46000;
    t.DeleteAt = Now() + 3;
    Store.Apply({t}, 1, {}, 30);
    ASSERT_EQ(Store.Count(), 1);
    // Removal was due after three days and four pass, so the thread is one day overdue. The clock
    // must move before Start, which does the removing.
    Clock.AdvanceDays(4);
    TAppQuestionsNotifier* n = TAppQuestionsNotifier::Attach(Bar);
    n->Start(Settings());
    // Checked before waiting for the downloads: the removal is finished when Start returns.
    EXPECT_EQ(Store.Count(), 0);
    EXPECT_FALSE(TestLogLines(QStringLiteral("Pytania do QEV: usunięto 1 pytań po terminie usunięcia.")).isEmpty());
    ASSERT_TRUE(Idle(n));
}
