// The report service client against the fake service on loopback, and the settings remembered per company.

#include "payroll/import/testing/uEzlaFakeServer.h"
#include "payroll/import/testing/uEzlaFixtures.h"
#include "payroll/import/uEzlaFiles.h"
#include "payroll/import/uEzlaService.h"

#include "platform/testing/MessageOf.h"
#include "platform/testing/TempDir.h"
#include "platform/zip/Zip.h"

#include <QMap>
#include <QStringList>
#include <QTcpServer>

#include <functional>
#include <gtest/gtest.h>

namespace {

// One archive per list of files: its entries carry the second they were written, and a reply is compared
// with the very archive the fake sent.
QByteArray PlainZipOf(std::initializer_list<const char*> AFixtures)
{
    // Static, so the archives last for the whole test program and a repeated call returns the same
    // bytes even in a later second.
    static QMap<QString, QByteArray> made;
    QStringList names;
    for (const char* name : AFixtures)
        names << QString::fromLatin1(name);
    // The key keeps the order of the names, so the same files in another order make a separate
    // archive.
    const QString key = names.join(u'|');
    if (const auto it = made.constFind(key); it != made.constEnd())
        return *it;
    // No path is given: the archive is built in memory and taken out with CloseToMemory.
    TZipWriter w{QString()};
    for (const QString& name : names)
        w.AddData(name, EzlaFixture(name.toLatin1().constData()));
    return made[key] = w.CloseToMemory();
}

// The login has spaces around it and the password holds characters special in XML, so each request
// shows whether the first is trimmed and the second escaped.
TEzlaServiceSettings Schedule()
{
    TEzlaServiceSettings s;
    s.Login = QStringLiteral(" a@b.pl ");
    s.Password = QStringLiteral("a&b<c");
    return s;
}

// Written with dashes. The request and the settings name both use the bare digits, 1234563218.
const QString kNip = QStringLiteral("123-456-32-18");

TEST(EzlaServiceTest, RequestCarriesTheScheduleAndTheServiceHeaders)
{
    // Has to exist before the service is used: while it lives, the service reports the address of
    // the fake instead of the real one.
    TEzlaFakeServer fake;
    const TEzlaService service;
    EXPECT_EQ(service.Url(), fake.Url());
    const TEzlaServiceResult result = service.Download(Schedule(), kNip, EncodeDate(2024, 3, 1));
    EXPECT_TRUE(result.IsSuccess());
    const QList<TEzlaFakeRequest> seen = fake.Requests();
    ASSERT_EQ(seen.size(), 1);
    const TEzlaFakeRequest& r = seen[0];
    EXPECT_EQ(r.DataOd, QStringLiteral("2024-03-01"));
    EXPECT_EQ(r.Login, QStringLiteral("a@b.pl"));
    // The password as read back from the XML, equal to the original. The check of Body below looks
    // at the escaped text actually sent.
    EXPECT_EQ(r.Haslo, QStringLiteral("a&b<c"));
    EXPECT_EQ(r.Nip, QStringLiteral("1234563218"));
    EXPECT_TRUE(r.Body.contains("<haslo>a&amp;b&lt;c</haslo>")) << r.Body.toStdString();
    EXPECT_FALSE(r.Body.contains('\n')) << "one line";
    EXPECT_TRUE(r.Body.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?><soapenv:Envelope"));
    // The double quotes are part of the header value, as SOAP 1.1 expects for SOAPAction.
    EXPECT_EQ(r.SoapAction, "\"zus_channel_platnikRaportyZla_wsdlPlatnikRaportyZla_Binder_pobierzRaporty\"");
    EXPECT_EQ(r.ContentType, "text/xml; charset=utf-8");
    EXPECT_EQ(r.UserAgent, "QEV Software");

    // Refused before anything is sent.
    TEzlaServiceSettings noPassword = Schedule();
    noPassword.Password.clear();
    TEzlaServiceSettings blankLogin = Schedule();
    blankLogin.Login = QStringLiteral("   ");
    // Nine digits, one short of a NIP.
    EXPECT_EQ(MessageOf<EEzlaServiceError>([&] { service.Download(Schedule(), QStringLiteral("123-456-321"), EncodeDate(2024, 3, 1)); }),
              QStringLiteral("Raporty e-ZLA pobiera się dla płatnika z NIP-em - uzupełnij NIP firmy."));
    // An empty password and a login of nothing but spaces are refused with the same message, so
    // the login is judged after trimming.
    for (const TEzlaServiceSettings& s : {noPassword, blankLogin})
        EXPECT_EQ(MessageOf<EEzlaServiceError>([&] { service.Download(s, kNip, EncodeDate(2024, 3, 1)); }),
                  QStringLiteral("Podaj adres e-mail i hasło do usługi z harmonogramu raportu e-ZLA w eZUS."));
    // Still the one request from the start of the test: none of the three refused calls reached
    // the server.
    EXPECT_EQ(fake.Requests().size(), 1);
}

TEST(EzlaServiceTest, EarliestFirstDayIsThirtyWholeDaysBack)
{
    // The 0.75 is a time of day, 18:00, and must not count: 31 March less 30 days is 1 March.
    EXPECT_EQ(TEzlaService::EarliestFrom(EncodeDate(2024, 3, 31) + 0.75), EncodeDate(2024, 3, 1));
    // Crosses the turn of the year: 15 days back is 31 December and another 15 is 16 December.
    EXPECT_EQ(TEzlaService::EarliestFrom(EncodeDate(2024, 1, 15)), EncodeDate(2023, 12, 16));
}

// What the user reads for each kind of reply; Code -2 marks a case that raises.
TEST(EzlaServiceTest, RepliesAsTheUserReadsThem)
{
    // The second report repeats zla.xml from the first and has a date that does not exist. The
    // checks after the loop use both facts.
    const QByteArray twoReports = TEzlaFakeServer::ResultEnvelope(
        QStringLiteral("0"), QStringLiteral("OK"),
        {{PlainZipOf({"zla.xml"}), QStringLiteral("2024-02-01T03:15:00")}, {PlainZipOf({"zla.xml", "zlak.xml"}), QStringLiteral("2024-02-30")}});
    // A reply whose kod is no number must give Code -1, as "E7" does. Reports and Prefix have
    // defaults, so only the cases that need them name them.
    struct TCase {
        const char* Name;
        std::function<void(TEzlaFakeServer&)> Script;
        qint32 Code;
        QString Message; // CodeMessage, or the error's message (its start for Prefix)
        int Reports = 0;
        bool Prefix = false;
    };
    // For a refused exchange the order of judgement matters: with HTTP 503 the status is reported
    // even though the body contains a Fault element, while the fault case shows the text of the
    // fault itself.
    const QList<TCase> cases = {
        {"two reports", [&](TEzlaFakeServer& f) { f.SetRawReply(200, twoReports); }, 0, QStringLiteral("Pobrano raporty e-ZLA."), 2},
        {"raporty without raport", [](TEzlaFakeServer& f) { f.SetResult(QStringLiteral("0"), QString()); }, 0,
         QStringLiteral("Pobrano raporty e-ZLA.")},
        {"kod 100", [](TEzlaFakeServer& f) { f.SetResult(QStringLiteral("100"), QStringLiteral("Nieprawidłowa data")); }, 100,
         QStringLiteral("ZUS: Nieprawidłowa data - data od może być najwyżej 30 dni wstecz.")},
        {"kod 200 without opis", [](TEzlaFakeServer& f) { f.SetResult(QStringLiteral("200"), QString()); }, 200,
         QStringLiteral("ZUS: 200 - usługa chwilowo niedostępna, spróbuj później.")},
        {"kod no number", [](TEzlaFakeServer& f) { f.SetResult(QStringLiteral("E7"), QStringLiteral("Inny błąd")); }, -1,
         QStringLiteral("ZUS: kod E7 - Inny błąd")},
        {"fault", [](TEzlaFakeServer& f) { f.SetFault(QStringLiteral("Błąd przetwarzania <żądania>")); }, -2,
         QStringLiteral("Usługa ZUS zwróciła błąd: Błąd przetwarzania <żądania>")},
        {"500 without fault", [](TEzlaFakeServer& f) { f.SetRawReply(500, "Internal error"); }, -2,
         QStringLiteral("Usługa ZUS raportów e-ZLA odpowiedziała kodem HTTP 500.")},
        {"503", [](TEzlaFakeServer& f) { f.SetRawReply(503, "<Fault/>"); }, -2,
         QStringLiteral("Usługa ZUS raportów e-ZLA odpowiedziała kodem HTTP 503.")},
        {"wrong credential", [](TEzlaFakeServer&) {
             // Starts from the current endpoint, so the address of the fake stays and only the
             // credential is wrong.
             TEzlaServiceEndpoint e = EzlaServiceEndpoint();
             e.Credential = QStringLiteral("inny:inny");
             SetEzlaServiceEndpoint(e);
         }, -2, QStringLiteral("Usługa ZUS raportów e-ZLA odpowiedziała kodem HTTP 401 (odmowa dostępu do usługi).")},
        {"bad base64", [](TEzlaFakeServer& f) {
             // The $ sign is not in the base64 alphabet, so the content cannot be decoded.
             f.SetRawReply(200, "<Envelope><Body><PobierzRaportyResponse><kod>0</kod><raporty><raport><zawartosc>UEs$$</zawartosc>"
                                "</raport></raporty></PobierzRaportyResponse></Body></Envelope>");
         }, -2, QStringLiteral("Usługa ZUS zwróciła raport w nieprawidłowym formacie (base64).")},
        {"no response element", [](TEzlaFakeServer& f) { f.SetRawReply(200, "<Envelope><Body><Inna/></Body></Envelope>"); }, -2,
         QStringLiteral("Usługa ZUS zwróciła odpowiedź bez wyniku pobierania raportów.")},
        {"not XML", [](TEzlaFakeServer& f) { f.SetRawReply(200, "<Envelope><Body>"); }, -2,
         QStringLiteral("Usługa ZUS zwróciła odpowiedź, która nie jest poprawnym XML: "), 0, true},
        {"DOCTYPE", [](TEzlaFakeServer& f) {
             // The entity refers to a local file. The expected message is the refusal of the
             // DOCTYPE itself, so the reply is turned down without the entity being used as a kod.
             f.SetRawReply(200, "<!DOCTYPE x [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><PobierzRaportyResponse><kod>&e;</kod>"
                                "</PobierzRaportyResponse>");
         }, -2, QStringLiteral("Usługa ZUS zwróciła odpowiedź, która nie jest poprawnym XML: ") + XmlDoctypeRefusal().trimmed()},
    };
    for (const TCase& c : cases) {
        // Read before the fake is built and put back at the end of the pass, because the endpoint
        // is shared by the whole program and a script may change it, as "wrong credential" does.
        const TEzlaServiceEndpoint saved = EzlaServiceEndpoint();
        TEzlaFakeServer fake;
        c.Script(fake);
        const TEzlaService service;
        if (c.Code == -2) {
            const QString message = MessageOf<EEzlaServiceError>([&] { service.Download(Schedule(), kNip, EncodeDate(2024, 3, 1)); });
            // The parser adds its own detail after the fixed text. The size check requires that
            // detail to be there without fixing its wording.
            if (c.Prefix)
                EXPECT_TRUE(message.startsWith(c.Message) && message.size() > c.Message.size()) << c.Name << ": " << message.toStdString();
            else
                EXPECT_EQ(message, c.Message) << c.Name;
        } else {
            const TEzlaServiceResult result = service.Download(Schedule(), kNip, EncodeDate(2024, 3, 1));
            EXPECT_EQ(result.Code, c.Code) << c.Name;
            EXPECT_EQ(result.IsSuccess(), c.Code == 0) << c.Name;
            EXPECT_EQ(TEzlaService::CodeMessage(result), c.Message) << c.Name;
            EXPECT_EQ(result.Reports.size(), c.Reports) << c.Name;
        }
        SetEzlaServiceEndpoint(saved);
    }

    // Both reports: the first dated by the prefix of its time stamp, the second with no day at all, and each
    // archive decoded from its broken lines.
    const TEzlaServiceResult both = TEzlaService::ParseResponse(QString::fromUtf8(twoReports));
    ASSERT_EQ(both.Reports.size(), 2);
    EXPECT_EQ(both.Reports[0].GeneratedOn, EncodeDate(2024, 2, 1));
    // 30 February is no date, so the day is 0 and the report is kept all the same.
    EXPECT_EQ(both.Reports[1].GeneratedOn, 0);
    // Equal byte for byte only because PlainZipOf hands back the archive it made for the reply.
    EXPECT_EQ(both.Reports[0].Content, PlainZipOf({"zla.xml"}));
    // The certificate sent in both reports is read once; the ZLA/K notice stays a document of its own.
    const TEzlaDocuments documents = TEzlaService::Documents(both, QString());
    // Three entries in the two archives, zla.xml twice and zlak.xml once, give two documents.
    ASSERT_EQ(documents.size(), 2);
    EXPECT_EQ(documents[0].Source, QStringLiteral("raport e-ZLA 2024-02-01.zip/zla.xml"));
    EXPECT_FALSE(documents[0].IsEnd);
    // The report has no day, which leaves the gap before ".zip". The copy of zla.xml in this
    // archive was dropped in favour of the first one.
    EXPECT_EQ(documents[1].Source, QStringLiteral("raport e-ZLA .zip/zlak.xml"));
    EXPECT_TRUE(documents[1].IsEnd);
}

TEST(EzlaServiceTest, EncryptedReportsNeedTheirArchivePassword)
{
    TEzlaServiceResult result;
    // Built by hand, without a request: Documents works on the result alone.
    result.Reports = {{EncodeDate(2024, 2, 1), EzlaFixture("ezla-aes.zip")}};
    // A missing password and a wrong one raise the same exception type, so a caller can handle
    // both by asking for the password.
    EXPECT_THROW(TEzlaService::Documents(result, QString()), EEzlaPasswordError);
    EXPECT_THROW(TEzlaService::Documents(result, QStringLiteral("zle")), EEzlaPasswordError);
    const TEzlaDocuments documents = TEzlaService::Documents(result, QStringLiteral("Haslo-eZUS"));
    // Reads the same archive directly under the name that Documents gives a report of this day, so
    // the sources can be compared one by one.
    const TEzlaDocuments direct = MergeEzlaDocuments(
        ReadEzlaData(EzlaFixture("ezla-aes.zip"), QStringLiteral("raport e-ZLA 2024-02-01.zip"), QStringLiteral("Haslo-eZUS")));
    // Without this check two empty lists would pass the comparison, and documents[0] below needs
    // an element.
    ASSERT_FALSE(documents.isEmpty());
    ASSERT_EQ(documents.size(), direct.size());
    for (qsizetype i = 0; i < documents.size(); ++i)
        EXPECT_EQ(documents[i].Source, direct[i].Source) << i;
    EXPECT_TRUE(documents[0].Source.startsWith(QStringLiteral("raport e-ZLA 2024-02-01.zip/")));
}

TEST(EzlaServiceTest, ClosedPortOrAnAddressOutsideHttpsIsNoExchange)
{
    quint16 closed = 0;
    {
        // Listening without a port number lets the system pick a free one. The probe closes at the
        // end of the block, leaving a port on which nothing listens.
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
        closed = probe.serverPort();
    }
    // Kept so that the shared endpoint can be restored before the last check and for later tests.
    const TEzlaServiceEndpoint saved = EzlaServiceEndpoint();
    TEzlaServiceEndpoint e = saved;
    e.UrlOverride = QStringLiteral("http://127.0.0.1:%1").arg(closed) + EzlaServicePath();
    SetEzlaServiceEndpoint(e);
    const QString unreachable = MessageOf<EEzlaServiceError>([] { TEzlaService().Download(Schedule(), kNip, EncodeDate(2024, 3, 1)); });
    EXPECT_TRUE(unreachable.startsWith(QStringLiteral("Nie można połączyć się z usługą ZUS raportów e-ZLA (127.0.0.1, port 8500). Sprawdź "
                                                      "połączenie z internetem i czy zapora nie blokuje portu 8500. Szczegóły: ")))
        << unreachable.toStdString();
    // Plain http is accepted for the loopback address above but not for another host. The message
    // repeats the refused address in full.
    e.UrlOverride = QStringLiteral("http://example.com") + EzlaServicePath();
    SetEzlaServiceEndpoint(e);
    EXPECT_EQ(MessageOf<EEzlaServiceError>([] { TEzlaService().Download(Schedule(), kNip, EncodeDate(2024, 3, 1)); }),
              QStringLiteral("Nieoczekiwany adres usługi ZUS raportów e-ZLA: http://example.com") + EzlaServicePath() + QStringLiteral("."));
    SetEzlaServiceEndpoint(saved);
    // With the override gone, the address is the real one, over https.
    EXPECT_EQ(EzlaServiceUrl(), QStringLiteral("https://pue.zus.pl:8500/ws/zus.channel.platnikRaportyZla:wsdlPlatnikRaportyZla/"
                                               "zus_channel_platnikRaportyZla_wsdlPlatnikRaportyZla_Port"));
}

TEST(EzlaServiceTest, ElementsFoundByLocalNameDepthFirst)
{
    // The first KOD is nested and in capitals, the second is a direct child in small letters.
    // Searches ignore both the namespace prefix and the case of letters.
    const TXmlDocument doc = TXmlDocument::Parse("<a:r xmlns:a=\"urn:a\"><a:b><a:KOD> 1 </a:KOD></a:b><kod>2</kod><c/></a:r>");
    EXPECT_EQ(EzlaXmlFindElement(doc.Root(), QStringLiteral("kod")).Text().trimmed(), QStringLiteral("1")) << "nested first, in document order";
    EXPECT_EQ(EzlaXmlChildText(doc.Root(), QStringLiteral("KOD")), QStringLiteral("2")) << "direct children only";
    EXPECT_EQ(EzlaXmlChildText(doc.Root(), QStringLiteral("brak")), QString());
    // The children are b, kod and c; the KOD inside b is not counted.
    EXPECT_EQ(EzlaXmlChildElements(doc.Root()).size(), 3u);
    EXPECT_EQ(EzlaXmlEscape(QStringLiteral("&<>\"'")), QStringLiteral("&amp;&lt;&gt;&quot;&apos;"));
}

class EzlaServiceSettingsTest : public TTempDirTest {};

TEST_F(EzlaServiceSettingsTest, RememberedPerNipForThisUserOnly)
{
    // Must live until the end of the test, since every load and save below goes through the
    // sandbox.
    const TEzlaSettingsSandbox sandbox(Temp.Path());
    TEzlaServiceSettings saved = Schedule();
    // A quotation mark and a letter outside Latin-1, to show that the password survives being
    // stored as JSON.
    saved.ZipPassword = QStringLiteral("zip\"ż");
    saved.LastDownload = EncodeDate(2024, 3, 5);
    SaveEzlaServiceSettings(kNip, saved);

    TEzlaServiceSettings read;
    // Saved under the NIP with dashes and found by its digits, so both spellings lead to the same
    // settings.
    ASSERT_TRUE(LoadEzlaServiceSettings(QStringLiteral("1234563218"), read));
    EXPECT_EQ(read.Login, QStringLiteral("a@b.pl"));
    EXPECT_EQ(read.Password, QStringLiteral("a&b<c"));
    EXPECT_EQ(read.ZipPassword, QStringLiteral("zip\"ż"));
    EXPECT_EQ(read.LastDownload, EncodeDate(2024, 3, 5));
    EXPECT_FALSE(LoadEzlaServiceSettings(QStringLiteral("5260250274"), read)) << "another company";
    EXPECT_TRUE(read.Login.isEmpty()) << "cleared when nothing is stored";

    // Without a last download the member is left out; a day that is no date is no day.
    const TProtectedRegistryValue value = EzlaSettingsValue(kNip);
    // A missing day, 30 February, and a day followed by a time. None prevents loading; each gives
    // 0 for the day, and a missing or null archive password reads as empty. Unlike the date of a
    // report, a day with a time after it is not cut to its prefix here.
    for (const char* json : {R"({"login":"x","haslo":"y"})", R"({"login":"x","haslo":"y","hasloZip":null,"ostatniePobranie":"2024-02-30"})",
                             R"({"login":"x","haslo":"y","ostatniePobranie":"2024-03-05T10:00"})"}) {
        // Written past SaveEzlaServiceSettings, which would not produce such text.
        value.SaveText(QString::fromLatin1(json));
        ASSERT_TRUE(LoadEzlaServiceSettings(kNip, read)) << json;
        EXPECT_EQ(read.LastDownload, 0) << json;
        EXPECT_EQ(read.ZipPassword, QString()) << json;
    }
    // A day of 0 means no download yet, and the member is then absent from the text instead of
    // being written as some date.
    saved.LastDownload = 0;
    SaveEzlaServiceSettings(kNip, saved);
    QString text;
    ASSERT_TRUE(value.LoadText(text));
    EXPECT_FALSE(text.contains(QStringLiteral("ostatniePobranie"))) << text.toStdString();
    value.SaveText(QStringLiteral("[1]"));
    EXPECT_FALSE(LoadEzlaServiceSettings(kNip, read)) << "not an object";

    // Another entropy, another user of the computer, and a cleared value all read as nothing stored.
    TProtectedRegistryValue::Make(value.FKey, value.FValueName, "inna").SaveText(QStringLiteral(R"({"login":"x","haslo":"y"})"));
    EXPECT_FALSE(LoadEzlaServiceSettings(kNip, read));
    // Stored properly again, so that the next failed load can only come from the change of key.
    SaveEzlaServiceSettings(kNip, saved);
    sandbox.UseKeyOf(QStringLiteral("inny"));
    EXPECT_FALSE(LoadEzlaServiceSettings(kNip, read));
    // Back to the first user's key, with a new save, so that the settings are known to be readable
    // before they are cleared.
    sandbox.UseKeyOf(QStringLiteral("uzytkownik"));
    SaveEzlaServiceSettings(kNip, saved);
    ASSERT_TRUE(LoadEzlaServiceSettings(kNip, read));
    ClearEzlaServiceSettings(kNip);
    // Clearing removes the value itself; it does not leave an empty one behind.
    EXPECT_FALSE(value.Exists());
    EXPECT_FALSE(LoadEzlaServiceSettings(kNip, read));
    EXPECT_EQ(value.FKey, QStringLiteral("Software\\QEV Software\\Pelvan i Place\\Raporty e-ZLA"));
    // The value is named by the digits of the NIP, which keeps companies apart under one key.
    EXPECT_EQ(value.FValueName, QStringLiteral("1234563218"));
}

} // namespace
