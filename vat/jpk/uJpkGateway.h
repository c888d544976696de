#pragma once
// The Ministry of Finance JPK gateway: environments, the transport with its HTTP implementation, the client of
// the three-step upload (InitUploadSigned, blob PUTs, FinishUpload) and of Status, and the gateway's codes.

#include "platform/net/HttpClient.h"
#include "platform/rtl/Exception.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <memory>

enum class TJpkEnvironment : std::uint8_t { jgeTest, jgeProduction };

// Where the gateway and its blob storage live. The values come from the Ministry's published gateway
// documentation; tests replace them to reach a fake on loopback.
struct TJpkGatewayEndpoints {
    QString ProductionHost;
    QString TestHost;
    QString BasePath;        // "/api/Storage"
    QString BlobHostPattern; // full-match pattern of the storage accounts' host names, compared without case
    // Plain http to 127.0.0.1, ::1 or localhost counts as an allowed storage address (for tests only).
    bool AllowLoopbackHttp = false;
    // When set, the base address of both environments (a fake gateway).
    QString BaseUrlOverride;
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

// Over the platform HTTP client: TLS verified, connection 30 s, response 300 s, reply bodies up to 16 MiB.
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

struct TJpkPackage {
    QString FileName;
    QString SystemCode;
    QString FormCode;
    QString SchemaVersion;
    qint64 ContentLength = 0;
    QString Sha256;
    QByteArray Key;
    QByteArray Iv;
    QString EncryptedKey;
    QList<TJpkPackagePart> Parts;
    // Overwrites the key in place first, so copies sharing its storage lose it too.
    void Clear();
    bool IsEmpty() const { return Parts.isEmpty(); }
};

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
};
