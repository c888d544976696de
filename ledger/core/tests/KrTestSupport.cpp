/*
 * Fixture helpers that save a company, a fiscal year and an account through the real repositories;
 * tests chain them in that order, since a year needs the company id and an account the year id.
 */
#include "KrTestSupport.h"

qint64 KrDatabaseTest::Count(const QString& ASql)
{
    TDbQuery q(Db.Connection(), ASql);
    q.Open();
    // Reads the first column of the first row, so the SQL should return one number.
    return q.Fields(0).AsInt64();
}

qint32 KrDatabaseTest::AddBooksCompany(const QString& AShortName, const QString& ANip)
{
    TCompany firm;
    InitCompany(firm, TCompanyKind::ckBusiness);
    firm.ShortName = AShortName;
    firm.Name = AShortName + QStringLiteral(" sp. z o.o.");
    firm.Nip = ANip;
    Companies.Save(firm);
    // Read after Save, which assigns the id.
    return firm.Id;
}

TKrYear KrDatabaseTest::AddYear(qint32 ACompanyId, TDateTime AFrom, TDateTime ATo, TKrUnitType AUnitType)
{
    TKrYear y;
    InitKrYear(y, ACompanyId, AFrom, ATo);
    y.UnitType = AUnitType;
    Repo.CreateYear(y, QStringLiteral("test"));
    return y;
}

TKrAccount KrDatabaseTest::AddAccount(qint32 AYearId, const QString& ANumber, TKrAccountKind AKind, TKrDictionaryKind ADictionary)
{
    TKrAccount a;
    InitKrAccount(a, 0, AYearId);
    a.Number = ANumber;
    a.Name = QStringLiteral("Konto ") + ANumber;
    a.Kind = AKind;
    a.Dictionary = ADictionary;
    Repo.SaveAccount(a, QStringLiteral("test"));
    return a;
}
