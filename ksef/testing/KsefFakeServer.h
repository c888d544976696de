#pragma once
// A fake of the KSeF 2.0 REST interface on 127.0.0.1 for tests, written from the operator's published API
// description: sign-in with a KSeF token or a signed request, tokens, certificates, online and batch
// sessions with statuses and UPO, invoice queries and downloads, collective identifiers and limits. It has
// its own RSA key and certificate, so it decrypts what the client encrypts and checks the hashes. Error
// bodies come as ExceptionResponse or, when asked, as ProblemDetails; too many requests as 429 with
// "Retry-After"; lists page with continuation tokens.

#include "ksef/uKsefEnvironment.h"
#include "platform/testing/LoopbackHttpServer.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QJsonObject>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

class TKsefSettingsRepository;

// An invoice KSeF holds for the query of metadata and the download. Dates are ISO 8601 texts (the issue
// date as "yyyy-MM-dd"); an empty hash is the SHA-256 of the file.
struct TKsefFakeListedInvoice {
    QString KsefNumber;
    QString InvoiceNumber;
    QString IssueDate;
    QString InvoicingDate;
    QString PermanentStorageDate;
    QString SellerNip;
    QString BuyerNip;
    QByteArray Xml;
    QString Hash;
};

class TKsefFakeServer {
public:
    TKsefFakeServer();
    ~TKsefFakeServer();
    TKsefFakeServer(const TKsefFakeServer&) = delete;
    TKsefFakeServer& operator=(const TKsefFakeServer&) = delete;

    // "http://127.0.0.1:<port>/v2": the client is made on this address.
    QString BaseUrl() const;
    quint16 Port() const;
    QList<TLoopbackRequest> Requests() const;

    // The fake's public-key certificate (DER) and its identifier, as the key list gives them.
    QByteArray PublicKeyCertificate() const { return FKeys.CertificateDer; }
    static QString PublicKeyId() { return QStringLiteral("fake-key-1"); }
    // The context and the KSeF token the fake accepts for it.
    static QString ContextNip() { return QStringLiteral("5265877635"); }
    static QString KsefToken() { return QStringLiteral("20260201-EC-0123456789-ABCDEF0123-45|nip-5265877635|0f1e2d3c"); }
    // An official FA(3) example invoice, as tests send it.
    static QByteArray SampleInvoice();
    // The company set to AEnvironment, signing in with the fake's KSeF token (saved as "jan").
    static void SaveTokenSignIn(TKsefSettingsRepository& ASettings, int ACompany,
                                TKsefEnvironment AEnvironment = TKsefEnvironment::keProduction);
    // An access token valid for the protected operations, without the sign-in sequence.
    QString IssueAccessToken();

    // A closed online session holding that many accepted invoices; gives its reference.
    QString AddSessionStatuses(int ACount);
    // A received invoice as the fake decrypted it (empty when unknown).
    QByteArray ReceivedInvoiceXml(const QString& ASessionReference, const QString& AInvoiceReference) const;
    // How a received invoice was sent: its "offlineMode" and "hashOfCorrectedInvoice" (empty when absent);
    // false when the invoice is unknown.
    bool ReceivedInvoiceOptions(const QString& ASessionReference, const QString& AInvoiceReference, bool& AOfflineMode,
                                QString& AHashOfCorrectedInvoice) const;
    // The package of a batch session, put together from its parts and decrypted (empty when unknown).
    QByteArray ReceivedBatchPackage(const QString& ASessionReference) const;

    // Behaviour.
    void SetProblemDetails(bool AValue);          // errors as application/problem+json
    void SetRepeatContinuationToken(bool AValue); // lists always answer the first page with the same token
    void SetRepeatCertificatePages(bool AValue);  // certificate query ignores the offset, always "hasMore"
    void SetEmptySessionUpo(bool AValue);
    void SetRateLimitNext(int ARetryAfterSeconds); // the next request gets 429
    void SetMetadataInvoiceCount(int ACount);
    void SetCertificateCount(int ACount);
    // Sign-in: the status every authentication operation reports (200 by default; 100 keeps it pending),
    // with its details; the next ACount token sign-ins answered with an error instead.
    void SetAuthStatus(int ACode, const QStringList& ADetails = {});
    void FailTokenSignIns(int ACount, int AHttpStatus, int ACode, const QString& ADescription);
    // Certificate enrollment: the limits answered, a status that stays at 100, issued certificates left out
    // of the retrieval.
    void SetCertificateLimits(bool ACanRequest, int AEnrollmentRemaining, int AEnrollmentLimit, int ACertificateRemaining,
                              int ACertificateLimit);
    void SetEnrollmentPending(bool AValue);
    // Every request's status answered as rejected with that code (above 399) and description; 0 ends it.
    void RejectEnrollments(int ACode, const QString& ADescription = QString());
    void SetWithholdIssuedCertificates(bool AValue);
    // Token refresh: the next ACount refreshes answered with that HTTP status instead; the validity in seconds
    // of access tokens handed out from now on (900 by default).
    void FailRefreshes(int ACount, int AHttpStatus);
    void SetAccessTokenValidity(int ASeconds);
    // Interactive sending: the n-th invoice sent from now on (from 1) is answered 429 with "Retry-After",
    // or taken and then rejected (status 450), or taken as a duplicate (440 naming the original number);
    // the next ACount session openings are refused with the code (21470: unknown encryption key).
    void SetInvoiceRateLimitAt(int AOrdinal);
    void RejectInvoiceAt(int AOrdinal);
    void DuplicateInvoiceAt(int AOrdinal, const QString& AOriginalKsefNumber);
    void FailSessionOpens(int ACount, int ACode);
    // The status a closed batch session reports: 200 (invoices listed), 150 (still processing, none listed)
    // or above 399 (rejected, none listed).
    void SetBatchStatus(int ACode, const QString& ADescription = QString());
    // UPOs as the official examples stand (another session and invoice) instead of ones made for the invoice.
    void SetForeignUpo(bool AValue);
    // Every invoice UPO handed out passes through this first (a receipt signed, of another seller, damaged).
    void SetInvoiceUpoFilter(std::function<QByteArray(const QByteArray&)> AFilter);
    // Metadata queries answer from the invoices handed over here (once there are any): by subject (the
    // context as seller or buyer), date type and range, sorted ascending and paged; of a range's matches only
    // the first ATruncateAfter are given (0: all), the page holding the last of them marked truncated.
    void AddListedInvoice(const TKsefFakeListedInvoice& AInvoice);
    void SetMetadataTruncateAfter(int ACount);
    void SetPermanentStorageHwm(const QString& AIsoDate);
    // KSeF's hourly limits: list queries of one role (seller, buyer) beyond AQueries are answered 429 with
    // "Retry-After: ARetryAfter" (a negative count lifts the limit; the count starts again at each call);
    // the next ACount downloads of invoice files are answered 429 with "Retry-After: ARetryAfter".
    void SetListQueryLimit(int AQueries, int ARetryAfter);
    void RefuseDownloads(int ACount, int ARetryAfter);
    int ListQueries() const;
    // Collective identifiers: the next generation answered with that status, KSeF error code and details
    // instead; the limit of invoices per identifier the context limits report (100 by default).
    void FailNextCollectiveId(int AHttpStatus, int ACode, const QStringList& ADetails = {});
    void SetCollectiveIdLimit(int AMaxInvoices);
    // The request of a new collective identifier is answered only after AMs (cut short when the fake stops),
    // so that a test can see the client wait and stop it.
    void SetCollectiveIdDelay(int AMs) { FCollectiveDelayMs = AMs; }
    // How many XAdES sign-in documents were refused for their signature.
    int RefusedSignatures() const;

private:
    struct TFakeInvoice {
        QString Reference;
        QString KsefNumber;
        QString InvoiceNumber;
        QString Hash;
        QByteArray Xml;
        int Ordinal = 0;
        int Code = 200;
        QString OriginalKsefNumber;
        bool OfflineMode = false;
        QString HashOfCorrectedInvoice;
    };
    struct TFakePart {
        int Ordinal = 0;
        qint64 Size = 0;
        QString Hash;
        QByteArray Data;
        bool Uploaded = false;
    };
    struct TFakeSession {
        QString Reference;
        bool Batch = false;
        bool Closed = false;
        QByteArray Key;
        QByteArray Iv;
        QList<TFakeInvoice> Invoices;
        qint64 ZipSize = 0;
        QString ZipHash;
        QList<TFakePart> Parts;
        QByteArray Package;
    };
    struct TFakeKeys {
        QByteArray CertificateDer;
        QByteArray PrivateKeyDer;
    };
    struct TFakeCollectiveId {
        QString Identifier;
        QList<QByteArray> Invoices; // JSON of each entry as the client sent it
    };

    QByteArray Handle(const TLoopbackRequest& ARequest);
    QByteArray Route(const QByteArray& AMethod, const QStringList& APath, const QMap<QString, QString>& AQuery,
                     const TLoopbackRequest& ARequest);
    QByteArray Error(int AStatus, int ACode, const QString& ADescription, const QStringList& ADetails = {}) const;
    QString NextReference(const char* AKind);
    bool IsAccessToken(const TLoopbackRequest& ARequest) const;
    QString Bearer(const TLoopbackRequest& ARequest) const;

    TFakeKeys FKeys;
    mutable std::mutex FLock;
    std::unique_ptr<TLoopbackHttpServer> FServer;
    std::atomic<int> FCollectiveDelayMs{0};
    std::atomic<bool> FStopping{false};
    int FCounter = 0;
    bool FProblemDetails = false;
    bool FRepeatToken = false;
    bool FRepeatCertificatePages = false;
    bool FEmptySessionUpo = false;
    int FRateLimitNext = -1;
    int FMetadataCount = 0;
    int FCertificateCount = 3;
    QHash<QString, qint64> FChallenges;            // challenge -> timestamp ms
    QHash<QString, QString> FAuthOperations;       // authentication token -> reference
    QSet<QString> FRedeemed;                       // authentication tokens already redeemed
    QSet<QString> FAccessTokens;
    QSet<QString> FRefreshTokens;
    QHash<QString, QString> FKsefTokens;           // reference -> status
    QHash<QString, QString> FEnrollments;          // reference -> serial number
    QHash<QString, QByteArray> FIssued;            // serial number -> certificate issued from a request
    QHash<QString, QString> FIssuedTypes;          // serial number -> certificate type as requested
    QSet<QString> FTokenSignIns;                   // authentication tokens of sign-ins with a KSeF token
    QSet<QString> FTokenSessions;                  // access tokens of sessions signed in with a KSeF token
    int FAuthStatusCode = 200;
    QStringList FAuthStatusDetails;
    int FTokenFailures = 0;
    int FTokenFailureStatus = 0;
    int FTokenFailureCode = 0;
    QString FTokenFailureText;
    bool FCanRequest = true;
    int FLimits[4] = {5, 6, 1, 2};
    bool FEnrollmentPending = false;
    int FEnrollmentRejectCode = 0;
    QString FEnrollmentRejectText;
    bool FWithholdIssued = false;
    int FRefusedSignatures = 0;
    int FRefreshFailures = 0;
    int FRefreshFailureStatus = 0;
    int FAccessValidity = 900;
    int FInvoiceSends = 0;
    int FRateLimitInvoice = 0;
    int FRejectInvoice = 0;
    int FDuplicateInvoice = 0;
    QString FDuplicateOriginal;
    int FOpenFailures = 0;
    int FOpenFailureCode = 0;
    int FBatchStatus = 200;
    QString FBatchStatusText;
    bool FForeignUpo = false;
    std::function<QByteArray(const QByteArray&)> FInvoiceUpoFilter;
    QList<TKsefFakeListedInvoice> FListed;
    int FCollectiveFailStatus = 0;
    int FCollectiveFailCode = 0;
    QStringList FCollectiveFailDetails;
    int FCollectiveLimit = 100;
    int FTruncateAfter = 0;
    QString FHwm;
    int FListQueryLimit = -1;
    int FListRetryAfter = 0;
    int FListQueries[2] = {0, 0};
    int FDownloadRefusals = 0;
    int FDownloadRetryAfter = 0;
    QByteArray RateLimited(int ARetryAfter) const;
    QByteArray ListedMetadata(const QJsonObject& ABody, int AOffset, int ASize) const;
    QByteArray InvoiceUpo(const QString& ASession, const TFakeInvoice& AInvoice) const;
    QByteArray SessionUpoPage(const TFakeSession& ASession) const;
    QMap<QString, TFakeSession> FSessions;
    QList<TFakeCollectiveId> FCollectiveIds;
};
