/*
 * Builds the balance-sheet depreciation of an asset month by month, next to the checks and texts
 * for its plan and its impairment events. CalculateBalancePlan normalises the card and the plan,
 * then for each month applies value changes, books depreciation and finally the month's
 * impairments and reversals. The functions that take a TBalancePlanResult read the finished
 * entries. With bmTax the amounts come from the tax plan, which must therefore be calculated
 * first. Months are handled as single integers and amounts are rounded to the grosz; just the
 * impairment factor keeps 18 decimal places, so that repeated scaling loses little.
 */
#include "assets/register/uFixedAssetBalance.h"

#include "db/uAppDateText.h"
#include "platform/rtl/Format.h"

#include <algorithm>
#include <array>
#include <vector>

namespace {

using BpInt = __int128;

// The impairment factor in fixed point: BpOne stands for 1.
constexpr BpInt BpOne = BpInt(1000000000000000000LL);

// Indexed by TBalanceMethod. The table's size is also the upper limit for codes, so a new method
// needs a caption before its code is accepted.
const std::array<const char16_t*, 6> BpMethodNames = {u"Jak w planie podatkowym", u"Liniowa", u"Degresywna",
                                                     u"Jednorazowa", u"Naturalna (jednostki)", u"Bez amortyzacji"};
const std::array<const char16_t*, 2> BpEventNames = {u"Odpis aktualizujący", u"Rozwiązanie odpisu aktualizującego"};

// Numbers the months in sequence so that they can be compared and stepped by 1: March 2024 is 2024
// * 12 + 2 = 24290. No date gives 0, which the callers read as unknown.
int BpMonthIndex(TDateTime ADate)
{
    if (ADate == 0)
        return 0;
    int y, m, d;
    DecodeDate(ADate, y, m, d);
    return y * 12 + m - 1;
}

// Inverse of BpMonthIndex: 24290 gives year 2024 and month 2 + 1, that is 1 March 2024. Index 0
// goes back to no date.
TDateTime BpMonthDate(int AIndex)
{
    return AIndex == 0 ? 0 : EncodeDate(AIndex / 12, AIndex % 12 + 1, 1);
}

// Overflow of a signed 128-bit product is undefined in C++, so each large product is checked and
// raises EOverflow.
BpInt BpMul(BpInt A, BpInt B)
{
    BpInt r;
    if (__builtin_mul_overflow(A, B, &r))
        throw EOverflow(QStringLiteral("Przekroczenie zakresu kwoty w planie amortyzacji bilansowej."));
    return r;
}

Currency BpFromGrosze(BpInt AGrosze)
{
    // One grosz is 100 raw units. The range is tested before the cast, which would otherwise cut
    // the value off to 64 bits without notice.
    const BpInt raw = BpMul(AGrosze, 100);
    if (raw > BpInt(INT64_MAX) || raw < BpInt(INT64_MIN))
        throw EOverflow(QStringLiteral("Przekroczenie zakresu kwoty w planie amortyzacji bilansowej."));
    return Currency::FromRaw(std::int64_t(raw));
}

// ANumerator / ADenominator (an amount in raw units) times the factor, to the grosz, halves away from zero:
// one exact rounding whenever the 128-bit product holds, else the quotient to four places first.
Currency BpRound(BpInt ANumerator, BpInt ADenominator, BpInt AFactor = BpOne)
{
    // Both products are tried first. The divisor carries BpOne to cancel the factor's fixed point
    // and 100 to go from raw units to grosze. 1 000,00 over 36 months is 10 000 000 / 36 / 100,
    // about 2777,78 grosze, so 27,78.
    BpInt p, d;
    if (!__builtin_mul_overflow(ANumerator, AFactor, &p) && !__builtin_mul_overflow(ADenominator, BpOne * 100, &d))
        return BpFromGrosze(RoundedDivide(p, d, TRoundingMode::HalfAwayFromZero));
    // Used when the exact product does not fit: the quotient is rounded to raw units and then
    // rounded again with the factor. BpMul still throws if even that is too large.
    const BpInt raw = RoundedDivide(ANumerator, ADenominator, TRoundingMode::HalfEven);
    return BpFromGrosze(RoundedDivide(BpMul(raw, AFactor), BpOne * 100, TRoundingMode::HalfAwayFromZero));
}

// AFactor × ANumerator / ADenominator (a ratio of amounts), in the factor's fixed point.
BpInt BpScaleFactor(BpInt AFactor, Currency ANumerator, Currency ADenominator)
{
    // A remaining value that falls from 10 000 to 7 500 turns a factor of 1 into 0,75. The
    // denominator must not be zero; the callers make sure that it is positive.
    return RoundedDivide(BpMul(AFactor, ANumerator.Raw()), ADenominator.Raw(), TRoundingMode::HalfEven);
}

// Changes of rate or VAT use do not alter the balance-sheet base.
bool BpIsValueChange(const TFixedAssetChange& AChange)
{
    return AChange.Kind == fckImprovement || AChange.Kind == fckValueCorrection;
}

} // namespace

int BalanceMethodCode(TBalanceMethod AMethod)
{
    return int(AMethod) + 1;
}

TBalanceMethod BalanceMethodFromCode(int ACode)
{
    if (ACode < 1 || ACode > int(BpMethodNames.size()))
        throw EFixedAssetBalanceError(Format(QStringLiteral("Nieznana metoda amortyzacji bilansowej: %d."), ACode));
    return TBalanceMethod(ACode - 1);
}

QString BalanceMethodText(TBalanceMethod AMethod)
{
    const int i = int(AMethod);
    // A value outside the table gets the caption of bmNone, so a text can be produced without an
    // exception from at().
    return QString::fromUtf16(BpMethodNames.at(i >= 0 && i < int(BpMethodNames.size()) ? std::size_t(i) : std::size_t(bmNone)));
}

bool HasOwnBalanceMethod(TBalanceMethod AMethod)
{
    return AMethod != bmTax;
}

int BalanceEventKindCode(TBalanceEventKind AKind)
{
    return int(AKind) + 1;
}

TBalanceEventKind BalanceEventKindFromCode(int ACode)
{
    if (ACode < 1 || ACode > int(BpEventNames.size()))
        throw EFixedAssetBalanceError(Format(QStringLiteral("Nieznany rodzaj zdarzenia planu bilansowego: %d."), ACode));
    return TBalanceEventKind(ACode - 1);
}

QString BalanceEventKindText(TBalanceEventKind AKind)
{
    return QString::fromUtf16(BpEventNames.at(AKind == bekReversal ? 1 : 0));
}

TFixedAssetBalancePlan NewBalancePlan(qint32 AAssetId)
{
    TFixedAssetBalancePlan p;
    p.AssetId = AAssetId;
    return p;
}

// Clears what the chosen method does not use and moves the months to their first day.
// CalculateBalancePlan and ValidateBalancePlan both start from this form, so leftover fields of
// another method neither count nor cause errors.
TFixedAssetBalancePlan NormalizeBalancePlan(const TFixedAssetBalancePlan& APlan)
{
    TFixedAssetBalancePlan p = APlan;
    p.Notes = p.Notes.trimmed();
    p.StartMonth = p.StartMonth == 0 ? 0 : FixedAssetMonthStart(p.StartMonth);
    p.OpeningMonth = p.OpeningMonth == 0 ? 0 : FixedAssetMonthStart(p.OpeningMonth);
    if (p.Coefficient.IsZero() || p.Method != bmDegressive)
        p.Coefficient = Currency::FromInt(1);
    if (p.Method != bmLinear && p.Method != bmDegressive)
        p.Rate = Currency();
    if (p.Method != bmLinear)
        p.UsefulLifeMonths = 0;
    if (p.Method != bmUnits)
        p.TotalUnits = Currency();
    // A plan that follows the tax plan has no values or months of its own.
    if (p.Method == bmTax) {
        p.ResidualValue = p.InitialValue = p.OpeningAccumulated = Currency();
        p.StartMonth = p.OpeningMonth = 0;
    }
    // An opening amount means nothing without its month. ValidateBalancePlan looks at the plan
    // before this step to report such an amount.
    if (p.OpeningMonth == 0)
        p.OpeningAccumulated = Currency();
    return p;
}

// The business use percentage counts just when the plan follows the tax plan. For a value of 100
// 000 used 75% for business, bmTax starts from 75 000 and the other methods from 100 000, unless
// the plan has an initial value of its own.
Currency BalanceInitialBase(const TFixedAssetBalancePlan& APlan, const TFixedAsset& AAsset)
{
    if (!HasOwnBalanceMethod(APlan.Method))
        return AAsset.DepreciationBase();
    return APlan.InitialValue > Currency() ? APlan.InitialValue : AAsset.InitialValue;
}

// A start month in the plan wins. Otherwise a one-off write-off falls in the month of first use
// and the other methods begin a month later. Returns 0 when neither date is known.
TDateTime BalanceFirstMonth(const TFixedAssetBalancePlan& APlan, const TFixedAsset& AAsset)
{
    if (APlan.StartMonth != 0)
        return FixedAssetMonthStart(APlan.StartMonth);
    if (AAsset.UseDate == 0)
        return 0;
    const int use = BpMonthIndex(AAsset.UseDate);
    // Adding 1 to the index also carries December over into January of the next year.
    return BpMonthDate(APlan.Method == bmOneOff ? use : use + 1);
}

Currency BalanceAnnualRate(const TFixedAssetBalancePlan& APlan)
{
    switch (APlan.Method) {
    case bmLinear:
        // 1200 / months is the yearly percentage, worked out in hundredths: 36 months give 3333
        // hundredths, or 33,33%. CalculateBalancePlan divides by the months themselves, so this
        // rounding does not reach the amounts.
        if (APlan.UsefulLifeMonths > 0)
            return BpFromGrosze(RoundedDivide(BpInt(1200) * 100, APlan.UsefulLifeMonths, TRoundingMode::HalfAwayFromZero));
        return APlan.Rate;
    case bmDegressive:
        // The bare rate; the coefficient is not included.
        return APlan.Rate;
    case bmOneOff:
        return Currency::FromInt(100);
    default:
        return Currency();
    }
}

QString BalancePlanText(const TFixedAssetBalancePlan& APlan)
{
    QString r = BalanceMethodText(APlan.Method);
    switch (APlan.Method) {
    case bmLinear:
        // A useful life takes precedence over a rate, as it does in the calculation.
        if (APlan.UsefulLifeMonths > 0)
            r = Format(QStringLiteral("%s - %d mies."), r, APlan.UsefulLifeMonths);
        else
            r += u' ' + PercentText(APlan.Rate);
        break;
    case bmDegressive:
        r = Format(QStringLiteral("%s %s × %s"), r, PercentText(APlan.Rate), FormatCurr(QStringLiteral("0.0#"), APlan.Coefficient));
        break;
    case bmUnits:
        r = Format(QStringLiteral("%s - %s jedn."), r, FormatCurr(QStringLiteral("#,##0.####"), APlan.TotalUnits));
        break;
    default:
        break;
    }
    if (APlan.ResidualValue > Currency())
        r += QStringLiteral(", wartość rezydualna ") + MoneyText(APlan.ResidualValue);
    return r;
}

// Returns the first problem found, or an empty text. The tests run on the normalised plan, so
// values that the method ignores are not reported.
QString ValidateBalancePlan(const TFixedAssetBalancePlan& APlan, const TFixedAsset& AAsset)
{
    const TFixedAssetBalancePlan p = NormalizeBalancePlan(APlan);
    if (p.Notes.size() > FixedAssetMaxTextLength)
        return QStringLiteral("Uwagi planu bilansowego są za długie.");
    if (!HasOwnBalanceMethod(p.Method))
        return {};
    if (p.InitialValue < Currency() || p.InitialValue > FixedAssetMaxAmount)
        return QStringLiteral("Wartość początkowa bilansowa nie może być ujemna.");
    const Currency base = BalanceInitialBase(p, AAsset);
    // A residual value equal to the base would leave nothing to depreciate, so it is refused too.
    // A residual of zero passes whatever the base.
    if (p.ResidualValue < Currency() || (p.ResidualValue > Currency() && p.ResidualValue >= base))
        return QStringLiteral("Wartość rezydualna musi być mniejsza od wartości początkowej (art. 32 ust. 1 UoR).");
    if (p.ResidualValue > Currency() && p.Method == bmNone)
        return QStringLiteral("Wartość rezydualna dotyczy środków amortyzowanych.");
    const Currency hundred = Currency::FromInt(100);
    if (p.Method == bmLinear) {
        // Zero is allowed here and means that the rate is to be used; the next test then requires
        // that rate.
        if (p.UsefulLifeMonths < 0 || p.UsefulLifeMonths > 1200)
            return Format(QStringLiteral("Okres ekonomicznej użyteczności - od 1 do %d miesięcy."), 1200);
        if (p.UsefulLifeMonths == 0 && (p.Rate <= Currency() || p.Rate > hundred))
            return QStringLiteral("Metoda liniowa - podaj okres ekonomicznej użyteczności (miesiące) albo stawkę roczną (od 0,01 do 100%).");
    }
    if (p.Method == bmDegressive) {
        if (p.Rate <= Currency() || p.Rate > hundred)
            return QStringLiteral("Metoda degresywna - podaj stawkę roczną (od 0,01 do 100%).");
        if (p.Coefficient < Currency::FromInt(1) || p.Coefficient > Currency::FromInt(3))
            return Format(QStringLiteral("Współczynnik metody degresywnej - od 1 do %d."), 3);
    }
    if (p.Method == bmUnits && (p.TotalUnits <= Currency() || p.TotalUnits > FixedAssetMaxAmount))
        return QStringLiteral("Metoda naturalna - podaj planowaną liczbę jednostek (produkcji, godzin pracy, kilometrów).");
    // Whole months are compared, so a start in the same month as the first use is accepted.
    if (p.StartMonth != 0 && AAsset.UseDate != 0 && FixedAssetMonthStart(AAsset.UseDate) > p.StartMonth)
        return QStringLiteral("Amortyzacja bilansowa zaczyna się nie wcześniej niż w miesiącu przyjęcia do używania (art. 32 ust. 1 UoR).");
    // Equality is allowed: the asset may already have been written off down to its residual value.
    if (p.OpeningAccumulated < Currency() || p.OpeningAccumulated > base - p.ResidualValue)
        return QStringLiteral("Umorzenie bilansowe przed przejściem musi mieścić się w wartości do umorzenia.");
    // Read as given: normalisation drops an opening amount that has no month.
    if (APlan.OpeningAccumulated > Currency() && APlan.OpeningMonth == 0)
        return QStringLiteral("Podaj miesiąc przejścia - od niego plan bilansowy liczy program.");
    return {};
}

// Amounts are entered as positive numbers and the kind supplies the sign: an impairment adds to
// the balance and a reversal reduces it.
Currency BalanceEventSignedAmount(const TFixedAssetBalanceEvent& AEvent)
{
    return AEvent.Kind == bekReversal ? -AEvent.Amount : AEvent.Amount;
}

QString BalanceEventText(const TFixedAssetBalanceEvent& AEvent)
{
    QString r = Format(QStringLiteral("%s %s: %s"), BalanceEventKindText(AEvent.Kind), DateToText(AEvent.Date), MoneyText(AEvent.Amount));
    const QString d = AEvent.Description.trimmed();
    if (!d.isEmpty())
        r += QStringLiteral(" - ") + d;
    return r;
}

QString ValidateBalanceEvent(const TFixedAssetBalanceEvent& AEvent, const TFixedAsset& AAsset, const TFixedAssetBalanceEvents& AEvents)
{
    if (AEvent.Date == 0)
        return QStringLiteral("Podaj datę odpisu aktualizującego.");
    // Whole days are compared, so an event on the very day of acquisition or disposal is accepted.
    const TDateTime day = DateOf(AEvent.Date);
    if (AAsset.AcquisitionDate != 0 && day < DateOf(AAsset.AcquisitionDate))
        return QStringLiteral("Odpis aktualizujący nie może być wcześniejszy niż nabycie środka.");
    if (AAsset.DisposalDate != 0 && day > DateOf(AAsset.DisposalDate))
        return QStringLiteral("Odpis aktualizujący nie może być późniejszy niż zbycie lub likwidacja.");
    if (AEvent.Amount <= Currency() || AEvent.Amount > FixedAssetMaxAmount)
        return QStringLiteral("Podaj kwotę odpisu aktualizującego (większą od 0).");
    if (AEvent.Description.trimmed().size() > FixedAssetMaxTextLength)
        return QStringLiteral("Opis odpisu aktualizującego jest za długi.");
    if (AEvent.Document.trimmed().size() > FixedAssetMaxDocumentLength)
        return QStringLiteral("Numer dokumentu jest za długi.");
    if (AEvent.Kind == bekReversal) {
        // Takes the balance at the end of that day, with other events of the same day included:
        // after impairments of 500 a reversal of 600 is refused. AEvents is summed as given, so
        // the caller decides whether the event being checked is in it.
        const Currency balance = ImpairmentBalanceAt(AAsset.Id != 0 ? FilterBalanceEvents(AEvents, AAsset.Id) : AEvents, day);
        if (balance < AEvent.Amount)
            return Format(QStringLiteral("Rozwiązanie odpisu (%s) przekracza odpisy aktualizujące do tego dnia (%s)."),
                          MoneyText(AEvent.Amount), MoneyText(balance));
    }
    return {};
}

// The list is taken by value, so the caller's own list stays as it was and the returned one has to
// be used.
TFixedAssetBalanceEvents AddBalanceEvent(TFixedAssetBalanceEvents AEvents, const TFixedAssetBalanceEvent& AEvent)
{
    AEvents.append(AEvent);
    return AEvents;
}

int IndexOfBalanceEvent(const TFixedAssetBalanceEvents& AEvents, qint32 AId)
{
    for (int i = 0; i < AEvents.size(); ++i)
        if (AEvents.at(i).Id == AId)
            return i;
    return -1;
}

TFixedAssetBalanceEvents FilterBalanceEvents(const TFixedAssetBalanceEvents& AEvents, qint32 AAssetId)
{
    TFixedAssetBalanceEvents r;
    for (const TFixedAssetBalanceEvent& e : AEvents)
        if (e.AssetId == AAssetId)
            r.append(e);
    return r;
}

TFixedAssetBalanceEvents SortBalanceEvents(TFixedAssetBalanceEvents AEvents)
{
    // A stable sort keeps events of one day in their given order. The time of day is left out of
    // the comparison, so it does not decide that order.
    std::stable_sort(AEvents.begin(), AEvents.end(), [](const TFixedAssetBalanceEvent& A, const TFixedAssetBalanceEvent& B) {
        return DateOf(A.Date) < DateOf(B.Date);
    });
    return AEvents;
}

// Goes by day and sums all the events it gets, so the list must hold one asset's events.
// BalanceImpairmentAt answers from a finished plan and by whole months.
Currency ImpairmentBalanceAt(const TFixedAssetBalanceEvents& AEvents, TDateTime ADay)
{
    const TDateTime day = DateOf(ADay);
    Currency r;
    for (const TFixedAssetBalanceEvent& e : AEvents)
        if (DateOf(e.Date) <= day)
            r += BalanceEventSignedAmount(e);
    return r;
}

TFixedAssetUnitsList AddBalanceUnits(TFixedAssetUnitsList AUnits, const TFixedAssetUnits& AValue)
{
    AUnits.append(AValue);
    return AUnits;
}

// Several records for the same month are added together.
Currency UnitsOfMonth(const TFixedAssetUnitsList& AUnits, int AYear, int AMonth)
{
    Currency r;
    for (const TFixedAssetUnits& u : AUnits)
        if (u.Year == AYear && u.Month == AMonth)
            r += u.Units;
    return r;
}

// Skips zero quantities and impossible months, so an empty record does not prolong the plan.
// Returns 0 when nothing is left.
TDateTime LastUnitsMonth(const TFixedAssetUnitsList& AUnits)
{
    int last = 0;
    for (const TFixedAssetUnits& u : AUnits)
        if (!u.Units.IsZero() && u.Month >= 1 && u.Month <= 12 && u.Year >= 1)
            last = std::max(last, u.Year * 12 + u.Month - 1);
    return BpMonthDate(last);
}

void AddBalanceEntry(TBalancePlanResult& AResult, const TBalanceEntry& AEntry)
{
    AResult.Entries.append(AEntry);
}

// Months in which nothing happened have no entry, so -1 is a normal answer even inside the plan's
// span.
int IndexOfBalanceEntry(const TBalancePlanResult& AResult, int AYear, int AMonth)
{
    for (int i = 0; i < AResult.Entries.size(); ++i)
        if (AResult.Entries.at(i).Year == AYear && AResult.Entries.at(i).Month == AMonth)
            return i;
    return -1;
}

int BalanceEntryCount(const TBalancePlanResult& AResult)
{
    return int(AResult.Entries.size());
}

// Both end months are included. An AFrom of 0 leaves the start open, while an ATo of 0 gives zero.
Currency BalanceAmountBetween(const TBalancePlanResult& AResult, TDateTime AFrom, TDateTime ATo)
{
    const int from = BpMonthIndex(AFrom), to = BpMonthIndex(ATo);
    Currency r;
    for (const TBalanceEntry& e : AResult.Entries) {
        const int m = e.Year * 12 + e.Month - 1;
        if (m >= from && m <= to)
            r += e.Amount;
    }
    return r;
}

// Works by month: the whole amount of ADay's month counts even on its first day.
Currency BalanceAccumulatedAt(const TBalancePlanResult& AResult, TDateTime ADay)
{
    const int to = BpMonthIndex(ADay);
    Currency r = AResult.OpeningAccumulated;
    for (const TBalanceEntry& e : AResult.Entries)
        if (e.Year * 12 + e.Month - 1 <= to)
            r += e.Amount;
    return r;
}

Currency BalanceImpairmentAt(const TBalancePlanResult& AResult, TDateTime ADay)
{
    const int to = BpMonthIndex(ADay);
    Currency r = AResult.OpeningImpairment;
    for (const TBalanceEntry& e : AResult.Entries)
        if (e.Year * 12 + e.Month - 1 <= to)
            r += e.Impairment - e.Reversal;
    return r;
}

// Entries run in month order, so the last one that is not later than ADay wins. Before the first
// entry the initial base applies.
Currency BalanceBaseAt(const TBalancePlanResult& AResult, TDateTime ADay)
{
    const int to = BpMonthIndex(ADay);
    Currency r = AResult.InitialBase;
    for (const TBalanceEntry& e : AResult.Entries)
        if (e.Year * 12 + e.Month - 1 <= to)
            r = e.Base;
    return r;
}

// What remains in the books, with the residual value still included.
Currency BalanceNetValueAt(const TBalancePlanResult& AResult, TDateTime ADay)
{
    return BalanceBaseAt(AResult, ADay) - BalanceAccumulatedAt(AResult, ADay) - BalanceImpairmentAt(AResult, ADay);
}

// Walks month by month from the plan's start to the write-off, the disposal or the last event.
// Changes and events are filtered by the card's id, but AUnits is not, so it must hold this
// asset's records alone. Overflow raises EOverflow; a missing start date gives a message and no
// entries.
TBalancePlanResult CalculateBalancePlan(const TFixedAsset& AAsset, const TFixedAssetChanges& AChanges,
                                        const TFixedAssetBalancePlan& APlan, const TFixedAssetBalanceEvents& AEvents,
                                        const TFixedAssetUnitsList& AUnits, const TDepreciationPlan& ATaxPlan)
{
    TBalancePlanResult result;
    const TFixedAsset a = AAsset.Normalized();
    const TFixedAssetBalancePlan plan = NormalizeBalancePlan(APlan);
    const TBalanceMethod method = plan.Method;
    result.Method = method;

    // Value changes as (effective month, amount), events by month: the loop looks each month up in order.
    struct TBpChange {
        int Month;
        Currency Amount;
    };
    std::vector<TBpChange> changes;
    for (const TFixedAssetChange& c : AChanges)
        if ((a.Id == 0 || c.AssetId == a.Id) && BpIsValueChange(c))
            changes.push_back({BpMonthIndex(c.EffectiveMonth()), c.Amount});
    // Sums from the beginning for each month asked, so changes that took effect before the plan's
    // first month are in the value as well.
    auto changesBy = [&](int AMonth) {
        Currency r;
        for (const TBpChange& c : changes)
            if (c.Month <= AMonth)
                r += c.Amount;
        return r;
    };
    // The loop below moves through the events with an index that only goes forward, so they must
    // be in date order.
    const TFixedAssetBalanceEvents events = SortBalanceEvents(a.Id != 0 ? FilterBalanceEvents(AEvents, a.Id) : AEvents);

    const Currency base = BalanceInitialBase(plan, a);
    result.InitialBase = result.Base = base;
    const Currency residual = plan.ResidualValue;
    result.ResidualValue = residual;
    Currency opening;

    int first = 0;
    if (method == bmTax) {
        // The tax plan's own first month comes first; the card's is the fallback when that plan
        // has none.
        first = BpMonthIndex(ATaxPlan.FirstMonth != 0 ? ATaxPlan.FirstMonth : a.FirstDepreciationMonth());
        opening = ATaxPlan.OpeningAccumulated;
    } else {
        first = BpMonthIndex(BalanceFirstMonth(plan, a));
        const int openingMonth = BpMonthIndex(plan.OpeningMonth);
        // An opening month later than the regular start moves the beginning there and brings its
        // accumulated amount along. One at or before the start is ignored together with its
        // amount.
        if (openingMonth != 0 && first != 0 && openingMonth > first) {
            first = openingMonth;
            opening = plan.OpeningAccumulated;
        }
    }
    if (first == 0) {
        result.Message = QStringLiteral("Brak daty przyjęcia do używania.");
        return result;
    }
    // The regular start, before any move to the opening month. The linear method needs the
    // distance between the two.
    const int planStart = method == bmTax ? first : BpMonthIndex(BalanceFirstMonth(plan, a));
    result.FirstMonth = BpMonthDate(first);
    result.OpeningAccumulated = opening;

    Currency impairment;
    int lastEventMonth = 0;
    for (const TFixedAssetBalanceEvent& e : events) {
        const int m = BpMonthIndex(DateOf(e.Date));
        // Events before the first month get no entry of their own; they form the opening
        // impairment.
        if (m < first)
            impairment += BalanceEventSignedAmount(e);
        // Covers all events, so the loop does not stop while one is still to come.
        lastEventMonth = std::max(lastEventMonth, m);
    }
    result.OpeningImpairment = impairment;

    const int disposalMonth = BpMonthIndex(a.DisposalDate);
    const int lastUnitsMonth = BpMonthIndex(LastUnitsMonth(AUnits));
    const int taxLastMonth = BpMonthIndex(ATaxPlan.LastMonth);

    // The tax amounts by month, for bmTax.
    std::vector<Currency> taxAmounts;
    int taxFirst = 0;
    if (method == bmTax && !ATaxPlan.Entries.isEmpty()) {
        taxFirst = ATaxPlan.Entries.first().Year * 12 + ATaxPlan.Entries.first().Month - 1;
        for (const TDepreciationEntry& e : ATaxPlan.Entries) {
            // The vector has one place for each month counted from the first tax entry. Gaps stay
            // zero, and two entries for one month are added together.
            const int i = e.Year * 12 + e.Month - 1 - taxFirst;
            if (i < 0)
                continue;
            if (i >= int(taxAmounts.size()))
                taxAmounts.resize(std::size_t(i) + 1);
            taxAmounts[std::size_t(i)] += e.Amount;
        }
    }
    auto taxAmountOf = [&](int AMonth) {
        const int i = AMonth - taxFirst;
        return i >= 0 && i < int(taxAmounts.size()) ? taxAmounts[std::size_t(i)] : Currency();
    };

    // The share of the regular instalment that remains after impairments. Instalments are computed
    // from the full depreciable value, so without this factor they would ignore the impairment.
    BpInt factor = BpOne;
    // The value still to be depreciated before the opening impairment. With 10 000 remaining and
    // an impairment of 2 500 the factor becomes 0,75, and a regular instalment of 200 becomes 150.
    const Currency rem0 = changesBy(first) + base - residual - opening;
    if (!impairment.IsZero() && rem0 > Currency()) {
        factor = BpScaleFactor(BpOne, rem0 - impairment, rem0);
        // An impairment larger than the remaining value would make instalments negative.
        if (factor < 0)
            factor = 0;
    }

    int monthsDone = 0;
    // Months before the opening count towards the useful life. With a life of 60 months, a start
    // in January 2022 and an opening in January 2024, 24 are done and 36 remain.
    if (method == bmLinear && first > planStart)
        monthsDone = first - planStart;
    Currency unitsDone;
    // Units used before the first month count towards the planned total; they decide when the last
    // part is written off.
    if (method == bmUnits)
        for (const TFixedAssetUnits& u : AUnits)
            if (u.Month >= 1 && u.Month <= 12 && u.Year * 12 + u.Month - 1 < first)
                unitsDone += u.Units;

    Currency accumulated = opening;
    Currency gross = base;
    // The degressive instalment is set once for a calendar year and reused until the next January,
    // unless an event changes it.
    Currency monthlyDegressive;
    // Once switched is true, the degressive method stays with linear instalments to the end.
    bool switched = false, yearComputed = false;
    int month = first;
    std::size_t nextEvent = 0;
    // These events are already in the opening impairment and must not be booked twice.
    while (nextEvent < std::size_t(events.size()) && BpMonthIndex(DateOf(events.at(qsizetype(nextEvent)).Date)) < first)
        ++nextEvent;

    // The limit guarantees an end even if a tiny instalment or a faraway event would keep the plan
    // going.
    for (int pass = 0; pass < DepreciationPlanMaxMonths; ++pass) {
        // The month of disposal itself is still depreciated.
        if (disposalMonth != 0 && month > disposalMonth)
            break;
        gross = base + changesBy(month);
        const Currency depreciable = gross - residual;
        // Never includes the residual value, so depreciation stops once the book value has come
        // down to it.
        const Currency remaining = depreciable - accumulated - impairment;
        const bool eventMonth = nextEvent < std::size_t(events.size())
            && BpMonthIndex(DateOf(events.at(qsizetype(nextEvent)).Date)) == month;
        // Says whether depreciation may be booked this month. The tax and units methods also end
        // with their source data, even if some value is left.
        bool active = remaining > Currency();
        if (method == bmTax)
            active = active && month <= taxLastMonth;
        else if (method == bmUnits)
            active = active && lastUnitsMonth != 0 && month <= lastUnitsMonth;
        else if (method == bmNone)
            active = false;
        // Ends the plan when there is nothing to depreciate and no event is due now or later.
        // Quiet months before a later event are passed over without an entry.
        if (!active && !eventMonth && month > lastEventMonth)
            break;

        const int year = month / 12, monthNo = month % 12 + 1;
        Currency amount, monthUnits;
        if (active) {
            switch (method) {
            case bmTax:
                // When the tax plan ends in a full write-off, its last month takes whatever is
                // left here, so rounding differences from the factor do not remain.
                if (ATaxPlan.FullyDepreciated && month == taxLastMonth)
                    amount = remaining;
                else
                    amount = BpRound(taxAmountOf(month).Raw(), 1, factor);
                break;
            case bmLinear:
                if (plan.UsefulLifeMonths > 0) {
                    ++monthsDone;
                    // The last month takes the rest. For 1 000,00 over 36 months, 35 instalments
                    // of 27,78 make 972,30 and the last one is 27,70.
                    if (monthsDone >= plan.UsefulLifeMonths)
                        amount = remaining;
                    else
                        amount = BpRound(depreciable.Raw(), plan.UsefulLifeMonths, factor);
                } else {
                    // depreciable × rate / 100 / 12, the rate in raw units of 1/10 000 percent
                    amount = BpRound(BpMul(depreciable.Raw(), plan.Rate.Raw()), BpInt(Currency::Scale) * 100 * 12, factor);
                }
                break;
            case bmDegressive:
                // Computed in January, in the first depreciated month, and again after an event
                // has cleared yearComputed.
                if (monthNo == 1 || !yearComputed) {
                    // The book value with the residual value still in it, unlike depreciable. The
                    // cap after the switch keeps the write-off from going below the residual.
                    const Currency net = gross - accumulated - impairment;
                    // linear year = depreciable × rate/100 × factor, degressive year = net × rate/100 × coefficient;
                    // compared exactly with the rate cancelled: depreciable × factor × 10 000 against net × coefficient × 1.
                    const BpInt linear = BpMul(BpMul(depreciable.Raw(), factor), Currency::Scale);
                    const BpInt degressive = BpMul(BpMul(net.Raw(), plan.Coefficient.Raw()), BpOne);
                    // With 10 000, a rate of 20%, coefficient 2 and no residual value, full years
                    // starting in January give about 4 000 and 2 400. The third would give 1 440,
                    // less than the linear 2 000, so it switches to 166,67 a month. On a tie it
                    // stays degressive.
                    if (switched || linear > degressive) {
                        switched = true;
                        monthlyDegressive = BpRound(BpMul(depreciable.Raw(), plan.Rate.Raw()), BpInt(Currency::Scale) * 100 * 12, factor);
                    } else {
                        // The factor is left out because net is already reduced by the impairment.
                        // Scale appears twice in the divisor, for the rate and for the
                        // coefficient.
                        monthlyDegressive = BpRound(BpMul(BpMul(net.Raw(), plan.Rate.Raw()), plan.Coefficient.Raw()),
                                                    BpInt(Currency::Scale) * Currency::Scale * 100 * 12);
                    }
                    yearComputed = true;
                }
                amount = monthlyDegressive;
                break;
            case bmOneOff:
                amount = remaining;
                break;
            case bmUnits:
                monthUnits = UnitsOfMonth(AUnits, year, monthNo);
                // A month without units has no depreciation, but the plan goes on.
                if (monthUnits > Currency()) {
                    unitsDone += monthUnits;
                    // Below the planned total the share follows the units: 60 000 to depreciate,
                    // 200 000 units planned and 3 000 used give 900,00. On reaching the total,
                    // everything left is written off.
                    if (plan.TotalUnits > Currency() && unitsDone < plan.TotalUnits)
                        amount = BpRound(BpMul(depreciable.Raw(), monthUnits.Raw()), plan.TotalUnits.Raw(), factor);
                    else
                        amount = remaining;
                }
                break;
            case bmNone:
                break;
            }
            // Keeps the amount between zero and the remaining value. For the rate-based methods
            // this cap is what ends the plan exactly at zero.
            amount = std::max(Currency(), std::min(amount, remaining));
        } else if (method == bmUnits) {
            // Units reported in a month without depreciation are still recorded, so the month gets
            // an entry for them.
            monthUnits = UnitsOfMonth(AUnits, year, monthNo);
        }
        // Depreciation is booked before the month's events, so an impairment or reversal affects
        // instalments from the next month on.
        accumulated += amount;

        Currency monthImpairment, monthReversal;
        for (; nextEvent < std::size_t(events.size()); ++nextEvent) {
            const TFixedAssetBalanceEvent& e = events.at(qsizetype(nextEvent));
            if (BpMonthIndex(DateOf(e.Date)) != month)
                break;
            // Measured anew for each event, so several events in one month scale the factor one
            // after another.
            const Currency before = depreciable - accumulated - impairment;
            impairment += BalanceEventSignedAmount(e);
            (e.Kind == bekReversal ? monthReversal : monthImpairment) += e.Amount;
            const Currency after = depreciable - accumulated - impairment;
            if (before > Currency()) {
                if (after > Currency()) {
                    // An impairment of 1 500 with 6 000 remaining multiplies the factor by 0,75; a
                    // reversal raises it in the same way. The degressive instalment is scaled too,
                    // as it would otherwise stay unchanged until January.
                    factor = BpScaleFactor(factor, after, before);
                    monthlyDegressive = BpRound(BpMul(monthlyDegressive.Raw(), after.Raw()), before.Raw());
                } else {
                    // The impairment took all the remaining value, so there is no instalment left
                    // to scale.
                    factor = 0;
                    monthlyDegressive = Currency();
                }
            } else {
                if (after > Currency())
                    factor = BpOne; // a reversal that gives back a value to depreciate starts afresh
                // The old degressive instalment no longer fits the restored value, so the next
                // active month computes it afresh.
                yearComputed = false;
            }
        }

        // A month in which nothing was booked or recorded gets no entry, so the entries can have
        // gaps.
        if (!amount.IsZero() || !monthImpairment.IsZero() || !monthReversal.IsZero() || !monthUnits.IsZero()) {
            TBalanceEntry e;
            e.Year = year;
            e.Month = monthNo;
            e.Base = gross;
            e.Amount = amount;
            e.Impairment = monthImpairment;
            e.Reversal = monthReversal;
            e.Units = monthUnits;
            e.Accumulated = accumulated;
            e.ImpairmentTotal = impairment;
            e.NetValue = gross - accumulated - impairment;
            result.Entries.append(e);
            // Marks the last month with depreciation; an entry with just an event or units does
            // not move it.
            if (!amount.IsZero())
                result.LastMonth = BpMonthDate(month);
        }
        ++month;
    }

    result.Base = gross;
    // Tested after the impairment and against the residual value, so an asset written down by an
    // impairment alone also counts. With bmNone it stays false.
    result.FullyDepreciated = method != bmNone && gross - residual - accumulated - impairment <= Currency();
    if (result.Entries.isEmpty())
        result.Message = method == bmNone ? QStringLiteral("Bez amortyzacji bilansowej.") : QStringLiteral("Brak odpisów w planie bilansowym.");
    return result;
}

Currency RoundBalanceAmount(double AValue)
{
    // The -2 asks for rounding at the second decimal place, the grosz; halves go away from zero,
    // as in BpRound.
    return Currency::FromDouble(RoundTo(AValue, -2, TRoundingMode::HalfAwayFromZero));
}
