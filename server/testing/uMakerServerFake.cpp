#include "server/testing/uMakerServerFake.h"

#include "refdata/schemas/uLicenseSignature.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <chrono>
#include <thread>

namespace {

struct TMakerFakeKeys {
    QByteArray Private, Public, OtherPrivate, OtherPublic;
    TMakerFakeKeys()
    {
        TLicenseSignature::GenerateKeyPair(Private, Public);
        TLicenseSignature::GenerateKeyPair(OtherPrivate, OtherPublic);
    }
};

const TMakerFakeKeys& MakerFakeKeys()
{
    static const TMakerFakeKeys keys;
    return keys;
}

QByteArray MakerFakeJson(int AStatus, const QJsonObject& AObject)
{
    return TLoopbackKeepAliveServer::Reply(AStatus, AStatus == 200 ? QByteArray("OK") : QByteArray("Error"),
                                           "application/json; charset=utf-8", QJsonDocument(AObject).toJson(QJsonDocument::Compact));
}

} // namespace

TMakerServerFake::TMakerServerFake()
    : FServer(std::make_unique<TLoopbackKeepAliveServer>(
          [this](const TLoopbackRequest& ARequest, int) { return Handle(ARequest); }))
{
}

TMakerServerFake::~TMakerServerFake()
{
    FClosing = true;
    FServer.reset();
}

QString TMakerServerFake::BaseUrl() const { return QStringLiteral("http://127.0.0.1:%1/api/").arg(FServer->Port()); }

QByteArray TMakerServerFake::PublicKey() { return MakerFakeKeys().Public; }

QString TMakerServerFake::Sign(const QJsonObject& APayload, bool AOtherKey)
{
    const TMakerFakeKeys& k = MakerFakeKeys();
    return TLicenseSignature::CreateToken(QJsonDocument(APayload).toJson(QJsonDocument::Compact), AOtherKey ? k.OtherPrivate : k.Private);
}

void TMakerServerFake::Put(const QString& AKind, const QJsonObject& AElement)
{
    std::lock_guard lock(FLock);
    FContent[AKind][AElement.value(QStringLiteral("revision")).toInteger()] = AElement;
}

QJsonObject TMakerServerFake::Element(qint32 AId, qint64 ARevision, const QString& ATitle, const QString& AContent,
                                      const QString& ACategory, const QString& APublishedAt)
{
    return {{QStringLiteral("id"), AId},           {QStringLiteral("revision"), ARevision},
            {QStringLiteral("title"), ATitle},     {QStringLiteral("category"), ACategory},
            {QStringLiteral("content"), AContent}, {QStringLiteral("publishedAt"), APublishedAt}};
}

QJsonObject TMakerServerFake::Withdrawn(qint32 AId, qint64 ARevision)
{
    return {{QStringLiteral("id"), AId}, {QStringLiteral("revision"), ARevision}, {QStringLiteral("withdrawn"), true}};
}

void TMakerServerFake::SetPageSize(int ASize)
{
    std::lock_guard lock(FLock);
    FPageSize = ASize;
}

void TMakerServerFake::SetFault(const TMakerFakeFault& AFault, int AFromRequest)
{
    std::lock_guard lock(FLock);
    FFault = AFault;
    FFaultFrom = AFromRequest;
}

QByteArray TMakerServerFake::Handle(const TLoopbackRequest& ARequest)
{
    const int number = ++FRequestCount;
    for (int waited = 0; waited < FDelayMs && !FClosing; waited += 20)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    TMakerFakeFault fault;
    {
        std::lock_guard lock(FLock);
        if (number >= FFaultFrom)
            fault = FFault;
    }
    switch (fault.Kind) {
    case EMakerFakeFault::Status:
        return MakerFakeJson(fault.Status, {{QStringLiteral("ok"), false}});
    case EMakerFakeFault::Refused: {
        QJsonObject o{{QStringLiteral("ok"), false}};
        if (!fault.Error.isEmpty())
            o.insert(QStringLiteral("error"), fault.Error);
        if (!fault.Code.isEmpty())
            o.insert(QStringLiteral("code"), fault.Code);
        return MakerFakeJson(fault.Status, o);
    }
    case EMakerFakeFault::Blank:
        return TLoopbackKeepAliveServer::Reply(fault.Status, "OK", "application/json", "   \r\n ");
    case EMakerFakeFault::Html:
        return TLoopbackKeepAliveServer::Reply(fault.Status, "Bad Gateway", "text/html",
                                               "<html><body><h1>502 Bad Gateway</h1></body></html>");
    case EMakerFakeFault::NoToken:
        return MakerFakeJson(200, {{QStringLiteral("ok"), true}, {QStringLiteral("messages"), QString()}});
    default:
        break;
    }
    const QJsonDocument body = QJsonDocument::fromJson(ARequest.Body);
    if (!ARequest.RequestLine.startsWith("POST /api/messages ") || !body.isObject())
        return MakerFakeJson(404, {{QStringLiteral("ok"), false}, {QStringLiteral("error"), QStringLiteral("Nieznana operacja.")}});
    return ContentList(body.object(), fault);
}

QByteArray TMakerServerFake::ContentList(const QJsonObject& ABody, const TMakerFakeFault& AFault)
{
    const QString kind = ABody.value(QStringLiteral("kind")).toString(QStringLiteral("messages"));
    const qint64 since = ABody.value(QStringLiteral("since")).toInteger();
    QJsonArray list;
    qint64 revision = since;
    bool more = false;
    {
        std::lock_guard lock(FLock);
        const auto& items = FContent[kind];
        for (auto it = items.upper_bound(since); it != items.end(); ++it) {
            if (list.size() >= FPageSize) {
                more = true;
                break;
            }
            list.append(it->second);
            revision = it->first;
        }
    }
    QJsonObject payload{{QStringLiteral("product"), ABody.value(QStringLiteral("product"))},
                        {QStringLiteral("since"), since}, {QStringLiteral("revision"), revision},
                        {QStringLiteral("more"), more}, {QStringLiteral("messages"), list}};
    if (kind != QStringLiteral("messages") && AFault.Kind != EMakerFakeFault::NoKind)
        payload.insert(QStringLiteral("kind"), kind);
    switch (AFault.Kind) {
    case EMakerFakeFault::OtherProduct:
        payload.insert(QStringLiteral("product"), QStringLiteral("INNY"));
        break;
    case EMakerFakeFault::NoSince:
        payload.remove(QStringLiteral("since"));
        break;
    case EMakerFakeFault::BadElement:
        list.append(QJsonObject{{QStringLiteral("id"), 0}, {QStringLiteral("revision"), revision}});
        payload.insert(QStringLiteral("messages"), list);
        break;
    case EMakerFakeFault::AlwaysMore:
        payload.insert(QStringLiteral("revision"), since + 1);
        payload.insert(QStringLiteral("more"), true);
        break;
    default:
        break;
    }
    const QString token = Sign(payload, AFault.Kind == EMakerFakeFault::OtherKey);
    return MakerFakeJson(200, {{QStringLiteral("ok"), true}, {QStringLiteral("messages"), token}});
}
