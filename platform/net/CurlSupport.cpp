#include "platform/net/CurlSupport.h"
#include "platform/net/NetError.h"

#include <mutex>

namespace {

void NetGlobalInitOnce()
{
    static std::once_flag once;
    static CURLcode result = CURLE_OK;
    std::call_once(once, [] { result = curl_global_init(CURL_GLOBAL_DEFAULT); });
    if (result != CURLE_OK)
        throw ENetError(QStringLiteral("Nie można uruchomić biblioteki sieciowej (libcurl): %1")
                            .arg(QString::fromUtf8(curl_easy_strerror(result))));
}

} // namespace

TCurlEasy NetNewCurlHandle(int AConnectTimeoutSeconds, int ATimeoutSeconds)
{
    NetGlobalInitOnce();
    TCurlEasy handle(curl_easy_init());
    if (!handle)
        throw ENetError(QStringLiteral("Nie można uruchomić biblioteki sieciowej (libcurl)."));
    NetSetCurlDefaults(handle.get(), (AConnectTimeoutSeconds > 0 ? AConnectTimeoutSeconds : 30) * 1000L,
                       ATimeoutSeconds > 0 ? ATimeoutSeconds : 0);
    return handle;
}

void NetSetCurlDefaults(CURL* AHandle, long AConnectTimeoutMs, long ATimeoutSeconds)
{
    curl_easy_setopt(AHandle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(AHandle, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(AHandle, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(AHandle, CURLOPT_CONNECTTIMEOUT_MS, AConnectTimeoutMs > 0 ? AConnectTimeoutMs : 30000L);
    curl_easy_setopt(AHandle, CURLOPT_TIMEOUT, ATimeoutSeconds > 0 ? ATimeoutSeconds : 0L);
}

void NetSlistAppend(TCurlSlist& AList, const QByteArray& ALine)
{
    curl_slist* next = curl_slist_append(AList.get(), ALine.constData());
    if (!next)
        throw ENetError(QStringLiteral("Brak pamięci na dane żądania sieciowego."));
    AList.release();
    AList.reset(next);
}

QString NetCurlErrorText(CURLcode ACode, const char* AErrorBuffer)
{
    QString text = AErrorBuffer ? QString::fromUtf8(AErrorBuffer).trimmed() : QString();
    if (text.isEmpty())
        text = QString::fromUtf8(curl_easy_strerror(ACode));
    return text;
}
