/*
 * Finds liabilities not fully paid by their deadline and works out how much cost to take out and
 * how much later payments bring back. Compute does the main work: it loads settlements, clearings,
 * origins and cost postings for the company, follows each settlement through its successors and
 * splits the clearings at the deadline. GetItems and GetUnpaidSince return its list for different
 * date conditions, while GetCorrections turns it into dated increases and decreases. Nothing is
 * cached, so each call reads the database again.
 */
#include "ledger/cit/uKrUnpaidLiabilities.h"

#include "db/uDbParams.h"
#include "ledger/core/uKrRepository.h"
#include "platform/data/DbRow.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Format.h"

#include <QHash>
#include <algorithm>

namespace {

// Drops the time so that comparisons work on whole days; 0 stays the mark for no date.
TDateTime UnpaidDay(TDateTime AValue) { return AValue == 0 ? 0 : DateOf(AValue); }

QString UnpaidDayText(TDateTime AValue) { return ToQDate(AValue).toString(QStringLiteral("yyyy-MM-dd")); }

// A proportion whose part equals the whole is the amount itself, unrounded.
Currency UnpaidShareOrWhole(Currency AAmount, Currency APart, Currency AWhole)
{
    return APart == AWhole ? AAmount : TKrUnpaidLiabilities::ShareOf(AAmount, APart, AWhole);
}

// Net sums for one document. CapitalGains is a part of Cost, not an addition to it.
struct TUnpaidDocumentCost {
    Currency Cost;
    Currency CapitalGains;
};

} // namespace

TKrUnpaidLiabilities::TKrUnpaidLiabilities(TKrSettlementRepository* ASettlements) : FSettlements(ASettlements)
{
    if (!ASettlements)
        throw EArgumentNilException(QStringLiteral("Zobowiązania z art. 15b wymagają repozytorium rozrachunków."));
}

// Plain calendar days from the due date; weekends and holidays do not move the deadline.
TDateTime TKrUnpaidLiabilities::DeadlineOf(TDateTime ADueDate) { return DateOf(ADueDate) + KrArt15bDeadlineDays; }

Currency TKrUnpaidLiabilities::ShareOf(Currency AAmount, Currency APart, Currency AWhole)
{
    // Multiplies before dividing, because a ratio rounded first would spoil the result.
    // ShareOf(100, 30, 120) forms 3000 and then 25. AWhole must not be zero.
    const Currency product = Currency::MulDiv(AAmount, APart.Raw(), Currency::Scale, TRoundingMode::HalfEven);
    return RoundAmount(Currency::MulDiv(product, Currency::Scale, AWhole.Raw(), TRoundingMode::HalfEven));
}

QString TKrUnpaidLiabilities::ClearingsSql()
{
    // Date order matters: Compute restores cost cumulatively while it walks a settlement's late
    // clearings.
    return QStringLiteral("SELECT c.id_kr_rozrachunek, c.data, c.kwota, c.kwota_waluta FROM kr_rozliczenie c "
                          "JOIN kr_rozrachunek r ON r.id = c.id_kr_rozrachunek "
                          "WHERE r.id_firma = :id_firma AND r.strona = :strona AND c.wycena = :wycena ORDER BY c.data, c.id");
}

QString TKrUnpaidLiabilities::OriginsSql()
{
    return QStringLiteral("SELECT r.id, d.zrodlo, d.id_zrodla FROM kr_rozrachunek r JOIN kr_dokument d ON d.id = r.id_kr_dokument "
                          "WHERE r.id_firma = :id_firma AND r.strona = :strona");
}

QString TKrUnpaidLiabilities::CostsSql()
{
    // The document is matched by IN rather than a join, since a document with two liabilities
    // would otherwise return its cost rows twice and double the cost.
    return QStringLiteral("SELECT z.id_kr_dokument, z.strona, z.kwota, k.zrodlo_przychodow FROM kr_zapis z "
                          "JOIN kr_konto k ON k.id = z.id_kr_konto WHERE k.kategoria_podatkowa = :kategoria "
                          "AND z.id_kr_dokument IN (SELECT r.id_kr_dokument FROM kr_rozrachunek r "
                          "WHERE r.id_firma = :id_firma AND r.strona = :strona)");
}

TKrUnpaidLiabilityList TKrUnpaidLiabilities::GetItems(qint32 ACompanyId, TDateTime AAsOf)
{
    const TDateTime asOf = DateOf(AAsOf);
    TKrUnpaidLiabilityList result;
    for (TKrUnpaidLiability& l : Compute(ACompanyId, asOf, 0))
        if (UnpaidDay(l.CorrectionDate) <= asOf)
            result.append(std::move(l));
    return result;
}

TKrUnpaidLiabilityList TKrUnpaidLiabilities::GetUnpaidSince(qint32 ACompanyId, TDateTime ADateFrom, TDateTime ADateTo)
{
    // The dates are swapped on purpose: Compute takes the closing day first and the start second.
    // Items fully paid before the start are left out, those still open at the start remain.
    return Compute(ACompanyId, ADateTo, ADateFrom);
}

TKrUnpaidCorrections TKrUnpaidLiabilities::GetCorrections(qint32 ACompanyId, TDateTime ADateFrom, TDateTime ADateTo)
{
    const TDateTime from = DateOf(ADateFrom);
    const TDateTime to = DateOf(ADateTo);
    TKrUnpaidCorrections result;
    // Computed without a start date, so that payments of earlier periods still count in the
    // running sums; the date range is applied only to the finished entries.
    for (const TKrUnpaidLiability& l : Compute(ACompanyId, to, 0)) {
        if (l.CostAmount.IsZero())
            continue;
        const TDateTime correctionDay = UnpaidDay(l.CorrectionDate);
        auto add = [&](TDateTime ADay, bool AIncrease, Currency AAmount, const QString& ADescription) {
            TKrUnpaidCorrection c;
            c.Date = ADay;
            c.IsIncrease = AIncrease;
            c.Amount = AAmount;
            c.SettlementId = l.SettlementId;
            c.DocumentNumber = l.DocumentNumber;
            c.ContractorId = l.ContractorId;
            c.Description = ADescription;
            result.append(c);
        };
        // The decrease belongs to the one period that holds its correction day. If that day is 31
        // March, a query for April returns no decrease, only cost restored by April payments.
        if (!l.CostDecrease.IsZero() && correctionDay >= from && correctionDay <= to)
            add(correctionDay, false, l.CostDecrease,
                Format(QStringLiteral("Art. 15b: zobowiązanie %s (termin %s) nieuregulowane w ciągu %d dni - zmniejszenie kosztów"),
                       l.DocumentNumber, UnpaidDayText(l.DueDate), KrArt15bDeadlineDays));
        for (const TKrUnpaidPayment& p : l.Payments) {
            const TDateTime day = UnpaidDay(p.PaymentDate);
            if (p.CostIncrease.IsZero() || day < from || day > to || day < correctionDay)
                continue;
            add(day, true, p.CostIncrease,
                Format(QStringLiteral("Art. 15b: zapłata zobowiązania %s z dnia %s po upływie %d dni od terminu - zwiększenie kosztów"),
                       l.DocumentNumber, UnpaidDayText(day), KrArt15bDeadlineDays));
        }
    }
    // On the same day decreases come before increases, so cost is taken out before any is given
    // back; the settlement id then orders the rest.
    std::stable_sort(result.begin(), result.end(), [](const TKrUnpaidCorrection& A, const TKrUnpaidCorrection& B) {
        if (A.Date != B.Date)
            return A.Date < B.Date;
        if (A.IsIncrease != B.IsIncrease)
            return !A.IsIncrease;
        return A.SettlementId < B.SettlementId;
    });
    return result;
}

TKrUnpaidLiabilityList TKrUnpaidLiabilities::Compute(qint32 ACompanyId, TDateTime AAsOf, TDateTime AStart)
{
    TKrUnpaidLiabilityList result;
    // Without the settlement tables the answer is an empty list, not an error.
    if (!FSettlements->SchemaExists())
        return result;
    const TDateTime asOf = DateOf(AAsOf);
    // A zero start means no lower limit.
    const bool hasStart = AStart != 0;
    const TDateTime start = hasStart ? DateOf(AStart) : 0;

    TKrSettlementFilter filter;
    filter.Kind = kkfLiabilities;
    const TKrSettlements items = FSettlements->GetSettlements(ACompanyId, filter);
    if (items.isEmpty())
        return result;

    QHash<qint32, int> byId;
    QHash<qint32, qint32> successor;
    QHash<qint32, Currency> documentTotal;
    byId.reserve(items.size());
    for (int i = 0; i < items.size(); ++i) {
        const TKrSettlement& s = items.at(i);
        byId.insert(s.Id, i);
        // Only settlements without a predecessor add to the document total. If 1000 is posted and
        // its remaining 600 is carried into a new settlement, the total stays 1000 rather than
        // 1600.
        if (s.PreviousId != 0)
            successor.insert(s.PreviousId, s.Id);
        else
            documentTotal[s.DocumentId] += s.Amount;
    }

    TKrRepository& core = FSettlements->Journals().Core();
    const int creditSide = KrSideToDb(ksCredit);

    QHash<qint32, QList<TPart>> parts;
    {
        // Clearings, origins and costs are each read once for the whole company and grouped in
        // memory, which spares a query per liability.
        auto q = core.NewQuery(ClearingsSql());
        SetParamInt(*q, QStringLiteral("id_firma"), ACompanyId);
        SetParamInt(*q, QStringLiteral("strona"), creditSide);
        SetParamInt(*q, QStringLiteral("wycena"), 0);
        const TDbRow row(*q);
        for (q->Open(); !q->Eof(); q->Next())
            parts[row.Int("id_kr_rozrachunek")].append(
                {UnpaidDay(row.DateTime("data")), KrFieldAsCurrency(row.Field("kwota")), KrFieldAsCurrency(row.Field("kwota_waluta"))});
    }

    QHash<qint32, TOrigin> origins;
    {
        auto q = core.NewQuery(OriginsSql());
        SetParamInt(*q, QStringLiteral("id_firma"), ACompanyId);
        SetParamInt(*q, QStringLiteral("strona"), creditSide);
        const TDbRow row(*q);
        for (q->Open(); !q->Eof(); q->Next()) {
            const int code = row.Int("zrodlo");
            // Codes outside the known range are read as manual instead of being converted. A
            // source kind added after kskBusinessTrip needs this limit moved, or it will count as
            // manual.
            const bool known = code >= 0 && code <= static_cast<int>(kskBusinessTrip);
            origins.insert(row.Int("id"), {known ? KrSourceKindFromDb(code) : kskManual, row.Int("id_zrodla")});
        }
    }

    QHash<qint32, TUnpaidDocumentCost> costs;
    {
        auto q = core.NewQuery(CostsSql());
        SetParamInt(*q, QStringLiteral("kategoria"), KrTaxCategoryToDb(ktcDeductibleCost));
        SetParamInt(*q, QStringLiteral("id_firma"), ACompanyId);
        SetParamInt(*q, QStringLiteral("strona"), creditSide);
        const TDbRow row(*q);
        const int capitalGains = KrIncomeSourceToDb(kisCapitalGains);
        for (q->Open(); !q->Eof(); q->Next()) {
            const Currency amount = KrFieldAsCurrency(row.Field("kwota"));
            // Credits on cost accounts reduce the cost: debit 1000 and credit 200 leave 800.
            const Currency signedAmount = KrSideFromDb(row.Int("strona")) == ksDebit ? amount : -amount;
            TUnpaidDocumentCost& c = costs[row.Int("id_kr_dokument")];
            c.Cost += signedAmount;
            if (row.Int("zrodlo_przychodow") == capitalGains)
                c.CapitalGains += signedAmount;
        }
    }

    for (const TKrSettlement& item : items) {
        // A settlement whose predecessor is in the list is handled within that predecessor's
        // chain; handling it here as well would report the liability twice.
        if (item.PreviousId != 0 && byId.contains(item.PreviousId))
            continue;
        if (item.DueDate == 0 || item.Amount <= Currency())
            continue;
        const TDateTime deadline = DeadlineOf(item.DueDate);
        // The deadline day itself is included: an item is examined from that day on, and a payment
        // made on it is still in time.
        if (deadline > asOf)
            continue;

        QList<qint32> chain{item.Id};
        // The limit bounds the walk whatever the stored links contain.
        for (auto next = successor.constFind(item.Id); next != successor.cend() && chain.size() < KrArt15bChainLimit;
             next = successor.constFind(chain.last()))
            chain.append(next.value());

        // Currency items are measured in their own currency, so exchange differences cannot make a
        // settled debt look unpaid. The nonzero test also protects the division by base.
        const bool foreign = item.IsCurrency() && !item.CurrencyAmount.IsZero();
        const Currency base = foreign ? item.CurrencyAmount : item.Amount;
        // Converts at the liability's own ratio, not the payment's: with 4300 PLN for 1000 in
        // currency, a payment of 250 counts as 1075 PLN.
        auto inPln = [&](Currency ACounted) { return foreign ? ShareOf(item.Amount, ACounted, base) : ACounted; };

        Currency paidBeforeStart;
        Currency paidByDeadline;
        TKrUnpaidPayments early;
        QList<TPart> late;
        for (qint32 id : chain) {
            for (const TPart& p : parts.value(id)) {
                const Currency counted = foreign ? p.CurrencyAmount : p.Amount;
                // Negative clearings are kept, so a reversal lowers the paid sum again.
                if (counted.IsZero() || p.Date > asOf)
                    continue;
                // Counted apart from the deadline split below, so one payment can be in both sums.
                if (hasStart && p.Date < start)
                    paidBeforeStart += counted;
                if (p.Date <= deadline) {
                    paidByDeadline += counted;
                    early.append({p.Date, inPln(counted), Currency()});
                } else {
                    TPart l = p;
                    // From here on Amount holds the counted value, in the currency for foreign
                    // items, which the restoring loop relies on.
                    l.Amount = counted;
                    late.append(l);
                }
            }
        }
        const Currency unpaid = base - paidByDeadline;
        if (unpaid <= Currency() || (hasStart && paidBeforeStart >= base))
            continue;

        // The id and account come from the chain's last settlement, while dates, amounts and
        // document come from the first, where the debt arose.
        const TKrSettlement& last = items.at(byId.value(chain.last()));
        TKrUnpaidLiability l;
        l.SettlementId = last.Id;
        l.RootSettlementId = item.Id;
        l.DocumentId = item.DocumentId;
        l.ContractorId = item.ContractorId;
        l.DocumentNumber = item.DocumentNumber;
        l.DocumentDate = item.DocumentDate;
        l.PostingDate = item.PostingDate;
        l.DueDate = item.DueDate;
        const auto origin = origins.constFind(item.Id);
        if (origin != origins.cend()) {
            l.SourceKind = origin->Source;
            l.SourceId = origin->SourceId;
        }
        l.AccountNumber = last.AccountNumber;
        l.DeadlineDate = deadline;
        // Cost cannot be reduced before it is posted, so the later day wins: deadline 31 March and
        // posting on 10 April give 10 April.
        l.CorrectionDate = UnpaidDay(item.PostingDate) > deadline ? UnpaidDay(item.PostingDate) : deadline;
        l.CurrencyCode = foreign ? item.CurrencyCode.toUpper() : QString();
        l.Amount = item.Amount;
        l.CurrencyAmount = foreign ? item.CurrencyAmount : Currency();
        // The payment term runs from the document date, or from the posting date when there is
        // none.
        const TDateTime termFrom = item.DocumentDate != 0 ? item.DocumentDate : item.PostingDate;
        l.LongPaymentTerm = DateOf(item.DueDate) - UnpaidDay(termFrom) > KrArt15bDeadlineDays;

        const auto cost = costs.constFind(item.DocumentId);
        const Currency total = documentTotal.value(item.DocumentId);
        // A document's cost is spread over its liabilities by amount: cost 800 and a liability of
        // 410 out of 1230 give 266.67. A sole liability takes the cost unrounded.
        if (cost != costs.cend() && !cost->Cost.IsZero() && !total.IsZero())
            l.CostAmount = UnpaidShareOrWhole(cost->Cost, item.Amount, total);
        // The whole liability gets one income source, and capital gains needs more than half: 501
        // of 1000 qualifies, 500 does not.
        const bool capital = cost != costs.cend() && !cost->CapitalGains.IsZero()
                             && cost->CapitalGains.Abs() * 2 > cost->Cost.Abs();
        l.IncomeSource = capital ? kisCapitalGains : kisOperating;

        l.UnpaidAtDeadline = inPln(unpaid);
        // The unpaid fraction of the cost is taken out: cost 800 with 400 of 1000 unpaid gives
        // 320.
        l.CostDecrease = UnpaidShareOrWhole(l.CostAmount, unpaid, base);

        Currency paidLate;
        Currency restored;
        for (const TPart& p : late) {
            paidLate += p.Amount;
            // Capped at the unpaid amount, so overpaying restores no extra cost; a negative
            // clearing can lower the sum and give a negative increase.
            const Currency capped = std::clamp(paidLate, Currency(), unpaid);
            const Currency now = UnpaidShareOrWhole(l.CostDecrease, capped, unpaid);
            // Each payment gets the difference of cumulative shares, so rounding never
            // accumulates. A decrease of 100 repaid in three equal parts restores 33.33, 33.34 and
            // 33.33, exactly 100.
            const TKrUnpaidPayment payment{p.Date, inPln(p.Amount), now - restored};
            restored = now;
            l.PaidAfterDeadline += payment.Amount;
            l.Payments.append(payment);
        }
        l.CostIncreaseToDate = restored;

        // Payments made in time join the full history with a zero cost increase; the stable sort
        // keeps the joined order within a day.
        l.AllPayments = early + l.Payments;
        std::stable_sort(l.AllPayments.begin(), l.AllPayments.end(),
                         [](const TKrUnpaidPayment& A, const TKrUnpaidPayment& B) { return A.PaymentDate < B.PaymentDate; });
        result.append(std::move(l));
    }

    // Oldest deadline first, with the root id as tie-breaker so that the order does not vary
    // between calls.
    std::stable_sort(result.begin(), result.end(), [](const TKrUnpaidLiability& A, const TKrUnpaidLiability& B) {
        if (A.DeadlineDate != B.DeadlineDate)
            return A.DeadlineDate < B.DeadlineDate;
        return A.RootSettlementId < B.RootSettlementId;
    });
    return result;
}
