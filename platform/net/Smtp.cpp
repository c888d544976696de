#include "platform/net/Smtp.h"
#include "platform/net/CurlSupport.h"
#include "platform/net/MimeMessage.h"

#include <QUrl>
#include <algorithm>
#include <cstring>

namespace {

struct TSmtpUpload {
    const QByteArray* Data = nullptr;
    qsizetype Offset = 0;
};

size_t SmtpReadMessage(char* ABuffer, size_t ASize, size_t ACount, void* AUser)
{
    auto* upload = static_cast<TSmtpUpload*>(AUser);
    const qsizetype room = static_cast<qsizetype>(ASize * ACount);
    const qsizetype n = std::min(room, upload->Data->size() - upload->Offset);
    if (n <= 0)
        return 0;
    std::memcpy(ABuffer, upload->Data->constData() + upload->Offset, static_cast<size_t>(n));
    upload->Offset += n;
    return static_cast<size_t>(n);
}

// The host as it goes into the address: ASCII (IDNA), IPv6 in brackets; refuses anything that could change
// the meaning of the address.
QByteArray SmtpHostForUrl(const QString& AHost)
{
    const QString host = AHost.trimmed();
    bool bad = host.isEmpty() || HasControlCharacters(host);
    for (QChar c : host)
        bad = bad || c == QLatin1Char(' ') || c == QLatin1Char('/') || c == QLatin1Char('@') || c == QLatin1Char('?')
            || c == QLatin1Char('#') || c == QLatin1Char('\\') || c == QLatin1Char('%');
    if (bad)
        throw ENetError(QStringLiteral("Nieprawidłowa nazwa serwera SMTP: „%1”.").arg(host));
    if (host.contains(QLatin1Char(':')))
        return "[" + host.toLatin1() + "]";
    const QByteArray ace = QUrl::toAce(host);
    if (ace.isEmpty())
        throw ENetError(QStringLiteral("Nieprawidłowa nazwa serwera SMTP: „%1”.").arg(host));
    return ace;
}

bool SmtpIsLoopback(const QString& AHost)
{
    QString host = AHost.trimmed();
    if (host.startsWith(u'[') && host.endsWith(u']'))
        host = host.mid(1, host.size() - 2);
    if (host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0 || host == QStringLiteral("::1"))
        return true;
    const QStringList parts = host.split(u'.');
    if (parts.size() != 4 || parts.at(0) != QStringLiteral("127"))
        return false;
    for (const QString& p : parts) {
        bool ok = false;
        const int n = p.toInt(&ok);
        if (!ok || n < 0 || n > 255 || p.isEmpty() || p.size() > 3)
            return false;
    }
    return true;
}

// What the server said about itself, watched so that an internationalised address never goes to a
// server that did not offer SMTPUTF8 (libcurl would send it raw).
struct TSmtpExchange {
    bool NeedsUtf8 = false;
    bool OffersUtf8 = false; // the latest EHLO reply listed SMTPUTF8
    bool RefusedUtf8 = false;
    QByteArray Pending;      // reply bytes not yet ended by a line break
};

int SmtpWatchReplies(CURL*, curl_infotype AType, char* AData, size_t ASize, void* AUser)
{
    if (AType != CURLINFO_HEADER_IN)
        return 0;
    auto* exchange = static_cast<TSmtpExchange*>(AUser);
    exchange->Pending.append(AData, static_cast<qsizetype>(ASize));
    for (qsizetype end = exchange->Pending.indexOf('\n'); end >= 0; end = exchange->Pending.indexOf('\n')) {
        const QByteArray line = exchange->Pending.left(end).trimmed();
        exchange->Pending.remove(0, end + 1);
        // A greeting or a STARTTLS go-ahead is followed by a new EHLO: only its reply counts.
        if (line.startsWith("220"))
            exchange->OffersUtf8 = false;
        else if (line.size() > 4 && line.startsWith("250") && line.mid(4).trimmed().toUpper() == "SMTPUTF8")
            exchange->OffersUtf8 = true;
    }
    return 0;
}

// Called after EHLO (and STARTTLS and the login), before MAIL FROM.
int SmtpBeforeMail(void* AUser, char*, char*, int, int)
{
    auto* exchange = static_cast<TSmtpExchange*>(AUser);
    if (exchange->NeedsUtf8 && !exchange->OffersUtf8) {
        exchange->RefusedUtf8 = true;
        return CURL_PREREQFUNC_ABORT;
    }
    return CURL_PREREQFUNC_OK;
}

bool SmtpIsAscii(const QByteArray& AText)
{
    return std::all_of(AText.begin(), AText.end(), [](char c) { return static_cast<unsigned char>(c) < 128; });
}

} // namespace

void SmtpSend(const TSmtpServer& AServer, const QString& AMailFrom, const QStringList& ARecipients,
              const QByteArray& AMessage)
{
    if (AServer.Port < 1 || AServer.Port > 65535)
        throw ENetError(QStringLiteral("Nieprawidłowy port serwera SMTP: %1.").arg(AServer.Port));
    if (ARecipients.isEmpty())
        throw ENetError(QStringLiteral("Wiadomość nie ma odbiorcy."));
    if (HasControlCharacters(AServer.UserName) || HasControlCharacters(AServer.Password))
        throw ENetError(QStringLiteral("Nazwa użytkownika lub hasło poczty zawiera niedozwolone znaki sterujące."));

    // A password goes only over TLS; a relay on this computer itself is the one exception, as nothing leaves it.
    if (AServer.Security == TSmtpSecurity::None && !AServer.UserName.trimmed().isEmpty() && !SmtpIsLoopback(AServer.Host))
        throw ENetError(QStringLiteral("Hasło poczty nie zostanie wysłane bez szyfrowania - włącz SSL/TLS w ustawieniach poczty "
                                       "albo wyłącz logowanie do serwera SMTP."));
    const QByteArray scheme = AServer.Security == TSmtpSecurity::Implicit ? "smtps" : "smtp";
    const QByteArray url = scheme + "://" + SmtpHostForUrl(AServer.Host) + ":" + QByteArray::number(AServer.Port);
    // The domain is already in IDNA form: only a local part outside ASCII needs SMTPUTF8.
    TSmtpExchange exchange;
    QString utf8Address;
    const auto envelope = [&](const QString& AAddress) {
        const QByteArray address = MailAddressForEnvelope(AAddress);
        if (!SmtpIsAscii(address) && utf8Address.isEmpty())
            utf8Address = AAddress.trimmed();
        return "<" + address + ">";
    };
    const QByteArray from = envelope(AMailFrom);
    TCurlSlist recipients;
    for (const QString& r : ARecipients)
        NetSlistAppend(recipients, envelope(r));
    exchange.NeedsUtf8 = !utf8Address.isEmpty();
    const QString noUtf8 = QStringLiteral("Serwer SMTP %1:%2 nie obsługuje adresów e-mail ze znakami spoza ASCII (SMTPUTF8) - "
                                          "wiadomość z adresem „%3” nie została wysłana. Zapisz adres bez znaków narodowych "
                                          "albo wyślij przez serwer, który obsługuje SMTPUTF8.")
                               .arg(AServer.Host.trimmed())
                               .arg(AServer.Port)
                               .arg(utf8Address);

    TCurlEasy handle = NetNewCurlHandle(AServer.ConnectTimeoutSeconds, AServer.TimeoutSeconds);
    CURL* h = handle.get();
    char errorBuffer[CURL_ERROR_SIZE] = {};
    NetCurl().curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorBuffer);
    NetCurl().curl_easy_setopt(h, CURLOPT_URL, url.constData());
    NetCurl().curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    // No proxy for mail: an HTTP proxy of the environment is not meant for SMTP.
    NetCurl().curl_easy_setopt(h, CURLOPT_NOPROXY, "*");
    NetCurl().curl_easy_setopt(h, CURLOPT_USE_SSL, static_cast<long>(AServer.Security == TSmtpSecurity::None ? CURLUSESSL_NONE : CURLUSESSL_ALL));
    QByteArray user = AServer.UserName.trimmed().toUtf8();
    QByteArray password = AServer.Password.toUtf8();
    if (!user.isEmpty()) {
        NetCurl().curl_easy_setopt(h, CURLOPT_USERNAME, user.constData());
        NetCurl().curl_easy_setopt(h, CURLOPT_PASSWORD, password.constData());
    }
    NetCurl().curl_easy_setopt(h, CURLOPT_MAIL_FROM, from.constData());
    NetCurl().curl_easy_setopt(h, CURLOPT_MAIL_RCPT, recipients.get());
    if (exchange.NeedsUtf8) {
        // A libcurl that cannot stop before MAIL FROM would send the address raw: nothing goes then.
        const bool watched = NetCurl().curl_easy_setopt(h, CURLOPT_DEBUGFUNCTION, &SmtpWatchReplies) == CURLE_OK
            && NetCurl().curl_easy_setopt(h, CURLOPT_DEBUGDATA, &exchange) == CURLE_OK
            && NetCurl().curl_easy_setopt(h, CURLOPT_VERBOSE, 1L) == CURLE_OK
            && NetCurl().curl_easy_setopt(h, CURLOPT_PREREQFUNCTION, &SmtpBeforeMail) == CURLE_OK
            && NetCurl().curl_easy_setopt(h, CURLOPT_PREREQDATA, &exchange) == CURLE_OK;
        if (!watched)
            throw ENetError(QStringLiteral("Biblioteka libcurl tego komputera nie pozwala bezpiecznie wysłać wiadomości z adresem „%1” "
                                           "(znaki spoza ASCII) - wiadomość nie została wysłana.")
                                .arg(utf8Address));
    }
    TSmtpUpload upload{&AMessage, 0};
    NetCurl().curl_easy_setopt(h, CURLOPT_READFUNCTION, &SmtpReadMessage);
    NetCurl().curl_easy_setopt(h, CURLOPT_READDATA, &upload);
    NetCurl().curl_easy_setopt(h, CURLOPT_UPLOAD, 1L);
    NetCurl().curl_easy_setopt(h, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(AMessage.size()));

    const CURLcode rc = NetCurl().curl_easy_perform(h);
    // libcurl copied the password; our copy goes now, whatever the outcome.
    password.fill('\0');
    if (exchange.RefusedUtf8)
        throw ENetError(noUtf8);
    if (rc != CURLE_OK) {
        QString text = NetCurlErrorText(rc, errorBuffer);
        // The server's reply code tells a refused receiver from a refused password.
        long reply = 0;
        if (NetCurl().curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &reply) == CURLE_OK && reply >= 400)
            text += QStringLiteral(" (odpowiedź serwera %1)").arg(reply);
        throw ENetTransportError(QStringLiteral("Serwer SMTP %1:%2 - %3").arg(AServer.Host.trimmed()).arg(AServer.Port).arg(text));
    }
}
