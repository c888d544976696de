// The vehicle register's table on a temporary database: its migration steps and the company's list.

#include "assets/vehicles/uVehicleRepository.h"
#include "db/testing/TestDatabase.h"
#include "db/uDbMigrations.h"
#include "platform/data/DbQuery.h"

#include <gtest/gtest.h>

namespace {

class VehicleRepositoryTest : public TTestDatabaseTest {
protected:
    TVehicleRepository Repo{&Db.Connection()};

    void AddVehicle(int ACompany, const QString& ANumber, int APowertrain = 1, const QString& AExtra = QString())
    {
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
    Repo.CreateSchema();
    EXPECT_TRUE(Repo.SchemaExists());
    TDbQuery q(Db.Connection(), QStringLiteral("SELECT COUNT(*), MAX(wersja) FROM wersja_bazy WHERE modul = 'Pojazdy'"));
    q.Open();
    EXPECT_EQ(q.Fields(0).AsInteger(), 4);
    EXPECT_EQ(q.Fields(1).AsInteger(), 4);

    const int company = Db.AddCompany();
    // An electric car has no engine capacity; a petrol one may.
    EXPECT_THROW(AddVehicle(company, QStringLiteral("WE1"), 7, QStringLiteral("1600")), Exception);
    EXPECT_NO_THROW(AddVehicle(company, QStringLiteral("WE2"), 1, QStringLiteral("1600")));
}

TEST_F(VehicleRepositoryTest, VehiclesOfTheCompanyInPolishOrderOfNumbers)
{
    Repo.CreateSchema();
    const int company = Db.AddCompany();
    const int other = Db.AddCompany(QStringLiteral("Inna"), QStringLiteral("7251801126"));
    AddVehicle(company, QStringLiteral("ŁD 1"));
    AddVehicle(company, QStringLiteral("lu 9"));
    AddVehicle(company, QStringLiteral("LU 1"));
    AddVehicle(company, QStringLiteral("LU 1"));
    AddVehicle(other, QStringLiteral("AA 1"));
    Db.Connection().ExecSQL(QStringLiteral("UPDATE pojazd SET polecenie_zaplaty = 1, forma_wladania = 3, wartosc_netto = 1234.565, "
                                           "numer_umowy = 'L/1' WHERE numer_rejestracyjny = 'lu 9'"));

    const QList<TVehicle> list = Repo.GetVehicles(company);
    ASSERT_EQ(VehicleCount(list), 4);
    QStringList numbers;
    for (const TVehicle& v : list)
        numbers << v.RegistrationNumber;
    EXPECT_EQ(numbers, (QStringList{"LU 1", "LU 1", "lu 9", "ŁD 1"}));
    EXPECT_LT(list[0].Id, list[1].Id);
    const TVehicle& leased = list[2];
    EXPECT_TRUE(leased.UsesDirectDebit());
    EXPECT_EQ(leased.Ownership, TVehicleOwnership::voOperatingLease);
    EXPECT_EQ(leased.ContractNumber, QStringLiteral("L/1"));
    EXPECT_EQ(leased.NetValue, Currency::FromString("1234.57"));
    EXPECT_EQ(leased.UsedFrom, EncodeDate(2026, 1, 1));
    EXPECT_EQ(Repo.GetVehicles(other).size(), 1);
}

} // namespace
