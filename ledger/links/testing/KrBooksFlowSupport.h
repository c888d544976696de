#pragma once
// A temporary company database with the books, invoices, contractors and purchases, an administrator
// signed in and told to the books context, and the books of 2026 set up; contractors "Alfa" and "Beta".

#include "ledger/links/testing/KrLinkTestSupport.h"

#include "contractors/register/uContractorRepository.h"
#include "finance/statements/uBankStatement.h"
#include "invoices/storage/uInvoiceRepository.h"
#include "purchases/storage/uPurchaseRepository.h"

Currency KrMoney(const char* AText);
// The turnover of an account number in a list; an empty one when the account has none.
TKrTurnover KrTurnoverOf(const TKrTurnovers& ATurnovers, const QString& ANumber);

class KrBooksFlowTest : public ::testing::Test {
protected:
    KrBooksFlowTest();
    ~KrBooksFlowTest() override;

    qint64 Count(const QString& ASql);
    int SavedContractor(const QString& AShortName, const QString& ANip);
    // Issued through the invoice register: one 23 % line; a sale date of 0 is the issue date.
    TInvoice IssuedInvoice(TDateTime AIssue, int AContractor, const QString& AName, const QString& AUnit, const char* ANet,
                           TDateTime ASale = 0);
    // Saved "do sprawdzenia": one cost line of another kind at 23 %.
    TPurchaseInvoice PurchaseToCheck(TDateTime AIssue, TDateTime AReceipt, int AContractor, const QString& AName, const char* ANet,
                                     const char* AVat);
    TKrTurnovers MarchTurnovers();
    // A monthly VAT payer from 2026 (tax office 1471), with last year's data.
    void SaveVatSettings();
    // Saves the firm's current account (its id in AAccountId when asked) and gives its statement "3/2026",
    // still without operations.
    TBankStatement MarchBankStatement(int* AAccountId = nullptr);
    // One operation of that statement; the key is 64 times AKey, so each operation of a test needs its own.
    static TBankOperation BankOperation(TDateTime ADate, const char* AAmount, const QString& ATitle, char AKey,
                                        const QString& ACounterparty = {});

    TSignedInAdmin SignedIn;
    TFakeClock Clock{QDateTime(QDate(2026, 3, 20), QTime(10, 0))};
    bool FRegistered;
    TTestDatabase Db;
    TCompanyRepository Companies{&Db.Connection()};
    TKrBooksContext Context{TKrProgramData{&Db.Connection(), &Companies, QStringLiteral("Ardeno"), {}}};
    TCompany Firm;
    TUser Admin;
    TKrYear Year;
    std::unique_ptr<TInvoiceRepository> Invoices;
    std::unique_ptr<TPurchaseRepository> Purchases;
    std::unique_ptr<TContractorRepository> Contractors;
};
