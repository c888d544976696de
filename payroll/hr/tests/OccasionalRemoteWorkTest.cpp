// The occasional remote work register: its step, the rules of a save in their order, the yearly limit over
// the stored entries, the contracts a period must lie in, the list order, the days of a year and the rights.

#include "payroll/hr/tests/ParentalTestSupport.h"
#include "payroll/hr/uOccasionalRemoteWork.h"

#include "db/uDbMigrations.h"
#include "platform/data/DbConnection.h"
#include "platform/testing/MessageOf.h"
#include "users/uUsers.h"

#include <functional>

namespace {

// Gives each test one employee with an open-ended contract from the start of 2024, so entries in
// 2025 and 2026 pass the contract rule unless a test uses someone else. The helpers build an
// entry, save it or return the text of its refusal.
class OccasionalRemoteWorkTest : public TParentalStoreTest {
protected:
    OccasionalRemoteWorkTest()
    {
        Anna = AddWoman(QStringLiteral("Nowak"), QStringLiteral("Anna"));
        AddContract(Anna, {QStringLiteral("UP/1/2024"), QStringLiteral("2024-01-01")});
    }

    // Builds an entry without storing it. A person of 0 means Anna, and the days are set apart
    // from the dates because a period may hold fewer remote days than calendar days.
    TRemoteWorkEntry Entry(TDateTime AFrom, TDateTime ATo, int ADays, qint32 APerson = 0)
    {
        TRemoteWorkEntry e = NewRemoteWorkEntry(Company, APerson ? APerson : Anna, AFrom, ATo);
        e.Days = ADays;
        return e;
    }
    // SaveEntry fills in the entry it is given, so the returned copy carries the new id. A refusal
    // isn't caught here and fails the test.
    TRemoteWorkEntry Saved(TDateTime AFrom, TDateTime ATo, int ADays, qint32 APerson = 0)
    {
        TRemoteWorkEntry e = Entry(AFrom, ATo, ADays, APerson);
        Work.SaveEntry(e, QStringLiteral("anna"));
        return e;
    }
    // Empty text means the entry was accepted, and then it stays in the table. Later checks in the
    // same test must count it towards the limit and the overlaps. The entry is passed by value, so
    // the caller's copy gets no id.
    QString SaveError(TRemoteWorkEntry AEntry) { return MessageOf<EPayrollError>([&] { Work.SaveEntry(AEntry, QStringLiteral("anna")); }); }
    QString Rows() { return Scalar(QStringLiteral("SELECT COUNT(*) FROM praca_zdalna_okazjonalna")); }

    qint32 Anna = 0;
    // Uses the fixture's Repo, which belongs to the base class and so is built before this member
    // and destroyed after it.
    TOccasionalRemoteWorkRepository Work{&Repo};
};

TEST_F(OccasionalRemoteWorkTest, TheStepIsRecordedOnceAndTheTableRefusesNoDays)
{
    // The schema already exists, as the constructor has added people to it. Running it again must
    // not record step 41 twice, hence the expected count of 1.
    Repo.CreateSchema();
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) || ':' || MAX(opis) FROM wersja_bazy WHERE modul = 'Place' AND wersja = 41")),
              QStringLiteral("1:Pelvan i płace: praca zdalna okazjonalna (art. 67³³ KP)"));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT GROUP_CONCAT(name, ',') FROM pragma_table_info('praca_zdalna_okazjonalna')")),
              QStringLiteral("id,id_firma,id_umowa_wykonawca,data_od,data_do,dni,data_wniosku,uwagi,utworzyl,data_utworzenia,zmienil,"
                             "data_modyfikacji"));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'ix_praca_zdalna_osoba'")),
              QStringLiteral("CREATE INDEX ix_praca_zdalna_osoba ON praca_zdalna_okazjonalna (id_umowa_wykonawca)"));
    // Goes around the repository, whose own rules would refuse 0 days first, so that the table's
    // constraint is what answers.
    const QString insert = QStringLiteral("INSERT INTO praca_zdalna_okazjonalna (id_firma, id_umowa_wykonawca, data_od, data_do, dni) "
                                          "VALUES (%1, %2, '2025-03-03 00:00:00.000', '2025-03-03 00:00:00.000', %3)");
    try {
        Exec(insert.arg(Company).arg(Anna).arg(0));
        ADD_FAILURE() << "0 days stored";
    } catch (const EDatabaseError& e) {
        // The constraint's name may be in the engine's text or in the message, so both are
        // searched. Looking for the name rules out a failure for some other reason.
        EXPECT_TRUE((e.EngineText() + e.Message()).contains(QStringLiteral("ck_praca_zdalna_dni"))) << e.EngineText().toStdString();
    }
    // The same statement with 1 day goes in, so the refusal above was about the number of days and
    // not about the ids or dates.
    Exec(insert.arg(Company).arg(Anna).arg(1));
    EXPECT_EQ(Rows(), QStringLiteral("1"));
}

TEST_F(OccasionalRemoteWorkTest, BeforeTheStepEverythingReadsEmpty)
{
    // Imitates a database that hasn't had the step yet. Reading should then give nothing instead
    // of failing on a missing table.
    Exec(QStringLiteral("DROP TABLE praca_zdalna_okazjonalna"));
    // What is remembered about existing tables has to be dropped too, or the repository could
    // still take the table for present.
    TDbTableCache::Forget(Db.Connection());
    EXPECT_TRUE(Work.GetEntries(Company, 0).isEmpty());
    TRemoteWorkEntry e;
    EXPECT_FALSE(Work.FindEntry(1, e));
    EXPECT_EQ(Work.DaysIn(Anna, Day(1, 1), Day(12, 31)), 0);
    EXPECT_EQ(TOccasionalRemoteWorkRepository::PersonUsage(Db.Connection(), Anna), QString());
    // Deleting answers as for an entry that is gone, not with a database error.
    EXPECT_EQ(MessageOf<EPayrollError>([&] { Work.DeleteEntry(1); }), QStringLiteral("Nie znaleziono wpisu pracy zdalnej - mógł zostać usunięty."));
}

TEST_F(OccasionalRemoteWorkTest, AnEntryBreakingARuleIsRefusedWithTheFirstRulesMessage)
{
    // Someone who exists but works for a second company, to separate "no such person" from "not of
    // this company".
    const qint32 other = AddWoman(QStringLiteral("Lis"), QStringLiteral("Ewa"), Db.AddCompany(QStringLiteral("Druga"), QStringLiteral("7740001454")));
    const QString notes500 = QStringLiteral("  ") + QString(500, u'x') + QStringLiteral("  ");
    // Each case takes a valid one-day entry and breaks it in one way. "25 days in one" stretches
    // the period to 3-31 March, 29 calendar days, so 25 fits the period and just the yearly limit
    // can refuse it; 24 in the same period passes. For a single day the permitted range is 1-1.
    const struct {
        const char* Case;
        std::function<void(TRemoteWorkEntry&)> Change;
        QString Message; // empty: saved
    } cases[] = {
        {"no person", [](TRemoteWorkEntry& e) { e.PersonId = 0; }, QStringLiteral("Wybierz pracownika.")},
        {"no last day", [](TRemoteWorkEntry& e) { e.DateTo = 0; }, QStringLiteral("Podaj pierwszy i ostatni dzień pracy zdalnej.")},
        {"last before first", [&](TRemoteWorkEntry& e) { e.DateTo = Day(3, 2); },
         QStringLiteral("Ostatni dzień pracy zdalnej jest wcześniejszy niż pierwszy.")},
        {"over the year's end", [&](TRemoteWorkEntry& e) { e.DateFrom = Day(12, 28); e.DateTo = Day(1, 3, 2026); e.Days = 3; },
         QStringLiteral("Okres pracy zdalnej okazjonalnej wpisuje się w jednym roku kalendarzowym (limit 24 dni w roku) - podziel go na dwa wpisy.")},
        {"two days in one", [](TRemoteWorkEntry& e) { e.Days = 2; }, QStringLiteral("Dni pracy zdalnej w okresie: 1-1.")},
        {"no days", [](TRemoteWorkEntry& e) { e.Days = 0; }, QStringLiteral("Dni pracy zdalnej w okresie: 1-1.")},
        {"25 days in one", [&](TRemoteWorkEntry& e) { e.DateTo = Day(3, 31); e.Days = 25; },
         QStringLiteral("Praca zdalna okazjonalna: najwyżej 24 dni w roku kalendarzowym (art. 67³³ § 1 KP).")},
        {"501 characters of notes", [](TRemoteWorkEntry& e) { e.Notes = QString(501, u'x'); }, QStringLiteral("Uwagi: najwyżej 500 znaków.")},
        {"no such company", [](TRemoteWorkEntry& e) { e.CompanyId = 999; }, QStringLiteral("Nie znaleziono firmy (id 999).")},
        {"a person of another company", [&](TRemoteWorkEntry& e) { e.PersonId = other; }, QStringLiteral("Wybierz pracownika firmy.")},
        {"a stored entry that is not there", [](TRemoteWorkEntry& e) { e.Id = 4321; },
         QStringLiteral("Nie znaleziono wpisu pracy zdalnej - mógł zostać usunięty.")},
        {"24 days in one", [&](TRemoteWorkEntry& e) { e.DateTo = Day(3, 31); e.Days = 24; }, {}},
    };
    for (const auto& c : cases) {
        // Built afresh for each case, so no change carries over to the next one.
        TRemoteWorkEntry e = Entry(Day(3, 3), Day(3, 3), 1);
        c.Change(e);
        EXPECT_EQ(SaveError(e), c.Message) << c.Case;
    }
    // The one row is the accepted case with 24 days. The refused ones stored nothing.
    EXPECT_EQ(Rows(), QStringLiteral("1"));
    // Notes are trimmed before they are measured.
    TRemoteWorkEntry e = Entry(Day(4, 1), Day(4, 1), 0);
    // With 0 days the entry is refused for its days, so the long notes don't hide that rule. With
    // 1 day it passes: 504 characters as typed are 500 after trimming.
    e.Days = 0;
    e.Notes = notes500;
    EXPECT_EQ(ValidateRemoteWorkEntry(e), QStringLiteral("Dni pracy zdalnej w okresie: 1-1."));
    e.Days = 1;
    EXPECT_EQ(ValidateRemoteWorkEntry(e), QString());
}

TEST_F(OccasionalRemoteWorkTest, TheYearsLimitAndTheOverlapsCountTheOtherStoredEntries)
{
    // 20 days here and 3 in March make 23 of the 24 allowed, so one more day still fits and the
    // next refusals can be told apart.
    Saved(Day(6, 2), Day(6, 27), 20);
    const TRemoteWorkEntry march = Saved(Day(3, 10), Day(3, 12), 3);
    // 23 + 5 = 28. The message gives the total that the save would lead to, not the days left.
    EXPECT_EQ(SaveError(Entry(Day(9, 1), Day(9, 5), 5)),
              QStringLiteral("Praca zdalna okazjonalna w 2025 r.: najwyżej 24 dni (art. 67³³ § 1 KP) - z tym wpisem byłoby 28 dni."));
    // One shared day is enough for an overlap, at the end of the stored period here and at its
    // start in the next check. Both entries add 1 day, which keeps them within the limit, so the
    // overlap must be what refuses them.
    EXPECT_EQ(SaveError(Entry(Day(3, 12), Day(3, 12), 1)), QStringLiteral("Okres nakłada się na wpisaną pracę zdalną 10.03.2025 - 12.03.2025."));
    EXPECT_EQ(SaveError(Entry(Day(3, 7), Day(3, 10), 1)), QStringLiteral("Okres nakłada się na wpisaną pracę zdalną 10.03.2025 - 12.03.2025."));

    // Its own days and period are left out when an entry is saved again, so unchanged it passes.
    TRemoteWorkEntry again = march;
    // If the stored copy were counted as well, the sum would be 20 + 3 + 3 = 26 and an unchanged
    // entry could not be saved.
    Work.SaveEntry(again, QStringLiteral("ewa"));
    // Lowering March to 2 days brings the year to 22, and the new figure must be used at once: 22
    // + 3 = 25 is refused below.
    again.Days = 2;
    Work.SaveEntry(again, QStringLiteral("ewa"));
    EXPECT_EQ(SaveError(Entry(Day(9, 1), Day(9, 5), 3)),
              QStringLiteral("Praca zdalna okazjonalna w 2025 r.: najwyżej 24 dni (art. 67³³ § 1 KP) - z tym wpisem byłoby 25 dni."));
    // Accepted, so the year now stands at 23. The next entry of 1 day reaches exactly 24, which is
    // still allowed.
    EXPECT_EQ(SaveError(Entry(Day(3, 13), Day(3, 13), 1)), QString()) << "the day after another entry ends";
    EXPECT_EQ(SaveError(Entry(Day(9, 1), Day(9, 5), 1)), QString()) << "24 in the year";
    // Another year starts from nothing; the year's end splits into two entries.
    EXPECT_EQ(SaveError(Entry(Day(12, 29), Day(12, 31), 3, 0)),
              QStringLiteral("Praca zdalna okazjonalna w 2025 r.: najwyżej 24 dni (art. 67³³ § 1 KP) - z tym wpisem byłoby 27 dni."));
    // The year of the entry decides which limit applies, so the full 2025 doesn't block January
    // 2026.
    EXPECT_EQ(SaveError(Entry(Day(1, 2, 2026), Day(1, 3, 2026), 1)), QString());

    // An entry given by the id of another person's entry is not found.
    const qint32 jan = AddMan(QStringLiteral("Lis"), QStringLiteral("Jan"));
    AddContract(jan, {QStringLiteral("UP/2/2025"), QStringLiteral("2025-01-01")});
    // Carries Jan's person with the id of Anna's entry. Without a check of the owner, this save
    // would move or overwrite her entry.
    TRemoteWorkEntry foreign = Entry(Day(3, 10), Day(3, 12), 3, jan);
    foreign.Id = march.Id;
    EXPECT_EQ(SaveError(foreign), QStringLiteral("Nie znaleziono wpisu pracy zdalnej - mógł zostać usunięty."));
    TRemoteWorkEntry stored;
    ASSERT_TRUE(Work.FindEntry(march.Id, stored));
    // Still the 2 days from the last edit, so the refused save didn't touch the row.
    EXPECT_EQ(stored.Days, 2);
}

// The contracts must cover the period day by day, and the message names the first day that none of
// them covers.
TEST_F(OccasionalRemoteWorkTest, EveryDayOfThePeriodMustLieInAnEmploymentContract)
{
    const qint32 jan = AddMan(QStringLiteral("Lis"), QStringLiteral("Jan"));
    AddContract(jan, {QStringLiteral("UP/2/2025"), QStringLiteral("2025-01-01"), QStringLiteral("2025-06-30")});
    // 30 June is the last day of the contract and is covered; 1 July is the first that isn't.
    EXPECT_EQ(SaveError(Entry(Day(6, 30), Day(7, 1), 1, jan)),
              QStringLiteral("Dzień 01.07.2025 pracy zdalnej jest poza okresem umowy o pracę pracownika Jan Lis."));
    // Saturday and Sunday are days of the period too.
    EXPECT_EQ(SaveError(Entry(Day(6, 27), Day(7, 6), 5, jan)),
              QStringLiteral("Dzień 01.07.2025 pracy zdalnej jest poza okresem umowy o pracę pracownika Jan Lis."));
    // Starts the day after the first contract ends. Neither covers the period alone, but together
    // they leave no gap, so the same dates are now accepted.
    AddContract(jan, {QStringLiteral("UP/3/2025"), QStringLiteral("2025-07-01")});
    EXPECT_EQ(SaveError(Entry(Day(6, 30), Day(7, 1), 2, jan)), QString());
}

TEST_F(OccasionalRemoteWorkTest, ASaveGivesBackTheStoredEntryAndKeepsItsAuthor)
{
    // A fixed clock makes the stored times exact. It is moved forward a day before the edit, so
    // the creation and modification times can't be confused.
    Repo.SetClock([] { return EncodeDateTime(2025, 3, 5, 10, 30, 0, 0); });
    // The time parts of both days are to be cut, as the entry covers whole days.
    TRemoteWorkEntry e = Entry(Day(3, 3) + 0.5, Day(3, 4) + 0.25, 2);
    e.Notes = QStringLiteral("  na wniosek  ");
    Work.SaveEntry(e, QStringLiteral("  anna "));
    EXPECT_NE(e.Id, 0);
    EXPECT_EQ(e.DateFrom, Day(3, 3));
    EXPECT_EQ(e.Notes, QStringLiteral("na wniosek"));
    // The user's name is trimmed, and a new entry has the same author and last editor. PersonName
    // wasn't set by the test; the save filled it in.
    EXPECT_EQ(e.CreatedBy + u'|' + e.ModifiedBy + u'|' + e.PersonName, QStringLiteral("anna|anna|Nowak Anna"));
    // A request date that wasn't given is stored as NULL and not as a zero date.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COALESCE(data_wniosku, 'NULL') || '|' || utworzyl || '|' || data_utworzenia FROM praca_zdalna_okazjonalna")),
              QStringLiteral("NULL|anna|2025-03-05 10:30:00.000"));

    Repo.SetClock([] { return EncodeDateTime(2025, 3, 6, 8, 0, 0, 0); });
    TRemoteWorkEntry edited = e;
    edited.Notes.clear();
    // A changed author must be ignored. The creation data comes from the stored row, so a caller
    // can't rewrite it by editing.
    edited.CreatedBy = QStringLiteral("ktoś");
    Work.SaveEntry(edited, QString());
    EXPECT_EQ(edited.CreatedBy, QStringLiteral("anna"));
    EXPECT_EQ(edited.CreatedAt, EncodeDateTime(2025, 3, 5, 10, 30, 0, 0));
    EXPECT_EQ(edited.ModifiedAt, EncodeDateTime(2025, 3, 6, 8, 0, 0, 0));
    // Empty notes and an empty user name are both stored as NULL, while the author stays.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COALESCE(uwagi, 'NULL') || '|' || utworzyl || '|' || COALESCE(zmienil, 'NULL') FROM praca_zdalna_okazjonalna")),
              QStringLiteral("NULL|anna|NULL"));
}

TEST_F(OccasionalRemoteWorkTest, ListsGoLatestFirstThenByNameAndTheDaysOfAYearByTheFirstDay)
{
    // In lower case and with a Polish letter, "bąk" would come after "Nowak" if names were
    // compared by character codes. The expected order puts it first.
    const qint32 bak = AddMan(QStringLiteral("bąk"), QStringLiteral("Jan"));
    const qint32 zak = AddMan(QStringLiteral("Żak"), QStringLiteral("Lech"));
    // The person's id goes into the number so that the two contracts have different ones.
    for (qint32 p : {bak, zak})
        AddContract(p, {QStringLiteral("UP/%1").arg(p), QStringLiteral("2025-01-01")});
    // The March entries are saved in the reverse of the expected name order, so a list in order of
    // saving would fail.
    const qint32 zakMarch = Saved(Day(3, 3), Day(3, 3), 1, zak).Id;
    const qint32 annaMarch = Saved(Day(3, 3), Day(3, 3), 1).Id;
    const qint32 bakMarch = Saved(Day(3, 3), Day(3, 3), 1, bak).Id;
    const qint32 annaDecember = Saved(Day(12, 30), Day(12, 31), 2).Id;
    const qint32 annaJanuary = Saved(Day(1, 1, 2026), Day(1, 2, 2026), 2).Id;
    QList<qint32> order;
    for (const TRemoteWorkEntry& e : Work.GetEntries(Company, 0))
        order << e.Id;
    // The latest first day leads: January 2026, then December, then the three entries of 3 March
    // ordered by name.
    EXPECT_EQ(order, QList<qint32>({annaJanuary, annaDecember, bakMarch, annaMarch, zakMarch}));
    EXPECT_EQ(Work.GetEntries(Company, Anna).size(), 3);
    EXPECT_TRUE(Work.GetEntries(Db.AddCompany(QStringLiteral("Druga"), QStringLiteral("7740001454")), 0).isEmpty());

    // 1 day in March and 2 in December. The entry of January 2026 is outside the range.
    EXPECT_EQ(Work.DaysIn(Anna, Day(1, 1), Day(12, 31)), 3);
    EXPECT_EQ(Work.DaysIn(Anna, Day(12, 31), Day(12, 31)), 0) << "an entry counts by its first day";
    EXPECT_EQ(Work.DaysIn(Anna, Day(1, 1, 2026), Day(12, 31, 2026)), 2);
    const TRemoteWorkEntries entries = Work.GetEntries(Company, Anna);
    // The last argument is the id of an entry to leave out, and 0 leaves out none. Leaving out
    // December gives 3 - 2 = 1, which is what an edit of that entry needs when its new days are
    // added.
    EXPECT_EQ(RemoteWorkDaysInYear(entries, 2025, 0), 3);
    EXPECT_EQ(RemoteWorkDaysInYear(entries, 2025, annaDecember), 1);
    // Anna's list holds January, December and March, so March is at index 2. An id of someone
    // else's entry isn't in it and gives -1.
    EXPECT_EQ(IndexOfRemoteWorkEntry(entries, annaMarch), 2);
    EXPECT_EQ(IndexOfRemoteWorkEntry(entries, zakMarch), -1);
}

// The register reports its entries to the code that deletes people, so an entry can't lose its
// person.
TEST_F(OccasionalRemoteWorkTest, APersonWithAnEntryCannotBeDeletedUntilItIsGone)
{
    const qint32 id = Saved(Day(3, 3), Day(3, 3), 1).Id;
    // The refusal comes from the people's repository and has that side's exception type.
    const QString refused = MessageOf<ECivilContractError>([&] { Repo.Persons().DeletePerson(Anna); });
    // The beginning, the register's name and the ending are checked separately, because Anna also
    // has a contract and the list in the middle may name other uses too.
    EXPECT_TRUE(refused.startsWith(QStringLiteral("Osoba Anna Nowak ma ")) && refused.contains(QStringLiteral("praca zdalna okazjonalna"))
                && refused.endsWith(QStringLiteral(" - nie można jej usunąć (można ją wyłączyć).")))
        << refused.toStdString();
    Work.DeleteEntry(id);
    EXPECT_EQ(Rows(), QStringLiteral("0"));
    EXPECT_EQ(MessageOf<EPayrollError>([&] { Work.DeleteEntry(id); }), QStringLiteral("Nie znaleziono wpisu pracy zdalnej - mógł zostać usunięty."));
    // Empty although her contract is still there: this check reports remote work entries and
    // nothing else.
    EXPECT_EQ(TOccasionalRemoteWorkRepository::PersonUsage(Db.Connection(), Anna), QString());
}

TEST_F(OccasionalRemoteWorkTest, WritesNeedTheirRightOnEmploymentContracts)
{
    // Saved before signing in with fewer rights, because afterwards this save would be refused.
    const TRemoteWorkEntry stored = Saved(Day(3, 3), Day(3, 3), 1);
    SignInWith({QStringLiteral("EMPLOYMENT_CONTRACTS:podglad")});
    // Whether the entry has an id decides the right: without one it needs adding, with one
    // editing. The new entry is on the next free day, so it wouldn't break another rule.
    const struct {
        const char* Case;
        std::function<void()> Write;
        TUserPermission Right;
    } writes[] = {
        {"a new entry", [&] { TRemoteWorkEntry e = Entry(Day(3, 4), Day(3, 4), 1); Work.SaveEntry(e, QStringLiteral("anna")); }, upAdd},
        {"a stored entry", [&] { TRemoteWorkEntry e = stored; Work.SaveEntry(e, QStringLiteral("anna")); }, upEdit},
        {"a deletion", [&] { Work.DeleteEntry(stored.Id); }, upDelete},
    };
    for (const auto& w : writes)
        EXPECT_EQ(MessageOf<EPayrollError>(w.Write), NoPermissionMessage(w.Right)) << w.Case;
    // No write got through, and reading the list still works with the viewing right alone.
    EXPECT_EQ(Rows(), QStringLiteral("1"));
    EXPECT_EQ(Work.GetEntries(Company, Anna).size(), 1);
}

} // namespace
