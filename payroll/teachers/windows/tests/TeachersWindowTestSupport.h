#pragma once
// The teachers window over the dialogs' store: Anna Nowak's weekly plan of 20 hours from 1 September 2025 and
// a clerk with the given rights; the window's today is 15 October 2025 unless told.

#include "payroll/teachers/windows/tests/TeacherWindowTestSupport.h"
#include "payroll/teachers/windows/uTeachersForm.h"

#include "db/uCompanyRepository.h"
#include "platform/widgets/GridView.h"
#include "ui/uAppGrid.h"
#include "users/uUsers.h"

#include <QPushButton>
#include <memory>

inline const TUserPermissions Everything{upView, upAdd, upEdit, upDelete};

inline TPayrollAccess ClerkAccess(TUserPermissions ARights, TUserPermissions APayrolls = {})
{
    TPayrollAccess a;
    a.UserName = QStringLiteral("kadry");
    a.Employment = ARights;
    a.Payrolls = APayrolls;
    return a;
}

struct TTeachersWindowStore : TTeacherWindowStore {
    TTeachersWindowStore()
    {
        Repo.Companies().FindById(Company, CompanyRecord);
        TTeacherPlan plan = NewTeacherPlan(Company, Anna, AnnaContract, ::Day(2025, 9, 1));
        for (int day = 1; day <= 5; ++day)
            plan.Hours[day] = H("4");
        Store.SavePlan(plan, U("kadry"));
        PlanId = plan.Id;
    }
    std::unique_ptr<TfrmTeachers> Window(TUserPermissions ARights = Everything, TDateTime AToday = ::Day(2025, 10, 15),
                                         TUserPermissions APayrolls = {})
    {
        return std::make_unique<TfrmTeachers>(nullptr, &Repo, CompanyRecord, ClerkAccess(ARights, APayrolls), AToday);
    }
    using TPayrollRowsTest::AddPayroll;
    using TPayrollRowsTest::ItemOn;
    TCompany CompanyRecord;
    qint32 PlanId = 0;
};

// The row of the id (and kind, in the month entries) in the first (and second) column; -1 without one.
inline int RowOf(TGridTableView* AView, qint32 AId, int AKind = 0)
{
    for (int i = 0; i < GridRowCount(AView); ++i)
        if (GetGridValue(AView, i, 0).toInt() == AId && (AKind == 0 || GetGridValue(AView, i, 1).toInt() == AKind))
            return i;
    return -1;
}

inline bool AllEnabled(const QList<QPushButton*>& AButtons, bool AEnabled)
{
    for (const QPushButton* b : AButtons)
        if (b->isEnabled() != AEnabled)
            return false;
    return true;
}
