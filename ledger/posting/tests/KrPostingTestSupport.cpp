/*
 * Builds the starting state for the posting tests: schemas first, then a company, then its fiscal
 * year with a chart of accounts. Each step needs the one before it, and the helpers let a test add
 * further companies and years in the same way.
 */
#include "KrPostingTestSupport.h"

#include "db/uCompany.h"
#include "ledger/core/uKrChartTemplates.h"

Currency PtAmount(const char* AText) { return Currency::FromString(QString::fromLatin1(AText)); }

KrPostingDatabaseTest::KrPostingDatabaseTest()
{
    Journal.CreateSchema();
    Schemes.CreateSchema();
    Company = AddCompany(QStringLiteral("Alfa"), QStringLiteral("5260250274"));
    Year = AddYear(EncodeDate(2025, 1, 1), EncodeDate(2025, 12, 31));
}

qint32 KrPostingDatabaseTest::AddCompany(const QString& AShortName, const QString& ANip)
{
    TCompany firm;
    InitCompany(firm, TCompanyKind::ckBusiness);
    firm.ShortName = AShortName;
    firm.Name = AShortName + QStringLiteral(" sp. z o.o.");
    firm.Nip = ANip;
    Companies.Save(firm);
    // The id is read after Save, which assigns it to the new company.
    return firm.Id;
}

void KrPostingDatabaseTest::TearDown() { UnregisterKrJournalModule(); }

qint64 KrPostingDatabaseTest::Count(const QString& ASql)
{
    TDbQuery q(Db.Connection(), ASql);
    q.Open();
    // Reads the first column of the first row without checking for one, so the statement must
    // return a row, as COUNT(*) does.
    return q.Fields(0).AsInt64();
}

TKrYear KrPostingDatabaseTest::AddYear(TDateTime AFrom, TDateTime ATo, qint32 ACompanyId)
{
    TKrYear y;
    // Zero stands for the fixture's own company, so Company must be set before this is called
    // without an id.
    InitKrYear(y, ACompanyId != 0 ? ACompanyId : Company, AFrom, ATo);
    y.UnitType = kutSmall;
    Books.CreateYear(y, QStringLiteral("test"));
    TKrChartTemplates::Apply(&Books, y.Id, kctTradeServices, QStringLiteral("test"));
    return y;
}

QStringList KrPostingDatabaseTest::EntriesOf(const TKrDocument& ADocument)
{
    QStringList r;
    for (const TKrEntry& e : ADocument.Entries)
        r << QStringLiteral("%1 %2 %3").arg(e.Side == ksDebit ? QStringLiteral("Wn") : QStringLiteral("Ma"), e.AccountNumber,
                                            e.Amount.ToPlainString());
    return r;
}
