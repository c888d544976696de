#pragma once
// A small HTTP(S) client over libcurl. The proxy comes from the environment (http_proxy, https_proxy,
// all_proxy, no_proxy), TLS certificates and host names are always verified, only http and https are spoken,
// redirects are not followed (the caller sees the 3xx answer) and a reply has a size cap.

#include "platform/net/NetError.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

using THttpHeaders = QList<QPair<QByteArray, QByteArray>>;

struct THttpRequest {
    QByteArray Method = "GET";
    QUrl Url;
    THttpHeaders Headers;
    QByteArray Body; // sent when not empty or when the method is POST/PUT/PATCH
    int ConnectTimeoutSeconds = 30;
    int TimeoutSeconds = 120;
    qint64 MaxReplySize = 64 * 1024 * 1024;
};

struct THttpResponse {
    int Status = 0;
    THttpHeaders Headers; // of the final answer, in order, names as sent
    QByteArray Body;
    // First header of that name (case-insensitive); empty when missing.
    QByteArray Header(const QByteArray& AName) const;
};

class THttpClient {
public:
    // Raises ENetTransportError when no answer came (naming the address), ENetError for a request
    // that cannot be sent (bad address, header with a line break, reply over the cap).
    static THttpResponse Send(const THttpRequest& ARequest);
    static THttpResponse Get(const QUrl& AUrl, const THttpHeaders& AHeaders = {});
    static THttpResponse Post(const QUrl& AUrl, const QByteArray& ABody, const QByteArray& AContentType,
                              const THttpHeaders& AHeaders = {});
};
