/*
 * Stores pro formas and their lines, parties and contacts in their own tables, using the invoice
 * repository for connection, company id, rights, transactions and calculation. Save numbers a new
 * document from a counter, or rewrites an existing one under a version check, and puts the child
 * rows back from scratch. The stored state is not final: it is read together with the linked
 * invoice, so a realized pro forma without a live invoice counts as open again. Realize turns an
 * open one into an invoice and records the link. Reads and writes of pro forma headers are limited
 * to the current company.
 */
#include "invoices/proforma/uProformaRepository.h"

#include "db/uCompanyRepository.h"
#include "db/uDbMigrations.h"
#include "db/uDbParams.h"
#include "db/uDbWrite.h"
#include "db/uProgramParameters.h"
#include "platform/data/DbQuery.h"
#include "platform/data/DbRow.h"
#include "platform/rtl/Format.h"

#include <cmath>

namespace {

// %d takes the requested id; the same text covers an id that does not exist and one belonging to
// another company, because the queries filter on both.
const QString kProformaMissing = QStringLiteral("Pro forma o identyfikatorze %d nie istnieje w tej firmie.");
// Thrown as EInvoiceConflict when a versioned UPDATE finds that the row no longer carries the
// version that was loaded.
const QString kProformaConflict = QStringLiteral("Pro forma została zmieniona w międzyczasie (inne okno lub stanowisko) - zmian nie "
                                                 "zapisano. Wczytaj ją ponownie.");

// The 34 header columns, in the order of the statements.
const QStringList& ProformaColumns()
{
    // Save builds both its INSERT and its UPDATE from this list, and its bind lambda has to set a
    // parameter of the same name for each entry. A new column therefore needs a change here, in
    // bind and in FindById.
    static const QStringList columns = QStringLiteral(
        "id_firma numer numer_w_okresie id_kontrahent data_wystawienia miejsce_wystawienia data_sprzedazy waluta kurs_waluty "
        "data_kursu numer_tabeli_kursu sposob_liczenia suma_netto suma_vat suma_brutto podzielona_platnosc zwolnienie "
        "podstawa_zwolnienia procedura_marzy forma_platnosci opis_innej_platnosci termin_platnosci rachunek swift nazwa_banku uwagi "
        "utworzyl data_utworzenia zmienil data_modyfikacji stan id_faktura data_realizacji wersja")
                                          .split(u' ', Qt::SkipEmptyParts);
    return columns;
}

// Column names double as parameter names: BindLineColumns fills them from the line and
// WriteChildren adds id_faktura_proforma.
const QStringList kProformaLineColumns = QStringLiteral(
    "id_faktura_proforma nr_wiersza data_sprzedazy nazwa indeks gtin pkwiu cn pkob jednostka ilosc cena_netto cena_brutto rabat "
    "wartosc_netto wartosc_brutto kwota_vat stawka_vat stawka_oss zalacznik_15 kwota_akcyzy gtu procedura kurs_waluty id_towar")
                                             .split(u' ', Qt::SkipEmptyParts);
// Filled by BindPartyColumns, with id_faktura_proforma set by WriteChildren. Contacts are not
// here; they have a table of their own keyed by the party row's id.
const QStringList kProformaPartyColumns = QStringLiteral(
    "id_faktura_proforma rodzaj kolejnosc id_kontrahent rola opis_roli udzial id_nabywcy nazwa rodzaj_identyfikatora "
    "kraj_identyfikatora identyfikator_podatkowy prefiks_podatnika eori kod_kraju adres_linia1 adres_linia2 gln ma_adres_koresp "
    "koresp_kod_kraju koresp_adres_linia1 koresp_adres_linia2 koresp_gln numer_klienta")
                                              .split(u' ', Qt::SkipEmptyParts);

// Cuts the time of day but keeps 0 as 0, since 0 stands for a date that was not given.
TDateTime DayOf(TDateTime AValue)
{
    return AValue == 0 ? TDateTime(0) : DateOf(AValue);
}

// Used for the header's calendar dates, so that a time of day left in the value does not reach the
// column.
void SetDay(TDbQuery& Q, const QString& AName, TDateTime AValue)
{
    SetParamDate(Q, AName, DayOf(AValue));
}

// Settings are kept per company by putting its id into the key: company 7 and "wzorzec" give
// "proforma.7.wzorzec". Changing this format would orphan the values already stored.
QString ParameterName(const char* AKey, int ACompanyId)
{
    return Format(QStringLiteral("proforma.%d.") + QLatin1String(AKey), ACompanyId);
}

// Whole days from AFrom to ATo, never negative.
int DaysAfter(TDateTime AFrom, TDateTime ATo)
{
    // Both ends are cut to midnight first and the difference is rounded, so hours do not count: 1
    // March 15:00 to 15 March 08:00 gives 14. A term that falls before the issue date gives 0.
    return std::max(0, static_cast<int>(std::lround(DateOf(ATo) - DateOf(AFrom))));
}

} // namespace

// ---- state -------------------------------------------------------------------------------------------------

int ProformaStateToDb(TProformaState AState)
{
    // Database codes start at 1 while the enum starts at 0, so reordering the enum would change
    // the meaning of stored rows.
    return static_cast<int>(AState) + 1;
}

// The inverse of ProformaStateToDb. The range is tested before the cast, so a code such as 0 or 4
// raises an error and does not become an invalid enum value.
TProformaState ProformaStateFromDb(int ACode)
{
    if (ACode < 1 || ACode > 3)
        throw EProformaError(Format(QStringLiteral("Nieznany stan pro formy: %d."), ACode));
    return static_cast<TProformaState>(ACode - 1);
}

// Anything other than realized or cancelled is shown as open. The text follows the state passed
// in, so pass the effective state where the linked invoice should count.
QString ProformaStateText(TProformaState AState)
{
    switch (AState) {
    case TProformaState::prsRealized:
        return QStringLiteral("zrealizowana");
    case TProformaState::prsCancelled:
        return QStringLiteral("anulowana");
    default:
        return QStringLiteral("otwarta");
    }
}

namespace {

// Realized holds only while the invoice exists and is not cancelled; otherwise the pro forma may
// be used again. AInvoiceId of 0 means that no invoice was found, and AInvoiceState is then not
// looked at. Open and cancelled are returned as stored.
TProformaState EffectiveStateOf(TProformaState AStored, int AInvoiceId, TInvoiceState AInvoiceState)
{
    if (AStored == TProformaState::prsRealized && (AInvoiceId == 0 || AInvoiceState == TInvoiceState::isCancelled))
        return TProformaState::prsOpen;
    return AStored;
}

} // namespace

// Works from the invoice fields that ReadList filled through its join, so no further query is
// needed, but the answer is as old as the list.
TProformaState TProformaListItem::EffectiveState() const
{
    return EffectiveStateOf(State, InvoiceId, InvoiceState);
}

// Empty when there is no invoice. An invoice without a number is shown as "(robocza)", and a
// cancelled one gets a suffix, so a cancelled invoice without a number reads "(robocza)
// (anulowana)".
QString TProformaListItem::InvoiceText() const
{
    if (InvoiceId == 0)
        return {};
    QString r = InvoiceNumber.trimmed();
    if (r.isEmpty())
        r = QStringLiteral("(robocza)");
    if (InvoiceState == TInvoiceState::isCancelled)
        r += QStringLiteral(" (anulowana)");
    return r;
}

// ---- numbering settings --------------------------------------------------------------------------------------

TProformaNumbering TProformaNumbering::Default()
{
    return {QStringLiteral("PF/{NR}/{MM}/{RRRR}"), TNumberingPeriod::npMonthly};
}

// Returns an empty string when the pattern is acceptable, otherwise the message for the user.
// Length is measured after trimming, so 100 characters pass and 101 do not.
QString TProformaNumbering::Validate(bool AFullCheck) const
{
    const QString pattern = Pattern.trimmed();
    if (pattern.isEmpty())
        return QStringLiteral("Podaj wzorzec numeru pro formy, np. PF/{NR}/{MM}/{RRRR}.");
    if (pattern.size() > 100)
        return QStringLiteral("Wzorzec numeru pro formy może mieć najwyżej 100 znaków.");
    QString error;
    // The full check also tests the pattern against the numbering period; the short one looks at
    // the pattern alone. SaveNumbering decides which applies.
    if (AFullCheck ? !ValidatePatternForPeriod(pattern, Period, error) : !ValidateNumberPattern(pattern, error))
        return error;
    return {};
}

// Outer spaces do not count as a difference, in line with SaveNumbering, which trims the pattern
// before storing it.
bool TProformaNumbering::SameAs(const TProformaNumbering& AOther) const
{
    return Pattern.trimmed() == AOther.Pattern.trimmed() && Period == AOther.Period;
}

// ---- repository ------------------------------------------------------------------------------------------------

TProformaRepository::TProformaRepository(TInvoiceRepository* AInvoices) : FInvoices(AInvoices)
{
    // The methods below use FInvoices without testing it again, so null has to be refused here.
    if (!FInvoices)
        throw EArgumentNilException(QStringLiteral("Pro formy wymagają repozytorium faktur firmy."));
}

void TProformaRepository::CreateSchema()
{
    // The pro forma tables have no schema step of their own here; the call is passed on to the
    // invoice repository.
    FInvoices->CreateSchema();
}

// Returns false, with AProforma reset to an empty invoice, when the id is not found in this
// company. The result is only assigned at the end, so an exception while reading does not leave a
// half-filled document. The stored pro forma state is not copied into the invoice; ask
// EffectiveState for it.
bool TProformaRepository::FindById(int AId, TInvoice& AProforma)
{
    AProforma = TInvoice();
    auto q = FInvoices->NewQuery(QStringLiteral("SELECT * FROM faktura_proforma WHERE id = :id AND id_firma = :id_firma"));
    SetParamInt(*q, QStringLiteral("id"), AId);
    SetParamInt(*q, QStringLiteral("id_firma"), FInvoices->CompanyId());
    q->Open();
    if (q->Eof())
        return false;
    const TDbQuery& Q = *q;
    const TDbRow QRow(Q);
    // The pro forma is held in a TInvoice so that the invoice calculation and editing types can
    // serve it; it is treated as a plain VAT invoice, the same kind Save sets.
    TInvoice p = NewInvoice(FInvoices->CompanyId(), TInvoiceKind::ikVat, QRow.DateTime("data_wystawienia"));
    p.Id = QRow.Int("id");
    p.Number = QRow.Text("numer");
    p.NumberInSeries = QRow.Int("numer_w_okresie");
    p.ContractorId = QRow.Int("id_kontrahent");
    p.IssuePlace = QRow.Text("miejsce_wystawienia");
    p.SaleDate = QRow.DateTime("data_sprzedazy");
    p.CurrencyCode = QRow.Text("waluta");
    p.ExchangeRate = TInvoiceRepository::ReadDouble(QRow.Field("kurs_waluty"));
    p.ExchangeRateDate = QRow.DateTime("data_kursu");
    p.ExchangeTableNo = QRow.Text("numer_tabeli_kursu");
    p.Calculation = CalculationFromDb(QRow.Int("sposob_liczenia"));
    p.TotalNet = TInvoiceRepository::ReadCurrency(QRow.Field("suma_netto"));
    p.TotalVat = TInvoiceRepository::ReadCurrency(QRow.Field("suma_vat"));
    p.TotalGross = TInvoiceRepository::ReadCurrency(QRow.Field("suma_brutto"));
    p.SplitPayment = QRow.Bool("podzielona_platnosc");
    p.Exemption = static_cast<TExemptionBasis>(QRow.Int("zwolnienie"));
    p.ExemptionText = QRow.Text("podstawa_zwolnienia");
    p.Margin = static_cast<TMarginProcedure>(QRow.Int("procedura_marzy"));
    p.PaymentForm = PaymentFormFromDb(QRow.Int("forma_platnosci"));
    p.OtherPaymentDescription = QRow.Text("opis_innej_platnosci");
    const TDateTime due = QRow.DateTime("termin_platnosci");
    // The header has room for one due date only, so the list gets one term, or stays empty when no
    // date is stored.
    if (due != 0) {
        TInvoicePaymentTerm term;
        term.DueDate = due;
        p.PaymentTerms.append(term);
    }
    const QString account = QRow.Text("rachunek");
    // Likewise a single bank account is stored; without a number, the swift code and bank name are
    // not read either.
    if (!account.isEmpty()) {
        TInvoiceBankAccount b;
        b.Number = account;
        b.Swift = QRow.Text("swift");
        b.BankName = QRow.Text("nazwa_banku");
        p.BankAccounts.append(b);
    }
    p.Notes = QRow.Text("uwagi");
    p.CreatedBy = QRow.Text("utworzyl");
    p.CreatedAt = QRow.DateTime("data_utworzenia");
    p.ModifiedBy = QRow.Text("zmienil");
    p.ModifiedAt = QRow.DateTime("data_modyfikacji");
    p.Version = QRow.Int("wersja");
    q->Close();
    ReadChildren(p);
    // The row's version is held across Calculate and put back, because Save and Realize compare it
    // with the database; any other value would be reported as a conflict.
    const int version = p.Version;
    FInvoices->Calculate(p);
    p.Version = version;
    AProforma = p;
    return true;
}

// Replaces the lines and parties of A with the stored rows, using A.Id, which must be set already.
// It does not test the company, so the caller has to have found the header first, as FindById
// does.
void TProformaRepository::ReadChildren(TInvoice& A)
{
    using R = TInvoiceRepository;
    const auto open = [&](TDbQuery& Q) {
        SetParamInt(Q, QStringLiteral("id"), A.Id);
        Q.Open();
    };
    A.Lines.clear();
    auto lines = FInvoices->NewQuery(QStringLiteral("SELECT * FROM faktura_proforma_wiersz WHERE id_faktura_proforma = :id ORDER BY nr_wiersza"));
    for (open(*lines); !lines->Eof(); lines->Next())
        A.Lines.append(R::ReadLineColumns(*lines));
    A.Parties.clear();
    // Runs parallel to A.Parties: the id at position i belongs to the party at position i. This
    // lets one query fetch the contacts of all parties and still hand each contact to its owner.
    QList<int> partyIds;
    auto parties = FInvoices->NewQuery(
        QStringLiteral("SELECT * FROM faktura_proforma_podmiot WHERE id_faktura_proforma = :id ORDER BY rodzaj, kolejnosc"));
    const TDbRow partiesRow(*parties);
    for (open(*parties); !parties->Eof(); parties->Next()) {
        A.Parties.append(R::ReadPartyColumns(*parties));
        partyIds.append(partiesRow.Int("id"));
    }
    auto contacts = FInvoices->NewQuery(QStringLiteral(
        "SELECT k.id_faktura_proforma_podmiot, k.email, k.telefon FROM faktura_proforma_podmiot_kontakt k JOIN faktura_proforma_podmiot p "
        "ON p.id = k.id_faktura_proforma_podmiot WHERE p.id_faktura_proforma = :id ORDER BY k.id_faktura_proforma_podmiot, k.kolejnosc"));
    const TDbRow contactsRow(*contacts);
    for (open(*contacts); !contacts->Eof(); contacts->Next()) {
        const auto index = partyIds.indexOf(contactsRow.Int("id_faktura_proforma_podmiot"));
        // A contact whose party was not among the rows just read is skipped, which also keeps the
        // index valid.
        if (index >= 0)
            A.Parties[index].Party.Contacts.append(
                TPartyContact{contactsRow.Text("email"), contactsRow.Text("telefon")});
    }
}

// For callers that need the document to exist: the false result of FindById becomes an exception.
TInvoice TProformaRepository::Load(int AId)
{
    TInvoice r;
    if (!FindById(AId, r))
        throw EProformaError(Format(kProformaMissing, AId));
    return r;
}

// Reads the state afresh from the database, so it can be used to guard a change. Throws when the
// pro forma is not in this company, which means that the methods calling it need no separate
// existence check.
TProformaState TProformaRepository::EffectiveState(int AId)
{
    // The LEFT JOIN keeps the pro forma when its invoice has been deleted. The id is taken from
    // the invoice table and not from p.id_faktura, so a link to a deleted invoice reads as 0 and
    // the state comes out as open.
    auto q = FInvoices->NewQuery(QStringLiteral("SELECT p.stan, f.id AS faktura_id, f.stan AS faktura_stan FROM faktura_proforma p "
                                                "LEFT JOIN faktura f ON f.id = p.id_faktura WHERE p.id = :id AND p.id_firma = :id_firma"));
    const TDbRow qRow(*q);
    SetParamInt(*q, QStringLiteral("id"), AId);
    SetParamInt(*q, QStringLiteral("id_firma"), FInvoices->CompanyId());
    q->Open();
    if (q->Eof())
        throw EProformaError(Format(kProformaMissing, AId));
    const int invoiceId = qRow.Int("faktura_id");
    return EffectiveStateOf(ProformaStateFromDb(qRow.Int("stan")), invoiceId,
                            invoiceId != 0 ? InvoiceStateFromDb(qRow.Int("faktura_stan")) : TInvoiceState::isDraft);
}

// Inserts when Id is 0, otherwise updates. All work is done on the copy p, so AProforma keeps its
// old contents if anything throws; on success it receives the id, number, version and calculated
// totals.
void TProformaRepository::Save(TInvoice& AProforma, const QString& AUser)
{
    FInvoices->RequireEditRight();
    if (DayOf(AProforma.IssueDate) == 0)
        throw EProformaError(QStringLiteral("Podaj datę wystawienia pro formy."));
    if (AProforma.Id != 0 && EffectiveState(AProforma.Id) != TProformaState::prsOpen)
        throw EProformaError(QStringLiteral("Zmieniać można tylko otwartą pro formę - zrealizowaną albo anulowaną skopiuj."));
    TInvoice p = AProforma;
    // These fields are forced whatever the caller passed, which matters for a document that was
    // copied from an invoice.
    p.CompanyId = FInvoices->CompanyId();
    p.Kind = TInvoiceKind::ikVat;
    p.State = TInvoiceState::isDraft;
    p.External = false;
    p.SeriesId = 0;
    TCompanyRepository companies(&FInvoices->Connection());
    TCompany company;
    if (companies.FindById(p.CompanyId, company)) {
        // The seller is rebuilt from the current company record and put first, replacing any
        // seller entry in the document. Other parties keep their order. If the company is not
        // found, the parties stay as given.
        TInvoicePartyEntries parties{FInvoices->SellerFromCompany(company)};
        for (const TInvoicePartyEntry& e : p.Parties)
            if (e.Kind != TInvoicePartyKind::ipkSeller)
                parties.append(e);
        p.Parties = parties;
    }
    // Runs after the parties are settled and before binding, so the totals written to the header
    // are calculated ones and not those the caller held.
    FInvoices->Calculate(p);
    const QString user = AUser.trimmed();
    p.ModifiedBy = user;
    p.ModifiedAt = Now();
    // Only a new document gets a creator; for an existing one the UPDATE leaves both creation
    // columns out.
    if (p.Id == 0) {
        p.CreatedBy = user;
        p.CreatedAt = p.ModifiedAt;
    }

    // Captures p by reference and runs only when the statement is prepared, so it sees the number
    // and version that the transaction below assigns. Serves the INSERT and the UPDATE alike.
    const auto bind = [&](TDbQuery& Q) {
        SetParamInt(Q, QStringLiteral("id_firma"), p.CompanyId);
        SetParamNonBlankText(Q, QStringLiteral("numer"), p.Number.trimmed());
        SetParamInt(Q, QStringLiteral("numer_w_okresie"), p.NumberInSeries);
        SetParamInt(Q, QStringLiteral("id_kontrahent"), p.ContractorId, true);
        SetDay(Q, QStringLiteral("data_wystawienia"), p.IssueDate);
        SetParamNonBlankText(Q, QStringLiteral("miejsce_wystawienia"), p.IssuePlace);
        SetDay(Q, QStringLiteral("data_sprzedazy"), p.SaleDate);
        const QString currency = p.CurrencyCode.trimmed().toUpper();
        // A blank currency is stored as PLN; other codes are trimmed and put in capitals.
        SetParamText(Q, QStringLiteral("waluta"), currency.isEmpty() ? QStringLiteral("PLN") : currency);
        SetParamFloat(Q, QStringLiteral("kurs_waluty"), p.ExchangeRate, true);
        SetDay(Q, QStringLiteral("data_kursu"), p.ExchangeRateDate);
        SetParamNonBlankText(Q, QStringLiteral("numer_tabeli_kursu"), p.ExchangeTableNo);
        SetParamInt(Q, QStringLiteral("sposob_liczenia"), CalculationToDb(p.Calculation));
        SetParamCurrency(Q, QStringLiteral("suma_netto"), p.TotalNet);
        SetParamCurrency(Q, QStringLiteral("suma_vat"), p.TotalVat);
        SetParamCurrency(Q, QStringLiteral("suma_brutto"), p.TotalGross);
        SetParamBool(Q, QStringLiteral("podzielona_platnosc"), p.SplitPayment);
        SetParamInt(Q, QStringLiteral("zwolnienie"), ExemptionToDb(p.Exemption));
        SetParamNonBlankText(Q, QStringLiteral("podstawa_zwolnienia"), p.ExemptionText);
        SetParamInt(Q, QStringLiteral("procedura_marzy"), MarginToDb(p.Margin));
        SetParamInt(Q, QStringLiteral("forma_platnosci"), PaymentFormToDb(p.PaymentForm), true);
        SetParamNonBlankText(Q, QStringLiteral("opis_innej_platnosci"), p.OtherPaymentDescription);
        // Only the first payment term is kept; further terms are not stored.
        SetDay(Q, QStringLiteral("termin_platnosci"), p.PaymentTerms.isEmpty() ? TDateTime(0) : p.PaymentTerms.first().DueDate);
        // SellerBankAccountIndex chooses the one account to store. A negative index means there is
        // none, and an empty account is bound so that old values are overwritten.
        const int account = SellerBankAccountIndex(p.BankAccounts);
        const TInvoiceBankAccount bank = account >= 0 ? p.BankAccounts[account] : TInvoiceBankAccount();
        SetParamNonBlankText(Q, QStringLiteral("rachunek"), bank.Number);
        SetParamNonBlankText(Q, QStringLiteral("swift"), bank.Swift);
        SetParamNonBlankText(Q, QStringLiteral("nazwa_banku"), bank.BankName);
        SetParamNonBlankText(Q, QStringLiteral("uwagi"), p.Notes, true);
        SetParamNonBlankText(Q, QStringLiteral("utworzyl"), p.CreatedBy);
        SetParamDate(Q, QStringLiteral("data_utworzenia"), p.CreatedAt);
        SetParamNonBlankText(Q, QStringLiteral("zmienil"), p.ModifiedBy);
        SetParamDate(Q, QStringLiteral("data_modyfikacji"), p.ModifiedAt);
        // A saved pro forma is open and has no invoice. For one that was reopened because its
        // invoice was cancelled, this also removes the old link.
        SetParamInt(Q, QStringLiteral("stan"), ProformaStateToDb(TProformaState::prsOpen));
        SetParamNull(Q, QStringLiteral("id_faktura"), TFieldType::Integer);
        SetParamNull(Q, QStringLiteral("data_realizacji"), TFieldType::DateTime);
        SetParamInt(Q, QStringLiteral("wersja"), p.Version);
    };

    FInvoices->RunInTransaction([&] {
        if (p.Id == 0) {
            // Taken inside the transaction, together with the insert that uses it. The call also
            // fills NumberInSeries, so it has to come before bind runs.
            p.Number = NextNumber(p.IssueDate, p.NumberInSeries);
            p.Version = 0;
            p.Id = FInvoices->InsertRowReturningId(QStringLiteral("faktura_proforma"), ProformaColumns(), bind);
        } else {
            // Builds "column = :column" for each header column except the creation data and the
            // number, which an edit must not alter, and wersja, which needs separate parameters
            // for its old and new value.
            QStringList assignments;
            for (const QString& c : ProformaColumns())
                if (c != QLatin1String("wersja") && c != QLatin1String("utworzyl") && c != QLatin1String("data_utworzenia")
                    && c != QLatin1String("numer") && c != QLatin1String("numer_w_okresie"))
                    assignments << c + QStringLiteral(" = :") + c;
            auto up = FInvoices->NewQuery(QStringLiteral("UPDATE faktura_proforma SET ") + assignments.join(QStringLiteral(", "))
                                          + QStringLiteral(", wersja = :wersja_nowa WHERE id = :id AND id_firma = :id_firma AND wersja = :wersja"));
            // This binds :wersja to the version that was loaded, for the WHERE clause. With
            // version 4 loaded, the row must still hold 4 and is set to 5.
            bind(*up);
            SetParamInt(*up, QStringLiteral("wersja_nowa"), p.Version + 1);
            DbExecVersionedUpdate(*up, QStringLiteral("faktura_proforma"), p.Id, p.Version,
                                  [](const QString&) { throw EInvoiceConflict(kProformaConflict); });
            // Keeps the copy in step with the row, so the caller can save again without reloading.
            ++p.Version;
            // Comes after the version check, so a conflict throws before any child row is touched.
            // Lines and parties are then written anew, which gives them new row ids on each save.
            DeleteChildren(p.Id);
        }
        WriteChildren(p);
    });
    // AProforma still has the caller's id here, so this tells an update from an insert, where p.Id
    // is set by now as well.
    if (AProforma.Id != 0) {
        // An update never changes the number: the stored one is read back.
        const TInvoice stored = Load(p.Id);
        p.Number = stored.Number;
        p.NumberInSeries = stored.NumberInSeries;
    }
    AProforma = p;
}

// Takes the id alone, without the company, so callers must have checked that the document belongs
// to it. Run it inside a transaction: between the statements the document is incomplete.
void TProformaRepository::DeleteChildren(int AId)
{
    // The order matters: contacts are found through their party rows, so they must go while those
    // rows exist.
    for (const char* sql : {"DELETE FROM faktura_proforma_podmiot_kontakt WHERE id_faktura_proforma_podmiot IN (SELECT id FROM "
                            "faktura_proforma_podmiot WHERE id_faktura_proforma = :id)",
                            "DELETE FROM faktura_proforma_podmiot WHERE id_faktura_proforma = :id",
                            "DELETE FROM faktura_proforma_wiersz WHERE id_faktura_proforma = :id"}) {
        auto q = FInvoices->NewQuery(QString::fromLatin1(sql));
        SetParamInt(*q, QStringLiteral("id"), AId);
        q->ExecSQL();
    }
}

// Expects A.Id to be set and the document to have no child rows yet. Positions come from the order
// in the lists and not from numbers in the objects.
void TProformaRepository::WriteChildren(const TInvoice& A)
{
    const auto setId = [&](TDbQuery& Q) { SetParamInt(Q, QStringLiteral("id_faktura_proforma"), A.Id); };
    int lineNo = 0;
    // Each line is copied because its number is reassigned: lines are stored as 1, 2, 3 without
    // gaps, even after one was removed in the editor.
    for (TInvoiceLine line : A.Lines) {
        line.LineNo = ++lineNo;
        FInvoices->InsertRow(QStringLiteral("faktura_proforma_wiersz"), kProformaLineColumns, [&](TDbQuery& Q) {
            TInvoiceRepository::BindLineColumns(Q, line, true);
            setId(Q);
        });
    }
    // Counts positions for each party kind separately from 0, so the first buyer gets 0 whatever
    // stands before it. ReadList relies on this when it joins on kolejnosc = 0.
    QHash<int, int> perKind;
    for (const TInvoicePartyEntry& e : A.Parties) {
        const int position = perKind[static_cast<int>(e.Kind)]++;
        // The new row's id is needed at once, as the contacts below refer to it.
        const int partyId = FInvoices->InsertRowReturningId(QStringLiteral("faktura_proforma_podmiot"), kProformaPartyColumns, [&](TDbQuery& Q) {
            TInvoiceRepository::BindPartyColumns(Q, e, position, 0, 0);
            setId(Q);
        });
        int contact = 0;
        for (const TPartyContact& c : e.Party.Contacts) {
            if (IsContactEmpty(c))
                continue;
            // At most three contacts are stored for a party, and empty ones do not use up a place.
            // With A, an empty one, B, C and D, the rows are A = 1, B = 2, C = 3, and D is left
            // out.
            if (contact == 3)
                break;
            const int k = ++contact;
            FInvoices->InsertRow(QStringLiteral("faktura_proforma_podmiot_kontakt"),
                                 {QStringLiteral("id_faktura_proforma_podmiot"), QStringLiteral("kolejnosc"), QStringLiteral("email"),
                                  QStringLiteral("telefon")},
                                 [&](TDbQuery& Q) {
                                     SetParamInt(Q, QStringLiteral("id_faktura_proforma_podmiot"), partyId);
                                     SetParamInt(Q, QStringLiteral("kolejnosc"), k);
                                     SetParamNonBlankText(Q, QStringLiteral("email"), c.Email);
                                     SetParamNonBlankText(Q, QStringLiteral("telefon"), c.Phone);
                                 });
        }
    }
}

// Shared by List and FindItem. AFilter is appended directly to the WHERE clause, so it must start
// with a space and hold fixed SQL text; values go in as parameters through ABind, which must set
// each one that AFilter names.
TProformaListItems TProformaRepository::ReadList(const QString& AFilter, const std::function<void(TDbQuery&)>& ABind)
{
    // The party join is narrowed to one kind and position 0, so a pro forma with several buyers
    // still gives one row. Both joins are LEFT, so one without a buyer or an invoice is listed
    // too.
    auto q = FInvoices->NewQuery(
        QStringLiteral("SELECT p.id, p.numer, p.stan, p.data_wystawienia, p.termin_platnosci, p.id_kontrahent, p.suma_netto, p.suma_vat, "
                       "p.suma_brutto, p.waluta, p.data_realizacji, n.nazwa, n.identyfikator_podatkowy, n.kraj_identyfikatora, "
                       "n.rodzaj_identyfikatora, f.id AS faktura_id, f.numer AS faktura_numer, f.stan AS faktura_stan FROM faktura_proforma p "
                       "LEFT JOIN faktura_proforma_podmiot n ON n.id_faktura_proforma = p.id AND n.rodzaj = 2 AND n.kolejnosc = 0 "
                       "LEFT JOIN faktura f ON f.id = p.id_faktura WHERE p.id_firma = :id_firma")
        + AFilter);
    const TDbRow qRow(*q);
    SetParamInt(*q, QStringLiteral("id_firma"), FInvoices->CompanyId());
    ABind(*q);
    TProformaListItems items;
    for (q->Open(); !q->Eof(); q->Next()) {
        TProformaListItem it;
        it.Id = qRow.Int("id");
        it.Number = qRow.Text("numer");
        it.State = ProformaStateFromDb(qRow.Int("stan"));
        it.IssueDate = qRow.DateTime("data_wystawienia");
        it.DueDate = qRow.DateTime("termin_platnosci");
        it.ContractorId = qRow.Int("id_kontrahent");
        it.BuyerName = qRow.Text("nazwa");
        it.BuyerTaxId = qRow.Text("identyfikator_podatkowy");
        const int taxType = qRow.Int("rodzaj_identyfikatora");
        // For type codes 0 and 1 the country stays empty even if the row has one.
        if (taxType > 1)
            it.BuyerTaxIdCountry = qRow.Text("kraj_identyfikatora");
        it.TotalNet = TInvoiceRepository::ReadCurrency(qRow.Field("suma_netto"));
        it.TotalVat = TInvoiceRepository::ReadCurrency(qRow.Field("suma_vat"));
        it.TotalGross = TInvoiceRepository::ReadCurrency(qRow.Field("suma_brutto"));
        it.CurrencyCode = qRow.Text("waluta");
        it.RealizedAt = qRow.DateTime("data_realizacji");
        it.InvoiceId = qRow.Int("faktura_id");
        // Without a joined invoice there is no state to decode, so the fields keep their initial
        // values.
        if (it.InvoiceId != 0) {
            it.InvoiceNumber = qRow.Text("faktura_numer");
            it.InvoiceState = InvoiceStateFromDb(qRow.Int("faktura_stan"));
        }
        items.append(it);
    }
    return items;
}

// Newest first, with the id settling equal dates. A limit of 0 leaves that side open, and both
// limits are inclusive days.
TProformaListItems TProformaRepository::List(TDateTime AFrom, TDateTime ATo)
{
    QString filter;
    if (AFrom != 0)
        filter += QStringLiteral(" AND p.data_wystawienia >= :data_od");
    if (ATo != 0)
        filter += QStringLiteral(" AND p.data_wystawienia < :data_do");
    // The lambda repeats the tests used for the filter, so a parameter is set exactly when its
    // condition is in the SQL.
    return ReadList(filter + QStringLiteral(" ORDER BY p.data_wystawienia DESC, p.id DESC"), [&](TDbQuery& Q) {
        if (AFrom != 0)
            SetParamDate(Q, QStringLiteral("data_od"), DateOf(AFrom));
        if (ATo != 0)
            SetParamDate(Q, QStringLiteral("data_do"), DateOf(ATo) + 1);
    });
}

// Fetches a single list row, for example to refresh it after a change. When nothing is found,
// AItem is reset and the result is false.
bool TProformaRepository::FindItem(int AId, TProformaListItem& AItem)
{
    const TProformaListItems items = ReadList(QStringLiteral(" AND p.id = :id"), [&](TDbQuery& Q) { SetParamInt(Q, QStringLiteral("id"), AId); });
    AItem = items.isEmpty() ? TProformaListItem() : items.first();
    return !items.isEmpty();
}

// Writes the state without testing the old one; Cancel and Restore check that first. The version
// is raised, so an editor that loaded the document earlier gets a conflict when it saves.
void TProformaRepository::SetState(int AId, TProformaState AState, const QString& AUser, bool AClearLink)
{
    auto q = FInvoices->NewQuery(QStringLiteral("UPDATE faktura_proforma SET stan = :stan, ")
                                 + (AClearLink ? QStringLiteral("id_faktura = NULL, data_realizacji = NULL, ") : QString())
                                 + QStringLiteral("zmienil = :zmienil, data_modyfikacji = :data_modyfikacji, wersja = wersja + 1 "
                                                  "WHERE id = :id AND id_firma = :id_firma"));
    SetParamInt(*q, QStringLiteral("stan"), ProformaStateToDb(AState));
    SetParamNonBlankText(*q, QStringLiteral("zmienil"), AUser.trimmed());
    SetParamDateTime(*q, QStringLiteral("data_modyfikacji"), Now());
    SetParamInt(*q, QStringLiteral("id"), AId);
    SetParamInt(*q, QStringLiteral("id_firma"), FInvoices->CompanyId());
    q->ExecSQL();
}

// Allowed for an effectively open pro forma, which includes a realized one whose invoice was
// cancelled or deleted. The link is cleared for that case, so that no old invoice remains
// attached.
void TProformaRepository::Cancel(int AId, const QString& AUser)
{
    FInvoices->RequireEditRight();
    if (EffectiveState(AId) != TProformaState::prsOpen)
        throw EProformaError(QStringLiteral("Anulować można tylko otwartą pro formę."));
    SetState(AId, TProformaState::prsCancelled, AUser, true);
}

// The reverse of Cancel. The link columns are left alone because Cancel has already emptied them.
void TProformaRepository::Restore(int AId, const QString& AUser)
{
    FInvoices->RequireEditRight();
    if (EffectiveState(AId) != TProformaState::prsCancelled)
        throw EProformaError(QStringLiteral("Przywrócić można tylko anulowaną pro formę."));
    SetState(AId, TProformaState::prsOpen, AUser, false);
}

// Open and cancelled pro formas can be deleted; a realized one only once its invoice is gone or
// cancelled. EffectiveState also confirms the company, which the child deletions do not test
// themselves.
void TProformaRepository::Delete(int AId)
{
    FInvoices->RequireEditRight();
    if (EffectiveState(AId) == TProformaState::prsRealized)
        throw EProformaError(QStringLiteral("Pro forma jest zrealizowana (wystawiono fakturę) - nie można jej usunąć."));
    // Child rows and the e-mail entries go before the header they refer to, all in one
    // transaction.
    FInvoices->RunInTransaction([&] {
        DeleteChildren(AId);
        auto mails = FInvoices->NewQuery(QStringLiteral("DELETE FROM faktura_proforma_email WHERE id_faktura_proforma = :id"));
        SetParamInt(*mails, QStringLiteral("id"), AId);
        mails->ExecSQL();
        auto q = FInvoices->NewQuery(QStringLiteral("DELETE FROM faktura_proforma WHERE id = :id AND id_firma = :id_firma"));
        SetParamInt(*q, QStringLiteral("id"), AId);
        SetParamInt(*q, QStringLiteral("id_firma"), FInvoices->CompanyId());
        q->ExecSQL();
    });
}

// Offers the place used on the newest pro forma, by highest id, that is not cancelled and has a
// place filled in. Without one, the invoice repository's default is used.
QString TProformaRepository::DefaultIssuePlace()
{
    auto q = FInvoices->NewQuery(QStringLiteral(
        "SELECT miejsce_wystawienia FROM faktura_proforma WHERE id = (SELECT MAX(id) FROM faktura_proforma WHERE id_firma = :id_firma "
        "AND stan <> :stan_anulowana AND miejsce_wystawienia IS NOT NULL AND LTRIM(RTRIM(miejsce_wystawienia)) <> '')"));
    SetParamInt(*q, QStringLiteral("id_firma"), FInvoices->CompanyId());
    SetParamInt(*q, QStringLiteral("stan_anulowana"), ProformaStateToDb(TProformaState::prsCancelled));
    q->Open();
    const QString place = q->Eof() ? QString() : q->Fields(0).AsString().trimmed();
    return place.isEmpty() ? FInvoices->DefaultIssuePlace() : place;
}

// Looks at the stored link only, so it also finds a pro forma whose invoice has since been
// cancelled. AProformaId is 0 when the result is false.
bool TProformaRepository::FindByInvoice(int AInvoiceId, int& AProformaId)
{
    auto q = FInvoices->NewQuery(QStringLiteral("SELECT id FROM faktura_proforma WHERE id_firma = :id_firma AND id_faktura = :id_faktura"));
    SetParamInt(*q, QStringLiteral("id_firma"), FInvoices->CompanyId());
    SetParamInt(*q, QStringLiteral("id_faktura"), AInvoiceId);
    q->Open();
    AProformaId = q->Eof() ? 0 : q->Fields(0).AsInteger();
    return AProformaId != 0;
}

// ---- numbering ---------------------------------------------------------------------------------------------------

TProformaNumbering TProformaRepository::Numbering()
{
    TProformaNumbering r = TProformaNumbering::Default();
    // The parameter table is created only when its module is migrated, as SaveNumbering does, so
    // it may not exist yet.
    if (!TableExists(FInvoices->Connection(), QStringLiteral("parametr_programu")))
        return r;
    TProgramParameters params(&FInvoices->Connection());
    const QString pattern = params.GetString(ParameterName("wzorzec", FInvoices->CompanyId())).trimmed();
    if (!pattern.isEmpty())
        r.Pattern = pattern;
    const int period = params.GetInteger(ParameterName("okres_numeracji", FInvoices->CompanyId()), 1);
    if (period >= 1 && period <= 4)
        r.Period = NumberingPeriodFromDb(period);
    return r;
}

void TProformaRepository::SaveNumbering(const TProformaNumbering& ANumbering)
{
    FInvoices->RequireSettingsRight();
    TProformaNumbering n = ANumbering;
    n.Pattern = n.Pattern.trimmed();
    // The strict check applies only when something differs from the settings in force. Saving
    // unchanged settings therefore does not fail on a pattern that was accepted earlier but does
    // not suit its period.
    const QString message = n.Validate(!n.SameAs(Numbering()));
    if (!message.isEmpty())
        throw EProformaError(message);
    QString error;
    // Makes sure the parameter table is there before writing, and runs ahead of the transaction
    // that stores the values.
    if (!TDbMigrator::Global().MigrateModule(FInvoices->Connection(), QStringLiteral("ParametryProgramu"), error))
        throw EProformaError(error);
    TProgramParameters params(&FInvoices->Connection());
    // Pattern and period belong together, so both are stored in one transaction.
    FInvoices->RunInTransaction([&] {
        params.SetString(ParameterName("wzorzec", FInvoices->CompanyId()), n.Pattern);
        params.SetInteger(ParameterName("okres_numeracji", FInvoices->CompanyId()), NumberingPeriodToDb(n.Period));
    });
}

namespace {

// The counter key of ADate under the period, as the invoice series count it.
void CounterKey(TNumberingPeriod APeriod, TDateTime ADate, int& AYear, int& AMonth, int& ADay)
{
    // A temporary series with only the period set borrows PeriodKey, so pro formas and invoices
    // divide time in the same way.
    TInvoiceSeries series;
    series.Period = APeriod;
    series.PeriodKey(ADate, AYear, AMonth, ADay);
}

// Binds the four parameters that identify a counter row. The pattern is not among them, so after a
// change of pattern alone the count goes on from the last number.
void SetCounterKey(TDbQuery& Q, int ACompanyId, TNumberingPeriod APeriod, TDateTime ADate)
{
    int year = 0, month = 0, day = 0;
    CounterKey(APeriod, ADate, year, month, day);
    SetParamInt(Q, QStringLiteral("id_firma"), ACompanyId);
    SetParamInt(Q, QStringLiteral("rok"), year);
    SetParamInt(Q, QStringLiteral("miesiac"), month);
    SetParamInt(Q, QStringLiteral("dzien"), day);
}

// Matches the names set by SetCounterKey; the two must be changed together.
const QString kCounterWhere = QStringLiteral(" WHERE id_firma = :id_firma AND rok = :rok AND miesiac = :miesiac AND dzien = :dzien");

} // namespace

// Checks this company's pro formas in every state, so the number of a cancelled one stays taken
// while its row exists.
bool TProformaRepository::NumberTaken(const QString& ANumber)
{
    auto q = FInvoices->NewQuery(QStringLiteral("SELECT COUNT(*) FROM faktura_proforma WHERE id_firma = :id_firma AND numer = :numer"));
    SetParamInt(*q, QStringLiteral("id_firma"), FInvoices->CompanyId());
    SetParamText(*q, QStringLiteral("numer"), ANumber.trimmed());
    q->Open();
    return q->Fields(0).AsInt64() > 0;
}

// Advances the counter for the period of ADate and returns the formatted number, with the bare
// value in ANumberInPeriod. It writes to the database, so call it within the transaction that
// stores the document; PreviewNumber is there for display.
QString TProformaRepository::NextNumber(TDateTime ADate, int& ANumberInPeriod)
{
    const TProformaNumbering n = Numbering();
    const int company = FInvoices->CompanyId();
    // A number may be taken already, for instance after a change of pattern or period. With the
    // counter at 4 and number 5 taken, the first pass reaches 5 and the second returns 6. The
    // limit stops a pattern that yields the same text for each value.
    for (int attempt = 0; attempt < 1000; ++attempt) {
        // Raising the counter before reading it makes the row belong to this transaction, so
        // another workstation cannot be given the same value.
        auto up = FInvoices->NewQuery(QStringLiteral("UPDATE faktura_proforma_licznik SET ostatni_numer = ostatni_numer + 1") + kCounterWhere);
        SetCounterKey(*up, company, n.Period, ADate);
        up->ExecSQL();
        // No row was changed, so this is the first number of the period: the counter starts at 1,
        // which is also the value handed out.
        if (up->RowsAffected() == 0) {
            auto ins = FInvoices->NewQuery(QStringLiteral("INSERT INTO faktura_proforma_licznik (id_firma, rok, miesiac, dzien, ostatni_numer) "
                                                          "VALUES (:id_firma, :rok, :miesiac, :dzien, 1)"));
            SetCounterKey(*ins, company, n.Period, ADate);
            ins->ExecSQL();
        }
        auto sel = FInvoices->NewQuery(QStringLiteral("SELECT ostatni_numer FROM faktura_proforma_licznik") + kCounterWhere);
        SetCounterKey(*sel, company, n.Period, ADate);
        sel->Open();
        const int value = sel->Fields(0).AsInteger();
        const QString number = FormatInvoiceNumber(n.Pattern, value, ADate).trimmed();
        if (!NumberTaken(number)) {
            ANumberInPeriod = value;
            return number;
        }
    }
    throw EProformaError(Format(QStringLiteral("Nie udało się nadać numeru pro formy (wzorzec %s) - zmień wzorzec numeracji."), n.Pattern));
}

// Shows the number the next save would probably get. Nothing is reserved, so another save may take
// it first.
QString TProformaRepository::PreviewNumber(TDateTime ADate)
{
    return PreviewNumberFor(Numbering(), ADate);
}

// Takes the settings as an argument so that a pattern can be previewed before it is stored.
QString TProformaRepository::PreviewNumberFor(const TProformaNumbering& ANumbering, TDateTime ADate)
{
    auto sel = FInvoices->NewQuery(QStringLiteral("SELECT ostatni_numer FROM faktura_proforma_licznik") + kCounterWhere);
    SetCounterKey(*sel, FInvoices->CompanyId(), ANumbering.Period, ADate);
    sel->Open();
    // No counter row counts as 0, so the preview starts at 1; a stored 4 starts at 5. Taken
    // numbers are passed over as in NextNumber, but only the local n moves.
    int n = sel->Eof() ? 0 : sel->Fields(0).AsInteger();
    sel->Close();
    QString number;
    do {
        ++n;
        number = FormatInvoiceNumber(ANumbering.Pattern.trimmed(), n, ADate);
    } while (NumberTaken(number) && n <= 100000);
    return number;
}

// ---- invoice from a pro forma ---------------------------------------------------------------------------------------

TInvoice TProformaRepository::ToInvoice(const TInvoice& AProforma, TDateTime AToday)
{
    const TDateTime today = DateOf(AToday);
    TInvoice inv = AProforma;
    inv.Id = 0;
    inv.CompanyId = FInvoices->CompanyId();
    inv.Kind = TInvoiceKind::ikVat;
    inv.State = TInvoiceState::isDraft;
    inv.Number.clear();
    inv.NumberInSeries = 0;
    TInvoiceSeries series;
    // Series id 0 is used when the company has no default series for VAT invoices.
    inv.SeriesId = FInvoices->FindDefaultSeries(TInvoiceKind::ikVat, series) ? series.Id : 0;
    inv.External = false;
    inv.ExternalFromKsef = false;
    inv.ExternalKsefNumber.clear();
    inv.IssueDate = today;
    if (inv.IssuePlace.trimmed().isEmpty())
        inv.IssuePlace = FInvoices->DefaultIssuePlace();
    inv.SaleDate = today;
    // The length of the term is kept, not its date: a pro forma of 1 March due on 15 March gives
    // 14 days, so an invoice of 10 June is due on 24 June. Terms without a date are left so.
    for (TInvoicePaymentTerm& term : inv.PaymentTerms)
        if (term.DueDate != 0)
            term.DueDate = today + DaysAfter(AProforma.IssueDate, term.DueDate);
    inv.Parties.clear();
    // The seller entry is not carried over, since it reflects the company data at the time the pro
    // forma was saved.
    for (const TInvoicePartyEntry& e : AProforma.Parties)
        if (e.Kind != TInvoicePartyKind::ipkSeller)
            inv.Parties.append(e);
    // Line ids belong to pro forma rows and must not be taken for invoice lines. The line sale
    // dates are cleared because the invoice has its own sale date, today.
    for (TInvoiceLine& line : inv.Lines) {
        line.Id = 0;
        line.SaleDate = 0;
    }
    inv.PaymentStatus = TPaymentStatus::psUnpaid;
    inv.PaymentDate = 0;
    inv.Payments.clear();
    inv.Ksef = TInvoiceKsefInfo();
    inv.Footer.clear();
    inv.Footer2.clear();
    // The reference to the pro forma goes on a new line below its notes. With blank notes the
    // outer trim removes the leading line break, leaving just the reference.
    inv.Notes = (AProforma.Notes.trimmed() + QStringLiteral("\r\n")
                 + Format(QStringLiteral("Faktura na podstawie pro formy %s."), AProforma.Number))
                    .trimmed();
    inv.CreatedBy.clear();
    inv.ModifiedBy.clear();
    inv.IssuedBy.clear();
    inv.CreatedAt = 0;
    inv.ModifiedAt = 0;
    inv.IssuedAt = 0;
    inv.Version = 0;
    FInvoices->Calculate(inv);
    return inv;
}

// Returns the id of the new invoice. The checks, the invoice and the link share one
// RunInTransaction call, and an exception in any step is passed to the caller.
int TProformaRepository::Realize(int AId, const QString& AUser, TDateTime AToday)
{
    FInvoices->RequireEditRight();
    const QString user = AUser.trimmed();
    int invoiceId = 0;
    FInvoices->RunInTransaction([&] {
        // Tested inside the transaction, directly before the document is loaded, and not on a
        // state that a list has shown earlier.
        if (EffectiveState(AId) != TProformaState::prsOpen)
            throw EProformaError(QStringLiteral("Fakturę wystawia się tylko na podstawie otwartej pro formy."));
        const TInvoice proforma = Load(AId);
        TInvoice inv = ToInvoice(proforma, AToday);
        // The invoice is saved first because the link below needs the id that Save assigns.
        FInvoices->Save(inv, user);
        invoiceId = inv.Id;
        // The version loaded guards against a second workstation realising the same pro forma meanwhile; the
        // stored state is not compared, since a realized pro forma whose invoice was deleted is open again.
        auto q = FInvoices->NewQuery(QStringLiteral(
            "UPDATE faktura_proforma SET stan = :stan, id_faktura = :id_faktura, data_realizacji = :data_realizacji, zmienil = :zmienil, "
            "data_modyfikacji = :data_modyfikacji, wersja = wersja + 1 WHERE id = :id AND id_firma = :id_firma AND wersja = :wersja"));
        const TDateTime now = Now();
        SetParamInt(*q, QStringLiteral("stan"), ProformaStateToDb(TProformaState::prsRealized));
        SetParamInt(*q, QStringLiteral("id_faktura"), invoiceId);
        SetParamDateTime(*q, QStringLiteral("data_realizacji"), now);
        SetParamNonBlankText(*q, QStringLiteral("zmienil"), user);
        SetParamDateTime(*q, QStringLiteral("data_modyfikacji"), now);
        SetParamInt(*q, QStringLiteral("id_firma"), FInvoices->CompanyId());
        // AId and the loaded version are supplied here for :id and :wersja. If the pro forma was
        // edited or realized since Load, no row matches and the conflict is raised.
        DbExecVersionedUpdate(*q, QStringLiteral("faktura_proforma"), AId, proforma.Version,
                              [](const QString&) { throw EInvoiceConflict(kProformaConflict); });
    });
    return invoiceId;
}
