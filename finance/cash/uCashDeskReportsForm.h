/*
 * Declares two windows, a list of one desk's cash reports and a view of a single report. The list
 * plugs into its record list base through the protected overrides, which serve rows from FReports,
 * while the single view loads and fills its own grid. Both hold a plain pointer to the repository,
 * which must outlive them, and copies of the company and the access rights. Their action methods
 * return False when refused, cancelled or stopped by a cash error.
 */
#pragma once
// The cash reports of a desk (new, close, reopen, delete, show, print) and the view of one report with its
// documents and the running balance.

#include "db/uCompany.h"
#include "finance/cash/uCashDesk.h"
#include "finance/cash/uCashDeskRepository.h"
#include "finance/cash/uCashDeskUi.h"
#include "ui/print/uPrintDocument.h"
#include "ui/drafts/uAppRecordListForm.h"
#include "ui/uAppCodeForm.h"

#include <functional>

class QLabel;
class QPushButton;
class TAppGridSearch;
class TDateEdit;
class TFilterComboBox;

using TCashReportViewerProc = std::function<void(const TCashDesk& ADesk, const TCashReport& AReport)>;

// FDesks is read once in the constructor, so a desk added later appears only when the window is
// opened again. FReports is replaced on each reload, so references obtained from Reports() must
// not be kept across one.
class TfrmCashReports : public TAppRecordListForm {
    Q_OBJECT
public:
    // Raises EArgumentNilException without a store. ADeskId 0 (or a desk not in the list): the first desk.
    TfrmCashReports(QWidget* AOwner, TCashDeskRepository* ARepository, const TCompany& ACompany, const TCashDeskAccess& AAccess,
                    int ADeskId = 0);
    static void Execute(TCashDeskRepository* ARepository, const TCompany& ACompany, const TCashDeskAccess& AAccess, int ADeskId);

    // ASelectId is the report to select after the reload. The window's own calls pass 0 when there
    // is none to return to, as after a deletion or a change of desk.
    void LoadData(int ASelectId) { Reload(ASelectId); }
    bool CurrentDesk(TCashDesk& ADesk) const;
    void SelectDesk(int ADeskId);
    int SelectedRow() const { return SelectedIndex(); }
    bool NewReport();
    bool ShowReport();
    bool CloseReport();
    bool ReopenReport();
    bool DeleteReport();
    bool PrintReport();

    const TCashReports& Reports() const { return FReports; }
    const TCashDesks& Desks() const { return FDesks; }
    TFilterComboBox* DeskCombo() const { return FDeskCombo; }
    TDateEdit* EndDateEdit() const { return FEndDate; }
    TAppGridSearch* Search() const { return GridSearch(); }
    QPushButton* NewReportButton() const { return FNewButton; }
    QPushButton* ShowButton() const { return FShowButton; }
    QPushButton* CloseReportButton() const { return FCloseButton; }
    QPushButton* ReopenButton() const { return FReopenButton; }
    QPushButton* DeleteButton() const { return FDeleteButton; }
    QPushButton* PrintButton() const { return FPrintButton; }

    // These three can be replaced after construction, for example to answer the question without a
    // dialog. An empty function makes the actions that need it return False before any store call.
    TCashReportViewerProc Viewer;
    TCashConfirmFunc Confirm;
    TCashPrintProc PrintProc;

protected:
    // The count and the ids must both come from the FReports that LoadRecords has just set; AIndex
    // has to be below RecordCount.
    int RecordCount() const override { return static_cast<int>(FReports.size()); }
    int RecordId(int AIndex) const override { return FReports.at(AIndex).Id; }
    void LoadRecords(int ASelectId) override;
    void UpdateActions() override;

private:
    bool Selected(TCashDesk& ADesk, TCashReport& AReport);

    TCashDeskRepository* FRepository = nullptr;
    TCompany FCompany;
    TCashDeskAccess FAccess;
    // While True, the combo's change handler does not reload the list.
    bool FLoading = false;
    TCashDesks FDesks;
    TCashReports FReports;
    TFilterComboBox* FDeskCombo = nullptr;
    TDateEdit* FEndDate = nullptr;
    QPushButton* FNewButton = nullptr;
    QPushButton* FShowButton = nullptr;
    QPushButton* FCloseButton = nullptr;
    QPushButton* FReopenButton = nullptr;
    QPushButton* FDeleteButton = nullptr;
    QPushButton* FPrintButton = nullptr;
};

// Shows one report for its whole lifetime: LoadData replaces FReport and FLines but always loads
// by the same Id.
class TfrmCashReport : public TAppCodeForm {
    Q_OBJECT
public:
    // Raises EArgumentNilException without a store.
    TfrmCashReport(QWidget* AOwner, TCashDeskRepository* ARepository, const TCompany& ACompany, const TCashDesk& ADesk,
                   const TCashReport& AReport, const TCashDeskAccess& AAccess);
    static void Execute(TCashDeskRepository* ARepository, const TCompany& ACompany, const TCashDesk& ADesk, const TCashReport& AReport,
                        const TCashDeskAccess& AAccess);

    void LoadData();
    bool CloseReport();
    bool ReopenReport();
    bool PrintReport();

    const TCashReport& Report() const { return FReport; }
    // Grid row i shows element i of this list, and the printout is built from the same list.
    const TCashReportLines& Lines() const { return FLines; }
    TGridTableView* View() const { return FView; }
    QLabel* SummaryLabel() const { return FSummary; }
    QPushButton* CloseReportButton() const { return FCloseButton; }
    QPushButton* ReopenButton() const { return FReopenButton; }
    QPushButton* PrintButton() const { return FPrintButton; }
    QWidget* InitialFocus() override;

    TCashConfirmFunc Confirm;
    TCashPrintProc PrintProc;

private:
    TCashDeskRepository* FRepository = nullptr;
    TCompany FCompany;
    // A copy from the caller, used for the title, the currency of the amounts and the printout.
    TCashDesk FDesk;
    TCashReport FReport;
    TCashDeskAccess FAccess;
    TCashReportLines FLines;
    TGridTableView* FView = nullptr;
    TAppGridSearch* FSearch = nullptr;
    QLabel* FSummary = nullptr;
    QPushButton* FCloseButton = nullptr;
    QPushButton* FReopenButton = nullptr;
    QPushButton* FPrintButton = nullptr;
};
