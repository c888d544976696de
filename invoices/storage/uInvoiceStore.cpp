// Storage of one invoice: the header row of faktura, its fourteen child tables, the versioned save, the
// lookups, the calculation every save runs and the cash-method rule. The same mapping serves the working
// copies (the "_rob" tables) while the repository is in draft mode.

#include "invoices/storage/uInvoiceRepository.h"

#include "db/uDbIdList.h"
#include "db/uDbMigrations.h"
#include "db/uDbParams.h"
#include "db/uDbTransaction.h"
#include "db/uSessionUser.h"
#include "invoices/model/uInvoiceCalculator.h"
#include "invoices/storage/uVatCashMethod.h"
#include "platform/data/DbErrors.h"
#include "platform/data/DbQuery.h"
#include "platform/data/DbRow.h"
#include "platform/rtl/Format.h"
#include "users/uUsers.h"

#include <QHash>
#include <QRegularExpression>

namespace {

// Raised by Load, LoadMany and GetState alike. Each of them also checks the company, so an invoice
// that exists but belongs to another company gives this same message.
const QString kInvoiceMissing = QStringLiteral("Faktura o identyfikatorze %d nie istnieje w tej firmie.");

// The 73 header columns in the order of the INSERT and UPDATE statements.
const QStringList& HeaderColumns()
{
    // Built once, on the first call. A new column needs an entry here, a binding in
    // BindInvoiceHeader and a read in ReadInvoiceHeader, because both statements are generated
    // from this list. Two header columns are left out on purpose: id comes back from the insert,
    // and wersja is written only by the UPDATE in StoreInvoice.
    static const QStringList columns = QStringLiteral(
        "id_firma rodzaj_faktury stan id_faktura_seria numer numer_w_serii id_kontrahent data_wystawienia miejsce_wystawienia "
        "data_sprzedazy okres_od okres_do waluta kurs_waluty data_kursu numer_tabeli_kursu sposob_liczenia suma_netto suma_vat "
        "suma_brutto suma_vat_pln kwota_naleznosci metoda_kasowa samofakturowanie odwrotne_obciazenie podzielona_platnosc "
        "zwolnienie podstawa_zwolnienia nowe_srodki_transportu obowiazek_art_42_5 procedura_trojstronna procedura_marzy "
        "przyczyna_korekty typ_korekty okres_korekty poprawny_numer kwota_zaplaty_przed_korekta kurs_przed_korekta "
        "wartosc_zamowienia faktura_do_paragonu podmioty_powiazane zwrot_akcyzy warunki_dostawy kurs_umowny waluta_umowna "
        "podmiot_posredniczacy stan_zaplaty data_zaplaty forma_platnosci opis_innej_platnosci skonto_warunki skonto_wysokosc "
        "link_platnosci ipksef suma_obciazen suma_odliczen do_zaplaty do_rozliczenia stopka stopka_2 rejestr_pelna_nazwa krs "
        "regon bdo uwagi utworzyl data_utworzenia zmienil data_modyfikacji wystawil data_zatwierdzenia spoza_programu "
        "numer_ksef_spoza_programu")
                                          .split(u' ', Qt::SkipEmptyParts);
    return columns;
}

// The child tables in the order a save deletes them.
const QStringList& ChildTables()
{
    // Each table here has an id_faktura column, which is what lets DeleteChildren use one
    // statement shape for all of them. The contacts table hangs on the party rows instead and is
    // treated separately. The KSeF tables that ReadKsefInfo reads are not listed either, so saving
    // a draft again leaves their rows alone.
    static const QStringList tables = QStringLiteral(
        "faktura_podsumowanie faktura_wiersz faktura_podmiot faktura_korygowana faktura_zaliczka faktura_zaliczka_czesciowa "
        "faktura_zamowienie_wiersz faktura_dokument faktura_opis faktura_rozliczenie faktura_termin_platnosci faktura_zaplata "
        "faktura_rachunek faktura_nowy_srodek_transportu")
                                         .split(u' ', Qt::SkipEmptyParts);
    return tables;
}

// Splits a space-separated list into column names. Empty parts are dropped, so a doubled space
// where two literals meet does no harm. The text is read as Latin-1, which is enough for plain
// ASCII column names.
QStringList Columns(const char* AList)
{
    return QString::fromLatin1(AList).split(u' ', Qt::SkipEmptyParts);
}

// Every name here is also a parameter name, so the statement and the binder have to agree:
// id_faktura is set by WriteChildren and the rest by BindLineColumns.
const QStringList kLineColumns = Columns(
    "id_faktura nr_wiersza stan_przed id_faktura_wiersz_korygowany uu_id data_sprzedazy nazwa indeks gtin pkwiu cn pkob jednostka "
    "ilosc cena_netto cena_brutto rabat wartosc_netto wartosc_brutto kwota_vat stawka_vat stawka_oss zalacznik_15 kwota_akcyzy gtu "
    "procedura kurs_waluty id_towar");
// The same as the goods lines without seven columns: the corrected line, the sale date, the gross
// price, the discount, the gross value, the rate and the product. ReadLineColumns leaves the
// matching fields at their defaults when it reads an order line.
const QStringList kOrderLineColumns = Columns(
    "id_faktura nr_wiersza stan_przed uu_id nazwa indeks gtin pkwiu cn pkob jednostka ilosc cena_netto wartosc_netto kwota_vat "
    "stawka_vat stawka_oss zalacznik_15 kwota_akcyzy gtu procedura");
// id_faktura is set by WriteChildren and the remaining names by BindPartyColumns. ReadPartyColumns
// reads them back except for kolejnosc, which only orders the query, and jst and gv, which are
// worked out again from the third parties on each write.
const QStringList kPartyInsertColumns = Columns(
    "id_faktura rodzaj kolejnosc id_kontrahent rola opis_roli udzial id_nabywcy nazwa rodzaj_identyfikatora kraj_identyfikatora "
    "identyfikator_podatkowy prefiks_podatnika eori kod_kraju adres_linia1 adres_linia2 gln ma_adres_koresp koresp_kod_kraju "
    "koresp_adres_linia1 koresp_adres_linia2 koresp_gln numer_klienta jst gv status_podatnika rola_upowaznionego");

// Drops the time of day but lets 0 through untouched, because 0 stands for "no date" in the model.
// For example, 12 March 14:30 becomes 12 March 00:00.
TDateTime DatePart(TDateTime AValue)
{
    return AValue == 0 ? TDateTime(0) : DateOf(AValue);
}

// For business dates such as the issue date or a due date, where only the day counts. Timestamps
// such as data_utworzenia go through SetParamDate directly and keep their time.
void SetDatePart(TDbQuery& Q, const QString& AName, TDateTime AValue)
{
    SetParamDate(Q, AName, DatePart(AValue));
}

// With ANullIfZero a zero amount is stored as NULL. Leave it false where a real zero must be told
// apart from "not given", as with the invoice totals.
void SetMoney(TDbQuery& Q, const QString& AName, Currency AValue, bool ANullIfZero = false)
{
    SetParamCurrency(Q, AName, AValue, ANullIfZero);
}

// Texts: empty or only spaces is NULL.
void SetText(TDbQuery& Q, const QString& AName, const QString& AValue)
{
    SetParamNonBlankText(Q, AName, AValue);
}

// The same blank-to-NULL rule as SetText, with the last argument set for the long columns: the two
// footers and the notes.
void SetLongText(TDbQuery& Q, const QString& AName, const QString& AValue)
{
    SetParamNonBlankText(Q, AName, AValue, true);
}

// The messages of the constraints a save does not check beforehand: the user reads which field is wrong.
bool RegisterInvoiceConstraintMessages()
{
    // Two kinds of key share this table. Names with ck_ or uq_ are constraints the engine reports
    // by name. Names of the form table.column stand for NOT NULL rules, which
    // InvoiceConstraintMessage puts together from the error text. The key must match exactly, and
    // for NOT NULL rules it names the real table, not its "_rob" twin.
    const struct {
        const char* Name;
        const char* Message;
    } messages[] = {
        {"ck_faktura_zwolnienie", "Faktura: przy zwolnieniu z VAT podaj podstawę zwolnienia."},
        {"ck_faktura_okres", "Faktura: okres sprzedaży wymaga obu dat (od i do, w tej kolejności) i wyklucza datę sprzedaży."},
        {"ck_faktura_numer", "Faktura: wystawiona faktura musi mieć numer."},
        {"uq_faktura_firma_numer", "Faktura: numer faktury jest już użyty w tej firmie."},
        {"ck_faktura_wiersz_stawka", "Pozycja faktury: nieznana stawka VAT."},
        {"ck_faktura_wiersz_numer", "Pozycja faktury: numer pozycji musi być większy od zera."},
        {"ck_faktura_wiersz_gtu", "Pozycja faktury: nieznany kod GTU."},
        {"ck_faktura_wiersz_procedura", "Pozycja faktury: nieznany kod procedury."},
        {"uq_faktura_wiersz_numer", "Pozycja faktury: numer pozycji powtarza się na fakturze."},
        {"ck_faktura_zamowienie_wiersz_stawka", "Pozycja zamówienia: nieznana stawka VAT."},
        {"uq_faktura_zamowienie_wiersz_numer", "Pozycja zamówienia: numer pozycji powtarza się na fakturze."},
        {"uq_faktura_podmiot_kolejnosc", "Podmiot faktury: dwa podmioty tego samego rodzaju mają tę samą pozycję."},
        {"ck_faktura_podmiot_udzial", "Podmiot faktury: udział musi mieścić się w granicach od 0 do 100%."},
        {"ck_faktura_podmiot_kontakt_kolejnosc", "Podmiot faktury: można podać najwyżej trzy kontakty (e-mail, telefon)."},
        {"ck_faktura_zaliczka_numer", "Faktura zaliczkowa: podaj numer faktury albo jej numer KSeF."},
        {"ck_faktura_dokument_dane", "Dokument powiązany z fakturą: podaj numer albo datę dokumentu."},
        {"ck_faktura_termin_platnosci_dane", "Termin płatności: podaj datę albo ilość, jednostkę i zdarzenie początkowe."},
        {"faktura.data_wystawienia", "Faktura: podaj datę wystawienia."},
        {"faktura_korygowana.numer", "Faktura korygowana: podaj numer korygowanej faktury."},
        {"faktura_korygowana.data_wystawienia", "Faktura korygowana: podaj datę wystawienia korygowanej faktury."},
        {"faktura_zaliczka_czesciowa.data_zaplaty", "Zaliczka częściowa: podaj datę zapłaty."},
        {"faktura_opis.klucz", "Dodatkowy opis faktury: podaj nazwę (klucz) opisu."},
        {"faktura_opis.wartosc", "Dodatkowy opis faktury: podaj wartość opisu."},
        {"faktura_rozliczenie.powod", "Rozliczenie faktury: podaj powód obciążenia albo odliczenia."},
        {"faktura_zaplata.data_zaplaty", "Zapłata na fakturze: podaj datę zapłaty."},
        {"faktura_rachunek.numer", "Rachunek bankowy faktury: podaj numer rachunku."},
        {"faktura_nowy_srodek_transportu.data_dopuszczenia", "Nowy środek transportu: podaj datę dopuszczenia do użytku."},
        {"faktura_nowy_srodek_transportu.przebieg_lub_godziny", "Nowy środek transportu: podaj przebieg albo liczbę godzin."},
    };
    for (const auto& m : messages)
        RegisterDbConstraintMessage(QString::fromLatin1(m.Name), QString::fromUtf8(m.Message));
    // The result carries no information. It exists so that the call can initialise a constant
    // below.
    return true;
}

// Runs the registration during static initialisation, before any save can fail. The constant
// itself is not read anywhere in this file.
const bool kInvoiceConstraintMessages = RegisterInvoiceConstraintMessages();

// The Polish message of a constraint the save broke. The engines do not name a NOT NULL rule: its
// "table.column" is taken from the engine's text (a working twin counts as its table).
QString InvoiceConstraintMessage(const EDatabaseError& AError)
{
    // A constraint name supplied by the engine wins. The text is searched only for a NOT NULL
    // failure without a name, so other nameless errors end up with the engine's own message at the
    // return below.
    QString constraint = AError.ConstraintName();
    if (constraint.isEmpty() && AError.Kind() == TDbErrorKind::NotNull) {
        // Captures table, then column. "NOT NULL constraint failed: faktura_rob.data_wystawienia"
        // gives faktura_rob and data_wystawienia, which join to faktura_rob.data_wystawienia and,
        // after the replacement below, to the registered key faktura.data_wystawienia.
        static const QRegularExpression sqliteRe(QStringLiteral("NOT NULL constraint failed: (\\w+)\\.(\\w+)"));
        // Here the column comes first and the table second, so the captures are swapped when they
        // are joined. The optional group swallows a database and schema prefix: from table
        // 'baza.dbo.faktura' only faktura is captured.
        static const QRegularExpression serverRe(QStringLiteral("column '(\\w+)', table '(?:[^']*\\.)?(\\w+)'"));
        auto m = sqliteRe.match(AError.EngineText());
        if (m.hasMatch())
            constraint = m.captured(1) + u'.' + m.captured(2);
        else if ((m = serverRe.match(AError.EngineText())).hasMatch())
            constraint = m.captured(2) + u'.' + m.captured(1);
        // The dot is part of the search text, so only a "_rob" at the end of the table name is
        // removed and a column name cannot be damaged.
        if (constraint.contains(QLatin1String("_rob.")))
            constraint.replace(QLatin1String("_rob."), QLatin1String("."));
    }
    // Without a constraint to look up, the user gets the text of the error itself.
    return constraint.isEmpty() ? AError.Message() : DbErrorMessage(AError.Kind(), constraint);
}

} // namespace

// Builds the SET list of the UPDATE, giving "id_firma = :id_firma, rodzaj_faktury =
// :rodzaj_faktury, ...". Parameters are named after their columns, so BindInvoiceHeader fills this
// statement and the INSERT alike. The version is not part of it; StoreInvoice appends that
// assignment itself.
QString TInvoiceRepository::HeaderAssignments()
{
    QStringList pairs;
    for (const QString& c : HeaderColumns())
        pairs << c + QStringLiteral(" = :") + c;
    return pairs.join(QStringLiteral(", "));
}

namespace {

// One of ARights on "INVOICES" for the session user as stored now; nobody signed in holds no right.
void RequireInvoicesRight(std::initializer_list<TUserPermission> ARights, TUserPermission AShown)
{
    RequireSessionRight(QStringLiteral("INVOICES"), ARights, NoPermissionMessage(AShown));
}

} // namespace

// Either right is enough, so a user who may only add invoices can also save a draft again. The
// second argument just chooses which right the refusal message names.
void TInvoiceRepository::RequireEditRight()
{
    RequireInvoicesRight({upAdd, upEdit}, upEdit);
}

void TInvoiceRepository::RequireSettingsRight()
{
    // The invoice list hands its edit right (add or edit) to its settings windows.
    RequireInvoicesRight({upAdd, upEdit}, upEdit);
}

void TInvoiceRepository::RequireDeleteRight()
{
    RequireInvoicesRight({upDelete}, upDelete);
}

// Asks the same question as RequireDeleteRight but answers with a bool instead of raising, for
// callers that only want to know.
bool TInvoiceRepository::MayDelete()
{
    return SessionHasRight(QStringLiteral("INVOICES"), upDelete);
}

// ---- header ---------------------------------------------------------------------------------------------

void TInvoiceRepository::BindInvoiceHeader(TDbQuery& Q, const TInvoice& A)
{
    // Serves both the INSERT and the UPDATE, so every name in HeaderColumns needs a binding here.
    // The flag keeps a correction's reason and type off other kinds of invoice, whatever the model
    // still holds.
    const bool correction = IsCorrectionKind(A.Kind);
    SetParamInt(Q, QStringLiteral("id_firma"), FCompanyId);
    SetParamText(Q, QStringLiteral("rodzaj_faktury"), InvoiceKindCode(A.Kind));
    SetParamInt(Q, QStringLiteral("stan"), InvoiceStateToDb(A.State));
    // In the model a zero id means "none". It is written as NULL so that it cannot be taken for a
    // reference to a row 0; the contractor below follows the same rule.
    SetParamInt(Q, QStringLiteral("id_faktura_seria"), A.SeriesId, true);
    SetText(Q, QStringLiteral("numer"), A.Number);
    SetParamInt(Q, QStringLiteral("numer_w_serii"), A.NumberInSeries, true);
    SetParamInt(Q, QStringLiteral("id_kontrahent"), A.ContractorId, true);
    SetDatePart(Q, QStringLiteral("data_wystawienia"), A.IssueDate);
    SetText(Q, QStringLiteral("miejsce_wystawienia"), A.IssuePlace);
    SetDatePart(Q, QStringLiteral("data_sprzedazy"), A.SaleDate);
    SetDatePart(Q, QStringLiteral("okres_od"), A.PeriodFrom);
    SetDatePart(Q, QStringLiteral("okres_do"), A.PeriodTo);
    // Stored trimmed and in capitals, so " eur" is kept as EUR.
    SetText(Q, QStringLiteral("waluta"), A.CurrencyCode.trimmed().toUpper());
    SetParamFloat(Q, QStringLiteral("kurs_waluty"), A.ExchangeRate, true);
    SetDatePart(Q, QStringLiteral("data_kursu"), A.ExchangeRateDate);
    SetText(Q, QStringLiteral("numer_tabeli_kursu"), A.ExchangeTableNo);
    SetParamInt(Q, QStringLiteral("sposob_liczenia"), CalculationToDb(A.Calculation));
    SetMoney(Q, QStringLiteral("suma_netto"), A.TotalNet);
    SetMoney(Q, QStringLiteral("suma_vat"), A.TotalVat);
    SetMoney(Q, QStringLiteral("suma_brutto"), A.TotalGross);
    // On an invoice in the home currency a zero here means there is no separate PLN amount, hence
    // NULL. In a foreign currency a zero is a real result, for example when nothing on the invoice
    // carries tax, and is stored as 0.
    SetMoney(Q, QStringLiteral("suma_vat_pln"), A.TotalVatPln, !A.IsForeignCurrency());
    SetMoney(Q, QStringLiteral("kwota_naleznosci"), A.AmountDue);
    SetParamBool(Q, QStringLiteral("metoda_kasowa"), A.CashMethod);
    SetParamBool(Q, QStringLiteral("samofakturowanie"), A.SelfBilling);
    SetParamBool(Q, QStringLiteral("odwrotne_obciazenie"), A.ReverseCharge);
    SetParamBool(Q, QStringLiteral("podzielona_platnosc"), A.SplitPayment);
    SetParamInt(Q, QStringLiteral("zwolnienie"), ExemptionToDb(A.Exemption));
    // The text goes in only together with a basis. Text left in the model after the exemption was
    // switched off is stored as NULL.
    SetText(Q, QStringLiteral("podstawa_zwolnienia"), A.Exemption != TExemptionBasis::ebNone ? A.ExemptionText : QString());
    SetParamBool(Q, QStringLiteral("nowe_srodki_transportu"), A.NewVehiclesFlag);
    SetParamBool(Q, QStringLiteral("obowiazek_art_42_5"), A.Art42Section5);
    SetParamBool(Q, QStringLiteral("procedura_trojstronna"), A.TriangularProcedure);
    SetParamInt(Q, QStringLiteral("procedura_marzy"), MarginToDb(A.Margin));
    SetText(Q, QStringLiteral("przyczyna_korekty"), correction ? A.CorrectionReason : QString());
    // An invoice that is not a correction passes 0, which the last argument turns into NULL.
    SetParamInt(Q, QStringLiteral("typ_korekty"), correction ? CorrectionTypeToDb(A.CorrectionType) : 0, true);
    SetText(Q, QStringLiteral("okres_korekty"), A.CorrectionPeriod);
    SetText(Q, QStringLiteral("poprawny_numer"), A.CorrectedNumber);
    SetMoney(Q, QStringLiteral("kwota_zaplaty_przed_korekta"), A.AmountBeforeCorrection, true);
    SetParamFloat(Q, QStringLiteral("kurs_przed_korekta"), A.RateBeforeCorrection, true);
    SetMoney(Q, QStringLiteral("wartosc_zamowienia"), A.OrderValue, true);
    SetParamBool(Q, QStringLiteral("faktura_do_paragonu"), A.ReceiptInvoice);
    SetParamBool(Q, QStringLiteral("podmioty_powiazane"), A.RelatedParties);
    SetParamBool(Q, QStringLiteral("zwrot_akcyzy"), A.ExciseRefund);
    SetText(Q, QStringLiteral("warunki_dostawy"), A.DeliveryTerms);
    SetParamFloat(Q, QStringLiteral("kurs_umowny"), A.ContractRate, true);
    SetText(Q, QStringLiteral("waluta_umowna"), A.ContractCurrency);
    SetParamBool(Q, QStringLiteral("podmiot_posredniczacy"), A.Intermediary);
    SetParamInt(Q, QStringLiteral("stan_zaplaty"), static_cast<int>(A.PaymentStatus));
    SetDatePart(Q, QStringLiteral("data_zaplaty"), A.PaymentDate);
    SetParamInt(Q, QStringLiteral("forma_platnosci"), PaymentFormToDb(A.PaymentForm), true);
    SetText(Q, QStringLiteral("opis_innej_platnosci"), A.OtherPaymentDescription);
    SetText(Q, QStringLiteral("skonto_warunki"), A.DiscountTerms);
    SetText(Q, QStringLiteral("skonto_wysokosc"), A.DiscountAmount);
    SetText(Q, QStringLiteral("link_platnosci"), A.PaymentLink);
    SetText(Q, QStringLiteral("ipksef"), A.Ipksef);
    // Both totals are added up from the settlement rows at the moment of writing, so the header
    // cannot disagree with faktura_rozliczenie. ReadInvoiceHeader does not read them back: the
    // rows are the source.
    SetMoney(Q, QStringLiteral("suma_obciazen"), SettlementTotal(A.Settlements, TSettlementEntryKind::sekCharge), true);
    SetMoney(Q, QStringLiteral("suma_odliczen"), SettlementTotal(A.Settlements, TSettlementEntryKind::sekDeduction), true);
    SetMoney(Q, QStringLiteral("do_zaplaty"), A.ToPay, true);
    SetMoney(Q, QStringLiteral("do_rozliczenia"), A.ToSettle, true);
    SetLongText(Q, QStringLiteral("stopka"), A.Footer);
    SetLongText(Q, QStringLiteral("stopka_2"), A.Footer2);
    SetText(Q, QStringLiteral("rejestr_pelna_nazwa"), A.RegistryFullName);
    SetText(Q, QStringLiteral("krs"), A.Krs);
    SetText(Q, QStringLiteral("regon"), A.Regon);
    SetText(Q, QStringLiteral("bdo"), A.Bdo);
    SetLongText(Q, QStringLiteral("uwagi"), A.Notes);
    // The UPDATE writes the author and creation time too. StoreInvoice sets them only for a new
    // invoice, so the caller must save a draft with the values it was loaded with, or they are
    // overwritten.
    SetText(Q, QStringLiteral("utworzyl"), A.CreatedBy);
    SetParamDate(Q, QStringLiteral("data_utworzenia"), A.CreatedAt);
    SetText(Q, QStringLiteral("zmienil"), A.ModifiedBy);
    SetParamDate(Q, QStringLiteral("data_modyfikacji"), A.ModifiedAt);
    SetText(Q, QStringLiteral("wystawil"), A.IssuedBy);
    SetParamDate(Q, QStringLiteral("data_zatwierdzenia"), A.IssuedAt);
    // Two flags are packed into one column: 0 is an invoice of this program, 1 an external one, 2
    // an external one that came from KSeF. ExternalFromKsef without External is therefore stored
    // as 0 and lost on the next read.
    SetParamInt(Q, QStringLiteral("spoza_programu"), A.External ? (A.ExternalFromKsef ? 2 : 1) : 0);
    // Upper case matters here, because FindByKsefNumber converts its argument to upper case before
    // comparing.
    SetText(Q, QStringLiteral("numer_ksef_spoza_programu"), A.External ? A.ExternalKsefNumber.trimmed().toUpper() : QString());
    // Not a column of the list but the key in the WHERE clause of the UPDATE.
    SetParamInt(Q, QStringLiteral("id"), A.Id);
}

// The reverse of BindInvoiceHeader for one row of a SELECT *. It fills the header fields only; the
// child lists stay as they are until ReadChildren runs. Q must already stand on a row.
void TInvoiceRepository::ReadInvoiceHeader(const TDbQuery& Q, TInvoice& A)
{
    const TDbRow QRow(Q);
    A.Id = QRow.Int("id");
    // Kept with the invoice from load to save: StoreInvoice compares it with the stored value to
    // notice that someone else saved in between.
    A.Version = QRow.Int("wersja");
    A.CompanyId = QRow.Int("id_firma");
    A.Kind = InvoiceKindFromCode(QRow.Text("rodzaj_faktury"));
    A.State = InvoiceStateFromDb(QRow.Int("stan"));
    A.SeriesId = QRow.Int("id_faktura_seria");
    A.Number = QRow.Text("numer");
    A.NumberInSeries = QRow.Int("numer_w_serii");
    A.ContractorId = QRow.Int("id_kontrahent");
    A.IssueDate = QRow.DateTime("data_wystawienia");
    A.IssuePlace = QRow.Text("miejsce_wystawienia");
    A.SaleDate = QRow.DateTime("data_sprzedazy");
    A.PeriodFrom = QRow.DateTime("okres_od");
    A.PeriodTo = QRow.DateTime("okres_do");
    A.CurrencyCode = QRow.Text("waluta");
    A.ExchangeRate = TInvoiceRepository::ReadDouble(QRow.Field("kurs_waluty"));
    A.ExchangeRateDate = QRow.DateTime("data_kursu");
    A.ExchangeTableNo = QRow.Text("numer_tabeli_kursu");
    A.Calculation = CalculationFromDb(QRow.Int("sposob_liczenia"));
    A.TotalNet = TInvoiceRepository::ReadCurrency(QRow.Field("suma_netto"));
    A.TotalVat = TInvoiceRepository::ReadCurrency(QRow.Field("suma_vat"));
    A.TotalGross = TInvoiceRepository::ReadCurrency(QRow.Field("suma_brutto"));
    A.TotalVatPln = TInvoiceRepository::ReadCurrency(QRow.Field("suma_vat_pln"));
    A.AmountDue = TInvoiceRepository::ReadCurrency(QRow.Field("kwota_naleznosci"));
    A.CashMethod = QRow.Bool("metoda_kasowa");
    A.SelfBilling = QRow.Bool("samofakturowanie");
    A.ReverseCharge = QRow.Bool("odwrotne_obciazenie");
    A.SplitPayment = QRow.Bool("podzielona_platnosc");
    A.Exemption = static_cast<TExemptionBasis>(QRow.Int("zwolnienie"));
    A.ExemptionText = QRow.Text("podstawa_zwolnienia");
    A.NewVehiclesFlag = QRow.Bool("nowe_srodki_transportu");
    A.Art42Section5 = QRow.Bool("obowiazek_art_42_5");
    A.TriangularProcedure = QRow.Bool("procedura_trojstronna");
    A.Margin = static_cast<TMarginProcedure>(QRow.Int("procedura_marzy"));
    A.CorrectionReason = QRow.Text("przyczyna_korekty");
    A.CorrectionType = CorrectionTypeFromDb(QRow.Int("typ_korekty"));
    A.CorrectionPeriod = QRow.Text("okres_korekty");
    A.CorrectedNumber = QRow.Text("poprawny_numer");
    A.AmountBeforeCorrection = TInvoiceRepository::ReadCurrency(QRow.Field("kwota_zaplaty_przed_korekta"));
    A.RateBeforeCorrection = TInvoiceRepository::ReadDouble(QRow.Field("kurs_przed_korekta"));
    A.OrderValue = TInvoiceRepository::ReadCurrency(QRow.Field("wartosc_zamowienia"));
    A.ReceiptInvoice = QRow.Bool("faktura_do_paragonu");
    A.RelatedParties = QRow.Bool("podmioty_powiazane");
    A.ExciseRefund = QRow.Bool("zwrot_akcyzy");
    A.DeliveryTerms = QRow.Text("warunki_dostawy");
    A.ContractRate = TInvoiceRepository::ReadDouble(QRow.Field("kurs_umowny"));
    A.ContractCurrency = QRow.Text("waluta_umowna");
    A.Intermediary = QRow.Bool("podmiot_posredniczacy");
    A.PaymentStatus = static_cast<TPaymentStatus>(QRow.Int("stan_zaplaty"));
    A.PaymentDate = QRow.DateTime("data_zaplaty");
    A.PaymentForm = PaymentFormFromDb(QRow.Int("forma_platnosci"));
    A.OtherPaymentDescription = QRow.Text("opis_innej_platnosci");
    A.DiscountTerms = QRow.Text("skonto_warunki");
    A.DiscountAmount = QRow.Text("skonto_wysokosc");
    A.PaymentLink = QRow.Text("link_platnosci");
    A.Ipksef = QRow.Text("ipksef");
    A.ToPay = TInvoiceRepository::ReadCurrency(QRow.Field("do_zaplaty"));
    A.ToSettle = TInvoiceRepository::ReadCurrency(QRow.Field("do_rozliczenia"));
    A.Footer = QRow.Text("stopka");
    A.Footer2 = QRow.Text("stopka_2");
    A.RegistryFullName = QRow.Text("rejestr_pelna_nazwa");
    A.Krs = QRow.Text("krs");
    A.Regon = QRow.Text("regon");
    A.Bdo = QRow.Text("bdo");
    A.Notes = QRow.Text("uwagi");
    A.CreatedBy = QRow.Text("utworzyl");
    A.CreatedAt = QRow.DateTime("data_utworzenia");
    A.ModifiedBy = QRow.Text("zmienil");
    A.ModifiedAt = QRow.DateTime("data_modyfikacji");
    A.IssuedBy = QRow.Text("wystawil");
    A.IssuedAt = QRow.DateTime("data_zatwierdzenia");
    // Unpacks the code written by BindInvoiceHeader: 0 gives neither flag, 1 gives External alone,
    // 2 gives both.
    const int external = QRow.Int("spoza_programu");
    A.External = external != 0;
    A.ExternalFromKsef = external == 2;
    A.ExternalKsefNumber = QRow.Text("numer_ksef_spoza_programu");
}

// ---- rows shared with the pro formas ----------------------------------------------------------------------

void TInvoiceRepository::BindLineColumns(TDbQuery& Q, const TInvoiceLine& L, bool AGrossNullIfZero)
{
    // One binder for goods lines and order lines. It sets every goods column even though the
    // order-line statement has fewer parameters, so it relies on the SetParam helpers accepting a
    // name the statement does not contain. The owner's id is not set here; the caller binds it,
    // since the owner differs between tables.
    SetParamInt(Q, QStringLiteral("nr_wiersza"), L.LineNo);
    SetParamBool(Q, QStringLiteral("stan_przed"), L.Before);
    SetParamInt(Q, QStringLiteral("id_faktura_wiersz_korygowany"), L.CorrectedLineId, true);
    SetText(Q, QStringLiteral("uu_id"), L.UuId);
    SetDatePart(Q, QStringLiteral("data_sprzedazy"), L.SaleDate);
    SetText(Q, QStringLiteral("nazwa"), L.Name);
    SetText(Q, QStringLiteral("indeks"), L.Index);
    SetText(Q, QStringLiteral("gtin"), L.Gtin);
    SetText(Q, QStringLiteral("pkwiu"), L.Pkwiu);
    SetText(Q, QStringLiteral("cn"), L.Cn);
    SetText(Q, QStringLiteral("pkob"), L.Pkob);
    SetText(Q, QStringLiteral("jednostka"), L.UnitName);
    SetParamFloat(Q, QStringLiteral("ilosc"), L.Quantity);
    SetParamFloat(Q, QStringLiteral("cena_netto"), L.NetPrice);
    SetParamFloat(Q, QStringLiteral("cena_brutto"), L.GrossPrice, true);
    SetParamFloat(Q, QStringLiteral("rabat"), L.Discount, true);
    SetMoney(Q, QStringLiteral("wartosc_netto"), L.NetValue);
    // WriteChildren passes true for an invoice calculated from net prices. A zero gross value then
    // means "not given" and becomes NULL, while under the other ways of calculating a zero is kept
    // as an amount.
    SetMoney(Q, QStringLiteral("wartosc_brutto"), L.GrossValue, AGrossNullIfZero);
    SetMoney(Q, QStringLiteral("kwota_vat"), L.VatAmount, true);
    SetText(Q, QStringLiteral("stawka_vat"), L.VatRate);
    SetParamFloat(Q, QStringLiteral("stawka_oss"), L.OssRate, true);
    SetParamBool(Q, QStringLiteral("zalacznik_15"), L.Annex15);
    SetMoney(Q, QStringLiteral("kwota_akcyzy"), L.ExciseAmount, true);
    SetText(Q, QStringLiteral("gtu"), L.Gtu);
    SetText(Q, QStringLiteral("procedura"), L.ProcedureCode);
    SetParamFloat(Q, QStringLiteral("kurs_waluty"), L.ExchangeRate, true);
    SetParamInt(Q, QStringLiteral("id_towar"), L.ProductId, true);
}

// Binds one party except for its owner's id. The position and the two marks come from the caller
// because they depend on the other parties of the invoice and cannot be told from this entry
// alone.
void TInvoiceRepository::BindPartyColumns(TDbQuery& Q, const TInvoicePartyEntry& E, int APosition, int AJst, int AGv)
{
    const TInvoiceParty& P = E.Party;
    const bool third = E.Kind == TInvoicePartyKind::ipkThirdParty;
    SetParamInt(Q, QStringLiteral("rodzaj"), PartyKindToDb(E.Kind));
    SetParamInt(Q, QStringLiteral("kolejnosc"), APosition);
    SetParamInt(Q, QStringLiteral("id_kontrahent"), P.ContractorId, true);
    // Only a third party has a role. For the other kinds the column must be NULL, which
    // ReadPartyColumns takes as "leave the default role"; a stored number would be decoded as a
    // role.
    if (third)
        SetParamInt(Q, QStringLiteral("rola"), PartyRoleToDb(P.Role));
    else
        SetParamNull(Q, QStringLiteral("rola"), TFieldType::Integer);
    // The free description belongs to the "other" role alone, so text left over from an earlier
    // choice of role is not stored.
    SetText(Q, QStringLiteral("opis_roli"), third && P.Role == TPartyRole::rlOther ? P.OtherRoleDescription : QString());
    // HasShare separates a share of 0% from no share at all: the first is stored as 0, the second
    // as NULL, and reading restores the flag from that difference.
    if (third && P.HasShare)
        SetParamFloat(Q, QStringLiteral("udzial"), P.Share);
    else
        SetParamNull(Q, QStringLiteral("udzial"), TFieldType::Float);
    SetText(Q, QStringLiteral("id_nabywcy"), P.BuyerKey);
    SetText(Q, QStringLiteral("nazwa"), P.Name);
    SetParamInt(Q, QStringLiteral("rodzaj_identyfikatora"), TaxIdTypeToDb(P.TaxIdType));
    SetText(Q, QStringLiteral("kraj_identyfikatora"), P.TaxIdCountry);
    SetText(Q, QStringLiteral("identyfikator_podatkowy"), P.TaxId);
    SetText(Q, QStringLiteral("prefiks_podatnika"), E.TaxpayerPrefix);
    SetText(Q, QStringLiteral("eori"), P.Eori);
    SetText(Q, QStringLiteral("kod_kraju"), P.Address.CountryCode);
    SetText(Q, QStringLiteral("adres_linia1"), P.Address.Line1);
    SetText(Q, QStringLiteral("adres_linia2"), P.Address.Line2);
    SetText(Q, QStringLiteral("gln"), P.Address.Gln);
    SetParamBool(Q, QStringLiteral("ma_adres_koresp"), P.HasCorrespondenceAddress);
    SetText(Q, QStringLiteral("koresp_kod_kraju"), P.CorrespondenceAddress.CountryCode);
    SetText(Q, QStringLiteral("koresp_adres_linia1"), P.CorrespondenceAddress.Line1);
    SetText(Q, QStringLiteral("koresp_adres_linia2"), P.CorrespondenceAddress.Line2);
    SetText(Q, QStringLiteral("koresp_gln"), P.CorrespondenceAddress.Gln);
    SetText(Q, QStringLiteral("numer_klienta"), P.CustomerNo);
    SetParamInt(Q, QStringLiteral("jst"), AJst);
    SetParamInt(Q, QStringLiteral("gv"), AGv);
    SetParamInt(Q, QStringLiteral("status_podatnika"), E.TaxpayerStatus, true);
    SetParamInt(Q, QStringLiteral("rola_upowaznionego"), E.AuthorizedRole, true);
}

// ---- children ---------------------------------------------------------------------------------------------

void TInvoiceRepository::DeleteChildren(int AInvoiceId)
{
    // Each statement takes the invoice id as its single parameter. CachedQuery is keyed by the SQL
    // text, so the same statements serve one save after another.
    const auto run = [&](const QString& ASql) {
        TDbQuery& q = CachedQuery(ASql);
        SetParamInt(q, QStringLiteral("id_faktura"), AInvoiceId);
        q.ExecSQL();
    };
    // The working copies need their contacts removed explicitly. This has to come before the loop,
    // because the subquery finds the contacts through the party rows, and once those are gone
    // nothing would match.
    if (FDraftId != 0)
        run(QStringLiteral("DELETE FROM ") + TableName(QStringLiteral("faktura_podmiot_kontakt"))
            + QStringLiteral(" WHERE id_faktura_podmiot IN (SELECT id FROM ") + TableName(QStringLiteral("faktura_podmiot"))
            + QStringLiteral(" WHERE id_faktura = :id_faktura)"));
    for (const QString& t : ChildTables())
        run(QStringLiteral("DELETE FROM ") + TableName(t) + QStringLiteral(" WHERE id_faktura = :id_faktura"));
}

// Inserts all child rows of an invoice whose header is already stored, so A.Id must be set. It
// does not look for existing rows: StoreInvoice calls DeleteChildren first when the invoice is not
// new, and without that every row would be doubled or break a unique rule. It opens no transaction
// of its own and counts on the caller's.
void TInvoiceRepository::WriteChildren(const TInvoice& A)
{
    const int id = A.Id;
    const bool foreign = A.IsForeignCurrency();
    const auto setId = [id](TDbQuery& Q) { SetParamInt(Q, QStringLiteral("id_faktura"), id); };

    for (const TInvoiceSummaryItem& s : A.Summary) {
        // Separates "no tax in this category" from "tax of zero". A category without tax gets NULL
        // in both tax columns, while one with tax keeps a 0. The PLN amount follows the rule of
        // the header: a zero is NULL unless the invoice is in a foreign currency.
        const bool tax = VatCategoryHasTax(s.Category);
        InsertRow(QStringLiteral("faktura_podsumowanie"), Columns("id_faktura kategoria netto podatek podatek_pln"), [&](TDbQuery& Q) {
            setId(Q);
            SetParamText(Q, QStringLiteral("kategoria"), VatCategoryCode(s.Category));
            SetMoney(Q, QStringLiteral("netto"), s.Net);
            if (tax) {
                SetMoney(Q, QStringLiteral("podatek"), s.Vat);
                SetMoney(Q, QStringLiteral("podatek_pln"), s.VatPln, !foreign);
            } else {
                SetParamNull(Q, QStringLiteral("podatek"), TFieldType::Bcd);
                SetParamNull(Q, QStringLiteral("podatek_pln"), TFieldType::Bcd);
            }
        });
    }

    // Shared by both line tables, so goods and order lines are bound alike. The table name and
    // column list given to InsertRow decide which of the bound values reach the row.
    const auto bindGoods = [&](TDbQuery& Q, const TInvoiceLine& L) {
        setId(Q);
        BindLineColumns(Q, L, A.Calculation == TInvoiceCalculation::icNet);
    };
    for (const TInvoiceLine& L : A.Lines)
        InsertRow(QStringLiteral("faktura_wiersz"), kLineColumns, [&](TDbQuery& Q) { bindGoods(Q, L); });
    for (const TInvoiceLine& L : A.OrderLines)
        InsertRow(QStringLiteral("faktura_zamowienie_wiersz"), kOrderLineColumns, [&](TDbQuery& Q) { bindGoods(Q, L); });

    // Parties: a position per kind, the JST and VAT-group marks on buyer rows.
    const TInvoiceParties parties = A.GetParties();
    // The marks are derived from the third parties on every write and put on buyer rows, with 0 on
    // all other rows. Removing the third party with the matching role therefore clears the buyer's
    // mark at the next save.
    const int jst = HasThirdPartyRole(parties, TPartyRole::rlJstRecipient) ? 1 : 0;
    const int gv = HasThirdPartyRole(parties, TPartyRole::rlVatGroupRecipient) ? 1 : 0;
    QHash<int, int> perKind;
    for (const TInvoicePartyEntry& E : A.Parties) {
        const TInvoiceParty& P = E.Party;
        const bool buyer = E.Kind == TInvoicePartyKind::ipkBuyer;
        // Positions start at 0 and run separately for each kind, since a missing key counts as 0.
        // A buyer followed by two third parties gets 0, then 0 and 1. The other child tables count
        // from 1.
        const int position = perKind[static_cast<int>(E.Kind)]++;
        // The new row's id is needed at once, because the contacts refer to the party and not to
        // the invoice.
        const int partyId = InsertRowReturningId(QStringLiteral("faktura_podmiot"), kPartyInsertColumns, [&](TDbQuery& Q) {
            setId(Q);
            BindPartyColumns(Q, E, position, buyer ? jst : 0, buyer ? gv : 0);
        });
        int contact = 0;
        for (const TPartyContact& C : P.Contacts) {
            if (IsContactEmpty(C))
                continue;
            // Counted after the empty contacts are skipped, so the numbers have no gaps: with the
            // middle one of three empty, the others get 1 and 2. The schema limits how high this
            // number may go, and blank entries do not use up that limit.
            const int position1 = ++contact;
            InsertRow(QStringLiteral("faktura_podmiot_kontakt"), Columns("id_faktura_podmiot kolejnosc email telefon"), [&](TDbQuery& Q) {
                SetParamInt(Q, QStringLiteral("id_faktura_podmiot"), partyId);
                SetParamInt(Q, QStringLiteral("kolejnosc"), position1);
                SetText(Q, QStringLiteral("email"), C.Email);
                SetText(Q, QStringLiteral("telefon"), C.Phone);
            });
        }
    }

    int n = 0;
    for (const TInvoiceCorrectedRef& R : A.Corrected) {
        // The position keeps the order of the list, because ReadChildren sorts by it. The lists
        // below work the same way, some of them with a counter per kind.
        const int k = ++n;
        InsertRow(QStringLiteral("faktura_korygowana"), Columns("id_faktura kolejnosc id_faktura_korygowana numer data_wystawienia numer_ksef"),
                  [&](TDbQuery& Q) {
                      setId(Q);
                      SetParamInt(Q, QStringLiteral("kolejnosc"), k);
                      // A zero id becomes NULL: the corrected invoice need not be stored in this
                      // database and is then described by number, date and KSeF number alone.
                      // Advance references below follow the same rule.
                      SetParamInt(Q, QStringLiteral("id_faktura_korygowana"), R.InvoiceId, true);
                      SetText(Q, QStringLiteral("numer"), R.Number);
                      SetDatePart(Q, QStringLiteral("data_wystawienia"), R.IssueDate);
                      SetText(Q, QStringLiteral("numer_ksef"), R.KsefNumber);
                  });
    }
    n = 0;
    for (const TInvoiceAdvanceRef& R : A.Advances) {
        const int k = ++n;
        InsertRow(QStringLiteral("faktura_zaliczka"), Columns("id_faktura kolejnosc id_faktura_zaliczkowa numer numer_ksef"), [&](TDbQuery& Q) {
            setId(Q);
            SetParamInt(Q, QStringLiteral("kolejnosc"), k);
            SetParamInt(Q, QStringLiteral("id_faktura_zaliczkowa"), R.InvoiceId, true);
            SetText(Q, QStringLiteral("numer"), R.Number);
            SetText(Q, QStringLiteral("numer_ksef"), R.KsefNumber);
        });
    }
    n = 0;
    for (const TInvoiceAdvancePayment& R : A.AdvancePayments) {
        const int k = ++n;
        InsertRow(QStringLiteral("faktura_zaliczka_czesciowa"), Columns("id_faktura kolejnosc data_zaplaty kwota kurs_waluty"), [&](TDbQuery& Q) {
            setId(Q);
            SetParamInt(Q, QStringLiteral("kolejnosc"), k);
            SetDatePart(Q, QStringLiteral("data_zaplaty"), R.PaymentDate);
            SetMoney(Q, QStringLiteral("kwota"), R.Amount);
            SetParamFloat(Q, QStringLiteral("kurs_waluty"), R.ExchangeRate, true);
        });
    }
    QHash<int, int> docKinds;
    for (const TInvoiceDocumentRef& R : A.Documents) {
        // Numbered within its kind, from 1. Kinds A, B, A get 1, 1, 2, and ReadChildren returns
        // them grouped by kind, so a mixed list comes back in a different order than it went in.
        const int k = ++docKinds[static_cast<int>(R.Kind)];
        InsertRow(QStringLiteral("faktura_dokument"), Columns("id_faktura rodzaj kolejnosc numer data_dokumentu"), [&](TDbQuery& Q) {
            setId(Q);
            SetParamInt(Q, QStringLiteral("rodzaj"), DocumentKindToDb(R.Kind));
            SetParamInt(Q, QStringLiteral("kolejnosc"), k);
            SetText(Q, QStringLiteral("numer"), R.Number);
            SetDatePart(Q, QStringLiteral("data_dokumentu"), R.DocumentDate);
        });
    }
    n = 0;
    for (const TInvoiceDescription& R : A.Descriptions) {
        const int k = ++n;
        InsertRow(QStringLiteral("faktura_opis"), Columns("id_faktura kolejnosc nr_wiersza klucz wartosc"), [&](TDbQuery& Q) {
            setId(Q);
            SetParamInt(Q, QStringLiteral("kolejnosc"), k);
            // A zero line number is stored as NULL and means that the description concerns the
            // invoice as a whole, not one of its lines.
            SetParamInt(Q, QStringLiteral("nr_wiersza"), R.LineNo, true);
            SetText(Q, QStringLiteral("klucz"), R.Key);
            SetText(Q, QStringLiteral("wartosc"), R.Value);
        });
    }
    QHash<int, int> settlementKinds;
    for (const TInvoiceSettlementItem& R : A.Settlements) {
        // Charges and deductions are numbered independently, each from 1, and are read back sorted
        // by kind and then by this number.
        const int k = ++settlementKinds[static_cast<int>(R.Kind)];
        InsertRow(QStringLiteral("faktura_rozliczenie"), Columns("id_faktura rodzaj kolejnosc kwota powod"), [&](TDbQuery& Q) {
            setId(Q);
            SetParamInt(Q, QStringLiteral("rodzaj"), SettlementKindToDb(R.Kind));
            SetParamInt(Q, QStringLiteral("kolejnosc"), k);
            SetMoney(Q, QStringLiteral("kwota"), R.Amount);
            SetText(Q, QStringLiteral("powod"), R.Reason);
        });
    }
    n = 0;
    for (const TInvoicePaymentTerm& R : A.PaymentTerms) {
        const int k = ++n;
        InsertRow(QStringLiteral("faktura_termin_platnosci"), Columns("id_faktura kolejnosc termin ilosc jednostka zdarzenie_poczatkowe"),
                  [&](TDbQuery& Q) {
                      setId(Q);
                      SetParamInt(Q, QStringLiteral("kolejnosc"), k);
                      SetDatePart(Q, QStringLiteral("termin"), R.DueDate);
                      // A term is given either as a date or as quantity, unit and starting event.
                      // The unused half is left NULL, which is what the table's rule on incomplete
                      // terms looks at.
                      SetParamInt(Q, QStringLiteral("ilosc"), R.Quantity, true);
                      SetText(Q, QStringLiteral("jednostka"), R.UnitName);
                      SetText(Q, QStringLiteral("zdarzenie_poczatkowe"), R.StartEvent);
                  });
    }
    n = 0;
    for (const TInvoicePayment& R : A.Payments) {
        const int k = ++n;
        InsertRow(QStringLiteral("faktura_zaplata"), Columns("id_faktura kolejnosc kwota data_zaplaty forma_platnosci opis_innej_platnosci"),
                  [&](TDbQuery& Q) {
                      setId(Q);
                      SetParamInt(Q, QStringLiteral("kolejnosc"), k);
                      SetMoney(Q, QStringLiteral("kwota"), R.Amount);
                      SetDatePart(Q, QStringLiteral("data_zaplaty"), R.PaymentDate);
                      SetParamInt(Q, QStringLiteral("forma_platnosci"), PaymentFormToDb(R.Form), true);
                      SetText(Q, QStringLiteral("opis_innej_platnosci"), R.OtherDescription);
                  });
    }
    int factorNo = 0, ownNo = 0;
    for (const TInvoiceBankAccount& R : A.BankAccounts) {
        // The factor's accounts and the seller's own are two separate sequences. Own, factor, own
        // is numbered 1, 1, 2 and reads back as own, own, factor, because the read sorts by the
        // factor flag first.
        const int k = R.Factor ? ++factorNo : ++ownNo;
        InsertRow(QStringLiteral("faktura_rachunek"),
                  Columns("id_faktura kolejnosc rachunek_faktora numer swift rachunek_wlasny_banku nazwa_banku opis"), [&](TDbQuery& Q) {
                      setId(Q);
                      SetParamInt(Q, QStringLiteral("kolejnosc"), k);
                      SetParamBool(Q, QStringLiteral("rachunek_faktora"), R.Factor);
                      SetText(Q, QStringLiteral("numer"), R.Number);
                      SetText(Q, QStringLiteral("swift"), R.Swift);
                      SetParamInt(Q, QStringLiteral("rachunek_wlasny_banku"), R.OwnBankType, true);
                      SetText(Q, QStringLiteral("nazwa_banku"), R.BankName);
                      SetText(Q, QStringLiteral("opis"), R.Description);
                  });
    }
    n = 0;
    for (const TInvoiceNewVehicle& R : A.NewVehicles) {
        const int k = ++n;
        InsertRow(QStringLiteral("faktura_nowy_srodek_transportu"),
                  Columns("id_faktura kolejnosc nr_wiersza data_dopuszczenia rodzaj przebieg_lub_godziny marka model kolor "
                          "numer_rejestracyjny rok_produkcji numer_vin numer_nadwozia numer_podwozia numer_ramy typ numer_kadluba "
                          "numer_fabryczny"),
                  [&](TDbQuery& Q) {
                      setId(Q);
                      SetParamInt(Q, QStringLiteral("kolejnosc"), k);
                      SetParamInt(Q, QStringLiteral("nr_wiersza"), R.LineNo);
                      SetDatePart(Q, QStringLiteral("data_dopuszczenia"), R.ApprovalDate);
                      SetParamInt(Q, QStringLiteral("rodzaj"), R.Kind);
                      SetText(Q, QStringLiteral("przebieg_lub_godziny"), R.MileageOrHours);
                      SetText(Q, QStringLiteral("marka"), R.Make);
                      SetText(Q, QStringLiteral("model"), R.Model);
                      SetText(Q, QStringLiteral("kolor"), R.Color);
                      SetText(Q, QStringLiteral("numer_rejestracyjny"), R.RegistrationNo);
                      SetText(Q, QStringLiteral("rok_produkcji"), R.ProductionYear);
                      SetText(Q, QStringLiteral("numer_vin"), R.Vin);
                      SetText(Q, QStringLiteral("numer_nadwozia"), R.BodyNo);
                      SetText(Q, QStringLiteral("numer_podwozia"), R.ChassisNo);
                      SetText(Q, QStringLiteral("numer_ramy"), R.FrameNo);
                      SetText(Q, QStringLiteral("typ"), R.VehicleType);
                      SetText(Q, QStringLiteral("numer_kadluba"), R.HullNo);
                      SetText(Q, QStringLiteral("numer_fabryczny"), R.SerialNo);
                  });
    }
}

namespace {

} // namespace

// For a caller with a single row. Loops build one TDbRow and use the overload below, so that it is
// not created again for each row.
TInvoiceLine TInvoiceRepository::ReadLineColumns(const TDbQuery& Q)
{
    const TDbRow QRow(Q);
    return ReadLineColumns(Q, QRow);
}

// Reads goods, order and pro forma lines with the same code by asking which columns the result
// has. The queries select every column, so a column that is absent means the table lacks it, and
// the field keeps its default.
TInvoiceLine TInvoiceRepository::ReadLineColumns(const TDbQuery& Q, const TDbRow& QRow)
{
    TInvoiceLine L;
    L.Id = QRow.Int("id");
    L.LineNo = QRow.Int("nr_wiersza");
    // Columns the pro forma lines do not have.
    if (Q.FindField(QStringLiteral("stan_przed"))) {
        L.Before = QRow.Bool("stan_przed");
        L.UuId = QRow.Text("uu_id");
    }
    L.Name = QRow.Text("nazwa");
    L.Index = QRow.Text("indeks");
    L.Gtin = QRow.Text("gtin");
    L.Pkwiu = QRow.Text("pkwiu");
    L.Cn = QRow.Text("cn");
    L.Pkob = QRow.Text("pkob");
    L.UnitName = QRow.Text("jednostka");
    L.Quantity = TInvoiceRepository::ReadDouble(QRow.Field("ilosc"));
    L.NetPrice = TInvoiceRepository::ReadDouble(QRow.Field("cena_netto"));
    L.NetValue = TInvoiceRepository::ReadCurrency(QRow.Field("wartosc_netto"));
    L.VatAmount = TInvoiceRepository::ReadCurrency(QRow.Field("kwota_vat"));
    L.VatRate = QRow.Text("stawka_vat");
    L.OssRate = TInvoiceRepository::ReadDouble(QRow.Field("stawka_oss"));
    L.Annex15 = QRow.Bool("zalacznik_15");
    L.ExciseAmount = TInvoiceRepository::ReadCurrency(QRow.Field("kwota_akcyzy"));
    L.Gtu = QRow.Text("gtu");
    L.ProcedureCode = QRow.Text("procedura");
    // Columns the order lines do not have.
    if (Q.FindField(QStringLiteral("cena_brutto"))) {
        // A separate check inside the block, because a table may have the gross price and still
        // not have the reference to a corrected line.
        if (Q.FindField(QStringLiteral("id_faktura_wiersz_korygowany")))
            L.CorrectedLineId = QRow.Int("id_faktura_wiersz_korygowany");
        L.SaleDate = QRow.DateTime("data_sprzedazy");
        L.GrossPrice = TInvoiceRepository::ReadDouble(QRow.Field("cena_brutto"));
        L.Discount = TInvoiceRepository::ReadDouble(QRow.Field("rabat"));
        L.GrossValue = TInvoiceRepository::ReadCurrency(QRow.Field("wartosc_brutto"));
        L.ExchangeRate = TInvoiceRepository::ReadDouble(QRow.Field("kurs_waluty"));
        L.ProductId = QRow.Int("id_towar");
    }
    return L;
}

namespace {

// Both addresses sit in the same row under different column names. The flag chooses between the
// plain and the "koresp_" set.
TContractorAddress ReadAddress(const TDbRow& R, bool ACorrespondence)
{
    TContractorAddress a;
    a.CountryCode = R.Text(ACorrespondence ? "koresp_kod_kraju" : "kod_kraju");
    a.Line1 = R.Text(ACorrespondence ? "koresp_adres_linia1" : "adres_linia1");
    a.Line2 = R.Text(ACorrespondence ? "koresp_adres_linia2" : "adres_linia2");
    a.Gln = R.Text(ACorrespondence ? "koresp_gln" : "gln");
    return a;
}

} // namespace

TInvoicePartyEntry TInvoiceRepository::ReadPartyColumns(const TDbQuery& Q)
{
    const TDbRow QRow(Q);
    return ReadPartyColumns(Q, QRow);
}

// The reverse of BindPartyColumns. Contacts are not in this row; ReadChildren adds them afterwards
// in a query of their own.
TInvoicePartyEntry TInvoiceRepository::ReadPartyColumns(const TDbQuery& Q, const TDbRow& QRow)
{
    TInvoicePartyEntry E;
    const int kindCode = QRow.Int("rodzaj");
    // An unknown kind stops the read. Guessing one could show, say, a seller as a buyer, so the
    // whole invoice fails to load instead.
    if (kindCode < 1 || kindCode > 6)
        throw EInvoiceType(Format(QStringLiteral("Nieznany kod: rodzaj podmiotu faktury %d."), kindCode));
    E.Kind = PartyKindFromDb(kindCode);
    TInvoiceParty& P = E.Party;
    P.ContractorId = QRow.Int("id_kontrahent");
    // NULL is the normal case for parties that are not third parties and leaves the default role.
    // A number outside 0 to 11 is softened to "other", unlike an unknown kind, which raises.
    if (!Q.FieldByName(QStringLiteral("rola")).IsNull()) {
        const int role = QRow.Int("rola");
        P.Role = role >= 0 && role <= 11 ? PartyRoleFromDb(role) : TPartyRole::rlOther;
    }
    P.OtherRoleDescription = QRow.Text("opis_roli");
    // A stored 0 and a missing share both read as the number 0, so the flag has to come from the
    // NULL check.
    P.HasShare = !Q.FieldByName(QStringLiteral("udzial")).IsNull();
    P.Share = TInvoiceRepository::ReadDouble(QRow.Field("udzial"));
    P.BuyerKey = QRow.Text("id_nabywcy");
    P.Name = QRow.Text("nazwa");
    const int taxType = QRow.Int("rodzaj_identyfikatora");
    // An empty or zero code counts as a NIP. Everything else is decoded normally.
    P.TaxIdType = taxType == 0 ? TTaxIdType::tiNip : TaxIdTypeFromDb(taxType);
    P.TaxIdCountry = QRow.Text("kraj_identyfikatora");
    P.TaxId = QRow.Text("identyfikator_podatkowy");
    E.TaxpayerPrefix = QRow.Text("prefiks_podatnika");
    P.Eori = QRow.Text("eori");
    P.Address = ReadAddress(QRow, false);
    P.HasCorrespondenceAddress = QRow.Bool("ma_adres_koresp");
    P.CorrespondenceAddress = ReadAddress(QRow, true);
    P.CustomerNo = QRow.Text("numer_klienta");
    // Columns the pro forma parties do not have.
    if (Q.FindField(QStringLiteral("status_podatnika"))) {
        E.TaxpayerStatus = QRow.Int("status_podatnika");
        E.AuthorizedRole = QRow.Int("rola_upowaznionego");
    }
    return E;
}

// Wraps the invoice in a list of one so that single and bulk reads share one implementation. The
// invoice is replaced only after the read succeeds; if a query raises, A keeps what it had.
void TInvoiceRepository::ReadChildren(TInvoice& A)
{
    QList<TInvoice> one{A};
    ReadChildren(one);
    A = std::move(one.first());
}

void TInvoiceRepository::ReadChildren(QList<TInvoice>& AInvoices)
{
    if (AInvoices.isEmpty())
        return;
    // One query per child table for all of them; rows come ordered by invoice, then as one invoice reads them.
    QHash<int, qsizetype> byId;
    // Fills two results: the distinct ids for the IN list, and a map from each id to the position
    // of its first invoice in the list. Every row below finds its invoice through that map.
    const QList<int> ids = DbDistinctIds(AInvoices, byId);
    const QString where = QStringLiteral(" WHERE id_faktura IN (") + DbIdList(ids) + u')';
    // Rows are appended below, so lists that were already filled must be emptied first or a second
    // read would double them. Only the first copy of each id is cleared; later copies are
    // overwritten at the end.
    for (qsizetype i : std::as_const(byId)) {
        TInvoice& A = AInvoices[i];
        A.Summary.clear();
        A.Lines.clear();
        A.OrderLines.clear();
        A.Parties.clear();
        A.Corrected.clear();
        A.Advances.clear();
        A.AdvancePayments.clear();
        A.Documents.clear();
        A.Descriptions.clear();
        A.Settlements.clear();
        A.PaymentTerms.clear();
        A.Payments.clear();
        A.BankAccounts.clear();
        A.NewVehicles.clear();
    }
    {
        // Has no ORDER BY, because the summaries are put in order by SortSummary after all the
        // rows are in.
        TDbQuery q(*FConnection, QStringLiteral("SELECT id_faktura, kategoria, netto, podatek, podatek_pln FROM ")
                                     + TableName(QStringLiteral("faktura_podsumowanie")) + where);
        const TDbRow qRow(q);
        for (q.Open(); !q.Eof(); q.Next()) {
            TVatSummaryCategory category;
            // A category code this program does not know is skipped rather than failing the load,
            // so its amounts are missing from the summary that was read.
            if (!TryVatSummaryCategory(qRow.Text("kategoria"), category))
                continue;
            AddToVatSummary(AInvoices[byId.value(qRow.Int("id_faktura"))].Summary, category, TInvoiceRepository::ReadCurrency(qRow.Field("netto")),
                            TInvoiceRepository::ReadCurrency(qRow.Field("podatek")),
                            TInvoiceRepository::ReadCurrency(qRow.Field("podatek_pln")));
        }
        for (qsizetype i : std::as_const(byId))
            SortSummary(AInvoices[i].Summary);
    }
    // The member pointer says which list of the invoice to fill, so goods and order lines share
    // one loop. Sorting stan_przed in descending order puts the "before" rows of a correction
    // ahead of the current ones, and each group then follows its line numbers.
    const auto readLines = [&](const QString& ATable, TInvoiceLines TInvoice::*ALines) {
        TDbQuery q(*FConnection, QStringLiteral("SELECT * FROM ") + TableName(ATable) + where
                                     + QStringLiteral(" ORDER BY id_faktura, stan_przed DESC, nr_wiersza"));
        const TDbRow qRow(q);
        for (q.Open(); !q.Eof(); q.Next())
            (AInvoices[byId.value(qRow.Int("id_faktura"))].*ALines).append(ReadLineColumns(q, qRow));
    };
    readLines(QStringLiteral("faktura_wiersz"), &TInvoice::Lines);
    readLines(QStringLiteral("faktura_zamowienie_wiersz"), &TInvoice::OrderLines);

    // Party row id -> the invoice and the party within it, for the contacts.
    QHash<int, std::pair<qsizetype, qsizetype>> partyAt;
    {
        TDbQuery q(*FConnection, QStringLiteral("SELECT * FROM ") + TableName(QStringLiteral("faktura_podmiot")) + where
                                     + QStringLiteral(" ORDER BY id_faktura, rodzaj, kolejnosc"));
        const TDbRow qRow(q);
        for (q.Open(); !q.Eof(); q.Next()) {
            const qsizetype at = byId.value(qRow.Int("id_faktura"));
            // The size is taken before the append on the next line, so it is the index the party
            // is about to get. Swapping the two lines would attach the contacts to the wrong
            // party.
            partyAt.insert(qRow.Int("id"), {at, AInvoices[at].Parties.size()});
            AInvoices[at].Parties.append(ReadPartyColumns(q, qRow));
        }
    }
    // With no parties there can be no contacts, and the query is saved.
    if (!partyAt.isEmpty()) {
        // Contacts carry no invoice id, so the join to the party table is what limits them to the
        // wanted invoices. They arrive in party order, then by position, which is the order they
        // are appended in.
        TDbQuery q(*FConnection, QStringLiteral("SELECT k.id_faktura_podmiot, k.email, k.telefon FROM ")
                                     + TableName(QStringLiteral("faktura_podmiot_kontakt")) + QStringLiteral(" k JOIN ")
                                     + TableName(QStringLiteral("faktura_podmiot"))
                                     + QStringLiteral(" p ON p.id = k.id_faktura_podmiot WHERE p.id_faktura IN (") + DbIdList(ids)
                                     + QStringLiteral(") ORDER BY k.id_faktura_podmiot, k.kolejnosc"));
        const TDbRow qRow(q);
        for (q.Open(); !q.Eof(); q.Next()) {
            const auto party = partyAt.constFind(qRow.Int("id_faktura_podmiot"));
            if (party != partyAt.cend())
                AInvoices[party->first].Parties[party->second].Party.Contacts.append({qRow.Text("email"), qRow.Text("telefon")});
        }
    }

    // The common loop for the simple child tables: AOrder gives the order within one invoice, and
    // ARead appends one row. The braced lists passed to append rely on the order of the fields in
    // the model's structures, so moving a field there would mix up values here.
    const auto byOrder = [&](const QString& ATable, const QString& AOrder, const std::function<void(const TDbRow&, TInvoice&)>& ARead) {
        TDbQuery q(*FConnection, QStringLiteral("SELECT * FROM ") + TableName(ATable) + where + QStringLiteral(" ORDER BY id_faktura, ") + AOrder);
        const TDbRow qRow(q);
        for (q.Open(); !q.Eof(); q.Next())
            ARead(qRow, AInvoices[byId.value(qRow.Int("id_faktura"))]);
    };
    const QString kolejnosc = QStringLiteral("kolejnosc");
    byOrder(QStringLiteral("faktura_korygowana"), kolejnosc, [&](const TDbRow& qRow, TInvoice& A) {
        A.Corrected.append({qRow.Int("id_faktura_korygowana"), qRow.Text("numer"),
                            qRow.DateTime("data_wystawienia"), qRow.Text("numer_ksef")});
    });
    byOrder(QStringLiteral("faktura_zaliczka"), kolejnosc, [&](const TDbRow& qRow, TInvoice& A) {
        A.Advances.append({qRow.Int("id_faktura_zaliczkowa"), qRow.Text("numer"),
                           qRow.Text("numer_ksef")});
    });
    byOrder(QStringLiteral("faktura_zaliczka_czesciowa"), kolejnosc, [&](const TDbRow& qRow, TInvoice& A) {
        A.AdvancePayments.append({qRow.DateTime("data_zaplaty"), TInvoiceRepository::ReadCurrency(qRow.Field("kwota")),
                                  TInvoiceRepository::ReadDouble(qRow.Field("kurs_waluty"))});
    });
    byOrder(QStringLiteral("faktura_dokument"), QStringLiteral("rodzaj, kolejnosc"), [&](const TDbRow& qRow, TInvoice& A) {
        // The column counts from 1 and the enumeration from 0, so a stored 1 becomes the value 0.
        // Settlement kinds below use the same shift.
        A.Documents.append({static_cast<TInvoiceDocumentKind>(qRow.Int("rodzaj") - 1), qRow.Text("numer"),
                            qRow.DateTime("data_dokumentu")});
    });
    byOrder(QStringLiteral("faktura_opis"), kolejnosc, [&](const TDbRow& qRow, TInvoice& A) {
        A.Descriptions.append({qRow.Int("nr_wiersza"), qRow.Text("klucz"), qRow.Text("wartosc")});
    });
    byOrder(QStringLiteral("faktura_rozliczenie"), QStringLiteral("rodzaj, kolejnosc"), [&](const TDbRow& qRow, TInvoice& A) {
        A.Settlements.append({static_cast<TSettlementEntryKind>(qRow.Int("rodzaj") - 1),
                              TInvoiceRepository::ReadCurrency(qRow.Field("kwota")), qRow.Text("powod")});
    });
    byOrder(QStringLiteral("faktura_termin_platnosci"), kolejnosc, [&](const TDbRow& qRow, TInvoice& A) {
        A.PaymentTerms.append({qRow.DateTime("termin"), qRow.Int("ilosc"), qRow.Text("jednostka"),
                               qRow.Text("zdarzenie_poczatkowe")});
    });
    byOrder(QStringLiteral("faktura_zaplata"), kolejnosc, [&](const TDbRow& qRow, TInvoice& A) {
        A.Payments.append({TInvoiceRepository::ReadCurrency(qRow.Field("kwota")), qRow.DateTime("data_zaplaty"),
                           PaymentFormFromDb(qRow.Int("forma_platnosci")), qRow.Text("opis_innej_platnosci")});
    });
    // Own accounts come first (flag 0), then the factor's, each in its own sequence as
    // WriteChildren numbered them.
    byOrder(QStringLiteral("faktura_rachunek"), QStringLiteral("rachunek_faktora, kolejnosc"), [&](const TDbRow& qRow, TInvoice& A) {
        TInvoiceBankAccount b;
        b.Factor = qRow.Bool("rachunek_faktora");
        b.Number = qRow.Text("numer");
        b.Swift = qRow.Text("swift");
        b.OwnBankType = qRow.Int("rachunek_wlasny_banku");
        b.BankName = qRow.Text("nazwa_banku");
        b.Description = qRow.Text("opis");
        A.BankAccounts.append(b);
    });
    byOrder(QStringLiteral("faktura_nowy_srodek_transportu"), kolejnosc, [&](const TDbRow& qRow, TInvoice& A) {
        TInvoiceNewVehicle v;
        v.LineNo = qRow.Int("nr_wiersza");
        v.ApprovalDate = qRow.DateTime("data_dopuszczenia");
        v.Kind = qRow.Int("rodzaj");
        v.MileageOrHours = qRow.Text("przebieg_lub_godziny");
        v.Make = qRow.Text("marka");
        v.Model = qRow.Text("model");
        v.Color = qRow.Text("kolor");
        v.RegistrationNo = qRow.Text("numer_rejestracyjny");
        v.ProductionYear = qRow.Text("rok_produkcji");
        v.Vin = qRow.Text("numer_vin");
        v.BodyNo = qRow.Text("numer_nadwozia");
        v.ChassisNo = qRow.Text("numer_podwozia");
        v.FrameNo = qRow.Text("numer_ramy");
        v.VehicleType = qRow.Text("typ");
        v.HullNo = qRow.Text("numer_kadluba");
        v.SerialNo = qRow.Text("numer_fabryczny");
        A.NewVehicles.append(v);
    });
    // Working copies are read without any KSeF data; the KSeF tables are queried under their real
    // names and know only stored invoices.
    if (FDraftId == 0)
        ReadKsefInfo(AInvoices, byId, where);
    // A repeated id takes the rows its first copy read.
    for (qsizetype i = 0; i < AInvoices.size(); ++i) {
        // The map points to the first copy, so any other index is a repeat. LoadMany allows the
        // same id twice, and the repeat has received no rows so far.
        const qsizetype first = byId.value(AInvoices[i].Id);
        if (first != i) {
            const TInvoice& f = AInvoices[first];
            TInvoice& A = AInvoices[i];
            A.Summary = f.Summary;
            A.Lines = f.Lines;
            A.OrderLines = f.OrderLines;
            A.Parties = f.Parties;
            A.Corrected = f.Corrected;
            A.Advances = f.Advances;
            A.AdvancePayments = f.AdvancePayments;
            A.Documents = f.Documents;
            A.Descriptions = f.Descriptions;
            A.Settlements = f.Settlements;
            A.PaymentTerms = f.PaymentTerms;
            A.Payments = f.Payments;
            A.BankAccounts = f.BankAccounts;
            A.NewVehicles = f.NewVehicles;
            // In draft mode the KSeF data was not read, so a repeated copy keeps what it had, just
            // as the first one does. A child list added to the model has to be added here, to the
            // clearing above and to WriteChildren.
            if (FDraftId == 0)
                A.Ksef = f.Ksef;
        }
    }
}

// AWhere must filter on a plain id_faktura, because it is appended to two different queries. The
// first fills the KSeF registration of each invoice, the second marks the invoices kept outside
// KSeF.
void TInvoiceRepository::ReadKsefInfo(QList<TInvoice>& AInvoices, const QHash<int, qsizetype>& AById, const QString& AWhere)
{
    // Resets the state first, so that an invoice without a registration row does not keep what an
    // earlier read left. It also clears Exists, which the loop uses to tell whether an invoice has
    // already had its row.
    for (qsizetype i : AById)
        AInvoices[i].Ksef = TInvoiceKsefInfo();
    TDbQuery q(*FConnection, QStringLiteral("SELECT id_faktura, srodowisko, stan, numer_ksef, data_przyjecia, skrot_pliku, tryb_offline, "
                                            "kod_qr_offline, termin_wysylki, przyczyna_offline, koniec_awarii FROM faktura_ksef")
                                 + AWhere);
    const TDbRow qRow(q);
    for (q.Open(); !q.Eof(); q.Next()) {
        TInvoiceKsefInfo& k = AInvoices[AById.value(qRow.Int("id_faktura"))].Ksef;
        if (k.Exists)
            continue; // the first row of an invoice, as a single read takes it
        k.Exists = true;
        k.EnvironmentCode = qRow.Text("srodowisko");
        k.State = KsefInvoiceStateFromDb(qRow.Int("stan"));
        k.KsefNumber = qRow.Text("numer_ksef");
        k.AcceptedAt = qRow.DateTime("data_przyjecia");
        k.FileHash = qRow.Text("skrot_pliku");
        k.Offline = qRow.Bool("tryb_offline");
        k.OfflineQrUrl = qRow.Text("kod_qr_offline");
        k.SendDeadline = qRow.DateTime("termin_wysylki");
        k.OfflineReason = KsefOfflineReasonFromDb(qRow.Int("przyczyna_offline"));
        k.OfflineEndDate = qRow.DateTime("koniec_awarii");
    }
    // Independent of the registration above: the mark can be set on an invoice that has no row in
    // faktura_ksef, in which case Exists stays false.
    TDbQuery outside(*FConnection, QStringLiteral("SELECT id_faktura FROM faktura_poza_ksef") + AWhere);
    for (outside.Open(); !outside.Eof(); outside.Next())
        AInvoices[AById.value(outside.Fields(0).AsInteger())].Ksef.OutsideKsef = true;
}

// ---- reading and saving ---------------------------------------------------------------------------------------

bool TInvoiceRepository::FindById(int AId, TInvoice& AInvoice)
{
    // The result is emptied first, so after a false answer the caller holds a blank invoice and
    // not the previous one. An id of another company also counts as not found.
    AInvoice = TInvoice();
    TDbQuery q(*FConnection, QStringLiteral("SELECT * FROM faktura WHERE id = :id AND id_firma = :id_firma"));
    SetParamInt(q, QStringLiteral("id"), AId);
    SetParamInt(q, QStringLiteral("id_firma"), FCompanyId);
    q.Open();
    if (q.Eof())
        return false;
    // Read into a local and copied out at the end, so a failure while reading the children cannot
    // hand over an invoice with only part of its rows.
    TInvoice r;
    ReadInvoiceHeader(q, r);
    // The header query is finished before the child queries start on the same connection.
    q.Close();
    ReadChildren(r);
    AInvoice = r;
    return true;
}

// FindById for callers that cannot go on without the invoice: it raises instead of returning
// false.
TInvoice TInvoiceRepository::Load(int AId)
{
    TInvoice r;
    if (!FindById(AId, r))
        throw EInvoiceError(Format(kInvoiceMissing, AId));
    return r;
}

// Returns the invoices in the order of AIds, repeats included, and raises at the first id that is
// missing or belongs to another company, so the result always has as many entries as were asked
// for. An empty list gives an empty result without a query.
QList<TInvoice> TInvoiceRepository::LoadMany(const QList<int>& AIds)
{
    // Limits the length of the IN lists. 1200 ids are read in three rounds of 500, 500 and 200,
    // each with one header query and one set of child queries.
    constexpr qsizetype batchSize = 500;
    QList<TInvoice> r;
    r.reserve(AIds.size());
    for (qsizetype from = 0; from < AIds.size(); from += batchSize) {
        const QList<int> ids = AIds.mid(from, batchSize);
        QHash<int, TInvoice> headers;
        {
            // By the keys alone: with the company in the condition SQLite walks the company's index instead.
            TDbQuery q(*FConnection, QStringLiteral("SELECT * FROM faktura WHERE id IN (") + DbIdList(ids) + u')');
            for (q.Open(); !q.Eof(); q.Next()) {
                TInvoice header;
                ReadInvoiceHeader(q, header);
                // The company check that FindById does in SQL is done here instead. A header of
                // another company is dropped and its id is then reported as missing below.
                if (header.CompanyId == FCompanyId)
                    headers.insert(header.Id, std::move(header));
            }
        }
        QList<TInvoice> batch;
        batch.reserve(ids.size());
        // The database returns headers in no particular order, so the batch is built by walking
        // the requested ids.
        for (const int id : ids) {
            const auto header = headers.constFind(id);
            if (header == headers.cend())
                throw EInvoiceError(Format(kInvoiceMissing, id));
            // Copied, not moved out of the map, because the same id may occur again in this batch.
            batch.append(*header);
        }
        ReadChildren(batch);
        r.append(std::move(batch));
    }
    return r;
}

// Reads the state from the database, not from an invoice in memory, so Save notices an invoice
// that was issued elsewhere after it had been loaded.
TInvoiceState TInvoiceRepository::GetState(int AId)
{
    TDbQuery q(*FConnection, QStringLiteral("SELECT stan FROM faktura WHERE id = :id AND id_firma = :id_firma"));
    SetParamInt(q, QStringLiteral("id"), AId);
    SetParamInt(q, QStringLiteral("id_firma"), FCompanyId);
    q.Open();
    if (q.Eof())
        throw EInvoiceError(Format(kInvoiceMissing, AId));
    return InvoiceStateFromDb(q.Fields(0).AsInteger());
}

// The public way to store a draft. The order matters: rights and state are checked before anything
// is changed, Calculate fills the summary, ApplyCashMethod decides from that summary, and
// StoreInvoice writes the result. AInvoice keeps the recalculated amounts even if the write then
// fails.
void TInvoiceRepository::Save(TInvoice& AInvoice, const QString& AUser)
{
    RequireEditRight();
    // Checks the stored state, while the next check looks at the invoice in memory. Both are
    // needed: the first protects an invoice already issued, the second stops a caller from issuing
    // one just by changing its state and saving. For an id unknown in this company GetState
    // raises.
    if (AInvoice.Id != 0 && GetState(AInvoice.Id) != TInvoiceState::isDraft)
        throw EInvoiceError(QStringLiteral("Wystawionej faktury nie można zmieniać - błędy poprawia się fakturą korygującą."));
    if (AInvoice.State != TInvoiceState::isDraft)
        throw EInvoiceError(QStringLiteral("Zapisać można tylko fakturę roboczą - do wystawienia służy Issue."));
    const QString number = AInvoice.Number.trimmed();
    // Only an external draft brings its number along, so the clash can be reported here with that
    // number in the message. The unique rule in the database still covers two stations saving at
    // the same moment.
    if (AInvoice.External && !number.isEmpty() && NumberExists(number, AInvoice.Id))
        throw EInvoiceError(Format(QStringLiteral("Faktura o numerze %s jest już w programie."), number));
    if (!AInvoice.External)
        AInvoice.ExternalKsefNumber.clear();
    Calculate(AInvoice);
    ApplyCashMethod(AInvoice);
    StoreInvoice(AInvoice, AUser);
}

// Writes header and children in one transaction without checking rights or state, so callers must
// do that first, as Save does. The company and the change stamp are set from the repository and
// AUser, whatever the caller put there.
void TInvoiceRepository::StoreInvoice(TInvoice& AInvoice, const QString& AUser)
{
    const QString user = AUser.trimmed();
    const TDateTime now = Now();
    AInvoice.CompanyId = FCompanyId;
    AInvoice.ModifiedBy = user;
    AInvoice.ModifiedAt = now;
    // Creation data is set once, for a new invoice. For an existing one the loaded values pass
    // through the UPDATE unchanged.
    if (AInvoice.Id == 0) {
        AInvoice.CreatedBy = user;
        AInvoice.CreatedAt = now;
    }
    // The transaction works on a copy. If it fails, AInvoice keeps its old id and version: a new
    // invoice still has id 0 and can be inserted on the next attempt, instead of being updated
    // under an id that was rolled back.
    TInvoice stored = AInvoice;
    try {
        RunInTransaction([&] {
            if (stored.Id != 0) {
                // Saves only if nobody else has in the meantime. Two windows load version 4; the
                // first save matches and stores 5; the second still asks for version 4 and matches
                // no row. COALESCE lets rows whose version is still NULL count as version 0.
                TDbQuery& up = CachedQuery(QStringLiteral("UPDATE faktura SET ") + HeaderAssignments()
                                           + QStringLiteral(", wersja = :wersja_nowa WHERE id = :id AND id_firma = :id_firma AND "
                                                            "COALESCE(wersja, 0) = :wersja"));
                BindInvoiceHeader(up, stored);
                SetParamInt(up, QStringLiteral("wersja_nowa"), stored.Version + 1);
                SetParamInt(up, QStringLiteral("wersja"), stored.Version);
                up.ExecSQL();
                // Zero rows can also mean that the invoice was deleted. The exception leaves
                // before the children are touched, so the other user's rows stay as they were.
                if (up.RowsAffected() == 0)
                    throw EInvoiceConflict(QStringLiteral("Faktura została zmieniona w międzyczasie (inne okno lub stanowisko) - zmian nie "
                                                          "zapisano. Wczytaj fakturę ponownie."));
                ++stored.Version;
                // Children are not compared with the stored ones: all are removed and written
                // again. Their row ids therefore change with each save, and nothing may hold on to
                // them across one.
                DeleteChildren(stored.Id);
            } else {
                stored.Id = InsertRowReturningId(QStringLiteral("faktura"), HeaderColumns(),
                                              [&](TDbQuery& Q) { BindInvoiceHeader(Q, stored); });
                // wersja is not among the inserted columns, and 0 is the version the next UPDATE
                // will ask for.
                stored.Version = 0;
            }
            WriteChildren(stored);
        });
    } catch (const EDatabaseError& e) {
        // A constraint the save does not check beforehand: its registered message names the field.
        if (e.IsConstraintViolation())
            throw EInvoiceError(InvoiceConstraintMessage(e));
        // Errors that are not constraint violations, such as a lost connection, go on unchanged
        // with their original type.
        throw;
    }
    // Reached only once the transaction has succeeded. Without the new version, the caller's next
    // save of the same object would be refused as a conflict.
    AInvoice.Id = stored.Id;
    AInvoice.Version = stored.Version;
}

// ---- lookups --------------------------------------------------------------------------------------------------

bool TInvoiceRepository::NumberExists(const QString& ANumber, int AExceptId)
{
    // AExceptId keeps an invoice from clashing with its own stored number. For a new invoice the
    // caller passes its id of 0, which excludes nothing. Drafts count as well as issued invoices,
    // since the state is not part of the condition.
    TDbQuery q(*FConnection, QStringLiteral("SELECT COUNT(*) FROM faktura WHERE id_firma = :id_firma AND numer = :numer AND id <> :id"));
    SetParamInt(q, QStringLiteral("id_firma"), FCompanyId);
    SetParamText(q, QStringLiteral("numer"), ANumber.trimmed());
    SetParamInt(q, QStringLiteral("id"), AExceptId);
    q.Open();
    return q.Fields(0).AsInt64() > 0;
}

// Looks up the exact number, after trimming, within this company. When nothing is found,
// AInvoiceId is set to 0 and the result is false, so no old id is left behind.
bool TInvoiceRepository::FindByNumber(const QString& ANumber, int& AInvoiceId)
{
    TDbQuery q(*FConnection, QStringLiteral("SELECT id FROM faktura WHERE id_firma = :id_firma AND numer = :numer"));
    SetParamInt(q, QStringLiteral("id_firma"), FCompanyId);
    SetParamText(q, QStringLiteral("numer"), ANumber.trimmed());
    q.Open();
    AInvoiceId = q.Eof() ? 0 : q.Fields(0).AsInteger();
    return AInvoiceId != 0;
}

// A KSeF number can be in two places: in the header of an external invoice, or in the registration
// row of one sent from here. Both are searched. EXISTS keeps an invoice with several registration
// rows from appearing more than once.
bool TInvoiceRepository::FindByKsefNumber(const QString& AKsefNumber, int& AInvoiceId)
{
    const QString number = AKsefNumber.trimmed().toUpper();
    TDbQuery q(*FConnection, QStringLiteral("SELECT f.id FROM faktura f WHERE f.id_firma = :id_firma AND (f.numer_ksef_spoza_programu = "
                                            ":numer OR EXISTS (SELECT 1 FROM faktura_ksef k WHERE k.id_faktura = f.id AND "
                                            "k.numer_ksef = :numer2))"));
    SetParamInt(q, QStringLiteral("id_firma"), FCompanyId);
    SetParamText(q, QStringLiteral("numer"), number);
    SetParamText(q, QStringLiteral("numer2"), number);
    q.Open();
    AInvoiceId = q.Eof() ? 0 : q.Fields(0).AsInteger();
    return AInvoiceId != 0;
}

// ---- calculation and cash method ----------------------------------------------------------------------------------

TInvoiceSummary TInvoiceRepository::AdvanceSummary(const TInvoice& AInvoice)
{
    // Adds up the stored VAT summaries of the advance invoices that a settlement invoice refers
    // to, for Calculate to use. Other kinds of invoice get an empty summary without a query.
    TInvoiceSummary r;
    if (AInvoice.Kind != TInvoiceKind::ikSettlement)
        return r;
    TDbQuery q(*FConnection, QStringLiteral("SELECT s.kategoria, s.netto, s.podatek, s.podatek_pln FROM faktura_podsumowanie s JOIN "
                                            "faktura f ON f.id = s.id_faktura WHERE s.id_faktura = :id AND f.id_firma = :id_firma"));
    const TDbRow qRow(q);
    for (const TInvoiceAdvanceRef& a : AInvoice.Advances) {
        // An advance known only by its number has no stored summary here and adds nothing.
        if (a.InvoiceId == 0)
            continue;
        SetParamInt(q, QStringLiteral("id"), a.InvoiceId);
        SetParamInt(q, QStringLiteral("id_firma"), FCompanyId);
        // The query is prepared once and opened again for each advance. The condition on the
        // company means that an advance of another company simply yields no rows. Unknown
        // categories are skipped, as in ReadChildren.
        for (q.Open(); !q.Eof(); q.Next()) {
            TVatSummaryCategory category;
            if (TryVatSummaryCategory(qRow.Text("kategoria"), category))
                AddToVatSummary(r, category, TInvoiceRepository::ReadCurrency(qRow.Field("netto")), TInvoiceRepository::ReadCurrency(qRow.Field("podatek")),
                                TInvoiceRepository::ReadCurrency(qRow.Field("podatek_pln")));
        }
    }
    return r;
}

// The calculator is given the advances from outside because reading them needs the database. For
// an invoice that is not a settlement it receives an empty summary.
void TInvoiceRepository::Calculate(TInvoice& AInvoice)
{
    CalculateInvoice(AInvoice, AdvanceSummary(AInvoice));
}

bool TInvoiceRepository::CompanyCashMethod(TDateTime ADay)
{
    // The VAT settings belong to the VAT register, which may not be in this database yet.
    if (ADay == 0 || !TableExists(*FConnection, QStringLiteral("ustawienie_vat")))
        return false;
    // The newest setting that had started by that day decides. With settings from 1 January and 1
    // July and the day 30 June 14:00, the limit is 1 July 00:00, so the July row is excluded and
    // the January row comes first. Comparing with the start of the next day also admits a setting
    // that begins on the day itself, at any hour.
    TDbQuery q(*FConnection, QStringLiteral("SELECT metoda_kasowa FROM ustawienie_vat WHERE id_firma = :id_firma AND data_od < :data_do "
                                            "ORDER BY data_od DESC"));
    SetParamInt(q, QStringLiteral("id_firma"), FCompanyId);
    SetParamDate(q, QStringLiteral("data_do"), DateOf(ADay) + 1);
    q.Open();
    // A company with no setting in force on that day does not use the cash method.
    return !q.Eof() && q.Fields(0).AsInteger() != 0;
}

bool TInvoiceRepository::CashMethodApplies(const TInvoice& AInvoice)
{
    // Two conditions must hold: the VAT categories on the invoice allow the cash method, and the
    // company uses it on the relevant day. The categories are checked first, which saves the
    // database query when they already rule it out. Summary must be up to date, so this belongs
    // after Calculate.
    QStringList codes;
    for (const TInvoiceSummaryItem& s : AInvoice.Summary)
        codes << VatCategoryCode(s.Category);
    // The summary of a settlement invoice is calculated with the advances taken into account, so
    // the categories of its own lines are checked too and not only those in the summary. The
    // "before" rows are passed over, since they describe the earlier state.
    if (AInvoice.Kind == TInvoiceKind::ikSettlement)
        for (const TInvoiceLine& l : AInvoice.Lines)
            if (!l.Before)
                codes << VatCategoryCode(l.SummaryCategory(AInvoice.Margin != TMarginProcedure::mpNone));
    if (!CashMethodCategoriesAllowed(codes))
        return false;
    return CompanyCashMethod(CashMethodDay(AInvoice.IssueDate, AInvoice.SaleDate, AInvoice.PeriodTo));
}

// Overwrites CashMethod on the company's own drafts, so a value set by the caller does not survive
// a save. For external invoices and corrections the flag is left as given: it is not worked out
// from the company's settings there.
void TInvoiceRepository::ApplyCashMethod(TInvoice& AInvoice)
{
    if (AInvoice.State != TInvoiceState::isDraft || AInvoice.External || AInvoice.ExternalFromKsef || IsCorrectionKind(AInvoice.Kind))
        return;
    AInvoice.CashMethod = CashMethodApplies(AInvoice);
}
