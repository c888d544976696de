/*
 * Follows questions between the program and its server: sending, replying, closing, downloading in
 * pages and applying the result to the store. Canned replies test how answers are read and that
 * bad input is stopped before any request. A fake server then plays whole exchanges over HTTP,
 * with its own limits, numbering and faults. The last test joins all the parts: a background send,
 * a background download, and ApplyDownload into a real repository.
 */
#include "server/tests/ServerTestSupport.h"
#include "server/testing/uMakerServerFake.h"
#include "server/uAppQuestionUpdate.h"

#include "db/testing/FixedSessionUser.h"
#include "db/testing/TestDatabase.h"
#include "db/uProgramParameters.h"
#include "platform/testing/LoopbackKeepAliveServer.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

namespace {

// Lower case matters: the tests use its upper-case form as an invalid identifier.
const QString QDb = QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e");

// A request that passes validation; only the subject varies, so a test can make it blank or tell
// questions apart. The author id 7 matches the user signed in by the store test.
TAppQuestionRequest QRequest(const QString& ASubject = QStringLiteral("Jak zamknąć rok?"))
{
    return {ASubject, QStringLiteral("Księgi rachunkowe"), QStringLiteral("Treść pytania"), 7, QStringLiteral("Anna Nowak"),
            {QStringLiteral("1.0.0.1"), QStringLiteral("Debian 12 (64-bit)"), QStringLiteral("SQLite")}};
}

// A server whose every reply is the one given, at the status given.
class TQuestionCannedServer : public IAppQuestionServer {
public:
    TQuestionCannedServer(int AStatus, QString ABody) : FStatus(AStatus), FBody(std::move(ABody)) {}
    // Ignores the address and body, and counts the call so that a test can prove nothing was sent.
    QString Post(const QString&, const QString&, int& AStatusCode) override
    {
        ++Requests;
        AStatusCode = FStatus;
        return FBody;
    }
    int Requests = 0;

private:
    int FStatus;
    QString FBody;
};

} // namespace

TEST(AppQuestionUpdateTest, RefusedRepliesReadAsTheirCodes)
{
    // CloseQuestion is only the vehicle here: the result comes from the canned status and body. A
    // known code picks its own message, and a limit reply without its object falls back to 5 in 7
    // days. The server's text is trimmed and added when present. An unknown code, a body that is
    // not JSON and a blank body each give a message with the HTTP status.
    const struct {
        const char* Name;
        int Status;
        QString Body;
        QString Message;
    } cases[] = {
        {"limit 3 in 30", 200, R"({"ok":false,"code":"QUESTION_LIMIT","limit":{"max":3,"days":30,"used":3}})",
         QStringLiteral("Wykorzystano limit 3 pytań w ciągu 30 dni.")},
        {"limit without object", 200, R"({"ok":false,"code":"QUESTION_LIMIT"})", QStringLiteral("Wykorzystano limit 5 pytań w ciągu 7 dni.")},
        {"invalid, no text", 400, R"({"ok":false,"code":"QUESTION_INVALID"})",
         QStringLiteral("Serwer QEV odrzucił dane pytania - sprawdź temat, obszar i treść.")},
        {"invalid with text", 400, R"({"ok":false,"code":"QUESTION_INVALID","error":" Za długi temat "})",
         QStringLiteral("Serwer QEV odrzucił dane pytania: Za długi temat")},
        {"not found", 404, R"({"ok":false,"code":"QUESTION_NOT_FOUND"})", QStringLiteral("Tego pytania nie ma już na serwerze QEV (zostało usunięte).")},
        {"closed", 409, R"({"ok":false,"code":"QUESTION_CLOSED"})", QStringLiteral("Pytanie jest zamknięte - zadaj nowe pytanie.")},
        {"wait", 409, R"({"ok":false,"code":"QUESTION_WAIT"})",
         QStringLiteral("Poczekaj na odpowiedź QEV - przed odpowiedzią można dopisać tylko jeden wpis.")},
        {"unavailable", 503, R"({"ok":false,"code":"QUESTIONS_UNAVAILABLE"})",
         QStringLiteral("Pytania do QEV są chwilowo niedostępne na serwerze - spróbuj później.")},
        {"unknown code", 200, R"({"ok":false,"code":"X"})", QStringLiteral("Serwer QEV odrzucił żądanie (kod HTTP 200).")},
        {"html", 502, QStringLiteral("<html></html>"), QStringLiteral("Nieprawidłowa odpowiedź serwera QEV (kod HTTP 502).")},
        {"blank", 200, QStringLiteral("  "), QStringLiteral("Pusta odpowiedź serwera QEV (kod HTTP 200).")},
    };
    for (const auto& c : cases) {
        TQuestionCannedServer server(c.Status, c.Body);
        const TAppQuestionSendResult r = TAppQuestionUpdater::CloseQuestion(&server, QStringLiteral("VERBIL"), QDb, 4);
        EXPECT_EQ(r.Error, c.Message) << c.Name;
        // The expected code is read from the body itself. For HTML or blanks the document is empty
        // and yields an empty string, so no code may be reported.
        const QJsonDocument doc = QJsonDocument::fromJson(c.Body.toUtf8());
        EXPECT_EQ(r.ErrorCode, doc.object().value(QStringLiteral("code")).toString()) << c.Name;
    }
    // When the limit carries a next moment, the date is added to the message.
    const QString next = TAppQuestionUpdater::ErrorText(QStringLiteral("QUESTION_LIMIT"), {}, 200, {3, 30, 3, EncodeDate(2026, 4, 1)});
    EXPECT_TRUE(next.startsWith(QStringLiteral("Wykorzystano limit 3 pytań w ciągu 30 dni. Kolejne pytanie można zadać od 01.04.2026")))
        << next.toStdString();
    // The body decides, not the status: an accepted reply counts even with 500.
    TQuestionCannedServer ok(500, R"({"ok":true,"revision":9})");
    const TAppQuestionSendResult accepted = TAppQuestionUpdater::CloseQuestion(&ok, QStringLiteral("VERBIL"), QDb, 4);
    EXPECT_TRUE(accepted.Succeeded());
    EXPECT_EQ(accepted.Revision, 9);
    // Closing needs no number back, but a new question without one could not be identified later,
    // so its absence is an error.
    TQuestionCannedServer noNumber(200, R"({"ok":true})");
    EXPECT_EQ(TAppQuestionUpdater::SendQuestion(&noNumber, QStringLiteral("VERBIL"), QDb, QRequest()).Error,
              QStringLiteral("Serwer QEV nie zwrócił numeru pytania."));
}

TEST(AppQuestionUpdateTest, NothingIsSentWithoutAServerAValidIdentifierOrValidText)
{
    // This reply would mean success, so the errors below can only come from checks made before
    // sending.
    TQuestionCannedServer server(200, R"({"ok":true,"id":1})");
    EXPECT_EQ(TAppQuestionUpdater::SendQuestion(nullptr, QStringLiteral("VERBIL"), QDb, QRequest()).Error,
              QStringLiteral("Brak połączenia z serwerem QEV."));
    EXPECT_EQ(TAppQuestionUpdater::SendQuestion(&server, QStringLiteral("VERBIL"), QDb.toUpper(), QRequest()).Error,
              QStringLiteral("Nieprawidłowy identyfikator bazy programu."));
    const TAppQuestionDownload d = TAppQuestionUpdater::Download(&server, {}, QStringLiteral("VERBIL"), {}, 6);
    EXPECT_EQ(d.Error, QStringLiteral("Nieprawidłowy identyfikator bazy programu."));
    // A failed download returns the revision it was asked to start from, so nothing appears to
    // have been received.
    EXPECT_EQ(d.Revision, 6);
    const TAppQuestionSendResult v = TAppQuestionUpdater::SendQuestion(&server, QStringLiteral("VERBIL"), QDb, QRequest(QStringLiteral(" ")));
    EXPECT_EQ(v.Error, QStringLiteral("Wpisz temat pytania."));
    // Codes come from the server; a local validation error has only its text.
    EXPECT_TRUE(v.ErrorCode.isEmpty());
    EXPECT_EQ(TAppQuestionUpdater::SendReply(&server, QStringLiteral("VERBIL"), QDb, 1, QStringLiteral(" \n "), 7, {}).Error,
              QStringLiteral("Wpisz treść."));
    EXPECT_EQ(server.Requests, 0);

    TAppQuestionSettings settings;
    // A blank name is replaced by one built from the user id, and a long one is cut to 100
    // characters.
    settings.UserName = QStringLiteral("  ");
    settings.Messages.UserId = 7;
    settings.Messages.Product = QStringLiteral(" verbil ");
    EXPECT_EQ(settings.AuthorName(), QStringLiteral("Użytkownik 7"));
    settings.UserName = QString(150, u'a');
    EXPECT_EQ(settings.AuthorName().size(), 100);
    EXPECT_EQ(settings.ProductCode(), QStringLiteral("VERBIL"));
    // Without a base address there is no server object, so callers must expect null.
    EXPECT_EQ(settings.QuestionServer(), nullptr);
    EXPECT_EQ(settings.FaqServerOrDefault(), nullptr);
    settings.AppVersion = QStringLiteral(" 2.1.0.5 ");
    EXPECT_EQ(settings.Technical().AppVersion, QStringLiteral("2.1.0.5"));
    settings.AppVersion.clear();
    // With no version set, the program's own is used, cut to 40 characters.
    EXPECT_EQ(settings.Technical().AppVersion, AppQuestionProgramVersion().left(40));
    EXPECT_EQ(settings.AreaList().size(), 13);
    settings.Messages.BaseUrl = QStringLiteral("https://serwer.example/api/");
    // The casts check which kind of server is created once the address is set; no request is made.
    EXPECT_NE(std::dynamic_pointer_cast<TAppQuestionHttpServer>(settings.QuestionServer()), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<TAppFaqHttpServer>(settings.FaqServerOrDefault()), nullptr);
}

TEST(AppQuestionUpdateTest, AQuestionGoesOutEscapedAndTheServerEnforcesItsLimit)
{
    TMakerServerFake fake;
    // One question in 30 days, so the second one must be refused.
    fake.SetQuestionLimit(1, 30);
    TAppQuestionHttpServer server(fake.BaseUrl());
    const TAppQuestionSendResult sent = TAppQuestionUpdater::SendQuestion(&server, QStringLiteral("VERBIL"), QDb, QRequest());
    ASSERT_TRUE(sent.Succeeded()) << sent.Error.toStdString();
    EXPECT_EQ(sent.Id, 1);
    EXPECT_EQ(sent.Limit.Max, 1);
    const QByteArray body = fake.Requests().at(0).Body;
    EXPECT_TRUE(body.startsWith("{\"product\":\"VERBIL\",\"databaseId\":\"" + QDb.toLatin1() + "\",\"subject\":\"Jak zamkn\\u0105\\u0107 rok?\""))
        << body.toStdString();
    EXPECT_TRUE(body.contains(",\"author\":{\"id\":7,\"name\":\"Anna Nowak\"},\"technical\":{\"appVersion\":\"1.0.0.1\",\"os\":"));
    const TAppQuestionSendResult refused = TAppQuestionUpdater::SendQuestion(&server, QStringLiteral("VERBIL"), QDb, QRequest());
    EXPECT_EQ(refused.Error, QStringLiteral("Wykorzystano limit 1 pytań w ciągu 30 dni."));
    EXPECT_EQ(refused.ErrorCode, QStringLiteral("QUESTION_LIMIT"));
    // A refusal still brings the limit, so the caller can update what it shows.
    EXPECT_EQ(refused.Limit.Used, 1);

    // Replies are not held back by the used-up question limit. The question and this reply make
    // two client entries without an answer, so the next one is told to wait.
    EXPECT_TRUE(TAppQuestionUpdater::SendReply(&server, QStringLiteral("VERBIL"), QDb, 1, QStringLiteral("Dopisek"), 7, {}).Succeeded());
    const TAppQuestionSendResult wait = TAppQuestionUpdater::SendReply(&server, QStringLiteral("VERBIL"), QDb, 1, QStringLiteral("Znowu"), 7, {});
    EXPECT_EQ(wait.ErrorCode, QStringLiteral("QUESTION_WAIT"));
    EXPECT_TRUE(TAppQuestionUpdater::CloseQuestion(&server, QStringLiteral("VERBIL"), QDb, 1).Succeeded());
    // Closing is not repeatable: the second attempt is refused as closed, and a number the server
    // never gave out is not found.
    EXPECT_EQ(TAppQuestionUpdater::CloseQuestion(&server, QStringLiteral("VERBIL"), QDb, 1).ErrorCode, QStringLiteral("QUESTION_CLOSED"));
    EXPECT_EQ(TAppQuestionUpdater::CloseQuestion(&server, QStringLiteral("VERBIL"), QDb, 8).ErrorCode, QStringLiteral("QUESTION_NOT_FOUND"));
}

TEST(AppQuestionUpdateTest, PagesOfQuestionsAreCheckedAndJoined)
{
    // Asks three questions and then answers the second, which makes it the latest change: the
    // revisions end as 1, 4 and 3. One thread per page forces a download to join several pages.
    const auto seeded = [](TMakerServerFake& AFake) {
        TAppQuestionHttpServer server(AFake.BaseUrl());
        for (int i = 0; i < 3; ++i)
            TAppQuestionUpdater::SendQuestion(&server, QStringLiteral("VERBIL"), QDb, QRequest(QStringLiteral("Pytanie %1").arg(i)));
        AFake.Answer(2, QStringLiteral("Odpowiedź"));
        AFake.SetPageSize(1);
    };
    const struct {
        const char* Name;
        TMakerFakeFault Fault;
        QString Expected;
    } faults[] = {
        {"another database", {EMakerFakeFault::OtherDatabase}, QStringLiteral("Pytania z serwera dotyczą innego zapytania - pominięto je.")},
        {"another key", {EMakerFakeFault::OtherKey}, QStringLiteral("Pytania z serwera mają nieprawidłowy podpis - pominięto je.")},
        {"thread 0", {EMakerFakeFault::BadElement}, QStringLiteral("Nieprawidłowy numer pytania z serwera.")},
        {"unavailable", {EMakerFakeFault::Unavailable}, QStringLiteral("Pytania do QEV są chwilowo niedostępne na serwerze - spróbuj później.")},
    };
    for (const auto& c : faults) {
        TMakerServerFake fake;
        fake.SetQuestionLimit(0, 7);
        seeded(fake);
        // The position is counted from the requests already made by the seeding, so the fault
        // meets a later page of the download. The good pages before it must be dropped too: no
        // threads, the starting revision and no retention.
        fake.SetFault(c.Fault, fake.RequestCount() + 3);
        TAppQuestionHttpServer server(fake.BaseUrl());
        const TAppQuestionDownload d = TAppQuestionUpdater::Download(&server, TMakerServerFake::PublicKey(), QStringLiteral("verbil"), QDb, 0);
        EXPECT_EQ(d.Error, c.Expected) << c.Name;
        EXPECT_TRUE(d.Threads.empty()) << c.Name;
        EXPECT_EQ(d.Revision, 0) << c.Name;
        // Here -1 means that no retention was received, which differs from a 0 sent by the server.
        EXPECT_EQ(d.RetentionDays, -1) << c.Name;
    }

    TMakerServerFake fake;
    fake.SetQuestionLimit(5, 7);
    seeded(fake);
    fake.SetRetentionDays(0);
    TAppQuestionHttpServer server(fake.BaseUrl());
    TAppQuestionDownload d = TAppQuestionUpdater::Download(&server, TMakerServerFake::PublicKey(), QStringLiteral("VERBIL"), QDb, 0);
    ASSERT_TRUE(d.Error.isEmpty()) << d.Error.toStdString();
    EXPECT_EQ(d.Threads.size(), 3u);
    EXPECT_EQ(d.Revision, 4);
    EXPECT_EQ(d.RetentionDays, 0);
    EXPECT_EQ(d.Limit.Used, 3);
    // Threads arrive in order of revision, so the answered question 2 comes after question 3. Its
    // two entries are the question and the answer.
    EXPECT_EQ(d.Threads.back().Id, 2);
    EXPECT_EQ(d.Threads.back().Status, TAppQuestionStatus::aqsAnswered);
    EXPECT_EQ(d.Threads.back().Entries.size(), 2u);

    // The fake now claims that there is more after each page. The download gives up after 50
    // requests, and with one revision per page it goes from 4 to 54.
    fake.SetFault({EMakerFakeFault::AlwaysMore});
    const int before = fake.RequestCount();
    d = TAppQuestionUpdater::Download(&server, TMakerServerFake::PublicKey(), QStringLiteral("VERBIL"), QDb, 4);
    EXPECT_EQ(fake.RequestCount() - before, 50);
    EXPECT_EQ(d.Revision, 54);
}

TEST(AppQuestionUpdateTest, DownloadsReachTheStoreAndSendsComeBackOnTheMainThread)
{
    TTestDatabase db;
    // Must be user 7, the author in QRequest, or the repository would hide the thread and
    // UnreadAnswers would stay at 0.
    TSessionUserScope signedIn(std::make_shared<TFixedSessionUser>(QStringLiteral("anna"), false, 7));
    TAppQuestionRepository store(&db.Connection(), QStringLiteral("VERBIL"));
    // The identifier is read from a table, so the schema must exist before DatabaseId is called.
    store.CreateSchema();
    TMakerServerFake fake;
    // The download shares ownership of the server, while the send below borrows a plain pointer,
    // so this variable has to live until the send has finished.
    auto server = std::make_shared<TAppQuestionHttpServer>(fake.BaseUrl());
    const QString id = store.DatabaseId();

    bool sent = false;
    TAppQuestionSendResult result;
    TAppQuestionUpdater::StartSend([&] { return TAppQuestionUpdater::SendQuestion(server.get(), QStringLiteral("VERBIL"), id, QRequest()); },
                                   TAppQuestionUpdater::NewCancel(), [&](const TAppQuestionSendResult& AResult) {
                                       result = AResult;
                                       sent = true;
                                   });
    // The callback sets the flag during this wait, and only then may the result be read.
    ASSERT_TRUE(SrvWaitFor([&] { return sent; }));
    EXPECT_EQ(result.Id, 1);
    store.SaveLimit(result.Limit);
    fake.Answer(1, QStringLiteral("Tak."));

    bool done = false;
    TAppQuestionDownload download;
    // Starting from the store's own revision asks only for what it does not have yet.
    TAppQuestionUpdater::StartDownload(server, TMakerServerFake::PublicKey(), QStringLiteral("VERBIL"), id, store.Revision(),
                                       TAppQuestionUpdater::NewCancel(), [&](const TAppQuestionDownload& ADownload) {
                                           download = ADownload;
                                           done = true;
                                       });
    ASSERT_TRUE(SrvWaitFor([&] { return done; }));
    const TAppQuestionUpdateResult applied = TAppQuestionUpdater::ApplyDownload(store, download);
    // The question counts as new although it was sent from here: sending does not store the
    // thread, only a download does.
    EXPECT_EQ(applied.Summary(), QStringLiteral("Pytania do QEV z serwera: nowych 1, zmienionych 0, usuniętych 0."));
    EXPECT_EQ(store.UnreadAnswers(), 1);
    EXPECT_EQ(store.RetentionDays(), 30);

    TAppQuestionSettings settings;
    // The connection is supplied by a function, so the settings hold no pointer of their own.
    settings.Messages.Connection = [&]() { return &db.Connection(); };
    EXPECT_TRUE(settings.PrivacyUrl().isEmpty());
    TProgramParameters(&db.Connection()).SetString(QStringLiteral("pytania.polityka_prywatnosci"), QStringLiteral(" https://qev.example/rodo "));
    // The parameter is looked up at each call, so the value set after the first call is found,
    // without its blanks.
    EXPECT_EQ(settings.PrivacyUrl(), QStringLiteral("https://qev.example/rodo"));

    TAppQuestionDownload older = download;
    // A batch behind the store must not pull its revision back, or changes already applied would
    // be fetched again.
    older.Revision = 1;
    older.Threads.clear();
    EXPECT_FALSE(TAppQuestionUpdater::ApplyDownload(store, older).Applied.Changed());
    EXPECT_EQ(store.Revision(), download.Revision);
    older.Error = QStringLiteral("Brak połączenia z serwerem QEV.");
    // With an error set, the summary shows the error in place of the counts.
    EXPECT_EQ(TAppQuestionUpdater::ApplyDownload(store, older).Summary(), QStringLiteral("Pytania do QEV z serwera: Brak połączenia z serwerem QEV."));

    fake.DeleteQuestion(1);
    // A deletion reaches the program as a change after the stored revision, and applying it
    // removes the local thread.
    const TAppQuestionDownload removal = TAppQuestionUpdater::Download(server.get(), TMakerServerFake::PublicKey(), QStringLiteral("VERBIL"), id,
                                                                        store.Revision());
    EXPECT_EQ(TAppQuestionUpdater::ApplyDownload(store, removal).Applied.Removed, 1);
    EXPECT_EQ(store.Count(), 0);

    bool called = false;
    const auto cancel = TAppQuestionUpdater::NewCancel();
    TAppQuestionUpdater::StartSend([] { return TAppQuestionSendResult{}; }, cancel, [&](const TAppQuestionSendResult&) { called = true; });
    // Cancelled after the start: the work may already have run, but its callback must not be
    // called.
    cancel->Cancel();
    // The condition is never true, so this waits its full time and gives a late callback the
    // chance to show up.
    SrvWaitFor([] { return false; }, 200);
    EXPECT_FALSE(called);
    // RunSend turns the exception into a result that keeps its code, so the caller has one way to
    // handle failures.
    EXPECT_EQ(TAppQuestionUpdater::RunSend([]() -> TAppQuestionSendResult { throw EAppQuestionError(QStringLiteral("x"), QStringLiteral("C")); })
                  .ErrorCode,
              QStringLiteral("C"));
}
