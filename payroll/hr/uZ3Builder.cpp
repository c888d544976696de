// The builder's loading, its shared queries, the two requests and the steps on who, what and when.

#include "payroll/hr/uZ3BuilderInternal.h"

#include "db/uAppDateText.h"
#include "db/uCompanyRepository.h"
#include "payroll/contracts/uCivilContractRepository.h"
#include "payroll/model/uPayrollCalendar.h"
#include "payroll/storage/uPayrollRepository.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "refdata/indicators/uIndicatorCatalog.h"
#include "refdata/indicators/uIndicatorFile.h"
#include "ui/print/uPrintDocument.h"

#include <QSet>
#include <algorithm>

namespace z3 {

// Numbers months consecutively so that month arithmetic is plain integer addition, across year
// ends too. March 2024 gives 2024 * 12 + 2 = 24290, and the month before it is simply 24289.
int MonthIndex(TDateTime ADay)
{
    int y, m, d;
    DecodeDate(ADay, y, m, d);
    return y * 12 + m - 1;
}

// Inverse of MonthIndex: 24290 / 12 = 2024 and 24290 % 12 + 1 = 3, so 1 March 2024.
TDateTime MonthIndexStart(int AIndex)
{
    return EncodeDate(AIndex / 12, AIndex % 12 + 1, 1);
}

// The day before the next month's first day, so December and a leap February need no case of their
// own.
TDateTime MonthIndexEnd(int AIndex)
{
    return MonthIndexStart(AIndex + 1) - 1;
}

// Compares the two fractions by cross-multiplying in 64 bits, so 1/2 equals 2/4 without rounding.
// A denominator of zero or less equals nothing, not even itself.
bool SameWorkTime(const TEmploymentTerms& A, const TEmploymentTerms& B)
{
    return A.WorkTimeDenominator > 0 && B.WorkTimeDenominator > 0 &&
           qint64(A.WorkTimeNumerator) * B.WorkTimeDenominator == qint64(B.WorkTimeNumerator) * A.WorkTimeDenominator;
}

} // namespace z3

using namespace z3;

namespace {

// The days that count as drawing a benefit when FillReferenceDate measures the gap between
// periods; unpaid days and paid leave do not.
bool EmployerOrZus(TAbsencePay APay)
{
    return APay == TAbsencePay::apEmployer || APay == TAbsencePay::apZus;
}

// "wynagrodzenie chorobowe 3 dni; zasiłek 2 dni", or "brak dni".
QString PayCountsText(const TAbsenceDays& ADays)
{
    QStringList parts;
    // Walks the enum by value, so apNone must stay its first and apPaidLeave its last member; a
    // kind of pay outside that range would be missing from the text.
    for (int pay = int(TAbsencePay::apNone); pay <= int(TAbsencePay::apPaidLeave); ++pay) {
        const int count = TAbsenceDayArrayHelper::CountPay(ADays, TAbsencePay(pay));
        if (count > 0)
            parts << AbsencePayText(TAbsencePay(pay)) + QLatin1Char(' ') + DaysText(count);
    }
    return parts.isEmpty() ? QStringLiteral("brak dni") : parts.join(QStringLiteral("; "));
}

} // namespace

// Reads the person's whole picture once, so that the const queries and Fill steps below work on
// the same sorted lists. Throws when the person or the company cannot be found, so a constructed
// builder has both.
TZ3Builder::TZ3Builder(TPayrollRepository* ARepository, qint32 APersonId, TDateTime AToday)
    : FRepository(ARepository)
{
    if (!FRepository)
        throw EArgumentNilException(QStringLiteral("Zaświadczenie Z-3 wymaga repozytorium kadr i płac."));
    // Zero means the current date; a given moment is cut to its day.
    FToday = AToday != 0 ? DateOf(AToday) : Date();
    if (!FRepository->Persons().FindPerson(APersonId, FPerson))
        throw EZ3CertificateError(QStringLiteral("Nie znaleziono pracownika - mógł zostać usunięty."));
    // Must follow the person lookup, because the company id comes from the card just read.
    if (!FRepository->Companies().FindById(FPerson.CompanyId, FCompany))
        throw EZ3CertificateError(QStringLiteral("Nie znaleziono firmy pracownika."));
    FContracts = FRepository->GetContracts(FCompany.Id, APersonId);
    // By start day, then id, which ContractIndexOn relies on when it searches from the back for
    // the latest contract.
    std::stable_sort(FContracts.begin(), FContracts.end(), [](const TEmploymentContract& A, const TEmploymentContract& B) {
        const TDateTime a = DateOf(A.StartDate), b = DateOf(B.StartDate);
        return a != b ? a < b : A.Id < B.Id;
    });
    // One list of changes per contract, in the sorted order: FChanges.at(i) belongs to
    // FContracts.at(i), so neither list may be reordered or filtered alone after this.
    for (const TEmploymentContract& c : FContracts)
        FChanges << FRepository->GetChanges(c.Id);
    FAbsences = FRepository->GetAbsences(FCompany.Id, APersonId, 0, 0);
    FDays = FRepository->AbsenceDays(APersonId);
    // Ascending dates are a precondition of FillReferenceDate, which walks the list backwards and
    // stops at the first gap that is long enough.
    std::stable_sort(FDays.begin(), FDays.end(),
                     [](const TAbsenceDay& A, const TAbsenceDay& B) { return DateOf(A.Date) < DateOf(B.Date); });
    // Items with company 0 are kept along with the company's own; those of another company would
    // distort the base months.
    for (const TPayrollItem& i : FRepository->GetPersonItems(APersonId))
        if (i.CompanyId == 0 || i.CompanyId == FCompany.Id)
            FItems << i;
    FSettings = FRepository->SicknessSettings(APersonId);
    FHistory = TWageHistoryRepository::Load(&FRepository->Connection(), APersonId);
}

// ---- queries ----

int TZ3Builder::ContractIndexOn(TDateTime ADay) const
{
    // Searches from the latest start, so where two contracts cover the same day the later one
    // wins, and on equal starts the higher id. Gives -1 when none covers it.
    const TDateTime day = DateOf(ADay);
    for (int i = int(FContracts.size()) - 1; i >= 0; --i)
        if (FContracts.at(i).ActiveOn(day))
            return i;
    return -1;
}

bool TZ3Builder::EmployedOn(TDateTime ADay) const
{
    return ContractIndexOn(ADay) != -1;
}

// The contract's terms with its changes applied as of the day. Without a contract ATerms is
// emptied, so a caller reusing one variable in a loop never sees the previous day's terms.
bool TZ3Builder::TermsOn(TDateTime ADay, TEmploymentTerms& ATerms) const
{
    const int i = ContractIndexOn(ADay);
    if (i < 0) {
        ATerms = {};
        return false;
    }
    ATerms = EmploymentTermsOn(FChanges.at(i), FContracts.at(i), DateOf(ADay));
    return true;
}

// Clears the record on a miss, for the same reason: callers pass one variable again and again
// while walking back through days.
bool TZ3Builder::AbsenceDayOn(TDateTime ADay, TAbsenceDay& ADayRecord) const
{
    if (TAbsenceDayArrayHelper::TryFind(FDays, DateOf(ADay), ADayRecord))
        return true;
    ADayRecord = {};
    return false;
}

bool TZ3Builder::HasApprovedPayroll(int AYear, int AMonth) const
{
    return std::any_of(FItems.cbegin(), FItems.cend(), [&](const TPayrollItem& I) {
        return I.Year == AYear && I.Month == AMonth && I.PayrollStatus == TPayrollStatus::prsApproved;
    });
}

// Joins the months from payroll with the entered wage history. A history month is taken only when
// no approved payroll exists for that year and month, so an approved month is not doubled by its
// history entry.
TSicknessBaseMonths TZ3Builder::BaseMonths() const
{
    TSicknessBaseMonths months = ::SicknessBaseMonths(FItems, FContracts);
    for (const TWageHistoryMonth& h : FHistory)
        if (!HasApprovedPayroll(h.Year, h.Month))
            months << h.SicknessBaseMonth();
    return months;
}

// The employee's pension, disability and sickness rates added up. The rates are asked for on the
// first of the month, so every day of a month gives the same sum.
Currency TZ3Builder::EmployeeSocialRate(TDateTime ADay) const
{
    const TDateTime first = MonthIndexStart(MonthIndex(DateOf(ADay)));
    if (const IPayrollRatesProviderPtr& rates = FRepository->Rates()) {
        const TPayrollRates r = rates->RatesOn(first);
        return r.PensionInsured + r.DisabilityInsured + r.Sickness;
    }
    // Without a provider the program's own values of the day; before they begin, their first ones.
    static const TIndicatorValues builtIn = BuiltInIndicatorValues();
    Currency sum;
    for (const char* code : {"ZUS_EMERYTALNA_UBEZPIECZONY", "ZUS_RENTOWA_UBEZPIECZONY", "ZUS_CHOROBOWA"}) {
        TIndicatorValue v;
        const QString c = QLatin1String(code);
        // Each code falls back on its own, so one missing value does not push the other two to the
        // catalogue's start.
        if (!FindValidIndicatorValue(builtIn, c, first, v))
            FindValidIndicatorValue(builtIn, c, IndicatorCatalogStart(), v);
        sum += v.Value;
    }
    return sum;
}

// First day of the twelve calendar months before the reference month: a reference date of 15 March
// 2024 gives index 24290 - 12 = 24278, that is 1 March 2023. Needs ReferenceDate to be set
// already.
TDateTime TZ3Builder::TableStart(const TZ3Certificate& ACertificate)
{
    return MonthIndexStart(MonthIndex(DateOf(ACertificate.ReferenceDate)) - 12);
}

// Steps back one day at a time from AStart to ALowest, both included, and gives 0 when no contract
// covers any of them.
TDateTime TZ3Builder::LastEmployedDay(TDateTime AStart, TDateTime ALowest) const
{
    // The floor of 1 keeps 0 free to mean "not found" and ends the loop even when ALowest is 0.
    const TDateTime lowest = std::max(DateOf(ALowest), TDateTime(1));
    for (TDateTime d = DateOf(AStart); d >= lowest; d -= 1)
        if (EmployedOn(d))
            return d;
    return 0;
}

// A monthly salary is returned as it stands, not scaled by work time; an hourly rate is multiplied
// by the month's norm hours and the work-time fraction. With a rate of 30.00, 168 hours and 3/4:
// 5040.00 * 3 / 4 = 3780.00.
Currency TZ3Builder::ContractMonthPay(const TEmploymentTerms& ATerms, TDateTime ADay)
{
    if (ATerms.PayKind != TEmploymentPayKind::epkHourly)
        return ATerms.MonthlySalary;
    // Terms without a valid fraction give zero pay instead of a division by zero.
    if (ATerms.WorkTimeDenominator < 1)
        return {};
    int y, m, d;
    DecodeDate(DateOf(ADay), y, m, d);
    // The exact product of rate and hours, the fraction in 128 bits to four places, then the grosz.
    const Currency full = ATerms.HourlyRate * std::int64_t(MonthNormHours(y, m));
    return RoundMoney(Currency::MulDiv(full, ATerms.WorkTimeNumerator, ATerms.WorkTimeDenominator,
                                       TRoundingMode::HalfAwayFromZero));
}

// Groups the days by their text in order of first appearance; counts[i] belongs to texts[i], so
// both lists must grow together. No matching days give an empty string.
QString TZ3Builder::AbsenceSummary(TDateTime AFirst, TDateTime ALast) const
{
    QStringList texts;
    QList<int> counts;
    for (const TAbsenceDay& day : TAbsenceDayArrayHelper::Between(FDays, DateOf(AFirst), DateOf(ALast))) {
        // Paid leave and days with no hours to work off are left out of the counts.
        if (day.Pay == TAbsencePay::apPaidLeave || day.Hours <= Currency())
            continue;
        const QString text = Z3AbsenceDayText(day);
        const qsizetype at = texts.indexOf(text);
        if (at >= 0) {
            ++counts[at];
        } else {
            texts << text;
            counts << 1;
        }
    }
    QStringList parts;
    for (qsizetype i = 0; i < texts.size(); ++i)
        parts << texts.at(i) + QStringLiteral(" - ") + DaysText(counts.at(i));
    return parts.join(QStringLiteral("; "));
}

// ---- requests ----

TZ3Certificate TZ3Builder::ForAbsence(const TAbsence& AAbsence) const
{
    const TAbsenceDays days = TAbsenceDayArrayHelper::OfAbsence(FDays, AAbsence.Id);
    TZ3Periods periods;
    // Only days paid by ZUS enter the benefit periods. If the employer pays 1-3 March and ZUS 4-10
    // March, the benefit starts on 4 March although the absence starts on the 1st.
    for (const TAbsenceDay& day : days)
        if (day.Pay == TAbsencePay::apZus)
            TZ3PeriodArrayHelper::AddDay(periods, day.Date, AAbsence.Certificate);
    // Without a ZUS day there is nothing to certify, and periods.first() below would have no
    // element. The message lists how the days are paid, so the user sees why.
    if (periods.isEmpty())
        throw EZ3CertificateError(
            Format(QStringLiteral("Nieobecność %s (%s, %s - %s) nie ma dni zasiłku wypłacanego przez ZUS - zaświadczenia "
                                  "Z-3 nie składa się (%s)."),
                   FPerson.LastFirstName(), AbsenceKindText(AAbsence.Kind), DateToText(DateOf(AAbsence.DateFrom)),
                   DateToText(DateOf(AAbsence.DateTo)), PayCountsText(days)));

    TZ3Certificate C;
    C.AbsenceId = AAbsence.Id;
    C.AbsenceKind = AAbsence.Kind;
    C.Certificate = AAbsence.Certificate;
    C.AbsenceFrom = DateOf(AAbsence.DateFrom);
    C.AbsenceTo = DateOf(AAbsence.DateTo);
    C.Benefit = Z3BenefitOfKind(AAbsence.Kind);
    C.BenefitPeriods = periods;
    C.ZusFrom = periods.first().DateFrom;

    // The chain start stored on the first day is preferred. Without one, the start moves back day
    // by day while the preceding day has the same benefit; a single day without an absence record
    // ends the walk.
    if (!days.isEmpty() && days.first().ChainStart != 0) {
        C.IncapacityStart = DateOf(days.first().ChainStart);
    } else {
        TDateTime start = C.AbsenceFrom;
        TAbsenceDay before;
        while (AbsenceDayOn(start - 1, before) && AbsenceKindHasBenefit(before.Kind) &&
               Z3BenefitOfKind(before.Kind) == C.Benefit)
            start -= 1;
        C.IncapacityStart = start;
    }

    // A continuation needs the day directly before the first ZUS day to be paid by ZUS too, for
    // the same benefit but under another absence. Earlier days of this same absence do not make
    // one.
    TAbsenceDay before;
    C.Continuation = AbsenceDayOn(C.ZusFrom - 1, before) && before.Pay == TAbsencePay::apZus &&
                     before.AbsenceId != AAbsence.Id && Z3BenefitOfKind(before.Kind) == C.Benefit;

    FillPayer(C);
    // Needs IncapacityStart from above, since the contract and the work time are taken as of that
    // day.
    FillEmployment(C, C.IncapacityStart);

    C.CauseApplies = AbsenceKindIsIncapacity(AAbsence.Kind);
    C.Cause = AAbsence.Kind == TAbsenceKind::akCommute      ? TZ3Cause::zcCommute
              : AAbsence.Kind == TAbsenceKind::akWorkAccident ? TZ3Cause::zcWorkAccident
                                                              : TZ3Cause::zcNone;

    // Unpaid, carer's and parental leaves that overlap the absence are cut to its range: a leave
    // of 25 February - 5 March against an absence of 1-10 March is entered as 1-5 March.
    for (const TAbsence& other : FAbsences) {
        if (other.Kind != TAbsenceKind::akUnpaidLeave && other.Kind != TAbsenceKind::akCarerLeave &&
            other.Kind != TAbsenceKind::akParentalLeave)
            continue;
        if (!other.Overlaps(C.AbsenceFrom, C.AbsenceTo))
            continue;
        C.LeavePeriods << MakeZ3Period(std::max(DateOf(other.DateFrom), C.AbsenceFrom),
                                       std::min(DateOf(other.DateTo), C.AbsenceTo), AbsenceKindText(other.Kind).toLower());
    }

    if (C.Benefit == TZ3Benefit::zbMaternity) {
        C.MaternityPeriods << MakeZ3Period(C.AbsenceFrom, C.AbsenceTo, AbsenceKindText(AAbsence.Kind).toLower());
        C.Warnings << QStringLiteral(
            "Informacje o pracowniku, pkt 6-7: zaznacz rodzaj urlopu (macierzyński, rodzicielski, na warunkach urlopu "
            "macierzyńskiego, uzupełniający, ojcowski), podaj datę złożenia wniosku i informację o pracy w czasie urlopu "
            "rodzicielskiego - program ich nie rozróżnia.");
    }
    if (C.Cause == TZ3Cause::zcWorkAccident)
        C.Warnings << QStringLiteral(
            "Informacje o pracowniku, pkt 4: zaznacz wypadek przy pracy albo chorobę zawodową i podaj dokument (protokół / "
            "karta wypadku / decyzja), numer i datę sporządzenia; dołącz dokument.");
    else if (C.Cause == TZ3Cause::zcCommute)
        C.Warnings << QStringLiteral(
            "Informacje o pracowniku, pkt 4: podaj dokument potwierdzający wypadek w drodze (karta wypadku), numer i datę "
            "sporządzenia; dołącz dokument.");

    // The highest benefit day reached within the absence is shown. One pregnancy day is enough to
    // raise the limit from 182 to 270; with no counted benefit day the limit is left unset.
    bool pregnancy = false;
    for (const TAbsenceDay& day : days) {
        C.BenefitDay = std::max(C.BenefitDay, int(day.BenefitDay));
        pregnancy = pregnancy || day.Kind == TAbsenceKind::akPregnancy;
    }
    if (C.BenefitDay > 0)
        C.BenefitLimit = pregnancy ? 270 : 182;

    if (AAbsence.Certificate.trimmed().isEmpty())
        C.Warnings << QStringLiteral(
            "Pracownik występuje o: brak serii i numeru zaświadczenia lekarskiego (nieobecność) - podaj, jeśli znasz.");
    if (C.Continuation)
        C.Warnings << QStringLiteral(
            "Kontynuacja świadczenia - wystarczy zaświadczenie wypełnione do pkt 1 i pkt 5 sekcji „Informacje o "
            "pracowniku” albo ZAS-12.");
    Complete(C);
    return C;
}

// Takes the first absence that covers the day and has at least one ZUS day anywhere in it, not
// necessarily on this date. Failing that, it builds a sickness certificate with no benefit
// periods, the day serving as both incapacity start and first ZUS day, and a warning asks for the
// missing data.
TZ3Certificate TZ3Builder::ForDate(TDateTime ADate) const
{
    const TDateTime day = DateOf(ADate);
    for (const TAbsence& a : FAbsences)
        if (a.Overlaps(day, day) &&
            TAbsenceDayArrayHelper::CountPay(TAbsenceDayArrayHelper::OfAbsence(FDays, a.Id), TAbsencePay::apZus) > 0)
            return ForAbsence(a);

    TZ3Certificate C;
    C.Benefit = TZ3Benefit::zbSickness;
    C.IncapacityStart = day;
    C.ZusFrom = day;
    C.CauseApplies = true;
    FillPayer(C);
    FillEmployment(C, day);
    C.Warnings << Format(QStringLiteral("Pracownik występuje o: w programie nie ma nieobecności z zasiłkiem ZUS w dniu %s - "
                                        "podaj rodzaj zasiłku, okres oraz serię i numer zaświadczenia lekarskiego."),
                         PrintDate(day));
    Complete(C);
    return C;
}

// The steps shared by both requests. They expect Benefit, IncapacityStart, ZusFrom and the
// employment data to be filled; the reference date goes first because TableStart is derived from
// it.
void TZ3Builder::Complete(TZ3Certificate& C) const
{
    FillReferenceDate(C);
    FillSickPay(C);
    FillInsured(C);
    FillMonths(C);
    FillPeriodicBonuses(C);
    FillOtherContracts(C);
    FillProgramInfo(C);
    C.FillDate = FToday;
}

// ---- who and what ----

void TZ3Builder::FillPayer(TZ3Certificate& C) const
{
    C.PayerNip = DigitsOnly(FCompany.Nip);
    C.PayerRegon = DigitsOnly(FCompany.Regon);
    const QString first = FCompany.FirstName.trimmed();
    const QString last = FCompany.LastName.trimmed();
    // A company record with both a first and a last name is treated as a natural person, and only
    // then is the owner's PESEL read. Otherwise the short name is used, or the full name when
    // there is no short one.
    if (!first.isEmpty() && !last.isEmpty()) {
        C.PayerName = first + QLatin1Char(' ') + last;
        C.PayerPesel = DigitsOnly(FRepository->Persons().GetPayerSettings(FCompany.Id).OwnerPesel);
    } else {
        C.PayerName = FCompany.ShortName.trimmed().isEmpty() ? FCompany.Name.trimmed() : FCompany.ShortName.trimmed();
    }
    const TStreetAddressParts street = SplitStreetAddress(FCompany.AddressLine1);
    C.PayerStreet = street.Street;
    C.PayerHouse = street.House;
    C.PayerFlat = street.Flat;
    const TPostalCityParts city = SplitPostalCity(FCompany.AddressLine2);
    C.PayerPostalCode = city.PostalCode;
    C.PayerCity = city.City;
    C.PayerPhone = FCompany.Phone.trimmed();
    C.Person = FPerson;
    if (C.PayerNip.isEmpty())
        C.Warnings << QStringLiteral("Płatnik: brak NIP-u firmy (dane firmy) - podaj REGON albo PESEL płatnika.");
    if (FPerson.Pesel.trimmed().isEmpty())
        C.Warnings << QStringLiteral(
            "Pracownik: brak numeru PESEL - podaj datę urodzenia oraz rodzaj, serię i numer dokumentu tożsamości.");
}

// Finds the contract that matters for the incapacity, joins it with its neighbours into one
// employment, and then dates the work time within it. Throws without any contract, because the
// fallback below needs at least one.
void TZ3Builder::FillEmployment(TZ3Certificate& C, TDateTime AIncapacityStart) const
{
    if (FContracts.isEmpty())
        throw EZ3CertificateError(
            Format(QStringLiteral("Pracownik %s nie ma umowy o pracę - zaświadczenia Z-3 nie można przygotować."),
                   FPerson.LastFirstName()));
    const TDateTime d = DateOf(AIncapacityStart);
    int index = ContractIndexOn(d);
    C.AfterEmployment = index < 0;
    // No contract covers the day, so the last one started on or before it is taken; the ascending
    // order lets later matches overwrite earlier ones.
    if (index < 0) {
        index = 0;
        for (int i = 0; i < FContracts.size(); ++i)
            if (DateOf(FContracts.at(i).StartDate) <= d)
                index = i;
    }
    const TEmploymentContract& contract = FContracts.at(index);
    C.ContractKind = contract.Kind;

    // Contracts that overlap or follow on the next day count as one employment. Starting from
    // April-June, with January-March before and an open one from 1 July, the result is from 1
    // January with no end. An end of 0 means open and stops any further extension to the right.
    TDateTime from = DateOf(contract.StartDate);
    TDateTime to = DateOf(contract.EndDate);
    // Repeated until a pass changes nothing, since each extension can bring another contract into
    // reach. It ends because the start only moves back and the end only forward or to open.
    for (bool changed = true; changed;) {
        changed = false;
        for (const TEmploymentContract& c : FContracts) {
            const TDateTime start = DateOf(c.StartDate);
            const TDateTime end = DateOf(c.EndDate);
            if (start < from && (end == 0 || end >= from - 1)) {
                from = start;
                changed = true;
            }
            if (to != 0 && start <= to + 1 && (end == 0 || end > to)) {
                to = end;
                changed = true;
            }
        }
    }
    C.EmploymentFrom = from;
    C.EmploymentTo = to;

    // Insurance starts with the employment, unless a contract beginning on that very day carries
    // an earlier insurance date.
    C.SicknessInsuredFrom = from;
    for (const TEmploymentContract& c : FContracts)
        if (DateOf(c.StartDate) == from && c.SicknessInsuredFrom != 0 && DateOf(c.SicknessInsuredFrom) < from)
            C.SicknessInsuredFrom = DateOf(c.SicknessInsuredFrom);

    // After the employment has ended no terms apply on the day itself, so those of the last
    // employed day are used, searched no further back than the joined employment's start.
    const TDateTime termsDay = C.AfterEmployment ? LastEmployedDay(d, from) : d;
    TEmploymentTerms terms;
    if (termsDay != 0 && TermsOn(termsDay, terms)) {
        C.WorkTimeNumerator = terms.WorkTimeNumerator;
        C.WorkTimeDenominator = terms.WorkTimeDenominator;
        // Walks back while the work time stays the same fraction, giving the day from which it has
        // applied. It never goes before the employment's start, and a change from 1/2 to 2/4 does
        // not stop it.
        TDateTime walk = termsDay;
        TEmploymentTerms earlier;
        while (walk > from && TermsOn(walk - 1, earlier) && SameWorkTime(earlier, terms))
            walk -= 1;
        C.WorkTimeFrom = walk;
    }

    if (C.AfterEmployment)
        C.Warnings << Format(QStringLiteral("Zasiłek za okres po ustaniu zatrudnienia (zatrudnienie do %s): w tabeli wszystkie "
                                            "składniki z podstawy składki na ubezpieczenie chorobowe."),
                             PrintDate(C.EmploymentTo));
}

// ---- when, and what was paid before ----

void TZ3Builder::FillReferenceDate(TZ3Certificate& C) const
{
    // Moves the date back across earlier paid absences for as long as the gap to each is under a
    // full month. With incapacity from 10 March and sick days on 1-20 February it becomes 1
    // February; a previous absence that ended in mid-December is then too far away.
    TDateTime r = DateOf(C.IncapacityStart);
    for (qsizetype i = FDays.size() - 1; i >= 0; --i) {
        const TAbsenceDay& day = FDays.at(i);
        const TDateTime date = DateOf(day.Date);
        // Days at or after the current date are passed over, including those already skipped by a
        // jump to a chain start.
        if (date >= r || !EmployerOrZus(day.Pay))
            continue;
        // Older days lie further away still, so the search can stop here.
        if (FullMonthsBetween(date, r) >= 1)
            break;
        r = date;
        if (day.ChainStart != 0 && DateOf(day.ChainStart) < r)
            r = DateOf(day.ChainStart);
    }
    C.ReferenceDate = r;
    // The date did not move, so the base is set anew and no remark is needed.
    if (r >= DateOf(C.IncapacityStart))
        return;

    TZ3Periods earlier;
    for (const TAbsenceDay& day : FDays) {
        const TDateTime date = DateOf(day.Date);
        if (date >= r && date < DateOf(C.IncapacityStart) && EmployerOrZus(day.Pay))
            TZ3PeriodArrayHelper::AddDay(earlier, date, Z3AbsenceDayText(day));
    }
    QStringList texts;
    for (const TZ3Period& p : earlier)
        texts << Format(QStringLiteral("%s - %s %s"), PrintDate(p.DateFrom), PrintDate(p.DateTo), p.Code);
    int y, m, dd;
    DecodeDate(r, y, m, dd);
    C.Remarks << Format(QStringLiteral("Podstawy wymiaru nie ustala się na nowo (art. 43 ustawy zasiłkowej) - przerwa między "
                                       "okresami pobierania świadczeń krótsza niż 1 miesiąc kalendarzowy. Poprzednie okresy: "
                                       "%s. W tabeli wynagrodzenie z 12 miesięcy kalendarzowych przed miesiącem %s."),
                        texts.join(QStringLiteral("; ")), PrintMonth(y, m));
}

// Collects the days of sick pay from the employer up to the end of the benefit: the count covers
// the ZUS year only, while the periods may reach back into the previous year.
void TZ3Builder::FillSickPay(TZ3Certificate& C) const
{
    const TDateTime zusFrom = DateOf(C.ZusFrom);
    const int year = YearOfDay(zusFrom);
    TDateTime last = zusFrom;
    for (const TZ3Period& p : C.BenefitPeriods)
        last = std::max(last, DateOf(p.DateTo));

    // The latest first day of a benefit period not after the ZUS start. It stays 0 for other
    // benefits, and then no day of an earlier year is taken.
    TDateTime periodStart = 0;
    if (C.Benefit == TZ3Benefit::zbSickness)
        for (const TAbsenceDay& day : FDays)
            if (day.BenefitDay == 1 && DateOf(day.Date) <= zusFrom)
                periodStart = std::max(periodStart, DateOf(day.Date));

    C.SickPayDays = 0;
    for (const TAbsenceDay& day : FDays) {
        const TDateTime date = DateOf(day.Date);
        if (day.Pay != TAbsencePay::apEmployer || date > last)
            continue;
        const int dayYear = YearOfDay(date);
        // With a benefit period running from 20 December 2023 and ZUS paying from 22 January 2024,
        // the December days are listed among the periods, but only the January ones add to
        // SickPayDays.
        if (dayYear > year || (dayYear < year && (periodStart == 0 || date < periodStart)))
            continue;
        if (dayYear == year)
            ++C.SickPayDays;
        TZ3PeriodArrayHelper::AddDay(C.SickPayPeriods, date,
                                     day.Kind == TAbsenceKind::akPregnancy ? QStringLiteral("B") : QString());
    }
    C.SickPayLimit = TAbsenceCalc::EmployerSickDaysLimit(FSettings.BirthDate, year);
    C.PreviousSickDays = 0;
    // Days entered by hand for the same year: those with the same employer join the count above,
    // the others are kept apart. Neither adds a period, as only their number is known.
    for (const TPreviousSickDays& p : FSettings.Previous) {
        if (p.Year != year)
            continue;
        if (p.SameEmployer)
            C.SickPayDays += p.Days;
        else
            C.PreviousSickDays += p.Days;
    }
    C.PaidSicknessBenefit = false;
    C.PaidMaternityBenefit = false;
}

void TZ3Builder::FillInsured(TZ3Certificate& C) const
{
    const TEmploymentContracts all = FRepository->GetContracts(FCompany.Id, 0);
    // Counts persons, not contracts, so someone with two contracts in the range counts once. Both
    // ends are inclusive and an end date of 0 means open.
    const auto insured = [&](TDateTime AFrom, TDateTime ATo) {
        QSet<qint32> persons;
        for (const TEmploymentContract& c : all)
            if (DateOf(c.StartDate) <= ATo && (c.EndDate == 0 || DateOf(c.EndDate) >= AFrom))
                persons.insert(c.PersonId);
        return int(persons.size());
    };
    // The count is taken on 30 November of the year before the first ZUS day: for a benefit in
    // 2024, on 30 November 2023.
    const TDateTime reference = EncodeDate(YearOfDay(DateOf(C.ZusFrom)) - 1, 11, 30);
    C.InsuredCount = insured(reference, reference);
    // Nobody had a contract on that day, so the month of the earliest later start is used instead.
    // If that is 15 February, everyone with a contract touching February counts. With no later
    // contract the count stays 0.
    if (C.InsuredCount == 0) {
        TDateTime earliest = 0;
        for (const TEmploymentContract& c : all) {
            const TDateTime start = DateOf(c.StartDate);
            if (start > reference && (earliest == 0 || start < earliest))
                earliest = start;
        }
        if (earliest != 0) {
            const int month = MonthIndex(earliest);
            C.InsuredCount = insured(MonthIndexStart(month), MonthIndexEnd(month));
        }
    }
    // Strictly more than 20: exactly 20 insured persons give no warning.
    C.Over20 = C.InsuredCount > 20;
    if (C.Over20)
        C.Warnings << Format(QStringLiteral("Pozostałe informacje: %d zgłoszonych do ubezpieczenia chorobowego - płatnik powyżej "
                                            "20 ubezpieczonych sam wypłaca zasiłki (art. 61 ustawy zasiłkowej); Z-3 składa "
                                            "się wtedy tylko w sprawach, w których zasiłek wypłaca ZUS."),
                             C.InsuredCount);
}

// The absence is read first because it supplies the person id the builder needs. The repository is
// checked here as well, since this lookup uses it before the builder's own check runs.
TZ3Certificate BuildZ3ForAbsence(TPayrollRepository* ARepository, qint32 AAbsenceId, TDateTime AToday)
{
    if (!ARepository)
        throw EArgumentNilException(QStringLiteral("Zaświadczenie Z-3 wymaga repozytorium kadr i płac."));
    TAbsence absence;
    if (!ARepository->FindAbsence(AAbsenceId, absence))
        throw EZ3CertificateError(QStringLiteral("Nie znaleziono nieobecności - mogła zostać usunięta."));
    const TZ3Builder builder(ARepository, absence.PersonId, AToday);
    return builder.ForAbsence(absence);
}
