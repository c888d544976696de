// The mileage log's records, checks and printout, computed without a database.

#include "assets/vehicles/uVehicleMileage.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// EncodeDate gives midnight of the day, so the tests add a fraction such as 0.9 to get a later
// hour of the same day.
TDateTime D(int AYear, int AMonth, int ADay)
{
    return EncodeDate(AYear, AMonth, ADay);
}

// Fills each field that ValidateMileageTrip insists on, so a trip passes as it stands and a case
// needs to break only the field it is about. Number stays 0 except in the printout test, which
// shows it in a column.
TMileageTrip Trip(TDateTime ADay, double AKilometers, int ANumber = 0)
{
    TMileageTrip t;
    t.VehicleId = 5;
    t.Number = ANumber;
    t.TripDate = ADay;
    t.Purpose = QStringLiteral("Spotkanie z klientem");
    t.RouteFrom = QStringLiteral("Poznań");
    t.RouteTo = QStringLiteral("Gniezno");
    t.Kilometers = AKilometers;
    t.Driver = QStringLiteral("Jan Kowalski");
    return t;
}

// The kind is passed explicitly because the log check treats start, period end and finish readings
// differently.
TOdometerReading Reading(TDateTime ADay, TOdometerKind AKind, double AReading)
{
    TOdometerReading r;
    r.VehicleId = 5;
    r.ReadingDate = ADay;
    r.Kind = AKind;
    r.Reading = AReading;
    return r;
}

const TOdometerKind Start = TOdometerKind::okStart;
const TOdometerKind End = TOdometerKind::okPeriodEnd;
const TOdometerKind Finish = TOdometerKind::okFinish;

} // namespace

TEST(VehicleMileageTest, TripsAndReadingsAreValidatedInOrder)
{
    // Change damages a good trip and Message is the text expected back, with an empty one meaning
    // the trip is accepted.
    struct Case {
        const char* Name;
        std::function<void(TMileageTrip&)> Change;
        const char* Message;
    };
    // The limits are tried on both sides: 10000 km still passes and 10000.1 does not, while zero
    // and negative distances share one message. The cleared trip lacks everything yet reports only
    // the vehicle, so validation stops at the first failed check. Texts made of spaces or tabs
    // count as missing.
    const Case cases[] = {
        {"valid", [](TMileageTrip&) {}, ""},
        {"10000 km", [](TMileageTrip& t) { t.Kilometers = 10000; }, ""},
        {"10000.1 km", [](TMileageTrip& t) { t.Kilometers = 10000.1; }, "Liczba kilometrów jednego wyjazdu jest za duża."},
        {"0 km", [](TMileageTrip& t) { t.Kilometers = 0; }, "Podaj liczbę przejechanych kilometrów."},
        {"negative km", [](TMileageTrip& t) { t.Kilometers = -3; }, "Podaj liczbę przejechanych kilometrów."},
        {"no vehicle, nothing else",
         [](TMileageTrip& t) { t = TMileageTrip(); }, "Wybierz pojazd."},
        {"no day", [](TMileageTrip& t) { t.TripDate = 0; }, "Podaj datę wyjazdu."},
        {"blank purpose", [](TMileageTrip& t) { t.Purpose = QStringLiteral("   "); }, "Podaj cel wyjazdu."},
        {"blank start", [](TMileageTrip& t) { t.RouteFrom = QStringLiteral(" "); }, "Podaj trasę wyjazdu (skąd i dokąd)."},
        {"blank end", [](TMileageTrip& t) { t.RouteTo.clear(); }, "Podaj trasę wyjazdu (skąd i dokąd)."},
        {"blank driver", [](TMileageTrip& t) { t.Driver = QStringLiteral("\t "); }, "Podaj imię i nazwisko kierującego pojazdem."},
    };
    for (const Case& c : cases) {
        // The trip is built anew for each case, so the damage done by one Change cannot reach the
        // next.
        TMileageTrip t = Trip(D(2025, 3, 3), 42.5);
        c.Change(t);
        EXPECT_EQ(ValidateMileageTrip(t), QString::fromUtf8(c.Message)) << c.Name;
    }

    // Zero is a valid odometer state; only values below it are refused.
    EXPECT_EQ(ValidateOdometerReading(Reading(D(2025, 3, 31), End, 0)), QString());
    EXPECT_EQ(ValidateOdometerReading(Reading(D(2025, 3, 31), End, -1)), QString::fromUtf8("Stan licznika nie może być ujemny."));
    // Both the day and the reading are wrong here, and the day is reported because it is checked
    // first.
    EXPECT_EQ(ValidateOdometerReading(Reading(0, End, -1)), QString::fromUtf8("Podaj dzień stanu licznika."));
    // With the vehicle missing as well, its message comes before the other two, which completes
    // the order: vehicle, day, reading.
    TOdometerReading none = Reading(0, End, -1);
    none.VehicleId = 0;
    EXPECT_EQ(ValidateOdometerReading(none), QStringLiteral("Wybierz pojazd."));
}

TEST(VehicleMileageTest, KilometresKindsAndRoute)
{
    // Thousands are split by a space and one decimal follows a comma, left out when it is zero.
    // Rounding comes before both decisions: 0.04 becomes 0, 999.95 becomes 1000 and so gains a
    // group, and 1234567.25 rounds its half up to 1 234 567,3.
    const std::pair<double, const char*> texts[] = {{1234.5, "1 234,5"}, {1234, "1 234"}, {0, "0"}, {1234567.25, "1 234 567,3"},
                                                    {0.04, "0"},         {999.95, "1 000"}};
    for (const auto& [km, text] : texts)
        EXPECT_EQ(FormatKilometers(km), QString::fromUtf8(text)) << km;

    EXPECT_EQ(OdometerKindToDb(Start), 1);
    EXPECT_EQ(OdometerKindToDb(Finish), 3);
    EXPECT_EQ(OdometerKindFromDb(1), Start);
    EXPECT_EQ(OdometerKindFromDb(2), End);
    EXPECT_EQ(OdometerKindFromDb(3), Finish);
    // An unknown code does not fail; it is read as a period end.
    EXPECT_EQ(OdometerKindFromDb(9), End);
    EXPECT_EQ(OdometerKindText(End), QStringLiteral("koniec okresu rozliczeniowego"));

    // Each place is trimmed before the two are joined, so the stray spaces around the start do not
    // reach the dash.
    TMileageTrip t = Trip(D(2025, 3, 3), 10);
    t.RouteFrom = QStringLiteral("  Poznań ");
    EXPECT_EQ(MileageTripRoute(t), QString::fromUtf8("Poznań - Gniezno"));

    TMileageTrips trips;
    // The trips surround March: 5 km on the day before and 40 km on the day after must stay out,
    // while the first day's trip carries an hour.
    for (const TMileageTrip& x : {Trip(D(2025, 2, 28), 5), Trip(D(2025, 3, 1) + 0.9, 10.1), Trip(D(2025, 3, 31), 20.2), Trip(D(2025, 4, 1), 40)})
        AddMileageTrip(trips, x);
    EXPECT_EQ(MileageTripCount(trips), 4);
    // Both limits are inclusive and work by day. The half day added to the end does not pull in
    // the next day's trip, so the sum is 10.1 + 20.2 = 30.3, compared with a tolerance because
    // these decimals have no exact binary form.
    EXPECT_DOUBLE_EQ(SumTripKilometers(trips, D(2025, 3, 1), D(2025, 3, 31) + 0.5), 30.3);

    TOdometerReadings readings;
    AddOdometerReading(readings, Reading(D(2025, 3, 31), End, 100));
    AddOdometerReading(readings, Reading(D(2025, 3, 31) + 0.5, Finish, 120));
    // The start has the earliest day but is added last, so it has to be found by its kind and not
    // by its place in the list.
    AddOdometerReading(readings, Reading(D(2025, 1, 2), Start, 50));
    TOdometerReading found;
    ASSERT_TRUE(FindStartReading(readings, found));
    EXPECT_EQ(found.Reading, 50);
    // Two readings share this day, one at midnight and one at noon. The period end is the one
    // expected, not the finish.
    ASSERT_TRUE(FindReadingOnDay(readings, D(2025, 3, 31), found));
    EXPECT_EQ(found.Kind, End);
    EXPECT_FALSE(FindReadingOnDay(readings, D(2025, 3, 30), found));
    // Readings are kept in the order they were added, so this takes away the start and leaves only
    // the period end and the finish.
    readings.removeLast();
    EXPECT_FALSE(FindStartReading(readings, found));
}

TEST(VehicleMileageTest, LogCheckOfAPeriod)
{
    const QString noStart = QString::fromUtf8("Brak stanu licznika na dzień rozpoczęcia ewidencji.");
    // First and Last bound the checked period, and Messages holds the complete expected list in
    // order.
    struct Case {
        const char* Name;
        TMileageTrips Trips;
        TOdometerReadings Readings;
        TDateTime First, Last;
        QStringList Messages;
    };
    // Readings are compared in pairs by day: the odometer difference must match the trips after
    // the earlier day up to and including the later one. Half a kilometre is tolerated, so 500.2 +
    // 500.3 passes against 1000 and 500.3 + 500.3 does not. With the March end missing, the pair
    // spans two months and still balances: 1900 - 1200 = 300 + 400. A falling odometer gives only
    // its own message, without a mismatch. A start on a month's last day also serves as its end
    // reading, and after a finish no further month ends are needed.
    const Case cases[] = {
        {"readings without a start",
         {Trip(D(2025, 3, 10), 100)},
         {Reading(D(2025, 2, 28), End, 1000), Reading(D(2025, 3, 31), End, 1100)},
         D(2025, 3, 1), D(2025, 3, 31),
         {noStart}},
        {"March end missing",
         {Trip(D(2025, 2, 10), 200), Trip(D(2025, 3, 15), 300), Trip(D(2025, 4, 20), 400)},
         {Reading(D(2025, 1, 5), Start, 1000), Reading(D(2025, 1, 31), End, 1000), Reading(D(2025, 2, 28), End, 1200),
          Reading(D(2025, 4, 30), End, 1900)},
         D(2025, 2, 1), D(2025, 4, 30),
         {QStringLiteral("Brak stanu licznika na koniec okresu 03.2025.")}},
        {"started mid-March: February needs no end, March does",
         {},
         {Reading(D(2025, 3, 15), Start, 1000)},
         D(2025, 2, 1), D(2025, 3, 31),
         {QStringLiteral("Brak stanu licznika na koniec okresu 03.2025.")}},
        {"started on the month's last day",
         {},
         {Reading(D(2025, 3, 31), Start, 1000)},
         D(2025, 3, 1), D(2025, 3, 31),
         {}},
        {"finished on 10 May",
         {Trip(D(2025, 5, 2), 50)},
         {Reading(D(2025, 1, 5), Start, 950), Reading(D(2025, 4, 30), End, 1000), Reading(D(2025, 5, 10), Finish, 1050)},
         D(2025, 5, 1), D(2025, 7, 31),
         {}},
        {"period ending mid-month",
         {},
         {Reading(D(2025, 1, 5), Start, 950), Reading(D(2025, 4, 30), End, 950)},
         D(2025, 5, 1), D(2025, 5, 20),
         {}},
        {"half a kilometre passes",
         {Trip(D(2025, 3, 5), 500.2), Trip(D(2025, 3, 31), 500.3)},
         {Reading(D(2025, 2, 28), Start, 1000), Reading(D(2025, 3, 31), End, 2000)},
         D(2025, 3, 1), D(2025, 3, 31),
         {}},
        {"0,6 km more is a mismatch",
         {Trip(D(2025, 3, 5), 500.3), Trip(D(2025, 3, 31), 500.3)},
         {Reading(D(2025, 2, 28), Start, 1000), Reading(D(2025, 3, 31), End, 2000)},
         D(2025, 3, 1), D(2025, 3, 31),
         {QString::fromUtf8("Od 2025.02.28 do 2025.03.31 licznik wskazuje 1 000 km, a wpisy - 1 000,6 km (każde wykorzystanie pojazdu "
                            "musi być wpisane).")}},
        // A trip on the day of the start reading belongs before it.
        {"trip on the reading's day",
         {Trip(D(2025, 2, 28), 70), Trip(D(2025, 3, 31), 30)},
         {Reading(D(2025, 2, 28), Start, 1000), Reading(D(2025, 3, 31), End, 1030)},
         D(2025, 3, 1), D(2025, 3, 31),
         {}},
        {"lower later reading",
         {Trip(D(2025, 3, 5), 80)},
         {Reading(D(2025, 2, 28), Start, 1000), Reading(D(2025, 3, 31), End, 900.5)},
         D(2025, 3, 1), D(2025, 3, 31),
         {QString::fromUtf8("Stan licznika 900,5 z 2025.03.31 jest mniejszy niż poprzedni.")}},
        {"stored out of day order",
         {Trip(D(2025, 3, 5), 80), Trip(D(2025, 4, 5), 20)},
         {Reading(D(2025, 4, 30), End, 1100), Reading(D(2025, 2, 28), Start, 1000), Reading(D(2025, 3, 31), End, 1080)},
         D(2025, 3, 1), D(2025, 4, 30),
         {}},
        // Only pairs whose later reading lies in the period are compared.
        {"pair before the period",
         {},
         {Reading(D(2025, 1, 5), Start, 1000), Reading(D(2025, 2, 28), End, 1500), Reading(D(2025, 3, 31), End, 1500)},
         D(2025, 3, 1), D(2025, 3, 31),
         {}},
    };
    // Whole lists are compared, so an extra message fails a case just as a missing one does.
    for (const Case& c : cases)
        EXPECT_EQ(CheckMileageLog(c.Trips, c.Readings, c.First, c.Last), c.Messages) << c.Name;

    // A month without entries says so; a month with only a reading is checked in full.
    const TOdometerReadings started{Reading(D(2025, 1, 5), Start, 1000)};
    // The only trip lies in March, so February counts as empty. The missing end reading is not
    // added, although the log was already running.
    EXPECT_EQ(CheckMileageMonth({Trip(D(2025, 3, 1), 10)}, started, 2025, 2),
              QStringList{QString::fromUtf8("Brak wpisów ewidencji przebiegu w 02.2025.")});
    // The start's absence is reported before the month end's. A reading in mid-month does not
    // stand in for the one on the last day.
    EXPECT_EQ(CheckMileageMonth({}, {Reading(D(2025, 2, 10), End, 1000)}, 2025, 2),
              (QStringList{noStart, QStringLiteral("Brak stanu licznika na koniec okresu 02.2025.")}));
    // A start on the last day of January opens February: 1010 - 1000 equals the 10 km of the
    // single trip.
    EXPECT_EQ(CheckMileageMonth({Trip(D(2025, 2, 3), 10)}, {Reading(D(2025, 1, 31), Start, 1000), Reading(D(2025, 2, 28), End, 1010)},
                                2025, 2),
              QStringList());
}

TEST(VehicleMileageTest, PrintoutGoesMonthByMonth)
{
    TVehicle car;
    car.RegistrationNumber = QStringLiteral("PO12345");
    car.Make = QStringLiteral("Skoda ");
    // With no model and a space after the make, the heading must still show a trimmed name.
    car.Model.clear();
    // The first and last trips fall outside the printed February and March, and neither their rows
    // nor their kilometres may appear.
    const TMileageTrips trips{Trip(D(2025, 1, 20), 12.5, 1), Trip(D(2025, 3, 2), 30, 2), Trip(D(2025, 3, 10), 7.4, 3),
                              Trip(D(2025, 4, 1), 99, 4)};
    // The start and finish readings lie outside the printed period too, but the heading shows them
    // because they describe the whole log.
    const TOdometerReadings readings{Reading(D(2025, 1, 31), Start, 1000), Reading(D(2025, 3, 31), End, 1037.4),
                                     Reading(D(2025, 4, 15), Finish, 1136.4)};
    const TPrintDocument doc = BuildMileagePrint(car, QStringLiteral("Firma testowa"), D(2025, 2, 1), D(2025, 3, 31), trips, readings);
    EXPECT_EQ(doc.Validate(), QString());
    EXPECT_EQ(doc.Title, QStringLiteral("Ewidencja przebiegu pojazdu"));
    EXPECT_EQ(doc.Subtitle, QStringLiteral("Firma testowa - PO12345, okres 2025.02.01 - 2025.03.31"));
    EXPECT_TRUE(doc.Landscape);
    ASSERT_EQ(doc.Sections.size(), 1);
    const TPrintSection& s = doc.Sections[0];
    EXPECT_EQ(s.Title, QStringLiteral("Wykorzystanie pojazdu"));
    // Captions and values are flattened to one text each, so a single comparison covers content
    // and order.
    QStringList pairs;
    for (const TPrintPair& p : s.Pairs)
        pairs << p.Caption + u'=' + p.Value;
    EXPECT_EQ(pairs, (QStringList{QStringLiteral("Numer rejestracyjny=PO12345"), QStringLiteral("Pojazd=Skoda"),
                                  QString::fromUtf8("Rozpoczęcie ewidencji=2025.01.31, stan licznika 1 000 km"),
                                  QString::fromUtf8("Zakończenie ewidencji=2025.04.15, stan licznika 1 136,4 km")}));
    QStringList columns;
    for (const TPrintColumn& c : s.Columns)
        columns << c.Caption;
    EXPECT_EQ(columns, (QStringList{"Nr", "Data", "Cel wyjazdu", QString::fromUtf8("Trasa (skąd - dokąd)"), "Km", QString::fromUtf8("Kierujący")}));

    // February has no trips and no reading on its last day; March closes with the odometer.
    ASSERT_EQ(s.Rows.size(), 4);
    // A month without trips still gets its total row, with 0 km and an empty odometer cell.
    EXPECT_EQ(s.Rows[0].Cells, (QStringList{"", "", "Razem 2025.02", "", "0", ""}));
    EXPECT_TRUE(s.Rows[0].Bold);
    EXPECT_EQ(s.Rows[1].Cells,
              (QStringList{"2", "2025.03.02", "Spotkanie z klientem", QString::fromUtf8("Poznań - Gniezno"), "30", "Jan Kowalski"}));
    EXPECT_FALSE(s.Rows[1].Bold);
    EXPECT_EQ(s.Rows[2].Cells[4], QStringLiteral("7,4"));
    // The total is 30 + 7.4 = 37.4. The month-end odometer state is placed in the route column,
    // which a total row does not otherwise use.
    EXPECT_EQ(s.Rows[3].Cells, (QStringList{"", "", "Razem 2025.03", "licznik 1 037,4 km", "37,4", ""}));
    ASSERT_EQ(s.Totals.size(), 1);
    // The period total adds the trips only, not the month totals standing between them, which
    // would double it to 74.8.
    EXPECT_EQ(s.Totals[0].Cells, (QStringList{"", "", "Razem w okresie", "", "37,4", ""}));
    // Findings of the log check are printed as remarks. March raises none, since 1037.4 - 1000
    // equals its 37.4 km; February lacks an end reading.
    EXPECT_EQ(s.Notes, QString::fromUtf8("Ewidencja prowadzona na podstawie art. 86a ust. 6 i 7 ustawy o VAT.\r\n"
                                         "Uwaga: Brak stanu licznika na koniec okresu 02.2025.\r\n"
                                         "\r\nPotwierdzam wpisy ewidencji.\r\n\r\n")
                           + QString(46, u'.') + QStringLiteral("\r\ndata i podpis podatnika"));
}
