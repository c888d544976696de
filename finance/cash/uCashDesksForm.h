/*
 * Declares two windows that work on one cash desk store: a list of desks and an editor for a
 * single desk. The list keeps the loaded desks in FDesks, and its base class reads them back by
 * position through RecordCount and RecordId. The editor takes its own copy of a desk, and the
 * static Execute returns the result through the caller's reference. Accessors expose the child
 * widgets, so code outside can reach them without touching the private fields.
 */
#pragma once
// The register of a company's cash desks (balance today, last closed day) and the editor of one desk with
// a live example of the numbers its patterns give.

#include "db/uCompany.h"
#include "finance/cash/uCashDesk.h"
#include "finance/cash/uCashDeskUi.h"
#include "ui/drafts/uAppRecordListForm.h"
#include "ui/uAppCodeForm.h"

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TAppGridSearch;
class TCashDeskRepository;
class TDateEdit;
class TFilterComboBox;
class TNumberEdit;

using TCashDeskEditorFunc = std::function<bool(TCashDesk& ADesk)>;

class TfrmCashDesks : public TAppRecordListForm {
    Q_OBJECT
public:
    // Raises EArgumentNilException without a store. AToday 0: the system date.
    TfrmCashDesks(QWidget* AOwner, TCashDeskRepository* ARepository, const TCompany& ACompany, const TCashDeskAccess& AAccess,
                  TDateTime AToday = 0);
    static void Execute(TCashDeskRepository* ARepository, const TCompany& ACompany, const TCashDeskAccess& AAccess);

    // Forwards to the base class's Reload, so the list keeps a single loading path.
    void LoadData(int ASelectId) { Reload(ASelectId); }
    int SelectedRow() const { return SelectedIndex(); }
    bool AddDesk();
    bool EditDesk();
    bool DeleteDesk();

    const TCashDesks& Desks() const { return FDesks; }
    TAppGridSearch* Search() const { return GridSearch(); }
    QPushButton* AddDeskButton() const { return FAddButton; }
    QPushButton* EditDeskButton() const { return FEditButton; }
    QPushButton* DeleteButton() const { return FDeleteButton; }

    // Takes the desk by non-const reference, so an assigned function can hand back a changed desk
    // along with its bool.
    TCashDeskEditorFunc Editor;
    TCashConfirmFunc Confirm;

protected:
    int RecordCount() const override { return static_cast<int>(FDesks.size()); }
    // AIndex must lie between 0 and RecordCount() - 1; at() has no fallback for a position outside
    // the list.
    int RecordId(int AIndex) const override { return FDesks.at(AIndex).Id; }
    void LoadRecords(int ASelectId) override;
    void UpdateActions() override;

private:
    TCashDeskRepository* FRepository = nullptr;
    // The company and the access rights are copies, so a change to the caller's objects after
    // construction does not reach the open form.
    TCompany FCompany;
    TCashDeskAccess FAccess;
    TDateTime FToday = 0;
    // The position in this list is the index RecordId receives, so its order has to match the rows
    // on screen.
    TCashDesks FDesks;
    QPushButton* FAddButton = nullptr;
    QPushButton* FEditButton = nullptr;
    QPushButton* FDeleteButton = nullptr;
};

class TfrmCashDesk : public TAppCodeForm {
    Q_OBJECT
public:
    // Raises EArgumentNilException without a store.
    TfrmCashDesk(QWidget* AOwner, TCashDeskRepository* ARepository, const TCompany& ACompany, const TCashDesk& ADesk,
                 const QString& AUserName, bool ACanEdit);
    // True, and ADesk as stored, when the user saved.
    static bool Execute(TCashDeskRepository* ARepository, const TCompany& ACompany, TCashDesk& ADesk, const QString& AUserName,
                        bool ACanEdit);
    bool Save();
    // The desk as the editors show it now.
    TCashDesk EditedDesk() const;

    const TCashDesk& Desk() const { return FDesk; }
    QLineEdit* SymbolEdit() const { return FSymbol; }
    QLineEdit* NameEdit() const { return FName; }
    TFilterComboBox* CurrencyCombo() const { return FCurrency; }
    QCheckBox* ActiveCheck() const { return FActive; }
    TDateEdit* OpeningDateEdit() const { return FOpeningDate; }
    TNumberEdit* OpeningBalanceEdit() const { return FOpeningBalance; }
    QLineEdit* ReceiptPatternEdit() const { return FReceiptPattern; }
    QLineEdit* PaymentPatternEdit() const { return FPaymentPattern; }
    QLineEdit* ReportPatternEdit() const { return FReportPattern; }
    TFilterComboBox* NumberingCombo() const { return FNumbering; }
    TFilterComboBox* ReportPeriodCombo() const { return FReportPeriod; }
    QLabel* ExampleLabel() const { return FExample; }
    QPlainTextEdit* NotesMemo() const { return FNotes; }

private:
    void UpdateExample();

    TCashDeskRepository* FRepository = nullptr;
    // A copy of the desk passed in; the caller's object is not tied to the form through it.
    TCashDesk FDesk;
    QString FUserName;
    bool FCanEdit = false;
    QLineEdit* FSymbol = nullptr;
    QLineEdit* FName = nullptr;
    TFilterComboBox* FCurrency = nullptr;
    QCheckBox* FActive = nullptr;
    TDateEdit* FOpeningDate = nullptr;
    TNumberEdit* FOpeningBalance = nullptr;
    QLineEdit* FReceiptPattern = nullptr;
    QLineEdit* FPaymentPattern = nullptr;
    QLineEdit* FReportPattern = nullptr;
    TFilterComboBox* FNumbering = nullptr;
    TFilterComboBox* FReportPeriod = nullptr;
    QLabel* FExample = nullptr;
    QPlainTextEdit* FNotes = nullptr;
};
