/*
 * Turns each card of the fixed-asset register into one row of the JPK_ST_KR file. Assets takes the
 * cards with their period values from the balance repository, reads the value changes of each card
 * and passes both to Map, which does the whole conversion without touching the database. Map works
 * out the tax side first, because the balance-sheet side reuses its applied rate, its one-off
 * amount and the sum of earlier value changes.
 */
#include "ledger/statements/uKrJpkStAssetSource.h"

#include "assets/register/uFixedAssetRepository.h"
#include "platform/rtl/Exception.h"

namespace {

const Currency StHundred = Currency::FromInt(100);

Currency StMin100(Currency ARate) { return ARate > StHundred ? StHundred : ARate; }

// Rounded to the grosz with halves up, on the amount's own digits.
Currency StRound2(Currency AValue) { return AValue.Round(2, TRoundingMode::HalfAwayFromZero); }

// Both ends count and the time of day is dropped, so 31 December 14:00 lies in a period ending on
// 31 December. A zero date means no date and is never in the period.
bool StInPeriod(TDateTime ADay, TDateTime AFrom, TDateTime ATo)
{
    const TDateTime day = DateOf(ADay);
    return ADay != 0 && day >= DateOf(AFrom) && day <= DateOf(ATo);
}

} // namespace

TKrJpkStFixedAssetSource::TKrJpkStFixedAssetSource(TFixedAssetBalanceRepository* ABalance) : FBalance(ABalance)
{
    if (!FBalance)
        throw EArgumentNilException(QStringLiteral("Ewidencja JPK_ST_KR wymaga planu bilansowego środków trwałych."));
}

TKrJpkStAssets TKrJpkStFixedAssetSource::Assets(qint32 ACompanyId, TDateTime ADateFrom, TDateTime ADateTo)
{
    TFixedAssetRepository& assets = FBalance->Assets();
    const TKstCatalog* catalog = assets.Catalog();
    TKrJpkStAssets rows;
    // GetChanges is asked without the period, since Map itself picks the changes dated before it.
    for (const TFixedAssetPeriodValues& v : FBalance->PeriodValues(ACompanyId, ADateFrom, ADateTo))
        AddKrJpkStAsset(rows, Map(v, assets.GetChanges(v.Asset.Id), catalog, ADateFrom, ADateTo));
    return rows;
}

TKrJpkStAsset TKrJpkStFixedAssetSource::Map(const TFixedAssetPeriodValues& AValues, const QList<TFixedAssetChange>& AChanges,
                                            const TKstCatalog* ACatalog, TDateTime ADateFrom, TDateTime ADateTo)
{
    const TFixedAsset& card = AValues.Asset;
    const bool intangible = card.Kind == fakIntangible;
    const bool inUse = StInPeriod(card.UseDate, ADateFrom, ADateTo);
    const Currency taxBase = card.DepreciationBase();
    const bool oneOff = IsOneOffMethod(card.Method);
    const Currency oneOffAmount = card.OneOffValue();
    // A one-off write-off that does not cover the whole base leaves a rest to be written off by
    // rate: with a base of 60000 and a one-off value of 50000 the row gets methods J and L, the
    // card's rate and an ordinary frequency.
    const bool partial = oneOff && oneOffAmount < taxBase;

    TKrJpkStAsset r;
    r.AssetId = card.Id;
    r.InventoryNumber = card.InventoryNumber;
    r.Intangible = intangible;
    r.AcquisitionDate = card.AcquisitionDate;
    r.UseDate = card.UseDate;
    r.EntryDocument = QStringLiteral("OT ") + card.InventoryNumber;
    switch (card.Source) {
    case asPurchase: {
        const QString document = card.Document.toLower();
        // A linked purchase invoice decides by itself; otherwise the document text is searched,
        // case ignored, so "FV 12" gives F and "umowa 3" gives S.
        const bool invoice = card.PurchaseInvoiceId != 0 || document.contains(QLatin1String("fv")) ||
                             document.contains(QLatin1String("fa")) || document.contains(QLatin1String("faktur"));
        r.AcquisitionKind = invoice ? QStringLiteral("F") : QStringLiteral("S");
        break;
    }
    case asProduction: r.AcquisitionKind = QStringLiteral("W"); break;
    case asDonation: r.AcquisitionKind = QStringLiteral("D"); break;
    case asContribution: r.AcquisitionKind = QStringLiteral("N"); break;
    default: r.AcquisitionKind = QStringLiteral("I"); break;
    }
    r.Name = card.Name;
    r.KstSymbol = intangible ? QString() : card.KstSymbol;

    switch (card.Method) {
    case dmLinear:
    case dmIndividual: r.TaxMethods = {QStringLiteral("L")}; break;
    case dmDegressive: r.TaxMethods = {QStringLiteral("D")}; break;
    case dmOneOffLowValue: r.TaxMethods = {QStringLiteral("J")}; break;
    case dmOneOffDeMinimis:
    case dmOneOffNew: r.TaxMethods = partial ? QStringList{QStringLiteral("J"), QStringLiteral("L")} : QStringList{QStringLiteral("J")}; break;
    case dmNone: r.TaxMethods = {QStringLiteral("X")}; break;
    }

    // The listed rate comes from the catalogue only for a tangible asset whose symbol is found
    // there; in the other cases the card's own rate stands in, and a card without depreciation
    // gets zero.
    if (card.Method == dmNone) {
        r.TaxRateListed = Currency();
    } else if (intangible || !ACatalog) {
        r.TaxRateListed = card.Rate;
    } else {
        TKstRate rate;
        r.TaxRateListed = ACatalog->DefaultRate(card.KstSymbol, rate) ? rate.Rate : card.Rate;
    }

    Currency applied;
    switch (card.Method) {
    case dmLinear:
    // A rate of 20 with a coefficient of 1.4 gives 28.
    case dmDegressive: applied = StRound2(Currency::Multiply(card.Rate, card.Coefficient, TRoundingMode::HalfAwayFromZero)); break;
    case dmIndividual:
        // 1200 / months in whole grosze, halves up: 18 months give 66.67.
        if (card.IndividualMonths >= 1) {
            // Integer arithmetic keeps the rounding exact: 120000 is 1200 in grosze, and adding
            // months before dividing by twice the months rounds halves up. For 18 months (240000 +
            // 18) / 36 gives 6667 grosze. The test for at least one month keeps the divisor above
            // zero.
            const std::int64_t months = card.IndividualMonths;
            applied = Currency::FromRaw(((120000 * 2 + months) / (2 * months)) * (Currency::Scale / 100));
        }
        break;
    case dmOneOffDeMinimis:
    case dmOneOffNew: applied = partial ? card.Rate : Currency(); break;
    default: break;
    }
    // Short individual periods exceed 100: 7 months give 171.43, which becomes 100.
    applied = StMin100(applied);
    // The applied rate goes into the row only where it differs from the listed one. The local
    // value is kept, because the balance-sheet rate below needs it even when the row's field stays
    // zero.
    if (applied > Currency() && applied != r.TaxRateListed)
        r.TaxRateApplied = applied;

    // The one-off amount belongs to the period in which the asset was taken into use; in other
    // periods it is zero.
    r.TaxOneOffAmount = oneOff && inUse ? oneOffAmount : Currency();
    Currency earlier;
    // Only improvements and value corrections dated before the first day of the period raise the
    // opening value; undated ones are skipped. A base of 10000 with an improvement of 2000 in the
    // year before opens at 12000.
    for (const TFixedAssetChange& c : AChanges)
        if ((c.Kind == fckImprovement || c.Kind == fckValueCorrection) && c.Date != 0 && DateOf(c.Date) < DateOf(ADateFrom))
            earlier += c.Amount;
    r.TaxInitialValue = taxBase + earlier;
    r.TaxValueChange = AValues.TaxValueChange;

    // The order decides: a full one-off write-off gives J even on a seasonal card, and the card's
    // own frequency counts only when nothing above applies.
    if (card.Method == dmNone)
        r.Frequency = QStringLiteral("X");
    else if (oneOff && !partial)
        r.Frequency = QStringLiteral("J");
    else if (card.IsSeasonal())
        r.Frequency = QStringLiteral("S");
    else
        r.Frequency = card.Frequency == dfQuarterly ? QStringLiteral("K") : card.Frequency == dfYearly ? QStringLiteral("R") : QStringLiteral("M");

    r.TaxNonDeductible = AValues.TaxNonDeductible;
    r.TaxYear = AValues.TaxAmount;
    r.TaxAccumulated = AValues.TaxAccumulated;

    const TFixedAssetBalancePlan& plan = AValues.BalancePlan;
    const Currency balanceBase = BalanceInitialBase(plan, card);
    r.BalanceInitialValue = balanceBase + earlier;
    r.BalanceValueChange = AValues.BalanceValueChange;
    // A plan that follows the tax depreciation takes the rate really applied, or the listed one
    // when no applied rate was worked out.
    switch (plan.Method) {
    case bmTax: r.BalanceRate = applied > Currency() ? applied : r.TaxRateListed; break;
    case bmOneOff: r.BalanceRate = StHundred; break;
    default: r.BalanceRate = BalanceAnnualRate(plan); break;
    }
    r.BalanceRate = StMin100(r.BalanceRate);
    // Needs TaxOneOffAmount set above. A one-off plan writes off the base less the residual value:
    // 5000 with a residual value of 500 gives 4500.
    if (inUse) {
        if (plan.Method == bmTax)
            r.BalanceOneOffAmount = r.TaxOneOffAmount;
        else if (plan.Method == bmOneOff)
            r.BalanceOneOffAmount = balanceBase - plan.ResidualValue;
    }
    r.BalanceYear = AValues.BalanceAmount;
    r.BalanceAccumulated = AValues.BalanceAccumulated;

    // A disposal outside the period leaves the removal fields empty, so the row of an earlier year
    // does not show a later removal.
    if (card.IsDisposed() && StInPeriod(card.DisposalDate, ADateFrom, ADateTo)) {
        r.RemovalDate = card.DisposalDate;
        switch (card.DisposalKind) {
        case dkSale: r.RemovalReason = QStringLiteral("S"); break;
        case dkShortage: r.RemovalReason = QStringLiteral("X"); break;
        case dkDonation: r.RemovalReason = QStringLiteral("D"); break;
        default: r.RemovalReason = QStringLiteral("I"); break;
        }
        const QString reason = card.DisposalReason.trimmed();
        // The disposal reason serves as the document only for a sale or a return, and only when it
        // is not blank; otherwise the name is built from the inventory number.
        r.RemovalDocument = (card.DisposalKind == dkSale || card.DisposalKind == dkReturn) && !reason.isEmpty()
                                ? reason
                                : QStringLiteral("LT ") + card.InventoryNumber;
    }
    return r;
}
