#pragma once
// The books the ledger's SQL Server tests post into: the year AYear of the tests' company with accounts
// 130 and 201 (201 a settlement account when ASettlements).

#include "ledger/core/uKrRepository.h"

inline TKrYear KrSqlServerYear(TKrRepository& ACore, qint32 ACompanyId, int AYear, bool ASettlements)
{
    TKrYear year;
    InitKrYear(year, ACompanyId, EncodeDate(AYear, 1, 1), EncodeDate(AYear, 12, 31));
    ACore.CreateYear(year, QStringLiteral("test"));
    for (const char* n : {"130", "201"}) {
        TKrAccount a;
        InitKrAccount(a, ACompanyId, year.Id);
        a.Number = QString::fromLatin1(n);
        a.Name = a.Number;
        a.Settlement = ASettlements && a.Number == QStringLiteral("201");
        ACore.SaveAccountUnchecked(a, QStringLiteral("test"));
    }
    return year;
}
