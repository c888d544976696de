/*
 * Tests the stored parts of a business trip through the repository: stages, meals, costs, advances
 * and currency rates. A test saves a trip, changes its parts, reads the trip again and compares it
 * with the expected rows, often calling ExpectTotalsCurrent after a change. Exchange rates come
 * from a fake provider that knows only what a test has published, so the order of publishing,
 * saving and FillRates decides the outcome. Refusals are compared by their full message, and row
 * counts are read directly from the tables.
 */
#include "TripStoreSupport.h"

#include "platform/testing/MessageOf.h"

namespace {

class BusinessTripItemsTest : public TripStoreTest {
protected:
    // A trip of three days from 3 March 2025 08:00 with a German stage from the second day's morning.
    TBusinessTrip ForeignTrip(TTripStage& AStage)
    {
        // The length is in minutes: 3 * 1440 = 4320, three full days.
        TBusinessTrip trip = SavedTrip(TripAt(2025, 3, 3, 8), 3 * 1440);
        AStage = TTripStage();
        AStage.TripId = trip.Id;
        // Lower case and blanks are deliberate; the first test expects the stored code to be DE.
        AStage.CountryCode = QStringLiteral(" de ");
        AStage.CountryName = QStringLiteral("Niemcy");
        AStage.StartAt = TripAt(2025, 3, 4, 6);
        Repo->SaveStage(AStage, User);
        // Read again because saving the stage also changes the trip, for instance its foreign
        // mark; the earlier copy would be out of date.
        return Repo->Get(trip.Id);
    }
    TTripAdvance Advance(qint32 ATripId, const char* ACurrency, const char* AAmount, TDateTime ADay)
    {
        // No rate is set here, so the one a test finds in the returned advance was filled in by
        // SaveAdvance.
        TTripAdvance a;
        a.TripId = ATripId;
        a.Currency = QString::fromLatin1(ACurrency);
        a.Amount = TripAmount(AAmount);
        a.Date = ADay;
        Repo->SaveAdvance(a, User);
        return a;
    }
    // Returns nullptr when the trip has no rate for the currency. The pointer leads into
    // ATrip.Rates, so it is valid only as long as that trip object lives and its rates aren't
    // changed.
    const TTripCurrencyRate* RateOf(const TBusinessTrip& ATrip, const char* ACurrency)
    {
        const int i = TTripCurrencyRateArrayHelper::IndexOfCurrency(ATrip.Rates, QString::fromLatin1(ACurrency));
        return i < 0 ? nullptr : &ATrip.Rates[static_cast<size_t>(i)];
    }
    TTripCost ForeignCost(qint32 ATripId, const char* ACurrency, const char* AAmount)
    {
        TTripCost c = TTripCost::New(ATripId, tckOther);
        c.Currency = QString::fromLatin1(ACurrency);
        c.Amount = TripAmount(AAmount);
        c.Description = QStringLiteral("Opłata");
        Repo->SaveCost(c, User);
        return c;
    }
};

} // namespace

// Follows the foreign mark through the life of two stages: set by the first, kept while one is
// left, and cleared together with the foreign end time when the last is deleted.
TEST_F(BusinessTripItemsTest, TheFirstStageMakesTheTripForeignAndTheLastOneDeletedDomestic)
{
    TTripStage stage;
    TBusinessTrip trip = ForeignTrip(stage);
    EXPECT_GT(stage.Id, 0);
    EXPECT_EQ(stage.Order, 1);
    EXPECT_EQ(trip.Stages.size(), 1u);
    EXPECT_EQ(trip.Stages[0].CountryCode, QStringLiteral("DE"));
    EXPECT_EQ(trip.ForeignEndAt, trip.ReturnAt);
    EXPECT_TRUE(trip.IsForeign);
    ExpectTotalsCurrent(trip.Id);

    // An earlier stage takes the first place; both are renumbered.
    TTripStage earlier;
    earlier.TripId = trip.Id;
    earlier.CountryCode = QStringLiteral("CZ");
    // 3 March 14:00 lies before the first stage's 4 March 06:00, so the stage saved second must
    // come first: places follow the start time, not the order of saving.
    earlier.StartAt = TripAt(2025, 3, 3, 14);
    Repo->SaveStage(earlier, User);
    EXPECT_EQ(earlier.Order, 1);
    trip = Repo->Get(trip.Id);
    ASSERT_EQ(trip.Stages.size(), 2u);
    EXPECT_EQ(trip.Stages[1].Id, stage.Id);
    EXPECT_EQ(trip.Stages[1].Order, 2);
    ExpectTotalsCurrent(trip.Id);

    // The fields are id, trip, stage and day number, then breakfast, lunch, dinner and hospital
    // stay.
    TTripMeals meals{0, trip.Id, stage.Id, 1, true, true, false, false};
    Repo->SaveMeals(meals, User);
    Repo->DeleteStage(stage.Id, User);
    // The meals belonged to the deleted stage and must go with it.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM podroz_dzien")), 0);
    EXPECT_TRUE(Repo->Get(trip.Id).IsForeign);
    Repo->DeleteStage(earlier.Id, User);
    trip = Repo->Get(trip.Id);
    EXPECT_FALSE(trip.IsForeign);
    EXPECT_EQ(trip.ForeignEndAt, 0);
    ExpectTotalsCurrent(trip.Id);

    // A copy that still carries the deleted stage's id but names another trip; the repository must
    // refuse it and not store it there.
    TTripStage foreignStage = stage;
    foreignStage.TripId = SavedTrip(TripAt(2025, 5, 5, 8)).Id;
    EXPECT_EQ(MessageOf<EBusinessTripError>([&] { Repo->SaveStage(foreignStage, User); }), QString::fromUtf8("Etap nie należy do tej delegacji."));
    EXPECT_EQ(MessageOf<EBusinessTripError>([&] { Repo->DeleteStage(stage.Id, User); }),
              QString::fromUtf8("Nie znaleziono pozycji delegacji (id %1).").arg(stage.Id));
}

// Meals are identified by trip, stage and day number, not by the id passed in. The test replaces a
// day, empties it, and then tries refused days one at a time and within a list.
TEST_F(BusinessTripItemsTest, MealsReplaceTheirDayAndAreCheckedFirst)
{
    TTripStage stage;
    const TBusinessTrip trip = ForeignTrip(stage);
    TTripMeals day{0, trip.Id, 0, 1, true, false, true, false};
    Repo->SaveMeals(day, User);
    EXPECT_GT(day.Id, 0);
    // Same trip, no stage and the same day, but id 0: the stored day is replaced as a whole, so
    // the earlier breakfast and dinner aren't kept.
    TTripMeals again{0, trip.Id, 0, 1, false, true, false, false};
    Repo->SaveMeals(again, User);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM podroz_dzien WHERE obiad = 1 AND sniadanie = 0")), 1);
    ExpectTotalsCurrent(trip.Id);

    TTripMeals none{again.Id, trip.Id, 0, 1, false, false, false, false};
    Repo->SaveMeals(none, User);
    // A day with nothing marked isn't stored: its row is deleted and the id goes back to 0. The
    // empty table also shows that the replacement had left no second row.
    EXPECT_EQ(none.Id, 0);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM podroz_dzien")), 0);

    // Three refusals: a hospital stay on a day without a stage, a stage id that doesn't exist, and
    // day number 0.
    const struct {
        TTripMeals Meals;
        const char* Message;
    } refused[] = {
        {{0, trip.Id, 0, 1, false, false, false, true}, "Pobyt w szpitalu (25% diety) dotyczy podróży zagranicznej (§ 15)."},
        {{0, trip.Id, stage.Id + 50, 1, true, false, false, false}, "Etap posiłków nie należy do tej delegacji."},
        {{0, trip.Id, stage.Id, 0, true, false, false, false}, "Numer doby musi być większy od zera."},
    };
    for (const auto& c : refused) {
        // SaveMeals writes the id back, so it needs an object it can change; the table's rows are
        // const.
        TTripMeals m = c.Meals;
        EXPECT_EQ(MessageOf<EBusinessTripError>([&] { Repo->SaveMeals(m, User); }), QString::fromUtf8(c.Message));
    }

    // A list with one refused day leaves every day as it was.
    TTripMeals kept{0, trip.Id, stage.Id, 2, true, false, false, false};
    Repo->SaveMeals(kept, User);
    // The first entry would add day 1 and the second would clear the stored day 2; only the third
    // is refused. The counts below show that neither of the two valid entries took effect.
    TTripMealsList list = {{0, trip.Id, stage.Id, 1, true, true, true, false},
                           {0, trip.Id, stage.Id, 2, false, false, false, false},
                           {0, trip.Id, 0, 1, false, false, false, true}};
    EXPECT_EQ(MessageOf<EBusinessTripError>([&] { Repo->SaveMealsList(list, User); }),
              QString::fromUtf8("Pobyt w szpitalu (25% diety) dotyczy podróży zagranicznej (§ 15)."));
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM podroz_dzien")), 1);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM podroz_dzien WHERE numer_doby = 2 AND sniadanie = 1")), 1);

    // Without the refused entry the list goes through: day 1 is added and the empty day 2 removes
    // the stored one, so one row is left again.
    list.pop_back();
    Repo->SaveMealsList(list, User);
    EXPECT_GT(list[0].Id, 0);
    EXPECT_EQ(list[1].Id, 0);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM podroz_dzien")), 1);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM podroz_dzien WHERE numer_doby = 1 AND kolacja = 1")), 1);
    ExpectTotalsCurrent(trip.Id);
}

// Adds, changes and deletes costs, and checks that numbers are handed out in the order of saving
// and that the trip's totals follow each step.
TEST_F(BusinessTripItemsTest, CostsAreNumberedAndKeepTheTotalsCurrent)
{
    const TBusinessTrip trip = SavedTrip(TripAt(2025, 3, 3, 8), 2 * 1440);
    TTripCost ticket = TTripCost::New(trip.Id, tckTicket);
    ticket.Amount = TripAmount("89.90");
    ticket.Description = QStringLiteral("Bilet");
    Repo->SaveCost(ticket, User);
    TTripCost lodging = TTripCost::New(trip.Id, tckLodgingBill);
    lodging.Amount = TripAmount("250");
    lodging.Quantity = TripAmount("1");
    lodging.Description = QStringLiteral("Hotel");
    Repo->SaveCost(lodging, User);
    EXPECT_EQ(ticket.Order, 1);
    EXPECT_EQ(lodging.Order, 2);
    ExpectTotalsCurrent(trip.Id);
    // Neither cost concerns a vehicle, so both rows must hold 0 in the vehicle column.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM podroz_koszt WHERE rodzaj_pojazdu = 0")), 2);

    ticket.Amount = TripAmount("99.90");
    // The first save left an id in ticket, so this one updates the row. Transport comes to 99.90;
    // a second row would make it 189.80.
    Repo->SaveCost(ticket, User);
    TBusinessTrip stored = Repo->Get(trip.Id);
    EXPECT_EQ(TripPlain(stored.Costs[0].Amount), QStringLiteral("99.90"));
    EXPECT_EQ(TripPlain(stored.Totals.TransportPln), QStringLiteral("99.90"));
    ExpectTotalsCurrent(trip.Id);

    Repo->DeleteCost(ticket.Id, User);
    stored = Repo->Get(trip.Id);
    ASSERT_EQ(stored.Costs.size(), 1u);
    // Costs keep their number when an earlier one is deleted, unlike stages, which are renumbered
    // when an earlier one is added.
    EXPECT_EQ(stored.Costs[0].Order, 2);
    EXPECT_EQ(TripPlain(stored.Totals.TransportPln), QStringLiteral("0.00"));
    ExpectTotalsCurrent(trip.Id);

    TTripCost stray = lodging;
    // An id that no stored cost has, so the save must be refused and not turned into an insert.
    stray.Id = lodging.Id + 100;
    EXPECT_EQ(MessageOf<EBusinessTripError>([&] { Repo->SaveCost(stray, User); }), QString::fromUtf8("Koszt nie należy do tej delegacji."));
}

// Checks how advances produce a currency's rate: none for PLN, a mean weighted by amount for EUR,
// and a move to USD when the advances change their currency.
TEST_F(BusinessTripItemsTest, AdvancesGiveTheirCurrencyTheWeightedRate)
{
    TTripStage stage;
    const TBusinessTrip trip = ForeignTrip(stage);
    // An empty currency is stored as PLN with rate 1, and PLN gets no row among the trip's rates.
    const TTripAdvance pln = Advance(trip.Id, "", "300", EncodeDate(2025, 3, 1));
    EXPECT_EQ(pln.Currency, QStringLiteral("PLN"));
    EXPECT_EQ(pln.Rate, 1.0);
    EXPECT_TRUE(Repo->Get(trip.Id).Rates.empty());

    Rates->Publish("EUR", EncodeDate(2025, 2, 27), 4.30, "040/A/NBP/2025");
    Rates->Publish("EUR", EncodeDate(2025, 2, 28), 4.36, "041/A/NBP/2025");
    const TTripAdvance first = Advance(trip.Id, "eur", "1000", EncodeDate(2025, 2, 27));
    Advance(trip.Id, "EUR", "500", EncodeDate(2025, 2, 28));
    EXPECT_EQ(first.Rate, 4.30);
    EXPECT_EQ(first.RateTable, QStringLiteral("040/A/NBP/2025"));
    TBusinessTrip stored = Repo->Get(trip.Id);
    const TTripCurrencyRate* eur = RateOf(stored, "EUR");
    ASSERT_TRUE(eur);
    EXPECT_EQ(eur->Source, trsAdvance);
    // Weighted by amount: (1000 * 4.30 + 500 * 4.36) / 1500 = 6480 / 1500 = 4.32. A plain mean
    // would give 4.33.
    EXPECT_NEAR(eur->Rate, 4.32, 1e-9);
    // A row has room for one date and one table, and those of the first advance are expected.
    EXPECT_EQ(eur->RateDate, EncodeDate(2025, 2, 27));
    EXPECT_EQ(eur->Table, QStringLiteral("040/A/NBP/2025"));
    ExpectTotalsCurrent(trip.Id);

    // Moving the advances to USD drops EUR's advance rate and gives USD one.
    Rates->Publish("USD", EncodeDate(2025, 2, 27), 4.00, "040/A/NBP/2025");
    // Each advance is copied, and stored is read again only after the loop, so the saves don't
    // disturb the iteration.
    for (TTripAdvance a : stored.Advances) {
        if (a.IsPln())
            continue;
        a.Currency = QStringLiteral("USD");
        // Clears the EUR rate, so that the save has to find one for USD.
        a.Rate = 0;
        Repo->SaveAdvance(a, User);
    }
    stored = Repo->Get(trip.Id);
    EXPECT_FALSE(RateOf(stored, "EUR"));
    ASSERT_TRUE(RateOf(stored, "USD"));
    EXPECT_NEAR(RateOf(stored, "USD")->Rate, 4.0, 1e-9);
    ExpectTotalsCurrent(trip.Id);
}

// Takes one trip through the three sources of a rate and shows their rank: an advance's rate
// replaces one from NBP, while a manual rate gives way to neither.
TEST_F(BusinessTripItemsTest, NbpAndManualRatesStayWhereAdvancesLeaveThem)
{
    TTripStage stage;
    const TBusinessTrip trip = ForeignTrip(stage);
    ForeignCost(trip.Id, "EUR", "40");
    ForeignCost(trip.Id, "CHF", "20");
    Rates->Publish("EUR", EncodeDate(2025, 3, 7), 4.25, "047/A/NBP/2025");
    QStringList messages;
    // No CHF table yet: the EUR row comes from NBP, CHF is named.
    EXPECT_EQ(Repo->FillRates(trip.Id, EncodeDate(2025, 3, 10), messages), 1);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("CHF: "))) << messages[0].toStdString();
    TBusinessTrip stored = Repo->Get(trip.Id);
    ASSERT_TRUE(RateOf(stored, "EUR"));
    EXPECT_EQ(RateOf(stored, "EUR")->Source, trsNbp);
    ExpectTotalsCurrent(trip.Id);

    Rates->Publish("CHF", EncodeDate(2025, 3, 7), 4.60, "047/A/NBP/2025");
    // Only CHF is new, so the count is 1 although EUR has a rate too; the message of the previous
    // call must be gone.
    EXPECT_EQ(Repo->FillRates(trip.Id, EncodeDate(2025, 3, 10), messages), 1);
    EXPECT_TRUE(messages.isEmpty());

    // An advance without a rate gains one at the settlement and gives its currency the advance rate.
    TTripAdvance advance = Advance(trip.Id, "CHF", "100", EncodeDate(2025, 3, 1));
    EXPECT_EQ(advance.Rate, 0.0);
    EXPECT_EQ(RateOf(Repo->Get(trip.Id), "CHF")->Source, trsNbp);
    Rates->Publish("CHF", EncodeDate(2025, 2, 28), 4.50, "041/A/NBP/2025");
    // The table of 28 February now serves the advance of 1 March. The count is 0 because the
    // existing CHF row changes its source and no row is added.
    EXPECT_EQ(Repo->FillRates(trip.Id, EncodeDate(2025, 3, 10), messages), 0);
    stored = Repo->Get(trip.Id);
    EXPECT_EQ(RateOf(stored, "CHF")->Source, trsAdvance);
    EXPECT_NEAR(RateOf(stored, "CHF")->Rate, 4.50, 1e-9);
    EXPECT_NEAR(stored.Advances[0].Rate, 4.50, 1e-9);

    // A manual rate survives new advances and FillRates; a second SaveRate updates the same row.
    TTripCurrencyRate manual;
    manual.TripId = trip.Id;
    // An id that doesn't fit, on purpose: the row is found by its currency, and the real id is
    // written back.
    manual.Id = 999;
    manual.Currency = QStringLiteral(" eur");
    manual.Rate = 4.10;
    Repo->SaveRate(manual, User);
    // stored was read before the save, so equal ids prove that the existing EUR row was updated.
    EXPECT_EQ(manual.Id, RateOf(stored, "EUR")->Id);
    Rates->Publish("EUR", EncodeDate(2025, 3, 1), 4.40, "042/A/NBP/2025");
    // At 4.40 this advance would set the EUR rate if the row weren't manual; 4.10 is expected to
    // stay.
    Advance(trip.Id, "EUR", "50", EncodeDate(2025, 3, 1));
    EXPECT_EQ(Repo->FillRates(trip.Id, EncodeDate(2025, 3, 12), messages), 0);
    stored = Repo->Get(trip.Id);
    EXPECT_EQ(RateOf(stored, "EUR")->Source, trsManual);
    EXPECT_NEAR(RateOf(stored, "EUR")->Rate, 4.10, 1e-9);
    ExpectTotalsCurrent(trip.Id);

    Repo->DeleteRate(manual.Id, User);
    // Deleting the manual rate doesn't bring back the advance's rate, although the EUR advance is
    // still there.
    EXPECT_FALSE(RateOf(Repo->Get(trip.Id), "EUR"));
    ExpectTotalsCurrent(trip.Id);
}

// Swaps in a provider that notes whether the connection was inside a transaction during a lookup,
// then runs FillRates with one cost and one advance waiting for rates.
TEST_F(BusinessTripItemsTest, FillRatesAsksTheProviderBeforeItsTransaction)
{
    TTripStage stage;
    const TBusinessTrip trip = ForeignTrip(stage);
    ForeignCost(trip.Id, "EUR", "40");
    // Saved before the GBP table is published below, so the advance is stored without a rate.
    Advance(trip.Id, "GBP", "100", EncodeDate(2025, 3, 1));
    Rates->Publish("EUR", EncodeDate(2025, 3, 7), 4.25, "047/A/NBP/2025");
    Rates->Publish("GBP", EncodeDate(2025, 3, 1), 5.10, "042/A/NBP/2025");
    // A provider that downloads must never find a write lock held: the transaction would wait on it.
    struct TCheckingRates : TFakeTripRates {
        TDbConnection* Connection = nullptr;
        bool InTransaction = false;
        bool TryExchangeRate(const QString& C, TDateTime D, bool B, double& R, TDateTime& RD, QString& T, QString& E) override
        {
            // Once set, the mark stays, so a single lookup inside a transaction is enough to fail
            // the test.
            InTransaction = InTransaction || Connection->InTransaction();
            return TFakeTripRates::TryExchangeRate(C, D, B, R, RD, T, E);
        }
    };
    auto checking = std::make_shared<TCheckingRates>();
    // Taken over after both tables were published, so the new provider answers with the same
    // rates.
    checking->Tables = Rates->Tables;
    checking->Connection = &Db.Connection();
    Repo->SetRateProvider(checking);
    QStringList messages;
    // The advance saved before its table was published gains its rate now: EUR and GBP rows are new.
    EXPECT_EQ(Repo->FillRates(trip.Id, EncodeDate(2025, 3, 10), messages), 2);
    // Without this check the next one would also pass if the provider had never been asked.
    EXPECT_GT(checking->Lookups, 0);
    EXPECT_FALSE(checking->InTransaction);
    EXPECT_EQ(RateOf(Repo->Get(trip.Id), "GBP")->Source, trsAdvance);
}

// An advance tied to a payment document is fixed in amount and currency, can't be deleted and
// holds its trip in place; its notes may still change. Once the tie is cut, everything can be
// deleted.
TEST_F(BusinessTripItemsTest, AnAdvanceWithADocumentStaysAndKeepsItsTrip)
{
    const TBusinessTrip trip = SavedTrip(TripAt(2025, 3, 3, 8));
    TTripAdvance advance = Advance(trip.Id, "PLN", "1234.5", EncodeDate(2025, 3, 1));
    advance.Document = QStringLiteral("KW/7/2025");
    advance.DocumentId = 7;
    // Adding the document to a stored advance is allowed, since amount and currency stay as they
    // were.
    Repo->SaveAdvance(advance, User);

    TTripAdvance changed = advance;
    changed.Amount = TripAmount("1000");
    EXPECT_EQ(MessageOf<EBusinessTripError>([&] { Repo->SaveAdvance(changed, User); }),
              QString::fromUtf8("Zaliczka ma dokument KW/7/2025 (kasa / przelew) - kwoty i waluty nie można zmienić."));
    // Starts again from the stored state, so that the refused amount isn't sent along with the
    // notes.
    changed = advance;
    changed.Notes = QStringLiteral("gotówka z kasy");
    Repo->SaveAdvance(changed, User);
    EXPECT_EQ(MessageOf<EBusinessTripError>([&] { Repo->DeleteAdvance(advance.Id, User); }),
              QString::fromUtf8("Zaliczki z dokumentem KW/7/2025 (kasa / przelew) nie można usunąć - najpierw usuń dokument."));
    EXPECT_EQ(MessageOf<EBusinessTripError>([&] { Repo->Delete(trip.Id, User); }),
              QString::fromUtf8("Delegacji DS/1/2025 nie można usunąć - zaliczka 1 234,50 zł ma dokument KW/7/2025 (kasa / przelew)."));
    // The notes were stored, and the refused calls in between didn't remove the row.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM podroz_zaliczka WHERE opis IS NOT NULL")), 1);
    TTripAdvance stray = advance;
    stray.Id = advance.Id + 10;
    EXPECT_EQ(MessageOf<EBusinessTripError>([&] { Repo->SaveAdvance(stray, User); }), QString::fromUtf8("Zaliczka nie należy do tej delegacji."));

    // Without its document the advance and then the whole trip go, children first.
    Db.Connection().ExecSQL(QStringLiteral("UPDATE podroz_zaliczka SET id_dokument = 0"));
    Repo->DeleteAdvance(advance.Id, User);
    // A new advance and a day of meals give the trip children again, so that deleting it has
    // dependent rows to remove.
    Advance(trip.Id, "PLN", "100", EncodeDate(2025, 3, 1));
    TTripMeals meals{0, trip.Id, 0, 1, true, false, false, false};
    Repo->SaveMeals(meals, User);
    Repo->Delete(trip.Id, User);
    // Looks at the first six trip tables by name, so a row left behind in one of them is reported
    // with its table.
    for (const QString& table : BusinessTripTableNames().mid(0, 6))
        EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM ") + table), 0) << table.toStdString();
}

// Shows which day's table FillRates picks for a currency without an advance, and that the
// company's setting changes the choice.
TEST_F(BusinessTripItemsTest, FillRatesTakesTheTableTheRateRuleNames)
{
    TTripStage stage;
    const TBusinessTrip trip = ForeignTrip(stage);
    ForeignCost(trip.Id, "CHF", "20");
    // The stage's per diems are in EUR, whose rate is typed: CHF is the one currency left to fill.
    TTripCurrencyRate eur;
    eur.TripId = trip.Id;
    eur.Currency = QStringLiteral("EUR");
    eur.Rate = 4.2;
    Repo->SaveRate(eur, User);
    QStringList messages;
    EXPECT_EQ(Repo->FillRates(trip.Id, EncodeDate(2025, 3, 10), messages), 0);
    // The whole list is compared, so a message about EUR would fail too: its typed rate leaves
    // nothing to ask for.
    EXPECT_EQ(messages, QStringList{QString::fromUtf8("CHF: brak tabeli kursów NBP dla CHF")});
    EXPECT_FALSE(RateOf(Repo->Get(trip.Id), "CHF"));

    // The last table before the settlement day, not the day's own.
    Rates->Publish("CHF", EncodeDate(2025, 3, 7), 4.60, "047/A/NBP/2025");
    Rates->Publish("CHF", EncodeDate(2025, 3, 10), 4.70, "048/A/NBP/2025");
    EXPECT_EQ(Repo->FillRates(trip.Id, EncodeDate(2025, 3, 10), messages), 1);
    EXPECT_TRUE(messages.isEmpty());
    // The settlement is on 10 March and that day has a table of its own, yet the one of 7 March is
    // taken under the default rule.
    EXPECT_EQ(RateOf(Repo->Get(trip.Id), "CHF")->Table, QStringLiteral("047/A/NBP/2025"));

    // With the settlement day's rule the day's own table; the row is updated, not added.
    Db.Connection().ExecSQL(QStringLiteral("INSERT INTO delegacje_ustawienia (id_firma, kurs_bez_zaliczki) VALUES (%1, 2)").arg(CompanyId));
    EXPECT_EQ(Repo->FillRates(trip.Id, EncodeDate(2025, 3, 10), messages), 0);
    const TBusinessTrip stored = Repo->Get(trip.Id);
    // Still one row each for EUR and CHF: the CHF row took the new table, and the typed EUR rate
    // wasn't touched.
    ASSERT_EQ(stored.Rates.size(), 2u);
    EXPECT_EQ(RateOf(stored, "CHF")->Table, QStringLiteral("048/A/NBP/2025"));
    EXPECT_EQ(RateOf(stored, "CHF")->Source, trsNbp);
    EXPECT_EQ(RateOf(stored, "EUR")->Source, trsManual);
    ExpectTotalsCurrent(trip.Id);
}
