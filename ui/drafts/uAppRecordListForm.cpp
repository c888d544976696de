/*
 * Runs the common work of a record list: it ties grid rows to the subclass's records by id,
 * reloads them without losing the selection and leads an edit through a working copy. Reload is
 * the centre: the date filter and the pending-drafts dialog both end in it, and it calls the
 * subclass's LoadRecords and then UpdateActions. Errors raised while a draft is looked up or begun
 * are turned into status text by Failed.
 */
#include "ui/drafts/uAppRecordListForm.h"

#include "platform/rtl/Format.h"
#include "ui/drafts/uDocumentDrafts.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppGridKeys.h"
#include "ui/uAppGridRecords.h"
#include "ui/uAppGridSearch.h"

#include <QTableView>

namespace {

// The value is 0, the hidden first column, and both FillRows and SelectedIndex depend on it.
enum { rlcId };

} // namespace

TAppRecordListForm::TAppRecordListForm(QWidget* AOwner, const QString& ATitle, const QString& ASubtitle)
    : TAppCodeForm(AOwner, ATitle, ASubtitle)
{
    FClock = [] { return Now(); };
    // Confirm takes the default answer before the caption, the reverse of this callback's order.
    FConfirm = [](const QString& AMessage, const QString& ATitle, const QString& AYesCaption, bool ADefaultYes) {
        return Confirm(AMessage, ATitle, ADefaultYes, AYesCaption);
    };
    FTools = AddPanel(Body(), TLayoutDirection::Flow);
    FFilters = AddPanel(Body(), TLayoutDirection::Flow);
}

QWidget* TAppRecordListForm::InitialFocus()
{
    return FView ? FView->Table() : nullptr;
}

TDateTime TAppRecordListForm::Today() const
{
    return DateOf(FClock ? FClock() : Now());
}

void TAppRecordListForm::AddDateFilter(const QString& ACaption, const QString& ADatesStatus)
{
    FDates = new TAppDateRangeFilter(this, FFilters, ACaption, drpAll);
    FDatesStatus = ADatesStatus;
    FDates->OnChange = [this] {
        // FilterByDates sets the range from inside a load with FLoading raised. Without this test
        // that change would start another Reload in the middle of the first.
        if (!FLoading)
            DatesChanged();
    };
}

TGridTableView* TAppRecordListForm::AddListGrid(int AHeight, TLayoutGroup* AParent)
{
    FView = AddKeyedListGrid(this, AParent ? AParent : Body(), AHeight);
    return FView;
}

QLabel* TAppRecordListForm::AddListSummary()
{
    FSummary = AddLabel(Body(), QString(), true);
    return FSummary;
}

bool TAppRecordListForm::OpenDraft(const TDocumentDraftInfo&, bool)
{
    return false;
}

void TAppRecordListForm::FinishList(int AStretchColumn, std::function<void()> AEdit, std::function<void()> ADelete)
{
    // Needs the view from AddListGrid. The quick search joins the filter panel here, after the
    // filters added earlier.
    SetGridStretchColumn(FView, AStretchColumn);
    FGridSearch = new TAppGridSearch(this, FFilters, {FView}, 220);
    BindGridActions(FView, {std::move(AEdit), std::move(ADelete), nullptr});
    FView->OnFocusedRecordChanged = [this](TGridTableView*, int, int, bool) { UpdateActions(); };
    AddFooterButton(QStringLiteral("Zamknij"), TAppIcon::aiExit, nullptr, mrCancel);
}

// Matches by id because a row's position in the grid need not equal the record's index in the
// subclass's list. A row whose id is no longer among the records gives -1.
int TAppRecordListForm::SelectedIndex() const
{
    const int record = FView ? FView->FocusedRecordIndex() : -1;
    if (record < 0)
        return -1;
    const int id = GetGridValue(FView, record, rlcId).toInt();
    for (int i = 0, n = RecordCount(); i < n; ++i)
        if (RecordId(i) == id)
            return i;
    return -1;
}

void TAppRecordListForm::Reload(int ASelectId)
{
    int selectId = ASelectId;
    if (selectId == 0) {
        // Has to be read before LoadRecords, which replaces both the records and the rows.
        const int index = SelectedIndex();
        selectId = index >= 0 ? RecordId(index) : 0;
    }
    // Passes the id asked for, not the remembered one. With 0 FilterByDates does not widen the
    // range, so a record that merely had the focus may drop out of the list, while a requested one
    // is brought into view.
    LoadRecords(ASelectId);
    // Falls back to the first row when there is nothing to select or the row is gone; an empty
    // list gets no focus call.
    if ((selectId == 0 || !LocateGridRow(FView, selectId, rlcId)) && RecordCount() > 0)
        FView->SetFocusedRow(0);
    UpdateActions();
}

void TAppRecordListForm::FillRows(const std::function<void(int ARow)>& AFillRow)
{
    FView->BeginUpdate();
    try {
        const int n = RecordCount();
        SetGridRowCount(FView, n);
        for (int i = 0; i < n; ++i) {
            SetGridValue(FView, i, rlcId, RecordId(i));
            AFillRow(i);
        }
    } catch (...) {
        // Closes BeginUpdate on the error path too, or the view would stay in its update state.
        FView->EndUpdate();
        throw;
    }
    FView->EndUpdate();
}

void TAppRecordListForm::DatesChanged()
{
    // Reloads first, so the count in the status belongs to the new range.
    Reload(0);
    SetStatus(Format(FDatesStatus, RecordCount(), FDates->Range().Text()));
}

bool TAppRecordListForm::Failed(const std::exception& E)
{
    // Only Exception carries a QString message that FailureText can reword; other errors show
    // their what() text as UTF-8.
    if (const auto* e = dynamic_cast<const Exception*>(&E))
        SetStatus(FailureText(e->Message()), true);
    else
        SetStatus(QString::fromUtf8(E.what()), true);
    return false;
}

bool TAppRecordListForm::HasWorkingCopy(int AId, TDocumentDraftInfo* AInfo) const
{
    TDocumentDraftInfo info;
    const bool found = FDrafts && FDrafts->FindForDocument(AId, info);
    // Written even when nothing was found; the caller then gets a default info, so the result must
    // be checked first.
    if (AInfo)
        *AInfo = info;
    return found;
}

bool TAppRecordListForm::EditThroughDraft(int AId, const QString& AHeldFormat, const std::function<TDocumentDraftInfo()>& ABeginEdit)
{
    if (!DraftEditorReady())
        return false;
    TDocumentDraftInfo info;
    try {
        TDocumentDraftInfo found;
        if (HasWorkingCopy(AId, &found)) {
            if (found.UserId != FDrafts->Owner().UserId) {
                SetStatus(Format(AHeldFormat, found.HolderText()), true);
                return false;
            }
            // Without a RestoreChoice function the answer counts as cancel, and the existing copy
            // is neither opened nor dropped.
            const int answer = FRestoreChoice ? FRestoreChoice(found) : mrCancel;
            if (answer == mrYes)
                return OpenDraft(found, true);
            if (answer != mrNo)
                return false;
            // The old copy goes before ABeginEdit makes its successor, so a failure in ABeginEdit
            // leaves the user with neither.
            FDrafts->Discard(found.Id);
        }
        info = ABeginEdit();
    } catch (const std::exception& e) {
        return Failed(e);
    }
    return OpenDraft(info, false);
}

bool TAppRecordListForm::DraftEditorReady()
{
    const QString missing = DraftEditorMissing();
    if (missing.isEmpty())
        return true;
    SetStatus(missing, true);
    return false;
}

bool TAppRecordListForm::StartDraft(const std::function<TDocumentDraftInfo()>& ABegin)
{
    if (!DraftEditorReady())
        return false;
    TDocumentDraftInfo info;
    try {
        info = ABegin();
    } catch (const std::exception& e) {
        return Failed(e);
    }
    return OpenDraft(info, false);
}

void TAppRecordListForm::ShowPendingDrafts(TDbConnection* AConnection, const TDocumentDraftOwner& AOwner,
                                           const std::function<bool(const QString&)>& AOwns,
                                           const std::function<QString(const QString&)>& ATypeName)
{
    if (!FPendingDrafts || !FDrafts)
        return;
    try {
        FPendingDrafts(
            AConnection, AOwner,
            [this, AOwns](const TDocumentDraftInfo& AInfo) {
                // False tells the dialog that this list does not handle the type; the discard
                // callback below throws for such a type instead.
                if (!AOwns(AInfo.DocumentType))
                    return false;
                if (const QString missing = DraftEditorMissing(); !missing.isEmpty())
                    throw EDocumentDraftError(missing);
                // Reads the draft again by id instead of opening the info the dialog holds.
                OpenDraft(FDrafts->Get(AInfo.Id), true);
                return true;
            },
            [this, AOwns](const TDocumentDraftInfo& AInfo) {
                if (!AOwns(AInfo.DocumentType))
                    throw EDocumentDraftError(Format(QStringLiteral("Nieobsługiwany rodzaj dokumentu: %s."), AInfo.DocumentType));
                FDrafts->Discard(AInfo.Id);
            },
            ATypeName);
    } catch (const std::exception& e) {
        Failed(e);
    }
    // Runs after a failure as well, since drafts may have been opened or discarded before it.
    Reload(0);
}
