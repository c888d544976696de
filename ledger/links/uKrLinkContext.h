#pragma once
// The books of account of the running session: the ledger repositories over the program's connection,
// the current company and user, the program clock, and the document sources built for the company's
// settings (kept until the company or the settings change).

#include "db/uCompany.h"
#include "ledger/cit/uKrCitRepository.h"
#include "ledger/closing/uKrAccrualRepository.h"
#include "ledger/closing/uKrYearClosingRepository.h"
#include "ledger/statements/uKrJpk.h"
#include "ledger/statements/uKrJpkRepository.h"
#include "ledger/statements/uKrJpkSt.h"
#include "ledger/statements/uKrJpkStRepository.h"
#include "ledger/statements/uKrStatementRepository.h"
#include "ledger/core/uKrAccess.h"
#include "ledger/core/uKrFxValuationRepository.h"
#include "ledger/core/uKrJournalRepository.h"
#include "ledger/core/uKrJpkParties.h"
#include "ledger/core/uKrPendingSends.h"
#include "ledger/core/uKrPolicyRepository.h"
#include "ledger/core/uKrRepository.h"
#include "ledger/core/uKrSettlementRepository.h"
#include "ledger/core/uKrSubmission.h"
#include "ledger/posting/uKrSchemeRepository.h"
#include "ledger/posting/uKrSourceSettings.h"
#include "ledger/posting/uKrSources.h"
#include "users/uUsers.h"

#include <functional>
#include <memory>

class TFixedAssetRepository;
class TFixedAssetBalanceRepository;
class IKrPostingStore;

class TKrBooksContext;
class TExchangeRateService;
class TXmlSchemaRepository;
class TTransferService;
class TPayrollRepository;
class TCivilContractRepository;
class TProductRepository;
class IKrCitTaxPosting;
class IKrCitTransferTarget;

// What the shell hands to the books: the connection and the company register are required.
struct TKrProgramData {
    TDbConnection* Connection = nullptr;
    TCompanyRepository* Companies = nullptr;
    QString ProgramTitle;
    // The program clock; empty means the system date.
    std::function<TDateTime()> Today;
    // The program's exchange rates (not owned); none leaves the rate windows closed.
    TExchangeRateService* ExchangeRates = nullptr;
    // The document sources' rate look-up when the company's settings have none; empty: the stored NBP rates.
    TKrRateLookup Rates = {};
    // The ledger's sending service; empty: the gateways' own, made on first use.
    std::shared_ptr<IKrSubmission> Submission = {};
    // The program's schema store (not owned); none leaves the CIT-8 check on the built-in schemas.
    TXmlSchemaRepository* Schemas = nullptr;
    // The program's transfer service (not owned); none leaves the CIT advances without their transfer.
    TTransferService* Transfers = nullptr;
    // The session's payroll and civil-contract stores (not owned); none leaves their sources and schemes out.
    TPayrollRepository* Payroll = nullptr;
    TCivilContractRepository* Contracts = nullptr;
    // The session's stock store (not owned); none leaves the stock source and schemes out.
    TProductRepository* Products = nullptr;
};

// Fills the registry with the document sources and dictionaries of the modules for the company's settings.
using TKrSourceRegistryBuilder =
    std::function<void(TKrBooksContext& AContext, const TKrCompanySourceSettings& ASettings, TKrSourceRegistry& ARegistry)>;

// A procedure a module runs with every books context: its link when the context is made, its unlink when
// the context goes.
using TKrContextExtensionProc = std::function<void(TKrBooksContext& AContext)>;

class TKrBooksContext {
public:
    struct TExtension {
        QString Name;
        TKrContextExtensionProc Link;
        TKrContextExtensionProc Unlink;
    };

    // Modules above the books join every context from now on: ALink runs at the end of each context's
    // linking, in registration order, AUnlink in reverse at the start of its unlinking. A blank name raises
    // EArgumentException; a name registered again is removed and appended. Names are trimmed and compared
    // ignoring case. Registration itself calls nothing.
    static void RegisterExtension(const QString& AName, TKrContextExtensionProc ALink, TKrContextExtensionProc AUnlink);
    static void UnregisterExtension(const QString& AName);
    static bool HasExtension(const QString& AName);
    // SQL Server and SQLite, as every module of the program; false without a connection.
    static bool IsSupportedConnection(const TDbConnection* AConnection);
    static QString UnsupportedText(const QString& AProgramTitle, const QString& AProvider);

    // Raises EArgumentNilException without a connection or a company register (neither is owned).
    explicit TKrBooksContext(const TKrProgramData& AData);
    ~TKrBooksContext();
    TKrBooksContext(const TKrBooksContext&) = delete;
    TKrBooksContext& operator=(const TKrBooksContext&) = delete;

    const TKrProgramData& Data() const { return FData; }
    const TCompany& Company() const { return FCompany; }
    const TUser& User() const { return FUser; }
    TKrRepository& Books() const { return *FBooks; }
    TKrJournalRepository& Journals() const { return *FJournals; }
    TKrSettlementRepository& Settlements() const { return *FSettlements; }
    // The currency valuation over the settlements; the CIT reads its FX differences.
    TKrFxValuationRepository& Valuations() const { return *FValuations; }
    TKrSchemeRepository& Schemes() const { return *FSchemes; }
    TKrYearClosingRepository& Closing() const { return *FClosing; }
    // The accruals over the journals; the accrual windows and the CIT read them.
    TKrAccrualRepository& Accruals() const { return *FAccruals; }
    // The register over the books' company data, so that its transition date is the books' start whatever
    // was registered when the context was made.
    TFixedAssetRepository& FixedAssets() const { return *FFixedAssets; }
    TFixedAssetBalanceRepository& FixedAssetBalance() const { return *FFixedAssetBalance; }
    // The CIT store over the books; the CIT windows work on it.
    TKrCitRepository& CitStore() const { return *FCitStore; }
    // A new posting of CIT advances over the journals; a new tax-transfer target, or none without the
    // program's transfer service.
    std::shared_ptr<IKrCitTaxPosting> CitPosting() const;
    std::shared_ptr<IKrCitTransferTarget> CitTransfer() const;
    // The financial statements over the books and the journals' turnovers, with the CIT's tax while linked.
    TKrStatementRepository& Statements() const { return *FStatements; }
    TKrSourceSettingsRepository& Settings() const { return *FSettings; }
    // The JPK_KR_PD files over the books; the JPK windows work on it, the receipts monitor through Jpk().
    TKrJpkRepository& JpkStore() const { return *FJpkStore; }
    std::shared_ptr<TKrJpkRepository> SharedJpkStore() const { return FJpkStore; }
    // The JPK_ST_KR files over the books; the receipts monitor reads them through JpkSt().
    TKrJpkStRepository& JpkStStore() const { return *FJpkStStore; }
    std::shared_ptr<TKrJpkStRepository> SharedJpkStStore() const { return FJpkStStore; }
    // The accounting-policy documentation over the books.
    TKrPolicyRepository& Policies() const { return *FPolicies; }
    // The program's description for the policy texts and printout, with the program title of the data.
    TKrPolicySystemInfo PolicySystem() const;
    // A new posting store over the journals, reversing with red storno.
    std::shared_ptr<IKrPostingStore> PostingStore() const;

    // The tables of the books, the journals, the settlements, the schemes, the CIT, the year closing, the
    // statements, the JPK files, the policy documentation, the accruals and the source settings.
    void CreateSchema();

    // Another company drops the document sources built for the previous one.
    void SetCompany(const TCompany& ACompany);
    void SetUser(const TUser& AUser);

    // The program clock's day (the system date without one), without the time.
    TDateTime Today() const;
    bool IsConnected() const;
    bool HasCompany() const { return FCompany.Id != 0; }
    // A company is chosen, the connection is up and the books' tables exist.
    bool CanReadBooks();
    // The company has a fiscal year containing the day (0: today).
    bool HasBooksYear(TDateTime ADate = 0);
    // The fiscal year containing the day (0: today), else the company's last one; False with an empty year
    // when there is none or the books cannot be read.
    bool CurrentYear(TKrYear& AYear, TDateTime ADate = 0);
    // "Brak połączenia…" or "Wybierz firmę…" when the books cannot be used now.
    bool CheckAvailable(QString& AMessage) const;

    // Rights of the current user; nobody signed in has none.
    TKrAccess BooksAccess() const;
    // The user's rights to the CIT and JPK functions.
    TKrClosingAccess ClosingAccess() const;
    TKrAccrualAccess AccrualAccess() const;
    TKrCitAccess CitAccess() const;
    TKrJpkAccess JpkAccess() const;
    bool HasPermission(const QString& AFunctionCode, TUserPermission APermission) const;

    // The current company's stored source settings, or the defaults without a company or a stored row.
    TKrCompanySourceSettings SourceSettings();
    // The document sources and the analytic dictionary of the current company, built on first use.
    TKrDocumentSources DocumentSources();
    std::shared_ptr<IKrDictionary> Dictionary();
    // A journal repository of a window: an opening balance it refuses on a dictionary account names the
    // analytic accounts of the dictionary as it is now.
    std::unique_ptr<TKrJournalRepository> NewJournals();
    // The settings or the modules changed: the next use builds the sources again.
    void SourcesChanged();
    // The company's contractors as the ledger's JPK files name them.
    std::shared_ptr<IKrJpkParties> JpkParties() const;
    // The rows of the JPK_ST_KR file over the context's register and balance plans; none while the database
    // holds no fixed-asset register, so the file's check names the missing register.
    std::shared_ptr<IKrJpkAssetSource> JpkAssetSource() const;
    // The sending service of the program data, else one over the gateways with the company register,
    // kept for the context's life.
    IKrSubmission& Submission();
    // The same service, for work that outlives a call (a background status question).
    std::shared_ptr<IKrSubmission> SharedSubmission();

    // The stores of the CIT-8 returns and of the JPK_KR_PD and JPK_ST_KR files: the context's own unless a
    // test set another.
    IKrCitReturnStore* Cit() const { return FCit.get(); }
    IKrJpkFileStore* Jpk() const { return FJpk.get(); }
    IKrJpkFileStore* JpkSt() const { return FJpkSt.get(); }
    void SetCit(std::shared_ptr<IKrCitReturnStore> AStore) { FCit = std::move(AStore); }
    void SetJpk(std::shared_ptr<IKrJpkFileStore> AStore) { FJpk = std::move(AStore); }
    void SetJpkSt(std::shared_ptr<IKrJpkFileStore> AStore) { FJpkSt = std::move(AStore); }
    // In place of the modules' sources (TKrLinkSources::BuildRegistry); empty: a registry without sources.
    void SetSourceRegistryBuilder(TKrSourceRegistryBuilder ABuilder);

private:
    TKrSourceRegistry& Registry();
    void LinkModules();
    void UnlinkModules();

    TKrProgramData FData;
    TCompany FCompany;
    TUser FUser;
    std::unique_ptr<TKrRepository> FBooks;
    std::unique_ptr<TKrJournalRepository> FJournals;
    std::unique_ptr<TKrSettlementRepository> FSettlements;
    std::unique_ptr<TKrFxValuationRepository> FValuations;
    std::unique_ptr<TKrSchemeRepository> FSchemes;
    std::unique_ptr<TKrYearClosingRepository> FClosing;
    std::unique_ptr<TKrAccrualRepository> FAccruals;
    std::unique_ptr<TKrStatementRepository> FStatements;
    std::shared_ptr<TKrJpkRepository> FJpkStore;
    std::shared_ptr<TKrJpkStRepository> FJpkStStore;
    std::unique_ptr<TKrPolicyRepository> FPolicies;
    std::shared_ptr<TKrCitRepository> FCitStore;
    std::unique_ptr<TFixedAssetRepository> FFixedAssets;
    std::unique_ptr<TFixedAssetBalanceRepository> FFixedAssetBalance;
    std::unique_ptr<TKrSourceSettingsRepository> FSettings;
    bool FOwnBuilder = false;
    TKrSourceRegistryBuilder FRegistryBuilder;
    std::unique_ptr<TKrSourceRegistry> FRegistry;
    std::shared_ptr<IKrSubmission> FSubmission;
    std::shared_ptr<IKrCitReturnStore> FCit;
    std::shared_ptr<IKrJpkFileStore> FJpk;
    std::shared_ptr<IKrJpkFileStore> FJpkSt;
};
