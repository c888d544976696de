/*
 * Speaks to the KSeF web API: it builds JSON requests, sends them through a replaceable transport
 * and reads the answers into records. A call runs from a public client method through the send
 * helpers to the transport's Execute; a failed status becomes an EKsefError with a Polish message,
 * and a good answer goes to a static Parse method. The client stores the base address and the
 * transport but no tokens, so the caller passes them in. Sign-in runs from challenge through
 * authentication and its status to redeemed tokens; a session is opened, fed and closed.
 */
#include "ksef/uKsefApi.h"

#include "ksef/uKsefWinCrypt.h"
#include "platform/net/HttpClient.h"
#include "platform/rtl/Format.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>

#include <algorithm>
#include <cmath>

// ---------------------------------------------------------------------------------------------------------
// Small helpers of the unit

namespace {

// Handed to the HTTP client as the slowest acceptable transfer rate, so a connection that trickles
// data ends before the long overall deadline does.
constexpr int KsefMinBytesPerSecond = 1024;
// Ten minutes, 600000 ms, added by Execute to the connect and response time-outs to form the
// deadline of one whole exchange.
constexpr int KsefTransferAllowanceMs = 10 * 60 * 1000;

// Shifts a to z down by 32, as in 97 "a" to 65 "A", and leaves other characters alone, so "ą"
// stays "ą". The result does not depend on the locale, which matters for identifiers that are
// compared or sent to the server.
QString KsefApiUpperAscii(const QString& AText)
{
    QString r = AText;
    for (QChar& c : r)
        if (c.unicode() >= u'a' && c.unicode() <= u'z')
            c = QChar(static_cast<char16_t>(c.unicode() - 32));
    return r;
}

// Compares by upper-casing both sides, so "post" equals "POST". Blanks are not ignored here;
// callers that expect them trim first.
bool KsefApiSameAscii(const QString& A, const QString& B)
{
    return KsefApiUpperAscii(A) == KsefApiUpperAscii(B);
}

// A value placed into a path: trimmed and percent-encoded as one segment.
QString KsefApiSegment(const QString& AValue)
{
    // The encoding covers "/" too, so "A/1" becomes "A%2F1" and cannot add a path level. The
    // encoded bytes are plain ASCII, which makes the Latin-1 conversion lossless.
    return QString::fromLatin1(QUrl::toPercentEncoding(AValue.trimmed()));
}

// Puts ": " between the two texts when both are present and otherwise returns the one that is not
// empty, so no stray colon appears. The Text methods of the four status records share it.
QString KsefApiJoinTexts(const QString& ADescription, const QString& ADetails)
{
    if (ADetails.isEmpty())
        return ADescription;
    if (ADescription.isEmpty())
        return ADetails;
    return ADescription + QStringLiteral(": ") + ADetails;
}

// A missing member or one of another type gives an empty object, not an error. Callers that must
// tell absence from an empty object test isObject first.
QJsonObject KsefApiObjectMember(const QJsonObject& AObject, const QString& AName)
{
    return AObject.value(AName).toObject();
}

// Just a JSON true counts: a missing member, null, the number 1 and the text "true" read as false.
bool KsefApiIsTrue(const QJsonObject& AObject, const QString& AName)
{
    const QJsonValue v = AObject.value(AName);
    return v.isBool() && v.toBool();
}

// A missing, non-text or blank member gives 0, which the records use for "no date". A text that is
// present but malformed still raises, because ParseDateTime refuses it.
TDateTime KsefApiOptionalDate(const QJsonObject& AObject, const QString& AName)
{
    return TKsefApiClient::ParseDateTime(KsefOptionalString(AObject, AName));
}

// A JSON number read as a four-decimal amount through its binary value, halves to even.
Currency KsefApiAmountHalfEven(const QJsonValue& AValue)
{
    // Missing and null values read as a zero-initialised amount, so an absent amount cannot be
    // told from a real zero afterwards.
    if (!AValue.isDouble())
        return {};
    // Currency counts in ten-thousandths: 123.45 becomes raw 1234500. In the default rounding mode
    // nearbyint sends exact halves to the even neighbour, so 0.03125 gives 312.5 and then raw 312,
    // which is 0.0312.
    return Currency::FromRaw(static_cast<std::int64_t>(std::nearbyint(AValue.toDouble() * 10000.0)));
}

// Plain decimal text of an amount, "." as separator, no more decimals than needed (at most four).
QString KsefApiAmountJson(Currency AAmount)
{
    // Starting from four decimals guarantees a point in the text, so the loop below stops there
    // and cannot eat zeros of the whole part: "100.0000" becomes "100." and then "100", while
    // "1230.5000" becomes "1230.5".
    QString text = AAmount.ToPlainString(4);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

// Builds the "encryption" member shared by online and batch sessions. The symmetric key must
// arrive already encrypted; here the key and the vector are merely Base64 encoded. The public key
// id is left out when empty instead of being sent as an empty text.
QString KsefApiEncryptionJson(const QByteArray& AEncryptedKey, const QByteArray& AIv, const QString& APublicKeyId)
{
    TKsefJsonObject encryption;
    encryption.Str(QStringLiteral("encryptedSymmetricKey"), KsefBase64Encode(AEncryptedKey))
        .Str(QStringLiteral("initializationVector"), KsefBase64Encode(AIv));
    if (!APublicKeyId.isEmpty())
        encryption.Str(QStringLiteral("publicKeyId"), APublicKeyId);
    return encryption.Text();
}

// The form declared when a session is opened. Online and batch sessions both take it from here, so
// a change of form version is made in one place and reaches both.
QString KsefApiFormCodeJson()
{
    TKsefJsonObject form;
    form.Str(QStringLiteral("systemCode"), QStringLiteral("FA (3)"))
        .Str(QStringLiteral("schemaVersion"), QStringLiteral("1-0E"))
        .Str(QStringLiteral("value"), QStringLiteral("FA"));
    return form.Text();
}

// Reads a token object with its expiry. A missing object or an empty token text raises, while a
// missing "validUntil" leaves 0, and IsValidFor then reports the token as expired for present-day
// moments.
TKsefTokenInfo KsefTokenField(const QJsonObject& AObject, const QString& AName)
{
    const QJsonValue v = AObject.value(AName);
    if (!v.isObject())
        throw KsefInvalidResponse(Format(QStringLiteral("brak pola \"%s\"."), AName));
    const QJsonObject token = v.toObject();
    TKsefTokenInfo info;
    info.SetToken(KsefRequiredString(token, QStringLiteral("token")));
    info.ValidUntil = KsefApiOptionalDate(token, QStringLiteral("validUntil"));
    return info;
}

// The "status" object shared by the status answers: its code must be a number.
struct TKsefApiStatus {
    int Code = 0;
    QString Description;
    QString Details;
};

// Reads the code, description and details common to authentication, enrolment, session and invoice
// answers. A missing "status" object has a fixed message; AMissingCode is the caller's message for
// a status without a numeric code.
TKsefApiStatus KsefApiReadStatus(const QJsonObject& AObject, const QString& AMissingCode)
{
    const QJsonValue status = AObject.value(QStringLiteral("status"));
    if (!status.isObject())
        throw KsefInvalidResponse(QStringLiteral("brak pola \"status\"."));
    const QJsonObject st = status.toObject();
    // Checked before reading, because KsefOptionalInt returns 0 for a missing number and that 0
    // would pass for a code sent by the server.
    if (!st.value(QStringLiteral("code")).isDouble())
        throw KsefInvalidResponse(AMissingCode);
    return {static_cast<int>(KsefOptionalInt(st, QStringLiteral("code"))), KsefOptionalString(st, QStringLiteral("description")),
            KsefDetailsText(st.value(QStringLiteral("details")))};
}

// Reads one invoice's status, for a single answer and for the items of a session listing alike, so
// both give the same fields. Just the status code is mandatory; the other members fall back to
// empty, 0 or no date.
TKsefInvoiceStatus KsefApiInvoiceStatus(const QJsonObject& AObject)
{
    TKsefInvoiceStatus s;
    s.ReferenceNumber = KsefOptionalString(AObject, QStringLiteral("referenceNumber"));
    s.InvoiceNumber = KsefOptionalString(AObject, QStringLiteral("invoiceNumber"));
    s.KsefNumber = KsefOptionalString(AObject, QStringLiteral("ksefNumber"));
    s.AcquisitionDate = KsefApiOptionalDate(AObject, QStringLiteral("acquisitionDate"));
    s.InvoicingDate = KsefApiOptionalDate(AObject, QStringLiteral("invoicingDate"));
    s.InvoiceHash = KsefOptionalString(AObject, QStringLiteral("invoiceHash"));
    s.InvoiceFileName = KsefOptionalString(AObject, QStringLiteral("invoiceFileName"));
    s.OrdinalNumber = static_cast<int>(KsefOptionalInt(AObject, QStringLiteral("ordinalNumber")));
    const TKsefApiStatus status = KsefApiReadStatus(AObject, QStringLiteral("brak kodu stanu faktury."));
    s.Code = status.Code;
    s.Description = status.Description;
    s.Details = status.Details;
    // The extensions sit inside the same "status" object, but TKsefApiStatus does not carry them,
    // so the object is fetched again here. KsefApiReadStatus has already proved that it exists.
    const QJsonValue ext = AObject.value(QStringLiteral("status")).toObject().value(QStringLiteral("extensions"));
    if (ext.isObject())
        s.OriginalKsefNumber = KsefOptionalString(ext.toObject(), QStringLiteral("originalKsefNumber"));
    return s;
}

// A continuation token already seen ends a listing: the server would only repeat itself.
bool KsefApiNextToken(QSet<QString>& ASeen, const QString& AToken, int APage)
{
    // APage counts from 1 and is the page just read, so a listing stops after MaxListPages
    // requests even when the server keeps issuing fresh tokens. False means stop.
    if (AToken.isEmpty() || ASeen.contains(AToken) || APage >= TKsefApiClient::MaxListPages)
        return false;
    // Recorded when the token is accepted for the next request; a later page that returns the same
    // token then ends the listing.
    ASeen.insert(AToken);
    return true;
}

bool KsefApiIsLoopbackHost(const QString& AHost)
{
    // Tests literal hosts, without resolving names: another address of the 127 range is not
    // accepted. The IPv6 form has no brackets because QUrl::host returns it without them.
    return AHost == QLatin1String("127.0.0.1") || AHost == QLatin1String("::1") ||
           AHost.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------
// Headers, JSON helpers

void AddKsefHttpHeader(TKsefHttpHeaders& AHeaders, const TKsefHttpHeader& AHeader)
{
    AHeaders.append(AHeader);
}

// Returns the first header whose name matches without regard to ASCII letter case. An absent
// header and one with an empty value both give an empty string.
QString KsefHeaderValue(const TKsefHttpHeaders& AHeaders, const QString& AName)
{
    for (const TKsefHttpHeader& h : AHeaders)
        if (KsefApiSameAscii(h.Name, AName))
            return h.Value;
    return {};
}

QString KsefJsonString(const QString& AValue)
{
    QString r;
    r.reserve(AValue.size() + 2);
    r.append(QLatin1Char('"'));
    for (QChar c : AValue) {
        const char16_t u = c.unicode();
        if (u == u'"')
            r.append(QStringLiteral("\\\""));
        else if (u == u'\\')
            r.append(QStringLiteral("\\\\"));
        else if (u < 32 || u > 127)
            r.append(QStringLiteral("\\u%1").arg(static_cast<uint>(u), 4, 16, QLatin1Char('0')));
        else
            r.append(c);
    }
    r.append(QLatin1Char('"'));
    return r;
}

// The member writer behind Str, Int, Bool and StrArray. AJson must already be valid JSON, because
// it goes in unchanged; the name is escaped. Members keep the order of the calls and a repeated
// name is written twice. Returning the object allows chained calls.
TKsefJsonObject& TKsefJsonObject::Raw(const QString& AName, const QString& AJson)
{
    // An empty body means this is the first member, so no comma goes before it.
    if (!FBody.isEmpty())
        FBody.append(QLatin1Char(','));
    FBody.append(KsefJsonString(AName));
    FBody.append(QLatin1Char(':'));
    FBody.append(AJson);
    return *this;
}

TKsefJsonObject& TKsefJsonObject::Str(const QString& AName, const QString& AValue) { return Raw(AName, KsefJsonString(AValue)); }
TKsefJsonObject& TKsefJsonObject::Int(const QString& AName, qint64 AValue) { return Raw(AName, QString::number(AValue)); }
TKsefJsonObject& TKsefJsonObject::Bool(const QString& AName, bool AValue)
{
    return Raw(AName, AValue ? QStringLiteral("true") : QStringLiteral("false"));
}

// An empty list is written as [], not left out; a caller that wants the member omitted must not
// call this.
TKsefJsonObject& TKsefJsonObject::StrArray(const QString& AName, const QStringList& AValues)
{
    QStringList items;
    for (const QString& v : AValues)
        items.append(KsefJsonString(v));
    return Raw(AName, QLatin1Char('[') + items.join(QLatin1Char(',')) + QLatin1Char(']'));
}

// Adds the braces at the moment of reading, so the object can still grow afterwards. Without
// members the result is {}.
QString TKsefJsonObject::Text() const
{
    return QLatin1Char('{') + FBody + QLatin1Char('}');
}

// Builds the error without throwing it, so the throw stays visible at the caller. HTTP status and
// KSeF code are 0, because the request itself succeeded and it is the content that cannot be used.
EKsefError KsefInvalidResponse(const QString& AText)
{
    return EKsefError(QStringLiteral("Nieprawidłowa odpowiedź serwera KSeF: ") + AText, 0, 0, QString());
}

QJsonObject KsefParseObject(const QString& AText)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(AText.toUtf8(), &error);
    // An empty text, broken JSON and a top-level array or value are refused alike, so the Parse
    // methods can rely on having an object.
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        throw KsefInvalidResponse(QStringLiteral("oczekiwano obiektu JSON."));
    return doc.object();
}

// An empty text counts as missing. This guards the values that later calls depend on, such as
// reference numbers and tokens.
QString KsefRequiredString(const QJsonObject& AObject, const QString& AName)
{
    const QJsonValue v = AObject.value(AName);
    if (!v.isString() || v.toString().isEmpty())
        throw KsefInvalidResponse(Format(QStringLiteral("brak pola \"%s\"."), AName));
    return v.toString();
}

// Gives an empty string for a missing member and for one of another type, so a number under this
// name is dropped, not converted.
QString KsefOptionalString(const QJsonObject& AObject, const QString& AName)
{
    const QJsonValue v = AObject.value(AName);
    return v.isString() ? v.toString() : QString();
}

// Returns 0 for a missing or non-numeric member, so callers for whom 0 is meaningful must check
// the type themselves. The value passes through a double, which holds whole numbers exactly up to
// 2^53.
qint64 KsefOptionalInt(const QJsonObject& AObject, const QString& AName)
{
    const QJsonValue v = AObject.value(AName);
    if (!v.isDouble())
        return 0;
    // A fraction is cut off; values beyond the 64-bit range read as 0.
    const double d = v.toDouble();
    // The bound lies just below 2^63, about 9.22e18; casting a double outside the target range to
    // an integer is undefined behaviour in C++, and so is casting a NaN or an infinity.
    if (!std::isfinite(d) || std::fabs(d) >= 9.2e18)
        return 0;
    return static_cast<qint64>(d);
}

// Flattens a "details" array into one line joined with "; ". Nested objects and arrays are kept as
// compact JSON, so ["x", {"a":1}] gives x; {"a":1}. Blank items are skipped, and a value that is
// not an array gives an empty text.
QString KsefDetailsText(const QJsonValue& AValue)
{
    if (!AValue.isArray())
        return {};
    QStringList parts;
    for (const QJsonValue& item : AValue.toArray()) {
        QString text;
        if (item.isString())
            text = item.toString();
        else if (item.isObject())
            text = QString::fromUtf8(QJsonDocument(item.toObject()).toJson(QJsonDocument::Compact));
        else if (item.isArray())
            text = QString::fromUtf8(QJsonDocument(item.toArray()).toJson(QJsonDocument::Compact));
        else if (item.isBool())
            text = item.toBool() ? QStringLiteral("true") : QStringLiteral("false");
        else if (item.isDouble())
            text = QString::number(item.toDouble(), 'g', 17);
        else if (item.isNull())
            text = QStringLiteral("null");
        text = text.trimmed();
        if (!text.isEmpty())
            parts.append(text);
    }
    return parts.join(QStringLiteral("; "));
}

// ---------------------------------------------------------------------------------------------------------
// Transport

namespace {

// Composes the message for a request that got no answer. The hint about antivirus or firewall
// interception is added when the caller knows the secure channel failed, or when the details
// contain one of the listed words.
QString KsefConnectionMessage(const QString& ADetails, bool ASecureChannelFailed)
{
    QString message = QStringLiteral("Nie można połączyć się z Krajowym Systemem e-Faktur (KSeF). Sprawdź połączenie z internetem.");
    const QString lower = ADetails.toLower();
    // Starts from the caller's knowledge, and the word search can turn it on but not off. The
    // search is needed for ConnectionErrorMessage, which has nothing but the details text to judge
    // by.
    bool secure = ASecureChannelFailed;
    for (const char* word : {"certyfikat", "certificate", "ssl", "tls", "secur", "zabezpiecz", "12175"})
        secure = secure || lower.contains(QLatin1String(word));
    if (secure)
        message += QStringLiteral(" Połączenie szyfrowane zostało odrzucone - program antywirusowy lub zapora może "
                                  "przechwytywać połączenia HTTPS.");
    if (!ADetails.trimmed().isEmpty())
        message += QStringLiteral(" Szczegóły: ") + ADetails.trimmed();
    return message;
}

} // namespace

// For callers that have just an error text: whether encryption was the cause is then decided from
// the words in it.
QString TKsefHttpTransport::ConnectionErrorMessage(const QString& ADetails)
{
    return KsefConnectionMessage(ADetails, false);
}

// Translates a KSeF request into one of the general HTTP client and the answer back. It does not
// judge the status code: an answer with an error status is returned like any other, and the API
// client decides. Failures of the connection itself are raised as EKsefConnectionError.
TKsefHttpResponse TKsefHttpTransport::Execute(const TKsefHttpRequest& ARequest)
{
    THttpRequest request;
    // The body is copied for PUT and POST alone, so one set on a GET or DELETE request is not
    // sent.
    switch (ARequest.Method) {
    case TKsefHttpMethod::khmGet:
        request.Method = "GET";
        break;
    case TKsefHttpMethod::khmDelete:
        request.Method = "DELETE";
        break;
    case TKsefHttpMethod::khmPut:
        request.Method = "PUT";
        request.Body = ARequest.Body;
        break;
    case TKsefHttpMethod::khmPost:
        request.Method = "POST";
        request.Body = ARequest.Body;
        break;
    }
    // Strict mode makes Qt reject a malformed address instead of repairing it. The path segments
    // have already been percent-encoded by KsefApiSegment.
    request.Url = QUrl(ARequest.Url, QUrl::StrictMode);
    // The response time-out limits silence and a trickle (under 1 KB/s); a large package may take longer than
    // both time-outs, so the whole exchange gets a generous deadline of its own, never none.
    request.ConnectTimeoutMs = FConnectionTimeout > 0 ? FConnectionTimeout : 15000;
    // Zero or a negative setting means the default, so a time-out cannot be switched off this way.
    request.ResponseTimeoutMs = FResponseTimeout > 0 ? FResponseTimeout : 60000;
    request.MinBytesPerSecond = KsefMinBytesPerSecond;
    // With the defaults this is 15000 + 60000 + 600000 = 675000 ms, or 11 minutes 15 seconds.
    request.DeadlineMs = request.ConnectTimeoutMs + request.ResponseTimeoutMs + KsefTransferAllowanceMs;
    request.UserAgent = "QEV Software";
    request.Headers.append({"Accept", ARequest.Accept.isEmpty() ? QByteArray("application/json") : ARequest.Accept.toUtf8()});
    if (!ARequest.BearerToken.isEmpty())
        request.Headers.append({"Authorization", "Bearer " + ARequest.BearerToken.toUtf8()});
    // Appended without looking for duplicates among the headers set above or the content type
    // below, so a caller that supplies its own Content-Type must leave ContentType empty, as
    // UploadBatchPart does.
    for (const TKsefHttpHeader& h : ARequest.Headers)
        request.Headers.append({h.Name.toUtf8(), h.Value.toUtf8()});
    if (!ARequest.ContentType.isEmpty())
        request.Headers.append({"Content-Type", ARequest.ContentType.toUtf8()});

    THttpResponse answer;
    // TLS failures have a handler of their own, placed first, so that their message carries the
    // hint about intercepted connections; other transport failures get it when their text points
    // that way.
    try {
        answer = THttpClient::Send(request);
    } catch (const ENetTlsError& e) {
        // The secure channel failed, as the Windows error 12175 reports it.
        throw EKsefConnectionError(KsefConnectionMessage(e.Message(), true));
    } catch (const ENetTransportError& e) {
        throw EKsefConnectionError(KsefConnectionMessage(e.Message(), false));
    }
    TKsefHttpResponse response;
    response.StatusCode = answer.Status;
    // Keeps the media type without its parameters: "application/json; charset=utf-8" becomes
    // "application/json".
    response.ContentType = QString::fromUtf8(answer.Header("Content-Type").split(';').value(0)).trimmed();
    response.Body = answer.Body;
    bool ok = false;
    // Understands the form in seconds, "30" giving 30. The date form that HTTP also allows fails
    // the conversion and gives 0, which the rate limit message treats as "try again later".
    const int retry = QString::fromLatin1(answer.Header("Retry-After")).trimmed().toInt(&ok);
    response.RetryAfter = ok && retry > 0 ? retry : 0;
    return response;
}

// ---------------------------------------------------------------------------------------------------------
// Client: construction, helpers, errors, dates

TKsefApiClient::TKsefApiClient(const QString& ABaseUrl, IKsefTransportPtr ATransport)
{
    QString url = ABaseUrl.trimmed();
    if (url.isEmpty())
        throw EArgumentException(QStringLiteral("Klient KSeF wymaga adresu API środowiska."));
    // The request paths begin with "/", so trailing slashes are removed here to keep a double
    // slash out of the joined address; "/v2//" at the end becomes "/v2".
    while (url.endsWith(QLatin1Char('/')))
        url.chop(1);
    FBaseUrl = url;
    // Without a transport from the caller the client makes a real HTTP one. Passing another
    // implementation lets the same client code run without the network.
    FTransport = ATransport ? std::move(ATransport) : std::make_shared<TKsefHttpTransport>();
}

// Takes the base address from the environment's record, so callers choose an environment and do
// not handle addresses.
std::unique_ptr<TKsefApiClient> TKsefApiClient::ForEnvironment(TKsefEnvironment AEnvironment, IKsefTransportPtr ATransport)
{
    return std::make_unique<TKsefApiClient>(KsefEnvironmentInfo(AEnvironment).ApiBaseUrl, std::move(ATransport));
}

// The general send path for bodies of any type. Empty token, content type or accept texts mean
// "not given": TKsefHttpTransport then omits the first two headers and asks for JSON. Returns just
// successful answers; for the rest RaiseFromResponse throws.
TKsefHttpResponse TKsefApiClient::SendRequest(TKsefHttpMethod AMethod, const QString& APath, const QByteArray& ABody,
                                              const QString& AContentType, const QString& ABearerToken, const QString& AAccept)
{
    TKsefHttpRequest request;
    request.Method = AMethod;
    request.Url = FBaseUrl + APath;
    request.Body = ABody;
    request.ContentType = AContentType;
    request.BearerToken = ABearerToken;
    request.Accept = AAccept;
    const TKsefHttpResponse response = FTransport->Execute(request);
    if (!response.IsSuccess())
        RaiseFromResponse(response);
    return response;
}

// A null object sends the request with neither body nor content type, whereas an object without
// members still sends {} as JSON. Returns the text of the answer.
QString TKsefApiClient::SendJson(TKsefHttpMethod AMethod, const QString& APath, const TKsefJsonObject* AObject,
                                 const QString& ABearerToken)
{
    if (!AObject)
        return SendRequest(AMethod, APath, {}, {}, ABearerToken, {}).Text();
    return SendRequest(AMethod, APath, AObject->Text().toUtf8(), QStringLiteral("application/json"), ABearerToken, {}).Text();
}

// Like SendJson, but for a body that is ready JSON text, and with room for a continuation token.
// The token travels as a header, so the path and body stay the same from page to page.
QString TKsefApiClient::SendText(TKsefHttpMethod AMethod, const QString& APath, const QString& ABody, const QString& ABearerToken,
                                 const QString& AContinuationToken)
{
    TKsefHttpRequest request;
    request.Method = AMethod;
    request.Url = FBaseUrl + APath;
    // An empty body is sent without a content type, which suits the GET listings that use this
    // method.
    if (!ABody.isEmpty()) {
        request.Body = ABody.toUtf8();
        request.ContentType = QStringLiteral("application/json");
    }
    request.BearerToken = ABearerToken;
    if (!AContinuationToken.isEmpty())
        AddKsefHttpHeader(request.Headers, {QStringLiteral("x-continuation-token"), AContinuationToken});
    const TKsefHttpResponse response = FTransport->Execute(request);
    if (!response.IsSuccess())
        RaiseFromResponse(response);
    return response.Text();
}

// Turns an error answer into an exception object without throwing it. It gathers texts from the
// several error layouts it knows, merges them into a summary and picks the sentence by HTTP
// status. A body that is not a JSON object, such as a proxy's HTML page, adds nothing, and the
// sentence then ends with a full stop.
std::unique_ptr<EKsefError> TKsefApiClient::ErrorFromResponse(const TKsefHttpResponse& AResponse)
{
    QString descriptions;
    QString details;
    int code = 0;
    // Collects descriptions and details separately, joined with "; ", and ignores blank texts, so
    // no empty separators show up in the message.
    auto add = [&](const QString& ADescription, const QString& ADetails) {
        const QString d = ADescription.trimmed();
        if (!d.isEmpty())
            descriptions += (descriptions.isEmpty() ? QString() : QStringLiteral("; ")) + d;
        const QString t = ADetails.trimmed();
        if (!t.isEmpty())
            details += (details.isEmpty() ? QString() : QStringLiteral("; ")) + t;
    };
    const QJsonDocument doc = QJsonDocument::fromJson(AResponse.Body);
    if (doc.isObject()) {
        const QJsonObject root = doc.object();
        const QJsonValue exception = root.value(QStringLiteral("exception"));
        // First layout: a list of exceptions inside "exception". The first code that is not 0 is
        // kept for the error, while the texts of later items are still added.
        if (exception.isObject() && exception.toObject().value(QStringLiteral("exceptionDetailList")).isArray()) {
            for (const QJsonValue& item : exception.toObject().value(QStringLiteral("exceptionDetailList")).toArray()) {
                if (!item.isObject())
                    continue;
                const QJsonObject o = item.toObject();
                if (code == 0)
                    code = static_cast<int>(KsefOptionalInt(o, QStringLiteral("exceptionCode")));
                add(KsefOptionalString(o, QStringLiteral("exceptionDescription")), KsefDetailsText(o.value(QStringLiteral("details"))));
            }
        }
        // Second layout: a top-level "errors" array with shorter member names. A code found in the
        // first layout has precedence, because the code is filled just while it is 0.
        if (root.value(QStringLiteral("errors")).isArray()) {
            for (const QJsonValue& item : root.value(QStringLiteral("errors")).toArray()) {
                if (!item.isObject())
                    continue;
                const QJsonObject o = item.toObject();
                if (code == 0)
                    code = static_cast<int>(KsefOptionalInt(o, QStringLiteral("code")));
                add(KsefOptionalString(o, QStringLiteral("description")), KsefDetailsText(o.value(QStringLiteral("details"))));
            }
        }
        // "detail" and then "title" are fallbacks: each is used when nothing before it gave a
        // description, so a general title does not repeat a precise error.
        if (descriptions.isEmpty())
            add(KsefOptionalString(root, QStringLiteral("detail")), {});
        if (descriptions.isEmpty())
            add(KsefOptionalString(root, QStringLiteral("title")), {});
        // Not a fallback: the texts of a "status" object are added to what was found before. Its
        // code is not taken over.
        if (root.value(QStringLiteral("status")).isObject()) {
            const QJsonObject st = root.value(QStringLiteral("status")).toObject();
            add(KsefOptionalString(st, QStringLiteral("description")), KsefDetailsText(st.value(QStringLiteral("details"))));
        }
    }
    // Details go in parentheses after the descriptions: "A; B" with details "x" gives "A; B (x)".
    // With no description the details stand alone.
    QString summary = descriptions;
    if (!details.isEmpty())
        summary = summary.isEmpty() ? details : summary + QStringLiteral(" (") + details + QLatin1Char(')');
    // The ending supplies the punctuation, so the sentences below carry none: either "." or ": "
    // and the summary.
    const QString ending = summary.isEmpty() ? QStringLiteral(".") : QStringLiteral(": ") + summary;
    const int status = AResponse.StatusCode;
    QString message;
    switch (status) {
    case 400:
        message = QStringLiteral("KSeF odrzucił żądanie") + ending;
        break;
    case 401:
        message = QStringLiteral("Brak uwierzytelnienia w KSeF lub token dostępu wygasł") + ending;
        break;
    case 403:
        message = QStringLiteral("Brak uprawnień w KSeF do tej operacji") + ending;
        break;
    case 404:
        message = QStringLiteral("Nie znaleziono zasobu w KSeF") + ending;
        break;
    case 410:
        message = QStringLiteral("Operacja w KSeF jest już niedostępna (wygasła)") + ending;
        break;
    // The rate limit has its own exception class with the waiting time, so a caller can pause and
    // repeat. The message names the seconds when they are known, and the method returns here, past
    // the general error below.
    case 429: {
        const QString wait = AResponse.RetryAfter >= 1 ? Format(QStringLiteral("spróbuj ponownie za %d s."), AResponse.RetryAfter)
                                                        : QStringLiteral("spróbuj ponownie później.");
        message = QStringLiteral("Przekroczono limit zapytań do KSeF - ") + wait + (summary.isEmpty() ? QString() : QLatin1Char(' ') + summary);
        return std::make_unique<EKsefRateLimit>(message, AResponse.RetryAfter, details);
    }
    // Other statuses split at 500: below it, as with 409, the bare HTTP code is named; from 500 up
    // the text asks the user to try again later.
    default:
        if (status < 500)
            message = Format(QStringLiteral("KSeF zwrócił błąd HTTP %d"), status) + ending;
        else
            message = Format(QStringLiteral("Błąd serwera KSeF (HTTP %d) - spróbuj ponownie później"), status) + ending;
        break;
    }
    return std::make_unique<EKsefError>(message, status, code, details);
}

void TKsefApiClient::RaiseFromResponse(const TKsefHttpResponse& AResponse)
{
    // Raised as its own class, so a caller can catch the rate limit apart from other errors.
    const std::unique_ptr<EKsefError> error = ErrorFromResponse(AResponse);
    // Throwing through the base pointer would copy just the EKsefError part of the object and lose
    // the derived class with its waiting time, hence the cast and the separate throw.
    if (const auto* rateLimit = dynamic_cast<const EKsefRateLimit*>(error.get()))
        throw *rateLimit;
    throw *error;
}

// Writes the moment with milliseconds and a "Z", for example 2025-03-01T08:05:09.007Z. No time
// zone conversion takes place, so the caller must pass UTC; a local time would be labelled as UTC
// and shift the query or validity date.
QString TKsefApiClient::FormatDateTime(TDateTime AUtcTime)
{
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, ms = 0;
    DecodeDate(AUtcTime, y, mo, d);
    DecodeTime(AUtcTime, h, mi, s, ms);
    return QString::asprintf("%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", y, mo, d, h, mi, s, ms);
}

// Reads an ISO 8601 time and returns it as UTC. An empty text gives 0, the "no date" value; a text
// that cannot be read raises.
TDateTime TKsefApiClient::ParseDateTime(const QString& AText)
{
    QString text = AText.trimmed();
    if (text.isEmpty())
        return 0;
    // The fraction is brought to exactly three digits before Qt reads it, since a server may send
    // more or fewer digits than milliseconds need.
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    if (dot > 0) {
        qsizetype end = dot + 1;
        // Stops at the first character that is not an ASCII digit, so a "Z" or an offset after the
        // fraction is kept.
        while (end < text.size() && text[end].isDigit() && text[end].unicode() < 128)
            ++end;
        // Padding comes before cutting: ".5Z" becomes ".500Z" and ".1234567+02:00" becomes
        // ".123+02:00". Surplus digits are cut, not rounded, so a time cannot spill into the next
        // second.
        const QString digits = (text.mid(dot + 1, end - dot - 1) + QStringLiteral("000")).left(3);
        text = text.left(dot) + QLatin1Char('.') + digits + text.mid(end);
    }
    QDateTime value = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!value.isValid())
        throw KsefInvalidResponse(Format(QStringLiteral("nieprawidłowa data \"%s\"."), AText));
    // A time without "Z" or an offset is taken as UTC, as KSeF exchanges every time.
    if (value.timeSpec() == Qt::LocalTime)
        value = QDateTime(value.date(), value.time(), Qt::UTC);
    // An offset is resolved here: 10:00 with +02:00 becomes 08:00, and the date moves along when
    // midnight is crossed.
    const QDateTime utc = value.toUTC();
    const QDate date = utc.date();
    const QTime time = utc.time();
    // TDateTime holds days, with the time of day as a fraction, so the two parts are added.
    return EncodeDate(date.year(), date.month(), date.day()) + EncodeTime(time.hour(), time.minute(), time.second(), time.msec());
}

// ---------------------------------------------------------------------------------------------------------
// Records of authentication, tokens and certificates

QString KsefContextKindText(TKsefContextKind AKind)
{
    switch (AKind) {
    case TKsefContextKind::kckNip:
        return QStringLiteral("Nip");
    case TKsefContextKind::kckInternalId:
        return QStringLiteral("InternalId");
    case TKsefContextKind::kckNipVatUe:
        return QStringLiteral("NipVatUe");
    }
    return {};
}

// Normalises a tax number typed by a user: "PL 123-456-78-90" loses hyphens and spaces, then the
// prefix, and becomes "1234567890". The prefix is found in either letter case. Neither digits nor
// length are checked, and Kind keeps its initial value.
TKsefContextIdentifier TKsefContextIdentifier::FromNip(const QString& ANip)
{
    TKsefContextIdentifier id;
    QString value = ANip;
    value.remove(QLatin1Char('-'));
    value.remove(QLatin1Char(' '));
    value = value.trimmed();
    // Tested after the spaces and hyphens are gone, so that "P L" or "PL-" at the start is
    // recognised as well.
    if (KsefApiUpperAscii(value).startsWith(QLatin1String("PL")))
        value = value.mid(2);
    id.Value = value;
    return id;
}

// Both ends of the period belong to it. A ValidTo of 0 means no end date, which is what
// ParsePublicKeys leaves when the answer has none. A key without content is not valid at any
// moment.
bool TKsefPublicKey::IsValidAt(TDateTime AMoment) const
{
    return !IsEmpty() && AMoment >= ValidFrom && (ValidTo == 0 || AMoment <= ValidTo);
}

// Finds the key for a purpose among those valid at the moment and prefers the latest ValidFrom, so
// a newly issued key takes over while the older one is still valid. With equal dates the earlier
// entry in the list stays.
bool FindKsefPublicKey(const TKsefPublicKeys& AKeys, TKsefKeyUsage AUsage, TDateTime AMoment, TKsefPublicKey& AKey)
{
    // Cleared first, so a caller that ignores the result does not go on with a key from a previous
    // search.
    AKey = TKsefPublicKey();
    bool found = false;
    for (const TKsefPublicKey& key : AKeys) {
        if (!key.Usages.contains(AUsage) || !key.IsValidAt(AMoment))
            continue;
        if (!found || key.ValidFrom > AKey.ValidFrom) {
            AKey = key;
            found = true;
        }
    }
    return found;
}

int KsefPublicKeyCount(const TKsefPublicKeys& AKeys) { return static_cast<int>(AKeys.size()); }
void AddKsefPublicKey(TKsefPublicKeys& AKeys, const TKsefPublicKey& AKey) { AKeys.append(AKey); }

// Tells whether the token will still be valid ASeconds after the moment, which allows a renewal
// before it runs out. Seconds become days: 60 / 86400 is about 0.00069. A token ending exactly at
// that point counts as expired.
bool TKsefTokenInfo::IsValidFor(TDateTime AMoment, int ASeconds) const
{
    return !IsEmpty() && ValidUntil > AMoment + static_cast<double>(ASeconds) / 86400.0;
}

QString TKsefAuthStatus::Text() const { return KsefApiJoinTexts(Description, Details); }
QString TKsefEnrollmentStatus::Text() const { return KsefApiJoinTexts(Description, Details); }
QString TKsefInvoiceStatus::Text() const { return KsefApiJoinTexts(Description, Details); }
QString TKsefSessionStatus::Text() const { return KsefApiJoinTexts(Description, Details); }

QString KsefCertificateTypeText(TKsefCertificateType AType)
{
    return AType == TKsefCertificateType::kctOffline ? QStringLiteral("Offline") : QStringLiteral("Authentication");
}

// Anything other than "Offline", an empty or unknown text included, is taken as an authentication
// certificate, so new types from the server do not raise here.
TKsefCertificateType KsefCertificateTypeFromText(const QString& AText)
{
    return KsefApiSameAscii(AText.trimmed(), QStringLiteral("Offline")) ? TKsefCertificateType::kctOffline
                                                                          : TKsefCertificateType::kctAuthentication;
}

void AddKsefIssuedCertificate(TKsefIssuedCertificates& AList, const TKsefIssuedCertificate& AItem) { AList.append(AItem); }

// Trims the wanted serial number but not the stored ones, and ignores letter case, as hexadecimal
// digits may come in either. Returns -1 when nothing matches.
int IndexOfKsefIssuedCertificate(const TKsefIssuedCertificates& AList, const QString& ASerialNumber)
{
    const QString serial = ASerialNumber.trimmed();
    for (qsizetype i = 0; i < AList.size(); ++i)
        if (KsefApiSameAscii(AList[i].SerialNumber, serial))
            return static_cast<int>(i);
    return -1;
}

int KsefCertificateListCount(const TKsefCertificateList& AList) { return static_cast<int>(AList.size()); }
void AddKsefCertificateListItem(TKsefCertificateList& AList, const TKsefCertificateListItem& AItem) { AList.append(AItem); }

// ---------------------------------------------------------------------------------------------------------
// Sign-in, tokens and certificates

TKsefPublicKeys TKsefApiClient::GetPublicKeys()
{
    return ParsePublicKeys(SendJson(TKsefHttpMethod::khmGet, QStringLiteral("/security/public-key-certificates"), nullptr, {}));
}

// The first step of a sign-in: its challenge text goes into the authentication request that
// follows. Sent as a POST without a body.
TKsefChallenge TKsefApiClient::Challenge()
{
    return ParseChallenge(SendJson(TKsefHttpMethod::khmPost, QStringLiteral("/auth/challenge"), nullptr, {}));
}

// Starts a sign-in with a KSeF token that the caller has already encrypted; here it is just Base64
// encoded. APublicKeyId names the key used and is omitted when empty. The result holds a reference
// number and a temporary token for GetAuthStatus and RedeemTokens, not yet an access token.
TKsefAuthInit TKsefApiClient::AuthenticateWithToken(const QString& AChallenge, const TKsefContextIdentifier& AContext,
                                                    const QByteArray& AEncryptedToken, const QString& APublicKeyId)
{
    TKsefJsonObject context;
    context.Str(QStringLiteral("type"), KsefContextKindText(AContext.Kind)).Str(QStringLiteral("value"), AContext.Value);
    TKsefJsonObject body;
    body.Str(QStringLiteral("challenge"), AChallenge)
        .Obj(QStringLiteral("contextIdentifier"), context)
        .Str(QStringLiteral("encryptedToken"), KsefBase64Encode(AEncryptedToken));
    if (!APublicKeyId.isEmpty())
        body.Str(QStringLiteral("publicKeyId"), APublicKeyId);
    return ParseAuthInit(SendJson(TKsefHttpMethod::khmPost, QStringLiteral("/auth/ksef-token"), &body, {}));
}

// Starts a sign-in with a signed XML document in place of an encrypted token; the result is used
// in the same way. The document goes out unchanged as UTF-8, since altering signed content would
// break its signature.
TKsefAuthInit TKsefApiClient::AuthenticateWithXades(const QString& ASignedXml, bool AVerifyCertificateChain)
{
    QString path = QStringLiteral("/auth/xades-signature");
    if (AVerifyCertificateChain)
        path += QStringLiteral("?verifyCertificateChain=true");
    return ParseAuthInit(
        SendRequest(TKsefHttpMethod::khmPost, path, ASignedXml.toUtf8(), QStringLiteral("application/xml"), {}, {}).Text());
}

// Asks how a started sign-in is going. The bearer here is the temporary authentication token from
// the start of the sign-in, not an access token.
TKsefAuthStatus TKsefApiClient::GetAuthStatus(const QString& AReferenceNumber, const QString& AAuthenticationToken)
{
    return ParseAuthStatus(
        SendJson(TKsefHttpMethod::khmGet, QStringLiteral("/auth/") + KsefApiSegment(AReferenceNumber), nullptr, AAuthenticationToken));
}

// Exchanges the authentication token for the access and refresh tokens. Sensible after
// GetAuthStatus has reported success.
TKsefTokens TKsefApiClient::RedeemTokens(const QString& AAuthenticationToken)
{
    return ParseTokens(SendJson(TKsefHttpMethod::khmPost, QStringLiteral("/auth/token/redeem"), nullptr, AAuthenticationToken));
}

// The refresh token takes the bearer's place and no body is sent. The answer brings a new access
// token alone, so the caller goes on using the refresh token it has.
TKsefTokenInfo TKsefApiClient::RefreshAccessToken(const QString& ARefreshToken)
{
    return ParseTokenRefresh(SendJson(TKsefHttpMethod::khmPost, QStringLiteral("/auth/token/refresh"), nullptr, ARefreshToken));
}

// The answer's content is ignored; a refusal by the server still raises through SendJson.
void TKsefApiClient::RevokeCurrentSession(const QString& AAccessToken)
{
    SendJson(TKsefHttpMethod::khmDelete, QStringLiteral("/auth/sessions/current"), nullptr, AAccessToken);
}

QString TKsefApiClient::KsefTokenJson(const QStringList& APermissions, const QString& ADescription)
{
    QStringList permissions;
    for (const QString& p : APermissions)
        permissions.append(p.trimmed());
    TKsefJsonObject body;
    body.StrArray(QStringLiteral("permissions"), permissions).Str(QStringLiteral("description"), ADescription.trimmed());
    return body.Text();
}

// Creates a KSeF token for later sign-ins. It returns the token as a TKsefSecret and gives its
// reference number, which GetKsefTokenStatus and RevokeKsefToken need, through AReferenceNumber.
TKsefSecret TKsefApiClient::GenerateKsefToken(const QString& AAccessToken, const QStringList& APermissions,
                                             const QString& ADescription, QString& AReferenceNumber)
{
    // Refused before anything is sent, because a token without permissions would serve no purpose.
    if (APermissions.isEmpty())
        throw EArgumentException(QStringLiteral("Podaj uprawnienia tokena KSeF."));
    const QJsonObject answer = KsefParseObject(
        SendText(TKsefHttpMethod::khmPost, QStringLiteral("/tokens"), KsefTokenJson(APermissions, ADescription), AAccessToken, {}));
    // Stored before the token text is read, so if that text is missing and raises, the caller
    // still has the reference of the created token.
    AReferenceNumber = KsefRequiredString(answer, QStringLiteral("referenceNumber"));
    return TKsefSecret::FromString(KsefRequiredString(answer, QStringLiteral("token")));
}

// Returns the server's own status word untranslated; an answer without one raises.
QString TKsefApiClient::GetKsefTokenStatus(const QString& AAccessToken, const QString& AReferenceNumber)
{
    const QJsonObject answer = KsefParseObject(
        SendJson(TKsefHttpMethod::khmGet, QStringLiteral("/tokens/") + KsefApiSegment(AReferenceNumber), nullptr, AAccessToken));
    return KsefRequiredString(answer, QStringLiteral("status"));
}

void TKsefApiClient::RevokeKsefToken(const QString& AAccessToken, const QString& AReferenceNumber)
{
    SendJson(TKsefHttpMethod::khmDelete, QStringLiteral("/tokens/") + KsefApiSegment(AReferenceNumber), nullptr, AAccessToken);
}

TKsefCertificateLimits TKsefApiClient::GetCertificateLimits(const QString& AAccessToken)
{
    return ParseCertificateLimits(SendJson(TKsefHttpMethod::khmGet, QStringLiteral("/certificates/limits"), nullptr, AAccessToken));
}

// Fetches the subject data for a certificate request. The usual order is this call, building the
// CSR from its values, EnrollCertificate, GetEnrollmentStatus and then RetrieveCertificates with
// the serial number.
TKsefEnrollmentData TKsefApiClient::GetEnrollmentData(const QString& AAccessToken)
{
    return ParseEnrollmentData(
        SendJson(TKsefHttpMethod::khmGet, QStringLiteral("/certificates/enrollments/data"), nullptr, AAccessToken));
}

// Reduces a name to ASCII letters, digits, Polish letters, "-", "_" and single spaces. The name:
// Firma "ABC" Sp. z o.o. becomes Firma ABC Sp z o o. When nothing is left, a fixed default name is
// returned, so the result is not empty.
QString TKsefApiClient::CertificateName(const QString& AName)
{
    static const QString polish = QStringLiteral("ąćęłńóśźżĄĆĘŁŃÓŚŹŻ");
    QString result;
    // Set while unwanted characters are passed over. The space is written when the next kept
    // character arrives, so a run of them gives one space and none is left at either end.
    bool gap = false;
    for (QChar c : AName) {
        const char16_t u = c.unicode();
        const bool keep = u == u'-' || u == u'_' || (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'z') ||
                          (u >= u'A' && u <= u'Z') || polish.contains(c);
        if (!keep) {
            gap = true;
            continue;
        }
        if (gap && !result.isEmpty())
            result.append(QLatin1Char(' '));
        gap = false;
        result.append(c);
    }
    // The cut at 100 characters can fall right after a word and leave a space at the end, which
    // the loop below removes.
    result = result.left(100);
    while (result.endsWith(QLatin1Char(' ')))
        result.chop(1);
    return result.isEmpty() ? QStringLiteral("Certyfikat KSeF") : result;
}

QString TKsefApiClient::EnrollmentJson(const QString& AName, TKsefCertificateType AType, const QByteArray& ACsr, TDateTime AValidFrom)
{
    TKsefJsonObject body;
    body.Str(QStringLiteral("certificateName"), CertificateName(AName))
        .Str(QStringLiteral("certificateType"), KsefCertificateTypeText(AType))
        .Str(QStringLiteral("csr"), KsefBase64Encode(ACsr));
    // A date of 0 means the caller sets no start of validity, and the member is left out of the
    // request.
    if (AValidFrom != 0)
        body.Str(QStringLiteral("validFrom"), FormatDateTime(AValidFrom));
    return body.Text();
}

// Sends the request for a certificate and returns its reference number. The certificate is not in
// the answer: GetEnrollmentStatus later supplies the serial number to fetch it by. ACsr is the
// binary request, which EnrollmentJson encodes.
QString TKsefApiClient::EnrollCertificate(const QString& AAccessToken, const QString& AName, TKsefCertificateType AType,
                                          const QByteArray& ACsr, TDateTime AValidFrom)
{
    if (ACsr.isEmpty())
        throw EArgumentException(QStringLiteral("Brak wniosku certyfikacyjnego (CSR)."));
    const QJsonObject answer = KsefParseObject(SendText(TKsefHttpMethod::khmPost, QStringLiteral("/certificates/enrollments"),
                                                        EnrollmentJson(AName, AType, ACsr, AValidFrom), AAccessToken, {}));
    return KsefRequiredString(answer, QStringLiteral("referenceNumber"));
}

TKsefEnrollmentStatus TKsefApiClient::GetEnrollmentStatus(const QString& AAccessToken, const QString& AReferenceNumber)
{
    return ParseEnrollmentStatus(SendJson(TKsefHttpMethod::khmGet,
                                          QStringLiteral("/certificates/enrollments/") + KsefApiSegment(AReferenceNumber), nullptr,
                                          AAccessToken));
}

// Fetches the certificates themselves by serial number. The numbers are trimmed but not checked,
// and an empty list is sent as it is.
TKsefIssuedCertificates TKsefApiClient::RetrieveCertificates(const QString& AAccessToken, const QStringList& ASerialNumbers)
{
    QStringList serials;
    for (const QString& s : ASerialNumbers)
        serials.append(s.trimmed());
    TKsefJsonObject body;
    body.StrArray(QStringLiteral("certificateSerialNumbers"), serials);
    return ParseIssuedCertificates(SendJson(TKsefHttpMethod::khmPost, QStringLiteral("/certificates/retrieve"), &body, AAccessToken));
}

// Collects the certificates of one type from successive pages of 50. An empty AStatus means no
// filter by status. The number of pages is bounded by MaxListPages; when that is reached the
// result ends there without an error.
TKsefCertificateList TKsefApiClient::QueryCertificates(const QString& AAccessToken, TKsefCertificateType AType, const QString& AStatus)
{
    TKsefJsonObject body;
    body.Str(QStringLiteral("type"), KsefCertificateTypeText(AType));
    if (!AStatus.trimmed().isEmpty())
        body.Str(QStringLiteral("status"), AStatus.trimmed());
    TKsefCertificateList result;
    QStringList previousSerials;
    for (int page = 0; page < MaxListPages; ++page) {
        const QString answer = SendJson(TKsefHttpMethod::khmPost,
                                        QStringLiteral("/certificates/query?pageOffset=%1&pageSize=50").arg(page), &body, AAccessToken);
        const TKsefCertificateList items = ParseCertificateList(answer);
        QStringList serials;
        for (const TKsefCertificateListItem& item : items)
            serials.append(item.SerialNumber);
        // A page that repeats the one before means the server ignores the offset: stop rather than loop.
        if (page > 0 && serials == previousSerials)
            break;
        result.append(items);
        previousSerials = serials;
        // Parses the same answer a second time, since ParseCertificateList returns the items
        // without "hasMore". An empty page ends the listing even if the server claims there is
        // more.
        if (items.isEmpty() || !KsefApiIsTrue(KsefParseObject(answer), QStringLiteral("hasMore")))
            break;
    }
    return result;
}

void TKsefApiClient::RevokeCertificate(const QString& AAccessToken, const QString& ASerialNumber, const QString& AReason)
{
    // Without a reason the object stays empty and {} is sent, so the request has a JSON body in
    // either case.
    TKsefJsonObject body;
    if (!AReason.trimmed().isEmpty())
        body.Str(QStringLiteral("revocationReason"), AReason.trimmed());
    SendJson(TKsefHttpMethod::khmPost, QStringLiteral("/certificates/") + KsefApiSegment(ASerialNumber) + QStringLiteral("/revoke"),
             &body, AAccessToken);
}

// The answer is an array at the top level, so KsefParseObject does not fit here. An element that
// is not an object, or one without a certificate, refuses the whole list.
TKsefPublicKeys TKsefApiClient::ParsePublicKeys(const QString& AJson)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(AJson.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray())
        throw KsefInvalidResponse(QStringLiteral("oczekiwano listy certyfikatów kluczy publicznych."));
    TKsefPublicKeys keys;
    for (const QJsonValue& item : doc.array()) {
        if (!item.isObject())
            throw KsefInvalidResponse(QStringLiteral("nieprawidłowy element listy certyfikatów."));
        const QJsonObject o = item.toObject();
        TKsefPublicKey key;
        key.Certificate = KsefBase64Decode(KsefRequiredString(o, QStringLiteral("certificate")));
        key.CertificateId = KsefOptionalString(o, QStringLiteral("certificateId"));
        key.PublicKeyId = KsefOptionalString(o, QStringLiteral("publicKeyId"));
        key.ValidFrom = KsefApiOptionalDate(o, QStringLiteral("validFrom"));
        key.ValidTo = KsefApiOptionalDate(o, QStringLiteral("validTo"));
        // Usage names that are not known are skipped without an error. A key left with none stays
        // in the list, but FindKsefPublicKey does not choose it. Usages form a set, so repeats do
        // no harm.
        for (const QJsonValue& usage : o.value(QStringLiteral("usage")).toArray()) {
            if (!usage.isString())
                continue;
            if (KsefApiSameAscii(usage.toString(), QStringLiteral("KsefTokenEncryption")))
                key.Usages.insert(TKsefKeyUsage::kkuKsefTokenEncryption);
            else if (KsefApiSameAscii(usage.toString(), QStringLiteral("SymmetricKeyEncryption")))
                key.Usages.insert(TKsefKeyUsage::kkuSymmetricKeyEncryption);
        }
        AddKsefPublicKey(keys, key);
    }
    return keys;
}

TKsefChallenge TKsefApiClient::ParseChallenge(const QString& AJson)
{
    const QJsonObject o = KsefParseObject(AJson);
    TKsefChallenge c;
    c.Challenge = KsefRequiredString(o, QStringLiteral("challenge"));
    c.Timestamp = KsefApiOptionalDate(o, QStringLiteral("timestamp"));
    c.TimestampMs = KsefOptionalInt(o, QStringLiteral("timestampMs"));
    // KsefOptionalInt gives 0 for a missing number, so 0 stands for "absent" here. The field is
    // mandatory, unlike the textual timestamp next to it.
    if (c.TimestampMs == 0)
        throw KsefInvalidResponse(QStringLiteral("brak pola \"timestampMs\"."));
    c.ClientIp = KsefOptionalString(o, QStringLiteral("clientIp"));
    return c;
}

// Both fields are required, because the following status and redeem calls cannot be made without
// them.
TKsefAuthInit TKsefApiClient::ParseAuthInit(const QString& AJson)
{
    const QJsonObject o = KsefParseObject(AJson);
    TKsefAuthInit init;
    init.ReferenceNumber = KsefRequiredString(o, QStringLiteral("referenceNumber"));
    init.AuthenticationToken = KsefTokenField(o, QStringLiteral("authenticationToken"));
    return init;
}

TKsefAuthStatus TKsefApiClient::ParseAuthStatus(const QString& AJson)
{
    const QJsonObject o = KsefParseObject(AJson);
    TKsefAuthStatus s;
    s.AuthenticationMethod = KsefOptionalString(o, QStringLiteral("authenticationMethod"));
    const TKsefApiStatus status = KsefApiReadStatus(o, QStringLiteral("brak kodu stanu uwierzytelnienia."));
    s.Code = status.Code;
    s.Description = status.Description;
    s.Details = status.Details;
    return s;
}

// Raises unless both tokens are present, so the caller does not end up with half a sign-in.
TKsefTokens TKsefApiClient::ParseTokens(const QString& AJson)
{
    const QJsonObject o = KsefParseObject(AJson);
    TKsefTokens tokens;
    tokens.AccessToken = KsefTokenField(o, QStringLiteral("accessToken"));
    tokens.RefreshToken = KsefTokenField(o, QStringLiteral("refreshToken"));
    return tokens;
}

TKsefTokenInfo TKsefApiClient::ParseTokenRefresh(const QString& AJson)
{
    return KsefTokenField(KsefParseObject(AJson), QStringLiteral("accessToken"));
}

// A missing section leaves its two limits as the record initialises them, while a section without
// one of the numbers gives 0 for it. CanRequest is false unless the server says true.
TKsefCertificateLimits TKsefApiClient::ParseCertificateLimits(const QString& AJson)
{
    const QJsonObject o = KsefParseObject(AJson);
    TKsefCertificateLimits limits;
    limits.CanRequest = KsefApiIsTrue(o, QStringLiteral("canRequest"));
    if (o.value(QStringLiteral("enrollment")).isObject()) {
        const QJsonObject e = KsefApiObjectMember(o, QStringLiteral("enrollment"));
        limits.EnrollmentLimit = static_cast<int>(KsefOptionalInt(e, QStringLiteral("limit")));
        limits.EnrollmentRemaining = static_cast<int>(KsefOptionalInt(e, QStringLiteral("remaining")));
    }
    if (o.value(QStringLiteral("certificate")).isObject()) {
        const QJsonObject c = KsefApiObjectMember(o, QStringLiteral("certificate"));
        limits.CertificateLimit = static_cast<int>(KsefOptionalInt(c, QStringLiteral("limit")));
        limits.CertificateRemaining = static_cast<int>(KsefOptionalInt(c, QStringLiteral("remaining")));
    }
    return limits;
}

// Common name and country are mandatory, the rest optional, because a person and an organisation
// fill different fields.
TKsefEnrollmentData TKsefApiClient::ParseEnrollmentData(const QString& AJson)
{
    const QJsonObject o = KsefParseObject(AJson);
    TKsefEnrollmentData d;
    d.CommonName = KsefRequiredString(o, QStringLiteral("commonName"));
    d.CountryName = KsefRequiredString(o, QStringLiteral("countryName"));
    const QJsonValue given = o.value(QStringLiteral("givenName"));
    // The given name may be an array or a single text. ["A", "B"] becomes "A B", and items that
    // are not text are left out.
    if (given.isArray()) {
        QStringList names;
        for (const QJsonValue& v : given.toArray())
            if (v.isString())
                names.append(v.toString());
        d.GivenName = names.join(QLatin1Char(' ')).trimmed();
    } else {
        d.GivenName = KsefOptionalString(o, QStringLiteral("givenName"));
    }
    d.Surname = KsefOptionalString(o, QStringLiteral("surname"));
    d.SerialNumber = KsefOptionalString(o, QStringLiteral("serialNumber"));
    d.UniqueIdentifier = KsefOptionalString(o, QStringLiteral("uniqueIdentifier"));
    d.OrganizationName = KsefOptionalString(o, QStringLiteral("organizationName"));
    d.OrganizationIdentifier = KsefOptionalString(o, QStringLiteral("organizationIdentifier"));
    return d;
}

// The serial number may still be empty, as long as the request is being processed; a caller should
// look at the code before using it.
TKsefEnrollmentStatus TKsefApiClient::ParseEnrollmentStatus(const QString& AJson)
{
    const QJsonObject o = KsefParseObject(AJson);
    TKsefEnrollmentStatus s;
    const TKsefApiStatus status = KsefApiReadStatus(o, QStringLiteral("brak kodu stanu wniosku certyfikacyjnego."));
    s.Code = status.Code;
    s.Description = status.Description;
    s.Details = status.Details;
    s.RequestDate = KsefApiOptionalDate(o, QStringLiteral("requestDate"));
    s.CertificateSerialNumber = KsefOptionalString(o, QStringLiteral("certificateSerialNumber"));
    return s;
}

// Strict where the data is needed: the list must be there, and an item must have both a serial
// number and a certificate, otherwise the whole answer is refused. The certificate is decoded from
// Base64 into binary DER.
TKsefIssuedCertificates TKsefApiClient::ParseIssuedCertificates(const QString& AJson)
{
    const QJsonObject o = KsefParseObject(AJson);
    if (!o.value(QStringLiteral("certificates")).isArray())
        throw KsefInvalidResponse(QStringLiteral("brak listy certyfikatów."));
    TKsefIssuedCertificates list;
    for (const QJsonValue& item : o.value(QStringLiteral("certificates")).toArray()) {
        if (!item.isObject())
            continue;
        const QJsonObject c = item.toObject();
        TKsefIssuedCertificate cert;
        cert.SerialNumber = KsefRequiredString(c, QStringLiteral("certificateSerialNumber"));
        cert.Name = KsefOptionalString(c, QStringLiteral("certificateName"));
        cert.CertificateType = KsefCertificateTypeFromText(KsefOptionalString(c, QStringLiteral("certificateType")));
        cert.Der = KsefBase64Decode(KsefRequiredString(c, QStringLiteral("certificate")));
        AddKsefIssuedCertificate(list, cert);
    }
    return list;
}

// More lenient than ParseIssuedCertificates: a missing list gives an empty result and absent
// fields stay empty. The two answers also name things differently, here "name" and "type", there
// "certificateName" and "certificateType".
TKsefCertificateList TKsefApiClient::ParseCertificateList(const QString& AJson)
{
    const QJsonObject o = KsefParseObject(AJson);
    TKsefCertificateList list;
    for (const QJsonValue& item : o.value(QStringLiteral("certificates")).toArray()) {
        if (!item.isObject())
            continue;
        const QJsonObject c = item.toObject();
        TKsefCertificateListItem i;
        i.SerialNumber = KsefOptionalString(c, QStringLiteral("certificateSerialNumber"));
        i.Name = KsefOptionalString(c, QStringLiteral("name"));
        i.CertificateType = KsefCertificateTypeFromText(KsefOptionalString(c, QStringLiteral("type")));
        i.CommonName = KsefOptionalString(c, QStringLiteral("commonName"));
        i.Status = KsefOptionalString(c, QStringLiteral("status"));
        i.ValidFrom = KsefApiOptionalDate(c, QStringLiteral("validFrom"));
        i.ValidTo = KsefApiOptionalDate(c, QStringLiteral("validTo"));
        i.RequestDate = KsefApiOptionalDate(c, QStringLiteral("requestDate"));
        AddKsefCertificateListItem(list, i);
    }
    return list;
}

// ---------------------------------------------------------------------------------------------------------
// Sessions

void AddKsefInvoiceStatus(TKsefInvoiceStatuses& AList, const TKsefInvoiceStatus& AItem) { AList.append(AItem); }
void AddKsefBatchPart(TKsefBatchParts& AList, const TKsefBatchPart& AItem) { AList.append(AItem); }
void AddKsefPartUpload(TKsefPartUploads& AList, const TKsefPartUpload& AItem) { AList.append(AItem); }
void AddKsefUpoPage(TKsefUpoPages& AList, const TKsefUpoPage& AItem) { AList.append(AItem); }
int KsefInvoiceStatusCount(const TKsefInvoiceStatuses& AList) { return static_cast<int>(AList.size()); }
int KsefUpoPageCount(const TKsefUpoPages& AList) { return static_cast<int>(AList.size()); }

// The comparison is exact, because the hash is Base64 text, in which "a" and "A" stand for
// different values. It matches a sent file to its status when the hash is the one computed over
// the plain XML.
int IndexOfKsefInvoiceHash(const TKsefInvoiceStatuses& AList, const QString& AHash)
{
    for (qsizetype i = 0; i < AList.size(); ++i)
        if (AList[i].InvoiceHash == AHash)
            return static_cast<int>(i);
    return -1;
}

// Searches by the part's own number and not by its place in the list, since the server's order of
// upload entries need not match the order of the parts.
int IndexOfKsefPartUpload(const TKsefPartUploads& AList, int AOrdinalNumber)
{
    for (qsizetype i = 0; i < AList.size(); ++i)
        if (AList[i].OrdinalNumber == AOrdinalNumber)
            return static_cast<int>(i);
    return -1;
}

// Opens a session for sending invoices one by one. The caller keeps the plain key and vector for
// SendOnlineInvoice and passes the key here in encrypted form; the returned reference number is
// needed by the later calls of the session.
TKsefOnlineSession TKsefApiClient::OpenOnlineSession(const QString& AAccessToken, const QByteArray& AEncryptedKey,
                                                     const QByteArray& AIv, const QString& APublicKeyId)
{
    TKsefJsonObject body;
    body.Raw(QStringLiteral("formCode"), KsefApiFormCodeJson())
        .Raw(QStringLiteral("encryption"), KsefApiEncryptionJson(AEncryptedKey, AIv, APublicKeyId));
    return ParseOnlineSession(SendJson(TKsefHttpMethod::khmPost, QStringLiteral("/sessions/online"), &body, AAccessToken));
}

// Encrypts one invoice and describes it with hash and size both before and after encryption, so
// the receiver can check either form. Key and vector must be the pair announced when the session
// was opened, or the content cannot be decrypted.
QString TKsefApiClient::SendInvoiceJson(const QByteArray& AXml, const QByteArray& AKey, const QByteArray& AIv, bool AOffline,
                                        const QString& AHashOfCorrectedInvoice)
{
    const QByteArray encrypted = KsefAesEncrypt(AKey, AIv, AXml);
    TKsefJsonObject body;
    // Hash and size are taken from exactly the bytes that are encrypted; re-encoding or
    // reformatting the XML between the two would make them disagree.
    body.Str(QStringLiteral("invoiceHash"), KsefBase64Encode(KsefSha256(AXml)))
        .Int(QStringLiteral("invoiceSize"), AXml.size())
        .Str(QStringLiteral("encryptedInvoiceHash"), KsefBase64Encode(KsefSha256(encrypted)))
        .Int(QStringLiteral("encryptedInvoiceSize"), encrypted.size())
        .Str(QStringLiteral("encryptedInvoiceContent"), KsefBase64Encode(encrypted))
        .Bool(QStringLiteral("offlineMode"), AOffline);
    // Sent just when the caller gives the hash of an earlier file that this one corrects.
    if (!AHashOfCorrectedInvoice.trimmed().isEmpty())
        body.Str(QStringLiteral("hashOfCorrectedInvoice"), AHashOfCorrectedInvoice.trimmed());
    return body.Text();
}

// Sends one invoice into an open session and returns its reference number. That confirms receipt,
// not acceptance: the outcome comes from GetSessionInvoiceStatus or GetSessionInvoices.
QString TKsefApiClient::SendOnlineInvoice(const QString& AAccessToken, const QString& ASessionReference, const QByteArray& AXml,
                                          const QByteArray& AKey, const QByteArray& AIv, bool AOffline,
                                          const QString& AHashOfCorrectedInvoice)
{
    // Refused before encryption, as an empty file would otherwise still give a formally complete
    // request.
    if (AXml.isEmpty())
        throw EArgumentException(QStringLiteral("Pusty plik faktury - nie wysłano."));
    const QString body = SendInvoiceJson(AXml, AKey, AIv, AOffline, AHashOfCorrectedInvoice);
    const QString answer = SendText(TKsefHttpMethod::khmPost,
                                    QStringLiteral("/sessions/online/") + KsefApiSegment(ASessionReference) + QStringLiteral("/invoices"),
                                    body, AAccessToken, {});
    return KsefRequiredString(KsefParseObject(answer), QStringLiteral("referenceNumber"));
}

void TKsefApiClient::CloseOnlineSession(const QString& AAccessToken, const QString& ASessionReference)
{
    SendJson(TKsefHttpMethod::khmPost, QStringLiteral("/sessions/online/") + KsefApiSegment(ASessionReference) + QStringLiteral("/close"),
             nullptr, AAccessToken);
}

// The path has no "online" or "batch" in it, so the same call serves both kinds of session.
TKsefSessionStatus TKsefApiClient::GetSessionStatus(const QString& AAccessToken, const QString& ASessionReference)
{
    return ParseSessionStatus(
        SendJson(TKsefHttpMethod::khmGet, QStringLiteral("/sessions/") + KsefApiSegment(ASessionReference), nullptr, AAccessToken));
}

TKsefInvoiceStatus TKsefApiClient::GetSessionInvoiceStatus(const QString& AAccessToken, const QString& ASessionReference,
                                                           const QString& AInvoiceReference)
{
    return ParseInvoiceStatus(SendJson(TKsefHttpMethod::khmGet,
                                       QStringLiteral("/sessions/") + KsefApiSegment(ASessionReference) + QStringLiteral("/invoices/") +
                                           KsefApiSegment(AInvoiceReference),
                                       nullptr, AAccessToken));
}

// Collects the statuses of a session's invoices, up to 100 per request. The continuation token of
// an answer goes into the header of the next request. Any failed page raises, so a partial list is
// not returned.
TKsefInvoiceStatuses TKsefApiClient::GetSessionInvoices(const QString& AAccessToken, const QString& ASessionReference)
{
    TKsefInvoiceStatuses result;
    QString token;
    QSet<QString> seen;
    // The loop has no condition of its own; it ends inside, on an empty page, on a missing or
    // repeated token, or at the page limit that KsefApiNextToken applies.
    for (int page = 1;; ++page) {
        TKsefHttpRequest request;
        request.Method = TKsefHttpMethod::khmGet;
        request.Url = FBaseUrl + QStringLiteral("/sessions/") + KsefApiSegment(ASessionReference) + QStringLiteral("/invoices?pageSize=100");
        request.BearerToken = AAccessToken;
        if (!token.isEmpty())
            AddKsefHttpHeader(request.Headers, {QStringLiteral("x-continuation-token"), token});
        const TKsefHttpResponse response = FTransport->Execute(request);
        if (!response.IsSuccess())
            RaiseFromResponse(response);
        QString next;
        const TKsefInvoiceStatuses statuses = ParseSessionInvoices(response.Text(), next);
        result.append(statuses);
        if (statuses.isEmpty() || !KsefApiNextToken(seen, next, page))
            break;
        token = next;
    }
    return result;
}

// Fetches the confirmation document of one invoice by its KSeF number and returns the bytes as
// received, without conversion to text, so a signature in the XML stays intact.
QByteArray TKsefApiClient::DownloadInvoiceUpo(const QString& AAccessToken, const QString& ASessionReference, const QString& AKsefNumber)
{
    return SendRequest(TKsefHttpMethod::khmGet,
                       QStringLiteral("/sessions/") + KsefApiSegment(ASessionReference) + QStringLiteral("/invoices/ksef/") +
                           KsefApiSegment(AKsefNumber) + QStringLiteral("/upo"),
                       {}, {}, AAccessToken, QStringLiteral("application/xml"))
        .Body;
}

// Fetches a confirmation page of a session. The reference comes from the UpoPages of
// GetSessionStatus. An empty answer raises, so that a blank file is not stored as a confirmation.
QByteArray TKsefApiClient::DownloadSessionUpo(const QString& AAccessToken, const QString& ASessionReference, const QString& AUpoReference)
{
    const QByteArray body = SendRequest(TKsefHttpMethod::khmGet,
                                        QStringLiteral("/sessions/") + KsefApiSegment(ASessionReference) + QStringLiteral("/upo/") +
                                            KsefApiSegment(AUpoReference),
                                        {}, {}, AAccessToken, QStringLiteral("application/xml"))
                                .Body;
    if (body.isEmpty())
        throw KsefInvalidResponse(Format(QStringLiteral("puste UPO sesji %s."), ASessionReference.trimmed()));
    return body;
}

// Describes the whole package and its parts. Sizes and hashes are written as given and not
// recomputed, so they must come from exactly the bytes that UploadBatchPart sends later.
QString TKsefApiClient::BatchSessionJson(const QByteArray& AEncryptedKey, const QByteArray& AIv, const QString& APublicKeyId,
                                         qint64 AZipSize, const QString& AZipHash, const TKsefBatchParts& AParts, bool AOffline)
{
    QStringList parts;
    for (const TKsefBatchPart& part : AParts) {
        TKsefJsonObject p;
        p.Int(QStringLiteral("ordinalNumber"), part.OrdinalNumber)
            .Int(QStringLiteral("fileSize"), part.FileSize)
            .Str(QStringLiteral("fileHash"), part.FileHash);
        parts.append(p.Text());
    }
    TKsefJsonObject file;
    file.Int(QStringLiteral("fileSize"), AZipSize)
        .Str(QStringLiteral("fileHash"), AZipHash)
        .Raw(QStringLiteral("fileParts"), QLatin1Char('[') + parts.join(QLatin1Char(',')) + QLatin1Char(']'));
    TKsefJsonObject body;
    body.Raw(QStringLiteral("formCode"), KsefApiFormCodeJson())
        .Obj(QStringLiteral("batchFile"), file)
        .Raw(QStringLiteral("encryption"), KsefApiEncryptionJson(AEncryptedKey, AIv, APublicKeyId))
        .Bool(QStringLiteral("offlineMode"), AOffline);
    return body.Text();
}

// Announces a package and receives an upload address for its parts. Next come UploadBatchPart for
// the parts and CloseBatchSession; IndexOfKsefPartUpload finds the upload entry for a part's
// number.
TKsefBatchSession TKsefApiClient::OpenBatchSession(const QString& AAccessToken, const QByteArray& AEncryptedKey, const QByteArray& AIv,
                                                   const QString& APublicKeyId, qint64 AZipSize, const QString& AZipHash,
                                                   const TKsefBatchParts& AParts, bool AOffline)
{
    return ParseBatchSession(SendText(TKsefHttpMethod::khmPost, QStringLiteral("/sessions/batch"),
                                      BatchSessionJson(AEncryptedKey, AIv, APublicKeyId, AZipSize, AZipHash, AParts, AOffline),
                                      AAccessToken, {}));
}

// Sends one part to the address given by KSeF. That address is complete, so the base address is
// not put before it, and the access token is not sent along; what the receiver needs is in the
// headers supplied with the address.
void TKsefApiClient::UploadBatchPart(const TKsefPartUpload& AUpload, const QByteArray& AData)
{
    // The address comes from KSeF's answer: a package goes out only encrypted in transit (plain http only
    // to this computer, where the tests' fake listens).
    const QUrl url(AUpload.Url, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // Lets https through to any host and http to the local machine, refusing other schemes and an
    // address without a host before a byte is sent.
    if (!url.isValid() || url.host().isEmpty() ||
        !(scheme == QLatin1String("https") || (scheme == QLatin1String("http") && KsefApiIsLoopbackHost(url.host()))))
        throw KsefInvalidResponse(Format(QStringLiteral("niedozwolony adres wysyłki części paczki \"%s\"."), AUpload.Url));
    TKsefHttpRequest request;
    // An empty or unfamiliar method falls back to PUT.
    request.Method = KsefApiSameAscii(AUpload.Method.trimmed(), QStringLiteral("POST")) ? TKsefHttpMethod::khmPost : TKsefHttpMethod::khmPut;
    request.Url = AUpload.Url;
    request.Body = AData;
    request.Headers = AUpload.Headers;
    // A content type that came with the upload headers is kept; adding a second one would send the
    // header twice, since the transport appends both.
    if (std::none_of(AUpload.Headers.cbegin(), AUpload.Headers.cend(),
                     [](const TKsefHttpHeader& h) { return KsefApiSameAscii(h.Name, QStringLiteral("Content-Type")); }))
        request.ContentType = QStringLiteral("application/octet-stream");
    const TKsefHttpResponse response = FTransport->Execute(request);
    if (!response.IsSuccess())
        RaiseFromResponse(response);
}

void TKsefApiClient::CloseBatchSession(const QString& AAccessToken, const QString& ASessionReference)
{
    SendJson(TKsefHttpMethod::khmPost, QStringLiteral("/sessions/batch/") + KsefApiSegment(ASessionReference) + QStringLiteral("/close"),
             nullptr, AAccessToken);
}

TKsefOnlineSession TKsefApiClient::ParseOnlineSession(const QString& AJson)
{
    const QJsonObject o = KsefParseObject(AJson);
    TKsefOnlineSession s;
    s.ReferenceNumber = KsefRequiredString(o, QStringLiteral("referenceNumber"));
    s.ValidUntil = KsefApiOptionalDate(o, QStringLiteral("validUntil"));
    return s;
}

TKsefInvoiceStatus TKsefApiClient::ParseInvoiceStatus(const QString& AJson)
{
    return KsefApiInvoiceStatus(KsefParseObject(AJson));
}

// Returns the items of one page and, through AContinuationToken, the token for the next; an empty
// token means there is none. The token is assigned before the items are read.
TKsefInvoiceStatuses TKsefApiClient::ParseSessionInvoices(const QString& AJson, QString& AContinuationToken)
{
    const QJsonObject o = KsefParseObject(AJson);
    AContinuationToken = KsefOptionalString(o, QStringLiteral("continuationToken"));
    TKsefInvoiceStatuses list;
    for (const QJsonValue& item : o.value(QStringLiteral("invoices")).toArray())
        if (item.isObject())
            AddKsefInvoiceStatus(list, KsefApiInvoiceStatus(item.toObject()));
    return list;
}

TKsefSessionStatus TKsefApiClient::ParseSessionStatus(const QString& AJson)
{
    const QJsonObject o = KsefParseObject(AJson);
    TKsefSessionStatus s;
    const TKsefApiStatus status = KsefApiReadStatus(o, QStringLiteral("brak kodu stanu sesji."));
    s.Code = status.Code;
    s.Description = status.Description;
    s.Details = status.Details;
    s.DateCreated = KsefApiOptionalDate(o, QStringLiteral("dateCreated"));
    s.DateUpdated = KsefApiOptionalDate(o, QStringLiteral("dateUpdated"));
    s.ValidUntil = KsefApiOptionalDate(o, QStringLiteral("validUntil"));
    s.InvoiceCount = static_cast<int>(KsefOptionalInt(o, QStringLiteral("invoiceCount")));
    s.SuccessfulInvoiceCount = static_cast<int>(KsefOptionalInt(o, QStringLiteral("successfulInvoiceCount")));
    s.FailedInvoiceCount = static_cast<int>(KsefOptionalInt(o, QStringLiteral("failedInvoiceCount")));
    // The confirmation pages may be absent from the answer, and UpoPages then stays empty without
    // an error.
    const QJsonValue upo = o.value(QStringLiteral("upo"));
    if (upo.isObject()) {
        for (const QJsonValue& item : upo.toObject().value(QStringLiteral("pages")).toArray()) {
            if (!item.isObject())
                continue;
            const QJsonObject p = item.toObject();
            TKsefUpoPage page;
            page.ReferenceNumber = KsefOptionalString(p, QStringLiteral("referenceNumber"));
            page.DownloadUrl = KsefOptionalString(p, QStringLiteral("downloadUrl"));
            page.DownloadUrlExpiration = KsefApiOptionalDate(p, QStringLiteral("downloadUrlExpirationDate"));
            // A page without a reference number is dropped, because DownloadSessionUpo finds it by
            // that number.
            if (!page.ReferenceNumber.isEmpty())
                AddKsefUpoPage(s.UpoPages, page);
        }
    }
    return s;
}

// Requires the reference number and the list of uploads, since a batch session cannot go on
// without either. An entry lacking an address raises instead of being skipped, because its part
// could not be delivered.
TKsefBatchSession TKsefApiClient::ParseBatchSession(const QString& AJson)
{
    const QJsonObject o = KsefParseObject(AJson);
    TKsefBatchSession s;
    s.ReferenceNumber = KsefRequiredString(o, QStringLiteral("referenceNumber"));
    if (!o.value(QStringLiteral("partUploadRequests")).isArray())
        throw KsefInvalidResponse(QStringLiteral("brak adresów wysyłki części paczki."));
    for (const QJsonValue& item : o.value(QStringLiteral("partUploadRequests")).toArray()) {
        if (!item.isObject())
            continue;
        const QJsonObject p = item.toObject();
        TKsefPartUpload upload;
        upload.OrdinalNumber = static_cast<int>(KsefOptionalInt(p, QStringLiteral("ordinalNumber")));
        upload.Method = KsefOptionalString(p, QStringLiteral("method"));
        upload.Url = KsefRequiredString(p, QStringLiteral("url"));
        const QJsonValue headers = p.value(QStringLiteral("headers"));
        if (headers.isObject()) {
            // The JSON reader keeps members sorted by name, so the headers come in that order.
            const QJsonObject h = headers.toObject();
            for (auto it = h.begin(); it != h.end(); ++it) {
                // Header values must be text, so other JSON types are converted: numbers with up
                // to 17 significant digits, true, false and null as words, objects and arrays as
                // compact JSON.
                QString value;
                if (it.value().isString())
                    value = it.value().toString();
                else if (it.value().isDouble())
                    value = QString::number(it.value().toDouble(), 'g', 17);
                else if (it.value().isBool())
                    value = it.value().toBool() ? QStringLiteral("true") : QStringLiteral("false");
                else if (it.value().isNull())
                    value = QStringLiteral("null");
                else
                    value = QString::fromUtf8(it.value().isObject() ? QJsonDocument(it.value().toObject()).toJson(QJsonDocument::Compact)
                                                                    : QJsonDocument(it.value().toArray()).toJson(QJsonDocument::Compact));
                AddKsefHttpHeader(upload.Headers, {it.key(), value});
            }
        }
        AddKsefPartUpload(s.Uploads, upload);
    }
    return s;
}

// ---------------------------------------------------------------------------------------------------------
// Invoice queries, collective identifiers, limits

QString KsefInvoiceSubjectText(TKsefInvoiceSubject ASubject)
{
    return ASubject == TKsefInvoiceSubject::kisBuyer ? QStringLiteral("Subject2") : QStringLiteral("Subject1");
}

QString KsefInvoiceDateTypeText(TKsefInvoiceDateType AType)
{
    switch (AType) {
    case TKsefInvoiceDateType::kidIssue:
        return QStringLiteral("Issue");
    case TKsefInvoiceDateType::kidInvoicing:
        return QStringLiteral("Invoicing");
    case TKsefInvoiceDateType::kidPermanentStorage:
        return QStringLiteral("PermanentStorage");
    }
    return {};
}

// Sets the four criteria and leaves the page size and offset at the record's initial values. The
// times must be UTC, because FormatDateTime marks them so; an ATo of 0 leaves the range open.
TKsefInvoiceQuery TKsefInvoiceQuery::Create(TKsefInvoiceSubject ASubject, TKsefInvoiceDateType ADateType, TDateTime AFrom, TDateTime ATo)
{
    TKsefInvoiceQuery q;
    q.Subject = ASubject;
    q.DateType = ADateType;
    q.DateFrom = AFrom;
    q.DateTo = ATo;
    return q;
}

// One match is enough: the form value "FA" or either of the two system codes. Letter case is
// ignored, but blanks inside the code count, so "FA(3)" without the space does not match by system
// code.
bool TKsefInvoiceMetadata::IsFaInvoice() const
{
    return KsefApiSameAscii(FormCode, QStringLiteral("FA")) || KsefApiSameAscii(FormSystemCode, QStringLiteral("FA (3)")) ||
           KsefApiSameAscii(FormSystemCode, QStringLiteral("FA (2)"));
}

int KsefInvoiceMetadataCount(const TKsefInvoiceMetadataList& AList) { return static_cast<int>(AList.size()); }
void AddKsefInvoiceMetadata(TKsefInvoiceMetadataList& AList, const TKsefInvoiceMetadata& AItem) { AList.append(AItem); }

int IndexOfKsefNumber(const TKsefInvoiceMetadataList& AList, const QString& AKsefNumber)
{
    const QString number = AKsefNumber.trimmed();
    for (qsizetype i = 0; i < AList.size(); ++i)
        if (KsefApiSameAscii(AList[i].KsefNumber, number))
            return static_cast<int>(i);
    return -1;
}

// Brings the data into the form sent to the server: number and currency in capitals, texts
// trimmed. Without a payment the amount and currency are ignored and keep their initial values;
// with one, an empty currency becomes PLN.
TKsefCollectiveIdInvoice TKsefCollectiveIdInvoice::Create(const QString& AKsefNumber, bool AHasPayment, Currency AAmount,
                                                          const QString& ACurrencyCode, const QString& ADescription)
{
    TKsefCollectiveIdInvoice i;
    i.KsefNumber = KsefApiUpperAscii(AKsefNumber.trimmed());
    i.HasPayment = AHasPayment;
    if (AHasPayment) {
        i.Amount = AAmount;
        i.CurrencyCode = ACurrencyCode.trimmed().isEmpty() ? QStringLiteral("PLN") : KsefApiUpperAscii(ACurrencyCode.trimmed());
    }
    i.Description = ADescription.trimmed();
    return i;
}

int KsefCollectiveIdInvoiceCount(const TKsefCollectiveIdInvoices& AList) { return static_cast<int>(AList.size()); }
void AddKsefCollectiveIdInvoice(TKsefCollectiveIdInvoices& AList, const TKsefCollectiveIdInvoice& AItem) { AList.append(AItem); }

int IndexOfKsefCollectiveIdInvoice(const TKsefCollectiveIdInvoices& AList, const QString& AKsefNumber)
{
    const QString number = AKsefNumber.trimmed();
    for (qsizetype i = 0; i < AList.size(); ++i)
        if (KsefApiSameAscii(AList[i].KsefNumber, number))
            return static_cast<int>(i);
    return -1;
}

int KsefCollectiveIdInfoCount(const TKsefCollectiveIdInfos& AList) { return static_cast<int>(AList.size()); }
void AddKsefCollectiveIdInfo(TKsefCollectiveIdInfos& AList, const TKsefCollectiveIdInfo& AItem) { AList.append(AItem); }

// Builds the filter of a metadata query. The start of the range is written even when it is 0,
// while an end of 0 is left out.
QString TKsefApiClient::InvoiceQueryJson(const TKsefInvoiceQuery& AQuery)
{
    TKsefJsonObject range;
    range.Str(QStringLiteral("dateType"), KsefInvoiceDateTypeText(AQuery.DateType))
        .Str(QStringLiteral("from"), FormatDateTime(AQuery.DateFrom));
    if (AQuery.DateTo != 0)
        range.Str(QStringLiteral("to"), FormatDateTime(AQuery.DateTo));
    // This restriction belongs to queries by permanent storage date and is not sent with the other
    // date types. The matching date comes back as PermanentStorageHwmDate of the page.
    if (AQuery.DateType == TKsefInvoiceDateType::kidPermanentStorage)
        range.Bool(QStringLiteral("restrictToPermanentStorageHwmDate"), true);
    TKsefJsonObject body;
    body.Str(QStringLiteral("subjectType"), KsefInvoiceSubjectText(AQuery.Subject)).Obj(QStringLiteral("dateRange"), range);
    return body.Text();
}

// Fetches one page and does not loop: the caller raises PageOffset while HasMore is set. The
// results are requested in ascending order.
TKsefInvoiceMetadataPage TKsefApiClient::QueryInvoiceMetadata(const QString& AAccessToken, const TKsefInvoiceQuery& AQuery)
{
    // A size of 0 or less means the largest page, 250. Other values are brought into 10 to 250: 5
    // becomes 10, 100 stays, 1000 becomes 250.
    const int size = AQuery.PageSize <= 0 ? 250 : std::clamp(AQuery.PageSize, 10, 250);
    const int offset = std::max(AQuery.PageOffset, 0);
    return ParseInvoiceMetadataPage(SendText(TKsefHttpMethod::khmPost,
                                             QStringLiteral("/invoices/query/metadata?pageOffset=%1&pageSize=%2&sortOrder=Asc").arg(offset).arg(size),
                                             InvoiceQueryJson(AQuery), AAccessToken, {}));
}

// Returns the invoice file as raw bytes, so that a hash computed over it matches the original. A
// blank number is refused before sending and an empty answer raises.
QByteArray TKsefApiClient::DownloadInvoice(const QString& AAccessToken, const QString& AKsefNumber)
{
    const QString number = AKsefNumber.trimmed();
    if (number.isEmpty())
        throw EArgumentException(QStringLiteral("Podaj numer KSeF faktury do pobrania."));
    const QByteArray body =
        SendRequest(TKsefHttpMethod::khmGet, QStringLiteral("/invoices/ksef/") + KsefApiSegment(number), {}, {}, AAccessToken,
                    QStringLiteral("application/xml"))
            .Body;
    if (body.isEmpty())
        throw KsefInvalidResponse(Format(QStringLiteral("pusty plik faktury %s."), number));
    return body;
}

// Normalises the entries again, because a record may have been filled without
// TKsefCollectiveIdInvoice::Create. Payment and description are left out when they do not apply.
QString TKsefApiClient::CollectiveIdJson(const TKsefCollectiveIdInvoices& AInvoices)
{
    QStringList items;
    for (const TKsefCollectiveIdInvoice& invoice : AInvoices) {
        TKsefJsonObject item;
        item.Str(QStringLiteral("ksefNumber"), KsefApiUpperAscii(invoice.KsefNumber.trimmed()));
        if (invoice.HasPayment) {
            TKsefJsonObject payment;
            const QString currency = invoice.CurrencyCode.trimmed();
            // The amount goes in as a ready JSON number, 1230.5 for instance, and so does not pass
            // through a double on its way out.
            payment.Raw(QStringLiteral("amount"), KsefApiAmountJson(invoice.Amount))
                .Str(QStringLiteral("currency"), currency.isEmpty() ? QStringLiteral("PLN") : KsefApiUpperAscii(currency));
            item.Obj(QStringLiteral("payment"), payment);
        }
        if (!invoice.Description.trimmed().isEmpty())
            item.Str(QStringLiteral("description"), invoice.Description.trimmed());
        items.append(item.Text());
    }
    TKsefJsonObject body;
    body.Raw(QStringLiteral("invoices"), QLatin1Char('[') + items.join(QLatin1Char(',')) + QLatin1Char(']'));
    return body.Text();
}

QString TKsefApiClient::CollectiveIdInvoicesJson(const QStringList& AIdentifiers)
{
    QStringList ids;
    for (const QString& id : AIdentifiers)
        ids.append(KsefApiUpperAscii(id.trimmed()));
    TKsefJsonObject body;
    body.StrArray(QStringLiteral("collectiveIdentifierNumbers"), ids);
    return body.Text();
}

// An identifier groups invoices, hence the minimum of two, which is checked before the request is
// made. Returns the identifier assigned by the server.
QString TKsefApiClient::GenerateCollectiveId(const QString& AAccessToken, const TKsefCollectiveIdInvoices& AInvoices)
{
    if (AInvoices.size() < 2)
        throw EArgumentException(QStringLiteral("Identyfikator zbiorczy obejmuje co najmniej 2 faktury."));
    const QJsonObject answer = KsefParseObject(
        SendText(TKsefHttpMethod::khmPost, QStringLiteral("/collective-identifiers"), CollectiveIdJson(AInvoices), AAccessToken, {}));
    return KsefRequiredString(answer, QStringLiteral("collectiveIdentifierNumber"));
}

// Gathers the invoices of several collective identifiers. Identifiers are trimmed, upper-cased and
// freed of blanks and repeats first, so an invoice is not listed twice because its identifier was
// given twice. With no identifier left nothing is sent and the result is empty.
TKsefCollectiveIdInvoices TKsefApiClient::GetCollectiveIdInvoices(const QString& AAccessToken, const QStringList& AIdentifiers)
{
    QStringList ids;
    for (const QString& id : AIdentifiers) {
        const QString normal = KsefApiUpperAscii(id.trimmed());
        if (!normal.isEmpty() && !ids.contains(normal))
            ids.append(normal);
    }
    TKsefCollectiveIdInvoices result;
    // Ten identifiers go into one request: 23 of them make groups of 10, 10 and 3, as mid simply
    // returns fewer at the end.
    for (qsizetype from = 0; from < ids.size(); from += 10) {
        const QString body = CollectiveIdInvoicesJson(ids.mid(from, 10));
        // The token and the set of seen tokens start afresh for each group, because a token
        // belongs to the listing of one request body, and the page limit also applies per group.
        QString token;
        QSet<QString> seen;
        for (int page = 1;; ++page) {
            QString next;
            const TKsefCollectiveIdInvoices items = ParseCollectiveIdInvoices(
                SendText(TKsefHttpMethod::khmPost, QStringLiteral("/collective-identifiers/invoices?pageSize=%1").arg(500), body,
                         AAccessToken, token),
                next);
            result.append(items);
            if (items.isEmpty() || next == token || !KsefApiNextToken(seen, next, page))
                break;
            token = next;
        }
    }
    return result;
}

// The reverse of GetCollectiveIdInvoices: lists the identifiers that contain one invoice, page by
// page with the same continuation rules. A blank number is refused before sending.
TKsefCollectiveIdInfos TKsefApiClient::GetInvoiceCollectiveIds(const QString& AAccessToken, const QString& AKsefNumber)
{
    const QString number = AKsefNumber.trimmed();
    if (number.isEmpty())
        throw EArgumentException(QStringLiteral("Podaj numer KSeF faktury."));
    const QString path =
        QStringLiteral("/collective-identifiers/ksef/%1?pageSize=%2").arg(KsefApiSegment(KsefApiUpperAscii(number))).arg(200);
    TKsefCollectiveIdInfos result;
    QString token;
    QSet<QString> seen;
    for (int page = 1;; ++page) {
        QString next;
        const TKsefCollectiveIdInfos items =
            ParseInvoiceCollectiveIds(SendText(TKsefHttpMethod::khmGet, path, {}, AAccessToken, token), next);
        result.append(items);
        if (items.isEmpty() || next == token || !KsefApiNextToken(seen, next, page))
            break;
        token = next;
    }
    return result;
}

TKsefContextLimits TKsefApiClient::GetContextLimits(const QString& AAccessToken)
{
    return ParseContextLimits(SendJson(TKsefHttpMethod::khmGet, QStringLiteral("/limits/context"), nullptr, AAccessToken));
}

// Reads one page of a metadata query. An element that is not an object, or one without a KSeF
// number, refuses the whole page, so an invoice cannot drop out of a synchronisation unnoticed.
// Other fields are optional.
TKsefInvoiceMetadataPage TKsefApiClient::ParseInvoiceMetadataPage(const QString& AJson)
{
    const QJsonObject o = KsefParseObject(AJson);
    TKsefInvoiceMetadataPage page;
    page.HasMore = KsefApiIsTrue(o, QStringLiteral("hasMore"));
    page.IsTruncated = KsefApiIsTrue(o, QStringLiteral("isTruncated"));
    page.PermanentStorageHwmDate = KsefApiOptionalDate(o, QStringLiteral("permanentStorageHwmDate"));
    if (!o.value(QStringLiteral("invoices")).isArray())
        throw KsefInvalidResponse(QStringLiteral("brak pola \"invoices\"."));
    const QJsonArray invoices = o.value(QStringLiteral("invoices")).toArray();
    page.Invoices.reserve(invoices.size());
    for (const QJsonValue& item : invoices) {
        if (!item.isObject())
            throw KsefInvalidResponse(QStringLiteral("nieprawidłowy element listy faktur."));
        const QJsonObject e = item.toObject();
        TKsefInvoiceMetadata m;
        m.KsefNumber = KsefRequiredString(e, QStringLiteral("ksefNumber"));
        m.InvoiceNumber = KsefOptionalString(e, QStringLiteral("invoiceNumber"));
        const QString issue = KsefOptionalString(e, QStringLiteral("issueDate"));
        // The issue date is a calendar day. Its first ten characters are read as midnight UTC, so
        // "2025-03-01" stays 1 March whatever time or offset might follow it.
        if (!issue.isEmpty())
            m.IssueDate = DateOf(ParseDateTime(issue.left(10) + QStringLiteral("T00:00:00Z")));
        m.InvoicingDate = KsefApiOptionalDate(e, QStringLiteral("invoicingDate"));
        m.AcquisitionDate = KsefApiOptionalDate(e, QStringLiteral("acquisitionDate"));
        m.PermanentStorageDate = KsefApiOptionalDate(e, QStringLiteral("permanentStorageDate"));
        if (e.value(QStringLiteral("seller")).isObject()) {
            const QJsonObject seller = KsefApiObjectMember(e, QStringLiteral("seller"));
            m.SellerNip = KsefOptionalString(seller, QStringLiteral("nip"));
            m.SellerName = KsefOptionalString(seller, QStringLiteral("name"));
        }
        if (e.value(QStringLiteral("buyer")).isObject()) {
            const QJsonObject buyer = KsefApiObjectMember(e, QStringLiteral("buyer"));
            m.BuyerName = KsefOptionalString(buyer, QStringLiteral("name"));
            if (buyer.value(QStringLiteral("identifier")).isObject()) {
                const QJsonObject id = KsefApiObjectMember(buyer, QStringLiteral("identifier"));
                m.BuyerIdType = KsefOptionalString(id, QStringLiteral("type"));
                m.BuyerId = KsefOptionalString(id, QStringLiteral("value"));
            }
        }
        m.NetAmount = KsefApiAmountHalfEven(e.value(QStringLiteral("netAmount")));
        m.GrossAmount = KsefApiAmountHalfEven(e.value(QStringLiteral("grossAmount")));
        m.VatAmount = KsefApiAmountHalfEven(e.value(QStringLiteral("vatAmount")));
        m.CurrencyCode = KsefOptionalString(e, QStringLiteral("currency"));
        m.InvoiceType = KsefOptionalString(e, QStringLiteral("invoiceType"));
        m.InvoicingMode = KsefOptionalString(e, QStringLiteral("invoicingMode"));
        if (e.value(QStringLiteral("formCode")).isObject()) {
            const QJsonObject form = KsefApiObjectMember(e, QStringLiteral("formCode"));
            m.FormCode = KsefOptionalString(form, QStringLiteral("value"));
            m.FormSystemCode = KsefOptionalString(form, QStringLiteral("systemCode"));
        }
        m.InvoiceHash = KsefOptionalString(e, QStringLiteral("invoiceHash"));
        m.HasAttachment = KsefApiIsTrue(e, QStringLiteral("hasAttachment"));
        m.IsSelfInvoicing = KsefApiIsTrue(e, QStringLiteral("isSelfInvoicing"));
        AddKsefInvoiceMetadata(page.Invoices, m);
    }
    return page;
}

// A missing section leaves the limit as the record initialises it, so the caller can see that none
// was given; a section without the number gives 0.
TKsefContextLimits TKsefApiClient::ParseContextLimits(const QString& AJson)
{
    const QJsonObject o = KsefParseObject(AJson);
    TKsefContextLimits limits;
    if (o.value(QStringLiteral("collectiveIdentifier")).isObject())
        limits.CollectiveIdMaxInvoices =
            static_cast<int>(KsefOptionalInt(KsefApiObjectMember(o, QStringLiteral("collectiveIdentifier")), QStringLiteral("maxInvoices")));
    return limits;
}

// Reads one page of invoices with the identifier each belongs to, which is how the entries of a
// request for several identifiers can be told apart. A missing list or an item without a KSeF
// number raises.
TKsefCollectiveIdInvoices TKsefApiClient::ParseCollectiveIdInvoices(const QString& AJson, QString& AContinuationToken)
{
    const QJsonObject o = KsefParseObject(AJson);
    AContinuationToken = KsefOptionalString(o, QStringLiteral("continuationToken"));
    if (!o.value(QStringLiteral("invoices")).isArray())
        throw KsefInvalidResponse(QStringLiteral("brak pola \"invoices\"."));
    TKsefCollectiveIdInvoices list;
    for (const QJsonValue& item : o.value(QStringLiteral("invoices")).toArray()) {
        if (!item.isObject())
            throw KsefInvalidResponse(QStringLiteral("nieprawidłowy element listy faktur identyfikatora zbiorczego."));
        const QJsonObject e = item.toObject();
        TKsefCollectiveIdInvoice i;
        i.KsefNumber = KsefApiUpperAscii(KsefRequiredString(e, QStringLiteral("ksefNumber")));
        i.CollectiveIdentifier = KsefApiUpperAscii(KsefOptionalString(e, QStringLiteral("collectiveIdentifierNumber")));
        const QJsonValue payment = e.value(QStringLiteral("payment"));
        // A payment counts when it has a numeric amount. Without one HasPayment is not set, and
        // amount and currency keep their initial values.
        if (payment.isObject() && payment.toObject().value(QStringLiteral("amount")).isDouble()) {
            i.HasPayment = true;
            i.Amount = Currency::FromDouble(payment.toObject().value(QStringLiteral("amount")).toDouble());
            i.CurrencyCode = KsefApiUpperAscii(KsefOptionalString(payment.toObject(), QStringLiteral("currency")));
        }
        i.Description = KsefOptionalString(e, QStringLiteral("description"));
        i.DetailsHidden = KsefApiIsTrue(e, QStringLiteral("detailsHidden"));
        AddKsefCollectiveIdInvoice(list, i);
    }
    return list;
}

// Reads one page of identifiers. Like the invoice listing it is strict about the list and its
// elements, and upper-cases the identifiers, so they can be compared with the ones
// GetCollectiveIdInvoices sends.
TKsefCollectiveIdInfos TKsefApiClient::ParseInvoiceCollectiveIds(const QString& AJson, QString& AContinuationToken)
{
    const QJsonObject o = KsefParseObject(AJson);
    AContinuationToken = KsefOptionalString(o, QStringLiteral("continuationToken"));
    if (!o.value(QStringLiteral("collectiveIdentifiers")).isArray())
        throw KsefInvalidResponse(QStringLiteral("brak pola \"collectiveIdentifiers\"."));
    TKsefCollectiveIdInfos list;
    for (const QJsonValue& item : o.value(QStringLiteral("collectiveIdentifiers")).toArray()) {
        if (!item.isObject())
            throw KsefInvalidResponse(QStringLiteral("nieprawidłowy element listy identyfikatorów zbiorczych."));
        const QJsonObject e = item.toObject();
        TKsefCollectiveIdInfo info;
        info.Identifier = KsefApiUpperAscii(KsefRequiredString(e, QStringLiteral("collectiveIdentifierNumber")));
        info.CreatedInCurrentContext = KsefApiIsTrue(e, QStringLiteral("createdInCurrentContext"));
        info.DateCreated = KsefApiOptionalDate(e, QStringLiteral("dateCreated"));
        AddKsefCollectiveIdInfo(list, info);
    }
    return list;
}
