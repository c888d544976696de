#pragma once
// The HTTP layer under the registry clients: a one-shot request on a client of its own, and a small pool of
// kept clients that repeats a request once on a fresh client when a reused one fails. Network failures become
// ERegistryServiceError naming the service; HTTP error statuses come back in the response for the client to judge.

#include "contractors/uOnlineRegistry.h"

#include <QList>
#include <QPair>
#include <QString>
#include <memory>
#include <mutex>
#include <vector>

class THttpSession;

using TRegistryHeaders = QList<QPair<QString, QString>>;

struct TRegistryHttpResponse {
    int StatusCode = 0;
    QString StatusText;  // reason phrase, trimmed
    QString ContentType; // MIME type of the reply, without parameters
    QString Content;     // body decoded as UTF-8
    TRegistryHeaders Headers;
};

inline constexpr int RegistryConnectionTimeout = 10000; // ms
inline constexpr int RegistryResponseTimeout = 30000;   // ms, of silence
inline constexpr qint64 RegistryMaxReplySize = 1024 * 1024;
inline const QString RegistryUserAgent = QStringLiteral("QEV Software");

QString RegistryConnectionError(const QString& AServiceName, const QString& ADetails);

TRegistryHttpResponse RegistryHttpGet(const QString& AServiceName, const QString& AUrl, const QString& AAccept,
                                      const TRegistryHeaders& AHeaders, int AConnectionTimeout, int AResponseTimeout);
TRegistryHttpResponse RegistryHttpPost(const QString& AServiceName, const QString& AUrl, const QString& ABody,
                                       const QString& AContentType, const QString& AAccept,
                                       const TRegistryHeaders& AHeaders, int AConnectionTimeout, int AResponseTimeout);

// Safe to use from several threads: the lock guards only the idle list; requests run outside it.
class TRegistryHttpPool {
public:
    static constexpr int MaxIdle = 8;
    TRegistryHttpPool();
    ~TRegistryHttpPool();
    TRegistryHttpPool(const TRegistryHttpPool&) = delete;
    TRegistryHttpPool& operator=(const TRegistryHttpPool&) = delete;

    int IdleCount() const;
    TRegistryHttpResponse Get(const QString& AServiceName, const QString& AUrl, const QString& AAccept,
                              const TRegistryHeaders& AHeaders, int AConnectionTimeout, int AResponseTimeout);
    TRegistryHttpResponse Post(const QString& AServiceName, const QString& AUrl, const QString& ABody,
                               const QString& AContentType, const QString& AAccept, const TRegistryHeaders& AHeaders,
                               int AConnectionTimeout, int AResponseTimeout);

    // The client for the next request: the last idle one (AReused true) or a new one.
    std::unique_ptr<THttpSession> Acquire(bool& AReused);
    // Back to the idle list, or freed when MaxIdle are idle already.
    void Release(std::unique_ptr<THttpSession> AClient);

private:
    TRegistryHttpResponse Execute(const QString& AServiceName, const QString& AMethod, const QString& AUrl,
                                  const QString& ABody, const QString& AContentType, const QString& AAccept,
                                  const TRegistryHeaders& AHeaders, int AConnectionTimeout, int AResponseTimeout);
    mutable std::mutex FLock;
    std::vector<std::unique_ptr<THttpSession>> FIdle;
};
