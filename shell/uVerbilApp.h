#pragma once
// The spine of a program run: the session record that holds every long-lived object of the run, the
// start-up driver that fills it until a user is signed in with a company, the preparation of the database
// and the wiring of the modules, and CloseSession, which frees the record in a fixed order.
//
// The record is copied (the main window and the module hubs keep copies), so its objects are held by
// shared pointers; the program's one global record is the owner that CloseSession empties. Objects of the
// modules built above the shell are declared here only; each module creates them through the
// registration points below, which it fills when it is built. A point that nobody filled leaves its
// module absent: no object, no step, nothing reported as done.

#include "db/uCompany.h"
#include "db/uDbConnectionConfig.h"
#include "users/uAppStartup.h"
#include "users/uUsers.h"

#include <QString>
#include <functional>
#include <memory>

class TdmDatabase;
class TUserRepository;
class TProgramParameters;
class TCompanyRepository;
class TUserSessionLock;
class TDbMigrator;
class QWidget;
// Objects of modules above the shell.
class TXmlSchemaRepository;
class TXmlSchemaUpdater;
class TExchangeRateRepository;
class TExchangeRateService;
class TOnlineRegistryService;
class TIndicatorRepository;
class TIndicatorService;
class TWhiteListRepository;
class TWhiteListService;
class TTransferRepository;
class TTransferService;
class TProductRepository;
class TPayrollRepository;
class TPayerSendRepository;
class TKrBooksContext;

inline const QString VerbilProgramTitle = QStringLiteral("Ardeno");
inline const QString VerbilProgramKey = QStringLiteral("QEV_VERBIL");
inline const QString VerbilRegistryKey = QStringLiteral("Verbil");
inline const QString VerbilAdminLogin = QStringLiteral("Admin");
inline const QString SolvikConnectionName = QStringLiteral("Solvik");

struct TVerbilSession {
    std::shared_ptr<TdmDatabase> Database;
    std::shared_ptr<TUserRepository> Users;
    std::shared_ptr<TProgramParameters> Parameters;
    TDbConnectionParams ConnectionParams;
    std::shared_ptr<TXmlSchemaRepository> Schemas;
    std::shared_ptr<TXmlSchemaUpdater> SchemaUpdater;
    std::shared_ptr<TExchangeRateRepository> ExchangeRateRepository;
    std::shared_ptr<TExchangeRateService> ExchangeRates;
    std::shared_ptr<TOnlineRegistryService> OnlineRegistry;
    std::shared_ptr<TIndicatorRepository> IndicatorRepository;
    std::shared_ptr<TIndicatorService> Indicators;
    std::shared_ptr<TWhiteListRepository> WhiteListRepository;
    std::shared_ptr<TWhiteListService> WhiteList;
    std::shared_ptr<TTransferRepository> TransferRepository;
    std::shared_ptr<TTransferService> Transfers;
    std::shared_ptr<TProductRepository> Products;
    std::shared_ptr<TPayrollRepository> Payroll;
    std::shared_ptr<TPayerSendRepository> PayerSends;
    std::shared_ptr<TKrBooksContext> Books;
    std::shared_ptr<TdmDatabase> StationDatabase;
    std::shared_ptr<TUserSessionLock> UserLock;
    std::shared_ptr<TCompanyRepository> Companies;
    TCompany Company;
    TUser User;
    QString ConfigFileName;
    QString ConnectionName;
    QString ConnectionInfo;
};

// The program's one session record, and the request to start the program again after it closes.
TVerbilSession& VerbilSession();
bool& RestartRequested();

// Registration points of the modules above the shell. Each is filled by its module when it is built;
// the steps of the shell call only what is filled. A hook that fails raises Exception with its message.
struct TVerbilModuleHooks {
    // Program functions, in the order of registration.
    std::function<void()> RegisterLedgerFunctions;        // KR_* codes under "Księgi rachunkowe", SETTLEMENTS, EXCHANGE_RATES
    std::function<void()> RegisterCashDeskFunction;       // CASH under "Rozliczenia"
    std::function<void()> RegisterDocumentArchiveFunction; // DOCUMENTS under "Zakupy"
    std::function<void()> RegisterStockFunctions;         // the stock function under "Kartoteki"
    std::function<void()> RegisterPayrollFunctions;       // under "Pelvan i płace", records under "Kartoteki"
    // Migration steps of the modules (called before the migrator runs) and the payroll's deferred modules.
    std::vector<std::function<void()>> RegisterMigrations;
    std::function<void(TDbMigrator&)> DeferPayrollModules;
    // Database preparation, in the order of the steps.
    std::function<int(TVerbilSession&)> PrepareSchemas;          // fills Schemas; the number of built-in schemas stored
    std::function<void(TVerbilSession&)> LogTaxOfficeList;       // names the source of the tax-office list
    std::function<void(TVerbilSession&)> SetJpkSchemaStores;     // hands Schemas to the JPK_MAG and JPK_FA builders
    std::function<void(TVerbilSession&)> ClearJpkSchemaStores;   // takes them back where they still point to Schemas
    std::function<void(TVerbilSession&)> PrepareExchangeRates;   // ExchangeRateRepository, ExchangeRates
    std::function<void(TVerbilSession&)> PrepareIndicators;      // IndicatorRepository, Indicators
    std::function<void(TVerbilSession&)> PrepareWhiteList;       // WhiteListRepository, WhiteList
    std::function<void(TVerbilSession&)> PrepareTransfers;       // TransferRepository, Transfers
    std::function<void(TVerbilSession&)> PrepareOnlineRegistry;  // OnlineRegistry
    std::function<void(TVerbilSession&)> EnsureBuiltInTransferFormats;
    std::function<bool(TVerbilSession&, QString&)> StockPrepareSession; // Products
    std::function<void(TVerbilSession&)> StockFinishSession;
    std::function<void(TVerbilSession&)> PayrollLink;            // Payroll, PayerSends
    std::function<void(TVerbilSession&)> PayrollUnlink;
    std::function<void(TVerbilSession&)> CreateBooks;            // Books
    std::function<void(TVerbilSession&)> SyncBooks;              // company and user into Books
    std::function<void(TVerbilSession&)> RegisterLinks;          // ledger links of the modules
    std::function<void(TVerbilSession&)> UnregisterLinks;
    std::function<void(TVerbilSession&)> StartSchemaUpdate;      // fills SchemaUpdater and starts it
    // The current year's missing exchange rates, downloaded in the background once a user has signed in:
    // nothing reaches the network before that.
    std::function<void(TVerbilSession&)> StartExchangeRateSync;
    // Services that record their author, and the statutory values from the catalog.
    std::function<void(TVerbilSession&)> SetServicesUser;
    std::function<void(TVerbilSession&)> UpdateIndicatorsFromCatalog;
    // Backup reminder at start and automatic backup at close (administrators).
    std::function<void(const TVerbilSession&)> RemindDatabaseBackup;
    std::function<void(const TVerbilSession&, bool AIsAdmin)> RunAutoBackupAtClose;
};
TVerbilModuleHooks& VerbilModules();

// Sign-in steps and windows of the start-up, filled by their modules; while Login is not set the program
// starts without a signed-in user and shows an empty main window.
struct TVerbilStartupSteps {
    // Stops what reaches into the database of a closing session (the window-scale hook of the user).
    std::function<void(TVerbilSession&)> Detach;
    std::function<void(TVerbilSession&)> OpenUserLock; // UserLock (and StationDatabase on SQL Server)
    std::function<bool(TVerbilSession&, bool AAdminCreated, TUser& AUser)> Login;
    std::function<void(TVerbilSession&)> BindWindowScale;
    // Company choice: the register, the company (in and out), whether to ask always, the filter.
    std::function<bool(TCompanyRepository&, TCompany&, bool AAlwaysAsk, const std::function<bool(const TCompany&)>&)>
        SelectCompany;
    std::function<void(TVerbilSession&)> ReleaseConnections; // before a restore
    std::function<void()> StopTakeoverWatch;
    // The main window: created after a successful start, given the global record; owned by the caller.
    std::function<std::unique_ptr<QWidget>(TVerbilSession*)> CreateMainWindow;
};
TVerbilStartupSteps& VerbilStartupSteps();

// Session helpers; none raises.
bool SessionConnected(const TVerbilSession& ASession);
bool SessionSignedIn(const TVerbilSession& ASession);
bool SessionHasCompany(const TVerbilSession& ASession);
bool SessionCanEditCompany(const TVerbilSession& ASession);
bool SessionCanUseBooks(const TVerbilSession& ASession);
void SessionSyncBooks(TVerbilSession& ASession);
void ApplySessionCompany(TVerbilSession& ASession);
void BindSessionWindowScale(TVerbilSession& ASession);
void SetServicesUser(TVerbilSession& ASession);
void SessionCompanyInfos(const TVerbilSession& ASession, QList<TUserCompanyInfo>& AInfos);
void OpenSessionUserLock(TVerbilSession& ASession);
void ReleaseSessionConnections(TVerbilSession& ASession);
void StoreConnection(TVerbilSession& ASession, const TDbConnectionParams& AParams);
void UpdateIndicatorsFromCatalog(TVerbilSession& ASession);
void RemindBackup(TVerbilSession& ASession);
void AutoBackupAtClose(TVerbilSession& ASession);
void ClearSession(TVerbilSession& ASession);

// Providers. The books are kept in a SQL Server database; on this system SQLite stands in for it.
bool IsSqlServerProvider(const QString& AProvider);
bool IsProgramDatabaseProvider(const QString& AProvider);
QString SqlServerOnlyMessage(const QString& AProvider);
QString ConnectionText(const TDbConnectionParams& AParams);

bool HasDefaultConnection(const QString& AFileName);
// The same question of a file already read (a file that could not be read counts as having one: the
// connection step reports it).
bool HasDefaultConnection(const TAppStartup::TConnectionFileRead& ARead);
bool SaveDefaultConnection(const QString& AFileName, const TDbConnectionParams& AParams, QString& AError);
bool FindSolvikConnection(TDbConnectionParams& AParams);
bool OpenConnectionWindow(const QString& AFileName);
// The first run: with the sibling's connection the choice of the Part's dialog; without one the program's
// suggested connection (the embedded SQLite database) is saved as the default without a question.
bool OfferFirstDatabase(TVerbilSession& ASession);
bool CheckDatabaseProvider(TVerbilSession& ASession);
void UnlinkModules(TVerbilSession& ASession);

// The migration modules whose steps run when the module is first opened.
QStringList DeferredMigrationModules();

class TVerbilApp {
public:
    static bool PrepareDatabase(TVerbilSession& ASession, bool& AAdminCreated, QString& AError);
    static void LinkModules(TVerbilSession& ASession);
    static void StartSchemaUpdate(TVerbilSession& ASession);
    static bool SelectCompany(TVerbilSession& ASession, bool AAlwaysAsk);
};

// The program's version as the build names it ("%d.%d.%d.%d").
QString ProgramVersionText();

bool StartProgram(TVerbilSession& ASession);
void CloseSession(TVerbilSession& ASession);
void RestartIfRequested();
// The main window of a started session, registered as the program's main window (the exit guard
// watches it); the caller owns it.
std::unique_ptr<QWidget> CreateProgramMainWindow(TVerbilSession& ASession);
// One run on an existing application object: the start-up, then the main window's message loop
// until it closes. False when the start stopped before the main window.
bool RunProgram(TVerbilSession& ASession);
// The main block: runs the program with its message loop; the process's exit code.
int ProgramMain(int argc, char** argv);
