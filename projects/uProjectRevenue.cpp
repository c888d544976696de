/*
 * Builds the display caption of a revenue and counts revenues as an int.
 */
#include "projects/uProjectRevenue.h"

QString TProjectRevenue::Caption() const
{
    return Counterparty.isEmpty() ? DocumentNo : DocumentNo + QStringLiteral(" - ") + Counterparty;
}

int RevenueCount(const TProjectRevenues& ARevenues)
{
    return int(ARevenues.size());
}
