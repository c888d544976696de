/*
 * Builds tax brackets from numbered rate and threshold codes and lays amounts across them. Make
 * feeds its two lists through a lookup into FromIndicators, so both ways in share one rule for
 * missing and non-rising values. The resulting brackets join end to end from 0, which lets TaxOn
 * add up overlaps without looking for gaps. Amounts are placed on top of what the year already
 * holds, so callers pass the earlier base with each new amount.
 */
#include "payroll/model/uIndicatorTaxScale.h"

#include "platform/rtl/Format.h"
#include "platform/rtl/Rounding.h"

#include <algorithm>

namespace {

constexpr int TaxScaleMaxRates = 4;
constexpr int TaxScaleMaxThresholds = 3;

} // namespace

QString TaxScaleRateCode(int AN)
{
    if (AN < 1 || AN > TaxScaleMaxRates)
        throw ETaxScaleError(Format(QStringLiteral("Skala podatkowa ma najwyżej %d przedziały (przedział %d)."), TaxScaleMaxRates, AN));
    return QStringLiteral("PIT_SKALA_STAWKA_") + QString::number(AN);
}

QString TaxScaleThresholdCode(int AN)
{
    if (AN < 1 || AN > TaxScaleMaxThresholds)
        throw ETaxScaleError(Format(QStringLiteral("Próg skali podatkowej %d poza zakresem (1 - %d)."), AN, TaxScaleMaxThresholds));
    // The first threshold carries no number, unlike the first rate, so 1 gives "PIT_SKALA_PROG"
    // and 2 gives "PIT_SKALA_PROG_2".
    return AN == 1 ? QStringLiteral("PIT_SKALA_PROG") : QStringLiteral("PIT_SKALA_PROG_") + QString::number(AN);
}

QStringList TaxScaleCodes()
{
    return {TaxScaleRateCode(1), TaxScaleThresholdCode(1), TaxScaleRateCode(2), TaxScaleThresholdCode(2),
            TaxScaleRateCode(3), TaxScaleThresholdCode(3), TaxScaleRateCode(4)};
}

QStringList TaxScaleRequiredCodes() { return {TaxScaleRateCode(1), TaxScaleThresholdCode(1), TaxScaleRateCode(2)}; }

TTaxScale TTaxScaleHelper::FromIndicators(const TTaxScaleLookup& ALookup)
{
    TTaxScale scale;
    if (!ALookup)
        return scale;
    Currency rate;
    if (!ALookup(TaxScaleRateCode(1), rate))
        return scale;
    Currency lower;
    for (int n = 1; n <= TaxScaleMaxThresholds; ++n) {
        Currency threshold;
        Currency next;
        // A threshold counts only together with the rate that follows it; when either is missing,
        // the current rate becomes the open last bracket.
        if (!ALookup(TaxScaleThresholdCode(n), threshold) || !ALookup(TaxScaleRateCode(n + 1), next))
            break;
        // A threshold that does not rise drops the rate before it.
        if (threshold > lower) {
            scale.Brackets.append({lower, threshold, rate});
            lower = threshold;
        }
        // The rate moves on even when no bracket was added: rates 12, 20, 32 with thresholds 100,
        // 100 give 0-100 at 12 and from 100 at 32.
        rate = next;
    }
    scale.Brackets.append({lower, Currency(), rate});
    return scale;
}

TTaxScale TTaxScaleHelper::Make(const QList<Currency>& ARates, const QList<Currency>& AThresholds)
{
    const int rates = static_cast<int>(ARates.size());
    const int thresholds = static_cast<int>(AThresholds.size());
    // Checked up front because FromIndicators would quietly shorten the scale on a wrong count
    // instead of failing.
    if (rates < 1 || rates != thresholds + 1 || rates > TaxScaleMaxRates)
        throw ETaxScaleError(Format(QStringLiteral("Skala podatkowa: stawek %d, progów %d (stawek o jedną więcej niż progów, najwyżej %d)."),
                                    rates, thresholds, TaxScaleMaxRates));
    return FromIndicators([&](const QString& ACode, Currency& AValue) {
        for (int i = 1; i <= rates; ++i)
            if (ACode == TaxScaleRateCode(i)) {
                AValue = ARates.at(i - 1);
                return true;
            }
        for (int j = 1; j <= thresholds; ++j)
            if (ACode == TaxScaleThresholdCode(j)) {
                AValue = AThresholds.at(j - 1);
                return true;
            }
        return false;
    });
}

Currency TTaxScale::FirstThreshold() const { return Brackets.isEmpty() ? Currency() : Brackets.first().UpperLimit; }

Currency TTaxScale::TaxOn(Currency ABefore, Currency AAmount) const
{
    if (AAmount <= Currency() || Brackets.isEmpty())
        return {};
    const Currency before = std::max(ABefore, Currency());
    const Currency end = before + AAmount;
    // Each part: raw amount (1e-4) x raw rate (1e-4 percent) / 100 gives 1e-10 zł; summed exactly.
    __int128 sum = 0;
    for (const TTaxScaleBracket& b : Brackets) {
        const Currency from = std::max(b.LowerLimit, before);
        Currency to = end;
        // An upper limit of 0 means open, so it must not cap the part.
        if (!b.UpperLimit.IsZero() && b.UpperLimit < to)
            to = b.UpperLimit;
        if (to > from)
            sum += static_cast<__int128>((to - from).Raw()) * b.Rate.Raw();
    }
    // Dividing by 1,000,000 returns to raw units of 1e-4: 100 zł at 12 % is 1,000,000 x 120,000 /
    // 1,000,000 = 120,000, that is 12.0000.
    return Currency::FromRaw(static_cast<std::int64_t>(RoundedDivide(sum, 100 * 10000, TRoundingMode::HalfEven)));
}

Currency TTaxScale::AmountAboveFirstThreshold(Currency ABefore, Currency AAmount) const
{
    if (AAmount <= Currency() || Brackets.size() < 2)
        return {};
    const Currency before = std::max(ABefore, Currency());
    // Room is what still fits below the threshold: threshold 1000, before 900, amount 300 leave
    // room 100, so 200 lies above. With the base already past the threshold, room is 0 and the
    // whole amount counts.
    const Currency room = std::min(std::max(FirstThreshold() - before, Currency()), AAmount);
    return AAmount - room;
}
