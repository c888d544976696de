#pragma once
// A temporary book for the closing tests: one company kept in books, its fiscal year 2025 with costs by
// nature, the standard journals and the closing chart (bank 130, settlements 201, revenue 700, costs 401,
// group 4 and 5 accounts, result 860, tax 870 and 220, retained result 820, capital 802, dividends 249).

#include "ledger/core/testing/KrBooksTestBase.h"
#include "ledger/closing/uKrYearClosingRepository.h"
#include "platform/testing/MessageOf.h"

#include <QString>

Currency KrClAmount(const char* AText);

class KrClosingTest : public KrBooksTestBase {
protected:
    KrClosingTest() : KrBooksTestBase(RegisterKrClosingModule()) {}

    TKrYearClosingRepository Closing{&Journals};
    TKrYear Year;

    void SetUp() override;
    void TearDown() override;

    TKrAccount AddAccount(qint32 AYearId, const QString& ANumber, TKrAccountKind AKind, bool ASettlement = false,
                          const QString& ACurrency = {});
    // An approved document of the general journal debiting one account and crediting another.
    qint32 Post(qint32 AYearId, TDateTime ADate, const QString& ADebit, const QString& ACredit, const char* AAmount);
    void CloseMonths(qint32 AYearId);
    // Steps 3 to 6.
    void ConfirmAll(qint32 AYearId);
    // The fixture's year closed up to the tax transfer, with AIncomeTax booked.
    void RunSteps(const char* AIncomeTax);
    TKrYear NextYear();
    // The side and amount of each entry on the account: "D 700.00", "C 1000.00".
    static QStringList EntriesOn(const TKrDocument& ADocument, const QString& AAccount);
};
