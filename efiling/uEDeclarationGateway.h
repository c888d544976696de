#pragma once
// The e-Deklaracje gateway of the Ministry of Finance: a SOAP 1.1 service that takes tax returns with the
// taxpayer's authorisation data (sendUnsignDocument) or inside an enveloping XAdES signature (sendDocument)
// and answers the status and receipt (UPO) of a document by its reference number (requestUPO). Calls block;
// nothing is stored here.

#include "ksef/uKsefCertificate.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/WorkCancel.h"
#include "vat/jpk/uJpkGateway.h"

#include <QString>
#include <memory>
#include <optional>

enum class TEDeclarationEnvironment : std::uint8_t { edeTest, edeProduction };

// Where the gateway lives (Path "/uslugi/dokumenty"); tests point both environments at a fake.
using TEDeclarationEndpoints = TGatewayEndpoints;
TEDeclarationEndpoints DefaultEDeclarationEndpoints();
TEDeclarationEndpoints EDeclarationEndpoints();
void SetEDeclarationEndpoints(const TEDeclarationEndpoints& AEndpoints);

QString EDeclarationEnvironmentCode(TEDeclarationEnvironment AEnvironment);
QString EDeclarationEnvironmentCaption(TEDeclarationEnvironment AEnvironment);
QString EDeclarationEnvironmentUrl(TEDeclarationEnvironment AEnvironment);
// "PROD", "TEST" or empty (test), any letter case; EArgumentOutOfRange for anything else.
TEDeclarationEnvironment EDeclarationEnvironmentFromCode(const QString& ACode);
// The gateway's message namespace (prefix ns): the production host's https address with "/xsd".
QString EDeclarationMessageNamespace();

struct TEDeclarationResult {
    QString ReferenceId;
    qint32 Status = 0;
    QString Description;
    QString Upo;
    bool IsAccepted() const { return Status == 200; }
    bool IsRejected() const { return Status == 100 || Status == 101 || Status == 300 || Status >= 400; }
    bool IsInProgress() const { return !IsAccepted() && !IsRejected(); }
};

class EEDeclarationError : public Exception {
public:
    using Exception::Exception;
    static EEDeclarationError CreateStatus(const QString& AMessage, qint32 AStatus);
    qint32 Status() const noexcept { return FStatus; }

private:
    qint32 FStatus = 0;
};
// The gateway could not be reached at all.
ARDENO_DECLARE_EXCEPTION(EEDeclarationConnectionError, EEDeclarationError);

class IEDeclarationTransport {
public:
    virtual ~IEDeclarationTransport() = default;
    // Posts one SOAP envelope; returns the answer's body whatever its HTTP status.
    virtual QString Post(const QString& AUrl, const QString& ASoapAction, const QString& AEnvelope, int& AHttpStatus) = 0;
};
using IEDeclarationTransportPtr = std::shared_ptr<IEDeclarationTransport>;

// Over the gateway transport of the network layer: TLS verified, connection 30 s, response 120 s, no redirects, answers up to
// 32 MiB; plain http only to a loopback address.
class TEDeclarationHttpTransport : public IEDeclarationTransport {
public:
    static constexpr int ConnectTimeoutMs = 30000;
    static constexpr int ResponseTimeoutMs = 120000;
    static constexpr qint64 MaxReplyBytes = 32 * 1024 * 1024;
    QString Post(const QString& AUrl, const QString& ASoapAction, const QString& AEnvelope, int& AHttpStatus) override;
};

// The document's exclusive canonical form (1.0, without comments) as libxml2 computes it; a text that does
// not parse safely raises "Dokument nie zawiera elementu głównego XML.".
QString EDeclarationCanonicalXml(const QString& AText);
// The enveloping XAdES-BES signature document of a declaration; ASigningTime in UTC.
QString EDeclarationSignXades(const QString& AXml, const IKsefSignerPtr& ASigner, TDateTime ASigningTime);
// The text of the first element of that local name (any prefix) in a document; false when the text is no XML
// or has no such element.
bool EDeclarationElementText(const QString& AText, const QString& AName, QString& AValue);

class TEDeclarationGateway {
public:
    // Without a transport the gateway makes a TEDeclarationHttpTransport of its own.
    explicit TEDeclarationGateway(TEDeclarationEnvironment AEnvironment, IEDeclarationTransportPtr ATransport = nullptr);

    TEDeclarationEnvironment Environment() const { return FEnvironment; }
    // Every call of this gateway stops within a second once the token is cancelled (ENetCancelled).
    void SetCancelToken(const TWorkCancelToken& AToken) { FCancel = AToken; }

    static QString WithAuthData(const QString& AXml, const TJpkAuthData& AAuthData);
    static QString Envelope(const QString& AOperation, const QString& ABody);
    static TEDeclarationResult ParseResponse(const QString& AResponse);
    static QString StatusDescription(qint32 AStatus);
    static QString DuplicateHint(qint32 AStatus, bool ACorrection, const QString& AWhat);

    TEDeclarationResult SendWithAuthData(const QString& AXml, const TJpkAuthData& AAuthData);
    TEDeclarationResult SendSigned(const QString& ASignedXml);
    // Takes a receipt only when it is a UPO of the reference asked about: its root element Potwierdzenie holds
    // that NumerReferencyjny and, when both are known, the taxpayer's NIP ANip as NIP1.
    TEDeclarationResult RequestUpo(const QString& AReferenceId, const QString& ANip = QString());

private:
    TEDeclarationResult Call(const QString& AOperation, const QString& ABody);
    static void RequireReference(const TEDeclarationResult& AResult);

    TEDeclarationEnvironment FEnvironment;
    IEDeclarationTransportPtr FTransport;
    std::optional<TWorkCancelToken> FCancel;
};
