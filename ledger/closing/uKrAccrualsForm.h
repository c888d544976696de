/*
 * Declares the window that lists one company's accruals and offers the actions on them. The years,
 * months and accruals on show are kept as the window's own lists, next to a raw repository pointer
 * through which the data is reached. The editor and the confirmation are replaceable functions, so
 * other code can stand in for these dialogs without deriving a class.
 */
#pragma once
// The company's accruals of a fiscal year: the list with its posted and long-term parts, adding, editing and
// deleting through the editor, the month's posting into one buffer document and the long-term transfer at
// the balance-sheet day. The store decides and books; the window asks and reports.

#include "db/uCompany.h"
#include "ledger/closing/uKrAccrualRepository.h"
#include "ui/uAppCodeForm.h"

#include <functional>

class QPushButton;
class TAppGridSearch;
class TFilterComboBox;

using TKrAccrualEditorFunc = std::function<bool(TKrAccrual&)>;
using TKrAccrualConfirmFunc = std::function<bool(const QString&)>;

class TfrmKrAccruals : public TAppCodeForm {
    Q_OBJECT
public:
    TfrmKrAccruals(QWidget* AOwner, TKrAccrualRepository* ARepository, const TCompany& ACompany, const TKrAccrualAccess& AAccess,
                   qint32 AYearId);
    static void Execute(TKrAccrualRepository* ARepository, const TCompany& ACompany, const TKrAccrualAccess& AAccess, qint32 AYearId);

    void SelectYear(qint32 AYearId);
    bool SelectMonth(int ANumber);
    void LoadData(qint32 ASelectId);
    int SelectedRow() const;
    bool AddAccrual();
    bool EditSelected();
    bool DeleteSelected();
    bool PostMonth();
    bool TransferLongTerm();

    // This is a reference into the window, not a copy: a caller that needs the list to survive a
    // reload must copy it first.
    const TKrAccruals& Accruals() const { return FAccruals; }
    TFilterComboBox* YearCombo() const { return FYearCombo; }
    TFilterComboBox* KindCombo() const { return FKindCombo; }
    TFilterComboBox* MonthCombo() const { return FMonthCombo; }
    TAppGridSearch* Search() const { return FSearch; }
    TGridTableView* View() const { return FView; }
    QLabel* SummaryLabel() const { return FSummary; }
    QPushButton* NewButton() const { return FAddButton; }
    QPushButton* EditButton() const { return FEditButton; }
    QPushButton* DeleteButton() const { return FDeleteButton; }
    QPushButton* PostButton() const { return FPostButton; }
    QPushButton* LongTermButton() const { return FLongTermButton; }
    // Hands out the member itself by non-const reference, so assigning to the result replaces the
    // stored editor. Confirm works the same way.
    TKrAccrualEditorFunc& EditorFunc() { return FEditorFunc; }
    TKrAccrualConfirmFunc& Confirm() { return FConfirm; }
    QWidget* InitialFocus() override;

private:
    TKrYear SelectedYear() const;
    // The month period chosen; Id 0 when none.
    TKrPeriod SelectedMonth() const;
    TDateTime Today() const;
    void FillMonths();
    void UpdateSummary();
    void UpdateButtons();

    // Not owned: a raw pointer in a class that declares no destructor to release it, so the
    // repository has to outlive the window.
    TKrAccrualRepository* FRepository;
    // Company and access rights are held as copies, so a later change to the caller's objects does
    // not reach an open window.
    TCompany FCompany;
    TKrAccrualAccess FAccess;
    bool FLoading = false;
    TKrYears FYears;
    TKrPeriods FMonths;
    TKrAccruals FAccruals;
    TFilterComboBox* FYearCombo = nullptr;
    TFilterComboBox* FKindCombo = nullptr;
    TFilterComboBox* FMonthCombo = nullptr;
    TAppGridSearch* FSearch = nullptr;
    TGridTableView* FView = nullptr;
    QLabel* FSummary = nullptr;
    QPushButton* FAddButton = nullptr;
    QPushButton* FEditButton = nullptr;
    QPushButton* FDeleteButton = nullptr;
    QPushButton* FPostButton = nullptr;
    QPushButton* FLongTermButton = nullptr;
    TKrAccrualEditorFunc FEditorFunc;
    TKrAccrualConfirmFunc FConfirm;
};
