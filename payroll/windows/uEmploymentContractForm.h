#pragma once
// One employment contract on seven tabs: the terms, the sickness and leave
// data, the work time, the ZUS termination data and the funds; saved through
// the payroll store, with its warnings shown while typing.

#include "db/uCompany.h"
#include "payroll/model/uCivilContract.h"
#include "payroll/model/uPayroll.h"
#include "payroll/model/uPayrollValidation.h"
#include "payroll/storage/uPayrollRepository.h"
#include "ui/uAppCodeForm.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class TDateEdit;
class TFilterComboBox;
class TNumberEdit;

// An annex: from a day on, the contract's new position, work time and pay.
class TfrmEmploymentChange : public TAppCodeForm {
    Q_OBJECT
public:
    TfrmEmploymentChange(QWidget* AOwner, TPayrollRepository* ARepository, const TEmploymentContract& AContract,
                         const TEmploymentChange& AChange, const QString& AUserName, bool ACanEdit);

    static bool Execute(TPayrollRepository* ARepository, const TEmploymentContract& AContract, TEmploymentChange& AChange,
                        const QString& AUserName, bool ACanEdit);

    TEmploymentChange ReadChange() const;
    bool Save();

    const TEmploymentChange& Change() const { return FChange; }
    TDateEdit* ValidFromEdit() const { return FValidFrom; }
    QLineEdit* PositionEdit() const { return FPosition; }
    TNumberEdit* NumeratorEdit() const { return FNumerator; }
    TNumberEdit* DenominatorEdit() const { return FDenominator; }
    TNumberEdit* SalaryEdit() const { return FSalary; }
    TNumberEdit* RateEdit() const { return FRate; }

protected:
    QWidget* InitialFocus() override;

private:
    TPayrollRepository* FRepository = nullptr;
    TEmploymentContract FContract;
    TEmploymentChange FChange;
    QString FUserName;
    bool FCanEdit = false;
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

    static bool Execute(TPayrollRepository* ARepository, const TCompany& ACompany, TEmploymentContract& AContract,
                        const TPayrollAccess& AAccess);

    TEmploymentContract ReadContract() const;
    bool Save();
    bool SuggestExpiry();
    QString WarningsText() const;
    void SetTermination(const QString& AModeCode, const QString& ALegalCode, const QString& ALegalText, int ASide);

    const TEmploymentContract& Contract() const { return FContract; }
    QTabWidget* Tabs() const { return FTabs; }
    QLineEdit* NumberEdit() const { return FNumber; }
    TFilterComboBox* KindCombo() const { return FKind; }
    TFilterComboBox* PersonCombo() const { return FPerson; }
    TDateEdit* ConclusionEdit() const { return FConclusion; }
    TDateEdit* StartEdit() const { return FStart; }
    TDateEdit* EndEdit() const { return FEnd; }
    TDateEdit* SettledFromEdit() const { return FSettledFrom; }
    QLineEdit* PositionEdit() const { return FPosition; }
    QLineEdit* WorkPlaceEdit() const { return FWorkPlace; }
    TNumberEdit* NumeratorEdit() const { return FNumerator; }
    TNumberEdit* DenominatorEdit() const { return FDenominator; }
    TFilterComboBox* PayKindCombo() const { return FPayKind; }
    TNumberEdit* SalaryEdit() const { return FSalary; }
    TNumberEdit* RateEdit() const { return FRate; }
    TFilterComboBox* CostsCombo() const { return FCosts; }
    TNumberEdit* CopyrightEdit() const { return FCopyright; }
    TDateEdit* InsuredFromEdit() const { return FInsuredFrom; }
    QCheckBox* NoWaitingCheck() const { return FNoWaiting; }
    TNumberEdit* PreviousSickDaysEdit() const { return FPreviousSickDays; }
    TNumberEdit* PriorYearsEdit() const { return FPriorYears; }
    TNumberEdit* PriorMonthsEdit() const { return FPriorMonths; }
    TFilterComboBox* EducationCombo() const { return FEducation; }
    QCheckBox* FirstJobCheck() const { return FFirstJob; }
    TFilterComboBox* WorkSystemCombo() const { return FWorkSystem; }
    TFilterComboBox* SettlementCombo() const { return FSettlement; }
    QCheckBox* LimitedNightCheck() const { return FLimitedNight; }
    QLineEdit* OccupationEdit() const { return FOccupation; }
    TFilterComboBox* TerminationModeCombo() const { return FTerminationMode; }
    TFilterComboBox* TerminationLegalCombo() const { return FTerminationLegal; }
    QLineEdit* TerminationTextEdit() const { return FTerminationText; }
    TFilterComboBox* TerminationSideCombo() const { return FTerminationSide; }
    QCheckBox* SpecialConditionsCheck() const { return FSpecialConditions; }
    TDateEdit* FundsExemptEdit() const { return FFundsExempt; }
    QPushButton* ExpiryButton() const { return FExpiryButton; }
    QLabel* WarningsLabel() const { return FWarnings; }

protected:
    QWidget* InitialFocus() override;

private:
    void BuildLayout();
    void FillControls();
    void UpdateControls();
    void RefreshWarnings();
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
};
