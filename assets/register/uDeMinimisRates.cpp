/*
 * Finds the reference rate of a day from two sources: rows downloaded from the authority's file
 * and a table compiled into the program. A download is decoded, parsed line by line and accepted
 * once at least one line reads; the accepted rows then sit in one process-wide list without a
 * lock. Readers get that list merged over the compiled table, so a rate can be found before the
 * first download. Fetching fills only the caller's list, and putting the rows into the shared list
 * is a separate call.
 */
#include "assets/register/uDeMinimisRates.h"

#include "platform/net/GatewayTransport.h"
#include "platform/net/HttpClient.h"
#include "platform/registry/UserRegistry.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Rounding.h"

#include <QRegularExpression>
#include <QStringDecoder>

namespace {

TDeMinimisBaseRates GDownloadedDeMinimisRates;

TDateTime DmMonthStart(int AYear, int AMonth) { return EncodeDate(AYear, AMonth, 1); }

// The day count comes from the calendar, so February 2024 ends on the 29th and February 2025 on
// the 28th.
TDateTime DmMonthEnd(int AYear, int AMonth) { return EncodeDate(AYear, AMonth, QDate(AYear, AMonth, 1).daysInMonth()); }

bool DmValidDate(int AYear, int AMonth, int ADay, TDateTime& ADate)
{
    if (!QDate::isValid(AYear, AMonth, ADay))
        return false;
    ADate = EncodeDate(AYear, AMonth, ADay);
    return true;
}

} // namespace

// Times of day are cut off here because Covers compares whole days; an ATo of 0 stays 0 and keeps
// the row open.
TDeMinimisBaseRate TDeMinimisBaseRate::Make(TDateTime AFrom, TDateTime ATo, double ABaseRate)
{
    return {DateOf(AFrom), DateOf(ATo), ABaseRate};
}

double TDeMinimisBaseRate::DiscountRate() const { return RoundTo(BaseRate + 1, -4, TRoundingMode::HalfEven); }

// Both ends belong to the period. The time of ADate is dropped first, so 31.12.2025 15:00 still
// falls in a row ending on 31.12.2025.
bool TDeMinimisBaseRate::Covers(TDateTime ADate) const
{
    const TDateTime day = DateOf(ADate);
    return DateFrom <= day && (DateTo == 0 || day <= DateTo);
}

QString DeMinimisRatesHost()
{
    const QString stored = TUserRegistry::ReadString(QStringLiteral("Rejestry"), QStringLiteral("AdresUOKiK"), QString()).trimmed();
    return stored.isEmpty() ? QStringLiteral("https://uokik.gov.pl") : stored;
}

TDeMinimisBaseRates BuiltInDeMinimisRates()
{
    struct TRow {
        int FromYear, FromMonth, ToYear, ToMonth;
        double Rate;
    };
    // The periods adjoin without gaps from January 2018 on, and a ToYear of 0 marks the open one.
    // When a newer period is added on top, give the former open row its last month.
    static constexpr TRow rows[] = {
        {2026, 1, 0, 0, 4.30},     {2025, 9, 2025, 12, 4.78}, {2025, 1, 2025, 8, 5.73},  {2024, 1, 2024, 12, 5.68},
        {2023, 11, 2023, 12, 6.35}, {2023, 1, 2023, 10, 7.62}, {2022, 9, 2022, 12, 7.17}, {2022, 7, 2022, 8, 5.81},
        {2022, 6, 2022, 6, 4.88},  {2022, 5, 2022, 5, 4.06},  {2022, 4, 2022, 4, 3.42},  {2022, 3, 2022, 3, 2.85},
        {2022, 2, 2022, 2, 2.04},  {2022, 1, 2022, 1, 1.21},  {2021, 12, 2021, 12, 0.53}, {2021, 11, 2021, 11, 0.24},
        {2021, 10, 2021, 10, 0.18}, {2021, 3, 2021, 9, 0.15},  {2021, 2, 2021, 2, 0.19},  {2021, 1, 2021, 1, 0.23},
        {2020, 10, 2020, 12, 0.29}, {2020, 9, 2020, 9, 0.44},  {2020, 8, 2020, 8, 0.61},  {2020, 7, 2020, 7, 0.98},
        {2020, 6, 2020, 6, 1.35},  {2020, 1, 2020, 5, 1.84},  {2019, 1, 2019, 12, 1.87}, {2018, 1, 2018, 12, 1.85},
    };
    TDeMinimisBaseRates r;
    r.reserve(std::size(rows));
    for (const TRow& row : rows)
        r.append(TDeMinimisBaseRate::Make(DmMonthStart(row.FromYear, row.FromMonth),
                                          row.ToYear == 0 ? 0 : DmMonthEnd(row.ToYear, row.ToMonth), row.Rate));
    return r;
}

TDeMinimisBaseRates ParseDeMinimisRates(const QString& AText)
{
    // The dash is required and the end date optional: "1.01.2026 -" reads as an open period.
    // Headings fail the pattern and are skipped.
    static const QRegularExpression period(
        QStringLiteral("^\\s*(\\d{1,2})\\.(\\d{1,2})\\.(\\d{4})\\s*-\\s*(?:(\\d{1,2})\\.(\\d{1,2})\\.(\\d{4}))?\\s*$"));
    static const QRegularExpression rate(QStringLiteral("^\\s*(\\d+(?:[.,]\\d+)?)\\s*%?\\s*$"));
    TDeMinimisBaseRates r;
    for (const QStringView line : QStringView(AText).split(QRegularExpression(QStringLiteral("\r\n|\r|\n")))) {
        const QList<QStringView> fields = line.split(u';');
        if (fields.size() < 2)
            continue;
        const QRegularExpressionMatch p = period.match(fields[0].toString());
        const QRegularExpressionMatch v = rate.match(fields[1].toString());
        if (!p.hasMatch() || !v.hasMatch())
            continue;
        TDateTime from = 0, to = 0;
        if (!DmValidDate(p.capturedView(3).toInt(), p.capturedView(2).toInt(), p.capturedView(1).toInt(), from))
            continue;
        // Without an end date, to stays 0 and the row is open. An impossible end date drops the
        // whole line, as keeping it would turn a closed period into an open one.
        if (p.hasCaptured(4) && !DmValidDate(p.capturedView(6).toInt(), p.capturedView(5).toInt(), p.capturedView(4).toInt(), to))
            continue;
        bool ok = false;
        const double value = v.captured(1).replace(u',', u'.').toDouble(&ok);
        if (!ok || value < 0 || value > 50)
            continue;
        r.append(TDeMinimisBaseRate::Make(from, to, value));
    }
    return r;
}

TDeMinimisBaseRates MergeDeMinimisRates(const TDeMinimisBaseRates& ADownloaded, const TDeMinimisBaseRates& ABuiltIn)
{
    if (ADownloaded.isEmpty())
        return ABuiltIn;
    // From the oldest downloaded day on, only downloaded rows count. If they start on 1.06.2020,
    // the built-in row of January to May 2020 is appended and the built-in June row is left out.
    TDateTime earliest = ADownloaded.front().DateFrom;
    for (const TDeMinimisBaseRate& row : ADownloaded)
        earliest = std::min(earliest, row.DateFrom);
    TDeMinimisBaseRates r = ADownloaded;
    for (const TDeMinimisBaseRate& row : ABuiltIn)
        if (row.DateFrom < earliest)
            r.append(row);
    return r;
}

TDeMinimisBaseRates CurrentDeMinimisRates() { return MergeDeMinimisRates(GDownloadedDeMinimisRates, BuiltInDeMinimisRates()); }

void SetDownloadedDeMinimisRates(const TDeMinimisBaseRates& ARates) { GDownloadedDeMinimisRates = ARates; }

TDeMinimisBaseRates DownloadedDeMinimisRates() { return GDownloadedDeMinimisRates; }

double DeMinimisDiscountRateAt(const TDeMinimisBaseRates& ARates, TDateTime ADate)
{
    if (ADate <= 0)
        return 0;
    const TDeMinimisBaseRate* best = nullptr;
    // The order of the rows does not matter: where two periods overlap, the one that began later
    // wins.
    for (const TDeMinimisBaseRate& row : ARates)
        if (row.Covers(ADate) && (!best || row.DateFrom > best->DateFrom))
            best = &row;
    return best ? best->DiscountRate() : 0;
}

bool FetchDeMinimisRates(TDeMinimisBaseRates& ARates, QString& AError)
{
    ARates.clear();
    AError.clear();
    const QUrl url(DeMinimisRatesHost() + DeMinimisRatesPath);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty()
        || (scheme != QStringLiteral("https") && !(scheme == QStringLiteral("http") && IsGatewayLoopbackHost(url.host())))) {
        AError = Format(QStringLiteral("Nieprawidłowy adres serwera UOKiK: %s."), url.toString());
        return false;
    }
    THttpRequest request;
    request.Url = url;
    request.ConnectTimeoutMs = 10000;
    request.ResponseTimeoutMs = 10000;
    request.UserAgent = "QEV Software";
    request.MaxReplySize = 1 << 20;
    THttpResponse response;
    try {
        response = THttpClient::Send(request);
    } catch (const ENetError& e) {
        AError = QStringLiteral("Nie można pobrać stóp bazowych z UOKiK - sprawdź połączenie z internetem. ") + e.Message();
        return false;
    }
    // A redirect is not followed: the rates come from the configured server or not at all.
    if (response.Status != 200) {
        AError = Format(QStringLiteral("Serwer UOKiK zwrócił błąd %d (%s)."), response.Status,
                        QString::fromLatin1(response.ReasonPhrase).trimmed());
        return false;
    }
    // If the decoder is unavailable, Latin-1 serves as well: the digits, dots, commas and
    // semicolons the parser needs have the same codes in both.
    QStringDecoder decoder("windows-1250");
    const TDeMinimisBaseRates rows = ParseDeMinimisRates(decoder.isValid() ? decoder.decode(response.Body) : QString::fromLatin1(response.Body));
    // A reply with status 200 may still be some other page; with no readable row it counts as a
    // failure and ARates stays empty.
    if (rows.isEmpty()) {
        AError = QStringLiteral("Plik stóp UOKiK ma nieznany układ - stopa z tabeli programu.");
        return false;
    }
    ARates = rows;
    return true;
}

bool UpdateDeMinimisRates(TDeMinimisBaseRates& ARates, QString& AError)
{
    TDeMinimisBaseRates rows;
    if (!FetchDeMinimisRates(rows, AError)) {
        ARates.clear();
        return false;
    }
    // Must come before CurrentDeMinimisRates, which merges from the shared list.
    SetDownloadedDeMinimisRates(rows);
    ARates = CurrentDeMinimisRates();
    return true;
}
