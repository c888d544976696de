/*
 * Builds the database schema of the invoice module as thirteen numbered migration steps and brings
 * a connection up to date with them. RegisterInvoiceMigrations hands the steps to the global
 * TDbMigrator, and EnsureInvoiceTables then runs the modules the invoices depend on, followed by
 * the invoice module itself. Most table bodies are templates with type tokens, which InvoiceDdl
 * turns into column types for the connected engine, so SQL Server and SQLite share one text. Later
 * steps alter or rebuild what earlier ones created and find constraints by name, so the names and
 * the step order form a contract. Tables that are edited through a working copy also have a twin
 * ending in _rob, whose columns must follow those of the source.
 */
#include "invoices/storage/uInvoiceSchema.h"

#include "contractors/register/uContractorRepository.h"
#include "db/uCompanyRepository.h"
#include "db/uDbMigrations.h"
#include "db/uDbWrite.h"
#include "platform/data/DbErrors.h"
#include "platform/rtl/Format.h"
#include "ui/drafts/uDocumentDraftSchema.h"

#include <QRegularExpression>

namespace {

// Must stay above kInvoiceMigrationsRegistered: constants in one source file are initialized from
// top to bottom, and that one calls RegisterInvoiceMigrations, which reads this name. The same
// text is repeated in the module list of EnsureInvoiceTables, so the two have to change together.
const QString kInvoiceModule = QStringLiteral("Faktury");

// Table bodies are written once for both engines; the engine-dependent types are tokens:
// {key} the identity key, {t:n} text(n), {text} long text, {dt} date-time, {flag} a 0/1 flag.
QString InvoiceDdl(const TDbConnection& C, QString ATemplate)
{
    // Matches just the form with a colon and digits, so {text} is left for the later replacement.
    // The static object is compiled on the first call and reused by the following ones.
    static const QRegularExpression textN(QStringLiteral("\\{t:(\\d+)\\}"));
    QString r;
    qsizetype last = 0;
    for (auto it = textN.globalMatch(ATemplate); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // Copies the text between the previous token and this one, then adds the type for the
        // captured length. For "a {t:20} b" the match covers positions 2 to 7: "a " is copied, the
        // type for length 20 is added and last becomes 8.
        r += ATemplate.mid(last, m.capturedStart() - last) + DbVarCharType(C, m.captured(1).toInt());
        last = m.capturedEnd();
    }
    // Adds what follows the final token. Without any {t:n} token last is still 0, so this copies
    // the whole template.
    r += ATemplate.mid(last);
    r.replace(QStringLiteral("{key}"), DbIdentityKeyType(C, false));
    r.replace(QStringLiteral("{text}"), DbTextType(C));
    r.replace(QStringLiteral("{dt}"), DbDateTimeType(C));
    // The token already brings its DEFAULT and NOT NULL, so a column that uses it must not repeat
    // them. It sets no range either: a column that holds more than 0 and 1 gets its range from a
    // CHECK in the table body, as zwolnienie does with 0 to 3 and stan_zaplaty with 0 to 2.
    r.replace(QStringLiteral("{flag}"), QStringLiteral("SMALLINT DEFAULT 0 NOT NULL"));
    return r;
}

// The body comes without the outer parentheses, which are added here, and must not end with a
// comma. The table name is joined in as plain text, so callers pass fixed names.
void CreateInvoiceTable(TDbConnection& C, const QString& ATable, const QString& ABody)
{
    C.ExecSQL(QStringLiteral("CREATE TABLE ") + ATable + QStringLiteral(" (") + InvoiceDdl(C, ABody) + u')');
}

// For complete statements, such as the indexes, which need no parentheses added but may contain
// the same type tokens.
void ExecInvoiceDdl(TDbConnection& C, const QString& ATemplate)
{
    C.ExecSQL(InvoiceDdl(C, ATemplate));
}

// These lists are pasted into CHECK constraints directly after a column name. An engine stores the
// check when the table is created, so a value added here reaches tables created or rebuilt
// afterwards, while existing ones need a migration step of their own. The longest value, KOR_ZAL,
// has 7 characters and just fits the {t:7} column rodzaj_faktury.
const QString kKindCheck = QStringLiteral("IN ('VAT', 'KOR', 'ZAL', 'ROZ', 'UPR', 'KOR_ZAL', 'KOR_ROZ')");
// The subset of kKindCheck that may carry typ_korekty and przyczyna_korekty; InvoiceBody uses it
// in both checks.
const QString kCorrectionKinds = QStringLiteral("IN ('KOR', 'KOR_ZAL', 'KOR_ROZ')");
// The rates are text, not numbers, because several carry letters. The longest, such as "0 WDT",
// have 5 characters, which is the width of the stawka_vat columns, so a longer code would need a
// wider column too.
const QString kRateCheck = QStringLiteral("IN ('23', '22', '8', '7', '5', '4', '3', '0 KR', '0 WDT', '0 EX', 'zw', 'oo', 'np I', 'np II')");
const QString kGtuCheck = QStringLiteral("IN ('GTU_01', 'GTU_02', 'GTU_03', 'GTU_04', 'GTU_05', 'GTU_06', 'GTU_07', "
                                         "'GTU_08', 'GTU_09', 'GTU_10', 'GTU_11', 'GTU_12', 'GTU_13')");

// ---- numbering series -----------------------------------------------------------------------------------

// AMaxPeriod: 3 until step 12 allows the daily period.
QString SeriesBody(int AMaxPeriod)
{
    return QStringLiteral(
               "id {key}, id_firma INTEGER NOT NULL, rodzaj_faktury {t:7} NOT NULL, symbol {t:20} NOT NULL, nazwa {t:100}, "
               "wzorzec {t:100} NOT NULL, okres_numeracji SMALLINT DEFAULT 1 NOT NULL, domyslna SMALLINT DEFAULT 0 NOT NULL, "
               "aktywna SMALLINT DEFAULT 1 NOT NULL, data_utworzenia {dt}, data_modyfikacji {dt}, "
               "CONSTRAINT fk_faktura_seria_firma FOREIGN KEY (id_firma) REFERENCES firma (id), "
               "CONSTRAINT uq_faktura_seria_firma_symbol UNIQUE (id_firma, symbol), "
               "CONSTRAINT ck_faktura_seria_rodzaj CHECK (rodzaj_faktury ")
        + kKindCheck + QStringLiteral("), CONSTRAINT ck_faktura_seria_okres CHECK (okres_numeracji BETWEEN 1 AND ")
        + QString::number(AMaxPeriod) + u')';
}

// The columns that step 12 carries over when it rebuilds faktura_seria on SQLite. They have to
// exist both in the old table and in SeriesBody; a column left out would lose its data in the
// rebuild.
const QString kSeriesColumns = QStringLiteral("id, id_firma, rodzaj_faktury, symbol, nazwa, wzorzec, okres_numeracji, domyslna, "
                                              "aktywna, data_utworzenia, data_modyfikacji");

// A counter table (faktura_seria_licznik owned by a series, faktura_proforma_licznik by a company); from
// step 12 with the day between the month and the last number.
QString CounterBody(const QString& ATable, bool ADay)
{
    const bool series = ATable == QLatin1String("faktura_seria_licznik");
    const QString owner = series ? QStringLiteral("id_faktura_seria") : QStringLiteral("id_firma");
    // The month defaults to 0, and the check below accepts 0 to 12, so a counter that is not split
    // by month can still take part in the unique key. A NULL there would not do the same job,
    // since SQLite treats NULLs in a unique key as different and would let duplicate counters in.
    QString r = QStringLiteral("id {key}, ") + owner
        + QStringLiteral(" INTEGER NOT NULL, rok SMALLINT NOT NULL, miesiac SMALLINT DEFAULT 0 NOT NULL, ");
    if (ADay)
        r += QStringLiteral("dzien SMALLINT DEFAULT 0 NOT NULL, ");
    r += QStringLiteral("ostatni_numer INTEGER DEFAULT 0 NOT NULL, ");
    // Counters of a series disappear with the series through ON DELETE CASCADE. The company
    // counters have no cascade, so a company that still has counter rows cannot be deleted.
    if (series)
        r += QStringLiteral("CONSTRAINT fk_faktura_seria_licznik_seria FOREIGN KEY (id_faktura_seria) REFERENCES faktura_seria (id) "
                            "ON DELETE CASCADE, ");
    else
        r += QStringLiteral("CONSTRAINT fk_faktura_proforma_licznik_firma FOREIGN KEY (id_firma) REFERENCES firma (id), ");
    // The constraint name comes from the table name, for example uq_faktura_seria_licznik_okres.
    // Step 12 puts the same name together to drop this key on SQL Server, so both places must
    // build it alike.
    r += QStringLiteral("CONSTRAINT uq_") + ATable + QStringLiteral("_okres UNIQUE (") + owner
        + (ADay ? QStringLiteral(", rok, miesiac, dzien), ") : QStringLiteral(", rok, miesiac), "));
    r += QStringLiteral("CONSTRAINT ck_") + ATable + QStringLiteral("_miesiac CHECK (miesiac BETWEEN 0 AND 12), ");
    if (ADay)
        r += QStringLiteral("CONSTRAINT ck_") + ATable + QStringLiteral("_dzien CHECK (dzien BETWEEN 0 AND 31), ");
    r += QStringLiteral("CONSTRAINT ck_") + ATable + QStringLiteral("_numer CHECK (ostatni_numer >= 0)");
    return r;
}

// ---- the invoice and its children ------------------------------------------------------------------------

QString InvoiceBody()
{
    return QStringLiteral(
               "id {key}, id_firma INTEGER NOT NULL, rodzaj_faktury {t:7} NOT NULL, stan SMALLINT DEFAULT 1 NOT NULL, "
               "id_faktura_seria INTEGER, numer {t:256}, numer_w_serii INTEGER, id_kontrahent INTEGER, "
               "data_wystawienia {dt} NOT NULL, miejsce_wystawienia {t:256}, data_sprzedazy {dt}, okres_od {dt}, okres_do {dt}, "
               "waluta {t:3} DEFAULT 'PLN' NOT NULL, kurs_waluty DECIMAL(22,6), data_kursu {dt}, numer_tabeli_kursu {t:30}, "
               "sposob_liczenia SMALLINT DEFAULT 1 NOT NULL, suma_netto DECIMAL(18,2) DEFAULT 0 NOT NULL, "
               "suma_vat DECIMAL(18,2) DEFAULT 0 NOT NULL, suma_brutto DECIMAL(18,2) DEFAULT 0 NOT NULL, "
               "suma_vat_pln DECIMAL(18,2), kwota_naleznosci DECIMAL(18,2) DEFAULT 0 NOT NULL, metoda_kasowa {flag}, "
               "samofakturowanie {flag}, odwrotne_obciazenie {flag}, podzielona_platnosc {flag}, zwolnienie {flag}, "
               "podstawa_zwolnienia {t:256}, nowe_srodki_transportu {flag}, obowiazek_art_42_5 {flag}, "
               "procedura_trojstronna {flag}, procedura_marzy {flag}, przyczyna_korekty {t:256}, typ_korekty SMALLINT, "
               "okres_korekty {t:256}, poprawny_numer {t:256}, kwota_zaplaty_przed_korekta DECIMAL(18,2), "
               "kurs_przed_korekta DECIMAL(22,6), wartosc_zamowienia DECIMAL(18,2), faktura_do_paragonu {flag}, "
               "podmioty_powiazane {flag}, zwrot_akcyzy {flag}, warunki_dostawy {t:256}, kurs_umowny DECIMAL(22,6), "
               "waluta_umowna {t:3}, podmiot_posredniczacy {flag}, stan_zaplaty {flag}, data_zaplaty {dt}, "
               "forma_platnosci SMALLINT, opis_innej_platnosci {t:256}, skonto_warunki {t:256}, skonto_wysokosc {t:256}, "
               "link_platnosci {t:512}, ipksef {t:50}, suma_obciazen DECIMAL(18,2), suma_odliczen DECIMAL(18,2), "
               "do_zaplaty DECIMAL(18,2), do_rozliczenia DECIMAL(18,2), stopka {text}, rejestr_pelna_nazwa {t:256}, "
               "krs {t:10}, regon {t:14}, bdo {t:9}, uwagi {text}, utworzyl {t:50}, data_utworzenia {dt}, zmienil {t:50}, "
               "data_modyfikacji {dt}, wystawil {t:50}, data_zatwierdzenia {dt}, "
               "CONSTRAINT fk_faktura_firma FOREIGN KEY (id_firma) REFERENCES firma (id), "
               "CONSTRAINT fk_faktura_seria FOREIGN KEY (id_faktura_seria) REFERENCES faktura_seria (id), "
               "CONSTRAINT fk_faktura_kontrahent FOREIGN KEY (id_kontrahent) REFERENCES kontrahent (id), "
               "CONSTRAINT ck_faktura_rodzaj CHECK (rodzaj_faktury ")
        + kKindCheck
        + QStringLiteral(
               "), CONSTRAINT ck_faktura_stan CHECK (stan BETWEEN 1 AND 3), "
               "CONSTRAINT ck_faktura_numer CHECK (stan = 1 OR numer IS NOT NULL), "
               "CONSTRAINT ck_faktura_okres CHECK ((okres_od IS NULL AND okres_do IS NULL) OR (okres_od IS NOT NULL AND "
               "okres_do IS NOT NULL AND okres_od <= okres_do AND data_sprzedazy IS NULL)), "
               "CONSTRAINT ck_faktura_sposob_liczenia CHECK (sposob_liczenia BETWEEN 1 AND 2), "
               "CONSTRAINT ck_faktura_zwolnienie CHECK (zwolnienie BETWEEN 0 AND 3 AND (zwolnienie = 0 OR "
               "podstawa_zwolnienia IS NOT NULL)), "
               "CONSTRAINT ck_faktura_marza CHECK (procedura_marzy BETWEEN 0 AND 4), "
               "CONSTRAINT ck_faktura_typ_korekty CHECK (typ_korekty IS NULL OR (typ_korekty BETWEEN 1 AND 3 AND "
               "rodzaj_faktury ")
        + kCorrectionKinds
        + QStringLiteral(")), CONSTRAINT ck_faktura_przyczyna_korekty CHECK (przyczyna_korekty IS NULL OR rodzaj_faktury ")
        + kCorrectionKinds
        + QStringLiteral("), CONSTRAINT ck_faktura_zaplata CHECK (stan_zaplaty BETWEEN 0 AND 2), "
                         "CONSTRAINT ck_faktura_forma_platnosci CHECK (forma_platnosci IS NULL OR forma_platnosci BETWEEN 1 AND 7)");
}

// Deleting an invoice removes the rows of the table that uses this constraint. The text ends with
// a comma and a space, so another constraint has to follow it in the body, and it must stand after
// the last column. Tables that must hold an invoice back, such as faktura_ksef and faktura_wplata,
// write their own foreign key without the cascade.
QString CascadeToInvoice(const QString& AConstraint)
{
    return QStringLiteral("CONSTRAINT ") + AConstraint
        + QStringLiteral(" FOREIGN KEY (id_faktura) REFERENCES faktura (id) ON DELETE CASCADE, ");
}

// The line columns shared by the invoice and pro forma lines, from the name on.
const QString kLineGoodsColumns = QStringLiteral(
    "nazwa {t:512}, indeks {t:50}, gtin {t:20}, pkwiu {t:50}, cn {t:50}, pkob {t:50}, jednostka {t:256}, ilosc DECIMAL(22,6), "
    "cena_netto DECIMAL(22,8), cena_brutto DECIMAL(22,8), rabat DECIMAL(22,8), wartosc_netto DECIMAL(18,2), "
    "wartosc_brutto DECIMAL(18,2), kwota_vat DECIMAL(18,2), stawka_vat {t:5}, stawka_oss DECIMAL(5,2), zalacznik_15 {flag}, "
    "kwota_akcyzy DECIMAL(18,2), gtu {t:6}, procedura {t:14}, kurs_waluty DECIMAL(22,6), id_towar INTEGER, ");

// The party columns shared by the invoice and pro forma parties, from the contractor on.
const QString kPartyColumns = QStringLiteral(
    "id_kontrahent INTEGER, rola SMALLINT, opis_roli {t:256}, udzial DECIMAL(9,6), id_nabywcy {t:32}, nazwa {t:512}, "
    "rodzaj_identyfikatora SMALLINT, kraj_identyfikatora {t:2}, identyfikator_podatkowy {t:50}, prefiks_podatnika {t:2}, "
    "eori {t:256}, kod_kraju {t:2}, adres_linia1 {t:512}, adres_linia2 {t:512}, gln {t:13}, ma_adres_koresp {flag}, "
    "koresp_kod_kraju {t:2}, koresp_adres_linia1 {t:512}, koresp_adres_linia2 {t:512}, koresp_gln {t:13}, "
    "numer_klienta {t:256}, ");

// One child table as data, so that CreateInvoiceTablesV1 can create them all in a single loop.
struct TInvoiceTableDef {
    const char* Name;
    // A template for CreateInvoiceTable, with tokens unexpanded and without the outer parentheses.
    QString Body;
    // Complete CREATE INDEX statements, run right after the table is created; empty where the
    // unique keys are enough.
    QStringList Indexes;
};

// The order matters for faktura_podmiot_kontakt, which refers to faktura_podmiot and so has to
// come after it. Each unique key starts with the parent's id, so its index also serves the lookup
// of an invoice's rows; the extra indexes cover other foreign keys.
QList<TInvoiceTableDef> InvoiceChildTables()
{
    return {
        {"faktura_podsumowanie",
         QStringLiteral("id {key}, id_faktura INTEGER NOT NULL, kategoria {t:3} NOT NULL, netto DECIMAL(18,2) DEFAULT 0 NOT NULL, "
                        "podatek DECIMAL(18,2), podatek_pln DECIMAL(18,2), ")
             + CascadeToInvoice(QStringLiteral("fk_faktura_podsumowanie_faktura"))
             + QStringLiteral("CONSTRAINT uq_faktura_podsumowanie_kategoria UNIQUE (id_faktura, kategoria), "
                              "CONSTRAINT ck_faktura_podsumowanie_kategoria CHECK (kategoria IN ('1', '2', '3', '4', '5', '6_1', "
                              "'6_2', '6_3', '7', '8', '9', '10', '11')), "
                              "CONSTRAINT ck_faktura_podsumowanie_podatek CHECK (kategoria IN ('1', '2', '3', '4', '5') OR "
                              "(podatek IS NULL AND podatek_pln IS NULL))"),
         {}},
        {"faktura_wiersz",
         QStringLiteral("id {key}, id_faktura INTEGER NOT NULL, nr_wiersza INTEGER NOT NULL, stan_przed {flag}, "
                        "id_faktura_wiersz_korygowany INTEGER, uu_id {t:50}, data_sprzedazy {dt}, ")
             + kLineGoodsColumns + CascadeToInvoice(QStringLiteral("fk_faktura_wiersz_faktura"))
             + QStringLiteral("CONSTRAINT fk_faktura_wiersz_korygowany FOREIGN KEY (id_faktura_wiersz_korygowany) "
                              "REFERENCES faktura_wiersz (id), "
                              "CONSTRAINT uq_faktura_wiersz_numer UNIQUE (id_faktura, nr_wiersza, stan_przed), "
                              "CONSTRAINT ck_faktura_wiersz_numer CHECK (nr_wiersza > 0), "
                              "CONSTRAINT ck_faktura_wiersz_stan_przed CHECK (stan_przed IN (0, 1)), "
                              "CONSTRAINT ck_faktura_wiersz_stawka CHECK (stawka_vat IS NULL OR stawka_vat ")
             + kRateCheck + QStringLiteral("), CONSTRAINT ck_faktura_wiersz_gtu CHECK (gtu IS NULL OR gtu ") + kGtuCheck
             + QStringLiteral("), CONSTRAINT ck_faktura_wiersz_procedura CHECK (procedura IS NULL OR procedura IN ('WSTO_EE', "
                              "'IED', 'TT_D', 'I_42', 'I_63', 'B_SPV', 'B_SPV_DOSTAWA', 'B_MPV_PROWIZJA'))"),
         {QStringLiteral("CREATE INDEX ix_faktura_wiersz_korygowany ON faktura_wiersz (id_faktura_wiersz_korygowany)")}},
        {"faktura_podmiot",
         QStringLiteral("id {key}, id_faktura INTEGER NOT NULL, rodzaj SMALLINT NOT NULL, kolejnosc SMALLINT DEFAULT 0 NOT NULL, ")
             + kPartyColumns
             + QStringLiteral("jst {flag}, gv {flag}, status_podatnika SMALLINT, rola_upowaznionego SMALLINT, ")
             + CascadeToInvoice(QStringLiteral("fk_faktura_podmiot_faktura"))
             + QStringLiteral("CONSTRAINT fk_faktura_podmiot_kontrahent FOREIGN KEY (id_kontrahent) REFERENCES kontrahent (id), "
                              "CONSTRAINT uq_faktura_podmiot_kolejnosc UNIQUE (id_faktura, rodzaj, kolejnosc), "
                              "CONSTRAINT ck_faktura_podmiot_rodzaj CHECK (rodzaj BETWEEN 1 AND 6), "
                              "CONSTRAINT ck_faktura_podmiot_rola CHECK (rola IS NULL OR rola BETWEEN 0 AND 11), "
                              "CONSTRAINT ck_faktura_podmiot_udzial CHECK (udzial IS NULL OR udzial BETWEEN 0 AND 100), "
                              "CONSTRAINT ck_faktura_podmiot_status CHECK (status_podatnika IS NULL OR status_podatnika BETWEEN 1 AND 4), "
                              "CONSTRAINT ck_faktura_podmiot_rola_pu CHECK (rola_upowaznionego IS NULL OR rola_upowaznionego "
                              "BETWEEN 1 AND 3)"),
         {QStringLiteral("CREATE INDEX ix_faktura_podmiot_kontrahent ON faktura_podmiot (id_kontrahent)")}},
        {"faktura_podmiot_kontakt",
         QStringLiteral("id {key}, id_faktura_podmiot INTEGER NOT NULL, kolejnosc SMALLINT NOT NULL, email {t:255}, telefon {t:16}, "
                        "CONSTRAINT fk_faktura_podmiot_kontakt_podmiot FOREIGN KEY (id_faktura_podmiot) REFERENCES "
                        "faktura_podmiot (id) ON DELETE CASCADE, "
                        "CONSTRAINT uq_faktura_podmiot_kontakt_kolejnosc UNIQUE (id_faktura_podmiot, kolejnosc), "
                        "CONSTRAINT ck_faktura_podmiot_kontakt_kolejnosc CHECK (kolejnosc BETWEEN 1 AND 3), "
                        "CONSTRAINT ck_faktura_podmiot_kontakt_dane CHECK (email IS NOT NULL OR telefon IS NOT NULL)"),
         {}},
        {"faktura_korygowana",
         QStringLiteral("id {key}, id_faktura INTEGER NOT NULL, kolejnosc INTEGER NOT NULL, id_faktura_korygowana INTEGER, "
                        "numer {t:256} NOT NULL, data_wystawienia {dt} NOT NULL, numer_ksef {t:35}, ")
             + CascadeToInvoice(QStringLiteral("fk_faktura_korygowana_korekta"))
             + QStringLiteral("CONSTRAINT fk_faktura_korygowana_faktura FOREIGN KEY (id_faktura_korygowana) REFERENCES faktura (id), "
                              "CONSTRAINT uq_faktura_korygowana_kolejnosc UNIQUE (id_faktura, kolejnosc), "
                              "CONSTRAINT ck_faktura_korygowana_sama CHECK (id_faktura_korygowana IS NULL OR "
                              "id_faktura_korygowana <> id_faktura)"),
         {QStringLiteral("CREATE INDEX ix_faktura_korygowana_faktura ON faktura_korygowana (id_faktura_korygowana)")}},
        {"faktura_zaliczka",
         QStringLiteral("id {key}, id_faktura INTEGER NOT NULL, kolejnosc INTEGER NOT NULL, id_faktura_zaliczkowa INTEGER, "
                        "numer {t:256}, numer_ksef {t:35}, ")
             + CascadeToInvoice(QStringLiteral("fk_faktura_zaliczka_faktura"))
             + QStringLiteral("CONSTRAINT fk_faktura_zaliczka_zaliczkowa FOREIGN KEY (id_faktura_zaliczkowa) REFERENCES faktura (id), "
                              "CONSTRAINT uq_faktura_zaliczka_kolejnosc UNIQUE (id_faktura, kolejnosc), "
                              "CONSTRAINT ck_faktura_zaliczka_numer CHECK (numer IS NOT NULL OR numer_ksef IS NOT NULL)"),
         {QStringLiteral("CREATE INDEX ix_faktura_zaliczka_zaliczkowa ON faktura_zaliczka (id_faktura_zaliczkowa)")}},
        {"faktura_zaliczka_czesciowa",
         QStringLiteral("id {key}, id_faktura INTEGER NOT NULL, kolejnosc INTEGER NOT NULL, data_zaplaty {dt} NOT NULL, "
                        "kwota DECIMAL(18,2) NOT NULL, kurs_waluty DECIMAL(22,6), ")
             + CascadeToInvoice(QStringLiteral("fk_faktura_zaliczka_czesciowa_faktura"))
             + QStringLiteral("CONSTRAINT uq_faktura_zaliczka_czesciowa_kolejnosc UNIQUE (id_faktura, kolejnosc)"),
         {}},
        {"faktura_zamowienie_wiersz",
         QStringLiteral("id {key}, id_faktura INTEGER NOT NULL, nr_wiersza INTEGER NOT NULL, stan_przed {flag}, uu_id {t:50}, "
                        "nazwa {t:512}, indeks {t:50}, gtin {t:20}, pkwiu {t:50}, cn {t:50}, pkob {t:50}, jednostka {t:256}, "
                        "ilosc DECIMAL(22,6), cena_netto DECIMAL(22,8), wartosc_netto DECIMAL(18,2), kwota_vat DECIMAL(18,2), "
                        "stawka_vat {t:5}, stawka_oss DECIMAL(5,2), zalacznik_15 {flag}, kwota_akcyzy DECIMAL(18,2), gtu {t:6}, "
                        "procedura {t:14}, ")
             + CascadeToInvoice(QStringLiteral("fk_faktura_zamowienie_wiersz_faktura"))
             + QStringLiteral("CONSTRAINT uq_faktura_zamowienie_wiersz_numer UNIQUE (id_faktura, nr_wiersza, stan_przed), "
                              "CONSTRAINT ck_faktura_zamowienie_wiersz_stan_przed CHECK (stan_przed IN (0, 1)), "
                              "CONSTRAINT ck_faktura_zamowienie_wiersz_stawka CHECK (stawka_vat IS NULL OR stawka_vat ")
             + kRateCheck + QStringLiteral("), CONSTRAINT ck_faktura_zamowienie_wiersz_gtu CHECK (gtu IS NULL OR gtu ") + kGtuCheck
             + u')',
         {}},
        {"faktura_dokument",
         QStringLiteral("id {key}, id_faktura INTEGER NOT NULL, rodzaj SMALLINT NOT NULL, kolejnosc INTEGER NOT NULL, "
                        "numer {t:256}, data_dokumentu {dt}, ")
             + CascadeToInvoice(QStringLiteral("fk_faktura_dokument_faktura"))
             + QStringLiteral("CONSTRAINT uq_faktura_dokument_kolejnosc UNIQUE (id_faktura, rodzaj, kolejnosc), "
                              "CONSTRAINT ck_faktura_dokument_rodzaj CHECK (rodzaj BETWEEN 1 AND 4), "
                              "CONSTRAINT ck_faktura_dokument_dane CHECK (numer IS NOT NULL OR data_dokumentu IS NOT NULL)"),
         {}},
        {"faktura_opis",
         QStringLiteral("id {key}, id_faktura INTEGER NOT NULL, kolejnosc INTEGER NOT NULL, nr_wiersza INTEGER, "
                        "klucz {t:256} NOT NULL, wartosc {t:256} NOT NULL, ")
             + CascadeToInvoice(QStringLiteral("fk_faktura_opis_faktura"))
             + QStringLiteral("CONSTRAINT uq_faktura_opis_kolejnosc UNIQUE (id_faktura, kolejnosc)"),
         {}},
        {"faktura_rozliczenie",
         QStringLiteral("id {key}, id_faktura INTEGER NOT NULL, rodzaj SMALLINT NOT NULL, kolejnosc INTEGER NOT NULL, "
                        "kwota DECIMAL(18,2) NOT NULL, powod {t:256} NOT NULL, ")
             + CascadeToInvoice(QStringLiteral("fk_faktura_rozliczenie_faktura"))
             + QStringLiteral("CONSTRAINT uq_faktura_rozliczenie_kolejnosc UNIQUE (id_faktura, rodzaj, kolejnosc), "
                              "CONSTRAINT ck_faktura_rozliczenie_rodzaj CHECK (rodzaj BETWEEN 1 AND 2)"),
         {}},
        {"faktura_termin_platnosci",
         QStringLiteral("id {key}, id_faktura INTEGER NOT NULL, kolejnosc INTEGER NOT NULL, termin {dt}, ilosc INTEGER, "
                        "jednostka {t:50}, zdarzenie_poczatkowe {t:256}, ")
             + CascadeToInvoice(QStringLiteral("fk_faktura_termin_platnosci_faktura"))
             + QStringLiteral("CONSTRAINT uq_faktura_termin_platnosci_kolejnosc UNIQUE (id_faktura, kolejnosc), "
                              "CONSTRAINT ck_faktura_termin_platnosci_dane CHECK (termin IS NOT NULL OR (ilosc IS NOT NULL AND "
                              "jednostka IS NOT NULL AND zdarzenie_poczatkowe IS NOT NULL))"),
         {}},
        {"faktura_zaplata",
         QStringLiteral("id {key}, id_faktura INTEGER NOT NULL, kolejnosc INTEGER NOT NULL, kwota DECIMAL(18,2) NOT NULL, "
                        "data_zaplaty {dt} NOT NULL, forma_platnosci SMALLINT, opis_innej_platnosci {t:256}, ")
             + CascadeToInvoice(QStringLiteral("fk_faktura_zaplata_faktura"))
             + QStringLiteral("CONSTRAINT uq_faktura_zaplata_kolejnosc UNIQUE (id_faktura, kolejnosc), "
                              "CONSTRAINT ck_faktura_zaplata_forma CHECK (forma_platnosci IS NULL OR forma_platnosci BETWEEN 1 AND 7)"),
         {}},
        {"faktura_rachunek",
         QStringLiteral("id {key}, id_faktura INTEGER NOT NULL, kolejnosc INTEGER NOT NULL, rachunek_faktora {flag}, "
                        "numer {t:34} NOT NULL, swift {t:11}, rachunek_wlasny_banku SMALLINT, nazwa_banku {t:256}, opis {t:256}, ")
             + CascadeToInvoice(QStringLiteral("fk_faktura_rachunek_faktura"))
             + QStringLiteral("CONSTRAINT uq_faktura_rachunek_kolejnosc UNIQUE (id_faktura, rachunek_faktora, kolejnosc), "
                              "CONSTRAINT ck_faktura_rachunek_wlasny CHECK (rachunek_wlasny_banku IS NULL OR "
                              "rachunek_wlasny_banku BETWEEN 1 AND 3)"),
         {}},
        {"faktura_nowy_srodek_transportu",
         QStringLiteral("id {key}, id_faktura INTEGER NOT NULL, kolejnosc INTEGER NOT NULL, nr_wiersza INTEGER NOT NULL, "
                        "data_dopuszczenia {dt} NOT NULL, rodzaj SMALLINT NOT NULL, przebieg_lub_godziny {t:256} NOT NULL, "
                        "marka {t:256}, model {t:256}, kolor {t:256}, numer_rejestracyjny {t:256}, rok_produkcji {t:256}, "
                        "numer_vin {t:256}, numer_nadwozia {t:256}, numer_podwozia {t:256}, numer_ramy {t:256}, typ {t:256}, "
                        "numer_kadluba {t:256}, numer_fabryczny {t:256}, ")
             + CascadeToInvoice(QStringLiteral("fk_faktura_nowy_srodek_transportu_faktura"))
             + QStringLiteral("CONSTRAINT uq_faktura_nowy_srodek_transportu_kolejnosc UNIQUE (id_faktura, kolejnosc), "
                              "CONSTRAINT ck_faktura_nowy_srodek_transportu_rodzaj CHECK (rodzaj BETWEEN 1 AND 3)"),
         {}},
    };
}

// Shared by faktura_ksef and the session table of step 5, so both accept the same environments.
// The values have 4 characters, the width of the srodowisko columns.
const QString kKsefEnvironmentCheck = QStringLiteral("IN ('TEST', 'DEMO', 'PROD')");

// The unique key on id_faktura allows one submission row per invoice, so sending again has to
// update that row and not add another. State 3 requires numer_ksef, which means the number must be
// written before or together with that state. The foreign key has no cascade, so an invoice with a
// submission row cannot be deleted until the row is gone.
QString KsefBody()
{
    return QStringLiteral("id {key}, id_faktura INTEGER NOT NULL, srodowisko {t:4} NOT NULL, stan SMALLINT DEFAULT 1 NOT NULL, "
                          "numer_ksef {t:35}, numer_referencyjny {t:50}, numer_sesji {t:50}, plik_xml {text} NOT NULL, "
                          "skrot_pliku {t:44} NOT NULL, tryb_offline {flag}, data_wyslania {dt}, data_przyjecia {dt}, upo {text}, "
                          "kod_bledu INTEGER, opis_bledu {text}, wyslal {t:50}, "
                          "CONSTRAINT fk_faktura_ksef_faktura FOREIGN KEY (id_faktura) REFERENCES faktura (id), "
                          "CONSTRAINT uq_faktura_ksef_faktura UNIQUE (id_faktura), "
                          "CONSTRAINT ck_faktura_ksef_srodowisko CHECK (srodowisko ")
        + kKsefEnvironmentCheck
        + QStringLiteral("), CONSTRAINT ck_faktura_ksef_stan CHECK (stan BETWEEN 1 AND 4), "
                         "CONSTRAINT ck_faktura_ksef_numer CHECK (stan <> 3 OR numer_ksef IS NOT NULL)");
}

// The tables a working copy of an invoice copies, children after the header; a contact row hangs on its
// party.
struct TInvoiceDraftTwin {
    const char* Source;
    // The draft table this one hangs on, already with its _rob ending, unlike Source, which is the
    // name of the original table. It is nullptr for the header, which has no parent.
    const char* Parent;
};

// Holds the header and the fifteen tables of InvoiceChildTables. A parent's draft table has to be
// made before its children, which is why faktura_podmiot_kontakt may stand last but not ahead of
// faktura_podmiot. Step 2 walks this list, so an entry added later would not reach a database that
// has already run that step.
const TInvoiceDraftTwin kInvoiceDraftTwins[] = {
    {"faktura", nullptr},
    {"faktura_podsumowanie", "faktura_rob"},
    {"faktura_wiersz", "faktura_rob"},
    {"faktura_podmiot", "faktura_rob"},
    {"faktura_korygowana", "faktura_rob"},
    {"faktura_zaliczka", "faktura_rob"},
    {"faktura_zaliczka_czesciowa", "faktura_rob"},
    {"faktura_zamowienie_wiersz", "faktura_rob"},
    {"faktura_dokument", "faktura_rob"},
    {"faktura_opis", "faktura_rob"},
    {"faktura_rozliczenie", "faktura_rob"},
    {"faktura_termin_platnosci", "faktura_rob"},
    {"faktura_zaplata", "faktura_rob"},
    {"faktura_rachunek", "faktura_rob"},
    {"faktura_nowy_srodek_transportu", "faktura_rob"},
    {"faktura_podmiot_kontakt", "faktura_podmiot_rob"},
};

// Registers the steps during static initialization, so the migrator can know the module before
// anyone calls EnsureInvoiceTables. Registration stores pointers to the step procedures without
// running them, so no SQL is built at this point.
const bool kInvoiceMigrationsRegistered = RegisterInvoiceMigrations();

} // namespace

// Judges the provider name alone. CreateInvoiceTablesV1 tests the connection for SQL Server
// Compact separately, so a true result here does not settle that case.
bool IsInvoiceSchemaProvider(const QString& AProvider)
{
    return DbIsSupportedProvider(AProvider);
}

// The tables are created in the order of their foreign keys: the series before its counters and
// before the invoice, the invoice before its children and the KSeF row. The tables firma and
// kontrahent must already exist, which EnsureInvoiceTables arranges by migrating their modules
// first.
void CreateInvoiceTablesV1(TDbConnection& C)
{
    // Tested before the first CREATE, so an unsupported engine is refused with no invoice table
    // left behind.
    if (!IsInvoiceSchemaProvider(C.ProviderName()) || IsSqlServerCompact(C))
        throw EInvoiceSchemaError(
            Format(QStringLiteral("Faktury są obsługiwane w bazach SQL Server i SQLite (wybrano: %s)."), DbEngineName(C)));
    // The value 3 here and false for the counters below describe the schema as it stands before
    // step 12. They must stay so: step 12 adds dzien with ALTER TABLE on SQL Server, which would
    // fail if the column were already there.
    CreateInvoiceTable(C, QStringLiteral("faktura_seria"), SeriesBody(3));
    CreateInvoiceTable(C, QStringLiteral("faktura_seria_licznik"), CounterBody(QStringLiteral("faktura_seria_licznik"), false));
    CreateInvoiceTable(C, QStringLiteral("faktura"), InvoiceBody());
    // The filter lets a company have many invoices without a number while a number that is set
    // stays unique. An unfiltered unique index on SQL Server treats NULLs as equal, so a second
    // unnumbered invoice of the same company would be refused. RegisterInvoiceMigrations ties a
    // user message to this index name.
    ExecInvoiceDdl(C, QStringLiteral("CREATE UNIQUE INDEX uq_faktura_firma_numer ON faktura (id_firma, numer) WHERE numer IS NOT NULL"));
    ExecInvoiceDdl(C, QStringLiteral("CREATE INDEX ix_faktura_firma_data ON faktura (id_firma, data_wystawienia)"));
    ExecInvoiceDdl(C, QStringLiteral("CREATE INDEX ix_faktura_kontrahent ON faktura (id_kontrahent)"));
    // Each table's indexes follow it at once, as they need the table to exist.
    for (const TInvoiceTableDef& t : InvoiceChildTables()) {
        CreateInvoiceTable(C, QString::fromLatin1(t.Name), t.Body);
        for (const QString& index : t.Indexes)
            ExecInvoiceDdl(C, index);
    }
    CreateInvoiceTable(C, QStringLiteral("faktura_ksef"), KsefBody());
    // A KSeF number is unique within its environment, so the same number may occur once under TEST
    // and once under PROD. Rows that have no number yet are left out by the filter.
    ExecInvoiceDdl(C, QStringLiteral("CREATE UNIQUE INDEX uq_faktura_ksef_numer ON faktura_ksef (srodowisko, numer_ksef) "
                                     "WHERE numer_ksef IS NOT NULL"));
}

// Adds the version column to the header and gives each table of kInvoiceDraftTwins its working
// copy.
void AddInvoiceDraftTablesV2(TDbConnection& C)
{
    // Runs before the loop, so the header already has wersja when its draft table is made from it.
    // The default is required because the table may hold rows: neither engine adds a NOT NULL
    // column to existing rows without a value for them.
    C.ExecSQL(QStringLiteral("ALTER TABLE faktura ADD wersja INTEGER DEFAULT 0 NOT NULL"));
    for (const TInvoiceDraftTwin& t : kInvoiceDraftTwins) {
        const QString source = QString::fromLatin1(t.Source);
        // The draft name is the source name plus _rob, so faktura_podmiot_kontakt becomes
        // faktura_podmiot_kontakt_rob under the parent faktura_podmiot_rob. The header has no
        // parent and passes an empty string.
        TDocumentDraftSchema::CreateDraftTable(C, source, source + QStringLiteral("_rob"),
                                               t.Parent ? QString::fromLatin1(t.Parent) : QString());
    }
}

// Payments in this table stand apart from faktura_zaplata, which belongs to the invoice's content
// and has a draft twin; this one has none, so it is not part of the working copy. Without a
// cascade, an invoice that has payments here cannot be deleted. The amount may be negative but not
// zero.
void CreateInvoicePaymentTableV3(TDbConnection& C)
{
    CreateInvoiceTable(C, QStringLiteral("faktura_wplata"),
                       QStringLiteral("id {key}, id_faktura INTEGER NOT NULL, data_zaplaty {dt} NOT NULL, kwota DECIMAL(18,2) NOT NULL, "
                                      "forma_platnosci SMALLINT, opis {t:256}, kurs_waluty DECIMAL(22,6), utworzyl {t:50}, "
                                      "data_utworzenia {dt}, "
                                      "CONSTRAINT fk_faktura_wplata_faktura FOREIGN KEY (id_faktura) REFERENCES faktura (id), "
                                      "CONSTRAINT ck_faktura_wplata_kwota CHECK (kwota <> 0), "
                                      "CONSTRAINT ck_faktura_wplata_forma CHECK (forma_platnosci IS NULL OR forma_platnosci "
                                      "BETWEEN 1 AND 7)"));
    // Unlike the child tables, this one has no unique key that starts with id_faktura, so the
    // lookup by invoice needs an index of its own.
    C.ExecSQL(QStringLiteral("CREATE INDEX ix_faktura_wplata_faktura ON faktura_wplata (id_faktura)"));
    C.ExecSQL(QStringLiteral("CREATE INDEX ix_faktura_wplata_data ON faktura_wplata (data_zaplaty)"));
}

// The invoice and its draft twin get the same two columns, so that their shapes still match.
// Existing rows get 0 in the first and NULL in the second, which has no default.
void AddExternalInvoiceColumnsV4(TDbConnection& C)
{
    for (const char* table : {"faktura", "faktura_rob"}) {
        const QString t = QString::fromLatin1(table);
        C.ExecSQL(QStringLiteral("ALTER TABLE ") + t + QStringLiteral(" ADD spoza_programu SMALLINT DEFAULT 0 NOT NULL"));
        C.ExecSQL(QStringLiteral("ALTER TABLE ") + t + QStringLiteral(" ADD numer_ksef_spoza_programu ") + DbVarCharType(C, 35));
    }
}

// Stores one row per page of a session's document. The unique key covers the company, environment,
// session and page, so fetching page 2 of the same session again has to replace its row, as a
// second insert fails. Pages count from 1.
void CreateKsefSessionUpoTableV5(TDbConnection& C)
{
    CreateInvoiceTable(C, QStringLiteral("faktura_ksef_upo_sesji"),
                       QStringLiteral("id {key}, id_firma INTEGER NOT NULL, srodowisko {t:4} NOT NULL, numer_sesji {t:50} NOT NULL, "
                                      "strona SMALLINT NOT NULL, upo {text} NOT NULL, data_pobrania {dt}, "
                                      "CONSTRAINT fk_faktura_ksef_upo_sesji_firma FOREIGN KEY (id_firma) REFERENCES firma (id), "
                                      "CONSTRAINT uq_faktura_ksef_upo_sesji UNIQUE (id_firma, srodowisko, numer_sesji, strona), "
                                      "CONSTRAINT ck_faktura_ksef_upo_sesji_srodowisko CHECK (srodowisko ")
                           + kKsefEnvironmentCheck
                           + QStringLiteral("), CONSTRAINT ck_faktura_ksef_upo_sesji_strona CHECK (strona >= 1)"));
}

// The new columns allow NULL and have no default, so rows already in faktura_ksef stay valid and
// read as NULL. The table has no draft twin, so nothing has to be synchronized afterwards. The
// hash column is as wide as skrot_pliku, 44 characters, because it holds the same kind of value.
void AddKsefOffline24ColumnsV6(TDbConnection& C)
{
    C.ExecSQL(QStringLiteral("ALTER TABLE faktura_ksef ADD kod_qr_offline ") + DbVarCharType(C, 1000));
    C.ExecSQL(QStringLiteral("ALTER TABLE faktura_ksef ADD termin_wysylki ") + DbDateTimeType(C));
    C.ExecSQL(QStringLiteral("ALTER TABLE faktura_ksef ADD skrot_pliku_korygowanego ") + DbVarCharType(C, 44));
}

// Both columns are nullable for the same reason as in step 6: rows from before this step have no
// value for them.
void AddKsefOfflineModeColumnsV7(TDbConnection& C)
{
    C.ExecSQL(QStringLiteral("ALTER TABLE faktura_ksef ADD przyczyna_offline SMALLINT"));
    C.ExecSQL(QStringLiteral("ALTER TABLE faktura_ksef ADD koniec_awarii ") + DbDateTimeType(C));
}

// Here id_faktura is itself the primary key, so an invoice is either marked once or not at all,
// and the caller supplies the key value instead of the engine. The foreign key has no cascade, so
// a marked invoice cannot be deleted while its mark remains.
void CreateOutsideKsefTableV8(TDbConnection& C)
{
    CreateInvoiceTable(C, QStringLiteral("faktura_poza_ksef"),
                       QStringLiteral("id_faktura INTEGER NOT NULL PRIMARY KEY, przyczyna SMALLINT DEFAULT 1 NOT NULL, "
                                      "oznaczyl {t:50}, data_oznaczenia {dt} NOT NULL, "
                                      "CONSTRAINT fk_faktura_poza_ksef_faktura FOREIGN KEY (id_faktura) REFERENCES faktura (id)"));
}

void AddInvoiceFooter2V9(TDbConnection& C)
{
    C.ExecSQL(QStringLiteral("ALTER TABLE faktura ADD stopka_2 ") + DbTextType(C));
    // Has to come after the ALTER, since it brings the draft table into line with the columns
    // faktura has at that moment. Without it the new footer would have no place in the working
    // copy.
    SyncDraftTable(C, QStringLiteral("faktura"), QStringLiteral("faktura_rob"));
}

// Pro forma invoices get tables and a counter of their own, so they do not use up numbers from the
// invoice series. Again the parents come first: the header before the lines, parties and e-mails,
// and the parties before their contacts.
void CreateProformaTablesV10(TDbConnection& C)
{
    // Created without the day, since step 12 adds it to this table as well as to the series
    // counters.
    CreateInvoiceTable(C, QStringLiteral("faktura_proforma_licznik"), CounterBody(QStringLiteral("faktura_proforma_licznik"), false));
    // Here numer is NOT NULL from the start, so a plain unique constraint is enough and the
    // filtered index used for faktura is not needed. The link to the final invoice is ON DELETE
    // SET NULL: deleting that invoice clears id_faktura and keeps the pro forma. The database
    // clears just that column, so stan and data_realizacji keep their values unless the
    // application changes them.
    CreateInvoiceTable(
        C, QStringLiteral("faktura_proforma"),
        QStringLiteral("id {key}, id_firma INTEGER NOT NULL, numer {t:256} NOT NULL, numer_w_okresie INTEGER NOT NULL, "
                       "stan SMALLINT DEFAULT 1 NOT NULL, id_kontrahent INTEGER, data_wystawienia {dt} NOT NULL, "
                       "miejsce_wystawienia {t:256}, data_sprzedazy {dt}, waluta {t:3} DEFAULT 'PLN' NOT NULL, "
                       "kurs_waluty DECIMAL(22,6), data_kursu {dt}, numer_tabeli_kursu {t:30}, "
                       "sposob_liczenia SMALLINT DEFAULT 1 NOT NULL, suma_netto DECIMAL(18,2) DEFAULT 0 NOT NULL, "
                       "suma_vat DECIMAL(18,2) DEFAULT 0 NOT NULL, suma_brutto DECIMAL(18,2) DEFAULT 0 NOT NULL, "
                       "podzielona_platnosc {flag}, zwolnienie {flag}, podstawa_zwolnienia {t:256}, procedura_marzy {flag}, "
                       "forma_platnosci SMALLINT, opis_innej_platnosci {t:256}, termin_platnosci {dt}, rachunek {t:34}, "
                       "swift {t:11}, nazwa_banku {t:256}, uwagi {text}, id_faktura INTEGER, data_realizacji {dt}, "
                       "wersja INTEGER DEFAULT 0 NOT NULL, utworzyl {t:50}, data_utworzenia {dt}, zmienil {t:50}, "
                       "data_modyfikacji {dt}, "
                       "CONSTRAINT fk_faktura_proforma_firma FOREIGN KEY (id_firma) REFERENCES firma (id), "
                       "CONSTRAINT fk_faktura_proforma_kontrahent FOREIGN KEY (id_kontrahent) REFERENCES kontrahent (id), "
                       "CONSTRAINT fk_faktura_proforma_faktura FOREIGN KEY (id_faktura) REFERENCES faktura (id) ON DELETE SET NULL, "
                       "CONSTRAINT uq_faktura_proforma_numer UNIQUE (id_firma, numer), "
                       "CONSTRAINT ck_faktura_proforma_stan CHECK (stan BETWEEN 1 AND 3), "
                       "CONSTRAINT ck_faktura_proforma_sposob_liczenia CHECK (sposob_liczenia BETWEEN 1 AND 2), "
                       "CONSTRAINT ck_faktura_proforma_zwolnienie CHECK (zwolnienie BETWEEN 0 AND 3), "
                       "CONSTRAINT ck_faktura_proforma_marza CHECK (procedura_marzy BETWEEN 0 AND 4), "
                       "CONSTRAINT ck_faktura_proforma_forma_platnosci CHECK (forma_platnosci IS NULL OR forma_platnosci "
                       "BETWEEN 1 AND 7)"));
    C.ExecSQL(QStringLiteral("CREATE INDEX ix_faktura_proforma_firma_data ON faktura_proforma (id_firma, data_wystawienia)"));
    // Also helps the ON DELETE SET NULL rule, which has to find the pro formas that point at a
    // deleted invoice.
    C.ExecSQL(QStringLiteral("CREATE INDEX ix_faktura_proforma_faktura ON faktura_proforma (id_faktura)"));
    C.ExecSQL(QStringLiteral("CREATE INDEX ix_faktura_proforma_kontrahent ON faktura_proforma (id_kontrahent)"));
    // There is no stan_przed here, so a line number occurs once per pro forma. The columns from
    // the name on match faktura_wiersz through kLineGoodsColumns.
    CreateInvoiceTable(C, QStringLiteral("faktura_proforma_wiersz"),
                       QStringLiteral("id {key}, id_faktura_proforma INTEGER NOT NULL, nr_wiersza INTEGER NOT NULL, "
                                      "data_sprzedazy {dt}, ")
                           + kLineGoodsColumns
                           + QStringLiteral("CONSTRAINT fk_faktura_proforma_wiersz_proforma FOREIGN KEY (id_faktura_proforma) "
                                            "REFERENCES faktura_proforma (id) ON DELETE CASCADE, "
                                            "CONSTRAINT uq_faktura_proforma_wiersz_numer UNIQUE (id_faktura_proforma, nr_wiersza), "
                                            "CONSTRAINT ck_faktura_proforma_wiersz_numer CHECK (nr_wiersza > 0)"));
    // Has the party columns of the invoice, and the same range of 1 to 6 for rodzaj. The columns
    // that faktura_podmiot adds after them, from jst to rola_upowaznionego, do not exist here, so
    // code that handles both tables cannot read them from this one.
    CreateInvoiceTable(C, QStringLiteral("faktura_proforma_podmiot"),
                       QStringLiteral("id {key}, id_faktura_proforma INTEGER NOT NULL, rodzaj SMALLINT NOT NULL, "
                                      "kolejnosc SMALLINT DEFAULT 0 NOT NULL, ")
                           + kPartyColumns
                           + QStringLiteral("CONSTRAINT fk_faktura_proforma_podmiot_proforma FOREIGN KEY (id_faktura_proforma) "
                                            "REFERENCES faktura_proforma (id) ON DELETE CASCADE, "
                                            "CONSTRAINT fk_faktura_proforma_podmiot_kontrahent FOREIGN KEY (id_kontrahent) "
                                            "REFERENCES kontrahent (id), "
                                            "CONSTRAINT uq_faktura_proforma_podmiot_kolejnosc UNIQUE (id_faktura_proforma, rodzaj, "
                                            "kolejnosc), CONSTRAINT ck_faktura_proforma_podmiot_rodzaj CHECK (rodzaj BETWEEN 1 AND 6)"));
    C.ExecSQL(QStringLiteral("CREATE INDEX ix_faktura_proforma_podmiot_kontrahent ON faktura_proforma_podmiot (id_kontrahent)"));
    CreateInvoiceTable(C, QStringLiteral("faktura_proforma_podmiot_kontakt"),
                       QStringLiteral("id {key}, id_faktura_proforma_podmiot INTEGER NOT NULL, kolejnosc SMALLINT NOT NULL, "
                                      "email {t:255}, telefon {t:16}, "
                                      "CONSTRAINT fk_faktura_proforma_podmiot_kontakt_podmiot FOREIGN KEY "
                                      "(id_faktura_proforma_podmiot) REFERENCES faktura_proforma_podmiot (id) ON DELETE CASCADE, "
                                      "CONSTRAINT uq_faktura_proforma_podmiot_kontakt_kolejnosc UNIQUE "
                                      "(id_faktura_proforma_podmiot, kolejnosc), "
                                      "CONSTRAINT ck_faktura_proforma_podmiot_kontakt_dane CHECK (email IS NOT NULL OR "
                                      "telefon IS NOT NULL)"));
    // A log with no unique key besides id: the same pro forma can be sent to the same address many
    // times and each attempt keeps its row. That is also why the index on the parent's id is
    // created separately below. The log goes away with the pro forma.
    CreateInvoiceTable(C, QStringLiteral("faktura_proforma_email"),
                       QStringLiteral("id {key}, id_faktura_proforma INTEGER NOT NULL, data {dt} NOT NULL, adres {t:500} NOT NULL, "
                                      "temat {t:300}, uzytkownik {t:50}, wynik SMALLINT DEFAULT 0 NOT NULL, komunikat {t:1000}, "
                                      "CONSTRAINT fk_faktura_proforma_email_proforma FOREIGN KEY (id_faktura_proforma) "
                                      "REFERENCES faktura_proforma (id) ON DELETE CASCADE"));
    C.ExecSQL(QStringLiteral("CREATE INDEX ix_faktura_proforma_email_proforma ON faktura_proforma_email (id_faktura_proforma)"));
}

// A recurring template refers to an existing invoice through a required id_faktura without a
// cascade, so that invoice cannot be deleted while the template exists. Lines and issue history,
// in contrast, are deleted together with the template.
void CreateRecurringTablesV11(TDbConnection& C)
{
    // In this table data_sprzedazy is a SMALLINT choice of 1 or 2, not a date as in the invoice
    // tables. The issue day may be anything from 1 to 31, so the code that works out dates must
    // decide what day 31 means in a shorter month. Both end dates are required, and they may be
    // equal, which gives a range of one day.
    CreateInvoiceTable(C, QStringLiteral("faktura_cykliczna"),
                       QStringLiteral("id {key}, id_firma INTEGER NOT NULL, nazwa {t:100} NOT NULL, id_faktura INTEGER NOT NULL, "
                                      "cykl SMALLINT DEFAULT 1 NOT NULL, co_ile_miesiecy SMALLINT DEFAULT 1 NOT NULL, "
                                      "dzien_wystawienia SMALLINT NOT NULL, okres_faktury SMALLINT DEFAULT 1 NOT NULL, "
                                      "data_sprzedazy SMALLINT DEFAULT 1 NOT NULL, termin_dni SMALLINT DEFAULT 14 NOT NULL, "
                                      "data_pierwszego {dt} NOT NULL, data_ostatniego {dt} NOT NULL, wysylka_ksef {flag}, "
                                      "wysylka_email {flag}, aktywny SMALLINT DEFAULT 1 NOT NULL, uwagi {t:500}, "
                                      "wersja INTEGER DEFAULT 0 NOT NULL, utworzyl {t:50}, data_utworzenia {dt}, zmienil {t:50}, "
                                      "data_modyfikacji {dt}, "
                                      "CONSTRAINT fk_faktura_cykliczna_firma FOREIGN KEY (id_firma) REFERENCES firma (id), "
                                      "CONSTRAINT fk_faktura_cykliczna_faktura FOREIGN KEY (id_faktura) REFERENCES faktura (id), "
                                      "CONSTRAINT ck_faktura_cykliczna_cykl CHECK (cykl BETWEEN 1 AND 4), "
                                      "CONSTRAINT ck_faktura_cykliczna_co_ile CHECK (co_ile_miesiecy BETWEEN 1 AND 60), "
                                      "CONSTRAINT ck_faktura_cykliczna_dzien CHECK (dzien_wystawienia BETWEEN 1 AND 31), "
                                      "CONSTRAINT ck_faktura_cykliczna_okres CHECK (okres_faktury BETWEEN 1 AND 2), "
                                      "CONSTRAINT ck_faktura_cykliczna_data_sprzedazy CHECK (data_sprzedazy BETWEEN 1 AND 2), "
                                      "CONSTRAINT ck_faktura_cykliczna_termin CHECK (termin_dni BETWEEN 0 AND 365), "
                                      "CONSTRAINT ck_faktura_cykliczna_daty CHECK (data_ostatniego >= data_pierwszego), "
                                      "CONSTRAINT ck_faktura_cykliczna_aktywny CHECK (aktywny IN (0, 1))"));
    C.ExecSQL(QStringLiteral("CREATE INDEX ix_faktura_cykliczna_firma ON faktura_cykliczna (id_firma)"));
    C.ExecSQL(QStringLiteral("CREATE INDEX ix_faktura_cykliczna_faktura ON faktura_cykliczna (id_faktura)"));
    // Keyed by line number within the template, so a line has at most one text here.
    CreateInvoiceTable(C, QStringLiteral("faktura_cykliczna_pozycja"),
                       QStringLiteral("id {key}, id_faktura_cykliczna INTEGER NOT NULL, nr_wiersza INTEGER NOT NULL, "
                                      "nazwa {t:512} NOT NULL, "
                                      "CONSTRAINT fk_faktura_cykliczna_pozycja_szablon FOREIGN KEY (id_faktura_cykliczna) "
                                      "REFERENCES faktura_cykliczna (id) ON DELETE CASCADE, "
                                      "CONSTRAINT uq_faktura_cykliczna_pozycja_numer UNIQUE (id_faktura_cykliczna, nr_wiersza)"));
    // The unique key on the template and the start of the period stops one period from being
    // recorded twice: if template 4 has a row starting on the first of March, a second one with
    // that start fails even when its okres_do differs. The invoice id may be NULL, so a period can
    // be recorded without an invoice; once it is set, that invoice cannot be deleted while the row
    // points at it.
    CreateInvoiceTable(C, QStringLiteral("faktura_cykliczna_wystawienie"),
                       QStringLiteral("id {key}, id_faktura_cykliczna INTEGER NOT NULL, okres_od {dt} NOT NULL, "
                                      "okres_do {dt} NOT NULL, data_planowana {dt} NOT NULL, id_faktura INTEGER, wystawil {t:50}, "
                                      "data_wystawienia {dt}, "
                                      "CONSTRAINT fk_faktura_cykliczna_wystawienie_szablon FOREIGN KEY (id_faktura_cykliczna) "
                                      "REFERENCES faktura_cykliczna (id) ON DELETE CASCADE, "
                                      "CONSTRAINT fk_faktura_cykliczna_wystawienie_faktura FOREIGN KEY (id_faktura) "
                                      "REFERENCES faktura (id), "
                                      "CONSTRAINT uq_faktura_cykliczna_wystawienie_okres UNIQUE (id_faktura_cykliczna, okres_od), "
                                      "CONSTRAINT ck_faktura_cykliczna_wystawienie_okres CHECK (okres_do >= okres_od)"));
    C.ExecSQL(QStringLiteral("CREATE INDEX ix_faktura_cykliczna_wystawienie_faktura ON faktura_cykliczna_wystawienie (id_faktura)"));
}

// Allows numbering period 4 and adds the day to both counter tables. The engines take different
// routes to the same columns and rules, but not to the same column order: the SQLite rebuild puts
// dzien before ostatni_numer, while SQL Server appends it at the end. Statements on these tables
// should therefore name their columns.
void AddDailyNumberingV12(TDbConnection& C)
{
    if (IsSQLite(C)) {
        // SQLite cannot change a check or a unique key in place: the documented rebuild (the migrator has
        // switched foreign keys off, so the counters and invoices that refer to the series keep their rows).
        RebuildSQLiteTable(C, QStringLiteral("faktura_seria"), InvoiceDdl(C, SeriesBody(4)), kSeriesColumns);
        // The column list leaves out dzien because the old table does not have it. Copied counters
        // get the default 0, so their last numbers carry on unchanged.
        RebuildSQLiteTable(C, QStringLiteral("faktura_seria_licznik"),
                           InvoiceDdl(C, CounterBody(QStringLiteral("faktura_seria_licznik"), true)),
                           QStringLiteral("id, id_faktura_seria, rok, miesiac, ostatni_numer"));
        RebuildSQLiteTable(C, QStringLiteral("faktura_proforma_licznik"),
                           InvoiceDdl(C, CounterBody(QStringLiteral("faktura_proforma_licznik"), true)),
                           QStringLiteral("id, id_firma, rok, miesiac, ostatni_numer"));
        // The statements below change constraints in place with ALTER TABLE, which SQLite cannot
        // do, so its path ends here.
        return;
    }
    // The check is dropped and added again under the same name, because SQL Server cannot edit
    // one. Existing rows pass the new check, as values from 1 to 3 also lie between 1 and 4.
    C.ExecSQL(QStringLiteral("ALTER TABLE faktura_seria DROP CONSTRAINT ck_faktura_seria_okres"));
    C.ExecSQL(QStringLiteral("ALTER TABLE faktura_seria ADD CONSTRAINT ck_faktura_seria_okres CHECK (okres_numeracji BETWEEN 1 AND 4)"));
    // Pairs each counter table with its owner column, the same choice that CounterBody makes for
    // the SQLite branch.
    for (const auto& [table, owner] : {std::pair<const char*, const char*>{"faktura_seria_licznik", "id_faktura_seria"},
                                       std::pair<const char*, const char*>{"faktura_proforma_licznik", "id_firma"}}) {
        const QString t = QString::fromLatin1(table);
        // The column comes first because the key and the check below refer to it. Its default
        // gives the existing counters day 0, which the new check accepts.
        C.ExecSQL(QStringLiteral("ALTER TABLE ") + t + QStringLiteral(" ADD dzien SMALLINT DEFAULT 0 NOT NULL"));
        // The old key covers the owner, year and month only, so it would refuse a second daily
        // counter within one month. With the wider key, series 7 can have one row for 4 March and
        // another for 5 March.
        C.ExecSQL(QStringLiteral("ALTER TABLE ") + t + QStringLiteral(" DROP CONSTRAINT uq_") + t + QStringLiteral("_okres"));
        C.ExecSQL(QStringLiteral("ALTER TABLE ") + t + QStringLiteral(" ADD CONSTRAINT uq_") + t + QStringLiteral("_okres UNIQUE (")
                  + QString::fromLatin1(owner) + QStringLiteral(", rok, miesiac, dzien)"));
        C.ExecSQL(QStringLiteral("ALTER TABLE ") + t + QStringLiteral(" ADD CONSTRAINT ck_") + t
                  + QStringLiteral("_dzien CHECK (dzien BETWEEN 0 AND 31)"));
    }
}

// Links products to a numbering series. A pair can occur once, and the links go away when the
// series is deleted. The column id_towar has no foreign key here, so removing links to a deleted
// product is left to the application.
void CreateSeriesProductTableV13(TDbConnection& C)
{
    CreateInvoiceTable(C, QStringLiteral("faktura_seria_towar"),
                       QStringLiteral("id {key}, id_faktura_seria INTEGER NOT NULL, id_towar INTEGER NOT NULL, "
                                      "CONSTRAINT fk_faktura_seria_towar_seria FOREIGN KEY (id_faktura_seria) "
                                      "REFERENCES faktura_seria (id) ON DELETE CASCADE, "
                                      "CONSTRAINT uq_faktura_seria_towar UNIQUE (id_faktura_seria, id_towar)"));
    // The unique key begins with the series and does not help a search by product, so the opposite
    // direction gets its own index.
    C.ExecSQL(QStringLiteral("CREATE INDEX ix_faktura_seria_towar_towar ON faktura_seria_towar (id_towar)"));
}

// Can be called repeatedly: it runs both during static initialization and from
// EnsureInvoiceTables. The modules that the invoices rely on are registered first, on each call.
// The HasModule test then keeps the invoice steps and messages from being added twice, and the
// result is true either way.
bool RegisterInvoiceMigrations()
{
    RegisterCompanyMigrations();
    RegisterContractorMigrations();
    TDbMigrator& m = TDbMigrator::Global();
    TDocumentDraftSchema::RegisterMigrations(m);
    if (m.HasModule(kInvoiceModule))
        return true;
    // The keys must match the constraint and index names in the SQL above exactly; after a rename
    // the user message would no longer be found for that violation. The texts go through fromUtf8
    // because they contain Polish letters, while the names are plain ASCII.
    for (const auto& [name, text] : std::initializer_list<std::pair<const char*, const char*>>{
             {"uq_faktura_seria_firma_symbol", "Seria numeracji o tym symbolu już istnieje w firmie."},
             {"fk_faktura_seria", "Seria numeracji jest używana przez faktury - nie można jej usunąć."},
             {"uq_faktura_firma_numer", "Faktura o tym numerze już istnieje w firmie."}})
        RegisterDbConstraintMessage(QString::fromLatin1(name), QString::fromUtf8(text));
    // The number is the step's identity in the migration sequence, so a new change gets the next
    // number instead of an edit to an earlier step, which existing databases have already passed.
    m.AddProc(kInvoiceModule, 1, QStringLiteral("Faktury sprzedaży i korekty zgodne z FA(3), serie numeracji, wysyłka do KSeF"),
              CreateInvoiceTablesV1);
    m.AddProc(kInvoiceModule, 2, QStringLiteral("Wersja faktury i tabele robocze edycji faktury"), AddInvoiceDraftTablesV2);
    m.AddProc(kInvoiceModule, 3, QStringLiteral("Zapłaty faktur otrzymane po wystawieniu"), CreateInvoicePaymentTableV3);
    m.AddProc(kInvoiceModule, 4, QStringLiteral("Faktury wystawione poza programem (przejście w trakcie roku)"),
              AddExternalInvoiceColumnsV4);
    m.AddProc(kInvoiceModule, 5, QStringLiteral("Zbiorcze UPO sesji wysyłki do KSeF"), CreateKsefSessionUpoTableV5);
    m.AddProc(kInvoiceModule, 6, QStringLiteral("Tryb offline24 wysyłki do KSeF (kod QR II, termin, korekta techniczna)"),
              AddKsefOffline24ColumnsV6);
    m.AddProc(kInvoiceModule, 7, QStringLiteral("Tryby offline przy niedostępności i awarii KSeF"), AddKsefOfflineModeColumnsV7);
    m.AddProc(kInvoiceModule, 8, QStringLiteral("Faktury poza KSeF (awaria całkowita KSeF)"), CreateOutsideKsefTableV8);
    m.AddProc(kInvoiceModule, 9, QStringLiteral("Drugi tekst stopki faktury"), AddInvoiceFooter2V9);
    m.AddProc(kInvoiceModule, 10, QStringLiteral("Faktury pro forma (osobne tabele i numeracja)"), CreateProformaTablesV10);
    m.AddProc(kInvoiceModule, 11, QStringLiteral("Faktury cykliczne (szablony i historia wystawień)"), CreateRecurringTablesV11);
    // The single step registered with AddRebuildProc, because on SQLite it recreates tables that
    // others refer to. With foreign keys switched on, dropping faktura_seria there would first
    // delete its rows and so cascade into the counters, losing the last numbers.
    m.AddRebuildProc(kInvoiceModule, 12, QStringLiteral("Numeracja dzienna faktur i pro form (dzień licznika)"), AddDailyNumberingV12);
    m.AddProc(kInvoiceModule, 13, QStringLiteral("Towary i usługi przypisane do serii numeracji faktur"), CreateSeriesProductTableV13);
    return true;
}

// The entry point for code that needs the invoice tables. It throws on a null connection and on
// the first module that fails, so a normal return means that each listed module reported success.
void EnsureInvoiceTables(TDbConnection* AConnection)
{
    (void)kInvoiceMigrationsRegistered;
    if (!AConnection)
        throw EArgumentNilException(QStringLiteral("Tworzenie tabel faktur wymaga połączenia z bazą danych."));
    // Repeats the registration, so the module is known here even if the static initializer has not
    // run it before; if it has, the call leaves the existing steps as they are.
    RegisterInvoiceMigrations();
    // The order follows the dependencies: the invoice tables refer to firma and kontrahent, and
    // step 2 relies on the draft document schema. A failure stops the loop with the migrator's own
    // message, and nothing here undoes the modules that were migrated before it.
    for (const char* module : {"Firmy", "Kontrahenci", "DokumentyRobocze", "Faktury"}) {
        QString error;
        if (!TDbMigrator::Global().MigrateModule(*AConnection, QString::fromLatin1(module), error))
            throw EInvoiceSchemaError(error);
    }
}
