/*
 * Exercises the window that lists the user's questions to support with the chosen thread beside
 * them, next to a tab with the catalogue of answers. Threads are either written straight into a
 * temporary database or downloaded from the fake server. A download is a pair of requests, one for
 * the questions and one for the catalogue, and Busy() stays true until both are done, so the tests
 * wait for it. The asking window and the message dialogs are replaced through process-wide hooks,
 * which the fixture puts back after each test.
 */
#include "server/windows/uAppQuestionsForm.h"

#include "db/testing/FixedSessionUser.h"
#include "platform/widgets/GridView.h"
#include "server/windows/tests/ServerWindowsTestSupport.h"
#include "server/windows/uAppFaqView.h"
#include "server/windows/uAppHtmlView.h"
#include "ui/testing/uAppWindowCatalog.h"
#include "ui/uAppDialogs.h"

#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

TAppQuestionEntry QfEntry(qint32 AId, TAppQuestionSender AFrom, const QString& AContent)
{
    TAppQuestionEntry e;
    e.Id = AId;
    e.From = AFrom;
    e.Author = AFrom == TAppQuestionSender::aqfClient ? QStringLiteral("Anna") : QString();
    // Grows with the id, so later entries of a thread are also later in time: 46083.61 for entry
    // 11 and 46083.62 for entry 12.
    e.CreatedAt = 46083.5 + AId / 100.0;
    e.Content = AContent;
    return e;
}

// A thread of user 7 whose entries come from the given senders in order.
TAppQuestionThread QfThread(qint32 AId, std::initializer_list<TAppQuestionSender> AFrom,
                            TAppQuestionStatus AStatus = TAppQuestionStatus::aqsInProgress, qint32 AAuthor = 7)
{
    // AFrom needs at least one sender, because the last entry is read at the end to fill LastFrom
    // and LastEntryAt.
    TAppQuestionThread t;
    t.Id = AId;
    t.Revision = AId * 10;
    t.Subject = QStringLiteral("Pytanie %1").arg(AId);
    t.Area = QStringLiteral("Księgowość");
    t.Status = AStatus;
    t.AuthorId = AAuthor;
    t.AuthorName = QStringLiteral("Anna Nowak");
    t.CreatedAt = 46083.0 + AId;
    int n = 0;
    for (TAppQuestionSender from : AFrom) {
        ++n;
        // Entry ids are unique across threads of up to nine entries: the second entry of thread 3
        // gets 3 * 10 + 2 = 32. The asterisks let a test see whether Markdown was applied.
        t.Entries.push_back(QfEntry(AId * 10 + n, from, QStringLiteral("Wpis *%1*").arg(n)));
    }
    t.LastFrom = t.Entries.back().From;
    t.LastEntryAt = t.Entries.back().CreatedAt;
    return t;
}

struct TQuestionsContext {
    TTestDatabase Db;
    // Set in the constructor, as the user depends on its argument. An administrator's test must
    // pass true both there and to Settings(), which do not know of each other.
    TSessionUserScope Signed;
    TAppQuestionRepository Store{&Db.Connection(), QStringLiteral("VERBIL")};
    TAppFaqRepository Faq{&Db.Connection(), QStringLiteral("VERBIL")};
    explicit TQuestionsContext(bool AAdmin = false)
        : Signed(std::make_shared<TFixedSessionUser>(AAdmin ? QStringLiteral("admin") : QStringLiteral("anna"), AAdmin, 7))
    {
        Store.CreateSchema();
        Faq.CreateSchema();
    }
    void Fill()
    {
        using S = TAppQuestionSender;
        // For user 7 this gives three threads. Support wrote last in 1 and 3, which makes two new
        // answers. Thread 2 holds two entries of the client and waits for an answer. Thread 4
        // belongs to user 8 and is there to be left out. The 40 equals the highest revision, 4 *
        // 10.
        Store.Apply({QfThread(1, {S::aqfClient, S::aqfQev}, TAppQuestionStatus::aqsAnswered), QfThread(2, {S::aqfClient, S::aqfClient}),
                     QfThread(3, {S::aqfClient, S::aqfQev}, TAppQuestionStatus::aqsClosed), QfThread(4, {S::aqfClient}, TAppQuestionStatus::aqsNew, 8)},
                    40, {}, 30);
        Faq.Apply({SrvMessage(1, 1, QStringLiteral("Jak zamknąć rok?"), QStringLiteral("Krok po kroku."), QStringLiteral("Księgi"))}, 1);
    }
    TAppQuestionSettings Settings(const TMakerServerFake* AFake = nullptr, bool AAdmin = false)
    {
        TAppQuestionSettings s;
        s.Messages.Product = QStringLiteral("verbil");
        s.Messages.UserId = 7;
        s.Messages.Connection = [this]() { return &Db.Connection(); };
        s.IsAdmin = AAdmin;
        s.UserName = QStringLiteral("Anna Nowak");
        s.Areas = {QStringLiteral("Księgowość")};
        // Messages and the question server both point to the same fake, so its request count
        // covers the two halves of a download.
        if (AFake) {
            s.Messages.BaseUrl = AFake->BaseUrl();
            s.Messages.PublicKey = TMakerServerFake::PublicKey();
            s.Server = std::make_shared<TAppQuestionHttpServer>(AFake->BaseUrl());
        }
        return s;
    }
};

ARDENO_APP_WINDOW(AppQuestionsForm, [] {
    auto context = std::make_shared<TQuestionsContext>();
    context->Fill();
    // Opens on the tab of the user's own questions, with 0 for no particular thread.
    auto form = std::make_unique<TfrmAppQuestions>(nullptr, context->Settings(), 1, 0);
    return AppWindowSample(std::move(form), context);
});

class AppQuestionsFormTest : public ::testing::Test {
protected:
    ~AppQuestionsFormTest() override
    {
        // The handler set by a test refers to that test's locals, so it must not stay behind.
        SetAppDialogHandler(nullptr);
        TfrmAppQuestions::AskProc() = SavedAsk;
    }
    // Finds the row by the id in column 0, so the sorting does not matter, and reads the state
    // from column 4. A thread that is not listed gives an empty text, which fails the comparison
    // with any real state.
    static QString State(TfrmAppQuestions& AForm, qint32 AId)
    {
        auto* grid = WindowPart<TGridTableView>(&AForm, QStringLiteral("Questions"));
        for (int r = 0; r < GridRowCount(grid); ++r)
            if (GetGridValue(grid, r, 0).toInt() == AId) return GetGridValue(grid, r, 4).toString();
        return {};
    }
    static QPushButton* Button(TfrmAppQuestions& AForm, const char* AName)
    {
        return WindowPart<QPushButton>(&AForm, QString::fromLatin1(AName));
    }
    // Initialised while the fixture is built, before a test can replace the procedure, so it holds
    // the real one.
    TfrmAppQuestions::TAskProc SavedAsk = TfrmAppQuestions::AskProc();
};

} // namespace

TEST_F(AppQuestionsFormTest, ANewAnswerIsMarkedReadOnlyWhenShownOnTheOwnQuestionsTab)
{
    TQuestionsContext c;
    c.Fill();
    // Page numbers outside the two tabs, here -1 and 2, fall back to the first tab.
    for (int page : {0, -1, 2}) EXPECT_EQ(TfrmAppQuestions(nullptr, c.Settings(), page, 1).ActivePage(), 0);

    int changed = 0;
    TfrmAppQuestions form(nullptr, c.Settings(), 0, 1);
    form.SetOnChanged([&] { ++changed; });
    // Thread 1 is already current, but its tab is hidden, so the answer stays new and nobody is
    // told of a change.
    EXPECT_EQ(form.Current().Id, 1);
    EXPECT_EQ(State(form, 1), QStringLiteral("Nowa odpowiedź"));
    EXPECT_TRUE(form.StatusText().startsWith(QStringLiteral("Pytania: 3, nowe odpowiedzi: 2. Ostatnie pobieranie z serwera QEV: ")));
    EXPECT_EQ(changed, 0);

    // Showing the tab is what marks the thread read. New answers drop from 2 to 1, as thread 3
    // remains, and the callback runs once.
    form.ShowPage(1);
    EXPECT_EQ(State(form, 1), AppQuestionStatusText(TAppQuestionStatus::aqsAnswered));
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(c.Store.UnreadAnswers(), 1);
    EXPECT_TRUE(form.StatusText().startsWith(QStringLiteral("Pytania: 3, nowe odpowiedzi: 1. Ostatnie pobieranie z serwera QEV: ")));

    // An unknown focus selects the first of the list; its id 4 belongs to someone else.
    TfrmAppQuestions mine(nullptr, c.Settings(), 1, 4);
    EXPECT_EQ(mine.Threads().size(), 3u);
    EXPECT_EQ(mine.Current().Id, mine.Threads().front().Id);
    // The last column is kept for administrators, whose test below expects it to be visible.
    EXPECT_TRUE(WindowPart<TGridTableView>(&mine, QStringLiteral("Questions"))->Columns().back()->Visible() == false);
}

TEST_F(AppQuestionsFormTest, TheButtonsFollowTheShownThread)
{
    TQuestionsContext c;
    c.Fill();
    TfrmAppQuestions form(nullptr, c.Settings(), 1, 3);
    EXPECT_EQ(State(form, 3), AppQuestionStatusText(TAppQuestionStatus::aqsClosed));
    EXPECT_FALSE(Button(form, "Reply")->isEnabled());
    EXPECT_EQ(Button(form, "Reply")->toolTip(), QStringLiteral("Pytanie jest zamknięte - zadaj nowe pytanie"));
    EXPECT_FALSE(Button(form, "CloseQuestion")->isEnabled());
    EXPECT_EQ(Button(form, "CloseQuestion")->toolTip(), QStringLiteral("Pytanie jest już zamknięte"));
    EXPECT_TRUE(form.Html().contains(QStringLiteral("Zamknięte")));

    // Two entries of the client without an answer use up the one addition allowed, so Reply is
    // off. Closing needs no answer and stays possible.
    form.OpenThread(2);
    EXPECT_FALSE(Button(form, "Reply")->isEnabled());
    EXPECT_EQ(Button(form, "Reply")->toolTip(), QStringLiteral("Poczekaj na odpowiedź QEV - przed odpowiedzią można dopisać jeden wpis"));
    EXPECT_TRUE(Button(form, "CloseQuestion")->isEnabled());

    // Support wrote last here, so the user may add to the thread again.
    form.OpenThread(1);
    EXPECT_TRUE(Button(form, "Reply")->isEnabled());
    EXPECT_EQ(Button(form, "Reply")->toolTip(), QStringLiteral("Dopisz do wybranego pytania"));

    c.Store.SaveLimit({5, 7, 5, 0});
    // The limit was changed in the store behind the form's back. Opening the thread again makes
    // the buttons read it: 5 used of 5 turns Ask off.
    form.OpenThread(1);
    EXPECT_FALSE(Button(form, "Ask")->isEnabled());
    EXPECT_EQ(Button(form, "Ask")->toolTip(), QStringLiteral("Wykorzystano limit 5 pytań w ciągu 7 dni"));

    // No thread at all: the hint page and a count of none.
    TQuestionsContext empty;
    // This context has its tables but was never filled, so the window starts from an empty store.
    TfrmAppQuestions none(nullptr, empty.Settings(), 1, 0);
    EXPECT_TRUE(none.Html().contains(QStringLiteral("Nie ma jeszcze pytań.")));
    EXPECT_TRUE(none.StatusText().startsWith(QStringLiteral("Pytania: 0, nowe odpowiedzi: 0.")));
    EXPECT_EQ(Button(none, "Reply")->toolTip(), QStringLiteral("Wybierz pytanie z listy"));
}

TEST_F(AppQuestionsFormTest, TheThreadPageEscapesTheUsersTextAndRendersSupportsMarkdown)
{
    TAppQuestionThread t = QfThread(5, {TAppQuestionSender::aqfClient, TAppQuestionSender::aqfQev});
    // A line break, a tag and asterisks in one text: for the client's entry the break becomes a br
    // element, the tag is escaped and the asterisks stay as typed. The same asterisks in the entry
    // from support turn into emphasis.
    t.Entries[0].Content = QStringLiteral("Dwie *linie*\r\n<b>druga</b>");
    t.Entries[1].Content = QStringLiteral("To *ważne*.");
    const QString html = TfrmAppQuestions::ThreadHtml(t, false);
    EXPECT_TRUE(html.contains(QStringLiteral("<p class=\"text\">Dwie *linie*<br>&lt;b&gt;druga&lt;/b&gt;</p>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<em>ważne</em>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<div class=\"entry qev\">")));
    EXPECT_TRUE(html.contains(QStringLiteral(".entry.qev{border-left-color:#1a5fa8")));
    EXPECT_FALSE(html.contains(QStringLiteral("Anna Nowak")));
    EXPECT_FALSE(html.contains(QStringLiteral("usunięcie")));
    // Set after the first page was made, so the deletion date can appear in the administrator's
    // page, together with the author's name.
    t.DeleteAt = 46100;
    const QString admin = TfrmAppQuestions::ThreadHtml(t, true);
    EXPECT_TRUE(admin.contains(QStringLiteral("Nr 5  \u00B7  Księgowość  \u00B7  ") + AppQuestionStatusText(t.Status) +
                               QStringLiteral("  \u00B7  Anna Nowak  \u00B7  usunięcie ")));

    TQuestionsContext c(true);
    c.Fill();
    TfrmAppQuestions form(nullptr, c.Settings(nullptr, true), 1, 0);
    // An administrator also sees thread 4 of user 8.
    EXPECT_EQ(form.Threads().size(), 4u);
    EXPECT_TRUE(WindowPart<TGridTableView>(&form, QStringLiteral("Questions"))->Columns().back()->Visible());
}

TEST_F(AppQuestionsFormTest, AskingClosingAndDownloadingGoThroughTheFake)
{
    TMakerServerFake fake;
    TQuestionsContext c;
    TfrmAppQuestions form(nullptr, c.Settings(&fake), 0, 0);
    int sent = 0;
    form.SetOnSent([&] { ++sent; });

    // Stands in for the modal window: it sends the question directly and returns what the window
    // would, true with the number given by the server.
    TfrmAppQuestions::AskProc() = [&](const TAppQuestionSettings& ASettings, TAppQuestionRepository* AStore, TAppFaqRepository*, bool,
                                      const TAppQuestionThread&, qint32& ASentId) {
        TAppQuestionRequest r;
        r.Subject = QStringLiteral("Bilans");
        r.Area = QStringLiteral("Księgowość");
        r.Content = QStringLiteral("Jak?");
        r.AuthorId = 7;
        ASentId = TAppQuestionUpdater::SendQuestion(ASettings.QuestionServer().get(), ASettings.ProductCode(), AStore->DatabaseId(), r).Id;
        return ASentId != 0;
    };
    form.AskQuestion();
    EXPECT_EQ(form.ActivePage(), 1);
    EXPECT_EQ(sent, 1);
    // AskQuestion has already started a pair of its own. The second press must not add another,
    // which would raise the difference from 2 to 4.
    const int requests = fake.RequestCount();
    form.StartDownload(); // a second press while the pair runs
    ASSERT_TRUE(SrvWaitFor([&] { return !form.Busy(); }));
    EXPECT_EQ(fake.RequestCount() - requests, 2);
    ASSERT_EQ(form.Threads().size(), 1u);
    EXPECT_EQ(form.Current().Id, 1);

    int asked = 0;
    SetAppDialogHandler([&](const TAppDialogOptions& AOptions) {
        ++asked;
        EXPECT_EQ(AOptions.Message,
                  QStringLiteral("Zamknąć pytanie nr 1 „Bilans”? Zamkniętego pytania nie można otworzyć - kolejne sprawy wysyłaj jako nowe pytanie."));
        // The first click is answered with No and the second with Yes, so one handler covers both
        // ways.
        return asked == 1 ? mrNo : mrYes;
    });
    Button(form, "CloseQuestion")->click();
    EXPECT_FALSE(form.Busy());
    // After No the question on the server is untouched, and no request was started.
    EXPECT_EQ(fake.Question(1).value(QStringLiteral("status")).toString(), QStringLiteral("new"));
    Button(form, "CloseQuestion")->click();
    EXPECT_TRUE(form.Busy());
    // Waiting for Busy() alone is not enough: the closed state has to come back into the current
    // thread as well.
    ASSERT_TRUE(SrvWaitFor([&] { return !form.Busy() && form.Current().Status == TAppQuestionStatus::aqsClosed; }));
    // The callback runs for closing as it does for asking, once for each.
    EXPECT_EQ(sent, 2);
    EXPECT_EQ(State(form, 1), AppQuestionStatusText(TAppQuestionStatus::aqsClosed));
}

TEST_F(AppQuestionsFormTest, WhenBothDownloadsFailTheQuestionErrorIsShown)
{
    TMakerServerFake fake;
    TQuestionsContext c;
    TfrmAppQuestions form(nullptr, c.Settings(&fake), 1, 0);
    // The fault stays on for both requests, so two errors compete for the single status line and
    // the one about the questions must win.
    fake.SetFault({EMakerFakeFault::Html});
    form.StartDownload();
    // The form is never shown, so isVisible() would be false in any case. isVisibleTo tells
    // whether the button would appear with the form.
    EXPECT_TRUE(WindowPart<QPushButton>(&form, QStringLiteral("Stop"))->isVisibleTo(&form));
    ASSERT_TRUE(SrvWaitFor([&] { return !form.Busy(); }));
    EXPECT_TRUE(form.StatusIsError());
    EXPECT_TRUE(form.StatusText().startsWith(QStringLiteral("Nie pobrano pytań: "))) << form.StatusText().toStdString();

    // Broken off: nothing of the stopped pair reaches the window afterwards.
    fake.SetFault({EMakerFakeFault::None});
    // Delays the replies so that StopDownload comes while both are still on their way.
    fake.SetReplyDelayMs(300);
    form.StartDownload();
    form.StopDownload();
    EXPECT_FALSE(form.Busy());
    EXPECT_EQ(form.StatusText(), QStringLiteral("Przerwano pobieranie pytań i odpowiedzi."));
    // Twice the delay of the replies, so a late one would have arrived by now and changed the
    // status text.
    QTest::qWait(600);
    EXPECT_EQ(form.StatusText(), QStringLiteral("Przerwano pobieranie pytań i odpowiedzi."));
}
