/*
 * Checks the REGON (GUS BIR) SOAP client against a fake loopback server, and its static helpers on
 * plain strings. A test fills the server with entities or overrides single replies, runs a search
 * or a start date query, then compares the result or the exception text with the server's log of
 * requests. A search runs as login, search, logout, so in a fresh log the search is at index 1.
 * The log grows for the whole test, so checks for an empty log must come before the first call
 * that logs in.
 */
#include "contractors/registries/uRegonClient.h"
#include "contractors/testing/FakeRegistryServers.h"
#include "contractors/testing/RegistryTestSupport.h"
#include "platform/testing/MessageOf.h"

namespace {

// Ten-digit NIPs with a correct check digit.
QStringList RegonTestNips(int ACount, int AFirst = 100)
{
    // Each candidate is 5 followed by n padded to eight digits. The same arguments give the same
    // list, so a test can call this again instead of keeping the value.
    QStringList nips;
    // Counts results, not candidates, because some n give no NIP: n = 109 has the sum 98, and 98 %
    // 11 is 10, which is not one digit.
    for (int n = AFirst; nips.size() < ACount; ++n) {
        const QString nip = QStringLiteral("5%1").arg(n, 8, 10, QLatin1Char('0'));
        const int weights[] = {6, 5, 7, 2, 3, 4, 5, 6, 7};
        // For n = 100 the digits are 500000100, the sum is 5*6 + 1*5 = 35 and 35 % 11 = 2, so the
        // NIP is 5000001002.
        int sum = 0;
        for (int i = 0; i < 9; ++i)
            sum += nip[i].digitValue() * weights[i];
        if (sum % 11 != 10)
            nips.append(nip + QString::number(sum % 11));
    }
    return nips;
}

// Gives one company record in which only NIP and name vary. The batch test relies on the fixed
// values: street, building and flat must join to "ul. Test-Krucza 12/3", SilosID must read as 6,
// and the record must count as active.
QMap<QString, QString> RegonTestEntity(const QString& ANip, const QString& AName)
{
    return {{QStringLiteral("Regon"), QStringLiteral("12345678512347")}, {QStringLiteral("Nip"), ANip},
            {QStringLiteral("StatusNip"), QString()}, {QStringLiteral("Nazwa"), AName},
            {QStringLiteral("Wojewodztwo"), QStringLiteral("MAZOWIECKIE")}, {QStringLiteral("Powiat"), QStringLiteral("Warszawa")},
            {QStringLiteral("Gmina"), QStringLiteral("Śródmieście")}, {QStringLiteral("Miejscowosc"), QStringLiteral("Warszawa")},
            {QStringLiteral("KodPocztowy"), QStringLiteral("00-950")}, {QStringLiteral("Ulica"), QStringLiteral("ul. Test-Krucza")},
            {QStringLiteral("NrNieruchomosci"), QStringLiteral("12")}, {QStringLiteral("NrLokalu"), QStringLiteral("3")},
            {QStringLiteral("Typ"), QStringLiteral("P")}, {QStringLiteral("SilosID"), QStringLiteral("6")},
            {QStringLiteral("DataZakonczeniaDzialalnosci"), QString()}, {QStringLiteral("MiejscowoscPoczty"), QString()}};
}

// Server has to be declared before Client: members are constructed in the order of declaration,
// and the client is built from the server's key and address. The server is then also destroyed
// last.
class RegonClientTest : public TRegistryTest {
protected:
    TFakeRegonServer Server;
    TRegonClient Client{Server.UserKey, Server.Url()};
};

} // namespace

TEST_F(RegonClientTest, BatchOfTwentyIsOneSearchBetweenLoginAndLogoutAndTwentyOneIsRefusedBeforeAnyRequest)
{
    // One number over the limit of 20; the first twenty of them serve as the accepted batch
    // further down.
    const QStringList nips = RegonTestNips(21);
    try {
        Client.SearchByNips(nips);
        FAIL() << "21 NIPs must be refused";
    } catch (const ERegistryServiceError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("REGON (GUS BIR): zapytanie zbiorcze obejmuje najwyżej 20 numerów NIP."));
    }
    // An empty log shows that the size is checked before the login, not just before the search.
    EXPECT_TRUE(Server.Requests().isEmpty());
    EXPECT_TRUE(Client.SearchByNips({}).isEmpty());
    EXPECT_TRUE(Server.Requests().isEmpty()) << "no NIPs, no login";

    // The name holds characters that XML has to escape, and the record itself travels as escaped
    // XML inside the SOAP result. Decoding too little would leave entities in the name, decoding
    // too much would break the record's markup.
    Server.AddEntity(RegonTestEntity(nips[3], QStringLiteral("Spółka & Syn \"Test\" <sp. z o.o.>")));
    const QStringList twenty = nips.mid(0, 20);
    const TRegonEntities found = Client.SearchByNips(twenty);
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0].Name, QStringLiteral("Spółka & Syn \"Test\" <sp. z o.o.>")) << "escaped data decoded once";
    EXPECT_EQ(found[0].Nip, nips[3]);
    EXPECT_EQ(found[0].Address.StreetLine(), QStringLiteral("ul. Test-Krucza 12/3"));
    EXPECT_EQ(found[0].SilosId, 6);
    EXPECT_TRUE(found[0].IsActive());

    const QList<TLoopbackRequest> requests = Server.Requests();
    ASSERT_EQ(requests.size(), 3);
    EXPECT_EQ(Server.Operations(), (QStringList{QStringLiteral("Zaloguj"), QStringLiteral("DaneSzukajPodmioty"), QStringLiteral("Wyloguj")}));
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(requests[i].RequestLine.startsWith("POST /wsBIR/UslugaBIRzewnPubl.svc "));
        EXPECT_EQ(requests[i].Header("Content-Type"), QByteArray("application/soap+xml; charset=utf-8"));
        EXPECT_EQ(requests[i].Header("User-Agent"), QByteArray("QEV Software"));
        // The session id is a product of the login, so request 0 has no sid while requests 1 and 2
        // must have one. The check after the loop adds that both use the same session.
        EXPECT_EQ(requests[i].Header("sid").isEmpty(), i == 0) << "request " << i;
    }
    EXPECT_EQ(requests[1].Header("sid"), requests[2].Header("sid"));
    EXPECT_EQ(Server.SearchedNips(), QList<QStringList>{twenty});
    // A batch goes into Nipy as one comma-separated text, whereas a single number goes into Nip,
    // as the next test shows.
    EXPECT_TRUE(requests[1].Body.contains("<dat:Nipy>" + twenty.join(u',').toUtf8() + "</dat:Nipy>"));
}

TEST_F(RegonClientTest, OneNipWithPrefixAndDashesIsSentAsTenDigitsAndNothingFoundIsEmpty)
{
    const QString nip = RegonTestNips(1).first();
    // The number 5000001002 is passed as "pl 500-000-1002", so a lower-case prefix, a space and
    // dashes have to go. The server knows no entity, which must give an empty list and not an
    // exception.
    EXPECT_TRUE(Client.SearchByNip(QStringLiteral("pl ") + nip.left(3) + u'-' + nip.mid(3, 3) + u'-' + nip.mid(6)).isEmpty());
    EXPECT_EQ(Server.SearchedNips(), QList<QStringList>{{nip}});
    EXPECT_TRUE(Server.Requests()[1].Body.contains("<dat:Nip>" + nip.toUtf8() + "</dat:Nip>"));
    // Every "dane" of a batch carried error code 4: an empty answer, no error.
    EXPECT_TRUE(Client.SearchByNips(RegonTestNips(3)).isEmpty());
}

TEST_F(RegonClientTest, KeysTheServiceRefusesAndSessionsItForgot)
{
    // A key of blanks counts as no key and is refused without a request.
    TRegonClient noKey(QStringLiteral("   "), Server.Url());
    try {
        noKey.SearchByNip(RegonTestNips(1).first());
        FAIL();
    } catch (const ERegistryServiceError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Nie podano klucza użytkownika usługi REGON (GUS BIR) - klucz wydaje GUS."));
    }
    // Has to stand before the use of wrongKey, whose login goes into the same log.
    EXPECT_TRUE(Server.Requests().isEmpty());

    TRegonClient wrongKey(QStringLiteral("zly-klucz"), Server.Url());
    try {
        wrongKey.SearchByNip(RegonTestNips(1).first());
        FAIL();
    } catch (const ERegistryServiceError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Usługa REGON (GUS BIR) odrzuciła klucz użytkownika - sprawdź klucz wydany przez GUS."));
    }
    // A refused login opens no session, so neither a search nor a logout follows.
    EXPECT_EQ(Server.Operations(), QStringList{QStringLiteral("Zaloguj")});

    // The service answers a session it no longer knows with an empty result.
    Server.SetOverride([](const TLoopbackRequest& ARequest, int) -> std::optional<QByteArray> {
        // Picks out the search by its SOAP action. Login and logout get std::nullopt, which leaves
        // them to the fake's normal replies, so the session itself is opened and closed as usual.
        if (ARequest.Body.contains("DaneSzukajPodmioty</wsa:Action>"))
            return TFakeRegonServer::EnvelopeReply(QStringLiteral("DaneSzukajPodmioty"), QString());
        return std::nullopt;
    });
    // A result with no data at all is not the same as a number that was not found: that one comes
    // with error code 4 and gives an empty list, while this one has to throw.
    try {
        Client.SearchByNip(RegonTestNips(1).first());
        FAIL();
    } catch (const ERegistryServiceError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Usługa REGON (GUS BIR) nie zwróciła danych - sesja wygasła lub klucz użytkownika jest nieprawidłowy."));
    }
    EXPECT_EQ(Server.Operations().last(), QStringLiteral("Wyloguj")) << "the session is closed after an error too";
}

TEST_F(RegonClientTest, MalformedRepliesAndFaultsGiveTheirMessages)
{
    const QString nip = RegonTestNips(1).first();
    // Replaces the reply to the search alone, runs one search and returns the text of its
    // exception. AReply is captured by value because the server keeps the handler after this
    // lambda has returned.
    const auto replyToSearch = [&](const QByteArray& AReply) {
        Server.SetOverride([AReply](const TLoopbackRequest& ARequest, int) -> std::optional<QByteArray> {
            if (ARequest.Body.contains("DaneSzukajPodmioty</wsa:Action>"))
                return AReply;
            return std::nullopt;
        });
        return MessageOf<ERegistryServiceError>([&] { Client.SearchByNip(nip); });
    };
    const QString envelopeStart = QStringLiteral("<s:Envelope xmlns:s=\"http://www.w3.org/2003/05/soap-envelope\"><s:Body>");
    // The first cases go inwards from a missing envelope to a broken one, a missing result and an
    // empty one. Code 7 has a blank Polish message, so the English one is shown. An HTTP 500 shows
    // the text of its SOAP fault, or just the status if the body is HTML.
    const struct {
        QByteArray Reply;
        QString Message;
    } cases[] = {
        {TFakeRegistryServer::TextReply(200, "OK", "text/html", "<html><body>Przerwa</body></html>"),
         QStringLiteral("Nieprawidłowa odpowiedź usługi REGON (GUS BIR): brak koperty SOAP.")},
        {TFakeRegistryServer::TextReply(200, "OK", "application/soap+xml", (envelopeStart + QStringLiteral("<x>")).toUtf8()),
         QStringLiteral("Nieprawidłowa odpowiedź usługi REGON (GUS BIR): niepełna koperta SOAP.")},
        {TFakeRegistryServer::TextReply(200, "OK", "application/soap+xml", (envelopeStart + QStringLiteral("</s:Body></s:Envelope>")).toUtf8()),
         QStringLiteral("Nieprawidłowa odpowiedź usługi REGON (GUS BIR): brak wyniku operacji DaneSzukajPodmioty.")},
        {TFakeRegistryServer::TextReply(200, "OK", "application/soap+xml",
                                        (envelopeStart + QStringLiteral("<DaneSzukajPodmiotyResult/></s:Body></s:Envelope>")).toUtf8()),
         QStringLiteral("Usługa REGON (GUS BIR) nie zwróciła danych - sesja wygasła lub klucz użytkownika jest nieprawidłowy.")},
        {TFakeRegonServer::EnvelopeReply(QStringLiteral("DaneSzukajPodmioty"), QStringLiteral("<root><x/></root>")),
         QStringLiteral("Nieprawidłowa odpowiedź usługi REGON (GUS BIR): brak danych podmiotu.")},
        {TFakeRegonServer::EnvelopeReply(QStringLiteral("DaneSzukajPodmioty"),
                                         QStringLiteral("<root><dane><ErrorCode>7</ErrorCode><ErrorMessagePl> </ErrorMessagePl>"
                                                        "<ErrorMessageEn>Invalid session</ErrorMessageEn></dane></root>")),
         QStringLiteral("Usługa REGON (GUS BIR) zgłosiła błąd 7: Invalid session")},
        {TFakeRegonServer::EnvelopeReply(QStringLiteral("DaneSzukajPodmioty"), QStringLiteral("<root><dane><Nip>1</Nip></dane></root>")),
         QStringLiteral("Nieprawidłowa odpowiedź usługi REGON (GUS BIR): podmiot bez numeru REGON i nazwy.")},
        {TFakeRegonServer::FaultReply(500, "Internal Server Error", QStringLiteral("Brak sesji.")),
         QStringLiteral("Usługa REGON (GUS BIR) zwróciła błąd 500 (Internal Server Error): Brak sesji.")},
        {TFakeRegistryServer::TextReply(500, "Internal Server Error", "text/html", "<html>Awaria</html>"),
         QStringLiteral("Usługa REGON (GUS BIR) zwróciła błąd 500 (Internal Server Error).")},
        // A DOCTYPE in the escaped data could declare entities of its own: refused, not expanded.
        {TFakeRegonServer::EnvelopeReply(QStringLiteral("DaneSzukajPodmioty"),
                                         QStringLiteral("<!DOCTYPE root [<!ENTITY a \"aaaaaaaaaa\">]><root><dane><Nazwa>&a;</Nazwa></dane></root>")),
         QStringLiteral("Nieprawidłowa odpowiedź usługi REGON (GUS BIR): deklaracja DOCTYPE jest niedozwolona.")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(replyToSearch(c.Reply), c.Message);
    // The envelope itself is read the same way.
    EXPECT_TRUE(replyToSearch(TFakeRegistryServer::TextReply(200, "OK", "application/soap+xml",
                                                             "<s:Envelope><s:Body><DaneSzukajPodmiotyResult>&xxe;</DaneSzukajPodmiotyResult></s:Body></s:Envelope>"))
                    .startsWith(QStringLiteral("Nieprawidłowa odpowiedź usługi REGON (GUS BIR): niepoprawny XML")));
}

TEST_F(RegonClientTest, AFailingLogoutDoesNotHideTheResult)
{
    const QString nip = RegonTestNips(1).first();
    Server.AddEntity(RegonTestEntity(nip, QStringLiteral("Firma")));
    Server.SetOverride([](const TLoopbackRequest& ARequest, int) -> std::optional<QByteArray> {
        // The logout reply promises 50 bytes, sends the 6 of "urwane" and closes the connection,
        // so it cannot be read in full.
        if (ARequest.Body.contains("Wyloguj</wsa:Action>"))
            return "HTTP/1.1 200 OK\r\nContent-Length: 50\r\nConnection: close\r\n\r\nurwane";
        return std::nullopt;
    });
    // The entity has already been received when the logout fails; an exception let out at that
    // point would lose it.
    EXPECT_EQ(Client.SearchByNip(nip).size(), 1);
}

TEST(RegonClientPartsTest, ElementTextFindsPrefixedAttributedAndEmptyElements)
{
    // Tells a missing element from an empty one, since both give an empty text.
    bool found = false;
    // Res is found by its local name in spite of prefix and attribute, and its text is unescaped
    // once.
    EXPECT_EQ(TRegonClient::ElementText(QStringLiteral("<a:x xmlns:a=\"urn:a\" xmlns:b=\"urn:b\"><b:Res attr=\"1\">t&amp;u</b:Res></a:x>"), QStringLiteral("Res"), &found),
              QStringLiteral("t&u"));
    EXPECT_TRUE(found);
    EXPECT_EQ(TRegonClient::ElementText(QStringLiteral("<x><Res/></x>"), QStringLiteral("Res"), &found), QString());
    EXPECT_TRUE(found);
    // The whole name has to match; ResX merely starts with Res.
    EXPECT_EQ(TRegonClient::ElementText(QStringLiteral("<x><ResX>1</ResX></x>"), QStringLiteral("Res"), &found), QString());
    EXPECT_FALSE(found);
    // In a multipart body the boundaries and part headers are cut off, and the text from the
    // opening to the closing Envelope tag is kept, attributes included.
    EXPECT_EQ(TRegonClient::ExtractEnvelope(QStringLiteral("--b\r\nContent-Type: x\r\n\r\n<s:Envelope a=\"1\">y</s:Envelope>\r\n--b--")),
              QStringLiteral("<s:Envelope a=\"1\">y</s:Envelope>"));

    // The address becomes XML text, so a raw & in it would make the envelope malformed.
    const QString envelope = TRegonClient::BuildEnvelope(QStringLiteral("https://h/a?x=1&y=2"), QStringLiteral("Zaloguj"), QStringLiteral("<ns:Zaloguj/>"));
    EXPECT_TRUE(envelope.contains(QStringLiteral("<wsa:To>https://h/a?x=1&amp;y=2</wsa:To>")));
    EXPECT_TRUE(envelope.contains(QStringLiteral("<wsa:Action>http://CIS/BIR/PUBL/2014/07/IUslugaBIRzewnPubl/Zaloguj</wsa:Action>")));
    EXPECT_TRUE(envelope.contains(QStringLiteral("xmlns:dat=\"http://CIS/BIR/PUBL/2014/07/DataContract\"")));
    EXPECT_FALSE(envelope.contains(u'\n'));
}

TEST_F(RegonClientTest, StartDateComesFromTheReportOfTheEntitysKind)
{
    // The type is trimmed and its case ignored, so " p " counts as P. For F the silo number picks
    // the report, with one each for 1 to 4. F with 0 and type LP have none, which an empty name
    // tells.
    const struct {
        QString Type;
        int Silos;
        QString Report;
    } reports[] = {
        {QStringLiteral(" p "), 0, QStringLiteral("BIR11OsPrawna")},
        {QStringLiteral("F"), 1, QStringLiteral("BIR11OsFizycznaDzialalnoscCeidg")},
        {QStringLiteral("F"), 2, QStringLiteral("BIR11OsFizycznaDzialalnoscRolnicza")},
        {QStringLiteral("F"), 3, QStringLiteral("BIR11OsFizycznaDzialalnoscPozostala")},
        {QStringLiteral("F"), 4, QStringLiteral("BIR11OsFizycznaDzialalnoscSkreslonaDo20141108")},
        {QStringLiteral("F"), 0, QString()},
        {QStringLiteral("LP"), 1, QString()},
    };
    for (const auto& r : reports)
        EXPECT_EQ(TRegonClient::StartDateReport(r.Type, r.Silos), r.Report) << r.Type.toStdString() << r.Silos;

    // Without a report the date is 0, which stands for no date, and the client has to find that
    // out before it logs in.
    TRegonEntity person;
    person.Regon = QStringLiteral("123456785");
    person.EntityType = QStringLiteral("F");
    person.SilosId = 0;
    EXPECT_EQ(Client.GetStartDate(person), 0);
    person.EntityType = QStringLiteral("LP");
    EXPECT_EQ(Client.GetStartDate(person), 0);
    EXPECT_TRUE(Server.Requests().isEmpty()) << "no report for these kinds, no call";

    TRegonEntity company;
    // The server knows the number without the blanks, so the date is found only if the client
    // trims it.
    company.Regon = QStringLiteral(" 123456785 ");
    company.EntityType = QStringLiteral("P");
    Server.SetStartDate(QStringLiteral("123456785"), QStringLiteral("2011-03-15"));
    EXPECT_EQ(Client.GetStartDate(company), EncodeDate(2011, 3, 15));
    EXPECT_EQ(Server.ReportNames(), QStringList{QStringLiteral("BIR11OsPrawna")});
    Server.SetStartDate(QStringLiteral("123456785"), QStringLiteral(" "));
    EXPECT_EQ(Client.GetStartDate(company), 0) << "an empty start date";
    company.Regon = QStringLiteral("999999999");
    EXPECT_EQ(Client.GetStartDate(company), 0) << "error code 4: no report";
    EXPECT_EQ(TRegonClient::ParseStartDate(QStringLiteral("<root><dane><fiz_dataRozpoczeciaDzialalnosci>2020-01-02</fiz_dataRozpoczeciaDzialalnosci></dane></root>")),
              EncodeDate(2020, 1, 2));
    // Error code 4 means no report and gives 0, but another code such as 2 must not pass for a
    // missing date.
    EXPECT_THROW(TRegonClient::ParseStartDate(QStringLiteral("<root><dane><ErrorCode>2</ErrorCode><ErrorMessagePl>Za dużo</ErrorMessagePl></dane></root>")),
                 ERegistryServiceError);
}
