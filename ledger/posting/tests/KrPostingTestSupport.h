#pragma once
// A temporary database with the books, the journal and the scheme tables, one company kept in books and
// its fiscal year 2025 with the trade chart of accounts.

#include "db/testing/FixedSessionUser.h"
#include "db/testing/TestDatabase.h"
#include "ledger/core/uKrJournalRepository.h"
#include "ledger/posting/uKrSchemeRepository.h"

#include <functional>

Currency PtAmount(const char* AText);

class KrPostingDatabaseTest : public ::testing::Test {
protected:
    TSignedInAdmin SignedIn; // first, so the fixture's own writes pass the rights checks
    KrPostingDatabaseTest();
    void TearDown() override;

    qint64 Count(const QString& ASql);
    // A company kept in books ("Alfa" is the fixture's own); answers its id.
    qint32 AddCompany(const QString& AShortName, const QString& ANip);
    // A fiscal year with the trade chart, of the fixture's company unless another is named.
    TKrYear AddYear(TDateTime AFrom, TDateTime ATo, qint32 ACompanyId = 0);
    // "Wn 201-00001 1230.00" per entry, in entry order.
    static QStringList EntriesOf(const TKrDocument& ADocument);

    // Registered before the database is built, so the fixture's migration creates the tables.
    bool FRegistered = RegisterKrJournalMigrations() && RegisterKrSchemeMigrations();
    TTestDatabase Db;
    TCompanyRepository Companies{&Db.Connection()};
    TKrRepository Books{&Db.Connection(), &Companies};
    TKrJournalRepository Journal{&Books};
    TKrSchemeRepository Schemes{&Books};
    qint32 Company = 0;
    TKrYear Year;
};
