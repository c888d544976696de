#pragma once
// The storage of the company social benefit fund: fund years with their summary and reminder, money entries and
// the benefit types of the rules with their income thresholds. It works on the connection, persons register,
// rates and clock of the payroll repository it is created over; every write asks the session user's rights on
// the payroll first.

#include "payroll/additions/uSocialFund.h"
#include "payroll/model/uCivilContract.h"

#include <QList>
#include <QStringList>
#include <QString>
#include <functional>

class TDbConnection;
class TDbRow;
class TPayrollRepository;

class TSocialFundRepository {
public:
    // EArgumentNilException without a payroll repository; the payroll repository is not owned.
    explicit TSocialFundRepository(TPayrollRepository* APayroll);
    TPayrollRepository& Payroll() const { return *FPayroll; }

    // A saved year, or False with the proposal of a new year (creating the fund, the base wage known for it).
    bool FindYear(qint32 ACompanyId, int AYear, TSocialFundYear& AFund);
    Currency KnownBaseWage(int AYear);
    // The indicators' missing-value message when the year's ZFSS_PODSTAWA is not known; empty when it is.
    QString MissingBaseWageMessage(int AYear);
    // Recalculates the draft payroll items of the year only when the write-off changed, in the same transaction.
    void SaveYear(TSocialFundYear& AFund, const QString& AUser);
    TSocialFundFtePeriods FtePeriods(qint32 ACompanyId);
    TSocialFundSummary Summary(qint32 ACompanyId, int AYear);
    // The closing balance of AYear - 1 when that year is saved and creates the fund, else 0.
    Currency PreviousBalance(qint32 ACompanyId, int AYear);
    Currency BalanceAfter(qint32 ACompanyId, int AYear, Currency AAmount);
    QString TransferReminder(qint32 ACompanyId, TDateTime AToday);
    // The write-off per full-time post: the fund year's, else 37,5 % of the year's base; EPayrollError naming the
    // missing indicator when neither is known.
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

    // AYear and APersonId 0: all; with AToday each statement's review reason on that day. By year descending,
    // then name, then id.
    TSocialIncomeStatements GetStatements(qint32 ACompanyId, int AYear, qint32 APersonId, TDateTime AToday);
    bool FindStatement(qint32 APersonId, int AYear, TSocialIncomeStatement& AStatement);
    // One statement a person and year; statements do not enter the payroll, so nobody is recalculated.
    void SaveStatement(TSocialIncomeStatement& AStatement, const QString& AUser);
    void DeleteStatement(qint32 AId);
    TSocialIncomeStatements StatementsForReview(qint32 ACompanyId, TDateTime AToday);
    // All or nothing; ids missing or of another company count 0. The rows deleted.
    int DeleteStatements(qint32 ACompanyId, const QList<qint32>& AIds);
    // The company's persons, inactive ones too, with an employment contract in the month.
    TContractPersons Employees(qint32 ACompanyId, int AYear, int AMonth);

    // With their payment state; AYear (pay year) and APersonId 0: all. By pay month descending, then name, id.
    TSocialBenefitGrants GetGrants(qint32 ACompanyId, int AYear, qint32 APersonId);
    bool FindGrant(qint32 AId, TSocialBenefitGrant& AGrant);
    Currency SuggestedAmount(qint32 ATypeId, qint32 APersonId, int AYear, QString& AReason);
    // The person's draft items recalculated (the old person's too when it changed) in the write's transaction.
    void SaveGrant(TSocialBenefitGrant& AGrant, const QString& AUser);
    // All or nothing. A template amount of 0 takes each person's suggestion; persons with none are skipped
    // with "name - reason" in ASkipped. The grants saved.
    int GrantToGroup(const TSocialBenefitGrant& AGrant, const QList<qint32>& APersonIds, const QString& AUser, QStringList& ASkipped);
    void DeleteGrant(qint32 AId);

    // The SocialExempt of the person's items paid in the tax year (by the payment day), draft and approved.
    Currency ProgramExempt(qint32 APersonId, int AYear);
    // With each entry's ProgramExempt; AYear and APersonId 0: all. By year descending, then name, then id.
    TSocialPreviousExemptions GetPreviousExemptions(qint32 ACompanyId, int AYear, qint32 APersonId);
    bool FindPreviousExemption(qint32 APersonId, int AYear, TSocialPreviousExemption& AExemption);
    // 0 without an entry, and while the table is not there.
    Currency PreviousExempt(qint32 APersonId, int AYear);
    // One entry a person and year; the person's draft items recalculated (the old person's too).
    void SavePreviousExemption(TSocialPreviousExemption& AExemption, const QString& AUser);
    void DeletePreviousExemption(qint32 AId);

    // The person's grants the item settles: those bound to its list, and with AMain those of its month bound
    // to no list that still exists. Without payment state.
    TSocialBenefitGrants GrantsForItem(qint32 APersonId, const TPayrollItem& AItem, bool AMain);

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
    TSocialIncomeStatements QueryStatements(const QString& ACondition, const QStringList& ANames, const QList<qint32>& AValues);
    static TSocialIncomeStatement ReadStatement(const TDbRow& ARow);
    TSocialBenefitGrants QueryGrants(const QString& ACondition, const QStringList& ANames, const QList<qint32>& AValues);
    static TSocialBenefitGrant ReadGrant(const TDbRow& ARow);
    void FillGrantPayments(TSocialBenefitGrants& AGrants, qint32 ACompanyId);
    TSocialPreviousExemptions QueryPreviousExemptions(const QString& ACondition, const QStringList& ANames, const QList<qint32>& AValues);
    static TSocialPreviousExemption ReadPreviousExemption(const TDbRow& ARow);
    void RequireEmployment(qint32 ACompanyId, qint32 APersonId, int AYear, int AMonth);
    void RequireGrantNotApproved(qint32 AGrantId);
    void RequireDraftPayroll(qint32 ACompanyId, qint32 APersonId, qint32 APayrollId, int& AYear, int& AMonth);
};

bool IntArrayContains(const QList<qint32>& AValues, qint32 AValue);
