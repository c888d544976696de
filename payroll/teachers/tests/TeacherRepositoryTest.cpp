// The teachers' store: its two steps and the kinds step 36 gives older periods, the readers and their orders,
// the pay-month lookup, the checks of each save in their order (contract of the company, contract bounds,
// overlapping rows, approved months under the old and the new pay month, holiday work, self-substitution),
// NULLs stored, the persons recalculated, stale copies, rights, and the warnings.

#include "payroll/teachers/tests/TeacherTestSupport.h"
#include "payroll/teachers/uTeacherRepository.h"
#include "payroll/storage/tests/PayrollTestRows.h"

#include "payroll/contracts/uCivilContractRepository.h"
#include "db/uDbMigrations.h"
#include "platform/data/DbConnection.h"
#include "platform/testing/MessageOf.h"
#include "users/uUsers.h"

#include <functional>

namespace {

// Before any test database is made, so that every one has the steps.
const bool GTeacherSteps = (RegisterTeacherMigrations(), true);

// A component provider of the test's life: it sees every item the payroll recalculates.
struct TRecorderScope {
    // Key is declared below the constructor, but member initialisers run before the constructor
    // body, so the name is already set when the provider is registered under it.
    explicit TRecorderScope(TPayrollComponentProvider AProvider) { TPayrollRepository::RegisterComponentProvider(Key, std::move(AProvider)); }
    // Unregisters by the same key, so the provider, whose lambda may refer to locals of one test,
    // is not called by later tests in the process.
    ~TRecorderScope() { TPayrollRepository::UnregisterComponentProvider(Key); }
    // A copy would carry the same key, and its destructor would end the recording while the
    // original is still in use.
    TRecorderScope(const TRecorderScope&) = delete;
    TRecorderScope& operator=(const TRecorderScope&) = delete;
    const QString Key = QStringLiteral("NauczycieleTest");
};

// Every test starts with one person, Anna Nowak, and one employment contract from 1 September 2025
// given without an end date. There is no teacher row yet, so a test that needs one calls
// SavedTeacher first.
class TeacherRepositoryTest : public TPayrollRowsTest {
protected:
    // Store has already been built on the address of Repo here, because member initialisers run
    // before this body. That is enough as long as Store is first used after the schema exists.
    TeacherRepositoryTest()
    {
        Repo.CreateSchema();
        Anna = AddPerson(U("Nowak"), U("Anna"));
        AnnaContract = AddContract(Anna, {U("UP/1/2025"), U("2025-09-01")});
    }

    // Builds an unsaved row. AContract 0 stands for Anna's contract and ATo 0 for an open end. The
    // person is passed as 0 on purpose: the save takes it from the contract, which a later test
    // checks through PersonId.
    TTeacherContract Teacher(TDateTime AFrom, TDateTime ATo = 0, qint32 AContract = 0)
    {
        TTeacherContract t = NewTeacherContract(Company, 0, AContract ? AContract : AnnaContract, AFrom);
        t.DateTo = ATo;
        return t;
    }
    // Returns the record as the save left it, with its Id and version, so a test can edit or
    // delete it further. The user name has spaces around it, and the reader test expects it back
    // trimmed.
    TTeacherContract SavedTeacher(TDateTime AFrom, TDateTime ATo = 0, qint32 AContract = 0)
    {
        TTeacherContract t = Teacher(AFrom, ATo, AContract);
        Store.SaveTeacher(t, U(" anna "));
        return t;
    }
    // The description is filled in because a blank one fails the validation of a period; a test
    // about kinds or dates then meets only the rule it is after.
    TTeacherFreeDay Holidays(TDateTime AFrom, TDateTime ATo, TTeacherFreeDayKind AKind = TTeacherFreeDayKind::fdkHolidays)
    {
        TTeacherFreeDay d = NewTeacherFreeDay(Company, AFrom, ATo);
        d.Kind = AKind;
        d.Description = U("Ferie zimowe");
        return d;
    }
    // Gives an entry of one hour with no times and no absent teacher, which is valid as it stands;
    // tests add only the part they check.
    TTeacherSubstitution Substitution(TDateTime ADay)
    {
        return NewTeacherSubstitution(Company, Anna, AnnaContract, ADay);
    }
    // Hands back the text of the EPayrollError raised by the write. Tests that care only about the
    // refusal check that the text is not empty, while the others compare it whole, which also
    // shows which of several checks came first.
    template <class F>
    QString Refused(F AWrite)
    {
        return MessageOf<EPayrollError>(AWrite);
    }
    // The count comes back as text, so the counts of several tables can be joined and compared at
    // once, as in "011".
    QString Rows(const char* ATable) { return Scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(ATable))); }

    qint32 Anna = 0;
    qint32 AnnaContract = 0;
    TTeacherRepository Store{&Repo};
};

// The drop order: the lessons go before the plans that their id_nauczyciel_plan points to, and the
// teacher rows go last. A new table that refers to one of these belongs before it.
const char* const TeacherTables[] = {"nauczyciel_plan_lekcja", "nauczyciel_zastepstwo", "nauczyciel_realizacja", "nauczyciel_dzien_bez_zajec",
                                     "nauczyciel_plan", "nauczyciel_umowa"};

} // namespace

// Pins the schema as text, so an added, renamed or moved column shows up here. The second half
// drops the tables and walks through the two steps by hand, with data written in between.
TEST_F(TeacherRepositoryTest, TheTwoStepsCreateTheSixTablesAndKindOlderPeriods)
{
    EXPECT_EQ(Scalar(U("SELECT GROUP_CONCAT(wersja || ': ' || opis, ' | ') FROM wersja_bazy WHERE modul = 'Place' AND wersja IN (32, 36)")),
              U("32: Pelvan i płace: nauczyciele (wymiar zajęć, plan, dni bez zajęć, godziny ponadwymiarowe, doraźne zastępstwa) | "
                "36: Pelvan i płace: nauczyciele - ferie w kalendarzu szkoły, godziny lekcji planu i zastępstw (art. 42 ust. 2ca KN)"));
    // The steps were registered once at start-up, so the count already holds them. Registering the
    // module and the steps again must leave it unchanged, or the migrator would hold the same step
    // twice.
    const int steps = TDbMigrator::Global().Count();
    RegisterTeacherModule();
    RegisterTeacherMigrations();
    EXPECT_EQ(TDbMigrator::Global().Count(), steps);
    // The module's registration is shared by the whole process, so it is taken back before other
    // tests run.
    UnregisterTeacherModule();

    const auto columns = [&](const char* ATable) {
        return Scalar(QStringLiteral("SELECT GROUP_CONCAT(name, ',') FROM pragma_table_info('%1')").arg(QLatin1String(ATable)));
    };
    // In the tables of periods and of substitutions more columns follow this block. That is where
    // SQLite puts a column added to an existing table, so they cannot be listed among the earlier
    // ones.
    const QString audit = U("uwagi,utworzyl,data_utworzenia,zmienil,data_modyfikacji,wersja");
    // The four tables that hang on a contract begin alike; the periods without classes belong to
    // the company only, and the lessons to a plan.
    const QString lead = U("id,id_firma,id_umowa_wykonawca,id_umowa_o_prace,");
    EXPECT_EQ(columns("nauczyciel_umowa"), lead + U("data_od,data_do,stanowisko,stanowisko_opis,pensum_bazowe,zmiana_pensum,pensum,"
                                                    "podstawa_zmiany,szkola,tydzien_4_dni,wynagrodzenie_zasadnicze,dodatek_warunki,"
                                                    "dodatek_w_stawce,zgoda_ponad_1_4,przedmioty_zawodowe,godzina_minut,pozostale_godziny,wyplata,")
                                               + audit);
    EXPECT_EQ(columns("nauczyciel_plan"),
              lead + U("data_od,godziny_pon,godziny_wt,godziny_sr,godziny_czw,godziny_pt,godziny_sob,godziny_niedz,") + audit);
    EXPECT_EQ(columns("nauczyciel_plan_lekcja"), U("id,id_nauczyciel_plan,dzien,od_minuty,do_minuty"));
    EXPECT_EQ(columns("nauczyciel_dzien_bez_zajec"), U("id,id_firma,data_od,data_do,opis,") + audit + U(",rodzaj"));
    EXPECT_EQ(columns("nauczyciel_realizacja"), lead + U("data,rodzaj,przyczyna,godziny,") + audit);
    EXPECT_EQ(columns("nauczyciel_zastepstwo"),
              lead + U("data,godziny,za_kogo,id_umowa_wykonawca_nieobecny,w_ramach_wynagrodzenia,") + audit + U(",od_minuty,do_minuty,zgoda_2cc"));
    // Type, default and NOT NULL flag joined in one text: "DECIMAL(9,2) 0 1" means two decimal
    // places, default 0 and no NULLs. The column name notnull is quoted because it is also an
    // SQLite keyword.
    EXPECT_EQ(Scalar(U("SELECT type || ' ' || dflt_value || ' ' || \"notnull\" FROM pragma_table_info('nauczyciel_umowa') WHERE name = 'pensum'")),
              U("DECIMAL(9,2) 0 1"));
    EXPECT_EQ(Scalar(U("SELECT type || ' ' || dflt_value || ' ' || \"notnull\" FROM pragma_table_info('nauczyciel_umowa') "
                       "WHERE name = 'wynagrodzenie_zasadnicze'")),
              U("DECIMAL(18,2) 0 1"));
    // The inner query sorts first, so the names reach GROUP_CONCAT in a fixed order and not in the
    // order of creation.
    EXPECT_EQ(Scalar(U("SELECT GROUP_CONCAT(name, ',') FROM (SELECT name FROM sqlite_master WHERE type = 'index' AND name LIKE 'ix_nauczyciel%' "
                       "ORDER BY name)")),
              U("ix_nauczyciel_dzien_bez_zajec_firma,ix_nauczyciel_plan_lekcja_plan,ix_nauczyciel_plan_umowa,ix_nauczyciel_realizacja_data,"
                "ix_nauczyciel_realizacja_umowa,ix_nauczyciel_umowa_umowa,ix_nauczyciel_zastepstwo_data,ix_nauczyciel_zastepstwo_umowa"));
    // Joins the engine's text with the exception's own message, so the name of the constraint is
    // found whichever of the two carries it. An accepted statement gives an empty text, and the
    // check on it then fails.
    const auto refused = [&](const QString& ASql) {
        try {
            Exec(ASql);
        } catch (const EDatabaseError& e) {
            return e.EngineText() + e.Message();
        }
        return QString();
    };
    // The pay month has the codes 1 (next month) and 2 (same month). Code 3 goes in by plain SQL,
    // past the store, so only the table's own constraint can refuse it.
    EXPECT_TRUE(refused(U("INSERT INTO nauczyciel_umowa (id_firma, id_umowa_wykonawca, id_umowa_o_prace, data_od, wyplata) VALUES (%1, %2, %3, "
                          "'2025-09-01 00:00:00.000', 3)")
                            .arg(Company)
                            .arg(Anna)
                            .arg(AnnaContract))
                    .contains(U("ck_nauczyciel_umowa_wyplata")));

    // Step 32 alone, periods written then, and step 36 after them.
    for (const char* table : TeacherTables)
        Exec(U("DROP TABLE %1").arg(QLatin1String(table)));
    // The tables were dropped by plain SQL, so whatever the cache remembers about them is cleared
    // before the steps run again.
    TDbTableCache::Forget(Db.Connection());
    CreateTeacherTables(Db.Connection());
    // One description for each outcome: holidays give 1, a break 2, a day off 3, and a text that
    // fits none gives 0. "PRZERWA" in capitals shows that the letter case does not matter.
    for (const char* description : {"Ferie zimowe", "PRZERWA świąteczna", "dzień wolny - decyzja dyrektora", "Rekolekcje"})
        Exec(U("INSERT INTO nauczyciel_dzien_bez_zajec (id_firma, data_od, data_do, opis) VALUES (%1, '2026-01-19 00:00:00.000', "
               "'2026-01-30 00:00:00.000', '%2')")
                 .arg(Company)
                 .arg(U(description)));
    UpdateTeacherTables(Db.Connection());
    // The step has just changed the tables, so the cache is cleared again before the store reads
    // the new column.
    TDbTableCache::Forget(Db.Connection());
    QStringList kinds;
    // Zeros for both dates mean no limit on the range. The four periods share the same dates, so
    // the expected "1 2 3 0" also relies on equal periods coming back in the order of their
    // insertion.
    for (const TTeacherFreeDay& d : Store.GetFreeDays(Company, 0, 0))
        kinds << QString::number(TeacherFreeDayKindToDb(d.Kind));
    EXPECT_EQ(kinds.join(u' '), U("1 2 3 0"));
}

TEST_F(TeacherRepositoryTest, ReadersFilterAndSortAsTheyShould)
{
    TTeacherContract none;
    // Neither Id 0 nor an unknown one raises an error: the result is false, and the record passed
    // in still has Id 0.
    EXPECT_FALSE(Store.FindTeacher(0, none));
    EXPECT_FALSE(Store.FindTeacher(4711, none));
    EXPECT_EQ(none.Id, 0);
    // A null repository is refused in the constructor, with EArgumentNilException and not the
    // EPayrollError of the data rules.
    EXPECT_EQ(MessageOf<EArgumentNilException>([] { TTeacherRepository bare(nullptr); }), U("Dane nauczycieli wymagają repozytorium kadr i płac."));

    // Two rows of one contract oldest first; the person sorts before contract and start.
    const TTeacherContract later = SavedTeacher(Day(2026, 1, 1));
    // Saved after the January row, so it has the higher Id; coming back first proves the sort by
    // start date. It ends on 31 December, the day before the other begins, so the two do not
    // overlap.
    const TTeacherContract first = SavedTeacher(Day(2025, 9, 1), Day(2025, 12, 31));
    // Added last but first by surname, so her row must come ahead of both of Anna's.
    const qint32 ewa = AddPerson(U("Kowalska"), U("Ewa"));
    const qint32 ewaContract = AddContract(ewa, {U("UP/2/2025"), U("2025-09-01")});
    const TTeacherContract ewaRow = SavedTeacher(Day(2025, 9, 1), 0, ewaContract);
    // Contract 0 means the rows of all contracts of the company.
    const TTeacherContracts rows = Store.GetTeachers(Company, 0);
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].Id, ewaRow.Id);
    EXPECT_EQ(rows[1].Id, first.Id);
    EXPECT_EQ(rows[2].Id, later.Id);
    // The test set neither the name nor the contract number; the reader fills them in from the
    // person and the contract.
    EXPECT_EQ(rows[1].PersonName, U("Nowak Anna"));
    EXPECT_EQ(rows[1].ContractNumber, U("UP/1/2025"));
    EXPECT_EQ(rows[1].CreatedBy, U("anna"));
    EXPECT_EQ(Store.GetTeachers(Company, ewaContract).size(), 1);
    EXPECT_EQ(Store.ContractTeachers(AnnaContract).size(), 2);

    // Lessons stored in any order come back by day and start; plans newest first.
    TTeacherPlan older = NewTeacherPlan(Company, Anna, AnnaContract, Day(2025, 9, 1));
    // Hours are indexed by weekday with 1 for Monday, the same numbering as the day of a lesson:
    // two Monday hours and one Wednesday hour match the three lessons below.
    older.Hours[1] = H("2");
    older.Hours[3] = H("1");
    older.Lessons = {NewTeacherLesson(3, 480, 525), NewTeacherLesson(1, 535, 580), NewTeacherLesson(1, 480, 525)};
    Store.SavePlan(older, U("anna"));
    TTeacherPlan newer = NewTeacherPlan(Company, Anna, AnnaContract, Day(2025, 11, 1));
    newer.Hours[2] = H("6");
    Store.SavePlan(newer, U("anna"));
    // The saved lessons are replaced by rows inserted out of order, so a sorted result can only
    // come from the reader and not from a sort done while saving.
    Exec(U("DELETE FROM nauczyciel_plan_lekcja"));
    for (const char* values : {"3, 480, 525", "1, 535, 580", "1, 480, 525"})
        Exec(U("INSERT INTO nauczyciel_plan_lekcja (id_nauczyciel_plan, dzien, od_minuty, do_minuty) VALUES (%1, %2)").arg(older.Id).arg(U(values)));
    const TTeacherPlans plans = Store.GetPlans(Company, AnnaContract);
    ASSERT_EQ(plans.size(), 2);
    EXPECT_EQ(plans[0].Id, newer.Id);
    // The lessons were written for the older plan only, so the newer one must come back with none:
    // each plan gets just the rows with its own Id.
    EXPECT_TRUE(plans[0].Lessons.isEmpty());
    QStringList lessons;
    // Lesson times are minutes after midnight: 480 reads as 8:00, 525 as 8:45 and 535 as 8:55.
    for (const TTeacherLesson& L : plans[1].Lessons)
        lessons << TeacherDayShortName(L.Day) + u' ' + TeacherLessonText(L);
    EXPECT_EQ(lessons.join(U(", ")), U("pn 8:00-8:45, pn 8:55-9:40, śr 8:00-8:45"));
    TTeacherPlan found;
    // Reading a single plan brings its lessons and daily hours too, not only the header row.
    ASSERT_TRUE(Store.FindPlan(older.Id, found));
    EXPECT_EQ(found.Lessons.size(), 3);
    EXPECT_EQ(found.Hours[1], H("2"));

    // Periods sharing a day with the range: one ending on its first day, one starting on its last.
    TTeacherFreeDay before = Holidays(Day(2026, 1, 5), Day(2026, 1, 18));
    TTeacherFreeDay endsOnFrom = Holidays(Day(2026, 1, 12), Day(2026, 1, 19));
    TTeacherFreeDay startsOnTo = Holidays(Day(2026, 1, 30), Day(2026, 2, 3));
    TTeacherFreeDay after = Holidays(Day(2026, 1, 31), Day(2026, 2, 3));
    // Saved in mixed order, so the result below has to be sorted by first day: 12 January before
    // 30 January.
    for (TTeacherFreeDay* d : {&startsOnTo, &before, &after, &endsOnFrom})
        Store.SaveFreeDay(*d, U("anna"));
    const TTeacherFreeDays days = Store.GetFreeDays(Company, Day(2026, 1, 19), Day(2026, 1, 30));
    ASSERT_EQ(days.size(), 2);
    EXPECT_EQ(days[0].Id, endsOnFrom.Id);
    EXPECT_EQ(days[1].Id, startsOnTo.Id);
    // Without limits all four periods are returned, including the two that the range above left
    // out.
    EXPECT_EQ(Store.GetFreeDays(Company, 0, 0).size(), 4);
    EXPECT_EQ(Store.GetFreeDays(Company + 1, 0, 0).size(), 0);

    // Entries of the range's last day are in it.
    TTeacherEntry lost = NewTeacherEntry(Company, Anna, AnnaContract, Day(2025, 10, 31), TTeacherEntryKind::tekSchoolLost);
    lost.Hours = H("2");
    Store.SaveEntry(lost, U("anna"));
    // The entry is dated 31 October: a range ending that day holds it, and one ending on the 30th
    // does not.
    EXPECT_EQ(Store.GetEntries(Company, Day(2025, 10, 1), Day(2025, 10, 31), 0).size(), 1);
    EXPECT_EQ(Store.GetEntries(Company, Day(2025, 10, 1), Day(2025, 10, 30), 0).size(), 0);
    EXPECT_EQ(Store.GetEntries(Company, 0, 0, ewaContract).size(), 0);
    // An unknown kind written by hand fails the read with its code.
    Exec(U("UPDATE nauczyciel_realizacja SET rodzaj = 5"));
    // Other codes, such as the kind of a period without classes, fall back to a default when
    // unknown. The kind of an entry does not, so a single bad row makes the whole read fail.
    EXPECT_EQ(Refused([&] { Store.GetEntries(Company, 0, 0, 0); }), U("Nieznany rodzaj wpisu realizacji godzin nauczyciela: 5."));
}

TEST_F(TeacherRepositoryTest, ThePayMonthOfAMonthIsTheLatestRowInIt)
{
    // Keeps the default pay month of a new row, which is the next one, and ends in mid-October so
    // that two rows share that month.
    TTeacherContract next = Teacher(Day(2025, 9, 1), Day(2025, 10, 14));
    TTeacherContract same = Teacher(Day(2025, 10, 15));
    same.PayMonth = TTeacherPayMonth::tpmSame;
    // The later row stands first, so taking the last element would give the wrong answer for
    // October.
    const TTeacherContracts rows{same, next};
    // 3 October lies in the first row, but the question concerns the whole month. Both rows touch
    // October, and the one from the 15th starts later, so its offset 0 applies.
    EXPECT_EQ(TTeacherRepository::PayMonthOffsetIn(rows, Day(2025, 10, 3)), 0);
    // Only the first row touches September, so its hours are paid one month later.
    EXPECT_EQ(TTeacherRepository::PayMonthOffsetIn(rows, Day(2025, 9, 30)), 1);
    // -1 says that no row touches the month. It must be kept apart from 0, which means payment in
    // the same month.
    EXPECT_EQ(TTeacherRepository::PayMonthOffsetIn(rows, Day(2025, 8, 31)), -1);
    EXPECT_EQ(TTeacherRepository::PayMonthOffsetIn({}, Day(2025, 10, 3)), -1);
}

TEST_F(TeacherRepositoryTest, TeacherDataStayInTheContractAndDoNotOverlap)
{
    // The contract starts on 1 September, so data from 31 August are one day too early.
    EXPECT_EQ(Refused([&] { TTeacherContract t = Teacher(Day(2025, 8, 31)); Store.SaveTeacher(t, U("anna")); }),
              U("Dane nauczyciela mogą obowiązywać od dnia rozpoczęcia umowy (01.09.2025)."));
    const qint32 ending = AddContract(Anna, {U("UP/3/2025"), U("2025-09-01"), U("2026-06-30")});
    // The contract ends on 30 June 2026, so an end of 1 July is one day too late.
    EXPECT_EQ(Refused([&] { TTeacherContract t = Teacher(Day(2025, 9, 1), Day(2026, 7, 1), ending); Store.SaveTeacher(t, U("anna")); }),
              U("Dane nauczyciela mogą obowiązywać najpóźniej do końca umowy (30.06.2026)."));
    // An open end is accepted even though the contract has one; only a date actually given is held
    // against it. PersonId was 0 before the save and now holds the contract's person.
    const TTeacherContract open = SavedTeacher(Day(2025, 9, 1), 0, ending);
    EXPECT_GT(open.Id, 0);
    EXPECT_EQ(open.PersonId, Anna);

    // Starts on the same day as the row saved just above but belongs to another contract, so the
    // two do not count as overlapping.
    const TTeacherContract first = SavedTeacher(Day(2025, 9, 1), Day(2025, 12, 31));
    // One shared day, 31 December, is already an overlap. The row from 1 January below passes, so
    // successive rows must meet without sharing a day.
    EXPECT_EQ(Refused([&] { TTeacherContract t = Teacher(Day(2025, 12, 31)); Store.SaveTeacher(t, U("anna")); }),
              U("Dane nauczyciela tej umowy od 01.09.2025 już obowiązują w tym okresie - zakończ je dniem przed nowymi danymi (zmiana "
                "warunków od dnia)."));
    TTeacherContract second = SavedTeacher(Day(2026, 1, 1));
    EXPECT_GT(second.Id, first.Id);

    // Another company's contract, or a person other than the contract's.
    const qint32 otherCompany = Db.AddCompany(U("Inna szkoła"), U("7740001454"));
    const qint32 stranger = AddPerson(U("Obca"), U("Ola"), otherCompany);
    const qint32 foreign = AddContract(stranger, {U("UP/9/2025"), U("2025-09-01")}, otherCompany);
    // One text covers both cases, a contract of another company and a person who does not match
    // the contract. The plan further down meets the same check.
    const QString wrong = U("Wybierz umowę o pracę nauczyciela z firmy.");
    EXPECT_EQ(Refused([&] { TTeacherContract t = Teacher(Day(2025, 9, 1), 0, foreign); Store.SaveTeacher(t, U("anna")); }), wrong);
    // The contract is Anna's, so only the person is wrong. A person of 0 would have been filled
    // in; a different one is refused and not overwritten.
    EXPECT_EQ(Refused([&] {
                  TTeacherContract t = Teacher(Day(2025, 9, 1));
                  t.PersonId = stranger;
                  Store.SaveTeacher(t, U("anna"));
              }),
              wrong);
    // The plan has valid hours, so the refusal comes from the contract alone.
    EXPECT_EQ(Refused([&] {
                  TTeacherPlan p = NewTeacherPlan(Company, 0, foreign, Day(2025, 9, 1));
                  p.Hours[1] = H("4");
                  Store.SavePlan(p, U("anna"));
              }),
              wrong);
    // Teacher data are not moved to another contract.
    second.ContractId = ending;
    // Data from 2027 lie beyond the end of the contract on 30 June 2026. The row is also being
    // moved to that contract, yet the message speaks of the end date, so the contract bounds are
    // checked before the move.
    second.DateFrom = Day(2027, 1, 1);
    second.DateTo = 0;
    EXPECT_EQ(Refused([&] { Store.SaveTeacher(second, U("anna")); }),
              U("Dane nauczyciela mogą obowiązywać najpóźniej do końca umowy (30.06.2026)."));
    // A new contract without an end and without rows: the bounds and the overlap check have
    // nothing to object to, which leaves only the ban on moving.
    second.ContractId = AddContract(Anna, {U("UP/4/2025"), U("2025-09-01")});
    EXPECT_EQ(Refused([&] { Store.SaveTeacher(second, U("anna")); }),
              U("Danych nauczyciela nie można przenieść do innej umowy - usuń je i dodaj nowe."));
    // Validation comes after the contract check, and the hours are stored to two places.
    TTeacherContract bad = Teacher(Day(2027, 1, 1), 0, second.ContractId);
    // A base load of 0 is below the lowest allowed value of 1. The row fits its contract, so the
    // refusal now comes from the validation.
    bad.BasePensum = H("0");
    EXPECT_EQ(Refused([&] { Store.SaveTeacher(bad, U("anna")); }),
              U("Podaj tygodniowy obowiązkowy wymiar zajęć z tabeli albo ustalony przez organ prowadzący (od 1 do 40 godz.)."));
    // Halves are rounded up: 17.125 becomes 17.13 and 6000.005 becomes 6000.01, while rounding to
    // the even digit would give 17.12 and 6000.00. The load has no change set, so Pensum follows
    // the rounded base load.
    bad.BasePensum = H("17.125");
    bad.BasicSalary = H("6000.005");
    Store.SaveTeacher(bad, U("anna"));
    EXPECT_EQ(bad.Pensum, H("17.13"));
    EXPECT_EQ(bad.BasicSalary, H("6000.01"));
}

TEST_F(TeacherRepositoryTest, ApprovedMonthsRefuseAChangeUnderTheOldAndTheNewPayMonth)
{
    TTeacherContract t = SavedTeacher(Day(2025, 9, 1)); // paid in arrears
    // The last argument puts the list in the approved state; further down the test sets stan to 1
    // to open it again.
    const qint32 october = AddPayroll(U("LP/10/2025"), 2025, 10, U("2025-10-31"), 2);
    ItemOn(october, AnnaContract);
    // The October list pays September's hours: a change to the same month is refused by the old setting.
    TTeacherContract toSame = t;
    toSame.PayMonth = TTeacherPayMonth::tpmSame;
    EXPECT_EQ(Refused([&] { Store.SaveTeacher(toSame, U("anna")); }),
              U("Godziny nauczyciela za wrzesień 2025 są rozliczone na zatwierdzonej liście płac LP/10/2025 za październik 2025 - najpierw "
                "cofnij zatwierdzenie listy."));
    // Deleting meets the same check as saving, with the pay month of the stored row: removing it
    // would take away the basis of September's hours, already paid in October.
    EXPECT_EQ(Refused([&] { Store.DeleteTeacher(t.Id); }),
              U("Godziny nauczyciela za wrzesień 2025 są rozliczone na zatwierdzonej liście płac LP/10/2025 za październik 2025 - najpierw "
                "cofnij zatwierdzenie listy."));
    // The last day of September still belongs to the October list, because what counts is the
    // month of the entry moved by the offset of the row in force.
    TTeacherEntry september = NewTeacherEntry(Company, Anna, AnnaContract, Day(2025, 9, 30), TTeacherEntryKind::tekTeacherLost);
    september.Hours = H("1");
    EXPECT_FALSE(Refused([&] { Store.SaveEntry(september, U("anna")); }).isEmpty());
    // October's own hours are paid in November: still open.
    TTeacherEntry octoberEntry = september;
    // Just one day later, but now the hours fall on the November list, which does not exist, so
    // nothing holds the save back.
    octoberEntry.Date = Day(2025, 10, 1);
    Store.SaveEntry(octoberEntry, U("anna"));
    EXPECT_EQ(Rows("nauczyciel_realizacja"), U("1"));
    // Deleting is allowed too while the month is open, and it leaves no entry behind for the
    // second half of the test.
    Store.DeleteEntry(octoberEntry.Id);

    // Only the September list approved: the old setting pays nothing on it, the new one pays September.
    Exec(U("UPDATE lista_plac SET stan = 1 WHERE id = %1").arg(october));
    const qint32 sept = AddPayroll(U("LP/9/2025"), 2025, 9, U("2025-09-30"), 2);
    ItemOn(sept, AnnaContract);
    // The copy carries the version of the stored row, so the refusal below is due to the approved
    // month and not to a stale copy.
    toSame.Version = t.Version;
    EXPECT_EQ(Refused([&] { Store.SaveTeacher(toSame, U("anna")); }),
              U("Godziny nauczyciela za wrzesień 2025 są rozliczone na zatwierdzonej liście płac LP/9/2025 za wrzesień 2025 - najpierw "
                "cofnij zatwierdzenie listy."));
    // A change of the notes keeps payment in the next month. September's hours then belong to the
    // October list, open by now, so the approved September list does not stand in the way.
    t.Notes = U("bez zmiany wypłaty");
    Store.SaveTeacher(t, U("anna"));
    EXPECT_EQ(t.Notes, U("bez zmiany wypłaty"));
    EXPECT_EQ(t.PayMonth, TTeacherPayMonth::tpmNext);
}

TEST_F(TeacherRepositoryTest, EntriesAndSubstitutionsFollowTheirRules)
{
    TTeacherContract t = SavedTeacher(Day(2025, 9, 1));
    // One day before the teacher row begins. The contract has no teacher data on that day, so
    // there is nothing to settle the hours by.
    TTeacherEntry early = NewTeacherEntry(Company, Anna, AnnaContract, Day(2025, 8, 31), TTeacherEntryKind::tekSchoolLost);
    early.Hours = H("1");
    EXPECT_EQ(Refused([&] { Store.SaveEntry(early, U("anna")); }),
              U("Umowa nie ma danych nauczyciela w dniu 31.08.2025 - najpierw je wpisz (zakładka Nauczyciele)."));

    // Work during the holidays needs a period of the holiday kind on that day. The reason is set
    // on purpose, to see further down that the save clears it.
    TTeacherEntry work = NewTeacherEntry(Company, Anna, AnnaContract, Day(2026, 1, 20), TTeacherEntryKind::tekHolidayWork);
    work.Hours = H("6");
    work.Reason = TTeacherLostReason::tlrExam;
    EXPECT_EQ(Refused([&] { Store.SaveEntry(work, U("anna")); }),
              U("Dzień 20.01.2026 nie przypada w ferie - wpisz ferie na zakładce Dni bez zajęć (rodzaj „ferie”)."));
    // The period covers 20 January but is a break and not holidays, so the work is still refused:
    // the kind decides, not the dates alone.
    TTeacherFreeDay brk = Holidays(Day(2026, 1, 19), Day(2026, 1, 30), TTeacherFreeDayKind::fdkBreak);
    Store.SaveFreeDay(brk, U("anna"));
    EXPECT_FALSE(Refused([&] { Store.SaveEntry(work, U("anna")); }).isEmpty());
    // The record got its Id and version from the first save, so this changes the same period
    // instead of adding a second one.
    brk.Kind = TTeacherFreeDayKind::fdkHolidays;
    Store.SaveFreeDay(brk, U("anna"));
    Store.SaveEntry(work, U("anna"));
    // The reason was tlrExam before the save. It is cleared for this kind of entry, and the
    // caller's record shows the change.
    EXPECT_EQ(work.Reason, TTeacherLostReason::tlrNone);
    // A head post with a reduced load takes 35 days of leave: no holiday work, even in the holidays.
    t.PensumChange = TTeacherPensumChange::tpcReduced;
    // 5 hours are below the base load of 18 and the basis is given, so the reduced load passes the
    // validation of teacher data.
    t.Pensum = H("5");
    t.ChangeBasis = U("dyrektor szkoły");
    Store.SaveTeacher(t, U("anna"));
    TTeacherEntry headWork = work;
    // With Id 0 the copy is a new entry. The day set next is still within the holidays, so only
    // the post can be the reason for the refusal.
    headWork.Id = 0;
    headWork.Date = Day(2026, 1, 21);
    EXPECT_EQ(Refused([&] { Store.SaveEntry(headWork, U("anna")); }),
              U("Pracę w czasie ferii (art. 64 ust. 2 KN) wpisuje się nauczycielowi szkoły z feriami - szkoła bez ferii i stanowiska "
                "kierownicze mają urlop 35 dni roboczych."));

    TTeacherSubstitution self = Substitution(Day(2025, 10, 6));
    self.AbsentPersonId = Anna;
    EXPECT_EQ(Refused([&] { Store.SaveSubstitution(self, U("anna")); }), U("Nauczyciel nie może zastępować samego siebie."));
    TTeacherSubstitution plain = Substitution(Day(2025, 10, 6));
    // Trimmed on saving, and the record handed in shows the trimmed name as well.
    plain.AbsentName = U("  Kowalska Ewa ");
    Store.SaveSubstitution(plain, U("anna"));
    EXPECT_EQ(plain.AbsentName, U("Kowalska Ewa"));
    // COALESCE turns NULL into a visible word. An absent person or a time that was not given must
    // be stored as NULL; a stored 0 would show as "0" here.
    EXPECT_EQ(Scalar(U("SELECT COALESCE(id_umowa_wykonawca_nieobecny, 'NULL') || ' ' || COALESCE(od_minuty, 'NULL') || ' ' || "
                       "COALESCE(do_minuty, 'NULL') FROM nauczyciel_zastepstwo")),
              U("NULL NULL NULL"));
    plain.StartMinute = 600;
    plain.EndMinute = 645;
    plain.AbsentPersonId = AddPerson(U("Kowalska"), U("Ewa"));
    Store.SaveSubstitution(plain, U("anna"));
    // No COALESCE this time: in SQL a NULL makes the whole joined text NULL, so the comparison
    // holds only if all three columns were written.
    EXPECT_EQ(Scalar(U("SELECT id_umowa_wykonawca_nieobecny || ' ' || od_minuty || ' ' || do_minuty FROM nauczyciel_zastepstwo")),
              QStringLiteral("%1 600 645").arg(plain.AbsentPersonId));
    EXPECT_EQ(TeacherSubstitutionTimeText(plain), U("10:00-10:45"));
}

TEST_F(TeacherRepositoryTest, APeriodWithoutClassesRecalculatesEachTeacherOnce)
{
    // Two rows that meet at the turn of the year. The period used below crosses that day, so going
    // through rows instead of persons would recalculate Anna twice.
    SavedTeacher(Day(2025, 9, 1), Day(2025, 12, 31));
    SavedTeacher(Day(2026, 1, 1));
    const qint32 ewa = AddPerson(U("Kowalska"), U("Ewa"));
    const qint32 ewaContract = AddContract(ewa, {U("UP/2/2025"), U("2025-09-01")});
    SavedTeacher(Day(2025, 9, 1), 0, ewaContract);
    const qint32 piotr = AddPerson(U("Zieliński"), U("Piotr"));
    const qint32 piotrContract = AddContract(piotr, {U("UP/3/2025"), U("2025-09-01")});
    SavedTeacher(Day(2025, 9, 1), Day(2025, 10, 31), piotrContract);
    // Hours are paid in the next month by default, so the December days of the period are settled
    // on this list. All three teachers get an item on it, and whoever is left out is left out
    // because of the dates.
    const qint32 january = AddPayroll(U("LP/1/2026"), 2026, 1, U("2026-01-31"));
    for (const qint32 contract : {AnnaContract, ewaContract, piotrContract})
        ItemOn(january, contract);

    QStringList seen;
    // The lambda writes to seen, which is declared earlier and therefore outlives the recorder. It
    // returns no components, so it watches the recalculation without adding anything to the pay.
    const TRecorderScope recorder([&](TPayrollRepository&, const TPayrollItem& AItem, const TEmploymentContract&, bool) {
        seen << QString::number(AItem.PersonId);
        return TPayComponents();
    });
    // Anna's two rows both overlap the period; Piotr's ended before it.
    TTeacherFreeDay winter = Holidays(Day(2025, 12, 29), Day(2026, 1, 9));
    Store.SaveFreeDay(winter, U("anna"));
    // The order of the recalculation is not part of the rule. Both lists are sorted as text, so
    // they agree whatever the Ids are.
    seen.sort();
    QStringList expected{QString::number(Anna), QString::number(ewa)};
    expected.sort();
    EXPECT_EQ(seen, expected);
    // Emptied so that only the recalculations caused by the deletion are counted; taking the
    // period away must reach the same persons as adding it.
    seen.clear();
    Store.DeleteFreeDay(winter.Id);
    seen.sort();
    EXPECT_EQ(seen, expected);
}

TEST_F(TeacherRepositoryTest, StaleCopiesAndMissingRightsAreRefused)
{
    const TTeacherContract saved = SavedTeacher(Day(2025, 9, 1));
    // Two copies with the same version stand for two open windows. The first save raises the
    // stored version by one, so the other copy no longer matches it.
    TTeacherContract mine = saved;
    TTeacherContract theirs = saved;
    theirs.Notes = U("ich");
    Store.SaveTeacher(theirs, U("ewa"));
    EXPECT_EQ(theirs.Version, saved.Version + 1);
    EXPECT_EQ(theirs.ModifiedBy, U("ewa"));
    mine.Notes = U("moje");
    EXPECT_EQ(MessageOf<EPayrollConflictError>([&] { Store.SaveTeacher(mine, U("anna")); }),
              U("Zapis został zmieniony w międzyczasie (inne okno lub stanowisko) - zmian nie zapisano. Wczytaj go ponownie."));
    // A refused save leaves the caller's record as it was, so the user's text is not lost.
    EXPECT_EQ(mine.Notes, U("moje"));
    TTeacherFreeDay day = Holidays(Day(2026, 1, 19), Day(2026, 1, 30));
    Store.SaveFreeDay(day, U("anna"));
    Store.DeleteFreeDay(day.Id);
    // Deleting a period that is already gone passes quietly, while saving it afterwards reports
    // that it was not found instead of adding it anew.
    Store.DeleteFreeDay(day.Id);
    EXPECT_EQ(Refused([&] { Store.SaveFreeDay(day, U("anna")); }), U("Nie znaleziono dni bez zajęć - mogły zostać usunięte."));

    // Viewing and adding only. The new period below goes through, and the attempts after it need a
    // right that this user lacks.
    SignInWith({U("EMPLOYMENT_CONTRACTS:podglad"), U("EMPLOYMENT_CONTRACTS:dodawanie")});
    TTeacherFreeDay added = Holidays(Day(2026, 2, 2), Day(2026, 2, 6));
    Store.SaveFreeDay(added, U("anna"));
    // The edits use current copies, so they cannot fail as stale. No plan, entry or substitution
    // exists in this test, yet deleting Id 1 is refused for lack of the right, so the right is
    // checked before the row is looked up.
    const struct {
        const char* Case;
        std::function<void()> Write;
        TUserPermission Right;
    } refused[] = {
        {"edit teacher data", [&] { TTeacherContract t = theirs; Store.SaveTeacher(t, U("anna")); }, TUserPermission::upEdit},
        {"edit a period", [&] { TTeacherFreeDay d = added; Store.SaveFreeDay(d, U("anna")); }, TUserPermission::upEdit},
        {"delete teacher data", [&] { Store.DeleteTeacher(saved.Id); }, TUserPermission::upDelete},
        {"delete a plan", [&] { Store.DeletePlan(1); }, TUserPermission::upDelete},
        {"delete a period", [&] { Store.DeleteFreeDay(added.Id); }, TUserPermission::upDelete},
        {"delete an entry", [&] { Store.DeleteEntry(1); }, TUserPermission::upDelete},
        {"delete a substitution", [&] { Store.DeleteSubstitution(1); }, TUserPermission::upDelete},
    };
    for (const auto& w : refused)
        EXPECT_EQ(Refused(w.Write), NoPermissionMessage(w.Right)) << w.Case;
    SignInWith({U("EMPLOYMENT_CONTRACTS:podglad")});
    TTeacherSubstitution s = Substitution(Day(2025, 10, 6));
    EXPECT_EQ(Refused([&] { Store.SaveSubstitution(s, U("anna")); }), NoPermissionMessage(TUserPermission::upAdd));
    // No substitution, one period and one teacher row: the refused writes left nothing behind and
    // removed nothing.
    EXPECT_EQ(Rows("nauczyciel_zastepstwo") + Rows("nauczyciel_dzien_bez_zajec") + Rows("nauczyciel_umowa"), U("011"));
    EXPECT_EQ(Store.GetTeachers(Company, 0).size(), 1); // reads check nothing
}

TEST_F(TeacherRepositoryTest, WarningsAndThePersonUsage)
{
    SavedTeacher(Day(2025, 9, 1));
    TTeacherPlan plan = NewTeacherPlan(Company, Anna, AnnaContract, Day(2025, 9, 1));
    plan.Hours[1] = H("1");
    plan.Lessons = {NewTeacherLesson(1, 480, 525)};
    Store.SavePlan(plan, U("anna"));

    // Monday 3 November 2025 in the lesson; Tuesday 11 November, a public holiday, has the same lesson only by weekday.
    TTeacherSubstitution inLesson = Substitution(Day(2025, 11, 3));
    // 8:20 to 9:05 shares 25 minutes with the lesson from 8:00 to 8:45.
    inLesson.StartMinute = 500;
    inLesson.EndMinute = 545;
    EXPECT_TRUE(Store.SubstitutionWarning(inLesson).startsWith(U("Doraźne zastępstwo 03.11.2025 8:20-9:05 w czasie zaplanowanych zajęć")));
    TTeacherPlan mondayOff = plan;
    // Id 0 turns the copy into a second plan, in force from 10 November, whose only lesson is on
    // Tuesday.
    mondayOff.Id = 0;
    mondayOff.DateFrom = Day(2025, 11, 10);
    mondayOff.Lessons = {NewTeacherLesson(2, 480, 525)};
    // The hours copied from the first plan are cleared first; otherwise Monday's hour would stay
    // although its lesson has gone.
    mondayOff.Hours = {};
    mondayOff.Hours[2] = H("1");
    Store.SavePlan(mondayOff, U("anna"));
    TTeacherSubstitution holiday = inLesson;
    holiday.Date = Day(2025, 11, 11);
    EXPECT_EQ(Store.SubstitutionWarning(holiday), QString());
    // Again a Tuesday under the same plan but not a holiday. The warning returns, which proves
    // that the holiday, and not the plan, silenced it on the 11th.
    holiday.Date = Day(2025, 11, 18);
    EXPECT_FALSE(Store.SubstitutionWarning(holiday).isEmpty());
    // A single day of the school's free days on the same date silences the warning as well.
    TTeacherFreeDay free = Holidays(Day(2025, 11, 18), Day(2025, 11, 18), TTeacherFreeDayKind::fdkSchoolFree);
    Store.SaveFreeDay(free, U("anna"));
    EXPECT_EQ(Store.SubstitutionWarning(holiday), QString());
    TTeacherSubstitution beforePlans = inLesson;
    // Also a Monday, but a week before the first plan begins: without a plan in force there are no
    // lessons to collide with.
    beforePlans.Date = Day(2025, 8, 25);
    EXPECT_EQ(Store.SubstitutionWarning(beforePlans), QString());

    // Without a consent table the parental warning says nothing; the hr library's own tests cover its text.
    if (!TableExists(Db.Connection(), QStringLiteral("pracownik_zgoda"))) {
        EXPECT_EQ(Store.ExtraHoursConsentWarning(Anna, Day(2025, 11, 3)), QString());
    }

    TDbConnection& c = Db.Connection();
    const qint32 planOnly = AddPerson(U("Kowalska"), U("Ewa"));
    const qint32 planOnlyContract = AddContract(planOnly, {U("UP/2/2025"), U("2025-09-01")});
    SavedTeacher(Day(2025, 9, 1), 0, planOnlyContract);
    TTeacherPlan ewaPlan = NewTeacherPlan(Company, planOnly, planOnlyContract, Day(2025, 9, 1));
    ewaPlan.Hours[1] = H("6");
    Store.SavePlan(ewaPlan, U("anna"));
    // Removed by plain SQL, so the plan stays without its teacher row. The usage text then names
    // the plan alone, while Anna's names both kinds of data.
    Exec(U("DELETE FROM nauczyciel_umowa WHERE id_umowa_wykonawca = %1").arg(planOnly));
    EXPECT_EQ(TTeacherRepository::PersonUsage(c, planOnly), U("dane nauczyciela (plan zajęć)"));
    EXPECT_EQ(TTeacherRepository::PersonUsage(c, Anna), U("dane nauczyciela (wymiar zajęć, plan zajęć)"));
    // Empty means that the person has no teacher data.
    EXPECT_EQ(TTeacherRepository::PersonUsage(c, AddPerson(U("Nowa"), U("Ola"))), QString());
    RegisterTeacherModule();
    bool registered = false;
    // The list of checks is shared with other modules, so the loop looks for the name at any
    // position. It also runs the check, to prove that the entry leads to the teachers' own answer.
    for (const TContractPersonUsageCheckItem& item : TCivilContractRepository::PersonUsageChecks())
        registered = registered || (item.Name == U("Nauczyciele") && item.Check(c, planOnly) == U("dane nauczyciela (plan zajęć)"));
    EXPECT_TRUE(registered);
    // Reached even if the expectation above fails, because EXPECT does not stop the test, so the
    // registration does not leak into other tests.
    UnregisterTeacherModule();
    for (const TContractPersonUsageCheckItem& item : TCivilContractRepository::PersonUsageChecks())
        EXPECT_NE(item.Name, U("Nauczyciele"));
}
