/*
 * Calculates the corrections of input VAT already deducted on an asset when its use, the company's
 * proportion or its ownership changes. CalculateVatAdjustments is the entry: it normalises the
 * card, keeps the changes belonging to it, and follows either the monthly vehicle route or the
 * yearly one with a final correction on sale. Both routes scale the tax through VaShare by the
 * difference between two deduction percents, so a positive amount raises the deduction and a
 * negative one lowers it. Corrections of zero are dropped. Nothing is stored; the results depend
 * on the arguments alone.
 */
#include "assets/windows/uVatAdjustment91.h"

#include "platform/rtl/Format.h"
#include "platform/rtl/Rounding.h"

#include <QLocale>
#include <algorithm>

namespace {

int VaYear(TDateTime ADate)
{
    int y = 0, m = 0, d = 0;
    DecodeDate(ADate, y, m, d);
    return y;
}

int VaMonth(TDateTime ADate)
{
    int y = 0, m = 0, d = 0;
    DecodeDate(ADate, y, m, d);
    return m;
}

// AVat × ANumerator × APercentDiff / (ADenominator × 100), kept exact and rounded once to the grosz.
Currency VaShare(Currency AVat, qint64 ANumerator, Currency APercentDiff, qint64 ADenominator)
{
    // Raw amounts carry four decimals each: the grosz is 10^8 / 100 of their product's unit.
    const __int128 num = static_cast<__int128>(AVat.Raw()) * ANumerator * APercentDiff.Raw();
    // With VAT 2300.00, one year of 5 and a drop of 40 points: 23,000,000 × 1 × -400,000 /
    // 500,000,000 = -18,400 grosze, or -184.00. The 128 bits are needed: VAT of 100 million at
    // 10/10 and 100 points gives 10^19, beyond a 64-bit integer.
    const __int128 den = static_cast<__int128>(ADenominator) * 100000000;
    const __int128 grosze = RoundedDivide(num, den, TRoundingMode::HalfAwayFromZero);
    // One grosz is 100 raw units, since the raw amount has four decimals.
    return Currency::FromRaw(static_cast<qint64>(grosze * 100));
}

} // namespace

QString VatAdjustmentKindName(TVatAdjustmentKind AKind)
{
    switch (AKind) {
    case vakAnnual: return QStringLiteral("Roczna");
    case vakSale: return QString::fromUtf8("Sprzedaż");
    case vakVehicle: return QStringLiteral("Pojazd (90b)");
    }
    return QString();
}

QString TVatAdjustment::PeriodText() const
{
    return Format(QStringLiteral("%.2d.%d"), RecordMonth, RecordYear);
}

Currency VatAdjustmentTotal(const TVatAdjustments& AAdjustments)
{
    Currency r;
    for (const TVatAdjustment& a : AAdjustments)
        r += a.Amount;
    return r;
}

// The length of the correction period in years, 0 when there is nothing to correct: no input VAT
// or no date of use. The limit is inclusive, so 15,000.00 still gives 1 year and 15,000.01 gives
// 5, or 10 for real estate.
int AdjustmentYears(const TFixedAsset& AAsset)
{
    if (AAsset.InputVat <= Currency() || AAsset.UseDate == 0)
        return 0;
    if (AAsset.InitialValue <= Currency::FromInt(15000))
        return 1;
    return IsRealEstateAsset(AAsset) ? 10 : 5;
}

// Counted in months and from the acquisition date, not the date of use as in AdjustmentYears.
// Exactly 15,000.00 gives 12 months, anything above it 60.
int VehicleAdjustmentMonths(const TFixedAsset& AAsset)
{
    if (AAsset.InputVat <= Currency() || AAsset.AcquisitionDate == 0)
        return 0;
    return AAsset.InitialValue > Currency::FromInt(15000) ? 60 : 12;
}

bool IsRealEstateAsset(const TFixedAsset& AAsset)
{
    if (AAsset.Kind != fakTangible)
        return false;
    // The first digit of the KST symbol decides; a blank symbol is not real estate and so gets the
    // shorter period.
    const QString s = AAsset.KstSymbol.trimmed();
    return s.startsWith(u'0') || s.startsWith(u'1') || s.startsWith(u'2');
}

bool IsVehicleAsset(const TFixedAsset& AAsset, const QList<TVehicle>& AVehicles)
{
    if (AAsset.Kind == fakIntangible)
        return false;
    // A linked vehicle decides by its kind, even against the KST symbol. The symbol is used only
    // when no vehicle is linked or its id is not in AVehicles.
    const int i = AAsset.VehicleId != 0 ? IndexOfVehicle(AVehicles, AAsset.VehicleId) : -1;
    if (i >= 0)
        return IsVatLimitedVehicleKind(AVehicles.at(i).Kind);
    return IsPassengerCarKst(AAsset.KstSymbol);
}

// The percent in force on ADay: that of the latest change of VAT use up to and including that day,
// or the card's own when there is none. The changes need not be sorted, and of two on the same
// date the later in the list wins because of >=.
Currency DeductionPercentAt(const TFixedAsset& AAsset, const TFixedAssetChanges& AChanges, TDateTime ADay)
{
    Currency r = AAsset.VatDeductionPercent;
    TDateTime taken = 0;
    bool any = false;
    const TDateTime day = DateOf(ADay);
    for (const TFixedAssetChange& c : AChanges) {
        if (c.Kind != fckVatUseChange)
            continue;
        const TDateTime d = DateOf(c.Date);
        if (d <= day && (!any || d >= taken)) {
            r = c.Rate;
            taken = d;
            any = true;
        }
    }
    return r;
}

QString Art91DocumentNumber(const TFixedAsset& AAsset, int AYear, bool ASale)
{
    // Inventory number ST-5 and year 2024 give "KOR-91/ST-5/2024", and "KOR-91/ST-5/2024/S" for
    // the sale.
    QString r = Format(QStringLiteral("KOR-91/%s/%d"), AAsset.InventoryNumber.trimmed(), AYear);
    if (ASale)
        r += QStringLiteral("/S");
    return r;
}

QString Art90bDocumentNumber(const TFixedAsset& AAsset, int AYear, int AMonth)
{
    return Format(QStringLiteral("KOR-90b/%s/%d-%.2d"), AAsset.InventoryNumber.trimmed(), AYear, AMonth);
}

// Numbers months without gaps, so that periods can be subtracted across years: March 2024 is 2024
// × 12 + 2 = 24290. Going back, the index / 12 is the year and the index % 12 + 1 the month.
int AdjustmentMonthIndex(TDateTime ADate)
{
    int y = 0, m = 0, d = 0;
    DecodeDate(ADate, y, m, d);
    return y * 12 + m - 1;
}

Currency RoundToGrosz(double AValue)
{
    return Currency::FromDouble(RoundTo(AValue, -2, TRoundingMode::HalfAwayFromZero));
}

QString AdjustmentPercentText(Currency APercent)
{
    return PercentText(APercent);
}

TVatAdjustments CalculateVehicleAdjustments(const TFixedAsset& AAsset, const TFixedAssetChanges& AChanges)
{
    TVatAdjustments r;
    const int months = VehicleAdjustmentMonths(AAsset);
    if (months == 0)
        return r;
    const int first = AdjustmentMonthIndex(AAsset.AcquisitionDate);
    const int last = first + months - 1;
    TFixedAssetChanges changes;
    for (const TFixedAssetChange& c : AChanges)
        if (c.Kind == fckVatUseChange)
            changes.append(c);
    // The loop below needs changes of one month side by side. The stable sort also keeps the list
    // order within a day, so the later entry still wins there, as in DeductionPercentAt.
    std::stable_sort(changes.begin(), changes.end(),
                     [](const TFixedAssetChange& A, const TFixedAssetChange& B) { return DateOf(A.Date) < DateOf(B.Date); });
    const TDateTime disposal = DateOf(AAsset.DisposalDate);
    const QString caption = AAsset.Caption();
    Currency previous = AAsset.VatDeductionPercent;
    // The changes of one month make one correction, from the part before the first of them to the last one
    // that counts, so that one document number stands for one VAT document.
    for (qsizetype i = 0; i < changes.size();) {
        const int m = AdjustmentMonthIndex(changes.at(i).Date);
        qsizetype j = i;
        bool counts = false;
        Currency target;
        Currency latest;
        while (j < changes.size() && AdjustmentMonthIndex(changes.at(j).Date) == m) {
            const TFixedAssetChange& c = changes.at(j);
            // A change counts from the acquisition month to the last month of the period, and not
            // after the disposal; one dated on the disposal day still counts.
            if (m >= first && m <= last && !(disposal != 0 && DateOf(c.Date) > disposal)) {
                counts = true;
                target = c.Rate;
            }
            // Taken from changes that do not count as well: one made before the period brings no
            // correction, yet the next difference must start from its percent.
            latest = c.Rate;
            ++j;
        }
        if (counts) {
            // The month of the change is included. Acquired in January 2024 with 60 months,
            // changed in July: 54 remain. VAT of 12,000.00 going from 100% to 50% then gives
            // 12,000 × 54/60 × -50% = -5,400.00.
            const int remaining = last - m + 1;
            const Currency amount = VaShare(AAsset.InputVat, remaining, target - previous, months);
            // A change reversed within the same month leaves no difference, and so no document.
            if (amount != Currency()) {
                TVatAdjustment a;
                a.AssetId = AAsset.Id;
                a.Kind = vakVehicle;
                a.Year = m / 12;
                a.RecordYear = a.Year;
                a.RecordMonth = m % 12 + 1;
                // For vehicles this field holds the remaining months, not years.
                a.Years = remaining;
                a.Percent = target;
                a.Amount = amount;
                a.DocumentNumber = Art90bDocumentNumber(AAsset, a.Year, a.RecordMonth);
                a.Description = Format(QString::fromUtf8("Korekta art. 90b - zmiana wykorzystania pojazdu %s: odliczenie %s zamiast %s (%d/%d podatku)"),
                                       caption, AdjustmentPercentText(target), AdjustmentPercentText(previous), remaining, months);
                r.append(a);
            }
        }
        previous = latest;
        i = j;
    }
    return r;
}

TVatAdjustments CalculateVatAdjustments(const TFixedAsset& AAsset, const TFixedAssetChanges& AChanges, bool AIsVehicle,
                                        const TFinalProportionFunc& AFinalProportion)
{
    const TFixedAsset card = AAsset.Normalized();
    // A card not yet saved has no Id to match changes by, so the caller's list is taken whole and
    // must hold only the changes of that card.
    const TFixedAssetChanges changes = card.Id != 0 ? ChangesOfAsset(AChanges, card.Id) : AChanges;
    if (AIsVehicle)
        return CalculateVehicleAdjustments(card, changes);
    TVatAdjustments r;
    const int years = AdjustmentYears(card);
    if (years == 0)
        return r;
    const int first = VaYear(card.UseDate);
    const int last = first + years - 1;
    const Currency base = card.VatDeductionPercent;
    const QString caption = card.Caption();
    int saleYear = 0;
    int endYear = last;
    // A disposal with VAT inside the period ends the yearly corrections the year before and covers
    // the rest at once. Any other disposal keeps its own year as the last yearly one. For use from
    // 2022 over 5 years and disposal in 2024, that means 2022-2023 plus a sale correction for
    // 2024-2026, or 2022-2024 alone.
    if (card.DisposalDate != 0) {
        const int y = VaYear(card.DisposalDate);
        if (card.DisposalHasVat() && y <= last)
            saleYear = y;
        else
            endYear = std::min(last, y);
    }
    for (int i = first; i <= endYear && (saleYear == 0 || i < saleYear); ++i) {
        // The state on 31 December stands for the whole year, so changes reversed during the year
        // have no effect.
        Currency percent = DeductionPercentAt(card, changes, EncodeDate(i, 12, 31));
        // For a card settled by proportion, the year's final figure replaces the percent from the
        // changes. A year whose figure is not known yet is skipped, not treated as 0.
        if (card.VatProportion) {
            const int p = AFinalProportion ? AFinalProportion(i) : -1;
            if (p < 0)
                continue;
            percent = Currency::FromInt(p);
        }
        const Currency amount = VaShare(card.InputVat, 1, percent - base, years);
        if (amount == Currency())
            continue;
        TVatAdjustment a;
        a.AssetId = card.Id;
        a.Kind = vakAnnual;
        a.Year = i;
        a.Years = 1;
        // A yearly correction is recorded in January of the following year, while the sale
        // correction below goes into the month of disposal.
        a.RecordYear = i + 1;
        a.RecordMonth = 1;
        a.Percent = percent;
        a.Amount = amount;
        a.DocumentNumber = Art91DocumentNumber(card, i, false);
        a.Description = Format(QStringLiteral("Korekta art. 91 za %d r. (%d/%d podatku %s): odliczenie %s zamiast %s"), i, 1, years,
                               caption, AdjustmentPercentText(percent), AdjustmentPercentText(base));
        r.append(a);
    }
    if (saleYear != 0) {
        // For all the remaining years an exempt sale counts as use without deduction and a taxed
        // one as full deduction, whatever the proportion was.
        const Currency target = card.DisposalVatExempt ? Currency() : Currency::FromInt(100);
        // The sale year itself is included. With the period ending in 2026, a taxed sale in 2024
        // leaves 3 of 5 years; VAT of 10,000.00 deducted at 60% then gives 10,000 × 3/5 × 40% =
        // 2,400.00.
        const int remaining = last - saleYear + 1;
        const Currency amount = VaShare(card.InputVat, remaining, target - base, years);
        if (amount != Currency()) {
            const QString taxed = card.DisposalVatExempt ? QStringLiteral("zwolniona") : QStringLiteral("opodatkowana");
            const QString subject = card.DisposalKind == dkSale
                ? Format(QString::fromUtf8("sprzedaż %s %s"), taxed, caption)
                : Format(QStringLiteral("%s %s, dostawa %s"), QLocale(QLocale::Polish).toLower(DisposalKindName(card.DisposalKind)),
                         caption, taxed);
            TVatAdjustment a;
            a.AssetId = card.Id;
            a.Kind = vakSale;
            a.Year = saleYear;
            a.Years = remaining;
            a.RecordYear = saleYear;
            a.RecordMonth = VaMonth(card.DisposalDate);
            a.Percent = target;
            a.Amount = amount;
            a.DocumentNumber = Art91DocumentNumber(card, saleYear, true);
            a.Description = Format(QStringLiteral("Korekta art. 91 ust. 4-6 - %s (%d/%d podatku za lata %d-%d)"), subject, remaining,
                                   years, saleYear, last);
            r.append(a);
        }
    }
    return r;
}
