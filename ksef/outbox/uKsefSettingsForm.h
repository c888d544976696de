#pragma once
// The company's KSeF settings window (active environment, access data, obligation date, background
// switches, stored KSeF certificates, connection check and certificate requests) and the window that
// imports a KSeF certificate from files. Every change is stored at once.

#include "db/uCompany.h"
#include "ksef/outbox/uInvoiceKsefOutbox.h"
#include "ksef/session/uKsefCertificateManager.h"
#include "ksef/session/uKsefService.h"
#include "ui/uAppCodeForm.h"
#include "users/uUsers.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TDateEdit;

struct TKsefCertificateImportResult {
    TKsefCertificateType Purpose = TKsefCertificateType::kctAuthentication;
    QString SerialNumber;
    QString Summary;
    QString Notice;
    QString Text() const { return Notice.isEmpty() ? Summary : Summary + QLatin1Char(' ') + Notice; }
};

using TKsefConnectionCheckFunc = std::function<bool(const TKsefConnectionInfo& AInfo, QString& AMessage)>;
using TKsefUnfinishedSendsFunc = std::function<TKsefUnfinishedSends(const QString& AEnvironmentCode)>;
using TKsefCertificateEnrollmentFunc =
    std::function<TKsefOfflineEnrollmentResult(const TKsefCertificateRequest& ARequest, const IKsefSignerPtr& ASigner, const QString& ASignedXml)>;
using TKsefEnrollmentSignatureFunc = std::function<bool(const TKsefConnectionInfo& AInfo, IKsefSignerPtr& ASigner, QString& ASignedXml)>;
using TKsefCertificateImportFunc = std::function<bool(TKsefEnvironment AEnvironment, TKsefCertificateImportResult& AResult)>;
using TKsefPfxCheckFunc = std::function<bool(const QString& AFileName)>;
using TKsefCertificateProviderFunc = std::function<TKsefCertificateInfos()>;
using TKsefSignInFunc = std::function<bool()>;
using TKsefClockFunc = std::function<TDateTime()>;

// Runs the work on the main thread and waits for it: in place on the main thread, else by a blocking queued
// call (the main thread must be running its event loop, not waiting for the caller). The work's exception
// reaches the caller.
void KsefRunOnMainThread(const std::function<void()>& AWork);

// Asks for the password of a key of the personal store (a password dialog on the main thread, also when the
// signature is made on a worker); false when the user cancels. The program installs it as KsefKeyPasswordPrompt.
bool KsefAskKeyPassword(const TKsefCertificateInfo& ACertificate, QString& APassword);

// The invoice numbers of a list: the first five joined by ", ", then " i %d innych".
QString KsefInvoiceNumbersText(const QStringList& ANumbers);

class TfrmKsefCertificateImport : public TAppCodeForm {
    Q_OBJECT
public:
    TfrmKsefCertificateImport(QWidget* AOwner, TKsefCertificateManager* AManager, const TCompany& ACompany, TKsefEnvironment AEnvironment,
                              const QString& AUser);

    static bool Execute(TKsefCertificateManager* AManager, const TCompany& ACompany, TKsefEnvironment AEnvironment, const QString& AUser,
                        TKsefCertificateImportResult& AResult);
    static bool IsPfxExtension(const QString& AFileName);

    bool PickCertificateFile();
    bool PickKeyFile();
    bool Import();

    QLineEdit* CertificateFileEdit() const { return FCertificateFile; }
    QPushButton* CertificateButton() const { return FCertificateButton; }
    QLineEdit* KeyFileEdit() const { return FKeyFile; }
    QPushButton* KeyButton() const { return FKeyButton; }
    QLineEdit* PasswordEdit() const { return FPassword; }
    QLabel* FilesInfoLabel() const { return FFilesInfo; }
    QPushButton* ImportButton() const { return FImportButton; }
    bool Imported() const { return FImported; }
    const TKsefCertificateImportResult& ImportResult() const { return FResult; }
    TKsefPfxCheckFunc PfxCheck;

protected:
    QWidget* InitialFocus() override;

private:
    void UpdateKeyControls(bool AContainer);
    void CertificateFileChange();
    void FocusPassword();

    TKsefCertificateManager* FManager;
    TCompany FCompany;
    TKsefEnvironment FEnvironment;
    QString FUser;
    QLineEdit* FCertificateFile = nullptr;
    QPushButton* FCertificateButton = nullptr;
    QLineEdit* FKeyFile = nullptr;
    QPushButton* FKeyButton = nullptr;
    QLineEdit* FPassword = nullptr;
    QLabel* FFilesInfo = nullptr;
    QPushButton* FImportButton = nullptr;
    TKsefCertificateImportResult FResult;
    bool FImported = false;
};

class TfrmKsefSettings : public TAppCodeForm {
    Q_OBJECT
public:
    TfrmKsefSettings(QWidget* AOwner, TKsefService* AService, const TCompany& ACompany, const TUser& AUser, bool ACanEdit);
    ~TfrmKsefSettings() override;

    static void Execute(TKsefService* AService, const TCompany& ACompany, const TUser& AUser, bool ACanEdit,
                        const TKsefUnfinishedSendsFunc& AUnfinishedSends);

    void LoadCertificates();
    void LoadSettings();
    TKsefEnvironment SelectedEnvironment() const;
    bool SelectEnvironment(TKsefEnvironment AEnvironment);
    TKsefAuthMethod SelectedMethod() const;
    bool SelectMethod(TKsefAuthMethod AMethod);
    bool SelectCertificate(const QString& AThumbprint);
    TKsefCredentials EditedCredentials() const;
    bool SaveCredentials();
    bool DeleteCredentials();
    bool ActivateSelected();
    TDateTime EditedObligation() const;
    bool SaveObligation();
    bool SaveAutoSend(bool AEnabled);
    bool SaveAutoDownload(bool AEnabled);
    bool CheckConnection();
    bool RequestKsefCertificate();
    bool ImportKsefCertificate();
    bool RequestOfflineCertificate();

    // The handlers behind the buttons (questions first).
    void SaveButtonClick();
    void DeleteButtonClick();
    void ActivateButtonClick();
    void RequestButtonClick();
    void OfflineButtonClick();

    QCheckBox* AutoSendCheck() const { return FAutoSend; }
    QCheckBox* AutoDownloadCheck() const { return FAutoDownload; }
    QComboBox* ObligationCombo() const { return FObligation; }
    TDateEdit* ObligationDateEdit() const { return FObligationDate; }
    QPushButton* ObligationButton() const { return FObligationButton; }
    QLabel* ObligationInfoLabel() const { return FObligationInfo; }
    const TKsefCompanySettings& Settings() const { return FSettings; }
    bool Configured() const { return FConfigured; }
    const TKsefCertificateInfos& Certificates() const { return FCertificates; }
    bool Checking() const { return FChecking; }
    QComboBox* EnvironmentCombo() const { return FEnvironment; }
    QComboBox* MethodCombo() const { return FMethod; }
    QLineEdit* TokenEdit() const { return FToken; }
    QComboBox* CertificateCombo() const { return FCertificate; }
    QComboBox* SubjectCombo() const { return FSubject; }
    QLabel* ActiveInfoLabel() const { return FActiveInfo; }
    QLabel* EnvironmentInfoLabel() const { return FEnvironmentInfo; }
    QLabel* CredentialsInfoLabel() const { return FCredentialsInfo; }
    QLabel* MethodInfoLabel() const { return FMethodInfo; }
    QLabel* TokenWarningLabel() const { return FTokenWarning; }
    QLabel* KsefCertificateInfoLabel() const { return FKsefCertificateInfo; }
    QPushButton* RequestCertificateButton() const { return FRequestButton; }
    QPushButton* ImportCertificateButton() const { return FImportButton; }
    TKsefCertificateManager* CertificateManager() const { return FManager.get(); }
    QLabel* ConnectionInfoLabel() const { return FConnectionInfo; }
    QPushButton* ActivateButton() const { return FActivateButton; }
    QPushButton* CheckButton() const { return FCheckButton; }
    QPushButton* SaveButton() const { return FSaveButton; }
    QPushButton* DeleteButton() const { return FDeleteButton; }
    QPushButton* OfflineButton() const { return FOfflineButton; }
    QLabel* OfflineInfoLabel() const { return FOfflineInfo; }

    TKsefClockFunc Clock;
    TKsefCertificateProviderFunc CertificateProvider;
    TKsefConnectionCheckFunc ConnectionCheck;
    TKsefUnfinishedSendsFunc UnfinishedSends;
    TKsefCertificateEnrollmentFunc CertificateEnrollment;
    TKsefEnrollmentSignatureFunc EnrollmentSignature;
    TKsefCertificateImportFunc CertificateImport;
    TKsefSignInFunc SignIn;
    bool RunInBackground() const { return FRunInBackground; }
    void SetRunInBackground(bool AValue) { FRunInBackground = AValue; }

    void ApplyTheme() override;

protected:
    bool RefuseCloseWhileBusy() override;
    QWidget* InitialFocus() override;

private:
    struct TGuard {
        bool Alive = true;
    };

    TDateTime CurrentTime() const;
    TDateTime CurrentUtc() const;
    bool IsAdminNow() const;
    bool StoredCredentials(TKsefCredentials& ACredentials) const;
    bool HasStoredCredentials() const;
    bool IsActive(TKsefEnvironment AEnvironment) const;
    void ShowEnvironment();
    void ShowMethod();
    void LoadAuthCertificate();
    void ShowTokenWarning();
    void ShowKsefCertificate();
    QString AuthCertificateText() const;
    void ShowOfflineCertificate();
    void UpdateEnabledState();
    bool CanRequestOfflineCertificate() const;
    void ShowObligation();
    void ObligationChange();
    void AutoSendChange();
    void AutoDownloadChange();
    QString ActivateFirstEnvironment(TKsefEnvironment AEnvironment, bool AWasConfigured);
    TKsefUnfinishedSends UnfinishedSendsOf(TKsefEnvironment AEnvironment) const;
    void ShowConnectionResult(bool ASuccess, const QString& AText);
    bool TestConnection(const TKsefConnectionInfo& AInfo, QString& AMessage);
    bool CanSignRequest(const TKsefCredentials& ACredentials) const;
    TKsefCertificateRequest BuildCertificateRequest(TKsefCertificateType APurpose, TKsefEnvironment AEnvironment);
    bool SignEnrollment(const TKsefConnectionInfo& AInfo, IKsefSignerPtr& ASigner, QString& ASignedXml);
    bool RunCertificateRequest(const TKsefCertificateRequest& ARequest, const IKsefSignerPtr& ASigner, const QString& ASignedXml,
                               const QString& AWaitingText);
    void ApplyCertificateResult(const TKsefCertificateRequest& ARequest, const TKsefOfflineEnrollmentResult& AResult);
    QString OfferCertificateLogin(TKsefEnvironment AEnvironment, const QString& AText, bool& AFailed, bool& AAsked);
    bool ShowCertificateImport(TKsefEnvironment AEnvironment, TKsefCertificateImportResult& AResult);
    void SetLabel(QLabel* ALabel, const QString& AText, int ALevel);

    TKsefService* FService;
    std::unique_ptr<TKsefCertificateManager> FManager;
    TCompany FCompany;
    TUser FUser;
    bool FCanEdit;
    TKsefCompanySettings FSettings;
    bool FConfigured = false;
    TKsefEnvironments FEnvironments;
    TKsefAuthMethods FMethods;
    TKsefCertificateInfos FCertificates;
    bool FRunInBackground = true;
    bool FChecking = false;
    bool FLoading = false;
    TKsefStoredOfflineCertificate FAuthCertificate;
    bool FHasAuthCertificate = false;
    TKsefStoredOfflineCertificate FAuthPending;
    bool FHasAuthPending = false;
    QString FAuthError;
    std::shared_ptr<TGuard> FGuard = std::make_shared<TGuard>();

    QLabel* FActiveInfo = nullptr;
    QComboBox* FEnvironment = nullptr;
    QLabel* FEnvironmentInfo = nullptr;
    QPushButton* FActivateButton = nullptr;
    QLabel* FCredentialsInfo = nullptr;
    QComboBox* FMethod = nullptr;
    QLineEdit* FToken = nullptr;
    QComboBox* FCertificate = nullptr;
    QComboBox* FSubject = nullptr;
    QLabel* FMethodInfo = nullptr;
    QLabel* FTokenWarning = nullptr;
    QLabel* FKsefCertificateInfo = nullptr;
    QPushButton* FSaveButton = nullptr;
    QPushButton* FDeleteButton = nullptr;
    QPushButton* FRequestButton = nullptr;
    QPushButton* FImportButton = nullptr;
    QPushButton* FCheckButton = nullptr;
    QLabel* FConnectionInfo = nullptr;
    QComboBox* FObligation = nullptr;
    TDateEdit* FObligationDate = nullptr;
    QPushButton* FObligationButton = nullptr;
    QLabel* FObligationInfo = nullptr;
    QCheckBox* FAutoSend = nullptr;
    QCheckBox* FAutoDownload = nullptr;
    QPushButton* FOfflineButton = nullptr;
    QLabel* FOfflineInfo = nullptr;
};
