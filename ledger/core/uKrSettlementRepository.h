#pragma once
// The settlement module of the ledger: items and clearings that follow from approved postings (through the
// journal's document check and approve handler "VerbilRozrachunki"), realised FX differences booked as buffer
// documents, pairing and compensation, aging and the contractor balance, and the company's FX accounts.

#include "ledger/core/uKrJournalRepository.h"
#include "ledger/core/uKrSettlement.h"

#include <QString>
#include <functional>

class TKrSettlementRepository;

// What a module knows an approved document paid: the open items Counters, in that order, settled by the
// document's own items on the same account, up to Amount, on Date (0: the document's posting date).
// Amount pairs items kept in PLN; CurrencyAmount in CurrencyCode pairs items kept in that currency (a claim without
// it leaves currency items alone).
struct TKrSettlementClaim {
    QList<qint32> Counters;
    Currency Amount;
    QString CurrencyCode;
    Currency CurrencyAmount;
    TDateTime Date = 0;
};
using TKrSettlementClaims = QList<TKrSettlementClaim>;
using TKrSettlementClaimFunc = std::function<TKrSettlementClaims(TKrSettlementRepository& ASettlements, const TKrDocument& ADocument)>;

class TKrSettlementRepository {
public:
    // Raises EArgumentNilException without a journal repository, which is not owned.
    explicit TKrSettlementRepository(TKrJournalRepository* AJournals);

    TKrJournalRepository& Journals() const { return *FJournals; }

    bool SchemaExists();
    // The journal's tables, then the steps of "VerbilRozrachunki".
    void CreateSchema();

    TKrSettlementSettings GetSettings(qint32 ACompanyId);
    // One statement; a concurrent save raises EKrConflictError. ASettings becomes what was stored.
    void SaveSettings(TKrSettlementSettings& ASettings, const QString& AUser);

    TKrSettlements GetSettlements(qint32 ACompanyId, const TKrSettlementFilter& AFilter);
    // AAsOfDate not 0 counts only the clearings dated on or before that day.
    bool FindSettlement(qint32 AId, TKrSettlement& ASettlement, TDateTime AAsOfDate = 0);
    TKrSettlement GetSettlement(qint32 AId);
    bool FindByEntry(qint32 AEntryId, TKrSettlement& ASettlement);
    bool FindCarried(qint32 APreviousId, TKrSettlement& ASettlement);
    Currency ValuationTotal(qint32 ASettlementId);
    bool IsValuationDocument(const TKrDocument& ADocument);
    TKrAccount GetFxAccount(qint32 AYearId, bool AGain);
    TKrClearings GetClearings(qint32 ASettlementId);
    void SetDueDate(qint32 AId, TDateTime ADueDate, const QString& ADescription, qint32 AVersion, const QString& AUser);

    // Returns the id of the buffer FX-difference document made for the pairing, 0 when none was needed.
    qint32 Pair(qint32 AFirstId, qint32 ASecondId, Currency AAmount, TDateTime ADate, const QString& AUser);
    void DeletePair(qint32 AClearingId, const QString& AUser);
    // Saves the compensation document into the buffer and returns it as stored.
    TKrDocument Compensate(qint32 AFirstId, qint32 ASecondId, Currency AAmount, TDateTime APostingDate, const QString& AUser);

    TKrAgingRows GetAging(qint32 ACompanyId, qint32 AYearId, TDateTime AAsOfDate, qint32 AAccountId);
    TKrContractorBalance GetContractorBalance(qint32 ACompanyId, qint32 AContractorId, TDateTime AAsOfDate, qint32 AYearId);

    // The items opened by the approved ledger documents of one source document, in the order they were made.
    QList<qint32> ItemsOfSource(qint32 ACompanyId, TKrSourceKind ASource, qint32 ASourceId);

    // Claims asked of every approved document once its own items exist; a name registered again replaces its function.
    static void RegisterClaims(const QString& AName, TKrSettlementClaimFunc AFunc);
    static void UnregisterClaims(const QString& AName);

    // The first reason the document may not be saved or approved; empty when it may.
    QString CheckDocument(const TKrDocument& ADocument);
    // Items and clearings of an approved document; runs inside the approval's transaction.
    void DocumentApproved(const TKrDocument& ADocument, const QString& AUser);

private:
    std::unique_ptr<TDbQuery> NewQuery(const QString& ASql) const;
    QString SettlementQuery(const QString& ACondition, bool AAsOf, bool ALocked = false) const;
    // GetSettlement whose item and clearings stay locked until the transaction ends, for the re-check before a write.
    TKrSettlement GetSettlementLocked(qint32 AId);
    TKrSettlement ReadSettlement(const TDbQuery& AQuery) const;
    TKrClearing ReadClearing(const TDbQuery& AQuery) const;
    bool FindOne(const QString& ACondition, const QString& AParam, qint32 AValue, TKrSettlement& ASettlement,
                 TDateTime AAsOfDate = 0);
    TDateTime Now() const;

    // Realised FX differences.
    TKrSettlement BookBasis(const TKrSettlement& AItem);
    void SettledAtBookRate(const TKrSettlement& AItem, Currency& ASettledCurrency, Currency& ASettledAmount);
    Currency BookValue(const TKrSettlement& AItem, Currency APart);
    qint32 CreateFxDifferenceDocument(const TKrSettlement& AItem, Currency ADifference, TDateTime APostingDate,
                                      const QString& ACaption, const QString& AUser);

    // Items and clearings from postings.
    qint32 InsertSettlement(const TKrDocument& ADocument, const TKrEntry& AEntry, const TKrAccount& AAccount,
                            const QString& AUser, const TKrSettlement* APrevious = nullptr);
    qint32 SettlementContractor(const TKrDocument& ADocument, const TKrAccount& AAccount);
    qint32 InsertClearing(const TKrClearing& AClearing, const QString& AUser);
    void SetClearingFxDocument(qint32 AClearingId, qint32 ADocumentId);
    void SetClearingPair(qint32 AClearingId, qint32 APairId);
    // The remainder a pairing or compensation may settle, as the over-amount message shows it.
    Currency PairLimit(const TKrSettlement& AFirst, const TKrSettlement& ASecond, bool ACurrencyMode) const;
    // The two clearings of a pairing checked by the caller, inside its transaction; the FX document's id or 0.
    qint32 InsertPair(const TKrSettlement& A, const TKrSettlement& B, Currency AAmount, TDateTime ADay, const QString& AUser);
    // Pairs the document's own open items with what the registered claims say it paid, never beyond either remainder.
    void PairClaims(const TKrDocument& ADocument, const QString& AUser);

    TKrJournalRepository* FJournals;
    TDbConnection* FConnection;
    bool FIsSqlServer;
};

// Registers the module's migration steps and the journal's document check and approve handler.
bool RegisterKrSettlementModule();
// Removes the document check and the approve handler (at shutdown).
void UnregisterKrSettlementModule();
