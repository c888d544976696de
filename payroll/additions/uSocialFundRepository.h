#pragma once
// The storage of the company social benefit fund: fund years with their summary and reminder, money entries and
// the benefit types of the rules with their income thresholds. It works on the connection, persons register,
// rates and clock of the payroll repository it is created over; every write asks the session user's rights on
// the payroll first.

#include "payroll/additions/uSocialFund.h"

#include <QList>
#include <QString>
#include <functional>

class TDbConnection;
class TDbRow;
class TPayrollRepository;

class TSocialFundRepository {
public:
    // EArgumentNilException without a payroll repository; the payroll repository is not owned.
    explicit TSocialFundRepository(TPayrollRepository* APayroll);

    // A saved year, or False with the proposal of a new year (creating the fund, the base wage known for it).
    bool FindYear(qint32 ACompanyId, int AYear, TSocialFundYear& AFund);
    Currency KnownBaseWage(int AYear);
    // Recalculates the draft payroll items of the year only when the write-off changed, in the same transaction.
    void SaveYear(TSocialFundYear& AFund, const QString& AUser);
    TSocialFundFtePeriods FtePeriods(qint32 ACompanyId);
    TSocialFundSummary Summary(qint32 ACompanyId, int AYear);
    // The closing balance of AYear - 1 when that year is saved and creates the fund, else 0.
    Currency PreviousBalance(qint32 ACompanyId, int AYear);
    Currency BalanceAfter(qint32 ACompanyId, int AYear, Currency AAmount);
    QString TransferReminder(qint32 ACompanyId, TDateTime AToday);
    Currency BasicWriteOff(qint32 ACompanyId, int AYear);

    // By date, then id.
    TSocialFundEntries GetEntries(qint32 ACompanyId, int AYear);
    // Entries keep no version: the last write wins.
    void SaveEntry(TSocialFundEntry& AEntry, const QString& AUser);
    void DeleteEntry(qint32 AId);
    // With thresholds, by name (case ignored), equal names by id.
    TSocialBenefitTypes GetBenefitTypes(qint32 ACompanyId, bool AActiveOnly);
    bool FindBenefitType(qint32 AId, TSocialBenefitType& AType);
    void SaveBenefitType(TSocialBenefitType& AType, const QString& AUser);
    // Refused while a benefit of the type exists; the thresholds go with the type.
    void DeleteBenefitType(qint32 AId);

private:
    TPayrollRepository* FPayroll;
    bool FGrantTableChecked = false;
    bool FGrantTableExists = false;
    bool FPreviousTableChecked = false;
    bool FPreviousTableExists = false;

    TDbConnection& Connection() const;
    void InTransaction(const std::function<void()>& ABody);
    void RequireCompanyPerson(qint32 ACompanyId, qint32 APersonId);
    void RequireFund(qint32 ACompanyId, int AYear, const QString& AWhat);
    bool HasGrantTable();
    bool HasPreviousTable();
    static TSocialFundYear ReadYear(const TDbRow& ARow);
    static TSocialFundEntry ReadEntry(const TDbRow& ARow);
    static TSocialBenefitType ReadBenefitType(const TDbRow& ARow);
    TSocialBenefitThresholds ReadThresholds(qint32 ATypeId);
    TSocialBenefitTypes QueryBenefitTypes(const QString& ACondition, qint32 AValue);
};

bool IntArrayContains(const QList<qint32>& AValues, qint32 AValue);
