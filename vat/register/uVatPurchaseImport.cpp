// The purchase side of a month's VAT register from the approved purchase documents, the output VAT the
// company owes as the buyer, and the entries of one document for the windows and the corrections.

#include "db/uDbMigrations.h"
#include "db/uDbParams.h"
#include "platform/data/DbQuery.h"
#include "platform/rtl/Format.h"
#include "purchases/storage/uPurchaseRepository.h"
#include "vat/register/uVatRegisterRepository.h"

#include <QSet>

namespace {

TDateTime PurchaseMonthStart(int AYear, int AMonth) { return EncodeDate(AYear, AMonth, 1); }

// December is the only month that changes the year: 2024-12-01 gives 2025-01-01, while 2024-03-01
// gives 2024-04-01.
TDateTime PurchaseNextMonth(TDateTime AMonthStart)
{
    int y = 0, m = 0, d = 0;
    DecodeDate(AMonthStart, y, m, d);
    return m == 12 ? EncodeDate(y + 1, 1, 1) : EncodeDate(y, m + 1, 1);
}

// The kind is part of the key because one document can give two entries in a month, a purchase one
// and a sales one, and each must be kept or removed on its own.
QString PurchaseEntryKey(qint32 APurchaseId, TVatRegisterKind AKind)
{
    return Format(QStringLiteral("%d|%d"), APurchaseId, VatRegisterKindToDb(AKind));
}

// What was paid by the end of ADay, counted from the deduction month on: payments made earlier count in it.
Currency PaidUpTo(const TPurchaseInvoice& APurchase, const QList<TPurchasePayment>& APayments, TDateTime ADay)
{
    const auto [year, month] = APurchase.VatPeriod();
    // Before the deduction month nothing counts as paid. With a deduction month of March, 40 paid
    // in January and 60 in March, the end of February gives 0 and the end of March gives 100, so
    // March takes both payments.
    if (ADay < PurchaseMonthStart(year, month))
        return {};
    const TDateTime day = DateOf(ADay);
    Currency paid;
    for (const TPurchasePayment& p : APayments)
        if (DateOf(p.PaymentDate) <= day)
            paid += p.Amount;
    // The result stays between zero and the gross total: 130 paid on a document of 123 counts as
    // 123, and a negative sum of payments counts as zero.
    if (paid > APurchase.TotalGross)
        paid = APurchase.TotalGross;
    return paid < Currency() ? Currency() : paid;
}

void PurchaseCounterparty(TVatRegisterEntry& AEntry, const TPurchaseInvoice& APurchase)
{
    AEntry.Source = TVatRegisterSource::vrsPurchaseInvoice;
    AEntry.PurchaseInvoiceId = APurchase.Id;
    AEntry.DocumentNumber = APurchase.Number;
    AEntry.IssueDate = APurchase.IssueDate;
    AEntry.CounterpartyCountry = APurchase.SupplierCountry;
    AEntry.CounterpartyTaxId = APurchase.SupplierTaxId;
    AEntry.CounterpartyName = APurchase.SupplierName;
    AEntry.KsefMarker = APurchase.KsefMarker;
    AEntry.KsefNumber = APurchase.KsefNumber;
}

} // namespace

// Gives candidates only: documents issued by ADay with at least one payment by then, however old
// that payment is. BuildPurchaseEntries decides which of them were really paid further in the
// month. Unless the buyer itself uses the cash method, only documents marked 'MK' are looked at.
std::vector<qint32> TVatRegisterRepository::CashMethodPurchaseIds(qint32 ACompanyId, TDateTime ADay, bool ABuyerCashMethod)
{
    // Built from constants only; every value is a named parameter.
    QString sql = QStringLiteral("SELECT f.id FROM faktura_zakupu f WHERE f.id_firma = :id_firma AND f.stan = 2 AND ");
    if (!ABuyerCashMethod)
        sql += QStringLiteral("f.dokument = 'MK' AND ");
    sql += QStringLiteral("f.data_wystawienia <= :do AND EXISTS (SELECT 1 FROM faktura_zakupu_zaplata z WHERE z.id_faktura_zakupu = f.id "
                          "AND z.data_zaplaty <= :do2) ORDER BY f.data_wystawienia, f.id");
    auto q = NewQuery(sql);
    SetParamInt(*q, QStringLiteral("id_firma"), ACompanyId);
    // The bound reaches to about a second before midnight, so a row stored with a time of day on
    // ADay itself is still taken.
    SetParamDateTime(*q, QStringLiteral("do"), DateOf(ADay) + 0.99999);
    SetParamDateTime(*q, QStringLiteral("do2"), DateOf(ADay) + 0.99999);
    std::vector<qint32> ids;
    for (q->Open(); !q->Eof(); q->Next())
        ids.push_back(q->Fields(0).AsInteger());
    return ids;
}

// Collects the month's documents in three passes (output tax, ordinary deduction, cash method
// deduction) and turns them into unsaved entries, purchase entries first. A document without
// amounts gives no entry but a line in AResult.Skipped. Nothing is written to the database here.
TVatRegisterEntries TVatRegisterRepository::BuildPurchaseEntries(qint32 ACompanyId, qint32 AYear, qint32 AMonth, bool ABuyerCashMethod,
                                                                 qint32 APurchaseId, TVatRegisterImportResult& AResult)
{
    // An APurchaseId of zero lets the whole month through; another value narrows all three passes
    // to that one document.
    const auto passes = [APurchaseId](qint32 AId) { return APurchaseId == 0 || AId == APurchaseId; };
    const TDateTime first = PurchaseMonthStart(AYear, AMonth);
    // The last day of the month, as the day before the next month starts: for February 2024 it is
    // 2024-02-29.
    const TDateTime last = PurchaseNextMonth(first) - 1;
    TPurchaseRepository purchases(FConnection, ACompanyId);

    QList<TPurchaseInvoice> output;
    for (const TPurchaseInvoice& p : purchases.GetForOutputTaxPeriod(AYear, AMonth))
        if (passes(p.Id))
            output.append(p);

    struct TInputDocument {
        TPurchaseInvoice Purchase;
        TJpkAmounts Amounts;
    };
    std::vector<TInputDocument> input;
    // Cash method deductions are left to the pass below, which counts them by payments; taking
    // them here too would deduct the same tax twice.
    for (const TPurchaseInvoice& p : purchases.GetForVatPeriod(AYear, AMonth))
        if (passes(p.Id) && !p.IsCashMethodDeduction(ABuyerCashMethod))
            input.push_back({p, p.JpkInputAmounts()});
    for (qint32 id : CashMethodPurchaseIds(ACompanyId, last, ABuyerCashMethod)) {
        if (!passes(id))
            continue;
        TPurchaseInvoice p = purchases.Load(id);
        // A rejected document is no purchase of the company, as in the period queries.
        if (p.Rejected || p.PreviousProgram || !p.IsCashMethodDeduction(ABuyerCashMethod) || p.TotalGross <= Currency())
            continue;
        const QList<TPurchasePayment> payments = purchases.GetPayments(id);
        // The paid total on the day before the month and the one on its last day; their difference
        // is what this month may deduct.
        const Currency before = PaidUpTo(p, payments, first - 1);
        const Currency now = PaidUpTo(p, payments, last);
        // No progress in the month means no entry. This also covers a payment made after the gross
        // total was reached, since both totals are then capped at the same value.
        if (before == now)
            continue;
        // Both running totals are passed, not just their difference. For a gross of 1230 with 400
        // paid before and 1000 paid by now, the call gets 400 and 1000. It must come before the
        // next line, which moves the document away.
        const TJpkAmounts amounts = CashMethodPeriodAmounts(p.JpkInputAmounts(), p.TotalGross, before, now);
        input.push_back({std::move(p), amounts});
    }

    TVatRegisterEntries entries;
    for (const TInputDocument& d : input) {
        const TPurchaseInvoice& p = d.Purchase;
        if (d.Amounts.IsEmpty()) {
            AResult.Skipped << Format(QStringLiteral("%s (%s)"), p.Number, p.SupplierName)
                                   + QStringLiteral(" - brak podatku do odliczenia (np. stawka zw, odliczenie 0%)");
            continue;
        }
        TVatRegisterEntry e;
        InitVatRegisterEntry(e, ACompanyId, TVatRegisterKind::vrkPurchase, AYear, AMonth);
        PurchaseCounterparty(e, p);
        e.ReceiptDate = p.ReceiptDate;
        e.PurchaseDocument = p.Document;
        e.Import = p.Import;
        e.Amounts = d.Amounts;
        entries.push_back(e);
    }
    // The buyer's own output tax goes to the sales side. The same document may already have given
    // a purchase entry above, and both then carry the same purchase id.
    for (const TPurchaseInvoice& p : output) {
        const TJpkAmounts amounts = p.JpkOutputAmounts();
        if (amounts.IsEmpty()) {
            AResult.Skipped << Format(QStringLiteral("%s (%s) - brak podatku należnego (%s)"), p.Number, p.SupplierName,
                                      PurchaseTransactionText(p.Transaction));
            continue;
        }
        TVatRegisterEntry e;
        InitVatRegisterEntry(e, ACompanyId, TVatRegisterKind::vrkSales, AYear, AMonth);
        PurchaseCounterparty(e, p);
        // The delivery day is filled in only when it differs from the issue day; otherwise it
        // stays zero, which stands for no date.
        e.DeliveryDate = (p.PurchaseDate != 0 && DateOf(p.PurchaseDate) != DateOf(p.IssueDate)) ? p.PurchaseDate : 0;
        e.Amounts = amounts;
        entries.push_back(e);
    }
    return entries;
}

void TVatRegisterRepository::DoImportPurchases(TVatRegisterImportResult& AResult, qint32 ACompanyId, qint32 AYear, qint32 AMonth,
                                               bool ABuyerCashMethod, qint32 APurchaseId)
{
    // The result is emptied before the first check that can throw, so a refused import leaves no
    // counts of an earlier run in it.
    AResult = TVatRegisterImportResult();
    RequireOpenPeriod(ACompanyId, AYear, AMonth);
    // Without the purchase table the import ends here, and stored entries are not removed either.
    if (!TableExists(*FConnection, QStringLiteral("faktura_zakupu")))
        return;
    const TVatRegisterEntries entries = BuildPurchaseEntries(ACompanyId, AYear, AMonth, ABuyerCashMethod, APurchaseId, AResult);

    QSet<QString> kept;
    for (TVatRegisterEntry entry : entries) {
        const QString label = Format(QStringLiteral("%s (%s)"), entry.DocumentNumber, entry.CounterpartyName);
        TVatRegisterEntry existing;
        // The stored entry's id turns the save below into an update. Without it a second import of
        // the month would add the document again.
        const bool found = FindPurchaseEntry(entry.PurchaseInvoiceId, entry.Kind, AYear, AMonth, existing);
        if (found) {
            entry.Id = existing.Id;
            entry.Notes = existing.Notes; // a note typed by the user is kept
        }
        // An EVatRegisterError costs only this document, which is reported as skipped, and the
        // loop goes on. Exceptions outside that type end the import.
        try {
            Save(entry);
        } catch (const EVatRegisterError& e) {
            AResult.Skipped << label + QStringLiteral(" - ") + e.Message();
            continue;
        }
        // The key is noted only after the save has succeeded, since the removal below spares
        // exactly the keys in this set.
        kept.insert(PurchaseEntryKey(entry.PurchaseInvoiceId, entry.Kind));
        if (found)
            ++AResult.Updated;
        else
            ++AResult.Added;
    }

    // Entries of documents that no longer give one, or whose save failed above.
    struct TStoredKey {
        qint32 Id, PurchaseId;
        TVatRegisterKind Kind;
    };
    // The keys are read to the end and the query is closed before the first delete, so no rows are
    // removed under an open cursor.
    std::vector<TStoredKey> stored;
    {
        // Entries without a purchase document are not selected, so those typed by hand survive the
        // import.
        auto q = NewQuery(QStringLiteral("SELECT id, id_faktura_zakupu, rodzaj FROM rejestr_vat WHERE id_firma = :id_firma AND rok = :rok AND "
                                         "miesiac = :miesiac AND id_faktura_zakupu IS NOT NULL ORDER BY id"));
        SetParamInt(*q, QStringLiteral("id_firma"), ACompanyId);
        SetParamInt(*q, QStringLiteral("rok"), AYear);
        SetParamInt(*q, QStringLiteral("miesiac"), AMonth);
        for (q->Open(); !q->Eof(); q->Next())
            stored.push_back({q->Fields(0).AsInteger(), q->Fields(1).AsInteger(), VatRegisterKindFromDb(q->Fields(2).AsInteger())});
    }
    for (const TStoredKey& s : stored) {
        // An import of one document must not remove the entries of the others, which were not
        // built in this run and so are missing from the kept set.
        if (APurchaseId != 0 && s.PurchaseId != APurchaseId)
            continue;
        if (kept.contains(PurchaseEntryKey(s.PurchaseId, s.Kind)))
            continue;
        Delete(s.Id);
        ++AResult.Removed;
    }
}

TVatRegisterImportResult TVatRegisterRepository::ImportPurchaseInvoices(qint32 ACompanyId, qint32 AYear, qint32 AMonth, bool ABuyerCashMethod)
{
    TVatRegisterImportResult result;
    DoImportPurchases(result, ACompanyId, AYear, AMonth, ABuyerCashMethod, 0);
    return result;
}

TVatRegisterImportResult TVatRegisterRepository::ImportPurchaseDocument(qint32 ACompanyId, qint32 APurchaseId, qint32 AYear, qint32 AMonth,
                                                                        bool ABuyerCashMethod)
{
    // Zero would mean the whole month to DoImportPurchases, so it is refused before it gets there.
    if (APurchaseId == 0)
        throw EVatRegisterError(QStringLiteral("Wczytanie dokumentu zakupu do ewidencji VAT wymaga dokumentu."));
    TVatRegisterImportResult result;
    DoImportPurchases(result, ACompanyId, AYear, AMonth, ABuyerCashMethod, APurchaseId);
    return result;
}

TVatRegisterEntries TVatRegisterRepository::PurchaseDocumentEntries(qint32 ACompanyId, qint32 APurchaseId, qint32 AYear, qint32 AMonth,
                                                                    bool ABuyerCashMethod)
{
    // Builds what an import would store, without saving it and without asking whether the period
    // is locked.
    if (APurchaseId == 0 || !TableExists(*FConnection, QStringLiteral("faktura_zakupu")))
        return {};
    TVatRegisterImportResult dropped;
    return BuildPurchaseEntries(ACompanyId, AYear, AMonth, ABuyerCashMethod, APurchaseId, dropped);
}

bool TVatRegisterRepository::PurchaseCashMethod(qint32 ACompanyId, qint32 AYear, qint32 AMonth)
{
    TVatSettings settings;
    // The settings valid on the first day decide for the whole month. With no settings for that
    // day the answer is false.
    return CompanyData().FindVatAt(ACompanyId, PurchaseMonthStart(AYear, AMonth), settings) && settings.CashMethod;
}

TVatRegisterEntries TVatRegisterRepository::PurchaseEntries(qint32 ACompanyId, qint32 APurchaseId)
{
    TVatRegisterEntries entries;
    // Gives the document's stored entries of all months, in the order of their ids; a missing
    // register table simply means there are none.
    if (APurchaseId == 0 || !TableExists(*FConnection, QStringLiteral("rejestr_vat")))
        return entries;
    {
        auto q = NewQuery(QStringLiteral("SELECT id, ") + EntryColumns().join(QStringLiteral(", "))
                          + QStringLiteral(" FROM rejestr_vat WHERE id_firma = :id_firma AND id_faktura_zakupu = :id_faktura_zakupu ORDER BY id"));
        SetParamInt(*q, QStringLiteral("id_firma"), ACompanyId);
        SetParamInt(*q, QStringLiteral("id_faktura_zakupu"), APurchaseId);
        for (q->Open(); !q->Eof(); q->Next())
            entries.push_back(ReadEntry(*q));
    }
    // The amounts are attached in a second read, after the block above has closed the query over
    // the entries.
    LoadAmounts(entries);
    return entries;
}

bool TVatRegisterRepository::PurchaseLockedPeriod(qint32 ACompanyId, qint32 APurchaseId, qint32& AYear, qint32& AMonth, TVatPeriodLock& ALock)
{
    // With no locked month the caller gets false, zeros for the year and month, and an open lock.
    AYear = 0;
    AMonth = 0;
    ALock = TVatPeriodLock::vplOpen;
    // PeriodLock reads rejestr_vat_jpk, so that table must exist before it is called.
    if (APurchaseId == 0 || !TableExists(*FConnection, QStringLiteral("rejestr_vat"))
        || !TableExists(*FConnection, QStringLiteral("rejestr_vat_jpk")))
        return false;
    std::vector<std::pair<qint32, qint32>> months;
    {
        auto q = NewQuery(QStringLiteral("SELECT DISTINCT rok, miesiac FROM rejestr_vat WHERE id_firma = :id_firma AND id_faktura_zakupu = "
                                         ":id_faktura_zakupu ORDER BY rok, miesiac"));
        SetParamInt(*q, QStringLiteral("id_firma"), ACompanyId);
        SetParamInt(*q, QStringLiteral("id_faktura_zakupu"), APurchaseId);
        for (q->Open(); !q->Eof(); q->Next())
            months.emplace_back(q->Fields(0).AsInteger(), q->Fields(1).AsInteger());
    }
    // The months come in calendar order and the first locked one is reported: with entries in
    // March and May, both locked, the answer is March.
    for (const auto& [year, month] : months) {
        const TVatPeriodLock lock = PeriodLock(ACompanyId, year, month);
        if (lock != TVatPeriodLock::vplOpen) {
            AYear = year;
            AMonth = month;
            ALock = lock;
            return true;
        }
    }
    return false;
}

bool TVatRegisterRepository::PurchaseLockedPeriod(qint32 ACompanyId, qint32 APurchaseId, qint32& AYear, qint32& AMonth)
{
    TVatPeriodLock lock{};
    return PurchaseLockedPeriod(ACompanyId, APurchaseId, AYear, AMonth, lock);
}

TVatRegisterEntries TVatRegisterRepository::RemovePurchaseEntries(qint32 ACompanyId, qint32 APurchaseId)
{
    const TVatRegisterEntries entries = PurchaseEntries(ACompanyId, APurchaseId);
    // The deletes share one transaction, so a locked month among them throws and undoes those
    // already made. The entries were read beforehand and are returned as they were.
    if (!entries.empty())
        InTransaction([&] {
            for (const TVatRegisterEntry& e : entries)
                Delete(e.Id);
        });
    return entries;
}
