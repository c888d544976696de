// Trips on the payroll through the payroll's own calculation: the components of the month's trips, trips
// marked paid by the approved lists, and what an approved list forbids.

#include "trips/uBusinessTripPayroll.h"

#include "TripStoreSupport.h"

#include "payroll/storage/testing/PayrollStoreFixture.h"
#include "platform/testing/MessageOf.h"

namespace {

// The real payroll repository and the trip repository work on one test database here, so trip
// components are seen only through the payroll's own calculation of an item. The bridge between
// them is registered with a static call, not held by this object, so the constructor and
// destructor must stay a matching pair.
class BusinessTripPayrollTest : public TPayrollStoreTest {
protected:
    BusinessTripPayrollTest()
    {
        // Needed before a trip is saved, because the first save builds the trip tables by running
        // the registered migrations.
        RegisterBusinessTripMigrations();
        // A fixed time, 20 March 2025, differs from both payment dates used below, so a paid date
        // taken from the clock would show up in the assertions.
        Trips.SetClock([] { return TripAt(2025, 3, 20, 10, 0); });
        TBusinessTripPayroll::Register(&Db.Connection(), &Repo);
        TripUser.Login = QStringLiteral("anowak");
    }
    ~BusinessTripPayrollTest() override
    {
        // A derived destructor's body runs before the base fixture is torn down, so the bridge is
        // removed while the connection and repository it was given pointers to still exist.
        TBusinessTripPayroll::Unregister();
        ClearTripHooks();
    }

    TEmploymentContract SavedContract(qint32 APerson, TDateTime AStart)
    {
        TEmploymentContract c = NewEmploymentContract(Company, APerson, AStart);
        // The number comes from the 2025 series whatever AStart says; all the contracts in these
        // tests start in that year.
        c.Number = Repo.NextContractNumber(Company, 2025);
        c.Position = QStringLiteral("Handlowiec");
        c.MonthlySalary = Currency::FromInt(6000);
        Repo.SaveContract(c, QStringLiteral("anna"));
        return c;
    }
    TPayroll SavedPayroll(const char* APaid)
    {
        TPayroll p = Repo.NewPayroll(Company, 2025, 3);
        p.PaymentDate = DbTextToDateTime(QString::fromLatin1(APaid));
        // Callers use the id of the returned list, so the list has to be saved before it is handed
        // back. Lists made here differ only in payment date, and the month is March 2025 for each,
        // which lets one month hold two lists.
        Repo.SavePayroll(p, QStringLiteral("anna"));
        return p;
    }
    // An approved employee's trip of the March 2025 payroll with the stored amounts given.
    TBusinessTrip ApprovedTrip(qint32 APerson, TTripPayoutMethod AMethod, const char* AExcess, const char* ABalance)
    {
        TBusinessTrip t = TBusinessTrip::New(Company, tpkEmployee, EncodeDate(2025, 3, 3));
        t.PersonId = APerson;
        t.PersonName = QStringLiteral("Nowak Anna");
        t.Purpose = QStringLiteral("Targi");
        t.Destination = QStringLiteral("Poznań");
        t.DepartureAt = TripAt(2025, 3, 3, 8);
        t.ReturnAt = TripAt(2025, 3, 3, 20);
        // Saving first gives the trip its id and number; the update below needs the id.
        Trips.Save(t, TripUser);
        // Save does not take the state from its caller, so state, payout month and amounts are
        // written straight to the row. Here stan 3 is approved, and tests below write 2 for
        // settled and 4 for paid. Going round Approve also means no payroll list is recalculated:
        // a trip made here reaches a list only when an item is added or recalculated afterwards.
        // The amounts are put in unquoted, so they must be plain SQL numbers such as 120 or -40.
        Exec(QStringLiteral("UPDATE podroz_sluzbowa SET stan = 3, sposob_wyplaty = %1, wyplata_rok = 2025, wyplata_miesiac = 3, "
                            "nadwyzka = %2, saldo = %3 WHERE id = %4")
                 .arg(TripPayoutMethodToDb(AMethod))
                 .arg(QString::fromLatin1(AExcess), QString::fromLatin1(ABalance))
                 .arg(t.Id));
        // Read again because t still holds the state and amounts from before the update.
        return Trips.Get(t.Id);
    }
    // The trip components of the contract's item on the list, as "kind amount name".
    QStringList TripComponentsOn(qint32 APayroll, qint32 AContract)
    {
        // Stays empty both when the item has no trip component and when the contract has no item
        // on the list, so a test expecting nothing must make sure the item was added.
        QStringList found;
        for (const TPayrollItem& listed : Repo.GetItems(APayroll)) {
            if (listed.ContractId != AContract)
                continue;
            TPayrollItem item;
            // Components are taken from the item loaded by its id, not from the row returned by
            // GetItems.
            EXPECT_TRUE(Repo.FindItem(listed.Id, item));
            for (const TPayComponent& c : item.Components)
                if (c.Kind == TPayComponentKind::pckTripTaxable || c.Kind == TPayComponentKind::pckTripRefund)
                    found << QStringLiteral("%1 %2 %3 %4")
                                 .arg(PayComponentKindToDb(c.Kind))
                                 .arg(c.Amount.ToPlainString(2), c.Name)
                                 .arg(c.SourceId);
        }
        return found;
    }

    // Base classes are constructed before members, so Db is ready when this initializer takes its
    // connection.
    TBusinessTripRepository Trips{&Db.Connection(), std::make_shared<TFakeTripRates>()};
    TUser TripUser;
};

} // namespace

// Both contracts of one person run in March and AddEmployees puts the person on the list. The
// 120.00 may appear once only: the contract from 2 January carries it and the one from 1 February
// stays without it, otherwise the same excess would be taxed twice.
TEST_F(BusinessTripPayrollTest, OnlyTheContractTakingOneOffPaymentsGetsTheTrip)
{
    const qint32 person = AddPerson(QStringLiteral("Nowak"), QStringLiteral("Anna"));
    const TEmploymentContract first = SavedContract(person, EncodeDate(2025, 1, 2));
    const TEmploymentContract second = SavedContract(person, EncodeDate(2025, 2, 1));
    // Has to exist before AddEmployees, since the components are worked out when the items are
    // calculated.
    const TBusinessTrip trip = ApprovedTrip(person, tpmTransfer, "120", "0");
    const TPayroll march = SavedPayroll("2025-03-31");
    Repo.AddEmployees(march.Id, QStringLiteral("anna"));
    EXPECT_EQ(TripComponentsOn(march.Id, first.Id),
              QStringList{QStringLiteral("20 120.00 Podróż służbowa - nadwyżka ponad limit (%1) %2").arg(trip.Number).arg(trip.Id)});
    EXPECT_TRUE(TripComponentsOn(march.Id, second.Id).isEmpty());
}

// The payout method decides what goes on the list. With a transfer, an excess of 120 becomes a
// taxable component (kind 20) while the balance of 300 stays off the payroll. With payout through
// the payroll, a balance of 300 becomes a refund (kind 21), but a balance of -40 gives no
// component at all, not a negative refund.
TEST_F(BusinessTripPayrollTest, TheExcessIsTaxableAndAPayrollBalanceIsRefunded)
{
    struct TCase {
        const char* Name;
        TTripPayoutMethod Method;
        const char* Excess;
        const char* Balance;
        QString Expected; // "kind amount prefix"
    };
    const TCase cases[] = {
        {"transfer with an excess", tpmTransfer, "120", "300", QString::fromUtf8("20 120.00 Podróż służbowa - nadwyżka ponad limit")},
        {"payroll balance", tpmPayroll, "0", "300", QString::fromUtf8("21 300.00 Zwrot kosztów podróży służbowej")},
        {"payroll, negative balance", tpmPayroll, "0", "-40", QString()},
    };
    // One list serves all the cases; they stay apart because each adds its own person, contract
    // and trip.
    const TPayroll march = SavedPayroll("2025-03-31");
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The first ten characters still tell the cases apart: "transfer w", "payroll ba" and
        // "payroll, n".
        const qint32 person = AddPerson(QString::fromLatin1(c.Name).left(10), QStringLiteral("Jan"));
        const TEmploymentContract contract = SavedContract(person, EncodeDate(2025, 1, 2));
        const TBusinessTrip trip = ApprovedTrip(person, c.Method, c.Excess, c.Balance);
        Repo.AddItem(march.Id, contract.Id, QStringLiteral("anna"));
        const QStringList found = TripComponentsOn(march.Id, contract.Id);
        // An empty expectation stands for no component; the loop must move on here, because
        // found[0] below would not exist.
        if (c.Expected.isEmpty()) {
            EXPECT_TRUE(found.isEmpty()) << found.join(u'|').toStdString();
            continue;
        }
        // ASSERT rather than EXPECT, since the next line reads the first element.
        ASSERT_EQ(found.size(), 1) << found.join(u'|').toStdString();
        // The trip's number and id are known only after saving, so they are added to the expected
        // prefix here.
        EXPECT_EQ(found[0], c.Expected + QStringLiteral(" (%1) %2").arg(trip.Number).arg(trip.Id));
    }
}

// A trip belongs to the first list that takes it, even while that list is a draft: neither list is
// approved here. The later list of the same month must leave it out, or the 300.00 would be
// refunded twice.
TEST_F(BusinessTripPayrollTest, ASecondListOfTheMonthDoesNotPayTheTripAgain)
{
    const qint32 person = AddPerson(QStringLiteral("Nowak"), QStringLiteral("Anna"));
    const TEmploymentContract contract = SavedContract(person, EncodeDate(2025, 1, 2));
    ApprovedTrip(person, tpmPayroll, "0", "300");
    const TPayroll march = SavedPayroll("2025-03-28");
    Repo.AddItem(march.Id, contract.Id, QStringLiteral("anna"));
    // Without the trip on the first list, its absence from the second would prove nothing.
    ASSERT_EQ(TripComponentsOn(march.Id, contract.Id).size(), 1);

    const TPayroll bonus = SavedPayroll("2025-03-31");
    Repo.AddItem(bonus.Id, contract.Id, QStringLiteral("anna"));
    EXPECT_TRUE(TripComponentsOn(bonus.Id, contract.Id).isEmpty());
    // The list that holds the trip keeps it when calculated again.
    Repo.RecalculatePayroll(march.Id);
    EXPECT_EQ(TripComponentsOn(march.Id, contract.Id).size(), 1);
}

// One trip is followed through a draft list, its approval and the approval's withdrawal.
// SyncPayrollPaid carries the list's status over to the trips and returns how many trips it
// changed, so a repeated call with nothing new returns 0.
TEST_F(BusinessTripPayrollTest, AnApprovedListStopsChangesAndMarksItsTripsPaid)
{
    const qint32 person = AddPerson(QStringLiteral("Nowak"), QStringLiteral("Anna"));
    const TEmploymentContract contract = SavedContract(person, EncodeDate(2025, 1, 2));
    const TBusinessTrip trip = ApprovedTrip(person, tpmPayroll, "0", "300");
    const TPayroll march = SavedPayroll("2025-03-28");
    Repo.AddItem(march.Id, contract.Id, QStringLiteral("anna"));

    // Although the list is only a draft, a trip paid through the payroll cannot be marked paid by
    // hand; that state is left to the approval of the list.
    EXPECT_EQ(MessageOf<EBusinessTripError>([&] { Trips.MarkPaid(trip.Id, EncodeDate(2025, 3, 28), QString(), 0, TripUser); }),
              Format(QString::fromUtf8("Delegacja %s jest wypłacana na liście płac za 03.2025 - stan „wypłacona” ustawi zatwierdzenie listy płac."),
                     trip.Number));
    // The trip is on the list, but a draft pays nobody yet.
    EXPECT_EQ(Trips.SyncPayrollPaid(Company), 0);

    // A number long enough to pass the sixty characters of the payout document.
    const QString longNumber = QStringLiteral("LP/1/2025/") + QString(60, QLatin1Char('X'));
    Exec(QStringLiteral("UPDATE lista_plac SET numer = '%1' WHERE id = %2").arg(longNumber).arg(march.Id));
    Repo.ApprovePayroll(march.Id, QStringLiteral("anna"));
    EXPECT_EQ(Trips.SyncPayrollPaid(Company), 1);
    const TBusinessTrip paid = Trips.Get(trip.Id);
    EXPECT_EQ(paid.State, tsPaid);
    EXPECT_EQ(paid.PayoutDocument, (QString::fromUtf8("Lista płac ") + longNumber).left(60));
    // The id identifies the list even though its number was cut in the text.
    EXPECT_EQ(paid.PayoutDocumentId, march.Id);
    // The payment date of the list, not the clock's 20 March.
    EXPECT_EQ(paid.PaidDate, EncodeDate(2025, 3, 28));
    // The change is recorded under a fixed name, not under the user signed in.
    EXPECT_EQ(paid.ModifiedBy, QStringLiteral("program"));
    EXPECT_EQ(Trips.SyncPayrollPaid(Company), 0);

    // The trip itself and the employee's approved month are both closed now.
    EXPECT_EQ(MessageOf<EBusinessTripError>([&] { Trips.UnmarkPaid(trip.Id, TripUser); }),
              Format(QString::fromUtf8("Delegacja jest na zatwierdzonej liście płac %s - najpierw cofnij zatwierdzenie listy płac."), longNumber));
    // Even a trip paid by transfer is stopped by the approved list, because its excess of 50 would
    // still have to become a component there.
    const TBusinessTrip other = ApprovedTrip(person, tpmTransfer, "50", "0");
    Exec(QStringLiteral("UPDATE podroz_sluzbowa SET stan = 2 WHERE id = %1").arg(other.Id));
    EXPECT_EQ(MessageOf<EBusinessTripError>([&] { Trips.SetPayout(other.Id, tpmTransfer, 2025, 3, TripUser); }),
              Format(QString::fromUtf8("Lista płac %s pracownika z wypłatą w 03.2025 jest zatwierdzona - składników delegacji nie da się już na nią "
                                       "dodać. Wybierz późniejszy miesiąc wypłaty albo cofnij zatwierdzenie listy."),
                     longNumber));

    // Withdrawing the approval does not touch the trip by itself here: the next sync finds it paid
    // without an approved list, returns it to approved and clears date, document and document id
    // together.
    Repo.UnapprovePayroll(march.Id, QStringLiteral("anna"));
    EXPECT_EQ(Trips.SyncPayrollPaid(Company), 1);
    const TBusinessTrip back = Trips.Get(trip.Id);
    EXPECT_EQ(back.State, tsApproved);
    EXPECT_EQ(back.PaidDate, 0.0);
    EXPECT_TRUE(back.PayoutDocument.isEmpty());
    EXPECT_EQ(back.PayoutDocumentId, 0);
}

// A paid trip is recognised as paid by a list also from its document text. "lista płac LP/9/2025"
// has no approved list behind it, so the sync takes the payment back; "KW/3/2025" does not name a
// list, so that payment stays.
TEST_F(BusinessTripPayrollTest, AHandPayoutNamedLikeAListIsTakenBackAndNobodySignedInChangesNothing)
{
    const qint32 person = AddPerson(QStringLiteral("Nowak"), QStringLiteral("Anna"));
    const TBusinessTrip byHand = ApprovedTrip(person, tpmPayroll, "0", "300");
    const TBusinessTrip kept = ApprovedTrip(person, tpmPayroll, "0", "200");
    // The small first letter differs from the "Lista płac" the sync writes itself, so the
    // comparison has to ignore case.
    Exec(QString::fromUtf8("UPDATE podroz_sluzbowa SET stan = 4, data_wyplaty = '2025-03-28 00:00:00.000', dokument_wyplaty = 'lista płac LP/9/2025' "
                           "WHERE id = %1").arg(byHand.Id));
    Exec(QString::fromUtf8("UPDATE podroz_sluzbowa SET stan = 4, dokument_wyplaty = 'KW/3/2025' WHERE id = %1").arg(kept.Id));

    {
        // With no session user the sync returns 0 instead of throwing, while Get throws. The
        // braces end the scope and bring the user back, since the checks below have to read trips
        // again.
        const TSessionUserScope nobody(nullptr);
        EXPECT_EQ(Trips.SyncPayrollPaid(Company), 0);
        EXPECT_THROW(Trips.Get(byHand.Id), EBusinessTripAccessError) << "nobody reads a trip either";
    }
    // Still paid, so the call made with nobody signed in really wrote nothing.
    EXPECT_EQ(Trips.Get(byHand.Id).State, tsPaid);
    EXPECT_EQ(Trips.SyncPayrollPaid(Company), 1);
    EXPECT_EQ(Trips.Get(byHand.Id).State, tsApproved);
    EXPECT_EQ(Trips.Get(kept.Id).State, tsPaid);
}

// The first trip adds only its excess of 50.00; its balance of 80 goes by transfer and leaves the
// refund at zero. The second adds a refund of 300.00. The description changes from singular to
// plural once there are two numbers to list.
TEST_F(BusinessTripPayrollTest, PayrollAmountsAddTheMonthsTrips)
{
    const qint32 person = AddPerson(QStringLiteral("Nowak"), QStringLiteral("Anna"));
    TTripPayrollAmounts none = Trips.PayrollAmounts(Company, person, 2025, 3);
    EXPECT_TRUE(none.Description.isEmpty());
    EXPECT_TRUE(none.Refund.IsZero());
    const TBusinessTrip transfer = ApprovedTrip(person, tpmTransfer, "50", "80");
    TTripPayrollAmounts one = Trips.PayrollAmounts(Company, person, 2025, 3);
    EXPECT_EQ(one.Description, QStringLiteral("Delegacja ") + transfer.Number);
    EXPECT_EQ(TripPlain(one.Taxable), QStringLiteral("50.00"));
    EXPECT_TRUE(one.Refund.IsZero());
    const TBusinessTrip payroll = ApprovedTrip(person, tpmPayroll, "0", "300");
    TTripPayrollAmounts two = Trips.PayrollAmounts(Company, person, 2025, 3);
    EXPECT_EQ(two.Description, QStringLiteral("Delegacje %1, %2").arg(transfer.Number, payroll.Number));
    EXPECT_EQ(TripPlain(two.Refund), QStringLiteral("300.00"));
    // Trips are picked by payout month: both are set to 3/2025, so April finds none.
    EXPECT_TRUE(Trips.PayrollAmounts(Company, person, 2025, 4).TripIds.empty());
}

TEST_F(BusinessTripPayrollTest, WithoutThePayrollTablesNothingIsPaidOrLocked)
{
    TTestDatabase bare;
    // Removing one table is enough for the payroll to count as absent, and IF EXISTS lets this
    // work whether or not the test database has it. The reads below must then give empty results,
    // not an SQL error.
    bare.Connection().ExecSQL(QStringLiteral("DROP TABLE IF EXISTS lista_plac_skladnik"));
    EXPECT_FALSE(PayrollTablesExist(bare.Connection()));
    EXPECT_TRUE(ReadTripPayrollPayments(bare.Connection(), 1).empty());
    EXPECT_TRUE(ApprovedPayrollMessage(bare.Connection(), 1, 5, 7, 2025, 3).isEmpty());
    EXPECT_EQ(MessageOf<EArgumentException>([] { TBusinessTripPayroll::Register(nullptr, nullptr); }),
              QString::fromUtf8("Most delegacji do listy płac wymaga połączenia z bazą danych."));
}

// Approving a trip also recalculates the person's draft lists, and both must succeed or fail
// together. A provider that throws makes the recalculation fail, after which the trip must still
// be settled with its version unchanged.
TEST_F(BusinessTripPayrollTest, AFailedRecalculationUndoesTheApproval)
{
    const qint32 person = AddPerson(QStringLiteral("Nowak"), QStringLiteral("Anna"));
    const TEmploymentContract contract = SavedContract(person, EncodeDate(2025, 1, 2));
    const TPayroll march = SavedPayroll("2025-03-28");
    // The item is added before the trip exists, so the list can get the trip's component only from
    // the recalculation done by Approve.
    Repo.AddItem(march.Id, contract.Id, QStringLiteral("anna"));
    const TBusinessTrip trip = ApprovedTrip(person, tpmPayroll, "0", "300");
    Exec(QStringLiteral("UPDATE podroz_sluzbowa SET stan = 2 WHERE id = %1").arg(trip.Id));

    TPayrollRepository::RegisterComponentProvider(QStringLiteral("awaria"), [](TPayrollRepository&, const TPayrollItem&, const TEmploymentContract&,
                                                                               bool) -> TPayComponents {
        throw EPayrollError(QStringLiteral("Brak wskaźnika."));
    });
    const QString message = MessageOf<EBusinessTripError>([&] { Trips.Approve(trip.Id, TripUser); });
    // Providers are registered statically, so this one must go before the second Approve, which
    // would otherwise fail in the same way, as would recalculations in later tests.
    TPayrollRepository::UnregisterComponentProvider(QStringLiteral("awaria"));
    EXPECT_EQ(message, QString::fromUtf8("Nie można przeliczyć list płac pracownika: Brak wskaźnika."));
    const TBusinessTrip stored = Trips.Get(trip.Id);
    EXPECT_EQ(stored.State, tsSettled);
    EXPECT_EQ(stored.Version, trip.Version);

    // The same call succeeds once the provider is gone, so the failed attempt left nothing behind
    // that blocks a retry.
    Trips.Approve(trip.Id, TripUser);
    EXPECT_EQ(Trips.Get(trip.Id).State, tsApproved);
    EXPECT_EQ(TripComponentsOn(march.Id, contract.Id).size(), 1) << "the draft list was recalculated with the trip";
}
