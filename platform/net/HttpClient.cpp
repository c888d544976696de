/*
 * Runs HTTP and HTTPS exchanges on libcurl and turns their outcome into a THttpResponse or an
 * exception. The one-shot THttpClient calls open a temporary session; all paths meet in
 * THttpSession::Perform, which checks the request, sets the options and drives the transfer
 * through HttpPerformSliced. libcurl's callbacks fill a THttpTransfer on Perform's stack and note
 * there why they stopped, and Perform reads those notes before libcurl's own code. A session keeps
 * its handles between requests, so each request starts from reset options. HTTP error statuses are
 * ordinary results, not exceptions.
 */
#include "platform/net/HttpClient.h"
#include "platform/rtl/LibraryText.h"
#include "platform/net/CurlSupport.h"
#include "platform/rtl/WorkCancel.h"

#include <QElapsedTimer>
#include <QIODevice>
#include <algorithm>
#include <exception>

namespace {

// State of one transfer, shared by Perform and the libcurl callbacks through their user pointer.
// The flags keep the reason for a stop, since libcurl itself reports just a write error or an
// abort.
struct THttpTransfer {
    CURL* Handle = nullptr;
    THttpResponse Response;
    // Limits only a body gathered in memory; a streamed one is not measured against it.
    qint64 MaxReplySize = 0;
    bool TooLarge = false;
    // A streamed body goes to Target; OnReceive may stop it.
    QIODevice* Target = nullptr;
    // Borrowed from the caller of GetToDevice; both the pointer and the function behind it may be
    // empty.
    const THttpReceiveProc* OnReceive = nullptr;
    bool Cancelled = false;
    bool WriteFailed = false;
    std::exception_ptr CallbackError; // an exception may not cross libcurl's C frames
};

// Passes one chunk on to the target and then reports progress. Returning anything but ASize makes
// libcurl end the transfer, so each failure sets its own mark first. The status is not looked at:
// the body of a 404 is written to the target too.
size_t HttpStreamBody(THttpTransfer& ATransfer, const char* AData, size_t ASize)
{
    const auto n = static_cast<qint64>(ASize);
    // A short write counts as a failure as well, as the rest of the chunk would be lost.
    if (ATransfer.Target->write(AData, n) != n) {
        ATransfer.WriteFailed = true;
        return 0;
    }
    // Counted before the callback runs, so the progress it sees includes this chunk.
    ATransfer.Response.BodySize += n;
    if (ATransfer.OnReceive && *ATransfer.OnReceive) {
        // Stays -1 when the server announced no length; the callback has to expect that.
        curl_off_t total = -1;
        if (NetCurl().curl_easy_getinfo(ATransfer.Handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &total) != CURLE_OK)
            total = -1;
        try {
            if (!(*ATransfer.OnReceive)(ATransfer.Response.BodySize, static_cast<qint64>(total))) {
                ATransfer.Cancelled = true;
                return 0;
            }
        } catch (...) {
            // Perform rethrows it once libcurl has returned.
            ATransfer.CallbackError = std::current_exception();
            return 0;
        }
    }
    return ASize;
}

size_t HttpWriteBody(char* AData, size_t ASize, size_t ACount, void* AUser)
{
    auto* transfer = static_cast<THttpTransfer*>(AUser);
    const size_t n = ASize * ACount;
    if (transfer->Target)
        return HttpStreamBody(*transfer, AData, n);
    // Checked before appending, so the body never grows past the limit; a body of exactly
    // MaxReplySize bytes is accepted. With a limit of 100 and 90 bytes held, a chunk of 10 fits
    // and one of 11 stops the transfer. libcurl hands over decoded data, so a compressed reply is
    // measured unpacked.
    if (transfer->Response.Body.size() + static_cast<qint64>(n) > transfer->MaxReplySize) {
        transfer->TooLarge = true;
        return 0; // stops the transfer
    }
    transfer->Response.Body.append(AData, static_cast<qsizetype>(n));
    transfer->Response.BodySize += static_cast<qint64>(n);
    return n;
}

// Called by libcurl once per header line, the status line and the closing blank line included. It
// always returns the full size, as a header never stops the transfer.
size_t HttpWriteHeader(char* AData, size_t ASize, size_t ACount, void* AUser)
{
    auto* transfer = static_cast<THttpTransfer*>(AUser);
    const size_t n = ASize * ACount;
    const QByteArray line = QByteArray(AData, static_cast<qsizetype>(n)).trimmed();
    if (line.startsWith("HTTP/")) {
        // A new answer (after 100 Continue or a proxy's CONNECT): only the final one's headers count.
        transfer->Response.Headers.clear();
        // "HTTP/1.1 503 Service Unavailable": the phrase is what follows the code.
        const qsizetype codeStart = line.indexOf(' ');
        // In "HTTP/1.1 503 Service Unavailable" the spaces are at 8 and 12, so the phrase starts
        // at 13. "HTTP/2 200" has no second space: the phrase stays empty and Perform fills it
        // from the standard table.
        const qsizetype phraseStart = codeStart < 0 ? -1 : line.indexOf(' ', codeStart + 1);
        transfer->Response.ReasonPhrase = phraseStart < 0 ? QByteArray() : line.mid(phraseStart + 1).trimmed();
        return n;
    }
    // Only the first colon splits, so a value such as an address keeps its own. The blank line has
    // no colon and is skipped. Repeated headers stay separate entries in the order they came.
    const qsizetype colon = line.indexOf(':');
    if (colon > 0)
        transfer->Response.Headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    return n;
}

// Tells failures of the secure connection from other transport failures, so that Perform can raise
// ENetTlsError for them.
bool HttpIsTlsFailure(CURLcode ACode)
{
    switch (ACode) {
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_ENGINE_INITFAILED:
        return true;
    default:
        return false;
    }
}

// libcurl calls it about once a second and more often while data flows, also while the server is silent.
int HttpCheckCancel(void* AUser, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    auto* transfer = static_cast<THttpTransfer*>(AUser);
    if (!WorkCancelRequested())
        return 0;
    // Without the mark Perform would see just an aborted transfer and report it as a failed
    // connection. Returning non-zero is what makes libcurl abort.
    transfer->Cancelled = true;
    return 1;
}

struct TCurlMultiDeleter {
    void operator()(CURLM* AHandle) const { NetCurl().curl_multi_cleanup(AHandle); }
};
using TCurlMulti = std::unique_ptr<CURLM, TCurlMultiDeleter>;

// Set by THttpRunnerScope for its own thread only; the pointer refers to the runner inside the
// innermost living scope.
thread_local const THttpPerformRunner* HttpCurrentRunner = nullptr;

// For failures of the multi interface itself, which are separate from the result of the transfer
// and have no CURLcode.
[[noreturn]] void RaiseHttpMultiError(CURLMcode ACode, const THttpRequest& ARequest)
{
    throw ENetError(QStringLiteral("Nie udało się wykonać żądania do serwera %1 (błąd biblioteki sieciowej %2).")
                        .arg(ARequest.Url.host())
                        .arg(static_cast<int>(ACode)));
}

// The exchange in slices of at most 100 ms, so that a stop request of the work ends it within a fraction of
// a second also while the server is silent (libcurl's own progress calls slow down to one a second then).
CURLcode HttpPerformSliced(CURLM* AMulti, CURL* AHandle, THttpTransfer& ATransfer, const THttpRequest& ARequest)
{
    // Work already stopped sends nothing at all.
    if (WorkCancelRequested()) {
        ATransfer.Cancelled = true;
        return CURLE_ABORTED_BY_CALLBACK;
    }
    CURLMcode mc = NetCurl().curl_multi_add_handle(AMulti, AHandle);
    if (mc != CURLM_OK)
        RaiseHttpMultiError(mc, ARequest);
    // Holds the transfer's own result; mc holds the state of the multi interface. Both are judged
    // only after the handle is taken out again.
    CURLcode result = CURLE_OK;
    for (bool done = false; !done;) {
        int running = 0;
        // Does what can be done now without blocking; the callbacks run inside this call.
        mc = NetCurl().curl_multi_perform(AMulti, &running);
        if (mc != CURLM_OK)
            break;
        int queued = 0;
        // The result of a finished transfer comes only through this queue, not from
        // curl_multi_perform.
        while (CURLMsg* msg = NetCurl().curl_multi_info_read(AMulti, &queued))
            if (msg->msg == CURLMSG_DONE && msg->easy_handle == AHandle) {
                result = msg->data.result;
                done = true;
            }
        if (done || running == 0)
            break;
        // Waits as curl_easy_perform does (for activity, or libcurl's next timer, or a second), so its
        // time-outs and speed checks run at the same moments; only the wait is cut in slices.
        long timerMs = -1;
        // -1 means libcurl has no timer set. Longer waits are cut to a second, so a timer of 5000
        // ms is reached in several rounds.
        if (NetCurl().curl_multi_timeout(AMulti, &timerMs) != CURLM_OK || timerMs < 0 || timerMs > 1000)
            timerMs = 1000;
        QElapsedTimer waited;
        waited.start();
        bool cancelled = false;
        for (;;) {
            // Asked before every slice, so a stop request waits for one slice at most.
            if (WorkCancelRequested()) {
                cancelled = true;
                break;
            }
            // A timer of 250 ms gives slices of about 100, 100 and 50 ms. When it has run out,
            // control goes back to curl_multi_perform so that libcurl can act on its time-outs.
            const qint64 left = timerMs - waited.elapsed();
            if (left <= 0)
                break;
            int events = 0;
            // curl_multi_poll sleeps even when libcurl has no socket to watch, as during a name
            // lookup; curl_multi_wait would return at once and the loop would spin.
            mc = NetCurl().curl_multi_poll(AMulti, nullptr, 0, static_cast<int>(std::min<qint64>(left, 100)), &events);
            // Leaves only the waiting loop; an error in mc ends the outer loop below.
            if (mc != CURLM_OK || events > 0)
                break;
        }
        if (cancelled) {
            ATransfer.Cancelled = true;
            // The same code as an abort by the progress callback, so both ways of stopping look
            // alike to Perform.
            result = CURLE_ABORTED_BY_CALLBACK;
            break;
        }
        if (mc != CURLM_OK)
            break;
    }
    // Every way out of the loop passes here, before anything is thrown. A handle left in would be
    // refused by curl_multi_add_handle on the session's next request. Taking out an unfinished
    // transfer ends it.
    NetCurl().curl_multi_remove_handle(AMulti, AHandle);
    if (mc != CURLM_OK)
        RaiseHttpMultiError(mc, ARequest);
    return result;
}

// Rounds up to whole seconds for the messages: 1500 ms reads as 2 and 200 ms as 1, never as 0.
QString HttpSecondsText(long AMs)
{
    return QString::number((AMs + 999) / 1000);
}

// A time-out names what ran out: the connection, the whole deadline or the low-speed limit.
[[noreturn]] void RaiseHttpTimeout(CURL* AHandle, const THttpRequest& ARequest)
{
    const QString host = ARequest.Url.host();
    curl_off_t connected = 0;
    if (NetCurl().curl_easy_getinfo(AHandle, CURLINFO_CONNECT_TIME_T, &connected) != CURLE_OK)
        connected = 0;
    // The time is in microseconds; 0, also used when it cannot be read, is taken as a connection
    // never made.
    if (connected == 0)
        throw ENetTimeout(QStringLiteral("Nie udało się połączyć z serwerem %1 w ciągu %2 s.")
                              .arg(host, HttpSecondsText(ARequest.EffectiveConnectTimeoutMs())));
    curl_off_t total = 0;
    if (NetCurl().curl_easy_getinfo(AHandle, CURLINFO_TOTAL_TIME_T, &total) != CURLE_OK)
        total = 0;
    // The total is in microseconds, so it is divided by 1000 and given 500 ms of slack. With a
    // deadline of 150000 ms, a transfer ended after 149.6 s gives 150100 and is blamed on the
    // deadline; one ended after 130 s is blamed on silence.
    const long deadline = ARequest.EffectiveDeadlineMs();
    // libcurl checks the low-speed limit only while it is shorter than the time left to the deadline.
    if (ARequest.ResponseTimeoutMs <= 0 || total / 1000 + 500 >= deadline)
        throw ENetTimeout(QStringLiteral("Serwer %1 nie przesłał odpowiedzi w wyznaczonym czasie (%2 s) - spróbuj ponownie później.")
                              .arg(host, HttpSecondsText(deadline)));
    // With a limit of 1 byte a second or less the server was practically silent, so the message
    // below speaks of no data instead of slow data.
    if (ARequest.MinBytesPerSecond > 1)
        throw ENetTimeout(QStringLiteral("Serwer %1 przesyła dane zbyt wolno (mniej niż %2 B/s przez %3 s) - spróbuj ponownie później.")
                              .arg(host).arg(ARequest.MinBytesPerSecond).arg(HttpSecondsText(ARequest.ResponseTimeoutMs)));
    throw ENetTimeout(QStringLiteral("Serwer %1 nie przesłał danych przez %2 s - spróbuj ponownie później.")
                          .arg(host, HttpSecondsText(ARequest.ResponseTimeoutMs)));
}

// Finds characters that could end a line early and add further header lines, or cut the text short
// where libcurl reads it as a C string.
bool HttpHasLineBreak(const QByteArray& AText)
{
    return AText.contains('\r') || AText.contains('\n') || AText.contains('\0');
}

} // namespace

// Perform's fallback when the status line had no phrase, as HTTP/2 and later send none. An
// unlisted code gives an empty text.
QByteArray HttpStandardReasonPhrase(int AStatus)
{
    switch (AStatus) {
    case 100: return "Continue";
    case 101: return "Switching Protocols";
    case 200: return "OK";
    case 201: return "Created";
    case 202: return "Accepted";
    case 203: return "Non-Authoritative Information";
    case 204: return "No Content";
    case 205: return "Reset Content";
    case 206: return "Partial Content";
    case 300: return "Multiple Choices";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 304: return "Not Modified";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 402: return "Payment Required";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 406: return "Not Acceptable";
    case 407: return "Proxy Authentication Required";
    case 408: return "Request Timeout";
    case 409: return "Conflict";
    case 410: return "Gone";
    case 411: return "Length Required";
    case 412: return "Precondition Failed";
    case 413: return "Content Too Large";
    case 414: return "URI Too Long";
    case 415: return "Unsupported Media Type";
    case 416: return "Range Not Satisfiable";
    case 417: return "Expectation Failed";
    case 421: return "Misdirected Request";
    case 422: return "Unprocessable Content";
    case 425: return "Too Early";
    case 426: return "Upgrade Required";
    case 428: return "Precondition Required";
    case 429: return "Too Many Requests";
    case 431: return "Request Header Fields Too Large";
    case 451: return "Unavailable For Legal Reasons";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    case 505: return "HTTP Version Not Supported";
    case 511: return "Network Authentication Required";
    default: return {};
    }
}

// Milliseconds win over seconds: 1500 ms with 10 s set gives 1500. With neither set it is 30 s;
// zero and negative values count as not set.
int THttpRequest::EffectiveConnectTimeoutMs() const
{
    if (ConnectTimeoutMs > 0)
        return ConnectTimeoutMs;
    return (ConnectTimeoutSeconds > 0 ? ConnectTimeoutSeconds : 30) * 1000;
}

// The first positive value decides: DeadlineMs, then TimeoutSeconds, then connection plus response
// time-out. With only a ResponseTimeoutMs of 60000 set, the result is 30000 + 60000 = 90000 ms.
// The result is always finite when nothing is set: 120 s.
int THttpRequest::EffectiveDeadlineMs() const
{
    if (DeadlineMs > 0)
        return DeadlineMs;
    if (TimeoutSeconds > 0)
        return TimeoutSeconds * 1000;
    if (ResponseTimeoutMs > 0)
        return EffectiveConnectTimeoutMs() + ResponseTimeoutMs;
    return 120 * 1000;
}

// Names are compared without regard to case and the first match wins. A missing header and an
// empty one give the same result; a caller who needs all values of a repeated header has to walk
// Headers.
QByteArray THttpResponse::Header(const QByteArray& AName) const
{
    for (const auto& h : Headers)
        if (h.first.compare(AName, Qt::CaseInsensitive) == 0)
            return h.second;
    return {};
}

// The multi handle keeps the open connections between requests; it outlives the easy handle.
struct THttpSession::TImpl {
    // Members are destroyed in reverse order of declaration, so Handle goes first. Swapping the
    // two lines would break that order.
    TCurlMulti Multi;
    TCurlEasy Handle;
};

// Makes ARunner the thread's runner while the scope lives. It stores the address of its own
// member, so the scope must stay where it was built, end on the same thread, and nest strictly
// inside any outer scope.
THttpRunnerScope::THttpRunnerScope(THttpPerformRunner ARunner) : FRunner(std::move(ARunner)), FPrevious(HttpCurrentRunner)
{
    HttpCurrentRunner = &FRunner;
}

// Puts the outer runner back, or none, so nested scopes unwind one by one.
THttpRunnerScope::~THttpRunnerScope() { HttpCurrentRunner = FPrevious; }

// Builds empty handles only; libcurl is not opened until the first valid request.
THttpSession::THttpSession() : FImpl(std::make_unique<TImpl>()) {}

// Defined after TImpl, as destroying it needs the complete type.
THttpSession::~THttpSession() = default;

// The session ends with the call and its connection with it. Several requests to one server are
// cheaper through a THttpSession, which keeps the connection open.
THttpResponse THttpClient::Send(const THttpRequest& ARequest)
{
    THttpSession session;
    return session.Send(ARequest);
}

THttpResponse THttpSession::Send(const THttpRequest& ARequest)
{
    return Perform(ARequest, nullptr, nullptr);
}

// Works on a copy, so the caller's request keeps its method and body; headers and time-outs are
// taken over. The returned Body stays empty and BodySize tells how much was written. After an
// exception the target may hold part of the data.
THttpResponse THttpSession::GetToDevice(const THttpRequest& ARequest, QIODevice& ATarget, const THttpReceiveProc& AOnReceive)
{
    THttpRequest request = ARequest;
    request.Method = "GET";
    request.Body.clear();
    return Perform(request, &ATarget, &AOnReceive);
}

THttpResponse THttpClient::GetToDevice(const THttpRequest& ARequest, QIODevice& ATarget, const THttpReceiveProc& AOnReceive)
{
    THttpSession session;
    return session.GetToDevice(ARequest, ATarget, AOnReceive);
}

// Runs one request from checking to result. A session serves one request at a time, as its libcurl
// handles must not be used by two threads at once. After a failure the session can be used again,
// because the next call resets the options.
THttpResponse THttpSession::Perform(const THttpRequest& ARequest, QIODevice* ATarget, const THttpReceiveProc* AOnReceive)
{
    // Checked before libcurl is touched, so a bad address costs no library start.
    const QString scheme = ARequest.Url.scheme().toLower();
    if (!ARequest.Url.isValid() || ARequest.Url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        throw ENetError(QStringLiteral("Nieprawidłowy adres żądania sieciowego: %1").arg(ARequest.Url.toDisplayString()));
    // Normalised once: the comparisons with "POST" or "HEAD" below are case-sensitive and rely on
    // it.
    const QByteArray method = ARequest.Method.trimmed().toUpper();
    // A space or line break inside the method would change the request line sent to the server.
    if (method.isEmpty() || HttpHasLineBreak(method) || method.contains(' '))
        throw ENetError(QStringLiteral("Nieprawidłowa metoda żądania sieciowego."));

    // Handle is set last, so if creating either one fails the next call starts over with both.
    if (!FImpl->Handle) {
        FImpl->Multi.reset(NetCurl().curl_multi_init());
        if (!FImpl->Multi)
            throw ENetError(QStringLiteral("Nie udało się uruchomić biblioteki sieciowej."));
        // The time-outs of 1 are never used: NetSetCurlDefaults replaces them before the transfer.
        FImpl->Handle = NetNewCurlHandle(1, 1);
    } else {
        NetCurl().curl_easy_reset(FImpl->Handle.get()); // options back to their defaults; open connections stay
    }
    CURL* h = FImpl->Handle.get();
    NetSetCurlDefaults(h, ARequest.EffectiveConnectTimeoutMs(), ARequest.EffectiveDeadlineMs());
    if (ARequest.ResponseTimeoutMs > 0) {
        // Fewer bytes a second than the limit for that long counts as silence (or a trickle).
        NetCurl().curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, static_cast<long>(std::max(1, ARequest.MinBytesPerSecond)));
        // libcurl counts whole seconds here, so the value is rounded up: 1500 ms becomes 2.
        // Rounding down would turn 500 ms into 0, which switches the check off.
        NetCurl().curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, static_cast<long>((ARequest.ResponseTimeoutMs + 999) / 1000));
    }
    if (!ARequest.UserAgent.isEmpty()) {
        if (HttpHasLineBreak(ARequest.UserAgent))
            throw ENetError(QStringLiteral("Nieprawidłowy nagłówek żądania sieciowego: User-Agent"));
        NetCurl().curl_easy_setopt(h, CURLOPT_USERAGENT, ARequest.UserAgent.constData());
    }
    char errorBuffer[CURL_ERROR_SIZE] = {};
    // The handle outlives this call: it must not keep pointers to this call's buffers and lists.
    struct TDetach {
        // Its destructor also runs when a check below throws, so a rejected header leaves no
        // dangling pointer behind.
        CURL* H;
        ~TDetach()
        {
            NetCurl().curl_easy_setopt(H, CURLOPT_ERRORBUFFER, static_cast<char*>(nullptr));
            NetCurl().curl_easy_setopt(H, CURLOPT_HTTPHEADER, static_cast<curl_slist*>(nullptr));
            NetCurl().curl_easy_setopt(H, CURLOPT_WRITEDATA, static_cast<void*>(nullptr));
            NetCurl().curl_easy_setopt(H, CURLOPT_HEADERDATA, static_cast<void*>(nullptr));
            NetCurl().curl_easy_setopt(H, CURLOPT_XFERINFODATA, static_cast<void*>(nullptr));
        }
    } detach{h};
    const QByteArray url = ARequest.Url.toEncoded();
    NetCurl().curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorBuffer);
    NetCurl().curl_easy_setopt(h, CURLOPT_URL, url.constData());
    NetCurl().curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    // A redirect is returned to the caller as its 3xx answer, with the Location header among
    // Headers.
    NetCurl().curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
    // Every encoding libcurl can decode; a streamed body is taken as sent, so its size is the announced length.
    if (!ATarget)
        NetCurl().curl_easy_setopt(h, CURLOPT_ACCEPT_ENCODING, "");
    // Replaces only the verb; how libcurl treats the bodies is set by the options below.
    NetCurl().curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, method.constData());

    // POST, PUT and PATCH count as having a body even when it is empty, so the server gets a
    // length of 0 instead of none.
    const bool sendsBody = !ARequest.Body.isEmpty() || method == "POST" || method == "PUT" || method == "PATCH";
    // A verb alone is not enough: without this libcurl would wait for the body that a HEAD answer
    // announces but never sends.
    if (method == "HEAD")
        NetCurl().curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
    if (sendsBody) {
        // libcurl does not copy this data; it reads the caller's ARequest.Body, which must stay
        // unchanged until the transfer ends. The explicit size lets the body contain zero bytes.
        NetCurl().curl_easy_setopt(h, CURLOPT_POSTFIELDS, ARequest.Body.constData());
        NetCurl().curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(ARequest.Body.size()));
    }

    TCurlSlist headers;
    bool hasExpect = false;
    bool hasContentType = false;
    for (const auto& header : ARequest.Headers) {
        // A colon in the name would move the point where name and value are split. The message
        // gives only the name, so a secret value does not reach it.
        if (header.first.isEmpty() || HttpHasLineBreak(header.first) || HttpHasLineBreak(header.second) || header.first.contains(':'))
            throw ENetError(QStringLiteral("Nieprawidłowy nagłówek żądania sieciowego: %1").arg(QString::fromLatin1(header.first)));
        hasExpect = hasExpect || header.first.compare("Expect", Qt::CaseInsensitive) == 0;
        hasContentType = hasContentType || header.first.compare("Content-Type", Qt::CaseInsensitive) == 0;
        NetSlistAppend(headers, header.first + ": " + header.second);
    }
    // In libcurl a name with nothing after the colon removes the header it would add by itself. A
    // header given by the caller is left alone.
    if (!hasExpect && sendsBody)
        NetSlistAppend(headers, "Expect:"); // no 100-continue round trip
    if (!hasContentType && sendsBody)
        NetSlistAppend(headers, "Content-Type:"); // a body without a type is not claimed to be a web form
    if (headers)
        NetCurl().curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());

    THttpTransfer transfer;
    transfer.Handle = h;
    transfer.Target = ATarget;
    transfer.OnReceive = AOnReceive;
    // Zero or less means 64 MiB (67108864 bytes), not unlimited.
    transfer.MaxReplySize = ARequest.MaxReplySize > 0 ? ARequest.MaxReplySize : (64 * 1024 * 1024);
    NetCurl().curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &HttpWriteBody);
    NetCurl().curl_easy_setopt(h, CURLOPT_WRITEDATA, &transfer);
    NetCurl().curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &HttpWriteHeader);
    NetCurl().curl_easy_setopt(h, CURLOPT_HEADERDATA, &transfer);
    NetCurl().curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &HttpCheckCancel);
    NetCurl().curl_easy_setopt(h, CURLOPT_XFERINFODATA, &transfer);
    // Progress calls are off by default; without this HttpCheckCancel would never run.
    NetCurl().curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);

    CURLcode rc = CURLE_OK;
    CURLM* multi = FImpl->Multi.get();
    const THttpPerformRunner* runner = HttpCurrentRunner;
    // Streamed transfers skip the runner and stay on the calling thread, where the target and
    // OnReceive are used.
    if (runner && *runner && !ATarget) {
        std::exception_ptr failure;
        (*runner)([&] {
            // The exception is carried over by hand, so it need not pass through the runner. rc
            // and failure are captured by reference: the runner must have finished the call when
            // it returns.
            try {
                rc = HttpPerformSliced(multi, h, transfer, ARequest);
            } catch (...) {
                failure = std::current_exception();
            }
        });
        if (failure)
            std::rethrow_exception(failure);
    } else {
        rc = HttpPerformSliced(multi, h, transfer, ARequest);
    }
    // The marks come before rc, because a stop by our own callback also leaves an error in rc and
    // would otherwise be reported as a failed connection.
    if (transfer.CallbackError)
        std::rethrow_exception(transfer.CallbackError);
    if (transfer.Cancelled)
        throw ENetCancelled(QStringLiteral("Pobieranie danych z serwera %1 zostało przerwane.").arg(ARequest.Url.host()));
    if (transfer.WriteFailed)
        throw ENetError(QStringLiteral("Nie można zapisać danych pobieranych z serwera %1: %2")
                            .arg(ARequest.Url.host(), DeviceErrorText(*ATarget)));
    if (transfer.TooLarge)
        throw ENetError(QStringLiteral("Odpowiedź serwera %1 jest większa niż dopuszczalne %2 bajtów.")
                            .arg(ARequest.Url.host()).arg(transfer.MaxReplySize));
    // The connection closed before the announced length, e.g. 600 of 1000 bytes. Both numbers go
    // into the exception as well as the text; the expected one is -1 when unknown.
    if (rc == CURLE_PARTIAL_FILE) {
        curl_off_t expected = -1;
        if (NetCurl().curl_easy_getinfo(h, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &expected) != CURLE_OK)
            expected = -1;
        throw ENetIncompleteBody(QStringLiteral("Połączenie z serwerem %1 zostało przerwane przed końcem danych (%2 z %3 bajtów).")
                                     .arg(ARequest.Url.host()).arg(transfer.Response.BodySize).arg(static_cast<qint64>(expected)),
                                 transfer.Response.BodySize, static_cast<qint64>(expected));
    }
    // Taken out before the general branch, which would not say which limit ran out.
    if (rc == CURLE_OPERATION_TIMEDOUT)
        RaiseHttpTimeout(h, ARequest);
    if (rc != CURLE_OK) {
        const QString text = QStringLiteral("Nie udało się połączyć z serwerem %1: %2").arg(ARequest.Url.host(), NetCurlErrorText(rc, errorBuffer));
        if (HttpIsTlsFailure(rc))
            throw ENetTlsError(text);
        throw ENetTransportError(text);
    }
    // Reached only when a complete answer came, whatever its status.
    long status = 0;
    NetCurl().curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    transfer.Response.Status = static_cast<int>(status);
    if (transfer.Response.ReasonPhrase.isEmpty())
        transfer.Response.ReasonPhrase = HttpStandardReasonPhrase(transfer.Response.Status);
    // The explicit move is needed: a member of a local object is not moved by a plain return, and
    // the body may be large.
    return std::move(transfer.Response);
}

THttpResponse THttpClient::Get(const QUrl& AUrl, const THttpHeaders& AHeaders)
{
    THttpRequest request;
    request.Url = AUrl;
    request.Headers = AHeaders;
    return Send(request);
}

THttpResponse THttpClient::Post(const QUrl& AUrl, const QByteArray& ABody, const QByteArray& AContentType,
                                const THttpHeaders& AHeaders)
{
    THttpRequest request;
    request.Method = "POST";
    request.Url = AUrl;
    request.Body = ABody;
    request.Headers = AHeaders;
    // With an empty type nothing is added here, and Perform then keeps libcurl from claiming its
    // own default type.
    if (!AContentType.isEmpty())
        request.Headers.prepend({"Content-Type", AContentType});
    return Send(request);
}
