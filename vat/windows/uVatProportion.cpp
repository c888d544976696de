/*
 * Works out the deductible percent from the two turnovers of a year and keeps the rules of the
 * yearly record: starting values, validation, database codes and hints. There is no shared state.
 * TurnoverPercent passes the record's turnovers to VatProportionPercent, which divides whole
 * grosze in integers, and the result can be given to VatProportionThresholdHint. A value of -1
 * means that there is no percent, both in a result and in FinalPercent.
 */
#include "vat/windows/uVatProportion.h"

namespace {

// Whole grosze, ties to even.
std::int64_t ProportionGrosze(Currency AAmount)
{
    // Scale / 100 is the number of raw units in one grosz.
    return static_cast<std::int64_t>(RoundedDivide(AAmount.Raw(), Currency::Scale / 100, TRoundingMode::HalfEven));
}

} // namespace

QString VatProportionBasisText(TVatProportionBasis ABasis)
{
    switch (ABasis) {
    case TVatProportionBasis::vpbPreviousYear:
        return QStringLiteral("Obrót roku poprzedniego (art. 90 ust. 8)");
    case TVatProportionBasis::vpbEstimate:
        return QStringLiteral("Prognoza uzgodniona z naczelnikiem urzędu (art. 90 ust. 8 i 9)");
    }
    return {};
}

int VatProportionBasisToDb(TVatProportionBasis ABasis) { return ABasis == TVatProportionBasis::vpbEstimate ? 2 : 1; }

TVatProportionBasis VatProportionBasisFromDb(int ACode)
{
    return ACode == 2 ? TVatProportionBasis::vpbEstimate : TVatProportionBasis::vpbPreviousYear;
}

// FinalPercent must be set to -1 here, because the struct's default of 0 would count as a
// determined final percent of 0 in HasFinal().
TVatProportionYear TVatProportionYear::Make(qint32 ACompanyId, qint32 AYear)
{
    TVatProportionYear y;
    y.CompanyId = ACompanyId;
    y.Year = AYear;
    y.PreliminaryPercent = 100;
    y.FinalPercent = -1;
    return y;
}

int TVatProportionYear::TurnoverPercent() const { return VatProportionPercent(TaxableTurnover, ExemptTurnover); }

QString TVatProportionYear::Validate() const
{
    if (Year < 2000 || Year > 2100)
        return QStringLiteral("Podaj poprawny rok proporcji.");
    if (PreliminaryPercent < 0 || PreliminaryPercent > 100)
        return QStringLiteral("Proporcja wstępna musi wynosić od 0 do 100%.");
    // No lower bound is tested, since -1 is the valid mark of a percent not yet determined.
    if (FinalPercent > 100)
        return QStringLiteral("Proporcja ostateczna musi wynosić od 0 do 100%.");
    if (TaxableTurnover < Currency() || ExemptTurnover < Currency())
        return QStringLiteral("Obroty nie mogą być ujemne.");
    // Spaces at either end do not count towards the limit.
    if (Notes.trimmed().size() > 500)
        return QStringLiteral("Uwagi mogą mieć najwyżej 500 znaków.");
    return {};
}

// For 2.00 taxable and 1.00 exempt the grosze are 200 and 300, and (20000 + 299) / 300 gives 67.
// The 128-bit product keeps large turnovers from overflowing when multiplied by 100.
int VatProportionPercent(Currency ATaxable, Currency AExempt)
{
    if (ATaxable < Currency() || AExempt < Currency())
        return -1;
    const Currency sum = ATaxable + AExempt;
    if (sum <= Currency())
        return -1;
    const std::int64_t taxable = ProportionGrosze(ATaxable);
    const std::int64_t total = ProportionGrosze(sum);
    // A positive sum can still round to zero grosze, which would otherwise be a division by zero.
    if (total <= 0)
        return -1;
    // Ceiling in integers, so 98.01 % is 99 and any positive taxable turnover at least 1.
    return static_cast<int>((static_cast<__int128>(100) * taxable + total - 1) / total);
}

QString VatProportionThresholdHint(int APercent)
{
    if (APercent > 98 && APercent < 100)
        return QStringLiteral("Proporcja powyżej 98% - można uznać 100%, jeśli podatek nieodliczony w poprzednim roku był niższy niż "
                              "10 000 zł (art. 90 ust. 10 pkt 1).");
    if (APercent > 0 && APercent < 2)
        return QStringLiteral("Proporcja poniżej 2% - można uznać 0% (art. 90 ust. 10 pkt 2).");
    return {};
}
