#pragma once
// The KSeF inbox of one company: every invoice a list query of KSeF found (table ksef_faktura, module
// "KSeFFaktury") with its file, its state on the way into the program and the document it became, and
// per environment and direction the moment up to which KSeF was listed (ksef_pobieranie). A
// synchronisation runs in three steps: PlanSync reads the database, Fetch talks only to KSeF (any thread),
// ApplySync writes back and takes the downloaded invoices into purchases and sales.

#include "ksef/inbox/uKsefInvoiceSource.h"
#include "platform/rtl/Exception.h"
#include "purchases/model/uPurchaseFromKsef.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>

class TDbConnection;
class TCompanyRepository;
class TPurchaseRepository;
class TContractorRepository;
struct TInvoice;
struct TVehicle;

ARDENO_DECLARE_EXCEPTION(EKsefInboxError, Exception);

struct TKsefFetchedFile {
    QString KsefNumber;
    QByteArray Data;
};

// Indexed by TKsefInboxKind: sales, then purchases.
template <typename T>
using TKsefByKind = std::array<T, 2>;
inline int KsefKindIndex(TKsefInboxKind AKind)
{
    return AKind == TKsefInboxKind::kikSales ? 0 : 1;
}

struct TKsefSyncPlan {
    QString EnvironmentCode;
    TKsefByKind<TDateTime> DateFrom{0, 0}; // UTC start of each list query
    QStringList Known;                     // KSeF numbers already in the program or the inbox
    TKsefInvoiceMetadataList Pending;      // items still waiting for their file
    int MaxDownloads = 0;
};

struct TKsefSyncFetch {
    TKsefByKind<TKsefInvoiceMetadataList> Found;
    TKsefByKind<TDateTime> Hwm{0, 0}; // 0 when the query did not run or gave nothing to go on from
    QList<TKsefFetchedFile> Files;
    QStringList FailedNumbers;
    QStringList FailedMessages;
    QString StopMessage;
};

struct TKsefSyncResult {
    int NewInvoices = 0;
    int Downloaded = 0;
    int Imported = 0;
    int Linked = 0;
    int VehiclesAssigned = 0;
    int PaymentsAdded = 0;
    int Skipped = 0;
    int Errors = 0;
    int Remaining = 0;
    QString StopMessage;
    QStringList Messages;
    QStringList Corrections;

    QString SummaryText() const;
};

// "Limit KSeF: ..." with the time to try again; ADownloads names the file limit, else the list limit.
QString KsefLimitMessage(int ASeconds, bool ADownloads);
// How a fetch waits after a rate limit (seconds); tests replace it.
std::function<void(int)>& KsefFetchSleep();

class TKsefInboxRepository {
public:
    TKsefInboxRepository(TDbConnection* AConnection, int ACompanyId);
    ~TKsefInboxRepository();
    TKsefInboxRepository(const TKsefInboxRepository&) = delete;
    TKsefInboxRepository& operator=(const TKsefInboxRepository&) = delete;

    static bool IsSupportedProvider(const QString& AProvider);

    TDbConnection& Connection() const { return *FConnection; }
    int CompanyId() const { return FCompanyId; }
    TCompanyRepository& Companies() const { return *FCompanies; }

    void CreateSchema();

    // ---- store ----------------------------------------------------------------------------------------
    // Newest issue date first, ties by highest id; the removed-document refresh runs first.
    TKsefInboxItems List(const QString& AEnvironmentCode);
    bool FindById(int AId, TKsefInboxItem& AItem);
    bool FindByPurchase(int APurchaseId, TKsefInboxItem& AItem);
    // The item of the number (and environment when not empty), the highest id.
    bool FindByKsefNumber(const QString& AKsefNumber, const QString& AEnvironmentCode, TKsefInboxItem& AItem);
    // The item whose stored digest is AHash (in the environment when not empty), the highest id.
    bool FindByHash(const QString& AHash, const QString& AEnvironmentCode, TKsefInboxItem& AItem);
    QString LoadXml(int AId);
    static TInvoice PrintableInvoice(const TKsefInboxItem& AItem, const QString& AXml);
    TInvoice PrintablePurchase(int APurchaseId);
    // A user's change of state ("Pomiń"): add or edit on "KSEF_INBOX".
    void SetState(int AId, TKsefInboxState AState, const QString& AMessage, int APurchaseId, int AInvoiceId);
    bool TryGetSyncFrom(const QString& AEnvironmentCode, TKsefInboxKind AKind, TDateTime& AUtc);
    static bool CanClearHistory(const QString& ALogin);
    // Also needs the session user to be an active administrator now.
    int ClearHistory(const QString& AEnvironmentCode, const QString& ALogin);

    // ---- synchronisation ------------------------------------------------------------------------------
    TKsefSyncPlan PlanSync(const QString& AEnvironmentCode, TDateTime ADefaultFrom, int AMaxDownloads);
    // Touches no database: may run on a worker thread.
    static TKsefSyncFetch Fetch(const TKsefSyncPlan& APlan, IKsefInvoiceSource& ASource, const TKsefFetchProgress& AProgress);
    TKsefSyncResult ApplySync(const TKsefSyncPlan& APlan, const TKsefSyncFetch& AFetch, const QString& AUser);
    TKsefSyncResult ImportDownloaded(const QString& AEnvironmentCode, const QString& AUser);
    TKsefInboxItem ImportItem(int AId, const QString& AUser, QStringList& ACorrections);
    TKsefInboxItem ImportItem(int AId, const QString& AUser);
    int LinkPurchaseSuppliers(const QString& AUser, QStringList& ACorrections);
    int LinkPurchaseSuppliers(const QString& AUser);
    int AssignPurchaseVehicles(const QString& AUser);
    int CompletePurchasePayments(const QString& AUser);

private:
    struct TImportRun;

    QString EnvironmentParam(const QString& AEnvironmentCode) const;
    TKsefInboxItems Select(const QString& AWhere, const std::function<void(class TDbQuery&)>& ABind);
    void RefreshRemovedDocuments();
    void StoreState(int AId, TKsefInboxState AState, const QString& AMessage, int APurchaseId, int AInvoiceId);
    QSet<QString> ProgramKsefNumbers();
    bool AddFound(class TDbQuery& AInsert, TKsefInboxKind AKind, const TKsefInvoiceMetadata& AMetadata, QSet<QString>& AKnown);
    QSet<QString> InboxNumbers(const QString& AEnvironmentCode);
    void StoreFile(class TDbQuery& AUpdate, const QString& AKsefNumber, const QByteArray& AData);
    void StoreSyncFrom(const QString& AEnvironmentCode, TKsefInboxKind AKind, TDateTime AUtc);
    int LinkExisting(TImportRun& ARun, const QString& AEnvironmentCode, const QSet<QString>& AProgramNumbers);
    TKsefInboxItem ImportItemIn(TImportRun& ARun, int AId, const QString& AUser, QStringList& ACorrections);
    void ImportAsPurchase(TImportRun& ARun, const TKsefInboxItem& AItem, const QString& AXml, const QString& AUser,
                          QStringList& ACorrections, TKsefInboxState& AState, QString& AMessage, int& APurchaseId);
    void ImportAsSale(TImportRun& ARun, const TKsefInboxItem& AItem, const QString& AXml, const QString& AUser,
                      TKsefInboxState& AState, QString& AMessage, int& AInvoiceId);
    TKsefSyncResult ImportDownloadedIn(TImportRun& ARun, const QString& AEnvironmentCode, const QString& AUser);
    int AssignPurchaseVehiclesIn(TImportRun& ARun, const QString& AUser);
    int CompletePurchasePaymentsIn(TImportRun& ARun, const QString& AUser);
    int AddKsefPayments(TImportRun& ARun, const TInvoice& AInvoice, const TPurchaseInvoice& APurchase, const QString& AUser);
    int CountInState(const QString& AEnvironmentCode, TKsefInboxState AState);

    TDbConnection* FConnection;
    int FCompanyId;
    std::unique_ptr<TCompanyRepository> FCompanies;
};

// Registers module "KSeFFaktury" with the global migrator (once).
bool RegisterKsefInboxMigrations();
