/*
 * Computes late-payment interest in stretches of days over which the annual rate and the unpaid
 * amount stay the same. Rate lists come from the built-in table or the bank's file, and
 * MergeReferenceRates joins two of them into one ascending list, the order the lookups rely on.
 * CalculateInterest and CalculateInterestWithPayments first settle the last day free of interest,
 * then hand each stretch to InterestAfterDay, which asks TryGetInterestRate day by day and cuts a
 * period where the rate changes. Failures in the calculation come back as text in Error with no
 * periods and zero interest; only the file reader throws. There is no shared mutable state.
 */
#include "finance/settlements/uLatePaymentInterest.h"

#include "finance/cash/uCashDesk.h"
#include "platform/net/NetError.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/OutsideFile.h"
#include "platform/rtl/WorkCancel.h"
#include "platform/rtl/Rounding.h"
#include "refdata/calendar/uTaxCalendar.h"

#include <QMap>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace {

// Drops the time of day, so comparisons and day counts work on whole days.
TDateTime InterestDay(TDateTime ADay) { return std::floor(ADay); }

QString InterestDateText(TDateTime ADay) { return FormatDateTime(QStringLiteral("dd.mm.yyyy"), ADay); }

// The interest of Days days on AAmount at ARate a year: the product in fixed point, the rest in floating point.
Currency InterestOfStretch(Currency AAmount, Currency ARate, int ADays)
{
    // ARate is in percent and a year has 365 days, leap years included, hence 36500. 1000.00 at
    // 12.00 for 6 days: 12000 * 6 / 36500 = 1.9726, so 1.97.
    const Currency product = Currency::Multiply(AAmount, ARate, TRoundingMode::HalfAwayFromZero);
    return RoundToCents(product.ToDouble() * ADays / 36500.0);
}

bool NbpWordChar(QChar C)
{
    const char16_t c = C.unicode();
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_';
}

bool NbpSpace(QChar C)
{
    const char16_t c = C.unicode();
    return c == u' ' || (c >= u'\t' && c <= u'\r');
}

// The value of name="..." in a tag's attributes, in one pass: a name not preceded by a word character,
// spaces, '=', spaces and a double-quoted value.
QString NbpAttribute(QStringView AAttributes, QStringView AName)
{
    // A missing attribute, an unclosed value and an empty value all give an empty string, so
    // callers can't tell them apart.
    const qsizetype n = AAttributes.size();
    for (qsizetype at = AAttributes.indexOf(AName, 0, Qt::CaseSensitive); at >= 0;
         at = AAttributes.indexOf(AName, at + 1, Qt::CaseSensitive)) {
        // Skips a name that is only the tail of a longer one, such as id inside "grid".
        if (at > 0 && NbpWordChar(AAttributes[at - 1]))
            continue;
        qsizetype i = at + AName.size();
        while (i < n && NbpSpace(AAttributes[i]))
            ++i;
        if (i >= n || AAttributes[i] != u'=')
            continue;
        ++i;
        while (i < n && NbpSpace(AAttributes[i]))
            ++i;
        if (i >= n || AAttributes[i] != u'"')
            continue;
        const qsizetype end = AAttributes.indexOf(u'"', i + 1);
        // No closing quote after this one: no later value can close either.
        if (end < 0)
            return QString();
        return AAttributes.mid(i + 1, end - i - 1).trimmed().toString();
    }
    return QString();
}

// Returns 0 for anything that isn't a real calendar day in yyyy-mm-dd form; callers test for 0 as
// "no date". The pattern alone would let 2023-02-30 through, so QDate checks it too.
TDateTime NbpDate(const QString& AText)
{
    static const QRegularExpression re(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})$"));
    const QRegularExpressionMatch m = re.match(AText);
    if (!m.hasMatch())
        return 0;
    const QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    return d.isValid() ? DateTimeFromQDate(d) : 0;
}

} // namespace

TDateTime EarliestInterestDate() { return EncodeDate(2016, 1, 1); }

TReferenceRates BuiltInReferenceRates()
{
    struct Row { int Y, M, D; int Basis; };
    // Rates are in hundredths of a percent: 575 becomes raw 57500, which is 5.75. Keep the rows
    // ascending by day, because TryGetReferenceRate stops at the first later one. The rows before
    // 2016 are needed as well: the rate in force on 1 January 2016 is the 1.50 set on 5 March
    // 2015.
    static constexpr Row rows[] = {
        {2014, 10, 9, 200},  {2015, 3, 5, 150},  {2020, 3, 18, 100}, {2020, 4, 9, 50},   {2020, 5, 29, 10},
        {2021, 10, 7, 50},   {2021, 11, 4, 125}, {2021, 12, 9, 175}, {2022, 1, 5, 225},  {2022, 2, 9, 275},
        {2022, 3, 9, 350},   {2022, 4, 7, 450},  {2022, 5, 6, 525},  {2022, 6, 9, 600},  {2022, 7, 8, 650},
        {2022, 9, 8, 675},   {2023, 9, 7, 600},  {2023, 10, 5, 575}, {2025, 5, 8, 525},  {2025, 7, 3, 500},
        {2025, 9, 4, 475},   {2025, 10, 9, 450}, {2025, 11, 6, 425}, {2025, 12, 4, 400}, {2026, 3, 5, 375},
    };
    TReferenceRates rates;
    for (const Row& r : rows)
        rates.append({EncodeDate(r.Y, r.M, r.D), Currency::FromRaw(static_cast<std::int64_t>(r.Basis) * 100)});
    return rates;
}

// Takes the last row that starts on or before the day. With the built-in table 20 January 2022
// gives 2.25, set on 5 January. A day before the first row returns false with ARate zero; an
// unsorted list would end the search too early.
bool TryGetReferenceRate(const TReferenceRates& ARates, TDateTime ADay, Currency& ARate)
{
    ARate = Currency();
    const TDateTime day = InterestDay(ADay);
    bool found = false;
    for (const TReferenceRate& r : ARates) {
        if (InterestDay(r.EffectiveFrom) > day)
            break;
        ARate = r.Rate;
        found = true;
    }
    return found;
}

// The two kinds read the reference rate on different days. Statutory interest uses the day itself
// plus 5.50; commercial interest uses the first day of the half-year plus 10, or plus 8 for
// half-years before 2020. For 15 August 2022 statutory is 6.50 + 5.50 = 12.00, while commercial
// looks at 1 July, before the rise of 8 July, and gives 6.00 + 10 = 16.00.
bool TryGetInterestRate(TInterestKind AKind, const TReferenceRates& ARates, TDateTime ADay, Currency& ARate)
{
    ARate = Currency();
    const TDateTime day = InterestDay(ADay);
    if (day < EarliestInterestDate())
        return false;
    Currency reference;
    if (AKind == TInterestKind::ikStatutory) {
        if (!TryGetReferenceRate(ARates, day, reference))
            return false;
        ARate = reference + Currency::FromRaw(55000);
        return true;
    }
    int y, m, d;
    DecodeDate(day, y, m, d);
    const TDateTime half = EncodeDate(y, m <= 6 ? 1 : 7, 1);
    if (!TryGetReferenceRate(ARates, half, reference))
        return false;
    ARate = reference + Currency::FromInt(half >= EncodeDate(2020, 1, 1) ? 10 : 8);
    return true;
}

// For a day present in both lists the rate from ASecond wins, because it is inserted later. The
// map's key order makes the result ascending with one row a day, whatever order the inputs had.
TReferenceRates MergeReferenceRates(const TReferenceRates& AFirst, const TReferenceRates& ASecond)
{
    QMap<qint64, Currency> map;
    for (const TReferenceRate& r : AFirst)
        map.insert(static_cast<qint64>(InterestDay(r.EffectiveFrom)), r.Rate);
    for (const TReferenceRate& r : ASecond)
        map.insert(static_cast<qint64>(InterestDay(r.EffectiveFrom)), r.Rate);
    TReferenceRates result;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        result.append({static_cast<TDateTime>(it.key()), it.value()});
    return result;
}

TReferenceRates ParseNbpRatesXml(const QString& AText)
{
    // The size is checked before any scanning, so an oversized text costs no work.
    if (AText.size() > NbpRatesMaxChars)
        throw EStreamError(Format(QStringLiteral("Plik stóp procentowych NBP jest większy niż %s - nie został odczytany."),
                                  OutsideFileSizeText(NbpRatesMaxChars)));
    // One pass over the text: each tag <pozycje ...> or <pozycja ...> is read up to its '>' and never again.
    const QStringView text(AText);
    const qsizetype n = text.size();
    QMap<qint64, Currency> rates;
    // The date of the latest group tag, lent to rows that carry none of their own. A group without
    // a valid date sets it back to 0, so its undated rows are skipped instead of taking the
    // previous group's day.
    TDateTime group = 0;
    int tags = 0;
    for (qsizetype lt = text.indexOf(u'<'); lt >= 0; lt = text.indexOf(u'<', lt + 1)) {
        // Cancelling is polled once in 4096 tags, counting every '<', so a long text without
        // matching tags can be stopped too.
        if (++tags % 4096 == 0 && WorkCancelRequested())
            throw ENetCancelled(QStringLiteral("Odczyt stóp procentowych NBP przerwano."));
        const QStringView rest = text.mid(lt + 1);
        const bool group_tag = rest.startsWith(u"pozycje", Qt::CaseInsensitive);
        if (!group_tag && !rest.startsWith(u"pozycja", Qt::CaseInsensitive))
            continue;
        // Both tag names have seven letters, so one offset serves for both. The word-character
        // test that follows rejects longer names that merely begin the same way.
        const qsizetype after = lt + 1 + 7;
        if (after < n && NbpWordChar(text[after]))
            continue;
        const qsizetype gt = text.indexOf(u'>', after);
        // No '>' after this tag: no later tag can end either.
        if (gt < 0)
            break;
        const QStringView attributes = text.mid(after, gt - after);
        // The search goes on from the end of this tag, which keeps the scan to one pass.
        lt = gt;
        if (group_tag) {
            group = NbpDate(NbpAttribute(attributes, u"obowiazuje_od"));
            continue;
        }
        if (NbpAttribute(attributes, u"id").compare(QLatin1String("ref"), Qt::CaseInsensitive) != 0)
            continue;
        TDateTime day = NbpDate(NbpAttribute(attributes, u"obowiazuje_od"));
        if (day <= 0)
            day = group;
        QString rateText = NbpAttribute(attributes, u"oprocentowanie");
        // The decimal point becomes a comma before the conversion, so 5.75 and 5,75 are read
        // alike. A row with no usable day, an unreadable rate or a negative one is skipped; a zero
        // rate is kept.
        rateText.replace(QLatin1Char('.'), QLatin1Char(','));
        Currency rate;
        if (day <= 0 || !Currency::TryFromString(rateText, rate) || rate < Currency())
            continue;
        // A day named twice: the later row.
        rates.insert(static_cast<qint64>(InterestDay(day)), rate);
    }
    TReferenceRates result;
    for (auto it = rates.cbegin(); it != rates.cend(); ++it)
        result.append({static_cast<TDateTime>(it.key()), it.value()});
    return result;
}

// The cash desk's rounding: one rule for the grosz in the whole subsystem. It is decimal-exact on the
// shortest form of the value; rounding to four places first would lift 0.12495 to 0.13.
Currency RoundToCents(double AValue) { return RoundAmount(AValue); }

TDateTime InterestDueDate(TDateTime ADueDate)
{
    return ADueDate <= 0 ? 0 : NextBusinessDay(InterestDay(ADueDate));
}

namespace {

// Interest from the day after ALastDay, with no moving of that day: the stretches after a payment or
// after a note start on whatever day they start.
TInterestCalculation InterestAfterDay(const TReferenceRates& ARates, TInterestKind AKind, Currency AAmount, TDateTime ALastDay,
                                      TDateTime AToDate)
{
    TInterestCalculation result;
    result.Kind = AKind;
    result.Amount = AAmount;
    result.DueDate = InterestDay(ALastDay);
    result.ToDate = InterestDay(AToDate);
    // No due date, nothing owed or no day past the due date: an empty result without an error,
    // since no interest is due.
    if (result.DueDate == 0 || AAmount <= Currency() || result.DueDate >= result.ToDate)
        return result;
    const TDateTime first = result.DueDate + 1;
    // A stretch that begins before the earliest day is refused whole, not shortened to the part
    // that could be charged.
    if (first < EarliestInterestDate()) {
        result.Error = Format(QStringLiteral("Odsetki za okres przed %s nie są obliczane (inne zasady)."), InterestDateText(EarliestInterestDate()));
        return result;
    }
    result.Days = static_cast<int>(result.ToDate - result.DueDate);
    TDateTime d = first;
    while (d <= result.ToDate) {
        Currency rate;
        if (!TryGetInterestRate(AKind, ARates, d, rate)) {
            result.Error = Format(QStringLiteral("Brak stopy referencyjnej NBP na dzień %s - pobierz stopy z NBP."), InterestDateText(d));
            // A gap in the rates throws away the periods already built, so a partial sum can't
            // pass for the full interest.
            result.Periods.clear();
            result.Interest = Currency();
            return result;
        }
        TDateTime e = result.ToDate;
        // Extends the period while the rate stays the same. A day without a rate ends it as well,
        // and the outer loop then reports that day.
        for (TDateTime next = d + 1; next <= result.ToDate; next += 1) {
            Currency nextRate;
            if (!TryGetInterestRate(AKind, ARates, next, nextRate) || nextRate != rate) {
                e = next - 1;
                break;
            }
        }
        TInterestPeriod p;
        p.Amount = AAmount;
        p.DateFrom = d;
        p.DateTo = e;
        // Both end days count, hence the + 1. 1000.00 of statutory interest due 1 September 2022
        // and counted to 10 September splits at the change of 8 September: 2-7 is 6 days at 12.00,
        // or 1.97, and 8-10 is 3 days at 12.25, or 1.01. Each period is rounded on its own, so the
        // total of 2.98 is exactly the sum of the printed rows.
        p.Days = static_cast<int>(e - d) + 1;
        p.Rate = rate;
        p.Interest = InterestOfStretch(AAmount, rate, p.Days);
        result.Interest += p.Interest;
        result.Periods.append(p);
        d = e + 1;
    }
    return result;
}

// The day interest runs after: the due date moved off a day free from work, or a later day already charged.
TDateTime InterestLastFreeDay(TDateTime ADueDate, TDateTime AChargedUntil)
{
    const TDateTime due = InterestDueDate(ADueDate);
    // Without a due date the answer is 0 even when AChargedUntil is set, and callers treat that as
    // nothing to calculate.
    return due > 0 ? std::max(due, InterestDay(AChargedUntil)) : 0;
}

} // namespace

TInterestCalculation CalculateInterest(const TReferenceRates& ARates, TInterestKind AKind, Currency AAmount, TDateTime ADueDate,
                                       TDateTime AToDate, TDateTime AChargedUntil)
{
    return InterestAfterDay(ARates, AKind, AAmount, InterestLastFreeDay(ADueDate, AChargedUntil), AToDate);
}

// A payment's own day still bears interest on the old principal; the lower one applies from the
// next day. With 1000.00 due 1 September 2022 and 400.00 paid on the 5th, statutory interest to
// the 10th is 1.32 for 2-5 on 1000.00, 0.39 for 6-7 and 0.60 for 8-10 on 600.00, together 2.31.
TInterestCalculation CalculateInterestWithPayments(const TReferenceRates& ARates, TInterestKind AKind, Currency AAmount,
                                                   TDateTime ADueDate, TDateTime AToDate, const TInterestPayments& APayments,
                                                   TDateTime AChargedUntil)
{
    TInterestCalculation result;
    result.Kind = AKind;
    result.Amount = AAmount;
    result.DueDate = InterestLastFreeDay(ADueDate, AChargedUntil);
    result.ToDate = InterestDay(AToDate);
    if (result.DueDate == 0 || result.DueDate >= result.ToDate)
        return result;
    Currency principal = AAmount;
    TDateTime start = result.DueDate + 1;
    TDateTime last = 0;
    auto count = [&](TDateTime AFrom, TDateTime ATo) {
        // InterestAfterDay starts on the day after the one it is given, so the day before AFrom is
        // passed. The principal is captured by reference, so each call sees the balance at that
        // moment.
        const TInterestCalculation part = InterestAfterDay(ARates, AKind, principal, AFrom - 1, ATo);
        if (!part.Error.isEmpty()) {
            result.Error = part.Error;
            result.Periods.clear();
            result.Interest = Currency();
            result.Days = 0;
            return false;
        }
        result.Periods.append(part.Periods);
        result.Interest += part.Interest;
        return true;
    };
    // The order matters: the balance must fall day by day, and the first payment after ToDate ends
    // the loop.
    for (const TInterestPayment& payment : APayments.Sorted()) {
        const TDateTime c = InterestDay(payment.PaymentDate);
        if (c > result.ToDate)
            break;
        if (c >= start && principal > Currency()) {
            if (!count(start, c))
                return result;
            last = c;
        }
        // Payments made before the start only lower the principal. A second payment on the same
        // day falls before the moved start, so it too is deducted without charging that day twice.
        principal -= payment.Amount;
        if (c >= start)
            start = c + 1;
    }
    if (principal > Currency() && result.ToDate >= start) {
        if (!count(start, result.ToDate))
            return result;
        last = result.ToDate;
    }
    // Counts to the last day that bore interest, not to ToDate: a debt paid in full on 5 September
    // after a due date of 1 September gives 4 days.
    result.Days = last > 0 ? static_cast<int>(last - result.DueDate) : 0;
    return result;
}

Currency TInterestPayments::PaidUpTo(TDateTime ADay) const
{
    Currency total;
    // A payment made on ADay itself is included, at whatever hour.
    for (const TInterestPayment& p : *this)
        if (InterestDay(p.PaymentDate) <= InterestDay(ADay))
            total += p.Amount;
    return total;
}

TDateTime TInterestPayments::LastPaymentUpTo(TDateTime ADay) const
{
    // Stays 0 when no payment falls on or before ADay; the list needn't be sorted.
    TDateTime last = 0;
    for (const TInterestPayment& p : *this) {
        const TDateTime d = InterestDay(p.PaymentDate);
        if (d <= InterestDay(ADay) && d > last)
            last = d;
    }
    return last;
}

TInterestPayments TInterestPayments::Sorted() const
{
    TInterestPayments copy = *this;
    // A copy is sorted, so the caller's list keeps its order, and payments of one day stay in the
    // order they were entered.
    std::stable_sort(copy.begin(), copy.end(),
                     [](const TInterestPayment& A, const TInterestPayment& B) { return InterestDay(A.PaymentDate) < InterestDay(B.PaymentDate); });
    return copy;
}

QString InterestKindName(TInterestKind AKind)
{
    return AKind == TInterestKind::ikStatutory ? QStringLiteral("odsetki ustawowe za opóźnienie")
                                               : QStringLiteral("odsetki za opóźnienie w transakcjach handlowych");
}

QString InterestLegalBasis(TInterestKind AKind)
{
    return AKind == TInterestKind::ikStatutory
               ? QStringLiteral("art. 481 § 1 i 2 ustawy z dnia 23 kwietnia 1964 r. - Kodeks cywilny")
               : QStringLiteral("art. 7 ust. 1 i art. 4 pkt 3 ustawy z dnia 8 marca 2013 r. o przeciwdziałaniu nadmiernym opóźnieniom "
                                "w transakcjach handlowych");
}

// The limits fall on different sides: exactly 5000 still gives 40, while exactly 50000 already
// gives 100.
int CompensationAmountEur(Currency AAmount)
{
    if (AAmount <= Currency::FromInt(5000))
        return 40;
    if (AAmount < Currency::FromInt(50000))
        return 70;
    return 100;
}

TDateTime CompensationRateMonthStart(TDateTime ADueDate)
{
    int y, m, d;
    // The month is that of the day after the due date, taken as passed with no moving to a working
    // day: 30 March gives 1 March, but 31 March gives 1 April.
    DecodeDate(InterestDay(ADueDate) + 1, y, m, d);
    return EncodeDate(y, m, 1);
}
