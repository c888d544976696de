/*
 * Shows one company's accruals in a grid for a chosen year and kind, and starts adding, editing,
 * deleting, monthly posting and the long-term transfer from there. LoadData turns the year and
 * kind combos into a filter, reads FAccruals from the repository and redraws the grid, the summary
 * and the buttons from that list. An action that succeeds ends in LoadData, so the grid shows what
 * the repository stores and not local edits. A change of year has to refill FMonths before
 * LoadData, because the summary and the buttons read the selected month, and FLoading mutes the
 * combo handlers meanwhile.
 */
#include "ledger/closing/uKrAccrualsForm.h"

#include "ledger/closing/uKrAccrualForm.h"
#include "ledger/windows/uKrJournalUi.h"
#include "platform/rtl/Format.h"
#include "platform/widgets/FilterComboBox.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppGridKeys.h"
#include "ui/uAppGridSearch.h"
#include "ui/uAppTheme.h"

#include <QLabel>
#include <QPushButton>
#include <cmath>

namespace {

// Column indexes of the grid. They must keep the order of the column calls in the constructor,
// because LoadData writes cells by these numbers and SelectedRow finds the record through kacId.
enum {
    kacId, kacKind, kacName, kacSource, kacAccount, kacCounter, kacFrom, kacTo, kacMethod, kacAmount, kacPosted, kacPending,
    kacShortTerm, kacLongTerm, kacTax
};

// Runs inside the initializer list, so a null repository raises before the constructor body
// dereferences FRepository.
TKrAccrualRepository* KrRequireAccrualsRepository(TKrAccrualRepository* ARepository)
{
    if (!ARepository)
        throw EArgumentNilException(QStringLiteral("Rozliczenia międzyokresowe wymagają repozytorium rozliczeń."));
    return ARepository;
}

TGridColumn* KrAccrualsAmountColumn(TGridTableView* AView, const QString& ACaption)
{
    TGridColumn* c = AddGridColumn(AView, ACaption, TGridValueType::Currency, 100);
    SetColumnDisplayFormat(c, QStringLiteral(",0.00"));
    return c;
}

// The first day of the month AMonths after the month of ADate.
TDateTime KrAccrualsMonthAfter(TDateTime ADate, int AMonths)
{
    int y = 0, m = 0, d = 0;
    DecodeDate(ADate, y, m, d);
    // Counts months from year 0 so that a carry over the year end needs no special case. For March
    // 2024 and 11 months: 2024 * 12 + 2 + 11 = 24301, which gives year 2025 and remainder 1, so 1
    // February 2025.
    const int index = y * 12 + (m - 1) + AMonths;
    return EncodeDate(index / 12, index % 12 + 1, 1);
}

} // namespace

// The repository is kept as a bare pointer and used by every later action, so it must outlive the
// form. The widgets are built first, then the combos get their starting values, then the handlers
// are connected, and a single LoadData fills the grid.
TfrmKrAccruals::TfrmKrAccruals(QWidget* AOwner, TKrAccrualRepository* ARepository, const TCompany& ACompany,
                               const TKrAccrualAccess& AAccess, qint32 AYearId)
    : TAppCodeForm(AOwner, QStringLiteral("Rozliczenia międzyokresowe"),
                   Format(QStringLiteral("%s (NIP %s)"), ACompany.ShortName, ACompany.NipText())),
      FRepository(KrRequireAccrualsRepository(ARepository)), FCompany(ACompany), FAccess(AAccess)
{
    // The add, edit and delete handlers reach their dialogs only through FEditorFunc and FConfirm.
    // A false result means the user gave up, and the handlers then leave the list as it is.
    FEditorFunc = [this](TKrAccrual& AAccrual) { return TfrmKrAccrual::Execute(FRepository, FCompany, FAccess, AAccrual); };
    FConfirm = [](const QString& AQuestion) { return ::Confirm(AQuestion, QStringLiteral("Rozliczenia międzyokresowe"), false); };

    resize(1220, 640);
    // The years are read once for the life of the form. The refresh button rereads the accruals
    // but not this list.
    FYears = FRepository->Journals().Core().GetYears(FCompany.Id);
    TLayoutGroup* filters = AddPanel(Body(), TLayoutDirection::Flow);
    FYearCombo = AddCombo(filters, QStringLiteral("Rok:"), KrYearCaptions(FYears), 110);
    // The extra first entry shifts the kinds by one: combo index 0 means no filter, and index n
    // stands for the kind with value n - 1. The captions must therefore stay in the order of
    // TKrAccrualKind.
    FKindCombo = AddCombo(filters, QStringLiteral("Rodzaj:"), QStringList{QStringLiteral("Wszystkie")} + KrAccrualKindCaptions(), 300);

    TLayoutGroup* actions = AddPanel(Body(), TLayoutDirection::Flow);
    FAddButton = AddButton(actions, QStringLiteral("Dodaj"), TAppIcon::aiAdd, [this] { AddAccrual(); });
    FEditButton = AddButton(actions, QStringLiteral("Edytuj"), TAppIcon::aiEdit, [this] { EditSelected(); });
    FDeleteButton = AddButton(actions, QStringLiteral("Usuń"), TAppIcon::aiDelete, [this] { DeleteSelected(); });
    // Starts empty, since its entries depend on the year; FillMonths supplies them.
    FMonthCombo = AddCombo(actions, QStringLiteral("Miesiąc:"), {}, 90);
    FPostButton = AddButton(actions, QStringLiteral("Zaksięguj miesiąc"), TAppIcon::aiOk, [this] { PostMonth(); });
    FPostButton->setToolTip(QStringLiteral("Dokument PK w buforze z pozycjami harmonogramów wybranego miesiąca bez dokumentu"));
    FLongTermButton = AddButton(actions, QStringLiteral("Część długoterminowa"), TAppIcon::aiNext, [this] { TransferLongTerm(); });
    FLongTermButton->setToolTip(QStringLiteral("Przeksięgowanie części rozliczanej po 12 miesiącach od dnia bilansowego roku (np. 640 na "
                                               "641) i odwrócenie w pierwszym dniu następnego roku"));
    AddButton(actions, QStringLiteral("Odśwież"), TAppIcon::aiRefresh, [this] { LoadData(0); });
    FSummary = AddSummaryLabel(actions);
    FSummary->setWordWrap(true);

    FView = AddGrid(Body(), 300);
    Body()->SetItemStretch(FView, 1);
    SetupReadOnlyGrid(FView);
    AddGridColumn(FView, QStringLiteral("Id"), TGridValueType::Integer, 0, true);
    AddGridColumn(FView, QStringLiteral("Rodzaj"), TGridValueType::String, 90);
    AddGridColumn(FView, QStringLiteral("Nazwa"), TGridValueType::String, 220);
    AddGridColumn(FView, QStringLiteral("Dokument źródłowy"), TGridValueType::String, 160);
    AddGridColumn(FView, QStringLiteral("Konto rozliczenia"), TGridValueType::String, 90);
    AddGridColumn(FView, QStringLiteral("Konto wyniku"), TGridValueType::String, 90);
    AddGridDateColumn(FView, QStringLiteral("Okres od"), 85);
    AddGridDateColumn(FView, QStringLiteral("Okres do"), 85);
    AddGridColumn(FView, QStringLiteral("Sposób"), TGridValueType::String, 130);
    KrAccrualsAmountColumn(FView, QStringLiteral("Kwota"));
    KrAccrualsAmountColumn(FView, QStringLiteral("Zaksięgowano"));
    KrAccrualsAmountColumn(FView, QStringLiteral("Do zaksięgowania"));
    KrAccrualsAmountColumn(FView, QStringLiteral("Krótkoterminowe"));
    KrAccrualsAmountColumn(FView, QStringLiteral("Długoterminowe"));
    AddGridColumn(FView, QStringLiteral("Podatkowo"), TGridValueType::String, 200);
    FSearch = new TAppGridSearch(this, filters, {FView}, 200);
    // Editing and deleting depend on the focused row, so the buttons are set again whenever the
    // focus moves.
    FView->OnFocusedRecordChanged = [this](TGridTableView*, int, int, bool) { UpdateButtons(); };
    BindGridActions(FView, {[this] { EditSelected(); }, nullptr, nullptr});
    AddFooterButton(QStringLiteral("Zamknij"), TAppIcon::aiExit, nullptr, mrCancel);

    FLoading = true;
    // The year has to be chosen before FillMonths, which reads it back from the combo.
    FYearCombo->setCurrentIndex(DefaultYearIndex(FYears, AYearId, FRepository->Journals().Core().Clock()));
    FKindCombo->setCurrentIndex(0);
    FillMonths();
    FLoading = false;
    connect(FYearCombo, &QComboBox::currentIndexChanged, this, [this] {
        if (FLoading)
            return;
        // Months first: LoadData ends in UpdateSummary and UpdateButtons, which would otherwise
        // use a month of the previous year.
        FillMonths();
        LoadData(0);
    });
    connect(FKindCombo, &QComboBox::currentIndexChanged, this, [this] {
        if (!FLoading)
            LoadData(0);
    });
    connect(FMonthCombo, &QComboBox::currentIndexChanged, this, [this] {
        if (FLoading)
            return;
        // The month does not filter the accruals, it only selects what is counted as pending and
        // what can be posted, so the list need not be read again.
        UpdateSummary();
        UpdateButtons();
    });
    LoadData(0);
    if (!FAccess.CanEdit() && !FAccess.CanAdd())
        SetStatus(QStringLiteral("Tylko podgląd - zmiany wymagają prawa „Księgi rachunkowe - dokumenty księgowe”."));
}

void TfrmKrAccruals::Execute(TKrAccrualRepository* ARepository, const TCompany& ACompany, const TKrAccrualAccess& AAccess,
                             qint32 AYearId)
{
    // The theme is prepared before the form is constructed. The form lives on the stack and exec
    // blocks, so the repository is needed only until this call returns.
    EnsureAppTheme();
    TfrmKrAccruals form(nullptr, ARepository, ACompany, AAccess, AYearId);
    form.exec();
}

QWidget* TfrmKrAccruals::InitialFocus() { return FView->Table(); }

TKrYear TfrmKrAccruals::SelectedYear() const { return KrChosenYear(FYears, FYearCombo); }

// Gives a default period when the combo has no valid index, for example in a year without months.
// Callers recognise it by Id 0.
TKrPeriod TfrmKrAccruals::SelectedMonth() const
{
    const int index = FMonthCombo->currentIndex();
    return index >= 0 && index < FMonths.size() ? FMonths[index] : TKrPeriod();
}

TDateTime TfrmKrAccruals::Today() const
{
    const TKrClock& clock = FRepository->Journals().Core().Clock();
    // The whole part of a TDateTime is the day, so the time is cut off. Otherwise an afternoon
    // clock value on the last day of a month would compare as later than that month's DateTo.
    return std::floor(clock ? clock() : Date());
}

// An unknown id leaves the selection alone. A real change of index fires the combo handler, which
// refills the months and reloads the grid.
void TfrmKrAccruals::SelectYear(qint32 AYearId)
{
    for (int i = 0; i < FYears.size(); ++i)
        if (FYears[i].Id == AYearId)
            FYearCombo->setCurrentIndex(i);
}

// Searches only the months of the year now selected, so a year has to be selected first. On false
// the previous month stays selected.
bool TfrmKrAccruals::SelectMonth(int ANumber)
{
    for (int i = 0; i < FMonths.size(); ++i)
        if (FMonths[i].Number == ANumber) {
            FMonthCombo->setCurrentIndex(i);
            return true;
        }
    return false;
}

void TfrmKrAccruals::FillMonths()
{
    FMonths.clear();
    const TKrYear year = SelectedYear();
    // Periods of the year that are not months are left out. FMonths and the combo entries are
    // built in the same order, because SelectedMonth uses the combo index directly in FMonths.
    if (year.Id != 0)
        for (const TKrPeriod& p : FRepository->Journals().Core().GetPeriods(year.Id))
            if (p.IsMonth())
                FMonths.append(p);
    // The old value is saved and restored rather than set to false, because the constructor calls
    // this with the flag already up. While it is up, clearing and refilling the combo cannot
    // trigger the month handler with a half-built list.
    const bool loading = FLoading;
    FLoading = true;
    QStringList captions;
    for (const TKrPeriod& p : FMonths)
        captions << p.Caption();
    FMonthCombo->clear();
    FMonthCombo->addItems(captions);
    const TDateTime today = Today();
    int index = TKrPeriodArrayHelper::IndexOfDate(FMonths, today);
    // Today lies outside the year: a past year opens on its last month, a future one on its first.
    // With today in May 2025, calendar year 2024 gives December and 2026 gives January. This
    // relies on the months being in date order.
    if (index < 0 && !FMonths.isEmpty())
        index = today > FMonths.last().DateTo ? static_cast<int>(FMonths.size()) - 1 : 0;
    FMonthCombo->setCurrentIndex(index);
    FLoading = loading;
}

void TfrmKrAccruals::LoadData(qint32 ASelectId)
{
    // 0 means keep the current row. Its id must be taken before the grid is refilled, as the row
    // numbers may change with the new list.
    if (ASelectId == 0)
        ASelectId = FocusedGridInt(FView, kacId);
    const TKrYear year = SelectedYear();
    TKrAccrualFilter filter = year.Id != 0 ? TKrAccrualFilter::ForYear(year) : TKrAccrualFilter::All();
    if (FKindCombo->currentIndex() > 0) {
        filter.AllKinds = false;
        filter.Kind = static_cast<TKrAccrualKind>(FKindCombo->currentIndex() - 1);
    }
    try {
        FAccruals = FRepository->GetAccruals(FCompany.Id, filter);
    } catch (const std::exception& e) {
        // The old list is dropped so that no stale rows stay on screen. If HandleKrError deals
        // with the error, the method goes on and draws an empty grid; otherwise the exception
        // travels on to the caller.
        FAccruals.clear();
        if (!HandleKrError(this, e))
            throw;
    }
    // The short and long-term parts are measured at the end of the chosen year, or today when
    // there is no year.
    const TDateTime balanceDay = year.Id != 0 ? year.DateTo : Today();
    FView->BeginUpdate();
    SetGridRowCount(FView, static_cast<int>(FAccruals.size()));
    for (int i = 0; i < FAccruals.size(); ++i) {
        const TKrAccrual& a = FAccruals[i];
        SetGridValue(FView, i, kacId, a.Id);
        SetGridValue(FView, i, kacKind, KrAccrualKindShortCaption(a.Kind));
        SetGridValue(FView, i, kacName, a.Name);
        SetGridValue(FView, i, kacSource, a.SourceCaption());
        SetGridValue(FView, i, kacAccount, a.AccrualAccount);
        SetGridValue(FView, i, kacCounter, a.CounterAccount);
        SetGridDate(FView, i, kacFrom, a.DateFrom);
        SetGridDate(FView, i, kacTo, a.DateTo);
        SetGridValue(FView, i, kacMethod, KrAccrualMethodCaption(a.Method));
        SetGridValue(FView, i, kacAmount, QVariant::fromValue(a.Amount));
        SetGridValue(FView, i, kacPosted, QVariant::fromValue(a.PostedAmount()));
        SetGridValue(FView, i, kacPending, QVariant::fromValue(a.UnpostedAmount()));
        if (KrAccrualKindHasLongTerm(a.Kind)) {
            Currency shortTerm, longTerm;
            a.SplitAt(balanceDay, shortTerm, longTerm);
            SetGridValue(FView, i, kacShortTerm, QVariant::fromValue(shortTerm));
            SetGridValue(FView, i, kacLongTerm, QVariant::fromValue(longTerm));
        } else {
            // Kinds without a long-term part get empty cells instead of 0,00, so they differ from
            // accruals whose part happens to be zero.
            SetGridValue(FView, i, kacShortTerm, QVariant());
            SetGridValue(FView, i, kacLongTerm, QVariant());
        }
        SetGridValue(FView, i, kacTax, KrAccrualTaxModeCaption(a.TaxMode));
    }
    FView->EndUpdate();
    if (ASelectId != 0)
        LocateGridRow(FView, ASelectId, kacId);
    // Comes after the row is located again, because UpdateButtons looks at the focused row.
    UpdateSummary();
    UpdateButtons();
}

// The count and the totals cover the loaded list, so they follow the year and kind filter. The
// pending figure is asked from the repository for the whole company and the selected month,
// whatever kind is chosen, and need not agree with the grid.
void TfrmKrAccruals::UpdateSummary()
{
    Currency amount, posted;
    for (const TKrAccrual& a : FAccruals) {
        amount = amount + a.Amount;
        posted = posted + a.PostedAmount();
    }
    QString summary = Format(QStringLiteral("Rozliczeń: %d, kwota %s, zaksięgowano %s"), static_cast<int>(FAccruals.size()),
                             FormatKrAmount(amount), FormatKrAmount(posted));
    const TKrPeriod month = SelectedMonth();
    if (month.Id != 0) {
        Currency pending;
        int count = 0;
        try {
            count = FRepository->PendingInPeriod(FCompany.Id, month.Id, pending);
        } catch (const EKrError&) {
            count = 0;
            // The amount is reset together with the count, since the failed call may already have
            // written to it. Only EKrError is absorbed here; other exceptions pass through.
            pending = Currency();
        }
        summary += Format(QStringLiteral("; do zaksięgowania w %s: %d poz. (%s)"), month.Caption(), count, FormatKrAmount(pending));
    }
    const TKrYear year = SelectedYear();
    qint32 transfer = 0, reversal = 0;
    if (year.Id != 0 && FRepository->GetLongTermTransfer(year.Id, transfer, reversal)) {
        summary += QStringLiteral("; część długoterminowa: ") + FRepository->Journals().DocumentNumber(transfer);
        if (reversal != 0)
            summary += QStringLiteral(", odwrócenie ") + FRepository->Journals().DocumentNumber(reversal);
    }
    summary += u'.';
    FSummary->setText(summary);
    FSummary->setToolTip(summary);
}

// Goes through the record id instead of the grid's row number, so the result is an index into
// FAccruals even if the grid shows its rows in another order. Returns -1 when no row is focused.
int TfrmKrAccruals::SelectedRow() const
{
    const qint32 id = FocusedGridInt(FView, kacId);
    return id == 0 ? -1 : TKrAccrualArrayHelper::IndexOfId(FAccruals, id);
}

void TfrmKrAccruals::UpdateButtons()
{
    const int row = SelectedRow();
    const TKrYear year = SelectedYear();
    FAddButton->setEnabled(FAccess.CanAdd());
    // Needs only a selected row and no edit right; the editor receives FAccess along with the
    // accrual.
    FEditButton->setEnabled(row >= 0);
    // An accrual with booked lines cannot be deleted from here. The row test must come first, as
    // row -1 would index outside FAccruals.
    FDeleteButton->setEnabled(FAccess.CanDelete() && row >= 0 && !FAccruals[row].HasPostedLines());
    FPostButton->setEnabled(FAccess.CanAdd() && SelectedMonth().Id != 0);
    FLongTermButton->setEnabled(FAccess.CanAdd() && year.Id != 0 && !year.IsClosed());
}

bool TfrmKrAccruals::AddAccrual()
{
    if (!FAccess.CanAdd())
        return false;
    // A new accrual takes the kind being filtered on, or a prepaid cost when all kinds are shown.
    const TKrAccrualKind kind =
        FKindCombo->currentIndex() > 0 ? static_cast<TKrAccrualKind>(FKindCombo->currentIndex() - 1) : kmkPrepaidCost;
    TKrAccrual a;
    InitKrAccrual(a, FCompany.Id, kind);
    const TKrYear year = SelectedYear();
    const TDateTime today = Today();
    // Starts in the current month if it belongs to the chosen year, otherwise in that year's first
    // month.
    const TDateTime start = year.Id == 0 || year.Contains(today) ? KrAccrualMonthStart(today) : KrAccrualMonthStart(year.DateFrom);
    a.DateFrom = start;
    // Eleven months after the start month makes twelve full months. A start of 1 May 2025 leads to
    // 1 April 2026 and so to an end of 30 April 2026.
    a.DateTo = KrAccrualMonthEnd(KrAccrualsMonthAfter(start, 11));
    if (!FEditorFunc(a))
        return false;
    LoadData(a.Id);
    SetStatus(Format(QStringLiteral("Dodano rozliczenie „%s”."), a.Name));
    return true;
}

bool TfrmKrAccruals::EditSelected()
{
    const int row = SelectedRow();
    if (row < 0)
        return false;
    // The editor works on a copy, so cancelling leaves the list entry untouched.
    TKrAccrual a = FAccruals[row];
    if (!FEditorFunc(a))
        return false;
    LoadData(a.Id);
    SetStatus(Format(QStringLiteral("Zapisano rozliczenie „%s”."), a.Name));
    return true;
}

bool TfrmKrAccruals::DeleteSelected()
{
    const int row = SelectedRow();
    if (row < 0 || !FAccess.CanDelete())
        return false;
    // A copy and not a reference: LoadData replaces FAccruals before the name is used in the
    // status text.
    const TKrAccrual a = FAccruals[row];
    if (!FConfirm(Format(QStringLiteral("Usunąć rozliczenie „%s” z harmonogramem?"), a.Name)))
        return false;
    try {
        // Passes the version read with the list, so the repository's version test applies to the
        // row the user saw.
        FRepository->Delete(a.Id, a.Version);
    } catch (const std::exception& e) {
        if (!HandleKrError(this, e))
            throw;
        return false;
    }
    LoadData(0);
    SetStatus(Format(QStringLiteral("Usunięto rozliczenie „%s”."), a.Name));
    return true;
}

// Returns true only when a document was created. A handled error and a month with nothing due both
// give false, but only the latter reloads the grid and explains itself in the status line.
bool TfrmKrAccruals::PostMonth()
{
    const TKrPeriod month = SelectedMonth();
    if (month.Id == 0 || !FAccess.CanAdd())
        return false;
    TKrDocument d;
    try {
        d = FRepository->PostPeriod(FCompany.Id, month.Id, FAccess.UserName);
    } catch (const std::exception& e) {
        if (!HandleKrError(this, e))
            throw;
        return false;
    }
    LoadData(0);
    if (d.Id == 0) {
        SetStatus(Format(QStringLiteral("Brak pozycji rozliczeń do zaksięgowania w %s."), month.Caption()));
        return false;
    }
    SetStatus(Format(QStringLiteral("Utworzono dokument %s w buforze (rozliczenia międzyokresowe %s, %s) - sprawdź i zatwierdź."), d.Number,
                     month.Caption(), FormatKrAmount(d.DebitTotal())));
    return true;
}

bool TfrmKrAccruals::TransferLongTerm()
{
    const TKrYear year = SelectedYear();
    if (year.Id == 0 || !FAccess.CanAdd())
        return false;
    // Asked before any work, because an earlier transfer still in the buffer is replaced.
    if (!FConfirm(Format(QStringLiteral("Przeksięgować część długoterminową rozliczeń na dzień bilansowy %s? Dokument PK trafi do bufora "
                                        "(poprzedni w buforze zostanie zastąpiony), a odwrócenie - do pierwszego dnia następnego roku."),
                         DateToStr(year.DateTo))))
        return false;
    TKrDocument d;
    qint32 transfer = 0, reversal = 0;
    try {
        d = FRepository->CreateLongTermTransfer(year.Id, FAccess.UserName);
        // The create call returns only the transfer, so the id of its reversal is read back
        // separately. It stays 0 when there is no reversal yet, and the status text then says that
        // it follows once the next year is opened.
        if (d.Id != 0)
            FRepository->GetLongTermTransfer(year.Id, transfer, reversal);
    } catch (const std::exception& e) {
        if (!HandleKrError(this, e))
            throw;
        return false;
    }
    LoadData(0);
    if (d.Id == 0) {
        SetStatus(Format(QStringLiteral("Brak części długoterminowej rozliczeń na dzień %s."), DateToStr(year.DateTo)));
        return false;
    }
    const QString suffix = reversal != 0 ? QStringLiteral(" i odwrócenie ") + FRepository->Journals().DocumentNumber(reversal)
                                         : QStringLiteral(" - odwrócenie po otwarciu następnego roku");
    SetStatus(Format(QStringLiteral("Utworzono dokument %s w buforze (część długoterminowa %s)%s - sprawdź i zatwierdź."), d.Number,
                     FormatKrAmount(d.DebitTotal()), suffix));
    return true;
}
