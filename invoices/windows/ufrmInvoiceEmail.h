#pragma once
// The editor "Wyślij fakturę e-mailem": recipients, copy, subject and body of an invoice or pro forma
// e-mail before it goes, with the attachment name and the earlier sends below. It neither sends nor stores.

#include "ui/uAppCodeForm.h"
#include "users/uMailSettings.h"

class QLineEdit;
class QPlainTextEdit;
class TInvoiceEmailService;
class TProgramParameters;
struct TCompany;

// Gives the service the program's windows as its hooks: this editor, the mail settings window (with the
// edit right ACanEditSettings) and the invoice printout's PDF writer of the registration point.
void InstallInvoiceEmailWindows(TInvoiceEmailService& AService, TProgramParameters* AParameters, const TCompany& ACompany,
                                bool ACanEditSettings);

class TfrmInvoiceEmail : public TAppCodeForm {
    Q_OBJECT
public:
    TfrmInvoiceEmail(QWidget* AOwner, const TMailMessage& AMessage, const QString& AAttachmentName, const QString& AHistory);

    // The e-mail service's editor: True with AMessage as edited; AMessage unchanged otherwise.
    static bool Execute(TMailMessage& AMessage, const QString& AAttachmentName, const QString& AHistory);

    bool Validate();
    TMailMessage MailMessage() const;

    QLineEdit* ToEdit() const { return FToEdit; }
    QLineEdit* CcEdit() const { return FCcEdit; }
    QLineEdit* SubjectEdit() const { return FSubjectEdit; }
    QPlainTextEdit* BodyMemo() const { return FBodyMemo; }
    QPushButton* SendButton() const { return FSendButton; }

    QWidget* InitialFocus() override;

private:
    bool Refuse(QWidget* AControl, const QString& AMessage);

    QLineEdit* FToEdit = nullptr;
    QLineEdit* FCcEdit = nullptr;
    QLineEdit* FSubjectEdit = nullptr;
    QPlainTextEdit* FBodyMemo = nullptr;
    QPushButton* FSendButton = nullptr;
    QStringList FAttachments;
};
