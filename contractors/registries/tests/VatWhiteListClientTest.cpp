/*
 * Checks the client of the VAT taxpayer list (Wykaz podatników VAT) against a fake HTTP server,
 * and its static parsers on plain strings. Each lookup is one GET without a login, with the
 * numbers in the path and the day in the query. Tests register subjects or override the whole
 * reply, then compare entries or exception texts. A single lookup reads the subject of the result,
 * a batch its entries list, where a bad number becomes an error in its own entry instead of an
 * exception.
 */
#include "contractors/registries/uVatWhiteListClient.h"
#include "contractors/testing/FakeRegistryServers.h"
#include "contractors/testing/RegistryTestSupport.h"
#include "platform/testing/MessageOf.h"

#include <QJsonArray>

namespace {

// All three have correct check digits. For the first, 1*6 + 2*5 + 3*7 + 4*2 + 5*3 + 6*4 + 3*5 +
// 2*6 + 1*7 = 118, and 118 % 11 = 8 is its last digit.
const QString WlNipA = QStringLiteral("1234563218");
const QString WlNipB = QStringLiteral("5260250274");
const QString WlNipC = QStringLiteral("7740001454");

// Server stands before Client because the client's initialiser reads Server.Root(), and members
// are constructed in the order of declaration.
class VatWhiteListClientTest : public TRegistryTest {
protected:
    TFakeWhiteListServer Server;
    TVatWhiteListClient Client{Server.Root()};
    // A fixed day makes the URLs and the expected CheckDate independent of the clock; it is sent
    // as date=2026-12-17.
    const TDateTime Day = EncodeDate(2026, 12, 17);

};

} // namespace

TEST_F(VatWhiteListClientTest, OneNipIsReadWithItsSubjectOrAsNotFound)
{
    // The second account number is blank and must not reach AccountNumbers.
    QJsonObject subject = TFakeWhiteListServer::Subject(WlNipA, QStringLiteral("FIRMA TESTOWA SP. Z O.O."), QStringLiteral("Czynny"),
                                                        {QStringLiteral("12345678901234567890123456"), QStringLiteral(" ")});
    subject.insert(QStringLiteral("hasVirtualAccounts"), QStringLiteral("true")); // a text is not a JSON true
    Server.AddSubject(subject);
    const TVatWhiteListEntry entry = Client.SearchByNip(QStringLiteral("PL 123-456-32-18"), Day);
    EXPECT_TRUE(entry.Found);
    EXPECT_EQ(entry.Nip, WlNipA);
    EXPECT_EQ(entry.Status, TVatListStatus::vlsActive);
    EXPECT_EQ(entry.Name, QStringLiteral("FIRMA TESTOWA SP. Z O.O."));
    EXPECT_EQ(entry.AccountNumbers, QStringList{QStringLiteral("12345678901234567890123456")});
    EXPECT_FALSE(entry.HasVirtualAccounts);
    EXPECT_EQ(entry.RegistrationLegalDate, EncodeDate(2015, 3, 1));
    EXPECT_EQ(entry.DisplayAddress(), QStringLiteral("UL. PROSTA 1, 00-001 WARSZAWA"));
    EXPECT_EQ(entry.RequestId, Server.LastRequestId());
    // The time of the request is read from the reply, whereas CheckDate is the day that was asked
    // about. They are separate values that share a day here.
    EXPECT_EQ(entry.RequestDateTime, EncodeDate(2026, 12, 17) + EncodeTime(19, 5, 30, 0));
    EXPECT_EQ(entry.CheckDate, Day);

    // An unknown number is a normal answer and does not throw: the entry still carries the
    // requested NIP and a request id.
    const TVatWhiteListEntry missing = Client.SearchByNip(WlNipB, Day);
    EXPECT_FALSE(missing.Found);
    EXPECT_EQ(missing.Status, TVatListStatus::vlsNotFound);
    EXPECT_EQ(missing.Nip, WlNipB);
    EXPECT_FALSE(missing.RequestId.isEmpty());

    const QList<TLoopbackRequest> requests = Server.Requests();
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[0].RequestLine, QByteArray("GET /api/search/nip/1234563218?date=2026-12-17 HTTP/1.1"));
    EXPECT_EQ(requests[0].Header("Accept"), QByteArray("application/json"));
    EXPECT_EQ(requests[0].Header("User-Agent"), QByteArray("QEV Software"));
}

TEST_F(VatWhiteListClientTest, BatchKeepsTheOrderAndMarksWhatTheAnswerLacks)
{
    Server.AddSubject(TFakeWhiteListServer::Subject(WlNipB, QStringLiteral("B"), QStringLiteral("Zwolniony")));
    // The answer leaves out the third NIP and spells the subject's NIP its own way.
    Server.SetOverride([](const TLoopbackRequest&, int) -> std::optional<QByteArray> {
        QJsonObject subject = TFakeWhiteListServer::Subject(QStringLiteral("526-025-02-74"), QStringLiteral("B"), QStringLiteral("Zwolniony"));
        // One entry with an error, one with a subject, and a text where an object belongs, so the
        // third number asked for gets no answer.
        const QJsonArray entries{
            QJsonObject{{QStringLiteral("identifier"), WlNipA},
                        {QStringLiteral("error"), QJsonObject{{QStringLiteral("code"), QStringLiteral("WL-113")},
                                                              {QStringLiteral("message"), QStringLiteral("Błąd WL-113 numeru")}}}},
            QJsonObject{{QStringLiteral("identifier"), WlNipB}, {QStringLiteral("subjects"), QJsonArray{subject}}},
            QJsonValue(QStringLiteral("śmieci")),
        };
        return TFakeRegistryServer::JsonReply(200, "OK",
                                              {{QStringLiteral("result"), QJsonObject{{QStringLiteral("entries"), entries},
                                                                                      {QStringLiteral("requestId"), QStringLiteral("r-1")}}}});
    });
    const TVatWhiteListEntries entries = Client.SearchByNips({WlNipA, QStringLiteral("PL5260250274"), WlNipC}, Day);
    // One entry for each number asked for, in the same order, even for the one without an answer.
    // The indexes below rely on that.
    ASSERT_EQ(entries.size(), 3);
    // WL-113 already stands in the message, so it is not appended. In the next test a message
    // without its code gets the code in brackets.
    EXPECT_EQ(entries[0].Error, QStringLiteral("Błąd WL-113 numeru")) << "no second copy of the code";
    EXPECT_TRUE(entries[1].Error.isEmpty());
    EXPECT_TRUE(entries[1].Found);
    EXPECT_EQ(entries[1].Status, TVatListStatus::vlsExempt);
    EXPECT_EQ(entries[1].Nip, WlNipB) << "the requested, normalised NIP";
    EXPECT_EQ(entries[1].RequestId, QStringLiteral("r-1"));
    EXPECT_EQ(entries[2].Error, QStringLiteral("brak wyniku dla tego numeru w odpowiedzi."));
    EXPECT_EQ(entries[2].Nip, WlNipC);
    EXPECT_EQ(Server.Requests().first().RequestLine,
              QByteArray("GET /api/search/nips/1234563218,5260250274,7740001454?date=2026-12-17 HTTP/1.1"));

    // The same number 31 times is refused too, so the limit counts the list as passed in,
    // duplicates included.
    const QStringList many(31, WlNipA);
    EXPECT_EQ(MessageOf<ERegistryServiceError>([&] { Client.SearchByNips(many, Day); }),
              QStringLiteral("Wykaz podatników VAT (MF): zapytanie zbiorcze obejmuje najwyżej 30 numerów NIP."));
    EXPECT_TRUE(Client.SearchByNips({}, Day).isEmpty());
    EXPECT_EQ(Server.Requests().size(), 1) << "neither sent a request";
}

TEST_F(VatWhiteListClientTest, ErrorRepliesGiveTheirMessages)
{
    // An error status with a JSON body shows the message and its code, or the code alone if there
    // is no message. With an HTML body only the HTTP status is left to show. Under status 200 the
    // whole reply, the result and the subject each have their own text when they are not objects.
    const struct {
        QByteArray Reply;
        QString Message;
    } cases[] = {
        {TFakeRegistryServer::TextReply(503, "Service Unavailable", "text/html", "<html><body>Przerwa techniczna</body></html>"),
         QStringLiteral("Wykaz podatników VAT (MF): błąd HTTP 503 (Service Unavailable).")},
        {TFakeRegistryServer::JsonReply(400, "Bad Request", {{QStringLiteral("code"), QStringLiteral("WL-113")},
                                                             {QStringLiteral("message"), QStringLiteral("Pole 'NIP' ma nieprawidłową wartość.")}}),
         QStringLiteral("Wykaz podatników VAT (MF): Pole 'NIP' ma nieprawidłową wartość. (WL-113)")},
        {TFakeRegistryServer::JsonReply(400, "Bad Request", {{QStringLiteral("code"), QStringLiteral("WL-190")}}),
         QStringLiteral("Wykaz podatników VAT (MF): (WL-190)")},
        {TFakeRegistryServer::TextReply(200, "OK", "text/html", "<html>ok</html>"),
         QStringLiteral("Nieprawidłowa odpowiedź usługi Wykaz podatników VAT (MF): oczekiwano obiektu JSON.")},
        {TFakeRegistryServer::TextReply(200, "OK", "application/json", "[1,2]"),
         QStringLiteral("Nieprawidłowa odpowiedź usługi Wykaz podatników VAT (MF): oczekiwano obiektu JSON.")},
        {TFakeRegistryServer::TextReply(200, "OK", "application/json", "{\"result\":\"x\"}"),
         QStringLiteral("Nieprawidłowa odpowiedź usługi Wykaz podatników VAT (MF): brak wyniku (result).")},
        {TFakeRegistryServer::TextReply(200, "OK", "application/json", "{\"result\":{\"subject\":[1]}}"),
         QStringLiteral("Nieprawidłowa odpowiedź usługi Wykaz podatników VAT (MF): dane podmiotu (subject) nie są obiektem.")},
    };
    for (const auto& c : cases) {
        // The handler refers to an element of cases, which lives until the end of the test, and
        // each pass replaces the handler of the one before.
        Server.SetOverride([&c](const TLoopbackRequest&, int) -> std::optional<QByteArray> { return c.Reply; });
        EXPECT_EQ(MessageOf<ERegistryServiceError>([&] { Client.SearchByNip(WlNipA, Day); }), c.Message);
    }
    // The result is a proper object but has no entries list, which a batch needs.
    Server.SetOverride([](const TLoopbackRequest&, int) -> std::optional<QByteArray> {
        return TFakeRegistryServer::TextReply(200, "OK", "application/json", "{\"result\":{\"requestId\":\"x\"}}");
    });
    EXPECT_EQ(MessageOf<ERegistryServiceError>([&] { Client.SearchByNips({WlNipA}, Day); }),
              QStringLiteral("Nieprawidłowa odpowiedź usługi Wykaz podatników VAT (MF): brak listy wyników (entries)."));
}

TEST(VatWhiteListPartsTest, RequestTimesAreReadDayFirst)
{
    // 01-03-2024 is the first of March, not the third of January, and a date alone means midnight.
    // A day that does not exist, a bad hour or the year in front gives 0 for the whole value, so a
    // good date is dropped if its time is bad.
    const struct {
        const char* Text;
        TDateTime Expected;
    } cases[] = {
        {"17-12-2026 19:05:30", EncodeDate(2026, 12, 17) + EncodeTime(19, 5, 30, 0)},
        {" 01-03-2024 ", EncodeDate(2024, 3, 1)},
        {"31-02-2024 10:00:00", 0},
        {"17-12-2026 1x:05:30", 0},
        {"2026-12-17", 0},
        {"", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TVatWhiteListClient::ParseRequestDateTime(QString::fromUtf8(c.Text)), c.Expected) << c.Text;
    EXPECT_EQ(TVatWhiteListClient::ParseError(QStringLiteral("{\"message\":\"Zły NIP (WL-113)\",\"code\":\"WL-113\"}")),
              QStringLiteral("Zły NIP (WL-113)"));
    // Empty means that the body holds no error message, as with the HTML reply under status 503
    // above, where the HTTP status is reported instead.
    EXPECT_EQ(TVatWhiteListClient::ParseError(QStringLiteral("<html/>")), QString());
    EXPECT_EQ(TVatWhiteListClient(QStringLiteral(" http://h/wl ")).BaseUrl(), QStringLiteral("http://h/wl/"));
}
