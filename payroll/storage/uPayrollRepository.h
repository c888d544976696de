#pragma once
// The one object through which the payroll reads and writes its tables: one per session, on the session's
// connection. It owns the persons register (the civil-contract store), wires its hooks into it, and calls
// the program-wide extension points during the calculation of every item.

#include "payroll/contracts/uCivilContractRepository.h"
#include "payroll/model/uCivilContractCalc.h"
#include "payroll/model/uPayroll.h"
#include "payroll/model/uPayrollAbsence.h"
#include "payroll/model/uPayrollCalc.h"
#include "payroll/model/uPayrollLeave.h"
#include "payroll/model/uPayrollOpening.h"
#include "payroll/model/uPayrollDeductions.h"
#include "payroll/model/uPayrollPpk.h"
#include "payroll/model/uPpkFile.h"
#include "payroll/model/uWorkTimeRecord.h"
#include "payroll/storage/uPayrollExtensions.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class TDbConnection;
class TDbQuery;
class TCompanyRepository;
struct TWageHistoryMonth;

// The company's records the PPK reminders are built from: the persons with the inactive ones, the contracts
// of employment, the civil contracts, the memberships and the settings.
struct TPpkNoticeSources {
    TContractPersons Persons;
    TEmploymentContracts Contracts;
    TCivilContracts CivilContracts;
    TPpkMembers Members;
    TPpkSettingsList Settings;
};

// Told after a payroll list was approved or its approval withdrawn. Nothing sets it today.
class IPayrollPosting {
public:
    virtual ~IPayrollPosting() = default;
    virtual void PayrollApproved(const TPayroll& APayroll, const TPayrollItems& AItems) = 0;
    virtual void PayrollUnapproved(const TPayroll& APayroll) = 0;
};
using IPayrollPostingPtr = std::shared_ptr<IPayrollPosting>;

// Told after an absence was saved (the stored version before, empty for a new one; the one read back) or
// deleted. Nothing sets it today.
class IPayrollAbsenceNotify {
public:
    virtual ~IPayrollAbsenceNotify() = default;
    virtual void AbsenceSaved(const TAbsence& ABefore, const TAbsence& AAfter, const QString& AUser) = 0;
    virtual void AbsenceDeleted(const TAbsence& AStored, const QString& AUser) = 0;
};
using IPayrollAbsenceNotifyPtr = std::shared_ptr<IPayrollAbsenceNotify>;

using TPayrollClockFunc = std::function<TDateTime()>;

// Who pays the sickness benefits of a year: the company's setting and, when automatic, the count it went by.
struct TPayrollBenefitsPayer {
    int Year = 0;
    TBenefitsPayer Setting = bpAuto;
    bool PayerPays = false;
    int Insured = 0;         // automatic setting only
    TDateTime CountDate = 0; // automatic setting only

    // The sentence of the absences window.
    QString Text() const;
};

// What the leave pay of a month is averaged from: the three calendar months before it.
struct TPayrollLeavePayBase {
    Currency VariablePay;
    Currency Hours;
    int Months = 0; // with data
};

// That a ZUS registration document of an employee was filed, and when.
struct TPayrollZusFiling {
    qint32 PersonId = 0;
    TContractRegistrationKind Kind = TContractRegistrationKind::crkZua; // ZUA, ZZA or ZWUA
    TDateTime EventDate = 0;
    QString InsuranceCode;
    TDateTime FiledOn = 0; // 0: not filed
    QString FiledBy;
};
using TPayrollZusFilings = QList<TPayrollZusFiling>;

class TPayrollRepository;

// The person's recalculation (TPayrollRepository::RecalculatePerson, approved bills checked) as part of a
// write of another payroll function whose own right that write has checked: the edit right on the payroll
// lists is granted to it on this thread alone (TCausedWriteScope).
void RecalculatePersonCausedBy(TPayrollRepository& ARepo, qint32 APersonId, TDateTime AFromDate);

class TPayrollRepository {
public:
    // "SQL Server" and "SQLite", case ignored.
    static bool IsSupportedProvider(const QString& AProvider);

    // EArgumentNilException without a connection, EPayrollError for another provider; whatever was built
    // is freed when a later step fails.
    TPayrollRepository(TDbConnection* AConnection, IPayrollRatesProviderPtr ARates, IContractRatesProviderPtr AContractRates);
    ~TPayrollRepository();
    TPayrollRepository(const TPayrollRepository&) = delete;
    TPayrollRepository& operator=(const TPayrollRepository&) = delete;

    // While one lives, what the per-person reads ask of a person of the company (the person, contracts and
    // their changes, items, absences, openings, leave adjustments, wage history) is read once for the whole
    // company and answered from memory, and the statutory values of a day are asked once: a load over many persons
    // in a few statements, with the same results.
    // Nothing may be written while it lives; one made inside another does nothing.
    class TCompanyReads {
    public:
        TCompanyReads(TPayrollRepository& ARepo, qint32 ACompanyId);
        ~TCompanyReads();
        TCompanyReads(const TCompanyReads&) = delete;
        TCompanyReads& operator=(const TCompanyReads&) = delete;

    private:
        TPayrollRepository& FRepo;
        bool FOwner = false;
    };

    TDbConnection& Connection() const { return *FConnection; }
    bool OnSqlServer() const { return FIsSqlServer; }
    TCivilContractRepository& Persons() const { return *FPersons; }
    TCompanyRepository& Companies() const;
    const IPayrollRatesProviderPtr& Rates() const { return FRates; }
    void SetRates(IPayrollRatesProviderPtr AValue)
    {
        FRates = std::move(AValue);
        FRunRates.clear();
    }
    const IPayrollPostingPtr& Posting() const { return FPosting; }
    void SetPosting(IPayrollPostingPtr AValue) { FPosting = std::move(AValue); }
    const IPayrollAbsenceNotifyPtr& AbsenceNotify() const { return FAbsenceNotify; }
    void SetAbsenceNotify(IPayrollAbsenceNotifyPtr AValue) { FAbsenceNotify = std::move(AValue); }
    // Stamps every row of the payroll, and of the persons register it owns.
    const TPayrollClockFunc& Clock() const { return FClock; }
    void SetClock(TPayrollClockFunc AValue) { FClock = std::move(AValue); }
    TDateTime Now() const { return FClock(); }
    // Runs after a write's first checks, just before its transaction: tests stand another station's change
    // there.
    void SetBeforeWriteTransaction(std::function<void()> AHook) { FBeforeWriteTransaction = std::move(AHook); }
    // Every approved month recalculated by the check of a change of lists and items, also those the change
    // cannot reach: tests compare both ways.
    void SetWholeApprovedCheck(bool AWhole) { FWholeApprovedCheck = AWhole; }
    void SetWholeCalculationItems(bool AWhole) { FWholeCalculationItems = AWhole; }

    // Module "Umowy" of the persons register first, then "Place"; EPayrollError with the migrator's text.
    void CreateSchema();

    // The company of a record; EPayrollError "Nie znaleziono firmy (id %d)." when it is not registered.
    TCompany RequireCompany(qint32 ACompanyId);

    // The date column of the current row as whole days (0 for NULL).
    static TDateTime DateField(const TDbQuery& AQuery, const QString& AColumn);

    // What still uses a person: "umowy o pracę", "wpisy PPK", "tytuły potrąceń", or empty.
    QString PersonUsage(qint32 APersonId);

    // ---- employees and employment contracts ------------------------------------------------------------
    // The company's persons as the register gives them; only the active ones unless AIncludeInactive.
    TContractPersons GetEmployees(qint32 ACompanyId, bool AIncludeInactive);
    // The company's contracts, or one person's of it (APersonId not 0): newest start first.
    TEmploymentContracts GetContracts(qint32 ACompanyId, qint32 APersonId);
    // False and a zeroed record when there is none.
    bool FindContract(qint32 AId, TEmploymentContract& AContract);
    // "UP/n/year": the largest running number of the year in the company plus one.
    QString NextContractNumber(qint32 ACompanyId, int AYear);
    // Whether the item's contract is the one of the person's contracts that takes the month's one-off
    // payments (fund benefits, the holiday benefit, PPK refunds, trip payments).
    bool IsGrantContract(const TPayrollItem& AItem, const TEmploymentContract& AContract);

    // The checks in their order, one transaction for the write and the person's recalculation, the stored
    // record back into AContract. Rights of EMPLOYMENT_CONTRACTS: "dodawanie" for a new one, "edycja" else.
    void SaveContract(TEmploymentContract& AContract, const QString& AUser);
    // With its changes of terms and fixed components; refused while an item has it ("kasowanie" right).
    void DeleteContract(qint32 AId);

    // ---- changes of terms -----------------------------------------------------------------------------
    // Oldest first; of two on one day the lower id first. Empty for contract 0.
    TEmploymentChanges GetChanges(qint32 AContractId);
    // The changes of every contract of the company in one read, by contract id, each list ordered as GetChanges.
    QHash<qint32, TEmploymentChanges> GetCompanyChanges(qint32 ACompanyId);
    TEmploymentTerms TermsOn(const TEmploymentContract& AContract, TDateTime ADate);
    // One change a day; the amount of the contract's other pay kind cleared; the person recalculated.
    void SaveChange(TEmploymentChange& AChange, const QString& AUser);
    void DeleteChange(qint32 AId);
    // What the contract window warns about on the day (the contract's start when ADate is 0); a missing
    // statutory value comes back as a warning, not as an error.
    QStringList ContractWarnings(const TEmploymentContract& AContract, TDateTime ADate);

    // ---- payroll lists ---------------------------------------------------------------------------------
    // The company's lists with their item count and totals, newest month first; bounds on the payment day,
    // 0 open.
    TPayrolls GetPayrolls(qint32 ACompanyId, TDateTime ADateFrom, TDateTime ADateTo);
    bool FindPayroll(qint32 AId, TPayroll& APayroll);
    QString NextPayrollNumber(qint32 ACompanyId, int AYear);
    // A list not stored yet: the next number, the payer's pay day and the latest list's accident rate.
    TPayroll NewPayroll(qint32 ACompanyId, int AYear, int AMonth);
    // A draft's header under its version; a change of month, pay day or rate recalculates its persons.
    void SavePayroll(TPayroll& APayroll, const QString& AUser);
    void DeletePayroll(qint32 AId);
    // The persons recalculated a last time, the status, the posting hook and the persons' other drafts, in
    // one transaction; a list approved before the call is left as it is, one approved by another station
    // meanwhile is refused.
    void ApprovePayroll(qint32 AId, const QString& AUser);
    // Refused in a month the ledger closed; the posting hook told in the same transaction.
    void UnapprovePayroll(qint32 AId, const QString& AUser);
    void RecalculatePayroll(qint32 APayrollId);
    // Every contract settled in the list's month that is not on it yet; how many were added.
    int AddEmployees(qint32 APayrollId, const QString& AUser);
    TPayrollItem AddItem(qint32 APayrollId, qint32 AContractId, const QString& AUser);
    // The user's part of an item (hours, notes, components), then the person recalculated.
    void SaveItem(TPayrollItem& AItem, const QString& AUser);
    void DeleteItem(qint32 AId);

    // ---- payroll items --------------------------------------------------------------------------------
    // One list's items by person name (case ignored), then id.
    TPayrollItems GetItems(qint32 APayrollId);
    // False and an empty record when there is none.
    bool FindItem(qint32 AId, TPayrollItem& AItem);
    // Every item of the person, approved and draft, by id.
    TPayrollItems GetPersonItems(qint32 APersonId);
    // The company's items by id; with AYear only those of that payroll year or paid in it.
    TPayrollItems GetCompanyItems(qint32 ACompanyId, int AYear);
    // The company's items paid from the day AFrom to the day before ABefore, by id.
    TPayrollItems GetCompanyItemsPaid(qint32 ACompanyId, TDateTime AFrom, TDateTime ABefore);
    // The head row and every component; the new id. Writers run inside the caller's transaction and ask the
    // right to add to or edit the payroll lists (a write of another module grants it to what it causes).
    qint32 InsertItem(const TPayrollItem& AItem);
    // Replaces every component row of a stored item, numbered 1, 2, 3 …
    void WriteComponents(const TPayrollItem& AItem);
    // Stores a calculation: the calculated columns, the basic salary from the contract by its id, the other
    // contract components (from 500) and the calculated ones (from 1000) anew, and the deductions; the rows
    // the user entered stay.
    void UpdateItemCalculation(const TPayrollItem& AItem);
    // Every civil-contract bill of the person; none for a person not in the register.
    TContractBills PersonBills(qint32 APersonId);

    // ---- the calculation of an item ---------------------------------------------------------------------
    // Both days in one calendar month.
    static bool SameMonth(TDateTime A, TDateTime B);
    // By payroll list id, then item id; an id of 0 (not stored yet) comes last.
    static bool CompareItemIds(const TPayrollItem& A, const TPayrollItem& B);
    // Payroll month, then payment day, then ids.
    static bool CompareItemsByMonth(const TPayrollItem& A, const TPayrollItem& B);
    // Payment day, then payroll month, then ids.
    static bool CompareItemsByPayment(const TPayrollItem& A, const TPayrollItem& B);
    // One item in memory against the stored data of its person, with its list's month and payment day.
    void Calculate(TPayrollItem& AItem);
    // The item against the person's items (it may be among them) and bills; without APrepare only the money
    // part from the item's stored hours, days and components.
    void CalculateWith(TPayrollItem& AItem, const TPayrollItems& AItems, const TContractBills& ABills, bool APrepare,
                       const TAbsenceDays& ADays);
    // No Labour Fund and FGŚP contributions for the contract in the month.
    bool FundsExemptIn(const TEmploymentContract& AContract, int AYear, int AMonth);
    void AddPpkAndDeductions(TPayrollCalcContext& AContext, const TPayrollItem& AItem, const TEmploymentContract& AContract,
                             const TContractPerson& APerson, const TPayrollItems& AItems, const TContractBills& ABills);

    // ---- recalculation --------------------------------------------------------------------------------
    // What a guarded change compares of an approved item.
    struct TApprovedResult {
        qint32 Id = 0;
        QString PayrollNumber;
        Currency Zus;
        Currency Tax;
        Currency Net;
        Currency Ppk;
    };
    using TApprovedResults = std::vector<TApprovedResult>;
    // The person's draft items of AFromDate's year on (0: all) and, when the person has bills, those too and
    // the items again; one transaction, joining the caller's. Asks the right to edit the payroll lists: a
    // write of another module that causes it grants it (TCausedWriteScope) once its own right was checked.
    void RecalculatePerson(qint32 APersonId, TDateTime AFromDate, bool ACheckApprovedBills);
    // The next "<prefix>n/year" of the company among the numbers of ATable (exact, case-sensitive match).
    QString NextDocumentNumber(const char* ATable, const QString& APrefix, qint32 ACompanyId, int AYear);
    // Within one unit of work that numbers many records (an import, one transaction), the largest running
    // number read once is kept and raised by the numbers saved, so each next number is a look-up of the
    // candidate instead of a read of every number of the company.
    class TNumberingScope {
    public:
        explicit TNumberingScope(TPayrollRepository& ARepo);
        ~TNumberingScope();
        TNumberingScope(const TNumberingScope&) = delete;
        TNumberingScope& operator=(const TNumberingScope&) = delete;

    private:
        TPayrollRepository& FRepo;
        bool FOwner;
    };
    // While it lives, the recalculations that writes cause are gathered, each person once with the earliest
    // day asked, and Run does them: a unit saving a person's contracts and changes (an import) recalculates
    // him once, after its last write. Left without Run (the unit failed) it drops them.
    class TRecalcGathering {
    public:
        explicit TRecalcGathering(TPayrollRepository& ARepo);
        ~TRecalcGathering();
        TRecalcGathering(const TRecalcGathering&) = delete;
        TRecalcGathering& operator=(const TRecalcGathering&) = delete;
        void Run();

    private:
        friend class TPayrollRepository;
        TPayrollRepository& FRepo;
        TRecalcGathering* FOuter;
        QList<QPair<qint32, TDateTime>> FPersons;
    };
    // Another record of the company (not AId) of ATable has the number.
    bool DocumentNumberTaken(const char* ATable, qint32 ACompanyId, const QString& ANumber, qint32 AId);

    // The persons register's hooks: a statement saved or deleted recalculates the person from its day; a
    // bill about to change takes the approved lists' snapshot and gives the register the recalculation and
    // check it runs inside its transaction. Payroll errors reach the register as its own.
    void StatementChanged(qint32 APersonId, TDateTime AFirstDay);
    TContractBillsChangingProc BillsChanging(qint32 APersonId);

    // ---- leave adjustments and opening data from a previous program ----------------------------------------
    // 0 for any person or any year.
    TLeaveAdjustments GetLeaveAdjustments(qint32 ACompanyId, qint32 APersonId, int AYear);
    // Each write recalculates the person's drafts from 1 January of the record's year and is refused when an
    // approved list's results would move.
    void AddLeaveAdjustment(TLeaveAdjustment& AAdjustment, const QString& AUser);
    void DeleteLeaveAdjustment(qint32 AId);
    TPayrollOpenings GetOpenings(qint32 ACompanyId, qint32 APersonId);
    bool FindOpening(qint32 APersonId, int AYear, TPayrollOpening& AOpening);
    void SaveOpening(TPayrollOpening& AOpening, const QString& AUser);
    void DeleteOpening(qint32 AId);
    // The person's records of every year within the person's company; none for an unknown person.
    TLeaveAdjustments PersonLeaveAdjustments(qint32 APersonId);
    TPayrollOpenings PersonOpenings(qint32 APersonId);

    // ---- absences and absence days ------------------------------------------------------------------------
    // Those of the company, or of one person (APersonId not 0), that overlap AFrom..ATo (0 open); by first day.
    TAbsences GetAbsences(qint32 ACompanyId, qint32 APersonId, TDateTime AFrom, TDateTime ATo);
    // False and an empty record when there is none.
    bool FindAbsence(qint32 AId, TAbsence& AAbsence);
    // Checked against the contracts, other absences, leave limits and approved lists, written with the
    // person's drafts recalculated in one transaction, read back into AAbsence.
    void SaveAbsence(TAbsence& AAbsence, const QString& AUser);
    // An id that no longer exists does nothing.
    void DeleteAbsence(qint32 AId);
    void DeleteAbsence(qint32 AId, const QString& AUser);
    // Every day of every absence of the person, classified and priced.
    TAbsenceDays AbsenceDays(qint32 APersonId);
    // The days the unsaved absence would have, among the person's other absences.
    TAbsenceDays PreviewAbsence(const TAbsence& AAbsence);
    // The day pipeline over the given absences of the person, with the items already read.
    TAbsenceDays ComputeAbsenceDays(qint32 APersonId, const TPayrollItems& AItems, const TAbsences& AAbsences);
    // The variable pay and hours of the three months before AMonthStart: approved items, else the wage history.
    TPayrollLeavePayBase LeavePayBase(const TPayrollItems& AItems, const TEmploymentContracts& AContracts, TDateTime AMonthStart);
    // Every contract of the person, in any company: newest start first.
    TEmploymentContracts PersonContracts(qint32 APersonId);

    // ---- sickness settings, benefit bases, the benefits payer ------------------------------------------------
    TSicknessSettings SicknessSettings(qint32 APersonId);
    TSicknessSettings SicknessSettings(qint32 APersonId, const TAbsences& AAbsences);
    // The months of approved items, then the wage history's months the items do not have.
    TSicknessBaseMonths SicknessBaseMonths(const TPayrollItems& AItems, const TEmploymentContracts& AContracts);
    // The computed base of a chain of incapacity starting on ADay.
    Currency ChainSicknessBase(TDateTime ADay, const TSicknessBaseMonths& AMonths, const TEmploymentContracts& AContracts, QString& ARule);
    // Distinct persons insured for sickness with the company on the day: employees and mandates.
    int SicknessInsuredOn(qint32 ACompanyId, TDateTime ADate);
    TPayrollBenefitsPayer BenefitsPayer(qint32 ACompanyId, int AYear);
    // The pension and disability base during a maternity or parental leave, kept within its statutory limits.
    Currency ParentalLeaveBase(qint32 APersonId, TDateTime ALeaveStart, TDateTime AMonth, QString& ARule);

    // ---- the leave year ---------------------------------------------------------------------------------
    TLeaveYear LeaveYear(qint32 APersonId, int AYear);
    // As the year would be with the unsaved absence; empty without a person.
    TLeaveYear PreviewLeaveYear(const TAbsence& AAbsence, int AYear);
    TLeaveYear ComputeLeaveYear(qint32 APersonId, int AYear, const TPayrollItems& AItems, const TAbsenceDays& ADays);
    TLeaveContracts LeaveContracts(const TEmploymentContracts& AContracts);
    // EPayrollError at the first limit the absence breaks in any year it touches.
    void CheckLeaveLimits(const TAbsence& AAbsence, const TPayrollItems& AItems, const TAbsenceDays& ADays);
    // The equivalent for leave not taken when the item's contract ends in its month and employment stops.
    void LeaveEquivalent(TPayrollPrepareInput& AInput, const TPayrollItem& AItem, const TEmploymentContract& AContract,
                         const TPayrollItems& AItems);
    // The monthly average of quarterly and annual bonuses of the 12 months before AMonthStart.
    Currency PeriodicBonusMonthlyAverage(const TPayrollItems& AItems, TDateTime AMonthStart, qint32 APersonId);

    // ---- ZUS registration filings -----------------------------------------------------------------------
    TPayrollZusFilings GetZusFilings(qint32 ACompanyId);
    // The mark of one document (person, kind, event day, insurance code) replaced; a FiledOn of 0 only
    // clears it. The mark's user is AUser.
    void SaveZusFiling(qint32 ACompanyId, const TPayrollZusFiling& AFiling, const QString& AUser);

    // ---- PPK ---------------------------------------------------------------------------------------------
    // By ValidFrom, then id.
    TPpkSettingsList GetPpkSettings(qint32 ACompanyId);
    // One version a day; every person on the company's lists recalculated in the write's transaction.
    void SavePpkSettings(TPpkSettings& ASettings, const QString& AUser);
    void DeletePpkSettings(qint32 AId);
    // The company's memberships, or one person's (APersonId not 0), by person name, person, day and id.
    TPpkMembers GetPpkMembers(qint32 ACompanyId, qint32 APersonId);
    // One membership a day per person; the person (and the one it moved from) recalculated.
    void SavePpkMember(TPpkMember& AMember, const QString& AUser);
    void DeletePpkMember(qint32 AId);
    // Inactive and all zero for an unknown person.
    TPpkRates PpkRatesOn(qint32 APersonId, TDateTime ADate);
    // The month's contributions by institution; lines by person name, bill lines first within a name.
    TPpkMonth PpkMonth(qint32 ACompanyId, int AYear, int AMonth);
    // The files of the month; EPayrollError "Nie znaleziono firmy." for an unknown company.
    TPpkFile PpkFile(qint32 ACompanyId, int AYear, int AMonth, int AGroupIndex);
    QList<TPpkRegistrationFile> PpkRegistrationFiles(qint32 ACompanyId, int AYear, int AMonth);
    QList<TPpkDeclarationFile> PpkDeclarationFiles(qint32 ACompanyId, int AYear, int AMonth);
    // The enrolment reminders of the day, then the employer contributions that became income without a payout.
    TPpkNotices PpkNotices(qint32 ACompanyId, TDateTime AToday);
    // The same from the company's records read once by a caller that needs them as well.
    TPpkNotices PpkNotices(qint32 ACompanyId, TDateTime AToday, const TPpkNoticeSources& ASources);
    TPpkNoticeSources PpkNoticeSources(qint32 ACompanyId);
    // Every person with an item on any payroll list of the company.
    QList<qint32> CompanyPersons(qint32 ACompanyId);

    // ---- deduction titles ----------------------------------------------------------------------------------
    // With what each title withheld, on all and on approved documents; the company's or one person's.
    TDeductionTitles GetDeductions(qint32 ACompanyId, qint32 APersonId);
    bool FindDeduction(qint32 AId, TDeductionTitle& ATitle);
    // The person of a title is fixed once anything was withheld on it; the persons recalculated.
    void SaveDeduction(TDeductionTitle& ATitle, const QString& AUser);
    // With the rows withheld on drafts; refused once an approved list or bill used the title.
    void DeleteDeduction(qint32 AId);
    // Newest payment first; of one day the payroll lines before the bill lines.
    TDeductionHistoryLines GetDeductionHistory(qint32 ACompanyId, qint32 ATitleId);
    // What stays free on the person's bill paid on the day: the net of a month's minimum wage; 0 without
    // rates or for an unknown person.
    Currency ContractFreeAmount(qint32 APersonId, TDateTime ADate);

    // ---- working time: the night period, schedules, recorded days and the month's card -------------------
    // 1320 (22:00) for a company without a row.
    int NightStartMinute(qint32 ACompanyId);
    // From 21:00 to 23:00; the persons with schedule days recalculated from the beginning.
    void SaveNightStartMinute(qint32 ACompanyId, int AMinute);
    // From the person's contract active on the day, of several the one that started first; false and the
    // default settings without one.
    bool ScheduleSettingsOn(qint32 APersonId, TDateTime ADate, TScheduleSettings& ASettings);
    // By date, both bounds included; a zero bound reads nothing.
    TScheduleDays GetSchedule(qint32 APersonId, TDateTime AFrom, TDateTime ATo);
    TWorkRecordDays GetWorkRecords(qint32 APersonId, TDateTime AFrom, TDateTime ATo);
    bool HasSchedule(qint32 APersonId, int AYear, int AMonth);
    // Replaces the person's schedule of the period (at most a year) by ADays; days left out are removed.
    void SaveSchedule(qint32 ACompanyId, qint32 APersonId, TDateTime AFrom, TDateTime ATo, const TScheduleDays& ADays,
                      const QString& AUser);
    // Replaces the person's record of the day; ARecord comes back as stored.
    void SaveWorkRecord(TWorkRecordDay& ARecord, const QString& AUser);
    void DeleteWorkRecord(qint32 APersonId, TDateTime ADate);
    TWorkTimeCard WorkTimeCard(qint32 APersonId, int AYear, int AMonth);

    // What the item window shows under a calculated item, in memory; nothing is written.
    QStringList ItemWarnings(const TPayrollItem& AItem);

    // ---- program-wide extension points -----------------------------------------------------------------
    static void RegisterComponentProvider(const QString& AKey, TPayrollComponentProvider AProvider);
    static void UnregisterComponentProvider(const QString& AKey);
    static void RegisterItemWarningProvider(const QString& AKey, TPayrollItemWarningProvider AProvider);
    static void UnregisterItemWarningProvider(const QString& AKey);
    static void RegisterPayrollLedgerLockCheck(const QString& AKey, TPayrollLedgerLockCheck ACheck);
    static void UnregisterPayrollLedgerLockCheck(const QString& AKey);
    static void RegisterBreastfeedingProvider(TPayrollBreastfeedingProvider AProvider);
    static void RegisterDailyNormProvider(TPayrollDailyNormProvider AProvider);
    static void RegisterDutyMinutesProvider(TPayrollDutyMinutesProvider AProvider);
    static void RegisterNightHoursProvider(TPayrollNightHoursProvider AProvider);
    static void RegisterLeaveRules(TPayrollLeaveContractProc AContract, TPayrollLeavePayProc APay, TPayrollLeaveEquivalentFunc AEquivalent);

    // The contract's daily norm on a day from the norm provider: 0 when none applies or the answer is
    // outside 0..479 minutes.
    int DailyNormMinutes(qint32 AContractId, TDateTime ADate);
    // Every component provider's components, in registration order.
    TPayComponents ProviderComponents(const TPayrollItem& AItem, const TEmploymentContract& AContract, bool AMain);
    // The first closed month a registered check reports; the open lock when none does.
    TLedgerMonthLock PayrollLedgerLock(const TPayroll& APayroll, TPayrollLedgerAction AAction);
    // The warning after an approval: the closed month, a check that failed, or empty.
    QString PayrollApproveWarning(const TPayroll& APayroll);

private:
    friend class TPayrollContractIncome;
    // A query on the connection with the text.
    std::unique_ptr<TDbQuery> NewQuery(const QString& ASql) const;
    // One transaction around ABody, joining one already open (then nothing is committed or rolled back here).
    void InTransaction(const std::function<void()>& ABody);
    // Items with their components and deductions under an SQL condition over p, l, u and w whose named
    // parameters are integers; the component and deduction statements run only when an item was read.
    TPayrollItems LoadItems(const QString& ACondition, const QStringList& AParamNames, const QList<qint32>& AParamValues);
    // The same with the parameters set by ABind, once for each statement.
    TPayrollItems LoadItems(const QString& ACondition, const std::function<void(TDbQuery&)>& ABind);
    // What InsertItem, WriteComponents and UpdateItemCalculation write, for the writes that checked their right.
    qint32 InsertItemRows(const TPayrollItem& AItem);
    void WriteItemComponents(const TPayrollItem& AItem);
    void StoreItemCalculation(const TPayrollItem& AItem);
    // GetPersonItems and PersonBills unchecked, for the repository's own work: its writes checked their right,
    // and what it calculates or checks for a window of another function reads the items and bills it needs.
    TPayrollItems PersonItems(qint32 APersonId);
    TContractBills BillsOfPerson(qint32 APersonId);
    // The person's items as the recalculation of their drafts reads them: the approved ones without what no
    // draft's calculation reads (components, deductions, the other results) unless a path that reads those may
    // run (absences, a contract ending, deductions), or the whole items when SetWholeCalculationItems is on.
    TPayrollItems DraftCalculationItems(qint32 APersonId, bool AWithAbsences);
    // SQLite: the person's items with just those columns; tells whether an approved one has deductions and,
    // when there is an item, whether the person has any bill.
    TPayrollItems ItemsForDraftCalculation(qint32 APersonId, bool& AApprovedDeductions, bool* AHasBills = nullptr);
    // SQLite: the approved items' rows as ItemsForDraftCalculation reads them, kept between operations under the
    // mark of approved lists they were read with (a write of an approved list, its items or their deductions on
    // any connection changes it); a person's other items are read each time.
    struct TKeptApprovedRows;
    std::shared_ptr<TKeptApprovedRows> FKeptApproved;
    // While a list change reads its persons' items before the change: the mark read in its transaction (empty:
    // nothing is kept).
    QString FApprovedMark;
    QString ReadApprovedMark();
    // Within the approval of list APayrollId, after its writes: the items kept under AMarkBefore were approved
    // before and none of them changed (the write lock was held), so they stay kept under the mark now.
    void KeepApprovedAfterApproval(const QString& AMarkBefore, qint32 APayrollId);
    // While a change of lists and items recalculates: each person's items as ItemsForDraftCalculation read them
    // before it. When the change wrote rows (only drafts), the approved ones stand and the drafts are those read
    // then and any item added after AddedAfter (the last item id handed out before the change).
    struct TItemsBeforeChange {
        TPayrollItems Items;
        bool Written = false;
        qint64 AddedAfter = 0;
    };
    QHash<qint32, TItemsBeforeChange>* FItemsBeforeChange = nullptr;
    friend class TWageHistoryRepository;
    friend class TWageHistoryMonthBatch;
    // The person's draft items only (no bills), under RecalculatePerson's or an approval's authority.
    void RecalculateItems(qint32 APersonId, TDateTime AFromDate);
    // AChange and the persons recalculated (from AFromDate's year, 0 all) in one transaction, refused when an
    // approved list's results move; under the authority of the write that calls it, which checked its right
    // first: the payroll's own writes and those of the component catalogue and the bonuses.
    // What a guarded change writes. ListsAndItems: only payroll lists and their items (the recalculation adds
    // the drafts and bills), so every other input of an approved item stays as it was.
    enum class TGuardedWrites { Any, ListsAndItems };
    void ChangeAndRecalculate(const QList<qint32>& APersons, const std::function<void()>& AChange, TDateTime AFromDate = 0,
                              TGuardedWrites AWrites = TGuardedWrites::Any);
    // ADeletes run in turn with AId as their :id, as one ChangeAndRecalculate of APersons.
    void DeleteAndRecalculate(qint32 AId, std::initializer_list<const char*> ADeletes, const QList<qint32>& APersons,
                              TDateTime AFromDate = 0, TGuardedWrites AWrites = TGuardedWrites::Any);
    // DeleteAndRecalculate of a record AStored reads first and again under the write lock, so that another
    // station's change meanwhile counts: AStored gives the persons whose drafts follow, nothing when the
    // record is gone (nothing is deleted then), and throws when the record may not go.
    void DeleteStoredAndRecalculate(qint32 AId, const std::function<std::optional<QList<qint32>>()>& AStored,
                                    std::initializer_list<const char*> ADeletes, TGuardedWrites AWrites = TGuardedWrites::Any);
    // A change of lists and items: what ChangeAndRecalculate keeps of a person before it.
    // The approved items by id, day of payment and list only: nothing such a change writes touches them.
    struct TItemsBefore {
        struct TApprovedRow {
            qint32 Id = 0;
            TDateTime PaymentDate = 0;
            QString PayrollNumber;
        };
        std::vector<TApprovedRow> Approved;
        // The drafts' earliest day of payment (year x 100 + month); their rows only when an approved item is
        // paid in that month or later, since no approved item reads a draft paid after it.
        int EarliestDraftMonth = 0;
        bool DraftsRead = false;
        TPayrollItems Drafts;
        TContractBills Bills;
        // All the items as ItemsForDraftCalculation reads them (SQLite, no approved item with deductions).
        std::optional<TPayrollItems> ForDrafts;
    };
    TItemsBefore ItemsBefore(qint32 APersonId);
    // The earliest payment month of a draft among the items the person's recalculation read (the change's
    // new and moved items among them); INT_MAX when it read none.
    struct TDraftFloor {
        bool Read = false;
        int Month = 0;
    };
    TDraftFloor* FDraftFloor = nullptr;
    // An approved item reads only the items and bills paid in its payment month or before: the months before
    // the earliest one the change wrote keep their results, and only the later ones are compared.
    void CheckApprovedFrom(qint32 APersonId, const TItemsBefore& ABefore, const TDraftFloor& AFloor);
    // The approved items' results (salaries, taxes) before a guarded change, and the check after it.
    TApprovedResults ApprovedResults(qint32 APersonId);
    // The results of AItems' approved items paid in AFromMonth (year x 100 + month) or later.
    TApprovedResults ApprovedResultsOf(const TPayrollItems& AItems, const TContractBills& ABills, int AFromMonth);
    // EPayrollError naming the approved list whose item's results the change altered.
    void CheckApprovedResults(qint32 APersonId, const TApprovedResults& ABefore);
    friend class TPayComponentCatalog;
    friend class TPayrollBonusRepository;
    friend class TPayrollBillDeductions;
    // Under an SQL condition over c (and w, the person) whose named parameters are integers; by day, then id.
    TPpkMembers QueryPpkMembers(const QString& ACondition, const QStringList& AParamNames, const QList<qint32>& AParamValues);
    // Over t (and w); AWithSums adds what each title withheld. By kind, order, day and id.
    TDeductionTitles QueryDeductionTitles(const QString& ACondition, const QStringList& AParamNames, const QList<qint32>& AParamValues,
                                          bool AWithSums);

    // The person of the company, then AChange and the person's drafts from 1 January of AFirstDay's year.
    void ChangeWorkTime(qint32 ACompanyId, qint32 APersonId, TDateTime AFirstDay, const std::function<void()>& AChange);
    // Refused when the day lies in the payroll month of an approved item.
    void CheckApprovedWorkTimeMonth(const TPayrollItems& AItems, TDateTime ADay);
    TWorkTimeCard WorkTimeCardFor(qint32 APersonId, int AYear, int AMonth, const TAbsenceDays& ADays);
    // The schedule's hours, work days, overtime and night hours of the item's month.
    void PrepareScheduleInput(TPayrollPrepareInput& AInput, const TPayrollItem& AItem, const TEmploymentContract& AContract,
                              const TAbsenceDays& ADays);
    QList<qint32> PayrollPersons(qint32 APayrollId);
    // The rows changed: 0 when the list is not in AFrom.
    int SetPayrollStatus(qint32 AId, TPayrollStatus AFrom, TPayrollStatus ATo, const QString& AUser);
    // The list of a write on its items: AMissing when there is none, refused when approved.
    TPayroll DraftPayroll(qint32 APayrollId, const QString& AMissing);
    // ABody with the list in a write transaction, the list found a draft first and again under the write lock.
    void InDraftPayrollWrite(qint32 APayrollId, const QString& AMissing, const std::function<void(const TPayroll&)>& ABody);
    // ABody in one write transaction, the hook of the tests first: the list's state is read again under the
    // write lock, so a list approved on another station meanwhile is refused there.
    void InWriteTransaction(const std::function<void()>& ABody);
    // Within one recalculation run the statutory values of a day are asked once: nothing the run writes
    // changes them. Outside a run every call asks the provider.
    class TRecalcRun {
    public:
        explicit TRecalcRun(TPayrollRepository& ARepo);
        ~TRecalcRun();
        TRecalcRun(const TRecalcRun&) = delete;
        TRecalcRun& operator=(const TRecalcRun&) = delete;

    private:
        TPayrollRepository& FRepo;
    };
    TPayrollRates RatesOnDay(TDateTime ADay);
    // PayerPays of BenefitsPayer, asked once per company and year within a recalculation run.
    bool PayerPaysBenefitsIn(qint32 ACompanyId, int AYear);
    TAbsences QueryAbsences(const QString& ACondition, const QString& AParam, qint32 AValue);
    // Every absence of the person by first day, then id.
    TAbsences PersonAbsences(qint32 APersonId);
    // The person from the company reads when they hold it, else from the register.
    bool FindPayrollPerson(qint32 APersonId, TContractPerson& APerson);
    QList<TWageHistoryMonth> WageHistoryOf(qint32 APersonId);

public:
    // What the company reads hold; named here for their helpers.
    struct TCompanyReadMemo;

private:
    // The company reads when they hold the person.
    TCompanyReadMemo* ReadsOf(qint32 APersonId) const;
    // What the company reads hold for a person (or contract) of their company; nothing without them.
    std::optional<TEmploymentContracts> KeptContracts(qint32 APersonId);
    std::optional<TEmploymentChanges> KeptChanges(qint32 AContractId);
    std::optional<TPayrollItems> KeptItems(qint32 APersonId);
    std::optional<TAbsences> KeptAbsences(qint32 APersonId);
    // All the company's absences when the company reads hold them, in the order of their start and id.
    std::optional<TAbsences> KeptCompanyAbsences(qint32 ACompanyId);
    std::optional<TPayrollOpenings> KeptOpenings(qint32 APersonId);
    std::optional<TLeaveAdjustments> KeptAdjustments(qint32 APersonId);
    // The person's planned days from AFrom to ATo when the company reads hold them: the days of the span of the
    // company's absences, read for all its persons at once.
    std::optional<TScheduleDays> KeptSchedule(qint32 APersonId, TDateTime AFrom, TDateTime ATo);
    QHash<qint32, TScheduleDays> CompanySchedules(qint32 ACompanyId, TDateTime AFrom, TDateTime ATo);
    // The company's contracts and persons (inactive ones too) as the company reads hold them; nullptr without.
    const TEmploymentContracts* KeptCompanyContracts(qint32 ACompanyId);
    const TContractPersons* KeptCompanyPersons(qint32 ACompanyId) const;
    TEmploymentContracts ReadCompanyContracts(qint32 ACompanyId, qint32 APersonId = 0);
    std::optional<TLeaveAdjustments> KeptCompanyAdjustments(qint32 ACompanyId, int AYear);
    TLeaveAdjustments ReadLeaveAdjustments(qint32 ACompanyId, qint32 APersonId, int AYear);
    void ChangeAbsence(TAbsence& AAbsence, qint32 ARemoveId, const QString& AUser);
    void CheckApprovedAbsenceDays(const TPayrollItems& AItems, const TAbsenceDays& ABefore, const TAbsenceDays& AAfter);
    void NotifyAbsenceChange(bool ADeleted, const TAbsence& ABefore, const TAbsence& AAfter, const QString& AUser);
    // The bases and daily amounts of the benefit days, the last step of the day pipeline.
    void ApplyBenefitBases(TAbsenceDays& ADays, const TAbsences& AAbsences, const TPayrollItems& AItems,
                           const TEmploymentContracts& AContracts);
    int ContractItemCount(qint32 AContractId);
    // The person's recalculation as part of a contract's write, under its authority.
    void RecalculateCausedBy(qint32 APersonId, TDateTime AFromDate = 0);

    TDbConnection* FConnection;
    // The providers' components of a stored item by (item, main), kept while RecalculateItems runs its two
    // passes: nothing is written between them, so the providers would answer the same.
    QHash<QPair<qint32, bool>, TPayComponents>* FProviderMemo = nullptr;
    TCompanyReadMemo* FCompanyReads = nullptr;
    // What the calculations of one person's approved items read, while ApprovedResults runs: nothing is
    // written meanwhile, and each approved month would read the same again.
    struct TApprovedReads {
        QHash<qint32, std::optional<TEmploymentContract>> Contracts;
        QHash<qint32, std::optional<TContractPerson>> Persons;
        QHash<qint32, TPersonStatements> Statements;
        QHash<qint32, TPayrollOpenings> Openings;
        QHash<QPair<qint32, qint32>, TEmploymentContracts> PersonContracts;
        QHash<QPair<qint32, QString>, TAbsences> Absences;
    };
    TApprovedReads* FApprovedReads = nullptr;
    struct TNumbering {
        QString Table, Prefix, Suffix;
        qint32 CompanyId = 0;
        qint64 Largest = 0;
    };
    std::unique_ptr<std::vector<TNumbering>> FNumbering;
    TRecalcGathering* FRecalcGathering = nullptr;
    void NumberSaved(const char* ATable, qint32 ACompanyId, const QString& ANumber);
    bool FindCalcPerson(qint32 APersonId, TContractPerson& APerson);
    TPersonStatement CalcStatementOn(qint32 APersonId, TDateTime ADay);
    bool FIsSqlServer;
    std::unique_ptr<TCivilContractRepository> FPersons;
    IPayrollRatesProviderPtr FRates;
    IPayrollPostingPtr FPosting;
    IPayrollAbsenceNotifyPtr FAbsenceNotify;
    TPayrollClockFunc FClock;
    std::function<void()> FBeforeWriteTransaction;
    bool FWholeApprovedCheck = false;
    bool FWholeCalculationItems = false;
    int FRunDepth = 0;
    QHash<qint64, TPayrollRates> FRunRates;
    QHash<qint64, bool> FRunPayer;
    // The company of a person whose bills a run read.
    QHash<qint32, qint32> FRunPersonCompany;
    // The PPK data and deduction titles of the calculation, read once a company or person within a run;
    // ChangeAndRecalculate, through which every write of them goes, forgets them after its change.
    struct TRunPersonData {
        TPpkMembers Members;
        TDeductionTitles Titles;
        TPpkExclusions RefundsNotKept;
        TPpkExclusions RefundSources;
    };
    TPpkSettingsList RunPpkSettings(qint32 ACompanyId);
    TRunPersonData RunPersonData(qint32 ACompanyId, qint32 APersonId);
    void ForgetRunPpk();
    QHash<qint32, TPpkSettingsList> FRunPpkSettings;
    QHash<qint32, TRunPersonData> FRunPersonData;
};
