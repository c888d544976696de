#pragma once
// A purchase document's KSeF number or invoice QR code (seller NIP, issue date, file digest) answered:
// the purchase is in the program, waits in the KSeF inbox, or must be found and downloaded from KSeF; and
// the import or download that the answer calls for, always through the inbox so both stay in step.
// Find, ImportFromInbox and Apply use the database; Fetch and the sources only the network.

#include "ksef/inbox/uKsefInboxRepository.h"
#include "ksef/inbox/uKsefInboxSource.h"

#include <memory>

struct TPurchaseKsefKey {
    QString KsefNumber;
    QString SellerNip;
    TDateTime IssueDate = 0;
    QString InvoiceHash;
    QString EnvironmentCode;

    static TPurchaseKsefKey Make(const QString& AKsefNumber, const QString& ASellerNip, TDateTime AIssueDate, const QString& AInvoiceHash,
                                 const QString& AEnvironmentCode);
    bool HasKsefNumber() const;
    // A seller NIP with a digit and a digest.
    bool HasLink() const;
    bool IsEmpty() const;
    TPurchaseKsefKey Normalized() const;
};

enum class TPurchaseKsefLookupState { pksFound, pksInInbox, pksNeedsDownload, pksImported, pksNotFound, pksNotInKsef, pksError };

struct TPurchaseKsefLookupResult {
    TPurchaseKsefLookupState State = TPurchaseKsefLookupState::pksNotFound;
    int PurchaseId = 0;
    QString KsefNumber;
    int InboxId = 0;
    bool Probable = false; // matched by supplier and date only
    QString Message;

    static TPurchaseKsefLookupResult Make(TPurchaseKsefLookupState AState, const QString& AMessage, const QString& AKsefNumber = QString(),
                                          int APurchaseId = 0, int AInboxId = 0);
    bool HasPurchase() const { return PurchaseId > 0; }
};

struct TPurchaseKsefFetch {
    QString KsefNumber;
    bool Found = false;
    bool NotInKsef = false;
    TKsefInvoiceMetadata Metadata;
    QByteArray Data;
    QString Message;
};

class IPurchaseKsefSource {
public:
    virtual ~IPurchaseKsefSource() = default;
    virtual QString EnvironmentCode() = 0;
    virtual bool FindPurchase(const QString& AKsefNumber, TKsefInvoiceMetadata& AMetadata) = 0;
    virtual QByteArray Download(const TKsefInvoiceMetadata& AMetadata) = 0;
    virtual void Finish() = 0;
};
using IPurchaseKsefSourcePtr = std::shared_ptr<IPurchaseKsefSource>;

// Offered by a source that can search by the QR data.
class IPurchaseKsefLinkSource {
public:
    virtual ~IPurchaseKsefLinkSource() = default;
    virtual bool FindPurchaseByLink(const QString& ASellerNip, TDateTime AIssueDate, const QString& AInvoiceHash,
                                    TKsefInvoiceMetadata& AMetadata) = 0;
};

ARDENO_DECLARE_EXCEPTION(EPurchaseKsefLookupError, Exception);

// The text shown for a failed search in KSeF.
QString KsefLookupErrorText(const std::exception& AError);

class TPurchaseKsefLookup {
public:
    TPurchaseKsefLookup(TDbConnection* AConnection, int ACompanyId);
    ~TPurchaseKsefLookup();

    int CompanyId() const { return FCompanyId; }
    TKsefInboxRepository& Inbox() const { return *FInbox; }
    TPurchaseRepository& Purchases() const { return *FPurchases; }

    TPurchaseKsefLookupResult Find(const TPurchaseKsefKey& AKey, const QString& AEnvironmentCode);
    TPurchaseKsefLookupResult ImportFromInbox(int AInboxId, const QString& AUser);
    // Network only; never raises.
    static TPurchaseKsefFetch Fetch(const TPurchaseKsefKey& AKey, IPurchaseKsefSource* ASource, const TKsefFetchProgress& AProgress);
    static TPurchaseKsefFetch Fetch(const QString& AKsefNumber, IPurchaseKsefSource* ASource, const TKsefFetchProgress& AProgress);
    TPurchaseKsefLookupResult Apply(const TPurchaseKsefFetch& AFetch, const QString& AEnvironmentCode, const QString& AUser);
    TPurchaseKsefLookupResult FindOrDownload(const TPurchaseKsefKey& AKey, IPurchaseKsefSource* ASource, const QString& AUser);

private:
    void EnsureSchema();
    TPurchaseKsefLookupResult FoundInPurchases(int APurchaseId, const QString& AText);
    TPurchaseKsefLookupResult ByNumber(const QString& ANumber, const QString& AEnvironmentCode);
    TPurchaseKsefLookupResult ByDigest(const TPurchaseKsefKey& AKey);
    TPurchaseKsefLookupResult BySupplierAndDate(const TPurchaseKsefKey& AKey);

    TDbConnection* FConnection;
    int FCompanyId;
    std::unique_ptr<TKsefInboxRepository> FInbox;
    std::unique_ptr<TPurchaseRepository> FPurchases;
    bool FSchemaEnsured = false;
};

// The company's purchase invoices in KSeF over the session service; one thread at a time.
class TKsefServicePurchaseSource : public IKsefInvoiceSourceLogin, public IPurchaseKsefLinkSource, public IPurchaseKsefSource {
public:
    using TClock = std::function<TDateTime()>; // current UTC time

    TKsefServicePurchaseSource(TKsefService* AService, int ACompanyId);
    ~TKsefServicePurchaseSource() override;

    const TKsefConnectionInfo& Info() const { return FSource->Info(); }
    TClock Clock;

    QString EnvironmentCode() override;
    QString LoginStep() override;
    void Login() override;
    bool FindPurchase(const QString& AKsefNumber, TKsefInvoiceMetadata& AMetadata) override;
    bool FindPurchaseByLink(const QString& ASellerNip, TDateTime AIssueDate, const QString& AInvoiceHash, TKsefInvoiceMetadata& AMetadata) override;
    QByteArray Download(const TKsefInvoiceMetadata& AMetadata) override;
    void Finish() override;

    // The range to list for a KSeF number: from two days before the date within it to eleven days after,
    // at most now; false for a number without a valid date.
    static bool SearchRange(const QString& AKsefNumber, TDateTime ANowUtc, TDateTime& AFrom, TDateTime& ATo);
    // The range to list for a QR code's issue day: a day before to three days after, at most now.
    static bool LinkSearchRange(TDateTime AIssueDate, TDateTime ANowUtc, TDateTime& AFrom, TDateTime& ATo);

private:
    TDateTime UtcNow() const;

    // Sign-in, tokens, the downloader and Finish are those of the inbox's source of the same service.
    std::unique_ptr<TKsefServiceInvoiceSource> FSource;
};
