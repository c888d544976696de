// The medical duty steps and store on SQL Server (a new row's id from OUTPUT INSERTED), run only when
// QEV_TEST_MSSQL_DSN names an ODBC data source.

#include "db/testing/SqlServerTest.h"
#include "payroll/additions/uPayrollAdditionsSchema.h"
#include "payroll/medical/uMedicalDutyRepository.h"
#include "payroll/storage/uPayrollRepository.h"
#include "payroll/storage/testing/PayrollSqlServerRows.h"
#include "payroll/storage/uPayrollSchema.h"

#include "db/uDbParams.h"
#include "platform/data/DbQuery.h"

#include <gtest/gtest.h>

using MedicalDutySqlServer = TSqlServerTest;

// Registration comes before CreateSchema, so that the medical steps are known when the schema is
// built; the count of two then shows that steps 30 and 31 of module Place were recorded.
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

    // The schema is created before this call, the company, employee and duty after it.
    StartRolledBack();
    const TCompany company = TestCompany(QStringLiteral("Dyżury"));
    const qint32 anna = AddSqlServerEmployee(Connection(), company.Id, QStringLiteral("Lekarz"), 10000, EncodeDate(2025, 1, 1)).Person;

    TMedicalDutyRepository store(&repo);
    TMedicalDuty duty = TMedicalDuty::New(company.Id, anna);
    duty.Date = EncodeDate(2025, 3, 5);
    store.SaveDuty(duty, QStringLiteral("anna"));
    // SaveDuty takes the record by reference and fills in the new Id and the person's name, so the
    // caller can go on using the same object.
    EXPECT_GT(duty.Id, 0);
    EXPECT_EQ(duty.PersonName, QStringLiteral("Nowak Anna"));
    // Zero for both dates still returns the duty of 5 March.
    EXPECT_EQ(store.GetDuties(company.Id, 0, 0, anna).size(), 1);
    TMedicalDutySettings settings = store.GetSettings(company.Id);
    store.SaveSettings(settings, QStringLiteral("anna"));
    EXPECT_GT(settings.Id, 0);
}
