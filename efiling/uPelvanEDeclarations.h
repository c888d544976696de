#pragma once
// Sending the payer's annual declarations of the payroll (PIT-4R, PIT-8AR, each employee's PIT-11) to
// e-Deklaracje and recording every send in the payer send history: the modal dialog, the routine that
// checks, sends and stores one declaration, and the status question of a stored send.

#include "db/uCompany.h"
#include "efiling/uEDeclarationGateway.h"
#include "efiling/uEDeclarationSendControls.h"
#include "efiling/uPayerSends.h"
#include "ui/uAppCodeForm.h"

#include <functional>

struct TPelvanSendRequest {
    qint32 CompanyId = 0;
    QString Document; // "PIT-11"
    qint32 Year = 0;
    qint32 PersonId = 0;
    QString PersonName;
    bool Correction = false;
    QString Xml;
    QString SchemaCode;
    QString Caption() const;
};

// One declaration of the payer's window to be sent, in the newest schema of its year.
TPelvanSendRequest PelvanSendRequest(qint32 ACompanyId, const QString& ADocument, qint32 AYear, qint32 APersonId, const QString& APersonName,
                                     bool ACorrection, const QString& AXml);
QString SendRequestSchemaCode(const TPelvanSendRequest& ARequest);
bool CompanyHasPersonData(const TCompany& ACompany);
TJpkAuthData CompanyAuthData(const TCompany& ACompany, Currency AAmount);

// Checks, sends and stores one declaration; every refusal comes before anything is stored. The reference is
// logged as soon as the gateway gives it.
void SendPayerDeclaration(TPayerSend& ASent, TPayerSendRepository* ASends, const TPelvanSendRequest& ARequest,
                          TEDeclarationEnvironment AEnvironment, TEDeclarationSendMethod AMethod, const TJpkAuthData& AAuthData,
                          const IKsefSignerPtr& ASigner, const QString& ASignedXml, const QString& ALogin,
                          const IEDeclarationTransportPtr& ATransport);
void RefreshPayerSendStatus(TPayerSend& ASend, TPayerSendRepository* ASends, const TPayerSend& AStored,
                            const IEDeclarationTransportPtr& ATransport);

class TfrmPelvanEDeclarationSend : public TAppCodeForm {
    Q_OBJECT
public:
    TfrmPelvanEDeclarationSend(QWidget* AOwner, TPayerSendRepository* ASends, const TCompany& ACompany, const TPelvanSendRequest& ARequest,
                               const QString& ALogin, bool ACanSend);
    // False when the user closed the dialog unsent; ENetCancelled when "Przerwij" of the caller's wait stopped the send.
    static bool Execute(TPayerSendRepository* ASends, const TCompany& ACompany, const TPelvanSendRequest& ARequest, const QString& ALogin,
                        bool ACanSend, TPayerSend& ASent);

    TEDeclarationSendControls* SendControls() const { return FSendControls; }
    QPushButton* SendButton() const { return FSendButton; }
    QLabel* AuthDataLabel() const { return FAuthDataLabel; }
    IEDeclarationTransportPtr Transport;
    std::function<bool(const QString& AQuestion)> ConfirmFunc;
    const TPayerSend& Sent() const { return FSent; }
    // The send was stopped by "Przerwij" while the gateway was asked.
    bool Stopped() const { return FStopped; }

    bool Send();
    QWidget* InitialFocus() override;

private:
    TPayerSendRepository* FSends;
    TCompany FCompany;
    TPelvanSendRequest FRequest;
    QString FLogin;
    TEDeclarationSendControls* FSendControls = nullptr;
    QPushButton* FSendButton = nullptr;
    QLabel* FAuthDataLabel = nullptr;
    TPayerSend FSent;
    bool FStopped = false;
};
