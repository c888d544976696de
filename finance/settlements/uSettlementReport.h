#pragma once
// The open receivables and payables of one day: items with their ageing bucket, the balance of each
// counterparty per currency, totals, the summary line, the printout, and the mutual offset of a purchase
// invoice against its correction. Values only: every operation reads the report and returns a new value.

#include "finance/settlements/uSettlementSource.h"
#include "finance/settlements/uSettlementSurplus.h"
#include "invoices/storage/uInvoiceRepository.h"
#include "purchases/model/uPurchaseInvoice.h"
#include "ui/print/uPrintDocument.h"

#include <QStringList>

enum class TSettlementSide : quint8 { ssReceivable, ssPayable };

enum class TSettlementBucket : quint8 { sbNotDue, sbNoDueDate, sb1To30, sb31To60, sb61To90, sbOver90 };
inline constexpr int SettlementBucketCount = 6;

struct TSettlementItem {
    TSettlementSide Side = TSettlementSide::ssReceivable;
    int DocumentId = 0;
    QString Number;
    QString Counterparty;
    QString TaxId;
    QString TaxIdCountry;
    TDateTime IssueDate = 0;
    TDateTime DueDate = 0;
    int DaysOverdue = 0;
    Currency Gross;
    Currency Paid;
    Currency Outstanding;
    QString CurrencyCode;
    TSettlementBucket Bucket = TSettlementBucket::sbNotDue;
    int BookSettlementId = 0;
    QString Account;
    bool Surplus = false;
    int SurplusId = 0;

    QString SideName() const;
    QString KindName() const;
};
using TSettlementItems = QList<TSettlementItem>;

struct TSettlementBalance {
    QString Counterparty;
    QString TaxId;
    QString TaxIdCountry;
    QString CurrencyCode;
    Currency Receivable;
    Currency Payable;

    Currency Net() const { return Receivable - Payable; }
};

struct TSettlementReport {
    TDateTime AsOf = 0;
    TSettlementItems Items;
    QString SourceCaption;

    int Count(TSettlementSide ASide) const;
    // "PLN" first, the others ascending ignoring case.
    QStringList Currencies() const;
    Currency Total(TSettlementSide ASide, const QString& ACurrency) const;
    Currency BucketTotal(TSettlementSide ASide, const QString& ACurrency, TSettlementBucket ABucket) const;
    Currency OverdueTotal(TSettlementSide ASide, const QString& ACurrency) const;
    int SurplusCount() const;
    Currency SurplusTotal(TSettlementSide ASide, const QString& ACurrency) const;
    QList<TSettlementBalance> Balances() const;
    TSettlementItems Filter(TSettlementSide ASide, bool AOnlyOverdue) const;
    QString Summary() const;
    TPrintDocument ToPrintDocument(const QString& ACompanyName) const;
};

TSettlementBucket SettlementBucketOf(TDateTime ADueDate, TDateTime AAsOf, int& ADaysOverdue);
bool IsOverdueBucket(TSettlementBucket ABucket);
QString SettlementBucketName(TSettlementBucket ABucket);
// Trimmed, without "-" and spaces, upper case.
QString SettlementTaxKey(const QString& ATaxId);

struct TSettlementReportBuilder {
    static TSettlementReport FromDocuments(const TInvoiceListItems& AInvoices, const QList<TPurchaseInvoice>& APurchases, TDateTime AAsOf);
    static TSettlementReport FromSource(const QList<TSettlementSourceItem>& AItems, TDateTime AAsOf, const QString& ACaption);
    static TSettlementItem SurplusItem(const TSettlementSurplus& ASurplus);
    static void AddSurpluses(TSettlementReport& AReport, const TSettlementSurpluses& ASurpluses);
    // Most overdue first, then by due date (none first), then by number ignoring case; stable.
    static void SortItems(TSettlementItems& AItems);
};

// Mutual offset of two purchase invoices of one supplier whose outstanding amounts sum to zero.
QString CheckMutualOffset(const TSettlementItems& AItems);
TDateTime MutualOffsetDate(const TSettlementItems& AItems);
// Raises EArgumentException with the text of CheckMutualOffset when the pair may not be offset.
QList<TPurchasePayment> MutualOffsetPayments(const TSettlementItems& AItems);
QString MutualOffsetTaxKey(const QString& ATaxId);
