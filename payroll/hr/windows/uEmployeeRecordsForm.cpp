/*
 * Builds the parts shared by windows that list one person's records. The constructor keeps the
 * data and works out the edit right and the day; a derived constructor then adds tools, grid and
 * footer, in the order they are to appear. The focus handler calls the virtual UpdateButtons,
 * which reads the grid and the buttons, so these have to exist before records are loaded.
 */
#include "payroll/hr/windows/uEmployeeRecordsForm.h"

#include "payroll/storage/uPayrollRepository.h"

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"
#include "platform/widgets/GridView.h"
#include "ui/uAppGridKeys.h"
#include "ui/uAppGridRecords.h"

#include <QPushButton>

TEmployeeRecordsFormBase::TEmployeeRecordsFormBase(QWidget* AOwner, const QString& ATitle, TPayrollRepository* ARepository,
                                                   const QString& ANoRepository, const TCompany& ACompany, qint32 APersonId,
                                                   const QString& APersonName, const TPayrollAccess& AAccess, TDateTime AToday)
    : TAppCodeForm(AOwner, ATitle, APersonName), FRepository(ARepository), FCompany(ACompany), FPersonId(APersonId),
      FPersonName(APersonName), FAccess(AAccess)
{
    if (!ARepository)
        throw EArgumentNilException(ANoRepository);
    FCanEdit = AAccess.CanEditEmployment();
    // DateOf drops the time of day, so FToday is a whole day even when the caller passes a moment.
    FToday = AToday != 0 ? DateOf(AToday) : DateOf(Now());
}

// The list outlives the window's own members: no focus change may reach them while it is torn down.
TEmployeeRecordsFormBase::~TEmployeeRecordsFormBase()
{
    // FView is still null when a derived constructor throws before AddRecordGrid.
    if (FView)
        FView->OnFocusedRecordChanged = nullptr;
}

TLayoutGroup* TEmployeeRecordsFormBase::AddRecordTools(std::function<void()> AAdd, std::function<void()> AEdit,
                                                       std::function<void()> ADelete)
{
    TLayoutGroup* tools = AddPanel(Body(), TLayoutDirection::Flow);
    FAddButton = AddButton(tools, QStringLiteral("Dodaj"), TAppIcon::aiAdd, std::move(AAdd));
    FEditButton = AddButton(tools, QStringLiteral("Edytuj"), TAppIcon::aiEdit, std::move(AEdit));
    FDeleteButton = AddButton(tools, QStringLiteral("Usuń"), TAppIcon::aiDelete, std::move(ADelete));
    return tools;
}

void TEmployeeRecordsFormBase::AddRecordGrid(std::function<void()> AEdit)
{
    FView = AddKeyedListGrid(this, Body(), 260);
    FView->OnFocusedRecordChanged = [this](TGridTableView*, int, int, bool) { UpdateButtons(); };
    BindGridActions(FView, {std::move(AEdit), {}, {}});
}

void TEmployeeRecordsFormBase::AddRecordsFooter(const QString& AExplanation)
{
    FSummary = AddSummaryLabel(Body());
    AddLabel(Body(), AExplanation, true);
    AddFooterButton(QStringLiteral("Zamknij"), TAppIcon::aiExit, nullptr, mrCancel);
    if (!FCanEdit)
        SetStatus(EmploymentViewOnlyText());
}

void TEmployeeRecordsFormBase::UpdateButtons()
{
    const bool selected = SelectedIndex() != -1;
    FAddButton->setEnabled(FCanEdit);
    // Edit ignores FCanEdit: without the right the record can still be opened for viewing.
    FEditButton->setEnabled(selected);
    // SelectedIndex gives -1 for an empty list, which turns this button off for everyone.
    FDeleteButton->setEnabled(FCanEdit && selected);
}
