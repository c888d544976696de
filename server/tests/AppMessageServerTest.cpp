/*
 * Exercises the way from a server's reply to a finished download: address and settings, the
 * request body, the signed payload, the joining of pages, and the hand-over to the main thread. A
 * fake server on the loopback address signs its replies and can be told to spoil them. Download
 * reports a failure as text in Error, with no messages and the revision that was asked for,
 * whereas ParsePage, called directly, throws. The settings test needs a test database, and the
 * asynchronous one needs a running application object.
 */
#include "server/tests/ServerTestSupport.h"
#include "server/testing/uMakerServerFake.h"
#include "server/uAppMessageServer.h"

#include "db/testing/TestDatabase.h"
#include "db/uProgramParameters.h"
#include "platform/testing/LoopbackKeepAliveServer.h"
#include "platform/testing/MessageOf.h"
#include "refdata/schemas/uLicenseSignature.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QThreadPool>
#include <gtest/gtest.h>

namespace {

// Runs one whole download on the calling thread, with the key that matches the fake's signature,
// so an error comes from the fault set on the fake and not from the set-up.
TAppMessageDownload DownloadFrom(TMakerServerFake& AFake, qint64 ASince = 0, const QString& AProduct = QStringLiteral("VERBIL"))
{
    TAppMessageHttpServer server(AFake.BaseUrl());
    return TAppMessageUpdater::Download(&server, TMakerServerFake::PublicKey(), AProduct, ASince);
}

// The inner scope destroys the fake before the address is returned, so the address is well formed
// but its server has stopped listening.
QString ClosedPortUrl()
{
    QString url;
    {
        TMakerServerFake gone;
        url = gone.BaseUrl();
    }
    return url;
}

} // namespace

TEST(AppMessageServerTest, EveryFaultOfTheEnvelopeAndThePayloadEndsInItsText)
{
    struct TCase {
        const char* Name;
        TMakerFakeFault Fault;
        QString Expected;
    };
    // The faults strike at different stages: the HTTP reply, the JSON envelope, the signature, the
    // match with the request, and a single element. A refusal shows the server's own text if there
    // is one; with only a code, as in the "limit" case, the general text with the HTTP status is
    // used.
    const TCase cases[] = {
        {"ok without messages", {EMakerFakeFault::NoToken}, QStringLiteral("Serwer QEV nie zwrócił wiadomości.")},
        {"ok false, no error", {EMakerFakeFault::Status, 418}, QStringLiteral("Serwer QEV odrzucił żądanie (kod HTTP 418).")},
        {"ok false with error and code", {EMakerFakeFault::Refused, 400, QStringLiteral("Nieznany produkt."), QStringLiteral("product")},
         QStringLiteral("Nieznany produkt.")},
        {"ok false, code only", {EMakerFakeFault::Refused, 200, {}, QStringLiteral("limit")},
         QStringLiteral("Serwer QEV odrzucił żądanie (kod HTTP 200).")},
        {"html page", {EMakerFakeFault::Html, 502}, QStringLiteral("Nieprawidłowa odpowiedź serwera QEV (kod HTTP 502).")},
        {"blanks", {EMakerFakeFault::Blank, 200}, QStringLiteral("Pusta odpowiedź serwera QEV (kod HTTP 200).")},
        {"another key", {EMakerFakeFault::OtherKey}, QStringLiteral("Wiadomości z serwera mają nieprawidłowy podpis - pominięto je.")},
        {"no since", {EMakerFakeFault::NoSince}, QStringLiteral("Wiadomości z serwera dotyczą innego zapytania - pominięto je.")},
        {"another product", {EMakerFakeFault::OtherProduct},
         QStringLiteral("Wiadomości z serwera dotyczą innego zapytania - pominięto je.")},
        {"element with id 0", {EMakerFakeFault::BadElement}, QStringLiteral("Nieprawidłowy numer wiadomości z serwera.")},
    };
    for (const TCase& c : cases) {
        // A new fake for each case keeps one fault from reaching the next. It holds a message that
        // would be delivered if the fault were missed.
        TMakerServerFake fake;
        fake.Put(QStringLiteral("messages"), TMakerServerFake::Element(1, 4, QStringLiteral("Tytuł")));
        fake.SetFault(c.Fault);
        const TAppMessageDownload d = DownloadFrom(fake, 3);
        EXPECT_EQ(d.Error, c.Expected) << c.Name;
        EXPECT_TRUE(d.Messages.empty()) << c.Name;
        // The message has revision 4, but after a failure the download stays at the 3 it was asked
        // from, so the next attempt asks for the same messages again.
        EXPECT_EQ(d.Revision, 3) << c.Name;
    }

    TAppMessageHttpServer closed(ClosedPortUrl());
    const TAppMessageDownload d = TAppMessageUpdater::Download(&closed, TMakerServerFake::PublicKey(), QStringLiteral("VERBIL"), 0);
    // Only the start is compared, because the rest is the network error's own text, which depends
    // on the platform.
    EXPECT_TRUE(d.Error.startsWith(QStringLiteral("Brak połączenia z serwerem QEV: "))) << d.Error.toStdString();

    // Without a server the download ends in a text rather than an exception, and it too returns
    // the revision it was given.
    const TAppMessageDownload none = TAppMessageUpdater::Download(nullptr, TMakerServerFake::PublicKey(), QStringLiteral("VERBIL"), 7);
    EXPECT_EQ(none.Error, QStringLiteral("Brak połączenia z serwerem QEV."));
    EXPECT_EQ(none.Revision, 7);
}

TEST(AppMessageServerTest, AReplyAboveTheCapIsRefusedUnread)
{
    // The content is not JSON either, so getting the text about size shows that the limit is
    // applied before the reply is parsed. The handler uses this array by reference, so it is
    // declared before the server and outlives it.
    const QByteArray huge(17 * 1024 * 1024, 'x');
    TLoopbackKeepAliveServer server([&](const TLoopbackRequest&, int) {
        return TLoopbackKeepAliveServer::Reply(200, "OK", "application/json", huge);
    });
    TAppMessageHttpServer client(QStringLiteral("http://127.0.0.1:%1/api/").arg(server.Port()));
    const TAppMessageDownload d = TAppMessageUpdater::Download(&client, TMakerServerFake::PublicKey(), QStringLiteral("VERBIL"), 0);
    EXPECT_TRUE(d.Error.contains(QStringLiteral("większa niż dopuszczalne"))) << d.Error.toStdString();
}

TEST(AppMessageServerTest, TheRequestIsAsciiJsonWithPolishLettersEscaped)
{
    TMakerServerFake fake;
    // The line break in the product code checks that control characters are escaped as well as
    // letters outside ASCII.
    DownloadFrom(fake, 12, QStringLiteral("ŻÓŁW\n"));
    ASSERT_EQ(fake.Requests().size(), 1);
    const TLoopbackRequest r = fake.Requests().at(0);
    EXPECT_EQ(r.RequestLine, QByteArray("POST /api/messages HTTP/1.1"));
    EXPECT_EQ(r.Header("Content-Type"), QByteArray("application/json; charset=utf-8"));
    EXPECT_EQ(r.Body, QByteArray("{\"product\":\"\\u017b\\u00d3\\u0141W\\u000a\",\"since\":12}"));
    // 9007199254740993 is 2^53 + 1, the first whole number a double cannot hold. Written by way of
    // a double it would end in 992.
    EXPECT_EQ(MakerServerJsonBody({{QStringLiteral("a"), QStringLiteral("\"\\")}, {QStringLiteral("b"), true},
                                   {QStringLiteral("c"), qint64(9007199254740993)}, {QStringLiteral("d"), QJsonArray{1, 2}}}),
              QByteArray("{\"a\":\"\\\"\\\\\",\"b\":true,\"c\":9007199254740993,\"d\":[1,2]}"));
}

TEST(AppMessageServerTest, APageIsReadOnlyWhenSignedForThisRequest)
{
    const QByteArray key = TMakerServerFake::PublicKey();
    // Builds a signed payload for since 5; the extra fields are added, or replace the basic ones,
    // before signing. The product is written "Verbil" while the request says "VERBIL", so the
    // comparison has to ignore case.
    const auto token = [](QJsonObject AExtra) {
        QJsonObject p{{QStringLiteral("product"), QStringLiteral("Verbil")}, {QStringLiteral("since"), 5}};
        for (auto it = AExtra.begin(); it != AExtra.end(); ++it)
            p.insert(it.key(), it.value());
        return TMakerServerFake::Sign(p);
    };
    // The withdrawn element carries no title and is accepted, while an ordinary one without a
    // title is refused further down.
    const QJsonArray list{7, QStringLiteral("tekst"), TMakerServerFake::Withdrawn(3, 9),
                          QJsonObject{{QStringLiteral("id"), 4}, {QStringLiteral("revision"), 8}, {QStringLiteral("title"), QStringLiteral("  Ważne  ")},
                                      {QStringLiteral("important"), true}, {QStringLiteral("publishedAt"), QStringLiteral("2026-03-02T10:00:00Z")}}};
    const TAppMessagePage page =
        TAppMessageUpdater::ParsePage(token({{QStringLiteral("more"), true}, {QStringLiteral("messages"), list}}), key, QStringLiteral("VERBIL"), 5);
    EXPECT_EQ(page.Revision, 5); // without "revision" the requested one
    EXPECT_TRUE(page.More);
    ASSERT_EQ(page.Messages.size(), 2u); // the number and the text are skipped
    EXPECT_TRUE(page.Messages[0].Withdrawn);
    EXPECT_TRUE(page.Messages[0].Title.isEmpty());
    EXPECT_EQ(page.Messages[1].Title, QStringLiteral("Ważne"));
    EXPECT_TRUE(page.Messages[1].Important);
    // Compared in UTC, so the result does not depend on the time zone of the machine running the
    // test.
    EXPECT_EQ(ToQDateTime(page.Messages[1].PublishedAt).toUTC(), QDateTime(QDate(2026, 3, 2), QTime(10, 0), Qt::UTC));

    // Returns the text of the exception, or an empty string if nothing was thrown, so a missing
    // refusal shows up as a mismatch. Other exception types pass through and fail the test.
    const auto error = [&](const QJsonObject& AExtra) {
        try {
            TAppMessageUpdater::ParsePage(token(AExtra), key, QStringLiteral("VERBIL"), 5);
        } catch (const EAppMessageError& e) {
            return e.Message();
        }
        return QString();
    };
    // Revision 4 is below the requested 5. A page may repeat the requested revision but not go
    // back behind it.
    EXPECT_EQ(error({{QStringLiteral("revision"), 4}, {QStringLiteral("messages"), QJsonArray()}}),
              QStringLiteral("Nieprawidłowa rewizja wiadomości z serwera."));
    EXPECT_EQ(error({{QStringLiteral("messages"), QStringLiteral("x")}}), QStringLiteral("Dane z serwera nie zawierają listy wiadomości."));
    // Elements that are not objects are skipped, but an object with a missing title or an
    // unreadable date fails the whole page.
    EXPECT_EQ(error({{QStringLiteral("messages"), QJsonArray{QJsonObject{{QStringLiteral("id"), 2}, {QStringLiteral("publishedAt"), QStringLiteral("2026-01-01")}}}}}),
              QStringLiteral("Wiadomość 2 z serwera nie ma tytułu."));
    EXPECT_EQ(error({{QStringLiteral("messages"), QJsonArray{QJsonObject{{QStringLiteral("id"), 2}, {QStringLiteral("title"), QStringLiteral("T")},
                                                                       {QStringLiteral("publishedAt"), QStringLiteral("wczoraj")}}}}}),
              QStringLiteral("Nieprawidłowa data w wiadomości z serwera: wczoraj."));
    // A valid signature of another algorithm's header still fails.
    const QString forged = TLicenseSignature::Base64UrlEncode(R"({"alg":"HS256"})") + u'.'
                           + token({{QStringLiteral("messages"), QJsonArray()}}).section(u'.', 1);
    EXPECT_EQ(MessageOf<EAppMessageError>([&] { TAppMessageUpdater::ParsePage(forged, key, QStringLiteral("VERBIL"), 5); }),
              QStringLiteral("Wiadomości z serwera mają nieprawidłowy podpis - pominięto je."));
    // A bare value is local time.
    EXPECT_EQ(ToQDateTime(TAppMessageUpdater::ParseDate(QStringLiteral("2026-03-02T10:00:00"))), QDateTime(QDate(2026, 3, 2), QTime(10, 0)));
}

TEST(AppMessageServerTest, PagesAreJoinedAndAFailureDropsThemAll)
{
    TMakerServerFake fake;
    // One element per page: four messages and one withdrawal take five requests, and the download
    // ends at 20, the revision of the last element.
    fake.SetPageSize(1);
    for (int i = 1; i <= 4; ++i)
        fake.Put(QStringLiteral("messages"), TMakerServerFake::Element(i, 10 + i, QStringLiteral("W%1").arg(i)));
    fake.Put(QStringLiteral("messages"), TMakerServerFake::Withdrawn(9, 20));
    TAppMessageDownload d = DownloadFrom(fake, 0);
    ASSERT_TRUE(d.Error.isEmpty()) << d.Error.toStdString();
    EXPECT_EQ(d.Messages.size(), 5u);
    EXPECT_EQ(d.Revision, 20);
    EXPECT_TRUE(d.Messages.back().Withdrawn);
    EXPECT_EQ(fake.RequestCount(), 5); // the last page says no more

    TMakerServerFake failing;
    failing.SetPageSize(1);
    for (int i = 1; i <= 4; ++i)
        failing.Put(QStringLiteral("messages"), TMakerServerFake::Element(i, 10 + i, QStringLiteral("W%1").arg(i)));
    // The fault starts with the third request. The two good pages before it are thrown away, the
    // revision goes back to since, and no fourth request is sent.
    failing.SetFault({EMakerFakeFault::BadElement}, 3);
    d = DownloadFrom(failing, 2);
    EXPECT_FALSE(d.Error.isEmpty());
    EXPECT_TRUE(d.Messages.empty());
    EXPECT_EQ(d.Revision, d.Since);
    EXPECT_EQ(failing.RequestCount(), 3);
}

TEST(AppMessageServerTest, AServerThatAlwaysHasMoreGetsFiftyRequests)
{
    TMakerServerFake fake;
    // The limit of 50 requests is not an error: what has arrived is kept, with the revision
    // reached, so the next download can go on from there.
    fake.SetFault({EMakerFakeFault::AlwaysMore});
    TAppMessageDownload d = DownloadFrom(fake, 0);
    EXPECT_TRUE(d.Error.isEmpty());
    EXPECT_EQ(fake.RequestCount(), 50);
    EXPECT_EQ(d.Revision, 50);
    d = DownloadFrom(fake, d.Revision);
    // Index 50 is the 51st request, the first of the second download. It asks from 50, and another
    // fifty requests bring the revision to 100.
    EXPECT_EQ(QJsonDocument::fromJson(fake.Requests().at(50).Body).object().value(QStringLiteral("since")).toInteger(), 50);
    EXPECT_EQ(d.Revision, 100);
}

TEST(AppMessageServerTest, TheCompletionComesOnTheMainThreadUnlessCancelled)
{
    TMakerServerFake fake;
    fake.Put(QStringLiteral("messages"), TMakerServerFake::Element(1, 4, QStringLiteral("Tytuł")));
    auto server = std::make_shared<TAppMessageHttpServer>(fake.BaseUrl());
    bool done = false;
    TAppMessageDownload got;
    QThread* thread = nullptr;
    // The completion writes to locals of the test by reference. No lock is needed, because it runs
    // on the same main thread that reads them while waiting.
    TAppMessageUpdater::StartDownload(server, TMakerServerFake::PublicKey(), QStringLiteral("VERBIL"), 0, TAppMessageUpdater::NewCancel(),
                                      [&](const TAppMessageDownload& ADownload) {
                                          got = ADownload;
                                          thread = QThread::currentThread();
                                          done = true;
                                      });
    ASSERT_TRUE(SrvWaitFor([&] { return done; }));
    EXPECT_EQ(thread, QCoreApplication::instance()->thread());
    EXPECT_EQ(got.Messages.size(), 1u);

    TMakerServerFake slow;
    // The delay keeps the request open long enough for the cancel to meet it half way.
    slow.SetReplyDelayMs(20000);
    bool called = false;
    const auto cancel = TAppMessageUpdater::NewCancel();
    TAppMessageUpdater::StartDownload(std::make_shared<TAppMessageHttpServer>(slow.BaseUrl()), TMakerServerFake::PublicKey(),
                                      QStringLiteral("VERBIL"), 0, cancel, [&](const TAppMessageDownload&) { called = true; });
    // Waits until the request has reached the server; cancelling earlier could stop the work
    // before anything was sent, which would test a different case.
    ASSERT_TRUE(SrvWaitFor([&] { return slow.RequestCount() == 1; }));
    cancel->Cancel();
    // Cancelled, the work ends long before the fake's 20 s reply would come.
    EXPECT_TRUE(QThreadPool::globalInstance()->waitForDone(10000));
    // The condition is never true, so this waits the full 100 ms and gives a completion that was
    // queued by mistake time to arrive before the check.
    SrvWaitFor([] { return false; }, 100);
    EXPECT_FALSE(called);
}

TEST(AppMessageServerTest, OnlyAnHttpsAddressOrALoopbackOneIsAServer)
{
    // An empty Base means that the address is refused. Blanks around an address are removed and a
    // missing final slash is added; plain http passes only for the loopback address.
    const struct {
        const char* Address;
        const char* Base;
    } cases[] = {
        {"https://serwer.example/api/", "https://serwer.example/api/"},
        {" https://serwer.example/api ", "https://serwer.example/api/"},
        {"http://serwer.example/api/", ""},
        {"http://127.0.0.1:8080/api/", "http://127.0.0.1:8080/api/"},
        {"ftp://serwer.example/api/", ""},
        {"javascript:alert(1)", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MakerServerBaseUrl(QString::fromUtf8(c.Address)), QString::fromUtf8(c.Base)) << c.Address;

    TTestDatabase db;
    // With no parameters stored, the address and the key are empty but the product still has its
    // default.
    TMakerServerSettings none = MakerServerSettings(db.Connection());
    EXPECT_TRUE(none.BaseUrl.isEmpty());
    EXPECT_TRUE(none.PublicKey.isEmpty());
    EXPECT_EQ(none.Product, QStringLiteral("VERBIL"));
    TProgramParameters params(&db.Connection());
    params.SetString(QStringLiteral("schematy.serwer_adres"), QStringLiteral("https://serwer.example/api/"));
    params.SetString(QStringLiteral("schematy.klucz_publiczny"), TLicenseSignature::Base64UrlEncode(TMakerServerFake::PublicKey()));
    params.SetString(QStringLiteral("schematy.produkt"), QStringLiteral("INNY"));
    const TMakerServerSettings set = MakerServerSettings(db.Connection());
    EXPECT_EQ(set.BaseUrl, QStringLiteral("https://serwer.example/api/"));
    EXPECT_EQ(set.PublicKey, TMakerServerFake::PublicKey());
    EXPECT_EQ(set.Product, QStringLiteral("INNY"));
    // The text decodes without trouble, but six bytes are too short for a key, so the setting
    // reads as empty instead of raising an error.
    params.SetString(QStringLiteral("schematy.klucz_publiczny"), TLicenseSignature::Base64UrlEncode("krotki"));
    EXPECT_TRUE(MakerServerSettings(db.Connection()).PublicKey.isEmpty());

    // Without an address there is no server, and without a Connection callback there is no
    // database. Both are reported as null pointers, and Download accepts a null server.
    TAppMessageSettings settings;
    EXPECT_EQ(settings.MessageServer(), nullptr);
    EXPECT_EQ(settings.Database(), nullptr);
    settings.BaseUrl = set.BaseUrl;
    settings.Connection = [&]() { return &db.Connection(); };
    EXPECT_NE(std::dynamic_pointer_cast<TAppMessageHttpServer>(settings.MessageServer()), nullptr);
    EXPECT_EQ(settings.Database(), &db.Connection());
}
