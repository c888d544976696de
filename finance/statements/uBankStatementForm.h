/*
 * Declares a Qt form that keeps the loaded operations, documents, matches and advice in memory
 * beside the controls that present them. The constructor takes just a parent; Initialize then
 * supplies the store, the engine, the user and the edit right, and has to run before any command
 * that needs them. The commands are public and take their arguments directly, so they can be
 * called without a button click. Confirmation, file choice, document display, purchase editing and
 * the clock come in as replaceable callables, and read-only accessors expose the lists and the
 * widgets.
 */
#pragma once
// The bank statement window: the company's stored operations with the proposed documents and actions,
// their states, white-list marks and unsettled surpluses; importing statement files, settling, skipping,
// undoing, surpluses, the white-list check and the ZAW-NR notice. Every write goes through the statement
// store, the settlement engine or the white-list checker, which check the user's rights again.

#include "finance/statements/uBankStatementRepository.h"
#include "finance/statements/uBankWhiteListCheck.h"
#include "ui/uAppCodeForm.h"

#include <QHash>
#include <functional>

// Forward declarations are enough here because the header uses these classes through pointers
// alone; a source file that calls their methods has to include their own headers.
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TDateEdit;
class TFilterComboBox;

// The using enum below puts these names into the surrounding namespace, where the bsa prefix keeps
// them from clashing with other enumerators.
enum class TBankSurplusAction { bsaInvoice, bsaRefund, bsaOther, bsaUndo };
using enum TBankSurplusAction;

// Lets the user complete and save the purchase; true when saved (its Id is then set).
using TBankPurchaseEditor = std::function<bool(TPurchaseInvoice& AInvoice)>;
// Question, caption of the yes button, whether yes is the default.
using TBankConfirmFunc = std::function<bool(const QString& AQuestion, const QString& AYesCaption, bool ADefaultYes)>;
using TBankChooseFileFunc = std::function<QString()>;
using TBankShowDocumentFunc = std::function<void(const TPrintDocument& ADocument)>;

class TfrmBankStatement : public TAppCodeForm {
    Q_OBJECT
public:
    explicit TfrmBankStatement(QWidget* AOwner);

    // Initialize takes neither the payer nor the purchase editor. Code that sets up a form without
    // this function has to pass them through SetPayer and SetPurchaseEditor, or the payer stays
    // default-constructed and the editor empty.
    static bool Execute(TBankStatementRepository* AStatements, TBankStatementSettlement* ASettlement, const QString& AUser, bool ACanEdit,
                        TBankWhiteListChecker* AChecker, const TBankZawNrPayer& APayer, bool AWarningsOnly,
                        TBankPurchaseEditor APurchaseEditor);

    // Raises EArgumentNilException without the store or the engine.
    void Initialize(TBankStatementRepository* AStatements, TBankStatementSettlement* ASettlement, const QString& AUser, bool ACanEdit,
                    TBankWhiteListChecker* AChecker);
    // Takes an operation id, as SelectOperation does, while SelectedIndex and HasSurplusCommands
    // deal in an index. Don't mix the two: the operation with id 57 may well stand at index 0.
    void Reload(int ASelectId);
    int SelectedIndex() const;
    bool SelectOperation(int AId);
    TDateTime ClockDate() const;
    static QString OperationCountText(int ACount);

    void FillCandidates();
    // Formats the candidates behind the first item; done when the user first reaches the combo.
    void FillCandidateItems();
    // While this is false the combo may lack the formatted texts of the later candidates, so code
    // that reads its items has to call FillCandidateItems first. Candidates() doesn't depend on
    // that formatting.
    bool CandidateItemsFilled() const { return FCandidateItemsFilled; }
    void FillActions();
    void UpdateCommands();
    void UpdateWhiteListInfo();
    void UpdateSurplusStatus();
    bool HasSurplusCommands(int AIndex) const;
    int StrongCount() const;
    int ProposedCount() const;

    // Commands.
    bool ImportFile(const QString& AFileName);
    int SettleStrong();
    int RunProposed();
    bool RunSelected(int AAction);
    bool SettleSelected(int ACandidate);
    bool SkipSelected();
    bool UndoSelected();
    bool ApplySurplusSelected(int ACandidate);
    // Takes a kind and a description in place of a candidate; ApplySurplusSelected is the command
    // for a surplus that goes to a candidate.
    bool CloseSurplusSelected(TBankSurplusKind AKind, const QString& ADescription);
    bool UndoSurplusSelected();
    QString CheckWhiteList(bool AOnlyPending);
    bool MarkZawNr(TDateTime ADate);
    bool UndoZawNr();
    bool ZawNrDocument(TPrintDocument& ADocument);

    const TBankZawNrPayer& Payer() const { return FPayer; }
    void SetPayer(const TBankZawNrPayer& APayer) { FPayer = APayer; }
    const TBankPurchaseEditor& PurchaseEditor() const { return FPurchaseEditor; }
    // Takes the callable by value and moves it in, so a temporary lambda isn't copied. The form
    // keeps it, so whatever the lambda captures by reference must live as long as the form may
    // call it.
    void SetPurchaseEditor(TBankPurchaseEditor AEditor) { FPurchaseEditor = std::move(AEditor); }
    const std::function<TDateTime()>& Clock() const { return FClock; }
    void SetClock(std::function<TDateTime()> AClock) { FClock = std::move(AClock); }
    const IKsefCollectiveIdProviderPtr& CollectiveIds() const { return FCollectiveIds; }
    TBankStatementSettlement* Settlement() const { return FSettlement; }
    void SetCollectiveIds(IKsefCollectiveIdProviderPtr AProvider);
    void SetConfirm(TBankConfirmFunc AConfirm) { FConfirm = std::move(AConfirm); }
    void SetChooseStatementFile(TBankChooseFileFunc AChoose) { FChooseFile = std::move(AChoose); }
    void SetShowDocument(TBankShowDocumentFunc AShow) { FShowDocument = std::move(AShow); }

    // This and the list accessors below return references to the form's own members, not copies.
    // Pointers and iterators into a list can dangle once that list is refilled, so copy what has
    // to survive a Reload.
    const TStoredBankOperations& Operations() const { return FOperations; }
    const TBankDocuments& Documents() const { return FDocuments; }
    const TBankMatches& Matches() const { return FMatches; }
    const std::vector<int>& Candidates() const { return FCandidates; }
    const TBankOperationAdvices& Advice() const { return FAdvice; }
    const TBankAdviceContext& AdviceContext() const { return FContext; }
    const TBankActionKinds& Actions() const { return FActions; }
    const std::vector<TBankSurplusAction>& SurplusActions() const { return FSurplusActions; }
    TGridTableView* View() const { return FView; }
    QCheckBox* OnlyOpenCheck() const { return FOnlyOpen; }
    QCheckBox* OutsideOnlyCheck() const { return FOutsideOnly; }
    QCheckBox* WarningsOnlyCheck() const { return FWarningsOnly; }
    TFilterComboBox* ActionCombo() const { return FAction; }
    QLineEdit* SurplusNoteEdit() const { return FSurplusNote; }
    QPushButton* RunButton() const { return FRunButton; }
    TFilterComboBox* CandidateCombo() const { return FCandidate; }
    QPushButton* LoadButton() const { return FLoadButton; }
    QPushButton* StrongButton() const { return FStrongButton; }
    QPushButton* ProposedButton() const { return FProposedButton; }
    QPushButton* WhiteListButton() const { return FWhiteListButton; }
    QPushButton* SettleButton() const { return FSettleButton; }
    QPushButton* SkipButton() const { return FSkipButton; }
    QPushButton* UndoButton() const { return FUndoButton; }
    QLabel* WhiteListLabel() const { return FWhiteListInfo; }
    TDateEdit* ZawNrDateEdit() const { return FZawNrDate; }
    QPushButton* ZawNrButton() const { return FZawNrButton; }
    QPushButton* ZawNrPrintButton() const { return FZawNrPrintButton; }
    QLabel* SummaryLabel() const { return FSummary; }
    QLabel* InfoLabel() const { return FInfo; }
    // Starts false and has no public setter, so outside code can read the flag but not reset it.
    bool PaymentsChanged() const { return FChanged; }

    QWidget* InitialFocus() override;

protected:
    // Qt calls this just for objects on which the form was installed as an event filter. Returning
    // true stops the event there, so events that the widget still needs must get false or the base
    // result.
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    QString CandidateItemText(int AEntry) const;
    // Takes the work as a callable so that one place can surround it. Qt doesn't support
    // exceptions that escape from a slot or an event handler, so one raised during a click has to
    // be caught before control returns to Qt.
    void Guarded(const std::function<void()>& AAction);
    void FocusChanged();
    void FilterChanged();
    void WriteSummary();
    QString ActionItemText(int AIndex, TBankActionKind AAction) const;
    void SetInfoTip(bool ABooks);
    bool KeepsBooksOn(const TStoredBankOperation& AOperation) const;
    QString SurplusItemText(const TStoredBankOperation& AOperation, TBankSurplusAction AAction) const;
    QString ExecuteAction(int AIndex, TBankActionKind AAction);
    bool RunSurplusAction(int AAction);
    QString CheckWhiteListOf(const std::vector<qint32>& AIds);
    bool Ask(const QString& AQuestion, const QString& AYesCaption, bool ADefaultYes);
    QString ChooseStatementFile();
    // Button handlers.
    void LoadClicked();
    // The handlers are plain member functions, not declared as slots, so connect them by member
    // pointer or lambda; a string-based SLOT() connection wouldn't find them.
    void StrongClicked();
    void ProposedClicked();
    void WhiteListClicked();
    void RunClicked();
    void UndoClicked();
    void ZawNrClicked();
    void ZawNrPrintClicked();

    // The store, engine and checker are raw pointers that the form's implicit destructor doesn't
    // delete, so they must outlive its use of them.
    TBankStatementRepository* FStatements = nullptr;
    TBankStatementSettlement* FSettlement = nullptr;
    IKsefCollectiveIdProviderPtr FCollectiveIds;
    // Initialize is documented to reject a missing store or engine but not a missing checker, so
    // test this pointer before using it.
    TBankWhiteListChecker* FChecker = nullptr;
    TBankZawNrPayer FPayer;
    // Empty until SetClock supplies one; calling an empty std::function throws
    // std::bad_function_call.
    std::function<TDateTime()> FClock;
    QString FUser;
    // Starts false, so a form that hasn't been initialized holds no edit right.
    bool FCanEdit = false;
    bool FChanged = false;
    TStoredBankOperations FOperations;
    TBankDocuments FDocuments;
    TBankMatches FMatches;
    TBankOperationAdvices FAdvice;
    TBankAdviceContext FContext;
    std::vector<int> FCandidates;
    // Starts true because an empty candidate list leaves nothing to format.
    bool FCandidateItemsFilled = true;
    // The starting value -1 is no valid list position, so check it before using it as an index.
    int FCandidateOperation = -1;
    TBankActionKinds FActions;
    std::vector<TBankSurplusAction> FSurplusActions;
    QString FSurplusStatus;
    // This callback and the three after it start empty, so each needs a test or a fallback before
    // it is called.
    TBankPurchaseEditor FPurchaseEditor;
    TBankConfirmFunc FConfirm;
    TBankChooseFileFunc FChooseFile;
    TBankShowDocumentFunc FShowDocument;
    // Qt deletes child widgets together with their parent, so neither the form nor a caller of the
    // accessors should delete a control that has been given one.
    QLabel* FInfo = nullptr;
    QLabel* FSummary = nullptr;
    QCheckBox* FOnlyOpen = nullptr;
    QCheckBox* FOutsideOnly = nullptr;
    QCheckBox* FWarningsOnly = nullptr;
    QPushButton* FLoadButton = nullptr;
    QPushButton* FStrongButton = nullptr;
    QPushButton* FProposedButton = nullptr;
    QPushButton* FWhiteListButton = nullptr;
    TGridTableView* FView = nullptr;
    TFilterComboBox* FAction = nullptr;
    QLineEdit* FSurplusNote = nullptr;
    QPushButton* FRunButton = nullptr;
    TFilterComboBox* FCandidate = nullptr;
    QPushButton* FSettleButton = nullptr;
    QPushButton* FSkipButton = nullptr;
    QPushButton* FUndoButton = nullptr;
    QLabel* FWhiteListInfo = nullptr;
    TDateEdit* FZawNrDate = nullptr;
    QPushButton* FZawNrButton = nullptr;
    QPushButton* FZawNrPrintButton = nullptr;
};
