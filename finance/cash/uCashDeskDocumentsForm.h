#pragma once
// The KP and KW documents of a company, filtered by desk, kind and dates, with the totals per currency and
// the chosen desk's cash today; from here documents are added, edited, deleted and printed, and the cash
// reports and the desks register open.

#include "db/uCompany.h"
#include "finance/cash/uCashDesk.h"
#include "finance/cash/uCashDeskUi.h"
#include "ui/drafts/uAppRecordListForm.h"

#include <functional>

class QLabel;
class QPushButton;
class TAppDateRangeFilter;
class TAppGridSearch;
class TCashDeskRepository;
class TContractorRepository;
class TFilterComboBox;

// The editor of a document of a desk, editable or not; True when the document was saved.
using TCashDocumentEditorFunc = std::function<bool(const TCashDesk& ADesk, TCashDocument& ADocument, bool ACanEdit)>;

class TfrmCashDocuments : public TAppRecordListForm {
    Q_OBJECT
public:
    // Raises EArgumentNilException without a store. AContractors may be nil; ADeskId 0: none chosen
    // (the only desk when there is one); AToday 0: the system date.
    TfrmCashDocuments(QWidget* AOwner, TCashDeskRepository* ARepository, TContractorRepository* AContractors, const TCompany& ACompany,
                      const TCashDeskAccess& AAccess, int ADeskId = 0, TDateTime AToday = 0);
    static void Execute(TCashDeskRepository* ARepository, TContractorRepository* AContractors, const TCompany& ACompany,
                        const TCashDeskAccess& AAccess);

    void LoadData(int ASelectId) { Reload(ASelectId); }
    TCashDocumentFilter Filter() const;
    int SelectedDeskId() const;
    void SelectDesk(int ADeskId);
    int SelectedRow() const { return SelectedIndex(); }
    bool AddDocument(TCashDocumentKind AKind);
    bool EditDocument();
    bool DeleteDocument();
    bool PrintDocument();
    bool ShowReports();
    bool ShowDesks();

    TCashDeskRepository* Repository() const { return FRepository; }
    const TCashDocuments& Rows() const { return FRows; }
    const TCashDesks& Desks() const { return FDesks; }
    TFilterComboBox* DeskCombo() const { return FDeskCombo; }
    TFilterComboBox* KindCombo() const { return FKindCombo; }
    TAppDateRangeFilter* Dates() const { return FDates; }
    TAppGridSearch* Search() const { return GridSearch(); }
    QPushButton* AddReceiptButton() const { return FAddReceiptButton; }
    QPushButton* AddPaymentButton() const { return FAddPaymentButton; }
    QPushButton* EditDocumentButton() const { return FEditButton; }
    QPushButton* DeleteButton() const { return FDeleteButton; }
    QPushButton* PrintButton() const { return FPrintButton; }

    TCashDocumentEditorFunc Editor;
    TCashConfirmFunc Confirm;
    TCashPrintProc PrintProc;
    std::function<void(int ADeskId)> ReportsProc;
    std::function<void()> DesksProc;

protected:
    int RecordCount() const override { return static_cast<int>(FRows.size()); }
    int RecordId(int AIndex) const override { return FRows.at(AIndex).Id; }
    void LoadRecords(int ASelectId) override;
    void UpdateActions() override;

private:
    void FillDesks(int ADeskId);
    bool DeskOf(const TCashDocument& ADocument, TCashDesk& ADesk);
    // Widens the date filter to every date when ADate lies outside it.
    void ShowDate(TDateTime ADate);

    TCashDeskRepository* FRepository = nullptr;
    TContractorRepository* FContractors = nullptr;
    TCompany FCompany;
    TCashDeskAccess FAccess;
    TDateTime FToday = 0;
    bool FLoading = false;
    TCashDesks FDesks;
    TCashDocuments FRows;
    TFilterComboBox* FDeskCombo = nullptr;
    TFilterComboBox* FKindCombo = nullptr;
    TAppDateRangeFilter* FDates = nullptr;
    QPushButton* FAddReceiptButton = nullptr;
    QPushButton* FAddPaymentButton = nullptr;
    QPushButton* FEditButton = nullptr;
    QPushButton* FDeleteButton = nullptr;
    QPushButton* FPrintButton = nullptr;
};
