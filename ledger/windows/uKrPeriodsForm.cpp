/*
 * Lists the periods of a chosen fiscal year with their history and lets the user close or reopen
 * the focused one. LoadData is the centre: it reads both lists for the year in the combo, refills
 * the two grids, rebuilds the summary and updates the buttons. It runs at the start, on a change
 * of year, on refresh and after each successful action. The actions find their period through the
 * id in the focused row, ask for a confirmation or a reason, call the repository and then reload.
 */
#include "ledger/windows/uKrPeriodsForm.h"

#include "ledger/windows/uKrJournalUi.h"
#include "platform/rtl/Format.h"
#include "platform/widgets/FilterComboBox.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppGridSearch.h"
#include "ui/uAppTheme.h"

#include <QLabel>
#include <QPushButton>
#include <QTableView>

namespace {

// Both lists are column indexes and must keep the order in which the constructor adds the columns
// to the two grids.
enum { kpcId, kpcPeriod, kpcFrom, kpcTo, kpcDocuments, kpcBuffer, kpcState, kpcClosedBy, kpcClosedAt };
enum { khcId, khcPeriod, khcAction, khcReason, khcUser, khcChangedAt };

// Length limit for the reason, handed to the reason dialog.
constexpr int KrReopenReasonMax = 500;

} // namespace

TfrmKrPeriodReopen::TfrmKrPeriodReopen(QWidget* AOwner, const TKrPeriod& APeriod, const QString& ASubtitle)
    : TAppReasonForm(AOwner, QStringLiteral("Otwarcie okresu ") + APeriod.Caption(), ASubtitle,
                     QStringLiteral("Otwarcie zamkniętego okresu pozwala na zmiany w księgach tego okresu. Otwarte zostaną także "
                                    "późniejsze zamknięte okresy. Powód, użytkownik i czas zostaną zapisane w historii okresów i "
                                    "w dzienniku zdarzeń."),
                     QStringLiteral("Otwórz okres"), TAppIcon::aiOk, QStringLiteral("Podaj powód otwarcia okresu."), KrReopenReasonMax)
{
}

TfrmKrPeriods::TfrmKrPeriods(QWidget* AOwner, TKrJournalRepository* ARepository, const TCompany& ACompany,
                             const TKrJournalAccess& AAccess, qint32 AYearId)
    : TKrYearHistoryForm(AOwner, QStringLiteral("Okresy ksiąg"),
                         Format(QStringLiteral("%s (NIP %s)"), ACompany.ShortName, ACompany.NipText())),
      FRepository(ARepository), FCompany(ACompany), FAccess(AAccess)
{
    if (!ARepository)
        throw EArgumentNilException(QStringLiteral("Okresy wymagają repozytorium dziennika."));
    // The leading :: is needed because the class has its own Confirm(), which would hide the
    // global function. Both questions are held as function objects, and the accessors return
    // references, so a caller can replace them and run the actions without dialogs.
    FConfirm = [](const QString& AMessage) { return ::Confirm(AMessage, QStringLiteral("Okresy ksiąg"), false); };
    FReasonFunc = [this](const TKrPeriod& APeriod) { return TAppReasonForm::Ask<TfrmKrPeriodReopen>(APeriod, SubtitleText()); };

    resize(1000, 600);
    // Read once, before the combo is filled. LoadData refreshes periods and history but not this
    // list, so a year's state shown here is the one from when the window opened.
    FYears = FRepository->Core().GetYears(FCompany.Id);
    TLayoutGroup* tools = AddPanel(Body(), TLayoutDirection::Horizontal);
    AddYearCombo(tools, 130);
    FCloseButton = AddButton(tools, QStringLiteral("Zamknij okres"), TAppIcon::aiOk, [this] { ClosePeriod(); });
    FReopenButton = AddButton(tools, QStringLiteral("Otwórz okres..."), TAppIcon::aiWarning, [this] { ReopenPeriod(); });
    AddButton(tools, QStringLiteral("Odśwież"), TAppIcon::aiRefresh, [this] { LoadData(0); });
    // Its own line until panels wrap their items: the text grows with the year's figures.
    AddYearSummary(Body());

    AddYearTabs(QStringLiteral("Okresy"), 300);
    AddGridColumn(FView, QStringLiteral("Id"), TGridValueType::Integer, 0, true);
    SetKrPeriodColumn(AddGridMonthColumn(FView, QStringLiteral("Okres"), 110));
    AddGridDateColumn(FView, QStringLiteral("Od dnia"), 90);
    AddGridDateColumn(FView, QStringLiteral("Do dnia"), 90);
    AddGridColumn(FView, QStringLiteral("Dokumentów"), TGridValueType::Integer, 90);
    AddGridColumn(FView, QStringLiteral("W buforze"), TGridValueType::Integer, 80);
    AddGridColumn(FView, QStringLiteral("Stan"), TGridValueType::String, 90);
    AddGridColumn(FView, QStringLiteral("Zamknął"), TGridValueType::String, 160);
    AddGridDateTimeColumn(FView, QStringLiteral("Data zamknięcia"), 130);
    AddGridColumn(FHistoryView, QStringLiteral("Id"), TGridValueType::Integer, 0, true);
    SetKrPeriodColumn(AddGridMonthColumn(FHistoryView, QStringLiteral("Okres"), 110));
    AddGridColumn(FHistoryView, QStringLiteral("Zdarzenie"), TGridValueType::String, 100);
    AddGridColumn(FHistoryView, QStringLiteral("Powód"), TGridValueType::String, 320);
    AddGridColumn(FHistoryView, QStringLiteral("Użytkownik"), TGridValueType::String, 160);
    AddGridDateTimeColumn(FHistoryView, QStringLiteral("Data zdarzenia"), 130);
    FinishYearTabs(tools);
    // Which action is possible depends on the focused period, so the buttons follow each move in
    // the grid.
    FView->OnFocusedRecordChanged = [this](TGridTableView*, int, int, bool) { UpdateButtons(); };

    if (!FAccess.CanClosePeriods())
        SetStatus(QStringLiteral("Tylko podgląd - zamykanie okresów wymaga prawa „Księgi rachunkowe - zamknięcie okresów i roku”."));
    // The starting year is set before the signal is connected; otherwise this could trigger a load
    // of its own in addition to the one below.
    FYearCombo->setCurrentIndex(DefaultYearIndex(FYears, AYearId));
    connect(FYearCombo, &QComboBox::currentIndexChanged, this, [this] { LoadData(0); });
    LoadData(0);
}

void TfrmKrPeriods::Execute(TKrJournalRepository* ARepository, const TCompany& ACompany, const TKrJournalAccess& AAccess,
                            qint32 AYearId)
{
    EnsureAppTheme();
    TfrmKrPeriods form(nullptr, ARepository, ACompany, AAccess, AYearId);
    form.exec();
}

void TfrmKrPeriods::SelectYear(qint32 AYearId)
{
    for (int i = 0; i < FYears.size(); ++i)
        if (FYears[i].Id == AYearId)
            FYearCombo->setCurrentIndex(i);
}

void TfrmKrPeriods::LoadData(qint32 ASelectId)
{
    // Zero means "stay on the current period". The focused id has to be read here, before the grid
    // is refilled.
    if (ASelectId == 0)
        ASelectId = FocusedGridInt(FView, kpcId);
    const TKrYear year = ChosenYear();
    // With no year to choose, the id is 0 and both lists become empty without a query, which also
    // clears the grids.
    FInfos = year.Id != 0 ? FRepository->GetPeriodInfos(year.Id) : TKrPeriodInfos{};
    FHistory = year.Id != 0 ? FRepository->GetPeriodHistory(year.Id) : TKrPeriodHistories{};

    int closed = 0, buffer = 0;
    FView->BeginUpdate();
    SetGridRowCount(FView, static_cast<int>(FInfos.size()));
    for (int i = 0; i < FInfos.size(); ++i) {
        const TKrPeriod& p = FInfos[i].Period;
        // Totals for the summary are gathered while the rows are written: 12 periods, 3 of them
        // closed, with 2 and 5 buffered documents in two of them, give "3 z 12" and 7.
        closed += p.Closed ? 1 : 0;
        buffer += FInfos[i].BufferCount;
        SetGridValue(FView, i, kpcId, p.Id);
        SetGridDate(FView, i, kpcPeriod, KrPeriodSortDate(p.Number, p.DateFrom));
        SetGridDate(FView, i, kpcFrom, p.DateFrom);
        SetGridDate(FView, i, kpcTo, p.DateTo);
        SetGridValue(FView, i, kpcDocuments, FInfos[i].DocumentCount);
        SetGridValue(FView, i, kpcBuffer, FInfos[i].BufferCount);
        SetGridValue(FView, i, kpcState, p.Closed ? QStringLiteral("zamknięty") : QStringLiteral("otwarty"));
        SetGridValue(FView, i, kpcClosedBy, p.ClosedBy);
        SetGridDate(FView, i, kpcClosedAt, p.ClosedAt);
    }
    FView->EndUpdate();
    FHistoryView->BeginUpdate();
    SetGridRowCount(FHistoryView, static_cast<int>(FHistory.size()));
    for (int i = 0; i < FHistory.size(); ++i) {
        const TKrPeriodHistory& h = FHistory[i];
        SetGridValue(FHistoryView, i, khcId, h.Id);
        SetGridDate(FHistoryView, i, khcPeriod, KrPeriodSortDate(h.PeriodNumber, h.PeriodDateFrom));
        SetGridValue(FHistoryView, i, khcAction, h.Action == kpaClose ? QStringLiteral("Zamknięcie") : QStringLiteral("Otwarcie"));
        SetGridValue(FHistoryView, i, khcReason, h.Reason);
        SetGridValue(FHistoryView, i, khcUser, h.UserName);
        SetGridDate(FHistoryView, i, khcChangedAt, h.ChangedAt);
    }
    FHistoryView->EndUpdate();
    if (ASelectId != 0)
        LocateGridRow(FView, ASelectId, kpcId);

    const QString summary =
        year.Id == 0 ? QStringLiteral("Brak roku obrotowego.")
                     : Format(QStringLiteral("Rok %s (%s), okresów zamkniętych: %d z %d, dokumentów w buforze: %d."),
                              year.DisplayName(), KrYearStateCaption(year.State), closed, static_cast<int>(FInfos.size()), buffer);
    ShowSummary(summary);
    // Called directly because a reload can change the state of a period while the focus stays on
    // the same row.
    UpdateButtons();
}

int TfrmKrPeriods::SelectedRow() const
{
    const qint32 id = FocusedGridInt(FView, kpcId);
    // Goes by the id in the hidden column and not by the row's place in the grid, so the result is
    // always an index into FInfos, or -1 when no row is focused.
    return id == 0 ? -1 : TKrPeriodInfoArrayHelper::IndexOfId(FInfos, id);
}

bool TfrmKrPeriods::SelectPeriod(int ANumber)
{
    // Searches by period number within the loaded year only; false means that the year has no such
    // period.
    for (const TKrPeriodInfo& info : FInfos)
        if (info.Period.Number == ANumber)
            return LocateGridRow(FView, info.Period.Id, kpcId);
    return false;
}

void TfrmKrPeriods::UpdateButtons()
{
    const TKrYear year = ChosenYear();
    const int row = SelectedRow();
    // The row test guards the two lines below: with row -1 the && stops before FInfos[row] is
    // read. A closed year blocks both actions.
    const bool open = year.Id != 0 && !year.IsClosed() && row >= 0;
    // One button needs an open period and the other a closed one, so the two are never enabled
    // together.
    FCloseButton->setEnabled(open && FAccess.CanClosePeriods() && !FInfos[row].Period.Closed);
    FReopenButton->setEnabled(open && FAccess.CanReopenPeriods() && FInfos[row].Period.Closed);
}

bool TfrmKrPeriods::ClosePeriod()
{
    const int row = SelectedRow();
    // The right is tested again because this public method can be called without going through the
    // button.
    if (!FAccess.CanClosePeriods() || row < 0)
        return false;
    // A copy, not a reference: LoadData replaces FInfos, and the period's caption is still needed
    // for the message after it.
    const TKrPeriod period = FInfos[row].Period;
    if (!FConfirm(Format(QStringLiteral("Zamknąć okres %s? Po zamknięciu nie można w nim księgować ani zatwierdzać dokumentów."),
                         period.Caption())))
        return false;
    try {
        FRepository->ClosePeriod(period.Id, FAccess.UserName);
    } catch (const std::exception& e) {
        // An error that HandleKrError doesn't take is passed on unchanged. When it does take it,
        // the method reports failure and the lists are not reloaded.
        if (!HandleKrError(this, e))
            throw;
        return false;
    }
    LoadData(period.Id);
    SetStatus(Format(QStringLiteral("Zamknięto okres %s."), period.Caption()));
    return true;
}

bool TfrmKrPeriods::ReopenPeriod()
{
    const int row = SelectedRow();
    if (!FAccess.CanReopenPeriods() || row < 0)
        return false;
    const TKrPeriod period = FInfos[row].Period;
    // Cancelling gives an empty text, and a reason made only of spaces becomes one after trimming,
    // so both end here before the repository is called.
    const QString reason = FReasonFunc(period).trimmed();
    if (reason.isEmpty())
        return false;
    try {
        FRepository->ReopenPeriod(period.Id, reason, FAccess.UserName);
    } catch (const std::exception& e) {
        if (!HandleKrError(this, e))
            throw;
        return false;
    }
    // The whole list is read again, not just this row, since later periods may have changed state
    // as well.
    LoadData(period.Id);
    SetStatus(Format(QStringLiteral("Otwarto okres %s (także późniejsze zamknięte okresy)."), period.Caption()));
    return true;
}
