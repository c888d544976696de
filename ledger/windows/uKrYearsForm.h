#pragma once
// The fiscal years of the current company with the periods of the selected year: adding a year, changing
// its settings, deleting it and opening its chart of accounts.

#include "db/uCompany.h"
#include "ledger/core/uKrAccess.h"
#include "ledger/core/uKr.h"
#include "ui/uAppCodeForm.h"

#include <QList>
#include <functional>

class QLabel;
class QPushButton;
class TAppGridSearch;
class TKrRepository;

// True when the year was saved; the reference then holds the stored year.
using TKrYearEditorFunc = std::function<bool(TKrYear& AYear)>;
using TKrYearConfirmFunc = std::function<bool(const QString& AText)>;
using TKrYearChartProc = std::function<void(const TKrYear& AYear)>;
using TKrTodayFunc = std::function<TDateTime()>;

class TfrmKrYears : public TAppCodeForm {
    Q_OBJECT
public:
    // Raises EArgumentNilException without a repository.
    TfrmKrYears(QWidget* AOwner, TKrRepository* ARepository, const TCompany& ACompany, const TKrAccess& AAccess);
    static void Execute(TKrRepository* ARepository, const TCompany& ACompany, const TKrAccess& AAccess);

    // ASelectId: negative no preference (the last year), 0 the focused year, positive that year.
    void LoadData(qint32 ASelectId);
    // Index into Years of the focused row; -1 without one.
    int SelectedYear() const;
    bool SelectYear(qint32 AYearId);
    bool NewYear();
    bool EditYear();
    bool DeleteYear();
    bool OpenChart();

    const TKrYears& Years() const { return FYears; }
    const TKrPeriods& Periods() const { return FPeriods; }
    const QList<int>& AccountCounts() const { return FAccountCounts; }
    TAppGridSearch* Search() const { return FSearch; }
    QLabel* SummaryLabel() const { return FSummary; }
    TGridTableView* YearsView() const { return FYearsView; }
    TGridTableView* PeriodsView() const { return FPeriodsView; }
    QPushButton* NewButton() const { return FNewButton; }
    QPushButton* EditButton() const { return FEditButton; }
    QPushButton* DeleteButton() const { return FDeleteButton; }
    QPushButton* ChartButton() const { return FChartButton; }
    TKrYearEditorFunc& YearEditor() { return FYearEditor; }
    TKrYearConfirmFunc& Confirm() { return FConfirm; }
    const TKrYearChartProc& ChartProc() const { return FChartProc; }
    // An empty procedure hides "Plan kont...".
    void SetChartProc(TKrYearChartProc AProc);
    TKrTodayFunc& Today() { return FToday; }
    QWidget* InitialFocus() override;

private:
    void FillPeriods();
    void UpdateButtons();

    TKrRepository* FRepository;
    TCompany FCompany;
    TKrAccess FAccess;
    TKrYears FYears;
    TKrPeriods FPeriods;
    QList<int> FAccountCounts;
    bool FLoading = false;
    TAppGridSearch* FSearch = nullptr;
    QLabel* FSummary = nullptr;
    TGridTableView* FYearsView = nullptr;
    TGridTableView* FPeriodsView = nullptr;
    QPushButton* FNewButton = nullptr;
    QPushButton* FEditButton = nullptr;
    QPushButton* FDeleteButton = nullptr;
    QPushButton* FChartButton = nullptr;
    TKrYearEditorFunc FYearEditor;
    TKrYearConfirmFunc FConfirm;
    TKrYearChartProc FChartProc;
    TKrTodayFunc FToday;
};
