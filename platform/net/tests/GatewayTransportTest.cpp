/*
 * Checks how the gateway transport chooses its environment, applies its limits, words its errors
 * and reacts to a stop request, with loopback servers standing in for the gateway. TestTransport
 * builds the object under test with short limits, and LoopbackUrl points a request at a server the
 * test has just started. Execute takes the caller's exception type as a template argument, so the
 * tests pass ETestGatewayDown and watch which failures arrive as that type. A failed connection
 * does, while an oversized reply and a cancelled exchange keep their own net error types.
 */
#include "platform/net/GatewayTransport.h"
#include "platform/testing/CancelLater.h"
#include "platform/testing/LoopbackHttpServer.h"
#include "platform/testing/LoopbackTrickleServer.h"

#include <chrono>
#include <gtest/gtest.h>

namespace {

// Derives from Exception directly, so an expectation of ENetError or ENetCancelled cannot be met
// by this type by accident.
ARDENO_DECLARE_EXCEPTION(ETestGatewayDown, Exception);

// Begins with the full stop because the text is joined straight onto the reason of the failure.
const QString kEnding = QStringLiteral(". Sprawdź połączenie z internetem; przy błędzie bezpiecznego połączenia (TLS) - ustawienia programu "
                                       "antywirusowego lub zapory.");

// The three limits are the connect time-out in ms, the response time-out in ms and the largest
// reply in bytes. With the default argument the whole exchange may take 2000 + 5000 = 7000 ms.
TGatewayTransport TestTransport(int AResponseTimeoutMs = 5000)
{
    return TGatewayTransport(QStringLiteral("bramką testową"), {2000, AResponseTimeoutMs, 1024});
}

QString LoopbackUrl(quint16 APort) { return QStringLiteral("http://127.0.0.1:%1/api").arg(APort); }

} // namespace

TEST(GatewayTransportTest, EnvironmentCodesAndLoopbackHosts)
{
    struct TCase {
        const char* Code;
        bool EmptyIsTest;
        int Expected; // 1 production, 0 test, -1 refused
    };
    // Case does not matter for a known code. An empty code means test only where the caller allows
    // it, and an unknown word such as PRODUKCJA is refused even then, so a mistyped setting cannot
    // select an environment.
    for (const TCase& c : {TCase{"PROD", false, 1}, TCase{"prod", false, 1}, TCase{"Test", false, 0}, TCase{"", true, 0},
                           TCase{"", false, -1}, TCase{"PRODUKCJA", true, -1}}) {
        const QString code = QString::fromLatin1(c.Code);
        if (c.Expected < 0) {
            try {
                GatewayEnvironmentIsProduction(code, QStringLiteral("JPK"), c.EmptyIsTest);
                ADD_FAILURE() << "accepted: " << c.Code;
            } catch (const EArgumentOutOfRange& e) {
                EXPECT_EQ(e.Message(), QStringLiteral("Nieznane środowisko bramki JPK: %1.").arg(code)) << c.Code;
            }
            continue;
        }
        EXPECT_EQ(GatewayEnvironmentIsProduction(code, QStringLiteral("JPK"), c.EmptyIsTest), c.Expected == 1) << c.Code;
    }
    TGatewayEndpoints e{.ProductionHost = QStringLiteral("a.gov.pl"), .TestHost = QStringLiteral("t.gov.pl"), .Path = QStringLiteral("/api"), .UrlOverride = {}};
    EXPECT_EQ(GatewayEnvironmentCaption(true, e), QStringLiteral("Produkcyjne (a.gov.pl)"));
    EXPECT_EQ(GatewayEnvironmentCaption(false, e), QStringLiteral("Testowe (t.gov.pl)"));
    EXPECT_EQ(GatewayEnvironmentUrl(true, e), QStringLiteral("https://a.gov.pl/api"));
    EXPECT_EQ(GatewayEnvironmentUrl(false, e), QStringLiteral("https://t.gov.pl/api"));
    // An override replaces the whole address, scheme and path included, even when production is
    // asked for.
    e.UrlOverride = QStringLiteral("http://127.0.0.1:8080/api");
    EXPECT_EQ(GatewayEnvironmentUrl(true, e), e.UrlOverride);
    // The whole 127.x.x.x range counts, not just 127.0.0.1. The refused names below include ones
    // that merely begin with a loopback name, so a prefix comparison would not be enough.
    for (const char* host : {"127.0.0.1", "127.10.0.254", "::1", "LocalHost"})
        EXPECT_TRUE(IsGatewayLoopbackHost(QString::fromLatin1(host))) << host;
    for (const char* host : {"128.0.0.1", "127.0.0.1.example.com", "localhost.example.com", "e-dokumenty.mf.gov.pl", ""})
        EXPECT_FALSE(IsGatewayLoopbackHost(QString::fromLatin1(host))) << host;
}

TEST(GatewayTransportTest, OneExchangeKeepsTheLimitsAndReturnsWhateverStatusCame)
{
    const TGatewayTransport transport = TestTransport();
    TGatewayRequest get;
    get.Url = QStringLiteral("https://gateway.example/status");
    // A GET drops its body: the platform request built from this one must come out with an empty
    // Body.
    get.Body = "ignored";
    const THttpRequest r = transport.PlatformRequest(get);
    EXPECT_EQ(r.EffectiveConnectTimeoutMs(), 2000);
    EXPECT_EQ(r.ResponseTimeoutMs, 5000);
    EXPECT_EQ(r.EffectiveDeadlineMs(), 7000);
    EXPECT_EQ(r.MaxReplySize, 1024);
    EXPECT_TRUE(r.Body.isEmpty());

    // A 503 is still an answer, so Execute returns it with its body and leaves the judgement to
    // the caller.
    TLoopbackHttpServer server(QByteArray("HTTP/1.1 503 Service Unavailable\r\nContent-Length: 4\r\n\r\nbusy"));
    TGatewayRequest post;
    post.Method = "POST";
    post.Url = LoopbackUrl(server.Port());
    post.Headers = {{"SOAPAction", "\"urn:x\""}};
    post.Body = "<a/>";
    const TGatewayReply answer = transport.Execute<ETestGatewayDown>(post);
    EXPECT_EQ(answer.Status, 503);
    EXPECT_EQ(answer.Body, QByteArray("busy"));
    ASSERT_EQ(server.Requests().size(), 1);
    EXPECT_EQ(server.Requests()[0].Body, QByteArray("<a/>"));
    EXPECT_EQ(server.Requests()[0].Header("SOAPAction"), QByteArray("\"urn:x\""));
}

TEST(GatewayTransportTest, NoAnswerIsTheCallersConnectionErrorAndAReplyOverTheCapIsNot)
{
    // The inner block destroys the server but keeps its port number, so the request meets a port
    // where nothing listens any more.
    quint16 port = 0;
    {
        TLoopbackHttpServer closed(QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n"));
        port = closed.Port();
    }
    TGatewayRequest r;
    r.Url = LoopbackUrl(port);
    try {
        TestTransport().Execute<ETestGatewayDown>(r);
        ADD_FAILURE() << "a closed port answered";
    } catch (const ETestGatewayDown& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Brak połączenia z bramką testową: Nie udało się połączyć z serwerem 127.0.0.1")))
            << e.Message().toStdString();
        EXPECT_TRUE(e.Message().endsWith(kEnding)) << e.Message().toStdString();
    }
    // An answer came, only too big: the gateway was reached, so it is not a connection error.
    TLoopbackHttpServer big(QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 2048\r\n\r\n") + QByteArray(2048, 'x'));
    r.Url = LoopbackUrl(big.Port());
    EXPECT_THROW(TestTransport().Execute<ETestGatewayDown>(r), ENetError);
}

// A reason that ends its own sentence (the time-outs end in "później.") is followed by one full stop, not two.
TEST(GatewayTransportTest, TheConnectionMessageKeepsOneFullStopBetweenSentences)
{
    // The first reason already ends in a full stop and the second does not. Both must give exactly
    // one before "Sprawdź", which the search for two dots in a row confirms.
    const struct {
        const char* Reason;
        const char* Start;
    } cases[] = {
        {"Serwer 127.0.0.1 nie przesłał odpowiedzi w wyznaczonym czasie (30 s) - spróbuj ponownie później.",
         "Brak połączenia z bramką testową: Serwer 127.0.0.1 nie przesłał odpowiedzi w wyznaczonym czasie (30 s) - spróbuj ponownie później. Sprawdź"},
        {"Nie udało się połączyć z serwerem 127.0.0.1", "Brak połączenia z bramką testową: Nie udało się połączyć z serwerem 127.0.0.1. Sprawdź"},
    };
    for (const auto& c : cases) {
        const QString message = TestTransport().ConnectionMessage(QString::fromUtf8(c.Reason));
        EXPECT_TRUE(message.startsWith(QString::fromUtf8(c.Start))) << message.toStdString();
        EXPECT_TRUE(message.endsWith(kEnding)) << message.toStdString();
        EXPECT_FALSE(message.contains(QStringLiteral(".."))) << message.toStdString();
    }
}

TEST(GatewayTransportTest, TheRequestsTokenStopsASilentGatewayWithinASecond)
{
    TLoopbackTrickleServer silent(1, 60000);
    TGatewayRequest r;
    r.Url = LoopbackUrl(silent.Port());
    r.Cancel = TWorkCancelToken();
    // The response time-out is 60 s here, so only the cancel after 300 ms can end the wait this
    // early.
    const auto waited = RunCancelledAfter(*r.Cancel, 300, [&] { EXPECT_THROW(TestTransport(60000).Execute<ETestGatewayDown>(r), ENetCancelled); });
    EXPECT_LT(waited, std::chrono::seconds(5)); // generous: far below the 60 s the gateway would hold it
    EXPECT_FALSE(WorkCancelRequested()); // the token was this exchange's only
}
