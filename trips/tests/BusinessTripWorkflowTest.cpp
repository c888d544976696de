/*
 * Runs a trip through its states in a real repository: order, settled, approved, paid, and back
 * again with Reopen, Unapprove and UnmarkPaid. The tests check what each step stores, when it is
 * refused and how the payroll hooks steer it. Version ties the steps together: an operation that
 * finds the trip changed since its own read fails with a conflict and writes nothing. A second
 * repository on its own connection plays another workstation, and hooks placed between read and
 * write make the clashes happen at a fixed moment instead of by timing.
 */
#include "TripStoreSupport.h"

#include "platform/testing/MessageOf.h"

namespace {

class BusinessTripWorkflowTest : public TripStoreTest {
protected:
    void TearDown() override
    {
        // Tests store lambdas in the hooks that capture their locals by reference. Emptied here,
        // the hooks cannot be called after those locals are gone.
        ClearTripHooks();
        TripStoreTest::TearDown();
    }
    // Saves a trip and settles it on the day after departure. The payout method is stored before
    // the settlement, with an extra Save only when it differs from the transfer that SavedTrip is
    // taken to use.
    TBusinessTrip SettledTrip(TTripPayoutMethod AMethod = tpmTransfer)
    {
        TBusinessTrip trip = SavedTrip(TripAt(2025, 3, 3, 8), 600);
        if (AMethod != tpmTransfer) {
            trip.PayoutMethod = AMethod;
            Repo->Save(trip, User);
        }
        Repo->Settle(trip.Id, EncodeDate(2025, 3, 4), User);
        // Read again, because Settle gets only the id: the local copy would still have the old
        // state and Version that the tests compare with.
        return Repo->Get(trip.Id);
    }
    // A two-day trip with a day in the United States, whose per diem is in USD.
    TBusinessTrip UsdTrip()
    {
        // 2 * 1440 = 2880 minutes is two full days; the stage starts at 14:00, six hours after the
        // departure.
        const TBusinessTrip trip = SavedTrip(TripAt(2025, 3, 3, 8), 2 * 1440);
        TTripStage stage;
        stage.TripId = trip.Id;
        stage.CountryCode = QStringLiteral("US");
        stage.CountryName = QStringLiteral("Stany Zjednoczone");
        stage.StartAt = TripAt(2025, 3, 3, 14);
        Repo->SaveStage(stage, User);
        return Repo->Get(trip.Id);
    }
    // The repository of another workstation on the same database; its user is OtherUser.
    std::unique_ptr<TBusinessTripRepository>& OtherStation()
    {
        OtherConnection = Db.OpenConnection();
        Other = std::make_unique<TBusinessTripRepository>(OtherConnection.get(), Rates);
        // The clock is a day and two hours ahead of the first station's, which stamps 1 June
        // 10:00, so a stored time tells whose write it was.
        Other->SetClock([] { return TripAt(2025, 6, 2, 12, 0); });
        OtherUser.Login = QStringLiteral("bkowal");
        OtherUser.FullName = QStringLiteral("Beata Kowal");
        return Other;
    }
    // Declared before the repository that uses it through a bare pointer: members are destroyed in
    // reverse order, so the repository goes first and the connection outlives it.
    std::unique_ptr<TDbConnection> OtherConnection;
    std::unique_ptr<TBusinessTripRepository> Other;
    TUser OtherUser;

    // Reads the column straight from the table, past the repository, so that a real NULL can be
    // told from a 0 or an empty text. The column name becomes part of the SQL text, since a name
    // cannot be a bound parameter; callers pass literals.
    QString Column(qint32 ATripId, const char* AColumn)
    {
        TDbQuery q(Db.Connection(), QStringLiteral("SELECT %1 FROM podroz_sluzbowa WHERE id = %2").arg(QString::fromLatin1(AColumn)).arg(ATripId));
        q.Open();
        return q.Fields(0).IsNull() ? QStringLiteral("NULL") : q.Fields(0).AsString();
    }
};

} // namespace

TEST_F(BusinessTripWorkflowTest, SettlingAgainRenewsDayRatesAndTotalsButNotState)
{
    const TBusinessTrip trip = SavedTrip(TripAt(2025, 3, 3, 8), 600);
    // Day 0 means none given. Neither this refusal nor the next may touch the trip, which the
    // Version check after the successful settlement confirms.
    EXPECT_EQ(MessageOf<EBusinessTripError>([&] { Repo->Settle(trip.Id, 0, User); }), QString::fromUtf8("Podaj dzień rozliczenia."));
    EXPECT_EQ(MessageOf<EBusinessTripError>([&] { Repo->Settle(trip.Id, TripAt(2025, 3, 2, 23), User); }),
              QString::fromUtf8("Dzień rozliczenia nie może być wcześniejszy niż wyjazd."));

    // The departure day itself is accepted; the time of day is dropped.
    Repo->Settle(trip.Id, TripAt(2025, 3, 3, 17), User);
    const TBusinessTrip settled = Repo->Get(trip.Id);
    EXPECT_EQ(settled.State, tsSettled);
    EXPECT_EQ(settled.SettlementDate, EncodeDate(2025, 3, 3));
    EXPECT_EQ(settled.Version, trip.Version + 2) << "the day and the state";

    // A cost added meanwhile is in the totals of the second settlement.
    Db.Connection().ExecSQL(QStringLiteral("INSERT INTO podroz_koszt (id_podroz_sluzbowa, rodzaj, opis, waluta, kwota, ilosc, kolejnosc) "
                                           "VALUES (%1, 7, 'Parking', 'PLN', 12.5, 0, 1)")
                                .arg(trip.Id));
    Repo->Settle(trip.Id, EncodeDate(2025, 3, 10), User);
    const TBusinessTrip again = Repo->Get(trip.Id);
    EXPECT_EQ(again.State, tsSettled);
    EXPECT_EQ(again.Version, settled.Version + 1) << "the day only";
    EXPECT_EQ(again.SettlementDate, EncodeDate(2025, 3, 10));
    // The difference equals the parking cost, so the second settlement really added the trip up
    // again instead of keeping its earlier totals.
    EXPECT_EQ(TripPlain(again.Totals.TotalPln - settled.Totals.TotalPln), QStringLiteral("12.50"));
    ExpectTotalsCurrent(trip.Id);
}

TEST_F(BusinessTripWorkflowTest, AMissingRateStopsTheSettlementButKeepsItsDayAndTotals)
{
    // The USD per diem cannot be converted, as the rates of the fixture have nothing for that
    // currency.
    const TBusinessTrip trip = UsdTrip();
    const QString message = MessageOf<EBusinessTripError>([&] { Repo->Settle(trip.Id, EncodeDate(2025, 3, 6), User); });
    // The message is checked in three parts: the currency that is missing, the reason the provider
    // gave, and the advice to enter a rate by hand.
    EXPECT_TRUE(message.startsWith(QString::fromUtf8("Nie można rozliczyć delegacji - brak kursu waluty: USD. "))) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("brak tabeli kursów NBP dla USD"))) << message.toStdString();
    EXPECT_TRUE(message.endsWith(QString::fromUtf8(" Wpisz kurs ręcznie w zakładce „Rozliczenie”."))) << message.toStdString();
    const TBusinessTrip stopped = Repo->Get(trip.Id);
    EXPECT_EQ(stopped.State, tsOrder);
    // A settlement writes twice, first the day with the totals and then the state. Only the first
    // write happened, so Version rises by 1 instead of 2 and the trip remains an order.
    EXPECT_EQ(stopped.Version, trip.Version + 1) << "the day";
    EXPECT_EQ(stopped.SettlementDate, EncodeDate(2025, 3, 6));
    EXPECT_FALSE(stopped.Totals.Complete);
    ExpectTotalsCurrent(trip.Id);

    TTripCurrencyRate usd = TripRate("USD", 4.05);
    // SaveRate has no argument for the trip, so the rate itself must carry the id.
    usd.TripId = trip.Id;
    usd.RateDate = EncodeDate(2025, 3, 5);
    Repo->SaveRate(usd, User);
    // The same call on the same day now succeeds: the rate entered by hand fills the gap the
    // provider left.
    Repo->Settle(trip.Id, EncodeDate(2025, 3, 6), User);
    const TBusinessTrip settled = Repo->Get(trip.Id);
    EXPECT_EQ(settled.State, tsSettled);
    EXPECT_TRUE(settled.Totals.Complete);
}

TEST_F(BusinessTripWorkflowTest, TheSettlementAsksForRatesBeforeItWrites)
{
    // The provider may download a table: none of its look-ups may hold a transaction open.
    class TWatchingRates : public TFakeTripRates {
    public:
        explicit TWatchingRates(TDbConnection& AConnection) : FConnection(AConnection) {}
        bool InsideTransaction = false;
        bool TryExchangeRate(const QString& ACurrency, TDateTime ADate, bool ABefore, double& ARate, TDateTime& ARateDate, QString& ATable,
                             QString& AError) override
        {
            // The flag is never reset, so one look-up inside a transaction is enough to fail the
            // test, whatever the later ones do.
            InsideTransaction = InsideTransaction || FConnection.InTransaction();
            return TFakeTripRates::TryExchangeRate(ACurrency, ADate, ABefore, ARate, ARateDate, ATable, AError);
        }

    private:
        TDbConnection& FConnection;
    };
    const auto watching = std::make_shared<TWatchingRates>(Db.Connection());
    // Published for the day before the settlement, so the look-up finds a rate and the settlement
    // can run to its end.
    watching->Publish("USD", EncodeDate(2025, 3, 5), 4.10, "045/A/NBP/2025");
    Repo->SetRateProvider(watching);
    const TBusinessTrip trip = UsdTrip();
    Repo->Settle(trip.Id, EncodeDate(2025, 3, 6), User);
    // Without this check the test would also pass if the provider were never asked.
    EXPECT_GT(watching->Lookups, 0);
    EXPECT_FALSE(watching->InsideTransaction);
    const TBusinessTrip settled = Repo->Get(trip.Id);
    EXPECT_EQ(settled.State, tsSettled);
    // Fatal, because the next line reads the first element.
    ASSERT_EQ(settled.Rates.size(), 1u);
    EXPECT_EQ(settled.Rates[0].Table, QStringLiteral("045/A/NBP/2025"));
}

TEST_F(BusinessTripWorkflowTest, ApprovalChoosesThePayrollMonthTheLockAllows)
{
    // The clock says June 2025.
    struct TCase {
        const char* Name;
        // 0 matches no month, so nothing is locked in the first case. In the second June is locked
        // and the approval has to move on to July.
        int LockedMonth;
        int Year;
        int Month;
    };
    for (const TCase& c : {TCase{"current month", 0, 2025, 6}, TCase{"next month", 6, 2025, 7}}) {
        SCOPED_TRACE(c.Name);
        // A text returned by the hook is the reason a month is closed; an empty one leaves it
        // open. The lambda refers to the current case, so it is set anew in every round.
        TripPayrollLockHook = [&](qint32, qint32, qint32, int AYear, int AMonth) {
            return AYear == 2025 && AMonth == c.LockedMonth ? QStringLiteral("zamknięta") : QString();
        };
        const TBusinessTrip trip = SettledTrip(tpmPayroll);
        // The trip must come without a payroll month, otherwise the approval would have nothing to
        // choose.
        ASSERT_EQ(trip.PayrollYear, 0);
        Repo->Approve(trip.Id, User);
        const TBusinessTrip approved = Repo->Get(trip.Id);
        EXPECT_EQ(approved.State, tsApproved);
        EXPECT_EQ(approved.PayrollYear, c.Year);
        EXPECT_EQ(approved.PayrollMonth, c.Month);
        EXPECT_EQ(approved.ApprovedBy, QStringLiteral("Anna Nowak (anowak)"));
        EXPECT_EQ(approved.ApprovedAt, TripAt(2025, 6, 1, 10, 0));

        // Withdrawn, the approval keeps the month for the next one.
        Repo->Unapprove(trip.Id, User);
        const TBusinessTrip back = Repo->Get(trip.Id);
        EXPECT_EQ(back.State, tsSettled);
        EXPECT_EQ(Column(trip.Id, "zatwierdzil"), QStringLiteral("NULL"));
        EXPECT_EQ(Column(trip.Id, "data_zatwierdzenia"), QStringLiteral("NULL"));
        EXPECT_EQ(back.PayrollYear, c.Year);
        EXPECT_EQ(back.PayrollMonth, c.Month);
    }
}

TEST_F(BusinessTripWorkflowTest, ThePayrollHooksRefuseAndRecalculate)
{
    std::vector<QString> recalculated;
    // Notes each request as person:month.year, so the list shows how often a recalculation was
    // asked for as well as what for.
    TripPayrollRecalcHook = [&](qint32, qint32 APersonId, int AYear, int AMonth) {
        recalculated.push_back(QStringLiteral("%1:%2.%3").arg(APersonId).arg(AMonth).arg(AYear));
    };
    const TBusinessTrip trip = SettledTrip(tpmPayroll);
    // The month is chosen by hand before it is locked. Unlike an unset month, it is not moved to
    // the next open one: the approval fails with the hook's own text.
    Repo->SetPayout(trip.Id, tpmPayroll, 2025, 3, User);
    TripPayrollLockHook = [](qint32, qint32, qint32, int AYear, int AMonth) {
        return AYear == 2025 && AMonth == 3 ? QStringLiteral("Lista zatwierdzona.") : QString();
    };
    EXPECT_EQ(MessageOf<EBusinessTripError>([&] { Repo->Approve(trip.Id, User); }), QStringLiteral("Lista zatwierdzona."));
    EXPECT_EQ(Repo->Get(trip.Id).State, tsSettled);
    // A refused approval must not have asked the payroll to recalculate anything.
    EXPECT_TRUE(recalculated.empty());

    TripPayrollLockHook = {};
    Repo->Approve(trip.Id, User);
    // Exactly one request, for the person and the month set above.
    EXPECT_EQ(recalculated, std::vector<QString>{QStringLiteral("12:3.2025")});

    // With the bridge in place a payroll refund is paid only by the approved list.
    TripPayrollPaymentsHook = [](qint32) { return TTripPayrollPayments{}; };
    EXPECT_EQ(MessageOf<EBusinessTripError>([&] { Repo->MarkPaid(trip.Id, EncodeDate(2025, 3, 28), QString(), 0, User); }),
              Format(QString::fromUtf8("Delegacja %s jest wypłacana na liście płac za 03.2025 - stan „wypłacona” ustawi zatwierdzenie listy płac."),
                     trip.Number));
}

TEST_F(BusinessTripWorkflowTest, MarkPaidTakesAtMostSixtyCharactersAndUnmarkClearsThePayout)
{
    const TBusinessTrip trip = SettledTrip();
    Repo->Approve(trip.Id, User);
    EXPECT_EQ(MessageOf<EBusinessTripError>([&] { Repo->MarkPaid(trip.Id, 0, QStringLiteral("KW/1"), 0, User); }),
              QString::fromUtf8("Podaj dzień wypłaty."));
    EXPECT_EQ(MessageOf<EBusinessTripError>(
                  [&] { Repo->MarkPaid(trip.Id, EncodeDate(2025, 3, 20), QStringLiteral("  ") + QString(61, QLatin1Char('K')) + QStringLiteral(" "), 0, User); }),
              QString::fromUtf8("Dokument wypłaty - najwyżej 60 znaków."));
    // The time of 9:00 is dropped from the stored day, and the document's id is kept next to its
    // text.
    Repo->MarkPaid(trip.Id, TripAt(2025, 3, 20, 9), QStringLiteral(" ") + QString(60, QLatin1Char('K')) + QStringLiteral(" "), 41, User);
    const TBusinessTrip paid = Repo->Get(trip.Id);
    EXPECT_EQ(paid.State, tsPaid);
    EXPECT_EQ(paid.PaidDate, EncodeDate(2025, 3, 20));
    EXPECT_EQ(paid.PayoutDocument, QString(60, QLatin1Char('K')));
    EXPECT_EQ(paid.PayoutDocumentId, 41);
    // Once paid, the way of payment is fixed until the payment is withdrawn.
    EXPECT_EQ(MessageOf<EBusinessTripError>([&] { Repo->SetPayout(trip.Id, tpmCash, 0, 0, User); }),
              Format(QString::fromUtf8("Delegacja %s jest wypłacona - cofnij wypłatę."), trip.Number));

    // Only the payment is undone: the day, the document and its id are cleared and the trip goes
    // back to approved, not further.
    Repo->UnmarkPaid(trip.Id, User);
    const TBusinessTrip back = Repo->Get(trip.Id);
    EXPECT_EQ(back.State, tsApproved);
    EXPECT_EQ(Column(trip.Id, "data_wyplaty"), QStringLiteral("NULL"));
    EXPECT_EQ(Column(trip.Id, "dokument_wyplaty"), QStringLiteral("NULL"));
    EXPECT_EQ(back.PayoutDocumentId, 0);
    // Going back in state still moves Version forward, so a station holding the paid copy gets a
    // conflict.
    EXPECT_EQ(back.Version, paid.Version + 1);
}

TEST_F(BusinessTripWorkflowTest, EachOperationRefusesTheWrongState)
{
    // A trip that is only an order is the wrong state for each operation in the table. Settle is
    // left out, being the step an order does take further down.
    const TBusinessTrip order = SavedTrip(TripAt(2025, 3, 3, 8));
    const QString n = order.Number;
    struct TCase {
        const char* Name;
        std::function<void()> Run;
        // Where a message mentions the state, it has to be the one the trip is really in, here
        // "polecenie wyjazdu".
        QString Message;
    };
    const std::vector<TCase> cases = {
        {"reopen", [&] { Repo->Reopen(order.Id, User); }, Format(QString::fromUtf8("Delegacja %s nie jest rozliczona."), n)},
        {"approve", [&] { Repo->Approve(order.Id, User); },
         Format(QString::fromUtf8("Zatwierdzić można tylko rozliczoną delegację (%s jest polecenie wyjazdu)."), n)},
        {"unapprove", [&] { Repo->Unapprove(order.Id, User); },
         Format(QString::fromUtf8("Delegacja %s nie jest zatwierdzona (stan: polecenie wyjazdu)."), n)},
        {"mark paid", [&] { Repo->MarkPaid(order.Id, EncodeDate(2025, 3, 5), QString(), 0, User); },
         Format(QString::fromUtf8("Wypłacić można tylko zatwierdzoną delegację (%s jest polecenie wyjazdu)."), n)},
        {"unmark paid", [&] { Repo->UnmarkPaid(order.Id, User); }, Format(QString::fromUtf8("Delegacja %s nie jest wypłacona."), n)},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(MessageOf<EBusinessTripError>(c.Run), c.Message);
    }
    // An unchanged Version after all the refusals shows that none of them wrote to the trip.
    EXPECT_EQ(Repo->Get(order.Id).Version, order.Version);

    // Approval needs the approver's right; the change of the trip does not give it.
    SetSessionUser(TFixedSessionUser::EveryRightBut(QStringLiteral("anowak"), TripApprovalFunction));
    Repo->Settle(order.Id, EncodeDate(2025, 3, 3), User);
    EXPECT_FALSE(MessageOf<EBusinessTripAccessError>([&] { Repo->Approve(order.Id, User); }).isEmpty());
    Repo->Reopen(order.Id, User);
    const TBusinessTrip reopened = Repo->Get(order.Id);
    EXPECT_EQ(reopened.State, tsOrder);
    EXPECT_EQ(Column(order.Id, "data_rozliczenia"), QStringLiteral("NULL"));
    // Reopening clears the settlement day but leaves the trip with its calculated totals.
    EXPECT_TRUE(reopened.Totals.TotalPln > Currency());
}

TEST_F(BusinessTripWorkflowTest, TheSecondOfTwoApprovalsGetsTheConflictAndWritesNothing)
{
    const TBusinessTrip trip = SettledTrip(tpmPayroll);
    TBusinessTripRepository& second = *OtherStation();

    // The first workstation approves while the second one is between its read and its write.
    bool once = true;
    TripPayrollLockHook = [&](qint32, qint32, qint32, int, int) {
        if (once) {
            once = false;
            Repo->Approve(trip.Id, User);
        }
        return QString();
    };
    // The second station read Version n and the first has since stored n + 1, so the write no
    // longer matches what was read.
    EXPECT_EQ(MessageOf<EBusinessTripConflictError>([&] { second.Approve(trip.Id, OtherUser); }),
              Format(QString::fromUtf8("Delegację %s zmienił w międzyczasie inny użytkownik - wczytaj ją ponownie."), trip.Number));
    const TBusinessTrip stored = Repo->Get(trip.Id);
    EXPECT_EQ(stored.State, tsApproved);
    // One step only, from the first approval. The user and time below are the first station's too,
    // so nothing of the second attempt was stored.
    EXPECT_EQ(stored.Version, trip.Version + 1);
    EXPECT_EQ(stored.ApprovedBy, QStringLiteral("Anna Nowak (anowak)"));
    EXPECT_EQ(stored.ApprovedAt, TripAt(2025, 6, 1, 10, 0));
}

TEST_F(BusinessTripWorkflowTest, ASettlementOrPayoutOverAnotherStationsChangeIsRefused)
{
    TBusinessTripRepository& second = *OtherStation();
    const auto conflict = [](const TBusinessTrip& ATrip) {
        return Format(QString::fromUtf8("Delegację %s zmienił w międzyczasie inny użytkownik - wczytaj ją ponownie."), ATrip.Number);
    };

    // Settled again here while the other station reopens it: the reopening stands, no settled day.
    const TBusinessTrip settled = SettledTrip();
    // The callback runs after Repo has read the trip and before its write transaction begins. It
    // is set on Repo only, so the call to the other repository does not trigger it again.
    Repo->SetBeforeWriteTransaction([&] { second.Reopen(settled.Id, OtherUser); });
    EXPECT_EQ(MessageOf<EBusinessTripConflictError>([&] { Repo->Settle(settled.Id, EncodeDate(2025, 3, 10), User); }), conflict(settled));
    EXPECT_EQ(Repo->Get(settled.Id).State, tsOrder);
    // The refused settlement would have written 10 March; NULL proves that its first write, the
    // day, was held back as well.
    EXPECT_EQ(Column(settled.Id, "data_rozliczenia"), QStringLiteral("NULL"));

    // Two stations settle one order: the second is told.
    const TBusinessTrip order = SavedTrip(TripAt(2025, 3, 3, 8), 600);
    Repo->SetBeforeWriteTransaction([&] { second.Settle(order.Id, EncodeDate(2025, 3, 5), OtherUser); });
    EXPECT_EQ(MessageOf<EBusinessTripConflictError>([&] { Repo->Settle(order.Id, EncodeDate(2025, 3, 4), User); }), conflict(order));
    TBusinessTrip stored = Repo->Get(order.Id);
    EXPECT_EQ(stored.State, tsSettled);
    // 5 March is the other station's day. The 4 March given here came second and left no trace.
    EXPECT_EQ(stored.SettlementDate, EncodeDate(2025, 3, 5));
    EXPECT_EQ(stored.ModifiedBy, second.Get(order.Id).ModifiedBy);

    // Two stations pay one trip: it is paid once, with the first document.
    Repo->SetBeforeWriteTransaction({});
    const TBusinessTrip cash = SettledTrip(tpmCash);
    Repo->Approve(cash.Id, User);
    // The two documents differ only in their number, so the column read at the end tells which
    // payment was stored.
    Repo->SetBeforeWriteTransaction([&] { second.MarkPaid(cash.Id, EncodeDate(2025, 3, 6), QStringLiteral("KW/2/2025"), 0, OtherUser); });
    EXPECT_EQ(MessageOf<EBusinessTripConflictError>([&] { Repo->MarkPaid(cash.Id, EncodeDate(2025, 3, 6), QStringLiteral("KW/1/2025"), 0, User); }),
              conflict(cash));
    Repo->SetBeforeWriteTransaction({});
    stored = Repo->Get(cash.Id);
    EXPECT_EQ(stored.State, tsPaid);
    EXPECT_EQ(Column(cash.Id, "dokument_wyplaty"), QStringLiteral("KW/2/2025"));
}

TEST_F(BusinessTripWorkflowTest, SetPayoutStoresTheMonthOnlyWhereThePayrollMayUseIt)
{
    const TBusinessTrip employee = SavedTrip(TripAt(2025, 3, 3, 8));
    // An employee's month is kept even for a cash payout, since an amount over the limits may
    // still have to go through the payroll.
    Repo->SetPayout(employee.Id, tpmCash, 2025, 4, User);
    TBusinessTrip stored = Repo->Get(employee.Id);
    EXPECT_EQ(stored.PayoutMethod, tpmCash);
    EXPECT_EQ(stored.PayrollYear, 2025);
    EXPECT_EQ(stored.PayrollMonth, 4);
    // Unlike the changes of state, setting the payout does not raise Version.
    EXPECT_EQ(stored.Version, employee.Version);

    // No PersonId is set: for this kind of person the name is enough, and the remaining fields are
    // the ones Save requires.
    TBusinessTrip other = TBusinessTrip::New(CompanyId, tpkOther, EncodeDate(2025, 3, 3));
    other.PersonName = QStringLiteral("Jan Zlecony");
    other.Purpose = QStringLiteral("Montaż");
    other.Destination = QStringLiteral("Gdańsk");
    other.DepartureAt = TripAt(2025, 3, 3, 8);
    other.ReturnAt = TripAt(2025, 3, 3, 18);
    Repo->Save(other, User);
    // The same arguments as for the employee, but another person's trip cannot be paid through the
    // payroll, so year and month are stored as 0 instead of 2025 and 4.
    Repo->SetPayout(other.Id, tpmCash, 2025, 4, User);
    stored = Repo->Get(other.Id);
    EXPECT_EQ(stored.PayrollYear, 0);
    EXPECT_EQ(stored.PayrollMonth, 0);
}
