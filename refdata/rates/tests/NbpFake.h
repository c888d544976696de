#pragma once
// A loopback stand-in for the NBP web API: path api/exchangerates/tables/A/{from}/{to}/?format=json,
// answered from the recorded replies in the test resources (":/nbp/<name>") or with a bare status.

#include "platform/testing/LoopbackHttpServer.h"
#include "refdata/rates/uNbpClient.h"

#include <QFile>
#include <QString>
#include <functional>
#include <memory>

inline QByteArray NbpSample(const QString& AName)
{
    QFile f(QStringLiteral(":/nbp/") + AName);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

inline QByteArray NbpHttpReply(int AStatus, const QByteArray& ABody = QByteArray())
{
    const QByteArray reason = AStatus == 200 ? "OK" : AStatus == 404 ? "Not Found" : "Internal Server Error";
    return "HTTP/1.1 " + QByteArray::number(AStatus) + " " + reason
         + "\r\nContent-Type: application/json; charset=utf-8\r\nContent-Length: " + QByteArray::number(ABody.size())
         + "\r\nConnection: close\r\n\r\n" + ABody;
}

// AAnswer gets the "from/to" part of the path and returns the whole reply.
class TNbpFake {
public:
    explicit TNbpFake(std::function<QByteArray(const QByteArray& ARange)> AAnswer)
        : FServer([AAnswer](const TLoopbackRequest& ARequest) {
              const QList<QByteArray> parts = ARequest.RequestLine.split(' ');
              const QByteArray path = parts.size() > 1 ? parts[1] : QByteArray();
              const QByteArray prefix = "/api/exchangerates/tables/A/";
              if (!path.startsWith(prefix) || !path.endsWith("/?format=json"))
                  return NbpHttpReply(400);
              return AAnswer(path.mid(prefix.size(), path.size() - prefix.size() - 13));
          })
    {
    }
    QString BaseUrl() const { return QStringLiteral("http://127.0.0.1:%1/api/exchangerates/tables/A").arg(FServer.Port()); }
    std::shared_ptr<TNbpClient> Client() const { return std::make_shared<TNbpClient>(BaseUrl()); }
    QList<TLoopbackRequest> Requests() const { return FServer.Requests(); }

private:
    TLoopbackHttpServer FServer;
};
