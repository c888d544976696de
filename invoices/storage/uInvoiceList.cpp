// The read side of the sales-invoice register (list rows, issued invoices of a period), the payments
// received for invoices, and the working copy of an invoice in the "_rob" tables.

#include "invoices/storage/uInvoiceRepository.h"

#include "db/uDbIdList.h"
#include "db/uDbParams.h"
#include "invoices/model/uInvoiceCalculator.h"
#include "platform/data/DbQuery.h"
#include "platform/data/DbRow.h"
#include "platform/data/SQLiteRows.h"
#include "platform/rtl/Format.h"

#include <QHash>
#include <QSet>
#include <algorithm>

namespace {

// The alias f has to stand for faktura in a statement this text is pasted into, and :id_firma is
// bound by SetPeriod. State 2 is the same one GetIssuedInvoices selects, so payments of invoices
// in other states stay out of the period's list.
const QString kPaymentCondition = QStringLiteral("f.id_firma = :id_firma AND f.stan = 2");

// Turns two dates into a half-open range of whole days, so the statements must compare with >=
// :data_od and < :data_do. From 1 March 10:00 to 31 March 15:00 becomes 1 March 00:00 up to 1
// April 00:00, and a payment of 31 March 23:59 still counts. With <= the first moment of 1 April
// would slip in.
void SetPeriod(TDbQuery& Q, int ACompanyId, TDateTime AFrom, TDateTime ATo)
{
    SetParamInt(Q, QStringLiteral("id_firma"), ACompanyId);
    SetParamDateTime(Q, QStringLiteral("data_od"), DateOf(AFrom));
    SetParamDateTime(Q, QStringLiteral("data_do"), DateOf(ATo) + 1);
}

// Zero means "no working copy" to TableName, so letting it through would make the draft methods
// read and write the real tables. The callers run this check before they switch the mode.
void CheckDraftId(int ADraftId)
{
    if (ADraftId < 1)
        throw EInvoiceError(QStringLiteral("Podaj wersję roboczą faktury."));
}

// Draft mode for the length of one call, switched off also on failure.
class TDraftModeScope {
public:
    // From here until the scope ends, TableName gives the "_rob" names. The end sets 0 and does
    // not bring back an earlier id, so scopes must not be nested: the inner one would send the
    // rest of the outer one to the real tables.
    TDraftModeScope(TInvoiceRepository& ARepository, int ADraftId) : FRepository(ARepository) { FRepository.SetDraftId(ADraftId); }
    ~TDraftModeScope() { FRepository.SetDraftId(0); }
    // A copy would have its own destructor and end the draft mode while the first scope still
    // needs it.
    TDraftModeScope(const TDraftModeScope&) = delete;
    TDraftModeScope& operator=(const TDraftModeScope&) = delete;

private:
    TInvoiceRepository& FRepository;
};

// The columns of a list row, read by their place in kInvoiceListSelect; what other tables add to a row
// comes from statements of their own, keyed by the invoice's id.
const QString kInvoiceListSelect = QStringLiteral(
    "SELECT f.id, f.rodzaj_faktury, f.stan, f.numer, f.data_wystawienia, f.suma_netto, f.suma_vat, f.kwota_naleznosci, f.waluta, "
    "f.stan_zaplaty, p.nazwa, p.identyfikator_podatkowy, p.kraj_identyfikatora, p.rodzaj_identyfikatora, f.spoza_programu, "
    "f.numer_ksef_spoza_programu, f.id_kontrahent, f.kurs_waluty, f.faktura_do_paragonu FROM faktura f");
// The conditions on p stand in the join and not in WHERE, because there they would drop the
// invoices that have no such party row. With the LEFT JOIN these stay on the list without buyer
// data.
const QString kInvoiceListBuyer =
    QStringLiteral(" LEFT JOIN faktura_podmiot p ON p.id_faktura = f.id AND p.rodzaj = 2 AND p.kolejnosc = 0");
// The values count from 0 in the order of the SELECT: ilcNumber is 3 and f.numer is the fourth
// column, ilcReceipt is 18 and f.faktura_do_paragonu is the last. A column added or moved in one
// place has to be added or moved in the other, or the later fields are read from the wrong
// columns.
enum TInvoiceListColumn {
    ilcId, ilcKind, ilcState, ilcNumber, ilcIssueDate, ilcNet, ilcVat, ilcDue, ilcCurrency, ilcPaymentStatus, ilcBuyerName,
    ilcBuyerTaxId, ilcBuyerTaxIdCountry, ilcBuyerTaxIdType, ilcExternal, ilcExternalKsefNumber, ilcContractor, ilcRate, ilcReceipt
};

// A row's KSeF record, when it has one.
struct TInvoiceListKsef {
    int State = 0;
    QString Number;
    bool Offline = false;
    TDateTime Deadline = 0;
    int Reason = 0;
};

// What the rows of the other tables add to the list, by invoice id.
struct TInvoiceListSides {
    QHash<int, TDateTime> Due;        // the earliest term
    QHash<int, TInvoiceListKsef> Ksef;
    // Being in the set is the whole information: the invoice has a row in faktura_poza_ksef.
    QSet<int> Outside;
    QHash<int, Currency> Registered;  // the sum of the registered payments
    QHash<int, Currency> AtIssue;     // the sum of the payments listed on the invoice, when it lists any
};

// One set of values serves the six statements of the list. To is already the midnight after the
// last day, and Pattern already has its % signs.
struct TInvoiceListParams {
    int CompanyId = 0;
    TDateTime From = 0, To = 0;
    int State = 0;
    QString Pattern;
};

// The row through TDbQuery (SQL Server).
struct TInvoiceListQueryFields {
    // The getters give the query's current row, not a copy of it, so a callback has to take what
    // it needs before the next row is fetched.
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
    // The getters must keep the names and parameters of TInvoiceListQueryFields, since the same
    // generic callbacks are compiled against both types. A getter added to one is needed in the
    // other as well.
    const TSQLiteRows& R;
    bool IsNull(int C) const { return R.IsNull(C); }
    QString Text(int C) const { return R.AsString(C); }
    qint32 Int(int C) const { return R.AsInteger(C); }
    bool Bool(int C) const { return R.AsInteger(C) != 0; }
    // A null date becomes 0, which the list treats as "no date".
    TDateTime Date(int C) const { return R.IsNull(C) ? 0 : R.AsDateTime(C); }
    // The value goes through the same rounding as ReadCurrency, so an amount does not depend on
    // which of the two paths has read it.
    Currency Amount(int C) const { return R.IsNull(C) ? Currency() : RoundInvoiceAmount(R.AsFloat(C)); }
    double Float(int C) const { return R.AsFloat(C); }
};

// Runs ASql with the list's parameters, handing every row's fields to ARow: straight from SQLite's
// statement, with no value made per column, or through TDbQuery elsewhere.
template <typename TRow>
void ForEachInvoiceListRow(TDbConnection& AConnection, const QString& ASql, const TInvoiceListParams& AParams, TRow&& ARow)
{
    // The two branches must bind the same names to the same values. The five values are given
    // whatever the statement holds, while List leaves :stan, :tekst or the dates out of the text
    // when the filter does not use them, so the setters have to accept a name the statement lacks.
    if (AConnection.IsSQLite()) {
        TSQLiteRows rows(AConnection, ASql);
        rows.SetInt(QStringLiteral("id_firma"), AParams.CompanyId);
        rows.SetDateTime(QStringLiteral("data_od"), AParams.From);
        rows.SetDateTime(QStringLiteral("data_do"), AParams.To);
        rows.SetInt(QStringLiteral("stan"), AParams.State);
        rows.SetText(QStringLiteral("tekst"), AParams.Pattern);
        const TInvoiceListRowFields fields{rows};
        for (rows.Open(); !rows.Eof(); rows.Next())
            ARow(fields);
        return;
    }
    TDbQuery q(AConnection, ASql);
    SetParamInt(q, QStringLiteral("id_firma"), AParams.CompanyId);
    SetParamDateTime(q, QStringLiteral("data_od"), AParams.From);
    SetParamDateTime(q, QStringLiteral("data_do"), AParams.To);
    SetParamInt(q, QStringLiteral("stan"), AParams.State);
    SetParamText(q, QStringLiteral("tekst"), AParams.Pattern);
    const TInvoiceListQueryFields fields{q};
    for (q.Open(); !q.Eof(); q.Next())
        ARow(fields);
}

// Fills one item from the current row and from the sides gathered earlier, so the side hashes must
// be complete before the first row is read. An invoice missing from a hash is a normal case and
// gets the empty value.
template <typename TFields>
void ReadInvoiceListItem(const TFields& F, const TInvoiceListSides& ASides, TInvoiceListItem& it)
{
    // The id comes first because the lookups in ASides further down use it.ID as their key.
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
    // The country is passed on just for identifiers other than a NIP; for a NIP it is left as it
    // was in the new item.
    if (F.Int(ilcBuyerTaxIdType) != TaxIdTypeToDb(TTaxIdType::tiNip))
        it.BuyerTaxIdCountry = F.Text(ilcBuyerTaxIdCountry);
    it.ContractorId = F.Int(ilcContractor);
    it.ExchangeRate = F.Float(ilcRate);
    it.ReceiptInvoice = F.Bool(ilcReceipt);
    // The iterator may be dereferenced only when HasKsef is true, which is why the later uses of
    // it are guarded by that flag.
    const auto ksef = ASides.Ksef.constFind(it.Id);
    it.HasKsef = ksef != ASides.Ksef.constEnd();
    if (it.HasKsef) {
        it.KsefState = KsefInvoiceStateFromDb(ksef->State);
        it.KsefOffline = ksef->Offline;
        it.KsefDeadline = ksef->Deadline;
    }
    // An external invoice takes the number from its own column even when it also has a KSeF
    // record. Other invoices take it from the record, and without a record the number is empty.
    it.KsefNumber = it.External ? F.Text(ilcExternalKsefNumber) : it.HasKsef ? ksef->Number : QString();
    it.KsefOfflineReason = KsefOfflineReasonFromDb(it.HasKsef ? ksef->Reason : 0);
    it.KsefOutside = ASides.Outside.contains(it.Id);
    // What matters is whether the invoice is in AtIssue, not just the sum: listed payments that
    // add up to zero are still listed, and then the paid mark below is not used.
    const auto listed = ASides.AtIssue.constFind(it.Id);
    Currency atIssue = listed != ASides.AtIssue.constEnd() ? *listed : Currency();
    // The paid mark stands for the whole amount due only when no payments are listed. With 1230
    // due and nothing listed, a paid invoice counts 1230 and leaves 0 outstanding; with 500 listed
    // it counts 500 and leaves 730. Adding the mark to listed payments would count the same money
    // twice.
    if (listed == ASides.AtIssue.constEnd() && F.Int(ilcPaymentStatus) == static_cast<int>(TPaymentStatus::psPaid))
        atIssue = it.AmountDue;
    it.Paid = ASides.Registered.value(it.Id) + atIssue;
    // Invoices in other states owe nothing here, whatever their amount. The result can be
    // negative: 100 due and 120 paid gives -20, an overpayment.
    it.Outstanding = it.State == TInvoiceState::isIssued ? it.AmountDue - it.Paid : Currency();
    it.DueDate = ASides.Due.value(it.Id);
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
    // One WHERE text is built from the filter and used by the five reads of the side tables and by
    // the read of the rows, so they cover the same invoices. A new condition has to work in each
    // of them, with its value added to TInvoiceListParams. Text made of spaces counts as no text.
    const QString text = AFilter.Text.trimmed();
    QString where = QStringLiteral(" WHERE f.id_firma = :id_firma");
    // A zero date leaves that end of the period open. The values are computed in any case, but a
    // condition that is not in the text does not use them.
    if (AFilter.DateFrom != 0)
        where += QStringLiteral(" AND f.data_wystawienia >= :data_od");
    if (AFilter.DateTo != 0)
        where += QStringLiteral(" AND f.data_wystawienia < :data_do");
    if (AFilter.StateCode != 0)
        where += QStringLiteral(" AND f.stan = :stan");
    // This condition names p, so a statement that uses it has to join the buyer as well.
    if (!text.isEmpty())
        where += QStringLiteral(" AND (f.numer LIKE :tekst OR p.nazwa LIKE :tekst)");
    // The last day is included whole: a DateTo of 31 March gives 1 April 00:00, compared with <.
    // The % on both sides finds the text anywhere, so "12" matches the number "FV/12/03".
    const TInvoiceListParams params{FCompanyId, DateOf(AFilter.DateFrom), DateOf(AFilter.DateTo) + 1, AFilter.StateCode,
                                    QStringLiteral("%") + text + QStringLiteral("%")};
    // The rows of another table, each joined to its listed invoice. They drive the join (CROSS JOIN keeps
    // SQLite to that order): most invoices have none, and looking each invoice up in them was most of the read.
    const auto side = [&](const QString& AColumns, const QString& ATable, const QString& ATail) {
        // The invoice's id is column 0, so the columns asked for start at field 1. The buyer is
        // joined just when the text filter is on, as otherwise nothing names p. ATail comes after
        // the conditions and can therefore be one more AND or a GROUP BY.
        return QStringLiteral("SELECT x.id_faktura, ") + AColumns + QStringLiteral(" FROM ") + ATable + QStringLiteral(" x CROSS JOIN faktura f")
               + (text.isEmpty() ? QString() : kInvoiceListBuyer) + where + QStringLiteral(" AND f.id = x.id_faktura") + ATail;
    };
    TDbConnection& c = *FConnection;
    TInvoiceListSides sides;
    // Without Terms this read is left out and DueDate stays 0 on the list.
    if (AFilter.Terms)
        ForEachInvoiceListRow(c,
                              side(QStringLiteral("x.termin"), QStringLiteral("faktura_termin_platnosci"), QStringLiteral(" AND x.termin IS NOT NULL")),
                              params, [&](const auto& F) {
                                  const TDateTime term = F.Date(1);
                                  // Zero marks "none yet" in the hash, so such a date must not be
                                  // stored as a term.
                                  if (term == 0)
                                      return;
                                  TDateTime& current = sides.Due[F.Int(0)];
                                  // A new key starts at 0 and takes the first term; later ones
                                  // replace it only when earlier. Terms of 20, 10 and 31 March
                                  // leave 10 March, whatever order the rows come in.
                                  if (current == 0 || term < current)
                                      current = term;
                              });
    ForEachInvoiceListRow(c, side(QStringLiteral("x.stan, x.numer_ksef, x.tryb_offline, x.termin_wysylki, x.przyczyna_offline"),
                                  QStringLiteral("faktura_ksef"), QString()),
                          params, [&](const auto& F) {
                              // The entry is created on first use, and that alone makes HasKsef
                              // true for the invoice. A second row with the same id would
                              // overwrite the first.
                              TInvoiceListKsef& k = sides.Ksef[F.Int(0)];
                              k.State = F.Int(1);
                              k.Number = F.Text(2);
                              k.Offline = F.Bool(3);
                              k.Deadline = F.Date(4);
                              k.Reason = F.Int(5);
                          });
    // The constant is there because the helper needs something after the id; the callback reads
    // just the id.
    ForEachInvoiceListRow(c, side(QStringLiteral("1"), QStringLiteral("faktura_poza_ksef"), QString()), params,
                          [&](const auto& F) { sides.Outside.insert(F.Int(0)); });
    // The sum is made by the database, so there is one row per invoice. Invoices without
    // registered payments give no row, and ReadInvoiceListItem then takes zero.
    ForEachInvoiceListRow(c, side(QStringLiteral("SUM(x.kwota)"), QStringLiteral("faktura_wplata"), QStringLiteral(" GROUP BY x.id_faktura")),
                          params, [&](const auto& F) { sides.Registered.insert(F.Int(0), F.Amount(1)); });
    // An invoice without listed payments must stay out of AtIssue, because that is what lets the
    // paid mark count. The grouping ensures it: no payments, no row.
    ForEachInvoiceListRow(c, side(QStringLiteral("SUM(x.kwota)"), QStringLiteral("faktura_zaplata"), QStringLiteral(" GROUP BY x.id_faktura")),
                          params, [&](const auto& F) { sides.AtIssue.insert(F.Int(0), F.Amount(1)); });

    TInvoiceListItems items;
    // The item is added empty and filled in place, which spares a copy per row. The id in the
    // ORDER BY settles the order of invoices issued at the same time, so the list does not shuffle
    // between reads.
    ForEachInvoiceListRow(c, kInvoiceListSelect + kInvoiceListBuyer + where + QStringLiteral(" ORDER BY f.data_wystawienia DESC, f.id DESC"),
                          params, [&](const auto& F) { ReadInvoiceListItem(F, sides, items.emplace_back()); });
    return items;
}

TInvoiceRecords TInvoiceRepository::GetIssuedInvoices(TDateTime AFrom, TDateTime ATo)
{
    // The ids are gathered first and the query goes out of scope before Load runs statements of
    // its own on the same connection. Loading in the order of ids keeps the invoices sorted by
    // issue date and then id.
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

namespace {

// The payments kept on the invoice itself (entered when it was issued), as received payments.
void AppendPaymentsAtIssue(const TInvoice& AInvoice, TInvoiceReceivedPayments& APayments)
{
    // Id is left unset, since these amounts have no row in faktura_wplata and DeletePayment cannot
    // remove them. AtIssue is what tells them apart from registered payments.
    const auto atIssue = [&](TDateTime ADate, Currency AAmount, TPaymentForm AForm, const QString& ADescription) {
        TInvoiceReceivedPayment x;
        x.InvoiceId = AInvoice.Id;
        x.PaymentDate = ADate;
        x.Amount = AAmount;
        x.Form = AForm;
        x.Description = ADescription;
        x.AtIssue = true;
        APayments.append(x);
    };
    for (const TInvoicePayment& p : AInvoice.Payments)
        atIssue(p.PaymentDate, p.Amount, p.Form, p.OtherDescription);
    // An invoice marked as paid with no payments listed counts as one payment of the whole amount
    // due on the invoice's payment date. When payments are listed, they alone count, as in
    // ReadInvoiceListItem.
    if (AInvoice.Payments.isEmpty() && AInvoice.PaymentStatus == TPaymentStatus::psPaid)
        atIssue(AInvoice.PaymentDate, AInvoice.AmountDue, AInvoice.PaymentForm, QString());
}

// Needs a row with all the columns read here, which the callers get with SELECT *.
// GetPaymentsInPeriod selects fewer columns and so fills its payments itself.
TInvoiceReceivedPayment ReadReceivedPayment(const TDbRow& ARow)
{
    TInvoiceReceivedPayment x;
    x.Id = ARow.Int("id");
    x.InvoiceId = ARow.Int("id_faktura");
    x.PaymentDate = ARow.DateTime("data_zaplaty");
    x.Amount = TInvoiceRepository::ReadCurrency(ARow.Field("kwota"));
    x.Form = PaymentFormFromDb(ARow.Int("forma_platnosci"));
    x.Description = ARow.Text("opis");
    x.ExchangeRate = TInvoiceRepository::ReadDouble(ARow.Field("kurs_waluty"));
    x.CreatedBy = ARow.Text("utworzyl");
    x.CreatedAt = ARow.DateTime("data_utworzenia");
    return x;
}

} // namespace

TInvoiceReceivedPayments TInvoiceRepository::GetPayments(int AInvoiceId)
{
    // The statement on faktura_wplata below has no condition on the company, so the invoice has to
    // be looked up before its payments are read.
    TInvoice inv;
    if (!FindById(AInvoiceId, inv))
        throw EInvoiceError(Format(QStringLiteral("Faktura o identyfikatorze %d nie istnieje w tej firmie."), AInvoiceId));
    TInvoiceReceivedPayments r;
    // An invoice that is not issued has no received payments, even if some are entered on it.
    if (inv.State != TInvoiceState::isIssued)
        return r;
    // Payments at issue come first and the registered ones follow by date and id, so the list as a
    // whole is not sorted by date.
    AppendPaymentsAtIssue(inv, r);
    TDbQuery q(*FConnection, QStringLiteral("SELECT * FROM faktura_wplata WHERE id_faktura = :id_faktura ORDER BY data_zaplaty, id"));
    const TDbRow qRow(q);
    SetParamInt(q, QStringLiteral("id_faktura"), AInvoiceId);
    for (q.Open(); !q.Eof(); q.Next())
        r.append(ReadReceivedPayment(qRow));
    return r;
}

QHash<int, TInvoiceReceivedPayments> TInvoiceRepository::GetPaymentsMany(const QList<int>& AInvoiceIds)
{
    // Repeated ids are dropped so that an invoice is handled once: {7, 9, 7} becomes {7, 9}. If
    // LoadMany gave invoice 7 twice, its payments at issue would be appended twice to the same
    // entry.
    QList<int> ids;
    for (const int id : AInvoiceIds)
        if (!ids.contains(id))
            ids.append(id);
    QHash<int, TInvoiceReceivedPayments> r;
    QList<int> issued;
    for (const TInvoice& inv : LoadMany(ids)) {
        // The entry is made before the state is checked, so an invoice that is not issued is in
        // the result with an empty list. An id for which LoadMany gives no invoice has no entry.
        TInvoiceReceivedPayments& payments = r[inv.Id];
        if (inv.State != TInvoiceState::isIssued)
            continue;
        AppendPaymentsAtIssue(inv, payments);
        issued.append(inv.Id);
    }
    // Keeps the length of the IN list bounded: 1200 issued invoices are read as 500, 500 and 200.
    constexpr qsizetype batchSize = 500;
    for (qsizetype from = 0; from < issued.size(); from += batchSize) {
        TDbQuery q(*FConnection, QStringLiteral("SELECT * FROM faktura_wplata WHERE id_faktura IN (") + DbIdList(issued.mid(from, batchSize))
                                     + QStringLiteral(") ORDER BY id_faktura, data_zaplaty, id"));
        const TDbRow qRow(q);
        for (q.Open(); !q.Eof(); q.Next()) {
            const TInvoiceReceivedPayment x = ReadReceivedPayment(qRow);
            // The rows land behind the payments at issue added above, in order of date and id
            // within an invoice, so a list looks the same as one from GetPayments.
            r[x.InvoiceId].append(x);
        }
    }
    return r;
}

Currency TInvoiceRepository::PaidAmount(int AInvoiceId)
{
    // Goes through GetPayments, so the payments at issue are passed on with the registered ones,
    // and an unknown invoice raises the same error.
    return ReceivedPaymentsTotal(GetPayments(AInvoiceId));
}

void TInvoiceRepository::RegisterPayment(TInvoiceReceivedPayment& APayment, const QString& AUser)
{
    // The checks run before anything is written, and a stored payment is not edited: a correction
    // is DeletePayment followed by a new registration.
    RequireEditRight();
    if (APayment.Id != 0)
        throw EInvoiceError(QStringLiteral("Zarejestrowanej zapłaty nie można zmienić - usuń ją i zarejestruj ponownie."));
    if (GetState(APayment.InvoiceId) != TInvoiceState::isIssued)
        throw EInvoiceError(QStringLiteral("Zapłatę można zarejestrować tylko dla wystawionej faktury."));
    // Only zero is refused, since a negative amount is a refund. Payments of 1000 and -200 on an
    // invoice for 1000 leave 200 outstanding again.
    if (APayment.Amount.IsZero())
        throw EInvoiceError(QStringLiteral("Podaj kwotę zapłaty (kwota ujemna - zwrot dla nabywcy)."));
    if (APayment.PaymentDate == 0)
        throw EInvoiceError(QStringLiteral("Podaj datę zapłaty."));
    if (APayment.Description.size() > 256)
        throw EInvoiceError(QStringLiteral("Opis zapłaty może mieć najwyżej 256 znaków."));
    // The work is done on a copy, so a failed insert leaves the caller's payment as it was, still
    // without an id.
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
    // The caller gets the id, the day and the creation data only after the insert has succeeded.
    APayment = p;
}

void TInvoiceRepository::DeletePayment(int APaymentId)
{
    RequireEditRight();
    // The subquery limits the delete to invoices of this company. A payment of another company
    // gives zero rows, the same as one that does not exist, and both end in the same error.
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
    // Runs one of three statements and turns its rows into payments; the three results are joined
    // in r. The statements give the shared columns the same names, by alias where the tables
    // differ.
    const auto read = [&](const QString& ASql, bool ARegistered) {
        TDbQuery q(*FConnection, ASql);
        const TDbRow qRow(q);
        SetPeriod(q, FCompanyId, AFrom, ATo);
        for (q.Open(); !q.Eof(); q.Next()) {
            TInvoiceReceivedPayment x;
            if (ARegistered) {
                // Just the statement for registered payments selects these two columns, so they
                // must not be read for the others.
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
    // Invoices marked as paid that list no payments count here with the whole amount due, the rule
    // AppendPaymentsAtIssue follows. NOT EXISTS keeps out those already covered by the read of
    // faktura_zaplata; without it their money would appear twice.
    read(QStringLiteral("SELECT f.id AS id_faktura, f.data_zaplaty, f.kwota_naleznosci AS kwota, f.forma_platnosci, "
                        "f.opis_innej_platnosci AS opis FROM faktura f WHERE ")
             + kPaymentCondition
             + QStringLiteral(" AND f.stan_zaplaty = 1 AND f.data_zaplaty >= :data_od AND f.data_zaplaty < :data_do AND NOT EXISTS "
                              "(SELECT 1 FROM faktura_zaplata z WHERE z.id_faktura = f.id)"),
         false);
    // The three reads follow one another in r, so the common order is made here: date, then
    // invoice, then id. Payments at issue have no id of their own, and the stable sort keeps those
    // of one invoice and day in the order they were read.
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
    // Reads the working copy with the same methods as a stored invoice, while the draft mode
    // points them at the "_rob" tables. The check has to precede the mode, and the mode has to
    // precede TableName.
    CheckDraftId(ADraftId);
    TDraftModeScope mode(*this, ADraftId);
    // Both ids must match, so a header row that belongs to another working copy is reported as
    // missing.
    TDbQuery q(*FConnection, QStringLiteral("SELECT * FROM ") + TableName(QStringLiteral("faktura"))
                                 + QStringLiteral(" WHERE id = :id AND id_dokument_roboczy = :id_dokument_roboczy"));
    SetParamInt(q, QStringLiteral("id"), AHeaderRowId);
    SetParamInt(q, QStringLiteral("id_dokument_roboczy"), ADraftId);
    q.Open();
    if (q.Eof())
        throw EInvoiceError(Format(QStringLiteral("Wersja robocza faktury %d nie istnieje."), ADraftId));
    TInvoice r;
    ReadInvoiceHeader(q, r);
    // The header's query is closed before ReadChildren reads the other tables.
    q.Close();
    ReadChildren(r);
    // These are ids of working rows and mean nothing in the real tables, where they could hit
    // another invoice. They are cleared after ReadChildren, which gets the header with its working
    // id still set.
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
    // The copy takes the id of the working header, so the header and its children are written
    // under that row and the caller's invoice keeps its own id.
    TInvoice inv = AInvoice;
    inv.Id = AHeaderRowId;
    // The scope is opened outside the transaction, so the table names stay those of the working
    // copy until it has ended.
    TDraftModeScope mode(*this, ADraftId);
    RunInTransaction([&] {
        TDbQuery& up = CachedQuery(QStringLiteral("UPDATE ") + TableName(QStringLiteral("faktura")) + QStringLiteral(" SET ")
                                   + HeaderAssignments()
                                   + QStringLiteral(" WHERE id = :id AND id_dokument_roboczy = :id_dokument_roboczy"));
        BindInvoiceHeader(up, inv);
        SetParamInt(up, QStringLiteral("id_dokument_roboczy"), ADraftId);
        up.ExecSQL();
        // Checked before the children are touched: when the header does not match the working
        // copy, the error leaves the body with no child row deleted.
        if (up.RowsAffected() == 0)
            throw EInvoiceError(Format(QStringLiteral("Wersja robocza faktury %d nie istnieje."), ADraftId));
        // The children are replaced as a whole, not compared one by one. Deleting and writing
        // belong to the same transaction as the header, otherwise a failure in between would leave
        // a working copy without its lines.
        DeleteChildren(AHeaderRowId);
        WriteChildren(inv);
    });
}
