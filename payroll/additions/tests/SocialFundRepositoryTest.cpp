// The fund's store over the payroll test database: the tables and their constraints, fund years with the
// write-off and the recalculation of draft items, full-time equivalents from the contracts, the summary,
// entries, benefit types with their thresholds, and the session user's rights.

#include "payroll/additions/uPayrollAdditionsSchema.h"
#include "payroll/additions/tests/SocialFundStoreTest.h"

#include "db/uAppDateText.h"
#include "platform/rtl/DateTime.h"
#include "platform/testing/MessageOf.h"
#include "users/uUsers.h"

#include <gtest/gtest.h>
#include <optional>

using namespace Qt::StringLiterals;

namespace socialfundrepo {

using namespace socialfundtest;

// The statement's refusal by the database, false when it was stored.
bool Refused(const std::function<void()>& AWrite)
{
    // Only Exception counts as a refusal. Something else thrown by the write leaves this function
    // and fails the test instead of passing for a constraint that works.
    try {
        AWrite();
    } catch (const Exception&) {
        return true;
    }
    return false;
}

// First compares the recorded schema steps, columns, named constraints and indexes with the
// expected text, then sends rows in plain SQL. The repository's own checks are bypassed that way,
// so a refusal can come only from the database.
TEST_F(SocialFundRepositoryTest, StepsTablesAndConstraintsOfTheFund)
{
    EXPECT_EQ(Scalar(u"SELECT opis FROM wersja_bazy WHERE modul = 'Place' AND wersja = 22"_s),
              u"Pelvan i płace: zakładowy fundusz świadczeń socjalnych (fundusz, regulamin, oświadczenia, świadczenia)"_s);
    EXPECT_EQ(Scalar(u"SELECT opis FROM wersja_bazy WHERE modul = 'Place' AND wersja = 35"_s),
              u"Pelvan i płace: zwolnienie świadczeń z ZFŚS wykorzystane u poprzedniego programu"_s);
    // The columns are joined in table order, so a column that is added, renamed or moved shows
    // here as well as one that is missing.
    EXPECT_EQ(Scalar(u"SELECT GROUP_CONCAT(name, ',') FROM pragma_table_info('zfss_rok')"_s),
              u"id,id_firma,rok,tworzy_fundusz,podstawa,odpis_na_etat,etaty,zwiekszenia,saldo_poczatkowe,uwagi,utworzyl,data_utworzenia,"
              "zmienil,data_modyfikacji,wersja"_s);
    EXPECT_EQ(Scalar(u"SELECT GROUP_CONCAT(name, ',') FROM pragma_table_info('zfss_zapis')"_s),
              u"id,id_firma,rok,rodzaj,data_zapisu,kwota,opis,utworzyl,data_utworzenia"_s);
    EXPECT_EQ(Scalar(u"SELECT type FROM pragma_table_info('zfss_rok') WHERE name = 'etaty'"_s), u"DECIMAL(9,2)"_s);
    // The names stand in the order in which the table's definition declares them, and the loop
    // below relies on that order.
    const struct {
        const char* Table;
        QStringList Names;
    } named[] = {
        {"zfss_rok", {u"fk_zfss_rok_firma"_s, u"uq_zfss_rok"_s}},
        {"zfss_zapis", {u"fk_zfss_zapis_firma"_s, u"ck_zfss_zapis_rodzaj"_s}},
        {"zfss_rodzaj", {u"fk_zfss_rodzaj_firma"_s, u"ck_zfss_rodzaj_forma"_s, u"ck_zfss_rodzaj_bez_osw"_s}},
        {"zfss_prog", {u"fk_zfss_prog_rodzaj"_s}},
        {"zfss_oswiadczenie", {u"fk_zfss_osw_firma"_s, u"fk_zfss_osw_wykonawca"_s, u"uq_zfss_osw_osoba_rok"_s}},
        {"zfss_swiadczenie",
         {u"fk_zfss_sw_firma"_s, u"fk_zfss_sw_rodzaj"_s, u"fk_zfss_sw_wykonawca"_s, u"ck_zfss_sw_forma"_s, u"ck_zfss_sw_miesiac"_s}},
        {"zfss_poprzedni_program", {u"fk_zfss_pp_firma"_s, u"fk_zfss_pp_wykonawca"_s, u"uq_zfss_pp_osoba_rok"_s, u"ck_zfss_pp_kwota"_s}},
    };
    // SQLite keeps the text of CREATE TABLE in sqlite_master, and the constraint names are looked
    // up there. Each search starts at the last hit and must land beyond it. A missing name gives
    // -1, which fails the comparison, while qMax keeps the position for the names that follow.
    for (const auto& t : named) {
        const QString sql = Scalar(u"SELECT sql FROM sqlite_master WHERE type = 'table' AND name = '%1'"_s.arg(QLatin1String(t.Table)));
        qsizetype at = 0;
        for (const QString& name : t.Names) {
            // The space after the name stops a longer name that begins the same way from passing
            // for it.
            const qsizetype found = sql.indexOf(u"CONSTRAINT "_s + name + u' ', at);
            EXPECT_GT(found, at) << t.Table << " " << name.toStdString() << " in its place";
            at = qMax(at, found);
        }
        // The count catches a constraint that the list above doesn't know, which the search by
        // name would overlook.
        EXPECT_EQ(sql.count(u"CONSTRAINT "_s), t.Names.size()) << t.Table;
    }
    // Indexes that SQLite makes by itself for UNIQUE constraints have no SQL text, so the filter
    // leaves those created by a statement of their own.
    EXPECT_EQ(Scalar(u"SELECT GROUP_CONCAT(name, ',') FROM (SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name LIKE 'zfss%' "
                     "AND sql IS NOT NULL ORDER BY name)"_s),
              u"ix_zfss_sw_osoba,ix_zfss_zapis_rok"_s);

    const qint32 person = AddPerson(u"Nowak"_s, u"Anna"_s);
    // This row and the benefit type are the ground for the cases below: the first case repeats the
    // company and year stored here, and the grants need an existing type.
    Exec(u"INSERT INTO zfss_rok (id_firma, rok) VALUES (%1, 2026)"_s.arg(Company));
    Exec(u"INSERT INTO zfss_rodzaj (id_firma, nazwa) VALUES (%1, 'Bony')"_s.arg(Company));
    const QString type = Scalar(u"SELECT MAX(id) FROM zfss_rodzaj"_s);
    const QString grant = u"INSERT INTO zfss_swiadczenie (id_firma, id_zfss_rodzaj, id_umowa_wykonawca, forma, data_przyznania, rok_wyplaty, "
                          "miesiac_wyplaty) VALUES (%1, %2, %3, %4, '2026-03-01', 2026, %5)"_s;
    const QString previous = u"INSERT INTO zfss_poprzedni_program (id_firma, id_umowa_wykonawca, rok, kwota) VALUES (%1, %2, %3, %4)"_s;
    const QString statement =
        u"INSERT INTO zfss_oswiadczenie (id_firma, id_umowa_wykonawca, rok, data_zlozenia) VALUES (%1, %2, 2026, '2026-01-10')"_s.arg(Company).arg(person);
    // The cases run in order and build on each other. A statement or a previous exemption is first
    // stored and then refused as the second of its person and year, so moving a line changes what
    // it tests. The database takes an exemption of 0, although the repository refuses to save one.
    const struct {
        const char* Name;
        QString Sql;
        bool Refused;
    } rows[] = {
        {"a second fund year of the company", u"INSERT INTO zfss_rok (id_firma, rok) VALUES (%1, 2026)"_s.arg(Company), true},
        {"the next year", u"INSERT INTO zfss_rok (id_firma, rok) VALUES (%1, 2027)"_s.arg(Company), false},
        {"entry kind 3", u"INSERT INTO zfss_zapis (id_firma, rok, rodzaj, data_zapisu) VALUES (%1, 2026, 3, '2026-01-01')"_s.arg(Company), false},
        {"entry kind 4", u"INSERT INTO zfss_zapis (id_firma, rok, rodzaj, data_zapisu) VALUES (%1, 2026, 4, '2026-01-01')"_s.arg(Company), true},
        {"benefit form 0", grant.arg(Company).arg(type).arg(person).arg(0).arg(3), true},
        {"benefit form 5", grant.arg(Company).arg(type).arg(person).arg(5).arg(3), true},
        {"pay month 13", grant.arg(Company).arg(type).arg(person).arg(1).arg(13), true},
        {"form 4 in December", grant.arg(Company).arg(type).arg(person).arg(4).arg(12), false},
        {"a statement", statement, false},
        {"a second statement of the person and year", statement, true},
        {"a negative previous exemption", previous.arg(Company).arg(person).arg(2026).arg(u"-0.01"_s), true},
        {"a previous exemption", previous.arg(Company).arg(person).arg(2026).arg(u"0"_s), false},
        {"a second previous exemption of the person and year", previous.arg(Company).arg(person).arg(2026).arg(u"10"_s), true},
        {"a person of no register", previous.arg(Company).arg(person + 100).arg(2025).arg(u"10"_s), true},
    };
    // The unknown person is tried with the year 2025, so that the foreign key refuses the row and
    // not the unique pair of person and year.
    for (const auto& r : rows)
        EXPECT_EQ(Refused([&] { Exec(r.Sql); }), r.Refused) << r.Name;
}

// The check is in the constructor, so a missing payroll repository is reported where the object is
// made and not at its first query.
TEST_F(SocialFundRepositoryTest, ItNeedsAPayrollRepository)
{
    EXPECT_EQ(MessageOf<EArgumentNilException>([] { TSocialFundRepository none(nullptr); }), u"Repozytorium ZFŚS wymaga repozytorium list płac."_s);
}

// FindYear returns false for a year that isn't stored and still fills the record with a proposal.
// The write-off is 37.5 % of the base wage rounded to the grosz: 7848.60 gives 2943.225 and so
// 2943.23, and 8000 gives 3000. An indicator for the year itself goes before the built-in figure.
TEST_F(SocialFundRepositoryTest, AYearNotSavedIsProposedWithTheBaseWageKnownForIt)
{
    struct Case {
        const char* Name;
        int Year;
        std::optional<std::pair<int, Currency>> Indicator;
        bool RatesOfferTheBase;
        Currency Base, WriteOff;
    } cases[] = {
        {"2026 without an indicator value: built in, 7 848,60 x 37,5 % = 2 943,225", 2026, std::nullopt, true, M("7848.60"), M("2943.23")},
        {"an indicator of 8 000,00 valid in 2026", 2026, std::pair{2026, M("8000")}, true, M("8000"), M("3000")},
        {"an indicator of 2025 is not the base of 2026", 2026, std::pair{2025, M("8000")}, true, M("7848.60"), M("2943.23")},
        {"rates that know no base", 2026, std::nullopt, false, M("7848.60"), M("2943.23")},
        {"a year without any figure", 2025, std::nullopt, true, Currency(), Currency()},
    };
    for (const Case& c : cases) {
        // BaseRates is shared by the cases, so a base left from the one before would answer for a
        // case that expects none.
        BaseRates->Bases.clear();
        if (c.Indicator)
            BaseRates->Bases.insert(c.Indicator->first, c.Indicator->second);
        if (c.RatesOfferTheBase)
            Repo.SetRates(BaseRates);
        else
            Repo.SetRates(std::make_shared<TFixedPayrollRates>());
        TSocialFundYear f;
        // The false result and the Id of 0 tell a proposal from a stored year. The remaining
        // fields are usable either way, which lets the tests below change the record and save it
        // directly.
        EXPECT_FALSE(Fund.FindYear(Company, c.Year, f)) << c.Name;
        EXPECT_EQ(f.Id, 0) << c.Name;
        EXPECT_EQ(f.CompanyId, Company) << c.Name;
        EXPECT_TRUE(f.CreatesFund) << c.Name;
        EXPECT_EQ(f.BaseWage, c.Base) << c.Name;
        EXPECT_EQ(f.WriteOffPerEmployee, c.WriteOff) << c.Name;
        // The expected text has the date 31.12.2025 written in, so it suits 2025, the one case
        // here without a base. A further year with no figure would need its own text.
        if (c.Base.IsZero()) {
            // A missing statutory value is said, as every payroll rate says it, never taken as a write-off of 0.
            const QString missing = QString::fromUtf8("Brak wartości wskaźnika „ZFŚS - przeciętne miesięczne wynagrodzenie, podstawa odpisu” "
                                                      "na dzień 31.12.2025 - uzupełnij ją w oknie „Wskaźniki” (Kartoteki → Kursy i "
                                                      "wskaźniki): wpisz ją ręcznie albo zaktualizuj wskaźniki.");
            EXPECT_EQ(MessageOf<EPayrollError>([&] { Fund.BasicWriteOff(Company, c.Year); }), missing) << c.Name;
            EXPECT_EQ(Fund.MissingBaseWageMessage(c.Year), missing);
        } else {
            EXPECT_EQ(Fund.BasicWriteOff(Company, c.Year), c.WriteOff) << c.Name;
            EXPECT_TRUE(Fund.MissingBaseWageMessage(c.Year).isEmpty()) << c.Name;
        }
    }

    // A saved year answers with its own write-off, even when it does not create the fund.
    Repo.SetRates(BaseRates);
    // The result is left unread because the proposal is what this step wants. After the save
    // BasicWriteOff must give the stored 2500 and not the 2943.23 derived from the base wage.
    TSocialFundYear kept;
    Fund.FindYear(Company, 2026, kept);
    kept.CreatesFund = false;
    kept.WriteOffPerEmployee = M("2500");
    Fund.SaveYear(kept, u"anna"_s);
    EXPECT_EQ(Fund.BasicWriteOff(Company, 2026), M("2500"));
}

// SaveYear writes the rounded and trimmed values back into the record it was given, so the caller
// holds what the table holds: 12.505 becomes 12.51 and 100.004 becomes 100. An opening balance
// below zero is accepted.
TEST_F(SocialFundRepositoryTest, ASavedYearIsStoredRoundedAndReadBack)
{
    TSocialFundYear f;
    Fund.FindYear(Company, 2026, f);
    f.Employees = M("12.505");
    f.Increase = M("100.004");
    f.OpeningBalance = M("-50.5");
    f.Notes = u"  regulamin z 2020 r.  "_s;
    Fund.SaveYear(f, u"  anna "_s);
    ASSERT_NE(f.Id, 0);
    EXPECT_EQ(f.Employees, M("12.51"));
    EXPECT_EQ(f.Increase, M("100"));
    EXPECT_EQ(f.OpeningBalance, M("-50.5"));
    EXPECT_EQ(f.Notes, u"regulamin z 2020 r."_s);
    EXPECT_EQ(f.CreatedBy, u"anna"_s);
    EXPECT_EQ(f.ModifiedBy, u"anna"_s);
    // The repository takes its time from Stamp, which lets the test compare exact moments and move
    // the clock by a day before the second save.
    EXPECT_DOUBLE_EQ(f.CreatedAt, Stamp);
    EXPECT_EQ(f.Version, 0);

    TSocialFundYear again;
    EXPECT_TRUE(Fund.FindYear(Company, 2026, again));
    EXPECT_EQ(again.Id, f.Id);
    EXPECT_EQ(again.WriteOffPerEmployee, M("2943.23"));
    // The same record can be saved again without being read anew, because the first save filled
    // its Id and Version. The update raises the version from 0 to 1 and changes the modifying
    // user, while the creating user stays.
    f.Notes = u"po zmianie"_s;
    Stamp += 1;
    Fund.SaveYear(f, u"ewa"_s);
    EXPECT_EQ(f.Version, 1);
    EXPECT_EQ(f.ModifiedBy, u"ewa"_s);
    EXPECT_EQ(f.CreatedBy, u"anna"_s);
    EXPECT_DOUBLE_EQ(f.ModifiedAt, Stamp);
}

// Each case must fail with its own message and leave the table as it was. The cases differ in
// year, Id and version so that one refusal can't hide behind another.
TEST_F(SocialFundRepositoryTest, SavingAYearIsRefusedBeforeAnythingIsWritten)
{
    TSocialFundYear proposed;
    Fund.FindYear(Company, 2026, proposed);

    // Another workstation saves the same new year and edits it meanwhile.
    const std::unique_ptr<TDbConnection> other = Db.OpenConnection();
    TPayrollRepository otherPayroll(other.get(), BaseRates, {});
    TSocialFundRepository otherFund(&otherPayroll);
    TSocialFundYear theirs = proposed;
    otherFund.SaveYear(theirs, u"ewa"_s);
    // Copied between the two saves: it has the Id and version 0, while the stored row moves on to
    // version 1. The record called proposed has no Id at all and so runs into the year already
    // saved.
    TSocialFundYear stale = theirs;
    theirs.Notes = u"zmiana"_s;
    otherFund.SaveYear(theirs, u"ewa"_s);

    // 2027 is free, so this record can be refused only for its write-off of zero while the fund is
    // to be created.
    TSocialFundYear zero = proposed;
    zero.Year = 2027;
    zero.WriteOffPerEmployee = Currency();
    // 2028 is free too, and the Id belongs to no row. An update that finds nothing must be
    // reported, or the user would believe the year was saved.
    TSocialFundYear gone = stale;
    gone.Id = 4711;
    gone.Year = 2028;
    // Row count, sum of versions and greatest note in one text: an insert, an update or a changed
    // note would each alter it.
    const auto rows = [&] { return Scalar(u"SELECT COUNT(*) || '/' || SUM(wersja) || '/' || MAX(uwagi) FROM zfss_rok"_s); };
    const QString before = rows();
    const struct {
        const char* Name;
        TSocialFundYear Fund;
        QString Message;
        bool Conflict;
    } cases[] = {
        {"creating the fund with no write-off", zero,
         u"Podaj odpis podstawowy na pełny etat (37,5% przeciętnego wynagrodzenia - art. 5 ust. 2 ustawy o ZFŚS)."_s, false},
        {"the same new year saved by another workstation", proposed, u"Fundusz na 2026 r. jest już zapisany - otwórz go ponownie."_s, false},
        {"a stale version", stale, u"Fundusz zmienił w międzyczasie inny użytkownik (ewa) - zamknij okno i otwórz je ponownie."_s, true},
        {"a year deleted meanwhile", gone, u"Nie znaleziono funduszu - mógł zostać usunięty."_s, false},
    };
    // SaveYear changes the record it gets, hence a copy for each case. The stale version is
    // expected as EPayrollConflictError, so a caller can tell a conflict from a plain refusal by
    // its type.
    for (const auto& c : cases) {
        TSocialFundYear f = c.Fund;
        if (c.Conflict)
            EXPECT_EQ(MessageOf<EPayrollConflictError>([&] { Fund.SaveYear(f, u"anna"_s); }), c.Message) << c.Name;
        else
            EXPECT_EQ(MessageOf<EPayrollError>([&] { Fund.SaveYear(f, u"anna"_s); }), c.Message) << c.Name;
    }
    EXPECT_EQ(rows(), before);
}

// One person has a draft list and the other an approved one. Setting the gross to 0 before each
// step and looking for 5000 afterwards shows which saves recalculated and which items they
// touched.
TEST_F(SocialFundRepositoryTest, TheDraftItemsOfTheYearAreRecalculatedOnlyWhenTheWriteOffChanges)
{
    const qint32 anna = AddPerson(u"Nowak"_s, u"Anna"_s);
    const qint32 jan = AddPerson(u"Lis"_s, u"Jan"_s);
    const qint32 annaContract = AddContract(anna, {u"UP/1/2026"_s, u"2026-01-01"_s});
    const qint32 janContract = AddContract(jan, {u"UP/2/2026"_s, u"2026-01-01"_s});
    const qint32 draft = ItemOn(AddPayroll(u"LP/1/2026"_s, 2026, 3, u"2026-04-10"_s), annaContract);
    const qint32 approved = ItemOn(AddPayroll(u"LP/2/2026"_s, 2026, 2, u"2026-03-10"_s, 2), janContract);
    const auto gross = [&](qint32 AItem) { return Scalar(u"SELECT brutto FROM lista_plac_pozycja WHERE id = %1"_s.arg(AItem)); };
    const auto uncalculate = [&] { Exec(u"UPDATE lista_plac_pozycja SET brutto = 0"_s); };

    TSocialFundYear f;
    Fund.FindYear(Company, 2026, f);
    Fund.SaveYear(f, u"anna"_s);
    EXPECT_EQ(gross(draft), u"5000"_s) << "a new year recalculates the draft items";
    EXPECT_EQ(gross(approved), u"0"_s) << "an approved list stays as it was";

    // Without this the 5000 from the first save would remain and the test could not tell whether
    // saving the notes had recalculated anything.
    uncalculate();
    f.Notes = u"tylko uwagi"_s;
    Fund.SaveYear(f, u"anna"_s);
    EXPECT_EQ(gross(draft), u"0"_s) << "the notes alone recalculate nobody";

    f.WriteOffPerEmployee = M("3000");
    Fund.SaveYear(f, u"anna"_s);
    EXPECT_EQ(gross(draft), u"5000"_s) << "a new write-off recalculates";

    // A recalculation that fails takes the year's write back with it.
    uncalculate();
    // An empty pointer takes the rates away, so the recalculation started by the save throws after
    // the year has been written. Both belong to one transaction; otherwise the new write-off would
    // be stored while the items still used the old one.
    Repo.SetRates({});
    // A copy is saved so that f keeps the version of the last good save, with which the stored row
    // is compared below.
    TSocialFundYear failing = f;
    failing.WriteOffPerEmployee = M("3100");
    EXPECT_THROW(Fund.SaveYear(failing, u"anna"_s), EPayrollError);
    TSocialFundYear stored;
    Fund.FindYear(Company, 2026, stored);
    EXPECT_EQ(stored.WriteOffPerEmployee, M("3000"));
    EXPECT_EQ(stored.Version, f.Version);
}

// A contract is cut into periods by its changes. Anna's gives two, Jan's one and the other
// company's none, which makes the three expected below.
TEST_F(SocialFundRepositoryTest, FullTimeEquivalentsComeFromTheContractsAndTheirChanges)
{
    const qint32 anna = AddPerson(u"Nowak"_s, u"Anna"_s);
    const qint32 jan = AddPerson(u"Lis"_s, u"Jan"_s);
    // Half time, full time from 1 July, open-ended.
    const qint32 half = AddContract(anna, {u"UP/1/2026"_s, u"2026-01-01"_s, {}, 1, u"5000"_s, 1, 2});
    AddChange(half, u"2026-07-01"_s, u"6000"_s);
    // A change on the start day opens no period of its own and one after the end none at all.
    const qint32 quarter = AddContract(jan, {u"UP/2/2026"_s, u"2026-10-01"_s, u"2026-12-31"_s, 1, u"5000"_s, 1, 4});
    AddChange(quarter, u"2026-10-01"_s, u"5000"_s);
    AddChange(quarter, u"2027-02-01"_s, u"5000"_s);
    // Another company's contract is no part of this one's fund.
    const qint32 otherCompany = Db.AddCompany(u"Druga"_s, u"7740001454"_s);
    AddContract(AddPerson(u"Obcy"_s, u"Adam"_s, otherCompany), {u"UP/1/2026"_s, u"2026-01-01"_s}, otherCompany);

    TSocialFundFtePeriods periods = Fund.FtePeriods(Company);
    // Sorted by start date so that the comparison doesn't depend on the order in which the
    // contracts are read.
    std::sort(periods.begin(), periods.end(), [](const auto& A, const auto& B) { return A.DateFrom < B.DateFrom; });
    const struct {
        TDateTime From, To;
        double Fraction;
    } expected[] = {
        {EncodeDate(2026, 1, 1), EncodeDate(2026, 6, 30), 0.5},
        {EncodeDate(2026, 7, 1), 0, 1.0},
        {EncodeDate(2026, 10, 1), EncodeDate(2026, 12, 31), 1.0},
    };
    // Stops the test when the number is wrong, since the loop reads three periods by index.
    ASSERT_EQ(periods.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_DOUBLE_EQ(periods[i].DateFrom, expected[i].From) << i;
        EXPECT_DOUBLE_EQ(periods[i].DateTo, expected[i].To) << i;
        EXPECT_DOUBLE_EQ(periods[i].Fraction, expected[i].Fraction) << i;
    }

    // (6 x 0,5 + 6 x 1) / 12 = 0,75, and three months at full time 3 / 12 = 0,25.
    const TSocialFundSummary s = Fund.Summary(Company, 2026);
    // In January only Anna works, at half time, hence 0.50; Jan starts in October and counts only
    // in the yearly average. With no year saved, Employees takes the computed 0.75 + 0.25 = 1.00.
    EXPECT_EQ(s.EmployeesOnJanuary, M("0.50"));
    EXPECT_EQ(s.EmployeesComputed, M("1.00"));
    EXPECT_EQ(s.Employees, M("1.00"));
}

// Follows one year from not saved, through saved with money moved, to saved without a fund. The
// grant of 2025 must not enter the figures of 2026.
TEST_F(SocialFundRepositoryTest, SummaryBalanceAndReminderOfTheStoredYear)
{
    const qint32 person = AddPerson(u"Nowak"_s, u"Anna"_s);
    const TSocialBenefitType type = SavedType(u"Wczasy"_s);
    AddGrant(type.Id, person, 2026, "120");
    AddGrant(type.Id, person, 2025, "999");

    // Not saved: no write-off and no reminder, yet the money of the year is summed.
    Exec(u"INSERT INTO zfss_zapis (id_firma, rok, rodzaj, data_zapisu, kwota) VALUES (%1, 2026, 1, '2026-02-01 00:00:00.000', 500)"_s.arg(Company));
    const TSocialFundSummary unsaved = Fund.Summary(Company, 2026);
    EXPECT_FALSE(unsaved.Configured);
    EXPECT_FALSE(unsaved.CreatesFund);
    EXPECT_EQ(unsaved.BasicWriteOff, Currency());
    EXPECT_EQ(unsaved.Transferred, M("500"));
    EXPECT_EQ(unsaved.Benefits, M("120"));
    EXPECT_EQ(unsaved.Balance(), M("380"));
    EXPECT_EQ(Fund.TransferReminder(Company, EncodeDate(2026, 5, 31)), QString());
    EXPECT_EQ(Fund.PreviousBalance(Company, 2027), Currency()) << "a year not saved carries nothing";
    Exec(u"DELETE FROM zfss_zapis"_s);

    // 12,50 jobs at 2 943,23 = 36 790,375 -> 36 790,38; 75 % = 27 592,785 -> 27 592,79.
    TSocialFundYear f;
    // A number of jobs given in the record is used as it stands, so the write-off rests on 12.50
    // jobs and not on the contracts.
    Fund.FindYear(Company, 2026, f);
    f.Employees = M("12.50");
    f.OpeningBalance = M("1000");
    Fund.SaveYear(f, u"anna"_s);
    // The two transfers lie on either side of the deadline. The one of 31 May still counts toward
    // the first instalment and the one of 1 June doesn't, which gives 1000 by May and 1200 for the
    // year.
    SavedEntry(TSocialFundEntryKind::sfeTransfer, EncodeDate(2026, 5, 31), "1000");
    SavedEntry(TSocialFundEntryKind::sfeTransfer, EncodeDate(2026, 6, 1), "200");
    SavedEntry(TSocialFundEntryKind::sfeIncome, EncodeDate(2026, 3, 1), "50");
    SavedEntry(TSocialFundEntryKind::sfeExpense, EncodeDate(2026, 4, 1), "30");
    const TSocialFundSummary s = Fund.Summary(Company, 2026);
    EXPECT_TRUE(s.Configured);
    EXPECT_EQ(s.BasicWriteOff, M("36790.38"));
    EXPECT_EQ(s.FirstInstallment, M("27592.79"));
    EXPECT_EQ(s.Transferred, M("1200"));
    EXPECT_EQ(s.TransferredByMay, M("1000"));
    EXPECT_EQ(s.Balance(), M("2100")); // 1 000 + 1 200 + 50 - 120 - 30
    // BalanceAfter takes a planned amount from the present balance, 2100 - 100, and
    // PreviousBalance for 2027 is the closing balance of 2026.
    EXPECT_EQ(Fund.BalanceAfter(Company, 2026, M("100")), M("2000"));
    EXPECT_EQ(Fund.PreviousBalance(Company, 2027), M("2100"));
    // The date is formatted by the application's own function, so the expected messages don't
    // depend on how it writes dates.
    const QString may = DateToText(EncodeDate(2026, 5, 31));
    // On the last day the reminder still asks for the payment and names the 1000 paid by then. A
    // day later it speaks of arrears and includes the 200 of 1 June, which is still far below
    // 27592.79.
    EXPECT_EQ(Fund.TransferReminder(Company, EncodeDate(2026, 5, 31)),
              u"ZFŚS 2026: do "_s + may + u" wpłać na rachunek funduszu co najmniej 75% odpisu podstawowego (27 592,79 zł) - wpłacono 1 000,00 zł."_s);
    EXPECT_EQ(Fund.TransferReminder(Company, EncodeDate(2026, 6, 1)),
              u"ZFŚS 2026: zaległa I rata odpisu - do "_s + may + u" należało wpłacić 27 592,79 zł, wpłacono 1 200,00 zł."_s);

    // A previous year that does not create the fund carries nothing either.
    f.CreatesFund = false;
    Fund.SaveYear(f, u"anna"_s);
    EXPECT_EQ(Fund.PreviousBalance(Company, 2027), Currency());
}

// An entry needs a saved year that creates the fund, and a date within that year. Both refusals at
// the start must leave the table empty.
TEST_F(SocialFundRepositoryTest, EntriesNeedAFundThatIsCreatedAndComeBackByDateThenId)
{
    const QString noFund = u"Firma nie tworzy ZFŚS w 2026 r. - zapis funduszu wymaga funduszu (zakładka „Fundusz”: zapisz fundusz na rok)."_s;
    EXPECT_EQ(MessageOf<EPayrollError>([&] { SavedEntry(TSocialFundEntryKind::sfeTransfer, EncodeDate(2026, 3, 1), "10"); }), noFund)
        << "no year saved";
    SavedYear(2026, "1", false);
    EXPECT_EQ(MessageOf<EPayrollError>([&] { SavedEntry(TSocialFundEntryKind::sfeTransfer, EncodeDate(2026, 3, 1), "10"); }), noFund)
        << "a year that does not create the fund";
    EXPECT_EQ(Scalar(u"SELECT COUNT(*) FROM zfss_zapis"_s), u"0"_s);

    // Read again so that the record has the Id and version of the stored year; the save then
    // updates that row instead of trying to add a second one for 2026.
    TSocialFundYear f;
    Fund.FindYear(Company, 2026, f);
    f.CreatesFund = true;
    Fund.SaveYear(f, u"anna"_s);
    EXPECT_EQ(MessageOf<EPayrollError>([&] { SavedEntry(TSocialFundEntryKind::sfeTransfer, EncodeDate(2027, 1, 1), "10"); }),
              u"Data zapisu musi być w roku funduszu 2026."_s);
    // The time is 18:00 on the last day of the year. The entry is accepted as one of 2026 and
    // stored with the date alone, so entries of one day compare as equal and are then ordered by
    // Id.
    const TSocialFundEntry december = SavedEntry(TSocialFundEntryKind::sfeExpense, EncodeDate(2026, 12, 31) + 0.75, "10.005");
    EXPECT_DOUBLE_EQ(december.EntryDate, EncodeDate(2026, 12, 31)) << "the time of day is dropped";
    EXPECT_EQ(december.Amount, M("10.01"));
    // Named for the place in time of the reading, not of the saving: both have the date 1 March
    // and this one is saved before the other, so its lower Id puts it first in the list.
    const TSocialFundEntry second = SavedEntry(TSocialFundEntryKind::sfeIncome, EncodeDate(2026, 3, 1), "20");
    const TSocialFundEntry first = SavedEntry(TSocialFundEntryKind::sfeTransfer, EncodeDate(2026, 3, 1), "30");
    ASSERT_LT(second.Id, first.Id);

    // Two copies of one entry saved one after the other: the later write stays.
    TSocialFundEntry mine = december, theirs = december;
    theirs.Description = u"  ich opis "_s;
    Fund.SaveEntry(theirs, u"ewa"_s);
    mine.Amount = M("15");
    Fund.SaveEntry(mine, u"anna"_s);
    const TSocialFundEntries entries = Fund.GetEntries(Company, 2026);
    ASSERT_EQ(entries.size(), 3);
    EXPECT_EQ(entries[0].Id, second.Id);
    EXPECT_EQ(entries[1].Id, first.Id);
    EXPECT_EQ(entries[2].Id, december.Id);
    EXPECT_EQ(entries[2].Amount, M("15"));
    EXPECT_EQ(entries[2].Description, QString());
    EXPECT_EQ(entries[2].Kind, TSocialFundEntryKind::sfeExpense);
    EXPECT_EQ(entries[2].CreatedBy, u"anna"_s);
    EXPECT_EQ(theirs.Description, u"ich opis"_s);

    Fund.DeleteEntry(first.Id);
    Fund.DeleteEntry(first.Id); // already gone: nothing happens
    EXPECT_EQ(Fund.GetEntries(Company, 2026).size(), 2);
    // The record still has its Id, so the save is an update of a row that is gone. It is refused
    // and not turned into a new entry, which would bring back what somebody deleted.
    TSocialFundEntry deleted = first;
    EXPECT_EQ(MessageOf<EPayrollError>([&] { Fund.SaveEntry(deleted, u"anna"_s); }), u"Nie znaleziono zapisu funduszu - mógł zostać usunięty."_s);
}

// Names are compared without regard to case for the letters A to Z only. "BONY" therefore clashes
// with "Bony", while two names that differ in Ś and ś are stored side by side.
TEST_F(SocialFundRepositoryTest, BenefitTypeNamesDifferInMoreThanTheCaseOfLatinLetters)
{
    const TSocialBenefitType bony = SavedType(u"Bony"_s);
    EXPECT_EQ(MessageOf<EPayrollError>([&] { SavedType(u"  BONY "_s); }), u"Rodzaj świadczenia „BONY” już jest - popraw go zamiast dodawać nowy."_s);
    const TSocialBenefitType upper = SavedType(u"Świadczenie świąteczne"_s);
    const TSocialBenefitType lower = SavedType(u"świadczenie świąteczne"_s);
    EXPECT_NE(upper.Id, lower.Id) << "Ś and ś are different letters here";

    // The check for a duplicate has to leave out the type's own row, or correcting the case of its
    // name would be refused.
    TSocialBenefitType renamed = bony;
    renamed.Name = u"BONY"_s;
    Fund.SaveBenefitType(renamed, u"anna"_s);
    EXPECT_EQ(renamed.Name, u"BONY"_s) << "a type may change the case of its own name";
    EXPECT_EQ(renamed.Version, 1);

    TSocialBenefitType inactive = SavedType(u"apteczka"_s);
    inactive.Active = false;
    Fund.SaveBenefitType(inactive, u"anna"_s);
    QStringList names, active;
    for (const TSocialBenefitType& t : Fund.GetBenefitTypes(Company, false))
        names << t.Name;
    for (const TSocialBenefitType& t : Fund.GetBenefitTypes(Company, true))
        active << t.Name;
    // "apteczka" comes before "BONY", so the order ignores the case of Latin letters too; by plain
    // character codes the capital B would be first. The inactive type appears only when all types
    // are asked for.
    EXPECT_EQ(names, (QStringList{u"apteczka"_s, u"BONY"_s, u"Świadczenie świąteczne"_s, u"świadczenie świąteczne"_s}));
    EXPECT_EQ(active, (QStringList{u"BONY"_s, u"Świadczenie świąteczne"_s, u"świadczenie świąteczne"_s}));

    // bony is the copy from before the renaming and has version 0 while the row has 1, so saving
    // it would undo the new name.
    TSocialBenefitType stale = bony;
    stale.Notes = u"stara kopia"_s;
    EXPECT_EQ(MessageOf<EPayrollConflictError>([&] { Fund.SaveBenefitType(stale, u"ewa"_s); }),
              u"Rodzaj świadczenia zmienił w międzyczasie inny użytkownik (anna) - zamknij okno i otwórz je ponownie."_s);
    // The name is changed along with the Id, so that the missing row is the reason for the refusal
    // and not a clash with the stored "BONY".
    TSocialBenefitType gone = bony;
    gone.Id = 4711;
    gone.Name = u"Inny"_s;
    EXPECT_EQ(MessageOf<EPayrollError>([&] { Fund.SaveBenefitType(gone, u"ewa"_s); }),
              u"Nie znaleziono rodzaju świadczenia - mógł zostać usunięty."_s);
    TSocialBenefitType none;
    EXPECT_FALSE(Fund.FindBenefitType(4711, none));
    EXPECT_EQ(none.Name, QString());
}

// Each pair is an income limit and the amount paid up to it; a limit of zero means no upper bound.
// The pairs are given out of order, and the open one must come last although its limit is the
// lowest number.
TEST_F(SocialFundRepositoryTest, ThresholdsAreStoredSortedAndReplacedAsAWhole)
{
    TSocialBenefitType t = SavedType(u"Wczasy"_s, {{Currency(), M("300")}, {M("2000"), M("500")}, {M("1000"), M("800")}});
    const auto stored = [&] {
        // Reads the rows by id, that is in the order they were inserted, which shows that the
        // sorting takes place before the write and not when the type is read.
        return Scalar(u"SELECT GROUP_CONCAT(dochod_do || ':' || kwota, ' ') FROM (SELECT * FROM zfss_prog WHERE id_zfss_rodzaj = %1 ORDER BY id)"_s.arg(t.Id));
    };
    EXPECT_EQ(stored(), u"1000:800 2000:500 0:300"_s);
    TSocialBenefitType read;
    ASSERT_TRUE(Fund.FindBenefitType(t.Id, read));
    EXPECT_EQ(ThresholdsText(read.Thresholds), u"do 1 000,00 zł - 800,00 zł; do 2 000,00 zł - 500,00 zł; powyżej - 300,00 zł"_s);

    // The limits are compared after rounding: 1000.004 becomes 1000.00 and equals the second one.
    // Compared as given they would pass, and two thresholds with the same limit would be stored.
    const struct {
        const char* Name;
        TSocialBenefitThresholds Thresholds;
        QString Message;
    } refused[] = {
        {"two open thresholds", {{Currency(), M("300")}, {Currency(), M("200")}}, u"Próg bez górnej granicy dochodu może być tylko jeden."_s},
        {"limits equal once rounded", {{M("1000.004"), M("300")}, {M("1000"), M("200")}}, u"Próg dochodu 1 000,00 zł występuje dwa razy."_s},
    };
    for (const auto& c : refused) {
        TSocialBenefitType changed = read;
        changed.Thresholds = c.Thresholds;
        EXPECT_EQ(MessageOf<EPayrollError>([&] { Fund.SaveBenefitType(changed, u"anna"_s); }), c.Message) << c.Name;
        // The old thresholds are still there, so a refused save has not removed them ahead of
        // writing the new ones.
        EXPECT_EQ(stored(), u"1000:800 2000:500 0:300"_s) << c.Name;
    }

    // An empty list means a type without thresholds, so the save has to delete the stored rows and
    // not take the list as left unchanged.
    read.Thresholds.clear();
    Fund.SaveBenefitType(read, u"anna"_s);
    EXPECT_EQ(stored(), QString());
    EXPECT_TRUE(read.Thresholds.isEmpty());
}

// The refusal must come before the thresholds are deleted, since a type that stays without them
// would lose its amounts. Once the grant is gone, the type and its two thresholds go together.
TEST_F(SocialFundRepositoryTest, ATypeWithGrantsIsNotDeleted)
{
    const qint32 person = AddPerson(u"Nowak"_s, u"Anna"_s);
    const TSocialBenefitType t = SavedType(u"Paczki"_s, {{M("1000"), M("200")}, {Currency(), M("100")}});
    AddGrant(t.Id, person, 2026, "200");
    EXPECT_EQ(MessageOf<EPayrollError>([&] { Fund.DeleteBenefitType(t.Id); }),
              u"Rodzaj świadczenia „Paczki” ma przyznane świadczenia - usuń je albo oznacz rodzaj jako nieaktywny."_s);
    EXPECT_EQ(Scalar(u"SELECT COUNT(*) FROM zfss_prog"_s), u"2"_s);

    Exec(u"DELETE FROM zfss_swiadczenie"_s);
    Fund.DeleteBenefitType(t.Id);
    Fund.DeleteBenefitType(t.Id); // already gone: nothing happens
    // The two counts are joined as text, so "00" means that both tables are empty.
    EXPECT_EQ(Scalar(u"SELECT COUNT(*) FROM zfss_rodzaj"_s) + Scalar(u"SELECT COUNT(*) FROM zfss_prog"_s), u"00"_s);
}

TEST_F(SocialFundRepositoryTest, WritesAskTheSessionUsersRightsOnThePayrolls)
{
    // The year, the entry and the type are stored before the rights are narrowed, so that the
    // edits and deletions below have rows to aim at.
    TSocialFundYear stored = SavedYear(2026);
    const TSocialFundEntry entry = SavedEntry(TSocialFundEntryKind::sfeTransfer, EncodeDate(2026, 3, 1), "10");
    const TSocialBenefitType type = SavedType(u"Bony"_s);
    // Entries have no version column, so their amounts are summed instead: an edit from 10 to 11
    // would show there, as a changed version would for years and types.
    const auto rows = [&] {
        return Scalar(u"SELECT COUNT(*) || '/' || SUM(wersja) FROM zfss_rok"_s) + Scalar(u"SELECT ' ' || COUNT(*) || '/' || SUM(kwota) FROM zfss_zapis"_s) +
               Scalar(u"SELECT ' ' || COUNT(*) || '/' || SUM(wersja) FROM zfss_rodzaj"_s);
    };
    const QString before = rows();

    TSocialFundYear newYear;
    Fund.FindYear(Company, 2027, newYear);
    TSocialFundEntry newEntry = NewSocialFundEntry(Company, 2026, TSocialFundEntryKind::sfeIncome);
    newEntry.EntryDate = EncodeDate(2026, 4, 1);
    newEntry.Amount = M("5");
    TSocialFundEntry editedEntry = entry;
    editedEntry.Amount = M("11");
    TSocialBenefitType newType = NewSocialBenefitType(Company);
    newType.Name = u"Zapomogi"_s;
    TSocialBenefitType editedType = type;
    editedType.Notes = u"zmiana"_s;
    TSocialFundYear editedYear = stored;
    editedYear.Notes = u"zmiana"_s;
    // The lambdas refer to the records prepared above. Whether a save asks for adding or for
    // editing depends on whether the record has an Id.
    const struct {
        const char* Name;
        std::function<void()> Write;
        TUserPermission Right;
    } writes[] = {
        {"a new year", [&] { Fund.SaveYear(newYear, u"anna"_s); }, upAdd},
        {"a stored year", [&] { Fund.SaveYear(editedYear, u"anna"_s); }, upEdit},
        {"a new entry", [&] { Fund.SaveEntry(newEntry, u"anna"_s); }, upAdd},
        {"a stored entry", [&] { Fund.SaveEntry(editedEntry, u"anna"_s); }, upEdit},
        {"deleting an entry", [&] { Fund.DeleteEntry(entry.Id); }, upDelete},
        {"a new type", [&] { Fund.SaveBenefitType(newType, u"anna"_s); }, upAdd},
        {"a stored type", [&] { Fund.SaveBenefitType(editedType, u"anna"_s); }, upEdit},
        {"deleting a type", [&] { Fund.DeleteBenefitType(type.Id); }, upDelete},
    };
    SignInWith({u"PAYROLLS:podglad"_s});
    for (const auto& w : writes)
        EXPECT_EQ(MessageOf<EPayrollError>(w.Write), NoPermissionMessage(w.Right)) << w.Name;
    // Checked after all eight writes, so a right that is tested only once the row has been written
    // would be noticed here.
    EXPECT_EQ(rows(), before);

    // Adding is not editing.
    SignInWith({u"PAYROLLS:dodawanie"_s});
    Fund.SaveEntry(newEntry, u"anna"_s);
    Fund.SaveBenefitType(newType, u"anna"_s);
    EXPECT_EQ(MessageOf<EPayrollError>([&] { Fund.SaveBenefitType(editedType, u"anna"_s); }), NoPermissionMessage(upEdit));
    EXPECT_EQ(MessageOf<EPayrollError>([&] { Fund.SaveYear(editedYear, u"anna"_s); }), NoPermissionMessage(upEdit));
}

} // namespace socialfundrepo
