/*
 * Plays the KSeF v2 HTTP API on a loopback port for tests, with keys, tokens, certificates,
 * sessions and invoices held in memory. A request goes from the loopback server's callback to
 * Handle, which takes FLock, serves a pending rate limit, splits the address and calls Route;
 * Route tries one endpoint after another and answers through the Fake helpers or Error. Test code
 * steers the replies with the setters, which take the same lock, so a setting must be made before
 * the request it is meant for. NextReference, Error, ListedMetadata and the UPO builders take no
 * lock themselves and rely on their caller holding it. A client signs in by fetching a challenge,
 * posting a token or a signed document, polling the status and redeeming the access token that the
 * later endpoints ask for.
 */
#include "ksef/testing/KsefFakeServer.h"

#include "ksef/testing/KsefTestCrypto.h"
#include "ksef/testing/KsefXmlSignatureCheck.h"
#include "ksef/uKsefSettingsRepository.h"
#include "ksef/uKsefWinCrypt.h"
#include "platform/zip/Zip.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>
#include <QUrlQuery>
#include <chrono>
#include <thread>
#include <QUuid>

#include <stdexcept>

namespace {

// Gives the reason phrase for the status line and the title of a problem-details body. Tests may
// set failure statuses outside this list, and those still get a well-formed line: 503 becomes
// "HTTP/1.1 503 Status".
QByteArray FakeStatusText(int AStatus)
{
    switch (AStatus) {
    case 200: return "OK";
    case 201: return "Created";
    case 202: return "Accepted";
    case 204: return "No Content";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    default: return "Status";
    }
}

// Builds the whole HTTP response as bytes. AExtraHeaders is inserted as it stands, so each header
// in it must bring its own "\r\n", as the Retry-After callers do; without it the Content-Length
// header would run on in the same line.
QByteArray FakeReply(int AStatus, const QByteArray& AContentType, const QByteArray& ABody, const QByteArray& AExtraHeaders = {})
{
    QByteArray reply = "HTTP/1.1 " + QByteArray::number(AStatus) + ' ' + FakeStatusText(AStatus) + "\r\n";
    // An empty content type leaves the header out, which the bodiless 201 and 204 replies use.
    if (!AContentType.isEmpty())
        reply += "Content-Type: " + AContentType + "\r\n";
    reply += AExtraHeaders;
    // The length counts bytes, not characters: the Polish texts are already UTF-8 here, where a
    // letter such as "ż" takes two. The blank line after the Connection header separates the
    // headers from the body.
    reply += "Content-Length: " + QByteArray::number(ABody.size()) + "\r\nConnection: close\r\n\r\n" + ABody;
    return reply;
}

QByteArray FakeJson(int AStatus, const QJsonObject& AObject)
{
    return FakeReply(AStatus, "application/json; charset=utf-8", QJsonDocument(AObject).toJson(QJsonDocument::Compact));
}

QByteArray FakeJsonArray(const QJsonArray& AArray)
{
    return FakeReply(200, "application/json; charset=utf-8", QJsonDocument(AArray).toJson(QJsonDocument::Compact));
}

// Current UTC time shifted by the offset. A negative offset gives a moment in the past:
// FakeNow(-60) is one minute ago.
QString FakeNow(qint64 AOffsetSeconds = 0)
{
    return QDateTime::currentDateTimeUtc().addSecs(AOffsetSeconds).toString(Qt::ISODateWithMs);
}

// The validity is only announced to the client. The token sets keep no time, so an access token
// stays accepted after validUntil until its session is deleted.
QJsonObject FakeToken(const QString& AToken, qint64 AValidSeconds)
{
    return QJsonObject{{QStringLiteral("token"), AToken}, {QStringLiteral("validUntil"), FakeNow(AValidSeconds)}};
}

// Two UUIDs of 36 characters joined into a token of 72, so tokens issued during a test do not
// collide.
QString FakeRandomToken()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces) + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// The details key is left out when there are none, rather than sent as an empty array.
QJsonObject FakeStatus(int ACode, const QString& ADescription, const QStringList& ADetails = {})
{
    QJsonObject status{{QStringLiteral("code"), ACode}, {QStringLiteral("description"), ADescription}};
    if (!ADetails.isEmpty())
        status.insert(QStringLiteral("details"), QJsonArray::fromStringList(ADetails));
    return status;
}

// Reads a sample compiled into the program's Qt resources. A missing sample throws: within a
// request Handle turns that into a 400 reply, while a direct call of SampleInvoice passes the
// exception to the test.
QByteArray FakeResource(const QString& AName)
{
    QFile file(QStringLiteral(":/ksef/testing/") + AName);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("missing UPO resource");
    return file.readAll();
}

} // namespace

TKsefFakeServer::TKsefFakeServer()
{
    // The key pair is made before the server, because the callback needs it as soon as requests
    // come in. This one pair decrypts the clients' KSeF tokens and symmetric keys and also signs
    // the certificates issued to them.
    const TKsefTestKeyPair keys = KsefTestMakeRsaCertificate(QStringLiteral("KSeF fake"));
    FKeys.CertificateDer = keys.CertificateDer;
    FKeys.PrivateKeyDer = keys.PrivateKeyDer;
    FServer = std::make_unique<TLoopbackHttpServer>([this](const TLoopbackRequest& ARequest) {
        // The artificial delay runs before Handle takes FLock, so a test can still call the
        // setters and getters while a request waits. The space after the path in the compared text
        // keeps the delay away from the longer "/invoices" and "/ksef" addresses. Waiting in steps
        // of 10 ms lets the loop notice FStopping soon.
        if (FCollectiveDelayMs > 0 && ARequest.RequestLine.startsWith("POST /v2/collective-identifiers ")) {
            QElapsedTimer waited;
            waited.start();
            while (!FStopping && waited.elapsed() < FCollectiveDelayMs)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return Handle(ARequest);
    });
}

TKsefFakeServer::~TKsefFakeServer()
{
    // Must be set before the server is reset: a handler still inside the delay loop then leaves it
    // at once instead of holding up the stop for the rest of the delay.
    FStopping = true;
    FServer.reset(); // stops the thread before the state it uses goes
}

// Stores credentials with the same KsefToken() that the token sign-in endpoint compares with, so a
// client reading these settings can sign in here. The environment is set for the company first,
// with the same value the credentials carry.
void TKsefFakeServer::SaveTokenSignIn(TKsefSettingsRepository& ASettings, int ACompany, TKsefEnvironment AEnvironment)
{
    ASettings.SetEnvironment(ACompany, AEnvironment, QStringLiteral("jan"));
    TKsefCredentials c;
    c.CompanyId = ACompany;
    c.Environment = AEnvironment;
    c.Method = TKsefAuthMethod::kamToken;
    c.SetTokenText(KsefToken());
    ASettings.SaveCredentials(c, QStringLiteral("jan"));
}

// The address ends in "/v2" without a slash; Route strips that segment before it compares
// endpoints. The part uploads of a batch live outside this base address.
QString TKsefFakeServer::BaseUrl() const { return QStringLiteral("http://127.0.0.1:%1/v2").arg(FServer->Port()); }
quint16 TKsefFakeServer::Port() const { return FServer->Port(); }
QList<TLoopbackRequest> TKsefFakeServer::Requests() const { return FServer->Requests(); }

QByteArray TKsefFakeServer::SampleInvoice()
{
    return FakeResource(QStringLiteral("fa3-przyklad-1.xml"));
}

// Gives a working access token without the sign-in steps. It is not entered in FTokenSessions, so
// a client using it counts as signed in by signature and may request certificates.
QString TKsefFakeServer::IssueAccessToken()
{
    std::lock_guard lock(FLock);
    const QString token = FakeRandomToken();
    FAccessTokens.insert(token);
    return token;
}

// Adds a session that is closed from the start, because the status endpoints show KSeF numbers
// only for closed sessions. The invoices carry no XML, so the download endpoint does not find
// them, and the hash is taken from the invoice number instead of any content. The ordinal appears
// as twelve hexadecimal digits: invoice 10 gets "-20260201-00000000000A-AB" after the NIP.
QString TKsefFakeServer::AddSessionStatuses(int ACount)
{
    std::lock_guard lock(FLock);
    TFakeSession session;
    session.Reference = NextReference("SO");
    session.Closed = true;
    for (int i = 1; i <= ACount; ++i) {
        TFakeInvoice invoice;
        invoice.Ordinal = i;
        invoice.Reference = NextReference("EE");
        invoice.KsefNumber = ContextNip() + QStringLiteral("-20260201-%1-AB").arg(i, 12, 16, QLatin1Char('0')).toUpper();
        invoice.InvoiceNumber = QStringLiteral("FV/%1/2026").arg(i);
        invoice.Hash = KsefBase64Encode(KsefSha256(invoice.InvoiceNumber.toUtf8()));
        session.Invoices.append(invoice);
    }
    FSessions.insert(session.Reference, session);
    return session.Reference;
}

// Returns the decrypted invoice as the server took it in. An unknown session reads as an empty
// one, so an unknown session, an unknown invoice and an invoice without XML all give an empty
// result.
QByteArray TKsefFakeServer::ReceivedInvoiceXml(const QString& ASessionReference, const QString& AInvoiceReference) const
{
    std::lock_guard lock(FLock);
    for (const TFakeInvoice& invoice : FSessions.value(ASessionReference).Invoices)
        if (invoice.Reference == AInvoiceReference)
            return invoice.Xml;
    return {};
}

// Reports the options the client sent with the invoice. When the session or the invoice is unknown
// the result is false and both output parameters keep their earlier values.
bool TKsefFakeServer::ReceivedInvoiceOptions(const QString& ASessionReference, const QString& AInvoiceReference, bool& AOfflineMode,
                                             QString& AHashOfCorrectedInvoice) const
{
    std::lock_guard lock(FLock);
    for (const TFakeInvoice& invoice : FSessions.value(ASessionReference).Invoices)
        if (invoice.Reference == AInvoiceReference) {
            AOfflineMode = invoice.OfflineMode;
            AHashOfCorrectedInvoice = invoice.HashOfCorrectedInvoice;
            return true;
        }
    return false;
}

// The package is the decrypted archive. It is empty until the batch session has been closed and
// the package has matched its declared hash.
QByteArray TKsefFakeServer::ReceivedBatchPackage(const QString& ASessionReference) const
{
    std::lock_guard lock(FLock);
    return FSessions.value(ASessionReference).Package;
}

void TKsefFakeServer::SetProblemDetails(bool AValue) { std::lock_guard lock(FLock); FProblemDetails = AValue; }
// With this on, paged lists ignore the client's token, give the first page again and hand out the
// same token with it, so a client that pages until the token disappears would never end.
void TKsefFakeServer::SetRepeatContinuationToken(bool AValue) { std::lock_guard lock(FLock); FRepeatToken = AValue; }
// The same trial for the certificate query, which pages by number: page 0 comes back for any
// requested offset, with hasMore still true.
void TKsefFakeServer::SetRepeatCertificatePages(bool AValue) { std::lock_guard lock(FLock); FRepeatCertificatePages = AValue; }
void TKsefFakeServer::SetEmptySessionUpo(bool AValue) { std::lock_guard lock(FLock); FEmptySessionUpo = AValue; }
// Works once, on the next request to any address. A negative value means off, so 0 is a real
// setting and sends "Retry-After: 0".
void TKsefFakeServer::SetRateLimitNext(int ARetryAfterSeconds) { std::lock_guard lock(FLock); FRateLimitNext = ARetryAfterSeconds; }
void TKsefFakeServer::SetMetadataInvoiceCount(int ACount) { std::lock_guard lock(FLock); FMetadataCount = ACount; }
void TKsefFakeServer::SetCertificateCount(int ACount) { std::lock_guard lock(FLock); FCertificateCount = ACount; }
void TKsefFakeServer::SetEnrollmentPending(bool AValue) { std::lock_guard lock(FLock); FEnrollmentPending = AValue; }
// Applies to any enrollment polled from now on, including those already accepted. It goes before
// the pending switch, and a code of 0 or less turns it off.
void TKsefFakeServer::RejectEnrollments(int ACode, const QString& ADescription)
{
    std::lock_guard lock(FLock);
    FEnrollmentRejectCode = ACode;
    FEnrollmentRejectText = ADescription;
}
// The enrollment status still reports success and a serial number, but retrieval leaves the
// certificate out of its list.
void TKsefFakeServer::SetWithholdIssuedCertificates(bool AValue) { std::lock_guard lock(FLock); FWithholdIssued = AValue; }
int TKsefFakeServer::RefusedSignatures() const { std::lock_guard lock(FLock); return FRefusedSignatures; }

// One status for all sign-ins, not for a single one. It shows at the next poll, and tokens can be
// redeemed only while the code is 200, so a test can hold sign-ins at 100 and release them later.
void TKsefFakeServer::SetAuthStatus(int ACode, const QStringList& ADetails)
{
    std::lock_guard lock(FLock);
    FAuthStatusCode = ACode;
    FAuthStatusDetails = ADetails;
}

// The next ACount token sign-ins fail before their content is looked at, so even a correct request
// uses one up. Signing in by signature is not affected.
void TKsefFakeServer::FailTokenSignIns(int ACount, int AHttpStatus, int ACode, const QString& ADescription)
{
    std::lock_guard lock(FLock);
    FTokenFailures = ACount;
    FTokenFailureStatus = AHttpStatus;
    FTokenFailureCode = ACode;
    FTokenFailureText = ADescription;
}

// The counted failures come after the check of the refresh token, so a request with an unknown
// token gets 401 without using one up. A status of 401 is answered with the usual unauthorized
// reply.
void TKsefFakeServer::FailRefreshes(int ACount, int AHttpStatus)
{
    std::lock_guard lock(FLock);
    FRefreshFailures = ACount;
    FRefreshFailureStatus = AHttpStatus;
}

// The ordinal counts from the sends made so far: after 4 sends, an ordinal of 2 means the 6th. The
// count runs across all online sessions and includes sends later refused for their content, but
// not sends to a closed or unknown session.
void TKsefFakeServer::SetInvoiceRateLimitAt(int AOrdinal) { std::lock_guard lock(FLock); FRateLimitInvoice = FInvoiceSends + AOrdinal; }
void TKsefFakeServer::RejectInvoiceAt(int AOrdinal) { std::lock_guard lock(FLock); FRejectInvoice = FInvoiceSends + AOrdinal; }
// Both UPO endpoints then return the sample untouched, so its session reference, KSeF numbers and
// hashes are not those of the client's invoices.
void TKsefFakeServer::SetForeignUpo(bool AValue) { std::lock_guard lock(FLock); FForeignUpo = AValue; }
// The filter is kept and runs later within a request, while FLock is held, so it should not call
// back into this object. An empty function turns it off.
void TKsefFakeServer::SetInvoiceUpoFilter(std::function<QByteArray(const QByteArray&)> AFilter)
{
    std::lock_guard lock(FLock);
    FInvoiceUpoFilter = std::move(AFilter);
}

// The chosen send is still accepted with 202. Its status then reads 440 and names
// AOriginalKsefNumber as the invoice received earlier.
void TKsefFakeServer::DuplicateInvoiceAt(int AOrdinal, const QString& AOriginalKsefNumber)
{
    std::lock_guard lock(FLock);
    FDuplicateInvoice = FInvoiceSends + AOrdinal;
    FDuplicateOriginal = AOriginalKsefNumber;
}

// Online and batch openings draw on the same count, so a count of 2 can be spent on one of each.
void TKsefFakeServer::FailSessionOpens(int ACount, int ACode)
{
    std::lock_guard lock(FLock);
    FOpenFailures = ACount;
    FOpenFailureCode = ACode;
}

// Takes effect on closed batch sessions; an open one reports 100 whatever is set here. Any code
// other than 200 also hides the session's invoices and its UPO, and an empty description falls
// back to a built-in text.
void TKsefFakeServer::SetBatchStatus(int ACode, const QString& ADescription)
{
    std::lock_guard lock(FLock);
    FBatchStatus = ACode;
    FBatchStatusText = ADescription;
}

// A UPO of the invoice in the session, shaped as the official example.
QByteArray TKsefFakeServer::InvoiceUpo(const QString& ASession, const TFakeInvoice& AInvoice) const
{
    QString text = QString::fromUtf8(FakeResource(QStringLiteral("upo-faktura-kontekst-id-nip.xml")));
    // The sample goes out before the replacements and the filter, so FInvoiceUpoFilter has no
    // effect while the foreign UPO is on.
    if (FForeignUpo)
        return text.toUtf8();
    // Replaces the text of each element of that name, which must have no prefix, attributes or
    // child elements to match. The value acts as a regular expression replacement, where a
    // backslash would start a back-reference; the references, KSeF numbers and Base64 hashes
    // passed here contain none.
    const auto set = [&](const QString& AElement, const QString& AValue) {
        text.replace(QRegularExpression(QStringLiteral("<%1>[^<]*</%1>").arg(AElement)), QStringLiteral("<%1>%2</%1>").arg(AElement, AValue));
    };
    set(QStringLiteral("NumerReferencyjnySesji"), ASession);
    set(QStringLiteral("NumerKSeFDokumentu"), AInvoice.KsefNumber);
    set(QStringLiteral("SkrotDokumentu"), AInvoice.Hash);
    // The filter gets the finished UPO and can spoil or change it just before it is sent.
    return FInvoiceUpoFilter ? FInvoiceUpoFilter(text.toUtf8()) : text.toUtf8();
}

// One page of the session's UPO listing every invoice of the session.
QByteArray TKsefFakeServer::SessionUpoPage(const TFakeSession& ASession) const
{
    const QString sample = QString::fromUtf8(FakeResource(QStringLiteral("upo-sesja-kontekst-id-nip.xml")));
    if (FForeignUpo)
        return sample.toUtf8();
    // The sample is cut into a head, up to the first document element, and that first element,
    // which serves as the pattern for each invoice. The 11 is the length of "</Dokument>", so the
    // pattern includes its closing tag.
    const qsizetype first = sample.indexOf(QStringLiteral("<Dokument>"));
    const qsizetype end = sample.indexOf(QStringLiteral("</Dokument>")) + 11;
    QString head = sample.left(first);
    head.replace(QRegularExpression(QStringLiteral("<NumerReferencyjnySesji>[^<]*</NumerReferencyjnySesji>")),
                 QStringLiteral("<NumerReferencyjnySesji>%1</NumerReferencyjnySesji>").arg(ASession.Reference));
    const QString document = sample.mid(first, end - first);
    QString body;
    // Each invoice gets its own copy of the pattern. Whatever follows the first document in the
    // sample is dropped, which is why the root element is closed by hand at the end. A session
    // without invoices gives the head and the closing tag alone.
    for (const TFakeInvoice& invoice : ASession.Invoices) {
        QString d = document;
        d.replace(QRegularExpression(QStringLiteral("<NumerKSeFDokumentu>[^<]*</NumerKSeFDokumentu>")),
                  QStringLiteral("<NumerKSeFDokumentu>%1</NumerKSeFDokumentu>").arg(invoice.KsefNumber));
        d.replace(QRegularExpression(QStringLiteral("<SkrotDokumentu>[^<]*</SkrotDokumentu>")),
                  QStringLiteral("<SkrotDokumentu>%1</SkrotDokumentu>").arg(invoice.Hash));
        body += d + QStringLiteral("\n\t");
    }
    return (head + body + QStringLiteral("</Potwierdzenie>")).toUtf8();
}

// Once one invoice is listed, the metadata query answers from this list, with dates and roles
// applied, and the generated invoices of SetMetadataInvoiceCount are no longer used.
void TKsefFakeServer::AddListedInvoice(const TKsefFakeListedInvoice& AInvoice) { std::lock_guard lock(FLock); FListed.append(AInvoice); }
// Zero or less means no truncation. The cut applies to the matching invoices after sorting and
// before paging.
void TKsefFakeServer::SetMetadataTruncateAfter(int ACount) { std::lock_guard lock(FLock); FTruncateAfter = ACount; }
void TKsefFakeServer::SetPermanentStorageHwm(const QString& AIsoDate) { std::lock_guard lock(FLock); FHwm = AIsoDate; }

// Sets the limit for each role separately and starts both counts again: index 0 is the seller's
// side, index 1 the buyer's. A limit of 0 refuses the first query already, and a negative one
// turns the limit off.
void TKsefFakeServer::SetListQueryLimit(int AQueries, int ARetryAfter)
{
    std::lock_guard lock(FLock);
    FListQueryLimit = AQueries;
    FListRetryAfter = ARetryAfter;
    FListQueries[0] = FListQueries[1] = 0;
}

void TKsefFakeServer::RefuseDownloads(int ACount, int ARetryAfter)
{
    std::lock_guard lock(FLock);
    FDownloadRefusals = ACount;
    FDownloadRetryAfter = ARetryAfter;
}

// Counts queries that passed the check of the date and page size, including those then refused by
// the limit.
int TKsefFakeServer::ListQueries() const
{
    std::lock_guard lock(FLock);
    return FListQueries[0] + FListQueries[1];
}

// The refusal used by the metadata and download limits. The wait is given twice, in the
// Retry-After header and in the Polish text, so both must come from the same value.
QByteArray TKsefFakeServer::RateLimited(int ARetryAfter) const
{
    const QString text = QStringLiteral("Przekroczono limit żądań. Spróbuj ponownie po %1 sekundach.").arg(ARetryAfter);
    const QJsonObject body{{QStringLiteral("status"), FakeStatus(429, QStringLiteral("Too Many Requests"), {text})}};
    return FakeReply(429, "application/json", QJsonDocument(body).toJson(QJsonDocument::Compact),
                     "Retry-After: " + QByteArray::number(ARetryAfter) + "\r\n");
}

// Answers a metadata query from the listed invoices: picks those of the right role and date, sorts
// them, truncates, then cuts out page AOffset. The order matters, since truncation counts sorted
// matches and not the items of one page.
QByteArray TKsefFakeServer::ListedMetadata(const QJsonObject& ABody, int AOffset, int ASize) const
{
    const QJsonObject range = ABody.value(QStringLiteral("dateRange")).toObject();
    const QString type = range.value(QStringLiteral("dateType")).toString();
    const bool buyer = ABody.value(QStringLiteral("subjectType")).toString() == QLatin1String("Subject2");
    const QDateTime from = QDateTime::fromString(range.value(QStringLiteral("from")).toString(), Qt::ISODateWithMs);
    const QString toText = range.value(QStringLiteral("to")).toString();
    // A missing end of the range means up to the present moment.
    const QDateTime to = toText.isEmpty() ? QDateTime::currentDateTimeUtc() : QDateTime::fromString(toText, Qt::ISODateWithMs);
    // Picks the date named by the query's dateType. The issue date has no time and is read as
    // midnight UTC, so an invoice issued on 2026-02-01 falls outside a range that starts at 08:00
    // UTC that day.
    const auto dateOf = [&](const TKsefFakeListedInvoice& AInvoice) {
        if (type == QLatin1String("Invoicing"))
            return QDateTime::fromString(AInvoice.InvoicingDate, Qt::ISODateWithMs);
        if (type == QLatin1String("PermanentStorage"))
            return QDateTime::fromString(AInvoice.PermanentStorageDate, Qt::ISODateWithMs);
        return QDateTime(QDate::fromString(AInvoice.IssueDate, Qt::ISODate), QTime(0, 0), Qt::UTC);
    };
    // Each date read once: tests list thousands of invoices.
    QList<std::pair<QDateTime, const TKsefFakeListedInvoice*>> dated;
    // The pairs point into FListed instead of copying each invoice. That holds because FLock is
    // kept for the whole request, so the list cannot change before the matches are copied below.
    for (const TKsefFakeListedInvoice& invoice : FListed) {
        // Subject2 asks for invoices in which the company is the buyer; any other subject type is
        // treated as the seller.
        if ((buyer ? invoice.BuyerNip : invoice.SellerNip) != ContextNip())
            continue;
        const QDateTime date = dateOf(invoice);
        // Both ends of the range are included, so an invoice dated exactly at the border of two
        // adjoining ranges comes back in both.
        if (date >= from && date <= to)
            dated.append({date, &invoice});
    }
    // The stable sort leaves invoices of the same date in the order the test added them, so that
    // page borders stay the same from one query to the next.
    std::stable_sort(dated.begin(), dated.end(), [](const auto& A, const auto& B) { return A.first < B.first; });
    QList<TKsefFakeListedInvoice> matches;
    for (const auto& d : dated)
        matches.append(*d.second);
    const bool truncated = FTruncateAfter > 0 && matches.size() > FTruncateAfter;
    if (truncated)
        matches = matches.mid(0, FTruncateAfter);
    QJsonArray list;
    // AOffset is a page number, not an item index: offset 1 with size 10 gives items 10 to 19. A
    // page past the end gives an empty list.
    for (int i = AOffset * ASize; i < std::min<int>(static_cast<int>(matches.size()), (AOffset + 1) * ASize); ++i) {
        const TKsefFakeListedInvoice& m = matches[i];
        // The amounts and party names are fixed, and the acquisition date repeats the invoicing
        // date. The hash is computed from the invoice's XML unless the test gave one, which lets a
        // test list a hash that does not fit the content.
        list.append(QJsonObject{
            {QStringLiteral("ksefNumber"), m.KsefNumber},
            {QStringLiteral("invoiceNumber"), m.InvoiceNumber},
            {QStringLiteral("issueDate"), m.IssueDate},
            {QStringLiteral("invoicingDate"), m.InvoicingDate},
            {QStringLiteral("acquisitionDate"), m.InvoicingDate},
            {QStringLiteral("permanentStorageDate"), m.PermanentStorageDate},
            {QStringLiteral("seller"), QJsonObject{{QStringLiteral("nip"), m.SellerNip}, {QStringLiteral("name"), QStringLiteral("Sprzedawca")}}},
            {QStringLiteral("buyer"), QJsonObject{{QStringLiteral("identifier"), QJsonObject{{QStringLiteral("type"), QStringLiteral("Nip")},
                                                                                             {QStringLiteral("value"), m.BuyerNip}}},
                                                  {QStringLiteral("name"), QStringLiteral("Nabywca")}}},
            {QStringLiteral("netAmount"), 100.0},
            {QStringLiteral("grossAmount"), 123.0},
            {QStringLiteral("vatAmount"), 23.0},
            {QStringLiteral("currency"), QStringLiteral("PLN")},
            {QStringLiteral("invoicingMode"), QStringLiteral("Online")},
            {QStringLiteral("invoiceType"), QStringLiteral("Vat")},
            {QStringLiteral("formCode"), QJsonObject{{QStringLiteral("systemCode"), QStringLiteral("FA (3)")},
                                                     {QStringLiteral("schemaVersion"), QStringLiteral("1-0E")},
                                                     {QStringLiteral("value"), QStringLiteral("FA")}}},
            {QStringLiteral("isSelfInvoicing"), false},
            {QStringLiteral("hasAttachment"), false},
            {QStringLiteral("invoiceHash"), m.Hash.isEmpty() ? KsefBase64Encode(KsefSha256(m.Xml)) : m.Hash}});
    }
    // With 25 matches truncated to 20 and a page size of 10, page 0 has hasMore true and
    // isTruncated false. Page 1 is the last and has both true, which tells the client that more
    // invoices exist but that paging on will not reach them.
    const bool lastPage = (AOffset + 1) * ASize >= matches.size();
    QJsonObject o{{QStringLiteral("hasMore"), !lastPage || truncated},
                  {QStringLiteral("isTruncated"), truncated && lastPage && !list.isEmpty()},
                  {QStringLiteral("invoices"), list}};
    if (!FHwm.isEmpty())
        o.insert(QStringLiteral("permanentStorageHwmDate"), FHwm);
    return FakeJson(200, o);
}

// Fails the next creation of a collective identifier and then clears itself. A status of 0 stands
// for no failure.
void TKsefFakeServer::FailNextCollectiveId(int AHttpStatus, int ACode, const QStringList& ADetails)
{
    std::lock_guard lock(FLock);
    FCollectiveFailStatus = AHttpStatus;
    FCollectiveFailCode = ACode;
    FCollectiveFailDetails = ADetails;
}

// The limit is only reported by the context limits endpoint; creating an identifier does not
// compare the number of invoices with it.
void TKsefFakeServer::SetCollectiveIdLimit(int AMaxInvoices) { std::lock_guard lock(FLock); FCollectiveLimit = AMaxInvoices; }

// Used for access tokens handed out by redeeming and refreshing after this call. A negative value
// announces a token that has already expired.
void TKsefFakeServer::SetAccessTokenValidity(int ASeconds) { std::lock_guard lock(FLock); FAccessValidity = ASeconds; }

// The figures are only reported. Enrollments neither check them nor lower the remaining counts, so
// a test that needs other values must set them again.
void TKsefFakeServer::SetCertificateLimits(bool ACanRequest, int AEnrollmentRemaining, int AEnrollmentLimit, int ACertificateRemaining,
                                           int ACertificateLimit)
{
    std::lock_guard lock(FLock);
    FCanRequest = ACanRequest;
    FLimits[0] = AEnrollmentRemaining;
    FLimits[1] = AEnrollmentLimit;
    FLimits[2] = ACertificateRemaining;
    FLimits[3] = ACertificateLimit;
}

// One counter serves all kinds of reference, so no two are alike. With the counter at 26 and kind
// "SO" the result is "20260201-SO-000000001A-3F0D7B5A9C-1A". Several callers read FCounter right
// after this call to build a matching KSeF number, so nothing may raise it in between.
QString TKsefFakeServer::NextReference(const char* AKind)
{
    ++FCounter;
    return QStringLiteral("20260201-%1-%2-3F0D7B5A9C-%3")
        .arg(QLatin1String(AKind))
        .arg(FCounter, 10, 16, QLatin1Char('0'))
        .arg(FCounter % 256, 2, 16, QLatin1Char('0'))
        .toUpper();
}

// Takes the text after the seven characters of "Bearer ". A missing or different header gives an
// empty string, which is not among the issued tokens and so leads to a 401 reply.
QString TKsefFakeServer::Bearer(const TLoopbackRequest& ARequest) const
{
    const QByteArray value = ARequest.Header("Authorization");
    return value.startsWith("Bearer ") ? QString::fromUtf8(value.mid(7)).trimmed() : QString();
}

bool TKsefFakeServer::IsAccessToken(const TLoopbackRequest& ARequest) const
{
    return FAccessTokens.contains(Bearer(ARequest));
}

// Builds an error in one of the two shapes the client can meet: problem details when
// FProblemDetails is set, otherwise the older exception object with its detail list.
QByteArray TKsefFakeServer::Error(int AStatus, int ACode, const QString& ADescription, const QStringList& ADetails) const
{
    if (FProblemDetails) {
        QJsonObject body{{QStringLiteral("title"), QString::fromLatin1(FakeStatusText(AStatus))},
                         {QStringLiteral("status"), AStatus},
                         {QStringLiteral("detail"), ADescription},
                         {QStringLiteral("instance"), QStringLiteral("/v2")},
                         {QStringLiteral("timestamp"), FakeNow()},
                         {QStringLiteral("traceId"), QStringLiteral("00-fake-00")}};
        // Only a 400 carries the numeric code and the details in this shape. For other statuses
        // the client sees just the title, status and description.
        if (AStatus == 400) {
            QJsonObject error{{QStringLiteral("code"), ACode}, {QStringLiteral("description"), ADescription}};
            if (!ADetails.isEmpty())
                error.insert(QStringLiteral("details"), QJsonArray::fromStringList(ADetails));
            body.insert(QStringLiteral("errors"), QJsonArray{error});
        }
        return FakeReply(AStatus, "application/problem+json", QJsonDocument(body).toJson(QJsonDocument::Compact));
    }
    QJsonObject detail{{QStringLiteral("exceptionCode"), ACode}, {QStringLiteral("exceptionDescription"), ADescription}};
    if (!ADetails.isEmpty())
        detail.insert(QStringLiteral("details"), QJsonArray::fromStringList(ADetails));
    const QJsonObject exception{{QStringLiteral("exceptionDetailList"), QJsonArray{detail}},
                                {QStringLiteral("serviceCode"), QStringLiteral("00-fake-00")},
                                {QStringLiteral("serviceName"), QStringLiteral("Undefined")},
                                {QStringLiteral("timestamp"), FakeNow()}};
    return FakeJson(AStatus, QJsonObject{{QStringLiteral("exception"), exception}});
}

// Holds FLock for the whole request, so requests are served one after another and the state cannot
// change halfway through. Route and its helpers depend on that and do not lock again.
QByteArray TKsefFakeServer::Handle(const TLoopbackRequest& ARequest)
{
    std::lock_guard lock(FLock);
    const QList<QByteArray> parts = ARequest.RequestLine.split(' ');
    // A request line needs at least a method and an address. Anything shorter is refused before
    // parts[1] is read.
    if (parts.size() < 2)
        return Error(400, 21405, QStringLiteral("Błąd walidacji danych wejściowych."));
    // Comes before routing, so sign-in and part uploads can meet it too. The value is cleared
    // before the reply is built, which lets the client's next attempt through.
    if (FRateLimitNext >= 0) {
        const int retry = FRateLimitNext;
        FRateLimitNext = -1;
        const QString text = QStringLiteral("Przekroczono limit 20 żądań na minutę. Spróbuj ponownie po %1 sekundach.").arg(retry);
        const QByteArray header = "Retry-After: " + QByteArray::number(retry) + "\r\n";
        if (FProblemDetails) {
            const QJsonObject body{{QStringLiteral("title"), QStringLiteral("Too Many Requests")},
                                   {QStringLiteral("status"), 429},
                                   {QStringLiteral("detail"), text}};
            return FakeReply(429, "application/problem+json", QJsonDocument(body).toJson(QJsonDocument::Compact), header);
        }
        const QJsonObject body{{QStringLiteral("status"), FakeStatus(429, QStringLiteral("Too Many Requests"), {text})}};
        return FakeReply(429, "application/json", QJsonDocument(body).toJson(QJsonDocument::Compact), header);
    }
    const QUrl url(QString::fromUtf8(parts[1]));
    // The path is split while still percent-encoded and decoded segment by segment, so an encoded
    // slash stays inside its segment: "a%2Fb" is one segment "a/b". Empty segments from leading or
    // doubled slashes are dropped.
    QStringList path;
    for (const QString& segment : url.path(QUrl::FullyEncoded).split(QLatin1Char('/'), Qt::SkipEmptyParts))
        path.append(QUrl::fromPercentEncoding(segment.toUtf8()));
    // When a parameter name is repeated, its last value counts.
    QMap<QString, QString> query;
    for (const auto& item : QUrlQuery(url).queryItems(QUrl::FullyDecoded))
        query.insert(item.first, item.second);
    // The header asks for problem details for this one request. The flag is shared state, so the
    // test's own setting is kept and put back after routing.
    const bool savedFormat = FProblemDetails;
    if (ARequest.Header("X-Error-Format").compare("problem-details", Qt::CaseInsensitive) == 0)
        FProblemDetails = true;
    QByteArray reply;
    // Turning standard exceptions into a 400 reply here keeps a malformed request from leaving the
    // callback, and makes sure the saved error format is restored in that case too.
    try {
        reply = Route(parts[0], path, query, ARequest);
    } catch (const std::exception& e) {
        reply = Error(400, 21405, QStringLiteral("Błąd walidacji danych wejściowych."), {QString::fromUtf8(e.what())});
    }
    FProblemDetails = savedFormat;
    return reply;
}

// Tries the endpoints from top to bottom, and the first match answers. The order is part of the
// behaviour: part uploads and sign-in come before the access token check, and fixed paths come
// before patterns that would also match them. The state is changed directly through iterators into
// the maps.
QByteArray TKsefFakeServer::Route(const QByteArray& AMethod, const QStringList& APath, const QMap<QString, QString>& AQuery,
                                  const TLoopbackRequest& ARequest)
{
    // Matches the method and the exact number of segments; "*" stands for any one segment. It
    // compares the full path, while its twin below works on the path without "v2".
    const auto is = [&](const char* AMethodName, std::initializer_list<const char*> ASegments) {
        if (AMethod != AMethodName || APath.size() != static_cast<qsizetype>(ASegments.size()))
            return false;
        qsizetype i = 0;
        for (const char* s : ASegments) {
            if (QLatin1String(s) != QLatin1String("*") && APath[i] != QLatin1String(s))
                return false;
            ++i;
        }
        return true;
    };
    // A body that is not JSON gives an empty object. Its fields then read as empty or zero, and
    // the endpoints' own checks refuse the request.
    const QJsonObject body = QJsonDocument::fromJson(ARequest.Body).object();
    const auto notFound = [&] { return Error(404, 21164, QStringLiteral("Nie znaleziono zasobu."), {APath.join(QLatin1Char('/'))}); };

    // Part uploads go outside the API, to the address handed out when a batch session opens.
    if (is("PUT", {"upload", "*", "*"})) {
        // The address holds the session's reference and the part's ordinal. No access token is
        // asked for, because this branch stands before that check.
        auto it = FSessions.find(APath[1]);
        if (it == FSessions.end())
            return notFound();
        for (TFakePart& part : it->Parts) {
            if (part.Ordinal != APath[2].toInt())
                continue;
            // The part must have the size and hash declared when the session was opened, which are
            // those of the encrypted bytes. A mismatch is answered in XML, not in the API's JSON
            // error shape.
            if (KsefBase64Encode(KsefSha256(ARequest.Body)) != part.Hash || ARequest.Body.size() != part.Size)
                return FakeReply(400, "application/xml", "<Error><Code>Md5Mismatch</Code></Error>");
            // Sending the same part again replaces its data. The flag is what the closing of the
            // session looks at to see that nothing is missing.
            part.Data = ARequest.Body;
            part.Uploaded = true;
            return FakeReply(201, {}, {});
        }
        return notFound();
    }
    if (APath.value(0) != QLatin1String("v2"))
        return notFound();
    const QStringList p = APath.mid(1);
    const auto at = [&](const char* AMethodName, std::initializer_list<const char*> ASegments) {
        if (AMethod != AMethodName || p.size() != static_cast<qsizetype>(ASegments.size()))
            return false;
        qsizetype i = 0;
        for (const char* s : ASegments) {
            if (QLatin1String(s) != QLatin1String("*") && p[i] != QLatin1String(s))
                return false;
            ++i;
        }
        return true;
    };
    // Serves the sign-in endpoints as well as the general access check, so a wrong authentication,
    // refresh or access token gives the same reply.
    const auto unauthorized = [&] {
        return Error(401, 0, QStringLiteral("Brak uwierzytelnienia."), {QStringLiteral("Nieprawidłowy lub wygasły token dostępu.")});
    };

    // ---- public keys and sign-in ----
    if (at("GET", {"security", "public-key-certificates"})) {
        // The same certificate is listed twice, once for each usage, so the client can pick by
        // usage while one private key decrypts both.
        const QString cert = KsefBase64Encode(FKeys.CertificateDer);
        const auto key = [&](const QString& AUsage) {
            return QJsonObject{{QStringLiteral("certificate"), cert},
                               {QStringLiteral("certificateId"), QStringLiteral("fake-cert-1")},
                               {QStringLiteral("publicKeyId"), PublicKeyId()},
                               {QStringLiteral("validFrom"), QStringLiteral("2025-01-01T00:00:00+00:00")},
                               {QStringLiteral("validTo"), QStringLiteral("2030-01-01T00:00:00+00:00")},
                               {QStringLiteral("usage"), QJsonArray{AUsage}}};
        };
        return FakeJsonArray(QJsonArray{key(QStringLiteral("KsefTokenEncryption")), key(QStringLiteral("SymmetricKeyEncryption"))});
    }
    if (at("POST", {"auth", "challenge"})) {
        // The challenge is stored with its time in milliseconds. The client must encrypt that
        // exact number together with its KSeF token, so the stored value and the timestampMs in
        // the reply have to be the same.
        const QString challenge = NextReference("CR");
        const qint64 ms = QDateTime::currentMSecsSinceEpoch();
        FChallenges.insert(challenge, ms);
        return FakeJson(200, QJsonObject{{QStringLiteral("challenge"), challenge},
                                         {QStringLiteral("timestamp"), QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(Qt::ISODateWithMs)},
                                         {QStringLiteral("timestampMs"), ms},
                                         {QStringLiteral("clientIp"), QStringLiteral("127.0.0.1")}});
    }
    // The common end of both sign-in ways. The authentication token leads to the operation's
    // reference, and FTokenSignIns remembers that a KSeF token was used, which later decides the
    // reported method and whether certificates may be requested. The announced validity is 900
    // seconds, a quarter of an hour.
    const auto authInit = [&](bool AWithToken) {
        const QString token = FakeRandomToken();
        const QString reference = NextReference("AU");
        FAuthOperations.insert(token, reference);
        if (AWithToken)
            FTokenSignIns.insert(token);
        return FakeJson(202, QJsonObject{{QStringLiteral("referenceNumber"), reference},
                                         {QStringLiteral("authenticationToken"), FakeToken(token, 900)}});
    };
    if (at("POST", {"auth", "ksef-token"})) {
        if (FTokenFailures > 0) {
            --FTokenFailures;
            return Error(FTokenFailureStatus, FTokenFailureCode, FTokenFailureText);
        }
        const QString challenge = body.value(QStringLiteral("challenge")).toString();
        const QJsonObject context = body.value(QStringLiteral("contextIdentifier")).toObject();
        if (!FChallenges.contains(challenge))
            return Error(400, 21401, QStringLiteral("Nieprawidłowe wyzwanie autoryzacyjne."));
        if (context.value(QStringLiteral("type")).toString() != QLatin1String("Nip") ||
            context.value(QStringLiteral("value")).toString() != ContextNip())
            return Error(400, 21405, QStringLiteral("Błąd walidacji danych wejściowych."), {QStringLiteral("contextIdentifier")});
        QByteArray plain;
        // Text that is not valid Base64 or not encrypted for this server's key throws here and
        // gets its own error, distinct from a token that decrypts but does not match.
        try {
            plain = KsefTestRsaOaepDecrypt(FKeys.PrivateKeyDer, KsefBase64Decode(body.value(QStringLiteral("encryptedToken")).toString()));
        } catch (const std::exception&) {
            return Error(400, 21405, QStringLiteral("Błąd odszyfrowania tokena."));
        }
        // The plain text must be the token, a bar and the challenge's time: a token "T" with a
        // challenge issued at 1770000000000 must read "T|1770000000000". A right token with
        // another time is refused.
        const QString expected = KsefToken() + QLatin1Char('|') + QString::number(FChallenges.value(challenge));
        if (QString::fromUtf8(plain) != expected)
            return Error(400, 21301, QStringLiteral("Nieprawidłowy token KSeF."));
        return authInit(true);
    }
    if (at("POST", {"auth", "xades-signature"})) {
        // The document must carry a live challenge and the fake's context, signed over the whole document.
        const QString xml = QString::fromUtf8(ARequest.Body);
        // The document is searched as text, not parsed, so the Challenge element must have no
        // prefix, attributes or spaces around its value. Any challenge issued so far will do.
        bool known = false;
        for (auto it = FChallenges.cbegin(); it != FChallenges.cend(); ++it)
            known = known || xml.contains(QStringLiteral("<Challenge>") + it.key() + QStringLiteral("</Challenge>"));
        if (!xml.contains(QLatin1String("AuthTokenRequest")) || !known)
            return Error(400, 21401, QStringLiteral("Nieprawidłowe żądanie uwierzytelnienia."));
        if (!xml.contains(QStringLiteral("<ContextIdentifier><Nip>") + ContextNip() + QStringLiteral("</Nip></ContextIdentifier>")))
            return Error(400, 21405, QStringLiteral("Błąd walidacji danych wejściowych."), {QStringLiteral("ContextIdentifier")});
        QString reason;
        // The signature is checked last, so RefusedSignatures counts only documents whose
        // challenge and context were already right.
        if (!KsefXmlSignatureVerifies(ARequest.Body, &reason)) {
            ++FRefusedSignatures;
            return Error(400, 21117, QStringLiteral("Nieprawidłowy podpis dokumentu uwierzytelnienia."), {reason});
        }
        return authInit(false);
    }
    // The exception keeps "auth/sessions" from being read as an operation's reference. This
    // endpoint takes the authentication token from the start of the sign-in, and that token must
    // belong to the reference in the address.
    if (at("GET", {"auth", "*"}) && p[1] != QLatin1String("sessions")) {
        if (FAuthOperations.value(Bearer(ARequest)) != p[1])
            return unauthorized();
        const bool withToken = FTokenSignIns.contains(Bearer(ARequest));
        const QString description = FAuthStatusCode == 100   ? QStringLiteral("Uwierzytelnianie w toku")
                                    : FAuthStatusCode == 200 ? QStringLiteral("Uwierzytelnianie zakończone sukcesem")
                                                             : QStringLiteral("Uwierzytelnianie zakończone niepowodzeniem");
        return FakeJson(200, QJsonObject{{QStringLiteral("startDate"), FakeNow(-5)},
                                         {QStringLiteral("authenticationMethod"), withToken ? QStringLiteral("Token") : QStringLiteral("QualifiedSeal")},
                                         {QStringLiteral("status"), FakeStatus(FAuthStatusCode, description, FAuthStatusDetails)}});
    }
    if (at("POST", {"auth", "token", "redeem"})) {
        // Three refusals in order: an unknown token, tokens already fetched, and a sign-in not yet
        // finished. The token is marked as redeemed only after the last one, so a client that
        // comes too early can try again.
        const QString token = Bearer(ARequest);
        if (!FAuthOperations.contains(token))
            return unauthorized();
        if (FRedeemed.contains(token))
            return Error(400, 21301, QStringLiteral("Tokeny zostały już pobrane."));
        if (FAuthStatusCode != 200)
            return Error(400, 21301, QStringLiteral("Uwierzytelnianie nie zostało zakończone."));
        FRedeemed.insert(token);
        const QString access = FakeRandomToken();
        const QString refresh = FakeRandomToken();
        FAccessTokens.insert(access);
        // Carries the sign-in method over to the access token, since the certificate endpoint sees
        // only that one.
        if (FTokenSignIns.contains(token))
            FTokenSessions.insert(access);
        FRefreshTokens.insert(refresh);
        // The refresh token is announced as valid for seven days, 604800 seconds.
        return FakeJson(200, QJsonObject{{QStringLiteral("accessToken"), FakeToken(access, FAccessValidity)},
                                         {QStringLiteral("refreshToken"), FakeToken(refresh, 7 * 86400)}});
    }
    if (at("POST", {"auth", "token", "refresh"})) {
        if (!FRefreshTokens.contains(Bearer(ARequest)))
            return unauthorized();
        if (FRefreshFailures > 0) {
            --FRefreshFailures;
            if (FRefreshFailureStatus == 401)
                return unauthorized();
            return Error(FRefreshFailureStatus, 0, QStringLiteral("Wewnętrzny błąd serwera."));
        }
        // Only a new access token is given. The refresh token is not replaced and the earlier
        // access tokens stay accepted.
        const QString access = FakeRandomToken();
        FAccessTokens.insert(access);
        return FakeJson(200, QJsonObject{{QStringLiteral("accessToken"), FakeToken(access, FAccessValidity)}});
    }

    // Everything below needs an access token.
    if (!IsAccessToken(ARequest))
        return unauthorized();

    // Takes the presented access token out of use; the next request with it gets 401.
    if (at("DELETE", {"auth", "sessions", "current"})) {
        FAccessTokens.remove(Bearer(ARequest));
        return FakeReply(204, {}, {});
    }

    // ---- KSeF tokens ----
    if (at("POST", {"tokens"})) {
        if (body.value(QStringLiteral("permissions")).toArray().isEmpty())
            return Error(400, 21405, QStringLiteral("Błąd walidacji danych wejściowych."), {QStringLiteral("permissions")});
        // The token is active at once, with no waiting stage to poll. Its text is given only in
        // this reply; the later status query returns the reference and the status alone.
        const QString reference = NextReference("TK");
        FKsefTokens.insert(reference, QStringLiteral("Active"));
        return FakeJson(202, QJsonObject{{QStringLiteral("referenceNumber"), reference},
                                         {QStringLiteral("token"), reference + QStringLiteral("|nip-") + ContextNip() + QStringLiteral("|abc")}});
    }
    if (at("GET", {"tokens", "*"}) || at("DELETE", {"tokens", "*"})) {
        if (!FKsefTokens.contains(p[1]))
            return notFound();
        if (AMethod == "DELETE") {
            // A revoked token stays in the map, so a later query reports "Revoked" instead of 404.
            FKsefTokens[p[1]] = QStringLiteral("Revoked");
            return FakeReply(204, {}, {});
        }
        return FakeJson(200, QJsonObject{{QStringLiteral("referenceNumber"), p[1]}, {QStringLiteral("status"), FKsefTokens.value(p[1])}});
    }

    // ---- certificates ----
    if (at("GET", {"certificates", "limits"}))
        return FakeJson(200, QJsonObject{{QStringLiteral("canRequest"), FCanRequest},
                                         {QStringLiteral("enrollment"), QJsonObject{{QStringLiteral("remaining"), FLimits[0]}, {QStringLiteral("limit"), FLimits[1]}}},
                                         {QStringLiteral("certificate"), QJsonObject{{QStringLiteral("remaining"), FLimits[2]}, {QStringLiteral("limit"), FLimits[3]}}}});
    // Must stay ahead of the query for a single enrollment further down, whose "*" would take
    // "data" for a reference number.
    if (at("GET", {"certificates", "enrollments", "data"}))
        return FakeJson(200, QJsonObject{{QStringLiteral("commonName"), QStringLiteral("Firma Testowa")},
                                         {QStringLiteral("countryName"), QStringLiteral("PL")},
                                         {QStringLiteral("organizationName"), QStringLiteral("Firma Testowa sp. z o.o.")},
                                         {QStringLiteral("organizationIdentifier"), QStringLiteral("VATPL-") + ContextNip()}});
    if (at("POST", {"certificates", "enrollments"})) {
        // As API 2.6.0 does: a session signed in with a KSeF token may not ask for a certificate.
        if (FTokenSessions.contains(Bearer(ARequest)))
            return Error(400, 25002, QStringLiteral("Wniosek o certyfikat wymaga uwierzytelnienia podpisem."));
        // The serial uses the value the counter will have after NextReference below, so both carry
        // the same digits: with the counter at 4 the serial is "01F2000000000005" and the
        // reference contains "0000000005". A refused request does not raise the counter, and
        // nothing has been issued under that serial.
        const QString serial = QStringLiteral("01F2%1").arg(FCounter + 1, 12, 16, QLatin1Char('0')).toUpper();
        QByteArray issued;
        try {
            issued = KsefTestIssueCertificate(KsefBase64Decode(body.value(QStringLiteral("csr")).toString()), FKeys.CertificateDer,
                                              FKeys.PrivateKeyDer, serial);
        } catch (const std::exception&) {
            return Error(400, 21405, QStringLiteral("Nieprawidłowy wniosek certyfikacyjny."), {QStringLiteral("csr")});
        }
        const QString reference = NextReference("CE");
        FEnrollments.insert(reference, serial);
        // The certificate is issued right away, whatever the enrollment switches say; they only
        // change what the status query and the retrieval show. The type is kept beside it because
        // retrieval reports it.
        FIssued.insert(serial, issued);
        FIssuedTypes.insert(serial, body.value(QStringLiteral("certificateType")).toString());
        return FakeJson(202, QJsonObject{{QStringLiteral("referenceNumber"), reference}, {QStringLiteral("timestamp"), FakeNow()}});
    }
    if (at("GET", {"certificates", "enrollments", "*"})) {
        if (!FEnrollments.contains(p[2]))
            return notFound();
        // The switches are read at each poll, with rejection ahead of pending. A test can
        // therefore let the client wait, clear the pending switch and have the next poll succeed
        // for the same enrollment.
        if (FEnrollmentRejectCode > 0)
            return FakeJson(200, QJsonObject{{QStringLiteral("requestDate"), FakeNow(-60)},
                                             {QStringLiteral("status"), FakeStatus(FEnrollmentRejectCode, FEnrollmentRejectText)}});
        if (FEnrollmentPending)
            return FakeJson(200, QJsonObject{{QStringLiteral("requestDate"), FakeNow(-60)},
                                             {QStringLiteral("status"), FakeStatus(100, QStringLiteral("Wniosek przyjęty do realizacji"))}});
        return FakeJson(200, QJsonObject{{QStringLiteral("requestDate"), FakeNow(-60)},
                                         {QStringLiteral("status"), FakeStatus(200, QStringLiteral("Wniosek obsłużony (certyfikat wygenerowany)"))},
                                         {QStringLiteral("certificateSerialNumber"), FEnrollments.value(p[2])}});
    }
    if (at("POST", {"certificates", "retrieve"})) {
        QJsonArray list;
        for (const QJsonValue& value : body.value(QStringLiteral("certificateSerialNumbers")).toArray()) {
            // Serials are compared trimmed and in upper case, the form in which they were issued.
            // Unknown or withheld ones are skipped without an error, so the list may be shorter
            // than the request, or empty.
            const QString serial = value.toString().trimmed().toUpper();
            if (!FIssued.contains(serial) || FWithholdIssued)
                continue;
            list.append(QJsonObject{{QStringLiteral("certificate"), KsefBase64Encode(FIssued.value(serial))},
                                    {QStringLiteral("certificateName"), QStringLiteral("Certyfikat KSeF")},
                                    {QStringLiteral("certificateSerialNumber"), serial},
                                    {QStringLiteral("certificateType"), FIssuedTypes.value(serial)}});
        }
        return FakeJson(200, QJsonObject{{QStringLiteral("certificates"), list}});
    }
    if (at("POST", {"certificates", "query"})) {
        // The offset is a page number. With 25 certificates and a size of 10, page 2 holds items
        // 20 to 24 and hasMore is false, as 30 is not below 25.
        const int size = AQuery.value(QStringLiteral("pageSize"), QStringLiteral("10")).toInt();
        const int offset = FRepeatCertificatePages ? 0 : AQuery.value(QStringLiteral("pageOffset")).toInt();
        QJsonArray list;
        // These entries are made up from their index and FCertificateCount; certificates issued by
        // enrollment do not appear among them. The type repeats the one asked for.
        for (int i = offset * size; i < std::min(FCertificateCount, (offset + 1) * size); ++i)
            list.append(QJsonObject{{QStringLiteral("certificateSerialNumber"), QStringLiteral("%1").arg(i, 16, 16, QLatin1Char('0')).toUpper()},
                                    {QStringLiteral("name"), QStringLiteral("Certyfikat %1").arg(i + 1)},
                                    {QStringLiteral("type"), body.value(QStringLiteral("type")).toString()},
                                    {QStringLiteral("commonName"), QStringLiteral("Firma Testowa")},
                                    {QStringLiteral("status"), QStringLiteral("Active")},
                                    {QStringLiteral("validFrom"), QStringLiteral("2026-01-01T00:00:00+00:00")},
                                    {QStringLiteral("validTo"), QStringLiteral("2028-01-01T00:00:00+00:00")},
                                    {QStringLiteral("requestDate"), QStringLiteral("2025-12-31T10:00:00+00:00")}});
        const bool more = FRepeatCertificatePages || (offset + 1) * size < FCertificateCount;
        return FakeJson(200, QJsonObject{{QStringLiteral("certificates"), list}, {QStringLiteral("hasMore"), more}});
    }
    // Accepts any serial number and changes nothing, so a revoked certificate can still be
    // retrieved.
    if (at("POST", {"certificates", "*", "revoke"}))
        return FakeReply(204, {}, {});

    // ---- sessions ----
    const auto openKey = [&](const QJsonObject& AEncryption, TFakeSession& ASession) {
        ASession.Key = KsefTestRsaOaepDecrypt(FKeys.PrivateKeyDer,
                                              KsefBase64Decode(AEncryption.value(QStringLiteral("encryptedSymmetricKey")).toString()));
        ASession.Iv = KsefBase64Decode(AEncryption.value(QStringLiteral("initializationVector")).toString());
        if (ASession.Key.size() != 32 || ASession.Iv.size() != 16)
            throw std::runtime_error("encryption");
    };
    // The path is tested before the counter, so other requests do not use up a planned failure. It
    // stands ahead of both opening endpoints and covers them together.
    if ((at("POST", {"sessions", "online"}) || at("POST", {"sessions", "batch"})) && FOpenFailures > 0) {
        --FOpenFailures;
        return Error(400, FOpenFailureCode, QStringLiteral("Nieprawidłowy identyfikator klucza publicznego."));
    }
    if (at("POST", {"sessions", "online"})) {
        if (body.value(QStringLiteral("formCode")).toObject().value(QStringLiteral("systemCode")).toString() != QLatin1String("FA (3)"))
            return Error(400, 21405, QStringLiteral("Błąd walidacji danych wejściowych."), {QStringLiteral("formCode")});
        TFakeSession session;
        try {
            openKey(body.value(QStringLiteral("encryption")).toObject(), session);
        } catch (const std::exception&) {
            return Error(400, 21405, QStringLiteral("Błąd odszyfrowania klucza symetrycznego."));
        }
        // The session is stored only once its key has been decrypted, so a refused opening leaves
        // nothing behind.
        session.Reference = NextReference("SO");
        FSessions.insert(session.Reference, session);
        return FakeJson(201, QJsonObject{{QStringLiteral("referenceNumber"), session.Reference},
                                         {QStringLiteral("validUntil"), FakeNow(12 * 3600)}});
    }
    if (at("POST", {"sessions", "online", "*", "invoices"})) {
        auto it = FSessions.find(p[2]);
        // A batch session is treated as unknown here, since single invoices go only to online
        // sessions.
        if (it == FSessions.end() || it->Batch)
            return Error(400, 21173, QStringLiteral("Brak sesji o wskazanym numerze referencyjnym."), {p[2]});
        if (it->Closed)
            return Error(400, 21180, QStringLiteral("Sesja jest zamknięta."));
        // Counted before the content is checked, and compared with the ordinals planned by the
        // setters. A rate-limited send stores no invoice, and because the count has moved on, the
        // client's repeat of it passes.
        const int send = ++FInvoiceSends;
        if (send == FRateLimitInvoice) {
            const QJsonObject limited{{QStringLiteral("status"), FakeStatus(429, QStringLiteral("Too Many Requests"),
                                                                            {QStringLiteral("Przekroczono limit wysyłki faktur.")})}};
            return FakeReply(429, "application/json", QJsonDocument(limited).toJson(QJsonDocument::Compact), "Retry-After: 30\r\n");
        }
        // The encrypted bytes are checked against their declared hash and size before decryption,
        // and the plain invoice against its own pair afterwards. The error's detail names the hash
        // field, which shows which of the two checks failed.
        const QByteArray encrypted = KsefBase64Decode(body.value(QStringLiteral("encryptedInvoiceContent")).toString());
        if (KsefBase64Encode(KsefSha256(encrypted)) != body.value(QStringLiteral("encryptedInvoiceHash")).toString() ||
            encrypted.size() != body.value(QStringLiteral("encryptedInvoiceSize")).toInteger())
            return Error(400, 21405, QStringLiteral("Błąd walidacji danych wejściowych."), {QStringLiteral("encryptedInvoiceHash")});
        QByteArray xml;
        try {
            xml = KsefCbcDecrypt(QStringLiteral("AES"), it->Key, it->Iv, encrypted);
        } catch (const std::exception&) {
            return Error(400, 21405, QStringLiteral("Błąd odszyfrowania faktury."));
        }
        const QString hash = KsefBase64Encode(KsefSha256(xml));
        if (hash != body.value(QStringLiteral("invoiceHash")).toString() || xml.size() != body.value(QStringLiteral("invoiceSize")).toInteger())
            return Error(400, 21405, QStringLiteral("Błąd walidacji danych wejściowych."), {QStringLiteral("invoiceHash")});
        TFakeInvoice invoice;
        // The ordinal counts from 1 within this session, while the reference is unique across all
        // of them.
        invoice.Ordinal = static_cast<int>(it->Invoices.size()) + 1;
        invoice.Reference = NextReference("EE");
        // Uses the counter just raised for the reference, so the reference and the KSeF number of
        // one invoice share their hexadecimal digits.
        invoice.KsefNumber = ContextNip() + QStringLiteral("-20260201-%1-C2").arg(FCounter, 12, 16, QLatin1Char('0')).toUpper();
        invoice.Hash = hash;
        invoice.Xml = xml;
        invoice.OfflineMode = body.value(QStringLiteral("offlineMode")).toBool();
        invoice.HashOfCorrectedInvoice = body.value(QStringLiteral("hashOfCorrectedInvoice")).toString();
        // A planned rejection is still stored and answered with 202. As in the real asynchronous
        // flow, the client learns of it only when it asks for the invoice's status.
        if (send == FRejectInvoice)
            invoice.Code = 450;
        // Placed after the rejection, so when both are planned for the same send the duplicate
        // wins.
        if (send == FDuplicateInvoice) {
            invoice.Code = 440;
            invoice.OriginalKsefNumber = FDuplicateOriginal;
        }
        it->Invoices.append(invoice);
        return FakeJson(202, QJsonObject{{QStringLiteral("referenceNumber"), invoice.Reference}});
    }
    if (at("POST", {"sessions", "online", "*", "close"}) || at("POST", {"sessions", "batch", "*", "close"})) {
        auto it = FSessions.find(p[2]);
        // Closing a session through the address of the other kind is answered as if the session
        // did not exist.
        if (it == FSessions.end() || it->Batch != (p[1] == QLatin1String("batch")))
            return Error(400, 21173, QStringLiteral("Brak sesji o wskazanym numerze referencyjnym."), {p[2]});
        if (it->Batch) {
            // Each part is encrypted on its own with the session's key and IV; a package encrypted whole and
            // then cut is taken too. Both readings are tried: a cut part's last block passes the padding check
            // now and then by chance, so only the declared hash tells which one the client meant.
            QByteArray whole;
            // A single missing part refuses the closing and leaves the session open, so the client
            // can upload it and close again. The parts are joined in the order in which they were
            // declared at opening.
            for (const TFakePart& part : it->Parts) {
                if (!part.Uploaded)
                    return Error(400, 21205, QStringLiteral("Nie przesłano wszystkich części paczki."));
                whole += part.Data;
            }
            // The size and hash declared at opening describe the unencrypted archive, so they are
            // compared only after decryption.
            const auto matches = [&](const QByteArray& APackage) {
                return APackage.size() == it->ZipSize && KsefBase64Encode(KsefSha256(APackage)) == it->ZipHash;
            };
            QByteArray package;
            bool found = false;
            // First reading: each part is decrypted on its own. A failure here is no error yet, it
            // only means that the other reading must be tried.
            try {
                for (const TFakePart& part : it->Parts)
                    package += KsefCbcDecrypt(QStringLiteral("AES"), it->Key, it->Iv, part.Data);
                found = matches(package);
            } catch (const std::exception&) {
            }
            if (!found) {
                // Second reading: the joined parts are decrypted as one message, and the result
                // replaces whatever the first attempt had gathered. Only when this fails as well
                // is the package refused.
                try {
                    package = KsefCbcDecrypt(QStringLiteral("AES"), it->Key, it->Iv, whole);
                } catch (const std::exception&) {
                    return Error(400, 21405, QStringLiteral("Błąd odszyfrowania paczki."));
                }
                if (!matches(package))
                    return Error(400, 21405, QStringLiteral("Skrót paczki nie zgadza się z zadeklarowanym."));
            }
            // Kept before the archive is read, so a test can fetch the package even when it turns
            // out not to be a ZIP file.
            it->Package = package;
            // TZipReader is given a file name, so the package goes through a temporary file. The
            // file is closed before it is read, and the directory is removed at the end of this
            // block, after the reader is gone.
            QTemporaryDir dir;
            QFile file(dir.filePath(QStringLiteral("paczka.zip")));
            if (!file.open(QIODevice::WriteOnly) || file.write(package) != package.size())
                throw std::runtime_error("package");
            file.close();
            try {
                TZipReader zip(file.fileName());
                // Each archive entry becomes an invoice, in the order of the archive. The entry's
                // name is put in the invoice number, so the status list can be matched with the
                // files the client packed.
                for (int i = 0; i < zip.Count(); ++i) {
                    TFakeInvoice invoice;
                    invoice.Xml = zip.ReadEntry(i);
                    invoice.Ordinal = i + 1;
                    invoice.Reference = NextReference("EE");
                    invoice.KsefNumber = ContextNip() + QStringLiteral("-20260201-%1-B4").arg(FCounter, 12, 16, QLatin1Char('0')).toUpper();
                    invoice.InvoiceNumber = zip.Entry(i).Name;
                    invoice.Hash = KsefBase64Encode(KsefSha256(invoice.Xml));
                    it->Invoices.append(invoice);
                }
            } catch (const Exception&) {
                it->Invoices.clear(); // not an archive: the session lists no invoice
            }
        }
        // From here on the session's status is no longer 100, its accepted invoices show their
        // KSeF numbers, and the UPO can be fetched.
        it->Closed = true;
        return FakeReply(204, {}, {});
    }
    if (at("POST", {"sessions", "batch"})) {
        TFakeSession session;
        session.Batch = true;
        try {
            openKey(body.value(QStringLiteral("encryption")).toObject(), session);
        } catch (const std::exception&) {
            return Error(400, 21405, QStringLiteral("Błąd odszyfrowania klucza symetrycznego."));
        }
        const QJsonObject file = body.value(QStringLiteral("batchFile")).toObject();
        // Remembered for the closing, where the decrypted package must match them.
        session.ZipSize = file.value(QStringLiteral("fileSize")).toInteger();
        session.ZipHash = file.value(QStringLiteral("fileHash")).toString();
        session.Reference = NextReference("SB");
        QJsonArray uploads;
        for (const QJsonValue& v : file.value(QStringLiteral("fileParts")).toArray()) {
            TFakePart part;
            part.Ordinal = v.toObject().value(QStringLiteral("ordinalNumber")).toInt();
            part.Size = v.toObject().value(QStringLiteral("fileSize")).toInteger();
            part.Hash = v.toObject().value(QStringLiteral("fileHash")).toString();
            session.Parts.append(part);
            // Each declared part gets its own upload address, made of the session's reference and
            // the part's ordinal. The client is expected to send the encrypted bytes there before
            // it closes the session.
            uploads.append(QJsonObject{
                {QStringLiteral("ordinalNumber"), part.Ordinal},
                {QStringLiteral("method"), QStringLiteral("PUT")},
                {QStringLiteral("url"), QStringLiteral("http://127.0.0.1:%1/upload/%2/%3").arg(FServer->Port()).arg(session.Reference).arg(part.Ordinal)},
                {QStringLiteral("headers"), QJsonObject{{QStringLiteral("x-ms-blob-type"), QStringLiteral("BlockBlob")}}}});
        }
        FSessions.insert(session.Reference, session);
        return FakeJson(201, QJsonObject{{QStringLiteral("referenceNumber"), session.Reference}, {QStringLiteral("partUploadRequests"), uploads}});
    }
    // All queries about one session share this branch, so the session is looked up once and the
    // length of the path then decides what is returned. An unknown session is a 400 with code
    // 21173, not a 404.
    if (p.value(0) == QLatin1String("sessions") && p.size() >= 2 && AMethod == "GET") {
        auto it = FSessions.find(p[1]);
        if (it == FSessions.end())
            return Error(400, 21173, QStringLiteral("Brak sesji o wskazanym numerze referencyjnym."), {p[1]});
        // Builds the status of one invoice for both the list and the single query, so the two
        // agree. The code decides the text: 200 is accepted, 440 a duplicate, and anything else is
        // described as a semantic error.
        const auto statusOf = [&](const TFakeInvoice& AInvoice) {
            QJsonObject o{{QStringLiteral("ordinalNumber"), AInvoice.Ordinal},
                          {QStringLiteral("referenceNumber"), AInvoice.Reference},
                          {QStringLiteral("invoiceHash"), AInvoice.Hash},
                          {QStringLiteral("invoicingDate"), FakeNow(-30)},
                          {QStringLiteral("status"), AInvoice.Code == 200   ? FakeStatus(200, QStringLiteral("Sukces"))
                                                     : AInvoice.Code == 440 ? FakeStatus(440, QStringLiteral("Duplikat faktury"),
                                                                                         {QStringLiteral("Faktura już przyjęta.")})
                                                                            : FakeStatus(AInvoice.Code, QStringLiteral("Błąd weryfikacji semantyki dokumentu faktury"),
                                                                                         {QStringLiteral("Nieprawidłowa data wystawienia.")})}};
            if (AInvoice.Code == 440) {
                // Qt's JSON values are copies, so the changed status has to be put back into the
                // object; otherwise the number of the original invoice would be lost.
                QJsonObject status = o.value(QStringLiteral("status")).toObject();
                status.insert(QStringLiteral("extensions"), QJsonObject{{QStringLiteral("originalKsefNumber"), AInvoice.OriginalKsefNumber}});
                o.insert(QStringLiteral("status"), status);
            }
            // The KSeF number appears only for an accepted invoice in a closed session, so a
            // client polling earlier finds the field missing.
            if (it->Closed && AInvoice.Code == 200) {
                o.insert(QStringLiteral("ksefNumber"), AInvoice.KsefNumber);
                o.insert(QStringLiteral("acquisitionDate"), FakeNow(-20));
            }
            if (!AInvoice.InvoiceNumber.isEmpty())
                o.insert(QStringLiteral("invoiceNumber"), AInvoice.InvoiceNumber);
            return o;
        };
        if (p.size() == 2) {
            // An open session is 100. Once closed, an online session is 200, while a batch session
            // shows the code set by the test.
            const int code = !it->Closed ? 100 : it->Batch ? FBatchStatus : 200;
            const QString text = code == 100   ? QStringLiteral("Sesja otwarta")
                                 : code == 150 ? QStringLiteral("Trwa przetwarzanie")
                                 : code == 200 ? QStringLiteral("Sesja przetworzona pomyślnie")
                                 : FBatchStatusText.isEmpty() ? QStringLiteral("Sesja odrzucona")
                                                              : FBatchStatusText;
            QJsonObject o{{QStringLiteral("status"), code > 399 ? FakeStatus(code, text, {QStringLiteral("Paczka nie przeszła weryfikacji.")})
                                                                : FakeStatus(code, text)},
                          {QStringLiteral("dateCreated"), FakeNow(-60)},
                          {QStringLiteral("dateUpdated"), FakeNow()},
                          {QStringLiteral("invoiceCount"), static_cast<int>(it->Invoices.size())},
                          {QStringLiteral("successfulInvoiceCount"), static_cast<int>(it->Invoices.size())},
                          {QStringLiteral("failedInvoiceCount"), 0}};
            // The UPO is offered only for a closed session that succeeded. The page's reference is
            // the session's own with "-UPO" added, which is exactly what the UPO endpoint below
            // compares with.
            if (it->Closed && code == 200)
                o.insert(QStringLiteral("upo"),
                         QJsonObject{{QStringLiteral("pages"),
                                      QJsonArray{QJsonObject{{QStringLiteral("referenceNumber"), it->Reference + QStringLiteral("-UPO")},
                                                             {QStringLiteral("downloadUrl"), BaseUrl() + QStringLiteral("/storage/upo")},
                                                             {QStringLiteral("downloadUrlExpirationDate"), FakeNow(3600)}}}}});
            return FakeJson(200, o);
        }
        if (p.size() == 3 && p[2] == QLatin1String("invoices")) {
            // The page size is forced into 10 to 1000 instead of being refused: 5 becomes 10, and
            // text that is not a number reads as 0 and also becomes 10.
            const int size = std::clamp(AQuery.value(QStringLiteral("pageSize"), QStringLiteral("10")).toInt(), 10, 1000);
            const QString token = QString::fromUtf8(ARequest.Header("x-continuation-token"));
            int from = 0;
            // A continuation token is the Base64 form of "offset:20", and the number after the
            // colon is the first item of the page. A token without a number there is refused.
            if (!token.isEmpty() && !FRepeatToken) {
                bool ok = false;
                from = QString::fromUtf8(QByteArray::fromBase64(token.toLatin1())).section(QLatin1Char(':'), 1).toInt(&ok);
                if (!ok)
                    return Error(400, 21418, QStringLiteral("Przekazany token kontynuacji ma nieprawidłowy format."));
            }
            QJsonArray list;
            // A batch that was refused or is still being processed lists no invoices, even though
            // they were read from the archive at closing.
            const qsizetype listed = it->Batch && FBatchStatus != 200 ? 0 : it->Invoices.size();
            for (qsizetype i = from; i < std::min<qsizetype>(listed, from + size); ++i)
                list.append(statusOf(it->Invoices[i]));
            // With 25 invoices and a size of 10, the first page returns a token for offset 10 and
            // the second one for 20. The third holds five invoices and no token, which ends the
            // paging.
            QJsonObject o{{QStringLiteral("invoices"), list}};
            if (FRepeatToken)
                o.insert(QStringLiteral("continuationToken"), QStringLiteral("cG93dG9yeg=="));
            else if (from + size < listed)
                o.insert(QStringLiteral("continuationToken"), QString::fromLatin1(QStringLiteral("offset:%1").arg(from + size).toLatin1().toBase64()));
            return FakeJson(200, o);
        }
        if (p.size() == 4 && p[2] == QLatin1String("invoices")) {
            for (const TFakeInvoice& invoice : it->Invoices)
                if (invoice.Reference == p[3])
                    return FakeJson(200, statusOf(invoice));
            return Error(400, 21178, QStringLiteral("Brak faktury o wskazanym numerze referencyjnym."), {p[3]});
        }
        // The address here names the invoice by its KSeF number, not its reference. The UPO exists
        // only for an accepted invoice of a closed session; otherwise the reply is 404.
        if (p.size() == 6 && p[2] == QLatin1String("invoices") && p[3] == QLatin1String("ksef") && p[5] == QLatin1String("upo")) {
            for (const TFakeInvoice& invoice : it->Invoices)
                if (invoice.KsefNumber == p[4] && invoice.Code == 200 && it->Closed)
                    return FakeReply(200, "application/xml", InvoiceUpo(it->Reference, invoice));
            return notFound();
        }
        if (p.size() == 4 && p[2] == QLatin1String("upo")) {
            if (!it->Closed || p[3] != it->Reference + QStringLiteral("-UPO"))
                return notFound();
            // The trial with an empty UPO still answers 200 with an XML content type, so only the
            // missing body shows the client that something is wrong.
            return FakeReply(200, "application/xml",
                             FEmptySessionUpo ? QByteArray() : SessionUpoPage(*it));
        }
        return notFound();
    }

    // ---- invoices ----
    if (at("POST", {"invoices", "query", "metadata"})) {
        const QJsonObject range = body.value(QStringLiteral("dateRange")).toObject();
        if (range.value(QStringLiteral("from")).toString().isEmpty())
            return Error(400, 21405, QStringLiteral("Błąd walidacji danych wejściowych."), {QStringLiteral("dateRange.from")});
        const int size = AQuery.value(QStringLiteral("pageSize")).toInt();
        const int offset = AQuery.value(QStringLiteral("pageOffset")).toInt();
        // A missing page size reads as 0 and is refused too, so the client has to send one between
        // 10 and 250.
        if (size < 10 || size > 250)
            return Error(400, 21405, QStringLiteral("Błąd walidacji danych wejściowych."), {QStringLiteral("pageSize")});
        // Queries are counted per role: Subject2 in the second counter, any other subject type in
        // the first. A client asking for both sides thus has two separate limits.
        const int role = body.value(QStringLiteral("subjectType")).toString() == QLatin1String("Subject2") ? 1 : 0;
        // The count rises inside this condition only when a limit is set, and the next statement
        // covers the other case, so a query is counted once either way. With a limit of 2, the
        // third query of a role is refused.
        if (FListQueryLimit >= 0 && ++FListQueries[role] > FListQueryLimit)
            return RateLimited(FListRetryAfter);
        if (FListQueryLimit < 0)
            ++FListQueries[role];
        // Listed invoices are sorted by ascending date only, so any other order is refused rather
        // than ignored.
        if (!FListed.isEmpty()) {
            if (AQuery.value(QStringLiteral("sortOrder"), QStringLiteral("Asc")) != QLatin1String("Asc"))
                return Error(400, 21405, QStringLiteral("Błąd walidacji danych wejściowych."), {QStringLiteral("sortOrder")});
            return ListedMetadata(body, offset, size);
        }
        QJsonArray list;
        // Without listed invoices the entries are made from their index, whatever dates or role
        // were asked for, so repeated queries agree. The amounts add up: index 2 has 102.00 net,
        // 23.46 VAT and 125.46 gross.
        for (int i = offset * size; i < std::min(FMetadataCount, (offset + 1) * size); ++i)
            list.append(QJsonObject{
                {QStringLiteral("ksefNumber"), ContextNip() + QStringLiteral("-20260201-%1-01").arg(i, 12, 16, QLatin1Char('0')).toUpper()},
                {QStringLiteral("invoiceNumber"), QStringLiteral("FV/%1/02/2026").arg(i + 1)},
                {QStringLiteral("issueDate"), QStringLiteral("2026-02-01")},
                {QStringLiteral("invoicingDate"), QStringLiteral("2026-02-01T10:15:00.1234567+01:00")},
                {QStringLiteral("acquisitionDate"), QStringLiteral("2026-02-01T10:15:01+01:00")},
                {QStringLiteral("permanentStorageDate"), QStringLiteral("2026-02-01T10:15:05+01:00")},
                {QStringLiteral("seller"), QJsonObject{{QStringLiteral("nip"), ContextNip()}, {QStringLiteral("name"), QStringLiteral("Firma Testowa")}}},
                {QStringLiteral("buyer"), QJsonObject{{QStringLiteral("identifier"), QJsonObject{{QStringLiteral("type"), QStringLiteral("Nip")},
                                                                                                 {QStringLiteral("value"), QStringLiteral("1234567890")}}},
                                                      {QStringLiteral("name"), QStringLiteral("Nabywca %1").arg(i + 1)}}},
                {QStringLiteral("netAmount"), 100.0 + i},
                {QStringLiteral("grossAmount"), 123.0 + i * 1.23},
                {QStringLiteral("vatAmount"), 23.0 + i * 0.23},
                {QStringLiteral("currency"), QStringLiteral("PLN")},
                {QStringLiteral("invoicingMode"), QStringLiteral("Online")},
                {QStringLiteral("invoiceType"), QStringLiteral("Vat")},
                {QStringLiteral("formCode"), QJsonObject{{QStringLiteral("systemCode"), QStringLiteral("FA (3)")},
                                                         {QStringLiteral("schemaVersion"), QStringLiteral("1-0E")},
                                                         {QStringLiteral("value"), QStringLiteral("FA")}}},
                {QStringLiteral("isSelfInvoicing"), false},
                {QStringLiteral("hasAttachment"), false},
                {QStringLiteral("invoiceHash"), KsefBase64Encode(KsefSha256(QByteArray::number(i)))}});
        // With 25 invoices and a size of 10, pages 0 and 1 report more to come and page 2 does
        // not.
        return FakeJson(200, QJsonObject{{QStringLiteral("hasMore"), (offset + 1) * size < FMetadataCount},
                                         {QStringLiteral("isTruncated"), false},
                                         {QStringLiteral("invoices"), list}});
    }
    if (at("GET", {"invoices", "ksef", "*"})) {
        // Planned refusals are spent before the invoice is looked up, so a request for an unknown
        // number uses one up as well.
        if (FDownloadRefusals > 0) {
            --FDownloadRefusals;
            return RateLimited(FDownloadRetryAfter);
        }
        // Listed invoices are searched before those received in sessions, so a listed one wins
        // when the numbers are equal. An invoice without XML is passed over and, if nothing else
        // matches, ends as 404; a test can use that to list an invoice that cannot be downloaded.
        for (const TKsefFakeListedInvoice& listed : FListed)
            if (listed.KsefNumber == p[2] && !listed.Xml.isEmpty())
                return FakeReply(200, "application/xml", listed.Xml);
        for (const TFakeSession& session : FSessions)
            for (const TFakeInvoice& invoice : session.Invoices)
                if (invoice.KsefNumber == p[2] && !invoice.Xml.isEmpty())
                    return FakeReply(200, "application/xml", invoice.Xml);
        return Error(404, 21164, QStringLiteral("Faktura o podanym identyfikatorze nie istnieje."), {p[2]});
    }

    // ---- collective identifiers (not in API 2.6.0: shaped after the client's needs) ----
    if (at("POST", {"collective-identifiers"})) {
        const QJsonArray invoices = body.value(QStringLiteral("invoices")).toArray();
        // The planned failure is copied and cleared first, so it hits one request. For 403 the set
        // code is not used: the reply carries code 0 and the details alone.
        if (FCollectiveFailStatus != 0) {
            const int status = FCollectiveFailStatus;
            FCollectiveFailStatus = 0;
            return status == 403 ? Error(403, 0, QStringLiteral("Brak uprawnień."), FCollectiveFailDetails)
                                 : Error(status, FCollectiveFailCode, QStringLiteral("Błąd identyfikatora zbiorczego."), FCollectiveFailDetails);
        }
        if (invoices.size() < 2)
            return Error(400, 21405, QStringLiteral("Błąd walidacji danych wejściowych."), {QStringLiteral("invoices")});
        TFakeCollectiveId id;
        // The identifier's form: NIP, "-IZ", year and month, twelve hexadecimal digits and the check.
        const QString body32 = ContextNip() + QStringLiteral("-IZ202602-%1").arg(FCollectiveIds.size() + 1, 12, 16, QLatin1Char('0')).toUpper();
        // The check is computed over everything before it, including the NIP. Numbering follows
        // the count of identifiers so far, so the first one has "-IZ202602-000000000001" after the
        // NIP, followed by a dash and the check.
        id.Identifier = body32 + QLatin1Char('-') + KsefChecksum(body32);
        // Each invoice entry is kept as compact JSON just as the client sent it, so the queries
        // below can give back its fields without knowing them.
        for (const QJsonValue& v : invoices)
            id.Invoices.append(QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact));
        FCollectiveIds.append(id);
        return FakeJson(201, QJsonObject{{QStringLiteral("collectiveIdentifierNumber"), id.Identifier}});
    }
    // Cuts one page out of a complete list for both collective identifier queries, with the same
    // offset tokens as the invoice list of a session. A token that cannot be read counts as offset
    // 0 here instead of being refused.
    const auto pageOf = [&](const QJsonArray& AAll, int ASize, const QString& AName) {
        const QString token = QString::fromUtf8(ARequest.Header("x-continuation-token"));
        const int from = FRepeatToken || token.isEmpty() ? 0 : QString::fromUtf8(QByteArray::fromBase64(token.toLatin1())).section(QLatin1Char(':'), 1).toInt();
        QJsonArray page;
        for (int i = from; i < std::min<int>(static_cast<int>(AAll.size()), from + ASize); ++i)
            page.append(AAll[i]);
        QJsonObject o{{AName, page}};
        if (FRepeatToken)
            o.insert(QStringLiteral("continuationToken"), QStringLiteral("cG93dG9yeg=="));
        else if (from + ASize < AAll.size())
            o.insert(QStringLiteral("continuationToken"), QString::fromLatin1(QStringLiteral("offset:%1").arg(from + ASize).toLatin1().toBase64()));
        return FakeJson(200, o);
    };
    if (at("POST", {"collective-identifiers", "invoices"})) {
        QJsonArray all;
        // The result follows the order of the requested numbers, and each invoice is returned with
        // the identifier it belongs to. Unknown numbers add nothing; the reply is 404 only when
        // none of them was found.
        for (const QJsonValue& wanted : body.value(QStringLiteral("collectiveIdentifierNumbers")).toArray())
            for (const TFakeCollectiveId& id : FCollectiveIds)
                if (id.Identifier == wanted.toString())
                    for (const QByteArray& json : id.Invoices) {
                        QJsonObject entry = QJsonDocument::fromJson(json).object();
                        entry.insert(QStringLiteral("collectiveIdentifierNumber"), id.Identifier);
                        all.append(entry);
                    }
        if (all.isEmpty())
            return Error(404, 21164, QStringLiteral("Nie znaleziono identyfikatora zbiorczego."));
        // The lower bound of 1 matters when the page size is missing and reads as 0: pages would
        // then be empty and the token would point to the same offset for ever.
        return pageOf(all, std::max(1, AQuery.value(QStringLiteral("pageSize")).toInt()), QStringLiteral("invoices"));
    }
    // The reverse query, from one invoice to the identifiers that contain it. An invoice in none
    // of them gets an empty list with 200, unlike the query above.
    if (at("GET", {"collective-identifiers", "ksef", "*"})) {
        QJsonArray all;
        for (const TFakeCollectiveId& id : FCollectiveIds)
            for (const QByteArray& json : id.Invoices)
                if (QJsonDocument::fromJson(json).object().value(QStringLiteral("ksefNumber")).toString() == p[2])
                    all.append(QJsonObject{{QStringLiteral("collectiveIdentifierNumber"), id.Identifier},
                                           {QStringLiteral("createdInCurrentContext"), true},
                                           {QStringLiteral("dateCreated"), FakeNow(-10)}});
        return pageOf(all, std::max(1, AQuery.value(QStringLiteral("pageSize")).toInt()), QStringLiteral("collectiveIdentifiers"));
    }
    // Fixed limits apart from the collective identifier's, which a test can set. They are only
    // told to the client; the session endpoints above do not enforce them.
    if (at("GET", {"limits", "context"}))
        return FakeJson(200, QJsonObject{
                                 {QStringLiteral("onlineSession"), QJsonObject{{QStringLiteral("maxInvoiceSizeInMB"), 1},
                                                                               {QStringLiteral("maxInvoiceWithAttachmentSizeInMB"), 3},
                                                                               {QStringLiteral("maxInvoices"), 10000}}},
                                 {QStringLiteral("batchSession"), QJsonObject{{QStringLiteral("maxInvoiceSizeInMB"), 1},
                                                                              {QStringLiteral("maxInvoiceWithAttachmentSizeInMB"), 3},
                                                                              {QStringLiteral("maxInvoices"), 10000}}},
                                 {QStringLiteral("collectiveIdentifier"), QJsonObject{{QStringLiteral("maxInvoices"), FCollectiveLimit}}}});
    // Reached by unknown addresses and also by known ones called with the wrong method, which
    // therefore get 404 and not 405.
    return notFound();
}
