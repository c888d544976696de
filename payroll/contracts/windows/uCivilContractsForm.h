#pragma once
// The civil contracts of the company: the list with its filters and the registration deadline of each
// contract, and the contract dialog on three tabs with the contract's bills.

#include "payroll/contracts/windows/uContractBillForm.h"
#include "payroll/contracts/windows/uContractListForm.h"
#include "ui/uAppFormWidgets.h"

#include <QStringList>

// Its editor opens the contract dialog; the contract may change also on False (stored, then cancelled).
class TfrmCivilContracts : public TContractListForm<TCivilContract> {
    Q_OBJECT
public:
    // AToday 0: the system date. Raises EArgumentNilException without the repository (not owned).
    TfrmCivilContracts(QWidget* AOwner, TCivilContractRepository* ARepository, const TCompany& ACompany,
                       const TCivilContractAccess& AAccess, TDateTime AToday, const QStringList& ATaxOffices);

    // The column "Zgłoszenie (ZUS / RUD)": done, due or overdue on ADay; the deadline day is still in time.
    static QString RegistrationText(const TCivilContract& AContract, TDateTime ADay);

    // ASelectId 0: the contract focused now.
    void LoadContracts(int ASelectId) { LoadList(ASelectId); }
    // AYear 0: every year; a year not listed leaves the year list without a selection.
    void SetFilter(int AYear, int AKind, int AState);
    void SetSearchText(const QString& AText);
    bool SelectContract(int AId) { return SelectRecord(AId); }
    bool AddContract(TContractKind AKind);
    bool EditContract();
    bool DeleteContract();
    bool AddBill();

    const TCivilContracts& AllContracts() const { return FAll; }
    QString SummaryText() const override;
    TContractBillEditorFunc& BillEditor() { return FBillEditor; }
    TContractBillPrintProc& PrintProc() { return FPrint; }
    // Opens the persons window; replaceable so that tests need not show it.
    std::function<void()>& PersonsProc() { return FPersonsProc; }

protected:
    void LoadRecords(int ASelectId) override;
    void UpdateActions() override;

private:
    bool Passes(const TCivilContract& AContract) const;

    TCivilContractRepository* FRepository;
    TCivilContractAccess FAccess;
    TDateTime FToday;
    QStringList FTaxOffices;
    TCivilContracts FAll;
    TFilterComboBox* FYear = nullptr;
    TFilterComboBox* FKind = nullptr;
    TFilterComboBox* FState = nullptr;
    QLineEdit* FSearch = nullptr;
    QPushButton* FAddMandateButton = nullptr;
    QPushButton* FAddWorkButton = nullptr;
    QPushButton* FEditButton = nullptr;
    QPushButton* FDeleteButton = nullptr;
    QPushButton* FBillButton = nullptr;
    TContractBillEditorFunc FBillEditor;
    TContractBillPrintProc FPrint;
    std::function<void()> FPersonsProc;
};

class TfrmCivilContract : public TAppCodeForm {
    Q_OBJECT
public:
    // Raises EArgumentNilException without the repository (not owned).
    TfrmCivilContract(QWidget* AOwner, TCivilContractRepository* ARepository, const TCompany& ACompany, const TCivilContract& AContract,
                      const TCivilContractAccess& AAccess);
    // True for OK; the contract comes back on OK and also when it was stored during the dialog.
    // Own Execute: works under the contract rights, and a contract stored during the dialog comes back also on cancel.
    static bool Execute(TCivilContractRepository* ARepository, const TCompany& ACompany, TCivilContract& AContract,
                        const TCivilContractAccess& AAccess, const TContractBillPrintProc& APrint);

    QString DeadlinesText() const;
    TCivilContract ReadContract() const;
    bool Save();
    void LoadBills();
    int SelectedBillIndex() const;
    bool AddBill();
    bool EditBill();
    bool DeleteBill();
    bool ApproveBill();
    bool UnapproveBill();
    // The current date of the dialog's bill day; replaceable in tests.
    std::function<TDateTime()>& Clock() { return FClock; }

    const TCivilContract& Contract() const { return FContract; }
    const TContractBills& Bills() const { return FBills; }
    const TContractPersons& Persons() const { return FPersons; }
    QTabWidget* Tabs() const;
    const std::vector<QWidget*>& Editors() const { return FEditors; }
    TContractBillEditorFunc& BillEditor() { return FBillEditor; }
    TContractConfirmFunc& Confirmation() { return FConfirm; }
    TContractBillPrintProc& PrintProc() { return FPrint; }

private:
    void UpdateControls();
    void UpdateBillButtons();
    void LoadBillsFocusing(int AId);
    // The focused bill under the edit right; nullptr without either.
    const TContractBill* EditableBill() const;
    // A change of the focused bill the user confirms (a delete, an undone approval): AQuestion names it by its
    // number (%s); a TError of the store goes to the status line; the bills are read again.
    template <class TError>
    bool ConfirmedBillWrite(const char* AQuestion, const std::function<void(int ABillId)>& AWrite);
    void ShowBillStatus(const TContractBill& ABill, const QString& AText);
    TDateTime BillDay() const;

    TCivilContractRepository* FRepository;
    TCompany FCompany;
    TCivilContract FContract;
    TCivilContractAccess FAccess;
    bool FCanEdit;
    TContractPersons FPersons;
    TContractBills FBills;
    TLayoutGroup* FTabs = nullptr;
    TFilterComboBox* FKind = nullptr;
    QLineEdit* FNumber = nullptr;
    TFilterComboBox* FPerson = nullptr;
    TDateEdit* FConclusion = nullptr;
    TDateEdit* FStart = nullptr;
    TDateEdit* FEnd = nullptr;
    QPlainTextEdit* FSubject = nullptr;
    TFilterComboBox* FPayKind = nullptr;
    TNumberEdit* FAmount = nullptr;
    TNumberEdit* FRate = nullptr;
    TNumberEdit* FCopyright = nullptr;
    QCheckBox* FPremises = nullptr;
    QCheckBox* FEnforcement = nullptr;
    TFilterComboBox* FStatus = nullptr;
    QPlainTextEdit* FNotes = nullptr;
    QLineEdit* FOccupation = nullptr;
    TDateEdit* FZusRegistered = nullptr;
    TDateEdit* FZusDeregistered = nullptr;
    TDateEdit* FRudSent = nullptr;
    QLabel* FDeadlines = nullptr;
    TGridTableView* FBillView = nullptr;
    QPushButton* FAddBillButton = nullptr;
    QPushButton* FEditBillButton = nullptr;
    QPushButton* FDeleteBillButton = nullptr;
    QPushButton* FApproveBillButton = nullptr;
    QPushButton* FUnapproveBillButton = nullptr;
    TContractBillEditorFunc FBillEditor;
    TContractConfirmFunc FConfirm;
    TContractBillPrintProc FPrint;
    std::function<TDateTime()> FClock;
    std::vector<QWidget*> FEditors;
};
