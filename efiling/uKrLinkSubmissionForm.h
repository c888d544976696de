#pragma once
// The window in which the user chooses how a ledger file (CIT-8, JPK_KR_PD, JPK_ST_KR) is signed before
// the ledger's sending service sends it: authorisation data, a qualified certificate, or a file signed
// outside the program. It gives back the choices; it sends nothing itself.

#include "efiling/uKrLinkSubmission.h"
#include "ui/uAppCodeForm.h"

#include <functional>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class TDateEdit;
class TFilterComboBox;
class TNumberEdit;

class TfrmKrSubmissionSend : public TAppCodeForm {
    Q_OBJECT
public:
    // Raises EArgumentNilException without a submission.
    TfrmKrSubmissionSend(QWidget* AOwner, TKrGatewaySubmission* ASubmission, const TKrSubmissionRequest& ARequest);
    static bool Execute(TKrGatewaySubmission& ASubmission, const TKrSubmissionRequest& ARequest, TKrSendOptions& AOptions);

    const TKrSubmissionRequest& Request() const { return FRequest; }
    const std::vector<TKrSignMethod>& Methods() const { return FMethods; }
    const TKrSendOptions& Options() const { return FOptions; }
    TKrGateway Gateway() const;
    TKrSignMethod Method() const;
    bool SelectGateway(TKrGateway AGateway);
    bool SelectMethod(TKrSignMethod AMethod);
    void UpdateFields();
    bool SaveToSign();
    bool LoadSigned();
    bool Apply();

    TFilterComboBox* GatewayCombo() const { return FGatewayCombo; }
    TFilterComboBox* MethodCombo() const { return FMethodCombo; }
    QLabel* HintLabel() const { return FHint; }
    TLayoutGroup* AuthGroup() const { return FAuthGroup; }
    TLayoutGroup* CertificateGroup() const { return FCertificateGroup; }
    TLayoutGroup* OutsideGroup() const { return FOutsideGroup; }
    QLineEdit* NipEdit() const { return FNip; }
    QLineEdit* FirstNameEdit() const { return FFirstName; }
    QLineEdit* LastNameEdit() const { return FLastName; }
    TDateEdit* BirthDateEdit() const { return FBirthDate; }
    TNumberEdit* AmountEdit() const { return FAmount; }
    TFilterComboBox* CertificateCombo() const { return FCertificate; }
    QPushButton* SaveButton() const { return FSaveButton; }
    QPushButton* LoadButton() const { return FLoadButton; }
    QLabel* SignedInfoLabel() const { return FSignedInfo; }
    QPushButton* SendButton() const { return FSendButton; }

    // Replaceable for tests: the signer and the certificate list stay unassigned; the file hooks are the
    // save and open dialogs.
    std::function<IKsefSignerPtr()> SignerFunc;
    std::function<TKsefCertificateInfos()> CertificatesFunc;
    std::function<bool(const QString& AFileName, const QString& AText)> FileSaver;
    std::function<QString()> FileLoader;

    QWidget* InitialFocus() override;

    // The default file hooks: UTF-8 without a byte-order mark, private to the user; at most 20 MB read.
    static bool WriteDocument(const QString& AFileName, const QString& AText);
    static QString ReadSignedDocument(const QString& AFileName);

protected:
    void showEvent(QShowEvent* AEvent) override;

private:
    void LoadCertificates();
    void MethodChanged();
    bool IsGroupVisible(TLayoutGroup* AGroup) const;

    TKrGatewaySubmission* FSubmission;
    TKrSubmissionRequest FRequest;
    std::vector<TKrGateway> FGateways;
    std::vector<TKrSignMethod> FMethods;
    TKrSendOptions FOptions;
    TFilterComboBox* FGatewayCombo = nullptr;
    TFilterComboBox* FMethodCombo = nullptr;
    QLabel* FHint = nullptr;
    TLayoutGroup* FAuthGroup = nullptr;
    TLayoutGroup* FCertificateGroup = nullptr;
    TLayoutGroup* FOutsideGroup = nullptr;
    QLineEdit* FNip = nullptr;
    QLineEdit* FFirstName = nullptr;
    QLineEdit* FLastName = nullptr;
    TDateEdit* FBirthDate = nullptr;
    TNumberEdit* FAmount = nullptr;
    TFilterComboBox* FCertificate = nullptr;
    QPushButton* FSaveButton = nullptr;
    QPushButton* FLoadButton = nullptr;
    QLabel* FSignedInfo = nullptr;
    QPushButton* FSendButton = nullptr;
    TKsefCertificateInfos FCertificates;
    bool FCertificatesLoaded = false;
    QString FSignedDocument;
    bool FPrepared = false;
    TKrGateway FPreparedGateway = kgwProduction;
};

// Fills the program's send window slot, and empties it.
void RegisterKrSubmissionWindow();
void UnregisterKrSubmissionWindow();
