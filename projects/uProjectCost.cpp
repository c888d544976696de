/*
 * Turns cost sources into integer codes and captions, finds costs in a list, and works out the
 * mark-up of a cost and whether it can be re-invoiced. The functions keep no state and work on the
 * records passed in. A cost is identified by its source, source id and line number together. Its
 * mark-up percentage goes on to MarkedUpAmount, which yields the amount in whole grosze. An empty
 * text from the two checks means there is no objection.
 */
#include "projects/uProjectCost.h"

#include "platform/rtl/Format.h"

#include <algorithm>

int CostSourceCode(TProjectCostSource ASource)
{
    // Codes are the enum value plus one, and CostSourceFromCode subtracts it again, so renumbering
    // the enum changes the codes.
    return static_cast<int>(ASource) + 1;
}

TProjectCostSource CostSourceFromCode(int ACode)
{
    // A code outside 1 to 3 falls back to a purchase, so the cast below gets a value from 0 to 2.
    if (ACode < 1 || ACode > 3)
        return TProjectCostSource::pcsPurchase;
    return static_cast<TProjectCostSource>(ACode - 1);
}

QString CostSourceCaption(TProjectCostSource ASource)
{
    switch (ASource) {
    case TProjectCostSource::pcsPurchase: return QStringLiteral("Faktura zakupu");
    case TProjectCostSource::pcsExpense: return QStringLiteral("Wydatek (KPiR)");
    case TProjectCostSource::pcsDepreciation: return QStringLiteral("Amortyzacja");
    }
    return QStringLiteral("Faktura zakupu");
}

Currency RoundToCents(Currency AAmount)
{
    return AAmount.Round(2, TRoundingMode::HalfAwayFromZero);
}

QString CostCaption(const TProjectCost& ACost)
{
    QString caption = CostSourceCaption(ACost.Source);
    const QString number = ACost.DocumentNo.trimmed();
    if (!number.isEmpty())
        caption += u' ' + number;
    const QString description = NormalizeText(ACost.Description);
    if (!description.isEmpty())
        caption += QStringLiteral(" - ") + description;
    return caption;
}

bool CostIsBilled(const TProjectCost& ACost)
{
    return ACost.BillingId != 0;
}

int CostCount(const TProjectCosts& ACosts)
{
    return int(ACosts.size());
}

void AddCost(TProjectCosts& ACosts, const TProjectCost& ACost)
{
    ACosts.push_back(ACost);
}

int IndexOfCost(const TProjectCosts& ACosts, TProjectCostSource ASource, int ASourceId, int ALineNo)
{
    const auto it = std::find_if(ACosts.begin(), ACosts.end(), [&](const TProjectCost& c) {
        return c.Source == ASource && c.SourceId == ASourceId && c.LineNo == ALineNo;
    });
    return it == ACosts.end() ? -1 : int(it - ACosts.begin());
}

Currency CostMarkupPercent(const TProjectCost& ACost, const TProject& AProject)
{
    // The flag decides, not the value: a line with its own mark-up of 0 % overrides a project
    // mark-up of 10 %.
    return ACost.HasMarkup ? ACost.MarkupPercent : AProject.CostMarkup;
}

Currency MarkedUpAmount(Currency AAmount, Currency AMarkup)
{
    // Exact product first, to four places, then the grosz: 12.345 % on 100.00 is 112.345 -> 112.35.
    const Currency factor = Currency::FromInt(100) + AMarkup;
    // Both the factor and the divisor carry Currency::Scale, so it cancels out: a 20 % mark-up on
    // 50.00 gives 50.00 * 120 / 100 = 60.00.
    const Currency fourPlaces =
        Currency::MulDiv(AAmount, factor.Raw(), 100 * Currency::Scale, TRoundingMode::HalfAwayFromZero);
    return RoundToCents(fourPlaces);
}

QString CheckMarkupPercent(Currency AMarkup)
{
    // Both limits are allowed. The 1000 in the message is a separate argument and has to change
    // together with this one.
    if (AMarkup < Currency() || AMarkup > Currency::FromInt(1000))
        return Format(QStringLiteral("Narzut na koszty refakturowane: od 0 do %d%%."), 1000);
    return {};
}

QString CostBillingBlocker(const TProjectCost& ACost)
{
    if (CostIsBilled(ACost))
        return Format(QStringLiteral("Koszt %s jest już refakturowany (rozliczenie %s)."), CostCaption(ACost),
                      ACost.BillingNumber);
    if (ACost.Amount > Currency())
        return {};
    // Zero and negative amounts end here, unless the cost is billed, which is reported first.
    return Format(QStringLiteral("Koszt %s nie ma kwoty do refaktury (korekta zmniejszająca koszt)."), CostCaption(ACost));
}
