#pragma once
// A temporary SQLite database with every registered migration run, for tests of any library above db.
//
//   class MyRepositoryTest : public TTestDatabaseTest {};
//   TEST_F(MyRepositoryTest, Saves) { TMyRepository r(&Db.Connection()); ... }
//
// The db library's own modules (Log, Firmy, ParametryProgramu) are always registered; a library's own
// module is migrated when its registering unit is linked into the test (or its Register... function is
// called before the fixture is built). The file lives in a private temporary folder removed afterwards.

#include "platform/data/DbConnection.h"
#include "platform/testing/TempDir.h"

#include <QString>
#include <gtest/gtest.h>
#include <memory>

class TTestDatabase {
public:
    // Raises EDbMigration with the migrator's message when a step fails.
    TTestDatabase();
    ~TTestDatabase();

    TDbConnection& Connection() { return *FConnection; }
    const QString& FileName() const { return FFileName; }
    // Another connection to the same file (another workstation, a worker thread).
    std::unique_ptr<TDbConnection> OpenConnection() const;
    // A company saved through the register, for rows that need an id_firma.
    int AddCompany(const QString& AShortName = QStringLiteral("Firma testowa"), const QString& ANip = QStringLiteral("5260250274"));

private:
    TTempDir FDir;
    QString FFileName;
    std::unique_ptr<TDbConnection> FConnection;
};

class TTestDatabaseTest : public ::testing::Test {
protected:
    TTestDatabase Db;
};
