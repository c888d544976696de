#pragma once
// The block of controls with which a window chooses how a document goes to e-Deklaracje: the environment,
// the way of authorising it (authorisation data, a qualified signature made here, a file signed outside the
// program), the revenue the authorisation data quote and the certificate. Prepare turns the choice into
// what the gateway's calls need; the panel itself sends nothing.

#include "efiling/uEDeclarationGateway.h"
#include "ksef/uKsefCertificate.h"
#include "platform/rtl/Currency.h"

#include <QObject>
#include <QString>
#include <functional>

class TAppCodeForm;
class TFilterComboBox;
class TLayoutGroup;
class TNumberEdit;

enum class TEDeclarationSendMethod : std::uint8_t { esmAuthData, esmSignature, esmSignedFile };

// The open-file dialog of the panel (owner, title, filter; the chosen path or empty); tests replace it.
using TEDeclarationOpenFileFunc = std::function<QString(QWidget* AOwner, const QString& ATitle, const QString& AFilter)>;
TEDeclarationOpenFileFunc& EDeclarationOpenFileFunc();
// A file signed outside the program is read only up to this size.
inline constexpr qint64 EDeclarationMaxSignedFileBytes = 20 * 1024 * 1024;

class TEDeclarationSendControls : public QObject {
    Q_OBJECT
public:
    TEDeclarationSendControls(TAppCodeForm* AForm, TLayoutGroup* AParent, const QString& ADocumentName);

    TEDeclarationEnvironment Environment() const;
    void SetEnvironment(TEDeclarationEnvironment AEnvironment);
    const QList<TEDeclarationEnvironment>& Environments() const { return FEnvironments; }
    TEDeclarationSendMethod Method() const;
    void SetMethod(TEDeclarationSendMethod AMethod);
    Currency AuthAmount() const;
    void SetAuthAmount(Currency AAmount);
    TNumberEdit* AuthAmountEdit() const { return FAuthAmount; }
    TFilterComboBox* EnvironmentCombo() const { return FEnvironment; }
    TFilterComboBox* MethodCombo() const { return FMethod; }
    TFilterComboBox* CertificateCombo() const { return FCertificate; }
    std::function<IKsefSignerPtr()> SignerFunc;
    std::function<QString()> SignedFileFunc;
    bool CanSend() const { return FCanSend; }
    void SetCanSend(bool ACanSend) { FCanSend = ACanSend; }

    void UpdateFields();
    static QString MethodHint(TEDeclarationSendMethod AMethod);
    // True: the window may ask its question with AHow and send by Method. False with AError empty: the
    // user cancelled the file dialog.
    bool Prepare(IKsefSignerPtr& ASigner, QString& ASignedXml, QString& AHow, QString& AError);

private:
    void MethodChanged();
    void LoadCertificates();

    TAppCodeForm* FForm;
    QString FDocumentName;
    QList<TEDeclarationEnvironment> FEnvironments;
    TFilterComboBox* FEnvironment = nullptr;
    TFilterComboBox* FMethod = nullptr;
    TNumberEdit* FAuthAmount = nullptr;
    TFilterComboBox* FCertificate = nullptr;
    TKsefCertificateInfos FCertificates;
    bool FCertificatesLoaded = false;
    bool FSettingMethod = false;
    bool FCanSend = false;
};
