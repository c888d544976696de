#pragma once
// What the JPK tests share.

#include "ledger/statements/uKrJpk.h"

#include <QStringList>

// The texts of the errors (AErrors) or of the warnings, in their order.
inline QStringList KrJpkTextsOf(const TKrJpkIssues& AIssues, bool AErrors)
{
    QStringList r;
    for (const TKrJpkIssue& i : AIssues)
        if (i.IsError == AErrors)
            r << i.Text;
    return r;
}
