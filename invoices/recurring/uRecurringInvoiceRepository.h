/*
 * Declares the row types and the repository class through which recurring invoices are stored,
 * listed and issued. DueList yields TRecurringDueItem rows, Issue and IssueMany take such rows
 * back, and each outcome is reported as a TRecurringIssueResult. The class keeps no connection or
 * company id of its own: both are read from the invoice repository it is built on. The static
 * members get the connection and company as arguments instead, so they work without an instance.
 */
#pragma once
// Recurring-invoice templates of one company: their store, the issue records of billed periods, the due
// list, and the issuing of a due occurrence as a copy of the template's source invoice.

#include "invoices/recurring/uRecurringSchedule.h"
#include "invoices/storage/uInvoiceRepository.h"

#include <QList>

// One row of the template list: the template with details of its source invoice and of its issuing
// so far, so a list can be shown without further lookups.
struct TRecurringTemplateItem {
    TRecurringTemplate Template;
    QString SourceNumber;
    TInvoiceState SourceState = TInvoiceState::isDraft;
    QString BuyerName;
    Currency TotalNet, TotalGross;
    QString CurrencyCode;
    int IssuedCount = 0;
    TDateTime LastIssueDate = 0;
    TRecurringOccurrence Next;   // zero when there is none
};
using TRecurringTemplateItems = QList<TRecurringTemplateItem>;

// Carries the whole template beside the occurrence, so Issue needs nothing but this item and the
// user name.
struct TRecurringDueItem {
    TRecurringTemplate Template;
    TRecurringOccurrence Occurrence;
    QString SourceNumber;
    QString BuyerName;
    Currency TotalNet, TotalGross;
    QString CurrencyCode;
};
using TRecurringDueItems = QList<TRecurringDueItem>;

// Id identifies the record itself, while InvoiceId points to the issued invoice. The invoice state
// travels in the row because HistoryEntryCounts decides from this item alone.
struct TRecurringHistoryItem {
    int Id = 0;
    int TemplateId = 0;
    TDateTime PeriodFrom = 0, PeriodTo = 0, PlannedDate = 0;
    int InvoiceId = 0;
    QString InvoiceNumber;
    TInvoiceState InvoiceState = TInvoiceState::isDraft;
    TDateTime InvoiceDate = 0;
    Currency TotalGross;
    QString CurrencyCode;
    QString IssuedBy;
    TDateTime IssuedAt = 0;
};
using TRecurringHistoryItems = QList<TRecurringHistoryItem>;

// Success starts as false, so a result counts as a failure until it is explicitly marked
// otherwise.
struct TRecurringIssueResult {
    int TemplateId = 0;
    QString TemplateName;
    TRecurringOccurrence Occurrence;
    bool Success = false;
    int InvoiceId = 0;
    QString InvoiceNumber;
    QString Message;
};
using TRecurringIssueResults = QList<TRecurringIssueResult>;

// A record counts unless its invoice was cancelled.
bool HistoryEntryCounts(const TRecurringHistoryItem& AItem);
int RecurringTemplateItemCount(const TRecurringTemplateItems& AItems);
void AddRecurringTemplateItem(TRecurringTemplateItems& AItems, const TRecurringTemplateItem& AItem);
int IndexOfRecurringTemplate(const TRecurringTemplateItems& AItems, int ATemplateId);
int RecurringDueItemCount(const TRecurringDueItems& AItems);
void AddRecurringDueItem(TRecurringDueItems& AItems, const TRecurringDueItem& AItem);
int RecurringHistoryItemCount(const TRecurringHistoryItems& AItems);
void AddRecurringHistoryItem(TRecurringHistoryItems& AItems, const TRecurringHistoryItem& AItem);
int RecurringIssueResultCount(const TRecurringIssueResults& AItems);
void AddRecurringIssueResult(TRecurringIssueResults& AItems, const TRecurringIssueResult& AItem);
int RecurringIssueSuccessCount(const TRecurringIssueResults& AItems);

class TRecurringInvoiceRepository {
public:
    // The repository does not own AInvoices.
    explicit TRecurringInvoiceRepository(TInvoiceRepository* AInvoices);

    // FInvoices is dereferenced here without a check, so the pointer given to the constructor must
    // be non-null and must outlive this object. Connection() and CompanyId() rest on the same
    // condition.
    TInvoiceRepository& Invoices() const { return *FInvoices; }
    TDbConnection& Connection() const { return FInvoices->Connection(); }
    int CompanyId() const { return FInvoices->CompanyId(); }
    const TInvoiceRateLookup& RateLookup() const { return FRateLookup; }
    void SetRateLookup(TInvoiceRateLookup ALookup) { FRateLookup = std::move(ALookup); }

    void CreateSchema();
    TRecurringTemplateItems List();
    bool FindById(int AId, TRecurringTemplate& ATemplate);
    TRecurringTemplate Load(int AId);
    QString SourceProblem(int AInvoiceId);
    TInvoiceListItems SourceInvoices();
    // The template is taken by non-const reference, so the caller's object may be changed by the
    // call; do not pass a shared copy that must stay as it is.
    void Save(TRecurringTemplate& ATemplate, const QString& AUser);
    void Delete(int AId);
    void SetActive(int AId, bool AActive, const QString& AUser);
    TRecurringHistoryItems History(int ATemplateId);
    TRecurringDueItems DueList(TDateTime ADay);
    // For the reminder at start: needs no repository, 0 while the tables do not exist.
    static int DueCount(TDbConnection* AConnection, int ACompanyId, TDateTime ADay);

    TInvoice BuildInvoice(const TRecurringTemplate& ATemplate, const TRecurringOccurrence& AOccurrence);
    // Ordinary failures come back in the result.
    TRecurringIssueResult Issue(const TRecurringDueItem& AItem, const QString& AUser);
    TRecurringIssueResults IssueMany(const TRecurringDueItems& AItems, const QString& AUser);

private:
    // Being static, the three readers below cannot reach FInvoices; the connection and company id
    // have to be passed in, which also makes them usable from the static DueCount.
    static TRecurringTemplateItems ReadTemplates(TDbConnection& AConnection, int ACompanyId, int AId);
    static TRecurringHistoryItems ReadHistory(TDbConnection& AConnection, int ACompanyId, int ATemplateId);
    static TRecurringDueItems CollectDue(TDbConnection& AConnection, int ACompanyId, TDateTime ADay);
    void InTransaction(const std::function<void()>& AStep);
    void SaveLineNames(const TRecurringTemplate& ATemplate);

    TInvoiceRepository* FInvoices;
    // Default-constructed until SetRateLookup replaces it.
    TInvoiceRateLookup FRateLookup;
};
