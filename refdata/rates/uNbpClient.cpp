#include "refdata/rates/uNbpClient.h"

#include "platform/net/HttpClient.h"
#include "platform/rtl/Format.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>
#include <algorithm>

const QString TNbpClient::DefaultBaseUrl = QStringLiteral("https://api.nbp.pl/api/exchangerates/tables/A/");
const QString TNbpClient::NbpAddressParam = QStringLiteral("kursy.nbp_adres");

namespace {

const QString NbpApiHost = QStringLiteral("api.nbp.pl");

[[noreturn]] void InvalidNbpResponse(const QString& ADetail)
{
    throw ENbpError(QStringLiteral("Nieprawidłowa odpowiedź serwera NBP: ") + ADetail);
}

TDateTime ParseNbpDate(const QString& AText)
{
    if (AText.size() != 10 || AText[4] != QLatin1Char('-') || AText[7] != QLatin1Char('-'))
        return 0;
    bool okY = false, okM = false, okD = false;
    const int y = AText.left(4).toInt(&okY), m = AText.mid(5, 2).toInt(&okM), d = AText.mid(8, 2).toInt(&okD);
    if (!okY || !okM || !okD || !QDate::isValid(y, m, d))
        return 0;
    return EncodeDate(y, m, d);
}

} // namespace

TNbpClient::TNbpClient(const QString& ABaseUrl, int AConnectionTimeout, int AResponseTimeout)
    : FConnectionTimeout(AConnectionTimeout > 0 ? AConnectionTimeout : 10000),
      FResponseTimeout(AResponseTimeout > 0 ? AResponseTimeout : 30000)
{
    FBaseUrl = ABaseUrl.trimmed();
    if (FBaseUrl.isEmpty())
        FBaseUrl = DefaultBaseUrl;
    if (!FBaseUrl.endsWith(QLatin1Char('/')))
        FBaseUrl += QLatin1Char('/');
}

QString TNbpClient::BuildUrl(const QString& ABaseUrl, TDateTime AFrom, TDateTime ATo)
{
    return ABaseUrl + FormatDateTime(QStringLiteral("yyyy-mm-dd"), AFrom) + QLatin1Char('/')
         + FormatDateTime(QStringLiteral("yyyy-mm-dd"), ATo) + QStringLiteral("/?format=json");
}

std::vector<TNbpRange> TNbpClient::SplitRange(TDateTime AFrom, TDateTime ATo)
{
    std::vector<TNbpRange> ranges;
    TDateTime start = std::max(DateOf(AFrom), NbpFirstTableDate());
    const TDateTime end = DateOf(ATo);
    while (start <= end) {
        TNbpRange r;
        r.DateFrom = start;
        r.DateTo = std::min(start + 89, end);
        ranges.push_back(r);
        start = r.DateTo + 1;
    }
    return ranges;
}

QString TNbpClient::ConnectionErrorMessage(const QString& ADetails)
{
    QString s = QStringLiteral("Nie można pobrać kursów walut z serwera NBP (") + NbpApiHost
              + QStringLiteral("). Sprawdź połączenie z internetem.");
    const QString lower = ADetails.toLower();
    for (const char* word : {"certyfikat", "certificate", "ssl", "tls", "secure", "zabezpiecz"}) {
        if (lower.contains(QString::fromUtf8(word))) {
            s += QStringLiteral(" Połączenie szyfrowane zostało odrzucone - program antywirusowy lub zapora może ")
               + QStringLiteral("przechwytywać połączenia HTTPS.");
            break;
        }
    }
    if (!ADetails.trimmed().isEmpty())
        s += QStringLiteral(" Szczegóły: ") + ADetails.trimmed();
    return s;
}

bool TNbpClient::FetchJson(const QString& AUrl, QString& AJson) const
{
    THttpRequest request;
    request.Url = QUrl(AUrl);
    request.Headers.append({QByteArray("Accept"), QByteArray("application/json")});
    request.UserAgent = QByteArray("QEV Software");
    request.ConnectTimeoutMs = FConnectionTimeout;
    request.ResponseTimeoutMs = FResponseTimeout;
    // A trickling server must not hold the download: the whole exchange ends after both time-outs.
    request.DeadlineMs = FConnectionTimeout + FResponseTimeout;
    request.MaxReplySize = MaxReplySize;
    THttpResponse response;
    try {
        response = THttpClient::Send(request);
    } catch (const ENetCancelled&) {
        throw; // the user stopped the download: no error to explain
    } catch (const ENetTransportError& e) {
        throw ENbpError(ConnectionErrorMessage(e.Message()));
    } catch (const ENetError& e) {
        // A reply over the size cap or a request that cannot be sent: still a failed download for the user.
        InvalidNbpResponse(EndSentence(e.Message() + QLatin1Char('.')));
    }
    if (response.Status == 200) {
        AJson = QString::fromUtf8(response.Body);
        return true;
    }
    if (response.Status == 404)
        return false;
    throw ENbpError(Format(QStringLiteral("Serwer NBP zwrócił błąd %d (%s) dla zapytania %s."), response.Status,
                           QString::fromUtf8(response.ReasonPhrase).trimmed(), AUrl));
}

TNbpTables TNbpClient::ParseTables(const QString& AJson)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(AJson.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray())
        InvalidNbpResponse(QStringLiteral("oczekiwano listy tabel kursów."));
    TNbpTables tables;
    for (const QJsonValue& item : doc.array()) {
        if (!item.isObject())
            InvalidNbpResponse(QStringLiteral("element listy tabel nie jest obiektem."));
        const QJsonObject t = item.toObject();
        TNbpTable table;
        if (t.contains(QLatin1String("no")))
            table.TableNo = t.value(QLatin1String("no")).toVariant().toString().trimmed();
        if (!t.contains(QLatin1String("effectiveDate")))
            InvalidNbpResponse(QStringLiteral("brak daty tabeli (effectiveDate)."));
        const QString dateText = t.value(QLatin1String("effectiveDate")).toVariant().toString();
        table.EffectiveDate = ParseNbpDate(dateText.trimmed());
        if (table.EffectiveDate == 0)
            InvalidNbpResponse(Format(QStringLiteral("nieprawidłowa data tabeli \"%s\"."), dateText));
        const QJsonValue rates = t.value(QLatin1String("rates"));
        if (!rates.isArray())
            InvalidNbpResponse(Format(QStringLiteral("tabela %s nie zawiera listy kursów."), table.TableNo));
        for (const QJsonValue& rv : rates.toArray()) {
            if (!rv.isObject())
                InvalidNbpResponse(Format(QStringLiteral("kurs w tabeli %s nie jest obiektem."), table.TableNo));
            const QJsonObject r = rv.toObject();
            if (!r.contains(QLatin1String("code")))
                InvalidNbpResponse(Format(QStringLiteral("brak kodu waluty w tabeli %s."), table.TableNo));
            const QString code = NormalizeCurrencyCode(r.value(QLatin1String("code")).toVariant().toString());
            const QJsonValue mid = r.value(QLatin1String("mid"));
            bool ok = mid.isDouble();
            double value = mid.toDouble();
            if (mid.isString())
                value = mid.toString().trimmed().toDouble(&ok);
            if (!ok)
                InvalidNbpResponse(Format(QStringLiteral("brak kursu średniego %s w tabeli %s."), code, table.TableNo));
            TExchangeRate rate;
            rate.CurrencyCode = code;
            rate.Rate = RoundExchangeRate(value);
            rate.RateDate = table.EffectiveDate;
            rate.TableNo = table.TableNo;
            rate.Source = TExchangeRateSource::ersNbp;
            QString invalid;
            if (!ValidateExchangeRate(rate, invalid))
                InvalidNbpResponse(Format(QStringLiteral("tabela %s: %s"), table.TableNo, invalid));
            table.Rates.push_back(std::move(rate));
        }
        tables.push_back(std::move(table));
    }
    std::stable_sort(tables.begin(), tables.end(),
                     [](const TNbpTable& A, const TNbpTable& B) { return A.EffectiveDate < B.EffectiveDate; });
    return tables;
}

TNbpTables TNbpClient::GetTables(TDateTime AFrom, TDateTime ATo)
{
    TNbpTables result;
    for (const TNbpRange& range : SplitRange(AFrom, ATo)) {
        QString json;
        if (!FetchJson(BuildUrl(FBaseUrl, range.DateFrom, range.DateTo), json))
            continue;
        for (TNbpTable& t : ParseTables(json)) {
            if (t.EffectiveDate < range.DateFrom || t.EffectiveDate > range.DateTo)
                continue;
            if (!result.empty() && !(t.EffectiveDate > result.back().EffectiveDate))
                continue;
            result.push_back(std::move(t));
        }
    }
    return result;
}
