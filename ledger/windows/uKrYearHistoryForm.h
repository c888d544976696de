#pragma once
// The frame of a window over one fiscal year of the books with the year's history (the periods, the year
// closing): the company's years with the one chosen, a summary line, the year's list and its history on two
// tabs of read-only grids, one quick search over both and "Zamknij". The window places the year's choice,
// the summary and the search among its own controls, in the order it builds them, and adds the columns.

#include "ledger/core/uKr.h"
#include "ui/uAppCodeForm.h"

class QLabel;
class TAppGridSearch;
class TFilterComboBox;

class TKrYearHistoryForm : public TAppCodeForm {
    Q_OBJECT
public:
    TFilterComboBox* YearCombo() const { return FYearCombo; }
    TGridTableView* View() const { return FView; }
    TGridTableView* HistoryView() const { return FHistoryView; }
    TAppGridSearch* Search() const { return FSearch; }
    QLabel* SummaryLabel() const { return FSummary; }
    QWidget* InitialFocus() override;

protected:
    using TAppCodeForm::TAppCodeForm;

    // "Rok:" with the captions of FYears, in AParent.
    void AddYearCombo(TLayoutGroup* AParent, int AWidth);
    // The summary in AParent, wrapped as the year's figures make it grow.
    void AddYearSummary(TLayoutGroup* AParent);
    // The two tabs, stretched in the body, each with its read-only grid.
    void AddYearTabs(const QString& AListCaption, int AHeight);
    // The search over both grids in AParent, then "Zamknij".
    void FinishYearTabs(TLayoutGroup* ASearchParent);
    // The year the combo shows; an empty one when there is none.
    TKrYear ChosenYear() const;
    void ShowSummary(const QString& AText);

    TKrYears FYears;
    TFilterComboBox* FYearCombo = nullptr;
    QLabel* FSummary = nullptr;
    TGridTableView* FView = nullptr;
    TGridTableView* FHistoryView = nullptr;
    TAppGridSearch* FSearch = nullptr;
};
