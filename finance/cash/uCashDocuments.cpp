// KP and KW documents: numbers from the desk's counters, the closed days of the reports, the balance that
// never ends a day below zero, and the invoices a document settles with its cash payments on them.

#include "finance/cash/uCashDeskRepository.h"
#include "finance/cash/uCashStoreInternal.h"

#include "db/uAppDateText.h"
#include "db/uDbParams.h"
#include "db/uDbTransaction.h"
#include "db/uDbWrite.h"
#include "db/uSessionUser.h"
#include "invoices/storage/uInvoiceRepository.h"
#include "platform/data/DbQuery.h"
#include "platform/data/DbRow.h"
#include "platform/rtl/Format.h"
#include "purchases/storage/uPurchaseRepository.h"

#include <algorithm>

namespace {

// The cash payments a document records on the invoices it settles, and removes from them, are part of the
// document's write: under the cash right it checked first, not the invoice's or the purchase's edit right.
TCausedWriteScope CashSettlingWrite()
{
    // The grant lasts as long as the returned object. SaveDocument and DeleteDocument keep it in a
    // local inside their transaction body, so it ends with that body, also when an exception
    // leaves it.
    return TCausedWriteScope(GrantedRights(QStringLiteral("INVOICES"), {upEdit}) + GrantedRights(QStringLiteral("PURCHASES"), {upEdit}));
}

// Makes currency codes comparable: " eur " becomes "EUR", and an empty code becomes "PLN". Without
// this an invoice stored with no currency would not match a desk kept in PLN.
QString CashCurrencyOf(const QString& ACode)
{
    const QString c = ACode.trimmed().toUpper();
    return c.isEmpty() ? QStringLiteral("PLN") : c;
}

// Expects the aliases kasa_symbol and kasa_nazwa from the join in QueryDocuments. Closed and
// Settlements are not columns of this row; QueryDocuments fills them afterwards.
TCashDocument ReadCashDocument(const TDbRow& R)
{
    TCashDocument d;
    d.Id = R.Int("id");
    d.CompanyId = R.Int("id_firma");
    d.DeskId = R.Int("id_kasa");
    d.Kind = CashDocumentKindFromCode(R.Int("rodzaj"));
    d.Number = R.Text("numer");
    d.SequenceNo = R.Int("numer_kolejny");
    d.NumberingKey = R.Int("klucz_numeracji");
    d.Date = DateOf(R.DateTime("data"));
    d.ContractorId = R.Int("id_kontrahent");
    d.ContractorName = R.Text("kontrahent");
    d.EmployeeId = R.Int("id_pracownik");
    d.Amount = CashMoney(R.Money("kwota"));
    d.CurrencyCode = R.Text("waluta");
    d.ExchangeRate = R.Float("kurs");
    d.RateDate = DateOf(R.DateTime("data_kursu"));
    d.RateTable = R.Text("tabela_kursu");
    TryCashCategoryFromCode(R.Text("kategoria"), d.Category);
    d.Title = R.Text("tytul");
    d.Notes = R.Text("uwagi");
    d.CreatedBy = R.Text("utworzyl");
    d.CreatedAt = R.DateTime("data_utworzenia");
    d.ModifiedBy = R.Text("zmienil");
    d.ModifiedAt = R.DateTime("data_modyfikacji");
    d.Version = R.Int("wersja");
    d.DeskSymbol = R.Text("kasa_symbol");
    d.DeskName = R.Text("kasa_nazwa");
    return d;
}

// PaymentId links the settlement to the payment it created on the invoice.
// RemoveSettlementPayments needs that link to take back exactly that payment.
TCashSettlement ReadCashSettlement(const TDbRow& R)
{
    TCashSettlement s;
    s.Id = R.Int("id");
    s.DocumentId = R.Int("id_kasa_dokument");
    s.Kind = CashSettlementKindFromCode(R.Int("rodzaj_dokumentu"));
    s.InvoiceId = R.Int("id_dokumentu");
    s.InvoiceNumber = R.Text("numer_dokumentu");
    s.Amount = CashMoney(R.Money("kwota"));
    s.PaymentId = R.Int("id_zaplaty");
    return s;
}

QString CashDocumentConflict(const QString& ANumber)
{
    return Format(QStringLiteral("Dowód %s zmienił inny użytkownik - wczytaj go ponownie."), ANumber);
}

} // namespace

// Gives the sign a settlement has as a payment on the invoice. A receipt for a sale and a payment
// for a purchase pay the invoice (1); the two crossed cases are refunds (-1). A payment document
// of 50 settling a sale invoice is therefore recorded on that invoice as -50.
int SettlementSign(TCashDocumentKind ADocumentKind, TCashSettlementKind ASettlementKind)
{
    const bool payment = (ADocumentKind == cdkReceipt && ASettlementKind == cskSale) || (ADocumentKind == cdkPayment && ASettlementKind == cskPurchase);
    return payment ? 1 : -1;
}

// Raises the counter first and reads it afterwards, so the number read already belongs to this
// caller. SaveDocument calls it inside its transaction after LockDesk, which keeps two stations
// from drawing numbers of one desk together.
int TCashDeskRepository::TakeNumber(int ADeskId, int AKind, int AKey)
{
    // Shared by the four statements below. For AKind 3 the MAX query has no :rodzaj, so this
    // relies on SetParamInt accepting a name the statement lacks.
    auto bind = [&](TDbQuery& Q) {
        SetParamInt(Q, QStringLiteral("id_kasa"), ADeskId);
        SetParamInt(Q, QStringLiteral("rodzaj"), AKind);
        SetParamInt(Q, QStringLiteral("klucz"), AKey);
    };
    auto up = NewQuery(QStringLiteral("UPDATE kasa_licznik SET ostatni_numer = ostatni_numer + 1 WHERE id_kasa = :id_kasa AND rodzaj = :rodzaj "
                                      "AND klucz = :klucz"));
    bind(*up);
    up->ExecSQL();
    if (up->RowsAffected() > 0) {
        auto q = NewQuery(QStringLiteral("SELECT ostatni_numer FROM kasa_licznik WHERE id_kasa = :id_kasa AND rodzaj = :rodzaj AND klucz = :klucz"));
        bind(*q);
        q->Open();
        return q->Fields(0).AsInteger();
    }
    // No counter yet (or it was removed): continue after the highest number stored.
    QString sql = QStringLiteral("SELECT MAX(numer_kolejny) AS ostatni FROM ") + (AKind == 3 ? QStringLiteral("kasa_raport") : QStringLiteral("kasa_dokument"))
                  + QStringLiteral(" WHERE id_kasa = :id_kasa AND klucz_numeracji = :klucz");
    // Receipts and payments share the table kasa_dokument but count separately, so the kind has to
    // narrow the search. Reports have a table of their own and need no such condition.
    if (AKind == 1 || AKind == 2)
        sql += QStringLiteral(" AND rodzaj = :rodzaj");
    auto max = NewQuery(sql);
    bind(*max);
    max->Open();
    // MAX over no rows still yields one row holding NULL, which counts as 0 here, so the first
    // number is 1. With 7 as the highest stored number the result is 8; the counter is then
    // created at 8 and the next call gets 9 from the UPDATE.
    const int next = (max->Eof() ? 0 : max->Fields(0).AsInteger()) + 1;
    max->Close();
    auto ins = NewQuery(QStringLiteral("INSERT INTO kasa_licznik (id_kasa, rodzaj, klucz, ostatni_numer) VALUES (:id_kasa, :rodzaj, :klucz, :ostatni_numer)"));
    bind(*ins);
    SetParamInt(*ins, QStringLiteral("ostatni_numer"), next);
    ins->ExecSQL();
    return next;
}

// Takes a number back only while it is the last one given out. With the counter at 12, returning
// 12 sets it to 11 and the next document gets 12 again. Returning 10 matches no row, so the gap
// stays and the numbers 11 and 12 are not issued twice.
void TCashDeskRepository::ReturnNumber(int ADeskId, int AKind, int AKey, int ANumber)
{
    auto q = NewQuery(QStringLiteral("UPDATE kasa_licznik SET ostatni_numer = ostatni_numer - 1 WHERE id_kasa = :id_kasa AND rodzaj = :rodzaj "
                                     "AND klucz = :klucz AND ostatni_numer = :numer"));
    SetParamInt(*q, QStringLiteral("id_kasa"), ADeskId);
    SetParamInt(*q, QStringLiteral("rodzaj"), AKind);
    SetParamInt(*q, QStringLiteral("klucz"), AKey);
    SetParamInt(*q, QStringLiteral("numer"), ANumber);
    q->ExecSQL();
}

// Gives the last closed day of the company's desks, taken from the reports with stan 2. A desk
// without such a report has no entry, so callers must treat a missing key as nothing closed.
QHash<int, TDateTime> TCashDeskRepository::ClosedDays()
{
    QHash<int, TDateTime> days;
    auto q = NewQuery(QStringLiteral("SELECT id_kasa, data_do FROM kasa_raport WHERE id_firma = :id_firma AND stan = 2"));
    SetParamInt(*q, QStringLiteral("id_firma"), FCompanyId);
    TDbRow row(*q);
    for (q->Open(); !q->Eof(); q->Next()) {
        const int desk = row.Int("id_kasa");
        const TDateTime day = DateOf(row.DateTime("data_do"));
        // The query sets no order, so the latest day is picked here. The default 0 lets a desk's
        // first report in.
        if (day > days.value(desk, 0))
            days.insert(desk, day);
    }
    return days;
}

TDateTime TCashDeskRepository::ClosedUntil(int ADeskId)
{
    // Returns 0 for a desk with no closed report; RequireOpenDay depends on that value.
    return ClosedDays().value(ADeskId, 0);
}

// Treats the closed day itself as closed. With a report closed to 31 March, a document dated 31
// March is refused and one dated 1 April passes. The test for until > 0 lets through a desk that
// has no closed report.
void TCashDeskRepository::RequireOpenDay(const TCashDesk& ADesk, TDateTime ADate)
{
    const TDateTime until = ClosedUntil(ADesk.Id);
    const TDateTime day = DateOf(ADate);
    if (until > 0 && until >= day)
        throw ECashDeskError(Format(QStringLiteral("Dzień %s jest w zamkniętym raporcie kasowym kasy %s - dowodów z tego okresu nie można dodawać, "
                                                   "zmieniać ani usuwać."),
                                    DateToText(day), ADesk.DisplayText()));
}

// Adds the opening balance to the documents dated strictly before ADate, whatever the desk's
// opening date is. With an opening balance of 100, a receipt of 50 yesterday and a payment of 30
// today, the balance before today is 150.
Currency TCashDeskRepository::BalanceBefore(int ADeskId, TDateTime ADate)
{
    const TCashDesk desk = LoadDesk(ADeskId);
    auto q = NewQuery(QStringLiteral("SELECT SUM(CASE WHEN rodzaj = 1 THEN kwota ELSE -kwota END) AS saldo FROM kasa_dokument WHERE id_kasa = :id_kasa "
                                     "AND data < :data"));
    SetParamInt(*q, QStringLiteral("id_kasa"), ADeskId);
    SetParamDate(*q, QStringLiteral("data"), DateOf(ADate));
    q->Open();
    // SUM over no documents gives NULL, not a missing row, so a desk without earlier documents
    // comes out at its opening balance.
    const Currency sum = q->Eof() ? Currency() : CashMoney(q->Fields(0).AsCurrency());
    return desk.OpeningBalance + sum;
}

Currency TCashDeskRepository::BalanceAt(int ADeskId, TDateTime ADate)
{
    // The end of a day is the same as the moment before the next one: the balance at 10 May is the
    // balance before 11 May, with the documents of 10 May counted.
    return BalanceBefore(ADeskId, DateOf(ADate) + 1);
}

// Replays the documents from AFirstDay onwards, because a change on one day shifts the balance of
// the days after it. Only day ends count. From 100, a payment of 150 and a receipt of 80 on the
// same day end at 30 and pass; with the receipt a day later the first day ends at -50 and the
// check throws.
void TCashDeskRepository::CheckBalance(const TCashDesk& ADesk, TDateTime AFirstDay)
{
    // Days before the desk's opening date are not checked one by one, but BalanceBefore still
    // counts their documents in the starting amount.
    const TDateTime start = std::max(DateOf(AFirstDay), DateOf(ADesk.OpeningDate));
    Currency balance = BalanceBefore(ADesk.Id, start);
    // Captures balance by reference, so the message shows the amount at the moment of the call.
    auto fail = [&](TDateTime ADay) {
        throw ECashDeskError(Format(QStringLiteral("Stan kasy %s na koniec dnia %s byłby ujemny (%s) - wypłaty przekraczają gotówkę w kasie."),
                                    ADesk.DisplayText(), DateToText(ADay), FormatCashAmount(balance, ADesk.NormalizedCurrency())));
    };
    auto q = NewQuery(QStringLiteral("SELECT data, rodzaj, kwota FROM kasa_dokument WHERE id_kasa = :id_kasa AND data >= :data ORDER BY data"));
    SetParamInt(*q, QStringLiteral("id_kasa"), ADesk.Id);
    SetParamDate(*q, QStringLiteral("data"), start);
    TDbRow row(*q);
    bool any = false;
    TDateTime previous = 0;
    for (q->Open(); !q->Eof(); q->Next()) {
        const TDateTime day = DateOf(row.DateTime("data"));
        // A day's final balance is known once the first row of another day arrives, so the test
        // must come before that row's amount is added. It depends on the rows being ordered by
        // date.
        if (any && day != previous && balance < Currency())
            fail(previous);
        const Currency amount = CashMoney(row.Money("kwota"));
        if (row.Int("rodzaj") == 1)
            balance += amount;
        else
            balance -= amount;
        previous = day;
        any = true;
    }
    // The last day has no following row to trigger the test in the loop. With no rows at all, the
    // starting balance itself is tested and reported under the start day.
    if (balance < Currency())
        fail(any ? previous : start);
}

// Loads documents of the current company, with their settlements if asked, in one query per table
// instead of one per document. ACondition is used in both queries and must name columns through
// the alias d. It is joined with AND, so a condition containing OR needs its own brackets. ABind
// runs once for each query that uses the condition.
TCashDocuments TCashDeskRepository::QueryDocuments(const QString& ACondition, const TBind& ABind, bool AWithSettlements)
{
    const QString where = QStringLiteral(" WHERE d.id_firma = :id_firma") + (ACondition.isEmpty() ? QString() : QStringLiteral(" AND ") + ACondition);
    auto q = NewQuery(QStringLiteral("SELECT d.*, k.symbol AS kasa_symbol, k.nazwa AS kasa_nazwa FROM kasa_dokument d JOIN kasa k ON k.id = d.id_kasa")
                      + where + QStringLiteral(" ORDER BY d.data, d.id_kasa, d.rodzaj, d.klucz_numeracji, d.numer_kolejny, d.id"));
    SetParamInt(*q, QStringLiteral("id_firma"), FCompanyId);
    if (ABind)
        ABind(*q);
    TCashDocuments list;
    {
        TDbRow row(*q);
        for (q->Open(); !q->Eof(); q->Next())
            list << ReadCashDocument(row);
    }
    if (list.isEmpty())
        return list;
    // Closed is worked out at load time from the reports and is not read from the document row. A
    // document dated on the last closed day counts as closed.
    const QHash<int, TDateTime> closed = ClosedDays();
    QHash<int, int> byId;
    for (int i = 0; i < list.size(); ++i) {
        TCashDocument& d = list[i];
        const auto it = closed.constFind(d.DeskId);
        d.Closed = it != closed.constEnd() && it.value() >= d.Date;
        // Maps a document id to its position. The positions stay valid because the list does not
        // grow after this loop.
        byId.insert(d.Id, i);
    }
    if (AWithSettlements) {
        auto s = NewQuery(QStringLiteral("SELECT r.* FROM kasa_dokument_rozliczenie r JOIN kasa_dokument d ON d.id = r.id_kasa_dokument") + where
                          + QStringLiteral(" ORDER BY r.id_kasa_dokument, r.id"));
        SetParamInt(*s, QStringLiteral("id_firma"), FCompanyId);
        if (ABind)
            ABind(*s);
        TDbRow row(*s);
        for (s->Open(); !s->Eof(); s->Next()) {
            const TCashSettlement r = ReadCashSettlement(row);
            // The two queries run one after the other, so a settlement may belong to a document
            // the first one did not see; it is skipped.
            const auto it = byId.constFind(r.DocumentId);
            if (it != byId.constEnd())
                list[it.value()].Settlements << r;
        }
    }
    return list;
}

// Zero in DeskId, DateFrom or DateTo means no limit on that field.
TCashDocuments TCashDeskRepository::GetDocuments(const TCashDocumentFilter& AFilter, bool AWithSettlements)
{
    QStringList conditions;
    if (AFilter.DeskId != 0)
        conditions << QStringLiteral("d.id_kasa = :id_kasa");
    if (AFilter.DateFrom > 0)
        conditions << QStringLiteral("d.data >= :data_od");
    // The upper bound is bound below as the day after DateTo. For 31 March the condition is before
    // 1 April, which keeps rows of 31 March even if they carry a time.
    if (AFilter.DateTo > 0)
        conditions << QStringLiteral("d.data < :data_do");
    const bool receipts = AFilter.Kinds.contains(cdkReceipt);
    const bool payments = AFilter.Kinds.contains(cdkPayment);
    // Asking for both kinds and asking for neither give the same result: no condition on the kind.
    if (receipts && !payments)
        conditions << QStringLiteral("d.rodzaj = 1");
    else if (payments && !receipts)
        conditions << QStringLiteral("d.rodzaj = 2");
    return QueryDocuments(conditions.join(QStringLiteral(" AND ")),
                          [&](TDbQuery& Q) {
                              // The parameters are set whether or not their condition was added,
                              // so SetParam calls have to tolerate names absent from the SQL.
                              SetParamInt(Q, QStringLiteral("id_kasa"), AFilter.DeskId);
                              SetParamDate(Q, QStringLiteral("data_od"), DateOf(AFilter.DateFrom));
                              SetParamDate(Q, QStringLiteral("data_do"), DateOf(AFilter.DateTo) + 1);
                          },
                          AWithSettlements);
}

TCashDocuments TCashDeskRepository::GetPeriodDocuments(TDateTime ADateFrom, TDateTime ADateTo)
{
    return GetDocuments(TCashDocumentFilter::Create(0, ADateFrom, ADateTo), true);
}

// QueryDocuments adds the company condition, so the id of another company's document counts as not
// found. On a miss ADocument is reset, so a caller cannot go on with old contents.
bool TCashDeskRepository::FindDocument(int AId, TCashDocument& ADocument)
{
    const TCashDocuments list = QueryDocuments(QStringLiteral("d.id = :id"), [&](TDbQuery& Q) { SetParamInt(Q, QStringLiteral("id"), AId); }, true);
    if (list.isEmpty()) {
        ADocument = TCashDocument();
        return false;
    }
    ADocument = list.first();
    return true;
}

TCashDocument TCashDeskRepository::LoadDocument(int AId)
{
    // The throwing form of FindDocument, for callers that cannot continue without the document.
    TCashDocument d;
    if (!FindDocument(AId, d))
        throw ECashDeskError(Format(QStringLiteral("Dowód kasowy o identyfikatorze %d nie istnieje w tej firmie."), AId));
    return d;
}

// Checks each settled invoice, records a cash payment on it and then stores the settlement row
// with that payment's id. The document must already have its Id, and payments of an earlier
// version must be gone, or they would lower the amount still open. It writes as it goes, so it
// relies on the caller's transaction to undo earlier settlements when a later one throws.
void TCashDeskRepository::WriteSettlements(TCashDocument& ADocument, const QString& AUser, QList<int>& AChanged)
{
    const QString description = (QStringLiteral("Kasa: ") + ADocument.Caption()).left(256);
    const QString currency = ADocument.NormalizedCurrency();
    for (TCashSettlement& r : ADocument.Settlements) {
        // Settlement rows are rewritten on each save, so ids from an earlier load no longer apply.
        r.Id = 0;
        r.DocumentId = ADocument.Id;
        r.PaymentId = 0;
        const int sign = SettlementSign(ADocument.Kind, r.Kind);
        int contractor = 0;
        Currency left;
        if (r.Kind == cskPurchase) {
            TPurchaseInvoice p;
            if (!FPurchases->FindById(r.InvoiceId, p))
                throw ECashDeskError(Format(QStringLiteral("Faktura zakupu %s nie istnieje w tej firmie."), r.InvoiceNumber));
            r.InvoiceNumber = p.Number;
            if (p.Rejected)
                throw ECashDeskError(Format(QStringLiteral("Faktura zakupu %s jest odrzucona - nie można jej rozliczyć."), p.Number));
            if (CashCurrencyOf(p.CurrencyCode) != currency)
                throw ECashDeskError(Format(QStringLiteral("Faktura %s jest w walucie %s, a kasa w %s."), p.Number, CashCurrencyOf(p.CurrencyCode), currency));
            contractor = p.ContractorId;
            // The sign turns the difference into the amount this document may settle. For a
            // purchase of 100 with 120 paid, a receipt has sign -1, so left is -1 * (100 - 120) =
            // 20, the overpaid part. A payment document on the same invoice would get -20 and be
            // refused.
            left = sign * (p.TotalGross - p.PaidAmount);
        } else {
            TInvoice i;
            if (!FInvoices->FindById(r.InvoiceId, i))
                throw ECashDeskError(Format(QStringLiteral("Faktura sprzedaży %s nie istnieje w tej firmie."), r.InvoiceNumber));
            r.InvoiceNumber = i.Number;
            if (i.State != TInvoiceState::isIssued)
                throw ECashDeskError(Format(QStringLiteral("Faktura %s nie jest wystawiona - dowodem kasowym można rozliczyć tylko fakturę wystawioną."),
                                            i.Number));
            if (CashCurrencyOf(i.CurrencyCode) != currency)
                throw ECashDeskError(Format(QStringLiteral("Faktura %s jest w walucie %s, a kasa w %s."), i.Number, CashCurrencyOf(i.CurrencyCode), currency));
            contractor = i.ContractorId;
            // The same rule for sales: with 300 due and 100 paid, a receipt may settle up to 200,
            // while a payment document gets -200 and is refused.
            left = sign * (i.AmountDue - FInvoices->PaidAmount(i.Id));
        }
        // A contractor id of 0 on either side means none is assigned, and then the two are not
        // compared.
        if (ADocument.ContractorId != 0 && contractor != 0 && ADocument.ContractorId != contractor)
            throw ECashDeskError(Format(QStringLiteral("Faktura %s dotyczy innego kontrahenta niż dowód kasowy."), r.InvoiceNumber));
        // Equal amounts pass, so an invoice can be settled in full. The message shows a negative
        // remainder as zero.
        if (left < r.Amount)
            throw ECashDeskError(Format(QStringLiteral("Kwota rozliczenia faktury %s (%s) jest większa niż %s (%s)."), r.InvoiceNumber,
                                        FormatCashAmount(r.Amount, currency),
                                        sign > 0 ? QStringLiteral("pozostało do zapłaty") : QStringLiteral("kwota do zwrotu"),
                                        FormatCashAmount(left < Currency() ? Currency() : left, currency)));
        // The payment on the invoice carries the sign, while the settlement row below keeps
        // r.Amount as entered. A refund of 20 is -20 on the invoice and 20 in the settlement.
        const Currency amount = sign * r.Amount;
        if (r.Kind == cskPurchase) {
            TPurchasePayment p;
            p.PurchaseId = r.InvoiceId;
            p.PaymentDate = ADocument.Date;
            p.Amount = amount;
            p.PaymentForm = TPaymentForm::pfCash;
            p.Notes = description;
            FPurchases->AddPayment(p, AUser);
            r.PaymentId = p.Id;
        } else {
            TInvoiceReceivedPayment p;
            p.InvoiceId = r.InvoiceId;
            p.PaymentDate = ADocument.Date;
            p.Amount = amount;
            p.Form = TPaymentForm::pfCash;
            p.Description = description;
            // The check is optional and applies to sale payments alone. It runs before the payment
            // is registered, and a non-empty text from it stops the whole save.
            if (FSalePaymentCheck) {
                const QString refusal = FSalePaymentCheck(p);
                if (!refusal.isEmpty())
                    throw ECashDeskError(refusal);
            }
            FInvoices->RegisterPayment(p, AUser);
            r.PaymentId = p.Id;
            // Collects sale invoices for NotifySalePaymentsChanged, each id once. Purchases are
            // not reported.
            if (!AChanged.contains(r.InvoiceId))
                AChanged << r.InvoiceId;
        }
        // Stored last because the row needs the id of the payment just recorded.
        r.Id = DbInsertReturningId(*FConnection, QStringLiteral("kasa_dokument_rozliczenie"),
                                 DbColumnList(QStringLiteral("id_kasa_dokument, rodzaj_dokumentu, id_dokumentu, numer_dokumentu, kwota, id_zaplaty")),
                                 [&](TDbQuery& Q) {
                                     SetParamInt(Q, QStringLiteral("id_kasa_dokument"), r.DocumentId);
                                     SetParamInt(Q, QStringLiteral("rodzaj_dokumentu"), CashSettlementKindCode(r.Kind));
                                     SetParamInt(Q, QStringLiteral("id_dokumentu"), r.InvoiceId);
                                     SetParamTrimmedText(Q, QStringLiteral("numer_dokumentu"), r.InvoiceNumber, 256);
                                     SetParamCurrency(Q, QStringLiteral("kwota"), r.Amount);
                                     SetParamInt(Q, QStringLiteral("id_zaplaty"), r.PaymentId, true);
                                 });
    }
}

// Takes back the payments that settlements created on their invoices. It leaves the settlement
// rows alone; SaveDocument and DeleteDocument delete those themselves right after this call.
void TCashDeskRepository::RemoveSettlementPayments(const TCashSettlements& ASettlements, const QString& AUser, QList<int>& AChanged)
{
    for (const TCashSettlement& r : ASettlements) {
        if (r.PaymentId == 0)
            continue;
        // A payment or an invoice that is gone meanwhile is passed over.
        if (r.Kind == cskPurchase) {
            TPurchaseInvoice p;
            if (!FPurchases->FindById(r.InvoiceId, p))
                continue;
            const QList<TPurchasePayment> payments = FPurchases->GetPayments(r.InvoiceId);
            // The payment is looked up among those of this invoice first, so DeletePayment is not
            // called for one that has already been removed.
            if (std::any_of(payments.begin(), payments.end(), [&](const TPurchasePayment& x) { return x.Id == r.PaymentId; }))
                FPurchases->DeletePayment(r.PaymentId, AUser);
        } else {
            TInvoice i;
            if (!FInvoices->FindById(r.InvoiceId, i))
                continue;
            const TInvoiceReceivedPayments payments = FInvoices->GetPayments(r.InvoiceId);
            // A payment marked AtIssue is treated as not found, so this method does not delete it
            // even when the id matches.
            const auto it = std::find_if(payments.begin(), payments.end(),
                                         [&](const TInvoiceReceivedPayment& x) { return x.Id == r.PaymentId && !x.AtIssue; });
            if (it == payments.end())
                continue;
            // Removing a sale payment passes the same check as adding one, and a refusal throws
            // before anything is deleted for this invoice.
            if (FSalePaymentCheck) {
                const QString refusal = FSalePaymentCheck(*it);
                if (!refusal.isEmpty())
                    throw ECashDeskError(refusal);
            }
            FInvoices->DeletePayment(r.PaymentId);
            if (!AChanged.contains(r.InvoiceId))
                AChanged << r.InvoiceId;
        }
    }
}

// Calls the hook once for each changed sale invoice and returns what it has to say to the user, or
// an empty text when there is no hook or nothing to tell.
QString TCashDeskRepository::NotifySalePaymentsChanged(const QList<int>& AChanged)
{
    if (!FOnSalePaymentsChanged)
        return {};
    QStringList messages;
    for (int id : AChanged) {
        QString text;
        try {
            // In the document's transaction, as one unit: a failed hook undoes only its own writes.
            RunInSavepoint(*FConnection, [&] { text = FOnSalePaymentsChanged(id); });
        } catch (const Exception& e) {
            // The save stands; what the hook could not do is told to the user.
            text = e.Message();
        }
        // The same text from several invoices is shown once: "A", an empty text and "A" again give
        // just "A".
        if (!text.isEmpty() && !messages.contains(text))
            messages << text;
    }
    return messages.join(u' ');
}

// Adds a document when its Id is 0 and changes it otherwise, then returns the messages of the sale
// payment hook. The checks run first without a lock, to refuse early, and the ones other stations
// can affect run again inside the transaction. On success ADocument is replaced by the stored
// version.
QString TCashDeskRepository::SaveDocument(TCashDocument& ADocument, const QString& AUser)
{
    RequireCashRight(ADocument.Id == 0 ? upAdd : upEdit);
    // The work is done on a copy, so a save that throws leaves the caller's document as it was,
    // without a half-assigned number or ids.
    TCashDocument d = ADocument;
    const TCashDesk desk = LoadDesk(d.DeskId);
    d.CompanyId = FCompanyId;
    d.Date = DateOf(d.Date);
    d.ContractorName = d.ContractorName.trimmed();
    d.Title = d.Title.trimmed();
    // An empty currency takes the desk's before normalising, so a document for a foreign currency
    // desk does not fall back to another code.
    if (d.CurrencyCode.trimmed().isEmpty())
        d.CurrencyCode = desk.NormalizedCurrency();
    d.CurrencyCode = d.NormalizedCurrency();
    // A desk in the home currency has no exchange rate, so leftovers in these fields are cleared
    // before validation.
    if (!desk.IsForeignCurrency()) {
        d.ExchangeRate = 0;
        d.RateDate = 0;
        d.RateTable.clear();
    }
    // Amounts go through CashMoney before Validate, so the values checked are the ones stored.
    d.Amount = CashMoney(d.Amount);
    for (TCashSettlement& r : d.Settlements)
        r.Amount = CashMoney(r.Amount);
    const QString error = d.Validate(desk);
    if (!error.isEmpty())
        throw ECashDeskError(error);
    const bool isNew = d.Id == 0;
    // An inactive desk refuses new documents, while its existing ones can still be changed.
    if (isNew && !desk.Active)
        throw ECashDeskError(Format(QStringLiteral("Kasa %s jest nieaktywna - nie można dodawać do niej dowodów."), desk.DisplayText()));
    RequireOpenDay(desk, d.Date);
    TCashDocument stored;
    // Refills stored on each call; the transaction relies on the copy from the second call. The
    // old date must be open as well as the new one, or a document could be moved out of a closed
    // report.
    auto checkStored = [&] {
        stored = LoadDocument(d.Id);
        if (stored.DeskId != d.DeskId)
            throw ECashDeskError(QStringLiteral("Dowodu nie można przenieść do innej kasy - usuń go i dodaj w drugiej kasie."));
        if (stored.Kind != d.Kind)
            throw ECashDeskError(QStringLiteral("Rodzaju dowodu (KP / KW) nie można zmienić - usuń dowód i dodaj nowy."));
        RequireOpenDay(desk, stored.Date);
        if (stored.Version != d.Version)
            throw ECashDeskConflict(CashDocumentConflict(stored.Number));
    };
    if (!isNew)
        checkStored();
    QList<int> changed;
    QString told;
    // Read once, so a new document gets the same creation and modification time.
    const TDateTime now = Now();
    BeforeWrite();
    InTransaction([&] {
        const TCausedWriteScope settling = CashSettlingWrite();
        // Checked again under the desk's lock: another station may have closed a report or changed the
        // document since the checks above.
        LockDesk(desk.Id);
        RequireOpenDay(desk, d.Date);
        if (!isNew) {
            checkStored();
            // The old payments must go before WriteSettlements measures what is open. If this
            // document paid an invoice of 100 in full and is now changed to 80, the open amount
            // would otherwise be 0 and the save would be refused.
            RemoveSettlementPayments(stored.Settlements, AUser, changed);
            auto del = NewQuery(QStringLiteral("DELETE FROM kasa_dokument_rozliczenie WHERE id_kasa_dokument = :id"));
            SetParamInt(*del, QStringLiteral("id"), d.Id);
            del->ExecSQL();
        }
        const int key = CashNumberingKey(desk.NumberingPeriod, d.Date);
        // A new number is drawn for a new document or when the new date falls under another
        // numbering key. In the second case the old number is offered back under the stored key,
        // not the new one.
        if (isNew || key != stored.NumberingKey) {
            if (!isNew)
                ReturnNumber(desk.Id, CashDocumentKindCode(stored.Kind), stored.NumberingKey, stored.SequenceNo);
            d.NumberingKey = key;
            d.SequenceNo = TakeNumber(desk.Id, CashDocumentKindCode(d.Kind), key);
            d.Number = RenderCashNumber(desk.PatternFor(d.Kind), desk.Symbol, d.Date, d.SequenceNo);
        } else {
            // A date moved within its numbering period keeps the number printed on the voucher.
            d.NumberingKey = stored.NumberingKey;
            d.SequenceNo = stored.SequenceNo;
            d.Number = stored.Number;
        }
        // Holds the values common to INSERT and UPDATE. The desk, the kind and the creation fields
        // are added for the INSERT alone, so an update cannot alter them.
        auto bind = [&](TDbQuery& Q) {
            SetParamTrimmedText(Q, QStringLiteral("numer"), d.Number, 40);
            SetParamInt(Q, QStringLiteral("numer_kolejny"), d.SequenceNo);
            SetParamInt(Q, QStringLiteral("klucz_numeracji"), d.NumberingKey);
            SetParamDate(Q, QStringLiteral("data"), d.Date);
            SetParamInt(Q, QStringLiteral("id_kontrahent"), d.ContractorId, true);
            SetParamTrimmedText(Q, QStringLiteral("kontrahent"), d.ContractorName, 256);
            SetParamInt(Q, QStringLiteral("id_pracownik"), d.EmployeeId, true);
            SetParamCurrency(Q, QStringLiteral("kwota"), d.Amount);
            SetParamTrimmedText(Q, QStringLiteral("waluta"), d.CurrencyCode, 3);
            SetParamFloat(Q, QStringLiteral("kurs"), d.ExchangeRate, true);
            SetParamDate(Q, QStringLiteral("data_kursu"), DateOf(d.RateDate));
            SetParamTrimmedText(Q, QStringLiteral("tabela_kursu"), d.RateTable, 30);
            SetParamTrimmedText(Q, QStringLiteral("kategoria"), CashCategoryCode(d.Category), 30);
            SetParamTrimmedText(Q, QStringLiteral("tytul"), d.Title, 256);
            SetParamTrimmedText(Q, QStringLiteral("uwagi"), d.Notes.left(512), 512);
            SetParamTrimmedText(Q, QStringLiteral("zmienil"), AUser, 100);
            SetParamDateTime(Q, QStringLiteral("data_modyfikacji"), now);
            SetParamInt(Q, QStringLiteral("id_firma"), FCompanyId);
        };
        if (isNew) {
            d.Id = DbInsertReturningId(*FConnection, QStringLiteral("kasa_dokument"),
                                     DbColumnList(QStringLiteral("id_firma, id_kasa, rodzaj, numer, numer_kolejny, klucz_numeracji, data, "
                                                                 "id_kontrahent, kontrahent, id_pracownik, kwota, waluta, kurs, data_kursu, "
                                                                 "tabela_kursu, kategoria, tytul, uwagi, utworzyl, data_utworzenia, zmienil, "
                                                                 "data_modyfikacji, wersja")),
                                     [&](TDbQuery& Q) {
                                         bind(Q);
                                         SetParamInt(Q, QStringLiteral("id_kasa"), desk.Id);
                                         SetParamInt(Q, QStringLiteral("rodzaj"), CashDocumentKindCode(d.Kind));
                                         SetParamTrimmedText(Q, QStringLiteral("utworzyl"), AUser, 100);
                                         SetParamDateTime(Q, QStringLiteral("data_utworzenia"), now);
                                         // Versions start at 1 and the UPDATE raises them by one.
                                         // If two stations hold version 3, the first save makes it
                                         // 4 and the second finds no row with version 3.
                                         SetParamInt(Q, QStringLiteral("wersja"), 1);
                                     });
        } else {
            auto q = NewQuery(QStringLiteral(
                "UPDATE kasa_dokument SET numer = :numer, numer_kolejny = :numer_kolejny, klucz_numeracji = :klucz_numeracji, data = :data, "
                "id_kontrahent = :id_kontrahent, kontrahent = :kontrahent, id_pracownik = :id_pracownik, kwota = :kwota, waluta = :waluta, "
                "kurs = :kurs, data_kursu = :data_kursu, tabela_kursu = :tabela_kursu, kategoria = :kategoria, tytul = :tytul, uwagi = :uwagi, "
                "zmienil = :zmienil, data_modyfikacji = :data_modyfikacji, wersja = wersja + 1 WHERE id = :id AND id_firma = :id_firma "
                "AND wersja = :wersja"));
            bind(*q);
            // The id and the version are not set by bind; they are passed here, and a version
            // mismatch ends in the conflict error.
            DbExecVersionedUpdate(*q, QStringLiteral("kasa_dokument"), d.Id, d.Version,
                                  [&](const QString&) { throw ECashDeskConflict(CashDocumentConflict(stored.Number)); });
        }
        // Runs after the INSERT because the settlement rows need the document's id.
        WriteSettlements(d, AUser, changed);
        // Runs after the write, so the new amount is included. It starts at the earlier of the two
        // dates: a receipt moved from the 3rd to the 10th takes cash away from the 3rd to the 9th,
        // and those days must be checked too.
        CheckBalance(desk, isNew ? d.Date : std::min(stored.Date, d.Date));
        // Comes after the balance check, so the hook is not called for a document that check
        // refuses.
        told = NotifySalePaymentsChanged(changed);
    });
    // Reloaded so that the caller gets the raised version, the Closed flag and the settlement ids;
    // a second save with the old version would end in a conflict.
    ADocument = LoadDocument(d.Id);
    return told;
}

// Deletes a document along with its settlements and the payments they made. AVersion 0 skips the
// version check; another value must match the stored version both before and under the lock.
QString TCashDeskRepository::DeleteDocument(int AId, int AVersion)
{
    RequireCashRight(upDelete);
    TCashDocument stored = LoadDocument(AId);
    const TCashDesk desk = LoadDesk(stored.DeskId);
    RequireOpenDay(desk, stored.Date);
    if (AVersion != 0 && AVersion != stored.Version)
        throw ECashDeskConflict(CashDocumentConflict(stored.Number));
    // Without a session the login passed on for the purchase payments is empty.
    const auto session = SessionUser();
    const QString user = session ? session->Login() : QString();
    QList<int> changed;
    QString told;
    BeforeWrite();
    InTransaction([&] {
        const TCausedWriteScope settling = CashSettlingWrite();
        LockDesk(desk.Id);
        // Loaded again under the lock, because the settlements to remove, the date and the number
        // must be the current ones and not those seen before waiting.
        stored = LoadDocument(AId);
        RequireOpenDay(desk, stored.Date);
        if (AVersion != 0 && AVersion != stored.Version)
            throw ECashDeskConflict(CashDocumentConflict(stored.Number));
        RemoveSettlementPayments(stored.Settlements, user, changed);
        // The settlement rows go before the document they point to.
        auto del = NewQuery(QStringLiteral("DELETE FROM kasa_dokument_rozliczenie WHERE id_kasa_dokument = :id"));
        SetParamInt(*del, QStringLiteral("id"), AId);
        del->ExecSQL();
        auto q = NewQuery(QStringLiteral("DELETE FROM kasa_dokument WHERE id = :id AND id_firma = :id_firma"));
        SetParamInt(*q, QStringLiteral("id"), AId);
        SetParamInt(*q, QStringLiteral("id_firma"), FCompanyId);
        q->ExecSQL();
        // The number becomes free again only if it was the last one under its key; deleting an
        // earlier document leaves a gap.
        ReturnNumber(desk.Id, CashDocumentKindCode(stored.Kind), stored.NumberingKey, stored.SequenceNo);
        // Deleting a receipt lowers the balance from its day onwards, so a later payment may no
        // longer be covered; the exception then stops the deletion.
        CheckBalance(desk, stored.Date);
        told = NotifySalePaymentsChanged(changed);
    });
    return told;
}

// Lists the invoices the document could settle, with the amount available for each. A category
// that settles nothing gives an empty list.
TCashOpenInvoices TCashDeskRepository::OpenInvoices(const TCashDocument& ADocument)
{
    TCashOpenInvoices result;
    TCashSettlementKind kind = cskSale;
    // Also sets kind, which decides whether sale or purchase invoices are listed below.
    if (!CashCategorySettles(ADocument.Category, kind))
        return result;
    const int sign = SettlementSign(ADocument.Kind, kind);
    const QString currency = ADocument.NormalizedCurrency();
    // The stored document's own payments are in the invoices already: they count as still open for it.
    QHash<int, Currency> own;
    TCashDocument stored;
    // Amounts are taken over only when the stored document has the same kind, because the sign
    // used below would not fit the other one.
    if (ADocument.Id != 0 && FindDocument(ADocument.Id, stored) && stored.Kind == ADocument.Kind)
        for (const TCashSettlement& r : stored.Settlements)
            if (r.Kind == kind && r.PaymentId != 0)
                own[r.InvoiceId] += r.Amount;
    // Needs InvoiceId and Total filled in first. For an invoice of 100 fully paid, 40 of it by
    // this document, Paid becomes 60 and Available 40. With sign -1 it works the other way: a
    // purchase of 100 with 100 paid after this document's refund of 20 gives Paid 120 and
    // Available 20.
    auto add = [&](TCashOpenInvoice& AItem, Currency APaidSoFar) {
        AItem.Kind = kind;
        AItem.CurrencyCode = currency;
        AItem.Paid = APaidSoFar - sign * own.value(AItem.InvoiceId);
        AItem.Available = sign * (AItem.Total - AItem.Paid);
        // An invoice already chosen in the document stays listed even with nothing available, so
        // its settlement does not vanish from view.
        if (AItem.Available > Currency() || IndexOfCashSettlement(ADocument.Settlements, kind, AItem.InvoiceId) >= 0)
            result << AItem;
    };
    // Uses the same currency and contractor rules as WriteSettlements, so the list does not offer
    // invoices that saving would refuse on those grounds.
    auto fits = [&](const QString& ACurrency, int AContractorId) {
        if (CashCurrencyOf(ACurrency) != currency)
            return false;
        return ADocument.ContractorId == 0 || AContractorId == 0 || AContractorId == ADocument.ContractorId;
    };
    if (kind == cskPurchase) {
        for (const TPurchaseInvoice& p : FPurchases->List(TPurchaseListFilter())) {
            // Rejected purchases are left out here, and sale invoices that are not issued in the
            // other branch, matching the refusals in WriteSettlements.
            if (p.Rejected || !fits(p.CurrencyCode, p.ContractorId))
                continue;
            TCashOpenInvoice item;
            item.InvoiceId = p.Id;
            item.Number = p.Number;
            item.IssueDate = p.IssueDate;
            item.DueDate = p.DueDate;
            item.PartyName = p.SupplierName;
            item.ContractorId = p.ContractorId;
            item.Total = p.TotalGross;
            add(item, p.PaidAmount);
        }
    } else {
        for (const TInvoiceListItem& i : FInvoices->List(TInvoiceListFilter())) {
            if (i.State != TInvoiceState::isIssued || !fits(i.CurrencyCode, i.ContractorId))
                continue;
            TCashOpenInvoice item;
            item.InvoiceId = i.Id;
            item.Number = i.Number;
            item.IssueDate = i.IssueDate;
            item.DueDate = i.DueDate;
            item.PartyName = i.BuyerName;
            item.ContractorId = i.ContractorId;
            item.Total = i.AmountDue;
            add(item, i.Paid);
        }
    }
    // Oldest day first, ignoring the time of day. The id settles ties, because std::sort does not
    // keep the order of equal items.
    std::sort(result.begin(), result.end(), [](const TCashOpenInvoice& A, const TCashOpenInvoice& B) {
        const TDateTime a = DateOf(A.IssueDate), b = DateOf(B.IssueDate);
        return a != b ? a < b : A.InvoiceId < B.InvoiceId;
    });
    return result;
}
