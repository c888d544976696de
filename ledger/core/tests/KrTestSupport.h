#pragma once
// Shared pieces of the ledger core tests: a database with the ledger's tables and the text of an error.

#include "db/testing/FixedSessionUser.h"
#include "db/testing/TestDatabase.h"
#include "ledger/core/uKrRepository.h"

#include <functional>

class KrDatabaseTest : public ::testing::Test {
protected:
    TSignedInAdmin SignedIn; // first, so the fixture's own writes pass the rights checks
    // Registered before the database is built, so the fixture's migration creates the ledger tables.
    bool FRegistered = RegisterKrMigrations();
    TTestDatabase Db;
    TCompanyRepository Companies{&Db.Connection()};
    TKrRepository Repo{&Db.Connection(), &Companies};

    qint64 Count(const QString& ASql);
    // A company kept in books (with a NIP) and a year of it created through the repository.
    qint32 AddBooksCompany(const QString& AShortName = QStringLiteral("Alfa"), const QString& ANip = QStringLiteral("5260250274"));
    TKrYear AddYear(qint32 ACompanyId, TDateTime AFrom, TDateTime ATo, TKrUnitType AUnitType = kutSmall);
    // A level-1 account saved through the repository.
    TKrAccount AddAccount(qint32 AYearId, const QString& ANumber, TKrAccountKind AKind = kakAsset,
                          TKrDictionaryKind ADictionary = kdkNone);
};
