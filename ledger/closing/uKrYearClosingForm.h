/*
 * Declares the main year-closing form and the small dialogs it needs. The main form keeps the
 * repository, its own copies of the company and the access rights, and the status and history it
 * shows. Its actions are public methods that return bool, so they can be run from code as well as
 * from the buttons. What has to be asked of the user goes through std::function members, which
 * hand back a note, a tax amount, a reason or a yes or no, and whose references let a caller put
 * in another function.
 */
#pragma once
// The year-closing checklist of a fiscal year: the eleven steps with their state, carrying out and undoing
// a step, closing and reopening the year, the next year's opening balance, the result distribution and
// the closing accounts, with the history of closing and reopening. Three small dialogs collect the note
// of a confirmed step, the year's income tax and the reason for reopening. Every rule is the store's.

#include "db/uCompany.h"
#include "ledger/closing/uKrYearClosingRepository.h"
#include "ledger/windows/uKrYearHistoryForm.h"
#include "ui/uAppReasonForm.h"

#include <functional>

class QPlainTextEdit;
class QPushButton;
class TAppGridSearch;
class TFilterComboBox;
class TNumberEdit;

using TKrClosingNoteFunc = std::function<bool(const TKrClosingStepState&, QString&)>;
using TKrIncomeTaxFunc = std::function<bool(Currency&)>;
using TKrClosingConfirmFunc = std::function<bool(const QString&)>;
using TKrClosingReasonFunc = std::function<QString()>;
using TKrClosingDistributionFunc = std::function<bool(qint32)>;
using TKrClosingSettingsFunc = std::function<bool()>;

// Execute hands the text back through ANote and reports by its bool, so a caller has to test the
// result before relying on ANote.
class TfrmKrClosingNote : public TAppCodeForm {
    Q_OBJECT
public:
    TfrmKrClosingNote(QWidget* AOwner, const TKrClosingStepState& AState, const QString& ASubtitle);
    static bool Execute(const TKrClosingStepState& AState, const QString& ASubtitle, QString& ANote);
    QString Note() const;
    QPlainTextEdit* NoteMemo() const { return FNote; }
    QWidget* InitialFocus() override;

private:
    QPlainTextEdit* FNote = nullptr;
};

// In Execute the amount travels both ways: AAmount is a reference there but a plain value in the
// constructor, so it has to hold a starting amount before the call. ABooked is input only.
class TfrmKrIncomeTax : public TAppCodeForm {
    Q_OBJECT
public:
    TfrmKrIncomeTax(QWidget* AOwner, TKrYearClosingRepository* ARepository, const TKrYear& AYear, Currency ABooked,
                    Currency AAmount, const QString& ASubtitle);
    static bool Execute(TKrYearClosingRepository* ARepository, const TKrYear& AYear, Currency ABooked, Currency& AAmount,
                        const QString& ASubtitle);
    Currency Amount() const;
    bool LoadFromSource();
    bool Accept();
    TNumberEdit* AmountEdit() const { return FAmount; }
    QPushButton* SourceButton() const { return FSourceButton; }
    QWidget* InitialFocus() override;

private:
    // Neither this pointer nor FYearId has an initializer, so the constructor must set both before
    // anything reads them.
    TKrYearClosingRepository* FRepository;
    qint32 FYearId;
    TNumberEdit* FAmount = nullptr;
    QPushButton* FSourceButton = nullptr;
};

// Adds only a constructor to the reason form. The year is not stored, so whatever the dialog needs
// from it has to be used during construction.
class TfrmKrYearReopen : public TAppReasonForm {
    Q_OBJECT
public:
    TfrmKrYearReopen(QWidget* AOwner, const TKrYear& AYear, const QString& ASubtitle);
};

class TfrmKrYearClosing : public TKrYearHistoryForm {
    Q_OBJECT
public:
    TfrmKrYearClosing(QWidget* AOwner, TKrYearClosingRepository* ARepository, const TCompany& ACompany,
                      const TKrClosingAccess& AAccess, qint32 AYearId);
    static void Execute(TKrYearClosingRepository* ARepository, const TCompany& ACompany, const TKrClosingAccess& AAccess,
                        qint32 AYearId);

    void SelectYear(qint32 AYearId);
    void LoadData();
    bool SelectStep(TKrClosingStep AStep);
    // The step comes back through AStep and the bool tells whether there is one, so AStep should
    // not be used after false.
    bool SelectedStep(TKrClosingStep& AStep) const;
    bool ExecuteStep();
    bool UndoStep();
    bool CloseYear();
    bool ReopenYear();
    bool OpeningBalance();
    bool DistributeResult();
    bool EditSettings();

    // Status and History return references to the form's own members, so their content changes
    // when the form loads again. Copy them to compare the state before and after an action.
    const TKrClosingStatus& Status() const { return FStatus; }
    const TKrYearHistories& History() const { return FHistory; }
    bool CanEdit() const { return FCanEdit; }
    QPushButton* ExecuteButton() const { return FExecuteButton; }
    QPushButton* UndoButton() const { return FUndoButton; }
    QPushButton* CloseYearButton() const { return FCloseYearButton; }
    QPushButton* ReopenButton() const { return FReopenButton; }
    QPushButton* OpeningButton() const { return FOpeningButton; }
    QPushButton* DistributionButton() const { return FDistributionButton; }
    QPushButton* SettingsButton() const { return FSettingsButton; }

    // These accessors return references to the stored functions, so a replacement takes effect
    // from the next call. Calling an empty std::function throws std::bad_function_call, so do not
    // assign an empty one.
    TKrClosingConfirmFunc& Confirm() { return FConfirm; }
    TKrClosingNoteFunc& NoteFunc() { return FNoteFunc; }
    TKrIncomeTaxFunc& TaxFunc() { return FTaxFunc; }
    TKrClosingReasonFunc& ReasonFunc() { return FReasonFunc; }
    TKrClosingDistributionFunc& DistributionFunc() { return FDistributionFunc; }
    TKrClosingSettingsFunc& SettingsFunc() { return FSettingsFunc; }

private:
    void UpdateButtons();
    // The store's refusal goes to the status line; false. Other exceptions pass on.
    bool RunStore(const std::function<void()>& AAction, const std::function<void()>& ABeforeError = {});

    TKrYearClosingRepository* FRepository;
    // The company and the access rights are held by value: a later change to the caller's objects
    // does not reach an open form.
    TCompany FCompany;
    TKrClosingAccess FAccess;
    // Has no default, so the constructor must set it before the buttons are updated.
    bool FCanEdit;
    TKrClosingStatus FStatus;
    TKrYearHistories FHistory;
    QPushButton* FExecuteButton = nullptr;
    QPushButton* FUndoButton = nullptr;
    QPushButton* FCloseYearButton = nullptr;
    QPushButton* FReopenButton = nullptr;
    QPushButton* FOpeningButton = nullptr;
    QPushButton* FDistributionButton = nullptr;
    QPushButton* FSettingsButton = nullptr;
    TKrClosingConfirmFunc FConfirm;
    TKrClosingNoteFunc FNoteFunc;
    TKrIncomeTaxFunc FTaxFunc;
    TKrClosingReasonFunc FReasonFunc;
    TKrClosingDistributionFunc FDistributionFunc;
    TKrClosingSettingsFunc FSettingsFunc;
};
