#pragma once
// The bonus store: the company's bonus types with their thresholds, the bonuses granted to employees and the
// sales register with its import from a file. Works through the payroll repository (its connection, persons,
// clock, lists and the recalculation); guards every change against approved payroll lists and recalculates
// the persons concerned in the same transaction. Every write asks the session user's right on the payroll
// lists first.

#include "payroll/additions/uPayrollBonus.h"
#include "payroll/additions/uPayrollJubilee.h"
#include "payroll/model/uCivilContract.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <functional>

class TPayrollRepository;
class TDbConnection;
class TDbQuery;

class TPayrollBonusRepository {
public:
    // EArgumentNilException without the payroll repository.
    explicit TPayrollBonusRepository(TPayrollRepository* APayroll);
    TPayrollRepository& Payroll() const { return *FPayroll; }

    TBonusTypes GetBonusTypes(qint32 ACompanyId, bool AActiveOnly);
    bool FindBonusType(qint32 AId, TBonusType& AType);
    void SaveBonusType(TBonusType& AType, const QString& AUser);
    void DeleteBonusType(qint32 AId);

    // AYear 0: every year; APersonId 0: every person.
    TBonusGrants GetBonusGrants(qint32 ACompanyId, qint32 AYear, qint32 APersonId);
    bool FindBonusGrant(qint32 AId, TBonusGrant& AGrant);
    void SaveBonusGrant(TBonusGrant& AGrant, const QString& AUser);
    // All or nothing; gives the number saved.
    int GrantToGroup(const TBonusGrant& AGrant, const QList<qint32>& APersonIds, const QString& AUser);
    void DeleteBonusGrant(qint32 AId);
    // The grant as it stands in the dialog, neither normalised nor read back.
    TBonusComputation GrantComputation(const TBonusGrant& AGrant);
    Currency GrantAmount(const TBonusGrant& AGrant);

    // Zero dates and person 0 set no condition; entries overlapping the period.
    TBonusSalesList GetSales(qint32 ACompanyId, TDateTime AFrom, TDateTime ATo, qint32 APersonId);
    bool FindSales(qint32 AId, TBonusSales& ASales);
    void SaveSales(TBonusSales& ASales, const QString& AUser);
    void DeleteSales(qint32 AId);
    // Bad rows are reported, never raised; when any row is bad nothing is written.
    TBonusSalesImport ImportSales(qint32 ACompanyId, const QString& AText, const QString& AUser);
    Currency SalesTotal(qint32 APersonId, TDateTime AFrom, TDateTime ATo);

    // ---- seniority and jubilee awards ------------------------------------------------------------------
    // By years.
    TJubileeThresholds GetJubileeThresholds(qint32 ACompanyId);
    // Replaces the company's thresholds.
    void SaveJubileeThresholds(qint32 ACompanyId, const TJubileeThresholds& AThresholds, const QString& AUser);
    // 0: none.
    TDateTime GetSeniorityStart(qint32 APersonId);
    // ADate 0 removes the start; the person's draft items recalculated, a change of an approved one refused.
    void SaveSeniorityStart(qint32 ACompanyId, qint32 APersonId, TDateTime ADate, const QString& AUser);
    // APersonId 0: of every person of the company.
    TSeniorityPeriods GetSeniorityPeriods(qint32 ACompanyId, qint32 APersonId);
    void SaveSeniorityPeriod(TSeniorityPeriod& APeriod, const QString& AUser);
    void DeleteSeniorityPeriod(qint32 AId);
    TSeniority Seniority(qint32 APersonId, TDateTime ADate);
    // 0 without employment; AToday 0: today.
    TDateTime JubileeRightDate(qint32 APersonId, int AYears, TDateTime AToday);
    // What Seniority and JubileeRightDate give for one day, from one read of the person's records.
    struct TJubileeStanding {
        TSeniority Seniority;      // on the day
        TSeniority Prior;          // before the employment the awards count from
        TDateTime Employment = 0;  // its start; 0 without one
        TDateTime Start = 0;       // the day set by hand; 0 none
        TDateTime RightDate(int AYears) const { return Employment == 0 ? TDateTime(0) : Prior.RightDate(Employment, AYears); }
    };
    // AToday 0: today.
    TJubileeStanding JubileeStandingOn(qint32 APersonId, TDateTime AToday);
    // The standing of every person of the company with a contract or a start, by person id, from one read.
    QHash<qint32, TJubileeStanding> JubileeStandings(qint32 ACompanyId, TDateTime AToday);
    Currency MonthlySalaryOn(qint32 APersonId, TDateTime ADate);
    // The fixed allowances of the person's latest approved item up to the month.
    Currency FixedAllowancesOn(qint32 APersonId, TDateTime ADate);
    Currency JubileeBaseOn(qint32 APersonId, TDateTime ADate);
    bool GetJubileeWithAllowances(qint32 ACompanyId);
    void SaveJubileeWithAllowances(qint32 ACompanyId, bool AValue, const QString& AUser);
    // Awards due within AMonths months (and those up to 12 months overdue), with the employer's cost.
    TJubileeForecasts JubileeForecast(qint32 ACompanyId, TDateTime AToday, int AMonths);
    // Of the next 2 months; empty when nothing is due.
    QString JubileeReminder(qint32 ACompanyId, TDateTime AToday);
    // APersonId 0: of every person; with what was paid of them.
    TJubileeAwards GetJubileeAwards(qint32 ACompanyId, qint32 APersonId);
    void SaveJubileeAward(TJubileeAward& AAward, const QString& AUser);
    void DeleteJubileeAward(qint32 AId);

protected:
    // Shared with the jubilee awards.
    struct TPaidComponent {
        bool Found = false;
        Currency Amount;
        QString PayrollNumber;
        bool Approved = false;
    };
    TPaidComponent FindPaidComponent(TPayComponentKind AKind, qint32 ASourceId);
    void CheckPersonCompany(qint32 ACompanyId, qint32 APersonId);
    void CheckNotOnApprovedPayroll(TPayComponentKind AKind, qint32 ASourceId, const QString& AWhat);
    void CheckPayrollTarget(qint32 ACompanyId, qint32 APersonId, qint32 APayrollId, qint32& AYear, qint32& AMonth,
                            const QString& AWhat);
    bool FindGrantContract(qint32 APersonId, TDateTime ADate, TEmploymentContract& AContract);
    void Recalculate(const QList<qint32>& APersons);

private:
    // What seniority is counted from, by person: the contracts, the day set by hand, the earlier periods.
    struct TSeniorityBook {
        QHash<qint32, TEmploymentContracts> Contracts;
        QHash<qint32, TDateTime> Starts;
        QHash<qint32, TSeniorityPeriods> Periods;
    };
    // APersonId 0: every person of the company.
    TSeniorityBook ReadSeniorityBook(qint32 ACompanyId, qint32 APersonId);
    // The periods counted on the day (starts, ends; 0 open) and the start of the current employment.
    static void CountedPeriodsOf(const TSeniorityBook& ABook, qint32 APersonId, TDateTime ADate, QList<TDateTime>& AStarts,
                                 QList<TDateTime>& AEnds, TDateTime& AEmploymentStart);
    void CountedPeriodsOn(qint32 APersonId, TDateTime ADate, QList<TDateTime>& AStarts, QList<TDateTime>& AEnds, TDateTime& AEmploymentStart);
    static TJubileeStanding StandingOf(const TSeniorityBook& ABook, qint32 APersonId, TDateTime AToday);
    TJubileeAwards ReadJubileeAwards(const QString& ACondition, const QStringList& ANames, const QList<qint32>& AValues);
    void FillPaidAwards(qint32 ACompanyId, TJubileeAwards& AAwards);
    bool FindJubileeAward(qint32 AId, TJubileeAward& AAward);
    TBonusTypes QueryTypes(const QString& ACondition, const QString& AParam, qint32 AValue);
    TBonusGrants QueryGrants(const QString& ACondition, const QStringList& ANames, const QList<qint32>& AValues);
    TBonusSalesList QuerySales(const QString& ACondition, const std::function<void(TDbQuery&)>& ABind);
    void LoadThresholds(TBonusTypes& ATypes);
    void FillPaidGrants(qint32 ACompanyId, TBonusGrants& AGrants);
    // The person's grants of sales types: those that may use the register.
    TBonusGrants SalesGrants(qint32 APersonId);
    void CheckSalesNotUsed(qint32 APersonId, TDateTime AFirstDay, TDateTime ALastDay);
    void CheckSalesNotUsed(const TBonusGrants& AGrants, TDateTime AFirstDay, TDateTime ALastDay);
    void WriteSales(TBonusSales& ASales, const QString& AUser, TDateTime AAt);
    void SaveGrantIn(TBonusGrant& AGrant, const QString& AUser);

    TPayrollRepository* FPayroll;
};

// The person's sales in the period from the register, each entry by its share of days.
Currency BonusSalesTotal(TPayrollRepository& ARepository, qint32 APersonId, TDateTime AFirstDay, TDateTime ALastDay);
// The monthly pay of the terms: the salary, or for hourly pay the rate × the norm hours of the day's month ×
// the work time, to the ten-thousandth and then to the grosz.
Currency MonthlySalaryOfTerms(const TEmploymentTerms& ATerms, TDateTime ADay);
// The basic salary, the sales and the absence days of the grant gathered for ComputeBonus.
TBonusComputation ComputeBonusGrant(TPayrollRepository& ARepository, const TBonusType& AType, const TBonusGrant& AGrant,
                                    const TEmploymentContract& AContract, const TAbsenceDays& AAbsenceDays);

// ---- the sales file -------------------------------------------------------------------------------------
// UTF-8 after a byte-order mark, UTF-8 when the bytes form it, else Windows-1250.
QString DecodeImportBytes(const QByteArray& ABytes);
// "RRRR-MM", "RRRR/MM" or "MM.RRRR" of 2000-2099: the month's first and last day.
bool TryParseImportMonth(const QString& AText, TDateTime& AFirstDay, TDateTime& ALastDay);
// "RRRR-MM-DD" or "DD.MM.RRRR".
bool TryParseImportDate(const QString& AText, TDateTime& ADate);
// "1 234,50 zł", "1.234,50 PLN", "1,234.50": the later comma or point separates the decimals.
bool TryParseImportAmount(const QString& AText, Currency& AAmount);
// Trimmed, runs of blanks as one space, lower case.
QString NormalizePersonName(const QString& AName);
// The rows of the file against the company's persons (matched by PESEL or by name in either order).
TBonusSalesImport ParseBonusSalesCsv(const QString& AText, qint32 ACompanyId, const TContractPersons& APersons);

// ---- on a payroll item ----------------------------------------------------------------------------------
// The granted bonuses and jubilee awards paid on the item: those bound to its list and, for the contract's
// first item of the month (AByMonth), those of its month bound to no list. Only the person's paying contract
// (the lowest id active on the payment day, else overlapping the month) gets them.
TPayComponents PayrollItemBonusComponents(TPayrollRepository& APayroll, const TPayrollItem& AItem, const TEmploymentContract& AContract,
                                          bool AByMonth, const TAbsenceDays& AAbsences);
