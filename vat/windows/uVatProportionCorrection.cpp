/*
 * Recomputes the year's proportional VAT deductions with the final percent and lists the
 * differences, grouped by purchase and applied percent. BuildVatProportionCorrection picks the
 * lines and adds them up, VatProportionCorrectionTotal sums the items, and
 * VatProportionCorrectionNumber names the document under which that total is recorded.
 */
#include "vat/windows/uVatProportionCorrection.h"

#include <vector>

namespace {

// A line must pass all of these tests; lines for assets and capitalized incidental costs stay out
// of this correction.
bool TakesPartInProportionCorrection(const TPurchaseLine& ALine)
{
    return ALine.OwnSettlement && ALine.VatProportion && ALine.HasTaxRate() && !IsAssetLineUse(ALine.Use)
           && !ALine.IsCapitalizedIncidental();
}

} // namespace

TVatProportionCorrection BuildVatProportionCorrection(const QList<TPurchaseInvoice>& APurchases, int AYear, int AFinalPercent)
{
    TVatProportionCorrection items;
    // This also covers -1, a final percent not yet determined: the result is an empty list, not an
    // error.
    if (AFinalPercent < 0 || AFinalPercent > 100)
        return items;
    for (const TPurchaseInvoice& source : APurchases) {
        // Recalculate() changes the invoice, so it works on a copy and the caller's list stays as
        // it was.
        TPurchaseInvoice p = source;
        p.Recalculate();
        const auto [year, month] = p.VatPeriod();
        // The year of the VAT period decides whether a purchase belongs here.
        if (year != AYear)
            continue;
        const bool foreign = p.IsForeignCurrency();
        // Item index of each applied percent met in this purchase, in the order first met.
        std::vector<std::pair<int, qsizetype>> met;
        for (const TPurchaseLine& line : p.Lines) {
            if (!TakesPartInProportionCorrection(line))
                continue;
            const int applied = line.VatDeductionPercent;
            qsizetype index = -1;
            for (const auto& [percent, at] : met)
                if (percent == applied)
                    index = at;
            if (index < 0) {
                TVatProportionCorrectionItem item;
                item.PurchaseId = p.Id;
                item.Number = p.Number;
                item.SupplierName = p.SupplierName;
                item.VatYear = year;
                item.VatMonth = month;
                item.AppliedPercent = applied;
                items.append(item);
                // An index is kept instead of a pointer because a later append may move the list's
                // elements.
                index = items.size() - 1;
                met.emplace_back(applied, index);
            }
            // The correction is in zlotys, so a foreign currency invoice contributes its converted
            // VAT.
            const Currency vat = foreign ? line.VatPln : line.Vat;
            TVatProportionCorrectionItem& item = items[index];
            item.Vat += vat;
            // Per line, to the grosz, halves away from zero, in one rounding of the exact product.
            const __int128 grosze = RoundedDivide(static_cast<__int128>(vat.Raw()) * (AFinalPercent - applied),
                                                  static_cast<__int128>(100) * (Currency::Scale / 100), TRoundingMode::HalfAwayFromZero);
            // Converts grosze back to raw units. VAT of 10.10 with a final percent of 85 gives
            // 0.505, so 0.51, against an applied 80, and -0.51 against an applied 90.
            item.Amount += Currency::FromRaw(static_cast<std::int64_t>(grosze) * (Currency::Scale / 100));
        }
    }
    return items;
}

// Adds amounts already rounded per line, so the total agrees with the listed items to the grosz;
// an empty list gives zero.
Currency VatProportionCorrectionTotal(const TVatProportionCorrection& AItems)
{
    Currency total;
    for (const TVatProportionCorrectionItem& item : AItems)
        total += item.Amount;
    return total;
}

// Depends on the year alone, such as KOR-90/2024, so the recorded document can be found again by
// its number.
QString VatProportionCorrectionNumber(int AYear) { return QStringLiteral("KOR-%1/%2").arg(90).arg(AYear); }
