// The medical duty steps and store on SQL Server (a new row's id from OUTPUT INSERTED), run only when
// QEV_TEST_MSSQL_DSN names an ODBC data source.

#include "db/testing/SqlServerTest.h"
#include "payroll/additions/uPayrollAdditionsSchema.h"
#include "payroll/medical/uMedicalDutyRepository.h"
#include "payroll/storage/uPayrollRepository.h"
#include "payroll/storage/uPayrollSchema.h"

#include "db/uDbParams.h"
#include "platform/data/DbQuery.h"

#include <gtest/gtest.h>

using MedicalDutySqlServer = TSqlServerTest;

TEST_F(MedicalDutySqlServer, StepsRunAndADutyIsStoredAndRead)
{
    RegisterCivilContractMigrations();
    RegisterPayrollMigrations();
    RegisterPayrollAdditionsMigrations();
    RegisterMedicalDutyMigrations();
    Companies().CreateSchema();
    TPayrollRepository repo(ConnectionPtr(), {}, {});
    repo.CreateSchema();
    TDbQuery steps(Connection(), QStringLiteral("SELECT COUNT(*) FROM wersja_bazy WHERE modul = 'Place' AND wersja IN (30, 31)"));
    steps.Open();
    EXPECT_EQ(steps.Fields(0).AsInteger(), 2);

    StartRolledBack();
    const TCompany company = TestCompany(QStringLiteral("Dyżury"));
    TDbQuery person(Connection(), QStringLiteral("INSERT INTO umowa_wykonawca (id_firma, imie, nazwisko, pesel, kod_kraju, aktywny) "
                                                 "OUTPUT INSERTED.id VALUES (:firma, N'Anna', N'Nowak', '85031510014', 'PL', 1)"));
    SetParamInt(person, QStringLiteral("firma"), company.Id);
    person.Open();
    const qint32 anna = person.Fields(0).AsInteger();
    TDbQuery contract(Connection(),
                      QStringLiteral("INSERT INTO umowa_o_prace (id_firma, id_umowa_wykonawca, numer, rodzaj, data_zawarcia, data_rozpoczecia, "
                                     "stanowisko, etat_licznik, etat_mianownik, sposob_wynagrodzenia, wynagrodzenie, stawka_godzinowa, koszty, "
                                     "wersja) VALUES (:firma, :osoba, 'UP/1/2025', 3, :od, :od, N'Lekarz', 1, 1, 1, 10000, 0, 1, 0)"));
    SetParamInt(contract, QStringLiteral("firma"), company.Id);
    SetParamInt(contract, QStringLiteral("osoba"), anna);
    SetParamDate(contract, QStringLiteral("od"), EncodeDate(2025, 1, 1));
    contract.ExecSQL();

    TMedicalDutyRepository store(&repo);
    TMedicalDuty duty = TMedicalDuty::New(company.Id, anna);
    duty.Date = EncodeDate(2025, 3, 5);
    store.SaveDuty(duty, QStringLiteral("anna"));
    EXPECT_GT(duty.Id, 0);
    EXPECT_EQ(duty.PersonName, QStringLiteral("Nowak Anna"));
    EXPECT_EQ(store.GetDuties(company.Id, 0, 0, anna).size(), 1);
    TMedicalDutySettings settings = store.GetSettings(company.Id);
    store.SaveSettings(settings, QStringLiteral("anna"));
    EXPECT_GT(settings.Id, 0);
}
