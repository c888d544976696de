/*
 * Holds one loaded statement as value members and shows it in tabbed grids, fields and labels,
 * with a connected group of actions that change it. An editing action checks CanEditDraft, may ask
 * a replaceable callback for input or consent, and then hands its store call to RunAction. Inside
 * that call FXml is cleared after the write, because XML built earlier no longer matches the
 * changed data. Text, memo and choice fields live in parallel lists of keys and controls, which
 * ShowTexts fills from FTexts and CollectTexts reads back. The same pairing links ShowOptions and
 * ChosenOptions for the extra parts.
 */
#pragma once
// The financial statement window: one fiscal year's statement calculated from the books with its parts and
// checks, the corrections and comparative figures of positions, the unit data, accounting policies and
// additional information, the e-statement XML with its schema check, the printout and the states draft -
// prepared - approved - filed. Every change goes through the statement store, which checks the rights.

#include "db/uCompany.h"
#include "ledger/core/uKrAccess.h"
#include "ledger/statements/uKrStatementRepository.h"
#include "refdata/schemas/uFormVersions.h"
#include "ui/print/uPrintDocument.h"
#include "ui/uAppCodeForm.h"

#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class TAppGridSearch;
class TDateEdit;
class TFilterComboBox;
class TKrStatementValidator;

using TKrStatementAmountEditorFunc =
    std::function<bool(const TKrStatementLine& ALine, TKrStatementAmount& AAmount, bool AReadOnly)>;
using TKrStatementNoteEditorFunc = std::function<bool(TKrStatementNote& ANote)>;
// The chosen path; empty when cancelled.
using TKrStatementFileFunc =
    std::function<QString(bool ASave, const QString& ATitle, const QString& AFilter, const QString& AFileName)>;
using TKrStatementConfirmFunc = std::function<bool(const QString& AText)>;
using TKrStatementPrintProc = std::function<void(const TPrintDocument& ADocument)>;
using TKrStatementDefinitionsProc = std::function<void(TKrStatementStructure AStructure, TKrStatementPart APart)>;
using TKrStatementTodayFunc = std::function<TDateTime()>;

// The store is a borrowed pointer and must outlive the window. The company and the access rights
// are held by value, so a change made to them elsewhere does not show here until they are assigned
// again, as ReadAgain does for the company.
class TfrmKrStatement : public TAppCodeForm {
    Q_OBJECT
public:
    // 64 * 1024 * 1024 gives 67,108,864 bytes. ImportComparative passes it to the file reader and
    // compares the file size with it to choose the message. That message spells out 64 MB as text,
    // so the two must be changed together.
    static constexpr qint64 MaxImportBytes = qint64(64) * 1024 * 1024;

    // Raises EArgumentNilException without the store (not owned).
    TfrmKrStatement(QWidget* AOwner, TKrStatementRepository* AStatements, const TCompany& ACompany,
                    const TKrAccess& AAccess, qint32 AYearId);
    // Declared here and defined where TKrStatementValidator is a complete type: the unique_ptr
    // member cannot destroy a type that is only forward declared.
    ~TfrmKrStatement() override;
    static void Execute(TKrStatementRepository* AStatements, const TCompany& ACompany, const TKrAccess& AAccess,
                        qint32 AYearId);

    // ReadAgain calls this with 0 and puts unsaved fields back afterwards, so anything that must
    // survive a load has to be collected before the call.
    void LoadData(qint32 AYearId);
    // The year's statement read again with the company card as stored now (postings and saves made in other
    // windows meanwhile); unit data typed and not saved stay as typed.
    void ReadAgain();
    bool SelectYear(qint32 AYearId);
    void Recalculate();
    // The result is an index into LinesOf for the same part. Callers must test for a negative
    // value, which means that no position is selected.
    int SelectedLine(TKrStatementPart APart) const;
    // Finds the position by its element name instead of its index, so a selection can be put back
    // after the lines have been rebuilt.
    bool SelectLine(TKrStatementPart APart, const QString& AElement);

    // Amounts, extra parts and comparatives.
    bool EditAmount(TKrStatementPart APart);
    // The choice of extra parts is stored as statement texts, through the same store call that
    // SaveTexts uses for the unit data.
    bool SaveOptions();
    bool RefreshSettings();
    bool ShowDefinitions();
    bool ImportComparative();
    bool ClearPrevious();
    // Unit data, policies and notes.
    QLineEdit* TextEdit(const QString& AKey) const;
    QPlainTextEdit* MemoEdit(const QString& AKey) const;
    TFilterComboBox* ChoiceCombo(const QString& AKey) const;
    // Returns what the fields show now, trimmed, whether saved or not. Choices come back as the
    // codes "1" and "2", not as combo indexes.
    TKrStatementTexts CollectTexts() const;
    bool SaveTexts();
    int SelectedNote() const;
    bool AddNote();
    bool EditNote();
    bool DeleteNote();
    // Needs a selected note that has a file, but no draft: an attachment can be saved to disk in
    // whatever state the statement is.
    bool SaveNoteFile();
    // XML, printout and states.
    bool CreateXml();
    TFormVersionCheck FormCheck() const;
    bool SaveXml();
    bool Print();
    bool Prepare();
    bool Approve();
    bool MarkFiled();
    bool Reopen();
    QString XmlFileName() const;

    // Replaceable operations.
    TKrStatementAmountEditorFunc& AmountEditor() { return FAmountEditor; }
    // These accessors return references to the stored functions, so an operation is replaced by
    // assigning to the result. With the note editor, amount editor, confirmation or definitions
    // function left empty, the action that needs it returns false and changes nothing.
    TKrStatementNoteEditorFunc& NoteEditor() { return FNoteEditor; }
    TKrStatementFileFunc& FileFunc() { return FFileFunc; }
    TKrStatementConfirmFunc& Confirm() { return FConfirm; }
    TKrStatementPrintProc& PrintProc() { return FPrintProc; }
    TKrStatementDefinitionsProc& DefinitionsProc() { return FDefinitionsProc; }
    TKrStatementTodayFunc& Today() { return FToday; }

    TKrStatementRepository* Statements() const { return FStatements; }
    const TKrYears& Years() const { return FYears; }
    const TKrStatement& Statement() const { return FStatement; }
    const TKrStatementResult& Calculation() const { return FCalculation; }
    const TKrStatementTexts& Texts() const { return FTexts; }
    const TKrStatementNotes& Notes() const { return FNotes; }
    const QString& Xml() const { return FXml; }
    const QString& XmlError() const { return FXmlError; }
    bool CanChange() const { return FCanChange; }
    TFilterComboBox* YearCombo() const { return FYearCombo; }
    QTabWidget* Tabs() const;
    TLayoutGroup* IssuesTab() const { return FIssuesTab; }
    TAppGridSearch* Search() const { return FSearch; }
    QLabel* SummaryLabel() const { return FSummary; }
    TGridTableView* BalanceView() const { return FBalanceView; }
    TGridTableView* IncomeView() const { return FIncomeView; }
    TGridTableView* IssuesView() const { return FIssuesView; }
    TGridTableView* NotesView() const { return FNotesView; }
    QLabel* PreviousLabel() const { return FPreviousLabel; }
    QLabel* StateLabel() const { return FStateLabel; }
    QLabel* XmlLabel() const { return FXmlLabel; }
    TDateEdit* PreparedEdit() const { return FPreparedEdit; }
    TDateEdit* ApprovedEdit() const { return FApprovedEdit; }
    TDateEdit* FiledEdit() const { return FFiledEdit; }
    QLineEdit* FilingNotesEdit() const { return FFilingNotesEdit; }
    QPushButton* BalanceEditButton() const { return FBalanceEditButton; }
    TLayoutGroup* CashFlowTab() const { return FCashFlowTab; }
    TLayoutGroup* EquityTab() const { return FEquityTab; }
    TLayoutGroup* TaxTab() const { return FTaxTab; }
    TGridTableView* CashFlowView() const { return FCashFlowView; }
    TGridTableView* EquityView() const { return FEquityView; }
    TGridTableView* TaxView() const { return FTaxView; }
    TFilterComboBox* CashFlowCombo() const { return FCashFlowCombo; }
    TFilterComboBox* EquityCombo() const { return FEquityCombo; }
    TFilterComboBox* TaxCombo() const { return FTaxCombo; }
    QPushButton* CashFlowEditButton() const { return FCashFlowEditButton; }
    QLabel* CashFlowLabel() const { return FCashFlowLabel; }
    QLabel* EquityLabel() const { return FEquityLabel; }
    QLabel* TaxLabel() const { return FTaxLabel; }
    QPushButton* SaveDataButton() const { return FSaveDataButton; }
    QPushButton* AddNoteButton() const { return FAddNoteButton; }
    QPushButton* CreateXmlButton() const { return FCreateXmlButton; }
    QPushButton* SaveXmlButton() const { return FSaveXmlButton; }
    QPushButton* ImportButton() const { return FImportButton; }
    QPushButton* PrepareButton() const { return FPrepareButton; }
    QPushButton* ApproveButton() const { return FApproveButton; }
    QPushButton* FiledButton() const { return FFiledButton; }
    QPushButton* ReopenButton() const { return FReopenButton; }

protected:
    QWidget* InitialFocus() override;
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    QString CurrentUser() const { return FAccess.UserName; }
    bool CanView() const { return FAccess.CanViewStatements(); }
    // The gate for changes: the user may change data, a stored statement is loaded (Id is not 0)
    // and it is still a draft. EditAmount and EditNote also use it to let an editor open for
    // reading while refusing the save.
    bool CanEditDraft() const { return FCanChange && FStatement.Id != 0 && FStatement.IsDraft(); }
    TKrStatementValidator& Validator();
    int SelectedYearIndex() const;
    // ImportComparative takes a year with Id 0 as no year chosen and then skips its period check.
    TKrYear ChosenYear() const;
    TGridTableView* AddPositionGrid(TLayoutGroup* AParent);
    TGridTableView* ViewOfPart(TKrStatementPart APart) const;
    bool PartOfView(const TGridTableView* AView, TKrStatementPart& APart) const;
    TKrStatementLines LinesOf(TKrStatementPart APart) const;
    void FillLines(TGridTableView* AView, const TKrStatementLines& ALines);
    void ShowIssues();
    void ShowSummary();
    void UpdateControls();
    // Callers must stop when this returns false, since the change cannot be counted on. An empty
    // ASuccess is for callers that compose their own status text afterwards, as ImportComparative
    // does.
    bool RunAction(const std::function<void()>& AAction, const QString& ASuccess);
    void ClearView();

    // The four reference parameters are outputs, set to the controls created for the tab. APart is
    // a function rather than a value because the part is asked for at each click.
    TLayoutGroup* AddExtraPartTab(TLayoutGroup* ATabs, const QString& ACaption, const QString& AChoiceCaption,
                                  const QStringList& AItems, TFilterComboBox*& ACombo, QPushButton*& AButton,
                                  QLabel*& ALabel, TGridTableView*& AView, const std::function<TKrStatementPart()>& APart);
    void ShowExtras();
    void ShowOptions();
    // Reads the combos that ShowOptions sets. Both methods hold the same index mapping, so a new
    // or reordered combo item must be changed in both.
    TKrStatementOptions ChosenOptions() const;

    void BuildDataTabs(TLayoutGroup* ATabs);
    QLineEdit* AddTextField(TLayoutGroup* AParent, const QString& AKey, const QString& ACaption, int AMaxLength, int AWidth);
    QPlainTextEdit* AddMemoField(TLayoutGroup* AParent, const QString& AKey, const QString& ACaption);
    // ADefault is a combo index, shown when the stored text is neither "1" nor "2". The items must
    // come in the order of those codes.
    TFilterComboBox* AddChoiceField(TLayoutGroup* AParent, const QString& AKey, const QString& ACaption,
                                    const QStringList& AItems, int ADefault);
    void ShowTexts();
    void ShowNotes();

    void BuildXmlTab(TLayoutGroup* ATabs);
    void ShowState();
    // Written whole or not at all, readable by the owner only; raises EStreamError.
    static void WritePrivateFile(const QString& APath, const QByteArray& AData);

    TKrStatementRepository* FStatements;
    TCompany FCompany;
    TKrAccess FAccess;
    bool FCanChange = false;
    TKrYears FYears;
    // Id 0 means that there is no stored statement, and the code tests it before asking the store
    // for amounts.
    TKrStatement FStatement;
    TKrStatementResult FCalculation;
    // The texts as last loaded. ReadAgain compares the fields with them to find out what was typed
    // and not saved, so they must not be updated while the user types.
    TKrStatementTexts FTexts;
    TKrStatementNotes FNotes;
    // Valid only for the data it was built from. An action that writes to the store clears it
    // right after the write, and a new one must do the same.
    QString FXml;
    QString FXmlError;
    std::unique_ptr<TKrStatementValidator> FValidator;
    // Raised while code sets controls. It is saved and restored instead of simply lowered, so that
    // nested loads do not end each other's protection.
    bool FLoading = false;

    TKrStatementAmountEditorFunc FAmountEditor;
    TKrStatementNoteEditorFunc FNoteEditor;
    TKrStatementFileFunc FFileFunc;
    TKrStatementConfirmFunc FConfirm;
    TKrStatementPrintProc FPrintProc;
    TKrStatementDefinitionsProc FDefinitionsProc;
    TKrStatementTodayFunc FToday;

    TFilterComboBox* FYearCombo = nullptr;
    QPushButton* FSettingsButton = nullptr;
    TAppGridSearch* FSearch = nullptr;
    QLabel* FSummary = nullptr;
    TLayoutGroup* FTabs = nullptr;
    TLayoutGroup* FIncomeTab = nullptr;
    TLayoutGroup* FIssuesTab = nullptr;
    TGridTableView* FBalanceView = nullptr;
    TGridTableView* FIncomeView = nullptr;
    TGridTableView* FIssuesView = nullptr;
    TGridTableView* FNotesView = nullptr;
    QLabel* FPreviousLabel = nullptr;
    QPushButton* FBalanceEditButton = nullptr;
    QPushButton* FIncomeEditButton = nullptr;
    TLayoutGroup* FCashFlowTab = nullptr;
    TLayoutGroup* FEquityTab = nullptr;
    TLayoutGroup* FTaxTab = nullptr;
    TGridTableView* FCashFlowView = nullptr;
    TGridTableView* FEquityView = nullptr;
    TGridTableView* FTaxView = nullptr;
    TFilterComboBox* FCashFlowCombo = nullptr;
    TFilterComboBox* FEquityCombo = nullptr;
    TFilterComboBox* FTaxCombo = nullptr;
    QPushButton* FCashFlowEditButton = nullptr;
    QPushButton* FEquityEditButton = nullptr;
    QPushButton* FTaxEditButton = nullptr;
    QLabel* FCashFlowLabel = nullptr;
    QLabel* FEquityLabel = nullptr;
    QLabel* FTaxLabel = nullptr;

    QLabel* FCompanyLabel = nullptr;
    // Entry i of a key list belongs to entry i of its control list, here and for memos and
    // choices. Entries must be appended to both together, and FChoiceDefaults is a third list kept
    // in the same step.
    QStringList FTextKeys;
    QList<QLineEdit*> FTextEdits;
    QStringList FMemoKeys;
    QList<QPlainTextEdit*> FMemoEdits;
    QStringList FChoiceKeys;
    // Holds combo indexes, not stored codes: a default of 1 shows the second item, which
    // CollectTexts returns as "2".
    QList<int> FChoiceDefaults;
    QList<TFilterComboBox*> FChoiceCombos;
    QPushButton* FSaveDataButton = nullptr;
    QPushButton* FSavePoliciesButton = nullptr;
    QPushButton* FAddNoteButton = nullptr;
    QPushButton* FEditNoteButton = nullptr;
    QPushButton* FDeleteNoteButton = nullptr;
    QPushButton* FSaveNoteFileButton = nullptr;

    QLabel* FStateLabel = nullptr;
    QLabel* FXmlLabel = nullptr;
    TDateEdit* FPreparedEdit = nullptr;
    TDateEdit* FApprovedEdit = nullptr;
    TDateEdit* FFiledEdit = nullptr;
    QLineEdit* FFilingNotesEdit = nullptr;
    QPushButton* FCreateXmlButton = nullptr;
    QPushButton* FSaveXmlButton = nullptr;
    QPushButton* FPrintButton = nullptr;
    QPushButton* FImportButton = nullptr;
    QPushButton* FClearPreviousButton = nullptr;
    QPushButton* FPrepareButton = nullptr;
    QPushButton* FApproveButton = nullptr;
    QPushButton* FFiledButton = nullptr;
    QPushButton* FReopenButton = nullptr;
};
