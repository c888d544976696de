/*
 * Gives a test a repository over a test database while exchange rates come from memory. SetUp
 * registers the migrations and installs the session user before it adds the company and builds the
 * repository. Test and repository share one rate provider, so a table published later in the test
 * is there for the next lookup. SavedTrip writes through the repository, and ExpectTotalsCurrent
 * reads a trip back to compare its stored totals with a fresh calculation.
 */
#pragma once
// The stored side of the trip tests: a temporary book with the module's steps registered, a company, a
// signed-in user with every right, a fixed clock and a rate provider whose NBP tables the test publishes.

#include "trips/uBusinessTripRepository.h"
#include "trips/uBusinessTripSchema.h"

#include "TripTestSupport.h"

#include "db/testing/FixedSessionUser.h"
#include "db/testing/TestDatabase.h"
#include "platform/data/DbQuery.h"
#include "platform/rtl/Format.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

// The statutory values of TripFixtureRates and the NBP tables published so far.
class TFakeTripRates : public ITripRateProvider {
public:
    struct TTable {
        QString Currency;
        TDateTime Day;
        double Rate;
        QString Number;
    };
    std::vector<TTable> Tables;
    // Counts calls of TryExchangeRate, failed ones included; the diet and mileage getters leave it
    // alone.
    int Lookups = 0;

    // ADay should be a whole day, because lookups compare it with a date stripped of its time. If
    // a currency gets two tables for one day, the first published is used.
    void Publish(const char* ACurrency, TDateTime ADay, double ARate, const char* ANumber)
    {
        Tables.push_back({QString::fromLatin1(ACurrency), ADay, ARate, QString::fromLatin1(ANumber)});
    }
    Currency DomesticDiet(TDateTime) override { return TripAmount("45"); }
    Currency MileageMax(TTripVehicleKind AKind, TDateTime) override { return TripVehicleKindStatutoryRate(AKind); }
    bool TryExchangeRate(const QString& ACurrency, TDateTime ADate, bool ABefore, double& ARate, TDateTime& ARateDate, QString& ATable,
                         QString& AError) override
    {
        ++Lookups;
        const TTable* best = nullptr;
        // Takes the latest table that qualifies. With tables of 2 and 3 June and ADate on 3 June
        // at 14:00, ABefore picks 2 June, otherwise 3 June. The currency code must match exactly,
        // case included.
        for (const TTable& t : Tables)
            if (t.Currency == ACurrency && (ABefore ? t.Day < DateOf(ADate) : t.Day <= DateOf(ADate)) && (!best || t.Day > best->Day))
                best = &t;
        // On failure only AError is set; the rate, its date and the table number keep the caller's
        // values.
        if (!best) {
            AError = Format(QStringLiteral("brak tabeli kursów NBP dla %s"), ACurrency);
            return false;
        }
        ARate = best->Rate;
        ARateDate = best->Day;
        ATable = best->Number;
        return true;
    }
};

class TripStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterBusinessTripMigrations();
        Session = TFixedSessionUser::EveryRightExcept(QStringLiteral("anowak"));
        SetSessionUser(Session);
        CompanyId = Db.AddCompany();
        Rates = std::make_shared<TFakeTripRates>();
        Repo = std::make_unique<TBusinessTripRepository>(&Db.Connection(), Rates);
        // A clock that stands still makes results that depend on the current moment repeatable.
        Repo->SetClock([] { return TripAt(2025, 6, 1, 10, 0); });
        User.Login = QStringLiteral("anowak");
        User.FullName = QStringLiteral("Anna Nowak");
    }
    void TearDown() override { SetSessionUser(nullptr); }

    // A saved employee's trip of AMinutes from ADeparture.
    TBusinessTrip SavedTrip(TDateTime ADeparture, int AMinutes = 600, const QString& APerson = QStringLiteral("Anna Kowalska"))
    {
        TBusinessTrip t = TBusinessTrip::New(CompanyId, tpkEmployee, DateOf(ADeparture));
        t.PersonId = 12;
        t.PersonName = APerson;
        t.Purpose = QStringLiteral("Szkolenie");
        t.Destination = QStringLiteral("Kraków");
        // New has set 08:00 and 16:00 of the day, so both moments are replaced here.
        t.DepartureAt = ADeparture;
        t.ReturnAt = TripMinutesLater(ADeparture, AMinutes);
        Repo->Save(t, User);
        return t;
    }

    // ASql must yield a row whose first field is an integer, as SELECT COUNT(*) does.
    int Count(const QString& ASql)
    {
        TDbQuery q(Db.Connection(), ASql);
        q.Open();
        return q.Fields(0).AsInteger();
    }

    // The totals columns of the stored trip are those its settlement gives now.
    void ExpectTotalsCurrent(qint32 ATripId)
    {
        const TBusinessTrip stored = Repo->Get(ATripId);
        const TTripTotals now = Repo->Calculate(stored).Totals;
        const TTripTotals& s = stored.Totals;
        EXPECT_EQ(TripPlain(s.DietPln), TripPlain(now.DietPln));
        EXPECT_EQ(TripPlain(s.LodgingPln), TripPlain(now.LodgingPln));
        EXPECT_EQ(TripPlain(s.TransportPln), TripPlain(now.TransportPln));
        EXPECT_EQ(TripPlain(s.LocalPln), TripPlain(now.LocalPln));
        EXPECT_EQ(TripPlain(s.OtherPln), TripPlain(now.OtherPln));
        EXPECT_EQ(TripPlain(s.TotalPln), TripPlain(now.TotalPln));
        EXPECT_EQ(TripPlain(s.AdvancesPln), TripPlain(now.AdvancesPln));
        EXPECT_EQ(TripPlain(s.BalancePln), TripPlain(now.BalancePln));
        EXPECT_EQ(TripPlain(s.ExemptPln), TripPlain(now.ExemptPln));
        EXPECT_EQ(TripPlain(s.ExcessPln), TripPlain(now.ExcessPln));
        EXPECT_EQ(TripPlain(s.TaxCostPln), TripPlain(now.TaxCostPln));
        EXPECT_EQ(s.Complete, now.Complete);
        // The stored flag must agree with the stages read back: foreign exactly when there are
        // some.
        EXPECT_EQ(stored.IsForeign, stored.HasStages());
    }

    // Declared before Repo so that it is destroyed after it: the repository holds a pointer to
    // this database's connection.
    TTestDatabase Db;
    std::shared_ptr<TFixedSessionUser> Session;
    int CompanyId = 0;
    std::shared_ptr<TFakeTripRates> Rates;
    std::unique_ptr<TBusinessTripRepository> Repo;
    TUser User;
};
