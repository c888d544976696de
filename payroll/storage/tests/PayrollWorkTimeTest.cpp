// Working time stored: the company's night period, schedules and recorded days checked against approved
// lists, the month's card with its providers, and the schedule's hours paid on an hourly employee's item.

#include "payroll/storage/tests/PayrollTestRows.h"

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Format.h"
#include "platform/testing/MessageOf.h"
#include "users/uUsers.h"

#include <functional>

namespace {

// Each test starts with one person of the fixture's company and no contract. Schedules and records
// go through the repository, so its checks and recalculation run as they would in use, while
// contracts and lists come from the row helpers. Figures are compared after reading them back from
// the store.
class PayrollWorkTimeTest : public TPayrollRowsTest {
protected:
    static Currency Money(const char* AText) { return Currency::FromString(QString::fromLatin1(AText)); }
    // The month comes before the day and the year is last: Day(1, 3, 2026) is 3 January 2026.
    static TDateTime Day(int AMonth, int ADay, int AYear = 2025) { return EncodeDate(AYear, AMonth, ADay); }

    PayrollWorkTimeTest()
    {
        // The statement after this one has no WHERE, so it reaches just the declarations present
        // at this point; persons a test adds later are not touched by it.
        Person = AddPerson(QStringLiteral("Nowak"), QStringLiteral("Anna"));
        // PIT-2 for one twelfth of the reducing amount.
        Exec(QStringLiteral("UPDATE umowa_oswiadczenie SET pit2 = 1"));
    }

    // The providers are registered on the class, not on Repo, so they would outlive the test.
    // Those of the card test hold a reference to a local list that is gone by the time the fixture
    // is destroyed, hence they are cleared here.
    ~PayrollWorkTimeTest() override
    {
        TPayrollRepository::RegisterBreastfeedingProvider({});
        TPayrollRepository::RegisterDutyMinutesProvider({});
    }

    // Every weekday of March 2025 from 8:00 for 8 hours but the 31st, which is a day off: 20 days, 160 hours.
    static TScheduleDays MarchSchedule(qint32 APerson)
    {
        // 1 March 2025 is a Saturday, so the first entry is Monday the 3rd. The tests count on the
        // order: index 5 is Monday the 10th, index 16 is Tuesday the 25th, and the free 31st is
        // last at index 20.
        TScheduleDays days;
        for (TDateTime d = Day(3, 1); d <= Day(3, 30); d += 1)
            if (ToQDate(d).dayOfWeek() <= 5)
                days << NewWorkDay(APerson, d, 480, 480);
        days << NewFreeDay(APerson, Day(3, 31), TScheduleDayKind::sdkFree);
        return days;
    }

    // Replaces the whole of March for the person, 0 meaning Person. Once an approved list covers
    // March, a schedule differing from the stored one is refused, so this must run before such a
    // list is added.
    void SaveMarch(qint32 APerson = 0)
    {
        const qint32 person = APerson ? APerson : Person;
        Repo.SaveSchedule(Company, person, Day(3, 1), Day(3, 31), MarchSchedule(person), QStringLiteral("anna"));
    }

    // Builds the record in memory and stores nothing. The end of work is the start plus the
    // minutes: 840 and 600 run from 14:00 to 24:00.
    TWorkRecordDay Record(TDateTime ADate, int AStart, int AMinutes, qint32 APerson = 0)
    {
        TWorkRecordDay r;
        r.CompanyId = Company;
        r.PersonId = APerson ? APerson : Person;
        r.Date = ADate;
        r.StartMinute = AStart;
        r.Minutes = AMinutes;
        return r;
    }

    // Reads the item afresh on each call, so a test sees what the last write left in the store.
    // Reading does not calculate: a gross overwritten with 1 by SQL comes back as 1.
    TPayrollItem Item(qint32 AId)
    {
        TPayrollItem item;
        EXPECT_TRUE(Repo.FindItem(AId, item)) << AId;
        return item;
    }

    // One entry for each stored day of every person, as date:kind:start:minutes, for example
    // 2025-03-03:1:480:480. Notes are left out, so a change of notes alone does not show here.
    // With no rows the aggregate is NULL, which the tests compare with an empty QString.
    QString ScheduleRows()
    {
        // The inner SELECT puts the rows in order before they are joined, which keeps the expected
        // texts stable.
        return Scalar(QStringLiteral("SELECT GROUP_CONCAT(substr(data, 1, 10) || ':' || rodzaj || ':' || poczatek || ':' || minuty, ' ') "
                                     "FROM (SELECT * FROM harmonogram_dzien ORDER BY id_umowa_wykonawca, data)"));
    }

    qint32 Person = 0;
};

// Two persons have items on the same draft list and only one of them has a schedule, so a
// recalculation that reached too far would show on the other's item.
TEST_F(PayrollWorkTimeTest, TheNightPeriodStartsFrom2100To2300AndRecalculatesOnlyThePersonsWithSchedules)
{
    const qint32 planned = AddContract(Person, {QStringLiteral("UP/1/2025"), QStringLiteral("2025-01-01")});
    const qint32 other = AddPerson(QStringLiteral("Lis"), QStringLiteral("Jan"));
    const qint32 unplanned = AddContract(other, {QStringLiteral("UP/2/2025"), QStringLiteral("2025-01-01")});
    const qint32 list = AddPayroll(QStringLiteral("LP/1/2025"), 2025, 3, QStringLiteral("2025-04-10"));
    const qint32 plannedItem = ItemOn(list, planned);
    const qint32 unplannedItem = ItemOn(list, unplanned);
    SaveMarch();

    EXPECT_EQ(Repo.NightStartMinute(Company), 1320) << "no row";
    // A gross of 1 is a marker no calculation of these contracts gives: it stays where nothing was
    // recalculated and turns into 5 000 where it was.
    Exec(QStringLiteral("UPDATE lista_plac_pozycja SET brutto = 1"));
    // 1320 minutes is 22:00, already in force without a row, so saving it neither adds one nor
    // recalculates.
    Repo.SaveNightStartMinute(Company, 1320);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM pelvan_ustawienia")), QStringLiteral("0")) << "1320 is no change";
    EXPECT_EQ(Item(plannedItem).Gross, Money("1")) << "nothing recalculated";

    const QString refused = QStringLiteral("Pora nocna to 8 godzin między 21:00 a 7:00 - początek od 21:00 do 23:00 (art. 151⁷ § 1 KP).");
    const struct {
        int Minute;
        // An empty Expected means the value is accepted. The bounds are tried from both sides:
        // 1259 is 20:59 and 1381 is 23:01, while 1260 and 1380 are exactly 21:00 and 23:00. The
        // accepted values stand last because the check after the loop expects 1380 to be the value
        // left.
        QString Expected;
    } cases[] = {{1259, refused}, {1381, refused}, {1260, {}}, {1380, {}}};
    for (const auto& c : cases) {
        // Sets the marker again, as the accepted value of an earlier pass left 5 000 on the
        // planned item.
        Exec(QStringLiteral("UPDATE lista_plac_pozycja SET brutto = 1"));
        EXPECT_EQ(MessageOf([&] { Repo.SaveNightStartMinute(Company, c.Minute); }), c.Expected) << c.Minute;
        if (!c.Expected.isEmpty())
            continue;
        EXPECT_EQ(Repo.NightStartMinute(Company), c.Minute);
        EXPECT_EQ(Item(plannedItem).Gross, Money("5000")) << c.Minute << ": the person with a schedule is recalculated";
        EXPECT_EQ(Item(unplannedItem).Gross, Money("1")) << c.Minute << ": the one without is not";
    }
    // Two accepted saves leave a single row, so the second one updated what the first had
    // inserted.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) || ':' || MAX(pora_nocna_od) FROM pelvan_ustawienia")), QStringLiteral("1:1380"));
}

TEST_F(PayrollWorkTimeTest, ASchedulePeriodAndItsDaysAreCheckedBeforeAnythingIsWritten)
{
    AddContract(Person, {QStringLiteral("UP/1/2025"), QStringLiteral("2025-01-01")});
    // Belongs to a second company, while every save below names the fixture's company.
    const qint32 stranger = AddPerson(QStringLiteral("Kot"), QStringLiteral("Ewa"), Db.AddCompany(QStringLiteral("Druga"), QStringLiteral("7740001454")));
    // Gives back a call to be run later. It captures by copy because the arguments are gone when
    // the loop gets to run it, and nothing is saved while the table is being built.
    const auto save = [&](TDateTime AFrom, TDateTime ATo, const TScheduleDays& ADays, qint32 APerson = 0) {
        return [=, this] { Repo.SaveSchedule(Company, APerson ? APerson : Person, AFrom, ATo, ADays, QStringLiteral("anna")); };
    };
    const TScheduleDay monday = NewWorkDay(Person, Day(3, 3), 480, 480);
    // Three copies of a valid Monday, each spoilt in one field, so a message can come from that
    // field alone. A start of 1440 is 24:00, one minute past the last valid start, and 201
    // characters are one over the limit.
    TScheduleDay noMinutes = monday, lateStart = monday, longNotes = monday;
    noMinutes.Minutes = 0;
    lateStart.StartMinute = 1440;
    longNotes.Notes = QString(201, u'x');
    const struct {
        const char* Case;
        std::function<void()> Save;
        QString Expected;
    } cases[] = {
        {"last day 367 days after the first", save(Day(1, 1), Day(1, 3, 2026), {}), QStringLiteral("Harmonogram zapisuje się najwyżej na rok.")},
        {"no first day", save(0, Day(3, 31), {}), QStringLiteral("Podaj okres harmonogramu.")},
        {"the first day after the last", save(Day(4, 1), Day(3, 31), {}), QStringLiteral("Podaj okres harmonogramu.")},
        {"a day outside the period", save(Day(4, 1), Day(4, 30), {monday}),
         QStringLiteral("Dzień harmonogramu 03.03.2025 jest poza zapisywanym okresem.")},
        {"a day twice", save(Day(3, 1), Day(3, 31), {monday, monday}), QStringLiteral("Dzień 03.03.2025 jest w harmonogramie dwa razy.")},
        {"a work day of 0 minutes", save(Day(3, 1), Day(3, 31), {noMinutes}),
         QStringLiteral("Dzień 03.03.2025: podaj godzinę rozpoczęcia i czas pracy (do 24 godz.).")},
        {"a work day from 24:00", save(Day(3, 1), Day(3, 31), {lateStart}),
         QStringLiteral("Dzień 03.03.2025: podaj godzinę rozpoczęcia i czas pracy (do 24 godz.).")},
        {"notes of 201 characters", save(Day(3, 1), Day(3, 31), {longNotes}), QStringLiteral("Dzień 03.03.2025: uwagi - najwyżej 200 znaków.")},
        {"a person of another company", save(Day(3, 1), Day(3, 31), {monday}, stranger), QStringLiteral("Pracownik nie należy do firmy.")},
    };
    // The period is tried at 1 January 2025 to 3 January 2026, which is 367 days after the first;
    // the save further down ends on the 2nd, 366 days after, and goes through.
    for (const auto& c : cases)
        EXPECT_EQ(MessageOf(c.Save), c.Expected) << c.Case;
    // Checked once after all the cases: had any of them written a day before failing, it would be
    // listed here.
    EXPECT_EQ(ScheduleRows(), QString());

    // 366 days after the first is a year; a free day keeps no times; a bound of 0 reads nothing.
    TScheduleDay saturday = NewFreeDay(Person, Day(3, 8), TScheduleDayKind::sdkFree);
    // A start and a length on a free day are dropped, not refused: the row comes out as kind 2
    // with 0:0. The spaces round the notes here, and round the user's name in the save, are
    // trimmed.
    saturday.StartMinute = 600;
    saturday.Minutes = 120;
    saturday.Notes = QStringLiteral("  wolne  ");
    Repo.SaveSchedule(Company, Person, Day(1, 1), Day(1, 2, 2026), {monday, saturday}, QStringLiteral(" anna "));
    EXPECT_EQ(ScheduleRows(), QStringLiteral("2025-03-03:1:480:480 2025-03-08:2:0:0"));
    const TScheduleDays read = Repo.GetSchedule(Person, Day(3, 1), Day(3, 31));
    ASSERT_EQ(read.size(), 2);
    EXPECT_EQ(read[1].Notes, QStringLiteral("wolne"));
    EXPECT_EQ(read[1].CreatedBy, QStringLiteral("anna"));
    EXPECT_TRUE(Repo.GetSchedule(Person, 0, Day(3, 31)).isEmpty());
    EXPECT_TRUE(Repo.GetSchedule(Person, Day(3, 1), 0).isEmpty());
    EXPECT_TRUE(Repo.HasSchedule(Person, 2025, 3));
    EXPECT_FALSE(Repo.HasSchedule(Person, 2025, 4));

    // The period is replaced as a whole: a day left out is gone, one outside the period stays.
    Repo.SaveSchedule(Company, Person, Day(3, 8), Day(3, 31), {}, QStringLiteral("anna"));
    EXPECT_EQ(ScheduleRows(), QStringLiteral("2025-03-03:1:480:480"));
    // A kind the code does not know stops the reading with a message, so a damaged row is not
    // taken for a work day or a free one.
    Exec(QStringLiteral("UPDATE harmonogram_dzien SET rodzaj = 7"));
    EXPECT_EQ(MessageOf([&] { Repo.GetSchedule(Person, Day(3, 1), Day(3, 31)); }), QStringLiteral("Nieznany rodzaj dnia harmonogramu: 7."));
}

// An approved list locks the working time of its payroll month. What counts is whether a day
// really changes, not whether a save is made.
TEST_F(PayrollWorkTimeTest, AMonthOfAnApprovedListKeepsItsWorkingTime)
{
    const qint32 contract = AddContract(Person, {QStringLiteral("UP/1/2025"), QStringLiteral("2025-01-01")});
    // Has to come before the approved list, which would refuse these days as new.
    SaveMarch();
    // The list's payroll month is March though it is paid in April.
    ItemOn(AddPayroll(QStringLiteral("LP/3/2025"), 2025, 3, QStringLiteral("2025-04-10"), 2), contract);
    const QString refused = QStringLiteral("Zmiana czasu pracy w dniu %1 zmienia wyliczenie zatwierdzonej listy płac LP/3/2025 - "
                                           "najpierw cofnij zatwierdzenie listy LP/3/2025.");
    const QString rows = ScheduleRows();

    // Sends the same days with another note, which does not touch the calculation and so passes on
    // an approved month.
    TScheduleDays notes = MarchSchedule(Person);
    notes[0].Notes = QStringLiteral("zmiana z ranną");
    EXPECT_EQ(MessageOf([&] { Repo.SaveSchedule(Company, Person, Day(3, 1), Day(3, 31), notes, QStringLiteral("anna")); }), QString())
        << "the same days, only a note differs";
    // value(0) gives a default entry for an empty result, so a lost day fails the comparison and
    // does not stop the program.
    EXPECT_EQ(Repo.GetSchedule(Person, Day(3, 3), Day(3, 3)).value(0).Notes, QStringLiteral("zmiana z ranną"));

    TScheduleDays longer = MarchSchedule(Person);
    longer[5].Minutes = 540; // Monday 10 March
    TScheduleDays fewer = MarchSchedule(Person);
    // Drops the 31st, a free day without hours. Leaving it out is still a change and is refused
    // with that date.
    fewer.removeLast();
    TScheduleDays april = {NewWorkDay(Person, Day(4, 1), 480, 480)};
    const struct {
        const char* Case;
        std::function<void()> Write;
        QString Expected;
    } cases[] = {
        {"a longer day", [&] { Repo.SaveSchedule(Company, Person, Day(3, 1), Day(3, 31), longer, QStringLiteral("anna")); }, refused.arg("10.03.2025")},
        {"a day left out", [&] { Repo.SaveSchedule(Company, Person, Day(3, 1), Day(3, 31), fewer, QStringLiteral("anna")); }, refused.arg("31.03.2025")},
        {"a recorded day", [&] {
             // The record matches the plan exactly, 8:00 for 8 hours, yet it is refused: a day
             // that had no record now gets one.
             TWorkRecordDay r = Record(Day(3, 5), 480, 480);
             Repo.SaveWorkRecord(r, QStringLiteral("anna"));
         },
         refused.arg("05.03.2025")},
        {"a person of another company with a list of the month", [&] {
             const qint32 second = Db.AddCompany(QStringLiteral("Druga"), QStringLiteral("7740001454"));
             const qint32 stranger = AddPerson(QStringLiteral("Kot"), QStringLiteral("Ewa"), second);
             const qint32 theirs = AddContract(stranger, {QStringLiteral("UP/1/2025"), QStringLiteral("2025-01-01")}, second);
             // The stranger has an approved list of March too, so both refusals could apply. The
             // message shows that the company is checked first, and the number LP/9/2025 is not
             // given away.
             ItemOn(AddPayroll(QStringLiteral("LP/9/2025"), 2025, 3, QStringLiteral("2025-04-10"), 2, second), theirs);
             TWorkRecordDay r = Record(Day(3, 5), 480, 480, stranger);
             Repo.SaveWorkRecord(r, QStringLiteral("anna"));
         },
         QStringLiteral("Pracownik nie należy do firmy.")},
        {"a day of April", [&] { Repo.SaveSchedule(Company, Person, Day(3, 25), Day(4, 30), MarchSchedule(Person).mid(16) << april, QStringLiteral("anna")); },
         QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MessageOf(c.Write), c.Expected) << c.Case;
    // Index 5 is the 10th, still at 480 minutes after the refused attempt at 540.
    EXPECT_TRUE(Repo.GetSchedule(Person, Day(3, 1), Day(3, 31)).value(5).Minutes == 480);
    // The rows differ from the first snapshot through 1 April, which the last case added.
    EXPECT_NE(ScheduleRows(), rows);
    EXPECT_TRUE(Repo.HasSchedule(Person, 2025, 4));
}

TEST_F(PayrollWorkTimeTest, ARecordedDayIsWrittenAnewWithTheBreaksItHad)
{
    const qint32 contract = AddContract(Person, {QStringLiteral("UP/1/2025"), QStringLiteral("2025-01-01")});
    // Minutes may run from 0 to 1440 and the start up to 1439. Both accepted cases fall on 3
    // February, so the second replaces the first and one row is left for the steps below.
    const struct {
        const char* Case;
        int Start, Minutes;
        QString Expected;
    } cases[] = {
        {"a day without work", 480, 0, {}},
        {"a whole day", 0, 1440, {}},
        {"1441 minutes", 480, 1441, QStringLiteral("Podaj godzinę rozpoczęcia i czas pracy (0 - bez pracy, najwyżej 24 godz.).")},
        {"below 0 minutes", 480, -1, QStringLiteral("Podaj godzinę rozpoczęcia i czas pracy (0 - bez pracy, najwyżej 24 godz.).")},
        {"a start at 24:00", 1440, 60, QStringLiteral("Podaj godzinę rozpoczęcia i czas pracy (0 - bez pracy, najwyżej 24 godz.).")},
    };
    for (const auto& c : cases) {
        // A named variable is needed, as saving writes the id, the bare date, the trimmed texts
        // and the user back into the record.
        TWorkRecordDay r = Record(Day(2, 3), c.Start, c.Minutes);
        EXPECT_EQ(MessageOf([&] { Repo.SaveWorkRecord(r, QStringLiteral("anna")); }), c.Expected) << c.Case;
    }
    TWorkRecordDay noDay = Record(0, 480, 480);
    EXPECT_EQ(MessageOf([&] { Repo.SaveWorkRecord(noDay, QStringLiteral("anna")); }), QStringLiteral("Podaj dzień ewidencji czasu pracy."));
    TWorkRecordDay notes = Record(Day(2, 4), 480, 480);
    notes.Notes = QString(201, u'x');
    EXPECT_EQ(MessageOf([&] { Repo.SaveWorkRecord(notes, QStringLiteral("anna")); }), QStringLiteral("Uwagi - najwyżej 200 znaków."));

    // The parental-rights module's column, as its step adds it, with the day's breaks in it.
    Exec(QStringLiteral("ALTER TABLE ewidencja_dzien ADD przerwy_karmienie SMALLINT DEFAULT 0 NOT NULL"));
    Exec(QStringLiteral("UPDATE ewidencja_dzien SET przerwy_karmienie = 60"));
    // Needs no WHERE: the loop left one row and the records refused after it added none.
    const qint32 firstId = Scalar(QStringLiteral("SELECT id FROM ewidencja_dzien")).toInt();
    // Half a day added to the date makes it noon. The time is cut off, so this meets the row of 3
    // February and does not become a second one.
    TWorkRecordDay again = Record(Day(2, 3, 2025) + 0.5, 420, 500);
    again.Notes = QStringLiteral(" nocka ");
    Repo.SaveWorkRecord(again, QStringLiteral(" kadrowa "));
    // The old row is deleted and a new one inserted, so an id kept from before no longer leads
    // anywhere. The breaks of 60 minutes, which the record does not carry itself, are taken over
    // from the old row.
    EXPECT_GT(again.Id, firstId) << "a new row";
    EXPECT_EQ(again.Date, Day(2, 3));
    EXPECT_EQ(again.Notes, QStringLiteral("nocka"));
    EXPECT_EQ(again.CreatedBy, QStringLiteral("kadrowa"));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) || ':' || poczatek || ':' || minuty || ':' || przerwy_karmienie FROM ewidencja_dzien")),
              QStringLiteral("1:420:500:60"));
    // A day with no earlier row has nothing to take over and gets the column's default of 0.
    TWorkRecordDay fresh = Record(Day(2, 5), 480, 480);
    Repo.SaveWorkRecord(fresh, QStringLiteral("anna"));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT przerwy_karmienie FROM ewidencja_dzien WHERE id = %1").arg(fresh.Id)), QStringLiteral("0"));

    // Deleting: a day without a record is nothing to check, one in an approved month is refused.
    ItemOn(AddPayroll(QStringLiteral("LP/2/2025"), 2025, 2, QStringLiteral("2025-03-10"), 2), contract);
    EXPECT_EQ(MessageOf([&] { Repo.DeleteWorkRecord(Person, Day(2, 10)); }), QString());
    EXPECT_EQ(MessageOf([&] { Repo.DeleteWorkRecord(Person, Day(2, 3)); }),
              QStringLiteral("Zmiana czasu pracy w dniu 03.02.2025 zmienia wyliczenie zatwierdzonej listy płac LP/2/2025 - "
                             "najpierw cofnij zatwierdzenie listy LP/2/2025."));
    // Takes the approval back straight in the store, after which the deletion refused a moment ago
    // goes through. The record of the 5th is the one that remains.
    Exec(QStringLiteral("UPDATE lista_plac SET stan = 1"));
    Repo.DeleteWorkRecord(Person, Day(2, 3));
    EXPECT_EQ(Repo.GetWorkRecords(Person, Day(2, 1), Day(2, 28)).size(), 1);
    EXPECT_TRUE(Repo.GetWorkRecords(Person, 0, Day(2, 28)).isEmpty());
}

// Two contracts overlap on the day asked about and differ in each setting, so a value taken from
// the wrong one would show.
TEST_F(PayrollWorkTimeTest, TheSettingsOfADayComeFromTheContractThatStartedFirst)
{
    const qint32 first = AddContract(Person, {QStringLiteral("UP/1/2025"), QStringLiteral("2025-01-01")});
    const qint32 second = AddContract(Person, {QStringLiteral("UP/2/2025"), QStringLiteral("2025-02-01"), {}, 1, QStringLiteral("5000"), 1, 2});
    Exec(QStringLiteral("UPDATE umowa_o_prace SET okres_rozliczeniowy = 3, system_czasu_pracy = 2, praca_nocna_8 = 1 WHERE id = %1").arg(first));
    Exec(QStringLiteral("UPDATE umowa_o_prace SET okres_rozliczeniowy = 1 WHERE id = %1").arg(second));
    AddChange(first, QStringLiteral("2025-03-01"), QStringLiteral("5000"));
    // AddChange writes full time, so the fraction is set here. The 3/4 is found neither in the
    // first contract (1/1) nor in the second (1/2).
    Exec(QStringLiteral("UPDATE umowa_o_prace_zmiana SET etat_licznik = 3, etat_mianownik = 4"));
    Repo.SaveNightStartMinute(Company, 1260);

    TScheduleSettings s;
    ASSERT_TRUE(Repo.ScheduleSettingsOn(Person, Day(3, 10), s));
    EXPECT_EQ(s.PeriodMonths, 3);
    EXPECT_EQ(s.System, Contract(first).WorkTimeSystem);
    EXPECT_TRUE(s.LimitedNightWork);
    // Packs both parts of the fraction into one number: 3 and 4 give 34, where the first
    // contract's own terms would give 11 and the second's 12.
    EXPECT_EQ(s.WorkTimeNumerator * 10 + s.WorkTimeDenominator, 34) << "the terms of the change in force";
    EXPECT_EQ(s.NightStartMinute, 1260);
    EXPECT_EQ(s.DailyNormMinutes, 0);

    const qint32 later = AddPerson(QStringLiteral("Lis"), QStringLiteral("Jan"));
    AddContract(later, {QStringLiteral("UP/3/2025"), QStringLiteral("2025-04-01")});
    // Spoils the value on purpose: with no contract in force the call must put the default of 1
    // back and not leave what the caller had.
    s.PeriodMonths = 4;
    EXPECT_FALSE(Repo.ScheduleSettingsOn(later, Day(3, 10), s));
    EXPECT_EQ(s.PeriodMonths, 1);
    // The company's own start is 1260 by now, so 1320 shows that the default is given when no
    // contract is found.
    EXPECT_EQ(s.NightStartMinute, 1320);
    EXPECT_FALSE(Repo.ScheduleSettingsOn(0, Day(3, 10), s));
}

// The providers are costly to ask by the day, so the card asks each of them for the whole period
// once and gets back a function it can call for single days.
TEST_F(PayrollWorkTimeTest, TheCardAsksItsProvidersOnceForTheSettlementPeriod)
{
    const qint32 contract = AddContract(Person, {QStringLiteral("UP/1/2025"), QStringLiteral("2025-02-10"), QStringLiteral("2025-05-31")});
    // A period of four months makes March part of January to April, although the contract starts
    // on 10 February.
    Exec(QStringLiteral("UPDATE umowa_o_prace SET okres_rozliczeniowy = 4 WHERE id = %1").arg(contract));
    SaveMarch();
    TWorkRecordDay night = Record(Day(3, 4), 840, 600);
    Repo.SaveWorkRecord(night, QStringLiteral("anna"));

    // Each registered provider adds a line when asked, so the list shows how often, in which order
    // and for which dates.
    QStringList asked;
    TPayrollRepository::RegisterBreastfeedingProvider([&](TPayrollRepository&, qint32 APerson, TDateTime AFrom, TDateTime ATo) {
        asked << QStringLiteral("karmienie %1 %2-%3").arg(APerson).arg(DateToStr(AFrom), DateToStr(ATo));
        return TBreastfeedingDayFunc([](TDateTime) { return TBreastfeedingDayInfo{}; });
    });
    TPayrollRepository::RegisterDutyMinutesProvider([&](TPayrollRepository&, qint32 APerson, TDateTime AFrom, TDateTime ATo) {
        asked << QStringLiteral("dyżury %1 %2-%3").arg(APerson).arg(DateToStr(AFrom), DateToStr(ATo));
        return TDutyDayFunc([](TDateTime ADay) { return ADay == Day(3, 12) ? 90 : 0; });
    });
    const TWorkTimeCard card = Repo.WorkTimeCard(Person, 2025, 3);
    const QString period = QStringLiteral(" %1 01.01.2025-30.04.2025").arg(Person);
    // One line for each provider, over the full period and not cut to the contract's start.
    EXPECT_EQ(asked, QStringList({QStringLiteral("karmienie") + period, QStringLiteral("dyżury") + period}));
    EXPECT_EQ(card.Period.DateFrom, Day(1, 1));
    EXPECT_EQ(card.Period.DateTo, Day(4, 30));
    EXPECT_EQ(card.Days.size(), 31);
    EXPECT_EQ(card.ScheduledMinutes, 160 * 60);
    // The 4th counts 600 minutes in place of 480: 9 600 − 480 + 600 = 9 720.
    EXPECT_EQ(card.WorkedMinutes, 160 * 60 + 120) << "the record of the 4th replaces its planned eight hours";
    EXPECT_EQ(card.Overtime100Minutes, 120) << "22:00 to 24:00 beyond the plan";
    EXPECT_EQ(card.NightMinutes, 120);
    EXPECT_EQ(card.DutyMinutes, 90);

    // February of the same period counts from the 10th, its weekdays planned by the norm.
    const TWorkTimeCard february = Repo.WorkTimeCard(Person, 2025, 2);
    EXPECT_EQ(february.Period.DateTo, Day(4, 30));
    // 10 to 28 February holds three full weeks from Monday to Friday, so 15 days of 480 minutes.
    // No schedule was saved for them.
    EXPECT_EQ(february.WorkedMinutes, 15 * 480);
}

// The schedule gives March 160 hours where the norm gives 168, so the basic pay tells which of the
// two was used.
TEST_F(PayrollWorkTimeTest, AnHourlyEmployeeIsPaidTheSchedulesHoursWithTheCardsOvertimeAndNight)
{
    const qint32 contract = AddContract(Person, {QStringLiteral("UP/1/2025"), QStringLiteral("2025-01-01"), {}, 2, QStringLiteral("30")});
    // The items are stored without figures and before any working time; the saves that follow
    // recalculate them while the lists are drafts.
    const qint32 march = ItemOn(AddPayroll(QStringLiteral("LP/3/2025"), 2025, 3, QStringLiteral("2025-04-10")), contract);
    const qint32 april = ItemOn(AddPayroll(QStringLiteral("LP/4/2025"), 2025, 4, QStringLiteral("2025-05-10")), contract);
    SaveMarch();
    // Two hours over the plan by day on the 3rd, two at night on the 4th.
    TWorkRecordDay longDay = Record(Day(3, 3), 480, 600);
    Repo.SaveWorkRecord(longDay, QStringLiteral("anna"));
    TWorkRecordDay lateDay = Record(Day(3, 4), 840, 600);
    Repo.SaveWorkRecord(lateDay, QStringLiteral("anna"));

    // Social 9,76 + 1,5 + 2,45 % of 5 021,11 = 490,06 + 75,32 + 123,02 = 688,40; health 9 % of 4 332,71 =
    // 389,94; base 5 021,11 − 688,40 − 250,00 = 4 082,71 → 4 083; 12 % = 489,96 less 300,00 → 190.
    const TPayrollItem item = Item(march);
    // Finds the component of a kind by its position among those of that kind. AIndex goes down on
    // matches only, so 1 skips the first overtime component (50 %) and returns the second (100 %).
    // A component not found gives 0.
    const auto component = [&](TPayComponentKind AKind, int AIndex = 0) {
        for (const TPayComponent& c : item.Components)
            if (c.Kind == AKind && AIndex-- == 0)
                return c.Amount;
        return Currency();
    };
    // The figures build on one another: 4 800 + 90 + 120 + 11,11 = 5 021,11 gross, and less
    // 688,40, 389,94 and 190 that is 3 752,77 net. When several fail, the first one in the table
    // is the place to look.
    const struct {
        const char* Name;
        Currency Actual;
        const char* Expected;
    } figures[] = {
        {"hours worked: the schedule's", item.WorkHours, "160"},
        {"required days", Currency::FromInt(item.RequiredDays), "20"},
        {"basic 160 × 30,00", component(TPayComponentKind::pckBasic), "4800"},
        {"overtime 50 % hours", item.Overtime50, "2"},
        {"overtime 100 % hours", item.Overtime100, "2"},
        {"night hours", item.NightHours, "2"},
        {"overtime 50 %: 2 × 30,00 × 1,5", component(TPayComponentKind::pckOvertime), "90"},
        {"overtime 100 %: 2 × 30,00 × 2", component(TPayComponentKind::pckOvertime, 1), "120"},
        {"night: 20 % of 4 666,00 × 2 / 168", component(TPayComponentKind::pckNightWork), "11.11"},
        {"gross", item.Gross, "5021.11"},
        {"employee's social", item.InsuredSocial(), "688.4"},
        {"health", item.Health, "389.94"},
        {"tax", item.Tax, "190"},
        {"net", item.Net, "3752.77"},
    };
    for (const auto& f : figures)
        EXPECT_EQ(f.Actual, Money(f.Expected)) << f.Name;

    // April has no schedule: the norm's hours and nothing from a card.
    EXPECT_FALSE(Repo.HasSchedule(Person, 2025, 4));
    const TPayrollItem none = Item(april);
    // Compared with the item's own month hours and not a fixed number, since the point is that the
    // norm was used.
    EXPECT_EQ(none.WorkHours, none.MonthHours);
    EXPECT_EQ(none.Overtime50 + none.Overtime100 + none.NightHours, Currency());
    EXPECT_EQ(none.Gross, none.MonthHours * Money("30"));
}

TEST_F(PayrollWorkTimeTest, AnAbsenceTakesThePlannedHoursOfItsDaysAndShowsOnTheCard)
{
    AddContract(Person, {QStringLiteral("UP/1/2025"), QStringLiteral("2025-01-01")});
    // Plans just three days of the period: a ten-hour Monday, a free Tuesday and a six-hour
    // Saturday. The days without a row are left to the norm.
    Repo.SaveSchedule(Company, Person, Day(3, 1), Day(3, 31),
                      {NewWorkDay(Person, Day(3, 3), 420, 600), NewFreeDay(Person, Day(3, 4), TScheduleDayKind::sdkFree),
                       NewWorkDay(Person, Day(3, 8), 480, 360)},
                      QStringLiteral("anna"));
    // The leave runs from Monday the 3rd to Sunday the 9th and so covers planned, free and
    // unplanned days alike.
    TAbsence leave = NewAbsence(Company, Person, TAbsenceKind::akUnpaidLeave, Day(3, 3), Day(3, 9));
    Repo.SaveAbsence(leave, QStringLiteral("anna"));

    QStringList hours;
    for (const TAbsenceDay& d : Repo.AbsenceDays(Person))
        hours << QStringLiteral("%1:%2").arg(ToQDate(d.Date).day()).arg(d.Hours.ToShortString());
    EXPECT_EQ(hours.join(u' '), QStringLiteral("3:10 4:0 5:8 6:8 7:8 8:6 9:0")) << "planned days by the schedule, the others by the norm";

    const TWorkTimeCard card = Repo.WorkTimeCard(Person, 2025, 3);
    // All seven days count as absence, also the free 4th and Sunday the 9th, which take no hours.
    // The minutes are 600 + 1 440 + 360 = 2 400.
    EXPECT_EQ(card.AbsenceDays, 7);
    EXPECT_EQ(card.AbsenceMinutes, 600 + 3 * 480 + 360);
}

TEST_F(PayrollWorkTimeTest, WorkingTimeIsWrittenOnlyWithTheRightToAddOrEditContracts)
{
    AddContract(Person, {QStringLiteral("UP/1/2025"), QStringLiteral("2025-01-01")});
    // The first rows are written before SignInWith narrows the rights; afterwards these saves
    // would be refused.
    SaveMarch();
    TWorkRecordDay record = Record(Day(3, 3), 480, 540);
    Repo.SaveWorkRecord(record, QStringLiteral("anna"));
    const QString before = ScheduleRows() + Scalar(QStringLiteral("SELECT GROUP_CONCAT(minuty) FROM ewidencja_dzien"));
    // The same four writes run twice, first refused and then allowed, so the difference lies in
    // the rights alone.
    const struct {
        const char* Case;
        std::function<void()> Write;
    } writes[] = {
        {"the night period", [&] { Repo.SaveNightStartMinute(Company, 1260); }},
        {"a schedule", [&] { Repo.SaveSchedule(Company, Person, Day(3, 1), Day(3, 31), {}, QStringLiteral("anna")); }},
        {"a record", [&] {
             TWorkRecordDay r = Record(Day(3, 4), 480, 540);
             Repo.SaveWorkRecord(r, QStringLiteral("anna"));
         }},
        {"a deletion", [&] { Repo.DeleteWorkRecord(Person, Day(3, 3)); }},
    };
    // Viewing contracts and editing payrolls are both short of what is needed: the right is looked
    // for among the contracts' own.
    SignInWith({QStringLiteral("EMPLOYMENT_CONTRACTS:podglad"), QStringLiteral("PAYROLLS:edycja")});
    for (const auto& w : writes)
        EXPECT_EQ(MessageOf<EPayrollError>(w.Write), NoPermissionMessage(upEdit)) << w.Case;
    EXPECT_EQ(ScheduleRows() + Scalar(QStringLiteral("SELECT GROUP_CONCAT(minuty) FROM ewidencja_dzien")), before);
    EXPECT_EQ(Repo.NightStartMinute(Company), 1320);

    // The right to add is enough by itself, for the deletion as well.
    SignInWith({QStringLiteral("EMPLOYMENT_CONTRACTS:dodawanie")});
    for (const auto& w : writes)
        EXPECT_EQ(MessageOf<EPayrollError>(w.Write), QString()) << w.Case;
    EXPECT_EQ(Repo.NightStartMinute(Company), 1260);
    // The second write saves March with no days, so an empty schedule proves that it really ran.
    EXPECT_EQ(ScheduleRows(), QString());
}

} // namespace
