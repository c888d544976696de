#pragma once
// The company social benefit fund: its enumerations, records, the computations that need no database (full-time
// equivalents, the year's summary and balance, the transfer reminder, suggested amounts, reviews, the exempt part
// of a benefit) and the validation of every record before it is stored.

#include "payroll/model/uPayrollCalc.h"
#include "payroll/model/uPayrollValidation.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"

#include <QList>
#include <QString>

// Raised only for a stored code outside its enumeration.
ARDENO_DECLARE_EXCEPTION(ESocialFundError, Exception);

// Stored as ordinal + 1.
enum class TSocialBenefitForm { sbfCash, sbfFundTransfer, sbfInKind, sbfVoucher };
enum class TSocialNoStatementRule { snsLowestAmount, snsNoRight };
enum class TSocialFundEntryKind { sfeTransfer, sfeIncome, sfeExpense };

int SocialBenefitFormToDb(TSocialBenefitForm AValue);
TSocialBenefitForm SocialBenefitFormFromDb(int ACode);
QString SocialBenefitFormCaption(TSocialBenefitForm AValue);
int SocialNoStatementRuleToDb(TSocialNoStatementRule AValue);
TSocialNoStatementRule SocialNoStatementRuleFromDb(int ACode);
QString SocialNoStatementRuleCaption(TSocialNoStatementRule AValue);
int SocialFundEntryKindToDb(TSocialFundEntryKind AValue);
TSocialFundEntryKind SocialFundEntryKindFromDb(int ACode);
QString SocialFundEntryKindCaption(TSocialFundEntryKind AValue);

// Paid out with the pay (every other form becomes a component without payout).
bool SocialBenefitFormPaidWithPay(TSocialBenefitForm AValue);
// Counts towards the yearly tax exemption (vouchers do not).
bool SocialBenefitFormSocialExempt(TSocialBenefitForm AValue);
bool SocialFundEntryKindIsInflow(TSocialFundEntryKind AValue);

struct TSocialFundYear : TRecordAudit {
    qint32 Id = 0;
    qint32 CompanyId = 0;
    int Year = 0;
    bool CreatesFund = false;
    Currency BaseWage;
    Currency WriteOffPerEmployee;
    Currency Employees; // 0: the average computed from the contracts
    Currency Increase;
    Currency OpeningBalance;
    QString Notes;
};

struct TSocialFundEntry {
    qint32 Id = 0;
    qint32 CompanyId = 0;
    int Year = 0;
    TSocialFundEntryKind Kind = TSocialFundEntryKind::sfeTransfer;
    TDateTime EntryDate = 0;
    Currency Amount;
    QString Description;
    QString CreatedBy;
    TDateTime CreatedAt = 0;
};
using TSocialFundEntries = QList<TSocialFundEntry>;

struct TSocialBenefitThreshold {
    Currency IncomeTo; // 0: no upper limit
    Currency Amount;
};
using TSocialBenefitThresholds = QList<TSocialBenefitThreshold>;

struct TSocialBenefitType : TRecordAudit {
    qint32 Id = 0;
    qint32 CompanyId = 0;
    QString Name;
    TSocialBenefitForm Form = TSocialBenefitForm::sbfCash;
    TSocialNoStatementRule NoStatement = TSocialNoStatementRule::snsLowestAmount;
    bool Active = false;
    QString Notes;
    TSocialBenefitThresholds Thresholds; // kept sorted
};
using TSocialBenefitTypes = QList<TSocialBenefitType>;

struct TSocialIncomeStatement : TRecordAudit {
    qint32 Id = 0;
    qint32 CompanyId = 0;
    qint32 PersonId = 0;
    int Year = 0;
    TDateTime FiledOn = 0;
    Currency IncomePerPerson;
    int FamilySize = 0;
    QString Notes;
    QString PersonName;
    QString ReviewReason;
};
using TSocialIncomeStatements = QList<TSocialIncomeStatement>;

// "na liście LP/3/2026 (robocza)" once a list pays it, else "do wypłaty - lista za marzec 2026".
QString FundPayoutText(const QString& APayrollNumber, bool AApproved, int APayYear, int APayMonth);

struct TSocialBenefitGrant : TRecordAudit {
    qint32 Id = 0;
    qint32 CompanyId = 0;
    qint32 PersonId = 0;
    qint32 BenefitTypeId = 0;
    TSocialBenefitForm Form = TSocialBenefitForm::sbfCash;
    Currency Amount;
    TDateTime GrantDate = 0;
    int PayYear = 0;
    int PayMonth = 0;
    qint32 PayrollId = 0; // 0: a draft list of the pay month
    QString Notes;
    QString TypeName;
    QString PersonName;
    QString PayrollNumber;
    Currency PaidAmount;
    bool Approved = false;

    QString PayoutText() const;
};
using TSocialBenefitGrants = QList<TSocialBenefitGrant>;

struct TSocialPreviousExemption : TRecordAudit {
    qint32 Id = 0;
    qint32 CompanyId = 0;
    qint32 PersonId = 0;
    int Year = 0;
    Currency Amount;
    QString Notes;
    QString PersonName;
    Currency ProgramExempt;

    Currency Remaining() const;
};
using TSocialPreviousExemptions = QList<TSocialPreviousExemption>;

// One stretch of a contract with one working time. The fraction is kept exactly as numerator over denominator;
// Fraction is its value for display.
struct TSocialFundFtePeriod {
    TDateTime DateFrom = 0;
    TDateTime DateTo = 0; // 0: open-ended
    double Fraction = 0;
    qint32 FractionNumerator = 0;
    qint32 FractionDenominator = 1;
};
using TSocialFundFtePeriods = QList<TSocialFundFtePeriod>;
TSocialFundFtePeriod SocialFundFtePeriod(TDateTime ADateFrom, TDateTime ADateTo, qint32 ANumerator, qint32 ADenominator);

struct TSocialFundSummary {
    int Year = 0;
    bool Configured = false;
    bool CreatesFund = false;
    Currency EmployeesOnJanuary;
    Currency EmployeesComputed;
    Currency Employees;
    Currency WriteOffPerEmployee;
    Currency BasicWriteOff;
    Currency Increase;
    Currency FirstInstallment;
    Currency Transferred;
    Currency TransferredByMay;
    Currency OpeningBalance;
    Currency OtherIncome;
    Currency Benefits;
    Currency OtherExpenses;

    Currency TotalWriteOff() const;
    Currency RemainingToTransfer() const;
    // The write-off itself does not enter the balance; only what was transferred does.
    Currency Balance() const;
};

TSocialFundYear NewSocialFundYear(qint32 ACompanyId, int AYear, Currency ABaseWage);
TSocialFundEntry NewSocialFundEntry(qint32 ACompanyId, int AYear, TSocialFundEntryKind AKind);
TSocialBenefitType NewSocialBenefitType(qint32 ACompanyId);
// A new record of a company's person for a year: a statement, an exemption, a holiday benefit.
template <class TRecord>
TRecord NewPersonYearRecord(qint32 ACompanyId, qint32 APersonId, int AYear)
{
    TRecord r;
    r.CompanyId = ACompanyId;
    r.PersonId = APersonId;
    r.Year = AYear;
    return r;
}
TSocialIncomeStatement NewSocialIncomeStatement(qint32 ACompanyId, qint32 APersonId, int AYear);
TSocialBenefitGrant NewSocialBenefitGrant(qint32 ACompanyId, qint32 APersonId);
TSocialPreviousExemption NewSocialPreviousExemption(qint32 ACompanyId, qint32 APersonId, int AYear);

TSocialFundYear NormalizeSocialFundYear(const TSocialFundYear& AFund);
TSocialFundEntry NormalizeSocialFundEntry(const TSocialFundEntry& AEntry);
TSocialBenefitType NormalizeSocialBenefitType(const TSocialBenefitType& AType);
TSocialIncomeStatement NormalizeSocialIncomeStatement(const TSocialIncomeStatement& AStatement);
TSocialBenefitGrant NormalizeSocialBenefitGrant(const TSocialBenefitGrant& AGrant);
TSocialPreviousExemption NormalizeSocialPreviousExemption(const TSocialPreviousExemption& AExemption);

// Limits ascending, the open threshold (IncomeTo 0) last.
TSocialBenefitThresholds SortedThresholds(const TSocialBenefitThresholds& AThresholds);
// "do 1 000,00 zł - 800,00 zł; powyżej - 300,00 zł"; the open threshold alone is "bez progu".
QString ThresholdsText(const TSocialBenefitThresholds& AThresholds);

// The index of the first record with that Id, -1 when none.
template <class T>
int SocialIndexOf(const QList<T>& AItems, qint32 AId)
{
    for (int i = 0; i < AItems.size(); ++i)
        if (AItems[i].Id == AId)
            return i;
    return -1;
}
template <class T>
Currency SocialTotalAmount(const QList<T>& AItems)
{
    Currency total;
    for (const T& item : AItems)
        total += item.Amount;
    return total;
}

// The ZFSS_PODSTAWA figure of the year among the program's built-in indicator values; 0 without one.
Currency BuiltInSocialFundBaseWage(int AYear);
// The provider's figure when above 0, else the built-in one.
Currency ResolveSocialFundBaseWage(int AYear, ISocialFundBaseWageProvider* AProvider);
// 37.5 % of the base wage (art. 5 ust. 2 of the ZFŚS act), to the grosz.
Currency SocialFundWriteOffPerFte(Currency ABaseWage);
TDateTime SocialFundFirstInstallmentDeadline(int AYear); // 31 May
TDateTime SocialFundTransferDeadline(int AYear);         // 30 September

double FteOnDay(const TSocialFundFtePeriods& APeriods, TDateTime ADay);
double AverageFteInMonth(const TSocialFundFtePeriods& APeriods, int AYear, int AMonth);
// Computed exactly, to 0.0001 and then to 0.01, so that no half flips on binary noise.
Currency AverageFteInYear(const TSocialFundFtePeriods& APeriods, int AYear);
// Full-time equivalents in force on the day, the same way to 0.01.
Currency FteOnDayRounded(const TSocialFundFtePeriods& APeriods, TDateTime ADay);

TSocialFundSummary BuildSocialFundSummary(const TSocialFundYear& AFund, bool AConfigured, Currency AEmployeesComputed,
                                          Currency AEmployeesOnJanuary, const TSocialFundEntries& AEntries, Currency ABenefits);
QString SocialFundTransferReminderText(const TSocialFundSummary& ASummary, TDateTime AToday);
Currency SuggestedBenefitAmount(const TSocialBenefitType& AType, bool AHasStatement, Currency AIncomePerPerson, QString& AReason);
QString StatementReviewReason(const TSocialIncomeStatement& AStatement, bool AHasGrants, TDateTime AToday);
Currency ExemptPartOfBenefit(Currency AAmount, Currency APreviousExempt, Currency AProgramExempt);
QString PensionerBenefitNote();

TPayrollValidationResult ValidateSocialFundYear(const TSocialFundYear& AFund);
TPayrollValidationResult ValidateSocialFundEntry(const TSocialFundEntry& AEntry);
TPayrollValidationResult ValidateSocialBenefitType(const TSocialBenefitType& AType);
TPayrollValidationResult ValidateSocialIncomeStatement(const TSocialIncomeStatement& AStatement);
TPayrollValidationResult ValidateSocialBenefitGrant(const TSocialBenefitGrant& AGrant);
TPayrollValidationResult ValidateSocialPreviousExemption(const TSocialPreviousExemption& AExemption);
