/*
 * Expands two compact tables, central bank rates and minimum wages, into dated timeline entries
 * stored under text codes. Most interest rates are computed from a row's reference or lombard rate
 * and start on that row's day. The commercial rates instead look up the reference rate on the
 * first day of each half-year. Every entry passes through one date check, which keeps the history
 * below the caller's limit.
 */
#include "finance/settlements/uArrearsInterestHistory.h"

#include <cmath>

namespace {

struct TArrearsNbpRow {
    int Y, M, D;
    int Reference, Lombard; // hundredths of a percent
};

// Rows must stay in ascending date order, because the lookup stops at the first later one. The
// 2015 row supplies the rates already in force on 1 January 2016.
constexpr TArrearsNbpRow ArrearsNbpRateHistory[] = {
    {2015, 3, 5, 150, 250},  {2020, 3, 18, 100, 150}, {2020, 4, 9, 50, 100},   {2020, 5, 29, 10, 50},  {2021, 10, 7, 50, 100},
    {2021, 11, 4, 125, 175}, {2021, 12, 9, 175, 225}, {2022, 1, 5, 225, 275},  {2022, 2, 9, 275, 325}, {2022, 3, 9, 350, 400},
    {2022, 4, 7, 450, 500},  {2022, 5, 6, 525, 575},  {2022, 6, 9, 600, 650},  {2022, 7, 8, 650, 700}, {2022, 9, 8, 675, 725},
    {2023, 9, 7, 600, 650},  {2023, 10, 5, 575, 625},
};

struct TArrearsWageRow {
    int Y, M;
    int Amount;
};

constexpr TArrearsWageRow MinimumWageHistory[] = {
    {2016, 1, 1850}, {2017, 1, 2000}, {2018, 1, 2100}, {2019, 1, 2250}, {2020, 1, 2600}, {2021, 1, 2800},
    {2022, 1, 3010}, {2023, 1, 3490}, {2023, 7, 3600}, {2024, 1, 4242}, {2024, 7, 4300},
};

// Raw currency units are ten-thousandths: 150 hundredths of a percent becomes raw 15000, that is
// 1.50.
Currency ArrearsPercent(int AHundredths) { return Currency::FromRaw(static_cast<std::int64_t>(AHundredths) * 100); }

} // namespace

TDateTime ArrearsHistoryFrom() { return EncodeDate(2016, 1, 1); }

TDateTime ArrearsHistoryTo() { return EncodeDate(2024, 12, 31); }

bool HistoricNbpRates(TDateTime ADate, Currency& AReference, Currency& ALombard)
{
    // Cleared before the range check, so a false result leaves zeros and no stale rates.
    AReference = Currency();
    ALombard = Currency();
    const TDateTime day = std::floor(ADate);
    if (day < ArrearsHistoryFrom() || day > ArrearsHistoryTo())
        return false;
    for (const TArrearsNbpRow& row : ArrearsNbpRateHistory) {
        // For 1 January 2022 the row of 9 December 2021 is the last one taken, giving 1.75 and
        // 2.25; the row of 5 January ends the loop.
        if (EncodeDate(row.Y, row.M, row.D) > day)
            break;
        AReference = ArrearsPercent(row.Reference);
        ALombard = ArrearsPercent(row.Lombard);
    }
    return true;
}

void AddArrearsRateHistory(TArrearsRateTimeline& ATimeline, TDateTime AUntil)
{
    // The limit is exclusive; the added day lets 31 December 2024 itself through.
    const TDateTime limit = std::min(std::floor(AUntil), ArrearsHistoryTo() + 1);
    auto add = [&](const char* ACode, TDateTime ADay, Currency AValue) {
        if (ADay < limit)
            ATimeline.Add(QString::fromLatin1(ACode), ADay, AValue);
    };
    const Currency statutoryPoints = ArrearsPercent(550);
    for (const TArrearsNbpRow& row : ArrearsNbpRateHistory) {
        // Moves the 2015 row up to the start of the history; the other rows keep their dates.
        const TDateTime day = std::max(EncodeDate(row.Y, row.M, row.D), ArrearsHistoryFrom());
        const Currency ref = ArrearsPercent(row.Reference);
        const Currency lomb = ArrearsPercent(row.Lombard);
        const Currency delay = ref + statutoryPoints;
        // The floor of 8 holds while the lombard rate is at most 3: 2.75 gives 7.50 and so 8,
        // while 7.25 gives 16.50, with 8.25 as the reduced and 24.75 as the raised rate.
        const Currency tax = std::max(lomb * 2 + Currency::FromInt(2), Currency::FromInt(8));
        add("ODSETKI_USTAWOWE", day, ref + ArrearsPercent(350));
        add("ODSETKI_ZA_OPOZNIENIE", day, delay);
        add("ODSETKI_MAKSYMALNE_ZA_OPOZNIENIE", day, delay * 2);
        add("ODSETKI_PODATKOWE", day, tax);
        add("ODSETKI_PODATKOWE_OBNIZONE", day, tax / 2);
        add("ODSETKI_PODATKOWE_PODWYZSZONE", day, Currency::MulDiv(tax, 3, 2, TRoundingMode::HalfAwayFromZero));
    }
    add("ODSETKI_PODATKOWE_PROG", ArrearsHistoryFrom(), ArrearsPercent(870));
    for (int year = 2016; year <= 2024; ++year) {
        // Changes within a half-year wait for the next one: the rise to 6.75 in September 2022
        // first counts on 1 January 2023, giving 16.75 with the 10 points added.
        for (int month : {1, 7}) {
            const TDateTime day = EncodeDate(year, month, 1);
            Currency ref, lomb;
            if (!HistoricNbpRates(day, ref, lomb))
                continue;
            add("ODSETKI_HANDLOWE", day, ref + Currency::FromInt(year < 2020 ? 8 : 10));
            add("ODSETKI_HANDLOWE_LECZNICZE", day, ref + Currency::FromInt(8));
        }
    }
    for (const TArrearsWageRow& row : MinimumWageHistory)
        add("MINIMALNE_WYNAGRODZENIE", EncodeDate(row.Y, row.M, 1), Currency::FromInt(row.Amount));
}
