/*
 * Builds the surroundings that trip windows need and takes them down again. The constructor works
 * in order: session, company, repository on that database, then a trip saved under the new
 * company's id and read back. The session user and the trip hooks live outside the object, so the
 * destructor resets them.
 */
#pragma once
// The dialogs' book: a temporary database with a company, a stored domestic trip of three days from
// 3 March 2025 08:00, a user with every right and fixed statutory values.

#include "trips/tests/TripStoreSupport.h"

#include "db/uSessionUser.h"

struct TTripDialogBook {
    TTripDialogBook()
    {
        RegisterBusinessTripMigrations();
        SetSessionUser(Session);
        CompanyId = Db.AddCompany();
        Repo = std::make_unique<TBusinessTripRepository>(&Db.Connection(), Rates);
        // A fixed clock keeps "today" at 20 March 2025, after the trip's return on 5 March.
        Repo->SetClock([] { return TripAt(2025, 3, 20, 10, 0); });
        User.Login = QStringLiteral("anowak");
        User.FullName = QStringLiteral("Anna Nowak");
        TBusinessTrip t = TBusinessTrip::New(CompanyId, tpkEmployee, EncodeDate(2025, 3, 1));
        t.PersonId = 12;
        t.PersonName = QStringLiteral("Anna Kowalska");
        t.Purpose = QStringLiteral("Targi");
        t.Destination = QStringLiteral("Berlin");
        t.DepartureAt = TripAt(2025, 3, 3, 8);
        t.ReturnAt = TripAt(2025, 3, 5, 20);
        Repo->Save(t, User);
        Trip = Repo->Get(t.Id);
    }
    ~TTripDialogBook()
    {
        ClearTripHooks();
        SetSessionUser(nullptr);
    }
    // Repo points into this object's own Db, so a copy would share a connection it does not own.
    TTripDialogBook(const TTripDialogBook&) = delete;
    TTripDialogBook& operator=(const TTripDialogBook&) = delete;

    TBusinessTrip Reload() { return Trip = Repo->Get(Trip.Id); }
    int Count(const QString& ASql)
    {
        TDbQuery q(Db.Connection(), ASql);
        q.Open();
        return q.Fields(0).AsInteger();
    }

    // Declared before Repo, so it is destroyed after it and the connection outlives its user.
    TTestDatabase Db;
    std::shared_ptr<TFixedSessionUser> Session = TFixedSessionUser::EveryRightExcept(QStringLiteral("anowak"));
    int CompanyId = 0;
    std::shared_ptr<TFakeTripRates> Rates = std::make_shared<TFakeTripRates>();
    std::unique_ptr<TBusinessTripRepository> Repo;
    TUser User;
    TBusinessTrip Trip;
};
