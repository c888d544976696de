/*
 * Works out what a granted bonus pays and words the result for its pay component. ComputeBonus
 * takes the base by the type's method, sending sales types through BonusFromSales, then caps it
 * and last of all cuts it for absence days. The reached threshold travels in the computation as an
 * index into the sorted thresholds, so BonusThresholdText has to sort the same list the same way
 * to find that step again. The text goes into Detail, which BonusComponentName puts after the
 * bonus name when there is room.
 */
#include "payroll/additions/uPayrollBonusCalc.h"

#include "platform/rtl/Format.h"
#include "platform/rtl/ZlotyRounding.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int MaxComponentName = 100;

// A product kept to the ten-thousandth (ties to even) before it is taken to the grosz.
Currency PercentTo4(Currency AAmount, Currency APercent) { return PercentOf(AAmount, APercent, 4, TRoundingMode::HalfEven); }

} // namespace

Currency BonusFromSales(const TBonusType& AType, Currency ASales, int& AThreshold)
{
    const TBonusThresholds steps = TBonusThresholdArrayHelper::Sorted(AType.Thresholds);
    AThreshold = -1;
    // The steps ascend, so the last match is the highest step reached; sales equal to SalesFrom
    // already reach it.
    for (int i = 0; i < steps.size(); ++i)
        if (steps[i].SalesFrom <= ASales)
            AThreshold = i;
    if (AThreshold < 0)
        return {};
    const TBonusThreshold& reached = steps[AThreshold];
    if (AType.SalesValue == TBonusSalesValue::bsvAmount)
        return reached.Value;
    if (AType.SalesMode == TBonusSalesMode::bsmWhole)
        return PercentOf(ASales, reached.Value);
    Currency sum;
    // Each tier pays its own percentage on its own slice. With 2% from 0 and 3% from 10000, sales
    // of 15000 give 200 + 150 = 350, where the whole mode gives 450. Sales below the first
    // threshold earn nothing, and the grosz rounding comes once, after the sum.
    for (int j = 0; j <= AThreshold; ++j) {
        const Currency upper = j < AThreshold ? steps[j + 1].SalesFrom : ASales;
        sum += PercentTo4(upper - steps[j].SalesFrom, steps[j].Value);
    }
    return RoundMoney(sum);
}

int BonusAbsenceDays(const TBonusType& AType, const TAbsenceDays& ADays, TDateTime AFirstDay, TDateTime ALastDay)
{
    if (AType.AbsenceKinds.IsEmpty())
        return 0;
    // Times of day are cut off so that an absence on the last day still counts.
    const double first = std::trunc(AFirstDay), last = std::trunc(ALastDay);
    return int(std::count_if(ADays.begin(), ADays.end(), [&](const TAbsenceDay& D) {
        const double day = std::trunc(D.Date);
        return day >= first && day <= last && AType.AbsenceKinds.Contains(D.Kind);
    }));
}

TBonusComputation ComputeBonus(const TBonusType& AType, const TBonusGrant& AGrant, Currency ABasicSalary, Currency ASales,
                               int AAbsenceDays, int APeriodDays)
{
    TBonusComputation r;
    switch (AType.Method) {
    case TBonusMethod::bmAmount:
        r.BaseAmount = AGrant.Amount > Currency() ? AGrant.Amount : AType.Value;
        break;
    case TBonusMethod::bmPercent: {
        const Currency percent = AGrant.Amount > Currency() ? AGrant.Amount : AType.Value;
        // The percentage is of a monthly salary, so a periodic bonus multiplies it: 10% of 5000
        // for a quarter is 1500.
        const int months = AType.Period != TBonusPeriod::bnpNone ? MonthsInPeriod(AGrant.ForFrom, AGrant.ForTo) : 1;
        r.BaseAmount = RoundMoney(PercentTo4(ABasicSalary * months, percent));
        break;
    }
    case TBonusMethod::bmSales:
        r.Sales = ASales;
        r.BaseAmount = BonusFromSales(AType, ASales, r.Threshold);
        // A MaxAmount of 0 means no cap. The cap comes before the absences, so these reduce the
        // capped amount.
        if (AType.MaxAmount > Currency() && r.BaseAmount > AType.MaxAmount) {
            r.BaseAmount = AType.MaxAmount;
            r.Capped = true;
        }
        break;
    }
    r.Amount = r.BaseAmount;
    if (!AType.AbsenceKinds.IsEmpty() && AAbsenceDays > 0) {
        r.AbsenceDays = AAbsenceDays;
        if (AType.AbsenceMode == TBonusAbsenceMode::bamForfeit) {
            // ForfeitDays of 0 acts as 1: the first absence day takes the whole bonus. Below the
            // limit the bonus stays whole.
            if (AAbsenceDays >= std::max(AType.ForfeitDays, 1)) {
                r.Amount = Currency();
                r.Forfeited = true;
            }
        } else if (APeriodDays > 0) {
            // 900 with 9 absence days in a period of 90 pays 900 * 81 / 90 = 810. More absence
            // days than period days give 0, not a negative amount.
            r.Amount = RoundMoney(
                Currency::MulDiv(r.BaseAmount, std::max(APeriodDays - AAbsenceDays, 0), APeriodDays, TRoundingMode::HalfEven));
        }
    }
    // Built last because BonusThresholdText reads Threshold and Capped from the result.
    if (AType.Method == TBonusMethod::bmSales)
        r.Detail = QStringLiteral("sprzedaż ") + FormatZloty(ASales) + QStringLiteral(", ") + BonusThresholdText(AType, r);
    return r;
}

QString BonusThresholdText(const TBonusType& AType, const TBonusComputation& AComputation)
{
    if (AType.Method != TBonusMethod::bmSales)
        return {};
    const TBonusThresholds steps = TBonusThresholdArrayHelper::Sorted(AType.Thresholds);
    const int k = AComputation.Threshold;
    QString text;
    if (k < 0 || k >= steps.size())
        text = QStringLiteral("poniżej progu");
    else if (AType.SalesValue == TBonusSalesValue::bsvAmount)
        text = QStringLiteral("próg od ") + FormatZloty(steps[k].SalesFrom);
    else if (AType.SalesMode == TBonusSalesMode::bsmTiered && k > 0)
        text = Format(QStringLiteral("schodkowo %s-%s"), FormatFloat(QStringLiteral("0.##"), steps[0].Value.ToDouble()),
                      BonusPercentText(steps[k].Value));
    else
        text = BonusPercentText(steps[k].Value);
    if (AComputation.Capped)
        text += QStringLiteral(", limit");
    return text;
}

QString BonusComponentName(const TBonusType& AType, const TBonusGrant& AGrant, const QString& ADetail)
{
    const QString period = BonusForPeriodText(AType.Period, AGrant.ForFrom, AGrant.ForTo);
    QString name = period.isEmpty() ? AType.Name : Format(QStringLiteral("%s za %s"), AType.Name, period);
    // The 3 stands for the space and the two brackets: a name of 80 and a detail of 17 just fit.
    if (!ADetail.isEmpty() && name.size() + ADetail.size() + 3 <= MaxComponentName)
        name = Format(QStringLiteral("%s (%s)"), name, ADetail);
    return name.left(MaxComponentName);
}
