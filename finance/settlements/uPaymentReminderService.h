#pragma once
// Preparing and sending one company's payment reminders: the open receivables (from the books' settlement
// source when the books handle the company, else from the issued sales invoices), the planner's list with
// each debtor's address and the account to pay to, the overpayment warnings, the sending by the company's
// mail with every attempt in the history, and the count shown at start-up.

#include "db/uCompany.h"
#include "finance/settlements/uPaymentReminderRepository.h"

#include <functional>
#include <memory>

class TContractorRepository;
class TInvoiceRepository;
struct TMailSettings;

// The creditor's account in a currency, formatted; empty when none.
using TPaymentReminderAccountFunc = std::function<QString(const QString& ACurrency)>;
// Writes the sales invoice as a PDF file of the name given.
using TPaymentReminderPdfProc = std::function<void(int AInvoiceId, const QString& AFileName)>;
using TPaymentReminderClock = std::function<TDateTime()>;
// Runs the one exchange with the mail server (a window: on a worker); empty: in place.
using TPaymentReminderMailRunner = std::function<void(const std::function<void()>& ASend)>;

class TPaymentReminderService {
public:
    // EArgumentNilException without an invoice store; the store's own errors for its connection and company.
    TPaymentReminderService(TInvoiceRepository* AInvoices, const TCompany& ACompany);
    ~TPaymentReminderService();
    TPaymentReminderService(const TPaymentReminderService&) = delete;
    TPaymentReminderService& operator=(const TPaymentReminderService&) = delete;

    TInvoiceRepository* Invoices() const { return FInvoices; }
    const TCompany& Company() const { return FCompany; }
    TPaymentReminderRepository* Repository() const { return FRepository.get(); }
    TPaymentReminderAccountFunc& CreditorAccount() { return FCreditorAccount; }
    TPaymentReminderPdfProc& PdfWriter() { return FPdfWriter; }
    QString& CurrentUser() { return FCurrentUser; }
    TPaymentReminderClock& Clock() { return FClock; }
    TPaymentReminderMailRunner& MailRunner() { return FMailRunner; }
    // The folder of the last attachment (removed by then), for tests.
    QString LastWorkingFolder() const { return FLastWorkingFolder; }

    void CreateSchema();
    QString CompanyName() const;
    TPaymentReminderItems Receivables(TDateTime ADay);
    TPaymentReminders Prepare(TDateTime ADay);
    TPaymentReminders Prepare(TDateTime ADay, const TPaymentReminderSettings& ASettings);
    int PendingCount(TDateTime ADay);
    static QString SurplusWarningText(const QString& AAmounts);
    // True when the message went out; the reminder is updated in place. Never raises.
    bool Send(TPaymentReminder& AReminder, const TMailSettings& AMailSettings);
    // Never raises: an error is logged and counts 0.
    static int CountPending(TInvoiceRepository* AInvoices, const TCompany& ACompany, TDateTime ADay);

private:
    TContractorRepository& Contractors();
    void CompleteContact(TPaymentReminder& AReminder);
    void SetSurplusWarnings(TPaymentReminders& AReminders, TDateTime ADay);
    TDateTime CurrentTime() const;

    TInvoiceRepository* FInvoices;
    TCompany FCompany;
    std::unique_ptr<TPaymentReminderRepository> FRepository;
    std::unique_ptr<TContractorRepository> FContractors;
    bool FSchemaReady = false;
    TPaymentReminderAccountFunc FCreditorAccount;
    TPaymentReminderPdfProc FPdfWriter;
    QString FCurrentUser;
    TPaymentReminderClock FClock;
    TPaymentReminderMailRunner FMailRunner;
    QString FLastWorkingFolder;
};
