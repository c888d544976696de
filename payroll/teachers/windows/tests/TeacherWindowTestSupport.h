#pragma once
// The teachers' dialogs' store: the payroll test store with the teachers' steps, two employees and the
// teacher data of Anna Nowak's contract UP/1/2025 from 1 September 2025 (a school teacher, load 18).

#include "payroll/teachers/tests/TeacherTestSupport.h"
#include "payroll/teachers/uTeacherRepository.h"
#include "payroll/storage/tests/PayrollTestRows.h"

#include "platform/testing/MessageOf.h"

// Before any test database is made, so that every one has the steps.
inline const bool GTeacherWindowSteps = (RegisterTeacherMigrations(), true);

struct TTeacherWindowStore : TPayrollRowsTest {
    TTeacherWindowStore()
    {
        Repo.CreateSchema();
        Anna = AddPerson(U("Nowak"), U("Anna"));
        AnnaContract = AddContract(Anna, {U("UP/1/2025"), U("2025-09-01")});
        Bartosz = AddPerson(U("Kowalski"), U("Bartosz"));
        BartoszContract = AddContract(Bartosz, {U("UP/2/2025"), U("2025-09-01")});
        TTeacherContract t = NewTeacherContract(Company, Anna, AnnaContract, ::Day(2025, 9, 1));
        Store.SaveTeacher(t, U("kadry"));
        TeacherId = t.Id;
    }
    void TestBody() override {}

    // The position of a contract in a dialog's list.
    template <typename TForm>
    static int ContractIndex(const TForm& ADialog, qint32 AContract)
    {
        for (int i = 0; i < ADialog.Contracts().size(); ++i)
            if (ADialog.Contracts()[i].Id == AContract)
                return i;
        return -1;
    }

    using TPayrollRowsTest::AddContract;
    using TPayrollRowsTest::AddPerson;
    using TPayrollRowsTest::Company;
    using TPayrollRowsTest::Repo;
    using TPayrollRowsTest::SignInWith;
    qint32 Anna = 0, AnnaContract = 0, Bartosz = 0, BartoszContract = 0, TeacherId = 0;
    TTeacherRepository Store{&Repo};
};
