/*
 * Holds the rows of a filtered list beside the grid that shows them, and offers each operation as
 * a public method with a bool result. New and changed documents pass through a draft store and its
 * definition, both owned by the window, and then through an editor callback that hands back an
 * outcome and a saved id. Questions, viewing and printing are callbacks too, so the window can be
 * driven without opening real dialogs. The static members work from the repository, company and
 * access rights they are given and need no open window.
 */
#pragma once
// The accountant's list of the accounting documents of one fiscal year: new, edit, copy, delete from the
// buffer, approve (selected or a whole period), storno, the journal printout and the unfinished drafts.
// Every change runs through a working copy edited in the document window.

#include "ledger/windows/uKrDocumentForm.h"
#include "ui/print/uPrintDocument.h"

#include <functional>
#include <memory>

// These types appear below only as pointers, so declarations are enough here. A source that calls
// their methods must include the full headers itself.
class QLabel;
class TAppDateRangeFilter;
class TAppGridSearch;

using TKrDocumentDraftEditorFunc =
    std::function<TKrDocumentFormOutcome(const TDocumentDraftInfo& AInfo, bool ARestored, qint32& ASavedId)>;
using TKrDocumentViewerProc = std::function<void(const TKrDocument&)>;
using TKrRestoreChoiceFunc = std::function<int(const TDocumentDraftInfo&)>;
using TKrConfirmFunc = std::function<bool(const QString&)>;
using TKrReversalChoiceFunc = std::function<int(const QString&)>;
using TKrPrintProc = std::function<void(const TPrintDocument&)>;

// Q_OBJECT needs moc to process this header, otherwise the class does not link.
class TfrmKrDocuments : public TAppCodeForm {
    Q_OBJECT
public:
    TfrmKrDocuments(QWidget* AOwner, TKrJournalRepository* ARepository, const TCompany& ACompany,
                    const TKrJournalAccess& AAccess, qint32 AYearId);
    ~TfrmKrDocuments() override;

    static void Execute(TKrJournalRepository* ARepository, const TCompany& ACompany, const TKrJournalAccess& AAccess,
                        qint32 AYearId);
    // Being static, this gets its whole context from the arguments, so a draft can be resumed by
    // code that holds only its TDocumentDraftInfo and has no list window open.
    static bool ResumeDraft(TKrJournalRepository* ARepository, const TCompany& ACompany, const TKrJournalAccess& AAccess,
                            const TDocumentDraftInfo& AInfo);
    static void DiscardDraft(TKrJournalRepository* ARepository, const TCompany& ACompany, const TKrJournalAccess& AAccess,
                             const TDocumentDraftInfo& AInfo);
    static QString DocumentTypeName(const QString& ADocumentType);
    // The kind of the ledger's working copies ("DOKUMENT_KSIEGOWY"), letter case aside.
    static bool IsDraftType(const QString& ADocumentType);

    void LoadData(qint32 ASelectId);
    void SelectYear(qint32 AYearId);
    void SelectPeriod(int ANumber);
    TKrDocumentFilter Filter() const;
    int SelectedRow() const;
    // The list is returned by value, so ids collected before an operation stay as they were even
    // if the grid is refilled or its selection changes while the operation runs.
    QList<qint32> SelectedIds() const;

    bool AddDocument();
    bool EditDocument();
    bool CopyDocument();
    bool ShowPendingDrafts();
    bool DeleteDocument();
    bool ApproveSelected();
    bool ApprovePeriod();
    bool StornoDocument();
    bool PrintJournal();

    // Returns a reference to the window's own list, not a copy. Its contents change when FRows is
    // loaded again, so take a copy if the rows must outlast a reload.
    const TKrDocumentRows& Rows() const { return FRows; }
    TFilterComboBox* YearCombo() const { return FYearCombo; }
    TFilterComboBox* PeriodCombo() const { return FPeriodCombo; }
    TFilterComboBox* JournalCombo() const { return FJournalCombo; }
    TFilterComboBox* StateCombo() const { return FStateCombo; }
    TAppDateRangeFilter* Dates() const { return FDates; }
    TAppGridSearch* Search() const { return FSearch; }
    TGridTableView* View() const { return FView; }
    QLabel* SummaryLabel() const { return FSummary; }
    QPushButton* AddDocumentButton() const { return FAddButton; }
    QPushButton* EditButton() const { return FEditButton; }
    QPushButton* CopyButton() const { return FCopyButton; }
    QPushButton* DeleteButton() const { return FDeleteButton; }
    QPushButton* ApproveButton() const { return FApproveButton; }
    QPushButton* ApprovePeriodButton() const { return FApprovePeriodButton; }
    QPushButton* StornoButton() const { return FStornoButton; }
    QPushButton* PrintButton() const { return FPrintButton; }
    QPushButton* PendingButton() const { return FPendingButton; }
    QPushButton* RefreshButton() const { return FRefreshButton; }
    // The window keeps ownership of both this object and the one returned by Drafts. The pointers
    // must not be deleted by the caller or used after the window is destroyed.
    TKrDocumentDraftDefinition* Definition() const { return FDefinition.get(); }
    TDocumentDrafts* Drafts() const { return FDrafts.get(); }
    // This accessor and the five after it return the callback by non-const reference so that a
    // caller can assign its own function. Calling an empty std::function throws
    // std::bad_function_call, so assign a working function rather than clearing one.
    TKrDocumentDraftEditorFunc& DraftEditor() { return FDraftEditor; }
    TKrDocumentViewerProc& Viewer() { return FViewer; }
    TKrRestoreChoiceFunc& RestoreChoice() { return FRestoreChoice; }
    TKrConfirmFunc& Confirm() { return FConfirm; }
    TKrReversalChoiceFunc& ReversalChoice() { return FReversalChoice; }
    TKrPrintProc& PrintProc() { return FPrintProc; }

    QWidget* InitialFocus() override;

private:
    TKrYear ChosenYear() const;
    bool OpenYear() const;
    int SelectedPeriodIndex() const;
    void FillPeriods();
    void FillGrid();
    void UpdateButtons();
    bool InEdit(qint32 AId) const;
    bool RunDraftEditor(const TDocumentDraftInfo& AInfo, bool ARestored);
    // ABegin is passed as a function rather than a finished draft, so the draft is not begun until
    // StartDraft calls it, and an error raised while beginning it surfaces inside StartDraft.
    bool StartDraft(const std::function<TDocumentDraftInfo()>& ABegin);
    bool ReportKrError(const std::exception& E);

    // A plain pointer supplied by the caller, which must remain valid for as long as the window
    // uses it.
    TKrJournalRepository* FRepository;
    TCompany FCompany;
    TKrJournalAccess FAccess;
    TDocumentDraftOwner FDraftOwner;
    // Declared before FDrafts on purpose of order: members are destroyed in reverse, so the draft
    // store goes first and the definition is still alive while that happens. Keep this order if
    // FDrafts refers to the definition.
    std::unique_ptr<TKrDocumentDraftDefinition> FDefinition;
    std::unique_ptr<TDocumentDrafts> FDrafts;
    TKrYears FYears;
    TKrPeriods FPeriods;
    TKrJournals FJournals;
    TKrDocumentRows FRows;
    QList<qint32> FEdited;
    // The control pointers start as null, so code that runs before a control is built sees null
    // rather than an indeterminate address.
    TFilterComboBox* FYearCombo = nullptr;
    TFilterComboBox* FPeriodCombo = nullptr;
    TFilterComboBox* FJournalCombo = nullptr;
    TFilterComboBox* FStateCombo = nullptr;
    TAppDateRangeFilter* FDates = nullptr;
    TAppGridSearch* FSearch = nullptr;
    TGridTableView* FView = nullptr;
    QLabel* FSummary = nullptr;
    QPushButton* FAddButton = nullptr;
    QPushButton* FEditButton = nullptr;
    QPushButton* FCopyButton = nullptr;
    QPushButton* FDeleteButton = nullptr;
    QPushButton* FApproveButton = nullptr;
    QPushButton* FApprovePeriodButton = nullptr;
    QPushButton* FStornoButton = nullptr;
    QPushButton* FPrintButton = nullptr;
    QPushButton* FPendingButton = nullptr;
    QPushButton* FRefreshButton = nullptr;
    bool FLoading = false;
    TKrDocumentDraftEditorFunc FDraftEditor;
    TKrDocumentViewerProc FViewer;
    TKrRestoreChoiceFunc FRestoreChoice;
    TKrConfirmFunc FConfirm;
    TKrReversalChoiceFunc FReversalChoice;
    TKrPrintProc FPrintProc;
};
