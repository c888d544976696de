/*
 * Declares the accrual editor and the dialog for one line of its schedule. Both are normally run
 * through their static Execute, which shows the form modally and hands the result back only on OK.
 * The editor keeps a working copy of the accrual beside its widgets, passes that copy to the line
 * dialog, and gives the repository a record read from the widgets. The accessors expose the
 * widgets and the state, so the forms can also be driven without the modal loop.
 */
#pragma once
// The editor of one accrual with its schedule, generated while the header is typed or kept by hand, and
// the dialog of one schedule line. Booked lines stay as they are; the store checks everything at the save.

#include "db/uCompany.h"
#include "ledger/closing/uKrAccrualRepository.h"
#include "ui/uAppCodeForm.h"

#include <functional>

class QLineEdit;
class QPushButton;
class TDateEdit;
class TFilterComboBox;
class TNumberEdit;

using TKrAccrualLineFunc = std::function<bool(TKrAccrualLine&, const TKrAccrual&)>;

// Edits a copy of one line within the period of its accrual. The line and the accrual are both
// copied, so nothing outside changes while the dialog is open.
class TfrmKrAccrualLine : public TAppCodeForm {
    Q_OBJECT
public:
    TfrmKrAccrualLine(QWidget* AOwner, const TKrAccrualLine& ALine, const TKrAccrual& AAccrual);
    static bool Execute(TKrAccrualLine& ALine, const TKrAccrual& AAccrual);
    // Checks the entry and moves it into Line; until it returns true, Line holds the values the
    // dialog was opened with.
    bool Accept();

    const TKrAccrualLine& Line() const { return FLine; }
    TDateEdit* DateEdit() const { return FDate; }
    TNumberEdit* AmountEdit() const { return FAmount; }
    QWidget* InitialFocus() override;

private:
    TKrAccrualLine FLine;
    // Read for the caption, the period and the amount only.
    TKrAccrual FAccrual;
    TDateEdit* FDate = nullptr;
    TNumberEdit* FAmount = nullptr;
};

// The line actions return false when the right, the manual method or a selected unbooked line is
// lacking, and when the line dialog is cancelled.
class TfrmKrAccrual : public TAppCodeForm {
    Q_OBJECT
public:
    TfrmKrAccrual(QWidget* AOwner, TKrAccrualRepository* ARepository, const TCompany& ACompany, const TKrAccrualAccess& AAccess,
                  const TKrAccrual& AAccrual);
    static bool Execute(TKrAccrualRepository* ARepository, const TCompany& ACompany, const TKrAccrualAccess& AAccess,
                        TKrAccrual& AAccrual);

    // The accrual as the widgets show it now; FAccrual itself is not changed.
    TKrAccrual ReadAccrual() const;
    void Recalculate();
    // The index into the working record's lines, or -1.
    int SelectedLine() const;
    bool AddLine();
    bool EditLine();
    bool DeleteLine();
    bool SaveAccrual();

    const TKrAccrual& Accrual() const { return FAccrual; }
    bool CanEdit() const { return FCanEdit; }
    bool Posted() const { return FPosted; }
    TFilterComboBox* KindCombo() const { return FKindCombo; }
    QLineEdit* NameEdit() const { return FNameEdit; }
    QLineEdit* SourceEdit() const { return FSourceEdit; }
    TDateEdit* SourceDateEdit() const { return FSourceDateEdit; }
    TFilterComboBox* AccrualCombo() const { return FAccrualCombo; }
    TFilterComboBox* LongTermCombo() const { return FLongTermCombo; }
    TFilterComboBox* CounterCombo() const { return FCounterCombo; }
    TNumberEdit* AmountEdit() const { return FAmountEdit; }
    TDateEdit* DateFromEdit() const { return FDateFromEdit; }
    TDateEdit* DateToEdit() const { return FDateToEdit; }
    TFilterComboBox* MethodCombo() const { return FMethodCombo; }
    TFilterComboBox* TaxModeCombo() const { return FTaxModeCombo; }
    TDateEdit* TaxDateEdit() const { return FTaxDateEdit; }
    TGridTableView* View() const { return FView; }
    QLabel* ScheduleSummary() const { return FScheduleSummary; }
    QPushButton* SaveButton() const { return FSaveButton; }
    QPushButton* RecalcButton() const { return FRecalcButton; }
    QPushButton* AddLineButton() const { return FAddLineButton; }
    QPushButton* EditLineButton() const { return FEditLineButton; }
    QPushButton* DeleteLineButton() const { return FDeleteLineButton; }
    // Returned by reference so that the line dialog can be replaced; the function must return true
    // for the line to be taken.
    TKrAccrualLineFunc& LineFunc() { return FLineFunc; }

private:
    void LoadAccounts(TDateTime ADay);
    void FillAccountCombo(TFilterComboBox* ACombo, const QString& ANumber, bool AEmptyAllowed);
    void FillControls();
    void ShowSchedule();
    void UpdateControls();
    void KindChanged();
    // The line changed, added or removed: renumbered and shown.
    void LinesChanged();

    // Not owned: the form does not delete it, so it has to outlive the form.
    TKrAccrualRepository* FRepository;
    TCompany FCompany;
    TKrAccrualAccess FAccess;
    // Set once at construction: the right to edit for a stored accrual, the right to add for a new
    // one.
    bool FCanEdit;
    // True while FillControls sets the widgets; the change handlers then do nothing.
    bool FLoading = false;
    // The working copy. It may lag behind the widgets, so code that needs the current entry calls
    // ReadAccrual.
    TKrAccrual FAccrual;
    // True when at least one line is booked, which locks the main header fields and stops
    // Recalculate.
    bool FPosted = false;
    // The accounts offered in the three account combos, loaded once by the constructor.
    TKrAccounts FAccounts;
    TFilterComboBox* FKindCombo = nullptr;
    QLineEdit* FNameEdit = nullptr;
    QLineEdit* FSourceEdit = nullptr;
    TDateEdit* FSourceDateEdit = nullptr;
    TFilterComboBox* FAccrualCombo = nullptr;
    TFilterComboBox* FLongTermCombo = nullptr;
    TFilterComboBox* FCounterCombo = nullptr;
    TNumberEdit* FAmountEdit = nullptr;
    TDateEdit* FDateFromEdit = nullptr;
    TDateEdit* FDateToEdit = nullptr;
    TFilterComboBox* FMethodCombo = nullptr;
    TFilterComboBox* FTaxModeCombo = nullptr;
    TDateEdit* FTaxDateEdit = nullptr;
    TGridTableView* FView = nullptr;
    QLabel* FScheduleSummary = nullptr;
    QPushButton* FRecalcButton = nullptr;
    QPushButton* FAddLineButton = nullptr;
    QPushButton* FEditLineButton = nullptr;
    QPushButton* FDeleteLineButton = nullptr;
    QPushButton* FSaveButton = nullptr;
    TKrAccrualLineFunc FLineFunc;
};

// A date editor's day, 0 when empty; 0 clears the editor.
TDateTime KrAccrualEditDate(const TDateEdit* AEdit);
void KrAccrualSetEditDate(TDateEdit* AEdit, TDateTime ADate);
