/*
 * Builds the payroll part of the database schema as numbered migration steps for SQLite and SQL
 * Server. RegisterPayrollMigrations hands the steps to the global migrator, which later calls them
 * with an open connection; nothing touches a database at registration. A step takes its column
 * types from that connection, then creates tables through CreateTable or extends them through
 * AddColumns, so later steps rely on tables made by earlier ones. Steps that widen the check on
 * component kinds are registered as rebuilds, because SQLite has to recreate the table for that.
 * The last step sets up a mark that triggers change whenever data of approved payroll lists is
 * written.
 */
#include "payroll/storage/uPayrollSchema.h"

#include "payroll/storage/uPayrollSchemaText.h"
#include "payroll/storage/uWageHistory.h"

#include "db/uDbMigrations.h"
#include "payroll/model/uPayroll.h"
#include "platform/data/DbConnection.h"

#include <QStringList>

namespace {

using namespace PayrollSchemaText;

// ---- step 1: contracts, changes of terms, payroll lists, items and components ----------------------

void CreateContractsV1(TDbConnection& C, const TPlaceTypes& T)
{
    // Contracts come first because the tables below refer to them. The working time is a fraction
    // in two columns, and its check demands a positive numerator no greater than the denominator:
    // 3/4 and 1/1 pass, while 0/1 and 5/4 are refused. Contract numbers are unique within a
    // company, so two companies may both use the same number.
    C.ExecSQL(CreateTable(T, QStringLiteral("umowa_o_prace"),
                          {Col(QStringLiteral("id_firma"), T.Integer, true), Col(QStringLiteral("id_umowa_wykonawca"), T.Integer, true),
                           Col(QStringLiteral("numer"), T.Text(50), true), Col(QStringLiteral("rodzaj"), T.Small, true),
                           Col(QStringLiteral("data_zawarcia"), T.Date, true), Col(QStringLiteral("data_rozpoczecia"), T.Date, true),
                           Col(QStringLiteral("data_zakonczenia"), T.Date), Col(QStringLiteral("stanowisko"), T.Text(200), true),
                           Col(QStringLiteral("etat_licznik"), T.Small, true, QStringLiteral("1")),
                           Col(QStringLiteral("etat_mianownik"), T.Small, true, QStringLiteral("1")),
                           Col(QStringLiteral("sposob_wynagrodzenia"), T.Small, true), Money(QStringLiteral("wynagrodzenie")),
                           Money(QStringLiteral("stawka_godzinowa")), Col(QStringLiteral("koszty"), T.Small, true, QStringLiteral("1")),
                           SmallZero(T, QStringLiteral("prawa_autorskie")), Col(QStringLiteral("uwagi"), T.Text(1000))},
                          Audit::Full,
                          {QStringLiteral("CONSTRAINT fk_umowa_o_prace_firma FOREIGN KEY (id_firma) REFERENCES firma (id)"),
                           QStringLiteral("CONSTRAINT fk_umowa_o_prace_wykonawca FOREIGN KEY (id_umowa_wykonawca) REFERENCES umowa_wykonawca (id)"),
                           QStringLiteral("CONSTRAINT uq_umowa_o_prace_numer UNIQUE (id_firma, numer)"),
                           QStringLiteral("CONSTRAINT ck_umowa_o_prace_rodzaj CHECK (rodzaj BETWEEN 1 AND 3)"),
                           QStringLiteral("CONSTRAINT ck_umowa_o_prace_etat CHECK (etat_licznik > 0 AND etat_mianownik >= etat_licznik)"),
                           QStringLiteral("CONSTRAINT ck_umowa_o_prace_sposob CHECK (sposob_wynagrodzenia IN (1, 2))"),
                           QStringLiteral("CONSTRAINT ck_umowa_o_prace_koszty CHECK (koszty IN (1, 2))"),
                           QStringLiteral("CONSTRAINT ck_umowa_o_prace_prawa_autorskie CHECK (prawa_autorskie BETWEEN 0 AND 100)")}));
    // The unique constraint starts with id_firma, so it does not help a search by person; this
    // index does.
    C.ExecSQL(QStringLiteral("CREATE INDEX ix_umowa_o_prace_wykonawca ON umowa_o_prace (id_umowa_wykonawca)"));

    // A dated row repeats the terms that can change: position, working time and the two amounts.
    // The contract kind and sposob_wynagrodzenia have no column here and so stay as the contract
    // has them. Nothing makes (id_umowa_o_prace, obowiazuje_od) unique, so the database accepts
    // two changes with the same date, and code that reads them must settle which one counts.
    C.ExecSQL(CreateTable(T, QStringLiteral("umowa_o_prace_zmiana"),
                          {Col(QStringLiteral("id_umowa_o_prace"), T.Integer, true), Col(QStringLiteral("obowiazuje_od"), T.Date, true),
                           Col(QStringLiteral("stanowisko"), T.Text(200), true),
                           Col(QStringLiteral("etat_licznik"), T.Small, true, QStringLiteral("1")),
                           Col(QStringLiteral("etat_mianownik"), T.Small, true, QStringLiteral("1")), Money(QStringLiteral("wynagrodzenie")),
                           Money(QStringLiteral("stawka_godzinowa")), Col(QStringLiteral("uwagi"), T.Text(1000))},
                          Audit::Created,
                          {QStringLiteral("CONSTRAINT fk_umowa_o_prace_zmiana_umowa FOREIGN KEY (id_umowa_o_prace) REFERENCES umowa_o_prace (id)"),
                           QStringLiteral("CONSTRAINT ck_umowa_o_prace_zmiana_etat CHECK (etat_licznik > 0 AND etat_mianownik >= etat_licznik)")}));
    // With the contract first and the date second, finding the latest change on or before a given
    // day is a short range scan.
    C.ExecSQL(QStringLiteral("CREATE INDEX ix_umowa_o_prace_zmiana_umowa ON umowa_o_prace_zmiana (id_umowa_o_prace, obowiazuje_od)"));

    // The number is unique per company across all years, not per month or year, so a numbering
    // scheme that restarts has to put the period into the number itself. A new list starts with
    // stan 1, and the check admits just 1 and 2.
    C.ExecSQL(CreateTable(T, QStringLiteral("lista_plac"),
                          {Col(QStringLiteral("id_firma"), T.Integer, true), Col(QStringLiteral("numer"), T.Text(50), true),
                           Col(QStringLiteral("rok"), T.Small, true), Col(QStringLiteral("miesiac"), T.Small, true),
                           Col(QStringLiteral("data_wyplaty"), T.Date, true), Col(QStringLiteral("opis"), T.Text(200)),
                           Rate(QStringLiteral("stopa_wypadkowa")), Col(QStringLiteral("stan"), T.Small, true, QStringLiteral("1")),
                           Col(QStringLiteral("uwagi"), T.Text(1000))},
                          Audit::Full,
                          {QStringLiteral("CONSTRAINT fk_lista_plac_firma FOREIGN KEY (id_firma) REFERENCES firma (id)"),
                           QStringLiteral("CONSTRAINT uq_lista_plac_numer UNIQUE (id_firma, numer)"),
                           QStringLiteral("CONSTRAINT ck_lista_plac_miesiac CHECK (miesiac BETWEEN 1 AND 12)"),
                           QStringLiteral("CONSTRAINT ck_lista_plac_stan CHECK (stan IN (1, 2))")}));
    // Deliberately a plain index rather than a unique one: a company may have several lists for
    // the same month.
    C.ExecSQL(QStringLiteral("CREATE INDEX ix_lista_plac_okres ON lista_plac (id_firma, rok, miesiac)"));

    // The item columns are gathered in one list because single definitions and whole groups from
    // Moneys alternate, and the order here becomes the column order of the table. The item stores
    // the person next to the contract; no constraint compares the two, so whoever writes an item
    // must take the person from that contract.
    QStringList items = {Col(QStringLiteral("id_lista_plac"), T.Integer, true), Col(QStringLiteral("id_umowa_o_prace"), T.Integer, true),
                         Col(QStringLiteral("id_umowa_wykonawca"), T.Integer, true), Col(QStringLiteral("okres_od"), T.Date),
                         Col(QStringLiteral("okres_do"), T.Date)};
    items << Moneys(QStringLiteral("godziny_miesiaca, godziny_okresu, godziny_pracy"));
    // The working time is stored again on the item, so a later change of the contract's terms does
    // not alter what a finished list was calculated from.
    items << Col(QStringLiteral("etat_licznik"), T.Small, true, QStringLiteral("1"))
          << Col(QStringLiteral("etat_mianownik"), T.Small, true, QStringLiteral("1")) << Money(QStringLiteral("brutto"))
          << Col(QStringLiteral("kod_tytulu"), T.Text(6));
    // Adjacent literals are joined into one comma-separated string before Moneys splits it into
    // columns, so each piece that is continued has to end with a comma. Without it, the last name
    // of one line and the first of the next would run together.
    items << Moneys(QStringLiteral("podstawa_emerytalna, podstawa_spoleczna, podstawa_zdrowotna, emerytalna_ubezpieczony, emerytalna_platnik, "
                                   "rentowa_ubezpieczony, rentowa_platnik, chorobowa, wypadkowa, fp, fgsp, zdrowotna_pelna, zdrowotna, "
                                   "przychod, przychod_zwolniony"));
    items << SmallZero(T, QStringLiteral("ulga"));
    items << Moneys(QStringLiteral("skladki_odliczone, koszty, koszty_autorskie, dochod, podstawa_podatku, podstawa_32, pit2, podatek, do_wyplaty"));
    items << Col(QStringLiteral("uwagi"), T.Text(1000));
    // The unique pair is list and contract, not list and person: someone with two contracts may
    // have two items on one list, but the same contract cannot be paid twice on it.
    C.ExecSQL(CreateTable(T, QStringLiteral("lista_plac_pozycja"), items, Audit::None,
                          {QStringLiteral("CONSTRAINT fk_lista_plac_pozycja_lista FOREIGN KEY (id_lista_plac) REFERENCES lista_plac (id)"),
                           QStringLiteral("CONSTRAINT fk_lista_plac_pozycja_umowa FOREIGN KEY (id_umowa_o_prace) REFERENCES umowa_o_prace (id)"),
                           QStringLiteral("CONSTRAINT fk_lista_plac_pozycja_wykonawca FOREIGN KEY (id_umowa_wykonawca) REFERENCES umowa_wykonawca (id)"),
                           QStringLiteral("CONSTRAINT uq_lista_plac_pozycja_umowa UNIQUE (id_lista_plac, id_umowa_o_prace)"),
                           QStringLiteral("CONSTRAINT ck_lista_plac_pozycja_ulga CHECK (ulga BETWEEN 0 AND 4)")}));
    C.ExecSQL(QStringLiteral("CREATE INDEX ix_lista_plac_pozycja_wykonawca ON lista_plac_pozycja (id_umowa_wykonawca)"));
    // The index behind the unique constraint begins with id_lista_plac and serves reading a whole
    // list; finding the items of one contract across lists needs this one.
    C.ExecSQL(QStringLiteral("CREATE INDEX ix_lista_plac_pozycja_umowa ON lista_plac_pozycja (id_umowa_o_prace)"));

    // The table body comes from the same function that WidenComponentKinds uses for its rebuild,
    // so both produce the same constraints. Here the kinds end at 5 and the columns are those of
    // step 1. Columns of later steps must stay out of this set, or adding them in their own step
    // would fail on a new database because they would already exist.
    C.ExecSQL(QStringLiteral("CREATE TABLE lista_plac_skladnik (") + ComponentTableBody(T, ComponentColumnsOfStep1(T), 5) + u')');
    C.ExecSQL(QStringLiteral("CREATE INDEX ix_lista_plac_skladnik_pozycja ON lista_plac_skladnik (id_lista_plac_pozycja)"));
}

// ---- the widening of component kinds (steps 2 and 29) ---------------------------------------------------

void WidenComponentKinds(TDbConnection& C, const TPlaceTypes& T, int AMaxKind)
{
    // SQL Server can replace a named check in place, so the rows, ids and indexes stay untouched.
    // Adding the check tests the rows already stored, which means AMaxKind may grow from step to
    // step but must not fall below a kind in use.
    if (IsSqlServer(C)) {
        // The drop goes by name, so this must stay the exact name that ComponentTableBody gives
        // the check.
        C.ExecSQL(QStringLiteral("ALTER TABLE lista_plac_skladnik DROP CONSTRAINT ck_lista_plac_skladnik_rodzaj"));
        // With AMaxKind 20 the new condition reads "rodzaj BETWEEN 1 AND 20", both ends included.
        C.ExecSQL(QStringLiteral("ALTER TABLE lista_plac_skladnik ADD CONSTRAINT ck_lista_plac_skladnik_rodzaj CHECK (rodzaj BETWEEN 1 AND %1)")
                      .arg(AMaxKind));
        return;
    }
    // SQLite cannot change a check: the documented rebuild, over every column the table has by now, keeps
    // the rows with their ids and the index; the internal schema is never written.
    const TComponentColumns present = PresentComponentColumns(C, T);
    // The new body and the list of columns to copy come from the same description of the live
    // table, so they cannot drift apart. A fixed list would not do: step 2 meets the columns of
    // step 1, while step 29 also meets those added by step 24, and a column left out would lose
    // its data. The id is put in front by hand because it has to be copied too, or the rows would
    // get new ids and references to them would break.
    RebuildSQLiteTable(C, QStringLiteral("lista_plac_skladnik"), ComponentTableBody(T, present, AMaxKind), QStringLiteral("id, ") + present.Names.join(QStringLiteral(", ")));
}

// ---- step 2: absences and sick pay ---------------------------------------------------------------------

void AbsencesV2(TDbConnection& C)
{
    // The types depend on the connected database, so they are built anew inside the step instead
    // of being shared between steps.
    const TPlaceTypes T(C);
    // A column added to a table that may hold rows has to be nullable or carry a default, since a
    // NOT NULL column without one is refused. That is why the date here is optional while the
    // numeric columns start at zero for existing contracts. The same holds for the AddColumns
    // calls of later steps.
    AddColumns(C, QStringLiteral("umowa_o_prace"),
               {Col(QStringLiteral("ubezpieczenie_chorobowe_od"), T.Date), SmallZero(T, QStringLiteral("bez_okresu_wyczekiwania")),
                SmallZero(T, QStringLiteral("dni_chorobowe_poprzednio"))});
    AddColumns(C, QStringLiteral("lista_plac_pozycja"),
               {SmallZero(T, QStringLiteral("dni_wymagane")), SmallZero(T, QStringLiteral("dni_przepracowane")),
                SmallZero(T, QStringLiteral("dni_usprawiedliwione")), SmallZero(T, QStringLiteral("dni_chorobowe")), SmallZero(T, QStringLiteral("dni_zasilku")),
                Money(QStringLiteral("potracenie_usprawiedliwione")), Money(QStringLiteral("potracenie_inne"))});
    // This raises the limit for component kinds from 5 to 20. The 20 in the check of nieobecnosc
    // below is a separate limit on absence kinds, and widening one does not change the other.
    WidenComponentKinds(C, T, 20);
    // An absence hangs on the person and the company, not on one contract. The date check lets
    // data_do equal data_od, so a one-day absence has the same date twice, while an end before the
    // start is refused. Overlapping absences of one person are not excluded by the schema.
    C.ExecSQL(CreateTable(T, QStringLiteral("nieobecnosc"),
                          {Col(QStringLiteral("id_firma"), T.Integer, true), Col(QStringLiteral("id_umowa_wykonawca"), T.Integer, true),
                           Col(QStringLiteral("rodzaj"), T.Small, true), Col(QStringLiteral("data_od"), T.Date, true),
                           Col(QStringLiteral("data_do"), T.Date, true), Col(QStringLiteral("zaswiadczenie"), T.Text(30)),
                           Money(QStringLiteral("podstawa")), Col(QStringLiteral("uwagi"), T.Text(500))},
                          Audit::Full,
                          {QStringLiteral("CONSTRAINT fk_nieobecnosc_firma FOREIGN KEY (id_firma) REFERENCES firma (id)"),
                           QStringLiteral("CONSTRAINT fk_nieobecnosc_wykonawca FOREIGN KEY (id_umowa_wykonawca) REFERENCES umowa_wykonawca (id)"),
                           QStringLiteral("CONSTRAINT ck_nieobecnosc_rodzaj CHECK (rodzaj BETWEEN 1 AND 20)"),
                           QStringLiteral("CONSTRAINT ck_nieobecnosc_daty CHECK (data_do >= data_od)")}));
    // The start date follows the person in the index, so the absences of one person come out in
    // date order without a separate sort.
    C.ExecSQL(QStringLiteral("CREATE INDEX ix_nieobecnosc_wykonawca ON nieobecnosc (id_umowa_wykonawca, data_od)"));
    C.ExecSQL(QStringLiteral("CREATE INDEX ix_nieobecnosc_firma ON nieobecnosc (id_firma, data_od)"));
}

// ---- step 3: leave, overtime and night work -------------------------------------------------------------

void LeaveV3(TDbConnection& C)
{
    const TPlaceTypes T(C);
    AddColumns(C, QStringLiteral("umowa_o_prace"),
               {Col(QStringLiteral("staz_przed_umowa"), T.Integer, true, QStringLiteral("0")), SmallZero(T, QStringLiteral("wyksztalcenie")),
                SmallZero(T, QStringLiteral("pierwsza_praca"))});
    // Overtime and night hours use the same column type as amounts, as the hours columns of step 1
    // do, so they are not limited to whole hours.
    AddColumns(C, QStringLiteral("lista_plac_pozycja"),
               {Money(QStringLiteral("nadgodziny_50")), Money(QStringLiteral("nadgodziny_100")), Money(QStringLiteral("godziny_nocne")),
                SmallZero(T, QStringLiteral("godziny_reczne"))});
    // There is no unique constraint on person and year, so one person may have several corrections
    // for the same year; a reader has to take all the rows into account, not just the first.
    C.ExecSQL(CreateTable(T, QStringLiteral("urlop_korekta"),
                          {Col(QStringLiteral("id_firma"), T.Integer, true), Col(QStringLiteral("id_umowa_wykonawca"), T.Integer, true),
                           Col(QStringLiteral("rok"), T.Small, true), Money(QStringLiteral("godziny")), Col(QStringLiteral("opis"), T.Text(200))},
                          Audit::Created,
                          {QStringLiteral("CONSTRAINT fk_urlop_korekta_firma FOREIGN KEY (id_firma) REFERENCES firma (id)"),
                           QStringLiteral("CONSTRAINT fk_urlop_korekta_wykonawca FOREIGN KEY (id_umowa_wykonawca) REFERENCES umowa_wykonawca (id)")}));
    C.ExecSQL(QStringLiteral("CREATE INDEX ix_urlop_korekta_wykonawca ON urlop_korekta (id_umowa_wykonawca, rok)"));
}

// ---- step 4: schedules and recorded working time --------------------------------------------------------

void DayTable(TDbConnection& C, const TPlaceTypes& T, const QString& ATable, bool AWithKind)
{
    // Builds both day tables from one pattern, so the schedule and the recorded time share their
    // columns, ranges and key. The table name goes into the constraint names as well, because SQL
    // Server demands that these be unique within the schema, not just within a table.
    QStringList cols = {Col(QStringLiteral("id_firma"), T.Integer, true), Col(QStringLiteral("id_umowa_wykonawca"), T.Integer, true),
                        Col(QStringLiteral("data"), T.Date, true)};
    // The kind column and its check further down hang on the same flag; the check without the
    // column would make the CREATE TABLE fail.
    if (AWithKind)
        cols << Col(QStringLiteral("rodzaj"), T.Small, true);
    cols << SmallZero(T, QStringLiteral("poczatek")) << SmallZero(T, QStringLiteral("minuty")) << Col(QStringLiteral("uwagi"), T.Text(200));
    // The key is the person and the date, without the company: one person id has at most one row
    // per day in a table, whichever company it is entered for. Code that saves a day must
    // therefore update an existing row instead of adding a second one.
    QStringList checks = {QStringLiteral("CONSTRAINT fk_%1_firma FOREIGN KEY (id_firma) REFERENCES firma (id)").arg(ATable),
                          QStringLiteral("CONSTRAINT fk_%1_wykonawca FOREIGN KEY (id_umowa_wykonawca) REFERENCES umowa_wykonawca (id)").arg(ATable),
                          QStringLiteral("CONSTRAINT uq_%1_dzien UNIQUE (id_umowa_wykonawca, data)").arg(ATable)};
    if (AWithKind)
        checks << QStringLiteral("CONSTRAINT ck_%1_rodzaj CHECK (rodzaj BETWEEN 1 AND 10)").arg(ATable);
    // The start counts minutes from midnight, so 480 is 8:00 and 1439 is 23:59. The length may
    // reach 1440, a full day. Their sum is not limited: a start of 1320 with 480 minutes is
    // accepted, runs from 22:00 to 6:00 the next morning and stays on the row of the day it began.
    checks << QStringLiteral("CONSTRAINT ck_%1_poczatek CHECK (poczatek BETWEEN 0 AND 1439)").arg(ATable)
           << QStringLiteral("CONSTRAINT ck_%1_minuty CHECK (minuty BETWEEN 0 AND 1440)").arg(ATable);
    C.ExecSQL(CreateTable(T, ATable, cols, Audit::NoVersion, checks));
    // Both places marked %1 receive the table name, giving for example ix_harmonogram_dzien_firma
    // ON harmonogram_dzien.
    C.ExecSQL(QStringLiteral("CREATE INDEX ix_%1_firma ON %1 (id_firma, data)").arg(ATable));
}

// Existing contracts receive 1 for the working time system and the settlement period, so they have
// a valid value without anyone editing them. The schedule and the record of time worked then come
// from the same helper.
void SchedulesV4(TDbConnection& C)
{
    const TPlaceTypes T(C);
    AddColumns(C, QStringLiteral("umowa_o_prace"),
               {Col(QStringLiteral("system_czasu_pracy"), T.Small, true, QStringLiteral("1")),
                Col(QStringLiteral("okres_rozliczeniowy"), T.Small, true, QStringLiteral("1")), SmallZero(T, QStringLiteral("praca_nocna_8"))});
    // Only the schedule carries a kind of day, hence true here and false for the recorded time.
    DayTable(C, T, QStringLiteral("harmonogram_dzien"), true);
    DayTable(C, T, QStringLiteral("ewidencja_dzien"), false);
    // The company id is itself the primary key, so a company has at most one row of settings; the
    // statement is written out because the other tables here have an id of their own. The night
    // start is counted in minutes from midnight, like poczatek: the default 1320 is 22:00, and the
    // check allows 1260 to 1380, that is 21:00 to 23:00. A company without a row gets no default
    // from the database, so the reader has to supply one.
    C.ExecSQL(QStringLiteral("CREATE TABLE pelvan_ustawienia (id_firma ") + T.Integer + QStringLiteral(" NOT NULL PRIMARY KEY, ")
              + QStringLiteral("pora_nocna_od ") + T.Small + QStringLiteral(" DEFAULT 1320 NOT NULL, ")
              + QStringLiteral("CONSTRAINT fk_pelvan_ustawienia_firma FOREIGN KEY (id_firma) REFERENCES firma (id), ")
              + QStringLiteral("CONSTRAINT ck_pelvan_ustawienia_pora_nocna CHECK (pora_nocna_od BETWEEN 1260 AND 1380))"));
}

// ---- step 5: ZUS filings ----------------------------------------------------------------------------------

void ZusFilingsV5(TDbConnection& C)
{
    const TPlaceTypes T(C);
    // The unique key of person, kind, event date and title code keeps the same filing from being
    // recorded twice. A filing for the same day with a different title code is a separate row and
    // is accepted.
    C.ExecSQL(CreateTable(T, QStringLiteral("pelvan_zgloszenie_zus"),
                          {Col(QStringLiteral("id_firma"), T.Integer, true), Col(QStringLiteral("id_umowa_wykonawca"), T.Integer, true),
                           Col(QStringLiteral("rodzaj"), T.Small, true), Col(QStringLiteral("data_zdarzenia"), T.Date, true),
                           Col(QStringLiteral("kod_tytulu"), T.Text(6), true), Col(QStringLiteral("data_zlozenia"), T.Date, true)},
                          Audit::Created,
                          {QStringLiteral("CONSTRAINT fk_pelvan_zgloszenie_zus_firma FOREIGN KEY (id_firma) REFERENCES firma (id)"),
                           QStringLiteral("CONSTRAINT fk_pelvan_zgloszenie_zus_wykonawca FOREIGN KEY (id_umowa_wykonawca) REFERENCES umowa_wykonawca (id)"),
                           QStringLiteral("CONSTRAINT uq_pelvan_zgloszenie_zus UNIQUE (id_umowa_wykonawca, rodzaj, data_zdarzenia, kod_tytulu)"),
                           QStringLiteral("CONSTRAINT ck_pelvan_zgloszenie_zus_rodzaj CHECK (rodzaj BETWEEN 1 AND 3)")}));
    // Searches by person can already use the unique constraint, which begins with the person; the
    // company needs its own index.
    C.ExecSQL(QStringLiteral("CREATE INDEX ix_pelvan_zgloszenie_zus_firma ON pelvan_zgloszenie_zus (id_firma)"));
}

// ---- step 6: PPK and deductions ---------------------------------------------------------------------------

void PpkAndDeductionsV6(TDbConnection& C)
{
    // The order matters at the end of this step: lista_plac_potracenie refers to potracenie, so
    // the latter has to be created first.
    const TPlaceTypes T(C);
    AddColumns(C, QStringLiteral("lista_plac_pozycja"),
               Moneys(QStringLiteral("ppk_podstawa, ppk_pracownik, ppk_pracownik_dodatkowa, ppk_pracodawca, ppk_pracodawca_dodatkowa, "
                                     "ppk_przychod, kwota_wolna, potracenia")));
    // Settings are dated, with at most one row per company and starting day. New terms are added
    // as a row with a later obowiazuje_od, which leaves the earlier ones available for lists from
    // before that day.
    C.ExecSQL(CreateTable(T, QStringLiteral("ppk_ustawienia"),
                          {Col(QStringLiteral("id_firma"), T.Integer, true), Col(QStringLiteral("obowiazuje_od"), T.Date, true),
                           Col(QStringLiteral("instytucja"), T.Text(200), true), Col(QStringLiteral("rachunek"), T.Text(34)),
                           Rate(QStringLiteral("pracodawca_dodatkowa")), Col(QStringLiteral("przychod_pracodawcy"), T.Small, true, QStringLiteral("1")),
                           Col(QStringLiteral("uwagi"), T.Text(500))},
                          Audit::Full,
                          {QStringLiteral("CONSTRAINT fk_ppk_ustawienia_firma FOREIGN KEY (id_firma) REFERENCES firma (id)"),
                           QStringLiteral("CONSTRAINT uq_ppk_ustawienia_od UNIQUE (id_firma, obowiazuje_od)"),
                           QStringLiteral("CONSTRAINT ck_ppk_ustawienia_dodatkowa CHECK (pracodawca_dodatkowa BETWEEN 0 AND 2.5)"),
                           QStringLiteral("CONSTRAINT ck_ppk_ustawienia_przychod CHECK (przychod_pracodawcy IN (1, 2))")}));
    // The basic contribution is spelled out through Col because its default is 2, inside the range
    // 0.5 to 2 that its check demands; a default of zero would break that check on insert. The key
    // of person and start date allows somebody who resigned to join again under a later date.
    C.ExecSQL(CreateTable(T, QStringLiteral("ppk_uczestnik"),
                          {Col(QStringLiteral("id_firma"), T.Integer, true), Col(QStringLiteral("id_umowa_wykonawca"), T.Integer, true),
                           Col(QStringLiteral("data_od"), T.Date, true), Col(QStringLiteral("data_rezygnacji"), T.Date),
                           Col(QStringLiteral("wplata_podstawowa"), QStringLiteral("DECIMAL(5,2)"), true, QStringLiteral("2")),
                           Rate(QStringLiteral("wplata_dodatkowa")), SmallZero(T, QStringLiteral("pracodawca_indywidualna")),
                           Rate(QStringLiteral("pracodawca_dodatkowa")), Col(QStringLiteral("uwagi"), T.Text(500))},
                          Audit::Full,
                          {QStringLiteral("CONSTRAINT fk_ppk_uczestnik_firma FOREIGN KEY (id_firma) REFERENCES firma (id)"),
                           QStringLiteral("CONSTRAINT fk_ppk_uczestnik_wykonawca FOREIGN KEY (id_umowa_wykonawca) REFERENCES umowa_wykonawca (id)"),
                           QStringLiteral("CONSTRAINT uq_ppk_uczestnik_od UNIQUE (id_umowa_wykonawca, data_od)"),
                           QStringLiteral("CONSTRAINT ck_ppk_uczestnik_podstawowa CHECK (wplata_podstawowa BETWEEN 0.5 AND 2)"),
                           QStringLiteral("CONSTRAINT ck_ppk_uczestnik_dodatkowa CHECK (wplata_dodatkowa BETWEEN 0 AND 2)"),
                           QStringLiteral("CONSTRAINT ck_ppk_uczestnik_pracodawca CHECK (pracodawca_dodatkowa BETWEEN 0 AND 2.5)")}));
    C.ExecSQL(QStringLiteral("CREATE INDEX ix_ppk_uczestnik_firma ON ppk_uczestnik (id_firma)"));
    // A missing data_do means the deduction has no end date; if given, it may equal data_od but
    // not precede it. Both amounts may be zero but not negative, so code that reads them must
    // expect zero as a stored value.
    C.ExecSQL(CreateTable(T, QStringLiteral("potracenie"),
                          {Col(QStringLiteral("id_firma"), T.Integer, true), Col(QStringLiteral("id_umowa_wykonawca"), T.Integer, true),
                           Col(QStringLiteral("rodzaj"), T.Small, true), Col(QStringLiteral("wierzyciel"), T.Text(140)),
                           Col(QStringLiteral("adres_1"), T.Text(35)), Col(QStringLiteral("adres_2"), T.Text(35)),
                           Col(QStringLiteral("sygnatura"), T.Text(100)), Col(QStringLiteral("rachunek"), T.Text(34)),
                           Money(QStringLiteral("kwota_zadluzenia")), Money(QStringLiteral("kwota_miesieczna")),
                           Col(QStringLiteral("data_od"), T.Date, true), Col(QStringLiteral("data_do"), T.Date),
                           Col(QStringLiteral("kolejnosc"), T.Integer, true, QStringLiteral("0")), Col(QStringLiteral("uwagi"), T.Text(500))},
                          Audit::Full,
                          {QStringLiteral("CONSTRAINT fk_potracenie_firma FOREIGN KEY (id_firma) REFERENCES firma (id)"),
                           QStringLiteral("CONSTRAINT fk_potracenie_wykonawca FOREIGN KEY (id_umowa_wykonawca) REFERENCES umowa_wykonawca (id)"),
                           QStringLiteral("CONSTRAINT ck_potracenie_rodzaj CHECK (rodzaj BETWEEN 1 AND 20)"),
                           QStringLiteral("CONSTRAINT ck_potracenie_kwoty CHECK (kwota_zadluzenia >= 0 AND kwota_miesieczna >= 0)"),
                           QStringLiteral("CONSTRAINT ck_potracenie_daty CHECK (data_do IS NULL OR data_do >= data_od)")}));
    C.ExecSQL(QStringLiteral("CREATE INDEX ix_potracenie_wykonawca ON potracenie (id_umowa_wykonawca, data_od)"));
    C.ExecSQL(QStringLiteral("CREATE INDEX ix_potracenie_firma ON potracenie (id_firma)"));
    // Ties a deduction to the list item it was taken from, with the amount. The foreign keys have
    // no cascade, so these rows have to be deleted before their item, and a deduction that was
    // already used on a list cannot be removed while they exist.
    C.ExecSQL(CreateTable(T, QStringLiteral("lista_plac_potracenie"),
                          {Col(QStringLiteral("id_lista_plac_pozycja"), T.Integer, true), Col(QStringLiteral("id_potracenie"), T.Integer, true),
                           Money(QStringLiteral("kwota"))},
                          Audit::None,
                          {QStringLiteral("CONSTRAINT fk_lista_plac_potracenie_pozycja FOREIGN KEY (id_lista_plac_pozycja) REFERENCES lista_plac_pozycja (id)"),
                           QStringLiteral("CONSTRAINT fk_lista_plac_potracenie_tytul FOREIGN KEY (id_potracenie) REFERENCES potracenie (id)")}));
    C.ExecSQL(QStringLiteral("CREATE INDEX ix_lista_plac_potracenie_pozycja ON lista_plac_potracenie (id_lista_plac_pozycja)"));
    // Collecting what was taken so far under one deduction means reading across all lists, which
    // this index supports.
    C.ExecSQL(QStringLiteral("CREATE INDEX ix_lista_plac_potracenie_tytul ON lista_plac_potracenie (id_potracenie)"));
}

// ---- step 8: opening data from a previous program -------------------------------------------------------

void OpeningDataV8(TDbConnection& C)
{
    const TPlaceTypes T(C);
    // Like the list items, the columns are gathered step by step because groups of amounts
    // alternate with single definitions.
    QStringList cols = {Col(QStringLiteral("id_firma"), T.Integer, true), Col(QStringLiteral("id_umowa_wykonawca"), T.Integer, true),
                        Col(QStringLiteral("rok"), T.Small, true), Col(QStringLiteral("dzien_przejscia"), T.Date, true)};
    cols << Moneys(QStringLiteral("przychod, koszty, przychod_autorskie, koszty_autorskie, podstawa_opodatkowania, zaliczka, skladki_odliczone, "
                                  "skladka_zdrowotna, przychod_zwolniony"));
    cols << SmallZero(T, QStringLiteral("ulga")) << Moneys(QStringLiteral("skladki_od_zwolnionego, podstawa_emerytalna"));
    cols << QStringLiteral("nadgodziny DECIMAL(9,2) DEFAULT 0 NOT NULL") << SmallZero(T, QStringLiteral("dni_chorobowe"))
         << Col(QStringLiteral("niezdolnosc_od"), T.Date) << SmallZero(T, QStringLiteral("dni_okresu_zasilkowego")) << SmallZero(T, QStringLiteral("zasilek_zus"))
         << Col(QStringLiteral("uwagi"), T.Text(500));
    // One row per company, person and year, so a correction must change the existing row. Both
    // ends of the day ranges are allowed: 33 sick days pass and 34 do not, and the same goes for
    // 270 and 271 days of the benefit period. The range of ulga matches the one on
    // lista_plac_pozycja.
    C.ExecSQL(CreateTable(T, QStringLiteral("pracownik_dane_poczatkowe"), cols, Audit::Modified,
                          {QStringLiteral("CONSTRAINT fk_pracownik_dane_poczatkowe_firma FOREIGN KEY (id_firma) REFERENCES firma (id)"),
                           QStringLiteral("CONSTRAINT fk_pracownik_dane_poczatkowe_wykonawca FOREIGN KEY (id_umowa_wykonawca) REFERENCES umowa_wykonawca (id)"),
                           QStringLiteral("CONSTRAINT uq_pracownik_dane_poczatkowe UNIQUE (id_firma, id_umowa_wykonawca, rok)"),
                           QStringLiteral("CONSTRAINT ck_pracownik_dane_poczatkowe_ulga CHECK (ulga BETWEEN 0 AND 4)"),
                           QStringLiteral("CONSTRAINT ck_pracownik_dane_poczatkowe_dni CHECK (dni_chorobowe BETWEEN 0 AND 33 "
                                          "AND dni_okresu_zasilkowego BETWEEN 0 AND 270)")}));
    C.ExecSQL(QStringLiteral("CREATE INDEX ix_pracownik_dane_poczatkowe_osoba ON pracownik_dane_poczatkowe (id_umowa_wykonawca, rok)"));
}

// Shared by all calls of RegisterPayrollMigrations in the process. It is a plain variable without
// a lock, so registration belongs on one thread.
bool GPayrollMigrationsRegistered = false;

// SQLite only: the repository keeps the approved items' rows between operations while this mark stands, so
// every write that can change what it keeps changes the mark, whichever connection makes it.
void ApprovedListsMarkV45(TDbConnection& C)
{
    // On SQL Server the step counts as done without creating anything, so code that reads the mark
    // must first check that it works on SQLite.
    if (!C.IsSQLite())
        return;
    const QString table = ApprovedListsMarkTable();
    C.ExecSQL(CreateTable(TPlaceTypes(C), table, {QStringLiteral("znacznik TEXT NOT NULL")}, Audit::None, {}));
    // The triggers update this row and never insert one, so it has to exist before they are
    // created; in an empty table their UPDATE would change nothing. The value is 8 random bytes
    // written as 16 hexadecimal digits.
    C.ExecSQL(QStringLiteral("INSERT INTO %1 (znacznik) VALUES (hex(randomblob(8)))").arg(table));
    // The UPDATE needs no WHERE because the table holds a single row. The new value is random and
    // not a counter, so marks can be compared for being equal or different, but not for which is
    // newer.
    const QString bump = QStringLiteral(" BEGIN UPDATE %1 SET znacznik = hex(randomblob(8)); END").arg(table);
    // The number is written into the trigger text when the step runs. If the stored value of this
    // status ever changed, databases already migrated would keep testing the old one until a
    // further step created the triggers again.
    const QString approved = QString::number(PayrollStatusToDb(TPayrollStatus::prsApproved));
    // The %1 is filled with OLD or NEW further down. If the list is not found, the subquery gives
    // NULL, the comparison is not true and the trigger does not fire.
    const QString listOf = QStringLiteral("(SELECT stan FROM lista_plac WHERE id = %1.id_lista_plac) = ") + approved;
    // A deduction row knows its item but not its list, so the status is reached in two hops,
    // through the item to the list.
    const QString itemOf =
        QStringLiteral("(SELECT l.stan FROM lista_plac_pozycja p JOIN lista_plac l ON l.id = p.id_lista_plac WHERE p.id = %1.id_lista_plac_pozycja) = ") +
        approved;
    const QStringList& names = ApprovedListsMarkTriggers();
    // The entries pair with the trigger names by position. Updates test both OLD and NEW:
    // approving a list, withdrawing the approval and moving an item into or out of an approved
    // list all change the mark, while edits of a list that stays unapproved do not. Inserting a
    // list needs no trigger, as its items fire their own when they arrive. Deletes of items and
    // deductions are tested beforehand, while the parent rows can still be read.
    const QStringList whens = {
        QStringLiteral("AFTER UPDATE ON lista_plac WHEN OLD.stan = %1 OR NEW.stan = %1").arg(approved),
        QStringLiteral("AFTER DELETE ON lista_plac WHEN OLD.stan = %1").arg(approved),
        QStringLiteral("AFTER INSERT ON lista_plac_pozycja WHEN ") + listOf.arg(QStringLiteral("NEW")),
        QStringLiteral("AFTER UPDATE ON lista_plac_pozycja WHEN ") + listOf.arg(QStringLiteral("OLD")) + QStringLiteral(" OR ") +
            listOf.arg(QStringLiteral("NEW")),
        QStringLiteral("BEFORE DELETE ON lista_plac_pozycja WHEN ") + listOf.arg(QStringLiteral("OLD")),
        QStringLiteral("AFTER INSERT ON lista_plac_potracenie WHEN ") + itemOf.arg(QStringLiteral("NEW")),
        QStringLiteral("AFTER UPDATE ON lista_plac_potracenie WHEN ") + itemOf.arg(QStringLiteral("OLD")) + QStringLiteral(" OR ") +
            itemOf.arg(QStringLiteral("NEW")),
        QStringLiteral("BEFORE DELETE ON lista_plac_potracenie WHEN ") + itemOf.arg(QStringLiteral("OLD"))};
    // The loop runs over the names, so the two lists must have the same length and order. The
    // first round yields CREATE TRIGGER tr_lista_plac_zatwierdzona_zmiana AFTER UPDATE ON
    // lista_plac, followed by its condition and the bump. SQLite drops triggers together with
    // their table, so a later rebuild of one of these three tables has to bring them back.
    for (int i = 0; i < names.size(); ++i)
        C.ExecSQL(QStringLiteral("CREATE TRIGGER ") + names[i] + u' ' + whens[i] + bump);
}

} // namespace

// The one source of the module key: ordinary steps and rebuild steps both take it from here and so
// share a single sequence of versions.
QString PayrollModule()
{
    return QStringLiteral("Place");
}

// Existing databases hold the table under this name, so changing it here without a step that
// renames the table would leave them with a mark nobody finds.
QString ApprovedListsMarkTable()
{
    return QStringLiteral("lista_plac_zatwierdzone_znacznik");
}

// The order is part of the contract, since ApprovedListsMarkV45 matches its conditions to these
// names by index; a new trigger needs an entry in both lists at the same position. The list is
// built on first use and lives until the program ends, so the returned reference stays valid.
const QStringList& ApprovedListsMarkTriggers()
{
    static const QStringList names = {
        QStringLiteral("tr_lista_plac_zatwierdzona_zmiana"),   QStringLiteral("tr_lista_plac_zatwierdzona_usuniecie"),
        QStringLiteral("tr_lista_plac_pozycja_zatw_dodanie"),  QStringLiteral("tr_lista_plac_pozycja_zatw_zmiana"),
        QStringLiteral("tr_lista_plac_pozycja_zatw_usuniecie"), QStringLiteral("tr_lista_plac_potracenie_zatw_dodanie"),
        QStringLiteral("tr_lista_plac_potracenie_zatw_zmiana"), QStringLiteral("tr_lista_plac_potracenie_zatw_usuniecie")};
    return names;
}

// Gives the description its common prefix and files the step under the payroll module.
// Descriptions contain Polish letters and are decoded as UTF-8, so source files that call this
// must be saved in that encoding. The version must not be used by another step of the module.
void AddPayrollMigrationStep(int AVersion, const char* ADescription, TDbMigrationProc AProc)
{
    TDbMigrator::Global().AddProc(PayrollModule(), AVersion, QStringLiteral("Pelvan i płace: ") + QString::fromUtf8(ADescription), std::move(AProc));
}

bool RegisterPayrollMigrations()
{
    // A repeated call reports success and adds nothing, so several parts of a program may call
    // this without registering the steps twice.
    if (GPayrollMigrationsRegistered)
        return true;
    // Set before the steps are added, so a call that comes back here during registration returns
    // at once instead of starting over.
    GPayrollMigrationsRegistered = true;
    TDbMigrator& m = TDbMigrator::Global();
    const QString place = PayrollModule();
    const auto step = &AddPayrollMigrationStep;
    // Captures the migrator and the module name by reference, which is fine as the lambda is used
    // just within this function. It adds the same prefix as AddPayrollMigrationStep but registers
    // through AddRebuildProc.
    const auto rebuild = [&](int AVersion, const char* ADescription, TDbMigrationProc AProc) {
        m.AddRebuildProc(place, AVersion, QStringLiteral("Pelvan i płace: ") + QString::fromUtf8(ADescription), std::move(AProc));
    };
    step(1, "umowy o pracę, zmiany warunków, listy płac, pozycje i składniki", [](TDbConnection& C) { CreateContractsV1(C, TPlaceTypes(C)); });
    // Registered as a rebuild because AbsencesV2 calls WidenComponentKinds, which recreates
    // lista_plac_skladnik on SQLite. Any new step that rebuilds a table belongs in this group too.
    rebuild(2, "nieobecności, wynagrodzenie chorobowe", AbsencesV2);
    step(3, "urlopy, nadgodziny i praca w nocy", LeaveV3);
    step(4, "harmonogramy i ewidencja czasu pracy", SchedulesV4);
    step(5, "zgłoszenia pracowników do ZUS", ZusFilingsV5);
    step(6, "PPK i potrącenia z wynagrodzenia", PpkAndDeductionsV6);
    step(7, "kod zawodu i rozwiązanie umowy o pracę (zgłoszenia ZUS)", [](TDbConnection& C) {
        const TPlaceTypes T(C);
        AddColumns(C, QStringLiteral("umowa_o_prace"),
                   {Col(QStringLiteral("kod_zawodu"), T.Text(6)), Col(QStringLiteral("rozwiazanie_tryb"), T.Text(3)),
                    Col(QStringLiteral("rozwiazanie_podstawa"), T.Text(3)), Col(QStringLiteral("rozwiazanie_podstawa_opis"), T.Text(72)),
                    SmallZero(T, QStringLiteral("rozwiazanie_strona"))});
    });
    step(8, "dane pracowników z poprzedniego programu (przejście w trakcie roku)", OpeningDataV8);
    step(9, "zasiłki wypłacane przez płatnika", [](TDbConnection& C) {
        AddColumns(C, QStringLiteral("lista_plac_pozycja"), Moneys(QStringLiteral("zasilki, zasilki_zaliczka")));
    });
    step(10, "zasiłek macierzyński wypłacany przez płatnika", [](TDbConnection& C) {
        const TPlaceTypes T(C);
        AddColumns(C, QStringLiteral("nieobecnosc"), {SmallZero(T, QStringLiteral("urlop_rodzaj"))});
        AddColumns(C, QStringLiteral("lista_plac_pozycja"),
                   Moneys(QStringLiteral("macierzynski, macierzynski_zwolniony, macierzynski_zaliczka, macierzynski_podstawa, "
                                         "macierzynski_emerytalna, macierzynski_rentowa, podwyzszenie, swiadczenie_rodzicielskie, "
                                         "swiadczenie_rodzicielskie_zasilek")));
    });
    // Both dates are optional, and no constraint relates them to each other or to data_od and
    // data_do; keeping the stay within the absence is up to the code that saves it.
    step(11, "pobyt w szpitalu (zasiłek chorobowy 70%)", [](TDbConnection& C) {
        const TPlaceTypes T(C);
        AddColumns(C, QStringLiteral("nieobecnosc"), {Col(QStringLiteral("szpital_od"), T.Date), Col(QStringLiteral("szpital_do"), T.Date)});
    });
    step(15, "FEP i zwolnienie z FP i FGŚP", [](TDbConnection& C) {
        const TPlaceTypes T(C);
        AddColumns(C, QStringLiteral("umowa_o_prace"),
                   {SmallZero(T, QStringLiteral("warunki_szczegolne")), Col(QStringLiteral("zwolnienie_fp_do"), T.Date)});
        AddColumns(C, QStringLiteral("lista_plac_pozycja"), {Money(QStringLiteral("fep"))});
    });
    step(16, "plik wpłat PPK (numer umowy, format)", [](TDbConnection& C) {
        const TPlaceTypes T(C);
        AddColumns(C, QStringLiteral("ppk_ustawienia"),
                   {Col(QStringLiteral("numer_umowy"), T.Text(50)), Col(QStringLiteral("plik_format"), T.Small, true, QStringLiteral("1"))});
    });
    step(17, "zasiłek macierzyński z kilku tytułów, wyrównanie do 100%", [](TDbConnection& C) {
        const TPlaceTypes T(C);
        AddColumns(C, QStringLiteral("nieobecnosc"),
                   {SmallZero(T, QStringLiteral("inne_tytuly")), Money(QStringLiteral("zasilek_inne_tytuly")),
                    Col(QStringLiteral("wyrownanie_wniosek"), T.Date)});
        AddColumns(C, QStringLiteral("lista_plac_pozycja"), {Money(QStringLiteral("swiadczenie_rodzicielskie_inne"))});
    });
    step(18, "miejsce wykonywania pracy w umowie o pracę", [](TDbConnection& C) {
        AddColumns(C, QStringLiteral("umowa_o_prace"), {Col(QStringLiteral("miejsce_pracy"), TPlaceTypes(C).Text(200))});
    });
    // Deductions entered before this step receive zakres 1, and their delivery date stays empty,
    // so readers must cope with a missing date.
    step(20, "zajęcia komornicze wynagrodzeń z umów (zakres tytułu, dzień doręczenia)", [](TDbConnection& C) {
        const TPlaceTypes T(C);
        AddColumns(C, QStringLiteral("potracenie"),
                   {Col(QStringLiteral("zakres"), T.Small, true, QStringLiteral("1")), Col(QStringLiteral("data_doreczenia"), T.Date)});
    });
    // Has to come before step 29, whose rebuild finds these component columns in the live table
    // and carries them over with their data.
    step(24, "świadczenia z ZFŚS na liście płac (zwolnienie z PIT, przychód bez wypłaty)", [](TDbConnection& C) {
        const TPlaceTypes T(C);
        AddColumns(C, QStringLiteral("lista_plac_skladnik"), ComponentColumnsOfStep24(T).Definitions);
        AddColumns(C, QStringLiteral("lista_plac_pozycja"), Moneys(QStringLiteral("zfss, zfss_zwolniony, bez_wyplaty")));
    });
    // The limit comes from PayrollComponentKindMax, not from the 60 in the description. Raising
    // the constant affects databases that have yet to run this step; those already past it keep
    // their check, so a higher limit also needs a new rebuild step.
    rebuild(29, "rodzaje składników listy płac 1-60 (delegacje, dyżury medyczne, nauczyciele)",
            [](TDbConnection& C) { WidenComponentKinds(C, TPlaceTypes(C), PayrollComponentKindMax); });
    step(42, "urlopy i zwolnienia z poprzedniego programu, kwota potrącona przed przejściem", [](TDbConnection& C) {
        const TPlaceTypes T(C);
        AddColumns(C, QStringLiteral("pracownik_dane_poczatkowe"),
                   {Money(QStringLiteral("urlop_godziny")), Money(QStringLiteral("opieka_188_godziny")), Money(QStringLiteral("sila_wyzsza_godziny")),
                    SmallZero(T, QStringLiteral("urlop_na_zadanie_dni")), SmallZero(T, QStringLiteral("urlop_opiekunczy_dni"))});
        AddColumns(C, QStringLiteral("potracenie"), {Money(QStringLiteral("potracono_wczesniej"))});
    });
    // Absences already stored get 0 in poprzedni_program and existing contracts have no
    // rozliczana_od, so an empty date must be read as the ordinary case.
    step(43, "umowy i nieobecności rozliczone w poprzednim programie (przebieg zatrudnienia)", [](TDbConnection& C) {
        const TPlaceTypes T(C);
        AddColumns(C, QStringLiteral("umowa_o_prace"), {Col(QStringLiteral("rozliczana_od"), T.Date)});
        AddColumns(C, QStringLiteral("nieobecnosc"), {SmallZero(T, QStringLiteral("poprzedni_program"))});
    });
    // Its triggers sit on tables from steps 1 and 6, so it can only follow them.
    step(45, "znacznik zmian zatwierdzonych list płac", ApprovedListsMarkV45);
    RegisterWageHistory();
    return true;
}
