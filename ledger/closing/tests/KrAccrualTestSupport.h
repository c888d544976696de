#pragma once
// A temporary book for the accrual tests: one company in books, its fiscal year 2025 with the standard
// journals and the accounts the accruals use (costs 409 deductible, revenue 700 taxable, prepayments
// 640/641, accrued costs 840, deferred revenue 845/846, bank 130).

#include "ledger/core/testing/KrBooksTestBase.h"
#include "ledger/closing/uKrAccrualRepository.h"
#include "ledger/core/uKrAccess.h"
#include "platform/rtl/Format.h"
#include "platform/testing/MessageOf.h"

#include <QString>

Currency KrAcrAmount(const char* AText);

class KrAccrualStoreTest : public KrBooksTestBase {
protected:
    KrAccrualStoreTest() : KrBooksTestBase(RegisterKrAccrualModule()) {}

    TKrAccrualRepository Accruals{&Journals};
    TKrYear Year;

    void SetUp() override;
    void TearDown() override;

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
