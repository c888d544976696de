#pragma once
// A fake JPK gateway on 127.0.0.1 for tests: InitUploadSigned answers a reference number and the upload
// list, blob PUTs keep their bytes, FinishUpload keeps its list, Status answers a scripted sequence, and any
// operation can be made to refuse with an error body ("Message", "Code", "RequestId", "Errors").
// While it lives, the gateway client of the program talks to it and may put blobs over plain http to it, and
// the Ministry's certificate of both environments is the fake's own test certificate, whose key it holds: at
// FinishUpload it unwraps the AES key, checks every part's MD5, decrypts and joins the parts, unzips the file
// and checks its SHA-256 and length, decrypts the authorisation data and checks a signature of the metadata.
// Without an upload list of its own it names one storage target for every part the metadata lists.

#include "ksef/uKsefCertificate.h"
#include "platform/testing/LoopbackHttpServer.h"
#include "platform/testing/TempDir.h"
#include "vat/jpk/uJpkGateway.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <mutex>

// One storage target the fake names; an empty Url becomes the fake's own blob address for BlobName.
struct TJpkFakeUploadTarget {
    QString BlobName;
    QString FileName;
    QString Url;
    TJpkHeaders Headers;
};

struct TJpkFakeBlob {
    QByteArray Data;
    QList<QByteArray> HeaderLines;
};

// A reply the fake gives instead of its normal answer; an empty body sends no body.
struct TJpkFakeReply {
    int HttpStatus = 200;
    QByteArray Body;
};

// What the fake read from the last finished upload; Error names the first check that failed.
struct TJpkFakeUpload {
    QString Error;
    QByteArray Key;
    QByteArray Iv;
    QByteArray Zip;
    QByteArray Xml;
    QString AuthDataXml;
    bool Signed = false;
    // Signed metadata: the exclusive canonical form without the signature digests to the first DigestValue,
    // and xmlsec1 verifies the signature.
    bool DigestMatches = false;
    bool SignatureVerifies = false;
    QString SignatureError;
};

// The Ministry's test key pair the fake stands for (one per test program).
const QByteArray& JpkFakeMinistryCertificate();
const QByteArray& JpkFakeMinistryPrivateKey(); // PKCS#8
// RSAES-PKCS1-v1_5 decryption with the fake Ministry's key; empty when it does not decrypt.
QByteArray JpkFakeMinistryDecrypt(const QByteArray& AData);

// A signer over a PKCS#12 test certificate (RSA or EC P-256) that counts its signatures.
class TJpkTestSigner : public IKsefSigner {
public:
    TJpkTestSigner(const QByteArray& APkcs12, const QString& APassword);
    ~TJpkTestSigner() override;
    static std::shared_ptr<TJpkTestSigner> Create(bool AEc);
    TKsefCertificateInfo Certificate() override { return FInfo; }
    QByteArray SignSha256(const QByteArray& AData) override;
    int Signatures() const { return FSignatures; }

private:
    TKsefCertificateInfo FInfo;
    std::unique_ptr<class TPrivateKey> FKey;
    int FSignatures = 0;
};

class TJpkFakeGateway {
public:
    TJpkFakeGateway();
    ~TJpkFakeGateway();
    TJpkFakeGateway(const TJpkFakeGateway&) = delete;
    TJpkFakeGateway& operator=(const TJpkFakeGateway&) = delete;

    QString BaseUrl() const;
    QString BlobUrl(const QString& ABlobName) const;
    QList<TLoopbackRequest> Requests() const { return FServer.Requests(); }

    void SetReferenceNumber(const QString& AReference);
    void SetUploadList(const QList<TJpkFakeUploadTarget>& ATargets);
    // Status answers in this order; the last one repeats.
    void SetStatusSequence(const QList<TJpkFakeReply>& AReplies);
    // The next call of the operation ("InitUploadSigned", "FinishUpload", "Status", "Blob") gets this reply.
    void FailNext(const QString& AOperation, const TJpkFakeReply& AReply);
    static QByteArray ErrorBody(const QString& AMessage, int ACode, const QString& ARequestId, const QStringList& AErrors);
    static QByteArray StatusBody(int ACode, const QString& ADescription = QString(), const QString& AUpo = QString());

    // What the fake was given.
    QByteArray InitUploadBody() const;
    QMap<QString, TJpkFakeBlob> Blobs() const;
    QList<QString> BlobOrder() const;
    QByteArray FinishUploadBody() const;
    TJpkFakeUpload Upload() const;
    QString CertificateFolder() const { return FCertificates.Path(); }

private:
    QByteArray Answer(const TLoopbackRequest& ARequest);
    static QByteArray HttpReply(const TJpkFakeReply& AReply);
    bool TakeFailure(const QString& AOperation, QByteArray& AReply);
    TJpkFakeUpload Unpack() const;

    TJpkGatewayEndpoints FSavedEndpoints;
    mutable std::mutex FLock;
    QString FReference = QStringLiteral("REF0123456789ABCDEF");
    QList<TJpkFakeUploadTarget> FTargets;
    QList<TJpkFakeReply> FStatuses;
    int FStatusIndex = 0;
    QMap<QString, TJpkFakeReply> FFailures;
    QByteArray FInitBody;
    QMap<QString, TJpkFakeBlob> FBlobs;
    QList<QString> FBlobOrder;
    QByteArray FFinishBody;
    TJpkFakeUpload FUpload;
    TTempDir FCertificates;
    TLoopbackHttpServer FServer;
};
