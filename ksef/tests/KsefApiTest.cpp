/*
 * Checks the KSeF API client without a network: how it words errors, converts dates, builds
 * request JSON, reads answers, splits queries into pages and uploads batch parts. Static
 * formatters and parsers are called directly with literal text. Behaviour that involves requests
 * goes through a client sharing a scripted transport with the test: the test sets Answer, the
 * client calls Execute, and the test then inspects the recorded Requests. Answer must be set
 * before the first request, because calling an empty std::function throws. The last test feeds
 * mutated answers to the parsers.
 */
#include "platform/testing/FileFuzz.h"
#include "KsefApiTestSupport.h"
#include "ksef/uKsefApi.h"
#include "ksef/uKsefWinCrypt.h"
#include "platform/testing/MessageOf.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <functional>
#include <gtest/gtest.h>

namespace {

// A transport that records requests and answers from a function, for the shape of requests without a network.
class TScriptedTransport : public IKsefTransport {
public:
    // The second argument is the number of the request counted from 1 since Requests was last
    // cleared, so a script can answer successive pages differently. Tests replace this function
    // between steps while the client keeps the same transport.
    std::function<TKsefHttpResponse(const TKsefHttpRequest&, int)> Answer;
    // Grows with each Execute until a test clears it. A reference taken from last() holds only
    // until the next request, because appending may move the elements.
    QList<TKsefHttpRequest> Requests;
    TKsefHttpResponse Execute(const TKsefHttpRequest& ARequest) override
    {
        // Recorded before answering, so the count passed on includes this request, and the request
        // stays visible even if the answer function throws.
        Requests.append(ARequest);
        return Answer(ARequest, static_cast<int>(Requests.size()));
    }
};

TKsefHttpResponse Ok(const QByteArray& ABody)
{
    TKsefHttpResponse r;
    r.StatusCode = 200;
    r.Body = ABody;
    return r;
}

// ARetryAfter is in seconds. Zero stands for an answer that names no waiting time, which the
// client words as "later" instead of a number.
TKsefHttpResponse Answer(int AStatus, const QByteArray& ABody, int ARetryAfter = 0)
{
    TKsefHttpResponse r;
    r.StatusCode = AStatus;
    r.Body = ABody;
    r.RetryAfter = ARetryAfter;
    return r;
}

// Comparing dates as text shows both the UTC shift and the milliseconds in a failure message,
// where a raw TDateTime would show only a fraction of days.
QString Utc(TDateTime AValue) { return TKsefApiClient::FormatDateTime(AValue); }

} // namespace

// Each row turns one HTTP answer into an error and compares the whole Polish message, the code,
// the details and the exception type. The message opens with a sentence chosen by status, followed
// by whatever texts the body supplies.
TEST(KsefApiErrors, ErrorFromResponseTable)
{
    struct TCase {
        int Status;
        QByteArray Body;
        int RetryAfter;
        QString Message;
        int Code;
        QString Details;
        // Expected dynamic type: true when the error must be an EKsefRateLimit and not merely an
        // EKsefError with status 429.
        bool RateLimit;
    };
    // Two sources of text in one body. Descriptions are joined in order, "errors" before "status",
    // and the details of both are gathered at the end, giving "Pierwszy; Drugi; Stan (x; y)". The
    // code is the first one that is not zero, so 0 is passed over and 21405 is taken.
    const QByteArray both = R"({"errors":[{"code":0,"description":"Pierwszy"},{"code":21405,"description":"Drugi","details":["x"]}],
                               "status":{"description":"Stan","details":["y"]}})";
    // The same rules for the other error layout: code 0 yields to 21173, and details are trimmed
    // with blank ones dropped, so "a", "" and " b " become "a; b".
    const QByteArray exception = R"({"exception":{"exceptionDetailList":[{"exceptionCode":0,"exceptionDescription":"Opis"},
                                    {"exceptionCode":21173,"exceptionDescription":"Brak sesji","details":["a",""," b "]}]}})";
    // Edge cases worth keeping: an empty 429 still reports code 429, while other statuses without
    // a code in the body report 0, even where the body has a numeric "status" field. A body that
    // is not JSON falls back to the sentence for the status. "detail" is preferred to "title",
    // which serves when it stands alone. Details without any description become the text itself
    // and are not repeated in brackets.
    const TCase cases[] = {
        {429, {}, 30, QStringLiteral("Przekroczono limit zapytań do KSeF - spróbuj ponownie za 30 s."), 429, {}, true},
        {429, R"({"status":{"code":429,"description":"Too Many Requests","details":["Limit 20/min"]}})", 0,
         QStringLiteral("Przekroczono limit zapytań do KSeF - spróbuj ponownie później. Too Many Requests (Limit 20/min)"), 429,
         QStringLiteral("Limit 20/min"), true},
        {401, {}, 0, QStringLiteral("Brak uwierzytelnienia w KSeF lub token dostępu wygasł."), 0, {}, false},
        {503, {}, 0, QStringLiteral("Błąd serwera KSeF (HTTP 503) - spróbuj ponownie później."), 0, {}, false},
        {418, "not json", 0, QStringLiteral("KSeF zwrócił błąd HTTP 418."), 0, {}, false},
        {400, both, 0, QStringLiteral("KSeF odrzucił żądanie: Pierwszy; Drugi; Stan (x; y)"), 21405, QStringLiteral("x; y"), false},
        {404, exception, 0, QStringLiteral("Nie znaleziono zasobu w KSeF: Opis; Brak sesji (a; b)"), 21173, QStringLiteral("a; b"), false},
        {403, R"({"title":"Forbidden","detail":"Brak uprawnienia InvoiceWrite.","status":403})", 0,
         QStringLiteral("Brak uprawnień w KSeF do tej operacji: Brak uprawnienia InvoiceWrite."), 0, {}, false},
        {410, R"({"title":"Gone","status":410})", 0, QStringLiteral("Operacja w KSeF jest już niedostępna (wygasła): Gone"), 0, {}, false},
        {400, R"({"errors":[{"code":1,"details":["a","b"]}]})", 0, QStringLiteral("KSeF odrzucił żądanie: a; b"), 1, QStringLiteral("a; b"), false},
        {400, R"({"errors":[{"code":1,"description":"Błąd","details":["a","b"]}]})", 0, QStringLiteral("KSeF odrzucił żądanie: Błąd (a; b)"), 1,
         QStringLiteral("a; b"), false},
    };
    for (const TCase& c : cases) {
        // The error comes back by pointer to the base class, which preserves the derived type for
        // the dynamic_cast below. Nothing is thrown here, so one loop can check every row.
        const std::unique_ptr<EKsefError> e = TKsefApiClient::ErrorFromResponse(Answer(c.Status, c.Body, c.RetryAfter));
        EXPECT_EQ(e->Message(), c.Message) << c.Status;
        EXPECT_EQ(e->Code(), c.Code) << c.Status;
        EXPECT_EQ(e->Details(), c.Details) << c.Status;
        EXPECT_EQ(e->HttpStatus(), c.Status);
        const auto* rate = dynamic_cast<const EKsefRateLimit*>(e.get());
        EXPECT_EQ(rate != nullptr, c.RateLimit) << c.Status;
        if (rate) {
            // The waiting time must also be readable as a number, not just as part of the message,
            // so that a caller can use it. The second 429 row expects 0 here.
            EXPECT_EQ(rate->RetryAfter(), c.RetryAfter);
        }
    }
}

// The transport's own error text is optional: an empty one leaves the base sentence alone,
// otherwise it is trimmed and appended after "Szczegóły:".
TEST(KsefApiErrors, ConnectionErrorMessage)
{
    const QString base = QStringLiteral("Nie można połączyć się z Krajowym Systemem e-Faktur (KSeF). Sprawdź połączenie z internetem.");
    EXPECT_EQ(TKsefHttpTransport::ConnectionErrorMessage(QString()), base);
    EXPECT_EQ(TKsefHttpTransport::ConnectionErrorMessage(QStringLiteral(" Connection refused ")),
              base + QStringLiteral(" Szczegóły: Connection refused"));
    // A certificate problem adds a hint about antivirus programs and firewalls between the base
    // sentence and the details, since the network itself may be working.
    EXPECT_EQ(TKsefHttpTransport::ConnectionErrorMessage(QStringLiteral("SSL certificate problem: self-signed certificate")),
              base + QStringLiteral(" Połączenie szyfrowane zostało odrzucone - program antywirusowy lub zapora może przechwytywać "
                                    "połączenia HTTPS. Szczegóły: SSL certificate problem: self-signed certificate"));
}

TEST(KsefApiDates, ParseAndFormat)
{
    // The offset is applied, so 12:00 at +02:00 becomes 10:00 UTC, and seven fractional digits are
    // accepted although only milliseconds are compared: .1234567 comes out as .123.
    const TDateTime t = TKsefApiClient::ParseDateTime(QStringLiteral("2025-10-01T12:00:00.1234567+02:00"));
    EXPECT_EQ(Utc(t), QStringLiteral("2025-10-01T10:00:00.123Z"));
    EXPECT_EQ(Utc(TKsefApiClient::ParseDateTime(QStringLiteral("2025-10-01T12:00:00.5Z"))), QStringLiteral("2025-10-01T12:00:00.500Z"));
    EXPECT_EQ(Utc(TKsefApiClient::ParseDateTime(QStringLiteral(" 2025-10-01T12:00:00Z "))), QStringLiteral("2025-10-01T12:00:00.000Z"));
    // Text without a zone is taken as UTC, not as local time; otherwise the result would depend on
    // the computer running the test.
    EXPECT_EQ(Utc(TKsefApiClient::ParseDateTime(QStringLiteral("2025-10-01T12:00:00"))), QStringLiteral("2025-10-01T12:00:00.000Z"));
    // Empty text means "no date" and gives 0 without an error, whereas text that cannot be read
    // throws and quotes the offending value.
    EXPECT_EQ(TKsefApiClient::ParseDateTime(QString()), 0);
    EXPECT_EQ(MessageOf([] { TKsefApiClient::ParseDateTime(QStringLiteral("abc")); }),
              QStringLiteral("Nieprawidłowa odpowiedź serwera KSeF: nieprawidłowa data \"abc\"."));
    // Zero is the TDateTime epoch, 30 December 1899. The formatter writes it like any other date,
    // so callers that mean "no date" have to leave the field out themselves.
    EXPECT_EQ(Utc(0), QStringLiteral("1899-12-30T00:00:00.000Z"));
    EXPECT_EQ(Utc(EncodeDate(2026, 2, 1)), QStringLiteral("2026-02-01T00:00:00.000Z"));
}

TEST(KsefApiClientTest, BaseAddressAndRequestHelpers)
{
    // An address of spaces counts as missing, because it is trimmed before the check. The
    // constructor throws, so no client without an address can exist.
    EXPECT_EQ(MessageOf([] { TKsefApiClient client{QStringLiteral("  ")}; }), QStringLiteral("Klient KSeF wymaga adresu API środowiska."));
    EXPECT_THROW(TKsefApiClient{QString()}, EArgumentException);
    auto transport = std::make_shared<TScriptedTransport>();
    transport->Answer = [](const TKsefHttpRequest&, int) {
        return Ok(R"({"challenge":"C1","timestamp":"2026-02-01T10:00:00Z","timestampMs":1769940000000,"clientIp":"1.2.3.4"})");
    };
    // Surrounding spaces and both trailing slashes are removed, so that appending
    // "/auth/challenge" gives a single slash.
    TKsefApiClient client(QStringLiteral("  https://ksef.example/v2// "), transport);
    EXPECT_EQ(client.BaseUrl(), QStringLiteral("https://ksef.example/v2"));
    const TKsefChallenge c = client.Challenge();
    EXPECT_EQ(c.Challenge, QStringLiteral("C1"));
    EXPECT_EQ(c.TimestampMs, 1769940000000LL);
    // The reference points into the transport's list and is valid only until the next Challenge
    // call below.
    const TKsefHttpRequest& r = transport->Requests.last();
    EXPECT_EQ(r.Url, QStringLiteral("https://ksef.example/v2/auth/challenge"));
    EXPECT_EQ(r.Method, TKsefHttpMethod::khmPost);
    // The challenge is requested before there is an access token, so the POST must carry no bearer
    // token, and with no body it needs no content type.
    EXPECT_TRUE(r.BearerToken.isEmpty() && r.ContentType.isEmpty() && r.Body.isEmpty() && r.Accept.isEmpty());

    // A valid object that lacks a required field is refused by naming the field, instead of
    // returning a challenge with a zero timestamp.
    transport->Answer = [](const TKsefHttpRequest&, int) { return Ok(R"({"challenge":"C1"})"); };
    EXPECT_EQ(MessageOf([&] { client.Challenge(); }),
              QStringLiteral("Nieprawidłowa odpowiedź serwera KSeF: brak pola \"timestampMs\"."));
    // An array is valid JSON but not an object, so it gets its own message, different from the one
    // for a missing field.
    transport->Answer = [](const TKsefHttpRequest&, int) { return Ok("[]"); };
    EXPECT_EQ(MessageOf([&] { client.Challenge(); }), QStringLiteral("Nieprawidłowa odpowiedź serwera KSeF: oczekiwano obiektu JSON."));
    transport->Answer = [](const TKsefHttpRequest&, int) { return Answer(429, {}, 7); };
    try {
        client.Challenge();
        // Reached only if Challenge returns normally. An exception of another type is not caught
        // here and fails the test as well.
        FAIL();
    } catch (const EKsefRateLimit& e) {
        EXPECT_EQ(e.RetryAfter(), 7);
    }
}

TEST(KsefApiClientTest, JsonBodiesAreCompactOrderedAndAscii)
{
    TKsefJsonObject o;
    o.Str(QStringLiteral("z"), QStringLiteral("Łódź \"x\"\n")).Int(QStringLiteral("a"), 5).Bool(QStringLiteral("m"), false);
    EXPECT_EQ(o.Text(), QStringLiteral(R"({"z":"\u0141\u00f3d\u017a \"x\"\u000a","a":5,"m":false})"));

    // Zero dates are treated differently at the two ends: "from" is still written, as the 1899
    // epoch, while "to" is left out and the range stays open. This query also carries the
    // restrictToPermanentStorageHwmDate flag, which the issue-date query below does not.
    TKsefInvoiceQuery q = TKsefInvoiceQuery::Create(TKsefInvoiceSubject::kisBuyer, TKsefInvoiceDateType::kidPermanentStorage, 0, 0);
    EXPECT_EQ(TKsefApiClient::InvoiceQueryJson(q),
              QStringLiteral(R"({"subjectType":"Subject2","dateRange":{"dateType":"PermanentStorage","from":"1899-12-30T00:00:00.000Z","restrictToPermanentStorageHwmDate":true}})"));
    q = TKsefInvoiceQuery::Create(TKsefInvoiceSubject::kisSeller, TKsefInvoiceDateType::kidIssue, EncodeDate(2026, 1, 1), EncodeDate(2026, 2, 1));
    EXPECT_EQ(TKsefApiClient::InvoiceQueryJson(q),
              QStringLiteral(R"({"subjectType":"Subject1","dateRange":{"dateType":"Issue","from":"2026-01-01T00:00:00.000Z","to":"2026-02-01T00:00:00.000Z"}})"));

    // Permissions and the description are trimmed, but an empty permission stays in the array, so
    // filtering such entries is up to the caller.
    EXPECT_EQ(TKsefApiClient::KsefTokenJson({QStringLiteral(" InvoiceRead "), QString()}, QStringLiteral(" Token ")),
              QStringLiteral(R"({"permissions":["InvoiceRead",""],"description":"Token"})"));
    // The request is sent as Base64, the bytes 01 02 giving "AQI=", and the zero date adds no
    // field.
    EXPECT_EQ(TKsefApiClient::EnrollmentJson(QStringLiteral("Biuro"), TKsefCertificateType::kctOffline, "\x01\x02", 0),
              QStringLiteral(R"({"certificateName":"Biuro","certificateType":"Offline","csr":"AQI="})"));

    // A 32-byte key and a 16-byte vector are the sizes AES-256 in a chained mode requires. Fixed
    // values make the ciphertext repeatable, so it can be compared with a second encryption below.
    const QByteArray key(32, 'k');
    const QByteArray iv(16, 'i');
    const QByteArray xml("<Faktura/>");
    const QJsonObject send = QJsonDocument::fromJson(TKsefApiClient::SendInvoiceJson(xml, key, iv, false, QStringLiteral("  ")).toUtf8()).object();
    // Hash and size describe the plain XML, while the encrypted size describes the padded result:
    // the 10 bytes of "<Faktura/>" fill one block of 16.
    EXPECT_EQ(send.value(QStringLiteral("invoiceHash")).toString(), KsefBase64Encode(KsefSha256(xml)));
    EXPECT_EQ(send.value(QStringLiteral("invoiceSize")).toInt(), xml.size());
    EXPECT_EQ(send.value(QStringLiteral("encryptedInvoiceSize")).toInt(), 16);
    EXPECT_EQ(KsefBase64Decode(send.value(QStringLiteral("encryptedInvoiceContent")).toString()), KsefAesEncrypt(key, iv, xml));
    // The default of true makes a missing field fail too, so this proves that offlineMode is
    // written even when it is false.
    EXPECT_FALSE(send.value(QStringLiteral("offlineMode")).toBool(true));
    // A hash made only of spaces counts as absent, and the field is omitted instead of being sent
    // empty.
    EXPECT_FALSE(send.contains(QStringLiteral("hashOfCorrectedInvoice")));

    TKsefBatchParts parts;
    AddKsefBatchPart(parts, {1, 32, QStringLiteral("h1")});
    // The size 20 belongs to the whole batch file and 32 to its part, so swapping them would show.
    // The raw literal needs the delimiter j because "FA (3)" contains a bracket followed by a
    // quote, which would end an ordinary one.
    EXPECT_EQ(TKsefApiClient::BatchSessionJson("K", "I", QString(), 20, QStringLiteral("zh"), parts, true),
              QStringLiteral(R"j({"formCode":{"systemCode":"FA (3)","schemaVersion":"1-0E","value":"FA"},"batchFile":{"fileSize":20,"fileHash":"zh","fileParts":[{"ordinalNumber":1,"fileSize":32,"fileHash":"h1"}]},"encryption":{"encryptedSymmetricKey":"Sw==","initializationVector":"SQ=="},"offlineMode":true})j"));

    TKsefCollectiveIdInvoices invoices;
    // KSeF numbers are trimmed and upper-cased, and a payment with a blank currency gets PLN.
    // Without a payment the amount and currency are discarded, so 9 and "eur" do not appear for
    // CD-2.
    AddKsefCollectiveIdInvoice(invoices, TKsefCollectiveIdInvoice::Create(QStringLiteral(" ab-1 "), true, Currency::FromString(QStringLiteral("12.5")),
                                                                          QStringLiteral(" "), QStringLiteral(" Opis ")));
    AddKsefCollectiveIdInvoice(invoices, TKsefCollectiveIdInvoice::Create(QStringLiteral("CD-2"), false, Currency::FromInt(9), QStringLiteral("eur"), QString()));
    EXPECT_EQ(TKsefApiClient::CollectiveIdJson(invoices),
              QStringLiteral(R"({"invoices":[{"ksefNumber":"AB-1","payment":{"amount":12.5,"currency":"PLN"},"description":"Opis"},{"ksefNumber":"CD-2"}]})"));
    // The currency is already gone from the stored record, not merely skipped while writing the
    // JSON.
    EXPECT_TRUE(invoices[1].CurrencyCode.isEmpty());
}

TEST(KsefApiClientTest, NamesContextsKeysAndTokens)
{
    // Punctuation is removed and the gaps it leaves collapse to single spaces, while Polish
    // letters and digits stay. If nothing remains a fixed name is used, and longer names are cut
    // to 100 characters.
    EXPECT_EQ(TKsefApiClient::CertificateName(QStringLiteral("  Biuro / Oddział: ŁÓDŹ (2)  ")), QStringLiteral("Biuro Oddział ŁÓDŹ 2"));
    EXPECT_EQ(TKsefApiClient::CertificateName(QStringLiteral("!?.,")), QStringLiteral("Certyfikat KSeF"));
    EXPECT_EQ(TKsefApiClient::CertificateName(QString(150, QLatin1Char('a'))), QString(100, QLatin1Char('a')));
    // The country prefix in either case, spaces and hyphens are dropped, so both spellings must
    // give the same ten digits.
    for (const QString& nip : {QStringLiteral("PL 123-456-78-90"), QStringLiteral("pl1234567890")}) {
        const TKsefContextIdentifier id = TKsefContextIdentifier::FromNip(nip);
        EXPECT_EQ(id.Value, QStringLiteral("1234567890"));
        EXPECT_EQ(id.Kind, TKsefContextKind::kckNip);
    }

    // TDateTime counts days, so the keys start ten days ago, exactly now and tomorrow. An end of 0
    // means the key has no expiry.
    const TDateTime now = EncodeDate(2026, 2, 1);
    TKsefPublicKeys keys;
    TKsefPublicKey older{"c1", {}, QStringLiteral("old"), now - 10, 0, {TKsefKeyUsage::kkuSymmetricKeyEncryption}};
    TKsefPublicKey newer{"c2", {}, QStringLiteral("new"), now, now + 1, {TKsefKeyUsage::kkuSymmetricKeyEncryption}};
    TKsefPublicKey token{"c3", {}, QStringLiteral("tok"), now + 1, 0, {TKsefKeyUsage::kkuKsefTokenEncryption}};
    AddKsefPublicKey(keys, older);
    AddKsefPublicKey(keys, newer);
    AddKsefPublicKey(keys, token);
    TKsefPublicKey found;
    // Both encryption keys are valid at this moment. The start is inclusive and the latest start
    // wins, so a newly published key takes over without waiting for the old one to end.
    EXPECT_TRUE(FindKsefPublicKey(keys, TKsefKeyUsage::kkuSymmetricKeyEncryption, now, found));
    EXPECT_EQ(found.PublicKeyId, QStringLiteral("new")) << "valid from exactly now, the latest start";
    EXPECT_TRUE(FindKsefPublicKey(keys, TKsefKeyUsage::kkuSymmetricKeyEncryption, now + 2, found));
    EXPECT_EQ(found.PublicKeyId, QStringLiteral("old")) << "open-ended key never expires";
    // The only key for this usage starts tomorrow, so nothing matches. The output must be reset as
    // well: it still held "old" from the search before, and a caller ignoring the result could
    // otherwise encrypt with the wrong key.
    EXPECT_FALSE(FindKsefPublicKey(keys, TKsefKeyUsage::kkuKsefTokenEncryption, now, found));
    EXPECT_TRUE(found.IsEmpty());

    TKsefTokenInfo info;
    info.SetToken(QStringLiteral("jwt"));
    // Sixty seconds expressed in days. The floating-point 60.0 matters, since integer 60 / 86400
    // would be 0.
    info.ValidUntil = now + 60.0 / 86400;
    EXPECT_EQ(info.Token(), QStringLiteral("jwt"));
    // The remaining time must exceed the requested margin: with 60 seconds left, a margin of 60
    // fails and 59 passes.
    EXPECT_FALSE(info.IsValidFor(now, 60));
    EXPECT_TRUE(info.IsValidFor(now, 59));
}

TEST(KsefApiParsers, SessionsAndStatuses)
{
    // Code 440 together with the number of the original invoice marks a duplicate. A duplicate is
    // still a rejection, so callers that treat it specially must test IsDuplicate first.
    const TKsefInvoiceStatus duplicate = TKsefApiClient::ParseInvoiceStatus(
        R"({"referenceNumber":"R1","ordinalNumber":2,"status":{"code":440,"description":"Duplikat faktury","details":["Już jest"],
            "extensions":{"originalKsefNumber":"K-1"}}})");
    EXPECT_TRUE(duplicate.IsDuplicate());
    EXPECT_TRUE(duplicate.IsRejected());
    EXPECT_EQ(duplicate.Text(), QStringLiteral("Duplikat faktury: Już jest"));
    EXPECT_EQ(duplicate.OrdinalNumber, 2);
    // Code 440 alone is a plain rejection, as there is no original invoice to point to.
    const TKsefInvoiceStatus plain440 = TKsefApiClient::ParseInvoiceStatus(R"({"status":{"code":440}})");
    EXPECT_FALSE(plain440.IsDuplicate());
    EXPECT_TRUE(plain440.IsRejected());
    // A code given as a string is not converted. It counts as missing, and the whole answer is
    // refused.
    EXPECT_EQ(MessageOf([] { TKsefApiClient::ParseInvoiceStatus(R"({"status":{"code":"200"}})"); }),
              QStringLiteral("Nieprawidłowa odpowiedź serwera KSeF: brak kodu stanu faktury."));

    // Of three UPO pages only the first survives: the second has no reference number and the third
    // is not an object. Both are skipped silently, without failing the status.
    const TKsefSessionStatus status = TKsefApiClient::ParseSessionStatus(
        R"({"status":{"code":300,"description":"Opis"},"invoiceCount":3,"upo":{"pages":[{"referenceNumber":"U1","downloadUrl":"https://x"},
            {"downloadUrl":"https://y"},"z"]}})");
    EXPECT_FALSE(status.IsFailed()) << "a session fails only from 400";
    EXPECT_EQ(status.InvoiceCount, 3);
    ASSERT_EQ(KsefUpoPageCount(status.UpoPages), 1);
    EXPECT_EQ(status.UpoPages[0].ReferenceNumber, QStringLiteral("U1"));
    EXPECT_EQ(MessageOf([] { TKsefApiClient::ParseSessionStatus(R"({"status":{}})"); }),
              QStringLiteral("Nieprawidłowa odpowiedź serwera KSeF: brak kodu stanu sesji."));

    const TKsefBatchSession batch = TKsefApiClient::ParseBatchSession(
        R"({"referenceNumber":"B1","partUploadRequests":[{"ordinalNumber":1,"method":"put","url":"https://u/1","headers":{"x-ms-blob-type":"BlockBlob","x-n":5}}]})");
    // ASSERT, not EXPECT, because the next lines index the list and must not run if it is empty.
    ASSERT_EQ(batch.Uploads.size(), 1);
    // Header names are matched without regard to case, and a numeric header value such as 5 is
    // kept as text.
    EXPECT_EQ(KsefHeaderValue(batch.Uploads[0].Headers, QStringLiteral("X-MS-BLOB-TYPE")), QStringLiteral("BlockBlob"));
    EXPECT_EQ(KsefHeaderValue(batch.Uploads[0].Headers, QStringLiteral("x-n")), QStringLiteral("5"));
    // The search goes by ordinal number, which starts at 1, and returns a list index, which starts
    // at 0.
    EXPECT_EQ(IndexOfKsefPartUpload(batch.Uploads, 1), 0);
    // The reference number alone is not enough: without upload addresses the parts could not be
    // sent, so the answer is refused.
    EXPECT_EQ(MessageOf([] { TKsefApiClient::ParseBatchSession(R"({"referenceNumber":"B1"})"); }),
              QStringLiteral("Nieprawidłowa odpowiedź serwera KSeF: brak adresów wysyłki części paczki."));
}

TEST(KsefApiParsers, MetadataCollectiveIdsAndLimits)
{
    const TKsefInvoiceMetadataPage page = TKsefApiClient::ParseInvoiceMetadataPage(
        R"j({"hasMore":true,"invoices":[{"ksefNumber":"K1","issueDate":"2025-03-31","netAmount":100.12345,"formCode":{"value":"fa","systemCode":"X"}},
            {"ksefNumber":"K2","issueDate":"2025-03-31T23:30:00+02:00","grossAmount":"1","formCode":{"value":"PEF","systemCode":"FA (2)"},
             "buyer":{"name":"B","identifier":{"type":"Nip","value":"123"}},"hasAttachment":true}]})j");
    EXPECT_TRUE(page.HasMore);
    ASSERT_EQ(KsefInvoiceMetadataCount(page.Invoices), 2);
    EXPECT_EQ(page.Invoices[0].IssueDate, EncodeDate(2025, 3, 31));
    EXPECT_EQ(page.Invoices[1].IssueDate, EncodeDate(2025, 3, 31));
    // Currency holds four decimal places as an integer: 100.12345 would be 1001234.5 units and
    // must come out as 1001234, not rounded up.
    EXPECT_EQ(page.Invoices[0].NetAmount.Raw(), 1001234);
    // An amount sent as a string is not converted and reads as 0 without an error, unlike a
    // malformed list element, which refuses the page.
    EXPECT_EQ(page.Invoices[1].GrossAmount.Raw(), 0);
    // Either field is enough: the first invoice qualifies by value "fa" in lower case despite
    // system code X, the second by system code "FA (2)" despite value PEF.
    EXPECT_TRUE(page.Invoices[0].IsFaInvoice());
    EXPECT_TRUE(page.Invoices[1].IsFaInvoice());
    EXPECT_EQ(page.Invoices[1].BuyerId, QStringLiteral("123"));
    EXPECT_TRUE(page.Invoices[1].HasAttachment);
    EXPECT_EQ(IndexOfKsefNumber(page.Invoices, QStringLiteral(" k2 ")), 1);
    // One element that is not an object refuses the whole page, since skipping it would hide an
    // invoice from the caller.
    EXPECT_EQ(MessageOf([] { TKsefApiClient::ParseInvoiceMetadataPage(R"({"invoices":["x"]})"); }),
              QStringLiteral("Nieprawidłowa odpowiedź serwera KSeF: nieprawidłowy element listy faktur."));
    EXPECT_EQ(MessageOf([] { TKsefApiClient::ParseInvoiceMetadataPage(R"({})"); }),
              QStringLiteral("Nieprawidłowa odpowiedź serwera KSeF: brak pola \"invoices\"."));

    QString token;
    const TKsefCollectiveIdInvoices ids = TKsefApiClient::ParseCollectiveIdInvoices(
        R"({"continuationToken":"T","invoices":[{"ksefNumber":"ab"},{"ksefNumber":"cd","payment":{"amount":10.25}}]})", token);
    EXPECT_EQ(token, QStringLiteral("T"));
    EXPECT_FALSE(ids[0].HasPayment);
    EXPECT_EQ(ids[0].KsefNumber, QStringLiteral("AB"));
    EXPECT_TRUE(ids[1].HasPayment);
    EXPECT_EQ(ids[1].Amount, Currency::FromString(QStringLiteral("10.25")));
    // A currency missing from the answer stays empty. The PLN default belongs to invoices built
    // through Create and is not applied while reading.
    EXPECT_TRUE(ids[1].CurrencyCode.isEmpty());
    EXPECT_EQ(TKsefApiClient::ParseContextLimits(R"({"collectiveIdentifier":{"maxInvoices":100}})").CollectiveIdMaxInvoices, 100);
    // An absent limit reads as 0, so callers must take 0 as "not given" and not as a ban on
    // invoices.
    EXPECT_EQ(TKsefApiClient::ParseContextLimits(R"({"onlineSession":{}})").CollectiveIdMaxInvoices, 0);

    // Several given names are joined with a space, and the element that is not a string is
    // skipped.
    const TKsefEnrollmentData data = TKsefApiClient::ParseEnrollmentData(R"({"commonName":"C","countryName":"PL","givenName":["A",1,"B"]})");
    EXPECT_EQ(data.GivenName, QStringLiteral("A B"));
    // Code 200 by itself gives none of the three states, so callers cannot assume that exactly one
    // of them is true.
    const TKsefEnrollmentStatus enrollment = TKsefApiClient::ParseEnrollmentStatus(R"({"status":{"code":200}})");
    EXPECT_FALSE(enrollment.IsIssued() || enrollment.IsPending() || enrollment.IsFailed());
}

TEST(KsefApiClientTest, PagingRulesAndArguments)
{
    auto transport = std::make_shared<TScriptedTransport>();
    TKsefApiClient client(QStringLiteral("https://ksef.example/v2"), transport);

    // Page sizes and offsets of the metadata query.
    transport->Answer = [](const TKsefHttpRequest&, int) { return Ok(R"({"invoices":[]})"); };
    // Pairs of asked and sent sizes: 0 selects the default of 250, 5 is raised to the minimum of
    // 10, 1000 is cut to 250, and 100 passes unchanged. The negative offset set below is sent as
    // 0.
    const std::pair<int, int> sizes[] = {{0, 250}, {5, 10}, {1000, 250}, {100, 100}};
    for (const auto& [asked, sent] : sizes) {
        TKsefInvoiceQuery q;
        q.PageSize = asked;
        q.PageOffset = -3;
        client.QueryInvoiceMetadata(QStringLiteral("A"), q);
        EXPECT_TRUE(transport->Requests.last().Url.endsWith(QStringLiteral("/invoices/query/metadata?pageOffset=0&pageSize=%1&sortOrder=Asc").arg(sent)));
    }

    // Collective identifiers: 12 with 2 repeats make one group of 10; 21 distinct make 10, 10 and 1.
    transport->Requests.clear();
    transport->Answer = [](const TKsefHttpRequest&, int) { return Ok(R"({"invoices":[]})"); };
    QStringList twelve;
    for (int i = 0; i < 10; ++i)
        twelve.append(QStringLiteral("id%1").arg(i));
    // These repeat id1 and id2 once trimmed and compared without case. Had they been counted,
    // twelve numbers would need a second request.
    twelve << QStringLiteral(" ID1 ") << QStringLiteral("id2");
    client.GetCollectiveIdInvoices(QStringLiteral("A"), twelve);
    ASSERT_EQ(transport->Requests.size(), 1);
    EXPECT_EQ(QJsonDocument::fromJson(transport->Requests[0].Body).object().value(QStringLiteral("collectiveIdentifierNumbers")).toArray().size(), 10);
    QStringList many;
    for (int i = 0; i < 21; ++i)
        many.append(QStringLiteral("X%1").arg(i));
    transport->Requests.clear();
    client.GetCollectiveIdInvoices(QStringLiteral("A"), many);
    EXPECT_EQ(transport->Requests.size(), 3);

    // A page repeating the token of the page before ends the group.
    transport->Requests.clear();
    // The first page gives the token SAME and the second gives it again, which stops the loop.
    // This script never ends by itself, so without that rule the call would not return. Items are
    // not merged, hence two results from two pages.
    transport->Answer = [](const TKsefHttpRequest&, int) { return Ok(R"({"continuationToken":"SAME","collectiveIdentifiers":[{"collectiveIdentifierNumber":"c"}]})"); };
    EXPECT_EQ(client.GetInvoiceCollectiveIds(QStringLiteral("A"), QStringLiteral(" k-1 ")).size(), 2);
    EXPECT_EQ(transport->Requests.size(), 2);
    EXPECT_TRUE(transport->Requests[0].Url.endsWith(QStringLiteral("/collective-identifiers/ksef/K-1?pageSize=200")));

    // Certificate query: a page with "hasMore" but no items ends it.
    transport->Requests.clear();
    // "hasMore" stays true in every answer, so trusting it alone would repeat the query forever.
    transport->Answer = [](const TKsefHttpRequest&, int) { return Ok(R"({"certificates":[],"hasMore":true})"); };
    EXPECT_TRUE(client.QueryCertificates(QStringLiteral("A"), TKsefCertificateType::kctOffline, QString()).isEmpty());
    EXPECT_EQ(transport->Requests.size(), 1);

    // Arguments refused before any request.
    transport->Requests.clear();
    // The checks below must throw before the transport is touched, which the empty request list at
    // the end confirms.
    EXPECT_EQ(MessageOf([&] { client.DownloadInvoice(QStringLiteral("A"), QStringLiteral(" ")); }), QStringLiteral("Podaj numer KSeF faktury do pobrania."));
    EXPECT_EQ(MessageOf([&] { client.GetInvoiceCollectiveIds(QStringLiteral("A"), QString()); }), QStringLiteral("Podaj numer KSeF faktury."));
    EXPECT_EQ(MessageOf([&] { client.GenerateCollectiveId(QStringLiteral("A"), {TKsefCollectiveIdInvoice()}); }),
              QStringLiteral("Identyfikator zbiorczy obejmuje co najmniej 2 faktury."));
    EXPECT_EQ(MessageOf([&] { client.SendOnlineInvoice(QStringLiteral("A"), QStringLiteral("S"), {}, {}, {}, false, {}); }),
              QStringLiteral("Pusty plik faktury - nie wysłano."));
    QString reference;
    EXPECT_EQ(MessageOf([&] { client.GenerateKsefToken(QStringLiteral("A"), {}, QString(), reference); }),
              QStringLiteral("Podaj uprawnienia tokena KSeF."));
    EXPECT_EQ(MessageOf([&] { client.EnrollCertificate(QStringLiteral("A"), QString(), TKsefCertificateType::kctOffline, {}, 0); }),
              QStringLiteral("Brak wniosku certyfikacyjnego (CSR)."));
    EXPECT_TRUE(transport->Requests.isEmpty());
}

TEST(KsefApiClientTest, BatchPartUploads)
{
    auto transport = std::make_shared<TScriptedTransport>();
    // A part upload succeeds on status 201 with an empty body, so the client must not try to read
    // JSON from it.
    transport->Answer = [](const TKsefHttpRequest&, int) { return Answer(201, {}); };
    TKsefApiClient client(QStringLiteral("https://ksef.example/v2"), transport);
    // The method is matched without case, and POST is sent as POST. PATCH shows that another
    // method is sent as PUT, not refused.
    const std::pair<QString, TKsefHttpMethod> methods[] = {{QStringLiteral("put"), TKsefHttpMethod::khmPut},
                                                           {QStringLiteral("PATCH"), TKsefHttpMethod::khmPut},
                                                           {QStringLiteral("post"), TKsefHttpMethod::khmPost}};
    for (const auto& [method, sent] : methods) {
        TKsefPartUpload upload{1, method, QStringLiteral("https://storage.example/part1?sig=a"), {{QStringLiteral("x-ms-blob-type"), QStringLiteral("BlockBlob")}}};
        client.UploadBatchPart(upload, "data");
        const TKsefHttpRequest& r = transport->Requests.last();
        EXPECT_EQ(r.Method, sent) << method.toStdString();
        // The address must go out unchanged, including its query string, and is not joined to the
        // client's base address.
        EXPECT_EQ(r.Url, upload.Url);
        EXPECT_EQ(r.ContentType, QStringLiteral("application/octet-stream"));
        // The access token belongs to the KSeF API and must not reach the storage address named in
        // the upload.
        EXPECT_TRUE(r.BearerToken.isEmpty());
    }
    // When the upload's own headers name a content type, in whatever case, the client leaves its
    // default out so that the two do not conflict.
    TKsefPartUpload typed{1, QStringLiteral("PUT"), QStringLiteral("https://storage.example/p"), {{QStringLiteral("content-type"), QStringLiteral("application/zip")}}};
    client.UploadBatchPart(typed, "data");
    EXPECT_TRUE(transport->Requests.last().ContentType.isEmpty());
    // Only https, and plain http only to this computer.
    const qsizetype before = transport->Requests.size();
    // Three separate reasons to refuse: plain http to another host, a scheme other than http or
    // https even on the loopback address, and a relative address with no host.
    for (const QString& url : {QStringLiteral("http://storage.example/p"), QStringLiteral("ftp://127.0.0.1/p"), QStringLiteral("relative/p")}) {
        TKsefPartUpload bad{1, QStringLiteral("PUT"), url, {}};
        EXPECT_EQ(MessageOf([&] { client.UploadBatchPart(bad, "data"); }),
                  QStringLiteral("Nieprawidłowa odpowiedź serwera KSeF: niedozwolony adres wysyłki części paczki \"%1\".").arg(url));
    }
    // A refused address must cause no request at all, since the part's data would otherwise
    // already have left.
    EXPECT_EQ(transport->Requests.size(), before);
    client.UploadBatchPart({1, QStringLiteral("PUT"), QStringLiteral("http://127.0.0.1:9/p"), {}}, "data");
    EXPECT_EQ(transport->Requests.size(), before + 1);
}

// The gateway's answers are outside input: mutations of real ones are read or refused with the reader's
// message, never a crash.
TEST(KsefApiParsers, FuzzSeed31Mutations1000OfEachAnswer)
{
    struct TAnswer {
        const char* Name;
        const char* Json;
        // Returns nothing because the parsed value does not matter here, only whether reading
        // finishes or throws.
        std::function<void(const QString&)> Parse;
    };
    // Each seed is a well-formed answer, so light mutations can still be read while heavier ones
    // break the syntax or a required field.
    const TAnswer answers[] = {
        {"stan sesji",
         R"({"status":{"code":200,"description":"Sesja przetworzona"},"invoiceCount":3,"successfulInvoiceCount":3,"upo":{"pages":[{"referenceNumber":"U1","downloadUrl":"https://upo/1"}]}})",
         [](const QString& A) { TKsefApiClient::ParseSessionStatus(A); }},
        {"stan faktury",
         R"({"ordinalNumber":1,"referenceNumber":"R1","ksefNumber":"5260250274-20260504-0100A0B1C2D3-4E","status":{"code":200,"description":"Sukces"}})",
         [](const QString& A) { TKsefApiClient::ParseInvoiceStatus(A); }},
        {"metadane faktur",
         R"j({"hasMore":false,"invoices":[{"ksefNumber":"K1","issueDate":"2025-03-31","netAmount":100.12,"grossAmount":123.15,"formCode":{"value":"FA","systemCode":"FA (3)"},"buyer":{"name":"B","identifier":{"type":"Nip","value":"123"}}}]})j",
         [](const QString& A) { TKsefApiClient::ParseInvoiceMetadataPage(A); }},
        {"faktury sesji",
         R"({"continuationToken":"c1","invoices":[{"ordinalNumber":1,"referenceNumber":"R1","status":{"code":200,"description":"Sukces"}}]})",
         [](const QString& A) {
             // The parser returns the continuation token through a reference, so it needs a
             // variable even though the value is discarded.
             QString token;
             TKsefApiClient::ParseSessionInvoices(A, token);
         }},
    };
    for (const TAnswer& a : answers) {
        // The fixed seed makes a failure repeatable. Mutated bytes may not be valid UTF-8;
        // fromUtf8 replaces bad sequences, so the parser still receives a proper QString.
        const TFuzzTally tally = RunFileFuzz(a.Name, QByteArray(a.Json), 31, 1000, [&](const QByteArray& AData) { a.Parse(QString::fromUtf8(AData)); });
        // Both outcomes must occur. No refusals would mean the mutations never damaged anything
        // important, and no successful reads would mean the seed itself is no longer accepted,
        // leaving the deeper parsing untested.
        EXPECT_GT(tally.Refused, 0) << a.Name;
        EXPECT_GT(tally.Read, 0) << a.Name;
    }
}
