/*
 * Declares a browsing window for statutory values and the dialog that edits one of them. The
 * browser keeps the loaded values of a single group, and its focused grid row decides what the
 * edit and delete methods work on. It opens the dialog through a replaceable function and asks
 * before deleting through another, so both steps can run without a visible dialog. Both classes
 * use a service given to Initialize, and neither deletes it, so it has to outlive them.
 */
#pragma once
// "Wskaźniki": the twelve groups, the stored values of a group with the values in force on a chosen day,
// the group's legal texts, the owner's ZUS contributions, and manual values for users with the right.
// "Wartość wskaźnika": one manual value of one group.

#include "refdata/indicators/uIndicatorService.h"
#include "ui/uAppCodeForm.h"

class QLabel;
class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;
class TAppGridSearch;

using TIndicatorConfirmFunc = std::function<bool(const QString& AQuestion)>;
using TIndicatorEditFunc = std::function<bool(TIndicatorService* AService, TIndicatorGroup AGroup, TIndicatorValue& AValue)>;

class TfrmIndicators : public TAppCodeForm {
    Q_OBJECT
public:
    explicit TfrmIndicators(QWidget* AOwner = nullptr);
    ~TfrmIndicators() override;

    static void Execute(TIndicatorService* AService, bool ACanEdit);

    void Initialize(TIndicatorService* AService, bool ACanEdit);
    void SelectGroup(TIndicatorGroup AGroup);
    void SetDate(TDateTime ADay);
    TDateTime SelectedDate() const;
    // Pass 0 to land on the first row, or an id to keep or move the focus to that value.
    void LoadValues(int ASelectId);
    bool SelectValue(int AId);
    int SelectedValueId() const;
    bool UpdateFromCatalog();
    bool AddValue();
    bool EditSelectedValue();
    bool DeleteSelectedValue();

    bool CanEdit() const { return FCanEdit; }
    TIndicatorGroup Group() const { return FGroup; }
    // Refers to the live list, which each load empties and refills. Copy a value before calling
    // anything that reloads.
    const TIndicatorValues& Values() const { return FValues; }
    TIndicatorConfirmFunc& Confirm() { return FConfirm; }
    // A replacement must return true only after the value is saved, because the window then
    // reloads and reports success.
    TIndicatorEditFunc& Editor() { return FEditor; }
    QString LegalText() const;
    QString CalculationText() const;
    void SetStatus(const QString& AText, bool AIsError);
    void ApplyTheme() override;

    QTreeWidget* tvGroups = nullptr;
    TDateEdit* edDate = nullptr;
    QPushButton* btnUpdate = nullptr;
    QPushButton* btnAdd = nullptr;
    QPushButton* btnEdit = nullptr;
    QPushButton* btnDelete = nullptr;
    TGridTableView* tvValues = nullptr;
    TLayoutGroup* grpValues = nullptr;
    QLabel* lblLegalBasis = nullptr;
    QLabel* lblRequirements = nullptr;
    QLabel* lblCalculation = nullptr;
    QPushButton* btnClose = nullptr;

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    bool SelectedValue(TIndicatorValue& AValue) const;
    void RefreshTexts();
    void UpdateButtons();
    bool RunEditor(TIndicatorValue& AValue);

    // Null until Initialize, and possibly after it; methods that need the service test for that.
    TIndicatorService* FService = nullptr;
    bool FCanEdit = false;
    TIndicatorGroup FGroup = TIndicatorGroup::igMileageRates;
    TIndicatorValues FValues;
    bool FStatusIsError = false;
    // True while code sets the tree or the date. The signal handlers then do nothing, so whoever
    // raises it has to lower it and do the load.
    bool FLoading = false;
    TIndicatorConfirmFunc FConfirm;
    TIndicatorEditFunc FEditor;
    TAppGridSearch* FGridSearch = nullptr;
};

class TfrmIndicatorValue : public TAppCodeForm {
    Q_OBJECT
public:
    explicit TfrmIndicatorValue(QWidget* AOwner = nullptr);
    ~TfrmIndicatorValue() override;

    static bool Execute(TIndicatorService* AService, TIndicatorGroup AGroup, TIndicatorValue& AValue);
    // Takes a decimal comma or point. On failure AValue is reset, not left unchanged.
    static bool TryParseValue(const QString& AText, Currency& AValue);

    void Initialize(TIndicatorService* AService, TIndicatorGroup AGroup, const TIndicatorValue& AValue);
    void SetData(const QString& ACode, TDateTime AValidFrom, const QString& AValueText, const QString& ALegalAct);
    bool Save();

    const TIndicatorDefinitions& Definitions() const { return FDefinitions; }
    // Holds the value passed in until Save succeeds, and the saved one from then on.
    const TIndicatorValue& Value() const { return FValue; }
    QString SelectedCode() const;
    void SetStatus(const QString& AText, bool AIsError);
    void ApplyTheme() override;
    QWidget* InitialFocus() override;

    TFilterComboBox* cbIndicator = nullptr;
    TDateEdit* edValidFrom = nullptr;
    QLineEdit* edValue = nullptr;
    QLabel* lblUnit = nullptr;
    QLineEdit* edLegalAct = nullptr;
    QLabel* lblLegalBasis = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    void RefreshLabels();

    TIndicatorService* FService = nullptr;
    TIndicatorGroup FGroup = TIndicatorGroup::igMileageRates;
    // Kept in the same order as the combo entries, because the chosen index is used directly on
    // this list.
    TIndicatorDefinitions FDefinitions;
    TIndicatorValue FValue;
    bool FStatusIsError = false;
};
