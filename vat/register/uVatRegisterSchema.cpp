/*
 * Builds the database tables of the VAT register step by step. Each step is a function that takes
 * the open connection and runs its DDL, most of it put together by one CREATE TABLE helper whose
 * column types depend on the database. The registering function at the end ties these functions to
 * version numbers 1 to 13 under one module name and hands them to the global migrator. Later steps
 * alter tables and indexes that earlier ones create, so the numbers carry a real order. The
 * invoice module is registered first, because foreign keys here point at tables that none of these
 * steps creates.
 */
#include "vat/register/uVatRegisterSchema.h"
#include "db/uSealedSecrets.h"

#include "db/uDbMigrations.h"
#include "invoices/storage/uInvoiceSchema.h"
#include "platform/data/DbConnection.h"
#include "platform/rtl/Format.h"
#include "vat/register/uVatRegisterRepository.h"

#include <QStringList>

namespace {

// "CREATE TABLE name (id <key>, <columns>, <constraints>)": each column already carries its type, default
// and NOT NULL.
QString VatCreateTable(const TDbConnection& C, const QString& ATable, const QStringList& AColumns, const QStringList& AConstraints)
{
    // The id column comes first, then the columns, then the table constraints, which SQL expects
    // after the columns they name. With one column "a INTEGER" and no constraints the text is
    // "CREATE TABLE t (id <key>, a INTEGER)"; an empty constraint list adds no stray comma.
    QStringList parts;
    parts << QStringLiteral("id ") + DbIdentityKeyType(C);
    parts << AColumns << AConstraints;
    return QStringLiteral("CREATE TABLE ") + ATable + QStringLiteral(" (") + parts.join(QStringLiteral(", ")) + u')';
}

void CreateVatRegisterTablesV1(TDbConnection& C)
{
    // Checked before the first statement, so an unsupported database is refused with a readable
    // message and no table is left behind. The filtered indexes and the DROP INDEX variants
    // further down are written for these two databases.
    if (!TVatRegisterRepository::IsSupportedProvider(C.ProviderName()))
        throw EVatRegisterError(Format(QStringLiteral("Ewidencja VAT jest obsługiwana w bazach SQL Server i SQLite (wybrano: %s)."),
                                       C.ProviderName()));
    const QString dt = DbDateTimeType(C);
    // An entry need not come from an invoice, so id_faktura may be null. The last constraint ties
    // the KSeF marker to the number: marker 1 demands a number, markers 2 to 4 forbid one. A row
    // with marker 2 and a number fails both halves and is refused, so code that writes entries has
    // to set the two together.
    C.ExecSQL(VatCreateTable(
        C, QStringLiteral("rejestr_vat"),
        {QStringLiteral("id_firma INTEGER NOT NULL"), QStringLiteral("rodzaj SMALLINT NOT NULL"), QStringLiteral("rok SMALLINT NOT NULL"),
         QStringLiteral("miesiac SMALLINT NOT NULL"), QStringLiteral("zrodlo SMALLINT DEFAULT 1 NOT NULL"), QStringLiteral("id_faktura INTEGER"),
         QStringLiteral("numer_dokumentu ") + DbVarCharType(C, 256) + QStringLiteral(" NOT NULL"),
         QStringLiteral("data_wystawienia ") + dt + QStringLiteral(" NOT NULL"), QStringLiteral("data_dostawy ") + dt,
         QStringLiteral("data_wplywu ") + dt, QStringLiteral("kod_kraju ") + DbVarCharType(C, 2),
         QStringLiteral("nr_kontrahenta ") + DbVarCharType(C, 50) + QStringLiteral(" NOT NULL"),
         QStringLiteral("nazwa_kontrahenta ") + DbVarCharType(C, 512) + QStringLiteral(" NOT NULL"),
         QStringLiteral("oznaczenie_ksef SMALLINT NOT NULL"), QStringLiteral("numer_ksef ") + DbVarCharType(C, 35),
         QStringLiteral("typ_dokumentu ") + DbVarCharType(C, 6), QStringLiteral("import_towarow SMALLINT DEFAULT 0 NOT NULL"),
         QStringLiteral("gtu ") + DbVarCharType(C, 100), QStringLiteral("procedury ") + DbVarCharType(C, 200),
         QStringLiteral("korekta_89a SMALLINT DEFAULT 0 NOT NULL"), QStringLiteral("termin_platnosci_89a ") + dt,
         QStringLiteral("data_zaplaty_89a ") + dt, QStringLiteral("uwagi ") + DbVarCharType(C, 512),
         QStringLiteral("data_utworzenia ") + dt, QStringLiteral("data_modyfikacji ") + dt},
        {QStringLiteral("CONSTRAINT fk_rejestr_vat_firma FOREIGN KEY (id_firma) REFERENCES firma (id)"),
         QStringLiteral("CONSTRAINT fk_rejestr_vat_faktura FOREIGN KEY (id_faktura) REFERENCES faktura (id)"),
         QStringLiteral("CONSTRAINT ck_rejestr_vat_rodzaj CHECK (rodzaj BETWEEN 1 AND 2)"),
         QStringLiteral("CONSTRAINT ck_rejestr_vat_miesiac CHECK (miesiac BETWEEN 1 AND 12)"),
         QStringLiteral("CONSTRAINT ck_rejestr_vat_zrodlo CHECK (zrodlo BETWEEN 1 AND 3)"),
         QStringLiteral("CONSTRAINT ck_rejestr_vat_ksef CHECK ((oznaczenie_ksef = 1 AND numer_ksef IS NOT NULL) OR "
                        "(oznaczenie_ksef BETWEEN 2 AND 4 AND numer_ksef IS NULL))")}));
    // Leads with company, year and month, so reading a whole month uses the index even when no
    // kind is given; with a kind it narrows further.
    C.ExecSQL(QStringLiteral("CREATE INDEX ix_rejestr_vat_okres ON rejestr_vat (id_firma, rok, miesiac, rodzaj)"));
    // One entry per invoice and month. The month belongs to the key because a cash-method invoice
    // is spread over several months: invoice 7 may stand in 2026-03 and in 2026-04, but not twice
    // in 2026-03. The WHERE is needed on SQL Server, where a unique index treats nulls as equal
    // and would let just one entry without an invoice into a month.
    C.ExecSQL(QStringLiteral("CREATE UNIQUE INDEX uq_rejestr_vat_faktura ON rejestr_vat (id_faktura, rok, miesiac) "
                             "WHERE id_faktura IS NOT NULL"));
    // Amounts are kept as one row per register field rather than as columns, and the unique
    // constraint stops a field from appearing twice in an entry. Deleting an entry takes its
    // amounts along through the cascade; SQLite does this only on a connection with foreign key
    // enforcement switched on.
    C.ExecSQL(VatCreateTable(C, QStringLiteral("rejestr_vat_kwota"),
                             {QStringLiteral("id_rejestr_vat INTEGER NOT NULL"),
                              QStringLiteral("pole ") + DbVarCharType(C, 20) + QStringLiteral(" NOT NULL"),
                              QStringLiteral("kwota DECIMAL(18,2) NOT NULL")},
                             {QStringLiteral("CONSTRAINT fk_rejestr_vat_kwota_wpis FOREIGN KEY (id_rejestr_vat) REFERENCES rejestr_vat (id) "
                                             "ON DELETE CASCADE"),
                              QStringLiteral("CONSTRAINT uq_rejestr_vat_kwota_pole UNIQUE (id_rejestr_vat, pole)")}));
}

void CreateVatSubmissionTableV2(TDbConnection& C)
{
    const QString dt = DbDateTimeType(C);
    // The columns about sending, status and reopening are nullable or have a default, so a file
    // can be stored before it is sent. The file text, its name and its hash are required from the
    // start. The authentication method may be null here, while the settings table of step 11
    // requires it.
    C.ExecSQL(VatCreateTable(
        C, QStringLiteral("rejestr_vat_jpk"),
        {QStringLiteral("id_firma INTEGER NOT NULL"), QStringLiteral("rok SMALLINT NOT NULL"), QStringLiteral("miesiac SMALLINT NOT NULL"),
         QStringLiteral("wariant SMALLINT NOT NULL"), QStringLiteral("cel SMALLINT NOT NULL"),
         QStringLiteral("srodowisko ") + DbVarCharType(C, 4) + QStringLiteral(" NOT NULL"),
         QStringLiteral("nazwa_pliku ") + DbVarCharType(C, 55) + QStringLiteral(" NOT NULL"),
         QStringLiteral("plik_xml ") + DbTextType(C) + QStringLiteral(" NOT NULL"),
         QStringLiteral("skrot_pliku ") + DbVarCharType(C, 44) + QStringLiteral(" NOT NULL"),
         QStringLiteral("kwota_do_zaplaty DECIMAL(18,2)"), QStringLiteral("kwota_do_przeniesienia DECIMAL(18,2)"),
         QStringLiteral("sposob_uwierzytelnienia SMALLINT"), QStringLiteral("numer_referencyjny ") + DbVarCharType(C, 64),
         QStringLiteral("kod_statusu INTEGER DEFAULT 0 NOT NULL"), QStringLiteral("opis_statusu ") + DbVarCharType(C, 512),
         QStringLiteral("upo ") + DbTextType(C), QStringLiteral("data_utworzenia ") + dt + QStringLiteral(" NOT NULL"),
         QStringLiteral("utworzyl ") + DbVarCharType(C, 50), QStringLiteral("data_wyslania ") + dt,
         QStringLiteral("wyslal ") + DbVarCharType(C, 50), QStringLiteral("data_statusu ") + dt,
         QStringLiteral("korekta_otwarta SMALLINT DEFAULT 0 NOT NULL"), QStringLiteral("powod_otwarcia ") + DbVarCharType(C, 512),
         QStringLiteral("otworzyl ") + DbVarCharType(C, 50), QStringLiteral("data_otwarcia ") + dt},
        {QStringLiteral("CONSTRAINT fk_rejestr_vat_jpk_firma FOREIGN KEY (id_firma) REFERENCES firma (id)"),
         QStringLiteral("CONSTRAINT ck_rejestr_vat_jpk_miesiac CHECK (miesiac BETWEEN 1 AND 12)"),
         QStringLiteral("CONSTRAINT ck_rejestr_vat_jpk_wariant CHECK (wariant BETWEEN 1 AND 2)"),
         QStringLiteral("CONSTRAINT ck_rejestr_vat_jpk_cel CHECK (cel BETWEEN 1 AND 2)"),
         QStringLiteral("CONSTRAINT ck_rejestr_vat_jpk_srodowisko CHECK (srodowisko IN ('TEST', 'PROD'))"),
         QStringLiteral("CONSTRAINT ck_rejestr_vat_jpk_sposob CHECK (sposob_uwierzytelnienia IS NULL OR "
                        "sposob_uwierzytelnienia BETWEEN 1 AND 3)"),
         QStringLiteral("CONSTRAINT ck_rejestr_vat_jpk_korekta CHECK (korekta_otwarta IN (0, 1))")}));
    // Not unique: a month may hold several files, for example a first filing and later
    // corrections.
    C.ExecSQL(QStringLiteral("CREATE INDEX ix_rejestr_vat_jpk_okres ON rejestr_vat_jpk (id_firma, rok, miesiac)"));
}

void CreateVatLegacyPaymentTableV3(TDbConnection& C)
{
    const QString dt = DbDateTimeType(C);
    // Several payments per invoice are allowed, even on the same day, so part payments each get a
    // row. The check refuses zero and negative amounts. Step 8 works on these rows, so this step
    // has to stay in the chain for new databases as well.
    C.ExecSQL(VatCreateTable(
        C, QStringLiteral("rejestr_vat_zaplata"),
        {QStringLiteral("id_faktura INTEGER NOT NULL"), QStringLiteral("data_zaplaty ") + dt + QStringLiteral(" NOT NULL"),
         QStringLiteral("kwota DECIMAL(18,2) NOT NULL"), QStringLiteral("uwagi ") + DbVarCharType(C, 256),
         QStringLiteral("data_utworzenia ") + dt + QStringLiteral(" NOT NULL"), QStringLiteral("utworzyl ") + DbVarCharType(C, 50)},
        {QStringLiteral("CONSTRAINT fk_rejestr_vat_zaplata_faktura FOREIGN KEY (id_faktura) REFERENCES faktura (id)"),
         QStringLiteral("CONSTRAINT ck_rejestr_vat_zaplata_kwota CHECK (kwota > 0)")}));
    C.ExecSQL(QStringLiteral("CREATE INDEX ix_rejestr_vat_zaplata_faktura ON rejestr_vat_zaplata (id_faktura)"));
}

void CreateVatBuyerStatusTableV4(TDbConnection& C)
{
    const QString dt = DbDateTimeType(C);
    // The unique constraint allows one status row per invoice, so a repeated check has to replace
    // the row rather than add another. The tax number, the query identifier and the reason may be
    // missing; the status, its day and its source may not.
    C.ExecSQL(VatCreateTable(
        C, QStringLiteral("rejestr_vat_status_nabywcy"),
        {QStringLiteral("id_faktura INTEGER NOT NULL"), QStringLiteral("nip ") + DbVarCharType(C, 50),
         QStringLiteral("status SMALLINT NOT NULL"), QStringLiteral("na_dzien ") + dt + QStringLiteral(" NOT NULL"),
         QStringLiteral("zrodlo SMALLINT NOT NULL"), QStringLiteral("identyfikator_zapytania ") + DbVarCharType(C, 64),
         QStringLiteral("data_sprawdzenia ") + dt + QStringLiteral(" NOT NULL"), QStringLiteral("sprawdzil ") + DbVarCharType(C, 50),
         QStringLiteral("powod ") + DbVarCharType(C, 256)},
        {QStringLiteral("CONSTRAINT fk_rejestr_vat_status_nabywcy_faktura FOREIGN KEY (id_faktura) REFERENCES faktura (id)"),
         QStringLiteral("CONSTRAINT uq_rejestr_vat_status_nabywcy_faktura UNIQUE (id_faktura)"),
         QStringLiteral("CONSTRAINT ck_rejestr_vat_status_nabywcy_status CHECK (status BETWEEN 1 AND 3)"),
         QStringLiteral("CONSTRAINT ck_rejestr_vat_status_nabywcy_zrodlo CHECK (zrodlo BETWEEN 1 AND 2)")}));
}

void AddVatSchemaColumnsV5(TDbConnection& C)
{
    // Both columns are nullable because rows may already exist, and for those nothing is known to
    // fill in. ADD is written without the word COLUMN, which SQL Server rejects and SQLite treats
    // as optional; the same holds for the other ALTER statements here.
    C.ExecSQL(QStringLiteral("ALTER TABLE rejestr_vat_jpk ADD kod_schematu ") + DbVarCharType(C, 50));
    C.ExecSQL(QStringLiteral("ALTER TABLE rejestr_vat_jpk ADD skrot_schematu ") + DbVarCharType(C, 44));
}

void AddVatPurchaseInvoiceV6(TDbConnection& C)
{
    // The column has to exist before the index below can name it, hence two statements in this
    // order. Existing entries get null and stay out of the filtered index.
    C.ExecSQL(QStringLiteral("ALTER TABLE rejestr_vat ADD id_faktura_zakupu INTEGER"));
    // The same rule as for sales invoices, one entry per purchase invoice and month. Step 9
    // replaces this index with a wider one of the same name.
    C.ExecSQL(QStringLiteral("CREATE UNIQUE INDEX uq_rejestr_vat_faktura_zakupu ON rejestr_vat (id_faktura_zakupu, rok, miesiac) "
                             "WHERE id_faktura_zakupu IS NOT NULL"));
}

void AddVatFiscalReportFlagV7(TDbConnection& C)
{
    // A NOT NULL column can be added to a table with rows only together with a default; existing
    // entries take 0.
    C.ExecSQL(QStringLiteral("ALTER TABLE rejestr_vat ADD raporty_kasy SMALLINT DEFAULT 0 NOT NULL"));
}

void WidenVatPurchaseInvoiceIndexV9(TDbConnection& C)
{
    // SQLite's DROP INDEX takes no table.
    C.ExecSQL(IsSQLite(C) ? QStringLiteral("DROP INDEX uq_rejestr_vat_faktura_zakupu")
                          : QStringLiteral("DROP INDEX uq_rejestr_vat_faktura_zakupu ON rejestr_vat"));
    // The kind joins the key so that one purchase invoice with self-charged VAT can have a sales
    // and a purchase entry in the same month. Invoice 5 in 2026-03 would give the key (5, 2026, 3)
    // twice under the old index, but (5, 1, 2026, 3) and (5, 2, 2026, 3) here. The old index must
    // be gone first, as the name is reused. Rows that met the narrower key also meet this one, so
    // the build finds no duplicates.
    C.ExecSQL(QStringLiteral("CREATE UNIQUE INDEX uq_rejestr_vat_faktura_zakupu ON rejestr_vat (id_faktura_zakupu, rodzaj, rok, miesiac) "
                             "WHERE id_faktura_zakupu IS NOT NULL"));
}

void AddVatExternalFileFlagV10(TDbConnection& C)
{
    // Files stored before this step count as made in the program, through the default 0.
    C.ExecSQL(QStringLiteral("ALTER TABLE rejestr_vat_jpk ADD poza_programem SMALLINT DEFAULT 0 NOT NULL"));
}

void CreateJpkSendSettingsTableV11(TDbConnection& C)
{
    // One row per company, enforced by the unique constraint, so a change of settings updates the
    // row. Certificate, revenue and its year may be missing; a given revenue may be zero but not
    // negative.
    C.ExecSQL(VatCreateTable(
        C, QStringLiteral("rejestr_vat_jpk_wysylka"),
        {QStringLiteral("id_firma INTEGER NOT NULL"), QStringLiteral("sposob_uwierzytelnienia SMALLINT NOT NULL"),
         QStringLiteral("certyfikat ") + DbVarCharType(C, 64), QStringLiteral("rok_przychodu SMALLINT"),
         QStringLiteral("przychod DECIMAL(18,2)"), QStringLiteral("srodowisko ") + DbVarCharType(C, 4) + QStringLiteral(" NOT NULL"),
         QStringLiteral("zmienil ") + DbVarCharType(C, 50), QStringLiteral("data_zmiany ") + DbDateTimeType(C) + QStringLiteral(" NOT NULL")},
        {QStringLiteral("CONSTRAINT fk_rejestr_vat_jpk_wysylka_firma FOREIGN KEY (id_firma) REFERENCES firma (id)"),
         QStringLiteral("CONSTRAINT uq_rejestr_vat_jpk_wysylka_firma UNIQUE (id_firma)"),
         QStringLiteral("CONSTRAINT ck_rejestr_vat_jpk_wysylka_sposob CHECK (sposob_uwierzytelnienia BETWEEN 1 AND 3)"),
         QStringLiteral("CONSTRAINT ck_rejestr_vat_jpk_wysylka_srodowisko CHECK (srodowisko IN ('TEST', 'PROD'))"),
         QStringLiteral("CONSTRAINT ck_rejestr_vat_jpk_wysylka_przychod CHECK (przychod IS NULL OR przychod >= 0)")}));
}

// The revenue that authorisation data quote is a secret of the owner: kept sealed under the installation key.
void AddJpkSendSettingsSealedRevenueV12(TDbConnection& C)
{
    // A text column, since a sealed value is no longer a number the database could check or
    // compare. It is null for existing rows until a value is written.
    C.ExecSQL(QStringLiteral("ALTER TABLE rejestr_vat_jpk_wysylka ADD przychod_zapieczetowany ") + DbVarCharType(C, 400));
}

// The bad-debt relief looks an invoice's corrections up by its number: the company's part of an index alone
// made that a scan of all the company's entries for every candidate.
void AddVatDocumentNumberIndexV13(TDbConnection& C)
{
    // Not unique, because one number can stand in several entries: a cash-method invoice in
    // several months, or documents of different sellers that happen to share a number.
    C.ExecSQL(QStringLiteral("CREATE INDEX ix_rejestr_vat_numer ON rejestr_vat (id_firma, numer_dokumentu)"));
}

} // namespace

bool RegisterVatRegisterMigrations()
{
    // Runs on each call, before the check below, so it has to tolerate being repeated. The tables
    // here refer to firma and faktura, which must be known to the migrator as well.
    RegisterInvoiceMigrations();
    TDbMigrator& m = TDbMigrator::Global();
    // Makes a second call harmless: without it all the steps would be added again under the same
    // numbers.
    if (m.HasModule(VatRegisterModule))
        return true;
    const QString& k = VatRegisterModule;
    // Change the structure by adding a step with the next number, not by editing an existing one:
    // a database that has already run a step would not get the edit. Step 9 follows this rule by
    // rebuilding the index of step 6.
    m.AddProc(k, 1, QStringLiteral("Ewidencja VAT sprzedaży i zakupów (JPK_V7(3))"), CreateVatRegisterTablesV1);
    m.AddProc(k, 2, QStringLiteral("Pliki JPK_VAT i wysyłka do Ministerstwa Finansów"), CreateVatSubmissionTableV2);
    m.AddProc(k, 3, QStringLiteral("Zapłaty faktur sprzedaży (metoda kasowa VAT)"), CreateVatLegacyPaymentTableV3);
    m.AddProc(k, 4, QStringLiteral("Status VAT nabywcy na dzień dostawy (metoda kasowa VAT)"), CreateVatBuyerStatusTableV4);
    m.AddProc(k, 5, QStringLiteral("Schemat XSD, którym sprawdzono plik JPK_VAT"), AddVatSchemaColumnsV5);
    m.AddProc(k, 6, QStringLiteral("Faktury zakupu jako źródło wpisów ewidencji VAT"), AddVatPurchaseInvoiceV6);
    m.AddProc(k, 7, QStringLiteral("Raporty dobowe z kasy fiskalnej jako źródło wpisu RO"), AddVatFiscalReportFlagV7);
    // The lambda only adapts the call, as the repository takes a pointer and a step receives a
    // reference. It must follow step 3, which creates the table of the old payments.
    m.AddProc(k, 8, QStringLiteral("Zapłaty faktur sprzedaży w jednym miejscu (faktura_wplata)"),
              [](TDbConnection& C) { TVatRegisterRepository::MoveLegacyPayments(&C); });
    m.AddProc(k, 9, QStringLiteral("Faktura zakupu z samonaliczeniem VAT - wpis sprzedaży i zakupu w okresie"),
              WidenVatPurchaseInvoiceIndexV9);
    m.AddProc(k, 10, QStringLiteral("Pliki JPK_VAT złożone w poprzednim programie (import z UPO)"), AddVatExternalFileFlagV10);
    m.AddProc(k, 11, QStringLiteral("Dane wysyłki JPK_VAT firmy (sposób uwierzytelnienia, certyfikat, przychód z zeznania)"),
              CreateJpkSendSettingsTableV11);
    // Has to come after step 11, whose table it alters.
    m.AddProc(k, 12, QStringLiteral("Przychód z zeznania w danych wysyłki JPK_VAT zapisany w postaci zaszyfrowanej"),
              AddJpkSendSettingsSealedRevenueV12);
    m.AddProc(k, 13, QStringLiteral("Wyszukiwanie wpisów ewidencji VAT po numerze dokumentu (ulga na złe długi)"),
              AddVatDocumentNumberIndexV13);
    // Names the table, the column that identifies the row and the sealed column. The company id is
    // enough to find the row because step 11 makes it unique. The early return above keeps this to
    // one registration.
    RegisterSealedSecretColumn({QStringLiteral("rejestr_vat_jpk_wysylka"), QStringLiteral("id_firma"), QStringLiteral("przychod_zapieczetowany")});
    return true;
}
