/*
 * Builds the SQL for the business-trip tables and runs it through the migrator.
 * CreateBusinessTripSchema checks the connection, registers the two steps and migrates the company
 * module before this one. Step 1 creates the trip table, its child tables, the foreign diet rates
 * and the company settings, then seeds the rates; step 2 adds one column each to the settings and
 * the trip table. The statements are put together from small column helpers, with TTripTypes
 * supplying the type names that depend on the engine. The steps must run in order, because step 2
 * alters tables that step 1 creates.
 */
#include "trips/uBusinessTripSchema.h"

#include "trips/uBusinessTrip.h"
#include "trips/uForeignDietRates.h"

#include "db/uDbMigrations.h"
#include "db/uDbModuleRegistration.h"
#include "db/uDbParams.h"
#include "platform/data/DbConnection.h"
#include "platform/data/DbQuery.h"
#include "platform/rtl/Format.h"

namespace {

// The type classes of the tables in the form of the connection's engine.
struct TTripTypes {
    // Integer, small integer and date types are looked up once here. Text types depend on a length
    // as well, so Text asks the engine's helper on each call.
    explicit TTripTypes(const TDbConnection& C)
        : Int(DbIntegerType(C)), Small(DbSmallIntType(C)), Stamp(DbDateTimeType(C)), FConnection(C)
    {
    }
    QString Int, Small, Stamp;
    QString Text(int ALength) const { return DbVarCharType(FConnection, ALength); }

private:
    // Kept by reference for Text, so the struct must not outlive the connection. The migration
    // steps hold it as a local variable, which meets this.
    const TDbConnection& FConnection;
};

// Dec2 serves amounts, quantities and percentages, Dec4 the kilometre and cost rates, Dec8 the
// exchange rates. A value with more places than its column has would not be kept exactly, so
// choose the type by the precision the settlement needs.
const QString Dec2 = QStringLiteral("DECIMAL(18,2)");
const QString Dec4 = QStringLiteral("DECIMAL(18,4)");
const QString Dec8 = QStringLiteral("DECIMAL(18,8)");

// The column helpers return fragments that are joined with a plain +, and SettingsTableSql puts
// its constraints straight behind the last one. Each fragment therefore has to bring its own
// trailing separator. The boolean passed to DbColumn is the NOT NULL switch.
QString Nullable(const QString& AName, const QString& AType) { return DbColumn(AName, AType, false); }
QString NotNull(const QString& AName, const QString& AType) { return DbColumn(AName, AType, true); }
// AValue goes into the statement as raw SQL, so a text default must carry its own quotes: "0"
// gives the number 0, while the currency of podroz_koszt is passed as "'PLN'" with the apostrophes
// inside.
QString Default(const QString& AName, const QString& AType, const char* AValue) { return DbColumn(AName, AType, true, QString::fromLatin1(AValue)); }
// Amounts are NOT NULL with default 0, so sums over them need no handling of NULL.
QString Money(const QString& AName) { return Default(AName, Dec2, "0"); }

// The one table here that asks DbCreateTable for the audit columns (the true argument). The id
// column is not in the list either, yet the child tables reference podroz_sluzbowa (id), so
// DbCreateTable has to supply it. The constraints keep both the printed number and the pair of
// year and running number unique within a company: company 1 can have number 5 of a year once, and
// company 2 can use the same number 5. The return must be strictly later than the departure, so
// equal stamps are refused.
QString TripTableSql(const TDbConnection& C, const TTripTypes& T)
{
    // Numbers with default 0, such as id_osoby or id_dokument_wyplaty, have no foreign key, so a
    // row without a linked record is accepted. The payout month works the same way: its check
    // allows 0 to 12, and 0 is the default before a month is set.
    const QString columns =
        NotNull(QStringLiteral("id_firma"), T.Int) + NotNull(QStringLiteral("numer"), T.Text(30)) + NotNull(QStringLiteral("rok"), T.Small)
        + NotNull(QStringLiteral("numer_w_roku"), T.Int) + NotNull(QStringLiteral("rodzaj_osoby"), T.Small)
        + Default(QStringLiteral("id_osoby"), T.Int, "0") + NotNull(QStringLiteral("osoba"), T.Text(200))
        + Nullable(QStringLiteral("stanowisko"), T.Text(100)) + NotNull(QStringLiteral("cel"), T.Text(500))
        + NotNull(QStringLiteral("miejsce"), T.Text(200)) + Nullable(QStringLiteral("miejsce_rozpoczecia"), T.Text(100))
        + Default(QStringLiteral("srodek_transportu"), T.Small, "1") + Nullable(QStringLiteral("opis_transportu"), T.Text(100))
        + Nullable(QStringLiteral("data_polecenia"), T.Stamp) + Nullable(QStringLiteral("polecajacy"), T.Text(100))
        + NotNull(QStringLiteral("wyjazd"), T.Stamp) + NotNull(QStringLiteral("powrot"), T.Stamp)
        + Nullable(QStringLiteral("granica_powrot"), T.Stamp) + Default(QStringLiteral("ryczalt_dojazdy"), T.Small, "1")
        + Default(QStringLiteral("zagraniczna"), T.Small, "0") + Default(QStringLiteral("stan"), T.Small, "1")
        + Nullable(QStringLiteral("data_rozliczenia"), T.Stamp) + Nullable(QStringLiteral("data_zatwierdzenia"), T.Stamp)
        + Nullable(QStringLiteral("zatwierdzil"), T.Text(100)) + Default(QStringLiteral("sposob_wyplaty"), T.Small, "1")
        + Default(QStringLiteral("wyplata_rok"), T.Small, "0") + Default(QStringLiteral("wyplata_miesiac"), T.Small, "0")
        + Nullable(QStringLiteral("data_wyplaty"), T.Stamp) + Nullable(QStringLiteral("dokument_wyplaty"), T.Text(60))
        + Default(QStringLiteral("id_dokument_wyplaty"), T.Int, "0") + Money(QStringLiteral("dieta")) + Money(QStringLiteral("noclegi"))
        + Money(QStringLiteral("przejazdy")) + Money(QStringLiteral("dojazdy")) + Money(QStringLiteral("inne")) + Money(QStringLiteral("razem"))
        + Money(QStringLiteral("zaliczki")) + Money(QStringLiteral("saldo")) + Money(QStringLiteral("zwolnione"))
        + Money(QStringLiteral("nadwyzka")) + Money(QStringLiteral("koszt_podatkowy")) + Default(QStringLiteral("rozliczenie_pelne"), T.Small, "1")
        + Nullable(QStringLiteral("uwagi"), T.Text(500));
    // The audit columns of DbCreateTable are columns 45-49 exactly (utworzyl … wersja).
    return DbCreateTable(C, QStringLiteral("podroz_sluzbowa"), columns, true,
                         {QStringLiteral("CONSTRAINT fk_podroz_sluzbowa_firma FOREIGN KEY (id_firma) REFERENCES firma (id)"),
                          QStringLiteral("CONSTRAINT uq_podroz_sluzbowa_numer UNIQUE (id_firma, numer)"),
                          QStringLiteral("CONSTRAINT uq_podroz_sluzbowa_numer_w_roku UNIQUE (id_firma, rok, numer_w_roku)"),
                          QStringLiteral("CONSTRAINT ck_podroz_sluzbowa_numer_w_roku CHECK (numer_w_roku > 0)"),
                          QStringLiteral("CONSTRAINT ck_podroz_sluzbowa_rodzaj_osoby CHECK (rodzaj_osoby BETWEEN 1 AND 4)"),
                          QStringLiteral("CONSTRAINT ck_podroz_sluzbowa_transport CHECK (srodek_transportu BETWEEN 1 AND 6)"),
                          QStringLiteral("CONSTRAINT ck_podroz_sluzbowa_daty CHECK (powrot > wyjazd)"),
                          QStringLiteral("CONSTRAINT ck_podroz_sluzbowa_stan CHECK (stan BETWEEN 1 AND 4)"),
                          QStringLiteral("CONSTRAINT ck_podroz_sluzbowa_sposob CHECK (sposob_wyplaty BETWEEN 1 AND 3)"),
                          QStringLiteral("CONSTRAINT ck_podroz_sluzbowa_miesiac CHECK (wyplata_miesiac BETWEEN 0 AND 12)")});
}

// One row for each company, because id_firma is itself the primary key. The statement is written
// out rather than made by DbCreateTable, so the table has no separate id and lists its own change
// columns. The column wersja is the counter that TBusinessTripRepository::SaveSettings compares to
// detect a change made by another user.
QString SettingsTableSql(const TTripTypes& T)
{
    // The defaults have to satisfy the checks below, for example 14 days within 1 to 365, or an
    // insert that leaves the column out would fail.
    const QString columns = QStringLiteral("id_firma INTEGER NOT NULL PRIMARY KEY, ") + Money(QStringLiteral("dieta_krajowa"))
        + Default(QStringLiteral("dieta_zagraniczna_procent"), Dec2, "100") + Default(QStringLiteral("ryczalt_nocleg_procent"), Dec2, "150")
        + Default(QStringLiteral("ryczalt_nocleg_zagr_procent"), Dec2, "25") + Default(QStringLiteral("ryczalt_dojazdy_procent"), Dec2, "20")
        + Default(QStringLiteral("ryczalt_komunikacja_zagr_procent"), Dec2, "10") + Default(QStringLiteral("stawka_km_do_900"), Dec4, "0")
        + Default(QStringLiteral("stawka_km_ponad_900"), Dec4, "0") + Default(QStringLiteral("stawka_km_elektryczny"), Dec4, "0")
        + Default(QStringLiteral("stawka_km_motocykl"), Dec4, "0") + Default(QStringLiteral("stawka_km_motorower"), Dec4, "0")
        + Default(QStringLiteral("kurs_bez_zaliczki"), T.Small, "1") + Default(QStringLiteral("sposob_wyplaty"), T.Small, "1")
        + Default(QStringLiteral("termin_rozliczenia"), T.Small, "14") + Nullable(QStringLiteral("zmienil"), T.Text(100))
        + Nullable(QStringLiteral("data_modyfikacji"), T.Stamp) + Default(QStringLiteral("wersja"), T.Int, "0");
    // The column text already ends with a separator, so the first constraint can follow it
    // directly.
    return QStringLiteral("CREATE TABLE delegacje_ustawienia (") + columns
           + QStringLiteral("CONSTRAINT fk_delegacje_ustawienia_firma FOREIGN KEY (id_firma) REFERENCES firma (id), "
                            "CONSTRAINT ck_delegacje_ustawienia_kurs CHECK (kurs_bez_zaliczki BETWEEN 1 AND 2), "
                            "CONSTRAINT ck_delegacje_ustawienia_sposob CHECK (sposob_wyplaty BETWEEN 1 AND 3), "
                            "CONSTRAINT ck_delegacje_ustawienia_termin CHECK (termin_rozliczenia BETWEEN 1 AND 365))");
}

// Inserts the built-in rates as rows of source 1, whereas the column's own default is 2. The table
// allows one rate per country and start date, so a repeated pair in the built-in list would make
// the insert, and with it step 1, fail.
void SeedForeignDietRates(TDbConnection& C)
{
    // One query serves the whole list. Each pass of the loop sets the nine parameters again, so no
    // value of the previous country is carried over.
    TDbQuery q(C, QStringLiteral("INSERT INTO dieta_zagraniczna (kod_kraju, kraj, waluta, dieta, limit_noclegu, obowiazuje_od, zrodlo, podstawa, "
                                 "zmienil, data_modyfikacji) VALUES (:kod_kraju, :kraj, :waluta, :dieta, :limit_noclegu, :obowiazuje_od, 1, "
                                 ":podstawa, :zmienil, :data_modyfikacji)"));
    // A constant stamp instead of the current time gives the seeded rows the same value in each
    // database, whenever the step runs.
    const TDateTime modified = EncodeDateTime(2026, 10, 31, 0, 0, 0, 0);
    for (const TForeignDietRate& r : BuiltInForeignDietRates()) {
        SetParamText(q, QStringLiteral("kod_kraju"), r.CountryCode);
        SetParamText(q, QStringLiteral("kraj"), r.CountryName);
        SetParamText(q, QStringLiteral("waluta"), r.Currency);
        SetParamCurrency(q, QStringLiteral("dieta"), r.Diet);
        SetParamCurrency(q, QStringLiteral("limit_noclegu"), r.LodgingLimit);
        SetParamDateTime(q, QStringLiteral("obowiazuje_od"), r.ValidFrom);
        SetParamText(q, QStringLiteral("podstawa"), r.LegalBasis);
        SetParamText(q, QStringLiteral("zmienil"), QStringLiteral("QEV"));
        SetParamDateTime(q, QStringLiteral("data_modyfikacji"), modified);
        q.ExecSQL();
    }
}

} // namespace

// The steps are added, deferred and migrated under this one name. Taking it from here keeps
// registration and CreateBusinessTripSchema on the same module.
QString BusinessTripModule()
{
    return QStringLiteral("Delegacje");
}

// BusinessTripSchemaExists tests exactly these names, so a table that a later step creates must be
// added here to be noticed when missing.
QStringList BusinessTripTableNames()
{
    return {QStringLiteral("podroz_sluzbowa"), QStringLiteral("podroz_etap"),     QStringLiteral("podroz_dzien"),
            QStringLiteral("podroz_koszt"),    QStringLiteral("podroz_zaliczka"), QStringLiteral("podroz_kurs"),
            QStringLiteral("dieta_zagraniczna"), QStringLiteral("delegacje_ustawienia")};
}

// Both podroz_sluzbowa and delegacje_ustawienia have a foreign key to firma, so that table must
// exist before step 1 runs.
QStringList BusinessTripSchemaDependencies()
{
    return {QStringLiteral("Firmy")};
}

// Step 1. The trip table comes first because five child tables reference it, and the seeding comes
// last because it fills a table made here. The foreign keys name no delete action, so where the
// engine enforces them the child rows must be removed before their trip. The columns id_kasa and
// rachunek are left out on purpose of this step: step 2 adds them, and having them here too would
// make its ALTER TABLE fail on a new database.
void CreateBusinessTripTablesV1(TDbConnection& C)
{
    const TTripTypes T(C);
    C.ExecSQL(TripTableSql(C, T));
    // The three indexes start with id_firma, so they serve queries within one company: by
    // departure, by person and by payout month. The person is identified by kind and id together,
    // since the same id may occur under two kinds.
    C.ExecSQL(QStringLiteral("CREATE INDEX ix_podroz_sluzbowa_wyjazd ON podroz_sluzbowa (id_firma, wyjazd)"));
    C.ExecSQL(QStringLiteral("CREATE INDEX ix_podroz_sluzbowa_osoba ON podroz_sluzbowa (id_firma, rodzaj_osoby, id_osoby)"));
    C.ExecSQL(QStringLiteral("CREATE INDEX ix_podroz_sluzbowa_wyplata ON podroz_sluzbowa (id_firma, wyplata_rok, wyplata_miesiac)"));

    // A stage stores just its start. The index below pairs the trip with poczatek, so the stages
    // of one trip can be read in time order without a separate sort.
    C.ExecSQL(DbCreateTable(C, QStringLiteral("podroz_etap"),
                            NotNull(QStringLiteral("id_podroz_sluzbowa"), T.Int) + Default(QStringLiteral("kolejnosc"), T.Small, "0")
                                + NotNull(QStringLiteral("kod_kraju"), T.Text(10)) + Nullable(QStringLiteral("kraj"), T.Text(100))
                                + Nullable(QStringLiteral("miejscowosc"), T.Text(100)) + NotNull(QStringLiteral("poczatek"), T.Stamp)
                                + Default(QStringLiteral("dojazd_dworzec"), T.Small, "0") + Default(QStringLiteral("ryczalt_komunikacja"), T.Small, "0"),
                            false,
                            {QStringLiteral("CONSTRAINT fk_podroz_etap_podroz FOREIGN KEY (id_podroz_sluzbowa) REFERENCES podroz_sluzbowa (id)"),
                             QStringLiteral("CONSTRAINT ck_podroz_etap_dworzec CHECK (dojazd_dworzec BETWEEN 0 AND 2)")}));
    C.ExecSQL(QStringLiteral("CREATE INDEX ix_podroz_etap_podroz ON podroz_etap (id_podroz_sluzbowa, poczatek)"));

    // A day is unique by trip, stage and day number. The stage is NOT NULL with default 0 because
    // SQL engines may treat NULLs as distinct in a unique key, which would let repeated days
    // through. For trip 7, day 1 can be stored once with stage 0 and once more with stage 3, but
    // not twice with stage 0. No foreign key covers the stage, so 0 is accepted.
    C.ExecSQL(DbCreateTable(C, QStringLiteral("podroz_dzien"),
                            NotNull(QStringLiteral("id_podroz_sluzbowa"), T.Int) + Default(QStringLiteral("id_podroz_etap"), T.Int, "0")
                                + NotNull(QStringLiteral("numer_doby"), T.Small) + Default(QStringLiteral("sniadanie"), T.Small, "0")
                                + Default(QStringLiteral("obiad"), T.Small, "0") + Default(QStringLiteral("kolacja"), T.Small, "0")
                                + Default(QStringLiteral("szpital"), T.Small, "0"),
                            false,
                            {QStringLiteral("CONSTRAINT fk_podroz_dzien_podroz FOREIGN KEY (id_podroz_sluzbowa) REFERENCES podroz_sluzbowa (id)"),
                             QStringLiteral("CONSTRAINT uq_podroz_dzien_doba UNIQUE (id_podroz_sluzbowa, id_podroz_etap, numer_doby)"),
                             QStringLiteral("CONSTRAINT ck_podroz_dzien_doba CHECK (numer_doby > 0)")}));

    // The vehicle columns sit beside the general ones and default to 0 or NULL, so a cost without
    // a vehicle can be stored without them. The kind in rodzaj is the value limited here, to 1 to
    // 7.
    C.ExecSQL(DbCreateTable(
        C, QStringLiteral("podroz_koszt"),
        NotNull(QStringLiteral("id_podroz_sluzbowa"), T.Int) + NotNull(QStringLiteral("rodzaj"), T.Small) + Nullable(QStringLiteral("data"), T.Stamp)
            + Nullable(QStringLiteral("opis"), T.Text(200)) + Nullable(QStringLiteral("dokument"), T.Text(60))
            + Default(QStringLiteral("waluta"), T.Text(3), "'PLN'") + Money(QStringLiteral("kwota")) + Money(QStringLiteral("ilosc"))
            + Nullable(QStringLiteral("kod_kraju"), T.Text(10)) + Default(QStringLiteral("rodzaj_pojazdu"), T.Small, "0")
            + Default(QStringLiteral("pojemnosc"), T.Int, "0") + Nullable(QStringLiteral("rejestracja"), T.Text(20))
            + Default(QStringLiteral("id_pojazd"), T.Int, "0") + Default(QStringLiteral("stawka"), Dec4, "0")
            + Default(QStringLiteral("ponad_limit"), T.Small, "0") + Default(QStringLiteral("kolejnosc"), T.Int, "0"),
        false,
        {QStringLiteral("CONSTRAINT fk_podroz_koszt_podroz FOREIGN KEY (id_podroz_sluzbowa) REFERENCES podroz_sluzbowa (id)"),
         QStringLiteral("CONSTRAINT ck_podroz_koszt_rodzaj CHECK (rodzaj BETWEEN 1 AND 7)")}));
    C.ExecSQL(QStringLiteral("CREATE INDEX ix_podroz_koszt_podroz ON podroz_koszt (id_podroz_sluzbowa)"));

    // An advance must be above zero, but its rate may stay at the default 0, unlike in
    // podroz_kurs. The columns utworzyl and data_utworzenia are listed by hand because the audit
    // columns are switched off for this table.
    C.ExecSQL(DbCreateTable(
        C, QStringLiteral("podroz_zaliczka"),
        NotNull(QStringLiteral("id_podroz_sluzbowa"), T.Int) + NotNull(QStringLiteral("data"), T.Stamp) + NotNull(QStringLiteral("kwota"), Dec2)
            + NotNull(QStringLiteral("waluta"), T.Text(3)) + Default(QStringLiteral("forma"), T.Small, "1") + Default(QStringLiteral("kurs"), Dec8, "0")
            + Nullable(QStringLiteral("data_kursu"), T.Stamp) + Nullable(QStringLiteral("tabela_kursu"), T.Text(30))
            + Nullable(QStringLiteral("dokument"), T.Text(60)) + Default(QStringLiteral("id_dokument"), T.Int, "0")
            + Nullable(QStringLiteral("opis"), T.Text(200)) + Nullable(QStringLiteral("utworzyl"), T.Text(100))
            + Nullable(QStringLiteral("data_utworzenia"), T.Stamp),
        false,
        {QStringLiteral("CONSTRAINT fk_podroz_zaliczka_podroz FOREIGN KEY (id_podroz_sluzbowa) REFERENCES podroz_sluzbowa (id)"),
         QStringLiteral("CONSTRAINT ck_podroz_zaliczka_kwota CHECK (kwota > 0)"),
         QStringLiteral("CONSTRAINT ck_podroz_zaliczka_forma CHECK (forma BETWEEN 1 AND 2)")}));
    C.ExecSQL(QStringLiteral("CREATE INDEX ix_podroz_zaliczka_podroz ON podroz_zaliczka (id_podroz_sluzbowa)"));

    // Holds at most one rate per currency for a trip, so a lookup by trip and currency finds one
    // row or none. A zero rate is refused, which keeps a missing rate apart from a stored one.
    C.ExecSQL(DbCreateTable(C, QStringLiteral("podroz_kurs"),
                            NotNull(QStringLiteral("id_podroz_sluzbowa"), T.Int) + NotNull(QStringLiteral("waluta"), T.Text(3))
                                + NotNull(QStringLiteral("kurs"), Dec8) + Nullable(QStringLiteral("data_kursu"), T.Stamp)
                                + Nullable(QStringLiteral("tabela"), T.Text(30)) + Default(QStringLiteral("zrodlo"), T.Small, "3"),
                            false,
                            {QStringLiteral("CONSTRAINT fk_podroz_kurs_podroz FOREIGN KEY (id_podroz_sluzbowa) REFERENCES podroz_sluzbowa (id)"),
                             QStringLiteral("CONSTRAINT uq_podroz_kurs_waluta UNIQUE (id_podroz_sluzbowa, waluta)"),
                             QStringLiteral("CONSTRAINT ck_podroz_kurs_kurs CHECK (kurs > 0)"),
                             QStringLiteral("CONSTRAINT ck_podroz_kurs_zrodlo CHECK (zrodlo BETWEEN 1 AND 3)")}));

    // There is no company column, so the rates are shared by the companies of the database. A
    // country may have several rows with different start stamps, which is how a new rate follows
    // an old one without overwriting it. The unique key compares the full stamp; SaveForeignRate
    // compares just the date and so is stricter.
    C.ExecSQL(DbCreateTable(C, QStringLiteral("dieta_zagraniczna"),
                            NotNull(QStringLiteral("kod_kraju"), T.Text(10)) + NotNull(QStringLiteral("kraj"), T.Text(100))
                                + NotNull(QStringLiteral("waluta"), T.Text(3)) + Nullable(QStringLiteral("dieta"), QStringLiteral("DECIMAL(18,2) NOT NULL"))
                                + Nullable(QStringLiteral("limit_noclegu"), QStringLiteral("DECIMAL(18,2) NOT NULL"))
                                + NotNull(QStringLiteral("obowiazuje_od"), T.Stamp) + Default(QStringLiteral("zrodlo"), T.Small, "2")
                                + Nullable(QStringLiteral("podstawa"), T.Text(100)) + Nullable(QStringLiteral("zmienil"), T.Text(100))
                                + Nullable(QStringLiteral("data_modyfikacji"), T.Stamp),
                            false,
                            {QStringLiteral("CONSTRAINT uq_dieta_zagraniczna_kraj_od UNIQUE (kod_kraju, obowiazuje_od)"),
                             QStringLiteral("CONSTRAINT ck_dieta_zagraniczna_dieta CHECK (dieta > 0)"),
                             QStringLiteral("CONSTRAINT ck_dieta_zagraniczna_limit CHECK (limit_noclegu > 0)"),
                             QStringLiteral("CONSTRAINT ck_dieta_zagraniczna_zrodlo CHECK (zrodlo BETWEEN 1 AND 2)")}));

    C.ExecSQL(SettingsTableSql(T));
    // Must stay behind the CREATE TABLE of dieta_zagraniczna, since it inserts into it.
    SeedForeignDietRates(C);
}

// Step 2 runs on databases that may already hold settings and trips. The column id_kasa is NOT
// NULL and so needs its default to fill the existing rows; rachunek may be NULL, and existing
// trips simply get no account.
void AddBusinessTripPayoutColumnsV2(TDbConnection& C)
{
    // SQL Server writes ADD without the word COLUMN, while SQLite accepts ADD COLUMN.
    const QString add = IsSqlServer(C) ? QStringLiteral(" ADD ") : QStringLiteral(" ADD COLUMN ");
    const TTripTypes T(C);
    C.ExecSQL(QStringLiteral("ALTER TABLE delegacje_ustawienia") + add + QStringLiteral("id_kasa ") + T.Int + QStringLiteral(" DEFAULT 0 NOT NULL"));
    C.ExecSQL(QStringLiteral("ALTER TABLE podroz_sluzbowa") + add + QStringLiteral("rachunek ") + T.Text(40));
}

namespace {

// Passed to TDbModuleRegistration as a callback. A further change of the tables belongs in a new
// step with the next number, because a database that has already passed a step would not run it
// again.
void AddBusinessTripSteps()
{
    TDbMigrator& m = TDbMigrator::Global();
    m.AddProc(BusinessTripModule(), 1,
              QString::fromUtf8("Delegacje: podróże służbowe z etapami, posiłkami, kosztami, zaliczkami i kursami, diety zagraniczne, ustawienia"),
              CreateBusinessTripTablesV1);
    m.AddProc(BusinessTripModule(), 2, QString::fromUtf8("Delegacje: kasa domyślna wypłat i rachunek bankowy osoby w delegacji"),
              AddBusinessTripPayoutColumnsV2);
    m.DeferModule(BusinessTripModule());
}

} // namespace

// The registration object is a local static, so it is built on the first call and not during
// program start, when the order of globals in different source files is not fixed.
bool RegisterBusinessTripMigrations()
{
    // The trips' hooks belong to a session of one connection (TBusinessTripSession), so the module registers
    // its steps only.
    static TDbModuleRegistration module(AddBusinessTripSteps);
    // Called each time this function runs. There is no flag here, so adding the steps just once
    // rests on the registration object.
    module.RegisterMigrations();
    return true;
}

// Gives false for a null pointer, so callers may ask before they have a connection. Compact is
// ruled out by a test of its own.
bool IsBusinessTripProvider(const TDbConnection* AConnection)
{
    if (!AConnection)
        return false;
    return (IsSqlServer(*AConnection) && !IsSqlServerCompact(*AConnection)) || IsSQLite(*AConnection);
}

// Stops at the first missing table. It looks at table names and not at columns, so a database that
// has passed step 1 but not step 2 also gives true.
bool BusinessTripSchemaExists(TDbConnection& AConnection)
{
    for (const QString& table : BusinessTripTableNames())
        if (!TableExists(AConnection, table))
            return false;
    return true;
}

// Null is tested before the engine because IsBusinessTripProvider would answer false for it too,
// and the caller would get the message about the engine instead of the one about the connection.
void CreateBusinessTripSchema(TDbConnection* AConnection)
{
    if (!AConnection)
        throw EArgumentNilException(QString::fromUtf8("Tworzenie tabel delegacji wymaga połączenia z bazą danych."));
    if (!IsBusinessTripProvider(AConnection))
        throw EBusinessTripError(Format(QString::fromUtf8("Delegacje są obsługiwane w bazach SQL Server i SQLite (wybrano: %s)."),
                                        DbEngineName(*AConnection)));
    // The steps must be known to the migrator before MigrateModule is asked for them.
    RegisterBusinessTripMigrations();
    QStringList modules = BusinessTripSchemaDependencies();
    modules << BusinessTripModule();
    // The list is the dependencies followed by this module. A failure in a dependency throws at
    // once, so the trip tables are not attempted without the firma table they reference.
    for (const QString& module : modules) {
        QString error;
        if (!TDbMigrator::Global().MigrateModule(*AConnection, module, error))
            throw EBusinessTripError(error);
    }
}
