#pragma once
// The payroll lists of a company: the register of lists with their totals, one list with its items, one
// item with its hours, components and the whole calculation shown live, and one pay component of an item.
// Every change goes through the payroll repository, which checks the user's rights again.

#include "db/uCompany.h"
#include "payroll/model/uCivilContract.h"
#include "payroll/model/uPayComponentTemplate.h"
#include "payroll/model/uPayroll.h"
#include "payroll/model/uPayrollValidation.h"
#include "payroll/storage/uPayrollRepository.h"
#include "payroll/windows/uPayrollPrint.h"
#include "ui/uAppCodeForm.h"
#include "ui/uAppFormWidgets.h"
#include "ui/uAppRecordDialog.h"

#include <QVariant>
#include <functional>

using TPayrollEditorFunc = std::function<bool(TPayroll&)>;
using TPayrollItemEditorFunc = std::function<bool(TPayrollItem&)>;
using TPayComponentEditorFunc = std::function<bool(TPayComponent&)>;
using TPayrollTemplatesProc = std::function<void()>;

// "Składki ZUS za … - do …; zaliczki PIT od wypłaty … - do …."; empty unless year, month and payment day are set.
QString PayrollDeadlinesText(const TPayroll& APayroll);
// "Pracowników: …; brutto …; …" with the PPK and deduction sentences when their sums are above 0.
QString PayrollItemsSummaryText(const TPayrollItems& AItems);

class TfrmPayrolls : public TAppCodeForm {
    Q_OBJECT
public:
    // AToday 0: the current date.
    TfrmPayrolls(QWidget* AOwner, TPayrollRepository* ARepository, const TCompany& ACompany, const TPayrollAccess& AAccess,
                 TDateTime AToday);

    void LoadPayrolls(int ASelectId);
    int SelectedIndex() const;
    bool SelectPayroll(int AId);

    bool AddPayroll(int AYear, int AMonth);
    bool OpenPayroll();
    bool DeletePayroll();
    bool ApprovePayroll();
    bool UnapprovePayroll();
    bool PrintPayroll();
    void ShowTemplates();

    const TPayrollPrintProc& PrintProc() const { return FPrintProc; }
    void SetPrintProc(TPayrollPrintProc AValue);
    const TPayslipPrintProc& PayslipProc() const { return FPayslipProc; }
    void SetPayslipProc(TPayslipPrintProc AValue) { FPayslipProc = std::move(AValue); }

    QString SummaryText() const;
    const TPayrolls& Items() const { return FItems; }
    TAppDateRangeFilter* DateFilter() const { return FDateFilter; }
    QLabel* SummaryLabel() const { return FSummary; }

    TPayrollEditorFunc Editor;
    TContractConfirmFunc Confirm;
    TPayrollTemplatesProc TemplatesProc;

protected:
    QWidget* InitialFocus() override;

private:
    void RestoreDateFilter();
    void StoreDateFilter();
    void ProposedPeriod(int& AYear, int& AMonth) const;
    void UpdateButtons();

    TPayrollRepository* FRepository = nullptr;
    TCompany FCompany;
    TPayrollAccess FAccess;
    bool FCanEdit = false;
    TDateTime FToday = 0;
    TPayrolls FItems;
    TPayrollPrintProc FPrintProc;
    TPayslipPrintProc FPayslipProc;
    TAppDateRangeFilter* FDateFilter = nullptr;
    TGridTableView* FView = nullptr;
    QLabel* FSummary = nullptr;
    QPushButton* FAddButton = nullptr;
    QPushButton* FOpenButton = nullptr;
    QPushButton* FDeleteButton = nullptr;
    QPushButton* FApproveButton = nullptr;
    QPushButton* FUnapproveButton = nullptr;
    QPushButton* FPrintButton = nullptr;
    QPushButton* FTemplatesButton = nullptr;
    QPushButton* FRefreshButton = nullptr;
    bool FLoading = false;
};

class TfrmPayroll : public TAppCodeForm {
    Q_OBJECT
public:
    TfrmPayroll(QWidget* AOwner, TPayrollRepository* ARepository, const TCompany& ACompany, const TPayroll& APayroll,
                const TPayrollAccess& AAccess);

    // True when the list was saved, also by "Dodaj pracowników" before "Zamknij"; APayroll then gets it.
    // Own Execute: works under the payroll rights and print procedures, and a list saved before "Zamknij" counts as saved.
    static bool Execute(TPayrollRepository* ARepository, const TCompany& ACompany, TPayroll& APayroll, const TPayrollAccess& AAccess,
                        const TPayrollPrintProc& APrint, const TPayslipPrintProc& APayslip);
    // The years of the combo: next year down to 2020, a list's year outside them appended.
    static QStringList YearItems(int ACurrentYear, int APayrollYear);

    QString TermsText() const;
    TPayroll ReadPayroll() const;
    void LoadItems(int ASelectId);
    int SelectedItemIndex() const;
    bool SelectItem(int AId);

    bool Save();
    bool AddEmployees();
    bool EditItem();
    bool DeleteItem();
    bool Recalculate();
    bool Approve();
    bool Unapprove();
    bool PrintPayroll();
    bool PrintPayslip();

    const TPayrollPrintProc& PrintProc() const { return FPrintProc; }
    void SetPrintProc(TPayrollPrintProc AValue);
    const TPayslipPrintProc& PayslipProc() const { return FPayslipProc; }
    void SetPayslipProc(TPayslipPrintProc AValue);

    QString SummaryText() const;
    const TPayroll& Payroll() const { return FPayroll; }
    const TPayrollItems& Items() const { return FItems; }
    QLabel* SummaryLabel() const { return FSummary; }

    TPayrollItemEditorFunc ItemEditor;
    TContractConfirmFunc Confirm;

protected:
    QWidget* InitialFocus() override;

private:
    bool CanChange() const;
    void UpdateControls();
    void ShowTerms();
    void SetCaption();

    TPayrollRepository* FRepository = nullptr;
    TCompany FCompany;
    TPayrollAccess FAccess;
    TPayroll FPayroll;
    bool FCanEdit = false;
    TPayrollItems FItems;
    TPayrollPrintProc FPrintProc;
    TPayslipPrintProc FPayslipProc;
    QLineEdit* FNumber = nullptr;
    TFilterComboBox* FYear = nullptr;
    TFilterComboBox* FMonth = nullptr;
    TDateEdit* FPaymentDate = nullptr;
    TNumberEdit* FAccidentRate = nullptr;
    QLineEdit* FDescription = nullptr;
    QLabel* FTerms = nullptr;
    TGridTableView* FView = nullptr;
    QLabel* FSummary = nullptr;
    QPushButton* FAddEmployeesButton = nullptr;
    QPushButton* FEditItemButton = nullptr;
    QPushButton* FDeleteItemButton = nullptr;
    QPushButton* FRecalculateButton = nullptr;
    QPushButton* FApproveButton = nullptr;
    QPushButton* FUnapproveButton = nullptr;
    QPushButton* FPayslipButton = nullptr;
    QPushButton* FPrintButton = nullptr;
    QPushButton* FSaveButton = nullptr;
    bool FLoading = false;
};

class TfrmPayrollItem : public TAppCodeForm {
    Q_OBJECT
public:
    TfrmPayrollItem(QWidget* AOwner, TPayrollRepository* ARepository, const TPayroll& APayroll, const TPayrollItem& AItem,
                    const TPayrollAccess& AAccess);

    // Own Execute: works under the payroll rights (TPayrollAccess) and takes the payslip's print procedure.
    static bool Execute(TPayrollRepository* ARepository, const TPayroll& APayroll, TPayrollItem& AItem, const TPayrollAccess& AAccess,
                        const TPayslipPrintProc& APrint);

    // The company's active templates; none when the dictionary cannot be read.
    TPayComponentTemplates CompanyTemplates() const;
    void LoadComponents();
    int SelectedComponentIndex() const;
    TPayrollItem ReadItem() const;
    void ShowContractInfo(const TPayrollItem& AItem);
    void ShowCalculation(const TPayrollItem& AItem);
    // The amount of the first calculation line whose caption begins with ACaption; null when none does.
    QVariant CalcValue(const QString& ACaption) const;
    // The note of that line.
    QString CalcNote(const QString& ACaption) const;

    bool Recalculate();
    bool AddComponent(TPayComponentKind AKind);
    bool EditComponent();
    bool DeleteComponent();
    bool Save();

    const TPayslipPrintProc& PrintProc() const { return FPrintProc; }
    void SetPrintProc(TPayslipPrintProc AValue);

    const TPayrollItem& Item() const { return FItem; }
    const TPayComponents& Components() const { return FComponents; }
    const TEmploymentContract& Contract() const { return FContract; }
    bool CanEdit() const { return FCanEdit; }
    TNumberEdit* Overtime50Edit() const { return FOvertime50; }

    TPayComponentEditorFunc ComponentEditor;
    TContractConfirmFunc Confirm;

protected:
    QWidget* InitialFocus() override;

private:
    void HoursChanged();
    void UpdateComponentButtons();
    void FocusComponent(int AIndex);

    TPayrollRepository* FRepository = nullptr;
    TPayroll FPayroll;
    TPayrollAccess FAccess;
    TPayrollItem FItem;
    TEmploymentContract FContract;
    bool FCanEdit = false;
    bool FLoading = false;
    // Hours typed for an hourly contract are paid as typed; the calculation keeps them only when told so.
    bool FManualHours = false;
    TPayComponents FComponents;
    TPayslipPrintProc FPrintProc;
    QLabel* FInfo = nullptr;
    TNumberEdit* FHours = nullptr;
    TNumberEdit* FOvertime50 = nullptr;
    TNumberEdit* FOvertime100 = nullptr;
    TNumberEdit* FNightHours = nullptr;
    QPlainTextEdit* FNotes = nullptr;
    TGridTableView* FComponentView = nullptr;
    TGridTableView* FCalcView = nullptr;
    QLabel* FWarnings = nullptr;
    QPushButton* FAddComponentButton = nullptr;
    QPushButton* FEditComponentButton = nullptr;
    QPushButton* FDeleteComponentButton = nullptr;
    QPushButton* FPrintButton = nullptr;
    QPushButton* FSaveButton = nullptr;
};

// Edits a component in memory: the payroll item stores it.
class TfrmPayComponent : public TAppRecordDialogOf<TfrmPayComponent, TPayComponent> {
    Q_OBJECT
public:
    TfrmPayComponent(QWidget* AOwner, const TPayComponent& AComponent, bool ACanEdit, const TPayComponentTemplates& ATemplates);

    bool SelectTemplate(int AIndex);
    TPayComponent ReadComponent() const;

    const TPayComponentTemplates& Templates() const { return FTemplates; }

protected:
    QWidget* InitialFocus() override;
    bool DoSave() override;

private:
    void KindChanged();
    void UpdateControls();
    void ShowFlags(bool AFixed, bool AZus, bool APit, bool ASickness);

    bool FLoading = true;
    TPayComponentKind FLastKind = TPayComponentKind::pckBasic;
    TPayComponentTemplates FTemplates;
    TFilterComboBox* FTemplate = nullptr;
    QLabel* FSourceInfo = nullptr;
    TFilterComboBox* FKind = nullptr;
    QLineEdit* FNameEdit = nullptr;
    TNumberEdit* FAmount = nullptr;
    QCheckBox* FAuto = nullptr;
    QCheckBox* FFixed = nullptr;
    QCheckBox* FZus = nullptr;
    QCheckBox* FPit = nullptr;
    QCheckBox* FSickness = nullptr;
};
