/*
 * Asks the VAT white list about one or many NIPs on a given day and turns the JSON replies into
 * entries. Each search normalizes the numbers, builds the address, lets Send fetch the body and
 * hands it to a parser together with the same numbers and day. Send turns an HTTP failure into an
 * exception, so the parsers see only bodies that came with status 200. The batch search reports a
 * problem with one number inside its entry and raises only when the whole reply is unusable.
 */
#include "contractors/registries/uVatWhiteListClient.h"

#include "contractors/registries/uRegistryHosts.h"
#include "contractors/registries/uRegistryHttp.h"
#include "contractors/registries/uRegistryJson.h"
#include "platform/rtl/Format.h"

#include <QDate>
#include <QJsonArray>

namespace {

// Starting error of each batch entry; it survives only when the reply says nothing about that
// number.
const QString WhiteListNoResult = QStringLiteral("brak wyniku dla tego numeru w odpowiedzi.");

[[noreturn]] void RaiseWhiteListInvalid(const QString& ADetail)
{
    throw ERegistryServiceError(QStringLiteral("Nieprawidłowa odpowiedź usługi Wykaz podatników VAT (MF): ") + ADetail);
}

QString WhiteListDateText(TDateTime ADate)
{
    return ToQDate(ADate).toString(QStringLiteral("yyyy-MM-dd"));
}

// Both kinds of reply keep their data under "result", so a body without that object is refused
// here for both parsers.
QJsonObject WhiteListResultObject(const QString& ABody)
{
    QJsonObject root;
    if (!RegistryJsonObject(ABody, root))
        RaiseWhiteListInvalid(QStringLiteral("oczekiwano obiektu JSON."));
    const QJsonValue result = root.value(QStringLiteral("result"));
    if (!result.isObject())
        RaiseWhiteListInvalid(QStringLiteral("brak wyniku (result)."));
    return result.toObject();
}

// Fills an entry from a found subject and is the only place here that sets Found. The caller must
// already have set the NIP, because it is kept when the subject carries none.
void WhiteListParseSubject(const QJsonObject& ASubject, TVatWhiteListEntry& AEntry)
{
    AEntry.Found = true;
    AEntry.Name = RegistryJsonText(ASubject, QStringLiteral("name"));
    const QString nip = RegistryJsonText(ASubject, QStringLiteral("nip"));
    if (!nip.isEmpty())
        AEntry.Nip = nip;
    AEntry.Status = ParseVatListStatus(RegistryJsonText(ASubject, QStringLiteral("statusVat")));
    AEntry.Regon = RegistryJsonText(ASubject, QStringLiteral("regon"));
    AEntry.Krs = RegistryJsonText(ASubject, QStringLiteral("krs"));
    AEntry.ResidenceAddress = RegistryJsonText(ASubject, QStringLiteral("residenceAddress"));
    AEntry.WorkingAddress = RegistryJsonText(ASubject, QStringLiteral("workingAddress"));
    AEntry.RegistrationLegalDate = ParseRegistryDate(RegistryJsonText(ASubject, QStringLiteral("registrationLegalDate")));
    AEntry.RemovalDate = ParseRegistryDate(RegistryJsonText(ASubject, QStringLiteral("removalDate")));
    // Only a JSON true counts; a missing member, null or the text "true" gives false.
    AEntry.HasVirtualAccounts = ASubject.value(QStringLiteral("hasVirtualAccounts")) == QJsonValue(true);
    const QJsonValue accounts = ASubject.value(QStringLiteral("accountNumbers"));
    if (accounts.isArray()) {
        // Elements without text, such as null or an object, are skipped, so the list holds no
        // blank accounts. Numbers are appended to what the entry already has.
        for (const QJsonValue& account : accounts.toArray()) {
            const QString text = RegistryJsonValueText(account);
            if (!text.isEmpty())
                AEntry.AccountNumbers.append(text);
        }
    }
}

} // namespace

// The address gets its closing slash here because BuildUrl and BuildBatchUrl join the path to it
// without adding one.
TVatWhiteListClient::TVatWhiteListClient(const QString& ABaseUrl)
    : FBaseUrl([&] {
          QString url = ABaseUrl.trimmed().isEmpty() ? RegistryHostAddress(TRegistryHost::rhVatWhiteList) : ABaseUrl.trimmed();
          if (!url.endsWith(u'/'))
              url += u'/';
          return url;
      }()),
      FConnectionTimeout(RegistryConnectionTimeout),
      FResponseTimeout(RegistryResponseTimeout)
{
}

// Nothing is escaped, so ANip must be normalized beforehand. The path ends like
// "api/search/nip/1234567890?date=2024-03-05".
QString TVatWhiteListClient::BuildUrl(const QString& ABaseUrl, const QString& ANip, TDateTime ADate)
{
    return ABaseUrl + QStringLiteral("api/search/nip/") + ANip + QStringLiteral("?date=") + WhiteListDateText(ADate);
}

QString TVatWhiteListClient::BuildBatchUrl(const QString& ABaseUrl, const QStringList& ANips, TDateTime ADate)
{
    return ABaseUrl + QStringLiteral("api/search/nips/") + ANips.join(u',') + QStringLiteral("?date=") + WhiteListDateText(ADate);
}

// Reads fixed positions of "dd-MM-yyyy HH:mm:ss": "05-03-2024 14:07:30" has the day at 0, month at
// 3, year at 6, hour at 11, minute at 14 and second at 17. Text in another form gives 0, e.g.
// "2024-03-05", which has no dash at index 2.
TDateTime TVatWhiteListClient::ParseRequestDateTime(const QString& AText)
{
    const QString s = AText.trimmed();
    if (s.size() < 10 || s[2] != u'-' || s[5] != u'-')
        return 0;
    bool okDay = false, okMonth = false, okYear = false;
    const int day = s.mid(0, 2).toInt(&okDay);
    const int month = s.mid(3, 2).toInt(&okMonth);
    const int year = s.mid(6, 4).toInt(&okYear);
    if (!okDay || !okMonth || !okYear || !QDate::isValid(year, month, day))
        return 0;
    int hour = 0, minute = 0, second = 0;
    // Text of 10 to 18 characters counts as a date alone and gives midnight. From 19 on the time
    // must be valid too, or the whole value becomes 0, not just its time.
    if (s.size() >= 19) {
        bool okH = false, okN = false, okS = false;
        hour = s.mid(11, 2).toInt(&okH);
        minute = s.mid(14, 2).toInt(&okN);
        second = s.mid(17, 2).toInt(&okS);
        if (!okH || !okN || !okS || hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
            return 0;
    }
    return EncodeDate(year, month, day) + EncodeTime(hour, minute, second, 0);
}

// Joins the message and the code, e.g. "Bad number" and "X1" give "Bad number (X1)"; a code
// already in the message is not repeated. An empty result, for a body that is not JSON or has
// neither member, tells Send to report the HTTP status.
QString TVatWhiteListClient::ParseError(const QString& AJson)
{
    QJsonObject root;
    if (!RegistryJsonObject(AJson, root))
        return {};
    QString message = RegistryJsonText(root, QStringLiteral("message"));
    const QString code = RegistryJsonText(root, QStringLiteral("code"));
    if (!code.isEmpty() && !message.contains(code))
        message += (message.isEmpty() ? QString() : QStringLiteral(" ")) + QStringLiteral("(") + code + QStringLiteral(")");
    return message;
}

// The NIP and day asked for are set first, so an entry for an unknown number still says what was
// checked and when.
TVatWhiteListEntry TVatWhiteListClient::ParseResponse(const QString& AJson, const QString& ANip, TDateTime ADate)
{
    TVatWhiteListEntry entry;
    entry.Nip = ANip;
    entry.CheckDate = ADate;
    const QJsonObject result = WhiteListResultObject(AJson);
    entry.RequestId = RegistryJsonText(result, QStringLiteral("requestId"));
    entry.RequestDateTime = ParseRequestDateTime(RegistryJsonText(result, QStringLiteral("requestDateTime")));
    const QJsonValue subject = result.value(QStringLiteral("subject"));
    // A missing or null subject is a valid answer, not a failure: the entry comes back with its
    // request id and time, which document the check.
    if (subject.isUndefined() || subject.isNull())
        return entry; // not in the register
    if (!subject.isObject())
        RaiseWhiteListInvalid(QStringLiteral("dane podmiotu (subject) nie są obiektem."));
    WhiteListParseSubject(subject.toObject(), entry);
    return entry;
}

// Returns one entry for each requested number, in the order of ANips, whatever the order or
// completeness of the reply. The entries are prepared first and then filled by identifier.
TVatWhiteListEntries TVatWhiteListClient::ParseBatchResponse(const QString& AJson, const QStringList& ANips, TDateTime ADate)
{
    const QJsonObject result = WhiteListResultObject(AJson);
    const QString requestId = RegistryJsonText(result, QStringLiteral("requestId"));
    const TDateTime requestTime = ParseRequestDateTime(RegistryJsonText(result, QStringLiteral("requestDateTime")));
    TVatWhiteListEntries entries;
    for (const QString& nip : ANips) {
        TVatWhiteListEntry entry;
        entry.Nip = NormalizeRegistryNip(nip);
        entry.CheckDate = ADate;
        entry.RequestId = requestId;
        entry.RequestDateTime = requestTime;
        entry.Error = WhiteListNoResult;
        entries.append(entry);
    }
    const QJsonValue list = result.value(QStringLiteral("entries"));
    if (!list.isArray())
        RaiseWhiteListInvalid(QStringLiteral("brak listy wyników (entries)."));
    for (const QJsonValue& element : list.toArray()) {
        if (!element.isObject())
            continue;
        const QJsonObject item = element.toObject();
        const int index = IndexOfVatEntry(entries, RegistryJsonText(item, QStringLiteral("identifier")));
        // A result for a number that was not asked for is ignored.
        if (index < 0)
            continue;
        TVatWhiteListEntry& entry = entries[index];
        // The number has been answered, so the starting error goes. An item with neither an error
        // nor a subject thus ends without an error and unfilled: not in the register.
        entry.Error.clear();
        const QJsonValue error = item.value(QStringLiteral("error"));
        if (error.isObject()) {
            const QString code = RegistryJsonText(error.toObject(), QStringLiteral("code"));
            entry.Error = RegistryJsonText(error.toObject(), QStringLiteral("message"));
            // With code "X1" and no message the text is "błąd X1"; it now contains the code, so
            // the next step adds nothing.
            if (entry.Error.isEmpty())
                entry.Error = QStringLiteral("błąd ") + code;
            if (!code.isEmpty() && !entry.Error.contains(code))
                entry.Error += QStringLiteral(" (") + code + QStringLiteral(")");
            continue;
        }
        const QJsonValue subjects = item.value(QStringLiteral("subjects"));
        if (subjects.isArray() && !subjects.toArray().isEmpty() && subjects.toArray().first().isObject()) {
            // Parsing may replace the NIP with the subject's own; the requested one is put back so
            // that the caller can match the entry to its question.
            const QString requested = entry.Nip;
            WhiteListParseSubject(subjects.toArray().first().toObject(), entry);
            entry.Nip = requested;
        }
    }
    return entries;
}

QString TVatWhiteListClient::Send(const QString& AUrl) const
{
    const TRegistryHttpResponse response = RegistryHttpGet(VatWhiteListServiceName, AUrl, QStringLiteral("application/json"),
                                                           {}, FConnectionTimeout, FResponseTimeout);
    if (response.StatusCode == 200)
        return response.Content;
    // The service's own explanation is preferred; the bare status is the fallback.
    QString error = ParseError(response.Content);
    if (error.isEmpty())
        error = Format(QStringLiteral("błąd HTTP %d (%s)."), response.StatusCode, response.StatusText);
    throw ERegistryServiceError(VatWhiteListServiceName + QStringLiteral(": ") + error);
}

TVatWhiteListEntry TVatWhiteListClient::SearchByNip(const QString& ANip, TDateTime ADay)
{
    const QString nip = NormalizeRegistryNip(ANip);
    // The same normalized number and day go into the request and the entry, so the entry describes
    // exactly what was asked.
    return ParseResponse(Send(BuildUrl(FBaseUrl, nip, ADay)), nip, ADay);
}

TVatWhiteListEntries TVatWhiteListClient::SearchByNips(const QStringList& ANips, TDateTime ADay)
{
    // No request is made for an empty list, as its address would contain no number; a list over
    // the limit is refused before sending as well.
    if (ANips.isEmpty())
        return {};
    if (ANips.size() > VatWhiteListMaxBatch)
        throw ERegistryServiceError(Format(QStringLiteral("%s: zapytanie zbiorcze obejmuje najwyżej %d numerów NIP."),
                                           VatWhiteListServiceName, VatWhiteListMaxBatch));
    QStringList nips;
    for (const QString& nip : ANips)
        nips.append(NormalizeRegistryNip(nip));
    return ParseBatchResponse(Send(BuildBatchUrl(FBaseUrl, nips, ADay)), nips, ADay);
}
