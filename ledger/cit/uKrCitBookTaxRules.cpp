/*
 * Works out by how much book figures must be corrected to reach tax figures, for depreciation,
 * accruals, FX differences and passenger cars. A GetAdjustments call reads dated items from
 * FSource, drops those the context does not contain and hands amounts with a Polish explanation to
 * AddCitProviderAdjustment. Depreciation, accruals and cars first gather items into
 * TBookTaxTotals, so one asset, schedule or vehicle cost kind yields one cumulative figure, while
 * FX goes item by item. The totals live inside the call, so nothing carries over from one period
 * to the next and a later period is summed again from the start of the year.
 */
#include "ledger/cit/uKrCitBookTaxRules.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"

#include <QHash>
#include <vector>

namespace {

// The key of a running total: an id, a kind and a name folded for comparison without case. Totals are kept
// in opening order; the hash only finds them.
struct TBookTaxKey {
    qint32 Id = 0;
    int Kind = 0;
    QString FoldedName;
    // Equality covers the same three fields that qHash mixes. A field hashed but not compared here
    // would let equal keys get different hashes and open a second total.
    friend bool operator==(const TBookTaxKey& A, const TBookTaxKey& B) = default;
};

// Stands in the namespace of the key so that QHash finds it by argument-dependent lookup.
size_t qHash(const TBookTaxKey& AKey, size_t ASeed = 0) noexcept
{
    return qHashMulti(ASeed, AKey.Id, AKey.Kind, AKey.FoldedName);
}

// Groups items by key in one pass. Assets 7, 9 and 7 again under the same name give two totals at
// positions 0 and 1, the third item being added to position 0, so the adjustments come out in the
// order in which the source first named them.
template <typename TTotal>
class TBookTaxTotals {
public:
    // The number of items is an upper bound for the number of keys, so the hash need not grow
    // while it is filled.
    explicit TBookTaxTotals(qsizetype AExpected) { FIndex.reserve(AExpected); }
    // The total of the key; AOpened tells that it was opened just now at the end of the list.
    TTotal& Find(qint32 AId, int AKind, const QString& AName, bool& AOpened)
    {
        // The id alone does not decide: two names under one id stay two totals, while names that
        // differ in case alone share one.
        TBookTaxKey key{AId, AKind, AName.toCaseFolded()};
        const auto it = FIndex.constFind(key);
        if (it != FIndex.constEnd()) {
            AOpened = false;
            return FTotals[static_cast<size_t>(*it)];
        }
        // The position is taken before the new total is appended: with two totals held, size() is
        // 2, which is the index emplace_back fills next.
        FIndex.insert(std::move(key), static_cast<int>(FTotals.size()));
        FTotals.emplace_back();
        AOpened = true;
        // The reference holds until a later Find opens another total, because the vector may then
        // move its elements. The callers finish with it inside one loop pass.
        return FTotals.back();
    }
    const std::vector<TTotal>& Items() const { return FTotals; }

private:
    // Maps to positions, not pointers, since positions stay right when FTotals grows.
    QHash<TBookTaxKey, int> FIndex;
    std::vector<TTotal> FTotals;
};

// Keeps the later of two days with the time of day cut off, so items may come in any order. The
// totals start from 0, and the result becomes the date of the adjustment.
void BookTaxLatest(TDateTime& ALastDate, TDateTime ADate)
{
    const TDateTime day = DateOf(ADate);
    if (day > ALastDate)
        ALastDate = day;
}

// The sums of one asset. Impairment and its reversal are kept apart from Book because they are
// corrected in full, not as a difference against tax. Source is taken from the item that opened
// the total.
struct TAssetTotal {
    qint32 AssetId = 0;
    QString AssetName;
    TKrIncomeSource Source = kisOperating;
    TDateTime LastDate = 0;
    Currency Book;
    Currency Tax;
    Currency Impairment;
    Currency Reversal;
};

// The sums of one schedule position. Kind is part of the key, so one id with both revenues and
// costs gives two totals; Source is not, and stays as the first item set it.
struct TAccrualTotal {
    qint32 AccrualId = 0;
    QString Name;
    TKrCitAccrualKind Kind = kraCosts;
    TKrIncomeSource Source = kisOperating;
    TDateTime LastDate = 0;
    Currency Book;
    Currency Tax;
};

// The sums of one vehicle and cost kind. MixedUse and Share come from the cost that opened the
// total and serve the description alone; Excluded is added up from costs already split one by one.
struct TVehicleTotal {
    qint32 VehicleId = 0;
    QString VehicleName;
    TKrCitVehicleCostKind Kind = kvcOperating;
    TKrIncomeSource Source = kisOperating;
    TDateTime LastDate = 0;
    Currency Amount;
    Currency Excluded;
    bool MixedUse = false;
    double Share = 1;
};

// The insurance limit is fixed here, whereas the limit for lease capital and depreciation comes
// with the cost as CostLimit.
const Currency BookTaxInsuranceLimit = Currency::FromInt(150000);

// 75 % of an amount to the grosz (the deductible part of mixed use).
Currency BookTaxThreeQuarters(Currency AAmount)
{
    // For example 100.01 gives 75.0075 and then 75.01, which leaves 25.00 as the part that is no
    // tax cost.
    return RoundAmount(Currency::MulDiv(AAmount, 3, 4, TRoundingMode::HalfAwayFromZero));
}

} // namespace

// ---- Depreciation ----

TKrCitDepreciationProvider::TKrCitDepreciationProvider(std::shared_ptr<IKrCitDepreciationSource> ASource)
    : TKrCitSourceProvider(std::move(ASource), QStringLiteral("Korekty amortyzacji wymagają źródła planów amortyzacji."),
                           {QStringLiteral("AMORTYZACJA"), QStringLiteral("Amortyzacja bilansowa a podatkowa, odpisy aktualizujące"),
                            kaoFixedAssets,
                            QStringLiteral(
        "W księgach kosztem jest amortyzacja bilansowa, w CIT - podatkowa (po limitach). Program koryguje koszty o różnicę "
        "narastająco dla każdego środka trwałego i WNiP: podatkowa wyższa - zwiększenie, niższa - zmniejszenie. Odpis "
        "aktualizujący ujęty w kosztach - zmniejszenie kosztów, jego rozwiązanie w przychodach - zmniejszenie przychodów. "
        "Dane z planów amortyzacji bilansowej i podatkowej.")})
{
}

// Sums the items per asset, then offers up to three corrections for it: the depreciation
// difference, the impairment and the reversal. They are not netted, since they touch different
// sides of the result and carry their own explanations.
TKrCitAdjustments TKrCitDepreciationProvider::GetAdjustments(const TKrCitProviderContext& AContext)
{
    const TKrCitDepreciationItems items = FSource->GetDepreciation(AContext.CompanyId, AContext.DateFrom(), AContext.DateTo);
    TBookTaxTotals<TAssetTotal> totals(items.size());
    for (const TKrCitDepreciationItem& item : items) {
        // Checked before Find, so an item outside the context cannot open an empty total.
        if (!AContext.Contains(item.Date))
            continue;
        bool opened = false;
        // Assets are not split by kind, hence the constant 0 in the key.
        TAssetTotal& t = totals.Find(item.AssetId, 0, item.AssetName, opened);
        if (opened) {
            t.AssetId = item.AssetId;
            t.AssetName = item.AssetName;
            t.Source = item.IncomeSource;
        }
        BookTaxLatest(t.LastDate, item.Date);
        t.Book += item.BookAmount;
        t.Tax += item.TaxAmount;
        t.Impairment += item.Impairment;
        t.Reversal += item.ImpairmentReversal;
    }
    TKrCitAdjustments result;
    for (const TAssetTotal& t : totals.Items()) {
        // The signed difference goes out under one kind. Tax 3,000 against book 2,000 passes
        // 1,000; tax 1,500 against book 2,000 passes -500, still as kcaCostIncrease at this point.
        AddCitProviderAdjustment(result, AContext, t.LastDate, kcaCostIncrease, t.Tax - t.Book,
                                 Format(QStringLiteral("%s: amortyzacja podatkowa %s zł, bilansowa %s zł (narastająco)"), t.AssetName,
                                        MoneyText(t.Tax), MoneyText(t.Book)),
                                 t.Source);
        AddCitProviderAdjustment(result, AContext, t.LastDate, kcaCostDecrease, t.Impairment,
                                 Format(QStringLiteral("%s: odpis aktualizujący wartość %s zł - nie jest kosztem uzyskania przychodów"),
                                        t.AssetName, MoneyText(t.Impairment)),
                                 t.Source);
        // A reversal was booked as revenue, so it is taken off revenue and not added back to
        // costs.
        AddCitProviderAdjustment(result, AContext, t.LastDate, kcaRevenueDecrease, t.Reversal,
                                 Format(QStringLiteral("%s: rozwiązanie odpisu aktualizującego %s zł - nie jest przychodem podatkowym"),
                                        t.AssetName, MoneyText(t.Reversal)),
                                 t.Source);
    }
    return result;
}

// ---- Accruals ----

TKrCitAccrualProvider::TKrCitAccrualProvider(std::shared_ptr<IKrCitAccrualSource> ASource)
    : TKrCitSourceProvider(std::move(ASource), QStringLiteral("Korekty RMK wymagają źródła rozliczeń międzyokresowych."),
                           {QStringLiteral("RMK"), QStringLiteral("Rozliczenia międzyokresowe (RMK, RMP)"), kaoAccruals,
                            QStringLiteral(
        "Rozliczenia międzyokresowe są w wyniku według harmonogramu, a w CIT według zasad podatkowych (np. koszty pośrednie "
        "w dacie poniesienia, a dotyczące okresu dłuższego niż rok podatkowy - proporcjonalnie, art. 15 ust. 4d i 4e "
        "ustawy o CIT). Program koryguje przychody i koszty o różnicę kwoty podatkowej i bilansowej każdej pozycji "
        "narastająco od początku roku. Dane z harmonogramów RMK.")})
{
}

// Same two passes as for depreciation, but with the kind of accrual in the key, because it decides
// whether revenue or costs are corrected.
TKrCitAdjustments TKrCitAccrualProvider::GetAdjustments(const TKrCitProviderContext& AContext)
{
    // The choice of approved entries is left to the source; the loop below checks dates alone.
    const TKrCitAccrualItems items =
        FSource->GetAccruals(AContext.CompanyId, AContext.DateFrom(), AContext.DateTo, AContext.ApprovedOnly);
    TBookTaxTotals<TAccrualTotal> totals(items.size());
    for (const TKrCitAccrualItem& item : items) {
        if (!AContext.Contains(item.Date))
            continue;
        bool opened = false;
        TAccrualTotal& t = totals.Find(item.AccrualId, static_cast<int>(item.Kind), item.Name, opened);
        if (opened) {
            t.AccrualId = item.AccrualId;
            t.Name = item.Name;
            t.Kind = item.Kind;
            t.Source = item.IncomeSource;
        }
        BookTaxLatest(t.LastDate, item.Date);
        t.Book += item.BookAmount;
        t.Tax += item.TaxAmount;
    }
    TKrCitAdjustments result;
    // The difference is cumulative and can fade during the year. A cost of 12,000 taxed at once
    // but booked at 1,000 a month gives 9,000 after three months and 0 after twelve.
    for (const TAccrualTotal& t : totals.Items()) {
        // A kind other than kraRevenues is corrected as a cost.
        if (t.Kind == kraRevenues)
            AddCitProviderAdjustment(result, AContext, t.LastDate, kcaRevenueIncrease, t.Tax - t.Book,
                                     Format(QStringLiteral("RMP %s: przychód podatkowy %s zł, w księgach %s zł (narastająco)"), t.Name,
                                            MoneyText(t.Tax), MoneyText(t.Book)),
                                     t.Source);
        else
            AddCitProviderAdjustment(result, AContext, t.LastDate, kcaCostIncrease, t.Tax - t.Book,
                                     Format(QStringLiteral("RMK %s: koszt podatkowy %s zł, w księgach %s zł (narastająco)"), t.Name,
                                            MoneyText(t.Tax), MoneyText(t.Book)),
                                     t.Source);
    }
    return result;
}

// ---- FX differences ----

TKrCitFxProvider::TKrCitFxProvider(std::shared_ptr<IKrCitFxSource> ASource)
    : TKrCitSourceProvider(std::move(ASource), QStringLiteral("Korekty różnic kursowych wymagają źródła różnic kursowych."),
                           {QStringLiteral("ROZNICE_KURSOWE"), QStringLiteral("Różnice kursowe z wyceny (metoda podatkowa)"), kaoFx,
                            QStringLiteral(
        "Przy metodzie podatkowej (art. 15a ustawy o CIT) przychodem i kosztem są tylko różnice kursowe zrealizowane. "
        "Różnice z wyceny bilansowej i z jej odwrócenia w następnym roku program wyłącza z wyniku: dodatnie - zmniejszenie "
        "przychodów, ujemne - zmniejszenie kosztów. Przy metodzie rachunkowej (art. 9b ust. 1 pkt 2) korekty nie ma. "
        "Metodę wybiera się w ustawieniach roku obrotowego. Dane z dokumentów różnic kursowych.")})
{
}

// Uses no running totals: a document keeps its own line, date and number in the adjustments, so
// the same document listed twice gives two sets.
TKrCitAdjustments TKrCitFxProvider::GetAdjustments(const TKrCitProviderContext& AContext)
{
    TKrCitAdjustments result;
    if (AContext.Year.FxTaxMethod != kfmTax)
        return result;
    // The source gets the year's id and an end date but no start date, so the check with Contains
    // in the loop also guards the beginning of the range.
    const TKrCitFxItems items = FSource->GetFxDifferences(AContext.CompanyId, AContext.Year.Id, AContext.DateTo, AContext.ApprovedOnly);
    for (const TKrCitFxItem& item : items) {
        // Realized differences count for tax as booked under this method, so they need no
        // correction.
        if (item.Kind == kfiRealized || !AContext.Contains(item.Date))
            continue;
        // With realized items gone, what is not a valuation is described as a reversal of last
        // year's. Trimming removes the leading space left by an empty document number.
        const QString label =
            (item.DocumentNumber + QStringLiteral(" ") +
             (item.Kind == kfiValuation ? QStringLiteral("wycena bilansowa") : QStringLiteral("odwrócenie wyceny roku poprzedniego")))
                .trimmed();
        // Gain and loss are corrected on their own sides. A gain of 120 lowers revenue by 120 and
        // a loss of 80 lowers costs by 80, so income falls by 40 in all.
        AddCitProviderAdjustment(result, AContext, item.Date, kcaRevenueDecrease, item.Gain,
                                 Format(QStringLiteral("%s: dodatnie różnice kursowe %s zł - nie są przychodem przy metodzie podatkowej "
                                                       "(art. 15a)"),
                                        label, MoneyText(item.Gain)),
                                 item.IncomeSource);
        AddCitProviderAdjustment(result, AContext, item.Date, kcaCostDecrease, item.Loss,
                                 Format(QStringLiteral("%s: ujemne różnice kursowe %s zł - nie są kosztem przy metodzie podatkowej "
                                                       "(art. 15a)"),
                                        label, MoneyText(item.Loss)),
                                 item.IncomeSource);
    }
    return result;
}

// ---- Passenger cars ----

QString KrCitVehicleCostKindText(TKrCitVehicleCostKind AKind)
{
    switch (AKind) {
    case kvcOperating: return QStringLiteral("wydatki na używanie");
    case kvcInsurance: return QStringLiteral("ubezpieczenie AC / GAP");
    case kvcLeaseCapital: return QStringLiteral("część kapitałowa rat leasingu");
    case kvcLeaseInterest: return QStringLiteral("odsetki w ratach leasingu");
    case kvcDepreciation: return QStringLiteral("amortyzacja");
    }
    // Reached for a value outside the listed kinds, which gets an empty text.
    return QString();
}

TKrCitVehicleProvider::TKrCitVehicleProvider(std::shared_ptr<IKrCitVehicleSource> ASource)
    : TKrCitSourceProvider(std::move(ASource), QStringLiteral("Korekty wydatków na samochody wymagają źródła wydatków."),
                           {QStringLiteral("SAMOCHODY"), QStringLiteral("Samochody osobowe: 25% wydatków, limity wartości"), kaoVehicles,
                            QStringLiteral(
        "Przy użytku mieszanym 25% wydatków na używanie samochodu osobowego nie jest kosztem (art. 16 ust. 1 pkt 51 ustawy o "
        "CIT). Składka AC / GAP - kosztem w proporcji 150 000 zł do wartości (pkt 49), część kapitałowa rat leasingu i "
        "amortyzacja - w proporcji limitu (100 000, 150 000 albo 225 000 zł) do wartości samochodu (pkt 49a i 4); odsetki "
        "w racie - w całości. Program zmniejsza koszty o część niebędącą kosztem narastająco dla każdego samochodu. Dane z "
        "faktur zakupu z pojazdem i kartoteki pojazdów.")})
{
}

double TKrCitVehicleProvider::LimitShare(Currency ALimit, Currency AValue)
{
    // A limit of 0 means no limit. The test also rules out division by zero, since the value must
    // exceed a positive limit. A limit of 150,000 on a value of 200,000 gives 0.75; the scale of
    // Raw() cancels out.
    if (ALimit > Currency() && ALimit < AValue)
        return static_cast<double>(ALimit.Raw()) / static_cast<double>(AValue.Raw());
    return 1;
}

Currency TKrCitVehicleProvider::LimitedPart(Currency AAmount, Currency ALimit, Currency AValue)
{
    // The same condition as in LimitShare, so the percentage in the text and the amount agree on
    // whether a limit applies. 1,000 with a limit of 150,000 and a value of 180,000 gives 833.33.
    if (ALimit > Currency() && ALimit < AValue)
        return RoundAmount(Currency::MulDiv(AAmount, ALimit.Raw(), AValue.Raw(), TRoundingMode::HalfAwayFromZero));
    return RoundAmount(AAmount);
}

// Works out the deductible part and returns the rest, so the two parts add up to the amount
// exactly despite rounding. Insurance of 2,000 on a mixed-use car worth 200,000 keeps 1,500 by the
// limit, then 1,125 by the 75 %, and returns 875.
Currency TKrCitVehicleProvider::NonDeductible(const TKrCitVehicleCost& ACost)
{
    // Starts as fully deductible, so a kind that no case reduces returns 0.
    Currency deductible = ACost.Amount;
    switch (ACost.Kind) {
    // Running costs depend on mixed use alone; the value of the car plays no part.
    case kvcOperating:
        if (ACost.MixedUse)
            deductible = BookTaxThreeQuarters(ACost.Amount);
        break;
    case kvcInsurance:
        deductible = LimitedPart(ACost.Amount, BookTaxInsuranceLimit, ACost.VehicleValue);
        // The 75 % applies to what the limit has left, not to the whole premium.
        if (ACost.MixedUse)
            deductible = BookTaxThreeQuarters(deductible);
        break;
    // The value limit alone reduces these two kinds; MixedUse is not consulted.
    case kvcLeaseCapital:
    case kvcDepreciation:
        deductible = LimitedPart(ACost.Amount, ACost.CostLimit, ACost.VehicleValue);
        break;
    case kvcLeaseInterest:
        break;
    }
    return ACost.Amount - deductible;
}

// Splits the costs one by one, then sums the excluded parts per vehicle and cost kind into one
// cost decrease each.
TKrCitAdjustments TKrCitVehicleProvider::GetAdjustments(const TKrCitProviderContext& AContext)
{
    const TKrCitVehicleCosts costs = FSource->GetVehicleCosts(AContext.CompanyId, AContext.DateFrom(), AContext.DateTo);
    TBookTaxTotals<TVehicleTotal> totals(costs.size());
    for (const TKrCitVehicleCost& cost : costs) {
        if (!AContext.Contains(cost.Date))
            continue;
        // Split before summing, because value, limit and mixed use belong to the single cost and
        // may differ within one total.
        const Currency excluded = NonDeductible(cost);
        // Fully deductible costs stay out of the total, so the Amount quoted in the text covers
        // just the costs that lost a part.
        if (excluded.IsZero())
            continue;
        bool opened = false;
        TVehicleTotal& t = totals.Find(cost.VehicleId, static_cast<int>(cost.Kind), cost.VehicleName, opened);
        if (opened) {
            t.VehicleId = cost.VehicleId;
            t.VehicleName = cost.VehicleName;
            t.Kind = cost.Kind;
            t.Source = cost.IncomeSource;
            t.MixedUse = cost.MixedUse;
            // For running costs the share is set too, but their explanation does not quote it.
            t.Share = cost.Kind == kvcInsurance ? LimitShare(BookTaxInsuranceLimit, cost.VehicleValue)
                                                : LimitShare(cost.CostLimit, cost.VehicleValue);
        }
        BookTaxLatest(t.LastDate, cost.Date);
        t.Amount += cost.Amount;
        t.Excluded += excluded;
    }
    TKrCitAdjustments result;
    for (const TVehicleTotal& t : totals.Items()) {
        QString reason;
        switch (t.Kind) {
        case kvcOperating: reason = QStringLiteral("25% przy użytku mieszanym (art. 16 ust. 1 pkt 51)"); break;
        case kvcInsurance:
            // The second placeholder stays empty unless the car is in mixed use, so the sentence
            // reads correctly either way.
            reason = Format(QStringLiteral("ponad proporcję 150 000 zł / wartość (%s)%s (art. 16 ust. 1 pkt 49)"), PercentText(t.Share),
                            t.MixedUse ? QStringLiteral(" i 25% przy użytku mieszanym") : QString());
            break;
        case kvcLeaseCapital:
            reason = Format(QStringLiteral("ponad proporcję limitu do wartości (%s; art. 16 ust. 1 pkt 49a)"), PercentText(t.Share));
            break;
        // In practice depreciation: lease interest has no excluded part and so never opens a
        // total.
        default: reason = Format(QStringLiteral("ponad proporcję limitu do wartości (%s; art. 16 ust. 1 pkt 4)"), PercentText(t.Share));
        }
        AddCitProviderAdjustment(result, AContext, t.LastDate, kcaCostDecrease, t.Excluded,
                                 Format(QStringLiteral("%s - %s %s zł: nie jest kosztem %s zł - %s"), t.VehicleName,
                                        KrCitVehicleCostKindText(t.Kind), MoneyText(t.Amount), MoneyText(t.Excluded), reason),
                                 t.Source);
    }
    return result;
}
