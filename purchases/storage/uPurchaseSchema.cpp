// The repository object, its helpers and the migration steps of "Zakupy" and "ZakupyVerbil".

#include "purchases/storage/uPurchaseRepository.h"

#include "assets/vehicles/uVehicleRepository.h"
#include "contractors/register/uContractorRepository.h"
#include "db/uCompanyRepository.h"
#include "db/uDbMigrations.h"
#include "db/uDbTransaction.h"
#include "db/uDbWrite.h"
#include "db/uLogger.h"
#include "db/uSessionUser.h"
#include "platform/data/DbConnection.h"
#include "platform/data/DbQuery.h"
#include "platform/rtl/Format.h"
#include "users/uUsers.h"

namespace {

// Functions, not globals: registration runs during static initialisation, possibly from other units.
QString PurchaseModule()
{
    // The registration, its HasModule guard and CreateSchema have to use the same name, which is
    // why it is kept in one place.
    return QStringLiteral("Zakupy");
}

QString PurchaseOwnModule()
{
    // A second module with step numbers of its own, so its steps do not take numbers in "Zakupy".
    // They alter tables that "Zakupy" creates and therefore have to run after it.
    return QStringLiteral("ZakupyVerbil");
}

QString PurchaseProviderMessage(const QString& AProvider)
{
    return Format(QStringLiteral("Dokumenty zakupu są obsługiwane w bazach SQL Server i SQLite (wybrano: %s)."), AProvider);
}

QString PurchaseAddColumn(const TDbConnection& C, const QString& ATable)
{
    // SQL Server takes ADD without the word COLUMN, so that word is written for SQLite alone. The
    // result ends with a space, and the caller appends the column definition.
    return QStringLiteral("ALTER TABLE ") + ATable + QStringLiteral(" ADD ") + (IsSqlServer(C) ? QString() : QStringLiteral("COLUMN "));
}

QString PurchaseKeyColumn(const TDbConnection& C)
{
    // Begins the column list of a new table with its generated key. The trailing comma means at
    // least one more column must follow.
    return QStringLiteral("id ") + DbIdentityKeyType(C) + QStringLiteral(", ");
}

// Creates the header and the tables for amounts, payments and the source file. The header comes
// first because the other three refer to it, and firma, kontrahent and pojazd must already exist
// for its foreign keys. Columns of later steps must not be added here: a new database runs those
// steps too, and their ALTER would meet an existing column.
void CreatePurchaseTablesV1(TDbConnection& C)
{
    // The repository's constructor makes the same test, but a migration can run without a
    // repository, so an unsupported engine is refused here before the first table is created.
    if (!TPurchaseRepository::IsSupportedProvider(C.ProviderName()) || IsSqlServerCompact(C))
        throw EPurchaseError(PurchaseProviderMessage(DbEngineName(C)));
    const QString dt = DbDateTimeType(C);
    auto vc = [&](int n) { return DbVarCharType(C, n); };
    // The checks mirror what WriteHeaderParams writes: KSeF marker 1 needs a number, and the VAT
    // year and month are both NULL or both set. wersja starts at 0, the version Save gives to a
    // new purchase.
    C.ExecSQL(QStringLiteral("CREATE TABLE faktura_zakupu (") + PurchaseKeyColumn(C)
              + QStringLiteral("id_firma INTEGER NOT NULL, stan SMALLINT DEFAULT 2 NOT NULL, ")
              + QStringLiteral("rodzaj_faktury ") + vc(7) + QStringLiteral(" NOT NULL, ")
              + QStringLiteral("numer ") + vc(256) + QStringLiteral(" NOT NULL, ")
              + QStringLiteral("numer_korygowanej ") + vc(256) + QStringLiteral(", ")
              + QStringLiteral("id_kontrahent INTEGER, ")
              + QStringLiteral("dostawca_nazwa ") + vc(512) + QStringLiteral(" NOT NULL, ")
              + QStringLiteral("dostawca_kraj ") + vc(2) + QStringLiteral(", ")
              + QStringLiteral("dostawca_nip ") + vc(50) + QStringLiteral(", ")
              + QStringLiteral("data_wystawienia ") + dt + QStringLiteral(" NOT NULL, ")
              + QStringLiteral("data_zakupu ") + dt + QStringLiteral(", ")
              + QStringLiteral("data_wplywu ") + dt + QStringLiteral(", ")
              + QStringLiteral("oznaczenie_ksef SMALLINT DEFAULT 3 NOT NULL, ")
              + QStringLiteral("numer_ksef ") + vc(35) + QStringLiteral(", ")
              + QStringLiteral("dokument ") + vc(6) + QStringLiteral(", ")
              + QStringLiteral("import SMALLINT DEFAULT 0 NOT NULL, podzielona_platnosc SMALLINT DEFAULT 0 NOT NULL, ")
              + QStringLiteral("waluta ") + vc(3) + QStringLiteral(" DEFAULT 'PLN' NOT NULL, ")
              + QStringLiteral("kurs_waluty DECIMAL(22,6), ")
              + QStringLiteral("data_kursu ") + dt + QStringLiteral(", ")
              + QStringLiteral("suma_netto DECIMAL(18,2) DEFAULT 0 NOT NULL, suma_vat DECIMAL(18,2) DEFAULT 0 NOT NULL, ")
              + QStringLiteral("suma_brutto DECIMAL(18,2) DEFAULT 0 NOT NULL, suma_vat_pln DECIMAL(18,2) DEFAULT 0 NOT NULL, ")
              + QStringLiteral("termin_platnosci ") + dt + QStringLiteral(", ")
              + QStringLiteral("forma_platnosci SMALLINT, odliczenie_vat SMALLINT DEFAULT 100 NOT NULL, ")
              + QStringLiteral("okres_vat_rok SMALLINT, okres_vat_miesiac SMALLINT, kolumna_kpir SMALLINT DEFAULT 13 NOT NULL, ")
              + QStringLiteral("id_pojazd INTEGER, ")
              + QStringLiteral("opis ") + vc(512) + QStringLiteral(", ")
              + QStringLiteral("uwagi ") + vc(1000) + QStringLiteral(", ")
              + QStringLiteral("utworzyl ") + vc(50) + QStringLiteral(", ")
              + QStringLiteral("data_utworzenia ") + dt + QStringLiteral(", ")
              + QStringLiteral("zmienil ") + vc(50) + QStringLiteral(", ")
              + QStringLiteral("data_modyfikacji ") + dt + QStringLiteral(", ")
              + QStringLiteral("wersja INTEGER DEFAULT 0 NOT NULL, ")
              + QStringLiteral("CONSTRAINT fk_faktura_zakupu_firma FOREIGN KEY (id_firma) REFERENCES firma (id), ")
              + QStringLiteral("CONSTRAINT fk_faktura_zakupu_kontrahent FOREIGN KEY (id_kontrahent) REFERENCES kontrahent (id), ")
              + QStringLiteral("CONSTRAINT fk_faktura_zakupu_pojazd FOREIGN KEY (id_pojazd) REFERENCES pojazd (id), ")
              + QStringLiteral("CONSTRAINT ck_faktura_zakupu_stan CHECK (stan BETWEEN 1 AND 2), ")
              + QStringLiteral("CONSTRAINT ck_faktura_zakupu_ksef CHECK (oznaczenie_ksef BETWEEN 1 AND 4 AND ")
              + QStringLiteral("(oznaczenie_ksef <> 1 OR numer_ksef IS NOT NULL)), ")
              + QStringLiteral("CONSTRAINT ck_faktura_zakupu_odliczenie CHECK (odliczenie_vat IN (0, 50, 100)), ")
              + QStringLiteral("CONSTRAINT ck_faktura_zakupu_okres CHECK ((okres_vat_rok IS NULL AND okres_vat_miesiac IS NULL) OR ")
              + QStringLiteral("(okres_vat_rok IS NOT NULL AND okres_vat_miesiac BETWEEN 1 AND 12)), ")
              + QStringLiteral("CONSTRAINT ck_faktura_zakupu_kpir CHECK (kolumna_kpir IN (0, 10, 11, 12, 13, 16)))"));
    C.ExecSQL(QStringLiteral("CREATE INDEX ix_faktura_zakupu_firma_data ON faktura_zakupu (id_firma, data_wystawienia)"));
    // The WHERE clause leaves purchases without a KSeF number out of the index, so there can be
    // many of them. Without it, SQL Server would treat two NULLs in one company as duplicates. The
    // same number may still occur in two companies.
    C.ExecSQL(QStringLiteral("CREATE UNIQUE INDEX uq_faktura_zakupu_ksef ON faktura_zakupu (id_firma, numer_ksef) WHERE numer_ksef IS NOT NULL"));

    // The cascade lets TPurchaseRepository::Delete remove the header alone. There is no unique key
    // on kolejnosc here, unlike in the line table.
    C.ExecSQL(QStringLiteral("CREATE TABLE faktura_zakupu_kwota (") + PurchaseKeyColumn(C)
              + QStringLiteral("id_faktura_zakupu INTEGER NOT NULL, kolejnosc SMALLINT DEFAULT 1 NOT NULL, ")
              + QStringLiteral("stawka ") + vc(10) + QStringLiteral(" NOT NULL, ")
              + QStringLiteral("netto DECIMAL(18,2) DEFAULT 0 NOT NULL, vat DECIMAL(18,2) DEFAULT 0 NOT NULL, ")
              + QStringLiteral("vat_pln DECIMAL(18,2) DEFAULT 0 NOT NULL, srodek_trwaly SMALLINT DEFAULT 0 NOT NULL, ")
              + QStringLiteral("CONSTRAINT fk_faktura_zakupu_kwota_faktura FOREIGN KEY (id_faktura_zakupu) REFERENCES faktura_zakupu (id) ")
              + QStringLiteral("ON DELETE CASCADE)"));
    C.ExecSQL(QStringLiteral("CREATE INDEX ix_faktura_zakupu_kwota_faktura ON faktura_zakupu_kwota (id_faktura_zakupu)"));

    // Payments have no cascade on purpose of protection: a purchase with payment rows cannot be
    // deleted even when they add up to zero. The amount may be negative, but not 0.
    C.ExecSQL(QStringLiteral("CREATE TABLE faktura_zakupu_zaplata (") + PurchaseKeyColumn(C)
              + QStringLiteral("id_faktura_zakupu INTEGER NOT NULL, ")
              + QStringLiteral("data_zaplaty ") + dt + QStringLiteral(" NOT NULL, ")
              + QStringLiteral("kwota DECIMAL(18,2) NOT NULL, forma_platnosci SMALLINT, ")
              + QStringLiteral("opis ") + vc(256) + QStringLiteral(", ")
              + QStringLiteral("utworzyl ") + vc(50) + QStringLiteral(", ")
              + QStringLiteral("data_utworzenia ") + dt + QStringLiteral(", ")
              + QStringLiteral("CONSTRAINT fk_faktura_zakupu_zaplata_faktura FOREIGN KEY (id_faktura_zakupu) REFERENCES faktura_zakupu (id), ")
              + QStringLiteral("CONSTRAINT ck_faktura_zakupu_zaplata_kwota CHECK (kwota <> 0))"));
    C.ExecSQL(QStringLiteral("CREATE INDEX ix_faktura_zakupu_zaplata_faktura ON faktura_zakupu_zaplata (id_faktura_zakupu)"));

    // The unique key allows one source file for each purchase, so a second one has to replace the
    // first. It goes away together with the purchase.
    C.ExecSQL(QStringLiteral("CREATE TABLE faktura_zakupu_plik (") + PurchaseKeyColumn(C)
              + QStringLiteral("id_faktura_zakupu INTEGER NOT NULL, ")
              + QStringLiteral("plik_xml ") + DbTextType(C) + QStringLiteral(" NOT NULL, ")
              + QStringLiteral("skrot_pliku ") + vc(44) + QStringLiteral(" NOT NULL, ")
              + QStringLiteral("zrodlo ") + vc(20) + QStringLiteral(", ")
              + QStringLiteral("data_zapisu ") + dt + QStringLiteral(", ")
              + QStringLiteral("CONSTRAINT fk_faktura_zakupu_plik_faktura FOREIGN KEY (id_faktura_zakupu) REFERENCES faktura_zakupu (id) ")
              + QStringLiteral("ON DELETE CASCADE, ")
              + QStringLiteral("CONSTRAINT uq_faktura_zakupu_plik_faktura UNIQUE (id_faktura_zakupu))"));
}

// Adds the line table. A position is unique within its purchase, which lets other code name a line
// by purchase and position although its id changes at each save. It also means that old lines must
// be deleted before new ones are inserted.
void CreatePurchaseLinesV2(TDbConnection& C)
{
    auto vc = [&](int n) { return DbVarCharType(C, n); };
    C.ExecSQL(QStringLiteral("CREATE TABLE faktura_zakupu_pozycja (") + PurchaseKeyColumn(C)
              + QStringLiteral("id_faktura_zakupu INTEGER NOT NULL, kolejnosc SMALLINT NOT NULL, nr_wiersza_fa INTEGER, ")
              + QStringLiteral("nazwa ") + vc(512) + QStringLiteral(" NOT NULL, ")
              + QStringLiteral("indeks ") + vc(50) + QStringLiteral(", ")
              + QStringLiteral("jednostka ") + vc(20) + QStringLiteral(", ")
              + QStringLiteral("ilosc DECIMAL(22,6), cena_netto DECIMAL(22,6), netto DECIMAL(18,2) DEFAULT 0 NOT NULL, ")
              + QStringLiteral("stawka ") + vc(10) + QStringLiteral(" NOT NULL, ")
              + QStringLiteral("vat DECIMAL(18,2) DEFAULT 0 NOT NULL, vat_pln DECIMAL(18,2) DEFAULT 0 NOT NULL, ")
              + QStringLiteral("przeznaczenie SMALLINT DEFAULT 6 NOT NULL, kolumna_kpir SMALLINT DEFAULT 13 NOT NULL, ")
              + QStringLiteral("do_wartosci_st SMALLINT DEFAULT 0 NOT NULL, pozycja_st SMALLINT, id_srodek_trwaly INTEGER, ")
              + QStringLiteral("CONSTRAINT fk_faktura_zakupu_pozycja_faktura FOREIGN KEY (id_faktura_zakupu) REFERENCES faktura_zakupu (id) ")
              + QStringLiteral("ON DELETE CASCADE, ")
              + QStringLiteral("CONSTRAINT ck_faktura_zakupu_pozycja_przeznaczenie CHECK (przeznaczenie BETWEEN 1 AND 7), ")
              + QStringLiteral("CONSTRAINT ck_faktura_zakupu_pozycja_kpir CHECK (kolumna_kpir IN (0, 10, 11, 12, 13, 16)), ")
              + QStringLiteral("CONSTRAINT uq_faktura_zakupu_pozycja_lp UNIQUE (id_faktura_zakupu, kolejnosc))"));
    // Serves lookups from an asset card back to its line. The column has no foreign key, so Delete
    // and SetRejected test it in code.
    C.ExecSQL(QStringLiteral("CREATE INDEX ix_faktura_zakupu_pozycja_st ON faktura_zakupu_pozycja (id_srodek_trwaly)"));
}

// The part table as step 10 creates it (kinds up to AMaxKind) under ATable.
QString PurchasePartTableBody(const TDbConnection& C, int AMaxKind)
{
    // The text leaves the bracket of CREATE TABLE open, and step 10 adds it. arg() applies to the
    // last literal alone, so %1 would not be replaced in the lines above it. With AMaxKind 10 the
    // check reads "rodzaj BETWEEN 1 AND 10".
    return PurchaseKeyColumn(C) + QStringLiteral("id_pozycja INTEGER NOT NULL, kolejnosc SMALLINT NOT NULL, rodzaj SMALLINT NOT NULL, ")
           + QStringLiteral("netto DECIMAL(18,2) NOT NULL, suma_ubezpieczenia DECIMAL(18,2), ")
           + QStringLiteral("CONSTRAINT fk_faktura_zakupu_skladnik_pozycja FOREIGN KEY (id_pozycja) REFERENCES faktura_zakupu_pozycja (id) ")
           + QStringLiteral("ON DELETE CASCADE, ")
           + QStringLiteral("CONSTRAINT ck_faktura_zakupu_skladnik_rodzaj CHECK (rodzaj BETWEEN 1 AND %1)").arg(AMaxKind);
}

// Adds the parts of a line and the attachments of a purchase. Parts hang on the line, which hangs
// on the purchase, so deleting a purchase clears them through two cascades.
void CreatePurchaseLinePartsV10(TDbConnection& C)
{
    // The limit stays 10 although step 11 raises it to 20: a new database passes through both
    // steps and ends with the same table as an upgraded one.
    C.ExecSQL(QStringLiteral("CREATE TABLE faktura_zakupu_pozycja_skladnik (") + PurchasePartTableBody(C, 10) + u')');
    C.ExecSQL(QStringLiteral("CREATE INDEX ix_faktura_zakupu_skladnik_pozycja ON faktura_zakupu_pozycja_skladnik (id_pozycja)"));
    const QString dt = DbDateTimeType(C);
    // Unlike faktura_zakupu_plik, this table has no unique key on the purchase, so one purchase
    // can hold several attachments. The content is kept in a text column, with its size beside it.
    C.ExecSQL(QStringLiteral("CREATE TABLE faktura_zakupu_zalacznik (") + PurchaseKeyColumn(C)
              + QStringLiteral("id_faktura_zakupu INTEGER NOT NULL, ")
              + QStringLiteral("nazwa_pliku ") + DbVarCharType(C, 260) + QStringLiteral(" NOT NULL, ")
              + QStringLiteral("opis ") + DbVarCharType(C, 256) + QStringLiteral(", ")
              + QStringLiteral("rozmiar INTEGER NOT NULL, ")
              + QStringLiteral("dane ") + DbTextType(C) + QStringLiteral(" NOT NULL, ")
              + QStringLiteral("utworzyl ") + DbVarCharType(C, 50) + QStringLiteral(", ")
              + QStringLiteral("data_utworzenia ") + dt + QStringLiteral(", ")
              + QStringLiteral("CONSTRAINT fk_faktura_zakupu_zalacznik_faktura FOREIGN KEY (id_faktura_zakupu) REFERENCES faktura_zakupu (id) ")
              + QStringLiteral("ON DELETE CASCADE)"));
    C.ExecSQL(QStringLiteral("CREATE INDEX ix_faktura_zakupu_zalacznik_faktura ON faktura_zakupu_zalacznik (id_faktura_zakupu)"));
}

// Raises the highest part kind from 10 to 20. A column added to PurchasePartTableBody would also
// have to appear in the copy list of the SQLite branch if old rows hold values for it.
void WidenPurchaseLinePartKindsV11(TDbConnection& C)
{
    if (IsSqlServer(C)) {
        // SQL Server can exchange the check in place. The drop works because step 10 gave the
        // constraint an explicit name, and the same name is used again for later steps to find.
        C.ExecSQL(QStringLiteral("ALTER TABLE faktura_zakupu_pozycja_skladnik DROP CONSTRAINT ck_faktura_zakupu_skladnik_rodzaj"));
        C.ExecSQL(QStringLiteral("ALTER TABLE faktura_zakupu_pozycja_skladnik ADD CONSTRAINT ck_faktura_zakupu_skladnik_rodzaj "
                                 "CHECK (rodzaj BETWEEN 1 AND 20)"));
        return;
    }
    // SQLite cannot change a check constraint: the documented rebuild keeps the rows and their keys and
    // recreates the index.
    RebuildSQLiteTable(C, QStringLiteral("faktura_zakupu_pozycja_skladnik"), PurchasePartTableBody(C, 20),
                       QStringLiteral("id, id_pozycja, kolejnosc, rodzaj, netto, suma_ubezpieczenia"));
}

// Runs one ALTER TABLE for each definition, since SQLite adds a single column per statement. A NOT
// NULL column needs a DEFAULT in its definition, because the table may already hold rows.
void AddPurchaseColumns(TDbConnection& C, const char* ATable, const QStringList& ADefinitions)
{
    for (const QString& d : ADefinitions)
        C.ExecSQL(PurchaseAddColumn(C, QString::fromLatin1(ATable)) + d);
}

// Plain character constants need no constructor, so they are usable however early another unit
// starts the registration during static initialisation. AddPurchaseColumns turns them into QString
// when a step runs.
const char* const PurchaseHeaderTable = "faktura_zakupu";
const char* const PurchaseLineTable = "faktura_zakupu_pozycja";

} // namespace

// Initialising this constant performs the registration when the program loads, before any
// repository exists.
const bool kPurchaseMigrationsRegistered = RegisterPurchaseMigrations();

// Registers the schema steps; nothing is executed in the database yet. It may be called
// repeatedly, from static initialisation and from CreateSchema. The company, contractor and
// vehicle modules are registered first because step 1 refers to their tables.
bool RegisterPurchaseMigrations()
{
    RegisterCompanyMigrations();
    RegisterContractorMigrations();
    RegisterVehicleMigrations();
    TDbMigrator& m = TDbMigrator::Global();
    // Without this guard, a second call would add the same step numbers again. It tests "Zakupy"
    // alone, which is enough because both modules are registered in the same pass.
    if (m.HasModule(PurchaseModule()))
        return true;
    // Steps build on each other in number order. A change to the schema belongs in a new step at
    // the end, as databases that have already passed a step would not get an edit made to it.
    m.AddProc(PurchaseModule(), 1, QStringLiteral("Faktury zakupu: nagłówek, kwoty w stawkach, zapłaty, oryginalny plik FA(3)"),
              CreatePurchaseTablesV1);
    m.AddProc(PurchaseModule(), 2,
              QStringLiteral("Faktury zakupu: pozycje (przeznaczenie, kolumna KPiR, doliczenie do wartości ŚT / WNiP, karta ŚT)"),
              CreatePurchaseLinesV2);
    m.AddProc(PurchaseModule(), 3, QStringLiteral("Faktury zakupu: rozliczenie pozycji (własne odliczenie VAT i pojazd)"),
              [](TDbConnection& C) {
                  AddPurchaseColumns(C, PurchaseLineTable,
                                     {QStringLiteral("wlasne_rozliczenie SMALLINT DEFAULT 0 NOT NULL"),
                                      QStringLiteral("odliczenie_vat SMALLINT"), QStringLiteral("id_pojazd INTEGER")});
              });
    m.AddProc(PurchaseModule(), 4, QStringLiteral("Faktury zakupu: odliczenie pozycji według proporcji (art. 90 ustawy o VAT)"),
              [](TDbConnection& C) { AddPurchaseColumns(C, PurchaseLineTable, {QStringLiteral("proporcja_vat SMALLINT DEFAULT 0 NOT NULL")}); });
    m.AddProc(PurchaseModule(), 5,
              QStringLiteral("Faktury zakupu: odrzucenie faktury (np. wydatek prywatny) - poza listą, ewidencją VAT i KPiR"),
              [](TDbConnection& C) {
                  // Existing purchases get 0, so none of them becomes rejected through the
                  // upgrade.
                  AddPurchaseColumns(C, PurchaseHeaderTable,
                                     {QStringLiteral("odrzucona SMALLINT DEFAULT 0 NOT NULL"),
                                      QStringLiteral("powod_odrzucenia ") + DbVarCharType(C, 256)});
              });
    m.AddProc(PurchaseModule(), 6, QStringLiteral("Faktury zakupu: projekt faktury i pozycji, narzut refaktury (moduł Projekty)"),
              [](TDbConnection& C) {
                  // narzut_projekt has no default: existing purchases get NULL, which means no
                  // markup given and not a markup of zero.
                  AddPurchaseColumns(C, PurchaseHeaderTable, {QStringLiteral("id_projekt INTEGER"), QStringLiteral("narzut_projekt DECIMAL(9,2)")});
                  AddPurchaseColumns(C, PurchaseLineTable, {QStringLiteral("id_projekt INTEGER")});
                  C.ExecSQL(QStringLiteral("CREATE INDEX ix_faktura_zakupu_projekt ON faktura_zakupu (id_projekt)"));
              });
    m.AddProc(PurchaseModule(), 7,
              QStringLiteral("Faktury zakupu: faktura z poprzedniego programu (archiwum importu - poza VAT i KPiR)"),
              [](TDbConnection& C) { AddPurchaseColumns(C, PurchaseHeaderTable, {QStringLiteral("poprzedni_program SMALLINT DEFAULT 0 NOT NULL")}); });
    m.AddProc(PurchaseModule(), 8,
              QStringLiteral("Faktury zakupu: rodzaj transakcji (WNT, import usług, import towarów - samonaliczenie VAT)"),
              [](TDbConnection& C) {
                  // The default first gives existing rows 1, then the UPDATE moves those with
                  // import = 1 to 7. The order matters, as the column must exist before it can be
                  // filled. From here on Save writes both columns from the same Transaction value.
                  AddPurchaseColumns(C, PurchaseHeaderTable, {QStringLiteral("rodzaj_transakcji SMALLINT DEFAULT 1 NOT NULL")});
                  C.ExecSQL(QStringLiteral("UPDATE faktura_zakupu SET rodzaj_transakcji = 7 WHERE import = 1"));
              });
    m.AddProc(PurchaseModule(), 9, QStringLiteral("Faktury zakupu: powiązanie pozycji z kartoteką towarów i usług"), [](TDbConnection& C) {
        // Existing lines start with NULL, meaning no linked product; SetLineProducts can fill the
        // link later without a full save.
        AddPurchaseColumns(C, PurchaseLineTable, {QStringLiteral("id_towar INTEGER")});
        C.ExecSQL(QStringLiteral("CREATE INDEX ix_faktura_zakupu_pozycja_towar ON faktura_zakupu_pozycja (id_towar)"));
    });
    m.AddProc(PurchaseModule(), 10, QStringLiteral("Faktury zakupu: składniki pozycji (rata leasingu, polisa) i załączniki faktury"),
              CreatePurchaseLinePartsV10);
    // Registered through AddRebuildProc and not AddProc because on SQLite this step replaces the
    // whole table instead of altering it.
    m.AddRebuildProc(PurchaseModule(), 11, QStringLiteral("Faktury zakupu: więcej rodzajów składników pozycji (zielona karta)"),
                     WidenPurchaseLinePartKindsV11);
    m.AddProc(PurchaseOwnModule(), 1, QStringLiteral("Faktury zakupu: konto księgowe pozycji (księgi rachunkowe)"), [](TDbConnection& C) {
        AddPurchaseColumns(C, PurchaseLineTable, {QStringLiteral("konto_ksiegowe ") + DbVarCharType(C, 50)});
    });
    // The duplicate check of every save and KSeF import looks a purchase up by its number.
    m.AddProc(PurchaseOwnModule(), 2, QStringLiteral("Faktury zakupu: indeks numeru faktury (sprawdzanie duplikatów)"), [](TDbConnection& C) {
        // The company comes first because numbers are looked up within one company. The index is
        // not unique: two suppliers may well use the same invoice number, so FindDuplicate has to
        // decide what counts as a duplicate.
        C.ExecSQL(QStringLiteral("CREATE INDEX ix_faktura_zakupu_numer ON faktura_zakupu (id_firma, numer)"));
    });
    return true;
}

// ---- the repository object ----------------------------------------------------------------------------

TPurchaseSavedHook& PurchaseSavedHook()
{
    // A static inside the function is built at the first call, so another unit can set the hook
    // during its own static initialisation. There is one hook for the program, and assigning a new
    // one replaces the old.
    static TPurchaseSavedHook hook;
    return hook;
}

// Called by Save once its transaction body is done, with AIsNew telling an insert from an update.
// The follower runs within the call, so Save does not return before it ends.
void NotifyPurchaseSaved(const TPurchaseInvoice& AInvoice, bool AIsNew)
{
    // Works on a copy, so a follower that replaces the global hook while it runs does not destroy
    // the function being executed.
    const TPurchaseSavedHook hook = PurchaseSavedHook();
    if (!hook)
        return;
    try {
        hook(AInvoice, AIsNew);
    } catch (const Exception& e) {
        // The purchase is saved; a failing follower must not turn that into an error.
        LogWarning(QStringLiteral("Po zapisie faktury zakupu: ") + e.Message());
    } catch (const std::exception& e) {
        // Standard exceptions carry bytes, which are read as UTF-8 for the log. A thrown object of
        // some other type is not caught here and would reach the caller of Save.
        LogWarning(QStringLiteral("Po zapisie faktury zakupu: ") + QString::fromUtf8(e.what()));
    }
}

// Binds the repository to one connection and one company. The connection is used by later calls,
// so it has to stay valid while the repository is in use. The engine flag and company id get
// neutral values first, since the connection may not be touched before the null check.
TPurchaseRepository::TPurchaseRepository(TDbConnection* AConnection, int ACompanyId)
    : FConnection(AConnection), FIsSqlServer(false), FCompanyId(0), FNotifyChanges(true), FPaymentBatch(0)
{
    if (!AConnection)
        throw EArgumentNilException(QStringLiteral("Repozytorium faktur zakupu wymaga połączenia z bazą danych."));
    if (!IsSupportedProvider(AConnection->ProviderName()) || IsSqlServerCompact(*AConnection))
        throw EPurchaseError(PurchaseProviderMessage(DbEngineName(*AConnection)));
    // Ids start at 1, so 0 or a negative number means that no company was chosen. Statements here
    // filter by this id, and the header is stored with it.
    if (ACompanyId < 1)
        throw EPurchaseError(QStringLiteral("Wybierz firmę, której faktury zakupu mają być prowadzone."));
    FIsSqlServer = IsSqlServer(*AConnection);
    FCompanyId = ACompanyId;
}

bool TPurchaseRepository::IsSupportedProvider(const QString& AProvider)
{
    return DbIsSupportedProvider(AProvider);
}

// Looks for the five tables of steps 1 and 2 and stops at the first one missing. A true result
// does not show that later steps, such as the part and attachment tables of step 10, have run.
bool TPurchaseRepository::SchemaExists()
{
    for (const char* table : {"faktura_zakupu", "faktura_zakupu_kwota", "faktura_zakupu_zaplata", "faktura_zakupu_plik", "faktura_zakupu_pozycja"})
        if (!TableExists(*FConnection, QString::fromLatin1(table)))
            return false;
    return true;
}

// Brings the modules up to date in order of dependency: companies, contractors and vehicles are
// referred to by the purchase tables, and "ZakupyVerbil" alters what "Zakupy" creates. The first
// failure throws the migrator's message, and the modules after it are not tried.
void TPurchaseRepository::CreateSchema()
{
    RegisterPurchaseMigrations();
    for (const QString& module : {QStringLiteral("Firmy"), QStringLiteral("Kontrahenci"), QStringLiteral("Pojazdy"), PurchaseModule(), PurchaseOwnModule()}) {
        QString error;
        if (!TDbMigrator::Global().MigrateModule(*FConnection, module, error))
            throw EPurchaseError(error);
    }
}

// Forwards to the free function of the same name with this repository's connection. The leading ::
// is required, because inside the class the plain name finds this one-argument member.
void TPurchaseRepository::RunInTransaction(const std::function<void()>& ABody)
{
    ::RunInTransaction(*FConnection, ABody);
}

namespace {

// One of ARights on "PURCHASES" for the session user as stored now; nobody signed in holds no right.
void RequirePurchasesRight(std::initializer_list<TUserPermission> ARights, TUserPermission AShown)
{
    // ARights decides the outcome, and AShown just picks the right named in the message. A refusal
    // is thrown as EPurchaseError, like the other errors of the repository.
    RequireSessionRight<EPurchaseError>(QStringLiteral("PURCHASES"), ARights, NoPermissionMessage(AShown));
}

} // namespace

void TPurchaseRepository::RequireAddRight()
{
    RequirePurchasesRight({upAdd}, upAdd);
}

void TPurchaseRepository::RequireEditRight()
{
    RequirePurchasesRight({upEdit}, upEdit);
}

// Lets a user with the add right alone finish a purchase created in the transaction still running.
// If Save stored purchase 40 under serial 12, the add right is enough while transaction 12 is
// open; in transaction 13 the edit right is needed again.
void TPurchaseRepository::RequireEditRightOf(int APurchaseId)
{
    const auto added = FAddedInTransaction.constFind(APurchaseId);
    // Three conditions together: a transaction is open, this repository added the purchase, and it
    // did so in this very transaction. Entries from finished transactions may stay in the map,
    // since their serial no longer matches.
    if (FConnection->InTransaction() && added != FAddedInTransaction.cend() && *added == FConnection->TransactionSerial())
        RequirePurchasesRight({upAdd, upEdit}, upAdd);
    else
        RequireEditRight();
}

void TPurchaseRepository::RequireDeleteRight()
{
    RequirePurchasesRight({upDelete}, upDelete);
}
