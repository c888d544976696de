/*
 * Turns a method, an address, a body and headers into one HTTP exchange and gives back its reply
 * as a plain record. Both routes share the same request builder and reply converter: the free
 * functions use a client that lives for one call, while the pool borrows a client, runs the
 * request and returns it. Errors of the network layer are translated into ERegistryServiceError on
 * the way out, except a cancellation, which passes through unchanged. The idle list is the only
 * state shared between calls.
 */
#include "contractors/registries/uRegistryHttp.h"

#include "platform/net/HttpClient.h"
#include "platform/rtl/Format.h"

#include <QUrl>

namespace {

// Both routes build their request here, so limits, user agent and header rules are the same for
// one-shot and pooled calls.
THttpRequest RegistryBuildRequest(const QString& AMethod, const QString& AUrl, const QString& ABody,
                                  const QString& AContentType, const QString& AAccept,
                                  const TRegistryHeaders& AHeaders, int AConnectionTimeout, int AResponseTimeout)
{
    THttpRequest request;
    request.Method = AMethod.toLatin1();
    // StrictMode makes a malformed address an invalid QUrl instead of letting Qt repair it, so
    // callers must pass it already percent-encoded.
    request.Url = QUrl(AUrl, QUrl::StrictMode);
    // Zero or a negative time-out selects the default. With 0 and 5000 passed, connecting gets
    // 10000 ms, the response 5000 ms and the whole exchange 15000 ms.
    request.ConnectTimeoutMs = AConnectionTimeout > 0 ? AConnectionTimeout : RegistryConnectionTimeout;
    request.ResponseTimeoutMs = AResponseTimeout > 0 ? AResponseTimeout : RegistryResponseTimeout;
    // Both time-outs together bound the whole exchange, so a trickling server cannot hold a look-up.
    request.DeadlineMs = request.ConnectTimeoutMs + request.ResponseTimeoutMs;
    request.UserAgent = RegistryUserAgent.toUtf8();
    request.MaxReplySize = RegistryMaxReplySize;
    // A header with an empty value is left out altogether, also libcurl's own default ("*/*", a form type).
    request.Headers.append({"Accept", AAccept.toUtf8()});
    for (const auto& header : AHeaders)
        request.Headers.append({header.first.toUtf8(), header.second.toUtf8()});
    // The comparison is exact, so only upper-case "POST" carries a body and a Content-Type; for
    // another method both arguments are dropped.
    if (AMethod == QLatin1String("POST")) {
        request.Body = ABody.toUtf8();
        request.Headers.append({"Content-Type", AContentType.toUtf8()});
    }
    return request;
}

// PerformRegistryRequest: one request on the given client, the reply as a record.
TRegistryHttpResponse PerformRegistryRequest(THttpSession& AClient, const THttpRequest& ARequest)
{
    const THttpResponse reply = AClient.Send(ARequest);
    TRegistryHttpResponse response;
    response.StatusCode = reply.Status;
    response.StatusText = QString::fromUtf8(reply.ReasonPhrase).trimmed();
    const QByteArray contentType = reply.Header("Content-Type");
    // Cuts the parameters off: "text/xml; charset=utf-8" becomes "text/xml". Without a semicolon
    // indexOf gives -1 and the whole value is kept.
    response.ContentType = QString::fromUtf8(contentType.left(contentType.indexOf(';') < 0 ? contentType.size()
                                                                                           : contentType.indexOf(';')))
                               .trimmed();
    for (const auto& header : reply.Headers)
        response.Headers.append({QString::fromUtf8(header.first), QString::fromUtf8(header.second)});
    response.Content = QString::fromUtf8(reply.Body); // UTF-8 whatever charset the reply declares
    return response;
}

// A request that could not be sent or whose reply broke the cap: not a connection failure, but the service's.
[[noreturn]] void RaiseRegistryRequestError(const QString& AServiceName, const ENetError& AError)
{
    throw ERegistryServiceError(Format(QStringLiteral("Usługa %s: %s"), AServiceName, AError.Message()));
}

// Handlers are tried from the top, so cancellation and transport errors must stay ahead of the
// general ENetError. A cancellation is rethrown as it is, which lets the caller tell a stopped
// request from a failed service.
TRegistryHttpResponse RegistryHttpSend(const QString& AServiceName, const THttpRequest& ARequest)
{
    THttpSession client;
    try {
        return PerformRegistryRequest(client, ARequest);
    } catch (const ENetCancelled&) {
        throw;
    } catch (const ENetTransportError& e) {
        throw ERegistryServiceError(RegistryConnectionError(AServiceName, e.Message()));
    } catch (const ENetError& e) {
        RaiseRegistryRequestError(AServiceName, e);
    }
}

} // namespace

// Builds the message shown for a failed connection. The details are searched in lower case for
// signs of a TLS problem, so "SSL handshake failed" matches "ssl" and adds the hint about
// intercepted HTTPS; the loop stops at the first match to add it once. The details themselves are
// appended trimmed, in their original case, or left out when blank.
QString RegistryConnectionError(const QString& AServiceName, const QString& ADetails)
{
    QString message = Format(QStringLiteral("Nie można połączyć się z usługą %s. Sprawdź połączenie z internetem."), AServiceName);
    const QString lower = ADetails.toLower();
    for (const char* word : {"certyfikat", "certificate", "ssl", "tls", "secure", "zabezpiecz"}) {
        if (lower.contains(QLatin1String(word))) {
            message += QStringLiteral(" Połączenie szyfrowane zostało odrzucone - program antywirusowy lub zapora może ")
                       + QStringLiteral("przechwytywać połączenia HTTPS.");
            break;
        }
    }
    const QString details = ADetails.trimmed();
    if (!details.isEmpty())
        message += QStringLiteral(" Szczegóły: ") + details;
    return message;
}

TRegistryHttpResponse RegistryHttpGet(const QString& AServiceName, const QString& AUrl, const QString& AAccept,
                                      const TRegistryHeaders& AHeaders, int AConnectionTimeout, int AResponseTimeout)
{
    return RegistryHttpSend(AServiceName, RegistryBuildRequest(QStringLiteral("GET"), AUrl, {}, {}, AAccept, AHeaders,
                                                               AConnectionTimeout, AResponseTimeout));
}

TRegistryHttpResponse RegistryHttpPost(const QString& AServiceName, const QString& AUrl, const QString& ABody,
                                       const QString& AContentType, const QString& AAccept,
                                       const TRegistryHeaders& AHeaders, int AConnectionTimeout, int AResponseTimeout)
{
    return RegistryHttpSend(AServiceName, RegistryBuildRequest(QStringLiteral("POST"), AUrl, ABody, AContentType, AAccept,
                                                               AHeaders, AConnectionTimeout, AResponseTimeout));
}

// Constructor and destructor are defined here because the header only forward-declares
// THttpSession, and destroying the unique_ptr elements needs the complete type.
TRegistryHttpPool::TRegistryHttpPool() = default;

TRegistryHttpPool::~TRegistryHttpPool() = default;

// A snapshot only: another thread may take or return a client as soon as the lock is released.
int TRegistryHttpPool::IdleCount() const
{
    std::lock_guard lock(FLock);
    return static_cast<int>(FIdle.size());
}

// Takes the most recently returned client and removes it from the list, so no two threads hold the
// same one. AReused tells Execute whether a transport failure may be due to an old connection. The
// inner block ends the lock before a new client is built.
std::unique_ptr<THttpSession> TRegistryHttpPool::Acquire(bool& AReused)
{
    {
        std::lock_guard lock(FLock);
        if (!FIdle.empty()) {
            std::unique_ptr<THttpSession> client = std::move(FIdle.back());
            FIdle.pop_back();
            AReused = true;
            return client;
        }
    }
    AReused = false;
    return std::make_unique<THttpSession>();
}

void TRegistryHttpPool::Release(std::unique_ptr<THttpSession> AClient)
{
    // When Release itself throws inside Execute, its catch-all calls it again with a pointer
    // already moved from. A null stored in the list would later be handed out by Acquire and
    // dereferenced.
    if (!AClient)
        return;
    std::unique_lock lock(FLock);
    if (FIdle.size() < static_cast<size_t>(MaxIdle)) {
        FIdle.push_back(std::move(AClient));
        return;
    }
    lock.unlock(); // closing the client's connections needs no lock
}

// Runs one request on a pooled client, with at most two attempts. The second happens only when the
// first used a kept client and failed with a transport error other than a time-out.
TRegistryHttpResponse TRegistryHttpPool::Execute(const QString& AServiceName, const QString& AMethod, const QString& AUrl,
                                                 const QString& ABody, const QString& AContentType, const QString& AAccept,
                                                 const TRegistryHeaders& AHeaders, int AConnectionTimeout, int AResponseTimeout)
{
    // Built once and const, so a repeated attempt sends exactly the same request.
    const THttpRequest request =
        RegistryBuildRequest(AMethod, AUrl, ABody, AContentType, AAccept, AHeaders, AConnectionTimeout, AResponseTimeout);
    // One attempt: the client goes back to the pool unless the exchange itself broke.
    auto attempt = [&](std::unique_ptr<THttpSession> AClient) {
        try {
            TRegistryHttpResponse response = PerformRegistryRequest(*AClient, request);
            // An HTTP error status also ends here: the exchange was completed, so the client can
            // be kept.
            Release(std::move(AClient));
            return response;
        } catch (const ENetCancelled&) {
            throw; // the user stopped it; the interrupted client is not kept
        } catch (const ENetTransportError&) {
            throw; // AClient is freed here: a failed client never goes back
        } catch (const ENetError& e) {
            // The client must go back before the next call, which always throws.
            Release(std::move(AClient));
            RaiseRegistryRequestError(AServiceName, e);
        } catch (...) {
            Release(std::move(AClient));
            throw;
        }
    };
    bool reused = false;
    std::unique_ptr<THttpSession> client = Acquire(reused);
    try {
        return attempt(std::move(client));
    } catch (const ENetTimeout& e) {
        // A server that was too slow is not a closed kept connection: asking again would double the wait.
        throw ERegistryServiceError(RegistryConnectionError(AServiceName, e.Message()));
    } catch (const ENetTransportError& e) {
        // A failure on a new client is final; with a reused one control falls out of the handler
        // to the second attempt.
        if (!reused)
            throw ERegistryServiceError(RegistryConnectionError(AServiceName, e.Message()));
    }
    // The kept connection may have been closed by the server meanwhile: once more on a brand-new client.
    try {
        // A new client is made directly instead of through Acquire, which could hand out another
        // kept one with a closed connection. If it succeeds, it joins the idle list like the
        // others.
        return attempt(std::make_unique<THttpSession>());
    } catch (const ENetTransportError& e) {
        throw ERegistryServiceError(RegistryConnectionError(AServiceName, e.Message()));
    }
}

TRegistryHttpResponse TRegistryHttpPool::Get(const QString& AServiceName, const QString& AUrl, const QString& AAccept,
                                             const TRegistryHeaders& AHeaders, int AConnectionTimeout, int AResponseTimeout)
{
    return Execute(AServiceName, QStringLiteral("GET"), AUrl, {}, {}, AAccept, AHeaders, AConnectionTimeout, AResponseTimeout);
}

// Follows the same repeat rule as Get, so the body may be sent a second time on a fresh client.
TRegistryHttpResponse TRegistryHttpPool::Post(const QString& AServiceName, const QString& AUrl, const QString& ABody,
                                              const QString& AContentType, const QString& AAccept,
                                              const TRegistryHeaders& AHeaders, int AConnectionTimeout, int AResponseTimeout)
{
    return Execute(AServiceName, QStringLiteral("POST"), AUrl, ABody, AContentType, AAccept, AHeaders, AConnectionTimeout,
                   AResponseTimeout);
}
