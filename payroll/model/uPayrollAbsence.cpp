/*
 * Turns recorded absences into classified days and works out the base from which sick pay is
 * counted. A record is normalised and validated first. Classify then orders the records by date
 * and walks them day by day, carrying the previous day, the benefit-day count and the yearly
 * employer count forward to choose who pays and at what rate. Separately, approved payroll items
 * are gathered into months, and CalcSicknessBase averages these with periodic bonuses into a net
 * monthly base, which SicknessDailyRate turns into a day's pay. Absence kinds take their yes/no
 * traits from one table indexed by the enumeration, so table and enumeration must change together.
 */
#include "payroll/model/uPayrollAbsence.h"

#include "payroll/model/uPayrollCalendar.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Rounding.h"
#include "platform/rtl/ZlotyRounding.h"

#include <QMap>

#include <algorithm>
#include <cmath>

namespace {

using AK = TAbsenceKind;

// A row holds no kind of its own; its position is the link. A row put in the middle without the
// matching enumeration value shifts the text and flags of the kinds after it. The flags are
// independent: the work-accident row has Incapacity and Benefit but not SickPay, so those days
// stay out of the sick-day count in Classify.
struct TAbKindRow {
    const char* Text;
    bool SickPay, Incapacity, Benefit, PaidLeave, Justified, Accident;
};

// In the order of the enumeration.
const TAbKindRow AbKindRows[] = {
    {"Choroba (zwolnienie lekarskie)", true, true, true, false, true, false},
    {"Choroba w okresie ciąży", true, true, true, false, true, false},
    {"Wypadek w drodze do pracy lub z pracy", true, true, true, false, true, true},
    {"Badania lub zabieg dawcy komórek, tkanek, narządów", true, true, true, false, true, false},
    {"Wypadek przy pracy, choroba zawodowa", false, true, true, false, true, true},
    {"Opieka nad dzieckiem lub członkiem rodziny", false, false, true, false, true, false},
    {"Urlop macierzyński, rodzicielski, ojcowski", false, false, true, false, true, false},
    {"Urlop bezpłatny", false, false, false, false, false, false},
    {"Nieobecność usprawiedliwiona niepłatna", false, false, false, false, true, false},
    {"Nieobecność nieusprawiedliwiona", false, false, false, false, false, false},
    {"Urlop wypoczynkowy", false, false, false, true, true, false},
    {"Urlop na żądanie", false, false, false, true, true, false},
    {"Urlop okolicznościowy", false, false, false, true, true, false},
    {"Opieka nad dzieckiem do 14 lat (art. 188 KP)", false, false, false, true, true, false},
    {"Zwolnienie - siła wyższa (art. 148¹ KP, 50%)", false, false, false, true, true, false},
    {"Urlop opiekuńczy (art. 173¹ KP, bezpłatny)", false, false, false, false, false, false},
    {"Świadczenie rehabilitacyjne (po okresie zasiłkowym)", false, false, true, false, true, false},
    {"Urlop wychowawczy", false, false, false, false, false, false},
    {"Zwolnienie na badania lekarskie w ciąży (art. 185 § 2 KP)", false, false, false, true, true, false},
    {"Urlop dla poratowania zdrowia nauczyciela (art. 73 KN)", false, false, false, true, true, false},
};
// Taken from the table, so a new row also widens the range of codes that AbsenceKindFromDb
// accepts.
constexpr int AbKindCount = int(sizeof(AbKindRows) / sizeof(AbKindRows[0]));

// Gives nullptr for a value outside the table, which the flag queries below turn into false
// instead of reading past the array.
const TAbKindRow* AbRow(TAbsenceKind AValue)
{
    const int i = int(AValue);
    return i >= 0 && i < AbKindCount ? &AbKindRows[i] : nullptr;
}

Currency AbInt(int AValue) { return Currency::FromInt(AValue); }
QString AbText(const char* AText) { return QString::fromUtf8(AText); }
// Cuts off the time of day, so that dates compare and subtract as whole days. Zero stands for "no
// date" and stays zero.
TDateTime AbDay(TDateTime AValue) { return AValue == 0 ? 0 : DateOf(AValue); }
int AbYear(TDateTime ADate) { return ToQDate(ADate).year(); }
TDateTime AbAddMonths(TDateTime ADate, int AMonths) { return DateTimeFromQDate(ToQDate(ADate).addMonths(AMonths)); }
// Numbers months in one unbroken run, so January 2024 is 2024 × 12 + 0 = 24288 and December 2023
// is 24287. Windows across a year end then need plain subtraction. The base calculations write out
// the same formula for Year and Month, and the two must agree.
int AbMonthIndex(TDateTime ADate)
{
    const QDate d = ToQDate(ADate);
    return d.year() * 12 + d.month() - 1;
}

// A x B / C exactly, to four decimals ties to even; 0 for a divisor not above 0.
Currency AbRatio(Currency A, std::int64_t B, std::int64_t C)
{
    if (C <= 0)
        return {};
    // The product is formed in 128 bits and rounded once, after the division, so a large amount
    // times B does not overflow 64 bits on the way.
    return Currency::FromRaw(
        static_cast<std::int64_t>(RoundedDivide(static_cast<__int128>(A.Raw()) * B, C, TRoundingMode::HalfEven)));
}

} // namespace

// ---- Kinds ----

int AbsenceKindToDb(TAbsenceKind AValue) { return int(AValue) + 1; }

// Stored codes start at 1 while the enumeration starts at 0, so the first row is code 1 and the
// twentieth is code 20. AbsenceKindToDb adds the same one, and both must keep the same offset.
TAbsenceKind AbsenceKindFromDb(int ACode)
{
    return PayrollEnumFromCode<TAbsenceKind>(ACode, 1, AbKindCount, "Nieznany rodzaj nieobecności: %d.");
}

QString AbsenceKindText(TAbsenceKind AValue)
{
    const TAbKindRow* r = AbRow(AValue);
    // A value outside the table gets the text of akCarerLeave, whose flags are all false, in line
    // with what the flag queries answer for such a value.
    return AbText(r ? r->Text : AbKindRows[int(AK::akCarerLeave)].Text);
}

bool AbsenceKindHasSickPay(TAbsenceKind AValue) { const auto* r = AbRow(AValue); return r && r->SickPay; }
bool AbsenceKindIsIncapacity(TAbsenceKind AValue) { const auto* r = AbRow(AValue); return r && r->Incapacity; }
bool AbsenceKindHasBenefit(TAbsenceKind AValue) { const auto* r = AbRow(AValue); return r && r->Benefit; }
bool AbsenceKindIsPaidLeave(TAbsenceKind AValue) { const auto* r = AbRow(AValue); return r && r->PaidLeave; }
bool AbsenceKindIsJustified(TAbsenceKind AValue) { const auto* r = AbRow(AValue); return r && r->Justified; }
bool AbsenceKindIsAccident(TAbsenceKind AValue) { const auto* r = AbRow(AValue); return r && r->Accident; }
// Wider than AbsenceKindIsJustified: unpaid leave has a false Justified flag, yet counts as
// excused here.
bool AbsenceKindIsExcused(TAbsenceKind AValue) { return AValue != AK::akUnexcused; }
// Health leave carries the PaidLeave flag, so Classify marks it as paid leave, but it is kept out
// of the leave-pay calculation.
bool AbsenceKindUsesLeavePay(TAbsenceKind AValue) { return AbsenceKindIsPaidLeave(AValue) && AValue != AK::akHealthLeave; }
bool AbsenceKindIsAnnualLeave(TAbsenceKind AValue) { return AValue == AK::akLeave || AValue == AK::akLeaveOnDemand; }

// The exceptions come before the general test because the flags would catch them too:
// akForceMajeure has PaidLeave and would come out as 100 instead of 50. Kinds with neither a
// benefit nor paid leave get 0. Classify treats the result as a starting rate and replaces it for
// maternity, rehabilitation and hospital days.
Currency AbsenceKindPayPercent(TAbsenceKind AValue)
{
    if (AValue == AK::akSickness || AValue == AK::akCare)
        return AbInt(80);
    if (AValue == AK::akForceMajeure)
        return AbInt(50);
    if (AValue == AK::akRehabilitation)
        return AbInt(90);
    if (AbsenceKindHasBenefit(AValue) || AbsenceKindIsPaidLeave(AValue))
        return AbInt(100);
    return {};
}

QString BenefitName(TAbsenceKind AValue)
{
    switch (AValue) {
    case AK::akWorkAccident: return AbText("Zasiłek chorobowy z ubezpieczenia wypadkowego");
    case AK::akCare: return AbText("Zasiłek opiekuńczy");
    case AK::akMaternity: return AbText("Zasiłek macierzyński");
    case AK::akRehabilitation: return AbText("Świadczenie rehabilitacyjne");
    // Covers sickness, pregnancy and the other kinds not named above. Nothing here checks that the
    // kind has a benefit, so callers must ask AbsenceKindHasBenefit first.
    default: return AbText("Zasiłek chorobowy");
    }
}

int MaternityLeaveToDb(TMaternityLeave AValue) { return int(AValue); }

// Stored as the enumeration value itself, with no shift by one, unlike absence kinds.
TMaternityLeave MaternityLeaveFromDb(int ACode)
{
    return PayrollEnumFromCode<TMaternityLeave>(ACode, 0, 4, "Nieznany rodzaj urlopu z zasiłkiem macierzyńskim: %d.");
}

QString MaternityLeaveText(TMaternityLeave AValue)
{
    switch (AValue) {
    case TMaternityLeave::mlMaternityAll: return AbText("Urlop macierzyński - 81,5% (wniosek o zasiłek za cały okres)");
    case TMaternityLeave::mlParental: return AbText("Urlop rodzicielski - 70%");
    case TMaternityLeave::mlParentalAll: return AbText("Urlop rodzicielski - 81,5% (wniosek o zasiłek za cały okres)");
    case TMaternityLeave::mlPaternity: return AbText("Urlop ojcowski - 100%");
    default: return AbText("Urlop macierzyński - 100%");
    }
}

Currency MaternityLeavePercent(TMaternityLeave AValue)
{
    switch (AValue) {
    case TMaternityLeave::mlMaternityAll:
    // Raw units are ten-thousandths, so 815000 is 81.5, which FromInt could not express.
    case TMaternityLeave::mlParentalAll: return Currency::FromRaw(815000);
    case TMaternityLeave::mlParental: return AbInt(70);
    default: return AbInt(100);
    }
}

// Parental leave counts as maternal here; paternity leave is the one exception.
bool MaternityLeaveIsMaternal(TMaternityLeave AValue) { return AValue != TMaternityLeave::mlPaternity; }

bool MaternityLeaveIsParental(TMaternityLeave AValue)
{
    return AValue == TMaternityLeave::mlParental || AValue == TMaternityLeave::mlParentalAll;
}

int MaternityOtherTitlesToDb(TMaternityOtherTitles AValue) { return int(AValue); }

TMaternityOtherTitles MaternityOtherTitlesFromDb(int ACode)
{
    return PayrollEnumFromCode<TMaternityOtherTitles>(ACode, 0, 2, "Nieznany zbieg tytułów zasiłku macierzyńskiego: %d.");
}

QString MaternityOtherTitlesText(TMaternityOtherTitles AValue)
{
    switch (AValue) {
    case TMaternityOtherTitles::motThisPayer:
        return AbText("Także z innych tytułów - podwyższenie wypłaca ten płatnik");
    case TMaternityOtherTitles::motOtherPayer:
        return AbText("Także z innych tytułów - podwyższenie wypłaca inny płatnik albo ZUS");
    default: return AbText("Tylko u tego płatnika");
    }
}

QString AbsencePayText(TAbsencePay AValue)
{
    switch (AValue) {
    case TAbsencePay::apWaiting: return AbText("okres wyczekiwania - bez świadczenia");
    case TAbsencePay::apEmployer: return AbText("wynagrodzenie chorobowe");
    case TAbsencePay::apZus: return AbText("zasiłek");
    case TAbsencePay::apExhausted: return AbText("po okresie zasiłkowym - bez zasiłku");
    case TAbsencePay::apPaidLeave: return AbText("płatne jak za urlop");
    default: return AbText("bez wynagrodzenia");
    }
}

QString DaysText(int ADays)
{
    // Polish needs the singular for exactly 1; 0 and the numbers from 2 up share "dni".
    return Format(QStringLiteral("%d %s"), ADays, ADays == 1 ? AbText("dzień") : QStringLiteral("dni"));
}

QString PercentNumberText(Currency AValue) { return FormatCurr(QStringLiteral("0.##"), AValue); }

// ---- The record ----

int TAbsence::Days() const
{
    const TDateTime from = AbDay(DateFrom);
    const TDateTime to = AbDay(DateTo);
    // A missing last day is zero and so lies before the first, which means this test also covers
    // an unfinished record.
    if (from == 0 || from > to)
        return 0;
    // Both end days belong to the absence: 10 to 12 March is 2 + 1 = 3 days.
    return int(to - from) + 1;
}

bool TAbsence::Overlaps(TDateTime AFrom, TDateTime ATo) const
{
    // Both ranges include their end days, so an absence of 1 to 10 May overlaps a range that
    // starts on 10 May.
    return AbDay(DateFrom) <= AbDay(ATo) && AbDay(DateTo) >= AbDay(AFrom);
}

bool TAbsence::InHospital(TDateTime ADate) const
{
    const TDateTime d = AbDay(ADate);
    // Both ends must be set. A stay with one end missing counts as no stay, not as an open one.
    return HospitalFrom != 0 && HospitalTo != 0 && d >= AbDay(HospitalFrom) && d <= AbDay(HospitalTo);
}

// Returns a copy with the stay cut to the absence: for an absence of 5 to 20 June and a stay of 1
// to 8 June it keeps 5 to 8 June. The original is left unchanged.
TAbsence TAbsence::WithHospital(TDateTime AFrom, TDateTime ATo) const
{
    TAbsence a = *this;
    // Cleared before the checks, so that the early returns hand back a record without a stay
    // rather than with the old one.
    a.HospitalFrom = 0;
    a.HospitalTo = 0;
    if (!AbsenceKindIsIncapacity(Kind) || AFrom == 0 || ATo == 0)
        return a;
    const TDateTime from = std::max(AbDay(AFrom), AbDay(DateFrom));
    const TDateTime to = std::min(AbDay(ATo), AbDay(DateTo));
    if (from > to)
        return a;
    a.HospitalFrom = from;
    a.HospitalTo = to;
    return a;
}

TAbsence NewAbsence(qint32 ACompanyId, qint32 APersonId, TAbsenceKind AKind, TDateTime AFrom, TDateTime ATo)
{
    TAbsence a;
    a.CompanyId = ACompanyId;
    a.PersonId = APersonId;
    a.Kind = AKind;
    a.DateFrom = AbDay(AFrom);
    a.DateTo = AbDay(ATo);
    return a;
}

// Drops values that have no meaning for the chosen kind, so that leftovers from an earlier choice
// do not reach validation or pay. The order matters: the leave type is settled first, then the
// other titles that depend on it, then the amount that depends on those.
TAbsence NormalizeAbsence(const TAbsence& AAbsence)
{
    TAbsence a = AAbsence;
    a.DateFrom = AbDay(a.DateFrom);
    a.DateTo = AbDay(a.DateTo);
    a.HospitalFrom = AbDay(a.HospitalFrom);
    a.HospitalTo = AbDay(a.HospitalTo);
    a.Certificate = a.Certificate.trimmed().toUpper();
    a.Notes = a.Notes.trimmed();
    a.ManualBase = RoundMoney(a.ManualBase);
    if (a.Kind != AK::akMaternity)
        a.MaternityLeave = TMaternityLeave::mlMaternity;
    if (a.Kind != AK::akMaternity || a.MaternityLeave == TMaternityLeave::mlPaternity)
        a.OtherTitles = TMaternityOtherTitles::motNone;
    // The amount is kept just when this payer pays the increase; otherwise it becomes zero, and a
    // negative leftover can no longer fail validation.
    a.OtherBenefit = a.OtherTitles == TMaternityOtherTitles::motThisPayer ? RoundMoney(a.OtherBenefit) : Currency();
    // A compensation request goes with maternity leave paid at 81.5% throughout; for other
    // absences the date is cleared.
    if (a.Kind == AK::akMaternity && a.MaternityLeave == TMaternityLeave::mlMaternityAll)
        a.CompensationRequest = AbDay(a.CompensationRequest);
    else
        a.CompensationRequest = 0;
    if (!AbsenceKindIsIncapacity(a.Kind)) {
        a.HospitalFrom = 0;
        a.HospitalTo = 0;
    }
    return a;
}

// Checks a normalised copy and stops at the first failure, naming the field to correct. Spaces
// around the certificate number therefore do not count towards its length, and hospital dates on a
// kind without incapacity go unreported because they are already cleared. The caller's record is
// not changed and has to be normalised separately before use.
TAbsenceValidationResult ValidateAbsence(const TAbsence& AAbsence)
{
    const TAbsence a = NormalizeAbsence(AAbsence);
    auto fail = [](TAbsenceField AField, const QString& AMessage) {
        return TAbsenceValidationResult{false, AField, AMessage};
    };
    using F = TAbsenceField;
    if (a.PersonId == 0)
        return fail(F::afPerson, AbText("Wybierz pracownika."));
    if (a.DateFrom == 0)
        return fail(F::afDateFrom, AbText("Podaj pierwszy dzień nieobecności."));
    if (a.DateTo == 0)
        return fail(F::afDateTo, AbText("Podaj ostatni dzień nieobecności."));
    if (a.DateFrom > a.DateTo)
        return fail(F::afDateTo, AbText("Ostatni dzień nieobecności jest wcześniejszy niż pierwszy."));
    // The limit is in calendar days with both ends counted. The missing and reversed dates were
    // rejected above, so Days() is at least 1 here.
    const int limit = a.Kind == AK::akParentalLeave ? 1096 : 366;
    if (a.Days() > limit)
        return fail(F::afDateTo, Format(AbText("Nieobecność może obejmować najwyżej %d dni - dłuższą wpisz w częściach "
                                               "(np. kolejne zwolnienia lekarskie)."),
                                        limit));
    if (a.Certificate.size() > 30)
        return fail(F::afCertificate, Format(AbText("Seria i numer zaświadczenia - najwyżej %d znaków."), 30));
    if (a.ManualBase < Currency())
        return fail(F::afBase, AbText("Podstawa wymiaru nie może być ujemna."));
    // Zero means that no base was entered by hand, so a positive amount is what needs a kind with
    // sick pay.
    if (a.ManualBase > Currency() && !AbsenceKindHasSickPay(a.Kind))
        return fail(F::afBase,
                    AbText("Podstawę wymiaru wpisuje się tylko przy chorobie (wynagrodzenie chorobowe pracodawcy)."));
    // Compares whether each end is empty, which catches exactly one missing date; both empty is
    // allowed. The range test below can then rely on both being set.
    if ((a.HospitalFrom == 0) != (a.HospitalTo == 0))
        return fail(F::afHospital, AbText("Podaj pierwszy i ostatni dzień pobytu w szpitalu (albo żaden)."));
    if (a.HospitalFrom != 0 &&
        (a.HospitalFrom > a.HospitalTo || a.HospitalFrom < a.DateFrom || a.HospitalTo > a.DateTo))
        return fail(F::afHospital, AbText("Pobyt w szpitalu musi mieścić się w okresie nieobecności."));
    if (a.OtherBenefit < Currency())
        return fail(F::afOtherTitles, AbText("Kwota zasiłku z innych tytułów nie może być ujemna."));
    // A request dated on the last day of the leave is accepted; one dated a day earlier is not.
    if (a.CompensationRequest != 0 && a.CompensationRequest < a.DateTo)
        return fail(F::afCompensation,
                    AbText("Wniosek o wyrównanie zasiłku do 100% (art. 31 ust. 4) dotyczy pobranego zasiłku - data "
                           "wniosku nie wcześniejsza niż ostatni dzień urlopu macierzyńskiego."));
    if (a.Notes.size() > 500)
        return fail(F::afNotes, Format(AbText("Uwagi - najwyżej %d znaków."), 500));
    return {};
}

// ---- Classified days ----

QString TAbsenceDay::ZusCode() const
{
    // Who pays is decided first, then the kind. The same sickness day gives 331 when the employer
    // pays, 313 as a benefit, and 151 while waiting or after the benefit period, because those two
    // fall through to the last switch. Paid leave has no code.
    switch (Pay) {
    case TAbsencePay::apEmployer: return QStringLiteral("331");
    case TAbsencePay::apZus:
        switch (Kind) {
        case AK::akWorkAccident: return QStringLiteral("314");
        case AK::akCare: return QStringLiteral("312");
        case AK::akMaternity: return QStringLiteral("311");
        case AK::akRehabilitation: return Accident ? QStringLiteral("322") : QStringLiteral("321");
        default: return QStringLiteral("313");
        }
    case TAbsencePay::apPaidLeave: return {};
    default:
        switch (Kind) {
        case AK::akUnpaidLeave: return QStringLiteral("111");
        case AK::akUnexcused: return QStringLiteral("152");
        case AK::akCarerLeave: return QStringLiteral("131");
        case AK::akParentalLeave: return QStringLiteral("121");
        default: return QStringLiteral("151");
        }
    }
}

// Classify writes the day's Accident flag just for rehabilitation, to remember that it followed a
// work accident. The days of the work accident itself are recognised by their kind.
bool TAbsenceDay::FromAccidentInsurance() const { return Kind == AK::akWorkAccident || Accident; }

TAbsenceDays TAbsenceDayArrayHelper::OfAbsence(const TAbsenceDays& A, qint32 AAbsenceId)
{
    return RecordsWhere(A, [AAbsenceId](const TAbsenceDay& d) { return d.AbsenceId == AAbsenceId; });
}

// Both bounds are included and the order of the days is kept.
TAbsenceDays TAbsenceDayArrayHelper::Between(const TAbsenceDays& A, TDateTime AFrom, TDateTime ATo)
{
    TAbsenceDays r;
    const TDateTime from = AbDay(AFrom);
    const TDateTime to = AbDay(ATo);
    for (const TAbsenceDay& d : A)
        if (AbDay(d.Date) >= from && AbDay(d.Date) <= to)
            r.append(d);
    return r;
}

int TAbsenceDayArrayHelper::CountPay(const TAbsenceDays& A, TAbsencePay APay)
{
    return int(std::count_if(A.begin(), A.end(), [APay](const TAbsenceDay& d) { return d.Pay == APay; }));
}

// Classify leaves DailyPay alone, so the days need their amounts filled in before this total means
// anything.
Currency TAbsenceDayArrayHelper::EmployerPayTotal(const TAbsenceDays& A)
{
    Currency total;
    for (const TAbsenceDay& d : A)
        if (d.Pay == TAbsencePay::apEmployer)
            total += d.DailyPay;
    return total;
}

bool TAbsenceDayArrayHelper::TryFind(const TAbsenceDays& A, TDateTime ADate, TAbsenceDay& ADay)
{
    return FindRecordOfDay(A, ADate, ADay, AbDay);
}

// Counts insured days before ADate, joining earlier periods when the break between them is at most
// 30 days. For periods 1 to 31 January and from 1 March 2023, 11 March gives 10 days of the
// current period, a break of 28 days, and 31 more: 41. If no period covers the date, the result is
// 0.
int TAbsenceCalc::InsuredDaysBefore(const TInsurancePeriods& APeriods, TDateTime ADate)
{
    const TDateTime day = AbDay(ADate);
    TInsurancePeriods p = APeriods;
    for (TInsurancePeriod& x : p) {
        x.DateFrom = AbDay(x.DateFrom);
        x.DateTo = AbDay(x.DateTo);
    }
    // The backward walk below needs the periods in order of start. The caller's list is in no
    // assured order, so a copy is sorted.
    std::stable_sort(p.begin(), p.end(),
                     [](const TInsurancePeriod& A, const TInsurancePeriod& B) { return A.DateFrom < B.DateFrom; });
    int current = -1;
    // A zero DateTo means the period is still open. When several periods cover the day, the one
    // that starts last wins, and the others are picked up by the walk back.
    for (int i = 0; i < p.size(); ++i)
        if (p[i].DateFrom <= day && (p[i].DateTo == 0 || p[i].DateTo >= day))
            current = i;
    if (current < 0)
        return 0;
    int result = int(day - p[current].DateFrom);
    TDateTime cursor = p[current].DateFrom;
    for (int i = current - 1; i >= 0; --i) {
        // An earlier open period is taken to run up to the day asked about, so it goes to the
        // overlap branch and is not treated as a break.
        const TDateTime end = p[i].DateTo == 0 ? day : p[i].DateTo;
        if (end < cursor) {
            if (cursor - end - 1 > 30)
                break;
            result += int(end - p[i].DateFrom) + 1;
            cursor = p[i].DateFrom;
        } else if (p[i].DateFrom < cursor) {
            // For overlapping periods just the part before the days already counted is added. With
            // a cursor at 11 January and an earlier period of 1 to 20 January, that is 10 days, so
            // no day counts twice.
            result += int(cursor - p[i].DateFrom);
            cursor = p[i].DateFrom;
        }
    }
    return result;
}

// A period marked NoWaiting that covers the day is enough by itself; otherwise the insured days
// decide. A day outside the recorded periods has 0 insured days and is still waiting.
bool TAbsenceCalc::WaitingPeriodServed(const TSicknessSettings& ASettings, TDateTime ADate)
{
    const TDateTime day = AbDay(ADate);
    for (const TInsurancePeriod& p : ASettings.Periods)
        if (p.NoWaiting && AbDay(p.DateFrom) <= day && (p.DateTo == 0 || AbDay(p.DateTo) >= day))
            return true;
    // Without recorded periods the count below would be 0 and sick days would be held as waiting,
    // so an empty list means that no waiting applies.
    if (ASettings.Periods.isEmpty())
        return true;
    // The day itself is not among the 30: with insurance from 1 March and nothing before, 31 March
    // is the first day that passes.
    return InsuredDaysBefore(ASettings.Periods, day) >= 30;
}

int TAbsenceCalc::EmployerSickDaysLimit(TDateTime ABirthDate, int AYear)
{
    // The lower limit starts in the year after the one in which the person turns 50: for a birth
    // year of 1974, 2024 still gives 33 and 2025 gives 14. An unknown birth date gives 33.
    return ABirthDate != 0 && AbYear(ABirthDate) + 50 < AYear ? 14 : 33;
}

// Produces one entry per day of each valid absence. A day's result depends on the days before it,
// so a single absence cannot be classified alone: the earlier ones, or ASettings.Previous and the
// Prior fields that stand in for them, must be supplied too.
TAbsenceDays TAbsenceCalc::Classify(const TAbsences& AAbsences, const TSicknessSettings& ASettings)
{
    TAbsences sorted = AAbsences;
    // Days must be met in date order for the counters to be right. Id settles equal starts, so the
    // result does not depend on the order of the input.
    std::stable_sort(sorted.begin(), sorted.end(), [](const TAbsence& A, const TAbsence& B) {
        const TDateTime a = AbDay(A.DateFrom), b = AbDay(B.DateFrom);
        return a != b ? a < b : A.Id < B.Id;
    });

    TAbsenceDays days;
    qsizetype total = 0;
    for (const TAbsence& a : std::as_const(sorted))
        if (AbDay(a.DateFrom) != 0 && AbDay(a.DateFrom) <= AbDay(a.DateTo))
            total += qsizetype(AbDay(a.DateTo) - AbDay(a.DateFrom)) + 1;
    days.reserve(total);
    bool hasPrev = false;
    TAbsenceDay prev;
    // Benefit days used in the current benefit period, checked against limit. Both run across
    // separate absences until the reset below.
    int count = 0;
    int limit = 182;
    TDateTime lastIncapacity = 0;
    // Two yearly counts: employerDays has the days paid by the employer, sickDays the days of
    // kinds with sick pay, whoever pays and even while waiting. The second serves just the
    // hospital rate.
    QMap<int, int> employerDays;
    QMap<int, int> sickDays;
    // Days from before these records start both counts. Several entries for one year add up.
    for (const TPreviousSickDays& p : ASettings.Previous)
        if (p.Year > 0 && p.Days > 0) {
            employerDays[p.Year] += p.Days;
            sickDays[p.Year] += p.Days;
        }

    // Stands in for the last sick day before the records begin. With 40 prior benefit days, an
    // absence starting the day after PriorIncapacityTo continues as day 41, keeps the old chain
    // start and, if ZUS was already paying, stays with ZUS.
    if (ASettings.PriorIncapacityTo != 0 && ASettings.PriorBenefitDays > 0) {
        hasPrev = true;
        prev.Kind = AK::akSickness;
        prev.Date = AbDay(ASettings.PriorIncapacityTo);
        prev.ChainStart = ASettings.PriorIncapacityFrom != 0 ? AbDay(ASettings.PriorIncapacityFrom) : prev.Date;
        prev.Pay = ASettings.PriorBenefitZus ? TAbsencePay::apZus : TAbsencePay::apEmployer;
        prev.BenefitDay = ASettings.PriorBenefitDays;
        count = ASettings.PriorBenefitDays;
        lastIncapacity = prev.Date;
    }

    for (const TAbsence& a : sorted) {
        const TDateTime from = AbDay(a.DateFrom);
        const TDateTime to = AbDay(a.DateTo);
        if (from == 0 || from > to)
            continue;
        for (TDateTime d = from; d <= to; d += 1) {
            TAbsenceDay day;
            day.Date = d;
            day.AbsenceId = a.Id;
            day.Kind = a.Kind;
            day.Prior = a.PriorProgram;
            day.Rate = AbsenceKindPayPercent(a.Kind);
            if (a.Kind == AK::akMaternity) {
                day.MaternityLeave = a.MaternityLeave;
                day.OtherTitles = a.OtherTitles;
                day.OtherBenefit = a.OtherBenefit;
                day.CompensationRequest = a.CompensationRequest;
                day.Rate = MaternityLeavePercent(a.MaternityLeave);
            }
            // Calendar days count, so a weekend left out between two certificates breaks
            // adjacency.
            const bool adjacent = hasPrev && d == prev.Date + 1;
            const int year = AbYear(d);
            if (AbsenceKindIsIncapacity(a.Kind)) {
                const bool continued = adjacent && AbsenceKindIsIncapacity(prev.Kind);
                day.ChainStart = continued ? prev.ChainStart : d;
                // Decides whether a new benefit period starts. After incapacity ending on 31
                // March, a new one from 31 May has a break of 60 days and goes on counting; from 1
                // June the break is 61 and the count restarts. Pregnancy restarts it after any
                // interruption, but not when it follows directly.
                if (!continued && (lastIncapacity == 0 || d - lastIncapacity - 1 > 60 || a.Kind == AK::akPregnancy)) {
                    count = 0;
                    limit = 182;
                }
                // The higher limit remains until the next reset, so ordinary sickness that follows
                // pregnancy directly keeps 270.
                if (a.Kind == AK::akPregnancy)
                    limit = 270;
                // Must come after the reset test, which needs the previous date. Waiting days move
                // it as well.
                lastIncapacity = d;
                const int yearLimit = EmployerSickDaysLimit(ASettings.BirthDate, year);
                // Accident kinds skip the waiting period. A waiting day uses up neither a benefit
                // day nor an employer day.
                if (AbsenceKindIsAccident(a.Kind) || WaitingPeriodServed(ASettings, d)) {
                    ++count;
                    day.BenefitDay = count;
                    // The order of the tests sets the priority: an exhausted period beats
                    // everything, and a case already with ZUS stays there. Say the waiting period
                    // is over, the limit is 33 and sickness starts on 20 November: the employer
                    // pays to 22 December and ZUS from the 23rd. On 1 January the new year's
                    // employer count is 0, yet the unbroken case does not return to the employer.
                    if (count > limit)
                        day.Pay = TAbsencePay::apExhausted;
                    else if (a.Kind == AK::akWorkAccident)
                        day.Pay = TAbsencePay::apZus;
                    else if (continued && prev.Pay == TAbsencePay::apZus && AbsenceKindHasSickPay(prev.Kind))
                        day.Pay = TAbsencePay::apZus;
                    else if (employerDays.value(year) < yearLimit) {
                        day.Pay = TAbsencePay::apEmployer;
                        // Raised after the comparison, so EmployerDay runs from 1 up to the yearly
                        // limit.
                        day.EmployerDay = ++employerDays[year];
                    } else
                        day.Pay = TAbsencePay::apZus;
                } else
                    day.Pay = TAbsencePay::apWaiting;
                int k = 0;
                if (AbsenceKindHasSickPay(a.Kind))
                    k = ++sickDays[year];
                // The hospital rate concerns plain sickness paid by ZUS. Pregnancy, accident and
                // donor days keep their 100, and employer-paid days keep their usual rate.
                if (a.Kind == AK::akSickness && day.Pay == TAbsencePay::apZus && a.InHospital(d)) {
                    day.Hospital = true;
                    // With the 14-day limit, sick days 15 to 33 of the year are paid at 80 even in
                    // hospital: day 20 gives 80, day 34 gives 70. Under the 33-day limit it is 70
                    // throughout.
                    day.Rate = AbInt(yearLimit == 14 && k >= 15 && k <= 33 ? 80 : 70);
                }
            } else if (AbsenceKindHasBenefit(a.Kind)) {
                // The chain goes on just from the same kind on the day before, so rehabilitation
                // straight after sickness starts its own chain, from which its months are counted.
                day.ChainStart = adjacent && prev.Kind == a.Kind ? prev.ChainStart : d;
                day.Pay = TAbsencePay::apZus;
                if (a.Kind == AK::akRehabilitation) {
                    const bool prevRehab = adjacent && prev.Kind == AK::akRehabilitation;
                    // The origin is known on the first rehabilitation day from the kind before it;
                    // later days inherit it from the previous day, here through a rate of 100
                    // without the accident mark. A gap of one day loses it.
                    const bool fromPregnancy =
                        adjacent && (prev.Kind == AK::akPregnancy ||
                                     (prevRehab && prev.Rate == AbInt(100) && !prev.Accident));
                    const bool fromAccident = adjacent && (prev.Kind == AK::akWorkAccident || (prevRehab && prev.Accident));
                    day.Accident = fromAccident;
                    if (fromPregnancy || fromAccident)
                        day.Rate = AbInt(100);
                    else
                        day.Rate = AbInt(d < AbAddMonths(day.ChainStart, 3) ? 90 : 75);
                    // Twelve months after the chain start the benefit ends, whatever the rate: for
                    // a start on 10 January, from 10 January of the next year.
                    if (d >= AbAddMonths(day.ChainStart, 12))
                        day.Pay = TAbsencePay::apExhausted;
                }
            } else if (AbsenceKindIsPaidLeave(a.Kind))
                day.Pay = TAbsencePay::apPaidLeave;
            else
                day.Pay = TAbsencePay::apNone;
            days.append(day);
            // Set for leave days too, so a day of leave between two certificates breaks the chain,
            // while lastIncapacity still lets the benefit count go on within 60 days.
            prev = day;
            hasPrev = true;
        }
    }
    return days;
}

// Gives one day's pay as a thirtieth of the monthly base at the given percentage: 5000.00 at 80 is
// 133.3333, then 133.33. Dividing once avoids rounding the monthly amount first.
Currency SicknessDailyRate(Currency ABase, Currency ARate)
{
    // Base (raw) × rate (raw) / 10 000 is the product; over 100 and 30 in the same exact step.
    return RoundMoney(Currency::FromRaw(static_cast<std::int64_t>(RoundedDivide(
        static_cast<__int128>(ABase.Raw()) * ARate.Raw(), __int128(Currency::Scale) * 3000, TRoundingMode::HalfEven))));
}

// ---- The benefit base ----

Currency TSicknessBaseMonth::NetAmount(Currency ADefaultSocialRate) const
{
    Currency fixed = FixedAmount;
    Currency variable = VariableAmount;
    // Undoes the effect of justified absence. The fixed part gets its deduction back, and the
    // reduced variable part is scaled to the full month: with 1000 variable, 800 of it reduced, 16
    // days worked and 4 justified, it is 200 + 800 × 20 / 16 = 1200. With no day worked there is
    // nothing to scale from, so the variable part stays as it is.
    if (JustifiedDays > 0) {
        fixed += FixedDeduction;
        if (WorkedDays > 0 && VariableReduced > Currency())
            variable = VariableAmount - VariableReduced +
                       RoundMoney(AbRatio(VariableReduced, WorkedDays + JustifiedDays, WorkedDays));
    }
    // The rate found from the month's own payroll comes first; the default serves months without
    // one.
    const Currency rate = SocialRate > Currency() ? SocialRate : ADefaultSocialRate;
    return (fixed + variable) - PercentOf(fixed + variable, rate);
}

bool VariableReducedForAbsence(const TPayComponent& AComponent)
{
    return AComponent.Kind == TPayComponentKind::pckBasic || AComponent.Kind == TPayComponentKind::pckBonusGrant;
}

// Folds approved payroll items into one entry per month, in rising order of month because QMap
// sorts its keys. SicknessBonusPart depends on that order when it takes the first month as the
// start of employment.
TSicknessBaseMonths SicknessBaseMonths(const TPayrollItems& AItems, const TEmploymentContracts& AContracts)
{
    // Holds pointers into AItems, which must not change while the months are being built.
    QMap<int, QList<const TPayrollItem*>> byMonth;
    for (const TPayrollItem& i : AItems)
        if (i.PayrollStatus == TPayrollStatus::prsApproved)
            byMonth[i.YearMonth()].append(&i);

    TSicknessBaseMonths months;
    for (auto it = byMonth.cbegin(); it != byMonth.cend(); ++it) {
        TSicknessBaseMonth m;
        m.Year = it.key() / 100;
        m.Month = it.key() % 100;
        TDateTime earliest = 0, latest = 0;
        Currency socialBase, insured;
        bool firstItem = true;
        for (const TPayrollItem* i : it.value()) {
            if (i->PeriodFrom != 0) {
                const TDateTime from = AbDay(i->PeriodFrom);
                const TDateTime to = AbDay(i->PeriodTo);
                if (earliest == 0 || from < earliest)
                    earliest = from;
                // The working time of the item that ends last stands for the month; on equal ends
                // the later item in the list wins.
                if (latest == 0 || to >= latest) {
                    latest = to;
                    m.WorkTimeNumerator = i->WorkTimeNumerator;
                    m.WorkTimeDenominator = i->WorkTimeDenominator;
                }
            }
            const int c = TEmploymentContractArrayHelper::IndexOf(AContracts, i->ContractId);
            // An item whose contract is not found is treated as not hourly.
            const bool hourly = c >= 0 && AContracts[c].PayKind == TEmploymentPayKind::epkHourly;
            for (const TPayComponent& pc : i->Components) {
                if (!pc.Zus || !pc.SicknessBase)
                    continue;
                // Quarterly and annual bonuses are set aside with the period they were earned for.
                // Left in the monthly amounts they would weigh fully on the month of payment;
                // SicknessBonusPart spreads them instead.
                if (pc.BonusPeriod == TBonusPeriod::bnpQuarterly || pc.BonusPeriod == TBonusPeriod::bnpAnnual)
                    m.Bonuses.append({pc.BonusPeriod, pc.ForFrom, pc.ForTo, pc.Amount, pc.Name});
                else if (pc.IsFixedPart(hourly))
                    m.FixedAmount += pc.Amount;
                else {
                    m.VariableAmount += pc.Amount;
                    if (VariableReducedForAbsence(pc))
                        m.VariableReduced += pc.Amount;
                }
            }
            m.FixedDeduction += i->JustifiedDeduction;
            socialBase += i->SocialBase;
            insured += i->InsuredSocial();
            // Days are taken from one item, not added up, since two contracts in a month of 21
            // working days would otherwise give 42. The item with the most required days wins, and
            // on a tie the one with fewer days worked.
            if (firstItem || i->RequiredDays > m.RequiredDays ||
                (i->RequiredDays == m.RequiredDays && i->WorkedDays < m.WorkedDays)) {
                m.RequiredDays = i->RequiredDays;
                m.WorkedDays = i->WorkedDays;
                m.JustifiedDays = i->JustifiedDays;
            }
            firstItem = false;
        }
        const QDate first(m.Year, m.Month, 1);
        // Needs an item period that starts by the first day of the month and one that ends on its
        // last day or later. SicknessPayPart passes over months that are not full.
        m.FullMonth = earliest != 0 && earliest <= DateTimeFromQDate(first) &&
                      latest >= DateTimeFromQDate(first.addMonths(1).addDays(-1));
        // Items without day counts are taken as fully worked, with the working days of their
        // period as the norm.
        if (m.RequiredDays == 0) {
            m.RequiredDays = earliest != 0 ? WorkingDaysBetween(earliest, latest) : 0;
            m.WorkedDays = m.RequiredDays;
            m.JustifiedDays = 0;
        }
        // Insured contributions of 685.50 on a base of 5000.00 give 0.1371, so the rate is 13.71.
        // Without a base the month has no rate of its own here.
        if (socialBase > Currency())
            // × 100 ÷ the base, rounded once to two places: the quotient's raw units are hundredths of a percent.
            m.SocialRate = Currency::MulDiv(insured, Currency::Scale, socialBase.Raw(), TRoundingMode::HalfAwayFromZero) * 100;
        months.append(m);
    }
    return months;
}

Currency SicknessPayPart(TDateTime ADate, const TSicknessBaseMonths& AMonths, Currency AContractPay,
                         int AWorkTimeNumerator, int AWorkTimeDenominator, Currency ASocialRate, QString& ARule)
{
    const int m0 = AbMonthIndex(AbDay(ADate));
    TSicknessBaseMonths window, eligible;
    for (const TSicknessBaseMonth& m : AMonths) {
        const int index = m.Year * 12 + m.Month - 1;
        // The window is the twelve months before the month of incapacity, which is itself left
        // out. For May 2024 it runs from May 2023 to April 2024.
        if (m.FullMonth && index >= m0 - 12 && index <= m0 - 1)
            window.append(m);
    }
    const Currency contractNet = AContractPay - PercentOf(AContractPay, ASocialRate);
    if (window.isEmpty()) {
        ARule = AbText("wynagrodzenie z umowy za pełny miesiąc (art. 37 - brak pełnego miesiąca zatrudnienia)");
        return RoundMoney(contractNet);
    }
    for (const TSicknessBaseMonth& m : window)
        if (m.RequiredDays == 0 || 2 * m.WorkedDays >= m.RequiredDays)
            eligible.append(m);
    if (eligible.isEmpty()) {
        ARule = AbText("wynagrodzenie z umowy za pełny miesiąc (art. 38 - w każdym miesiącu przepracowano mniej niż "
                       "połowę czasu pracy)");
        return RoundMoney(contractNet);
    }
    // Fractions are compared by cross-multiplying, so 1/2 and 2/4 count as the same working time.
    // The whole window is searched, including months dropped above for too few days.
    bool changed = false;
    for (const TSicknessBaseMonth& m : window)
        if (m.WorkTimeDenominator > 0 && AWorkTimeDenominator > 0 &&
            qint64(m.WorkTimeNumerator) * AWorkTimeDenominator != qint64(AWorkTimeNumerator) * m.WorkTimeDenominator)
            changed = true;
    Currency sum;
    // Taken by value on purpose, since the fixed amounts may be cleared for this calculation.
    // After a change of working time the old fixed pay no longer fits, and the net contract pay
    // added at the end takes its place.
    for (TSicknessBaseMonth m : eligible) {
        if (changed) {
            m.FixedAmount = Currency();
            m.FixedDeduction = Currency();
        }
        sum += m.NetAmount(ASocialRate);
    }
    const Currency average = AbRatio(sum, 1, eligible.size());
    if (!changed) {
        ARule = Format(AbText("przeciętne wynagrodzenie z %d mies. przed miesiącem niezdolności (art. 36)"),
                       int(eligible.size()));
        return RoundMoney(average);
    }
    ARule = Format(AbText("zmiana etatu - wynagrodzenie z umowy i średnie składniki zmienne z %d mies. (art. 40)"),
                   int(eligible.size()));
    return RoundMoney(contractNet + average);
}

Currency SicknessBonusPart(TDateTime ADate, const TSicknessBaseMonths& AMonths, Currency ASocialRate, QString& ARule,
                           TDateTime AInsuredFrom)
{
    ARule.clear();
    const QDate date = ToQDate(AbDay(ADate));
    const int y = date.year();
    // First month of the quarter that contains ADate: May 2024 gives the index of April 2024. The
    // quarterly window is the twelve months before it, April 2023 to March 2024, and the annual
    // one is the previous calendar year.
    const int q0 = y * 12 + 3 * ((date.month() - 1) / 3);

    // The month the employment counts from in the windows.
    int employmentStart = std::numeric_limits<int>::min();
    // The first month with working days, or a full one, marks the start. If it was not full,
    // counting begins with the next month. AInsuredFrom, when given, replaces this below by the
    // same rule: 1 March counts from March, 15 March from April.
    for (const TSicknessBaseMonth& m : AMonths)
        if (m.RequiredDays > 0 || m.FullMonth) {
            employmentStart = m.Year * 12 + m.Month - 1 + (m.FullMonth ? 0 : 1);
            break;
        }
    if (AInsuredFrom != 0) {
        const QDate insured = ToQDate(AbDay(AInsuredFrom));
        employmentStart = insured.year() * 12 + insured.month() - 1 + (insured.day() == 1 ? 0 : 1);
    }

    TFormatSettings amountFormat;
    amountFormat.DecimalSeparator = u',';
    amountFormat.ThousandSeparator = u' ';

    Currency base;
    QStringList parts;
    for (const TBonusPeriod kind : {TBonusPeriod::bnpQuarterly, TBonusPeriod::bnpAnnual}) {
        const bool quarterly = kind == TBonusPeriod::bnpQuarterly;
        const int windowStart = quarterly ? q0 - 12 : y * 12 - 12;
        const int windowEnd = quarterly ? q0 : y * 12;
        Currency total;
        bool counted = false;
        for (const TSicknessBaseMonth& m : AMonths)
            for (const TSicknessPeriodicBonus& b : m.Bonuses) {
                if (b.Period != kind || b.ForTo == 0)
                    continue;
                // A bonus belongs to the window by the end of the period it was earned for, not by
                // the month it was paid in; one without an end date is skipped.
                const int toIndex = AbMonthIndex(AbDay(b.ForTo));
                if (toIndex < windowStart || toIndex >= windowEnd)
                    continue;
                const int fromIndex =
                    b.ForFrom != 0 ? AbMonthIndex(AbDay(b.ForFrom)) : toIndex - (BonusPeriodMonths(kind) - 1);
                // Days are summed over the whole period of the bonus to make up for justified
                // absence: 900 with 45 days worked and 15 justified becomes 900 × 60 / 45 = 1200.
                int worked = 0, justified = 0;
                for (const TSicknessBaseMonth& own : AMonths) {
                    const int index = own.Year * 12 + own.Month - 1;
                    if (index >= fromIndex && index <= toIndex) {
                        worked += own.WorkedDays;
                        justified += own.JustifiedDays;
                    }
                }
                Currency amount = b.Amount;
                if (worked > 0 && justified > 0)
                    amount = RoundMoney(AbRatio(amount, worked + justified, worked));
                total += amount;
                counted = true;
            }
        if (!counted)
            continue;
        // Normally 12, but fewer when employment began inside the window: for the year 2023 and a
        // start in April 2023 it is 9. A start after the window would give zero or less, and 12 is
        // used then. The lowest int set above means an unknown start and leaves the full window.
        int divisor = windowEnd - std::max(windowStart, employmentStart);
        if (divisor < 1)
            divisor = 12;
        const Currency monthly = RoundMoney(AbRatio(total, 1, divisor));
        base += monthly - PercentOf(monthly, ASocialRate);
        parts.append(Format(AbText("%s %s zł / %d mies. (art. 42 ust. %d)"),
                            quarterly ? AbText("premie kwartalne") : AbText("premie roczne"),
                            FormatCurr(QStringLiteral("#,##0.00"), total, amountFormat), divisor, quarterly ? 2 : 3));
    }
    ARule = parts.join(QStringLiteral("; "));
    return base;
}

Currency CalcSicknessBase(TDateTime ADate, const TSicknessBaseMonths& AMonths, Currency AContractPay,
                          int AWorkTimeNumerator, int AWorkTimeDenominator, Currency ASocialRate, QString& ARule,
                          TDateTime AInsuredFrom)
{
    QString bonusRule;
    const Currency pay =
        SicknessPayPart(ADate, AMonths, AContractPay, AWorkTimeNumerator, AWorkTimeDenominator, ASocialRate, ARule);
    const Currency bonus = SicknessBonusPart(ADate, AMonths, ASocialRate, bonusRule, AInsuredFrom);
    // Without a positive bonus the rule text names the pay part alone, so no empty separator is
    // left at its end.
    if (bonus > Currency())
        ARule += QStringLiteral("; ") + bonusRule;
    return pay + bonus;
}

// Takes off contributions first and then scales by working time: 4000.00 at 13.71 is 3451.60, and
// half time gives 1725.80. A missing amount or an invalid divisor gives 0, which means no minimum.
Currency SicknessMinimumBase(Currency AAmount, Currency ASocialRate, int ANumerator, int ADenominator)
{
    if (AAmount <= Currency() || ADenominator <= 0)
        return {};
    return RoundMoney(AbRatio(AAmount - PercentOf(AAmount, ASocialRate), ANumerator, ADenominator));
}

// Counts whole calendar months strictly between the two dates, neither date included. From 15
// January to 1 April it is 2, February and March; with 31 March as the second date March no longer
// fits and it is 1.
int FullMonthsBetween(TDateTime A, TDateTime B)
{
    const TDateTime a = AbDay(A);
    const TDateTime b = AbDay(B);
    if (a == 0 || a + 1 >= b)
        return 0;
    QDate start = ToQDate(a + 1);
    // A month already begun cannot be whole, so counting moves to the first of the next one.
    if (start.day() != 1)
        start = QDate(start.year(), start.month(), 1).addMonths(1);
    int months = 0;
    while (DateTimeFromQDate(start.addMonths(1).addDays(-1)) < b) {
        ++months;
        start = start.addMonths(1);
    }
    return months;
}

// Works on the output of Classify, since it needs ChainStart. It collects days of the whole
// unbroken maternity chain, including those from other absences, not just from AAbsenceId.
TAbsenceDays MaternityBenefitDays(const TAbsenceDays& ADays, qint32 AAbsenceId, const std::function<bool(int AYear)>& APayerPays)
{
    TDateTime chainStart = 0;
    for (const TAbsenceDay& d : ADays)
        if (d.AbsenceId == AAbsenceId && d.Kind == AK::akMaternity) {
            chainStart = d.ChainStart;
            break;
        }
    if (chainStart == 0)
        return {};
    const TDateTime yearLater = DateTimeFromQDate(ToQDate(chainStart).addMonths(12));
    TAbsenceDays r;
    for (const TAbsenceDay& d : ADays) {
        if (d.ChainStart != chainStart || d.Kind != AK::akMaternity)
            continue;
        // Parental leave within twelve months of the chain start empties the whole result,
        // including days already collected. Starting on the anniversary itself or later does not.
        if (MaternityLeaveIsParental(d.MaternityLeave) && d.Date < yearLater)
            return {};
        int y = 0, m = 0, day = 0;
        DecodeDate(d.Date, y, m, day);
        // The function is checked before the call, so an empty one yields no days. It is asked by
        // the year of the day, so a chain across New Year may be included in part.
        if (d.MaternityLeave == TMaternityLeave::mlMaternityAll && d.Pay == TAbsencePay::apZus && APayerPays && APayerPays(y))
            r.append(d);
    }
    return r;
}
