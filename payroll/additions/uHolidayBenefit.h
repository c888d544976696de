#pragma once
// The holiday benefit of an employer without a social fund (art. 3 ust. 5 of the ZFŚS act): the year's
// settings, one benefit a person and year capped by the fund's write-off by the employee's work time, paid
// in full and taxed on a payroll list, and the components the payroll calculation adds for it.

#include "payroll/model/uPayroll.h"
#include "payroll/model/uPayrollValidation.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"

#include <QList>
#include <QString>
#include <functional>

class TDbConnection;
class TDbRow;
class TPayrollRepository;

struct THolidayBenefitSettings {
    qint32 CompanyId = 0;
    int Year = 0;
    bool Pays = false;
    Currency FullTimeAmount;
    QString ModifiedBy;
    TDateTime ModifiedAt = 0;
};

struct THolidayBenefit : TRecordAudit {
    qint32 Id = 0;
    qint32 CompanyId = 0;
    qint32 PersonId = 0;
    int Year = 0;
    TDateTime LeaveFrom = 0;
    Currency Amount;
    int PayYear = 0;
    int PayMonth = 0;
    qint32 PayrollId = 0; // 0: the person's first item of the pay month
    QString Notes;
    QString PersonName;
    QString PayrollNumber;
    Currency PaidAmount;
    bool Approved = false;
    TDateTime PaymentDate = 0;

    // Where it is paid, with the note of a payment on or after the first day of the leave (art. 3 ust. 5a).
    QString PayoutText() const;
};
using THolidayBenefits = QList<THolidayBenefit>;

// A rest: the leave days with the free days that bridge and widen them.
struct TRestPeriod {
    TDateTime DateFrom = 0;
    TDateTime DateTo = 0;
    TDateTime LeaveFrom = 0;
    TDateTime LeaveTo = 0;
    int LeaveDays = 0;

    // Calendar days from DateFrom to DateTo, both counted.
    int Days() const;
};
using TRestPeriods = QList<TRestPeriod>;

struct THolidayCandidate {
    qint32 PersonId = 0;
    QString PersonName;
    TRestPeriod Rest;
    qint32 WorkTimeNumerator = 0;
    qint32 WorkTimeDenominator = 0;
    Currency Amount;
    qint32 BenefitId = 0; // the benefit already stored for the person and year
};
using THolidayCandidates = QList<THolidayCandidate>;

// Leave days separated by free days only form one rest; a working day without leave ends it. Each rest is
// widened by the free days before and after it, at most 7 each way.
TRestPeriods BuildRestPeriods(const QList<TDateTime>& ALeaveDays, const std::function<bool(TDateTime)>& AIsWorkingDay);
// The first rest of at least 14 days whose first leave day is in the year.
bool FirstEntitlingRest(const TRestPeriods& APeriods, int AYear, TRestPeriod& ARest);

THolidayBenefit NewHolidayBenefit(qint32 ACompanyId, qint32 APersonId, int AYear);
THolidayBenefit NormalizeHolidayBenefit(const THolidayBenefit& ABenefit);
// AAmount by the work time: to 0.0001 ties to even, then to the grosz; the amount itself without a work time.
Currency ProRataAmount(Currency AAmount, qint32 ANumerator, qint32 ADenominator);
bool PaidOnOrAfterLeaveStart(TDateTime APaymentDate, TDateTime ALeaveFrom);
// What was paid of a benefit on a list, else its amount.
Currency HolidayBenefitsTotal(const THolidayBenefits& ABenefits);
int HolidayBenefitIndexOfPerson(const THolidayBenefits& ABenefits, qint32 APersonId);
TPayrollValidationResult ValidateHolidayBenefitSettings(const THolidayBenefitSettings& ASettings, Currency AWriteOff);
TPayrollValidationResult ValidateHolidayBenefit(const THolidayBenefit& ABenefit, Currency ACap);

// The components of the person's benefits on the item, as SocialBenefitPayComponents does for the fund.
TPayComponents HolidayBenefitPayComponents(TPayrollRepository& APayroll, const TPayrollItem& AItem, const TEmploymentContract& AContract, bool AMain);

class THolidayBenefitRepository {
public:
    using TBasicWriteOffFunc = std::function<Currency(qint32 ACompanyId, int AYear)>;

    // EArgumentNilException without a payroll repository. The cap is the social fund's write-off per
    // full-time job even though the company creates no fund.
    explicit THolidayBenefitRepository(TPayrollRepository* APayroll);

    TPayrollRepository& Payroll() const { return *FPayroll; }
    const TBasicWriteOffFunc& BasicWriteOffFunc() const { return FBasicWriteOff; }
    void SetBasicWriteOffFunc(TBasicWriteOffFunc AValue) { FBasicWriteOff = std::move(AValue); }
    Currency BasicWriteOff(qint32 ACompanyId, int AYear);

    THolidayBenefitSettings GetSettings(qint32 ACompanyId, int AYear);
    // The last save wins; nobody is recalculated.
    void SaveSettings(const THolidayBenefitSettings& ASettings, const QString& AUser);
    // AYear 0: all years. By name, then year descending, then id.
    THolidayBenefits GetBenefits(qint32 ACompanyId, int AYear);
    bool FindBenefit(qint32 AId, THolidayBenefit& ABenefit);
    // One a person and year, within the cap; the person's draft items recalculated in the same transaction.
    void SaveBenefit(THolidayBenefit& ABenefit, const QString& AUser);
    void DeleteBenefit(qint32 AId);

    // The employees of the year with an entitling rest and the amount proposed, by name; listed whether or
    // not the company pays the benefit.
    THolidayCandidates Candidates(qint32 ACompanyId, int AYear);
    // All or nothing. Persons who are no candidates or already have a benefit of the year are passed over.
    // The benefits saved.
    int PayOut(qint32 ACompanyId, int AYear, const QList<qint32>& APersonIds, int APayYear, int APayMonth, qint32 APayrollId, const QString& AUser);

private:
    TPayrollRepository* FPayroll;
    TBasicWriteOffFunc FBasicWriteOff;

    TDbConnection& Connection() const;
    THolidayBenefits QueryBenefits(const QString& ACondition, const QStringList& ANames, const QList<qint32>& AValues);
    static THolidayBenefit ReadBenefit(const TDbRow& ARow);
    void FillBenefitPayments(qint32 ACompanyId, THolidayBenefits& ABenefits);
    bool ContractOnDay(qint32 APersonId, TDateTime ADay, TEmploymentContract& AContract);
    void RequireBenefitNotApproved(qint32 AId);
    TRestPeriods PersonRestPeriods(qint32 ACompanyId, qint32 APersonId, int AYear);
};
