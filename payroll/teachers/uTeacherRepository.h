#pragma once
// The teachers' store over the payroll repository's connection: teacher data of employment contracts, weekly
// timetables with their lessons, the company's days without classes, realisation entries and ad-hoc
// substitutions. Every save checks before its one transaction, which holds the write and the recalculation of
// each person concerned; the stored record is read back after the commit. Holds no data between calls.
//
// Saves need the right "dodawanie" (a new row) or "edycja" (a stored one) of EMPLOYMENT_CONTRACTS, deletes
// "kasowanie"; reads check nothing. A copy changed meanwhile raises EPayrollConflictError.

#include "payroll/model/uPayroll.h"
#include "payroll/storage/uPayrollModuleRows.h"
#include "payroll/teachers/uTeacher.h"

#include <QString>
#include <QStringList>
#include <functional>

class TDbConnection;
class TDbQuery;
class TDbRow;
class TPayrollRepository;

// Steps 32 and 36 of module "Place", registered once per process.
void RegisterTeacherMigrations();
void CreateTeacherTables(TDbConnection& AConnection);
// Kinds of days without classes, lessons of a plan, the time and consent of a substitution.
void UpdateTeacherTables(TDbConnection& AConnection);

// The steps, then the person-usage check and the component provider "Nauczyciele" and the three leave rules;
// hooks counted, the steps once per process.
void RegisterTeacherModule();
// Removes the hooks after as many calls as RegisterTeacherModule had; the steps stay.
void UnregisterTeacherModule();

class TTeacherRepository : public TPayrollModuleStore {
public:
    // EArgumentNilException without a payroll repository.
    explicit TTeacherRepository(TPayrollRepository* APayroll);


    // Every employment contract of the company.
    TEmploymentContracts Contracts(qint32 ACompanyId);

    // AContractId 0: all. By person name, contract, start, id.
    TTeacherContracts GetTeachers(qint32 ACompanyId, qint32 AContractId);
    // All rows of the contract, of any company, unsorted; none before the tables exist.
    TTeacherContracts ContractTeachers(qint32 AContractId);
    bool FindTeacher(qint32 AId, TTeacherContract& ATeacher);
    // By person name, contract, the newest plan first, id; with their lessons.
    TTeacherPlans GetPlans(qint32 ACompanyId, qint32 AContractId);
    bool FindPlan(qint32 AId, TTeacherPlan& APlan);
    // Every period sharing a day with AFrom..ATo (0: open), by start and id.
    TTeacherFreeDays GetFreeDays(qint32 ACompanyId, TDateTime AFrom, TDateTime ATo);
    bool FindFreeDay(qint32 AId, TTeacherFreeDay& ADay);
    // ATo included; by date, person name, id.
    TTeacherEntries GetEntries(qint32 ACompanyId, TDateTime AFrom, TDateTime ATo, qint32 AContractId);
    bool FindEntry(qint32 AId, TTeacherEntry& AEntry);
    TTeacherSubstitutions GetSubstitutions(qint32 ACompanyId, TDateTime AFrom, TDateTime ATo, qint32 AContractId);
    bool FindSubstitution(qint32 AId, TTeacherSubstitution& ASubstitution);

    // The pay-month offset of the row in force latest in the day's month: 0, 1, or -1 without one.
    static int PayMonthOffsetIn(const TTeacherContracts& ARows, TDateTime ADay);

    void SaveTeacher(TTeacherContract& ATeacher, const QString& AUser);
    void DeleteTeacher(qint32 AId);
    void SavePlan(TTeacherPlan& APlan, const QString& AUser);
    void DeletePlan(qint32 AId);
    void SaveFreeDay(TTeacherFreeDay& ADay, const QString& AUser);
    void DeleteFreeDay(qint32 AId);
    void SaveEntry(TTeacherEntry& AEntry, const QString& AUser);
    void DeleteEntry(qint32 AId);
    void SaveSubstitution(TTeacherSubstitution& ASubstitution, const QString& AUser);
    void DeleteSubstitution(qint32 AId);

    // ---- monthly settlement ----
    // Everything one month of the contract needs from the stores.
    TTeacherMonthInput MonthInput(const TEmploymentContract& AContract, int AYear, int AMonth);
    // Zero throughout for a contract not there.
    TTeacherMonth Month(qint32 AContractId, int AYear, int AMonth);
    // Months with teacher data of the company's contracts, by person name, then contract.
    TTeacherMonths CompanyMonth(qint32 ACompanyId, int AYear, int AMonth);
    // The extra hours and substitutions the item's payroll pays: of the month before for teachers paid in
    // arrears, of the item's own month for the others; only for a main item.
    TPayComponents PayrollComponents(const TPayrollItem& AItem, const TEmploymentContract& AContract, bool AMain);
    // The payroll's hook: a repository per call, under the payroll calculation's authority.
    static TPayComponents PayrollComponentsProvider(TPayrollRepository& APayroll, const TPayrollItem& AItem,
                                                    const TEmploymentContract& AContract, bool AMain);

    // ---- holiday leave ----
    // The company's periods of school holidays sharing a day with AFrom..ATo.
    TTeacherFreeDays GetHolidays(qint32 ACompanyId, TDateTime AFrom, TDateTime ATo);
    TTeacherHolidayInput HolidayInput(qint32 ACompanyId, qint32 APersonId, TDateTime AFrom, TDateTime ATo);
    TTeacherHolidayYear HolidayYear(qint32 ACompanyId, qint32 APersonId, int AYear);
    // One row per person with holiday leave in the holidays AFreeDayId; empty for a day that is not holidays.
    TTeacherHolidayRows HolidayPreview(qint32 ACompanyId, qint32 AFreeDayId);
    // Every free range of the preview as an annual-leave absence, each saved by itself: a refused one is listed
    // in Errors and the others stay.
    TTeacherHolidayApply ApplyHolidayLeave(qint32 ACompanyId, qint32 AFreeDayId, const QString& AUser);
    // The holiday-work warning of the year, or empty.
    QString HolidayWorkWarning(qint32 ACompanyId, qint32 APersonId, int AYear);

    // ---- leave pay ----
    // All teacher data rows of the person, of every company; none before the tables exist.
    TTeacherContracts PersonTeachers(qint32 APersonId);
    // The months of the school year before the day's month, with the rate of the day's month.
    TTeacherLeaveAverages LeaveAverages(qint32 AContractId, TDateTime ADate);
    Currency LeaveVariablePay(qint32 AContractId, TDateTime ADate);

    // A substitution in the teacher's own planned lesson, or empty.
    QString SubstitutionWarning(const TTeacherSubstitution& ASubstitution);
    // The parental-rights consent warning of extra work; empty without the consents table.
    QString ExtraHoursConsentWarning(qint32 APersonId, TDateTime ADate);
    // "dane nauczyciela (...)" or empty.
    static QString PersonUsage(TDbConnection& AConnection, qint32 APersonId);

private:
    using TRowReader = std::function<void(const TDbRow&)>;
    struct TIntParam {
        QString Name;
        qint32 Value;
    };
    void SelectRows(const QString& ATable, const QString& ACondition, const QList<TIntParam>& AParams, const TRowReader& AReader,
                    TDateTime AFrom = 0, TDateTime ATo = 0, const QString& ADateColumn = {});
    template <class T>
    bool FindRow(const QString& ATable, qint32 AId, T& ARecord, T (*AReader)(const TDbRow&));
    void LoadLessons(TTeacherPlans& APlans);
    void SaveLessons(qint32 APlanId, const TTeacherLessons& ALessons);

    // AEntries: the company's entries of AFrom..ATo when the caller has them, else read here.
    TTeacherHolidayInput HolidayInputOf(qint32 ACompanyId, qint32 APersonId, TDateTime AFrom, TDateTime ATo, const TTeacherEntries* AEntries);
    TEmploymentContract RequireContract(qint32 ACompanyId, qint32 APersonId, qint32 AContractId);
    void RequireTeacherOn(qint32 AContractId, TDateTime ADay);
    // Refuses a change of AFrom..ATo (ATo 0: open) that touches a month paid on an approved payroll of the contract.
    void RequireOpenMonths(const TEmploymentContract& AContract, const TTeacherContracts& ARows, TDateTime AFrom, TDateTime ATo);
    // The approved-months check of a dated row's contract, when the contract still exists.
    void RequireOpenDay(qint32 AContractId, TDateTime ADay);
    // The persons of teacher data overlapping AFrom..ATo, each once, after the check of their months.
    QList<qint32> FreeDayPersons(qint32 ACompanyId, TDateTime AFrom, TDateTime ATo);
};
