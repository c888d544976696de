/*
 * Settles a business trip: its stages, costs and advances become days, lines and totals in PLN.
 * CalculateTrip runs the steps in a fixed order: days first, then the diet lines summed from them,
 * the cost and lump-sum lines, and after these the pricing in PLN on which the totals rest. The
 * helpers share a TTripCalcContext, through which they read the sorted trip and add warnings. Each
 * line carries what is paid and a limit, and for people other than owners the difference becomes
 * the taxable excess. A non-zero line without an exchange rate stays out of the totals and marks
 * them incomplete.
 */
#include "trips/uTripSettlement.h"

#include "platform/rtl/CurrencyFactor.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Rounding.h"

#include <algorithm>
#include <limits>

namespace {

// "1 doba", "2 doby", "5 dób", "22 doby": the days of a trip as Polish counts them.
QString TripDaysText(int ACount)
{
    // The teens are the exception: 12, 13, 14 and 112 end in 2 to 4 yet take "dób". The singular
    // is for 1 alone, so 21 also gives "dób".
    const int tens = ACount % 100, ones = ACount % 10;
    const char16_t* word = ACount == 1 ? u"doba" : (ones >= 2 && ones <= 4 && (tens < 12 || tens > 14)) ? u"doby" : u"dób";
    return QString::number(ACount) + u' ' + QString::fromUtf16(word);
}

// N / D amount units (1/10000), rounded once to grosze, halves away from zero.
Currency TripGrosze(__int128 ANumerator, __int128 ADenominator)
{
    // A grosz is 100 amount units, hence the extra 100 in the divisor. A third of 50.00 is 500000
    // / 300 = 1666.67, so 1667 grosze or 16.67. Rounding in one step avoids the error of rounding
    // an already rounded quotient.
    const __int128 grosze = RoundedDivide(ANumerator, ADenominator * 100, TRoundingMode::HalfAwayFromZero);
    // The range is checked in grosze, before the multiplication by 100, so neither that product
    // nor the cast to 64 bits can overflow.
    if (grosze > std::numeric_limits<std::int64_t>::max() / 100 || grosze < std::numeric_limits<std::int64_t>::min() / 100)
        throw EOverflow(QStringLiteral("Przekroczenie zakresu kwoty."));
    return Currency::FromRaw(static_cast<std::int64_t>(grosze * 100));
}

// A quantity (nights) times a per-unit amount: exact to four places, no further rounding.
Currency TripQuantityTimes(Currency AQuantity, Currency AAmount) { return Currency::Multiply(AQuantity, AAmount, TRoundingMode::HalfAwayFromZero); }

// The product of two raw values carries the scale twice, and dividing by Scale takes one away.
// 100.5 km at 1.15 is 1005000 × 11500 / 10000 = 1155750 units, which rounds to 115.58. The 128-bit
// type holds the product of two 64-bit values.
Currency TripKilometres(Currency AKilometres, Currency ARate) { return TripGrosze(__int128(AKilometres.Raw()) * ARate.Raw(), Currency::Scale); }

// A blank currency counts as PLN, so a line is not left without one.
QString LineCurrency(const QString& ACurrency)
{
    const QString c = ACurrency.trimmed().toUpper();
    return c.isEmpty() ? QStringLiteral("PLN") : c;
}

// Lines and advances may lack the same rate; the check keeps one entry per currency, and so one
// warning.
void AddMissingRate(QStringList& AMissing, const QString& ACurrency)
{
    if (!AMissing.contains(ACurrency, Qt::CaseInsensitive))
        AMissing.append(ACurrency.toUpper());
}

// Lines pass a zero advance and advances pass a zero amount, so the balance is worked out anew on
// each call. A currency with an advance of 100 and no costs ends with a balance of -100.
void AddCurrencyTotal(std::vector<TTripCurrencyTotal>& ATotals, const QString& ACurrency, Currency AAmount, Currency AAdvances)
{
    auto it = std::find_if(ATotals.begin(), ATotals.end(),
                           [&](const TTripCurrencyTotal& t) { return t.Currency.compare(ACurrency, Qt::CaseInsensitive) == 0; });
    if (it == ATotals.end()) {
        ATotals.push_back(TTripCurrencyTotal{ACurrency.toUpper(), {}, {}, {}});
        // push_back may move the elements and invalidate the iterator, so it is taken again.
        it = ATotals.end() - 1;
    }
    it->Amount += AAmount;
    it->Advances += AAdvances;
    it->Balance = it->Amount - it->Advances;
}

QString NightsText(Currency ANights) { return FormatCurr(QStringLiteral("0"), ANights); }

// Holds references into CalculateTrip's local trip copy and settlement, so it must not outlive
// that call.
struct TTripCalcContext {
    const TBusinessTrip& Trip; // stages sorted
    const TTripRates& Rates;
    const TTripSettings& Settings;
    QStringList& Warnings;
    bool OwnerRule = false;
};

// Cuts a duration into 24-hour days counted from the start, not into calendar days. 1500 minutes
// give one full day and a second of 60 minutes. Each day is worked out twice, at the statutory
// rate and at the employer's, with the same meals taken off.
void AddTripDays(TTripCalcContext& C, TTripDays& ADays, qint32 AStageId, qint32 AStageIndex, TDateTime AStart, int AMinutes, bool AForeign,
                 Currency ARate, Currency AEmployerRate, const QString& ACurrency, const QString& ACountryCode, const QString& ACountryName)
{
    if (AMinutes < 1)
        return;
    const int full = AMinutes / 1440, rest = AMinutes % 1440;
    // A domestic trip shorter than 24 hours follows other thresholds than the remainder of a
    // longer one: 300 minutes on their own earn nothing, but 300 minutes after a full day earn
    // half the diet.
    const bool shortPart = !AForeign && AMinutes < 1440;
    const int count = full + (rest > 0 ? 1 : 0);
    for (int n = 1; n <= count; ++n) {
        TTripDay d;
        d.StageId = AStageId;
        d.StageIndex = AStageIndex;
        d.Number = n;
        d.StartAt = AStart + (n - 1);
        if (n <= full) {
            d.Minutes = 1440;
            d.Fraction = tdfFull;
        } else {
            d.Minutes = rest;
            d.Fraction = TripDayFractionFor(rest, AForeign, shortPart);
        }
        d.EndAt = d.StartAt + d.Minutes / 1440.0;
        d.CountryCode = ACountryCode;
        d.CountryName = ACountryName;
        d.Currency = ACurrency;
        // Meals are matched by stage id and day number. A day without an entry gets a record with
        // its keys filled in, so it can be told apart from the others.
        const int meals = TTripMealsArrayHelper::IndexOfDay(C.Trip.Meals, AStageId, n);
        if (meals >= 0) {
            d.Meals = C.Trip.Meals[size_t(meals)];
        } else {
            d.Meals.TripId = C.Trip.Id;
            d.Meals.StageId = AStageId;
            d.Meals.DayNumber = n;
        }
        d.Rate = ARate;
        d.EmployerRate = AEmployerRate;
        d.Base = TripDayFractionAmount(d.Fraction, ARate);
        // The meal cuts are passed the full rate as well as the day's base, because they are
        // percentages of the full rate even on a part day.
        d.Amount = DietAfterMeals(ARate, d.Base, AForeign, d.Meals);
        d.Reduction = d.Base - d.Amount;
        d.EmployerAmount = DietAfterMeals(AEmployerRate, TripDayFractionAmount(d.Fraction, AEmployerRate), AForeign, d.Meals);
        ADays.push_back(d);
    }
}

TTripDays BuildTripDays(TTripCalcContext& C)
{
    TTripDays days;
    const Currency statutory = C.Rates.DomesticDiet;
    // A company diet of zero or less means the statutory one. A lower company diet raises the
    // warning below but is still used.
    const Currency employer = C.Settings.DomesticDiet > Currency() ? C.Settings.DomesticDiet : statutory;
    if (employer < statutory)
        AddTripWarning(C.Warnings, Format(QStringLiteral("Dieta krajowa z ustawień firmy (%s) jest niższa niż dieta z rozporządzenia (%s) - "
                                                         "art. 77⁵ § 4 Kodeksu pracy."),
                                          TripAmountText(employer, QStringLiteral("PLN")), TripAmountText(statutory, QStringLiteral("PLN"))));
    // The domestic part goes in with stage id 0 and index -1; AddDietLine collects it by that -1.
    AddTripDays(C, days, 0, -1, C.Trip.DepartureAt, C.Trip.DomesticMinutes(), false, statutory, employer, QStringLiteral("PLN"), QString(),
                QStringLiteral("Kraj"));
    for (int i = 0; i < int(C.Trip.Stages.size()); ++i) {
        const TTripStage& stage = C.Trip.Stages[size_t(i)];
        TForeignDietRate rate;
        bool other = false;
        // The rate is chosen by the day the stage starts and holds for the whole stage, even if a
        // newer rate begins during it.
        if (!FindForeignDietRate(C.Rates.Foreign, stage.CountryCode, stage.StartAt, rate, other)) {
            AddTripWarning(C.Warnings, Format(QStringLiteral("Brak stawki diety dla państwa %s - uzupełnij tabelę diet zagranicznych."),
                                              stage.Caption()));
            // Without a rate the stage gets no days, so AddDietLine finds none and adds no line
            // for it.
            continue;
        }
        if (other)
            AddTripWarning(C.Warnings, Format(QStringLiteral("Państwa %s nie ma w tabeli diet - dieta i limit noclegu jak dla państw innych niż "
                                                             "wymienione (%s)."),
                                              stage.Caption(), TripAmountText(rate.Diet, rate.Currency)));
        // The employer's foreign diet is a percentage of the table's diet: 49.00 at 80 percent
        // gives 39.20, while the statutory side keeps 49.00. The stage's own country name is
        // preferred to the table's, which may be that of the fallback row.
        AddTripDays(C, days, stage.Id, i, stage.StartAt, C.Trip.StageMinutes(i), true, rate.Diet, TripPercent(rate.Diet, C.Settings.ForeignDietPercent),
                    rate.Currency, stage.CountryCode, stage.CountryName.isEmpty() ? rate.CountryName : stage.CountryName);
    }
    return days;
}

// The amounts and the limit are left for the caller to fill; a kind that sets none of them adds
// nothing to the totals.
TTripSettlementLine MakeLine(TTripLineKind AKind, const QString& ADescription, const QString& ACurrency, Currency AQuantity)
{
    TTripSettlementLine l;
    l.Kind = AKind;
    l.Description = ADescription;
    l.Currency = LineCurrency(ACurrency);
    l.Quantity = AQuantity;
    return l;
}

// Sums the days of one stage, or of the domestic part when AStage is null and the index is -1. The
// employer's sum becomes the amount and the statutory sum the limit: 60.00 against 45.00 later
// splits into 45.00 exempt and 15.00 excess.
void AddDietLine(TTripSettlementLines& ALines, const TTripDays& ADays, int AStageIndex, const TTripStage* AStage)
{
    Currency employer, statutory;
    int count = 0;
    QString currency = QStringLiteral("PLN");
    for (const TTripDay& d : ADays) {
        if (d.StageIndex != AStageIndex)
            continue;
        employer += d.EmployerAmount;
        statutory += d.Amount;
        currency = d.Currency;
        // A domestic day without a share of the diet does not count; every foreign day does.
        if (AStage || d.Fraction != tdfNone)
            ++count;
    }
    // Also covers a domestic trip under 8 hours: its single day has no share of the diet, so no
    // line appears.
    if (count == 0)
        return;
    TTripSettlementLine l =
        AStage ? MakeLine(tlkForeignDiet, Format(QStringLiteral("Dieta - %s (%s)"), AStage->Caption(), TripDaysText(count)), currency, Currency::FromInt(count))
               : MakeLine(tlkDomesticDiet, Format(QStringLiteral("Diety - podróż krajowa (%s)"), TripDaysText(count)), currency, Currency::FromInt(count));
    if (AStage)
        l.StageId = AStage->Id;
    l.Amount = employer;
    l.Limit = statutory;
    l.TaxCost = std::min(employer, statutory);
    ALines.push_back(l);
}

// The first rate above zero wins: the cost's own, then the company's, then the statutory one. The
// statutory rate is no cap here; a higher rate is paid, and the part above becomes excess through
// the line's limit.
Currency MileageRateOf(const TTripCost& ACost, const TTripCalcContext& C)
{
    if (ACost.Rate > Currency())
        return ACost.Rate;
    const Currency company = C.Settings.MileageRates[size_t(ACost.VehicleKind)];
    return company > Currency() ? company : C.Rates.MileageMax[size_t(ACost.VehicleKind)];
}

void AddCostLine(TTripCalcContext& C, TTripSettlementLines& ALines, const TTripCost& ACostAsGiven)
{
    const TTripCost cost = ACostAsGiven.Normalized();
    const QString desc = cost.Description.isEmpty() ? TripCostKindCaption(cost.Kind) : cost.Description;
    // A cost without a date is looked up by the day of departure.
    const TDateTime rateDay = cost.Date > 0 ? cost.Date : std::floor(C.Trip.DepartureAt);
    const Currency D = C.Rates.DomesticDiet;
    // A bill is its own limit, so PriceLines finds no excess in it and an owner may count it whole
    // as a tax cost.
    const auto plain = [&](TTripLineKind AKind) {
        TTripSettlementLine l = MakeLine(AKind, desc, cost.Currency, Currency::FromInt(1));
        l.Amount = l.Limit = l.TaxCost = cost.Amount;
        return l;
    };
    TTripSettlementLine line;
    switch (cost.Kind) {
    case tckTicket:
        line = plain(tlkTicket);
        break;
    case tckLocalBill:
        line = plain(tlkLocalBill);
        break;
    case tckOther:
        line = plain(tlkOther);
        break;
    case tckMileage: {
        // r is what is paid and m what the limit is built from. 100 km at 1.50 with a statutory
        // 1.15 gives an amount of 150.00, a limit of 115.00 and so 35.00 of excess.
        const Currency r = MileageRateOf(cost, C), m = C.Rates.MileageMax[size_t(cost.VehicleKind)];
        QString vehicle = TripVehicleKindCaption(cost.VehicleKind);
        if (!TripVehicleKindNote(cost.VehicleKind).isEmpty())
            vehicle += QStringLiteral(" - ") + TripVehicleKindNote(cost.VehicleKind);
        line = MakeLine(tlkMileage,
                        Format(QStringLiteral("%s: %s km × %s zł/km (%s)"), desc, FormatCurr(QStringLiteral("0.##"), cost.Quantity),
                               FormatCurr(QStringLiteral("0.00##"), r), vehicle),
                        QStringLiteral("PLN"), cost.Quantity);
        line.Amount = TripKilometres(cost.Quantity, r);
        line.Limit = TripKilometres(cost.Quantity, m);
        if (C.OwnerRule)
            AddTripWarning(C.Warnings, QStringLiteral("Właściciel: kilometrówka nie jest kosztem podatkowym - koszty używania samochodu "
                                                      "prywatnego rozlicza się według faktur (art. 23 ust. 1 pkt 46a ustawy o PIT)."));
        break;
    }
    case tckLodgingBill: {
        bool hasLimit = false;
        Currency limit;
        if (!cost.HasCountry()) {
            hasLimit = true;
            // A domestic night is limited to 20 diets: at a diet of 45.00 that is 900.00 a night,
            // 1800.00 for two.
            limit = TripQuantityTimes(cost.Quantity, RoundTripAmount(D * 20));
        } else {
            TForeignDietRate rate;
            bool other = false;
            if (FindForeignDietRate(C.Rates.Foreign, cost.CountryCode, rateDay, rate, other)) {
                Currency perNight;
                // The limit is brought into the bill's currency so the two can be compared.
                // Without both rates hasLimit stays false and the bill is accepted whole, with a
                // warning.
                if (ConvertTripAmount(rate.LodgingLimit, rate.Currency, cost.Currency, C.Trip.Rates, perNight)) {
                    hasLimit = true;
                    limit = TripQuantityTimes(cost.Quantity, perNight);
                } else {
                    AddTripWarning(C.Warnings, Format(QStringLiteral("Nocleg %s: brak kursu %s albo %s - nie porównano z limitem."), desc,
                                                      rate.Currency, cost.Currency));
                }
            }
        }
        Currency amount = cost.Amount;
        // The bill is cut only when a limit is known, the person is not an owner and the higher
        // price was not approved. A bill of 1000.00 against a limit of 900.00 is then refunded at
        // 900.00.
        if (hasLimit && !C.OwnerRule && !cost.AboveLimitApproved && limit < amount) {
            amount = limit;
            AddTripWarning(C.Warnings, Format(QStringLiteral("Nocleg %s: rachunek %s ponad limit %s - zwrot do limitu (§ 8 ust. 1, § 16 ust. 1); "
                                                             "wyższy tylko za zgodą pracodawcy."),
                                              desc, TripAmountText(cost.Amount, cost.Currency), TripAmountText(limit, cost.Currency)));
        }
        line = MakeLine(tlkLodging, Format(QStringLiteral("%s (%s nocl.)"), desc, NightsText(cost.Quantity)), cost.Currency, cost.Quantity);
        // The limit is set to the amount paid, not to the statutory cap, so an approved bill above
        // the cap does not turn into taxable excess.
        line.Amount = line.Limit = line.TaxCost = amount;
        break;
    }
    case tckLodgingLumpSum: {
        if (!cost.HasCountry()) {
            line = MakeLine(tlkLodging, Format(QStringLiteral("Ryczałt za nocleg w kraju (%s nocl.)"), NightsText(cost.Quantity)),
                            QStringLiteral("PLN"), cost.Quantity);
            // The company's percentage sets the amount and a fixed 150 percent the limit. At a
            // diet of 45.00 the limit is 67.50 a night; a company setting of 200 pays 90.00, so
            // 22.50 is excess. TaxCost is left unset: IsLumpSumLine does not cover tlkLodging, so
            // PriceLines would count a value put there as an owner's cost.
            line.Amount = TripQuantityTimes(cost.Quantity, TripPercent(D, C.Settings.LodgingLumpPercent));
            line.Limit = TripQuantityTimes(cost.Quantity, TripPercent(D, Currency::FromInt(150)));
            break;
        }
        TForeignDietRate rate;
        bool other = false;
        if (!FindForeignDietRate(C.Rates.Foreign, cost.CountryCode, rateDay, rate, other)) {
            AddTripWarning(C.Warnings, Format(QStringLiteral("Ryczałt za nocleg: brak stawki dla państwa %s."), cost.CountryCode));
            // Leaves before the push below, so a lump sum without a rate gives a warning but no
            // line.
            return;
        }
        line = MakeLine(tlkLodging, Format(QStringLiteral("Ryczałt za nocleg - %s (%s nocl.)"), rate.CountryName, NightsText(cost.Quantity)),
                        rate.Currency, cost.Quantity);
        line.Amount = TripQuantityTimes(cost.Quantity, TripPercent(rate.LodgingLimit, C.Settings.ForeignLodgingLumpPercent));
        line.Limit = TripQuantityTimes(cost.Quantity, TripPercent(rate.LodgingLimit, Currency::FromInt(25)));
        break;
    }
    // Lists the nights without setting an amount, so the nights show among the lines but nothing
    // is paid for them.
    case tckLodgingProvided:
        line = MakeLine(tlkLodging, Format(QStringLiteral("Nocleg zapewniony (%s nocl.)"), NightsText(cost.Quantity)), QStringLiteral("PLN"),
                        cost.Quantity);
        break;
    }
    line.CostId = cost.Id;
    ALines.push_back(line);
}

// Adds the lump sums that come from the trip's length and stages rather than from its costs. A
// local transport bill for a country rules out that country's local lump sum, whatever the bill's
// date, so two stages in the same country both lose it.
void AddLumpSumLines(TTripCalcContext& C, TTripSettlementLines& ALines)
{
    const TBusinessTrip& trip = C.Trip;
    const Currency D = C.Rates.DomesticDiet;
    // The empty country stands for the domestic part. Costs are normalised first, so spaces around
    // a code do not hide a bill.
    const auto localBill = [&](const QString& ACountry) {
        return std::any_of(trip.Costs.begin(), trip.Costs.end(), [&](const TTripCost& c) {
            const TTripCost n = c.Normalized();
            return n.Kind == tckLocalBill && n.CountryCode.compare(ACountry, Qt::CaseInsensitive) == 0;
        });
    };
    const int domestic = trip.DomesticMinutes();
    if (trip.LocalLumpSum && domestic > 0) {
        if (localBill(QString())) {
            AddTripWarning(C.Warnings, QStringLiteral("Dojazdy w kraju rozliczone według rachunku - bez ryczałtu na dojazdy (§ 9 ust. 3)."));
        } else {
            const int n = TripDaysOf(domestic);
            TTripSettlementLine l = MakeLine(tlkLocalLumpSum, Format(QStringLiteral("Ryczałt na dojazdy komunikacją miejscową (%s)"), TripDaysText(n)),
                                             QStringLiteral("PLN"), Currency::FromInt(n));
            // The daily value is rounded to grosze before it is multiplied by the days. At a diet
            // of 45.00 and 20 percent, two days give 9.00 × 2 = 18.00.
            l.Amount = TripPercent(D, C.Settings.LocalLumpPercent) * n;
            l.Limit = TripPercent(D, Currency::FromInt(20)) * n;
            ALines.push_back(l);
        }
    }
    for (int i = 0; i < int(trip.Stages.size()); ++i) {
        const TTripStage& stage = trip.Stages[size_t(i)];
        TForeignDietRate rate;
        bool other = false;
        // No warning here, because BuildTripDays made the same lookup for this stage and has
        // already reported it.
        if (!FindForeignDietRate(C.Rates.Foreign, stage.CountryCode, stage.StartAt, rate, other))
            continue;
        if (stage.StationTransfers != tstNone) {
            // Both ways give a whole foreign diet, one way half: 49.00 or 24.50. This is per
            // stage, not per day, and no company setting enters, so amount and limit are equal.
            const Currency s = stage.StationTransfers == tstBothWays ? rate.Diet : TripPercent(rate.Diet, Currency::FromInt(50));
            TTripSettlementLine l = MakeLine(tlkStationLumpSum,
                                             Format(QStringLiteral("Ryczałt na dojazd z i do dworca - %s (%s)"), stage.Caption(),
                                                    TripStationTransferCaption(stage.StationTransfers).toLower()),
                                             rate.Currency, Currency::FromInt(1));
            l.StageId = stage.Id;
            l.Amount = l.Limit = s;
            ALines.push_back(l);
        }
        // Must come after the station lump sum, which does not depend on this setting; an earlier
        // continue would drop it.
        if (!stage.LocalLumpSum)
            continue;
        if (localBill(stage.CountryCode)) {
            AddTripWarning(C.Warnings, Format(QStringLiteral("Komunikacja miejscowa - %s rozliczona według rachunku, bez ryczałtu."), stage.Caption()));
            continue;
        }
        const int n = TripDaysOf(trip.StageMinutes(i));
        TTripSettlementLine l = MakeLine(tlkForeignLocalLumpSum,
                                         Format(QStringLiteral("Ryczałt na komunikację miejscową - %s (%s)"), stage.Caption(), TripDaysText(n)), rate.Currency,
                                         Currency::FromInt(n));
        l.StageId = stage.Id;
        l.Amount = TripPercent(rate.Diet, C.Settings.ForeignLocalLumpPercent) * n;
        l.Limit = TripPercent(rate.Diet, Currency::FromInt(10)) * n;
        ALines.push_back(l);
    }
}

// Fills in the PLN values of finished lines. An owner gets a tax cost; for others the amount is
// split into an exempt part and an excess. It must run after all lines are added and before the
// totals are summed.
void PriceLines(const TBusinessTrip& ATrip, bool AOwnerRule, TTripSettlementLines& ALines, QStringList& AMissing)
{
    for (TTripSettlementLine& l : ALines) {
        l.HasRate = TTripCurrencyRateArrayHelper::TryRateOf(ATrip.Rates, l.Currency, l.Rate);
        if (!l.HasRate) {
            // A line of zero needs no rate, so it does not make the settlement incomplete.
            if (!l.Amount.IsZero())
                AddMissingRate(AMissing, l.Currency);
            continue;
        }
        l.AmountPln = TripAmountTimesRate(l.Amount, l.Rate);
        if (AOwnerRule) {
            // Lump sums give an owner no tax cost; other lines give at most what was paid.
            l.TaxCostPln = IsLumpSumLine(l.Kind) ? Currency() : TripAmountTimesRate(std::min(l.TaxCost, l.Amount), l.Rate);
        } else {
            l.ExemptPln = TripAmountTimesRate(std::min(l.Amount, l.Limit), l.Rate);
            // Taken as a difference, so the two parts add up to the line's PLN amount to the
            // grosz. 60.00 EUR with a limit of 49.00 at 4.30 is 258.00: 210.70 exempt and 47.30
            // excess.
            l.ExcessPln = l.AmountPln - l.ExemptPln;
        }
    }
}

} // namespace

// --- rate providers ---

Currency TTripDefaultRateProvider::DomesticDiet(TDateTime ADate) { return BuiltInTripIndicator(QStringLiteral("DIETA_KRAJOWA"), std::max(ADate, 1.0)); }

Currency TTripDefaultRateProvider::MileageMax(TTripVehicleKind AKind, TDateTime ADate)
{
    // The day is raised to at least 1, so an unset date of 0 is not passed on as it stands.
    return BuiltInTripIndicator(TripVehicleKindIndicator(AKind), std::max(ADate, 1.0));
}

// Has no source of rates: it clears the outputs, fails and asks for the rate to be typed in.
// TTripServiceRateProvider gives this answer when it has no exchange service.
bool TTripDefaultRateProvider::TryExchangeRate(const QString& ACurrency, TDateTime, bool, double& ARate, TDateTime& ARateDate, QString& ATable,
                                               QString& AError)
{
    ARate = 0;
    ARateDate = 0;
    ATable.clear();
    AError = Format(QStringLiteral("Kursy walut NBP są niedostępne w tym programie - wpisz kurs %s ręcznie."), ACurrency);
    return false;
}

TTripRates TTripRates::Defaults()
{
    TTripRates r;
    r.DomesticDiet = BuiltInTripIndicator(QStringLiteral("DIETA_KRAJOWA"), 0);
    // MileageMax is indexed by the enum's value here and in AddCostLine, so the vehicle kinds must
    // run from 0 without gaps up to TripVehicleKindCount.
    for (int k = 0; k < TripVehicleKindCount; ++k)
        r.MileageMax[size_t(k)] = TripVehicleKindStatutoryRate(static_cast<TTripVehicleKind>(k));
    r.Foreign = BuiltInForeignDietRates();
    return r;
}

// --- days and lines ---

QString TripDayFractionCaption(TTripDayFraction AValue)
{
    switch (AValue) {
    case tdfThird:
        return QStringLiteral("1/3");
    case tdfHalf:
        return QStringLiteral("50%");
    case tdfFull:
        return QStringLiteral("100%");
    case tdfNone:
        break;
    }
    return QStringLiteral("-");
}

QString TTripDay::PlaceText() const
{
    return IsDomestic() ? QStringLiteral("Kraj") : Format(QStringLiteral("%s (%s)"), CountryName, CountryCode);
}

// The result is an index into the groups array of CalculateTrip: diets, lodging, transport, local
// travel, other. A changed number here, or a changed order there, would add lines to the wrong
// total.
int TripLineGroup(TTripLineKind AKind)
{
    switch (AKind) {
    case tlkDomesticDiet:
    case tlkForeignDiet:
        return 0;
    case tlkLodging:
        return 1;
    case tlkTicket:
    case tlkMileage:
        return 2;
    case tlkLocalLumpSum:
    case tlkStationLumpSum:
    case tlkForeignLocalLumpSum:
    case tlkLocalBill:
        return 3;
    case tlkOther:
        break;
    }
    return 4;
}

// Decides which lines PriceLines denies an owner as a tax cost. Mileage is among them although its
// line comes from an entered cost.
bool IsLumpSumLine(TTripLineKind AKind)
{
    return AKind == tlkMileage || AKind == tlkLocalLumpSum || AKind == tlkStationLumpSum || AKind == tlkForeignLocalLumpSum;
}

// --- arithmetic ---

Currency TripPercent(Currency AAmount, Currency APercent)
{
    // The percentage is a Currency too, so its scale is divided out along with the 100. 15 percent
    // of 45.00 is 450000 × 150000 / 1000000 = 67500 units, or 6.75.
    return TripGrosze(__int128(AAmount.Raw()) * APercent.Raw(), __int128(Currency::Scale) * 100);
}

// Counts each started day as whole: 1440 minutes are 1 day, 1441 are 2.
int TripDaysOf(int AMinutes) { return AMinutes <= 0 ? 0 : (AMinutes + 1439) / 1440; }

Currency TripDayFractionAmount(TTripDayFraction AFraction, Currency ARate)
{
    switch (AFraction) {
    case tdfThird:
        return TripGrosze(ARate.Raw(), 3);
    case tdfHalf:
        return TripGrosze(ARate.Raw(), 2);
    case tdfFull:
        // The full rate is returned as it is, while the thirds and halves above are rounded to
        // grosze.
        return ARate;
    case tdfNone:
        break;
    }
    return {};
}

// Abroad 480 minutes give a third, 481 a half and 721 the whole. A domestic trip under a day gives
// nothing at 479, a half at 480 and the whole at 721. The remainder after full domestic days gives
// a half from 1 to 480 and the whole from 481.
TTripDayFraction TripDayFractionFor(int AMinutes, bool AForeign, bool AShort)
{
    if (AMinutes < 1)
        return tdfNone;
    if (AForeign)
        return AMinutes <= 480 ? tdfThird : (AMinutes <= 720 ? tdfHalf : tdfFull);
    if (AShort)
        return AMinutes < 480 ? tdfNone : (AMinutes <= 720 ? tdfHalf : tdfFull);
    return AMinutes <= 480 ? tdfHalf : tdfFull;
}

// Each meal takes a percentage of the full rate from the day's base. At a domestic rate of 45.00,
// half a day is 22.50; breakfast takes 11.25 and leaves 11.25, while lunch takes 22.50 and leaves
// nothing.
Currency DietAfterMeals(Currency ARate, Currency ABase, bool AForeign, const TTripMeals& AMeals)
{
    if (!(ABase > Currency()))
        return {};
    const auto pct = [&](int APercent) { return TripPercent(ARate, Currency::FromInt(APercent)); };
    Currency result = ABase;
    if (AForeign) {
        // Full board or a hospital stay leaves a quarter of the base instead of running through
        // the cuts. On half a day at 49.00 that is 25 percent of 24.50, or 6.13; the three cuts of
        // 75 percent of 49.00 would leave nothing.
        if (AMeals.Hospital || (AMeals.Breakfast && AMeals.Lunch && AMeals.Dinner))
            return TripPercent(ABase, Currency::FromInt(25));
        if (AMeals.Breakfast)
            result -= pct(15);
        if (AMeals.Lunch)
            result -= pct(30);
        if (AMeals.Dinner)
            result -= pct(30);
    } else {
        if (AMeals.Breakfast)
            result -= pct(25);
        if (AMeals.Lunch)
            result -= pct(50);
        if (AMeals.Dinner)
            result -= pct(25);
    }
    // Cuts from the full rate can exceed a part day's base. A third of 49.00 is 16.33, breakfast
    // and dinner take 22.05, and the day then counts as zero.
    return std::max(result, Currency());
}

bool ConvertTripAmount(Currency AAmount, const QString& AFrom, const QString& ATo, const TTripCurrencyRates& ARates, Currency& AResult)
{
    AResult = {};
    // The same currency needs no rate, so a bill in the limit's own currency can be compared even
    // when the trip has no rates.
    if (AFrom.trimmed().compare(ATo.trimmed(), Qt::CaseInsensitive) == 0) {
        AResult = AAmount;
        return true;
    }
    double a = 0, b = 0;
    // A zero divisor rate is refused before the ratio is formed. 100.00 at 4.00 into a currency at
    // 4.30 gives 93.02, rounded once rather than through a rounded PLN amount.
    if (!TTripCurrencyRateArrayHelper::TryRateOf(ARates, AFrom, a) || !TTripCurrencyRateArrayHelper::TryRateOf(ARates, ATo, b) || !(b > 0))
        return false;
    AResult = CurrencyTimesRatio(AAmount, a, b, 2, TRoundingMode::HalfAwayFromZero);
    return true;
}

// Tries the country itself, then the row for other countries. AOther is true when that fallback
// was used, which lets BuildTripDays warn about it. When both searches fail, ARate is left empty
// by TryFind.
bool FindForeignDietRate(const TForeignDietRates& ARates, const QString& ACountryCode, TDateTime ADay, TForeignDietRate& ARate, bool& AOther)
{
    AOther = false;
    if (TForeignDietRateArrayHelper::TryFind(ARates, ACountryCode, ADay, ARate))
        return true;
    AOther = TForeignDietRateArrayHelper::TryFind(ARates, ForeignDietOtherCountries, ADay, ARate);
    return AOther;
}

// Skips empty text, so CalculateTrip can pass on the results of ExcessText and AdvanceRefundText
// without a test. Repeats are dropped, as several costs may raise the same warning.
void AddTripWarning(QStringList& AWarnings, const QString& AText)
{
    if (!AText.isEmpty() && !AWarnings.contains(AText))
        AWarnings.append(AText);
}

// --- the calculation ---

TTripSettlement CalculateTrip(const TBusinessTrip& ATrip, const TTripRates& ARates, const TTripSettings& ASettings)
{
    // Sorting is done on a copy, so the caller's trip keeps its order. StageIndex in the resulting
    // days therefore points into the sorted stages, not into ATrip.Stages.
    TBusinessTrip trip = ATrip;
    TTripStageArrayHelper::SortByStart(trip.Stages);
    TTripSettlement s;
    s.PersonKind = trip.PersonKind;
    s.PayoutMethod = trip.PayoutMethod;
    TTripCalcContext c{trip, ARates, ASettings, s.Warnings, IsOwnerOrCooperating(trip.PersonKind)};

    s.Days = BuildTripDays(c);
    AddDietLine(s.Lines, s.Days, -1, nullptr);
    for (int i = 0; i < int(trip.Stages.size()); ++i)
        AddDietLine(s.Lines, s.Days, i, &trip.Stages[size_t(i)]);
    for (const TTripCost& cost : trip.Costs)
        AddCostLine(c, s.Lines, cost);
    AddLumpSumLines(c, s.Lines);

    PriceLines(trip, c.OwnerRule, s.Lines, s.MissingRates);

    Currency advancesPln;
    // Currency totals use the whole amount of a line, excess included and with or without a rate,
    // so they can differ from the PLN balance.
    for (const TTripSettlementLine& l : s.Lines)
        if (!l.Amount.IsZero())
            AddCurrencyTotal(s.Currencies, l.Currency, l.Amount, {});
    for (const TTripAdvance& given : trip.Advances) {
        const TTripAdvance a = given.Normalized();
        // The advance enters its currency's total even when it has no rate; just its PLN value is
        // then left out.
        AddCurrencyTotal(s.Currencies, a.Currency, {}, a.Amount);
        // An advance goes at its own rate, never at the trip's.
        if (a.IsPln() || a.Rate > 0)
            advancesPln += a.AmountPln();
        else
            AddMissingRate(s.MissingRates, a.Currency);
    }

    // Comes after both lines and advances have reported their missing rates.
    for (const QString& currency : s.MissingRates)
        AddTripWarning(s.Warnings, Format(QStringLiteral("Brak kursu %s - wpisz kurs w zakładce „Rozliczenie” (kwoty w %s bez przeliczenia)."),
                                          currency, currency));
    // The time of the settlement is dropped, so settling late in the day on the last day is still
    // on time. A setting below 1 is shown as 14 days in the warning.
    if (trip.SettlementDate > 0 && std::floor(trip.SettlementDate) > trip.SettlementDeadline(ASettings.SettlementDays))
        AddTripWarning(s.Warnings, Format(QStringLiteral("Rozliczenie po terminie %d dni od powrotu (§ 5 ust. 1 rozporządzenia)."),
                                          ASettings.SettlementDays < 1 ? 14 : ASettings.SettlementDays));

    TTripTotals& t = s.Totals;
    for (const TTripSettlementLine& l : s.Lines) {
        // The order must match the numbers returned by TripLineGroup.
        Currency* groups[] = {&t.DietPln, &t.LodgingPln, &t.TransportPln, &t.LocalPln, &t.OtherPln};
        *groups[TripLineGroup(l.Kind)] += l.AmountPln;
        t.ExemptPln += l.ExemptPln;
        t.ExcessPln += l.ExcessPln;
        t.TaxCostPln += l.TaxCostPln;
    }
    t.TotalPln = t.DietPln + t.LodgingPln + t.TransportPln + t.LocalPln + t.OtherPln;
    t.AdvancesPln = advancesPln;
    // An owner is settled on the whole amount, others on the exempt part, as their excess is paid
    // outside the trip. With a total of 300.00, an excess of 40.00 and an advance of 200.00 the
    // balance is 60.00; for an owner with the same total it is 100.00.
    t.BalancePln = (c.OwnerRule ? t.TotalPln : t.ExemptPln) - t.AdvancesPln;
    t.Complete = s.MissingRates.isEmpty();

    // Both texts read the finished totals, so they must come after the balance and the excess are
    // set.
    AddTripWarning(s.Warnings, s.ExcessText());
    AddTripWarning(s.Warnings, AdvanceRefundText(s.PersonKind, s.PayoutMethod, t.BalancePln));
    return s;
}

// --- texts ---

QString TTripSettlement::WarningsText() const { return Warnings.join(QStringLiteral("\r\n")); }

// A positive balance is owed to the traveller and a negative one comes back, shown with its sign
// turned. The excess is mentioned separately because BalancePln leaves it out for people who are
// not owners.
QString TTripSettlement::BalanceText() const
{
    const Currency b = Totals.BalancePln;
    QString text;
    if (b > Currency())
        text = QStringLiteral("do wypłaty ") + TripAmountText(b, QStringLiteral("PLN"));
    else if (b < Currency())
        text = (PersonKind == tpkEmployee ? QStringLiteral("do zwrotu przez pracownika ") : QStringLiteral("do zwrotu "))
             + TripAmountText(-b, QStringLiteral("PLN"));
    else
        text = QStringLiteral("rozliczono bez dopłat");
    if (!IsOwnerOrCooperating(PersonKind) && Totals.ExcessPln > Currency())
        text += QStringLiteral(", nadwyżka ") + TripAmountText(Totals.ExcessPln, QStringLiteral("PLN"))
              + (PersonKind == tpkEmployee ? QStringLiteral(" na liście płac") : QStringLiteral(" w rachunku lub umowie"));
    return text;
}

// Empty for owners and when there is no excess. tpkOther is sent to a bill or contract, the
// remaining kinds to the payroll.
QString TTripSettlement::ExcessText() const
{
    if (IsOwnerOrCooperating(PersonKind) || !(Totals.ExcessPln > Currency()))
        return QString();
    const QString excess = TripAmountText(Totals.ExcessPln, QStringLiteral("PLN"));
    if (PersonKind == tpkOther)
        return Format(QStringLiteral("Nadwyżka ponad limity rozporządzenia %s jest przychodem osoby - rozlicz ją w rachunku lub umowie (PIT, "
                                     "ewentualnie ZUS). Delegacja wypłaca tylko część zwolnioną."),
                      excess);
    return Format(QStringLiteral("Nadwyżka ponad limity rozporządzenia %s jest przychodem pracownika (PIT i ZUS) - zawsze trafia na listę "
                                 "płac za miesiąc wypłaty delegacji (składnik „Podróż służbowa - nadwyżka ponad limit”), także przy wypłacie "
                                 "przelewem albo z kasy. Wybraną formą wypłaca się tylko część zwolnioną."),
                  excess);
}

// Gives text just for an employee paid through the payroll whose advance exceeds the exempt
// amount. With 500.00 advanced and 420.00 exempt the balance is -80.00, and the text asks for
// 80.00 back.
QString AdvanceRefundText(TTripPersonKind AKind, TTripPayoutMethod AMethod, Currency ABalance)
{
    if (AKind != tpkEmployee || AMethod != tpmPayroll || !(ABalance < Currency()))
        return QString();
    return Format(QStringLiteral("Zaliczka jest większa od należności - %s do zwrotu przez pracownika (bez ujemnego składnika listy płac). Zwrot "
                                 "przyjmij w kasie (KP) albo przelewem, albo potrąć niewykorzystaną zaliczkę z wynagrodzenia - bez zgody "
                                 "pracownika (art. 87 § 1 pkt 3 Kodeksu pracy, w granicach art. 87 § 3 i art. 87¹): dodaj potrącenie w oknie "
                                 "„Potrącenia”."),
                  TripAmountText(-ABalance, QStringLiteral("PLN")));
}
