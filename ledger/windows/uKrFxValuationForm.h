/*
 * Declares the window that shows and runs the FX valuation for one company, one year at a time.
 * The last computed valuation and the tax report are kept as members, and the accessors hand them
 * out by const reference, so what a caller sees through such a reference changes when the form
 * replaces them. The repository is held by plain pointer and has to outlive the form, while the
 * rate source is shared. Yes/no questions pass through a function object that can be replaced, so
 * a caller can answer them without a dialog.
 */
#pragma once
// The balance-sheet valuation of a year's foreign-currency items at the NBP average rates of the year's last
// day: its preview, its posting as a buffer document of unrealised differences, its reversal in the next year,
// and the year's FX differences for the income tax.

#include "db/uCompany.h"
#include "ledger/core/uKrFxValuationRepository.h"
#include "ui/uAppCodeForm.h"

#include <functional>
#include <memory>

class QPushButton;
class TAppGridSearch;
class TFilterComboBox;

using TKrConfirmFunc = std::function<bool(const QString&)>;

class TfrmKrFxValuation : public TAppCodeForm {
    Q_OBJECT
public:
    TfrmKrFxValuation(QWidget* AOwner, TKrFxValuationRepository* ARepository, const TCompany& ACompany,
                      const TKrSettlementAccess& AAccess, std::shared_ptr<IKrRateSource> ARates, qint32 AYearId);
    static void Execute(TKrFxValuationRepository* ARepository, const TCompany& ACompany, const TKrSettlementAccess& AAccess,
                        std::shared_ptr<IKrRateSource> ARates, qint32 AYearId);

    void SelectYear(qint32 AYearId);
    void LoadData();
    bool PreviewValuation();
    bool ExecuteValuation();
    bool ReverseValuation();

    const TKrFxValuation& Valuation() const { return FValuation; }
    bool Saved() const { return FSaved; }
    const TKrFxTaxReport& TaxReport() const { return FTaxReport; }
    bool CanEdit() const { return FCanEdit; }
    TFilterComboBox* YearCombo() const { return FYearCombo; }
    TGridTableView* View() const { return FView; }
    TGridTableView* TaxView() const { return FTaxView; }
    QLabel* SummaryLabel() const { return FSummary; }
    QLabel* TaxSummaryLabel() const { return FTaxSummary; }
    TAppGridSearch* Search() const { return FSearch; }
    QPushButton* PreviewButton() const { return FPreviewButton; }
    QPushButton* ExecuteButton() const { return FExecuteButton; }
    QPushButton* ReverseButton() const { return FReverseButton; }
    // Returns a changeable reference, so assigning to the result replaces the question for this
    // form alone.
    TKrConfirmFunc& Confirm() { return FConfirm; }
    QWidget* InitialFocus() override;

private:
    TKrYear ChosenYear() const;
    QString BalanceDayText() const;
    void FillValuation();
    void UpdateSummary();
    void UpdateButtons();

    TKrFxValuationRepository* FRepository;
    TCompany FCompany;
    TKrSettlementAccess FAccess;
    std::shared_ptr<IKrRateSource> FRates;
    // Has no default here, unlike FSaved, so the constructor must set it before CanEdit is read.
    bool FCanEdit;
    TKrYears FYears;
    TKrFxValuation FValuation;
    bool FSaved = false;
    TKrFxTaxReport FTaxReport;
    TKrConfirmFunc FConfirm;
    // The widget pointers start as null, and their accessors return null until the widgets are
    // built.
    TFilterComboBox* FYearCombo = nullptr;
    QLabel* FSummary = nullptr;
    QLabel* FTaxSummary = nullptr;
    TGridTableView* FView = nullptr;
    TGridTableView* FTaxView = nullptr;
    TAppGridSearch* FSearch = nullptr;
    QPushButton* FPreviewButton = nullptr;
    QPushButton* FExecuteButton = nullptr;
    QPushButton* FReverseButton = nullptr;
};
