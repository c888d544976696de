#pragma once
// Sending invoices and pro formas by e-mail for one company: whether an invoice may go by e-mail (buyers
// who do not receive it in KSeF), the message and its recipients, the PDF in a private temporary folder,
// the company's SMTP account, and the history of every attempt. The editor, the PDF writer and the
// settings window are hooks: the service knows none of the windows.

#include "db/uCompany.h"
#include "invoices/storage/uInvoiceWindowServices.h"
#include "users/uMailSettings.h"

#include <QList>
#include <QString>
#include <functional>
#include <memory>

class TContractorRepository;
class TDbConnection;
class TProgramParameters;

ARDENO_DECLARE_EXCEPTION(EInvoiceEmailError, Exception);

// The formats of an EU e-invoice attachment.
enum class TEInvoiceFormat : quint8 { efNone, efZugferd, efXRechnung, efPeppol };
QString EInvoiceFormatName(TEInvoiceFormat AFormat);
bool HasEInvoiceFormat(TEInvoiceFormat AFormat);

struct TInvoiceEmailLogEntry {
    int Id = 0;
    int InvoiceId = 0;
    TDateTime SentAt = 0;
    QString Address;
    QString Subject;
    QString UserName;
    bool Success = false;
    QString Message;
    QString Attachment; // invoices only
};
using TInvoiceEmailLogEntries = QList<TInvoiceEmailLogEntry>;

// The history of sends of invoices (table faktura_email) or of pro formas (faktura_proforma_email).
class TInvoiceEmailLog {
public:
    // Raises EInvoiceEmailError without a connection.
    explicit TInvoiceEmailLog(TDbConnection* AConnection, bool AProforma = false);
    static std::unique_ptr<TInvoiceEmailLog> CreateForProformas(TDbConnection* AConnection);

    void Add(const TInvoiceEmailLogEntry& AEntry);
    TInvoiceEmailLogEntries History(int AInvoiceId);
    // "Wysłano wcześniej: ..." with at most the three newest successful sends; empty without any.
    static QString HistoryText(const TInvoiceEmailLogEntries& AEntries);

private:
    void EnsureSchema();

    TDbConnection* FConnection;
    bool FSchemaReady = false;
    bool FProforma;
    QString FTable;
    QString FKeyColumn;
};

// Registers the module "FakturyEmail" with the program's migrator (also done when the unit loads).
bool RegisterInvoiceEmailMigrations();

// The message editor: True sends AMessage as changed.
using TInvoiceEmailComposeFunc = std::function<bool(TMailMessage& AMessage, const QString& AAttachmentName, const QString& AHistory)>;

// Other attachments of an invoice: the kind recorded in the history, whether they replace the PDF, their
// names, and the writer that puts them into a folder and returns their paths.
struct TInvoiceEmailAttachmentPlan {
    QString Kind;
    bool ReplacePdf = false;
    QStringList Names;
    std::function<QStringList(const QString& AFolder)> Writer;
};
// False: do not send (with AError, or silently with an empty one).
using TInvoiceEmailAttachmentFunc =
    std::function<bool(const TInvoice& AInvoice, bool APreview, TInvoiceEmailAttachmentPlan& APlan, QString& AError)>;

class TInvoiceEmailService : public IInvoiceEmail {
public:
    // Raises EInvoiceEmailError without a connection. AContractors may be null.
    TInvoiceEmailService(TDbConnection* AConnection, TProgramParameters* AParameters, const TCompany& ACompany, bool AKsefActive,
                         TDateTime AObligationDate, const QString& AUserLogin, TContractorRepository* AContractors);
    ~TInvoiceEmailService() override;

    bool CanSend(const TInvoice& AInvoice, QString& AReason) override;
    QString BlockedReason() override;
    bool Send(const TInvoice& AInvoice, QString& AStatus, bool& AIsError) override;
    bool SendProforma(const TInvoice& AProforma, const TInvoicePdfWriteProc& APdfWriter, QString& AStatus, bool& AIsError) override;
    bool SendWithoutPreview(const TInvoice& AInvoice, QString& AStatus, bool& AIsError) override;
    void EditSettings() override;

    QString InvoiceEmailRefusal(const TInvoice& AInvoice) const;
    QString RecipientAddress(const TInvoice& AInvoice) const;
    TMailMessage InvoiceMailMessage(const TInvoice& AInvoice) const;
    TMailMessage ProformaMailMessage(const TInvoice& AProforma) const;
    static QString InvoicePdfFileName(const TInvoice& AInvoice);
    static QString ProformaPdfFileName(const TInvoice& AProforma);

    TInvoiceEmailLog& Log() { return *FLog; }
    TInvoiceEmailLog& ProformaLog();
    TInvoiceEmailComposeFunc& Composer() { return FComposer; }
    TInvoicePdfWriteProc& PdfWriter() { return FPdfWriter; }
    std::function<void()>& SettingsEditor() { return FSettingsEditor; }
    TInvoiceEmailAttachmentFunc& Attachments() { return FAttachments; }
    // The temporary folder of the last send that made one (gone once the send ends).
    QString LastTempFolder() const { return FLastTempFolder; }

private:
    bool SendDocument(const TInvoice& ADocument, bool AProforma, bool APreview, const TInvoicePdfWriteProc& AWriter, QString& AStatus,
                      bool& AIsError);
    QString Signature() const;
    QStringList BodyEnd(const TInvoice& ADocument) const;

    TDbConnection* FConnection;
    TProgramParameters* FParameters;
    TCompany FCompany;
    bool FKsefActive;
    TDateTime FObligationDate;
    QString FUserLogin;
    TContractorRepository* FContractors;
    std::unique_ptr<TInvoiceEmailLog> FLog;
    std::unique_ptr<TInvoiceEmailLog> FProformaLog;
    TInvoiceEmailComposeFunc FComposer;
    TInvoicePdfWriteProc FPdfWriter;
    std::function<void()> FSettingsEditor;
    TInvoiceEmailAttachmentFunc FAttachments;
    QString FLastTempFolder;
};
