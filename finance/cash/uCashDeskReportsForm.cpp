/*
 * Two windows work on one cash desk repository: a list of a desk's reports with the actions on
 * them, and one report with its documents and running balance. Actions that write to the store run
 * the repository call through RunCashAction and then reload, so rows, summary and button states
 * come from stored data and not from a local edit. A refused or failed action returns False before
 * that reload. The report view, the confirmation question and the print output are function
 * members that get defaults in the constructors, and an action whose function is empty returns
 * False without doing anything.
 */
#include "finance/cash/uCashDeskReportsForm.h"

#include "db/uAppDateText.h"
#include "finance/cash/uCashDeskPrint.h"
#include "finance/cash/uCashDeskUi.h"
#include "platform/rtl/Format.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/FilterComboBox.h"
#include "ui/print/uPrintReport.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppGrid.h"
#include "ui/uAppGridKeys.h"
#include "ui/uAppGridSearch.h"
#include "ui/uAppTheme.h"

#include <QLabel>
#include <QPushButton>

namespace {

// The values are grid column indexes, so they must follow the order of the column calls in the
// TfrmCashReports constructor. The first column added there after AddListGrid is the number, which
// is index 1. A new column needs an entry at the same position here, otherwise LoadRecords writes
// values under the wrong captions.
enum TCashReportColumn {
    crcId,
    crcNumber,
    crcFrom,
    crcTo,
    crcOpening,
    crcReceipts,
    crcPayments,
    crcClosing,
    crcReceiptCount,
    crcPaymentCount,
    crcState,
    crcClosedBy,
    crcClosedAt
};
// Column indexes of the single report's grid, in the order the TfrmCashReport constructor adds
// them, from the zero-width Id at 0 to the balance at 9.
enum TCashReportLineColumn { clcId, clcNo, clcDate, clcNumber, clcKind, clcParty, clcTitle, clcReceipt, clcPayment, clcBalance };

const QString kCashReportsTitle = QStringLiteral("Raporty kasowe");
const QString kCashReportTitle = QStringLiteral("Raport kasowy");

// Balances are passed with ASummed False because adding them over rows means nothing. With one
// report going from 100 to 150 and the next from 150 to 120, the closing balances would sum to
// 270, while the receipts and payments of both reports do add up.
TGridColumn* AddCashAmountColumn(TGridTableView* AView, const QString& ACaption, int AWidth, bool ASummed)
{
    TGridColumn* c = AddGridAmountColumn(AView, ACaption, AWidth);
    if (!ASummed)
        ExcludeFromAutoSummary(c);
    return c;
}

// Both windows ask with this text, so the warning about the locked period is the same wherever a
// report is closed.
QString CloseQuestion(const TCashReport& AReport)
{
    return Format(QStringLiteral("Zamknąć raport kasowy %s? Dowodów z okresu %s - %s nie będzie można zmieniać ani usuwać."), AReport.Number,
                  DateToText(AReport.DateFrom), DateToText(AReport.DateTo));
}

QString ReopenQuestion(const TCashReport& AReport)
{
    return Format(QStringLiteral("Otworzyć ponownie raport kasowy %s? Dowody z okresu raportu znów będzie można zmieniać."), AReport.Number);
}

// Runs a store call of a window's action: a cash error goes to the status line and gives False.
template <class F>
bool RunCashAction(TAppCodeForm* AForm, F&& AAction)
{
    try {
        AAction();
    } catch (const std::exception& e) {
        if (HandleCashError(AForm, e))
            return false;
        // The bare throw passes on the original exception with its own type; throwing e would cut
        // it down to a plain std::exception.
        throw;
    }
    return true;
}

} // namespace

// The order of the steps matters: the desks are read before the combo is filled from them, and the
// buttons, grid and summary must exist before the first LoadData, which sets all of them.
TfrmCashReports::TfrmCashReports(QWidget* AOwner, TCashDeskRepository* ARepository, const TCompany& ACompany, const TCashDeskAccess& AAccess,
                                 int ADeskId)
    : TAppRecordListForm(AOwner, kCashReportsTitle, CompanyCaption(ACompany))
{
    if (!ARepository)
        throw EArgumentNilException(QStringLiteral("Lista raportów kasowych wymaga repozytorium kasy gotówkowej."));
    FRepository = ARepository;
    FCompany = ACompany;
    FAccess = AAccess;
    resize(1120, 560);

    // False keeps inactive desks in the list, so their reports can still be opened and printed.
    FDesks = FRepository->GetDesks(false);
    FShowButton = AddButton(Tools(), QStringLiteral("Pokaż"), TAppIcon::aiSearch, [this] { ShowReport(); });
    FCloseButton = AddButton(Tools(), QStringLiteral("Zamknij raport"), TAppIcon::aiOk, [this] { CloseReport(); });
    FReopenButton = AddButton(Tools(), QStringLiteral("Otwórz ponownie"), TAppIcon::aiEdit, [this] { ReopenReport(); });
    FDeleteButton = AddButton(Tools(), QStringLiteral("Usuń"), TAppIcon::aiDelete, [this] { DeleteReport(); });
    FPrintButton = AddButton(Tools(), QStringLiteral("Drukuj"), TAppIcon::aiPrint, [this] { PrintReport(); });
    AddButton(Tools(), QStringLiteral("Odśwież"), TAppIcon::aiRefresh, [this] { LoadData(0); });
    FDeskCombo = AddCombo(Filters(), QStringLiteral("Kasa:"), CashDeskListItems(FDesks, false), 240);
    FEndDate = AddDate(Filters(), QStringLiteral("Koniec nowego raportu:"));
    FNewButton = AddButton(Filters(), QStringLiteral("Nowy raport"), TAppIcon::aiAdd, [this] { NewReport(); });
    TGridTableView* view = AddListGrid(280);
    Body()->SetItemStretch(view, 1);
    AddGridColumn(view, QStringLiteral("Numer"), TGridValueType::String, 130);
    AddGridDateColumn(view, QStringLiteral("Od"), 85);
    AddGridDateColumn(view, QStringLiteral("Do"), 85);
    AddCashAmountColumn(view, QStringLiteral("Stan początkowy"), 110, false);
    AddCashAmountColumn(view, QStringLiteral("Przychody"), 100, true);
    AddCashAmountColumn(view, QStringLiteral("Rozchody"), 100, true);
    AddCashAmountColumn(view, QStringLiteral("Stan końcowy"), 110, false);
    AddGridColumn(view, QStringLiteral("KP"), TGridValueType::Integer, 45);
    AddGridColumn(view, QStringLiteral("KW"), TGridValueType::Integer, 45);
    AddGridColumn(view, QStringLiteral("Stan"), TGridValueType::String, 80);
    AddGridColumn(view, QStringLiteral("Zamknął"), TGridValueType::String, 110);
    AddGridDateTimeColumn(view, QStringLiteral("Data zamknięcia"), 120);
    AddListSummary();
    FinishList(crcClosedBy, [this] { ShowReport(); });

    Viewer = [this](const TCashDesk& ADesk, const TCashReport& AReport) { TfrmCashReport::Execute(FRepository, FCompany, ADesk, AReport, FAccess); };
    // The leading :: is needed, as inside this class the plain name Confirm means the function
    // member that is being assigned.
    Confirm = [](const QString& AQuestion) { return ::Confirm(AQuestion, kCashReportsTitle, false, QString()); };
    PrintProc = [](const TPrintDocument& ADocument) { TPrintReport::ShowDocument(ADocument); };

    if (FDesks.isEmpty())
        SetStatus(QStringLiteral("Brak kas - najpierw dodaj kasę."), true);
    FLoading = true;
    const int index = IndexOfCashDesk(FDesks, ADeskId);
    // An unknown desk id falls back to position 0. Without desks the index is -1, which
    // CurrentDesk reports as no desk.
    FDeskCombo->setCurrentIndex(index >= 0 ? index : (FDesks.isEmpty() ? -1 : 0));
    FLoading = false;
    connect(FDeskCombo, &QComboBox::currentIndexChanged, this, [this] {
        if (!FLoading)
            LoadData(0);
    });
    // The first load has to be called here, because the signal is connected only after the index
    // was set and does not fire for an index that stays the same.
    LoadData(0);
}

// The window lives on the stack and exec() returns only when it is closed, so the repository has
// to stay alive for the length of this call.
void TfrmCashReports::Execute(TCashDeskRepository* ARepository, const TCompany& ACompany, const TCashDeskAccess& AAccess, int ADeskId)
{
    TfrmCashReports form(nullptr, ARepository, ACompany, AAccess, ADeskId);
    form.exec();
}

// The combo position is used directly as an index into FDesks, so the combo items and FDesks must
// keep the same order. The range check also covers -1, the value with nothing selected. On failure
// ADesk is reset, so the caller does not go on with a desk from an earlier call.
bool TfrmCashReports::CurrentDesk(TCashDesk& ADesk) const
{
    const int i = FDeskCombo->currentIndex();
    if (i < 0 || i >= FDesks.size()) {
        ADesk = TCashDesk();
        return false;
    }
    ADesk = FDesks.at(i);
    return true;
}

// A changed position reloads the list through the combo's signal. An unknown id, or the desk
// already shown, leaves the list as it is.
void TfrmCashReports::SelectDesk(int ADeskId)
{
    const int i = IndexOfCashDesk(FDesks, ADeskId);
    if (i >= 0)
        FDeskCombo->setCurrentIndex(i);
}

// Replaces FReports for the current desk, then derives the proposed end date, the summary and the
// rows from it. The last element of FReports is treated as the newest report, here and in
// UpdateActions, so the order in which the reports are read matters.
void TfrmCashReports::LoadRecords(int)
{
    TCashDesk desk;
    QString summary;
    if (CurrentDesk(desk)) {
        FReports = FRepository->GetReports(desk.Id);
        // Each reload puts the proposed end date back, so a date typed by the user and not yet
        // used for a new report is replaced.
        SetDateEditValue(FEndDate, FRepository->ProposedReportEnd(desk.Id));
        int closed = 0;
        for (const TCashReport& r : FReports)
            if (r.IsClosed())
                ++closed;
        // Before the first report the balance carried forward is the desk's opening balance. With
        // an opening balance of 200 and no reports the summary shows 200; after a report that
        // closes at 350 it shows 350.
        const Currency last = FReports.isEmpty() ? desk.OpeningBalance : FReports.last().ClosingBalance;
        summary = Format(QStringLiteral("Raportów: %d, zamkniętych: %d. Następny raport od %s; stan kasy na koniec ostatniego raportu: %s."),
                         static_cast<int>(FReports.size()), closed, DateToText(FRepository->NextReportStart(desk.Id)),
                         CashAmountText(last, desk.NormalizedCurrency()));
    } else {
        // An empty list makes RecordCount 0, so no rows of a previous desk stay in the grid.
        FReports.clear();
        SetDateEditValue(FEndDate, 0);
        summary = QStringLiteral("Brak kas.");
    }
    SummaryLabel()->setText(summary);
    SummaryLabel()->setToolTip(summary);
    // The row number is the index in FReports, the same mapping that RecordId and the actions use
    // to get from a selected row to its report.
    FillRows([this](int ARow) {
        const TCashReport& r = FReports.at(ARow);
        TGridTableView* view = View();
        SetGridValue(view, ARow, crcNumber, r.Number);
        SetGridDate(view, ARow, crcFrom, r.DateFrom);
        SetGridDate(view, ARow, crcTo, r.DateTo);
        SetGridValue(view, ARow, crcOpening, QVariant::fromValue(r.OpeningBalance));
        SetGridValue(view, ARow, crcReceipts, QVariant::fromValue(r.Receipts));
        SetGridValue(view, ARow, crcPayments, QVariant::fromValue(r.Payments));
        SetGridValue(view, ARow, crcClosing, QVariant::fromValue(r.ClosingBalance));
        SetGridValue(view, ARow, crcReceiptCount, r.ReceiptCount);
        SetGridValue(view, ARow, crcPaymentCount, r.PaymentCount);
        SetGridValue(view, ARow, crcState, CashReportStateCaption(r.State));
        SetGridValue(view, ARow, crcClosedBy, r.ClosedBy);
        SetGridDate(view, ARow, crcClosedAt, r.ClosedAt);
    });
}

// Reports form a chain: a new one may start only when there is none yet or the last one is closed,
// and only the last one may be reopened or deleted. With reports 1 and 2 closed and 3 open, and
// all rights granted, row 1 allows only show and print, row 3 allows close and delete as well, and
// the new report button stays off until 3 is closed.
void TfrmCashReports::UpdateActions()
{
    TCashDesk desk;
    const bool hasDesk = CurrentDesk(desk);
    const int row = SelectedRow();
    const bool selected = row >= 0;
    const bool last = selected && row == FReports.size() - 1;
    const bool open = selected && !FReports.at(row).IsClosed();
    const bool mayStart = FAccess.CanAdd() && hasDesk && (FReports.isEmpty() || FReports.last().IsClosed());
    SetControlEnabled(FNewButton, mayStart);
    SetControlEnabled(FEndDate, mayStart);
    SetControlEnabled(FShowButton, selected);
    SetControlEnabled(FCloseButton, FAccess.CanEdit() && open);
    SetControlEnabled(FReopenButton, FAccess.CanReopen() && last && !open);
    SetControlEnabled(FDeleteButton, FAccess.CanReopen() && last && open);
    SetControlEnabled(FPrintButton, FAccess.CanPrint() && selected);
}

// Copies the desk and the report out, because a later reload replaces FReports and a reference
// into it would dangle. Without a selection it writes a hint to the status line and leaves AReport
// unchanged.
bool TfrmCashReports::Selected(TCashDesk& ADesk, TCashReport& AReport)
{
    const int row = SelectedRow();
    if (!CurrentDesk(ADesk) || row < 0) {
        SetStatus(QStringLiteral("Zaznacz raport na liście."), true);
        return false;
    }
    AReport = FReports.at(row);
    return true;
}

// The start of the report is not asked for: only the desk, the end date and the user go to the
// repository, and the period shown afterwards is read from the report it returns.
bool TfrmCashReports::NewReport()
{
    TCashDesk desk;
    if (!FAccess.CanAdd() || !CurrentDesk(desk))
        return false;
    const TDateTime end = DateEditValue(FEndDate);
    // An empty date edit counts as 0, the same value LoadRecords sets when there is no desk.
    if (end <= 0) {
        SetStatus(QStringLiteral("Podaj koniec nowego raportu."), true);
        return false;
    }
    TCashReport r;
    // A refusal returns before the reload, so the end date the user typed stays in the field and
    // can be corrected.
    if (!RunCashAction(this, [&] { r = FRepository->NewReport(desk.Id, end, FAccess.UserName); }))
        return false;
    LoadData(r.Id);
    // The message is set after the reload, so that nothing the reload does to the status line can
    // replace it.
    SetStatus(Format(QStringLiteral("Utworzono raport kasowy %s (%s - %s) - sprawdź dowody i zamknij raport."), r.Number, DateToText(r.DateFrom),
                     DateToText(r.DateTo)),
              false);
    return true;
}

bool TfrmCashReports::ShowReport()
{
    TCashDesk desk;
    TCashReport r;
    if (!Selected(desk, r) || !Viewer)
        return false;
    Viewer(desk, r);
    // The report may have been closed or reopened inside the viewer, so the row is read again and
    // the same report selected.
    LoadData(r.Id);
    return true;
}

// Takes the steps shared with reopening and deleting: right and selection, question, store call,
// reload, message. A missing right or selection ends it silently, since the button is disabled in
// those cases.
bool TfrmCashReports::CloseReport()
{
    const int row = SelectedRow();
    if (!FAccess.CanEdit() || row < 0)
        return false;
    // This must be a copy. LoadData replaces FReports, and r.Number is still needed for the
    // message after it.
    const TCashReport r = FReports.at(row);
    if (!Confirm || !Confirm(CloseQuestion(r)))
        return false;
    if (!RunCashAction(this, [&] { FRepository->CloseReport(r.Id, FAccess.UserName); }))
        return false;
    LoadData(r.Id);
    SetStatus(QStringLiteral("Zamknięto raport kasowy ") + r.Number + u'.', false);
    return true;
}

// Works like CloseReport but needs the separate reopen right, which also governs deleting. The
// report stays selected after the reload, so its new state is visible at once.
bool TfrmCashReports::ReopenReport()
{
    const int row = SelectedRow();
    if (!FAccess.CanReopen() || row < 0)
        return false;
    const TCashReport r = FReports.at(row);
    if (!Confirm || !Confirm(ReopenQuestion(r)))
        return false;
    if (!RunCashAction(this, [&] { FRepository->ReopenReport(r.Id, FAccess.UserName); }))
        return false;
    LoadData(r.Id);
    SetStatus(QStringLiteral("Otwarto ponownie raport kasowy ") + r.Number + u'.', false);
    return true;
}

bool TfrmCashReports::DeleteReport()
{
    const int row = SelectedRow();
    if (!FAccess.CanReopen() || row < 0)
        return false;
    const TCashReport r = FReports.at(row);
    if (!Confirm || !Confirm(Format(QStringLiteral("Usunąć raport kasowy %s?"), r.Number)))
        return false;
    if (!RunCashAction(this, [&] { FRepository->DeleteReport(r.Id); }))
        return false;
    // The deleted report's id no longer exists, so the reload gets 0 and not r.Id. The number in
    // the message comes from the copy taken before.
    LoadData(0);
    SetStatus(QStringLiteral("Usunięto raport kasowy ") + r.Number + u'.', false);
    return true;
}

// Building the document and showing it are two separate steps, each with its own error handling,
// so a cash error from either ends in the status line and gives False.
bool TfrmCashReports::PrintReport()
{
    TCashDesk desk;
    TCashReport r;
    if (!FAccess.CanPrint() || !Selected(desk, r) || !PrintProc)
        return false;
    TPrintDocument doc;
    if (!RunCashAction(this, [&] {
            // The report is read again with its lines, so the printout shows the stored state even
            // if the list was loaded some time ago.
            const TCashReport fresh = FRepository->LoadReport(r.Id);
            doc = CashReportPrint(FCompany, desk, fresh, FRepository->ReportLines(fresh));
        }))
        return false;
    return RunCashAction(this, [&] { PrintProc(doc); });
}

// AReport serves for the title and its Id; LoadData at the end replaces it with the stored report.
// The desk and the company are kept as copies and are not read again.
TfrmCashReport::TfrmCashReport(QWidget* AOwner, TCashDeskRepository* ARepository, const TCompany& ACompany, const TCashDesk& ADesk,
                               const TCashReport& AReport, const TCashDeskAccess& AAccess)
    : TAppCodeForm(AOwner, kCashReportTitle)
{
    if (!ARepository)
        throw EArgumentNilException(QStringLiteral("Okno raportu kasowego wymaga repozytorium kasy gotówkowej."));
    FRepository = ARepository;
    FCompany = ACompany;
    FDesk = ADesk;
    FReport = AReport;
    FAccess = AAccess;
    EnsureAppTheme();
    const QString title = kCashReportTitle + u' ' + AReport.Number;
    SetTitle(title, ADesk.DisplayText() + QStringLiteral(" - ") + CompanyCaption(ACompany));
    setWindowTitle(title);
    resize(1100, 560);

    TLayoutGroup* top = AddPanel(Body(), TLayoutDirection::Flow);
    FCloseButton = AddButton(top, QStringLiteral("Zamknij raport"), TAppIcon::aiOk, [this] { CloseReport(); });
    FReopenButton = AddButton(top, QStringLiteral("Otwórz ponownie"), TAppIcon::aiEdit, [this] { ReopenReport(); });
    FPrintButton = AddButton(top, QStringLiteral("Drukuj"), TAppIcon::aiPrint, [this] { PrintReport(); });
    FView = AddGrid(Body(), 300);
    Body()->SetItemStretch(FView, 1);
    // The search box takes the grid as an argument, so the grid has to be created first although
    // the box sits in the panel above it.
    FSearch = new TAppGridSearch(this, top, {FView}, 160);
    FSummary = AddSummaryLabel(top);

    SetupReadOnlyGrid(FView);
    AddGridColumn(FView, QStringLiteral("Id"), TGridValueType::Integer, 0, true);
    TGridColumn* no = AddGridColumn(FView, QStringLiteral("Lp."), TGridValueType::Integer, 45);
    // Adding up ordinal numbers would only give a meaningless total under the column.
    ExcludeFromAutoSummary(no);
    AddGridDateColumn(FView, QStringLiteral("Data"), 85);
    AddGridColumn(FView, QStringLiteral("Numer"), TGridValueType::String, 130);
    AddGridColumn(FView, QStringLiteral("Rodzaj"), TGridValueType::String, 50);
    AddGridColumn(FView, QStringLiteral("Wpłacający / odbierający"), TGridValueType::String, 200);
    AddGridColumn(FView, QStringLiteral("Tytułem"), TGridValueType::String, 220);
    AddCashAmountColumn(FView, QStringLiteral("Przychód"), 100, true);
    AddCashAmountColumn(FView, QStringLiteral("Rozchód"), 100, true);
    AddCashAmountColumn(FView, QStringLiteral("Stan kasy"), 110, false);
    SetGridStretchColumn(FView, clcTitle);
    AddFooterButton(QStringLiteral("Zamknij"), TAppIcon::aiExit, [this] { close(); }, mrCancel);

    Confirm = [](const QString& AQuestion) { return ::Confirm(AQuestion, kCashReportTitle, false, QString()); };
    PrintProc = [](const TPrintDocument& ADocument) { TPrintReport::ShowDocument(ADocument); };
    // Comes last because it fills the grid and the summary label and switches the three buttons,
    // which must all exist by then.
    LoadData();
}

void TfrmCashReport::Execute(TCashDeskRepository* ARepository, const TCompany& ACompany, const TCashDesk& ADesk, const TCashReport& AReport,
                             const TCashDeskAccess& AAccess)
{
    TfrmCashReport form(nullptr, ARepository, ACompany, ADesk, AReport, AAccess);
    form.exec();
}

QWidget* TfrmCashReport::InitialFocus()
{
    return FView;
}

// Reads the report and its lines again by the report's Id, then refreshes everything shown from
// them. On a cash error it returns before touching the grid, so the rows already shown stay under
// the message.
void TfrmCashReport::LoadData()
{
    if (!RunCashAction(this, [&] {
            FReport = FRepository->LoadReport(FReport.Id);
            FLines = FRepository->ReportLines(FReport);
        }))
        return;
    // The rows are filled between BeginUpdate and EndUpdate, so the two calls must stay paired on
    // every path added to the loop.
    FView->BeginUpdate();
    SetGridRowCount(FView, static_cast<int>(FLines.size()));
    for (int i = 0; i < FLines.size(); ++i) {
        const TCashDocument& d = FLines.at(i).Document;
        // The document holds one amount and its kind tells the direction, so the amount goes into
        // one of two columns. A payment of 30.00 leaves the receipt cell empty, not 0, and puts
        // 30.00 under payments. Every kind other than a receipt is shown as a payment.
        const bool receipt = d.Kind == cdkReceipt;
        SetGridValue(FView, i, clcId, d.Id);
        SetGridValue(FView, i, clcNo, i + 1);
        SetGridDate(FView, i, clcDate, d.Date);
        SetGridValue(FView, i, clcNumber, d.Number);
        SetGridValue(FView, i, clcKind, CashDocumentKindSymbol(d.Kind));
        SetGridValue(FView, i, clcParty, d.ContractorName);
        SetGridValue(FView, i, clcTitle, d.Title);
        SetGridValue(FView, i, clcReceipt, receipt ? QVariant::fromValue(d.Amount) : QVariant());
        SetGridValue(FView, i, clcPayment, receipt ? QVariant() : QVariant::fromValue(d.Amount));
        // The balance after each document comes ready with the line. It is not added up here, so
        // it belongs to the order in which the repository returned the lines.
        SetGridValue(FView, i, clcBalance, QVariant::fromValue(FLines.at(i).Balance));
    }
    FView->EndUpdate();
    const QString cur = FDesk.NormalizedCurrency();
    const QString summary = Format(QStringLiteral("Raport %s (%s), %s - %s. Stan początkowy %s, przychody %s, rozchody %s, stan końcowy %s."),
                                   FReport.Number, CashReportStateCaption(FReport.State), DateToText(FReport.DateFrom), DateToText(FReport.DateTo),
                                   CashAmountText(FReport.OpeningBalance, cur), CashAmountText(FReport.Receipts, cur),
                                   CashAmountText(FReport.Payments, cur), CashAmountText(FReport.ClosingBalance, cur));
    FSummary->setText(summary);
    FSummary->setToolTip(summary);
    // Closing and reopening exclude each other through the state just loaded, so after either
    // action the other button takes over, if the user has the right to it.
    SetControlEnabled(FCloseButton, FAccess.CanEdit() && !FReport.IsClosed());
    SetControlEnabled(FReopenButton, FAccess.CanReopen() && FReport.IsClosed());
    SetControlEnabled(FPrintButton, FAccess.CanPrint());
}

bool TfrmCashReport::CloseReport()
{
    // The question stands last in the chain, so the user is not asked about an action that would
    // be refused anyway.
    if (!FAccess.CanEdit() || FReport.IsClosed() || !Confirm || !Confirm(CloseQuestion(FReport)))
        return false;
    if (!RunCashAction(this, [&] { FRepository->CloseReport(FReport.Id, FAccess.UserName); }))
        return false;
    LoadData();
    SetStatus(QStringLiteral("Zamknięto raport kasowy ") + FReport.Number + u'.', false);
    return true;
}

bool TfrmCashReport::ReopenReport()
{
    // The mirror of CloseReport: it goes on only for a closed report and needs the reopen right,
    // not the edit right.
    if (!FAccess.CanReopen() || !FReport.IsClosed() || !Confirm || !Confirm(ReopenQuestion(FReport)))
        return false;
    if (!RunCashAction(this, [&] { FRepository->ReopenReport(FReport.Id, FAccess.UserName); }))
        return false;
    LoadData();
    SetStatus(QStringLiteral("Otwarto ponownie raport kasowy ") + FReport.Number + u'.', false);
    return true;
}

bool TfrmCashReport::PrintReport()
{
    if (!FAccess.CanPrint() || !PrintProc)
        return false;
    // Prints the report and lines already in the window, so the paper matches what is on the
    // screen. The list window reads both again, as it holds no lines.
    const TPrintDocument doc = CashReportPrint(FCompany, FDesk, FReport, FLines);
    return RunCashAction(this, [&] { PrintProc(doc); });
}
