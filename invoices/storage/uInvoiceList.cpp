// The read side of the sales-invoice register (list rows, issued invoices of a period), the payments
// received for invoices, and the working copy of an invoice in the "_rob" tables.

#include "invoices/storage/uInvoiceRepository.h"

#include "db/uDbParams.h"
#include "invoices/model/uInvoiceCalculator.h"
#include "platform/data/DbQuery.h"
#include "platform/data/DbRow.h"
#include "platform/data/SQLiteRows.h"
#include "platform/rtl/Format.h"

#include <QHash>
#include <algorithm>

namespace {

const QString kPaymentCondition = QStringLiteral("f.id_firma = :id_firma AND f.stan = 2");

void SetPeriod(TDbQuery& Q, int ACompanyId, TDateTime AFrom, TDateTime ATo)
{
    SetParamInt(Q, QStringLiteral("id_firma"), ACompanyId);
    SetParamDateTime(Q, QStringLiteral("data_od"), DateOf(AFrom));
    SetParamDateTime(Q, QStringLiteral("data_do"), DateOf(ATo) + 1);
}

void CheckDraftId(int ADraftId)
{
    if (ADraftId < 1)
        throw EInvoiceError(QStringLiteral("Podaj wersję roboczą faktury."));
}

// Draft mode for the length of one call, switched off also on failure.
class TDraftModeScope {
public:
    TDraftModeScope(TInvoiceRepository& ARepository, int ADraftId) : FRepository(ARepository) { FRepository.SetDraftId(ADraftId); }
    ~TDraftModeScope() { FRepository.SetDraftId(0); }
    TDraftModeScope(const TDraftModeScope&) = delete;
    TDraftModeScope& operator=(const TDraftModeScope&) = delete;

private:
    TInvoiceRepository& FRepository;
};

// The columns of a list row, read by their place in kInvoiceListSelect.
const QString kInvoiceListSelect = QStringLiteral(
    "SELECT f.id, f.rodzaj_faktury, f.stan, f.numer, f.data_wystawienia, f.suma_netto, f.suma_vat, f.kwota_naleznosci, f.waluta, "
    "f.stan_zaplaty, p.nazwa, p.identyfikator_podatkowy, p.kraj_identyfikatora, p.rodzaj_identyfikatora, k.stan AS stan_ksef, "
    "k.numer_ksef, k.tryb_offline, k.termin_wysylki, k.przyczyna_offline, f.spoza_programu, f.numer_ksef_spoza_programu, "
    "f.id_kontrahent, f.kurs_waluty, f.faktura_do_paragonu, pk.id_faktura AS poza_ksef, (SELECT SUM(w.kwota) FROM faktura_wplata w "
    "WHERE w.id_faktura = f.id) AS wplaty, (SELECT SUM(z.kwota) FROM faktura_zaplata z WHERE z.id_faktura = f.id) AS zaplaty "
    "FROM faktura f LEFT JOIN faktura_podmiot p ON p.id_faktura = f.id AND p.rodzaj = 2 AND p.kolejnosc = 0 LEFT JOIN faktura_ksef k "
    "ON k.id_faktura = f.id LEFT JOIN faktura_poza_ksef pk ON pk.id_faktura = f.id WHERE f.id_firma = :id_firma");
enum TInvoiceListColumn {
    ilcId, ilcKind, ilcState, ilcNumber, ilcIssueDate, ilcNet, ilcVat, ilcDue, ilcCurrency, ilcPaymentStatus, ilcBuyerName,
    ilcBuyerTaxId, ilcBuyerTaxIdCountry, ilcBuyerTaxIdType, ilcKsefState, ilcKsefNumber, ilcKsefOffline, ilcKsefDeadline,
    ilcKsefOfflineReason, ilcExternal, ilcExternalKsefNumber, ilcContractor, ilcRate, ilcReceipt, ilcOutside, ilcRegistered, ilcAtIssue
};

// The row through TDbQuery (SQL Server).
struct TInvoiceListQueryFields {
    const TDbQuery& Q;
    bool IsNull(int C) const { return Q.Fields(C).IsNull(); }
    QString Text(int C) const { return Q.Fields(C).AsString(); }
    qint32 Int(int C) const { return Q.Fields(C).AsInteger(); }
    bool Bool(int C) const { return Q.Fields(C).AsBoolean(); }
    TDateTime Date(int C) const { return Q.Fields(C).AsDateTime(); }
    Currency Amount(int C) const { return TInvoiceRepository::ReadCurrency(Q.Fields(C)); }
    double Float(int C) const { return TInvoiceRepository::ReadDouble(Q.Fields(C)); }
};

// The same values straight from SQLite's statement.
struct TInvoiceListRowFields {
    const TSQLiteRows& R;
    bool IsNull(int C) const { return R.IsNull(C); }
    QString Text(int C) const { return R.AsString(C); }
    qint32 Int(int C) const { return R.AsInteger(C); }
    bool Bool(int C) const { return R.AsInteger(C) != 0; }
    TDateTime Date(int C) const { return R.IsNull(C) ? 0 : R.AsDateTime(C); }
    Currency Amount(int C) const { return R.IsNull(C) ? Currency() : RoundInvoiceAmount(R.AsFloat(C)); }
    double Float(int C) const { return R.AsFloat(C); }
};

template <typename TFields>
void ReadInvoiceListItem(const TFields& F, TInvoiceListItem& it)
{
    it.Id = F.Int(ilcId);
    it.Kind = InvoiceKindFromCode(F.Text(ilcKind));
    it.State = InvoiceStateFromDb(F.Int(ilcState));
    it.Number = F.Text(ilcNumber);
    it.External = F.Int(ilcExternal) != 0;
    it.IssueDate = F.Date(ilcIssueDate);
    it.TotalNet = F.Amount(ilcNet);
    it.TotalVat = F.Amount(ilcVat);
    it.AmountDue = F.Amount(ilcDue);
    it.CurrencyCode = F.Text(ilcCurrency);
    it.BuyerName = F.Text(ilcBuyerName);
    it.BuyerTaxId = F.Text(ilcBuyerTaxId);
    if (F.Int(ilcBuyerTaxIdType) != TaxIdTypeToDb(TTaxIdType::tiNip))
        it.BuyerTaxIdCountry = F.Text(ilcBuyerTaxIdCountry);
    it.ContractorId = F.Int(ilcContractor);
    it.ExchangeRate = F.Float(ilcRate);
    it.ReceiptInvoice = F.Bool(ilcReceipt);
    it.HasKsef = !F.IsNull(ilcKsefState);
    if (it.HasKsef) {
        it.KsefState = KsefInvoiceStateFromDb(F.Int(ilcKsefState));
        it.KsefOffline = F.Bool(ilcKsefOffline);
    }
    it.KsefNumber = F.Text(it.External ? ilcExternalKsefNumber : ilcKsefNumber);
    it.KsefDeadline = F.Date(ilcKsefDeadline);
    it.KsefOfflineReason = KsefOfflineReasonFromDb(F.Int(ilcKsefOfflineReason));
    it.KsefOutside = !F.IsNull(ilcOutside);
    Currency atIssue = F.Amount(ilcAtIssue);
    if (F.IsNull(ilcAtIssue) && F.Int(ilcPaymentStatus) == static_cast<int>(TPaymentStatus::psPaid))
        atIssue = it.AmountDue;
    it.Paid = F.Amount(ilcRegistered) + atIssue;
    it.Outstanding = it.State == TInvoiceState::isIssued ? it.AmountDue - it.Paid : Currency();
}

} // namespace

void AddInvoiceListItem(TInvoiceListItems& AItems, const TInvoiceListItem& AItem)
{
    AItems.append(AItem);
}

void AddInvoiceRecord(TInvoiceRecords& ARecords, const TInvoice& AInvoice)
{
    ARecords.append(AInvoice);
}

// ---- list ---------------------------------------------------------------------------------------------------------

TInvoiceListItems TInvoiceRepository::List(const TInvoiceListFilter& AFilter)
{
    QString sql = kInvoiceListSelect;
    const QString text = AFilter.Text.trimmed();
    if (AFilter.DateFrom != 0)
        sql += QStringLiteral(" AND f.data_wystawienia >= :data_od");
    if (AFilter.DateTo != 0)
        sql += QStringLiteral(" AND f.data_wystawienia < :data_do");
    if (AFilter.StateCode != 0)
        sql += QStringLiteral(" AND f.stan = :stan");
    if (!text.isEmpty())
        sql += QStringLiteral(" AND (f.numer LIKE :tekst OR p.nazwa LIKE :tekst)");
    sql += QStringLiteral(" ORDER BY f.data_wystawienia DESC, f.id DESC");
    const QString dueSql = QStringLiteral("SELECT t.id_faktura, t.termin FROM faktura_termin_platnosci t JOIN faktura f ON f.id = "
                                          "t.id_faktura WHERE f.id_firma = :id_firma AND t.termin IS NOT NULL");
    const QString pattern = QStringLiteral("%") + text + QStringLiteral("%");

    // The earliest term of each invoice that has one; most books give few invoices a term.
    QHash<int, TDateTime> due;
    const auto addTerm = [&due](int AInvoiceId, TDateTime ATerm) {
        if (ATerm == 0)
            return;
        TDateTime& current = due[AInvoiceId];
        if (current == 0 || ATerm < current)
            current = ATerm;
    };
    TInvoiceListItems items;
    const auto readRows = [&](auto& ARows, const auto& AFields) {
        for (ARows.Open(); !ARows.Eof(); ARows.Next()) {
            TInvoiceListItem& it = items.emplace_back();
            ReadInvoiceListItem(AFields, it);
            if (!due.isEmpty())
                it.DueDate = due.value(it.Id);
        }
    };
    // A list of a whole register is read straight from SQLite's statement, with no value made per column.
    if (FConnection->IsSQLite()) {
        TSQLiteRows terms(*FConnection, dueSql);
        terms.SetInt(QStringLiteral("id_firma"), FCompanyId);
        for (terms.Open(); !terms.Eof(); terms.Next())
            addTerm(terms.AsInteger(0), terms.IsNull(1) ? 0 : terms.AsDateTime(1));
        TSQLiteRows rows(*FConnection, sql);
        rows.SetInt(QStringLiteral("id_firma"), FCompanyId);
        rows.SetDateTime(QStringLiteral("data_od"), DateOf(AFilter.DateFrom));
        rows.SetDateTime(QStringLiteral("data_do"), DateOf(AFilter.DateTo) + 1);
        rows.SetInt(QStringLiteral("stan"), AFilter.StateCode);
        rows.SetText(QStringLiteral("tekst"), pattern);
        readRows(rows, TInvoiceListRowFields{rows});
        return items;
    }
    TDbQuery terms(*FConnection, dueSql);
    SetParamInt(terms, QStringLiteral("id_firma"), FCompanyId);
    for (terms.Open(); !terms.Eof(); terms.Next())
        addTerm(terms.Fields(0).AsInteger(), terms.Fields(1).AsDateTime());
    TDbQuery q(*FConnection, sql);
    SetParamInt(q, QStringLiteral("id_firma"), FCompanyId);
    SetParamDateTime(q, QStringLiteral("data_od"), DateOf(AFilter.DateFrom));
    SetParamDateTime(q, QStringLiteral("data_do"), DateOf(AFilter.DateTo) + 1);
    SetParamInt(q, QStringLiteral("stan"), AFilter.StateCode);
    SetParamText(q, QStringLiteral("tekst"), pattern);
    readRows(q, TInvoiceListQueryFields{q});
    return items;
}

TInvoiceRecords TInvoiceRepository::GetIssuedInvoices(TDateTime AFrom, TDateTime ATo)
{
    QList<int> ids;
    {
        TDbQuery q(*FConnection, QStringLiteral("SELECT id FROM faktura WHERE id_firma = :id_firma AND stan = 2 AND data_wystawienia >= "
                                                ":data_od AND data_wystawienia < :data_do ORDER BY data_wystawienia, id"));
        SetPeriod(q, FCompanyId, AFrom, ATo);
        for (q.Open(); !q.Eof(); q.Next())
            ids.append(q.Fields(0).AsInteger());
    }
    TInvoiceRecords r;
    for (int id : ids)
        AddInvoiceRecord(r, Load(id));
    return r;
}

// ---- received payments ----------------------------------------------------------------------------------------------

TInvoiceReceivedPayments TInvoiceRepository::GetPayments(int AInvoiceId)
{
    TInvoice inv;
    if (!FindById(AInvoiceId, inv))
        throw EInvoiceError(Format(QStringLiteral("Faktura o identyfikatorze %d nie istnieje w tej firmie."), AInvoiceId));
    TInvoiceReceivedPayments r;
    if (inv.State != TInvoiceState::isIssued)
        return r;
    const auto atIssue = [&](TDateTime ADate, Currency AAmount, TPaymentForm AForm, const QString& ADescription) {
        TInvoiceReceivedPayment x;
        x.InvoiceId = inv.Id;
        x.PaymentDate = ADate;
        x.Amount = AAmount;
        x.Form = AForm;
        x.Description = ADescription;
        x.AtIssue = true;
        r.append(x);
    };
    for (const TInvoicePayment& p : inv.Payments)
        atIssue(p.PaymentDate, p.Amount, p.Form, p.OtherDescription);
    if (inv.Payments.isEmpty() && inv.PaymentStatus == TPaymentStatus::psPaid)
        atIssue(inv.PaymentDate, inv.AmountDue, inv.PaymentForm, QString());
    TDbQuery q(*FConnection, QStringLiteral("SELECT * FROM faktura_wplata WHERE id_faktura = :id_faktura ORDER BY data_zaplaty, id"));
    const TDbRow qRow(q);
    SetParamInt(q, QStringLiteral("id_faktura"), AInvoiceId);
    for (q.Open(); !q.Eof(); q.Next()) {
        TInvoiceReceivedPayment x;
        x.Id = qRow.Int("id");
        x.InvoiceId = qRow.Int("id_faktura");
        x.PaymentDate = qRow.DateTime("data_zaplaty");
        x.Amount = TInvoiceRepository::ReadCurrency(qRow.Field("kwota"));
        x.Form = PaymentFormFromDb(qRow.Int("forma_platnosci"));
        x.Description = qRow.Text("opis");
        x.ExchangeRate = TInvoiceRepository::ReadDouble(qRow.Field("kurs_waluty"));
        x.CreatedBy = qRow.Text("utworzyl");
        x.CreatedAt = qRow.DateTime("data_utworzenia");
        r.append(x);
    }
    return r;
}

Currency TInvoiceRepository::PaidAmount(int AInvoiceId)
{
    return ReceivedPaymentsTotal(GetPayments(AInvoiceId));
}

void TInvoiceRepository::RegisterPayment(TInvoiceReceivedPayment& APayment, const QString& AUser)
{
    RequireEditRight();
    if (APayment.Id != 0)
        throw EInvoiceError(QStringLiteral("Zarejestrowanej zapłaty nie można zmienić - usuń ją i zarejestruj ponownie."));
    if (GetState(APayment.InvoiceId) != TInvoiceState::isIssued)
        throw EInvoiceError(QStringLiteral("Zapłatę można zarejestrować tylko dla wystawionej faktury."));
    if (APayment.Amount.IsZero())
        throw EInvoiceError(QStringLiteral("Podaj kwotę zapłaty (kwota ujemna - zwrot dla nabywcy)."));
    if (APayment.PaymentDate == 0)
        throw EInvoiceError(QStringLiteral("Podaj datę zapłaty."));
    if (APayment.Description.size() > 256)
        throw EInvoiceError(QStringLiteral("Opis zapłaty może mieć najwyżej 256 znaków."));
    TInvoiceReceivedPayment p = APayment;
    p.PaymentDate = DateOf(p.PaymentDate);
    p.CreatedBy = AUser.trimmed();
    p.CreatedAt = Now();
    // Always the real table, whatever the mode.
    p.Id = Insert(QStringLiteral("faktura_wplata"),
                  QStringLiteral("id_faktura data_zaplaty kwota forma_platnosci opis kurs_waluty utworzyl data_utworzenia").split(u' '),
                  [&](TDbQuery& Q) {
                      SetParamInt(Q, QStringLiteral("id_faktura"), p.InvoiceId);
                      SetParamDateTime(Q, QStringLiteral("data_zaplaty"), p.PaymentDate);
                      SetParamCurrency(Q, QStringLiteral("kwota"), RoundInvoiceAmount(p.Amount));
                      SetParamInt(Q, QStringLiteral("forma_platnosci"), PaymentFormToDb(p.Form), true);
                      SetParamNonBlankText(Q, QStringLiteral("opis"), p.Description);
                      SetParamFloat(Q, QStringLiteral("kurs_waluty"), p.ExchangeRate, true);
                      SetParamNonBlankText(Q, QStringLiteral("utworzyl"), p.CreatedBy);
                      SetParamDateTime(Q, QStringLiteral("data_utworzenia"), p.CreatedAt);
                  },
                  false, true);
    APayment = p;
}

void TInvoiceRepository::DeletePayment(int APaymentId)
{
    RequireEditRight();
    TDbQuery q(*FConnection, QStringLiteral("DELETE FROM faktura_wplata WHERE id = :id AND id_faktura IN (SELECT id FROM faktura WHERE "
                                            "id_firma = :id_firma)"));
    SetParamInt(q, QStringLiteral("id"), APaymentId);
    SetParamInt(q, QStringLiteral("id_firma"), FCompanyId);
    q.ExecSQL();
    if (q.RowsAffected() == 0)
        throw EInvoiceError(Format(QStringLiteral("Zapłata o identyfikatorze %d nie istnieje w tej firmie."), APaymentId));
}

TInvoiceReceivedPayments TInvoiceRepository::GetPaymentsInPeriod(TDateTime AFrom, TDateTime ATo)
{
    // The payments drive the joins (CROSS JOIN keeps SQLite to that order): the days pick few of them, while
    // the company's invoices would each be looked up in the payments.
    TInvoiceReceivedPayments r;
    const auto read = [&](const QString& ASql, bool ARegistered) {
        TDbQuery q(*FConnection, ASql);
        const TDbRow qRow(q);
        SetPeriod(q, FCompanyId, AFrom, ATo);
        for (q.Open(); !q.Eof(); q.Next()) {
            TInvoiceReceivedPayment x;
            if (ARegistered) {
                x.Id = qRow.Int("id");
                x.ExchangeRate = TInvoiceRepository::ReadDouble(qRow.Field("kurs_waluty"));
            }
            x.InvoiceId = qRow.Int("id_faktura");
            x.PaymentDate = qRow.DateTime("data_zaplaty");
            x.Amount = TInvoiceRepository::ReadCurrency(qRow.Field("kwota"));
            x.Form = PaymentFormFromDb(qRow.Int("forma_platnosci"));
            x.Description = qRow.Text("opis");
            x.AtIssue = !ARegistered;
            r.append(x);
        }
    };
    read(QStringLiteral("SELECT w.id, w.id_faktura, w.data_zaplaty, w.kwota, w.forma_platnosci, w.opis, w.kurs_waluty FROM faktura_wplata w "
                        "CROSS JOIN faktura f WHERE f.id = w.id_faktura AND ")
             + kPaymentCondition + QStringLiteral(" AND w.data_zaplaty >= :data_od AND w.data_zaplaty < :data_do"),
         true);
    read(QStringLiteral("SELECT z.id_faktura, z.data_zaplaty, z.kwota, z.forma_platnosci, z.opis_innej_platnosci AS opis FROM "
                        "faktura_zaplata z CROSS JOIN faktura f WHERE f.id = z.id_faktura AND ")
             + kPaymentCondition + QStringLiteral(" AND z.data_zaplaty >= :data_od AND z.data_zaplaty < :data_do"),
         false);
    read(QStringLiteral("SELECT f.id AS id_faktura, f.data_zaplaty, f.kwota_naleznosci AS kwota, f.forma_platnosci, "
                        "f.opis_innej_platnosci AS opis FROM faktura f WHERE ")
             + kPaymentCondition
             + QStringLiteral(" AND f.stan_zaplaty = 1 AND f.data_zaplaty >= :data_od AND f.data_zaplaty < :data_do AND NOT EXISTS "
                              "(SELECT 1 FROM faktura_zaplata z WHERE z.id_faktura = f.id)"),
         false);
    std::stable_sort(r.begin(), r.end(), [](const TInvoiceReceivedPayment& A, const TInvoiceReceivedPayment& B) {
        if (A.PaymentDate != B.PaymentDate)
            return A.PaymentDate < B.PaymentDate;
        if (A.InvoiceId != B.InvoiceId)
            return A.InvoiceId < B.InvoiceId;
        return A.Id < B.Id;
    });
    return r;
}

// ---- working copies -----------------------------------------------------------------------------------------------------

TInvoice TInvoiceRepository::LoadDraft(int ADraftId, int AHeaderRowId)
{
    CheckDraftId(ADraftId);
    TDraftModeScope mode(*this, ADraftId);
    TDbQuery q(*FConnection, QStringLiteral("SELECT * FROM ") + TableName(QStringLiteral("faktura"))
                                 + QStringLiteral(" WHERE id = :id AND id_dokument_roboczy = :id_dokument_roboczy"));
    SetParamInt(q, QStringLiteral("id"), AHeaderRowId);
    SetParamInt(q, QStringLiteral("id_dokument_roboczy"), ADraftId);
    q.Open();
    if (q.Eof())
        throw EInvoiceError(Format(QStringLiteral("Wersja robocza faktury %d nie istnieje."), ADraftId));
    TInvoice r;
    ReadInvoiceHeader(q, r);
    q.Close();
    ReadChildren(r);
    r.Id = 0;
    for (TInvoiceLine& l : r.Lines)
        l.Id = 0;
    for (TInvoiceLine& l : r.OrderLines)
        l.Id = 0;
    return r;
}

void TInvoiceRepository::StoreDraft(int ADraftId, int AHeaderRowId, const TInvoice& AInvoice)
{
    RequireEditRight();
    CheckDraftId(ADraftId);
    TInvoice inv = AInvoice;
    inv.Id = AHeaderRowId;
    TDraftModeScope mode(*this, ADraftId);
    RunInTransaction([&] {
        TDbQuery& up = CachedQuery(QStringLiteral("UPDATE ") + TableName(QStringLiteral("faktura")) + QStringLiteral(" SET ")
                                   + HeaderAssignments()
                                   + QStringLiteral(" WHERE id = :id AND id_dokument_roboczy = :id_dokument_roboczy"));
        BindInvoiceHeader(up, inv);
        SetParamInt(up, QStringLiteral("id_dokument_roboczy"), ADraftId);
        up.ExecSQL();
        if (up.RowsAffected() == 0)
            throw EInvoiceError(Format(QStringLiteral("Wersja robocza faktury %d nie istnieje."), ADraftId));
        DeleteChildren(AHeaderRowId);
        WriteChildren(inv);
    });
}
