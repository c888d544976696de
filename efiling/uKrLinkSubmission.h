#pragma once
// The ledger's sending service: CIT-8 returns go to e-Deklaracje, the ledger's JPK files (JPK_KR_PD,
// JPK_ST_KR) to the JPK upload gateway. It picks the signing methods a structure allows, prepares the
// document a user signs outside the program, sends, and asks for the status and receipt of a file sent
// earlier. Every failure comes back as a result; nothing is raised and nothing is stored here.

#include "db/uCompanyRepository.h"
#include "efiling/uEDeclarationGateway.h"
#include "ksef/uKsefCertificate.h"
#include "ledger/core/uKrSubmission.h"
#include "vat/jpk/uJpkGateway.h"

#include <QMap>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

struct TKrSendOptions {
    TKrGateway Gateway = kgwProduction;
    TKrSignMethod Method = ksmNone;
    TJpkAuthData AuthData;
    IKsefSignerPtr Signer;
    QString SignedDocument;
};

class TKrGatewaySubmission;
// True: send with the options filled in; false: the user cancelled.
using TKrSendOptionsFunc = std::function<bool(TKrGatewaySubmission& ASubmission, const TKrSubmissionRequest& ARequest, TKrSendOptions& AOptions)>;

// The program's one send window, filled in by the window's registration at start and emptied at shutdown.
TKrSendOptionsFunc& DefaultSendOptionsFunc();

// A signed file read back from an outside tool is refused above this size, unread.
inline constexpr qint64 KrSignedFileMaxBytes = qint64(20) * 1024 * 1024;
QString KrSignedFileTooLargeMessage();
// Whether a text names the XML Signature namespace (the mark of a signed file).
bool KrHasXmlSignature(const QString& AText);

// A JPK receipt counts only when it parses as XML (no DTD, no network) and holds a Potwierdzenie element whose
// NumerReferencyjny is the upload's reference.
bool IsJpkUpoOf(const QString& AUpo, const QString& AReference);

class TKrGatewaySubmission : public IKrSubmission {
public:
    // The part size of a JPK upload (60 MiB).
    static constexpr qint32 JpkPartSize = 62914560;

    // Without transports every gateway object makes its own HTTPS transport per call.
    TKrGatewaySubmission(TCompanyRepository* ACompanies, IEDeclarationTransportPtr AEDeclarationTransport = nullptr,
                         std::shared_ptr<IJpkTransport> AJpkTransport = nullptr);
    ~TKrGatewaySubmission() override;
    TKrGatewaySubmission(const TKrGatewaySubmission&) = delete;
    TKrGatewaySubmission& operator=(const TKrGatewaySubmission&) = delete;

    static bool IsEDeclaration(const QString& AStructure);
    static bool IsSupported(const QString& AStructure);
    static TKrSignMethods Methods(const QString& AStructure);
    // Only the production gateway is offered to the user.
    static std::vector<TKrGateway> Gateways();
    static QString GatewayName(const QString& AStructure);
    // The KodFormularza header: true only when the code, the system code and the schema version are all there.
    static bool FormCode(const QString& AXml, QString& ACode, QString& ASystemCode, QString& ASchemaVersion);
    static QString MethodHint(const QString& AStructure, TKrSignMethod AMethod);
    static TEDeclarationEnvironment EDeclarationEnvironmentOf(TKrGateway AGateway);
    static TJpkEnvironment JpkEnvironmentOf(TKrGateway AGateway);

    const TKrSendOptionsFunc& OptionsFunc() const { return FOptionsFunc; }
    void SetOptionsFunc(TKrSendOptionsFunc AFunc) { FOptionsFunc = std::move(AFunc); }
    // Unassigned: the local clock.
    const std::function<TDateTime()>& SigningTime() const { return FSigningTime; }
    void SetSigningTime(std::function<TDateTime()> AFunc) { FSigningTime = std::move(AFunc); }

    TJpkAuthData DefaultAuthData(qint32 ACompanyId) const;
    bool IsNaturalPerson(qint32 ACompanyId) const;
    // The document the user signs outside the program: the return itself for CIT-8, for a JPK file the
    // upload metadata of a freshly prepared package kept here (an older one of the same file is wiped).
    bool DocumentToSign(const TKrSubmissionRequest& ARequest, TKrGateway AGateway, QString& ADocument, QString& AError);

    TKrSubmissionResult Send(const TKrSubmissionRequest& ARequest) override;
    TKrSubmissionResult SendWith(const TKrSubmissionRequest& ARequest, const TKrSendOptions& AOptions);
    // Safe from another thread while the main thread sends: it touches only what it creates itself.
    TKrSubmissionResult CheckStatus(const QString& AStructure, const QString& AReference, TKrGateway AGateway) override;

    // The package kept for the file's metadata signed outside the program (empty when none); a copy shares
    // the key, so wiping the kept one shows in the copy.
    TJpkPackage PendingPackage(const TKrSubmissionRequest& ARequest, TKrGateway AGateway) const
    {
        return FPending.value(PendingKey(ARequest, AGateway));
    }

private:
    TDateTime SigningTimeUtc() const;
    static QString PendingKey(const TKrSubmissionRequest& ARequest, TKrGateway AGateway);
    static TJpkPackage PreparePackage(const TKrSubmissionRequest& ARequest, TKrGateway AGateway);
    static QString SendRight(const QString& AStructure);
    TKrSubmissionResult SendEDeclaration(const TKrSubmissionRequest& ARequest, const TKrSendOptions& AOptions);
    TKrSubmissionResult SendJpk(const TKrSubmissionRequest& ARequest, const TKrSendOptions& AOptions);
    TKrSubmissionResult CheckEDeclaration(const QString& AReference, TKrGateway AGateway);
    TKrSubmissionResult CheckJpk(const QString& AReference, TKrGateway AGateway);
    void ClearPending();

    TCompanyRepository* FCompanies;
    IEDeclarationTransportPtr FEDeclarationTransport;
    std::shared_ptr<IJpkTransport> FJpkTransport;
    TKrSendOptionsFunc FOptionsFunc;
    QMap<QString, TJpkPackage> FPending;
    std::function<TDateTime()> FSigningTime;
};
