/*
 * Builds read-only list grids whose column 0 is a hidden integer key, added first so that columns
 * the caller adds later follow it; the second function also stretches the grid.
 */
#include "ui/uAppGridRecords.h"

#include "platform/widgets/LayoutGroup.h"

TGridTableView* AddKeyedListGrid(TAppCodeForm* AForm, TLayoutGroup* AGroup, int AHeight, const QString& AKeyCaption)
{
    TGridTableView* view = AForm->AddGrid(AGroup, AHeight);
    SetupReadOnlyGrid(view);
    AddGridColumn(view, AKeyCaption, TGridValueType::Integer, 0, true);
    return view;
}

TGridTableView* AddRecordListGrid(TAppCodeForm* AForm, TLayoutGroup* AGroup, int AHeight, const QString& AKeyCaption)
{
    TGridTableView* view = AddKeyedListGrid(AForm, AGroup, AHeight, AKeyCaption);
    AGroup->SetItemStretch(view, 1);
    return view;
}
