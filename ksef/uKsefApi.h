/*
 * Talks to KSeF over a replaceable transport: static builders write JSON bodies, the transport
 * carries a TKsefHttpRequest, and static parsers turn the answer's text into plain records.
 * Sign-in goes from Challenge to one of the AuthenticateWith methods, then GetAuthStatus until it
 * stops being pending, then RedeemTokens, whose access token the later calls take as a parameter.
 * A session is opened, fed, and closed under the reference number that opening returned. The
 * client keeps no token, session or key between calls, so the caller has to hold these and pass
 * them in the right order.
 */
#pragma once
// The stateless KSeF 2.0 REST client: transport, request and response records, error mapping, and the
// operations of sign-in, tokens, certificates, online and batch sessions, statuses, UPO, invoice queries,
// collective identifiers and limits. Each operation is one HTTP exchange (paged ones one per page) that
// either returns the parsed answer or raises an EKsefError.

#include "ksef/uKsefEnvironment.h"
#include "ksef/uKsefSecret.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>

// ---- transport ----

enum class TKsefHttpMethod { khmGet, khmPost, khmDelete, khmPut };

struct TKsefHttpHeader {
    QString Name;
    QString Value;
};
using TKsefHttpHeaders = QList<TKsefHttpHeader>;

struct TKsefHttpRequest {
    TKsefHttpMethod Method = TKsefHttpMethod::khmGet;
    QString Url;
    QString ContentType; // empty: no Content-Type
    QByteArray Body;
    QString BearerToken; // empty: no Authorization
    QString Accept;      // empty: "application/json"
    // A list rather than a map, so headers keep their order and the same name can occur more than
    // once.
    TKsefHttpHeaders Headers;
};

// A default-constructed response has status 0, which IsSuccess reports as a failure.
struct TKsefHttpResponse {
    int StatusCode = 0;
    QString ContentType;
    QByteArray Body;
    // A zero does not tell a missing header from one that really said 0, so a caller that waits
    // before retrying needs its own minimum delay.
    int RetryAfter = 0; // seconds; 0 when absent or not a whole number
    // Decodes the body anew on each call, and byte sequences that are not valid UTF-8 become
    // replacement characters. Read Body directly where the exact bytes matter.
    QString Text() const { return QString::fromUtf8(Body); }
    // Both ends are included: 200 and 299 pass, while 199 and a redirect such as 302 do not.
    bool IsSuccess() const { return StatusCode >= 200 && StatusCode <= 299; }
};

void AddKsefHttpHeader(TKsefHttpHeaders& AHeaders, const TKsefHttpHeader& AHeader);
QString KsefHeaderValue(const TKsefHttpHeaders& AHeaders, const QString& AName);

// Common base of the KSeF errors, so one handler can catch them together. Handlers for the derived
// types must stand before the one for this type, or they are never reached.
class EKsefError : public Exception {
public:
    EKsefError(const QString& AMessage, int AHttpStatus, int ACode, const QString& ADetails)
        : Exception(AMessage), FHttpStatus(AHttpStatus), FCode(ACode), FDetails(ADetails) {}
    int HttpStatus() const { return FHttpStatus; }
    int Code() const { return FCode; }
    const QString& Details() const { return FDetails; }

private:
    int FHttpStatus;
    int FCode;
    QString FDetails;
};

// A failure below HTTP: no connection, time-out, refused secure channel.
class EKsefConnectionError : public EKsefError {
public:
    // Status 0 and code 0 stand for "no HTTP answer", since there was no response to take them
    // from.
    explicit EKsefConnectionError(const QString& AMessage) : EKsefError(AMessage, 0, 0, QString()) {}
};

// Carries the waiting time next to the usual error data. Catch it by reference: copying it into an
// EKsefError drops RetryAfter.
class EKsefRateLimit : public EKsefError {
public:
    // HTTP status and code 429 whatever the answer's body said.
    EKsefRateLimit(const QString& AMessage, int ARetryAfter, const QString& ADetails)
        : EKsefError(AMessage, 429, 429, ADetails), FRetryAfter(ARetryAfter) {}
    // Returns the exception by its concrete type without raising it; the caller has to throw the
    // result.
    static EKsefRateLimit CreateRetry(const QString& AMessage, int ARetryAfter, const QString& ADetails)
    {
        return EKsefRateLimit(AMessage, ARetryAfter, ADetails);
    }
    int RetryAfter() const { return FRetryAfter; }

private:
    int FRetryAfter;
};

// Raised by the sign-in code (never by the client itself) when a sign-in fails or a session expired.
class EKsefAuthError : public EKsefError {
public:
    using EKsefError::EKsefError;
};

// The seam between the client and the network. An implementation must hand back statuses such as
// 404 or 500 as ordinary responses, because ErrorFromResponse builds the error from the response's
// contents.
class IKsefTransport {
public:
    virtual ~IKsefTransport() = default;
    // Every HTTP status comes back as a response; only a failure below HTTP raises (EKsefConnectionError).
    virtual TKsefHttpResponse Execute(const TKsefHttpRequest& ARequest) = 0;
};
using IKsefTransportPtr = std::shared_ptr<IKsefTransport>;

// Over platform/net: TLS verified, proxy from the environment, no redirects, a cap on the answer's size.
class TKsefHttpTransport : public IKsefTransport {
public:
    TKsefHttpResponse Execute(const TKsefHttpRequest& ARequest) override;
    static QString ConnectionErrorMessage(const QString& ADetails);
    int ConnectionTimeout() const { return FConnectionTimeout; }
    // Stored as given, without a range check. A transport shared by several clients has one pair
    // of time-outs, so a change made for one client reaches the others.
    void SetConnectionTimeout(int AValue) { FConnectionTimeout = AValue; }
    int ResponseTimeout() const { return FResponseTimeout; }
    void SetResponseTimeout(int AValue) { FResponseTimeout = AValue; }

private:
    // 15 s, kept apart from the 60 s of the response time-out, so the two can be tuned separately.
    int FConnectionTimeout = 15000; // ms
    int FResponseTimeout = 60000;   // ms
};

// ---- JSON helpers ----

// Compact JSON object with members in the order they are added; text outside ASCII is written as \u escapes.
class TKsefJsonObject {
public:
    // The adders return a reference so that calls can be chained. A chain begun on a temporary
    // must be used up within the same statement, because the reference dies with the temporary.
    TKsefJsonObject& Str(const QString& AName, const QString& AValue);
    TKsefJsonObject& Int(const QString& AName, qint64 AValue);
    TKsefJsonObject& Bool(const QString& AName, bool AValue);
    TKsefJsonObject& Raw(const QString& AName, const QString& AJson); // an already written JSON value
    // Takes the nested object's text at the moment of the call, so members added to AValue
    // afterwards do not appear here. An object holding b = 1 added under the name a gives
    // "a":{"b":1}; passing it through Str instead would turn it into a quoted string.
    TKsefJsonObject& Obj(const QString& AName, const TKsefJsonObject& AValue) { return Raw(AName, AValue.Text()); }
    TKsefJsonObject& StrArray(const QString& AName, const QStringList& AValues);
    QString Text() const;

private:
    // The object's whole state is this text, so a copy holds what was added so far and then grows
    // on its own.
    QString FBody;
};
QString KsefJsonString(const QString& AValue);

// Returns the exception instead of raising it: without a throw in front, the call has no effect on
// the flow.
EKsefError KsefInvalidResponse(const QString& AText);
QJsonObject KsefParseObject(const QString& AText);
QString KsefRequiredString(const QJsonObject& AObject, const QString& AName);
QString KsefOptionalString(const QJsonObject& AObject, const QString& AName);
// The plain number has no mark for absence, so a caller cannot tell a missing member from one that
// holds the fallback value.
qint64 KsefOptionalInt(const QJsonObject& AObject, const QString& AName);
QString KsefDetailsText(const QJsonValue& AValue);

// ---- records of authentication, tokens and certificates ----

enum class TKsefContextKind { kckNip, kckInternalId, kckNipVatUe };
// A new enumerator of TKsefContextKind needs its text here as well.
QString KsefContextKindText(TKsefContextKind AKind);

struct TKsefContextIdentifier {
    TKsefContextKind Kind = TKsefContextKind::kckNip;
    QString Value;
    static TKsefContextIdentifier FromNip(const QString& ANip);
    // Blanks count as empty, so "  " gives true, but Value itself is not trimmed. Kind plays no
    // part, as it always has some value.
    bool IsEmpty() const { return Value.trimmed().isEmpty(); }
};

enum class TKsefKeyUsage { kkuKsefTokenEncryption, kkuSymmetricKeyEncryption };
using TKsefKeyUsages = QSet<TKsefKeyUsage>;

// One certificate with the uses it may be put to. Usages is a set because the same key can serve
// both token encryption and symmetric key encryption.
struct TKsefPublicKey {
    QByteArray Certificate;
    QString CertificateId;
    QString PublicKeyId;
    TDateTime ValidFrom = 0;
    TDateTime ValidTo = 0; // 0: open-ended
    TKsefKeyUsages Usages;
    // Looks at the certificate bytes alone: a record with ids and dates but no certificate is
    // still empty, as there is nothing to encrypt with.
    bool IsEmpty() const { return Certificate.isEmpty(); }
    bool IsValidAt(TDateTime AMoment) const;
};
using TKsefPublicKeys = QList<TKsefPublicKey>;
// The result says whether a key was found and the key itself comes back through AKey, so test the
// result before using AKey. AMoment should be on the same time basis as the keys' validity dates.
bool FindKsefPublicKey(const TKsefPublicKeys& AKeys, TKsefKeyUsage AUsage, TDateTime AMoment, TKsefPublicKey& AKey);
int KsefPublicKeyCount(const TKsefPublicKeys& AKeys);
void AddKsefPublicKey(TKsefPublicKeys& AKeys, const TKsefPublicKey& AKey);

struct TKsefChallenge {
    QString Challenge;
    TDateTime Timestamp = 0;
    // 64 bits are needed for a millisecond count: a 32-bit int ends at 2147483647 ms, which is
    // under 25 days.
    qint64 TimestampMs = 0;
    QString ClientIp;
};

// Pairs a token with its expiry. The token text is private and held as a TKsefSecret, while
// ValidUntil is open to change, so the caller has to keep the two in step.
struct TKsefTokenInfo {
    TDateTime ValidUntil = 0;
    // Every call makes the secret readable as an ordinary QString, which then lives outside
    // TKsefSecret's control. Call it where the token is sent and do not store the result.
    QString Token() const { return FToken.Reveal(); }
    // Leaves ValidUntil as it was; set it too when a token is replaced, or the new token is judged
    // by the old expiry.
    void SetToken(const QString& AToken) { FToken = TKsefSecret::FromString(AToken); }
    // Tells only whether a token is present. An expired one is not empty, so this cannot replace
    // IsValidFor.
    bool IsEmpty() const { return FToken.IsEmpty(); }
    bool IsValidFor(TDateTime AMoment, int ASeconds) const;

private:
    TKsefSecret FToken;
};

// The first answer of a sign-in. Both members go on to GetAuthStatus, and the authentication token
// then goes to RedeemTokens; it is not the access token that the other operations take.
struct TKsefAuthInit {
    QString ReferenceNumber;
    TKsefTokenInfo AuthenticationToken;
};

struct TKsefAuthStatus {
    int Code = 0;
    QString Description;
    QString Details;
    QString AuthenticationMethod;
    // Code 100 means keep asking. A polling loop should run while this holds and then test
    // IsSuccess: with a code such as 400 both are false, so a loop waiting for success alone would
    // not end.
    bool IsPending() const { return Code == 100; }
    bool IsSuccess() const { return Code == 200; }
    QString Text() const;
};

// RefreshAccessToken returns a single TKsefTokenInfo, so after a refresh the caller replaces
// AccessToken and keeps RefreshToken.
struct TKsefTokens {
    TKsefTokenInfo AccessToken;
    TKsefTokenInfo RefreshToken;
    // Judged by the access token alone; a record that still has a refresh token but no access
    // token counts as empty.
    bool IsEmpty() const { return AccessToken.IsEmpty(); }
};

enum class TKsefCertificateType { kctAuthentication, kctOffline };
QString KsefCertificateTypeText(TKsefCertificateType AType);
TKsefCertificateType KsefCertificateTypeFromText(const QString& AText);

// The defaults refuse: until filled, the record says that no certificate can be requested and
// nothing remains.
struct TKsefCertificateLimits {
    bool CanRequest = false;
    int EnrollmentLimit = 0;
    int EnrollmentRemaining = 0;
    int CertificateLimit = 0;
    int CertificateRemaining = 0;
};

struct TKsefEnrollmentData {
    QString CommonName, CountryName, GivenName, Surname, SerialNumber, UniqueIdentifier, OrganizationName,
        OrganizationIdentifier;
};

struct TKsefEnrollmentStatus {
    int Code = 0;
    QString Description;
    QString Details;
    TDateTime RequestDate = 0;
    QString CertificateSerialNumber;
    bool IsPending() const { return Code == 100; }
    // Code 200 is not enough: the serial number is needed to fetch the certificate with
    // RetrieveCertificates. With code 200 and no serial number, none of the three tests here is
    // true.
    bool IsIssued() const { return Code == 200 && !CertificateSerialNumber.isEmpty(); }
    // Starts at 400. Codes from 201 to 399 are neither pending, issued nor failed, so a caller
    // needs a branch for what is left.
    bool IsFailed() const { return Code > 399; }
    QString Text() const;
};

struct TKsefIssuedCertificate {
    QString SerialNumber;
    QString Name;
    TKsefCertificateType CertificateType = TKsefCertificateType::kctAuthentication;
    QByteArray Der;
};
using TKsefIssuedCertificates = QList<TKsefIssuedCertificate>;
void AddKsefIssuedCertificate(TKsefIssuedCertificates& AList, const TKsefIssuedCertificate& AItem);
int IndexOfKsefIssuedCertificate(const TKsefIssuedCertificates& AList, const QString& ASerialNumber);

// Describes a certificate without its bytes. To get those, pass SerialNumber to
// RetrieveCertificates, which returns them in Der.
struct TKsefCertificateListItem {
    QString SerialNumber;
    QString Name;
    TKsefCertificateType CertificateType = TKsefCertificateType::kctAuthentication;
    QString CommonName;
    QString Status;
    TDateTime ValidFrom = 0;
    TDateTime ValidTo = 0;
    TDateTime RequestDate = 0;
};
using TKsefCertificateList = QList<TKsefCertificateListItem>;
int KsefCertificateListCount(const TKsefCertificateList& AList);
void AddKsefCertificateListItem(TKsefCertificateList& AList, const TKsefCertificateListItem& AItem);

// ---- records of sessions ----

struct TKsefOnlineSession {
    // Passed as ASessionReference to the calls that send to, query or close this session.
    QString ReferenceNumber;
    TDateTime ValidUntil = 0;
};

struct TKsefInvoiceStatus {
    int Code = 0;
    QString Description;
    QString Details;
    QString ReferenceNumber;
    QString InvoiceNumber;
    QString KsefNumber;
    TDateTime AcquisitionDate = 0;
    TDateTime InvoicingDate = 0;
    QString OriginalKsefNumber;
    QString InvoiceHash;
    QString InvoiceFileName;
    int OrdinalNumber = 0;
    // Exactly 200; an invoice with code 100 or 250 is neither accepted nor rejected yet.
    bool IsAccepted() const { return Code == 200; }
    // The limit is lower than in TKsefSessionStatus: code 350 rejects an invoice but would not
    // mark a session as failed.
    bool IsRejected() const { return Code > 299; }
    // A duplicate is a rejection too, since 440 is above 299, so test this before IsRejected. The
    // original's number must be present, because without it there is no earlier invoice to point
    // to.
    bool IsDuplicate() const { return Code == 440 && !OriginalKsefNumber.isEmpty(); }
    QString Text() const;
};
using TKsefInvoiceStatuses = QList<TKsefInvoiceStatus>;

// Declares one piece of a batch package before it is sent. OrdinalNumber links it to the
// TKsefPartUpload that says where the piece goes.
struct TKsefBatchPart {
    int OrdinalNumber = 0;
    qint64 FileSize = 0;
    QString FileHash;
};
using TKsefBatchParts = QList<TKsefBatchPart>;

// The server's instructions for sending one piece: method, address and headers all come from the
// answer to OpenBatchSession. UploadBatchPart takes no access token, so nothing from the signed-in
// session needs adding.
struct TKsefPartUpload {
    int OrdinalNumber = 0;
    QString Method;
    QString Url;
    TKsefHttpHeaders Headers;
};
using TKsefPartUploads = QList<TKsefPartUpload>;

struct TKsefBatchSession {
    QString ReferenceNumber;
    TKsefPartUploads Uploads;
};

struct TKsefUpoPage {
    QString ReferenceNumber;
    QString DownloadUrl;
    // The link stops working at this time; DownloadSessionUpo fetches by ReferenceNumber instead.
    TDateTime DownloadUrlExpiration = 0;
};
using TKsefUpoPages = QList<TKsefUpoPage>;

struct TKsefSessionStatus {
    int Code = 0;
    QString Description;
    QString Details;
    TDateTime DateCreated = 0;
    TDateTime DateUpdated = 0;
    TDateTime ValidUntil = 0;
    int InvoiceCount = 0;
    int SuccessfulInvoiceCount = 0;
    int FailedInvoiceCount = 0;
    TKsefUpoPages UpoPages;
    // Speaks of the session as a whole and does not look at FailedInvoiceCount, so check the
    // counts or the single invoices as well.
    bool IsSuccess() const { return Code == 200; }
    bool IsFailed() const { return Code > 399; }
    QString Text() const;
};

void AddKsefInvoiceStatus(TKsefInvoiceStatuses& AList, const TKsefInvoiceStatus& AItem);
void AddKsefBatchPart(TKsefBatchParts& AList, const TKsefBatchPart& AItem);
void AddKsefPartUpload(TKsefPartUploads& AList, const TKsefPartUpload& AItem);
void AddKsefUpoPage(TKsefUpoPages& AList, const TKsefUpoPage& AItem);
int KsefInvoiceStatusCount(const TKsefInvoiceStatuses& AList);
int KsefUpoPageCount(const TKsefUpoPages& AList);
// Lets a caller match the statuses of a session to its own invoices by the hash of their content.
int IndexOfKsefInvoiceHash(const TKsefInvoiceStatuses& AList, const QString& AHash);
// Searches by ordinal number, which is not a position in the list, so the server may return the
// uploads in a different order.
int IndexOfKsefPartUpload(const TKsefPartUploads& AList, int AOrdinalNumber);

// ---- records of invoice queries, collective identifiers and limits ----

enum class TKsefInvoiceSubject { kisSeller, kisBuyer };
QString KsefInvoiceSubjectText(TKsefInvoiceSubject ASubject);
enum class TKsefInvoiceDateType { kidIssue, kidInvoicing, kidPermanentStorage };
QString KsefInvoiceDateTypeText(TKsefInvoiceDateType AType);

struct TKsefInvoiceQuery {
    TKsefInvoiceSubject Subject = TKsefInvoiceSubject::kisSeller;
    TKsefInvoiceDateType DateType = TKsefInvoiceDateType::kidIssue;
    TDateTime DateFrom = 0;
    TDateTime DateTo = 0; // 0: open range
    // Create takes no paging arguments, so a caller that wants a particular page sets PageOffset
    // and PageSize on the query it returns.
    int PageOffset = 0;
    int PageSize = 0;
    static TKsefInvoiceQuery Create(TKsefInvoiceSubject ASubject, TKsefInvoiceDateType ADateType, TDateTime AFrom, TDateTime ATo);
};

struct TKsefInvoiceMetadata {
    QString KsefNumber, InvoiceNumber;
    TDateTime IssueDate = 0, InvoicingDate = 0, AcquisitionDate = 0, PermanentStorageDate = 0;
    QString SellerNip, SellerName, BuyerIdType, BuyerId, BuyerName;
    Currency NetAmount, GrossAmount, VatAmount;
    QString CurrencyCode, InvoiceType, InvoicingMode, FormCode, FormSystemCode, InvoiceHash;
    bool HasAttachment = false;
    bool IsSelfInvoicing = false;
    bool IsFaInvoice() const;
};
using TKsefInvoiceMetadataList = QList<TKsefInvoiceMetadata>;
int KsefInvoiceMetadataCount(const TKsefInvoiceMetadataList& AList);
void AddKsefInvoiceMetadata(TKsefInvoiceMetadataList& AList, const TKsefInvoiceMetadata& AItem);
int IndexOfKsefNumber(const TKsefInvoiceMetadataList& AList, const QString& AKsefNumber);

// One page of a query. QueryInvoiceMetadata takes its query as const and returns a single page, so
// while HasMore is true the caller moves PageOffset and asks again.
struct TKsefInvoiceMetadataPage {
    bool HasMore = false;
    bool IsTruncated = false;
    TDateTime PermanentStorageHwmDate = 0;
    TKsefInvoiceMetadataList Invoices;
};

// Used in both directions: sent by GenerateCollectiveId and returned by GetCollectiveIdInvoices.
// Create has no parameter for CollectiveIdentifier or DetailsHidden, which belong to the answer.
struct TKsefCollectiveIdInvoice {
    QString KsefNumber;
    QString CollectiveIdentifier;
    // Needed because a zero Amount alone cannot tell "no payment given" from a payment of zero.
    bool HasPayment = false;
    Currency Amount;
    QString CurrencyCode;
    QString Description;
    bool DetailsHidden = false;
    static TKsefCollectiveIdInvoice Create(const QString& AKsefNumber, bool AHasPayment, Currency AAmount,
                                           const QString& ACurrencyCode, const QString& ADescription);
};
using TKsefCollectiveIdInvoices = QList<TKsefCollectiveIdInvoice>;
int KsefCollectiveIdInvoiceCount(const TKsefCollectiveIdInvoices& AList);
void AddKsefCollectiveIdInvoice(TKsefCollectiveIdInvoices& AList, const TKsefCollectiveIdInvoice& AItem);
int IndexOfKsefCollectiveIdInvoice(const TKsefCollectiveIdInvoices& AList, const QString& AKsefNumber);

struct TKsefCollectiveIdInfo {
    QString Identifier;
    bool CreatedInCurrentContext = false;
    TDateTime DateCreated = 0;
};
using TKsefCollectiveIdInfos = QList<TKsefCollectiveIdInfo>;
int KsefCollectiveIdInfoCount(const TKsefCollectiveIdInfos& AList);
void AddKsefCollectiveIdInfo(TKsefCollectiveIdInfos& AList, const TKsefCollectiveIdInfo& AItem);

struct TKsefContextLimits {
    // Zero until filled from an answer, so comparing against a default record makes any non-empty
    // list look too long.
    int CollectiveIdMaxInvoices = 0;
};

// ---- the client ----

class TKsefApiClient {
public:
    // Pages read by one listing at most, so a server that keeps answering cannot hold the program forever.
    static constexpr int MaxListPages = 1000;

    TKsefApiClient(const QString& ABaseUrl, IKsefTransportPtr ATransport = nullptr);
    // The caller owns the returned client; the transport stays shared.
    static std::unique_ptr<TKsefApiClient> ForEnvironment(TKsefEnvironment AEnvironment, IKsefTransportPtr ATransport = nullptr);
    const QString& BaseUrl() const { return FBaseUrl; }

    // Request helpers.
    TKsefHttpResponse SendRequest(TKsefHttpMethod AMethod, const QString& APath, const QByteArray& ABody,
                                  const QString& AContentType, const QString& ABearerToken, const QString& AAccept);
    QString SendJson(TKsefHttpMethod AMethod, const QString& APath, const TKsefJsonObject* AObject, const QString& ABearerToken);
    // Takes a body that is already written, and the continuation token of the previous page for
    // listings read in pieces.
    QString SendText(TKsefHttpMethod AMethod, const QString& APath, const QString& ABody, const QString& ABearerToken,
                     const QString& AContinuationToken);
    // Builds (does not raise) the exception of an answer outside 2xx: EKsefRateLimit for 429.
    static std::unique_ptr<EKsefError> ErrorFromResponse(const TKsefHttpResponse& AResponse);
    // Being noreturn, it can end a function that returns a value. The concrete type has to be
    // thrown: throwing through an EKsefError reference would copy the base part only and lose
    // EKsefRateLimit with its waiting time.
    [[noreturn]] static void RaiseFromResponse(const TKsefHttpResponse& AResponse);
    // The argument must already be UTC: noon on a Polish summer clock has to arrive as 10:00,
    // otherwise the moment sent is two hours off.
    static QString FormatDateTime(TDateTime AUtcTime);
    static TDateTime ParseDateTime(const QString& AText);

    // Sign-in.
    TKsefPublicKeys GetPublicKeys();
    TKsefChallenge Challenge();
    // The token arrives already encrypted, and APublicKeyId must name the key used for that, or
    // the server cannot decrypt it. AChallenge is the one from a preceding Challenge call.
    TKsefAuthInit AuthenticateWithToken(const QString& AChallenge, const TKsefContextIdentifier& AContext,
                                        const QByteArray& AEncryptedToken, const QString& APublicKeyId);
    // There is no challenge parameter because the challenge is part of the signed document and
    // must be in it before signing.
    TKsefAuthInit AuthenticateWithXades(const QString& ASignedXml, bool AVerifyCertificateChain);
    TKsefAuthStatus GetAuthStatus(const QString& AReferenceNumber, const QString& AAuthenticationToken);
    // Takes the authentication token, not an access token, and belongs after GetAuthStatus has
    // reported success.
    TKsefTokens RedeemTokens(const QString& AAuthenticationToken);
    TKsefTokenInfo RefreshAccessToken(const QString& ARefreshToken);
    void RevokeCurrentSession(const QString& AAccessToken);

    // KSeF tokens.
    TKsefSecret GenerateKsefToken(const QString& AAccessToken, const QStringList& APermissions, const QString& ADescription,
                                  QString& AReferenceNumber);
    // AReferenceNumber is the one GenerateKsefToken hands back through its reference parameter,
    // not the token itself.
    QString GetKsefTokenStatus(const QString& AAccessToken, const QString& AReferenceNumber);
    void RevokeKsefToken(const QString& AAccessToken, const QString& AReferenceNumber);

    // Certificates.
    TKsefCertificateLimits GetCertificateLimits(const QString& AAccessToken);
    TKsefEnrollmentData GetEnrollmentData(const QString& AAccessToken);
    // Returns the reference number to poll with GetEnrollmentStatus. ACsr holds the public key and
    // a signature only, so the caller must keep the matching private key or the issued certificate
    // is of no use.
    QString EnrollCertificate(const QString& AAccessToken, const QString& AName, TKsefCertificateType AType, const QByteArray& ACsr,
                              TDateTime AValidFrom);
    TKsefEnrollmentStatus GetEnrollmentStatus(const QString& AAccessToken, const QString& AReferenceNumber);
    TKsefIssuedCertificates RetrieveCertificates(const QString& AAccessToken, const QStringList& ASerialNumbers);
    TKsefCertificateList QueryCertificates(const QString& AAccessToken, TKsefCertificateType AType, const QString& AStatus);
    void RevokeCertificate(const QString& AAccessToken, const QString& ASerialNumber, const QString& AReason);

    // Sessions.
    TKsefOnlineSession OpenOnlineSession(const QString& AAccessToken, const QByteArray& AEncryptedKey, const QByteArray& AIv,
                                         const QString& APublicKeyId);
    // Takes the plain XML and the plain key, unlike OpenOnlineSession, which takes the key
    // encrypted. Both must be the same key, and AIv the same vector, as the session was opened
    // with, or the server cannot read the invoice.
    QString SendOnlineInvoice(const QString& AAccessToken, const QString& ASessionReference, const QByteArray& AXml,
                              const QByteArray& AKey, const QByteArray& AIv, bool AOffline, const QString& AHashOfCorrectedInvoice);
    void CloseOnlineSession(const QString& AAccessToken, const QString& ASessionReference);
    TKsefSessionStatus GetSessionStatus(const QString& AAccessToken, const QString& ASessionReference);
    TKsefInvoiceStatus GetSessionInvoiceStatus(const QString& AAccessToken, const QString& ASessionReference,
                                               const QString& AInvoiceReference);
    TKsefInvoiceStatuses GetSessionInvoices(const QString& AAccessToken, const QString& ASessionReference);
    // Returned as bytes so the confirmation can be stored as received; re-encoding a signed XML
    // document can break its signature.
    QByteArray DownloadInvoiceUpo(const QString& AAccessToken, const QString& ASessionReference, const QString& AKsefNumber);
    QByteArray DownloadSessionUpo(const QString& AAccessToken, const QString& ASessionReference, const QString& AUpoReference);
    // The size and hash of the package and of each part are sent here, before any upload, so the
    // package must be finished and split first.
    TKsefBatchSession OpenBatchSession(const QString& AAccessToken, const QByteArray& AEncryptedKey, const QByteArray& AIv,
                                       const QString& APublicKeyId, qint64 AZipSize, const QString& AZipHash,
                                       const TKsefBatchParts& AParts, bool AOffline);
    // AData must be the very bytes whose size and hash were declared for the same ordinal number
    // when the session was opened.
    void UploadBatchPart(const TKsefPartUpload& AUpload, const QByteArray& AData);
    // Belongs after the last part has been uploaded, as closing tells the server that the package
    // is complete.
    void CloseBatchSession(const QString& AAccessToken, const QString& ASessionReference);

    // Invoices, collective identifiers, limits.
    TKsefInvoiceMetadataPage QueryInvoiceMetadata(const QString& AAccessToken, const TKsefInvoiceQuery& AQuery);
    QByteArray DownloadInvoice(const QString& AAccessToken, const QString& AKsefNumber);
    QString GenerateCollectiveId(const QString& AAccessToken, const TKsefCollectiveIdInvoices& AInvoices);
    TKsefCollectiveIdInvoices GetCollectiveIdInvoices(const QString& AAccessToken, const QStringList& AIdentifiers);
    TKsefCollectiveIdInfos GetInvoiceCollectiveIds(const QString& AAccessToken, const QString& AKsefNumber);
    TKsefContextLimits GetContextLimits(const QString& AAccessToken);

    // Body builders.
    static QString KsefTokenJson(const QStringList& APermissions, const QString& ADescription);
    static QString EnrollmentJson(const QString& AName, TKsefCertificateType AType, const QByteArray& ACsr, TDateTime AValidFrom);
    static QString CertificateName(const QString& AName);
    // Gets the plain XML together with key and vector, so the encryption is done while the body is
    // built and the transport sees only the finished text.
    static QString SendInvoiceJson(const QByteArray& AXml, const QByteArray& AKey, const QByteArray& AIv, bool AOffline,
                                   const QString& AHashOfCorrectedInvoice);
    // Here the key comes in encrypted form, as it travels in the body itself.
    static QString BatchSessionJson(const QByteArray& AEncryptedKey, const QByteArray& AIv, const QString& APublicKeyId,
                                    qint64 AZipSize, const QString& AZipHash, const TKsefBatchParts& AParts, bool AOffline);
    static QString InvoiceQueryJson(const TKsefInvoiceQuery& AQuery);
    static QString CollectiveIdJson(const TKsefCollectiveIdInvoices& AInvoices);
    static QString CollectiveIdInvoicesJson(const QStringList& AIdentifiers);

    // Parsers.
    static TKsefPublicKeys ParsePublicKeys(const QString& AJson);
    static TKsefChallenge ParseChallenge(const QString& AJson);
    static TKsefAuthInit ParseAuthInit(const QString& AJson);
    static TKsefAuthStatus ParseAuthStatus(const QString& AJson);
    static TKsefTokens ParseTokens(const QString& AJson);
    static TKsefTokenInfo ParseTokenRefresh(const QString& AJson);
    static TKsefCertificateLimits ParseCertificateLimits(const QString& AJson);
    static TKsefEnrollmentData ParseEnrollmentData(const QString& AJson);
    static TKsefEnrollmentStatus ParseEnrollmentStatus(const QString& AJson);
    static TKsefIssuedCertificates ParseIssuedCertificates(const QString& AJson);
    static TKsefCertificateList ParseCertificateList(const QString& AJson);
    static TKsefOnlineSession ParseOnlineSession(const QString& AJson);
    static TKsefInvoiceStatus ParseInvoiceStatus(const QString& AJson);
    static TKsefSessionStatus ParseSessionStatus(const QString& AJson);
    static TKsefBatchSession ParseBatchSession(const QString& AJson);
    // AContinuationToken is an output: it goes into the SendText call for the next page, and the
    // listing is finished when none comes back.
    static TKsefInvoiceStatuses ParseSessionInvoices(const QString& AJson, QString& AContinuationToken);
    static TKsefInvoiceMetadataPage ParseInvoiceMetadataPage(const QString& AJson);
    static TKsefContextLimits ParseContextLimits(const QString& AJson);
    static TKsefCollectiveIdInvoices ParseCollectiveIdInvoices(const QString& AJson, QString& AContinuationToken);
    static TKsefCollectiveIdInfos ParseInvoiceCollectiveIds(const QString& AJson, QString& AContinuationToken);

private:
    // Set at construction with no setter, so another environment needs another client.
    QString FBaseUrl;
    // Shared ownership: the transport lives as long as the last client or caller that holds it.
    IKsefTransportPtr FTransport;
};
