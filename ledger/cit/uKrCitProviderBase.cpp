/*
 * Gives the providers common arithmetic on payments, a single way to build adjustments and fixed
 * text formats for descriptions. Payment dates are compared by day, with the time of day dropped.
 * Adjustments pass through AddCitProviderAdjustment, which drops zero amounts and leaves the rest
 * to NewCitProviderAdjustment.
 */
#include "ledger/cit/uKrCitProviderBase.h"

#include "platform/rtl/Format.h"

#include <algorithm>

namespace {

// The invariant format with only the two separators changed; a plain space, never U+00A0.
const TFormatSettings& CitProviderTextSettings()
{
    // Built on first use and shared afterwards, so the user's regional settings have no influence
    // on the texts.
    static const TFormatSettings settings = [] {
        TFormatSettings s = TFormatSettings::Invariant();
        s.DecimalSeparator = QChar(u',');
        s.ThousandSeparator = QChar(u' ');
        return s;
    }();
    return settings;
}

} // namespace

void AddCitPayment(TKrCitPayments& APayments, TDateTime ADate, Currency AAmount)
{
    APayments.append(TKrCitPayment{ADate, AAmount});
}

Currency CitPaidUpTo(const TKrCitPayments& APayments, TDateTime ADay)
{
    // A payment made at 15:00 on the day of ADay still counts, because both sides lose their time.
    const TDateTime day = DateOf(ADay);
    Currency total;
    for (const TKrCitPayment& p : APayments)
        if (DateOf(p.Date) <= day)
            total += p.Amount;
    return total;
}

TKrCitPayments SortedCitPayments(const TKrCitPayments& APayments)
{
    TKrCitPayments sorted = APayments;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const TKrCitPayment& A, const TKrCitPayment& B) { return DateOf(A.Date) < DateOf(B.Date); });
    return sorted;
}

TKrCitAdjustment NewCitProviderAdjustment(const TKrCitProviderContext& AContext, TDateTime ADate, TKrCitAdjustmentKind AKind,
                                          Currency AAmount, const QString& ADescription, TKrIncomeSource ASource)
{
    TKrCitAdjustment a;
    InitKrCitAdjustment(a, AContext.CompanyId, AContext.Year.Id, AContext.PeriodOf(ADate));
    a.Kind = AKind;
    a.Amount = RoundAmount(AAmount);
    // Any source other than capital gains is recorded as operating.
    a.IncomeSource = ASource == kisCapitalGains ? kisCapitalGains : kisOperating;
    a.Description = ADescription;
    return a;
}

void AddCitProviderAdjustment(TKrCitAdjustments& AResult, const TKrCitProviderContext& AContext, TDateTime ADate,
                              TKrCitAdjustmentKind AKind, Currency AAmount, const QString& ADescription, TKrIncomeSource ASource)
{
    // The rounded amount is tested, not the raw one: 0.004 rounds to 0.00 and adds no adjustment.
    if (RoundAmount(AAmount).IsZero())
        return;
    AResult.append(NewCitProviderAdjustment(AContext, ADate, AKind, AAmount, ADescription, ASource));
}

QString TKrCitProvider::DateText(TDateTime ADate)
{
    if (ADate == 0)
        return QStringLiteral("-");
    return ToQDate(DateOf(ADate)).toString(QStringLiteral("yyyy-MM-dd"));
}

QString TKrCitProvider::MoneyText(Currency AValue)
{
    return FormatCurr(QStringLiteral("#,##0.00"), AValue, CitProviderTextSettings());
}

QString TKrCitProvider::MonthText(TDateTime ADate)
{
    const QDate d = ToQDate(DateOf(ADate));
    return Format(QStringLiteral("%.2d/%d"), d.month(), d.year());
}

QString TKrCitProvider::PercentText(double AShare)
{
    // The share is a fraction: 0.5 becomes 50 and prints as "50,00%".
    return FormatFloat(QStringLiteral("0.00"), AShare * 100, CitProviderTextSettings()) + QStringLiteral("%");
}
