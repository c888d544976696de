#pragma once
// The medical duty store over the payroll repository's connection: the company's duty pay settings, the duty
// and readiness schedule, the medical norm periods of contracts and the opt-out consents, each save checked
// before its one transaction and followed there by the recalculation of the person's draft payroll items;
// and the pay of a contract's month, of one duty and its night hours. Holds no data between calls.
//
// Saves need the right "dodawanie" (a new row) or "edycja" (a stored one) of EMPLOYMENT_CONTRACTS, deletes
// "kasowanie"; reads check nothing, the payroll calculation reads through here under its own authority.
// A copy changed meanwhile raises EPayrollConflictError.

#include "payroll/medical/uMedicalDuty.h"
#include "payroll/model/uCivilContract.h"
#include "payroll/model/uPayroll.h"
#include "payroll/model/uWorkTimeRecord.h"
#include "payroll/storage/uPayrollModuleRows.h"

#include <QString>
#include <QStringList>
#include <functional>

class TDbConnection;
class TDbQuery;
class TDbRow;
class TPayrollRepository;

// Steps 30 and 31 of module "Place", registered once per process.
void RegisterMedicalDutyMigrations();
void CreateMedicalDutyTables(TDbConnection& AConnection);
// Readiness entries and readiness pay; rows stored before it become duties.
void AddMedicalStandby(TDbConnection& AConnection);

// The steps, then the person-usage check and the component provider "DyzuryMedyczne", then the daily norm,
// duty minutes and night hours of the payroll; hooks counted, the steps once per process.
void RegisterMedicalDutyModule();
// Removes the hooks after as many calls as RegisterMedicalDutyModule had; the steps stay.
void UnregisterMedicalDutyModule();

class TMedicalDutyRepository : public TPayrollModuleStore {
public:
    // EArgumentNilException without a payroll repository.
    explicit TMedicalDutyRepository(TPayrollRepository* APayroll);

    const TMedicalParentalCheckFunc& ParentalCheck() const { return FParentalCheck; }
    void SetParentalCheck(TMedicalParentalCheckFunc AValue) { FParentalCheck = std::move(AValue); }

    // Persons with an employment contract of the company, by name (case ignored), then id.
    TContractPersons Employees(qint32 ACompanyId);

    // The defaults without a row; the night window is always the company's HR night.
    TMedicalDutySettings GetSettings(qint32 ACompanyId);
    void SaveSettings(TMedicalDutySettings& ASettings, const QString& AUser);

    // Days 0: open; APersonId 0: every person. By start, person name, id.
    TMedicalDuties GetDuties(qint32 ACompanyId, TDateTime AFirst, TDateTime ALast, qint32 APersonId);
    bool FindDuty(qint32 AId, TMedicalDuty& ADuty);
    void SaveDuty(TMedicalDuty& ADuty, const QString& AUser);
    void DeleteDuty(qint32 AId);

    // By person name, the latest period first, then id.
    TMedicalEmployees GetMedicalEmployees(qint32 ACompanyId, qint32 APersonId);
    bool FindMedicalEmployee(qint32 AId, TMedicalEmployee& APeriod);
    void SaveMedicalEmployee(TMedicalEmployee& APeriod, const QString& AUser);
    void DeleteMedicalEmployee(qint32 AId);
    bool MedicalNormOn(qint32 AContractId, TDateTime ADate, TMedicalEmployee& APeriod);

    TMedicalOptOuts GetOptOuts(qint32 ACompanyId, qint32 APersonId);
    bool FindOptOut(qint32 AId, TMedicalOptOut& AConsent);
    void SaveOptOut(TMedicalOptOut& AConsent, const QString& AUser);
    void DeleteOptOut(qint32 AId);

    // The first contract of the person (in the payroll's order) in force on the day.
    bool ContractOn(qint32 APersonId, TDateTime ADate, TEmploymentContract& AContract);

    // ---- pay ----
    // The terms on the month's last day (or the contract's earlier end) over the month's norm hours scaled to
    // the contract's daily norm.
    Currency HourlyRateFor(const TEmploymentContract& AContract, int AYear, int AMonth);
    // Entries dated in the month that belong to the contract, by their own contract or the one in force.
    TMedicalDuties ContractDuties(const TEmploymentContract& AContract, int AYear, int AMonth);
    TMedicalDutyPay MonthPay(const TEmploymentContract& AContract, int AYear, int AMonth);
    TMedicalDutyPay DutyPay(const TMedicalDuty& ADuty, const TMedicalDutySettings& ASettings);
    // Night minutes of the month's duties as hours to the hundredth.
    Currency NightHoursFor(const TEmploymentContract& AContract, int AYear, int AMonth);

    // ---- payroll link ----
    // The month's duty and readiness components of the contract's main item.
    TPayComponents PayrollComponents(const TPayrollItem& AItem, const TEmploymentContract& AContract, bool AMain);
    // Weekly average, rest and parental checks of every person with duties from AFrom to ATo (APersonId 0: all),
    // each over the whole settlement periods the range touches.
    TMedicalViolations Check(qint32 ACompanyId, TDateTime AFrom, TDateTime ATo, qint32 APersonId);
    // "dane dyżurów medycznych (...)" or empty.
    static QString PersonUsage(TDbConnection& AConnection, qint32 APersonId);
    // The parental-rights check over this payroll repository; none without the pregnancy table.
    TMedicalParentalCheckFunc DefaultParentalCheck();

    // The payroll's hooks; they run under the payroll calculation's authority and check no right.
    static TPayComponents PayrollComponentsProvider(TPayrollRepository& APayroll, const TPayrollItem& AItem,
                                                    const TEmploymentContract& AContract, bool AMain);
    static int DailyNormProvider(TPayrollRepository& APayroll, qint32 AContractId, TDateTime ADay);
    static TDutyDayFunc DutyMinutesProvider(TPayrollRepository& APayroll, qint32 APersonId, TDateTime AFrom, TDateTime ATo);
    static Currency NightHoursProvider(TPayrollRepository& APayroll, const TPayrollItem& AItem, const TEmploymentContract& AContract,
                                       bool AMain);

private:
    using TRowReader = std::function<void(const TDbRow&)>;
    void SelectRows(const QString& ATable, qint32 AId, qint32 ACompanyId, qint32 APersonId, const QString& AExtra,
                    const std::function<void(TDbQuery&)>& ABind, const TRowReader& AReader);
    // False and an empty record for id 0 or a row not there.
    template <class T>
    bool FindRow(const QString& ATable, qint32 AId, T& ARecord, T (*AReader)(const TDbRow&));
    TContractPerson RequirePerson(qint32 ACompanyId, qint32 APersonId);
    void RequireContractOf(qint32 AContractId, qint32 APersonId, TEmploymentContract& AContract);
    void RequireOpenMonth(qint32 APersonId, TDateTime ADate);

    TMedicalParentalCheckFunc FParentalCheck;
};
