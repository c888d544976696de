/*
 * Runs the submission service against a fake e-Deklaracje server and a fake JPK gateway, with a
 * company saved in a test database. The structure named in a request picks the gateway and the
 * signing methods allowed, and the options bring the signer, the authorisation data or the signed
 * text. Send asks a function for the options, SendWith takes them ready, and CheckStatus turns an
 * answer and its receipt into a state. Signing JPK metadata outside takes two steps with shared
 * state: DocumentToSign keeps a package with the file's key, and a later SendWith of the same file
 * uses it up.
 */
#include "efiling/uKrLinkSubmission.h"
#include "db/uSessionUser.h"

#include "db/testing/FixedSessionUser.h"
#include "db/testing/TestDatabase.h"
#include "db/uCompanyRepository.h"
#include "efiling/testing/EDeclarationFakeServer.h"
#include "ksef/uKsefXades.h"
#include "users/uUsers.h"
#include "platform/testing/TempDir.h"
#include "vat/jpk/testing/JpkFakeGateway.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// The placeholder is the value of P_1, so kCit8.arg(99) and kCit8.arg(100) are two versions of one
// return with the same NIP and the same form header.
const QString kCit8 = QStringLiteral(
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Deklaracja xmlns=\"http://crd.gov.pl/wzor/2025/01/17/13470/\">"
    "<Naglowek><KodFormularza kodSystemowy=\"CIT-8 (34)\" kodPodatku=\"CIT\" wersjaSchemy=\"1-0E\">CIT-8</KodFormularza>"
    "<Rok>2025</Rok></Naglowek><Podmiot1><NIP>5260250274</NIP></Podmiot1><PozycjeSzczegolowe><P_1>%1</P_1></PozycjeSzczegolowe></Deklaracja>\n");

// The placeholder changes an amount in the journal and leaves the header and the NIP alone.
const QString kJpkKr = QStringLiteral(
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<JPK xmlns=\"http://jpk.mf.gov.pl/wzor/2024/09/04/09041/\"><Naglowek>"
    "<KodFormularza kodSystemowy=\"JPK_KR_PD (1)\" wersjaSchemy=\"1-0\">JPK_KR_PD</KodFormularza><WariantFormularza>1</WariantFormularza>"
    "</Naglowek><Podmiot1><NIP>5260250274</NIP></Podmiot1><Dziennik><KwotaOperacji>%1</KwotaOperacji></Dziennik></JPK>\n");

// The reference is the part that the tests vary: the same receipt is accepted for one upload and
// turned down for another.
QString JpkUpo(const QString& AReference)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Potwierdzenie xmlns=\"http://e-deklaracje.mf.gov.pl/Repozytorium/"
                          "Definicje/UPO/\"><NazwaPodmiotuPrzyjmujacego>Ministerstwo Finansów</NazwaPodmiotuPrzyjmujacego>"
                          "<NumerReferencyjny>%1</NumerReferencyjny></Potwierdzenie>")
        .arg(AReference);
}

// The title and the file name are the same for each structure, even for CIT-8, because the tests
// here look at the structure, the XML and the correction flag.
TKrSubmissionRequest Request(qint32 ACompany, const QString& AStructure, const QString& AXml, bool ACorrection = false)
{
    TKrSubmissionRequest r;
    InitKrSubmissionRequest(r, ACompany, AStructure, QStringLiteral("Dokument"), QStringLiteral("JPK_KR_PD_2025.xml"), AXml, ACorrection);
    return r;
}

// A complete HTTP answer that has a status and a description but no upo element. The text is
// turned into UTF-8 before its size is taken, because Content-Length counts bytes and the Polish
// letter in the description takes two.
QByteArray RawUpoReply(int AStatus)
{
    const QByteArray body = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/"
                                           "soap/envelope/\"><soap:Body><ns:requestUPOResponse xmlns:ns=\"urn:x\"><ns:status>%1</ns:status>"
                                           "<ns:statusOpis>Dokument przyjęty</ns:statusOpis></ns:requestUPOResponse></soap:Body></soap:Envelope>")
                                .arg(AStatus)
                                .toUtf8();
    return "HTTP/1.1 200 OK\r\nContent-Type: text/xml; charset=utf-8\r\nContent-Length: " + QByteArray::number(body.size())
         + "\r\nConnection: close\r\n\r\n" + body;
}

// Submission holds the address of Companies, which uses the connection of Db, so the members must
// keep this order. The fakes stand before Submission and therefore outlive it.
class KrLinkSubmissionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qputenv("QEV_LOG_DIRECTORY", Temp.Path().toLocal8Bit());
        InitCompany(Company, TCompanyKind::ckBusiness);
        Company.ShortName = QStringLiteral("Kowalski");
        Company.Name = QStringLiteral("Jan Kowalski Usługi");
        Company.Nip = QStringLiteral("5260250274");
        Company.FirstName = QStringLiteral("Jan");
        Company.LastName = QStringLiteral("Kowalski");
        // The authorisation data are refused without a birth date, so the company needs one for
        // the uploads that use them.
        Company.BirthDate = EncodeDate(1980, 5, 17);
        {
            TSystemSessionScope preparing; // the fixture's company, added as the program prepares a database
            Companies.Save(Company);
        }
        // A fixed signing time keeps the signed documents independent of the clock of the computer
        // running the tests.
        Submission.SetSigningTime([] { return EncodeDateTime(2026, 7, 1, 12, 0, 0, 0); });
    }
    void TearDown() override { qunsetenv("QEV_LOG_DIRECTORY"); }

    TKrSendOptions Options(TKrSignMethod AMethod) const
    {
        TKrSendOptions o;
        o.Method = AMethod;
        return o;
    }
    // The personal data come from the saved company. The income is not among them and has to be
    // added by hand. The result is a fresh value, so a test may spoil one field without touching
    // the others.
    TJpkAuthData AuthData() const
    {
        TJpkAuthData a = Submission.DefaultAuthData(Company.Id);
        a.Amount = Currency::FromString(QStringLiteral("120000.00"));
        return a;
    }

    TTempDir Temp;
    TTestDatabase Db;
    TSignedInAdmin Admin;
    TCompanyRepository Companies{&Db.Connection()};
    TCompany Company;
    TEDeclarationFakeServer EDeclarations;
    TJpkFakeGateway Jpk;
    TKrGatewaySubmission Submission{&Companies};
};

} // namespace

// Checks the routing table first, then the refusals, and last that two oddly written structure
// names really reach their gateways.
TEST_F(KrLinkSubmissionTest, RoutesEachStructureToItsGatewayAndRefusesTheRest)
{
    // Structure names are matched without regard to case or outer spaces, so "cit-8 " and "CIT-8"
    // mean the same.
    EXPECT_TRUE(TKrGatewaySubmission::IsEDeclaration(QStringLiteral("cit-8 ")));
    EXPECT_EQ(TKrGatewaySubmission::GatewayName(QStringLiteral("cit-8 ")), QStringLiteral("e-Deklaracje"));
    // The order is part of the contract as well: the window lists the methods in this order.
    EXPECT_EQ(TKrGatewaySubmission::Methods(QStringLiteral("CIT-8")), (TKrSignMethods{ksmQualified, ksmSignedOutside}));
    EXPECT_EQ(TKrGatewaySubmission::Methods(QStringLiteral("jpk_kr_pd")), (TKrSignMethods{ksmAuthData, ksmQualified, ksmSignedOutside}));
    EXPECT_TRUE(TKrGatewaySubmission::Methods(QStringLiteral("VAT-7")).IsEmpty());
    EXPECT_EQ(TKrGatewaySubmission::GatewayName(QStringLiteral("jpk_st_kr")), QStringLiteral("bramka JPK"));

    const QString vat = QStringLiteral("Wysyłka struktury VAT-7 nie jest obsługiwana.");
    const TKrSubmissionRequest vat7 = Request(Company.Id, QStringLiteral("VAT-7"), QStringLiteral("<a/>"));
    // This function agrees to anything, so the refusal of VAT-7 by Send() cannot be blamed on a
    // missing or cancelled window.
    Submission.SetOptionsFunc([](TKrGatewaySubmission&, const TKrSubmissionRequest&, TKrSendOptions&) { return true; });
    EXPECT_EQ(Submission.Send(vat7).Message, vat);
    EXPECT_EQ(Submission.SendWith(vat7, Options(ksmQualified)).Message, vat);
    QString document, error;
    EXPECT_FALSE(Submission.DocumentToSign(vat7, kgwProduction, document, error));
    EXPECT_EQ(error, vat);
    EXPECT_EQ(Submission.CheckStatus(QStringLiteral("VAT-7"), QStringLiteral("REF"), kgwProduction).Message, vat);

    // The cases also fix the order of the checks. The second one lacks both a method and the XML,
    // and the message names the method. XML made of two spaces counts as no content.
    struct TCase {
        const char* Name;
        QString Structure;
        QString Xml;
        TKrSignMethod Method;
        QString Message;
    } cases[] = {
        {"auth data on CIT-8", QStringLiteral("CIT-8"), kCit8.arg(1), ksmAuthData,
         QStringLiteral("Sposób podpisu „dane autoryzujące” nie dotyczy struktury CIT-8 (e-Deklaracje).")},
        {"no method, empty XML: the method first", QStringLiteral("CIT-8"), QString(), ksmNone,
         QStringLiteral("Sposób podpisu „” nie dotyczy struktury CIT-8 (e-Deklaracje).")},
        {"blank XML", QStringLiteral("JPK_KR_PD"), QStringLiteral("  "), ksmAuthData, QStringLiteral("Brak treści dokumentu do wysłania.")},
        {"no signer", QStringLiteral("cit-8 "), kCit8.arg(1), ksmQualified, QStringLiteral("Wybierz certyfikat podpisu kwalifikowanego.")},
        {"no signed file", QStringLiteral("CIT-8"), kCit8.arg(1), ksmSignedOutside, QStringLiteral("Wczytaj dokument podpisany poza programem.")},
        {"JPK without a header", QStringLiteral("jpk_kr_pd"), QStringLiteral("<JPK/>"), ksmAuthData,
         QStringLiteral("Plik nie zawiera nagłówka KodFormularza z kodem systemowym i wersją schematu - utwórz plik ponownie.")},
    };
    for (const TCase& c : cases) {
        TKrSendOptions o = Options(c.Method);
        // Valid authorisation data are set in each case, so they cannot be the cause of a refusal.
        o.AuthData = AuthData();
        const TKrSubmissionResult r = Submission.SendWith(Request(Company.Id, c.Structure, c.Xml), o);
        EXPECT_EQ(r.State, kssError) << c.Name;
        EXPECT_EQ(r.Message, c.Message) << c.Name;
    }
    // All the refusals above were decided in the program, before a single request to either
    // gateway.
    EXPECT_TRUE(EDeclarations.Calls().isEmpty());
    EXPECT_TRUE(Jpk.Requests().isEmpty());

    // "cit-8 " reaches e-Deklaracje and "jpk_kr_pd" the JPK gateway.
    TKrSendOptions qualified = Options(ksmQualified);
    qualified.Signer = TJpkTestSigner::Create(false);
    EXPECT_EQ(Submission.SendWith(Request(Company.Id, QStringLiteral("cit-8 "), kCit8.arg(1)), qualified).State, kssSent);
    EXPECT_EQ(EDeclarations.Calls().size(), 1);
    TKrSendOptions auth = Options(ksmAuthData);
    auth.AuthData = AuthData();
    EXPECT_EQ(Submission.SendWith(Request(Company.Id, QStringLiteral("jpk_kr_pd"), kJpkKr.arg(1)), auth).State, kssSent);
    EXPECT_FALSE(Jpk.InitUploadBody().isEmpty());
}

TEST_F(KrLinkSubmissionTest, SendAsksTheWindowOrSaysThereIsNone)
{
    const TKrSubmissionRequest cit = Request(Company.Id, QStringLiteral("CIT-8"), kCit8.arg(1));
    // The program's function is shared by all submission objects in the process, so the test sets
    // the empty state itself and does not rely on what ran before.
    DefaultSendOptionsFunc() = nullptr;
    EXPECT_EQ(Submission.Send(cit).Message, QStringLiteral("Program nie ma okna wysyłki - wysyłka niedostępna."));

    DefaultSendOptionsFunc() = [](TKrGatewaySubmission&, const TKrSubmissionRequest&, TKrSendOptions&) { return false; };
    const TKrSubmissionResult cancelled = Submission.Send(cit);
    EXPECT_EQ(cancelled.State, kssCancelled);
    EXPECT_EQ(cancelled.Message, QStringLiteral("Anulowano wysyłkę."));

    // The object's own function comes before the program's.
    Submission.SetOptionsFunc([](TKrGatewaySubmission&, const TKrSubmissionRequest& ARequest, TKrSendOptions& AOptions) {
        EXPECT_EQ(ARequest.Structure, QStringLiteral("CIT-8"));
        AOptions.Method = ksmQualified;
        AOptions.Signer = TJpkTestSigner::Create(true);
        return true;
    });
    // The program's function still answers false, so this call would end as cancelled if it were
    // asked. A sent document proves that the object's own function won.
    const TKrSubmissionResult sent = Submission.Send(cit);
    // Reset before the checks, so that the function does not stay behind for other tests.
    DefaultSendOptionsFunc() = nullptr;
    EXPECT_EQ(sent.State, kssSent);
    EXPECT_EQ(sent.Method, ksmQualified);
}

TEST_F(KrLinkSubmissionTest, ReadsTheFormHeader)
{
    // An invoice serves as the sample because its header has the same KodFormularza element, with
    // the code, the system code and the schema version.
    QFile file(QStringLiteral(":/testdata/invoice-template-fa-3.xml"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString invoice = QString::fromUtf8(file.readAll());
    QString code, systemCode, schema;
    EXPECT_TRUE(TKrGatewaySubmission::FormCode(invoice, code, systemCode, schema));
    EXPECT_EQ(code, QStringLiteral("FA"));
    EXPECT_EQ(systemCode, QStringLiteral("FA (3)"));
    EXPECT_EQ(schema, QStringLiteral("1-0E"));

    // Without the schema version the answer is false, but the two values that were found are still
    // handed back. The schema held "1-0E" from the call before, so finding it empty shows that old
    // output is cleared.
    QString withoutSchema = invoice;
    withoutSchema.replace(QStringLiteral(" wersjaSchemy=\"1-0E\""), QString());
    EXPECT_FALSE(TKrGatewaySubmission::FormCode(withoutSchema, code, systemCode, schema));
    EXPECT_EQ(code, QStringLiteral("FA"));
    EXPECT_EQ(systemCode, QStringLiteral("FA (3)"));
    EXPECT_TRUE(schema.isEmpty());
    EXPECT_FALSE(TKrGatewaySubmission::FormCode(QStringLiteral("<JPK/>"), code, systemCode, schema));
}

TEST_F(KrLinkSubmissionTest, Cit8GoesToEDeclarationsSignedOrRefused)
{
    // Repeats the whole route with both kinds of test signer.
    for (const bool ec : {false, true}) {
        TKrSendOptions o = Options(ksmQualified);
        o.Signer = TJpkTestSigner::Create(ec);
        const TKrSubmissionResult r = Submission.SendWith(Request(Company.Id, QStringLiteral("CIT-8"), kCit8.arg(1)), o);
        EXPECT_EQ(r.State, kssSent) << r.Message.toStdString();
        EXPECT_EQ(r.Reference, QStringLiteral("REF-E-DEKL-0001"));
        // Code 300 goes with kssSent here: the document was delivered, while its acceptance is
        // decided by a later CheckStatus.
        EXPECT_EQ(r.Code, 300);
        EXPECT_EQ(r.Method, ksmQualified);
        // Stops the test if nothing was sent, because last() must not be called on an empty list.
        ASSERT_FALSE(EDeclarations.Calls().isEmpty());
        EXPECT_EQ(EDeclarations.Calls().last().Operation, QStringLiteral("sendDocument"));
        EXPECT_TRUE(EDeclarations.Calls().last().Document.contains("<P_1>1</P_1>"));
    }

    // The same answer serves both sends below. For an original, code 411 gets the added advice to
    // send a correction; for a document that already is a correction the advice would make no
    // sense and is left out.
    EDeclarations.SetSendAnswer({411, QString(), QString(), QString()});
    TKrSendOptions o = Options(ksmQualified);
    o.Signer = TJpkTestSigner::Create(false);
    const TKrSubmissionResult refused = Submission.SendWith(Request(Company.Id, QStringLiteral("CIT-8"), kCit8.arg(1)), o);
    EXPECT_EQ(refused.State, kssRejected);
    EXPECT_EQ(refused.Code, 411);
    EXPECT_TRUE(refused.Message.endsWith(QStringLiteral(" - zeznanie za ten rok już złożono, wyślij korektę"))) << refused.Message.toStdString();
    const TKrSubmissionResult correction = Submission.SendWith(Request(Company.Id, QStringLiteral("CIT-8"), kCit8.arg(1), true), o);
    EXPECT_EQ(correction.Code, 411);
    EXPECT_FALSE(correction.Message.contains(QStringLiteral("korektę")));
}

// A file signed outside is compared with the document being sent, so that nobody sends a stale or
// foreign file by mistake.
TEST_F(KrLinkSubmissionTest, OutsideSignedCit8MustCarryThisVeryReturn)
{
    const auto signer = TJpkTestSigner::Create(false);
    const TKrSubmissionRequest request = Request(Company.Id, QStringLiteral("CIT-8"), kCit8.arg(100));
    // The earlier version differs in P_1 alone, 99 against 100, so comparing the NIP and the form
    // would not catch it. The oversized text ends with the signature namespace, so a missing
    // signature cannot be the reason for refusing it. The last case adds a line break and four
    // spaces before Rok, which must not count as a change.
    struct TCase {
        const char* Name;
        QString Signed;
        QString Message; // empty: sent
    } cases[] = {
        {"no signature", kCit8.arg(100), QStringLiteral("Wczytany plik nie zawiera podpisu elektronicznego (XAdES).")},
        {"another NIP", EDeclarationSignXades(QString(kCit8.arg(100)).replace(QStringLiteral("5260250274"), QStringLiteral("7740001454")),
                                              signer, EncodeDate(2026, 7, 1)),
         QStringLiteral("Wczytany plik podpisany nie dotyczy wysyłanego dokumentu (inny NIP albo wzór) - podpisz zapisany dokument.")},
        {"an earlier version of the same return", EDeclarationSignXades(kCit8.arg(99), signer, EncodeDate(2026, 7, 1)),
         QStringLiteral("Wczytany plik podpisany nie dotyczy wysyłanego dokumentu (inny NIP albo wzór) - podpisz zapisany dokument.")},
        {"too large", QString(KrSignedFileMaxBytes + 1, u' ') + QLatin1String(XadesDsNamespace), KrSignedFileTooLargeMessage()},
        {"the same return indented by the signing tool",
         EDeclarationSignXades(QString(kCit8.arg(100)).replace(QStringLiteral("<Rok>"), QStringLiteral("\n    <Rok>")), signer, EncodeDate(2026, 7, 1)),
         QString()},
    };
    for (const TCase& c : cases) {
        TKrSendOptions o = Options(ksmSignedOutside);
        o.SignedDocument = c.Signed;
        // The cases share one fake server, so the number of calls is compared with the number
        // before this case and not with zero.
        const qsizetype before = EDeclarations.Calls().size();
        const TKrSubmissionResult r = Submission.SendWith(request, o);
        if (c.Message.isEmpty()) {
            EXPECT_EQ(r.State, kssSent) << c.Name << r.Message.toStdString();
            EXPECT_EQ(EDeclarations.Calls().size(), before + 1) << c.Name;
        } else {
            EXPECT_EQ(r.Message, c.Message) << c.Name;
            EXPECT_EQ(EDeclarations.Calls().size(), before) << c.Name;
        }
    }
}

TEST_F(KrLinkSubmissionTest, Cit8StatusAndReceipt)
{
    // Status 200 without a receipt is not yet acceptance: the result stays in progress and the
    // message asks the user to check later.
    EDeclarations.ReplyNext(RawUpoReply(200));
    const TKrSubmissionResult waiting = Submission.CheckStatus(QStringLiteral("cit-8 "), QStringLiteral(" REF "), kgwProduction);
    EXPECT_EQ(waiting.State, kssInProgress);
    EXPECT_EQ(waiting.Reference, QStringLiteral("REF"));
    EXPECT_TRUE(waiting.Message.endsWith(QStringLiteral(" - UPO jeszcze niedostępne, sprawdź stan później"))) << waiting.Message.toStdString();
    ASSERT_EQ(EDeclarations.Requests().size(), 1);
    // The spaces around " REF " are gone from the request as well as from the result; the gateway
    // gets the bare number.
    EXPECT_TRUE(EDeclarations.Requests().first().Body.contains("<ns:refId>REF</ns:refId>"));

    // With the same status, this answer brings a receipt along, and that is what turns the state
    // into accepted.
    EDeclarations.SetUpoAnswer({200, QString(), QString(), QString()});
    const TKrSubmissionResult accepted = Submission.CheckStatus(QStringLiteral("CIT-8"), QStringLiteral("REF"), kgwTest);
    EXPECT_EQ(accepted.State, kssAccepted);
    // The result repeats the gateway that was asked, so a caller can tell a test receipt from a
    // production one.
    EXPECT_EQ(accepted.Gateway, kgwTest);
    EXPECT_TRUE(accepted.Upo.contains(QStringLiteral("REF")));

    EDeclarations.SetUpoAnswer({401, QString(), QString(), QString()});
    EXPECT_EQ(Submission.CheckStatus(QStringLiteral("CIT-8"), QStringLiteral("REF"), kgwProduction).State, kssRejected);

    // A reference of two spaces is empty after trimming and is refused at once; the unchanged
    // number of requests shows that the server was not asked.
    const qsizetype requests = EDeclarations.Requests().size();
    const TKrSubmissionResult blank = Submission.CheckStatus(QStringLiteral("CIT-8"), QStringLiteral("  "), kgwProduction);
    EXPECT_EQ(blank.Message, QStringLiteral("Brak numeru referencyjnego przesyłki."));
    EXPECT_EQ(EDeclarations.Requests().size(), requests);
}

TEST_F(KrLinkSubmissionTest, JpkFileUploadedWithAuthDataOrSignature)
{
    TKrSendOptions auth = Options(ksmAuthData);
    auth.AuthData = AuthData();
    const TKrSubmissionResult r = Submission.SendWith(Request(Company.Id, QStringLiteral("JPK_KR_PD"), kJpkKr.arg(1)), auth);
    EXPECT_EQ(r.State, kssSent) << r.Message.toStdString();
    EXPECT_EQ(r.Message, QStringLiteral("Plik przesłany, trwa weryfikacja"));
    EXPECT_EQ(r.Reference, QStringLiteral("REF0123456789ABCDEF"));
    EXPECT_EQ(r.Method, ksmAuthData);
    // The fake gateway unpacks what it received, so comparing its XML with the original bytes
    // shows that nothing was lost or re-encoded on the way.
    const TJpkFakeUpload upload = Jpk.Upload();
    EXPECT_TRUE(upload.Error.isEmpty()) << upload.Error.toStdString();
    EXPECT_EQ(upload.Xml, kJpkKr.arg(1).toUtf8());
    EXPECT_TRUE(upload.AuthDataXml.contains(QStringLiteral("5260250274")));

    // A date of 0 means that no birth date was given. It is refused by name and not sent as some
    // early date.
    auth.AuthData.BirthDate = 0;
    EXPECT_EQ(Submission.SendWith(Request(Company.Id, QStringLiteral("JPK_KR_PD"), kJpkKr.arg(1)), auth).Message,
              QStringLiteral("Dane autoryzujące: podaj datę urodzenia."));

    TKrSendOptions qualified = Options(ksmQualified);
    qualified.Signer = TJpkTestSigner::Create(true);
    EXPECT_EQ(Submission.SendWith(Request(Company.Id, QStringLiteral("JPK_ST_KR"), kJpkKr.arg(2)), qualified).State, kssSent);
    EXPECT_TRUE(Jpk.Upload().SignatureVerifies) << Jpk.Upload().SignatureError.toStdString();

    // The HTTP status is 400 and the body carries the gateway's own code 120. The result must
    // report 120, the more exact of the two.
    Jpk.FailNext(QStringLiteral("InitUploadSigned"), {400, TJpkFakeGateway::ErrorBody(QStringLiteral("Błędny plik"), 120, QStringLiteral("R1"), {})});
    const TKrSubmissionResult failed = Submission.SendWith(Request(Company.Id, QStringLiteral("JPK_KR_PD"), kJpkKr.arg(1)), qualified);
    EXPECT_EQ(failed.State, kssError);
    EXPECT_EQ(failed.Code, 120);
}

// Follows one package after another through replacement, wrong use, a successful upload and a
// failed one. At each step the question is whether the service still holds a package for this file
// and this gateway.
TEST_F(KrLinkSubmissionTest, OutsideSignedJpkMetadataBelongToTheLatestPackage)
{
    const TKrSubmissionRequest request = Request(Company.Id, QStringLiteral("JPK_KR_PD"), kJpkKr.arg(1));
    const auto signer = TJpkTestSigner::Create(false);
    QString first, error;
    ASSERT_TRUE(Submission.DocumentToSign(request, kgwProduction, first, error)) << error.toStdString();
    TJpkPackage firstPackage = Submission.PendingPackage(request, kgwProduction);
    ASSERT_FALSE(firstPackage.IsEmpty());
    // The metadata carry the file's key in encrypted form, which ties the text given to the user
    // to the package kept in the service.
    EXPECT_TRUE(first.contains(firstPackage.EncryptedKey));
    // Signed while the first package is still the pending one; it is presented later, after a
    // second one has taken its place.
    const QString firstSigned = SignJpkInitUpload(firstPackage, signer, EncodeDate(2026, 7, 1));

    QString second;
    ASSERT_TRUE(Submission.DocumentToSign(request, kgwProduction, second, error));
    // Preparing the file again overwrites the key of the package it replaces. This is visible even
    // through the variable held here, so an old key does not linger in memory.
    EXPECT_EQ(firstPackage.Key(), QByteArray(firstPackage.Key().size(), '\0'));
    TKrSendOptions o = Options(ksmSignedOutside);
    o.SignedDocument = firstSigned;
    // A package is pending at this point, but the signed metadata belong to an older one. The
    // message therefore differs from the one for a file that has no package at all.
    EXPECT_EQ(Submission.SendWith(request, o).Message, QStringLiteral("Podpisany plik metadanych nie dotyczy przygotowanej wysyłki - podpisz "
                                                                      "metadane zapisane ostatnio dla tego pliku."));

    const TJpkPackage latest = Submission.PendingPackage(request, kgwProduction);
    o.SignedDocument = SignJpkInitUpload(latest, signer, EncodeDate(2026, 7, 1));
    // The signature is now the right one, but the package was prepared for production. Packages
    // are looked up by gateway too, so none is found for the test one.
    o.Gateway = kgwTest;
    EXPECT_TRUE(Submission.SendWith(request, o).Message.startsWith(QStringLiteral("Najpierw zapisz metadane do podpisu - klucz szyfrujący pliku nie jest zapisywany")));
    // One character more in the file is another file.
    o.Gateway = kgwProduction;
    EXPECT_TRUE(Submission.SendWith(Request(Company.Id, QStringLiteral("JPK_KR_PD"), kJpkKr.arg(1) + u' '), o).Message.startsWith(QStringLiteral("Najpierw zapisz")));

    // The same options succeed now, which shows that the refusals above left the pending package
    // untouched. A user who picked a wrong file or gateway need not sign again.
    const TKrSubmissionResult sent = Submission.SendWith(request, o);
    EXPECT_EQ(sent.State, kssSent) << sent.Message.toStdString();
    EXPECT_EQ(sent.Method, ksmSignedOutside);
    EXPECT_TRUE(Jpk.Upload().Error.isEmpty()) << Jpk.Upload().Error.toStdString();
    // Good for one upload only.
    EXPECT_TRUE(Submission.PendingPackage(request, kgwProduction).IsEmpty());
    EXPECT_TRUE(Submission.SendWith(request, o).Message.startsWith(QStringLiteral("Najpierw zapisz")));

    // A failed upload wipes the package too.
    ASSERT_TRUE(Submission.DocumentToSign(request, kgwProduction, second, error));
    const TJpkPackage failing = Submission.PendingPackage(request, kgwProduction);
    o.SignedDocument = SignJpkInitUpload(failing, signer, EncodeDate(2026, 7, 1));
    // The first request of the upload fails with an empty body, so not even the gateway's own
    // error text is there to report.
    Jpk.FailNext(QStringLiteral("InitUploadSigned"), {500, QByteArray()});
    EXPECT_EQ(Submission.SendWith(request, o).State, kssError);
    // The key is overwritten after a failure as after a success, so another attempt has to begin
    // with DocumentToSign and a new signature.
    EXPECT_EQ(failing.Key(), QByteArray(failing.Key().size(), '\0'));
    EXPECT_TRUE(Submission.PendingPackage(request, kgwProduction).IsEmpty());
}

TEST_F(KrLinkSubmissionTest, JpkStatusCountsOnlyAReceiptOfThisUpload)
{
    // The first four cases all have status 200 and differ in the receipt alone. One case has the
    // text "UPO REF1", which contains the right number but is no XML, so searching the text for
    // the reference would not be enough.
    struct TCase {
        const char* Name;
        QByteArray Body;
        TKrSubmissionState State;
        QString Message;
    } cases[] = {
        {"receipt of this upload", TJpkFakeGateway::StatusBody(200, QStringLiteral("Przetwarzanie zakończone"), JpkUpo(QStringLiteral("REF1"))),
         kssAccepted, QStringLiteral("Przetwarzanie zakończone")},
        {"receipt of another upload", TJpkFakeGateway::StatusBody(200, QStringLiteral("Przetwarzanie zakończone"), JpkUpo(QStringLiteral("REF2"))),
         kssError, QStringLiteral("UPO z bramki JPK nie dotyczy przesyłki REF1 - sprawdź stan później.")},
        {"receipt that is no XML", TJpkFakeGateway::StatusBody(200, QStringLiteral("Przetwarzanie zakończone"), QStringLiteral("UPO REF1")),
         kssError, QStringLiteral("UPO z bramki JPK nie dotyczy przesyłki REF1 - sprawdź stan później.")},
        {"no receipt yet", TJpkFakeGateway::StatusBody(200, QStringLiteral("Przetwarzanie zakończone")), kssInProgress,
         QStringLiteral("Przetwarzanie zakończone - UPO jeszcze niedostępne, sprawdź stan później")},
        {"in progress", TJpkFakeGateway::StatusBody(120, QStringLiteral("Trwa weryfikacja")), kssInProgress, QStringLiteral("Trwa weryfikacja")},
        {"rejected", TJpkFakeGateway::StatusBody(401, QStringLiteral("Odrzucono")), kssRejected, QStringLiteral("Odrzucono")},
    };
    for (const TCase& c : cases) {
        // The HTTP status is 200 in each case, even for the rejected file; the code that decides
        // is the one inside the body, such as 401.
        Jpk.SetStatusSequence({{200, c.Body}});
        const TKrSubmissionResult r = Submission.CheckStatus(QStringLiteral("jpk_kr_pd"), QStringLiteral(" REF1 "), kgwProduction);
        EXPECT_EQ(r.State, c.State) << c.Name;
        // Only the beginning is compared, which leaves room for details added after the gateway's
        // description.
        EXPECT_TRUE(r.Message.startsWith(c.Message)) << c.Name << ": " << r.Message.toStdString();
        EXPECT_EQ(r.Reference, QStringLiteral("REF1")) << c.Name;
        // The receipt is handed out for an accepted file and for no other state. One that belongs
        // to another upload is withheld and not returned next to the error.
        EXPECT_EQ(r.Upo.isEmpty(), c.State != kssAccepted) << c.Name;
    }
}

// The right to send is granted separately for CIT and for JPK, and the tests try each without the
// other.
TEST_F(KrLinkSubmissionTest, SendingNeedsTheSendRightOfTheFunction)
{
    // Anna may send JPK files but may merely view CIT-8, so the refusal below shows that the right
    // to view is not enough.
    TFixedSessionUser::InstallGranted(QStringLiteral("anna"), {QStringLiteral("KR_JPK:wysylanie"), QStringLiteral("KR_CIT:podglad")});
    TKrSendOptions o = Options(ksmQualified);
    o.Signer = TJpkTestSigner::Create(false);
    const TKrSubmissionResult cit = Submission.SendWith(Request(Company.Id, QStringLiteral("CIT-8"), kCit8.arg(1)), o);
    EXPECT_EQ(cit.State, kssError);
    EXPECT_EQ(cit.Message, NoPermissionMessage(TUserPermission::upSend));
    // The right has to be checked before the options are asked for; a user without it should not
    // fill in a window for nothing. Being called at all fails the test.
    Submission.SetOptionsFunc([](TKrGatewaySubmission&, const TKrSubmissionRequest&, TKrSendOptions&) {
        ADD_FAILURE() << "the window opened without the right";
        return false;
    });
    EXPECT_EQ(Submission.Send(Request(Company.Id, QStringLiteral("CIT-8"), kCit8.arg(1))).Message, NoPermissionMessage(TUserPermission::upSend));
    EXPECT_TRUE(EDeclarations.Calls().isEmpty());

    // The JPK right does not stand in for the CIT one, nor the other way round.
    EXPECT_EQ(Submission.SendWith(Request(Company.Id, QStringLiteral("JPK_KR_PD"), kJpkKr.arg(1)), o).State, kssSent);
    // The rights are now swapped: CIT-8 may be sent and JPK may not.
    TFixedSessionUser::InstallGranted(QStringLiteral("anna"), {QStringLiteral("KR_CIT:wysylanie")});
    QString document, error;
    EXPECT_FALSE(Submission.DocumentToSign(Request(Company.Id, QStringLiteral("JPK_KR_PD"), kJpkKr.arg(1)), kgwProduction, document, error));
    EXPECT_EQ(error, NoPermissionMessage(TUserPermission::upSend));
    // A refused DocumentToSign must leave nothing behind, or a package with a key would be waiting
    // for a user who has no right to it.
    EXPECT_TRUE(Submission.PendingPackage(Request(Company.Id, QStringLiteral("JPK_KR_PD"), kJpkKr.arg(1)), kgwProduction).IsEmpty());
    // With nobody signed in there is no right to send either, and the message is the same.
    SetSessionUser(nullptr);
    EXPECT_EQ(Submission.SendWith(Request(Company.Id, QStringLiteral("CIT-8"), kCit8.arg(1)), o).Message, NoPermissionMessage(TUserPermission::upSend));
}

TEST_F(KrLinkSubmissionTest, SigningTimeIsTakenToUtcByTheZoneRules)
{
    // The zone is set here so that the expected hour does not depend on the computer running the
    // test.
    qputenv("TZ", "Europe/Warsaw");
    const TDateTime summer = EncodeDateTime(2026, 7, 1, 12, 0, 0, 0);
    TKrSendOptions o = Options(ksmQualified);
    o.Signer = TJpkTestSigner::Create(false);
    // The value has no zone of its own and is read as local time. Warsaw is two hours ahead of UTC
    // in July, so 12:00 becomes 10:00Z; the winter offset of one hour would give 11:00Z.
    Submission.SetSigningTime([summer] { return summer; });
    ASSERT_EQ(Submission.SendWith(Request(Company.Id, QStringLiteral("CIT-8"), kCit8.arg(1)), o).State, kssSent);
    EXPECT_TRUE(EDeclarations.Calls().last().Document.contains("<xades:SigningTime>2026-07-01T10:00:00Z</xades:SigningTime>"))
        << EDeclarations.Calls().last().Document.toStdString();
    // The variable belongs to the whole process, so it is removed to let later tests use the
    // computer's own zone.
    qunsetenv("TZ");
}
