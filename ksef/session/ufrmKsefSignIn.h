#pragma once
// The modal window in which the user signs a KSeF authentication document outside the program: in sign-in
// mode the signed document signs the company in and the service keeps the session; in document mode the
// window only gives back a signed document or a store certificate for a one-time certificate request.

#include "ksef/session/uKsefService.h"
#include "ksef/uKsefCertificate.h"
#include "ui/uAppCodeForm.h"

#include <QString>
#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QPushButton;
class TLayoutGroup;

enum class TKsefSignInMode { ksmSignIn, ksmDocument };

// A proposed file name in, the chosen full name out; empty when the user cancelled.
using TKsefSignInFileFunc = std::function<QString(const QString& AProposedName)>;

// The host of the government's trusted-profile signing site, named in the window's texts.
inline constexpr const char* KsefTrustedProfileHost = "moj.gov.pl";

// Results of the background steps.
class TKsefSignInResult {
public:
    virtual ~TKsefSignInResult() = default;
};
using TKsefSignInResultPtr = std::shared_ptr<TKsefSignInResult>;

class TKsefSignInText : public TKsefSignInResult {
public:
    QString Text;
};

class TKsefSignInTokens : public TKsefSignInResult {
public:
    TKsefTokens Tokens;
};

// The proposed name of the document for signing.
QString KsefSignInFileName(const QString& ANip);

class TfrmKsefSignIn : public TAppCodeForm {
    Q_OBJECT
public:
    explicit TfrmKsefSignIn(QWidget* AOwner = nullptr);
    ~TfrmKsefSignIn() override;

    static bool Execute(TKsefService* AService, int ACompanyId);
    static bool ExecuteDocument(TKsefService* AService, const TKsefConnectionInfo& AInfo, const TKsefCertificateInfos& ACertificates,
                                QString& ASignedXml, QString& AThumbprint);

    void Initialize(TKsefService* AService, int ACompanyId);
    void InitializeDocument(TKsefService* AService, const TKsefConnectionInfo& AInfo, const TKsefCertificateInfos& ACertificates);

    bool PrepareDocument(const QString& AFileName = QString());
    bool CompleteSignIn(const QString& AFileName = QString());
    bool SelectStoreCertificate(int AIndex = -1);

    bool SignedIn() const { return FSignedIn; }
    bool Busy() const { return FBusy; }
    bool Prepared() const { return FPrepared; }
    TKsefSignInMode Mode() const { return FMode; }
    const QString& SignedXml() const { return FSignedXml; }
    const QString& CertificateThumbprint() const { return FThumbprint; }
    const TKsefConnectionInfo& Info() const { return FInfo; }
    QLabel* DescriptionLabel() const { return FDescription; }
    TLayoutGroup* StoreGroup() const { return FStoreGroup; }
    QComboBox* StoreCertificateCombo() const { return FCertificate; }
    QPushButton* StoreButton() const { return FStoreButton; }
    QLabel* StoreInfo() const { return FStoreInfo; }
    TLayoutGroup* ExternalGroup() const { return FExternalGroup; }
    QLabel* StepsLabel() const { return FSteps; }
    QPushButton* PrepareButton() const { return FPrepareButton; }
    QPushButton* CompleteButton() const { return FCompleteButton; }
    QLabel* StepInfo() const { return FStepInfo; }
    bool RunInBackground() const { return FRunInBackground; }
    void SetRunInBackground(bool AValue) { FRunInBackground = AValue; }
    TKsefSignInFileFunc SaveFile;
    TKsefSignInFileFunc OpenFile;

protected:
    bool RefuseCloseWhileBusy() override;
    QWidget* InitialFocus() override;

private:
    using TWork = std::function<TKsefSignInResultPtr()>;
    using TDone = std::function<void(const TKsefSignInResultPtr& AResult, const QString& AError)>;
    struct TGuard {
        bool Alive = true;
    };

    void Run(const TWork& AWork, const TDone& ADone);
    void UpdateControls();
    bool Active() const;
    QString ReadSignedFile(const QString& AFileName) const;
    void SignedInDone(const QString& AStepInfo, const QString& AStatus);

    TKsefService* FService = nullptr;
    TKsefAuthenticator* FAuthenticator = nullptr;
    TKsefConnectionInfo FInfo;
    TKsefSignInMode FMode = TKsefSignInMode::ksmSignIn;
    bool FBusy = false;
    bool FSignedIn = false;
    bool FPrepared = false;
    bool FRunInBackground = true;
    QString FSignedXml;
    QString FThumbprint;
    TKsefCertificateInfos FCertificates;
    std::shared_ptr<TGuard> FGuard = std::make_shared<TGuard>();

    QLabel* FDescription = nullptr;
    TLayoutGroup* FStoreGroup = nullptr;
    QComboBox* FCertificate = nullptr;
    QPushButton* FStoreButton = nullptr;
    QLabel* FStoreInfo = nullptr;
    TLayoutGroup* FExternalGroup = nullptr;
    QLabel* FSteps = nullptr;
    QLabel* FStepInfo = nullptr;
    QPushButton* FPrepareButton = nullptr;
    QPushButton* FCompleteButton = nullptr;
};
