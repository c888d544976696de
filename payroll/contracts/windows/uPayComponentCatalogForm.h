#pragma once
// The company's dictionary of pay components and the dialog of one template: its kind, how its amount is
// computed (an amount, a percentage of the basic salary, or a percentage per year of seniority), its flags
// and notes. The dictionary owns its catalog; the dialog works over the opener's.

#include "db/uCompany.h"
#include "payroll/model/uCivilContract.h"
#include "payroll/model/uPayComponentTemplate.h"
#include "payroll/model/uPayrollValidation.h"
#include "payroll/contracts/windows/uContractListForm.h"
#include "ui/uAppFormWidgets.h"
#include "ui/uAppRecordDialog.h"

#include <functional>
#include <memory>

class TPayComponentCatalog;
class TPayrollRepository;

// True when the template dialog ended with OK.
using TPayComponentTemplateEditorFunc = std::function<bool(TPayComponentTemplate& ATemplate)>;
// True when the contract component dialog ended with OK.
using TContractPayComponentEditorFunc = std::function<bool(TContractPayComponent& AComponent)>;
// The moment the component dialog takes the current month from.
using TPayComponentClockFunc = std::function<TDateTime()>;

class TfrmPayComponentTemplates : public TContractListForm<TPayComponentTemplate> {
    Q_OBJECT
public:
    // Raises EArgumentNilException without the repository (not owned).
    TfrmPayComponentTemplates(QWidget* AOwner, TPayrollRepository* ARepository, const TCompany& ACompany, const TPayrollAccess& AAccess);
    ~TfrmPayComponentTemplates() override;
    static void Execute(TPayrollRepository* ARepository, const TCompany& ACompany, const TPayrollAccess& AAccess);

    // ASelectId 0: the template focused now.
    void LoadTemplates(int ASelectId) { LoadList(ASelectId); }
    // False when the template is not listed.
    bool SelectTemplate(int AId) { return SelectRecord(AId); }
    bool AddTemplate();
    bool EditTemplate();
    bool DeleteTemplate();
    // The number added, -1 without the right or after a refusal.
    int AddStarterTemplates();

    TPayComponentCatalog& Catalog() const { return *FCatalog; }
    QString SummaryText() const override;
    TContractConfirmFunc& Confirm() { return FConfirm; }

protected:
    void LoadRecords(int ASelectId) override;
    void UpdateActions() override;

private:
    TPayrollRepository* FRepository;
    std::unique_ptr<TPayComponentCatalog> FCatalog;
    TPayrollAccess FAccess;
    QPushButton* FAddButton = nullptr;
    QPushButton* FEditButton = nullptr;
    QPushButton* FDeleteButton = nullptr;
    QPushButton* FStarterButton = nullptr;
};

class TfrmPayComponentTemplate : public TAppRecordDialogOf<TfrmPayComponentTemplate, TPayComponentTemplate> {
    Q_OBJECT
public:
    // Raises EArgumentNilException without the catalog (not owned).
    TfrmPayComponentTemplate(QWidget* AOwner, TPayComponentCatalog* ACatalog, const TPayComponentTemplate& ATemplate,
                             const QString& AUserName, bool ACanEdit);
    // The position of the kind in the kind list; -1 for a kind a template may not have.
    static int KindIndex(TPayComponentKind AKind);

    TPayComponentTemplate ReadTemplate() const;

protected:
    QWidget* InitialFocus() override;

protected:
    bool DoSave() override;

private:
    TPayComponentMethod SelectedMethod() const;
    void UpdateMethodControls();
    void ApplyKindDefaults();

    TPayComponentCatalog* FCatalog;
    bool FLoading = true;
    QLineEdit* FNameEdit = nullptr;
    TFilterComboBox* FKind = nullptr;
    TFilterComboBox* FMethod = nullptr;
    TNumberEdit* FAmount = nullptr;
    TNumberEdit* FPercent = nullptr;
    TNumberEdit* FSeniorityFrom = nullptr;
    TNumberEdit* FPercentMax = nullptr;
    QCheckBox* FFixed = nullptr;
    QCheckBox* FZus = nullptr;
    QCheckBox* FPit = nullptr;
    QCheckBox* FSickness = nullptr;
    QCheckBox* FActive = nullptr;
    QPlainTextEdit* FNotes = nullptr;
};

// One fixed component of an employment contract, chosen from the company's dictionary.
class TfrmContractPayComponent : public TAppRecordDialogOf<TfrmContractPayComponent, TContractPayComponent> {
    Q_OBJECT
public:
    // Raises EArgumentNilException without the catalog; APayroll (the catalog's store) answers the seniority.
    TfrmContractPayComponent(QWidget* AOwner, TPayComponentCatalog* ACatalog, TPayrollRepository* APayroll, const TEmploymentContract& AContract,
                             const TContractPayComponent& AComponent, const QString& AUserName, bool ACanEdit,
                             TPayComponentClockFunc AClock = nullptr);
    bool SelectedTemplate(TPayComponentTemplate& ATemplate) const;
    bool SelectTemplate(int AId);
    bool AddTemplate();
    TContractPayComponent ReadComponent() const;

    const TPayComponentTemplates& Templates() const { return FTemplates; }
    TPayComponentTemplateEditorFunc& TemplateEditor() { return FTemplateEditor; }

protected:
    QWidget* InitialFocus() override;
    bool DoSave() override;

private:
    void LoadTemplateList(int ASelectId);
    void UpdateValueEditors();
    void TemplateChanged();
    void UpdateInfo();

    TPayComponentCatalog* FCatalog;
    TPayrollRepository* FPayroll;
    TEmploymentContract FContract;
    TPayComponentTemplates FTemplates;
    bool FLoading = true;
    TPayComponentClockFunc FClock;
    TFilterComboBox* FTemplate = nullptr;
    QPushButton* FNewTemplateButton = nullptr;
    TNumberEdit* FAmount = nullptr;
    TNumberEdit* FPercent = nullptr;
    TDateEdit* FValidFrom = nullptr;
    TDateEdit* FValidTo = nullptr;
    QPlainTextEdit* FNotes = nullptr;
    QLabel* FInfo = nullptr;
    TPayComponentTemplateEditorFunc FTemplateEditor;
};
