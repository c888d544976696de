/*
 * Lets the user check and edit an invoice e-mail before it is sent. Execute fills the form from a
 * message, and the send button closes it only after Validate passes; MailMessage then builds the
 * result from the controls. The form sends nothing itself. InstallInvoiceEmailWindows connects it
 * to the e-mail service, together with the settings window and the PDF writer.
 */
#include "invoices/windows/ufrmInvoiceEmail.h"

#include "invoices/windows/uInvoiceEmailService.h"
#include "invoices/windows/ufrmMailSettings.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppTheme.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

// The attachments have no editable control, so they are kept in FAttachments for MailMessage to
// put back; the label shows only a name.
TfrmInvoiceEmail::TfrmInvoiceEmail(QWidget* AOwner, const TMailMessage& AMessage, const QString& AAttachmentName, const QString& AHistory)
    : TAppCodeForm(AOwner, QStringLiteral("Wyślij fakturę e-mailem")), FAttachments(AMessage.Attachments)
{
    resize(680, height());
    TLayoutGroup* group = AddGroup(Body(), QStringLiteral("Wiadomość"));
    FToEdit = AddText(group, QStringLiteral("Do (kilka adresów - średnik):"), 500);
    FCcEdit = AddText(group, QStringLiteral("Kopia (DW):"), 500);
    FSubjectEdit = AddText(group, QStringLiteral("Temat:"), 300);
    FBodyMemo = AddMemo(group, QStringLiteral("Treść:"), 200);
    AddLabel(Body(), QStringLiteral("Załącznik: ") + AAttachmentName + QStringLiteral(" (wydruk faktury z kodem QR)."), true);
    if (!AHistory.isEmpty())
        AddLabel(Body(), AHistory, true);
    FSendButton = AddFooterButton(QStringLiteral("Wyślij"), TAppIcon::aiMail, [this] {
        if (Validate())
            accept();
    });
    FSendButton->setDefault(true);
    AddFooterButton(QStringLiteral("Anuluj"), TAppIcon::aiCancel, nullptr, mrCancel);

    FToEdit->setText(AMessage.ToAddress);
    FCcEdit->setText(AMessage.CcAddress);
    FSubjectEdit->setText(AMessage.Subject);
    FBodyMemo->setPlainText(AMessage.Body);
}

// AMessage is both input and output, and it is left untouched when the user cancels.
bool TfrmInvoiceEmail::Execute(TMailMessage& AMessage, const QString& AAttachmentName, const QString& AHistory)
{
    EnsureAppTheme();
    TfrmInvoiceEmail form(nullptr, AMessage, AAttachmentName, AHistory);
    if (form.exec() != QDialog::Accepted)
        return false;
    AMessage = form.MailMessage();
    return true;
}

// Always returns false, so Validate can report, move the focus and fail in one statement.
bool TfrmInvoiceEmail::Refuse(QWidget* AControl, const QString& AMessage)
{
    SetStatus(AMessage, true);
    FocusControl(AControl);
    return false;
}

// Stops at the first problem. The copy address may be blank and the body is not checked; success
// clears an earlier error.
bool TfrmInvoiceEmail::Validate()
{
    if (!IsValidEmailList(FToEdit->text()))
        return Refuse(FToEdit, QStringLiteral("Podaj prawidłowy adres e-mail nabywcy (kilka adresów - oddziel średnikiem)."));
    if (!FCcEdit->text().trimmed().isEmpty() && !IsValidEmailList(FCcEdit->text()))
        return Refuse(FCcEdit, QStringLiteral("Nieprawidłowy adres kopii (DW)."));
    if (FSubjectEdit->text().trimmed().isEmpty())
        return Refuse(FSubjectEdit, QStringLiteral("Podaj temat wiadomości."));
    SetStatus(QString());
    return true;
}

TMailMessage TfrmInvoiceEmail::MailMessage() const
{
    TMailMessage m;
    m.ToAddress = NormalizeEmailList(FToEdit->text());
    m.CcAddress = NormalizeEmailList(FCcEdit->text());
    m.Subject = FSubjectEdit->text().trimmed();
    QString body = FBodyMemo->toPlainText();
    // Mail uses CRLF line ends, while toPlainText gives bare LF.
    body.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    // Cuts spaces, tabs and line ends from the end only: "Hi\n\n" has become "Hi\r\n\r\n" and ends
    // as "Hi".
    while (!body.isEmpty() && body.back().unicode() <= 32)
        body.chop(1);
    m.Body = body;
    m.Attachments = FAttachments;
    return m;
}

QWidget* TfrmInvoiceEmail::InitialFocus()
{
    return FToEdit->text().trimmed().isEmpty() ? FToEdit : FSubjectEdit;
}

void InstallInvoiceEmailWindows(TInvoiceEmailService& AService, TProgramParameters* AParameters, const TCompany& ACompany,
                                bool ACanEditSettings)
{
    AService.Composer() = &TfrmInvoiceEmail::Execute;
    // The company is copied into the lambda, but AParameters is only a pointer and must outlive
    // its use by the service.
    AService.SettingsEditor() = [AParameters, ACompany, ACanEditSettings] { TfrmMailSettings::Execute(AParameters, ACompany, ACanEditSettings); };
    // Read at every send: the printout registers its writer when it is built into the program.
    AService.PdfWriter() = [](const TInvoice& AInvoice, const QString& AFileName) {
        const TInvoicePdfWriteProc writer = InvoiceWindowServices().SaveInvoicePdf;
        if (!writer)
            throw EInvoiceEmailError(InvoicePrintUnavailableText());
        writer(AInvoice, AFileName);
    };
}
