/*
 * Checks the absence rules of a Polish payroll in googletest: kind codes and texts, clean-up and
 * validation of a record, the day-by-day split of absences into payers and rates, and the base
 * from which sickness pay is worked out. Most tests walk a table of rows, with a trace naming the
 * failing row, and then check single cases by hand. Classification takes a list of absences plus
 * sickness settings and gives one record per absence day, which the tests look up by date or
 * index. The base tests go from approved payroll items to monthly figures and from there to a net
 * average. No state is shared between tests; the helpers below build fresh values for each.
 */
#include "payroll/model/uPayrollAbsence.h"

#include "platform/testing/MessageOf.h"

#include "platform/rtl/Format.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using AK = TAbsenceKind;
using AP = TAbsencePay;

TDateTime AbtD(int AYear, int AMonth, int ADay) { return EncodeDate(AYear, AMonth, ADay); }
// Amounts are given as decimal text, so values such as 81.5 or 13.71 are not written as
// floating-point literals.
Currency AbtC(const char* AText) { return Currency::FromString(QString::fromLatin1(AText)); }

// The Id is set after construction because classified days refer back to their absence by it;
// absences passed together in one list therefore need different ids.
TAbsence AbtAbsence(qint32 AId, AK AKind, TDateTime AFrom, TDateTime ATo)
{
    TAbsence a = NewAbsence(1, 7, AKind, AFrom, ATo);
    a.Id = AId;
    return a;
}

// Insured since long ago, born 1985.
TSicknessSettings AbtSettings()
{
    // These settings keep the waiting period and the age rule out of the way. Insurance since 2015
    // gives far more than 30 insured days, and someone born in 1985 is still on the 33-day
    // employer limit in 2025 and 2026.
    TSicknessSettings s;
    s.BirthDate = AbtD(1985, 5, 5);
    // A zero end date means the insurance is still running.
    s.Periods.append({AbtD(2015, 1, 1), 0, false});
    return s;
}

// The check is EXPECT and not ASSERT, because ASSERT can only be used in functions returning void.
// When the date is missing, the test records the date as a failure and goes on with a default day,
// so later failures on that day may only be consequences.
TAbsenceDay AbtDayOn(const TAbsenceDays& ADays, TDateTime ADate)
{
    TAbsenceDay d;
    EXPECT_TRUE(TAbsenceDayArrayHelper::TryFind(ADays, ADate, d)) << DateToStr(ADate).toStdString();
    return d;
}

// Gives a month that needs no correction: full, at 1/1 working time, with 20 of 20 days worked.
// Its own contribution rate is left unset, so the rate passed to the calculation applies. Tests
// change only the field they are about.
TSicknessBaseMonth AbtMonth(int AYear, int AMonth, const char* AFixed, const char* AVariable = "0")
{
    TSicknessBaseMonth m;
    m.Year = AYear;
    m.Month = AMonth;
    m.FullMonth = true;
    m.WorkTimeNumerator = 1;
    m.WorkTimeDenominator = 1;
    m.FixedAmount = AbtC(AFixed);
    m.VariableAmount = AbtC(AVariable);
    m.RequiredDays = 20;
    m.WorkedDays = 20;
    return m;
}

} // namespace

TEST(PayrollAbsenceTest, KindsCodesAndSets)
{
    // The round trip over 1 to 20 also proves that no two codes share a kind, since a shared kind
    // could be turned back into only one of them.
    for (int code = 1; code <= 20; ++code)
        EXPECT_EQ(AbsenceKindToDb(AbsenceKindFromDb(code)), code);
    // The codes directly below and above the range must raise an error instead of being mapped to
    // some kind.
    for (int code : {0, 21}) {
        const QString expected = Format(QString::fromUtf8("Nieznany rodzaj nieobecności: %d."), code);
        EXPECT_EQ(MessageOf([&] { AbsenceKindFromDb(code); }), expected);
    }
    EXPECT_EQ(MessageOf([] { MaternityLeaveFromDb(5); }),
              QString::fromUtf8("Nieznany rodzaj urlopu z zasiłkiem macierzyńskim: 5."));
    EXPECT_EQ(MessageOf([] { MaternityOtherTitlesFromDb(3); }),
              QString::fromUtf8("Nieznany zbieg tytułów zasiłku macierzyńskiego: 3."));
    // 4 is accepted while 5 is refused above, which fixes the upper end of the leave codes.
    EXPECT_EQ(MaternityLeaveFromDb(4), TMaternityLeave::mlPaternity);
    EXPECT_EQ(AbsenceKindText(AK::akForceMajeure), QString::fromUtf8("Zwolnienie - siła wyższa (art. 148¹ KP, 50%)"));
    // Unlike reading a code from the database, asking for the text of a value outside the range
    // does not raise an error; it gives the text of akCarerLeave.
    EXPECT_EQ(AbsenceKindText(TAbsenceKind(40)), AbsenceKindText(AK::akCarerLeave));

    // The sets are independent, so one cannot be derived from another. A work accident is an
    // incapacity with a benefit but without employer sick pay, while a commuting accident has
    // both. Force majeure is a paid leave at 50% and the only row that uses leave pay.
    struct {
        AK Kind;
        bool SickPay, Incapacity, Benefit, PaidLeave, Justified, Accident, UsesLeavePay;
        const char* Percent;
    } const rows[] = {
        {AK::akSickness, true, true, true, false, true, false, false, "80"},
        {AK::akCommute, true, true, true, false, true, true, false, "100"},
        {AK::akWorkAccident, false, true, true, false, true, true, false, "100"},
        {AK::akCare, false, false, true, false, true, false, false, "80"},
        {AK::akExcusedUnpaid, false, false, false, false, true, false, false, "0"},
        {AK::akUnexcused, false, false, false, false, false, false, false, "0"},
        {AK::akForceMajeure, false, false, false, true, true, false, true, "50"},
        {AK::akRehabilitation, false, false, true, false, true, false, false, "90"},
        {AK::akParentalLeave, false, false, false, false, false, false, false, "0"},
        {AK::akHealthLeave, false, false, false, true, true, false, false, "100"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(AbsenceKindToDb(r.Kind));
        EXPECT_EQ(AbsenceKindHasSickPay(r.Kind), r.SickPay);
        EXPECT_EQ(AbsenceKindIsIncapacity(r.Kind), r.Incapacity);
        EXPECT_EQ(AbsenceKindHasBenefit(r.Kind), r.Benefit);
        EXPECT_EQ(AbsenceKindIsPaidLeave(r.Kind), r.PaidLeave);
        EXPECT_EQ(AbsenceKindIsJustified(r.Kind), r.Justified);
        EXPECT_EQ(AbsenceKindIsAccident(r.Kind), r.Accident);
        EXPECT_EQ(AbsenceKindUsesLeavePay(r.Kind), r.UsesLeavePay);
        EXPECT_EQ(AbsenceKindPayPercent(r.Kind), AbtC(r.Percent));
        // Excused is wider than justified: parental leave is excused here although its Justified
        // column is false. Of these rows only akUnexcused is not excused.
        EXPECT_EQ(AbsenceKindIsExcused(r.Kind), r.Kind != AK::akUnexcused);
    }
    // Both kinds count as accidents, but only the work accident is named as a benefit from
    // accident insurance; the commuting accident keeps the ordinary sickness benefit name.
    EXPECT_EQ(BenefitName(AK::akCommute), QString::fromUtf8("Zasiłek chorobowy"));
    EXPECT_EQ(BenefitName(AK::akWorkAccident), QString::fromUtf8("Zasiłek chorobowy z ubezpieczenia wypadkowego"));
    EXPECT_EQ(MaternityLeavePercent(TMaternityLeave::mlParentalAll), AbtC("81.5"));
    // Maternal and parental are separate questions: parental leave belongs to the maternal group
    // and paternity leave does not, while mlMaternityAll is not parental.
    EXPECT_TRUE(MaternityLeaveIsMaternal(TMaternityLeave::mlParental));
    EXPECT_FALSE(MaternityLeaveIsMaternal(TMaternityLeave::mlPaternity));
    EXPECT_FALSE(MaternityLeaveIsParental(TMaternityLeave::mlMaternityAll));
    EXPECT_EQ(DaysText(1), QString::fromUtf8("1 dzień"));
    EXPECT_EQ(DaysText(5), QStringLiteral("5 dni"));
    // Texts use the decimal comma and drop an empty fraction, so 80 is shown without ",00".
    EXPECT_EQ(PercentNumberText(AbtC("81.5")), QStringLiteral("81,5"));
    EXPECT_EQ(PercentNumberText(AbtC("80")), QStringLiteral("80"));
}

TEST(PayrollAbsenceTest, RecordNormalisationAndValidation)
{
    // A TDateTime counts days, so + 0.4 puts 9:36 in the morning on the first day. Normalisation
    // has to cut the time off, because the record works with whole days.
    TAbsence m = AbtAbsence(1, AK::akMaternity, AbtD(2025, 1, 1) + 0.4, AbtD(2025, 5, 20));
    m.MaternityLeave = TMaternityLeave::mlMaternityAll;
    // With the other title at another payer the amount entered below is dropped, so n.OtherBenefit
    // comes out as zero. The hospital stay is dropped as well, since this is maternity, while the
    // compensation request stays.
    m.OtherTitles = TMaternityOtherTitles::motOtherPayer;
    m.OtherBenefit = AbtC("100.555");
    m.CompensationRequest = AbtD(2025, 6, 1);
    m.HospitalFrom = AbtD(2025, 1, 2);
    m.HospitalTo = AbtD(2025, 1, 3);
    m.Certificate = QStringLiteral("  ab 123 ");
    const TAbsence n = NormalizeAbsence(m);
    EXPECT_EQ(n.DateFrom, AbtD(2025, 1, 1));
    EXPECT_EQ(n.Certificate, QStringLiteral("AB 123"));
    EXPECT_EQ(n.OtherBenefit, Currency());
    EXPECT_EQ(n.CompensationRequest, AbtD(2025, 6, 1));
    EXPECT_EQ(n.HospitalFrom, 0);
    TAbsence care = AbtAbsence(2, AK::akCare, AbtD(2025, 1, 1), AbtD(2025, 1, 5));
    // Maternity details on a care absence are left-overs from another kind. Normalising puts the
    // leave back to mlMaternity and the request date to 0.
    care.MaternityLeave = TMaternityLeave::mlParental;
    care.CompensationRequest = AbtD(2025, 2, 1);
    EXPECT_EQ(NormalizeAbsence(care).MaternityLeave, TMaternityLeave::mlMaternity);
    EXPECT_EQ(NormalizeAbsence(care).CompensationRequest, 0);

    const TAbsence sick = AbtAbsence(3, AK::akSickness, AbtD(2025, 3, 3), AbtD(2025, 3, 12));
    // Both ends count: 3 to 12 March is 12 - 3 + 1 = 10 days.
    EXPECT_EQ(sick.Days(), 10);
    // Ranges are closed, so sharing the single day 12 March is already an overlap, while starting
    // on 13 March is not.
    EXPECT_TRUE(sick.Overlaps(AbtD(2025, 3, 12), AbtD(2025, 4, 1)));
    EXPECT_FALSE(sick.Overlaps(AbtD(2025, 3, 13), AbtD(2025, 4, 1)));
    // The stay is trimmed to the absence: 1 to 5 March becomes 3 to 5 March. A stay wholly outside
    // the absence, or one set on a care absence, leaves the hospital dates at 0, as checked below.
    const TAbsence h = sick.WithHospital(AbtD(2025, 3, 1), AbtD(2025, 3, 5));
    EXPECT_EQ(h.HospitalFrom, AbtD(2025, 3, 3));
    EXPECT_EQ(h.HospitalTo, AbtD(2025, 3, 5));
    EXPECT_TRUE(h.InHospital(AbtD(2025, 3, 4)));
    EXPECT_FALSE(h.InHospital(AbtD(2025, 3, 6)));
    EXPECT_EQ(sick.WithHospital(AbtD(2025, 4, 1), AbtD(2025, 4, 5)).HospitalFrom, 0);
    EXPECT_EQ(care.WithHospital(AbtD(2025, 1, 1), AbtD(2025, 1, 2)).HospitalFrom, 0);
    // Dates in reverse order give 0 days, not a negative number.
    EXPECT_EQ(AbtAbsence(4, AK::akSickness, AbtD(2025, 3, 3), AbtD(2025, 3, 2)).Days(), 0);

    using F = TAbsenceField;
    // Each row spoils a valid 10-day sickness in one way and names the field and message to be
    // reported. The "no person" row also clears the first day and still expects afPerson, which
    // fixes the order of the checks. Lengths include both ends: DateFrom + 1095 is 1096 days and
    // still allowed for parental leave, while DateFrom + 366 is 367 days and too long for
    // sickness.
    struct {
        const char* Name;
        std::function<void(TAbsence&)> Change;
        F Field;
        const char* Message;
    } const rows[] = {
        {"valid", [](TAbsence&) {}, F::afNone, ""},
        {"parental 1096", [](TAbsence& a) { a.Kind = AK::akParentalLeave; a.DateTo = a.DateFrom + 1095; }, F::afNone, ""},
        {"parental 1097", [](TAbsence& a) { a.Kind = AK::akParentalLeave; a.DateTo = a.DateFrom + 1096; }, F::afDateTo,
         "Nieobecność może obejmować najwyżej 1096 dni - dłuższą wpisz w częściach (np. kolejne zwolnienia lekarskie)."},
        {"sickness 367", [](TAbsence& a) { a.DateTo = a.DateFrom + 366; }, F::afDateTo,
         "Nieobecność może obejmować najwyżej 366 dni - dłuższą wpisz w częściach (np. kolejne zwolnienia lekarskie)."},
        {"no person", [](TAbsence& a) { a.PersonId = 0; a.DateFrom = 0; }, F::afPerson, "Wybierz pracownika."},
        {"no first day", [](TAbsence& a) { a.DateFrom = 0; }, F::afDateFrom, "Podaj pierwszy dzień nieobecności."},
        {"no last day", [](TAbsence& a) { a.DateTo = 0; }, F::afDateTo, "Podaj ostatni dzień nieobecności."},
        {"reversed", [](TAbsence& a) { a.DateTo = a.DateFrom - 1; }, F::afDateTo,
         "Ostatni dzień nieobecności jest wcześniejszy niż pierwszy."},
        {"certificate", [](TAbsence& a) { a.Certificate = QString(31, u'A'); }, F::afCertificate,
         "Seria i numer zaświadczenia - najwyżej 30 znaków."},
        {"negative base", [](TAbsence& a) { a.ManualBase = AbtC("-1"); }, F::afBase,
         "Podstawa wymiaru nie może być ujemna."},
        {"base on care", [](TAbsence& a) { a.Kind = AK::akCare; a.ManualBase = AbtC("5000"); }, F::afBase,
         "Podstawę wymiaru wpisuje się tylko przy chorobie (wynagrodzenie chorobowe pracodawcy)."},
        {"one hospital day given", [](TAbsence& a) { a.HospitalFrom = a.DateFrom; }, F::afHospital,
         "Podaj pierwszy i ostatni dzień pobytu w szpitalu (albo żaden)."},
        {"hospital outside", [](TAbsence& a) { a.HospitalFrom = a.DateFrom; a.HospitalTo = a.DateTo + 1; },
         F::afHospital, "Pobyt w szpitalu musi mieścić się w okresie nieobecności."},
        {"negative other benefit",
         [](TAbsence& a) {
             a.Kind = AK::akMaternity;
             a.OtherTitles = TMaternityOtherTitles::motThisPayer;
             a.OtherBenefit = AbtC("-5");
         },
         F::afOtherTitles, "Kwota zasiłku z innych tytułów nie może być ujemna."},
        {"early request",
         [](TAbsence& a) {
             a.Kind = AK::akMaternity;
             a.MaternityLeave = TMaternityLeave::mlMaternityAll;
             // One day before the end of the leave is the nearest date that must be refused.
             a.CompensationRequest = a.DateTo - 1;
         },
         F::afCompensation,
         "Wniosek o wyrównanie zasiłku do 100% (art. 31 ust. 4) dotyczy pobranego zasiłku - data wniosku nie "
         "wcześniejsza niż ostatni dzień urlopu macierzyńskiego."},
        {"notes", [](TAbsence& a) { a.Notes = QString(501, u'x'); }, F::afNotes, "Uwagi - najwyżej 500 znaków."},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.Name);
        // Every row starts from a new copy, so a change made by one row cannot leak into the next.
        TAbsence a = sick;
        r.Change(a);
        const TAbsenceValidationResult v = ValidateAbsence(a);
        // A valid result and the field afNone must go together; a caller may test either one.
        EXPECT_EQ(v.Valid, r.Field == F::afNone);
        EXPECT_EQ(v.Field, r.Field);
        EXPECT_EQ(v.Message, QString::fromUtf8(r.Message));
    }

    TAbsences list{sick, care};
    // IndexOf looks for an Id and gives a position, or -1 when there is none, whereas Delete takes
    // a position. The value 2 is the Id of the care absence but lies past the last position, 1, so
    // Delete refuses it and the list keeps both elements.
    EXPECT_EQ(TAbsenceArrayHelper::IndexOf(list, 2), 1);
    EXPECT_EQ(TAbsenceArrayHelper::IndexOf(list, 9), -1);
    EXPECT_EQ(MessageOf([&] { TAbsenceArrayHelper::Delete(list, 2); }),
              QStringLiteral("Indeks 2 poza zakresem tablicy (0..1)."));
    TAbsenceArrayHelper::Delete(list, 0);
    EXPECT_EQ(TAbsenceArrayHelper::Count(list), 1);
}

TEST(PayrollAbsenceTest, InsuredDaysAndLimits)
{
    const TDateTime d = AbtD(2025, 6, 1);
    // The day asked about is not counted itself: an open period from d - 20 gives the 20 days up
    // to d - 1. Insurance must still be running on d, so a period that ended on d - 1 gives 0.
    // With periods ending on d - 41 and starting on d - 10, the gap is d - 40 to d - 11, 30 days,
    // and the older 60 days are added; one more day of gap loses them. Overlapping days count
    // once: d - 25 to d - 1 is 25.
    struct {
        const char* Name;
        TInsurancePeriods Periods;
        int Days;
    } const rows[] = {
        {"none", {}, 0},
        {"open period", {{d - 20, 0, false}}, 20},
        {"ended before", {{d - 50, d - 1, false}}, 0},
        {"gap of 30 continues", {{d - 10, 0, false}, {d - 100, d - 41, false}}, 10 + 60},
        {"gap of 31 cuts", {{d - 10, 0, false}, {d - 100, d - 42, false}}, 10},
        {"overlap", {{d - 10, 0, false}, {d - 25, d - 5, false}}, 25},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.Name);
        EXPECT_EQ(TAbsenceCalc::InsuredDaysBefore(r.Periods, d), r.Days);
    }
    // With no insurance periods entered the waiting period counts as served, so missing data does
    // not take sick pay away.
    TSicknessSettings s;
    EXPECT_TRUE(TAbsenceCalc::WaitingPeriodServed(s, d));
    s.Periods.append({d - 20, 0, false});
    EXPECT_FALSE(TAbsenceCalc::WaitingPeriodServed(s, d));
    // The same period gives 20 insured days on d and 30 on d + 10, which is enough. The NoWaiting
    // flag set below makes the count irrelevant.
    EXPECT_TRUE(TAbsenceCalc::WaitingPeriodServed(s, d + 10));
    s.Periods[0].NoWaiting = true;
    EXPECT_TRUE(TAbsenceCalc::WaitingPeriodServed(s, d));

    // The lower limit starts in the calendar year after the 50th birthday. Someone born on 31
    // December 1975 turns 50 in 2025, so has 33 days in that year and 14 from 2026. An unknown
    // birth date, 0, gives the higher limit.
    EXPECT_EQ(TAbsenceCalc::EmployerSickDaysLimit(AbtD(1975, 12, 31), 2025), 33);
    EXPECT_EQ(TAbsenceCalc::EmployerSickDaysLimit(AbtD(1975, 12, 31), 2026), 14);
    EXPECT_EQ(TAbsenceCalc::EmployerSickDaysLimit(0, 2026), 33);
    // The daily rate is the base times the percentage divided by 30, rounded to 0.01: 5177.40 x
    // 80% = 4141.92, and 4141.92 / 30 = 138.064, so 138.06. The month's real length plays no part.
    EXPECT_EQ(SicknessDailyRate(AbtC("5177.40"), AbtC("80")), AbtC("138.06"));
    EXPECT_EQ(SicknessDailyRate(AbtC("3000"), AbtC("81.5")), AbtC("81.50"));
}

TEST(PayrollAbsenceTest, ClassificationOfSickDays)
{
    const TDateTime jan1 = AbtD(2025, 1, 1);
    // A row classifies its whole list of absences but checks just one date. BenefitDay is the
    // day's number in the benefit period, 0 while waiting; it goes on counting after the change of
    // payer and after the period is exhausted.
    struct TRow {
        const char* Name;
        TSicknessSettings Settings;
        TAbsences Absences;
        TDateTime Date;
        AP Pay;
        int BenefitDay;
        const char* Rate;
    };
    TSicknessSettings fresh;
    // Insured from 1 March, so 21 March has 20 insured days behind it, 30 March has 29 and 31
    // March has 30. That makes 31 March the first paid day.
    fresh.Periods.append({AbtD(2025, 3, 1), 0, false});
    TSicknessSettings previous = AbtSettings();
    // The 30 days already used in 2025 leave 33 - 30 = 3 employer days, so the fourth goes to ZUS.
    // The 100 days entered for 2024 do not reduce the limit of 2025.
    previous.Previous.append({2025, 30, false});
    previous.Previous.append({2024, 100, true});
    TSicknessSettings born1975 = AbtSettings();
    born1975.BirthDate = AbtD(1975, 3, 1);
    const TAbsence sickMarch = AbtAbsence(1, AK::akSickness, AbtD(2025, 3, 21), AbtD(2025, 4, 10));
    const TAbsence long2025 = AbtAbsence(1, AK::akSickness, jan1, AbtD(2025, 2, 28));
    const TAbsence long2026 = AbtAbsence(1, AK::akSickness, AbtD(2026, 1, 1), AbtD(2026, 2, 28));
    // December gives benefit days 1 to 31, so 2 January is day 33. The 2025 limit was used up by
    // the earlier sickness, and an incapacity running over New Year unbroken stays with ZUS
    // despite the new year's limit. In the row that resumes on 3 January after two days off, the
    // employer pays again, yet the benefit day goes on from 31 to 32.
    const TAbsence decToJan = AbtAbsence(2, AK::akSickness, AbtD(2025, 12, 1), AbtD(2026, 1, 20));
    const TAbsence pregnancy = AbtAbsence(1, AK::akPregnancy, jan1, AbtD(2025, 12, 31));
    // Lasts 200 days, enough to pass the 182-day benefit period; the year-long pregnancy above it
    // does the same for 270 days.
    const TAbsence hundredEighty = AbtAbsence(1, AK::akSickness, jan1, jan1 + 199);
    TSicknessSettings noWaiting = fresh;
    noWaiting.Periods[0].NoWaiting = true;
    // Rows come in pairs on both sides of a limit. For the break between sicknesses, the first
    // ends on jan1 + 9; a start on jan1 + 70 leaves 60 free days and continues as day 11, while
    // jan1 + 71 leaves 61 and starts again at 1. A pregnancy starts a new period even after a
    // break of only 21 days.
    const TRow rows[] = {
        {"no insurance period: no waiting", TSicknessSettings(), {sickMarch}, AbtD(2025, 3, 21), AP::apEmployer, 1, "80"},
        {"20 insured days: waiting", fresh, {sickMarch}, AbtD(2025, 3, 21), AP::apWaiting, 0, "80"},
        {"29 insured days: waiting", fresh, {sickMarch}, AbtD(2025, 3, 30), AP::apWaiting, 0, "80"},
        {"30 insured days: first benefit day", fresh, {sickMarch}, AbtD(2025, 3, 31), AP::apEmployer, 1, "80"},
        {"no-waiting flag", noWaiting, {sickMarch}, AbtD(2025, 3, 21), AP::apEmployer, 1, "80"},
        {"work accident never waits", fresh, {AbtAbsence(1, AK::akWorkAccident, AbtD(2025, 3, 5), AbtD(2025, 3, 6))},
         AbtD(2025, 3, 5), AP::apZus, 1, "100"},
        {"33rd employer day", AbtSettings(), {long2025}, jan1 + 32, AP::apEmployer, 33, "80"},
        {"34th day to ZUS", AbtSettings(), {long2025}, jan1 + 33, AP::apZus, 34, "80"},
        {"previous days use the counter", previous, {long2025}, jan1 + 2, AP::apEmployer, 3, "80"},
        {"previous days: the 4th goes to ZUS", previous, {long2025}, jan1 + 3, AP::apZus, 4, "80"},
        {"born 1975: 33 days in 2025", born1975, {long2025}, jan1 + 32, AP::apEmployer, 33, "80"},
        {"born 1975: 14 days in 2026", born1975, {long2026}, AbtD(2026, 1, 15), AP::apZus, 15, "80"},
        {"December into January stays with ZUS", AbtSettings(), {long2025, decToJan}, AbtD(2026, 1, 2), AP::apZus, 33,
         "80"},
        {"new sickness in January employer-paid", AbtSettings(),
         {long2025, AbtAbsence(2, AK::akSickness, AbtD(2025, 12, 1), AbtD(2025, 12, 31)),
          AbtAbsence(3, AK::akSickness, AbtD(2026, 1, 3), AbtD(2026, 1, 5))},
         AbtD(2026, 1, 3), AP::apEmployer, 32, "80"},
        {"break of 60 days continues", AbtSettings(),
         {AbtAbsence(1, AK::akSickness, jan1, jan1 + 9), AbtAbsence(2, AK::akSickness, jan1 + 70, jan1 + 71)},
         jan1 + 70, AP::apEmployer, 11, "80"},
        {"break of 61 days starts anew", AbtSettings(),
         {AbtAbsence(1, AK::akSickness, jan1, jan1 + 9), AbtAbsence(2, AK::akSickness, jan1 + 71, jan1 + 72)},
         jan1 + 71, AP::apEmployer, 1, "80"},
        {"pregnancy starts a new period", AbtSettings(),
         {AbtAbsence(1, AK::akSickness, AbtD(2024, 12, 1), AbtD(2024, 12, 10)), pregnancy}, jan1, AP::apEmployer, 1,
         "100"},
        {"day 182", AbtSettings(), {hundredEighty}, jan1 + 181, AP::apZus, 182, "80"},
        {"day 183 exhausted", AbtSettings(), {hundredEighty}, jan1 + 182, AP::apExhausted, 183, "80"},
        {"pregnancy day 270", AbtSettings(), {pregnancy}, jan1 + 269, AP::apZus, 270, "100"},
        {"pregnancy day 271 exhausted", AbtSettings(), {pregnancy}, jan1 + 270, AP::apExhausted, 271, "100"},
    };
    for (const TRow& r : rows) {
        SCOPED_TRACE(r.Name);
        const TAbsenceDays days = TAbsenceCalc::Classify(r.Absences, r.Settings);
        const TAbsenceDay d = AbtDayOn(days, r.Date);
        EXPECT_EQ(d.Pay, r.Pay);
        EXPECT_EQ(d.BenefitDay, r.BenefitDay);
        EXPECT_EQ(d.Rate, AbtC(r.Rate));
    }

    // The waiting days do not count in the period; employer days are numbered in the year.
    const TAbsenceDays w = TAbsenceCalc::Classify({sickMarch}, fresh);
    // The 10 waiting days are 21 to 30 March, so 31 March is employer day 1 and 1 April is day 2.
    // The chain still starts on 21 March: waiting days belong to it although they are not counted.
    EXPECT_EQ(TAbsenceDayArrayHelper::CountPay(w, AP::apWaiting), 10);
    EXPECT_EQ(AbtDayOn(w, AbtD(2025, 4, 1)).EmployerDay, 2);
    EXPECT_EQ(AbtDayOn(w, AbtD(2025, 4, 1)).ChainStart, AbtD(2025, 3, 21));
    EXPECT_EQ(AbtDayOn(w, AbtD(2025, 4, 1)).ZusCode(), QStringLiteral("331"));
    // jan1 + 40 is the 41st day and past the 33 employer days. The same kind of sickness therefore
    // gets the code of a ZUS benefit, 313, instead of the employer's 331.
    EXPECT_EQ(AbtDayOn(TAbsenceCalc::Classify({long2025}, AbtSettings()), jan1 + 40).ZusCode(), QStringLiteral("313"));

    // Overlapping absences give a day each; a reversed one gives none.
    const TAbsenceDays o = TAbsenceCalc::Classify(
        {AbtAbsence(2, AK::akLeave, jan1 + 1, jan1 + 2), AbtAbsence(1, AK::akUnexcused, jan1, jan1 + 1),
         AbtAbsence(3, AK::akSickness, jan1 + 5, jan1 + 4)},
        AbtSettings());
    // Two days of leave, two unexcused and none from the reversed absence make 4. ASSERT stops the
    // test here, because the lines below index into the list. Days are ordered by date and not by
    // their place in the input: absence 2 was passed first, but on the shared date it comes after
    // absence 1.
    ASSERT_EQ(o.size(), 4);
    EXPECT_EQ(o[0].AbsenceId, 1);
    EXPECT_EQ(o[1].Date, jan1 + 1);
    EXPECT_EQ(o[2].AbsenceId, 2);
    EXPECT_EQ(o[2].Date, jan1 + 1);
    EXPECT_EQ(o[2].Pay, AP::apPaidLeave);
    EXPECT_EQ(o[0].Pay, AP::apNone);
    EXPECT_EQ(o[0].ZusCode(), QStringLiteral("152"));
    // A paid leave has no ZUS code, so callers must be ready for an empty text.
    EXPECT_TRUE(o[2].ZusCode().isEmpty());
    EXPECT_EQ(TAbsenceDayArrayHelper::OfAbsence(o, 2).size(), 2);
    EXPECT_EQ(TAbsenceDayArrayHelper::Between(o, jan1 + 1, jan1 + 1).size(), 2);

    // A prior incapacity paid by ZUS carries on: no employer days, the benefit days continue.
    TSicknessSettings prior = AbtSettings();
    // 1 November to 31 December is 30 + 31 = 61 days, matching PriorBenefitDays. The new sickness
    // starts the very next day, so it opens on benefit day 62 and its chain goes back to 1
    // November.
    prior.PriorIncapacityFrom = AbtD(2024, 11, 1);
    prior.PriorIncapacityTo = AbtD(2024, 12, 31);
    prior.PriorBenefitDays = 61;
    prior.PriorBenefitZus = true;
    const TAbsenceDay p = TAbsenceCalc::Classify({AbtAbsence(1, AK::akSickness, jan1, jan1 + 3)}, prior)[0];
    EXPECT_EQ(p.Pay, AP::apZus);
    EXPECT_EQ(p.BenefitDay, 62);
    EXPECT_EQ(p.ChainStart, AbtD(2024, 11, 1));
}

TEST(PayrollAbsenceTest, HospitalRehabilitationAndOtherBenefits)
{
    const TDateTime jan1 = AbtD(2025, 1, 1);
    // The whole 60 days are spent in hospital, so any difference in rate comes from the payer, the
    // day's number and the age alone.
    TAbsence sick = AbtAbsence(1, AK::akSickness, jan1, jan1 + 59);
    sick.HospitalFrom = jan1;
    sick.HospitalTo = jan1 + 59;
    const TAbsenceDays young = TAbsenceCalc::Classify({sick}, AbtSettings());
    EXPECT_EQ(young[10].Rate, AbtC("80")); // employer-paid
    // The hospital mark and the 70% rate apply to benefit days only; an employer-paid day in
    // hospital stays at 80% and is not marked.
    EXPECT_FALSE(young[10].Hospital);
    EXPECT_EQ(young[40].Pay, AP::apZus);
    EXPECT_TRUE(young[40].Hospital);
    EXPECT_EQ(young[40].Rate, AbtC("70"));

    TSicknessSettings older = AbtSettings();
    // Aged over 50 before 2025, so the employer pays 14 days and index 14 is the first ZUS day.
    // Hospital days 15 to 33 of the year keep 80% for this group, and the cut to 70% starts with
    // day 34, index 33.
    older.BirthDate = AbtD(1970, 1, 1);
    const TAbsenceDays old = TAbsenceCalc::Classify({sick}, older);
    EXPECT_EQ(old[13].Pay, AP::apEmployer);
    EXPECT_EQ(old[14].Pay, AP::apZus);
    EXPECT_EQ(old[14].Rate, AbtC("80")); // 15th sick day of the year
    EXPECT_EQ(old[32].Rate, AbtC("80"));
    EXPECT_EQ(old[33].Rate, AbtC("70"));

    // The sickness directly before the rehabilitation decides the rate: 100% after a work accident
    // or pregnancy, otherwise 90% for three months and then 75%. Periods are calendar months:
    // twelve of them from 1 January last through 31 December, 365 days, and not 360.
    struct {
        const char* Name;
        AK Before;
        TDateTime Date;
        AP Pay;
        const char* Rate;
        const char* Code;
    } const rows[] = {
        {"after a work accident", AK::akWorkAccident, jan1 + 10, AP::apZus, "100", "322"},
        {"after a pregnancy sickness", AK::akPregnancy, jan1 + 100, AP::apZus, "100", "321"},
        {"first three months", AK::akSickness, AbtD(2025, 3, 31), AP::apZus, "90", "321"},
        {"from the fourth month", AK::akSickness, AbtD(2025, 4, 1), AP::apZus, "75", "321"},
        {"last day of twelve months", AK::akSickness, AbtD(2025, 12, 31), AP::apZus, "75", "321"},
        {"after twelve months", AK::akSickness, AbtD(2026, 1, 1), AP::apExhausted, "75", "151"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.Name);
        // The rehabilitation is split into three adjoining parts passed out of order, so the
        // months are only right if the parts are sorted and joined. ChainStart must be jan1 for
        // every row: the sickness before it is not part of the chain.
        const TAbsenceDays days = TAbsenceCalc::Classify(
            {AbtAbsence(1, r.Before, jan1 - 9, jan1 - 1), AbtAbsence(2, AK::akRehabilitation, jan1 + 9, jan1 + 9),
             AbtAbsence(3, AK::akRehabilitation, jan1, jan1 + 8), AbtAbsence(4, AK::akRehabilitation, jan1 + 10,
                                                                             AbtD(2026, 2, 1))},
            AbtSettings());
        const TAbsenceDay d = AbtDayOn(days, r.Date);
        EXPECT_EQ(d.Pay, r.Pay);
        EXPECT_EQ(d.Rate, AbtC(r.Rate));
        EXPECT_EQ(d.ZusCode(), QString::fromLatin1(r.Code));
        EXPECT_EQ(d.ChainStart, jan1);
    }

    TAbsence maternity = AbtAbsence(5, AK::akMaternity, jan1, jan1 + 2);
    maternity.MaternityLeave = TMaternityLeave::mlParental;
    // Care begins the day after the parental leave but does not join it: index 3, the first day
    // after three maternity days, has a chain start of its own.
    const TAbsenceDays m = TAbsenceCalc::Classify({maternity, AbtAbsence(6, AK::akCare, jan1 + 3, jan1 + 4)},
                                                  AbtSettings());
    EXPECT_EQ(m[0].Rate, AbtC("70"));
    EXPECT_EQ(m[0].MaternityLeave, TMaternityLeave::mlParental);
    EXPECT_EQ(m[0].ZusCode(), QStringLiteral("311"));
    EXPECT_EQ(m[3].ChainStart, jan1 + 3);
    EXPECT_EQ(m[3].ZusCode(), QStringLiteral("312"));
    EXPECT_FALSE(m[3].FromAccidentInsurance());
}

TEST(PayrollAbsenceTest, BenefitBase)
{
    const TDateTime date = AbtD(2025, 7, 10);
    QString rule;
    // The contract pay of 6000 less 13.71% is 5177.40, used when no month qualifies. Two months
    // average 6500, which gives 5608.85 net. For 10 July 2025 the window is July 2024 to June
    // 2025, so both June 2024 and the month of incapacity itself fall outside.
    struct {
        const char* Name;
        TSicknessBaseMonths Months;
        const char* Base;
        const char* Rule;
    } rows[] = {
        {"no full month", {}, "5177.40",
         "wynagrodzenie z umowy za pełny miesiąc (art. 37 - brak pełnego miesiąca zatrudnienia)"},
        {"average of two months", {AbtMonth(2025, 5, "6000"), AbtMonth(2025, 6, "7000")}, "5608.85",
         "przeciętne wynagrodzenie z 2 mies. przed miesiącem niezdolności (art. 36)"},
        {"outside the window", {AbtMonth(2024, 6, "9000"), AbtMonth(2025, 7, "9000")}, "5177.40",
         "wynagrodzenie z umowy za pełny miesiąc (art. 37 - brak pełnego miesiąca zatrudnienia)"},
    };
    for (auto& r : rows) {
        SCOPED_TRACE(r.Name);
        EXPECT_EQ(CalcSicknessBase(date, r.Months, AbtC("6000"), 1, 1, AbtC("13.71"), rule, 0), AbtC(r.Base));
        EXPECT_EQ(rule, QString::fromUtf8(r.Rule));
    }

    // Half the working time worked counts; less does not.
    TSicknessBaseMonth half = AbtMonth(2025, 6, "4000");
    half.WorkedDays = 10;
    // 10 of 20 days is exactly half, so the month is used as it stands: 4000 less 13.71% =
    // 3451.60. With 9 days no month is left and the contract pay takes over, with a rule text
    // different from that for having no full month.
    EXPECT_EQ(SicknessPayPart(date, {half}, AbtC("6000"), 1, 1, AbtC("13.71"), rule), AbtC("3451.60"));
    half.WorkedDays = 9;
    EXPECT_EQ(SicknessPayPart(date, {half}, AbtC("6000"), 1, 1, AbtC("13.71"), rule), AbtC("5177.40"));
    EXPECT_EQ(rule, QString::fromUtf8("wynagrodzenie z umowy za pełny miesiąc (art. 38 - w każdym miesiącu "
                                      "przepracowano mniej niż połowę czasu pracy)"));

    // A change of working time: contract pay plus the average variable pay.
    TSicknessBaseMonth halfTime = AbtMonth(2025, 5, "3000", "1000");
    // May is at 1/2 and June at 1/1, so the fixed pay of both months is replaced by the contract's
    // 6000, net 5177.40. The variable pay is still averaged: (1000 + 2000) / 2 = 1500, net
    // 1294.35.
    halfTime.WorkTimeDenominator = 2;
    const TSicknessBaseMonth fullTime = AbtMonth(2025, 6, "6000", "2000");
    EXPECT_EQ(SicknessPayPart(date, {halfTime, fullTime}, AbtC("6000"), 1, 1, AbtC("13.71"), rule),
              AbtC("5177.40") + AbtC("1294.35"));
    EXPECT_EQ(rule, QString::fromUtf8("zmiana etatu - wynagrodzenie z umowy i średnie składniki zmienne z 2 mies. "
                                      "(art. 40)"));

    // Supplemented for justified absence; the month's own contribution rate wins.
    TSicknessBaseMonth justified = AbtMonth(2025, 6, "3000", "1500");
    justified.VariableReduced = AbtC("1500");
    justified.WorkedDays = 15;
    justified.JustifiedDays = 5;
    justified.FixedDeduction = AbtC("1000");
    // Fixed pay gets its deduction back: 3000 + 1000 = 4000. The reduced variable pay is scaled
    // from the days worked to the days required: 1500 / 15 x 20 = 2000. Together that is 6000, and
    // with the month's own 10% rate 5400.
    EXPECT_EQ(justified.NetAmount(Currency()), AbtC("6000"));
    justified.SocialRate = AbtC("10");
    EXPECT_EQ(justified.NetAmount(AbtC("13.71")), AbtC("5400"));

    // The months built from approved items.
    TEmploymentContract contract = NewEmploymentContract(1, 7, AbtD(2025, 1, 1));
    // The item is matched to its contract by this id, so it has to equal item.ContractId.
    contract.Id = 4;
    TPayrollItem item;
    item.ContractId = 4;
    item.PayrollStatus = TPayrollStatus::prsApproved;
    item.Year = 2025;
    item.Month = 3;
    item.PeriodFrom = AbtD(2025, 3, 1);
    item.PeriodTo = AbtD(2025, 3, 31);
    item.WorkTimeNumerator = 1;
    item.WorkTimeDenominator = 1;
    item.SocialBase = AbtC("10000");
    // The three contributions add up to 976 + 150 + 245 = 1371 on a base of 10000. This is where
    // the month's rate of 13.71 comes from.
    item.PensionInsured = AbtC("976");
    item.DisabilityInsured = AbtC("150");
    item.Sickness = AbtC("245");
    item.JustifiedDeduction = AbtC("200");
    TPayComponent quarterly = NewPayComponent(TPayComponentKind::pckBonus, AbtC("500"));
    quarterly.BonusPeriod = TBonusPeriod::bnpQuarterly;
    quarterly.ForTo = AbtD(2025, 3, 31);
    TPayComponent outside = NewPayComponent(TPayComponentKind::pckOther, AbtC("300"));
    outside.Zus = false;
    // The elements of an initializer list are constant, so each is copied before the flags are
    // set. The component named outside stays out of this loop and keeps Zus off.
    for (TPayComponent c : {NewPayComponent(TPayComponentKind::pckBasic, AbtC("8000")),
                            NewPayComponent(TPayComponentKind::pckBonus, AbtC("1500")), quarterly}) {
        c.Zus = true;
        c.SicknessBase = true;
        item.Components.append(c);
    }
    item.Components.append(outside);
    TPayrollItem draft = item;
    draft.PayrollStatus = TPayrollStatus::prsDraft;
    // The draft is moved to April so that it would show up as a second month if its status were
    // ignored.
    draft.Month = 4;
    const TSicknessBaseMonths months = SicknessBaseMonths({item, draft}, {contract});
    ASSERT_EQ(months.size(), 1);
    EXPECT_TRUE(months[0].FullMonth);
    EXPECT_EQ(months[0].SocialRate, AbtC("13.71"));
    // Only 8000 + 1500 count as monthly pay. The quarterly 500 goes to Bonuses instead, to be
    // spread over the year later, and the 300 outside ZUS is left out.
    EXPECT_EQ(months[0].FixedAmount + months[0].VariableAmount, AbtC("9500"));
    EXPECT_EQ(months[0].FixedDeduction, AbtC("200"));
    // The item gives no required days, so they come from the calendar: March 2025 has 21 days from
    // Monday to Friday.
    EXPECT_EQ(months[0].RequiredDays, 21);
    ASSERT_EQ(months[0].Bonuses.size(), 1);

    // Bonuses: the quarter of the incapacity is not counted, the previous one is, over 12 months.
    TSicknessBaseMonth withBonus = AbtMonth(2025, 3, "6000");
    withBonus.Bonuses.append({TBonusPeriod::bnpQuarterly, AbtD(2025, 1, 1), AbtD(2025, 3, 31), AbtC("1200"), QStringLiteral("Q1")});
    EXPECT_EQ(SicknessBonusPart(AbtD(2025, 2, 10), {withBonus}, AbtC("13.71"), rule, 0), Currency());
    // The quarter has ended before 10 April, so the bonus counts: 1200 less 13.71% is 1035.48, and
    // a twelfth of that is 86.29.
    EXPECT_EQ(SicknessBonusPart(AbtD(2025, 4, 10), {withBonus}, AbtC("13.71"), rule, AbtD(2020, 1, 1)),
              AbtC("86.29"));
    EXPECT_EQ(rule, QString::fromUtf8("premie kwartalne 1 200,00 zł / 12 mies. (art. 42 ust. 2)"));
    // An annual bonus of the previous year, employed from 1 April: over 9 months.
    TSicknessBaseMonth april = AbtMonth(2024, 4, "6000");
    TSicknessBaseMonth annual = AbtMonth(2025, 1, "6000");
    annual.Bonuses.append({TBonusPeriod::bnpAnnual, AbtD(2024, 4, 1), AbtD(2024, 12, 31), AbtC("9000"), QStringLiteral("2024")});
    // For 5 May 2025 the window starts in May 2024, so April 2024 is outside and the average rests
    // on January alone, 5177.40. The annual bonus is added on top: 9000 less 13.71% is 7766.10,
    // and over the 9 months from April to December 862.90. The rule text joins both parts with a
    // semicolon.
    EXPECT_EQ(CalcSicknessBase(AbtD(2025, 5, 5), {april, annual}, AbtC("6000"), 1, 1, AbtC("13.71"), rule, 0),
              AbtC("5177.40") + AbtC("862.90"));
    EXPECT_EQ(rule, QString::fromUtf8("przeciętne wynagrodzenie z 1 mies. przed miesiącem niezdolności (art. 36); "
                                      "premie roczne 9 000,00 zł / 9 mies. (art. 42 ust. 3)"));

    // 4666 less 13.71% is about 4026.29, and half of it for 1/2 working time is 2013.15. A zero
    // denominator gives zero instead of a division error.
    EXPECT_EQ(SicknessMinimumBase(AbtC("4666"), AbtC("13.71"), 1, 2), AbtC("2013.15"));
    EXPECT_EQ(SicknessMinimumBase(AbtC("4666"), AbtC("13.71"), 1, 0), Currency());
    // Only whole calendar months between the dates count: 31 January to 1 March holds February, 15
    // January to 1 May holds February to April. 15 January to 28 February holds none, as the end
    // date itself is not included.
    EXPECT_EQ(FullMonthsBetween(AbtD(2025, 1, 31), AbtD(2025, 3, 1)), 1);
    EXPECT_EQ(FullMonthsBetween(AbtD(2025, 1, 15), AbtD(2025, 2, 28)), 0);
    EXPECT_EQ(FullMonthsBetween(AbtD(2025, 1, 15), AbtD(2025, 5, 1)), 3);
    EXPECT_EQ(FullMonthsBetween(0, AbtD(2025, 5, 1)), 0);
}

// 6 000,00 a month and a 1 000,00 bonus in January to June 2026, sick 2-6 March (17 of 22 days worked): the July
// base is (6 000,00 + 1 000,00) - 13,71 % = 6 040,30 whether the bonus was paid in full (entered as paid) or cut
// for the days away (supplemented back to 1 000,00); supplementing a bonus paid in full gave 6 082,60.
TEST(PayrollAbsenceTest, SicknessBaseSupplementsOnlyWhatTheAbsenceReduced)
{
    const struct {
        const char* Name;
        TPayComponentKind Kind;
        const char* MarchBonus;
        const char* Base;
    } cases[] = {
        {"bonus paid in full", TPayComponentKind::pckBonus, "1000", "6040.30"},
        {"bonus cut for the absence", TPayComponentKind::pckBonusGrant, "772.73", "6040.30"},
    };
    for (const auto& c : cases) {
        TEmploymentContract contract = NewEmploymentContract(1, 7, AbtD(2026, 1, 1));
        contract.Id = 4;
        TPayrollItems items;
        // All six months lie before the July incapacity and cover their full calendar length, so
        // each enters the average.
        for (int month = 1; month <= 6; ++month) {
            TPayrollItem item;
            item.ContractId = 4;
            item.PayrollStatus = TPayrollStatus::prsApproved;
            item.Year = 2026;
            item.Month = month;
            item.PeriodFrom = AbtD(2026, month, 1);
            item.PeriodTo = AbtD(2026, month, QDate(2026, month, 1).daysInMonth());
            item.WorkTimeNumerator = item.WorkTimeDenominator = 1;
            const bool march = month == 3;
            TPayComponent basic = NewPayComponent(TPayComponentKind::pckBasic, AbtC(march ? "5000" : "6000"));
            // The kind tells whether the amount was cut. The 772.73 is 1000 x 17 / 22, and
            // supplementing it by 22 / 17 leads back to 1000.00; a pckBonus is taken as entered.
            TPayComponent bonus = NewPayComponent(c.Kind, AbtC(march ? c.MarchBonus : "1000"));
            // Pointers are used so that the flags are set on the two variables themselves, whose
            // amounts are read again for the social base.
            for (TPayComponent* pc : {&basic, &bonus}) {
                pc->Zus = pc->SicknessBase = true;
                item.Components.append(*pc);
            }
            if (march) {
                item.RequiredDays = 22;
                item.WorkedDays = 17;
                item.JustifiedDays = 5;
                // Gives back the 1000 missing from the basic pay in March, so the fixed part is
                // 6000 in every month.
                item.JustifiedDeduction = AbtC("1000");
            }
            item.SocialBase = basic.Amount + bonus.Amount;
            item.PensionInsured = PercentOf(item.SocialBase, AbtC("9.76"));
            item.DisabilityInsured = PercentOf(item.SocialBase, AbtC("1.5"));
            item.Sickness = PercentOf(item.SocialBase, AbtC("2.45"));
            items.append(item);
        }
        QString rule;
        // Runs the whole way from payroll items through monthly figures to the pay part. The
        // contract's 6000 alone would give 5177.40, so a result of 6040.30 also shows that the
        // average was used and not the fallback.
        EXPECT_EQ(SicknessPayPart(AbtD(2026, 7, 6), SicknessBaseMonths(items, {contract}), AbtC("6000"), 1, 1, AbtC("13.71"), rule),
                  AbtC(c.Base))
            << c.Name;
    }
}
