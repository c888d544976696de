/*
 * Tests the HTTP layer under the registry clients: the wording of connection errors, the one-shot
 * GET and POST, and the pool that keeps clients for reuse. Small servers on the loopback address
 * play the other side and misbehave on purpose, with a reply cut short, plain text in place of TLS
 * or a body over the limit. What the tests hold on to is that an error status comes back as a
 * reply, while a failed exchange becomes an ERegistryServiceError. For the pool they compare the
 * number of idle clients with the connections the server has seen.
 */
#include "contractors/registries/uRegistryHttp.h"
#include "contractors/testing/RegistryTestSupport.h"
#include "platform/net/HttpClient.h"
#include "platform/testing/LoopbackKeepAliveServer.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <atomic>
#include <future>
#include <thread>

namespace {

const QString HttpTestService = QStringLiteral("VIES (Komisja Europejska)");

QString HttpTestUrl(quint16 APort, const QString& APath = QStringLiteral("/x"))
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(APort).arg(APath);
}

// Port 0 lets the system pick a free port. Once the probe is closed nobody listens there, so a
// connection is refused. The port is not reserved, so ask for it shortly before use.
quint16 HttpTestClosedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

class RegistryHttpTest : public TRegistryTest {};

} // namespace

TEST(RegistryConnectionErrorTest, NamesTheServiceAndHintsAtInterceptedTls)
{
    const QString base = QStringLiteral("Nie można połączyć się z usługą CEIDG (Hurtownia Danych CEIDG). Sprawdź połączenie z internetem.");
    const QString tls = QStringLiteral(" Połączenie szyfrowane zostało odrzucone - program antywirusowy lub zapora może przechwytywać połączenia HTTPS.");
    // Blank details add nothing to the message, and others are trimmed and put at its end. The
    // hint about intercepted TLS depends on words in the details, in English or Polish and in
    // either case: an unresolved host gets no hint, a certificate problem does.
    const struct {
        QString Details;
        QString Expected;
    } cases[] = {
        {QString(), base},
        {QStringLiteral("   "), base},
        {QStringLiteral(" Could not resolve host "), base + QStringLiteral(" Szczegóły: Could not resolve host")},
        {QStringLiteral("SSL certificate problem: self-signed CERTIFICATE"), base + tls + QStringLiteral(" Szczegóły: SSL certificate problem: self-signed CERTIFICATE")},
        {QStringLiteral("Błąd CERTYFIKATU serwera"), base + tls + QStringLiteral(" Szczegóły: Błąd CERTYFIKATU serwera")},
        {QStringLiteral("połączenie niezabezpieczone"), base + tls + QStringLiteral(" Szczegóły: połączenie niezabezpieczone")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RegistryConnectionError(QStringLiteral("CEIDG (Hurtownia Danych CEIDG)"), c.Details), c.Expected) << c.Details.toStdString();
}

TEST_F(RegistryHttpTest, OneShotRequestsSendOnlyTheHeadersAskedForAndReturnErrorStatuses)
{
    TLoopbackKeepAliveServer server([](const TLoopbackRequest& ARequest, int) -> QByteArray {
        // The POST reply declares iso-8859-2 but carries UTF-8 bytes, so a client that believed
        // the header would garble the Polish letters.
        if (ARequest.RequestLine.startsWith("POST"))
            return TLoopbackKeepAliveServer::Reply(500, "Internal Server Error", "text/plain; charset=iso-8859-2",
                                                   QStringLiteral("Błąd wewnętrzny").toUtf8());
        // Content-Length counts bytes: the text has 11 characters, but three of them take two
        // bytes each, which makes 14. The blank after the status text and the charset after the
        // content type are there to be cut off.
        return "HTTP/1.1 200 Wszystko w porządku \r\nContent-Type: application/json;charset=utf-8\r\nX-Id: 7\r\n"
               "Content-Length: 14\r\n\r\n{\"a\":\"\xc5\xbc\xc3\xb3\xc5\x82\"}";
    });
    const TRegistryHttpResponse get =
        RegistryHttpGet(HttpTestService, HttpTestUrl(server.Port()), QString(), {{QStringLiteral("X-A"), QStringLiteral("b")}}, 0, 0);
    EXPECT_EQ(get.StatusCode, 200);
    EXPECT_EQ(get.StatusText, QStringLiteral("Wszystko w porządku"));
    EXPECT_EQ(get.ContentType, QStringLiteral("application/json"));
    EXPECT_EQ(get.Content, QStringLiteral("{\"a\":\"żół\"}"));
    EXPECT_TRUE(get.Headers.contains({QStringLiteral("X-Id"), QStringLiteral("7")}));

    // The body is read as UTF-8 whatever the reply declares; an error status is a reply, not an exception.
    const TRegistryHttpResponse post =
        RegistryHttpPost(HttpTestService, HttpTestUrl(server.Port()), QStringLiteral("zażółć"), QString(), QString(), {}, 0, 0);
    EXPECT_EQ(post.StatusCode, 500);
    EXPECT_EQ(post.StatusText, QStringLiteral("Internal Server Error"));
    EXPECT_EQ(post.Content, QStringLiteral("Błąd wewnętrzny"));

    const QList<TLoopbackRequest> requests = server.Requests();
    ASSERT_EQ(requests.size(), 2);
    // An empty Accept or content type means that no such header is sent, not one with an empty
    // value. User-Agent goes out without being asked for.
    EXPECT_TRUE(requests[0].Header("Accept").isEmpty());
    EXPECT_EQ(requests[0].Header("X-A"), QByteArray("b"));
    EXPECT_EQ(requests[0].Header("User-Agent"), QByteArray("QEV Software"));
    EXPECT_TRUE(requests[1].Header("Content-Type").isEmpty());
    EXPECT_EQ(requests[1].Body, QStringLiteral("zażółć").toUtf8());
    // The server would have kept the first connection open, so two connections for two requests
    // show that the client closed it.
    EXPECT_EQ(server.ConnectionCount(), 2) << "a one-shot request keeps nothing open";
}

TEST_F(RegistryHttpTest, FailuresBecomeServiceErrorsNamingTheService)
{
    try {
        RegistryHttpGet(HttpTestService, HttpTestUrl(HttpTestClosedPort()), QString(), {}, 0, 0);
        FAIL() << "a closed port must fail";
    } catch (const ERegistryServiceError& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Nie można połączyć się z usługą VIES (Komisja Europejska). Sprawdź połączenie z internetem. Szczegóły: ")))
            << e.Message().toStdString();
    }
    // TLS stays on: a server that does not speak it (as an intercepting program may answer) is refused, and
    // the message says what may stand between the program and the service.
    std::promise<quint16> port;
    // The server is created inside the thread because Qt sockets belong to the thread that makes
    // them. The port comes out through the promise, and the client waits for it, so it can't
    // connect before the server listens.
    std::thread greeter([&] {
        // Answers in plain text at once, where the client expects the server's TLS greeting.
        QTcpServer plain;
        plain.listen(QHostAddress::LocalHost, 0);
        port.set_value(plain.serverPort());
        // Waits at most 5 seconds, so the thread ends and can be joined even if no client comes.
        if (plain.waitForNewConnection(5000)) {
            QTcpSocket* socket = plain.nextPendingConnection();
            socket->write("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n");
            socket->waitForBytesWritten(1000);
            // Keeps the socket open until the client's bytes arrive or a second has passed, so the
            // client gets to read the plain-text answer before the connection closes.
            socket->waitForReadyRead(1000);
            delete socket;
        }
    });
    try {
        RegistryHttpGet(HttpTestService, QStringLiteral("https://127.0.0.1:%1/").arg(port.get_future().get()), QString(), {}, 0, 0);
        FAIL() << "a server without TLS must be refused";
    } catch (const ERegistryServiceError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral(" Połączenie szyfrowane zostało odrzucone - program antywirusowy lub zapora może "
                                                        "przechwytywać połączenia HTTPS. Szczegóły: ")))
            << e.Message().toStdString();
    }
    greeter.join();
    // A reply over 1 MB is cut off and refused.
    TLoopbackKeepAliveServer big([](const TLoopbackRequest&, int) {
        // One byte over the limit, the smallest reply that must be refused; the message names the
        // limit itself, 1048576.
        return TLoopbackKeepAliveServer::Reply(200, "OK", "text/plain", QByteArray(RegistryMaxReplySize + 1, 'x'));
    });
    try {
        RegistryHttpGet(HttpTestService, HttpTestUrl(big.Port()), QString(), {}, 0, 0);
        FAIL() << "a reply over the cap must fail";
    } catch (const ERegistryServiceError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("1048576 bajtów"))) << e.Message().toStdString();
    }
}

TEST_F(RegistryHttpTest, PoolRetriesAReusedClientWhoseConnectionWasDroppedOnceOnANewClient)
{
    // The second request on the first connection is cut off mid-reply: the kept client fails.
    std::atomic<int> onFirst{0};
    TLoopbackKeepAliveServer server([&](const TLoopbackRequest&, int AConnection) -> QByteArray {
        // Counts requests on the first connection alone. The repeat arrives on connection 2 and
        // gets a full answer. The cut reply promises 100 bytes and closes after a few.
        if (AConnection == 1 && ++onFirst == 2)
            return "HTTP/1.1 200 OK\r\nContent-Length: 100\r\nConnection: close\r\n\r\nniepełna";
        return TLoopbackKeepAliveServer::Reply(200, "OK", "application/json", "{\"ok\":true}");
    });
    TRegistryHttpPool pool;
    EXPECT_EQ(pool.Get(HttpTestService, HttpTestUrl(server.Port()), QString(), {}, 0, 0).Content, QStringLiteral("{\"ok\":true}"));
    EXPECT_EQ(pool.IdleCount(), 1);
    // The repeat applies to a POST as well, so the server may receive the same body twice for one
    // call.
    const TRegistryHttpResponse again = pool.Post(HttpTestService, HttpTestUrl(server.Port()), QStringLiteral("{}"),
                                                  QStringLiteral("application/json"), QStringLiteral("application/json"), {}, 0, 0);
    EXPECT_EQ(again.StatusCode, 200);
    EXPECT_EQ(again.Content, QStringLiteral("{\"ok\":true}"));
    // Two calls make three requests: the first GET, the POST that was cut off, and its repeat.
    EXPECT_EQ(server.RequestConnections(), (QList<int>{1, 1, 2})) << "the repeat came on a new connection";
    EXPECT_EQ(pool.IdleCount(), 1) << "the replacement went back to the pool, the failed client is gone";

    // The replacement keeps its connection for the next request.
    pool.Get(HttpTestService, HttpTestUrl(server.Port()), QString(), {}, 0, 0);
    EXPECT_EQ(server.RequestConnections().last(), 2);
}

TEST_F(RegistryHttpTest, PoolReportsANewClientsFailureAtOnceAndKeepsAtMostEightIdle)
{
    TRegistryHttpPool pool;
    const quint16 closed = HttpTestClosedPort();
    // A new client has no old connection to blame, so its failure is passed on without a second
    // try. The client is not kept either.
    EXPECT_THROW(pool.Get(HttpTestService, HttpTestUrl(closed), QString(), {}, 0, 0), ERegistryServiceError);
    EXPECT_EQ(pool.IdleCount(), 0);

    // The nine clients are held together and none is returned in between, so the pool is empty at
    // each Acquire and has to create a new one. The caller owns a client until it moves it back
    // with Release.
    std::vector<std::unique_ptr<THttpSession>> clients;
    for (int i = 0; i < 9; ++i) {
        // Starts with the opposite of the expected value, so the check fails if Acquire leaves it
        // untouched.
        bool reused = true;
        clients.push_back(pool.Acquire(reused));
        EXPECT_FALSE(reused);
    }
    for (auto& client : clients)
        pool.Release(std::move(client));
    // Nine came back and eight were kept; the ninth is dropped. Taking one out again leaves seven.
    EXPECT_EQ(pool.IdleCount(), 8);
    bool reused = false;
    auto client = pool.Acquire(reused);
    EXPECT_TRUE(reused);
    EXPECT_EQ(pool.IdleCount(), 7);
}

TEST_F(RegistryHttpTest, PoolServesFourThreadsAtOnce)
{
    std::atomic<int> inProgress{0};
    std::atomic<int> most{0};
    std::atomic<int> first{0};
    TLoopbackKeepAliveServer server([&](const TLoopbackRequest& ARequest, int) {
        const int now = ++inProgress;
        // Raises the highest count without a lock. When another thread gets in first, the failed
        // exchange loads its value into seen: with now at 3 and a stored 4 the loop ends, since 4
        // is already higher.
        for (int seen = most; now > seen && !most.compare_exchange_weak(seen, now);) {
        }
        // The first four answers wait until all four threads are inside (5 s at most).
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        // Holding the first answers back forces the overlap, so the result does not hang on
        // timing. If the pool let one request through at a time, the deadline would end the wait
        // and the check of most would fail instead of the test hanging.
        if (++first <= 4)
            while (most < 4 && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        --inProgress;
        // Sends the body back, so each thread can tell its own answer.
        return TLoopbackKeepAliveServer::Reply(200, "OK", "text/plain", ARequest.Body);
    });
    TRegistryHttpPool pool;
    std::atomic<int> wrong{0};
    RunOnThreads(4, [&](int t) {
        for (int i = 0; i < 10; ++i) {
            // Thread 2 in its round 7 sends "2-7"; no other request has that body, so a reply that
            // went to the wrong thread is counted.
            const QString body = QStringLiteral("%1-%2").arg(t).arg(i);
            if (pool.Post(HttpTestService, HttpTestUrl(server.Port()), body, QStringLiteral("text/plain"), QString(), {}, 0, 0).Content != body)
                ++wrong;
        }
    });
    EXPECT_EQ(wrong, 0);
    // Four threads with ten requests each, and no request repeated by the pool.
    EXPECT_EQ(server.Requests().size(), 40);
    EXPECT_EQ(most, 4) << "the four threads were served at once";
    // Without reuse there would be 40 connections, one for each request.
    EXPECT_LE(server.ConnectionCount(), 8) << "kept clients reuse their connections";
    // At most four clients are out at once, one a thread, so no more than four can be waiting in
    // the pool at the end.
    EXPECT_LE(pool.IdleCount(), 4);
}
