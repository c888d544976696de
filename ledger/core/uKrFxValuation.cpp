/*
 * Values foreign-currency positions at a rate and sums the resulting differences for a valuation
 * and for a tax report. A line's gain or loss follows from its side and the sign of valued minus
 * book amount, and the valuation totals build on that test. The report sums its rows by kind, and
 * its method decides whether unrealised kinds enter tax revenue and cost or the result correction.
 */
#include "ledger/core/uKrFxValuation.h"

#include "platform/rtl/CurrencyFactor.h"
#include "platform/rtl/Format.h"

// Stored codes are the ordinal plus one, so reordering the enumerators would break agreement with
// the decoder's fixed 1 and 2.
int KrFxValuationKindToDb(TKrFxValuationKind AKind) { return static_cast<int>(AKind) + 1; }

TKrFxValuationKind KrFxValuationKindFromDb(int ACode)
{
    if (ACode == 1)
        return kvkSettlement;
    if (ACode == 2)
        return kvkAccount;
    throw EKrError(Format(QStringLiteral("Nieznany rodzaj pozycji wyceny: %d."), ACode));
}

QString KrFxValuationKindCaption(TKrFxValuationKind AKind)
{
    return AKind == kvkSettlement ? QStringLiteral("Rozrachunek") : QStringLiteral("Konto walutowe");
}

bool TKrFxValuationLine::IsGain() const
{
    return Side == ksDebit ? Difference() > Currency() : Difference() < Currency();
}

// A credit line booked at 430 and valued at 425 differs by -5: a gain, entered on the debit side.
TKrSide TKrFxValuationLine::EntrySide() const { return Difference() > Currency() ? Side : KrSideOpposite(Side); }

QString TKrFxValuationLine::Caption() const { return (AccountNumber + u' ' + DocumentNumber).trimmed(); }

Currency KrFxValuedAmount(Currency ACurrencyAmount, double ARate)
{
    // The two roundings can compound: 0.10 at 4.3496 gives 0.43496, then 0.4350, then 0.44.
    return RoundAmount(CurrencyTimesFactor(ACurrencyAmount, ARate, TRoundingMode::HalfEven));
}

Currency TKrFxValuation::TotalGain() const
{
    Currency total;
    for (const TKrFxValuationLine& l : Lines)
        if (l.IsGain())
            total += l.Difference().Abs();
    return total;
}

Currency TKrFxValuation::TotalLoss() const
{
    Currency total;
    for (const TKrFxValuationLine& l : Lines)
        if (!l.IsGain())
            total += l.Difference().Abs();
    return total;
}

QString KrFxTaxRowKindCaption(TKrFxTaxRowKind AKind)
{
    switch (AKind) {
    case kfkRealized: return QStringLiteral("Zrealizowana");
    case kfkValuation: return QStringLiteral("Wycena bilansowa");
    default: return QStringLiteral("Odwrócenie wyceny");
    }
}

Currency TKrFxTaxReport::GainOf(TKrFxTaxRowKind AKind) const
{
    Currency total;
    for (const TKrFxTaxRow& r : Rows)
        if (r.Kind == AKind)
            total += r.Gain;
    return total;
}

Currency TKrFxTaxReport::LossOf(TKrFxTaxRowKind AKind) const
{
    Currency total;
    for (const TKrFxTaxRow& r : Rows)
        if (r.Kind == AKind)
            total += r.Loss;
    return total;
}

Currency TKrFxTaxReport::TaxRevenue() const
{
    Currency r = GainOf(kfkRealized);
    if (Method == kfmAccounting)
        r += GainOf(kfkValuation) + GainOf(kfkReversal);
    return r;
}

Currency TKrFxTaxReport::TaxCost() const
{
    Currency r = LossOf(kfkRealized);
    if (Method == kfmAccounting)
        r += LossOf(kfkValuation) + LossOf(kfkReversal);
    return r;
}

Currency TKrFxTaxReport::ResultCorrection() const
{
    if (Method == kfmAccounting)
        return {};
    // Signed to be added to the result: unrealised gains of 50 and losses of 20 give -30.
    return LossOf(kfkValuation) + LossOf(kfkReversal) - GainOf(kfkValuation) - GainOf(kfkReversal);
}
