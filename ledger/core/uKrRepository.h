#pragma once
// The ledger's core repository over one connection and the company register: the transaction that the
// ledger writes of one user action share, the insert and field-reading helpers of every ledger repository,
// the class-level registries through which other modules veto deletions and follow fiscal years, the
// books-write precondition and the core tables (migration module "VerbilRachunkowe").

#include "db/uCompanyRepository.h"
#include "ledger/core/uKr.h"
#include "platform/data/DbQuery.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class TKrRepository;

// Removes from a program-wide registry every item whose Name equals AName in any letter case.
template <typename Item>
void KrRemoveNamed(QList<Item>& AList, const QString& AName)
{
    AList.removeIf([&](const Item& AItem) { return AItem.Name.compare(AName, Qt::CaseInsensitive) == 0; });
}

// Registers ACallable under AName: an item of that name (any letter case) goes first; an empty one is not added.
template <typename Item, typename Callable>
void KrRegisterNamed(QList<Item>& AList, const QString& AName, Callable ACallable)
{
    KrRemoveNamed(AList, AName);
    if (ACallable)
        AList.append({AName, std::move(ACallable)});
}

// Whether the record with that id is used by the registering module: empty when unused, else a phrase
// that reads after the account number or the year's name ("ma zapisy w dokumentach księgowych").
using TKrUsageCheck = std::function<QString(TDbConnection&, qint32)>;
enum class TKrYearEvent { kyeCreated, kyeDeleted };
using enum TKrYearEvent;
using TKrYearHandler = std::function<void(TKrRepository&, TKrYearEvent, const TKrYear&, const QString&)>;
using TKrClock = std::function<TDateTime()>;

class TKrRepository {
public:
    struct TUsageCheckItem {
        QString Name;
        TKrUsageCheck Check;
    };
    struct TYearHandlerItem {
        QString Name;
        TKrYearHandler Handler;
    };

    // Raises EArgumentNilException without a connection or a company register; neither is owned.
    TKrRepository(TDbConnection* AConnection, TCompanyRepository* ACompanies);
    ~TKrRepository();

    TDbConnection& Connection() const { return *FConnection; }
    TCompanyRepository& Companies() const { return *FCompanies; }
    bool IsSqlServer() const { return FIsSqlServer; }
    const TKrClock& Clock() const { return FClock; }
    void SetClock(TKrClock AClock) { FClock = std::move(AClock); }

    // Runs AProc in a transaction. Inside a transaction already open on the connection it only runs
    // AProc: the owner of that transaction commits or rolls back.
    void InTransaction(const std::function<void()>& AProc);

    bool SchemaExists();
    // The company register's tables, then the pending steps of "VerbilRachunkowe".
    void CreateSchema();

    // The books are kept only for a company of the register that has a NIP; raises EKrError otherwise.
    void RequireBooksCompany(qint32 ACompanyId);

    // Registering a name again (in any letter case) replaces its entry and moves it to the end.
    static void RegisterAccountUsageCheck(const QString& AName, TKrUsageCheck ACheck);
    static void UnregisterAccountUsageCheck(const QString& AName);
    static void RegisterYearUsageCheck(const QString& AName, TKrUsageCheck ACheck);
    static void UnregisterYearUsageCheck(const QString& AName);
    // An empty handler only removes the name.
    static void RegisterYearHandler(const QString& AName, TKrYearHandler AHandler);
    static void UnregisterYearHandler(const QString& AName);
    static QList<TUsageCheckItem> AccountUsageChecks();
    static QList<TUsageCheckItem> YearUsageChecks();
    static QList<TYearHandlerItem> YearHandlers();

    // Consultation: the registry as it stands at the start, in registration order. The first non-empty
    // answer of the usage checks wins; every year handler is called and the first exception stops the rest.
    QString UsageOf(const QList<TUsageCheckItem>& AChecks, qint32 AId);
    void NotifyYearHandlers(TKrYearEvent AEvent, const TKrYear& AYear, const QString& AUser);

    // ---- Company ledger data and management persons ----
    // No row gives an empty record (Id 0, Version 0) of the company.
    TKrCompanyData GetCompanyData(qint32 ACompanyId);
    // An upsert by company: a record with Id 0 updates the company's row when there is one. AData becomes
    // the stored record.
    void SaveCompanyData(TKrCompanyData& AData, const QString& AUser);
    // Board president first: by role code, last name, first name and id.
    TKrPersons GetPersons(qint32 ACompanyId);
    // Opens no transaction of its own.
    void SavePerson(TKrPerson& APerson, const QString& AUser);
    void DeletePerson(qint32 AId);

    // ---- Fiscal years and periods ----
    // Finders return false and an empty record when nothing matches.
    TKrYears GetYears(qint32 ACompanyId);
    bool FindYear(qint32 AId, TKrYear& AYear);
    bool FindYearForDate(qint32 ACompanyId, TDateTime ADate, TKrYear& AYear);
    bool LastYear(qint32 ACompanyId, TKrYear& AYear);
    // Creates the year with its periods 0, 1..n and 99; a year handler that raises rolls all of it back.
    void CreateYear(TKrYear& AYear, const QString& AUser);
    // Changes the settings of an open year; the dates, the state and the previous year stay.
    void SaveYear(TKrYear& AYear, const QString& AUser);
    // For the year-closing procedure, which decides when a year may be closed or reopened.
    void SetYearState(qint32 AYearId, TKrYearState AState, const QString& AUser);
    void DeleteYear(qint32 AId);
    TKrPeriods GetPeriods(qint32 AYearId);
    bool FindPeriod(qint32 AId, TKrPeriod& APeriod);
    bool FindPeriodByNumber(qint32 AYearId, int ANumber, TKrPeriod& APeriod);
    // Only month periods: never the opening period 0 nor the closing period 99.
    bool FindPeriodForDate(qint32 AYearId, TDateTime ADate, TKrPeriod& APeriod);
    void SetPeriodClosed(qint32 APeriodId, bool AClosed, const QString& AUser);
    // For the journal's close and reopen of periods, which check the closing right (and reopening's
    // administrator) against their own access first.
    void SetPeriodClosedUnchecked(qint32 APeriodId, bool AClosed, const QString& AUser);
    // The stored year of a company kept in books, open for changes; raises EKrError otherwise.
    TKrYear RequireOpenYear(qint32 AId);

    // ---- Chart of accounts ----
    TKrAccounts GetAccounts(qint32 AYearId);
    bool FindAccount(qint32 AId, TKrAccount& AAccount);
    bool FindAccountByNumber(qint32 AYearId, const QString& ANumber, TKrAccount& AAccount);
    bool HasChildren(qint32 AAccountId);
    QString AccountUsage(qint32 AAccountId);
    void SaveAccount(TKrAccount& AAccount, const QString& AUser);
    void DeleteAccount(qint32 AId);
    // The analytic account of a dictionary item under AParentNumber, created when missing. Posting calls
    // it, so it asks the right to add documents (KR_JOURNAL), not a chart-of-accounts right.
    // AParentBalanceMoves: the caller moves the parent's entries to its analytics in the same transaction.
    TKrAccount EnsureDictionaryAccount(qint32 AYearId, const QString& AParentNumber, const TKrDictionaryItem& AItem,
                                       const QString& AUser, bool AParentBalanceMoves = false);
    void CopyAccounts(qint32 ASourceYearId, qint32 ATargetYearId, const QString& AUser);
    // SaveAccount without the check of the user's right, for writers that checked it once for many
    // accounts or that act for the posting.
    void SaveAccountUnchecked(TKrAccount& AAccount, const QString& AUser);
    // Adds new accounts of one year in the given order (parents before their analytics) with SaveAccount's
    // checks, made against the year's chart read once, and one prepared insert: an imported chart of tens
    // of thousands of accounts. One transaction, or the caller's.
    void AddAccounts(TKrAccounts& AAccounts, const QString& AUser);

    // ---- Reads kept within one write transaction ----
    // While a scope is open, the company check, years, periods and the accounts asked for are read once and
    // kept. Open it only inside a transaction that holds the write lock, so that no other connection can
    // change them meanwhile: the repository's own inserts of accounts keep what is kept current, and any other
    // write of this repository to those tables forgets it. After rolling back part of the transaction (a
    // savepoint), call ForgetKeptReads. Scopes nest; the outermost one forgets on leaving.
    class TKeptReadsScope {
    public:
        explicit TKeptReadsScope(TKrRepository& ARepository);
        ~TKeptReadsScope();
        TKeptReadsScope(const TKeptReadsScope&) = delete;
        TKeptReadsScope& operator=(const TKeptReadsScope&) = delete;

    private:
        TKrRepository& FRepository;
    };
    bool KeepsReads() const { return FKeptDepth > 0; }
    void ForgetKeptReads();
    // Changes whenever kept reads are forgotten or a scope starts: a repository over this one that keeps
    // reads of its own (journals, numbers) drops them when it changes.
    quint64 KeptReadsGeneration() const { return FKeptGeneration; }

    // Helpers of the ledger repositories built over this one.
    std::unique_ptr<TDbQuery> NewQuery(const QString& ASql) const;
    // A statement kept prepared while a scope is open, otherwise a new one owned by AOwn: for reads and for
    // inserts that leave what the scope keeps as it is (so never a write of kr_rok, kr_okres, kr_dziennik or
    // firma, nor of kr_konto but the repository's own account insert).
    TDbQuery& KeptQuery(const QString& ASql, std::unique_ptr<TDbQuery>& AOwn);
    // INSERT with the provider's way of returning the new id; the columns end with wersja, the values with 1.
    QString InsertStatement(const QString& ATable, const QString& AColumns, const QString& AValues) const;
    // Runs an insert built by InsertStatement and returns the new row's id.
    qint32 ExecuteInsert(TDbQuery& AQuery) const;
    TDateTime CurrentTime() const;

private:
    TKrCompanyData ReadCompanyData(const TDbQuery& AQuery) const;
    TKrPerson ReadPerson(const TDbQuery& AQuery) const;
    void CheckVersion(const QString& ATable, qint32 AId, qint32 AVersion, const QString& ACaption);
    TKrYear ReadYear(const TDbQuery& AQuery) const;
    TKrPeriod ReadPeriod(const TDbQuery& AQuery) const;
    TKrAccount ReadAccount(const TDbQuery& AQuery) const;
    QString YearUsage(qint32 AYearId);
    void InsertAccount(TKrAccount& AAccount, const QString& AUser, TDbQuery* APrepared = nullptr);
    // The normalised account and the checks of a save that need no stored row of it; AFind finds an
    // account of the year by number, AUsage tells what uses an account (empty when nothing).
    void PrepareAccount(TKrAccount& AAccount, const TKrYear& AYear,
                        const std::function<bool(const QString&, TKrAccount&)>& AFind,
                        const std::function<QString(qint32)>& AUsage);

    struct TKeptReads;
    qint32 FUsageWaived = 0; // the parent whose entries a dictionary account's creation may ignore

    TDbConnection* FConnection;
    TCompanyRepository* FCompanies;
    bool FIsSqlServer;
    TKrClock FClock;
    int FKeptDepth = 0;
    quint64 FKeptGeneration = 0;
    std::unique_ptr<TKeptReads> FKept; // while FKeptDepth > 0
    mutable QHash<QString, QString> FInsertStatements;
    // The texts an insert was last made of, held, with the statement made of them.
    struct TMadeInsert {
        QString Table, Columns, Values, Sql;
    };
    mutable std::vector<TMadeInsert> FRecentInserts;
    QString MakeInsertStatement(const QString& ATable, const QString& AColumns, const QString& AValues) const;
};

// The ledger's reading of amounts (other columns are read through TDbRow): NULL gives 0, and a DECIMAL
// column that arrives as text is read with "." as the decimal separator whatever the user's settings; text
// that is no number raises EConvertError.
Currency KrFieldAsCurrency(const TDbQuery& AQuery, const QString& AFieldName);
Currency KrFieldAsCurrency(const TDbField& AField);
// The text form of such an amount, as KrFieldAsCurrency reads it.
Currency KrTextAsCurrency(const QString& AText);
inline int KrBoolToInt(bool AValue) { return AValue ? 1 : 0; }
// An exchange rate: NULL is 0; text, as some drivers hand DECIMAL over, is read with a decimal point.
double KrFieldAsRate(const TDbQuery& AQuery, const QString& AFieldName);
// Rates are stored with eight decimal places.
double KrRoundRate(double AValue);

// Registers module "VerbilRachunkowe" with the global migrator (once); also registers "Firmy".
bool RegisterKrMigrations();
// Step 1 of "VerbilRachunkowe": the five core tables and their indexes.
void CreateKrTablesV1(TDbConnection& AConnection);
