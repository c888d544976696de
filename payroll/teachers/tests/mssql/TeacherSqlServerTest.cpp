// The teachers' steps and store on SQL Server (a new row's id from OUTPUT INSERTED, the first rows of the
// person-usage check), run only when QEV_TEST_MSSQL_DSN names an ODBC data source.

#include "db/testing/SqlServerTest.h"
#include "payroll/additions/uPayrollAdditionsSchema.h"
#include "payroll/contracts/uCivilContractRepository.h"
#include "payroll/storage/uPayrollRepository.h"
#include "payroll/storage/uPayrollSchema.h"
#include "payroll/teachers/uTeacherRepository.h"

#include "db/uDbParams.h"
#include "platform/data/DbQuery.h"

#include <gtest/gtest.h>

using TeacherSqlServer = TSqlServerTest;

TEST_F(TeacherSqlServer, StepsRunAndTeacherRowsAreStoredAndRead)
{
    RegisterCivilContractMigrations();
    RegisterPayrollMigrations();
    RegisterPayrollAdditionsMigrations();
    RegisterTeacherMigrations();
    Companies().CreateSchema();
    TPayrollRepository repo(ConnectionPtr(), {}, {});
    repo.CreateSchema();
    TDbQuery steps(Connection(), QStringLiteral("SELECT COUNT(*) FROM wersja_bazy WHERE modul = 'Place' AND wersja IN (32, 36)"));
    steps.Open();
    EXPECT_EQ(steps.Fields(0).AsInteger(), 2);

    StartRolledBack();
    const TCompany company = TestCompany(QStringLiteral("Szkoła"));
    TDbQuery person(Connection(), QStringLiteral("INSERT INTO umowa_wykonawca (id_firma, imie, nazwisko, pesel, kod_kraju, aktywny) "
                                                 "OUTPUT INSERTED.id VALUES (:firma, N'Anna', N'Nowak', '85031510014', 'PL', 1)"));
    SetParamInt(person, QStringLiteral("firma"), company.Id);
    person.Open();
    const qint32 anna = person.Fields(0).AsInteger();
    TDbQuery contract(Connection(),
                      QStringLiteral("INSERT INTO umowa_o_prace (id_firma, id_umowa_wykonawca, numer, rodzaj, data_zawarcia, data_rozpoczecia, "
                                     "stanowisko, etat_licznik, etat_mianownik, sposob_wynagrodzenia, wynagrodzenie, stawka_godzinowa, koszty, "
                                     "wersja) OUTPUT INSERTED.id VALUES (:firma, :osoba, 'UP/1/2025', 3, :od, :od, N'Nauczyciel', 1, 1, 1, 6000, 0, "
                                     "1, 0)"));
    SetParamInt(contract, QStringLiteral("firma"), company.Id);
    SetParamInt(contract, QStringLiteral("osoba"), anna);
    SetParamDate(contract, QStringLiteral("od"), EncodeDate(2025, 9, 1));
    contract.Open();
    const qint32 contractId = contract.Fields(0).AsInteger();

    TTeacherRepository store(&repo);
    TTeacherContract teacher = NewTeacherContract(company.Id, 0, contractId, EncodeDate(2025, 9, 1));
    teacher.BasePensum = Currency::FromString(QStringLiteral("17.125"));
    store.SaveTeacher(teacher, QStringLiteral("anna"));
    EXPECT_GT(teacher.Id, 0);
    EXPECT_EQ(teacher.PersonName, QStringLiteral("Nowak Anna"));
    EXPECT_EQ(teacher.Pensum, Currency::FromString(QStringLiteral("17.13")));
    TTeacherPlan plan = NewTeacherPlan(company.Id, anna, contractId, EncodeDate(2025, 9, 1));
    plan.Hours[1] = Currency::FromInt(2);
    plan.Lessons = {NewTeacherLesson(1, 535, 580), NewTeacherLesson(1, 480, 525)};
    store.SavePlan(plan, QStringLiteral("anna"));
    ASSERT_EQ(plan.Lessons.size(), 2);
    EXPECT_EQ(plan.Lessons[0].StartMinute, 480);
    TTeacherSubstitution s = NewTeacherSubstitution(company.Id, anna, contractId, EncodeDate(2025, 10, 6));
    store.SaveSubstitution(s, QStringLiteral("anna"));
    EXPECT_GT(s.Id, 0);
    EXPECT_EQ(store.GetSubstitutions(company.Id, 0, 0, 0).size(), 1);
    EXPECT_EQ(TTeacherRepository::PersonUsage(Connection(), anna), QStringLiteral("dane nauczyciela (wymiar zajęć, plan zajęć, doraźne zastępstwa)"));
}
