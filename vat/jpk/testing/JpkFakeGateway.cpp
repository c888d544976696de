/*
 * Plays the tax gateway for tests on a loopback HTTP server and checks what the program uploads.
 * The constructor points the global gateway endpoints at this server and the destructor puts the
 * old ones back. Answer stores the metadata and the blobs as they arrive; the finishing request
 * makes Unpack decrypt, join and unzip them with the test ministry's private key. Tests script the
 * replies beforehand and read copies of the stored data afterwards, with FLock guarding what both
 * sides share.
 */
#include "vat/jpk/testing/JpkFakeGateway.h"

#include "ksef/testing/KsefTestCrypto.h"
#include "ksef/testing/KsefXmlSignatureCheck.h"
#include "ksef/uKsefWinCrypt.h"
#include "platform/crypto/Pki.h"
#include "platform/crypto/PrivateKey.h"
#include "platform/zip/Zip.h"

#include <QFile>
#include <QTemporaryFile>
#include <QXmlStreamReader>
#include <openssl/evp.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

namespace {

// Made on first use and then kept for the whole process, so the certificate files the gateway
// writes and the key that Unpack decrypts with belong to one pair.
const TKsefTestKeyPair& JpkFakeMinistryPair()
{
    // Valid far around any clock a test sets, as the program refuses a certificate outside its dates.
    static const TKsefTestKeyPair pair = [] {
        TKsefTestCertificateRequest request;
        request.Subject = QStringLiteral("CN=Ministerstwo Finansow JPK (test)");
        // About 25 years each way: 3600 * 24 * 366 * 25 is 790,560,000 seconds, which still fits
        // in a 32-bit long.
        request.ValidFromSeconds = -3600L * 24 * 366 * 25;
        request.ValidToSeconds = 3600L * 24 * 366 * 25;
        return KsefTestMakeCertificate(request);
    }();
    return pair;
}

// One FileSignature element. Md5 is the Base64 hash of the encrypted part, so it can be compared
// before decryption.
struct TJpkFakeSignature {
    QString FileName;
    QString Md5;
};

// What the fake needs of the metadata, read without a schema.
struct TJpkFakeMetadata {
    QString EncryptedKey;
    QString Iv;
    // Hash, in Base64, and length of the plain XML, not of the zip or the encrypted parts. The
    // length starts at -1, so metadata without it can never match a real size.
    QString Sha256;
    qint64 ContentLength = -1;
    QList<TJpkFakeSignature> Parts;
    QString AuthData;
    QString FirstDigest;
    bool Signed = false;
    bool Read = false;
};

// Walks the elements by local name and keeps the names of the open ones in path, because HashValue
// means the SHA-256 of the file under Document but the MD5 of a part under FileSignature.
TJpkFakeMetadata JpkFakeReadMetadata(const QByteArray& ABody)
{
    TJpkFakeMetadata m;
    QXmlStreamReader r(ABody);
    QStringList path;
    while (!r.atEnd()) {
        const QXmlStreamReader::TokenType t = r.readNext();
        if (t == QXmlStreamReader::StartElement) {
            const QString name = r.name().toString();
            const QString parent = path.value(path.size() - 1);
            path << name;
            if (name == QStringLiteral("Signature") && r.namespaceUri() == QLatin1String("http://www.w3.org/2000/09/xmldsig#"))
                m.Signed = true;
            if (name == QStringLiteral("FileSignature"))
                m.Parts.append(TJpkFakeSignature());
            const auto text = [&] { return r.readElementText(); };
            // readElementText consumes the closing tag too, so the loop never sees an EndElement
            // for it. Each branch that reads text must therefore take its name off the path
            // itself, or the parents of later elements would be wrong.
            if (name == QStringLiteral("EncryptionKey")) {
                m.EncryptedKey = text();
                path.removeLast();
            } else if (name == QStringLiteral("IV")) {
                m.Iv = text();
                path.removeLast();
            } else if (name == QStringLiteral("AuthData")) {
                m.AuthData = text();
                path.removeLast();
            } else if (name == QStringLiteral("DigestValue") && m.FirstDigest.isEmpty()) {
                m.FirstDigest = text();
                path.removeLast();
            } else if (name == QStringLiteral("HashValue") && parent == QStringLiteral("Document")) {
                m.Sha256 = text();
                path.removeLast();
            } else if (name == QStringLiteral("ContentLength") && parent == QStringLiteral("Document")) {
                m.ContentLength = text().toLongLong();
                path.removeLast();
            } else if (name == QStringLiteral("FileName") && parent == QStringLiteral("FileSignature") && !m.Parts.isEmpty()) {
                m.Parts.last().FileName = text();
                path.removeLast();
            } else if (name == QStringLiteral("HashValue") && parent == QStringLiteral("FileSignature") && !m.Parts.isEmpty()) {
                m.Parts.last().Md5 = text();
                path.removeLast();
            }
        } else if (t == QXmlStreamReader::EndElement && !path.isEmpty()) {
            path.removeLast();
        }
    }
    // Text that is not well formed, or that has no encryption key, counts as unread, and Unpack
    // stops there.
    m.Read = !r.hasError() && !m.EncryptedKey.isEmpty();
    return m;
}

} // namespace

const QByteArray& JpkFakeMinistryCertificate() { return JpkFakeMinistryPair().CertificateDer; }

const QByteArray& JpkFakeMinistryPrivateKey() { return JpkFakeMinistryPair().PrivateKeyDer; }

// Unwraps data encrypted for the test ministry with RSA and PKCS#1 v1.5 padding. The failures
// detected here return an empty array, which Unpack catches by its check of the key size.
QByteArray JpkFakeMinistryDecrypt(const QByteArray& AData)
{
    const QByteArray& der = JpkFakeMinistryPrivateKey();
    // d2i_AutoPrivateKey moves the pointer it is given, so it gets a separate one.
    const auto* p = reinterpret_cast<const unsigned char*>(der.constData());
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(d2i_AutoPrivateKey(nullptr, &p, der.size()), &EVP_PKEY_free);
    if (!key)
        return {};
    std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> ctx(EVP_PKEY_CTX_new(key.get(), nullptr), &EVP_PKEY_CTX_free);
    unsigned char out[1024];
    // Goes in as the size of the buffer and comes back as the number of bytes written.
    size_t length = sizeof out;
    if (!ctx || EVP_PKEY_decrypt_init(ctx.get()) != 1 || EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) != 1
        || EVP_PKEY_decrypt(ctx.get(), out, &length, reinterpret_cast<const unsigned char*>(AData.constData()), AData.size()) != 1)
        return {};
    return QByteArray(reinterpret_cast<const char*>(out), static_cast<qsizetype>(length));
}

TJpkTestSigner::TJpkTestSigner(const QByteArray& APkcs12, const QString& APassword) : FKey(std::make_unique<TPrivateKey>())
{
    QByteArray der;
    if (!ReadPkcs12(APkcs12, APassword, der, *FKey))
        throw std::runtime_error("the PKCS#12 password does not open the test file");
    FInfo = KsefCertificateInfoFromDer(der);
    // The info is built from the certificate alone, so the presence of the key, loaded separately
    // into FKey, is noted by hand.
    FInfo.HasPrivateKey = true;
}

TJpkTestSigner::~TJpkTestSigner() = default;

// Makes a new certificate, packs it as PKCS#12 and opens it again through the constructor, so
// tests also pass through the reading of such a file. Packing and opening must use the same
// password.
std::shared_ptr<TJpkTestSigner> TJpkTestSigner::Create(bool AEc)
{
    TKsefTestCertificateRequest request;
    request.Subject = AEc ? QStringLiteral("CN=Anna Podpisująca EC") : QStringLiteral("CN=Jan Podpisujący RSA");
    request.Issuer = QStringLiteral("CN=Centrum Testowe");
    request.Ec = AEc;
    request.KeyUsage = QStringLiteral("digitalSignature,nonRepudiation");
    return std::make_shared<TJpkTestSigner>(KsefTestPkcs12(KsefTestMakeCertificate(request), QStringLiteral("haslo")), QStringLiteral("haslo"));
}

// The data is hashed here and the digest signed by the method that fits the key. The counter goes
// up before signing, so it counts attempts.
QByteArray TJpkTestSigner::SignSha256(const QByteArray& AData)
{
    ++FSignatures;
    const QByteArray digest = KsefSha256(AData);
    return FKey->Kind() == TPrivateKeyKind::Rsa ? FKey->SignDigestPkcs1(digest) : FKey->SignDigestEcdsaRaw(digest);
}

TJpkFakeGateway::TJpkFakeGateway()
    : FSavedEndpoints(JpkGatewayEndpoints()), FServer([this](const TLoopbackRequest& ARequest) { return Answer(ARequest); })
{
    // Both file names hold the same test certificate, so the key fits whichever of the two is
    // read.
    for (const char* name : {"JPK_TEST.cer", "JPK_PROD.cer"}) {
        QFile f(FCertificates.FilePath(QString::fromLatin1(name)));
        if (f.open(QIODevice::WriteOnly)) {
            f.write(JpkFakeMinistryCertificate());
            f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
        }
    }
    // Starting from the saved endpoints keeps the settings not changed here. They are global, so
    // gateways that overlap must be destroyed in reverse order of creation.
    TJpkGatewayEndpoints e = FSavedEndpoints;
    e.UrlOverride = BaseUrl();
    e.AllowLoopbackHttp = true;
    e.CertificateFolder = FCertificates.Path();
    SetJpkGatewayEndpoints(e);
}

TJpkFakeGateway::~TJpkFakeGateway() { SetJpkGatewayEndpoints(FSavedEndpoints); }

QString TJpkFakeGateway::BaseUrl() const { return QStringLiteral("http://127.0.0.1:%1/api/Storage").arg(FServer.Port()); }

QString TJpkFakeGateway::BlobUrl(const QString& ABlobName) const
{
    // The encoded name is put in last because its percent signs could be taken for place markers:
    // a space becomes %20. Answer decodes the path again before it takes the name.
    return QStringLiteral("http://127.0.0.1:%1/blob/%2").arg(FServer.Port()).arg(QString::fromLatin1(QUrl::toPercentEncoding(ABlobName)));
}

void TJpkFakeGateway::SetReferenceNumber(const QString& AReference)
{
    std::lock_guard lock(FLock);
    FReference = AReference;
}

// An empty list makes Answer derive the targets from the file names in the metadata.
void TJpkFakeGateway::SetUploadList(const QList<TJpkFakeUploadTarget>& ATargets)
{
    std::lock_guard lock(FLock);
    FTargets = ATargets;
}

void TJpkFakeGateway::SetStatusSequence(const QList<TJpkFakeReply>& AReplies)
{
    std::lock_guard lock(FLock);
    FStatuses = AReplies;
    FStatusIndex = 0;
}

// Holds for one request. Answer looks up the operations InitUploadSigned, Blob, FinishUpload and
// Status; a reply stored under another name is not used.
void TJpkFakeGateway::FailNext(const QString& AOperation, const TJpkFakeReply& AReply)
{
    std::lock_guard lock(FLock);
    FFailures.insert(AOperation, AReply);
}

QByteArray TJpkFakeGateway::ErrorBody(const QString& AMessage, int ACode, const QString& ARequestId, const QStringList& AErrors)
{
    QJsonObject o{{QStringLiteral("Message"), AMessage}, {QStringLiteral("Code"), ACode}, {QStringLiteral("RequestId"), ARequestId}};
    if (!AErrors.isEmpty())
        o.insert(QStringLiteral("Errors"), QJsonArray::fromStringList(AErrors));
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

QByteArray TJpkFakeGateway::StatusBody(int ACode, const QString& ADescription, const QString& AUpo)
{
    QJsonObject o{{QStringLiteral("Code"), ACode}, {QStringLiteral("Timestamp"), QStringLiteral("2026-04-20T10:00:00+02:00")}};
    if (!ADescription.isEmpty())
        o.insert(QStringLiteral("Description"), ADescription);
    if (!AUpo.isEmpty())
        o.insert(QStringLiteral("Upo"), AUpo);
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

QByteArray TJpkFakeGateway::InitUploadBody() const
{
    std::lock_guard lock(FLock);
    return FInitBody;
}

QMap<QString, TJpkFakeBlob> TJpkFakeGateway::Blobs() const
{
    std::lock_guard lock(FLock);
    return FBlobs;
}

QList<QString> TJpkFakeGateway::BlobOrder() const
{
    std::lock_guard lock(FLock);
    return FBlobOrder;
}

QByteArray TJpkFakeGateway::FinishUploadBody() const
{
    std::lock_guard lock(FLock);
    return FFinishBody;
}

TJpkFakeUpload TJpkFakeGateway::Upload() const
{
    std::lock_guard lock(FLock);
    return FUpload;
}

// Takes no lock: Answer calls it while holding FLock. Most problems end the work with a text in
// Error, and what was found until then stays in the result. Signature results have their own
// fields and do not set Error.
TJpkFakeUpload TJpkFakeGateway::Unpack() const
{
    TJpkFakeUpload u;
    const TJpkFakeMetadata m = JpkFakeReadMetadata(FInitBody);
    if (!m.Read) {
        u.Error = QStringLiteral("metadata not readable");
        return u;
    }
    u.Signed = m.Signed;
    if (m.Signed) {
        const QByteArray canonical = KsefXmlExclusiveC14n(FInitBody);
        u.DigestMatches = KsefBase64Encode(KsefSha256(canonical)) == m.FirstDigest;
        u.SignatureVerifies = KsefXmlSignatureVerifies(FInitBody, &u.SignatureError);
    }
    u.Key = JpkFakeMinistryDecrypt(QByteArray::fromBase64(m.EncryptedKey.toLatin1()));
    u.Iv = QByteArray::fromBase64(m.Iv.toLatin1());
    // The sizes of an AES-256 key and of one AES block.
    if (u.Key.size() != 32 || u.Iv.size() != 16) {
        u.Error = QStringLiteral("the key does not unwrap");
        return u;
    }
    for (const TJpkFakeSignature& part : m.Parts) {
        QString blob = part.FileName;
        // Targets are matched without regard to case, and the last match wins. With no match the
        // file name itself is the blob name, as in the targets Answer makes up.
        for (const TJpkFakeUploadTarget& t : FTargets)
            if (t.FileName.compare(part.FileName, Qt::CaseInsensitive) == 0)
                blob = t.BlobName;
        if (!FBlobs.contains(blob)) {
            u.Error = QStringLiteral("no blob for ") + part.FileName;
            return u;
        }
        const QByteArray data = FBlobs.value(blob).Data;
        if (KsefBase64Encode(KsefHash(QStringLiteral("MD5"), data)) != part.Md5) {
            u.Error = QStringLiteral("MD5 differs for ") + part.FileName;
            return u;
        }
        QByteArray plain;
        // Each part is decrypted on its own with the same key and IV, and the results are joined
        // in the order of the metadata, even when the blobs arrived in another order.
        if (!CbcDecrypt(TCbcAlgorithm::Aes, u.Key, u.Iv, data, plain)) {
            u.Error = QStringLiteral("part does not decrypt: ") + part.FileName;
            return u;
        }
        u.Zip += plain;
    }
    // TZipReader takes a file name, so the zip has to go to disk; the flush brings out buffered
    // bytes before the file is opened a second time.
    QTemporaryFile zipFile;
    if (!zipFile.open() || zipFile.write(u.Zip) != u.Zip.size() || !zipFile.flush()) {
        u.Error = QStringLiteral("zip not written");
        return u;
    }
    try {
        TZipReader zip(zipFile.fileName());
        if (zip.Count() != 1)
            u.Error = QStringLiteral("zip holds %1 entries").arg(zip.Count());
        else
            u.Xml = zip.ReadEntry(0);
    } catch (const Exception& e) {
        u.Error = QStringLiteral("zip: ") + e.Message();
        return u;
    }
    // Compared only when no earlier error was found, so the first cause is not overwritten.
    if (u.Error.isEmpty() && (KsefBase64Encode(KsefSha256(u.Xml)) != m.Sha256 || u.Xml.size() != m.ContentLength))
        u.Error = QStringLiteral("the file's SHA-256 or length differs");
    // AuthData is optional and encrypted with the same key and IV as the parts, but sits in the
    // metadata as Base64.
    if (!m.AuthData.isEmpty()) {
        QByteArray auth;
        if (CbcDecrypt(TCbcAlgorithm::Aes, u.Key, u.Iv, QByteArray::fromBase64(m.AuthData.toLatin1()), auth))
            u.AuthDataXml = QString::fromUtf8(auth);
        else if (u.Error.isEmpty())
            u.Error = QStringLiteral("AuthData does not decrypt");
    }
    return u;
}

QByteArray TJpkFakeGateway::HttpReply(const TJpkFakeReply& AReply)
{
    return "HTTP/1.1 " + QByteArray::number(AReply.HttpStatus) + " " + (AReply.HttpStatus < 300 ? "OK" : "Error")
         + "\r\nContent-Type: application/json; charset=utf-8\r\nContent-Length: " + QByteArray::number(AReply.Body.size())
         + "\r\nConnection: close\r\n\r\n" + AReply.Body;
}

// Gives out the stored reply once and removes it, so a retry of the same operation gets the normal
// answer. The reply is built before the erase, which ends the life of the iterator. The caller
// holds FLock.
bool TJpkFakeGateway::TakeFailure(const QString& AOperation, QByteArray& AReply)
{
    const auto it = FFailures.find(AOperation);
    if (it == FFailures.end())
        return false;
    AReply = HttpReply(*it);
    FFailures.erase(it);
    return true;
}

// Picks the operation by method and decoded path and holds the lock for the whole request. A
// planned failure is returned before anything is stored, so a failed request leaves the body, the
// blobs and the status sequence as they were.
QByteArray TJpkFakeGateway::Answer(const TLoopbackRequest& ARequest)
{
    const QList<QByteArray> line = ARequest.RequestLine.split(' ');
    const QByteArray method = line.value(0);
    const QString path = QUrl::fromPercentEncoding(line.value(1));
    const QString base = QStringLiteral("/api/Storage");
    std::lock_guard lock(FLock);
    QByteArray failure;
    if (method == "POST" && path == base + QStringLiteral("/InitUploadSigned")) {
        if (TakeFailure(QStringLiteral("InitUploadSigned"), failure))
            return failure;
        FInitBody = ARequest.Body;
        QList<TJpkFakeUploadTarget> targets = FTargets;
        // With no list set, each part gets a blob named after its file, and the empty URL is
        // replaced below by this server's own.
        if (targets.isEmpty())
            for (const TJpkFakeSignature& part : JpkFakeReadMetadata(FInitBody).Parts)
                targets.append({part.FileName, part.FileName, QString(), {}});
        QJsonArray files;
        for (const auto& t : targets) {
            QJsonArray headers;
            for (const auto& h : t.Headers)
                headers.append(QJsonObject{{QStringLiteral("Key"), h.first}, {QStringLiteral("Value"), h.second}});
            const QString url = t.Url.isEmpty() ? BlobUrl(t.BlobName) : t.Url;
            files.append(QJsonObject{{QStringLiteral("BlobName"), t.BlobName}, {QStringLiteral("FileName"), t.FileName},
                                     {QStringLiteral("Url"), url}, {QStringLiteral("Method"), QStringLiteral("PUT")},
                                     {QStringLiteral("HeaderList"), headers}});
        }
        const QJsonObject o{{QStringLiteral("ReferenceNumber"), FReference}, {QStringLiteral("TimeoutInSec"), 900},
                            {QStringLiteral("RequestToUploadFileList"), files}};
        return HttpReply({200, QJsonDocument(o).toJson(QJsonDocument::Compact)});
    }
    if (method == "PUT" && path.startsWith(QStringLiteral("/blob/"))) {
        if (TakeFailure(QStringLiteral("Blob"), failure))
            return failure;
        // Skips the six characters of the /blob/ prefix.
        const QString name = path.mid(6);
        FBlobs.insert(name, {ARequest.Body, ARequest.HeaderLines});
        // A second upload of the same name replaces the data but is listed again, so the order
        // also shows retries.
        FBlobOrder.append(name);
        return HttpReply({201, QByteArray()});
    }
    if (method == "POST" && path == base + QStringLiteral("/FinishUpload")) {
        if (TakeFailure(QStringLiteral("FinishUpload"), failure))
            return failure;
        FFinishBody = ARequest.Body;
        // The outcome is kept for Upload; the reply is 200 even when Unpack reports an error, so a
        // test has to look at the result.
        FUpload = Unpack();
        return HttpReply({200, QByteArray()});
    }
    if (method == "GET" && path.startsWith(base + QStringLiteral("/Status/"))) {
        if (TakeFailure(QStringLiteral("Status"), failure))
            return failure;
        if (FStatuses.isEmpty())
            return HttpReply({200, StatusBody(120)});
        // The last reply repeats once the sequence is used up: with two replies, the third request
        // and later ones get index 1 again.
        const TJpkFakeReply r = FStatuses.value(std::min<int>(FStatusIndex, FStatuses.size() - 1));
        ++FStatusIndex;
        return HttpReply(r);
    }
    return HttpReply({404, ErrorBody(QStringLiteral("Not found"), 0, QString(), {})});
}
