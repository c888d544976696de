#pragma once
// One employment contract on seven tabs: the terms, its dated changes of terms
// and fixed pay components, the sickness and leave data, the work time, the ZUS
// termination data and the funds; saved through the payroll store, with its
// warnings shown while typing.

#include "db/uCompany.h"
#include "payroll/contracts/windows/uPayComponentCatalogForm.h"
#include "payroll/model/uCivilContract.h"
#include "payroll/model/uPayComponentTemplate.h"
#include "payroll/model/uPayroll.h"
#include "payroll/model/uPayrollValidation.h"
#include "payroll/storage/uPayrollAdditionsLink.h"
#include "payroll/storage/uPayrollRepository.h"
#include "ui/uAppCodeForm.h"
#include "ui/uAppFormWidgets.h"
#include "ui/uAppRecordDialog.h"

#include <functional>

// True when the change or the component was saved; it comes back with its id.
using TEmploymentChangeEditorFunc = std::function<bool(TEmploymentChange&)>;

// The contract's fixed components as the pay-component catalog keeps them; the window fills these in
// over its store and tests replace them. While a function is empty no component is read or deleted; the
// seniority years come from the payroll store's additions slot.
struct TContractComponentCatalog {
    std::function<TContractPayComponents(qint32 AContractId)> GetContractComponents;
    std::function<void(qint32 AId)> DeleteContractComponent;
    TSeniorityYears SeniorityYears;
};

// An annex: from a day on, the contract's new position, work time and pay.
class TfrmEmploymentChange : public TAppRecordDialogOf<TfrmEmploymentChange, TEmploymentChange> {
    Q_OBJECT
public:
    TfrmEmploymentChange(QWidget* AOwner, TPayrollRepository* ARepository, const TEmploymentContract& AContract,
                         const TEmploymentChange& AChange, const QString& AUserName, bool ACanEdit);

    TEmploymentChange ReadChange() const;

protected:
    QWidget* InitialFocus() override;
    bool DoSave() override;

private:
    TPayrollRepository* FRepository = nullptr;
    TEmploymentContract FContract;
    TDateEdit* FValidFrom = nullptr;
    QLineEdit* FPosition = nullptr;
    TNumberEdit* FNumerator = nullptr;
    TNumberEdit* FDenominator = nullptr;
    TNumberEdit* FSalary = nullptr;
    TNumberEdit* FRate = nullptr;
    QPlainTextEdit* FNotes = nullptr;
};

class TfrmEmploymentContract : public TAppCodeForm {
    Q_OBJECT
public:
    enum { tabContract, tabChanges, tabPayComponents, tabSickness, tabWorkTime, tabTermination, tabContributions };

    TfrmEmploymentContract(QWidget* AOwner, TPayrollRepository* ARepository, const TCompany& ACompany, const TEmploymentContract& AContract,
                           const TPayrollAccess& AAccess);

    // Own Execute: works under the payroll rights, and a contract stored during the dialog comes back also on cancel.
    static bool Execute(TPayrollRepository* ARepository, const TCompany& ACompany, TEmploymentContract& AContract,
                        const TPayrollAccess& AAccess);

    TEmploymentContract ReadContract() const;
    bool Save();
    bool SuggestExpiry();
    QString WarningsText() const;
    void SetTermination(const QString& AModeCode, const QString& ALegalCode, const QString& ALegalText, int ASide);

    void LoadChanges();
    int SelectedChangeIndex() const;
    bool AddChange();
    bool EditChange();
    bool DeleteChange();
    void LoadPayComponents();
    int SelectedPayComponentIndex() const;
    bool AddPayComponent();
    bool EditPayComponent();
    bool DeletePayComponent();
    void ShowTemplates();

    TEmploymentChangeEditorFunc ChangeEditor;
    TContractConfirmFunc Confirm;
    TContractPayComponentEditorFunc PayComponentEditor;
    std::function<void()> TemplatesProc;
    TContractComponentCatalog& Catalog() { return FCatalog; }

    const TEmploymentChanges& Changes() const { return FChanges; }
    const TContractPayComponents& PayComponents() const { return FPayComponents; }

    const TEmploymentContract& Contract() const { return FContract; }
    QTabWidget* Tabs() const { return FTabs; }

protected:
    QWidget* InitialFocus() override;

private:
    void BuildLayout();
    void BuildChangesTab(TLayoutGroup* ATabs);
    void BuildPayComponentsTab(TLayoutGroup* ATabs);
    void FillControls();
    void UpdateControls();
    void RefreshWarnings();
    // Asks AQuestion, then runs ADelete; the store's refusal goes to the status line.
    void SetTitles();

    TPayrollRepository* FRepository = nullptr;
    TCompany FCompany;
    TPayrollAccess FAccess;
    TEmploymentContract FContract;
    bool FCanEdit = false;
    bool FLoading = true;
    TContractPersons FPersons;
    QTabWidget* FTabs = nullptr;
    QLineEdit* FNumber = nullptr;
    TFilterComboBox* FKind = nullptr;
    QLineEdit* FOccupation = nullptr;
    TFilterComboBox* FPerson = nullptr;
    TDateEdit* FConclusion = nullptr;
    TDateEdit* FStart = nullptr;
    TDateEdit* FEnd = nullptr;
    TDateEdit* FSettledFrom = nullptr;
    QLineEdit* FPosition = nullptr;
    QLineEdit* FWorkPlace = nullptr;
    TNumberEdit* FNumerator = nullptr;
    TNumberEdit* FDenominator = nullptr;
    TFilterComboBox* FPayKind = nullptr;
    TNumberEdit* FSalary = nullptr;
    TNumberEdit* FRate = nullptr;
    TFilterComboBox* FCosts = nullptr;
    TNumberEdit* FCopyright = nullptr;
    QPlainTextEdit* FNotes = nullptr;
    QLabel* FWarnings = nullptr;
    TNumberEdit* FPriorYears = nullptr;
    TNumberEdit* FPriorMonths = nullptr;
    TFilterComboBox* FEducation = nullptr;
    QCheckBox* FFirstJob = nullptr;
    TDateEdit* FInsuredFrom = nullptr;
    QCheckBox* FNoWaiting = nullptr;
    TNumberEdit* FPreviousSickDays = nullptr;
    TFilterComboBox* FWorkSystem = nullptr;
    TFilterComboBox* FSettlement = nullptr;
    QCheckBox* FLimitedNight = nullptr;
    TFilterComboBox* FTerminationMode = nullptr;
    TFilterComboBox* FTerminationLegal = nullptr;
    QLineEdit* FTerminationText = nullptr;
    TFilterComboBox* FTerminationSide = nullptr;
    QPushButton* FExpiryButton = nullptr;
    QCheckBox* FSpecialConditions = nullptr;
    TDateEdit* FFundsExempt = nullptr;
    TEmploymentChanges FChanges;
    TGridTableView* FChangeView = nullptr;
    QPushButton* FAddChangeButton = nullptr;
    QPushButton* FEditChangeButton = nullptr;
    QPushButton* FDeleteChangeButton = nullptr;
    TContractComponentCatalog FCatalog;
    TContractPayComponents FPayComponents;
    TGridTableView* FPayComponentView = nullptr;
    QPushButton* FAddPayComponentButton = nullptr;
    QPushButton* FEditPayComponentButton = nullptr;
    QPushButton* FDeletePayComponentButton = nullptr;
    QPushButton* FTemplatesButton = nullptr;
};
