#pragma once
// Shared pieces of the ledger core tests: a database with the ledger's tables and the text of an error.

#include "db/testing/TestDatabase.h"
#include "ledger/core/uKrRepository.h"

#include <functional>

// The Polish message of what AAction raised; empty when it raised nothing.
QString KrErrorOf(const std::function<void()>& AAction);

class KrDatabaseTest : public ::testing::Test {
protected:
    // Registered before the database is built, so the fixture's migration creates the ledger tables.
    bool FRegistered = RegisterKrMigrations();
    TTestDatabase Db;
    TCompanyRepository Companies{&Db.Connection()};
    TKrRepository Repo{&Db.Connection(), &Companies};

    qint64 Count(const QString& ASql);
};
