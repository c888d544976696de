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
#include <functional>
#include <memory>

class QIODevice;

using THttpHeaders = QList<QPair<QByteArray, QByteArray>>;

struct THttpRequest {
    QByteArray Method = "GET";
    QUrl Url;
    THttpHeaders Headers;
    QByteArray Body; // sent when not empty or when the method is POST/PUT/PATCH
    int ConnectTimeoutSeconds = 30;
    // The deadline of the whole exchange: DeadlineMs when above 0, else TimeoutSeconds when above 0, else the
    // connection time-out plus the response time-out (120 s without a response time-out). Never unlimited.
    int TimeoutSeconds = 120;
    int DeadlineMs = 0;
    // When above 0: the connection time-out in milliseconds (instead of the seconds above), and a response
    // time-out that limits slowness - the exchange fails when fewer than MinBytesPerSecond arrive each second
    // for that long (libcurl's low-speed limit, in whole seconds, rounded up); with 1, only silence.
    int ConnectTimeoutMs = 0;
    int ResponseTimeoutMs = 0;
    int MinBytesPerSecond = 1;
    QByteArray UserAgent; // no User-Agent header when empty
    qint64 MaxReplySize = 64 * 1024 * 1024; // of a body kept in memory; a body streamed to a device has no cap

    int EffectiveConnectTimeoutMs() const;
    int EffectiveDeadlineMs() const;
};

struct THttpResponse {
    int Status = 0;
    QByteArray ReasonPhrase; // of the status line, trimmed; the standard phrase when the server gives none (HTTP/2)
    THttpHeaders Headers; // of the final answer, in order, names as sent
    QByteArray Body;     // empty for a body streamed to a device
    qint64 BodySize = 0; // bytes of the body received
    // First header of that name (case-insensitive); empty when missing.
    QByteArray Header(const QByteArray& AName) const;
};

// The standard reason phrase of a status code ("Service Unavailable" for 503); empty when unknown.
QByteArray HttpStandardReasonPhrase(int AStatus);

// Called after every block of a streamed body: bytes received so far and the announced length (-1 when the
// server announced none). Returning false stops the transfer (ENetCancelled).
using THttpReceiveProc = std::function<bool(qint64 ADone, qint64 ATotal)>;

// A client kept between requests: the connections it opened stay open for its next request to the same
// server. It serves one request at a time; the first request creates the handle. Errors as THttpClient.
class THttpSession {
public:
    THttpSession();
    ~THttpSession();
    THttpSession(const THttpSession&) = delete;
    THttpSession& operator=(const THttpSession&) = delete;
    THttpResponse Send(const THttpRequest& ARequest);
    // A GET whose body is written to ATarget (open for writing) as it arrives, whatever the status, taken as
    // sent (no content decoding). Besides the errors of Send: ENetCancelled when AOnReceive stopped it,
    // ENetIncompleteBody when the connection ended before the announced length, ENetError when the device
    // refuses a write. An exception of AOnReceive stops the transfer and reaches the caller unchanged.
    THttpResponse GetToDevice(const THttpRequest& ARequest, QIODevice& ATarget, const THttpReceiveProc& AOnReceive = {});

private:
    THttpResponse Perform(const THttpRequest& ARequest, QIODevice* ATarget, const THttpReceiveProc* AOnReceive);
    struct TImpl;
    std::unique_ptr<TImpl> FImpl;
};

// Runs APerform - one blocking exchange - elsewhere (a window's worker thread) and returns when it ended.
using THttpPerformRunner = std::function<void(const std::function<void()>& APerform)>;

// While it lives, the requests this thread makes (bodies kept in memory, not streamed to a device) are
// performed through the runner; scopes nest. The exchange then obeys the stop request of the runner's thread.
class THttpRunnerScope {
public:
    explicit THttpRunnerScope(THttpPerformRunner ARunner);
    ~THttpRunnerScope();
    THttpRunnerScope(const THttpRunnerScope&) = delete;
    THttpRunnerScope& operator=(const THttpRunnerScope&) = delete;

private:
    THttpPerformRunner FRunner;
    const THttpPerformRunner* FPrevious;
};

// One request on a client of its own, closed afterwards.
// A request made on a thread whose work was asked to stop (WorkCancelRequested) ends with ENetCancelled.
class THttpClient {
public:
    // Raises ENetTransportError when no answer came (naming the address), ENetTimeout when the deadline or
    // the low-speed limit ended the exchange, ENetError for a request that cannot be sent (bad address,
    // header with a line break, reply over the cap).
    static THttpResponse Send(const THttpRequest& ARequest);
    static THttpResponse Get(const QUrl& AUrl, const THttpHeaders& AHeaders = {});
    static THttpResponse Post(const QUrl& AUrl, const QByteArray& ABody, const QByteArray& AContentType,
                              const THttpHeaders& AHeaders = {});
    static THttpResponse GetToDevice(const THttpRequest& ARequest, QIODevice& ATarget,
                                     const THttpReceiveProc& AOnReceive = {});
};
