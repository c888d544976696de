#pragma once
// Base of the tests of the SQL Server branches, with the set-up each of them repeated: they run only where
// QEV_TEST_MSSQL_DSN names an ODBC data source (and skip elsewhere), signed in as an administrator, and what
// they write after StartRolledBack() is rolled back when the test ends, so the server keeps no rows of it.

#include "db/testing/FixedSessionUser.h"
#include "db/uCompany.h"
#include "db/uCompanyRepository.h"
#include "platform/data/DbConnection.h"

#include <QString>
#include <gtest/gtest.h>
#include <memory>

class TSqlServerTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    TDbConnection& Connection() const { return *FConnection; }
    TDbConnection* ConnectionPtr() const { return FConnection.get(); }
    TCompanyRepository& Companies();
    // The tests' company (NIP 5260250274), saved under AShortName by the first test that asks for it.
    TCompany TestCompany(const QString& AShortName);
    void StartRolledBack();

private:
    std::unique_ptr<TDbConnection> FConnection;
    std::unique_ptr<TSignedInAdmin> FAdmin;
    std::unique_ptr<TCompanyRepository> FCompanies;
};
