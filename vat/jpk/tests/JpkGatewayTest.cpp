/*
 * Exercises the JPK gateway client at three depths: its static parsers fed with text, a client
 * over a scripted transport that records requests, and a client speaking real HTTP to servers on
 * 127.0.0.1. Expected failures go through one helper that catches the exception and hands it back,
 * so a test can compare its exact Polish text, codes and HTTP status. The endpoint settings are
 * shared by the whole process. Tests that replace them therefore save the old value first and put
 * it back, or later tests would talk to the wrong address. A fake gateway redirects the client
 * only while it lives, so it is created before the client is used.
 */
#include "vat/jpk/testing/JpkFakeGateway.h"
#include "vat/jpk/uJpkGateway.h"

#include "platform/testing/CancelLater.h"
#include "platform/testing/LoopbackTrickleServer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>

namespace {

// A transport answering from a list, keeping what it was asked.
class TScriptedJpkTransport : public IJpkTransport {
public:
    QList<TJpkHttpResponse> Answers;
    // Filled in call order and before the answer is picked, so it also holds requests whose answer
    // made the client raise.
    QList<TJpkHttpRequest> Sent;
    TJpkHttpResponse Execute(const TJpkHttpRequest& ARequest) override
    {
        Sent.append(ARequest);
        // takeFirst needs a non-empty list, so a test that set no answers, or has used them up,
        // gets 200 with an empty body.
        return Answers.isEmpty() ? TJpkHttpResponse{200, QByteArray()} : Answers.takeFirst();
    }
};

// Runs the action and returns the exception it raised as an E. Types derived from E are caught
// too, but come back as a plain E; unrelated exceptions pass through and fail the test. E has to
// be copyable and constructible from a QString.
template <typename E = EJpkGatewayError>
E GatewayErrorOf(const std::function<void()>& AAction)
{
    try {
        AAction();
    } catch (const E& e) {
        return e;
    }
    ADD_FAILURE() << "no error raised";
    // ADD_FAILURE only records the failure and goes on, so the caller still needs an object; its
    // empty text then fails the comparisons that follow as well.
    return E(QString());
}

// The part names matter: the Send tests give the fake upload targets whose file names must match
// them.
TJpkPackage TwoPartPackage()
{
    TJpkPackage p;
    p.FileName = QStringLiteral("JPK.xml");
    // The second part holds a NUL, so its length is given: 6 + 1 + 4 = 11 bytes. Without it
    // QByteArray would stop at "second", and the tests could not show that binary data arrives
    // whole.
    p.Parts = {{1, QStringLiteral("JPK.xml.zip.001.aes"), QByteArray("first part bytes"), QString()},
               {2, QStringLiteral("JPK.xml.zip.002.aes"), QByteArray("second\0part", 11), QString()}};
    return p;
}

} // namespace

TEST(JpkGatewayTest, RefusedRequestsCarryTheGatewaysDetails)
{
    struct TCase {
        const char* Name;
        int HttpStatus;
        QByteArray Body;
        std::function<void(TJpkGatewayClient&)> Call;
        QString Message;
        // 0 stands for a body without a readable numeric code; the message then has no "(kod ...)"
        // ending.
        int Code;
        QString RequestId;
    };
    // The text is built from the operation, the gateway's message, its errors and its code. An
    // Errors array gives one "- " line for each entry, a plain text gives one line without the
    // dash. Without a Message the trimmed body is shown, and without a body the HTTP status, as in
    // "kod HTTP 503".
    const QList<TCase> cases = {
        {"FinishUpload with a JSON error", 400, R"({"Message":"m","Code":412,"RequestId":"r","Errors":["a","b"]})",
         [](TJpkGatewayClient& C) { C.FinishUpload({QStringLiteral("R1"), 0, {}}); },
         QStringLiteral("Bramka JPK odrzuciła żądanie (FinishUpload): m\r\n- a\r\n- b (kod 412)"), 412, QStringLiteral("r")},
        {"Status 503 without a body", 503, QByteArray(), [](TJpkGatewayClient& C) { C.Status(QStringLiteral("R1")); },
         QStringLiteral("Bramka JPK odrzuciła żądanie (Status): kod HTTP 503"), 0, QString()},
        {"InitUploadSigned with an HTML page", 502, "  <html>Bad gateway</html>\n",
         [](TJpkGatewayClient& C) { C.InitUploadSigned(QStringLiteral("<x/>")); },
         QStringLiteral("Bramka JPK odrzuciła żądanie (InitUploadSigned): <html>Bad gateway</html>"), 0, QString()},
        {"code given as a string, Errors as a text", 400, R"({"Message":"m","Code":"413","Errors":"e"})",
         [](TJpkGatewayClient& C) { C.Status(QStringLiteral("R1")); },
         QStringLiteral("Bramka JPK odrzuciła żądanie (Status): m\r\ne (kod 413)"), 413, QString()},
        {"JSON without a message uses the body", 409, R"({"Code":"x"})", [](TJpkGatewayClient& C) { C.Status(QStringLiteral("R1")); },
         QStringLiteral(R"(Bramka JPK odrzuciła żądanie (Status): {"Code":"x"})"), 0, QString()},
    };
    for (const auto& c : cases) {
        // A fresh transport with a single answer for each case; a second request would get the
        // default 200, not the refusal again.
        auto t = std::make_shared<TScriptedJpkTransport>();
        t->Answers = {{c.HttpStatus, c.Body}};
        TJpkGatewayClient client(TJpkEnvironment::jgeTest, t);
        const EJpkGatewayError e = GatewayErrorOf([&] { c.Call(client); });
        EXPECT_EQ(e.Message(), c.Message) << c.Name;
        EXPECT_EQ(e.Code(), c.Code) << c.Name;
        EXPECT_EQ(e.HttpStatus(), c.HttpStatus) << c.Name;
        EXPECT_EQ(e.RequestId(), c.RequestId) << c.Name;
    }
}

TEST(JpkGatewayTest, StatusAnswersAndTheirTexts)
{
    // Without a Description in the answer the client supplies its own text for the code.
    EXPECT_EQ(TJpkGatewayClient::ParseStatus(QStringLiteral(R"({"Code":200})")).Description,
              QStringLiteral("Przetwarzanie dokumentu zakończone poprawnie, pobierz UPO"));
    // The gateway's own text comes first and the hint is added to it. "Brak." already ends with a
    // full stop, so only a blank joins the two, while the built-in text for 422 below gets ". " in
    // between.
    const TJpkStatus s420 = TJpkGatewayClient::ParseStatus(QStringLiteral(R"({"Code":420,"Description":"Brak."})"));
    EXPECT_EQ(s420.Description, QStringLiteral("Brak. ") + TJpkGatewayClient::StatusHint(420));
    // The code arrives as the text "422" and must still be read as the number 422.
    const TJpkStatus s422 = TJpkGatewayClient::ParseStatus(QStringLiteral(R"({"Code":"422","Upo":"<Potwierdzenie/>"})"));
    EXPECT_EQ(s422.Code, 422);
    EXPECT_EQ(s422.Description, TJpkGatewayClient::StatusDescription(422) + QStringLiteral(". ") + TJpkGatewayClient::StatusHint(422));
    EXPECT_EQ(s422.Upo, QStringLiteral("<Potwierdzenie/>"));
    EXPECT_EQ(TJpkGatewayClient::StatusDescription(999), QStringLiteral("Kod stanu 999"));
    // "[1]" is valid JSON, but an answer has to be an object.
    EXPECT_EQ(GatewayErrorOf([] { TJpkGatewayClient::ParseStatus(QStringLiteral("[1]")); }).Message(),
              QStringLiteral("Nieprawidłowa odpowiedź bramki JPK (Status)."));

    struct TCode {
        int Code;
        bool Accepted, InProgress, Rejected;
    };
    // The hundreds digit does not decide the state: 302 is still in progress while 300 is
    // rejected, and 200 is accepted while 250 is not. 0 and 250 belong to none of the three
    // states, so a caller must not take "not accepted and not in progress" to mean rejected.
    for (const TCode c : {TCode{120, false, true, false}, TCode{302, false, true, false}, TCode{300, false, false, true},
                          TCode{0, false, false, false}, TCode{415, false, false, true}, TCode{200, true, false, false},
                          TCode{250, false, false, false}}) {
        TJpkStatus s;
        s.Code = c.Code;
        EXPECT_EQ(s.IsAccepted(), c.Accepted) << c.Code;
        EXPECT_EQ(s.IsInProgress(), c.InProgress) << c.Code;
        EXPECT_EQ(s.IsRejected(), c.Rejected) << c.Code;
    }
}

TEST(JpkGatewayTest, ReferenceNumbersAndEnvironmentCodesAreChecked)
{
    auto t = std::make_shared<TScriptedJpkTransport>();
    TJpkGatewayClient client(TJpkEnvironment::jgeProduction, t);
    // A character other than a letter or digit, 65 characters and an empty number are each refused
    // before anything is sent. The number becomes part of the URL path, so it has to be checked
    // first.
    for (const QString& bad : {QStringLiteral("AB-1"), QString(65, u'A'), QString()})
        EXPECT_EQ(GatewayErrorOf([&] { client.Status(bad); }).Message(), QStringLiteral("Nieprawidłowy numer referencyjny: %1.").arg(bad));
    EXPECT_TRUE(t->Sent.isEmpty());

    // 64 characters is the longest number accepted here, one fewer than the refused 65.
    t->Answers = {{200, R"({"Code":120})"}};
    EXPECT_EQ(client.Status(QString(64, u'a')).Code, 120);
    // ASSERT leaves the test at once, so Sent[0] is not read from an empty list.
    ASSERT_EQ(t->Sent.size(), 1);
    EXPECT_EQ(t->Sent[0].Method, TJpkHttpMethod::jhmGet);
    EXPECT_EQ(t->Sent[0].Url, JpkGatewayBaseUrl(TJpkEnvironment::jgeProduction) + QStringLiteral("/Status/") + QString(64, u'a'));
    EXPECT_TRUE(t->Sent[0].Url.startsWith(QStringLiteral("https://")));
    EXPECT_TRUE(t->Sent[0].ContentType.isEmpty());

    EXPECT_EQ(JpkEnvironmentFromCode(QStringLiteral("prod")), TJpkEnvironment::jgeProduction);
    EXPECT_EQ(JpkEnvironmentFromCode(QStringLiteral("TeSt")), TJpkEnvironment::jgeTest);
    // An empty code is an error and does not fall back to an environment. It raises
    // EArgumentOutOfRange, hence the explicit template argument, and the message shows nothing
    // between the colon and the full stop.
    EXPECT_EQ(GatewayErrorOf<EArgumentOutOfRange>([] { JpkEnvironmentFromCode(QString()); }).Message(),
              QStringLiteral("Nieznane środowisko bramki JPK: ."));
    EXPECT_NE(JpkGatewayBaseUrl(TJpkEnvironment::jgeTest), JpkGatewayBaseUrl(TJpkEnvironment::jgeProduction));
    EXPECT_TRUE(JpkGatewayBaseUrl(TJpkEnvironment::jgeTest).endsWith(QStringLiteral("/api/Storage")));
}

TEST(JpkGatewayTest, SessionAnswersAreReadStrictly)
{
    // Entries that are not objects, the 7 and the 1, are skipped, leaving one file and two
    // headers. The missing Method becomes PUT, the header without a Value is kept with an empty
    // one, and the blanks around " R1 " are trimmed.
    const TJpkUploadSession s = TJpkGatewayClient::ParseSession(QStringLiteral(
        R"({"ReferenceNumber":" R1 ","TimeoutInSec":900,"RequestToUploadFileList":[7,{"BlobName":"b","FileName":"f","Url":"u",)"
        R"("HeaderList":[1,{"Key":"x-ms-blob-type","Value":"BlockBlob"},{"Key":"Content-MD5"}]}]})"));
    EXPECT_EQ(s.ReferenceNumber, QStringLiteral("R1"));
    EXPECT_EQ(s.TimeoutInSec, 900);
    ASSERT_EQ(s.Files.size(), 1);
    EXPECT_EQ(s.Files[0].Method, QStringLiteral("PUT"));
    ASSERT_EQ(s.Files[0].Headers.size(), 2);
    EXPECT_EQ(s.Files[0].Headers[1].first, QStringLiteral("Content-MD5"));
    EXPECT_TRUE(s.Files[0].Headers[1].second.isEmpty());

    const QString invalid = QStringLiteral("Nieprawidłowa odpowiedź bramki JPK (InitUploadSigned).");
    struct TCase {
        const char* Name;
        QString Text;
        QString Message;
    };
    // QJsonDocument escapes the CR, LF and NUL, so the text is valid JSON and the parser gets them
    // back as real characters. Written raw into the text they would break the JSON itself, which
    // gives the same message, and the header check would not be tested.
    auto withHeader = [](const QString& AKey, const QString& AValue) {
        const QJsonObject h{{QStringLiteral("Key"), AKey}, {QStringLiteral("Value"), AValue}};
        const QJsonObject f{{QStringLiteral("BlobName"), QStringLiteral("b")}, {QStringLiteral("HeaderList"), QJsonArray{h}}};
        return QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("ReferenceNumber"), QStringLiteral("R1")},
                                                           {QStringLiteral("RequestToUploadFileList"), QJsonArray{f}}})
                                     .toJson());
    };
    // A reference of blanks only is trimmed to nothing and has its own message. A header with a
    // line break or NUL in its value, or with a name that is empty or has a blank, a colon or a
    // non-ASCII letter, makes the whole answer invalid; it is not merely dropped, since a line
    // break would start a new header line in the PUT.
    const QList<TCase> cases = {
        {"not JSON", QStringLiteral("<html/>"), invalid},
        {"an array", QStringLiteral("[]"), invalid},
        {"no reference", QStringLiteral(R"({"ReferenceNumber":"  "})"), QStringLiteral("Bramka JPK nie zwróciła numeru referencyjnego.")},
        {"CR LF in a value", withHeader(QStringLiteral("x-ms-meta"), QStringLiteral("a\r\nSet-Cookie: x=1")), invalid},
        {"LF in a value", withHeader(QStringLiteral("x-ms-meta"), QStringLiteral("a\nb")), invalid},
        {"NUL in a value", withHeader(QStringLiteral("x-ms-meta"), QStringLiteral("a") + QChar(u'\0')), invalid},
        {"a blank in a name", withHeader(QStringLiteral("x ms"), QStringLiteral("v")), invalid},
        {"a colon in a name", withHeader(QStringLiteral("Host:"), QStringLiteral("v")), invalid},
        {"an empty name", withHeader(QString(), QStringLiteral("v")), invalid},
        {"a Polish letter in a name", withHeader(QStringLiteral("x-żółw"), QStringLiteral("v")), invalid},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GatewayErrorOf([&] { TJpkGatewayClient::ParseSession(c.Text); }).Message(), c.Message) << c.Name;
}

TEST(JpkGatewayTest, StorageAddressesAreJudgedOnSchemeAndHost)
{
    const TJpkGatewayEndpoints saved = JpkGatewayEndpoints();
    struct TCase {
        QString Url;
        bool Allowed;
        // The value given to AllowLoopbackHttp for the case.
        bool Loopback;
    };
    const QList<TCase> cases = {
        {QStringLiteral("https://taxdocumentstorage09.blob.core.windows.net/c/b"), true, false},
        {QStringLiteral("HTTPS://TAXDOCUMENTSTORAGE10TST.BLOB.CORE.WINDOWS.NET/c/b"), true, false},
        {QStringLiteral("http://taxdocumentstorage09.blob.core.windows.net/c/b"), false, false},
        {QStringLiteral("https://taxdocumentstorage9.blob.core.windows.net/c/b"), false, false},
        {QStringLiteral("https://taxdocumentstorage09.blob.core.windows.net.evil.example/c"), false, false},
        {QStringLiteral("https://evil.example/taxdocumentstorage09.blob.core.windows.net/c"), false, false},
        {QStringLiteral("https://taxdocumentstorage09.blob.core.windows.net@evil.example/c"), false, false},
        {QStringLiteral("https://user@taxdocumentstorage09.blob.core.windows.net/c"), false, false},
        {QStringLiteral("https://taxdocumentstorage09.blob.core.windows.net:8443/c"), false, false},
        {QStringLiteral("https://taxdocumentstorage09.blob.core.windows.net"), false, false},
        {QStringLiteral("http://127.0.0.1:8080/blob/x"), false, false},
        {QStringLiteral("http://127.0.0.1:8080/blob/x"), true, true},
        {QStringLiteral("http://[::1]:8080/blob/x"), true, true},
        {QStringLiteral("http://example.com/x"), false, true},
        {QStringLiteral("http://127.0.0.1.example.com/x"), false, true},
    };
    for (const auto& c : cases) {
        // Starts from the saved settings each time, so only the switch differs between cases.
        TJpkGatewayEndpoints e = saved;
        e.AllowLoopbackHttp = c.Loopback;
        // IsAllowedBlobUrl is static and takes only the address, so the switch has to reach it
        // through the shared settings.
        SetJpkGatewayEndpoints(e);
        EXPECT_EQ(TJpkGatewayClient::IsAllowedBlobUrl(c.Url), c.Allowed) << c.Url.toStdString() << " loopback " << c.Loopback;
    }
    SetJpkGatewayEndpoints(saved);
}

TEST(JpkGatewayTest, PutBlobAddsTheBlobTypeOnlyWhenMissing)
{
    auto t = std::make_shared<TScriptedJpkTransport>();
    TJpkGatewayClient client(TJpkEnvironment::jgeTest, t);
    // The blob type is present under another letter case but with an empty value, which counts as
    // missing.
    TJpkUploadFile f{QStringLiteral("b"), QStringLiteral("f.aes"), QStringLiteral("https://taxdocumentstorage01tst.blob.core.windows.net/c/b"),
                     QStringLiteral("PUT"), {{QStringLiteral("X-MS-Blob-Type"), QString()}, {QStringLiteral("Content-MD5"), QStringLiteral("md5")}}};
    // Both answers are queued at once: the first PUT takes the 201, the second the 403, whose body
    // is trimmed to "denied" in the message.
    t->Answers = {{201, QByteArray()}, {403, "  denied \n"}};
    client.PutBlob(f, "data");
    ASSERT_EQ(t->Sent.size(), 1);
    EXPECT_EQ(t->Sent[0].Method, TJpkHttpMethod::jhmPut);
    EXPECT_TRUE(t->Sent[0].ContentType.isEmpty());
    EXPECT_EQ(t->Sent[0].Body, QByteArray("data"));
    // The two headers given stay in front and the added blob type comes last, at index 2.
    ASSERT_EQ(t->Sent[0].Headers.size(), 3);
    EXPECT_EQ(t->Sent[0].Headers[2], qMakePair(QStringLiteral("x-ms-blob-type"), QStringLiteral("BlockBlob")));

    // A blob type that has a value is kept, even one other than BlockBlob, and no second header is
    // added.
    f.Headers = {{QStringLiteral("x-ms-blob-type"), QStringLiteral("AppendBlob")}};
    const EJpkGatewayError e = GatewayErrorOf([&] { client.PutBlob(f, "data"); });
    EXPECT_EQ(t->Sent[1].Headers.size(), 1);
    EXPECT_EQ(e.Message(), QStringLiteral("Nie udało się wysłać pliku f.aes (kod HTTP 403): denied"));
    EXPECT_EQ(e.HttpStatus(), 403);
    EXPECT_EQ(e.Code(), 0);
}

TEST(JpkGatewayTest, PackageClearWipesTheKeyOfEveryCopy)
{
    TJpkPackage p = TwoPartPackage();
    p.SetKeyMaterial(QByteArray(32, '\x5a'), QByteArray(16, '\x33'));
    // Copies of a package share the key bytes, and so does the array Key() returns. Clear
    // overwrites those bytes in place before p lets go of them, so the copies keep their lengths
    // of 32 and 16 but read as zeros. A copy is therefore no way to keep the key beyond Clear.
    const TJpkPackage copy = p;
    const QByteArray view = copy.Key();
    p.Clear();
    EXPECT_TRUE(p.IsEmpty());
    EXPECT_TRUE(p.Key().isEmpty());
    EXPECT_EQ(copy.Key(), QByteArray(32, '\0'));
    EXPECT_EQ(copy.Iv(), QByteArray(16, '\0'));
    EXPECT_EQ(view, QByteArray(32, '\0'));
}

TEST(JpkGatewayTest, SendPutsEachPartToItsOwnAddressThenFinishes)
{
    TJpkFakeGateway fake;
    fake.SetReferenceNumber(QStringLiteral("ABC123"));
    // The targets come in reverse order, and one file name differs in letter case from the
    // package's. The parts can only reach the right blobs if they are matched by name, ignoring
    // case, and not by position. The empty Url makes the fake fill in its own blob address.
    fake.SetUploadList({{QStringLiteral("blob-2"), QStringLiteral("jpk.xml.zip.002.aes"), QString(), {}},
                        {QStringLiteral("blob-1"), QStringLiteral("JPK.xml.zip.001.aes"), QString(),
                         {{QStringLiteral("Content-MD5"), QStringLiteral("abc==")}}}});
    TJpkGatewayClient client(TJpkEnvironment::jgeProduction);
    EXPECT_EQ(client.Send(TwoPartPackage(), QString::fromUtf8("<InitUpload>zażółć</InitUpload>")), QStringLiteral("ABC123"));

    EXPECT_EQ(fake.InitUploadBody(), QString::fromUtf8("<InitUpload>zażółć</InitUpload>").toUtf8());
    const auto blobs = fake.Blobs();
    EXPECT_EQ(blobs.value(QStringLiteral("blob-1")).Data, QByteArray("first part bytes"));
    EXPECT_EQ(blobs.value(QStringLiteral("blob-2")).Data, QByteArray("second\0part", 11));
    // Parts are sent in the order of the gateway's list, not by part number.
    EXPECT_EQ(fake.BlobOrder(), (QList<QString>{QStringLiteral("blob-2"), QStringLiteral("blob-1")}));
    EXPECT_TRUE(blobs.value(QStringLiteral("blob-1")).HeaderLines.contains("Content-MD5: abc=="));
    EXPECT_TRUE(blobs.value(QStringLiteral("blob-1")).HeaderLines.contains("x-ms-blob-type: BlockBlob"));
    // FinishUpload names the blobs, not the files, in the same order as the upload list.
    EXPECT_EQ(fake.FinishUploadBody(), QByteArray(R"({"ReferenceNumber":"ABC123","AzureBlobNameList":["blob-2","blob-1"]})"));
    const QList<TLoopbackRequest> r = fake.Requests();
    // One InitUploadSigned, two blob PUTs and one FinishUpload, so r[3] is the closing call.
    ASSERT_EQ(r.size(), 4);
    EXPECT_EQ(r[0].RequestLine, QByteArray("POST /api/Storage/InitUploadSigned HTTP/1.1"));
    EXPECT_TRUE(r[0].Header("Content-Type").startsWith("application/xml"));
    EXPECT_EQ(r[3].RequestLine, QByteArray("POST /api/Storage/FinishUpload HTTP/1.1"));
    EXPECT_TRUE(r[3].Header("Content-Type").startsWith("application/json"));

    // Two replies serve three Status calls: the fake repeats the last one, so the third call is
    // accepted again.
    fake.SetStatusSequence({{200, TJpkFakeGateway::StatusBody(120)}, {200, TJpkFakeGateway::StatusBody(200, QString(), QStringLiteral("<UPO/>"))}});
    EXPECT_TRUE(client.Status(QStringLiteral("ABC123")).IsInProgress());
    const TJpkStatus done = client.Status(QStringLiteral("ABC123"));
    EXPECT_TRUE(done.IsAccepted());
    EXPECT_EQ(done.Upo, QStringLiteral("<UPO/>"));
    EXPECT_TRUE(client.Status(QStringLiteral("ABC123")).IsAccepted());
}

TEST(JpkGatewayTest, SendStopsAtTheFirstFault)
{
    struct TCase {
        const char* Name;
        QList<TJpkFakeUploadTarget> Targets;
        std::function<void(TJpkFakeGateway&)> Prepare;
        QString Message;
        // Blobs the fake holds after Send has stopped. A refused PUT is not among them.
        int Puts;
    };
    const QString part1 = QStringLiteral("JPK.xml.zip.001.aes");
    const QString part2 = QStringLiteral("JPK.xml.zip.002.aes");
    // The count shows when each check runs. A foreign address in second place still leaves 0
    // blobs, so addresses are all checked before the first PUT, as are their number and the
    // headers. An unknown file name is noticed only when its turn comes, after b1 has been stored,
    // hence 1.
    const QList<TCase> cases = {
        {"foreign address", {{QStringLiteral("b1"), part1, QString(), {}}, {QStringLiteral("b2"), part2, QStringLiteral("http://example.com/x"), {}}},
         {}, QStringLiteral("Nieoczekiwany adres wysyłki pliku JPK: http://example.com/x."), 0},
        {"too many addresses", {{QStringLiteral("b1"), part1, QString(), {}}, {QStringLiteral("b1"), part1, QString(), {}}, {QStringLiteral("b2"), part2, QString(), {}}},
         {}, QStringLiteral("Bramka JPK zwróciła 3 adresów wysyłki dla 2 części pliku."), 0},
        {"unknown part", {{QStringLiteral("b1"), part1, QString(), {}}, {QStringLiteral("b3"), QStringLiteral("other.aes"), QString(), {}}},
         {}, QStringLiteral("Bramka JPK wskazała nieznany plik other.aes."), 1},
        {"CR LF in a header", {{QStringLiteral("b1"), part1, QString(), {{QStringLiteral("x-ms-meta"), QStringLiteral("a\r\nHost: evil")}}}, {QStringLiteral("b2"), part2, QString(), {}}},
         {}, QStringLiteral("Nieprawidłowa odpowiedź bramki JPK (InitUploadSigned)."), 0},
        {"storage refuses", {{QStringLiteral("b1"), part1, QString(), {}}, {QStringLiteral("b2"), part2, QString(), {}}},
         [](TJpkFakeGateway& F) { F.FailNext(QStringLiteral("Blob"), {500, "busy"}); },
         QStringLiteral("Nie udało się wysłać pliku JPK.xml.zip.001.aes (kod HTTP 500): busy"), 0},
        {"init refused", {}, [](TJpkFakeGateway& F) { F.FailNext(QStringLiteral("InitUploadSigned"), {400, TJpkFakeGateway::ErrorBody(QStringLiteral("zły podpis"), 403, QStringLiteral("q"), {})}); },
         QStringLiteral("Bramka JPK odrzuciła żądanie (InitUploadSigned): zły podpis (kod 403)"), 0},
    };
    for (const auto& c : cases) {
        // A new fake for each case, so blobs kept and refusals set by one case do not reach the
        // next.
        TJpkFakeGateway fake;
        fake.SetUploadList(c.Targets);
        // Calling an empty std::function would throw std::bad_function_call.
        if (c.Prepare)
            c.Prepare(fake);
        TJpkGatewayClient client(TJpkEnvironment::jgeTest);
        EXPECT_EQ(GatewayErrorOf([&] { client.Send(TwoPartPackage(), QStringLiteral("<x/>")); }).Message(), c.Message) << c.Name;
        EXPECT_EQ(fake.Blobs().size(), c.Puts) << c.Name;
        // After a failure the upload must not be closed, or the gateway would be told that a
        // partial file is complete.
        EXPECT_TRUE(fake.FinishUploadBody().isEmpty()) << c.Name;
    }
    // One address for a one-part file named twice.
    TJpkFakeGateway fake;
    // Both targets name a part the package really has, so a check by name alone would let the same
    // part go out twice; comparing the numbers, 2 against 1, stops it.
    fake.SetUploadList({{QStringLiteral("b1"), part1, QString(), {}}, {QStringLiteral("b2"), part1, QString(), {}}});
    TJpkPackage one = TwoPartPackage();
    one.Parts.removeLast();
    TJpkGatewayClient client(TJpkEnvironment::jgeTest);
    EXPECT_EQ(GatewayErrorOf([&] { client.Send(one, QStringLiteral("<x/>")); }).Message(),
              QStringLiteral("Bramka JPK zwróciła 2 adresów wysyłki dla 1 części pliku."));
    EXPECT_TRUE(fake.Blobs().isEmpty());
}

TEST(JpkGatewayTest, TheHttpExchangeKeepsItsTimeOutsAndCap)
{
    TJpkHttpRequest put;
    put.Method = TJpkHttpMethod::jhmPut;
    put.Url = QStringLiteral("https://taxdocumentstorage01.blob.core.windows.net/c/b");
    put.Body = "part";
    put.Headers = {{QStringLiteral("x-ms-blob-type"), QStringLiteral("BlockBlob")}};
    put.ContentType = QStringLiteral("application/json");
    // Only translates the request into the platform's form; nothing goes over the network, so the
    // real storage address does no harm here.
    const THttpRequest r = TJpkHttpTransport::PlatformRequest(put);
    EXPECT_EQ(r.Method, QByteArray("PUT"));
    // 30 s to connect and 300 s for the response add up to the deadline of 330 000 ms checked
    // below.
    EXPECT_EQ(r.EffectiveConnectTimeoutMs(), 30000);
    EXPECT_EQ(r.ResponseTimeoutMs, 300000);
    // A slow upload of a big part may take the whole response time-out; no shorter default deadline cuts it.
    EXPECT_EQ(r.EffectiveDeadlineMs(), 330000);
    EXPECT_EQ(r.MaxReplySize, 16 * 1024 * 1024);
    // The content type is a field of its own in the JPK request and is added as the last header,
    // after the blob type.
    ASSERT_EQ(r.Headers.size(), 2);
    EXPECT_EQ(r.Headers[1].first, QByteArray("Content-Type"));
    // The copy still has the body "part", which must be dropped for a GET.
    TJpkHttpRequest get = put;
    get.Method = TJpkHttpMethod::jhmGet;
    EXPECT_TRUE(TJpkHttpTransport::PlatformRequest(get).Body.isEmpty());
}

TEST(JpkGatewayTest, AClosedPortIsAConnectionError)
{
    quint16 port = 0;
    {
        // This server only serves to obtain a port number. It is destroyed at the end of the
        // block, so the port is read before that and nothing should listen there when the client
        // connects.
        TLoopbackHttpServer closed(QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n"));
        port = closed.Port();
    }
    TJpkGatewayEndpoints saved = JpkGatewayEndpoints();
    TJpkGatewayEndpoints e = saved;
    e.UrlOverride = QStringLiteral("http://127.0.0.1:%1/api/Storage").arg(port);
    SetJpkGatewayEndpoints(e);
    TJpkGatewayClient client(TJpkEnvironment::jgeTest);
    // A failed connection has a type of its own, apart from a gateway that answered with a
    // refusal.
    const EJpkConnectionError err = GatewayErrorOf<EJpkConnectionError>([&] { client.Status(QStringLiteral("R1")); });
    SetJpkGatewayEndpoints(saved);
    EXPECT_TRUE(err.Message().startsWith(QStringLiteral("Brak połączenia z bramką JPK Ministerstwa Finansów: "))) << err.Message().toStdString();
    EXPECT_TRUE(err.Message().endsWith(QStringLiteral("antywirusowego lub zapory.")));
    // The system's reason stands between the fixed opening and the closing advice; a reason that
    // already ends in a full stop must not get a second one.
    EXPECT_FALSE(err.Message().contains(QStringLiteral(".."))) << err.Message().toStdString();
}

TEST(JpkGatewayTest, TheClientsTokenEndsAnExchangeWithASilentGateway)
{
    TLoopbackTrickleServer silent(1, 60000);
    const TJpkGatewayEndpoints saved = JpkGatewayEndpoints();
    TJpkGatewayEndpoints e = saved;
    e.UrlOverride = QStringLiteral("http://127.0.0.1:%1/api/Storage").arg(silent.Port());
    SetJpkGatewayEndpoints(e);
    TJpkGatewayClient client(TJpkEnvironment::jgeTest);
    const TWorkCancelToken token;
    // The token goes to the client, not to the single call, so it has to be set before Status
    // starts. Cancelling it ends the waiting exchange with ENetCancelled.
    client.SetCancelToken(token);
    // The gateway would hold it for 300 s.
    const auto waited = RunCancelledAfter(token, 300, [&] { EXPECT_THROW(client.Status(QStringLiteral("R1")), ENetCancelled); });
    SetJpkGatewayEndpoints(saved);
    // Far below the 300 s response time-out, so only the cancellation can have ended the wait in
    // time.
    EXPECT_LT(waited, std::chrono::seconds(10));
    // The token concerned this client only; the general cancel query must not report a
    // cancellation after the call.
    EXPECT_FALSE(WorkCancelRequested());
}
