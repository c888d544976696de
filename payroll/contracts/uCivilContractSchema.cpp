// The tables of module "Umowy" and their eight steps. Each step runs once per database (the migrator
// records it), so no statement tests for what exists already.

#include "payroll/contracts/uCivilContractRepository.h"

#include "db/uCompanyRepository.h"
#include "db/uDbMigrations.h"
#include "platform/data/DbConnection.h"

namespace {

// The eight steps are registered under this one key, each with its own number from 1 to 8.
const QString CcsModule = QStringLiteral("Umowy");

// The column texts of one connection's provider.
struct TCcsTypes {
    // The three texts that take no length are fetched once here. They are made from C and not from
    // FConnection, because FConnection is declared last and is therefore bound only after them.
    explicit TCcsTypes(const TDbConnection& C)
        : DateTime(DbDateTimeType(C)), Int(DbIntegerType(C)), Small(DbSmallIntType(C)), FConnection(C)
    {
    }
    // Made on each call because the length varies. It reads the connection again, so the object
    // must not outlive it; in this file each instance is a local of one step.
    QString Text(int ALength) const { return DbVarCharType(FConnection, ALength); }
    QString DateTime;
    QString Int;
    QString Small;
    // Default and NOT NULL belong to the money type's own text.
    const QString Money = QStringLiteral("DECIMAL(18,2) DEFAULT 0 NOT NULL");

private:
    // Borrowed, not owned.
    const TDbConnection& FConnection;
};

// Also the right helper for t.Money: that text already ends in NOT NULL, so CcsNull("kwota",
// t.Money) gives a column that refuses NULL and starts at 0. CcsNotNull would ask for the
// constraint a second time.
QString CcsNull(const QString& AName, const QString& AType)
{
    return DbColumn(AName, AType, false);
}
QString CcsNotNull(const QString& AName, const QString& AType)
{
    return DbColumn(AName, AType, true);
}
// ADefault is the SQL text of the value. Leaving it out gives 0, which suits the yes/no columns;
// columns whose CHECK starts at 1, such as opodatkowanie, have to pass "1", or a row that omits
// them would break the constraint.
QString CcsDefault(const QString& AName, const QString& AType, const char* ADefault = "0")
{
    return DbColumn(AName, AType, true, QString::fromLatin1(ADefault));
}

// Both texts go into the statement as they stand, so callers pass fixed names and type texts. The
// table may already hold rows: the added column must either accept NULL or bring a default, and
// each call below does one or the other.
void CcsAdd(TDbConnection& C, const char* ATable, const QString& AColumnAndType)
{
    C.ExecSQL(QStringLiteral("ALTER TABLE ") + QString::fromLatin1(ATable) + QStringLiteral(" ADD ") + AColumnAndType);
}

// Creates person, statement, contract and bill in the order their foreign keys need:
// umowa_wykonawca comes before the three tables that refer to it, and umowa before umowa_rachunek.
// The table firma has to exist before this step. A PESEL and a contract or bill number are unique
// within one company, so two companies may each have a contract UZ/1/2025.
void CreateContractTablesV1(TDbConnection& C)
{
    const TCcsTypes t(C);
    C.ExecSQL(DbCreateTable(
        C, QStringLiteral("umowa_wykonawca"),
        CcsNotNull("id_firma", t.Int) + CcsNotNull("imie", t.Text(100)) + CcsNull("drugie_imie", t.Text(100))
            + CcsNotNull("nazwisko", t.Text(160)) + CcsNotNull("pesel", t.Text(11)) + CcsNull("nip", t.Text(10))
            + CcsNull("data_urodzenia", t.DateTime) + CcsNotNull("kod_kraju", t.Text(2)) + CcsNull("wojewodztwo", t.Text(60))
            + CcsNull("powiat", t.Text(60)) + CcsNull("gmina", t.Text(60)) + CcsNull("ulica", t.Text(120))
            + CcsNull("nr_domu", t.Text(20)) + CcsNull("nr_lokalu", t.Text(20)) + CcsNull("miejscowosc", t.Text(60))
            + CcsNull("kod_pocztowy", t.Text(12)) + CcsNull("poczta", t.Text(60)) + CcsNull("kod_urzedu", t.Text(4))
            + CcsNull("oddzial_nfz", t.Text(3)) + CcsNull("rachunek", t.Text(34)) + CcsNull("email", t.Text(254))
            + CcsNull("telefon", t.Text(40)) + CcsNull("uwagi", t.Text(1000)) + CcsDefault("aktywny", t.Small, "1"),
        true,
        {QStringLiteral("CONSTRAINT fk_umowa_wykonawca_firma FOREIGN KEY (id_firma) REFERENCES firma (id)"),
         QStringLiteral("CONSTRAINT uq_umowa_wykonawca_pesel UNIQUE (id_firma, pesel)"),
         QStringLiteral("CONSTRAINT ck_umowa_wykonawca_aktywny CHECK (aktywny IN (0, 1))")}));

    // Each row holds from obowiazuje_od on, so a person can have several. The columns with a range
    // in their CHECK, such as dzialalnosc from 0 to 2, are codes and not flags. The table passes
    // false where the person's passes true, and lists utworzyl and data_utworzenia itself.
    C.ExecSQL(DbCreateTable(
        C, QStringLiteral("umowa_oswiadczenie"),
        CcsNotNull("id_umowa_wykonawca", t.Int) + CcsNotNull("obowiazuje_od", t.DateTime) + CcsDefault("uczen_student", t.Small)
            + CcsDefault("umowa_o_prace", t.Small) + CcsDefault("inne_zlecenie", t.Small) + CcsDefault("dzialalnosc", t.Small)
            + CcsDefault("prawo_do_emerytury", t.Small) + CcsDefault("niepelnosprawnosc", t.Small)
            + CcsDefault("dobrowolne_chorobowe", t.Small) + CcsDefault("dobrowolne_spoleczne", t.Small)
            + CcsDefault("pit2", t.Small) + CcsDefault("bez_ulgi_dla_mlodych", t.Small) + CcsDefault("ulga", t.Small)
            + CcsNull("uwagi", t.Text(1000)) + CcsNull("utworzyl", t.Text(100)) + CcsNull("data_utworzenia", t.DateTime),
        false,
        {QStringLiteral("CONSTRAINT fk_umowa_oswiadczenie_wykonawca FOREIGN KEY (id_umowa_wykonawca) REFERENCES umowa_wykonawca (id)"),
         QStringLiteral("CONSTRAINT ck_umowa_oswiadczenie_dzialalnosc CHECK (dzialalnosc BETWEEN 0 AND 2)"),
         QStringLiteral("CONSTRAINT ck_umowa_oswiadczenie_emerytura CHECK (prawo_do_emerytury BETWEEN 0 AND 2)"),
         QStringLiteral("CONSTRAINT ck_umowa_oswiadczenie_niepelnosprawnosc CHECK (niepelnosprawnosc BETWEEN 0 AND 3)"),
         QStringLiteral("CONSTRAINT ck_umowa_oswiadczenie_pit2 CHECK (pit2 BETWEEN 0 AND 3)"),
         QStringLiteral("CONSTRAINT ck_umowa_oswiadczenie_ulga CHECK (ulga BETWEEN 0 AND 3)")}));
    // Person first, then date: the statements of one person can be read in the order they take
    // effect without a sort.
    C.ExecSQL(QStringLiteral("CREATE INDEX ix_umowa_oswiadczenie_wykonawca ON umowa_oswiadczenie (id_umowa_wykonawca, obowiazuje_od)"));

    // kwota and stawka_godzinowa both use the money type, so the one that sposob_wynagrodzenia
    // does not call for is stored as 0 and not as NULL. uq_umowa_numer leaves rodzaj out: a
    // contract of kind 1 and one of kind 2 in the same company cannot share a number.
    // prawa_autorskie takes 0 to 100, so it must not be read as a flag.
    C.ExecSQL(DbCreateTable(
        C, QStringLiteral("umowa"),
        CcsNotNull("id_firma", t.Int) + CcsNotNull("id_umowa_wykonawca", t.Int) + CcsNotNull("rodzaj", t.Small)
            + CcsNotNull("numer", t.Text(50)) + CcsNotNull("data_zawarcia", t.DateTime) + CcsNotNull("data_rozpoczecia", t.DateTime)
            + CcsNull("data_zakonczenia", t.DateTime) + CcsNotNull("przedmiot", t.Text(1000))
            + CcsNotNull("sposob_wynagrodzenia", t.Small) + CcsNull("kwota", t.Money) + CcsNull("stawka_godzinowa", t.Money)
            + CcsDefault("prawa_autorskie", t.Small) + CcsDefault("w_siedzibie", t.Small) + CcsDefault("stan", t.Small, "1")
            + CcsNull("zus_zgloszenie", t.DateTime) + CcsNull("zus_wyrejestrowanie", t.DateTime)
            + CcsNull("rud_zgloszenie", t.DateTime) + CcsNull("uwagi", t.Text(1000)),
        true,
        {QStringLiteral("CONSTRAINT fk_umowa_firma FOREIGN KEY (id_firma) REFERENCES firma (id)"),
         QStringLiteral("CONSTRAINT fk_umowa_wykonawca FOREIGN KEY (id_umowa_wykonawca) REFERENCES umowa_wykonawca (id)"),
         QStringLiteral("CONSTRAINT uq_umowa_numer UNIQUE (id_firma, numer)"),
         QStringLiteral("CONSTRAINT ck_umowa_rodzaj CHECK (rodzaj IN (1, 2))"),
         QStringLiteral("CONSTRAINT ck_umowa_sposob CHECK (sposob_wynagrodzenia IN (1, 2))"),
         QStringLiteral("CONSTRAINT ck_umowa_prawa_autorskie CHECK (prawa_autorskie BETWEEN 0 AND 100)"),
         QStringLiteral("CONSTRAINT ck_umowa_stan CHECK (stan BETWEEN 1 AND 3)")}));
    // The unique constraint on this table begins with id_firma and is no help in finding a
    // person's contracts.
    C.ExecSQL(QStringLiteral("CREATE INDEX ix_umowa_wykonawca ON umowa (id_umowa_wykonawca)"));

    // The calculated amounts are built as two texts because the bill's table places opodatkowanie,
    // przychod_zwolniony and ulga between them. A name added to a loop becomes one more column
    // that starts at 0.
    QString money;
    for (const char* column : {"podstawa_emerytalna", "podstawa_spoleczna", "podstawa_zdrowotna", "emerytalna_ubezpieczony",
                               "emerytalna_platnik", "rentowa_ubezpieczony", "rentowa_platnik", "chorobowa", "wypadkowa", "fp",
                               "fgsp", "zdrowotna"})
        money += CcsNull(QString::fromLatin1(column), t.Money);
    QString tax;
    for (const char* column : {"skladki_odliczone", "koszty", "koszty_autorskie", "podstawa_podatku", "pit2", "podatek", "do_wyplaty"})
        tax += CcsNull(QString::fromLatin1(column), t.Money);
    // The person is stored on the bill as well as on its contract, which lets a person's bills be
    // found without a join. The two foreign keys are checked separately, so whoever writes a bill
    // must keep id_umowa_wykonawca equal to the contract's. ulga reaches 4 here but 3 in a
    // statement. godziny borrows the money type and so holds hours to two decimals.
    C.ExecSQL(DbCreateTable(
        C, QStringLiteral("umowa_rachunek"),
        CcsNotNull("id_firma", t.Int) + CcsNotNull("id_umowa", t.Int) + CcsNotNull("id_umowa_wykonawca", t.Int)
            + CcsNotNull("numer", t.Text(50)) + CcsNull("data_wystawienia", t.DateTime) + CcsNotNull("data_wyplaty", t.DateTime)
            + CcsNull("okres_od", t.DateTime) + CcsNull("okres_do", t.DateTime) + CcsNull("godziny", t.Money)
            + CcsNull("brutto", t.Money) + CcsDefault("tytul_ubezpieczenia", t.Small) + CcsNull("kod_tytulu", t.Text(6)) + money
            + CcsDefault("opodatkowanie", t.Small, "1") + CcsNull("przychod_zwolniony", t.Money) + CcsDefault("ulga", t.Small) + tax
            + CcsDefault("stan", t.Small, "1") + CcsNull("uwagi", t.Text(1000)),
        true,
        {QStringLiteral("CONSTRAINT fk_umowa_rachunek_firma FOREIGN KEY (id_firma) REFERENCES firma (id)"),
         QStringLiteral("CONSTRAINT fk_umowa_rachunek_umowa FOREIGN KEY (id_umowa) REFERENCES umowa (id)"),
         QStringLiteral("CONSTRAINT fk_umowa_rachunek_wykonawca FOREIGN KEY (id_umowa_wykonawca) REFERENCES umowa_wykonawca (id)"),
         QStringLiteral("CONSTRAINT uq_umowa_rachunek_numer UNIQUE (id_firma, numer)"),
         QStringLiteral("CONSTRAINT ck_umowa_rachunek_tytul CHECK (tytul_ubezpieczenia BETWEEN 0 AND 3)"),
         QStringLiteral("CONSTRAINT ck_umowa_rachunek_opodatkowanie CHECK (opodatkowanie BETWEEN 1 AND 3)"),
         QStringLiteral("CONSTRAINT ck_umowa_rachunek_ulga CHECK (ulga BETWEEN 0 AND 4)"),
         QStringLiteral("CONSTRAINT ck_umowa_rachunek_stan CHECK (stan IN (1, 2))")}));
    C.ExecSQL(QStringLiteral("CREATE INDEX ix_umowa_rachunek_umowa ON umowa_rachunek (id_umowa)"));
    // Serves a person's bills over a span of payment dates, such as one month or one year.
    C.ExecSQL(QStringLiteral("CREATE INDEX ix_umowa_rachunek_wykonawca ON umowa_rachunek (id_umowa_wykonawca, data_wyplaty)"));
}

// uq_umowa_platnik_firma allows one row for a company, so settings are updated in place and
// wersja, starting at 0, can tell one state from the next. dzien_wyplaty starts at 0, which is no
// day of a month, and code that builds a date from it must handle that value first.
void CreatePayerSettingsV2(TDbConnection& C)
{
    const TCcsTypes t(C);
    C.ExecSQL(DbCreateTable(
        C, QStringLiteral("umowa_platnik"),
        CcsNotNull("id_firma", t.Int) + CcsNull("kod_urzedu", t.Text(4)) + CcsNull("pesel_wlasciciela", t.Text(11))
            + CcsDefault("dzien_wyplaty", t.Small) + CcsDefault("wyplata_nastepny_miesiac", t.Small)
            + CcsNull("zmienil", t.Text(100)) + CcsNull("data_modyfikacji", t.DateTime) + CcsDefault("wersja", t.Int),
        false,
        {QStringLiteral("CONSTRAINT fk_umowa_platnik_firma FOREIGN KEY (id_firma) REFERENCES firma (id)"),
         QStringLiteral("CONSTRAINT uq_umowa_platnik_firma UNIQUE (id_firma)"),
         QStringLiteral("CONSTRAINT ck_umowa_platnik_dzien CHECK (dzien_wyplaty BETWEEN 0 AND 31)"),
         QStringLiteral("CONSTRAINT ck_umowa_platnik_miesiac CHECK (wyplata_nastepny_miesiac IN (0, 1))")}));
}

// Settings saved before this step get NULL. The width is 26, so an account written with a
// two-letter country prefix before 26 digits does not fit.
void AddPayerZusAccountV3(TDbConnection& C)
{
    CcsAdd(C, "umowa_platnik", QStringLiteral("rachunek_zus ") + DbVarCharType(C, 26));
}

// The new columns accept NULL, as the persons and contracts entered earlier have no such data.
void AddRegistrationDataV4(TDbConnection& C)
{
    // The widths repeat those step 1 gave the matching columns, for example 120 for ulica and 160
    // for nazwisko, so a value copied from one address to the other fits. Widen both together.
    const std::pair<const char*, int> columns[] = {{"nazwisko_rodowe", 160},          {"obywatelstwo", 60},
                                                   {"zameldowanie_kod_pocztowy", 12}, {"zameldowanie_miejscowosc", 60},
                                                   {"zameldowanie_gmina", 60},        {"zameldowanie_ulica", 120},
                                                   {"zameldowanie_nr_domu", 20},      {"zameldowanie_nr_lokalu", 20}};
    for (const auto& [name, length] : columns)
        CcsAdd(C, "umowa_wykonawca", QString::fromLatin1(name) + u' ' + DbVarCharType(C, length));
    CcsAdd(C, "umowa", QStringLiteral("kod_zawodu ") + DbVarCharType(C, 6));
}

// The default fills the rows that exist already, so each payer stored before this step reads 0.
void AddBenefitsPayerV5(TDbConnection& C)
{
    CcsAdd(C, "umowa_platnik", QStringLiteral("zasilki ") + DbSmallIntType(C) + QStringLiteral(" DEFAULT 0 NOT NULL"));
}

// Bills calculated earlier get 0 in all six columns. The type is spelt out here, so a change to
// TCcsTypes::Money does not reach them.
void AddBillPpkV6(TDbConnection& C)
{
    for (const char* column : {"ppk_podstawa", "ppk_uczestnik", "ppk_uczestnik_dodatkowa", "ppk_podmiot", "ppk_podmiot_dodatkowa", "ppk_przychod"})
        CcsAdd(C, "umowa_rachunek", QString::fromLatin1(column) + QStringLiteral(" DECIMAL(18,2) DEFAULT 0 NOT NULL"));
}

// Deductions are kept twice: as one amount on the bill, and as rows of a table of their own. The
// database does not compare the two, so they have to be written together.
void AddBillDeductionsV7(TDbConnection& C)
{
    const TCcsTypes t(C);
    CcsAdd(C, "umowa", QStringLiteral("ochrona_egzekucja ") + t.Small + QStringLiteral(" DEFAULT 0 NOT NULL"));
    C.ExecSQL(QStringLiteral("ALTER TABLE umowa_rachunek ADD potracenia DECIMAL(18,2) DEFAULT 0 NOT NULL"));
    // The foreign key has no ON DELETE clause, so a bill's rows must be deleted before the bill.
    // id_potracenie has no foreign key: the database neither checks it nor holds back the deletion
    // of what it names.
    C.ExecSQL(DbCreateTable(C, QStringLiteral("umowa_rachunek_potracenie"),
                            CcsNotNull("id_umowa_rachunek", t.Int) + CcsNotNull("id_potracenie", t.Int)
                                + CcsNotNull("rodzaj", t.Small) + CcsNull("kwota", t.Money) + CcsNull("opis", t.Text(300)),
                            false,
                            {QStringLiteral("CONSTRAINT fk_umowa_rachunek_potracenie_rachunek FOREIGN KEY (id_umowa_rachunek) "
                                            "REFERENCES umowa_rachunek (id)")}));
    C.ExecSQL(QStringLiteral("CREATE INDEX ix_umowa_rachunek_potracenie_rachunek ON umowa_rachunek_potracenie (id_umowa_rachunek)"));
    // The opposite direction: from one id_potracenie to the bills' rows that carry it.
    C.ExecSQL(QStringLiteral("CREATE INDEX ix_umowa_rachunek_potracenie_tytul ON umowa_rachunek_potracenie (id_potracenie)"));
}

void AddOwnerIdDocumentV8(TDbConnection& C)
{
    CcsAdd(C, "umowa_platnik", QStringLiteral("rodzaj_dokumentu_wlasciciela ") + DbSmallIntType(C) + QStringLiteral(" DEFAULT 0 NOT NULL"));
    CcsAdd(C, "umowa_platnik", QStringLiteral("numer_dokumentu_wlasciciela ") + DbVarCharType(C, 20));
}

} // namespace

// The initialiser of the local static runs on the first call and, by the language's rule, once
// even if several threads arrive together. Later calls return true without touching the migrator.
bool RegisterCivilContractMigrations()
{
    // The module's key is shared by no other library, yet the steps are ours to register once: a flag of our
    // own, not the migrator's list, says whether that happened.
    static const bool registered = [] {
        // Comes first because step 1 declares foreign keys to firma (id).
        RegisterCompanyMigrations();
        TDbMigrator& m = TDbMigrator::Global();
        // The step numbers are what databases have on record. A step that has run is not run
        // again, so an edit to its procedure would reach new databases alone; a change to the
        // tables needs a new step with the next number.
        m.AddProc(CcsModule, 1, QStringLiteral("Umowy zlecenia i o dzieło: wykonawcy, oświadczenia, umowy, rachunki"),
                  CreateContractTablesV1);
        m.AddProc(CcsModule, 2, QStringLiteral("Ustawienia płatnika firmy: urząd skarbowy, PESEL właściciela, termin wypłaty"),
                  CreatePayerSettingsV2);
        m.AddProc(CcsModule, 3, QStringLiteral("Ustawienia płatnika firmy: numer rachunku składkowego ZUS"), AddPayerZusAccountV3);
        m.AddProc(CcsModule, 4,
                  QStringLiteral("Zgłoszenia ZUS: nazwisko rodowe, obywatelstwo, adres zameldowania osoby, kod zawodu w umowie"),
                  AddRegistrationDataV4);
        m.AddProc(CcsModule, 5, QStringLiteral("Ustawienia płatnika firmy: kto wypłaca zasiłki"), AddBenefitsPayerV5);
        m.AddProc(CcsModule, 6, QStringLiteral("Rachunki: wpłaty PPK zleceniobiorców"), AddBillPpkV6);
        m.AddProc(CcsModule, 7,
                  QStringLiteral("Rachunki: potrącenia egzekucyjne (zajęcia komornicze), ochrona wynagrodzenia z umowy"),
                  AddBillDeductionsV7);
        m.AddProc(CcsModule, 8, QStringLiteral("Ustawienia płatnika firmy: dokument tożsamości właściciela (pliki KEDU)"),
                  AddOwnerIdDocumentV8);
        return true;
    }();
    return registered;
}
