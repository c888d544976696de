#pragma once
// Bonuses: the company's bonus types with their sales thresholds and absence rules, the bonuses granted for
// a payroll year (one employee or a group) with the amount each pays, the register of employees' sales
// entered by hand or imported from a file, and the year's summary printout.

#include "db/uCompany.h"
#include "payroll/additions/uPayrollBonus.h"
#include "payroll/additions/windows/uBonusCompanyForm.h"
#include "payroll/model/uCivilContract.h"
#include "payroll/model/uPayroll.h"
#include "payroll/model/uPayrollValidation.h"
#include "ui/print/uPrintDocument.h"
#include "ui/uAppCodeForm.h"
#include "ui/uAppFormWidgets.h"
#include "ui/uAppRecordDialog.h"

#include <functional>
#include <memory>

class TPayrollBonusRepository;
class TPayrollRepository;

// True when the record was saved; it then holds what the store gave back.
using TBonusTypeEditorFunc = std::function<bool(TBonusType&)>;
// AGroup: the same bonus for several employees; the grant then keeps no Id.
using TBonusGrantEditorFunc = std::function<bool(TBonusGrant&, bool AGroup)>;
using TBonusSalesEditorFunc = std::function<bool(TBonusSales&)>;
using TBonusDocumentProc = std::function<void(const TPrintDocument&)>;
// The chosen file's name, empty when the user cancelled.
using TBonusImportFileFunc = std::function<QString()>;

// A sales file larger than this is refused before it is read.
constexpr qint64 BonusSalesFileMaxBytes = 20 * 1024 * 1024;

// "1 000,00 zł", "10% zasadniczego" or "od sprzedaży - progi: 2".
QString BonusAmountText(const TBonusType& AType);
// "Choroba i zasiłki", "Urlop wypoczynkowy", "Inne nieobecności płatne" or "Nieobecności bez wynagrodzenia".
QString AbsenceGroupText(TAbsenceKind AKind);

class TfrmBonuses : public TBonusCompanyForm {
    Q_OBJECT
public:
    // AToday 0: the current date. Raises EArgumentNilException without the repository (not owned).
    TfrmBonuses(QWidget* AOwner, TPayrollRepository* ARepository, const TCompany& ACompany, const TPayrollAccess& AAccess,
                TDateTime AToday = 0);
    ~TfrmBonuses() override;

    int Year() const;
    void LoadAll();
    void LoadGrants(qint32 ASelectId);
    void LoadTypes(qint32 ASelectId);
    void LoadSales(qint32 ASelectId);
    int SelectedGrantIndex() const;
    int SelectedTypeIndex() const;
    int SelectedSalesIndex() const;
    bool AddGrant(bool AGroup);
    bool EditGrant();
    bool DeleteGrant();
    bool AddType();
    bool EditType();
    bool DeleteType();
    // -1 when nothing was done.
    int AddStarterTypes();
    bool AddSales();
    bool EditSales();
    bool DeleteSales();
    bool ImportSales();
    bool ImportSalesText(const QString& AText);
    TPrintDocument ImportReport(const TBonusSalesImport& AImport) const;
    TPrintDocument Report();

    const TBonusGrants& Grants() const { return FGrants; }
    const TBonusTypes& Types() const { return FTypes; }
    const TBonusSalesList& Sales() const { return FSales; }

    TBonusTypeEditorFunc& TypeEditor() { return FTypeEditor; }
    TBonusGrantEditorFunc& GrantEditor() { return FGrantEditor; }
    TBonusSalesEditorFunc& SalesEditor() { return FSalesEditor; }
    TContractConfirmFunc& Confirm() { return FConfirm; }
    TBonusDocumentProc& ShowDocument() { return FShowDocument; }
    TBonusImportFileFunc& ImportFile() { return FImportFile; }

protected:
    QWidget* InitialFocus() override;

private:
    // What one grant row shows: the computation is made only where the row needs it.
    struct TGrantFigures {
        const TBonusType* Type = nullptr;
        bool SalesType = false;
        TBonusComputation Computation;
        Currency Amount;
    };
    TGrantFigures FiguresOf(const TBonusGrant& AGrant);
    void BuildGrantsPage();
    void BuildSalesPage();
    void BuildTypesPage();
    void UpdateButtons();
    void SalesSaved(const TBonusSales& ASales);

    TBonusGrants FGrants;
    TBonusTypes FTypes;
    TBonusSalesList FSales;
    TLayoutGroup* FTabs = nullptr;
    TFilterComboBox* FYear = nullptr;
    TAppDateRangeFilter* FSalesDates = nullptr;
    TGridTableView* FGrantView = nullptr;
    TGridTableView* FSalesView = nullptr;
    TGridTableView* FTypeView = nullptr;
    TAppGridSearch* FGridSearch = nullptr;
    TAppGridSearch* FSalesSearch = nullptr;
    TAppGridSearch* FTypeSearch = nullptr;
    QLabel* FGrantSummary = nullptr;
    QLabel* FSalesSummary = nullptr;
    QPushButton* FGrantButton = nullptr;
    QPushButton* FGroupButton = nullptr;
    QPushButton* FEditGrantButton = nullptr;
    QPushButton* FDeleteGrantButton = nullptr;
    QPushButton* FAddSalesButton = nullptr;
    QPushButton* FEditSalesButton = nullptr;
    QPushButton* FDeleteSalesButton = nullptr;
    QPushButton* FImportSalesButton = nullptr;
    QPushButton* FAddTypeButton = nullptr;
    QPushButton* FEditTypeButton = nullptr;
    QPushButton* FDeleteTypeButton = nullptr;
    QPushButton* FStarterTypesButton = nullptr;
    TBonusTypeEditorFunc FTypeEditor;
    TBonusGrantEditorFunc FGrantEditor;
    TBonusSalesEditorFunc FSalesEditor;
    TContractConfirmFunc FConfirm;
    TBonusDocumentProc FShowDocument;
    TBonusImportFileFunc FImportFile;
};

class TfrmBonusType : public TAppRecordDialogOf<TfrmBonusType, TBonusType> {
    Q_OBJECT
public:
    // Raises EArgumentNilException without the repository (not owned).
    TfrmBonusType(QWidget* AOwner, TPayrollBonusRepository* ABonuses, const TBonusType& AType, const QString& AUserName, bool ACanEdit);

    void SetThreshold(Currency ASalesFrom, Currency AValue);
    void RemoveThreshold(Currency ASalesFrom);
    void SetAbsence(TAbsenceKind AKind, bool AReduces);
    // "Dodaj / zmień" and "Usuń" of the thresholds tab.
    void AddOrChangeThreshold();
    void RemoveFocusedThreshold();
    void ToggleFocusedAbsence();
    void MarkDefaultAbsences();
    void ClearAbsences();
    TBonusType ReadType() const;

    const TBonusThresholds& Thresholds() const { return FThresholds; }
    const TBonusAbsenceKinds& AbsenceKinds() const { return FAbsenceKinds; }

protected:
    bool DoSave() override;

private:
    void FillThresholds();
    void FillAbsences();
    void UpdateControls();
    void ThresholdFocused();

    TPayrollBonusRepository* FBonuses;
    bool FLoading = true;
    TBonusThresholds FThresholds;
    TBonusAbsenceKinds FAbsenceKinds;
    TLayoutGroup* FTabs = nullptr;
    QLineEdit* FName = nullptr;
    TFilterComboBox* FKind = nullptr;
    TFilterComboBox* FPeriod = nullptr;
    TFilterComboBox* FMethod = nullptr;
    TNumberEdit* FValue = nullptr;
    QCheckBox* FZus = nullptr;
    QCheckBox* FPit = nullptr;
    QCheckBox* FActive = nullptr;
    TFilterComboBox* FSalesValue = nullptr;
    TFilterComboBox* FSalesMode = nullptr;
    TNumberEdit* FMaxAmount = nullptr;
    TNumberEdit* FThresholdFrom = nullptr;
    TNumberEdit* FThresholdValue = nullptr;
    TGridTableView* FThresholdView = nullptr;
    TGridTableView* FAbsenceView = nullptr;
    TFilterComboBox* FAbsenceMode = nullptr;
    TNumberEdit* FForfeitDays = nullptr;
};

class TfrmBonusGrant : public TAppRecordDialogOf<TfrmBonusGrant, TBonusGrant> {
    Q_OBJECT
public:
    // Raises EArgumentNilException without the repository (not owned).
    TfrmBonusGrant(QWidget* AOwner, TPayrollBonusRepository* ABonuses, const TCompany& ACompany, const TBonusGrant& AGrant,
                   const QString& AUserName, bool ACanEdit, bool AGroup);

    TBonusGrant ReadGrant() const;
    void SetSelected(int AIndex, bool ASelected);
    QList<qint32> SelectedPersonIds() const;

    const TBonusTypes& Types() const { return FTypes; }
    const TContractPersons& Persons() const { return FPersons; }
    const TPayrolls& Payrolls() const { return FPayrolls; }
    TFilterComboBox* PersonCombo() const { return FPerson; }

protected:
    bool DoSave() override;

private:
    const TBonusType* SelectedType() const;
    TBonusPeriod SelectedPeriod() const;
    void FillPeriodItems();
    void PeriodChanged();
    void TypeChanged();
    void UpdateAmountFields();
    void FillPayrolls();
    void UpdatePreview();
    void ToggleFocusedPerson();

    TPayrollBonusRepository* FBonuses;
    TCompany FCompany;
    bool FGroup = false;
    bool FLoading = true;
    TBonusTypes FTypes;
    TContractPersons FPersons;
    QList<bool> FSelected;
    TPayrolls FPayrolls;
    TFilterComboBox* FType = nullptr;
    TFilterComboBox* FPerson = nullptr;
    TFilterComboBox* FYear = nullptr;
    TFilterComboBox* FIndex = nullptr;
    TDateEdit* FForFrom = nullptr;
    TDateEdit* FForTo = nullptr;
    TFilterComboBox* FPayYear = nullptr;
    TFilterComboBox* FPayMonth = nullptr;
    TFilterComboBox* FPayroll = nullptr;
    TNumberEdit* FAmount = nullptr;
    TNumberEdit* FSales = nullptr;
    QLabel* FPreview = nullptr;
    TGridTableView* FView = nullptr;
};

class TfrmBonusSalesEntry : public TAppRecordDialogOf<TfrmBonusSalesEntry, TBonusSales> {
    Q_OBJECT
public:
    // Raises EArgumentNilException without the repository (not owned).
    TfrmBonusSalesEntry(QWidget* AOwner, TPayrollBonusRepository* ABonuses, const TCompany& ACompany, const TBonusSales& ASales,
                        const QString& AUserName, bool ACanEdit);

    TBonusSales ReadSales() const;

    const TContractPersons& Persons() const { return FPersons; }

protected:
    bool DoSave() override;

private:
    void MonthChanged();

    TPayrollBonusRepository* FBonuses;
    bool FLoading = true;
    TContractPersons FPersons;
    TFilterComboBox* FPerson = nullptr;
    TFilterComboBox* FYear = nullptr;
    TFilterComboBox* FMonth = nullptr;
    TDateEdit* FFrom = nullptr;
    TDateEdit* FTo = nullptr;
    TNumberEdit* FAmount = nullptr;
    QLineEdit* FNotes = nullptr;
};
