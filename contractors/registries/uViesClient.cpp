/*
 * Checks a VAT number in VIES by posting a small JSON request and reading the JSON verdict.
 * CheckVat drives it: it builds the body once, posts it through a connection pool owned by the
 * object, repeats the call while the service reports overload, and passes the last reply to
 * ParseResponse. Failures to check are raised as exceptions, so a returned result always carries a
 * real verdict, valid or not. The other static methods classify and word the service's error
 * codes.
 */
#include "contractors/registries/uViesClient.h"

#include "contractors/registries/uRegistryHosts.h"
#include "contractors/registries/uRegistryJson.h"
#include "platform/rtl/Format.h"

#include <QDateTime>
#include <QJsonArray>
#include <chrono>
#include <thread>

namespace {

[[noreturn]] void RaiseViesInvalid(const QString& ADetail)
{
    throw ERegistryServiceError(QStringLiteral("Nieprawidłowa odpowiedź usługi VIES (Komisja Europejska): ") + ADetail);
}

// A JSON string with every character below 32 or above 127 written as \u escape.
QString ViesJsonString(const QString& AText)
{
    QString out = QStringLiteral("\"");
    for (const QChar c : AText) {
        const ushort u = c.unicode();
        // Tested before the range check, because the quote and the backslash are printable ASCII
        // and would otherwise go out bare and break the string.
        if (c == u'"' || c == u'\\')
            out += u'\\' + QString(c);
        else if (u < 32 || u > 127)
            out += QStringLiteral("\\u%1").arg(u, 4, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out + u'"';
}

// Lines trimmed, empty ones dropped, joined by CR LF; "---" (VIES's "not given") is empty.
QString ViesCleanText(const QString& AText)
{
    QString text = AText.trimmed();
    if (text.isEmpty() || text == QLatin1String("---"))
        return {};
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(u'\r', u'\n');
    QStringList lines;
    // Example: " FOO \n\n BAR 1" splits into three lines, the blank one is dropped and the result
    // is "FOO" and "BAR 1" on two lines.
    for (const QString& line : text.split(u'\n')) {
        const QString l = line.trimmed();
        if (!l.isEmpty())
            lines.append(l);
    }
    return lines.join(QLatin1String("\r\n"));
}

// The first element of "errorWrappers" when it is an object.
bool ViesFirstErrorWrapper(const QJsonObject& ARoot, QJsonObject& AWrapper)
{
    // When this returns false AWrapper is left untouched, so callers read it only after true.
    const QJsonValue wrappers = ARoot.value(QStringLiteral("errorWrappers"));
    if (!wrappers.isArray() || wrappers.toArray().isEmpty() || !wrappers.toArray().first().isObject())
        return false;
    AWrapper = wrappers.toArray().first().toObject();
    return true;
}

} // namespace

// An empty service name selects the standard check. ARetryDelay is in milliseconds and is the base
// of a growing wait; 0 or less means repeating at once.
TViesClient::TViesClient(const QString& ABaseUrl, const QString& AService, int ARetryDelay)
    : FBaseUrl([&] {
          QString url = ABaseUrl.trimmed().isEmpty() ? RegistryHostAddress(TRegistryHost::rhVies) : ABaseUrl.trimmed();
          if (!url.endsWith(u'/'))
              url += u'/';
          return url;
      }()),
      FService(AService.trimmed().isEmpty() ? QStringLiteral("check-vat-number") : AService.trimmed()),
      FConnectionTimeout(RegistryConnectionTimeout),
      FResponseTimeout(RegistryResponseTimeout),
      FMaxAttempts(4),
      FRetryDelay(ARetryDelay),
      FPool(std::make_unique<TRegistryHttpPool>())
{
}

// Defined here because deleting the pool needs the complete type of TRegistryHttpPool, which this
// file has, as the constructor creates one.
TViesClient::~TViesClient() = default;

// The requester is sent only as a complete pair; with either part empty both are left out and the
// check is made without one. The values pass through ViesJsonString, so the body is plain ASCII.
QString TViesClient::BuildRequest(const QString& ACountryCode, const QString& AVatNumber,
                                  const QString& ARequesterCountryCode, const QString& ARequesterNumber)
{
    QString json = QStringLiteral("{\"countryCode\":") + ViesJsonString(ACountryCode) + QStringLiteral(",\"vatNumber\":")
                   + ViesJsonString(AVatNumber);
    if (!ARequesterCountryCode.isEmpty() && !ARequesterNumber.isEmpty())
        json += QStringLiteral(",\"requesterMemberStateCode\":") + ViesJsonString(ARequesterCountryCode)
                + QStringLiteral(",\"requesterNumber\":") + ViesJsonString(ARequesterNumber);
    return json + u'}';
}

// Gives the error code in capitals, or an empty text when the reply has none or is not JSON. An
// error wrapper takes precedence over "userError".
QString TViesClient::ResponseErrorCode(const QString& AJson)
{
    QJsonObject root;
    if (!RegistryJsonObject(AJson, root))
        return {};
    QJsonObject wrapper;
    if (ViesFirstErrorWrapper(root, wrapper))
        return RegistryJsonText(wrapper, QStringLiteral("error")).toUpper();
    const QString userError = RegistryJsonText(root, QStringLiteral("userError")).toUpper();
    // These two values are verdicts on the number, not errors.
    return userError == QLatin1String("VALID") || userError == QLatin1String("INVALID") ? QString() : userError;
}

// Looks for a part of the code, so variants with a prefix or suffix, such as
// "MS_MAX_CONCURRENT_REQ", count as well.
bool TViesClient::IsBusyError(const QString& ACode)
{
    return ACode.toUpper().contains(QLatin1String("MAX_CONCURRENT_REQ"));
}

// Known codes get a fixed Polish text and AMessage is then ignored. Another code is shown after
// the service's message, e.g. "Failed (ABC)", or alone as "błąd ABC." when there is no message.
QString TViesClient::ErrorText(const QString& ACode, const QString& AMessage)
{
    const QString code = ACode.trimmed().toUpper();
    if (code == QLatin1String("INVALID_INPUT"))
        return QStringLiteral("nieprawidłowy kod kraju lub numer VAT.");
    if (code == QLatin1String("INVALID_REQUESTER_INFO"))
        return QStringLiteral("nieprawidłowy numer VAT pytającego (firmy wysyłającej zapytanie).");
    if (code == QLatin1String("SERVICE_UNAVAILABLE"))
        return QStringLiteral("usługa VIES jest chwilowo niedostępna - spróbuj później.");
    if (code == QLatin1String("MS_UNAVAILABLE"))
        return QStringLiteral("rejestr VAT państwa członkowskiego jest chwilowo niedostępny - spróbuj później "
                              "(wynik nie oznacza, że numer jest nieważny).");
    if (code == QLatin1String("TIMEOUT"))
        return QStringLiteral("rejestr VAT państwa członkowskiego nie odpowiedział na czas - spróbuj później.");
    if (code.contains(QLatin1String("MAX_CONCURRENT_REQ")))
        return QStringLiteral("zbyt wiele zapytań do VIES w tej chwili - spróbuj za kilka minut.");
    if (code.contains(QLatin1String("BLOCKED")))
        return QStringLiteral("zapytania zostały zablokowane przez VIES.");
    const QString message = AMessage.trimmed();
    if (!message.isEmpty())
        return code.isEmpty() ? message : message + QStringLiteral(" (") + code + QStringLiteral(")");
    return QStringLiteral("błąd ") + code + QStringLiteral(".");
}

// Errors are looked for before the verdict, so an unavailable member state register raises and is
// not mistaken for an invalid number.
TViesResult TViesClient::ParseResponse(const QString& AJson)
{
    QJsonObject root;
    if (!RegistryJsonObject(AJson, root))
        RaiseViesInvalid(QStringLiteral("oczekiwano obiektu JSON."));
    QJsonObject wrapper;
    if (ViesFirstErrorWrapper(root, wrapper))
        throw ERegistryServiceError(ViesServiceName + QStringLiteral(": ")
                                    + ErrorText(RegistryJsonText(wrapper, QStringLiteral("error")),
                                                RegistryJsonText(wrapper, QStringLiteral("message"))));
    const QString userError = RegistryJsonText(root, QStringLiteral("userError")).toUpper();
    if (!userError.isEmpty() && userError != QLatin1String("VALID") && userError != QLatin1String("INVALID"))
        throw ERegistryServiceError(ViesServiceName + QStringLiteral(": ") + ErrorText(userError, QString()));
    const QJsonValue valid = root.value(QStringLiteral("valid"));
    // Must precede toBool(), which gives false for a value of another type and would turn an
    // unreadable reply into "invalid number".
    if (!valid.isBool())
        RaiseViesInvalid(QStringLiteral("brak informacji o ważności numeru (valid)."));
    TViesResult result;
    result.Valid = valid.toBool();
    result.CountryCode = RegistryJsonText(root, QStringLiteral("countryCode")).toUpper();
    result.VatNumber = RegistryJsonText(root, QStringLiteral("vatNumber"));
    result.Name = ViesCleanText(RegistryJsonText(root, QStringLiteral("name")));
    result.Address = ViesCleanText(RegistryJsonText(root, QStringLiteral("address")));
    result.RequestIdentifier = RegistryJsonText(root, QStringLiteral("requestIdentifier"));
    const QString requestDate = RegistryJsonText(root, QStringLiteral("requestDate"));
    const QDateTime when = QDateTime::fromString(requestDate, Qt::ISODateWithMs);
    // A timestamp with a zone is converted to local time, so its day can change: 23:30 UTC is
    // already the next day in Poland. Text that is not an ISO timestamp is tried as a plain
    // registry date.
    result.RequestDate = when.isValid() ? DateTimeFromQDateTime(when.toLocalTime()) : ParseRegistryDate(requestDate);
    return result;
}

// Blocks the calling thread for the requests and the waits between them. Only overload is retried;
// an exception from Post leaves at once.
TViesResult TViesClient::CheckVat(const QString& ACountryCode, const QString& AVatNumber,
                                  const QString& ARequesterCountryCode, const QString& ARequesterNumber)
{
    const QString body = BuildRequest(ACountryCode, AVatNumber, ARequesterCountryCode, ARequesterNumber);
    TRegistryHttpResponse response;
    QString text;
    for (int attempt = 1;; ++attempt) {
        response = FPool->Post(ViesServiceName, FBaseUrl + FService, body, QStringLiteral("application/json"),
                               QStringLiteral("application/json"), {}, FConnectionTimeout, FResponseTimeout);
        text = response.Content.trimmed();
        const bool json = text.startsWith(u'{');
        // Overload shows either as status 429 or as a code in the body, possibly with another
        // status, so both are examined.
        const bool busy = response.StatusCode == 429 || (json && IsBusyError(ResponseErrorCode(text)));
        // The last busy reply also leaves the loop here and is turned into an exception below.
        if (!busy || attempt >= FMaxAttempts)
            break;
        // The wait grows with the attempt: a base of 500 gives 500, 1000 and 1500 ms before the
        // second, third and fourth try, 3 seconds in all. The product is taken in 64 bits, so a
        // large base does not overflow.
        if (FRetryDelay > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(static_cast<qint64>(FRetryDelay) * attempt));
    }
    // An error status whose body has "errorWrappers" is let through, because ParseResponse can
    // then explain it better than the status does. Anything that is not a JSON object is reported
    // by status alone.
    if (!text.startsWith(u'{') || (response.StatusCode != 200 && !text.contains(QLatin1String("errorWrappers"))))
        throw ERegistryServiceError(Format(QStringLiteral("Usługa %s zwróciła błąd %d (%s)."), ViesServiceName,
                                           response.StatusCode, response.StatusText));
    return ParseResponse(text);
}
