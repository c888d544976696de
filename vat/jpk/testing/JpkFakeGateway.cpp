#include "vat/jpk/testing/JpkFakeGateway.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

TJpkFakeGateway::TJpkFakeGateway()
    : FSavedEndpoints(JpkGatewayEndpoints()), FServer([this](const TLoopbackRequest& ARequest) { return Answer(ARequest); })
{
    TJpkGatewayEndpoints e = FSavedEndpoints;
    e.BaseUrlOverride = BaseUrl();
    e.AllowLoopbackHttp = true;
    SetJpkGatewayEndpoints(e);
}

TJpkFakeGateway::~TJpkFakeGateway() { SetJpkGatewayEndpoints(FSavedEndpoints); }

QString TJpkFakeGateway::BaseUrl() const { return QStringLiteral("http://127.0.0.1:%1/api/Storage").arg(FServer.Port()); }

QString TJpkFakeGateway::BlobUrl(const QString& ABlobName) const
{
    return QStringLiteral("http://127.0.0.1:%1/blob/%2").arg(FServer.Port()).arg(QString::fromLatin1(QUrl::toPercentEncoding(ABlobName)));
}

void TJpkFakeGateway::SetReferenceNumber(const QString& AReference)
{
    std::lock_guard lock(FLock);
    FReference = AReference;
}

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

QByteArray TJpkFakeGateway::HttpReply(const TJpkFakeReply& AReply)
{
    return "HTTP/1.1 " + QByteArray::number(AReply.HttpStatus) + " " + (AReply.HttpStatus < 300 ? "OK" : "Error")
         + "\r\nContent-Type: application/json; charset=utf-8\r\nContent-Length: " + QByteArray::number(AReply.Body.size())
         + "\r\nConnection: close\r\n\r\n" + AReply.Body;
}

bool TJpkFakeGateway::TakeFailure(const QString& AOperation, QByteArray& AReply)
{
    const auto it = FFailures.find(AOperation);
    if (it == FFailures.end())
        return false;
    AReply = HttpReply(*it);
    FFailures.erase(it);
    return true;
}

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
        QJsonArray files;
        for (const auto& t : FTargets) {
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
        const QString name = path.mid(6);
        FBlobs.insert(name, {ARequest.Body, ARequest.HeaderLines});
        FBlobOrder.append(name);
        return HttpReply({201, QByteArray()});
    }
    if (method == "POST" && path == base + QStringLiteral("/FinishUpload")) {
        if (TakeFailure(QStringLiteral("FinishUpload"), failure))
            return failure;
        FFinishBody = ARequest.Body;
        return HttpReply({200, QByteArray()});
    }
    if (method == "GET" && path.startsWith(base + QStringLiteral("/Status/"))) {
        if (TakeFailure(QStringLiteral("Status"), failure))
            return failure;
        if (FStatuses.isEmpty())
            return HttpReply({200, StatusBody(120)});
        const TJpkFakeReply r = FStatuses.value(std::min<int>(FStatusIndex, FStatuses.size() - 1));
        ++FStatusIndex;
        return HttpReply(r);
    }
    return HttpReply({404, ErrorBody(QStringLiteral("Not found"), 0, QString(), {})});
}
