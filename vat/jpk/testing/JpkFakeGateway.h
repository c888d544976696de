#pragma once
// A fake JPK gateway on 127.0.0.1 for tests: InitUploadSigned answers a reference number and the upload
// list, blob PUTs keep their bytes, FinishUpload keeps its list, Status answers a scripted sequence, and any
// operation can be made to refuse with an error body ("Message", "Code", "RequestId", "Errors").
// While it lives, the gateway client of the program talks to it and may put blobs over plain http to it.

#include "platform/testing/LoopbackHttpServer.h"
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

private:
    QByteArray Answer(const TLoopbackRequest& ARequest);
    static QByteArray HttpReply(const TJpkFakeReply& AReply);
    bool TakeFailure(const QString& AOperation, QByteArray& AReply);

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
    TLoopbackHttpServer FServer;
};
