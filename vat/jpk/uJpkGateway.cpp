/*
 * Prepares a JPK document for the Ministry of Finance gateway, sends it and reads back its
 * processing status. BuildJpkPackage zips, splits and encrypts the document; the metadata is then
 * authorised either by the taxpayer's data (JpkInitUploadWithAuthData) or by a signature
 * (SignJpkInitUpload). TJpkGatewayClient::Send posts that metadata, puts the encrypted parts at
 * the addresses the gateway answers with and closes the session, and the reference number it
 * returns is what Status asks about. The endpoint settings are shared by the whole process, and
 * the metadata must be built while the package still holds its key.
 */
#include "vat/jpk/uJpkGateway.h"
#include "platform/rtl/LibraryText.h"

#include "platform/xml/Xml.h"

#include "db/uLogger.h"
#include "ksef/uKsefWinCrypt.h"
#include "ksef/uKsefXades.h"
#include "platform/crypto/Pki.h"
#include "platform/net/GatewayTransport.h"
#include "platform/zip/Zip.h"
#include "vat/jpk/uJpkVat.h"
#include "platform/rtl/Format.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QRegularExpression>
#include <QUrl>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <openssl/crypto.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

// Process-wide settings: the base address, the rule for upload hosts and the certificate folder
// are all taken from here at the moment they are needed.
TGatewaySetting<TJpkGatewayEndpoints> GJpkEndpoints(DefaultJpkGatewayEndpoints());
const TGatewayTransport GJpkExchange(QStringLiteral("bramką JPK Ministerstwa Finansów"),
                                 {TJpkHttpTransport::ConnectTimeoutMs, TJpkHttpTransport::ResponseTimeoutMs, TJpkHttpTransport::MaxReplyBytes});

// Translates a request into the form of the shared transport. Any method other than POST and PUT
// becomes GET, and Content-Type is added only when one is set, after the request's own headers.
TGatewayRequest JpkGatewayRequest(const TJpkHttpRequest& ARequest)
{
    TGatewayRequest r;
    r.Method = ARequest.Method == TJpkHttpMethod::jhmPost ? "POST" : ARequest.Method == TJpkHttpMethod::jhmPut ? "PUT" : "GET";
    r.Url = ARequest.Url;
    for (const auto& h : ARequest.Headers)
        r.Headers.append({h.first.toUtf8(), h.second.toUtf8()});
    if (!ARequest.ContentType.isEmpty())
        r.Headers.append({QByteArrayLiteral("Content-Type"), ARequest.ContentType.toUtf8()});
    r.Body = ARequest.Body;
    return r;
}

// Used both for an answer that is not a JSON object and for one whose upload headers are refused.
QString JpkInvalidSessionMessage() { return QStringLiteral("Nieprawidłowa odpowiedź bramki JPK (InitUploadSigned)."); }

// The text value of a JSON member: strings as they are, numbers and Booleans as written.
QString JpkJsonText(const QJsonValue& AValue)
{
    if (AValue.isString())
        return AValue.toString();
    if (AValue.isDouble()) {
        const double d = AValue.toDouble();
        // Whole numbers below 9.0e15 are exact in a double and fit qint64, so 200.0 gives "200"
        // with no fraction or exponent. The finite test and the limit come before the cast, which
        // would be undefined for a value out of range.
        if (std::isfinite(d) && std::floor(d) == d && std::fabs(d) < 9.0e15)
            return QString::number(static_cast<qint64>(d));
        return QString::number(d, 'g', 17);
    }
    if (AValue.isBool())
        return AValue.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    // A missing member, null, an array or an object ends here, so callers see them all as empty
    // text.
    return QString();
}

// A JSON number and a string of the same digits give the same code; anything else gives 0.
qint32 JpkJsonCode(const QJsonValue& AValue)
{
    bool ok = false;
    // 100 and " 100 " both give 100, while 4.5, "abc" or a number beyond 32 bits fails to convert
    // and gives 0. ResponseError therefore treats 0 as no code at all.
    const qint32 v = JpkJsonText(AValue).trimmed().toInt(&ok);
    return ok ? v : 0;
}

// Accepts only a JSON object at the top level; an array or broken text gives false and leaves
// AObject untouched.
bool JpkParseObject(const QString& AText, QJsonObject& AObject)
{
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(AText.toUtf8(), &err);
    if (err.error != QJsonParseError::NoError || !doc.isObject())
        return false;
    AObject = doc.object();
    return true;
}

// RFC 9110 token: what a header name may be made of.
bool IsJpkHeaderToken(const QString& AName)
{
    if (AName.isEmpty())
        return false;
    for (const QChar c : AName) {
        const char16_t u = c.unicode();
        const bool alnum = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9');
        // The u < 128 test must precede the narrowing to char, or U+0121 would be cut to 0x21 and
        // pass as an exclamation mark. NUL needs its own test because strchr also finds the
        // terminator of the list.
        if (!alnum && !(u < 128 && std::strchr("!#$%&'*+-.^_`|~", static_cast<char>(u)) && u != 0))
            return false;
    }
    return true;
}

// Header values may hold blanks and other characters that a name may not, so they are checked only
// for what would end the header line or the text.
bool HasJpkLineBreakOrNul(const QString& AText)
{
    return AText.contains(u'\r') || AText.contains(u'\n') || AText.contains(QChar(u'\0'));
}

QString JpkJsonEscaped(const QString& AText)
{
    QString out = QStringLiteral("\"");
    for (const QChar c : AText) {
        const char16_t u = c.unicode();
        if (u == u'"')
            out += QStringLiteral("\\\"");
        else if (u == u'\\')
            out += QStringLiteral("\\\\");
        else if (u < 32 || u > 127)
            out += QStringLiteral("\\u%1").arg(static_cast<uint>(u), 4, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out + u'"';
}

bool IsProduction(TJpkEnvironment AEnvironment) { return AEnvironment == TJpkEnvironment::jgeProduction; }

} // namespace

TJpkGatewayEndpoints DefaultJpkGatewayEndpoints()
{
    // The defaults refuse plain http altogether, and the empty certificate folder makes
    // JpkCertificateFile look beside the program. In the host pattern the dots are escaped, so
    // they match a dot and not just any character.
    return {{.ProductionHost = QStringLiteral("e-dokumenty.mf.gov.pl"),
             .TestHost = QStringLiteral("test-e-dokumenty.mf.gov.pl"),
             .Path = QStringLiteral("/api/Storage"),
             .UrlOverride = {}},
            QStringLiteral("taxdocumentstorage[0-9]{2}(tst)?\\.blob\\.core\\.windows\\.net"),
            false,
            QString()};
}

TJpkGatewayEndpoints JpkGatewayEndpoints() { return GJpkEndpoints.Get(); }

// A client that already exists keeps the base address it worked out in its constructor, but its
// check of upload addresses reads the settings anew. Endpoints should thus be set before clients
// are created.
void SetJpkGatewayEndpoints(const TJpkGatewayEndpoints& AEndpoints) { GJpkEndpoints.Set(AEndpoints); }

// The code a send setting keeps, the caption of the environment boxes and the base address, as one table.
QString JpkEnvironmentCode(TJpkEnvironment AEnvironment) { return GatewayEnvironmentCode(IsProduction(AEnvironment)); }
QString JpkEnvironmentCaption(TJpkEnvironment AEnvironment) { return GatewayEnvironmentCaption(IsProduction(AEnvironment), JpkGatewayEndpoints()); }
QString JpkGatewayBaseUrl(TJpkEnvironment AEnvironment) { return GatewayEnvironmentUrl(IsProduction(AEnvironment), JpkGatewayEndpoints()); }

TJpkEnvironment JpkEnvironmentFromCode(const QString& AText)
{
    return GatewayEnvironmentIsProduction(AText, QStringLiteral("JPK"), false) ? TJpkEnvironment::jgeProduction : TJpkEnvironment::jgeTest;
}

void AddJpkHeader(TJpkHeaders& AHeaders, const QString& AName, const QString& AValue) { AHeaders.append({AName, AValue}); }

// Header names are compared without regard to case and the first match wins. An empty result means
// either no such header or one with an empty value.
QString JpkHeaderValue(const TJpkHeaders& AHeaders, const QString& AName)
{
    for (const auto& h : AHeaders)
        if (h.first.compare(AName, Qt::CaseInsensitive) == 0)
            return h.second;
    return QString();
}

// Goes through the same conversion as Execute, so both start from the same method, address,
// headers and body.
THttpRequest TJpkHttpTransport::PlatformRequest(const TJpkHttpRequest& ARequest)
{
    return GJpkExchange.PlatformRequest(JpkGatewayRequest(ARequest));
}

TJpkHttpResponse TJpkHttpTransport::Execute(const TJpkHttpRequest& ARequest)
{
    // The HTTP status is only passed on here; whether it means success is decided by each
    // operation of TJpkGatewayClient.
    TGatewayReply answer = GJpkExchange.Execute<EJpkConnectionError>(JpkGatewayRequest(ARequest));
    return {answer.Status, std::move(answer.Body)};
}

// Key and IV lie in one buffer and FKeyLength marks the border, so a single wipe covers both. With
// a 32-byte key and a 16-byte IV the buffer has 48 bytes: the key takes 0 to 31 and the IV 32 to
// 47.
TJpkKeyMaterial::TJpkKeyMaterial(const QByteArray& AKey, const QByteArray& AIv)
    : FBytes(static_cast<size_t>(AKey.size() + AIv.size())), FKeyLength(AKey.size())
{
    // An empty array is skipped because memcpy must not be given a null pointer even for zero
    // bytes, and an empty vector may have one.
    if (!AKey.isEmpty())
        std::memcpy(FBytes.data(), AKey.constData(), static_cast<size_t>(AKey.size()));
    if (!AIv.isEmpty())
        std::memcpy(FBytes.data() + AKey.size(), AIv.constData(), static_cast<size_t>(AIv.size()));
}

TJpkKeyMaterial::~TJpkKeyMaterial() { Wipe(); }

// Returns a view of the buffer, not a copy, so no second key is left in memory. The view must not
// outlive this object, and after Wipe it shows zeros.
QByteArray TJpkKeyMaterial::Key() const { return QByteArray::fromRawData(FBytes.data(), FKeyLength); }

QByteArray TJpkKeyMaterial::Iv() const
{
    return QByteArray::fromRawData(FBytes.data() + FKeyLength, static_cast<qsizetype>(FBytes.size()) - FKeyLength);
}

void TJpkKeyMaterial::Wipe()
{
    // OPENSSL_cleanse is used since the compiler may drop a plain memset on memory about to be
    // freed. The size stays as it was, so Key still returns bytes of the old length.
    if (!FBytes.empty())
        OPENSSL_cleanse(FBytes.data(), FBytes.size());
}

void TJpkPackage::SetKeyMaterial(const QByteArray& AKey, const QByteArray& AIv)
{
    // A fresh object replaces the pointer, and the old material is wiped by its destructor once
    // the last holder lets go of it.
    FKeyMaterial = std::make_shared<TJpkKeyMaterial>(AKey, AIv);
}

void TJpkPackage::Clear()
{
    // The wipe comes before the reset, because the reset only drops this package's reference and
    // the bytes would live on while another holder remained. Any package sharing the material
    // loses its key here too.
    if (FKeyMaterial)
        FKeyMaterial->Wipe();
    *this = TJpkPackage();
}

void AddJpkPackagePart(TJpkPackage& APackage, const TJpkPackagePart& APart) { APackage.Parts.append(APart); }

// The message given here is already complete; the code, HTTP status and request id travel beside
// it for callers that need the values apart. A code of 0 and an empty id mean the gateway gave
// none.
EJpkGatewayError EJpkGatewayError::CreateDetails(const QString& AMessage, qint32 ACode, qint32 AHttpStatus, const QString& ARequestId)
{
    EJpkGatewayError e(AMessage);
    e.FCode = ACode;
    e.FHttpStatus = AHttpStatus;
    e.FRequestId = ARequestId;
    return e;
}

// The base address is fixed for the life of the client. Passing no transport selects the real HTTP
// one, while passing another lets the whole exchange run without a network.
TJpkGatewayClient::TJpkGatewayClient(TJpkEnvironment AEnvironment, std::shared_ptr<IJpkTransport> ATransport)
    : FEnvironment(AEnvironment), FBaseUrl(JpkGatewayBaseUrl(AEnvironment)), FTransport(std::move(ATransport))
{
    if (!FTransport)
        FTransport = std::make_shared<TJpkHttpTransport>();
}

TJpkHttpResponse TJpkGatewayClient::Execute(const TJpkHttpRequest& ARequest)
{
    // The scope lasts exactly as long as the call to the transport, so FCancel is tied to one
    // request at a time. All requests of the client pass through here.
    const TGatewayCancelScope scope(FCancel);
    return FTransport->Execute(ARequest);
}

// Builds the exception and leaves the throw to the caller. The text is chosen in three steps: the
// message from the JSON answer, else the whole body as it came, else only the HTTP status.
EJpkGatewayError TJpkGatewayClient::ResponseError(const TJpkHttpResponse& AResponse, const QString& AOperation)
{
    const QString text = AResponse.Text();
    QString message, requestId;
    qint32 code = 0;
    // An answer can be a proper object and still carry no message. Its raw text is then shown,
    // while the code and request id that were found in it are kept.
    if (!ParseError(text, message, code, requestId) || message.isEmpty())
        message = text.trimmed();
    if (message.isEmpty())
        message = Format(QStringLiteral("kod HTTP %d"), AResponse.StatusCode);
    QString full = Format(QStringLiteral("Bramka JPK odrzuciła żądanie (%s): %s"), AOperation, message);
    if (code != 0)
        full += Format(QStringLiteral(" (kod %d)"), code);
    return EJpkGatewayError::CreateDetails(full, code, AResponse.StatusCode, requestId);
}

// Opens the session. The metadata goes out as UTF-8, which is what its XML declaration states, and
// only status 200 is taken as success; the answer names the address for each part.
TJpkUploadSession TJpkGatewayClient::InitUploadSigned(const QString& AInitUpload)
{
    TJpkHttpRequest r;
    r.Method = TJpkHttpMethod::jhmPost;
    r.Url = FBaseUrl + QStringLiteral("/InitUploadSigned");
    r.ContentType = QStringLiteral("application/xml");
    r.Body = AInitUpload.toUtf8();
    const TJpkHttpResponse answer = Execute(r);
    if (answer.StatusCode != 200)
        throw ResponseError(answer, QStringLiteral("InitUploadSigned"));
    return ParseSession(answer.Text());
}

// Judges an address that came from the gateway's answer before any data goes there. Text that is
// not strictly valid, relative addresses, ones without a host and ones with a user name or
// password are refused first.
bool TJpkGatewayClient::IsAllowedBlobUrl(const QString& AUrl)
{
    const QUrl url(AUrl, QUrl::StrictMode);
    if (!url.isValid() || url.isRelative() || !url.userInfo().isEmpty() || url.host().isEmpty())
        return false;
    if (!url.path().startsWith(u'/'))
        return false;
    const TJpkGatewayEndpoints e = JpkGatewayEndpoints();
    const QString scheme = url.scheme().toLower();
    // Plain http is accepted only when the settings permit it and the host is the local machine.
    // This branch returns at once, so neither the port nor the host pattern is looked at for it.
    if (scheme == QStringLiteral("http"))
        return e.AllowLoopbackHttp && IsGatewayLoopbackHost(url.host());
    // A port of -1 means the address names none, which for https is the same as 443.
    if (scheme != QStringLiteral("https") || (url.port() != -1 && url.port() != 443))
        return false;
    // Anchoring makes the pattern cover the whole host name; without it a longer host that merely
    // contains a permitted name would match. A pattern that does not compile refuses every https
    // address.
    const QRegularExpression pattern(QRegularExpression::anchoredPattern(e.BlobHostPattern),
                                     QRegularExpression::CaseInsensitiveOption);
    return pattern.isValid() && pattern.match(url.host()).hasMatch();
}

// Sends one encrypted part. The address is checked here again although Send has done so, which
// keeps the rule in force for a call made on its own.
void TJpkGatewayClient::PutBlob(const TJpkUploadFile& AFile, const QByteArray& AData)
{
    if (!IsAllowedBlobUrl(AFile.Url))
        throw EJpkGatewayError(Format(QStringLiteral("Nieoczekiwany adres wysyłki pliku JPK: %s."), AFile.Url));
    TJpkHttpRequest r;
    r.Method = TJpkHttpMethod::jhmPut;
    r.Url = AFile.Url;
    r.Body = AData;
    r.Headers = AFile.Headers;
    // Azure Blob Storage requires this header on an upload, so it is supplied when the gateway's
    // list lacks it. A value given by the gateway is left alone.
    if (JpkHeaderValue(r.Headers, QStringLiteral("x-ms-blob-type")).isEmpty())
        AddJpkHeader(r.Headers, QStringLiteral("x-ms-blob-type"), QStringLiteral("BlockBlob"));
    const TJpkHttpResponse answer = Execute(r);
    // Blob storage answers a successful upload with 201, so the whole 2xx range counts as success
    // here, unlike the 200 demanded of the gateway. The error text is shown raw, as storage does
    // not answer in the gateway's JSON form.
    if (answer.StatusCode < 200 || answer.StatusCode > 299)
        throw EJpkGatewayError::CreateDetails(Format(QStringLiteral("Nie udało się wysłać pliku %s (kod HTTP %d): %s"), AFile.FileName,
                                                     answer.StatusCode, answer.Text().trimmed()),
                                              0, answer.StatusCode, QString());
}

// Closes the session by listing its blobs in the order the gateway gave them. The list uses
// BlobName, the name in storage, and not the FileName by which Send finds the part. Both texts are
// escaped before they are joined into the JSON.
void TJpkGatewayClient::FinishUpload(const TJpkUploadSession& ASession)
{
    QStringList names;
    for (const auto& f : ASession.Files)
        names << JpkJsonEscaped(f.BlobName);
    const QString json = QStringLiteral("{\"ReferenceNumber\":") + JpkJsonEscaped(ASession.ReferenceNumber)
                       + QStringLiteral(",\"AzureBlobNameList\":[") + names.join(u',') + QStringLiteral("]}");
    TJpkHttpRequest r;
    r.Method = TJpkHttpMethod::jhmPost;
    r.Url = FBaseUrl + QStringLiteral("/FinishUpload");
    r.ContentType = QStringLiteral("application/json");
    r.Body = json.toUtf8();
    const TJpkHttpResponse answer = Execute(r);
    if (answer.StatusCode != 200)
        throw ResponseError(answer, QStringLiteral("FinishUpload"));
}

TJpkStatus TJpkGatewayClient::Status(const QString& AReferenceNumber)
{
    // The number becomes part of the address path, so a slash, a question mark or a blank must
    // never get through. An empty number is refused here without a request.
    static const QRegularExpression reference(QStringLiteral("^[0-9A-Za-z]{1,64}$"));
    if (!reference.match(AReferenceNumber).hasMatch())
        throw EJpkGatewayError(Format(QStringLiteral("Nieprawidłowy numer referencyjny: %s."), AReferenceNumber));
    TJpkHttpRequest r;
    r.Method = TJpkHttpMethod::jhmGet;
    r.Url = FBaseUrl + QStringLiteral("/Status/") + AReferenceNumber;
    const TJpkHttpResponse answer = Execute(r);
    if (answer.StatusCode != 200)
        throw ResponseError(answer, QStringLiteral("Status"));
    return ParseStatus(answer.Text());
}

// Runs the whole upload and returns the reference number for later calls to Status. FinishUpload
// is reached only if no earlier step threw, so a failed part leaves the session unclosed.
QString TJpkGatewayClient::Send(const TJpkPackage& APackage, const QString& AInitUpload)
{
    const TJpkUploadSession session = InitUploadSigned(AInitUpload);
    // Compared before anything is sent: one address for two parts, for instance, stops here with
    // no part uploaded.
    if (session.Files.size() != APackage.Parts.size())
        throw EJpkGatewayError(Format(QStringLiteral("Bramka JPK zwróciła %d adresów wysyłki dla %d części pliku."),
                                      static_cast<int>(session.Files.size()), static_cast<int>(APackage.Parts.size())));
    // Every address is judged before the first part goes, so a bad list sends nothing at all.
    for (const auto& file : session.Files)
        if (!IsAllowedBlobUrl(file.Url))
            throw EJpkGatewayError(Format(QStringLiteral("Nieoczekiwany adres wysyłki pliku JPK: %s."), file.Url));
    // Parts are paired with addresses by file name, ignoring case, so the gateway may list them in
    // any order.
    for (const auto& file : session.Files) {
        const TJpkPackagePart* part = nullptr;
        for (const auto& p : APackage.Parts)
            if (p.FileName.compare(file.FileName, Qt::CaseInsensitive) == 0) {
                part = &p;
                break;
            }
        if (!part)
            throw EJpkGatewayError(Format(QStringLiteral("Bramka JPK wskazała nieznany plik %s."), file.FileName));
        PutBlob(file, part->Data);
    }
    FinishUpload(session);
    return session.ReferenceNumber;
}

// Clears the outputs first, so on false they hold nothing from an earlier call. True says only
// that the text was a JSON object; the message may still be empty, which ResponseError checks for.
bool TJpkGatewayClient::ParseError(const QString& AText, QString& AMessage, qint32& ACode, QString& ARequestId)
{
    AMessage.clear();
    ACode = 0;
    ARequestId.clear();
    QJsonObject o;
    if (!JpkParseObject(AText, o))
        return false;
    AMessage = JpkJsonText(o.value(QStringLiteral("Message")));
    ACode = JpkJsonCode(o.value(QStringLiteral("Code")));
    ARequestId = JpkJsonText(o.value(QStringLiteral("RequestId")));
    const QJsonValue errors = o.value(QStringLiteral("Errors"));
    // Each entry gets a line of its own below the message: "Error" with the entries "a" and "b"
    // becomes three lines, "Error", "- a" and "- b". A single value that is not an array is added
    // without the dash, and null adds nothing.
    if (errors.isArray()) {
        for (const QJsonValue& v : errors.toArray())
            AMessage += QStringLiteral("\r\n- ") + JpkJsonText(v);
    } else if (!errors.isUndefined()) {
        const QString t = JpkJsonText(errors);
        if (!t.isEmpty())
            AMessage += QStringLiteral("\r\n") + t;
    }
    return true;
}

TJpkUploadSession TJpkGatewayClient::ParseSession(const QString& AText)
{
    QJsonObject o;
    if (!JpkParseObject(AText, o))
        throw EJpkGatewayError(JpkInvalidSessionMessage());
    TJpkUploadSession s;
    s.ReferenceNumber = JpkJsonText(o.value(QStringLiteral("ReferenceNumber"))).trimmed();
    s.TimeoutInSec = JpkJsonCode(o.value(QStringLiteral("TimeoutInSec")));
    const QJsonValue list = o.value(QStringLiteral("RequestToUploadFileList"));
    if (list.isArray()) {
        for (const QJsonValue& item : list.toArray()) {
            // Skipped entries make the list shorter, and the count check in Send then refuses the
            // session.
            if (!item.isObject())
                continue;
            const QJsonObject fo = item.toObject();
            TJpkUploadFile f;
            f.BlobName = JpkJsonText(fo.value(QStringLiteral("BlobName")));
            f.FileName = JpkJsonText(fo.value(QStringLiteral("FileName")));
            f.Url = JpkJsonText(fo.value(QStringLiteral("Url")));
            f.Method = fo.contains(QStringLiteral("Method")) ? JpkJsonText(fo.value(QStringLiteral("Method"))) : QStringLiteral("PUT");
            const QJsonValue headers = fo.value(QStringLiteral("HeaderList"));
            if (headers.isArray()) {
                for (const QJsonValue& h : headers.toArray()) {
                    if (!h.isObject())
                        continue;
                    const QString name = JpkJsonText(h.toObject().value(QStringLiteral("Key")));
                    const QString value = JpkJsonText(h.toObject().value(QStringLiteral("Value")));
                    // These go into our PUT as they stand: a line break would let the answer add headers of its own.
                    if (!IsJpkHeaderToken(name) || HasJpkLineBreakOrNul(name) || HasJpkLineBreakOrNul(value))
                        throw EJpkGatewayError(JpkInvalidSessionMessage());
                    AddJpkHeader(f.Headers, name, value);
                }
            }
            s.Files.append(f);
        }
    }
    // Without this number neither FinishUpload nor Status could name the session, so an answer
    // lacking it is an error even if it lists addresses.
    if (s.ReferenceNumber.isEmpty())
        throw EJpkGatewayError(QStringLiteral("Bramka JPK nie zwróciła numeru referencyjnego."));
    return s;
}

TJpkStatus TJpkGatewayClient::ParseStatus(const QString& AText)
{
    QJsonObject o;
    if (!JpkParseObject(AText, o))
        throw EJpkGatewayError(QStringLiteral("Nieprawidłowa odpowiedź bramki JPK (Status)."));
    TJpkStatus s;
    // A missing or unreadable code gives 0, which ends up described as "Kod stanu 0" when the
    // gateway sends no description either.
    s.Code = JpkJsonCode(o.value(QStringLiteral("Code")));
    s.Description = JpkJsonText(o.value(QStringLiteral("Description")));
    s.Details = JpkJsonText(o.value(QStringLiteral("Details")));
    s.Upo = JpkJsonText(o.value(QStringLiteral("Upo")));
    s.Timestamp = JpkJsonText(o.value(QStringLiteral("Timestamp")));
    // The gateway's own description has priority; the built-in texts only fill a gap.
    if (s.Description.isEmpty())
        s.Description = StatusDescription(s.Code);
    const QString hint = StatusHint(s.Code);
    if (!hint.isEmpty()) {
        const QString d = s.Description.trimmed();
        // The hint follows as a separate sentence, and the full stop is added only if the
        // description does not already end with one.
        s.Description = d + (d.endsWith(u'.') ? QStringLiteral(" ") : QStringLiteral(". ")) + hint;
    }
    return s;
}

// Per these texts 100 to 120 mean the session is still under way, 200 that the receipt (UPO) can
// be fetched, and the codes from 300 up that the document was refused. An unlisted code is shown
// by its number.
QString TJpkGatewayClient::StatusDescription(qint32 ACode)
{
    switch (ACode) {
    case 100: return QStringLiteral("Rozpoczęto sesję przesyłania plików");
    case 101: return QStringLiteral("Odebrano część zadeklarowanych plików");
    case 120: return QStringLiteral("Sesja zakończona, trwa weryfikacja dokumentu");
    case 200: return QStringLiteral("Przetwarzanie dokumentu zakończone poprawnie, pobierz UPO");
    case 300: return QStringLiteral("Nieprawidłowy numer referencyjny");
    case 401: return QStringLiteral("Dokument niezgodny ze schematem XSD");
    case 403: return QStringLiteral("Dokument z niepoprawnym podpisem");
    case 407: return QStringLiteral("Przesłano duplikat dokumentu");
    case 408: return QStringLiteral("Dokument zawiera błędy uniemożliwiające jego przetworzenie");
    case 410: return QStringLiteral("Przesłane pliki nie są prawidłowym archiwum ZIP");
    case 412: return QStringLiteral("Dokument nieprawidłowo zaszyfrowany");
    case 413: return QStringLiteral("Suma kontrolna dokumentu niezgodna z deklarowaną");
    case 417: return QStringLiteral("Błąd odszyfrowania danych autoryzujących");
    case 418: return QStringLiteral("Dane autoryzujące niezgodne ze schematem XSD");
    case 419:
        return QStringLiteral("Błąd w danych autoryzujących (sprawdź NIP, imię, nazwisko, datę urodzenia i kwotę przychodu)");
    case 420: return QStringLiteral("Brak aktualnego pełnomocnictwa/upoważnienia do podpisywania dokumentu");
    case 422: return QStringLiteral("Dokument z danymi autoryzującymi może złożyć tylko podatnik będący osobą fizyczną");
    default: return Format(QStringLiteral("Kod stanu %d"), ACode);
    }
}

// Covers the two codes where the signer lacks the right to sign and can choose another way. Empty
// text tells ParseStatus to leave the description as it is.
QString TJpkGatewayClient::StatusHint(qint32 ACode)
{
    if (ACode == 420)
        return QStringLiteral("Podpisujący nie ma pełnomocnictwa do podpisywania deklaracji tego podatnika: pełnomocnik (np. księgowa) "
                              "musi wcześniej złożyć w urzędzie skarbowym UPL-1 (jedno na podatnika, do odwołania OPL-1). Podatnik może "
                              "też podpisać sam - danymi autoryzującymi, podpisem kwalifikowanym albo profilem zaufanym.");
    if (ACode == 422)
        return QStringLiteral("Danymi autoryzującymi podpisuje tylko podatnik - pełnomocnik podpisuje swoim podpisem kwalifikowanym "
                              "albo profilem zaufanym po złożeniu UPL-1.");
    return QString();
}

// ---- upload package and authorisation data ------------------------------------------------------------------

namespace {

// The Ministry's certificates as published, byte for byte (vat/jpk/certs).
QByteArray JpkBuiltInCertificate(TJpkEnvironment AEnvironment)
{
    QFile f(AEnvironment == TJpkEnvironment::jgeProduction ? QStringLiteral(":/jpk-certs/JPK_PROD.cer") : QStringLiteral(":/jpk-certs/JPK_TEST.cer"));
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray(); // a build without them: "Brak certyfikatu klucza publicznego MF."
    return f.readAll();
}

// A key is handed over only under a certificate valid now: the gateway could not use one outside its dates,
// and a silent send under an expired key would look like success until the rejection.
void RequireJpkCertificateInForce(const QByteArray& ACertificate)
{
    const TKsefCertificateInfo info = KsefCertificateInfoFromDer(ACertificate);
    // The validity dates are compared in UTC, so the result does not depend on the zone of the
    // computer.
    const TDateTime nowUtc = DateTimeFromQDateTime(NowQDateTime().toUTC());
    const auto localDate = [](TDateTime AUtc) {
        QDateTime utc = ToQDateTime(AUtc);
        // The value must be marked as UTC first, or toLocalTime would not shift it. An expiry at
        // 23:30 UTC on 30 June is thus shown in Poland as 01.07, the day the user's calendar has
        // then.
        utc.setTimeSpec(Qt::UTC);
        return FormatDateTime(QStringLiteral("dd.mm.yyyy"), DateTimeFromQDateTime(utc.toLocalTime()));
    };
    if (nowUtc > info.NotAfter)
        throw EJpkGatewayError(Format(QStringLiteral("Certyfikat klucza publicznego MF wygasł %s. Umieść aktualny certyfikat Ministerstwa "
                                                     "Finansów (JPK_PROD.cer, JPK_TEST.cer) w folderze \"Certyfikaty\" obok programu."),
                                      localDate(info.NotAfter)));
    if (nowUtc < info.NotBefore)
        throw EJpkGatewayError(Format(QStringLiteral("Certyfikat klucza publicznego MF jest ważny dopiero od %s."), localDate(info.NotBefore)));
}

QString JpkNoCertificateMessage() { return QStringLiteral("Brak certyfikatu klucza publicznego MF."); }

// A replacement that someone else could have written is not trusted with the key of an upload.
bool IsSoundJpkCertificateFile(const QString& APath)
{
    // lstat looks at the path itself, so a symbolic link is seen as a link and fails the
    // regular-file test instead of being followed.
    struct stat st {};
    if (::lstat(QFile::encodeName(APath).constData(), &st) != 0)
        return false;
    // Write permission for the group or for others rules the file out: mode 0644 passes and 0664
    // does not.
    if (!S_ISREG(st.st_mode) || (st.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return false;
    // The owner must be the user running the program or root.
    return st.st_uid == ::geteuid() || st.st_uid == 0;
}

} // namespace

// Returns the first problem as text for the user, or empty text when all is in order. Names are
// measured after trimming, just as Xml writes them.
QString TJpkAuthData::Validate() const
{
    // Ten digits, the first not 0 and the second and third not both 0: a number starting 101 fits
    // and one starting 100 does not. The check digit is not verified here.
    static const QRegularExpression nip(QStringLiteral("^[1-9](([0-9][1-9])|([1-9][0-9]))[0-9]{7}$"));
    if (!nip.match(Nip).hasMatch())
        return QStringLiteral("Dane autoryzujące: nieprawidłowy NIP.");
    const QString first = FirstName.trimmed();
    if (first.isEmpty() || first.size() > 30)
        return QStringLiteral("Dane autoryzujące: podaj pierwsze imię (najwyżej 30 znaków).");
    const QString last = LastName.trimmed();
    if (last.isEmpty() || last.size() > 81)
        return QStringLiteral("Dane autoryzujące: podaj nazwisko (najwyżej 81 znaków).");
    if (BirthDate == 0 || BirthDate < EncodeDate(1900, 1, 1))
        return QStringLiteral("Dane autoryzujące: podaj datę urodzenia.");
    if (Amount < Currency())
        return QStringLiteral("Dane autoryzujące: kwota przychodu nie może być ujemna.");
    return QString();
}

// Does not validate on its own. Nip is inserted without escaping and relies on Validate having
// found digits only, so Validate has to run first, as EncryptJpkAuthData does.
QString TJpkAuthData::Xml() const
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><podp:DaneAutoryzujace xmlns:podp=\"") + QLatin1String(JpkAuthDataNamespace)
         + QStringLiteral("\"><podp:NIP>") + Nip + QStringLiteral("</podp:NIP><podp:ImiePierwsze>") + KsefXmlEscape(FirstName.trimmed())
         + QStringLiteral("</podp:ImiePierwsze><podp:Nazwisko>") + KsefXmlEscape(LastName.trimmed())
         + QStringLiteral("</podp:Nazwisko><podp:DataUrodzenia>") + JpkDateText(BirthDate) + QStringLiteral("</podp:DataUrodzenia><podp:Kwota>")
         + JpkAmountText(Amount) + QStringLiteral("</podp:Kwota></podp:DaneAutoryzujace>");
}

QString JpkCertificateFile(TJpkEnvironment AEnvironment)
{
    QString folder = JpkGatewayEndpoints().CertificateFolder;
    if (folder.isEmpty())
        folder = QCoreApplication::applicationDirPath() + QStringLiteral("/Certyfikaty");
    return QDir(folder).filePath(AEnvironment == TJpkEnvironment::jgeProduction ? QStringLiteral("JPK_PROD.cer")
                                                                                 : QStringLiteral("JPK_TEST.cer"));
}

QByteArray JpkMinistryCertificate(TJpkEnvironment AEnvironment)
{
    const QString path = JpkCertificateFile(AEnvironment);
    const QFileInfo info(path);
    // exists() follows links and is false for one that points nowhere, hence the separate
    // question. Anything found at this path must be usable or the call fails; the built-in
    // certificate is taken only when nothing is there.
    if (info.exists() || info.isSymLink()) {
        if (!IsSoundJpkCertificateFile(path))
            throw EJpkGatewayError(Format(QStringLiteral("Plik certyfikatu MF %s pominięto: musi to być zwykły plik (nie dowiązanie), "
                                                         "który może zmieniać tylko jego właściciel."),
                                          path));
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            throw EJpkGatewayError(Format(QStringLiteral("Nie można odczytać pliku certyfikatu MF %s: %s"), path, DeviceErrorText(f)));
        LogInfoFmt(QStringLiteral("Certyfikat MF (%s) z pliku %s."), JpkEnvironmentCode(AEnvironment), path);
        return f.readAll();
    }
    return JpkBuiltInCertificate(AEnvironment);
}

bool IsValidJpkFileName(const QString& AName)
{
    static const QRegularExpression rule(QStringLiteral("^[a-zA-Z0-9_\\.\\-]{5,55}$"));
    return rule.match(AName).hasMatch();
}

// The archive is made in memory with one entry named AName, so the unencrypted document is not
// written to disk here.
QByteArray ZipJpkDocument(const QString& AName, const QByteArray& AData)
{
    TZipWriter zip{QString()};
    zip.AddData(AName, AData);
    return zip.CloseToMemory();
}

QString JpkMd5Base64(const QByteArray& AData) { return KsefBase64Encode(KsefHash(QStringLiteral("MD5"), AData)); }

// Checks the certificate step by step before using it, so that an absent, unreadable, non-RSA or
// out-of-date one each gets its own message. Only then is AData encrypted with its public key.
QByteArray EncryptForMinistry(const QByteArray& ACertificate, const QByteArray& AData)
{
    if (ACertificate.isEmpty())
        throw EJpkGatewayError(JpkNoCertificateMessage());
    QString algorithm;
    try {
        algorithm = CertificateKeyAlgorithmOid(ACertificate);
    } catch (const ECryptoError& e) {
        throw EJpkGatewayError(KsefCryptoErrorText(QStringLiteral("nieprawidłowy certyfikat klucza publicznego MF"), e.Code()));
    }
    if (algorithm != QLatin1String(OidRsaEncryption))
        throw EJpkGatewayError(QStringLiteral("Certyfikat klucza publicznego MF nie zawiera klucza RSA."));
    RequireJpkCertificateInForce(ACertificate);
    try {
        // This padding has to agree with the PKCS#1 that the metadata declares for the key. A
        // failure at this step surfaces as EKsefCrypto, not as the gateway error of the checks
        // above.
        return RsaPkcs1v15Encrypt(ACertificate, AData);
    } catch (const ECryptoError& e) {
        throw EKsefCrypto(e.Message());
    }
}

// Makes everything the upload needs: checksums, the encrypted key and the encrypted parts. An
// empty AKey or AIv asks for a random one; passing both makes the encrypted parts repeatable.
TJpkPackage BuildJpkPackage(const QByteArray& AData, const QString& AFileName, const QString& ASystemCode,
                            const QString& ASchemaVersion, const QByteArray& ACertificate, const QByteArray& AKey,
                            const QByteArray& AIv, qint32 APartSize)
{
    if (AData.isEmpty())
        throw EJpkGatewayError(QStringLiteral("Dokument JPK jest pusty."));
    if (!IsValidJpkFileName(AFileName))
        throw EJpkGatewayError(QStringLiteral("Nazwa pliku JPK \"") + AFileName
                               + QStringLiteral("\" jest niedozwolona (5-55 znaków: litery, cyfry, _ . -)."));
    if (APartSize < 1)
        throw EArgumentOutOfRange(QStringLiteral("Rozmiar części pliku musi być dodatni."));
    TJpkPackage p;
    p.FileName = AFileName;
    p.SystemCode = ASystemCode;
    p.SchemaVersion = ASchemaVersion;
    // Length and SHA-256 describe the document before zipping, whereas each part below carries the
    // length and MD5 of its encrypted bytes. The metadata states both sets.
    p.ContentLength = AData.size();
    p.Sha256 = KsefBase64Encode(KsefSha256(AData));
    {
        // 32 bytes make an AES-256 key and 16 bytes fill one AES block, as the metadata declares.
        // Other lengths passed in are not checked here.
        QByteArray key = AKey.isEmpty() ? KsefRandomBytes(32) : AKey;
        QByteArray iv = AIv.isEmpty() ? KsefRandomBytes(16) : AIv;
        p.SetKeyMaterial(key, iv);
        // The package now has its own copy, so the generated one is erased. A key that was passed
        // in shares its buffer with the caller's array and is left for the caller to erase.
        if (AKey.isEmpty())
            SecureWipe(key);
    }
    try {
        // The key is encrypted before the document is zipped, so a bad certificate is reported
        // before the longer work begins. The log line below names the certificate, not the key.
        p.EncryptedKey = KsefBase64Encode(EncryptForMinistry(ACertificate, p.Key()));
        const TKsefCertificateInfo certificate = KsefCertificateInfoFromDer(ACertificate);
        LogInfoFmt(QStringLiteral("Pakiet JPK %s: klucz zaszyfrowany certyfikatem MF %s, SHA-256 %s."), AFileName, certificate.Subject,
                   certificate.Sha256Fingerprint);
        const QByteArray zip = ZipJpkDocument(AFileName, AData);
        // Division rounded up: a zip of 150 bytes with parts of 60 gives (150 + 59) / 60 = 3, and
        // the parts hold 60, 60 and 30 bytes.
        const qsizetype count = (zip.size() + APartSize - 1) / APartSize;
        for (qsizetype i = 1; i <= count; ++i) {
            TJpkPackagePart part;
            part.OrdinalNumber = static_cast<qint32>(i);
            // A single part of a.xml is named a.xml.zip.aes; with more of them they are
            // a.xml.zip.001.aes, a.xml.zip.002.aes and so on. Send finds the parts by these names.
            part.FileName = count == 1 ? AFileName + QStringLiteral(".zip.aes") : Format(QStringLiteral("%s.zip.%.3d.aes"), AFileName, static_cast<int>(i));
            // The metadata has room for one key and one IV, so each part is encrypted on its own
            // starting from the same pair.
            part.Data = KsefAesEncrypt(p.Key(), p.Iv(), zip.mid((i - 1) * APartSize, APartSize));
            part.Md5 = JpkMd5Base64(part.Data);
            AddJpkPackagePart(p, part);
        }
    } catch (...) {
        p.Clear(); // the key never outlives a failed preparation
        throw;
    }
    return p;
}

// Uses the key and IV of the package, since the metadata carries just one encrypted key for both
// the parts and this data. The package must therefore not have been cleared yet.
QString EncryptJpkAuthData(const TJpkPackage& APackage, const TJpkAuthData& AAuthData)
{
    const QString problem = AAuthData.Validate();
    if (!problem.isEmpty())
        throw EJpkGatewayError(problem);
    return KsefBase64Encode(KsefAesEncrypt(APackage.Key(), APackage.Iv(), AAuthData.Xml().toUtf8()));
}

// ---- upload metadata --------------------------------------------------------------------------------------

namespace {

using TJpkAttributes = std::initializer_list<std::pair<const char*, QString>>;

// Kept apart from JpkInitUploadXml because canonical XML has no declaration: the digest is taken
// without it and it is put in front afterwards.
const QString kJpkXmlDeclaration = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>");

// An attribute value as exclusive canonicalisation writes it, so the digest of the written text holds.
QString JpkAttributeEscape(const QString& AText)
{
    return XmlEscaped(AText, xefCanonicalAttribute);
}

// Writes the attributes in the order given and does not sort them. Canonical XML wants them
// sorted, so callers whose text is signed as written must list them alphabetically.
QString JpkAttributes(TJpkAttributes AAttributes)
{
    QString out;
    for (const auto& [name, value] : AAttributes)
        out += QLatin1Char(' ') + QLatin1String(name) + QStringLiteral("=\"") + JpkAttributeEscape(value) + QLatin1Char('"');
    return out;
}

// Content goes in as it stands and has to be escaped already. Even an empty element gets a
// separate end tag, as canonical XML has no short form.
QString JpkElement(const char* AName, TJpkAttributes AAttributes, const QString& AContent)
{
    return QLatin1Char('<') + QLatin1String(AName) + JpkAttributes(AAttributes) + QLatin1Char('>') + AContent + QStringLiteral("</")
         + QLatin1String(AName) + QLatin1Char('>');
}

QString JpkElement(const char* AName, const QString& AContent) { return JpkElement(AName, {}, AContent); }

void RequireJpkPackage(const TJpkPackage& APackage)
{
    if (APackage.IsEmpty())
        throw EJpkGatewayError(QStringLiteral("Brak przygotowanego pliku JPK."));
}

QString JpkFormCodeText(const TJpkPackage& APackage)
{
    // BuildJpkPackage does not set FormCode, so JPK_VAT is written unless the caller fills it in.
    return KsefXmlEscape(APackage.FormCode.isEmpty() ? QStringLiteral("JPK_VAT") : APackage.FormCode);
}

// Lines of the indented form: two blanks a level, CR LF between lines.
class TJpkIndentedWriter {
public:
    // The break goes before each line except the first, so the finished text does not end with
    // one.
    void Line(int ALevel, const QString& AText)
    {
        if (!FText.isEmpty())
            FText += QStringLiteral("\r\n");
        FText += QString(2 * ALevel, u' ') + AText;
    }
    void Element(int ALevel, const char* AName, TJpkAttributes AAttributes, const QString& AContent)
    {
        Line(ALevel, JpkElement(AName, AAttributes, AContent));
    }
    // Nesting is not tracked: the caller has to pair each Open with a Close of the same name and
    // level.
    void Open(int ALevel, const char* AName, TJpkAttributes AAttributes = {})
    {
        Line(ALevel, QLatin1Char('<') + QLatin1String(AName) + JpkAttributes(AAttributes) + QLatin1Char('>'));
    }
    void Close(int ALevel, const char* AName) { Line(ALevel, QStringLiteral("</") + QLatin1String(AName) + QLatin1Char('>')); }
    const QString& Text() const { return FText; }

private:
    QString FText;
};

} // namespace

// Writes the metadata without blanks between elements and with attributes in alphabetical order,
// which is the canonical form. SignJpkInitUpload depends on this, so reordering attributes or
// adding an indent here would break the signature's digest.
QString JpkInitUploadXml(const TJpkPackage& APackage, const QString& AAuthData)
{
    RequireJpkPackage(APackage);
    QString signatures;
    // File names are not escaped, because BuildJpkPackage has checked them against
    // IsValidJpkFileName, whose characters need none. The part names add only a fixed ending and a
    // number.
    for (const TJpkPackagePart& part : APackage.Parts)
        signatures += JpkElement("FileSignature", JpkElement("OrdinalNumber", QString::number(part.OrdinalNumber))
                                                      + JpkElement("FileName", part.FileName)
                                                      + JpkElement("ContentLength", QString::number(part.Data.size()))
                                                      + JpkElement("HashValue", {{"algorithm", QStringLiteral("MD5")}, {"encoding", QStringLiteral("Base64")}},
                                                                   part.Md5));
    const QString document = JpkElement(
        "Document",
        JpkElement("FormCode", {{"schemaVersion", APackage.SchemaVersion}, {"systemCode", APackage.SystemCode}}, JpkFormCodeText(APackage))
            + JpkElement("FileName", APackage.FileName) + JpkElement("ContentLength", QString::number(APackage.ContentLength))
            + JpkElement("HashValue", {{"algorithm", QStringLiteral("SHA-256")}, {"encoding", QStringLiteral("Base64")}}, APackage.Sha256)
            + JpkElement("FileSignatureList", {{"filesNumber", QString::number(APackage.Parts.size())}},
                         JpkElement("Packaging", JpkElement("SplitZip", {{"mode", QStringLiteral("zip")}, {"type", QStringLiteral("split")}}, QString()))
                             + JpkElement("Encryption",
                                          JpkElement("AES",
                                                     {{"block", QStringLiteral("16")},
                                                      {"mode", QStringLiteral("CBC")},
                                                      {"padding", QStringLiteral("PKCS#7")},
                                                      {"size", QStringLiteral("256")}},
                                                     JpkElement("IV", {{"bytes", QStringLiteral("16")}, {"encoding", QStringLiteral("Base64")}},
                                                                KsefBase64Encode(APackage.Iv()))))
                             + signatures));
    QString content = JpkElement("DocumentType", QStringLiteral("JPK")) + JpkElement("Version", QStringLiteral("01.02.01.20160617"))
                    + JpkElement("EncryptionKey",
                                 {{"algorithm", QStringLiteral("RSA")},
                                  {"encoding", QStringLiteral("Base64")},
                                  {"mode", QStringLiteral("ECB")},
                                  {"padding", QStringLiteral("PKCS#1")}},
                                 APackage.EncryptedKey)
                    + JpkElement("DocumentList", document);
    // Comes last and only when the taxpayer's data authorise the upload; a signed document leaves
    // it out.
    if (!AAuthData.isEmpty())
        content += JpkElement("AuthData", AAuthData);
    return JpkElement("InitUpload", {{"xmlns", QLatin1String(JpkInitUploadNamespace)}}, content);
}

// The way without a certificate: the taxpayer's data are checked, encrypted and placed in the
// metadata, and the result is ready for Send.
QString JpkInitUploadWithAuthData(const TJpkPackage& APackage, const TJpkAuthData& AAuthData)
{
    RequireJpkPackage(APackage);
    return kJpkXmlDeclaration + JpkInitUploadXml(APackage, EncryptJpkAuthData(APackage, AAuthData));
}

// The same metadata in indented form, with neither authorisation data nor a signature, so it must
// be signed before it is sent. The blanks and line breaks become part of what is signed, so the
// text must not be reformatted afterwards.
QString JpkInitUploadForSigning(const TJpkPackage& APackage)
{
    RequireJpkPackage(APackage);
    TJpkIndentedWriter w;
    w.Line(0, kJpkXmlDeclaration);
    w.Open(0, "InitUpload",
           {{"xmlns:xsi", QStringLiteral("http://www.w3.org/2001/XMLSchema-instance")},
            {"xmlns:xsd", QStringLiteral("http://www.w3.org/2001/XMLSchema")},
            {"xmlns", QLatin1String(JpkInitUploadNamespace)}});
    w.Element(1, "DocumentType", {}, QStringLiteral("JPK"));
    w.Element(1, "Version", {}, QStringLiteral("01.02.01.20160617"));
    w.Element(1, "EncryptionKey",
              {{"algorithm", QStringLiteral("RSA")},
               {"mode", QStringLiteral("ECB")},
               {"padding", QStringLiteral("PKCS#1")},
               {"encoding", QStringLiteral("Base64")}},
              APackage.EncryptedKey);
    w.Open(1, "DocumentList");
    w.Open(2, "Document");
    w.Element(3, "FormCode", {{"systemCode", APackage.SystemCode}, {"schemaVersion", APackage.SchemaVersion}}, JpkFormCodeText(APackage));
    w.Element(3, "FileName", {}, APackage.FileName);
    w.Element(3, "ContentLength", {}, QString::number(APackage.ContentLength));
    w.Element(3, "HashValue", {{"algorithm", QStringLiteral("SHA-256")}, {"encoding", QStringLiteral("Base64")}}, APackage.Sha256);
    w.Open(3, "FileSignatureList", {{"filesNumber", QString::number(APackage.Parts.size())}});
    w.Open(4, "Packaging");
    // Written as a raw line because Element would produce a separate end tag.
    w.Line(5, QStringLiteral("<SplitZip type=\"split\" mode=\"zip\" />"));
    w.Close(4, "Packaging");
    w.Open(4, "Encryption");
    w.Open(5, "AES",
           {{"size", QStringLiteral("256")}, {"block", QStringLiteral("16")}, {"mode", QStringLiteral("CBC")}, {"padding", QStringLiteral("PKCS#7")}});
    w.Element(6, "IV", {{"bytes", QStringLiteral("16")}, {"encoding", QStringLiteral("Base64")}}, KsefBase64Encode(APackage.Iv()));
    w.Close(5, "AES");
    w.Close(4, "Encryption");
    for (const TJpkPackagePart& part : APackage.Parts) {
        w.Open(4, "FileSignature");
        w.Element(5, "OrdinalNumber", {}, QString::number(part.OrdinalNumber));
        w.Element(5, "FileName", {}, part.FileName);
        w.Element(5, "ContentLength", {}, QString::number(part.Data.size()));
        w.Element(5, "HashValue", {{"algorithm", QStringLiteral("MD5")}, {"encoding", QStringLiteral("Base64")}}, part.Md5);
        w.Close(4, "FileSignature");
    }
    w.Close(3, "FileSignatureList");
    w.Close(2, "Document");
    w.Close(1, "DocumentList");
    w.Close(0, "InitUpload");
    return w.Text();
}

// Signs the metadata with a certificate and returns text ready for Send. The digest is computed
// over the exact characters of the body, which is why nothing may alter them later on.
QString SignJpkInitUpload(const TJpkPackage& APackage, const IKsefSignerPtr& ASigner, TDateTime ASigningTime)
{
    RequireJpkPackage(APackage);
    if (!ASigner)
        throw EArgumentNilException(QStringLiteral("Podpis metadanych JPK wymaga certyfikatu z kluczem prywatnym."));
    const TKsefCertificateInfo info = ASigner->Certificate();
    QString method;
    // The signature method has to fit the kind of key; both choices use SHA-256, and any other key
    // is refused before signing.
    switch (info.KeyAlgorithm) {
    case TKsefKeyAlgorithm::kkaRsa: method = QLatin1String(XadesRsaSha256); break;
    case TKsefKeyAlgorithm::kkaEcdsa: method = QLatin1String(XadesEcdsaSha256); break;
    default: throw EJpkGatewayError(QStringLiteral("Certyfikat podpisu musi mieć klucz RSA lub ECDSA."));
    }
    const QString body = JpkInitUploadXml(APackage, QString());
    // Cuts off the closing tag so that the signature can become the last child of the root. Taking
    // an enveloped signature out again, as a verifier does, gives back exactly the body that was
    // digested.
    const QString open = body.left(body.size() - QStringLiteral("</InitUpload>").size());
    const QString signature = XadesEnvelopedSignatureElement(body, info, method, ASigner, ASigningTime);
    return kJpkXmlDeclaration + open + signature + QStringLiteral("</InitUpload>");
}
