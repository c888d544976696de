/*
 * Covers the rules tying a purchase to a company vehicle: whether the VAT percent fits it, which
 * vehicle an invoice points to, when a mileage log or a direct debit payment is due, and how a
 * leasing line divides into cost and non-cost. Small builders make vehicles, purchases and lines
 * with fixed default values, and each test changes what it needs. Messages are compared whole, so
 * vehicle names, amounts and legal references in them are part of the expected result.
 */
#include "purchases/model/uPurchaseVehicleRules.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

Currency VrtAmt(const char* AText) { return Currency::FromString(QString::fromUtf8(AText)); }

// Defaults matter to the tests: mixed use gives 50% VAT, use starts on 1 January 2024 with no end,
// and no VAT-26 date is set. The powertrain is left untouched, and the fuel tests count on such a
// car being a petrol one.
TVehicle VrtCar(int AId, const char* ARegistration, TVehicleUse AUse = TVehicleUse::vuMixed)
{
    TVehicle v;
    v.Id = AId;
    v.RegistrationNumber = QString::fromLatin1(ARegistration);
    v.Make = QStringLiteral("Skoda");
    v.Model = QStringLiteral("Octavia");
    v.Use = AUse;
    v.UsedFrom = EncodeDate(2024, 1, 1);
    return v;
}

// A business-only car whose VAT-26 was filed long before the purchases of the tests.
TVehicle VrtBusinessCar(int AId, const char* ARegistration)
{
    TVehicle v = VrtCar(AId, ARegistration, TVehicleUse::vuBusinessOnly);
    // The filing date is what earns the full 100%; a business-only car without it is settled at
    // 50%, as a later test shows.
    v.Vat26Date = EncodeDate(2024, 1, 5);
    return v;
}

// A vehicle id of 0 means no vehicle. The state is not set, so tests expecting an Error rely on
// the state NewPurchaseInvoice gives being treated like an approved one.
TPurchaseInvoice VrtPurchase(int AVehicleId, int APercent)
{
    TPurchaseInvoice p = NewPurchaseInvoice(1, EncodeDate(2026, 3, 10));
    p.Number = QStringLiteral("FV/7/2026");
    p.VehicleId = AVehicleId;
    p.VatDeductionPercent = APercent;
    p.Amounts << MakePurchaseAmount(QStringLiteral("23"), VrtAmt("100.00"), VrtAmt("23.00"), false);
    return p;
}

TPurchaseLine VrtLine(const char* AName, const char* AUnit = "")
{
    TPurchaseLine l = MakePurchaseLine(QString::fromUtf8(AName), QStringLiteral("23"), VrtAmt("100.00"),
                                       VrtAmt("23.00"), TPurchaseLineUse::pluCost);
    l.UnitName = QString::fromUtf8(AUnit);
    return l;
}

TPurchaseInvoice VrtWithLines(std::initializer_list<const char*> ANames)
{
    TPurchaseInvoice p = VrtPurchase(0, 100);
    // The total added by VrtPurchase is dropped, so the invoice consists of the named lines. They
    // are appended in the order given, which the hint text test depends on.
    p.Amounts.clear();
    for (const char* name : ANames)
        p.InsertLine(p.Lines.size(), VrtLine(name));
    return p;
}

// The reason a vehicle gives for its 50%, shared by the expected mismatch messages, where it
// replaces %1.
const QString VrtMixedText = QString::fromUtf8("50% - użytek mieszany (art. 86a ust. 1 ustawy o VAT)");

} // namespace

TEST(PurchaseVehicleRulesTest, InvoicePercentIsCheckedAgainstTheVehicle)
{
    const QList<TVehicle> vehicles = {VrtCar(3, "WX1234A")};
    // Only %1 is a placeholder here: QString::arg leaves the sign in "100%." alone because no
    // digit follows it.
    const QString misfit = QString::fromUtf8(
        "Pojazd WX1234A Skoda Octavia: odliczenie VAT %1, a na fakturze 100%. Ustaw odliczenie według pojazdu albo 0% "
        "(faktura bez prawa do odliczenia) lub popraw pojazd w kartotece pojazdów.").arg(VrtMixedText);
    struct Case { const char* Name; int Percent; TPurchaseState State; QString Error; QString Warning; };
    // One misfit gives one text, and the state decides where it goes: an Error for an approved
    // purchase, a Warning for one still to be checked. 0% fits a 50% car because nothing is
    // deducted.
    const Case cases[] = {
        {"100 approved", 100, TPurchaseState::pstApproved, misfit, {}},
        {"100 to check", 100, TPurchaseState::pstToCheck, {}, misfit},
        {"0 fits", 0, TPurchaseState::pstApproved, {}, {}},
        {"50 fits", 50, TPurchaseState::pstApproved, {}, {}},
    };
    for (const Case& c : cases) {
        TPurchaseInvoice p = VrtPurchase(3, c.Percent);
        p.State = c.State;
        const TPurchaseVehicleCheck check = CheckPurchaseVehicle(p, vehicles);
        EXPECT_EQ(check.Error, c.Error) << c.Name;
        EXPECT_EQ(check.Warning, c.Warning) << c.Name;
    }
    // A vehicle missing from the list is no vehicle.
    EXPECT_EQ(CheckPurchaseVehicle(VrtPurchase(9, 100), vehicles).Error, QString());
}

TEST(PurchaseVehicleRulesTest, LineWithItsOwnVehicleIsCheckedFirst)
{
    const QList<TVehicle> vehicles = {VrtCar(3, "WX1234A"), VrtBusinessCar(4, "KR5555C")};
    TPurchaseInvoice p = VrtPurchase(4, 100); // the invoice's own vehicle fits
    p.Amounts.clear();
    p.InsertLine(0, VrtLine("Serwis"));
    TPurchaseLine own = VrtLine("Opony");
    // With its own settlement the line answers for its own vehicle and percent. Mixed-use car 3 at
    // 100% is the misfit, while the first line follows the invoice and its fitting car 4.
    own.OwnSettlement = true;
    own.VehicleId = 3;
    own.VatDeductionPercent = 100;
    p.InsertLine(1, own);

    QString message;
    ASSERT_TRUE(FindLineVehicleMismatch(p, vehicles, message));
    // Positions are counted from one, so the line at index 1 is called "Pozycja 2".
    EXPECT_EQ(message, QString::fromUtf8("Pozycja 2, pojazd WX1234A Skoda Octavia: odliczenie VAT %1, a w pozycji 100%. "
                                         "Ustaw odliczenie pozycji według pojazdu albo 0% lub popraw pojazd w kartotece "
                                         "pojazdów.").arg(VrtMixedText));
    EXPECT_EQ(CheckPurchaseVehicle(p, vehicles).Error, message);

    TPurchaseInvoice fitting = p;
    fitting.Lines[1].VatDeductionPercent = 0;
    EXPECT_FALSE(FindLineVehicleMismatch(fitting, vehicles, message));
    // The text left over from the earlier mismatch must be cleared when none is found.
    EXPECT_EQ(message, QString());
    TPurchaseInvoice misfitInvoice = VrtPurchase(3, 100);
    // The result holds indexes into the list passed in, not purchase ids. Entries 0 and 2 fit;
    // entry 1 has the misfit in a line and entry 3 on the invoice itself.
    EXPECT_EQ(PurchasesWithVehicleIssues({fitting, p, VrtPurchase(3, 50), misfitInvoice}, vehicles), (QList<int>{1, 3}));
}

TEST(PurchaseVehicleRulesTest, FittingPercentStillWarnsOfUseAndMissingNotice)
{
    TVehicle sold = VrtCar(3, "WX1234A");
    // Use ended on 31 December 2025 and the purchase is dated 10 March 2026. The 50% itself fits,
    // so the warning comes from the period alone.
    sold.UsedTo = EncodeDate(2025, 12, 31);
    EXPECT_EQ(CheckPurchaseVehicle(VrtPurchase(3, 50), {sold}).Warning,
              QString::fromUtf8("Pojazd WX1234A Skoda Octavia nie był używany w firmie w dniu 10.03.2026 (od 01.01.2024 "
                                "do 31.12.2025) - sprawdź pojazd albo datę zakupu."));

    // Business-only use without a VAT-26 date means 50%, so the invoice's 50% is no error, but the
    // user is still told why it is not 100%.
    TVehicle noNotice = VrtCar(3, "WX1234A", TVehicleUse::vuBusinessOnly);
    const TPurchaseVehicleCheck check = CheckPurchaseVehicle(VrtPurchase(3, 50), {noNotice});
    EXPECT_EQ(check.Error, QString());
    EXPECT_EQ(check.Warning, QString::fromUtf8("Pojazd WX1234A Skoda Octavia: 50% - pojazd wyłącznie w działalności, ale "
                                               "bez złożonego VAT-26 (uzupełnij datę w kartotece pojazdów)."));
    EXPECT_EQ(CheckPurchaseVehicle(VrtPurchase(4, 100), {VrtBusinessCar(4, "KR5555C")}).Warning, QString());
}

TEST(PurchaseVehicleRulesTest, AssigningAVehicleSetsItsPercentUnlessNoneIsDeducted)
{
    const TVehicle mixed = VrtCar(3, "WX1234A");
    TPurchaseInvoice p = VrtPurchase(0, 100);
    EXPECT_TRUE(p.AssignVehicle(mixed));
    EXPECT_EQ(p.VehicleId, 3);
    EXPECT_EQ(p.VatDeductionPercent, 50);
    // The return value tells whether anything changed, so assigning the same vehicle again gives
    // false.
    EXPECT_FALSE(p.AssignVehicle(mixed));

    // 0% stands for an invoice with no right to deduct. Assigning a vehicle keeps it instead of
    // raising it to the vehicle's 50%.
    TPurchaseInvoice none = VrtPurchase(0, 0);
    EXPECT_TRUE(none.AssignVehicle(mixed));
    EXPECT_EQ(none.VatDeductionPercent, 0);
}

TEST(PurchaseVehicleRulesTest, MileageLogIsAskedForFullDeductionVehiclesOnly)
{
    const QList<TVehicle> vehicles = {VrtBusinessCar(4, "KR5555C"), VrtCar(3, "WX1234A"), VrtBusinessCar(5, "PO1111")};
    TPurchaseInvoice p = VrtPurchase(4, 100);
    p.Amounts.clear();
    p.InsertLine(0, VrtLine("Paliwo"));
    TPurchaseLine own = VrtLine("Myjnia");
    own.OwnSettlement = true;
    own.VehicleId = 5;
    own.VatDeductionPercent = 100;
    p.InsertLine(1, own);
    // A third line with its own settlement, but for the mixed-use car at 50%: it claims no full
    // deduction, so no log is asked for.
    TPurchaseLine half = own;
    half.VehicleId = 3;
    half.VatDeductionPercent = 50;
    p.InsertLine(2, half);

    QList<int> ids;
    for (const TVehicle& v : MileageVehicles(p, vehicles))
        ids << v.Id;
    // Vehicle 5 comes from a line and vehicle 4 from the invoice. Line vehicles go first, although
    // the vehicle list has 4 ahead of 5.
    EXPECT_EQ(ids, (QList<int>{5, 4}));

    QList<std::pair<int, TDateTime>> asked;
    // The callback stands in for the mileage log: an empty answer means the log is in order, any
    // other text is the complaint to show. It also records its calls for the check below.
    const TPurchaseMileageCheck check = [&asked](int AId, TDateTime ADay) {
        asked << std::pair{AId, ADay};
        return AId == 4 ? QString::fromUtf8("brak wpisów za marzec.") : QString();
    };
    EXPECT_EQ(MileageLogWarning(p, vehicles, check),
              QString::fromUtf8("Pojazd KR5555C Skoda Octavia (odliczenie 100%): brak wpisów za marzec. Bez ewidencji "
                                "przebiegu odliczenie wynosi 50% (art. 86a ust. 6 i 7 ustawy o VAT)."));
    // Both vehicles were asked about, once each and for the invoice's day, although only one
    // complaint reached the message. With an empty callback, as in the next check, there is no
    // warning.
    EXPECT_EQ(asked, (QList<std::pair<int, TDateTime>>{{5, EncodeDate(2026, 3, 10)}, {4, EncodeDate(2026, 3, 10)}}));
    EXPECT_EQ(MileageLogWarning(p, vehicles, nullptr), QString());

    // Every line settles on its own, so the invoice's vehicle does not count.
    TPurchaseInvoice linesOnly = p;
    // The removed line was the one settled with the invoice. The two left belong to vehicles 5 at
    // 100% and 3 at 50%, so one vehicle remains.
    linesOnly.Lines.removeFirst();
    EXPECT_EQ(MileageVehicles(linesOnly, vehicles).size(), 1);
}

TEST(PurchaseVehicleRulesTest, NumbersOnTheInvoiceProposeTheVehicle)
{
    TVehicle car = VrtCar(3, "WX1234A");
    car.ContractNumber = QStringLiteral("UL/123/2024");
    car.Vin = QStringLiteral("WVWZZZ1JZXW000001");
    // This van is deliberately hard to match: its plate has three characters, and its contract
    // number is all digits and so could turn up inside an amount.
    TVehicle van = VrtCar(4, "KR7");
    van.ContractNumber = QStringLiteral("1234");
    const QList<TVehicle> vehicles = {car, van};
    const TPurchaseInvoice p = VrtPurchase(0, 100);

    struct Case { const char* Text; int Vehicle; const char* Reason; };
    // Case and separators are ignored and neighbouring words may be joined: "wx 12 34a" is three
    // pieces and matches, "WX 1 2 3 4A" is five and does not. Digit-only numbers are stricter.
    // 1234 inside 51234 is no match, nor is 1234 as either side of a decimal comma, as in "1234,5"
    // and "7,1234". In "1234, rata" the comma is followed by a space, so it is punctuation and the
    // number counts.
    const Case cases[] = {
        {"Paliwo WX1234A", 3, "numer rejestracyjny WX1234A na fakturze"},
        {"auto: wx 12 34a |", 3, "numer rejestracyjny WX1234A na fakturze"},
        {"WX 1 2 3 4A", 0, ""},
        {"Rata 5 umowy UL/123/2024", 3, "numer umowy UL/123/2024 na fakturze"},
        {"Rata 5 umowy UL 123-2024", 3, "numer umowy UL/123/2024 na fakturze"},
        {"VIN: WVWZZZ1JZXW000001", 3, "numer VIN pojazdu na fakturze"},
        {"Umowa 1234, rata 5", 4, "numer umowy 1234 na fakturze"},
        {"Kwota 51234,56 zł", 0, ""},
        {"Kwota 1234,5 zł", 0, ""},
        {"Kwota 7,1234 zł", 0, ""},
        {"Umowa 12 34", 0, ""}, // digits only: a whole word or nothing
        {"KR 7 serwis", 0, ""}, // three characters are too few to tell
    };
    for (const Case& c : cases) {
        const TPurchaseVehicleHint h = PurchaseVehicleHint(p, QString::fromUtf8(c.Text), vehicles, {});
        EXPECT_EQ(h.VehicleId, c.Vehicle) << c.Text;
        EXPECT_EQ(h.Reason, QString::fromUtf8(c.Reason)) << c.Text;
    }

    // The plate of one vehicle and the contract number of the other contradict each other. Neither
    // is chosen; both become candidates and the reason asks the user to decide.
    const TPurchaseVehicleHint both = PurchaseVehicleHint(p, QStringLiteral("WX1234A, umowa 1234"), vehicles, {});
    EXPECT_FALSE(both.Found());
    EXPECT_EQ(both.Candidates.size(), 2);
    EXPECT_EQ(both.Reason, QString::fromUtf8("na fakturze są numery 2 pojazdów (WX1234A, KR7) - wybierz pojazd albo "
                                             "rozlicz pozycje osobno"));
    EXPECT_EQ(both.Text(vehicles), QString::fromUtf8("Pojazd: na fakturze są numery 2 pojazdów (WX1234A, KR7) - wybierz "
                                                     "pojazd albo rozlicz pozycje osobno."));
}

TEST(PurchaseVehicleRulesTest, FuelKindsAreReadFromTheLines)
{
    struct Case { const char* Line; int Kinds; };
    // Short codes need context. ON means diesel, but not in "ON LINE"; 95 means petrol after
    // "MILES", but not after "NR". AdBlue counts towards diesel and LNG falls under the CNG kind.
    // Kinds are bit flags, so "Pb98 i LPG" yields both.
    const Case cases[] = {
        {"ON LINE abonament", 0},
        {"Paliwo ON", PurchaseFuelDiesel},
        {"Olej napędowy", PurchaseFuelDiesel},
        {"EKODIESEL", PurchaseFuelDiesel},
        {"Ad Blue", PurchaseFuelDiesel},
        {"PB 95", PurchaseFuelPetrol},
        {"MILES 95", PurchaseFuelPetrol},
        {"Benzyna bezołowiowa", PurchaseFuelPetrol},
        {"Faktura NR 95", 0},
        {"Autogaz", PurchaseFuelLpg},
        {"LNG", PurchaseFuelCng},
        {"Ładowanie AC 22 kW", PurchaseFuelCharging},
        {"Tankowanie H2", PurchaseFuelHydrogen},
        {"Pb98 i LPG", PurchaseFuelPetrol | PurchaseFuelLpg},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PurchaseFuelKinds(VrtWithLines({c.Line})), c.Kinds) << c.Line;

    // The unit is read with the name; without lines the description is read.
    TPurchaseInvoice unit = VrtWithLines({"Paliwo"});
    unit.Lines[0].UnitName = QStringLiteral("l ON");
    EXPECT_EQ(PurchaseFuelKinds(unit), PurchaseFuelDiesel);
    TPurchaseInvoice described = VrtPurchase(0, 100);
    // This purchase has a total but no lines, so the description is what gets read.
    described.Description = QStringLiteral("Tankowanie LPG");
    EXPECT_EQ(PurchaseFuelKinds(described), PurchaseFuelLpg);

    EXPECT_EQ(PurchaseFuelNames(PurchaseFuelPetrol | PurchaseFuelLpg), QStringLiteral("benzyna i LPG"));

    TVehicle electric = VrtCar(1, "WE1");
    electric.Powertrain = TVehiclePowertrain::vpElectric;
    TVehicle plugIn = VrtCar(2, "WE2");
    plugIn.Powertrain = TVehiclePowertrain::vpPlugInHybrid;
    const TVehicle petrol = VrtCar(3, "WE3");
    EXPECT_TRUE(VehicleFitsFuelKinds(electric, PurchaseFuelCharging));
    EXPECT_FALSE(VehicleFitsFuelKinds(petrol, PurchaseFuelDiesel));
    EXPECT_TRUE(VehicleFitsFuelKinds(plugIn, PurchaseFuelPetrol | PurchaseFuelCharging));
    // Every kind on the invoice must suit the vehicle: charging would fit the electric car, petrol
    // does not. With no kinds at all, as in the next check, there is nothing to rule a vehicle
    // out.
    EXPECT_FALSE(VehicleFitsFuelKinds(electric, PurchaseFuelCharging | PurchaseFuelPetrol));
    EXPECT_TRUE(VehicleFitsFuelKinds(petrol, 0));
}

TEST(PurchaseVehicleRulesTest, SupplierHistoryAndFuelProposeWhenNoNumberIsFound)
{
    TVehicle dieselA = VrtCar(1, "WA1001");
    dieselA.Powertrain = TVehiclePowertrain::vpDiesel;
    TVehicle dieselB = VrtCar(2, "WA1002");
    dieselB.Powertrain = TVehiclePowertrain::vpDiesel;
    const TVehicle petrol = VrtCar(3, "WA1003");
    TVehicle retired = VrtCar(4, "WA1004");
    // Use ended before the March 2026 purchases, so this car must not be proposed. It is a petrol
    // car by default, and without that rule "PB95" would match two cars instead of one.
    retired.UsedTo = EncodeDate(2025, 1, 31);
    const QList<TVehicle> fleet = {dieselA, dieselB, petrol, retired};

    struct Case { const char* Name; const char* Line; QList<int> Supplier; int Vehicle; int Candidates; const char* Reason; };
    // The supplier's earlier vehicles are considered first: {4, 3, 3} loses retired car 4, and the
    // repeated 3 counts once. Fuel then narrows them: with {3, 1} and "Paliwo ON" the petrol car 3
    // drops out and 1 remains. When fuel contradicts the history, as with "PB95" and diesel car 1,
    // fuel wins and the reason mentions the other car.
    const Case cases[] = {
        {"only supplier vehicle", "Serwis", {3}, 3, 0, "wcześniejsze faktury tego dostawcy"},
        {"retired skipped", "Serwis", {4, 3, 3}, 3, 0, "wcześniejsze faktury tego dostawcy"},
        {"fuel narrows supplier", "Paliwo ON", {3, 1}, 1, 0,
         "wcześniejsze faktury tego dostawcy (WA1003, WA1001), olej napędowy pasuje tylko do tego pojazdu"},
        {"several supplier", "Serwis", {2, 3}, 0, 2, "wcześniejsze faktury tego dostawcy dotyczą 2 pojazdów (WA1002, WA1003) - wybierz pojazd"},
        {"fuel alone", "PB95", {}, 3, 0, "benzyna na fakturze - jedyny taki pojazd w firmie"},
        {"fuel against supplier", "PB95", {1}, 3, 0,
         "benzyna na fakturze - jedyny taki pojazd w firmie (wcześniejsze faktury dostawcy: WA1001 - inne paliwo)"},
        {"fuel several", "Diesel", {}, 0, 2, "olej napędowy na fakturze pasuje do 2 pojazdów (WA1001, WA1002) - wybierz pojazd"},
        {"nothing", "Serwis", {}, 0, 0, ""},
    };
    for (const Case& c : cases) {
        const TPurchaseInvoice p = VrtWithLines({c.Line});
        // The text is built from the line alone and holds no plate, contract or VIN number, so the
        // decision falls to supplier history and fuel.
        const TPurchaseVehicleHint h = PurchaseVehicleHint(p, PurchaseHintText(p, {}), fleet, c.Supplier);
        EXPECT_EQ(h.VehicleId, c.Vehicle) << c.Name;
        EXPECT_EQ(h.Candidates.size(), c.Candidates) << c.Name;
        EXPECT_EQ(h.Reason, QString::fromUtf8(c.Reason)) << c.Name;
    }
}

TEST(PurchaseVehicleRulesTest, HintTextComesFromLinesDescriptionAndXml)
{
    TPurchaseInvoice p = VrtWithLines({"Paliwo", "Myjnia"});
    p.Description = QStringLiteral("Marzec");
    // Each tag becomes one space, which keeps words from running together. The two opening tags
    // plus the space of the separator give three spaces before WX, and the closing tags leave two
    // at the end.
    EXPECT_EQ(PurchaseHintText(p, QStringLiteral("<Fa><P_7>WX<b/>1234A</P_7></Fa>")),
              QStringLiteral("Paliwo | Myjnia | Marzec |   WX 1234A  "));
    // With no lines and an empty description the text begins with the bare separator. A "<" with
    // no closing ">" is kept as ordinary text.
    EXPECT_EQ(PurchaseHintText(VrtPurchase(0, 100), QStringLiteral("<a>1 < 2")), QStringLiteral(" |  1 < 2"));
    // A registration number cut by a tag is still spelled by two tokens.
    const TPurchaseVehicleHint h =
        PurchaseVehicleHint(p, PurchaseHintText(p, QStringLiteral("<P_7>WX<b/>1234A</P_7>")), {VrtCar(3, "WX1234A")}, {});
    EXPECT_EQ(h.VehicleId, 3);
}

TEST(PurchaseVehicleRulesTest, HintIsAppliedOnlyToAPurchaseWithoutVehicle)
{
    const QList<TVehicle> vehicles = {VrtCar(3, "WX1234A")};
    TPurchaseVehicleHint hint;
    hint.VehicleId = 3;
    hint.Reason = QStringLiteral("numer rejestracyjny WX1234A na fakturze");

    TPurchaseInvoice p = VrtPurchase(0, 100);
    QString text;
    // Applying the hint also assigns the vehicle, so the percent drops from 100 to the 50 of a
    // mixed-use car.
    EXPECT_TRUE(ApplyVehicleHint(p, hint, vehicles, text));
    EXPECT_EQ(text, QString::fromUtf8("Podpowiedź pojazdu: WX1234A Skoda Octavia - numer rejestracyjny WX1234A na "
                                      "fakturze."));
    EXPECT_EQ(p.VehicleId, 3);
    EXPECT_EQ(p.VatDeductionPercent, 50);

    // A vehicle already chosen is kept, even though 7 is not in the list, and the text from the
    // previous call is cleared.
    TPurchaseInvoice taken = VrtPurchase(7, 100);
    EXPECT_FALSE(ApplyVehicleHint(taken, hint, vehicles, text));
    EXPECT_EQ(text, QString());
    EXPECT_EQ(taken.VehicleId, 7);

    TPurchaseVehicleHint candidates;
    candidates.Reason = QStringLiteral("wybierz");
    TPurchaseInvoice open = VrtPurchase(0, 100);
    // A hint without a vehicle but with a reason changes nothing and returns false, yet its text
    // is still handed over. False therefore does not mean there is nothing to show.
    EXPECT_FALSE(ApplyVehicleHint(open, candidates, vehicles, text));
    EXPECT_EQ(text, QStringLiteral("Pojazd: wybierz."));
    EXPECT_EQ(open.VehicleId, 0);
    EXPECT_EQ(TPurchaseVehicleHint().Text(vehicles), QString());

    // A vehicle without a plate is listed by make and model instead.
    TVehicle unregistered = VrtCar(8, "");
    EXPECT_EQ(VehicleListText({vehicles.first(), unregistered}), QStringLiteral("WX1234A, Skoda Octavia"));
}

TEST(PurchaseVehicleRulesTest, DirectDebitPaysOnTheNextBusinessDay)
{
    TVehicle leased = VrtCar(3, "WX1234A");
    leased.Ownership = TVehicleOwnership::voOperatingLease;
    leased.DirectDebit = true;
    TPurchaseInvoice p = VrtPurchase(3, 50);
    p.Id = 42;
    p.Amounts = {MakePurchaseAmount(QStringLiteral("23"), VrtAmt("1000.00"), VrtAmt("230.00"), false)};
    // Amounts was replaced directly, so the totals are recalculated afterwards; the payment is
    // expected to carry 1000.00 + 230.00 = 1230.00.
    p.Recalculate();
    p.DueDate = EncodeDate(2026, 3, 14); // a Saturday

    TPurchasePayment payment;
    ASSERT_TRUE(DirectDebitPayment(p, {leased}, payment));
    EXPECT_EQ(payment.PurchaseId, 42);
    // The Saturday due date moves past the weekend to Monday, 16 March.
    EXPECT_EQ(payment.PaymentDate, EncodeDate(2026, 3, 16));
    EXPECT_EQ(payment.Amount, VrtAmt("1230.00"));
    EXPECT_EQ(payment.PaymentForm, TPaymentForm::pfTransfer);
    EXPECT_EQ(payment.Notes, QString::fromUtf8("Polecenie zapłaty (pojazd WX1234A Skoda Octavia) - zapłata w terminie "
                                               "płatności"));

    TVehicle own = leased;
    own.Ownership = TVehicleOwnership::voOwn;
    struct Case { const char* Name; std::function<void(TPurchaseInvoice&)> Change; QList<TVehicle> Vehicles; };
    // Each case spoils one condition of the payment accepted above. The own car still has its
    // direct debit flag set, so the flag does not suffice without a lease.
    const Case refused[] = {
        {"paid", [](TPurchaseInvoice& q) { q.PaidAmount = VrtAmt("1230.00"); }, {leased}},
        {"rejected", [](TPurchaseInvoice& q) { q.Rejected = true; }, {leased}},
        {"no due date", [](TPurchaseInvoice& q) { q.DueDate = 0; }, {leased}},
        {"own car", [](TPurchaseInvoice&) {}, {own}},
        {"vehicle not listed", [](TPurchaseInvoice&) {}, {}},
    };
    for (const Case& c : refused) {
        // Every case works on a fresh copy, so one refusal cannot be caused by an earlier change.
        TPurchaseInvoice q = p;
        c.Change(q);
        EXPECT_FALSE(DirectDebitPayment(q, c.Vehicles, payment)) << c.Name;
    }
}

TEST(PurchaseVehicleRulesTest, LeasingPartsAreReadFromTheLineName)
{
    using K = TPurchaseLinePartKind;
    struct Case { const char* Name; const char* Net; QList<std::pair<K, const char*>> Parts; };
    // A name with one keyword and no amounts makes the whole net a single part; an initial fee or
    // first instalment counts as capital. Amounts written in the name are used only if they add up
    // to the net: 800 + 150 + 50 fits 1000.00 but not 999.00, which yields nothing. Thousands may
    // be split by a non-breaking space, either decimal sign is read, and a part of 0 is left out.
    const Case cases[] = {
        {"Rata leasingowa - Kapitał", "1000.00", {{K::plpCapital, "1000.00"}}},
        {"Rata 5 - kapital ", "10.00", {{K::plpCapital, "10.00"}}},
        {"Rata leasingowa - Odsetki", "120.00", {{K::plpInterest, "120.00"}}},
        {"Opłata wstępna 10%", "5000.00", {{K::plpCapital, "5000.00"}}},
        {"Pierwsza rata leasingu", "5000.00", {{K::plpCapital, "5000.00"}}},
        {"Kapitał: 800,00 zł, Odsetki: 150,00 zł, Dodatki: 50,00 zł", "1000.00",
         {{K::plpCapital, "800.00"}, {K::plpInterest, "150.00"}, {K::plpGap, "50.00"}}},
        {"Kapitał: 800,00 zł, Odsetki: 150,00 zł, Dodatki: 50,00 zł", "999.00", {}},
        {"KAPITAŁ 1\u00a0200.5 PLN odsetki 0 PLN", "1200.50", {{K::plpCapital, "1200.50"}}},
        {"Czynsz najmu", "900.00", {}},
        {"Rata - Kapitał", "0.00", {}},
        {"", "100.00", {}},
    };
    for (const Case& c : cases) {
        QList<TPurchaseLinePart> expected;
        for (const auto& [kind, net] : c.Parts)
            expected << TPurchaseLinePart::Make(kind, VrtAmt(net), Currency());
        const QList<TPurchaseLinePart> found = DetectLeasingParts(QString::fromUtf8(c.Name), VrtAmt(c.Net));
        // The sizes must agree before the loop indexes both lists, hence ASSERT rather than
        // EXPECT.
        ASSERT_EQ(found.size(), expected.size()) << c.Name << " " << c.Net;
        for (int i = 0; i < found.size(); ++i) {
            EXPECT_EQ(found[i].Kind, expected[i].Kind) << c.Name;
            EXPECT_EQ(found[i].Net, expected[i].Net) << c.Name;
        }
    }

    TPurchaseLine line = VrtLine("Rata - Kapitał");
    EXPECT_EQ(LinePartsOrDetected(line).size(), 1);
    // Parts entered on the line take precedence: the name still says capital, but the fee is
    // returned and nothing is detected.
    line.Parts << TPurchaseLinePart::Make(K::plpFee, VrtAmt("100.00"), Currency());
    EXPECT_EQ(LinePartsOrDetected(line).first().Kind, K::plpFee);
}

TEST(PurchaseVehicleRulesTest, CostRuleFollowsTheVehicle)
{
    TVehicle leased = VrtCar(3, "WX1234A");
    leased.Ownership = TVehicleOwnership::voOperatingLease;
    leased.Value = VrtAmt("200000.00");
    const TPurchaseVehicleCostRule r = TPurchaseVehicleCostRule::FromVehicle(leased, EncodeDate(2025, 6, 10));
    EXPECT_EQ(r.VehicleName, QStringLiteral("WX1234A Skoda Octavia"));
    // The two 75s have different sources: this one comes from mixed use, while CapitalShare below
    // is the limit over the car's value, 150000 / 200000.
    EXPECT_EQ(r.PitPercent, 75);
    EXPECT_DOUBLE_EQ(r.CapitalShare, 0.75);
    EXPECT_FALSE(r.CapitalNotCost);
    EXPECT_EQ(r.InsuranceLimit, VrtAmt("150000.00"));
    EXPECT_FALSE(r.ValueMissing);

    TVehicle noValue = leased;
    noValue.Value = Currency();
    EXPECT_TRUE(TPurchaseVehicleCostRule::FromVehicle(noValue, EncodeDate(2025, 6, 10)).ValueMissing);
    TVehicle own = leased;
    own.Ownership = TVehicleOwnership::voOwn;
    EXPECT_TRUE(TPurchaseVehicleCostRule::FromVehicle(own, EncodeDate(2025, 6, 10)).CapitalNotCost);
    TVehicle van = leased;
    van.Kind = TVehicleKind::vkVan;
    const TPurchaseVehicleCostRule vanRule = TPurchaseVehicleCostRule::FromVehicle(van, EncodeDate(2025, 6, 10));
    // A van has no value limit, which is expressed as a zero InsuranceLimit, and its running costs
    // count in full despite mixed use.
    EXPECT_EQ(vanRule.InsuranceLimit, Currency());
    EXPECT_EQ(vanRule.PitPercent, 100);

    const TPurchaseVehicleCostRule neutral = TPurchaseVehicleCostRule::Neutral();
    EXPECT_EQ(neutral.PitPercent, 100);
    EXPECT_DOUBLE_EQ(neutral.CapitalShare, 1.0);
    EXPECT_TRUE(neutral.VehicleName.isEmpty());
}

TEST(PurchaseVehicleRulesTest, LineCostSplitsIntoCostAndWhatIsNot)
{
    TVehicle leased = VrtCar(3, "WX1234A");
    leased.Make = QStringLiteral("Toyota");
    leased.Model = QStringLiteral("Corolla");
    leased.Ownership = TVehicleOwnership::voOperatingLease;
    leased.Value = VrtAmt("200000.00");
    const TPurchaseVehicleCostRule rule = TPurchaseVehicleCostRule::FromVehicle(leased, EncodeDate(2025, 6, 10));
    const QList<TPurchaseLinePart> parts = {
        TPurchaseLinePart::Make(TPurchaseLinePartKind::plpCapital, VrtAmt("800.00"), Currency()),
        TPurchaseLinePart::Make(TPurchaseLinePartKind::plpAc, VrtAmt("100.00"), VrtAmt("200000.00"))};

    // Capital: 75% of 800.00 is 600.00, leaving 200.00 outside. AC: 150000 / 200000 of 100.00 is
    // 75.00, leaving 25.00 over the limit. The use rule then takes 75% of that 75.00, so 56.25
    // counts and 18.75 does not. Costs are 600.00 + 56.25 = 656.25, and with the 243.75 outside
    // they make up the 900.00 again.
    const TVehicleCostSplit s = SplitVehicleLineCost(parts, VrtAmt("900.00"), rule);
    EXPECT_EQ(s.InCosts, VrtAmt("656.25"));
    EXPECT_EQ(s.CapitalOutside, VrtAmt("200.00"));
    EXPECT_EQ(s.InsuranceOverLimit, VrtAmt("25.00"));
    EXPECT_EQ(s.UsageOutside, VrtAmt("18.75"));
    EXPECT_EQ(s.OutsideCosts(), VrtAmt("243.75"));
    EXPECT_TRUE(s.HasCapital);
    EXPECT_FALSE(s.InsuredValueAssumed);
    EXPECT_EQ(VehicleCostSplitText(rule, s),
              QString::fromUtf8("Samochód WX1234A Toyota Corolla: poza kosztami 243,75 zł - kapitał ponad limit "
                                "wartości 200,00 zł (w kosztach 75%); AC / GAP ponad limit 150 000,00 zł - 25,00 zł; "
                                "75% wydatków na używanie (art. 23 ust. 1 pkt 46a) - poza kosztami 18,75 zł."));
    EXPECT_EQ(LinePartsText(parts), QString::fromUtf8("rata - kapitał (spłata wartości) 800,00; ubezpieczenie AC 100,00 "
                                                      "(suma ubezpieczenia 200 000,00)"));

    // Exact halves of a grosz round away from zero in both directions.
    const TVehicleCostSplit half = SplitVehicleLineCost(
        {TPurchaseLinePart::Make(TPurchaseLinePartKind::plpCapital, VrtAmt("0.10"), Currency())}, VrtAmt("0.10"), rule);
    // 75% of 0.10 is 0.075, which rounds to 0.08.
    EXPECT_EQ(half.InCosts, VrtAmt("0.08"));
    const TVehicleCostSplit negative = SplitVehicleLineCost(
        {TPurchaseLinePart::Make(TPurchaseLinePartKind::plpCapital, VrtAmt("-0.10"), Currency())}, VrtAmt("-0.10"), rule);
    EXPECT_EQ(negative.InCosts, VrtAmt("-0.08"));
    // The outside amount is what remains, -0.10 + 0.08 = -0.02. Rounding -0.025 separately would
    // give -0.03, and the two amounts would no longer add up to the line.
    EXPECT_EQ(negative.CapitalOutside, VrtAmt("-0.02"));

    // Without a sum insured the vehicle value stands in.
    const TVehicleCostSplit assumed = SplitVehicleLineCost(
        {TPurchaseLinePart::Make(TPurchaseLinePartKind::plpGap, VrtAmt("100.00"), Currency())}, VrtAmt("100.00"), rule);
    EXPECT_TRUE(assumed.InsuredValueAssumed);
    // The car's value of 200000 replaces the sum insured, so again a quarter of the 100.00 is over
    // the limit.
    EXPECT_EQ(assumed.InsuranceOverLimit, VrtAmt("25.00"));
    EXPECT_TRUE(VehicleCostSplitText(rule, assumed)
                    .endsWith(QString::fromUtf8(" Bez sumy ubezpieczenia AC / GAP - przyjęto wartość samochodu z "
                                                "kartoteki.")));

    // An owned car's capital is depreciated; interest is always a cost.
    TVehicle own = leased;
    own.Ownership = TVehicleOwnership::voOwn;
    const TPurchaseVehicleCostRule ownRule = TPurchaseVehicleCostRule::FromVehicle(own, EncodeDate(2025, 6, 10));
    const TVehicleCostSplit ownSplit = SplitVehicleLineCost(
        {TPurchaseLinePart::Make(TPurchaseLinePartKind::plpCapital, VrtAmt("800.00"), Currency()),
         TPurchaseLinePart::Make(TPurchaseLinePartKind::plpInterest, VrtAmt("200.00"), Currency())},
        VrtAmt("1000.00"), ownRule);
    // The interest stays whole: neither the value limit nor the 75% use rule reduces it.
    EXPECT_EQ(ownSplit.InCosts, VrtAmt("200.00"));
    EXPECT_EQ(ownSplit.CapitalOutside, VrtAmt("800.00"));
    EXPECT_EQ(VehicleCostSplitText(ownRule, ownSplit),
              QString::fromUtf8("Samochód WX1234A Toyota Corolla: poza kosztami 800,00 zł - kapitał 800,00 zł (spłata "
                                "wartości - amortyzacja)."));

    // The line cost, not the parts' nets, is what is split: here it holds half of the VAT too.
    const TVehicleCostSplit withVat = SplitVehicleLineCost(parts, VrtAmt("1003.50"), TPurchaseVehicleCostRule::Neutral());
    // VAT of 23% on 900.00 is 207.00 and half of it 103.50, hence 1003.50. The parts add up to
    // just 900.00, and the neutral rule must still return the full line cost.
    EXPECT_EQ(withVat.InCosts, VrtAmt("1003.50"));
    // A line without parts stays entirely in costs, even under a rule that limits capital and
    // insurance.
    EXPECT_EQ(SplitVehicleLineCost({}, VrtAmt("55.55"), rule).InCosts, VrtAmt("55.55"));

    TVehicle noValue = leased;
    noValue.Value = Currency();
    const TPurchaseVehicleCostRule missing = TPurchaseVehicleCostRule::FromVehicle(noValue, EncodeDate(2025, 6, 10));
    // With no vehicle value the share over the limit cannot be worked out, so capital is left
    // whole and the text asks for the value to be filled in.
    EXPECT_EQ(VehicleCostSplitText(missing, SplitVehicleLineCost({parts.first()}, VrtAmt("800.00"), missing)),
              QString::fromUtf8("Samochód WX1234A Toyota Corolla bez wartości w kartotece pojazdów - kapitał rat w "
                                "całości (uzupełnij wartość netto z umowy)."));
}
