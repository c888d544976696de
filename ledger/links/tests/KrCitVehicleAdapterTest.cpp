/*
 * Checks how purchase invoices become the vehicle costs of the CIT calculation. The first test
 * gives CostsOf an invoice and a list of vehicles in memory and compares the costs as short texts,
 * which KvTexts makes from the results and KvCost from the expected figures. The fixture's tests
 * save vehicles and purchases and read them back through GetVehicleCosts, so they also cover which
 * purchases count, on which date they are booked and what happens when tables are missing. The
 * SavedVehicle and SavedPurchase helpers reuse the in-memory builders and replace what a stored
 * record needs.
 */
#include "assets/vehicles/uVehicleRepository.h"
#include "contractors/register/uContractorRepository.h"
#include "db/testing/FixedSessionUser.h"
#include "db/testing/TestDatabase.h"
#include "db/uCompanyRepository.h"
#include "ledger/links/uKrCitVehicleAdapter.h"
#include "platform/data/DbQuery.h"
#include "platform/testing/MessageOf.h"
#include "purchases/storage/uPurchaseRepository.h"

#include <gtest/gtest.h>

namespace {

Currency KvAmount(const char* AText)
{
    return Currency::FromString(QString::fromLatin1(AText));
}

// The value of 200 000 lies above the 150 000 limit, so a cost that carries both shows which
// figure is which. The id also goes into the registration number: car 1 is WA12341.
TVehicle KvCar(int AId, TVehicleOwnership AOwnership, TVehicleKind AKind = TVehicleKind::vkPassengerCar)
{
    TVehicle v = NewVehicle(1, EncodeDate(2025, 1, 2));
    v.Id = AId;
    v.Kind = AKind;
    v.RegistrationNumber = QStringLiteral("WA1234%1").arg(AId);
    v.Make = QStringLiteral("Skoda");
    v.Model = QStringLiteral("Octavia");
    v.Ownership = AOwnership;
    v.AcquisitionDate = EncodeDate(2025, 1, 2);
    v.Co2Emission = 120; // acquired before the current rules: the 150 000 zł limit
    v.Value = KvAmount("200000.00");
    return v;
}

// A line with a vehicle is settled on its own, at its own VAT deduction.
TPurchaseLine KvLine(const char* AName, const char* ANet, const char* AVat, int AVehicle, int ADeduction = 100)
{
    TPurchaseLine l = MakePurchaseLine(QString::fromUtf8(AName), QStringLiteral("23"), KvAmount(ANet), KvAmount(AVat),
                                       TPurchaseLineUse::pluCost);
    l.CostKind = TPurchaseCostKind::pckOther;
    l.OwnSettlement = AVehicle != 0;
    l.VehicleId = AVehicle;
    l.VatDeductionPercent = ADeduction;
    return l;
}

TPurchaseInvoice KvPurchase(QList<TPurchaseLine> ALines)
{
    TPurchaseInvoice p = NewPurchaseInvoice(1, EncodeDate(2025, 3, 3));
    p.Id = 5;
    // The spaces are deliberate: a cost's description must be the trimmed "FZ/5".
    p.Number = QStringLiteral(" FZ/5 ");
    p.IssueDate = EncodeDate(2025, 3, 3);
    p.PurchaseDate = EncodeDate(2025, 3, 3);
    p.Lines = std::move(ALines);
    // The in-memory cases work from the lines without any totals; SavedPurchase calls Recalculate
    // before it saves.
    p.Amounts.clear();
    return p;
}

// "kind amount value/limit" of each cost.
QStringList KvTexts(const TKrCitVehicleCosts& ACosts)
{
    QStringList r;
    // The kind is put in first, then the three amounts in a single arg call, which fills %2 to %4
    // in one pass.
    for (const TKrCitVehicleCost& c : ACosts)
        r << QStringLiteral("%1 %2 %3/%4").arg(int(c.Kind)).arg(c.Amount.ToPlainString(), c.VehicleValue.ToPlainString(),
                                                 c.CostLimit.ToPlainString());
    return r;
}

// Must keep the same pattern as KvTexts, since the two are compared as strings. The defaults of
// 0.00 describe a cost that carries neither a car value nor a limit.
QString KvCost(TKrCitVehicleCostKind AKind, const char* AAmount, const char* AValue = "0.00", const char* ALimit = "0.00")
{
    return QStringLiteral("%1 %2 %3/%4").arg(int(AKind)).arg(QString::fromLatin1(AAmount), QString::fromLatin1(AValue),
                                               QString::fromLatin1(ALimit));
}

} // namespace

TEST(KrCitVehicleCosts, LinesOfAPurchaseByTheCarAndTheInstalmentParts)
{
    const TVehicle leased = KvCar(1, TVehicleOwnership::voOperatingLease);
    const TVehicle financed = KvCar(2, TVehicleOwnership::voFinanceLease);
    const TVehicle van = KvCar(3, TVehicleOwnership::voOwn, TVehicleKind::vkVan);
    const QList<TVehicle> vehicles = {leased, financed, van};
    // The nets of the parts, 1000.00 + 100.00 + 50.00, add up to the line's 1150.00, and the VAT
    // is fully deducted, so each part's cost equals its net. The AC part is last, at index 2,
    // which the uninsured variant relies on.
    auto instalment = [](int AVehicle) {
        TPurchaseLine l = KvLine("Rata leasingowa 3/36", "1150.00", "264.50", AVehicle);
        l.Parts = {TPurchaseLinePart::Make(TPurchaseLinePartKind::plpCapital, KvAmount("1000.00"), Currency()),
                   TPurchaseLinePart::Make(TPurchaseLinePartKind::plpInterest, KvAmount("100.00"), Currency()),
                   TPurchaseLinePart::Make(TPurchaseLinePartKind::plpAc, KvAmount("50.00"), KvAmount("180000.00"))};
        return l;
    };
    TPurchaseLine uninsured = instalment(1);
    uninsured.Parts[2].InsuredValue = Currency();
    TPurchaseInvoice foreign = KvPurchase({KvLine("Paliwo", "300.00", "69.00", 1)});
    // Only the currency is changed and no rate is given, so there is no złoty amount to report and
    // the purchase yields no costs.
    foreign.CurrencyCode = QStringLiteral("EUR");
    TPurchaseInvoice onInvoice = KvPurchase({KvLine("Myjnia", "40.00", "9.20", 0)});
    // The line has vehicle 0, so the car can come only from the invoice.
    onInvoice.VehicleId = 1;

    // With half of the VAT deducted, fuel costs 300.00 + 34.50 = 334.50. Leased capital is
    // reported in full, 1000.00, with the car's value and limit beside it; the source does not cut
    // it down itself. Interest carries neither figure, and AC carries only the sum insured, or the
    // car's 200 000 when there is none. The empty lists are cases where no cost may appear.
    const struct {
        const char* Case;
        TPurchaseInvoice Invoice;
        QStringList Costs;
    } cases[] = {
        {"fuel at a 50 % deduction: net and the VAT not deducted", KvPurchase({KvLine("Paliwo", "300.00", "69.00", 1, 50)}),
         {KvCost(kvcOperating, "334.50")}},
        {"an operating-lease instalment: capital with the car's value and limit, interest, AC at its sum insured",
         KvPurchase({instalment(1)}),
         {KvCost(kvcLeaseCapital, "1000.00", "200000.00", "150000.00"), KvCost(kvcLeaseInterest, "100.00"),
          KvCost(kvcInsurance, "50.00", "180000.00")}},
        {"AC without a sum insured takes the car's value", KvPurchase({uninsured}),
         {KvCost(kvcLeaseCapital, "1000.00", "200000.00", "150000.00"), KvCost(kvcLeaseInterest, "100.00"),
          KvCost(kvcInsurance, "50.00", "200000.00")}},
        {"a finance-leased car is depreciated: no capital", KvPurchase({instalment(2)}),
         {KvCost(kvcLeaseInterest, "100.00"), KvCost(kvcInsurance, "50.00", "180000.00")}},
        {"the purchase's car for a line without one", onInvoice, {KvCost(kvcOperating, "40.00")}},
        {"a van, a car not in the register and a line without a car",
         KvPurchase({KvLine("Paliwo", "100.00", "23.00", 3), KvLine("Paliwo", "100.00", "23.00", 9), KvLine("Biuro", "10.00", "2.30", 0)}),
         {}},
        {"a foreign purchase without a rate", foreign, {}},
    };
    for (const auto& c : cases) {
        // The booking date is passed with a time of noon, and the costs must still carry the bare
        // date 31 March.
        const TKrCitVehicleCosts costs = TKrCitPurchaseVehicleSource::CostsOf(c.Invoice, vehicles, EncodeDateTime(2025, 3, 31, 12, 0, 0, 0));
        EXPECT_EQ(KvTexts(costs), c.Costs) << c.Case;
        for (const TKrCitVehicleCost& cost : costs) {
            EXPECT_EQ(cost.Date, EncodeDate(2025, 3, 31)) << c.Case;
            EXPECT_EQ(cost.Description, QStringLiteral("FZ/5")) << c.Case;
            EXPECT_TRUE(cost.MixedUse) << c.Case;
            // Looking the car up by the cost's VehicleId checks that the id and the name belong to
            // the same car, also when the line took it from the invoice.
            EXPECT_EQ(cost.VehicleName, vehicles[IndexOfVehicle(vehicles, cost.VehicleId)].Caption()) << c.Case;
            EXPECT_EQ(cost.IncomeSource, kisOperating) << c.Case;
        }
    }

    // A line cost that the parts' nets do not add up to is spread over them to the grosz.
    TPurchaseLine odd = KvLine("Rata leasingowa", "100.00", "23.00", 1, 50);
    // The line costs 100.00 + 11.50 = 111.50, while the nets are 1.00 and 2.00. A third of it is
    // 37.17 after rounding, and the other part takes the remaining 74.33, so the sum is still
    // 111.50. The fee comes out as an operating cost.
    odd.Parts = {TPurchaseLinePart::Make(TPurchaseLinePartKind::plpInterest, KvAmount("1.00"), Currency()),
                 TPurchaseLinePart::Make(TPurchaseLinePartKind::plpFee, KvAmount("2.00"), Currency())};
    EXPECT_EQ(KvTexts(TKrCitPurchaseVehicleSource::CostsOf(KvPurchase({odd}), vehicles, EncodeDate(2025, 3, 31))),
              (QStringList{KvCost(kvcLeaseInterest, "37.17"), KvCost(kvcOperating, "74.33")}));

    EXPECT_EQ(MessageOf<EArgumentNilException>([] { TKrCitPurchaseVehicleSource(nullptr, {}); }),
              QString::fromUtf8("Źródło wydatków na samochody wymaga połączenia z bazą danych."));
}

namespace {

class KrCitVehicleSourceTest : public ::testing::Test {
protected:
    TSignedInAdmin SignedIn;
    // Members are initialised in the order they are declared, so the migrations are registered
    // before Db is built. Firm in turn needs Db, and Purchases needs Firm; moving any of them
    // breaks that chain.
    bool FRegistered = RegisterContractorMigrations() && RegisterVehicleMigrations() && RegisterPurchaseMigrations();
    TTestDatabase Db;
    TCompanyRepository Companies{&Db.Connection()};
    int Firm = Db.AddCompany(QStringLiteral("Alfa"));
    TVehicleRepository Vehicles{&Db.Connection()};
    TPurchaseRepository Purchases{&Db.Connection(), Firm};

    // Id 0 makes this a new vehicle; the tests use the id that v holds after Save. The use is set
    // to business only, unlike in KvCar.
    TVehicle SavedVehicle(TVehicleKind AKind, const char* ANumber)
    {
        TVehicle v = KvCar(0, TVehicleOwnership::voOwn, AKind);
        v.CompanyId = Firm;
        v.RegistrationNumber = QString::fromLatin1(ANumber);
        v.Use = TVehicleUse::vuBusinessOnly;
        Vehicles.Save(v);
        return v;
    }
    // A receipt date of 0 means received on the day of issue. The fuel line is 100.00 net with its
    // VAT fully deducted, so each purchase that counts shows up as 100.00.
    TPurchaseInvoice SavedPurchase(const char* ANumber, TDateTime AIssue, TDateTime AReceipt, int AVehicle)
    {
        TPurchaseInvoice p = KvPurchase({KvLine("Paliwo", "100.00", "23.00", AVehicle)});
        // Drops the fixed id 5 from KvPurchase, so that every call saves a new purchase.
        p.Id = 0;
        p.CompanyId = Firm;
        p.Number = QString::fromLatin1(ANumber);
        p.SupplierName = QStringLiteral("Stacja paliw");
        p.SupplierCountry = QStringLiteral("PL");
        p.IssueDate = AIssue;
        p.PurchaseDate = AIssue;
        p.ReceiptDate = AReceipt != 0 ? AReceipt : AIssue;
        p.Recalculate();
        Purchases.Save(p, QStringLiteral("jan"));
        return p;
    }
    // Makes a new source for each call, so nothing is carried over between the rules being
    // compared. Each cost reads as number, amount and date, such as "FZ/1 100.00 2025-01-05".
    QStringList Numbers(TKrPurchaseDateRuleOf ARule, TDateTime AFrom, TDateTime ATo)
    {
        QStringList r;
        for (const TKrCitVehicleCost& c : TKrCitPurchaseVehicleSource(&Db.Connection(), std::move(ARule)).GetVehicleCosts(Firm, AFrom, ATo))
            r << c.Description + u' ' + c.Amount.ToPlainString() + u' ' + TKrCitProvider::DateText(c.Date);
        return r;
    }
};

} // namespace

TEST_F(KrCitVehicleSourceTest, ApprovedPurchasesBookedInThePeriodByTheCompanysDateRule)
{
    const TVehicle car = SavedVehicle(TVehicleKind::vkPassengerCar, "WA11111");
    SavedPurchase("FZ/1", EncodeDate(2024, 12, 15), EncodeDate(2025, 1, 5), car.Id);
    SavedPurchase("FZ/2", EncodeDate(2025, 1, 20), 0, car.Id);
    TPurchaseInvoice toCheck = SavedPurchase("FZ/3", EncodeDate(2025, 1, 21), 0, car.Id);
    toCheck.State = TPurchaseState::pstToCheck;
    Purchases.Save(toCheck, QStringLiteral("jan"));
    // Rejected while to check, then marked approved behind the program's back: still left out.
    TPurchaseInvoice rejected = SavedPurchase("FZ/4", EncodeDate(2025, 1, 22), 0, car.Id);
    rejected.State = TPurchaseState::pstToCheck;
    Purchases.Save(rejected, QStringLiteral("jan"));
    Purchases.SetRejected(rejected.Id, true, QStringLiteral("prywatne"), QStringLiteral("jan"));
    // Writes the state directly in the table, because the rejection must keep the purchase out on
    // its own, whatever its state says.
    TDbQuery(Db.Connection(), QStringLiteral("UPDATE faktura_zakupu SET stan = 2 WHERE id = %1").arg(rejected.Id)).ExecSQL();
    // FZ/5 is dated inside January and differs from FZ/2 only in being marked as belonging to the
    // previous program; it must appear in none of the lists below.
    const TPurchaseInvoice previous = SavedPurchase("FZ/5", EncodeDate(2025, 1, 23), 0, car.Id);
    Purchases.SetPreviousProgram(previous.Id, true, QStringLiteral("jan"));

    const TDateTime from = EncodeDate(2025, 1, 1), to = EncodeDate(2025, 1, 31);
    int asked = 0;
    const auto rule = [&](TKrPurchaseDateRule ARule) {
        // ARule is copied because the returned function is called after rule has ended; asked is
        // shared so that the calls can be counted.
        return [&asked, ARule, this](qint32 ACompanyId) {
            EXPECT_EQ(ACompanyId, Firm);
            ++asked;
            return ARule;
        };
    };
    // Issued in December, received in January: January under the receipt-date rule only.
    EXPECT_EQ(Numbers(rule(kpdReceiptDate), from, to), (QStringList{"FZ/2 100.00 2025-01-20", "FZ/1 100.00 2025-01-05"}));
    // The company's rule is asked for once per query, not once per purchase.
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(Numbers(rule(kpdIssueDate), from, to), QStringList{"FZ/2 100.00 2025-01-20"});
    // With no rule given, the result is the same as under the issue date.
    EXPECT_EQ(Numbers({}, from, to), QStringList{"FZ/2 100.00 2025-01-20"});
    // December mirrors January: under either rule FZ/1 falls into exactly one of the two months,
    // so it is neither lost nor counted twice.
    EXPECT_EQ(Numbers(rule(kpdReceiptDate), EncodeDate(2024, 12, 1), EncodeDate(2024, 12, 31)), QStringList{});
    EXPECT_EQ(Numbers(rule(kpdIssueDate), EncodeDate(2024, 12, 1), EncodeDate(2024, 12, 31)), QStringList{"FZ/1 100.00 2024-12-15"});
}

TEST_F(KrCitVehicleSourceTest, NothingWithoutAPassengerCarOrTheTables)
{
    const TVehicle van = SavedVehicle(TVehicleKind::vkVan, "WA22222");
    // The purchase is valid and lies in the period; it gives no cost because the car is a van.
    SavedPurchase("FZ/1", EncodeDate(2025, 1, 10), 0, van.Id);
    const TDateTime from = EncodeDate(2025, 1, 1), to = EncodeDate(2025, 1, 31);
    EXPECT_TRUE(Numbers({}, from, to).isEmpty());

    // A purchase that cannot be read is an error of the calculation, not a missing cost.
    const TVehicle car = SavedVehicle(TVehicleKind::vkPassengerCar, "WA33333");
    SavedPurchase("FZ/2", EncodeDate(2025, 1, 11), 0, car.Id);
    // Shows that the purchase is readable first, so the failure after the table is dropped can
    // come only from the missing lines.
    EXPECT_EQ(Numbers({}, from, to), QStringList{"FZ/2 100.00 2025-01-11"});
    Db.Connection().ExecSQL(QStringLiteral("DROP TABLE faktura_zakupu_pozycja"));
    EXPECT_FALSE(MessageOf([&] { Numbers({}, from, to); }).isEmpty());

    // The table of purchase lines is still missing here, and reading it would fail. An empty
    // result therefore also shows that without the vehicle table the source stops before it gets
    // to the lines.
    Db.Connection().ExecSQL(QStringLiteral("ALTER TABLE pojazd RENAME TO pojazd_stary"));
    const auto fresh = Db.OpenConnection(); // each connection keeps what it knows of the tables
    EXPECT_TRUE(TKrCitPurchaseVehicleSource(fresh.get(), {}).GetVehicleCosts(Firm, from, to).isEmpty());
}
