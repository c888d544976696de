#pragma once
// A temporary book for the accrual tests: one company in books, its fiscal year 2025 with the standard
// journals and the accounts the accruals use (costs 409 deductible, revenue 700 taxable, prepayments
// 640/641, accrued costs 840, deferred revenue 845/846, bank 130).

#include "db/testing/FixedSessionUser.h"
#include "db/testing/TestDatabase.h"
#include "ledger/closing/uKrAccrualRepository.h"
#include "ledger/core/uKrAccess.h"
#include "platform/rtl/Format.h"
#include "platform/testing/MessageOf.h"

#include <QString>

Currency KrAcrAmount(const char* AText);

class KrAccrualStoreTest : public ::testing::Test {
protected:
    TSignedInAdmin SignedIn; // first, so the fixture's own writes pass the rights checks
    bool FRegistered = RegisterKrAccrualModule();
    TTestDatabase Db;
    TCompanyRepository Companies{&Db.Connection()};
    TKrRepository Repo{&Db.Connection(), &Companies};
    TKrJournalRepository Journals{&Repo};
    TKrAccrualRepository Accruals{&Journals};
    qint32 Firm = 0;
    TKrYear Year;

    void SetUp() override;
    void TearDown() override;

    qint64 Count(const QString& ASql);
    TKrAccount AddAccount(qint32 AYearId, const QString& ANumber, TKrAccountKind AKind, TKrTaxCategory ATax = ktcNone);
    // The year after AYear with the same chart.
    TKrYear AddYear(int AYear, bool AWithChart = true);
    // A saved accrual of the kind with its default accounts.
    TKrAccrual AddAccrual(const QString& AName, const char* AAmount, TDateTime AFrom, TDateTime ATo,
                          TKrAccrualKind AKind = kmkPrepaidCost, const QString& ACounter = QStringLiteral("409"),
                          TKrAccrualMethod AMethod = kmmMonthly);
    TKrPeriod Month(qint32 AYearId, int ANumber);
    // "D 409 33.33" per entry, in order.
    static QStringList EntriesOf(const TKrDocument& ADocument);
};
