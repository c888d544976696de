#pragma once
// The store of the accruals of every company over the journal repository (migration module "VerbilRmk"):
// accruals with their schedules, each line read with the live document that booked it; saving that keeps
// booked lines as they are; the monthly posting into one buffer PK document; the long-term transfer at the
// balance-sheet day with its reversal in the next year; and the months of each accrual for the income tax.

#include "ledger/closing/uKrAccrual.h"
#include "ledger/core/uKrJournalRepository.h"

#include <QHash>
#include <QString>
#include <memory>

class TKrAccrualRepository {
public:
    // Raises EArgumentNilException without a journal repository, which is not owned.
    explicit TKrAccrualRepository(TKrJournalRepository* AJournals);

    TKrJournalRepository& Journals() const { return *FJournals; }

    bool SchemaExists();
    // The journal's tables, then the pending steps of "VerbilRmk".
    void CreateSchema();

    // Ordered by start day and id, with the schedules; filtered after reading.
    TKrAccruals GetAccruals(qint32 ACompanyId, const TKrAccrualFilter& AFilter);
    bool FindAccrual(qint32 AId, TKrAccrual& AAccrual);
    TKrAccrual GetAccrual(qint32 AId);
    // AAccrual becomes the accrual as stored. A new one asks the add right on KR_JOURNAL, a stored one the
    // edit right.
    void Save(TKrAccrual& AAccrual, const QString& AUser);
    // AVersion 0 skips the version test. Asks the delete right.
    void Delete(qint32 AId, qint32 AVersion);

    // The number and sum of the company's unposted lines in a month period; 0 for any other period.
    int PendingInPeriod(qint32 ACompanyId, qint32 APeriodId, Currency& AAmount);
    // The saved buffer document, or an empty one (Id 0) when no line was due. Asks the add right.
    TKrDocument PostPeriod(qint32 ACompanyId, qint32 APeriodId, const QString& AUser);
    // One source document a month of the range for the period posting, as "Zaksięguj miesiąc" books it: the
    // month's lines not yet booked or booked by the month's current document. A month without them gives none.
    TKrSourceDocuments GetMonthSources(qint32 ACompanyId, TDateTime ADateFrom, TDateTime ADateTo);
    TKrAccrualSplits GetSplit(qint32 ACompanyId, TDateTime ABalanceDate);
    // True when the year's transfer document is alive; a dead document is reported as 0.
    bool GetLongTermTransfer(qint32 AYearId, qint32& ADocumentId, qint32& AReversalId);
    // The saved transfer, or an empty document when nothing was due. Asks the add right.
    TKrDocument CreateLongTermTransfer(qint32 AYearId, const QString& AUser);
    TKrDocument CreateLongTermReversal(qint32 AYearId, const QString& AUser);
    // Per accrual and calendar month from ADateFrom's month to ADateTo's.
    TKrAccrualTaxMonths GetTaxMonths(qint32 ACompanyId, TDateTime ADateFrom, TDateTime ADateTo, bool AApprovedOnly);

private:
    struct TTransferRow {
        qint32 Id = 0;
        qint32 DocumentId = 0;
        qint32 ReversalId = 0;
    };
    // The look-ups of one GetTaxMonths call.
    struct TAccountCache {
        QHash<qint64, qint32> YearOfDay;
        QHash<QString, TKrAccount> Accounts;
    };

    // The month of the period from the lines not booked or booked by ADocumentId; no lines when none.
    static TKrSourceDocument MonthSource(const TKrPeriod& APeriod, const TKrAccruals& AAccruals, qint32 ADocumentId);
    // The newest document of the month's period that is neither a storno nor reversed; 0 when none.
    qint32 CurrentMonthDocument(qint32 ACompanyId, qint32 APeriodId);
    // A month document of the period posting books the lines it was made from: they are linked to it, and a
    // schedule changed since the plan was made refuses the save.
    static void LinkPostedMonth(TKrJournalRepository& AJournals, const TKrDocument& ADocument);
    friend bool RegisterKrAccrualModule();

    TKrRepository& Core() const { return FJournals->Core(); }
    std::unique_ptr<TDbQuery> NewQuery(const QString& ASql) const;
    TDateTime Now() const;
    TKrAccrual ReadAccrual(const TDbQuery& AQuery) const;
    void SetAccrualParams(TDbQuery& AQuery, const TKrAccrual& AAccrual) const;
    // One accrual's lines, or (AAccrualId 0) all lines of the company, grouped by accrual id.
    QHash<qint32, TKrAccrualLines> LoadLines(qint32 ACompanyId, qint32 AAccrualId);
    // Inside a write transaction on SQL Server: makes another run over the company's accruals wait
    // (SQLite's BEGIN IMMEDIATE already holds the write lock).
    void LockCompany(qint32 ACompanyId);
    bool FindAccount(qint32 AYearId, const QString& ANumber, TKrAccount& AAccount);
    TKrYear GetYear(qint32 AYearId);
    bool ReadTransfer(qint32 AYearId, TTransferRow& ARow);
    bool DocumentAlive(qint32 ADocumentId, bool* AApproved = nullptr);
    TKrDocument BuildReversal(const TKrDocument& ATransfer, qint32 ANextYearId, TDateTime AFirstDay);
    bool FindAccountForDate(qint32 ACompanyId, TDateTime ADate, const QString& ANumber, TAccountCache& ACache, TKrAccount& AAccount);
    void WriteTransferRow(const TKrYear& AYear, bool AExists, qint32 ADocumentId, qint32 AReversalId, const QString& AUser,
                          bool AOnlyReversal);

    TKrJournalRepository* FJournals;
    TDbConnection* FConnection;
    bool FIsSqlServer;
};

// "ma przeksięgowanie…" when the year has a long-term transfer row, else empty.
QString KrAccrualYearUsage(TDbConnection& AConnection, qint32 AYearId);
// Registers module "VerbilRmk" with the global migrator (once) and the year usage check.
bool RegisterKrAccrualModule();
// Removes the year usage check (the migration step stays registered).
void UnregisterKrAccrualModule();
// Step 1 of "VerbilRmk".
void CreateKrAccrualTablesV1(TDbConnection& AConnection);
