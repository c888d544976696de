#include "platform/net/HttpClient.h"
#include "platform/net/CurlSupport.h"

namespace {

struct THttpTransfer {
    THttpResponse Response;
    qint64 MaxReplySize = 0;
    bool TooLarge = false;
};

size_t HttpWriteBody(char* AData, size_t ASize, size_t ACount, void* AUser)
{
    auto* transfer = static_cast<THttpTransfer*>(AUser);
    const size_t n = ASize * ACount;
    if (transfer->Response.Body.size() + static_cast<qint64>(n) > transfer->MaxReplySize) {
        transfer->TooLarge = true;
        return 0; // stops the transfer
    }
    transfer->Response.Body.append(AData, static_cast<qsizetype>(n));
    return n;
}

size_t HttpWriteHeader(char* AData, size_t ASize, size_t ACount, void* AUser)
{
    auto* transfer = static_cast<THttpTransfer*>(AUser);
    const size_t n = ASize * ACount;
    const QByteArray line = QByteArray(AData, static_cast<qsizetype>(n)).trimmed();
    if (line.startsWith("HTTP/")) {
        // A new answer (after 100 Continue or a proxy's CONNECT): only the final one's headers count.
        transfer->Response.Headers.clear();
        return n;
    }
    const qsizetype colon = line.indexOf(':');
    if (colon > 0)
        transfer->Response.Headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    return n;
}

bool HttpHasLineBreak(const QByteArray& AText)
{
    return AText.contains('\r') || AText.contains('\n') || AText.contains('\0');
}

} // namespace

QByteArray THttpResponse::Header(const QByteArray& AName) const
{
    for (const auto& h : Headers)
        if (h.first.compare(AName, Qt::CaseInsensitive) == 0)
            return h.second;
    return {};
}

THttpResponse THttpClient::Send(const THttpRequest& ARequest)
{
    const QString scheme = ARequest.Url.scheme().toLower();
    if (!ARequest.Url.isValid() || ARequest.Url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        throw ENetError(QStringLiteral("Nieprawidłowy adres żądania sieciowego: %1").arg(ARequest.Url.toDisplayString()));
    const QByteArray method = ARequest.Method.trimmed().toUpper();
    if (method.isEmpty() || HttpHasLineBreak(method) || method.contains(' '))
        throw ENetError(QStringLiteral("Nieprawidłowa metoda żądania sieciowego."));

    TCurlEasy handle = NetNewCurlHandle(ARequest.ConnectTimeoutSeconds, ARequest.TimeoutSeconds);
    CURL* h = handle.get();
    char errorBuffer[CURL_ERROR_SIZE] = {};
    const QByteArray url = ARequest.Url.toEncoded();
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(h, CURLOPT_URL, url.constData());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(h, CURLOPT_ACCEPT_ENCODING, ""); // every encoding libcurl can decode
    curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, method.constData());

    const bool sendsBody = !ARequest.Body.isEmpty() || method == "POST" || method == "PUT" || method == "PATCH";
    if (method == "HEAD")
        curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
    if (sendsBody) {
        curl_easy_setopt(h, CURLOPT_POSTFIELDS, ARequest.Body.constData());
        curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(ARequest.Body.size()));
    }

    TCurlSlist headers;
    bool hasExpect = false;
    for (const auto& header : ARequest.Headers) {
        if (header.first.isEmpty() || HttpHasLineBreak(header.first) || HttpHasLineBreak(header.second) || header.first.contains(':'))
            throw ENetError(QStringLiteral("Nieprawidłowy nagłówek żądania sieciowego: %1").arg(QString::fromLatin1(header.first)));
        hasExpect = hasExpect || header.first.compare("Expect", Qt::CaseInsensitive) == 0;
        NetSlistAppend(headers, header.first + ": " + header.second);
    }
    if (!hasExpect && sendsBody)
        NetSlistAppend(headers, "Expect:"); // no 100-continue round trip
    if (headers)
        curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());

    THttpTransfer transfer;
    transfer.MaxReplySize = ARequest.MaxReplySize > 0 ? ARequest.MaxReplySize : (64 * 1024 * 1024);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &HttpWriteBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &HttpWriteHeader);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &transfer);

    const CURLcode rc = curl_easy_perform(h);
    if (transfer.TooLarge)
        throw ENetError(QStringLiteral("Odpowiedź serwera %1 jest większa niż dopuszczalne %2 bajtów.")
                            .arg(ARequest.Url.host()).arg(transfer.MaxReplySize));
    if (rc != CURLE_OK)
        throw ENetTransportError(QStringLiteral("Nie udało się połączyć z serwerem %1: %2")
                                     .arg(ARequest.Url.host(), NetCurlErrorText(rc, errorBuffer)));
    long status = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    transfer.Response.Status = static_cast<int>(status);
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
    if (!AContentType.isEmpty())
        request.Headers.prepend({"Content-Type", AContentType});
    return Send(request);
}
