// The maker's news in the main window: the button in "Pomoc" with its count, the badge, the notices, and the
// important message opened by itself once per run and user, all over the loopback fake of the server.

#include "AppTestSupport.h"
#include "refdata/schemas/uLicenseSignature.h"
#include "server/testing/uMakerServerFake.h"
#include "server/uAppMessageRepository.h"
#include "server/windows/uAppMessagesForm.h"
#include "server/windows/uAppNotices.h"
#include "server/windows/uAppQuestionAskForm.h"
#include "server/windows/uAppQuestionsForm.h"
#include "ui/testing/uAppWindowParts.h"
#include "shell/uAppTaskbarBadge.h"

namespace {

// Both messages and the server settings are in place before a test calls OpenMain, so the window
// finds two unread messages from its first download on. Each test arms its watcher for the message
// window before opening the main window.
class MakerNewsWiringTest : public AppTest {
protected:
    void SetUp() override
    {
        // The base goes first because the parameters below are written through the session's
        // database.
        AppTest::SetUp();
        // The badge is static and outlives a test, so it is reset on both sides: a count left by
        // one test would falsify TotalCount in the next.
        TAppTaskbarBadge::Reset();
        TProgramParameters params(&Session.Database->UniConnection());
        params.SetString(QStringLiteral("schematy.serwer_adres"), Fake.BaseUrl());
        params.SetString(QStringLiteral("schematy.klucz_publiczny"), TLicenseSignature::Base64UrlEncode(TMakerServerFake::PublicKey()));
        QJsonObject important = TMakerServerFake::Element(11, 1, QStringLiteral("Zmiana składek"), QStringLiteral("Treść."), QStringLiteral("Kadry"),
                                                          QStringLiteral("2026-02-01T09:00:00"));
        // Only message 11 carries the flag. Message 12 is newer but ordinary, so a window that
        // opens on 11 was chosen by importance and not by date.
        important.insert(QStringLiteral("important"), true);
        Fake.Put(QStringLiteral("messages"), important);
        Fake.Put(QStringLiteral("messages"), TMakerServerFake::Element(12, 2, QStringLiteral("Nowy poradnik")));
    }
    void TearDown() override
    {
        // The badge is cleared after the base teardown, so anything that teardown still writes to
        // it is wiped too.
        AppTest::TearDown();
        TAppTaskbarBadge::Reset();
    }
    // Finds the tab by its text, then the group inside it by its title, as both are called
    // "Pomoc". Null when either is absent.
    QToolBar* HelpGroup() const
    {
        for (int i = 0; i < Main->Ribbon()->count(); ++i)
            if (Main->Ribbon()->tabText(i) == QStringLiteral("Pomoc"))
                for (QToolBar* bar : TAppRibbonLayout::GroupBars(Main->Ribbon()->widget(i)))
                    if (bar->windowTitle() == QStringLiteral("Pomoc")) return bar;
        return nullptr;
    }
    // Matched by prefix because the count is appended to the text, as in "Pytania i odpowiedzi
    // (3)".
    QAction* QuestionsButton() const
    {
        for (QAction* a : TAppRibbonLayout::ItemsOf(HelpGroup()))
            if (a->text().startsWith(QStringLiteral("Pytania i odpowiedzi"))) return a;
        return nullptr;
    }
    QAction* NewsButton() const
    {
        for (QAction* a : TAppRibbonLayout::ItemsOf(HelpGroup()))
            if (a->text().startsWith(QStringLiteral("Wiadomości"))) return a;
        return nullptr;
    }
    // The important message as the window opened by itself shows it; closed again.
    std::shared_ptr<bool> WatchPopup(qint32& AShownId, bool& ARead)
    {
        // The two results are captured by reference, so the caller's variables must live until the
        // watcher has run. Read is taken while the window is showing, so true means that opening
        // the message already marked it.
        return OnModal<TfrmAppMessages>([&AShownId, &ARead](TfrmAppMessages* AForm) {
            AShownId = AForm->Current().Id;
            ARead = AForm->Current().Read;
        });
    }
    // A member, so the server still answers while TearDown closes the program and goes away only
    // with the fixture.
    TMakerServerFake Fake;
};

// The unread count goes from 2 to 1 when message 11 opens by itself. Then the same user is
// initialized again, another user signs in, and finally the button is used.
TEST_F(MakerNewsWiringTest, TheNewsAreCountedShownOnTheBarsAndTheImportantOneOpensOncePerUser)
{
    qint32 shownId = 0;
    bool read = false;
    auto popup = WatchPopup(shownId, read);
    OpenMain();
    // The button is looked up anew at each poll, and a missing one counts as not ready yet.
    ASSERT_TRUE(QTest::qWaitFor([&] { return NewsButton() && NewsButton()->text() == QStringLiteral("Wiadomości (2)"); }, 10000))
        << (NewsButton() ? NewsButton()->text().toStdString() : "no button");
    const QList<QAction*> help = TAppRibbonLayout::ItemsOf(HelpGroup());
    EXPECT_EQ(help.value(0)->text(), QStringLiteral("O programie"));
    EXPECT_EQ(help.value(help.size() - 2), NewsButton()) << "at the end of the group, before the questions";
    EXPECT_EQ(TAppRibbonLayout::RoleOf(HelpGroup(), NewsButton()), rirMain);
    EXPECT_EQ(TAppTaskbarBadge::TotalCount(), 2);
    EXPECT_EQ(TAppTaskbarBadge::HintText(), QStringLiteral("Nieprzeczytane wiadomości od QEV: 2."));
    TAppNoticePanel* notice = TAppNoticePanel::Find(Main->statusBar());
    ASSERT_TRUE(notice);
    QLabel* shown = WindowPart<QLabel>(Main->statusBar(), "AppNoticePanel");
    EXPECT_EQ(shown->text(), QStringLiteral("Nowe wiadomości od QEV: 2"));
    EXPECT_TRUE(shown->toolTip().endsWith(QStringLiteral("Kliknij, aby otworzyć."))) << shown->toolTip().toStdString();
    EXPECT_TRUE(Main->windowTitle().startsWith(QStringLiteral("(2) "))) << Main->windowTitle().toStdString();

    // The checks for 2 have to stand before this wait: once 11 has been shown it is read, and the
    // count drops to 1.
    ASSERT_TRUE(QTest::qWaitFor([&] { return *popup; }, 8000)) << "no window opened by itself";
    EXPECT_EQ(shownId, 11);
    EXPECT_TRUE(read);
    ASSERT_TRUE(QTest::qWaitFor([&] { return NewsButton()->text() == QStringLiteral("Wiadomości (1)"); }, 3000));
    EXPECT_EQ(shown->text(), QStringLiteral("Nowe wiadomości od QEV: 1"));

    // Once per run and user: marked unread again, it does not open by itself for the same user.
    TAppMessageRepository(&Session.Database->UniConnection(), QStringLiteral("VERBIL")).SetRead(11, Session.User.Id, false);
    qint32 againId = 0;
    bool againRead = false;
    // This one watcher serves both halves: it must stay unfired through the first Initialize and
    // then catch the window opened for the other user.
    auto again = WatchPopup(againId, againRead);
    Main->Initialize(Session);
    // An absence cannot be polled for, so a fixed time passes before the flag is checked.
    QTest::qWait(2600);
    EXPECT_FALSE(*again);

    // Another user signs in: it opens for him.
    SignInStoredClerk({});
    Main->Initialize(Session);
    ASSERT_TRUE(QTest::qWaitFor([&] { return *again; }, 8000));
    EXPECT_EQ(againId, 11);

    // The button opens the window too.
    qint32 clickedId = -1;
    bool clickedRead = false;
    auto clicked = WatchPopup(clickedId, clickedRead);
    // The window is modal, so trigger returns only after the watcher has closed it and the flag
    // can be read without waiting.
    NewsButton()->trigger();
    EXPECT_TRUE(*clicked);
    EXPECT_EQ(clickedId, 12) << "the newest first";
}

TEST_F(MakerNewsWiringTest, NewAnswersShowOnTheQuestionsButtonAndAQuestionIsAskedByKeys)
{
    TAppQuestionRepository store(&Session.Database->UniConnection(), QStringLiteral("VERBIL"));
    // The schema has to exist before DatabaseId is asked for in the loop.
    store.CreateSchema();
    TAppQuestionHttpServer server(Fake.BaseUrl());
    // The questions go straight to the server and are answered there before the window opens, so
    // the button's 3 has to come from a download.
    for (int i = 1; i <= 3; ++i) {
        TAppQuestionRequest r;
        r.Subject = QStringLiteral("Pytanie %1").arg(i);
        r.Area = QStringLiteral("Księgowość");
        r.Content = QStringLiteral("Treść");
        r.AuthorId = Session.User.Id;
        const qint32 id = TAppQuestionUpdater::SendQuestion(&server, QStringLiteral("VERBIL"), store.DatabaseId(), r).Id;
        ASSERT_NE(id, 0);
        Fake.Answer(id, QStringLiteral("Odpowiedź."));
    }
    // The watcher has no checks of its own; it clears away the important message, which would
    // otherwise block the questions window.
    auto popup = OnModal<TfrmAppMessages>([](TfrmAppMessages*) {});
    OpenMain();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QuestionsButton() && QuestionsButton()->text() == QStringLiteral("Pytania i odpowiedzi (3)"); }, 10000))
        << (QuestionsButton() ? QuestionsButton()->text().toStdString() : "no button");
    EXPECT_EQ(TAppRibbonLayout::ItemsOf(HelpGroup()).last(), QuestionsButton());
    EXPECT_TRUE(TAppTaskbarBadge::HintText().contains(QStringLiteral("Nowe odpowiedzi QEV na pytania: 3.")));
    // The important news message opens by itself first; it is closed by the watcher.
    EXPECT_TRUE(QTest::qWaitFor([&] { return *popup; }, 8000));

    // The button opens the own questions; a question asked there by keys is listed after the download.
    int page = -1;
    size_t listed = 0;
    // Starts as a valid false flag, so the check at the end can read it even if the questions
    // window never opened. The outer watcher replaces it.
    auto asked = std::make_shared<bool>(false);
    auto window = OnModal<TfrmAppQuestions>([&](TfrmAppQuestions* AForm) {
        page = AForm->ActivePage();
        // Armed before the key press on "Ask", which opens a second modal window on top of the
        // first.
        asked = OnModal<TfrmAppQuestionAsk>([](TfrmAppQuestionAsk* AAsk) {
            QWidget* subject = QApplication::focusWidget();
            ASSERT_TRUE(subject);
            QTest::keyClicks(subject, QStringLiteral("Bilans otwarcia"));
            QTest::keyClick(subject, Qt::Key_Tab);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Jak go wprowadzic?"));
            // Two steps back from the content pass the area and end on the subject, so Enter is
            // pressed there and not in the content field.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            // The pointer turns null if the window is deleted, so the wait ends whether it was
            // hidden or destroyed.
            QPointer<TfrmAppQuestionAsk> ask(AAsk);
            EXPECT_TRUE(QTest::qWaitFor([&] { return !ask || !ask->isVisible(); }, 10000)) << (ask ? ask->StatusText().toStdString() : "");
        });
        QTest::keyClick(WindowPart<QPushButton>(AForm, QStringLiteral("Ask")), Qt::Key_Space);
        // Three questions from the loop plus the one just asked make 4; waiting for Busy to end as
        // well lets the download finish before the size is read.
        EXPECT_TRUE(QTest::qWaitFor([&] { return AForm->Threads().size() == 4 && !AForm->Busy(); }, 10000));
        listed = AForm->Threads().size();
    });
    QuestionsButton()->trigger();
    EXPECT_TRUE(*window);
    EXPECT_EQ(page, 1);
    EXPECT_TRUE(*asked);
    EXPECT_EQ(listed, 4u);
    // The loop took the numbers 1 to 3 on the server, so the question typed by keys is number 4.
    EXPECT_EQ(Fake.Question(4).value(QStringLiteral("subject")).toString(), QStringLiteral("Bilans otwarcia"));
}

} // namespace
