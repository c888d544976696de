#pragma once
// The medical windows' store: the payroll test store with the module's steps, two employees and a few
// records of March 2025; the windows' today is Saturday 15 March. Without schedules both work 8:00-16:00
// on weekdays, so a duty on a weekday evening breaks the rest before the next morning.
//
// Anna Nowak (hourly rate 60,00 zł): a duty on Saturday 15 March 15:35-08:00 at "SOR", readiness on 12 March
// 16:00-02:00 at "dom", a norm period and an opt-out consent from 1 January. Bartosz Kowalski: a contract
// and nothing else.

#include "payroll/medical/tests/MedicalTestSupport.h"
#include "payroll/medical/uMedicalDutyRepository.h"
#include "payroll/medical/windows/uMedicalDutyForm.h"
#include "payroll/storage/tests/PayrollTestRows.h"

#include "db/uCompanyRepository.h"
#include "platform/testing/MessageOf.h"
#include "platform/testing/QtPrinters.h"
#include "users/uUsers.h"

#include <memory>

// Before any test database is made, so that every one has the steps.
inline const bool GMedicalWindowSteps = (RegisterMedicalDutyMigrations(), true);

inline const TUserPermissions Everything{upView, upAdd, upEdit, upDelete};

// The HR clerk "kadry" with these rights on employment contracts.
inline TPayrollAccess MedicalClerkAccess(TUserPermissions ARights)
{
    TPayrollAccess a;
    a.UserName = QStringLiteral("kadry");
    a.Employment = ARights;
    return a;
}

struct TMedicalWindowStore : TPayrollRowsTest {
    TMedicalWindowStore()
    {
        Repo.CreateSchema();
        Anna = AddPerson(U("Nowak"), U("Anna"));
        AnnaContract = AddContract(Anna, {U("UP/1/2025"), U("2025-01-01"), {}, 2, U("60")});
        Bartosz = AddPerson(U("Kowalski"), U("Bartosz"));
        BartoszContract = AddContract(Bartosz, {U("UP/2/2025"), U("2025-01-01")});
        Repo.Companies().FindById(Company, CompanyRecord);

        TMedicalDuty duty = NewDuty(Day(3, 15), 935, 480);
        duty.Place = U("SOR");
        Store.SaveDuty(duty, U("kadry"));
        DutyId = duty.Id;
        TMedicalDuty standby = NewDuty(Day(3, 12), 960, 120);
        standby.Kind = TMedicalDutyKind::mdkStandby;
        standby.Place = U("dom");
        Store.SaveDuty(standby, U("kadry"));
        StandbyId = standby.Id;
        TMedicalEmployee norm = TMedicalEmployee::New(Company, Anna, AnnaContract);
        norm.DateFrom = Day(1, 1);
        Store.SaveMedicalEmployee(norm, U("kadry"));
        NormId = norm.Id;
        TMedicalOptOut consent = TMedicalOptOut::New(Company, Anna);
        consent.DateFrom = Day(1, 1);
        consent.SignedOn = Day(1, 1);
        Store.SaveOptOut(consent, U("kadry"));
        OptOutId = consent.Id;
    }
    void TestBody() override {}

    TMedicalDuty NewDuty(TDateTime ADate, int AStart, int AEnd, qint32 APerson = 0)
    {
        TMedicalDuty d = TMedicalDuty::New(Company, APerson ? APerson : Anna);
        d.Date = ADate;
        d.StartMinute = AStart;
        d.EndMinute = AEnd;
        return d;
    }

    std::unique_ptr<TfrmMedicalDuties> Window(TUserPermissions ARights = Everything, TDateTime AToday = Day(3, 15))
    {
        return std::make_unique<TfrmMedicalDuties>(nullptr, &Repo, CompanyRecord, MedicalClerkAccess(ARights), AToday);
    }

    using TPayrollRowsTest::AddContract;
    using TPayrollRowsTest::AddPayroll;
    using TPayrollRowsTest::AddPerson;
    using TPayrollRowsTest::Company;
    using TPayrollRowsTest::Exec;
    using TPayrollRowsTest::ItemOn;
    using TPayrollRowsTest::Repo;
    using TPayrollRowsTest::SignInWith;
    qint32 Anna = 0, AnnaContract = 0, Bartosz = 0, BartoszContract = 0;
    qint32 DutyId = 0, StandbyId = 0, NormId = 0, OptOutId = 0;
    TCompany CompanyRecord;
    TMedicalDutyRepository Store{&Repo};
};
