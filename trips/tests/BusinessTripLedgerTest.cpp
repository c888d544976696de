/*
 * Checks which stored trips the payroll and the books pick up, and what amounts, notes and caption
 * an entry derives from its fields. Entry cases are built in memory, while the fixture tests save
 * a trip, overwrite its columns by SQL and read it back through PayrollTripEntries or
 * BusinessTripLedgerEntries. In these cases both readers take states 3 and 4 and leave out state
 * 2. They pick the period differently: the payroll by the payout year and month, the books by the
 * cost day.
 */
#include "trips/uBusinessTripLedger.h"

#include "TripStoreSupport.h"

namespace {

class BusinessTripLedgerTest : public TripStoreTest {
protected:
    // A stored trip of person 12 with the state, payout and stored amounts given.
    qint32 Trip(int AState, TTripPayoutMethod AMethod, int AMonth, const char* AExcess, const char* ABalance, const char* ASettled = nullptr)
    {
        // The trip is saved through the store first, so the row is valid and has an id; the UPDATE
        // then forces the columns under test without going through the steps that would normally
        // set them.
        const TBusinessTrip t = SavedTrip(TripAt(2025, 3, 3, 8));
        // Each single arg() fills the lowest marker still left, so the order of the calls must
        // match %1 to %7. The quotes around the date belong to the value, because NULL has to stay
        // unquoted.
        Db.Connection().ExecSQL(QStringLiteral("UPDATE podroz_sluzbowa SET stan = %1, sposob_wyplaty = %2, wyplata_rok = 2025, wyplata_miesiac = %3, "
                                               "nadwyzka = %4, saldo = %5, data_rozliczenia = %6 WHERE id = %7")
                                    .arg(AState)
                                    .arg(TripPayoutMethodToDb(AMethod))
                                    .arg(AMonth)
                                    .arg(QString::fromLatin1(AExcess), QString::fromLatin1(ABalance))
                                    .arg(ASettled ? QStringLiteral("'%1'").arg(QString::fromLatin1(ASettled)) : QStringLiteral("NULL"))
                                    .arg(t.Id));
        return t.Id;
    }
    // Keeps the order in which the reader returns the trips, so comparing with a list checks the
    // sorting as well as the selection.
    QList<qint32> PayrollIds(int AMonth)
    {
        QList<qint32> ids;
        for (const TBusinessTripLedgerEntry& e : PayrollTripEntries(&Db.Connection(), CompanyId, 12, 2025, AMonth))
            ids << e.Id;
        return ids;
    }
};

// Destination and purpose stay empty here, which gives the short form of the caption.
TBusinessTripLedgerEntry Entry(TTripPersonKind AKind, TTripPayoutMethod AMethod, const char* ATotal, const char* AExcess, const char* ATaxCost,
                               const char* ABalance)
{
    TBusinessTripLedgerEntry e;
    e.Number = QStringLiteral("DS/4/2025");
    e.PersonKind = AKind;
    e.PersonName = QStringLiteral("Anna Kowalska");
    e.PayoutMethod = AMethod;
    e.TotalPln = TripAmount(ATotal);
    e.ExcessPln = TripAmount(AExcess);
    e.TaxCostPln = TripAmount(ATaxCost);
    e.BalancePln = TripAmount(ABalance);
    return e;
}

} // namespace

TEST(BusinessTripLedgerEntryTest, PayrollAmountsNotesAndCaptionFollowThePerson)
{
    // Payout method and person kind decide together. An excess of 50 is taxable even when the trip
    // is paid by transfer, but the refund is then 0. A balance of -20 gives a refund of 0, not a
    // negative one. For the owner the note shows total less tax cost, 250 - 200 = 50, not the
    // excess of 60.
    const struct {
        const char* Case;
        TBusinessTripLedgerEntry Entry;
        const char* Taxable;
        const char* Refund;
        QString Notes;
    } cases[] = {
        {"employee by transfer", Entry(tpkEmployee, tpmTransfer, "350", "50", "0", "350"), "50.00", "0.00",
         QString::fromUtf8("Nadwyżka ponad limity 50,00 zł - przychód pracownika (PIT i ZUS) na liście płac, w KPiR w wynagrodzeniach z listy płac.")},
        {"employee by payroll", Entry(tpkEmployee, tpmPayroll, "300", "0", "0", "300"), "0.00", "300.00", QString()},
        {"employee owing the balance", Entry(tpkEmployee, tpmPayroll, "300", "0", "0", "-20"), "0.00", "0.00", QString()},
        {"other person", Entry(tpkOther, tpmPayroll, "300", "40", "0", "300"), "0.00", "0.00",
         QString::fromUtf8("Nadwyżka ponad limity 40,00 zł - przychód osoby rozliczany w rachunku lub umowie.")},
        {"owner", Entry(tpkOwner, tpmPayroll, "250", "60", "200", "250"), "0.00", "0.00",
         QString::fromUtf8("Poza kosztami 50,00 zł (diety ponad limit, ryczałty, kilometrówka - art. 23 ust. 1 pkt 52 ustawy o PIT).")},
        {"owner, all a tax cost", Entry(tpkCooperating, tpmCash, "250", "0", "250", "250"), "0.00", "0.00", QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        EXPECT_EQ(TripPlain(c.Entry.PayrollTaxablePln()), QString::fromLatin1(c.Taxable));
        EXPECT_EQ(TripPlain(c.Entry.PayrollRefundPln()), QString::fromLatin1(c.Refund));
        EXPECT_EQ(c.Entry.Notes(), c.Notes);
    }
    // A copy of the first case, so the caption can be checked before and after the optional parts
    // are filled in.
    TBusinessTripLedgerEntry e = cases[0].Entry;
    EXPECT_EQ(e.Caption(), QStringLiteral("Delegacja DS/4/2025 - Anna Kowalska"));
    e.Destination = QStringLiteral("Gdańsk");
    e.Purpose = QStringLiteral("Szkolenie");
    EXPECT_EQ(e.Caption(), QStringLiteral("Delegacja DS/4/2025 - Anna Kowalska, Gdańsk (Szkolenie)"));
}

TEST_F(BusinessTripLedgerTest, ThePayrollReadsTheEmployeesTripsOfItsMonth)
{
    // These four checks must run before the first Trip call, while the trip table does not exist
    // yet: both readers then return an empty list instead of failing.
    EXPECT_FALSE(TripTableExists(&Db.Connection()));
    EXPECT_FALSE(TripTableExists(nullptr));
    EXPECT_TRUE(PayrollTripEntries(&Db.Connection(), CompanyId, 12, 2025, 3).empty());
    EXPECT_TRUE(BusinessTripLedgerEntries(&Db.Connection(), CompanyId, EncodeDate(2025, 3, 1), EncodeDate(2025, 3, 31)).empty());

    // Paid by transfer, so only the excess of 50 brings it to the payroll; the balance of 300 is
    // not refunded there.
    const qint32 excess = Trip(3, tpmTransfer, 3, "50", "300");
    const qint32 refund = Trip(4, tpmPayroll, 3, "0", "300");
    Trip(3, tpmTransfer, 3, "0", "300");  // nothing for the payroll
    Trip(2, tpmPayroll, 3, "0", "300");   // settled, not approved
    Trip(3, tpmPayroll, 4, "0", "300");   // another month
    EXPECT_EQ(PayrollIds(3), (QList<qint32>{excess, refund}));
    const TBusinessTripLedgerEntries entries = PayrollTripEntries(&Db.Connection(), CompanyId, 12, 2025, 3);
    EXPECT_EQ(TripPlain(entries[0].PayrollTaxablePln()), QStringLiteral("50.00"));
    EXPECT_EQ(TripPlain(entries[0].PayrollRefundPln()), QStringLiteral("0.00"));
    EXPECT_EQ(entries[1].PayoutMethod, tpmPayroll);
    EXPECT_EQ(entries[1].PersonName, QStringLiteral("Anna Kowalska"));
}

TEST_F(BusinessTripLedgerTest, TheBooksReadApprovedTripsByTheirCostDay)
{
    // Settled on the last day of March and approved in April: the settlement date decides, so the
    // cost stays in March.
    const qint32 settled = Trip(3, tpmTransfer, 3, "0", "100", "2025-03-31 15:30:00.000");
    Db.Connection().ExecSQL(QStringLiteral("UPDATE podroz_sluzbowa SET data_zatwierdzenia = '2025-04-02 09:00:00.000' WHERE id = %1").arg(settled));
    // With no settlement date the approval date becomes the cost day, here 14 March.
    const qint32 approved = Trip(4, tpmTransfer, 3, "0", "100");
    Db.Connection().ExecSQL(QStringLiteral("UPDATE podroz_sluzbowa SET data_zatwierdzenia = '2025-03-14 12:00:00.000' WHERE id = %1").arg(approved));
    Trip(2, tpmTransfer, 3, "0", "100", "2025-03-10 00:00:00.000");
    const auto ids = [&](TDateTime AFrom, TDateTime ATo) {
        QList<qint32> found;
        for (const TBusinessTripLedgerEntry& e : BusinessTripLedgerEntries(&Db.Connection(), CompanyId, AFrom, ATo))
            found << e.Id;
        return found;
    };
    // Sorted by cost day, not by id: the trip saved second comes first, 14 March before 31 March.
    EXPECT_EQ(ids(EncodeDate(2025, 3, 1), EncodeDate(2025, 3, 31)), (QList<qint32>{approved, settled}));
    // The upper bound covers its whole day, since a settlement at 15:30 is still found when the
    // range ends at midnight of that date.
    EXPECT_EQ(ids(EncodeDate(2025, 3, 31), EncodeDate(2025, 3, 31)), QList<qint32>{settled});
    EXPECT_TRUE(ids(EncodeDate(2025, 4, 1), EncodeDate(2025, 4, 30)).isEmpty());
    const TBusinessTripLedgerEntries march = BusinessTripLedgerEntries(&Db.Connection(), CompanyId, EncodeDate(2025, 3, 1), EncodeDate(2025, 3, 31));
    // The cost day carries no time: 12:00 and 15:30 are both dropped.
    EXPECT_EQ(march[0].CostDate, EncodeDate(2025, 3, 14));
    EXPECT_EQ(march[1].CostDate, EncodeDate(2025, 3, 31));
}
