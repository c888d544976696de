/*
 * Runs the payroll windows: the payroll lists of one company, one list with its employees, one
 * employee's position with its calculation, and one pay component. Opening a record goes down this
 * chain through replaceable function members, and an inner window works on its own copy, which the
 * caller takes over when the window reports success. Writes go through the shared repository
 * pointer, with expected errors turned into status text; afterwards the grid is read again and the
 * row focused by its id. Component and hour edits stay in memory until the position is saved.
 * Draft status together with the edit right decides what may change, and FLoading mutes change
 * handlers while code fills the controls.
 */
#include "payroll/windows/uPayrollsForm.h"

#include "payroll/contracts/windows/uContractFormParts.h"
#include "payroll/additions/uPayComponentCatalog.h"
#include "payroll/contracts/windows/uPayComponentCatalogForm.h"
#include "payroll/model/uPayrollAbsence.h"

#include "db/uLogger.h"
#include "platform/data/DbErrors.h"
#include "platform/rtl/Format.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/FilterComboBox.h"
#include "platform/widgets/NumberEdit.h"
#include "ui/uAppCatchToStatus.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppFieldValues.h"
#include "ui/uAppGridKeys.h"
#include "ui/uAppGridRecords.h"
#include "ui/uAppGridSearch.h"
#include "ui/uAppListFilters.h"
#include "ui/uAppWindowSettings.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <algorithm>

namespace {

// Column numbers of the payrolls grid. They must keep the order of the column calls in the
// TfrmPayrolls constructor; the id column, number 0, has no call there because AddRecordListGrid
// supplies it.
enum { plcId, plcNumber, plcMonth, plcPayment, plcDescription, plcCount, plcGross, plcNet, plcTax, plcZus, plcState };
// Column numbers of the employees grid, again with the id first. The values from picHours to
// picDeductions must stay consecutive: LoadItems fills these eleven columns from an array by
// offset.
enum {
    picId, picPerson, picContract, picFrom, picTo, picHours, picGross, picInsuredSocial, picHealth, picTax, picNet, picPayerSocial,
    picEmployerCost, picPpkEmployee, picPpkEmployer, picDeductions
};

const QString PayrollsTitle = QStringLiteral("Listy płac");
const QString PayrollTitle = QStringLiteral("Lista płac");
const QString PayrollsViewOnly = QStringLiteral("Tylko podgląd - zmiany wymagają prawa zmian list płac.");

QString CompanySubtitle(const TCompany& ACompany)
{
    return Format(QStringLiteral("%s (NIP %s)"), ACompany.ShortName, ACompany.NipText());
}

QString ApprovedText(const QString& ANumber, const QString& AWarning)
{
    // Trimming removes the space left after the full stop when there is no warning.
    return (QStringLiteral("Zatwierdzono listę płac ") + ANumber + QStringLiteral(". ") + AWarning).trimmed();
}

QString UnapproveQuestion(const QString& ANumber)
{
    return Format(QStringLiteral("Cofnąć zatwierdzenie listy płac %s? Zapisy w księdze z listy zostaną usunięte."), ANumber);
}

QString UnapprovedText(const QString& ANumber) { return QStringLiteral("Cofnięto zatwierdzenie listy płac ") + ANumber + QStringLiteral("."); }

// Approves the list and reads it back into APayroll before the window reloads.
bool ApprovePayrollShown(TAppCodeForm& AForm, TPayrollRepository& ARepository, TPayroll& APayroll, const QString& AUserName,
                         const std::function<void()>& AReload)
{
    // A refusal by the repository ends up in the status line and skips both the re-read and the
    // reload, so the window stays on the state it had.
    if (!CatchToStatus<EPayrollError>(AForm, [&] { ARepository.ApprovePayroll(APayroll.Id, AUserName); }))
        return false;
    // The re-read must come before AReload. TfrmPayroll passes its own FPayroll here, and the
    // reload enables or locks the controls by the status found in that record; with the old status
    // the window would still look editable.
    ARepository.FindPayroll(APayroll.Id, APayroll);
    AReload();
    // Asked only now: the approval went through, the warning says what stops the list reaching the ledger.
    const QString warning = ARepository.PayrollApproveWarning(APayroll);
    // A warning is shown with the flag used for errors so that it stands out, yet the result stays
    // true because the list has been approved.
    AForm.SetStatus(ApprovedText(APayroll.Number, warning), !warning.isEmpty());
    return true;
}

// The index of the record of the focused grid row, found by the id in AIdColumn; -1 when no row is focused.
template <class THelper, class TList>
int FocusedPayrollRow(TGridTableView* AView, int AIdColumn, const TList& AItems)
{
    // Id 0 doubles as "no focused row", so a record can be found here once it has a stored id.
    // Going by id keeps the result independent of the position of the row in the grid.
    const int id = FocusedGridInt(AView, AIdColumn);
    return id == 0 ? -1 : THelper::IndexOf(AItems, id);
}

// Refills a list's grid row by row, its focus-change handler held off by ALoading meanwhile, then focuses the
// row of ASelectId (a missing row is no error).
void FillPayrollGrid(TGridTableView* AView, int AIdColumn, int ASelectId, int ACount, bool& ALoading,
                     const std::function<void(int ARow)>& AFillRow)
{
    // The caller has replaced its list by now while the rows still show the old ids, so a focus
    // handler running during the refill would look up records by outdated rows.
    ALoading = true;
    AView->BeginUpdate();
    SetGridRowCount(AView, ACount);
    for (int i = 0; i < ACount; ++i)
        AFillRow(i);
    AView->EndUpdate();
    // The flag ends as false whatever it was before. Callers therefore must not rely on a loading
    // section of their own lasting beyond this call.
    ALoading = false;
    // Focusing comes after the flag is cleared, so moving the focus may run the handler; rows and
    // list agree again by then. An id of 0 leaves the focus where the grid put it.
    if (ASelectId != 0)
        LocateGridRow(AView, ASelectId, AIdColumn);
}

} // namespace

QString PayrollDeadlinesText(const TPayroll& APayroll)
{
    // An incomplete list gives an empty text, which callers show as no deadlines. This also covers
    // a half-filled form: ReadPayroll reports a missing year or month as 0.
    if (APayroll.Year < 1 || APayroll.Month < 1 || APayroll.Month > 12 || APayroll.PaymentDate == 0)
        return {};
    // The contributions are those of the month the list is paid in.
    int year = 0, month = 0, day = 0;
    // A March list paid on 10 April gives April for the month named in the text. The list's own
    // year and month serve this function just in the check above.
    DecodeDate(APayroll.PaymentDate, year, month, day);
    return Format(QStringLiteral("Składki ZUS za %s - do %s; zaliczki PIT od wypłaty %s - do %s."), MonthYearText(year, month),
                  PayrollDateText(APayroll.ZusDueDate()), PayrollDateText(APayroll.PaymentDate), PayrollDateText(APayroll.PitDueDate()));
}

QString PayrollItemsSummaryText(const TPayrollItems& AItems)
{
    using H = TPayrollItemArrayHelper;
    QString text = Format(QStringLiteral("Pracowników: %d; brutto %s; do wypłaty %s; zaliczki PIT %s; składki ZUS razem %s; koszt pracodawcy %s."),
                          static_cast<int>(AItems.size()), FormatZloty(H::GrossTotal(AItems)), FormatZloty(H::NetTotal(AItems)),
                          FormatZloty(H::TaxTotal(AItems)), FormatZloty(H::ZusTotal(AItems)), FormatZloty(H::EmployerCostTotal(AItems)));
    // PPK and deductions get a sentence when their total is above 0; for a list without them the
    // text ends with the employer's cost.
    const Currency ppk = H::PpkTotal(AItems);
    if (ppk > Currency())
        text += Format(QStringLiteral(" Wpłaty PPK razem %s."), FormatZloty(ppk));
    const Currency deductions = H::DeductionTotal(AItems);
    if (deductions > Currency())
        text += Format(QStringLiteral(" Potrącenia %s."), FormatZloty(deductions));
    return text;
}

// ---- TfrmPayrolls -------------------------------------------------------------------------------------

TfrmPayrolls::TfrmPayrolls(QWidget* AOwner, TPayrollRepository* ARepository, const TCompany& ACompany, const TPayrollAccess& AAccess,
                           TDateTime AToday)
    : TAppCodeForm(AOwner, PayrollsTitle, CompanySubtitle(ACompany)), FRepository(ARepository), FCompany(ACompany), FAccess(AAccess),
      FCanEdit(AAccess.CanEditPayrolls()), FToday(AToday == 0 ? Date() : DateOf(AToday))
{
    // Checked before the first control is built, because the constructor ends by loading the lists
    // through this pointer.
    if (!ARepository)
        throw EArgumentNilException(QStringLiteral("Okno list płac wymaga repozytorium kadr i płac."));
    // The print functions are read from the members when a list is opened, not when this lambda is
    // made, so functions set later through SetPrintProc still reach the inner window.
    Editor = [this](TPayroll& APayroll) { return TfrmPayroll::Execute(FRepository, FCompany, APayroll, FAccess, FPrintProc, FPayslipProc); };
    Confirm = ContractConfirm(PayrollsTitle, QString());
    TemplatesProc = [this] { TfrmPayComponentTemplates::Execute(FRepository, FCompany, FAccess); };

    resize(1200, 600);
    TLayoutGroup* tools = AddPanel(Body(), TLayoutDirection::Flow);
    FAddButton = AddButton(tools, QStringLiteral("Nowa lista"), TAppIcon::aiAdd, [this] { AddPayroll(0, 0); });
    FOpenButton = AddButton(tools, QStringLiteral("Otwórz"), TAppIcon::aiEdit, [this] { OpenPayroll(); });
    FDeleteButton = AddButton(tools, QStringLiteral("Usuń"), TAppIcon::aiDelete, [this] { DeletePayroll(); });
    FApproveButton = AddButton(tools, QStringLiteral("Zatwierdź"), TAppIcon::aiOk, [this] { ApprovePayroll(); });
    FUnapproveButton = AddButton(tools, QStringLiteral("Cofnij zatwierdzenie"), TAppIcon::aiCancel, [this] { UnapprovePayroll(); });
    FPrintButton = AddButton(tools, QStringLiteral("Drukuj listę"), TAppIcon::aiPrint, [this] { PrintPayroll(); });
    // Hidden until SetPrintProc supplies a function and the user has the print right.
    SetControlVisible(FPrintButton, false);
    FTemplatesButton = AddButton(tools, QStringLiteral("Składniki wynagrodzenia..."), TAppIcon::aiSettings, [this] { ShowTemplates(); });
    FTemplatesButton->setToolTip(QStringLiteral("Słownik składników wynagrodzenia firmy (premie, dodatki, nagrody) - wybór na pozycji listy "
                                                "płac i w składnikach stałych umów o pracę"));
    FRefreshButton = AddButton(tools, QStringLiteral("Odśwież"), TAppIcon::aiRefresh, [this] { LoadPayrolls(0); });

    TLayoutGroup* filters = TAppDateRangeFilter::AddPanel(Body());
    FDateFilter = new TAppDateRangeFilter(this, filters, QStringLiteral("Dzień wypłaty:"), drpThisYear, {}, FToday);
    FView = AddRecordListGrid(this, Body(), 360);
    new TAppGridSearch(this, filters, {FView}, 200);
    AddGridColumn(FView, QStringLiteral("Numer"), TGridValueType::String, 90);
    AddGridMonthColumn(FView, QStringLiteral("Za miesiąc"), 90);
    AddGridDateColumn(FView, QStringLiteral("Wypłata"), 90);
    AddGridColumn(FView, QStringLiteral("Opis"), TGridValueType::String, 220);
    AddGridColumn(FView, QStringLiteral("Pracowników"), TGridValueType::Integer, 80);
    // These four captions must stay in the order of plcGross, plcNet, plcTax and plcZus, since
    // LoadPayrolls writes the amounts by those numbers.
    for (const char16_t* caption : {u"Brutto", u"Do wypłaty", u"Zaliczki PIT", u"Składki ZUS"})
        AddGridAmountColumn(FView, QString::fromUtf16(caption), 100);
    AddGridColumn(FView, QStringLiteral("Stan"), TGridValueType::String, 100);
    // FillPayrollGrid raises FLoading during a refill; LoadPayrolls calls UpdateButtons itself
    // once the rows are complete.
    FView->OnFocusedRecordChanged = [this](TGridTableView*, int, int, bool) {
        if (!FLoading)
            UpdateButtons();
    };
    BindGridActions(FView, {[this] { OpenPayroll(); }, nullptr, nullptr});
    FSummary = AddLabel(Body(), QString(), true);
    FSummary->setWordWrap(true);
    AddFooterButton(QStringLiteral("Zamknij"), TAppIcon::aiExit, nullptr, mrCancel);

    // Restored before OnChange is assigned, so the stored range is neither written back nor loaded
    // separately. The one load at the end of the constructor uses the final range.
    RestoreDateFilter();
    // FLoading separates a change made by the user from the one AddPayroll makes to bring a new
    // list into view; the latter must not be stored as the user's choice.
    FDateFilter->OnChange = [this] {
        if (FLoading)
            return;
        StoreDateFilter();
        LoadPayrolls(0);
    };
    if (!FCanEdit)
        SetStatus(PayrollsViewOnly);
    LoadPayrolls(0);
}

QWidget* TfrmPayrolls::InitialFocus() { return FView->Table(); }

void TfrmPayrolls::SetPrintProc(TPayrollPrintProc AValue)
{
    FPrintProc = std::move(AValue);
    // Passing an empty function hides the button again. The function alone is not enough: the
    // print right is needed too.
    SetControlVisible(FPrintButton, FPrintProc && FAccess.CanPrint());
}

// Reads the lists of the chosen date range and rebuilds the grid. ASelectId names the list to
// focus; 0 keeps the one focused now, if it is still among the results.
void TfrmPayrolls::LoadPayrolls(int ASelectId)
{
    // The focused id has to be taken before the refill, which replaces the rows it is read from.
    if (ASelectId == 0)
        ASelectId = FocusedGridInt(FView, plcId);
    const TAppDateRange range = FDateFilter->Range();
    // FItems is replaced before the grid is filled because the row callback below reads its
    // records by index.
    FItems = FRepository->GetPayrolls(FCompany.Id, range.DateFrom, range.DateTo);
    FillPayrollGrid(FView, plcId, ASelectId, static_cast<int>(FItems.size()), FLoading, [this](int i) {
        const TPayroll& p = FItems[i];
        SetGridValue(FView, i, plcId, p.Id);
        SetGridValue(FView, i, plcNumber, p.Number);
        SetGridMonth(FView, i, plcMonth, p.Year, p.Month);
        SetGridDate(FView, i, plcPayment, p.PaymentDate);
        SetGridValue(FView, i, plcDescription, p.Description);
        SetGridValue(FView, i, plcCount, p.ItemCount);
        SetGridValue(FView, i, plcGross, QVariant::fromValue(p.Gross));
        SetGridValue(FView, i, plcNet, QVariant::fromValue(p.Net));
        SetGridValue(FView, i, plcTax, QVariant::fromValue(p.Tax));
        SetGridValue(FView, i, plcZus, QVariant::fromValue(p.ZusTotal));
        SetGridValue(FView, i, plcState, PayrollStatusText(p.Status));
    });
    // Needed even when the focus has not moved: the handler was muted during the refill, and the
    // status or amounts of the same list may have changed.
    UpdateButtons();
}

int TfrmPayrolls::SelectedIndex() const
{
    return FocusedPayrollRow<TPayrollArrayHelper>(FView, plcId, FItems);
}

// Focuses a list by id and reports whether it was found. The buttons are refreshed in both cases,
// so they match whichever row is focused afterwards.
bool TfrmPayrolls::SelectPayroll(int AId)
{
    const bool found = LocateGridRow(FView, AId, plcId);
    UpdateButtons();
    return found;
}

QString TfrmPayrolls::SummaryText() const
{
    // The totals cover the lists loaded for the date range, drafts included, not just the focused
    // one. Two lists of 10 000 and 5 000 gross, the second a draft, give 2 lists, 1 draft and 15
    // 000 gross.
    int drafts = 0;
    Currency gross, net, tax, zus;
    for (const TPayroll& p : FItems) {
        drafts += p.Status == TPayrollStatus::prsDraft ? 1 : 0;
        gross += p.Gross;
        net += p.Net;
        tax += p.Tax;
        zus += p.ZusTotal;
    }
    QString text = Format(QStringLiteral("List: %d (robocze: %d); brutto %s; do wypłaty %s; zaliczki PIT %s; składki ZUS %s."),
                          static_cast<int>(FItems.size()), drafts, FormatZloty(gross), FormatZloty(net), FormatZloty(tax), FormatZloty(zus));
    // The deadlines belong to the focused list, so the summary depends on the focus and is rebuilt
    // by UpdateButtons as the focus moves.
    const int index = SelectedIndex();
    if (index >= 0) {
        const QString deadlines = PayrollDeadlinesText(FItems[index]);
        if (!deadlines.isEmpty())
            text += QLatin1Char(' ') + deadlines;
    }
    return text;
}

// Brings the buttons and the summary in line with the focused list and the user's rights. It has
// to run after a reload and after a focus change, as it keeps no state of its own.
void TfrmPayrolls::UpdateButtons()
{
    const int index = SelectedIndex();
    const bool selected = index >= 0;
    // The index may be -1; testing "selected" first keeps FItems from being read with it. The
    // conditions below that read FItems rely on "draft" in the same way.
    const bool draft = selected && FItems[index].Status == TPayrollStatus::prsDraft;
    FAddButton->setEnabled(FCanEdit);
    // Opening does not need the edit right, because the inner window receives the same access
    // record and locks its own fields.
    FOpenButton->setEnabled(selected);
    // Deleting takes a separate right on top of the edit right, and a list that is still a draft.
    FDeleteButton->setEnabled(FCanEdit && FAccess.CanDeletePayrolls() && draft);
    // An empty draft cannot be approved from here: at least one employee must be on it.
    FApproveButton->setEnabled(FCanEdit && draft && FItems[index].ItemCount > 0);
    FUnapproveButton->setEnabled(FCanEdit && selected && !draft);
    FPrintButton->setEnabled(selected);
    FTemplatesButton->setEnabled(true);
    FRefreshButton->setEnabled(true);
    FSummary->setText(SummaryText());
}

namespace {
// Names under which the date range is kept in the window settings. After a rename the old values
// would no longer be found and the range would start from the defaults.
const QString PayrollsRangeSetting = QStringLiteral("ZakresWyplat");
const QString PayrollsFromSetting = QStringLiteral("ZakresOd");
const QString PayrollsToSetting = QStringLiteral("ZakresDo");
} // namespace

// The range the user chose last, kept over a restart: a preset as such, a range of their own by its days.
void TfrmPayrolls::RestoreDateFilter()
{
    const QString key = WindowSettingsKey(this);
    const int preset = ReadWindowSetting(key, PayrollsRangeSetting, static_cast<int>(drpThisYear));
    // The preset is stored as its ordinal, with drpCustom as the highest accepted one. A number
    // outside the range leaves the filter on this year, as the constructor set it; a preset placed
    // after drpCustom would be refused here.
    if (preset < 0 || preset > static_cast<int>(drpCustom))
        return;
    // For a preset the stored days are ignored, although StoreDateFilter writes them as well.
    if (preset != static_cast<int>(drpCustom)) {
        FDateFilter->SetPreset(static_cast<TAppDateRangePreset>(preset));
        return;
    }
    // A missing day is read as 0, which stands for an open end, as ProposedPeriod also treats it.
    // If either number is negative, the whole stored range is dropped.
    const int from = ReadWindowSetting(key, PayrollsFromSetting, 0);
    const int to = ReadWindowSetting(key, PayrollsToSetting, 0);
    if (from >= 0 && to >= 0)
        FDateFilter->SetRange(TAppDateRange::Make(from, to));
}

void TfrmPayrolls::StoreDateFilter()
{
    const QString key = WindowSettingsKey(this);
    const TAppDateRange range = FDateFilter->Range();
    try {
        WriteWindowSetting(key, PayrollsRangeSetting, static_cast<int>(FDateFilter->Preset()));
        // The cast keeps the whole day number and drops a time of day, which matches the integers
        // RestoreDateFilter reads.
        WriteWindowSetting(key, PayrollsFromSetting, static_cast<int>(range.DateFrom));
        WriteWindowSetting(key, PayrollsToSetting, static_cast<int>(range.DateTo));
    } catch (const Exception& e) {
        // The list works without it; the next start shows this year again.
        LogWarning(QStringLiteral("Listy płac: nie zapisano zakresu dat: ") + e.Message());
    }
}

// A new list belongs to the period the user looks at: today's month when the range holds today, else the
// month after the range's latest list, or the range's first month.
void TfrmPayrolls::ProposedPeriod(int& AYear, int& AMonth) const
{
    int day = 0;
    // Today's year and month are written to the results first, so the early return below already
    // leaves the right answer in them.
    DecodeDate(FToday, AYear, AMonth, day);
    const TAppDateRange range = FDateFilter->Range();
    if (range.Contains(FToday))
        return;
    // Months are compared as one running number, year * 12 + month - 1, so that the order holds
    // across years. 0 means that no usable list was found; lists with a month outside 1 to 12 are
    // passed over.
    int latest = 0;
    for (const TPayroll& p : FItems)
        if (p.Month >= 1 && p.Month <= 12)
            latest = std::max(latest, p.Year * 12 + p.Month - 1);
    if (latest > 0) {
        // December 2023 is 2023 * 12 + 11 = 24287; the next number, 24288, divides into year 2024
        // with remainder 0, which becomes month 1. The year thus changes without a special case.
        AYear = (latest + 1) / 12;
        AMonth = (latest + 1) % 12 + 1;
        return;
    }
    // Reached when the range neither holds today nor contains a list. A range without a start
    // takes the month of its end instead.
    DecodeDate(range.DateFrom != 0 ? range.DateFrom : range.DateTo, AYear, AMonth, day);
}

// Creates a list and opens it for editing. AYear and AMonth are replaced by the proposed period
// when 0, independently of each other, so a caller may fix just one of them.
bool TfrmPayrolls::AddPayroll(int AYear, int AMonth)
{
    if (!FCanEdit)
        return false;
    int year = 0, month = 0;
    ProposedPeriod(year, month);
    TPayroll p = FRepository->NewPayroll(FCompany.Id, AYear == 0 ? year : AYear, AMonth == 0 ? month : AMonth);
    // Acceptance alone is not enough: a non-zero id shows that the list was stored.
    // TfrmPayroll::Execute also reports success when the window was closed after "Dodaj
    // pracowników" had saved the list.
    const bool saved = Editor && Editor(p) && p.Id != 0;
    // The filter works on the payment day, not on the month of the list. With 2024 chosen, a
    // December 2024 list paid on 10 January 2025 would be missing from the grid.
    if (saved && !FDateFilter->Range().Contains(p.PaymentDate)) {
        // The saved list must be in view to be focused.
        FLoading = true;
        // With FLoading raised, OnChange does nothing: the wider range is not stored, and the
        // lists are loaded once, by the call below.
        FDateFilter->SetPreset(drpAll);
        FLoading = false;
    }
    // The reload also follows a cancelled window; 0 then keeps the previously focused list.
    LoadPayrolls(saved ? p.Id : 0);
    if (!saved)
        return false;
    SetStatus(QStringLiteral("Zapisano listę płac ") + p.Number + QStringLiteral("."));
    return true;
}

bool TfrmPayrolls::OpenPayroll()
{
    // There is no check of the edit right here, because opening a list also serves for viewing it.
    return EditFocusedPayrollRow(*this, FItems, SelectedIndex(), QStringLiteral("Zaznacz listę płac."), Editor,
                                 [this](int AId) { LoadPayrolls(AId); });
}

bool TfrmPayrolls::DeletePayroll()
{
    const int index = SelectedIndex();
    if (!FCanEdit || !FAccess.CanDeletePayrolls() || index < 0)
        return false;
    // A copy keeps the id and the number apart from FItems, which the reload after the deletion
    // replaces.
    const TPayroll p = FItems[index];
    // LoadPayrolls(0) then looks for the row that has just been deleted; FillPayrollGrid accepts
    // that it is gone.
    return ConfirmedPayrollWrite(*this, Confirm, Format(QStringLiteral("Usunąć listę płac %s (%s) z pozycjami?"), p.Number, p.PeriodText()),
                                 [&] { FRepository->DeletePayroll(p.Id); }, [this] { LoadPayrolls(0); },
                                 QStringLiteral("Usunięto listę płac ") + p.Number + QStringLiteral("."));
}

bool TfrmPayrolls::ApprovePayroll()
{
    const int index = SelectedIndex();
    if (!FCanEdit || index < 0)
        return false;
    // This must be a copy and not a reference into FItems: ApprovePayrollShown still reads the
    // record after the reload has replaced the list.
    TPayroll p = FItems[index];
    return ApprovePayrollShown(*this, *FRepository, p, FAccess.UserName, [&] { LoadPayrolls(p.Id); });
}

bool TfrmPayrolls::UnapprovePayroll()
{
    const int index = SelectedIndex();
    if (!FCanEdit || index < 0)
        return false;
    // Unlike approving, this asks first, since the ledger entries made from the list are removed.
    const TPayroll p = FItems[index];
    return ConfirmedPayrollWrite(*this, Confirm, UnapproveQuestion(p.Number), [&] { FRepository->UnapprovePayroll(p.Id, FAccess.UserName); },
                                 [&] { LoadPayrolls(p.Id); }, UnapprovedText(p.Number));
}

bool TfrmPayrolls::PrintPayroll()
{
    const int index = SelectedIndex();
    // Checked here as well as on the button, so a direct call without a print function or a
    // focused list does nothing and returns false.
    if (!FPrintProc || index < 0)
        return false;
    FPrintProc(FItems[index]);
    return true;
}

void TfrmPayrolls::ShowTemplates()
{
    if (TemplatesProc)
        TemplatesProc();
}

// ---- TfrmPayroll --------------------------------------------------------------------------------------

TfrmPayroll::TfrmPayroll(QWidget* AOwner, TPayrollRepository* ARepository, const TCompany& ACompany, const TPayroll& APayroll,
                         const TPayrollAccess& AAccess)
    : TAppCodeForm(AOwner, PayrollTitle, CompanySubtitle(ACompany)), FRepository(ARepository), FCompany(ACompany), FAccess(AAccess),
      FPayroll(APayroll), FCanEdit(AAccess.CanEditPayrolls())
{
    // Stops before the controls are built; LoadItems and the contract lookups of the inner window
    // depend on the repository.
    if (!ARepository)
        throw EArgumentNilException(QStringLiteral("Okno listy płac wymaga repozytorium kadr i płac."));
    Confirm = ContractConfirm(PayrollTitle, QString());
    // FPayroll is read when a position is opened, so the inner window sees the status and period
    // as last saved, approved or reopened, not those the window started with.
    ItemEditor = [this](TPayrollItem& AItem) { return TfrmPayrollItem::Execute(FRepository, FPayroll, AItem, FAccess, FPayslipProc); };
    SetCaption();
    // Raised until the fields hold their first values, so the focus handler installed below does
    // not run on a half-built window.
    FLoading = true;

    resize(1200, 620);
    TLayoutGroup* header = AddGroup(Body(), PayrollTitle, TLayoutDirection::Flow);
    FNumber = AddText(header, QStringLiteral("Numer:"), 50, 110);
    int year = 0, month = 0, day = 0;
    DecodeDate(Date(), year, month, day);
    FYear = AddCombo(header, QStringLiteral("Za miesiąc:"), YearItems(year, APayroll.Year), 80);
    FMonth = AddCombo(header, QString(), PayrollMonthNames(), 120);
    FMonth->setObjectName(QStringLiteral("cmbMonth"));
    FPaymentDate = AddDate(header, QStringLiteral("Dzień wypłaty:"));
    FPaymentDate->setToolTip(QStringLiteral("Miesiąc wypłaty - miesiąc zaliczki PIT (PIT-4R); składki ZUS - za miesiąc listy"));
    FAccidentRate = AddNumber(header, QStringLiteral("Stopa wypadkowa %:"), 2, 70);
    FAccidentRate->setToolTip(QStringLiteral("Stopa składki wypadkowej płatnika; 0 - wartość ze wskaźnika (okno „Wskaźniki”)"));
    FDescription = AddText(header, QStringLiteral("Opis:"), 200, 260);
    FTerms = AddLabel(Body(), QString(), true);
    FTerms->setObjectName(QStringLiteral("lblTerms"));
    FTerms->setWordWrap(true);

    TLayoutGroup* tools = AddPanel(Body(), TLayoutDirection::Flow);
    FAddEmployeesButton = AddButton(tools, QStringLiteral("Dodaj pracowników"), TAppIcon::aiUsers, [this] { AddEmployees(); });
    FEditItemButton = AddButton(tools, QStringLiteral("Edytuj"), TAppIcon::aiEdit, [this] { EditItem(); });
    FDeleteItemButton = AddButton(tools, QStringLiteral("Usuń"), TAppIcon::aiDelete, [this] { DeleteItem(); });
    FRecalculateButton = AddButton(tools, QStringLiteral("Przelicz"), TAppIcon::aiRefresh, [this] { Recalculate(); });
    FApproveButton = AddButton(tools, QStringLiteral("Zatwierdź listę"), TAppIcon::aiOk, [this] { Approve(); });
    FUnapproveButton = AddButton(tools, QStringLiteral("Cofnij zatwierdzenie"), TAppIcon::aiCancel, [this] { Unapprove(); });
    FPayslipButton = AddButton(tools, QStringLiteral("Pasek wypłaty"), TAppIcon::aiPrint, [this] { PrintPayslip(); });
    FPrintButton = AddButton(tools, QStringLiteral("Drukuj listę"), TAppIcon::aiPrint, [this] { PrintPayroll(); });
    SetControlVisible(FPayslipButton, false);
    SetControlVisible(FPrintButton, false);

    FView = AddRecordListGrid(this, Body(), 300);
    AddGridColumn(FView, QStringLiteral("Pracownik"), TGridValueType::String, 170);
    AddGridColumn(FView, QStringLiteral("Umowa"), TGridValueType::String, 90);
    AddGridDateColumn(FView, QStringLiteral("Okres od"), 85);
    AddGridDateColumn(FView, QStringLiteral("Okres do"), 85);
    // Hours share the Currency column type with the amounts, but the format shows at most two
    // decimals and drops trailing zeros.
    SetColumnDisplayFormat(AddGridColumn(FView, QStringLiteral("Godziny"), TGridValueType::Currency, 65), QStringLiteral(",0.##"));
    // Ten captions for the columns from picGross to picDeductions. A new amount column has to take
    // the same place here, in the enum and in the array in LoadItems.
    for (const char16_t* caption : {u"Brutto", u"Społeczne pracownika", u"Zdrowotna", u"Zaliczka PIT", u"Do wypłaty", u"Składki pracodawcy",
                                    u"Koszt pracodawcy", u"PPK pracownika", u"PPK pracodawcy", u"Potrącenia"})
        AddGridAmountColumn(FView, QString::fromUtf16(caption), 100);
    FView->OnFocusedRecordChanged = [this](TGridTableView*, int, int, bool) {
        if (!FLoading)
            UpdateControls();
    };
    BindGridActions(FView, {[this] { EditItem(); }, nullptr, nullptr});
    FSummary = AddLabel(Body(), QString(), true);
    FSummary->setWordWrap(true);

    // Without the edit right the save button does not exist, so later code tests the pointer. For
    // an approved list it exists but is disabled, and it can be used again once the approval is
    // undone.
    if (FCanEdit) {
        FSaveButton = AddFooterButton(QStringLiteral("Zapisz"), TAppIcon::aiSave, [this] {
            // The window closes just after a successful save; otherwise it stays open with the
            // reason in the status line.
            if (Save())
                accept();
        });
        FSaveButton->setObjectName(QStringLiteral("btnSave"));
        FSaveButton->setDefault(true);
    }
    AddFooterButton(QStringLiteral("Zamknij"), TAppIcon::aiExit, nullptr, mrCancel);

    FNumber->setText(APayroll.Number);
    // YearItems has added the list's own year where needed, so a positive year is found. For 0
    // nothing is found and the box stays without a choice, which ReadPayroll turns back into 0.
    FYear->setCurrentIndex(FYear->findText(QString::number(APayroll.Year)));
    // Months run from 1 to 12 in the record and from 0 to 11 in the box. A month outside that
    // range shows no choice, and ReadPayroll reads it back as 0.
    FMonth->setCurrentIndex(APayroll.Month >= 1 && APayroll.Month <= 12 ? APayroll.Month - 1 : -1);
    SetDateEditValue(FPaymentDate, APayroll.PaymentDate);
    FAccidentRate->SetValue(APayroll.AccidentRate.ToDouble());
    FDescription->setText(APayroll.Description);
    const auto terms = [this] {
        if (!FLoading)
            ShowTerms();
    };
    // Connected after the first values are set, so filling the fields does not rebuild the
    // deadlines text for each of them. From here on it follows the edits before anything is saved.
    connect(FYear, qOverload<int>(&QComboBox::currentIndexChanged), this, terms);
    connect(FMonth, qOverload<int>(&QComboBox::currentIndexChanged), this, terms);
    connect(FPaymentDate, &TDateEdit::DateChanged, this, terms);
    FLoading = false;
    // Besides filling the grid, this sets the summary, the enabled state of the controls and the
    // deadlines, so it must come after the fields have their values.
    LoadItems(0);
    if (!FCanEdit)
        SetStatus(PayrollsViewOnly);
    else if (FPayroll.Status == TPayrollStatus::prsApproved)
        SetStatus(QStringLiteral("Lista płac zatwierdzona - zmiany po cofnięciu zatwierdzenia."));
}

QStringList TfrmPayroll::YearItems(int ACurrentYear, int APayrollYear)
{
    QStringList years;
    // Starts with next year, so that a list can be prepared ahead: for 2025 the choices run from
    // 2026 down to 2020.
    for (int y = ACurrentYear + 1; y >= 2020; --y)
        years << QString::number(y);
    // A list from outside that span, say 2019, gets its own year at the end. Without it the box
    // would show no year, and saving would read the year as 0.
    if (APayrollYear > 0 && !years.contains(QString::number(APayrollYear)))
        years << QString::number(APayrollYear);
    return years;
}

bool TfrmPayroll::Execute(TPayrollRepository* ARepository, const TCompany& ACompany, TPayroll& APayroll, const TPayrollAccess& AAccess,
                          const TPayrollPrintProc& APrint, const TPayslipPrintProc& APayslip)
{
    TfrmPayroll form(nullptr, ARepository, ACompany, APayroll, AAccess);
    form.SetPrintProc(APrint);
    form.SetPayslipProc(APayslip);
    const bool ok = form.exec() == QDialog::Accepted;
    // A list saved by "Dodaj pracowników" counts as saved even when the window is closed afterwards.
    if (!ok && form.Payroll().Id == 0)
        return false;
    // Reached for an accepted window and for one closed with a list that has an id, including a
    // list that existed before. The record handed back is the one last saved, approved or
    // reopened; field edits that were not saved are not in it.
    APayroll = form.Payroll();
    return true;
}

QWidget* TfrmPayroll::InitialFocus() { return CanChange() ? static_cast<QWidget*>(FNumber) : FView->Table(); }

void TfrmPayroll::SetCaption()
{
    // Id 0 marks a list not saved yet, which has no title number to show. Save calls this again
    // once the list is stored.
    SetTitle(FPayroll.Id != 0 ? QStringLiteral("Lista płac ") + FPayroll.Number : QStringLiteral("Nowa lista płac"), CompanySubtitle(FCompany));
}

void TfrmPayroll::SetPrintProc(TPayrollPrintProc AValue)
{
    // Button visibility is left to UpdateControls, which checks the print right as well.
    FPrintProc = std::move(AValue);
    UpdateControls();
}

void TfrmPayroll::SetPayslipProc(TPayslipPrintProc AValue)
{
    FPayslipProc = std::move(AValue);
    UpdateControls();
}

// The status comes from FPayroll rather than from a separate flag, so approving or reopening the
// list changes the answer as soon as the record has been read again.
bool TfrmPayroll::CanChange() const { return FCanEdit && FPayroll.Status == TPayrollStatus::prsDraft; }

TPayroll TfrmPayroll::ReadPayroll() const
{
    // Starting from the stored record keeps what the form has no field for, such as the id and the
    // status.
    TPayroll p = FPayroll;
    p.CompanyId = FCompany.Id;
    p.Number = FNumber->text().trimmed();
    bool isNumber = false;
    const int year = FYear->currentText().toInt(&isNumber);
    // An empty year box is not a number and gives 0, which PayrollDeadlinesText treats as
    // incomplete.
    p.Year = isNumber ? year : 0;
    // The month box has no choice at index -1, which becomes month 0.
    p.Month = FMonth->currentIndex() + 1;
    p.PaymentDate = DateEditValue(FPaymentDate);
    p.AccidentRate = FAccidentRate->AsCurrency();
    p.Description = FDescription->text().trimmed();
    return p;
}

// Built from the fields, not from FPayroll, so the deadlines shown are those of the values being
// entered.
QString TfrmPayroll::TermsText() const { return PayrollDeadlinesText(ReadPayroll()); }

void TfrmPayroll::ShowTerms() { FTerms->setText(TermsText()); }

// Rebuilds the employees grid, the summary and the state of the controls. ASelectId works as in
// LoadPayrolls: 0 keeps the focused employee.
void TfrmPayroll::LoadItems(int ASelectId)
{
    if (ASelectId == 0)
        ASelectId = FocusedGridInt(FView, picId);
    // A list without an id has no stored positions, so the repository is not asked and the grid is
    // emptied.
    FItems = FPayroll.Id != 0 ? FRepository->GetItems(FPayroll.Id) : TPayrollItems();
    FillPayrollGrid(FView, picId, ASelectId, static_cast<int>(FItems.size()), FLoading, [this](int i) {
        const TPayrollItem& it = FItems[i];
        SetGridValue(FView, i, picId, it.Id);
        SetGridValue(FView, i, picPerson, it.PersonName);
        SetGridValue(FView, i, picContract, it.ContractNumber);
        SetGridDate(FView, i, picFrom, it.PeriodFrom);
        SetGridDate(FView, i, picTo, it.PeriodTo);
        // The order is that of the columns from picHours on. The employer's contributions column
        // joins the payer's social contributions with the Labour Fund and FGŚP amounts.
        const Currency amounts[] = {it.WorkHours, it.Gross, it.InsuredSocial(), it.Health, it.Tax, it.Net,
                                    it.PayerSocial() + it.LaborFund + it.Fgsp, it.EmployerCost(), it.PpkEmployeeTotal(),
                                    it.PpkEmployerTotal(), it.DeductionTotal};
        // The offset c is added to picHours: c = 0 is the hours, c = 1 lands in picGross, c = 10
        // in picDeductions.
        for (int c = 0; c < static_cast<int>(std::size(amounts)); ++c)
            SetGridValue(FView, i, picHours + c, QVariant::fromValue(amounts[c]));
    });
    FSummary->setText(SummaryText());
    UpdateControls();
}

int TfrmPayroll::SelectedItemIndex() const
{
    return FocusedPayrollRow<TPayrollItemArrayHelper>(FView, picId, FItems);
}

bool TfrmPayroll::SelectItem(int AId)
{
    const bool found = LocateGridRow(FView, AId, picId);
    UpdateControls();
    return found;
}

QString TfrmPayroll::SummaryText() const
{
    // The status text is put in lower case because it stands inside the sentence.
    return PayrollItemsSummaryText(FItems) + QStringLiteral(" Stan: ") + PayrollStatusText(FPayroll.Status).toLower() + QLatin1Char('.');
}

void TfrmPayroll::UpdateControls()
{
    // SelectedItemIndex below reads the grid, so nothing is done while there is none.
    if (!FView)
        return;
    const bool change = CanChange();
    const bool selected = SelectedItemIndex() >= 0;
    const bool hasItems = !FItems.isEmpty();
    // Locking the header by CanChange covers two cases at once: a user without the edit right, and
    // a list that is already approved.
    for (QWidget* w : std::initializer_list<QWidget*>{FNumber, FYear, FMonth, FPaymentDate, FAccidentRate, FDescription})
        SetControlEnabled(w, change);
    if (FSaveButton)
        FSaveButton->setEnabled(change);
    FAddEmployeesButton->setEnabled(change);
    // Depends on the selection alone, because the position window also serves as a read-only view.
    FEditItemButton->setEnabled(selected);
    FDeleteItemButton->setEnabled(change && selected);
    FRecalculateButton->setEnabled(change && hasItems);
    // Recalculating and approving need at least one employee on the list, judged by the positions
    // loaded last.
    FApproveButton->setEnabled(change && hasItems);
    FUnapproveButton->setEnabled(FCanEdit && FPayroll.Status == TPayrollStatus::prsApproved);
    // A button is shown when there is a print function and the print right; whether it is enabled
    // depends on the data, here on a list that has been saved.
    SetControlVisible(FPrintButton, FPrintProc && FAccess.CanPrint());
    FPrintButton->setEnabled(FPayroll.Id != 0);
    SetControlVisible(FPayslipButton, FPayslipProc && FAccess.CanPrint());
    FPayslipButton->setEnabled(selected);
    ShowTerms();
}

// Reads the form, validates it, stores it and then takes the stored state over into the window. It
// returns false at the first step that fails; AddEmployees uses it as its first step too.
bool TfrmPayroll::Save()
{
    if (!CanChange() || !CheckDateFields())
        return false;
    // The work is done on a copy. FPayroll keeps the last stored state until the repository has
    // accepted the new one, so a failed save cannot leave it half changed.
    TPayroll p = ReadPayroll();
    const TPayrollValidationResult check = ValidatePayroll(p);
    if (!check.Valid) {
        SetStatus(check.Message, true);
        return false;
    }
    if (!CatchToStatus<EPayrollError, ECompanyError>(*this, [&] { FRepository->SavePayroll(p, FAccess.UserName); }))
        return false;
    // From here the window has the id of a new list, which the title, the repository calls by id
    // and the result of Execute depend on.
    FPayroll = p;
    SetCaption();
    LoadItems(0);
    return true;
}

bool TfrmPayroll::AddEmployees()
{
    // The list is saved first because the repository adds employees by list id, which a new list
    // lacks. Header edits are therefore stored even when nobody is added in the end.
    if (!CanChange() || !Save())
        return false;
    int added = 0;
    if (!CatchToStatus<EPayrollError>(*this, [&] { added = FRepository->AddEmployees(FPayroll.Id, FAccess.UserName); }))
        return false;
    LoadItems(0);
    // Nobody added is not an error: the message is an ordinary one, but the result is false, so
    // callers can tell that the list gained no positions.
    if (added > 0)
        SetStatus(Format(QStringLiteral("Dodano pracowników: %d."), added));
    else
        SetStatus(QStringLiteral("Wszyscy pracownicy z umowami obejmującymi ") + FPayroll.PeriodText() + QStringLiteral(" są już na liście."));
    return added > 0;
}

bool TfrmPayroll::EditItem()
{
    // Open to users without the edit right too; the position window then locks its fields.
    return EditFocusedPayrollRow(*this, FItems, SelectedItemIndex(), QStringLiteral("Zaznacz pracownika na liście."), ItemEditor,
                                 [this](int AId) { LoadItems(AId); });
}

bool TfrmPayroll::DeleteItem()
{
    const int index = SelectedItemIndex();
    if (!CanChange() || index < 0)
        return false;
    // The copy outlives the reload, which replaces FItems.
    const TPayrollItem item = FItems[index];
    return ConfirmedPayrollWrite(*this, Confirm, Format(QStringLiteral("Usunąć z listy pracownika %s?"), item.PersonName),
                                 [&] { FRepository->DeleteItem(item.Id); }, [this] { LoadItems(0); },
                                 QStringLiteral("Usunięto z listy: ") + item.PersonName + QStringLiteral("."));
}

bool TfrmPayroll::Recalculate()
{
    // Without an id there is no stored list to recalculate.
    if (!CanChange() || FPayroll.Id == 0)
        return false;
    // The repository receives the id and works on the stored list, so header edits count here once
    // they have been saved.
    if (!CatchToStatus<EPayrollError>(*this, [&] { FRepository->RecalculatePayroll(FPayroll.Id); }))
        return false;
    LoadItems(0);
    SetStatus(QStringLiteral("Przeliczono listę płac ") + FPayroll.Number + QStringLiteral("."));
    return true;
}

bool TfrmPayroll::Approve()
{
    if (!CanChange() || FPayroll.Id == 0)
        return false;
    // FPayroll itself is passed, so the re-read inside updates this window's record, and LoadItems
    // then locks the controls by its new status.
    return ApprovePayrollShown(*this, *FRepository, FPayroll, FAccess.UserName, [this] { LoadItems(0); });
}

bool TfrmPayroll::Unapprove()
{
    if (!FCanEdit || FPayroll.Status != TPayrollStatus::prsApproved)
        return false;
    return ConfirmedPayrollWrite(
        *this, Confirm, UnapproveQuestion(FPayroll.Number), [this] { FRepository->UnapprovePayroll(FPayroll.Id, FAccess.UserName); },
        [this] {
            // The record is read again before LoadItems, which ends in UpdateControls; with the
            // old status the window would stay locked after the approval had been undone.
            FRepository->FindPayroll(FPayroll.Id, FPayroll);
            LoadItems(0);
        },
        UnapprovedText(FPayroll.Number));
}

bool TfrmPayroll::PrintPayroll()
{
    if (!FPrintProc || FPayroll.Id == 0)
        return false;
    // The stored record is handed over, without field edits that have not been saved.
    FPrintProc(FPayroll);
    return true;
}

bool TfrmPayroll::PrintPayslip()
{
    const int index = SelectedItemIndex();
    if (!FPayslipProc || index < 0)
        return false;
    FPayslipProc(FItems[index]);
    return true;
}

// ---- TfrmPayrollItem ----------------------------------------------------------------------------------

namespace {

// Columns of the components grid. iccPosition holds the row number counted from 1 and serves as
// the key, because a component just added has no id of its own yet.
enum { iccPosition, iccKind, iccName, iccAmount, iccFlags };
// Columns of the calculation grid, which CalcValue and CalcNote read back by caption.
enum { iclCaption, iclValue, iclNote };

const QString ItemTitle = QStringLiteral("Pozycja listy płac");

QString ItemHoursText(Currency AHours) { return FormatFloat(QStringLiteral("0.##"), AHours.ToDouble()); }

// ", dodatkowa 10,00 zł" when the additional part is above 0.
QString PpkExtraText(Currency AExtra) { return AExtra > Currency() ? QStringLiteral(", dodatkowa ") + FormatZloty(AExtra) : QString(); }

} // namespace

TfrmPayrollItem::TfrmPayrollItem(QWidget* AOwner, TPayrollRepository* ARepository, const TPayroll& APayroll, const TPayrollItem& AItem,
                                 const TPayrollAccess& AAccess)
    : TAppCodeForm(AOwner, QStringLiteral("Lista płac ") + APayroll.Number + QStringLiteral(" - ") + AItem.PersonName, APayroll.PeriodText()),
      FRepository(ARepository), FPayroll(APayroll), FAccess(AAccess), FItem(AItem),
      FCanEdit(AAccess.CanEditPayrolls() && APayroll.Status == TPayrollStatus::prsDraft), FLoading(true), FManualHours(AItem.ManualHours),
      FComponents(AItem.Components)
{
    if (!ARepository)
        throw EArgumentNilException(QStringLiteral("Okno pozycji listy płac wymaga repozytorium kadr i płac."));
    // If the contract is not found, an empty one with id 0 takes its place. The window still
    // opens, with the hours locked and the contract terms left empty.
    if (!FRepository->FindContract(AItem.ContractId, FContract))
        FContract = TEmploymentContract();
    // The dictionary is read for a new component in an editable window; otherwise the editor gets
    // an empty list and offers no choice of templates.
    ComponentEditor = [this](TPayComponent& AComponent) {
        return TfrmPayComponent::Execute(AComponent, FCanEdit,
                                         AComponent.Id == 0 && FCanEdit ? CompanyTemplates() : TPayComponentTemplates());
    };
    Confirm = ContractConfirm(ItemTitle, QStringLiteral("Usuń"));

    resize(1000, 660);
    TLayoutGroup* person = AddGroup(Body(), QStringLiteral("Pracownik"), TLayoutDirection::Horizontal);
    Body()->SetItemStretch(person, 1);
    TLayoutGroup* left = AddPanel(person, TLayoutDirection::Vertical);
    TLayoutGroup* right = AddPanel(person, TLayoutDirection::Vertical);
    FInfo = AddLabel(left, QString(), true);
    FInfo->setObjectName(QStringLiteral("lblInfo"));
    FInfo->setWordWrap(true);
    FHours = AddNumber(left, QStringLiteral("Godziny pracy:"), 2, 100);
    FHours->setToolTip(QStringLiteral("Wymiar okresu zatrudnienia × etat; przy stawce godzinowej - godziny do zapłaty"));
    TLayoutGroup* overtime = AddPanel(left, TLayoutDirection::Horizontal);
    FOvertime50 = AddNumber(overtime, QStringLiteral("Nadgodziny 50%:"), 2, 70);
    FOvertime100 = AddNumber(overtime, QStringLiteral("100%:"), 2, 70);
    FNightHours = AddNumber(overtime, QStringLiteral("Godziny nocne:"), 2, 70);
    FOvertime50->setToolTip(QStringLiteral("Godziny nadliczbowe z dodatkiem 50% (art. 151¹ § 1 pkt 2 KP)"));
    FOvertime100->setToolTip(QStringLiteral("Godziny nadliczbowe z dodatkiem 100% - w nocy, w niedziele i święta niebędące dniami pracy, w "
                                            "dniu wolnym za pracę w niedzielę lub święto, ponad normę średniotygodniową (art. 151¹ § 1 pkt 1, § "
                                            "2 KP)"));
    FNightHours->setToolTip(QStringLiteral("Praca w porze nocnej - dodatek 20% stawki godzinowej z minimalnego wynagrodzenia (art. 151⁸ KP)"));
    TLayoutGroup* tools = AddPanel(left, TLayoutDirection::Flow);
    FAddComponentButton =
        AddButton(tools, QStringLiteral("Dodaj składnik"), TAppIcon::aiAdd, [this] { AddComponent(TPayComponentKind::pckBonus); });
    FEditComponentButton = AddButton(tools, QStringLiteral("Edytuj"), TAppIcon::aiEdit, [this] { EditComponent(); });
    FDeleteComponentButton = AddButton(tools, QStringLiteral("Usuń"), TAppIcon::aiDelete, [this] { DeleteComponent(); });
    FComponentView = AddKeyedListGrid(this, left, 200, QStringLiteral("Nr"));
    AddGridColumn(FComponentView, QStringLiteral("Rodzaj"), TGridValueType::String, 140);
    AddGridColumn(FComponentView, QStringLiteral("Nazwa"), TGridValueType::String, 160);
    AddGridAmountColumn(FComponentView, QStringLiteral("Kwota"), 100);
    AddGridColumn(FComponentView, QStringLiteral("Cechy"), TGridValueType::String, 170);
    // No FLoading test is needed: the handler just sets button states, and SelectedComponentIndex
    // checks its own bounds.
    FComponentView->OnFocusedRecordChanged = [this](TGridTableView*, int, int, bool) { UpdateComponentButtons(); };
    BindGridActions(FComponentView, {[this] { EditComponent(); }, nullptr, nullptr});
    FNotes = AddMemo(left, QStringLiteral("Uwagi:"), 40);
    FCalcView = AddGrid(right, 380);
    right->SetItemStretch(FCalcView, 1);
    SetupReadOnlyGrid(FCalcView);
    AddGridColumn(FCalcView, QStringLiteral("Pozycja"), TGridValueType::String, 230);
    AddGridAmountColumn(FCalcView, QStringLiteral("Kwota"), 100);
    AddGridColumn(FCalcView, QStringLiteral("Uwagi"), TGridValueType::String, 170);
    FWarnings = AddLabel(Body(), QString(), true);
    FWarnings->setObjectName(QStringLiteral("lblWarnings"));
    FWarnings->setWordWrap(true);

    if (FCanEdit) {
        FSaveButton = AddFooterButton(QStringLiteral("Zapisz"), TAppIcon::aiSave, [this] {
            if (Save())
                accept();
        });
        FSaveButton->setObjectName(QStringLiteral("btnSave"));
        FSaveButton->setDefault(true);
    }
    // Prints FItem, the position as opened or last saved, not the hours and components being
    // edited.
    FPrintButton = AddFooterButton(QStringLiteral("Pasek wypłaty"), TAppIcon::aiPrint, [this] {
        if (FPrintProc)
            FPrintProc(FItem);
    });
    SetControlVisible(FPrintButton, false);
    if (FCanEdit)
        AddFooterButton(QStringLiteral("Anuluj"), TAppIcon::aiCancel, nullptr, mrCancel);
    else
        AddFooterButton(QStringLiteral("Zamknij"), TAppIcon::aiExit, nullptr, mrCancel)->setDefault(true);

    FHours->SetValue(AItem.WorkHours.ToDouble());
    FOvertime50->SetValue(AItem.Overtime50.ToDouble());
    FOvertime100->SetValue(AItem.Overtime100.ToDouble());
    FNightHours->SetValue(AItem.NightHours.ToDouble());
    FNotes->setPlainText(AItem.Notes);
    // Working hours can be typed for an hourly contract that was found; in the other cases the
    // field just shows them.
    SetControlEnabled(FHours, FCanEdit && FContract.Id != 0 && FContract.PayKind == TEmploymentPayKind::epkHourly);
    SetControlEnabled(FNotes, FCanEdit);
    // With a schedule for the month the overtime and night hours come from the time sheet, so the
    // three fields are locked and their tooltip says why. The person and the year are tested
    // first, so the repository is not asked about a missing one.
    const bool schedule = AItem.PersonId != 0 && FPayroll.Year != 0 && FRepository->HasSchedule(AItem.PersonId, FPayroll.Year, FPayroll.Month);
    for (TNumberEdit* edit : {FOvertime50, FOvertime100, FNightHours}) {
        SetControlEnabled(edit, FCanEdit && !schedule);
        if (schedule)
            edit->setToolTip(QStringLiteral("Z karty ewidencji czasu pracy (okno „Czas pracy”) - pracownik ma harmonogram w tym miesiącu"));
        // Connected after the first values have been set; a later change recalculates the position
        // at once.
        connect(edit, &TNumberEdit::ValueChanged, this, [this] { HoursChanged(); });
    }
    // Hours changed by the user are marked as manual, and ReadItem passes that mark on. FLoading
    // excludes the change Recalculate makes itself when it writes the calculated hours.
    connect(FHours, &TNumberEdit::ValueChanged, this, [this] {
        if (!FLoading)
            FManualHours = true;
        HoursChanged();
    });

    FLoading = false;
    LoadComponents();
    ShowContractInfo(FItem);
    // A stored position shows its stored figures, so opening it does not alter them. One without
    // an id has none yet and is calculated first.
    if (FItem.Id != 0)
        ShowCalculation(FItem);
    else
        Recalculate();
    if (FPayroll.Status == TPayrollStatus::prsApproved)
        SetStatus(QStringLiteral("Lista płac zatwierdzona - podgląd (zmiana po cofnięciu zatwierdzenia)."));
    else if (!FCanEdit)
        SetStatus(QStringLiteral("Tylko podgląd."));
}

bool TfrmPayrollItem::Execute(TPayrollRepository* ARepository, const TPayroll& APayroll, TPayrollItem& AItem, const TPayrollAccess& AAccess,
                              const TPayslipPrintProc& APrint)
{
    TfrmPayrollItem form(nullptr, ARepository, APayroll, AItem, AAccess);
    form.SetPrintProc(APrint);
    // Unlike TfrmPayroll::Execute, closing without saving leaves AItem untouched: nothing in this
    // window is stored before Save.
    if (form.exec() != QDialog::Accepted)
        return false;
    AItem = form.Item();
    return true;
}

QWidget* TfrmPayrollItem::InitialFocus() { return FCanEdit ? FComponentView->Table() : nullptr; }

void TfrmPayrollItem::SetPrintProc(TPayslipPrintProc AValue)
{
    FPrintProc = std::move(AValue);
    // A position without an id has not been saved, so there is no payslip for it to print.
    SetControlVisible(FPrintButton, FPrintProc && FAccess.CanPrint() && FItem.Id != 0);
}

TPayComponentTemplates TfrmPayrollItem::CompanyTemplates() const
{
    // Database errors alone are caught; other exceptions pass on to the caller.
    try {
        TPayComponentCatalog catalog(FRepository);
        return catalog.GetTemplates(FPayroll.CompanyId, true);
    } catch (const EDatabaseError&) {
        // A store without the dictionary's table: the component is entered by hand.
        return {};
    }
}

void TfrmPayrollItem::LoadComponents()
{
    FComponentView->BeginUpdate();
    SetGridRowCount(FComponentView, static_cast<int>(FComponents.size()));
    for (int i = 0; i < FComponents.size(); ++i) {
        const TPayComponent& c = FComponents[i];
        // Numbering starts at 1, which keeps 0 free for "no focused row" in
        // SelectedComponentIndex.
        SetGridValue(FComponentView, i, iccPosition, i + 1);
        SetGridValue(FComponentView, i, iccKind, PayComponentKindText(c.Kind));
        SetGridValue(FComponentView, i, iccName, c.Name);
        SetGridValue(FComponentView, i, iccAmount, QVariant::fromValue(c.Amount));
        SetGridValue(FComponentView, i, iccFlags, c.FlagsText());
    }
    FComponentView->EndUpdate();
    UpdateComponentButtons();
}

int TfrmPayrollItem::SelectedComponentIndex() const
{
    const int index = FocusedGridInt(FComponentView, iccPosition) - 1;
    // Without a focused row the subtraction gives -1. The upper bound matters while the grid still
    // has more rows than FComponents, as between removing a component and refilling the grid.
    return index >= 0 && index < FComponents.size() ? index : -1;
}

void TfrmPayrollItem::FocusComponent(int AIndex)
{
    LocateGridRow(FComponentView, AIndex + 1, iccPosition);
    UpdateComponentButtons();
}

void TfrmPayrollItem::UpdateComponentButtons()
{
    const bool selected = SelectedComponentIndex() >= 0;
    FAddComponentButton->setEnabled(FCanEdit);
    // Viewing needs no edit right; EditComponent drops the result for a user without it.
    FEditComponentButton->setEnabled(selected);
    FDeleteComponentButton->setEnabled(FCanEdit && selected);
}

TPayrollItem TfrmPayrollItem::ReadItem() const
{
    // Copying FItem keeps the ids and the figures that have no field here; the edited values then
    // replace their counterparts.
    TPayrollItem item = FItem;
    item.Components = FComponents;
    item.WorkHours = FHours->AsCurrency();
    item.ManualHours = FManualHours;
    item.Overtime50 = FOvertime50->AsCurrency();
    item.Overtime100 = FOvertime100->AsCurrency();
    item.NightHours = FNightHours->AsCurrency();
    item.Notes = FNotes->toPlainText().trimmed();
    return item;
}

void TfrmPayrollItem::ShowContractInfo(const TPayrollItem& AItem)
{
    // Terms are taken for the last day of employment in the month, or for the month's end when
    // there is none. For a contract that ended on the 15th these are the terms of the 15th.
    const TDateTime day = AItem.PeriodTo != 0 ? AItem.PeriodTo : FPayroll.MonthEnd();
    const TEmploymentTerms terms = FContract.Id != 0 ? FRepository->TermsOn(FContract, day) : TEmploymentTerms();
    // A start of 0 means that the contract does not cover the month of the list.
    const QString period = AItem.PeriodFrom != 0 ? PayrollDateText(AItem.PeriodFrom) + QStringLiteral(" - ") + PayrollDateText(AItem.PeriodTo)
                                                 : QStringLiteral("umowa nie obejmuje miesiąca listy");
    FInfo->setText(Format(QStringLiteral("Umowa %s, %s, etat %s, %s. Okres zatrudnienia w miesiącu: %s; wymiar czasu pracy %s z %s godzin."),
                          FContract.Number, terms.Position, terms.WorkTimeText(), terms.PayText(), period, ItemHoursText(AItem.PeriodHours),
                          ItemHoursText(AItem.MonthHours)));
}

// Turns the figures of a position into captioned lines and shows them with the repository's
// warnings. It works on the item passed in, so Recalculate can show results that have not been
// stored.
void TfrmPayrollItem::ShowCalculation(const TPayrollItem& AItem)
{
    struct TLine {
        QString Caption;
        QVariant Value;
        QString Note;
    };
    const Currency zero;
    const auto money = [](Currency A) { return QVariant::fromValue(A); };
    QList<TLine> lines;
    const auto add = [&lines](const QString& ACaption, const QVariant& AValue, const QString& ANote = QString()) {
        lines.append({ACaption, AValue, ANote});
    };
    const TPayrollItem& i = AItem;
    // Decides on two groups of lines, the employee's contributions near the top and the employer's
    // after the net pay, so both appear or are left out together.
    const bool social = i.SocialBase > zero;
    // Tax lines appear when some revenue is left after the exemption: with 6000 of revenue and
    // 6000 exempt the difference is 0 and they are left out.
    const bool taxed = i.TaxRevenue - i.ExemptRevenue > zero;

    add(QStringLiteral("Wynagrodzenie brutto"), money(i.Gross));
    // Shown when days are missing or there were sick pay or benefit days, even if the deduction
    // itself comes to 0.
    if (i.WorkedDays < i.RequiredDays || i.SickPayDays > 0 || i.BenefitDays > 0)
        add(QStringLiteral("Pomniejszenie za nieobecności"), money(i.JustifiedDeduction + i.OtherDeduction),
            Format(QStringLiteral("przepracowane dni: %d z %d; wynagrodzenie chorobowe: %s; zasiłek (ZUS): %s"), i.WorkedDays, i.RequiredDays,
                   DaysText(i.SickPayDays), DaysText(i.BenefitDays)));
    if (social) {
        add(QStringLiteral("Kod tytułu ubezpieczenia"), QVariant(), i.InsuranceCode);
        // The note appears when the pension base is lower than the base of the other
        // contributions: with 20 000 and 5 000 it names 5 000, with equal bases it stays empty.
        add(QStringLiteral("Podstawa składek ZUS"), money(i.SocialBase),
            i.PensionBase < i.SocialBase
                ? Format(QStringLiteral("emerytalna i rentowe od %s (limit 30-krotności)"), FormatZloty(i.PensionBase))
                : QString());
        add(QStringLiteral("Emerytalna (pracownik)"), money(i.PensionInsured));
        add(QStringLiteral("Rentowa (pracownik)"), money(i.DisabilityInsured));
        add(QStringLiteral("Chorobowa (pracownik)"), money(i.Sickness));
        add(QStringLiteral("Społeczne pracownika razem"), money(i.InsuredSocial()));
    }
    // The note tells which rule gave the amount. If 9% of the base is 90 and the contribution is
    // 60, it was limited and the note shows the full 90; if the two are equal, it names the base.
    // The doubled percent sign prints as one.
    if (i.HealthBase > zero)
        add(QStringLiteral("Zdrowotna"), money(i.Health),
            i.Health < i.HealthFull ? Format(QStringLiteral("ograniczona do zaliczki wg zasad z 2021 r. (9%%: %s)"), FormatZloty(i.HealthFull))
                                    : Format(QStringLiteral("9%% od %s"), FormatZloty(i.HealthBase)));
    if (i.PpkIncome > zero)
        add(QStringLiteral("Przychód z wpłat PPK pracodawcy"), money(i.PpkIncome),
            QStringLiteral("opodatkowany, bez składek ZUS (miesiąc wpłaty do instytucji)"));
    if (i.ExemptRevenue > zero)
        add(QStringLiteral("Przychód zwolniony z PIT"), money(i.ExemptRevenue), BillReliefText(i.Relief));
    if (i.SocialBenefits > zero)
        add(QStringLiteral("Świadczenia z ZFŚS"), money(i.SocialBenefits),
            Format(QStringLiteral("bez składek ZUS; zwolnione z PIT %s (art. 21 ust. 1 pkt 67 - do 1000 zł w roku, bez bonów), nadwyżka "
                                  "opodatkowana"),
                   FormatZloty(i.SocialExempt)));
    if (taxed) {
        add(QStringLiteral("Koszty uzyskania przychodu"), money(i.Costs),
            i.CopyrightCosts > zero ? Format(QStringLiteral("w tym 50%%: %s"), FormatZloty(i.CopyrightCosts)) : QString());
        add(QStringLiteral("Podstawa zaliczki"), money(i.TaxBase),
            i.TaxBaseHigh > zero ? Format(QStringLiteral("w tym ponad pierwszy próg skali: %s"), FormatZloty(i.TaxBaseHigh)) : QString());
        if (i.Pit2Reduction > zero)
            add(QStringLiteral("Pomniejszenie (PIT-2)"), money(i.Pit2Reduction));
        add(QStringLiteral("Zaliczka na podatek"), money(i.Tax));
    }
    if (i.PpkEmployeeTotal() > zero)
        add(QStringLiteral("Wpłata PPK pracownika"), money(i.PpkEmployeeTotal()),
            Format(QStringLiteral("podstawowa %s%s od %s"), FormatZloty(i.PpkEmployee), PpkExtraText(i.PpkEmployeeExtra), FormatZloty(i.PpkBase)));
    // Deductions get a line apiece with their own description; the total follows just when there
    // is at least one.
    for (const TItemDeduction& d : i.Deductions)
        add(QStringLiteral("Potrącenie: ") + DeductionKindText(d.Kind), money(d.Amount), d.Description);
    if (!i.Deductions.isEmpty())
        add(QStringLiteral("Potrącenia razem"), money(i.DeductionTotal),
            Format(QStringLiteral("netto przed potrąceniami %s, kwota wolna %s"), FormatZloty(i.NetBeforeDeductions()), FormatZloty(i.FreeAmount)));
    if (i.NoPayout > zero)
        add(QStringLiteral("Świadczenia bez wypłaty"), money(i.NoPayout),
            QStringLiteral("przelew z rachunku ZFŚS, rzeczowe, bony - przychód bez wypłaty"));
    add(QStringLiteral("Do wypłaty"), money(i.Net));
    if (social) {
        add(QStringLiteral("Emerytalna (pracodawca)"), money(i.PensionPayer));
        add(QStringLiteral("Rentowa (pracodawca)"), money(i.DisabilityPayer));
        add(QStringLiteral("Wypadkowa (pracodawca)"), money(i.Accident));
        // A zero here would look like an omission, so the note gives the reasons for which the
        // contribution does not apply.
        add(QStringLiteral("Fundusz Pracy i Solidarnościowy"), money(i.LaborFund),
            i.LaborFund == zero ? QStringLiteral("nie dotyczy (poniżej minimalnego albo wiek)") : QString());
        add(QStringLiteral("FGŚP"), money(i.Fgsp));
    }
    if (i.PpkEmployerTotal() > zero)
        add(QStringLiteral("Wpłata PPK pracodawcy"), money(i.PpkEmployerTotal()),
            Format(QStringLiteral("podstawowa %s%s - przychód pracownika w miesiącu wpłaty"), FormatZloty(i.PpkEmployer),
                   PpkExtraText(i.PpkEmployerExtra)));
    add(QStringLiteral("Składki ZUS razem"), money(i.ZusTotal()));
    // The note names the parts of the cost and mentions PPK just when the employer paid some.
    QString cost = i.PpkEmployerTotal() == zero ? QStringLiteral("brutto + składki pracodawcy")
                                                : QStringLiteral("brutto + składki pracodawcy + PPK pracodawcy");
    if (i.SocialBenefits > zero)
        cost += QStringLiteral(" (bez świadczeń z ZFŚS - finansuje je fundusz)");
    add(QStringLiteral("Koszt pracodawcy"), money(i.EmployerCost()), cost);

    // The lines were collected first because the number of rows depends on the conditions above
    // and has to be set before the cells are written.
    FCalcView->BeginUpdate();
    SetGridRowCount(FCalcView, static_cast<int>(lines.size()));
    for (int row = 0; row < lines.size(); ++row) {
        SetGridValue(FCalcView, row, iclCaption, lines[row].Caption);
        SetGridValue(FCalcView, row, iclValue, lines[row].Value);
        SetGridValue(FCalcView, row, iclNote, lines[row].Note);
    }
    FCalcView->EndUpdate();
    // The warnings concern the same item as the figures, so they follow unsaved changes too.
    FWarnings->setText(FRepository->ItemWarnings(AItem).join(QLatin1Char(' ')));
}

QVariant TfrmPayrollItem::CalcValue(const QString& ACaption) const
{
    // Matches the beginning of the caption and stops at the first hit, so the order of the lines
    // matters: "Emerytalna" finds the employee's line, which stands above the employer's. An
    // invalid QVariant means that no such line is shown.
    for (int row = 0, n = GridRowCount(FCalcView); row < n; ++row)
        if (GetGridValue(FCalcView, row, iclCaption).toString().startsWith(ACaption))
            return GetGridValue(FCalcView, row, iclValue);
    return {};
}

QString TfrmPayrollItem::CalcNote(const QString& ACaption) const
{
    // Same search as in CalcValue. An empty result can mean a missing line as well as a line
    // without a note.
    for (int row = 0, n = GridRowCount(FCalcView); row < n; ++row)
        if (GetGridValue(FCalcView, row, iclCaption).toString().startsWith(ACaption))
            return GetGridValue(FCalcView, row, iclNote).toString();
    return {};
}

// Calculates the position from the current fields and shows the result. On an error the previous
// components and figures stay in view, with the message in the status line.
bool TfrmPayrollItem::Recalculate()
{
    TPayrollItem item = ReadItem();
    // In memory only: nothing is stored before "Zapisz".
    if (!CatchToStatus<EPayrollError>(*this, [&] { FRepository->Calculate(item); }))
        return false;
    // The calculation works on the item's own copy of the components, so its result is taken back;
    // otherwise a later ReadItem, and with it Save, would start from the old ones.
    FComponents = item.Components;
    FManualHours = item.ManualHours;
    // Writing the hours raises ValueChanged. Without the flag that would mark them as typed by the
    // user and start another calculation from inside this one.
    FLoading = true;
    FHours->SetValue(item.WorkHours.ToDouble());
    FLoading = false;
    LoadComponents();
    ShowContractInfo(item);
    ShowCalculation(item);
    // Clears an error left by an earlier attempt but keeps ordinary messages, such as the note
    // that the window is read-only.
    if (StatusIsError())
        SetStatus(QString());
    return true;
}

void TfrmPayrollItem::HoursChanged()
{
    if (!FLoading)
        Recalculate();
}

bool TfrmPayrollItem::AddComponent(TPayComponentKind AKind)
{
    if (!FCanEdit)
        return false;
    TPayComponent c = NewPayComponent(AKind, Currency());
    // A component added by hand has a typed amount, not one derived from the contract.
    c.Auto = false;
    if (!ComponentEditor || !ComponentEditor(c))
        return false;
    FComponents.append(c);
    // The grid is refilled before Recalculate, which returns without a refill if the calculation
    // fails; the new component is then still visible and focused.
    LoadComponents();
    FocusComponent(static_cast<int>(FComponents.size()) - 1);
    Recalculate();
    return true;
}

bool TfrmPayrollItem::EditComponent()
{
    const int index = SelectedComponentIndex();
    if (index < 0) {
        SetStatus(QStringLiteral("Zaznacz składnik na liście."), true);
        return false;
    }
    TPayComponent c = FComponents[index];
    // Calculated components follow from absences, hours or unused leave, so they are changed at
    // that source and the editor is not opened for them.
    if (c.IsCalculated()) {
        SetStatus(Format(QStringLiteral("Składnik „%s” jest wyliczany - z nieobecności pracownika (okno „Nieobecności”), godzin nadliczbowych "
                                        "i nocnych pozycji albo z niewykorzystanego urlopu."),
                         PayComponentKindText(c.Kind)),
                  true);
        return false;
    }
    // The edit right is tested last on purpose: without it the editor still opens to show the
    // component, and its result is then dropped.
    if (!ComponentEditor || !ComponentEditor(c) || !FCanEdit)
        return false;
    FComponents[index] = c;
    LoadComponents();
    FocusComponent(index);
    Recalculate();
    return true;
}

bool TfrmPayrollItem::DeleteComponent()
{
    const int index = SelectedComponentIndex();
    if (!FCanEdit || index < 0)
        return false;
    const TPayComponent c = FComponents[index];
    // Both refusals come before the question, so the user is not asked to confirm a deletion that
    // cannot take place.
    if (c.IsCalculated()) {
        SetStatus(Format(QStringLiteral("Składnik „%s” jest wyliczany - zmień nieobecność albo godziny pozycji."), PayComponentKindText(c.Kind)),
                  true);
        return false;
    }
    // A component whose amount still comes from the contract is refused, and the message names the
    // alternatives. With Auto switched off it passes this check and can be removed.
    if (c.IsContractComponent() && c.Auto) {
        SetStatus(Format(QStringLiteral("Składnik „%s” pochodzi ze składników stałych umowy o pracę - zmień go w umowie albo odznacz „Kwota "
                                        "z umowy” i wpisz kwotę 0."),
                         c.Name),
                  true);
        return false;
    }
    if (!Confirm || !Confirm(Format(QStringLiteral("Usunąć składnik „%s”?"), c.Name)))
        return false;
    // Removed from the list in memory; the stored position changes when the window is saved.
    FComponents.removeAt(index);
    LoadComponents();
    Recalculate();
    return true;
}

bool TfrmPayrollItem::Save()
{
    if (!FCanEdit)
        return false;
    // Validation and storing work on a copy, and FItem takes it over after the repository has
    // accepted it. After a failed save FItem still holds the earlier state.
    TPayrollItem item = ReadItem();
    const TPayrollValidationResult check = ValidatePayrollItem(item);
    if (!check.Valid) {
        SetStatus(check.Message, true);
        return false;
    }
    if (!CatchToStatus<EPayrollError, ECompanyError>(*this, [&] { FRepository->SaveItem(item, FAccess.UserName); }))
        return false;
    FItem = item;
    return true;
}

// ---- TfrmPayComponent ---------------------------------------------------------------------------------

namespace {

// The kinds entered by hand, in the order of the kind list (item i is the kind of ordinal i).
constexpr int HandKindCount = static_cast<int>(TPayComponentKind::pckOther) + 1;

// The index in the list equals the ordinal of the kind, which the component window relies on when
// it casts between them. Kinds after pckOther have no entry, so a new hand-entered kind must come
// before it in the enum.
QStringList HandKindTexts()
{
    QStringList texts;
    for (int i = 0; i < HandKindCount; ++i)
        texts << PayComponentKindText(static_cast<TPayComponentKind>(i));
    return texts;
}

// A template fills in the kind, name and flags, so it is offered for a new hand-entered component
// and not for one that is stored, calculated or taken from the contract.
bool OffersTemplates(const TPayComponent& AComponent)
{
    return AComponent.Id == 0 && !AComponent.IsContractComponent() && !AComponent.IsCalculated();
}

} // namespace

TfrmPayComponent::TfrmPayComponent(QWidget* AOwner, const TPayComponent& AComponent, bool ACanEdit, const TPayComponentTemplates& ATemplates)
    : TAppRecordDialogOf(AOwner,
                         AComponent.Name.isEmpty() ? QStringLiteral("Nowy składnik wynagrodzenia") : QStringLiteral("Składnik wynagrodzenia"),
                         AComponent.Name, AComponent, QString(), ACanEdit),
      FLastKind(AComponent.Kind),
      FTemplates(OffersTemplates(AComponent) ? ATemplates : TPayComponentTemplates())
{
    const bool contract = AComponent.IsContractComponent();
    resize(520, 0);
    TLayoutGroup* component = AddGroup(Body(), QStringLiteral("Składnik"));
    // Without templates the box is not created, and code using FTemplate has to test the pointer.
    // Entry 0 means no template, so template i stands at index i + 1.
    if (!FTemplates.isEmpty()) {
        QStringList items{QStringLiteral("(bez słownika)")};
        for (const TPayComponentTemplate& t : FTemplates)
            items << t.Caption();
        FTemplate = AddCombo(component, QStringLiteral("Ze słownika:"), items, 320);
        FTemplate->setObjectName(QStringLiteral("cmbTemplate"));
        FTemplate->setCurrentIndex(0);
    }
    FKind = AddCombo(component, QStringLiteral("Rodzaj:"), HandKindTexts(), 220);
    FNameEdit = AddText(component, QStringLiteral("Nazwa:"), 100);
    FAmount = AddNumber(component, QStringLiteral("Kwota:"), 2, 120);
    FAuto = AddCheck(component, contract ? QStringLiteral("Kwota z umowy o pracę (składnik stały umowy - wyliczana przy przeliczeniu listy)")
                                         : QStringLiteral("Kwota z umowy o pracę (wyliczana przy przeliczeniu listy)"));
    FAuto->setObjectName(QStringLiteral("chkAuto"));
    if (contract) {
        FSourceInfo = AddLabel(component,
                               QStringLiteral("Składnik stały umowy o pracę (zakładka „Składniki stałe” umowy) - rodzaj, nazwa i cechy ze "
                                              "słownika składników wynagrodzenia. Bez „Kwota z umowy” na tej liście płac zostaje kwota "
                                              "wpisana (0 - składnik pominięty w miesiącu)."),
                               true);
        FSourceInfo->setObjectName(QStringLiteral("lblSourceInfo"));
        FSourceInfo->setWordWrap(true);
    }
    TLayoutGroup* flags = AddGroup(Body(), QStringLiteral("Cechy"));
    FFixed = AddCheck(flags, QStringLiteral("Składnik stały (należny za miesiąc, nie zależy od wyników)"));
    FZus = AddCheck(flags, QStringLiteral("Oskładkowany - podstawa składek ZUS"));
    FPit = AddCheck(flags, QStringLiteral("Opodatkowany - przychód w PIT"));
    FSickness = AddCheck(flags, QStringLiteral("Wliczany do podstawy wymiaru wynagrodzenia chorobowego i zasiłków"));
    FinishRecordDialog();

    const int kind = static_cast<int>(AComponent.Kind);
    // A kind outside the hand-entered ones is shown as no choice.
    FKind->setCurrentIndex(kind < HandKindCount ? kind : -1);
    FNameEdit->setText(AComponent.Name);
    FAmount->SetValue(AComponent.Amount.ToDouble());
    FAuto->setChecked(AComponent.Auto);
    ShowFlags(AComponent.Fixed, AComponent.Zus, AComponent.Pit, AComponent.SicknessBase);
    // Connected after the stored values are in place. Otherwise setting the kind would run
    // KindChanged and replace the stored name and flags with the defaults of the kind.
    connect(FKind, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] { KindChanged(); });
    connect(FAuto, &QCheckBox::toggled, this, [this] { UpdateControls(); });
    if (FTemplate)
        connect(FTemplate, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int AIndex) {
            // SelectTemplate may set this box itself; the flag keeps that change from calling it a
            // second time.
            if (!FLoading)
                SelectTemplate(AIndex);
        });
    FLoading = false;
    UpdateControls();
}

QWidget* TfrmPayComponent::InitialFocus()
{
    // Takes the first field that exists and is enabled. For a contract component the kind is
    // locked, so the choice falls to the amount if it can be typed.
    for (QWidget* w : std::initializer_list<QWidget*>{FTemplate, FKind, FAmount})
        if (w && w->isEnabled())
            return w;
    return nullptr;
}

void TfrmPayComponent::ShowFlags(bool AFixed, bool AZus, bool APit, bool ASickness)
{
    FFixed->setChecked(AFixed);
    FZus->setChecked(AZus);
    FPit->setChecked(APit);
    FSickness->setChecked(ASickness);
}

void TfrmPayComponent::UpdateControls()
{
    const bool contract = FRecord.IsContractComponent();
    // An amount can come from the contract in two cases: a component belonging to the contract, or
    // basic pay. The kind is read from the box, so the check follows the user's choice at once.
    const bool fromContract = contract || FKind->currentIndex() == static_cast<int>(TPayComponentKind::pckBasic);
    // For a contract component these values come from the dictionary, so they stay locked even
    // with the edit right.
    for (QWidget* w : std::initializer_list<QWidget*>{FKind, FNameEdit, FFixed, FZus, FPit, FSickness})
        SetControlEnabled(w, CanEdit() && !contract);
    SetControlEnabled(FAuto, CanEdit() && fromContract);
    // The amount can be typed unless it comes from the contract: basic pay with the box ticked is
    // locked, and clearing the box opens the field through the toggled signal.
    SetControlEnabled(FAmount, CanEdit() && (!fromContract || !FAuto->isChecked()));
    if (FTemplate)
        SetControlEnabled(FTemplate, CanEdit());
}

void TfrmPayComponent::KindChanged()
{
    // Skipped while SelectTemplate fills the fields, and when no kind is chosen, as -1 is not an
    // ordinal that can be cast.
    if (FLoading || FKind->currentIndex() < 0)
        return;
    const auto kind = static_cast<TPayComponentKind>(FKind->currentIndex());
    const QString name = FNameEdit->text().trimmed();
    // A name still following the kind follows it on; one the user typed stays.
    if (name.isEmpty() || name == PayComponentKindText(FLastKind))
        FNameEdit->setText(PayComponentKindText(kind));
    // The flags go back to the defaults of the new kind, replacing what was ticked by hand; ZUS
    // and PIT start switched on.
    ShowFlags(PayComponentKindIsFixed(kind), true, true, PayComponentKindIsSicknessBase(kind));
    // Just basic pay keeps the tick, since the other kinds chosen here have no amount in the
    // contract to follow.
    if (kind != TPayComponentKind::pckBasic)
        FAuto->setChecked(false);
    // Set after the name has been compared with the text of the previous kind; set earlier, it
    // would make a name that merely followed the old kind look typed.
    FLastKind = kind;
    UpdateControls();
}

bool TfrmPayComponent::SelectTemplate(int AIndex)
{
    // The upper bound is inclusive because of the extra entry 0: with 3 templates the valid
    // indexes are 0 to 3.
    if (!FTemplate || AIndex < 0 || AIndex > FTemplates.size())
        return false;
    // The earlier value is put back at the end instead of false, so a call made during loading
    // does not end that loading. While the flag is up, KindChanged cannot overwrite the name and
    // flags of the template.
    const bool loading = FLoading;
    FLoading = true;
    if (FTemplate->currentIndex() != AIndex)
        FTemplate->setCurrentIndex(AIndex);
    // Choosing "no template" leaves the fields as they are, including those filled from a template
    // before.
    if (AIndex > 0) {
        const TPayComponentTemplate& t = FTemplates[AIndex - 1];
        const TPayComponent c = t.AsPayComponent();
        FKind->setCurrentIndex(static_cast<int>(c.Kind));
        // KindChanged is muted here, so the last kind is recorded by hand; a later change of kind
        // compares the name against it.
        FLastKind = c.Kind;
        FNameEdit->setText(c.Name);
        // A template without an amount keeps the one already entered.
        if (t.Amount > Currency())
            FAmount->SetValue(t.Amount.ToDouble());
        FAuto->setChecked(false);
        ShowFlags(c.Fixed, c.Zus, c.Pit, c.SicknessBase);
    }
    FLoading = loading;
    UpdateControls();
    return true;
}

TPayComponent TfrmPayComponent::ReadComponent() const
{
    // Starts from the record, so its id and other values without a field survive.
    TPayComponent c = FRecord;
    const int kind = FKind->currentIndex();
    // No choice in the box is read as pckOther.
    c.Kind = kind < 0 ? TPayComponentKind::pckOther : static_cast<TPayComponentKind>(kind);
    c.Name = FNameEdit->text().trimmed();
    c.Amount = FAmount->AsCurrency();
    // The tick counts for basic pay or a contract component. Repeating the rule here keeps a tick
    // in a disabled box from having an effect on other kinds.
    c.Auto = (c.Kind == TPayComponentKind::pckBasic || FRecord.IsContractComponent()) && FAuto->isChecked();
    c.Fixed = FFixed->isChecked();
    c.Zus = FZus->isChecked();
    c.Pit = FPit->isChecked();
    c.SicknessBase = FSickness->isChecked();
    return c;
}

bool TfrmPayComponent::DoSave()
{
    const TPayComponent c = ReadComponent();
    const TPayrollValidationResult check = ValidatePayComponent(c);
    if (!check.Valid) {
        SetStatus(check.Message, true);
        return false;
    }
    // The result goes to the record in memory; TfrmPayrollItem puts it into its components, and
    // the repository receives it when the position is saved.
    FRecord = c;
    return true;
}
