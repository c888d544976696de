#pragma once
// The one store of civil-law work (module "Umowy"): the persons of a company with their dated statements,
// the contracts, the bills with their deduction lines and the company's payer settings. Other modules take
// part in its decisions through two program-wide registries (where else a person is used, whether the
// ledger month of a bill is closed) and through the hooks the payroll installs on its long-lived instance.

#include "db/uCompany.h"
#include "payroll/model/uCivilContract.h"
#include "payroll/model/uCivilContractCalc.h"
#include "platform/rtl/DateTime.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

class TDbConnection;
class TDbQuery;
class TCompanyRepository;

// Adds the eight steps of module "Umowy" to the program's migrator, once per process; returns true.
bool RegisterCivilContractMigrations();

enum class TContractBillLedgerAction { cbaUnapprove, cbaApprove };
using enum TContractBillLedgerAction;

// A closed month of a book; the all-zero lock means the month is open.
struct TLedgerMonthLock {
    qint32 Year = 0;
    qint32 Month = 0;
    QString Ledger;

    static TLedgerMonthLock Make(qint32 AYear, qint32 AMonth, const QString& ALedger);
    bool IsLocked() const { return Year != 0 && Month != 0; }
    // "Miesiąc 03/2025 KH jest zamknięty - otwórz miesiąc w KH, aby cofnąć zatwierdzenie rachunku R/1/2025."
    QString UnapproveMessage(const QString& ADocument) const;
    QString ApproveWarning(const QString& ADocument) const;
};

// Zero in a field places no condition; Year and Month apply to the payment day, each on its own.
struct TContractBillFilter {
    qint32 Year = 0;
    qint32 Month = 0;
    qint32 ContractId = 0;
    qint32 PersonId = 0;

    // A month of 0: the whole year.
    static TContractBillFilter ForMonth(qint32 AYear, qint32 AMonth);
    static TContractBillFilter ForContract(qint32 AContractId);
};

// What else a person is used by, as a short phrase naming the register; empty for nothing.
using TContractPersonUsageFunc = std::function<QString(qint32 APersonId)>;
// Whether a person works under a contract of employment (the payroll answers), so windows call him "pracownik".
using TContractPersonEmployeeFunc = std::function<bool(qint32 APersonId)>;
using TContractPersonUsageCheck = std::function<QString(TDbConnection& AConnection, qint32 APersonId)>;
using TContractBillLedgerLockCheck =
    std::function<TLedgerMonthLock(TDbConnection& AConnection, const TContractBill& ABill, TContractBillLedgerAction AAction)>;
// Told after a person's statements changed, with the first day affected.
using TContractStatementChangedProc = std::function<void(qint32 APersonId, TDateTime AFirstDay)>;
// Asked before a person's bills change; the procedure it gives (if any) gets the first day affected.
using TContractBillsChangingProc = std::function<void(TDateTime AFirstDay)>;
using TContractBillsChangingFunc = std::function<TContractBillsChangingProc(qint32 APersonId)>;
using TContractClockFunc = std::function<TDateTime()>;

// Whether the person has a row in ATable (column id_umowa_wykonawca); a module's table not created yet has
// none. What each module's usage check asks of its own tables.
bool PersonHasRowsIn(TDbConnection& AConnection, const QString& ATable, qint32 APersonId);

// A module's table and what its rows are called (UTF-8) in the usage check's text.
struct TPersonUsageTable {
    QString Table;
    const char* Text;
};

// "AWhat (text, text)" of the tables in which the person has rows; empty when there are none.
QString PersonUsageText(TDbConnection& AConnection, qint32 APersonId, const char* AWhat, std::initializer_list<TPersonUsageTable> ATables);

struct TContractPersonUsageCheckItem {
    QString Name;
    TContractPersonUsageCheck Check;
};
struct TContractBillLedgerLockCheckItem {
    QString Name;
    TContractBillLedgerLockCheck Check;
};

class ICivilContractPosting {
public:
    virtual ~ICivilContractPosting() = default;
    virtual void BillApproved(const TContractBill& ABill, const TCivilContract& AContract, const TContractPerson& APerson) = 0;
    virtual void BillUnapproved(const TContractBill& ABill) = 0;
};
using ICivilContractPostingPtr = std::shared_ptr<ICivilContractPosting>;

// The person's income from outside the civil contracts, added to a bill's calculation.
class IContractOtherIncome {
public:
    virtual ~IContractOtherIncome() = default;
    virtual void AddTo(const TContractBill& ABill, TContractCalcContext& AContext) = 0;
};
using IContractOtherIncomePtr = std::shared_ptr<IContractOtherIncome>;

// The enforcement deductions that fall on a bill.
class IContractBillDeductions {
public:
    virtual ~IContractBillDeductions() = default;
    virtual TBillDeductions Allocate(const TContractBill& ABill, const TCivilContract& AContract, const TContractBills& AOtherBills) = 0;
};
using IContractBillDeductionsPtr = std::shared_ptr<IContractBillDeductions>;

class TCivilContractRepository {
public:
    // "SQL Server" and "SQLite", case ignored.
    static bool IsSupportedProvider(const QString& AProvider);

    // Raises EArgumentNilException without a connection and ECivilContractError for another provider. The
    // rates may be empty (readers of persons need none).
    explicit TCivilContractRepository(TDbConnection* AConnection, IContractRatesProviderPtr ARates = {});
    ~TCivilContractRepository();
    TCivilContractRepository(const TCivilContractRepository&) = delete;
    TCivilContractRepository& operator=(const TCivilContractRepository&) = delete;

    TDbConnection& Connection() const { return *FConnection; }
    TCompanyRepository& Companies() const { return *FCompanies; }
    const IContractRatesProviderPtr& Rates() const { return FRates; }
    void SetRates(IContractRatesProviderPtr AValue) { FRates = std::move(AValue); }
    const ICivilContractPostingPtr& Posting() const { return FPosting; }
    void SetPosting(ICivilContractPostingPtr AValue) { FPosting = std::move(AValue); }
    const TContractPersonUsageFunc& PersonUsage() const { return FPersonUsage; }
    void SetPersonUsage(TContractPersonUsageFunc AValue) { FPersonUsage = std::move(AValue); }
    void SetPersonEmployee(TContractPersonEmployeeFunc AValue) { FPersonEmployee = std::move(AValue); }
    bool PersonIsEmployee(qint32 APersonId) const { return APersonId > 0 && FPersonEmployee && FPersonEmployee(APersonId); }
    const TContractStatementChangedProc& StatementChanged() const { return FStatementChanged; }
    void SetStatementChanged(TContractStatementChangedProc AValue) { FStatementChanged = std::move(AValue); }
    const TContractBillsChangingFunc& BillsChanging() const { return FBillsChanging; }
    void SetBillsChanging(TContractBillsChangingFunc AValue) { FBillsChanging = std::move(AValue); }
    const IContractOtherIncomePtr& OtherIncome() const { return FOtherIncome; }
    void SetOtherIncome(IContractOtherIncomePtr AValue) { FOtherIncome = std::move(AValue); }
    const IContractBillDeductionsPtr& BillDeductions() const { return FBillDeductions; }
    void SetBillDeductions(IContractBillDeductionsPtr AValue) { FBillDeductions = std::move(AValue); }
    const TContractClockFunc& Clock() const { return FClock; }
    void SetClock(TContractClockFunc AValue) { FClock = std::move(AValue); }

    // The company register, then module "Umowy"; ECivilContractError with the migrator's text on failure.
    void CreateSchema();

    // Program-wide registries: a name (case ignored) is replaced in its place, else appended; unregistering
    // removes every item of the name.
    static void RegisterPersonUsageCheck(const QString& AName, TContractPersonUsageCheck ACheck);
    static void UnregisterPersonUsageCheck(const QString& AName);
    static void RegisterBillLedgerLockCheck(const QString& AName, TContractBillLedgerLockCheck ACheck);
    static void UnregisterBillLedgerLockCheck(const QString& AName);
    static std::vector<TContractPersonUsageCheckItem> PersonUsageChecks();
    static std::vector<TContractBillLedgerLockCheckItem> BillLedgerLockChecks();

    // The callback's answer, then each registered check's, joined with ", "; empty when nowhere.
    QString PersonUsageText(qint32 APersonId);
    // The first registered check that answers a closed month; open when none does.
    TLedgerMonthLock BillLedgerLock(const TContractBill& ABill, TContractBillLedgerAction AAction);
    // The warning shown beside an approved bill; a check that fails becomes the warning.
    QString BillApproveWarning(const TContractBill& ABill);
    // ECivilContractError "Nie znaleziono firmy (id %d)." when absent.
    TCompany CompanyById(qint32 ACompanyId);

    // Sorted by last and first name (Polish collation, case ignored), then by id.
    TContractPersons GetPersons(qint32 ACompanyId, bool AIncludeInactive);
    bool FindPerson(qint32 AId, TContractPerson& APerson);
    // Newest validity first, of one day the larger id first.
    TPersonStatements GetStatements(qint32 APersonId);
    // The statements of all the company's persons at once, by person, each list in GetStatements' order.
    QHash<qint32, TPersonStatements> GetCompanyStatements(qint32 ACompanyId);
    // The statement in force on the day; an empty one when none.
    TPersonStatement StatementOn(qint32 APersonId, TDateTime ADay);
    // APersonId and AYear (of the conclusion day) 0 place no condition; newest conclusion first.
    TCivilContracts GetContracts(qint32 ACompanyId, qint32 APersonId, qint32 AYear);
    bool FindContract(qint32 AId, TCivilContract& AContract);
    // Latest payment first, with their deduction lines.
    TContractBills GetBills(qint32 ACompanyId, const TContractBillFilter& AFilter);
    bool FindBill(qint32 AId, TContractBill& ABill);

    // All bills of the person paid in the year, by payment day and id.
    TContractBills PersonYearBills(qint32 APersonId, qint32 AYear);
    // The bill against the stored bills of its person in the year of its payment day.
    void Calculate(TContractBill& ABill);
    // The bill against the given bills of the person's year (the bill itself among them is skipped): those
    // paid before it (of one day the smaller id; an unsaved bill last) give the year's sums, those of its
    // month the month's gross.
    void CalculateWith(TContractBill& ABill, const TContractBills& AOthers);

    // "R/n/year", one more than the largest n of the company's bills of that form.
    QString NextBillNumber(qint32 ACompanyId, qint32 AYear);
    // Stores a draft and recalculates the person's drafts of the months it touches; refuses a change of an
    // approved bill of the same month. ABill comes back as stored.
    void SaveBill(TContractBill& ABill, const QString& AUser);
    // A bill that does not exist is no error; an approved one is refused.
    void DeleteBill(qint32 AId);
    // The payroll's recalculation of a person's drafts from a day on (0: every year of the person's bills),
    // part of the payroll's own write: the payroll, having checked its own right, grants it the edit right of
    // PAYROLLS for the call (TCausedWriteScope). With ACheckApproved a change of an approved bill from that day
    // on is refused and everything rolled back.
    void RecalculateBills(qint32 APersonId, TDateTime AFromDate, bool ACheckApproved);
    // An approved bill stays as it is, and so does a draft withdrawn; a closed ledger month refuses the
    // withdrawal.
    void ApproveBill(qint32 AId, const QString& AUser);
    void UnapproveBill(qint32 AId, const QString& AUser);
    // The hourly-rate and hours warnings of a mandate's bill; a refusal of the rates is the only entry.
    QStringList BillWarnings(const TContractBill& ABill);
    // Called by SaveBill after its checks of the record, before its transaction (tests stand another
    // workstation's write there).
    void SetBeforeBillTransaction(std::function<void()> AValue) { FBeforeBillTransaction = std::move(AValue); }

    // Inserts (Id 0) or updates a person under its version; refuses a PESEL another person of the company
    // has. APerson comes back as stored.
    void SavePerson(TContractPerson& APerson, const QString& AUser);
    // With its statements; refused while the person has contracts or another module's data. A person that
    // does not exist is no error.
    void DeletePerson(qint32 AId);
    // Inserts or updates a statement and recalculates the person's drafts from the first day it affects up
    // to the end of next year, then tells the payroll (StatementChanged).
    void SaveStatement(TPersonStatement& AStatement, const QString& AUser);
    void DeleteStatement(qint32 AId);

    // "UZ/n/year" or "UD/n/year", one more than the largest n of the company's contracts of the kind.
    QString NextContractNumber(qint32 ACompanyId, TContractKind AKind, qint32 AYear);
    // Inserts or updates under the version; a contract with bills keeps its kind and person, and its drafts
    // are recalculated. AContract comes back as stored.
    void SaveContract(TCivilContract& AContract, const QString& AUser);
    // A contract that does not exist is no error; one with bills is refused.
    void DeleteContract(qint32 AId);
    // The days the ZUS registration, deregistration and RUD notice were filed, without a version check.
    void SetRegistrationDates(qint32 AContractId, TDateTime AZusRegistered, TDateTime AZusDeregistered, TDateTime ARudSent,
                              const QString& AUser);

    // The stored settings, or the empty settings of the company.
    TContractPayerSettings GetPayerSettings(qint32 ACompanyId);
    // Normalises, validates, refuses a stale copy and stores; ASettings comes back as stored. AUser is the
    // name written as the last change.
    void SavePayerSettings(TContractPayerSettings& ASettings, const QString& AUser);

private:
    using TIntParams = std::vector<std::pair<QString, qint32>>;
    TContractPersons QueryPersons(const QString& ACondition, const TIntParams& AParams);
    TCivilContracts QueryContracts(const QString& ACondition, const TIntParams& AParams);
    using TDateParams = std::vector<std::pair<QString, TDateTime>>;
    TContractBills QueryBills(const QString& ACondition, const TIntParams& AParams, const TDateParams& ADates = {});
    void LoadBillDeductions(TContractBills& ABills);
    TDateTime Today() const;
    // Recalculates and stores, in payment order, the person's drafts of the year paid in AMonth or later,
    // except the bill AExceptId (0 excepts none).
    void RecalculateDraftBills(qint32 APersonId, qint32 AYear, qint32 AMonth, qint32 AExceptId);
    // The calculated columns of a draft and its deduction lines; neither its version nor its audit columns.
    void StoreBillCalculation(const TContractBill& ABill);
    // The bill an approval or its withdrawal changes ("Nie znaleziono rachunku." when gone), and the change.
    TContractBill BillOfStatusChange(qint32 AId);
    void WriteBillStatus(qint32 AId, TContractBillStatus AStatus, const QString& AUser);
    void SaveBillDeductions(qint32 ABillId, const TBillDeductions& ADeductions);
    // The first approved bill of ABills paid in the month of AYearMonth (0: any) or from AFromMonth on whose
    // contributions, tax or net would come out otherwise against ABills; -1 for none.
    int ChangedApprovedBill(const TContractBills& ABills, int AYearMonth, int AFromYearMonth);
    // Refuses when an approved bill of AStored's month would change once AStored leaves it (deleted, or moved as AMoved).
    void RequireApprovedBillsKept(qint32 APersonId, const TContractBill& AStored, const TContractBill* AMoved);
    // The drafts of every year from the first affected day's (from its month) to the end of next year, then
    // StatementChanged.
    void StatementsChanged(qint32 APersonId, TDateTime AFirstDay);

    TDbConnection* FConnection;
    std::unique_ptr<TCompanyRepository> FCompanies;
    IContractRatesProviderPtr FRates;
    ICivilContractPostingPtr FPosting;
    TContractPersonUsageFunc FPersonUsage;
    TContractPersonEmployeeFunc FPersonEmployee;
    TContractStatementChangedProc FStatementChanged;
    TContractBillsChangingFunc FBillsChanging;
    IContractOtherIncomePtr FOtherIncome;
    IContractBillDeductionsPtr FBillDeductions;
    TContractClockFunc FClock;
    std::function<void()> FBeforeBillTransaction;
};
