// The vehicle register's table on a temporary database: its migration steps and the company's list.

#include "assets/vehicles/uVehicleRepository.h"
#include "db/testing/FixedSessionUser.h"
#include "db/testing/SqlServerTest.h"
#include "db/testing/TestDatabase.h"
#include "db/uCompanyRepository.h"
#include "db/uDbMigrations.h"
#include "platform/data/DbQuery.h"
#include "platform/testing/MessageOf.h"
#include "users/uUsers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

namespace {

// Works on the bare table: rows are written by SQL, past the repository's own checks, so that the
// schema and the reading can be tested alone. Db belongs to the base class and therefore exists
// before Repo takes the address of its connection.
class VehicleRepositoryTest : public TTestDatabaseTest {
protected:
    TVehicleRepository Repo{&Db.Connection()};

    // AExtra, when given, is the engine capacity; the column and its value are then added
    // together, as both lists must stay the same length.
    void AddVehicle(int ACompany, const QString& ANumber, int APowertrain = 1, const QString& AExtra = QString())
    {
        // Each arg call fills the lowest marker still left, so the calls must keep the order of
        // the numbers. With 1600 as the extra value, %1 becomes the additional column name and %5
        // becomes ", 1600"; without it both become empty.
        Db.Connection().ExecSQL(QStringLiteral("INSERT INTO pojazd (id_firma, numer_rejestracyjny, marka, naped, uzywany_od%1) "
                                               "VALUES (%2, '%3', 'Skoda', %4, '2026-01-01 00:00:00.000'%5)")
                                    .arg(AExtra.isEmpty() ? QString() : QStringLiteral(", pojemnosc_silnika"))
                                    .arg(ACompany)
                                    .arg(ANumber)
                                    .arg(APowertrain)
                                    .arg(AExtra.isEmpty() ? QString() : QStringLiteral(", ") + AExtra));
    }
};

TEST_F(VehicleRepositoryTest, ProviderAndConnectionAreChecked)
{
    EXPECT_TRUE(TVehicleRepository::IsSupportedProvider(QStringLiteral("sqlite")));
    EXPECT_TRUE(TVehicleRepository::IsSupportedProvider(QStringLiteral("sql server")));
    EXPECT_FALSE(TVehicleRepository::IsSupportedProvider(QString()));
    // The text is checked as well as the type, which is why the exception is caught here by hand.
    try {
        TVehicleRepository none(nullptr);
        FAIL();
    } catch (const EArgumentNilException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Kartoteka pojazdów wymaga połączenia z bazą danych."));
    }
}

TEST_F(VehicleRepositoryTest, SchemaRunsFourStepsOnceAndKeepsItsChecks)
{
    Repo.CreateSchema();
    // The second call must find the steps already recorded and add nothing.
    Repo.CreateSchema();
    EXPECT_TRUE(Repo.SchemaExists());
    // Four rows with 4 as the highest version show that each step left one record; steps recorded
    // again would raise the count to 8.
    TDbQuery q(Db.Connection(), QStringLiteral("SELECT COUNT(*), MAX(wersja) FROM wersja_bazy WHERE modul = 'Pojazdy'"));
    q.Open();
    EXPECT_EQ(q.Fields(0).AsInteger(), 4);
    EXPECT_EQ(q.Fields(1).AsInteger(), 4);

    // Both inserts below need a company to belong to.
    const int company = Db.AddCompany();
    // An electric car has no engine capacity; a petrol one may.
    EXPECT_THROW(AddVehicle(company, QStringLiteral("WE1"), 7, QStringLiteral("1600")), Exception);
    // The same statement with another powertrain goes through, so the refusal above came from the
    // table's constraint and not from a mistake in the SQL.
    EXPECT_NO_THROW(AddVehicle(company, QStringLiteral("WE2"), 1, QStringLiteral("1600")));
}

TEST_F(VehicleRepositoryTest, VehiclesOfTheCompanyInPolishOrderOfNumbers)
{
    Repo.CreateSchema();
    const int company = Db.AddCompany();
    const int other = Db.AddCompany(QStringLiteral("Inna"), QStringLiteral("7251801126"));
    // Inserted out of order on purpose, with mixed case and a repeated number, so that the
    // expected list cannot arise from insertion order.
    AddVehicle(company, QStringLiteral("ŁD 1"));
    AddVehicle(company, QStringLiteral("lu 9"));
    AddVehicle(company, QStringLiteral("LU 1"));
    AddVehicle(company, QStringLiteral("LU 1"));
    AddVehicle(other, QStringLiteral("AA 1"));
    // Sets the lease columns directly, which tests how stored values are read back without relying
    // on Save. The net value has three decimals, more than the repository returns.
    Db.Connection().ExecSQL(QStringLiteral("UPDATE pojazd SET polecenie_zaplaty = 1, forma_wladania = 3, wartosc_netto = 1234.565, "
                                           "numer_umowy = 'L/1' WHERE numer_rejestracyjny = 'lu 9'"));

    const QList<TVehicle> list = Repo.GetVehicles(company);
    // The list is indexed below, so a wrong size must end the test here.
    ASSERT_EQ(VehicleCount(list), 4);
    QStringList numbers;
    for (const TVehicle& v : list)
        numbers << v.RegistrationNumber;
    // Ł is a letter of its own after L. If it were treated as L, ŁD 1 would come first, because D
    // precedes U.
    EXPECT_EQ(numbers, (QStringList{"LU 1", "LU 1", "lu 9", "ŁD 1"}));
    // Equal numbers are ordered by Id, which keeps the list stable between calls.
    EXPECT_LT(list[0].Id, list[1].Id);
    const TVehicle& leased = list[2];
    EXPECT_TRUE(leased.UsesDirectDebit());
    EXPECT_EQ(leased.Ownership, TVehicleOwnership::voOperatingLease);
    EXPECT_EQ(leased.ContractNumber, QStringLiteral("L/1"));
    // The stored 1234.565 is read as 1234.57, rounded to two places with the half going up.
    EXPECT_EQ(leased.NetValue, Currency::FromString("1234.57"));
    EXPECT_EQ(leased.UsedFrom, EncodeDate(2026, 1, 1));
    EXPECT_EQ(Repo.GetVehicles(other).size(), 1);
}

} // namespace

namespace {

// The register of one company, written by a signed-in user whose rights a test may take away.
class VehicleRegisterTest : public TTestDatabaseTest {
protected:
    // The test keeps its own pointer to the session user, so changing the rights through it takes
    // effect at once, without setting the session user again.
    std::shared_ptr<TFixedSessionUser> User = std::make_shared<TFixedSessionUser>(QStringLiteral("jan"), true);
    TVehicleRepository Repo{&Db.Connection()};
    int Company = 0;

    // The user is set first, so everything after it runs in that session. Company is filled last
    // because adding a company yields the Id that the vehicles need.
    VehicleRegisterTest()
    {
        SetSessionUser(User);
        Repo.CreateSchema();
        Company = Db.AddCompany();
    }
    // The session user outlives the fixture, so it has to be cleared or the next test would start
    // with this one's user.
    ~VehicleRegisterTest() override { SetSessionUser(nullptr); }

    // Builds a vehicle that Save accepts, without storing it. Tests pass their own number when
    // several are needed, since a number may occur only once in a company.
    TVehicle Octavia(const QString& ANumber = QStringLiteral("PO12345"))
    {
        TVehicle v = NewVehicle(Company, EncodeDate(2025, 3, 1));
        v.RegistrationNumber = ANumber;
        v.Make = QStringLiteral("Skoda");
        v.Model = QStringLiteral("Octavia");
        v.Value = Currency::FromInt(90000);
        return v;
    }

    // Save writes the Id and the normalized texts into its argument. The vehicle is taken by value
    // and returned, so the caller gets the stored state and its original stays without an Id.
    TVehicle Saved(TVehicle AVehicle)
    {
        Repo.Save(AVehicle);
        return AVehicle;
    }

    // Reads the first field of the first row, so it suits queries such as COUNT(*) that return
    // exactly one row.
    qint64 Count(const QString& ASql)
    {
        TDbQuery q(Db.Connection(), ASql);
        q.Open();
        return q.Fields(0).AsInt64();
    }
};

} // namespace

TEST_F(VehicleRegisterTest, SaveStoresTheNormalizedVehicleAndReadsItBack)
{
    // The number is typed with spaces, a hyphen and small letters, all of which Save has to remove
    // or change.
    TVehicle v = Octavia(QStringLiteral(" po-12 345 "));
    v.Make = QStringLiteral(" Skoda ");
    v.Powertrain = TVehiclePowertrain::vpElectric;
    v.BatteryCapacity = Currency::FromString(QStringLiteral("77.005"));
    v.Value = Currency::FromString(QStringLiteral("180000.125"));
    // The added 0.6 is an afternoon hour; only the day may be kept.
    v.UsedFrom = EncodeDate(2025, 3, 1) + 0.6;
    // Taken before the save to give the creation time a lower limit.
    const TDateTime before = Now();
    Repo.Save(v);
    // A new vehicle gets its Id from the insert, and the lookups below depend on it.
    ASSERT_GT(v.Id, 0);
    EXPECT_EQ(v.RegistrationNumber, QStringLiteral("PO12345"));
    EXPECT_EQ(v.Make, QStringLiteral("Skoda"));
    EXPECT_EQ(v.UsedFrom, EncodeDate(2025, 3, 1));
    // Amounts keep the two places of their columns, rounded as SQL Server would store them.
    EXPECT_EQ(v.BatteryCapacity, Currency::FromString(QStringLiteral("77.01")));
    EXPECT_EQ(v.Value, Currency::FromString(QStringLiteral("180000.13")));
    // One second of slack (a day has 86400) allows for a stored time slightly coarser than the
    // clock reading taken before it.
    EXPECT_GE(v.CreatedAt, before - 1.0 / 86400);
    // On the first save both times are the same moment; they part only with a later change.
    EXPECT_EQ(v.ModifiedAt, v.CreatedAt);
    // Empty texts and zero numbers are NULL, which the electric car's constraint needs.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM pojazd WHERE vin IS NULL AND uwagi IS NULL AND numer_umowy IS NULL "
                                   "AND pojemnosc_silnika IS NULL AND emisja_co2 IS NULL AND rok_produkcji IS NULL "
                                   "AND data_nabycia IS NULL AND wartosc_netto IS NULL AND numer_rejestracyjny = 'PO12345'")),
              1);

    TVehicle found;
    // Reads from the database rather than trusting the object that Save has just altered.
    ASSERT_TRUE(Repo.FindById(v.Id, found));
    EXPECT_EQ(found.Caption(), QStringLiteral("PO12345 Skoda Octavia"));
    EXPECT_TRUE(found.Vin.isEmpty());
    EXPECT_EQ(found.Powertrain, TVehiclePowertrain::vpElectric);
    found.Model.clear();
    found.Ownership = TVehicleOwnership::voOperatingLease;
    found.NetValue = Currency::FromInt(100000);
    // For a net value of 100000 and the argument 50 this gives 111500, the amount expected after
    // the second save.
    found.Value = VehicleLimitValue(found.NetValue, 50);
    found.ContractNumber = QStringLiteral(" L/2025/7 ");
    found.DirectDebit = true;
    found.UsedTo = EncodeDate(2026, 4, 30);
    // The modification time must be strictly later than the first one, so the clock needs a few
    // milliseconds to move on.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // The record now has an Id, so Save updates the row instead of inserting another; the count of
    // 1 further down confirms it.
    Repo.Save(found);
    TVehicle again;
    ASSERT_TRUE(Repo.FindById(v.Id, again));
    // An update leaves the creation time alone and moves only the modification time.
    EXPECT_EQ(again.CreatedAt, v.CreatedAt);
    EXPECT_GT(again.ModifiedAt, v.ModifiedAt);
    EXPECT_TRUE(again.Model.isEmpty());
    EXPECT_EQ(again.ContractNumber, QStringLiteral("L/2025/7"));
    EXPECT_TRUE(again.UsesDirectDebit());
    EXPECT_EQ(again.Value, Currency::FromInt(111500));
    EXPECT_EQ(again.NetValue, Currency::FromInt(100000));
    EXPECT_EQ(again.UsedTo, EncodeDate(2026, 4, 30));
    // Clearing the model must turn the stored text into NULL, not into an empty string.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM pojazd WHERE model IS NULL")), 1);

    EXPECT_EQ(Repo.VehicleCount(Company), 1);
    EXPECT_EQ(Repo.VehicleCount(Company + 1), 0);
    // Filled in before the failed search to show that FindById resets its output: a caller who
    // ignores the false result does not keep an earlier vehicle's data.
    TVehicle none = Octavia();
    EXPECT_FALSE(Repo.FindById(v.Id + 1, none));
    EXPECT_EQ(none.Id, 0);
    EXPECT_TRUE(none.RegistrationNumber.isEmpty());
}

TEST_F(VehicleRegisterTest, RefusedSavesNameTheReasonAndWriteNothing)
{
    // Two vehicles are stored, one without a VIN and one with, so that number and VIN conflicts
    // can be provoked separately.
    const TVehicle stored = Saved(Octavia());
    TVehicle withVin = Octavia(QStringLiteral("PO777"));
    withVin.Vin = QStringLiteral("TMBJJ7NE5J0123456");
    // Assigning the result gives withVin its Id, which a later update of the same vehicle needs.
    withVin = Saved(withVin);
    const int other = Db.AddCompany(QStringLiteral("Inna"), QStringLiteral("7251801126"));
    TCompany person;
    InitCompany(person, TCompanyKind::ckRevenueRecords);
    person.ShortName = QStringLiteral("Jan Nowak");
    person.Name = QStringLiteral("Jan Nowak");
    person.Email = QStringLiteral("jan.nowak@example.com");
    {
        // The company is saved under the system session. The braces end that scope, so the vehicle
        // saves that follow run as the ordinary session user again.
        TSystemSessionScope preparing;
        TCompanyRepository(&Db.Connection()).Save(person);
    }

    struct Case {
        const char* Name;
        std::function<void(TVehicle&)> Change;
        const char* Message;
    };
    // 3501 kg is the first whole kilogram above the 3.5 t limit. PO 12345 and po-123 45 both
    // reduce to PO12345, so duplicates are compared after normalization, and VINs likewise. Cases
    // that begin from stored keep its Id and are therefore updates, which have to meet the same
    // rules as inserts.
    const Case cases[] = {
        {"no company", [](TVehicle& v) { v.CompanyId = 0; }, "Firma o identyfikatorze 0 nie istnieje - wybierz firmę."},
        {"revenue records", [&](TVehicle& v) { v.CompanyId = person.Id; },
         "Jan Nowak prowadzi ewidencję przychodów bez rozliczeń z urzędem skarbowym - kartoteka pojazdów jej nie dotyczy."},
        {"heavy car", [](TVehicle& v) { v.GrossWeight = 3501; },
         "Dopuszczalna masa całkowita 3501 kg przekracza 3,5 t - wybierz rodzaj „Samochód ciężarowy powyżej 3,5 t”."},
        {"same number", [](TVehicle& v) { v.RegistrationNumber = QStringLiteral("PO 12345"); },
         "Numer rejestracyjny PO12345 ma już pojazd PO12345 Skoda Octavia."},
        {"same number typed otherwise", [](TVehicle& v) { v.RegistrationNumber = QStringLiteral("po-123 45"); },
         "Numer rejestracyjny PO12345 ma już pojazd PO12345 Skoda Octavia."},
        {"same VIN", [](TVehicle& v) { v.Vin = QStringLiteral("tmbjj7ne5j 0123456"); },
         "Numer VIN TMBJJ7NE5J0123456 ma już pojazd PO777 Skoda Octavia."},
        {"gone meanwhile", [](TVehicle& v) { v.Id = 999; }, "Pojazd o identyfikatorze 999 nie istnieje - mógł zostać usunięty."},
        {"moved", [&](TVehicle& v) {
             v = stored;
             v.CompanyId = other;
         },
         "Nie można przenieść pojazdu do innej firmy."},
        {"stored one takes the other's VIN", [&](TVehicle& v) {
             v = stored;
             v.Vin = withVin.Vin;
         },
         "Numer VIN TMBJJ7NE5J0123456 ma już pojazd PO777 Skoda Octavia."},
    };
    for (const Case& c : cases) {
        // PO999 is not used by any stored vehicle, so a case can be refused only for what its
        // Change sets.
        TVehicle v = Octavia(QStringLiteral("PO999"));
        c.Change(v);
        // MessageOf gives the text of the exception, or an empty one when nothing was thrown, so a
        // save that went through would also fail the comparison.
        EXPECT_EQ(MessageOf<EVehicleError>([&] { Repo.Save(v); }), QString::fromUtf8(c.Message)) << c.Name;
    }
    // Still the two vehicles from the beginning: no refused insert left a row.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM pojazd")), 2);
    TVehicle unchanged;
    // Two of the cases worked on this vehicle's Id, so its company and VIN are read again to show
    // that no part of those updates was kept.
    ASSERT_TRUE(Repo.FindById(stored.Id, unchanged));
    EXPECT_EQ(unchanged.CompanyId, Company);
    EXPECT_TRUE(unchanged.Vin.isEmpty());

    // Its own number and VIN do not collide with itself; another company may use the same number; two
    // vehicles without a VIN never collide on it.
    TVehicle same = withVin;
    same.Notes = QStringLiteral("przegląd w marcu");
    EXPECT_NO_THROW(Repo.Save(same));
    TVehicle elsewhere = Octavia();
    elsewhere.CompanyId = other;
    EXPECT_NO_THROW(Repo.Save(elsewhere));
    EXPECT_NO_THROW(Saved(Octavia(QStringLiteral("PO888"))));
    // These are the first vehicle, the one with the VIN and PO888. The repeated save was an
    // update, and the other vehicle belongs to the second company.
    EXPECT_EQ(Repo.VehicleCount(Company), 3);
}

TEST_F(VehicleRegisterTest, WritesNeedTheRightOnVehicles)
{
    TVehicle stored = Saved(Octavia());
    const QString fresh = QStringLiteral("WE1");
    struct Case {
        const char* Name;
        // Each entry joins a function and a permission with a colon; rights to another function
        // must not open the vehicles.
        QStringList Granted;
        bool CanAdd, CanEdit, CanDelete;
    };
    // One right at a time is granted, so a check that asked for the wrong permission would show up
    // in at least one case.
    const Case cases[] = {
        {"nothing", {}, false, false, false},
        {"other function", {"FIXED_ASSETS:dodawanie", "FIXED_ASSETS:edycja", "FIXED_ASSETS:kasowanie"}, false, false, false},
        {"adding", {"VEHICLES:dodawanie"}, true, false, false},
        {"editing", {"VEHICLES:edycja"}, false, true, false},
        {"deleting", {"VEHICLES:kasowanie"}, false, false, true},
    };
    for (const Case& c : cases) {
        // The administrator flag is taken away first, leaving the granted list to decide.
        User->SetAdmin(false);
        User->SetGranted(c.Granted);
        TVehicle added = Octavia(fresh);
        EXPECT_EQ(MessageOf<EVehicleError>([&] { Repo.Save(added); }), c.CanAdd ? QString() : NoPermissionMessage(TUserPermission::upAdd))
            << c.Name;
        // A copy is edited, so stored keeps its own notes whatever happens to the save.
        TVehicle edited = stored;
        edited.Notes = QString::fromLatin1(c.Name);
        EXPECT_EQ(MessageOf<EVehicleError>([&] { Repo.Save(edited); }), c.CanEdit ? QString() : NoPermissionMessage(TUserPermission::upEdit))
            << c.Name;
        // When adding is allowed, the fresh vehicle is the one whose deletion is tried: even the
        // user who added it may not delete it without the right to do so.
        const int victim = c.CanAdd ? added.Id : stored.Id;
        EXPECT_EQ(MessageOf<EVehicleError>([&] { Repo.Delete(victim); }), c.CanDelete ? QString() : NoPermissionMessage(TUserPermission::upDelete))
            << c.Name;
        // Cleaning up needs full rights, whichever ones the case had.
        User->SetAdmin(true);
        // Removing the added vehicle frees its number for the next case.
        if (c.CanAdd)
            Repo.Delete(added.Id);
        // Here the deletion succeeded, so the vehicle is stored again and its new Id taken over;
        // the next case would otherwise edit a missing row.
        if (c.CanDelete)
            stored = Saved(Octavia());
    }
    // Each case must leave just the one vehicle, so both the refusals and the cleanup are
    // confirmed.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM pojazd")), 1);

    // Without a session user nothing is permitted, and the messages are the same as for a user
    // without rights.
    SetSessionUser(nullptr);
    TVehicle nobody = Octavia(fresh);
    EXPECT_EQ(MessageOf<EVehicleError>([&] { Repo.Save(nobody); }), NoPermissionMessage(TUserPermission::upAdd));
    EXPECT_EQ(MessageOf<EVehicleError>([&] { Repo.Delete(stored.Id); }), NoPermissionMessage(TUserPermission::upDelete));
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM pojazd")), 1);
}

TEST_F(VehicleRegisterTest, DataPointingToTheVehicleBlocksItsDeletion)
{
    const TVehicle car = Saved(Octavia());
    // A second vehicle shows that rows are counted per vehicle and not for the whole table.
    const TVehicle van = Saved(Octavia(QStringLiteral("PO2")));
    TDbConnection& c = Db.Connection();
    // Tables of our own shape: the mileage log's, when another test registered it, go first.
    c.ExecSQL(QStringLiteral("DROP TABLE IF EXISTS pojazd_licznik"));
    c.ExecSQL(QStringLiteral("DROP TABLE IF EXISTS pojazd_przebieg"));
    // The table has no foreign key, so the refusal has to come from the repository's search by
    // column name and not from the database.
    c.ExecSQL(QStringLiteral("CREATE TABLE pojazd_przebieg (id INTEGER PRIMARY KEY, id_pojazd INTEGER)"));
    c.ExecSQL(QStringLiteral("INSERT INTO pojazd_przebieg (id_pojazd) VALUES (%1)").arg(car.Id));
    // The message gives the table and, in brackets, the number of rows that point to the vehicle.
    EXPECT_EQ(MessageOf<EVehicleError>([&] { Repo.Delete(car.Id); }),
              QString::fromUtf8("Nie można usunąć pojazdu PO12345 Skoda Octavia - są do niego przypisane dane: pojazd_przebieg (1). "
                                "Zamiast usuwać, wpisz datę końca używania."));

    // A column naming a child table of the vehicle (a photo of a mileage entry) is no reference to the
    // vehicle; any other id_pojazd_… column is, in a table of any name, quoted as the catalog spells it.
    c.ExecSQL(QStringLiteral("CREATE TABLE pojazd_przebieg_zdjecie (id INTEGER PRIMARY KEY, id_pojazd_przebieg INTEGER, "
                             "id_pojazd_przebieg_x INTEGER)"));
    // Both columns hold the vehicle's Id, yet neither may appear in the results, because their
    // names continue with the name of an existing child table.
    c.ExecSQL(QStringLiteral("INSERT INTO pojazd_przebieg_zdjecie VALUES (1, %1, %1)").arg(car.Id));
    // A doubled quote inside a quoted name stands for one quote, so the whole text, semicolon and
    // DROP included, is a single table name. The search must quote it again in the same way, or
    // its query would break apart. The capitals in the first column show that matching ignores
    // case.
    c.ExecSQL(QStringLiteral("CREATE TABLE \"koszt \"\"auta\"\"; DROP TABLE pojazd\" (ID_POJAZD_ZASTEPCZY INTEGER, \"id_pojazd_x\"\"\" INTEGER)"));
    // The rows are (car, car), (car, van) and (van, 0). The first column thus names the car twice
    // and the van once, the second names each once.
    c.ExecSQL(QStringLiteral("INSERT INTO \"koszt \"\"auta\"\"; DROP TABLE pojazd\" VALUES (%1, %1), (%1, %2), (%2, 0)").arg(car.Id).arg(van.Id));
    // Similar names are not enough: id_pojazdu lacks the underscore after pojazd, and pojazd_id
    // has the parts reversed.
    c.ExecSQL(QStringLiteral("CREATE TABLE uwaga (id_pojazdu INTEGER, pojazd_id INTEGER)"));
    c.ExecSQL(QStringLiteral("INSERT INTO uwaga VALUES (%1, %1)").arg(car.Id));
    // Each column is counted by itself, so a table with two references is listed twice, here with
    // 2 and 1.
    EXPECT_EQ(Repo.DeleteBlockers(car.Id),
              QString::fromUtf8("koszt \"auta\"; DROP TABLE pojazd (2), koszt \"auta\"; DROP TABLE pojazd (1), pojazd_przebieg (1)"));
    EXPECT_EQ(Repo.DeleteBlockers(van.Id), QString::fromUtf8("koszt \"auta\"; DROP TABLE pojazd (1), koszt \"auta\"; DROP TABLE pojazd (1)"));
    // Views are searched like tables, so the same row is reported once through its table and once
    // through the view.
    c.ExecSQL(QStringLiteral("CREATE VIEW pojazd_trasy AS SELECT id_pojazd FROM pojazd_przebieg"));
    EXPECT_EQ(Repo.DeleteBlockers(car.Id),
              QString::fromUtf8("koszt \"auta\"; DROP TABLE pojazd (2), koszt \"auta\"; DROP TABLE pojazd (1), pojazd_przebieg (1), "
                                "pojazd_trasy (1)"));
    // Both vehicles are still there after the searches, so the DROP inside the table's name was
    // never run as a statement.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM pojazd")), 2);

    c.ExecSQL(QStringLiteral("DELETE FROM pojazd_przebieg"));
    c.ExecSQL(QStringLiteral("DELETE FROM \"koszt \"\"auta\"\"; DROP TABLE pojazd\""));
    // Only rows block a deletion: the emptied tables still have their columns but are no longer
    // listed. The photo and remark tables still hold this Id and do not count.
    EXPECT_EQ(Repo.DeleteBlockers(car.Id), QString());
    Repo.Delete(car.Id);
    TVehicle gone;
    EXPECT_FALSE(Repo.FindById(car.Id, gone));
    // Deleting a vehicle that is already gone is accepted silently, so a repeated request does no
    // harm.
    EXPECT_NO_THROW(Repo.Delete(car.Id));
    EXPECT_EQ(Repo.VehicleCount(Company), 1);
}

TEST_F(VehicleRegisterTest, NumberStoredMeanwhileByAnotherWorkstationIsSeen)
{
    // The other workstation holds its write transaction with the same number while this one saves: the
    // check waits for it and then sees the number, instead of reading before the lock and doubling it.
    std::promise<void> written;
    // The second workstation is a thread with its own connection, because a transaction belongs to
    // the connection that began it.
    std::thread workstation([&] {
        auto other = Db.OpenConnection();
        other->StartTransaction();
        other->ExecSQL(QStringLiteral("INSERT INTO pojazd (id_firma, numer_rejestracyjny, marka, model, uzywany_od) "
                                      "VALUES (%1, 'PO12345', 'Skoda', 'Fabia', '2025-01-01 00:00:00.000')")
                           .arg(Company));
        // Signalled after the insert and before the commit, so the save below begins while the row
        // is written but not yet visible to others.
        written.set_value();
        // The transaction stays open long enough for the other save to arrive and have to wait for
        // it.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        other->Commit();
    });
    // Without this wait the save could run before the insert and would then find no conflict.
    written.get_future().wait();
    TVehicle v = Octavia();
    const QString message = MessageOf<EVehicleError>([&] { Repo.Save(v); });
    // The thread must be joined before its object is destroyed, or the program would be
    // terminated; it also uses written and Company by reference.
    workstation.join();
    // The model in the message was written only by the other connection, which proves that the
    // check read its committed row.
    EXPECT_EQ(message, QStringLiteral("Numer rejestracyjny PO12345 ma już pojazd PO12345 Skoda Fabia."));
    EXPECT_EQ(Repo.VehicleCount(Company), 1);
}

using VehicleRegisterSqlServer = TSqlServerTest;

// Repeats the essential steps on SQL Server, whose catalog, name quoting and rounding are not
// those of the temporary database.
TEST_F(VehicleRegisterSqlServer, SavesRefusesDoublesAndFindsBlockersInTheCatalog)
{
    TVehicleRepository repo(ConnectionPtr());
    repo.CreateSchema();
    repo.CreateSchema();
    ASSERT_TRUE(repo.SchemaExists());
    const TCompany firm = TestCompany(QStringLiteral("Test pojazdów"));
    // The schema and the company are in place before this call; the vehicle and the oddly named
    // table are created after it.
    StartRolledBack();
    TVehicle v = NewVehicle(firm.Id, EncodeDate(2025, 3, 1));
    v.RegistrationNumber = QStringLiteral("ZZ 98765");
    v.Make = QStringLiteral("Skoda");
    v.Model = QStringLiteral("Octavia");
    v.Value = Currency::FromString(QStringLiteral("90000.125"));
    repo.Save(v);
    ASSERT_GT(v.Id, 0);
    // The half is rounded up to 90000.13 in the object itself, so the caller sees the amount as it
    // is stored.
    EXPECT_EQ(v.Value, Currency::FromString(QStringLiteral("90000.13")));
    TVehicle twin = v;
    // An Id of 0 makes the copy a new vehicle; with the original Id it would be an update and
    // could not collide with itself.
    twin.Id = 0;
    twin.RegistrationNumber = QStringLiteral("zz-98765");
    EXPECT_EQ(MessageOf<EVehicleError>([&] { repo.Save(twin); }), QStringLiteral("Numer rejestracyjny ZZ98765 ma już pojazd ZZ98765 Skoda Octavia."));

    // In bracket quoting ]] stands for one ], so the name is koszt ]auta'. The bracket tests its
    // quoting as an identifier and the apostrophe its use inside a text.
    Connection().ExecSQL(QStringLiteral("CREATE TABLE [koszt ]]auta'] (id INT, id_pojazd INT)"));
    Connection().ExecSQL(QStringLiteral("INSERT INTO [koszt ]]auta'] VALUES (1, %1)").arg(v.Id));
    // Looks for this entry only, so references listed from other tables would not fail the test.
    EXPECT_TRUE(repo.DeleteBlockers(v.Id).contains(QStringLiteral("koszt ]auta' (1)"))) << repo.DeleteBlockers(v.Id).toStdString();
    // Only the beginning is compared, since the rest of the message lists the blocking tables.
    EXPECT_TRUE(MessageOf<EVehicleError>([&] { repo.Delete(v.Id); }).startsWith(QStringLiteral("Nie można usunąć pojazdu ZZ98765 Skoda Octavia")));
}
