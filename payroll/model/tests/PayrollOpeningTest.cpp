// The year's totals from the previous program: the first fault of a record, in the order of the rules.

#include "payroll/model/uPayrollOpening.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

Currency Op(const char* AText)
{
    return Currency::FromString(QString::fromLatin1(AText));
}

// Passes Validate unchanged. The leave, sickness and incapacity fields stay unset, so a row that
// sets one of them tests that rule alone.
TPayrollOpening ValidOpening()
{
    // The 9:30 is there on purpose: New must drop it, which the second test checks.
    TPayrollOpening o = TPayrollOpening::New(1, 2, 2025, EncodeDateTime(2025, 7, 1, 9, 30, 0, 0));
    o.Revenue = Op("30000");
    // 1500 is also the ceiling for the 50% costs, hence the row with 1500.01.
    o.Costs = Op("1500");
    return o;
}

TEST(PayrollOpeningTest, ValidateGivesTheFirstFaultInTheRulesOrder)
{
    // Where a row breaks two rules, the expected message shows which is checked first: the person
    // comes before the year. Limits are tested at the last accepted value and just past it, such
    // as 416 and 416.01 leave hours.
    const struct {
        const char* What;
        std::function<void(TPayrollOpening&)> Change;
        // An empty text means that the record must be accepted.
        const char* Message;
    } cases[] = {
        {"valid", [](TPayrollOpening&) {}, ""},
        {"2 January", [](TPayrollOpening& o) { o.TransitionDate = EncodeDate(2025, 1, 2); }, ""},
        {"no person", [](TPayrollOpening& o) { o.PersonId = 0; o.Year = 0; }, "Wybierz pracownika."},
        {"year 1999", [](TPayrollOpening& o) { o.Year = 1999; }, "Podaj rok przejścia do programu."},
        {"day outside the year", [](TPayrollOpening& o) { o.Year = 2024; }, "Dzień przejścia musi przypadać w roku 2024."},
        {"no day", [](TPayrollOpening& o) { o.TransitionDate = 0; }, "Dzień przejścia musi przypadać w roku 2025."},
        {"1 January, whatever else",
         [](TPayrollOpening& o) {
             o.TransitionDate = EncodeDate(2025, 1, 1);
             // A negative amount is also a fault, but the 1 January message must win, so the date
             // is checked before the amounts.
             o.Revenue = Op("-1");
         },
         "Przejście 1 stycznia - program liczy rok od początku, danych z poprzedniego programu nie wpisuje się."},
        {"negative overtime", [](TPayrollOpening& o) { o.OvertimeHours = Op("-0.5"); }, "Kwoty i godziny z poprzedniego programu nie mogą być ujemne."},
        {"copyright revenue equal", [](TPayrollOpening& o) { o.CopyrightRevenue = o.Revenue; }, ""},
        {"copyright revenue a grosz above", [](TPayrollOpening& o) { o.CopyrightRevenue = o.Revenue + Op("0.01"); },
         "Przychód z kosztami 50% nie może przekraczać przychodu opodatkowanego."},
        {"copyright costs above costs", [](TPayrollOpening& o) { o.CopyrightCosts = Op("1500.01"); },
         "Koszty 50% nie mogą przekraczać kosztów uzyskania przychodu."},
        {"exempt 0 without relief", [](TPayrollOpening& o) { o.ExemptRevenue = Currency(); }, ""},
        {"exempt 0.01 without relief", [](TPayrollOpening& o) { o.ExemptRevenue = Op("0.01"); },
         "Wybierz ulgę przychodu zwolnionego (dla młodych, na powrót, dla rodzin 4+, dla seniorów)."},
        {"exempt with the youth relief",
         [](TPayrollOpening& o) {
             // One grosz is enough to require a relief; the same amount without one is refused in
             // the row above.
             o.ExemptRevenue = Op("0.01");
             o.Relief = TBillRelief::brYouth;
         },
         ""},
        {"34 sick-pay days", [](TPayrollOpening& o) { o.SickPayDays = 34; }, "Dni wynagrodzenia chorobowego w roku: 0-33."},
        {"416 leave hours", [](TPayrollOpening& o) { o.LeaveHours = Op("416"); }, ""},
        {"416.01 leave hours", [](TPayrollOpening& o) { o.LeaveHours = Op("416.01"); }, "Urlop wypoczynkowy wykorzystany przed przejściem: 0-416 godz."},
        {"5 days on demand", [](TPayrollOpening& o) { o.OnDemandDays = 5; o.LeaveHours = Op("40"); },
         "Urlop na żądanie przed przejściem: 0-4 dni (art. 167² KP)."},
        {"4 days on demand without leave hours", [](TPayrollOpening& o) { o.OnDemandDays = 4; },
         "Urlop na żądanie jest częścią urlopu wypoczynkowego - podaj też godziny wykorzystanego urlopu wypoczynkowego (razem z urlopem na żądanie)."},
        {"16.01 child-care hours", [](TPayrollOpening& o) { o.ChildCareHours = Op("16.01"); },
         "Opieka nad dzieckiem (art. 188 KP) przed przejściem: 0-16 godz."},
        {"17 force-majeure hours", [](TPayrollOpening& o) { o.ForceMajeureHours = Op("17"); },
         "Zwolnienie z powodu siły wyższej (art. 148¹ KP) przed przejściem: 0-16 godz."},
        {"6 carer's days", [](TPayrollOpening& o) { o.CarerDays = 6; }, "Urlop opiekuńczy (art. 173¹ KP) przed przejściem: 0-5 dni."},
        {"incapacity from the transition day",
         [](TPayrollOpening& o) {
             // The transition day already belongs to the program, so an earlier incapacity must
             // start at the latest on the day before.
             o.IncapacityFrom = EncodeDate(2025, 7, 1);
             // A valid number of days, so the start date is the only fault.
             o.BenefitDays = 10;
         },
         "Niezdolność do pracy z poprzedniego programu musi zaczynać się przed dniem przejścia."},
        {"270 benefit days",
         [](TPayrollOpening& o) {
             // The last day before the transition, the latest start allowed.
             o.IncapacityFrom = EncodeDate(2025, 6, 30);
             // The upper limit is accepted even though the incapacity began only a day before the
             // transition: the days are not compared with its length.
             o.BenefitDays = 270;
         },
         ""},
        {"271 benefit days",
         [](TPayrollOpening& o) {
             o.IncapacityFrom = EncodeDate(2025, 6, 30);
             // The first value past the limit, with the same start date, so only the number of
             // days can be the reason.
             o.BenefitDays = 271;
         },
         "Dni okresu zasiłkowego do dnia przed przejściem: 1-270."},
        {"benefit from ZUS without incapacity", [](TPayrollOpening& o) { o.BenefitFromZus = true; },
         "Okres zasiłkowy wpisuje się przy niezdolności do pracy trwającej w dniu przed przejściem - podaj jej pierwszy dzień."},
    };
    for (const auto& c : cases) {
        TPayrollOpening o = ValidOpening();
        c.Change(o);
        // Compares the whole text, so a different fault reported first fails the row as well.
        EXPECT_EQ(TPayrollOpening::Validate(o), QString::fromUtf8(c.Message)) << c.What;
    }
}

TEST(PayrollOpeningTest, PredicatesAndLookup)
{
    TPayrollOpening o = ValidOpening();
    EXPECT_EQ(o.TransitionDate, EncodeDate(2025, 7, 1)) << "the day is kept without its time";
    // The day before the transition, across the end of the month.
    EXPECT_EQ(o.LastPriorDay(), EncodeDate(2025, 6, 30));
    EXPECT_FALSE(o.HasLeaveData());
    // One carer's day alone counts as leave data; no leave hours are needed.
    o.CarerDays = 1;
    EXPECT_TRUE(o.HasLeaveData());
    // A start date is not enough. The predicate also needs benefit days; 20 to 30 June is 11 days,
    // the number set below.
    o.IncapacityFrom = EncodeDate(2025, 6, 20);
    EXPECT_FALSE(o.HasPriorIncapacity()) << "no benefit days";
    o.BenefitDays = 11;
    EXPECT_TRUE(o.HasPriorIncapacity());
    TPayrollOpening none;
    // Without a transition day the result stays 0 and does not become the day before date zero.
    EXPECT_EQ(none.LastPriorDay(), 0);

    TPayrollOpenings list;
    // Same person, another year: the lookup must match the year too, otherwise it would return
    // index 0.
    TPayrollOpeningArrayHelper::Add(list, TPayrollOpening::New(1, 2, 2024, EncodeDate(2024, 5, 1)));
    TPayrollOpeningArrayHelper::Add(list, o);
    EXPECT_EQ(TPayrollOpeningArrayHelper::IndexOf(list, 2, 2025), 1);
    // The year exists in the list but not for this person, so the result is -1.
    EXPECT_EQ(TPayrollOpeningArrayHelper::IndexOf(list, 3, 2025), -1);
}

} // namespace
