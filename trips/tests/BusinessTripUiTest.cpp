// The company's cars a mileage cost may name, the user's rights on trips and the texts of the windows' lists.

#include "trips/uBusinessTripUi.h"
#include "trips/uBusinessTripVehicles.h"

#include "TripTestSupport.h"

#include "users/uUsers.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace {

TVehicle Car(TVehicleOwnership AOwnership, TVehicleKind AKind, TVehiclePowertrain APowertrain, int ACapacity)
{
    TVehicle v;
    // Ids follow the capacity, so the private car with capacity 0 gets 40 and the motorcycle of
    // 600 gets 640. Vehicles of equal capacity share an id, as the two refused cars of 1400 do.
    v.Id = 40 + ACapacity;
    v.RegistrationNumber = QStringLiteral("WX 1234");
    // The spaces are deliberate: "Skoda Fabia" is expected as the description, so the make has to
    // be trimmed before it is joined to the model.
    v.Make = QStringLiteral(" Skoda ");
    v.Model = QStringLiteral("Fabia");
    v.Ownership = AOwnership;
    v.Kind = AKind;
    v.Powertrain = APowertrain;
    v.EngineCapacity = ACapacity;
    return v;
}

TEST(BusinessTripVehiclesTest, OnlyPrivateCarsAndMotorcyclesAreOfferedWithTheirKind)
{
    using O = TVehicleOwnership;
    using K = TVehicleKind;
    using P = TVehiclePowertrain;
    // Ownership and vehicle kind decide whether a vehicle is offered; among cars, powertrain and
    // capacity decide the trip kind. 900 still belongs to the lower group, 901 to the higher, and
    // an unknown capacity of 0 counts as the higher. Electric and hydrogen drive win over the
    // capacity: the 1 in the electric case would otherwise put the car in the group up to 900.
    const struct {
        const char* Name;
        TVehicle Vehicle;
        bool Offered;
        // Checked for refused vehicles too, so TripVehicleKindOf has to answer whether or not
        // IsTripVehicle accepts the vehicle: the private van of 1900 gives tvkCarOver900.
        TTripVehicleKind Kind;
    } cases[] = {
        {"company car", Car(O::voOwn, K::vkPassengerCar, P::vpPetrol, 1400), false, tvkCarOver900},
        {"leased car", Car(O::voOperatingLease, K::vkPassengerCar, P::vpPetrol, 1400), false, tvkCarOver900},
        {"private van", Car(O::voPrivate, K::vkVan, P::vpDiesel, 1900), false, tvkCarOver900},
        {"private car without capacity", Car(O::voPrivate, K::vkPassengerCar, P::vpPetrol, 0), true, tvkCarOver900},
        {"900 cm3", Car(O::voPrivate, K::vkPassengerCar, P::vpPetrol, 900), true, tvkCarUpTo900},
        {"901 cm3", Car(O::voPrivate, K::vkPassengerCar, P::vpLpg, 901), true, tvkCarOver900},
        {"hydrogen", Car(O::voPrivate, K::vkPassengerCar, P::vpHydrogen, 0), true, tvkElectricCar},
        {"electric", Car(O::voPrivate, K::vkPassengerCar, P::vpElectric, 1), true, tvkElectricCar},
        {"motorcycle", Car(O::voPrivate, K::vkMotorcycle, P::vpPetrol, 600), true, tvkMotorcycle},
    };
    QList<TVehicle> all;
    int offered = 0;
    for (const auto& c : cases) {
        EXPECT_EQ(IsTripVehicle(c.Vehicle), c.Offered) << c.Name;
        EXPECT_EQ(TripVehicleKindOf(c.Vehicle), c.Kind) << c.Name;
        all << c.Vehicle;
        // Counting from the table keeps the size check below in step with it: three of the nine
        // vehicles are refused, so six are expected.
        offered += c.Offered ? 1 : 0;
    }
    const TTripVehicles trip = TripVehiclesOf(all);
    // A fatal check, because front() and back() on an empty container are undefined. Those two
    // also pin the order: the first and last offered vehicles of the input stay first and last.
    ASSERT_EQ(int(trip.size()), offered);
    EXPECT_EQ(trip.front().Id, 40);
    EXPECT_EQ(trip.front().Registration, QStringLiteral("WX 1234"));
    EXPECT_EQ(trip.front().Description, QStringLiteral("Skoda Fabia"));
    EXPECT_EQ(trip.back().Kind, tvkMotorcycle);
    EXPECT_EQ(trip.back().EngineCapacity, 600);

    // Index 4 is the 900 cm3 car, so inserting a case above it moves this one. With a blank model
    // the description is the make alone, without a trailing space.
    TVehicle makeOnly = cases[4].Vehicle;
    makeOnly.Model = QStringLiteral("  ");
    EXPECT_EQ(ToTripVehicle(makeOnly).Description, QStringLiteral("Skoda"));
}

TEST(BusinessTripVehiclesTest, TheHookLogsAFailingReadAndOffersNothing)
{
    // The reader passed in fails for company 2 only. For company 1 it returns one private and one
    // owned car, so a size of 1 shows that the hook also filters what it reads.
    const TTripVehiclesCallback hook = TripVehiclesHookOf([](qint32 ACompany) -> QList<TVehicle> {
        if (ACompany == 2)
            throw std::runtime_error("brak tabeli pojazd");
        return {Car(TVehicleOwnership::voPrivate, TVehicleKind::vkPassengerCar, TVehiclePowertrain::vpPetrol, 1200),
                Car(TVehicleOwnership::voOwn, TVehicleKind::vkPassengerCar, TVehiclePowertrain::vpPetrol, 1600)};
    });
    EXPECT_EQ(hook(1).size(), 1u);
    // The hook is called inside the logged block, so one call proves both results: the exception
    // does not escape and the list is empty, while its text ends up after the colon of the
    // warning.
    const QString logged = TripLoggedText([&] { EXPECT_TRUE(hook(2).empty()); });
    EXPECT_TRUE(logged.contains(QString::fromUtf8("OSTRZEŻENIE"))) << logged.toStdString();
    EXPECT_TRUE(logged.contains(QString::fromUtf8("Delegacje - nie można odczytać pojazdów firmy: brak tabeli pojazd"))) << logged.toStdString();
}

TFunctionPermission Grant(const QString& AFunction, TUserPermissions ARights)
{
    TFunctionPermission p;
    p.FunctionCode = AFunction;
    p.Permissions = ARights;
    return p;
}

// Packs the seven flags into a string of 0 and 1, so that a failed comparison shows at once which
// right differs. "1000100" is view and print.
QString RightsOf(const TBusinessTripAccess& A)
{
    QString s;
    // The order of this list gives each position in the expected strings its meaning; reordering
    // it means rewriting the table of the access test.
    for (bool b : {A.CanView, A.CanAdd, A.CanEdit, A.CanDelete, A.CanPrint, A.CanApprove, A.CanSettings})
        s += b ? u'1' : u'0';
    return s;
}

TEST(BusinessTripAccessTest, TheSevenRightsFollowTheFunctionsAndTheCompany)
{
    // No permissions are granted here: the administrator flag alone has to give all seven rights.
    TUser admin;
    admin.IsAdmin = true;
    // Copied after IsAdmin is set, so the two administrators differ only in being active, and that
    // alone takes every right away.
    TUser inactiveAdmin = admin;
    inactiveAdmin.IsActive = false;
    TUser everything;
    everything.Permissions = {Grant(TripFunction, {upView, upAdd, upEdit, upDelete, upPrint}),
                              Grant(TripApprovalFunction, {upView, upEdit}), Grant(TripSettingsFunction, {upView, upEdit})};
    // Same grants, but limited to company 2. The table asks about company 1 and expects nothing.
    TUser otherCompany = everything;
    otherCompany.CompanyIds = {2};
    TUser inactive = everything;
    inactive.IsActive = false;
    TUser viewPrint;
    viewPrint.Permissions = {Grant(TripFunction, {upView, upPrint})};
    // Viewing the approval and settings functions gives none of the seven rights; both flags
    // depend on upEdit.
    TUser approvalView;
    approvalView.Permissions = {Grant(TripApprovalFunction, {upView}), Grant(TripSettingsFunction, {upView})};
    // Approval is independent of the trip function: without any grant on trips the result is
    // "0000010", so even CanView stays off.
    TUser approvalEdit;
    approvalEdit.Permissions = {Grant(TripApprovalFunction, {upEdit})};
    const struct {
        const char* Name;
        TUser User;
        const char* Rights;
    } cases[] = {
        {"administrator", admin, "1111111"},
        {"inactive administrator", inactiveAdmin, "0000000"},
        {"every right", everything, "1111111"},
        {"another company only", otherCompany, "0000000"},
        {"inactive user", inactive, "0000000"},
        {"view and print", viewPrint, "1000100"},
        {"approval and settings viewed", approvalView, "0000000"},
        {"approval edited", approvalEdit, "0000010"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RightsOf(TBusinessTripAccess::ForUser(c.User, 1)), QString::fromLatin1(c.Rights)) << c.Name;
    // Asking about company 2 gives the same user everything, which proves that the zeros in the
    // table came from the company and not from the grants.
    EXPECT_EQ(RightsOf(TBusinessTripAccess::ForUser(otherCompany, 2)), QStringLiteral("1111111"));
}

TEST(BusinessTripUiTest, TextsOfTheWindowsLists)
{
    TCompany c;
    // A short name of spaces counts as missing, so the caption falls back to the trimmed full
    // name. Nip is still empty at this point and the bracketed part is left out.
    c.ShortName = QStringLiteral(" ");
    c.Name = QStringLiteral(" Biuro Rachunkowe Nowak ");
    EXPECT_EQ(TripCompanyCaption(c), QStringLiteral("Biuro Rachunkowe Nowak"));
    c.ShortName = QStringLiteral("Nowak");
    c.Nip = QStringLiteral(" 5261040828 ");
    EXPECT_EQ(TripCompanyCaption(c), QStringLiteral("Nowak (NIP 5261040828)"));

    // QStringList equality covers the order as well as the texts, so moving an item fails here
    // too.
    EXPECT_EQ(TripPersonKindItems(), (QStringList{QStringLiteral("Pracownik"), QString::fromUtf8("Właściciel firmy"),
                                                  QString::fromUtf8("Osoba współpracująca"), QStringLiteral("Inna osoba (np. zleceniobiorca)")}));
    EXPECT_EQ(TripTransportItems().size(), 6);
    EXPECT_EQ(TripTransportItems()[4], QString::fromUtf8("Samochód niebędący własnością pracodawcy"));
    EXPECT_EQ(TripVehicleKindItems(), (QStringList{QString::fromUtf8("Samochód osobowy - silnik do 900 cm³"),
                                                   QString::fromUtf8("Samochód osobowy - silnik powyżej 900 cm³"),
                                                   QString::fromUtf8("Samochód osobowy elektryczny"), QStringLiteral("Motocykl"),
                                                   QStringLiteral("Motorower")}));
    EXPECT_EQ(TripStationTransferItems(), (QStringList{QStringLiteral("Bez ryczałtu"), QString::fromUtf8("W jedną stronę (50% diety)"),
                                                       QStringLiteral("Do i z dworca (1 dieta)")}));
    EXPECT_EQ(TripPayoutMethodItems(), (QStringList{QStringLiteral("Przelew"), QStringLiteral("Kasa"), QString::fromUtf8("Lista płac")}));
    EXPECT_EQ(TripPaymentFormItems(), (QStringList{QStringLiteral("Kasa"), QStringLiteral("Przelew")}));
    EXPECT_EQ(TripRateRuleItems().size(), 2);
    EXPECT_EQ(TripRateRuleItems()[1], QStringLiteral("Średni kurs NBP z dnia rozliczenia (ostatni opublikowany)"));

    // A month outside 1 to 12 or a year of 0 gives an empty caption rather than an error, so unset
    // values can be passed straight in.
    const struct {
        int Year;
        int Month;
        const char* Caption;
    } months[] = {{2025, 3, "marzec 2025"}, {2025, 1, "styczeń 2025"}, {2025, 12, "grudzień 2025"}, {2025, 13, ""}, {2025, 0, ""}, {0, 5, ""}};
    for (const auto& m : months)
        EXPECT_EQ(TripMonthCaption(m.Year, m.Month), QString::fromUtf8(m.Caption)) << m.Year << "-" << m.Month;
}

TEST(BusinessTripUiTest, CountryItemsAreTheRatesInForceOnTheDay)
{
    // Germany stands before Austria here, yet the items come back sorted by name. The Czech rate
    // starts on 1 July 2025, so it is left out on 1 March.
    const TForeignDietRates rates = {
        TForeignDietRate::Make(QStringLiteral("DE"), QStringLiteral("Niemcy"), QStringLiteral("EUR"), Currency::FromInt(49),
                               Currency::FromInt(150), EncodeDate(2023, 1, 1), QString()),
        TForeignDietRate::Make(QStringLiteral("AT"), QStringLiteral("Austria"), QStringLiteral("EUR"), Currency::FromInt(52),
                               Currency::FromInt(130), EncodeDate(2023, 1, 1), QString()),
        TForeignDietRate::Make(QStringLiteral("CZ"), QStringLiteral("Czechy"), QStringLiteral("EUR"), Currency::FromInt(45),
                               Currency::FromInt(120), EncodeDate(2025, 7, 1), QString()),
    };
    // The old entry shows that the codes are replaced, not appended to. Afterwards codes[i]
    // belongs to item i, here AT to Austria and DE to Niemcy.
    QStringList codes = {QStringLiteral("stare")};
    EXPECT_EQ(TripCountryItems(rates, EncodeDate(2025, 3, 1), codes), (QStringList{QStringLiteral("Austria (AT)"), QStringLiteral("Niemcy (DE)")}));
    EXPECT_EQ(codes, (QStringList{QStringLiteral("AT"), QStringLiteral("DE")}));
    // With no rates the codes left from the previous call must go as well, or they would no longer
    // match the empty list.
    EXPECT_TRUE(TripCountryItems({}, EncodeDate(2025, 3, 1), codes).isEmpty());
    EXPECT_TRUE(codes.isEmpty());
}

} // namespace
