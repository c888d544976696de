#pragma once
// Deductions from pay: the company's titles (seizures, advances, fines, voluntary deductions) with what was
// deducted and what remains, and the history of what payroll lists and bills deducted by payment day
// (TfrmDeductions); one title with the legal limit of its kind and its own history (TfrmDeduction).

#include "db/uCompany.h"
#include "payroll/additions/windows/uPayrollCompanyForm.h"
#include "payroll/model/uCivilContract.h"
#include "payroll/model/uPayrollDeductions.h"
#include "payroll/model/uPayrollValidation.h"
#include "ui/uAppCodeForm.h"
#include "ui/uAppFormWidgets.h"
#include "ui/uAppRecordDialog.h"

#include <QSet>
#include <functional>

class TPayrollRepository;

// True when the title was stored; it then holds what the repository stored (id, version).
using TDeductionEditorFunc = std::function<bool(TDeductionTitle&)>;
// The letter to the bailiff about a seizure title.
using TDeductionLetterProc = std::function<void(const TDeductionTitle&)>;

class TfrmDeductions : public TPayrollCompanyForm {
    Q_OBJECT
public:
    // AToday 0: the current date. Raises EArgumentNilException without the repository (not owned).
    TfrmDeductions(QWidget* AOwner, TPayrollRepository* ARepository, const TCompany& ACompany, const TPayrollAccess& AAccess,
                   TDateTime AToday = 0);

    // 0 keeps the focused title.
    void LoadTitles(qint32 ASelectId);
    QString SummaryText() const;
    void LoadHistory();
    int SelectedIndex() const;
    bool SelectTitle(qint32 AId);
    bool AddTitle();
    bool EditTitle();
    bool DeleteTitle();
    bool OpenLetter();
    void UpdateButtons();

    const TDeductionTitles& Items() const { return FItems; }
    TAppGridSearch* GridSearch() const { return FGridSearch; }
    QLabel* Summary() const { return FSummary; }
    const TDeductionHistoryLines& History() const { return FHistory; }
    TGridTableView* HistoryView() const { return FHistoryView; }
    TAppDateRangeFilter* DateFilter() const { return FDates; }

    TDeductionEditorFunc& Editor() { return FEditor; }
    TContractConfirmFunc& Confirm() { return FConfirm; }
    // Unset, the letter button opens nothing.
    TDeductionLetterProc& Letter() { return FLetter; }

protected:
    QWidget* InitialFocus() override;

private:
    void BuildTitlesPage();
    void BuildHistoryPage();
    void ShowSaved(const TDeductionTitle& ATitle);

    TLayoutGroup* FTabs = nullptr;
    TDeductionTitles FItems;
    TGridTableView* FView = nullptr;
    TAppGridSearch* FGridSearch = nullptr;
    QLabel* FSummary = nullptr;
    QPushButton* FAddButton = nullptr;
    QPushButton* FEditButton = nullptr;
    QPushButton* FDeleteButton = nullptr;
    QPushButton* FLetterButton = nullptr;
    TAppDateRangeFilter* FDates = nullptr;
    TDeductionHistoryLines FHistory;
    TGridTableView* FHistoryView = nullptr;
    TAppGridSearch* FHistorySearch = nullptr;
    QLabel* FHistorySummary = nullptr;
    TDeductionEditorFunc FEditor;
    TContractConfirmFunc FConfirm;
    TDeductionLetterProc FLetter;
};

class TfrmDeduction : public TAppRecordDialogOf<TfrmDeduction, TDeductionTitle> {
    Q_OBJECT
public:
    // Raises EArgumentNilException without the repository (not owned).
    TfrmDeduction(QWidget* AOwner, TPayrollRepository* ARepository, const TCompany& ACompany, const TDeductionTitle& ATitle,
                  const QString& AUserName, bool ACanEdit);

    TDeductionTitle ReadTitle() const;
    void UpdateLimit();
    void PersonChanged();
    void LoadHistory();

    const TDeductionHistoryLines& History() const { return FHistory; }
    const TContractPersons& Persons() const { return FPersons; }
    TGridTableView* HistoryView() const { return FHistoryView; }
    QLabel* SummaryLabel() const { return FSummary; }

protected:
    bool DoSave() override;

private:
    void FillPersons();

    TPayrollRepository* FRepository;
    TCompany FCompany;
    bool FLoading = true;
    TContractPersons FPersons;
    QSet<qint32> FEmployees;
    QSet<qint32> FContractors;
    TDeductionHistoryLines FHistory;
    TLayoutGroup* FTabs = nullptr;
    TFilterComboBox* FPerson = nullptr;
    TFilterComboBox* FKind = nullptr;
    TFilterComboBox* FScope = nullptr;
    TDateEdit* FServed = nullptr;
    TDateEdit* FDateFrom = nullptr;
    TDateEdit* FDateTo = nullptr;
    QLabel* FLimit = nullptr;
    QLabel* FSummary = nullptr;
    QLineEdit* FCreditor = nullptr;
    QLineEdit* FAddress1 = nullptr;
    QLineEdit* FAddress2 = nullptr;
    QLineEdit* FReference = nullptr;
    QLineEdit* FAccount = nullptr;
    TNumberEdit* FDebt = nullptr;
    TNumberEdit* FMonthly = nullptr;
    TNumberEdit* FPriorDeducted = nullptr;
    TNumberEdit* FOrder = nullptr;
    TGridTableView* FHistoryView = nullptr;
};
