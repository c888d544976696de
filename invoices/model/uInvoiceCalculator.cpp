/*
 * Turns line quantities and prices into amounts, groups them into a VAT summary and derives the
 * invoice totals from that summary. CalculateInvoice drives it: it computes line values first,
 * then picks by invoice kind between a plain summary, a difference of two summaries and an amount
 * spread over an order. Products and ratios are formed in 128-bit integers and rounded to the
 * grosz by division, and an amount out of range raises EOverflow.
 */
#include "invoices/model/uInvoiceCalculator.h"

#include "platform/rtl/DecimalInternal.h"
#include "platform/rtl/Rounding.h"

#include <limits>

namespace {

using ardeno::detail::Pow10;
using ardeno::detail::RoundDoubleToUnit;

constexpr TRoundingMode KMode = TRoundingMode::HalfAwayFromZero;
// Factors (percentages, exchange rates) are taken to ten decimal places.
constexpr int KFactorDigits = 10;
constexpr std::int64_t KGroszRaw = Currency::Scale / 100;

__int128 CheckedMul(__int128 A, __int128 B)
{
    __int128 r;
    if (__builtin_mul_overflow(A, B, &r))
        throw EOverflow(QStringLiteral("Przekroczenie zakresu kwoty."));
    return r;
}

// Two range checks are needed: the product may overflow 128 bits, and what fits there may still be
// too wide for the 64-bit raw value, where the cast would silently change the amount.
Currency FromGrosz(__int128 AGrosz)
{
    const __int128 raw = CheckedMul(AGrosz, KGroszRaw);
    if (raw > std::numeric_limits<std::int64_t>::max() || raw < std::numeric_limits<std::int64_t>::min())
        throw EOverflow(QStringLiteral("Przekroczenie zakresu kwoty."));
    return Currency::FromRaw(static_cast<std::int64_t>(raw));
}

// AValue × ANumerator / ADenominator rounded once to the grosz.
Currency MulDivToGrosz(Currency AValue, __int128 ANumerator, __int128 ADenominator)
{
    // Scaling and rounding share one division, since rounding in stages can shift a grosz: 0.4449
    // through 0.445 becomes 0.45 instead of 0.44. The denominator must not be zero.
    return FromGrosz(RoundedDivide(CheckedMul(AValue.Raw(), ANumerator), CheckedMul(ADenominator, KGroszRaw), KMode));
}

// The factor becomes a whole number of 10^-10 units, so 23 is 230000000000, and the arithmetic
// after it is exact until the final division.
__int128 FactorUnits(double AFactor)
{
    return RoundDoubleToUnit(AFactor, -KFactorDigits, KMode);
}

// VAT of a group value at APercent: on top of a net value, or contained in a gross value.
Currency VatOf(Currency AValue, double APercent, TInvoiceCalculation ACalculation)
{
    // With 23%, net 100.00 gives 100 × 23 / 100 = 23.00, and gross 123.00 gives 123 × 23 / 123 =
    // 23.00.
    const __int128 p = FactorUnits(APercent);
    const __int128 hundred = CheckedMul(100, Pow10(KFactorDigits));
    return ACalculation == TInvoiceCalculation::icGross ? MulDivToGrosz(AValue, p, hundred + p)
                                                        : MulDivToGrosz(AValue, p, hundred);
}

Currency VatInPln(Currency AVat, double AExchangeRate)
{
    return MulDivToGrosz(AVat, FactorUnits(AExchangeRate), Pow10(KFactorDigits));
}

// Whether the line carries VAT in its category, and at what percentage (0 when it does not).
bool LineVatPercent(const TInvoiceLine& ALine, TVatSummaryCategory ACategory, double& APercent)
{
    double p = 0;
    const bool carries = VatCategoryHasTax(ACategory) && ALine.TryRatePercent(p);
    // TryRatePercent may write a percentage even when it fails, so it is dropped here. The uniform
    // 0 also keeps untaxed lines of a category in one group.
    APercent = carries ? p : 0;
    return carries;
}

struct TGroup {
    TVatSummaryCategory Category;
    double Percent;
    // Taken from the first line of the group. Lines can only differ here when Percent is 0, and
    // then VAT is zero either way.
    bool HasVat;
    Currency Value;
};

} // namespace

// 2.675 gives 2.68, although the nearest double lies slightly below it.
Currency RoundInvoiceAmount(double AValue)
{
    return FromGrosz(RoundDoubleToUnit(AValue, -2, KMode));
}

Currency RoundInvoiceAmount(Currency AValue)
{
    return AValue.Round(2, KMode);
}

bool TInvoiceLine::TryRatePercent(double& APercent) const
{
    if (OssRate != 0) {
        APercent = OssRate;
        return true;
    }
    int percent = 0;
    const bool ok = TryVatRatePercent(VatRate, percent);
    APercent = percent;
    return ok;
}

void TInvoiceLine::ComputeValue(TInvoiceCalculation ACalculation)
{
    const double price = ACalculation == TInvoiceCalculation::icGross ? GrossPrice : NetPrice;
    if (Quantity == 0 && price == 0)
        return;   // keeps the value typed on the line
    // The product taken as its shortest decimal, less the discount, rounded once to the grosz.
    const __int128 units = RoundDoubleToUnit(Quantity * price, -KFactorDigits, KMode)
                         - RoundDoubleToUnit(Discount, -KFactorDigits, KMode);
    // Dividing 10^-10 units by 10^8 leaves grosze: 3 × 9.99 less 1.00 is 289700000000 units, so
    // 2897 or 28.97.
    const Currency value = FromGrosz(RoundedDivide(units, Pow10(KFactorDigits - 2), KMode));
    (ACalculation == TInvoiceCalculation::icGross ? GrossValue : NetValue) = value;
}

void TInvoiceLine::ComputeAmounts(TInvoiceCalculation ACalculation, bool AMargin, Currency& ANet, Currency& AVat,
                                  Currency& AGross) const
{
    double percent = 0;
    const bool carries = LineVatPercent(*this, SummaryCategory(AMargin), percent);
    const Currency value = ACalculation == TInvoiceCalculation::icGross ? GrossValue : NetValue;
    // A typed amount wins even where the category carries no tax. VAT rounded per line need not
    // add up to the summary: two lines of 0.02 net at 23% give 0.00 each, but their group of 0.04
    // gives 0.01.
    AVat = !VatAmount.IsZero() ? VatAmount : carries ? VatOf(value, percent, ACalculation) : Currency();
    if (ACalculation == TInvoiceCalculation::icGross) {
        AGross = value;
        ANet = value - AVat;
    } else {
        ANet = value;
        AGross = value + AVat;
    }
}

TInvoiceSummary BuildVatSummary(const TInvoiceLines& ALines, TInvoiceCalculation ACalculation, bool AMargin,
                                double AExchangeRate)
{
    QList<TGroup> groups;
    for (const TInvoiceLine& line : ALines) {
        const TVatSummaryCategory category = line.SummaryCategory(AMargin);
        double percent = 0;
        const bool carries = LineVatPercent(line, category, percent);
        const Currency value = ACalculation == TInvoiceCalculation::icGross ? line.GrossValue : line.NetValue;
        auto it = std::find_if(groups.begin(), groups.end(), [&](const TGroup& AGroup) {
            return AGroup.Category == category && AGroup.Percent == percent;
        });
        if (it == groups.end())
            groups.append(TGroup{category, percent, carries, value});
        else
            it->Value += value;
    }
    TInvoiceSummary summary;
    for (const TGroup& g : groups) {
        Currency net = g.Value, vat, vatPln;
        if (g.HasVat) {
            vat = VatOf(g.Value, g.Percent, ACalculation);
            if (ACalculation == TInvoiceCalculation::icGross)
                net = g.Value - vat;
            if (AExchangeRate > 0)
                vatPln = VatInPln(vat, AExchangeRate);
        }
        // Groups of different percentages in one category merge only now, after each had its VAT
        // computed at its own rate.
        AddToVatSummary(summary, g.Category, net, vat, vatPln);
    }
    SortSummary(summary);
    return summary;
}

TInvoiceSummary SummaryDifference(const TInvoiceSummary& AAfter, const TInvoiceSummary& ABefore)
{
    TInvoiceSummary r;
    for (const TInvoiceSummaryItem& item : AAfter)
        AddToVatSummary(r, item.Category, item.Net, item.Vat, item.VatPln);
    for (const TInvoiceSummaryItem& item : ABefore)
        AddToVatSummary(r, item.Category, -item.Net, -item.Vat, -item.VatPln);
    // All three amounts are tested because VAT in PLN can remain when net and VAT cancel, for
    // instance when the two sides used different exchange rates.
    r.removeIf([](const TInvoiceSummaryItem& AItem) {
        return AItem.Net.IsZero() && AItem.Vat.IsZero() && AItem.VatPln.IsZero();
    });
    SortSummary(r);
    return r;
}

// Splits a gross amount in proportion to the gross of each category. 100.00 over 123.00 (VAT
// 23.00) and 108.00 (VAT 8.00) gives 53.25 with VAT 9.96 and the remaining 46.75 with VAT 3.46.
TInvoiceSummary DistributeOverSummary(Currency AAmount, const TInvoiceSummary& ASummary, double AExchangeRate)
{
    TInvoiceSummary r;
    const Currency total = SummaryNet(ASummary) + SummaryVat(ASummary);
    if (total.IsZero() || AAmount.IsZero())
        return r;
    Currency rest = AAmount;
    for (int i = 0; i < ASummary.size(); ++i) {
        const TInvoiceSummaryItem& item = ASummary[i];
        const Currency gross = item.Net + item.Vat;
        // The last item takes the remainder, so the shares always add up to the amount.
        const Currency share = i == ASummary.size() - 1 ? rest : MulDivToGrosz(AAmount, gross.Raw(), total.Raw());
        const Currency vat = gross.IsZero() ? Currency() : MulDivToGrosz(share, item.Vat.Raw(), gross.Raw());
        const Currency vatPln = AExchangeRate > 0 && !vat.IsZero() ? VatInPln(vat, AExchangeRate) : Currency();
        r.append(TInvoiceSummaryItem{item.Category, share - vat, vat, vatPln});
        rest -= share;
    }
    SortSummary(r);
    return r;
}

void CalculateInvoice(TInvoice& AInvoice, const TInvoiceSummary& AAdvancesSummary)
{
    TInvoice& inv = AInvoice;
    // Has to run before FilterLines, which copies the lines together with their values.
    for (TInvoiceLine& line : inv.Lines)
        line.ComputeValue(inv.Calculation);
    for (TInvoiceLine& line : inv.OrderLines)
        line.ComputeValue(inv.Calculation);
    const bool margin = inv.Margin != TMarginProcedure::mpNone;
    const double rate = inv.IsForeignCurrency() ? inv.ExchangeRate : 0;
    const TInvoiceLines after = FilterLines(inv.Lines, false);
    auto summaryOf = [&](const TInvoiceLines& ALines, double ARate) {
        return BuildVatSummary(ALines, inv.Calculation, margin, ARate);
    };

    switch (inv.Kind) {
    case TInvoiceKind::ikCorrection:
    case TInvoiceKind::ikSettlementCorrection:
        inv.Summary = SummaryDifference(summaryOf(after, rate), summaryOf(FilterLines(inv.Lines, true), rate));
        break;
    case TInvoiceKind::ikAdvance:
    case TInvoiceKind::ikAdvanceCorrection: {
        if (!inv.AdvancePayments.isEmpty()) {
            Currency due;
            for (const TInvoiceAdvancePayment& p : inv.AdvancePayments)
                due += p.Amount;
            inv.AmountDue = due;
        }
        // The order only supplies proportions and its value, so no rate is applied; VAT in PLN is
        // computed later from the distributed VAT.
        const TInvoiceSummary order = summaryOf(FilterLines(inv.OrderLines, false), 0);
        inv.OrderValue = SummaryNet(order) + SummaryVat(order);
        const TInvoiceSummary advance = DistributeOverSummary(inv.AmountDue, order, rate);
        if (inv.Kind == TInvoiceKind::ikAdvance) {
            inv.Summary = advance;
        } else {
            const TInvoiceLines orderBefore = FilterLines(inv.OrderLines, true);
            // With no earlier order lines the order counts as unchanged, and the earlier amount is
            // spread over the current one.
            const TInvoiceSummary before = DistributeOverSummary(
                inv.AmountBeforeCorrection, orderBefore.isEmpty() ? order : summaryOf(orderBefore, 0), rate);
            inv.Summary = SummaryDifference(advance, before);
        }
        break;
    }
    case TInvoiceKind::ikSettlement:
        // Leaves what the advances have not yet covered: 1000.00 net less 300.00 in the same
        // category gives 700.00.
        inv.Summary = SummaryDifference(summaryOf(after, rate), AAdvancesSummary);
        break;
    case TInvoiceKind::ikVat:
    case TInvoiceKind::ikSimplified:
        inv.Summary = summaryOf(after, rate);
        break;
    }

    inv.TotalNet = SummaryNet(inv.Summary);
    inv.TotalVat = SummaryVat(inv.Summary);
    inv.TotalGross = inv.TotalNet + inv.TotalVat;
    inv.TotalVatPln = SummaryVatPln(inv.Summary);
    // Advance kinds keep AmountDue, since it was the input of the distribution above.
    if (!IsAdvanceKind(inv.Kind))
        inv.AmountDue = inv.TotalGross;

    if (inv.Settlements.isEmpty()) {
        inv.ToPay = Currency();
        inv.ToSettle = Currency();
    } else {
        const Currency t = SettlementTotal(inv.Settlements, TSettlementEntryKind::sekCharge) + inv.AmountDue
                         - SettlementTotal(inv.Settlements, TSettlementEntryKind::sekDeduction);
        inv.ToPay = t > Currency() ? t : Currency();
        inv.ToSettle = t < Currency() ? -t : Currency();
    }
}
