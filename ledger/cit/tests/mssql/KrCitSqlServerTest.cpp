// The CIT store's SQL Server branch (the rate check dropped and added again, OUTPUT INSERTED.id, amounts
// at two decimals), run only when QEV_TEST_MSSQL_DSN names an ODBC data source.

#include "db/testing/SqlServerTest.h"
#include "ledger/cit/uKrCitRepository.h"
#include "ledger/core/tests/mssql/KrSqlServerBooks.h"
#include "platform/testing/MessageOf.h"

#include <gtest/gtest.h>

using KrCitSqlServer = TSqlServerTest;

TEST_F(KrCitSqlServer, TheRateCheckTakes22AndAmountsAreStoredToTheGrosz)
{
    TKrRepository core(ConnectionPtr(), &Companies());
    TKrCitRepository cit(&core);
    cit.CreateSchema();
    cit.CreateSchema();
    const TCompany firm = TestCompany(QStringLiteral("Test CIT"));

    StartRolledBack();
    const TKrYear year = KrSqlServerYear(core, firm.Id, 2093, false);
    // Without the statutory indicator the increased rate is refused by the settings' own check, so the
    // database's check is tried directly.
    Connection().ExecSQL(QStringLiteral("INSERT INTO kr_cit_rok (id_firma, id_kr_rok, stawka) VALUES (%1, %2, 22)").arg(firm.Id).arg(year.Id));
    const TKrYear other = KrSqlServerYear(core, firm.Id, 2094, false);
    EXPECT_FALSE(MessageOf([&] {
        Connection().ExecSQL(QStringLiteral("INSERT INTO kr_cit_rok (id_firma, id_kr_rok, stawka) VALUES (%1, %2, 15)").arg(firm.Id).arg(other.Id));
    }).isEmpty());
    TKrCitSettings next = cit.GetSettings(other.Id);
    next.SimplifiedAmount = Currency::FromString(QStringLiteral("100.005"));
    cit.SaveSettings(next, QStringLiteral("test"));
    EXPECT_GT(next.Id, 0);
    EXPECT_EQ(cit.GetSettings(other.Id).SimplifiedAmount, Currency::FromString(QStringLiteral("100.01")));
}
