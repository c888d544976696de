/*
 * Declares a form that keeps its invoice store, company, report, shown candidates, surpluses and
 * recoveries as members, and offers loading, recording and printing as public calls beside the
 * widgets. The invoice store comes in through Initialize and the VAT register through a setter of
 * its own, so a form can have the first without the second. The accessors hand out the form's own
 * members, so what a caller holds changes along with the form.
 */
#pragma once
// Unpaid sales invoices past their due date on a chosen day: the decreases of the bad-debt relief recorded in
// the VAT register one by one or all at once, the printout, and the increases owed after later payments.

#include "db/uCompany.h"
#include "finance/settlements/uBadDebt.h"
#include "finance/settlements/uBadDebtRecovery.h"
#include "finance/settlements/uSettlementSurplus.h"
#include "ui/uAppCodeForm.h"

#include <functional>

class QLabel;
class QPushButton;
class TDateEdit;
class TFilterComboBox;
class TInvoiceRepository;
class TVatRegisterRepository;

class TfrmBadDebts : public TAppCodeForm {
    Q_OBJECT
public:
    explicit TfrmBadDebts(QWidget* AOwner = nullptr);
    ~TfrmBadDebts() override;

    static void Execute(TInvoiceRepository* AInvoices, const TCompany& ACompany, TDateTime AAsOf, TVatRegisterRepository* AVatRegister);

    // Raises EArgumentNilException without an invoice store.
    void Initialize(TInvoiceRepository* AInvoices, const TCompany& ACompany, TDateTime AAsOf);
    void LoadReport();
    QString SurplusAmounts(const TBadDebtCandidate& ACandidate) const;
    QString NotesText(const TBadDebtCandidate& ACandidate) const;
    int BuyersWithSurplus() const;
    bool Print();
    int FocusedIndex() const;
    bool RecordCorrection(int AIndex);
    int RecordAllCorrections();
    bool RecordIncrease(int AIndex);

    // Only stores the pointer; nothing is loaded or redrawn here, and the register has to stay
    // alive for as long as the form uses it.
    void SetVatRegister(TVatRegisterRepository* ARegister) { FVatRegister = ARegister; }
    const TBadDebtReport& Report() const { return FReport; }
    const TBadDebtCandidates& Shown() const { return FShown; }
    const TBadDebtRecoveries& Recoveries() const { return FRecoveries; }
    QString SummaryText() const;
    TDateEdit* AsOfEdit() const { return FAsOf; }
    TFilterComboBox* FilterCombo() const { return FFilter; }
    TGridTableView* View() const { return FView; }
    TGridTableView* RecoveryView() const { return FRecoveryView; }
    QPushButton* RecordButton() const { return FRecordButton; }
    QPushButton* RecordAllButton() const { return FRecordAllButton; }
    QPushButton* IncreaseButton() const { return FIncreaseButton; }
    QWidget* InitialFocus() override;

    // Both hooks start empty, and calling an empty std::function throws std::bad_function_call, so
    // test them before use.
    std::function<bool(const QString& AQuestion)> FConfirm;
    std::function<void(const TPrintDocument& ADocument)> FPrinter;

private:
    TBadDebtInvoices GatherInvoices(TDateTime ADay);
    void LoadSurpluses(TDateTime ADay);
    void ShowCandidates();
    void GatherRecoveries();
    void ShowRecoveries();
    QString RegisterState(const TBadDebtCandidate& ACandidate);
    QString RecordOne(const TBadDebtCandidate& ACandidate);

    TInvoiceRepository* FInvoices = nullptr;
    // Held by value, so later changes to the caller's company object do not reach the form.
    TCompany FCompany;
    TBadDebtReport FReport;
    TBadDebtCandidates FShown;
    // The widget pointers start as null, and the accessors above return null until they are
    // assigned.
    TDateEdit* FAsOf = nullptr;
    TFilterComboBox* FFilter = nullptr;
    QLabel* FSummary = nullptr;
    TGridTableView* FView = nullptr;
    bool FLoading = false;
    TVatRegisterRepository* FVatRegister = nullptr;
    TBadDebtRecoveries FRecoveries;
    TGridTableView* FRecoveryView = nullptr;
    TSettlementSurpluses FSurpluses;
    QPushButton* FRecordButton = nullptr;
    QPushButton* FRecordAllButton = nullptr;
    QPushButton* FIncreaseButton = nullptr;
};
