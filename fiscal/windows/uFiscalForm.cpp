/*
 * Shows one company's daily reports, receipts and cash registers in three tabs and lets the user
 * add, edit, delete and issue stock for them. Execute builds the form, Initialize hands it the
 * repository, company, user and edit right, and only then does the modal loop start. LoadDocuments
 * is the hub: it reads the repository into member lists, refills the grids, restores the selection
 * and refreshes the summary and buttons. Row i of a grid stands for element i of its list, so a
 * selection is an index into that list. FUpdating silences filter and focus events while the form
 * changes its own controls.
 */
#include "fiscal/windows/uFiscalForm.h"

#include "db/uAppDateText.h"
#include "db/uDatabase.h"
#include "fiscal/windows/uFiscalDeviceForm.h"
#include "fiscal/windows/uFiscalReceiptForm.h"
#include "db/uDbTransaction.h"
#include "platform/rtl/Format.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppGridKeys.h"
#include "ui/uAppGridSearch.h"
#include "ui/uAppListFilters.h"
#include "ui/uAppMnemonics.h"
#include "ui/uAppTheme.h"

#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

namespace {

// Polish letters in plain char literals are UTF-8 bytes, so they must be decoded as such. Going
// through Latin-1 would split a letter like "ę" into two wrong characters.
QString FiscalFormU(const char* AText)
{
    return QString::fromUtf8(AText);
}

const QString FiscalWindowTitle = QStringLiteral("Kasa fiskalna");

// Indexed from zero, so month m is read as element m - 1. PeriodText relies on the calendar order.
const char* const FiscalMonthNames[] = {"styczeń", "luty",     "marzec",   "kwiecień", "maj",      "czerwiec",
                                        "lipiec",  "sierpień", "wrzesień", "październik", "listopad", "grudzień"};

// AFormat follows the QDate rules, where capital MM is the month: 5 March 2024 with "dd.MM" gives
// "05.03".
QString FiscalDayText(TDateTime ADay, const char* AFormat)
{
    return ToQDate(ADay).toString(QString::fromLatin1(AFormat));
}

// Keeps the value as Currency inside the variant instead of turning it into a double or text on
// the way to the cell.
QVariant FiscalMoneyCell(Currency AValue)
{
    return QVariant::fromValue(AValue);
}

// Turns the view's focused row into an index that is fit for at(). Nothing focused, an empty list
// or a focus left beyond the end of a shorter list gives -1, which callers read as "no selection".
template <typename TRecords>
int FiscalFocusedIndex(const TGridTableView* AView, const TRecords& ARecords)
{
    const int i = AView->FocusedRecordIndex();
    return i >= 0 && i < ARecords.size() ? i : -1;
}

// Looks for the record by Id, since its position may have moved after a reload. With Ids 5, 8, 9
// and AId 8 it focuses row 1. When AId is 0, is not in the list, or the view refuses the row, the
// first row takes the focus; an empty list is left alone.
template <typename TRecords>
void FiscalFocusRecord(TGridTableView* AView, const TRecords& ARecords, int AId)
{
    for (int i = 0; i < ARecords.size(); ++i)
        if (AId != 0 && ARecords.at(i).Id == AId && AView->FocusRecord(i))
            return;
    if (!ARecords.isEmpty())
        AView->FocusRecord(0);
}

} // namespace

TfrmFiscal::TfrmFiscal(QWidget* AOwner) : TAppCodeForm(AOwner, FiscalWindowTitle)
{
    EnsureAppTheme();
    setWindowTitle(FiscalWindowTitle);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    resize(1000, 600);
    setMinimumSize(760, 420);
    // The day is read once and kept, so the filter, the default document dates and the register
    // states agree with each other while the window is open.
    FToday = Date();

    // The editors are held in replaceable function members. The lambdas read FRepository, FCompany
    // and FCanEdit when called, not now, so they may be set here although Initialize fills those
    // fields later. The record goes in by reference, and callers read its Id and numbers back
    // after a successful edit.
    FReportEditor = [this](TFiscalDailyReport& AReport) {
        return TfrmFiscalReport::Execute(FRepository, AReport, FCompany, FUser, FCanEdit);
    };
    FReceiptEditor = [this](TFiscalReceipt& AReceipt) {
        return TfrmFiscalReceipt::Execute(FRepository, AReceipt, FCompany, FUser, FCanEdit);
    };
    FDeviceEditor = [this](TFiscalDevice& ADevice) { return TfrmFiscalDevice::Execute(FRepository, ADevice, FCompany, FCanEdit); };

    TLayoutGroup* tools = AddPanel(Body(), TLayoutDirection::Horizontal);
    // A period change must not load documents yet: LoadDocuments works on grids that are created
    // further down. The handler is also attached only after the filter exists.
    FUpdating = true;
    FDates = new TAppDateRangeFilter(this, tools, QStringLiteral("Okres:"), TAppDateRangePreset::drpThisMonth, {}, FToday);
    FUpdating = false;
    FDates->OnChange = [this] {
        if (!FUpdating)
            LoadDocuments(0, 0, 0);
    };
    // Must exist before the first AddListGrid call, which registers its view with this search.
    FGridSearch = new TAppGridSearch(this, tools, {}, 180);
    FAddButton = AddButton(tools, QStringLiteral("Dodaj raport"), TAppIcon::aiAdd, [this] { AddDocument(); });
    FEditButton = AddButton(tools, QStringLiteral("Edytuj"), TAppIcon::aiEdit, [this] { EditDocument(); });
    FDeleteButton = AddButton(tools, QStringLiteral("Usuń"), TAppIcon::aiDelete, [this] { DeleteClicked(); });
    FStockButton = AddButton(tools, QStringLiteral("Wydanie (WZ)..."), TAppIcon::aiWarehouse, [this] { IssueStock(); });
    FStockButton->setToolTip(FiscalFormU("Wydanie magazynowe do zaznaczonego paragonu albo zbiorcze do raportu dobowego - towar "
                                         "sprzedany na paragonach schodzi ze stanu"));
    // Stays hidden until SetStockIssue supplies the function that does the work; UpdateButtons
    // then decides on which tabs it shows.
    SetControlVisible(FStockButton, false);

    // The pages are added in the order of the TFiscalTab values, because ActiveTab casts the tab
    // index straight to that type. Moving a page means changing the type too.
    TLayoutGroup* tabs = AddGroup(Body(), QString(), TLayoutDirection::Tabbed);
    Body()->SetItemStretch(tabs, 1);
    FTabs = qobject_cast<QTabWidget*>(tabs->Content());

    // Columns are addressed by number in FillReports, 0 for the sale date up to 7 for net.
    // Inserting or moving one here means renumbering the calls there.
    FReportsView = AddListGrid(tabs, QStringLiteral("Raporty dobowe"), "grdReports",
                               FiscalFormU("Brak raportów dobowych w tym miesiącu - dodaj raport przyciskiem Dodaj raport."));
    AddGridDateColumn(FReportsView, FiscalFormU("Data sprzedaży"), 110);
    AddGridColumn(FReportsView, QStringLiteral("Nr raportu"), TGridValueType::Integer, 80);
    AddGridColumn(FReportsView, QStringLiteral("Kasa (NUK)"), TGridValueType::String, 120);
    AddGridColumn(FReportsView, QStringLiteral("Stan"), TGridValueType::String, 80);
    AddGridColumn(FReportsView, QStringLiteral("Paragony"), TGridValueType::Integer, 80);
    AddGridAmountColumn(FReportsView, QStringLiteral("Brutto"), 120);
    AddGridAmountColumn(FReportsView, QStringLiteral("Podatek"), 110);
    AddGridAmountColumn(FReportsView, QStringLiteral("Netto"), 120);

    // The order is tied to the column numbers in FillReceipts in the same way.
    FReceiptsView = AddListGrid(tabs, QStringLiteral("Paragony"), "grdReceipts",
                                FiscalFormU("Brak paragonów w tym miesiącu - dodaj paragon przyciskiem Dodaj paragon."));
    AddGridDateColumn(FReceiptsView, QStringLiteral("Data"), 100);
    AddGridColumn(FReceiptsView, QStringLiteral("Numer paragonu"), TGridValueType::String, 130);
    AddGridColumn(FReceiptsView, QStringLiteral("Kasa (NUK)"), TGridValueType::String, 120);
    AddGridAmountColumn(FReceiptsView, QStringLiteral("Kwota brutto"), 110);
    AddGridColumn(FReceiptsView, QStringLiteral("NIP nabywcy"), TGridValueType::String, 110);
    AddGridColumn(FReceiptsView, QStringLiteral("Raport dobowy"), TGridValueType::String, 130);
    AddGridColumn(FReceiptsView, QStringLiteral("Faktura do paragonu"), TGridValueType::String, 130);

    // FillDevices writes these columns by number, and the stretch column set below, 2, is the name
    // and place.
    FDevicesView = AddListGrid(tabs, QStringLiteral("Kasy fiskalne"), "grdDevices",
                               FiscalFormU("Kartoteka kas jest pusta - dodaj kasę przyciskiem Dodaj kasę."));
    AddGridColumn(FDevicesView, QStringLiteral("Nr unikatowy (NUK)"), TGridValueType::String, 130);
    AddGridColumn(FDevicesView, QStringLiteral("Nr ewidencyjny"), TGridValueType::String, 120);
    AddGridColumn(FDevicesView, QStringLiteral("Nazwa / miejsce"), TGridValueType::String, 260);
    AddGridDateColumn(FDevicesView, QStringLiteral("Aktywna od"), 100);
    AddGridDateColumn(FDevicesView, QStringLiteral("Aktywna do"), 100);
    AddGridColumn(FDevicesView, FiscalFormU("Stan na dziś"), TGridValueType::String, 110);
    SetGridStretchColumn(FDevicesView, 2);

    FSummary = AddLabel(Body(), QString());
    FSummary->setObjectName(QStringLiteral("lblSummary"));
    FSummary->setObjectName(QStringLiteral("lblSummary"));
    FSummary->setWordWrap(true);

    AddFooterButton(QStringLiteral("Zamknij"), TAppIcon::aiExit, [this] { close(); });
    // Connected only after the pages are in place. Adding the first page already changes the
    // current tab, and UpdateButtons would then ask for a selection in grids that do not exist
    // yet.
    connect(FTabs, &QTabWidget::currentChanged, this, [this] { UpdateButtons(); });
    // A theme change has to write the summary and the status again so that they take the new
    // colours. The error flag is read first and passed back, so an error message stays marked as
    // an error.
    AddThemeListener(this, [this] {
        const bool error = StatusIsError();
        UpdateSummary();
        SetStatus(StatusText(), error);
    });
    SetStatus(QString());
    UpdateButtons();
}

// The listener holds a pointer to this form, so it has to be withdrawn before the form goes away.
TfrmFiscal::~TfrmFiscal() { RemoveThemeListener(this); }

// Builds one tab page with a read-only grid that fills it, and wires the parts the three lists
// share. The object name AName identifies the grid, and the edit action works on whichever tab is
// active when it fires.
TGridTableView* TfrmFiscal::AddListGrid(TLayoutGroup* ATabs, const QString& ACaption, const char* AName, const QString& AEmpty)
{
    TLayoutGroup* page = AddGroup(ATabs, ACaption);
    TGridTableView* view = AddGrid(page, 250);
    view->setObjectName(QString::fromLatin1(AName));
    page->SetItemStretch(view, 1);
    SetupReadOnlyGrid(view);
    view->SetGroupByBoxVisible(false);
    view->SetEmptyText(AEmpty);
    // During a refill the focus jumps between rows while the lists and grids are still being
    // matched up. Those events are skipped, and LoadDocuments calls UpdateButtons once at its end.
    view->OnFocusedRecordChanged = [this](TGridTableView*, int, int, bool) {
        if (!FUpdating)
            UpdateButtons();
    };
    BindGridActions(view, {[this] { EditDocument(); }, nullptr, nullptr});
    FGridSearch->AddView(view);
    return view;
}

// Runs the window modally and returns when it closes. ARepository is only borrowed here and must
// stay alive for the whole call.
void TfrmFiscal::Execute(TFiscalRepository* ARepository, const TCompany& ACompany, const QString& AUser, bool ACanEdit)
{
    EnsureAppTheme();
    TfrmFiscal form;
    form.Initialize(ARepository, ACompany, AUser, ACanEdit);
    form.exec();
}

// Ties the repository's lifetime to the form but does not put it to use: Initialize must still be
// called with the pointer that the queries go through.
void TfrmFiscal::OwnRepository(std::unique_ptr<TFiscalRepository> ARepository) { FOwnedRepository = std::move(ARepository); }

void TfrmFiscal::Initialize(TFiscalRepository* ARepository, const TCompany& ACompany, const QString& AUser, bool ACanEdit)
{
    FRepository = ARepository;
    FCompany = ACompany;
    FUser = AUser;
    FCanEdit = ACanEdit;
    SetTitle(FiscalWindowTitle, Format(QStringLiteral("%s (NIP %s) - raporty dobowe, paragony i kartoteka kas fiskalnych"),
                                       FCompany.ShortName, FCompany.NipText()));
    // Setting the day and the preset could each report a change. With the flag up they cause no
    // load, and the single LoadDocuments below does the work once.
    FUpdating = true;
    FDates->SetToday(FToday);
    FDates->SetPreset(TAppDateRangePreset::drpThisMonth);
    FUpdating = false;
    LoadDocuments(0, 0, 0);
}

QWidget* TfrmFiscal::InitialFocus() { return FReportsView->Table(); }

// The test lets this run before the constructor has created the summary label.
void TfrmFiscal::ApplyTheme()
{
    TAppCodeForm::ApplyTheme();
    if (FSummary)
        UpdateSummary();
}

// Selects one whole month; AMonth runs from 1 to 12. The last day comes from stepping a month
// ahead and a day back, so leap years need no special case: 2024 and 2 give 1 February, then 1
// March, then 29 February.
void TfrmFiscal::SetPeriod(int AYear, int AMonth)
{
    FUpdating = true;
    const TDateTime first = EncodeDate(AYear, AMonth, 1);
    FDates->SetRange(TAppDateRange::Make(first, DateTimeFromQDate(ToQDate(first).addMonths(1).addDays(-1))));
    FUpdating = false;
    LoadDocuments(0, 0, 0);
}

// Taken from the start of the range, so a period from March to May gives 3. A range with no start
// date gives 0.
int TfrmFiscal::Month() const
{
    const TDateTime from = FDates->Range().DateFrom;
    int y = 0, m = 0, d = 0;
    if (from != 0)
        DecodeDate(from, y, m, d);
    return m;
}

// Like Month, it looks at the start of the range and gives 0 when the range has none.
int TfrmFiscal::Year() const
{
    const TDateTime from = FDates->Range().DateFrom;
    int y = 0, m = 0, d = 0;
    if (from != 0)
        DecodeDate(from, y, m, d);
    return y;
}

// With no current page Qt reports index -1; the bounds turn that into 0, so the cast stays within
// the three tabs.
TFiscalTab TfrmFiscal::ActiveTab() const { return static_cast<TFiscalTab>(qBound(0, FTabs->currentIndex(), 2)); }

// Qt signals only a real change of tab, so the buttons are refreshed here also when AValue is
// already the current one.
void TfrmFiscal::SetActiveTab(TFiscalTab AValue)
{
    FTabs->setCurrentIndex(static_cast<int>(AValue));
    UpdateButtons();
}

// The three indexes hold only until the next LoadDocuments, which replaces the lists. Test for -1
// before using one with at().
int TfrmFiscal::SelectedReportIndex() const { return FiscalFocusedIndex(FReportsView, FReports); }
int TfrmFiscal::SelectedReceiptIndex() const { return FiscalFocusedIndex(FReceiptsView, FReceipts); }
int TfrmFiscal::SelectedDeviceIndex() const { return FiscalFocusedIndex(FDevicesView, FDevices); }
QString TfrmFiscal::SummaryText() const { return FSummary->text(); }

// Giving the function makes the stock button appear, and an empty one hides it again; the button
// state is worked out anew at once.
void TfrmFiscal::SetStockIssue(TFiscalStockIssueFunc AValue)
{
    FStockIssue = std::move(AValue);
    UpdateButtons();
}

// Reloads the lists of all three tabs, since a change on one shows on another: deleting a report,
// for example, alters the report column of receipts. An Id of 0 means "keep the current
// selection", so callers pass an Id only for the record they have just saved.
void TfrmFiscal::LoadDocuments(int AReportId, int AReceiptId, int ADeviceId)
{
    // The current Ids must be taken before the lists are cleared below; afterwards the selected
    // index would be -1 and the user's place would be lost.
    if (AReportId == 0 && SelectedReportIndex() >= 0)
        AReportId = FReports.at(SelectedReportIndex()).Id;
    if (AReceiptId == 0 && SelectedReceiptIndex() >= 0)
        AReceiptId = FReceipts.at(SelectedReceiptIndex()).Id;
    if (ADeviceId == 0 && SelectedDeviceIndex() >= 0)
        ADeviceId = FDevices.at(SelectedDeviceIndex()).Id;
    // Clearing first means that without a repository the window shows empty lists instead of the
    // previous documents.
    FReports.clear();
    FReceipts.clear();
    FDevices.clear();
    FGaps.clear();
    if (FRepository) {
        // Registers and numbering gaps are asked for without the period, so changing the filter
        // does not narrow them.
        FDevices = FRepository->GetDevices();
        FGaps = FRepository->NumberingGaps();
        const TAppDateRange range = FDates->Range();
        // An open end of the range is 0, which the queries cannot take as "no limit". It is
        // replaced by a far date, so a range with only an end of 31 March 2024 asks from 1 January
        // 1900.
        const TDateTime from = range.DateFrom != 0 ? range.DateFrom : EncodeDate(1900, 1, 1);
        const TDateTime to = range.DateTo != 0 ? range.DateTo : EncodeDate(2099, 12, 31);
        FReports = FRepository->GetReportList(from, to);
        FReceipts = FRepository->GetReceipts(from, to);
    }
    // Covers both the refilling and the focusing, so the row changes they cause do not update the
    // buttons halfway.
    FUpdating = true;
    FillReports();
    FiscalFocusRecord(FReportsView, FReports, AReportId);
    FillReceipts();
    FiscalFocusRecord(FReceiptsView, FReceipts, AReceiptId);
    FillDevices();
    FiscalFocusRecord(FDevicesView, FDevices, ADeviceId);
    FUpdating = false;
    // The rows are new, so the text typed in the search box has to be applied to them again.
    FGridSearch->Apply();
    UpdateSummary();
    UpdateButtons();
}

// Writes FReports in list order, which keeps row i equal to record i, the match that
// SelectedReportIndex depends on.
void TfrmFiscal::FillReports()
{
    FReportsView->BeginUpdate();
    SetGridRowCount(FReportsView, static_cast<int>(FReports.size()));
    for (int i = 0; i < FReports.size(); ++i) {
        const TFiscalDailyReport& r = FReports.at(i);
        SetGridDate(FReportsView, i, 0, r.SaleDate);
        SetGridValue(FReportsView, i, 1, r.ReportNo);
        SetGridValue(FReportsView, i, 2, r.DeviceNo);
        SetGridValue(FReportsView, i, 3, r.Draft ? QStringLiteral("roboczy") : QStringLiteral("zapisany"));
        SetGridValue(FReportsView, i, 4, r.ReceiptCount);
        SetGridValue(FReportsView, i, 5, FiscalMoneyCell(r.GrossTotal()));
        SetGridValue(FReportsView, i, 6, FiscalMoneyCell(r.VatTotal()));
        SetGridValue(FReportsView, i, 7, FiscalMoneyCell(r.NetTotal()));
    }
    FReportsView->EndUpdate();
}

// Describes the link from a receipt to its daily report. No report gives an empty text; a report
// in the loaded period gives, say, "nr 12 z 05.03", with a mark if it is a draft. A report that is
// not in FReports belongs to another period, so only that fact is shown.
QString TfrmFiscal::ReceiptReportText(const TFiscalReceipt& AReceipt) const
{
    if (AReceipt.ReportId == 0)
        return QString();
    for (const TFiscalDailyReport& r : FReports)
        if (r.Id == AReceipt.ReportId)
            return Format(QStringLiteral("nr %d z %s%s"), r.ReportNo, FiscalDayText(r.SaleDate, "dd.MM"),
                          r.Draft ? QStringLiteral(" (roboczy)") : QString());
    return QStringLiteral("spoza okresu");
}

// FReports must already hold the reports of the same period, because the report column is looked
// up there and not in the repository.
void TfrmFiscal::FillReceipts()
{
    FReceiptsView->BeginUpdate();
    SetGridRowCount(FReceiptsView, static_cast<int>(FReceipts.size()));
    for (int i = 0; i < FReceipts.size(); ++i) {
        const TFiscalReceipt& r = FReceipts.at(i);
        SetGridDate(FReceiptsView, i, 0, r.SaleDate);
        SetGridValue(FReceiptsView, i, 1, r.ReceiptNo);
        SetGridValue(FReceiptsView, i, 2, r.DeviceNo);
        SetGridValue(FReceiptsView, i, 3, FiscalMoneyCell(r.Gross));
        SetGridValue(FReceiptsView, i, 4, r.BuyerNip);
        SetGridValue(FReceiptsView, i, 5, ReceiptReportText(r));
        SetGridValue(FReceiptsView, i, 6, r.InvoiceId != 0 ? QStringLiteral("tak") : QString());
    }
    FReceiptsView->EndUpdate();
}

void TfrmFiscal::FillDevices()
{
    FDevicesView->BeginUpdate();
    SetGridRowCount(FDevicesView, static_cast<int>(FDevices.size()));
    for (int i = 0; i < FDevices.size(); ++i) {
        const TFiscalDevice& d = FDevices.at(i);
        SetGridValue(FDevicesView, i, 0, d.DeviceNo);
        SetGridValue(FDevicesView, i, 1, d.RegistrationNo);
        SetGridValue(FDevicesView, i, 2, d.Name);
        SetGridDate(FDevicesView, i, 3, d.ActiveFrom);
        SetGridDate(FDevicesView, i, 4, d.ActiveTo);
        QString state;
        // A register that is not active today has either not started or has ended. With today 10
        // May, a start of 1 June shows "od" and that date; an earlier start falls through to the
        // closed state.
        if (d.IsActiveOn(FToday))
            state = QStringLiteral("pracuje");
        else if (d.ActiveFrom > FToday)
            state = QStringLiteral("od ") + DateToText(d.ActiveFrom);
        else
            state = QStringLiteral("zakończona");
        SetGridValue(FDevicesView, i, 5, state);
    }
    FDevicesView->EndUpdate();
}

// A range that covers exactly one calendar month is named by it: 1 to 31 March 2024 becomes
// "marzec 2024". A range such as 1 to 30 March, one of several months, or one with an open end
// uses the filter's own text.
QString TfrmFiscal::PeriodText() const
{
    const TAppDateRange range = FDates->Range();
    if (range.DateFrom != 0 && range.DateTo != 0) {
        int y = 0, m = 0, d = 0;
        DecodeDate(range.DateFrom, y, m, d);
        // The end is compared with the last day of the month in which the range starts, so 1
        // January to 31 March does not pass as January.
        if (d == 1 && ToQDate(range.DateTo) == QDate(y, m, 1).addMonths(1).addDays(-1))
            return Format(QStringLiteral("%s %d"), FiscalFormU(FiscalMonthNames[m - 1]), y);
    }
    return range.Text();
}

// Builds the line under the grids from the lists already loaded, without asking the repository, so
// a theme change can call it freely.
void TfrmFiscal::UpdateSummary()
{
    int drafts = 0, saved = 0;
    Currency gross, vat;
    for (const TFiscalDailyReport& r : FReports) {
        // Drafts are only counted. Their amounts stay out of the totals, which matches the note in
        // the text that they are outside the VAT records.
        if (r.Draft) {
            ++drafts;
            continue;
        }
        ++saved;
        gross += r.GrossTotal();
        vat += r.VatTotal();
    }
    QString text;
    // An empty register list comes first, even before any documents that were found, because the
    // user has to add a register to go on.
    if (FDevices.isEmpty())
        text = FiscalFormU("Kartoteka kas fiskalnych jest pusta - najpierw dodaj kasę (zakładka Kasy fiskalne albo przycisk „Dodaj "
                           "kasę…” w raporcie dobowym).");
    else if (!FReports.isEmpty() || !FReceipts.isEmpty())
        text = Format(FiscalFormU("Okres %s: raportów dobowych zapisanych %d, sprzedaż brutto %s zł, podatek %s zł%s; "
                                  "zarejestrowanych paragonów %d na kwotę %s zł."),
                      PeriodText(), saved, FiscalAmountText(gross), FiscalAmountText(vat),
                      drafts > 0 ? Format(FiscalFormU(" (roboczych: %d - poza ewidencją VAT i KPiR)"), drafts) : QString(),
                      static_cast<int>(FReceipts.size()), FiscalAmountText(FiscalReceiptsGross(FReceipts)));
    else
        text = Format(FiscalFormU("Brak dokumentów z kasy w okresie %s - dodaj raport dobowy albo paragon przyciskiem Dodaj."),
                      PeriodText());
    // Gaps in numbering go on a second line whichever text was chosen above, and they also switch
    // the label to its highlighted look.
    const QString gaps = FiscalGapsSummary(FGaps);
    if (!gaps.isEmpty())
        text += QStringLiteral("\r\n") + gaps;
    SetFiscalLabel(FSummary, text, !gaps.isEmpty());
}

TGridTableView* TfrmFiscal::ActiveGrid() const
{
    switch (ActiveTab()) {
    case TFiscalTab::ftReports: return FReportsView;
    case TFiscalTab::ftReceipts: return FReceiptsView;
    case TFiscalTab::ftDevices: return FDevicesView;
    }
    return FReportsView;
}

// The guard for the actions on a record: after it returns true, the index for the active tab can
// be used with at().
bool TfrmFiscal::RowChosen() const
{
    switch (ActiveTab()) {
    case TFiscalTab::ftReports: return SelectedReportIndex() >= 0;
    case TFiscalTab::ftReceipts: return SelectedReceiptIndex() >= 0;
    case TFiscalTab::ftDevices: return SelectedDeviceIndex() >= 0;
    }
    return false;
}

// Derives captions and states from the active tab, the selection, the edit right and the stock
// function. Call it after any of these changes.
void TfrmFiscal::UpdateButtons()
{
    const TFiscalTab tab = ActiveTab();
    SetButtonCaption(FAddButton, tab == TFiscalTab::ftReports    ? QStringLiteral("Dodaj raport")
                                 : tab == TFiscalTab::ftReceipts ? QStringLiteral("Dodaj paragon")
                                                                 : FiscalFormU("Dodaj kasę"));
    // A caption without its old letter takes a free one.
    if (isVisible())
        AssignAccelerators(this);
    const bool chosen = RowChosen();
    FAddButton->setEnabled(FCanEdit && FRepository);
    // Open also to users without the edit right. The editors receive FCanEdit, so such a user can
    // still look at a document.
    FEditButton->setEnabled(chosen);
    FDeleteButton->setEnabled(FCanEdit && chosen);
    SetControlVisible(FStockButton, FStockIssue && tab != TFiscalTab::ftDevices);
    // The order of the tests matters: chosen comes first, so at() is reached only with a valid
    // report index. A draft report cannot have stock issued, and IssueStock refuses it as well.
    FStockButton->setEnabled(chosen && FStockIssue &&
                             (tab == TFiscalTab::ftReceipts ||
                              (tab == TFiscalTab::ftReports && !FReports.at(SelectedReportIndex()).Draft)));
}

// Picks a date inside the period being viewed, so that a new document shows up in the list. With
// today 10 May and a filter on March it gives 1 March; with a range that has only an end, that
// end; if today is in the range, today.
TDateTime TfrmFiscal::DefaultDocumentDate() const
{
    const TAppDateRange range = FDates->Range();
    if (range.Contains(FToday))
        return DateOf(FToday);
    if (range.DateFrom != 0)
        return DateOf(range.DateFrom);
    if (range.DateTo != 0)
        return DateOf(range.DateTo);
    return DateOf(FToday);
}

// Prepares a record with likely values, passes it to the editor of the active tab and, once
// accepted, reloads with the new Id so that its row is focused. Returns true only if the editor
// accepted the record.
bool TfrmFiscal::AddDocument()
{
    if (!FCanEdit || !FRepository)
        return false;
    switch (ActiveTab()) {
    case TFiscalTab::ftReports: {
        TFiscalDailyReport report;
        report.CompanyId = FCompany.Id;
        report.SaleDate = DefaultDocumentDate();
        QString device;
        // The register of the last report in the list is proposed first, but only if it is still
        // in the register list and active on the new date.
        if (!FReports.isEmpty()) {
            const int at = IndexOfFiscalDeviceNo(FDevices, FReports.last().DeviceNo);
            if (at >= 0 && FDevices.at(at).IsActiveOn(report.SaleDate))
                device = FDevices.at(at).DeviceNo;
        }
        // Failing that, a register is proposed only when there is no choice to make. With two or
        // more active ones the field stays empty and the user decides.
        if (device.isEmpty()) {
            const TFiscalDevices active = FiscalDevicesActiveOn(FDevices, report.SaleDate);
            if (active.size() == 1)
                device = active.first().DeviceNo;
        }
        report.DeviceNo = device;
        report.ReportNo = FRepository->NextReportNo(device);
        // The lists are reloaded even after a cancel, because the report window has its own button
        // for adding a register and may have changed the data.
        if (!FReportEditor || !FReportEditor(report)) {
            LoadDocuments(0, 0, 0);
            return false;
        }
        // The Id is the one the editor left in the record. If the user moved the date outside the
        // period, the Id is not found and the first row is focused instead.
        LoadDocuments(report.Id, 0, 0);
        SetStatus(Format(QStringLiteral("Dodano%s raport dobowy nr %d."), report.Draft ? QStringLiteral(" roboczy") : QString(),
                         report.ReportNo));
        return true;
    }
    case TFiscalTab::ftReceipts: {
        TFiscalReceipt receipt;
        receipt.CompanyId = FCompany.Id;
        receipt.SaleDate = DefaultDocumentDate();
        const TFiscalDevices active = FiscalDevicesActiveOn(FDevices, receipt.SaleDate);
        if (active.size() == 1)
            receipt.DeviceNo = active.first().DeviceNo;
        if (!FReceiptEditor || !FReceiptEditor(receipt)) {
            LoadDocuments(0, 0, 0);
            return false;
        }
        LoadDocuments(0, receipt.Id, 0);
        SetStatus(Format(QStringLiteral("Dodano paragon %s."), receipt.ReceiptNo));
        return true;
    }
    case TFiscalTab::ftDevices: {
        TFiscalDevice device;
        device.CompanyId = FCompany.Id;
        device.ActiveFrom = DateOf(FToday);
        // A cancelled register dialog leaves the lists as they were, without a reload.
        if (!FDeviceEditor || !FDeviceEditor(device))
            return false;
        LoadDocuments(0, 0, device.Id);
        SetStatus(Format(FiscalFormU("Dodano kasę %s."), device.DeviceNo));
        return true;
    }
    }
    return false;
}

// Edits a copy of the selected record, so a cancelled dialog leaves the list entry untouched. The
// edit right is not tested here but passed on to the editor.
bool TfrmFiscal::EditDocument()
{
    if (!RowChosen())
        return false;
    switch (ActiveTab()) {
    case TFiscalTab::ftReports: {
        TFiscalDailyReport report = FReports.at(SelectedReportIndex());
        if (!FReportEditor || !FReportEditor(report)) {
            LoadDocuments(0, 0, 0);
            return false;
        }
        LoadDocuments(report.Id, 0, 0);
        SetStatus(Format(QStringLiteral("Zapisano%s raport dobowy nr %d."), report.Draft ? QStringLiteral(" roboczy") : QString(),
                         report.ReportNo));
        return true;
    }
    case TFiscalTab::ftReceipts: {
        TFiscalReceipt receipt = FReceipts.at(SelectedReceiptIndex());
        if (!FReceiptEditor || !FReceiptEditor(receipt)) {
            LoadDocuments(0, 0, 0);
            return false;
        }
        LoadDocuments(0, receipt.Id, 0);
        SetStatus(Format(QStringLiteral("Zapisano paragon %s."), receipt.ReceiptNo));
        return true;
    }
    case TFiscalTab::ftDevices: {
        TFiscalDevice device = FDevices.at(SelectedDeviceIndex());
        if (!FDeviceEditor || !FDeviceEditor(device))
            return false;
        LoadDocuments(0, 0, device.Id);
        SetStatus(Format(FiscalFormU("Zapisano kasę %s."), device.DeviceNo));
        return true;
    }
    }
    return false;
}

// Only puts the question, naming the document and any stock issue that would go with it;
// DeleteDocument does the work and checks the right to edit.
void TfrmFiscal::DeleteClicked()
{
    if (!RowChosen())
        return;
    QString question;
    switch (ActiveTab()) {
    case TFiscalTab::ftReports: {
        const TFiscalDailyReport& r = FReports.at(SelectedReportIndex());
        question = Format(FiscalFormU("Usunąć raport dobowy nr %d z %s? Paragony z tego raportu zostaną (bez raportu)."), r.ReportNo,
                          DateToText(r.SaleDate));
        // In the stock functions kind 0 means a daily report and 1 a receipt. DeleteDocument and
        // IssueStock use the same numbers.
        const QString issue = StockIssueOfDocument(0, r.Id);
        if (!issue.isEmpty())
            question += QStringLiteral("\r\n\r\n") +
                        Format(FiscalFormU("Do raportu jest wydanie magazynowe %s - zostanie usunięte razem z raportem (towar wróci na "
                                           "stan)."),
                               issue);
        break;
    }
    case TFiscalTab::ftReceipts: {
        const TFiscalReceipt& r = FReceipts.at(SelectedReceiptIndex());
        question = Format(FiscalFormU("Usunąć paragon %s z %s?"), r.ReceiptNo, DateToText(r.SaleDate));
        const QString issue = StockIssueOfDocument(1, r.Id);
        if (!issue.isEmpty())
            question += QStringLiteral("\r\n\r\n") +
                        Format(FiscalFormU("Do paragonu jest wydanie magazynowe %s - zostanie usunięte razem z paragonem (towar wróci "
                                           "na stan)."),
                               issue);
        break;
    }
    case TFiscalTab::ftDevices:
        question = Format(FiscalFormU("Usunąć kasę %s z kartoteki kas fiskalnych?"), FDevices.at(SelectedDeviceIndex()).DisplayText());
        break;
    }
    if (Confirm(question, FiscalWindowTitle, false, FiscalFormU("Usuń")))
        DeleteDocument();
}

// Without a lookup function the answer is empty, which callers treat as "no stock issue".
QString TfrmFiscal::StockIssueOfDocument(int AKind, int AId) const
{
    return FStockIssueOf ? FStockIssueOf(AKind, AId) : QString();
}

// Deletes a document together with its stock issue and returns the issue's text for the status
// line. That text is read first, while the issue still exists; an empty result means there was
// none.
QString TfrmFiscal::DeleteWithStockIssue(int AKind, int AId, const std::function<void()>& ADelete)
{
    const QString issue = StockIssueOfDocument(AKind, AId);
    // Thrown before anything is changed, so neither the document nor the issue is touched when the
    // issue cannot be deleted from here.
    if (!issue.isEmpty() && !FStockIssueDelete)
        throw EFiscalError(Format(FiscalFormU("Do dokumentu jest wydanie magazynowe %s - usuń je najpierw w oknie dokumentów "
                                              "magazynowych (wymaga prawa usuwania dokumentów magazynowych)."),
                                  issue));
    // One transaction on the repository's connection (joining an open one): the issue goes only with its document.
    RunInTransaction(FRepository->Connection(), [&] {
        if (!issue.isEmpty())
            FStockIssueDelete(AKind, AId);
        ADelete();
    });
    return issue;
}

bool TfrmFiscal::DeleteDocument()
{
    if (!FCanEdit || !FRepository || !RowChosen())
        return false;
    try {
        switch (ActiveTab()) {
        case TFiscalTab::ftReports: {
            // A copy, not a reference: LoadDocuments clears FReports before the message below
            // reads the number.
            const TFiscalDailyReport r = FReports.at(SelectedReportIndex());
            const QString issue = DeleteWithStockIssue(0, r.Id, [&] { FRepository->DeleteReport(r.Id); });
            // The Id of the deleted report is still the current one at this point. It is not found
            // after the reload, so the first row takes the focus.
            LoadDocuments(0, 0, 0);
            SetStatus(Format(FiscalFormU("Usunięto raport dobowy nr %d (paragony zostały, bez raportu)%s."), r.ReportNo,
                             issue.isEmpty() ? QString() : QStringLiteral(" i wydanie ") + issue));
            return true;
        }
        case TFiscalTab::ftReceipts: {
            const TFiscalReceipt r = FReceipts.at(SelectedReceiptIndex());
            const QString issue = DeleteWithStockIssue(1, r.Id, [&] { FRepository->DeleteReceipt(r.Id); });
            LoadDocuments(0, 0, 0);
            SetStatus(Format(FiscalFormU("Usunięto paragon %s%s."), r.ReceiptNo,
                             issue.isEmpty() ? QString() : QStringLiteral(" i wydanie ") + issue));
            return true;
        }
        case TFiscalTab::ftDevices: {
            const TFiscalDevice d = FDevices.at(SelectedDeviceIndex());
            // Registers have no stock issue, so they are deleted directly.
            FRepository->DeleteDevice(d.Id);
            LoadDocuments(0, 0, 0);
            SetStatus(Format(FiscalFormU("Usunięto kasę %s z kartoteki."), d.DeviceNo));
            return true;
        }
        }
    } catch (const EFiscalError& E) {
        // The reason for a refusal goes to the status line and the lists stay as they are, keeping
        // the row selected. Other exceptions pass on to the caller.
        SetStatus(E.Message(), true);
    }
    return false;
}

// Hands the active document to the stock function and shows the text it returns. Returns true only
// when there is such a text.
bool TfrmFiscal::IssueStock()
{
    if (!FStockIssue || !RowChosen())
        return false;
    QString text;
    switch (ActiveTab()) {
    case TFiscalTab::ftReports: {
        const TFiscalDailyReport& r = FReports.at(SelectedReportIndex());
        // Repeats the button's condition for calls that do not come through the button, and tells
        // the user why.
        if (r.Draft) {
            SetStatus(FiscalFormU("Wydanie do raportu dobowego - najpierw zapisz raport (roboczy jest poza ewidencją)."), true);
            return false;
        }
        // The function gets the kind, the Id, a readable label such as "nr 12 (kasa ABC,
        // 2024-03-05)" and the sale date.
        text = FStockIssue(0, r.Id, Format(QStringLiteral("nr %d (kasa %s, %s)"), r.ReportNo, r.DeviceNo, FiscalDayText(r.SaleDate, "yyyy-MM-dd")),
                           r.SaleDate);
        break;
    }
    case TFiscalTab::ftReceipts: {
        const TFiscalReceipt& r = FReceipts.at(SelectedReceiptIndex());
        text = FStockIssue(1, r.Id, Format(QStringLiteral("%s (kasa %s, %s)"), r.ReceiptNo, r.DeviceNo, FiscalDayText(r.SaleDate, "yyyy-MM-dd")),
                           r.SaleDate);
        break;
    }
    case TFiscalTab::ftDevices: return false;
    }
    // An empty text means there is nothing to report, so the previous status is left standing.
    if (text.isEmpty())
        return false;
    SetStatus(text);
    return true;
}
