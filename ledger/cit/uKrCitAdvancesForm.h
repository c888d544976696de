#pragma once
// The corporate income tax advances of one fiscal year: every period as the calculator gives it from the
// turnovers, the adjustments and the losses, with its statement and automatic adjustments; saving an
// advance in period order (optionally with its buffer posting), taking it back, marking it paid, its tax
// transfer and the interest on a late one, and the manual adjustments of the year. The window computes
// nothing: the calculator and the CIT store decide, the window asks and reports.

#include "db/uCompany.h"
#include "finance/settlements/uArrearsInterest.h"
#include "ledger/cit/uKrCit.h"
#include "ledger/cit/uKrCitAdjustmentForm.h"
#include "ui/uAppCodeForm.h"

#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QPushButton;
class QTabWidget;
class TAppGridSearch;
class TFilterComboBox;
class TKrRepository;
class TKrCitRepository;
class TKrCitCalculator;
class IKrCitTaxPosting;
class IKrCitTransferTarget;

using TKrCitConfirmFunc = std::function<bool(const QString&)>;
using TKrCitClockFunc = std::function<TDateTime()>;
using TKrCitInterestViewerFunc = std::function<void(const TArrearsInterestRequest&)>;

class TfrmKrCitAdvances : public TAppCodeForm {
    Q_OBJECT
public:
    // Raises EArgumentNilException without the books or the CIT store (neither owned); year 0: the year of today.
    TfrmKrCitAdvances(QWidget* AOwner, TKrRepository* ABooks, TKrCitRepository* ACit, const TCompany& ACompany,
                      const TKrCitAccess& AAccess, std::shared_ptr<IKrTurnoverSource> ATurnovers, qint32 AYearId);
    ~TfrmKrCitAdvances() override;
    static void Execute(TKrRepository* ABooks, TKrCitRepository* ACit, const TCompany& ACompany, const TKrCitAccess& AAccess,
                        std::shared_ptr<IKrTurnoverSource> ATurnovers);

    void SelectYear(qint32 AYearId);
    bool Recalculate();
    // Index into Advances() of the focused period, -1 without one.
    int SelectedAdvance() const;
    // Index into Adjustments() of the focused adjustment, -1 without one.
    int SelectedAdjustment() const;
    // A saved period is saved again as the books give it now; a new amount of an advance with a document
    // asks Confirm before the document is replaced.
    bool SaveAdvance();
    bool DeleteAdvance();
    bool TogglePaid();
    bool CreateTransfer();
    bool AddAdjustment();
    bool EditAdjustment();
    bool DeleteAdjustment();
    // Raises EArgumentException with the reason the selected advance bears no interest.
    TArrearsInterestRequest InterestRequest() const;
    bool OpenInterest();

    const TKrYear& Year() const { return FYear; }
    const TKrCitRates& Rates() const { return FRates; }
    const TKrCitSettings& Settings() const { return FSettings; }
    const TKrCitAdvances& Advances() const { return FAdvances; }
    const TKrCitAdjustments& Adjustments() const { return FAdjustments; }
    TKrCitCalculator& Calculator() const { return *FCalculator; }

    TFilterComboBox* YearCombo() const { return FYearCombo; }
    QCheckBox* ApprovedOnlyCheck() const { return FApprovedOnly; }
    QPushButton* SaveButton() const { return FSaveButton; }
    QPushButton* DeleteButton() const { return FDeleteButton; }
    QPushButton* PaidButton() const { return FPaidButton; }
    QPushButton* TransferButton() const { return FTransferButton; }
    QPushButton* InterestButton() const { return FInterestButton; }
    QPushButton* AddAdjustmentButton() const { return FAddAdjustmentButton; }
    QPushButton* EditAdjustmentButton() const { return FEditAdjustmentButton; }
    QPushButton* DeleteAdjustmentButton() const { return FDeleteAdjustmentButton; }
    TAppGridSearch* Search() const { return FSearch; }
    QLabel* SummaryLabel() const { return FSummary; }
    QTabWidget* Tabs() const;
    TGridTableView* AdvancesView() const { return FAdvancesView; }
    TGridTableView* StatementView() const { return FStatementView; }
    TGridTableView* AdjustmentsView() const { return FAdjustmentsView; }
    TGridTableView* AutoView() const { return FAutoView; }

    TKrCitAdjustmentEditorFunc& AdjustmentEditor() { return FAdjustmentEditor; }
    TKrCitConfirmFunc& Confirm() { return FConfirm; }
    TKrCitClockFunc& Clock() { return FClock; }
    // Empty: the program's interest calculator.
    TKrCitInterestViewerFunc& InterestViewer() { return FInterestViewer; }
    std::shared_ptr<IKrCitTaxPosting>& Posting() { return FPosting; }
    std::shared_ptr<IKrCitTransferTarget>& Transfer() { return FTransfer; }

    QWidget* InitialFocus() override;

private:
    bool CanWrite() const;
    TDateTime Today() const;
    void FillAdvances();
    void FillStatement();
    void FillAutoAdjustments();
    void FillAdjustments();
    void UpdateSummary();
    void UpdateButtons();
    void ShowTabTools();
    bool FocusPeriod(qint32 APeriodNumber);
    // Year and month of the fiscal year's month APeriodNumber (1: the month of its first day).
    void MonthOfPeriod(qint32 APeriodNumber, int& AYear, int& AMonth) const;
    QString ProviderCaption(const TKrCitAdjustment& AAdjustment) const;
    QString DocumentText(qint32 ADocumentId) const;

    TKrRepository* FBooks;
    TKrCitRepository* FCit;
    TCompany FCompany;
    TKrCitAccess FAccess;
    std::unique_ptr<TKrCitCalculator> FCalculator;
    TKrYears FYears;
    TKrYear FYear;
    TKrCitRates FRates = TKrCitRates::Default();
    TKrCitSettings FSettings;
    TKrCitAdvances FAdvances;
    TKrCitAdjustments FAdjustments;
    bool FLoading = false;

    TFilterComboBox* FYearCombo = nullptr;
    QCheckBox* FApprovedOnly = nullptr;
    QPushButton* FRecalculateButton = nullptr;
    QPushButton* FSaveButton = nullptr;
    QPushButton* FDeleteButton = nullptr;
    QPushButton* FPaidButton = nullptr;
    QPushButton* FTransferButton = nullptr;
    QPushButton* FInterestButton = nullptr;
    QPushButton* FAddAdjustmentButton = nullptr;
    QPushButton* FEditAdjustmentButton = nullptr;
    QPushButton* FDeleteAdjustmentButton = nullptr;
    TGridTableView* FAdvancesView = nullptr;
    TGridTableView* FStatementView = nullptr;
    TGridTableView* FAdjustmentsView = nullptr;
    TGridTableView* FAutoView = nullptr;
    TAppGridSearch* FSearch = nullptr;
    QLabel* FSummary = nullptr;
    TLayoutGroup* FTabs = nullptr;
    TLayoutGroup* FAdvanceTools = nullptr;
    TLayoutGroup* FAdjustmentTools = nullptr;

    TKrCitAdjustmentEditorFunc FAdjustmentEditor;
    TKrCitConfirmFunc FConfirm;
    TKrCitClockFunc FClock;
    TKrCitInterestViewerFunc FInterestViewer;
    std::shared_ptr<IKrCitTaxPosting> FPosting;
    std::shared_ptr<IKrCitTransferTarget> FTransfer;
};
