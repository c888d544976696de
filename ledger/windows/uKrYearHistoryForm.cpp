/*
 * Supplies the common controls of a year window as separate steps that the derived window calls in
 * its own order; AddYearTabs has to run before FinishYearTabs, which hands both grids to the
 * search.
 */
#include "ledger/windows/uKrYearHistoryForm.h"

#include "ledger/windows/uKrJournalUi.h"
#include "platform/widgets/FilterComboBox.h"
#include "ui/uAppGridSearch.h"

#include <QLabel>
#include <QTableView>

QWidget* TKrYearHistoryForm::InitialFocus() { return FView->Table(); }

void TKrYearHistoryForm::AddYearCombo(TLayoutGroup* AParent, int AWidth)
{
    // The captions are taken from FYears at this moment, so the derived window fills FYears first;
    // ChosenYear later resolves the combo against the same list.
    FYearCombo = AddCombo(AParent, QStringLiteral("Rok:"), KrYearCaptions(FYears), AWidth);
}

void TKrYearHistoryForm::AddYearSummary(TLayoutGroup* AParent)
{
    FSummary = AddSummaryLabel(AParent);
    FSummary->setWordWrap(true);
}

void TKrYearHistoryForm::AddYearTabs(const QString& AListCaption, int AHeight)
{
    TLayoutGroup* tabs = AddGroup(Body(), QString(), TLayoutDirection::Tabbed);
    Body()->SetItemStretch(tabs, 1);
    FView = AddGrid(AddGroup(tabs, AListCaption), AHeight);
    SetupReadOnlyGrid(FView);
    FHistoryView = AddGrid(AddGroup(tabs, QStringLiteral("Historia")), AHeight);
    SetupReadOnlyGrid(FHistoryView);
}

void TKrYearHistoryForm::FinishYearTabs(TLayoutGroup* ASearchParent)
{
    FSearch = new TAppGridSearch(this, ASearchParent, {FView, FHistoryView}, 200);
    AddFooterButton(QStringLiteral("Zamknij"), TAppIcon::aiExit, nullptr, mrCancel);
}

TKrYear TKrYearHistoryForm::ChosenYear() const { return KrChosenYear(FYears, FYearCombo); }

void TKrYearHistoryForm::ShowSummary(const QString& AText)
{
    FSummary->setText(AText);
    // The tooltip is set together with the text, so it cannot show figures of a year chosen
    // earlier.
    FSummary->setToolTip(AText);
}
