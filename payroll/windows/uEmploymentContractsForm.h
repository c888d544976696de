#pragma once
// The company's employment contracts: the list with each contract's terms on the day that matters and its
// state, filtered by state and a search text, and the start of the HR work on the selected employee.

#include "db/uCompany.h"
#include "payroll/model/uCivilContract.h"
#include "payroll/model/uPayroll.h"
#include "payroll/model/uPayrollValidation.h"
#include "payroll/storage/uPayrollRepository.h"
#include "ui/uAppCodeForm.h"
#include "ui/uAppFormWidgets.h"

#include <QStringList>
#include <functional>

using TEmploymentContractEditorFunc = std::function<bool(TEmploymentContract&)>;
using TEmploymentPersonsProc = std::function<void()>;
using TEmploymentDocumentsProc = std::function<void(const TEmploymentContract&)>;
using TEmploymentParentalProc = std::function<void(const TEmploymentContract&)>;
using TEmploymentRemoteWorkProc = std::function<void(const TEmploymentContract&)>;
using TEmploymentWageHistoryProc = std::function<void(const TEmploymentContract&)>;
// A person id, 0 for none; True when something was saved.
using TEmploymentHistoryFunc = std::function<bool(qint32)>;
using TEmploymentImportFunc = std::function<bool()>;
// The import window of the module above this one; empty until that module registers it.
using TEmploymentImportWindowFunc =
    std::function<bool(TPayrollRepository& ARepository, const TCompany& ACompany, const TPayrollAccess& AAccess)>;

class TfrmEmploymentContracts : public TAppCodeForm {
    Q_OBJECT
public:
    TfrmEmploymentContracts(QWidget* AOwner, TPayrollRepository* ARepository, const TCompany& ACompany,
                            const TPayrollAccess& AAccess, TDateTime AToday, const QStringList& ATaxOffices);

    static TEmploymentImportWindowFunc& DefaultImportProc();
    static QString StateText(const TEmploymentContract& AContract, TDateTime AToday);
    // Recalculates the draft payroll items of every employee of the company, each person in one transaction;
    // the first payroll error stops it and is the result, empty when all went through.
    static QString RecalculateEmployees(TPayrollRepository& ARepository, qint32 ACompanyId);
    static TCivilContractAccess ContractPersonsAccess(const TPayrollAccess& AAccess);

    void LoadContracts(int ASelectId);
    void SetFilter(int AStateIndex);
    void SetSearchText(const QString& AText);
    int SelectedIndex() const;
    bool SelectContract(int AId);

    bool AddContract();
    bool EditContract();
    bool DeleteContract();
    void ShowPersons();
    bool EditOpening();
    bool ShowHistory();
    bool ShowWageHistory();
    bool ShowImport();
    bool ShowDocuments();
    bool ShowParentalRights();
    bool ShowRemoteWork();

    const TEmploymentContracts& Items() const { return FVisible; }
    TGridTableView* View() const { return FView; }
    QString SummaryText() const;

    TEmploymentContractEditorFunc Editor;
    TContractConfirmFunc Confirm;
    TEmploymentPersonsProc PersonsProc;
    TEmploymentContractEditorFunc OpeningEditor;
    TEmploymentDocumentsProc DocumentsProc;
    TEmploymentParentalProc ParentalProc;
    TEmploymentRemoteWorkProc RemoteWorkProc;
    TEmploymentHistoryFunc HistoryProc;
    TEmploymentWageHistoryProc WageHistoryProc;
    TEmploymentImportFunc ImportProc;

protected:
    QWidget* InitialFocus() override;

private:
    bool MatchesFilter(const TEmploymentContract& AContract) const;
    void UpdateButtons();
    // The selected contract for a command on the employee; false with the status when none.
    bool SelectedForEmployee(TEmploymentContract& AContract);
    // The view right, else ADenied in the status line; then AProc of the selected employee's contract.
    bool RunOnSelectedEmployee(const QString& ADenied, const std::function<void(const TEmploymentContract&)>& AProc);

    TPayrollRepository* FRepository = nullptr;
    TCompany FCompany;
    TPayrollAccess FAccess;
    bool FCanEdit = false;
    TDateTime FToday = 0;
    QStringList FTaxOffices;
    TEmploymentContracts FAll;
    TEmploymentContracts FVisible;
    TFilterComboBox* FState = nullptr;
    QLineEdit* FSearch = nullptr;
    TGridTableView* FView = nullptr;
    QLabel* FSummary = nullptr;
    QPushButton* FAddButton = nullptr;
    QPushButton* FEditButton = nullptr;
    QPushButton* FDeleteButton = nullptr;
    QPushButton* FPersonsButton = nullptr;
    QPushButton* FRefreshButton = nullptr;
    QPushButton* FOpeningButton = nullptr;
    QPushButton* FDocumentsButton = nullptr;
    QPushButton* FParentalButton = nullptr;
    QPushButton* FRemoteWorkButton = nullptr;
    QPushButton* FHistoryButton = nullptr;
    QPushButton* FWageHistoryButton = nullptr;
    QPushButton* FImportButton = nullptr;
    bool FLoading = false;
};
