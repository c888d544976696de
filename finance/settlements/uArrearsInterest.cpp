/*
 * Calculates interest on overdue debts, taking account of part payments and of rates that change
 * over time. CalculateArrearsInterest checks the request and then runs TArrearsRun::Debt on the
 * debts in order; Debt walks through the payments by date and has Stretch charge the days between
 * them, split where the rate changes. Rates and thresholds come from TArrearsRateTimeline, a list
 * kept sorted by code and day. The run writes straight into the result, and the first error ends
 * it and clears the partial rows. The remaining functions supply captions, indicator codes and
 * formatted texts, and a replaceable slot through which a calculator window is opened.
 */
#include "finance/settlements/uArrearsInterest.h"

#include "db/uAppDateText.h"
#include "finance/settlements/uLatePaymentInterest.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Rounding.h"
#include "refdata/calendar/uTaxCalendar.h"

#include <algorithm>
#include <cmath>

namespace {

// The whole part of a TDateTime is the day and the fraction is the time, so 46027.75 becomes
// 46027. Differences between such values are whole numbers of days.
TDateTime ArrearsDay(TDateTime ADay) { return std::floor(ADay); }

// Built once, on first use, so that amounts and rates read the same whatever the system's regional
// settings are.
const TFormatSettings& ArrearsFormatSettings()
{
    static const TFormatSettings settings = [] {
        TFormatSettings s;
        s.DecimalSeparator = u',';
        s.ThousandSeparator = u' ';
        return s;
    }();
    return settings;
}

// The texts of one interest kind, with Code as the key under which its rate is looked up in the
// timeline.
struct TArrearsKindRow {
    const char16_t* Caption;
    const char16_t* Name;
    const char16_t* Basis;
    const char16_t* Code;
};

// Indexed by the numeric value of TArrearsInterestKind, so the rows must stay in the order of the
// enum. The contract row carries the code of the maximum interest, because the timeline supplies
// only the cap; the agreed rate itself comes from the request.
const TArrearsKindRow ArrearsKindRows[ArrearsInterestKindCount] = {
    {u"Ustawowe za opóźnienie (art. 481 KC)", u"odsetki ustawowe za opóźnienie", u"art. 481 § 2 Kodeksu cywilnego", u"ODSETKI_ZA_OPOZNIENIE"},
    {u"W transakcjach handlowych", u"odsetki ustawowe za opóźnienie w transakcjach handlowych",
     u"art. 7 ust. 1 i art. 4 pkt 3 lit. b ustawy o przeciwdziałaniu nadmiernym opóźnieniom w transakcjach handlowych", u"ODSETKI_HANDLOWE"},
    {u"W transakcjach handlowych - dłużnik publiczny podmiot leczniczy",
     u"odsetki ustawowe za opóźnienie w transakcjach handlowych (dłużnik - publiczny podmiot leczniczy)",
     u"art. 7 ust. 1 i art. 4 pkt 3 lit. a ustawy o przeciwdziałaniu nadmiernym opóźnieniom w transakcjach handlowych",
     u"ODSETKI_HANDLOWE_LECZNICZE"},
    {u"Ustawowe kapitałowe (art. 359 KC)", u"odsetki ustawowe (kapitałowe)", u"art. 359 § 2 Kodeksu cywilnego", u"ODSETKI_USTAWOWE"},
    {u"Umowne (własna stopa)", u"odsetki umowne",
     u"umowa; nie więcej niż odsetki maksymalne za opóźnienie (art. 481 § 2¹ Kodeksu cywilnego)", u"ODSETKI_MAKSYMALNE_ZA_OPOZNIENIE"},
    {u"Za zwłokę od zaległości podatkowej", u"odsetki za zwłokę od zaległości podatkowej", u"art. 53 i 56 Ordynacji podatkowej",
     u"ODSETKI_PODATKOWE"},
    {u"Za zwłokę od składek ZUS", u"odsetki za zwłokę od składek ZUS",
     u"art. 23 ustawy o systemie ubezpieczeń społecznych w związku z art. 53 i 56 Ordynacji podatkowej", u"ODSETKI_PODATKOWE"},
};

bool ArrearsKindInRange(TArrearsInterestKind AKind) { return static_cast<int>(AKind) < ArrearsInterestKindCount; }

// Gives nullptr for a kind beyond the table, which the text functions below turn into an empty
// string.
const TArrearsKindRow* ArrearsKindRow(TArrearsInterestKind AKind)
{
    return ArrearsKindInRange(AKind) ? &ArrearsKindRows[static_cast<int>(AKind)] : nullptr;
}

QString ArrearsMissingValue(const QString& ACode, TDateTime ADay)
{
    return Format(QStringLiteral("Brak wartości wskaźnika „%s” obowiązującej w dniu %s - zaktualizuj wskaźniki albo wpisz wartość ręcznie "
                                 "w oknie „Wskaźniki”."),
                  IndicatorCaption(ACode), DateToText(ADay));
}

// Codes are normalised both when stored and when looked up, which is why the comparisons elsewhere
// can be exact and case-sensitive.
QString ArrearsCodeKey(const QString& ACode) { return ACode.trimmed().toUpper(); }

// Strict order by code, then by day. The comparison in TryValue must follow the same order, or its
// binary search would miss items.
bool ArrearsItemBefore(const TArrearsRateItem& A, const QString& ACode, TDateTime ADay)
{
    const int c = QString::compare(A.Code, ACode, Qt::CaseSensitive);
    return c < 0 || (c == 0 && A.ValidFrom < ADay);
}

// One calculation run: the result being built and the first error.
class TArrearsRun {
public:
    TArrearsRun(TArrearsInterestResult& AResult, const TArrearsRateTimeline& ATimeline) : R(AResult), FTimeline(ATimeline) {}

    // Keeps only the first error, so callers may go on checking and the user still sees the
    // earliest problem.
    void Fail(const QString& AError)
    {
        if (R.Error.isEmpty())
            R.Error = AError;
    }

    // Interest of the days F..T on principal P; false after an error.
    bool Stretch(int AIndex, TDateTime F, TDateTime T, Currency P, Currency& AInterest, QString& ANote, Currency& AWaived)
    {
        // Interest and note are reset here, but AWaived is not: it adds up over all the stretches
        // of a debt.
        AInterest = Currency();
        ANote.clear();
        // No principal left, an overpaid (negative) one or an empty span of days is not an error;
        // it just earns no interest.
        if (P <= Currency() || F > T)
            return true;
        const TArrearsInterestRequest& q = R.Request;
        const QString code = ArrearsRequestRateCode(q);
        // The span is cut at the days on which the rate changes. With F = day 10, T = day 40 and a
        // change on day 25, the parts are 10-24 and 25-40, which is 15 + 16 = 31 days.
        QList<TDateTime> starts{F};
        starts.append(FTimeline.ChangeDays(code, F, T));
        const bool taxLike = IsTaxArrearsKind(q.Kind);
        double exactSum = 0;
        Currency roundedSum;
        for (qsizetype k = 0; k < starts.size(); ++k) {
            const TDateTime from = starts.at(k);
            const TDateTime to = k + 1 < starts.size() ? starts.at(k + 1) - 1 : T;
            Currency rate;
            // The rate of the first day holds for the whole part, because a change of value would
            // have started a new one. A missing rate fails the whole calculation rather than
            // counting as zero.
            if (!TryGetArrearsRate(q, FTimeline, from, rate)) {
                Fail(ArrearsMissingValue(code, from));
                return false;
            }
            // Both end days earn interest, hence the added one.
            const int days = static_cast<int>(to - from) + 1;
            // A year counts as 365 days, leap years included, and the further 100 turns the
            // percentage into a fraction: 1000 at 10% for 73 days gives 1000 * 10 * 73 / 36500 =
            // 20.
            const double e = P.ToDouble() * rate.ToDouble() * days / 36500.0;
            TArrearsPeriod p;
            p.DebtIndex = AIndex;
            p.FromDate = from;
            p.ToDate = to;
            p.Days = days;
            p.Principal = P;
            p.Rate = rate;
            // Rounded to cents for tax kinds too, although their total is taken from exactSum, so
            // the listed periods need not add up to the interest charged.
            p.Interest = RoundToCents(e);
            // A rate below the agreed one can only come from the cap applied in TryGetArrearsRate,
            // so the note explains the difference.
            if (q.Kind == TArrearsInterestKind::aikContract && rate < q.ContractRate)
                p.Note = Format(QStringLiteral("stopa umowna %s%% ograniczona do odsetek maksymalnych za opóźnienie"),
                                FormatArrearsRate(q.ContractRate));
            R.Periods.append(p);
            exactSum += e;
            roundedSum += p.Interest;
        }
        // Outside the tax kinds the total is the sum of the rounded parts, so it agrees with the
        // period rows to the cent.
        if (!taxLike) {
            AInterest = roundedSum;
            return true;
        }
        // Tax kinds are rounded once, from the unrounded sum, so that rounding at a rate change
        // does not shift the result.
        Currency interest = RoundToWholeZloty(exactSum);
        Currency threshold;
        // The threshold is the one in force on the last day of the stretch, not on the due date.
        if (!TryGetArrearsThreshold(q.Kind, T, FTimeline, threshold)) {
            Fail(ArrearsMissingValue(q.Kind == TArrearsInterestKind::aikZus ? QStringLiteral("MINIMALNE_WYNAGRODZENIE")
                                                                            : QStringLiteral("ODSETKI_PODATKOWE_PROG"),
                                     T));
            return false;
        }
        // Interest equal to the threshold is waived as well. With a threshold of 40.00, interest
        // of 40 is dropped and 41 is charged in full. The test is made separately for each
        // stretch, so small amounts from several payments are not added together first.
        if (interest > Currency() && interest <= threshold) {
            AWaived += interest;
            ANote = Format(QStringLiteral("odsetki %s zł nie przekraczają %s zł - nie nalicza się"), FormatArrearsAmount(interest),
                           FormatArrearsAmount(threshold));
            interest = Currency();
        }
        AInterest = interest;
        return true;
    }

    // Works out one debt: p is the principal left, u the interest still unpaid, l the last day
    // already settled and z the last day of delay that was charged. On failure it returns false
    // without adding a debt row; periods and events already added are cleared by
    // CalculateArrearsInterest.
    bool Debt(int AIndex)
    {
        const TArrearsDebt& debt = R.Request.Debts.at(AIndex);
        const QString name = R.DebtName(AIndex);
        TArrearsDebtResult row;
        row.Description = name;
        row.Amount = debt.Amount;
        const TDateTime due = ArrearsDay(debt.DueDate);
        // Interest runs from the day after the effective date, so moving a due date off a free day
        // also shortens the delay. The warning tells the user why the date differs from the one
        // entered.
        const TDateTime e = EffectiveDueDate(due);
        row.DueDate = e;
        if (e != due)
            R.Warnings.append(Format(QStringLiteral("%s: termin płatności %s przypada w dzień wolny od pracy - upływa %s "
                                                    "(art. 12 § 5 Ordynacji podatkowej, art. 115 KC)."),
                                     name, DateToText(due), DateToText(e)));
        // May fall below zero; a negative principal is how an overpayment is carried to the end.
        Currency p = debt.Amount;
        Currency u;
        // Starting at the due date makes the next day, l + 1, the first day that earns interest.
        TDateTime l = e;
        TDateTime z = 0;
        const TDateTime c = R.CalculationDate;
        const bool taxLike = IsTaxArrearsKind(R.Request.Kind);

        // Stable: payments of one day keep the order in which they were added.
        QList<TArrearsPayment> payments = debt.Payments;
        std::stable_sort(payments.begin(), payments.end(),
                         [](const TArrearsPayment& A, const TArrearsPayment& B) { return ArrearsDay(A.PaymentDate) < ArrearsDay(B.PaymentDate); });
        for (const TArrearsPayment& payment : payments) {
            const TDateTime d = ArrearsDay(payment.PaymentDate);
            const Currency a = payment.Amount;
            // A payment after the calculation day is left out of Paid and of the events, and only
            // a warning mentions it.
            if (d > c) {
                R.Warnings.append(Format(QStringLiteral("%s: wpłata z dnia %s jest późniejsza niż dzień obliczenia - pominięta."), name,
                                         DateToText(d)));
                continue;
            }
            row.Paid += a;
            TArrearsEvent ev;
            ev.DebtIndex = AIndex;
            ev.Kind = TArrearsEventKind::aekPayment;
            ev.EventDate = d;
            ev.Amount = a;
            // A payment on the effective due date itself still counts as on time and goes wholly
            // to the principal.
            if (d <= e) {
                p -= a;
                ev.ToPrincipal = a;
                ev.Note = QStringLiteral("wpłata w terminie");
            } else {
                Currency x;
                // A second payment on the same day finds d equal to l and adds no interest, so no
                // day is charged twice.
                if (p > Currency() && d > l) {
                    // The day of payment is still charged on the principal as it stood before the
                    // payment, which is why this comes before the split below.
                    if (!Stretch(AIndex, l + 1, d, p, x, ev.Note, row.Waived))
                        return false;
                    l = d;
                    z = d;
                }
                row.Interest += x;
                u += x;
                ev.Interest = x;
                Currency g;
                // Tax kinds split a payment in proportion to principal and interest. With p =
                // 1000, u = 50 and a payment of 525, t is 1050 and the interest part is 525 * 50 /
                // 1050 = 25, leaving 500 for the principal. A payment covering the whole debt
                // settles all the interest.
                if (taxLike) {
                    const Currency t = std::max(p, Currency()) + u;
                    if (u > Currency() && t > Currency())
                        g = a >= t ? u : std::min(u, RoundToCents(a.ToDouble() * u.ToDouble() / t.ToDouble()));
                } else if (R.Request.PaymentOrder == TArrearsPaymentOrder::apoInterestFirst) {
                    // Interest first: with 20 of interest due, a payment of 100 leaves 80 for the
                    // principal.
                    g = std::min(a, u);
                } else {
                    // Principal first: interest gets only what exceeds the principal. With p =
                    // 100, u = 5 and a payment of 103, 3 goes to interest and 2 of it stays
                    // unpaid.
                    g = std::min(std::max(a - std::max(p, Currency()), Currency()), u);
                }
                u -= g;
                row.InterestPaid += g;
                // Whatever the interest does not take reduces the principal, even past zero. With
                // p = 100 and u = 5, a payment of 110 leaves p at -5.
                p -= (a - g);
                ev.ToInterest = g;
                ev.ToPrincipal = a - g;
            }
            ev.PrincipalAfter = p;
            ev.InterestUnpaidAfter = u;
            R.Events.append(ev);
        }
        // Charges the days from the last settled day up to the calculation day. Nothing is added
        // when the principal is paid off or the last stretch already ended on that day.
        if (p > Currency() && c > e && c > l) {
            TArrearsEvent ev;
            Currency x;
            if (!Stretch(AIndex, l + 1, c, p, x, ev.Note, row.Waived))
                return false;
            row.Interest += x;
            u += x;
            ev.DebtIndex = AIndex;
            ev.Kind = TArrearsEventKind::aekBalance;
            ev.EventDate = c;
            ev.Interest = x;
            ev.PrincipalAfter = p;
            ev.InterestUnpaidAfter = u;
            R.Events.append(ev);
            z = c;
        }
        row.InterestUnpaid = u;
        row.PrincipalUnpaid = p;
        // Counted from the effective due date to the last charged day, e.g. day 40 less day 10
        // gives 30. A zero z means that no stretch was charged.
        row.DaysLate = z > e ? static_cast<int>(z - e) : 0;
        // Rows are added in the order of the request, so a debt and its result share the same
        // index.
        R.Debts.append(row);
        return true;
    }

private:
    // The result belongs to CalculateArrearsInterest and is filled in place, so it must outlive
    // the run, as must the timeline.
    TArrearsInterestResult& R;
    const TArrearsRateTimeline& FTimeline;
};

} // namespace

// ---- request --------------------------------------------------------------------------------------------------

Currency TArrearsDebt::PaidAmount() const
{
    // Adds up the payments whatever their date, unlike Paid in the result, which skips those after
    // the calculation day.
    Currency total;
    for (const TArrearsPayment& p : Payments)
        total += p.Amount;
    return total;
}

// A calculation date of 0 is kept as it is and later read as today by CalculateArrearsInterest.
TArrearsInterestRequest TArrearsInterestRequest::Make(TArrearsInterestKind AKind, TDateTime ACalculationDate)
{
    TArrearsInterestRequest r;
    r.Kind = AKind;
    r.CalculationDate = ArrearsDay(ACalculationDate);
    return r;
}

// Returns the index that AddPayment expects. The amount and date are not checked here;
// CalculateArrearsInterest reports bad ones as an error text.
int TArrearsInterestRequest::AddDebt(const QString& ADescription, Currency AAmount, TDateTime ADueDate)
{
    TArrearsDebt d;
    d.Description = ADescription.trimmed();
    d.Amount = AAmount;
    d.DueDate = ArrearsDay(ADueDate);
    Debts.append(d);
    return static_cast<int>(Debts.size()) - 1;
}

// Payments may be added in any order, since Debt sorts them by day. An index that matches no debt
// raises an exception.
void TArrearsInterestRequest::AddPayment(int ADebtIndex, TDateTime APaymentDate, Currency AAmount)
{
    if (ADebtIndex < 0 || ADebtIndex >= Debts.size())
        throw EArgumentOutOfRange(Format(QStringLiteral("Brak zaległości %d."), ADebtIndex));
    Debts[ADebtIndex].Payments.append({ArrearsDay(APaymentDate), AAmount});
}

// A label only: a blank code reads as PLN, and no amount is converted.
QString TArrearsInterestRequest::CurrencyText() const
{
    const QString code = CurrencyCode.trimmed().toUpper();
    return code.isEmpty() ? QStringLiteral("PLN") : code;
}

// ---- timeline -------------------------------------------------------------------------------------------------

void TArrearsRateTimeline::Add(const QString& ACode, TDateTime AValidFrom, Currency AValue)
{
    // The item goes in at its sorted place, because TryValue searches by halving and relies on the
    // order.
    TArrearsRateItem item{ArrearsCodeKey(ACode), ArrearsDay(AValidFrom), AValue};
    auto at = std::lower_bound(FItems.begin(), FItems.end(), item,
                               [](const TArrearsRateItem& A, const TArrearsRateItem& B) { return ArrearsItemBefore(A, B.Code, B.ValidFrom); });
    // There is one value per code and day; adding the pair again replaces the earlier value.
    if (at != FItems.end() && at->Code == item.Code && at->ValidFrom == item.ValidFrom)
        *at = item;
    else
        FItems.insert(at, item);
}

// Finds the value in force: the last one that starts on or before the day. With 10 from 1 January
// and 12 from 1 July, 30 June gives 10 and 1 July gives 12. Before the first entry it returns
// false and AValue stays zero.
bool TArrearsRateTimeline::TryValue(const QString& ACode, TDateTime ADay, Currency& AValue) const
{
    AValue = Currency();
    const QString code = ArrearsCodeKey(ACode);
    const TDateTime day = ArrearsDay(ADay);
    // The first item after (code, day): the one before it is the value in force when it has the code.
    auto after = std::upper_bound(FItems.cbegin(), FItems.cend(), day, [&code](TDateTime D, const TArrearsRateItem& I) {
        const int c = QString::compare(code, I.Code, Qt::CaseSensitive);
        return c < 0 || (c == 0 && D < I.ValidFrom);
    });
    if (after == FItems.cbegin())
        return false;
    const TArrearsRateItem& item = *(after - 1);
    // The preceding item may belong to another code, which means the day lies before the first
    // value of the code asked for.
    if (item.Code != code)
        return false;
    AValue = item.Value;
    return true;
}

// Returns the days after AFrom, up to and including ATo, on which the value really changes. AFrom
// itself is left out because Stretch already begins a part there.
QList<TDateTime> TArrearsRateTimeline::ChangeDays(const QString& ACode, TDateTime AFrom, TDateTime ATo) const
{
    const QString code = ArrearsCodeKey(ACode);
    const TDateTime from = ArrearsDay(AFrom);
    const TDateTime to = ArrearsDay(ATo);
    QList<TDateTime> days;
    bool havePrevious = false;
    Currency previous;
    for (const TArrearsRateItem& item : FItems) {
        if (item.Code != code)
            continue;
        if (item.ValidFrom > from && item.ValidFrom <= to && (!havePrevious || item.Value != previous))
            days.append(item.ValidFrom);
        // Items before the span are remembered too, so the first one inside it is compared with
        // the value in force until then. An entry that repeats the same value causes no split.
        havePrevious = true;
        previous = item.Value;
    }
    return days;
}

// ---- texts ----------------------------------------------------------------------------------------------------

bool IsTaxArrearsKind(TArrearsInterestKind AKind)
{
    // These two kinds are rounded to whole zlotys, tested against a threshold and have payments
    // split in proportion.
    return AKind == TArrearsInterestKind::aikTax || AKind == TArrearsInterestKind::aikZus;
}

QString ArrearsKindCaption(TArrearsInterestKind AKind)
{
    const TArrearsKindRow* row = ArrearsKindRow(AKind);
    return row ? QString::fromUtf16(row->Caption) : QString();
}

QString ArrearsKindName(TArrearsInterestKind AKind)
{
    const TArrearsKindRow* row = ArrearsKindRow(AKind);
    return row ? QString::fromUtf16(row->Name) : QString();
}

QString ArrearsKindLegalBasis(TArrearsInterestKind AKind)
{
    const TArrearsKindRow* row = ArrearsKindRow(AKind);
    return row ? QString::fromUtf16(row->Basis) : QString();
}

QString ArrearsRateCode(TArrearsInterestKind AKind)
{
    const TArrearsKindRow* row = ArrearsKindRow(AKind);
    return row ? QString::fromUtf16(row->Code) : QString();
}

// Only the tax kind has a choice of basic, reduced and increased rate. The ZUS kind ignores
// TaxRate and uses the code from its table row.
QString ArrearsRequestRateCode(const TArrearsInterestRequest& ARequest)
{
    if (ARequest.Kind == TArrearsInterestKind::aikTax)
        return TaxRateIndicatorCode(ARequest.TaxRate);
    return ArrearsRateCode(ARequest.Kind);
}

QString TaxRateCaption(TArrearsTaxRate ARate)
{
    switch (ARate) {
    case TArrearsTaxRate::atrBasic: return QStringLiteral("podstawowa");
    case TArrearsTaxRate::atrReduced: return QStringLiteral("obniżona 50% (art. 56a - korekta)");
    case TArrearsTaxRate::atrIncreased: return QStringLiteral("podwyższona 150% (art. 56b)");
    }
    return {};
}

QString TaxRateIndicatorCode(TArrearsTaxRate ARate)
{
    switch (ARate) {
    case TArrearsTaxRate::atrBasic: return QStringLiteral("ODSETKI_PODATKOWE");
    case TArrearsTaxRate::atrReduced: return QStringLiteral("ODSETKI_PODATKOWE_OBNIZONE");
    case TArrearsTaxRate::atrIncreased: return QStringLiteral("ODSETKI_PODATKOWE_PODWYZSZONE");
    }
    return {};
}

QString PaymentOrderCaption(TArrearsPaymentOrder AOrder)
{
    return AOrder == TArrearsPaymentOrder::apoInterestFirst ? QStringLiteral("najpierw na odsetki (art. 451 KC)")
                                                            : QStringLiteral("na należność główną");
}

// A code not on the list is returned as given, so a message about a missing value still names the
// indicator.
QString IndicatorCaption(const QString& ACode)
{
    static const QList<QPair<QString, QString>> captions = {
        {QStringLiteral("ODSETKI_ZA_OPOZNIENIE"), QStringLiteral("Odsetki ustawowe za opóźnienie")},
        {QStringLiteral("ODSETKI_HANDLOWE"), QStringLiteral("Odsetki w transakcjach handlowych")},
        {QStringLiteral("ODSETKI_HANDLOWE_LECZNICZE"), QStringLiteral("Odsetki w transakcjach handlowych - publiczny podmiot leczniczy")},
        {QStringLiteral("ODSETKI_USTAWOWE"), QStringLiteral("Odsetki ustawowe (kapitałowe)")},
        {QStringLiteral("ODSETKI_MAKSYMALNE_ZA_OPOZNIENIE"), QStringLiteral("Odsetki maksymalne za opóźnienie")},
        {QStringLiteral("ODSETKI_PODATKOWE"), QStringLiteral("Stawka podstawowa odsetek za zwłokę")},
        {QStringLiteral("ODSETKI_PODATKOWE_OBNIZONE"), QStringLiteral("Obniżona stawka odsetek za zwłokę")},
        {QStringLiteral("ODSETKI_PODATKOWE_PODWYZSZONE"), QStringLiteral("Podwyższona stawka odsetek za zwłokę")},
        {QStringLiteral("ODSETKI_PODATKOWE_PROG"), QStringLiteral("Próg poboru odsetek za zwłokę")},
        {QStringLiteral("MINIMALNE_WYNAGRODZENIE"), QStringLiteral("Minimalne wynagrodzenie")},
    };
    const QString code = ACode.toUpper();
    for (const auto& c : captions)
        if (c.first == code)
            return c.second;
    return ACode;
}

// ---- calculation ----------------------------------------------------------------------------------------------

bool TryGetArrearsRate(const TArrearsInterestRequest& ARequest, const TArrearsRateTimeline& ATimeline, TDateTime ADay, Currency& ARate)
{
    if (!ATimeline.TryValue(ArrearsRequestRateCode(ARequest), ADay, ARate))
        return false;
    // The agreed rate is limited to the maximum in force on that day: 25 with a maximum of 22.5
    // gives 22.5. Without a maximum in the timeline the lookup above has already failed, even
    // though the agreed rate is known.
    if (ARequest.Kind == TArrearsInterestKind::aikContract)
        ARate = std::min(ARequest.ContractRate, ARate);
    return true;
}

// Kinds other than tax and ZUS succeed with a zero threshold; false means that a needed indicator
// has no value on that day.
bool TryGetArrearsThreshold(TArrearsInterestKind AKind, TDateTime ADay, const TArrearsRateTimeline& ATimeline, Currency& AThreshold)
{
    AThreshold = Currency();
    if (AKind == TArrearsInterestKind::aikTax)
        return ATimeline.TryValue(QStringLiteral("ODSETKI_PODATKOWE_PROG"), ADay, AThreshold);
    if (AKind == TArrearsInterestKind::aikZus) {
        // Before this day the ZUS threshold is a fixed amount and needs no indicator; from this
        // day on it depends on the minimum wage.
        if (ArrearsDay(ADay) < EncodeDate(2021, 9, 18)) {
            AThreshold = Currency::FromRaw(66000);
            return true;
        }
        Currency wage;
        if (!ATimeline.TryValue(QStringLiteral("MINIMALNE_WYNAGRODZENIE"), ADay, wage))
            return false;
        // One percent of the minimum wage, so a wage of 4666 gives 46.66.
        AThreshold = RoundToCents(wage.ToDouble() / 100.0);
        return true;
    }
    return true;
}

TDateTime EffectiveDueDate(TDateTime ADueDate)
{
    // No date stays no date; the calendar is asked only about real days.
    if (ADueDate <= 0)
        return 0;
    return NextBusinessDay(ArrearsDay(ADueDate));
}

Currency RoundToWholeZloty(double AValue)
{
    // Rounding to six places first removes the noise of binary fractions: a sum of 12.4999999999
    // that should be 12.5 becomes 13 and not 12.
    const double six = RoundTo(AValue, -6, TRoundingMode::HalfAwayFromZero);
    return Currency::FromInt(RoundToInt64(six, TRoundingMode::HalfAwayFromZero));
}

QString FormatArrearsAmount(Currency AAmount) { return FormatCurr(QStringLiteral("#,##0.00"), AAmount, ArrearsFormatSettings()); }

QString FormatArrearsRate(Currency ARate) { return FormatCurr(QStringLiteral("0.##"), ARate, ArrearsFormatSettings()); }

// Falls back to a number counted from one, so index 0 without a description reads "Zaległość 1".
// An index outside the list is accepted as well.
QString TArrearsInterestResult::DebtName(int AIndex) const
{
    if (AIndex >= 0 && AIndex < Request.Debts.size() && !Request.Debts.at(AIndex).Description.isEmpty())
        return Request.Debts.at(AIndex).Description;
    return Format(QStringLiteral("Zaległość %d"), AIndex + 1);
}

// An invalid result yields its error text in place of the totals. Interest paid, overpayment and
// waived interest are mentioned only when above zero.
QString TArrearsInterestResult::Summary() const
{
    if (!IsValid())
        return Error;
    const QString k = QLatin1Char(' ') + Request.CurrencyText();
    QString text = Format(QStringLiteral("Odsetki naliczone: %s%s"), FormatArrearsAmount(Interest), k);
    if (InterestPaid > Currency())
        text += Format(QStringLiteral(", zapłacone z wpłat: %s%s"), FormatArrearsAmount(InterestPaid), k);
    text += Format(QStringLiteral(", do zapłaty: %s%s. Zaległość do zapłaty: %s%s. Razem do zapłaty na dzień %s: %s%s."),
                   FormatArrearsAmount(InterestUnpaid), k, FormatArrearsAmount(PrincipalUnpaid), k, DateToText(CalculationDate),
                   FormatArrearsAmount(TotalDue()), k);
    if (Overpaid > Currency())
        text += Format(QStringLiteral(" Nadpłata: %s%s."), FormatArrearsAmount(Overpaid), k);
    if (Waived > Currency())
        text += Format(QStringLiteral(" Nienaliczone (do progu): %s%s."), FormatArrearsAmount(Waived), k);
    return text;
}

TArrearsInterestResult CalculateArrearsInterest(const TArrearsInterestRequest& ARequest, const TArrearsRateTimeline& ATimeline)
{
    TArrearsInterestResult result;
    result.Request = ARequest;
    // A missing date means today. The date goes into the result, while the copied request keeps
    // what was entered.
    result.CalculationDate = ARequest.CalculationDate > 0 ? ArrearsDay(ARequest.CalculationDate) : Date();
    TArrearsRun run(result, ATimeline);

    // The checks below do not stop at a failure; as the first message is kept, their order decides
    // which one the user sees.
    if (ARequest.Kind == TArrearsInterestKind::aikContract && ARequest.ContractRate <= Currency())
        run.Fail(QStringLiteral("Wpisz stopę odsetek umownych (procent w skali roku)."));
    if (ARequest.Debts.isEmpty())
        run.Fail(QStringLiteral("Dodaj zaległość - kwotę i termin płatności."));
    // A debt due on 31 December 2015 earns interest from 1 January 2016, the first day covered.
    const TDateTime earliestDue = EncodeDate(2015, 12, 31);
    for (int i = 0; i < ARequest.Debts.size(); ++i) {
        const TArrearsDebt& debt = ARequest.Debts.at(i);
        const QString name = result.DebtName(i);
        if (debt.Amount <= Currency())
            run.Fail(Format(QStringLiteral("%s: kwota zaległości musi być większa od zera."), name));
        else if (debt.DueDate <= 0)
            run.Fail(Format(QStringLiteral("%s: wpisz termin płatności."), name));
        else if (ArrearsDay(debt.DueDate) < earliestDue)
            run.Fail(Format(QStringLiteral("%s: program oblicza odsetki od %s - termin płatności nie może być wcześniejszy niż %s."), name,
                            DateToText(EncodeDate(2016, 1, 1)), DateToText(earliestDue)));
        for (const TArrearsPayment& p : debt.Payments) {
            if (p.Amount <= Currency())
                run.Fail(Format(QStringLiteral("%s: kwota wpłaty musi być większa od zera."), name));
            else if (p.PaymentDate <= 0)
                run.Fail(Format(QStringLiteral("%s: wpisz datę wpłaty."), name));
        }
    }

    // Rates are looked up only for a request that passed the checks, so Debt can rely on positive
    // amounts and real dates.
    if (result.Error.isEmpty()) {
        if (ARequest.Kind == TArrearsInterestKind::aikTax && ARequest.TaxRate == TArrearsTaxRate::atrReduced)
            result.Warnings.append(QStringLiteral("Stawka obniżona (art. 56a Ordynacji podatkowej) przysługuje, gdy korektę deklaracji złożono "
                                                  "w ciągu 6 miesięcy od upływu terminu płatności, a zaległość wraz z odsetkami zapłacono "
                                                  "w ciągu 7 dni od dnia złożenia korekty."));
        else if (ARequest.Kind == TArrearsInterestKind::aikTax && ARequest.TaxRate == TArrearsTaxRate::atrIncreased)
            result.Warnings.append(QStringLiteral("Stawka podwyższona (art. 56b Ordynacji podatkowej) dotyczy zaległości w VAT i akcyzie "
                                                  "ujawnionych w toku kontroli, gdy przekraczają 25% podatku należnego - zwykle ustala ją "
                                                  "urząd skarbowy."));
        for (int i = 0; i < ARequest.Debts.size(); ++i)
            if (!run.Debt(i))
                break;
    }

    // A failure in a later debt also discards the rows of earlier ones, so no partial result is
    // shown. The totals are still zero here because they are summed only below; warnings are kept.
    if (!result.Error.isEmpty()) {
        result.Periods.clear();
        result.Events.clear();
        result.Debts.clear();
        return result;
    }
    for (const TArrearsDebtResult& d : result.Debts) {
        result.Interest += d.Interest;
        result.InterestPaid += d.InterestPaid;
        result.InterestUnpaid += d.InterestUnpaid;
        result.Waived += d.Waived;
        // An overpaid debt is not set off against another. Principals of 100 and -5 give 100
        // unpaid and 5 overpaid, not 95.
        if (d.PrincipalUnpaid > Currency())
            result.PrincipalUnpaid += d.PrincipalUnpaid;
        else
            result.Overpaid += -d.PrincipalUnpaid;
    }
    return result;
}

// ---- the calculator's slot ------------------------------------------------------------------------------------

TArrearsInterestViewer& ArrearsInterestViewer()
{
    // Returned by reference so that a program can put its own viewer here; until then the slot is
    // empty.
    static TArrearsInterestViewer viewer;
    return viewer;
}

// Does nothing when no viewer is set, unlike OpenArrearsInterest, which throws.
void ShowArrearsInterest(const TArrearsInterestRequest& ARequest)
{
    if (ArrearsInterestViewer())
        ArrearsInterestViewer()(ARequest);
}

// The viewer passed in takes precedence over the shared slot. With neither set, the exception
// tells the user that the calculator is not available.
void OpenArrearsInterest(const TArrearsInterestRequest& ARequest, const TArrearsInterestViewer& AViewer)
{
    if (AViewer) {
        AViewer(ARequest);
        return;
    }
    if (ArrearsInterestViewer()) {
        ArrearsInterestViewer()(ARequest);
        return;
    }
    throw EArgumentException(QStringLiteral("Kalkulator odsetek jest niedostępny w tym programie."));
}
