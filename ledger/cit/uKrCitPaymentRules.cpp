/*
 * Works out the automatic corrections of three rules that depend on payment: payroll paid late,
 * invoices unpaid 90 days after their deadline, and interest notes not yet settled. Each provider
 * asks its source for the records of the context's range, finds the days on which a record needs
 * correcting, and adds the corrections whose day the context contains. The methods keep nothing
 * between calls, so each record has to bring its own payment history: what happened before the
 * range is worked through again to reach the right amounts, without adding a correction for it.
 */
#include "ledger/cit/uKrCitPaymentRules.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"

#include <algorithm>

namespace {

TDateTime PaymentRulesMonthEnd(TDateTime ADate)
{
    const QDate d = ToQDate(DateOf(ADate));
    return DateTimeFromQDate(QDate(d.year(), d.month(), d.daysInMonth()));
}

bool PaymentRulesSameMonth(TDateTime A, TDateTime B)
{
    const QDate a = ToQDate(DateOf(A));
    const QDate b = ToQDate(DateOf(B));
    return a.year() == b.year() && a.month() == b.month();
}

// AAmount x APart / AWhole on the 128-bit product, to 0.0001 and then to the grosz; the part never above the whole.
Currency PaymentRulesShareOf(Currency AAmount, Currency APart, Currency AWhole)
{
    // A part above the whole counts as the whole: with a part of 1300 and a whole of 1230 an
    // amount of 615 stays 615. The callers pass a whole above zero, either the gross or what is
    // still unpaid, which the division needs.
    if (APart >= AWhole)
        return RoundAmount(AAmount);
    return RoundAmount(Currency::MulDiv(AAmount, APart.Raw(), AWhole.Raw(), TRoundingMode::HalfAwayFromZero));
}

} // namespace

// ---- Payroll ----

TKrCitPayrollProvider::TKrCitPayrollProvider(std::shared_ptr<IKrCitPayrollSource> ASource)
    : TKrCitSourceProvider(std::move(ASource), QStringLiteral("Korekty płac wymagają źródła danych płac."),
                           {QStringLiteral("PLACE"), QStringLiteral("Wynagrodzenia i składki wypłacone po terminie"), kaoPayroll,
                            QStringLiteral(
        "Wynagrodzenia (art. 15 ust. 4g ustawy o CIT) i składki ZUS płatnika z FP / FS i FGŚP (art. 15 ust. 4h) są "
        "kosztem w miesiącu, za który są należne, gdy wypłacono je w terminie; po terminie - w miesiącu wypłaty. "
        "Program zmniejsza koszty w miesiącu ujęcia w księgach i zwiększa je w miesiącu wypłaty po terminie; termin, "
        "który jeszcze nie minął, uznaje za dotrzymany. Dane z list płac i deklaracji ZUS (Pelvan i płace).")})
{
}

TDateTime TKrCitPayrollProvider::BookDate(const TKrCitPayrollItem& AItem)
{
    if (AItem.BookedDate != 0)
        return DateOf(AItem.BookedDate);
    // This is the same day TaxDate gives for a cost paid on time, so such a cost ends up in one
    // month on both sides and needs no correction.
    return PaymentRulesMonthEnd(AItem.AccrualMonth);
}

// Gives the day on which the cost counts for tax, or 0 while it counts in no month. With the
// deadline on the 10th, a payment on the 10th gives the end of the accrual month and one on the
// 12th gives the 12th. An unpaid cost still gives the accrual month while today is the 10th, and
// gives 0 from the 11th on.
TDateTime TKrCitPayrollProvider::TaxDate(const TKrCitPayrollItem& AItem, TDateTime AToday)
{
    const TDateTime due = DateOf(AItem.DueDate);
    if (AItem.PaidAt != 0 && DateOf(AItem.PaidAt) > due)
        return DateOf(AItem.PaidAt);
    if (AItem.PaidAt == 0 && due < DateOf(AToday))
        return 0;
    return PaymentRulesMonthEnd(AItem.AccrualMonth);
}

TKrCitAdjustments TKrCitPayrollProvider::GetAdjustments(const TKrCitProviderContext& AContext)
{
    TKrCitAdjustments result;
    const TKrCitPayrollItems items = FSource->GetPayrollItems(AContext.CompanyId, AContext.DateFrom(), AContext.DateTo);
    for (const TKrCitPayrollItem& item : items) {
        if (item.DueDate == 0 || item.AccrualMonth == 0 || item.Amount.IsZero())
            continue;
        const TDateTime book = BookDate(item);
        const TDateTime tax = TaxDate(item, AContext.Today);
        // A tax day of 0 is a marker and not a date, so it is kept out of the month comparison;
        // such a cost goes on to be taken out of its booking month.
        if (tax != 0 && PaymentRulesSameMonth(tax, book))
            continue;
        const bool inBook = AContext.Contains(book);
        const bool inTax = tax != 0 && AContext.Contains(tax);
        // Within one range the decrease and the increase would cancel out. March wages of 1000 due
        // on 31 March and paid on 5 April give a decrease of 1000 for a range from January to
        // March and nothing for January to April. December wages paid late in January give only
        // the increase in a range that starts in January.
        if (inBook && inTax)
            continue;
        const bool wages = item.Kind == kpiWages;
        const QString word = wages ? QStringLiteral("wynagrodzenie") : QStringLiteral("składki płatnika");
        const QString ground = wages ? QStringLiteral("art. 15 ust. 4g") : QStringLiteral("art. 15 ust. 4h");
        if (inBook) {
            const QString state = item.PaidAt != 0 ? Format(QStringLiteral("wypłacone %s po terminie %s"), DateText(item.PaidAt),
                                                            DateText(item.DueDate))
                                                   : Format(QStringLiteral("niewypłacone w terminie %s"), DateText(item.DueDate));
            AddCitProviderAdjustment(result, AContext, book, kcaCostDecrease, item.Amount,
                                     Format(QStringLiteral("%s (%s za %s) - %s; koszt w miesiącu wypłaty (%s)"), item.Description,
                                            word, MonthText(item.AccrualMonth), state, ground),
                                     item.IncomeSource);
        } else if (inTax) {
            AddCitProviderAdjustment(result, AContext, tax, kcaCostIncrease, item.Amount,
                                     Format(QStringLiteral("%s (%s za %s) - wypłacone %s po terminie %s; koszt w miesiącu wypłaty (%s)"),
                                            item.Description, word, MonthText(item.AccrualMonth), DateText(item.PaidAt),
                                            DateText(item.DueDate), ground),
                                     item.IncomeSource);
        }
    }
    return result;
}

// ---- Bad debt ----

TKrCitBadDebtProvider::TKrCitBadDebtProvider(std::shared_ptr<IKrCitUnpaidInvoiceSource> ASource)
    : TKrCitSourceProvider(std::move(ASource), QStringLiteral("Korekty z art. 15b wymagają źródła zobowiązań z faktur."),
                           {QStringLiteral("ART15B"), QStringLiteral("Faktury niezapłacone 90 dni po terminie (art. 15b)"), kaoBadDebt,
                            QStringLiteral(
        "Dłużnik zmniejsza koszty o kwotę z faktury zaliczoną do kosztów, gdy nie ureguluje jej w ciągu 90 dni od upływu "
        "terminu zapłaty - w miesiącu, w którym mija 90. dzień (art. 15b ust. 1 ustawy o CIT); koszt z lat ubiegłych - "
        "zwiększenie przychodów. Po zapłacie lub kompensacie koszty zwiększa się w miesiącu uregulowania (art. 15b ust. 4), "
        "proporcjonalnie przy zapłacie częściowej. Koszt, który faktura wnosi później - odpisy amortyzacyjne środka trwałego "
        "z niej nabytego i miesiące RMK z niej rozliczane - zmniejsza się w miesiącu 90. dnia o część ujętą do tego dnia, "
        "a dalej w miesiącu każdego odpisu i każdego miesiąca RMK, dopóki faktura pozostaje niezapłacona. Dane z "
        "rozrachunków ksiąg, kart środków trwałych i harmonogramów RMK.")})
{
}

// The 90th day after the deadline, or the cost's own day when that is later, since a cost cannot
// be taken back before it is charged. In a common year a deadline of 10 January gives 10 April,
// and a cost dated 20 April moves it to 20 April.
TDateTime TKrCitBadDebtProvider::ReductionDate(const TKrCitUnpaidInvoice& AInvoice)
{
    const TDateTime reduction = DateOf(AInvoice.DueDate) + 90;
    const TDateTime cost = DateOf(AInvoice.CostDate);
    return cost > reduction ? cost : reduction;
}

TKrCitAdjustments TKrCitBadDebtProvider::GetAdjustments(const TKrCitProviderContext& AContext)
{
    TKrCitAdjustments result;
    const TKrCitUnpaidInvoices invoices = FSource->GetUnpaidInvoices(AContext.CompanyId, AContext.DateFrom(), AContext.DateTo);
    const Currency zero;
    for (const TKrCitUnpaidInvoice& invoice : invoices) {
        // An invoice without a direct cost stays in when it has later costs, and for this reason
        // they are handled before the second test of CostAmount below.
        if (invoice.DueDate == 0 || invoice.Gross <= zero || (invoice.CostAmount <= zero && invoice.LaterCosts.isEmpty()))
            continue;
        const TDateTime reductionDay = ReductionDate(invoice);
        // Only a day past the end of the range ends the work here. A reduction day before the
        // range goes on, because payments and later costs inside the range may still need
        // corrections.
        if (reductionDay > DateOf(AContext.DateTo))
            continue;
        // Payments up to the reduction day lower the unpaid part here, and the loop over payments
        // below skips them, so none counts twice.
        const Currency unpaid = invoice.Gross - CitPaidUpTo(invoice.Payments, reductionDay);
        if (unpaid <= zero)
            continue;
        const QString label = Format(QStringLiteral("Faktura %s %s"), invoice.Number, invoice.ContractorName).trimmed();
        AddLaterCostAdjustments(result, AContext, invoice, reductionDay, unpaid, label);
        if (invoice.CostAmount <= zero)
            continue;
        // The cost is taken back in the proportion in which the gross is unpaid. With a gross of
        // 1230, a cost of 1000 and 615 unpaid, the reduction is 615 x 1000 / 1230 = 500.
        const Currency reduction = PaymentRulesShareOf(unpaid, invoice.CostAmount, invoice.Gross);
        if (AContext.Contains(reductionDay)) {
            // The start of the range is taken as the start of the tax year. Either kind of
            // correction raises the income by the same amount; the day of the cost only decides
            // whether it shows as lower costs or as higher revenue.
            const bool priorYear = AContext.DateFrom() > DateOf(invoice.CostDate);
            AddCitProviderAdjustment(
                result, AContext, reductionDay, priorYear ? kcaRevenueIncrease : kcaCostDecrease, reduction,
                Format(QStringLiteral("%s (termin %s): niezapłacone %s zł 90 dni po terminie - %s %s zł (art. 15b ust. 1)"), label,
                       DateText(invoice.DueDate), MoneyText(unpaid),
                       priorYear ? QStringLiteral("zwiększenie przychodów (koszt z lat ubiegłych)") : QStringLiteral("zmniejszenie kosztów"),
                       MoneyText(reduction)),
                invoice.IncomeSource);
        }
        // Each restoring step is the new level less the one before, so the last payment restores exactly.
        Currency settled;
        Currency restored;
        // Payments outside the range run through the loop as well, because settled and restored
        // must follow the whole history; only the adding depends on Contains. The order by date
        // matters, since each step builds on the one before.
        for (const TKrCitPayment& payment : SortedCitPayments(invoice.Payments)) {
            if (DateOf(payment.Date) <= reductionDay || payment.Amount <= zero)
                continue;
            if (settled >= unpaid)
                break;
            // An overpayment is capped at what is still open, so no more than the reduction can
            // come back.
            const Currency part = std::min(payment.Amount, unpaid - settled);
            settled += part;
            // Continuing the example of 500 taken back on 615 unpaid: a payment of 200 gives a
            // level of 200 x 1000 / 1230 = 162.60. A second one of 415 settles the rest, so the
            // level becomes 500 itself and the step is 337.40.
            const Currency level = settled == unpaid ? reduction : PaymentRulesShareOf(settled, invoice.CostAmount, invoice.Gross);
            if (AContext.Contains(payment.Date))
                AddCitProviderAdjustment(result, AContext, payment.Date, kcaCostIncrease, level - restored,
                                         Format(QStringLiteral("%s: zapłata %s zł %s po zmniejszeniu kosztów (art. 15b ust. 4)"), label,
                                                MoneyText(part), DateText(payment.Date)),
                                         invoice.IncomeSource);
            restored = level;
        }
    }
    return result;
}

// The write-offs and accrual months charged by the reduction day go with it, each one charged later while the
// invoice is unpaid goes in its own month at the unpaid share, and a payment brings back its share of what
// is taken back so far.
void TKrCitBadDebtProvider::AddLaterCostAdjustments(TKrCitAdjustments& AResult, const TKrCitProviderContext& AContext,
                                                    const TKrCitUnpaidInvoice& AInvoice, TDateTime AReductionDay, Currency AUnpaid,
                                                    const QString& ALabel)
{
    // One step after the reduction day: a cost charged then or, with Payment set, a payment.
    // Caption is filled for costs only.
    struct TEvent {
        TDateTime Day = 0;
        bool Payment = false;
        Currency Amount;
        QString Caption;
    };
    const Currency zero;
    const TDateTime from = DateOf(AContext.DateFrom());
    Currency byReductionDay;
    Currency byReductionDayPriorYears;
    QList<TEvent> events;
    for (const TKrCitLaterCost& cost : AInvoice.LaterCosts) {
        const TDateTime day = DateOf(cost.Date);
        if (cost.Amount <= zero || day > DateOf(AContext.DateTo))
            continue;
        // Costs after the reduction day become events to be worked through in order; the others
        // are summed, with those of earlier years apart because they come back as revenue. When
        // the reduction day itself lies before the range, all the summed costs fall into the
        // earlier years' sum, which then only feeds takenBack.
        if (day > AReductionDay)
            events.append({day, false, cost.Amount, cost.Caption});
        else if (day < from)
            byReductionDayPriorYears += cost.Amount;
        else
            byReductionDay += cost.Amount;
    }
    // With no later cost charged there is nothing to take back, and so nothing a payment could
    // restore.
    if (events.isEmpty() && byReductionDay.IsZero() && byReductionDayPriorYears.IsZero())
        return;
    // Payments after the end of the range get in as well, but they sort behind every cost kept
    // above, and Contains drops their corrections.
    for (const TKrCitPayment& payment : AInvoice.Payments)
        if (DateOf(payment.Date) > AReductionDay && payment.Amount > zero)
            events.append({DateOf(payment.Date), true, payment.Amount, {}});
    // A cost of a day is charged before that day's payment settles the invoice.
    std::stable_sort(events.begin(), events.end(),
                     [](const TEvent& A, const TEvent& B) { return A.Day != B.Day ? A.Day < B.Day : !A.Payment && B.Payment; });

    const Currency current = PaymentRulesShareOf(byReductionDay, AUnpaid, AInvoice.Gross);
    const Currency prior = PaymentRulesShareOf(byReductionDayPriorYears, AUnpaid, AInvoice.Gross);
    if (AContext.Contains(AReductionDay)) {
        const QString text = QStringLiteral("%s (termin %s): niezapłacone %s zł 90 dni po terminie - %s %s zł z odpisów amortyzacyjnych "
                                            "i rozliczeń międzyokresowych ujętych w kosztach do tego dnia (art. 15b ust. 1)");
        AddCitProviderAdjustment(AResult, AContext, AReductionDay, kcaCostDecrease, current,
                                 Format(text, ALabel, DateText(AInvoice.DueDate), MoneyText(AUnpaid), QStringLiteral("zmniejszenie kosztów"),
                                        MoneyText(current)),
                                 AInvoice.IncomeSource);
        AddCitProviderAdjustment(AResult, AContext, AReductionDay, kcaRevenueIncrease, prior,
                                 Format(text, ALabel, DateText(AInvoice.DueDate), MoneyText(AUnpaid),
                                        QStringLiteral("zwiększenie przychodów (koszt z lat ubiegłych)"), MoneyText(prior)),
                                 AInvoice.IncomeSource);
    }
    Currency unpaid = AUnpaid;
    // What payments can still restore, this year's and earlier years' costs together. Say 1230
    // gross is wholly unpaid and 100 was charged by the reduction day: takenBack is 100, and a
    // write-off of 50 makes it 150. A payment of 615 restores 75 and leaves 75. The next write-off
    // of 50 is taken back at half, 25, which makes 100, and the last payment of 615 restores all
    // 100.
    Currency takenBack = current + prior;
    for (const TEvent& e : events) {
        // Once the invoice is settled, costs charged later stay in full, so no further event
        // matters.
        if (unpaid <= zero)
            break;
        if (!e.Payment) {
            const Currency share = PaymentRulesShareOf(e.Amount, unpaid, AInvoice.Gross);
            // Counted even when the day lies outside the range, so that a payment inside it also
            // restores its share of earlier reductions.
            takenBack += share;
            if (AContext.Contains(e.Day))
                AddCitProviderAdjustment(AResult, AContext, e.Day, kcaCostDecrease, share,
                                         Format(QStringLiteral("%s: %s %s zł ujęte w kosztach przy niezapłaconych %s zł - zmniejszenie "
                                                               "kosztów %s zł (art. 15b ust. 1)"),
                                                ALabel, e.Caption, MoneyText(e.Amount), MoneyText(unpaid), MoneyText(share)),
                                         AInvoice.IncomeSource);
            continue;
        }
        const Currency part = std::min(e.Amount, unpaid);
        // The share is measured against what was unpaid before this payment, so unpaid may be
        // lowered only afterwards. The payment that closes the invoice takes the whole of
        // takenBack and leaves no rounding remainder.
        const Currency restored = part == unpaid ? takenBack : PaymentRulesShareOf(takenBack, part, unpaid);
        takenBack -= restored;
        unpaid -= part;
        if (AContext.Contains(e.Day))
            AddCitProviderAdjustment(AResult, AContext, e.Day, kcaCostIncrease, restored,
                                     Format(QStringLiteral("%s: zapłata %s zł %s - zwiększenie kosztów o %s zł z odpisów amortyzacyjnych "
                                                           "i rozliczeń międzyokresowych (art. 15b ust. 4)"),
                                            ALabel, MoneyText(part), DateText(e.Day), MoneyText(restored)),
                                     AInvoice.IncomeSource);
    }
}

// ---- Interest ----

TKrCitInterestProvider::TKrCitInterestProvider(std::shared_ptr<IKrCitInterestSource> ASource)
    : TKrCitSourceProvider(std::move(ASource), QStringLiteral("Korekty odsetek wymagają źródła not odsetkowych."),
                           {QStringLiteral("ODSETKI"), QStringLiteral("Odsetki naliczone, a nieotrzymane lub niezapłacone"), kaoInterest,
                            QStringLiteral(
        "Odsetki naliczone, a nieotrzymane nie są przychodem (art. 12 ust. 4 pkt 2 ustawy o CIT), a naliczone, a "
        "niezapłacone - kosztem (art. 16 ust. 1 pkt 11). Program zmniejsza przychody (koszty) o część noty odsetkowej "
        "ujętej w roku, której do końca okresu nie otrzymano (nie zapłacono), a nota z lat ubiegłych zapłacona w roku "
        "zwiększa przychody (koszty) w miesiącu zapłaty. Dane z rozrachunków not w księgach.")})
{
}

TKrCitAdjustments TKrCitInterestProvider::GetAdjustments(const TKrCitProviderContext& AContext)
{
    TKrCitAdjustments result;
    const TKrCitInterestItems notes = FSource->GetInterestNotes(AContext.CompanyId, AContext.DateFrom(), AContext.DateTo);
    const Currency zero;
    const TDateTime first = AContext.DateFrom();
    for (const TKrCitInterestItem& note : notes) {
        if (note.Amount <= zero || DateOf(note.BookedDate) > DateOf(AContext.DateTo))
            continue;
        const QString label = Format(QStringLiteral("Nota odsetkowa %s %s %s"),
                                     note.Received ? QStringLiteral("otrzymana") : QStringLiteral("wystawiona"), note.Number,
                                     note.ContractorName)
                                  .trimmed();
        if (AContext.Contains(note.BookedDate)) {
            // Payments count up to the end of the range, while the correction stays on the booking
            // day. A note of 100 booked in March with 40 paid in May gives 100 for a range ending
            // in April and 60 for one ending in May. The later range thus restates the figure, and
            // no separate increase is added for the payment.
            const Currency settled = std::min(CitPaidUpTo(note.Payments, AContext.DateTo), note.Amount);
            // Received speaks of the note and not of the money: interest on a received note is a
            // cost, and on an issued one it is revenue.
            if (note.Received)
                AddCitProviderAdjustment(result, AContext, note.BookedDate, kcaCostDecrease, note.Amount - settled,
                                         Format(QStringLiteral("%s: odsetki %s zł, zapłacono %s zł - niezapłacone nie są kosztem (art. 16 "
                                                               "ust. 1 pkt 11)"),
                                                label, MoneyText(note.Amount), MoneyText(settled)),
                                         note.IncomeSource);
            else
                AddCitProviderAdjustment(result, AContext, note.BookedDate, kcaRevenueDecrease, note.Amount - settled,
                                         Format(QStringLiteral("%s: odsetki %s zł, otrzymano %s zł - nieotrzymane nie są przychodem (art. "
                                                               "12 ust. 4 pkt 2)"),
                                                label, MoneyText(note.Amount), MoneyText(settled)),
                                         note.IncomeSource);
        } else if (DateOf(note.BookedDate) < first) {
            // What was paid by the day before the range belongs to earlier years and uses up the
            // note first. A note of 100 with 70 paid before the range and 50 paid in May gives an
            // increase of 30 in May, because the part is capped at what was still open.
            Currency settled = CitPaidUpTo(note.Payments, first - 1);
            for (const TKrCitPayment& payment : SortedCitPayments(note.Payments)) {
                if (!AContext.Contains(payment.Date) || payment.Amount <= zero || settled >= note.Amount)
                    continue;
                const Currency part = std::min(payment.Amount, note.Amount - settled);
                settled += part;
                AddCitProviderAdjustment(result, AContext, payment.Date, note.Received ? kcaCostIncrease : kcaRevenueIncrease, part,
                                         Format(QStringLiteral("%s (ujęta %s): %s %s zł %s"), label, DateText(note.BookedDate),
                                                note.Received ? QStringLiteral("zapłacono") : QStringLiteral("otrzymano"),
                                                MoneyText(part), DateText(payment.Date)),
                                         note.IncomeSource);
            }
        }
    }
    return result;
}
