/*
 * Holds the corporate income tax rules that need no database: rates and limits, checks of
 * settings, adjustments and losses, and the advance for one period. The advance is built in a
 * fixed order: adjustments are added to booked revenue and cost per income source, then losses,
 * deductions, rounding and the rate follow, and earlier advances come off last. Operating and
 * capital-gains income stay apart until the two taxes are added. Rates of a day and adjustment
 * providers come from two process-wide registries that other modules fill. Validation returns an
 * empty text when all is well, or else the first problem found.
 */
#include "ledger/cit/uKrCit.h"

#include "ledger/core/uKrAccess.h"
#include "ledger/core/uKrEnumInfo.h"
#include "platform/rtl/Format.h"
#include "refdata/calendar/uTaxCalendar.h"

#include <QDate>
#include <algorithm>

namespace {

// Each table ties the stored codes of an enumeration to its captions. Captions go by position, so
// inserting one in the middle would shift the text of all that follow.
const TKrEnumInfo<TKrCitAdvanceMode, 3, EKrCitError> AdvanceModes{
    1,
    {"Zaliczki miesięczne", "Zaliczki kwartalne (mały podatnik, pierwszy rok)",
     "Zaliczki uproszczone (stała kwota miesięczna)"},
    "Nieznany kod sposobu wpłacania zaliczek: %d."};
// The captions are empty because no function here hands them out; PeriodCaption writes the period
// from its dates instead.
const TKrEnumInfo<TKrCitPeriodKind, 2, EKrCitError> PeriodKinds{1, {"", ""}, "Nieznany kod rodzaju okresu zaliczki: %d."};
// Codes start at 0 here, unlike the other tables, which start at 1.
const TKrEnumInfo<TKrCitAdvanceState, 3, EKrCitError> AdvanceStates{
    0, {"Wyliczona", "Zapisana", "Zapłacona"}, "Nieznany kod stanu zaliczki: %d."};
const TKrEnumInfo<TKrCitAdjustmentKind, 5, EKrCitError> AdjustmentKinds{
    1,
    {"Zwiększenie przychodów", "Zmniejszenie przychodów", "Zwiększenie kosztów", "Zmniejszenie kosztów",
     "Odliczenie od dochodu (darowizny, ulgi)"},
    "Nieznany kod rodzaju korekty CIT: %d."};
const TKrEnumInfo<TKrCitAdjustmentOrigin, 9, EKrCitError> AdjustmentOrigins{
    1,
    {"Ręczna", "Środki trwałe", "Rozliczenia międzyokresowe", "Pelvan i płace", "Faktury niezapłacone (art. 15b)",
     "Różnice kursowe", "Inna", "Samochody osobowe", "Odsetki naliczone"},
    "Nieznany kod pochodzenia korekty CIT: %d."};

// Accepts a percentage from 1 to 99 and otherwise gives the fallback, so 0 and 120 are both
// replaced.
qint32 InRange(qint32 AValue, qint32 AOtherwise)
{
    return AValue >= 1 && AValue <= 99 ? AValue : AOtherwise;
}

TDateTime WholeDay(TDateTime AValue)
{
    return DateOf(AValue);
}

int YearOf(TDateTime AValue)
{
    int y = 0, m = 0, d = 0;
    DecodeDate(AValue, y, m, d);
    return y;
}

int MonthOf(TDateTime AValue)
{
    int y = 0, m = 0, d = 0;
    DecodeDate(AValue, y, m, d);
    return m;
}

// A * ANumerator / ADenominator to the grosz, halves away from zero, in one exact step.
Currency GroszShare(Currency AAmount, std::int64_t ANumerator, std::int64_t ADenominator)
{
    // Raw amounts are ten-thousandths, so the divisor is widened by 100 to land on whole grosze in
    // a single rounding. For 100.01 × 1158 / 1000 that is 11581.158, kept as 11581 grosze or
    // 115.81. The product is formed in 128 bits because it may not fit in 64.
    const __int128 grosze = RoundedDivide(static_cast<__int128>(AAmount.Raw()) * ANumerator,
                                          static_cast<__int128>(ADenominator) * (Currency::Scale / 100),
                                          TRoundingMode::HalfAwayFromZero);
    return Currency::FromRaw(static_cast<std::int64_t>(grosze * (Currency::Scale / 100)));
}

// The rate as NBP publishes it: four decimals.
std::int64_t RateInTenThousandths(double AEurRate)
{
    // Going through Currency turns the binary fraction into an exact integer, 4.2735 into 42735,
    // so the limits below are computed without floating point.
    return Currency::FromDouble(AEurRate).Raw();
}

// The most that YearLimit allows from one loss in a single year outside the half rule.
const Currency OneTimeLossLimit = Currency::FromInt(5000000);

// A static inside the function is created on first use, so registration works even from another
// file's static initialisation. The reference lets the setter replace the pointer in place.
std::shared_ptr<IKrCitRateSource>& RateSource()
{
    static std::shared_ptr<IKrCitRateSource> source;
    return source;
}

TKrCitAdjustmentProviders& Providers()
{
    static TKrCitAdjustmentProviders list;
    return list;
}

// Both the provider codes and the debit and credit accounts are compared this way, so letter case
// never makes two codes differ.
bool SameCode(const QString& A, const QString& B)
{
    return A.compare(B, Qt::CaseInsensitive) == 0;
}

} // namespace

// The tables are private to this file, so all other code converts and captions these values
// through the functions below.
int KrCitAdvanceModeToDb(TKrCitAdvanceMode AValue) { return AdvanceModes.ToDb(AValue); }
TKrCitAdvanceMode KrCitAdvanceModeFromDb(int ACode) { return AdvanceModes.FromDb(ACode); }
QString KrCitAdvanceModeCaption(TKrCitAdvanceMode AValue) { return AdvanceModes.Caption(AValue); }
QStringList KrCitAdvanceModeCaptions() { return AdvanceModes.All(); }
int KrCitPeriodKindToDb(TKrCitPeriodKind AValue) { return PeriodKinds.ToDb(AValue); }
TKrCitPeriodKind KrCitPeriodKindFromDb(int ACode) { return PeriodKinds.FromDb(ACode); }
int KrCitAdvanceStateToDb(TKrCitAdvanceState AValue) { return AdvanceStates.ToDb(AValue); }
TKrCitAdvanceState KrCitAdvanceStateFromDb(int ACode) { return AdvanceStates.FromDb(ACode); }
QString KrCitAdvanceStateCaption(TKrCitAdvanceState AValue) { return AdvanceStates.Caption(AValue); }
int KrCitAdjustmentKindToDb(TKrCitAdjustmentKind AValue) { return AdjustmentKinds.ToDb(AValue); }
TKrCitAdjustmentKind KrCitAdjustmentKindFromDb(int ACode) { return AdjustmentKinds.FromDb(ACode); }
QString KrCitAdjustmentKindCaption(TKrCitAdjustmentKind AValue) { return AdjustmentKinds.Caption(AValue); }
QStringList KrCitAdjustmentKindCaptions() { return AdjustmentKinds.All(); }
int KrCitAdjustmentOriginToDb(TKrCitAdjustmentOrigin AValue) { return AdjustmentOrigins.ToDb(AValue); }
TKrCitAdjustmentOrigin KrCitAdjustmentOriginFromDb(int ACode) { return AdjustmentOrigins.FromDb(ACode); }
QString KrCitAdjustmentOriginCaption(TKrCitAdjustmentOrigin AValue) { return AdjustmentOrigins.Caption(AValue); }

// Swaps the direction within revenue or within cost. A deduction has no counterpart and is
// returned as it is, so Normalize must deal with it before calling this.
TKrCitAdjustmentKind KrCitOppositeKind(TKrCitAdjustmentKind AKind)
{
    switch (AKind) {
    case kcaRevenueIncrease: return kcaRevenueDecrease;
    case kcaRevenueDecrease: return kcaRevenueIncrease;
    case kcaCostIncrease: return kcaCostDecrease;
    case kcaCostDecrease: return kcaCostIncrease;
    case kcaDeduction: return kcaDeduction;
    }
    // Reached only by a value outside the enumeration.
    return AKind;
}

// ---- Rates ----

TKrCitRates TKrCitRates::Create(qint32 AStandard, qint32 AReduced, qint32 AIncreased)
{
    TKrCitRates r;
    r.Standard = AStandard;
    r.Reduced = AReduced;
    r.Increased = AIncreased;
    return r;
}

// Out-of-range rates fall back to 19 and 9, but an increased rate falls back to 0, which means
// that none is in force. For example (0, 120, 22) becomes (19, 9, 22).
TKrCitRates TKrCitRates::Normalized() const
{
    return Create(InRange(Standard, 19), InRange(Reduced, 9), InRange(Increased, 0));
}

bool TKrCitRates::HasIncreased() const
{
    return Normalized().Increased > 0;
}

// The argument is a rate code from the settings, and the result is the percentage in force. An
// unknown code gives the standard rate. The increased code gives 0 when no such rate exists, so
// callers have to rule that out first.
qint32 TKrCitRates::OperatingRate(qint32 ARateCode) const
{
    const TKrCitRates n = Normalized();
    if (ARateCode == KrCitRateReduced)
        return n.Reduced;
    if (ARateCode == KrCitRateIncreased)
        return n.Increased;
    return n.Standard;
}

// Capital gains never get the reduced rate: its code gives the standard one here.
qint32 TKrCitRates::CapitalRate(qint32 ARateCode) const
{
    const TKrCitRates n = Normalized();
    return ARateCode == KrCitRateIncreased ? n.Increased : n.Standard;
}

Currency KrCitSmallTaxpayerLimit(double AEurRate)
{
    // rate x 2 000 000 / 1 000 = rate x 2 000 = ten-thousandths / 5
    const __int128 thousands = RoundedDivide(RateInTenThousandths(AEurRate), 5, TRoundingMode::HalfEven);
    return Currency::FromInt(static_cast<std::int64_t>(thousands) * 1000);
}

Currency KrCitIncreasedRateLimit(double AEurRate, int AMonths)
{
    // rate x 50 000 000 / 1 000 = rate x 50 000 = ten-thousandths x 5: a whole number, nothing to round
    const std::int64_t limit = RateInTenThousandths(AEurRate) * 5 * 1000;
    // Any other length scales the limit: 6 months give 106 837 500 zł and 18 months 320 512 500
    // zł. A month count below 1 leaves the yearly limit.
    if (AMonths >= 1 && AMonths != 12)
        return Currency::FromInt(static_cast<std::int64_t>(
            RoundedDivide(static_cast<__int128>(limit) * AMonths, 12, TRoundingMode::HalfAwayFromZero)));
    return Currency::FromInt(limit);
}

// Counts full calendar months and pools the days of incomplete ones, each 30 of which make another
// month. From 16 January to 14 March, February is full and 16 + 14 days add one, giving 2.
int KrCitTaxYearMonths(TDateTime AFirstDay, TDateTime ALastDay)
{
    const QDate first = ToQDate(WholeDay(AFirstDay));
    const QDate last = ToQDate(WholeDay(ALastDay));
    // Missing or reversed dates count as one month, the same minimum as at the end, so the result
    // can always be used as a multiplier.
    if (!first.isValid() || !last.isValid() || last < first)
        return 1;
    int full = 0;
    qint64 days = 0;
    QDate month(first.year(), first.month(), 1);
    while (month <= last) {
        const QDate monthEnd = month.addDays(month.daysInMonth() - 1);
        // Cuts the month to the part inside the year; if nothing is cut off, the month is full.
        const QDate from = std::max(month, first);
        const QDate to = std::min(monthEnd, last);
        if (from == month && to == monthEnd)
            ++full;
        else
            days += from.daysTo(to) + 1;
        month = month.addMonths(1);
    }
    // Leftover days below 30 are dropped: a year from 15 January to 31 December has 11 full months
    // and 17 days, which gives 11.
    return std::max(1, full + static_cast<int>(days / 30));
}

// Gives 1 for a move from the standard to the increased rate and -1 for the way back. Moves to or
// from the reduced rate give 0 and so leave a simplified advance unchanged.
int KrCitRateShift(qint32 APreviousRate, qint32 ACurrentRate)
{
    if (APreviousRate == KrCitRateStandard && ACurrentRate == KrCitRateIncreased)
        return 1;
    if (APreviousRate == KrCitRateIncreased && ACurrentRate == KrCitRateStandard)
        return -1;
    return 0;
}

Currency KrCitSimplifiedAmountForRate(Currency AAmount, qint32 APreviousRate, qint32 ACurrentRate)
{
    // 1000.00 becomes 1158.00 on the way up and 864.00 on the way down. The factors are not exact
    // inverses: 1158.00 taken back gives 1000.51, so convert from the original amount, not
    // repeatedly.
    switch (KrCitRateShift(APreviousRate, ACurrentRate)) {
    case 1: return GroszShare(AAmount, 1158, 1000);
    case -1: return GroszShare(AAmount, 864, 1000);
    default: return AAmount;
    }
}

// Shared by the settings check and the advance calculation, so the user reads the same reason in
// both places.
QString KrCitIncreasedRateMissingText()
{
    return QString::fromUtf8(
        "Stawka podwyższona CIT (art. 19 ust. 1 pkt 6 ustawy o CIT) nie obowiązuje w roku podatkowym - brak "
        "wartości wskaźnika „CIT - stawka podwyższona” z pierwszego dnia roku. Wybierz stawkę podstawową albo "
        "obniżoną.");
}

TKrCitIncreasedLimit TKrCitIncreasedLimit::Create(Currency ARevenue, double AEurRate, TDateTime ARateDate,
                                                  TDateTime AYearFrom, TDateTime AYearTo)
{
    TKrCitIncreasedLimit r;
    r.YearFrom = WholeDay(AYearFrom);
    r.YearTo = WholeDay(AYearTo);
    r.Months = KrCitTaxYearMonths(r.YearFrom, r.YearTo);
    r.Revenue = ARevenue;
    // Written as a negation so that NaN is caught along with zero and negatives. The result still
    // has its dates, months and revenue but stays unknown.
    if (!(AEurRate > 0))
        return r;
    r.Known = true;
    r.EurRate = AEurRate;
    r.RateDate = WholeDay(ARateDate);
    r.Limit = KrCitIncreasedRateLimit(AEurRate, r.Months);
    return r;
}

// Revenue equal to the limit does not exceed it, and without a known rate the answer is always no.
bool TKrCitIncreasedLimit::Exceeded() const
{
    return Known && Limit > Currency() && Revenue > Limit;
}

// ---- Settings ----

void InitKrCitSettings(TKrCitSettings& ASettings, qint32 ACompanyId, qint32 AYearId)
{
    // Resets everything first, so a reused object keeps no values from another year.
    ASettings = TKrCitSettings{};
    ASettings.CompanyId = ACompanyId;
    ASettings.YearId = AYearId;
}

// Checks run in order and the first failure is returned, so later ones may rely on earlier ones.
// The rates are needed both for the percentages in the texts and to know whether an increased rate
// exists.
QString TKrCitSettings::Validate(const TKrCitRates& ARates) const
{
    const TKrCitRates r = ARates.Normalized();
    if (CompanyId <= 0 || YearId <= 0)
        return QStringLiteral("Nie wskazano firmy albo roku obrotowego.");
    if (Rate != KrCitRateStandard && Rate != KrCitRateReduced && Rate != KrCitRateIncreased) {
        if (r.Increased > 0)
            return Format(QString::fromUtf8("Stawka CIT roku to %d%%, %d%% albo %d%% - wybierz stawkę obniżoną, "
                                            "podstawową albo podwyższoną."),
                          r.Reduced, r.Standard, r.Increased);
        return Format(QString::fromUtf8("Stawka CIT roku to %d%% albo %d%% - wybierz stawkę obniżoną albo podstawową."),
                      r.Reduced, r.Standard);
    }
    // The code itself is valid, but it can't be chosen in a year that has no increased rate.
    if (Rate == KrCitRateIncreased && r.Increased == 0)
        return KrCitIncreasedRateMissingText();
    // The reduced rate depends on a revenue limit, so zero is refused here, while the next check
    // refuses only negative limits for the other rates.
    if (Rate == KrCitRateReduced && RevenueLimit <= Currency())
        return Format(QString::fromUtf8("Przy stawce %d%% podaj limit przychodów - równowartość 2 000 000 euro w "
                                        "złotych (kurs NBP z pierwszego dnia roboczego roku podatkowego, w "
                                        "zaokrągleniu do 1000 zł)."),
                      r.Reduced);
    if (RevenueLimit < Currency())
        return QString::fromUtf8("Limit przychodów nie może być ujemny.");
    if (AdvanceMode == kamQuarterly && !SmallTaxpayer)
        return QString::fromUtf8("Zaliczki kwartalne wpłaca tylko mały podatnik albo podatnik w pierwszym roku "
                                 "działalności (art. 25 ust. 1b ustawy o CIT).");
    // Zero is an error only when this mode is in use; in other modes the amount may stay empty but
    // not go negative.
    if (AdvanceMode == kamSimplified && SimplifiedAmount <= Currency())
        return QString::fromUtf8("Podaj miesięczną kwotę zaliczki uproszczonej.");
    if (SimplifiedAmount < Currency())
        return QString::fromUtf8("Kwota zaliczki uproszczonej nie może być ujemna.");
    // The accounts matter only when advances are posted, so otherwise they may be blank or
    // malformed.
    if (PostAdvance) {
        if (TaxAccount.trimmed().isEmpty() || TaxLiabilityAccount.trimmed().isEmpty())
            return QString::fromUtf8("Podaj konta dekretu zaliczki (Wn podatek dochodowy, Ma rozrachunek z urzędem "
                                     "skarbowym).");
        // Compared after normalising, or two spellings of one account could pass as different.
        const QString debit = NormalizeAccountNumber(TaxAccount);
        const QString credit = NormalizeAccountNumber(TaxLiabilityAccount);
        QString error = ValidateAccountNumber(debit);
        if (error.isEmpty())
            error = ValidateAccountNumber(credit);
        if (!error.isEmpty())
            return QStringLiteral("Konto dekretu zaliczki: ") + error;
        if (SameCode(debit, credit))
            return QString::fromUtf8("Konta Wn i Ma dekretu zaliczki muszą być różne.");
    }
    return {};
}

// ---- Adjustments ----

void InitKrCitAdjustment(TKrCitAdjustment& AAdjustment, qint32 ACompanyId, qint32 AYearId, qint32 APeriodNumber)
{
    AAdjustment = TKrCitAdjustment{};
    AAdjustment.CompanyId = ACompanyId;
    AAdjustment.YearId = AYearId;
    AAdjustment.PeriodNumber = APeriodNumber;
}

// Turns a negative amount into a positive one of the opposite kind without changing its effect on
// income: a cost increase of -50 becomes a cost decrease of 50, and both raise income by 50. Zero
// is left alone, and Validate then refuses it.
void TKrCitAdjustment::Normalize()
{
    if (Amount >= Currency())
        return;
    // With no opposite kind to switch to, a negative deduction is set to zero.
    if (Kind == kcaDeduction) {
        Amount = Currency();
        return;
    }
    Kind = KrCitOppositeKind(Kind);
    Amount = Amount.Abs();
}

Currency TKrCitAdjustment::IncomeEffect() const
{
    // Whatever raises revenue or lowers cost adds to income; deductions fall on the minus side
    // together with the rest.
    return Kind == kcaRevenueIncrease || Kind == kcaCostDecrease ? Amount : -Amount;
}

QString TKrCitAdjustment::Validate() const
{
    if (CompanyId <= 0 || YearId <= 0)
        return QStringLiteral("Nie wskazano firmy albo roku obrotowego.");
    // Period numbers run on past 12 because PeriodOf keeps counting months when a tax year spans
    // two calendar years.
    if (PeriodNumber < 1 || PeriodNumber > 23)
        return QString::fromUtf8("Wskaż miesiąc roku obrotowego korekty.");
    if (Amount <= Currency())
        return QString::fromUtf8("Kwota korekty musi być większa od zera (kierunek wynika z rodzaju korekty).");
    if (IncomeSource != kisOperating && IncomeSource != kisCapitalGains)
        return QString::fromUtf8("Wskaż źródło przychodów korekty.");
    const QString description = Description.trimmed();
    if (description.isEmpty())
        return QStringLiteral("Podaj opis korekty (podstawa, dokument).");
    // The length is measured after trimming, so surrounding spaces don't count.
    if (description.size() > 500)
        return QString::fromUtf8("Opis korekty może mieć najwyżej 500 znaków.");
    return {};
}

// ---- Losses ----

void InitKrCitLoss(TKrCitLoss& ALoss, qint32 ACompanyId)
{
    ALoss = TKrCitLoss{};
    ALoss.CompanyId = ACompanyId;
}

Currency TKrCitLoss::Remaining() const
{
    // Never negative, even if more was recorded as deducted than the loss held.
    return std::max(Currency(), Amount - Deducted);
}

// A loss can be used in the five years after its own: one from 2020 from 2021 to 2025, but not in
// 2020 itself.
bool TKrCitLoss::UsableIn(int ATaxYear) const
{
    const int after = ATaxYear - LossYear;
    return after >= 1 && after <= 5;
}

// The normal ceiling is half the loss. While the one-time right is unused, the ceiling may rise to
// the loss itself, up to 5 000 000: a loss of 3 000 000 gives it all, 8 000 000 gives 5 000 000,
// and 12 000 000 gives its half, 6 000 000.
Currency TKrCitLoss::YearLimit() const
{
    Currency half = GroszShare(Amount, 1, 2);
    if (!OneTimeUsed)
        half = std::max(half, std::min(Amount, OneTimeLossLimit));
    // Whichever ceiling applies, no more can be taken than earlier years have left.
    return std::min(half, Remaining());
}

QString TKrCitLoss::Validate() const
{
    if (CompanyId <= 0)
        return QStringLiteral("Nie wskazano firmy.");
    if (LossYear < 1990 || LossYear > 2099)
        return QStringLiteral("Podaj rok podatkowy straty.");
    if (IncomeSource != kisOperating && IncomeSource != kisCapitalGains)
        return QString::fromUtf8("Wskaż źródło przychodów straty.");
    if (Amount <= Currency())
        return QString::fromUtf8("Kwota straty musi być większa od zera.");
    // Keeps the deducted part within the loss, so that Remaining gives the true difference.
    if (Deducted < Currency() || Deducted > Amount)
        return QStringLiteral("Kwota odliczona musi być od 0 do kwoty straty.");
    if (Description.trimmed().size() > 500)
        return QString::fromUtf8("Opis straty może mieć najwyżej 500 znaków.");
    return {};
}

// ---- Advances ----

Currency TKrCitAdvance::RevenueTotal() const
{
    // Adjustments carry their sign and both income sources count. This is the sum compared with
    // the revenue limit for the reduced rate.
    return RevenueOperating + AdjRevenueOperating + RevenueCapital + AdjRevenueCapital;
}

Currency TKrCitAdvance::CostsTotal() const
{
    return CostsOperating + AdjCostsOperating + CostsCapital + AdjCostsCapital;
}

// Needs both an id and a stored state, so a freshly calculated advance is never taken for a saved
// one.
bool TKrCitAdvance::IsSaved() const
{
    return Id != 0 && (State == kasSaved || State == kasPaid);
}

QString TKrCitAdvance::PeriodCaption() const
{
    // Without dates only the bare number can be shown.
    if (DateFrom == 0 || DateTo == 0)
        return QString::number(PeriodNumber);
    const int year = YearOf(DateTo);
    if (PeriodKind == kpkMonth)
        return Format(QStringLiteral("%.2d/%d"), MonthOf(DateTo), year);
    const int firstMonth = MonthOf(DateFrom);
    // Periods starting in January, April, July or October are named as quarters: April gives (4 -
    // 1) / 3 = 1, so II. Any other start, as in a shifted tax year, is written as a range such as
    // 02-04/2025.
    if ((firstMonth - 1) % 3 == 0) {
        static const char* const roman[] = {"I", "II", "III", "IV"};
        return Format(QString::fromUtf8("%s kwartał %d"), QString::fromLatin1(roman[(firstMonth - 1) / 3]), year);
    }
    return Format(QStringLiteral("%.2d-%.2d/%d"), firstMonth, MonthOf(DateTo), year);
}

// ---- Provider context ----

TKrCitProviderContext TKrCitProviderContext::Create(const TKrYear& AYear, qint32 APeriodNumber, bool AApprovedOnly,
                                                    TDateTime AToday)
{
    TKrCitProviderContext c;
    c.CompanyId = AYear.CompanyId;
    c.Year = AYear;
    c.PeriodNumber = APeriodNumber;
    // The end is the last day of the given month of the tax year. For a year from 1 October 2024,
    // period 5 is February 2025 and ends on the 28th. A year without a start leaves the end unset.
    if (AYear.DateFrom != 0) {
        const QDate first = ToQDate(WholeDay(AYear.DateFrom));
        const QDate month = QDate(first.year(), first.month(), 1).addMonths(APeriodNumber - 1);
        c.DateTo = DateTimeFromQDate(month.addDays(month.daysInMonth() - 1));
    }
    c.ApprovedOnly = AApprovedOnly;
    c.Today = WholeDay(AToday);
    return c;
}

TDateTime TKrCitProviderContext::DateFrom() const
{
    return WholeDay(Year.DateFrom);
}

// The range reaches from the start of the year to the end of the period, not just over the
// period's own month.
bool TKrCitProviderContext::Contains(TDateTime ADate) const
{
    const TDateTime day = WholeDay(ADate);
    return day >= DateFrom() && day <= DateTo;
}

// Days before the year go to the first period, and days after the end go to the current one, so
// the result always fits the context.
qint32 TKrCitProviderContext::PeriodOf(TDateTime ADate) const
{
    const TDateTime day = WholeDay(ADate);
    const TDateTime from = DateFrom();
    if (day < from)
        return 1;
    if (day > DateTo)
        return PeriodNumber;
    // For a year from October 2024, 10 February 2025 gives 12 × 1 + 2 - 10 + 1 = 5.
    return 12 * (YearOf(day) - YearOf(from)) + MonthOf(day) - MonthOf(from) + 1;
}

TKrCitAccess TKrCitAccess::Create(const TUser& AUser)
{
    TKrCitAccess a;
    a.UserName = AUser.DisplayName();
    a.Cit = AUser.PermissionsFor(KrFunctionCit);
    return a;
}

// ---- Array helpers ----

int IndexOfKrCitAdjustment(const TKrCitAdjustments& AItems, qint32 AId)
{
    // The first match wins, and -1 means not found; the other index helpers keep to the same rule.
    for (int i = 0; i < AItems.size(); ++i)
        if (AItems[i].Id == AId)
            return i;
    return -1;
}

int IndexOfKrCitLoss(const TKrCitLosses& AItems, qint32 AId)
{
    for (int i = 0; i < AItems.size(); ++i)
        if (AItems[i].Id == AId)
            return i;
    return -1;
}

// Advances are looked up by period number, not by id, so calculated ones that have no id yet can
// be found too.
int IndexOfKrCitAdvance(const TKrCitAdvances& AItems, qint32 APeriodNumber)
{
    for (int i = 0; i < AItems.size(); ++i)
        if (AItems[i].PeriodNumber == APeriodNumber)
            return i;
    return -1;
}

int IndexOfCitProviderSetting(const TKrCitProviderSettings& AItems, const QString& ACode)
{
    for (int i = 0; i < AItems.size(); ++i)
        if (SameCode(AItems[i].Code, ACode))
            return i;
    return -1;
}

bool CitProviderEnabled(const TKrCitProviderSettings& AItems, const QString& ACode)
{
    const int i = IndexOfCitProviderSetting(AItems, ACode);
    // A provider without a stored setting is on, so a newly registered one works until someone
    // switches it off.
    return i < 0 || AItems[i].Enabled;
}

Currency KrCitAdjustmentsIncomeEffect(const TKrCitAdjustments& AItems)
{
    Currency sum;
    for (const TKrCitAdjustment& a : AItems)
        sum += a.IncomeEffect();
    return sum;
}

// Adds up the amounts of one kind as they stand; use the income effect where the direction
// matters.
Currency KrCitAdjustmentsSum(const TKrCitAdjustments& AItems, TKrCitAdjustmentKind AKind)
{
    Currency sum;
    for (const TKrCitAdjustment& a : AItems)
        if (a.Kind == AKind)
            sum += a.Amount;
    return sum;
}

Currency KrCitLossUsesTotal(const TKrCitLossUses& AItems)
{
    Currency sum;
    for (const TKrCitLossUse& u : AItems)
        sum += u.Amount;
    return sum;
}

// ---- Rates of a day ----

void SetCitRateSource(std::shared_ptr<IKrCitRateSource> ASource)
{
    RateSource() = std::move(ASource);
}

void ClearCitRateSource()
{
    RateSource().reset();
}

TKrCitRates KrCitRatesAt(TDateTime ADate)
{
    // The local copy keeps the source alive during the call, even if the registry is cleared
    // meanwhile.
    const std::shared_ptr<IKrCitRateSource> source = RateSource();
    // Without a source or a real date the default rates apply, so callers always get a usable set.
    if (!source || !(ADate > 0))
        return TKrCitRates{}.Normalized();
    // A source may leave rates empty or out of range; normalising here means callers need not
    // check.
    return source->RatesAt(WholeDay(ADate)).Normalized();
}

TKrCitRates KrCitRatesForYear(const TKrYear& AYear)
{
    // The first day of the tax year decides the rates for the whole year.
    return KrCitRatesAt(AYear.DateFrom);
}

// ---- Providers ----

void RegisterCitAdjustmentProvider(std::shared_ptr<IKrCitAdjustmentProvider> AProvider)
{
    if (!AProvider)
        return;
    // Removing any provider with this code first keeps codes unique; a repeated registration
    // replaces the old provider and moves it to the end.
    UnregisterCitAdjustmentProvider(AProvider->Code());
    Providers().push_back(std::move(AProvider));
}

void UnregisterCitAdjustmentProvider(const QString& ACode)
{
    TKrCitAdjustmentProviders& list = Providers();
    // Runs backwards so that an erase shifts only entries already checked.
    for (auto i = static_cast<std::ptrdiff_t>(list.size()) - 1; i >= 0; --i)
        if (SameCode(list[static_cast<std::size_t>(i)]->Code(), ACode))
            list.erase(list.begin() + i);
}

TKrCitAdjustmentProviders CitAdjustmentProviders()
{
    // Returns a copy, so a caller can loop over it while providers are being registered or
    // removed.
    return Providers();
}

void ClearCitAdjustmentProviders()
{
    Providers().clear();
}

// ---- Advance of one period ----

namespace {

bool IsCapitalAdjustment(const TKrCitAdjustment& AAdjustment)
{
    return AAdjustment.IncomeSource == kisCapitalGains;
}

// Base x rate / 100 with a 128-bit intermediate, to the ten-thousandth, then to whole złoty.
Currency CitTaxOfBase(Currency ABase, qint32 ARate)
{
    return RoundToZloty(Currency::MulDiv(ABase, ARate, 100, TRoundingMode::HalfAwayFromZero));
}

} // namespace

// Earlier advances are taken off the tax at the end, so the amounts passed in must be totals from
// the start of the year, not those of one month.
TKrCitAdvance CalculateKrCitAdvance(const TKrCitInput& AInput)
{
    const TKrCitSettings& s = AInput.Settings;
    TKrCitAdvance a;
    a.CompanyId = s.CompanyId;
    a.YearId = s.YearId;
    a.RevenueOperating = AInput.RevenueOperating;
    a.CostsOperating = AInput.CostsOperating;
    a.RevenueCapital = AInput.RevenueCapital;
    a.CostsCapital = AInput.CostsCapital;

    // Deductions are held aside because they come after losses and must not alter revenue, which
    // decides on the reduced rate.
    Currency deductionOperating, deductionCapital;
    for (const TKrCitAdjustment& adj : AInput.Adjustments) {
        const bool capital = IsCapitalAdjustment(adj);
        switch (adj.Kind) {
        case kcaRevenueIncrease: (capital ? a.AdjRevenueCapital : a.AdjRevenueOperating) += adj.Amount; break;
        case kcaRevenueDecrease: (capital ? a.AdjRevenueCapital : a.AdjRevenueOperating) -= adj.Amount; break;
        case kcaCostIncrease: (capital ? a.AdjCostsCapital : a.AdjCostsOperating) += adj.Amount; break;
        case kcaCostDecrease: (capital ? a.AdjCostsCapital : a.AdjCostsOperating) -= adj.Amount; break;
        case kcaDeduction: (capital ? deductionCapital : deductionOperating) += adj.Amount; break;
        }
    }

    const Currency zero;
    const Currency rawOperating = (a.RevenueOperating + a.AdjRevenueOperating) - (a.CostsOperating + a.AdjCostsOperating);
    const Currency rawCapital = (a.RevenueCapital + a.AdjRevenueCapital) - (a.CostsCapital + a.AdjCostsCapital);
    // Each source ends up with either income or a loss, never both. A loss in one does not reduce
    // the income of the other.
    a.IncomeOperating = std::max(rawOperating, zero);
    a.LossOperating = std::max(-rawOperating, zero);
    a.IncomeCapital = std::max(rawCapital, zero);
    a.LossCapital = std::max(-rawCapital, zero);

    // Losses are matched by source and limited to that source's income, so what remains for the
    // deductions below can't be negative.
    if (s.DeductLosses) {
        a.LossDeductedOperating =
            KrCitLossUsesTotal(AllocateKrCitLosses(AInput.Losses, kisOperating, AInput.TaxYear, a.IncomeOperating));
        a.LossDeductedCapital =
            KrCitLossUsesTotal(AllocateKrCitLosses(AInput.Losses, kisCapitalGains, AInput.TaxYear, a.IncomeCapital));
    }
    // Income of 35 000 less a loss of 20 000 leaves 15 000, so a deduction of 20 000 is cut to 15
    // 000 and the base is 0. A deduction of 3 000 is taken whole and leaves 12 000.
    a.DeductionsOperating = std::min(deductionOperating, a.IncomeOperating - a.LossDeductedOperating);
    a.DeductionsCapital = std::min(deductionCapital, a.IncomeCapital - a.LossDeductedCapital);
    a.BaseOperating = RoundToZloty(a.IncomeOperating - a.LossDeductedOperating - a.DeductionsOperating);
    a.BaseCapital = RoundToZloty(a.IncomeCapital - a.LossDeductedCapital - a.DeductionsCapital);

    const TKrCitRates rates = AInput.Rates.Normalized();
    // Must come before the rate is chosen, or a rate of 0 would silently give no tax.
    if (s.IsIncreasedRate() && rates.Increased == 0)
        throw EKrCitError(KrCitIncreasedRateMissingText());
    a.RateOperating = s.IsIncreasedRate() ? rates.Increased : rates.Standard;
    // The reduced rate needs all three conditions, and revenue equal to the limit still qualifies.
    // Once revenue passes the limit, the whole base is taxed at the standard rate.
    if (s.ReducedRateApplies() && AInput.ReducedRateAllowed && a.RevenueTotal() <= s.RevenueLimit)
        a.RateOperating = rates.Reduced;

    a.TaxOperating = CitTaxOfBase(a.BaseOperating, a.RateOperating);
    // Uses the chosen code rather than the operating percentage, so a reduced operating rate does
    // not carry over to capital gains.
    a.TaxCapital = CitTaxOfBase(a.BaseCapital, rates.CapitalRate(s.Rate));
    a.Tax = a.TaxOperating + a.TaxCapital;
    a.PreviousAdvances = AInput.PreviousAdvances;
    // In simplified mode the fixed amount is due whatever the tax comes to. Otherwise tax of 1080
    // after advances of 500 leaves 580, and advances above the tax give 0 rather than a negative
    // amount.
    if (s.AdvanceMode == kamSimplified)
        a.ToPay = RoundToZloty(s.SimplifiedAmount);
    else
        a.ToPay = std::max(RoundToZloty(a.Tax - a.PreviousAdvances), zero);
    a.State = kasCalculated;
    return a;
}

// Uses the oldest losses first until the income is covered. With income of 100 000 and untouched
// losses of 60 000 and 80 000 from two usable years, it takes 60 000 from the older and 40 000
// from the newer.
TKrCitLossUses AllocateKrCitLosses(const TKrCitLosses& ALosses, TKrIncomeSource ASource, int ATaxYear, Currency AIncome)
{
    TKrCitLossUses uses;
    if (AIncome <= Currency())
        return uses;
    // Sorts a copy, so the caller's list keeps its order.
    TKrCitLosses sorted = ALosses;
    // Stable: losses of one year keep the store's order.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const TKrCitLoss& A, const TKrCitLoss& B) { return A.LossYear < B.LossYear; });
    Currency used;
    for (const TKrCitLoss& loss : sorted) {
        if (used >= AIncome)
            break;
        if (loss.IncomeSource != ASource || !loss.UsableIn(ATaxYear))
            continue;
        // The smaller of the loss's own yearly limit and the income not yet covered.
        const Currency amount = std::min(loss.YearLimit(), AIncome - used);
        // A loss already deducted in full has nothing left and gets no entry, but newer ones may
        // still follow.
        if (amount <= Currency())
            continue;
        uses.append(TKrCitLossUse{loss, amount});
        used += amount;
    }
    return uses;
}

TDateTime KrCitAdvanceDueDate(TDateTime APeriodEnd)
{
    const QDate end = ToQDate(WholeDay(APeriodEnd));
    // The first of the next month plus 19 days is the 20th. Starting from the first avoids month
    // lengths: adding a month to 31 January directly would be cut to the end of February.
    TDateTime day = DateTimeFromQDate(QDate(end.year(), end.month(), 1).addMonths(1).addDays(19));
    // Moves on a day at a time until a business day. For a period ending on 30 June 2025 the 20th
    // of July is a Sunday, so payment is due on the 21st.
    while (KrCitIsNonWorkingDay(day))
        day += 1;
    return day;
}

bool KrCitIsNonWorkingDay(TDateTime ADay)
{
    return !IsBusinessDay(WholeDay(ADay));
}

TDateTime KrCitEasterSunday(int AYear)
{
    // The calendar takes a 16-bit year, so a value outside that range would wrap around.
    return EasterSunday(static_cast<uint16_t>(AYear));
}
