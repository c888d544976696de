/*
 * Gives each test a server connection and an administrator session, and rolls back a transaction
 * that is still open when the test ends.
 */
#include "db/uSessionUser.h"
#include "db/testing/SqlServerTest.h"

#include "platform/testing/MsSqlTestConnection.h"

void TSqlServerTest::SetUp()
{
    FConnection = OpenTestMsSqlConnection();
    if (!FConnection)
        GTEST_SKIP() << "QEV_TEST_MSSQL_DSN not set";
    FAdmin = std::make_unique<TSignedInAdmin>();
}

void TSqlServerTest::TearDown()
{
    // TearDown also runs after a skip in SetUp, when there is no connection.
    if (FConnection && FConnection->InTransaction())
        FConnection->Rollback();
    FCompanies.reset();
    FAdmin.reset();
}

TCompanyRepository& TSqlServerTest::Companies()
{
    if (!FCompanies)
        FCompanies = std::make_unique<TCompanyRepository>(FConnection.get());
    return *FCompanies;
}

TCompany TSqlServerTest::TestCompany(const QString& AShortName)
{
    TCompany firm;
    // The search goes by tax number alone, so a company that already exists keeps its stored names
    // and AShortName has no effect.
    if (!Companies().FindByNip(QStringLiteral("5260250274"), firm)) {
        InitCompany(firm, TCompanyKind::ckBusiness);
        firm.ShortName = AShortName;
        firm.Name = AShortName + QStringLiteral(" sp. z o.o.");
        firm.Nip = QStringLiteral("5260250274");
        TSystemSessionScope preparing;
        Companies().Save(firm);
    }
    return firm;
}

void TSqlServerTest::StartRolledBack()
{
    FConnection->StartTransaction();
}
