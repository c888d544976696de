// The medical duty module as the payroll sees it: its components, daily norm, duty minutes and night hours,
// the person-usage texts, and the company check of the schedule over whole settlement periods.

#include "payroll/medical/tests/MedicalTestSupport.h"
#include "payroll/medical/uMedicalDutyRepository.h"
#include "payroll/storage/tests/PayrollTestRows.h"

#include "payroll/contracts/uCivilContractRepository.h"
#include "payroll/hr/uParentalRightsRepository.h"
#include "payroll/storage/uPayrollRepository.h"

#include "db/uDbMigrations.h"
#include "platform/data/DbConnection.h"

#include <QSet>

namespace {

// Runs the whole path against a test database: rows are saved through the duty store, then read
// back through the hooks that the payroll calls. The static constant below registers the module's
// migrations before any test starts, because the fixture's constructor creates the schema from the
// registered steps. The module's hooks are shared by the whole process, so the constructor
// registers them and the destructor takes them away. Several tests also drop the module's tables,
// to show that the payroll goes on working with empty answers.
const bool GMedicalModuleSteps = (RegisterMedicalDutyMigrations(), true);

// Gives each test a schema, the registered module and one employee, Anna, with a contract from 1
// January 2025 and a monthly salary of 10000. The helpers save rows through the store, so they
// pass through the same code as real data.
class MedicalDutyPayrollTest : public TPayrollRowsTest {
protected:
    MedicalDutyPayrollTest()
    {
        // The schema comes first: the person and contract rows added below need its tables.
        Repo.CreateSchema();
        RegisterMedicalDutyModule();
        Anna = AddPerson(U("Nowak"), U("Anna"));
        AnnaContract = AddContract(Anna, {U("UP/1/2025"), U("2025-01-01"), {}, 1, U("10000")});
    }
    // Registration is not tied to this object, so hooks left behind would still answer in the
    // tests that run afterwards.
    ~MedicalDutyPayrollTest() override { UnregisterMedicalDutyModule(); }

    // Person 0 stands for Anna. As in the duty itself, an end at or before the start means the
    // next day, so 480 to 480 lasts 24 hours.
    TMedicalDuty Saved(TDateTime ADate, int AStart, int AEnd, qint32 APerson = 0, TMedicalDutyKind AKind = TMedicalDutyKind::mdkDuty)
    {
        TMedicalDuty d = TMedicalDuty::New(Company, APerson ? APerson : Anna);
        d.Kind = AKind;
        d.Date = ADate;
        d.StartMinute = AStart;
        d.EndMinute = AEnd;
        Store.SaveDuty(d, U("anna"));
        return d;
    }
    // Day work by the rate of the hour, higher minutes by their own rate, readiness at 20 zł an hour.
    void PayByRates(const char* ADay, const char* AHigher)
    {
        // Starts from the company's current settings, so that the fields not set here keep their
        // values.
        TMedicalDutySettings s = Store.GetSettings(Company);
        s.Method = TMedicalDutyPayMethod::mdmRate;
        s.DayRate = Currency::FromString(U(ADay));
        s.HigherRate = Currency::FromString(U(AHigher));
        // 360 minutes is 06:00, the hour from which Sundays and holidays are counted.
        s.HolidayStart = 360;
        s.StandbyRate = Currency::FromInt(20);
        Store.SaveSettings(s, U("anna"));
    }
    // Holds just the year and month; the contract and the main-item flag are passed to the
    // providers separately.
    TPayrollItem Item(int AYear, int AMonth)
    {
        TPayrollItem item;
        item.Year = AYear;
        item.Month = AMonth;
        return item;
    }
    // Sets a daily norm in minutes for one contract from a given day, with no end date given.
    void NormPeriod(qint32 APerson, qint32 AContract, TDateTime AFrom, int ADaily)
    {
        TMedicalEmployee e = TMedicalEmployee::New(Company, APerson, AContract);
        e.DateFrom = AFrom;
        e.DailyMinutes = ADaily;
        Store.SaveMedicalEmployee(e, U("anna"));
    }
    // Saves a consent to work above 48 hours a week, with no end date given.
    void Consent(qint32 APerson, TDateTime AFrom)
    {
        TMedicalOptOut c = TMedicalOptOut::New(Company, APerson);
        c.DateFrom = AFrom;
        Store.SaveOptOut(c, U("anna"));
    }
    // Imitates a database in which the module was never set up.
    void DropTables()
    {
        for (const char* table : {"dyzur_zgoda_opt_out", "dyzur_medyczny", "pracownik_medyczny", "dyzur_ustawienia"})
            Exec(U("DROP TABLE %1").arg(QLatin1String(table)));
        // What is remembered about existing tables has to go as well, or the code under test could
        // still query the dropped ones.
        TDbTableCache::Forget(Db.Connection());
    }
    // A check returns breaches of several kinds in one list; this keeps one kind in the original
    // order.
    static QList<TMedicalViolation> OfKind(const TMedicalViolations& AList, TMedicalViolationKind AKind)
    {
        QList<TMedicalViolation> result;
        for (const TMedicalViolation& v : AList)
            if (v.Kind == AKind)
                result << v;
        return result;
    }

    qint32 Anna = 0;
    qint32 AnnaContract = 0;
    // The base class is built before this member, so the repository already exists when its
    // address is taken.
    TMedicalDutyRepository Store{&Repo};
};

} // namespace

// All duties of the month are added into one component and all readiness into another. The hours
// in the names come from the totals: 985 + 720 = 1705 minutes, or 28 hours 25 minutes.
TEST_F(MedicalDutyPayrollTest, TheMonthsDutyAndReadinessBecomeTwoComponentsOfTheMainItem)
{
    // Monday 10 March 15:35-08:00: 505 day and 480 night minutes; Sunday 16 March 06:00-18:00: 720 Sunday
    // minutes; 505 / 60 × 10.07 = 84.76 and 1200 / 60 × 57.49 = 1149.80. Readiness 10 hours × 20 zł.
    PayByRates("10.07", "57.49");
    Saved(Day(3, 10), 935, 480);
    Saved(Day(3, 16), 360, 1080);
    Saved(Day(3, 20), 480, 1080, 0, TMedicalDutyKind::mdkStandby);
    const TEmploymentContract contract = Contract(AnnaContract);

    const TPayComponents components = TMedicalDutyRepository::PayrollComponentsProvider(Repo, Item(2025, 3), contract, true);
    // Checked before the loop below reads two elements by index.
    ASSERT_EQ(components.size(), 2);
    const struct {
        const char* Name;
        const char* Amount;
    } expected[] = {{"Dyżur medyczny - marzec 2025 (28 godz. 25 min)", "1234.56"},
                    {"Gotowość do udzielania świadczeń - marzec 2025 (10 godz.)", "200.00"}};
    for (int i = 0; i < 2; ++i) {
        const TPayComponent& c = components[i];
        EXPECT_EQ(c.Name, U(expected[i].Name)) << i;
        EXPECT_EQ(c.Amount, Currency::FromString(U(expected[i].Amount))) << i;
        EXPECT_EQ(c.Kind, TPayComponentKind::pckMedicalDuty) << i;
        // The components cover the whole calendar month, not the days of the duties.
        EXPECT_EQ(c.ForFrom, Day(3, 1)) << i;
        EXPECT_EQ(c.ForTo, Day(3, 31)) << i;
        // Both amounts count towards social insurance, tax and the base of sickness benefits.
        EXPECT_TRUE(c.Zus && c.Pit && c.SicknessBase) << i;
        EXPECT_FALSE(c.Fixed || c.Auto) << i;
        // A zero sum shows that the components are not yet tied to a stored row, item or source.
        EXPECT_EQ(c.Id + c.ItemId + c.Order + c.SourceId, 0) << i;
    }
    // The payroll reaches them under the module's key; the night hours of the main item only.
    EXPECT_EQ(Repo.ProviderComponents(Item(2025, 3), contract, true).size(), 2);
    // The 480 night minutes of the Monday duty make 8 hours. The Sunday duty ends at 18:00, and
    // readiness at night would not be working time.
    EXPECT_EQ(TMedicalDutyRepository::NightHoursProvider(Repo, Item(2025, 3), contract, true), Currency::FromInt(8));

    // The last argument tells whether this is the main item. For another item of the same month
    // the answer is empty, so the duties are not paid twice.
    EXPECT_TRUE(TMedicalDutyRepository::PayrollComponentsProvider(Repo, Item(2025, 3), contract, false).isEmpty());
    EXPECT_EQ(TMedicalDutyRepository::NightHoursProvider(Repo, Item(2025, 3), contract, false), Currency());
    TEmploymentContract unsaved = contract;
    unsaved.Id = 0;
    // A missing year, month or contract id cannot point to any duties; the answer is an empty list
    // and zero hours, not an exception.
    for (const auto& [item, c, name] : {std::tuple{Item(2025, 0), contract, "month 0"}, std::tuple{Item(0, 3), contract, "year 0"},
                                        std::tuple{Item(2025, 3), unsaved, "contract 0"}}) {
        EXPECT_TRUE(Store.PayrollComponents(item, c, true).isEmpty()) << name;
        EXPECT_EQ(TMedicalDutyRepository::NightHoursProvider(Repo, item, c, true), Currency()) << name;
    }

    DropTables();
    // Without the module's tables the payroll gets nothing to add and can still be calculated.
    EXPECT_TRUE(TMedicalDutyRepository::PayrollComponentsProvider(Repo, Item(2025, 3), contract, true).isEmpty());
    EXPECT_EQ(TMedicalDutyRepository::NightHoursProvider(Repo, Item(2025, 3), contract, true), Currency());
}

// Money and time are kept apart: a duty worth 0 produces no component, yet its minutes must still
// reach the work-time card and the night hours.
TEST_F(MedicalDutyPayrollTest, DutiesPricedAtZeroStillCountInTheCardAndTheNightHours)
{
    // A salary of 0 gives an hourly rate of 0 under the supplement method; readiness has its own rate.
    const qint32 piotr = AddPerson(U("Wiśniewski"), U("Piotr"));
    const qint32 contract = AddContract(piotr, {U("UP/2/2025"), U("2025-01-01"), {}, 1, U("0")});
    TMedicalDutySettings s = Store.GetSettings(Company);
    // Readiness priced by its own rate does not depend on the salary: 10 hours × 20 = 200, so its
    // component survives the zero hourly rate.
    s.StandbyRate = Currency::FromInt(20);
    Store.SaveSettings(s, U("anna"));
    Saved(Day(3, 10), 935, 480, piotr);
    Saved(Day(3, 20), 480, 1080, piotr, TMedicalDutyKind::mdkStandby);

    const TPayComponents components = Store.PayrollComponents(Item(2025, 3), Contract(contract), true);
    // A component with a zero amount is left out, so readiness stands alone.
    ASSERT_EQ(components.size(), 1);
    EXPECT_EQ(components[0].Name, U("Gotowość do udzielania świadczeń - marzec 2025 (10 godz.)"));
    EXPECT_EQ(TMedicalDutyRepository::NightHoursProvider(Repo, Item(2025, 3), Contract(contract), true), Currency::FromInt(8));
    const TWorkTimeCard card = Repo.WorkTimeCard(piotr, 2025, 3);
    ASSERT_GE(card.Days.size(), 10);
    // Days are indexed from 0, so index 9 is 10 March. The full 985 minutes appear there, although
    // the duty ended on the 11th.
    EXPECT_EQ(card.Days[9].DutyMinutes, 985);
}

// The module's provider returns the stored norm as it is, and the payroll's own method decides
// whether to use it. Here 0 means that no special norm applies.
TEST_F(MedicalDutyPayrollTest, TheDailyNormComesFromTheNormPeriodAndThePayrollKeepsItInRange)
{
    NormPeriod(Anna, AnnaContract, Day(1, 1), 455);
    // The time of day is ignored, so a moment on the first day of the period already belongs to
    // it.
    EXPECT_EQ(TMedicalDutyRepository::DailyNormProvider(Repo, AnnaContract, At(Day(1, 1), 10)), 455);
    // The day before the period starts has no norm, and neither has contract 0 on the next line.
    EXPECT_EQ(TMedicalDutyRepository::DailyNormProvider(Repo, AnnaContract, Day(12, 31, 2024)), 0);
    EXPECT_EQ(TMedicalDutyRepository::DailyNormProvider(Repo, 0, Day(1, 1)), 0);
    EXPECT_EQ(Repo.DailyNormMinutes(AnnaContract, Day(6, 30)), 455);

    const qint32 piotr = AddPerson(U("Wiśniewski"), U("Piotr"));
    const qint32 full = AddContract(piotr, {U("UP/2/2025"), U("2025-01-01"), {}, 1, U("8000")});
    NormPeriod(piotr, full, Day(1, 1), 480);
    EXPECT_EQ(TMedicalDutyRepository::DailyNormProvider(Repo, full, Day(2, 3)), 480);
    // A norm of 480 minutes is the ordinary eight hours. The provider reports it, but the payroll
    // answers 0, the same as for a contract without a special norm.
    EXPECT_EQ(Repo.DailyNormMinutes(full, Day(2, 3)), 0);

    DropTables();
    EXPECT_EQ(TMedicalDutyRepository::DailyNormProvider(Repo, AnnaContract, Day(1, 1)), 0);
}

// The provider returns a function from a date to minutes. A duty is not divided at midnight, so
// even one that crosses into another month stays whole in the month where it began.
TEST_F(MedicalDutyPayrollTest, ADutyCountsWithAllItsMinutesOnTheDayItStarts)
{
    Saved(Day(3, 31), 935, 480);
    Saved(Day(3, 5), 480, 1200);
    Saved(Day(3, 5), 1260, 1320);
    Saved(Day(3, 12), 480, 1080, 0, TMedicalDutyKind::mdkStandby);
    const TDutyDayFunc minutes = TMedicalDutyRepository::DutyMinutesProvider(Repo, Anna, Day(3, 1), Day(4, 30));
    // An empty function would throw when called, so its presence is confirmed before the first
    // use.
    ASSERT_TRUE(minutes);
    EXPECT_EQ(minutes(Day(3, 31)), 985);
    // A date with an hour in it finds the same day.
    EXPECT_EQ(minutes(At(Day(3, 31), 12)), 985);
    EXPECT_EQ(minutes(Day(4, 1)), 0);
    // Two duties start on this day and are added: 08:00 to 20:00 gives 720 and 21:00 to 22:00
    // gives 60.
    EXPECT_EQ(minutes(Day(3, 5)), 780);
    // The readiness saved for 12 March adds nothing, although the person has duties on other days.
    EXPECT_EQ(minutes(Day(3, 12)), 0);
    // Outside the range asked nothing is listed.
    EXPECT_EQ(TMedicalDutyRepository::DutyMinutesProvider(Repo, Anna, Day(3, 1), Day(3, 30))(Day(3, 31)), 0);
    // The card of the month shows them through the registered provider.
    const TWorkTimeCard march = Repo.WorkTimeCard(Anna, 2025, 3);
    // The last day is read by index below, so the card must have all 31 days of March.
    ASSERT_EQ(march.Days.size(), 31);
    EXPECT_EQ(march.Days[30].DutyMinutes, 985);
    // The eight morning hours of 1 April were already counted on 31 March and must not appear
    // again.
    EXPECT_EQ(Repo.WorkTimeCard(Anna, 2025, 4).Days.value(0).DutyMinutes, 0);

    // Readiness is no working time: a person with only readiness gets no function.
    const qint32 piotr = AddPerson(U("Wiśniewski"), U("Piotr"));
    AddContract(piotr, {U("UP/2/2025"), U("2025-01-01"), {}, 1, U("8000")});
    Saved(Day(3, 12), 480, 1080, piotr, TMedicalDutyKind::mdkStandby);
    // No function at all means that there is nothing to add; a caller has to test for it before
    // calling.
    EXPECT_FALSE(TMedicalDutyRepository::DutyMinutesProvider(Repo, piotr, Day(3, 1), Day(3, 31)));
    DropTables();
    EXPECT_FALSE(TMedicalDutyRepository::DutyMinutesProvider(Repo, Anna, Day(3, 1), Day(4, 30)));
}

// The text lists the kinds of data found for a person in a fixed order: duties, norm, consent.
// Anna's rows are saved in the opposite order to show that the order of entry has no effect.
TEST_F(MedicalDutyPayrollTest, APersonCardWithMedicalDataNamesItInTableOrder)
{
    const qint32 piotr = AddPerson(U("Wiśniewski"), U("Piotr"));
    AddContract(piotr, {U("UP/2/2025"), U("2025-01-01"), {}, 1, U("8000")});
    const qint32 ewa = AddPerson(U("Zając"), U("Ewa"));
    Consent(Anna, Day(1, 1));
    NormPeriod(Anna, AnnaContract, Day(1, 1), 455);
    Saved(Day(3, 5), 480, 1200);
    Consent(piotr, Day(1, 1));
    TDbConnection& c = Db.Connection();
    EXPECT_EQ(TMedicalDutyRepository::PersonUsage(c, Anna),
              U("dane dyżurów medycznych (dyżury medyczne, norma pracownika medycznego, zgoda na pracę ponad 48 godz. tygodniowo)"));
    EXPECT_EQ(TMedicalDutyRepository::PersonUsage(c, piotr), U("dane dyżurów medycznych (zgoda na pracę ponad 48 godz. tygodniowo)"));
    // An empty text means that the module holds nothing about this person.
    EXPECT_EQ(TMedicalDutyRepository::PersonUsage(c, ewa), QString());
    // The person register asks it under the module's name.
    bool registered = false;
    // The name is compared first, so checks registered by other modules are not run here. For the
    // module's own entry the result must equal the direct call.
    for (const TContractPersonUsageCheckItem& item : TCivilContractRepository::PersonUsageChecks())
        registered = registered || (item.Name == U("DyzuryMedyczne") && item.Check(c, piotr) == TMedicalDutyRepository::PersonUsage(c, piotr));
    EXPECT_TRUE(registered);
    DropTables();
    EXPECT_EQ(TMedicalDutyRepository::PersonUsage(c, Anna), QString());
}

// Removing the hooks leaves the data alone: the norm is stored while the module is unregistered,
// is not seen by the payroll, and comes into effect once the module is registered again.
TEST_F(MedicalDutyPayrollTest, UnregisteringRemovesEveryHook)
{
    UnregisterMedicalDutyModule();
    NormPeriod(Anna, AnnaContract, Day(1, 1), 455);
    EXPECT_EQ(Repo.DailyNormMinutes(AnnaContract, Day(2, 3)), 0);
    for (const TContractPersonUsageCheckItem& item : TCivilContractRepository::PersonUsageChecks())
        EXPECT_NE(item.Name, U("DyzuryMedyczne"));
    RegisterMedicalDutyModule();
    // Registering again brings back the same stored 455 without a new save. It also leaves the
    // hooks in place for the fixture's destructor to remove.
    EXPECT_EQ(Repo.DailyNormMinutes(AnnaContract, Day(2, 3)), 455);
}

// The requested range is 10 to 20 March, but the rules look wider: the weekly average needs the
// full settlement period, and a duty that starts on the last day can be breached the morning
// after.
TEST_F(MedicalDutyPayrollTest, TheCheckCoversWholeSettlementPeriodsAndTheMorningAfterTheRange)
{
    // A missing start or a reversed range gives no findings. The last argument is a person, with 0
    // meaning everyone.
    EXPECT_TRUE(Store.Check(Company, 0, Day(3, 20), 0).isEmpty());
    EXPECT_TRUE(Store.Check(Company, Day(3, 21), Day(3, 20), 0).isEmpty());

    // Night duties each followed four hours later by a day duty: rest breaches dated 9, 21 and 22 March.
    for (const int day : {8, 20, 21}) {
        // Each pair is a duty from 20:00 to 08:00 and another from 12:00 to 18:00, so the rest
        // between them is 4 hours instead of 11.
        Saved(Day(3, day), 1200, 480);
        Saved(Day(3, day + 1), 720, 1080);
    }
    // Piotr: ten 24-hour duties in March beside his full-time days.
    const qint32 piotr = AddPerson(U("Wiśniewski"), U("Piotr"));
    AddContract(piotr, {U("UP/2/2025"), U("2025-01-01"), {}, 1, U("8000")});
    for (int day = 1; day <= 28; day += 3)
        Saved(Day(3, day), 480, 480, piotr);
    // Ewa has only readiness in the range.
    const qint32 ewa = AddPerson(U("Zając"), U("Ewa"));
    AddContract(ewa, {U("UP/3/2025"), U("2025-01-01"), {}, 1, U("8000")});
    Saved(Day(3, 12), 480, 480, ewa, TMedicalDutyKind::mdkStandby);

    const TMedicalViolations found = Store.Check(Company, Day(3, 10), Day(3, 20), 0);
    // A set of days is enough here, because several breaches may fall on the same day; the total
    // is checked separately below.
    QSet<TDateTime> restDays;
    for (const TMedicalViolation& v : OfKind(found, TMedicalViolationKind::mvkRestAfterDuty))
        if (v.Text.startsWith(U("Nowak Anna: Po dyżurze")))
            restDays.insert(DateOf(v.Date));
    // The duty of 20 March lies in the range and its breach falls on the 21st, so it is kept. The
    // breaches of 9 and 22 March come from duties that start outside the range.
    EXPECT_EQ(restDays, QSet<TDateTime>{Day(3, 21)});
    // The planned work of the card counts too: Piotr's duties end where his working day begins.
    EXPECT_EQ(OfKind(found, TMedicalViolationKind::mvkRestAfterDuty).size(), 2 + 4);
    QStringList weekly;
    for (const TMedicalViolation& v : OfKind(found, TMedicalViolationKind::mvkWeekly48)) {
        // The average is taken over the whole of March, although the check was asked for eleven
        // days of it.
        EXPECT_TRUE(v.Text.contains(U("w okresie 01.03.2025 - 31.03.2025"))) << v.Text.toStdString();
        // The text starts with the person's name and a colon, so the part before the first colon
        // is the name.
        weekly << v.Text.section(u':', 0, 0);
    }
    // Persons in the order of their first duty in the range, not by name.
    EXPECT_EQ(weekly.join(u'|'), U("Wiśniewski Piotr|Nowak Anna"));
    // Ewa's 24 hours of readiness are no working time, so she must not appear under any kind of
    // breach.
    for (const TMedicalViolation& v : found)
        EXPECT_FALSE(v.Text.startsWith(U("Zając"))) << v.Text.toStdString();
    // Without the pregnancy table and without a check of its own nothing parental is looked at.
    EXPECT_FALSE(Store.DefaultParentalCheck());
    EXPECT_TRUE(OfKind(found, TMedicalViolationKind::mvkParental).isEmpty());
    // One person only.
    for (const TMedicalViolation& v : Store.Check(Company, Day(3, 10), Day(3, 20), piotr))
        EXPECT_TRUE(v.Text.startsWith(U("Wiśniewski Piotr: "))) << v.Text.toStdString();
}

// With a three-month settlement period starting in January, May belongs to April to June. Asking
// for May alone has to load and average the whole quarter.
TEST_F(MedicalDutyPayrollTest, AThreeMonthPeriodIsCheckedWholeFromAnyOfItsMonths)
{
    // The length of the period is written straight to the contract's row, which leaves its other
    // columns as the fixture set them.
    Exec(U("UPDATE umowa_o_prace SET okres_rozliczeniowy = 3 WHERE id = %1").arg(AnnaContract));
    // A 24-hour duty every third day gives 31 duties, or 744 hours in 13 weeks: about 57 a week
    // from the duties alone.
    for (TDateTime day = Day(4, 1); day <= Day(6, 30); day += 3)
        Saved(day, 480, 480);
    const QList<TMedicalViolation> weekly = OfKind(Store.Check(Company, Day(5, 1), Day(5, 31), 0), TMedicalViolationKind::mvkWeekly48);
    // The quarter is one period, so it yields one breach and not one for each month.
    ASSERT_EQ(weekly.size(), 1);
    EXPECT_TRUE(weekly[0].Text.contains(U("w okresie 01.04.2025 - 30.06.2025"))) << weekly[0].Text.toStdString();
}

// A check set by the caller is asked about the duties found, and its warnings come back among the
// other breaches. The second half looks at the default check, which becomes available once the
// pregnancy tables exist.
TEST_F(MedicalDutyPayrollTest, AParentalWarningOfTheCallersCheckIsReportedAsNonBlocking)
{
    Saved(Day(3, 12), 1200, 480);
    int calls = 0;
    Store.SetParentalCheck([&](qint32 APersonId, const TParentalWorkDay&) {
        ++calls;
        TParentalViolation v;
        v.Severity = TParentalSeverity::pvsWarning;
        v.Text = U("Praca w nocy w ciąży");
        EXPECT_EQ(APersonId, Anna);
        return TParentalViolations{v};
    });
    const QList<TMedicalViolation> parental = OfKind(Store.Check(Company, Day(3, 1), Day(3, 31), 0), TMedicalViolationKind::mvkParental);
    // The test requires that the check was asked, but does not fix how many times.
    EXPECT_GT(calls, 0);
    ASSERT_FALSE(parental.isEmpty());
    for (const TMedicalViolation& v : parental) {
        EXPECT_FALSE(v.Blocking);
        // The caller's text is looked for inside the message, because the person and the duty are
        // written in front of it.
        EXPECT_TRUE(v.Text.contains(U("Praca w nocy w ciąży"))) << v.Text.toStdString();
    }

    // With the pregnancy records the default check is the parental-rights store's.
    CreateParentalRightsSchema(Db.Connection());
    // The tables have just been created, so earlier knowledge that they were absent has to be
    // dropped before the default check is requested.
    TDbTableCache::Forget(Db.Connection());
    const TMedicalParentalCheckFunc defaults = Store.DefaultParentalCheck();
    ASSERT_TRUE(defaults);
    TParentalWorkDay day;
    day.Date = Day(3, 12);
    // The tables exist but hold no record for Anna, so the default check has nothing to report for
    // her.
    EXPECT_TRUE(defaults(Anna, day).isEmpty());
}
