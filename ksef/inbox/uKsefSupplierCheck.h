#pragma once
// The sellers of purchase invoices received from KSeF checked before payment: VAT status and whether the
// accounts printed on the invoice are on the VAT white list. Each check is recorded in the company's check
// history against the inbox item (document kind "KSEF"), so a later run can keep to the unchecked ones.
// Steps: plan, local white-list file, one batch of white-list queries (network only, any thread), apply.

#include "contractors/register/uContractorCheckHistory.h"
#include "contractors/register/uContractorShare.h"
#include "contractors/registries/uContractorBatchCheck.h"
#include "contractors/uContractor.h"
#include "platform/rtl/Currency.h"

#include <QList>
#include <QString>
#include <QStringList>

class TKsefInboxRepository;
class TContractorRepository;
class TContractorRegistry;
class TOnlineRegistryService;

struct TKsefSupplierInvoice {
    int InboxId = 0;
    QString InvoiceNumber;
    Currency Gross;
    QString CurrencyCode;
    Currency GrossPln; // -1.00 when no rate gives it
    TContractor Original;
};

struct TKsefSupplierPlan {
    QList<TKsefSupplierInvoice> Invoices;
    TContractorCheckItems Checks; // one per invoice, same index
    int NoFile = 0;
    int NoNip = 0;
};

struct TKsefSupplierResult {
    int Checked = 0;
    int Warnings = 0;
    QStringList Messages;
    TContractorShareResult Shared;
};

inline constexpr const char* KsefCheckDocumentKind = "KSEF";

// AHistory, AContractors and APlnAmount may be absent.
TKsefSupplierPlan PlanSupplierCheck(TKsefInboxRepository& AInbox, const QString& AEnvironmentCode, TContractorCheckHistory* AHistory,
                                    TContractorRepository* AContractors, bool AOnlyUnchecked, const TPlnAmountFunc& APlnAmount);
// The amount itself for PLN (or no currency); else the function's answer, or -1.00 without one or on its failure.
Currency PlnAmountOf(const TPlnAmountFunc& APlnAmount, const QString& ACurrencyCode, TDateTime ADate, Currency AAmount);
QString SupplierCheckDocument(const QString& AInvoiceNumber);
void CheckSupplierPlanInFile(TKsefSupplierPlan& APlan, TContractorRegistry* ARegistry);
// Network only: may run on a worker thread.
TContractorRegistryBatch CheckSupplierPlanInRegistries(const TKsefSupplierPlan& APlan, TOnlineRegistryService& AService);
TKsefSupplierResult ApplySupplierCheck(const TKsefSupplierPlan& APlan, const TContractorRegistryBatch& ABatch,
                                       TContractorCheckHistory* AHistory, const QString& AUser, TDateTime ACheckedAt,
                                       TContractorRepository* AContractors);
QString SupplierCheckSummary(const TKsefSupplierResult& AResult);
