// The ribbon notifier over a temporary store and the fake server, with a fake clock: the count on the button
// and the badge, the spacing of background checks, and important messages opened when no dialog is open.
#include "server/windows/uAppMessagesForm.h"

#include "ServerWindowsTestSupport.h"
#include "db/testing/LogText.h"
#include "platform/testing/FakeClock.h"
#include "shell/uAppTaskbarBadge.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <gtest/gtest.h>

namespace {

QString NtU(const char* AText)
{
    return QString::fromUtf8(AText);
}

// The tests swap the static window opener for a recorder, so no window appears and Opened holds
// the message ids in the order they were asked for. The badge and the opener are shared by the
// whole process, which is why both are put back after each test.
class AppMessagesNotifierTest : public ::testing::Test {
protected:
    AppMessagesNotifierTest()
    {
        TAppTaskbarBadge::Reset();
        TAppMessagesNotifier::WindowOpener() = [this](const TAppMessageSettings& ASettings, qint32 AId, std::function<void()> AOnChanged) {
            // Id 0 stands for the window opened without a chosen message. It is recorded too, but
            // has no read mark to set.
            Opened << AId;
            // What the window does on opening a message: its read mark, then the callback.
            if (AId != 0) TAppMessageRepository(ASettings.Database(), ASettings.Product).SetRead(AId, ASettings.UserId, true);
            if (AOnChanged) AOnChanged();
            return true;
        };
    }
    ~AppMessagesNotifierTest() override
    {
        // Deleted in the destructor's body, while the fake server, the store and Opened still
        // exist, since members are destroyed after it. A test that deletes the bar itself must set
        // Bar to null, which makes this a no-op.
        delete Bar;
        TAppMessagesNotifier::WindowOpener() = &TfrmAppMessages::Execute;
        TAppTaskbarBadge::Reset();
    }
    int BadgeCount() const { return TAppTaskbarBadge::TotalCount(); }
    // True means that the check ended in time, not that it succeeded. Failures are told apart by
    // LastResult().
    bool Checked(TAppMessagesNotifier* ANotifier) { return SrvWaitFor([ANotifier] { return !ANotifier->Checking(); }); }

    TFakeClock Clock{QDateTime(QDate(2026, 3, 2), QTime(8, 0))};
    TMakerServerFake Fake;
    TSwStore Data;
    QToolBar* Bar = new QToolBar(QStringLiteral("Pomoc"));
    QList<qint32> Opened;
};

TEST_F(AppMessagesNotifierTest, AttachNeedsAGroupAndNothingOpensBeforeStart)
{
    // Caught by hand instead of with EXPECT_THROW, because the message is compared as well.
    try {
        TAppMessagesNotifier::Attach(nullptr);
        ADD_FAILURE() << "no group";
    } catch (const EArgumentException& e) {
        EXPECT_EQ(e.Message(), NtU("Wiadomości wymagają menedżera pasków i grupy wstążki."));
    }
    Bar->addAction(QStringLiteral("O programie"));
    TAppMessagesNotifier* n = TAppMessagesNotifier::Attach(Bar);
    ASSERT_EQ(Bar->actions().size(), 2);
    EXPECT_EQ(Bar->actions().last(), n->Button()) << "at the end of the group";
    EXPECT_EQ(n->Button()->text(), NtU("Wiadomości"));
    n->Button()->trigger();
    // The badge has its action from Attach on, so RunAction returns true, yet before Start neither
    // it nor the button reaches the opener.
    TAppTaskbarBadge::SetCount(QStringLiteral("Wiadomosci"), 1, QString());
    EXPECT_TRUE(TAppTaskbarBadge::RunAction());
    EXPECT_TRUE(Opened.isEmpty());
}

TEST_F(AppMessagesNotifierTest, CountsOnTheButtonAndTheBadgeAndOpensTheImportantOnesOncePerUser)
{
    Fake.Put(QStringLiteral("messages"), SwImportant(TMakerServerFake::Element(7, 3, NtU("Ważna starsza"), {}, {}, "2026-02-01T10:00:00")));
    Fake.Put(QStringLiteral("messages"), SwImportant(TMakerServerFake::Element(8, 4, NtU("Ważna nowsza"))));
    Fake.Put(QStringLiteral("messages"), TMakerServerFake::Element(9, 5, NtU("Zwykła")));
    TAppMessagesNotifier* n = TAppMessagesNotifier::Attach(Bar);
    n->Start(Data.Settings(1, &Fake));
    EXPECT_TRUE(n->Checking()) << "a store never checked is due at once";
    ASSERT_TRUE(Checked(n));
    EXPECT_TRUE(n->LastResult().Error.isEmpty()) << n->LastResult().Error.toStdString();
    // The ordinary message 9 counts as unread like the two important ones, but it is never a
    // candidate for opening.
    EXPECT_EQ(n->Unread(), 3);
    EXPECT_EQ(n->Button()->text(), NtU("Wiadomości (3)"));
    EXPECT_EQ(BadgeCount(), 3);
    EXPECT_EQ(TAppTaskbarBadge::HintText(), NtU("Nieprzeczytane wiadomości od QEV: 3."));
    EXPECT_EQ(n->PendingImportant(), 7) << "the oldest first";

    // A dialog open: the message waits, and opens once the dialog is gone.
    QDialog dialog;
    // exec() blocks, so the attempt under an open dialog has to come from a timer inside its loop.
    // At 300 ms it runs well before the 2 s timer of the notifier, so Opened is still empty after
    // exec().
    QTimer::singleShot(300, &dialog, [&] {
        EXPECT_FALSE(n->ShowImportantIfIdle());
        dialog.reject();
    });
    dialog.exec();
    EXPECT_TRUE(Opened.isEmpty());
    EXPECT_TRUE(SrvWaitFor([&] { return !Opened.isEmpty(); }, 4000)) << "the 2 s timer opens it";
    EXPECT_EQ(Opened, QList<qint32>{7});
    // The opener marked 7 as read and ran the callback, which recounted: 3 - 1 = 2.
    EXPECT_EQ(n->Unread(), 2);
    EXPECT_EQ(n->PendingImportant(), 0) << "the next one waits for the next check or start";

    // Marked unread again, it is not opened again in this run for this user; another user gets it.
    Data.Store.SetRead(7, 1, false);
    // Message 7 is unread again, but it was already opened for user 1, so the pending one is 8.
    n->Start(Data.Settings(1, &Fake));
    EXPECT_EQ(n->PendingImportant(), 8);
    EXPECT_TRUE(n->ShowImportantIfIdle());
    // Nothing is left for user 1: 8 has just been opened, and 7 is unread but not offered twice.
    EXPECT_FALSE(n->ShowImportantIfIdle());
    // Read marks belong to a user. User 2 has read nothing, so all three count and the order
    // starts from 7 again.
    n->Start(Data.Settings(2, &Fake));
    EXPECT_EQ(n->PendingImportant(), 7);
    EXPECT_EQ(n->Unread(), 3);

    n->Button()->trigger();
    EXPECT_EQ(Opened.last(), 0);

    delete Bar;
    // Keeps the destructor from deleting the bar a second time.
    Bar = nullptr;
    EXPECT_EQ(BadgeCount(), 0);
    EXPECT_EQ(TAppTaskbarBadge::HintText(), QString());
    TAppTaskbarBadge::SetCount(QStringLiteral("Wiadomosci"), 1, QString());
    EXPECT_FALSE(TAppTaskbarBadge::HasAction());
}

TEST_F(AppMessagesNotifierTest, AFailedCheckWaitsFourHoursAfterTheAttempt)
{
    Fake.Put(QStringLiteral("messages"), SwImportant(TMakerServerFake::Element(7, 3, NtU("Ważna"))));
    Fake.SetFault(TMakerFakeFault(EMakerFakeFault::Blank));
    TAppMessagesNotifier* n = TAppMessagesNotifier::Attach(Bar);
    n->Start(Data.Settings(1, &Fake));
    ASSERT_TRUE(Checked(n));
    EXPECT_FALSE(n->LastResult().Error.isEmpty());
    EXPECT_FALSE(TestLogLines(n->LastResult().Summary()).isEmpty());
    EXPECT_EQ(n->Unread(), 0);
    EXPECT_EQ(n->PendingImportant(), 0);
    EXPECT_EQ(Fake.RequestCount(), 1);

    Fake.SetFault(TMakerFakeFault());
    // Three hours make 10800 s, short of the 14400 s that must pass, so no request is added. The
    // fourth step lands on exactly four hours and the check starts, so the limit itself is already
    // due.
    for (int hour = 1; hour <= 3; ++hour) {
        Clock.AdvanceSeconds(3600);
        n->CheckInBackground(false);
        EXPECT_FALSE(n->Checking()) << "hour " << hour;
    }
    EXPECT_EQ(Fake.RequestCount(), 1);
    Clock.AdvanceSeconds(3600);
    n->CheckInBackground(false);
    EXPECT_TRUE(n->Checking());
    ASSERT_TRUE(Checked(n));
    EXPECT_EQ(n->Unread(), 1);
    EXPECT_EQ(n->PendingImportant(), 7);

    // A check that succeeded: the next one is four hours after it; forced, at once.
    Clock.AdvanceSeconds(3600);
    n->CheckInBackground(false);
    EXPECT_FALSE(n->Checking());
    n->CheckInBackground(true);
    EXPECT_TRUE(n->Checking());
    ASSERT_TRUE(Checked(n));
}

TEST_F(AppMessagesNotifierTest, WithoutADatabaseNothingIsCountedOrChecked)
{
    TAppMessagesNotifier* n = TAppMessagesNotifier::Attach(Bar);
    TAppMessageSettings settings = Data.Settings(1, &Fake);
    // The rest of the settings stay valid, so the missing connection alone must stop the count and
    // the check.
    settings.Connection = [] { return nullptr; };
    n->Start(settings);
    EXPECT_FALSE(n->Checking());
    EXPECT_EQ(n->Unread(), 0);
    EXPECT_EQ(Fake.RequestCount(), 0);
    n->Button()->trigger();
    EXPECT_EQ(Opened, QList<qint32>{0}) << "the window reports the missing connection itself";
}

} // namespace
