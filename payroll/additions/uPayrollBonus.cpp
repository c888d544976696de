/*
 * Holds the rules of bonuses that need no database: codes and captions of the enumerations,
 * descriptions for the user, normalisation, validation and period arithmetic. Records pass through
 * a Normalize function, which rounds money, cuts times of day and trims texts; the Validate
 * functions for types, grants and sales do this on a copy and report the first problem found.
 * Threshold checks depend on the sorting done there. Sets of absence kinds travel as bit masks,
 * with one bit per kind.
 */
#include "payroll/additions/uPayrollBonus.h"
#include "payroll/additions/uPayrollBonusColumns.h"
#include "payroll/additions/uAdditionsEnumCodec.h"
#include "payroll/model/uPayrollCalendar.h"

#include "db/uAppDateText.h"
#include "platform/rtl/Format.h"

#include <QDate>

#include <algorithm>
#include <cmath>

namespace {

// The array length is deduced from the argument, so the range check follows the table. An ordinal
// outside it gives an empty text, whereas the enumeration codecs raise on an unknown code.
template <int N>
QString Caption(const char* const (&ACaptions)[N], int AOrdinal)
{
    return AOrdinal >= 0 && AOrdinal < N ? QString::fromUtf8(ACaptions[AOrdinal]) : QString();
}

// Derived from the last absence kind. A kind appended after akHealthLeave stays outside the loops,
// the mask and the captions until this line names it, and the 32-bit set limits the count.
constexpr int AbsenceKindCount = int(TAbsenceKind::akHealthLeave) + 1;
// An inclusive limit shared by thresholds, sales entries and the sales figure of a grant.
const Currency MaxSales = Currency::FromInt(999999999999);
constexpr int MaxNameLength = 100;
constexpr int MaxNotesLength = 500;
constexpr int MaxThresholds = 20;
constexpr int MaxForfeitDays = 366;

// The bonus enumerations refuse an unknown code with EPayrollError.
template <class E, std::size_t N>
using TBonusEnumCodec = TAdditionsEnumCodec<EPayrollError, E, N>;
// In each codec the number in the template arguments is the count of captions, and the captions
// stand in the order of the enumerators. The %d in the message takes the refused code.
const TBonusEnumCodec<TBonusKind, 2> KindCodec{"Nieznany rodzaj premii: %d.", {"regulaminowa", "uznaniowa"}};
const TBonusEnumCodec<TBonusMethod, 3> MethodCodec{"Nieznany sposób ustalenia premii: %d.",
                                                   {"kwota", "% wynagrodzenia zasadniczego", "od sprzedaży (progi)"}};
const TBonusEnumCodec<TBonusSalesValue, 2> SalesValueCodec{"Nieznana wartość progów premii: %d.", {"% sprzedaży", "kwota premii"}};
const TBonusEnumCodec<TBonusSalesMode, 2> SalesModeCodec{
    "Nieznany tryb progów premii: %d.", {"cała sprzedaż według osiągniętego progu", "schodkowo - każdy przedział swoim %"}};
const TBonusEnumCodec<TBonusAbsenceMode, 2> AbsenceModeCodec{"Nieznany sposób obniżenia premii: %d.",
                                                             {"proporcjonalnie do dni nieobecności", "utrata premii"}};
const TBonusEnumCodec<TBonusSalesSource, 2> SalesSourceCodec{"Nieznane źródło wpisu sprzedaży: %d.", {"wpis ręczny", "import z pliku"}};
// Indexed by the ordinal of TAbsenceKind, so the order must follow that enumeration; a caption
// inserted in the wrong place shifts the names of the kinds after it.
const char* const AbsenceCaptions[AbsenceKindCount] = {
    "choroba", "choroba w ciąży", "wypadek w drodze do pracy", "dawca", "wypadek przy pracy", "zasiłek opiekuńczy",
    "urlop macierzyński / rodzicielski", "urlop bezpłatny", "usprawiedliwiona niepłatna", "nieusprawiedliwiona",
    "urlop wypoczynkowy", "urlop na żądanie", "urlop okolicznościowy", "opieka nad dzieckiem (art. 188)", "siła wyższa",
    "urlop opiekuńczy", "świadczenie rehabilitacyjne", "urlop wychowawczy", "badania lekarskie w ciąży",
    "urlop dla poratowania zdrowia"};

QString Msg(const char* AText) { return QString::fromUtf8(AText); }

// The whole part of a TDateTime is the day and the fraction the time, so 45000.75 becomes 45000.
TDateTime WholeDay(TDateTime A) { return std::trunc(A); }

// What a stored bonus record holds: money to the grosz, whole days, trimmed texts.
template <class T>
T BonusStored(const TDbColumnMap<T>& AMap, const T& ARecord)
{
    // The column map hands each field to the function for its type: money, date or text. Data
    // outside the map, such as a type's thresholds, has to be normalised separately.
    return AMap.Normalized(ARecord, [](Currency A) { return RoundMoney(A); }, WholeDay, [](const QString& A) { return A.trimmed(); });
}


} // namespace

int BonusKindToDb(TBonusKind AValue) { return KindCodec.ToDb(AValue); }
TBonusKind BonusKindFromDb(int ACode) { return KindCodec.FromDb(ACode); }
QString BonusKindText(TBonusKind AValue) { return KindCodec.Caption(AValue); }

int BonusMethodToDb(TBonusMethod AValue) { return MethodCodec.ToDb(AValue); }
TBonusMethod BonusMethodFromDb(int ACode) { return MethodCodec.FromDb(ACode); }
QString BonusMethodText(TBonusMethod AValue) { return MethodCodec.Caption(AValue); }

int BonusSalesValueToDb(TBonusSalesValue AValue) { return SalesValueCodec.ToDb(AValue); }
TBonusSalesValue BonusSalesValueFromDb(int ACode) { return SalesValueCodec.FromDb(ACode); }
QString BonusSalesValueText(TBonusSalesValue AValue) { return SalesValueCodec.Caption(AValue); }

int BonusSalesModeToDb(TBonusSalesMode AValue) { return SalesModeCodec.ToDb(AValue); }
TBonusSalesMode BonusSalesModeFromDb(int ACode) { return SalesModeCodec.FromDb(ACode); }
QString BonusSalesModeText(TBonusSalesMode AValue) { return SalesModeCodec.Caption(AValue); }

int BonusAbsenceModeToDb(TBonusAbsenceMode AValue) { return AbsenceModeCodec.ToDb(AValue); }
TBonusAbsenceMode BonusAbsenceModeFromDb(int ACode) { return AbsenceModeCodec.FromDb(ACode); }
QString BonusAbsenceModeText(TBonusAbsenceMode AValue) { return AbsenceModeCodec.Caption(AValue); }

int BonusSalesSourceToDb(TBonusSalesSource AValue) { return SalesSourceCodec.ToDb(AValue); }
TBonusSalesSource BonusSalesSourceFromDb(int ACode) { return SalesSourceCodec.FromDb(ACode); }
QString BonusSalesSourceText(TBonusSalesSource AValue) { return SalesSourceCodec.Caption(AValue); }

// Collects the kinds for which AbsenceKindHasBenefit is true instead of listing them. A change in
// that function therefore alters new bonus types, the short absence texts and the mask written by
// the schema conversion.
TBonusAbsenceKinds DefaultBonusAbsenceKinds()
{
    TBonusAbsenceKinds kinds;
    for (int i = 0; i < AbsenceKindCount; ++i)
        if (AbsenceKindHasBenefit(TAbsenceKind(i)))
            kinds.Include(TAbsenceKind(i));
    return kinds;
}

// The bit number is the ordinal of the kind, so reordering TAbsenceKind would change the meaning
// of stored masks.
int BonusAbsenceKindsToDb(const TBonusAbsenceKinds& AKinds) { return int(AKinds.Bits); }

TBonusAbsenceKinds BonusAbsenceKindsFromDb(int AMask)
{
    TBonusAbsenceKinds kinds;
    // Drops bits above the last known kind instead of raising. With 20 kinds the mask is (1 << 20)
    // - 1 = 1048575, so a stored bit 20 or higher is ignored.
    kinds.Bits = quint32(AMask) & ((1u << AbsenceKindCount) - 1);
    return kinds;
}

QString BonusAbsenceKindText(TAbsenceKind AKind) { return Caption(AbsenceCaptions, int(AKind)); }

// Shortens the list by naming the default kinds with one phrase, provided the set contains them
// all. Defaults plus one other kind give the phrase followed by that kind's caption; if a single
// default is missing, the kinds are listed one by one.
QString BonusAbsenceKindsText(const TBonusAbsenceKinds& AKinds)
{
    const TBonusAbsenceKinds defaults = DefaultBonusAbsenceKinds();
    const bool allDefaults = (AKinds.Bits & defaults.Bits) == defaults.Bits;
    QStringList parts;
    if (allDefaults)
        parts << Msg("choroba i zasiłki");
    for (int i = 0; i < AbsenceKindCount; ++i) {
        const auto kind = TAbsenceKind(i);
        // Skips the defaults already covered by the phrase, so that they are not named twice.
        if (AKinds.Contains(kind) && !(allDefaults && defaults.Contains(kind)))
            parts << BonusAbsenceKindText(kind);
    }
    return parts.join(QStringLiteral(", "));
}

// Trailing zeros are dropped, so 5.00 shows as 5%.
QString BonusPercentText(Currency APercent) { return FormatFloat(QStringLiteral("0.##"), APercent.ToDouble()) + QLatin1Char('%'); }

// Returns a sorted copy and leaves the argument alone. Equal starting amounts end up side by side
// in their original order, which lets the validation find duplicates by comparing neighbours.
TBonusThresholds TBonusThresholdArrayHelper::Sorted(const TBonusThresholds& A)
{
    TBonusThresholds sorted = A;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const TBonusThreshold& L, const TBonusThreshold& R) { return L.SalesFrom < R.SalesFrom; });
    return sorted;
}

// Compares exact amounts and needs no sorting; returns the first match, or -1.
int TBonusThresholdArrayHelper::IndexOfSalesFrom(const TBonusThresholds& A, Currency ASalesFrom)
{
    for (int i = 0; i < A.size(); ++i)
        if (A[i].SalesFrom == ASalesFrom)
            return i;
    return -1;
}

int TBonusTypeArrayHelper::IndexOfId(const TBonusTypes& A, qint32 AId) { return TRecordArrayHelper<TBonusType>::IndexOf(A, AId); }
int TBonusGrantArrayHelper::IndexOfId(const TBonusGrants& A, qint32 AId) { return TRecordArrayHelper<TBonusGrant>::IndexOf(A, AId); }
int TBonusSalesArrayHelper::IndexOfId(const TBonusSalesList& A, qint32 AId) { return TRecordArrayHelper<TBonusSales>::IndexOf(A, AId); }

// An empty list gives zero, and negative entries lower the sum.
Currency TBonusSalesArrayHelper::Total(const TBonusSalesList& A)
{
    Currency total;
    for (const auto& s : A)
        total += s.Amount;
    return total;
}

// ---- Records ----

TBonusType TBonusType::New(qint32 ACompanyId)
{
    // Starts from a monthly fixed-amount bonus, active, subject to ZUS and PIT and reduced
    // proportionally for the default absences. The sales settings are filled in too, so switching
    // Method to sales finds valid choices, though thresholds still have to be added.
    TBonusType t;
    t.CompanyId = ACompanyId;
    t.Kind = TBonusKind::bkRegulation;
    t.Period = TBonusPeriod::bnpMonthly;
    t.Method = TBonusMethod::bmAmount;
    t.SalesValue = TBonusSalesValue::bsvPercent;
    t.SalesMode = TBonusSalesMode::bsmWhole;
    t.AbsenceKinds = DefaultBonusAbsenceKinds();
    t.AbsenceMode = TBonusAbsenceMode::bamProportional;
    t.ForfeitDays = 1;
    t.Zus = t.Pit = t.Active = true;
    return t;
}

// Describes how the bonus is set. The fixed and percentage methods return at once; the sales
// method leaves the switch and builds its text from the thresholds below.
QString TBonusType::ValueText() const
{
    switch (Method) {
    case TBonusMethod::bmAmount:
        return FormatZloty(Value);
    case TBonusMethod::bmPercent:
        return FormatFloat(QStringLiteral("0.##"), Value.ToDouble()) + Msg("% wynagrodzenia zasadniczego");
    case TBonusMethod::bmSales:
        break;
    }
    QStringList steps;
    // Sorted here because the record may come straight from an editor. Thresholds entered as 10000
    // and then 0 are still described from 0 upwards.
    for (const auto& t : TBonusThresholdArrayHelper::Sorted(Thresholds))
        steps << Msg("od ") + FormatZloty(t.SalesFrom) + Msg(" - ") +
                     (SalesValue == TBonusSalesValue::bsvAmount ? FormatZloty(t.Value) : BonusPercentText(t.Value));
    QString text = Msg("od sprzedaży: ") + (steps.isEmpty() ? Msg("bez progów") : steps.join(QStringLiteral(", ")));
    // Tiers are mentioned only with percentages, the one combination validation accepts for them.
    if (SalesValue == TBonusSalesValue::bsvPercent && SalesMode == TBonusSalesMode::bsmTiered)
        text += Msg(" (schodkowo)");
    // A zero limit means that there is no limit.
    if (MaxAmount > Currency())
        text += Msg(", najwyżej ") + FormatZloty(MaxAmount);
    return text;
}

// An empty text means that no absence lowers the bonus, and Description then leaves this part out.
// The default kinds with proportional reduction get a short phrase of their own; other settings
// are spelled out.
QString TBonusType::AbsenceText() const
{
    if (AbsenceKinds.IsEmpty())
        return {};
    if (AbsenceKinds == DefaultBonusAbsenceKinds() && AbsenceMode == TBonusAbsenceMode::bamProportional)
        return Msg("zmniejszana za nieobecność chorobową");
    QString text = Msg("obniżana za nieobecności (") + BonusAbsenceKindsText(AbsenceKinds) + Msg(") - ");
    if (AbsenceMode == TBonusAbsenceMode::bamProportional)
        return text + Msg("proporcjonalnie");
    // One day is the ordinary case and is not mentioned: ForfeitDays 1 gives just the loss of the
    // bonus, 3 adds that it applies from 3 days.
    return text + (ForfeitDays > 1 ? Format(Msg("utrata premii od %d dni"), ForfeitDays) : Msg("utrata premii"));
}

// Exemptions from ZUS and PIT are named only where they apply, so a bonus subject to both has no
// mention of either.
QString TBonusType::Description() const
{
    QString text = Format(QStringLiteral("%s, %s, %s"), BonusKindText(Kind), BonusPeriodText(Period), ValueText());
    const QString absence = AbsenceText();
    if (!absence.isEmpty())
        text += QStringLiteral(", ") + absence;
    if (!Zus)
        text += Msg(", bez ZUS");
    if (!Pit)
        text += Msg(", bez PIT");
    return text;
}

// Looks at the chosen kinds alone, not at AbsenceMode, so a bonus forfeited for sickness counts
// the same as one reduced proportionally.
bool TBonusType::ReducedForIncapacity() const
{
    for (int i = 0; i < AbsenceKindCount; ++i)
        if (AbsenceKinds.Contains(TAbsenceKind(i)) && AbsenceKindIsIncapacity(TAbsenceKind(i)))
            return true;
    return false;
}

// A bonus counts when it is subject to ZUS, has a period and is either based on sales or lowered
// for incapacity. A monthly percentage bonus lowered only for unexcused absence stays out, while a
// monthly sales bonus enters even with no absence kinds chosen.
bool TBonusType::InSicknessBase() const
{
    return Zus && Period != TBonusPeriod::bnpNone && (Method == TBonusMethod::bmSales || ReducedForIncapacity());
}

TBonusGrant TBonusGrant::New(qint32 ACompanyId, qint32 ATypeId, qint32 APersonId)
{
    // Sets only the three references; the period, the payment month and the amounts are for the
    // caller to fill in.
    TBonusGrant g;
    g.CompanyId = ACompanyId;
    g.TypeId = ATypeId;
    g.PersonId = APersonId;
    return g;
}

// A non-empty payroll number decides that the item is already on a list, and the text then gives
// the list's state. Without a number AApproved is ignored and the planned payment month is shown.
// It takes plain values, not a grant, so it is not tied to bonuses.
QString PayrollAdditionPaymentText(const QString& APayrollNumber, bool AApproved, int APayYear, int APayMonth)
{
    if (!APayrollNumber.isEmpty())
        return Format(Msg("na liście %s (%s)"), APayrollNumber, AApproved ? Msg("zatwierdzona") : Msg("robocza"));
    return Msg("do wypłaty - lista za ") + MonthYearText(APayYear, APayMonth);
}

QString TBonusGrant::PaymentText() const { return PayrollAdditionPaymentText(PayrollNumber, Approved, PayYear, PayMonth); }

TBonusSales TBonusSales::New(qint32 ACompanyId, qint32 APersonId)
{
    TBonusSales s;
    s.CompanyId = ACompanyId;
    s.PersonId = APersonId;
    s.Source = TBonusSalesSource::bssManual;
    return s;
}

// Described as a monthly period: one full calendar month shows by name, anything else, a whole
// quarter included, as a range of dates.
QString TBonusSales::PeriodText() const { return BonusForPeriodText(TBonusPeriod::bnpMonthly, DateFrom, DateTo); }

// Gives the part of the entry that falls in the asked period, sharing the amount evenly over
// calendar days, with both end days counted.
Currency TBonusSales::AmountIn(TDateTime AFirstDay, TDateTime ALastDay) const
{
    const auto a = qint64(WholeDay(DateFrom)), b = qint64(WholeDay(DateTo));
    // The overlap runs from the later start to the earlier end. An entry of 3100 for 1-31 January
    // asked for 1-10 January overlaps on 10 of 31 days, giving 3100 * 10 / 31 = 1000.
    const auto from = std::max(qint64(WholeDay(AFirstDay)), a), to = std::min(qint64(WholeDay(ALastDay)), b);
    // Returns zero when the periods do not meet. A reversed entry is stopped here as well, so the
    // day count used as divisor below is at least 1.
    if (to < from || b < a)
        return {};
    // An entry wholly inside the period keeps its exact amount, with no division or rounding.
    if (from == a && to == b)
        return Amount;
    // Exact to the ten-thousandth first, then to the grosz.
    return RoundMoney(Currency::MulDiv(Amount, to - from + 1, b - a + 1, TRoundingMode::HalfEven));
}

// ---- Normalisation and validation ----

TBonusType NormalizeBonusType(const TBonusType& AType)
{
    TBonusType t = BonusStored(BonusTypeMap, AType);
    // Zero or negative days mean the same as one: the bonus is lost from the first day.
    if (t.ForfeitDays < 1)
        t.ForfeitDays = 1;
    // The thresholds are sorted before being rounded, and rounding cannot reverse their order. Two
    // that differ by less than a grosz, such as 1000.001 and 1000.004, become equal neighbours,
    // which validation then refuses.
    t.Thresholds = TBonusThresholdArrayHelper::Sorted(t.Thresholds);
    for (auto& step : t.Thresholds) {
        step.SalesFrom = RoundMoney(step.SalesFrom);
        step.Value = RoundMoney(step.Value);
    }
    return t;
}

TBonusGrant NormalizeBonusGrant(const TBonusGrant& AGrant)
{
    return BonusStored(BonusGrantMap, AGrant);
}

TBonusSales NormalizeBonusSales(const TBonusSales& ASales)
{
    return BonusStored(BonusSalesMap, ASales);
}

namespace {

// Expects a normalised type, because the duplicate check looks only at the previous threshold.
// Stops at the first problem and reports it against the amount field.
TPayrollValidationResult ValidateThresholds(const TBonusType& t)
{
    const auto amount = TPayrollField::pfComponentAmount;
    if (t.Thresholds.isEmpty())
        return PayrollValidationError(amount, Msg("Dodaj co najmniej jeden próg premii od sprzedaży."));
    if (t.Thresholds.size() > MaxThresholds)
        return PayrollValidationError(amount, Format(Msg("Premia od sprzedaży - najwyżej %d progów."), MaxThresholds));
    for (int i = 0; i < t.Thresholds.size(); ++i) {
        const auto& step = t.Thresholds[i];
        if (step.SalesFrom < Currency())
            return PayrollValidationError(amount, Msg("Próg sprzedaży nie może być ujemny."));
        if (step.SalesFrom > MaxSales)
            return PayrollValidationError(amount, Msg("Nieprawidłowy próg sprzedaży."));
        if (step.Value < Currency())
            return PayrollValidationError(amount, Msg("Wartość progu premii nie może być ujemna."));
        // The ceiling of 1000 applies to percentages; when the threshold value is an amount, it
        // may be higher.
        if (t.SalesValue == TBonusSalesValue::bsvPercent && step.Value > Currency::FromInt(1000))
            return PayrollValidationError(amount, Format(Msg("Procent progu - najwyżej %d."), 1000));
        if (i > 0 && step.SalesFrom == t.Thresholds[i - 1].SalesFrom)
            return PayrollValidationError(amount,
                                          Format(Msg("Dwa progi od tej samej kwoty sprzedaży (%s)."), FormatZloty(step.SalesFrom)));
    }
    // Tiers apply a separate percentage to each slice of sales, which has no counterpart when a
    // threshold gives a fixed amount.
    if (t.SalesMode == TBonusSalesMode::bsmTiered && t.SalesValue == TBonusSalesValue::bsvAmount)
        return PayrollValidationError(amount, Msg("Progi schodkowe - tylko z % sprzedaży."));
    if (t.MaxAmount < Currency())
        return PayrollValidationError(amount, Msg("Najwyższa kwota premii nie może być ujemna."));
    return PayrollValidationOk();
}

TPayrollValidationResult NotesTooLong()
{
    return PayrollValidationError(TPayrollField::pfNone, Format(Msg("Uwagi - najwyżej %d znaków."), MaxNotesLength));
}

} // namespace

// Checks a normalised copy, so a name of spaces counts as empty and lengths are measured after
// trimming. The caller's record itself is not changed.
TPayrollValidationResult ValidateBonusType(const TBonusType& AType)
{
    const TBonusType t = NormalizeBonusType(AType);
    const auto name = TPayrollField::pfComponentName, amount = TPayrollField::pfComponentAmount;
    if (t.Name.isEmpty())
        return PayrollValidationError(name, Msg("Podaj nazwę rodzaju premii."));
    if (t.Name.size() > MaxNameLength)
        return PayrollValidationError(name, Format(Msg("Nazwa premii - najwyżej %d znaków."), MaxNameLength));
    if (t.Value < Currency())
        return PayrollValidationError(amount, Msg("Kwota albo procent premii nie może być ujemny."));
    if (t.Method == TBonusMethod::bmPercent && t.Value > Currency::FromInt(1000))
        return PayrollValidationError(amount, Format(Msg("Procent premii - najwyżej %d."), 1000));
    // Thresholds are checked for the sales method only; those left over from another setting do
    // not block saving a fixed or percentage bonus.
    if (t.Method == TBonusMethod::bmSales) {
        const auto thresholds = ValidateThresholds(t);
        if (!thresholds.Valid)
            return thresholds;
    }
    // Only the upper limit needs a test, since normalisation has already raised smaller values to
    // 1. The days are ignored when the bonus is not forfeited or has no absence kinds.
    if (!t.AbsenceKinds.IsEmpty() && t.AbsenceMode == TBonusAbsenceMode::bamForfeit && t.ForfeitDays > MaxForfeitDays)
        return PayrollValidationError(TPayrollField::pfNone, Format(Msg("Utrata premii - od 1 do %d dni nieobecności."), MaxForfeitDays));
    if (t.Notes.size() > MaxNotesLength)
        return NotesTooLong();
    return PayrollValidationOk();
}

// Shared by grants and sales, with the messages for a missing and a reversed period supplied by
// the caller. A date of 0 means not given, and this is tested before the order so that an empty
// end date is not reported as reversed. A period of one day is valid.
TPayrollValidationResult ValidatePersonPeriod(qint32 APersonId, TDateTime AFrom, TDateTime ATo, const QString& AMissing, const QString& AReversed)
{
    if (APersonId == 0)
        return PayrollValidationError(TPayrollField::pfPerson, Msg("Wybierz pracownika."));
    if (AFrom == 0 || ATo == 0)
        return PayrollValidationError(TPayrollField::pfDateFrom, AMissing);
    if (AFrom > ATo)
        return PayrollValidationError(TPayrollField::pfDateTo, AReversed);
    return PayrollValidationOk();
}

TPayrollValidationResult ValidateBonusGrant(const TBonusGrant& AGrant)
{
    const TBonusGrant g = NormalizeBonusGrant(AGrant);
    if (g.TypeId == 0)
        return PayrollValidationError(TPayrollField::pfComponentName, Msg("Wybierz rodzaj premii."));
    if (const TPayrollValidationResult period = ValidatePersonPeriod(g.PersonId, g.ForFrom, g.ForTo, Msg("Podaj okres, za który przysługuje premia."),
                                                                     Msg("Koniec okresu premii jest wcześniejszy niż początek."));
        !period.Valid)
        return period;
    // The payment month is required even before a payroll list exists, as it tells which list the
    // bonus waits for.
    if (g.PayYear < 2000 || g.PayYear > 2099 || g.PayMonth < 1 || g.PayMonth > 12)
        return PayrollValidationError(TPayrollField::pfMonth, Msg("Podaj miesiąc listy płac, na której premia ma być wypłacona."));
    if (g.Amount < Currency())
        return PayrollValidationError(TPayrollField::pfComponentAmount, Msg("Kwota premii nie może być ujemna."));
    if (g.Sales < Currency() || g.Sales > MaxSales)
        return PayrollValidationError(TPayrollField::pfComponentAmount, Msg("Sprzedaż w premii nie może być ujemna."));
    if (g.Notes.size() > MaxNotesLength)
        return NotesTooLong();
    return PayrollValidationOk();
}

TPayrollValidationResult ValidateBonusSales(const TBonusSales& ASales)
{
    const TBonusSales s = NormalizeBonusSales(ASales);
    if (const TPayrollValidationResult period = ValidatePersonPeriod(s.PersonId, s.DateFrom, s.DateTo, Msg("Podaj okres sprzedaży."),
                                                                     Msg("Koniec okresu sprzedaży jest wcześniejszy niż początek."));
        !period.Valid)
        return period;
    // The start is already known not to follow the end, so testing the start against 2000 and the
    // end against 2099 covers both dates.
    if (YearOfDay(s.DateFrom) < 2000 || YearOfDay(s.DateTo) > 2099)
        return PayrollValidationError(TPayrollField::pfDateFrom, Msg("Okres sprzedaży - lata 2000-2099."));
    // Negative sales are accepted, for instance for returned goods, so the limit applies to the
    // size of the amount regardless of sign.
    const Currency magnitude = s.Amount < Currency() ? -s.Amount : s.Amount;
    if (magnitude > MaxSales)
        return PayrollValidationError(TPayrollField::pfComponentAmount, Msg("Nieprawidłowa kwota sprzedaży."));
    if (s.Notes.size() > MaxNotesLength)
        return NotesTooLong();
    return PayrollValidationOk();
}

// ---- Periods ----

int MonthsInPeriod(TDateTime AFirstDay, TDateTime ALastDay)
{
    // A missing or reversed period counts as one month, so the result is never below 1.
    if (AFirstDay == 0 || AFirstDay > ALastDay)
        return 1;
    const QDate f = ToQDate(AFirstDay), l = ToQDate(ALastDay);
    // Counts the calendar months touched, not full months: 15 November 2023 to 10 February 2024
    // gives 24290 - 24287 + 1 = 4.
    return (l.year() * 12 + l.month()) - (f.year() * 12 + f.month()) + 1;
}

// Turns a period number into its first and last day. ANumber is the quarter or the month, is
// ignored for a yearly period, and falls back to the first quarter or January when out of range. A
// bonus without a period is treated like a monthly one.
void BonusPeriodRange(TBonusPeriod APeriod, int AYear, int ANumber, TDateTime& AFirstDay, TDateTime& ALastDay)
{
    int firstMonth = 1, months = 1;
    if (APeriod == TBonusPeriod::bnpQuarterly) {
        // Quarter 3 gives (3 - 1) * 3 + 1 = 7, so the range is 1 July to 30 September.
        firstMonth = (ANumber >= 1 && ANumber <= 4 ? ANumber - 1 : 0) * 3 + 1;
        months = 3;
    } else if (APeriod == TBonusPeriod::bnpAnnual) {
        months = 12;
    } else {
        firstMonth = ANumber >= 1 && ANumber <= 12 ? ANumber : 1;
    }
    const QDate first(AYear, firstMonth, 1);
    AFirstDay = DateTimeFromQDate(first);
    // Going to the first day after the period and one day back gives the right month end,
    // including 29 February in leap years.
    ALastDay = DateTimeFromQDate(first.addMonths(months).addDays(-1));
}

// Uses a name for the period when the dates fit one exactly, and otherwise the two dates. A
// quarterly or yearly bonus whose dates do not match falls through to the later forms, so one
// covering a single full month shows that month.
QString BonusForPeriodText(TBonusPeriod APeriod, TDateTime AFirstDay, TDateTime ALastDay)
{
    if (AFirstDay == 0 || ALastDay == 0)
        return {};
    const QDate f = ToQDate(AFirstDay), l = ToQDate(ALastDay);
    const bool wholeMonths = f.day() == 1 && l.day() == l.daysInMonth();
    const int months = MonthsInPeriod(AFirstDay, ALastDay);
    // Three full months are not enough; they must start a calendar quarter. April has (4 - 1) % 3
    // = 0 and gives quarter II, while February to April is shown as dates.
    if (APeriod == TBonusPeriod::bnpQuarterly && wholeMonths && months == 3 && (f.month() - 1) % 3 == 0) {
        static const char* const roman[4] = {"I", "II", "III", "IV"};
        return Format(Msg("%s kwartał %d"), Msg(roman[(f.month() - 1) / 3]), f.year());
    }
    if (APeriod == TBonusPeriod::bnpAnnual && wholeMonths && f.month() == 1 && l.month() == 12 && f.year() == l.year())
        return Format(Msg("rok %d"), f.year());
    if (wholeMonths && months == 1)
        return MonthYearText(f.year(), f.month());
    return DateToText(AFirstDay) + Msg(" - ") + DateToText(ALastDay);
}
