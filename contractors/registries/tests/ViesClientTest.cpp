/*
 * Checks the client of VIES, the European Commission's VAT number service, against a fake HTTP
 * server: the JSON it sends, how it cleans the replies, which errors it repeats and what text a
 * failure gives. Each server test builds its own clients, because their arguments differ, and
 * counts requests as well as results, since a needless repeat would not show in the result. Static
 * helpers are checked on plain strings, and the last test lets four threads share one client and
 * its connection pool.
 */
#include "contractors/registries/uViesClient.h"
#include "contractors/testing/FakeRegistryServers.h"
#include "contractors/testing/RegistryTestSupport.h"
#include "platform/testing/MessageOf.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <atomic>
#include <thread>

namespace {

class ViesClientTest : public TRegistryTest {
protected:
    TFakeViesServer Server;

    // Builds a busy reply in JSON under the given HTTP status. Under 200 the status looks like
    // success, so the client has to find the code in the body. Being static, it can be called from
    // a handler that captures nothing.
    static QByteArray BusyJson(int AStatus)
    {
        return TFakeRegistryServer::JsonReply(
            AStatus, AStatus == 200 ? "OK" : "Internal Server Error",
            {{QStringLiteral("actionSucceed"), false},
             {QStringLiteral("errorWrappers"),
              QJsonArray{QJsonObject{{QStringLiteral("error"), QStringLiteral("GLOBAL_MAX_CONCURRENT_REQ")},
                                     {QStringLiteral("message"), QStringLiteral("busy")}}}}});
    }
};

} // namespace

TEST_F(ViesClientTest, ValidAndInvalidNumbersWithTheRequestersConsultationNumber)
{
    // The address mixes CR LF, a lone CR and a lone LF with padding and an empty line. It has to
    // come out as three trimmed lines joined by CR LF, with nothing after the last.
    Server.AddNumber(QStringLiteral("DE"), QStringLiteral("123456789"), QStringLiteral("  Muster GmbH "),
                     QStringLiteral("Hauptstr. 1\r\n\r\n  10115 Berlin \rDEUTSCHLAND\n"));
    TViesClient client(Server.Root() + QStringLiteral("taxation_customs/vies/rest-api"));
    const TViesResult valid = client.CheckVat(QStringLiteral("DE"), QStringLiteral("123456789"), QStringLiteral("PL"), QStringLiteral("1234563218"));
    EXPECT_TRUE(valid.Valid);
    EXPECT_EQ(valid.FullVatNumber(), QStringLiteral("DE123456789"));
    EXPECT_EQ(valid.Name, QStringLiteral("Muster GmbH"));
    EXPECT_EQ(valid.Address, QStringLiteral("Hauptstr. 1\r\n10115 Berlin\r\nDEUTSCHLAND"));
    EXPECT_EQ(valid.RequestIdentifier, QStringLiteral("WAPIAAAAZ000001"));
    // The reply gives 18:05:30.123 in UTC and the client returns local time. The expected value
    // takes the same conversion, so the check does not depend on the machine's time zone.
    EXPECT_EQ(valid.RequestDate, DateTimeFromQDateTime(QDateTime(QDate(2026, 12, 17), QTime(18, 5, 30, 123), Qt::UTC).toLocalTime()));

    // A requester is sent as country and number together or not at all. Its number is empty here,
    // so PL is left out too and no consultation number comes back.
    const TViesResult invalid = client.CheckVat(QStringLiteral("FR"), QStringLiteral("00000000000"), QStringLiteral("PL"), QString());
    EXPECT_FALSE(invalid.Valid);
    EXPECT_TRUE(invalid.Name.isEmpty()) << "\"---\" is no name";
    EXPECT_TRUE(invalid.RequestIdentifier.isEmpty());

    const QList<TLoopbackRequest> requests = Server.Requests();
    ASSERT_EQ(requests.size(), 2);
    EXPECT_TRUE(requests[0].RequestLine.startsWith("POST /taxation_customs/vies/rest-api/check-vat-number "));
    EXPECT_EQ(requests[0].Header("Content-Type"), QByteArray("application/json"));
    EXPECT_EQ(requests[0].Header("Accept"), QByteArray("application/json"));
    EXPECT_EQ(requests[0].Body, QByteArray("{\"countryCode\":\"DE\",\"vatNumber\":\"123456789\",\"requesterMemberStateCode\":\"PL\",\"requesterNumber\":\"1234563218\"}"));
    EXPECT_EQ(requests[1].Body, QByteArray("{\"countryCode\":\"FR\",\"vatNumber\":\"00000000000\"}")) << "no requester without its number";
    EXPECT_EQ(Server.ConnectionCount(), 1) << "the pool kept the connection";
}

TEST_F(ViesClientTest, BusyAnswersAreRetriedFourTimesInAll)
{
    // Done when: 429 with a text body, exactly four requests, then the HTTP error.
    TViesClient client(Server.Root());
    // Far more busy replies than the client makes attempts, so it has to give up by itself.
    Server.SetBusyReplies(100);
    EXPECT_EQ(MessageOf<ERegistryServiceError>([&] { client.CheckVat(QStringLiteral("DE"), QStringLiteral("1"), {}, {}); }),
              QStringLiteral("Usługa VIES (Komisja Europejska) zwróciła błąd 429 (Too Many Requests)."));
    EXPECT_EQ(Server.Requests().size(), 4);

    // Busy twice, then an answer: the third attempt gives it.
    TFakeViesServer second;
    second.AddNumber(QStringLiteral("AT"), QStringLiteral("U12345678"), QStringLiteral("X"), QStringLiteral("Y"));
    second.SetBusyReplies(2);
    // The third argument is 1, yet three requests go out, so it does not set the number of
    // attempts.
    TViesClient quick(second.Root(), {}, 1);
    EXPECT_TRUE(quick.CheckVat(QStringLiteral("AT"), QStringLiteral("U12345678"), {}, {}).Valid);
    EXPECT_EQ(second.Requests().size(), 3);

    // A JSON busy code (with a prefix) is retried too and ends in the translated text.
    TViesClient jsonBusy(second.Root(), {}, 1);
    second.SetOverride([](const TLoopbackRequest&, int) -> std::optional<QByteArray> { return BusyJson(200); });
    EXPECT_EQ(MessageOf<ERegistryServiceError>([&] { jsonBusy.CheckVat(QStringLiteral("AT"), QStringLiteral("U1"), {}, {}); }),
              QStringLiteral("VIES (Komisja Europejska): zbyt wiele zapytań do VIES w tej chwili - spróbuj za kilka minut."));
    // The log still holds the 3 requests of quick, and four new attempts make 7.
    EXPECT_EQ(second.Requests().size(), 7);
}

TEST_F(ViesClientTest, ErrorRepliesGiveTheirMessages)
{
    TViesClient client(Server.Root(), {}, 0);
    const auto wrapper = [](int AStatus, const QByteArray& AReason, const QString& ACode, const QString& AMessage) {
        return TFakeRegistryServer::JsonReply(AStatus, AReason,
                                              {{QStringLiteral("errorWrappers"), QJsonArray{QJsonObject{{QStringLiteral("error"), ACode},
                                                                                                        {QStringLiteral("message"), AMessage}}}}});
    };
    // A 400 with valid set to false is an error, not an invalid number. A known code gives its
    // translated text, an unknown one the server's message with the code. The text "true" is no
    // JSON true, so validity stays unknown and the call throws. Broken JSON is a bad reply, while
    // HTML is reported by its HTTP status, even 200.
    const struct {
        QByteArray Reply;
        QString Message;
    } cases[] = {
        {TFakeRegistryServer::JsonReply(400, "Bad Request", {{QStringLiteral("valid"), false}}),
         QStringLiteral("Usługa VIES (Komisja Europejska) zwróciła błąd 400 (Bad Request).")},
        {wrapper(500, "Internal Server Error", QStringLiteral("MS_UNAVAILABLE"), QString()),
         QStringLiteral("VIES (Komisja Europejska): rejestr VAT państwa członkowskiego jest chwilowo niedostępny - spróbuj później "
                        "(wynik nie oznacza, że numer jest nieważny).")},
        {wrapper(200, "OK", QStringLiteral("NEW_ERROR"), QStringLiteral(" Coś nowego ")),
         QStringLiteral("VIES (Komisja Europejska): Coś nowego (NEW_ERROR)")},
        {TFakeRegistryServer::JsonReply(200, "OK", {{QStringLiteral("userError"), QStringLiteral("invalid_requester_info")}}),
         QStringLiteral("VIES (Komisja Europejska): nieprawidłowy numer VAT pytającego (firmy wysyłającej zapytanie).")},
        {TFakeRegistryServer::JsonReply(200, "OK", {{QStringLiteral("valid"), QStringLiteral("true")}}),
         QStringLiteral("Nieprawidłowa odpowiedź usługi VIES (Komisja Europejska): brak informacji o ważności numeru (valid).")},
        {TFakeRegistryServer::TextReply(200, "OK", "application/json", "{nie json"),
         QStringLiteral("Nieprawidłowa odpowiedź usługi VIES (Komisja Europejska): oczekiwano obiektu JSON.")},
        {TFakeRegistryServer::TextReply(200, "OK", "text/html", "<html>Maintenance</html>"),
         QStringLiteral("Usługa VIES (Komisja Europejska) zwróciła błąd 200 (OK).")},
    };
    for (const auto& c : cases) {
        Server.SetOverride([&c](const TLoopbackRequest&, int) -> std::optional<QByteArray> { return c.Reply; });
        EXPECT_EQ(MessageOf<ERegistryServiceError>([&] { client.CheckVat(QStringLiteral("DE"), QStringLiteral("1"), {}, {}); }), c.Message);
    }
    // Seven cases make seven requests, so an unavailable state register, for one, is reported at
    // once and not asked again.
    EXPECT_EQ(Server.Requests().size(), 7) << "none of these is busy: one request each";

    // userError can also carry a good outcome: VALID is no error, and the call must return
    // normally.
    Server.SetOverride([](const TLoopbackRequest&, int) -> std::optional<QByteArray> {
        return TFakeRegistryServer::JsonReply(200, "OK", {{QStringLiteral("userError"), QStringLiteral("VALID")}, {QStringLiteral("valid"), true}});
    });
    EXPECT_TRUE(client.CheckVat(QStringLiteral("DE"), QStringLiteral("1"), {}, {}).Valid);
}

TEST(ViesClientPartsTest, TextsAndRequest)
{
    // Codes are trimmed and their case is ignored. A known code wins over the message, as the "x"
    // shows, and an unknown code without a message is named in the text itself.
    const struct {
        const char* Code;
        const char* Message;
        const char* Text;
    } texts[] = {
        {" invalid_input ", "", "nieprawidłowy kod kraju lub numer VAT."},
        {"SERVICE_UNAVAILABLE", "x", "usługa VIES jest chwilowo niedostępna - spróbuj później."},
        {"TIMEOUT", "", "rejestr VAT państwa członkowskiego nie odpowiedział na czas - spróbuj później."},
        {"IP_BLOCKED", "", "zapytania zostały zablokowane przez VIES."},
        {"OTHER", "", "błąd OTHER."},
    };
    for (const auto& t : texts)
        EXPECT_EQ(TViesClient::ErrorText(QString::fromUtf8(t.Code), QString::fromUtf8(t.Message)), QString::fromUtf8(t.Text)) << t.Code;
    EXPECT_EQ(TViesClient::BuildRequest(QStringLiteral("EL"), QStringLiteral("Ż1\n"), QStringLiteral("PL"), QStringLiteral("1")),
              QStringLiteral("{\"countryCode\":\"EL\",\"vatNumber\":\"\\u017b1\\u000a\",\"requesterMemberStateCode\":\"PL\",\"requesterNumber\":\"1\"}"));
    EXPECT_EQ(TViesClient::ResponseErrorCode(QStringLiteral("{\"userError\":\"valid\"}")), QString());
    EXPECT_EQ(TViesClient::ResponseErrorCode(QStringLiteral("{\"userError\":\"ms_max_concurrent_req\"}")), QStringLiteral("MS_MAX_CONCURRENT_REQ"));
    // The suffix must not hide a busy code, just as the prefix GLOBAL_ does not in the retry test.
    EXPECT_TRUE(TViesClient::IsBusyError(QStringLiteral("ms_max_concurrent_req_time")));
}

TEST_F(ViesClientTest, FourThreadsShareTheClientAndItsPool)
{
    // Each number has its own name, so a reply handed to the wrong thread shows up as a wrong
    // name.
    for (int i = 0; i < 40; ++i)
        Server.AddNumber(QStringLiteral("DE"), QString::number(100000000 + i), QStringLiteral("Firma %1").arg(i), QStringLiteral("Adres"));
    // The delay makes requests overlap; with instant replies the MaxConcurrent check below would
    // depend on luck.
    Server.SetDelayMs(10);
    TViesClient client(Server.Root(), {}, 1);
    std::atomic<int> wrong{0};
    RunOnThreads(4, [&](int t) {
        // Thread t takes every fourth number from t on, so thread 1 asks for 1, 5 and so on up to
        // 37. That makes ten numbers each, with no overlap.
        for (int i = t; i < 40; i += 4) {
            // A failed lookup is counted and the loop goes on, so the remaining numbers are still
            // asked for.
            try {
                const TViesResult r = client.CheckVat(QStringLiteral("DE"), QString::number(100000000 + i), {}, {});
                if (!r.Valid || r.Name != QStringLiteral("Firma %1").arg(i))
                    ++wrong;
            } catch (const Exception&) {
                ++wrong;
            }
        }
    });
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(Server.Requests().size(), 40);
    EXPECT_GE(Server.MaxConcurrent(), 2) << "the threads did query at once";
    // One connection for each request would make 40. Four threads need about four at a time, and 8
    // leaves room for a few replaced ones.
    EXPECT_LE(Server.ConnectionCount(), 8) << "connections were reused through the pool";
    EXPECT_LE(client.Pool().IdleCount(), 4);
}
