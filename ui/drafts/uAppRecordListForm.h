#pragma once
// The base of a record list window. Built in this order by the subclass's constructor:
//   buttons into Tools() (a flow panel), AddDateFilter (optional), AddListGrid and the columns after the
//   hidden "Id" column 0, then FinishList: the grid's quick search, its keys, "Zamknij".
// The subclass keeps its shown records in order and answers RecordCount/RecordId; LoadRecords reads them and
// fills the grid (FillRows writes the ids). The base gives SelectedIndex() by id, Reload(selectId) keeping the
// selection, the date filter's widening for a record asked for, and the working-copy hooks of document lists
// (the restore question, "Niezakończone"). Today, confirmations and the draft dialogs are replaceable, so
// tests drive the list.

#include "ui/drafts/uDocumentDraftDefs.h"
#include "ui/uAppCodeForm.h"
#include "ui/uAppListFilters.h"

#include <QList>
#include <functional>
#include <memory>
#include <vector>

class QLabel;
class TAppGridSearch;
class TDbConnection;
class TDocumentDrafts;

using TAppListClockFunc = std::function<TDateTime()>;
using TAppListConfirmFunc =
    std::function<bool(const QString& AMessage, const QString& ATitle, const QString& AYesCaption, bool ADefaultYes)>;
// mrYes: restore the unfinished edit, mrNo: start again, anything else: do nothing.
using TAppListRestoreChoiceFunc = std::function<int(const TDocumentDraftInfo& AInfo)>;
using TAppListPendingProc = std::function<void(TDbConnection* AConnection, const TDocumentDraftOwner& AOwner,
                                               const std::function<bool(const TDocumentDraftInfo&)>& AOnOpen,
                                               const std::function<void(const TDocumentDraftInfo&)>& AOnDiscard,
                                               const std::function<QString(const QString&)>& AOnTypeName)>;

class TAppRecordListForm : public TAppCodeForm {
    Q_OBJECT
public:
    TAppRecordListForm(QWidget* AOwner, const QString& ATitle, const QString& ASubtitle);

    // The index among the shown records of the focused row's record, found by the row's id; -1 for none.
    int SelectedIndex() const;
    // Reads the records again and focuses the record of ASelectId; 0: the record focused before. When that
    // record is gone, the first row.
    void Reload(int ASelectId);
    // The date part of the clock.
    TDateTime Today() const;

    TAppDateRangeFilter* DateFilter() const { return FDates; }
    TAppGridSearch* GridSearch() const { return FGridSearch; }
    TGridTableView* View() const { return FView; }
    QWidget* InitialFocus() override;
    // The window frees what it is given with itself (the hub's repositories).
    void KeepAlive(std::shared_ptr<void> AObject) { FKept.push_back(std::move(AObject)); }
    // The information line under the list, when AddListSummary made one.
    QLabel* SummaryLabel() const { return FSummary; }

    TAppListClockFunc& Clock() { return FClock; }
    TAppListConfirmFunc& ConfirmFunc() { return FConfirm; }
    TAppListRestoreChoiceFunc& RestoreChoice() { return FRestoreChoice; }
    TAppListPendingProc& PendingDrafts() { return FPendingDrafts; }

protected:
    TLayoutGroup* Tools() const { return FTools; }
    // The row under the buttons with the date filter and the quick search; a list's own filters go first.
    TLayoutGroup* Filters() const { return FFilters; }
    // ADatesStatus: the status after the user changed the range, with %d for the count and %s for the range.
    void AddDateFilter(const QString& ACaption, const QString& ADatesStatus);
    // The grid with its hidden id column 0, in the body or in AParent (a group of the list with its buttons).
    TGridTableView* AddListGrid(int AHeight, TLayoutGroup* AParent = nullptr);
    // The information line under the list (its counts and sums), before FinishList.
    QLabel* AddListSummary();
    // AEdit: double click and Enter on a row; ADelete: the Delete key on a row.
    void FinishList(int AStretchColumn, std::function<void()> AEdit, std::function<void()> ADelete = {});

    virtual int RecordCount() const = 0;
    virtual int RecordId(int AIndex) const = 0;
    // Reads the records and fills the grid; ASelectId (0: none) is the record Reload will focus.
    virtual void LoadRecords(int ASelectId) = 0;
    virtual void UpdateActions() {}
    // The user changed the date range: the list reloads and says how many records it shows.
    virtual void DatesChanged();
    bool ValidIndex(int AIndex) const { return AIndex >= 0 && AIndex < RecordCount(); }

    // The grid gets one row per record, its id in column 0; AFillRow writes the other cells of a row.
    void FillRows(const std::function<void(int ARow)>& AFillRow);
    // The date filter set to today, widened to every date when the record ASelectId is among AAll but outside
    // the range; then AShown gets the records of AAll in the range, in their order.
    template <class TItem>
    void FilterByDates(const QList<TItem>& AAll, QList<TItem>& AShown, int ASelectId, const std::function<bool(const TItem&)>& AInRange);

    // The error's message in the status line; always False.
    bool Failed(const std::exception& E);
    // The text shown for an error's message; the message itself by default.
    virtual QString FailureText(const QString& AMessage) const { return AMessage; }

    // ---- working copies: the list's drafts, set by the subclass once they exist ----
    void SetDrafts(TDocumentDrafts* ADrafts) { FDrafts = ADrafts; }
    // True when the record has a working copy (of any user); AInfo gets it.
    bool HasWorkingCopy(int AId, TDocumentDraftInfo* AInfo = nullptr) const;
    // The edit of a record through its working copy: the user's own is restored or dropped as they choose,
    // another user's stops the edit with AHeldFormat (%s: the holder); else ABeginEdit makes a new one.
    bool EditThroughDraft(int AId, const QString& AHeldFormat, const std::function<TDocumentDraftInfo()>& ABeginEdit);
    // Opens the working copy ABegin makes; its errors go to the status.
    bool StartDraft(const std::function<TDocumentDraftInfo()>& ABegin);
    // A list without working copies opens none.
    virtual bool OpenDraft(const TDocumentDraftInfo& AInfo, bool ARestored);
    // Why no working copy can be opened now (no editor window); empty: it can.
    virtual QString DraftEditorMissing() const { return {}; }
    // "Niezakończone": the user's working copies through PendingDrafts; those this list owns open and go here.
    void ShowPendingDrafts(TDbConnection* AConnection, const TDocumentDraftOwner& AOwner,
                           const std::function<bool(const QString&)>& AOwns, const std::function<QString(const QString&)>& ATypeName);

private:
    bool DraftEditorReady();

    TLayoutGroup* FTools = nullptr;
    TLayoutGroup* FFilters = nullptr;
    QLabel* FSummary = nullptr;
    TAppDateRangeFilter* FDates = nullptr;
    QString FDatesStatus;
    TAppGridSearch* FGridSearch = nullptr;
    TGridTableView* FView = nullptr;
    TDocumentDrafts* FDrafts = nullptr;
    bool FLoading = false;
    TAppListClockFunc FClock;
    TAppListConfirmFunc FConfirm;
    TAppListRestoreChoiceFunc FRestoreChoice;
    TAppListPendingProc FPendingDrafts;
    std::vector<std::shared_ptr<void>> FKept;
};

template <class TItem>
void TAppRecordListForm::FilterByDates(const QList<TItem>& AAll, QList<TItem>& AShown, int ASelectId,
                                       const std::function<bool(const TItem&)>& AInRange)
{
    FLoading = true;
    try {
        FDates->SetToday(Today());
        if (ASelectId != 0 && !FDates->Range().IsAll())
            for (const TItem& item : AAll)
                if (item.Id == ASelectId && !AInRange(item))
                    FDates->SetRange(TAppDateRange::All());
    } catch (...) {
        FLoading = false;
        throw;
    }
    FLoading = false;
    AShown.clear();
    AShown.reserve(AAll.size());
    for (const TItem& item : AAll)
        if (AInRange(item))
            AShown.append(item);
}
