// The read side of the sales-invoice register (list rows, issued invoices of a period), the payments
// received for invoices, and the working copy of an invoice in the "_rob" tables.

#include "invoices/storage/uInvoiceRepository.h"

#include "db/uDbParams.h"
#include "invoices/model/uInvoiceCalculator.h"
#include "platform/data/DbQuery.h"
#include "platform/data/DbRow.h"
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
    QString sql = QStringLiteral(
        "SELECT f.id, f.rodzaj_faktury, f.stan, f.numer, f.data_wystawienia, f.suma_netto, f.suma_vat, f.kwota_naleznosci, f.waluta, "
        "f.stan_zaplaty, p.nazwa, p.identyfikator_podatkowy, p.kraj_identyfikatora, p.rodzaj_identyfikatora, k.stan AS stan_ksef, "
        "k.numer_ksef, k.tryb_offline, k.termin_wysylki, k.przyczyna_offline, f.spoza_programu, f.numer_ksef_spoza_programu, "
        "f.id_kontrahent, f.kurs_waluty, f.faktura_do_paragonu, (SELECT COUNT(*) FROM faktura_poza_ksef z WHERE z.id_faktura = f.id) "
        "AS poza_ksef, (SELECT SUM(w.kwota) FROM faktura_wplata w WHERE w.id_faktura = f.id) AS wplaty, (SELECT SUM(z.kwota) FROM "
        "faktura_zaplata z WHERE z.id_faktura = f.id) AS zaplaty FROM faktura f LEFT JOIN faktura_podmiot p ON p.id_faktura = f.id "
        "AND p.rodzaj = 2 AND p.kolejnosc = 0 LEFT JOIN faktura_ksef k ON k.id_faktura = f.id WHERE f.id_firma = :id_firma");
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
    TDbQuery q(*FConnection, sql);
    const TDbRow qRow(q);
    SetParamInt(q, QStringLiteral("id_firma"), FCompanyId);
    SetParamDateTime(q, QStringLiteral("data_od"), DateOf(AFilter.DateFrom));
    SetParamDateTime(q, QStringLiteral("data_do"), DateOf(AFilter.DateTo) + 1);
    SetParamInt(q, QStringLiteral("stan"), AFilter.StateCode);
    SetParamText(q, QStringLiteral("tekst"), QStringLiteral("%") + text + QStringLiteral("%"));

    TInvoiceListItems items;
    QHash<int, int> indexById;
    for (q.Open(); !q.Eof(); q.Next()) {
        TInvoiceListItem it;
        it.Id = qRow.Int("id");
        it.Kind = InvoiceKindFromCode(qRow.Text("rodzaj_faktury"));
        it.State = InvoiceStateFromDb(qRow.Int("stan"));
        it.Number = qRow.Text("numer");
        it.External = qRow.Int("spoza_programu") != 0;
        it.IssueDate = qRow.DateTime("data_wystawienia");
        it.TotalNet = TInvoiceRepository::ReadCurrency(qRow.Field("suma_netto"));
        it.TotalVat = TInvoiceRepository::ReadCurrency(qRow.Field("suma_vat"));
        it.AmountDue = TInvoiceRepository::ReadCurrency(qRow.Field("kwota_naleznosci"));
        it.CurrencyCode = qRow.Text("waluta");
        it.BuyerName = qRow.Text("nazwa");
        it.BuyerTaxId = qRow.Text("identyfikator_podatkowy");
        if (qRow.Int("rodzaj_identyfikatora") != TaxIdTypeToDb(TTaxIdType::tiNip))
            it.BuyerTaxIdCountry = qRow.Text("kraj_identyfikatora");
        it.ContractorId = qRow.Int("id_kontrahent");
        it.ExchangeRate = TInvoiceRepository::ReadDouble(qRow.Field("kurs_waluty"));
        it.ReceiptInvoice = qRow.Bool("faktura_do_paragonu");
        it.HasKsef = !q.FieldByName(QStringLiteral("stan_ksef")).IsNull();
        if (it.HasKsef) {
            it.KsefState = KsefInvoiceStateFromDb(qRow.Int("stan_ksef"));
            it.KsefOffline = qRow.Bool("tryb_offline");
        }
        it.KsefNumber = it.External ? qRow.Text("numer_ksef_spoza_programu") : qRow.Text("numer_ksef");
        it.KsefDeadline = qRow.DateTime("termin_wysylki");
        it.KsefOfflineReason = KsefOfflineReasonFromDb(qRow.Int("przyczyna_offline"));
        it.KsefOutside = qRow.Int("poza_ksef") > 0;
        const bool noRows = q.FieldByName(QStringLiteral("zaplaty")).IsNull();
        Currency atIssue = TInvoiceRepository::ReadCurrency(qRow.Field("zaplaty"));
        if (noRows && qRow.Int("stan_zaplaty") == static_cast<int>(TPaymentStatus::psPaid))
            atIssue = it.AmountDue;
        it.Paid = TInvoiceRepository::ReadCurrency(qRow.Field("wplaty")) + atIssue;
        it.Outstanding = it.State == TInvoiceState::isIssued ? it.AmountDue - it.Paid : Currency();
        indexById.insert(it.Id, static_cast<int>(items.size()));
        AddInvoiceListItem(items, it);
    }
    if (items.isEmpty())
        return items;
    TDbQuery due(*FConnection, QStringLiteral("SELECT t.id_faktura, t.termin FROM faktura_termin_platnosci t JOIN faktura f ON f.id = "
                                              "t.id_faktura WHERE f.id_firma = :id_firma AND t.termin IS NOT NULL"));
    const TDbRow dueRow(due);
    SetParamInt(due, QStringLiteral("id_firma"), FCompanyId);
    for (due.Open(); !due.Eof(); due.Next()) {
        const auto it = indexById.constFind(due.Fields(0).AsInteger());
        if (it == indexById.constEnd())
            continue;
        const TDateTime term = dueRow.DateTime("termin");
        TDateTime& current = items[it.value()].DueDate;
        if (term != 0 && (current == 0 || term < current))
            current = term;
    }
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
                        "JOIN faktura f ON f.id = w.id_faktura WHERE ")
             + kPaymentCondition + QStringLiteral(" AND w.data_zaplaty >= :data_od AND w.data_zaplaty < :data_do"),
         true);
    read(QStringLiteral("SELECT z.id_faktura, z.data_zaplaty, z.kwota, z.forma_platnosci, z.opis_innej_platnosci AS opis FROM "
                        "faktura_zaplata z JOIN faktura f ON f.id = z.id_faktura WHERE ")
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
