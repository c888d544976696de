#pragma once
// A person's employment history from before the program: the person, the transition day, the seniority
// brought from earlier employers and the school, and the rows of contracts and changes, edited in memory and
// saved in one go as ordinary employment contracts.

#include "db/uCompany.h"
#include "payroll/hr/uEmploymentHistory.h"
#include "payroll/model/uCivilContract.h"
#include "payroll/model/uPayrollValidation.h"
#include "ui/uAppCodeForm.h"
#include "ui/uAppFormWidgets.h"

class TPayrollRepository;

class TfrmEmploymentHistory : public TAppCodeForm {
    Q_OBJECT
public:
    // AToday 0: the system date. Raises EArgumentNilException without the repository (not owned).
    TfrmEmploymentHistory(QWidget* AOwner, TPayrollRepository* ARepository, const TCompany& ACompany, qint32 APersonId,
                          const TPayrollAccess& AAccess, TDateTime AToday = 0);
    // True when the history was saved.
    // Own Execute: edits a person's whole history, not one record handed in and back.
    static bool Execute(TPayrollRepository* ARepository, const TCompany& ACompany, qint32 APersonId, const TPayrollAccess& AAccess);

    void SelectPerson(qint32 APersonId);
    TEmploymentHistorySettings Settings() const;
    TEmploymentHistoryRow EditedRow() const;
    int SelectedRow() const;
    bool SelectRow(int AIndex);
    bool AddRow();
    bool UpdateRow();
    bool DeleteRow();
    bool Save();

    const TEmploymentHistoryRows& Rows() const { return FRows; }
    const TEmploymentHistoryPlan& Saved() const { return FSaved; }

    // The person list while no person is chosen, else "Od:".
    QWidget* InitialFocus() override;

private:
    void ShowRow(const TEmploymentHistoryRow& ARow);
    void SortRows();
    void ShowRows(int AFocus);
    void ShowExistingContracts();
    void UpdateControls();
    bool CheckRow(const TEmploymentHistoryRow& ARow);
    int PositionOf(const TEmploymentHistoryRow& ARow) const;
    bool IsChangeEdited() const;

    TPayrollRepository* FRepository;
    TCompany FCompany;
    TPayrollAccess FAccess;
    bool FCanEdit = false;
    TDateTime FToday = 0;
    bool FLoading = true;
    TContractPersons FPersons;
    TEmploymentHistoryRows FRows;
    TEmploymentHistoryPlan FSaved;
    TFilterComboBox* FPerson = nullptr;
    TDateEdit* FTransition = nullptr;
    TNumberEdit* FPriorYears = nullptr;
    TNumberEdit* FPriorMonths = nullptr;
    TFilterComboBox* FEducation = nullptr;
    QLabel* FExisting = nullptr;
    TFilterComboBox* FRowKind = nullptr;
    TDateEdit* FFrom = nullptr;
    TDateEdit* FTo = nullptr;
    TFilterComboBox* FContractKind = nullptr;
    QLineEdit* FNumber = nullptr;
    QLineEdit* FPosition = nullptr;
    TNumberEdit* FNumerator = nullptr;
    TNumberEdit* FDenominator = nullptr;
    TFilterComboBox* FPayKind = nullptr;
    TNumberEdit* FAmount = nullptr;
    QPushButton* FAddRowButton = nullptr;
    QPushButton* FUpdateRowButton = nullptr;
    QPushButton* FDeleteRowButton = nullptr;
    TGridTableView* FView = nullptr;
    QPushButton* FSaveButton = nullptr;
};
