/*
 * Runs the CEIDG client against a fake server and compares the parsed entry, the request lines and
 * the exception texts with fixed expectations. One helper builds the JSON entries, the server
 * hands them out by NIP or by partnership NIP, and its request log shows what the client sent.
 * Where a test needs a failing or malformed answer, an override on the server replaces the normal
 * reply for the searches that follow it. A search that finds nothing returns an entry with Found
 * false, while a refused or unreadable answer throws ERegistryServiceError.
 */
#include "contractors/registries/uCeidgClient.h"
#include "contractors/testing/FakeRegistryServers.h"
#include "contractors/testing/RegistryTestSupport.h"
#include "platform/testing/MessageOf.h"

#include <QJsonArray>

namespace {

const QString CeidgNip = QStringLiteral("1234563218");
const QString CeidgPartnershipNip = QStringLiteral("5260250274");

// Builds one entry as the service would send it, with the same owner and address for each id.
// AOwnerExtra adds keys to the owner object or replaces the default ones.
QJsonObject CeidgTestEntry(const QString& AId, const QString& AStatus, const QString& AStart, const QJsonObject& AOwnerExtra = {})
{
    QJsonObject owner{{QStringLiteral("imie"), QStringLiteral("Jan")}, {QStringLiteral("nazwisko"), QStringLiteral("Kowalski")},
                      {QStringLiteral("nip"), CeidgNip}, {QStringLiteral("regon"), QStringLiteral("123456785")}};
    // Runs after the defaults are in place because QJsonObject::insert replaces an existing key,
    // so the caller's value wins.
    for (auto it = AOwnerExtra.begin(); it != AOwnerExtra.end(); ++it)
        owner.insert(it.key(), it.value());
    // The gaps are deliberate inputs: the address has no post office, there is no correspondence
    // address, and the second partnership has a REGON but no NIP. The first test checks what each
    // of them turns into.
    return {{QStringLiteral("id"), AId},
            {QStringLiteral("nazwa"), QStringLiteral("Jan Kowalski Usługi ") + AId},
            {QStringLiteral("status"), AStatus},
            {QStringLiteral("dataRozpoczecia"), AStart},
            {QStringLiteral("wlasciciel"), owner},
            {QStringLiteral("adresDzialalnosci"), QJsonObject{{QStringLiteral("ulica"), QStringLiteral("ul. Polna")},
                                                              {QStringLiteral("budynek"), QStringLiteral("5")},
                                                              {QStringLiteral("kod"), QStringLiteral("00-001")},
                                                              {QStringLiteral("miasto"), QStringLiteral("Warszawa")}}},
            {QStringLiteral("pkdGlowny"), QJsonObject{{QStringLiteral("kod"), QStringLiteral("6920Z")}}},
            {QStringLiteral("spolki"), QJsonArray{QJsonObject{{QStringLiteral("nip"), CeidgPartnershipNip}}, QJsonObject{{QStringLiteral("regon"), QStringLiteral("1")}}}},
            {QStringLiteral("upadlosci"), QJsonArray{QJsonObject{{QStringLiteral("rodzajInformacji"), QStringLiteral("ogłoszenie")},
                                                                  {QStringLiteral("dataOrzeczenia"), QStringLiteral("2020-05-06")}}}}};
}

class CeidgClientTest : public TRegistryTest {
protected:
    // Has to stay above Client: members are constructed in declaration order, and Client's
    // initializer reads the server's token and root address.
    TFakeCeidgServer Server;
    TCeidgClient Client{Server.Token, Server.Root()};

};

} // namespace

TEST_F(CeidgClientTest, TheActiveEntryWinsThenTheLaterStartAndTheTokenGoesAsBearer)
{
    // A starts latest but is not active, so status must outrank the date; of the active B and C, B
    // starts a year later and wins. B also stands in the middle, so taking simply the first or the
    // last entry would fail.
    Server.AddEntry(CeidgTestEntry(QStringLiteral("A"), QStringLiteral("WYKRESLONY"), QStringLiteral("2022-01-01")));
    Server.AddEntry(CeidgTestEntry(QStringLiteral("B"), QStringLiteral("aktywny"), QStringLiteral("2015-01-01"),
                                   {{QStringLiteral("nipUchylony"), QStringLiteral("TRUE")}, {QStringLiteral("nipUniewaznienie"), QStringLiteral("tak")}}));
    Server.AddEntry(CeidgTestEntry(QStringLiteral("C"), QStringLiteral("AKTYWNY"), QStringLiteral("2014-01-01")));
    // The prefix, space and dashes must be stripped before sending: the request line checked below
    // carries the bare 1234563218.
    const TCeidgEntry entry = Client.SearchByNip(QStringLiteral("PL 123-456-32-18"));
    EXPECT_TRUE(entry.Found);
    EXPECT_EQ(entry.Id, QStringLiteral("B"));
    // B was sent as "aktywny" in lower case. Its status comes back in capitals, and it must count
    // as active when entries are compared, or C would have won.
    EXPECT_EQ(entry.Status, QStringLiteral("AKTYWNY"));
    EXPECT_EQ(entry.StatusText(), QStringLiteral("aktywna"));
    EXPECT_EQ(entry.StartDate, EncodeDate(2015, 1, 1));
    EXPECT_TRUE(entry.NipRevoked) << "\"TRUE\" counts";
    EXPECT_FALSE(entry.NipInvalidated) << "\"tak\" does not";
    EXPECT_EQ(entry.Address.StreetLine(), QStringLiteral("ul. Polna 5"));
    EXPECT_TRUE(entry.Address.PostOffice.isEmpty());
    EXPECT_TRUE(entry.CorrespondenceAddress.IsEmpty());
    EXPECT_EQ(entry.MainPkd, QStringLiteral("6920Z"));
    // Two partnerships went in and one comes out, because the one without a NIP is dropped instead
    // of leaving an empty string in the list.
    EXPECT_EQ(entry.PartnershipNips, QStringList{CeidgPartnershipNip});
    ASSERT_EQ(entry.Bankruptcies.size(), 1);
    EXPECT_EQ(entry.Bankruptcies[0].Date, EncodeDate(2020, 5, 6));
    EXPECT_TRUE(entry.HasWarnings());

    const QList<TLoopbackRequest> requests = Server.Requests();
    // Choosing between the three entries takes a single request; no follow-up query is made per
    // entry.
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].RequestLine, QByteArray("GET /api/ceidg/v3/firma?nip=1234563218 HTTP/1.1"));
    EXPECT_EQ(requests[0].Header("Authorization"), "Bearer " + Server.Token.toUtf8());
    EXPECT_EQ(requests[0].Header("Accept"), QByteArray("application/json"));
}

TEST_F(CeidgClientTest, NotFoundInEveryFormGivesTheQueriedNip)
{
    // Must run before an override is set, since it relies on the server's own answer when no entry
    // has been added.
    EXPECT_FALSE(Client.SearchByNip(CeidgNip).Found) << "204";
    // A 404, a null list and a body of blanks all mean "not found" and must not throw. A list that
    // is an object, by contrast, is an error, as the last test shows.
    const QByteArray replies[] = {
        TFakeRegistryServer::TextReply(404, "Not Found", "", ""),
        TFakeRegistryServer::TextReply(200, "OK", "application/json", "{\"firma\":null}"),
        TFakeRegistryServer::TextReply(200, "OK", "application/json", "  "),
    };
    for (const QByteArray& reply : replies) {
        // The reply is captured by value, so the stored override does not depend on the loop
        // variable.
        Server.SetOverride([reply](const TLoopbackRequest&, int) -> std::optional<QByteArray> { return reply; });
        const TCeidgEntry entry = Client.SearchByNip(QStringLiteral("123-456-32-18"));
        EXPECT_FALSE(entry.Found);
        // Even without a result the entry carries the queried number with its dashes removed, so
        // the caller can tell which query it answers.
        EXPECT_EQ(entry.Nip, CeidgNip);
    }
}

TEST_F(CeidgClientTest, PartnersAreAskedForAtMostFifty)
{
    // The second argument files the entries under the partnership's NIP. All three have the same
    // owner NIP and all three must come back, so results are not merged by owner.
    for (int i = 0; i < 3; ++i)
        Server.AddEntry(CeidgTestEntry(QString::number(i), QStringLiteral("AKTYWNY"), QStringLiteral("2015-01-01")), CeidgPartnershipNip);
    EXPECT_EQ(Client.SearchPartners(QStringLiteral("526-025-02-74")).size(), 3);
    EXPECT_EQ(Server.Requests().last().RequestLine, QByteArray("GET /api/ceidg/v3/firmy?nip_sc=5260250274&limit=50 HTTP/1.1"));
    EXPECT_TRUE(Client.SearchPartners(CeidgNip).isEmpty()) << "204";
}

// The NIP 1234567890 fails its checksum: the weighted sum of the first nine digits is 230, which
// leaves 10 modulo 11, and no single check digit can equal 10.
TEST_F(CeidgClientTest, ErrorRepliesGiveTheirMessages)
{
    // Done when: 400 with the code of a wrong NIP.
    EXPECT_EQ(MessageOf<ERegistryServiceError>([&] { Client.SearchByNip(QStringLiteral("1234567890")); }),
              QStringLiteral("CEIDG (Hurtownia Danych CEIDG): nieprawidłowy numer NIP (NIEPOPRAWNY_NUMER_NIP)."));
    // Replies without a usable body get a text chosen by HTTP status, while the 503 shows that a
    // JSON code and message are quoted to the user. The HTML of the 500 stays out of the text. The
    // last two are successful replies of the wrong shape and must still throw.
    const struct {
        QByteArray Reply;
        QString Message;
    } cases[] = {
        {TFakeRegistryServer::TextReply(400, "Bad Request", "", ""),
         QStringLiteral("CEIDG (Hurtownia Danych CEIDG): nieprawidłowe zapytanie (sprawdź NIP).")},
        {TFakeRegistryServer::TextReply(403, "Forbidden", "", ""),
         QStringLiteral("CEIDG (Hurtownia Danych CEIDG): token dostępu jest nieprawidłowy lub wygasł - sprawdź token CEIDG w parametrach programu.")},
        {TFakeRegistryServer::TextReply(429, "Too Many Requests", "", ""),
         QStringLiteral("CEIDG (Hurtownia Danych CEIDG): przekroczono limit zapytań (1000 na godzinę) - spróbuj ponownie później.")},
        {TFakeRegistryServer::JsonReply(503, "Service Unavailable", {{QStringLiteral("code"), QStringLiteral("PRZERWA")},
                                                                     {QStringLiteral("message"), QStringLiteral("Prace serwisowe")}}),
         QStringLiteral("CEIDG (Hurtownia Danych CEIDG): usługa jest chwilowo niedostępna - Prace serwisowe (PRZERWA). Spróbuj ponownie później.")},
        {TFakeRegistryServer::TextReply(500, "Internal Server Error", "text/html", "<html>x</html>"),
         QStringLiteral("CEIDG (Hurtownia Danych CEIDG): błąd HTTP 500 (Internal Server Error).")},
        {TFakeRegistryServer::TextReply(200, "OK", "application/json", "[]"),
         QStringLiteral("Nieprawidłowa odpowiedź usługi CEIDG (Hurtownia Danych CEIDG): oczekiwano obiektu JSON.")},
        {TFakeRegistryServer::TextReply(200, "OK", "application/json", "{\"firma\":{}}"),
         QStringLiteral("Nieprawidłowa odpowiedź usługi CEIDG (Hurtownia Danych CEIDG): lista wpisów (firma) nie jest tablicą.")},
    };
    for (const auto& c : cases) {
        // A reference is enough here because the cases array outlives the search made in the same
        // pass.
        Server.SetOverride([&c](const TLoopbackRequest&, int) -> std::optional<QByteArray> { return c.Reply; });
        EXPECT_EQ(MessageOf<ERegistryServiceError>([&] { Client.SearchByNip(CeidgNip); }), c.Message);
    }
    // A token of blanks is refused in the constructor, so the error appears before any search is
    // made.
    EXPECT_EQ(MessageOf<ERegistryServiceError>([] { TCeidgClient client(QStringLiteral("  "), QStringLiteral("http://127.0.0.1:1/")); }),
              QStringLiteral("Brak tokenu usługi CEIDG (Hurtownia Danych CEIDG)."));
}
