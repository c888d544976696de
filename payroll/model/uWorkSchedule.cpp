#include "payroll/model/uWorkSchedule.h"

#include "payroll/model/uPayrollCalendar.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Rounding.h"

#include <QDate>

#include <algorithm>
#include <cmath>

#include <array>
#include <cstddef>

namespace {

struct TWsDayKindRow {
    const char* Code;
    const char* Text;
};

const std::array<TWsDayKindRow, 4> WsDayKinds{{
    {"P", "Praca"},
    {"W5", "Dzień wolny (przeciętnie pięciodniowy tydzień pracy)"},
    {"WN", "Niedziela lub święto - wolne"},
    {"WS", "Dzień wolny za pracę w niedzielę lub święto"},
}};

const TWsDayKindRow& WsDayKindRow(TScheduleDayKind AValue) { return WsDayKinds.at(std::size_t(AValue)); }

} // namespace

int ScheduleDayKindToDb(TScheduleDayKind AValue) { return int(AValue) + 1; }

TScheduleDayKind ScheduleDayKindFromDb(int ACode)
{
    if (ACode < 1 || ACode > int(WsDayKinds.size()))
        throw EPayrollError(Format(QStringLiteral("Nieznany rodzaj dnia harmonogramu: %d."), ACode));
    return TScheduleDayKind(ACode - 1);
}

QString ScheduleDayKindCode(TScheduleDayKind AValue) { return QString::fromUtf8(WsDayKindRow(AValue).Code); }
QString ScheduleDayKindText(TScheduleDayKind AValue) { return QString::fromUtf8(WsDayKindRow(AValue).Text); }
bool ScheduleDayKindIsWork(TScheduleDayKind AValue) { return AValue == TScheduleDayKind::sdkWork; }

namespace {

const char* const WsRomanMonths[12] = {"I", "II", "III", "IV", "V", "VI", "VII", "VIII", "IX", "X", "XI", "XII"};

TDateTime WsDateOfDay(std::int64_t ADayNumber) { return TDateTime(ADayNumber); }

bool WsIsSundayOrHolidayDay(std::int64_t ADayNumber) { return IsSundayOrHoliday(WsDateOfDay(ADayNumber)); }

} // namespace

std::int64_t ScheduleDayNumber(TDateTime ADate) { return std::int64_t(std::floor(ADate)); }

std::int64_t TScheduleDay::StartStamp() const { return ScheduleDayNumber(Date) * 1440 + StartMinute; }

Currency TScheduleDay::Hours() const { return Currency::MulDiv(Currency::FromInt(Minutes), 1, 60, TRoundingMode::HalfEven); }

QString TScheduleDay::Text() const
{
    if (Kind == TScheduleDayKind::sdkWork)
        return QStringLiteral("%1-%2 (%3)").arg(TimeOfDayText(StartMinute), TimeOfDayText((StartMinute + Minutes) % 1440),
                                               DurationText(Minutes));
    return ScheduleDayKindCode(Kind) + QStringLiteral(" - ") + ScheduleDayKindText(Kind);
}

int TScheduleDay::SundayMinutesOn(std::int64_t ADayNumber) const
{
    if (Minutes < 1)
        return 0;
    return int(OverlapMinutes(StartStamp(), EndStamp(), ADayNumber * 1440 + 360, ADayNumber * 1440 + 1800));
}

TScheduleDay NewWorkDay(qint32 APersonId, TDateTime ADate, int AStartMinute, int AMinutes)
{
    TScheduleDay d;
    d.PersonId = APersonId;
    d.Date = ADate;
    d.Kind = TScheduleDayKind::sdkWork;
    d.StartMinute = AStartMinute;
    d.Minutes = AMinutes;
    return d;
}

TScheduleDay NewFreeDay(qint32 APersonId, TDateTime ADate, TScheduleDayKind AKind)
{
    TScheduleDay d;
    d.PersonId = APersonId;
    d.Date = ADate;
    d.Kind = AKind;
    return d;
}

QString TimeOfDayText(int AMinute)
{
    int m = AMinute % 1440;
    if (m < 0)
        m += 1440;
    return QStringLiteral("%1:%2").arg(m / 60).arg(m % 60, 2, 10, QLatin1Char('0'));
}

QString DurationText(int AMinutes)
{
    if (AMinutes % 60 == 0)
        return QStringLiteral("%1 godz.").arg(AMinutes / 60);
    if (AMinutes < 60)
        return QStringLiteral("%1 min").arg(AMinutes);
    return QStringLiteral("%1 godz. %2 min").arg(AMinutes / 60).arg(AMinutes % 60);
}

TScheduleSettings DefaultScheduleSettings() { return {}; }

TSettlementPeriod TSettlementPeriod::Containing(TDateTime ADate, int AMonths)
{
    const int months = AMonths < 1 || AMonths > 4 ? 1 : AMonths;
    int year = 0, month = 0, day = 0;
    DecodeDate(ADate, year, month, day);
    const int first = months * ((month - 1) / months) + 1;
    const int last = std::min(first + months - 1, 12);
    TSettlementPeriod p;
    p.DateFrom = EncodeDate(year, first, 1);
    p.DateTo = EncodeDate(year, last, QDate(year, last, 1).daysInMonth());
    return p;
}

bool TSettlementPeriod::Contains(TDateTime ADate) const
{
    const std::int64_t d = ScheduleDayNumber(ADate);
    return ScheduleDayNumber(DateFrom) <= d && d <= ScheduleDayNumber(DateTo);
}

int TSettlementPeriod::Months() const
{
    int y1 = 0, m1 = 0, d1 = 0, y2 = 0, m2 = 0, d2 = 0;
    DecodeDate(DateFrom, y1, m1, d1);
    DecodeDate(DateTo, y2, m2, d2);
    return (y2 - y1) * 12 + m2 - m1 + 1;
}

QString TSettlementPeriod::Text() const
{
    int y1 = 0, m1 = 0, d1 = 0, y2 = 0, m2 = 0, d2 = 0;
    DecodeDate(DateFrom, y1, m1, d1);
    DecodeDate(DateTo, y2, m2, d2);
    const QString from = QString::fromLatin1(WsRomanMonths[m1 - 1]);
    if (y1 == y2 && m1 == m2)
        return QStringLiteral("%1 %2").arg(from).arg(y1);
    return QStringLiteral("%1-%2 %3").arg(from, QString::fromLatin1(WsRomanMonths[m2 - 1])).arg(y1);
}

TSettlementPeriod PeriodFor(const TSettlementPeriod& APeriod, int AMonths, TDateTime ADate)
{
    return APeriod.Contains(ADate) ? APeriod : TSettlementPeriod::Containing(ADate, AMonths);
}

bool ClipToEmployment(const TSettlementPeriod& APeriod, TDateTime AEmploymentFirst, TDateTime AEmploymentLast,
                      TDateTime& AFirst, TDateTime& ALast)
{
    AFirst = APeriod.DateFrom;
    if (AEmploymentFirst > 0 && AEmploymentFirst > AFirst)
        AFirst = AEmploymentFirst;
    ALast = APeriod.DateTo;
    if (AEmploymentLast > 0 && AEmploymentLast < ALast)
        ALast = AEmploymentLast;
    return ScheduleDayNumber(AFirst) <= ScheduleDayNumber(ALast);
}

QString TScheduleLimits::Text() const
{
    QStringList parts;
    if (NoNight)
        parts << QStringLiteral("bez pracy w porze nocnej");
    if (MaxDayMinutes > 0)
        parts << QStringLiteral("zmiany najwyżej ") + DurationText(MaxDayMinutes);
    return parts.join(QStringLiteral(", "));
}

int NormMinutes(TDateTime AFirst, TDateTime ALast, int ANumerator, int ADenominator)
{
    if (ANumerator <= 0 || ADenominator <= 0 || ScheduleDayNumber(ALast) < ScheduleDayNumber(AFirst))
        return 0;
    return int(RoundTo(double(NormHoursBetween(AFirst, ALast)) * 60.0 * ANumerator / ADenominator, 0));
}

int NormMinutesForDailyNorm(TDateTime AFirst, TDateTime ALast, int ANumerator, int ADenominator, int ADailyNormMinutes)
{
    if (ADailyNormMinutes < 1 || ADailyNormMinutes == 480)
        return NormMinutes(AFirst, ALast, ANumerator, ADenominator);
    if (ANumerator <= 0 || ADenominator <= 0 || ScheduleDayNumber(ALast) < ScheduleDayNumber(AFirst))
        return 0;
    return int(RoundTo(double(NormHoursBetween(AFirst, ALast)) / 8.0 * ADailyNormMinutes * ANumerator / ADenominator, 0));
}

std::int64_t OverlapMinutes(std::int64_t AStart1, std::int64_t AEnd1, std::int64_t AStart2, std::int64_t AEnd2)
{
    const std::int64_t overlap = std::min(AEnd1, AEnd2) - std::max(AStart1, AStart2);
    return overlap > 0 ? overlap : 0;
}

int NightMinutes(TDateTime ADate, int AStartMinute, int AMinutes, int ANightStart)
{
    if (AMinutes < 1)
        return 0;
    const std::int64_t s = ScheduleDayNumber(ADate) * 1440 + AStartMinute;
    const std::int64_t e = s + AMinutes;
    std::int64_t total = 0;
    for (std::int64_t d = ScheduleDayNumber(ADate) - 1; d * 1440 + ANightStart < e; ++d)
        total += OverlapMinutes(s, e, d * 1440 + ANightStart, d * 1440 + ANightStart + 480);
    return int(total);
}

bool IsSundayOrHoliday(TDateTime ADate)
{
    return QDate(ToQDate(DateOf(ADate))).dayOfWeek() == Qt::Sunday || IsPublicHoliday(ADate);
}

int SundayHolidayMinutes(TDateTime ADate, int AStartMinute, int AMinutes)
{
    if (AMinutes < 1)
        return 0;
    const TScheduleDay shift = NewWorkDay(0, ADate, AStartMinute, AMinutes);
    const std::int64_t e = shift.EndStamp();
    int total = 0;
    for (std::int64_t c = ScheduleDayNumber(ADate) - 1; c * 1440 + 360 < e; ++c)
        if (WsIsSundayOrHolidayDay(c))
            total += shift.SundayMinutesOn(c);
    return total;
}

TScheduleDayKind FreeDayKindFor(TDateTime ADate)
{
    return IsSundayOrHoliday(ADate) ? TScheduleDayKind::sdkSundayHoliday : TScheduleDayKind::sdkFree;
}
