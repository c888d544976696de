#pragma once
// The white-list control of statement expenses: a payment above 15 000 zł to an account not on the VAT
// taxpayers' list of the day of the transfer is not a cost unless a ZAW-NR notice is filed within 7 days.
// The checker values each expense in złoty, finds the recipient's NIP, asks the stored flat file and then
// the online VAT list, and stores the outcome on the operation. It only informs: amounts, settlements and
// costs stay as they are.

#include "contractors/register/uContractorCheckHistory.h"
#include "finance/statements/uBankStatementRepository.h"
#include "ui/print/uPrintDocument.h"

#include <QHash>
#include <QPair>
#include <QString>
#include <functional>
#include <memory>

class TContractorRepository;
class TOnlineRegistryService;
class TPurchaseRepository;
class TWhiteListService;
struct TCompany;

struct TBankWhiteListRun {
    int Checked = 0;
    int Listed = 0;
    int NotListed = 0;
    int NotActive = 0;
    int Unchecked = 0;
    QString Errors;
};

struct TBankZawNrPayer {
    QString Name;
    QString Nip;
    QString TaxOffice;
};

// Everything runs on the caller's (main) thread; the collaborators are not owned.
class TBankWhiteListChecker {
public:
    struct TPending {
        int Index = 0;
        TBankWhiteListInfo Info;
        QString Account;
        int ContractorId = 0;
        QString Name;
        TContractorCheckSource Source = TContractorCheckSource::ccsWhiteListFile;
        TVatStatus VatStatus = TVatStatus::vsNotChecked;
        bool NoRate = false;
        QString FileNote;
    };

    // Without a statement store raises EArgumentNilException.
    TBankWhiteListChecker(TBankStatementRepository* AStatements, TPurchaseRepository* APurchases, TContractorRepository* AContractors);
    ~TBankWhiteListChecker();
    TBankWhiteListChecker(const TBankWhiteListChecker&) = delete;
    TBankWhiteListChecker& operator=(const TBankWhiteListChecker&) = delete;

    TWhiteListService* WhiteList() const { return FWhiteList; }
    void SetWhiteList(TWhiteListService* AService) { FWhiteList = AService; }
    TOnlineRegistryService* Registry() const { return FRegistry; }
    void SetRegistry(TOnlineRegistryService* ARegistry) { FRegistry = ARegistry; }
    TContractorCheckHistory* History() const { return FHistory; }
    void SetHistory(TContractorCheckHistory* AHistory) { FHistory = AHistory; }
    // A negative result means no rate.
    const TPlnAmountFunc& PlnAmount() const { return FPlnAmount; }
    void SetPlnAmount(TPlnAmountFunc AFunc) { FPlnAmount = std::move(AFunc); }
    const std::function<TDateTime()>& Clock() const { return FClock; }
    void SetClock(std::function<TDateTime()> AClock) { FClock = std::move(AClock); }

    static bool IsExpense(const TStoredBankOperation& AItem);
    static bool NeedsAttention(const TStoredBankOperation& AItem);

    // The items are only read; the outcomes go to the statement store.
    TBankWhiteListRun Check(const TStoredBankOperations& AItems, const QString& AUser, bool AOnlyPending);

    // -1 when there is no rate.
    Currency PlnValue(const QString& ACurrency, TDateTime ADate, Currency AAmount) const;
    // The value in złoty of what the operation pays for (the whole invoice when it is larger); ANip gets the
    // supplier's NIP of a Polish purchase invoice.
    Currency TransactionValue(const TStoredBankOperation& AItem, bool& AKnown, QString& ANip);
    // (contractor id, NIP) of the registered owner of the account; (0, "") when none.
    QPair<int, QString> AccountOwner(const QString& AAccount);

private:
    QString FindTaxId(const TStoredBankOperation& AItem, const QString& AInvoiceNip, TPending& APending);
    void CheckFlatFile(const TStoredBankOperation& AItem, TPending& APending);
    void CheckOnline(const TStoredBankOperations& AItems, std::vector<TPending>& APending, TDateTime ANow);
    void RecordHistory(const TStoredBankOperation& AItem, const TPending& APending, QStringList& AErrors);

    TBankStatementRepository* FStatements;
    TPurchaseRepository* FPurchases;
    TContractorRepository* FContractors;
    TWhiteListService* FWhiteList = nullptr;
    TOnlineRegistryService* FRegistry = nullptr;
    TContractorCheckHistory* FHistory = nullptr;
    TPlnAmountFunc FPlnAmount;
    std::function<TDateTime()> FClock;
    std::unique_ptr<QHash<QString, QPair<int, QString>>> FAccountOwners;
};

QString BankWhiteListRunText(const TBankWhiteListRun& ARun);
QString BankWhiteListColumnText(const TStoredBankOperation& AItem, TDateTime AToday);
// Whether the company keeps books of account on a day; then the cost rule cited is the CIT act's, else the PIT act's.
using TBankBooksRule = std::function<bool(TDateTime ADay)>;
QString BankWhiteListHintText(const TStoredBankOperation& AItem, TDateTime AToday, bool ABooks = false);
// One sentence on the statement payments of one purchase document; empty when there is nothing to say.
QString BankPaymentsWhiteListText(const TStoredBankOperations& AItems, TDateTime AToday, const TBankBooksRule& AKeepsBooks = {});
// Never fails: without the VAT settings the tax office stays empty (logged).
TBankZawNrPayer LoadBankZawNrPayer(TDbConnection* AConnection, const TCompany& ACompany, TDateTime ADate);
TPrintDocument BuildZawNrDocument(const TStoredBankOperation& AItem, const TBankZawNrPayer& APayer, bool ABooks = false);
