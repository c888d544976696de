// The employment history from before the program: its date helpers, the checks of a plan in their order, the
// seniority and settlement day of the planned contracts, the changes of terms, and the save as one unit.

#include "payroll/hr/uEmploymentHistory.h"

#include "payroll/storage/testing/PayrollStoreFixture.h"

#include "db/uDbTransaction.h"
#include "platform/rtl/Exception.h"
#include "platform/testing/MessageOf.h"
#include "users/uUsers.h"

#include <functional>

namespace {
// Named, so the helpers stay apart from the other tests' in one unity unit.
namespace history {

// Gives midnight of the day, with no time part, so tests that need a time of day add a fraction
// themselves. A date of 0 stands for no date in these tests: no end, no start or no transition
// day.
TDateTime D(int AYear, int AMonth, int ADay) { return EncodeDate(AYear, AMonth, ADay); }

// A contract row that passes the checks as it stands if its dates fit. ATo of 0 leaves it
// open-ended, and an empty ANumber asks the plan for an automatic number. The amount follows the
// pay kind, 30 an hour or 5000 a month, so a failing test points at the dates or the terms it
// changes and not at the pay.
TEmploymentHistoryRow Contract(TDateTime AFrom, TDateTime ATo = 0, const QString& ANumber = {},
                               TEmploymentPayKind APay = TEmploymentPayKind::epkMonthly)
{
    TEmploymentHistoryRow r = TEmploymentHistoryRow::NewContract(AFrom);
    r.DateTo = ATo;
    r.Number = ANumber;
    r.Position = QStringLiteral("Księgowa");
    r.PayKind = APay;
    r.Amount = APay == TEmploymentPayKind::epkHourly ? Currency::FromInt(30) : Currency::FromInt(5000);
    return r;
}

// A change row with blank work time, and a blank position unless one is given. The plan fills both
// blanks from the terms already in force, but it doesn't fill the amount: 0 is refused.
TEmploymentHistoryRow Change(TDateTime AFrom, Currency AAmount, const QString& APosition = {})
{
    TEmploymentHistoryRow r = TEmploymentHistoryRow::NewChange(AFrom);
    r.Amount = AAmount;
    r.Position = APosition;
    return r;
}

// The ids are plain numbers, enough for Plan, which works on the contracts handed to it and needs
// no database. Person 5 must match the saved contract "mine" in the refusal test. The save tests
// replace both ids with stored ones in Of().
TEmploymentHistorySettings Settings(TDateTime ATransition = D(2025, 7, 1), int APriorMonths = 0)
{
    TEmploymentHistorySettings s;
    s.CompanyId = 1;
    s.PersonId = 5;
    s.Transition = ATransition;
    s.PriorMonths = APriorMonths;
    s.Education = TEducationLevel::elHigher;
    return s;
}

// Turns a refusal into its text, so one table can compare messages. The plan itself is dropped;
// tests that look at the result call Plan directly.
QString PlanError(const TEmploymentHistorySettings& ASettings, const TEmploymentHistoryRows& ARows,
                  const TEmploymentContracts& AExisting = {})
{
    return MessageOf<EPayrollError>([&] { TEmploymentHistory::Plan(ASettings, ARows, AExisting); });
}

TEST(EmploymentHistoryHelpers, MonthsOverlapsAndTexts)
{
    // The last day belongs to the period, so 15 January to 14 February is a full month and 13
    // February is a day short. A start on the 31st completes its month on the last day of a
    // shorter one: 29 February 2024 gives 1, 28 February gives 0. From March 2015 to December 2019
    // there are 4 years and 10 months, 58. A missing start or an end before the start gives 0 and
    // not a negative count.
    struct {
        TDateTime Start, End;
        int Months;
    } const months[] = {
        {D(2015, 3, 1), D(2019, 12, 31), 58}, {D(2024, 1, 31), D(2024, 2, 28), 0}, {D(2024, 1, 31), D(2024, 2, 29), 1},
        {D(2024, 1, 15), D(2024, 2, 14), 1},  {D(2024, 1, 15), D(2024, 2, 13), 0}, {0, D(2024, 2, 13), 0},
        {D(2024, 3, 1), D(2024, 2, 1), 0},
    };
    for (const auto& c : months)
        EXPECT_EQ(CompletedMonths(c.Start, c.End), c.Months) << ToQDate(c.Start).toString().toStdString();

    EXPECT_TRUE(PeriodsOverlap(D(2020, 1, 1), D(2020, 6, 30), D(2020, 6, 30), 0)); // one shared day
    EXPECT_FALSE(PeriodsOverlap(D(2020, 1, 1), D(2020, 6, 30), D(2020, 7, 1), 0));
    // An end of 0 means no end, so a period open since 2020 still reaches a single day in 2099.
    EXPECT_TRUE(PeriodsOverlap(D(2020, 1, 1), 0, D(2099, 12, 31), D(2099, 12, 31)));
    // Time parts must be cut before comparing. Taken as they are, 18:00 to 6:00 of the same day
    // would be a period ending before it starts, and it would miss the day it lies on.
    EXPECT_TRUE(PeriodsOverlap(D(2020, 1, 1) + 0.75, D(2020, 1, 1) + 0.25, D(2020, 1, 1), D(2020, 1, 1)));

    EXPECT_EQ(PeriodText(D(2015, 3, 1), D(2019, 12, 31)), QStringLiteral("01.03.2015 - 31.12.2019"));
    EXPECT_EQ(PeriodText(D(2020, 1, 1), 0), QStringLiteral("01.01.2020 - bez daty zakończenia"));

    // Half a day is added to show that the factory cuts the time. A start kept at noon would
    // compare as later than the same day at midnight in date checks.
    const TEmploymentHistoryRow c = TEmploymentHistoryRow::NewContract(D(2020, 1, 1) + 0.5);
    EXPECT_EQ(c.DateFrom, D(2020, 1, 1));
    EXPECT_EQ(c.ContractKind, TEmploymentKind::ekIndefinite);
    EXPECT_EQ(c.WorkTimeText(), QStringLiteral("1/1"));
    // A new change has no work time of its own, hence the empty text where a contract shows 1/1.
    // Blank here means "as before", which the plan relies on when it fills in the terms.
    const TEmploymentHistoryRow ch = TEmploymentHistoryRow::NewChange(D(2020, 1, 1) + 0.5);
    EXPECT_EQ(ch.Kind, TEmploymentHistoryRowKind::hrkChange);
    EXPECT_EQ(ch.WorkTimeText(), QString());
    EXPECT_EQ(EmploymentHistoryRowKindText(c.Kind), QStringLiteral("Umowa o pracę"));
    EXPECT_EQ(EmploymentHistoryRowKindText(ch.Kind), QStringLiteral("Zmiana warunków"));
}

// Each case breaks a rule and expects the full message. Row numbers in the messages count from 1
// in the order the user entered the rows, even though contracts are compared by date. When a check
// is added or moved, these texts show which one now answers first.
TEST(EmploymentHistoryPlan, ARefusedHistoryNamesTheFirstFailingCheckAndItsInputRow)
{
    const TEmploymentHistorySettings ok = Settings();
    TEmploymentHistorySettings noPerson = ok;
    noPerson.PersonId = 0;
    TEmploymentHistorySettings noTransition = ok;
    noTransition.Transition = 0;
    const TEmploymentHistorySettings midMonth = Settings(D(2025, 3, 15));
    // 841 is one month over 70 years (70 * 12 = 840), the highest seniority that may be entered.
    const TEmploymentHistorySettings tooSenior = Settings(D(2025, 7, 1), 841);
    // These rows hold no contract and repeat one day, so they'd break later rules as well. Getting
    // the row limit's message proves that the limit is checked before them.
    TEmploymentHistoryRows tooMany(201, Change(D(2021, 1, 1), Currency::FromInt(1)));
    // One-day contracts on 200 days in a row, 1 January to 18 July 2020. They touch but don't
    // overlap, so the largest permitted history can pass the other checks too.
    TEmploymentHistoryRows mostRows;
    for (int i = 0; i < 200; ++i)
        mostRows.append(Contract(D(2020, 1, 1) + i, D(2020, 1, 1) + i));
    // Has no end date, which an indefinite contract may lack and a probation contract may not.
    TEmploymentHistoryRow probation = Contract(D(2020, 1, 1));
    probation.ContractKind = TEmploymentKind::ekProbation;
    TEmploymentHistoryRow longProbation = probation;
    // Three months from 1 January end on 31 March, so 1 April is the first end day that is too
    // late.
    longProbation.DateTo = D(2020, 4, 1);
    // The contract of person 6 is given no end here and starts before the rows of the cases. It
    // would clash with nearly all of them if the overlap check didn't skip other people's
    // contracts. The contract of person 5 ends on 30 June 2012, and a row starting that same day
    // must be refused.
    const TEmploymentContracts saved = [] {
        TEmploymentContract other = NewEmploymentContract(1, 6, D(2010, 1, 1));
        other.Number = QStringLiteral("UP/9/2010");
        TEmploymentContract mine = NewEmploymentContract(1, 5, D(2010, 1, 1));
        mine.Number = QStringLiteral("UP/1/2010");
        mine.EndDate = D(2012, 6, 30);
        return TEmploymentContracts{other, mine};
    }();

    // Some rows are chosen to separate neighbouring rules. In "starts on the first's end" the
    // later contract is entered first, so the message blames row 1 and points back to row 2. In
    // "change outside the rows' contracts" the day 1 January 2011 lies within the saved UP/1/2010,
    // yet it's refused, because a change can belong only to a contract entered in the same
    // history.
    struct {
        const char* Name;
        TEmploymentHistorySettings Settings;
        TEmploymentHistoryRows Rows;
        QString Message;
    } const cases[] = {
        {"no person", noPerson, {Contract(D(2020, 1, 1))}, QStringLiteral("Wybierz pracownika.")},
        {"no transition", noTransition, {Contract(D(2020, 1, 1))},
         QStringLiteral("Podaj dzień przejścia do programu (pierwszy dzień rozliczeń w programie).")},
        {"transition mid-month", midMonth, {Contract(D(2020, 1, 1))},
         QStringLiteral("Dzień przejścia do programu - pierwszy dzień miesiąca (listy płac w programie za pełne miesiące; "
                        "wcześniejsze - poprzedni program).")},
        {"seniority above 70 years", tooSenior, {Contract(D(2020, 1, 1))},
         QStringLiteral("Staż pracy przed pierwszą umową: 0-70 lat.")},
        {"no rows", ok, {}, QStringLiteral("Wpisz co najmniej jedną umowę o pracę.")},
        {"201 change rows", ok, tooMany, QStringLiteral("Przebieg zatrudnienia - najwyżej 200 wierszy.")},
        {"only changes", ok, {Change(D(2021, 1, 1), Currency::FromInt(1))},
         QStringLiteral("Wpisz co najmniej jedną umowę o pracę (zmiany warunków dotyczą umów z wierszy).")},
        {"no start", ok, {Contract(D(2019, 1, 1), D(2019, 12, 31)), Contract(0)},
         QStringLiteral("Wiersz 2: podaj dzień rozpoczęcia umowy.")},
        {"starts on transition", ok, {Contract(D(2020, 1, 1), D(2020, 12, 31)), Contract(D(2025, 7, 1))},
         QStringLiteral("Wiersz 2: umowa od dnia przejścia albo później - wpisz ją w oknie umowy o pracę (przebieg "
                        "zatrudnienia - umowy rozpoczęte przed przejściem).")},
        {"ends before start", ok, {Contract(D(2020, 1, 1), D(2019, 12, 31))},
         QStringLiteral("Wiersz 1: zakończenie umowy przed jej rozpoczęciem.")},
        // Planned by date, named by input position.
        {"starts on the first's end", ok, {Contract(D(2021, 6, 30)), Contract(D(2020, 1, 1), D(2021, 6, 30))},
         QStringLiteral("Wiersz 1: umowa nakłada się na umowę z wiersza 2 (umowy jedna po drugiej; umowę równoległą wpisz "
                        "w oknie umowy o pracę).")},
        {"overlaps a saved one", ok, {Contract(D(2012, 6, 30))},
         QStringLiteral("Wiersz 1: umowa nakłada się na umowę UP/1/2010 zapisaną w programie (01.01.2010 - 30.06.2012) - usuń "
                        "ją albo popraw daty.")},
        {"probation without end", ok, {probation},
         QStringLiteral("Wiersz 1: Umowa na okres próbny wymaga daty zakończenia.")},
        {"probation over 3 months", ok, {longProbation},
         QStringLiteral("Wiersz 1: Umowa na okres próbny może trwać najwyżej 3 miesiące (art. 25 § 2 Kodeksu pracy).")},
        {"change without day", ok, {Contract(D(2020, 1, 1)), Change(0, Currency::FromInt(1))},
         QStringLiteral("Wiersz 2: podaj dzień, od którego obowiązuje zmiana warunków.")},
        {"change outside the rows' contracts", ok, {Contract(D(2020, 1, 1)), Change(D(2011, 1, 1), Currency::FromInt(1))},
         QStringLiteral("Wiersz 2: zmiana od 01.01.2011 - poza okresami umów z wierszy.")},
        {"change on the start day", ok, {Contract(D(2019, 1, 1), D(2019, 12, 31)), Contract(D(2020, 1, 1)),
                                         Change(D(2020, 1, 1), Currency::FromInt(1))},
         QStringLiteral("Wiersz 3: zmiana od dnia rozpoczęcia umowy z wiersza 2 - warunki od rozpoczęcia wpisz w wierszu "
                        "umowy.")},
        {"two changes a day", ok, {Contract(D(2020, 1, 1)), Change(D(2021, 1, 1), Currency::FromInt(6000)),
                                   Change(D(2021, 1, 1), Currency::FromInt(7000))},
         QStringLiteral("Wiersz 3: dwie zmiany warunków od 01.01.2021.")},
        {"change of amount 0", ok, {Contract(D(2020, 1, 1)), Change(D(2021, 1, 1), Currency())},
         QStringLiteral("Wiersz 2: Podaj wynagrodzenie miesięczne.")},
    };
    // The saved contracts go into every case, so a refusal has to come from its own rule even with
    // stored data present.
    for (const auto& c : cases)
        EXPECT_EQ(PlanError(c.Settings, c.Rows, saved), c.Message) << c.Name;

    // The passing neighbours of the refusals above.
    EXPECT_EQ(TEmploymentHistory::Plan(Settings(D(2025, 3, 1)), {Contract(D(2025, 2, 28))}, {}).size(), 1);
    // The first contract ends on 30 June 2021 and the next starts on 1 July. Back to back is no
    // overlap, also when the later one is entered first.
    EXPECT_EQ(TEmploymentHistory::Plan(ok, {Contract(D(2021, 7, 1)), Contract(D(2020, 1, 1), D(2021, 6, 30))}, saved).size(), 2);
    EXPECT_EQ(TEmploymentHistory::Plan(ok, mostRows, saved).size(), 200);
}

// The plan comes back sorted by start date, whatever the input order, because each contract's
// seniority is built from the ones before it.
TEST(EmploymentHistoryPlan, SeniorityGrowsByEarlierContractsAndSettlementStartsAtTheirEnd)
{
    const TEmploymentHistoryPlan plan = TEmploymentHistory::Plan(
        Settings(D(2025, 7, 1), 24),
        {Contract(D(2020, 1, 1), 0, QStringLiteral("  A/2  ")), Contract(D(2015, 3, 1), D(2019, 12, 31))}, {});
    ASSERT_EQ(plan.size(), 2);
    // Row keeps the input position after sorting. The contract from 2015 was entered second, so
    // plan[0] says 2; messages depend on this number.
    EXPECT_EQ(plan[0].Row, 2);
    EXPECT_EQ(plan[0].Contract.PriorExperienceMonths, 24);
    // The earlier contract ended on 31 December 2019, before the transition, so its settlement day
    // is the day after its end.
    EXPECT_EQ(plan[0].Contract.SettledFrom, D(2020, 1, 1));
    // A placeholder, not the final number. AutoNumber marks it for Save, which puts a real number
    // of the start year in its place. A number that was typed in is trimmed and kept.
    EXPECT_EQ(plan[0].Contract.Number, QStringLiteral("UP/przebieg"));
    EXPECT_TRUE(plan[0].AutoNumber);
    EXPECT_EQ(plan[1].Row, 1);
    // 24 months entered plus the 58 completed months of the 2015-2019 contract make 82. The
    // contract's own months aren't counted in.
    EXPECT_EQ(plan[1].Contract.PriorExperienceMonths, 82);
    EXPECT_EQ(plan[1].Contract.SettledFrom, D(2025, 7, 1));
    EXPECT_EQ(plan[1].Contract.Number, QStringLiteral("A/2"));
    EXPECT_FALSE(plan[1].AutoNumber);
    EXPECT_EQ(plan[1].Contract.Education, TEducationLevel::elHigher);
    EXPECT_EQ(plan[1].Contract.Notes, QStringLiteral("Przebieg zatrudnienia sprzed programu (dane z poprzedniego programu)."));

    // The settlement day is the earlier of the transition and the day after the end. An end on 31
    // May gives 1 June, and 30 June gives 1 July, where both agree. An end on 31 August, after the
    // transition, or no end at all stays at 1 July.
    struct {
        TDateTime End;
        TDateTime SettledFrom;
    } const ends[] = {{D(2025, 5, 31), D(2025, 6, 1)}, {D(2025, 6, 30), D(2025, 7, 1)}, {D(2025, 8, 31), D(2025, 7, 1)}, {0, D(2025, 7, 1)}};
    for (const auto& e : ends)
        EXPECT_EQ(TEmploymentHistory::Plan(Settings(), {Contract(D(2024, 1, 1), e.End)}, {})[0].Contract.SettledFrom, e.SettledFrom)
            << ToQDate(e.End).toString().toStdString();

    // 830 months before plus two earlier contracts of 6 months each: the last is capped.
    const TEmploymentHistoryPlan capped = TEmploymentHistory::Plan(
        Settings(D(2025, 7, 1), 830),
        {Contract(D(2020, 1, 1), D(2020, 6, 30)), Contract(D(2020, 7, 1), D(2020, 12, 31)), Contract(D(2021, 1, 1))}, {});
    EXPECT_EQ(capped[1].Contract.PriorExperienceMonths, 836);
    // 836 + 6 would be 842 and is cut to 840, the same 70 years that the entered value may not
    // exceed. Too much typed in is refused, but seniority that grows past the limit on its own is
    // capped, so a long history can still be planned.
    EXPECT_EQ(capped[2].Contract.PriorExperienceMonths, 840);
}

// Shows how blanks in a change are filled and where its amount goes. The terms on the contract are
// hourly and half time, unlike the defaults, so inherited values can be told from default ones.
TEST(EmploymentHistoryPlan, ChangesTakeTheTermsOfTheDayBeforeAndTheContractsPayKind)
{
    TEmploymentHistoryRow hourly = Contract(D(2020, 1, 1), 0, QStringLiteral("G/1"), TEmploymentPayKind::epkHourly);
    hourly.WorkTimeNumerator = 1;
    hourly.WorkTimeDenominator = 2;
    // Brings no position and no work time, so both must come from other terms.
    TEmploymentHistoryRow later = Change(D(2022, 1, 1), Currency::FromInt(40));
    later.PayKind = TEmploymentPayKind::epkMonthly; // ignored: the contract is hourly
    // Sets its own position and a work time of 3/4, which must not be replaced by the contract's
    // 1/2. The spaces around the position are trimmed.
    TEmploymentHistoryRow earlier = Change(D(2021, 1, 1), Currency::FromInt(35), QStringLiteral("  Starsza księgowa "));
    earlier.WorkTimeNumerator = 3;
    earlier.WorkTimeDenominator = 4;
    // Row order, not date order: the later change is taken first and sees only the contract's terms.
    const TEmploymentHistoryPlan plan = TEmploymentHistory::Plan(Settings(), {hourly, later, earlier}, {});
    ASSERT_EQ(plan.size(), 1);
    const TEmploymentChanges& changes = plan[0].Changes;
    ASSERT_EQ(changes.size(), 2);
    // The changes are handed back by date although the 2022 one was entered first.
    EXPECT_EQ(changes[0].ValidFrom, D(2021, 1, 1));
    EXPECT_EQ(changes[0].Position, QStringLiteral("Starsza księgowa"));
    EXPECT_EQ(changes[0].WorkTimeNumerator, 3);
    EXPECT_EQ(changes[0].HourlyRate, Currency::FromInt(35));
    EXPECT_EQ(changes[1].ValidFrom, D(2022, 1, 1));
    EXPECT_EQ(changes[1].Position, QStringLiteral("Księgowa"));
    EXPECT_EQ(changes[1].WorkTimeNumerator, 1);
    EXPECT_EQ(changes[1].WorkTimeDenominator, 2);
    EXPECT_EQ(changes[1].HourlyRate, Currency::FromInt(40));
    // The amount of 40 went to the hourly rate because the contract's pay kind decides, and the
    // monthly salary stays at zero. A change therefore can't switch a contract between hourly and
    // monthly pay.
    EXPECT_EQ(changes[1].MonthlySalary, Currency());
    // Planning stores nothing, so the contract has no id yet. Save sets this once the contract is
    // written.
    EXPECT_EQ(changes[1].ContractId, 0);
    EXPECT_EQ(changes[1].Notes, QStringLiteral("Przebieg zatrudnienia sprzed programu."));
}

// Works on a real store with two people of one company. The history is saved for Person, while
// Other holds a contract whose number the failing history tries to reuse. The tests compare what
// is stored before and after a failed save.
class EmploymentHistorySaveTest : public TPayrollStoreTest {
protected:
    EmploymentHistorySaveTest()
    {
        // The tables have to exist before people and contracts can be added.
        Repo.CreateSchema();
        Person = AddPerson(QStringLiteral("Nowak"), QStringLiteral("Anna"));
        Other = AddPerson(QStringLiteral("Lis"), QStringLiteral("Ewa"));
        // Belongs to the other person, so it doesn't overlap the history and planning passes. The
        // clash of numbers shows up later, while contracts are being written, which is the moment
        // the rollback tests need.
        TEmploymentContract taken = NewEmploymentContract(Company, Other, D(2024, 1, 1));
        taken.Kind = TEmploymentKind::ekIndefinite;
        taken.Number = QStringLiteral("UP/7/2024");
        taken.Position = QStringLiteral("Kierowca");
        taken.WorkTimeNumerator = taken.WorkTimeDenominator = 1;
        taken.MonthlySalary = Currency::FromInt(5000);
        Repo.SaveContract(taken, QStringLiteral("admin"));
    }

    // The same transition and 24 prior months as in the seniority test, but with ids that exist in
    // the store.
    TEmploymentHistorySettings Of() const
    {
        TEmploymentHistorySettings s = Settings(D(2025, 7, 1), 24);
        s.CompanyId = Company;
        s.PersonId = Person;
        return s;
    }
    // Gives "contracts/changes". Contracts are counted for Person, changes over the whole table.
    // That works because the other person's contract has no changes, so "0/0" means nothing of the
    // history is left.
    QString Stored()
    {
        return Scalar(QStringLiteral("SELECT COUNT(*) || '/' || (SELECT COUNT(*) FROM umowa_o_prace_zmiana) FROM umowa_o_prace "
                                     "WHERE id_umowa_wykonawca = %1")
                          .arg(Person));
    }
    // The middle contract takes a number another contract of the company has.
    TEmploymentHistoryRows Failing() const
    {
        // By the time the 2018 contract fails, the 2015 contract and its change come before it and
        // the 2020 one is still to come. A save that stopped without undoing would leave "1/1".
        return {Contract(D(2015, 3, 1), D(2017, 12, 31)), Change(D(2016, 1, 1), Currency::FromInt(5500)),
                Contract(D(2018, 1, 1), D(2019, 12, 31), QStringLiteral("UP/7/2024")), Contract(D(2020, 1, 1))};
    }

    qint32 Person = 0;
    qint32 Other = 0;
};

TEST_F(EmploymentHistorySaveTest, SavesEveryContractWithItsChangesAndRefusesItTheSecondTime)
{
    const TEmploymentHistoryRows rows = {Contract(D(2015, 3, 1), D(2019, 12, 31)), Change(D(2016, 1, 1), Currency::FromInt(5500)),
                                         Contract(D(2020, 1, 1), 0, QStringLiteral("P/2"))};
    // Save gives back the plan with ids and final numbers filled in, so callers needn't read the
    // contracts again.
    const TEmploymentHistoryPlan saved = TEmploymentHistory::Save(&Repo, Of(), rows, QStringLiteral("anna"));
    ASSERT_EQ(saved.size(), 2);
    // The placeholder became a number of the year the contract started, 2015, and not of the year
    // of the transition.
    EXPECT_EQ(saved[0].Contract.Number, QStringLiteral("UP/1/2015"));
    EXPECT_GT(saved[0].Contract.Id, 0);
    ASSERT_EQ(saved[0].Changes.size(), 1);
    // A change points at its contract through the id given during the same save, so the contract
    // must be written first.
    EXPECT_EQ(saved[0].Changes[0].ContractId, saved[0].Contract.Id);
    EXPECT_GT(saved[0].Changes[0].Id, 0);
    EXPECT_EQ(Stored(), QStringLiteral("2/1"));
    // The inner query sorts by start date so that the joined text has a fixed order. 24 and then
    // 82 are the values Plan computes, now read from the table.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT GROUP_CONCAT(numer || ':' || staz_przed_umowa, ',') FROM (SELECT * FROM umowa_o_prace "
                                    "WHERE id_umowa_wykonawca = %1 ORDER BY data_rozpoczecia)")
                         .arg(Person)),
              QStringLiteral("UP/1/2015:24,P/2:82"));

    // The same rows now meet their own saved copies. The check against stored contracts stops at
    // row 1, which keeps a repeated save from doubling the history.
    EXPECT_EQ(MessageOf<EPayrollError>([&] { TEmploymentHistory::Save(&Repo, Of(), rows, QStringLiteral("anna")); }),
              QStringLiteral("Wiersz 1: umowa nakłada się na umowę UP/1/2015 zapisaną w programie (01.03.2015 - 31.12.2019) - "
                             "usuń ją albo popraw daty."));
    EXPECT_EQ(Stored(), QStringLiteral("2/1"));
}

// Runs the same failure twice, with different rights. The outcome has to be the same, since
// undoing is part of the save and not an action of the user.
TEST_F(EmploymentHistorySaveTest, AFailingContractLeavesNothingOfTheHistoryEvenWithoutTheDeleteRight)
{
    const QString taken = QStringLiteral("Umowa o numerze UP/7/2024 już jest - zmień numer.");
    EXPECT_EQ(MessageOf<EPayrollError>([&] { TEmploymentHistory::Save(&Repo, Of(), Failing(), QStringLiteral("anna")); }), taken);
    EXPECT_EQ(Stored(), QStringLiteral("0/0"));

    // Signs in with viewing, adding and editing, but no deleting. If the cleanup removed contracts
    // through the normal delete, it would be refused here and leave the first contract behind.
    SignInWith({QStringLiteral("EMPLOYMENT_CONTRACTS:podglad"), QStringLiteral("EMPLOYMENT_CONTRACTS:dodawanie"),
                QStringLiteral("EMPLOYMENT_CONTRACTS:edycja")});
    EXPECT_EQ(MessageOf<EPayrollError>([&] { TEmploymentHistory::Save(&Repo, Of(), Failing(), QStringLiteral("anna")); }), taken);
    EXPECT_EQ(Stored(), QStringLiteral("0/0"));
}

// A caller may already have a transaction open. A failed save must then undo its own writes
// without ending that transaction or losing the caller's earlier work.
TEST_F(EmploymentHistorySaveTest, WithinTheCallersTransactionOnlyTheHistoryIsUndone)
{
    RunInTransaction(Db.Connection(), [&] {
        // Written before the failing save. Finding this note afterwards proves that the caller's
        // part survived.
        Exec(QStringLiteral("UPDATE umowa_o_prace SET uwagi = 'przed' WHERE id_umowa_wykonawca = %1").arg(Other));
        // The exception is caught inside the lambda, so it doesn't reach RunInTransaction and the
        // outer transaction goes on.
        EXPECT_EQ(MessageOf<EPayrollError>([&] { TEmploymentHistory::Save(&Repo, Of(), Failing(), QStringLiteral("anna")); }),
                  QStringLiteral("Umowa o numerze UP/7/2024 już jest - zmień numer."));
        TEmploymentHistoryRows good = Failing();
        // Index 2 is the contract with the taken number, as index 1 is the change. Cleared, it
        // gets an automatic number and the same history can be saved.
        good[2].Number.clear();
        // This also checks the undo: a 2015 contract left over from the failed try would overlap
        // row 1 and be refused.
        EXPECT_EQ(TEmploymentHistory::Save(&Repo, Of(), good, QStringLiteral("anna")).size(), 3);
    });
    EXPECT_EQ(Scalar(QStringLiteral("SELECT uwagi FROM umowa_o_prace WHERE id_umowa_wykonawca = %1").arg(Other)), QStringLiteral("przed"));
    // Read after the outer transaction has finished: three contracts and one change, with nothing
    // doubled by the first try.
    EXPECT_EQ(Stored(), QStringLiteral("3/1"));
}

TEST_F(EmploymentHistorySaveTest, NeedsARepositoryAndTheAddRight)
{
    // A missing repository raises another exception type than a broken rule, so code that catches
    // EPayrollError to show it to the user won't catch this one.
    EXPECT_EQ(MessageOf<EArgumentNilException>([&] { TEmploymentHistory::Save(nullptr, Of(), Failing(), QStringLiteral("anna")); }),
              QStringLiteral("Zapis przebiegu zatrudnienia wymaga repozytorium kadr i płac."));
    // Editing isn't enough, since saving a history creates contracts.
    SignInWith({QStringLiteral("EMPLOYMENT_CONTRACTS:podglad"), QStringLiteral("EMPLOYMENT_CONTRACTS:edycja")});
    // Refused before planning: the empty history's own message never comes.
    EXPECT_EQ(MessageOf<EPayrollError>([&] { TEmploymentHistory::Save(&Repo, Of(), {}, QStringLiteral("anna")); }),
              NoPermissionMessage(upAdd));
    EXPECT_EQ(Stored(), QStringLiteral("0/0"));
}

} // namespace history
} // namespace
