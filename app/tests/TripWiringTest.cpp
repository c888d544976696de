// The business-trip module as the program's entry wires it: its steps wait for the first use of the trips'
// tables, which the first saved trip brings.

#include "AppTestSupport.h"
#include "db/uDbMigrations.h"
#include "platform/data/DbQuery.h"
#include "trips/uBusinessTripRepository.h"
#include "trips/uBusinessTripSchema.h"

namespace {

// Proves that reading trips leaves their schema steps waiting and that the first save runs them.
// TripSteps counts the module's rows in wersja_bazy at three moments, so the order of the test
// matters: 0 after start-up, still 0 after List, and 2 after Save.
class TripWiringTest : public AppTest {
protected:
    int TripSteps()
    {
        TDbQuery q(Session.Database->UniConnection(), QStringLiteral("SELECT COUNT(*) FROM wersja_bazy WHERE modul = 'Delegacje'"));
        q.Open();
        return q.Fields(0).AsInteger();
    }
};

TEST_F(TripWiringTest, TablesComeWithTheFirstSavedTrip)
{
    EXPECT_TRUE(TDbMigrator::Global().IsDeferred(BusinessTripModule()));
    EXPECT_EQ(TripSteps(), 0);
    TBusinessTripRepository repository(&Session.Database->UniConnection());
    EXPECT_TRUE(repository.List(TTripFilter::All(Session.Company.Id)).empty());
    EXPECT_EQ(TripSteps(), 0);

    // The scope is a named object so that it lasts until the test ends and covers Save; an unnamed
    // temporary would end with this statement.
    TSessionUserScope admin(std::make_shared<TStoredSessionUser>(&Session.Database->UniConnection(), Session.User.Id, Session.User.Login));
    TBusinessTrip trip = TBusinessTrip::New(Session.Company.Id, tpkOther, EncodeDate(2026, 5, 4));
    trip.PersonName = QStringLiteral("Jan Gość");
    trip.Purpose = QStringLiteral("Wykład");
    trip.Destination = QStringLiteral("Gdańsk");
    // Date values count in days, so 0.5 puts the return 12 hours after the departure.
    trip.ReturnAt = trip.DepartureAt + 0.5;
    repository.Save(trip, Session.User);
    EXPECT_EQ(trip.Number, QStringLiteral("DS/1/2026"));
    EXPECT_EQ(TripSteps(), 2);
}

} // namespace
