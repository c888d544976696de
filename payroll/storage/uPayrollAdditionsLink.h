#pragma once
// What the payroll storage asks of the payroll additions (bonuses, the social fund, the holiday benefit,
// PPK refunds, the pay-component dictionary), which stand above it: slots the additions fill when they
// are registered and empty when unregistered. An empty slot answers nothing.

#include "payroll/model/uPayroll.h"
#include "payroll/model/uPayComponentTemplate.h"
#include "payroll/model/uPayrollAbsence.h"
#include "payroll/model/uPayrollPpk.h"

#include <functional>

class TDbConnection;
class TPayrollRepository;

using TAdditionComponents = std::function<TPayComponents(TPayrollRepository&, const TPayrollItem&, const TEmploymentContract&, bool AMain)>;
using TAdditionComponentsWithDays =
    std::function<TPayComponents(TPayrollRepository&, const TPayrollItem&, const TEmploymentContract&, bool AMain, const TAbsenceDays&)>;
// The contract's fixed components in force in a month (seniority percentages through the function of a day).
using TContractMonthComponents =
    std::function<TPayComponents(TDbConnection&, const TEmploymentContract&, int AYear, int AMonth, const std::function<int(TDateTime)>& ASeniority)>;
// The contract's components of the dictionary in force on a day, with their methods.
using TContractDayComponents = std::function<TContractPayComponents(TDbConnection&, qint32 AContractId, TDateTime ADay)>;
using TSeniorityYears = std::function<int(TPayrollRepository&, qint32 APersonId, TDateTime ADay)>;
using TDeleteContractRows = std::function<void(TDbConnection&, qint32 AContractId)>;
using TPpkRefundExclusionsOf = std::function<TPpkExclusions(TDbConnection&, qint32 AId)>;

struct TPayrollAdditionsLink {
    static TPayrollAdditionsLink& Global();

    TAdditionComponentsWithDays BonusComponents;
    TAdditionComponents SocialFundComponents;
    TAdditionComponents HolidayBenefitComponents;
    TAdditionComponents PpkRefundComponents;
    TContractMonthComponents MonthComponents;
    TContractDayComponents DayComponents;
    TSeniorityYears SeniorityYears;
    TDeleteContractRows DeleteContractRows;
    // The refunds of a person not kept; of a person kept or not; of a company not kept.
    TPpkRefundExclusionsOf PersonRefundExclusions;
    TPpkRefundExclusionsOf PersonRefundSources;
    TPpkRefundExclusionsOf CompanyRefundExclusions;

    // Empties every slot (the additions' unregistration).
    void Clear() { *this = TPayrollAdditionsLink(); }
};

// A refunds slot's answer; none while the additions are not registered.
inline TPpkExclusions PpkRefundsOf(const TPpkRefundExclusionsOf& ASlot, TDbConnection& AConnection, qint32 AId)
{
    return ASlot ? ASlot(AConnection, AId) : TPpkExclusions();
}
