#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"

#include <QMutex>
#include <QMutexLocker>
#include <algorithm>
#include <cmath>
#include <ctime>

namespace {

// 30 December 1899 as a constant: dates made while other files' globals are initialised (before this file's
// dynamic initialisers ran) must not see an empty epoch.
constinit const QDate kEpoch = QDate::fromJulianDay(2415019);
constexpr qint64 kMsPerDay = 86400000;

QMutex gClockLock;
TNowProvider gNowProvider;

// Splits a TDateTime into the day number and the milliseconds of the day. As on the original
// platform, a negative value keeps its time as a positive fraction of the (negative) day.
void SplitDateTime(TDateTime AValue, qint64& ADay, qint64& AMs)
{
    ADay = static_cast<qint64>(std::trunc(AValue));
    AMs = std::llround(std::fabs(AValue - static_cast<double>(ADay)) * kMsPerDay);
    if (AMs >= kMsPerDay) {
        AMs -= kMsPerDay;
        ADay += AValue < 0 ? -1 : 1;
    }
}

} // namespace

TDateTime EncodeDate(int AYear, int AMonth, int ADay)
{
    const QDate d(AYear, AMonth, ADay);
    if (!d.isValid() || AYear < 1 || AYear > 9999)
        throw EConvertError(QStringLiteral("Nieprawidłowa data: %1-%2-%3.").arg(AYear).arg(AMonth).arg(ADay));
    return DateTimeFromQDate(d);
}

TDateTime EncodeTime(int AHour, int AMinute, int ASecond, int AMilliSecond)
{
    if (AHour < 0 || AHour > 23 || AMinute < 0 || AMinute > 59 || ASecond < 0 || ASecond > 59 || AMilliSecond < 0
        || AMilliSecond > 999)
        throw EConvertError(QStringLiteral("Nieprawidłowy czas: %1:%2:%3.%4.").arg(AHour).arg(AMinute).arg(ASecond).arg(AMilliSecond));
    const qint64 ms = ((AHour * 60LL + AMinute) * 60 + ASecond) * 1000 + AMilliSecond;
    return static_cast<double>(ms) / kMsPerDay;
}

TDateTime EncodeDateTime(int AYear, int AMonth, int ADay, int AHour, int AMinute, int ASecond, int AMilliSecond)
{
    const TDateTime d = EncodeDate(AYear, AMonth, ADay);
    const TDateTime t = EncodeTime(AHour, AMinute, ASecond, AMilliSecond);
    return d >= 0 ? d + t : d - t;
}

void DecodeDate(TDateTime AValue, int& AYear, int& AMonth, int& ADay)
{
    // One calendar conversion for the three parts (each of year(), month() and day() makes its own).
    const QDate d = ToQDate(AValue);
    if (!d.isValid()) {
        AYear = AMonth = ADay = 0;
        return;
    }
    d.getDate(&AYear, &AMonth, &ADay);
}

void DecodeTime(TDateTime AValue, int& AHour, int& AMinute, int& ASecond, int& AMilliSecond)
{
    qint64 day, ms;
    SplitDateTime(AValue, day, ms);
    AHour = static_cast<int>(ms / 3600000);
    AMinute = static_cast<int>(ms / 60000 % 60);
    ASecond = static_cast<int>(ms / 1000 % 60);
    AMilliSecond = static_cast<int>(ms % 1000);
}

TDateTime DateOf(TDateTime AValue)
{
    qint64 day, ms;
    SplitDateTime(AValue, day, ms);
    return static_cast<double>(day);
}

TDateTime TimeOf(TDateTime AValue)
{
    qint64 day, ms;
    SplitDateTime(AValue, day, ms);
    return static_cast<double>(ms) / kMsPerDay;
}

TDateTime DateTimeFromQDate(const QDate& ADate)
{
    return static_cast<double>(kEpoch.daysTo(ADate));
}

TDateTime DateTimeFromQDateTime(const QDateTime& AValue)
{
    const QDate d = AValue.date();
    const QTime t = AValue.time();
    const TDateTime day = DateTimeFromQDate(d);
    const double frac = static_cast<double>(t.msecsSinceStartOfDay()) / kMsPerDay;
    return day >= 0 ? day + frac : day - frac;
}

QDate ToQDate(TDateTime AValue)
{
    qint64 day, ms;
    SplitDateTime(AValue, day, ms);
    return kEpoch.addDays(day);
}

QDateTime ToQDateTime(TDateTime AValue)
{
    qint64 day, ms;
    SplitDateTime(AValue, day, ms);
    return QDateTime(kEpoch.addDays(day), QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms)));
}

QDateTime NowQDateTime()
{
    {
        QMutexLocker lock(&gClockLock);
        if (gNowProvider)
            return gNowProvider();
    }
    return QDateTime::currentDateTime();
}

TDateTime Now()
{
    {
        QMutexLocker lock(&gClockLock);
        if (gNowProvider)
            return DateTimeFromQDateTime(gNowProvider());
    }
    // The local time from the C library, which reads the time-zone rules once: QDateTime::currentDateTime
    // looks at the time-zone file at every call, and a batch stamping each row it writes paid for it per row.
    timespec ts{};
    tm local{};
    if (clock_gettime(CLOCK_REALTIME, &ts) != 0 || !localtime_r(&ts.tv_sec, &local))
        return DateTimeFromQDateTime(QDateTime::currentDateTime());
    const QDate day(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
    const qint64 ms = ((local.tm_hour * 60LL + local.tm_min) * 60 + std::min(local.tm_sec, 59)) * 1000 + ts.tv_nsec / 1000000;
    const TDateTime whole = DateTimeFromQDate(day);
    const double frac = static_cast<double>(ms) / kMsPerDay;
    return whole >= 0 ? whole + frac : whole - frac;
}

TDateTime Date()
{
    return DateOf(Now());
}

void SetNowProvider(TNowProvider AProvider)
{
    QMutexLocker lock(&gClockLock);
    gNowProvider = std::move(AProvider);
}

QString DateTimeToDbText(TDateTime AValue)
{
    // Date and time formatted apart: a wall-clock time skipped by a DST change must not move.
    qint64 day, ms;
    SplitDateTime(AValue, day, ms);
    const QDate date = kEpoch.addDays(day);
    int y = 0, m = 0, d = 0;
    date.getDate(&y, &m, &d);
    if (!date.isValid() || y < 0 || y > 9999)
        return date.toString(QStringLiteral("yyyy-MM-dd")) + u' '
            + QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms)).toString(QStringLiteral("HH:mm:ss.zzz"));
    // Written digit by digit: the calendar's formatter costs more than the row it is written for.
    char16_t text[23];
    const auto put = [&text](int AAt, int AValue, int ADigits) {
        for (int i = ADigits - 1; i >= 0; --i, AValue /= 10)
            text[AAt + i] = static_cast<char16_t>(u'0' + AValue % 10);
    };
    put(0, y, 4);
    text[4] = u'-';
    put(5, m, 2);
    text[7] = u'-';
    put(8, d, 2);
    text[10] = u' ';
    const int t = static_cast<int>(ms);
    put(11, t / 3600000, 2);
    text[13] = u':';
    put(14, t / 60000 % 60, 2);
    text[16] = u':';
    put(17, t / 1000 % 60, 2);
    text[19] = u'.';
    put(20, t % 1000, 3);
    return QString(reinterpret_cast<const QChar*>(text), 23);
}

namespace {

// The stored form "yyyy-mm-dd[ hh:nn[:ss[.zzz]]]" read digit by digit. QDateTime's parser builds a local
// time for every value, which costs a look at the time-zone file each time: a report of a million dates
// spent most of its time there. AAt gives the character (as a code) at an index below AN.
template <typename TAt>
bool TryCanonicalDbChars(qsizetype n, const TAt& AAt, TDateTime& AValue)
{
    if (n != 10 && n != 16 && n != 19 && n != 23)
        return false;
    const auto number = [&](qsizetype AFrom, qsizetype ACount, int& AResult) {
        AResult = 0;
        for (qsizetype i = AFrom; i < AFrom + ACount; ++i) {
            const char16_t c = AAt(i);
            if (c < u'0' || c > u'9')
                return false;
            AResult = AResult * 10 + (c - u'0');
        }
        return true;
    };
    int y, m, d, hh = 0, mm = 0, ss = 0, zzz = 0;
    if (!number(0, 4, y) || AAt(4) != u'-' || !number(5, 2, m) || AAt(7) != u'-' || !number(8, 2, d))
        return false;
    if (n >= 16 && (AAt(10) != u' ' || !number(11, 2, hh) || AAt(13) != u':' || !number(14, 2, mm)))
        return false;
    if (n >= 19 && (AAt(16) != u':' || !number(17, 2, ss)))
        return false;
    if (n == 23 && (AAt(19) != u'.' || !number(20, 3, zzz)))
        return false;
    const QDate date(y, m, d);
    if (y < 1 || !date.isValid() || hh > 23 || mm > 59 || ss > 59)
        return false;
    const TDateTime day = DateTimeFromQDate(date);
    const double frac = static_cast<double>(((hh * 60LL + mm) * 60 + ss) * 1000 + zzz) / kMsPerDay;
    AValue = day >= 0 ? day + frac : day - frac;
    return true;
}

bool TryCanonicalDbText(const QString& AText, TDateTime& AValue)
{
    return TryCanonicalDbChars(AText.size(), [&AText](qsizetype i) { return AText.at(i).unicode(); }, AValue);
}

} // namespace

bool TryDbTextToDateTime(const QString& AText, TDateTime& AValue)
{
    QString t = AText.trimmed();
    t.replace(u'T', u' ');
    static const char* const formats[] = {"yyyy-MM-dd HH:mm:ss.zzz", "yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm",
                                          "yyyy-MM-dd"};
    // SQL Server returns up to seven fraction digits; keep milliseconds.
    const int dot = t.indexOf(u'.');
    if (dot > 0 && t.size() - dot - 1 > 3)
        t.truncate(dot + 4);
    else if (dot > 0 && t.size() - dot - 1 < 3)
        t = t.leftJustified(dot + 4, u'0');
    if (TryCanonicalDbText(t, AValue))
        return true;
    for (const char* f : formats) {
        QDateTime dt = QDateTime::fromString(t, QLatin1String(f));
        dt.setTimeSpec(Qt::UTC); // wall-clock value, no DST shift
        if (dt.isValid() && dt.toString(QLatin1String(f)) == t) {
            AValue = DateTimeFromQDateTime(dt);
            return true;
        }
        if (QLatin1String(f) == QLatin1String("yyyy-MM-dd")) {
            const QDate d = QDate::fromString(t, QLatin1String(f));
            if (d.isValid()) {
                AValue = DateTimeFromQDate(d);
                return true;
            }
        }
    }
    return false;
}

bool TryCanonicalDbBytes(QByteArrayView AText, TDateTime& AValue)
{
    return TryCanonicalDbChars(
        AText.size(), [&AText](qsizetype i) { return static_cast<char16_t>(static_cast<unsigned char>(AText[i])); }, AValue);
}

TDateTime DbTextToDateTime(const QString& AText)
{
    TDateTime v = 0;
    if (!TryDbTextToDateTime(AText, v))
        throw EConvertError(QStringLiteral("„%1” nie jest prawidłową datą.").arg(AText));
    return v;
}
