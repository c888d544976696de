/*
 * Checks the trip tables themselves: what the migrations create, which database engines are
 * refused and which rows the constraints reject. On SQLite the definitions are read back as text,
 * so the assertions depend on the exact order and spelling of the columns. Rows are inserted with
 * plain SQL, past the repository, so a refusal comes from the database. The final test repeats the
 * creation on SQL Server with a fixture of its own.
 */
#include "TripStoreSupport.h"

#include "db/testing/SqlServerTest.h"
#include "db/uDbMigrations.h"
#include "platform/testing/MessageOf.h"

namespace {

class BusinessTripSchemaTest : public TripStoreTest {
protected:
    // SQLite keeps the text of each CREATE TABLE in sqlite_master. A table that does not exist
    // gives an empty text, which passes a check that a type is absent but fails one that looks for
    // a column.
    QString TableSql(const char* ATable)
    {
        TDbQuery q(Db.Connection(), QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = :name"));
        q.ParamByName(QStringLiteral("name")).SetValue(QString::fromLatin1(ATable));
        q.Open();
        return q.Eof() ? QString() : q.Fields(0).AsString();
    }
    // A raw trip row, so the database's own rules are what refuses it.
    void InsertTripRow(const char* ANumber, int AYearNumber, const char* ADeparture, const char* AReturn)
    {
        Db.Connection().ExecSQL(
            QStringLiteral("INSERT INTO podroz_sluzbowa (id_firma, numer, rok, numer_w_roku, rodzaj_osoby, osoba, cel, miejsce, wyjazd, powrot) "
                           "VALUES (%1, '%2', 2025, %3, 1, 'Jan', 'Cel', 'Gdańsk', '%4', '%5')")
                .arg(CompanyId)
                .arg(QString::fromLatin1(ANumber))
                .arg(AYearNumber)
                .arg(QString::fromLatin1(ADeparture), QString::fromLatin1(AReturn)));
    }
    // The overnight limit, currency and country name are fixed, so rows differ only in code,
    // starting date and diet.
    void InsertRateRow(const char* ACode, const char* AFrom, const char* ADiet)
    {
        Db.Connection().ExecSQL(QStringLiteral("INSERT INTO dieta_zagraniczna (kod_kraju, kraj, waluta, dieta, limit_noclegu, obowiazuje_od) "
                                               "VALUES ('%1', 'Kraj', 'EUR', %2, 100, '%3')")
                                    .arg(QString::fromLatin1(ACode), QString::fromLatin1(ADiet), QString::fromLatin1(AFrom)));
    }
};

} // namespace

// Creation must be repeatable: the second call may neither record version 2 again nor seed the
// rates twice, so one version row and 120 rates are expected after both.
TEST_F(BusinessTripSchemaTest, CreatedTwiceOnSQLiteWithTheSeededRates)
{
    EXPECT_FALSE(BusinessTripSchemaExists(Db.Connection()));
    CreateBusinessTripSchema(&Db.Connection());
    CreateBusinessTripSchema(&Db.Connection());
    EXPECT_TRUE(BusinessTripSchemaExists(Db.Connection()));
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM wersja_bazy WHERE modul = 'Delegacje' AND wersja = 2")), 1);
    EXPECT_EQ(Count(QStringLiteral("SELECT MAX(wersja) FROM wersja_bazy WHERE modul = 'Delegacje'")), 2);
    EXPECT_EQ(TDbMigrator::Global().CurrentVersion(Db.Connection(), BusinessTripModule()), 2);

    for (const QString& table : BusinessTripTableNames()) {
        const QString sql = TableSql(table.toLatin1().constData());
        // The SQL Server types must have been turned into their SQLite forms, which the checks
        // below show as VARCHAR and TIMESTAMP.
        EXPECT_FALSE(sql.contains(QLatin1String("NVARCHAR")) || sql.contains(QLatin1String("DATETIME2"))) << table.toStdString();
        // The settings table has no id that counts up: its key is the company's id, which allows
        // one row for each company.
        if (table != QLatin1String("delegacje_ustawienia")) {
            EXPECT_TRUE(sql.contains(QLatin1String("id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT"))) << table.toStdString();
        }
    }
    const QString trips = TableSql("podroz_sluzbowa");
    EXPECT_TRUE(trips.contains(QLatin1String("numer VARCHAR(30) NOT NULL, rok SMALLINT NOT NULL")));
    EXPECT_TRUE(trips.contains(QLatin1String("wyjazd TIMESTAMP NOT NULL, powrot TIMESTAMP NOT NULL, granica_powrot TIMESTAMP, ")));
    EXPECT_TRUE(trips.contains(QLatin1String("uwagi VARCHAR(500), utworzyl VARCHAR(100), data_utworzenia TIMESTAMP, zmienil VARCHAR(100), "
                                             "data_modyfikacji TIMESTAMP, wersja INTEGER DEFAULT 0 NOT NULL, rachunek VARCHAR(40), "
                                             "CONSTRAINT fk_podroz_sluzbowa_firma")))
        << trips.toStdString();
    EXPECT_TRUE(TableSql("delegacje_ustawienia").startsWith(QLatin1String("CREATE TABLE delegacje_ustawienia (id_firma INTEGER NOT NULL PRIMARY KEY, ")));
    EXPECT_TRUE(TableSql("delegacje_ustawienia").contains(QLatin1String("id_kasa INTEGER DEFAULT 0 NOT NULL")));
    EXPECT_TRUE(TableSql("podroz_koszt").contains(QLatin1String("waluta VARCHAR(3) DEFAULT 'PLN' NOT NULL")));
    EXPECT_TRUE(TableSql("dieta_zagraniczna").contains(QLatin1String("dieta DECIMAL(18,2) NOT NULL, limit_noclegu DECIMAL(18,2) NOT NULL, ")));
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND name IN ('ix_podroz_sluzbowa_wyjazd', "
                                   "'ix_podroz_sluzbowa_osoba', 'ix_podroz_sluzbowa_wyplata', 'ix_podroz_etap_podroz', 'ix_podroz_koszt_podroz', "
                                   "'ix_podroz_zaliczka_podroz')")),
              6);

    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM dieta_zagraniczna")), 120);
    // Counts again with every common field in the condition, so a single seeded rate with another
    // source, date or author would bring the count below 120.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM dieta_zagraniczna WHERE zrodlo = 1 AND zmienil = 'QEV' "
                                   "AND obowiazuje_od = '2022-11-29 00:00:00.000' AND data_modyfikacji = '2026-10-31 00:00:00.000' "
                                   "AND podstawa = 'Dz.U. 2022 poz. 2302'")),
              120);
}

TEST_F(BusinessTripSchemaTest, ExistsOnlyWithAllEightTables)
{
    CreateBusinessTripSchema(&Db.Connection());
    // One missing table is enough to make the schema incomplete, although all the others are still
    // there.
    Db.Connection().ExecSQL(QStringLiteral("DROP TABLE delegacje_ustawienia"));
    EXPECT_FALSE(BusinessTripSchemaExists(Db.Connection()));
}

// The engine is judged from the connection's settings, as none of these connections is opened
// here. A missing connection raises a different exception type than an unsupported engine.
TEST_F(BusinessTripSchemaTest, OtherEnginesAreRefused)
{
    TDbConnection compact(QStringLiteral("SQL Server"));
    // The provider name alone is not enough to decide: it is "SQL Server" here as well, and only
    // this option marks the Compact edition.
    compact.SetSpecificOptions({QStringLiteral("SQL Server.Provider=prCompact")});
    EXPECT_FALSE(IsBusinessTripProvider(&compact));
    EXPECT_EQ(MessageOf<EBusinessTripError>([&] { CreateBusinessTripSchema(&compact); }),
              QString::fromUtf8("Delegacje są obsługiwane w bazach SQL Server i SQLite (wybrano: SQL Server Compact)."));
    EXPECT_EQ(MessageOf<EArgumentNilException>([] { CreateBusinessTripSchema(nullptr); }),
              QString::fromUtf8("Tworzenie tabel delegacji wymaga połączenia z bazą danych."));
    EXPECT_EQ(MessageOf<EArgumentNilException>([] { TBusinessTripRepository r(nullptr); }),
              QString::fromUtf8("Delegacje wymagają połączenia z bazą danych."));
    // The repository's constructor makes the same check, so an unsupported engine is refused
    // before any trip is read or written.
    TDbConnection firebird(QStringLiteral("InterBase"));
    EXPECT_EQ(MessageOf<EBusinessTripError>([&] { TBusinessTripRepository r(&firebird); }),
              QString::fromUtf8("Delegacje są obsługiwane w bazach SQL Server i SQLite (wybrano: InterBase)."));
}

TEST_F(BusinessTripSchemaTest, TheDatabaseKeepsItsOwnRules)
{
    CreateBusinessTripSchema(&Db.Connection());
    // An accepted row comes first, which shows that the refusals below are caused by the changed
    // values and not by the shape of the insert.
    InsertTripRow("DS/1/2025", 1, "2025-03-03 08:00:00.000", "2025-03-03 18:00:00.000");
    // A return not after the departure, a second number in the company.
    EXPECT_THROW(InsertTripRow("DS/2/2025", 2, "2025-03-03 08:00:00.000", "2025-03-03 08:00:00.000"), Exception);
    // The year number 3 and the dates are new, so only the repeated DS/1/2025 can be what is
    // refused.
    EXPECT_THROW(InsertTripRow("DS/1/2025", 3, "2025-03-04 08:00:00.000", "2025-03-04 18:00:00.000"), Exception);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM podroz_sluzbowa")), 1);

    // A country may have several rates as long as their starting dates differ.
    InsertRateRow("ZZ", "2030-01-01 00:00:00.000", "50");
    InsertRateRow("ZZ", "2031-01-01 00:00:00.000", "55");
    EXPECT_THROW(InsertRateRow("ZZ", "2030-01-01 00:00:00.000", "60"), Exception); // uq_dieta_zagraniczna_kraj_od
    // A new code, so the unique rule cannot apply; the row is refused for its diet of 0.
    EXPECT_THROW(InsertRateRow("ZY", "2030-01-01 00:00:00.000", "0"), Exception);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM dieta_zagraniczna WHERE kod_kraju IN ('ZZ', 'ZY')")), 2);
}

namespace {
class BusinessTripSqlServerTest : public TSqlServerTest {};
} // namespace

// The same steps where a server is configured: both versions recorded, the seeded rates there.
TEST_F(BusinessTripSqlServerTest, SchemaIsCurrentOnSqlServer)
{
    // Needed here because this fixture does not derive from the one used by the SQLite tests
    // above.
    RegisterBusinessTripMigrations();
    CreateBusinessTripSchema(ConnectionPtr());
    CreateBusinessTripSchema(ConnectionPtr());
    EXPECT_TRUE(BusinessTripSchemaExists(Connection()));
    EXPECT_EQ(TDbMigrator::Global().CurrentVersion(Connection(), BusinessTripModule()), 2);
    TDbQuery q(Connection(), QStringLiteral("SELECT COUNT(*) FROM dieta_zagraniczna WHERE zrodlo = 1"));
    q.Open();
    // A lower bound, so a server database that holds further rates with this source still passes.
    EXPECT_GE(q.Fields(0).AsInteger(), 120);
}
