#pragma once
// The document modules joined to each other through the documents hub: the callbacks of the purchase list,
// the KSeF inbox, the sales-invoice list and the bank statement that reach across modules, the program-wide
// hooks the hub fills at every session change, and the reminders after start and after a company change.

#include "corrections/uCorrectionTask.h"
#include "invoices/storage/uInvoiceRepository.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"
#include "purchases/model/uPurchaseFromKsef.h"
#include "users/uUsers.h"

#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

class TDbConnection;
class TFixedAssetRepository;
class TVatRegisterRepository;
class TVerbilDocuments;
struct TCompany;
struct TVerbilSession;
struct TInvoiceReceivedPayment;
struct TPurchaseInvoice;

// Services of modules not in the program yet; each stays empty until its module registers.
struct TDocumentWiringSlots {
    // The cash-register obligation an issued sales invoice brings: a text to show, empty when none.
    std::function<QString(TDbConnection& AConnection, const TCompany& ACompany, int AInvoiceId, TDateTime AToday)>
        FiscalObligationAfterInvoice;
    // The cash-register obligation reminded at start: a text to show, empty when none.
    std::function<QString(TDbConnection& AConnection, const TCompany& ACompany, TDateTime AToday)> FiscalObligationReminder;
    // Payment reminders waiting to be sent.
    std::function<int(TInvoiceRepository& AInvoices, const TCompany& ACompany, TDateTime AToday)> PendingPaymentReminders;
};
TDocumentWiringSlots& DocumentWiringSlots();

// Called once by the program's wiring, after every module registered with the hub.
void WireVerbilDocuments();

// The text shown with a purchase about its supplier: the checks made for its KSeF entry, else the last
// check of the supplier's tax id, and the white-list note of the bank payments settled with it.
QString PurchaseSupplierCheckText(TVerbilDocuments& AHub, const TPurchaseInvoice& AInvoice, TDateTime AToday);
// The PLN gross the supplier check weighs: -1 for PLN (or no currency) and without exchange rates.
Currency SupplierCheckPlnGross(TVerbilDocuments& AHub, const QString& ACurrency, TDateTime AIssueDate, Currency AGross);
// Opens the purchase or the sales invoice a KSeF inbox entry became; True when the user was told why not.
bool OpenKsefInboxDocument(TVerbilDocuments& AHub, TKsefInboxKind AKind, int ADocumentId);
// Opens the source of a correction; ECorrectionError when it cannot.
void OpenCorrectionSource(TVerbilDocuments& AHub, TCorrectionSourceKind AKind, int ASourceId);
// After an invoice was issued: the cash-register obligation it brings; failures are logged.
void CheckIssuedInvoiceFiscal(TInvoiceRepository* ARepository, int AInvoiceId, const QString& ANumber);

// Gives a fixed-asset register the session's schema store and the de minimis one-off limit of a year, read
// from the session's exchange rates at the time of the check.
void ConfigureFixedAssetRepository(const TVerbilSession& ASession, TFixedAssetRepository& ARepository);

// The checks of a sales payment against the VAT register's cash method: refusal text (empty: allowed),
// and the register rebuilt after the payments changed (empty: not a cash-method invoice).
std::function<QString(const TInvoiceReceivedPayment& APayment)> CashPaymentCheck(TVatRegisterRepository* ARegister);
// The VAT register recomputed as part of the payment write of AFunction (one of ARights, the write's own right).
std::function<QString(int AInvoiceId)> CashPaymentsChanged(TVatRegisterRepository* ARegister, const QString& AFunction,
                                                           TUserPermissions ARights);

// The hub's hook on issued invoices: the hook it found first (the contractor checks), then the cash register.
class TVerbilIssuedInvoiceHook : public TInvoiceStateHook {
public:
    explicit TVerbilIssuedInvoiceHook(std::shared_ptr<TInvoiceStateHook> APrevious) : FPrevious(std::move(APrevious)) {}
    void InvoiceStateChanged(TInvoiceRepository& ARepository, const TInvoice& AInvoice, bool ARemoved, const QString& AUser) override;
    const std::shared_ptr<TInvoiceStateHook>& Previous() const { return FPrevious; }

private:
    std::shared_ptr<TInvoiceStateHook> FPrevious;
};
