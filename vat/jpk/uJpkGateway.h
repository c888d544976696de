#pragma once
// The Ministry of Finance JPK gateway: environments, the transport with its HTTP implementation, the client of
// the three-step upload (InitUploadSigned, blob PUTs, FinishUpload) and of Status, and the gateway's codes.

#include "ksef/uKsefCertificate.h"
#include "platform/net/GatewayTransport.h"
#include "platform/net/HttpClient.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/WorkCancel.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

enum class TJpkEnvironment : std::uint8_t { jgeTest, jgeProduction };

// Where the gateway and its blob storage live. The values come from the Ministry's published gateway
// documentation; tests replace them to reach a fake on loopback.
// Path is the base path "/api/Storage"; UrlOverride the base address of both environments (a fake gateway).
struct TJpkGatewayEndpoints : TGatewayEndpoints {
    QString BlobHostPattern; // full-match pattern of the storage accounts' host names, compared without case
    // Plain http to 127.0.0.1, ::1 or localhost counts as an allowed storage address (for tests only).
    bool AllowLoopbackHttp = false;
    // When set, the folder of the replacement certificates instead of "Certyfikaty" beside the program.
    QString CertificateFolder;
};
TJpkGatewayEndpoints DefaultJpkGatewayEndpoints();
TJpkGatewayEndpoints JpkGatewayEndpoints();
void SetJpkGatewayEndpoints(const TJpkGatewayEndpoints& AEndpoints);

QString JpkEnvironmentCode(TJpkEnvironment AEnvironment);
QString JpkEnvironmentCaption(TJpkEnvironment AEnvironment);
QString JpkGatewayBaseUrl(TJpkEnvironment AEnvironment);
// Raises EArgumentOutOfRange for any text other than PROD or TEST (any case).
TJpkEnvironment JpkEnvironmentFromCode(const QString& AText);

using TJpkHeaders = QList<QPair<QString, QString>>;
void AddJpkHeader(TJpkHeaders& AHeaders, const QString& AName, const QString& AValue);
QString JpkHeaderValue(const TJpkHeaders& AHeaders, const QString& AName);

enum class TJpkHttpMethod : std::uint8_t { jhmGet, jhmPost, jhmPut };

struct TJpkHttpRequest {
    TJpkHttpMethod Method = TJpkHttpMethod::jhmGet;
    QString Url;
    QString ContentType;
    QByteArray Body;
    TJpkHeaders Headers;
};

struct TJpkHttpResponse {
    int StatusCode = 0;
    QByteArray Body;
    QString Text() const { return QString::fromUtf8(Body); }
};

class IJpkTransport {
public:
    virtual ~IJpkTransport() = default;
    // One exchange; returns whatever status came, raises only when no answer arrived.
    virtual TJpkHttpResponse Execute(const TJpkHttpRequest& ARequest) = 0;
};

// Over the gateway transport of the network layer: TLS verified, connection 30 s, response 300 s, reply
// bodies up to 16 MiB.
class TJpkHttpTransport : public IJpkTransport {
public:
    static constexpr int ConnectTimeoutMs = 30000;
    static constexpr int ResponseTimeoutMs = 300000;
    static constexpr qint64 MaxReplyBytes = 16 * 1024 * 1024;
    TJpkHttpResponse Execute(const TJpkHttpRequest& ARequest) override;
    // The platform request of one exchange, with the time-outs and the cap above.
    static THttpRequest PlatformRequest(const TJpkHttpRequest& ARequest);
};

struct TJpkUploadFile {
    QString BlobName;
    QString FileName;
    QString Url;
    QString Method;
    TJpkHeaders Headers;
};

struct TJpkUploadSession {
    QString ReferenceNumber;
    qint32 TimeoutInSec = 0;
    QList<TJpkUploadFile> Files;
};

struct TJpkStatus {
    qint32 Code = 0;
    QString Description;
    QString Details;
    QString Upo;
    QString Timestamp;
    bool IsAccepted() const { return Code == 200; }
    bool IsInProgress() const { return (Code >= 100 && Code <= 199) || (Code >= 301 && Code <= 399); }
    bool IsRejected() const { return Code == 300 || Code >= 400; }
};

struct TJpkPackagePart {
    qint32 OrdinalNumber = 0;
    QString FileName;
    QByteArray Data;
    QString Md5;
};

// The AES key and IV of one upload, in one buffer that every copy of its package shares, so that wiping it
// once wipes it for all of them (a copy-on-write byte array would keep detached copies). Wiped when freed.
class TJpkKeyMaterial {
public:
    TJpkKeyMaterial(const QByteArray& AKey, const QByteArray& AIv);
    ~TJpkKeyMaterial();
    TJpkKeyMaterial(const TJpkKeyMaterial&) = delete;
    TJpkKeyMaterial& operator=(const TJpkKeyMaterial&) = delete;
    // Views of the buffer (no copy); valid while the buffer lives.
    QByteArray Key() const;
    QByteArray Iv() const;
    void Wipe();

private:
    std::vector<char> FBytes;
    qsizetype FKeyLength = 0;
};

struct TJpkPackage {
    QString FileName;
    QString SystemCode;
    QString FormCode;
    QString SchemaVersion;
    qint64 ContentLength = 0;
    QString Sha256;
    QString EncryptedKey;
    QList<TJpkPackagePart> Parts;
    // The shared key buffer; empty views when none was set.
    QByteArray Key() const { return FKeyMaterial ? FKeyMaterial->Key() : QByteArray(); }
    QByteArray Iv() const { return FKeyMaterial ? FKeyMaterial->Iv() : QByteArray(); }
    void SetKeyMaterial(const QByteArray& AKey, const QByteArray& AIv);
    // Overwrites the key and IV first, for every copy sharing them, then empties every field.
    void Clear();
    bool IsEmpty() const { return Parts.isEmpty(); }

private:
    std::shared_ptr<TJpkKeyMaterial> FKeyMaterial;
};
void AddJpkPackagePart(TJpkPackage& APackage, const TJpkPackagePart& APart);

class EJpkGatewayError : public Exception {
public:
    using Exception::Exception;
    static EJpkGatewayError CreateDetails(const QString& AMessage, qint32 ACode, qint32 AHttpStatus, const QString& ARequestId);
    qint32 Code() const noexcept { return FCode; }
    qint32 HttpStatus() const noexcept { return FHttpStatus; }
    const QString& RequestId() const noexcept { return FRequestId; }

private:
    qint32 FCode = 0;
    qint32 FHttpStatus = 0;
    QString FRequestId;
};
// The gateway could not be reached at all.
ARDENO_DECLARE_EXCEPTION(EJpkConnectionError, EJpkGatewayError);

class TJpkGatewayClient {
public:
    // Without a transport the client makes a TJpkHttpTransport of its own.
    TJpkGatewayClient(TJpkEnvironment AEnvironment, std::shared_ptr<IJpkTransport> ATransport = nullptr);

    TJpkEnvironment Environment() const { return FEnvironment; }
    const QString& BaseUrl() const { return FBaseUrl; }
    // Every exchange of this client stops within a second once the token is cancelled (ENetCancelled).
    void SetCancelToken(const TWorkCancelToken& AToken) { FCancel = AToken; }

    TJpkUploadSession InitUploadSigned(const QString& AInitUpload);
    void PutBlob(const TJpkUploadFile& AFile, const QByteArray& AData);
    void FinishUpload(const TJpkUploadSession& ASession);
    TJpkStatus Status(const QString& AReferenceNumber);
    // The whole upload; returns the reference number. Any failure ends it at once, nothing is retried.
    QString Send(const TJpkPackage& APackage, const QString& AInitUpload);

    static bool ParseError(const QString& AText, QString& AMessage, qint32& ACode, QString& ARequestId);
    static TJpkUploadSession ParseSession(const QString& AText);
    static TJpkStatus ParseStatus(const QString& AText);
    static QString StatusDescription(qint32 ACode);
    static QString StatusHint(qint32 ACode);
    // Whether a storage address is an allowed one (https on the Ministry's blob storage, no user info).
    static bool IsAllowedBlobUrl(const QString& AUrl);

private:
    TJpkHttpResponse Execute(const TJpkHttpRequest& ARequest);
    static EJpkGatewayError ResponseError(const TJpkHttpResponse& AResponse, const QString& AOperation);

    TJpkEnvironment FEnvironment;
    QString FBaseUrl;
    std::shared_ptr<IJpkTransport> FTransport;
    std::optional<TWorkCancelToken> FCancel;
};

// --- The upload package and the authorisation data ---

// The namespace of InitUpload (the production gateway host) and of the authorisation document.
inline constexpr const char* JpkInitUploadNamespace = "http://e-dokumenty.mf.gov.pl";
inline constexpr const char* JpkAuthDataNamespace = "http://e-deklaracje.mf.gov.pl/Repozytorium/Definicje/Podpis/";
inline constexpr qint32 JpkVatPartSize = 62914560; // 60 MiB

struct TJpkAuthData {
    QString Nip;
    QString FirstName;
    QString LastName;
    TDateTime BirthDate = 0;
    Currency Amount;
    // The first rule that fails, as its message; empty when the data are complete.
    QString Validate() const;
    // The one-line authorisation document; it does not validate.
    QString Xml() const;
};

QString JpkCertificateFile(TJpkEnvironment AEnvironment);
// The replacement file when there is a sound one, else the built-in certificate of the environment. A
// replacement that is a link or that others than its owner may write is refused.
QByteArray JpkMinistryCertificate(TJpkEnvironment AEnvironment);
bool IsValidJpkFileName(const QString& AName);
QByteArray ZipJpkDocument(const QString& AName, const QByteArray& AData);
QString JpkMd5Base64(const QByteArray& AData);
// RSAES-PKCS1-v1_5 under the Ministry's certificate; a certificate outside its validity dates now is refused
// ("Certyfikat klucza publicznego MF wygasł …" with the date).
QByteArray EncryptForMinistry(const QByteArray& ACertificate, const QByteArray& AData);
// Empty AKey or AIv: fresh random ones. Logs the subject and fingerprint of the certificate used.
TJpkPackage BuildJpkPackage(const QByteArray& AData, const QString& AFileName, const QString& ASystemCode,
                            const QString& ASchemaVersion, const QByteArray& ACertificate, const QByteArray& AKey,
                            const QByteArray& AIv, qint32 APartSize);
QString EncryptJpkAuthData(const TJpkPackage& APackage, const TJpkAuthData& AAuthData);

// --- The upload metadata ---

// The compact (canonical) form; AuthData only when AAuthData is not empty.
QString JpkInitUploadXml(const TJpkPackage& APackage, const QString& AAuthData);
QString JpkInitUploadWithAuthData(const TJpkPackage& APackage, const TJpkAuthData& AAuthData);
// The indented form a user signs outside the program.
QString JpkInitUploadForSigning(const TJpkPackage& APackage);
// Enveloped XAdES-BES; ASigningTime in UTC.
QString SignJpkInitUpload(const TJpkPackage& APackage, const IKsefSignerPtr& ASigner, TDateTime ASigningTime);
