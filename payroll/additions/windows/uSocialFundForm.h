/*
 * Ties a window that keeps lists loaded from a fund repository to modal editors that change a
 * single record each. The window owns the repository and lends a raw pointer to it. An add or edit
 * goes through a replaceable std::function, which takes a record by reference and answers true
 * once it is saved; the window's loaders then bring its lists back in step with the store. A
 * dialog keeps its widgets as members, offers its current input as a fresh record through a const
 * Read method and stores it in DoSave. The grant dialog differs: one run may save several records,
 * so it also reports a count and the persons passed over.
 */
#pragma once
// The company social benefit fund: its window (the year with the write-off, transfers and balance, benefits paid
// on payroll lists, the rules, the previous program's exemption, income statements with their review, and the
// summary printout); the dialogs of a fund year, a fund entry, a benefit type with its income
// thresholds, an income statement, the exemption used in the previous program and a benefit granted to one
// person or a group; and the helpers the fund's window shares with them.

#include "db/uCompany.h"
#include "payroll/additions/uSocialFund.h"
#include "payroll/additions/windows/uAdditionsWindowLists.h"
#include "payroll/additions/windows/uPayrollCompanyForm.h"
#include "payroll/model/uCivilContract.h"
#include "payroll/model/uPayroll.h"
#include "ui/print/uPrintDocument.h"
#include "ui/uAppCodeForm.h"
#include "ui/uAppFormWidgets.h"
#include "ui/uAppRecordDialog.h"

#include <QStringList>
#include <functional>
#include <memory>

// Forward declarations are enough here because the repositories appear only as pointers,
// references and a std::unique_ptr; code that calls or deletes one needs the full class.
class TPayrollRepository;
class TSocialFundRepository;

// The library's year, month and number-editor routines under the names the fund's dialogs use.
inline Currency NumberEditAmount(const TNumberEdit* AEdit) { return CurrencyEditValue(AEdit); }
inline QStringList FundYearItems(TDateTime ADay) { return YearItems(ADay); }
inline QStringList MonthNameItems() { return MonthItems(); }
inline void SelectYearItem(QComboBox* ACombo, int AYear) { SelectComboYear(ACombo, AYear); }
// Two decimals under the regional settings: 12,50.
QString FteText(Currency AFte);

// The base template receives the dialog's own class and its record type, so a dialog is bound to
// one record type at compile time.
class TfrmSocialFundYear : public TAppRecordDialogOf<TfrmSocialFundYear, TSocialFundYear> {
    Q_OBJECT
public:
    // Raises EArgumentNilException without the repository (not owned).
    TfrmSocialFundYear(QWidget* AOwner, TSocialFundRepository* AFund, const TSocialFundYear& AYear, const QString& AUserName,
                       bool ACanEdit);

    // Returns a separate record by value, so one read before ApplyWriteOff or ApplyOpeningBalance
    // does not follow later changes; read again after them.
    TSocialFundYear ReadYear() const;
    // Takes no arguments and returns nothing: the effect is on the dialog itself, and ReadYear
    // must be called afterwards to get the outcome.
    void ApplyWriteOff();
    void ApplyOpeningBalance();

protected:
    // The editor functions further down promise that true means saved and that the record then
    // holds what the store gave back, so both must be in place before this returns true.
    bool DoSave() override;

private:
    // Borrowed, so the repository must outlive the dialog. Unlike the widgets below it has no
    // default value; the constructor has to set it or the pointer is indeterminate.
    TSocialFundRepository* FFund;
    QCheckBox* FCreates = nullptr;
    TNumberEdit* FBase = nullptr;
    TNumberEdit* FWriteOff = nullptr;
    TNumberEdit* FEmployees = nullptr;
    TNumberEdit* FIncrease = nullptr;
    TNumberEdit* FOpening = nullptr;
    QLabel* FInfo = nullptr;
};

class TfrmSocialFundEntry : public TAppRecordDialogOf<TfrmSocialFundEntry, TSocialFundEntry> {
    Q_OBJECT
public:
    TfrmSocialFundEntry(QWidget* AOwner, TSocialFundRepository* AFund, const TSocialFundEntry& AEntry, const QString& AUserName,
                        bool ACanEdit);

    TSocialFundEntry ReadEntry() const;

protected:
    bool DoSave() override;

private:
    TSocialFundRepository* FFund;
    TFilterComboBox* FKind = nullptr;
    TDateEdit* FDate = nullptr;
    TNumberEdit* FAmount = nullptr;
    QLineEdit* FDescription = nullptr;
};

class TfrmSocialBenefitType : public TAppRecordDialogOf<TfrmSocialBenefitType, TSocialBenefitType> {
    Q_OBJECT
public:
    TfrmSocialBenefitType(QWidget* AOwner, TSocialFundRepository* AFund, const TSocialBenefitType& AType, const QString& AUserName,
                          bool ACanEdit);

    // A threshold of the same upper bound is replaced; the list stays sorted.
    bool AddThreshold(Currency AIncomeTo, Currency AAmount);
    // AIndex is a position and not an identity. After row 0 of three is deleted, the former row 1
    // answers to 0, so an index kept from before a change must not be reused.
    void DeleteThreshold(int AIndex);
    // The thresholds and the grid are separate members, so a change to the list becomes visible
    // only once the grid has been refreshed.
    void ShowThresholds();
    TSocialBenefitType ReadType() const;

    // Gives the dialog's live list and not a copy: later AddThreshold and DeleteThreshold calls
    // show through it, and it ends with the dialog.
    const TSocialBenefitThresholds& Thresholds() const { return FThresholds; }

protected:
    bool DoSave() override;

private:
    TSocialFundRepository* FFund;
    // Holds at most one threshold per upper bound. With 2000 giving 500 and 4000 giving 300,
    // adding 2000 with 600 leaves two rows, the 2000 one now giving 600; adding 3000 with 400 puts
    // a third row between them.
    TSocialBenefitThresholds FThresholds;
    QLineEdit* FName = nullptr;
    TFilterComboBox* FForm = nullptr;
    TFilterComboBox* FNoStatement = nullptr;
    QCheckBox* FActive = nullptr;
    TNumberEdit* FIncomeTo = nullptr;
    TNumberEdit* FAmount = nullptr;
    QPushButton* FAddButton = nullptr;
    QPushButton* FDeleteButton = nullptr;
    TGridTableView* FView = nullptr;
};

class TfrmSocialIncomeStatement : public TAppRecordDialogOf<TfrmSocialIncomeStatement, TSocialIncomeStatement> {
    Q_OBJECT
public:
    TfrmSocialIncomeStatement(QWidget* AOwner, TSocialFundRepository* AFund, const TSocialIncomeStatement& AStatement,
                              const QString& AUserName, bool ACanEdit);

    TSocialIncomeStatement ReadStatement() const;

    const TContractPersons& Persons() const { return FPersons; }
    TFilterComboBox* PersonCombo() const { return FPerson; }

protected:
    bool DoSave() override;

private:
    TSocialFundRepository* FFund;
    TContractPersons FPersons;
    TFilterComboBox* FPerson = nullptr;
    TFilterComboBox* FYear = nullptr;
    TDateEdit* FFiledOn = nullptr;
    TNumberEdit* FIncome = nullptr;
    TNumberEdit* FFamily = nullptr;
};

class TfrmSocialPreviousExemption : public TAppRecordDialogOf<TfrmSocialPreviousExemption, TSocialPreviousExemption> {
    Q_OBJECT
public:
    TfrmSocialPreviousExemption(QWidget* AOwner, TSocialFundRepository* AFund, const TSocialPreviousExemption& AExemption,
                                const QString& AUserName, bool ACanEdit);

    TSocialPreviousExemption ReadExemption() const;
    void UpdateInfo();

    const TContractPersons& Persons() const { return FPersons; }
    TFilterComboBox* PersonCombo() const { return FPerson; }

protected:
    bool DoSave() override;

private:
    TSocialFundRepository* FFund;
    // Starts true so that it is already set when the constructor body fills the editors, whose
    // change signals may fire just as they do for the user. It has to become false once filling is
    // done.
    bool FLoading = true;
    TContractPersons FPersons;
    TFilterComboBox* FPerson = nullptr;
    TFilterComboBox* FYear = nullptr;
    TNumberEdit* FAmount = nullptr;
    QLabel* FInfo = nullptr;
};

class TfrmSocialBenefitGrant : public TAppRecordDialogOf<TfrmSocialBenefitGrant, TSocialBenefitGrant> {
    Q_OBJECT
public:
    // AGroup: one benefit for several persons employed in the pay month; an amount of 0 then takes each
    // person's threshold.
    TfrmSocialBenefitGrant(QWidget* AOwner, TSocialFundRepository* AFund, const TCompany& ACompany, const TSocialBenefitGrant& AGrant,
                           const QString& AUserName, bool ACanEdit, bool AGroup);
    // Hands back also the persons a group passed over, hence an Execute of its own.
    static bool Execute(TSocialFundRepository* AFund, const TCompany& ACompany, TSocialBenefitGrant& AGrant, const QString& AUserName,
                        bool ACanEdit, bool AGroup, QStringList& ASkipped);

    TSocialBenefitGrant ReadGrant() const;
    // AIndex is a position in Persons(), not a person's id; SelectedPersonIds gives the matching
    // ids.
    void SetSelected(int AIndex, bool ASelected);
    QList<qint32> SelectedPersonIds() const;

    const TContractPersons& Persons() const { return FPersons; }
    int SavedCount() const { return FSavedCount; }
    const QStringList& Skipped() const { return FSkipped; }
    TFilterComboBox* PersonCombo() const { return FPerson; }

protected:
    bool DoSave() override;

private:
    // The answer comes in two parts: test the result before using AType, since false means that no
    // type was delivered.
    bool SelectedType(TSocialBenefitType& AType) const;
    qint32 SelectedPersonId() const;
    int PayYear() const;
    void LoadPayrolls();
    // The group's persons are those employed in the pay month, so a list loaded for one month
    // cannot serve another: someone who left on 31 March belongs to March but not to April.
    void LoadGroupPersons();
    void ApplySuggestedAmount();
    void UpdatePreview();
    void TypeChanged();
    void PersonChanged();
    void PayMonthChanged();
    void AmountChanged();
    void ValueChanged();
    void ToggleFocused();
    void SelectAll();
    void SelectNone();

    TSocialFundRepository* FFund;
    // Held by value, so the caller's TCompany may go away while the dialog is open; the
    // repository, held by pointer, may not.
    TCompany FCompany;
    bool FGroup = false;
    bool FLoading = true;
    bool FAutoAmount = false;
    TSocialBenefitTypes FTypes;
    TContractPersons FPersons;
    // Runs parallel to FPersons and must be resized and reset together with it. With ids 7, 9 and
    // 12 and flags true, false, true, the selected ids are 7 and 12.
    QList<bool> FSelected;
    TPayrolls FPayrolls;
    // A group saves several grants while the dialog's record describes one, so the number saved
    // and the persons passed over are kept apart from that record.
    int FSavedCount = 0;
    QStringList FSkipped;
    TFilterComboBox* FType = nullptr;
    TFilterComboBox* FPerson = nullptr;
    TFilterComboBox* FForm = nullptr;
    // For a group, 0 is a real choice and not a missing entry: two persons whose thresholds give
    // 500 and 300 are granted just those amounts. A check that refuses 0 must leave group mode
    // out.
    TNumberEdit* FAmount = nullptr;
    TDateEdit* FGrantDate = nullptr;
    TFilterComboBox* FPayYear = nullptr;
    TFilterComboBox* FPayMonth = nullptr;
    TFilterComboBox* FPayroll = nullptr;
    QLabel* FPreview = nullptr;
    TGridTableView* FView = nullptr;
};

// True when the record was saved; it then holds what the store gave back.
using TSocialFundYearEditorFunc = std::function<bool(TSocialFundYear&)>;
using TSocialFundEntryEditorFunc = std::function<bool(TSocialFundEntry&)>;
using TSocialBenefitTypeEditorFunc = std::function<bool(TSocialBenefitType&)>;
using TSocialPreviousExemptionEditorFunc = std::function<bool(TSocialPreviousExemption&)>;
using TSocialIncomeStatementEditorFunc = std::function<bool(TSocialIncomeStatement&)>;
// AGroup: one benefit for several persons; ASkipped the persons a group passed over.
using TSocialBenefitGrantEditorFunc = std::function<bool(TSocialBenefitGrant&, bool AGroup, QStringList& ASkipped)>;
using TSocialFundDocumentProc = std::function<void(const TPrintDocument&)>;

class TfrmSocialFund : public TPayrollCompanyForm {
    Q_OBJECT
public:
    // AToday 0: the current date. Raises EArgumentNilException without the repository (not owned).
    TfrmSocialFund(QWidget* AOwner, TPayrollRepository* ARepository, const TCompany& ACompany, const TPayrollAccess& AAccess,
                   TDateTime AToday = 0);
    // Deleting the object held by FFund needs the complete repository class, so the body must
    // stand where that class is defined; the forward declaration above does not suffice.
    ~TfrmSocialFund() override;

    // The chosen year, or the year of the window's day when the combo holds no number.
    int Year() const;
    void LoadAll();
    void LoadFund();
    // Selection is passed as an id because a reload can move records: a grant at row 2 stands at
    // row 3 once another is listed ahead of it.
    void LoadGrants(qint32 ASelectId);
    void LoadTypes(qint32 ASelectId);
    void LoadPrevious(qint32 ASelectId);
    void LoadStatements(qint32 ASelectId);
    // Check the result before indexing Entries() with it; an empty list has no valid index. It
    // also goes stale when the list is reloaded.
    int SelectedEntryIndex() const;
    int SelectedGrantIndex() const;
    int SelectedTypeIndex() const;
    int SelectedPreviousIndex() const;
    int SelectedStatementIndex() const;
    bool EditYear();
    bool AddEntry();
    bool EditEntry();
    bool DeleteEntry();
    bool AddGrant(bool AGroup);
    bool EditGrant();
    bool DeleteGrant();
    bool AddType();
    bool EditType();
    bool DeleteType();
    bool AddPrevious();
    bool EditPrevious();
    bool DeletePrevious();
    bool AddStatement();
    bool EditStatement();
    bool DeleteStatement();
    // The statements deleted; 0 when none.
    int ReviewStatements();
    // Builds and returns the document without showing it; display is left to the ShowDocument
    // function, so the contents can be examined without opening anything.
    TPrintDocument Report() const;

    // Dereferences FFund without a check, so it relies on the constructor having created the
    // repository. The reference must not be kept beyond the window's life.
    TSocialFundRepository& Fund() const { return *FFund; }
    // This and the list accessors below return references to the window's own members, so a later
    // load changes what a holder of the reference sees.
    const TSocialFundSummary& Summary() const { return FSummary; }
    const TSocialFundEntries& Entries() const { return FEntries; }
    const TSocialBenefitGrants& Grants() const { return FGrants; }
    const TSocialBenefitTypes& Types() const { return FTypes; }
    const TSocialPreviousExemptions& PreviousExemptions() const { return FPrevious; }
    TGridTableView* PreviousView() const { return FPreviousView; }
    const TSocialIncomeStatements& Statements() const { return FStatements; }
    bool CanViewStatements() const { return FCanViewStatements; }

    // Returns a changeable reference, so a caller can assign another function before calling
    // EditYear, for instance a lambda that fills the record and returns true with no dialog shown.
    // The accessors below work the same way.
    TSocialFundYearEditorFunc& YearEditor() { return FYearEditor; }
    TSocialFundEntryEditorFunc& EntryEditor() { return FEntryEditor; }
    TSocialBenefitTypeEditorFunc& TypeEditor() { return FTypeEditor; }
    TSocialPreviousExemptionEditorFunc& PreviousEditor() { return FPreviousEditor; }
    TSocialIncomeStatementEditorFunc& StatementEditor() { return FStatementEditor; }
    TSocialBenefitGrantEditorFunc& GrantEditor() { return FGrantEditor; }
    TContractConfirmFunc& Confirm() { return FConfirm; }
    TSocialFundDocumentProc& ShowDocument() { return FShowDocument; }

private:
    void BuildFundPage();
    void BuildGrantsPage();
    void BuildTypesPage();
    void BuildPreviousPage();
    void BuildStatementsPage();
    void UpdateButtons();
    QString BalanceWarning();
    void YearChanged();
    void PreviousSaved(const TSocialPreviousExemption& AExemption);

    // Sole owner of the repository. Dialogs hold only the raw pointer, so none of them may outlive
    // the window.
    std::unique_ptr<TSocialFundRepository> FFund;
    // The three rights to income statements start false, so access stays denied until the
    // constructor grants it. Viewing, editing and deleting are kept apart: one does not imply
    // another.
    bool FCanViewStatements = false;
    bool FCanEditStatements = false;
    bool FCanDeleteStatements = false;
    TFilterComboBox* FYear = nullptr;
    QLabel* FReminder = nullptr;
    TLayoutGroup* FTabs = nullptr;
    // A snapshot from the last load, as are the lists below; changes in the store do not reach it
    // until it is loaded again.
    TSocialFundSummary FSummary;
    QLabel* FFundSummary = nullptr;
    TSocialFundEntries FEntries;
    TGridTableView* FEntryView = nullptr;
    QPushButton* FYearButton = nullptr;
    QPushButton* FAddEntryButton = nullptr;
    QPushButton* FEditEntryButton = nullptr;
    QPushButton* FDeleteEntryButton = nullptr;
    TSocialBenefitGrants FGrants;
    TGridTableView* FGrantView = nullptr;
    TAppGridSearch* FGridSearch = nullptr;
    QPushButton* FGrantButton = nullptr;
    QPushButton* FGroupButton = nullptr;
    QPushButton* FEditGrantButton = nullptr;
    QPushButton* FDeleteGrantButton = nullptr;
    QLabel* FGrantSummary = nullptr;
    TSocialBenefitTypes FTypes;
    TGridTableView* FTypeView = nullptr;
    QPushButton* FAddTypeButton = nullptr;
    QPushButton* FEditTypeButton = nullptr;
    QPushButton* FDeleteTypeButton = nullptr;
    TLayoutGroup* FPreviousTab = nullptr;
    TSocialPreviousExemptions FPrevious;
    TGridTableView* FPreviousView = nullptr;
    TAppGridSearch* FPreviousSearch = nullptr;
    QPushButton* FAddPreviousButton = nullptr;
    QPushButton* FEditPreviousButton = nullptr;
    QPushButton* FDeletePreviousButton = nullptr;
    QLabel* FPreviousSummary = nullptr;
    // Null until BuildStatementsPage has run, like the statement widgets below, so code that may
    // run earlier has to test them.
    TLayoutGroup* FStatementsTab = nullptr;
    TSocialIncomeStatements FStatements;
    TGridTableView* FStatementView = nullptr;
    TAppGridSearch* FStatementSearch = nullptr;
    QPushButton* FAddStatementButton = nullptr;
    QPushButton* FEditStatementButton = nullptr;
    QPushButton* FDeleteStatementButton = nullptr;
    QPushButton* FReviewButton = nullptr;
    QLabel* FStatementSummary = nullptr;
    // A std::function starts empty, and calling an empty one throws std::bad_function_call, so
    // this and the functions below need a value before the actions that use them.
    TSocialFundYearEditorFunc FYearEditor;
    TSocialFundEntryEditorFunc FEntryEditor;
    TSocialBenefitTypeEditorFunc FTypeEditor;
    TSocialPreviousExemptionEditorFunc FPreviousEditor;
    TSocialIncomeStatementEditorFunc FStatementEditor;
    TSocialBenefitGrantEditorFunc FGrantEditor;
    TContractConfirmFunc FConfirm;
    TSocialFundDocumentProc FShowDocument;
};
