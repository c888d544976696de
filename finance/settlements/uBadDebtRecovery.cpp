/*
 * Computes how much of a bad-debt decrease has to be given back as the buyer pays.
 * BadDebtRecoveries takes one decrease from the VAT register, finds what was unpaid on the 90th
 * day and walks the later payments month by month, producing one recovery for each month with a
 * positive sum. The two total functions then add up the base and the VAT of a recovery for
 * display.
 */
#include "finance/settlements/uBadDebtRecovery.h"

#include <algorithm>
#include <array>

namespace {

// Base and VAT fields alternate. The position in this array also indexes the running amounts in
// BadDebtRecoveries, so the sizes have to match.
const std::array<TJpkField, 6> kRecoveryFields = {TJpkField::jf15, TJpkField::jf16, TJpkField::jf17,
                                                  TJpkField::jf18, TJpkField::jf19, TJpkField::jf20};

} // namespace

void AddBadDebtRecovery(TBadDebtRecoveries& AList, const TBadDebtRecovery& AItem) { AList.append(AItem); }

TBadDebtRecoveries BadDebtRecoveries(const TVatRegisterEntry& ADecrease, int AInvoiceId, Currency AAmountDue, const TInterestPayments& APayments)
{
    TBadDebtRecoveries result;
    if (!ADecrease.Correction89a || ADecrease.Correction89aDueDate == 0)
        return result;
    const TDateTime due = DateOf(ADecrease.Correction89aDueDate);
    const TDateTime day90 = due + 90;
    // PaidUpTo has to count the same payments that the loop below skips, those up to and including
    // the 90th day; otherwise a payment would be counted twice or lost.
    const Currency unpaid = AAmountDue - APayments.PaidUpTo(day90);
    if (unpaid <= Currency())
        return result;
    const TInterestPayments sorted = APayments.Sorted();
    Currency running;
    double previousFraction = 0;
    std::array<Currency, 6> previous{};
    qsizetype i = 0;
    while (i < sorted.size() && DateOf(sorted[i].PaymentDate) <= day90)
        ++i;
    // Ends once the decrease is fully restored, so an overpayment brings no further increase.
    while (i < sorted.size() && previousFraction < 1) {
        const QDate first = ToQDate(sorted[i].PaymentDate);
        Currency paid;
        TDateTime last = 0;
        while (i < sorted.size()) {
            const QDate d = ToQDate(sorted[i].PaymentDate);
            if (d.year() != first.year() || d.month() != first.month())
                break;
            paid += sorted[i].Amount;
            last = DateOf(sorted[i].PaymentDate);
            ++i;
        }
        // The inner loop has already moved past this month, so skipping it cannot loop forever.
        // Leaving it out of the running sum keeps the fraction from falling.
        if (paid <= Currency())
            continue;
        running += paid;
        const double fraction = std::min(1.0, running.ToDouble() / unpaid.ToDouble());
        TBadDebtRecovery r;
        for (size_t f = 0; f < kRecoveryFields.size(); ++f) {
            // The cumulative amount is rounded and the part already given back subtracted, so
            // cents do not drift. A VAT decrease of -100.00 repaid in three equal monthly payments
            // gives 33.33, 33.34 and 33.33, exactly 100.00.
            const Currency cumulative = RoundToCents(-ADecrease.Amounts.GetValue(kRecoveryFields[f]).ToDouble() * fraction);
            r.Amounts.SetValue(kRecoveryFields[f], cumulative - previous[f]);
            previous[f] = cumulative;
        }
        r.DecreaseEntryId = ADecrease.Id;
        r.InvoiceId = AInvoiceId;
        r.Number = ADecrease.DocumentNumber;
        r.BuyerName = ADecrease.CounterpartyName;
        r.DueDate = due;
        r.CorrectionYear = ADecrease.Year;
        r.CorrectionMonth = ADecrease.Month;
        r.UnpaidAtCorrection = unpaid;
        r.PaymentYear = first.year();
        r.PaymentMonth = first.month();
        r.PaymentDate = last;
        r.Paid = paid;
        r.Fraction = fraction - previousFraction;
        previousFraction = fraction;
        result.append(r);
    }
    return result;
}

Currency RecoveryBaseTotal(const TBadDebtRecovery& ARecovery)
{
    return ARecovery.Amounts.GetValue(TJpkField::jf15) + ARecovery.Amounts.GetValue(TJpkField::jf17) + ARecovery.Amounts.GetValue(TJpkField::jf19);
}

Currency RecoveryVatTotal(const TBadDebtRecovery& ARecovery)
{
    return ARecovery.Amounts.GetValue(TJpkField::jf16) + ARecovery.Amounts.GetValue(TJpkField::jf18) + ARecovery.Amounts.GetValue(TJpkField::jf20);
}
