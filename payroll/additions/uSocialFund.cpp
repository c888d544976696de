/*
 * Works out what an employer owes to its social fund (ZFŚS), what the fund holds and what a person
 * may get from it. Employment periods become exact fractions, are averaged by month and year and
 * are rounded once at the end; BuildSocialFundSummary then joins the average headcount with the
 * fund's yearly settings and entries, and the reminder text is chosen from that summary. Records
 * start in the New... functions, and each validator normalizes its own copy first, so rules are
 * checked against the rounded, trimmed values and the first broken rule is returned. No function
 * keeps state between calls.
 */
#include "payroll/additions/uSocialFund.h"
#include "payroll/additions/uSocialFundColumns.h"
#include "payroll/additions/uAdditionsEnumCodec.h"

#include "db/uAppDateText.h"
#include "payroll/model/uCivilContract.h"
#include "payroll/model/uPayroll.h"
#include "payroll/model/uPayrollCalendar.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/ZlotyRounding.h"
#include "refdata/indicators/uIndicatorFile.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>

namespace {

const QString SocialFundBaseIndicator = QStringLiteral("ZFSS_PODSTAWA");
// Compared with QString::size(), which counts UTF-16 units, so a character outside the basic plane
// takes two of the 500.
constexpr int FundNotesMaxLength = 500;

// Leading and trailing spaces and control characters.
QString FundTrim(const QString& AText)
{
    // The kept range is half-open, from inclusive and to exclusive. A text of nothing but spaces
    // moves from up to to, the second loop then stops at once and the result is empty. A
    // non-breaking space (0xA0) is above the limit and stays.
    qsizetype from = 0;
    qsizetype to = AText.size();
    while (from < to && AText.at(from).unicode() <= 0x20)
        ++from;
    while (to > from && AText.at(to - 1).unicode() <= 0x20)
        --to;
    return AText.mid(from, to - from);
}

// Drops the time of day: 45000.75 becomes 45000. The value 0, which the records use for a date not
// given, stays 0, so the validators can still recognise it after normalization.
TDateTime FundWholeDay(TDateTime ADate)
{
    return std::floor(ADate);
}

// What a stored record of the fund holds: money to the grosz, whole days, trimmed texts.
template <class T>
T FundStored(const TDbColumnMap<T>& AMap, const T& ARecord)
{
    // The column map decides which fields of the record get which of the three functions. The
    // thresholds of a benefit type are handled apart, in NormalizeSocialBenefitType.
    return AMap.Normalized(ARecord, [](Currency A) { return RoundMoney(A); }, FundWholeDay, FundTrim);
}

// Days are compared as integers, so an entry made at 14:00 on the last day of a range still
// belongs to that day.
qint64 FundDayNumber(TDateTime ADate)
{
    return static_cast<qint64>(std::floor(ADate));
}

// The fund's enumerations refuse an unknown code with ESocialFundError.
template <class E, std::size_t N>
using TFundEnumCodec = TAdditionsEnumCodec<ESocialFundError, E, N>;

const TFundEnumCodec<TSocialBenefitForm, 4> FundFormCodec{
    "Nieznana forma świadczenia z ZFŚS: %d.",
    {"pieniężne - z wynagrodzeniem", "pieniężne - przelewem z rachunku funduszu", "rzeczowe", "bon / karta podarunkowa"}};
const TFundEnumCodec<TSocialNoStatementRule, 2> FundNoStatementCodec{"Nieznana zasada dla osoby bez oświadczenia: %d.",
                                                                     {"najniższa kwota z progów", "brak prawa do świadczenia"}};
const TFundEnumCodec<TSocialFundEntryKind, 3> FundEntryKindCodec{
    "Nieznany rodzaj zapisu funduszu: %d.", {"Wpłata odpisu na rachunek funduszu", "Inny wpływ", "Inny wydatek"}};

// An exact fraction: the day-weighted averages are sums of ratios of small integers, and their rounding to 0.0001
// must not depend on binary noise.
struct TFundFraction {
    // N over D, zero by default. D must stay above zero: FundReduced moves the sign to N, and the
    // rounding in FractionToHundredths compares a remainder with D on that assumption.
    __int128 N = 0;
    __int128 D = 1;
};

// Multiplies or adds, as AMultiply says. The compiler builtins return true on overflow, which
// becomes an EOverflow exception, so a wrapped number cannot slip into a headcount unnoticed.
__int128 FundChecked(__int128 A, __int128 B, bool AMultiply)
{
    __int128 r = 0;
    if (AMultiply ? __builtin_mul_overflow(A, B, &r) : __builtin_add_overflow(A, B, &r))
        throw EOverflow(QStringLiteral("Przepełnienie przy liczeniu etatów funduszu."));
    return r;
}

// Euclid's algorithm: for 18 and 12 the pairs run (12, 6), (6, 0) and the result is 6. The sign of
// A is dropped; B is expected not to be negative, which holds for the denominators passed here.
// Two zeros give 1, so the result can be used as a divisor.
__int128 FundGcd(__int128 A, __int128 B)
{
    if (A < 0)
        A = -A;
    while (B != 0) {
        const __int128 t = A % B;
        A = B;
        B = t;
    }
    return A == 0 ? 1 : A;
}

// Lowest terms with the sign in the numerator: 6/-8 becomes -3/4 and 0/30 becomes 0/1. AD must not
// be zero. Reducing after each operation keeps the numbers small, which leaves room before
// FundChecked has to refuse.
TFundFraction FundReduced(__int128 AN, __int128 AD)
{
    if (AD < 0) {
        AN = -AN;
        AD = -AD;
    }
    const __int128 g = FundGcd(AN, AD);
    return {AN / g, AD / g};
}

// Uses the least common denominator, not the product of both. For 1/4 + 1/6 the divisor g is 2, d
// is 4/2 * 6 = 12 and the numerator is 1*3 + 1*2, giving 5/12.
TFundFraction FundAdd(TFundFraction A, TFundFraction B)
{
    const __int128 g = FundGcd(A.D, B.D);
    const __int128 d = FundChecked(A.D / g, B.D, true);
    return FundReduced(FundChecked(FundChecked(A.N, B.D / g, true), FundChecked(B.N, A.D / g, true), false), d);
}

// Multiplies A by AMultiplier/ADivisor and cancels crosswise before multiplying, so the products
// stay as small as they can. For 3/4 times 2/3, the 3s cancel to 1/1 and 2/4 to 1/2, giving 1/2.
// ADivisor must not be zero.
TFundFraction FundScaled(TFundFraction A, __int128 AMultiplier, __int128 ADivisor)
{
    const TFundFraction m = FundReduced(AMultiplier, ADivisor);
    const TFundFraction a = FundReduced(A.N, m.D);
    const TFundFraction b = FundReduced(m.N, A.D);
    return FundReduced(FundChecked(a.N, b.N, true), FundChecked(a.D, b.D, true));
}

// To 0.0001, halves away from zero, then to the grosz.
Currency FractionToHundredths(TFundFraction A)
{
    // A raw Currency unit is 0.0001, hence the factor 10000. For 2/3 this is 20000 / 3: quotient
    // 6666, remainder 2, rounded up to 6667, that is 0.6667, and finally 0.67.
    const __int128 scaled = FundChecked(A.N, 10000, true);
    __int128 q = scaled / A.D;
    const __int128 r = scaled % A.D;
    // Doubling the remainder tests for a half without leaving integers. The direction comes from
    // scaled and not from q, because q is 0 for a small negative value and has lost the sign:
    // -1/20000 must go to -1 raw unit.
    if (2 * (r < 0 ? -r : r) >= A.D)
        q += scaled < 0 ? -1 : 1;
    return RoundMoney(Currency::FromRaw(static_cast<std::int64_t>(q)));
}

TFundFraction FundPeriodFraction(const TSocialFundFtePeriod& APeriod)
{
    // The exact pair has priority, since four decimals lose part of a fraction such as 1/3: three
    // periods of 0.3333 add up to 0.9999, while three of 1/3 add up to 1.
    if (APeriod.FractionDenominator > 0)
        return FundReduced(APeriod.FractionNumerator, APeriod.FractionDenominator);
    // A period built without its exact fraction: its value to 0.0001.
    return FundReduced(Currency::FromDouble(APeriod.Fraction).Raw(), 10000);
}

// Adds the fractions of the periods that contain the day. Both ends count and DateTo 0 means a
// period without an end. Overlapping periods add up, so 1/2 and 1/4 on the same day give 3/4; no
// matching period gives 0.
TFundFraction ExactFteOnDay(const TSocialFundFtePeriods& APeriods, TDateTime ADay)
{
    const qint64 day = FundDayNumber(ADay);
    TFundFraction sum;
    for (const TSocialFundFtePeriod& p : APeriods)
        if (FundDayNumber(p.DateFrom) <= day && (p.DateTo == 0 || FundDayNumber(p.DateTo) >= day))
            sum = FundAdd(sum, FundPeriodFraction(p));
    return sum;
}

TFundFraction ExactAverageInMonth(const TSocialFundFtePeriods& APeriods, int AYear, int AMonth)
{
    const qint64 first = FundDayNumber(EncodeDate(AYear, AMonth, 1));
    // December is taken apart because the general way, the first of the next month less one day,
    // would ask for month 13.
    const qint64 last = FundDayNumber(AMonth == 12 ? EncodeDate(AYear, 12, 31) : EncodeDate(AYear, AMonth + 1, 1) - 1);
    TFundFraction sum;
    for (const TSocialFundFtePeriod& p : APeriods) {
        // The period is cut to the month; an open end or an end after the month becomes the
        // month's last day.
        const qint64 from = std::max(first, FundDayNumber(p.DateFrom));
        const qint64 to = p.DateTo != 0 && FundDayNumber(p.DateTo) < last ? FundDayNumber(p.DateTo) : last;
        // A period lying wholly outside the month has its cut end before its cut start and adds
        // nothing. Otherwise both end days count, hence the + 1 in the number of days.
        if (to >= from)
            sum = FundAdd(sum, FundScaled(FundPeriodFraction(p), to - from + 1, 1));
    }
    // Divides the fraction-days by all calendar days of the month, so days without a period lower
    // the average. Half-time from 16 April gives 15 * 1/2 = 15/2, and over 30 days 1/4.
    return FundScaled(sum, 1, last - first + 1);
}

// The last step for callers that want a double. The rounded results go from the fraction straight
// to Currency in FractionToHundredths and do not pass through here.
double FundToDouble(TFundFraction A)
{
    return static_cast<double>(static_cast<long double>(A.N) / static_cast<long double>(A.D));
}

// APrefix becomes part of the format string, so a percent sign in it would be read as a
// placeholder; pass plain text.
TPayrollValidationResult FundTextTooLong(const QString& APrefix, int AMax)
{
    return PayrollValidationError(TPayrollField::pfNone, Format(APrefix + QStringLiteral(" - najwyżej %d znaków."), AMax));
}

// The last rule of every record of the fund: its notes fit the column.
TPayrollValidationResult FundNotesChecked(const QString& ANotes)
{
    return ANotes.size() > FundNotesMaxLength ? FundTextTooLong(QStringLiteral("Uwagi"), FundNotesMaxLength) : PayrollValidationOk();
}

// Both ends are allowed: 2000 and 2099 pass. The same range serves the fund's year, the yearly
// records of a person and the pay year of a grant.
bool FundYearOutOfRange(int AYear)
{
    return AYear < 2000 || AYear > 2099;
}

// A person's record of a year: the person chosen, the year 2000-2099 (AYearMessage).
TPayrollValidationResult FundPersonYearChecked(qint32 APersonId, int AYear, const QString& AYearMessage)
{
    if (APersonId == 0)
        return PayrollValidationError(TPayrollField::pfPerson, QStringLiteral("Wybierz pracownika."));
    if (FundYearOutOfRange(AYear))
        return PayrollValidationError(TPayrollField::pfMonth, AYearMessage);
    return PayrollValidationOk();
}

} // namespace

int SocialBenefitFormToDb(TSocialBenefitForm AValue) { return FundFormCodec.ToDb(AValue); }
TSocialBenefitForm SocialBenefitFormFromDb(int ACode) { return FundFormCodec.FromDb(ACode); }
QString SocialBenefitFormCaption(TSocialBenefitForm AValue) { return FundFormCodec.Caption(AValue); }

int SocialNoStatementRuleToDb(TSocialNoStatementRule AValue) { return FundNoStatementCodec.ToDb(AValue); }
TSocialNoStatementRule SocialNoStatementRuleFromDb(int ACode) { return FundNoStatementCodec.FromDb(ACode); }
QString SocialNoStatementRuleCaption(TSocialNoStatementRule AValue) { return FundNoStatementCodec.Caption(AValue); }

int SocialFundEntryKindToDb(TSocialFundEntryKind AValue) { return FundEntryKindCodec.ToDb(AValue); }
TSocialFundEntryKind SocialFundEntryKindFromDb(int ACode) { return FundEntryKindCodec.FromDb(ACode); }
QString SocialFundEntryKindCaption(TSocialFundEntryKind AValue) { return FundEntryKindCodec.Caption(AValue); }

// A form added to the enumeration later counts as not paid with the payroll until it is named
// here.
bool SocialBenefitFormPaidWithPay(TSocialBenefitForm AValue)
{
    return AValue == TSocialBenefitForm::sbfCash;
}

// The default is the reverse of the one above: a new form counts as exempt unless it is excluded
// here.
bool SocialBenefitFormSocialExempt(TSocialBenefitForm AValue)
{
    return AValue != TSocialBenefitForm::sbfVoucher;
}

// Inflows are named one by one, so a new kind counts as an outflow. The switch in
// BuildSocialFundSummary needs a matching case, or the amounts of that kind are left out of the
// sums.
bool SocialFundEntryKindIsInflow(TSocialFundEntryKind AValue)
{
    return AValue == TSocialFundEntryKind::sfeTransfer || AValue == TSocialFundEntryKind::sfeIncome;
}

// A payroll number means the amount already stands on a list, and the year and month are then
// ignored. Without a number, AApproved is ignored and the planned month is shown.
QString FundPayoutText(const QString& APayrollNumber, bool AApproved, int APayYear, int APayMonth)
{
    if (!APayrollNumber.isEmpty())
        return Format(QStringLiteral("na liście %s (%s)"), APayrollNumber, AApproved ? QStringLiteral("zatwierdzona") : QStringLiteral("robocza"));
    return QStringLiteral("do wypłaty - lista za ") + MonthYearText(APayYear, APayMonth);
}

QString TSocialBenefitGrant::PayoutText() const
{
    return FundPayoutText(PayrollNumber, Approved, PayYear, PayMonth);
}

// Kept at zero when the two used amounts together exceed the yearly limit, so a caller never gets
// a negative allowance.
Currency TSocialPreviousExemption::Remaining() const
{
    return MaxCurrency(Currency(), SocialFundYearlyExemptLimit - Amount - ProgramExempt);
}

// Fills the exact pair along with its double value, so later sums use the exact one. A denominator
// of zero or less becomes 1, which makes the numerator a number of whole posts.
TSocialFundFtePeriod SocialFundFtePeriod(TDateTime ADateFrom, TDateTime ADateTo, qint32 ANumerator, qint32 ADenominator)
{
    TSocialFundFtePeriod p;
    p.DateFrom = ADateFrom;
    p.DateTo = ADateTo;
    p.FractionNumerator = ANumerator;
    p.FractionDenominator = ADenominator > 0 ? ADenominator : 1;
    p.Fraction = static_cast<double>(p.FractionNumerator) / p.FractionDenominator;
    return p;
}

Currency TSocialFundSummary::TotalWriteOff() const
{
    return BasicWriteOff + Increase;
}

// A transfer above the write-off gives zero here, not a negative debt; the excess still shows in
// Balance().
Currency TSocialFundSummary::RemainingToTransfer() const
{
    return MaxCurrency(Currency(), TotalWriteOff() - Transferred);
}

// Counts money that has reached the fund, so the write-off enters through Transferred and not
// through TotalWriteOff(). It is not held at zero: opening 1000, transfers 5000 and benefits 7000
// give -1000.
Currency TSocialFundSummary::Balance() const
{
    return OpeningBalance + Transferred + OtherIncome - Benefits - OtherExpenses;
}

TSocialFundYear NewSocialFundYear(qint32 ACompanyId, int AYear, Currency ABaseWage)
{
    TSocialFundYear f;
    f.CompanyId = ACompanyId;
    f.Year = AYear;
    f.CreatesFund = true;
    f.BaseWage = ABaseWage;
    // Derived once, here. The summary reads the stored WriteOffPerEmployee, so a later change of
    // BaseWage alone does not alter the write-off.
    f.WriteOffPerEmployee = SocialFundWriteOffPerFte(ABaseWage);
    return f;
}

TSocialFundEntry NewSocialFundEntry(qint32 ACompanyId, int AYear, TSocialFundEntryKind AKind)
{
    TSocialFundEntry e;
    e.CompanyId = ACompanyId;
    e.Year = AYear;
    e.Kind = AKind;
    return e;
}

TSocialBenefitType NewSocialBenefitType(qint32 ACompanyId)
{
    TSocialBenefitType t;
    t.CompanyId = ACompanyId;
    t.Active = true;
    return t;
}

TSocialIncomeStatement NewSocialIncomeStatement(qint32 ACompanyId, qint32 APersonId, int AYear)
{
    TSocialIncomeStatement s = NewPersonYearRecord<TSocialIncomeStatement>(ACompanyId, APersonId, AYear);
    // The person alone is the smallest family; ValidateSocialIncomeStatement refuses a size below
    // 1.
    s.FamilySize = 1;
    return s;
}

TSocialBenefitGrant NewSocialBenefitGrant(qint32 ACompanyId, qint32 APersonId)
{
    TSocialBenefitGrant g;
    g.CompanyId = ACompanyId;
    g.PersonId = APersonId;
    return g;
}

TSocialPreviousExemption NewSocialPreviousExemption(qint32 ACompanyId, qint32 APersonId, int AYear)
{
    return NewPersonYearRecord<TSocialPreviousExemption>(ACompanyId, APersonId, AYear);
}

TSocialFundYear NormalizeSocialFundYear(const TSocialFundYear& AFund)
{
    return FundStored(FundYearMap, AFund);
}

TSocialFundEntry NormalizeSocialFundEntry(const TSocialFundEntry& AEntry)
{
    return FundStored(FundEntryMap, AEntry);
}

TSocialBenefitType NormalizeSocialBenefitType(const TSocialBenefitType& AType)
{
    TSocialBenefitType t = FundStored(FundTypeMap, AType);
    // Rounding comes before sorting because it can change the order and the meaning of a
    // threshold: an IncomeTo of 0.004 becomes 0, which stands for no upper limit and belongs at
    // the end.
    for (TSocialBenefitThreshold& h : t.Thresholds) {
        h.IncomeTo = RoundMoney(h.IncomeTo);
        h.Amount = RoundMoney(h.Amount);
    }
    // The check for repeated thresholds in ValidateSocialBenefitType looks at neighbours and
    // depends on this order.
    t.Thresholds = SortedThresholds(t.Thresholds);
    return t;
}

TSocialIncomeStatement NormalizeSocialIncomeStatement(const TSocialIncomeStatement& AStatement)
{
    return FundStored(FundStatementMap, AStatement);
}

TSocialBenefitGrant NormalizeSocialBenefitGrant(const TSocialBenefitGrant& AGrant)
{
    return FundStored(FundGrantMap, AGrant);
}

TSocialPreviousExemption NormalizeSocialPreviousExemption(const TSocialPreviousExemption& AExemption)
{
    return FundStored(FundPreviousMap, AExemption);
}

TSocialBenefitThresholds SortedThresholds(const TSocialBenefitThresholds& AThresholds)
{
    TSocialBenefitThresholds sorted = AThresholds;
    // A zero IncomeTo means no upper limit and sorts last: 0, 2000, 1000 becomes 1000, 2000, 0.
    // Two zeros compare as equal, which std::stable_sort needs for a consistent order, and equal
    // thresholds keep the order they were given in.
    std::stable_sort(sorted.begin(), sorted.end(), [](const TSocialBenefitThreshold& A, const TSocialBenefitThreshold& B) {
        if (A.IncomeTo.IsZero() || B.IncomeTo.IsZero())
            return !A.IncomeTo.IsZero() && B.IncomeTo.IsZero();
        return A.IncomeTo < B.IncomeTo;
    });
    return sorted;
}

QString ThresholdsText(const TSocialBenefitThresholds& AThresholds)
{
    QStringList parts;
    for (const TSocialBenefitThreshold& h : SortedThresholds(AThresholds)) {
        // The wording for a threshold without a limit depends on its place: alone or first it
        // reads as having no threshold, after others as everything above them.
        const QString label = !h.IncomeTo.IsZero() ? QStringLiteral("do ") + FormatZloty(h.IncomeTo)
                              : parts.isEmpty()    ? QStringLiteral("bez progu")
                                                   : QStringLiteral("powyżej");
        parts << label + QStringLiteral(" - ") + FormatZloty(h.Amount);
    }
    return parts.join(QStringLiteral("; "));
}

Currency BuiltInSocialFundBaseWage(int AYear)
{
    // The latest figure announced for the year among the built-in values; the program keeps no copy of its own.
    Currency value;
    TDateTime validFrom = 0;
    // With several figures for one year the latest ValidFrom wins, and on the same day the later
    // one in the list, because of >=. A year without a figure gives zero; a fund built on that
    // gets a zero write-off, which ValidateSocialFundYear refuses while the fund is being created.
    for (const TIndicatorValue& v : BuiltInIndicatorValues())
        if (v.Code == SocialFundBaseIndicator && YearOfDay(v.ValidFrom) == AYear && v.ValidFrom >= validFrom) {
            validFrom = v.ValidFrom;
            value = v.Value;
        }
    return RoundMoney(value);
}

// The provider's figure goes first. A null provider, or a figure that is zero or negative after
// rounding, falls back to the built-in value.
Currency ResolveSocialFundBaseWage(int AYear, ISocialFundBaseWageProvider* AProvider)
{
    if (AProvider) {
        const Currency value = RoundMoney(AProvider->SocialFundBaseWage(AYear));
        if (value > Currency())
            return value;
    }
    return BuiltInSocialFundBaseWage(AYear);
}

// A base wage of 6000 gives 2250 for a full-time post. The rate is read from text, so it does not
// pass through a binary fraction.
Currency SocialFundWriteOffPerFte(Currency ABaseWage)
{
    return PercentOf(ABaseWage, Currency::FromString(QStringLiteral("37.5")));
}

// The deadline day itself is still in time: the summary counts an entry dated 31 May, and the
// reminder speaks of arrears from 1 June.
TDateTime SocialFundFirstInstallmentDeadline(int AYear)
{
    return EncodeDate(AYear, 5, 31);
}

TDateTime SocialFundTransferDeadline(int AYear)
{
    return EncodeDate(AYear, 9, 30);
}

double FteOnDay(const TSocialFundFtePeriods& APeriods, TDateTime ADay)
{
    return FundToDouble(ExactFteOnDay(APeriods, ADay));
}

double AverageFteInMonth(const TSocialFundFtePeriods& APeriods, int AYear, int AMonth)
{
    return FundToDouble(ExactAverageInMonth(APeriods, AYear, AMonth));
}

// The mean of twelve monthly averages, not of the days of the year, so a full-time post held
// through February alone counts 1/12, the same as one held through January. Months stay exact
// until the end; 1/12 then becomes 0.0833 and 0.08.
Currency AverageFteInYear(const TSocialFundFtePeriods& APeriods, int AYear)
{
    TFundFraction sum;
    for (int month = 1; month <= 12; ++month)
        sum = FundAdd(sum, ExactAverageInMonth(APeriods, AYear, month));
    return FractionToHundredths(FundScaled(sum, 1, 12));
}

Currency FteOnDayRounded(const TSocialFundFtePeriods& APeriods, TDateTime ADay)
{
    return FractionToHundredths(ExactFteOnDay(APeriods, ADay));
}

TSocialFundSummary BuildSocialFundSummary(const TSocialFundYear& AFund, bool AConfigured, Currency AEmployeesComputed,
                                          Currency AEmployeesOnJanuary, const TSocialFundEntries& AEntries, Currency ABenefits)
{
    TSocialFundSummary s;
    s.Year = AFund.Year;
    s.Configured = AConfigured;
    // Without a saved configuration the flag in AFund is not trusted. The write-off, increase and
    // first installment then stay at zero, while entries and benefits are still summed.
    s.CreatesFund = AConfigured && AFund.CreatesFund;
    s.EmployeesOnJanuary = AEmployeesOnJanuary;
    s.EmployeesComputed = AEmployeesComputed;
    // A headcount entered by hand replaces the computed one; zero means not entered.
    s.Employees = AFund.Employees > Currency() ? AFund.Employees : AEmployeesComputed;
    s.WriteOffPerEmployee = AFund.WriteOffPerEmployee;
    if (s.CreatesFund) {
        // With 10.5 posts at 2000 the basic write-off is 21000 and the first installment 15750.
        // The increase is left out of the 75% and is due with the rest.
        s.BasicWriteOff = RoundMoney(Currency::Multiply(s.Employees, s.WriteOffPerEmployee, TRoundingMode::HalfAwayFromZero));
        s.Increase = AFund.Increase;
        s.FirstInstallment = PercentOf(s.BasicWriteOff, Currency::FromInt(75));
    }
    s.OpeningBalance = AFund.OpeningBalance;
    s.Benefits = ABenefits;
    const qint64 may = FundDayNumber(SocialFundFirstInstallmentDeadline(AFund.Year));
    // Entries are not filtered by year or company, so the caller must pass those of this fund's
    // year. A transfer made by 31 May counts in both Transferred and TransferredByMay.
    for (const TSocialFundEntry& e : AEntries) {
        switch (e.Kind) {
        case TSocialFundEntryKind::sfeTransfer:
            s.Transferred += e.Amount;
            if (FundDayNumber(e.EntryDate) <= may)
                s.TransferredByMay += e.Amount;
            break;
        case TSocialFundEntryKind::sfeIncome: s.OtherIncome += e.Amount; break;
        case TSocialFundEntryKind::sfeExpense: s.OtherExpenses += e.Amount; break;
        }
    }
    return s;
}

QString SocialFundTransferReminderText(const TSocialFundSummary& ASummary, TDateTime AToday)
{
    // Reminders concern the fund's own year, so arrears of a past year give an empty text from 1
    // January on.
    if (!ASummary.CreatesFund || YearOfDay(AToday) != ASummary.Year || ASummary.TotalWriteOff() <= Currency())
        return {};
    const qint64 day = FundDayNumber(AToday);
    const TDateTime may = SocialFundFirstInstallmentDeadline(ASummary.Year);
    const TDateTime september = SocialFundTransferDeadline(ASummary.Year);
    const qint64 m = FundDayNumber(may);
    const qint64 s = FundDayNumber(september);
    // Shown in May only, and silent once three quarters of the basic write-off are in.
    if (day >= FundDayNumber(EncodeDate(ASummary.Year, 5, 1)) && day <= m && ASummary.TransferredByMay < ASummary.FirstInstallment)
        return Format(QStringLiteral("ZFŚS %d: do %s wpłać na rachunek funduszu co najmniej 75%% odpisu podstawowego (%s) - wpłacono %s."),
                      ASummary.Year, DateToText(may), FormatZloty(ASummary.FirstInstallment), FormatZloty(ASummary.TransferredByMay));
    // Compares all transfers, not those made by May, so a late payment ends this message. It must
    // come before the next test, which would also be true: with 15000 due by May, 20000 in all and
    // 10000 paid, the arrears are reported; at 15000 the text turns to the remaining 5000.
    if (day > m && day <= s && ASummary.Transferred < ASummary.FirstInstallment)
        return Format(QStringLiteral("ZFŚS %d: zaległa I rata odpisu - do %s należało wpłacić %s, wpłacono %s."), ASummary.Year,
                      DateToText(may), FormatZloty(ASummary.FirstInstallment), FormatZloty(ASummary.Transferred));
    if (day > m && day <= s && ASummary.RemainingToTransfer() > Currency())
        return Format(QStringLiteral("ZFŚS %d: do %s wpłać pozostały odpis z zwiększeniami - %s."), ASummary.Year, DateToText(september),
                      FormatZloty(ASummary.RemainingToTransfer()));
    if (day > s && ASummary.RemainingToTransfer() > Currency())
        return Format(QStringLiteral("ZFŚS %d: zaległa wpłata odpisu (termin %s) - %s."), ASummary.Year, DateToText(september),
                      FormatZloty(ASummary.RemainingToTransfer()));
    return {};
}

// Returns the amount to propose and always sets AReason. A zero result can mean no thresholds, no
// right to the benefit or a threshold of zero, and the reason tells them apart.
Currency SuggestedBenefitAmount(const TSocialBenefitType& AType, bool AHasStatement, Currency AIncomePerPerson, QString& AReason)
{
    const TSocialBenefitThresholds thresholds = SortedThresholds(AType.Thresholds);
    if (thresholds.isEmpty()) {
        AReason = QStringLiteral("rodzaj świadczenia bez progów - kwota wpisywana przy przyznaniu");
        return {};
    }
    if (AHasStatement) {
        // The first match wins, which works because the list is sorted. With 500 up to 1000 and
        // 300 up to 2000, an income of 1000 gives 500, 1000.01 gives 300 and 2500 gives nothing,
        // as no threshold is without a limit.
        for (const TSocialBenefitThreshold& h : thresholds)
            if (h.IncomeTo.IsZero() || h.IncomeTo >= AIncomePerPerson) {
                AReason = Format(QStringLiteral("dochód na osobę %s - próg %s"), FormatZloty(AIncomePerPerson),
                                 h.IncomeTo.IsZero() ? QStringLiteral("bez górnej granicy") : QStringLiteral("do ") + FormatZloty(h.IncomeTo));
                return h.Amount;
            }
        AReason = Format(QStringLiteral("dochód na osobę %s powyżej progów regulaminu - bez prawa do świadczenia"), FormatZloty(AIncomePerPerson));
        return {};
    }
    if (AType.NoStatement == TSocialNoStatementRule::snsNoRight) {
        AReason = QStringLiteral("brak oświadczenia o dochodach - bez prawa do świadczenia (regulamin)");
        return {};
    }
    AReason = QStringLiteral("brak oświadczenia o dochodach - najniższa kwota z progów");
    // Without a statement the income argument is ignored. All amounts are searched, since nothing
    // makes the last threshold the lowest one; the list is not empty at this point.
    Currency lowest = thresholds.first().Amount;
    for (const TSocialBenefitThreshold& h : thresholds)
        lowest = MinCurrency(lowest, h.Amount);
    return lowest;
}

QString StatementReviewReason(const TSocialIncomeStatement& AStatement, bool AHasGrants, TDateTime AToday)
{
    const int year = YearOfDay(AToday);
    // In 2027 this covers 2021 and earlier: five full years have passed since the end of 2021. It
    // is tested before the grants, so a statement this old is reported even when benefits were
    // granted on it.
    if (AStatement.Year <= year - 6)
        return Format(QStringLiteral("upłynęło %d lat od końca roku (przedawnienie składek i podatku)"), 5);
    // An empty result means no reason for a review, as for a statement of the current year or a
    // past one with grants.
    if (AStatement.Year < year && !AHasGrants)
        return QStringLiteral("rok minął - bez świadczeń przyznanych w tym roku");
    return {};
}

Currency ExemptPartOfBenefit(Currency AAmount, Currency APreviousExempt, Currency AProgramExempt)
{
    // Negative inputs count as zero, so they cannot widen the limit. If the limit were 1000, with
    // 700 used earlier and 200 in the program, 100 would be free, and a benefit of 250 would be
    // exempt for 100 and not for the other 150.
    const Currency free = SocialFundYearlyExemptLimit - MaxCurrency(Currency(), APreviousExempt) - MaxCurrency(Currency(), AProgramExempt);
    return MaxCurrency(Currency(), MinCurrency(AAmount, free));
}

QString PensionerBenefitNote()
{
    return Format(QStringLiteral("Emerytom i rencistom - byłym pracownikom - świadczenia z funduszu przyznaje się poza programem: zwolnienie z "
                                 "PIT do %s w roku (art. 21 ust. 1 pkt 38 ustawy o PIT), od nadwyżki zryczałtowany podatek 10%% (art. 30 ust. "
                                 "1 pkt 4, PIT-8AR)."),
                  FormatZloty(SocialFundPensionerExemptLimit));
}

TPayrollValidationResult ValidateSocialFundYear(const TSocialFundYear& AFund)
{
    const TSocialFundYear f = NormalizeSocialFundYear(AFund);
    if (FundYearOutOfRange(f.Year))
        return PayrollValidationError(TPayrollField::pfMonth, QStringLiteral("Podaj rok funduszu."));
    if (f.BaseWage < Currency() || f.WriteOffPerEmployee < Currency() || f.Employees < Currency() || f.Increase < Currency())
        return PayrollValidationError(TPayrollField::pfComponentAmount, QStringLiteral("Kwoty i liczba etatów funduszu nie mogą być ujemne."));
    // A zero write-off is accepted when no fund is created. The test runs on the rounded value, so
    // 0.004 counts as zero.
    if (f.CreatesFund && f.WriteOffPerEmployee.IsZero())
        return PayrollValidationError(TPayrollField::pfComponentAmount,
                                      QStringLiteral("Podaj odpis podstawowy na pełny etat (37,5% przeciętnego wynagrodzenia - art. 5 ust. 2 "
                                                     "ustawy o ZFŚS)."));
    return FundNotesChecked(f.Notes);
}

TPayrollValidationResult ValidateSocialFundEntry(const TSocialFundEntry& AEntry)
{
    const TSocialFundEntry e = NormalizeSocialFundEntry(AEntry);
    // Must come before the year test, or a missing date would be reported as a date from the wrong
    // year.
    if (e.EntryDate == 0)
        return PayrollValidationError(TPayrollField::pfDateFrom, QStringLiteral("Podaj datę zapisu."));
    if (YearOfDay(e.EntryDate) != e.Year)
        return PayrollValidationError(TPayrollField::pfDateFrom, Format(QStringLiteral("Data zapisu musi być w roku funduszu %d."), e.Year));
    if (e.Amount <= Currency())
        return PayrollValidationError(TPayrollField::pfComponentAmount, QStringLiteral("Podaj kwotę zapisu."));
    if (e.Description.size() > 200)
        return FundTextTooLong(QStringLiteral("Opis"), 200);
    return PayrollValidationOk();
}

TPayrollValidationResult ValidateSocialBenefitType(const TSocialBenefitType& AType)
{
    const TSocialBenefitType t = NormalizeSocialBenefitType(AType);
    if (t.Name.isEmpty())
        return PayrollValidationError(TPayrollField::pfComponentName, QStringLiteral("Podaj nazwę rodzaju świadczenia."));
    if (t.Name.size() > 100)
        return PayrollValidationError(TPayrollField::pfComponentName, Format(QStringLiteral("Nazwa świadczenia - najwyżej %d znaków."), 100));
    for (const TSocialBenefitThreshold& h : t.Thresholds)
        if (h.IncomeTo < Currency() || h.Amount < Currency())
            return PayrollValidationError(TPayrollField::pfComponentAmount, QStringLiteral("Dochód i kwota progu nie mogą być ujemne."));
    // Repeats stand next to each other after normalization, so comparing neighbours finds them.
    // Zeros are skipped here and counted below, where they get their own message.
    for (int i = 1; i < t.Thresholds.size(); ++i)
        if (!t.Thresholds[i].IncomeTo.IsZero() && t.Thresholds[i].IncomeTo == t.Thresholds[i - 1].IncomeTo)
            return PayrollValidationError(TPayrollField::pfComponentAmount,
                                          Format(QStringLiteral("Próg dochodu %s występuje dwa razy."), FormatZloty(t.Thresholds[i].IncomeTo)));
    // A second threshold without a limit could never be reached in SuggestedBenefitAmount, which
    // stops at the first.
    if (std::count_if(t.Thresholds.cbegin(), t.Thresholds.cend(), [](const TSocialBenefitThreshold& h) { return h.IncomeTo.IsZero(); }) > 1)
        return PayrollValidationError(TPayrollField::pfComponentAmount, QStringLiteral("Próg bez górnej granicy dochodu może być tylko jeden."));
    return FundNotesChecked(t.Notes);
}

TPayrollValidationResult ValidateSocialIncomeStatement(const TSocialIncomeStatement& AStatement)
{
    const TSocialIncomeStatement s = NormalizeSocialIncomeStatement(AStatement);
    if (const TPayrollValidationResult v = FundPersonYearChecked(s.PersonId, s.Year, QStringLiteral("Podaj rok, którego dotyczy oświadczenie."));
        !v.Valid)
        return v;
    if (s.FiledOn == 0)
        return PayrollValidationError(TPayrollField::pfDateFrom, QStringLiteral("Podaj dzień złożenia oświadczenia."));
    if (s.IncomePerPerson < Currency())
        return PayrollValidationError(TPayrollField::pfComponentAmount, QStringLiteral("Dochód na osobę nie może być ujemny."));
    if (s.FamilySize < 1 || s.FamilySize > 30)
        return PayrollValidationError(TPayrollField::pfNone, Format(QStringLiteral("Liczba osób w rodzinie - od 1 do %d."), 30));
    return FundNotesChecked(s.Notes);
}

TPayrollValidationResult ValidateSocialBenefitGrant(const TSocialBenefitGrant& AGrant)
{
    const TSocialBenefitGrant g = NormalizeSocialBenefitGrant(AGrant);
    if (g.BenefitTypeId == 0)
        return PayrollValidationError(TPayrollField::pfComponentName, QStringLiteral("Wybierz rodzaj świadczenia."));
    if (g.PersonId == 0)
        return PayrollValidationError(TPayrollField::pfPerson, QStringLiteral("Wybierz pracownika."));
    if (g.GrantDate == 0)
        return PayrollValidationError(TPayrollField::pfDateFrom, QStringLiteral("Podaj dzień przyznania świadczenia."));
    // The payroll month is not compared with GrantDate, so a benefit granted in December can be
    // settled in January of the next year.
    if (FundYearOutOfRange(g.PayYear) || g.PayMonth < 1 || g.PayMonth > 12)
        return PayrollValidationError(TPayrollField::pfMonth, QStringLiteral("Podaj miesiąc listy płac, na której świadczenie ma być rozliczone."));
    if (g.Amount <= Currency())
        return PayrollValidationError(TPayrollField::pfComponentAmount, QStringLiteral("Podaj kwotę świadczenia."));
    return FundNotesChecked(g.Notes);
}

TPayrollValidationResult ValidateSocialPreviousExemption(const TSocialPreviousExemption& AExemption)
{
    const TSocialPreviousExemption p = NormalizeSocialPreviousExemption(AExemption);
    if (const TPayrollValidationResult v = FundPersonYearChecked(p.PersonId, p.Year, QStringLiteral("Podaj rok podatkowy.")); !v.Valid)
        return v;
    // Zero is refused: a person with nothing used elsewhere needs no such record.
    if (p.Amount <= Currency())
        return PayrollValidationError(TPayrollField::pfComponentAmount,
                                      QStringLiteral("Podaj kwotę zwolnienia wykorzystanego u poprzedniego programu."));
    // Exactly the limit is accepted and leaves Remaining() at zero. ProgramExempt takes no part in
    // this test.
    if (p.Amount > SocialFundYearlyExemptLimit)
        return PayrollValidationError(TPayrollField::pfComponentAmount,
                                      Format(QStringLiteral("Zwolnienie świadczeń z ZFŚS w roku - najwyżej %s (art. 21 ust. 1 pkt 67 ustawy o PIT)."),
                                             FormatZloty(SocialFundYearlyExemptLimit)));
    return FundNotesChecked(p.Notes);
}
