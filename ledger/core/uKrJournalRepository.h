#pragma once
// The journals of a company, the accounting documents with their postings from the buffer through approval
// to storno, their working copies in drafts, the close and reopen of periods with their history, and the
// reports read from the postings: turnovers, the turnover sheet, the journal printout and the account card.
// Works over the core repository (migration module "VerbilDziennik", after "DokumentyRobocze").

#include "ledger/core/uKrJournal.h"
#include "ledger/core/uKrRepository.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>

class TKrJournalRepository;

// The reason a document may not be saved or approved; empty when it may.
using TKrDocumentCheck = std::function<QString(TKrJournalRepository&, const TKrDocument&)>;
// Called inside the approval's transaction for each approved document; raising undoes the whole approval.
using TKrDocumentHandler = std::function<void(TKrJournalRepository&, const TKrDocument&, const QString&)>;
// The signed-in user's access, read at each call that needs it.
using TKrJournalAccessFunction = std::function<TKrJournalAccess()>;
// The documents of a fiscal year that a turnover source leaves out.
using TKrLeftOutDocuments = std::function<QSet<qint32>(qint32 AYearId)>;

class TKrJournalRepository {
public:
    struct TCheckItem {
        QString Name;
        TKrDocumentCheck Check;
    };
    struct THandlerItem {
        QString Name;
        TKrDocumentHandler Handler;
    };

    // Raises EArgumentNilException without a core repository, which is not owned.
    explicit TKrJournalRepository(TKrRepository* ACore);

    TKrRepository& Core() const { return *FCore; }
    TDbConnection& Connection() const { return *FConnection; }
    // Empty restores the signed-in user (KrJournalAccessForSessionUser).
    void SetAccessFunction(TKrJournalAccessFunction AFunction) { FAccess = std::move(AFunction); }
    TKrJournalAccess Access() const;
    // The analytic dictionaries, asked when an opening balance names a dictionary account without its
    // analytics; empty: the message cannot name the accounts.
    using TKrDictionaryFunction = std::function<std::shared_ptr<IKrDictionary>()>;
    void SetDictionaryFunction(TKrDictionaryFunction AFunction) { FDictionary = std::move(AFunction); }

    bool SchemaExists();
    // The core tables, then "DokumentyRobocze" and "VerbilDziennik".
    void CreateSchema();

    // Program-wide registries; registering a name again (any letter case) replaces it and moves it to the end.
    static void RegisterDocumentCheck(const QString& AName, TKrDocumentCheck ACheck);
    static void UnregisterDocumentCheck(const QString& AName);
    static QList<TCheckItem> DocumentChecks();
    static void RegisterApproveHandler(const QString& AName, TKrDocumentHandler AHandler);
    static void UnregisterApproveHandler(const QString& AName);
    static QList<THandlerItem> ApproveHandlers();
    // Called inside the save's transaction with the document as written; a handler that raises undoes the save.
    static void RegisterSaveHandler(const QString& AName, TKrDocumentHandler AHandler);
    static void UnregisterSaveHandler(const QString& AName);
    static QList<THandlerItem> SaveHandlers();

    // ---- Journals ----
    TKrJournals GetJournals(qint32 ACompanyId, bool AActiveOnly);
    TKrJournalRows GetJournalRows(qint32 ACompanyId);
    bool FindJournal(qint32 AId, TKrJournal& AJournal);
    bool FindJournalByCode(qint32 ACompanyId, const QString& ACode, TKrJournal& AJournal);
    bool FindJournalByKind(qint32 ACompanyId, TKrJournalKind AKind, TKrJournal& AJournal);
    int JournalDocumentCount(qint32 AJournalId);
    void SaveJournal(TKrJournal& AJournal, const QString& AUser);
    void DeleteJournal(qint32 AId);
    // The ten standard journals for a company that has none; false when it has any. Asks the right to add
    // documents or to keep the journals.
    bool EnsureDefaultJournals(qint32 ACompanyId, const QString& AUser);

    // ---- Opening balances on dictionary accounts ----
    // The year's dictionary accounts without analytics that have entries: their first analytic account
    // cannot be added.
    TKrAccounts DictionaryAccountsInConflict(qint32 AYearId);
    // The opening-journal document that moves the account's balance of the opening journal to the item's
    // analytic account (number only, id 0 while it does not exist); not saved.
    TKrDocument ProposeOpeningMove(qint32 AYearId, qint32 AAccountId, const TKrDictionaryItem& AItem);
    // Creates the analytic accounts of all the dictionary's items (later none can be added under the
    // account) and saves the proposed document, in one transaction.
    TKrDocument MoveOpeningToAnalytic(qint32 AYearId, qint32 AAccountId, const TKrDictionaryItem& AItem, const QString& AUser);

    // ---- Documents ----
    TKrDocumentRows GetDocuments(qint32 ACompanyId, const TKrDocumentFilter& AFilter);
    bool FindDocument(qint32 AId, TKrDocument& ADocument);
    TKrDocument GetDocument(qint32 AId);
    QString DocumentNumber(qint32 AId);
    TKrDocuments FindDocumentsBySource(qint32 ACompanyId, TKrSourceKind ASource, qint32 ASourceId);
    void Save(TKrDocument& ADocument, const QString& AUser);
    void SaveFromDraft(TKrDocument& ADocument, const QString& AUser, qint32 ADraftId);
    // AVersion 0 skips the version check.
    void Delete(qint32 AId, qint32 AVersion);
    // The period posting's writes of its own buffer documents (made from a source document): it adds documents,
    // so refreshing or removing them asks only the add right. A manual document keeps the edit and delete rights.
    void SavePosted(TKrDocument& ADocument, const QString& AUser);
    void DeletePosted(qint32 AId, qint32 AVersion);

    // ---- Drafts ----
    TKrDocument LoadDraft(qint32 ADraftId, qint32 AHeaderRowId);
    void StoreDraft(qint32 ADraftId, qint32 AHeaderRowId, const TKrDocument& ADocument);
    bool IsEdited(qint32 ADocumentId, QString& AUser);
    QList<qint32> EditedDocumentIds(qint32 ACompanyId);

    // ---- Approval and storno ----
    int Approve(qint32 AId, const QString& AUser);
    // All together or none.
    int ApproveDocuments(const QList<qint32>& AIds, const QString& AUser);
    int ApprovePeriod(qint32 APeriodId, const QString& AUser, QList<qint32>& ASkipped);
    int ApprovePeriod(qint32 APeriodId, const QString& AUser);
    TDateTime DefaultStornoDate(const TKrDocument& ADocument);
    // APostingDate 0: DefaultStornoDate.
    TKrDocument Storno(qint32 AId, TKrReversalKind AKind, const QString& AUser, TDateTime APostingDate);

    // ---- Periods ----
    TKrPeriodInfos GetPeriodInfos(qint32 AYearId);
    int BufferCount(qint32 APeriodId);
    void ClosePeriod(qint32 APeriodId, const QString& AUser);
    void ReopenPeriod(qint32 APeriodId, const QString& AReason, const QString& AUser);
    TKrPeriodHistories GetPeriodHistory(qint32 AYearId);

    // ---- Turnovers ----
    // The entries of the documents in ALeftOut do not count.
    TKrTurnovers GetTurnovers(qint32 ACompanyId, qint32 AYearId, int APeriodFrom, int APeriodTo, bool AApprovedOnly,
                              const QSet<qint32>& ALeftOut = {});
    TKrTurnovers GetTurnoverSheet(qint32 AYearId, int APeriodFrom, int APeriodTo, int ALevel, bool AApprovedOnly,
                                  bool AIncludeEmpty);
    TKrTurnovers GetGeneralLedger(qint32 AYearId, int APeriodFrom, int APeriodTo, bool AApprovedOnly);
    // GetTurnoverSheet(AYearId, 1, 99, 0, true, false), the sums of the closed periods kept from the previous call
    // while they stay closed and their documents as they were: the steps of a year's closing, all months closed,
    // read only what the closing itself has added.
    TKrTurnovers GetYearEndTurnovers(qint32 AYearId);
    int MaxAccountLevel(qint32 AYearId);
    std::shared_ptr<IKrTurnoverSource> TurnoverSource(TKrLeftOutDocuments ALeftOut = {});

    // ---- Journal printout and account card ----
    TKrJournalReport GetJournalReport(qint32 AYearId, int APeriodFrom, int APeriodTo, bool AApprovedOnly, qint32 AJournalId);
    // The same report read one document at a time, so that a year of postings is never held whole:
    // ADocument gets each document's lines, its total and the running totals already set, and the
    // report as read so far (carried totals, totals and count up to that document, no lines). Returns
    // the report's totals without lines.
    using TKrJournalDocumentProc = std::function<void(const TKrJournalReport& AReport, const TKrJournalLines& ALines)>;
    TKrJournalReport ReadJournalReport(qint32 AYearId, int APeriodFrom, int APeriodTo, bool AApprovedOnly, qint32 AJournalId,
                                       const TKrJournalDocumentProc& ADocument);
    TKrLedger GetLedger(qint32 AAccountId, int APeriodFrom, int APeriodTo, bool AApprovedOnly);
    // The approved documents of the company's year outside period 0 in journal-position order, each handed on
    // with its entries in their order (none for a document without entries) and its debit total, one document
    // held at a time. The document rows carry what a journal file writes: ids, numbers, codes, dates, contractor,
    // description, author and approver.
    using TKrJpkDocumentProc = std::function<void(const TKrDocumentRow& ADocument, const TKrJournalLines& ALines)>;
    void ReadJpkJournal(qint32 ACompanyId, qint32 AYearId, const TKrJpkDocumentProc& ADocument);
    // The contractors those documents name, each once, in order of first appearance.
    QList<qint32> JpkContractorIds(qint32 ACompanyId, qint32 AYearId);
    // What the checks of a journal file need of those documents without reading them: their count, those
    // without a kind of proof, the two sides of their entries, and the year's documents still in the buffer.
    struct TKrJpkJournalSummary {
        int Documents = 0;
        int WithoutKind = 0;
        int Buffer = 0;
        Currency Debit;
        Currency Credit;
    };
    TKrJpkJournalSummary JpkJournalSummary(qint32 ACompanyId, qint32 AYearId);

private:
    // The settlements and the FX valuation save and remove their FX-difference and valuation documents inside
    // their own actions (approval, pairing, valuation), under the right those actions checked.
    friend class TKrSettlementRepository;
    friend class TKrFxValuationRepository;

    struct TChart; // the accounts of a year with look-ups by id and number
    struct TApproveItem;

    TKrYear RequireYear(qint32 AId);
    TKrPeriod RequirePeriod(qint32 AId);
    void SaveJournalUnchecked(TKrJournal& AJournal, const QString& AUser);
    TKrJournal ReadJournal(const TDbQuery& AQuery) const;
    QString DocTable() const;
    QString EntryTable() const;
    QString DraftFilter(const QString& AAlias) const;
    TKrDocument ReadDocumentHeader(const TDbQuery& AQuery) const;
    TKrEntry ReadEntry(const TDbQuery& AQuery) const;
    bool ReadDocument(qint32 AId, TKrDocument& ADocument);
    QString DocumentLabel(qint32 AId);
    QString DocumentLabel(const TKrDocument& ADocument) const;
    void CheckEditLock(qint32 ADocumentId, const QString& ALabel, qint32 ADraftId);
    void SaveDocument(TKrDocument& ADocument, const QString& AUser, qint32 ADraftId);
    void DeleteDocument(qint32 AId, qint32 AVersion);
    bool EnsureDefaultJournalsUnchecked(qint32 ACompanyId, const QString& AUser);
    bool IsPostedFromSource(qint32 AId);
    const TChart& ChartOf(qint32 AYearId, QHash<qint32, std::shared_ptr<TChart>>& ACache);
    // The accounts the document's postings name, for the check of one document.
    TChart PostingChart(const TKrDocument& ADocument);
    void CheckPostings(TKrDocument& ADocument, const TKrYear& AYear, const TChart& AChart);
    QString DictionaryOpeningError(const TKrEntry& AEntry, const TKrAccount& AAccount, qint32 ACompanyId);
    int NextNumberInJournal(qint32 AYearId, qint32 AJournalId);
    void InsertEntries(const TKrDocument& ADocument, qint32 AHeaderRowId);
    // The rounded sums of entries per account, part and side: the opening period, the periods before the range
    // (from AFirst) and those in it (up to ATo); AFilter adds to the WHERE of documents "d".
    enum { kpOpening = 0, kpBefore = 1, kpInRange = 2 };
    struct TTurnoverSum {
        qint32 AccountId = 0;
        int Part = kpOpening;
        bool Debit = true;
        Currency Sum;
    };
    using TTurnoverSums = QList<TTurnoverSum>;
    TTurnoverSums ReadTurnoverSums(qint32 AYearId, int AFirst, int ATo, bool AApprovedOnly, const QString& AFilter);
    // Every account of the year with the sums, each added to the account and its ancestors.
    TKrTurnovers ChartTurnovers(const TKrYear& AYear, const QList<const TTurnoverSums*>& ASums, QSet<qint32>* AParents);
    // AParents, when given, receives the ids of the accounts that have sub-accounts.
    TKrTurnovers ComputeTurnovers(const TKrYear& AYear, int APeriodFrom, int APeriodTo, bool AApprovedOnly,
                                  QSet<qint32>* AParents = nullptr, const QSet<qint32>& ALeftOut = {});
    void InsertPeriodHistory(qint32 APeriodId, TKrPeriodAction AAction, const QString& AReason, const QString& AUser);

    // The sums of the closed periods of the year last read by GetYearEndTurnovers and what they were read under.
    struct TClosedSums {
        qint32 YearId = 0;
        QString Key;
        TTurnoverSums Sums;
    };
    TClosedSums FClosedSums;

    // What a transaction that keeps the core's reads (TKrRepository::TKeptReadsScope) has read of journals
    // and the next numbers in them; dropped whenever the core forgets its own.
    struct TKeptJournals {
        quint64 Generation = 0;
        QSet<qint32> Ensured; // companies whose standard journals exist
        QHash<qint32, TKrJournal> ById;
        QHash<QPair<qint32, QString>, TKrJournal> ByCode;
        QHash<QPair<qint32, int>, TKrJournal> ByKind;
        QHash<QPair<qint32, qint32>, int> NextNumber; // (year, journal)
    };
    // nullptr outside such a transaction and for drafts.
    TKeptJournals* KeptJournals();

    TKrRepository* FCore;
    TDbConnection* FConnection;
    qint32 FDraftId = 0;
    TKrJournalAccessFunction FAccess;
    TKrDictionaryFunction FDictionary;
    qint32 FMovingAccountId = 0; // the synthetic account whose balance a correction moves to its analytic account
    TKeptJournals FKeptJournals;
    std::unique_ptr<TDbQuery> FBySource; // FindDocumentsBySource's statement
};

// Turnovers of the journal for the financial statements, the income tax and the year closing.
class TKrJournalTurnoverSource : public IKrTurnoverSource {
public:
    // Raises EArgumentNilException without a repository; the repository must outlive the source. ALeftOut, when
    // given, names for each year read the documents whose entries do not count.
    explicit TKrJournalTurnoverSource(TKrJournalRepository* ARepository, TKrLeftOutDocuments ALeftOut = {});
    TKrTurnovers GetTurnovers(qint32 ACompanyId, qint32 AYearId, int APeriodFrom, int APeriodTo, bool AApprovedOnly) override;

private:
    TKrJournalRepository* FRepository;
    TKrLeftOutDocuments FLeftOut;
};

// Registers "DokumentyRobocze" and "VerbilDziennik" with the global migrator and the journal's usage checks
// with the core repository (once).
bool RegisterKrJournalMigrations();
// Removes the usage checks and empties the document checks and approve handlers (at shutdown).
void UnregisterKrJournalModule();
// Step 1 of "VerbilDziennik".
void CreateKrJournalTablesV1(TDbConnection& AConnection);
