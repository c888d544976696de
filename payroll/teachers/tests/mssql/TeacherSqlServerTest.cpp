// The teachers' steps and store on SQL Server (a new row's id from OUTPUT INSERTED, the first rows of the
// person-usage check), run only when QEV_TEST_MSSQL_DSN names an ODBC data source.

#include "db/testing/SqlServerTest.h"
#include "payroll/additions/uPayrollAdditionsSchema.h"
#include "payroll/contracts/uCivilContractRepository.h"
#include "payroll/storage/uPayrollRepository.h"
#include "payroll/storage/testing/PayrollSqlServerRows.h"
#include "payroll/storage/uPayrollSchema.h"
#include "payroll/teachers/uTeacherRepository.h"

#include "db/uDbParams.h"
#include "platform/data/DbQuery.h"

#include <gtest/gtest.h>

using TeacherSqlServer = TSqlServerTest;

// One teacher with one contract gets teacher data, a plan and a substitution, and the final usage
// text has to name all three kinds of rows.
TEST_F(TeacherSqlServer, StepsRunAndTeacherRowsAreStoredAndRead)
{
    // The migrations are registered before CreateSchema runs, so the query below can find steps 32
    // and 36 of module 'Place' recorded in wersja_bazy.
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
    const TSqlServerEmployee employee = AddSqlServerEmployee(Connection(), company.Id, QStringLiteral("Nauczyciel"), 6000, EncodeDate(2025, 9, 1));
    const qint32 anna = employee.Person;
    const qint32 contractId = employee.Contract;

    TTeacherRepository store(&repo);
    // The person is passed as 0 and just the contract is given, yet a person's name is expected
    // once the row is saved.
    TTeacherContract teacher = NewTeacherContract(company.Id, 0, contractId, EncodeDate(2025, 9, 1));
    // Three decimals test the rounding of the stored value: 17.125 must come back as 17.13, where
    // rounding half to even would give 17.12. Pensum is not set here, so it has to follow
    // BasePensum.
    teacher.BasePensum = Currency::FromString(QStringLiteral("17.125"));
    store.SaveTeacher(teacher, QStringLiteral("anna"));
    EXPECT_GT(teacher.Id, 0);
    EXPECT_EQ(teacher.PersonName, QStringLiteral("Nowak Anna"));
    EXPECT_EQ(teacher.Pensum, Currency::FromString(QStringLiteral("17.13")));
    TTeacherPlan plan = NewTeacherPlan(company.Id, anna, contractId, EncodeDate(2025, 9, 1));
    plan.Hours[1] = Currency::FromInt(2);
    // The lessons are given in reverse, 8:55 (535) before 8:00 (480), so the check of the first
    // start minute proves that SavePlan puts them in order.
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
