/*
 * Stores the trips and odometer readings of one company's vehicles in two tables and reads them
 * back as the records that the mileage checks work on. A save works on a copy: the user's right
 * comes first, then the fields, the vehicle's company and the uniqueness, and the copy goes back
 * to the caller only after the write has succeeded. Days are stored without their time and
 * distances with one decimal, and both are brought to that form again on reading. The tables refer
 * to the vehicle tables, so CreateSchema puts those in place first.
 */
#include "assets/vehicles/uVehicleMileageRepository.h"

#include "db/uDbMigrations.h"
#include "db/uDbParams.h"
#include "db/uDbWrite.h"
#include "db/uSessionUser.h"
#include "platform/data/DbConnection.h"
#include "platform/data/DbQuery.h"
#include "platform/rtl/Format.h"

#include <QDate>
#include <cmath>

namespace {

// Registration and migration look the module up by this text, so both take it from here.
QString MileageModule()
{
    return QStringLiteral("PrzebiegPojazdu");
}

QString MileageNoCompanyMessage()
{
    return QString::fromUtf8("Wybierz firmę - ewidencja przebiegu dotyczy pojazdów wybranej firmy.");
}

// The log is changed by those who may add or change vehicles; nobody signed in may not.
void RequireMileageRight()
{
    RequireSessionRight<EMileageError>(QStringLiteral("VEHICLES"), {QStringLiteral("dodawanie"), QStringLiteral("edycja")},
                                       QString::fromUtf8("Brak prawa zmian - ewidencja tylko do podglądu."));
}

// The tables firma and pojazd must already exist, because the foreign keys point to them. The text
// widths are matched by the cuts in SaveTrip; a width changed here has to be changed there too.
void CreateMileageTablesV1(TDbConnection& C)
{
    const QString dt = DbDateTimeType(C);
    C.ExecSQL(QStringLiteral("CREATE TABLE pojazd_przebieg (id ") + DbIdentityKeyType(C) + QStringLiteral(", ")
              + QStringLiteral("id_firma INTEGER NOT NULL, id_pojazd INTEGER NOT NULL, numer INTEGER NOT NULL, ")
              + QStringLiteral("data ") + dt + QStringLiteral(" NOT NULL, ")
              + QStringLiteral("cel ") + DbVarCharType(C, 256) + QStringLiteral(" NOT NULL, ")
              + QStringLiteral("trasa_z ") + DbVarCharType(C, 256) + QStringLiteral(" NOT NULL, ")
              + QStringLiteral("trasa_do ") + DbVarCharType(C, 256) + QStringLiteral(" NOT NULL, ")
              + QStringLiteral("km DECIMAL(10,1) NOT NULL, ")
              + QStringLiteral("kierujacy ") + DbVarCharType(C, 128) + QStringLiteral(" NOT NULL, ")
              + QStringLiteral("uwagi ") + DbVarCharType(C, 512) + QStringLiteral(", ")
              + QStringLiteral("utworzyl ") + DbVarCharType(C, 100) + QStringLiteral(", ")
              + QStringLiteral("data_utworzenia ") + dt + QStringLiteral(", ")
              + QStringLiteral("CONSTRAINT fk_pojazd_przebieg_firma FOREIGN KEY (id_firma) REFERENCES firma (id), ")
              + QStringLiteral("CONSTRAINT fk_pojazd_przebieg_pojazd FOREIGN KEY (id_pojazd) REFERENCES pojazd (id), ")
              + QStringLiteral("CONSTRAINT uq_pojazd_przebieg_numer UNIQUE (id_pojazd, numer))"));
    // Serves the queries that pick one vehicle's trips by a range of days.
    C.ExecSQL(QStringLiteral("CREATE INDEX ix_pojazd_przebieg_data ON pojazd_przebieg (id_pojazd, data)"));
    // The unique key lets different kinds share a day but not the same kind twice. That a vehicle
    // has one start and one finish is not expressed here; SaveReading tests it. The CHECK admits
    // just the codes that OdometerKindToDb writes.
    C.ExecSQL(QStringLiteral("CREATE TABLE pojazd_licznik (id ") + DbIdentityKeyType(C) + QStringLiteral(", ")
              + QStringLiteral("id_pojazd INTEGER NOT NULL, ")
              + QStringLiteral("dzien ") + dt + QStringLiteral(" NOT NULL, ")
              + QStringLiteral("rodzaj ") + DbSmallIntType(C) + QStringLiteral(" NOT NULL, ")
              + QStringLiteral("stan DECIMAL(12,1) NOT NULL, ")
              + QStringLiteral("CONSTRAINT fk_pojazd_licznik_pojazd FOREIGN KEY (id_pojazd) REFERENCES pojazd (id), ")
              + QStringLiteral("CONSTRAINT ck_pojazd_licznik_rodzaj CHECK (rodzaj BETWEEN 1 AND 3), ")
              + QStringLiteral("CONSTRAINT uq_pojazd_licznik_dzien UNIQUE (id_pojazd, dzien, rodzaj))"));
}

// Kilometres as the DECIMAL(…,1) columns keep them, on both engines alike.
double MileageOneDecimal(double AKilometers)
{
    // Rounding before the write leaves nothing for the engine to round: 12.34 is sent as 12.3 and
    // 12.36 as 12.4. After a read it removes whatever the conversion to double added.
    return static_cast<double>(std::llround(AKilometers * 10)) / 10;
}

// The exclusive upper end of a range of days. With "less than the next day" a row stamped 23:59 on
// the last day still matches, which a comparison with that day's midnight would miss.
TDateTime MileageNextDay(TDateTime ADay)
{
    return std::floor(ADay) + 1;
}

// Columns are read by position, so the SELECT must list dzien, rodzaj, stan in this order,
// preceded by id and id_pojazd when AWithIds is set. Without them both ids stay 0.
TOdometerReading ReadMileageReading(const TDbQuery& Q, bool AWithIds)
{
    TOdometerReading r;
    int i = 0;
    if (AWithIds) {
        r.Id = Q.Fields(i++).AsInteger();
        r.VehicleId = Q.Fields(i++).AsInteger();
    }
    r.ReadingDate = DateOf(Q.Fields(i++).AsDateTime());
    r.Kind = OdometerKindFromDb(Q.Fields(i++).AsInteger());
    r.Reading = MileageOneDecimal(Q.Fields(i++).AsFloat());
    return r;
}

} // namespace

// Can be called repeatedly, since the module is added only while the migrator does not have it.
// The vehicle migrations are registered first because the tables here depend on theirs.
bool RegisterMileageMigrations()
{
    RegisterVehicleMigrations();
    TDbMigrator& m = TDbMigrator::Global();
    if (m.HasModule(MileageModule()))
        return true;
    m.AddProc(MileageModule(), 1, QStringLiteral("Ewidencja przebiegu pojazdu (wpisy, stany licznika)"), CreateMileageTablesV1);
    return true;
}

TVehicleMileageRepository::TVehicleMileageRepository(TDbConnection* AConnection, int ACompanyId)
    : FConnection(AConnection), FCompanyId(ACompanyId)
{
    // Both arguments are checked before FVehicles is made, so the methods below use the connection
    // and the company without testing them again. A company id of 0 is refused, as the queries
    // filter by it.
    if (!AConnection)
        throw EArgumentNilException(QStringLiteral("Ewidencja przebiegu wymaga połączenia z bazą danych."));
    if (ACompanyId < 1)
        throw EMileageError(MileageNoCompanyMessage());
    FVehicles = std::make_unique<TVehicleRepository>(AConnection);
}

TVehicleMileageRepository::~TVehicleMileageRepository() = default;

// Both tables must be present besides the vehicle schema; one alone counts as no schema.
bool TVehicleMileageRepository::SchemaExists()
{
    return FVehicles->SchemaExists() && TableExists(*FConnection, QStringLiteral("pojazd_przebieg"))
        && TableExists(*FConnection, QStringLiteral("pojazd_licznik"));
}

void TVehicleMileageRepository::CreateSchema()
{
    // Failures of the vehicle schema are turned into EMileageError, so the caller has one type to
    // catch. The handler for EMileageError must stand before the one for its base class, or it
    // would never be reached.
    try {
        FVehicles->CreateSchema();
    } catch (const EMileageError&) {
        throw;
    } catch (const Exception& e) {
        throw EMileageError(e.Message());
    }
    RegisterMileageMigrations();
    QString error;
    // A failed migration is reported by the result and the error text, which become an exception
    // here.
    if (!TDbMigrator::Global().MigrateModule(*FConnection, MileageModule(), error))
        throw EMileageError(error);
}

QList<TVehicle> TVehicleMileageRepository::GetVehicles()
{
    return FVehicles->GetVehicles(FCompanyId);
}

// Both days belong to the range, whatever time they carry. The company condition returns nothing
// for another company's vehicle. Fields are read by position, so the column list and the indexes
// must change together. The order by day and number is also the order in which BuildMileagePrint
// prints the rows.
TMileageTrips TVehicleMileageRepository::GetTrips(int AVehicleId, TDateTime AFirstDay, TDateTime ALastDay)
{
    TMileageTrips trips;
    TDbQuery q(*FConnection, QStringLiteral("SELECT id, id_firma, id_pojazd, numer, data, cel, trasa_z, trasa_do, km, kierujacy, uwagi, "
                                            "utworzyl, data_utworzenia FROM pojazd_przebieg WHERE id_firma = :id_firma AND "
                                            "id_pojazd = :id_pojazd AND data >= :od AND data < :do ORDER BY data, numer"));
    SetParamInt(q, QStringLiteral("id_firma"), FCompanyId);
    SetParamInt(q, QStringLiteral("id_pojazd"), AVehicleId);
    SetParamDateTime(q, QStringLiteral("od"), std::floor(AFirstDay));
    SetParamDateTime(q, QStringLiteral("do"), MileageNextDay(ALastDay));
    for (q.Open(); !q.Eof(); q.Next()) {
        TMileageTrip t;
        t.Id = q.Fields(0).AsInteger();
        t.CompanyId = q.Fields(1).AsInteger();
        t.VehicleId = q.Fields(2).AsInteger();
        t.Number = q.Fields(3).AsInteger();
        t.TripDate = DateOf(q.Fields(4).AsDateTime());
        t.Purpose = q.Fields(5).AsString();
        t.RouteFrom = q.Fields(6).AsString();
        t.RouteTo = q.Fields(7).AsString();
        t.Kilometers = MileageOneDecimal(q.Fields(8).AsFloat());
        t.Driver = q.Fields(9).AsString();
        t.Notes = q.Fields(10).AsString();
        t.CreatedBy = q.Fields(11).AsString();
        t.CreatedAt = q.Fields(12).AsDateTime();
        trips.append(t);
    }
    return trips;
}

// Continues from the highest number and does not fill gaps: after 1, 2 and 5 comes 6. COALESCE
// turns the NULL of a vehicle without trips into 0, so its first number is 1.
int TVehicleMileageRepository::NextNumber(int AVehicleId)
{
    TDbQuery q(*FConnection, QStringLiteral("SELECT COALESCE(MAX(numer), 0) FROM pojazd_przebieg WHERE id_pojazd = :id_pojazd"));
    SetParamInt(q, QStringLiteral("id_pojazd"), AVehicleId);
    q.Open();
    return q.Fields(0).AsInteger() + 1;
}

// An unknown vehicle and one of another company give the same message. Both saves depend on this
// test, and a reading's row has no company column of its own.
void TVehicleMileageRepository::CheckVehicle(int AVehicleId)
{
    TVehicle v;
    if (!FVehicles->FindById(AVehicleId, v) || v.CompanyId != FCompanyId)
        throw EMileageError(QString::fromUtf8("Pojazd nie należy do wybranej firmy."));
}

// An Id of 0 inserts, any other updates. ATrip is assigned only at the end, so an exception leaves
// the caller's record as it was. ALogin matters for an insert alone.
void TVehicleMileageRepository::SaveTrip(TMileageTrip& ATrip, const QString& ALogin)
{
    RequireMileageRight();
    TMileageTrip t = ATrip;
    // Replaces whatever company the caller's record carries.
    t.CompanyId = FCompanyId;
    const QString invalid = ValidateMileageTrip(t);
    if (!invalid.isEmpty())
        throw EMileageError(invalid);
    CheckVehicle(t.VehicleId);
    // A number from 1 up is kept as given; a lower one asks for the next. This has to precede the
    // duplicate test, which needs the final number.
    if (t.Number < 1)
        t.Number = NextNumber(t.VehicleId);
    {
        // The unique key would refuse a duplicate too, but this query allows a message that names
        // the number. Leaving out the trip's own id lets an edited trip keep its number.
        TDbQuery q(*FConnection, QStringLiteral("SELECT COUNT(*) FROM pojazd_przebieg WHERE id_pojazd = :id_pojazd AND numer = :numer "
                                                "AND id <> :id"));
        SetParamInt(q, QStringLiteral("id_pojazd"), t.VehicleId);
        SetParamInt(q, QStringLiteral("numer"), t.Number);
        SetParamInt(q, QStringLiteral("id"), t.Id);
        q.Open();
        if (q.Fields(0).AsInteger() > 0)
            throw EMileageError(Format(QStringLiteral("Wpis nr %d jest już w ewidencji tego pojazdu."), t.Number));
    }
    t.TripDate = std::floor(t.TripDate);
    // Shared by the update and the insert, so both statements name all of these parameters. Texts
    // are trimmed and then cut without notice to the column widths.
    auto bind = [&](TDbQuery& q) {
        SetParamInt(q, QStringLiteral("id_firma"), FCompanyId);
        SetParamInt(q, QStringLiteral("id_pojazd"), t.VehicleId);
        SetParamInt(q, QStringLiteral("numer"), t.Number);
        SetParamDateTime(q, QStringLiteral("data"), t.TripDate);
        SetParamTextAsIs(q, QStringLiteral("cel"), t.Purpose.trimmed().left(256));
        SetParamTextAsIs(q, QStringLiteral("trasa_z"), t.RouteFrom.trimmed().left(256));
        SetParamTextAsIs(q, QStringLiteral("trasa_do"), t.RouteTo.trimmed().left(256));
        SetParamFloat(q, QStringLiteral("km"), MileageOneDecimal(t.Kilometers));
        SetParamTextAsIs(q, QStringLiteral("kierujacy"), t.Driver.trimmed().left(128));
        SetParamText(q, QStringLiteral("uwagi"), t.Notes.trimmed().left(512));
    };
    if (t.Id != 0) {
        TDbQuery q(*FConnection, QStringLiteral("UPDATE pojazd_przebieg SET id_pojazd = :id_pojazd, numer = :numer, data = :data, cel = :cel, "
                                                "trasa_z = :trasa_z, trasa_do = :trasa_do, km = :km, kierujacy = :kierujacy, uwagi = :uwagi "
                                                "WHERE id = :id AND id_firma = :id_firma"));
        bind(q);
        SetParamInt(q, QStringLiteral("id"), t.Id);
        q.ExecSQL();
        // Nothing is affected when the trip has been deleted in the meantime or belongs to another
        // company, as the condition also asks for id_firma.
        if (q.RowsAffected() == 0)
            throw EMileageError(QStringLiteral("Wpis ewidencji nie istnieje - mógł zostać usunięty."));
    } else {
        t.CreatedBy = ALogin;
        t.CreatedAt = Now();
        // The first ten columns are filled by bind. The two creation columns are set only here, so
        // a later update leaves the author and the time of creation alone.
        t.Id = DbInsertReturningId(*FConnection, QStringLiteral("pojazd_przebieg"),
                                   DbColumnList(QStringLiteral("id_firma, id_pojazd, numer, data, cel, trasa_z, trasa_do, km, kierujacy, "
                                                               "uwagi, utworzyl, data_utworzenia")),
                                   [&](TDbQuery& q) {
                                       bind(q);
                                       SetParamText(q, QStringLiteral("utworzyl"), t.CreatedBy);
                                       SetParamDateTime(q, QStringLiteral("data_utworzenia"), t.CreatedAt);
                                   });
    }
    // The caller gets back the id, the number and the day without its time, while the texts and
    // kilometres stay as entered, not in the trimmed and rounded form written to the table.
    ATrip = t;
}

// An unknown id or another company's trip deletes nothing and raises nothing. The other trips keep
// their numbers, so a gap may remain; if the highest number was deleted, NextNumber gives it out
// again.
void TVehicleMileageRepository::DeleteTrip(int ATripId)
{
    RequireMileageRight();
    TDbQuery q(*FConnection, QStringLiteral("DELETE FROM pojazd_przebieg WHERE id = :id AND id_firma = :id_firma"));
    SetParamInt(q, QStringLiteral("id"), ATripId);
    SetParamInt(q, QStringLiteral("id_firma"), FCompanyId);
    q.ExecSQL();
}

// Returns the readings of all days, because CheckMileageLog needs the start reading and the last
// one before its period. Sorting by kind within a day puts a start before a finish, and
// FindReadingOnDay takes the first it meets.
TOdometerReadings TVehicleMileageRepository::GetReadings(int AVehicleId)
{
    TOdometerReadings readings;
    TDbQuery q(*FConnection, QStringLiteral("SELECT id, id_pojazd, dzien, rodzaj, stan FROM pojazd_licznik WHERE id_pojazd = :id_pojazd "
                                            "ORDER BY dzien, rodzaj"));
    SetParamInt(q, QStringLiteral("id_pojazd"), AVehicleId);
    for (q.Open(); !q.Eof(); q.Next())
        readings.append(ReadMileageReading(q, true));
    return readings;
}

// Follows the order of SaveTrip: right, fields, vehicle, duplicates, write, and only then the
// caller's record.
void TVehicleMileageRepository::SaveReading(TOdometerReading& AReading)
{
    RequireMileageRight();
    TOdometerReading r = AReading;
    const QString invalid = ValidateOdometerReading(r);
    if (!invalid.isEmpty())
        throw EMileageError(invalid);
    CheckVehicle(r.VehicleId);
    r.ReadingDate = std::floor(r.ReadingDate);
    // A vehicle has one start and one finish on whatever day, while period ends are limited to one
    // a day.
    const bool once = r.Kind == TOdometerKind::okStart || r.Kind == TOdometerKind::okFinish;
    {
        // Covers two conflicts at once: the same kind on the same day and, when jeden is 1, the
        // same kind on any day. A start on 1 May is refused if one exists on 1 January, but period
        // ends on 31 January and 28 February stand side by side. The reading's own id is left out
        // so that it can be edited.
        TDbQuery q(*FConnection, QStringLiteral("SELECT COUNT(*) FROM pojazd_licznik WHERE id_pojazd = :id_pojazd AND id <> :id AND "
                                                "((dzien >= :od AND dzien < :do AND rodzaj = :rodzaj) OR (rodzaj = :rodzaj2 AND :jeden = 1))"));
        SetParamInt(q, QStringLiteral("id_pojazd"), r.VehicleId);
        SetParamInt(q, QStringLiteral("id"), r.Id);
        SetParamDateTime(q, QStringLiteral("od"), r.ReadingDate);
        SetParamDateTime(q, QStringLiteral("do"), MileageNextDay(r.ReadingDate));
        SetParamInt(q, QStringLiteral("rodzaj"), OdometerKindToDb(r.Kind));
        SetParamInt(q, QStringLiteral("rodzaj2"), OdometerKindToDb(r.Kind));
        SetParamInt(q, QStringLiteral("jeden"), once ? 1 : 0);
        q.Open();
        if (q.Fields(0).AsInteger() > 0)
            throw EMileageError(Format(QString::fromUtf8("Stan licznika „%s” %s jest już zapisany."), OdometerKindText(r.Kind),
                                       once ? QStringLiteral("tego pojazdu") : QStringLiteral("z tego dnia")));
    }
    // Rounded in the record itself, so the caller gets back the value that was stored.
    r.Reading = MileageOneDecimal(r.Reading);
    auto bind = [&](TDbQuery& q) {
        SetParamInt(q, QStringLiteral("id_pojazd"), r.VehicleId);
        SetParamDateTime(q, QStringLiteral("dzien"), r.ReadingDate);
        SetParamInt(q, QStringLiteral("rodzaj"), OdometerKindToDb(r.Kind));
        SetParamFloat(q, QStringLiteral("stan"), r.Reading);
    };
    if (r.Id != 0) {
        TDbQuery q(*FConnection, QStringLiteral("UPDATE pojazd_licznik SET dzien = :dzien, rodzaj = :rodzaj, stan = :stan WHERE id = :id"));
        bind(q);
        SetParamInt(q, QStringLiteral("id"), r.Id);
        q.ExecSQL();
    } else {
        // The id comes from the insert itself: MAX(id) could be another workstation's reading.
        r.Id = DbInsertReturningId(*FConnection, QStringLiteral("pojazd_licznik"), DbColumnList(QStringLiteral("id_pojazd, dzien, rodzaj, stan")),
                                   bind);
    }
    AReading = r;
}

// The company is checked through pojazd, as the readings table has no company column. An unknown
// id or another company's reading deletes nothing and raises nothing.
void TVehicleMileageRepository::DeleteReading(int AReadingId)
{
    RequireMileageRight();
    TDbQuery q(*FConnection, QStringLiteral("DELETE FROM pojazd_licznik WHERE id = :id AND id_pojazd IN "
                                            "(SELECT id FROM pojazd WHERE id_firma = :id_firma)"));
    SetParamInt(q, QStringLiteral("id"), AReadingId);
    SetParamInt(q, QStringLiteral("id_firma"), FCompanyId);
    q.ExecSQL();
}

// Gives an empty text when the log of ADay's month is consistent, otherwise the findings in one
// line separated by spaces. It works on the connection passed in, not on the repository's own.
QString TVehicleMileageRepository::MonthWarning(TDbConnection& AConnection, int AVehicleId, TDateTime ADay)
{
    int year = 0, month = 0, day = 0;
    DecodeDate(ADay, year, month, day);
    // The queries below would fail without the table, so a database without it counts as a month
    // without a log.
    if (!TableExists(AConnection, QStringLiteral("pojazd_przebieg")))
        return Format(QStringLiteral("Brak ewidencji przebiegu w %.2d.%d."), month, year);
    const TDateTime first = EncodeDate(year, month, 1);
    // The exclusive end for the trips; for December it is 1 January of the next year.
    const TDateTime next = DateTimeFromQDate(ToQDate(first).addMonths(1));

    TOdometerReadings readings;
    {
        // Not limited to the month, because the start reading may lie far back and would otherwise
        // be reported as missing. The loop that sets the first day of the trips needs the
        // ascending order.
        TDbQuery q(AConnection, QStringLiteral("SELECT dzien, rodzaj, stan FROM pojazd_licznik WHERE id_pojazd = :id_pojazd ORDER BY dzien"));
        SetParamInt(q, QStringLiteral("id_pojazd"), AVehicleId);
        for (q.Open(); !q.Eof(); q.Next())
            readings.append(ReadMileageReading(q, false));
    }
    // The trips from the day after the last reading before the month: the pair of readings that spans the
    // month's start compares all the trips between them, not only the month's.
    TDateTime from = first;
    // The readings ascend, so the latest one before the month wins. For March, readings on 31
    // January and 28 February give 1 March in a common year; with the January one alone the trips
    // start on 1 February.
    for (const TOdometerReading& r : readings)
        if (r.ReadingDate < first)
            from = MileageNextDay(r.ReadingDate);
    TMileageTrips trips;
    {
        TDbQuery q(AConnection, QStringLiteral("SELECT data, km FROM pojazd_przebieg WHERE id_pojazd = :id_pojazd AND data >= :od AND data < :do"));
        SetParamInt(q, QStringLiteral("id_pojazd"), AVehicleId);
        SetParamDateTime(q, QStringLiteral("od"), from);
        SetParamDateTime(q, QStringLiteral("do"), next);
        for (q.Open(); !q.Eof(); q.Next()) {
            // The checks use only the day and the kilometres, so the other fields keep their
            // defaults.
            TMileageTrip t;
            t.TripDate = DateOf(q.Fields(0).AsDateTime());
            t.Kilometers = MileageOneDecimal(q.Fields(1).AsFloat());
            trips.append(t);
        }
    }
    // Trips loaded from before the month do not make an empty month look used, since
    // CheckMileageMonth sums only the month's own days when it looks for entries.
    return CheckMileageMonth(trips, readings, year, month).join(u' ');
}
