#pragma once
// The medical duty data of one company: the duty schedule with the pay of every entry and the company
// check of the period, the medical norm periods of employment contracts, the opt-out consents and the duty
// pay settings; and the three dialogs that edit one record each through the medical duty store.

#include "db/uCompany.h"
#include "payroll/medical/uMedicalDutyRepository.h"
#include "payroll/model/uPayrollValidation.h"
#include "payroll/contracts/windows/uPayrollEmploymentForm.h"
#include "ui/uAppCodeForm.h"
#include "payroll/contracts/windows/uPersonRecordDialog.h"
#include "ui/uAppFormWidgets.h"

#include <array>
#include <functional>
#include <memory>

class TPayrollRepository;

enum class TMedicalDutyTab { mdtDuties, mdtEmployees, mdtOptOuts, mdtSettings };
// The tabs with a list of records, in the order of the tabs.
inline constexpr int MedicalListTabCount = 3;

// Each edits its record in place; true when it was stored.
using TMedicalDutyEditorFunc = std::function<bool(TMedicalDuty&)>;
using TMedicalEmployeeEditorFunc = std::function<bool(TMedicalEmployee&)>;
using TMedicalOptOutEditorFunc = std::function<bool(TMedicalOptOut&)>;

// "Nowak Anna (PESEL 85031512345)", or the name alone without a PESEL.
QString MedicalPersonItemText(const TContractPerson& APerson);

class TfrmMedicalDuties : public TPayrollEmploymentForm {
    Q_OBJECT
public:
    // AToday 0: the current date. Raises EArgumentNilException without the payroll repository (not owned).
    TfrmMedicalDuties(QWidget* AOwner, TPayrollRepository* ARepository, const TCompany& ACompany, const TPayrollAccess& AAccess,
                      TDateTime AToday = 0);
    ~TfrmMedicalDuties() override;

    void LoadAll();
    void ShowTab(TMedicalDutyTab ATab);
    int SelectedDutyIndex() const;
    int SelectedEmployeeIndex() const;
    int SelectedOptOutIndex() const;

    bool AddDuty();
    bool EditDuty();
    bool DeleteDuty();
    bool AddEmployee();
    bool EditEmployee();
    bool DeleteEmployee();
    bool AddOptOut();
    bool EditOptOut();
    bool DeleteOptOut();
    bool SaveSettings();

    TMedicalDutyRepository& Duties() const { return *FDuties; }
    const TMedicalDuties& DutyItems() const { return FDutyItems; }
    const TMedicalEmployees& EmployeeItems() const { return FEmployeeItems; }
    const TMedicalOptOuts& OptOutItems() const { return FOptOutItems; }
    const TMedicalViolations& Violations() const { return FViolations; }
    TGridTableView* DutyView() const { return FDutyView; }
    TGridTableView* EmployeeView() const { return FEmployeeView; }
    TGridTableView* OptOutView() const { return FOptOutView; }
    QLabel* DutySummary() const { return FDutySummary; }
    TFilterComboBox* MethodCombo() const { return FMethod; }
    TNumberEdit* DayPercentEdit() const { return FDayPercent; }
    TNumberEdit* HigherPercentEdit() const { return FHigherPercent; }
    TNumberEdit* DayRateEdit() const { return FDayRate; }
    TNumberEdit* HigherRateEdit() const { return FHigherRate; }
    TNumberEdit* StandbyPercentEdit() const { return FStandbyPercent; }
    TNumberEdit* StandbyRateEdit() const { return FStandbyRate; }
    TNumberEdit* OptOutLimitEdit() const { return FOptOutLimit; }
    // The "Dodaj", "Edytuj" and "Usuń" buttons of the list on a tab; nullptr for the settings tab.
    QPushButton* AddButtonOf(TMedicalDutyTab ATab) const;
    QPushButton* EditButtonOf(TMedicalDutyTab ATab) const;
    QPushButton* DeleteButtonOf(TMedicalDutyTab ATab) const;
    TDateTime Today() const { return FToday; }

    TMedicalDutyEditorFunc& DutyEditor() { return FDutyEditor; }
    TMedicalEmployeeEditorFunc& EmployeeEditor() { return FEmployeeEditor; }
    TMedicalOptOutEditorFunc& OptOutEditor() { return FOptOutEditor; }

    // The schedule of the filter's range, priced, and the check of the range when both bounds are set.
    void LoadDuties();

private:
    void BuildDutiesTab();
    void BuildEmployeesTab();
    void BuildOptOutsTab();
    void BuildSettingsTab();
    TLayoutGroup* AddRecordButtons(TLayoutGroup* APage, TMedicalDutyTab ATab, std::function<void()> AAdd, std::function<void()> AEdit,
                                   std::function<void()> ADelete);
    TGridTableView* AddRecordGrid(TLayoutGroup* APage, const QString& AHint, std::function<void()> AEdit);
    void LoadSettings();
    void LoadEmployees();
    void LoadOptOuts();
    void UpdateButtons();
    bool ConfirmAction(const QString& AQuestion);
    // A store operation; its refusal goes to the status line and the answer is false.
    bool RunAction(const std::function<void()>& AAction);
    // The success message, unless the check line of the schedule must stay visible.
    void SetSavedStatus(const QString& AText);

    std::unique_ptr<TMedicalDutyRepository> FDuties;
    TMedicalDutySettings FSettings;
    TLayoutGroup* FTabs = nullptr;
    TAppDateRangeFilter* FDates = nullptr;
    TMedicalDuties FDutyItems;
    TMedicalEmployees FEmployeeItems;
    TMedicalOptOuts FOptOutItems;
    TGridTableView* FDutyView = nullptr;
    TGridTableView* FEmployeeView = nullptr;
    TGridTableView* FOptOutView = nullptr;
    TAppGridSearch* FDutySearch = nullptr;
    QLabel* FDutySummary = nullptr;
    TMedicalViolations FViolations;
    TFilterComboBox* FMethod = nullptr;
    TNumberEdit* FDayPercent = nullptr;
    TNumberEdit* FHigherPercent = nullptr;
    TNumberEdit* FDayRate = nullptr;
    TNumberEdit* FHigherRate = nullptr;
    TNumberEdit* FStandbyPercent = nullptr;
    TNumberEdit* FStandbyRate = nullptr;
    QLineEdit* FHolidayStart = nullptr;
    TNumberEdit* FOptOutLimit = nullptr;
    QPushButton* FSaveSettingsButton = nullptr;
    QLabel* FNightLabel = nullptr;
    // "Dodaj" (follows the edit right), "Edytuj" (always there, read-only without the right), "Usuń".
    std::array<QPushButton*, MedicalListTabCount> FEditButtons{};
    std::array<QPushButton*, MedicalListTabCount> FOpenButtons{};
    std::array<QPushButton*, MedicalListTabCount> FDeleteButtons{};
    TMedicalDutyEditorFunc FDutyEditor;
    TMedicalEmployeeEditorFunc FEmployeeEditor;
    TMedicalOptOutEditorFunc FOptOutEditor;
};

// The base of the three record dialogs: the store, the user and the edit right, the person list, the
// footer, and the store's refusals in the status line.
class TMedicalRecordForm : public TPersonRecordDialog {
    Q_OBJECT
public:
    // Raises EArgumentNilException without the store (not owned).
    TMedicalRecordForm(QWidget* AOwner, TMedicalDutyRepository* ADuties, const QString& ATitle, const QString& ASubtitle,
                       const QString& AUserName, bool ACanEdit);

protected:
    void AddPersonCombo(TLayoutGroup* AGroup, qint32 ACompanyId, qint32 APersonId);
    // AError from reading, else the record's own rules.
    template <typename T>
    static QString CheckOf(const T& ARecord, const QString& AError)
    {
        return AError.isEmpty() ? ARecord.Validate() : AError;
    }

    TMedicalDutyRepository* FDuties;
};

class TfrmMedicalDuty : public TAppRecordDialogOf<TfrmMedicalDuty, TMedicalDuty, TMedicalRecordForm> {
    Q_OBJECT
public:
    TfrmMedicalDuty(QWidget* AOwner, TMedicalDutyRepository* ADuties, const TMedicalDuty& ADuty, const QString& AUserName, bool ACanEdit);
    // The entry the controls show; AError the hours message when they cannot be read.
    TMedicalDuty ReadDuty(QString& AError) const;
    void UpdateInfo();

protected:
    bool DoSave() override;

private:
    TFilterComboBox* FKind = nullptr;
    TDateEdit* FDate = nullptr;
    QLineEdit* FStart = nullptr;
    QLineEdit* FEnd = nullptr;
    QLineEdit* FPlace = nullptr;
    QLabel* FInfo = nullptr;
};

class TfrmMedicalEmployee : public TAppRecordDialogOf<TfrmMedicalEmployee, TMedicalEmployee, TMedicalRecordForm> {
    Q_OBJECT
public:
    TfrmMedicalEmployee(QWidget* AOwner, TMedicalDutyRepository* ADuties, const TMedicalEmployee& AEmployee, const QString& AUserName,
                        bool ACanEdit);
    TMedicalEmployee ReadEmployee(QString& AError) const;

    const TEmploymentContracts& Contracts() const { return FContracts; }
    TDateEdit* FromEdit() const { return FFrom; }

protected:
    bool DoSave() override;

private:
    void LoadContracts();

    TEmploymentContracts FContracts;
    TFilterComboBox* FContract = nullptr;
    TDateEdit* FFrom = nullptr;
    TDateEdit* FTo = nullptr;
    QLineEdit* FDaily = nullptr;
    QLineEdit* FWeekly = nullptr;
};

class TfrmMedicalOptOut : public TAppRecordDialogOf<TfrmMedicalOptOut, TMedicalOptOut, TMedicalRecordForm> {
    Q_OBJECT
public:
    TfrmMedicalOptOut(QWidget* AOwner, TMedicalDutyRepository* ADuties, const TMedicalOptOut& AOptOut, const QString& AUserName,
                      bool ACanEdit);
    TMedicalOptOut ReadOptOut() const;

    TDateEdit* FromEdit() const { return FFrom; }

protected:
    bool DoSave() override;

private:
    TDateEdit* FFrom = nullptr;
    TDateEdit* FTo = nullptr;
    TDateEdit* FSignedOn = nullptr;
    TDateEdit* FRevokedOn = nullptr;
};
