/*
 * Short builders for the CIT tests: a date, an amount from text and the "CIT-8 (34)" form found by
 * name.
 */
#pragma once

#include "platform/rtl/DateTime.h"

inline TDateTime D(int AYear, int AMonth, int ADay)
{
    return EncodeDate(AYear, AMonth, ADay);
}

#include "ledger/cit/uKrCit8.h"

inline Currency Zl(const char* AText)
{
    return Currency::FromString(QString::fromLatin1(AText));
}

inline TKrCit8Form Form34()
{
    TKrCit8Form f;
    KrCit8FormByName(QStringLiteral("CIT-8 (34)"), f);
    return f;
}
