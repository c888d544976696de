/*
 * Turns payments into the VAT amounts of a period by way of cumulative figures. CashMethodDueGross
 * gives the gross due by a day; its results for two days are the bounds from which
 * CashMethodPeriodAmounts takes each JPK field's share. The reference day and the rate categories
 * settle beforehand whether an invoice belongs here. No state is kept between calls.
 */
#include "vat/register/uVatCashMethod.h"

namespace {

// v × x ÷ g rounded once to the grosz, half away from zero, in 128-bit intermediates.
Currency CashMethodShare(Currency AValue, Currency ADue, Currency AGross)
{
    // A fully due invoice returns the value itself, unrounded, so the last period absorbs earlier
    // rounding differences.
    if (ADue >= AGross)
        return AValue;
    if (ADue <= Currency())
        return {};
    std::int64_t denominator = 0;
    // The quotient is counted in grosze: the gross in units of a hundredth of a grosz, times 100.
    if (__builtin_mul_overflow(AGross.Raw(), std::int64_t{100}, &denominator))
        throw EOverflow(QStringLiteral("Przekroczenie zakresu kwoty przy podziale faktury metody kasowej."));
    // Tax 23.00 with 50.00 due of 123.00: 230000 × 500000 ÷ 123000000 = 934.96, rounded to 935
    // grosze, or 9.35.
    const Currency grosze = Currency::MulDiv(AValue, ADue.Raw(), denominator, TRoundingMode::HalfAwayFromZero);
    return grosze * std::int64_t{100};
}

} // namespace

Currency TVatInvoicePaymentArrayHelper::Total(const TVatInvoicePayments& AList)
{
    Currency total;
    for (const TVatInvoicePayment& p : AList)
        total += p.Amount;
    return total;
}

void TVatInvoicePaymentArrayHelper::SortByDate(TVatInvoicePayments& AList)
{
    // Insertion sort; the strict comparison never moves a payment past one of the same day.
    for (size_t i = 1; i < AList.size(); ++i) {
        TVatInvoicePayment item = AList[i];
        size_t j = i;
        for (; j > 0 && AList[j - 1].PaymentDate > item.PaymentDate; --j)
            AList[j] = AList[j - 1];
        AList[j] = item;
    }
}

TDateTime CashMethodDeadline(TDateTime ASupplyDate) { return DateOf(ASupplyDate) + 180; }

Currency CashMethodDueGross(const TVatInvoicePayments& APayments, Currency AGross, TDateTime ASupplyDate, bool ABuyerActive,
                            TDateTime ADay)
{
    if (AGross <= Currency())
        return {};
    const TDateTime day = DateOf(ADay);
    // A supply on 10 January 2023 makes the whole gross due from 9 July 2023; on 8 July only
    // payments count. A supply day of 0 switches the rule off.
    if (!ABuyerActive && ASupplyDate != 0 && CashMethodDeadline(ASupplyDate) <= day)
        return AGross;
    Currency paid;
    for (const TVatInvoicePayment& p : APayments)
        if (DateOf(p.PaymentDate) <= day)
            paid += p.Amount;
    if (paid > AGross)
        return AGross;
    return paid < Currency() ? Currency() : paid;
}

TJpkAmounts CashMethodPeriodAmounts(const TJpkAmounts& AAmounts, Currency AGross, Currency ADueBefore, Currency ADueNow)
{
    TJpkAmounts result;
    if (AGross <= Currency())
        return result;
    for (TJpkField f : AllJpkFields()) {
        const Currency v = AAmounts.GetValue(f);
        // Subtracting rounded cumulative shares keeps the sum exact: 1.00 paid in three equal
        // parts gives 0.33, 0.34 and 0.33.
        result.SetValue(f, CashMethodShare(v, ADueNow, AGross) - CashMethodShare(v, ADueBefore, AGross));
    }
    return result;
}

bool CashMethodAppliesToRateCodes(const QStringList& ACategories)
{
    static const QStringList applies = {QStringLiteral("1"),   QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("6_1"),
                                        QStringLiteral("6_3"), QStringLiteral("7"), QStringLiteral("11")};
    bool result = false;
    for (const QString& text : ACategories) {
        QString category = text.trimmed();
        if (category.startsWith(QLatin1String("P_13_"), Qt::CaseInsensitive))
            category = category.mid(5);
        // One such category rules out the whole invoice, even beside categories that qualify.
        if (category == QLatin1String("6_2") || category == QLatin1String("5"))
            return false;
        if (applies.contains(category))
            result = true;
    }
    return result;
}

TDateTime CashMethodReferenceDay(TDateTime AIssueDate, TDateTime ASaleDate, TDateTime APeriodEnd)
{
    if (ASaleDate != 0)
        return DateOf(ASaleDate);
    if (APeriodEnd != 0)
        return DateOf(APeriodEnd);
    return DateOf(AIssueDate);
}
