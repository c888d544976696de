#pragma once
// Jubilee awards: the award thresholds of the pay regulations edited and saved together, every employee's
// seniority with the next award, the awards due within two months with the employer's cost, turned into
// awards paid on a payroll list; and the dialogs of a person's seniority and of one award.

#include "db/uCompany.h"
#include "payroll/additions/uPayrollJubilee.h"
#include "payroll/additions/windows/uBonusCompanyForm.h"
#include "payroll/model/uCivilContract.h"
#include "payroll/model/uPayroll.h"
#include "payroll/model/uPayrollValidation.h"
#include "ui/uAppCodeForm.h"
#include "ui/uAppFormWidgets.h"
#include "ui/uAppRecordDialog.h"

#include <functional>
#include <memory>

class TPayrollBonusRepository;
class TPayrollRepository;

// True when the award was saved; it then holds what the store gave back.
using TJubileeAwardEditorFunc = std::function<bool(TJubileeAward&)>;
// True when the dialog was closed with "Zapisz".
using TSeniorityEditorFunc = std::function<bool(qint32 APersonId)>;

class TfrmJubilee : public TBonusCompanyForm {
    Q_OBJECT
public:
    // AToday 0: the current date. Raises EArgumentNilException without the repository (not owned).
    TfrmJubilee(QWidget* AOwner, TPayrollRepository* ARepository, const TCompany& ACompany, const TPayrollAccess& AAccess,
                TDateTime AToday = 0);
    ~TfrmJubilee() override;

    void LoadAll();
    void LoadForecast();
    void LoadEmployees();
    void LoadAwards(qint32 ASelectId);
    void LoadThresholds();
    void FillThresholds();
    int SelectedForecastIndex() const;
    int SelectedAwardIndex() const;
    void UpdateButtons();
    bool PayForecast();
    bool EditAward();
    bool DeleteAward();
    bool SaveThresholds();
    void AddOrChangeThreshold();
    void SetThreshold(int AYears, Currency APercent);
    void RemoveThreshold(int AYears);
    void UseExample();
    void EditForecastSeniority();
    void EditEmployeeSeniority();

    const TJubileeForecasts& Forecast() const { return FForecast; }
    TAppGridSearch* GridSearch() const { return FGridSearch; }
    const TContractPersons& Employees() const { return FEmployees; }
    const TJubileeAwards& Awards() const { return FAwards; }
    const TJubileeThresholds& Thresholds() const { return FThresholds; }

    TJubileeAwardEditorFunc& AwardEditor() { return FAwardEditor; }
    TSeniorityEditorFunc& SeniorityEditor() { return FSeniorityEditor; }
    TContractConfirmFunc& Confirm() { return FConfirm; }

private:
    void BuildForecastPage();
    void BuildEmployeesPage();
    void BuildAwardsPage();
    void BuildThresholdsPage();

    TLayoutGroup* FTabs = nullptr;
    TJubileeForecasts FForecast;
    TGridTableView* FForecastView = nullptr;
    TAppGridSearch* FGridSearch = nullptr;
    TAppGridSearch* FEmployeeSearch = nullptr;
    TAppGridSearch* FAwardSearch = nullptr;
    QPushButton* FPayButton = nullptr;
    QLabel* FForecastSummary = nullptr;
    TContractPersons FEmployees;
    TGridTableView* FEmployeeView = nullptr;
    TJubileeAwards FAwards;
    TGridTableView* FAwardView = nullptr;
    QPushButton* FEditAwardButton = nullptr;
    QPushButton* FDeleteAwardButton = nullptr;
    TJubileeThresholds FThresholds;
    TGridTableView* FThresholdView = nullptr;
    TNumberEdit* FThresholdYears = nullptr;
    TNumberEdit* FThresholdPercent = nullptr;
    QPushButton* FSetThresholdButton = nullptr;
    QPushButton* FSaveThresholdsButton = nullptr;
    QCheckBox* FWithAllowances = nullptr;
    TJubileeAwardEditorFunc FAwardEditor;
    TSeniorityEditorFunc FSeniorityEditor;
    TContractConfirmFunc FConfirm;
};

class TfrmSeniority : public TAppCodeForm {
    Q_OBJECT
public:
    // AToday 0: the current date. Raises EArgumentNilException without the repository (not owned).
    // ACanDelete: a period may also be deleted (the store asks the same right).
    TfrmSeniority(QWidget* AOwner, TPayrollBonusRepository* ABonuses, qint32 ACompanyId, qint32 APersonId, const QString& APersonName,
                  const QString& AUserName, bool ACanEdit, bool ACanDelete, TDateTime AToday = 0);
    // True only when closed with "Zapisz"; the periods are stored as they are added or deleted.
    // Own Execute: the periods are stored one by one as they change, no one record to hand back.
    static bool Execute(TPayrollBonusRepository* ABonuses, qint32 ACompanyId, qint32 APersonId, const QString& APersonName,
                        const QString& AUserName, bool ACanEdit, bool ACanDelete);

    void LoadPeriods();
    QString SummaryText() const;
    bool AddPeriod();
    bool DeletePeriod();
    bool Save();

    const TSeniorityPeriods& Periods() const { return FPeriods; }
    QLabel* SummaryLabel() const { return FSummary; }

private:
    TPayrollBonusRepository* FBonuses;
    qint32 FCompanyId = 0;
    qint32 FPersonId = 0;
    QString FUserName;
    bool FCanEdit = false;
    bool FCanDelete = false;
    TDateTime FToday = 0;
    TSeniorityPeriods FPeriods;
    TDateEdit* FStart = nullptr;
    TGridTableView* FView = nullptr;
    TDateEdit* FFrom = nullptr;
    TDateEdit* FTo = nullptr;
    QLineEdit* FEmployer = nullptr;
    QLabel* FSummary = nullptr;
    QPushButton* FAddButton = nullptr;
    QPushButton* FDeleteButton = nullptr;
};

class TfrmJubileeAward : public TAppRecordDialogOf<TfrmJubileeAward, TJubileeAward> {
    Q_OBJECT
public:
    // Raises EArgumentNilException without the repository (not owned).
    TfrmJubileeAward(QWidget* AOwner, TPayrollBonusRepository* ABonuses, const TCompany& ACompany, const TJubileeAward& AAward,
                     const QString& AUserName, bool ACanEdit);

    TJubileeAward ReadAward() const;

protected:
    bool DoSave() override;

private:
    void FillPayrolls();
    void ThresholdChanged();
    void UpdateAmount();

    TPayrollBonusRepository* FBonuses;
    TCompany FCompany;
    bool FLoading = true;
    TDateTime FToday = 0;
    TJubileeThresholds FThresholds;
    TPayrolls FPayrolls;
    TFilterComboBox* FYears = nullptr;
    TDateEdit* FRightDate = nullptr;
    TNumberEdit* FPercent = nullptr;
    TNumberEdit* FBase = nullptr;
    TNumberEdit* FAmount = nullptr;
    TFilterComboBox* FPayYear = nullptr;
    TFilterComboBox* FPayMonth = nullptr;
    TFilterComboBox* FPayroll = nullptr;
};
