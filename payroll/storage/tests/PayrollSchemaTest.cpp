// The payroll tables as the steps of module "Place" leave them on SQLite, on a new database and on one
// that stood at step 1 with stored components.

#include "payroll/storage/testing/PayrollStoreFixture.h"
#include "payroll/storage/uPayrollSchema.h"

#include "db/uDbMigrations.h"
#include "platform/data/DbQuery.h"
#include "platform/testing/MessageOf.h"
#include "platform/testing/TempDir.h"

#include <set>

namespace {

// Checks the payroll tables from two sides: which steps, tables and columns the migrations leave
// behind, and which rows the constraints let in. The fixture tests work on the prepared database
// with one company and one person, send it plain SQL and read back either a value or the text of
// the refusal. The upgrade test at the end uses no fixture: it builds its own database file, holds
// back later steps by marking them as done, stores rows, removes the marks and migrates again.
// Statements run in a fixed order on a shared database, so an accepted row stays and affects the
// statements after it.
class PayrollSchemaTest : public TPayrollStoreTest {
protected:
    // Initialized while the fixture object is being built, after the base class constructor and
    // before SetUp. AddPerson can therefore rely only on what the base constructor has made ready.
    qint32 Person = AddPerson(QStringLiteral("Nowak"), QStringLiteral("Anna"));

    // Only builds the statement; the caller runs it, either directly or through Refusal. The
    // default working time is 1/1, and the other columns hold values the database accepts, so a
    // refusal can be traced to the fraction.
    QString ContractInsert(const QString& ANumber, int ANumerator = 1, int ADenominator = 1)
    {
        return QStringLiteral("INSERT INTO umowa_o_prace (id_firma, id_umowa_wykonawca, numer, rodzaj, data_zawarcia, data_rozpoczecia, "
                              "stanowisko, etat_licznik, etat_mianownik, sposob_wynagrodzenia) VALUES (%1, %2, '%3', 1, '2025-01-02 00:00:00.000', "
                              "'2025-01-02 00:00:00.000', 'Księgowa', %4, %5, 1)")
            .arg(Company)
            .arg(Person)
            .arg(ANumber)
            .arg(ANumerator)
            .arg(ADenominator);
    }
    // The engine's text of a statement the database refuses (it names the check); empty when accepted.
    QString Refusal(const QString& ASql)
    {
        // Only database errors count as a refusal; another kind of exception passes through and
        // fails the test. The engine's text is preferred because it names the constraint, and the
        // general message is the fallback when there is none. An accepted statement is not undone.
        try {
            Exec(ASql);
        } catch (const EDatabaseError& e) {
            return e.EngineText().isEmpty() ? e.Message() : e.EngineText();
        }
        return {};
    }
};

TEST_F(PayrollSchemaTest, CreateSchemaTwiceRecordsEveryStepOnce)
{
    Repo.CreateSchema();
    Repo.CreateSchema();
    std::set<int> steps;
    TDbQuery q(Db.Connection(), QStringLiteral("SELECT wersja FROM wersja_bazy WHERE modul = 'Place' ORDER BY wersja"));
    // Inserting into the set reports whether the number was new, so a step recorded twice fails
    // here. Comparing the finished set alone would not notice it.
    for (q.Open(); !q.Eof(); q.Next())
        EXPECT_TRUE(steps.insert(q.Fields(0).AsInteger()).second) << "step " << q.Fields(0).AsInteger() << " recorded twice";
    // The numbers have gaps, such as 12 and 23, and those must stay absent as well. A new step has
    // to be added to this set, and the upgrade test at the end of the file expects the same total
    // of 33.
    EXPECT_EQ(steps, (std::set<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 24, 25, 26, 29, 35, 37, 38, 39, 42, 43, 44, 45}));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT opis FROM wersja_bazy WHERE modul = 'Place' AND wersja = 1")),
              QStringLiteral("Pelvan i płace: umowy o pracę, zmiany warunków, listy płac, pozycje i składniki"));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT opis FROM wersja_bazy WHERE modul = 'Place' AND wersja = 29")),
              QStringLiteral("Pelvan i płace: rodzaje składników listy płac 1-60 (delegacje, dyżury medyczne, nauczyciele)"));
    for (const char* table : {"umowa_o_prace", "umowa_o_prace_zmiana", "lista_plac", "lista_plac_pozycja", "lista_plac_skladnik", "nieobecnosc",
                              "urlop_korekta", "pracownik_dane_poczatkowe", "pelvan_ustawienia", "harmonogram_dzien", "ewidencja_dzien",
                              "pelvan_zgloszenie_zus", "ppk_ustawienia", "ppk_uczestnik", "potracenie", "lista_plac_potracenie", "premia_rodzaj", "premia",
                              "historia_wynagrodzen"})
        EXPECT_TRUE(TableExists(Db.Connection(), QString::fromLatin1(table))) << table;
    // Compares names and order together, so a column that a rebuild loses, adds or moves shows up
    // at once.
    const QString components = Scalar(QStringLiteral("SELECT group_concat(name, ',') FROM pragma_table_info('lista_plac_skladnik')"));
    EXPECT_EQ(components, QStringLiteral("id,id_lista_plac_pozycja,rodzaj,nazwa,kwota,staly,zus,pit,chorobowe,z_umowy,kolejnosc,"
                                         "okres_premii,za_okres_od,za_okres_do,id_zrodla,bez_wyplaty,zfss_zwolnienie"));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM pragma_table_info('lista_plac_pozycja')")), QStringLiteral("74"));
    // SQLite drops a table's indexes together with the table, so a step that rebuilds the table
    // has to create this one again.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name = 'ix_lista_plac_skladnik_pozycja'")), QStringLiteral("1"));
}

TEST_F(PayrollSchemaTest, TheDatabaseRefusesWhatTheConstraintsForbid)
{
    Exec(ContractInsert(QStringLiteral("UP/1/2025")));
    // The highest id is that of the row just inserted. The contract and the list must exist first,
    // because the item below refers to both.
    const QString contract = Scalar(QStringLiteral("SELECT MAX(id) FROM umowa_o_prace"));
    Exec(QStringLiteral("INSERT INTO lista_plac (id_firma, numer, rok, miesiac, data_wyplaty) VALUES (%1, 'LP/1/2025', 2025, 1, '2025-01-31 00:00:00.000')")
             .arg(Company));
    const QString list = Scalar(QStringLiteral("SELECT MAX(id) FROM lista_plac"));
    // Kept as text because it is used twice: it succeeds here, and the first case below repeats it
    // unchanged to meet the unique constraint.
    const QString item = QStringLiteral("INSERT INTO lista_plac_pozycja (id_lista_plac, id_umowa_o_prace, id_umowa_wykonawca) VALUES (%1, %2, %3)")
                             .arg(list, contract)
                             .arg(Person);
    Exec(item);
    const QString itemId = Scalar(QStringLiteral("SELECT MAX(id) FROM lista_plac_pozycja"));
    // A second company shows which rules hold within one company only, such as the list number.
    const qint32 other = Db.AddCompany(QStringLiteral("Druga"), QStringLiteral("7740001454"));
    const auto component = [&](int AKind) {
        return QStringLiteral("INSERT INTO lista_plac_skladnik (id_lista_plac_pozycja, rodzaj, nazwa) VALUES (%1, %2, 'Premia')").arg(itemId).arg(AKind);
    };
    // The parameters follow the limits being tested, not the column order: the year comes last
    // here but is the third value in the SQL.
    const auto opening = [&](int ASickDays, int ABenefitDays, int AYear) {
        return QStringLiteral("INSERT INTO pracownik_dane_poczatkowe (id_firma, id_umowa_wykonawca, rok, dzien_przejscia, dni_chorobowe, "
                              "dni_okresu_zasilkowego) VALUES (%1, %2, %3, '2025-07-01 00:00:00.000', %4, %5)")
            .arg(Company)
            .arg(Person)
            .arg(AYear)
            .arg(ASickDays)
            .arg(ABenefitDays);
    };
    const auto night = [&](qint32 ACompany, int AMinutes) {
        return QStringLiteral("INSERT INTO pelvan_ustawienia (id_firma, pora_nocna_od) VALUES (%1, %2)").arg(ACompany).arg(AMinutes);
    };
    // The percentages are passed as text, so 2.51 reaches the SQL exactly as written, without a
    // detour through a floating-point number.
    const auto member = [&](const char* ADay, const char* ABasic, const char* AEmployer) {
        return QStringLiteral("INSERT INTO ppk_uczestnik (id_firma, id_umowa_wykonawca, data_od, wplata_podstawowa, pracodawca_dodatkowa) "
                              "VALUES (%1, %2, '%3 00:00:00.000', %4, %5)")
            .arg(Company)
            .arg(Person)
            .arg(QString::fromLatin1(ADay), QString::fromLatin1(ABasic), QString::fromLatin1(AEmployer));
    };
    const auto settings = [&](const char* ADay, const char* AEmployer) {
        return QStringLiteral("INSERT INTO ppk_ustawienia (id_firma, obowiazuje_od, instytucja, pracodawca_dodatkowa) "
                              "VALUES (%1, '%2 00:00:00.000', 'PFR TFI', %3)")
            .arg(Company)
            .arg(QString::fromLatin1(ADay), QString::fromLatin1(AEmployer));
    };
    const auto absence = [&](const char* AFrom, const char* ATo) {
        return QStringLiteral("INSERT INTO nieobecnosc (id_firma, id_umowa_wykonawca, rodzaj, data_od, data_do) "
                              "VALUES (%1, %2, 1, '%3 00:00:00.000', '%4 00:00:00.000')")
            .arg(Company)
            .arg(Person)
            .arg(QString::fromLatin1(AFrom), QString::fromLatin1(ATo));
    };
    // The end date goes in without added quotes so that it can be NULL; a caller that passes a
    // real date has to bring the quotes along.
    const auto deduction = [&](const char* AMonthly, const char* ATo) {
        return QStringLiteral("INSERT INTO potracenie (id_firma, id_umowa_wykonawca, rodzaj, kwota_miesieczna, data_od, data_do) "
                              "VALUES (%1, %2, 1, %3, '2025-01-01 00:00:00.000', %4)")
            .arg(Company)
            .arg(Person)
            .arg(QString::fromLatin1(AMonthly), QString::fromLatin1(ATo));
    };
    // Serves both day tables. Only harmonogram_dzien gets the rodzaj column, so the column name
    // and its value 1 are either both filled in or both left empty; changing one alone would put
    // the columns and the values out of step.
    const auto day = [&](const char* ATable, const char* ADay, int AStart, int AMinutes) {
        return QStringLiteral("INSERT INTO %1 (id_firma, id_umowa_wykonawca, data, %2 poczatek, minuty) VALUES (%3, %4, '%5 00:00:00.000', %6 %7, %8)")
            .arg(QString::fromLatin1(ATable), QString::fromLatin1(ATable) == QStringLiteral("harmonogram_dzien") ? QStringLiteral("rodzaj,") : QString())
            .arg(Company)
            .arg(Person)
            .arg(QString::fromLatin1(ADay), QString::fromLatin1(ATable) == QStringLiteral("harmonogram_dzien") ? QStringLiteral("1,") : QString())
            .arg(AStart)
            .arg(AMinutes);
    };
    const auto filing = [&](const char* ATitle) {
        return QStringLiteral("INSERT INTO pelvan_zgloszenie_zus (id_firma, id_umowa_wykonawca, rodzaj, data_zdarzenia, kod_tytulu, data_zlozenia) "
                              "VALUES (%1, %2, 1, '2025-01-02 00:00:00.000', '%3', '2025-01-05 00:00:00.000')")
            .arg(Company)
            .arg(Person)
            .arg(QString::fromLatin1(ATitle));
    };

    // Each row: the statement, and the constraint named in the refusal (empty: accepted; "*": refused by a
    // unique constraint, whose name SQLite does not report).
    const struct {
        // The rows depend on their order. A refused statement leaves nothing behind, so PPK basic
        // 0.4 is refused and 0.5 can then take the same day; an accepted one stays, so the second
        // membership from its day meets the unique constraint. Limits are tried on both sides:
        // night may start from 1260 to 1380 minutes, that is 21:00 to 23:00, and 1259 and 1381 are
        // refused. The two accepted night rows belong to different companies, so they cannot
        // collide.
        const char* What;
        QString Sql;
        const char* Refused;
    } cases[] = {
        {"a contract twice on a list", item, "*"},
        {"a working-time numerator of 0", ContractInsert(QStringLiteral("UP/2/2025"), 0, 1), "ck_umowa_o_prace_etat"},
        {"a numerator above the denominator", ContractInsert(QStringLiteral("UP/3/2025"), 2, 1), "ck_umowa_o_prace_etat"},
        {"a list number twice in one company",
         QStringLiteral("INSERT INTO lista_plac (id_firma, numer, rok, miesiac, data_wyplaty) VALUES (%1, 'LP/1/2025', 2025, 2, '2025-02-28')").arg(Company), "*"},
        {"the same list number in another company",
         QStringLiteral("INSERT INTO lista_plac (id_firma, numer, rok, miesiac, data_wyplaty) VALUES (%1, 'LP/1/2025', 2025, 1, '2025-01-31')").arg(other), ""},
        {"component kind 60", component(60), ""},
        {"component kind 61", component(61), "ck_lista_plac_skladnik_rodzaj"},
        {"component kind 0", component(0), "ck_lista_plac_skladnik_rodzaj"},
        {"an absence ending before it starts", absence("2025-03-10", "2025-03-09"), "ck_nieobecnosc_daty"},
        {"a one-day absence", absence("2025-03-10", "2025-03-10"), ""},
        {"night from 1259", night(Company, 1259), "ck_pelvan_ustawienia_pora_nocna"},
        {"night from 1381", night(Company, 1381), "ck_pelvan_ustawienia_pora_nocna"},
        {"night from 1260", night(Company, 1260), ""},
        {"night from 1380", night(other, 1380), ""},
        {"34 sick-pay days", opening(34, 0, 2025), "ck_pracownik_dane_poczatkowe_dni"},
        {"271 benefit days", opening(0, 271, 2025), "ck_pracownik_dane_poczatkowe_dni"},
        {"33 and 270 days", opening(33, 270, 2025), ""},
        {"a second opening of the year", opening(0, 0, 2025), "*"},
        {"PPK basic 0.4", member("2025-01-01", "0.4", "0"), "ck_ppk_uczestnik_podstawowa"},
        {"PPK basic 2.1", member("2025-01-01", "2.1", "0"), "ck_ppk_uczestnik_podstawowa"},
        {"PPK basic 0.5", member("2025-01-01", "0.5", "0"), ""},
        {"PPK basic 2", member("2025-02-01", "2", "2.5"), ""},
        {"a second membership from one day", member("2025-02-01", "2", "0"), "*"},
        {"employer's extra 2.51 for a member", member("2025-03-01", "2", "2.51"), "ck_ppk_uczestnik_pracodawca"},
        {"employer's extra 2.51 in the settings", settings("2025-01-01", "2.51"), "ck_ppk_ustawienia_dodatkowa"},
        {"employer's extra 2.5 in the settings", settings("2025-01-01", "2.5"), ""},
        {"two settings from one day", settings("2025-01-01", "1"), "*"},
        {"a negative monthly deduction", deduction("-1", "NULL"), "ck_potracenie_kwoty"},
        {"a title ending before it starts", deduction("100", "'2024-12-31 00:00:00.000'"), "ck_potracenie_daty"},
        {"a title without an end", deduction("100", "NULL"), ""},
        {"a schedule day of 1440 minutes", day("harmonogram_dzien", "2025-03-03", 0, 1440), ""},
        {"a second schedule row of the day", day("harmonogram_dzien", "2025-03-03", 480, 60), "*"},
        {"a recorded row of the same day", day("ewidencja_dzien", "2025-03-03", 480, 480), ""},
        {"a start at 1440", day("harmonogram_dzien", "2025-03-04", 1440, 0), "ck_harmonogram_dzien_poczatek"},
        {"a ZUS filing", filing("0110"), ""},
        {"the same filing again", filing("0110"), "*"},
        {"the same filing with another title", filing("0411"), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        const QString refusal = Refusal(c.Sql);
        const QString expected = QString::fromLatin1(c.Refused);
        // Looking for the constraint's name, and not just for a failure, makes sure the row was
        // refused for the intended reason. A numerator of 2 over 1, for example, must fail on
        // ck_umowa_o_prace_etat and not on a missing column or a duplicate number.
        if (expected.isEmpty())
            EXPECT_TRUE(refusal.isEmpty()) << refusal.toStdString();
        else if (expected == QStringLiteral("*"))
            EXPECT_TRUE(refusal.contains(QStringLiteral("UNIQUE"))) << refusal.toStdString();
        else
            EXPECT_TRUE(refusal.contains(expected)) << refusal.toStdString();
    }
}

// A database that stood at step 1, with components stored, is brought up to date: the two rebuilds keep
// the rows and their ids, the columns of the later steps are there, and the sequence goes on.
TEST(PayrollSchemaUpgradeTest, RebuildsKeepStoredComponentsWithTheirIds)
{
    // A plain TEST has no fixture to prepare anything, so the migrations are registered here
    // before the migrator is asked for them.
    RegisterPayrollTestMigrations();
    // Declared before the connection, so it is destroyed after it: the connection lets go of the
    // database file while the directory still exists.
    TTempDir dir;
    TDbConnection c(QStringLiteral("SQLite"));
    c.SetDatabase(dir.FilePath(QStringLiteral("stara.db")));
    // The file does not exist yet, so the option that lets opening create it has to be set before
    // Open.
    c.SetSpecificOptions({QStringLiteral("SQLite.ForceCreateDatabase=True")});
    c.Open();
    TDbMigrator& m = TDbMigrator::Global();
    QString error;
    // These modules go first because the payroll rows refer to a company and a person. Their
    // migration also brings wersja_bazy into being, which the marks below are written to.
    ASSERT_TRUE(m.MigrateModule(c, QStringLiteral("Firmy"), error)) << error.toStdString();
    ASSERT_TRUE(m.MigrateModule(c, QStringLiteral("Umowy"), error)) << error.toStdString();
    // Every later step marked as done, so that only step 1 runs; the marks go before the rest runs.
    const QString later = QStringLiteral("2,3,4,5,6,7,8,9,10,11,13,14,15,16,17,18,19,20,21,22,24,25,29,35,42,43,44,45");
    for (const QString& step : later.split(u','))
        c.ExecSQL(QStringLiteral("INSERT INTO wersja_bazy (modul, wersja, opis, data_wykonania) VALUES ('Place', %1, 'x', '2020-01-01')").arg(step));
    ASSERT_TRUE(m.MigrateModule(c, PayrollModule(), error)) << error.toStdString();
    // The table of absences comes from a later step. Its absence shows that the marks held that
    // step back and that the database really is in an old state.
    ASSERT_FALSE(TableExists(c, QStringLiteral("nieobecnosc")));

    // The tables are new and empty, so the first row of each gets id 1, and the statements below
    // use that number as their reference without reading it back.
    c.ExecSQL(QStringLiteral("INSERT INTO firma (nazwa_skrocona, nazwa, nip) VALUES ('F', 'Firma', '5260250274')"));
    c.ExecSQL(QStringLiteral("INSERT INTO umowa_wykonawca (id_firma, imie, nazwisko, pesel, kod_kraju, aktywny) VALUES (1, 'Anna', 'Nowak', '85031510002', 'PL', 1)"));
    c.ExecSQL(QStringLiteral("INSERT INTO umowa_o_prace (id_firma, id_umowa_wykonawca, numer, rodzaj, data_zawarcia, data_rozpoczecia, stanowisko, "
                             "sposob_wynagrodzenia) VALUES (1, 1, 'UP/1/2020', 1, '2020-01-02', '2020-01-02', 'Księgowa', 1)"));
    c.ExecSQL(QStringLiteral("INSERT INTO lista_plac (id_firma, numer, rok, miesiac, data_wyplaty) VALUES (1, 'LP/1/2020', 2020, 1, '2020-01-31')"));
    c.ExecSQL(QStringLiteral("INSERT INTO lista_plac_pozycja (id_lista_plac, id_umowa_o_prace, id_umowa_wykonawca) VALUES (1, 1, 1)"));
    // The values are chosen so that a loss or a swap can be seen: an id that is not 1, an amount
    // with a fraction and a mix of ones and zeros in the flags.
    c.ExecSQL(QStringLiteral("INSERT INTO lista_plac_skladnik (id, id_lista_plac_pozycja, rodzaj, nazwa, kwota, staly, zus, pit, chorobowe, z_umowy, "
                             "kolejnosc) VALUES (41, 1, 5, 'Premia', 1234.56, 1, 0, 1, 1, 0, 3)"));
    // Inserted only to be deleted. It raises the table's id sequence to 57 while the highest
    // remaining id is 41, which makes it possible to tell a kept sequence from one restarted from
    // the stored rows.
    c.ExecSQL(QStringLiteral("INSERT INTO lista_plac_skladnik (id, id_lista_plac_pozycja, rodzaj, nazwa) VALUES (57, 1, 1, 'Wynagrodzenie')"));
    c.ExecSQL(QStringLiteral("DELETE FROM lista_plac_skladnik WHERE id = 57"));
    // Proves that the old check is in force: kind 5 was accepted above and kind 6 is not. Without
    // this, accepting kind 60 later would not show that anything had changed.
    EXPECT_THROW(c.ExecSQL(QStringLiteral("UPDATE lista_plac_skladnik SET rodzaj = 6 WHERE id = 41")), Exception);

    c.ExecSQL(QStringLiteral("DELETE FROM wersja_bazy WHERE modul = 'Place' AND wersja IN (%1)").arg(later));
    // Table lookups made on this connection so far, such as the missing nieobecnosc, are dropped
    // so that the coming steps do not rely on them.
    TDbTableCache::Forget(c);
    ASSERT_TRUE(m.MigrateModule(c, PayrollModule(), error)) << error.toStdString();

    const auto scalar = [&](const QString& ASql) {
        TDbQuery q(c, ASql);
        q.Open();
        return q.Fields(0).AsString();
    };
    // Joins the row into one text: the flags 1, 0, 1, 1, 0 give "10110", followed by the order 3
    // and the zeros that the columns of later steps received. In SQLite a NULL in one part would
    // make the whole text NULL, so the zeros are real stored values. Since no WHERE picks the row,
    // the id 41 is checked as well.
    EXPECT_EQ(scalar(QStringLiteral("SELECT id || ':' || nazwa || ':' || kwota || ':' || staly || zus || pit || chorobowe || z_umowy || ':' || kolejnosc "
                                    "|| ':' || okres_premii || ':' || id_zrodla || ':' || bez_wyplaty || zfss_zwolnienie FROM lista_plac_skladnik")),
              QStringLiteral("41:Premia:1234.56:10110:3:0:0:00"));
    // The upper limit is tried from both sides on the kept row: 60 is accepted and 61 still
    // refused, so the check was widened and not lost.
    c.ExecSQL(QStringLiteral("UPDATE lista_plac_skladnik SET rodzaj = 60 WHERE id = 41"));
    EXPECT_THROW(c.ExecSQL(QStringLiteral("UPDATE lista_plac_skladnik SET rodzaj = 61 WHERE id = 41")), Exception);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM pragma_foreign_key_check")), QStringLiteral("0"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name = 'ix_lista_plac_skladnik_pozycja'")), QStringLiteral("1"));
    // The definition is the engine's own after a rebuild (a REPLACE inside sqlite_master would have kept the
    // text as first created).
    const QString definition = scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'lista_plac_skladnik'"));
    // SQLite writes the table name in double quotes when a table is renamed, so this opening is
    // the trace of a new table that was filled and then given the old name.
    EXPECT_TRUE(definition.startsWith(QStringLiteral("CREATE TABLE \"lista_plac_skladnik\""))) << definition.toStdString();
    EXPECT_TRUE(definition.contains(QStringLiteral("BETWEEN 1 AND 60"))) << definition.toStdString();
    EXPECT_FALSE(definition.contains(QStringLiteral("BETWEEN 1 AND 20"))) << definition.toStdString();
    // No id is given, so the sequence decides. It stood at 57 before the rebuilds, hence 58; a
    // sequence rebuilt from the remaining row would have given 42.
    c.ExecSQL(QStringLiteral("INSERT INTO lista_plac_skladnik (id_lista_plac_pozycja, rodzaj, nazwa) VALUES (1, 2, 'Nowy')"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT MAX(id) FROM lista_plac_skladnik")), QStringLiteral("58")) << "ids handed out before never come back";
    // The same number of steps as in the set expected of a new database, so the old database ends
    // with a complete record and no step written twice.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM wersja_bazy WHERE modul = 'Place'")), QStringLiteral("33"));
}

} // namespace
