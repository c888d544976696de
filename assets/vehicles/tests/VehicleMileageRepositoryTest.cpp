// The mileage log's store on a temporary database: its tables, numbering, duplicates, rights and the
// month check that the approval of purchases asks.

#include "assets/vehicles/uVehicleMileageRepository.h"
#include "db/testing/FixedSessionUser.h"
#include "db/testing/TestDatabase.h"
#include "platform/data/DbQuery.h"
#include "platform/testing/MessageOf.h"
#include "platform/testing/TempDir.h"

#include <gtest/gtest.h>

namespace {

// Adds nothing to the base fixture, which supplies Db. Its test creates the stores itself, while
// MileageStoreTest prepares the tables, two vehicles and a user beforehand.
class VehicleMileageRepositoryTest : public TTestDatabaseTest {};

// The log of one company's vehicle, written by a signed-in user whose rights a test may take away.
class MileageStoreTest : public ::testing::Test {
protected:
    // Registers the migrations from a constructor so that it can happen while the members are
    // being built, ahead of the fixture's constructor body.
    struct TSteps {
        TSteps() { RegisterMileageMigrations(); }
    };
    // The fixture keeps its own pointer, so a test can change the rights of the user who is
    // already signed in.
    std::shared_ptr<TFixedSessionUser> User = std::make_shared<TFixedSessionUser>(QStringLiteral("jan"), true);
    // Members are built in the order of declaration: Steps must stay above Db, and Db above the
    // companies and the store that use it.
    TSteps Steps;
    TTestDatabase Db;
    int Company = Db.AddCompany();
    int Other = Db.AddCompany(QStringLiteral("Inna"), QStringLiteral("7251801126"));
    TVehicleMileageRepository Store{&Db.Connection(), Company};
    int Car = 0;
    int ForeignCar = 0;

    MileageStoreTest()
    {
        // The store refuses changes when nobody is signed in, so the user is set before a test can
        // save anything.
        SetSessionUser(User);
        Store.CreateSchema();
        TVehicleRepository vehicles(&Db.Connection());
        Car = AddCar(vehicles, Company, QStringLiteral("PO12345"));
        ForeignCar = AddCar(vehicles, Other, QStringLiteral("WX1"));
    }
    // The session user outlives the fixture, so it is cleared here and the next test does not
    // inherit it.
    ~MileageStoreTest() override { SetSessionUser(nullptr); }

    // Save writes the new id into the vehicle, and that id is what the tests use.
    static int AddCar(TVehicleRepository& AVehicles, int ACompany, const QString& ANumber)
    {
        TVehicle v = NewVehicle(ACompany, EncodeDate(2025, 1, 1));
        v.RegistrationNumber = ANumber;
        v.Make = QStringLiteral("Skoda");
        v.Use = TVehicleUse::vuBusinessOnly;
        AVehicles.Save(v);
        return v.Id;
    }

    // A vehicle of 0 stands for Car, because a default argument cannot name a non-static member.
    TMileageTrip Trip(TDateTime ADay, double AKilometers, int AVehicle = 0)
    {
        TMileageTrip t;
        t.VehicleId = AVehicle ? AVehicle : Car;
        t.TripDate = ADay;
        t.Purpose = QStringLiteral("Dostawa");
        t.RouteFrom = QString::fromUtf8("Poznań");
        t.RouteTo = QStringLiteral("Leszno");
        t.Kilometers = AKilometers;
        t.Driver = QStringLiteral("Jan Kowalski");
        return t;
    }

    // Takes a copy on purpose: SaveTrip fills in the id, number and company, and the returned trip
    // carries them.
    TMileageTrip Saved(TMileageTrip ATrip)
    {
        Store.SaveTrip(ATrip, QStringLiteral("jan"));
        return ATrip;
    }

    // Like Saved, returns the reading as the store left it, with its id and the day without the
    // time.
    TOdometerReading SavedReading(TDateTime ADay, TOdometerKind AKind, double AReading)
    {
        TOdometerReading r;
        r.VehicleId = Car;
        r.ReadingDate = ADay;
        r.Kind = AKind;
        r.Reading = AReading;
        Store.SaveReading(r);
        return r;
    }

    QList<int> Numbers()
    {
        QList<int> numbers;
        // The range is wide enough for the dates used here. Numbers stay in the order GetTrips
        // returns them, so a comparison checks the order as well.
        for (const TMileageTrip& t : Store.GetTrips(Car, EncodeDate(2000, 1, 1), EncodeDate(2100, 1, 1)))
            numbers << t.Number;
        return numbers;
    }
};

} // namespace

TEST_F(VehicleMileageRepositoryTest, MonthOfTheDayIsNamedUntilTheLogExists)
{
    // A database that never had the log: the fixture's may have it, once another test registered it.
    TTempDir dir;
    TDbConnection bare(QStringLiteral("SQLite"));
    bare.SetDatabase(dir.FilePath(QStringLiteral("bez_ewidencji.db")));
    // The file does not exist yet in the temporary directory; this option lets SQLite create it on
    // opening.
    bare.SetSpecificOptions({QStringLiteral("SQLite.ForceCreateDatabase=True")});
    bare.Open();
    EXPECT_EQ(TVehicleMileageRepository::MonthWarning(bare, 1, EncodeDate(2025, 3, 14)),
              QStringLiteral("Brak ewidencji przebiegu w 03.2025."));
    // The last day of the month at 18:00 must still count as November.
    EXPECT_EQ(TVehicleMileageRepository::MonthWarning(bare, 1, EncodeDate(2026, 11, 30) + 0.75),
              QStringLiteral("Brak ewidencji przebiegu w 11.2026."));

    TVehicleMileageRepository store(&Db.Connection(), Db.AddCompany());
    store.CreateSchema();
    // Once the tables exist the message changes from a missing log to missing entries.
    EXPECT_EQ(TVehicleMileageRepository::MonthWarning(Db.Connection(), 1, EncodeDate(2025, 3, 14)),
              QString::fromUtf8("Brak wpisów ewidencji przebiegu w 03.2025."));
}

TEST_F(MileageStoreTest, SchemaOnceAndTheCompanyIsRequired)
{
    // The fixture has already created the schema, so this second call must leave a single version
    // row, as the count below confirms.
    Store.CreateSchema();
    EXPECT_TRUE(Store.SchemaExists());
    TDbQuery q(Db.Connection(), QStringLiteral("SELECT COUNT(*), MAX(wersja), MAX(opis) FROM wersja_bazy WHERE modul = 'PrzebiegPojazdu'"));
    q.Open();
    EXPECT_EQ(q.Fields(0).AsInteger(), 1);
    EXPECT_EQ(q.Fields(1).AsInteger(), 1);
    EXPECT_EQ(q.Fields(2).AsString(), QStringLiteral("Ewidencja przebiegu pojazdu (wpisy, stany licznika)"));
    EXPECT_EQ(MessageOf<EMileageError>([&] { TVehicleMileageRepository none(&Db.Connection(), 0); }),
              QString::fromUtf8("Wybierz firmę - ewidencja przebiegu dotyczy pojazdów wybranej firmy."));
    EXPECT_EQ(MessageOf<EArgumentNilException>([&] { TVehicleMileageRepository none(nullptr, Company); }),
              QString::fromUtf8("Ewidencja przebiegu wymaga połączenia z bazą danych."));
    // The database holds two vehicles, but the one of the other company is not listed.
    EXPECT_EQ(Store.GetVehicles().size(), 1);
    // The kind's code is held to 1..3 by the table itself.
    EXPECT_THROW(Db.Connection().ExecSQL(QStringLiteral("INSERT INTO pojazd_licznik (id_pojazd, dzien, rodzaj, stan) VALUES (%1, "
                                                        "'2025-03-31 00:00:00.000', 4, 0)")
                                             .arg(Car)),
                 Exception);
}

TEST_F(MileageStoreTest, TripsAreNumberedPerVehicleAndStoredTrimmed)
{
    // The time of day (0.7 is 16:48) and the second decimal of the distance are there to be
    // dropped: the trip is read back below as 1 March and 12.3 km.
    TMileageTrip first = Saved(Trip(EncodeDate(2025, 3, 1) + 0.7, 12.34));
    EXPECT_EQ(first.Number, 1);
    EXPECT_EQ(first.CompanyId, Company);
    EXPECT_GT(first.Id, 0);
    TMileageTrip second = Saved(Trip(EncodeDate(2025, 3, 31), 20));
    TMileageTrip third = Saved(Trip(EncodeDate(2025, 4, 1), 30));
    EXPECT_EQ(Numbers(), (QList<int>{1, 2, 3}));
    Store.DeleteTrip(third.Id);
    // With the highest number deleted, the next one is 2 + 1 = 3, so 3 is given out again.
    EXPECT_EQ(Store.NextNumber(Car), 3);
    third = Saved(Trip(EncodeDate(2025, 4, 1), 30));
    EXPECT_EQ(third.Number, 3);
    // A gap is not filled: numbers follow the highest one.
    Store.DeleteTrip(second.Id);
    EXPECT_EQ(Store.NextNumber(Car), 4);
    EXPECT_EQ(Numbers(), (QList<int>{1, 3}));
    // An earlier date does not bring a lower number: the highest is 3, so this trip of 31 March
    // gets 4.
    second = Saved(Trip(EncodeDate(2025, 3, 31), 20));
    EXPECT_EQ(second.Number, 4);

    TMileageTrip twice = Trip(EncodeDate(2025, 4, 2), 5);
    // A number set by the caller is kept and checked against the vehicle's other trips, of which
    // one already has 3.
    twice.Number = 3;
    EXPECT_EQ(MessageOf<EMileageError>([&] { Store.SaveTrip(twice, QStringLiteral("jan")); }),
              QString::fromUtf8("Wpis nr 3 jest już w ewidencji tego pojazdu."));
    first.Notes = QStringLiteral("  po poprawce  ");
    // An edit must not collide with its own number. It is saved by another user, so that the check
    // of CreatedBy below can tell the author from the last editor.
    EXPECT_NO_THROW(Store.SaveTrip(first, QStringLiteral("ola")));
    // The assignment replaces the trip numbered 3 with an unnumbered one for the other company's
    // vehicle, so the ownership check is what answers.
    EXPECT_EQ(MessageOf<EMileageError>([&] { Store.SaveTrip(twice = Trip(EncodeDate(2025, 4, 2), 5, ForeignCar), QStringLiteral("jan")); }),
              QString::fromUtf8("Pojazd nie należy do wybranej firmy."));
    TMileageTrip invalid = Trip(EncodeDate(2025, 4, 2), 0);
    EXPECT_EQ(MessageOf<EMileageError>([&] { Store.SaveTrip(invalid, QStringLiteral("jan")); }),
              QString::fromUtf8("Podaj liczbę przejechanych kilometrów."));

    // The trips of a period include its last day; texts are trimmed and cut, the author kept on edits.
    TMileageTrip longOne = Trip(EncodeDate(2025, 3, 15), 7.25);
    // Two spaces and 300 letters must end as 256 letters. Cutting before trimming would leave 254,
    // so the length shows the order of the two steps.
    longOne.Purpose = QStringLiteral("  ") + QString(300, u'c');
    longOne.Driver = QString(130, u'k');
    longOne = Saved(longOne);
    const TMileageTrips march = Store.GetTrips(Car, EncodeDate(2025, 3, 1), EncodeDate(2025, 3, 31));
    // The trips of 1, 15 and 31 March are in; number 3, of 1 April, is out. They come by date, so
    // the last one entered stands in the middle.
    ASSERT_EQ(march.size(), 3);
    EXPECT_EQ(march[0].Number, 1);
    EXPECT_EQ(march[0].TripDate, EncodeDate(2025, 3, 1));
    EXPECT_EQ(march[0].Notes, QStringLiteral("po poprawce"));
    EXPECT_EQ(march[0].CreatedBy, QStringLiteral("jan"));
    EXPECT_DOUBLE_EQ(march[0].Kilometers, 12.3);
    EXPECT_EQ(march[1].Id, longOne.Id);
    EXPECT_EQ(march[1].Purpose, QString(256, u'c'));
    EXPECT_EQ(march[1].Driver, QString(128, u'k'));
    EXPECT_EQ(march[2].TripDate, EncodeDate(2025, 3, 31));
    // The range lies strictly between the trips of the 1st and the 15th, so neither end may reach
    // a neighbouring day.
    EXPECT_TRUE(Store.GetTrips(Car, EncodeDate(2025, 3, 2), EncodeDate(2025, 3, 14)).isEmpty());

    // An edit of a trip deleted meanwhile; a trip of another company is not deleted.
    Store.DeleteTrip(longOne.Id);
    // The trip still has its old id, so the save is an update that finds no row; it must fail and
    // not insert the trip again.
    EXPECT_EQ(MessageOf<EMileageError>([&] { Store.SaveTrip(longOne, QStringLiteral("jan")); }),
              QStringLiteral("Wpis ewidencji nie istnieje - mógł zostać usunięty."));
    TVehicleMileageRepository otherStore(&Db.Connection(), Other);
    // A store bound to another company leaves the trip in place and raises no error.
    otherStore.DeleteTrip(first.Id);
    EXPECT_EQ(Store.GetTrips(Car, EncodeDate(2025, 3, 1), EncodeDate(2025, 3, 1)).size(), 1);
}

TEST_F(MileageStoreTest, ReadingsAreUniqueByKindAndDay)
{
    // The time is dropped and 1000.04 is stored as 1000, which the list of readings confirms
    // further down.
    const TOdometerReading start = SavedReading(EncodeDate(2025, 2, 28) + 0.4, TOdometerKind::okStart, 1000.04);
    EXPECT_GT(start.Id, 0);
    EXPECT_EQ(start.ReadingDate, EncodeDate(2025, 2, 28));
    // A start reading is allowed once per vehicle, so a different day does not help.
    EXPECT_EQ(MessageOf<EMileageError>([&] { SavedReading(EncodeDate(2025, 6, 1), TOdometerKind::okStart, 2000); }),
              QString::fromUtf8("Stan licznika „rozpoczęcie ewidencji” tego pojazdu jest już zapisany."));
    const TOdometerReading march = SavedReading(EncodeDate(2025, 3, 31), TOdometerKind::okPeriodEnd, 1100);
    // Period ends are unique by day: 0.9 of a day later is still 31 March.
    EXPECT_EQ(MessageOf<EMileageError>([&] { SavedReading(EncodeDate(2025, 3, 31) + 0.9, TOdometerKind::okPeriodEnd, 1100); }),
              QString::fromUtf8("Stan licznika „koniec okresu rozliczeniowego” z tego dnia jest już zapisany."));
    // The same day is accepted for a different kind.
    const TOdometerReading finish = SavedReading(EncodeDate(2025, 3, 31), TOdometerKind::okFinish, 1100);
    EXPECT_EQ(MessageOf<EMileageError>([&] { SavedReading(EncodeDate(2025, 9, 30), TOdometerKind::okFinish, 1500); }),
              QString::fromUtf8("Stan licznika „zakończenie ewidencji” tego pojazdu jest już zapisany."));
    // The copy keeps the id of the March reading, so saving it moves that reading and adds no
    // fourth one.
    TOdometerReading moved = march;
    moved.ReadingDate = EncodeDate(2025, 4, 30);
    moved.Reading = 1200;
    Store.SaveReading(moved);
    EXPECT_EQ(moved.Id, march.Id);

    const TOdometerReadings readings = Store.GetReadings(Car);
    // By date the order is the start on 28 February, the finish on 31 March and the moved period
    // end on 30 April. The finish was saved after the period end, so the order of entry would
    // differ.
    ASSERT_EQ(readings.size(), 3);
    EXPECT_EQ(readings[0].Id, start.Id);
    EXPECT_DOUBLE_EQ(readings[0].Reading, 1000);
    EXPECT_EQ(readings[1].Id, finish.Id);
    EXPECT_EQ(readings[1].Kind, TOdometerKind::okFinish);
    EXPECT_EQ(readings[2].Kind, TOdometerKind::okPeriodEnd);
    EXPECT_EQ(readings[2].ReadingDate, EncodeDate(2025, 4, 30));

    TOdometerReading foreign;
    foreign.VehicleId = ForeignCar;
    foreign.ReadingDate = EncodeDate(2025, 3, 31);
    EXPECT_EQ(MessageOf<EMileageError>([&] { Store.SaveReading(foreign); }), QString::fromUtf8("Pojazd nie należy do wybranej firmy."));
    // The other company's store must leave the reading alone; the same call on Store then removes
    // it.
    TVehicleMileageRepository(&Db.Connection(), Other).DeleteReading(start.Id);
    EXPECT_EQ(Store.GetReadings(Car).size(), 3);
    Store.DeleteReading(start.Id);
    EXPECT_EQ(Store.GetReadings(Car).size(), 2);
}

TEST_F(MileageStoreTest, ChangesNeedTheRightToAddOrChangeVehicles)
{
    const TMileageTrip trip = Saved(Trip(EncodeDate(2025, 3, 3), 10));
    const TOdometerReading reading = SavedReading(EncodeDate(2025, 3, 31), TOdometerKind::okPeriodEnd, 10);
    const QString refused = QString::fromUtf8("Brak prawa zmian - ewidencja tylko do podglądu.");
    struct Case {
        const char* Name;
        QStringList Granted;
        bool Allowed;
    };
    // Viewing is not enough, and neither is the edit right of another function. Adding or changing
    // alone opens the four operations, deletion included.
    const Case cases[] = {
        {"nothing", {}, false},
        {"viewing", {"VEHICLES:podglad"}, false},
        {"other function", {"FIXED_ASSETS:edycja"}, false},
        {"adding", {"VEHICLES:dodawanie"}, true},
        {"changing", {"VEHICLES:edycja"}, true},
    };
    for (const Case& c : cases) {
        // The administrator flag is taken away first, so that the granted codes decide the
        // outcome.
        User->SetAdmin(false);
        User->SetGranted(c.Granted);
        // An allowed call raises nothing, and MessageOf then gives an empty string.
        const QString expected = c.Allowed ? QString() : refused;
        // Saving may write into its argument, so each case works on copies of the stored trip and
        // reading.
        TMileageTrip t = trip;
        TOdometerReading r = reading;
        EXPECT_EQ(MessageOf<EMileageError>([&] { Store.SaveTrip(t, QStringLiteral("ola")); }), expected) << c.Name;
        EXPECT_EQ(MessageOf<EMileageError>([&] { Store.SaveReading(r); }), expected) << c.Name;
        // Id 0 matches no row, so the allowed cases delete nothing the later cases need. The
        // refused ones show that the right is checked even when there is nothing to delete.
        EXPECT_EQ(MessageOf<EMileageError>([&] { Store.DeleteTrip(0); }), expected) << c.Name;
        EXPECT_EQ(MessageOf<EMileageError>([&] { Store.DeleteReading(0); }), expected) << c.Name;
    }
    // With nobody signed in the store refuses as well.
    SetSessionUser(nullptr);
    TMileageTrip t = Trip(EncodeDate(2025, 3, 4), 10);
    EXPECT_EQ(MessageOf<EMileageError>([&] { Store.SaveTrip(t, QString()); }), refused);
    EXPECT_EQ(MessageOf<EMileageError>([&] { Store.DeleteTrip(trip.Id); }), refused);
    // The refused deletion must have left the trip in place.
    EXPECT_EQ(Store.GetTrips(Car, EncodeDate(2025, 3, 1), EncodeDate(2025, 3, 31)).size(), 1);
}

TEST_F(MileageStoreTest, MonthWarningComparesThePairThatSpansTheMonthStart)
{
    TDbConnection& c = Db.Connection();
    EXPECT_EQ(TVehicleMileageRepository::MonthWarning(c, Car, EncodeDate(2025, 3, 14)),
              QString::fromUtf8("Brak wpisów ewidencji przebiegu w 03.2025."));
    // The odometer moves from 1000 to 1300, which is 300 km, and the trips of February and March
    // give 200 + 100 = 300.
    SavedReading(EncodeDate(2025, 1, 31), TOdometerKind::okStart, 1000);
    Saved(Trip(EncodeDate(2025, 2, 10), 200));
    Saved(Trip(EncodeDate(2025, 3, 10), 100));
    SavedReading(EncodeDate(2025, 3, 31), TOdometerKind::okPeriodEnd, 1300);
    // February lacks its month-end reading, but the trips between the readings of January and March
    // match the odometer.
    EXPECT_EQ(TVehicleMileageRepository::MonthWarning(c, Car, EncodeDate(2025, 3, 14)), QString());
    // Asked about February itself, the missing month-end reading is reported, although that month
    // has a trip.
    EXPECT_EQ(TVehicleMileageRepository::MonthWarning(c, Car, EncodeDate(2025, 2, 14)),
              QStringLiteral("Brak stanu licznika na koniec okresu 02.2025."));
    // Five more kilometres bring the trips to 305 against 300 on the odometer. The message gives
    // the dates of the two readings compared, so it starts in January although March was asked
    // about.
    Saved(Trip(EncodeDate(2025, 3, 11), 5));
    EXPECT_EQ(TVehicleMileageRepository::MonthWarning(c, Car, EncodeDate(2025, 3, 1)),
              QString::fromUtf8("Od 2025.01.31 do 2025.03.31 licznik wskazuje 300 km, a wpisy - 305 km (każde wykorzystanie pojazdu musi "
                                "być wpisane)."));
}
