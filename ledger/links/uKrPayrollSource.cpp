#include "ledger/links/uKrPayrollSource.h"

#include "ledger/core/uKr.h"
#include "refdata/calendar/uTaxCalendar.h"

#include <QDate>
#include <algorithm>

TDateTime KrPayrollNextWorkingDay(TDateTime ADate)
{
    return NextBusinessDay(DateOf(ADate));
}

TDateTime KrPayrollZusDeadline(int AYear, int AMonth)
{
    const QDate next = QDate(AYear, AMonth, 1).addMonths(1);
    return KrPayrollNextWorkingDay(EncodeDate(next.year(), next.month(), 15));
}

TDateTime TKrPayrollSource::WagesDeadline(const TContractPayerSettings& ASettings, int AYear, int AMonth)
{
    const QDate next = QDate(AYear, AMonth, 1).addMonths(1);
    const TDateTime tenth = EncodeDate(next.year(), next.month(), 10);
    return std::min(DateOf(ASettings.PayDateFor(AYear, AMonth)), tenth);
}

TKrHrPersonAmounts TKrPayrollSource::PersonAmounts(const TPayrollItem& AItem)
{
    TKrHrPersonAmounts a;
    a.PersonId = AItem.PersonId;
    a.PersonName = AItem.PersonName;
    a.Benefits = RoundAmount(TPayComponentArrayHelper::BenefitTotal(AItem.Components) +
                             TPayComponentArrayHelper::MaternityTotal(AItem.Components) + AItem.ParentalTopUp);
    if (a.Benefits > AItem.Gross)
        a.Benefits = AItem.Gross;
    a.Wages = AItem.Gross - a.Benefits;
    return a;
}
