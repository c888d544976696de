/*
 * Sets up the payroll repository on a database connection and joins it to the contracts repository
 * it owns, FPersons. The constructor hands FPersons handlers that call back into payroll: a
 * changed statement or bill recalculates the person's items, and errors are translated between the
 * two modules' exception types on the way. Deletions go through ChangeAndRecalculate, so the rows
 * go between the snapshot of approved results and the recalculation. Optional rules from other
 * modules are kept in the shared TPayrollExtensions::Global() and asked for when a calculation or
 * a ledger check needs them.
 */
#include "payroll/storage/uPayrollRepository.h"

#include "payroll/storage/uPayrollContractAdapters.h"
#include "payroll/storage/uPayrollSchema.h"

#include "db/uCompanyRepository.h"
#include "db/uDbMigrations.h"
#include "db/uDbTransaction.h"
#include "payroll/model/uPayrollTypes.h"
#include "platform/data/DbConnection.h"
#include "platform/data/DbQuery.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"

// Letter case is ignored, so "sqlite" passes as well as "SQLite"; any other name makes the
// constructor throw.
bool TPayrollRepository::IsSupportedProvider(const QString& AProvider)
{
    return AProvider.compare(QStringLiteral("SQL Server"), Qt::CaseInsensitive) == 0
           || AProvider.compare(QStringLiteral("SQLite"), Qt::CaseInsensitive) == 0;
}

TPayrollRepository::TPayrollRepository(TDbConnection* AConnection, IPayrollRatesProviderPtr ARates, IContractRatesProviderPtr AContractRates)
    : FConnection(AConnection), FIsSqlServer(false)
{
    // Must come first: the provider check below already dereferences the connection.
    if (!AConnection)
        throw EArgumentNilException(QStringLiteral("Repozytorium kadr i płac wymaga połączenia z bazą danych."));
    if (!IsSupportedProvider(AConnection->ProviderName()))
        throw EPayrollError(QStringLiteral("Moduł kadr i płac jest obsługiwany w bazach SQL Server i SQLite (wybrano: %1).")
                                .arg(AConnection->ProviderName()));
    FIsSqlServer = ::IsSqlServer(*AConnection);
    // The members free what was built when a later step raises.
    FPersons = std::make_unique<TCivilContractRepository>(AConnection, std::move(AContractRates));
    FRates = std::move(ARates);
    FClock = [] { return ::Now(); };
    // Through this repository's clock as it is then, so a clock set later stamps the persons' rows too.
    FPersons->SetClock([this] { return FClock(); });
    // The handlers from here on hold a bare pointer to this repository, so they are valid only
    // while it lives; the destructor takes them back.
    FPersons->SetPersonUsage([this](qint32 APersonId) { return PersonUsage(APersonId); });
    FPersons->SetPersonEmployee([this](qint32 APersonId) {
        // A database without the payroll tables has no employees, and the query below would fail
        // on it.
        if (!TableExists(*FConnection, QStringLiteral("umowa_o_prace")))
            return false;
        TDbQuery q(*FConnection, QStringLiteral("SELECT COUNT(*) FROM umowa_o_prace WHERE id_umowa_wykonawca = :id_osoby"));
        q.ParamByName(QStringLiteral("id_osoby")).SetAsInteger(APersonId);
        q.Open();
        return q.Fields(0).AsInteger() > 0;
    });
    FPersons->SetStatementChanged([this](qint32 APersonId, TDateTime AFirstDay) { StatementChanged(APersonId, AFirstDay); });
    FPersons->SetBillsChanging([this](qint32 APersonId) { return BillsChanging(APersonId); });
    FPersons->SetOtherIncome(std::make_shared<TPayrollContractIncome>(*this));
    FPersons->SetBillDeductions(std::make_shared<TPayrollBillDeductions>(*this));
}

// Called by FPersons when a statement changes. AFirstDay limits the work by year: with a day in
// 2024, a draft for December 2023 paid in January 2024 is recalculated, while one both for and
// paid in 2023 is left. The caller belongs to the contracts module, so a payroll error is rethrown
// as its own type.
void TPayrollRepository::StatementChanged(qint32 APersonId, TDateTime AFirstDay)
{
    try {
        // Part of the register's write, whose right it checked.
        const TCausedWriteScope caused(GrantedRights(PayrollsFunction, {upEdit}));
        RecalculatePerson(APersonId, AFirstDay, false);
    } catch (const EPayrollError& e) {
        throw ECivilContractError(e.Message());
    }
}

// Works in two steps around a bill's write: the call itself takes the approved results before the
// write, and the returned function, run after it, recalculates and compares. Calling it only after
// the write would compare the new results with themselves.
TContractBillsChangingProc TPayrollRepository::BillsChanging(qint32 APersonId)
{
    TApprovedResults before;
    try {
        // The bill's write checked its right: the snapshot reads the person's items and contracts for it.
        const auto reads = PayrollWriteReads();
        before = ApprovedResults(APersonId);
    } catch (const EPayrollError& e) {
        throw ECivilContractError(e.Message());
    }
    // The snapshot is captured by value because the function outlives this call. A person without
    // approved items has an empty one, and the comparison then finds nothing to refuse.
    return [this, APersonId, before](TDateTime AFirstDay) {
        try {
            const TCausedWriteScope caused(GrantedRights(PayrollsFunction, {upEdit}));
            // Recalculation comes before the check, so that the approved results are compared
            // against the bills and drafts in their final state.
            RecalculatePerson(APersonId, AFirstDay, false);
            const auto reads = PayrollWriteReads();
            CheckApprovedResults(APersonId, before);
        } catch (const EPayrollError& e) {
            throw ECivilContractError(e.Message());
        }
    };
}

// Empties the handlers set in the constructor while all members still exist, so that FPersons
// cannot call into a repository that is being destroyed.
TPayrollRepository::~TPayrollRepository()
{
    if (FPersons) {
        FPersons->SetClock({});
        FPersons->SetPersonUsage({});
        FPersons->SetPersonEmployee({});
        FPersons->SetStatementChanged({});
        FPersons->SetBillsChanging({});
        FPersons->SetOtherIncome({});
        FPersons->SetBillDeductions({});
    }
}

TCompanyRepository& TPayrollRepository::Companies() const
{
    return FPersons->Companies();
}

// The migrations must be registered before MigrateModule can find the payroll module, and the
// contracts schema is created first because payroll tables refer to its persons. MigrateModule
// reports failure by its result and the error text, which is turned into an exception here.
void TPayrollRepository::CreateSchema()
{
    RegisterPayrollMigrations();
    try {
        FPersons->CreateSchema();
    } catch (const ECivilContractError& e) {
        throw EPayrollError(e.Message());
    }
    QString error;
    if (!TDbMigrator::Global().MigrateModule(*FConnection, PayrollModule(), error))
        throw EPayrollError(error);
}

// An id below 1 is refused without asking the database. The caller gets a found company or an
// exception, never an empty record.
TCompany TPayrollRepository::RequireCompany(qint32 ACompanyId)
{
    TCompany company;
    if (ACompanyId < 1 || !Companies().FindById(ACompanyId, company))
        throw EPayrollError(QStringLiteral("Nie znaleziono firmy (id %1).").arg(ACompanyId));
    return company;
}

std::unique_ptr<TDbQuery> TPayrollRepository::NewQuery(const QString& ASql) const
{
    return std::make_unique<TDbQuery>(*FConnection, ASql);
}

// NULL becomes 0, the value the recalculation counts as a missing day; the time of day is dropped,
// so results compare as whole days.
TDateTime TPayrollRepository::DateField(const TDbQuery& AQuery, const QString& AColumn)
{
    const TDbField& f = AQuery.FieldByName(AColumn);
    return f.IsNull() ? TDateTime(0) : DateOf(f.AsDateTime());
}

// Runs the statements in the order given, each with the same id, in one transaction: a failure
// part way leaves none of the deletions behind.
void PayrollDeleteById(TDbConnection& AConnection, std::initializer_list<const char*> AStatements, qint32 AId)
{
    RunInTransaction(AConnection, [&] {
        for (const char* sql : AStatements) {
            TDbQuery d(AConnection, QString::fromLatin1(sql));
            SetParamInt(d, QStringLiteral("id"), AId);
            d.ExecSQL();
        }
    });
}

void TPayrollRepository::DeleteAndRecalculate(qint32 AId, std::initializer_list<const char*> ADeletes, const QList<qint32>& APersons,
                                              TDateTime AFromDate, TGuardedWrites AWrites)
{
    // The deletion is passed as the change itself, so it runs in the same transaction as the
    // snapshot, the recalculation and the check, and a refused result undoes it.
    ChangeAndRecalculate(APersons, [&] { PayrollDeleteById(*FConnection, ADeletes, AId); }, AFromDate, AWrites);
}

// AStored returns the persons affected, or nullopt when there is nothing to delete. An empty list
// is different: the rows are still deleted, only nobody is recalculated.
void TPayrollRepository::DeleteStoredAndRecalculate(qint32 AId, const std::function<std::optional<QList<qint32>>()>& AStored,
                                                    std::initializer_list<const char*> ADeletes, TGuardedWrites AWrites)
{
    // A first look that spares opening a write transaction for nothing. Its answer is not kept,
    // because another station may change the rows before the lock is taken; the second call,
    // inside the transaction, decides.
    if (!AStored())
        return;
    InWriteTransaction([&] {
        // Day 0 counts as year 0, so no draft is left out for being too early.
        if (const std::optional<QList<qint32>> persons = AStored())
            DeleteAndRecalculate(AId, ADeletes, *persons, 0, AWrites);
    });
}

// Gets nested: ChangeAndRecalculate opens a transaction, and RecalculatePerson and
// PayrollDeleteById open theirs inside it.
void TPayrollRepository::InTransaction(const std::function<void()>& ABody)
{
    RunInTransaction(*FConnection, ABody);
}

// Returns the text for the first table holding a row of the person, in the order listed, or an
// empty string when none does. Someone with both a contract and a PPK entry is reported as "umowy
// o pracę" only.
QString TPayrollRepository::PersonUsage(qint32 APersonId)
{
    // A database without the payroll tables yet has nothing of the person in them.
    const struct {
        const char* Table;
        const char* Text;
    } uses[] = {{"umowa_o_prace", "umowy o pracę"}, {"ppk_uczestnik", "wpisy PPK"}, {"potracenie", "tytuły potrąceń"}};
    for (const auto& use : uses) {
        const QString table = QString::fromLatin1(use.Table);
        if (!TableExists(*FConnection, table))
            continue;
        // A table name cannot be a bound parameter, so it is put into the text; it comes only from
        // the fixed list above.
        TDbQuery q(*FConnection, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE id_umowa_wykonawca = :id_osoby").arg(table));
        q.ParamByName(QStringLiteral("id_osoby")).SetAsInteger(APersonId);
        q.Open();
        if (q.Fields(0).AsInteger() > 0)
            return QString::fromUtf8(use.Text);
    }
    return {};
}

// ---- extension points ---------------------------------------------------------------------------------

void TPayrollRepository::RegisterComponentProvider(const QString& AKey, TPayrollComponentProvider AProvider)
{
    // The registry is global, so a provider registered here serves every repository in the
    // process, not one instance.
    TPayrollExtensions::Global().ComponentProviders.Register(AKey, std::move(AProvider));
}

void TPayrollRepository::UnregisterComponentProvider(const QString& AKey)
{
    TPayrollExtensions::Global().ComponentProviders.Unregister(AKey);
}

void TPayrollRepository::RegisterItemWarningProvider(const QString& AKey, TPayrollItemWarningProvider AProvider)
{
    TPayrollExtensions::Global().ItemWarningProviders.Register(AKey, std::move(AProvider));
}

void TPayrollRepository::UnregisterItemWarningProvider(const QString& AKey)
{
    TPayrollExtensions::Global().ItemWarningProviders.Unregister(AKey);
}

void TPayrollRepository::RegisterPayrollLedgerLockCheck(const QString& AKey, TPayrollLedgerLockCheck ACheck)
{
    TPayrollExtensions::Global().LedgerLockChecks.Register(AKey, std::move(ACheck));
}

void TPayrollRepository::UnregisterPayrollLedgerLockCheck(const QString& AKey)
{
    TPayrollExtensions::Global().LedgerLockChecks.Unregister(AKey);
}

void TPayrollRepository::RegisterBreastfeedingProvider(TPayrollBreastfeedingProvider AProvider)
{
    TPayrollExtensions::Global().Breastfeeding = std::move(AProvider);
}

void TPayrollRepository::RegisterDailyNormProvider(TPayrollDailyNormProvider AProvider)
{
    TPayrollExtensions::Global().DailyNorm = std::move(AProvider);
}

void TPayrollRepository::RegisterDutyMinutesProvider(TPayrollDutyMinutesProvider AProvider)
{
    TPayrollExtensions::Global().DutyMinutes = std::move(AProvider);
}

void TPayrollRepository::RegisterNightHoursProvider(TPayrollNightHoursProvider AProvider)
{
    TPayrollExtensions::Global().NightHours = std::move(AProvider);
}

void TPayrollRepository::RegisterLeaveRules(TPayrollLeaveContractProc AContract, TPayrollLeavePayProc APay, TPayrollLeaveEquivalentFunc AEquivalent)
{
    // The three rules are replaced together; an empty one passed here clears the earlier one.
    TPayrollExtensions& x = TPayrollExtensions::Global();
    x.LeaveContract = std::move(AContract);
    x.LeavePay = std::move(APay);
    x.LeaveEquivalent = std::move(AEquivalent);
}

// Gives a norm from 0 to 479 minutes. 420 is returned as it is, while 480 or -5 becomes 0, the
// same answer as for no provider or no contract, so callers cannot tell these cases apart.
int TPayrollRepository::DailyNormMinutes(qint32 AContractId, TDateTime ADate)
{
    const TPayrollDailyNormProvider provider = TPayrollExtensions::Global().DailyNorm;
    if (!provider || AContractId == 0)
        return 0;
    const int minutes = provider(*this, AContractId, DateOf(ADate));
    return minutes < 0 || minutes > 479 ? 0 : minutes;
}

// During RecalculateItems the result is remembered per item and AMain, so the second pass reuses
// what the first one got. A provider's answer must therefore not depend on results that change
// between the passes.
TPayComponents TPayrollRepository::ProviderComponents(const TPayrollItem& AItem, const TEmploymentContract& AContract, bool AMain)
{
    const QPair<qint32, bool> key(AItem.Id, AMain);
    // Items without an id yet would all share one key and get each other's components, so they are
    // neither looked up nor kept.
    if (FProviderMemo && AItem.Id > 0)
        if (const auto kept = FProviderMemo->constFind(key); kept != FProviderMemo->cend())
            return *kept;
    TPayComponents result;
    for (const auto& [name, provider] : TPayrollExtensions::Global().ComponentProviders.Entries())
        result << provider(*this, AItem, AContract, AMain);
    if (FProviderMemo && AItem.Id > 0)
        FProviderMemo->insert(key, result);
    return result;
}

// Asks the registered checks in turn and returns the first lock found; later checks are not run.
// Each check starts with a fresh lock, so nothing carries over from the one before.
TLedgerMonthLock TPayrollRepository::PayrollLedgerLock(const TPayroll& APayroll, TPayrollLedgerAction AAction)
{
    for (const auto& [key, check] : TPayrollExtensions::Global().LedgerLockChecks.Entries()) {
        TLedgerMonthLock lock;
        check(lock, *FConnection, APayroll, AAction);
        if (lock.IsLocked())
            return lock;
    }
    return {};
}

// An empty string means that no check reported a lock. A check that fails gives a warning text
// instead of an exception, so the user learns that the month was not verified.
QString TPayrollRepository::PayrollApproveWarning(const TPayroll& APayroll)
{
    try {
        const TLedgerMonthLock lock = PayrollLedgerLock(APayroll, TPayrollLedgerAction::plaApprove);
        return lock.IsLocked() ? lock.ApproveWarning(QStringLiteral("lista płac")) : QString();
    } catch (const Exception& e) {
        return QStringLiteral("Nie sprawdzono, czy miesiąc księgi listy płac jest otwarty: ") + e.Message();
    } catch (const std::exception& e) {
        return QStringLiteral("Nie sprawdzono, czy miesiąc księgi listy płac jest otwarty: ") + QString::fromUtf8(e.what());
    }
}
