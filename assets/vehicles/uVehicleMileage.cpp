/*
 * Checks a vehicle's trips against its odometer readings and turns both into messages and a
 * printable log, working on lists handed in and keeping no state. Dates are cut to whole days and
 * distances counted in tenths of a kilometre before they are compared, so neither the time of day
 * nor binary fractions decide a result. CheckMileageMonth narrows the check to one month and hands
 * over to CheckMileageLog, which BuildMileagePrint also runs to add its findings to the notes.
 */
#include "assets/vehicles/uVehicleMileage.h"

#include "platform/rtl/Format.h"

#include <QDate>
#include <algorithm>
#include <cmath>

namespace {

// The bound itself is still accepted: 10000 km passes, 10000.1 km is refused.
constexpr double MileageMaxTripKilometers = 10000;

// The whole part of a TDateTime is the day and the fraction the time, so 45000.75 becomes 45000.
// Day comparisons need whole days on both sides.
TDateTime MileageDay(TDateTime ADate)
{
    return std::floor(ADate);
}

// Kilometres in whole tenths, as the store keeps them, so that sums compare without binary noise.
long long MileageTenths(double AKilometers)
{
    // Rounds to the nearest tenth: 12.34 km gives 123, 12.36 km gives 124.
    return std::llround(AKilometers * 10);
}

TDateTime MileageMonthFirst(TDateTime ADay)
{
    int y = 0, m = 0, d = 0;
    DecodeDate(ADay, y, m, d);
    return EncodeDate(y, m, 1);
}

// Goes to the first of the next month and back one day, so leap years are covered: 1 February 2024
// gives 29 February. The argument must be the first of a month, or the result is not a month's
// end.
TDateTime MileageMonthLast(TDateTime AMonthFirst)
{
    const QDate first = ToQDate(AMonthFirst);
    return DateTimeFromQDate(first.addMonths(1).addDays(-1));
}

TDateTime MileageNextMonth(TDateTime AMonthFirst)
{
    return DateTimeFromQDate(ToQDate(AMonthFirst).addMonths(1));
}

void MileageYearMonth(TDateTime ADay, int& AYear, int& AMonth)
{
    int d = 0;
    DecodeDate(ADay, AYear, AMonth, d);
}

} // namespace

// The order of the enum members fixes the stored codes: okStart 1, okPeriodEnd 2, okFinish 3.
// Reordering them would change the meaning of stored rows, and OdometerKindFromDb spells out 1 and
// 3 on its own.
int OdometerKindToDb(TOdometerKind AKind)
{
    return static_cast<int>(AKind) + 1;
}

TOdometerKind OdometerKindFromDb(int ACode)
{
    if (ACode == 1)
        return TOdometerKind::okStart;
    if (ACode == 3)
        return TOdometerKind::okFinish;
    return TOdometerKind::okPeriodEnd;
}

QString OdometerKindText(TOdometerKind AKind)
{
    switch (AKind) {
    case TOdometerKind::okStart:
        return QString::fromUtf8("rozpoczęcie ewidencji");
    case TOdometerKind::okPeriodEnd:
        return QStringLiteral("koniec okresu rozliczeniowego");
    case TOdometerKind::okFinish:
        return QString::fromUtf8("zakończenie ewidencji");
    }
    return {};
}

// The first failed check ends the validation, so one message is returned at a time. A text of
// white space alone counts as missing.
QString ValidateMileageTrip(const TMileageTrip& ATrip)
{
    if (ATrip.VehicleId <= 0)
        return QStringLiteral("Wybierz pojazd.");
    if (ATrip.TripDate == 0)
        return QString::fromUtf8("Podaj datę wyjazdu.");
    if (ATrip.Purpose.trimmed().isEmpty())
        return QStringLiteral("Podaj cel wyjazdu.");
    if (ATrip.RouteFrom.trimmed().isEmpty() || ATrip.RouteTo.trimmed().isEmpty())
        return QString::fromUtf8("Podaj trasę wyjazdu (skąd i dokąd).");
    if (ATrip.Kilometers <= 0)
        return QString::fromUtf8("Podaj liczbę przejechanych kilometrów.");
    if (ATrip.Kilometers > MileageMaxTripKilometers)
        return QString::fromUtf8("Liczba kilometrów jednego wyjazdu jest za duża.");
    if (ATrip.Driver.trimmed().isEmpty())
        return QString::fromUtf8("Podaj imię i nazwisko kierującego pojazdem.");
    return {};
}

QString ValidateOdometerReading(const TOdometerReading& AReading)
{
    if (AReading.VehicleId <= 0)
        return QStringLiteral("Wybierz pojazd.");
    if (AReading.ReadingDate == 0)
        return QString::fromUtf8("Podaj dzień stanu licznika.");
    // Zero is a valid reading, while a trip of zero kilometres is refused.
    if (AReading.Reading < 0)
        return QString::fromUtf8("Stan licznika nie może być ujemny.");
    return {};
}

QString MileageTripRoute(const TMileageTrip& ATrip)
{
    return ATrip.RouteFrom.trimmed() + QStringLiteral(" - ") + ATrip.RouteTo.trimmed();
}

int MileageTripCount(const TMileageTrips& ATrips)
{
    return static_cast<int>(ATrips.size());
}

void AddMileageTrip(TMileageTrips& ATrips, const TMileageTrip& ATrip)
{
    ATrips.append(ATrip);
}

void AddOdometerReading(TOdometerReadings& AReadings, const TOdometerReading& AReading)
{
    AReadings.append(AReading);
}

double SumTripKilometers(const TMileageTrips& ATrips, TDateTime AFirstDay, TDateTime ALastDay)
{
    const TDateTime first = MileageDay(AFirstDay);
    const TDateTime last = MileageDay(ALastDay);
    // Each trip is rounded before it is added: 0.1 and 0.2 km give 3 tenths and so 0.3, where a
    // sum of doubles would be slightly off.
    long long tenths = 0;
    for (const TMileageTrip& t : ATrips) {
        const TDateTime day = MileageDay(t.TripDate);
        if (day >= first && day <= last)
            tenths += MileageTenths(t.Kilometers);
    }
    return static_cast<double>(tenths) / 10;
}

// Takes the first start reading in list order. Without one AReading stays untouched, so the result
// must be tested before it is used.
bool FindStartReading(const TOdometerReadings& AReadings, TOdometerReading& AReading)
{
    for (const TOdometerReading& r : AReadings)
        if (r.Kind == TOdometerKind::okStart) {
            AReading = r;
            return true;
        }
    return false;
}

// The kind plays no part: a start or finish reading taken on the last day of a month also serves
// as that month's closing reading.
bool FindReadingOnDay(const TOdometerReadings& AReadings, TDateTime ADay, TOdometerReading& AReading)
{
    const TDateTime day = MileageDay(ADay);
    for (const TOdometerReading& r : AReadings)
        if (MileageDay(r.ReadingDate) == day) {
            AReading = r;
            return true;
        }
    return false;
}

QString FormatKilometers(double AKilometers)
{
    return FormatFloat(QStringLiteral("#,##0.#"), AKilometers);
}

// Reports a missing start reading, then months without a closing reading, then neighbouring
// readings that disagree with the trips. ATrips must reach back to the day after the last reading
// before AFirstDay, since the first pair may begin before the period and its earlier trips would
// otherwise seem to be missing.
QStringList CheckMileageLog(const TMileageTrips& ATrips, const TOdometerReadings& AReadings, TDateTime AFirstDay,
                            TDateTime ALastDay)
{
    QStringList messages;
    const TDateTime first = MileageDay(AFirstDay);
    const TDateTime last = MileageDay(ALastDay);
    TOdometerReading start;
    const bool hasStart = FindStartReading(AReadings, start);
    if (!hasStart)
        messages << QString::fromUtf8("Brak stanu licznika na dzień rozpoczęcia ewidencji.");
    bool hasFinish = false;
    TDateTime finishDay = 0;
    // There is no break, so of several finish readings the last in the list sets the day.
    for (const TOdometerReading& r : AReadings)
        if (r.Kind == TOdometerKind::okFinish) {
            hasFinish = true;
            finishDay = MileageDay(r.ReadingDate);
        }

    for (TDateTime month = MileageMonthFirst(first); month <= last; month = MileageNextMonth(month)) {
        const TDateTime monthLast = MileageMonthLast(month);
        // A month that ended before the log began needs no reading. With a start on 31 March,
        // March is still checked, and the start reading itself satisfies the search.
        if (hasStart && monthLast < MileageDay(start.ReadingDate))
            continue;
        // The finish reading closes its own month and the later ones: after a finish on 10 May,
        // May and June are skipped, while April still needs its reading.
        if (hasFinish && finishDay <= monthLast)
            continue;
        // A month cut short by the period needs no closing reading yet: a period up to 15 June
        // leaves June out.
        if (monthLast > last)
            continue;
        TOdometerReading onDay;
        if (!FindReadingOnDay(AReadings, monthLast, onDay)) {
            int y = 0, m = 0;
            MileageYearMonth(month, y, m);
            messages << Format(QStringLiteral("Brak stanu licznika na koniec okresu %.2d.%d."), m, y);
        }
    }

    // The pairs below must be neighbours in time, whatever order the list came in. Readings of the
    // same day keep their list order.
    TOdometerReadings sorted = AReadings;
    std::stable_sort(sorted.begin(), sorted.end(), [](const TOdometerReading& A, const TOdometerReading& B) {
        return MileageDay(A.ReadingDate) < MileageDay(B.ReadingDate);
    });
    for (qsizetype i = 1; i < sorted.size(); ++i) {
        const TOdometerReading& earlier = sorted[i - 1];
        const TOdometerReading& later = sorted[i];
        const TDateTime earlierDay = MileageDay(earlier.ReadingDate);
        const TDateTime laterDay = MileageDay(later.ReadingDate);
        // The later reading decides whether a pair belongs to the period; the earlier one may lie
        // before it.
        if (laterDay < first || laterDay > last)
            continue;
        const long long difference = MileageTenths(later.Reading) - MileageTenths(earlier.Reading);
        // A reading is taken at the end of its day, so trips of the earlier day are already in it
        // and counting starts a day later. Two readings of one day give an empty range and zero
        // kilometres.
        const long long entries = MileageTenths(SumTripKilometers(ATrips, earlierDay + 1, laterDay));
        // A falling reading gets its own message instead of the comparison with the trips.
        // Otherwise a gap of 5 tenths is tolerated: from 1000 to 1120.5 with 120 km of trips
        // passes, to 1120.6 is reported.
        if (difference < 0) {
            messages << Format(QString::fromUtf8("Stan licznika %s z %s jest mniejszy niż poprzedni."), FormatKilometers(later.Reading),
                               PrintDate(laterDay));
        } else if (std::llabs(difference - entries) > 5) {
            messages << Format(QString::fromUtf8("Od %s do %s licznik wskazuje %s km, a wpisy - %s km (każde wykorzystanie pojazdu musi "
                                                 "być wpisane)."),
                               PrintDate(earlierDay), PrintDate(laterDay), FormatKilometers(static_cast<double>(difference) / 10),
                               FormatKilometers(static_cast<double>(entries) / 10));
        }
    }
    return messages;
}

QStringList CheckMileageMonth(const TMileageTrips& ATrips, const TOdometerReadings& AReadings, int AYear, int AMonth)
{
    const TDateTime first = EncodeDate(AYear, AMonth, 1);
    const TDateTime last = MileageMonthLast(first);
    const bool anyReading = std::any_of(AReadings.begin(), AReadings.end(), [&](const TOdometerReading& r) {
        const TDateTime day = MileageDay(r.ReadingDate);
        return day >= first && day <= last;
    });
    // A reading alone is enough for the full check; a month with neither kilometres nor a reading
    // gets the single message below.
    if (SumTripKilometers(ATrips, first, last) > 0 || anyReading)
        return CheckMileageLog(ATrips, AReadings, first, last);
    return {Format(QString::fromUtf8("Brak wpisów ewidencji przebiegu w %.2d.%d."), AMonth, AYear)};
}

// Within a month the rows keep the order of ATrips, so the caller's order is the printed one.
TPrintDocument BuildMileagePrint(const TVehicle& AVehicle, const QString& ACompanyShortName, TDateTime AFirstDay,
                                 TDateTime ALastDay, const TMileageTrips& ATrips, const TOdometerReadings& AReadings)
{
    const TDateTime first = MileageDay(AFirstDay);
    const TDateTime last = MileageDay(ALastDay);
    TPrintDocument doc = TPrintDocument::Make(
        QStringLiteral("Ewidencja przebiegu pojazdu"),
        Format(QStringLiteral("%s - %s, okres %s - %s"), ACompanyShortName, AVehicle.RegistrationNumber, PrintDate(first), PrintDate(last)),
        true);
    TPrintSection section = TPrintSection::Make(QStringLiteral("Wykorzystanie pojazdu"));
    section.AddPair(QStringLiteral("Numer rejestracyjny"), AVehicle.RegistrationNumber);
    section.AddPair(QStringLiteral("Pojazd"), (AVehicle.Make + u' ' + AVehicle.Model).trimmed());
    auto readingText = [](const TOdometerReading& r) {
        return Format(QStringLiteral("%s, stan licznika %s km"), PrintDate(r.ReadingDate), FormatKilometers(r.Reading));
    };
    TOdometerReading start;
    if (FindStartReading(AReadings, start))
        section.AddPair(QString::fromUtf8("Rozpoczęcie ewidencji"), readingText(start));
    for (const TOdometerReading& r : AReadings)
        if (r.Kind == TOdometerKind::okFinish)
            section.AddPair(QString::fromUtf8("Zakończenie ewidencji"), readingText(r));

    // The widths add up to 100, and the rows and totals below supply six cells in this order.
    section.AddColumn(QStringLiteral("Nr"), 6, TPrintAlign::paRight);
    section.AddColumn(QStringLiteral("Data"), 10, TPrintAlign::paCenter);
    section.AddColumn(QStringLiteral("Cel wyjazdu"), 28, TPrintAlign::paLeft);
    section.AddColumn(QString::fromUtf8("Trasa (skąd - dokąd)"), 30, TPrintAlign::paLeft);
    section.AddColumn(QStringLiteral("Km"), 9, TPrintAlign::paRight);
    section.AddColumn(QString::fromUtf8("Kierujący"), 17, TPrintAlign::paLeft);

    long long periodTenths = 0;
    for (TDateTime month = MileageMonthFirst(first); month <= last; month = MileageNextMonth(month)) {
        const TDateTime monthLast = MileageMonthLast(month);
        // Clips the month to the period: 10 March to 20 April gives 10 to 31 March, then 1 to 20
        // April.
        const TDateTime from = std::max(first, month);
        const TDateTime to = std::min(last, monthLast);
        long long monthTenths = 0;
        for (const TMileageTrip& t : ATrips) {
            const TDateTime day = MileageDay(t.TripDate);
            if (day < from || day > to)
                continue;
            section.AddRow({QString::number(t.Number), PrintDate(day), t.Purpose, MileageTripRoute(t), FormatKilometers(t.Kilometers), t.Driver});
            monthTenths += MileageTenths(t.Kilometers);
        }
        int y = 0, m = 0;
        MileageYearMonth(month, y, m);
        TOdometerReading onLastDay;
        // Looks at the calendar end of the month, not the clipped one, so a month cut short by the
        // period can still show its closing reading.
        const QString odometer = FindReadingOnDay(AReadings, monthLast, onLastDay)
            ? Format(QStringLiteral("licznik %s km"), FormatKilometers(onLastDay.Reading))
            : QString();
        // Each month gets its subtotal row, even one without trips, which then shows zero.
        section.AddRow({QString(), QString(), QStringLiteral("Razem ") + PrintMonth(y, m), odometer,
                        FormatKilometers(static_cast<double>(monthTenths) / 10), QString()},
                       true);
        periodTenths += monthTenths;
    }
    section.AddTotal({QString(), QString(), QStringLiteral("Razem w okresie"), QString(), FormatKilometers(static_cast<double>(periodTenths) / 10),
                      QString()});

    QStringList notes{QStringLiteral("Ewidencja prowadzona na podstawie art. 86a ust. 6 i 7 ustawy o VAT.")};
    // Findings are printed as remarks and do not stop the printout.
    for (const QString& message : CheckMileageLog(ATrips, AReadings, first, last))
        notes << QStringLiteral("Uwaga: ") + message;
    notes << QString() << QStringLiteral("Potwierdzam wpisy ewidencji.") << QString() << QString(46, u'.')
          << QStringLiteral("data i podpis podatnika");
    section.Notes = notes.join(QStringLiteral("\r\n"));
    AddPrintSection(doc, section);
    return doc;
}
