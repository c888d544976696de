// The payroll steps' SQL Server branch (steps 2 and 29 drop and re-create the kind check by name), run only
// when QEV_TEST_MSSQL_DSN names an ODBC data source.

#include "db/testing/SqlServerTest.h"
#include "payroll/additions/uPayrollAdditionsSchema.h"
#include "payroll/storage/uPayrollRepository.h"
#include "payroll/storage/uPayrollSchema.h"
#include "platform/data/DbQuery.h"

#include <gtest/gtest.h>

using PayrollSqlServer = TSqlServerTest;

TEST_F(PayrollSqlServer, StepsRunOnceAndTheComponentKindsReachSixty)
{
    RegisterCivilContractMigrations();
    RegisterPayrollMigrations();
    RegisterPayrollAdditionsMigrations();
    Companies().CreateSchema();
    TPayrollRepository repo(ConnectionPtr(), {}, {});
    repo.CreateSchema();
    repo.CreateSchema();
    TDbQuery steps(Connection(), QStringLiteral("SELECT COUNT(*), COUNT(DISTINCT wersja) FROM wersja_bazy WHERE modul = 'Place'"));
    steps.Open();
    // The same 32 steps as on SQLite (PayrollSchemaTest lists them), each recorded once.
    EXPECT_EQ(steps.Fields(0).AsInteger(), 32);
    EXPECT_EQ(steps.Fields(1).AsInteger(), 32);
    TDbQuery check(Connection(), QStringLiteral("SELECT definition FROM sys.check_constraints WHERE name = 'ck_lista_plac_skladnik_rodzaj'"));
    check.Open();
    ASSERT_FALSE(check.Eof());
    EXPECT_TRUE(check.Fields(0).AsString().contains(QStringLiteral("60"))) << check.Fields(0).AsString().toStdString();
}
