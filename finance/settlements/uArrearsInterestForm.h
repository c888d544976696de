/*
 * Declares two windows: one holds a calculation request, the rates it runs on and the last result,
 * the other edits a single debt or payment. The calculator is filled through Initialize(), changed
 * through the add, update and delete methods or its own controls, and read back through const
 * accessors. Dialogs and printing sit behind std::function members that a caller can replace, so
 * the button methods can be driven without a user.
 */
#pragma once
// The interest calculator: debts with their payments, the kind of interest and the day of calculation;
// after every change the request goes to the arrears calculation and the window shows the result, the
// course of the calculation and its printout. The window computes nothing itself.

#include "finance/settlements/uArrearsInterest.h"
#include "ui/print/uPrintDocument.h"
#include "ui/uAppCodeForm.h"

#include <functional>

class QLabel;

using TArrearsPrinterProc = std::function<void(const TPrintDocument&)>;
using TArrearsDebtEditor = std::function<bool(TArrearsDebt& ADebt, const QString& ATitle)>;
using TArrearsPaymentEditor = std::function<bool(TArrearsPayment& APayment, const QString& ATitle)>;

// One form class serves both record types; AIsDebt is given at construction, so a form is built
// for a debt or for a payment and the matching Load and read methods belong together.
class TfrmArrearsEntry : public TAppCodeForm {
    Q_OBJECT
public:
    TfrmArrearsEntry(QWidget* AOwner, bool AIsDebt);
    bool Validate();
    void LoadDebt(const TArrearsDebt& ADebt);
    void LoadPayment(const TArrearsPayment& APayment);
    TArrearsDebt Debt() const;
    TArrearsPayment Payment() const;
    QLineEdit* DescriptionEdit() const { return FDescription; }
    TNumberEdit* AmountEdit() const { return FAmount; }
    TDateEdit* DateEdit() const { return FDate; }

    // Has the same signature as TArrearsDebtEditor, so it can be assigned to DebtEditor()
    // directly. The record is passed by non-const reference: changes come back through the
    // argument.
    static bool EditDebt(TArrearsDebt& ADebt, const QString& ATitle);
    static bool EditPayment(TArrearsPayment& APayment, const QString& ATitle);

private:
    bool FIsDebt;
    // Starts null, unlike the two pointers below, which are indeterminate until the constructor
    // sets them. DescriptionEdit() returns it unchecked.
    QLineEdit* FDescription = nullptr;
    TNumberEdit* FAmount;
    TDateEdit* FDate;
};

class TfrmArrearsInterest : public TAppCodeForm {
    Q_OBJECT
public:
    explicit TfrmArrearsInterest(QWidget* AOwner);

    void Initialize(const TArrearsInterestRequest& ARequest, const TArrearsRateTimeline& ARates);
    bool Recalculate();
    int FocusedDebt() const;
    int FocusedPayment() const;
    bool FocusDebt(int AIndex);
    int AddDebt(const QString& ADescription, Currency AAmount, TDateTime ADueDate);
    void UpdateDebt(int AIndex, const QString& ADescription, Currency AAmount, TDateTime ADueDate);
    void DeleteDebt(int AIndex);
    // A payment is addressed by its debt's index together with its own; the payment index alone
    // identifies nothing.
    int AddPayment(int ADebt, TDateTime ADate, Currency AAmount);
    void UpdatePayment(int ADebt, int APayment, TDateTime ADate, Currency AAmount);
    void DeletePayment(int ADebt, int APayment);
    // Being const, it cannot call Recalculate(), so the document reflects the state left by
    // earlier calls.
    TPrintDocument ToPrintDocument() const;
    bool Print();

    // The buttons of the two groups, as the user presses them.
    void AddDebtClick();
    void EditDebtClick();
    void DeleteDebtClick();
    void AddPaymentClick();
    void EditPaymentClick();
    void DeletePaymentClick();

    // Takes the request by const reference and returns nothing, so the caller's request stays as
    // it was.
    static void Execute(const TArrearsInterestRequest& ARequest, const TArrearsRateTimeline& ARates);

    // This and the next two accessors return references to members: they follow later changes and
    // die with the window, so copy what must outlive it.
    const TArrearsInterestRequest& Request() const { return FRequest; }
    const TArrearsInterestResult& Calculation() const { return FCalc; }
    const TArrearsRateTimeline& Rates() const { return FRates; }
    TFilterComboBox* KindCombo() const { return FKind; }
    TFilterComboBox* TaxRateCombo() const { return FTaxRate; }
    TNumberEdit* ContractRateEdit() const { return FContractRate; }
    TFilterComboBox* OrderCombo() const { return FOrder; }
    TDateEdit* CalculationDateEdit() const { return FCalcDate; }
    QLabel* RateInfoLabel() const { return FRateInfo; }
    QLabel* SummaryLabel() const { return FSummary; }
    TGridTableView* DebtsView() const { return FDebtsView; }
    TGridTableView* PaymentsView() const { return FPaymentsView; }
    TGridTableView* FlowView() const { return FFlowView; }
    TArrearsPrinterProc& Printer() { return FPrinter; }
    // The entry dialogs; tests put their own answers here.
    TArrearsDebtEditor& DebtEditor() { return FDebtEditor; }
    TArrearsPaymentEditor& PaymentEditor() { return FPaymentEditor; }

private:
    void ReadEditors();
    void UpdateKindControls();
    void EditorChanged();
    void RebuildRateInfo();
    void FillDebts();
    void FillPayments();
    void FillFlow();

    // Held by value, so edits work on the window's own copy.
    TArrearsInterestRequest FRequest;
    TArrearsRateTimeline FRates;
    TArrearsInterestResult FCalc;
    bool FLoading = false;
    TFilterComboBox* FKind;
    TFilterComboBox* FTaxRate;
    TNumberEdit* FContractRate;
    TFilterComboBox* FOrder;
    TDateEdit* FCalcDate;
    QLabel* FRateInfo;
    TLayoutGroup* FTabs;
    TGridTableView* FDebtsView;
    TGridTableView* FPaymentsView;
    TGridTableView* FFlowView;
    QLabel* FSummary;
    TArrearsPrinterProc FPrinter;
    TArrearsDebtEditor FDebtEditor;
    TArrearsPaymentEditor FPaymentEditor;
    // The course grid's rows as printed: its first eleven cells.
    QList<QStringList> FFlowPrintRows;
};
