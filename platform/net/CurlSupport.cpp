/*
 * Loads libcurl at run time and gives the rest of the program a table of its functions, handles
 * with default settings, and Polish error texts. NetCurl loads and initialises the library on
 * first use, and the helpers that need libcurl reach it through that call, so a library that
 * cannot be loaded shows up as an ENetError there. Failed transfers take two paths: a short text
 * for the user is returned, while libcurl's own wording goes to an optional log hook shared by the
 * whole process.
 */
#include "platform/net/CurlSupport.h"
#include "platform/net/NetError.h"

#include <QMutex>
#include <memory>

#include <dlfcn.h>

const char* const NetCurlSoname = ARDENO_CURL_SONAME;

// Returns null with the cause in AReason when the library or one of its functions is not found. It
// does not initialise libcurl; NetCurl does that.
std::unique_ptr<const TCurlApi> NetOpenCurlLibrary(const char* ASoname, QString& AReason)
{
    // Never closed: libcurl keeps global state and its TLS library's for the rest of the process.
    void* handle = dlopen(ASoname, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        // dlerror may return null, hence the fallback text.
        const char* reason = dlerror();
        AReason = reason ? QString::fromLocal8Bit(reason) : QStringLiteral("nie znaleziono pliku");
        return nullptr;
    }
    auto api = std::make_unique<TCurlApi>();
// Expanded once for each name in ARDENO_CURL_FUNCTIONS. The pointer type comes from the header's
// declaration, so table and header cannot disagree. The first missing name unloads the library,
// which is possible here because none of its functions has been called yet.
#define ARDENO_CURL_LOOKUP(name) \
    api->name = reinterpret_cast<decltype(&::name)>(dlsym(handle, #name)); \
    if (!api->name) { \
        AReason = QStringLiteral("brak funkcji %1").arg(QLatin1String(#name)); \
        dlclose(handle); \
        return nullptr; \
    }
    ARDENO_CURL_FUNCTIONS(ARDENO_CURL_LOOKUP)
#undef ARDENO_CURL_LOOKUP
    return api;
}

const TCurlApi& NetCurl()
{
    struct TLoaded {
        std::unique_ptr<const TCurlApi> Api;
        QString Error;
    };
    // Runs once, even when several threads arrive together. A failure is kept too: later calls
    // throw the same error without another attempt at loading.
    static const TLoaded loaded = [] {
        TLoaded r;
        QString reason;
        std::unique_ptr<const TCurlApi> api = NetOpenCurlLibrary(NetCurlSoname, reason);
        if (!api) {
            r.Error = QStringLiteral("Nie można wczytać biblioteki sieciowej %1: %2. Zainstaluj pakiet libcurl4.")
                          .arg(QLatin1String(NetCurlSoname), reason);
            return r;
        }
        const CURLcode result = api->curl_global_init(CURL_GLOBAL_DEFAULT);
        if (result != CURLE_OK) {
            // NetCurlCodeText needs no loaded library. NetCurlErrorText would not do here, since
            // it may call NetCurl and enter this unfinished initialisation again.
            r.Error = QStringLiteral("Nie można uruchomić biblioteki sieciowej (libcurl): %1")
                          .arg(NetCurlCodeText(result));
            return r;
        }
        r.Api = std::move(api);
        return r;
    }();
    // Thrown outside the initialiser on purpose: an exception inside it would leave the static
    // unset, and each call would load the library again.
    if (!loaded.Api)
        throw ENetError(loaded.Error);
    return *loaded.Api;
}

namespace {

// Lock guards Hook, which may be replaced in one thread while another reports an error.
struct TNetErrorLog {
    QMutex Lock;
    TNetErrorLogHook Hook;
};

TNetErrorLog& NetErrorLog()
{
    static TNetErrorLog log;
    return log;
}

} // namespace

void SetNetErrorLogHook(TNetErrorLogHook AHook)
{
    TNetErrorLog& log = NetErrorLog();
    QMutexLocker lock(&log.Lock);
    log.Hook = std::move(AHook);
}

// Times are in seconds; zero or less selects 30 for connecting and 300 for the whole transfer.
// Throws ENetError when no handle can be made.
TCurlEasy NetNewCurlHandle(int AConnectTimeoutSeconds, int ATimeoutSeconds)
{
    TCurlEasy handle(NetCurl().curl_easy_init());
    if (!handle)
        throw ENetError(QStringLiteral("Nie można uruchomić biblioteki sieciowej (libcurl)."));
    NetSetCurlDefaults(handle.get(), (AConnectTimeoutSeconds > 0 ? AConnectTimeoutSeconds : 30) * 1000L,
                       (ATimeoutSeconds > 0 ? ATimeoutSeconds : 300) * 1000L);
    return handle;
}

// Times are in milliseconds, with the same defaults for zero or less. The deadline covers the
// whole transfer, connecting included.
void NetSetCurlDefaults(CURL* AHandle, long AConnectTimeoutMs, long ADeadlineMs)
{
    // Keeps libcurl from using signals for timeouts, which is needed in a program with threads.
    // curl_easy_setopt is variadic, so numbers must be passed as long, hence the L suffixes.
    NetCurl().curl_easy_setopt(AHandle, CURLOPT_NOSIGNAL, 1L);
    NetCurl().curl_easy_setopt(AHandle, CURLOPT_SSL_VERIFYPEER, 1L);
    // 2 requires the certificate to match the host name, in addition to the check of its chain
    // above.
    NetCurl().curl_easy_setopt(AHandle, CURLOPT_SSL_VERIFYHOST, 2L);
    NetCurl().curl_easy_setopt(AHandle, CURLOPT_CONNECTTIMEOUT_MS, AConnectTimeoutMs > 0 ? AConnectTimeoutMs : 30000L);
    NetCurl().curl_easy_setopt(AHandle, CURLOPT_TIMEOUT_MS, ADeadlineMs > 0 ? ADeadlineMs : 300000L);
}

void NetSlistAppend(TCurlSlist& AList, const QByteArray& ALine)
{
    // libcurl copies the line. On failure it returns null and leaves the old list alone, so AList
    // still owns it when the exception is thrown.
    curl_slist* next = NetCurl().curl_slist_append(AList.get(), ALine.constData());
    if (!next)
        throw ENetError(QStringLiteral("Brak pamięci na dane żądania sieciowego."));
    // For a list with entries, next is the same head as before; without release, reset would free
    // the list it is about to hold.
    AList.release();
    AList.reset(next);
}

QString NetCurlErrorText(CURLcode ACode, const char* AErrorBuffer)
{
    QString original = AErrorBuffer ? QString::fromUtf8(AErrorBuffer).trimmed() : QString();
    // The buffer can be empty even after a failure, so libcurl's general text for the code stands
    // in.
    if (original.isEmpty())
        original = QString::fromUtf8(NetCurl().curl_easy_strerror(ACode));
    TNetErrorLogHook hook;
    {
        // The hook is copied under the lock and called after it is released, so a slow hook holds
        // up nobody and one that calls SetNetErrorLogHook does not deadlock.
        TNetErrorLog& log = NetErrorLog();
        QMutexLocker lock(&log.Lock);
        hook = log.Hook;
    }
    if (hook)
        hook(QStringLiteral("libcurl, kod %1: %2").arg(static_cast<int>(ACode)).arg(original));
    return NetCurlCodeText(ACode);
}

// Works from the code alone, without calling libcurl, so it can also describe a failed start of
// the library.
QString NetCurlCodeText(CURLcode ACode)
{
    switch (ACode) {
    case CURLE_UNSUPPORTED_PROTOCOL: return QStringLiteral("nieobsługiwany protokół adresu");
    case CURLE_URL_MALFORMAT: return QStringLiteral("nieprawidłowy adres serwera");
    case CURLE_COULDNT_RESOLVE_PROXY: return QStringLiteral("nie znaleziono serwera pośredniczącego (proxy) - sprawdź ustawienia proxy");
    case CURLE_COULDNT_RESOLVE_HOST:
        return QStringLiteral("nie znaleziono serwera o tej nazwie - sprawdź adres i połączenie z internetem");
    case CURLE_COULDNT_CONNECT: return QStringLiteral("serwer nie przyjął połączenia - sprawdź połączenie z internetem i adres serwera");
    case CURLE_WEIRD_SERVER_REPLY: return QStringLiteral("serwer odpowiedział w nieoczekiwany sposób");
    case CURLE_REMOTE_ACCESS_DENIED: return QStringLiteral("serwer odmówił dostępu");
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM: return QStringLiteral("błąd protokołu HTTP/2 w połączeniu z serwerem");
    case CURLE_PARTIAL_FILE: return QStringLiteral("połączenie zostało przerwane przed końcem danych");
    case CURLE_HTTP_RETURNED_ERROR: return QStringLiteral("serwer zwrócił błąd");
    case CURLE_WRITE_ERROR: return QStringLiteral("nie można zapisać odebranych danych");
    case CURLE_UPLOAD_FAILED: return QStringLiteral("serwer nie przyjął wysyłanych danych");
    case CURLE_READ_ERROR: return QStringLiteral("nie można odczytać wysyłanych danych");
    case CURLE_OUT_OF_MEMORY: return QStringLiteral("za mało pamięci");
    case CURLE_OPERATION_TIMEDOUT: return QStringLiteral("serwer nie odpowiedział w wyznaczonym czasie");
    case CURLE_RANGE_ERROR:
    case CURLE_BAD_DOWNLOAD_RESUME: return QStringLiteral("serwer nie pozwala wznowić pobierania");
    case CURLE_ABORTED_BY_CALLBACK: return QStringLiteral("przesyłanie danych zostało przerwane");
    case CURLE_TOO_MANY_REDIRECTS: return QStringLiteral("zbyt wiele przekierowań");
    case CURLE_GOT_NOTHING: return QStringLiteral("serwer zakończył połączenie bez odpowiedzi");
    case CURLE_SEND_ERROR: return QStringLiteral("błąd wysyłania danych do serwera");
    case CURLE_RECV_ERROR: return QStringLiteral("błąd odbierania danych z serwera");
    case CURLE_SSL_CONNECT_ERROR: return QStringLiteral("nie udało się nawiązać bezpiecznego połączenia (TLS) z serwerem");
    // The different certificate failures share one text; the exact cause is only in the line
    // NetCurlErrorText logs.
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_CRL_BADFILE: return QStringLiteral("certyfikat serwera nie został uznany za zaufany - połączenie przerwano");
    case CURLE_SSL_CERTPROBLEM: return QStringLiteral("nie można użyć certyfikatu klienta");
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_ENGINE_INITFAILED: return QStringLiteral("nie można uzgodnić szyfrowania połączenia (TLS) z serwerem");
    case CURLE_USE_SSL_FAILED: return QStringLiteral("serwer nie obsługuje szyfrowania połączenia (SSL/TLS)");
    case CURLE_LOGIN_DENIED:
    case CURLE_AUTH_ERROR: return QStringLiteral("serwer odrzucił nazwę użytkownika lub hasło");
    case CURLE_SEND_FAIL_REWIND: return QStringLiteral("nie można ponownie wysłać danych");
    case CURLE_FILESIZE_EXCEEDED: return QStringLiteral("dane są większe niż dopuszczalny rozmiar");
    case CURLE_FAILED_INIT: return QStringLiteral("nie można uruchomić połączenia");
    default: break;
    }
    // The number stays in the text so that an unlisted code can still be identified:
    // CURLE_INTERFACE_FAILED ends in "(kod 45)".
    return QStringLiteral("błąd połączenia sieciowego (kod %1)").arg(static_cast<int>(ACode));
}
