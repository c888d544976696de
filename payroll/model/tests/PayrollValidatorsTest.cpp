/*
 * Checks the payroll validators with tables of cases: employment contracts, contract changes,
 * payroll lists, pay components and payroll items. A test loop builds a fresh record that should
 * pass, lets the row's lambda alter it, validates it and hands the result to one shared checker,
 * which compares verdict, field and full message. Where a case name starts with a number, it is
 * the place of the rule in the validator's order. Some rows break two rules at once and expect the
 * message of the earlier one, so reordering checks in a validator fails here even if each check
 * still works.
 */
#include "payroll/model/uPayrollValidation.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using F = TPayrollField;

// Gives a whole day with no time part. Rows add a fraction such as + 0.5 to put a time of day on
// it and so test that rules compare days, not raw values.
TDateTime PvD(int AYear, int AMonth, int ADay) { return EncodeDate(AYear, AMonth, ADay); }
// Amounts are read from text so that limits like 10.0001 or -0.0001 don't pass through a
// floating-point literal. Latin-1 is enough because the callers pass only digits, a point and a
// minus sign.
Currency PvC(const char* AText) { return Currency::FromString(QString::fromLatin1(AText)); }

// Message empty: the record must pass.
template <class TRecord>
struct TPvCase {
    // Printed with each failed expectation; inside a loop it is the only clue to which row failed.
    const char* Name;
    // Runs on a record that is otherwise valid, so whatever it alters is the sole cause of a
    // refusal.
    std::function<void(TRecord&)> Change;
    // A refusal may also carry pfNone: the validator then gives a message that belongs to no
    // single field, as for an over-long work place or an item without a contract.
    F Field;
    const char* Message;
};

// One empty or filled message drives all three expectations, so a row can't claim success and
// still name a field. EXPECT is used rather than ASSERT, so the loop goes on and one run reports
// each broken row.
void PvExpect(const TPayrollValidationResult& AResult, F AField, const char* AMessage, const char* AName)
{
    // The expected texts hold Polish letters in UTF-8; reading them as Latin-1 would make the
    // comparisons fail.
    const QString message = QString::fromUtf8(AMessage);
    EXPECT_EQ(AResult.Valid, message.isEmpty()) << AName << ": " << AResult.Message.toStdString();
    // For a passing row the field must be pfNone whatever the row says, so a validator that leaves
    // a field set on success is caught.
    EXPECT_EQ(AResult.Field, message.isEmpty() ? F::pfNone : AField) << AName;
    EXPECT_EQ(AResult.Message, message) << AName;
}

// Starting point for the contract, change and item tests. It must pass every contract rule by
// itself, and it has no end date, so rows about ends, probation or termination set their own. A
// new mandatory contract field has to be filled here, or rows fail for the wrong reason.
TEmploymentContract PvContract()
{
    TEmploymentContract c = NewEmploymentContract(1, 5, PvD(2024, 2, 1));
    // A non-zero Id marks the contract as stored; changes and items whose ContractId is 0 are
    // refused.
    c.Id = 10;
    c.Number = QStringLiteral("UP/1/2024");
    c.Position = QString::fromUtf8("Księgowa");
    c.MonthlySalary = PvC("5000");
    return c;
}

// Fills in a complete termination, which rows 22 to 28 then spoil one part at a time. It has the
// signature of a Change function, so the table can also use it directly as the passing row.
void PvTerminate(TEmploymentContract& c)
{
    // A fixed-term contract is refused without an end date, so the kind and the date are set
    // together. Row 23 goes back to an indefinite contract before clearing the date; otherwise
    // rule 6 would answer first.
    c.Kind = TEmploymentKind::ekFixedTerm;
    c.EndDate = PvD(2024, 12, 31);
    // Spaces and a small letter are deliberate: the row with this value unchanged must pass, so
    // the code is matched regardless of both.
    c.TerminationModeCode = QStringLiteral(" 28r ");
    // Code 550 needs its basis in words. With " 407 " the words are ignored, so even 90 characters
    // pass.
    c.TerminationLegalCode = QStringLiteral("550");
    // 72 characters is the longest text accepted; 73 is refused. Runs of spaces are collapsed
    // before counting: 36 letters, 5 spaces and 35 letters are 76 characters as typed but count as
    // 36 + 1 + 35 = 72 and pass.
    c.TerminationLegalText = QString(72, u'x');
    // With the other data complete, 0 and 3 are refused. A value of 1 on a contract with no other
    // termination data already counts as a termination and so demands an end date.
    c.TerminationInitiatedBy = 2;
}

// Needs numerator and denominator above zero, numerator not above denominator, and neither beyond
// 100: 100/100 passes, 1/101 does not. The test for contract changes expects a shorter wording
// without the examples, so this constant can't be shared with it.
const char* const PvWorkTimeMessage =
    "Wymiar etatu: licznik i mianownik dodatnie, licznik nie większy niż mianownik (np. 1/1, 1/2, 3/4).";
// A mid-month day is refused while the contract runs, with two exceptions: the start day itself (a
// start on 15 February settled from 15 February) and the day after the end (an end on 14 June
// settled from 15 June). With an end on 20 June, 15 June is refused again.
const char* const PvSettledMonthMessage = "Rozliczenia w programie od dnia - pierwszy dzień miesiąca (listy płac w "
                                          "programie za pełne miesiące; wcześniejsze - poprzedni program).";
// With an end on 14 June, 15 June passes and 16 June gets this message. The 16th isn't the first
// of a month either, so the check against the end has to run before the month check.
const char* const PvSettledEndMessage = "Rozliczenia w programie od dnia - najpóźniej dzień po zakończeniu umowy "
                                        "(umowa rozliczona w całości w poprzednim programie).";
// Spaces are dropped before the check, so " 411 003 " passes. Five digits fail, and so do six
// characters with a letter among them.
const char* const PvOccupationMessage =
    "Kod wykonywanego zawodu ma 6 cyfr (klasyfikacja zawodów i specjalności, np. 411003).";

} // namespace

// Besides the verdicts, this test checks that validating leaves the contract as it was entered.
// Row 1 also clears the number and row 23 also breaks the mode code, which fixes the person rule
// ahead of the number rule and the end-date rule ahead of the mode rule.
TEST(PayrollValidatorsTest, EmploymentContractRulesInOrder)
{
    using C = TEmploymentContract;
    // Limits are tested on both sides. Days count, not times: an end at 1 February + 0.1 with a
    // start at 1 February + 0.9 passes, although the raw end value is smaller. Three months of
    // probation from 1 February 2024 end on 30 April, so 1 May is one day too long; from 1 January
    // 2025 they end on 31 March. A fixed term of a year passes, so that limit belongs to probation
    // alone. A settlement period of 0 is accepted as 1, while -1 and 5 are refused.
    const TPvCase<C> cases[] = {
        {"valid", [](C&) {}, F::pfNone, ""},
        {"1 no person", [](C& c) { c.PersonId = 0; c.Number.clear(); }, F::pfPerson, "Wybierz pracownika (osobę z kartoteki)."},
        {"2 number of spaces", [](C& c) { c.Number = QStringLiteral("   "); }, F::pfNumber, "Podaj numer umowy o pracę."},
        {"3 no conclusion", [](C& c) { c.ConclusionDate = 0; }, F::pfConclusionDate, "Podaj datę zawarcia umowy."},
        {"4 no start", [](C& c) { c.StartDate = 0; }, F::pfStartDate, "Podaj datę rozpoczęcia pracy."},
        {"5 end before start", [](C& c) { c.EndDate = PvD(2024, 1, 31); }, F::pfEndDate,
         "Data zakończenia jest wcześniejsza niż data rozpoczęcia."},
        {"5 end on the start day", [](C& c) { c.EndDate = PvD(2024, 2, 1) + 0.1; c.StartDate += 0.9; }, F::pfNone, ""},
        {"6 probation without end", [](C& c) { c.Kind = TEmploymentKind::ekProbation; }, F::pfEndDate,
         "Umowa na okres próbny wymaga daty zakończenia."},
        {"6 fixed term without end", [](C& c) { c.Kind = TEmploymentKind::ekFixedTerm; }, F::pfEndDate,
         "Umowa na czas określony wymaga daty zakończenia."},
        {"7 probation to 30 April", [](C& c) { c.Kind = TEmploymentKind::ekProbation; c.EndDate = PvD(2024, 4, 30) + 0.5; },
         F::pfNone, ""},
        {"7 probation to 1 May", [](C& c) { c.Kind = TEmploymentKind::ekProbation; c.EndDate = PvD(2024, 5, 1); },
         F::pfEndDate, "Umowa na okres próbny może trwać najwyżej 3 miesiące (art. 25 § 2 Kodeksu pracy)."},
        {"7 probation 1 January to 31 March",
         [](C& c) { c.Kind = TEmploymentKind::ekProbation; c.StartDate = PvD(2025, 1, 1); c.EndDate = PvD(2025, 3, 31); },
         F::pfNone, ""},
        {"7 fixed term of a year", [](C& c) { c.Kind = TEmploymentKind::ekFixedTerm; c.EndDate = PvD(2025, 1, 31); },
         F::pfNone, ""},
        {"8 no position", [](C& c) { c.Position = QStringLiteral("  "); }, F::pfPosition, "Podaj stanowisko."},
        {"9 position of 200", [](C& c) { c.Position = QString(200, u'a'); }, F::pfNone, ""},
        {"9 position of 201", [](C& c) { c.Position = QString(201, u'a'); }, F::pfPosition,
         "Stanowisko może mieć najwyżej 200 znaków."},
        {"10 work place of 201", [](C& c) { c.WorkPlace = QString(201, u'a'); }, F::pfNone,
         "Miejsce wykonywania pracy może mieć najwyżej 200 znaków."},
        {"11 work time 1/2", [](C& c) { c.WorkTimeDenominator = 2; }, F::pfNone, ""},
        {"11 work time 3/4", [](C& c) { c.WorkTimeNumerator = 3; c.WorkTimeDenominator = 4; }, F::pfNone, ""},
        {"11 work time 100/100", [](C& c) { c.WorkTimeNumerator = 100; c.WorkTimeDenominator = 100; }, F::pfNone, ""},
        {"11 work time 0/1", [](C& c) { c.WorkTimeNumerator = 0; }, F::pfWorkTime, PvWorkTimeMessage},
        {"11 work time 2/1", [](C& c) { c.WorkTimeNumerator = 2; }, F::pfWorkTime, PvWorkTimeMessage},
        {"11 work time 1/101", [](C& c) { c.WorkTimeDenominator = 101; }, F::pfWorkTime, PvWorkTimeMessage},
        {"12 no salary", [](C& c) { c.MonthlySalary = Currency(); c.HourlyRate = PvC("30"); }, F::pfSalary,
         "Podaj wynagrodzenie miesięczne."},
        {"13 hourly without a rate", [](C& c) { c.PayKind = TEmploymentPayKind::epkHourly; }, F::pfHourlyRate,
         "Podaj stawkę za godzinę."},
        {"13 any positive rate", [](C& c) { c.PayKind = TEmploymentPayKind::epkHourly; c.HourlyRate = PvC("0.0001"); },
         F::pfNone, ""},
        {"14 copyright 100", [](C& c) { c.CopyrightPercent = 100; }, F::pfNone, ""},
        {"14 copyright 101", [](C& c) { c.CopyrightPercent = 101; }, F::pfCopyright,
         "Część wynagrodzenia za prawa autorskie: 0-100%."},
        {"14 copyright -1", [](C& c) { c.CopyrightPercent = -1; }, F::pfCopyright,
         "Część wynagrodzenia za prawa autorskie: 0-100%."},
        {"15 insured earlier", [](C& c) { c.SicknessInsuredFrom = PvD(2023, 5, 1); }, F::pfNone, ""},
        {"15 insured from the start, with a time", [](C& c) { c.SicknessInsuredFrom = PvD(2024, 2, 1) + 0.7; },
         F::pfNone, ""},
        {"15 insured after the start", [](C& c) { c.SicknessInsuredFrom = PvD(2024, 2, 2); }, F::pfSicknessInsuredFrom,
         "Ubezpieczenie chorobowe bez przerwy od dnia - nie później niż rozpoczęcie pracy (wcześniejsza data - "
         "ubezpieczenie u poprzedniego pracodawcy z przerwą do 30 dni)."},
        {"16 sick days 33", [](C& c) { c.PreviousSickDays = 33; }, F::pfNone, ""},
        {"16 sick days 34", [](C& c) { c.PreviousSickDays = 34; }, F::pfPreviousSickDays,
         "Dni wynagrodzenia chorobowego u poprzednich pracodawców w roku rozpoczęcia: 0-33 (świadectwo pracy)."},
        {"17 experience 840", [](C& c) { c.PriorExperienceMonths = 840; }, F::pfNone, ""},
        {"17 experience 841", [](C& c) { c.PriorExperienceMonths = 841; }, F::pfPriorExperience,
         "Staż pracy przed umową: 0-70 lat."},
        {"19 settled from the 15th, running", [](C& c) { c.SettledFrom = PvD(2024, 6, 15); }, F::pfStartDate,
         PvSettledMonthMessage},
        {"19 settled from the 1st", [](C& c) { c.SettledFrom = PvD(2024, 6, 1) + 0.5; }, F::pfNone, ""},
        {"19 settled on the start day means from the start",
         [](C& c) { c.StartDate = PvD(2024, 2, 15); c.SettledFrom = PvD(2024, 2, 15) + 0.5; }, F::pfNone, ""},
        {"19 settled after the end, the day after",
         [](C& c) { c.EndDate = PvD(2024, 6, 14); c.SettledFrom = PvD(2024, 6, 15); }, F::pfNone, ""},
        {"18 settled two days after the end",
         [](C& c) { c.EndDate = PvD(2024, 6, 14); c.SettledFrom = PvD(2024, 6, 16); }, F::pfStartDate,
         PvSettledEndMessage},
        {"19 settled before the end on the 15th",
         [](C& c) { c.EndDate = PvD(2024, 6, 20); c.SettledFrom = PvD(2024, 6, 15); }, F::pfStartDate,
         PvSettledMonthMessage},
        {"20 settlement 0 counts as 1", [](C& c) { c.SettlementMonths = 0; }, F::pfNone, ""},
        {"20 settlement 4", [](C& c) { c.SettlementMonths = 4; }, F::pfNone, ""},
        {"20 settlement 5", [](C& c) { c.SettlementMonths = 5; }, F::pfSettlementMonths,
         "Okres rozliczeniowy czasu pracy: 1-4 miesiące."},
        {"20 settlement -1", [](C& c) { c.SettlementMonths = -1; }, F::pfSettlementMonths,
         "Okres rozliczeniowy czasu pracy: 1-4 miesiące."},
        {"21 occupation with spaces", [](C& c) { c.OccupationCode = QStringLiteral(" 411 003 "); }, F::pfNone, ""},
        {"21 occupation of five", [](C& c) { c.OccupationCode = QStringLiteral("41100"); }, F::pfOccupation,
         PvOccupationMessage},
        {"21 occupation with a letter", [](C& c) { c.OccupationCode = QStringLiteral("41100A"); }, F::pfOccupation,
         PvOccupationMessage},
        {"22 termination complete", PvTerminate, F::pfNone, ""},
        {"22 other basis ignored for 407",
         [](C& c) { PvTerminate(c); c.TerminationLegalCode = QStringLiteral(" 407 "); c.TerminationLegalText = QString(90, u'x'); },
         F::pfNone, ""},
        {"23 termination without an end",
         [](C& c) { PvTerminate(c); c.Kind = TEmploymentKind::ekIndefinite; c.EndDate = 0; c.TerminationModeCode = QStringLiteral("?"); },
         F::pfTermination,
         "Rozwiązanie umowy: podaj datę zakończenia (ostatni dzień zatrudnienia) na zakładce Umowa."},
        {"23 an initiator alone is termination data",
         [](C& c) { c.TerminationInitiatedBy = 1; }, F::pfTermination,
         "Rozwiązanie umowy: podaj datę zakończenia (ostatni dzień zatrudnienia) na zakładce Umowa."},
        {"24 unknown mode", [](C& c) { PvTerminate(c); c.TerminationModeCode = QStringLiteral("99X"); }, F::pfTermination,
         "Rozwiązanie umowy: wybierz tryb rozwiązania / wygaśnięcia stosunku pracy ze słownika ZUS (np. 22R, 23R, 28R)."},
        {"25 legal code 456", [](C& c) { PvTerminate(c); c.TerminationLegalCode = QStringLiteral("456"); },
         F::pfTermination, "Rozwiązanie umowy: wybierz podstawę prawną ze słownika ZUS (np. 402, 403, 407)."},
        {"26 other basis without words", [](C& c) { PvTerminate(c); c.TerminationLegalText = QStringLiteral("   "); },
         F::pfTermination, "Rozwiązanie umowy: przy podstawie 550 (inna) wpisz podstawę prawną."},
        {"27 other basis of 73", [](C& c) { PvTerminate(c); c.TerminationLegalText = QString(73, u'x'); },
         F::pfTermination, "Rozwiązanie umowy: podstawa prawna może mieć najwyżej 72 znaki (ZUS ZWUA)."},
        {"27 spaces collapsed before counting",
         [](C& c) { PvTerminate(c); c.TerminationLegalText = QString(36, u'x') + QStringLiteral("     ") + QString(35, u'x'); },
         F::pfNone, ""},
        {"28 no initiator", [](C& c) { PvTerminate(c); c.TerminationInitiatedBy = 0; c.TerminationModeCode = QStringLiteral("28R"); },
         F::pfTermination,
         "Rozwiązanie umowy: wybierz stronę inicjującą (pracownik albo pracodawca; umowa terminowa z upływem czasu - "
         "pracodawca)."},
        {"28 initiator 3", [](C& c) { PvTerminate(c); c.TerminationInitiatedBy = 3; }, F::pfTermination,
         "Rozwiązanie umowy: wybierz stronę inicjującą (pracownik albo pracodawca; umowa terminowa z upływem czasu - "
         "pracodawca)."},
    };
    for (const auto& k : cases) {
        // Built anew for each row, so that one row's change can't leak into the next.
        C c = PvContract();
        k.Change(c);
        // Must be copied after Change and before validation; an earlier copy would differ because
        // of the row's own edits.
        const C before = c;
        PvExpect(ValidateEmploymentContract(c), k.Field, k.Message, k.Name);
        // The validator may trim, round to days or fold case for its own comparisons but must not
        // write the result back. A number of three spaces, a start with a time and " 28r " all
        // have to come out unchanged.
        EXPECT_EQ(c.Number, before.Number) << k.Name;
        EXPECT_EQ(c.StartDate, before.StartDate) << k.Name;
        EXPECT_EQ(c.TerminationModeCode, before.TerminationModeCode) << k.Name;
    }
}

TEST(PayrollValidatorsTest, EmploymentChangeRulesInOrder)
{
    using Ch = TEmploymentChange;
    TEmploymentContract monthly = PvContract();
    // Without an end date the rule against changes after the end could not be reached.
    monthly.EndDate = PvD(2024, 12, 31);
    TEmploymentContract hourly = monthly;
    hourly.PayKind = TEmploymentPayKind::epkHourly;
    hourly.HourlyRate = PvC("30");

    // Row 1 also clears the date, so the missing contract must be reported first, and without a
    // field. The start day is refused even at + 0.8, when its raw value is already above the
    // start; the last day is accepted at + 0.5, though its raw value is above the end. In row 7 a
    // filled hourly rate doesn't make up for a missing monthly salary.
    const TPvCase<Ch> cases[] = {
        {"the day after the start", [](Ch&) {}, F::pfNone, ""},
        {"1 contract not stored", [](Ch& c) { c.ContractId = 0; c.ValidFrom = 0; }, F::pfNone,
         "Zmiana wymaga zapisanej umowy o pracę."},
        {"2 no day", [](Ch& c) { c.ValidFrom = 0; }, F::pfValidFrom, "Podaj datę, od której obowiązuje zmiana."},
        {"3 on the start day", [](Ch& c) { c.ValidFrom = PvD(2024, 2, 1) + 0.8; }, F::pfValidFrom,
         "Zmiana obowiązuje po dniu rozpoczęcia umowy (warunki od rozpoczęcia zmienia się w umowie)."},
        {"4 on the last day", [](Ch& c) { c.ValidFrom = PvD(2024, 12, 31) + 0.5; }, F::pfNone, ""},
        {"4 after the end", [](Ch& c) { c.ValidFrom = PvD(2025, 1, 1); }, F::pfValidFrom,
         "Zmiana obowiązuje po zakończeniu umowy."},
        {"5 position of spaces", [](Ch& c) { c.Position = QStringLiteral(" "); }, F::pfPosition, "Podaj stanowisko."},
        {"6 work time 2/1", [](Ch& c) { c.WorkTimeNumerator = 2; }, F::pfWorkTime,
         "Wymiar etatu: licznik i mianownik dodatnie, licznik nie większy niż mianownik."},
        {"7 no salary", [](Ch& c) { c.MonthlySalary = Currency(); c.HourlyRate = PvC("40"); }, F::pfSalary,
         "Podaj wynagrodzenie miesięczne."},
    };
    for (const auto& k : cases) {
        // The contract starts on 1 February 2024, so 2 February is the earliest day a change may
        // take effect, and the unaltered row tests that limit.
        Ch c = NewEmploymentChange(monthly, monthly.Terms(), PvD(2024, 2, 2));
        c.MonthlySalary = PvC("6000");
        k.Change(c);
        PvExpect(ValidateEmploymentChange(c, monthly), k.Field, k.Message, k.Name);
    }

    // The contract's pay kind decides which amount is needed.
    Ch change = NewEmploymentChange(hourly, hourly.Terms(), PvD(2024, 3, 1));
    change.MonthlySalary = PvC("6000");
    // The mirror of row 7: the monthly salary stays at 6000, so only the missing rate can cause
    // the refusal.
    change.HourlyRate = Currency();
    PvExpect(ValidateEmploymentChange(change, hourly), F::pfHourlyRate, "Podaj stawkę za godzinę.", "8 no rate");
    // The same record is validated again with nothing but the rate added, which shows that the
    // rate was its only fault.
    change.HourlyRate = PvC("35");
    PvExpect(ValidateEmploymentChange(change, hourly), F::pfNone, "", "8 a rate");
}

TEST(PayrollValidatorsTest, PayrollListRulesInOrder)
{
    // The payment day is held against the first day of the list's month, here March 2025: 28
    // February late in the day is too early, while 1 March and 10 April pass, since paying in a
    // later month is allowed. A bad year is reported on the month field with the same message as a
    // bad month. Both ends of the accident rate, 0 and 10, are accepted, and a step of 0.0001
    // beyond either is refused.
    const TPvCase<TPayroll> cases[] = {
        {"valid", [](TPayroll&) {}, F::pfNone, ""},
        {"1 number of spaces", [](TPayroll& p) { p.Number = QStringLiteral("  "); p.Month = 13; }, F::pfNumber,
         "Podaj numer listy płac."},
        {"2 month 13", [](TPayroll& p) { p.Month = 13; }, F::pfMonth, "Wybierz miesiąc, za który jest lista płac."},
        {"2 month 0", [](TPayroll& p) { p.Month = 0; }, F::pfMonth, "Wybierz miesiąc, za który jest lista płac."},
        {"2 year 2101", [](TPayroll& p) { p.Year = 2101; }, F::pfMonth, "Wybierz miesiąc, za który jest lista płac."},
        {"2 year 1999", [](TPayroll& p) { p.Year = 1999; }, F::pfMonth, "Wybierz miesiąc, za który jest lista płac."},
        {"3 no payment day", [](TPayroll& p) { p.PaymentDate = 0; }, F::pfPaymentDate,
         "Podaj dzień wypłaty (miesiąc zaliczki PIT)."},
        {"4 paid the month before", [](TPayroll& p) { p.PaymentDate = PvD(2025, 2, 28) + 0.9; }, F::pfPaymentDate,
         "Dzień wypłaty jest wcześniejszy niż miesiąc listy płac."},
        {"4 paid on the first day", [](TPayroll& p) { p.PaymentDate = PvD(2025, 3, 1); }, F::pfNone, ""},
        {"4 paid the next month", [](TPayroll& p) { p.PaymentDate = PvD(2025, 4, 10); }, F::pfNone, ""},
        {"5 rate 10", [](TPayroll& p) { p.AccidentRate = PvC("10"); }, F::pfNone, ""},
        {"5 rate 0", [](TPayroll& p) { p.AccidentRate = Currency(); }, F::pfNone, ""},
        {"5 rate 10.0001", [](TPayroll& p) { p.AccidentRate = PvC("10.0001"); }, F::pfAccidentRate,
         "Stopa składki wypadkowej: 0-10%."},
        {"5 rate below 0", [](TPayroll& p) { p.AccidentRate = PvC("-0.0001"); }, F::pfAccidentRate,
         "Stopa składki wypadkowej: 0-10%."},
    };
    for (const auto& k : cases) {
        TPayroll p = NewPayroll(1, 2025, 3);
        // Number and rate are filled in here but the payment day is not, so the valid row also
        // relies on NewPayroll supplying a day that passes rules 3 and 4.
        p.Number = QStringLiteral("LP/3/2025");
        p.AccidentRate = PvC("1.67");
        k.Change(p);
        PvExpect(ValidatePayroll(p), k.Field, k.Message, k.Name);
    }
}

TEST(PayrollValidatorsTest, PayComponentRulesInOrder)
{
    using K = TPayComponentKind;
    using P = TPayComponent;
    // Expected for an automatic component that isn't basic pay or a fixed component of the
    // contract. Overtime is refused as automatic even with a SourceId and an amount of 50.
    const char* const autoMessage = "Z umowy wylicza się tylko wynagrodzenie zasadnicze i składniki stałe umowy "
                                    "(zakładka „Składniki stałe” umowy o pracę).";
    // A zero amount is refused for a plain bonus but accepted for automatic basic pay and for a
    // component with a SourceId. The automatic allowance without a SourceId also has amount 0, yet
    // it must get the message of rule 3, not the one about a missing amount. Negative amounts are
    // valid here as corrections; only the item's total is kept from going below zero.
    const struct {
        // The reason this table doesn't use TPvCase: the kind is needed before Change runs,
        // because NewPayComponent sets up the record from it.
        K Kind;
        const char* Name;
        std::function<void(P&)> Change;
        F Field;
        const char* Message;
    } cases[] = {
        {K::pckBasic, "automatic basic of 0", [](P&) {}, F::pfNone, ""},
        {K::pckBonus, "1 no name", [](P& c) { c.Name = QStringLiteral(" "); }, F::pfComponentName,
         "Podaj nazwę składnika wynagrodzenia."},
        {K::pckBonus, "2 bonus of 0", [](P&) {}, F::pfComponentAmount, "Podaj kwotę składnika."},
        {K::pckBonus, "2 a correction below 0", [](P& c) { c.Amount = PvC("-100"); }, F::pfNone, ""},
        {K::pckAllowance, "2 contract component of 0", [](P& c) { c.SourceId = 3; }, F::pfNone, ""},
        {K::pckAllowance, "3 automatic allowance outside the contract", [](P& c) { c.Auto = true; },
         F::pfComponentAmount, autoMessage},
        {K::pckAllowance, "3 automatic contract allowance", [](P& c) { c.Auto = true; c.SourceId = 3; }, F::pfNone, ""},
        {K::pckOvertime, "3 automatic calculated kind",
         [](P& c) { c.Auto = true; c.SourceId = 3; c.Amount = PvC("50"); }, F::pfComponentAmount, autoMessage},
        {K::pckSickPay, "4 sick pay with ZUS", [](P& c) { c.Zus = true; c.Amount = PvC("300"); },
         F::pfComponentAmount, "Wynagrodzenie chorobowe nie jest podstawą składek społecznych."},
        {K::pckSickPay, "4 sick pay", [](P& c) { c.Amount = PvC("300"); }, F::pfNone, ""},
    };
    for (const auto& k : cases) {
        // Starts at zero, so a row whose kind needs an amount has to set one itself or it stops at
        // rule 2.
        P c = NewPayComponent(k.Kind, Currency());
        k.Change(c);
        PvExpect(ValidatePayComponent(c), k.Field, k.Message, k.Name);
    }
}

TEST(PayrollValidatorsTest, PayrollItemRulesInOrder)
{
    using I = TPayrollItem;
    using K = TPayComponentKind;
    // Row 4 also sets 500 night hours, so the check for negative hours must come before the limit
    // of 400. That limit holds for each count separately: three times 400 passes although the sum
    // is 1200. An item with no components at all is valid.
    const TPvCase<I> cases[] = {
        {"valid", [](I&) {}, F::pfNone, ""},
        {"no components", [](I& i) { i.Components.clear(); }, F::pfNone, ""},
        {"1 list not stored", [](I& i) { i.PayrollId = 0; i.ContractId = 0; }, F::pfNone,
         "Pozycja wymaga zapisanej listy płac."},
        {"2 no contract", [](I& i) { i.ContractId = 0; }, F::pfNone, "Pozycja wymaga umowy o pracę."},
        {"3 hours below 0", [](I& i) { i.WorkHours = PvC("-1"); }, F::pfHours, "Liczba godzin nie może być ujemna."},
        {"4 overtime below 0", [](I& i) { i.Overtime100 = PvC("-0.0001"); i.NightHours = PvC("500"); }, F::pfOvertime,
         "Godziny nadliczbowe i nocne nie mogą być ujemne."},
        {"5 400 hours each", [](I& i) { i.Overtime50 = i.Overtime100 = i.NightHours = PvC("400"); }, F::pfNone, ""},
        {"5 night 400.0001", [](I& i) { i.NightHours = PvC("400.0001"); }, F::pfOvertime,
         "Godziny nadliczbowe i nocne w miesiącu: najwyżej 400."},
        {"6 a component fails before the second basic",
         [](I& i) {
             // This second basic component would break rule 7, but the zero bonus after it must be
             // reported instead: the components are checked one by one before they are looked at
             // together.
             i.Components.append(NewPayComponent(K::pckBasic, Currency()));
             i.Components.append(NewPayComponent(K::pckBonus, Currency()));
         },
         F::pfComponentAmount, "Podaj kwotę składnika."},
        {"6 the first failing component in order",
         [](I& i) {
             // Two faulty components in a row: the nameless sick pay stands before the zero bonus,
             // so its name error is the one expected.
             TPayComponent sick = NewPayComponent(K::pckSickPay, PvC("10"));
             sick.Name.clear();
             i.Components.append(sick);
             i.Components.append(NewPayComponent(K::pckBonus, Currency()));
         },
         F::pfComponentName, "Podaj nazwę składnika wynagrodzenia."},
        {"7 two automatic basics", [](I& i) { i.Components.append(NewPayComponent(K::pckBasic, PvC("100"))); },
         F::pfComponentAmount, "Wynagrodzenie zasadnicze z umowy może być tylko jedno."},
        {"8 components below 0", [](I& i) { i.Components.append(NewPayComponent(K::pckBonus, PvC("-5000.0001"))); },
         F::pfComponentAmount, "Suma składników wynagrodzenia nie może być ujemna."},
        {"8 components at 0", [](I& i) { i.Components.append(NewPayComponent(K::pckBonus, PvC("-5000"))); }, F::pfNone,
         ""},
    };
    for (const auto& k : cases) {
        TPayroll p = NewPayroll(1, 2025, 3);
        // Set before the item is built from the list, because an item whose PayrollId is 0 is
        // refused.
        p.Id = 7;
        TEmploymentContract c = PvContract();
        I item = NewPayrollItem(p, c);
        // Relies on NewPayrollItem having already put the basic pay at index 0. The total rows
        // count on this 5000: a bonus of -5000 leaves 0 and passes, -5000.0001 leaves -0.0001 and
        // is refused. It has to come before Change, since one row clears the list and index 0
        // would then not exist.
        item.Components[0].Amount = PvC("5000");
        k.Change(item);
        PvExpect(ValidatePayrollItem(item), k.Field, k.Message, k.Name);
    }
}
