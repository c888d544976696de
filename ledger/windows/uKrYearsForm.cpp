/*
 * Shows a company's fiscal years in one grid and the periods of the focused year in a second.
 * LoadData reads and sorts the years, fills the first grid and restores the focus; FillPeriods and
 * UpdateButtons then bring the periods and the toolbar in line with the focused row. The commands
 * work on a copy of a year, pass it to a replaceable callback or to the repository, and reload
 * once that has gone through. FYears and FAccountCounts are parallel lists, and FLoading silences
 * the focus handler while the grid is being changed.
 */
#include "ledger/windows/uKrYearsForm.h"

#include "ledger/core/uKrRepository.h"
#include "ledger/windows/uKrChartForm.h"
#include "ledger/windows/uKrJournalUi.h"
#include "ledger/windows/uKrYearForm.h"
#include "platform/rtl/Format.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppGridKeys.h"
#include "ui/uAppGridSearch.h"
#include "ui/uAppTheme.h"

#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <algorithm>

namespace {

// Both enums number the grid columns in the order in which the constructor adds them, so a column
// inserted there needs its entry at the same place here. Column 0 is the hidden Id by which rows
// are found again.
enum { kycId, kycName, kycFrom, kycTo, kycMonths, kycUnit, kycIncome, kycCost, kycState, kycAccounts };
enum { kpcId, kpcNumber, kpcMonth, kpcFrom, kpcTo, kpcState, kpcClosedBy, kpcClosedAt };

const QString KrYearsTitle = QStringLiteral("Lata obrotowe");

} // namespace

TfrmKrYears::TfrmKrYears(QWidget* AOwner, TKrRepository* ARepository, const TCompany& ACompany, const TKrAccess& AAccess)
    : TAppCodeForm(AOwner, KrYearsTitle, Format(QStringLiteral("%s (NIP %s)"), ACompany.ShortName, ACompany.NipText())),
      FRepository(ARepository), FCompany(ACompany), FAccess(AAccess)
{
    // Up to here the pointer has only been stored; the check has to come before LoadData at the
    // end of the constructor, which calls the repository.
    if (!ARepository)
        throw EArgumentNilException(QStringLiteral("Lata obrotowe wymagają repozytorium ksiąg."));
    // These three defaults can be replaced through YearEditor(), Confirm() and Today(), so the
    // commands can run without the real dialogs or the system date.
    FYearEditor = [this](TKrYear& AYear) { return TfrmKrYear::Execute(FRepository, FCompany, AYear, FAccess); };
    // The leading :: is needed because the member Confirm() would otherwise hide the free function
    // of that name.
    FConfirm = [](const QString& AText) { return ::Confirm(AText, KrYearsTitle, false, QStringLiteral("Usuń")); };
    FToday = [] { return Date(); };

    resize(1120, 560);
    TLayoutGroup* tools = AddPanel(Body(), TLayoutDirection::Horizontal);
    FNewButton = AddButton(tools, QStringLiteral("Nowy rok..."), TAppIcon::aiAdd, [this] { NewYear(); });
    FEditButton = AddButton(tools, QStringLiteral("Ustawienia roku..."), TAppIcon::aiEdit, [this] { EditYear(); });
    FDeleteButton = AddButton(tools, QStringLiteral("Usuń rok"), TAppIcon::aiDelete, [this] { DeleteYear(); });
    FChartButton = AddButton(tools, QStringLiteral("Plan kont..."), TAppIcon::aiBoard, [this] { OpenChart(); });
    AddButton(tools, QStringLiteral("Odśwież"), TAppIcon::aiRefresh, [this] { LoadData(0); });
    // Made before the grids, so Tab walks the toolbar first.
    FSearch = new TAppGridSearch(this, tools, {}, 200);
    FSummary = AddSummaryLabel(tools);
    FSummary->setWordWrap(true);

    TLayoutGroup* grids = AddPanel(Body(), TLayoutDirection::Horizontal);
    // Two header captions are wider than their nominal columns in our fonts: those columns are wider.
    FYearsView = AddGrid(grids, 300);
    FYearsView->Table()->setToolTip(QStringLiteral("Lata obrotowe firmy - dwuklik: ustawienia roku"));
    FYearsView->setMinimumWidth(700);
    SetupReadOnlyGrid(FYearsView);
    AddGridColumn(FYearsView, QStringLiteral("Id"), TGridValueType::Integer, 0, true);
    AddGridColumn(FYearsView, QStringLiteral("Rok"), TGridValueType::String, 80);
    AddGridDateColumn(FYearsView, QStringLiteral("Od"), 85);
    AddGridDateColumn(FYearsView, QStringLiteral("Do"), 85);
    AddGridColumn(FYearsView, QStringLiteral("Miesięcy"), TGridValueType::Integer, 60);
    AddGridColumn(FYearsView, QStringLiteral("Typ jednostki"), TGridValueType::String, 150);
    AddGridColumn(FYearsView, QStringLiteral("Rachunek zysków i strat"), TGridValueType::String, 150);
    AddGridColumn(FYearsView, QStringLiteral("Ewidencja kosztów"), TGridValueType::String, 150);
    AddGridColumn(FYearsView, QStringLiteral("Stan"), TGridValueType::String, 70);
    AddGridColumn(FYearsView, QStringLiteral("Liczba kont"), TGridValueType::Integer, 75);

    FPeriodsView = AddGrid(grids, 300);
    FPeriodsView->Table()->setToolTip(QStringLiteral("Okresy zaznaczonego roku obrotowego (tylko do podglądu - okresy zamyka "
                                                     "moduł dokumentów księgowych)"));
    FPeriodsView->setMinimumWidth(420);
    SetupReadOnlyGrid(FPeriodsView);
    AddGridColumn(FPeriodsView, QStringLiteral("Id"), TGridValueType::Integer, 0, true);
    AddGridColumn(FPeriodsView, QStringLiteral("Nr"), TGridValueType::Integer, 40);
    TGridColumn* month = AddGridMonthColumn(FPeriodsView, QStringLiteral("Okres"), 110);
    // A period that is not a whole month has a null month cell, and its caption is supplied here.
    // The record number is used directly as an index into FPeriods, matching the order in which
    // FillPeriods writes the rows. FillPeriods replaces the list before it resizes the grid, so
    // when 13 periods give way to 12, record 12 can briefly lie outside the list; hence the range
    // check.
    month->SetOnGetDisplayText([this](TGridColumn*, int ARecord, QString& AText) {
        if (ARecord >= 0 && ARecord < FPeriods.size() && !FPeriods[ARecord].IsMonth())
            AText = FPeriods[ARecord].Caption();
    });
    AddGridDateColumn(FPeriodsView, QStringLiteral("Od"), 85);
    AddGridDateColumn(FPeriodsView, QStringLiteral("Do"), 85);
    AddGridColumn(FPeriodsView, QStringLiteral("Stan"), TGridValueType::String, 80);
    AddGridColumn(FPeriodsView, QStringLiteral("Zamknął"), TGridValueType::String, 120);
    AddGridDateTimeColumn(FPeriodsView, QStringLiteral("Data zamknięcia"), 120);

    // The search was created with no views, so the grids are registered here, once they exist.
    FSearch->AddView(FYearsView);
    FSearch->AddView(FPeriodsView);
    FYearsView->OnFocusedRecordChanged = [this](TGridTableView*, int, int, bool) {
        // While LoadData or SelectYear moves the focus, the list and the grid may not match yet.
        // Both methods refresh the periods and buttons themselves when they are done.
        if (FLoading)
            return;
        FillPeriods();
        UpdateButtons();
    };
    BindGridActions(FYearsView, {[this] { EditYear(); }, [this] { DeleteYear(); }, nullptr});
    StatusLabel()->setWordWrap(true);
    AddFooterButton(QStringLiteral("Zamknij"), TAppIcon::aiExit, nullptr, mrCancel)->setDefault(true);

    // Set through the setter so that the visibility of the chart button follows; the button must
    // therefore already exist.
    SetChartProc([this](const TKrYear& AYear) { TfrmKrChart::Execute(FRepository, FCompany, FAccess, AYear.Id); });
    LoadData(0);
}

void TfrmKrYears::Execute(TKrRepository* ARepository, const TCompany& ACompany, const TKrAccess& AAccess)
{
    EnsureAppTheme();
    TfrmKrYears form(nullptr, ARepository, ACompany, AAccess);
    form.exec();
}

QWidget* TfrmKrYears::InitialFocus() { return FYearsView->Table(); }

void TfrmKrYears::SetChartProc(TKrYearChartProc AProc)
{
    FChartProc = std::move(AProc);
    SetControlVisible(FChartButton, static_cast<bool>(FChartProc));
}

void TfrmKrYears::LoadData(qint32 ASelectId)
{
    // The focused year has to be resolved before FYears is replaced, as SelectedYear looks the Id
    // up in the current list. With no focused row, as on the first load, 0 turns into -1 and the
    // last year is chosen below.
    if (ASelectId == 0) {
        const int i = SelectedYear();
        ASelectId = i >= 0 ? FYears[i].Id : -1;
    }
    FYears = FRepository->GetYears(FCompany.Id);
    // Ordering by start date makes the last entry the latest year, which the default selection
    // relies on. Years with the same start date keep the repository's order.
    std::stable_sort(FYears.begin(), FYears.end(), [](const TKrYear& A, const TKrYear& B) { return A.DateFrom < B.DateFrom; });
    FAccountCounts.clear();
    int open = 0;
    FLoading = true;
    FYearsView->BeginUpdate();
    SetGridRowCount(FYearsView, static_cast<int>(FYears.size()));
    for (int i = 0; i < FYears.size(); ++i) {
        const TKrYear& y = FYears[i];
        const int accounts = static_cast<int>(FRepository->GetAccounts(y.Id).size());
        // Appended in the same pass as the rows, so FAccountCounts[i] belongs to FYears[i];
        // NewYear depends on this.
        FAccountCounts << accounts;
        if (!y.IsClosed())
            ++open;
        SetGridValue(FYearsView, i, kycId, y.Id);
        SetGridValue(FYearsView, i, kycName, y.DisplayName());
        SetGridDate(FYearsView, i, kycFrom, y.DateFrom);
        SetGridDate(FYearsView, i, kycTo, y.DateTo);
        SetGridValue(FYearsView, i, kycMonths, y.MonthCount());
        SetGridValue(FYearsView, i, kycUnit, KrUnitTypeCaption(y.UnitType));
        SetGridValue(FYearsView, i, kycIncome, KrIncomeVariantCaption(y.IncomeVariant));
        SetGridValue(FYearsView, i, kycCost, KrCostVariantCaption(y.CostVariant));
        SetGridValue(FYearsView, i, kycState, KrYearStateCaption(y.State));
        SetGridValue(FYearsView, i, kycAccounts, accounts);
    }
    FYearsView->EndUpdate();
    // With the Ids 4, 7 and 9 in date order, -1 becomes 9. In a company without years it stays
    // negative and no row is looked up.
    if (ASelectId < 0 && !FYears.isEmpty())
        ASelectId = FYears.last().Id;
    if (ASelectId > 0)
        LocateGridRow(FYearsView, ASelectId, kycId);
    FLoading = false;
    // Called explicitly because the focus handler ignored the changes made while FLoading was set.
    FillPeriods();
    const QString summary =
        FYears.isEmpty() ? QStringLiteral("Firma nie ma jeszcze lat obrotowych - dodaj pierwszy rok („Nowy rok...”).")
                         : Format(QStringLiteral("Lat obrotowych: %d, otwartych: %d."), static_cast<int>(FYears.size()), open);
    FSummary->setText(summary);
    FSummary->setToolTip(summary);
    UpdateButtons();
    // Commands set their own message after LoadData, so their result replaces this notice.
    if (!FAccess.CanEditAccounts())
        SetStatus(FAccess.AccountsDeniedText(upEdit));
}

void TfrmKrYears::FillPeriods()
{
    // Without a selected year the list becomes empty and the periods grid is cleared, so no
    // periods of an earlier selection remain.
    const int i = SelectedYear();
    FPeriods = i >= 0 ? FRepository->GetPeriods(FYears[i].Id) : TKrPeriods();
    FPeriodsView->BeginUpdate();
    SetGridRowCount(FPeriodsView, static_cast<int>(FPeriods.size()));
    for (int r = 0; r < FPeriods.size(); ++r) {
        const TKrPeriod& p = FPeriods[r];
        SetGridValue(FPeriodsView, r, kpcId, p.Id);
        SetGridValue(FPeriodsView, r, kpcNumber, p.Number);
        if (p.IsMonth()) {
            const QDate from = ToQDate(p.DateFrom);
            SetGridMonth(FPeriodsView, r, kpcMonth, from.year(), from.month());
        } else {
            // The null value leaves the text to the display handler set in the constructor, which
            // shows the period's Caption().
            SetGridValue(FPeriodsView, r, kpcMonth, QVariant());
        }
        SetGridDate(FPeriodsView, r, kpcFrom, p.DateFrom);
        SetGridDate(FPeriodsView, r, kpcTo, p.DateTo);
        SetGridValue(FPeriodsView, r, kpcState, p.Closed ? QStringLiteral("Zamknięty") : QStringLiteral("Otwarty"));
        SetGridValue(FPeriodsView, r, kpcClosedBy, p.ClosedBy);
        // A ClosedAt of 0 means there is no closing time; the cell gets a null value instead of a
        // converted date.
        SetGridValue(FPeriodsView, r, kpcClosedAt, p.ClosedAt == 0 ? QVariant() : QVariant(ToQDateTime(p.ClosedAt)));
    }
    FPeriodsView->EndUpdate();
}

int TfrmKrYears::SelectedYear() const
{
    if (FocusedGridRow(FYearsView) < 0)
        return -1;
    // The year is found by the hidden Id, not by the row number, so the result does not depend on
    // the grid row and the list entry having the same position. An Id missing from FYears gives
    // -1.
    const int id = FocusedGridInt(FYearsView, kycId);
    for (int i = 0; i < FYears.size(); ++i)
        if (FYears[i].Id == id)
            return i;
    return -1;
}

bool TfrmKrYears::SelectYear(qint32 AYearId)
{
    // The handler is muted so that the periods are read once, after the move. They are refreshed
    // even when the year was not found, for whichever row is focused then.
    FLoading = true;
    const bool found = LocateGridRow(FYearsView, AYearId, kycId);
    FLoading = false;
    FillPeriods();
    UpdateButtons();
    return found;
}

void TfrmKrYears::UpdateButtons()
{
    const int i = SelectedYear();
    FNewButton->setEnabled(FAccess.CanAddAccounts());
    FEditButton->setEnabled(i >= 0);
    FChartButton->setEnabled(i >= 0);
    // The i >= 0 test must stand before FYears[i], which would otherwise be read at -1. Editing
    // needs only a selected year; the editor receives FAccess itself.
    FDeleteButton->setEnabled(FAccess.CanDeleteAccounts() && i >= 0 && !FYears[i].IsClosed());
}

bool TfrmKrYears::NewYear()
{
    if (!FAccess.CanAddAccounts())
        return false;
    TKrYear y = TfrmKrYear::SuggestNew(FRepository, FCompany.Id, FToday());
    const bool saved = FYearEditor(y);
    // After a save the new year is focused by the Id the editor wrote into y; after a cancel, 0
    // keeps the year that was focused before.
    LoadData(saved ? y.Id : 0);
    if (!saved || y.Id == 0)
        return false;
    // The position in FYears gives the account count. If the reloaded list of, say, 3 years lacks
    // the new Id, i is 3 and the count falls back to 0.
    const int i = static_cast<int>(std::find_if(FYears.begin(), FYears.end(), [&](const TKrYear& Y) { return Y.Id == y.Id; }) -
                                   FYears.begin());
    const int accounts = i < FYears.size() ? FAccountCounts[i] : 0;
    SetStatus(Format(QStringLiteral("Utworzono rok obrotowy %s (kont w planie: %d)."), y.DisplayName(), accounts));
    return true;
}

bool TfrmKrYears::EditYear()
{
    const int i = SelectedYear();
    if (i < 0) {
        SetStatus(QStringLiteral("Zaznacz rok obrotowy na liście."), true);
        return false;
    }
    // The editor gets a copy, so a cancelled dialog leaves FYears untouched. The list is reloaded
    // in either case, with the same year focused.
    TKrYear y = FYears[i];
    const bool saved = FYearEditor(y);
    LoadData(y.Id);
    if (saved)
        SetStatus(QStringLiteral("Zapisano ustawienia roku obrotowego ") + y.DisplayName() + u'.');
    return saved;
}

bool TfrmKrYears::DeleteYear()
{
    const int i = SelectedYear();
    if (!FAccess.CanDeleteAccounts() || i < 0)
        return false;
    // Copied because LoadData replaces FYears, while the final message still needs the name.
    const TKrYear y = FYears[i];
    if (!FConfirm(Format(QStringLiteral("Usunąć rok obrotowy %s razem z planem kont i okresami?"), y.DisplayName())))
        return false;
    try {
        FRepository->DeleteYear(y.Id);
    } catch (const std::exception& e) {
        // HandleKrError returns false for an error it does not deal with, and that error is
        // rethrown unchanged. After a handled one the year stays in the list and nothing is
        // reloaded.
        if (!HandleKrError(this, e))
            throw;
        return false;
    }
    // -1 and not 0: the focused row still carries the deleted Id, so 0 would search for a year
    // that is gone. The last remaining year is selected instead.
    LoadData(-1);
    SetStatus(QStringLiteral("Usunięto rok obrotowy ") + y.DisplayName() + u'.');
    return true;
}

bool TfrmKrYears::OpenChart()
{
    const int i = SelectedYear();
    if (!FChartProc || i < 0)
        return false;
    const TKrYear y = FYears[i];
    FChartProc(y);
    // The chart window may have changed the number of accounts shown in the grid, so the years are
    // read again with the same one focused.
    LoadData(y.Id);
    return true;
}
