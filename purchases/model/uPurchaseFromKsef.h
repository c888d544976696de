#pragma once
// Invoices found in KSeF as the inbox holds them, and a downloaded FA(3) invoice turned into a purchase to
// check with its lines, leasing parts and the payments the file itself proves.

#include "invoices/model/uInvoice.h"
#include "ksef/uKsefApi.h"
#include "purchases/model/uPurchaseInvoice.h"

#include <QList>
#include <QString>

class IPurchaseAccounts;

// Stored as order + 1.
enum class TKsefInboxKind { kikSales, kikPurchase };
enum class TKsefInboxState { kbsToDownload, kbsDownloaded, kbsImported, kbsSkipped, kbsError };

struct TKsefInboxItem {
    int Id = 0;
    int CompanyId = 0;
    QString EnvironmentCode;
    TKsefInboxKind Kind = TKsefInboxKind::kikPurchase;
    TKsefInvoiceMetadata Metadata;
    TKsefInboxState State = TKsefInboxState::kbsToDownload;
    QString Message;
    int PurchaseId = 0;
    int InvoiceId = 0;
    bool HasXml = false;
    TDateTime DownloadedAt = 0;
    TDateTime ImportedAt = 0;

    // The seller for a purchase, the buyer for a sale.
    QString CounterpartyName() const;
    QString CounterpartyTaxId() const;
};
using TKsefInboxItems = QList<TKsefInboxItem>;

int KsefInboxKindCode(TKsefInboxKind AValue);
// 1 is a sale, every other code a purchase.
TKsefInboxKind KsefInboxKindFromCode(int ACode);
QString KsefInboxKindText(TKsefInboxKind AValue);
bool IsPurchaseInboxKind(TKsefInboxKind AValue);
int KsefInboxStateCode(TKsefInboxState AValue);
// Raises EArgumentOutOfRange "Nieznany stan faktury z KSeF: %d." outside 1 to 5.
TKsefInboxState KsefInboxStateFromCode(int ACode);
QString KsefInboxStateText(TKsefInboxState AValue);

int KsefInboxItemCount(const TKsefInboxItems& AItems);
void AppendKsefInboxItem(TKsefInboxItems& AItems, const TKsefInboxItem& AItem);
// First index of the id, -1 when none.
int IndexOfKsefInboxItem(const TKsefInboxItems& AItems, int AId);
int KsefInboxCountInState(const TKsefInboxItems& AItems, TKsefInboxState AState);

// The purchase to check made from an invoice read from its FA(3) file; gaps are filled from the metadata. The accounts
// tell whether the company keeps books of account on the purchase's day (its note then speaks of the account, not of KPiR).
TPurchaseInvoice PurchaseFromKsefInvoice(const TInvoice& AInvoice, const TKsefInvoiceMetadata& AMetadata, int ACompanyId,
                                         IPurchaseAccounts* AAccounts = nullptr);
// The lines of the purchase built from the invoice lines and the purchase's amounts, numbered 1 to n.
QList<TPurchaseLine> PurchaseLinesFromInvoice(const TInvoice& AInvoice, const TPurchaseInvoice& APurchase);
// The rate code of a summary category: that of the first invoice line of the category, else the usual one.
QString RateCodeForSummaryCategory(const TInvoice& AInvoice, TVatSummaryCategory ACategory);
// The payments the file proves, to store with the new purchase (ids 0).
QList<TPurchasePayment> PaymentsFromKsefInvoice(const TInvoice& AInvoice, const TPurchaseInvoice& APurchase);
