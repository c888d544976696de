/*
 * Builds and upgrades the database tables of the "Kasa" module through seven numbered migration
 * steps. RegisterFiscalMigrations hands the steps to the global migrator, which calls each with a
 * connection when it has to run. The steps assemble their SQL from small helpers that take column
 * types from the connection's provider, so one description serves both SQL Server and SQLite.
 * Order matters: later steps add columns to tables that earlier ones created, and the first step
 * refers to the company and invoice tables, which must already exist.
 */
#include "fiscal/uFiscalSchema.h"

#include "fiscal/uFiscalReport.h"

#include "db/uDbMigrations.h"
#include "db/uDbModuleRegistration.h"
#include "db/uDbWrite.h"
#include "invoices/model/uInvoiceTypes.h"
#include "platform/data/DbConnection.h"
#include "platform/rtl/Format.h"

namespace {

// Column types for one connection. It keeps a reference to the connection, so it must not outlive
// it; the steps use it as a local or a temporary.
struct TFiscalTypes {
    explicit TFiscalTypes(const TDbConnection& C)
        : Int(DbIntegerType(C)), Small(DbSmallIntType(C)), Stamp(DbDateTimeType(C)), FConnection(C)
    {
    }
    QString Int, Small, Stamp;
    const QString Amount = QStringLiteral("DECIMAL(18,2)");
    QString Text(int ALength) const { return DbVarCharType(FConnection, ALength); }

private:
    const TDbConnection& FConnection;
};

// This helper and the next two return a column definition that ends with ", ", so definitions can
// be joined with + into one list. They differ in allowing NULL, forbidding it, or forbidding it
// with a default.
QString FisNull(const QString& AName, const QString& AType) { return DbColumn(AName, AType, false); }
QString FisNotNull(const QString& AName, const QString& AType) { return DbColumn(AName, AType, true); }
QString FisDefault(const QString& AName, const QString& AType, const char* AValue)
{
    return DbColumn(AName, AType, true, QString::fromLatin1(AValue));
}

// The table name goes into the constraint name, so paragon gets fk_paragon_firma and the names
// stay distinct across tables.
QString FisCompanyKey(const QString& ATable)
{
    return QStringLiteral("CONSTRAINT fk_%1_firma FOREIGN KEY (id_firma) REFERENCES firma (id)").arg(ATable);
}

void FisIndex(TDbConnection& C, const char* AName, const char* ATable, const char* AColumns)
{
    C.ExecSQL(QStringLiteral("CREATE INDEX %1 ON %2 (%3)")
                  .arg(QString::fromLatin1(AName), QString::fromLatin1(ATable), QString::fromLatin1(AColumns)));
}

// A NOT NULL column added to a table that already has rows needs a default, so such columns come
// from FisDefault. ADD without the word COLUMN is accepted by both SQL Server and SQLite.
void FisAddColumn(TDbConnection& C, const char* ATable, const QString& AColumn)
{
    QString column = AColumn;
    column.chop(2);   // DbColumn ends with ", "
    C.ExecSQL(QStringLiteral("ALTER TABLE %1 ADD %2").arg(QString::fromLatin1(ATable), column));
}

// The rate codes the database accepts, the same list as the invoices'.
QString FisRateCodeList()
{
    // Gives the codes quoted and separated by commas, so codes A and B become 'A', 'B'. The list
    // is fixed in the CHECK constraint when the table is created; a code added to VatRateCodes
    // later does not reach existing databases without a further step.
    QStringList quoted;
    for (const QString& code : VatRateCodes())
        quoted << u'\'' + code + u'\'';
    return quoted.join(QStringLiteral(", "));
}

// Each number is bound to one procedure. A database that has already run a step does not run it
// again, so a schema change belongs in a new step with the next number and not in an edit of an
// old one.
void AddFiscalSteps()
{
    TDbMigrator& m = TDbMigrator::Global();
    m.AddProc(FiscalModule(), 1, QString::fromUtf8("Raporty dobowe z kasy i paragony"), CreateFiscalTablesV1);
    m.AddProc(FiscalModule(), 2, QString::fromUtf8("Kartoteka kas fiskalnych i raport roboczy"), AddFiscalDevicesV2);
    m.AddProc(FiscalModule(), 3,
              QString::fromUtf8("Kontrola obowiązku ewidencji na kasie (ustawienia, czynności z § 4, rolnicy ryczałtowi)"),
              CreateFiscalObligationTablesV3);
    m.AddProc(FiscalModule(), 4, QString::fromUtf8("Kontrola obowiązku kasy - część I załącznika (udział ponad 80%)"),
              AddFiscalObligationItemsV4);
    m.AddProc(FiscalModule(), 5,
              QString::fromUtf8("Kasy fiskalne - ostatni raport dobowy przed programem (ciągła numeracja raportów)"),
              AddFiscalLastReportBeforeV5);
    m.AddProc(FiscalModule(), 6, QString::fromUtf8("Raporty dobowe, paragony i kasy - wersja zapisu (zmiany z dwóch stanowisk)"),
              AddFiscalVersionsV6);
    m.AddProc(FiscalModule(), 7, QString::fromUtf8("Kontrola obowiązku kasy - wersja zapisu ustawień (zmiany z dwóch stanowisk)"),
              AddFiscalObligationVersionV7);
}

}  // namespace

// Registration and TFiscalRepository::CreateSchema both take the module name from here, so the
// steps are run under the name they were added with.
QString FiscalModule()
{
    return QStringLiteral("Kasa");
}

bool RegisterFiscalMigrations()
{
    // The static object is built on the first call and shared by later ones, so repeated calls go
    // through one registration.
    static TDbModuleRegistration module(AddFiscalSteps);
    module.RegisterMigrations();
    return true;
}

void CreateFiscalTablesV1(TDbConnection& C)
{
    if (!DbIsSupportedProvider(C.ProviderName()))
        throw EFiscalError(Format(QString::fromUtf8("Raporty kasowe są obsługiwane w bazach SQL Server i SQLite (wybrano: %s)."),
                                  C.ProviderName()));
    const TFiscalTypes T(C);
    // The id column is not listed although foreign keys refer to it, since DbCreateTable supplies
    // it. The UNIQUE constraint includes the company, so two companies may hold the same register
    // and report number. This table comes first because the next two refer to it.
    C.ExecSQL(DbCreateTable(
        C, QStringLiteral("raport_dobowy"),
        FisNotNull(QStringLiteral("id_firma"), T.Int) + FisNotNull(QStringLiteral("numer_raportu"), T.Int)
            + FisNotNull(QStringLiteral("data_sprzedazy"), T.Stamp) + FisNotNull(QStringLiteral("numer_unikatowy_kasy"), T.Text(11))
            + FisNull(QStringLiteral("numer_ewidencyjny_kasy"), T.Text(30))
            + FisDefault(QStringLiteral("liczba_paragonow"), T.Int, "0") + FisDefault(QStringLiteral("liczba_anulowanych"), T.Int, "0")
            + FisDefault(QStringLiteral("wartosc_anulowanych"), T.Amount, "0") + FisNull(QStringLiteral("uwagi"), T.Text(256))
            + FisNull(QStringLiteral("utworzyl"), T.Text(50)) + FisNull(QStringLiteral("data_utworzenia"), T.Stamp)
            + FisNull(QStringLiteral("zmienil"), T.Text(50)) + FisNull(QStringLiteral("data_modyfikacji"), T.Stamp),
        false,
        {FisCompanyKey(QStringLiteral("raport_dobowy")),
         QStringLiteral("CONSTRAINT uq_raport_dobowy_kasa_numer UNIQUE (id_firma, numer_unikatowy_kasy, numer_raportu)"),
         QStringLiteral("CONSTRAINT ck_raport_dobowy_numer CHECK (numer_raportu > 0)"),
         QStringLiteral("CONSTRAINT ck_raport_dobowy_liczby CHECK (liczba_paragonow >= 0 AND liczba_anulowanych >= 0 AND "
                        "wartosc_anulowanych >= 0)")}));
    FisIndex(C, "ix_raport_dobowy_firma_data", "raport_dobowy", "id_firma, data_sprzedazy");
    // Holds one line per report and rate, which is why SaveReport deletes the old lines before it
    // inserts new ones. The lines disappear with their report through the cascade.
    C.ExecSQL(DbCreateTable(
        C, QStringLiteral("raport_dobowy_stawka"),
        FisNotNull(QStringLiteral("id_raport_dobowy"), T.Int) + FisNotNull(QStringLiteral("stawka_vat"), T.Text(5))
            + FisNull(QStringLiteral("litera_ptu"), T.Text(1)) + FisNotNull(QStringLiteral("brutto"), T.Amount)
            + FisDefault(QStringLiteral("podatek"), T.Amount, "0"),
        false,
        {QStringLiteral("CONSTRAINT fk_raport_dobowy_stawka_raport FOREIGN KEY (id_raport_dobowy) REFERENCES raport_dobowy (id) "
                        "ON DELETE CASCADE"),
         QStringLiteral("CONSTRAINT uq_raport_dobowy_stawka UNIQUE (id_raport_dobowy, stawka_vat)"),
         QStringLiteral("CONSTRAINT ck_raport_dobowy_stawka_kwoty CHECK (brutto >= 0 AND podatek >= 0)"),
         QStringLiteral("CONSTRAINT ck_raport_dobowy_stawka_vat CHECK (stawka_vat IN (%1))").arg(FisRateCodeList())}));
    // A receipt may stand without a report and without an invoice, as both keys allow NULL.
    // Neither key cascades, so a report with receipts attached cannot be deleted until they are
    // detached. The amount must be above zero, unlike the rate lines, which accept zero.
    C.ExecSQL(DbCreateTable(
        C, QStringLiteral("paragon"),
        FisNotNull(QStringLiteral("id_firma"), T.Int) + FisNull(QStringLiteral("id_raport_dobowy"), T.Int)
            + FisNull(QStringLiteral("id_faktura"), T.Int) + FisNotNull(QStringLiteral("numer"), T.Text(30))
            + FisNotNull(QStringLiteral("data_sprzedazy"), T.Stamp) + FisNull(QStringLiteral("numer_unikatowy_kasy"), T.Text(11))
            + FisNotNull(QStringLiteral("kwota_brutto"), T.Amount) + FisNull(QStringLiteral("nip_nabywcy"), T.Text(10))
            + FisNull(QStringLiteral("uwagi"), T.Text(256)) + FisNull(QStringLiteral("utworzyl"), T.Text(50))
            + FisNull(QStringLiteral("data_utworzenia"), T.Stamp),
        false,
        {FisCompanyKey(QStringLiteral("paragon")),
         QStringLiteral("CONSTRAINT fk_paragon_raport FOREIGN KEY (id_raport_dobowy) REFERENCES raport_dobowy (id)"),
         QStringLiteral("CONSTRAINT fk_paragon_faktura FOREIGN KEY (id_faktura) REFERENCES faktura (id)"),
         QStringLiteral("CONSTRAINT ck_paragon_kwota CHECK (kwota_brutto > 0)")}));
    FisIndex(C, "ix_paragon_firma_data", "paragon", "id_firma, data_sprzedazy");
    FisIndex(C, "ix_paragon_faktura", "paragon", "id_faktura");
    FisIndex(C, "ix_paragon_raport", "paragon", "id_raport_dobowy");
}

void AddFiscalDevicesV2(TDbConnection& C)
{
    const TFiscalTypes T(C);
    // An empty aktywna_do means an open period; a filled one may equal aktywna_od, which gives a
    // register active for a single day.
    C.ExecSQL(DbCreateTable(
        C, QStringLiteral("kasa_fiskalna"),
        FisNotNull(QStringLiteral("id_firma"), T.Int) + FisNotNull(QStringLiteral("numer_unikatowy"), T.Text(11))
            + FisNull(QStringLiteral("numer_ewidencyjny"), T.Text(30)) + FisNull(QStringLiteral("nazwa"), T.Text(100))
            + FisNotNull(QStringLiteral("aktywna_od"), T.Stamp) + FisNull(QStringLiteral("aktywna_do"), T.Stamp)
            + FisNull(QStringLiteral("uwagi"), T.Text(256)) + FisNull(QStringLiteral("data_utworzenia"), T.Stamp)
            + FisNull(QStringLiteral("data_modyfikacji"), T.Stamp),
        false,
        {FisCompanyKey(QStringLiteral("kasa_fiskalna")),
         QStringLiteral("CONSTRAINT uq_kasa_fiskalna_numer UNIQUE (id_firma, numer_unikatowy)"),
         QStringLiteral("CONSTRAINT ck_kasa_fiskalna_okres CHECK (aktywna_do IS NULL OR aktywna_do >= aktywna_od)")}));
    // Reports stored before this step are final.
    FisAddColumn(C, "raport_dobowy", FisDefault(QStringLiteral("stan"), T.Small, "2"));
    // Makes a card for each register that already has reports. MIN starts the card on the first
    // sale day, so older reports fall within its period, and MAX skips NULL: reports of 3 March
    // without a registration number and 5 March with R1 give a card active from 3 March with R1.
    // It must run after the table is created.
    C.ExecSQL(QStringLiteral("INSERT INTO kasa_fiskalna (id_firma, numer_unikatowy, numer_ewidencyjny, aktywna_od) "
                             "SELECT id_firma, numer_unikatowy_kasy, MAX(numer_ewidencyjny_kasy), MIN(data_sprzedazy) "
                             "FROM raport_dobowy GROUP BY id_firma, numer_unikatowy_kasy"));
}

void CreateFiscalObligationTablesV3(TDbConnection& C)
{
    const TFiscalTypes T(C);
    // One settings row per company. A row inserted with id_firma alone is valid: ma_kase becomes
    // 0, so kasa_od may stay NULL, while ma_kase = 1 requires that date.
    C.ExecSQL(DbCreateTable(
        C, QStringLiteral("kasa_obowiazek"),
        FisNotNull(QStringLiteral("id_firma"), T.Int) + FisDefault(QStringLiteral("ma_kase"), T.Small, "0")
            + FisNull(QStringLiteral("kasa_od"), T.Stamp) + FisNull(QStringLiteral("sprzedaz_od"), T.Stamp)
            + FisDefault(QStringLiteral("zwolnienie_uslugi"), T.Small, "1") + FisDefault(QStringLiteral("zwolnienie_wysylka"), T.Small, "0")
            + FisDefault(QStringLiteral("karta_jak_bank"), T.Small, "1") + FisDefault(QStringLiteral("blik_jak_bank"), T.Small, "0")
            + FisDefault(QStringLiteral("uslugi_na_odleglosc"), T.Small, "0") + FisNull(QStringLiteral("zmienil"), T.Text(50))
            + FisNull(QStringLiteral("data_modyfikacji"), T.Stamp),
        false,
        {FisCompanyKey(QStringLiteral("kasa_obowiazek")), QStringLiteral("CONSTRAINT uq_kasa_obowiazek_firma UNIQUE (id_firma)"),
         QStringLiteral("CONSTRAINT ck_kasa_obowiazek_znaczniki CHECK (ma_kase IN (0, 1) AND zwolnienie_uslugi IN (0, 1) AND "
                        "zwolnienie_wysylka IN (0, 1) AND karta_jak_bank IN (0, 1) AND blik_jak_bank IN (0, 1) AND "
                        "uslugi_na_odleglosc IN (0, 1))"),
         QStringLiteral("CONSTRAINT ck_kasa_obowiazek_kasa CHECK (ma_kase = 0 OR kasa_od IS NOT NULL)")}));
    // A choice is stored as the presence of a row, so there is no flag column, and the UNIQUE
    // constraint keeps a code from being listed twice for one company.
    C.ExecSQL(DbCreateTable(C, QStringLiteral("kasa_obowiazek_czynnosc"),
                            FisNotNull(QStringLiteral("id_firma"), T.Int) + FisNotNull(QStringLiteral("kod"), T.Text(3)), false,
                            {FisCompanyKey(QStringLiteral("kasa_obowiazek_czynnosc")),
                             QStringLiteral("CONSTRAINT uq_kasa_obowiazek_czynnosc UNIQUE (id_firma, kod)")}));
    C.ExecSQL(DbCreateTable(C, QStringLiteral("kasa_obowiazek_rolnik"),
                            FisNotNull(QStringLiteral("id_firma"), T.Int) + FisNotNull(QStringLiteral("nip"), T.Text(10))
                                + FisNull(QStringLiteral("nazwa"), T.Text(512)),
                            false,
                            {FisCompanyKey(QStringLiteral("kasa_obowiazek_rolnik")),
                             QStringLiteral("CONSTRAINT uq_kasa_obowiazek_rolnik UNIQUE (id_firma, nip)")}));
}

void AddFiscalObligationItemsV4(TDbConnection& C)
{
    const TFiscalTypes T(C);
    // Existing settings rows take 0 in both new columns.
    FisAddColumn(C, "kasa_obowiazek", FisDefault(QStringLiteral("czesc_pierwsza_bez_symbolu"), T.Small, "0"));
    FisAddColumn(C, "kasa_obowiazek", FisDefault(QStringLiteral("udzial_przewidywany"), T.Small, "0"));
    // The allowed range is written into the table, so a position above 38 would need a new step
    // that changes the constraint.
    C.ExecSQL(DbCreateTable(C, QStringLiteral("kasa_obowiazek_pozycja"),
                            FisNotNull(QStringLiteral("id_firma"), T.Int) + FisNotNull(QStringLiteral("pozycja"), T.Small), false,
                            {FisCompanyKey(QStringLiteral("kasa_obowiazek_pozycja")),
                             QStringLiteral("CONSTRAINT uq_kasa_obowiazek_pozycja UNIQUE (id_firma, pozycja)"),
                             QStringLiteral("CONSTRAINT ck_kasa_obowiazek_pozycja CHECK (pozycja BETWEEN 1 AND 38)")}));
}

void AddFiscalLastReportBeforeV5(TDbConnection& C)
{
    // Cards stored before this step get NULL, meaning no number was entered. Spelling out NULL in
    // the type makes the column nullable on SQL Server whatever the session's default for new
    // columns is.
    FisAddColumn(C, "kasa_fiskalna", FisNull(QStringLiteral("ostatni_raport_przed_programem"), DbIntegerType(C) + QStringLiteral(" NULL")));
}

// Existing rows start at version 0, the same value TFiscalRepository::SaveReport assumes after an
// insert. The versioned update compares this number to notice that someone else saved in between.
void AddFiscalVersionsV6(TDbConnection& C)
{
    const TFiscalTypes T(C);
    for (const char* table : {"raport_dobowy", "paragon", "kasa_fiskalna"})
        FisAddColumn(C, table, FisDefault(QStringLiteral("wersja"), T.Int, "0"));
}

// Gives the settings row the same counter as step 6, also starting at 0. The table dates from step
// 3, so this step has to follow it.
void AddFiscalObligationVersionV7(TDbConnection& C)
{
    FisAddColumn(C, "kasa_obowiazek", FisDefault(QStringLiteral("wersja"), TFiscalTypes(C).Int, "0"));
}
