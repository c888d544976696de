#pragma once
// The mileage log of a company vehicle used only in business: its trips and odometer readings, their
// validation, the check that the odometer agrees with the trips period by period, and the printout.
// Plain computation on records; the store keeps them, the windows edit them.

#include "assets/vehicles/uVehicle.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"
#include "ui/print/uPrintDocument.h"

#include <QList>
#include <QString>
#include <QStringList>

ARDENO_DECLARE_EXCEPTION(EMileageError, Exception);

// One use of a vehicle.
struct TMileageTrip {
    int Id = 0;
    int CompanyId = 0;
    int VehicleId = 0;
    int Number = 0; // 0 or less: not numbered yet
    TDateTime TripDate = 0;
    QString Purpose;
    QString RouteFrom;
    QString RouteTo;
    double Kilometers = 0;
    QString Driver;
    QString Notes;
    QString CreatedBy;
    TDateTime CreatedAt = 0;
};

enum class TOdometerKind { okStart, okPeriodEnd, okFinish };

// One odometer reading, taken at the end of its day.
struct TOdometerReading {
    int Id = 0;
    int VehicleId = 0;
    TDateTime ReadingDate = 0;
    TOdometerKind Kind = TOdometerKind::okPeriodEnd;
    double Reading = 0;
};

using TMileageTrips = QList<TMileageTrip>;
using TOdometerReadings = QList<TOdometerReading>;

int OdometerKindToDb(TOdometerKind AKind);
// 1 start, 3 finish, anything else a period end; never raises.
TOdometerKind OdometerKindFromDb(int ACode);
QString OdometerKindText(TOdometerKind AKind);

// The first error, or an empty text.
QString ValidateMileageTrip(const TMileageTrip& ATrip);
QString ValidateOdometerReading(const TOdometerReading& AReading);

QString MileageTripRoute(const TMileageTrip& ATrip);
int MileageTripCount(const TMileageTrips& ATrips);
void AddMileageTrip(TMileageTrips& ATrips, const TMileageTrip& ATrip);
void AddOdometerReading(TOdometerReadings& AReadings, const TOdometerReading& AReading);
// The kilometres of the trips whose day lies from AFirstDay to ALastDay, both included.
double SumTripKilometers(const TMileageTrips& ATrips, TDateTime AFirstDay, TDateTime ALastDay);
bool FindStartReading(const TOdometerReadings& AReadings, TOdometerReading& AReading);
bool FindReadingOnDay(const TOdometerReadings& AReadings, TDateTime ADay, TOdometerReading& AReading);
// "1 234,5", "1 234", "0".
QString FormatKilometers(double AKilometers);

// What is wrong with the log in the period, empty when it is consistent.
QStringList CheckMileageLog(const TMileageTrips& ATrips, const TOdometerReadings& AReadings, TDateTime AFirstDay,
                            TDateTime ALastDay);
// The same for one month, or that the month has no entries at all.
QStringList CheckMileageMonth(const TMileageTrips& ATrips, const TOdometerReadings& AReadings, int AYear, int AMonth);

TPrintDocument BuildMileagePrint(const TVehicle& AVehicle, const QString& ACompanyShortName, TDateTime AFirstDay,
                                 TDateTime ALastDay, const TMileageTrips& ATrips, const TOdometerReadings& AReadings);
