/*
 * Exercises the trip repository on a SQLite test database: creating tables on the first save,
 * numbering, version conflicts, filters, rights and the locking of approved trips. Tests write
 * through the repository and read back through it or count rows with SQL, so a refused call is
 * also shown to have stored nothing. Two users are involved: the session user, whose rights and
 * companies decide, and the User copy passed to the calls, which grants nothing. Later trip states
 * are set directly in the table, without the approval steps.
 */
#include "TripStoreSupport.h"

#include "db/uDbMigrations.h"
#include "platform/testing/MessageOf.h"

namespace {

class BusinessTripRepositoryTest : public TripStoreTest {
protected:
    // Changes only the state column, so the version stays the same and copies loaded earlier still
    // show the old state.
    void SetState(qint32 ATripId, TTripState AState)
    {
        Db.Connection().ExecSQL(QStringLiteral("UPDATE podroz_sluzbowa SET stan = %1 WHERE id = %2").arg(TripStateToDb(AState)).arg(ATripId));
    }
};

} // namespace

// Reading must work on a database that has never held a trip: lists come back empty, settings fall
// back to defaults such as 14 days, and rates come from the built-in table.
TEST_F(BusinessTripRepositoryTest, ReadsCreateNothingAndTheFirstSaveCreatesTheTables)
{
    TBusinessTrip trip;
    EXPECT_TRUE(Repo->List(TTripFilter::All(CompanyId)).empty());
    EXPECT_TRUE(Repo->TripPersons(CompanyId).empty());
    EXPECT_FALSE(Repo->TryGet(1, trip));
    EXPECT_EQ(Repo->Settings(CompanyId).SettlementDays, 14);
    EXPECT_EQ(Repo->ForeignRates().size(), BuiltInForeignDietRates().size());
    // Has to be checked before the first save, which creates the whole schema.
    EXPECT_FALSE(TableExists(Db.Connection(), QStringLiteral("podroz_sluzbowa")));
    EXPECT_EQ(MessageOf<EBusinessTripError>([&] { Repo->Get(5); }), QStringLiteral("Nie znaleziono delegacji (id 5)."));

    trip = SavedTrip(TripAt(2025, 3, 3, 8));
    EXPECT_TRUE(BusinessTripSchemaExists(Db.Connection()));
    EXPECT_EQ(Repo->List(TTripFilter::All(CompanyId)).size(), 1u);
    // The author is stored as name and login together, not as the login alone.
    EXPECT_EQ(trip.CreatedBy, QStringLiteral("Anna Nowak (anowak)"));
    EXPECT_EQ(trip.CreatedAt, TripAt(2025, 6, 1, 10, 0));
    EXPECT_EQ(trip.State, tsOrder);
}

// The number is one more than the highest of the departure year, so 2025 gives 1 and 2 while 2026
// starts again at 1. Deleting DS/2/2025 leaves 1 as the highest, and the next trip becomes
// DS/2/2025 again.
TEST_F(BusinessTripRepositoryTest, TripsAreNumberedWithinTheirYear)
{
    const TBusinessTrip first = SavedTrip(TripAt(2025, 1, 10, 8));
    EXPECT_EQ(first.Number, QStringLiteral("DS/1/2025"));
    EXPECT_EQ(first.Year, 2025);
    EXPECT_EQ(first.YearNumber, 1);
    const TBusinessTrip second = SavedTrip(TripAt(2025, 2, 10, 8));
    EXPECT_EQ(second.Number, QStringLiteral("DS/2/2025"));
    EXPECT_EQ(SavedTrip(TripAt(2026, 1, 5, 8)).Number, QStringLiteral("DS/1/2026"));

    // The highest number of a year is free again once its trip is gone; the others stay.
    Repo->Delete(second.Id, User);
    EXPECT_EQ(SavedTrip(TripAt(2025, 3, 10, 8)).Number, QStringLiteral("DS/2/2025"));

    // A departure moved into another year keeps number and year.
    TBusinessTrip moved = Repo->Get(first.Id);
    moved.DepartureAt = TripAt(2026, 4, 1, 8);
    moved.ReturnAt = TripAt(2026, 4, 1, 18);
    Repo->Save(moved, User);
    // Year remains 2025 while the departure lies in 2026, so code must not derive one from the
    // other after the first save.
    const TBusinessTrip stored = Repo->Get(first.Id);
    EXPECT_EQ(stored.Number, QStringLiteral("DS/1/2025"));
    EXPECT_EQ(stored.Year, 2025);
    EXPECT_EQ(stored.YearNumber, 1);
    EXPECT_EQ(stored.DepartureAt, TripAt(2026, 4, 1, 8));
}

// Both copies start at version 0. Saving the first raises the stored version and that copy to 1;
// the second still carries 0, no longer matches the row and is refused as a conflict.
TEST_F(BusinessTripRepositoryTest, AStaleVersionWritesNothing)
{
    TBusinessTrip trip = SavedTrip(TripAt(2025, 3, 3, 8));
    TBusinessTrip stale = trip;
    trip.Purpose = QStringLiteral("Targi");
    Repo->Save(trip, User);
    EXPECT_EQ(trip.Version, 1);
    EXPECT_EQ(Repo->Get(trip.Id).Version, 1);

    stale.Purpose = QStringLiteral("Audyt");
    EXPECT_EQ(MessageOf<EBusinessTripConflictError>([&] { Repo->Save(stale, User); }),
              QString::fromUtf8("Delegację DS/1/2025 zmienił w międzyczasie inny użytkownik - wczytaj ją ponownie."));
    EXPECT_EQ(Repo->Get(trip.Id).Purpose, QStringLiteral("Targi"));
    // A refused save leaves the caller's version alone, so the copy stays stale until it is loaded
    // again.
    EXPECT_EQ(stale.Version, 0);
}

// Save writes the header of a stored trip only. Costs have their own call, and state and number
// are not the caller's to set, so clearing or changing them in the copy has no effect on the row.
TEST_F(BusinessTripRepositoryTest, SavingAStoredTripKeepsItsItemsStateAndNumber)
{
    TBusinessTrip trip = SavedTrip(TripAt(2025, 3, 3, 8));
    TTripCost cost = TTripCost::New(trip.Id, tckTicket);
    cost.Amount = TripAmount("120");
    cost.Description = QStringLiteral("Bilet PKP");
    Repo->SaveCost(cost, User);

    // Loaded after SaveCost, so the copy is current and the save below is not refused as a
    // conflict.
    TBusinessTrip edited = Repo->Get(trip.Id);
    edited.Costs.clear();
    edited.State = tsPaid;
    edited.Number = QStringLiteral("X/9");
    edited.YearNumber = 9;
    edited.Notes = QStringLiteral("  bez noclegu ");
    Repo->Save(edited, User);
    // The caller's copy is brought back in line with the database: the cleared cost, the state and
    // the number have returned.
    EXPECT_EQ(edited.Costs.size(), 1u);
    EXPECT_EQ(edited.State, tsOrder);
    EXPECT_EQ(edited.Number, QStringLiteral("DS/1/2025"));
    const TBusinessTrip stored = Repo->Get(trip.Id);
    EXPECT_EQ(stored.Costs.size(), 1u);
    EXPECT_EQ(stored.State, tsOrder);
    EXPECT_EQ(stored.YearNumber, 1);
    // Spaces around the text are trimmed on saving.
    EXPECT_EQ(stored.Notes, QStringLiteral("bez noclegu"));
    EXPECT_EQ(TripPlain(stored.Totals.TransportPln), QStringLiteral("120.00"));

    TBusinessTrip otherCompany = stored;
    // The second company really exists, so the refusal comes from the ban on moving a trip and not
    // from an unknown company.
    otherCompany.CompanyId = Db.AddCompany(QStringLiteral("Druga"), QStringLiteral("7740001454"));
    EXPECT_EQ(MessageOf<EBusinessTripError>([&] { Repo->Save(otherCompany, User); }), QString::fromUtf8("Delegacji nie można przenieść do innej firmy."));
}

TEST_F(BusinessTripRepositoryTest, ListFiltersByDayPersonAndState)
{
    // The two departures lie one minute apart on either side of midnight, to test the end of the
    // date range.
    const TBusinessTrip late = SavedTrip(TripAt(2025, 3, 31, 23, 59), 60);
    const TBusinessTrip april = SavedTrip(TripAt(2025, 4, 1, 0, 0), 60, QStringLiteral("Jan Nowak"));
    TBusinessTrip guest = TBusinessTrip::New(CompanyId, tpkOther, EncodeDate(2025, 3, 10));
    guest.PersonName = QStringLiteral("Ewa Gość");
    guest.Purpose = QStringLiteral("Wykład");
    guest.Destination = QStringLiteral("Poznań");
    guest.DepartureAt = TripAt(2025, 3, 10, 8);
    guest.ReturnAt = TripAt(2025, 3, 10, 16);
    Repo->Save(guest, User);

    // Reduces a result to ids in the order returned, so the comparisons below also check the
    // sorting: the latest departure comes first.
    const auto ids = [&](const TTripFilter& AFilter) {
        std::vector<qint32> result;
        for (const TBusinessTrip& t : Repo->List(AFilter))
            result.push_back(t.Id);
        return result;
    };
    TTripFilter march = TTripFilter::All(CompanyId);
    march.DateFrom = EncodeDate(2025, 3, 1);
    // The end date takes in its whole day: 31 March 23:59 is found, 1 April 00:00 is not.
    march.DateTo = EncodeDate(2025, 3, 31);
    EXPECT_EQ(ids(march), (std::vector<qint32>{late.Id, guest.Id}));

    TTripFilter byName = TTripFilter::All(CompanyId);
    byName.HasPerson = true;
    byName.PersonKind = tpkOther;
    // The spaces round the name must not prevent the match.
    byName.PersonName = QString::fromUtf8("  Ewa Gość ");
    EXPECT_EQ(ids(byName), (std::vector<qint32>{guest.Id}));

    TTripFilter employees = TTripFilter::All(CompanyId);
    // Several kinds are alternatives: no owner is stored, yet both employee trips are found. The
    // states below work the same way.
    employees.PersonKinds = {tpkEmployee, tpkOwner};
    EXPECT_EQ(ids(employees), (std::vector<qint32>{april.Id, late.Id}));

    SetState(april.Id, tsApproved);
    TTripFilter approved = TTripFilter::All(CompanyId);
    approved.States = {tsApproved, tsPaid};
    EXPECT_EQ(ids(approved), (std::vector<qint32>{april.Id}));
    EXPECT_TRUE(Repo->List(TTripFilter::All(CompanyId + 1)).empty());

    const TTripPersonOptions persons = Repo->TripPersons(CompanyId);
    // Anna Kowalska and Jan Nowak are both employee 12: the first name in order stands for the person.
    ASSERT_EQ(persons.size(), 2u);
    EXPECT_EQ(persons[0].Name, QStringLiteral("Anna Kowalska"));
    EXPECT_EQ(persons[1].Name, QString::fromUtf8("Ewa Gość"));
    EXPECT_EQ(persons[1].Kind, tpkOther);
}

// The caller's User is made more powerful than the session user and then weaker, and neither
// changes the outcome. Adding, editing and deleting each need their own right, so a session with
// only the view right is refused three times with different messages.
TEST_F(BusinessTripRepositoryTest, RightsAreTheSessionUsersAsStoredNow)
{
    const TBusinessTrip stored = SavedTrip(TripAt(2025, 3, 3, 8));
    TFixedSessionUser::InstallGranted(QStringLiteral("anowak"), {QStringLiteral("DELEGACJE:podglad")});
    User.IsAdmin = true; // what the window's copy says counts for nothing
    TBusinessTrip trip = TBusinessTrip::New(CompanyId, tpkEmployee, EncodeDate(2025, 3, 5));
    trip.PersonName = QStringLiteral("Jan");
    trip.Purpose = QStringLiteral("Cel");
    trip.Destination = QStringLiteral("Łódź");
    // Dates are counted in days, so 0.5 puts the return twelve hours after the departure.
    trip.ReturnAt = trip.DepartureAt + 0.5;
    EXPECT_EQ(MessageOf<EBusinessTripAccessError>([&] { Repo->Save(trip, User); }),
              QString::fromUtf8("Brak uprawnienia: nowa delegacja („Delegacje - podróże służbowe” - dodawanie)."));
    TBusinessTrip edit = stored;
    EXPECT_EQ(MessageOf<EBusinessTripAccessError>([&] { Repo->Save(edit, User); }),
              QString::fromUtf8("Brak uprawnienia: zmiana delegacji („Delegacje - podróże służbowe” - edycja)."));
    EXPECT_EQ(MessageOf<EBusinessTripAccessError>([&] { Repo->Delete(stored.Id, User); }),
              QString::fromUtf8("Brak uprawnienia: usunięcie delegacji („Delegacje - podróże służbowe” - kasowanie)."));
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM podroz_sluzbowa")), 1);

    SetSessionUser(nullptr);
    TTripCost cost = TTripCost::New(stored.Id, tckOther);
    cost.Amount = TripAmount("10");
    TTripMeals meals{0, stored.Id, 0, 1, true, false, false, false};
    TTripAdvance advance;
    advance.TripId = stored.Id;
    advance.Date = EncodeDate(2025, 3, 1);
    advance.Amount = TripAmount("100");
    // Each way of writing goes through the same check, and the name tells which one failed to
    // refuse.
    const std::vector<std::pair<const char*, std::function<void()>>> writes = {
        {"Save", [&] { Repo->Save(trip, User); }},           {"Delete", [&] { Repo->Delete(stored.Id, User); }},
        {"SaveCost", [&] { Repo->SaveCost(cost, User); }},   {"SaveMeals", [&] { Repo->SaveMeals(meals, User); }},
        {"SaveAdvance", [&] { Repo->SaveAdvance(advance, User); }},
    };
    for (const auto& [name, write] : writes)
        EXPECT_FALSE(MessageOf<EBusinessTripAccessError>(write).isEmpty()) << name;
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM podroz_sluzbowa")), 1);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM podroz_koszt")) + Count(QStringLiteral("SELECT COUNT(*) FROM podroz_dzien"))
                  + Count(QStringLiteral("SELECT COUNT(*) FROM podroz_zaliczka")),
              0);

    // The companies are the signed-in user's, whatever the caller's copy of the user says.
    SetSessionUser(Session);
    // The session user now has access to a different company only, while the caller's copy claims
    // to be an administrator; the cost is refused.
    Session->SetCompanies({CompanyId + 100});
    User.IsAdmin = true;
    User.CompanyIds.clear();
    EXPECT_EQ(MessageOf<EBusinessTripAccessError>([&] { Repo->SaveCost(cost, User); }), QString::fromUtf8("Brak dostępu do firmy delegacji."));
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM podroz_koszt")), 0);
    // Now the other way round: the session user has the company and the caller's copy does not,
    // and the same cost is saved.
    Session->SetCompanies({CompanyId});
    User.IsAdmin = false;
    User.CompanyIds = {CompanyId + 100};
    Repo->SaveCost(cost, User);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM podroz_koszt")), 1);
}

// Either of two view rights opens the trips, their own or that of their approval; being an
// administrator does too. The right to view payroll lists is not enough, though trips appear on
// those lists.
TEST_F(BusinessTripRepositoryTest, TripsAreReadWithTheViewRightOfTripsOrOfTheirApproval)
{
    const TBusinessTrip stored = SavedTrip(TripAt(2025, 3, 3, 8));
    TTripFilter filter;
    filter.CompanyId = CompanyId;
    const auto read = [&] {
        TBusinessTrip trip;
        // Joins the messages of both reads, so the result is empty only when TryGet and List were
        // both allowed.
        return MessageOf([&] { Repo->TryGet(stored.Id, trip); }) + MessageOf([&] { Repo->List(filter); });
    };
    const struct {
        const char* Who;
        std::shared_ptr<ISessionUser> User;
        bool Reads;
    } users[] = {
        {"nobody signed in", nullptr, false},
        {"a viewer of the payroll lists", std::make_shared<TFixedSessionUser>(QStringLiteral("ola"), QStringList{QStringLiteral("PAYROLLS:podglad")}), false},
        {"a viewer of trips", std::make_shared<TFixedSessionUser>(QStringLiteral("ola"), QStringList{QStringLiteral("DELEGACJE:podglad")}), true},
        {"a viewer of their approval",
         std::make_shared<TFixedSessionUser>(QStringLiteral("ola"), QStringList{TripApprovalFunction + QStringLiteral(":podglad")}), true},
        {"an administrator", std::make_shared<TFixedSessionUser>(QStringLiteral("admin"), true), true},
    };
    for (const auto& u : users) {
        // Ends with each pass of the loop, so one user's rights do not reach the next case.
        const TSessionUserScope scope(u.User);
        EXPECT_EQ(read().isEmpty(), u.Reads) << u.Who << ": " << read().toStdString();
    }
}

// Approval closes both the header and the items, and a paid trip cannot be deleted either. The two
// messages for an approved trip differ: only the one for a cost ends with the hint to withdraw the
// approval.
TEST_F(BusinessTripRepositoryTest, ApprovedAndPaidTripsStayAsTheyAre)
{
    const TBusinessTrip trip = SavedTrip(TripAt(2025, 3, 3, 8));
    SetState(trip.Id, tsApproved);
    TTripCost cost = TTripCost::New(trip.Id, tckOther);
    cost.Amount = TripAmount("10");
    EXPECT_EQ(MessageOf<EBusinessTripError>([&] { Repo->SaveCost(cost, User); }),
              QString::fromUtf8("Delegacja DS/1/2025 jest zatwierdzona - zmiany tylko w poleceniu wyjazdu i rozliczonej (cofnij zatwierdzenie)."));
    // Loaded after the state was changed, so the copy is current and the refusal is due to the
    // state, not to a version conflict.
    TBusinessTrip header = Repo->Get(trip.Id);
    EXPECT_EQ(MessageOf<EBusinessTripError>([&] { Repo->Save(header, User); }),
              QString::fromUtf8("Delegacja DS/1/2025 jest zatwierdzona - zmiany tylko w poleceniu wyjazdu i rozliczonej."));
    SetState(trip.Id, tsPaid);
    EXPECT_EQ(MessageOf<EBusinessTripError>([&] { Repo->Delete(trip.Id, User); }),
              QString::fromUtf8("Delegacji DS/1/2025 nie można usunąć - jest wypłacona."));
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM podroz_koszt")), 0);
}

TEST_F(BusinessTripRepositoryTest, StoredCodesOutsideTheirRangeReadAsDefaults)
{
    // Saved only to create the tables, including the settings table filled below.
    SavedTrip(TripAt(2025, 3, 3, 8));
    Db.Connection().ExecSQL(QStringLiteral("INSERT INTO delegacje_ustawienia (id_firma, kurs_bez_zaliczki, sposob_wyplaty, termin_rozliczenia, "
                                           "dieta_krajowa, wersja) VALUES (%1, 2, 2, 30, 50, 3)")
                                .arg(CompanyId));
    TTripSettings s = Repo->Settings(CompanyId);
    EXPECT_EQ(s.RateRule, trrSettlementDay);
    EXPECT_EQ(s.PayoutMethod, tpmCash);
    EXPECT_EQ(s.SettlementDays, 30);
    EXPECT_EQ(TripPlain(s.DomesticDiet), QStringLiteral("50.00"));
    // The insert does not name this column, yet it reads as 100 percent.
    EXPECT_EQ(TripPlain(s.ForeignDietPercent), QStringLiteral("100.00"));
    EXPECT_EQ(s.Version, 3);
    // The table's own checks would reject the codes 0 and 4. They are switched off for this one
    // update and back on at once, to show that reading copes with such values by falling back to
    // the day before settlement and to transfer.
    Db.Connection().ExecSQL(QStringLiteral("PRAGMA ignore_check_constraints = ON"));
    Db.Connection().ExecSQL(QStringLiteral("UPDATE delegacje_ustawienia SET kurs_bez_zaliczki = 0, sposob_wyplaty = 4"));
    Db.Connection().ExecSQL(QStringLiteral("PRAGMA ignore_check_constraints = OFF"));
    s = Repo->Settings(CompanyId);
    EXPECT_EQ(s.RateRule, trrDayBeforeSettlement);
    EXPECT_EQ(s.PayoutMethod, tpmTransfer);

    // With the tables in place the rates come from the seeded rows, not from the built-in list
    // used when no table exists.
    const TForeignDietRates rates = Repo->ForeignRates();
    ASSERT_EQ(rates.size(), 120u);
    EXPECT_EQ(rates.front().Source, fdsCatalog);
    EXPECT_EQ(rates.front().ModifiedBy, QStringLiteral("QEV"));
}
