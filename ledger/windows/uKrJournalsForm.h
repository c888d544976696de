/*
 * Declares two windows that work on one journal repository supplied by the caller. TfrmKrJournals
 * shows the rows and passes a journal by reference to its editor callback, which by default runs
 * TfrmKrJournal::Execute; that dialog writes the saved journal back through the same reference.
 * The list then reloads using the journal's id. The static Execute methods run the windows
 * modally, while the accessors expose their controls and state.
 */
#pragma once
// The partial journals of the company: the list with document counts, and the dialog of one journal
// with a live example of its number pattern.

#include "db/uCompany.h"
#include "ledger/core/uKrJournalRepository.h"
#include "ui/uAppCodeForm.h"

#include <functional>

class QCheckBox;
class QLineEdit;
class QPushButton;
class TAppGridSearch;
class TFilterComboBox;

using TKrJournalEditorFunc = std::function<bool(TKrJournal&)>;
using TKrConfirmFunc = std::function<bool(const QString&)>;

class TfrmKrJournal : public TAppCodeForm {
    Q_OBJECT
public:
    TfrmKrJournal(QWidget* AOwner, TKrJournalRepository* ARepository, const TCompany& ACompany, const TKrJournal& AJournal,
                  const QString& AUserName, bool ACanEdit);
    static bool Execute(TKrJournalRepository* ARepository, const TCompany& ACompany, TKrJournal& AJournal,
                        const QString& AUserName, bool ACanEdit);
    // Returns true only when the repository accepted the journal; without edit rights it returns
    // false and stores nothing.
    bool Save();

    const TKrJournal& Journal() const { return FJournal; }
    QLineEdit* CodeEdit() const { return FCode; }
    QLineEdit* NameEdit() const { return FName; }
    TFilterComboBox* KindCombo() const { return FKind; }
    QLineEdit* PatternEdit() const { return FPattern; }
    QLabel* ExampleLabel() const { return FExample; }
    QCheckBox* ActiveCheck() const { return FActive; }

private:
    void UpdateExample();

    // Held as a plain pointer and not deleted by the window, so the repository must outlive it.
    TKrJournalRepository* FRepository;
    // The journal as passed in or last saved; unsaved input lives only in the controls.
    TKrJournal FJournal;
    QString FUserName;
    bool FCanEdit;
    QLineEdit* FCode = nullptr;
    QLineEdit* FName = nullptr;
    TFilterComboBox* FKind = nullptr;
    QLineEdit* FPattern = nullptr;
    QLabel* FExample = nullptr;
    QCheckBox* FActive = nullptr;
};

class TfrmKrJournals : public TAppCodeForm {
    Q_OBJECT
public:
    TfrmKrJournals(QWidget* AOwner, TKrJournalRepository* ARepository, const TCompany& ACompany,
                   const TKrJournalAccess& AAccess);
    static void Execute(TKrJournalRepository* ARepository, const TCompany& ACompany, const TKrJournalAccess& AAccess);

    // Pass the id of the journal to select after the reload, or 0 to keep the current one.
    void LoadData(int ASelectId);
    int SelectedRow() const;
    bool AddJournal();
    bool EditJournal();
    bool DeleteJournal();

    const TKrJournalRows& Rows() const { return FRows; }
    bool CanEdit() const { return FCanEdit; }
    TGridTableView* View() const { return FView; }
    TAppGridSearch* Search() const { return FSearch; }
    QLabel* SummaryLabel() const { return FSummary; }
    QPushButton* AddJournalButton() const { return FAddButton; }
    QPushButton* EditButton() const { return FEditButton; }
    QPushButton* DeleteButton() const { return FDeleteButton; }
    // A replacement editor must return true only after saving and leave the new id in the journal,
    // because AddJournal treats an id of 0 as not added.
    void SetEditor(TKrJournalEditorFunc AValue) { FEditor = std::move(AValue); }
    void SetConfirm(TKrConfirmFunc AValue) { FConfirm = std::move(AValue); }
    QWidget* InitialFocus() override;

private:
    void UpdateButtons();

    TKrJournalRepository* FRepository;
    TCompany FCompany;
    TKrJournalAccess FAccess;
    bool FCanEdit;
    // Snapshot of the last load; indexes and references into it are valid only until the next
    // LoadData.
    TKrJournalRows FRows;
    TGridTableView* FView = nullptr;
    TAppGridSearch* FSearch = nullptr;
    QLabel* FSummary = nullptr;
    QPushButton* FAddButton = nullptr;
    QPushButton* FEditButton = nullptr;
    QPushButton* FDeleteButton = nullptr;
    TKrJournalEditorFunc FEditor;
    TKrConfirmFunc FConfirm;
};
