// The medical duty store: its two steps, the settings with the HR night, the checks of a save in their order
// (person, contract, overlap, approved month), consents and norm periods that may not overlap, stale copies,
// rights, the empty answers before the tables exist, and the pay of a contract's month.

#include "payroll/medical/tests/MedicalTestSupport.h"
#include "payroll/medical/uMedicalDutyRepository.h"
#include "payroll/storage/tests/PayrollTestRows.h"

#include "db/uDbMigrations.h"
#include "platform/data/DbConnection.h"
#include "platform/testing/MessageOf.h"
#include "users/uUsers.h"

#include <functional>

namespace {

// Before any test database is made, so that every one has the steps.
const bool GMedicalSteps = (RegisterMedicalDutyMigrations(), true);

// Each test starts with one company and one person, Anna, whose open-ended contract runs from 1
// January 2025 at 10 000 a month. Days before 2025 therefore have no contract unless a test adds
// one, and several tests use that as their edge.
class MedicalDutyRepositoryTest : public TPayrollRowsTest {
protected:
    MedicalDutyRepositoryTest()
    {
        // The schema has to exist before the two rows below are inserted. Store is already
        // constructed at this point, as member initialisers run before this body, so building the
        // store must not need the tables.
        Repo.CreateSchema();
        Anna = AddPerson(U("Nowak"), U("Anna"));
        AnnaContract = AddContract(Anna, {U("UP/1/2025"), U("2025-01-01"), {}, 1, U("10000")});
    }

    // Minutes count from midnight of ADate. An end below the start means the next morning: 935 to
    // 480 is 15:35-08:00, or 1440 - 935 + 480 = 985 minutes. APerson 0 stands for Anna. Nothing is
    // stored here.
    TMedicalDuty NewDuty(TDateTime ADate, int AStart, int AEnd, qint32 APerson = 0)
    {
        TMedicalDuty d = TMedicalDuty::New(Company, APerson ? APerson : Anna);
        d.Date = ADate;
        d.StartMinute = AStart;
        d.EndMinute = AEnd;
        return d;
    }
    // Returns the object as SaveDuty left it, with its id and version, so a test can edit and save
    // it again. The padded user name exercises trimming on the way.
    TMedicalDuty Saved(TDateTime ADate, int AStart, int AEnd, qint32 APerson = 0)
    {
        TMedicalDuty d = NewDuty(ADate, AStart, AEnd, APerson);
        Store.SaveDuty(d, U(" anna "));
        return d;
    }
    // The duty is taken by value, so whatever a save does to its argument stays in this copy and
    // the test's object can be reused for the next attempt.
    QString SaveError(TMedicalDuty ADuty)
    {
        return MessageOf<EPayrollError>([&] { Store.SaveDuty(ADuty, U("anna")); });
    }
    // A zero date means not set: without ATo the consent has no end, without ARevoked it was not
    // withdrawn.
    TMedicalOptOut Consent(TDateTime AFrom, TDateTime ATo = 0, TDateTime ARevoked = 0)
    {
        TMedicalOptOut c = TMedicalOptOut::New(Company, Anna);
        c.DateFrom = AFrom;
        c.DateTo = ATo;
        c.RevokedOn = ARevoked;
        return c;
    }
    // The person is fixed to Anna while the contract is free, which lets a test pair her with
    // somebody else's contract and expect a refusal.
    TMedicalEmployee Norm(qint32 AContract, TDateTime AFrom, TDateTime ATo = 0)
    {
        TMedicalEmployee e = TMedicalEmployee::New(Company, Anna, AContract);
        e.DateFrom = AFrom;
        e.DateTo = ATo;
        return e;
    }
    // The count comes back as text, so expectations compare with strings and two counts can be
    // joined into one.
    QString Rows(const char* ATable) { return Scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(ATable))); }

    qint32 Anna = 0;
    qint32 AnnaContract = 0;
    // The store keeps working through the fixture's repository. Repo belongs to the base class, so
    // it is built before Store and destroyed after it.
    TMedicalDutyRepository Store{&Repo};
};

} // namespace

TEST_F(MedicalDutyRepositoryTest, TheTwoStepsCreateTheTablesAndOlderRowsBecomeDuties)
{
    EXPECT_EQ(Scalar(U("SELECT GROUP_CONCAT(wersja || ': ' || opis, ' | ') FROM wersja_bazy WHERE modul = 'Place' AND wersja IN (30, 31)")),
              U("30: Pelvan i płace: dyżury medyczne (ustawienia, norma pracownika medycznego, dyżury, zgody opt-out) | "
                "31: Pelvan i płace: gotowość do udzielania świadczeń (rodzaj wpisu grafiku dyżurów, wynagrodzenie)"));
    // A second registration must add nothing, because the count of steps in the global migrator is
    // the same before and after.
    const int steps = TDbMigrator::Global().Count();
    RegisterMedicalDutyMigrations();
    EXPECT_EQ(TDbMigrator::Global().Count(), steps);

    // The names come in physical column order. Columns added by the second step therefore stand
    // after the audit columns, not beside the fields they belong to.
    const auto columns = [&](const char* ATable) {
        return Scalar(QStringLiteral("SELECT GROUP_CONCAT(name, ',') FROM pragma_table_info('%1')").arg(QLatin1String(ATable)));
    };
    const QString audit = U("uwagi,utworzyl,data_utworzenia,zmienil,data_modyfikacji,wersja");
    EXPECT_EQ(columns("dyzur_ustawienia"), U("id,id_firma,sposob,procent_dzien,procent_wyzszy,stawka_dzien,stawka_wyzsza,noc_od,noc_do,"
                                             "doba_swiateczna_od,limit_opt_out,") + audit + U(",procent_gotowosc,stawka_gotowosc"));
    EXPECT_EQ(columns("pracownik_medyczny"), U("id,id_firma,id_umowa_wykonawca,id_umowa_o_prace,data_od,data_do,norma_dobowa,norma_tygodniowa,") + audit);
    EXPECT_EQ(columns("dyzur_medyczny"), U("id,id_firma,id_umowa_wykonawca,id_umowa_o_prace,data,minuta_od,minuta_do,miejsce,") + audit + U(",rodzaj"));
    EXPECT_EQ(columns("dyzur_zgoda_opt_out"), U("id,id_firma,id_umowa_wykonawca,data_od,data_do,data_podpisania,data_cofniecia,") + audit);
    EXPECT_EQ(Scalar(U("SELECT GROUP_CONCAT(name, ',') FROM (SELECT name FROM sqlite_master WHERE type = 'index' AND name LIKE 'ix_%' "
                       "AND tbl_name IN ('pracownik_medyczny', 'dyzur_medyczny', 'dyzur_zgoda_opt_out') ORDER BY name)")),
              U("ix_dyzur_medyczny_data,ix_dyzur_medyczny_osoba,ix_dyzur_zgoda_opt_out_osoba,ix_pracownik_medyczny_osoba"));
    // Gives the engine's text and the exception's message together, so a constraint name is found
    // in whichever holds it. A statement that succeeds gives an empty string, and the contains()
    // checks then fail.
    const auto refused = [&](const QString& ASql) {
        try {
            Exec(ASql);
        } catch (const EDatabaseError& e) {
            return e.EngineText() + e.Message();
        }
        return QString();
    };
    // The table itself refuses 1440 as an end minute, independently of the checks in the store.
    // The same kind of row with an end of 480 is accepted further down.
    EXPECT_TRUE(refused(U("INSERT INTO dyzur_medyczny (id_firma, id_umowa_wykonawca, data, minuta_od, minuta_do) VALUES (%1, %2, "
                          "'2025-03-05 00:00:00.000', 935, 1440)").arg(Company).arg(Anna))
                    .contains(U("ck_dyzur_medyczny_minuty")));
    // The first row passes and the second hits the unique constraint: a company has at most one
    // settings row.
    Exec(U("INSERT INTO dyzur_ustawienia (id_firma) VALUES (%1)").arg(Company));
    EXPECT_TRUE(refused(U("INSERT INTO dyzur_ustawienia (id_firma) VALUES (%1)").arg(Company)).contains(U("UNIQUE")));
    EXPECT_TRUE(refused(U("UPDATE dyzur_ustawienia SET sposob = 3")).contains(U("ck_dyzur_ustawienia_sposob")));

    // Step 30 alone, a duty and settings written then, and step 31 after them.
    Exec(U("DELETE FROM dyzur_ustawienia"));
    for (const char* table : {"dyzur_zgoda_opt_out", "dyzur_medyczny", "pracownik_medyczny", "dyzur_ustawienia"})
        Exec(U("DROP TABLE %1").arg(QLatin1String(table)));
    // What was remembered about the tables on this connection is dropped after each change of the
    // schema made behind the store's back. Otherwise the store could go on by the state before the
    // drop, or miss the columns added by the second step.
    TDbTableCache::Forget(Db.Connection());
    CreateMedicalDutyTables(Db.Connection());
    // The insert names neither a kind nor a contract, as a row from before the second step would
    // look. The step has to make it a duty, not a readiness.
    Exec(U("INSERT INTO dyzur_medyczny (id_firma, id_umowa_wykonawca, data, minuta_od, minuta_do) VALUES (%1, %2, '2025-03-05 00:00:00.000', 935, 480)")
             .arg(Company)
             .arg(Anna));
    Exec(U("INSERT INTO dyzur_ustawienia (id_firma, procent_dzien) VALUES (%1, 60)").arg(Company));
    AddMedicalStandby(Db.Connection());
    TDbTableCache::Forget(Db.Connection());
    // Zero dates and a zero person mean no limit, so the whole company's entries are read.
    const TMedicalDuties duties = Store.GetDuties(Company, 0, 0, 0);
    ASSERT_EQ(duties.size(), 1);
    EXPECT_EQ(duties[0].Kind, TMedicalDutyKind::mdkDuty);
    EXPECT_EQ(duties[0].PersonName, U("Nowak Anna"));
    EXPECT_EQ(duties[0].Minutes(), 985);
    const TMedicalDutySettings s = Store.GetSettings(Company);
    // The stored 60 survives the second step, while the readiness fields that did not exist then
    // read as 50 percent and no fixed rate.
    EXPECT_EQ(s.DayPercent, 60);
    EXPECT_EQ(s.StandbyPercent, 50);
    EXPECT_EQ(s.StandbyRate, Currency());
}

TEST_F(MedicalDutyRepositoryTest, SettingsFollowTheHrNightAndAreVersioned)
{
    TMedicalDutySettings s = Store.GetSettings(Company);
    // Id 0 marks defaults that are not in the table yet. Reading settings does not create the row.
    EXPECT_EQ(s.Id, 0);
    EXPECT_EQ(s.NightText(), U("od 22:00 do 06:00"));
    // 1260 is 21:00. The end follows from an eight-hour night: 1260 + 480 = 1740, less 1440 is
    // 300, or 05:00.
    Repo.SaveNightStartMinute(Company, 1260);
    s = Store.GetSettings(Company);
    EXPECT_EQ(s.Id, 0);
    EXPECT_EQ(s.NightText(), U("od 21:00 do 05:00"));
    EXPECT_EQ(s.DayPercent, 50);

    // The caller's night is not stored; the HR one is.
    s.NightStart = 1380;
    s.NightEnd = 420;
    s.DayPercent = 60;
    // The third decimal is there to be rounded: after the save the caller's object and the stored
    // rate hold 12.35.
    s.DayRate = Currency::FromString(U("12.345"));
    Store.SaveSettings(s, U("anna"));
    EXPECT_GT(s.Id, 0);
    EXPECT_EQ(s.NightText(), U("od 21:00 do 05:00"));
    EXPECT_EQ(s.DayPercent, 60);
    EXPECT_EQ(s.DayRate, Currency::FromString(U("12.35")));
    EXPECT_EQ(Scalar(U("SELECT noc_od || '-' || noc_do FROM dyzur_ustawienia")), U("1260-300"));
    const qint32 id = s.Id;
    // Taken before the next save, so it keeps the older version and becomes the losing copy below.
    TMedicalDutySettings stale = s;
    s.HigherPercent = 150;
    Store.SaveSettings(s, U("anna"));
    // The second save updates the same row, so the id stays and the count remains 1.
    EXPECT_EQ(s.Id, id);
    EXPECT_EQ(s.HigherPercent, 150);
    EXPECT_EQ(Rows("dyzur_ustawienia"), U("1"));

    stale.HigherPercent = 120;
    EXPECT_EQ(MessageOf<EPayrollConflictError>([&] { Store.SaveSettings(stale, U("ewa")); }),
              U("Zapis został zmieniony w międzyczasie (inne okno lub stanowisko) - zmian nie zapisano. Wczytaj go ponownie."));
    // Its Id is 0, so saving it means a first insert. As the company's row exists by now, the
    // store has to answer with the conflict message and not let the raw unique constraint error
    // through.
    TMedicalDutySettings fresh = TMedicalDutySettings::Default(Company);
    // A copy read before another station stored the company's first row.
    EXPECT_EQ(MessageOf<EPayrollConflictError>([&] { Store.SaveSettings(fresh, U("ewa")); }),
              U("Zapis został zmieniony w międzyczasie (inne okno lub stanowisko) - zmian nie zapisano. Wczytaj go ponownie."));
    // The copy is still as outdated as above, yet the answer is now the validation text: values
    // are validated before the conflict is looked for.
    fresh.DayPercent = 49;
    EXPECT_EQ(MessageOf<EPayrollError>([&] { Store.SaveSettings(fresh, U("ewa")); }), fresh.Validate());
    // 150 is the last accepted value, so none of the three refused saves reached the table.
    EXPECT_EQ(Store.GetSettings(Company).HigherPercent, 150);
}

TEST_F(MedicalDutyRepositoryTest, ADutySaveIsCheckedInItsOrder)
{
    const qint32 ewa = AddPerson(U("Kowalska"), U("Ewa"));
    // The contract ends on 31 March, which makes 1 April the first day outside it and tests the
    // boundary itself.
    const qint32 ewaContract = AddContract(ewa, {U("UP/2/2025"), U("2025-03-01"), U("2025-03-31")});
    const qint32 otherCompany = Db.AddCompany(U("Druga"), U("7740001454"));
    const qint32 stranger = AddPerson(U("Obca"), U("Ola"), otherCompany);

    // Names a contract on the entry explicitly. Without it ContractId stays 0 and the store looks
    // for any contract in force that day, which ends in a different message.
    const auto withContract = [&](qint32 APerson, qint32 AContract, TDateTime ADate) {
        TMedicalDuty d = NewDuty(ADate, 935, 480, APerson);
        d.ContractId = AContract;
        return d;
    };
    // The cases follow the order of the checks, and each passes the checks before its own. Ewa on
    // 1 April appears twice: with a chosen contract the contract's dates are blamed, without one
    // the lack of any contract is.
    const struct {
        const char* Name;
        TMedicalDuty Duty;
        QString Message;
    } cases[] = {
        {"invalid", NewDuty(0, 935, 480), U("Podaj dzień rozpoczęcia dyżuru.")},
        {"person of another company", NewDuty(Day(3, 5), 935, 480, stranger), U("Wybierz pracownika firmy.")},
        {"contract of another person", withContract(Anna, ewaContract, Day(3, 5)), U("Wybierz umowę o pracę pracownika.")},
        {"day outside the chosen contract", withContract(ewa, ewaContract, Day(4, 1)), U("Umowa o pracę nie obowiązuje w dniu dyżuru.")},
        {"day without a contract", NewDuty(Day(4, 1), 935, 480, ewa),
         U("Pracownik nie ma umowy o pracę w dniu dyżuru (art. 95 ustawy o działalności leczniczej - dyżur pełni pracownik).")},
        {"day before the first contract", NewDuty(Day(12, 31, 2024), 935, 480),
         U("Pracownik nie ma umowy o pracę w dniu dyżuru (art. 95 ustawy o działalności leczniczej - dyżur pełni pracownik).")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SaveError(c.Duty), c.Message) << c.Name;
    EXPECT_EQ(Rows("dyzur_medyczny"), U("0"));

    // Two contracts on one day: accepted, the entry keeps no contract of its own.
    AddContract(Anna, {U("UP/3/2025"), U("2025-03-01"), {}, 1, U("2000"), 1, 4});
    TMedicalDuty d = NewDuty(Day(3, 5), 480, 935);
    d.Place = U("  SOR  ");
    Store.SaveDuty(d, U(" anna "));
    // SaveDuty writes its results back into the object passed in: the new id, trimmed texts, the
    // author and the person's name, so no second read is needed.
    EXPECT_GT(d.Id, 0);
    EXPECT_EQ(d.ContractId, 0);
    EXPECT_EQ(d.Place, U("SOR"));
    EXPECT_EQ(d.CreatedBy, U("anna"));
    EXPECT_EQ(d.PersonName, U("Nowak Anna"));
    // Contract 0 is stored as NULL. COALESCE is needed because joining NULL in SQL would make the
    // whole text NULL. A new row starts with kind 1 and version 0.
    EXPECT_EQ(Scalar(U("SELECT COALESCE(id_umowa_o_prace, 'NULL') || ' ' || rodzaj || ' ' || wersja FROM dyzur_medyczny")), U("NULL 1 0"));
}

TEST_F(MedicalDutyRepositoryTest, EntriesOfOnePersonMayTouchButNotOverlap)
{
    // The first entry ends at 15:35 and the second starts at 15:35. Ends are exclusive, so a
    // shared minute is not an overlap.
    const TMedicalDuty day = Saved(Day(3, 5), 480, 935);
    const TMedicalDuty night = Saved(Day(3, 5), 935, 480);
    EXPECT_GT(night.Id, 0);
    // 15:00 lies within the day duty, and the entry also runs across the whole night duty. The
    // message names the earlier of the two.
    EXPECT_EQ(SaveError(NewDuty(Day(3, 5), 900, 480)), U("Wpis nakłada się na inny wpis pracownika: dyżur medyczny 2025-03-05 08:00-15:35."));
    // The next morning's readiness from 08:00 touches the night duty; from 07:00 it overlaps it.
    TMedicalDuty standby = NewDuty(Day(3, 6), 480, 960);
    standby.Kind = TMedicalDutyKind::mdkStandby;
    Store.SaveDuty(standby, U("anna"));
    // 07:00-07:30 on the 6th falls inside a duty dated the 5th. The overlap check must therefore
    // look at the previous day as well, not only at entries of the same date.
    TMedicalDuty early = NewDuty(Day(3, 6), 420, 450);
    EXPECT_EQ(SaveError(early), U("Wpis nakłada się na inny wpis pracownika: dyżur medyczny 2025-03-05 15:35-08:00 (+1 dzień)."));
    // The refused object was never stored, so it is reused as a new entry: 15:00 on the 7th to
    // 08:00 on the 8th, clear of the others.
    early.Date = Day(3, 7);
    early.StartMinute = 900;
    early.EndMinute = 480;
    Store.SaveDuty(early, U("anna"));
    // A duty from 15:00 meets a readiness lasting until 16:00. Entries of different kinds exclude
    // each other just as entries of one kind do.
    TMedicalDuty overStandby = NewDuty(Day(3, 6), 900, 1000);
    EXPECT_EQ(SaveError(overStandby), U("Wpis nakłada się na inny wpis pracownika: gotowość do udzielania świadczeń 2025-03-06 08:00-16:00."));
    // An entry does not overlap itself; another person's entries are not looked at.
    TMedicalDuty moved = day;
    // Shortening the entry to 15:00 leaves it overlapping only its own stored row, which has to be
    // left out of the comparison. The edit raises the version from 0 to 1.
    moved.EndMinute = 900;
    Store.SaveDuty(moved, U("anna"));
    EXPECT_EQ(moved.Version, 1);
    const qint32 ewa = AddPerson(U("Kowalska"), U("Ewa"));
    AddContract(ewa, {U("UP/2/2025"), U("2025-01-01")});
    Saved(Day(3, 5), 480, 935, ewa);
    // Both ends of the range are included and the starting date counts: three entries on the 5th,
    // Ewa's among them, and the readiness on the 6th.
    EXPECT_EQ(Store.GetDuties(Company, Day(3, 5), Day(3, 6), 0).size(), 4);
    // With no upper date, Anna has the readiness and the entry of the 7th. The night duty is not
    // counted, although it lasts into the morning of the 6th, because it is dated the 5th.
    EXPECT_EQ(Store.GetDuties(Company, Day(3, 6), 0, Anna).size(), 2);
}

TEST_F(MedicalDutyRepositoryTest, AnApprovedMonthRefusesChangesBeforeAnythingIsWritten)
{
    // Stored while no list exists, so there is a valid April row to move towards March.
    TMedicalDuty april = Saved(Day(4, 10), 935, 480);
    // The final 2 makes the list approved. The May list below leaves it out and is a draft.
    const qint32 march = AddPayroll(U("LP/3/2025"), 2025, 3, U("2025-03-31"), 2);
    ItemOn(march, AnnaContract);
    const QString refused = U("Lista płac LP/3/2025 za marzec 2025 z pracownikiem jest zatwierdzona - najpierw cofnij zatwierdzenie "
                              "(dyżury zmieniają wynagrodzenie za miesiąc).");
    EXPECT_EQ(SaveError(NewDuty(Day(3, 5), 935, 480)), refused);
    TMedicalDuty into = april;
    // Moving an entry into the approved month is refused by its new date, even though the stored
    // April date is free.
    into.Date = Day(3, 31);
    EXPECT_EQ(SaveError(into), refused);
    // Written directly, since the store would refuse to put the entry in March. It sets up the
    // opposite case: an entry leaving the approved month is refused by its stored date, so both
    // dates have to be checked.
    Exec(U("UPDATE dyzur_medyczny SET data = '2025-03-20 00:00:00.000'"));
    TMedicalDuty stored;
    ASSERT_TRUE(Store.FindDuty(april.Id, stored));
    stored.Date = Day(4, 20);
    EXPECT_EQ(SaveError(stored), refused);
    EXPECT_EQ(MessageOf<EPayrollError>([&] { Store.DeleteDuty(april.Id); }), refused);
    EXPECT_EQ(Rows("dyzur_medyczny"), U("1"));
    // The date is still the one set by hand, which shows that the refused move and the refused
    // deletion left the row alone.
    EXPECT_EQ(Scalar(U("SELECT data FROM dyzur_medyczny")), U("2025-03-20 00:00:00.000"));
    // A draft list of the month is no obstacle.
    const qint32 may = AddPayroll(U("LP/5/2025"), 2025, 5, U("2025-05-31"));
    ItemOn(may, AnnaContract);
    Saved(Day(5, 5), 935, 480);
    Store.DeleteDuty(Store.GetDuties(Company, Day(5, 1), Day(5, 31), Anna).value(0).Id);
    // The row left is the March one; the May entry was both added and deleted while its list was a
    // draft.
    EXPECT_EQ(Rows("dyzur_medyczny"), U("1"));
    // Deleting an id that does not exist passes silently and must not throw.
    Store.DeleteDuty(987654);
}

TEST_F(MedicalDutyRepositoryTest, ConsentsAndNormPeriodsMayNotOverlap)
{
    // The withdrawal cuts the period short: the consent was to last until 30 June, and the overlap
    // check has to use the effective end of 14 April instead.
    TMedicalOptOut first = Consent(Day(1, 1), Day(6, 30), Day(3, 15)); // in effect until 14 April
    first.Notes = U("  na piśmie ");
    Store.SaveOptOut(first, U("anna"));
    EXPECT_EQ(first.Notes, U("na piśmie"));
    EXPECT_EQ(first.EffectiveEnd(), Day(4, 14));
    // 10 April is still within the notice period of the first consent and is refused. 15 April,
    // the day after its effective end, is the earliest start accepted.
    TMedicalOptOut tenth = Consent(Day(4, 10));
    EXPECT_EQ(MessageOf<EPayrollError>([&] { Store.SaveOptOut(tenth, U("anna")); }), U("Okres zgody nakłada się na inną zgodę pracownika."));
    TMedicalOptOut fifteenth = Consent(Day(4, 15));
    Store.SaveOptOut(fifteenth, U("anna"));
    EXPECT_GT(fifteenth.Id, 0);
    const TMedicalOptOuts consents = Store.GetOptOuts(Company, Anna);
    ASSERT_EQ(consents.size(), 2);
    EXPECT_EQ(consents[0].Id, fifteenth.Id); // the latest first
    // The newer consent has no end, so it covers the asked period. The first one ended before 1
    // May and could not.
    EXPECT_TRUE(HasMedicalOptOut(consents, Anna, Day(5, 1), Day(12, 31)));
    TMedicalOptOut undated = TMedicalOptOut::New(Company, Anna);
    EXPECT_EQ(MessageOf<EPayrollError>([&] { Store.SaveOptOut(undated, U("anna")); }),
              U("Podaj początek obowiązywania zgody."));

    const qint32 second = AddContract(Anna, {U("UP/2/2025"), U("2025-02-01"), {}, 1, U("3000"), 1, 2});
    TMedicalEmployee open = Norm(AnnaContract, Day(1, 1));
    Store.SaveMedicalEmployee(open, U("anna"));
    EXPECT_EQ(open.ContractNumber, U("UP/1/2025"));
    // March lies inside the open period of the same contract. The same dates pass below once the
    // contract is changed: norm periods exclude each other per contract, not per person.
    TMedicalEmployee march = Norm(AnnaContract, Day(3, 1), Day(3, 31));
    EXPECT_EQ(MessageOf<EPayrollError>([&] { Store.SaveMedicalEmployee(march, U("anna")); }),
              U("Okres normy pracownika medycznego nakłada się na inny okres tej umowy."));
    march.ContractId = second;
    march.DailyMinutes = 420;
    Store.SaveMedicalEmployee(march, U("anna"));
    // The period names Anna but the contract is Ewa's, so the pair is refused before any overlap
    // could matter.
    TMedicalEmployee foreign = Norm(AddContract(AddPerson(U("Kowalska"), U("Ewa")), {U("UP/9/2025"), U("2025-01-01")}), Day(1, 1));
    EXPECT_EQ(MessageOf<EPayrollError>([&] { Store.SaveMedicalEmployee(foreign, U("anna")); }), U("Wybierz umowę o pracę pracownika."));

    TMedicalEmployee found;
    // The last day of a period still belongs to it, the next day does not, and contract 0 finds
    // nothing.
    EXPECT_TRUE(Store.MedicalNormOn(second, Day(3, 31), found));
    EXPECT_EQ(found.DailyMinutes, 420);
    EXPECT_FALSE(Store.MedicalNormOn(second, Day(4, 1), found));
    EXPECT_FALSE(Store.MedicalNormOn(0, Day(3, 1), found));
    EXPECT_EQ(Store.GetMedicalEmployees(Company, 0).size(), 2);
    Store.DeleteMedicalEmployee(march.Id);
    Store.DeleteOptOut(first.Id);
    // Two counts of 1 joined as text, not the number eleven: one row is left in each table.
    EXPECT_EQ(Rows("pracownik_medyczny") + Rows("dyzur_zgoda_opt_out"), U("11"));
}

TEST_F(MedicalDutyRepositoryTest, StaleAndDeletedCopiesAreRefused)
{
    const TMedicalDuty saved = Saved(Day(3, 5), 935, 480);
    // Both copies start from the same version. Whichever is saved first raises it in the table,
    // and the other then no longer matches.
    TMedicalDuty mine = saved;
    TMedicalDuty theirs = saved;
    theirs.Place = U("Izba przyjęć");
    Store.SaveDuty(theirs, U("ewa"));
    mine.Place = U("SOR");
    EXPECT_EQ(MessageOf<EPayrollConflictError>([&] { Store.SaveDuty(mine, U("anna")); }),
              U("Zapis został zmieniony w międzyczasie (inne okno lub stanowisko) - zmian nie zapisano. Wczytaj go ponownie."));
    Store.DeleteDuty(saved.Id);
    // This copy holds the latest version, so its refusal comes from the missing row. The user is
    // told that the entry is gone, not that it was changed.
    EXPECT_EQ(SaveError(theirs), U("Nie znaleziono dyżuru - mógł zostać usunięty przez innego użytkownika."));

    TMedicalOptOut consent = Consent(Day(1, 1));
    Store.SaveOptOut(consent, U("anna"));
    Store.DeleteOptOut(consent.Id);
    EXPECT_EQ(MessageOf<EPayrollError>([&] { Store.SaveOptOut(consent, U("anna")); }),
              U("Nie znaleziono zapisu - mógł zostać usunięty przez innego użytkownika."));
}

TEST_F(MedicalDutyRepositoryTest, WritesNeedTheirRights)
{
    const TMedicalDuty stored = Saved(Day(3, 5), 935, 480);
    // With viewing and adding only, edits and deletions must fail while first saves still pass.
    SignInWith({U("EMPLOYMENT_CONTRACTS:podglad"), U("EMPLOYMENT_CONTRACTS:dodawanie")});
    TMedicalDuty edited = stored;
    TMedicalDutySettings settings = Store.GetSettings(Company);
    TMedicalOptOut consent = Consent(Day(1, 1));
    // Ids of 1 for the consent and the norm period need no rows: the right is checked before the
    // row is looked for, so a missing row cannot hide a missing right.
    const struct {
        const char* Case;
        std::function<void()> Write;
        TUserPermission Right;
    } refused[] = {
        {"edit a duty", [&] { Store.SaveDuty(edited, U("anna")); }, TUserPermission::upEdit},
        {"delete a duty", [&] { Store.DeleteDuty(stored.Id); }, TUserPermission::upDelete},
        {"delete a consent", [&] { Store.DeleteOptOut(1); }, TUserPermission::upDelete},
        {"delete a norm period", [&] { Store.DeleteMedicalEmployee(1); }, TUserPermission::upDelete},
    };
    for (const auto& w : refused)
        EXPECT_EQ(MessageOf<EPayrollError>(w.Write), NoPermissionMessage(w.Right)) << w.Case;
    // The settings object has Id 0 here, so this is a first save and passes without the right to
    // edit. It gets its id from it, which is why the same object needs that right below.
    Store.SaveSettings(settings, U("anna"));
    Store.SaveOptOut(consent, U("anna"));
    SignInWith({U("EMPLOYMENT_CONTRACTS:podglad")});
    TMedicalDuty another = NewDuty(Day(3, 10), 935, 480);
    EXPECT_EQ(MessageOf<EPayrollError>([&] { Store.SaveDuty(another, U("anna")); }), NoPermissionMessage(TUserPermission::upAdd));
    EXPECT_EQ(MessageOf<EPayrollError>([&] { Store.SaveSettings(settings, U("anna")); }), NoPermissionMessage(TUserPermission::upEdit));
    EXPECT_EQ(Store.GetDuties(Company, 0, 0, 0).size(), 1);
    EXPECT_EQ(Rows("dyzur_medyczny"), U("1"));
}

TEST_F(MedicalDutyRepositoryTest, BeforeTheStepsEverythingReadsEmpty)
{
    // The save makes the store use its tables before they are dropped, so the empty answers below
    // do not come from a store that never saw them.
    Saved(Day(1, 8), 935, 480);
    for (const char* table : {"dyzur_zgoda_opt_out", "dyzur_medyczny", "pracownik_medyczny", "dyzur_ustawienia"})
        Exec(U("DROP TABLE %1").arg(QLatin1String(table)));
    TDbTableCache::Forget(Db.Connection());
    TMedicalDuty duty;
    TMedicalEmployee period;
    TMedicalOptOut consent;
    EXPECT_TRUE(Store.GetDuties(Company, 0, 0, 0).isEmpty());
    EXPECT_TRUE(Store.GetMedicalEmployees(Company, 0).isEmpty());
    EXPECT_TRUE(Store.GetOptOuts(Company, 0).isEmpty());
    EXPECT_FALSE(Store.FindDuty(1, duty));
    EXPECT_FALSE(Store.FindMedicalEmployee(1, period));
    EXPECT_FALSE(Store.FindOptOut(1, consent));
    EXPECT_FALSE(Store.MedicalNormOn(AnnaContract, Day(1, 8), period));
    EXPECT_TRUE(Store.ContractDuties(Contract(AnnaContract), 2025, 1).isEmpty());
    // Settings fall back to their defaults and the night hours to zero, so callers get usable
    // values instead of a database error.
    EXPECT_EQ(Store.GetSettings(Company).StandbyPercent, 50);
    EXPECT_EQ(Store.NightHoursFor(Contract(AnnaContract), 2025, 1), Currency());
}

TEST_F(MedicalDutyRepositoryTest, PayOfAContractsMonth)
{
    // January 2025 has 168 norm hours; with a medical norm of 455 minutes they are 159.25 and 10 000 zł
    // gives 62.79 zł an hour.
    TMedicalEmployee norm = Norm(AnnaContract, Day(1, 1));
    // 168 hours are 21 days of 8 hours. At 455 minutes a day that is 21 × 455 = 9555 minutes, or
    // 159.25 hours.
    Store.SaveMedicalEmployee(norm, U("anna"));
    const TEmploymentContract main = Contract(AnnaContract);
    EXPECT_EQ(Store.HourlyRateFor(main, 2025, 1), Currency::FromString(U("62.79")));

    // Wednesday 8 January 15:35-08:00: 505 day and 480 night minutes; a readiness of 12 hours on the 11th;
    // the last evening's duty belongs to January with all its minutes.
    Saved(Day(1, 8), 935, 480);
    TMedicalDuty standby = NewDuty(Day(1, 11), 480, 1200);
    standby.Kind = TMedicalDutyKind::mdkStandby;
    Store.SaveDuty(standby, U("anna"));
    // 22:00-06:00 adds 480 night minutes, which makes 960 with the first duty. Six of its hours
    // fall on 1 February, and the February pay below must still be zero.
    Saved(Day(1, 31), 1320, 360);
    const TMedicalDutyPay pay = Store.MonthPay(main, 2025, 1);
    EXPECT_EQ(pay.HourlyRate, Currency::FromString(U("62.79")));
    EXPECT_EQ(pay.Hours.DayMinutes, 505);
    EXPECT_EQ(pay.Hours.NightMinutes, 960);
    // 505 / 60 × 62.79 × 1.5 = 792.72375; 960 / 60 × 62.79 × 2 = 2009.28; 720 / 60 × 62.79 × 0.5 = 376.74
    EXPECT_EQ(pay.DayAmount, Currency::FromString(U("792.72")));
    EXPECT_EQ(pay.HigherAmount, Currency::FromString(U("2009.28")));
    EXPECT_EQ(pay.StandbyMinutes, 720);
    EXPECT_EQ(pay.StandbyAmount, Currency::FromString(U("376.74")));
    // The 960 night minutes as hours. The readiness adds none to them.
    EXPECT_EQ(Store.NightHoursFor(main, 2025, 1), Currency::FromInt(16));
    EXPECT_EQ(Store.MonthPay(main, 2025, 2).Total(), Currency());

    // Without a medical norm the full-time norm: 10 000 / 168 = 59.52.
    Store.DeleteMedicalEmployee(norm.Id);
    EXPECT_EQ(Store.HourlyRateFor(main, 2025, 1), Currency::FromString(U("59.52")));

    // An entry without a contract belongs to the contract in force; one naming the other contract to that one.
    const qint32 later = AddContract(Anna, {U("UP/2/2025"), U("2025-03-01"), {}, 2, U("40")});
    // Ends the first contract the day before the second begins, so only one is in force in March.
    // Contracts are read again afterwards, as the object read earlier still holds the old, open
    // end.
    Exec(U("UPDATE umowa_o_prace SET data_zakonczenia = '2025-02-28 00:00:00.000' WHERE id = %1").arg(AnnaContract));
    TMedicalDuty marchDuty = Saved(Day(3, 5), 935, 480);
    EXPECT_TRUE(Store.ContractDuties(Contract(AnnaContract), 2025, 3).isEmpty());
    ASSERT_EQ(Store.ContractDuties(Contract(later), 2025, 3).size(), 1);
    const TMedicalDutyPay one = Store.DutyPay(marchDuty, Store.GetSettings(Company));
    // The second contract's 40 is an hourly rate and is taken as it is, without dividing by norm
    // hours. The day part is then 505 / 60 × 40 × 1.5 = 505.
    EXPECT_EQ(one.HourlyRate, Currency::FromInt(40));
    EXPECT_EQ(one.DayAmount, Currency::FromInt(505));
    // In December 2024 Anna has no contract. The pay of such an entry, here never saved, has a
    // zero rate and no exception is thrown.
    EXPECT_EQ(Store.DutyPay(NewDuty(Day(12, 1, 2024), 935, 480), Store.GetSettings(Company)).HourlyRate, Currency());
}

TEST_F(MedicalDutyRepositoryTest, EmployeesAreThoseWithAContract)
{
    // The lower-case surname tells the orderings apart: by character code it would come after
    // Nowak, while the list has to ignore case and put it first.
    const qint32 ewa = AddPerson(U("kowalska"), U("Ewa"));
    AddContract(ewa, {U("UP/2/2025"), U("2025-01-01")});
    AddPerson(U("Bez"), U("Umowy"));
    const TContractPersons persons = Store.Employees(Company);
    ASSERT_EQ(persons.size(), 2);
    EXPECT_EQ(persons[0].Id, ewa);
    EXPECT_EQ(persons[1].Id, Anna);
    EXPECT_EQ(MessageOf<EArgumentNilException>([] { TMedicalDutyRepository none(nullptr); }),
              U("Dyżury medyczne wymagają repozytorium kadr i płac."));
}

namespace {

// A component provider of the test's life: it sees every item the payroll recalculates.
struct TProviderScope {
    // Providers are registered for the whole class, not for one repository, so one left behind
    // would act in later tests too. Key is declared last but has its value before this body runs.
    explicit TProviderScope(TPayrollComponentProvider AProvider) { TPayrollRepository::RegisterComponentProvider(Key, std::move(AProvider)); }
    ~TProviderScope() { TPayrollRepository::UnregisterComponentProvider(Key); }
    // A copy would unregister the same key when destroyed, while the first object still counts on
    // it.
    TProviderScope(const TProviderScope&) = delete;
    TProviderScope& operator=(const TProviderScope&) = delete;
    const QString Key = QStringLiteral("DyzuryMedyczneTest");
};

} // namespace

// The payroll recalculates a person's draft items from the year of the day it is given, so the days are
// told apart across a new year.
TEST_F(MedicalDutyRepositoryTest, ASaveRecalculatesThePersonsFromTheDaysConcerned)
{
    // Gives Anna an item in December 2024 as well. Without it, her absence from that month in the
    // results below would prove nothing.
    const qint32 annaEarlier = AddContract(Anna, {U("UP/1/2024"), U("2024-01-01"), U("2024-12-31")});
    const qint32 ewa = AddPerson(U("Kowalska"), U("Ewa"));
    const qint32 ewaContract = AddContract(ewa, {U("UP/2/2024"), U("2024-01-01")});
    const qint32 december = AddPayroll(U("LP/12/2024"), 2024, 12, U("2024-12-31"));
    const qint32 january = AddPayroll(U("LP/1/2025"), 2025, 1, U("2025-01-31"));
    ItemOn(december, annaEarlier);
    ItemOn(december, ewaContract);
    ItemOn(january, AnnaContract);
    ItemOn(january, ewaContract);
    // Saved before the provider is registered, so its own recalculation is not recorded.
    TMedicalDuty duty = Saved(Day(1, 8), 935, 480);

    // Declared before the recorder, which holds a reference to it, and so destroyed after it.
    QStringList seen;
    const TProviderScope recorder([&](TPayrollRepository&, const TPayrollItem& AItem, const TEmploymentContract&, bool) {
        seen << QStringLiteral("%1/%2").arg(AItem.PersonId == Anna ? U("Anna") : U("Ewa")).arg(AItem.Month);
        return TPayComponents();
    });
    // Returns the person and month pairs seen since the last call and clears them for the next.
    // Duplicates are removed and the rest sorted, so neither repeats nor the order of
    // recalculation matter.
    const auto recalculated = [&] {
        QStringList s = seen;
        s.removeDuplicates();
        s.sort();
        seen.clear();
        return s.join(u' ');
    };
    // To another person and an earlier month: the old person from its month, the new one from the new month.
    duty.PersonId = ewa;
    duty.Date = Day(12, 10, 2024);
    Store.SaveDuty(duty, U("anna"));
    // Anna is recalculated from January 2025 only, as her December item is older than the entry's
    // old date. Ewa starts at the new date in December, so both her items follow.
    EXPECT_EQ(recalculated(), U("Anna/1 Ewa/1 Ewa/12"));
    // Within one person to a later month: from the earlier, previous one.
    duty.Date = Day(1, 14);
    Store.SaveDuty(duty, U("anna"));
    // The new date alone would give just Ewa/1. December appears because the entry was taken away
    // from it.
    EXPECT_EQ(recalculated(), U("Ewa/1 Ewa/12"));
    Store.DeleteDuty(duty.Id);
    EXPECT_EQ(recalculated(), U("Ewa/1"));
    // A consent changes no pay.
    TMedicalOptOut consent = Consent(Day(1, 1));
    Store.SaveOptOut(consent, U("anna"));
    EXPECT_EQ(recalculated(), QString());
}

TEST_F(MedicalDutyRepositoryTest, AFailedRecalculationLeavesTheRowAsItWas)
{
    const qint32 may = AddPayroll(U("LP/5/2025"), 2025, 5, U("2025-05-31"));
    ItemOn(may, AnnaContract);
    // Saved while recalculation still works, to have a row for the failing edit and deletion.
    TMedicalDuty stored = Saved(Day(4, 7), 935, 480);
    // The return type is written out because a body that only throws would be deduced as void.
    const TProviderScope failing([](TPayrollRepository&, const TPayrollItem&, const TEmploymentContract&, bool) -> TPayComponents {
        throw EPayrollError(U("Przeliczenie przerwane."));
    });
    EXPECT_EQ(SaveError(NewDuty(Day(5, 7), 935, 480)), U("Przeliczenie przerwane."));
    stored.Place = U("SOR");
    // The entry is in April and the only item in May, but later items of the year are recalculated
    // too, so this save reaches the failing provider.
    EXPECT_EQ(SaveError(stored), U("Przeliczenie przerwane."));
    EXPECT_EQ(MessageOf<EPayrollError>([&] { Store.DeleteDuty(stored.Id); }), U("Przeliczenie przerwane."));
    // One row, no place and version 0: the insert, the edit and the deletion were each undone
    // together with their failed recalculation.
    EXPECT_EQ(Scalar(U("SELECT COUNT(*) || ' ' || COALESCE(MAX(miejsce), '-') || ' ' || MAX(wersja) FROM dyzur_medyczny")), U("1 - 0"));
}
