#pragma once
// The bills of civil contracts: the list of a payment month or year with its totals and due dates, and the
// dialog of one bill that calculates it while it is typed and stores it, approved or not.

#include "db/uCompany.h"
#include "payroll/contracts/uCivilContractRepository.h"
#include "payroll/model/uCivilContract.h"
#include "payroll/contracts/windows/uContractListForm.h"
#include "ui/uAppFormWidgets.h"

#include <QVariant>
#include <functional>

// Opens the bill dialog; on True the bill holds what was stored.
using TContractBillEditorFunc = std::function<bool(TContractBill& ABill)>;
using TContractBillPrintProc = std::function<void(const TContractBill& ABill)>;

// The 15th and the 20th of the month after the given one.
TDateTime ZusDueDate(int AYear, int AMonth);
TDateTime PitDueDate(int AYear, int AMonth);
// AText, and for an approved bill with an approval warning the warning after a blank with AIsError set.
QString BillApprovalStatusText(TCivilContractRepository* ARepository, const TContractBill& ABill, const QString& AText, bool& AIsError);
// "Rachunków: …; brutto …; …" of the bills, with the enforcement deductions when there are any.
QString BillTotalsText(const TContractBills& ABills);

class TfrmContractBills : public TContractListForm<TContractBill> {
    Q_OBJECT
public:
    // AToday 0: the system date. Raises EArgumentNilException without the repository (not owned).
    TfrmContractBills(QWidget* AOwner, TCivilContractRepository* ARepository, const TCompany& ACompany,
                      const TCivilContractAccess& AAccess, TDateTime AToday);

    void SetPrintProc(TContractBillPrintProc AProc);
    const TContractBillPrintProc& PrintProc() const { return FPrint; }
    // A year not listed leaves the year list without a selection (every year); AMonth 0: the whole year.
    void SetPeriod(int AYear, int AMonth);
    // ASelectId 0: the bill focused now.
    void LoadBills(int ASelectId) { LoadList(ASelectId); }
    int SelectedBillIndex() const { return SelectedIndex(); }
    bool SelectBill(int AId) { return SelectRecord(AId); }
    bool EditBill();
    bool DeleteBill();
    bool ApproveBill();
    bool UnapproveBill();
    bool PrintBill();

    QString SummaryText() const override;

protected:
    void LoadRecords(int ASelectId) override;
    void UpdateActions() override;

private:
    // The status of an approval just made, in the error colour when the bill carries a warning.
    void ShowApproved(const TContractBill& ABill);
    int PeriodYear() const;

    TCivilContractRepository* FRepository;
    TCivilContractAccess FAccess;
    TDateTime FToday;
    TFilterComboBox* FYear = nullptr;
    TFilterComboBox* FMonth = nullptr;
    QPushButton* FEditButton = nullptr;
    QPushButton* FDeleteButton = nullptr;
    QPushButton* FApproveButton = nullptr;
    QPushButton* FUnapproveButton = nullptr;
    QPushButton* FPrintButton = nullptr;
    TContractBillPrintProc FPrint;
};

class TfrmContractBill : public TAppCodeForm {
    Q_OBJECT
public:
    // Raises EArgumentNilException without the repository (not owned).
    TfrmContractBill(QWidget* AOwner, TCivilContractRepository* ARepository, const TCompany& ACompany, const TCivilContract& AContract,
                     const TContractBill& ABill, const TCivilContractAccess& AAccess);
    // True for OK, with the stored bill copied back.
    // Own Execute: works under the contract rights (TCivilContractAccess) and takes the bill's print procedure.
    static bool Execute(TCivilContractRepository* ARepository, const TCompany& ACompany, const TCivilContract& AContract,
                        TContractBill& ABill, const TCivilContractAccess& AAccess, const TContractBillPrintProc& APrint);

    void SetPrintProc(TContractBillPrintProc AProc);
    TContractBill ReadBill() const;
    // True when a calculation was made; without a payment day or gross the preview shows an empty calculation.
    bool Recalculate();
    void ShowCalculation(const TContractBill& ABill);
    bool Save(bool AApprove);
    // The amount of the first preview line whose caption begins with ACaption; Null for none.
    QVariant CalcValue(const QString& ACaption) const;
    // The note of that line.
    QString CalcNote(const QString& ACaption) const;

    const TContractBill& Bill() const { return FBill; }
    bool CanChange() const { return FCanEdit; }

private:
    void HoursChanged();

    TCivilContractRepository* FRepository;
    TCivilContract FContract;
    TContractBill FBill;
    TCivilContractAccess FAccess;
    bool FCanEdit;
    bool FCanApprove;
    bool FLoading = true;
    QLineEdit* FNumber = nullptr;
    TDateEdit* FIssueDate = nullptr;
    TDateEdit* FPaymentDate = nullptr;
    TDateEdit* FPeriodFrom = nullptr;
    TDateEdit* FPeriodTo = nullptr;
    TNumberEdit* FHours = nullptr;
    TNumberEdit* FGross = nullptr;
    QPlainTextEdit* FNotes = nullptr;
    QLabel* FRateLabel = nullptr;
    QLabel* FWarnings = nullptr;
    TGridTableView* FCalcView = nullptr;
    QPushButton* FPrintButton = nullptr;
    QPushButton* FApproveButton = nullptr;
    TContractBillPrintProc FPrint;
};
