/*
 * Declares the window that edits or shows one accounting document, and the dialog for a single
 * entry of it. The document window is built either from a draft definition, the draft store and a
 * draft's info, which is the editing case, or from a repository and an already loaded document,
 * which is the viewing case. ExecuteDraft and ExecuteView are the static ways in; only
 * ExecuteDraft reports back, through an outcome and a saved id. Entry editing and the closing
 * question go through function objects, so both can be replaced from outside.
 */
#pragma once
// The accounting document window (a working copy edited entry by entry, or a read-only view of a stored
// document) and the dialog of one entry.

#include "db/uCompany.h"
#include "ledger/core/uKrJournalRepository.h"
#include "ledger/windows/uKrDocumentDraft.h"
#include "ui/uAppCodeForm.h"

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

// The outcome alone does not tell whether a document was stored. The list window reads
// kfoDiscarded with a non-zero saved id as "saved to the buffer, not approved", and kfoDiscarded
// with id 0 as nothing saved.
enum class TKrDocumentFormOutcome { kfoNone, kfoSaved, kfoApproved, kfoDiscarded, kfoKeptDraft };
using enum TKrDocumentFormOutcome;

// Opens an entry for editing; true when the user confirmed.
using TKrEntryEditorFunc = std::function<bool(TKrEntry&)>;
// Asks what to do with unsaved changes: mrYes save, mrNo discard, mrOk finish later, else back to editing.
using TKrCloseQuestionFunc = std::function<int()>;

// Works on its own copies of the account list and the entry, since the constructor takes both by
// const reference and the fields hold values. Input therefore cannot reach the caller's entry
// through the constructor argument; only Execute receives it as writable.
class TfrmKrEntry : public TAppCodeForm {
    Q_OBJECT
public:
    TfrmKrEntry(QWidget* AOwner, const TKrAccounts& AAccounts, const TKrEntry& AEntry, const QString& ASubtitle,
                bool ACanEdit);
    static bool Execute(const TKrAccounts& AAccounts, TKrEntry& AEntry, const QString& ASubtitle, bool ACanEdit);

    bool Save();
    TKrAccount SelectedAccount() const;
    bool SelectAccount(const QString& ANumber);

    // These accessors hand out the live widgets, not copies of their values, so a change made
    // through one of them is a change in the dialog itself.
    const TKrAccounts& Accounts() const { return FAccounts; }
    const TKrEntry& Entry() const { return FEntry; }
    TFilterComboBox* AccountCombo() const { return FAccount; }
    TFilterComboBox* SideCombo() const { return FSide; }
    TNumberEdit* AmountEdit() const { return FAmount; }
    QLineEdit* CurrencyEdit() const { return FCurrency; }
    TNumberEdit* CurrencyAmountEdit() const { return FCurrencyAmount; }
    TNumberEdit* RateEdit() const { return FRate; }
    TDateEdit* RateDateEdit() const { return FRateDate; }
    QLineEdit* DescriptionEdit() const { return FDescription; }
    QPushButton* SaveButton() const { return FSaveButton; }

    QWidget* InitialFocus() override;

private:
    void AccountChanged();
    void Recalculate();

    TKrAccounts FAccounts;
    TKrEntry FEntry;
    bool FCanEdit;
    bool FUpdating = false;
    TFilterComboBox* FAccount = nullptr;
    TFilterComboBox* FSide = nullptr;
    TNumberEdit* FAmount = nullptr;
    QLineEdit* FCurrency = nullptr;
    TNumberEdit* FCurrencyAmount = nullptr;
    TNumberEdit* FRate = nullptr;
    TDateEdit* FRateDate = nullptr;
    QLineEdit* FDescription = nullptr;
    QPushButton* FSaveButton = nullptr;
};

// Currency amount × rate taken to four places, then rounded to the grosz (halves away from zero).
Currency KrEntryPlnAmount(Currency ACurrencyAmount, double ARate);

// The constructor fixes the mode for the life of the window: the first one receives the draft
// objects, the second only a repository and a document to show.
class TfrmKrDocument : public TAppCodeForm {
    Q_OBJECT
public:
    // Draft mode.
    TfrmKrDocument(QWidget* AOwner, TKrDocumentDraftDefinition* ADefinition, TDocumentDrafts* ADrafts,
                   const TDocumentDraftInfo& AInfo, const TCompany& ACompany, const TKrJournalAccess& AAccess,
                   bool ARestored);
    // View mode.
    TfrmKrDocument(QWidget* AOwner, TKrJournalRepository* ARepository, const TCompany& ACompany,
                   const TKrDocument& ADocument, const TKrJournalAccess& AAccess);

    // ASavedId is an output. Callers set it to 0 beforehand and take any other value afterwards as
    // the id of a stored document, whatever the outcome says.
    static TKrDocumentFormOutcome ExecuteDraft(TKrDocumentDraftDefinition* ADefinition, TDocumentDrafts* ADrafts,
                                               const TDocumentDraftInfo& AInfo, const TCompany& ACompany,
                                               const TKrJournalAccess& AAccess, bool ARestored, qint32& ASavedId);
    static void ExecuteView(TKrJournalRepository* ARepository, const TCompany& ACompany, const TKrDocument& ADocument,
                            const TKrJournalAccess& AAccess);

    void ShowEntries(int ASelectLp);
    QString TotalsText() const;
    int SelectedEntry() const;
    bool StoreDraft();
    bool AddEntry(TKrSide ASide);
    bool EditEntry();
    bool DeleteEntry();
    bool Save();
    bool SaveAndApprove();
    bool DiscardChanges();
    bool CanCloseForm();

    TKrDocumentFormOutcome Outcome() const { return FOutcome; }
    qint32 SavedId() const { return FSavedId; }
    const TKrDocument& Document() const { return FDocument; }
    const TDocumentDraftInfo& Info() const { return FInfo; }
    bool CanEdit() const { return FCanEdit; }
    TFilterComboBox* JournalCombo() const { return FJournal; }
    TDateEdit* PostingDateEdit() const { return FPostingDate; }
    TDateEdit* OperationDateEdit() const { return FOperationDate; }
    TDateEdit* DocumentDateEdit() const { return FDocumentDate; }
    TDateEdit* DueDateEdit() const { return FDueDate; }
    QLineEdit* KindEdit() const { return FKind; }
    QLineEdit* NumberEdit() const { return FNumber; }
    QLineEdit* CurrencyEdit() const { return FCurrency; }
    TNumberEdit* RateEdit() const { return FRate; }
    QLineEdit* DescriptionEdit() const { return FDescription; }
    QLabel* InfoLabel() const { return FInfoLabel; }
    QLabel* TotalsLabel() const { return FTotals; }
    TGridTableView* View() const { return FView; }
    QPushButton* AddDebitButton() const { return FAddDebitButton; }
    QPushButton* AddCreditButton() const { return FAddCreditButton; }
    QPushButton* EditButton() const { return FEditButton; }
    QPushButton* DeleteButton() const { return FDeleteButton; }
    QPushButton* SaveButton() const { return FSaveButton; }
    QPushButton* SaveApproveButton() const { return FSaveApproveButton; }
    QPushButton* DiscardButton() const { return FDiscardButton; }
    // Returned by reference so that a caller can assign its own function, for example one that
    // fills in the entry without showing a dialog.
    TKrEntryEditorFunc& EntryEditor() { return FEntryEditor; }
    TKrCloseQuestionFunc& CloseQuestion() { return FCloseQuestion; }

    QWidget* InitialFocus() override;
    // QDialog routes both accept() and reject() through done(), so this single override is reached
    // whichever way the window is being closed.
    void done(int AResult) override;

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    void LoadLookups();
    void BuildWindow();
    void ShowHeader();
    // Being const, it cannot alter the window's own fields through this; the header goes only into
    // the document passed in, which may be a scratch copy.
    void ReadHeader(TKrDocument& ADocument) const;
    bool HeaderChanged() const;
    void HeaderEdited();
    void ShowTotals();
    void UpdateButtons();
    bool CommitDraft();
    bool DiscardDraft();
    void AskDiscard();

    TKrJournalRepository* FRepository = nullptr;
    // The company and the access rights are held by value, so the window does not depend on the
    // caller's objects for them.
    TCompany FCompany;
    TKrJournalAccess FAccess;
    // Not owned: the list window keeps the definition and the draft store in smart pointers, and
    // ResumeDraft keeps them on its stack. Both must outlive this window.
    TKrDocumentDraftDefinition* FDefinition = nullptr;
    TDocumentDrafts* FDrafts = nullptr;
    TDocumentDraftInfo FInfo;
    TKrDocument FDocument;
    bool FCanEdit = false;
    bool FCanApprove = false;
    bool FLoading = false;
    // A change lives only in the window because its store into the working copy failed.
    bool FUnstored = false;
    // Starts as kfoNone, for which the list only clears its status line.
    TKrDocumentFormOutcome FOutcome = kfoNone;
    // 0 means that nothing has been stored. It is kept apart from FOutcome because a document can
    // be saved and still end with an outcome other than kfoSaved or kfoApproved.
    qint32 FSavedId = 0;
    TKrYear FYear;
    TKrAccounts FAccounts;
    TKrJournals FJournals;
    TFilterComboBox* FJournal = nullptr;
    TDateEdit* FPostingDate = nullptr;
    TDateEdit* FOperationDate = nullptr;
    TDateEdit* FDocumentDate = nullptr;
    TDateEdit* FDueDate = nullptr;
    QLineEdit* FKind = nullptr;
    QLineEdit* FNumber = nullptr;
    QLineEdit* FCurrency = nullptr;
    TNumberEdit* FRate = nullptr;
    QLineEdit* FDescription = nullptr;
    QLabel* FInfoLabel = nullptr;
    TGridTableView* FView = nullptr;
    QLabel* FTotals = nullptr;
    QPushButton* FAddDebitButton = nullptr;
    QPushButton* FAddCreditButton = nullptr;
    QPushButton* FEditButton = nullptr;
    QPushButton* FDeleteButton = nullptr;
    QPushButton* FSaveButton = nullptr;
    QPushButton* FSaveApproveButton = nullptr;
    QPushButton* FDiscardButton = nullptr;
    TKrEntryEditorFunc FEntryEditor;
    TKrCloseQuestionFunc FCloseQuestion;
};
