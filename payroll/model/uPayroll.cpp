/*
 * Turns the payroll records' codes, texts and rules into lookups over constant tables, and builds,
 * normalises, dates and sums the records themselves. An enum value is the index into its table, so
 * a table and its enum have to keep the same order. A new list and a contract feed a new payroll
 * item, whose amounts the array helpers then add up for the whole list. Dates are cut to the day
 * before they are compared, and a date of 0 stands for none. Apart from the constant tables and
 * one cached list of month names there is no shared state.
 */
#include "payroll/model/uPayroll.h"

#include "payroll/model/uPayrollMonth.h"
#include "platform/rtl/Format.h"
#include "refdata/calendar/uTaxCalendar.h"

#include <QDate>
#include <array>
#include <cmath>

using payroll::CollapseSpaces;

namespace {

// The stored code is kept apart from the position in the table, because some enums start at code 0
// and others at 1. Text is UTF-8 and goes through QString::fromUtf8 before it is shown.
struct TPrEnumRow {
    int Code;
    const char* Text;
};

// The enum value is the index of the matching row, not its code: code 3 in PrEmploymentKinds is
// found at index 2 and becomes ekIndefinite. Reordering rows would therefore change what stored
// codes mean.
template <typename E, std::size_t N>
E PrFromDb(const std::array<TPrEnumRow, N>& ARows, int ACode, const char* AUnknown)
{
    for (std::size_t i = 0; i < N; ++i)
        if (ARows[i].Code == ACode)
            return static_cast<E>(i);
    // AUnknown has to contain one %d, which receives the rejected code.
    throw EPayrollError(Format(QString::fromUtf8(AUnknown), ACode));
}

// The reverse lookup goes by ordinal. A value with no row makes at() throw std::out_of_range
// instead of reading past the table.
template <typename E, std::size_t N>
const TPrEnumRow& PrRow(const std::array<TPrEnumRow, N>& ARows, E AValue)
{
    return ARows.at(static_cast<std::size_t>(AValue));
}

const std::array<TPrEnumRow, 3> PrEmploymentKinds{
    {{1, "Na okres próbny"}, {2, "Na czas określony"}, {3, "Na czas nieokreślony"}}};
const std::array<TPrEnumRow, 2> PrPayKinds{{{1, "Wynagrodzenie miesięczne"}, {2, "Stawka godzinowa"}}};
const std::array<TPrEnumRow, 2> PrCostsKinds{{{1, "Podstawowe (250 zł miesięcznie)"},
                                              {2, "Podwyższone - pracownik dojeżdżający (300 zł miesięcznie)"}}};
const std::array<TPrEnumRow, 6> PrEducationLevels{{{0, "Bez szkoły wliczanej do stażu"},
                                                   {1, "Zasadnicza szkoła zawodowa (3 lata)"},
                                                   {2, "Średnia szkoła zawodowa (5 lat)"},
                                                   {3, "Średnia szkoła ogólnokształcąca (4 lata)"},
                                                   {4, "Szkoła policealna (6 lat)"},
                                                   {5, "Szkoła wyższa (8 lat)"}}};
// Runs parallel to PrEducationLevels by ordinal, and the same years are repeated in the texts
// there, so both have to change together.
const std::array<int, 6> PrEducationYears{0, 3, 5, 4, 6, 8};
const std::array<TPrEnumRow, 4> PrBonusPeriods{{{0, "jednorazowa"}, {1, "miesięczna"}, {2, "kwartalna"}, {3, "roczna"}}};
// Months by ordinal of TBonusPeriod; a one-off bonus has 0, so a caller that divides by the period
// has to handle that first.
const std::array<int, 4> PrBonusMonths{0, 1, 3, 12};
const std::array<TPrEnumRow, 2> PrPayrollStatuses{{{1, "Robocza"}, {2, "Zatwierdzona"}}};

// The rows are filled by position, so the order of the five flags matters. All but OutsideGross
// are defaults that NewPayComponent copies into a component, where they may later differ;
// OutsideGross is read from here by kind each time.
struct TPrComponentKindRow {
    const char* Text;
    bool Fixed, Zus, Pit, SicknessBase, OutsideGross;
};
// Codes are the ordinal + 1; the leave-base rule is CountsInLeaveBase.
const std::array<TPrComponentKindRow, 24> PrComponentKinds{{
    {"Wynagrodzenie zasadnicze", true, true, true, true, false},
    {"Premia", false, true, true, true, false},
    {"Dodatek", true, true, true, true, false},
    {"Nagroda", false, true, true, false, false},
    {"Inny składnik", false, true, true, false, false},
    {"Wynagrodzenie chorobowe", false, false, true, false, false},
    {"Wynagrodzenie za urlop", false, true, true, true, false},
    {"Ekwiwalent za urlop", false, true, true, false, false},
    {"Nadgodziny", false, true, true, true, false},
    {"Dodatek za pracę w nocy", false, true, true, true, false},
    {"Zasiłek", false, false, true, false, false},
    {"Zasiłek macierzyński", false, false, true, false, false},
    {"Podwyższenie zasiłku macierzyńskiego do kwoty świadczenia rodzicielskiego", false, false, false, false, false},
    {"Świadczenie rehabilitacyjne", false, false, true, false, false},
    {"Premia (moduł premii)", false, true, true, false, false},
    {"Nagroda jubileuszowa", false, false, true, false, false},
    {"Świadczenie z ZFŚS", false, false, true, false, false},
    {"Świadczenie urlopowe", false, false, true, false, false},
    {"Zwrot wpłaty PPK", false, false, false, false, true},
    {"Podróż służbowa - nadwyżka ponad limit", false, true, true, false, false},
    {"Zwrot kosztów podróży służbowej", false, false, false, false, true},
    {"Dyżur medyczny", false, true, true, true, false},
    {"Godziny ponadwymiarowe", false, true, true, true, false},
    {"Doraźne zastępstwa", false, true, true, true, false},
}};

const TPrComponentKindRow& PrKindRow(TPayComponentKind AKind)
{
    return PrComponentKinds.at(static_cast<std::size_t>(AKind));
}

// FreePercent is the only limit held as a number. The fractions in LimitText, such as 3/5 or 1/2,
// are wording for display, so a changed limit has to be edited in the text as well.
struct TPrDeductionKindRow {
    const char* Text;
    bool Enforcement, PaysCreditor, Voluntary;
    int FreePercent;
    const char* LimitText;
};
const std::array<TPrDeductionKindRow, 6> PrDeductionKinds{{
    {"Egzekucja świadczeń alimentacyjnych", true, true, false, 0,
     "do 3/5 wynagrodzenia netto, bez kwoty wolnej (art. 87 § 3 pkt 1 KP)"},
    {"Egzekucja innych należności", true, true, false, 100,
     "do 1/2 wynagrodzenia netto (razem z zaliczkami), kwota wolna - minimalne wynagrodzenie netto "
     "(art. 87 § 3-4, art. 87¹ § 1 pkt 1 KP)"},
    {"Zaliczka pieniężna", false, false, false, 75,
     "do 1/2 wynagrodzenia netto (razem z egzekucją innych należności), kwota wolna - 75% minimalnego "
     "wynagrodzenia netto (art. 87 § 3-4, art. 87¹ § 1 pkt 2 KP)"},
    {"Kara porządkowa (pieniężna)", false, false, false, 90,
     "do 1/10 wynagrodzenia po potrąceniach z art. 87 § 1 pkt 1-3, kwota wolna - 90% minimalnego "
     "wynagrodzenia netto (art. 108 § 3, art. 87¹ § 1 pkt 3 KP)"},
    {"Potrącenie dobrowolne na rzecz pracodawcy", false, false, true, 100,
     "za zgodą pracownika na piśmie, kwota wolna - minimalne wynagrodzenie netto (art. 91 § 2 pkt 1 KP)"},
    {"Potrącenie dobrowolne na rzecz innego podmiotu", false, true, true, 80,
     "za zgodą pracownika na piśmie, kwota wolna - 80% minimalnego wynagrodzenia netto (art. 91 § 2 pkt 2 KP)"},
}};

// The row index is the ordinal of the kind, while the stored code is one higher: dkAdvance has
// index 2 and code 3.
const TPrDeductionKindRow& PrDeductionRow(TDeductionKind AKind)
{
    return PrDeductionKinds.at(static_cast<std::size_t>(AKind));
}

// Whole days; TDateTime of a date has no fraction.
TDateTime PrDay(TDateTime AValue) { return DateOf(AValue); }

// The month is tested before QDate is built, and QDate then rejects year 0, which does not exist
// in its calendar. Records that still have their default year and month of 0 thus count as
// invalid.
bool PrValidMonth(int AYear, int AMonth) { return AMonth >= 1 && AMonth <= 12 && QDate(AYear, AMonth, 1).isValid(); }

TDateTime PrMonthStart(int AYear, int AMonth)
{
    return PrValidMonth(AYear, AMonth) ? EncodeDate(AYear, AMonth, 1) : 0;
}

// The length comes from the calendar, so February 2024 ends on the 29th and February 2023 on the
// 28th. An invalid month gives 0, like PrMonthStart, and callers have to tell that from a real
// day.
TDateTime PrMonthEnd(int AYear, int AMonth)
{
    return PrValidMonth(AYear, AMonth) ? EncodeDate(AYear, AMonth, QDate(AYear, AMonth, 1).daysInMonth()) : 0;
}

// The plain sum of the amounts of the records APredicate keeps.
template <class TArray, class TPredicate>
Currency PrSumIf(const TArray& AArray, TPredicate APredicate)
{
    // A record that is left out contributes a zero Currency, so an empty list or one with no match
    // sums to zero.
    return SumOfRecords(AArray, [&](const auto& c) { return APredicate(c) ? c.Amount : Currency(); });
}

} // namespace

// ---- Codes and texts ----

#define ARDENO_PAYROLL_ENUM_IMPL(Type, Stem, Rows, Unknown)                                           \
    int Stem##ToDb(Type AValue) { return PrRow(Rows, AValue).Code; }                                  \
    Type Stem##FromDb(int ACode) { return PrFromDb<Type>(Rows, ACode, Unknown); }                     \
    QString Stem##Text(Type AValue) { return QString::fromUtf8(PrRow(Rows, AValue).Text); }
// Each use defines a ToDb, a FromDb and a Text function over one table. Component and deduction
// kinds are written out below instead, because their tables hold no code column.
ARDENO_PAYROLL_ENUM_IMPL(TEmploymentKind, EmploymentKind, PrEmploymentKinds, "Nieznany rodzaj umowy o pracę: %d.")
ARDENO_PAYROLL_ENUM_IMPL(TEmploymentPayKind, EmploymentPayKind, PrPayKinds, "Nieznany sposób wynagradzania: %d.")
ARDENO_PAYROLL_ENUM_IMPL(TEmploymentCostsKind, EmploymentCostsKind, PrCostsKinds,
                         "Nieznany rodzaj kosztów uzyskania przychodu: %d.")
ARDENO_PAYROLL_ENUM_IMPL(TEducationLevel, EducationLevel, PrEducationLevels, "Nieznany poziom wykształcenia: %d.")
ARDENO_PAYROLL_ENUM_IMPL(TBonusPeriod, BonusPeriod, PrBonusPeriods, "Nieznany okres premii: %d.")
ARDENO_PAYROLL_ENUM_IMPL(TPayrollStatus, PayrollStatus, PrPayrollStatuses, "Nieznany stan listy płac: %d.")
#undef ARDENO_PAYROLL_ENUM_IMPL

int PayComponentKindToDb(TPayComponentKind AValue) { return int(AValue) + 1; }

// The number of rows, 24, is passed along with the first code, so a kind added to both the enum
// and the table needs no change here. New kinds belong at the end, since an insertion would shift
// the codes already stored.
TPayComponentKind PayComponentKindFromDb(int ACode)
{
    return PayrollEnumFromCode<TPayComponentKind>(ACode, 1, int(PrComponentKinds.size()), "Nieznany rodzaj składnika wynagrodzenia: %d.");
}

QString PayComponentKindText(TPayComponentKind AValue) { return QString::fromUtf8(PrKindRow(AValue).Text); }

int DeductionKindToDb(TDeductionKind AValue) { return int(AValue) + 1; }

TDeductionKind DeductionKindFromDb(int ACode)
{
    return PayrollEnumFromCode<TDeductionKind>(ACode, 1, int(PrDeductionKinds.size()), "Nieznany rodzaj potrącenia: %d.");
}

QString DeductionKindText(TDeductionKind AValue) { return QString::fromUtf8(PrDeductionRow(AValue).Text); }

// True for probation and fixed term. It speaks of the kind only and does not look at the end date
// of a contract.
bool EmploymentKindHasEndDate(TEmploymentKind AValue)
{
    return AValue == TEmploymentKind::ekProbation || AValue == TEmploymentKind::ekFixedTerm;
}

int EducationLevelYears(TEducationLevel AValue) { return PrEducationYears.at(static_cast<std::size_t>(AValue)); }

bool PayComponentKindIsFixed(TPayComponentKind AValue) { return PrKindRow(AValue).Fixed; }
bool PayComponentKindIsSicknessBase(TPayComponentKind AValue) { return PrKindRow(AValue).SicknessBase; }
bool PayComponentKindIsOutsideGross(TPayComponentKind AValue) { return PrKindRow(AValue).OutsideGross; }

int BonusPeriodMonths(TBonusPeriod AValue) { return PrBonusMonths.at(static_cast<std::size_t>(AValue)); }

bool DeductionKindIsEnforcement(TDeductionKind AValue) { return PrDeductionRow(AValue).Enforcement; }
bool DeductionKindPaysCreditor(TDeductionKind AValue) { return PrDeductionRow(AValue).PaysCreditor; }
bool DeductionKindIsVoluntary(TDeductionKind AValue) { return PrDeductionRow(AValue).Voluntary; }
int DeductionKindFreePercent(TDeductionKind AValue) { return PrDeductionRow(AValue).FreePercent; }
QString DeductionKindLimitText(TDeductionKind AValue) { return QString::fromUtf8(PrDeductionRow(AValue).LimitText); }

// Judges just the kind and the ZUS flag. CountsInLeaveBase excludes further kinds before it gets
// here, so a true result alone does not put a component into the base.
bool LeaveBaseKindAllowed(TPayComponentKind AKind, bool ASubjectToZus)
{
    return AKind != TPayComponentKind::pckOther || ASubjectToZus;
}

QStringList PayrollMonthNames()
{
    // Built on the first call and kept. The returned QStringList shares its data until someone
    // modifies it, so repeated calls are cheap.
    static const QStringList names = {QStringLiteral("styczeń"),  QStringLiteral("luty"),        QStringLiteral("marzec"),
                                      QStringLiteral("kwiecień"), QStringLiteral("maj"),         QStringLiteral("czerwiec"),
                                      QStringLiteral("lipiec"),   QStringLiteral("sierpień"),    QStringLiteral("wrzesień"),
                                      QStringLiteral("październik"), QStringLiteral("listopad"), QStringLiteral("grudzień")};
    return names;
}

QString MonthYearText(int AYear, int AMonth)
{
    // The check also protects the list index: February is month 2 and reads element 1, and month 0
    // would read element -1.
    if (AMonth < 1 || AMonth > 12)
        return {};
    return Format(QStringLiteral("%s %d"), PayrollMonthNames()[AMonth - 1], AYear);
}

// The fraction is not reduced, so 2 and 4 give "2/4".
QString WorkTimeText(int ANumerator, int ADenominator) { return Format(QStringLiteral("%d/%d"), ANumerator, ADenominator); }

// ---- Terms ----

double TEmploymentTerms::WorkTimeFraction() const
{
    // The casts keep the division from being done in integers, where 3/4 would be 0 instead of
    // 0.75. A new record has a denominator of 0, which the test catches.
    return WorkTimeDenominator < 1 ? 0.0 : double(WorkTimeNumerator) / double(WorkTimeDenominator);
}

// The leading :: reaches the free function; without it the name would find this member, which
// takes no arguments.
QString TEmploymentTerms::WorkTimeText() const { return ::WorkTimeText(WorkTimeNumerator, WorkTimeDenominator); }

QString TEmploymentTerms::PayText() const
{
    if (PayKind == TEmploymentPayKind::epkHourly)
        return FormatZloty(HourlyRate) + QStringLiteral("/godz.");
    return FormatZloty(MonthlySalary);
}

// ---- Contract ----

TEmploymentTerms TEmploymentContract::Terms() const
{
    // These are the terms at the start of the contract. Dated changes are laid over them by
    // EmploymentTermsOn, so code that needs the terms of a given day should call that instead.
    TEmploymentTerms t;
    t.ValidFrom = StartDate;
    t.Position = Position;
    t.WorkTimeNumerator = WorkTimeNumerator;
    t.WorkTimeDenominator = WorkTimeDenominator;
    t.PayKind = PayKind;
    t.MonthlySalary = MonthlySalary;
    t.HourlyRate = HourlyRate;
    return t;
}

// Both the first and the last day count as active, and an end date of 0 leaves the contract
// open-ended.
bool TEmploymentContract::ActiveOn(TDateTime ADate) const
{
    const TDateTime day = PrDay(ADate);
    return day >= PrDay(StartDate) && (EndDate == 0 || day <= PrDay(EndDate));
}

// Intersects the month with the contract. A contract from 10 February to 31 May 2024 gives 10 to
// 29 February for that month and 1 to 31 March for the next.
bool TEmploymentContract::MonthRange(int AYear, int AMonth, TDateTime& AFrom, TDateTime& ATo) const
{
    // Cleared first so that each early return leaves both days at 0, whatever the caller passed
    // in.
    AFrom = 0;
    ATo = 0;
    if (StartDate == 0 || !PrValidMonth(AYear, AMonth))
        return false;
    const TDateTime first = PrMonthStart(AYear, AMonth);
    const TDateTime last = PrMonthEnd(AYear, AMonth);
    const TDateTime from = std::max(first, PrDay(StartDate));
    TDateTime to = last;
    if (EndDate != 0 && PrDay(EndDate) < last)
        to = PrDay(EndDate);
    // Catches both misses: a contract starting after the month puts from beyond the last day, and
    // one ended before it puts to ahead of the first.
    if (to < from)
        return false;
    AFrom = from;
    ATo = to;
    return true;
}

// Narrows the start of the range only. With a contract covering all of March and SettledFrom on 11
// March, the result is 11 to 31 March.
bool TEmploymentContract::SettledMonthRange(int AYear, int AMonth, TDateTime& AFrom, TDateTime& ATo) const
{
    if (!MonthRange(AYear, AMonth, AFrom, ATo))
        return false;
    if (SettledFrom != 0 && PrDay(SettledFrom) > AFrom)
        AFrom = PrDay(SettledFrom);
    // Reached when the settled days begin after the covered part of the month ends. MonthRange has
    // already filled both days, so they are cleared again to keep the promise that false means 0
    // and 0.
    if (ATo < AFrom) {
        AFrom = 0;
        ATo = 0;
        return false;
    }
    return true;
}

QString TEmploymentContract::DisplayText() const
{
    return PersonName.isEmpty() ? Number : Number + QStringLiteral(" - ") + PersonName;
}

// One filled field is enough, and codes made only of spaces count as empty, so the answer is the
// same before and after normalisation.
bool TEmploymentContract::HasTermination() const
{
    return !TerminationModeCode.trimmed().isEmpty() || !TerminationLegalCode.trimmed().isEmpty() ||
           !TerminationLegalText.trimmed().isEmpty() || TerminationInitiatedBy != 0;
}

// Compares with SettledFrom alone; whether the contract runs on that day is a separate question
// for ActiveOn.
bool TEmploymentContract::IsSettledOn(TDateTime ADate) const
{
    return SettledFrom == 0 || PrDay(ADate) >= PrDay(SettledFrom);
}

// A contract whose last day is SettledFrom itself still has one day to settle, so the comparison
// is strict.
bool TEmploymentContract::EndedBeforeProgram() const
{
    return SettledFrom != 0 && EndDate != 0 && PrDay(EndDate) < PrDay(SettledFrom);
}

// Starts from the contract's own terms and replaces them with those of one chosen change. Each
// change carries a full set of terms, so earlier ones need not be accumulated. The list may be in
// any order and may hold changes of other contracts.
TEmploymentTerms EmploymentTermsOn(const TEmploymentChanges& AChanges, const TEmploymentContract& AContract,
                                   TDateTime ADate)
{
    TEmploymentTerms terms = AContract.Terms();
    const TDateTime day = PrDay(ADate);
    const TEmploymentChange* picked = nullptr;
    for (const TEmploymentChange& c : AChanges) {
        if (c.ContractId != AContract.Id || PrDay(c.ValidFrom) > day)
            continue;
        // With changes from 1 January (id 4) and two from 1 March (ids 5 and 7), 10 February picks
        // id 4 and 15 March picks id 7. The id breaks the tie, so the result does not depend on
        // the order of the list.
        if (!picked || PrDay(c.ValidFrom) > PrDay(picked->ValidFrom) ||
            (PrDay(c.ValidFrom) == PrDay(picked->ValidFrom) && c.Id > picked->Id))
            picked = &c;
    }
    // PayKind is left as the contract has it, because a change has no such field. Without a
    // suitable change the contract's own terms are returned, even for a day before its start.
    if (picked) {
        terms.ValidFrom = picked->ValidFrom;
        terms.Position = picked->Position;
        terms.WorkTimeNumerator = picked->WorkTimeNumerator;
        terms.WorkTimeDenominator = picked->WorkTimeDenominator;
        terms.MonthlySalary = picked->MonthlySalary;
        terms.HourlyRate = picked->HourlyRate;
    }
    return terms;
}

// ---- Pay component ----

QString TPayComponent::FlagsText() const
{
    // The first part is always there, so the text is never empty and the other marks follow in a
    // fixed order.
    QStringList parts{Fixed ? QString::fromUtf8("stały") : QStringLiteral("zmienny")};
    if (Zus)
        parts << QStringLiteral("ZUS");
    if (Pit)
        parts << QStringLiteral("PIT");
    if (SicknessBase)
        parts << QStringLiteral("chorobowe");
    if (Auto)
        parts << QStringLiteral("z umowy");
    if (IsCalculated())
        parts << QStringLiteral("wyliczany");
    if (NoPayout)
        parts << QStringLiteral("bez wypłaty");
    return parts.join(QStringLiteral("; "));
}

// Relies on the order of the enum: ordinals 0 to 4, basic to other, are not calculated, and
// everything later is. A kind entered by hand but placed after pckOther would be deleted by
// RemoveCalculated.
bool TPayComponent::IsCalculated() const { return int(Kind) > int(TPayComponentKind::pckOther); }

// Decided by the source id and the kind, which leaves bonus, allowance, award and other. The Fixed
// flag plays no part.
bool TPayComponent::IsContractComponent() const
{
    return SourceId >= 1 && Kind != TPayComponentKind::pckBasic && !IsCalculated();
}

bool TPayComponent::IsFixedPart(bool AExcludeAutoBasic) const
{
    // Tested before Fixed, because the automatic basic salary is normally marked fixed. A basic
    // salary with Auto off is still judged by its flag.
    if (AExcludeAutoBasic && Auto && Kind == TPayComponentKind::pckBasic)
        return false;
    return Fixed;
}

// The period matters only for pckBonusGrant; an ordinary pckBonus is never long-period, even with
// a quarterly period set.
bool TPayComponent::IsLongPeriodBonus() const
{
    return Kind == TPayComponentKind::pckBonusGrant &&
           (BonusPeriod == TBonusPeriod::bnpQuarterly || BonusPeriod == TBonusPeriod::bnpAnnual);
}

// The listed kinds stay out whatever their flags say. What reaches the default branch, such as
// basic salary, overtime or medical duty, counts, with pckOther depending on its ZUS flag. A new
// kind also lands there and counts unless it is added to the list.
bool TPayComponent::CountsInLeaveBase() const
{
    using K = TPayComponentKind;
    switch (Kind) {
    case K::pckAward:
    case K::pckSickPay:
    case K::pckLeavePay:
    case K::pckLeaveEquivalent:
    case K::pckBenefit:
    case K::pckMaternity:
    case K::pckParentalTopUp:
    case K::pckRehabilitation:
    case K::pckJubilee:
    case K::pckSocialBenefit:
    case K::pckHolidayBenefit:
    case K::pckPpkRefund:
    case K::pckTripTaxable:
    case K::pckTripRefund:
        return false;
    case K::pckBonusGrant:
        // A granted bonus enters this base only when it is monthly; quarterly and annual ones are
        // recognised by IsLongPeriodBonus, and a one-off bonus by neither.
        return BonusPeriod == TBonusPeriod::bnpMonthly;
    default:
        return LeaveBaseKindAllowed(Kind, Zus);
    }
}

// ---- Payroll list ----

TDateTime TPayroll::MonthStart() const { return PrMonthStart(Year, Month); }
TDateTime TPayroll::MonthEnd() const { return PrMonthEnd(Year, Month); }
QString TPayroll::PeriodText() const { return MonthYearText(Year, Month); }
TDateTime PayerDueDate(int AYear, int AMonth, int ADay)
{
    if (AMonth < 1 || AMonth > 12 || AYear < 1)
        return 0;
    // The month passed on is the following one, so December arrives as 13 with the year unchanged,
    // and TaxDeadline has to accept that.
    return TaxDeadline(static_cast<uint16_t>(AYear), AMonth + 1, ADay);
}

// The contributions of the month the list is paid in.
TDateTime TPayroll::ZusDueDate() const
{
    // Without a payment date the list's own month is used. A January list paid on 10 February uses
    // February instead.
    if (PaymentDate == 0)
        return ZusPaymentDueDate(Year, Month);
    int y = 0, m = 0, d = 0;
    DecodeDate(PaymentDate, y, m, d);
    return ZusPaymentDueDate(y, m);
}

TDateTime TPayroll::PitDueDate() const
{
    // Unlike the ZUS date there is no fallback to the list's month, because the payment alone
    // decides the month of the tax advance.
    if (PaymentDate == 0)
        return 0;
    int y = 0, m = 0, d = 0;
    DecodeDate(PaymentDate, y, m, d);
    return PitPaymentDueDate(y, m);
}

// ---- Payroll item ----

bool TPayrollItem::IsFullMonth() const
{
    // An invalid month has start and end 0, which would equal an unset period and report a full
    // month, so it is refused first.
    if (Year == 0 || Month == 0 || !PrValidMonth(Year, Month))
        return false;
    return PrDay(PeriodFrom) == PrMonthStart(Year, Month) && PrDay(PeriodTo) == PrMonthEnd(Year, Month);
}

// The base class clears the results common to payouts, and the pointer list clears those added
// here. A new result field has to join the list, or its old value survives into the next
// calculation.
void TPayrollItem::ClearResults()
{
    ClearPayoutResults();
    for (Currency* c : {&Fep, &HealthFull, &TaxRevenue, &Income, &TaxBaseHigh, &Benefit, &BenefitTax, &Maternity,
                        &MaternityExempt, &MaternityTax, &MaternityPensionBase, &MaternityPension, &MaternityDisability,
                        &ParentalTopUp, &SocialBenefits, &SocialExempt, &NoPayout, &FreeAmount})
        *c = Currency();
    Deductions.clear();
}

// ---- Constructors ----

TEmploymentContract NewEmploymentContract(qint32 ACompanyId, qint32 APersonId, TDateTime ADate)
{
    // Both dates get the same day, and full time is 1/1. Number, position and salary stay empty
    // for the user, and no end date is set, which suits the indefinite kind.
    TEmploymentContract c;
    c.CompanyId = ACompanyId;
    c.PersonId = APersonId;
    c.Kind = TEmploymentKind::ekIndefinite;
    c.ConclusionDate = PrDay(ADate);
    c.StartDate = PrDay(ADate);
    c.WorkTimeNumerator = 1;
    c.WorkTimeDenominator = 1;
    c.PayKind = TEmploymentPayKind::epkMonthly;
    c.CostsKind = TEmploymentCostsKind::eckStandard;
    c.WorkTimeSystem = TWorkTimeSystem::wtsBasic;
    c.SettlementMonths = 1;
    return c;
}

// Copies the given terms as a starting point, so whatever the user leaves untouched carries over.
// The id stays 0 and the author and notes stay empty.
TEmploymentChange NewEmploymentChange(const TEmploymentContract& AContract, const TEmploymentTerms& ATerms,
                                      TDateTime ADate)
{
    TEmploymentChange c;
    c.ContractId = AContract.Id;
    c.ValidFrom = PrDay(ADate);
    c.Position = ATerms.Position;
    c.WorkTimeNumerator = ATerms.WorkTimeNumerator;
    c.WorkTimeDenominator = ATerms.WorkTimeDenominator;
    c.MonthlySalary = ATerms.MonthlySalary;
    c.HourlyRate = ATerms.HourlyRate;
    return c;
}

// The flags are copied from the table once, so later edits of the component do not affect the
// kind. Only the basic salary starts as Auto, which makes AutoBasicIndex able to find it.
TPayComponent NewPayComponent(TPayComponentKind AKind, Currency AAmount)
{
    const TPrComponentKindRow& row = PrKindRow(AKind);
    TPayComponent c;
    c.Kind = AKind;
    c.Name = QString::fromUtf8(row.Text);
    c.Amount = AAmount;
    c.Fixed = row.Fixed;
    c.Zus = row.Zus;
    c.Pit = row.Pit;
    c.SicknessBase = row.SicknessBase;
    c.Auto = AKind == TPayComponentKind::pckBasic;
    return c;
}

TPayroll NewPayroll(qint32 ACompanyId, int AYear, int AMonth)
{
    TPayroll p;
    p.CompanyId = ACompanyId;
    p.Year = AYear;
    p.Month = AMonth;
    // The last day of the month is only the default. Moving it to the next month also moves the
    // ZUS and PIT due dates, since both follow the payment date.
    p.PaymentDate = PrMonthEnd(AYear, AMonth);
    p.Description = QStringLiteral("Wynagrodzenia za ") + MonthYearText(AYear, AMonth);
    p.Status = TPayrollStatus::prsDraft;
    return p;
}

// The list's and contract's fields are copied, not linked, so a later change to either does not
// reach the item by itself. The working time is that of the contract's own terms, without dated
// changes.
TPayrollItem NewPayrollItem(const TPayroll& APayroll, const TEmploymentContract& AContract)
{
    TPayrollItem i;
    i.PayrollId = APayroll.Id;
    i.CompanyId = APayroll.CompanyId;
    i.PayrollNumber = APayroll.Number;
    i.Year = APayroll.Year;
    i.Month = APayroll.Month;
    i.PaymentDate = APayroll.PaymentDate;
    i.PayrollStatus = APayroll.Status;
    i.AccidentRate = APayroll.AccidentRate;
    i.ContractId = AContract.Id;
    i.PersonId = AContract.PersonId;
    i.ContractNumber = AContract.Number;
    i.PersonName = AContract.PersonName;
    i.WorkTimeNumerator = AContract.WorkTimeNumerator;
    i.WorkTimeDenominator = AContract.WorkTimeDenominator;
    // The result is not needed: when the contract misses the month, both period days are left at
    // 0.
    AContract.MonthRange(APayroll.Year, APayroll.Month, i.PeriodFrom, i.PeriodTo);
    i.Components.append(NewPayComponent(TPayComponentKind::pckBasic, Currency()));
    return i;
}

// Works on a copy and leaves the argument alone. The order matters in two places: StartDate is cut
// before SettledFrom is compared with it, and the legal code is trimmed before it is tested for
// "550".
TEmploymentContract NormalizeEmploymentContract(const TEmploymentContract& AContract)
{
    TEmploymentContract c = AContract;
    c.Number = CollapseSpaces(c.Number);
    c.Position = CollapseSpaces(c.Position);
    c.WorkPlace = CollapseSpaces(c.WorkPlace);
    c.Notes = c.Notes.trimmed();
    c.ConclusionDate = PrDay(c.ConclusionDate);
    c.StartDate = PrDay(c.StartDate);
    c.EndDate = PrDay(c.EndDate);
    c.SicknessInsuredFrom = PrDay(c.SicknessInsuredFrom);
    // A settled-from day on or before the start means from the start.
    c.SettledFrom = PrDay(c.SettledFrom) > c.StartDate ? PrDay(c.SettledFrom) : 0;
    c.OccupationCode = c.OccupationCode.trimmed().remove(u' ');
    c.TerminationModeCode = c.TerminationModeCode.trimmed().toUpper();
    c.TerminationLegalCode = c.TerminationLegalCode.trimmed();
    c.TerminationLegalText =
        c.TerminationLegalCode == QStringLiteral("550") ? CollapseSpaces(c.TerminationLegalText) : QString();
    if (c.SettlementMonths == 0)
        c.SettlementMonths = 1;
    // Clears the rate that does not apply, so switching the pay kind leaves no stale amount
    // behind.
    if (c.PayKind == TEmploymentPayKind::epkMonthly)
        c.HourlyRate = Currency();
    else
        c.MonthlySalary = Currency();
    return c;
}

// ---- Arrays ----


int TPayComponentArrayHelper::AutoBasicIndex(const TPayComponents& A)
{
    // Both conditions are needed, since a basic salary with Auto off must not be taken for the
    // automatic one.
    for (int i = 0; i < A.size(); ++i)
        if (A.at(i).Auto && A.at(i).Kind == TPayComponentKind::pckBasic)
            return i;
    return -1;
}

// Includes components without payout and those outside the gross. With pay of 5000 and a PPK
// refund of 30 it gives 5030, and taking off OutsideGrossTotal leaves 5000.
Currency TPayComponentArrayHelper::Total(const TPayComponents& A)
{
    return PrSumIf(A, [](const TPayComponent&) { return true; });
}

Currency TPayComponentArrayHelper::ZusTotal(const TPayComponents& A)
{
    return PrSumIf(A, [](const TPayComponent& c) { return c.Zus; });
}

Currency TPayComponentArrayHelper::PitTotal(const TPayComponents& A)
{
    return PrSumIf(A, [](const TPayComponent& c) { return c.Pit; });
}

// Sick pay that carries the ZUS flag is left out here, as ZusTotal already includes it.
Currency TPayComponentArrayHelper::SickPayTotal(const TPayComponents& A)
{
    return PrSumIf(A, [](const TPayComponent& c) { return c.Kind == TPayComponentKind::pckSickPay && !c.Zus; });
}

Currency TPayComponentArrayHelper::KindTotal(const TPayComponents& A, TPayComponentKind AKind)
{
    return PrSumIf(A, [AKind](const TPayComponent& c) { return c.Kind == AKind; });
}

Currency TPayComponentArrayHelper::BenefitTotal(const TPayComponents& A)
{
    return PrSumIf(A, [](const TPayComponent& c) {
        return c.Kind == TPayComponentKind::pckBenefit || c.Kind == TPayComponentKind::pckRehabilitation;
    });
}

Currency TPayComponentArrayHelper::RehabilitationTotal(const TPayComponents& A)
{
    return KindTotal(A, TPayComponentKind::pckRehabilitation);
}

Currency TPayComponentArrayHelper::MaternityTotal(const TPayComponents& A)
{
    return KindTotal(A, TPayComponentKind::pckMaternity);
}

Currency TPayComponentArrayHelper::ParentalTopUpTotal(const TPayComponents& A)
{
    return KindTotal(A, TPayComponentKind::pckParentalTopUp);
}

Currency TPayComponentArrayHelper::NoPayoutTotal(const TPayComponents& A)
{
    return PrSumIf(A, [](const TPayComponent& c) { return c.NoPayout; });
}

// All three conditions must hold; a social benefit marked exempt but not taxable adds nothing. The
// sum is not capped here.
Currency TPayComponentArrayHelper::SocialExemptTotal(const TPayComponents& A)
{
    return PrSumIf(A, [](const TPayComponent& c) {
        return c.Kind == TPayComponentKind::pckSocialBenefit && c.SocialExempt && c.Pit;
    });
}

// Goes by kind through the table, so no flag on the component can move it in or out of the gross.
Currency TPayComponentArrayHelper::OutsideGrossTotal(const TPayComponents& A)
{
    return PrSumIf(A, [](const TPayComponent& c) { return PayComponentKindIsOutsideGross(c.Kind); });
}

void TPayComponentArrayHelper::RemoveCalculated(TPayComponents& A)
{
    // Runs from the end because removeAt shifts the later elements down; going forward would skip
    // the one after each removal.
    for (int i = int(A.size()) - 1; i >= 0; --i)
        if (A.at(i).IsCalculated())
            A.removeAt(i);
}

Currency TItemDeductionArrayHelper::Total(const TItemDeductions& A)
{
    return PrSumIf(A, [](const TItemDeduction&) { return true; });
}

// Several deductions of one item may share a title and are added together. An id of 0 matches
// those without a title.
Currency TItemDeductionArrayHelper::TitleTotal(const TItemDeductions& A, qint32 ATitleId)
{
    return PrSumIf(A, [ATitleId](const TItemDeduction& d) { return d.TitleId == ATitleId; });
}


// This and the totals below read what the items hold and calculate no pay, so the items must have
// been calculated first.
Currency TPayrollItemArrayHelper::GrossTotal(const TPayrollItems& A)
{
    return SumOfRecords(A, [](const TPayrollItem& i) { return i.Gross; });
}

Currency TPayrollItemArrayHelper::NetTotal(const TPayrollItems& A)
{
    return SumOfRecords(A, [](const TPayrollItem& i) { return i.Net; });
}

Currency TPayrollItemArrayHelper::TaxTotal(const TPayrollItems& A)
{
    return SumOfRecords(A, [](const TPayrollItem& i) { return i.Tax; });
}

// ZusTotal of an item is put together from its parts on each call and covers the employee's and
// the payer's side, so it is more than what is withheld from the pay.
Currency TPayrollItemArrayHelper::ZusTotal(const TPayrollItems& A)
{
    return SumOfRecords(A, [](const TPayrollItem& i) { return i.ZusTotal(); });
}

// Social-fund benefits are subtracted item by item, so this can be lower than the gross plus the
// payer's contributions.
Currency TPayrollItemArrayHelper::EmployerCostTotal(const TPayrollItems& A)
{
    return SumOfRecords(A, [](const TPayrollItem& i) { return i.EmployerCost(); });
}

Currency TPayrollItemArrayHelper::PpkTotal(const TPayrollItems& A)
{
    return SumOfRecords(A, [](const TPayrollItem& i) { return i.PpkTotal(); });
}

Currency TPayrollItemArrayHelper::DeductionTotal(const TPayrollItems& A)
{
    return SumOfRecords(A, [](const TPayrollItem& i) { return i.DeductionTotal; });
}
