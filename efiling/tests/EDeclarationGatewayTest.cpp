/*
 * Exercises the gateway client from the outgoing envelope to the parsed result, together with the
 * canonical XML and the XAdES signature it sends. Where the wire matters, a fake server on the
 * loopback takes the calls by overriding the shared endpoints; where only the answer matters,
 * TFixedTransport hands over a text and an HTTP status without a socket. The endpoints outlive a
 * test, so whoever changes them must put them back: the fake does so when it is destroyed, the
 * other tests by hand.
 */
#include "efiling/uEDeclarationGateway.h"

#include "efiling/testing/EDeclarationFakeServer.h"
#include "ksef/testing/KsefXmlSignatureCheck.h"
#include "ksef/uKsefWinCrypt.h"
#include "platform/testing/CancelLater.h"
#include "platform/testing/LoopbackHttpServer.h"
#include "platform/testing/LoopbackTrickleServer.h"
#include "platform/testing/MessageOf.h"
#include "vat/jpk/testing/JpkFakeGateway.h"

#include <QFile>
#include <QRegularExpression>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Complete data that passes the gateway's own checks, so a test can spoil one field and know which
// one caused the refusal. The tax number's check digit holds: the weighted sum is 169, and 169 mod
// 11 is 4, its last digit.
TJpkAuthData PayerAuthData()
{
    TJpkAuthData a;
    a.Nip = QStringLiteral("5260250274");
    a.FirstName = QStringLiteral("Jan");
    a.LastName = QStringLiteral("Kowalski");
    a.BirthDate = EncodeDate(1980, 5, 17);
    a.Amount = Currency::FromString(QStringLiteral("12345.60"));
    return a;
}

// Ends with a line break after the root's end tag, so the authorisation data cannot simply be
// placed at a fixed distance from the end of the text.
const QString kDeclaration = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Deklaracja xmlns=\"http://crd.gov.pl/wzor/2023/12/13/13064/\">"
                                            "<Naglowek><Rok>2025</Rok></Naglowek><Pozycje><P_1>1</P_1></Pozycje></Deklaracja>\n");

// One SOAP answer with HTTP 200.
class TFixedTransport : public IEDeclarationTransport {
public:
    // Address, action and envelope are ignored by Post, so a case depends on nothing but the
    // answer and the HTTP status given here.
    explicit TFixedTransport(QString AAnswer, int AStatus = 200) : FAnswer(std::move(AAnswer)), FStatus(AStatus) {}
    int Calls = 0;
    QString Post(const QString&, const QString&, const QString&, int& AHttpStatus) override
    {
        ++Calls;
        AHttpStatus = FStatus;
        return FAnswer;
    }

private:
    QString FAnswer;
    int FStatus;
};

} // namespace

TEST(EDeclarationGatewayTest, AuthorisationDataGoJustBeforeTheRootsEndTag)
{
    TEDeclarationFakeServer fake;
    // Built for production, yet the call stays on this machine because the fake's address override
    // covers both environments. The fake must therefore be alive before the first send.
    TEDeclarationGateway gateway(TEDeclarationEnvironment::edeProduction);
    const TEDeclarationResult r = gateway.SendWithAuthData(kDeclaration, PayerAuthData());
    EXPECT_EQ(r.ReferenceId, QStringLiteral("REF-E-DEKL-0001"));
    EXPECT_EQ(r.Status, 300);
    ASSERT_EQ(fake.Calls().size(), 1);
    const TEDeclarationFakeCall call = fake.Calls().first();
    EXPECT_EQ(call.Operation, QStringLiteral("sendUnsignDocument"));
    EXPECT_EQ(call.SoapAction, QByteArray("\"urn:sendUnsignDocument\""));
    EXPECT_EQ(call.ContentType, QByteArray("text/xml; charset=utf-8"));
    EXPECT_EQ(call.SignatureType, QStringLiteral("PIT"));
    EXPECT_EQ(call.Language, QStringLiteral("pl"));
    const QString sent = QString::fromUtf8(call.Document);
    // The authorisation XML is a document of its own. Its XML declaration is cut off, as one in
    // the middle of the declaration would make the result malformed; the + 2 steps over the two
    // characters of the closing mark.
    QString auth = PayerAuthData().Xml();
    auth = auth.mid(auth.indexOf(QStringLiteral("?>")) + 2);
    QString expected = kDeclaration;
    expected.insert(expected.lastIndexOf(QStringLiteral("</Deklaracja>")), auth);
    EXPECT_EQ(sent, expected);
    // Checks the position against literal text, independently of how the expected document was put
    // together above.
    EXPECT_TRUE(sent.contains(QStringLiteral("</Pozycje><podp:DaneAutoryzujace")));

    // A self-closing root has no end tag to insert the data before.
    EXPECT_EQ(MessageOf<EEDeclarationError>([&] { gateway.SendWithAuthData(QStringLiteral("<Deklaracja/>"), PayerAuthData()); }),
              QStringLiteral("Dokument nie kończy się elementem </Deklaracja>."));
    // The expected document from above already carries the data, so it serves as the input that
    // must not get it twice.
    EXPECT_EQ(MessageOf<EEDeclarationError>([&] { gateway.SendWithAuthData(expected, PayerAuthData()); }), QStringLiteral("Dokument zawiera już dane autoryzujące."));
    EXPECT_EQ(MessageOf<EEDeclarationError>([&] { gateway.SendWithAuthData(QStringLiteral("<?xml version=\"1.0\"?> tekst"), PayerAuthData()); }),
              QStringLiteral("Dokument nie zawiera elementu głównego XML."));
    TJpkAuthData bad = PayerAuthData();
    // The check digit of this number is right: the weighted sum is 185, and 185 mod 11 is 9. A
    // checksum test alone would let it through, so the refusal depends on a further rule about the
    // number.
    bad.Nip = QStringLiteral("0123456789");
    EXPECT_EQ(MessageOf<EEDeclarationError>([&] { gateway.SendWithAuthData(kDeclaration, bad); }), QStringLiteral("Dane autoryzujące: nieprawidłowy NIP."));
    EXPECT_EQ(MessageOf<EEDeclarationError>([&] { gateway.SendSigned(kDeclaration); }), QStringLiteral("Dokument nie zawiera podpisu elektronicznego."));
    // Still the one call from the start: the five refusals above happened before anything was
    // sent.
    EXPECT_EQ(fake.Calls().size(), 1);

    // A refusal without a reference carries its status.
    fake.SetSendAnswer({401, QString(), QString(), QString()});
    // Caught by hand because the status is checked along with the message. ADD_FAILURE reports a
    // send that returns normally. The answer had no description, so the wording comes from the
    // client's own text for code 401.
    try {
        gateway.SendWithAuthData(kDeclaration, PayerAuthData());
        ADD_FAILURE();
    } catch (const EEDeclarationError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Bramka e-Deklaracje nie przyjęła dokumentu: Dokument niezgodny ze schematem XSD (kod 401)"));
        EXPECT_EQ(e.Status(), 401);
    }
}

TEST(EDeclarationGatewayTest, AnswersAreReadByTheirElements)
{
    // The payload elements carry no prefix or an arbitrary one, so the cases pass only if elements
    // are found by their local names.
    const QString ns = QStringLiteral("<soap:Envelope xmlns:soap=\"s\"><soap:Body><r xmlns:x=\"x\">%1</r></soap:Body></soap:Envelope>");
    // A case with an Error must fail with exactly that message; one with an empty Error must be
    // parsed and then pass Check, which has to be set in that case.
    struct TCase {
        const char* Name;
        QString Answer;
        int Http;
        QString Error;
        std::function<void(const TEDeclarationResult&)> Check;
    };
    // The pairs of similar cases mark the borders. A 404 page is reported by its HTTP code, while
    // the 503 page with the word status in its text is reported as lacking a status code. In the
    // escaped receipt, hexadecimal 17C and decimal 380 are the same letter, and 1F600 lies beyond
    // 16 bits, so it must become a surrogate pair.
    const QList<TCase> cases = {
        {"fault with 500", ns.arg(QStringLiteral("<soap:Fault><faultcode>s</faultcode><faultstring> Zły dokument </faultstring></soap:Fault>")), 500,
         QStringLiteral("Bramka e-Deklaracje zwróciła błąd SOAP: Zły dokument"), {}},
        {"404 page", QStringLiteral("<html><body>Not Found</body></html>"), 404, QStringLiteral("Bramka e-Deklaracje odpowiedziała kodem HTTP 404."), {}},
        {"the word status only", QStringLiteral("<html><body>service status: down</body></html>"), 503,
         QStringLiteral("Nieczytelna odpowiedź bramki e-Deklaracje (brak kodu stanu)."), {}},
        {"status that is no number", ns.arg(QStringLiteral("<status>abc</status>")), 200,
         QStringLiteral("Nieczytelna odpowiedź bramki e-Deklaracje (brak kodu stanu)."), {}},
        {"statusOpis is not status", ns.arg(QStringLiteral("<x:statusOpis>Opis</x:statusOpis><x:status attr=\"1\">301</x:status><refId> R1 </refId>")),
         200, QString(),
         [](const TEDeclarationResult& R) {
             // statusOpis comes first in this answer, so a search by the beginning of the name
             // would read its text as the status. The real element has a prefix and an attribute,
             // and the reference is trimmed of its spaces.
             EXPECT_EQ(R.Status, 301);
             EXPECT_EQ(R.Description, QStringLiteral("Opis"));
             EXPECT_EQ(R.ReferenceId, QStringLiteral("R1"));
             EXPECT_TRUE(R.IsInProgress());
         }},
        {"duplicate without description", ns.arg(QStringLiteral("<status>411</status><statusOpis/>")), 200, QString(),
         [](const TEDeclarationResult& R) {
             // An empty statusOpis counts as no description, and the client's own text for the
             // code fills in.
             EXPECT_EQ(R.Description, QStringLiteral("W systemie jest już złożony dokument z takim identyfikatorem podatkowym (kod 411)"));
             EXPECT_TRUE(R.IsRejected());
         }},
        {"CDATA receipt comes raw", ns.arg(QStringLiteral("<status>200</status><upo><![CDATA[<a>&amp;</a>]]></upo>")), 200, QString(),
         [](const TEDeclarationResult& R) {
             // Inside CDATA an entity is plain text, so it must stay as written; decoding it again
             // would change the receipt.
             EXPECT_EQ(R.Upo, QStringLiteral("<a>&amp;</a>"));
             EXPECT_TRUE(R.IsAccepted());
         }},
        {"escaped receipt is decoded", ns.arg(QStringLiteral("<status>200</status><upo>&lt;a x=&quot;1&quot;&gt;&#x17C;&#380;&#x1F600;&lt;/a&gt;</upo>")),
         200, QString(), [](const TEDeclarationResult& R) { EXPECT_EQ(R.Upo, QStringLiteral("<a x=\"1\">żż😀</a>")); }},
        // One text past the XML library's own 10 MB limit, within the reply cap: read whole, not refused.
        {"receipt of 12 MB", ns.arg(QStringLiteral("<status>200</status><upo>&lt;a&gt;%1&lt;/a&gt;</upo>").arg(QString(12 * 1024 * 1024, u'x'))),
         200, QString(), [](const TEDeclarationResult& R) {
             // The 7 is the markup around the text after decoding: 3 characters for the start tag
             // and 4 for the end tag.
             EXPECT_EQ(R.Upo.size(), 12 * 1024 * 1024 + 7);
             EXPECT_TRUE(R.Upo.endsWith(QStringLiteral("x</a>")));
         }},
    };
    for (const auto& c : cases) {
        TEDeclarationGateway gateway(TEDeclarationEnvironment::edeTest, std::make_shared<TFixedTransport>(c.Answer, c.Http));
        if (!c.Error.isEmpty()) {
            // Failing cases take the whole path through RequestUpo, because the HTTP status takes
            // part in choosing the message and ParseResponse is given only the text.
            EXPECT_EQ(MessageOf<EEDeclarationError>([&] { gateway.RequestUpo(QStringLiteral("R1")); }), c.Error) << c.Name;
            continue;
        }
        TEDeclarationResult r;
        // Good answers go straight to the parser: RequestUpo would also demand a receipt for R1
        // and refuse the short ones used here.
        EXPECT_NO_THROW(r = TEDeclarationGateway::ParseResponse(c.Answer)) << c.Name;
        c.Check(r);
    }
    // Codes without a text of their own still get one that shows the number: 250 reads as unknown,
    // 999 as rejected.
    EXPECT_EQ(TEDeclarationGateway::StatusDescription(250), QStringLiteral("Stan dokumentu nieznany (kod 250)"));
    EXPECT_EQ(TEDeclarationGateway::StatusDescription(999), QStringLiteral("Dokument odrzucony (kod 999)"));
    // The hint needs both code 411 and false as the second argument; with true, or with code 401,
    // it is empty and can be appended to a message regardless.
    EXPECT_EQ(TEDeclarationGateway::DuplicateHint(411, false, QStringLiteral("zeznanie za ten rok")),
              QStringLiteral(" - zeznanie za ten rok już złożono, wyślij korektę"));
    EXPECT_EQ(TEDeclarationGateway::DuplicateHint(411, true, QStringLiteral("x")), QString());
    EXPECT_EQ(TEDeclarationGateway::DuplicateHint(401, false, QStringLiteral("x")), QString());
    for (const int code : {0, 102, 303})
        EXPECT_TRUE((TEDeclarationResult{QString(), code, {}, {}}).IsInProgress()) << code;
    // 300 counts as rejected here, yet a send answered with 300 and a reference returns normally
    // in the first test. IsRejected alone therefore does not tell whether a send went through.
    for (const int code : {100, 101, 300, 400, 422})
        EXPECT_TRUE((TEDeclarationResult{QString(), code, {}, {}}).IsRejected()) << code;

    EXPECT_EQ(EDeclarationEnvironmentFromCode(QStringLiteral("prod")), TEDeclarationEnvironment::edeProduction);
    // An empty code selects the test environment, so an unset value never leads to production. An
    // unknown code throws instead of falling back to either one.
    EXPECT_EQ(EDeclarationEnvironmentFromCode(QString()), TEDeclarationEnvironment::edeTest);
    EXPECT_EQ(MessageOf<EArgumentOutOfRange>([] { EDeclarationEnvironmentFromCode(QStringLiteral("XYZ")); }),
              QStringLiteral("Nieznane środowisko bramki e-Deklaracje: XYZ."));
    EXPECT_EQ(EDeclarationEnvironmentUrl(TEDeclarationEnvironment::edeProduction), QStringLiteral("https://bramka.e-deklaracje.mf.gov.pl/uslugi/dokumenty"));
    EXPECT_EQ(EDeclarationEnvironmentCaption(TEDeclarationEnvironment::edeTest), QStringLiteral("Testowe (test-bramka.edeklaracje.gov.pl)"));
    // The ns prefix is declared on the envelope, which leaves the operation element without
    // attributes; the fake recognises an operation only in that bare form.
    EXPECT_TRUE(TEDeclarationGateway::Envelope(QStringLiteral("requestUPO"), QStringLiteral("<ns:refId>R</ns:refId>"))
                    .startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><soapenv:Envelope xmlns:soapenv=\"http://schemas.xmlsoap.org/"
                                               "soap/envelope/\" xmlns:ns=\"https://bramka.e-deklaracje.mf.gov.pl/xsd\"><soapenv:Header/>"
                                               "<soapenv:Body><ns:requestUPO><ns:refId>R</ns:refId></ns:requestUPO>")));
}

TEST(EDeclarationGatewayTest, ReceiptsAreTakenOnlyForTheirReference)
{
    TEDeclarationFakeServer fake;
    TEDeclarationGateway gateway(TEDeclarationEnvironment::edeTest);
    EXPECT_EQ(MessageOf<EEDeclarationError>([&] { gateway.RequestUpo(QStringLiteral("   ")); }), QStringLiteral("Brak numeru referencyjnego dokumentu."));
    // Requests is asked rather than Calls, because Calls leaves out requests that got a 404 or a
    // one-shot reply.
    EXPECT_TRUE(fake.Requests().isEmpty());

    // The spaces are trimmed before sending, as the recorded RefId shows. The fake puts no refId
    // in this answer, so the reference in the result is the one that was asked about.
    const TEDeclarationResult r = gateway.RequestUpo(QStringLiteral(" REF "));
    EXPECT_EQ(r.ReferenceId, QStringLiteral("REF"));
    EXPECT_TRUE(r.IsAccepted());
    EXPECT_EQ(r.Upo, TEDeclarationFakeServer::Upo(QStringLiteral("REF")));
    EXPECT_EQ(fake.Calls().last().RefId, QStringLiteral("REF"));
    EXPECT_EQ(fake.Calls().last().SoapAction, QByteArray("\"urn:requestUPO\""));

    const QString refused = QStringLiteral("UPO z bramki e-Deklaracje nie dotyczy dokumentu REF - sprawdź stan później.");
    const QString ours = TEDeclarationFakeServer::Upo(QStringLiteral("REF"));
    // The receipt without its XML declaration, so that it can be nested in another element and the
    // whole remains well-formed.
    const QString body = ours.mid(ours.indexOf(QStringLiteral("<Potwierdzenie")));
    for (const QString& upo : {TEDeclarationFakeServer::Upo(QStringLiteral("INNY")), QStringLiteral("<Inny><NumerReferencyjny>REF</NumerReferencyjny></Inny>"),
                               QStringLiteral("to nie jest XML <"),
                               // the receipt's structure: Potwierdzenie is the root, the number its own child
                               QStringLiteral("<Odpowiedz>") + body + QStringLiteral("</Odpowiedz>"),
                               QStringLiteral("<Potwierdzenie><Dokument><NumerReferencyjny>REF</NumerReferencyjny></Dokument></Potwierdzenie>")}) {
        // Status 200 in each round, so nothing but the receipt itself can cause the refusal. The
        // five fail by a foreign number, a foreign root, broken XML, a wrapped root and a number
        // one level too deep.
        fake.SetUpoAnswer({200, QString(), QString(), upo});
        EXPECT_EQ(MessageOf<EEDeclarationError>([&] { gateway.RequestUpo(QStringLiteral("REF")); }), refused) << upo.toStdString();
    }
    // In progress: no receipt, no refusal.
    fake.SetUpoAnswer({303, QString(), QString(), QString()});
    const TEDeclarationResult waiting = gateway.RequestUpo(QStringLiteral("REF"));
    EXPECT_TRUE(waiting.IsInProgress());
    EXPECT_EQ(waiting.Description, QStringLiteral("Trwa weryfikacja podpisu (kod 303)"));

    fake.FailNext(QStringLiteral("Błąd serwera"));
    EXPECT_EQ(MessageOf<EEDeclarationError>([&] { gateway.RequestUpo(QStringLiteral("REF")); }), QStringLiteral("Bramka e-Deklaracje zwróciła błąd SOAP: Błąd serwera"));
    // The gateway already exists when the address changes and still follows it, so the endpoints
    // are read at each call. The port remains the fake's and only the path is wrong, which brings
    // its 404 page. The fake's destructor undoes this change too.
    TEDeclarationEndpoints e = EDeclarationEndpoints();
    e.UrlOverride = fake.Url().replace(QStringLiteral("/uslugi/dokumenty"), QStringLiteral("/inne"));
    SetEDeclarationEndpoints(e);
    EXPECT_EQ(MessageOf<EEDeclarationError>([&] { gateway.RequestUpo(QStringLiteral("REF")); }), QStringLiteral("Bramka e-Deklaracje odpowiedziała kodem HTTP 404."));
}

TEST(EDeclarationGatewayTest, AReceiptOfAnotherTaxpayerIsRefusedNamingBoth)
{
    TEDeclarationFakeServer fake;
    TEDeclarationGateway gateway(TEDeclarationEnvironment::edeTest);
    QString upo = TEDeclarationFakeServer::Upo(QStringLiteral("REF"));
    // The taxpayer's number is added as a direct child of the root, next to the reference number.
    upo.replace(QStringLiteral("</Potwierdzenie>"), QStringLiteral("<NIP1>5265877635</NIP1></Potwierdzenie>"));
    fake.SetUpoAnswer({200, QString(), QString(), upo});
    EXPECT_EQ(MessageOf<EEDeclarationError>([&] { gateway.RequestUpo(QStringLiteral("REF"), QStringLiteral("5260250274")); }),
              QStringLiteral("UPO dokumentu REF z bramki e-Deklaracje dotyczy podatnika o NIP 5265877635, a dokument złożono za NIP "
                             "5260250274 - UPO nie zapisano."));
    // The same receipt passes once the expected number agrees, and it comes back unchanged.
    EXPECT_EQ(gateway.RequestUpo(QStringLiteral("REF"), QStringLiteral("5265877635")).Upo, upo);
    // A receipt that names no taxpayer is matched by its reference alone.
    fake.SetUpoAnswer({200, QString(), QString(), TEDeclarationFakeServer::Upo(QStringLiteral("REF"))});
    EXPECT_TRUE(gateway.RequestUpo(QStringLiteral("REF"), QStringLiteral("5260250274")).IsAccepted());
}

TEST(EDeclarationGatewayTest, AMalformedAnswerOfAMegabyteIsRefusedAsSuch)
{
    const QString unreadable = QStringLiteral("Nieczytelna odpowiedź bramki e-Deklaracje (to nie jest poprawny dokument XML).");
    const QString envelope = QStringLiteral("<soap:Envelope xmlns:soap=\"s\" xmlns:ns=\"n\"><soap:Body>%1</soap:Body></soap:Envelope>");
    // These answers arrive with HTTP 200, the default of TFixedTransport, so only their content
    // decides the outcome.
    struct TCase {
        const char* Name;
        QString Answer;
        QString Error; // empty: read, with the status 301
    };
    // The start tag has 11 characters, so the first case nests 95325 of them, just under a
    // megabyte. In the CDATA case a readable status 301 stands before the break, and the answer
    // must be refused all the same: nothing is taken from a document that is not whole. The last
    // case is equally large but well-formed, so size alone is no reason to refuse.
    const QList<TCase> cases = {
        {"a megabyte of unclosed status tags", envelope.arg(QStringLiteral("<ns:status>").repeated(1024 * 1024 / 11)), unreadable},
        {"one status tag never closed", envelope.arg(QStringLiteral("<ns:status>") + QString(1024 * 1024, u'3')), unreadable},
        {"a megabyte of open CDATA", envelope.arg(QStringLiteral("<ns:status>301</ns:status><ns:upo><![CDATA[") + QString(1024 * 1024, u'x')),
         unreadable},
        {"a megabyte of text before the status", envelope.arg(QStringLiteral("<ns:x>") + QString(1024 * 1024, u'y')
                                                                + QStringLiteral("</ns:x><ns:status>301</ns:status>")),
         QString()},
    };
    for (const TCase& c : cases) {
        TEDeclarationGateway gateway(TEDeclarationEnvironment::edeTest, std::make_shared<TFixedTransport>(c.Answer));
        // 301 means still in progress, so RequestUpo returns without asking for a receipt.
        if (c.Error.isEmpty())
            EXPECT_EQ(gateway.RequestUpo(QStringLiteral("R1")).Status, 301) << c.Name;
        else
            EXPECT_EQ(MessageOf<EEDeclarationError>([&] { gateway.RequestUpo(QStringLiteral("R1")); }), c.Error) << c.Name;
    }
}

TEST(EDeclarationGatewayTest, TheGatewaysTokenEndsACallToASilentGateway)
{
    TLoopbackTrickleServer silent(1, 60000);
    // No fake restores the endpoints here. Between the change and the restoring call below,
    // nothing may leave the test early, or later tests would inherit this address.
    const TEDeclarationEndpoints saved = EDeclarationEndpoints();
    TEDeclarationEndpoints e = saved;
    e.UrlOverride = QStringLiteral("http://127.0.0.1:%1/uslugi/dokumenty").arg(silent.Port());
    SetEDeclarationEndpoints(e);
    TEDeclarationGateway gateway(TEDeclarationEnvironment::edeTest);
    const TWorkCancelToken token;
    // The gateway and RunCancelledAfter must get the same token, since cancelling it is what has
    // to end the waiting call.
    gateway.SetCancelToken(token);
    // The gateway would hold it for 120 s.
    const auto waited = RunCancelledAfter(token, 300, [&] { EXPECT_THROW(gateway.RequestUpo(QStringLiteral("R1")), ENetCancelled); });
    SetEDeclarationEndpoints(saved);
    // Ten seconds leaves room for a slow machine and is still far below the gateway's own time
    // limit, so only the token can explain a pass.
    EXPECT_LT(waited, std::chrono::seconds(10));
}

TEST(EDeclarationGatewayTest, ConnectionFailuresAndForeignAddresses)
{
    quint16 port = 0;
    {
        // The server lives just long enough to be given a port. Once the block ends nothing of
        // this test listens there, so the connection fails.
        TLoopbackHttpServer closed(QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n"));
        port = closed.Port();
    }
    const TEDeclarationEndpoints saved = EDeclarationEndpoints();
    TEDeclarationEndpoints e = saved;
    e.UrlOverride = QStringLiteral("http://127.0.0.1:%1/uslugi/dokumenty").arg(port);
    SetEDeclarationEndpoints(e);
    TEDeclarationGateway gateway(TEDeclarationEnvironment::edeTest);
    // The middle of the message is the reason given by the network layer, which may differ between
    // systems, so only its fixed beginning and end are compared.
    const QString message = MessageOf<EEDeclarationConnectionError>([&] { gateway.RequestUpo(QStringLiteral("R")); });
    EXPECT_TRUE(message.startsWith(QStringLiteral("Brak połączenia z bramką e-Deklaracje Ministerstwa Finansów: "))) << message.toStdString();
    EXPECT_TRUE(message.endsWith(QStringLiteral(". Sprawdź połączenie z internetem; przy błędzie bezpiecznego połączenia (TLS) - ustawienia "
                                                "programu antywirusowego lub zapory.")));
    // The loopback address passes over plain HTTP in the tests above, while a foreign host must be
    // refused with the address named, as a configuration error and not as a lost connection.
    e.UrlOverride = QStringLiteral("http://example.com/uslugi/dokumenty");
    SetEDeclarationEndpoints(e);
    EXPECT_EQ(MessageOf<EEDeclarationError>([&] { gateway.RequestUpo(QStringLiteral("R")); }),
              QStringLiteral("Nieoczekiwany adres bramki e-Deklaracje: http://example.com/uslugi/dokumenty."));
    SetEDeclarationEndpoints(saved);
}

TEST(EDeclarationCanonicalTest, ExclusiveCanonicalFormOfTheDocument)
{
    QFile sample(QStringLiteral(":/testdata/invoice-template-fa-3.xml"));
    // ASSERT stops the test here, since the comparison below means nothing without the sample.
    ASSERT_TRUE(sample.open(QIODevice::ReadOnly));
    const QString invoice = EDeclarationCanonicalXml(QString::fromUtf8(sample.readAll()));
    EXPECT_TRUE(invoice.startsWith(QStringLiteral("<Faktura xmlns=\"http://crd.gov.pl/wzor/2025/06/25/13775/\">\n\t<Naglowek>")))
        << invoice.left(200).toStdString();

    struct TCase {
        const char* Name;
        QString In;
        QString Out;
    };
    // In the exclusive form a prefix is declared on the element that uses it. Neither Imie element
    // lies inside the other, so both declare etd. The cases also fix that white space around the
    // root goes, a self-closing element gets an end tag, attributes are sorted and put in double
    // quotes, CDATA becomes escaped text and CR LF becomes LF.
    const QList<TCase> cases = {
        {"prefixes move to their first users", QStringLiteral("\r\n<?xml version=\"1.0\"?>\r\n<D xmlns=\"urn:d\" xmlns:etd=\"urn:etd\"><etd:Imie>A</etd:Imie>"
                                                              "<etd:Imie>B</etd:Imie></D>\r\n"),
         QStringLiteral("<D xmlns=\"urn:d\"><etd:Imie xmlns:etd=\"urn:etd\">A</etd:Imie><etd:Imie xmlns:etd=\"urn:etd\">B</etd:Imie></D>")},
        {"an attribute's prefix is declared where it is used",
         QStringLiteral("<D xmlns=\"urn:d\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"><P xsi:nil=\"true\"/></D>"),
         QStringLiteral("<D xmlns=\"urn:d\"><P xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xsi:nil=\"true\"></P></D>")},
        {"text, attributes and CR LF", QStringLiteral("<D b='2' a=\"1\">x&quot;&amp;&#65;<![CDATA[<c>]]>\r\ny</D>"),
         QStringLiteral("<D a=\"1\" b=\"2\">x\"&amp;A&lt;c&gt;\ny</D>")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EDeclarationCanonicalXml(c.In), c.Out) << c.Name;
    for (const QString& bad : {QStringLiteral("tekst"), QStringLiteral("<a><b></a>"), QString()})
        EXPECT_EQ(MessageOf<EEDeclarationError>([&] { EDeclarationCanonicalXml(bad); }), QStringLiteral("Dokument nie zawiera elementu głównego XML."));
    // The document is otherwise well-formed and its entity is defined, so the refusal comes from
    // the DOCTYPE itself, before the text of the entity could matter.
    EXPECT_EQ(MessageOf<EEDeclarationError>([] { EDeclarationCanonicalXml(QStringLiteral("<!DOCTYPE a [<!ENTITY e \"x\">]><a>&e;</a>")); }),
              QStringLiteral("Deklaracja DOCTYPE jest niedozwolona."));
}

namespace {

// A signer whose certificate is a single byte, from which no RSA or ECDSA key can be read. The
// counter shows whether it was asked to sign at all.
class TOtherKeySigner : public IKsefSigner {
public:
    int Calls = 0;
    TKsefCertificateInfo Certificate() override
    {
        TKsefCertificateInfo i;
        i.Der = "x";
        return i;
    }
    QByteArray SignSha256(const QByteArray&) override
    {
        ++Calls;
        return {};
    }
};

} // namespace

TEST(EDeclarationSignatureTest, EnvelopingXadesVerifiesWithItsOwnCertificate)
{
    // The prefixes are declared on the root but used, if at all, further down, and P_1 is
    // self-closing. The canonical form thus differs from this text, and the check of ds:Object
    // fails if the original is embedded instead.
    const QString declaration = QStringLiteral("<Deklaracja xmlns=\"urn:pit\" xmlns:etd=\"urn:etd\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">"
                                               "<etd:Imie>Jan &amp; Syn</etd:Imie><P_1 xsi:nil=\"true\"/></Deklaracja>");
    const TDateTime when = EncodeDateTime(2026, 2, 10, 9, 30, 0, 0);
    TEDeclarationFakeServer fake;
    for (const bool ec : {false, true}) {
        // RSA in the first round, ECDSA in the second; the algorithm named in the signature has to
        // follow the key.
        const auto signer = TJpkTestSigner::Create(ec);
        const QString signedXml = EDeclarationSignXades(declaration, signer, when);
        QString why;
        EXPECT_TRUE(KsefXmlSignatureVerifies(signedXml.toUtf8(), &why, false)) << ec << ": " << why.toStdString();
        EXPECT_TRUE(signedXml.startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><ds:Signature xmlns:ds=\"http://www.w3.org/2000/"
                                                        "09/xmldsig#\" Id=\"Signature\"><ds:SignedInfo><ds:CanonicalizationMethod")));
        EXPECT_TRUE(signedXml.contains(QStringLiteral("<ds:Object Id=\"Dokument\">") + EDeclarationCanonicalXml(declaration)
                                       + QStringLiteral("</ds:Object>")));
        EXPECT_TRUE(signedXml.contains(QStringLiteral("xmldsig-more#") + (ec ? QStringLiteral("ecdsa-sha256") : QStringLiteral("rsa-sha256"))));
        EXPECT_EQ(signer->Signatures(), 1);
        // A changed document no longer verifies.
        QString changed = signedXml;
        // Two letters change places, so the document keeps its length and stays well-formed, and
        // only the digest can reveal the change. The ampersand is searched for in its escaped
        // form, as it stands in the signed text.
        changed.replace(QStringLiteral("Jan &amp; Syn"), QStringLiteral("Jan &amp; Sny"));
        EXPECT_FALSE(KsefXmlSignatureVerifies(changed.toUtf8(), nullptr, false));

        const TEDeclarationResult r = TEDeclarationGateway(TEDeclarationEnvironment::edeTest).SendSigned(signedXml);
        EXPECT_EQ(r.ReferenceId, QStringLiteral("REF-E-DEKL-0001"));
        EXPECT_EQ(fake.Calls().last().SoapAction, QByteArray("\"urn:sendDocument\""));
        // The signed document must arrive byte for byte, because a change after signing would
        // break the signature. For the same reason no authorisation data is inserted on this path,
        // and no signatureType is sent.
        EXPECT_EQ(fake.Calls().last().Document, signedXml.toUtf8());
        EXPECT_TRUE(fake.Calls().last().SignatureType.isEmpty());
    }
    const auto other = std::make_shared<TOtherKeySigner>();
    EXPECT_EQ(MessageOf<EEDeclarationError>([&] { EDeclarationSignXades(declaration, other, when); }), QStringLiteral("Certyfikat musi mieć klucz RSA lub ECDSA."));
    // The key type is checked before signing, so a certificate that does not fit never causes a
    // signing operation.
    EXPECT_EQ(other->Calls, 0);
    // Having no signer at all is an error of the calling code, hence a different exception type
    // from the one for an unsuitable certificate.
    EXPECT_EQ(MessageOf<EArgumentNilException>([&] { EDeclarationSignXades(declaration, nullptr, when); }),
              QStringLiteral("Podpis dokumentu wymaga certyfikatu z kluczem prywatnym."));
}
