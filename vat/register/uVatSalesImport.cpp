// The sales side of a month's VAT register from the company's issued invoices, and the month step that
// enters, updates or removes one invoice's entry, with the cash method's share of the month.

#include "db/uDbParams.h"
#include "db/uDbTransaction.h"
#include "platform/data/DbQuery.h"
#include "platform/rtl/Format.h"
#include "refdata/calendar/uTaxCalendar.h"
#include "vat/register/uVatRegisterRepository.h"

#include <QDate>
#include <algorithm>
#include <cmath>

namespace {

// A null date becomes 0, which the code below reads as "no date". The time of day is cut off so
// that days can be compared directly.
TDateTime SalesDay(const TDbField& AField) { return AField.IsNull() ? 0 : DateOf(AField.AsDateTime()); }

// The exchange rate as a whole number of millionths: the column keeps six decimals.
std::int64_t SalesRateMillionths(const TDbField& AField)
{
    // Rounds instead of truncating: a rate such as 4.3215 may be held as slightly less in floating
    // point, and cutting it would give 4321499 instead of 4321500. A null rate gives 0, which
    // BuildSalesEntry refuses.
    return AField.IsNull() ? 0 : static_cast<std::int64_t>(std::llround(AField.AsFloat() * 1000000.0));
}

// Amount × rate rounded once to the grosz, half away from zero.
Currency SalesConverted(Currency AAmount, std::int64_t ARate)
{
    // A rate of exactly 1 needs no conversion, just rounding to two decimals.
    if (ARate == 1000000)
        return AAmount.Round(2, TRoundingMode::HalfAwayFromZero);
    // Currency keeps four decimals, so dividing by a further 100 makes its last decimal stand for
    // one grosz of the result, and the single rounding falls exactly there. For 10.01 at 4.3215:
    // 10.01 × 4321500 / 100000000 = 0.43258215, rounded to 0.4326, times 100 gives 43.26.
    return Currency::MulDiv(AAmount, ARate, 100000000, TRoundingMode::HalfAwayFromZero) * std::int64_t{100};
}

// One level of the store's statement pool for a scope, closed however the scope ends.
class TVatStatementPoolScope {
public:
    // Levels nest: the register counts them and frees its statements when the outermost one ends.
    explicit TVatStatementPoolScope(TVatRegisterRepository& ARegister) : FRegister(ARegister) { FRegister.BeginStatementPool(); }
    ~TVatStatementPoolScope() { FRegister.EndStatementPool(); }
    // A copy would end the pool level twice for one beginning, so copying is ruled out.
    TVatStatementPoolScope(const TVatStatementPoolScope&) = delete;
    TVatStatementPoolScope& operator=(const TVatStatementPoolScope&) = delete;

private:
    TVatRegisterRepository& FRegister;
};

TDateTime SalesMonthStart(int AYear, int AMonth) { return EncodeDate(AYear, AMonth, 1); }

} // namespace

// One batch of an import inside its transaction: month locks read once, entries not read back.
class TVatImportBatchScope {
public:
    explicit TVatImportBatchScope(TVatRegisterRepository& ARegister) : FRegister(ARegister)
    {
        // Locks remembered from an earlier batch may be out of date, so each batch starts with
        // none.
        FRegister.FBatchLocks.clear();
        FRegister.FInImportBatch = true;
    }
    ~TVatImportBatchScope()
    {
        // Runs on an exception too. Otherwise a failed batch would leave the register in import
        // mode with remembered locks, and later single writes would be handled as part of a batch.
        FRegister.FInImportBatch = false;
        FRegister.FBatchLocks.clear();
    }
    TVatImportBatchScope(const TVatImportBatchScope&) = delete;
    TVatImportBatchScope& operator=(const TVatImportBatchScope&) = delete;

private:
    TVatRegisterRepository& FRegister;
};

namespace {

// Expects any day of a month and returns the first day of the next; December rolls over the year,
// so 2026-12-01 gives 2027-01-01. Callers subtract 1 to get the last day of a month without
// knowing its length.
TDateTime SalesNextMonth(TDateTime AMonthStart)
{
    int y = 0, m = 0, d = 0;
    DecodeDate(AMonthStart, y, m, d);
    return m == 12 ? EncodeDate(y + 1, 1, 1) : EncodeDate(y, m + 1, 1);
}

} // namespace

// Falls back to "faktura 12" when the row is missing or its number is blank, so that a message
// about a refused invoice still identifies it.
QString TVatRegisterRepository::InvoiceNumberText(qint32 AInvoiceId)
{
    auto q = PooledQuery(QStringLiteral("SELECT numer FROM faktura WHERE id = :id"));
    SetParamInt(*q, QStringLiteral("id"), AInvoiceId);
    q->Open();
    const QString number = q->Eof() ? QString() : q->Fields(0).AsString().trimmed();
    return number.isEmpty() ? Format(QStringLiteral("faktura %d"), AInvoiceId) : number;
}

// Fills the entry with the invoice's full amounts and its month by date; the cash method's share
// is cut from it later by ImportSalesInvoiceInMonth. False means the entry must not be saved and
// ASkip says why. Even then the year, month and facts are set, unless the invoice does not exist,
// in which case year and month stay 0.
bool TVatRegisterRepository::BuildSalesEntry(qint32 ACompanyId, qint32 AInvoiceId, TVatRegisterEntry& AEntry, QString& ASkip,
                                             TSalesEntryFacts& AFacts)
{
    InitVatRegisterEntry(AEntry, ACompanyId, TVatRegisterKind::vrkSales, 0, 0);
    ASkip.clear();
    AFacts = TSalesEntryFacts();
    auto q = PooledQuery(QStringLiteral("SELECT id, id_firma, numer, rodzaj_faktury, data_wystawienia, data_sprzedazy, okres_do, waluta, "
                                     "kurs_waluty, metoda_kasowa, podmioty_powiazane, procedura_marzy, faktura_do_paragonu, typ_korekty, "
                                     "suma_brutto, spoza_programu, numer_ksef_spoza_programu FROM faktura WHERE id = :id"));
    SetParamInt(*q, QStringLiteral("id"), AInvoiceId);
    q->Open();
    if (q->Eof()) {
        ASkip = Format(QStringLiteral("faktura %d nie istnieje"), AInvoiceId);
        return false;
    }
    // Returns references into the open query, so it must not be used after the Close below.
    auto f = [&q](const char* AName) -> const TDbField& { return q->FieldByName(QString::fromLatin1(AName)); };
    AEntry.Source = TVatRegisterSource::vrsSalesInvoice;
    AEntry.InvoiceId = AInvoiceId;
    AEntry.DocumentNumber = f("numer").AsString();
    AEntry.IssueDate = SalesDay(f("data_wystawienia"));
    const TDateTime saleDate = SalesDay(f("data_sprzedazy"));
    const TDateTime periodEnd = SalesDay(f("okres_do"));
    // The sale date wins, then the end of the billing period; with neither the delivery date stays
    // 0 and the issue date decides the month further down.
    AEntry.DeliveryDate = saleDate != 0 ? saleDate : periodEnd;
    // Zlotys count as a rate of 1.000000. A foreign currency without a rate ends up as 0 and is
    // refused only after the month has been determined.
    std::int64_t rate = 1000000;
    if (f("waluta").AsString().compare(QLatin1String("PLN"), Qt::CaseInsensitive) != 0)
        rate = SalesRateMillionths(f("kurs_waluty"));
    if (f("podmioty_powiazane").AsInteger() != 0)
        AEntry.Procedures.Include(TJpkProcedure::jprTp);
    // 1 gives one margin procedure, 2 and above the other; 0 sets neither.
    const int margin = f("procedura_marzy").AsInteger();
    if (margin == 1)
        AEntry.Procedures.Include(TJpkProcedure::jprMrT);
    else if (margin >= 2)
        AEntry.Procedures.Include(TJpkProcedure::jprMrUz);
    if (f("faktura_do_paragonu").AsInteger() != 0)
        AEntry.SalesDocument = TJpkSalesDocument::jsdReceiptInvoice;
    AFacts.Correction = f("rodzaj_faktury").AsString().startsWith(QLatin1String("KOR"));
    AFacts.Gross = f("suma_brutto").AsCurrency();
    const int outside = f("spoza_programu").AsInteger();
    // The number typed in for an outside invoice is considered only when the invoice is marked as
    // such; it is used at the end, if the program's own KSeF record yields nothing.
    const QString externalKsef = outside != 0 ? f("numer_ksef_spoza_programu").AsString().trimmed() : QString();
    const int correctionType = f("typ_korekty").AsInteger();
    const bool ownFlag = f("metoda_kasowa").AsInteger() != 0;
    const qint32 companyId = f("id_firma").AsInteger();
    // Everything needed has been copied into locals by now, and further statements follow.
    q->Close();
    AFacts.CashMethod = IsCashMethodInvoice(AInvoiceId, companyId, ownFlag, AFacts.Correction, outside, AEntry.IssueDate, saleDate, periodEnd);

    // The period is named before the checks, so that an entry that is not built still names its month.
    TDateTime day = AEntry.DeliveryDate != 0 ? AEntry.DeliveryDate : AEntry.IssueDate;
    // A correction of type 1 goes back to the month of the earliest invoice it corrects, any other
    // correction to the month of its own issue. Issued on 2026-05-10 for an invoice of 2026-03-20,
    // it lands in March with type 1 and in May otherwise. If no corrected invoice with a date is
    // found, the day chosen above stays.
    if (AFacts.Correction && correctionType == 1) {
        auto k = PooledQuery(QStringLiteral("SELECT data_wystawienia FROM faktura_korygowana WHERE id_faktura = :id ORDER BY data_wystawienia"));
        SetParamInt(*k, QStringLiteral("id"), AInvoiceId);
        k->Open();
        if (!k->Eof() && !k->Fields(0).IsNull())
            day = DateOf(k->Fields(0).AsDateTime());
    } else if (AFacts.Correction) {
        day = AEntry.IssueDate;
    }
    int y = 0, m = 0, d = 0;
    DecodeDate(day, y, m, d);
    AEntry.Year = y;
    AEntry.Month = m;

    // Stands after the month is set, because the caller compares the month first and reports the
    // reason just in the month the invoice belongs to.
    if (rate <= 0) {
        ASkip = Format(QStringLiteral("%s - faktura w walucie bez kursu"), AEntry.DocumentNumber);
        return false;
    }
    {
        auto s = PooledQuery(QStringLiteral("SELECT kategoria, netto, podatek, podatek_pln FROM faktura_podsumowanie WHERE id_faktura = :id"));
        SetParamInt(*s, QStringLiteral("id"), AInvoiceId);
        for (s->Open(); !s->Eof(); s->Next()) {
            const QString category = s->Fields(0).AsString();
            TJpkField net{}, tax{}, secondNet{};
            bool hasTax = false;
            // One category that has no place in the register stops the whole entry: a partial one
            // would understate the month without anyone noticing.
            if (!JpkFieldsForRateCode(category, net, tax, secondNet, hasTax)) {
                ASkip = Format(QStringLiteral("%s - kategoria %s (P_13_%s) wymaga ręcznego ujęcia w ewidencji"), AEntry.DocumentNumber,
                               category, category);
                return false;
            }
            // Each summary row is converted and rounded on its own and then added, so categories
            // that share a field add up in rounded amounts.
            const Currency netPln = SalesConverted(s->Fields(1).AsCurrency(), rate);
            AEntry.Amounts.SetValue(net, AEntry.Amounts.GetValue(net) + netPln);
            // A category can feed two net fields. When both outputs name the same field, a second
            // addition would double the amount.
            if (secondNet != net)
                AEntry.Amounts.SetValue(secondNet, AEntry.Amounts.GetValue(secondNet) + netPln);
            if (hasTax) {
                // For a foreign currency the tax in zlotys stored with the invoice takes
                // precedence, so the register agrees with the document. Without it the tax is
                // converted like the net: 23.00 at 4.3215 is 99.3945, so 99.39.
                Currency taxPln;
                if (rate == 1000000)
                    taxPln = SalesConverted(s->Fields(2).AsCurrency(), rate);
                else if (!s->Fields(3).IsNull())
                    taxPln = s->Fields(3).AsCurrency();
                else
                    taxPln = SalesConverted(s->Fields(2).AsCurrency(), rate);
                AEntry.Amounts.SetValue(tax, AEntry.Amounts.GetValue(tax) + taxPln);
            }
        }
    }
    {
        // Lines with stan_przed set contribute neither goods codes nor procedures.
        auto l = PooledQuery(QStringLiteral("SELECT gtu, procedura FROM faktura_wiersz WHERE id_faktura = :id AND stan_przed = 0"));
        SetParamInt(*l, QStringLiteral("id"), AInvoiceId);
        for (l->Open(); !l->Eof(); l->Next()) {
            const QString gtu = l->Fields(0).AsString().trimmed();
            if (gtu.toUpper().startsWith(QLatin1String("GTU_"))) {
                bool ok = false;
                // "GTU_07" gives 7. Text that is not a number, or a number outside the allowed
                // range, is passed over without stopping the entry.
                const int n = gtu.mid(4).trimmed().toInt(&ok);
                if (ok && n >= JpkGtuFirst && n <= JpkGtuLast)
                    AEntry.Gtu.Include(n);
            }
            TJpkProcedure procedure{};
            if (TryJpkProcedureFromCode(l->Fields(1).AsString(), procedure))
                AEntry.Procedures.Include(procedure);
        }
    }
    {
        // The first party of kind 2 by id becomes the counterparty; further ones are ignored.
        auto b = PooledQuery(QStringLiteral("SELECT nazwa, kraj_identyfikatora, identyfikator_podatkowy FROM faktura_podmiot WHERE id_faktura = "
                                         ":id AND rodzaj = 2 ORDER BY id"));
        SetParamInt(*b, QStringLiteral("id"), AInvoiceId);
        b->Open();
        if (!b->Eof()) {
            AEntry.CounterpartyName = b->Fields(0).AsString();
            AEntry.CounterpartyCountry = b->Fields(1).AsString();
            AEntry.CounterpartyTaxId = b->Fields(2).AsString();
        }
    }
    // The weakest marker is the starting point and is replaced below when there is evidence for a
    // better one. Marker and number change together, as the table's check constraint refuses a
    // number without marker 1 and the reverse.
    AEntry.KsefMarker = TJpkKsefMarker::jkmOutsideKsef;
    AEntry.KsefNumber.clear();
    {
        auto k = PooledQuery(QStringLiteral("SELECT stan, numer_ksef, tryb_offline FROM faktura_ksef WHERE id_faktura = :id AND srodowisko = "
                                         "'PROD'"));
        SetParamInt(*k, QStringLiteral("id"), AInvoiceId);
        k->Open();
        if (!k->Eof()) {
            const QString number = k->Fields(1).AsString();
            // A number counts only in state 3. Failing that, the offline flag decides, and with
            // neither the invoice stays outside KSeF. The query reads the production environment
            // alone, so a test submission has no effect.
            if (k->Fields(0).AsInteger() == 3 && !number.isEmpty()) {
                AEntry.KsefMarker = TJpkKsefMarker::jkmKsefNumber;
                AEntry.KsefNumber = number;
            } else if (k->Fields(2).AsInteger() != 0) {
                AEntry.KsefMarker = TJpkKsefMarker::jkmOffline;
            }
        }
    }
    // The typed number fills a gap but does not override: an invoice already marked offline keeps
    // that marker.
    if (AEntry.KsefMarker == TJpkKsefMarker::jkmOutsideKsef && !externalKsef.isEmpty()) {
        AEntry.KsefMarker = TJpkKsefMarker::jkmKsefNumber;
        AEntry.KsefNumber = externalKsef;
    }
    return true;
}

// Collects a deliberately wide set of candidates with one query, then lets
// ImportSalesInvoiceInMonth decide for each whether it belongs to the month and with what amounts.
// A wider query therefore costs time, while a narrower one loses entries.
TVatRegisterImportResult TVatRegisterRepository::ImportSalesInvoices(qint32 ACompanyId, qint32 AYear, qint32 AMonth)
{
    TVatRegisterImportResult result;
    // A closed month is refused here, before anything is read or written.
    RequireOpenPeriod(ACompanyId, AYear, AMonth);
    const TDateTime first = SalesMonthStart(AYear, AMonth);
    const TDateTime last = SalesNextMonth(first) - 1;
    // Dates may carry a time, so the range has to reach into the last day: 0.99999 of a day is
    // 23:59:59.
    const TDateTime lastEnd = last + 0.99999;
    const TDateTime transition = TransitionDate(ACompanyId);
    // Outside invoices marked 1 join in once the transition day is on or before the first of the
    // month, and then just cash-method ones that are not corrections. With a transition on
    // 2026-03-01 the February import leaves them out and the March import takes them in.
    const QString scope = (transition == 0 || transition > first)
                              ? QStringLiteral("spoza_programu IN (0, 2)")
                              : QStringLiteral("(spoza_programu IN (0, 2) OR (metoda_kasowa = 1 AND rodzaj_faktury NOT LIKE 'KOR%'))");
    // Both scopes last until the function returns, so settings and statements are shared by all
    // batches instead of being fetched for each invoice.
    TVatSettingsCacheScope cache(*this);
    TVatStatementPoolScope pool(*this);
    const TDateTime cashStart = CashMethodStart(ACompanyId);
    // Built from constants only; every value is a named parameter.
    QString sql = QStringLiteral("SELECT id FROM faktura WHERE id_firma = :id_firma AND stan = 2 AND ") + scope
                  + QStringLiteral(" AND ((data_wystawienia BETWEEN :od AND :do) OR (data_sprzedazy BETWEEN :od2 AND :do2) OR "
                                   "(okres_do BETWEEN :od3 AND :do3) OR (rodzaj_faktury LIKE 'KOR%' AND data_wystawienia > :od4) OR "
                                   "(metoda_kasowa = 1 AND data_wystawienia <= :do5)");
    // With a company-wide cash method an invoice can matter long after its issue: its supply is at
    // most 180 days before the month, a payment falls in the month, or the month already holds an
    // entry for it. The last case is needed so that an entry that no longer applies is found and
    // removed.
    if (cashStart != 0)
        sql += QStringLiteral(
            " OR (spoza_programu IN (0, 2) AND rodzaj_faktury NOT LIKE 'KOR%' AND data_wystawienia <= :do6 AND "
            "COALESCE(data_sprzedazy, okres_do, data_wystawienia) >= :mk_od AND (COALESCE(data_sprzedazy, okres_do, data_wystawienia) >= "
            ":mk_180 OR (stan_zaplaty = 1 AND data_zaplaty BETWEEN :od7 AND :do7) OR EXISTS (SELECT 1 FROM faktura_zaplata z WHERE "
            "z.id_faktura = faktura.id AND z.data_zaplaty BETWEEN :od8 AND :do8) OR EXISTS (SELECT 1 FROM faktura_wplata w WHERE "
            "w.id_faktura = faktura.id AND w.data_zaplaty BETWEEN :od9 AND :do9) OR EXISTS (SELECT 1 FROM rejestr_vat r WHERE "
            "r.id_faktura = faktura.id AND r.rok = :rok AND r.miesiac = :miesiac)))");
    sql += QStringLiteral(") ORDER BY id");
    std::vector<qint32> ids;
    {
        // The ids are read to the end before any writing starts, so no cursor stays open over the
        // tables that the batches change.
        auto q = NewQuery(sql);
        SetParamInt(*q, QStringLiteral("id_firma"), ACompanyId);
        // These suffixes match the :od and :do pairs in the SQL above; a new date range there
        // needs its suffix here.
        for (const char* suffix : {"", "2", "3", "7", "8", "9"}) {
            SetParamDateTime(*q, QStringLiteral("od") + QLatin1String(suffix), first);
            SetParamDateTime(*q, QStringLiteral("do") + QLatin1String(suffix), lastEnd);
        }
        SetParamDateTime(*q, QStringLiteral("od4"), first);
        SetParamDateTime(*q, QStringLiteral("do5"), lastEnd);
        SetParamDateTime(*q, QStringLiteral("do6"), lastEnd);
        SetParamDateTime(*q, QStringLiteral("mk_od"), cashStart);
        // Dates count in days. For August 2026 the limit is 2026-02-02, whose 180th day is
        // 2026-08-01; an earlier supply reached its 180th day before this month.
        SetParamDateTime(*q, QStringLiteral("mk_180"), first - 180);
        SetParamInt(*q, QStringLiteral("rok"), AYear);
        SetParamInt(*q, QStringLiteral("miesiac"), AMonth);
        for (q->Open(); !q->Eof(); q->Next())
            ids.push_back(q->Fields(0).AsInteger());
    }
    // One commit a batch, each invoice written whole or not at all (a savepoint of its own): an invoice the
    // register refuses is reported and the batch goes on without it. A locked month or a failure of the
    // database ends the import; the batches committed before it stay.
    constexpr size_t kInvoicesPerCommit = 500;
    // With 1200 invoices the batches are 0 to 499, 500 to 999 and 1000 to 1199; the minimum above
    // the last full batch keeps the index inside the list.
    for (size_t from = 0; from < ids.size(); from += kInvoicesPerCommit) {
        const size_t to = std::min(ids.size(), from + kInvoicesPerCommit);
        InTransaction([&] {
            // Placed inside the transaction, so the remembered locks live exactly as long as the
            // batch that read them.
            TVatImportBatchScope batch(*this);
            for (size_t i = from; i < to; ++i) {
                // Sizes, not a copy: a copy would make each append below copy the lists.
                const int added = result.Added, updated = result.Updated, removed = result.Removed;
                const qsizetype skipped = result.Skipped.size(), warnings = result.Warnings.size();
                try {
                    RunInSavepoint(*FConnection, [&] { ImportSalesInvoiceInMonth(ACompanyId, ids[i], AYear, AMonth, result); });
                } catch (const EVatRegisterLocked&) {
                    // Leaves the transaction as an exception, so the current batch is not
                    // committed.
                    throw;
                } catch (const EVatRegisterError& e) {
                    // The savepoint undoes the database but not the result object, so counts and
                    // lists are put back by hand. The lists only grow during an invoice, which
                    // makes cutting them to their former length enough. The invoice then appears
                    // once, under the skipped ones.
                    result.Added = added;
                    result.Updated = updated;
                    result.Removed = removed;
                    result.Skipped.resize(skipped);
                    result.Warnings.resize(warnings);
                    result.Skipped << Format(QStringLiteral("%s - %s"), InvoiceNumberText(ids[i]), e.Message());
                }
            }
        });
    }
    return result;
}

// Brings one invoice's entry in one month up to date, and can be repeated without creating a
// second entry. Ordinary invoices and corrections go in whole in the month of their date; a
// cash-method invoice gets the part of its amounts that became due within the month. The caller
// makes sure the month is open.
void TVatRegisterRepository::ImportSalesInvoiceInMonth(qint32 ACompanyId, qint32 AInvoiceId, qint32 AYear, qint32 AMonth,
                                                       TVatRegisterImportResult& AResult)
{
    TVatRegisterEntry entry;
    QString skip;
    TSalesEntryFacts facts;
    const bool built = BuildSalesEntry(ACompanyId, AInvoiceId, entry, skip, facts);

    // The month's entry of the invoice: its id and the note typed by the user, which is kept.
    auto findExisting = [&](qint32& AId, QString& ANotes) {
        // At most one row can match, thanks to the unique index on invoice, year and month.
        auto q = PooledQuery(QStringLiteral("SELECT id, uwagi FROM rejestr_vat WHERE id_faktura = :id_faktura AND rok = :rok AND "
                                            "miesiac = :miesiac"));
        SetParamInt(*q, QStringLiteral("id_faktura"), AInvoiceId);
        SetParamInt(*q, QStringLiteral("rok"), AYear);
        SetParamInt(*q, QStringLiteral("miesiac"), AMonth);
        q->Open();
        AId = q->Eof() ? 0 : q->Fields(0).AsInteger();
        ANotes = q->Eof() ? QString() : q->Fields(1).AsString();
        return AId != 0;
    };
    // Works on the entry as it stands when called, so the month and the amounts must be final by
    // then. The freshly built entry carries no note, and saving it without copying the old one
    // would wipe out what the user typed.
    auto save = [&] {
        qint32 existingId = 0;
        QString notes;
        if (findExisting(existingId, notes)) {
            entry.Id = existingId;
            entry.Notes = notes;
            Save(entry);
            ++AResult.Updated;
        } else {
            entry.Id = 0;
            Save(entry);
            ++AResult.Added;
        }
    };

    if (!facts.CashMethod || facts.Correction) {
        // The month is compared before the build result, so an invoice that could not be built is
        // reported in its own month and not in each month that had it as a candidate.
        if (entry.Year != AYear || entry.Month != AMonth)
            return;
        if (built)
            save();
        else
            AResult.Skipped << skip;
        return;
    }

    TVatCashInvoice inv;
    if (!FindCashInvoice(AInvoiceId, inv))
        return;
    const TDateTime first = SalesMonthStart(AYear, AMonth);
    const TDateTime last = SalesNextMonth(first) - 1;
    const TDateTime supply = inv.SupplyDate();
    // The amount due up to the day before the month and up to its last day; the difference is what
    // this month adds. Both are worked out twice, for a buyer who is an active VAT payer and for
    // one who is not, because the status may be unknown. If 615.00 was due before and 1230.00 is
    // due now, the month takes the step from one to the other.
    const Currency payerBefore = CashMethodDueGross(inv.Payments, inv.Gross, supply, true, first - 1);
    const Currency payerNow = CashMethodDueGross(inv.Payments, inv.Gross, supply, true, last);
    const Currency otherBefore = CashMethodDueGross(inv.Payments, inv.Gross, supply, false, first - 1);
    const Currency otherNow = CashMethodDueGross(inv.Payments, inv.Gross, supply, false, last);
    Currency before = otherBefore, now = otherNow;
    // The buyer's status is looked into only when the two calculations differ; otherwise it cannot
    // change the entry and the query is spared.
    if (payerBefore != otherBefore || payerNow != otherNow) {
        if (!inv.BuyerStatus.IsKnown()) {
            if (FBuyerStatusChecker) {
                try {
                    // A failed query leaves the status unknown and becomes a warning; the entry is
                    // still made, with the figures for a buyer who is not a payer.
                    inv.BuyerStatus = AskBuyerStatus(AInvoiceId, QStringLiteral("program"));
                } catch (const EVatRegisterError& e) {
                    AResult.Warnings << Format(QStringLiteral("%s - %s Ujęto jak dla nabywcy niebędącego czynnym podatnikiem VAT (najpóźniej "
                                                              "180. dzień od dostawy); sprawdź lub potwierdź status w oknie zapłat."),
                                               inv.Number, e.Message());
                }
            } else {
                AResult.Warnings << Format(QStringLiteral("%s - status VAT nabywcy nieustalony (brak sprawdzenia w Wykazie podatników VAT); "
                                                          "ujęto jak dla nabywcy niebędącego czynnym podatnikiem VAT (najpóźniej 180. dzień "
                                                          "od dostawy) - sprawdź lub potwierdź status w oknie zapłat."),
                                           inv.Number);
            }
        }
        // The figures for a non-payer are the default, and a status known to be that of a payer
        // switches to the others.
        if (inv.BuyerIsVatPayer()) {
            before = payerBefore;
            now = payerNow;
        }
    }
    auto removeStale = [&] {
        qint32 existingId = 0;
        QString notes;
        if (findExisting(existingId, notes)) {
            Delete(existingId);
            ++AResult.Removed;
        }
    };
    // Nothing became due in this month, so an entry left by an earlier calculation, say before a
    // payment was moved, has to go. This comes before the build check, so it happens even for an
    // invoice that cannot be built now.
    if (before == now) {
        removeStale();
        return;
    }
    if (!built) {
        AResult.Skipped << skip;
        return;
    }
    if (facts.Gross <= Currency())
        return;
    // Replaces the month derived from the delivery date, and the full amounts with the month's
    // share.
    entry.Year = AYear;
    entry.Month = AMonth;
    entry.Amounts = CashMethodPeriodAmounts(entry.Amounts, facts.Gross, before, now);
    // A share that rounds to nothing leaves no entry, not even one from an earlier calculation.
    if (entry.Amounts.IsEmpty()) {
        removeStale();
        return;
    }

    // Entries in closed months that the cash method would not put there.
    {
        struct TClosedMonth {
            int Year, Month;
        };
        std::vector<TClosedMonth> months;
        // The months are gathered before the locks are queried, so the loop below does not depend
        // on this cursor.
        auto q = NewQuery(QStringLiteral("SELECT DISTINCT rok, miesiac FROM rejestr_vat WHERE id_faktura = :id AND rodzaj = 1"));
        SetParamInt(*q, QStringLiteral("id"), AInvoiceId);
        for (q->Open(); !q->Eof(); q->Next())
            months.push_back({q->Fields(0).AsInteger(), q->Fields(1).AsInteger()});
        for (const TClosedMonth& c : months) {
            if (c.Year == AYear && c.Month == AMonth)
                continue;
            const TVatPeriodLock lock = PeriodLock(ACompanyId, c.Year, c.Month);
            // Open months need no warning: importing them again corrects or removes the entry.
            if (lock == TVatPeriodLock::vplOpen)
                continue;
            const TDateTime cFirst = SalesMonthStart(c.Year, c.Month);
            const TDateTime cLast = SalesNextMonth(cFirst) - 1;
            // A closed month is justified if the due amount rises in it under either buyer status,
            // as the status may have been different when it was closed. Take an invoice entered
            // whole in March, with March closed and the payment made in May: March shows no rise
            // either way, so its tax may be counted twice and the user is warned.
            const bool payerRises = CashMethodDueGross(inv.Payments, inv.Gross, supply, true, cLast)
                                    != CashMethodDueGross(inv.Payments, inv.Gross, supply, true, cFirst - 1);
            const bool otherRises = CashMethodDueGross(inv.Payments, inv.Gross, supply, false, cLast)
                                    != CashMethodDueGross(inv.Payments, inv.Gross, supply, false, cFirst - 1);
            if (payerRises || otherRises)
                continue;
            const QString advice = lock == TVatPeriodLock::vplAccepted ? QStringLiteral("otwórz ten okres do korekty i")
                                                                        : QStringLiteral("po odrzuceniu pliku albo otwarciu okresu do korekty (po UPO)");
            const QString text = Format(QStringLiteral("%s - wpis faktury w zamkniętym okresie %.2d.%d (%s) nie wynika z metody kasowej (VAT w "
                                                       "okresach zapłat) - możliwe podwójne ujęcie podatku; %s wczytaj w nim faktury ponownie."),
                                        inv.Number, c.Month, c.Year, LockReason(lock), advice);
            // RefreshCashInvoice runs this for several months with one result, and the text does
            // not name the month being calculated, so it would otherwise repeat.
            if (!AResult.Warnings.contains(text))
                AResult.Warnings << text;
        }
    }
    // The warning does not hold the entry back; the user decides about the closed month.
    save();
}

// Recalculates every open month that a cash-method invoice can touch, from its supply to the last
// month with a deadline, payment or entry. For an invoice outside the cash method the result is
// empty and nothing changes.
TVatRegisterImportResult TVatRegisterRepository::RefreshCashInvoice(qint32 AInvoiceId)
{
    TVatRegisterImportResult result;
    TVatSettingsCacheScope cache(*this);
    TVatCashInvoice inv;
    if (!FindCashInvoice(AInvoiceId, inv))
        return result;
    // Months before February 2026 are not recalculated: a supply of 2025-12-10 starts the loop at
    // 2026-02.
    const TDateTime floor = EncodeDate(2026, 2, 1);
    TDateTime firstMonth = MonthFirstDay(inv.SupplyDate());
    if (firstMonth < floor)
        firstMonth = floor;
    int outside = 0;
    {
        auto q = NewQuery(QStringLiteral("SELECT spoza_programu FROM faktura WHERE id = :id"));
        SetParamInt(*q, QStringLiteral("id"), AInvoiceId);
        q->Open();
        outside = q->Eof() ? 0 : q->Fields(0).AsInteger();
    }
    // Invoices marked 1 count only from the company's transition day. Without such a day there is
    // nothing to recalculate; with 2026-04-15 and an earlier supply the loop starts in April.
    if (outside == 1) {
        const TDateTime transition = TransitionDate(inv.CompanyId);
        if (transition == 0)
            return result;
        if (transition > firstMonth)
            firstMonth = MonthFirstDay(transition);
    }
    // The range is first capped at the current month and then extended by payments and entries,
    // and this order matters. With a deadline in September and today in June it ends in June, but
    // a payment dated July moves it to July. Capping last would cut that payment off.
    TDateTime lastMonth = MonthFirstDay(CashMethodDeadline(inv.SupplyDate()));
    const TDateTime currentMonth = MonthFirstDay(Date());
    if (lastMonth > currentMonth)
        lastMonth = currentMonth;
    for (const TVatInvoicePayment& p : inv.Payments)
        if (MonthFirstDay(p.PaymentDate) > lastMonth)
            lastMonth = MonthFirstDay(p.PaymentDate);
    {
        // Entries later than all this are included so that ones which no longer apply get removed.
        auto q = NewQuery(QStringLiteral("SELECT rok, miesiac FROM rejestr_vat WHERE id_faktura = :id"));
        SetParamInt(*q, QStringLiteral("id"), AInvoiceId);
        for (q->Open(); !q->Eof(); q->Next()) {
            const TDateTime m = SalesMonthStart(q->Fields(0).AsInteger(), q->Fields(1).AsInteger());
            if (m > lastMonth)
                lastMonth = m;
        }
    }
    for (TDateTime m = firstMonth; m <= lastMonth; m = SalesNextMonth(m)) {
        int y = 0, mm = 0, d = 0;
        DecodeDate(m, y, mm, d);
        // Closed months are passed over instead of raising an error, so the open ones are still
        // brought up to date.
        if (!IsPeriodLocked(inv.CompanyId, y, mm))
            ImportSalesInvoiceInMonth(inv.CompanyId, AInvoiceId, y, mm, result);
    }
    return result;
}

namespace {

struct TVatCausedWrite {
    int& Depth;
    // A counter rather than a flag, so that the end of an inner scope does not cancel an outer
    // one.
    explicit TVatCausedWrite(int& ADepth) : Depth(ADepth) { ++Depth; }
    ~TVatCausedWrite() { --Depth; }
    TVatCausedWrite(const TVatCausedWrite&) = delete;
    TVatCausedWrite& operator=(const TVatCausedWrite&) = delete;
};

} // namespace

TVatRegisterImportResult TVatRegisterRepository::RefreshCashInvoiceFor(qint32 AInvoiceId, const QString& AFunction, TUserPermissions ARights)
{
    // The right is tested for the function the user is working in, such as recording a payment.
    // The message names editing when that is among the requested rights, and adding otherwise.
    RequireSessionRight(AFunction, ARights, NoPermissionMessage(ARights.Contains(upEdit) ? upEdit : upAdd));
    // The payment and the register entries must be committed or rolled back together, so the
    // caller has to have a transaction open.
    if (!FConnection->InTransaction())
        throw EVatRegisterError(QStringLiteral("Ewidencję VAT po zmianie zapłat przelicza się w transakcji zapisu zapłaty."));
    const TVatCausedWrite caused(FCausedWrites);
    // Errors pass on to the caller here, unlike in RecalculateCashInvoice, so a failure can undo
    // the payment too.
    return RefreshCashInvoice(AInvoiceId);
}

void TVatRegisterRepository::RecalculateCashInvoiceCaused(qint32 AInvoiceId)
{
    const TVatCausedWrite caused(FCausedWrites);
    RecalculateCashInvoice(AInvoiceId);
}

void TVatRegisterRepository::RecalculateCashInvoice(qint32 AInvoiceId)
{
    // Emptied first, so that after a failure the result holds the warning alone and nothing from
    // an earlier invoice. Errors of other types are not caught.
    FLastRefresh = TVatRegisterImportResult();
    try {
        FLastRefresh = RefreshCashInvoice(AInvoiceId);
    } catch (const EVatRegisterError& e) {
        // The payment or status change that started it stays.
        FLastRefresh.Warnings << QStringLiteral("Ewidencja VAT nie została przeliczona: ") + e.Message();
    }
}

// ---- statement pool ---------------------------------------------------------------------------------------

TVatPooledQuery::TVatPooledQuery(TDbQuery* APooled, std::unique_ptr<TDbQuery> AOwn)
    : FQuery(APooled ? APooled : AOwn.get()), FOwn(std::move(AOwn))
{
}

TVatPooledQuery::~TVatPooledQuery()
{
    // Closing ends the cursor but keeps a pooled statement ready for the next use; a query of its
    // own is freed with this object.
    if (FQuery)
        FQuery->Close();
}

void TVatRegisterRepository::BeginStatementPool() { ++FStatementPoolDepth; }

void TVatRegisterRepository::EndStatementPool()
{
    // The first test tolerates an end without a beginning. The recent list goes first because it
    // holds plain pointers to queries that the pool owns.
    if (FStatementPoolDepth > 0 && --FStatementPoolDepth == 0) {
        FRecentPooled.clear();
        FStatementPool.clear();
    }
}

// Within a pool scope the same text yields the same query object, so two results of one text must
// not be in use at once: opening the second would disturb the first. Close or leave the scope of
// one before asking again.
TVatPooledQuery TVatRegisterRepository::PooledQuery(const QString& ASql)
{
    // Outside a scope the caller gets a query of its own, freed with the returned object.
    if (FStatementPoolDepth == 0)
        return TVatPooledQuery(nullptr, NewQuery(ASql));
    // Most texts are literals: the statements last asked for are found by the address of their text (held
    // here, so the address cannot pass to another text) before the pool compares texts.
    for (const auto& [sql, query] : FRecentPooled)
        if (sql.constData() == ASql.constData() && sql.size() == ASql.size())
            return TVatPooledQuery(query, nullptr);
    std::unique_ptr<TDbQuery>& slot = FStatementPool[ASql];
    // The pool owns the query through a pointer, so its address stays valid when the pool grows.
    if (!slot)
        slot = NewQuery(ASql);
    constexpr size_t recentMax = 16;
    // The oldest of the 16 is dropped from the quick list only; it stays in the pool and is found
    // again by its text.
    if (FRecentPooled.size() == recentMax)
        FRecentPooled.erase(FRecentPooled.begin());
    FRecentPooled.emplace_back(ASql, slot.get());
    return TVatPooledQuery(slot.get(), nullptr);
}
