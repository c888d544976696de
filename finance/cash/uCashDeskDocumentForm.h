/*
 * Declares two dialogs built on TAppCodeForm, where the document editor calls the invoice picker
 * through a replaceable function. Each has a static Execute that runs it modally and hands back a
 * result only on acceptance. The working methods are public and return False when they do nothing,
 * so they can be driven by code as well as by buttons. The accessors give out the controls
 * themselves, not copies of their values.
 */
#pragma once
// The editor of one KP or KW document with the invoices it settles, and the picker of one open invoice
// with the amount to settle. The store numbers, checks and records the document; the editor gathers the
// input and keeps the settlements in the window until the save.

#include "db/uCompany.h"
#include "finance/cash/uCashDesk.h"
#include "finance/cash/uCashDeskLinks.h"
#include "finance/cash/uCashDeskRepository.h"
#include "finance/cash/uCashDeskUi.h"
#include "ui/uAppCodeForm.h"

#include "contractors/uContractor.h"

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class TAppGridSearch;
class TContractorRepository;
class TDateEdit;
class TFilterComboBox;
class TNumberEdit;

// Offered the open invoices and the document's amount not yet settled (0: no limit); True with the chosen
// invoice and amount.
using TCashSettlementPickFunc =
    std::function<bool(const TCashOpenInvoices& AInvoices, Currency ALimit, TCashOpenInvoice& AInvoice, Currency& AAmount)>;

// Keeps two states side by side: FDocument as opened or last saved, and the pending input in the
// controls and FSettlements. Save brings them together.
class TfrmCashDocument : public TAppCodeForm {
    Q_OBJECT
public:
    // Raises EArgumentNilException without a store. AContractors may be nil.
    TfrmCashDocument(QWidget* AOwner, TCashDeskRepository* ARepository, TContractorRepository* AContractors, const TCompany& ACompany,
                     const TCashDesk& ADesk, const TCashDocument& ADocument, const TCashDeskAccess& AAccess, bool ACanEdit);
    // True, and ADocument as stored, when the user saved.
    static bool Execute(TCashDeskRepository* ARepository, TContractorRepository* AContractors, const TCompany& ACompany, const TCashDesk& ADesk,
                        TCashDocument& ADocument, const TCashDeskAccess& AAccess, bool ACanEdit);

    // Combines FDocument with the current input without checking it; Document() gives the state
    // before these edits.
    TCashDocument EditedDocument() const;
    bool Save();
    // Returns False when the document is read-only, the category settles no invoices, nothing is
    // on offer, the amount is used up or the picker is cancelled.
    bool AddSettlement();
    bool DeleteSettlement();
    bool PrintDocument();

    const TCashDocument& Document() const { return FDocument; }
    bool CanEdit() const { return FCanEdit; }
    const TCashSettlements& Settlements() const { return FSettlements; }
    QLineEdit* NumberEdit() const { return FNumber; }
    TDateEdit* DateEdit() const { return FDate; }
    TNumberEdit* AmountEdit() const { return FAmount; }
    TFilterComboBox* CategoryCombo() const { return FCategory; }
    TFilterComboBox* ContractorCombo() const { return FContractor; }
    QLineEdit* PartyEdit() const { return FParty; }
    TFilterComboBox* EmployeeCombo() const { return FEmployee; }
    TNumberEdit* RateEdit() const { return FRate; }
    TDateEdit* RateDateEdit() const { return FRateDate; }
    QLineEdit* RateTableEdit() const { return FRateTable; }
    TLayoutGroup* RateRow() const { return FRateRow; }
    QLineEdit* TitleEdit() const { return FTitle; }
    QLineEdit* NotesEdit() const { return FNotes; }
    TLayoutGroup* SettlementGroup() const { return FSettlementGroup; }
    TGridTableView* SettlementView() const { return FSettlementView; }
    QLabel* SettlementInfo() const { return FSettlementInfo; }
    QPushButton* AddSettlementButton() const { return FAddSettlementButton; }
    QPushButton* DeleteSettlementButton() const { return FDeleteSettlementButton; }
    QPushButton* PrintButton() const { return FPrintButton; }
    // The text returned by the last successful save; empty before the first one.
    const QString& SaveMessage() const { return FMessage; }
    QWidget* InitialFocus() override;

    // Set by the constructor to open TfrmCashSettlement, and can be replaced to choose an invoice
    // without a dialog. If empty, AddSettlement returns False.
    TCashSettlementPickFunc Picker;
    // Receives the finished printout; by default it shows the report window. If empty,
    // PrintDocument returns False.
    TCashPrintProc PrintProc;

private:
    TCashCategory CurrentCategory() const;
    int CurrentContractorId() const;
    int CurrentEmployeeId() const;
    void UpdateState();
    void CategoryChanged();
    void ContractorChanged();
    void FillSettlements();
    void UpdateSettlementInfo();

    // Held as a plain pointer and not deleted here, so the repository must outlive the form.
    TCashDeskRepository* FRepository = nullptr;
    TCompany FCompany;
    TCashDesk FDesk;
    TCashDocument FDocument;
    TCashDeskAccess FAccess;
    bool FCanEdit = false;
    // True while code fills the fields; the change handlers then do nothing.
    bool FLoading = false;
    // Element i belongs to combo entry i + 1, as the combo starts with an entry for no contractor.
    // FEmployees follows the same rule, while FCategories matches its combo without a shift.
    TContractorList FContractors;
    TCashPersons FEmployees;
    TCashCategories FCategories;
    // The working list, which may differ from FDocument.Settlements until Save.
    TCashSettlements FSettlements;
    QString FMessage;
    QLineEdit* FNumber = nullptr;
    TDateEdit* FDate = nullptr;
    TNumberEdit* FAmount = nullptr;
    TFilterComboBox* FCategory = nullptr;
    TFilterComboBox* FContractor = nullptr;
    QLineEdit* FParty = nullptr;
    TFilterComboBox* FEmployee = nullptr;
    TNumberEdit* FRate = nullptr;
    TDateEdit* FRateDate = nullptr;
    QLineEdit* FRateTable = nullptr;
    TLayoutGroup* FRateRow = nullptr;
    QLineEdit* FTitle = nullptr;
    QLineEdit* FNotes = nullptr;
    TLayoutGroup* FSettlementGroup = nullptr;
    TGridTableView* FSettlementView = nullptr;
    QLabel* FSettlementInfo = nullptr;
    QPushButton* FAddSettlementButton = nullptr;
    QPushButton* FDeleteSettlementButton = nullptr;
    QPushButton* FPrintButton = nullptr;
};

// Works on its own copy of the offered invoices and stores nothing; the caller decides what to do
// with the choice.
class TfrmCashSettlement : public TAppCodeForm {
    Q_OBJECT
public:
    TfrmCashSettlement(QWidget* AOwner, const TCashOpenInvoices& AInvoices, Currency ALimit, const QString& ACurrency);
    // True with the chosen invoice and amount; otherwise False, an empty invoice and 0.
    static bool Execute(const TCashOpenInvoices& AInvoices, Currency ALimit, const QString& ACurrency, TCashOpenInvoice& AInvoice,
                        Currency& AAmount);

    // Position in Invoices() counted from 0, or -1 without a valid focused row.
    int SelectedIndex() const;
    // Can be called repeatedly: it reads the controls and does not close the dialog.
    bool Choose(TCashOpenInvoice& AInvoice, Currency& AAmount);

    const TCashOpenInvoices& Invoices() const { return FInvoices; }
    TGridTableView* View() const { return FView; }
    TNumberEdit* AmountEdit() const { return FAmount; }
    QLabel* InfoLabel() const { return FInfo; }
    QWidget* InitialFocus() override;

private:
    void ProposeAmount();

    TCashOpenInvoices FInvoices;
    // Caps the proposed amount when above 0; it does not bound what the user may type.
    Currency FLimit;
    TGridTableView* FView = nullptr;
    TAppGridSearch* FSearch = nullptr;
    TNumberEdit* FAmount = nullptr;
    QLabel* FInfo = nullptr;
};
