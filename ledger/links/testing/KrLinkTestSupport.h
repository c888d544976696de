#pragma once
// A temporary database with the books, scheme and source-settings tables, one company kept in books and
// the session's books context over it; today is 15.03.2025.

#include "db/testing/FixedSessionUser.h"
#include "db/testing/TestDatabase.h"
#include "ledger/closing/uKrAccrual.h"
#include "ledger/links/uKrLinkContext.h"
#include "platform/testing/FakeClock.h"
#include "platform/testing/QtPrinters.h"

#include <functional>

// The first column of the first row of ASql.
qint64 KrLinkCount(TDbConnection& AConnection, const QString& ASql);

// A user with the given rights to KR_ACCOUNTS.
TUser KrLinkUser(TUserPermissions AAccounts);

// A prepaid cost over the months from AFrom to ATo, settled to ACounter against 640, its schedule generated.
TKrAccrual KrLinkPrepaidCost(qint32 ACompanyId, const QString& AName, const char* ACounter, int AAmount, TDateTime AFrom, TDateTime ATo);

class KrLinkTest : public ::testing::Test {
protected:
    TSignedInAdmin SignedIn; // first, so the fixture's own writes pass the rights checks
    KrLinkTest();

    qint64 Count(const QString& ASql);
    TKrYear AddYear(TDateTime AFrom, TDateTime ATo);

    TFakeClock Clock{QDateTime(QDate(2025, 3, 15), QTime(14, 30))};
    // Registered before the database is built, so the fixture's migration creates the tables.
    bool FRegistered = RegisterKrMigrations() && RegisterKrSchemeMigrations() && RegisterKrSourceSettingsMigrations();
    TTestDatabase Db;
    TCompanyRepository Companies{&Db.Connection()};
    TKrBooksContext Context{TKrProgramData{&Db.Connection(), &Companies, QStringLiteral("Ardeno"), {}}};
    TCompany Firm;
};
