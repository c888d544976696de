#pragma once
// The parental data of a company's employees (children, pregnancies, breastfeeding periods, consents) in
// their four tables, and what the labour code's protections answer on them: the status and checks of a
// day, consent warnings, breastfeeding breaks and the breaks kept on a recorded working-time day. No
// state of its own: every call reads through the payroll repository's connection, clock and persons.

#include "payroll/model/uCivilContract.h"
#include "payroll/model/uParentalRights.h"
#include "payroll/model/uWorkTimeRecord.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>

class TDbConnection;
class TDbQuery;
class TPayrollRepository;
struct TEmploymentContract;
struct TPayrollItem;

// The breastfeeding breaks of one day (art. 187 KP).
struct TBreastfeedingBreaks {
    TDateTime Date = 0;
    bool HasContract = false;
    qint32 WorkTimeNumerator = 0;
    qint32 WorkTimeDenominator = 0;
    qint32 DayMinutes = 0;
    bool FromSchedule = false;
    qint32 Children = 0;
    bool Combined = false;
    qint32 Count = 0;
    qint32 BreakLength = 0;
    qint32 Minutes = 0;

    QString Text() const;
};

// Step 28 of module "Place": the four tables with their indexes and the breaks column of ewidencja_dzien.
void CreateParentalRightsSchema(TDbConnection& AConnection);

class TParentalRightsRepository {
public:
    // EArgumentNilException without a payroll repository.
    explicit TParentalRightsRepository(TPayrollRepository* APayroll);

    TPayrollRepository& Payroll() const { return *FPayroll; }

    // ---- the records ------------------------------------------------------------------------------------
    // Persons with a contract or a parental record in the company, inactive cards too; by name, then id.
    TContractPersons Employees(qint32 ACompanyId);
    // APersonId 0: every person of the company. Each list sorted as its Get… gives it.
    TParentalData GetData(qint32 ACompanyId, qint32 APersonId);
    // All records of the person in the person's company; empty for a person not found.
    TParentalData PersonData(qint32 APersonId);

    // By person name (Polish, case ignored), then children by birth date and the periods latest first, then id.
    TEmployeeChildren GetChildren(qint32 ACompanyId, qint32 APersonId);
    TPregnancyPeriods GetPregnancies(qint32 ACompanyId, qint32 APersonId);
    TBreastfeedingPeriods GetBreastfeedings(qint32 ACompanyId, qint32 APersonId);
    TParentalConsents GetConsents(qint32 ACompanyId, qint32 APersonId);

    // Id 0 reads nothing; not found gives false and an empty record.
    bool FindChild(qint32 AId, TEmployeeChild& AChild);
    bool FindPregnancy(qint32 AId, TPregnancyPeriod& APeriod);
    bool FindBreastfeeding(qint32 AId, TBreastfeedingPeriod& APeriod);
    bool FindConsent(qint32 AId, TParentalConsent& AConsent);

    // Normalised, checked and written in one transaction, then read back into the record. Rights of
    // EMPLOYMENT_CONTRACTS: "dodawanie" for a new record, "edycja" for a stored one.
    void SaveChild(TEmployeeChild& AChild, const QString& AUser);
    void SavePregnancy(TPregnancyPeriod& APeriod, const QString& AUser);
    void SaveBreastfeeding(TBreastfeedingPeriod& APeriod, const QString& AUser);
    void SaveConsent(TParentalConsent& AConsent, const QString& AUser);

    // A record that is not there is nothing to delete. Right "kasowanie" of EMPLOYMENT_CONTRACTS.
    void DeleteChild(qint32 AId);
    void DeletePregnancy(qint32 AId);
    void DeleteBreastfeeding(qint32 AId);
    void DeleteConsent(qint32 AId);

    // "dane uprawnień rodzicielskich (dzieci, zgody)", or empty; counts rows of every company and code.
    static QString PersonUsage(TDbConnection& AConnection, qint32 APersonId);

    // ---- protections --------------------------------------------------------------------------------------
    TParentalStatus StatusOn(qint32 APersonId, TDateTime ADate);
    TParentalViolations CheckWorkDay(qint32 APersonId, const TParentalWorkDay& ADay);
    QString TripConsentWarning(qint32 APersonId, TDateTime AFrom, TDateTime ATo);
    QString ExtraHoursConsentWarning(qint32 APersonId, TDateTime ADate);
    // Reads nothing without overtime or night minutes.
    QStringList PayrollWarnings(qint32 APersonId, TDateTime AFrom, TDateTime ATo, int AOvertimeMinutes, int ANightMinutes);

    // ---- breastfeeding breaks -----------------------------------------------------------------------------
    // The day's working minutes: the contract covering it by its norm and work time, replaced by the
    // person's schedule day when there is one; 0 without a contract.
    int WorkDayMinutes(qint32 APersonId, TDateTime ADate, bool& AFromSchedule, bool& AHasContract, int& ANumerator, int& ADenominator);
    TBreastfeedingBreaks BreaksFor(qint32 APersonId, TDateTime ADate, int AChildren, bool ACombined);
    // By the breastfeeding period of the day; only Date without one.
    TBreastfeedingBreaks BreastfeedingBreaks(qint32 APersonId, TDateTime ADate);

    // ---- the recorded day's breaks ------------------------------------------------------------------------
    // 0 without a recorded day.
    int RecordBreaks(qint32 APersonId, TDateTime ADate);
    // The breaks of a recorded day and the person's drafts recalculated, in one transaction.
    void SaveRecordBreaks(qint32 APersonId, TDateTime ADate, int AMinutes);
    // The day through the payroll store, then its breaks, as one unit; ARecord untouched on a failure.
    void SaveWorkRecord(TWorkRecordDay& ARecord, const QString& AUser);

private:
    template <typename T>
    QList<T> SelectRows(qint32 ACompanyId, qint32 APersonId, qint32 AId);
    template <typename T>
    QList<T> SortedRows(qint32 ACompanyId, qint32 APersonId);
    template <typename T>
    bool FindRow(qint32 AId, T& ARecord);
    template <typename T>
    void SaveRecord(T& ARecord, const QString& AUser);
    template <typename T>
    void DeleteRecord(qint32 AId);
    qint32 SaveRow(const QString& ATable, qint32 AId, const QStringList& AColumns, const std::function<void(TDbQuery&)>& ABind,
                   const QString& AUser);
    void InTransaction(const std::function<void()>& ABody);
    // The person card of the record's company; a woman's for a pregnancy or breastfeeding (AWord).
    void CheckPerson(qint32 ACompanyId, qint32 APersonId, const QString& AWord);
    qint32 PersonCompanyId(qint32 APersonId);
    void CheckRecordBreaks(qint32 APersonId, TDateTime ADay, int AStored, int AMinutes);
    void UpdateRecordBreaks(qint32 APersonId, TDateTime ADay, int AMinutes);
    TDateTime Today() const;

    TPayrollRepository* FPayroll;
};

// The breastfeeding day function of a work-time card: children of the first period (in the given order)
// covering the day, and the minutes recorded on it.
TBreastfeedingDayFunc BreastfeedingFunc(const TBreastfeedingPeriods& APeriods, const QList<QPair<TDateTime, int>>& ADays);
// The payroll storage's breastfeeding provider: nothing before the tables exist or for a person with
// neither periods nor recorded breaks.
TBreastfeedingDayFunc ParentalBreastfeedingProvider(TPayrollRepository& APayroll, qint32 APersonId, TDateTime AFrom, TDateTime ATo);
// The item warnings "UprawnieniaRodzicielskie": the protections against the item's overtime and night hours.
QStringList ParentalItemWarnings(TPayrollRepository& APayroll, const TPayrollItem& AItem, const TEmploymentContract& AContract);
