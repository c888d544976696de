#pragma once
// The one way the module reads and changes its tables: trips numbered DS/n/year, their stages, meals,
// costs, advances and exchange rates, each change checked (company, the session user's right, an editable
// state) and written in one transaction with the trip's totals recalculated and stored, so the list of
// trips shows current amounts without calculating. Reads answer empty while the tables do not exist; the
// first write creates them.

#include "trips/uBusinessTrip.h"
#include "trips/uBusinessTripHooks.h"
#include "trips/uTripSettlement.h"

#include "db/uCompany.h"
#include "users/uUsers.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class TCompanyRepository;
class TDbConnection;
class TDbQuery;
class TDbRow;

class TBusinessTripRepository {
public:
    using TClock = std::function<TDateTime()>;

    // EArgumentNilException without a connection, EBusinessTripError for an engine other than SQL Server or
    // SQLite. Touches no table; without a provider the built-in statutory values serve.
    TBusinessTripRepository(TDbConnection* AConnection, ITripRateProviderPtr ARateProvider = nullptr);
    ~TBusinessTripRepository();
    TBusinessTripRepository(const TBusinessTripRepository&) = delete;
    TBusinessTripRepository& operator=(const TBusinessTripRepository&) = delete;

    static bool IsSupportedConnection(const TDbConnection* AConnection);

    TDbConnection& Connection() const { return *FConnection; }
    TCompanyRepository& Companies() const { return *FCompanies; }
    const ITripRateProviderPtr& RateProvider() const { return FRateProvider; }
    void SetRateProvider(ITripRateProviderPtr AProvider) { FRateProvider = std::move(AProvider); }
    // The local date and time of every stamp; the windows take today from it too.
    const TClock& Clock() const { return FClock; }
    void SetClock(TClock AClock) { FClock = std::move(AClock); }
    // Runs after the checks of a settlement or a payout, just before its transaction: tests stand another
    // station's change there.
    void SetBeforeWriteTransaction(std::function<void()> AHook) { FBeforeWriteTransaction = std::move(AHook); }

    void CreateSchema();
    bool SchemaExists();
    // True once the tables are there (brought up to date then); creates nothing while they are missing.
    bool SchemaReady();

    TCompany CompanyOf(qint32 ACompanyId);
    // Header rows only, newest departure first.
    TBusinessTrips List(const TTripFilter& AFilter);
    bool TryGet(qint32 AId, TBusinessTrip& ATrip);
    TBusinessTrip Get(qint32 AId);
    TTripPersonOptions TripPersons(qint32 ACompanyId);
    // The header only; a stored trip keeps its items, state and number whatever ATrip carries.
    void Save(TBusinessTrip& ATrip, const TUser& AUser);
    void Delete(qint32 AId, const TUser& AUser);

    TTripRates RatesFor(const TBusinessTrip& ATrip);
    TTripSettlement Calculate(const TBusinessTrip& ATrip);
    TTripSettings Settings(qint32 ACompanyId);
    TForeignDietRates ForeignRates();

    // Stages, meals and costs.
    void SaveStage(TTripStage& AStage, const TUser& AUser);
    void DeleteStage(qint32 AId, const TUser& AUser);
    void SaveMeals(TTripMeals& AMeals, const TUser& AUser);
    // Several days at once, as one unit: a day refused leaves every day as it was.
    void SaveMealsList(TTripMealsList& AMeals, const TUser& AUser);
    void SaveCost(TTripCost& ACost, const TUser& AUser);
    void DeleteCost(qint32 AId, const TUser& AUser);

    // Advances and exchange rates.
    void SaveAdvance(TTripAdvance& AAdvance, const TUser& AUser);
    void DeleteAdvance(qint32 AId, const TUser& AUser);
    void SaveRate(TTripCurrencyRate& ARate, const TUser& AUser);
    void DeleteRate(qint32 AId, const TUser& AUser);
    // The missing rates before a settlement: every look-up of the provider (which may download a table)
    // comes first, the writes after it in one transaction. AMessages names what could not be filled; the
    // result is the number of new rate rows.
    int FillRates(qint32 ATripId, TDateTime ASettlementDate, QStringList& AMessages);

    // Settlement, approval and payout. Each state change, and the settlement's day, is guarded by the state
    // and version read, so the second of two workstations gets the conflict error and its change is not kept.
    void Settle(qint32 ATripId, TDateTime ASettlementDate, const TUser& AUser);
    void Reopen(qint32 ATripId, const TUser& AUser);
    void Approve(qint32 ATripId, const TUser& AUser);
    void Unapprove(qint32 ATripId, const TUser& AUser);
    void SetPayout(qint32 ATripId, TTripPayoutMethod AMethod, qint32 AYear, qint32 AMonth, const TUser& AUser);
    void MarkPaid(qint32 ATripId, TDateTime ADate, const QString& ADocument, qint32 ADocumentId, const TUser& AUser);
    void UnmarkPaid(qint32 ATripId, const TUser& AUser);

    // The company's settings (versioned) and the common table of foreign per diems (manual rows only).
    void SaveSettings(TTripSettings& ASettings, const TUser& AUser);
    void SaveForeignRate(TForeignDietRate& ARate, const TUser& AUser);
    void DeleteForeignRate(qint32 AId, const TUser& AUser);

    // The trips of an employee's payroll month and what they add to the list; SyncPayrollPaid mirrors the
    // approved payroll lists into the trips' paid state and answers how many trips changed.
    TBusinessTrips PayrollTrips(qint32 ACompanyId, qint32 APersonId, qint32 AYear, qint32 AMonth);
    TTripPayrollAmounts PayrollAmounts(qint32 ACompanyId, qint32 APersonId, qint32 AYear, qint32 AMonth);
    int SyncPayrollPaid(qint32 ACompanyId);

    // The current row of a statement over podroz_sluzbowa's columns as a trip without items.
    static TBusinessTrip ReadTrip(const TDbRow& ARow);

private:
    using TBindProc = std::function<void(TDbQuery&)>;

    // The stored trip's settlement, its totals written to the trip's row: part of the write that changed it.
    TTripSettlement Recalculate(qint32 ATripId);

    // "SELECT <every header column> FROM podroz_sluzbowa WHERE ", for ReadTrip.
    static const QString& TripSelect();
    TDateTime CurrentTime() const;
    qint32 InsertRow(const QString& ATable, const QStringList& AColumns, const TBindProc& ABind);
    qint64 UpdateRow(const QString& ATable, const QStringList& AColumns, const QString& ACondition, const TBindProc& ABind);
    void ExecSql(const QString& ASql, const TBindProc& ABind = {});
    void ExecSqlIntParams(const QString& ASql, const QStringList& ANames, const QList<qint32>& AValues);
    void InTransaction(const std::function<void()>& ABody);
    void EnsureSchema();

    static QString AuthorName(const TUser& AUser);
    static void RequireCompanyAccess(const TUser& AUser, qint32 ACompanyId);
    static void RequirePermission(const QString& AFunctionCode, TUserPermission APermission, const QString& AAction);
    // A trip carries the person's bank account and pay: read by a user with the view right of trips or of
    // their approval, never by nobody.
    static void RequireTripRead();
    TBusinessTrip LoadForChange(qint32 ATripId, const TUser& AUser);
    // The checks shared by the operations that start from a stored trip: schema, trip, company access.
    TBusinessTrip LoadChecked(qint32 ATripId, const TUser& AUser);

    // One guarded state update; AColumns follow the four stamped ones and ABind sets them.
    void ChangeState(const TBusinessTrip& ATrip, TTripState AState, const QStringList& AColumns, const TBindProc& ABind, const QString& AAuthor);
    void ChangeToPaid(const TBusinessTrip& ATrip, TDateTime ADate, const QString& ADocument, qint32 ADocumentId, const QString& AAuthor);
    // Back to approved with the payout day, document and id cleared.
    void ChangeToUnpaid(const TBusinessTrip& ATrip, const QString& AAuthor);
    static bool UsesPayrollWith(const TBusinessTrip& ATrip, TTripPayoutMethod AMethod);
    void DefaultPayrollPeriod(const TBusinessTrip& ATrip, int& AYear, int& AMonth);

    // What FillRates writes, found before any write: a look-up may download a table and must not run
    // inside a transaction.
    struct TRatePlan {
        struct TAdvanceRate {
            qint32 Id;
            double Rate;
            TDateTime Date;
            QString Table;
        };
        struct TCurrencyRate {
            QString Currency;
            bool FromAdvances;
            qint32 RowId;
            double Rate;
            TDateTime Date;
            QString Table;
        };
        std::vector<TAdvanceRate> Advances;
        std::vector<TCurrencyRate> Currencies;
        int Added = 0;
        bool Empty() const { return Advances.empty() && Currencies.empty(); }
    };
    TRatePlan PlanRates(TBusinessTrip ATrip, TDateTime ASettlementDate, QStringList& AMessages);
    void ApplyRates(qint32 ATripId, const TRatePlan& APlan);
    qint32 TripIdOfItem(const QString& ATable, qint32 AId);

    static void SetTripParams(TDbQuery& AQuery, const TBusinessTrip& ATrip);
    void LoadStages(TBusinessTrip& ATrip);
    void LoadMeals(TBusinessTrip& ATrip);
    void LoadCosts(TBusinessTrip& ATrip);
    void LoadAdvances(TBusinessTrip& ATrip);
    void LoadRates(TBusinessTrip& ATrip);
    qint32 NextYearNumber(qint32 ACompanyId, int AYear);
    void UpdateTotals(qint32 ATripId, const TTripTotals& ATotals, bool AForeign);

    // The checks of SaveMeals against the trip the day belongs to.
    static void CheckMeals(const TBusinessTrip& ATrip, const TTripMeals& AMeals);
    void WriteMeals(TTripMeals& AMeals);

    qint32 WriteTripRate(qint32 ATripId, qint32 ARowId, const QString& ACurrency, double ARate, TDateTime ARateDate, const QString& ATable,
                         TTripRateSource ASource);
    void SyncAdvanceRate(qint32 ATripId, const QString& ACurrency);
    void UpdateAdvanceRate(qint32 AAdvanceId, double ARate, TDateTime ARateDate, const QString& ATable);

    TDbConnection* FConnection;
    std::unique_ptr<TCompanyRepository> FCompanies;
    ITripRateProviderPtr FRateProvider;
    TClock FClock;
    std::function<void()> FBeforeWriteTransaction;
    bool FSchemaReady = false;
};
