#pragma once
// KSeF collective payment identifiers for the bank transfers: the list of invoices is checked, an identifier
// the program generated earlier for exactly these invoices and payments is used again while no transfer
// carries it, otherwise KSeF gives a new one. Every identifier is kept with its invoices in the company's
// table ksef_identyfikator_zbiorczy (migration module "KSeFIdentyfikatory").

#include "ksef/outbox/uKsefCollectiveId.h"
#include "ksef/session/uKsefService.h"
#include "ksef/uKsefApi.h"
#include "platform/data/DbConnection.h"

#include <functional>
#include <memory>

struct TKsefCollectiveIdEntry {
    int Id = 0;
    QString Identifier;
    QString KsefNumber;
    bool HasPayment = false;
    Currency Amount;
    QString CurrencyCode;
    QString Description;
    bool GeneratedInProgram = false;
    TDateTime SavedAt = 0; // 0: now when saved
};
using TKsefCollectiveIdEntries = QList<TKsefCollectiveIdEntry>;

TKsefCollectiveIdEntry MakeCollectiveIdEntry(const QString& AIdentifier, const QString& AKsefNumber, bool AHasPayment, Currency AAmount,
                                             const QString& ACurrencyCode, const QString& ADescription, bool AGeneratedInProgram);
QString EntryCurrency(const TKsefCollectiveIdEntry& AEntry);
bool SamePayment(const TKsefCollectiveIdEntry& A, const TKsefCollectiveIdEntry& B);

class TKsefCollectiveIdRepository {
public:
    static bool IsSupportedProvider(const QString& AProvider);
    TKsefCollectiveIdRepository(TDbConnection* AConnection, int ACompanyId);

    bool SchemaExists();
    void CreateSchema();
    // Needs the session user's edit right on "TRANSFERS" or "SETTLEMENTS".
    int Save(const TKsefCollectiveIdEntries& AEntries);
    static bool MayStore();
    static void RequireStoreRight();
    TKsefCollectiveIdEntries Entries(const QString& AIdentifier);
    QStringList InvoicesOf(const QString& AIdentifier);
    bool IsUsed(const QString& AIdentifier);
    QStringList UnusedIdentifiers(const QString& AKsefNumber = QString());
    QStringList Unused() { return UnusedIdentifiers(); }
    QString FindUnused(const TKsefCollectiveIdEntries& AInvoices);

private:
    bool HasTransferColumn();
    bool EntryExists(const TKsefCollectiveIdEntry& AEntry);
    void InsertEntry(const TKsefCollectiveIdEntry& AEntry);

    TDbConnection* FConnection;
    int FCompanyId;
};

class TKsefCollectiveIdService : public IKsefCollectiveIdProvider {
public:
    using TServiceSource = std::function<TKsefService*()>;
    // The limit of invoices per identifier when KSeF cannot say.
    static constexpr int DefaultMaxInvoices = 500;

    TKsefCollectiveIdService(TServiceSource AKsefService, TDbConnection* AConnection, int ACompanyId, IKsefTransportPtr ATransport = nullptr);

    static bool IsValidKsefNumber(const QString& AValue);
    static QStringList KsefNumbersIn(const QString& AText);
    static TKsefCollectiveIdInvoices Prepare(const TKsefCollectiveInvoices& AInvoices, int AMaxInvoices);
    // The error to show for a KSeF error of these calls, or none (the KSeF error itself is raised then).
    static std::unique_ptr<EKsefCollectiveIdError> TranslateError(const EKsefError& AError);

    QString Generate(const TKsefCollectiveInvoices& AInvoices) override;
    QStringList InvoicesOf(const QString& AIdentifier) override;

private:
    TKsefCollectiveIdRepository& ReadyRepository();
    QString ReuseUnused(const TKsefCollectiveIdInvoices& AInvoices);
    void SaveEntries(const TKsefCollectiveIdEntries& AEntries);
    int MaxInvoices(TKsefApiClient& AApi, const QString& AToken);
    // Runs AWork with a client of the company's environment and a valid access token.
    void WithKsef(const std::function<void(TKsefApiClient&, const QString&)>& AWork);
    [[noreturn]] static void RaiseTranslated(const EKsefError& AError);

    TServiceSource FKsefService;
    int FCompanyId;
    IKsefTransportPtr FTransport;
    std::unique_ptr<TKsefCollectiveIdRepository> FRepository;
    bool FSchemaReady = false;
    int FMaxInvoices = 0;
};

// Registers step 1 of module "KSeFIdentyfikatory" (and "Firmy") with the program's migrator, once.
bool RegisterKsefCollectiveIdMigrations();
void CreateKsefCollectiveIdTableV1(TDbConnection& AConnection);
