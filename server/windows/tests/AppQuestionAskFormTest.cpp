/*
 * Exercises the window that asks a new question or adds to an existing one, over a temporary
 * database and a fake server. One context holds the signed-in user, the question store and the
 * catalogue of answers. A test builds a form over it, fills the fields found by object name and
 * reads the outcome from the form. Send returns while the request is still running, so the tests
 * wait for Sending() to turn false before they look at the result. The document shower and the
 * link opener are static hooks, replaced for a moment and put back within the same test.
 */
#include "server/windows/uAppQuestionAskForm.h"

#include "db/testing/FixedSessionUser.h"
#include "db/uProgramParameters.h"
#include "platform/widgets/GridView.h"
#include "server/windows/tests/ServerWindowsTestSupport.h"
#include "ui/testing/uAppWindowCatalog.h"
#include "server/windows/uAppHtmlView.h"
#include "ui/uAppTheme.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QThreadPool>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

namespace {

// A store with a catalogue of seven similar entries and settings pointed at the fake when it is given.
struct TAskContext {
    // Declared first so that it is destroyed last: both repositories below keep working on its
    // connection.
    TTestDatabase Db;
    // The id 7 matches UserId in Settings(), so the signed-in user and the one in the settings are
    // the same person.
    TSessionUserScope Signed{std::make_shared<TFixedSessionUser>(QStringLiteral("anna"), false, 7)};
    TAppQuestionRepository Store{&Db.Connection(), QStringLiteral("VERBIL")};
    TAppFaqRepository Faq{&Db.Connection(), QStringLiteral("VERBIL")};
    TAskContext()
    {
        // The tables must exist before Apply writes the catalogue.
        Store.CreateSchema();
        Faq.CreateSchema();
        TAppMessages items;
        // Seven entries with nearly the same title all fit one search, which is more than the five
        // suggestions the form shows. The cut to five can therefore be seen.
        for (int i = 1; i <= 7; ++i)
            items.push_back(SrvMessage(i, 1, QStringLiteral("Zamknięcie roku, krok %1").arg(i), QStringLiteral("Odpowiedź %1.").arg(i),
                                       QStringLiteral("Księgi")));
        Faq.Apply(items, 1);
    }
    TAppQuestionSettings Settings(const TMakerServerFake* AFake = nullptr)
    {
        TAppQuestionSettings s;
        s.Messages.Product = QStringLiteral("verbil");
        s.Messages.UserId = 7;
        // Captures the context, so the context has to outlive the settings and any form made from
        // them.
        s.Messages.Connection = [this]() { return &Db.Connection(); };
        s.UserName = QStringLiteral("Anna Nowak");
        s.AppVersion = QStringLiteral("1.0");
        s.Areas = {QStringLiteral("Księgowość"), QStringLiteral("Kadry")};
        // Without a fake no server is set, which suits the tests that stop before sending.
        if (AFake) s.Server = std::make_shared<TAppQuestionHttpServer>(AFake->BaseUrl());
        return s;
    }
    // A reply takes its subtitle and its first suggestions from these two fields, so no entries
    // are needed.
    TAppQuestionThread Thread() const
    {
        TAppQuestionThread t;
        t.Id = 4;
        t.Subject = QStringLiteral("Zamknięcie roku");
        return t;
    }
};

ARDENO_APP_WINDOW(AppQuestionAsk, [] {
    // Passed on together with the form, which was given raw pointers to the store and the
    // catalogue inside it.
    auto context = std::make_shared<TAskContext>();
    auto form = std::make_unique<TfrmAppQuestionAsk>(nullptr, context->Settings(), &context->Store, &context->Faq, TAppQuestionAskMode::aqmAsk,
                                                     TAppQuestionThread{});
    return AppWindowSample(std::move(form), context);
});

// The reply variant differs in its fields: it has no subject and no area, and shows the thread in
// the subtitle.
ARDENO_APP_WINDOW(AppQuestionAskReply, [] {
    auto context = std::make_shared<TAskContext>();
    auto form = std::make_unique<TfrmAppQuestionAsk>(nullptr, context->Settings(), &context->Store, &context->Faq,
                                                     TAppQuestionAskMode::aqmReply, context->Thread());
    return AppWindowSample(std::move(form), context);
});

class AppQuestionAskFormTest : public ::testing::Test {
protected:
    // A thread is given for a reply only, a new question gets an empty one. The forms are locals
    // of the tests, so they are gone before C is destroyed.
    std::unique_ptr<TfrmAppQuestionAsk> Make(TAppQuestionAskMode AMode, const TMakerServerFake* AFake = nullptr)
    {
        return std::make_unique<TfrmAppQuestionAsk>(nullptr, C.Settings(AFake), &C.Store, &C.Faq, AMode,
                                                    AMode == TAppQuestionAskMode::aqmReply ? C.Thread() : TAppQuestionThread{});
    }
    static QPlainTextEdit* Content(QWidget* AForm) { return WindowPart<QPlainTextEdit>(AForm, QStringLiteral("Content")); }
    static QLabel* Counter(QWidget* AForm) { return WindowPart<QLabel>(AForm, QStringLiteral("Counter")); }
    // For a new question only, as a reply has neither subject nor area. AArea -1 leaves no area
    // chosen, 0 and 1 are the two areas of the settings.
    static void Fill(QWidget* AForm, const QString& ASubject, int AArea, const QString& AContent)
    {
        WindowPart<QLineEdit>(AForm, QStringLiteral("Subject"))->setText(ASubject);
        WindowPart<QComboBox>(AForm, QStringLiteral("Area"))->setCurrentIndex(AArea);
        Content(AForm)->setPlainText(AContent);
    }
    TAskContext C;
};

} // namespace

TEST_F(AppQuestionAskFormTest, TheCounterAndTheChecksFollowTheCleanedContent)
{
    auto form = Make(TAppQuestionAskMode::aqmAsk);
    // Validate reports the first fault in the order subject, area, content, so the first row,
    // lacking both subject and area, names the subject. White space alone is cleaned to 0
    // characters. A line break inside the text counts as one: 3 + 1 + 3 = 7. Exactly 1000
    // characters pass and 1001 do not.
    struct TCase {
        QString Subject;
        int Area;
        QString Content;
        QString Counter;
        bool Error;
        QString Message;
    } cases[] = {
        {{}, -1, QStringLiteral("abc"), QStringLiteral("3 / 1000"), false, QStringLiteral("Wpisz temat pytania.")},
        {QStringLiteral("Rok"), -1, QStringLiteral("abc"), QStringLiteral("3 / 1000"), false, QStringLiteral("Wybierz obszar pytania.")},
        {QStringLiteral("Rok"), 0, QStringLiteral("  \n \n "), QStringLiteral("0 / 1000"), false, QStringLiteral("Wpisz treść.")},
        {QStringLiteral("Rok"), 0, QStringLiteral("abc\ndef"), QStringLiteral("7 / 1000"), false, QString()},
        {QStringLiteral("Rok"), 1, QString(1000, u'x'), QStringLiteral("1000 / 1000"), false, QString()},
        {QStringLiteral("Rok"), 1, QString(1001, u'x'), QStringLiteral("1001 / 1000"), true,
         QStringLiteral("Treść może mieć najwyżej 1000 znaków (wpisano 1001).")},
    };
    // One form serves all the rows, so the counter and its colour must follow every change of the
    // fields. The row over the limit comes last and is still in the form for the Send below.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Counter.toStdString() + " " + c.Message.toStdString());
        Fill(form.get(), c.Subject, c.Area, c.Content);
        EXPECT_EQ(Counter(form.get())->text(), c.Counter);
        // The counter turns to the error colour for length alone. The rows with a missing subject,
        // area or content keep the normal one.
        EXPECT_EQ(Counter(form.get())->palette().color(QPalette::WindowText), c.Error ? ErrorTextColor() : NormalTextColor());
        EXPECT_EQ(form->Validate(), c.Message);
    }
    // A refused input never leaves the window.
    form->Send();
    EXPECT_FALSE(form->Sending());
    EXPECT_TRUE(form->StatusIsError());
    EXPECT_EQ(form->StatusText(), QStringLiteral("Treść może mieć najwyżej 1000 znaków (wpisano 1001)."));
    // The question store is required. The catalogue may be null, as the test of the suggestions
    // shows.
    EXPECT_THROW(TfrmAppQuestionAsk(nullptr, C.Settings(), nullptr, &C.Faq, TAppQuestionAskMode::aqmAsk, {}), Exception);
}

TEST_F(AppQuestionAskFormTest, AnAcceptedQuestionIsSentOnceAndThePrivacyNoteShrinksAfterIt)
{
    TMakerServerFake fake;
    auto form = Make(TAppQuestionAskMode::aqmAsk, &fake);
    EXPECT_TRUE(form->PrivacyFull());
    QLabel* privacy = WindowPart<QLabel>(form.get(), QStringLiteral("Privacy"));
    EXPECT_TRUE(privacy->wordWrap());
    // While the note is shown in full, the tooltip has nothing to add. Once it is shortened, the
    // two differ.
    EXPECT_EQ(privacy->text(), privacy->toolTip());
    // Takes the longest allowed content, so the limit is tried against the server's side as well.
    Fill(form.get(), QStringLiteral("Bilans otwarcia"), 0, QString(1000, u'x'));
    form->Send();
    EXPECT_TRUE(form->Sending());
    EXPECT_FALSE(WindowPart<QPushButton>(form.get(), QStringLiteral("Send"))->isEnabled());
    EXPECT_EQ(form->StatusText(), QStringLiteral("Wysyłanie pytania do serwera QEV..."));
    form->Send(); // ignored while the first runs
    ASSERT_TRUE(SrvWaitFor([&] { return !form->Sending(); }));
    // One question on the server shows that the second Send was dropped and not queued.
    EXPECT_EQ(fake.QuestionCount(), 1);
    EXPECT_EQ(form->SentId(), 1);
    EXPECT_EQ(form->result(), QDialog::Accepted);
    EXPECT_EQ(form->StatusText(), QStringLiteral("Wysłano pytanie nr 1."));
    EXPECT_EQ(fake.Question(1).value(QStringLiteral("subject")).toString(), QStringLiteral("Bilans otwarcia"));

    // The mark that the note was seen lies in the store, so a new form over the same store starts
    // with the short note, which is built from the stored retention days.
    auto next = Make(TAppQuestionAskMode::aqmAsk, &fake);
    EXPECT_FALSE(next->PrivacyFull());
    privacy = WindowPart<QLabel>(next.get(), QStringLiteral("Privacy"));
    EXPECT_EQ(privacy->text(), AppQuestionPrivacyNote(C.Store.RetentionDays()));
    EXPECT_NE(privacy->toolTip(), privacy->text());
}

TEST_F(AppQuestionAskFormTest, ARefusalForTheLimitStoresItAndKeepsTheText)
{
    TMakerServerFake fake;
    // One question is allowed in 7 days, so the first one below uses up the limit and the second
    // is refused.
    fake.SetQuestionLimit(1, 7, QStringLiteral("2026-03-09T10:00:00"));
    {
        auto first = Make(TAppQuestionAskMode::aqmAsk, &fake);
        Fill(first.get(), QStringLiteral("Pierwsze"), 0, QStringLiteral("Treść"));
        first->Send();
        ASSERT_TRUE(SrvWaitFor([&] { return !first->Sending(); }));
        ASSERT_TRUE(first->LastResult().Succeeded());
    }
    // Clears what the first sending may have stored, so the limit read at the end can only come
    // from the refusal.
    C.Store.SaveLimit({});
    auto form = Make(TAppQuestionAskMode::aqmAsk, &fake);
    Fill(form.get(), QStringLiteral("Drugie"), 0, QStringLiteral("Treść drugiego"));
    form->Send();
    ASSERT_TRUE(SrvWaitFor([&] { return !form->Sending(); }));
    EXPECT_FALSE(form->LastResult().Succeeded());
    EXPECT_TRUE(form->StatusIsError());
    EXPECT_EQ(form->StatusText(), form->LastResult().Error);
    // The refusal carried the numbers, and the form saved them although the sending failed.
    EXPECT_EQ(C.Store.Limit().Max, 1);
    EXPECT_EQ(C.Store.Limit().Used, 1);
    // No number, no acceptance, the text kept and the button on again: the user can correct the
    // question or send it later without typing it anew.
    EXPECT_EQ(form->SentId(), 0);
    EXPECT_NE(form->result(), QDialog::Accepted);
    EXPECT_EQ(Content(form.get())->toPlainText(), QStringLiteral("Treść drugiego"));
    EXPECT_TRUE(WindowPart<QPushButton>(form.get(), QStringLiteral("Send"))->isEnabled());
}

TEST_F(AppQuestionAskFormTest, ARepliesWindowSuggestsAtOnceAndEnterInTheSuggestionsOpensOneWithoutSending)
{
    TMakerServerFake fake;
    QStringList opened;
    // A reference to the static hook itself, while keep is a copy of the function to put back.
    auto& shower = TfrmAppQuestionAsk::DocumentShower();
    const auto keep = shower;
    shower = [&](QWidget*, const QString& ATitle, const QString& ASubtitle, const QString&, const QString& AFile) {
        opened << ATitle + u'|' + ASubtitle + u'|' + AFile;
    };
    auto form = Make(TAppQuestionAskMode::aqmReply, &fake);
    EXPECT_EQ(form->SubtitleText(), QStringLiteral("Pytanie nr 4: Zamknięcie roku"));
    // Looked up with findChild, which returns null for a part that does not exist, the expected
    // answer here.
    EXPECT_EQ(form->findChild<QLineEdit*>(QStringLiteral("Subject")), nullptr);
    EXPECT_EQ(form->findChild<QComboBox*>(QStringLiteral("Area")), nullptr);
    // Present as soon as the form is built, with no pause for typing: the subject of the thread
    // fits all seven entries and five are shown.
    EXPECT_EQ(form->Suggestions().size(), 5u);
    EXPECT_EQ(form->Validate(), QStringLiteral("Wpisz treść."));

    auto* grid = WindowPart<TGridTableView>(form.get(), QStringLiteral("Suggestions"));
    LocateGridRow(grid, 3, 0);
    // Return in a dialog usually presses the default button. In the grid it has to open the chosen
    // entry, and the checks for Sending() and for zero requests show that nothing went out.
    QTest::keyClick(grid->Table(), Qt::Key_Return);
    // Put back before opened goes out of scope, as the replacement holds a reference to it.
    shower = keep;
    EXPECT_EQ(opened, QStringList{QStringLiteral("Zamknięcie roku, krok 3|Księgi|pytanie-i-odpowiedz")});
    EXPECT_FALSE(form->Sending());
    EXPECT_EQ(fake.RequestCount(), 0);
}

TEST_F(AppQuestionAskFormTest, TypingRefreshesTheSuggestionsOnceAfterThePause)
{
    auto form = Make(TAppQuestionAskMode::aqmAsk);
    EXPECT_TRUE(form->Suggestions().empty());
    // Three changes 50 ms apart fall within the pause, so some 150 ms after the first one the list
    // is still empty.
    for (const char* text : {"zam", "zamkn", "zamknięcie roku"}) {
        WindowPart<QLineEdit>(form.get(), QStringLiteral("Subject"))->setText(QString::fromUtf8(text));
        QTest::qWait(50);
    }
    EXPECT_TRUE(form->Suggestions().empty());
    ASSERT_TRUE(SrvWaitFor([&] { return !form->Suggestions().empty(); }, 2000));
    EXPECT_EQ(form->Suggestions().size(), 5u);

    // Without a catalogue the update leaves the list empty instead of failing, even for a thread
    // whose subject would have found entries.
    auto plain = std::make_unique<TfrmAppQuestionAsk>(nullptr, C.Settings(), &C.Store, nullptr, TAppQuestionAskMode::aqmReply, C.Thread());
    plain->UpdateSuggestions();
    EXPECT_TRUE(plain->Suggestions().empty());
}

TEST_F(AppQuestionAskFormTest, ExecuteTellsWhetherTheTextMayHaveReachedTheServer)
{
    TMakerServerFake fake;
    // Holds the reply back long enough for the window to be closed while the sending is still
    // running.
    fake.SetReplyDelayMs(400);
    const auto closeWith = [](bool ASend) {
        // Execute blocks in its own event loop, so the steps are queued beforehand. The timer
        // fires once that loop runs, when the form is the active modal window.
        QTimer::singleShot(0, [ASend] {
            auto* form = qobject_cast<TfrmAppQuestionAsk*>(QApplication::activeModalWidget());
            ASSERT_NE(form, nullptr);
            Fill(form, QStringLiteral("Temat"), 0, QStringLiteral("Treść"));
            if (ASend) form->Send();
            form->reject();
        });
    };
    // Starts at -1, so the 0 read later proves that Execute wrote it.
    qint32 id = -1;
    closeWith(false);
    EXPECT_FALSE(TfrmAppQuestionAsk::Execute(C.Settings(&fake), &C.Store, &C.Faq, TAppQuestionAskMode::aqmAsk, {}, id));
    EXPECT_EQ(id, 0);
    closeWith(true);
    // True with id 0 means that the text went out but no number came back. The caller cannot take
    // it for unsent, so a result of true must not be read as a known question.
    EXPECT_TRUE(TfrmAppQuestionAsk::Execute(C.Settings(&fake), &C.Store, &C.Faq, TAppQuestionAskMode::aqmAsk, {}, id));
    EXPECT_EQ(id, 0);
    // The abandoned send may or may not reach the server (it is cancelled with the window, so on a loaded
    // machine it may not start at all); its completion never arrives, so the note stays until a send is seen through.
    ASSERT_TRUE(SrvWaitFor([] { return QThreadPool::globalInstance()->activeThreadCount() == 0; }));
    // Runs the event loop a little longer, so a completion that was still queued would be
    // delivered before PrivacyShown() is read.
    QTest::qWait(100);
    EXPECT_LE(fake.QuestionCount(), 1);
    EXPECT_FALSE(C.Store.PrivacyShown());
}

TEST_F(AppQuestionAskFormTest, TheDataControllerComesFromTheProgramParameters)
{
    TProgramParameters params(&C.Db.Connection());
    // A blank name, even one of spaces, leaves both results empty whatever else is stored. With a
    // name, the address is joined after a comma. The contact is the address kept for personal
    // data, and the general one stands in when that is missing, as in the third row.
    struct TCase {
        QString Name, Address, DataMail, Mail, Controller, Contact;
    } cases[] = {
        {{}, QStringLiteral("ul. Długa 1"), QStringLiteral("rodo@qev.pl"), {}, {}, {}},
        {QStringLiteral("  "), {}, QStringLiteral("rodo@qev.pl"), {}, {}, {}},
        {QStringLiteral("QEV sp. z o.o."), {}, {}, QStringLiteral("biuro@qev.pl"), QStringLiteral("QEV sp. z o.o."), QStringLiteral("biuro@qev.pl")},
        {QStringLiteral("QEV sp. z o.o."), QStringLiteral("ul. Długa 1"), QStringLiteral("rodo@qev.pl"), QStringLiteral("biuro@qev.pl"),
         QStringLiteral("QEV sp. z o.o., ul. Długa 1"), QStringLiteral("rodo@qev.pl")},
    };
    for (const TCase& c : cases) {
        params.SetString(QStringLiteral("pytania.administrator_nazwa"), c.Name);
        params.SetString(QStringLiteral("pytania.administrator_adres"), c.Address);
        params.SetString(QStringLiteral("pytania.administrator_email"), c.DataMail);
        params.SetString(QStringLiteral("pytania.email"), c.Mail);
        // Preset to x, so an empty result shows that the function cleared the variable and did not
        // just leave it alone.
        QString controller = QStringLiteral("x"), contact = QStringLiteral("x");
        AppQuestionDataController(&C.Db.Connection(), controller, contact);
        EXPECT_EQ(controller, c.Controller);
        EXPECT_EQ(contact, c.Contact);
    }
    QString controller = QStringLiteral("x"), contact = QStringLiteral("x");
    AppQuestionDataController(nullptr, controller, contact);
    EXPECT_TRUE(controller.isEmpty() && contact.isEmpty());

    // The note names the stored controller; the button opens the stored page and is off without one.
    auto form = Make(TAppQuestionAskMode::aqmAsk);
    EXPECT_TRUE(WindowPart<QLabel>(form.get(), QStringLiteral("Privacy"))->text().contains(QStringLiteral("QEV sp. z o.o., ul. Długa 1")));
    // No page has been stored yet, so the button has nothing to open.
    EXPECT_FALSE(WindowPart<QPushButton>(form.get(), QStringLiteral("PrivacyMore"))->isEnabled());
    params.SetString(QStringLiteral("pytania.polityka_prywatnosci"), QStringLiteral("https://qev.example/rodo#pytania"));
    QList<QUrl> links;
    auto& opener = TAppHtmlView::LinkOpener();
    const auto keep = opener;
    // Collects the links instead of opening a browser.
    opener = [&](const QUrl& AUrl) { links << AUrl; };
    // Built anew because the earlier form was made before the page was stored.
    form = Make(TAppQuestionAskMode::aqmAsk);
    auto* more = WindowPart<QPushButton>(form.get(), QStringLiteral("PrivacyMore"));
    EXPECT_TRUE(more->toolTip().endsWith(QStringLiteral(" (https://qev.example/rodo#pytania)")));
    more->click();
    opener = keep;
    // The part after # has to survive, as it points to the section on questions.
    EXPECT_EQ(links, QList<QUrl>{QUrl(QStringLiteral("https://qev.example/rodo#pytania"))});
}
