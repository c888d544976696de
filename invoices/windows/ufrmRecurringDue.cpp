/*
 * Lists the recurring invoices due on a day, issues the ticked ones and passes them on to e-mail
 * and KSeF. LoadDue fills the occurrences, an empty result text for each and the grid, and these
 * three share one row index, so they have to be replaced together. A row can be issued while it is
 * ticked and its result is empty. IssueChecked stores the invoices, writes the results, then calls
 * SendIssued, which mails row by row and hands one batch of invoice ids to SendToKsef. The network
 * step may run on a worker thread; FBusy blocks issuing and closing until ApplyKsefResults has the
 * outcome back on the main thread.
 */
#include "invoices/windows/ufrmRecurringDue.h"

#include "db/uAppDateText.h"
#include "invoices/windows/ufrmInvoice.h"
#include "platform/rtl/Format.h"
#include "platform/widgets/DateEdit.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppListFilters.h"
#include "users/uUsers.h"

#include <QHash>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QThread>

namespace {

// Columns by creation number: the check list's tick and template name come first.
enum TRecurringDueColumn : int {
    // The order must match the columns as the constructor creates them: rdcBuyer is 2 because
    // "Nabywca" is the first column added after the check list's own two. A column inserted there
    // needs its value here at the same position, or every later cell lands in the wrong column.
    rdcCheck, rdcName, rdcBuyer, rdcIssueDate, rdcPeriodFrom, rdcPeriodTo, rdcSource, rdcNet, rdcGross, rdcCurrency, rdcKsef,
    rdcEmail, rdcResult
};

QString RecurringYesNo(bool AValue)
{
    return AValue ? QStringLiteral("tak") : QStringLiteral("nie");
}

} // namespace

TfrmRecurringDue::TfrmRecurringDue(QWidget* AOwner, TInvoiceRepository* ARepository, const TCompany& ACompany, bool ACanEdit,
                                   const QString& AUserName, TDateTime ADay)
    : TAppCodeForm(AOwner, QStringLiteral("Faktury cykliczne do wystawienia")),
      FInvoices(ARepository), FCompany(ACompany), FCanEdit(ACanEdit), FUserName(AUserName),
      FGuard(std::make_shared<TRecurringDueGuard>())
{
    // Checked before the recurring repository is built on the same pointer. The window keeps the
    // raw pointer and does not own it, so the invoice repository has to outlive the window.
    if (!ARepository)
        throw EArgumentNilException(QStringLiteral("Lista faktur cyklicznych wymaga repozytorium faktur."));
    FRecurring = std::make_unique<TRecurringInvoiceRepository>(FInvoices);
    // The global lookup is fetched on each call instead of being captured now, so one registered
    // after this window opened is still used. Without a lookup the answer is a default
    // TInvoiceRate.
    FRecurring->SetRateLookup([](const QString& ACurrency, TDateTime ADate) {
        const TInvoiceRateLookup lookup = InvoiceRateLookup();
        return lookup ? lookup(ACurrency, ADate) : TInvoiceRate();
    });
    // Default viewer and confirmation; both can be replaced through Viewer() and ConfirmFunc()
    // before the window is used.
    FViewer = [](const TInvoice& AInvoice) { TfrmInvoice::ExecuteView(AInvoice, nullptr); };
    FConfirm = [](const QString& AMessage, const QString& ATitle, bool ADefaultYes, const QString& AYesCaption) {
        return ::Confirm(AMessage, ATitle, ADefaultYes, AYesCaption);
    };
    SetTitle(QStringLiteral("Faktury cykliczne do wystawienia"), Format(QStringLiteral("%s (NIP %s)"), ACompany.ShortName, ACompany.NipText()));

    resize(1000, 520);
    TLayoutGroup* row1 = AddPanel(Body(), TLayoutDirection::Horizontal);
    FDay = AddDate(row1, QStringLiteral("Na dzień"));
    FRefreshButton = AddButton(row1, QStringLiteral("Odśwież"), TAppIcon::aiRefresh, [this] {
        // An unreadable date comes back from EditedDay as 0, and the refresh then falls back to
        // today.
        const TDateTime day = EditedDay();
        LoadDue(day >= 1 ? day : DateOf(Now()));
    });
    FSummary = AddSummaryLabel(row1);
    TLayoutGroup* row2 = AddPanel(Body(), TLayoutDirection::Horizontal);
    FCheckAllButton = AddButton(row2, QStringLiteral("Zaznacz wszystkie"), TAppIcon::aiOkAll, [this] {
        // Rows that already carry a result are passed over, so a row issued or failed in this
        // session is not ticked again. Unticking below needs no such test.
        for (int i = 0; i < FItems.size(); ++i)
            if (FResults.value(i).isEmpty())
                TAppCheckList::SetChecked(FView, i, true);
        UpdateSummary();
        UpdateButtons();
    });
    FUncheckAllButton = AddButton(row2, QStringLiteral("Odznacz wszystkie"), TAppIcon::aiCancel, [this] {
        for (int i = 0; i < FItems.size(); ++i)
            TAppCheckList::SetChecked(FView, i, false);
        UpdateSummary();
        UpdateButtons();
    });
    FPreviewButton = AddButton(row2, QStringLiteral("Podgląd"), TAppIcon::aiSearch, [this] { Preview(SelectedIndex()); });
    FPreviewButton->setToolTip(QStringLiteral("Faktura, która zostanie wystawiona (bez zapisu)"));
    FIssueButton = AddButton(row2, QStringLiteral("Wystaw zaznaczone"), TAppIcon::aiOkAll, [this] { IssueClick(); });
    FIssueButton->setToolTip(
        QStringLiteral("Każda faktura w osobnej transakcji, zwykła numeracja; błąd jednej nie zatrzymuje pozostałych"));

    FView = AddGrid(Body(), 300);
    TAppCheckList::Configure(FView, QStringLiteral("Szablon"));
    AddGridColumn(FView, QStringLiteral("Nabywca"), TGridValueType::String, 200);
    AddGridDateColumn(FView, QStringLiteral("Data wystawienia"), 110);
    AddGridDateColumn(FView, QStringLiteral("Okres od"), 90);
    AddGridDateColumn(FView, QStringLiteral("Okres do"), 90);
    AddGridColumn(FView, QStringLiteral("Faktura wzorcowa"), TGridValueType::String, 120);
    AddGridAmountColumn(FView, QStringLiteral("Netto"), 90);
    AddGridAmountColumn(FView, QStringLiteral("Brutto"), 100);
    AddGridColumn(FView, QStringLiteral("Waluta"), TGridValueType::String, 50);
    AddGridColumn(FView, QStringLiteral("KSeF"), TGridValueType::String, 50);
    AddGridColumn(FView, QStringLiteral("E-mail"), TGridValueType::String, 50);
    AddGridColumn(FView, QStringLiteral("Wynik"), TGridValueType::String, 260);
    // A tick made by the user changes both the totals and whether there is anything to issue, so
    // both are recalculated.
    TAppCheckList::SetOnChange(FView, [this](int, bool) {
        UpdateSummary();
        UpdateButtons();
    });
    FView->OnFocusedRecordChanged = [this](TGridTableView*, int, int, bool) { UpdateButtons(); };
    FCloseButton = AddFooterButton(QStringLiteral("Zamknij"), TAppIcon::aiExit, nullptr, mrCancel);

    // Set before DateChanged is connected, so that constructing the window does not trigger a
    // load.
    FDay->SetDate(ToQDate(ADay > 0 ? DateOf(ADay) : DateOf(Now())));
    connect(FDay, &TDateEdit::DateChanged, this, [this](const QDate&) {
        const TDateTime day = EditedDay();
        // FFilling is true while LoadDue itself moves the date; without this test that change
        // would start a second load inside the first.
        if (day >= 1 && !FFilling)
            LoadDue(day);
    });
    UpdateSummary();
    UpdateButtons();
}

// The guard is marked dead before anything is released. A queued KSeF result holds its own
// reference to the guard, so the flag stays readable after this window is gone and tells it not to
// touch the window.
TfrmRecurringDue::~TfrmRecurringDue()
{
    FGuard->Alive = false;
    FGuard.reset();
    FRecurring.reset();
}

void TfrmRecurringDue::Execute(TInvoiceRepository* ARepository, const TCompany& ACompany, bool ACanEdit, const QString& AUserName,
                               const TRecurringDueConfigureProc& AConfigure)
{
    // Day 0 makes the date field show today. The configuration runs before the load and before the
    // dialog opens, so e-mail and KSeF are in place by the time the user can issue anything.
    TfrmRecurringDue form(nullptr, ARepository, ACompany, ACanEdit, AUserName, 0);
    if (AConfigure)
        AConfigure(&form);
    form.LoadDue(DateOf(Now()));
    form.exec();
}

bool TfrmRecurringDue::Remind(TInvoiceRepository* ARepository, const TCompany& ACompany, bool ACanEdit, const QString& AUserName,
                              const TRecurringDueConfigureProc& AConfigure)
{
    if (!ARepository)
        return false;
    // The count comes from a static query on the connection, so no window or recurring repository
    // is built when nothing is due. Returns true only when the user agreed and the list was shown.
    const int count = TRecurringInvoiceRepository::DueCount(&ARepository->Connection(), ARepository->CompanyId(), DateOf(Now()));
    if (count == 0)
        return false;
    if (!::Confirm(Format(QStringLiteral("Faktury cykliczne do wystawienia (także zaległe): %d. Otworzyć listę „Do wystawienia”?"), count),
                   QStringLiteral("Faktury cykliczne"), true, QStringLiteral("Otwórz listę")))
        return false;
    Execute(ARepository, ACompany, ACanEdit, AUserName, AConfigure);
    return true;
}

// The outbox is borrowed and must outlive the window, including a send still in progress. The
// factory is called once for each send, not here.
void TfrmRecurringDue::EnableKsef(TInvoiceKsefOutbox* AOutbox, const QString& AEnvironmentCode, const TKsefGatewayFactory& AGatewayFactory)
{
    FKsefOutbox = AOutbox;
    FKsefEnvironment = AEnvironmentCode;
    FKsefGateway = AGatewayFactory;
}

// 0 stands for an invalid date; callers test for a day of at least 1.
TDateTime TfrmRecurringDue::EditedDay() const
{
    const QDate d = FDay->Date();
    return d.isValid() ? DateTimeFromQDate(d) : 0;
}

// Replaces the whole list and with it all earlier results, which is also what lets a failed row be
// tried again if it is still due. May be called with a time of day in ADay, since the date field
// is compared with the date part alone.
void TfrmRecurringDue::LoadDue(TDateTime ADay)
{
    FItems = FRecurring->DueList(ADay);
    FResults = QStringList();
    for (int i = 0; i < FItems.size(); ++i)
        FResults.append(QString());
    FFilling = true;
    if (EditedDay() != DateOf(ADay))
        FDay->SetDate(ToQDate(ADay));
    QStringList names;
    for (const TRecurringDueItem& item : FItems)
        names.append(item.Template.Name);
    TAppCheckList::SetItems(FView, names);
    // Only each template's current period is ticked: the overdue ones are listed to be chosen on purpose,
    // never issued in a batch by default.
    QHash<int, TDateTime> latest;
    // First pass: the latest due issue date of each template. If one template has occurrences on 1
    // January, 1 February and 1 March, the map ends with 1 March, and the loop below ticks that
    // row and leaves the other two unticked. The comparison is by template id, so the order of the
    // rows does not matter.
    for (const TRecurringDueItem& item : FItems)
        latest[item.Template.Id] = std::max(latest.value(item.Template.Id, 0), item.Occurrence.IssueDate);
    for (int i = 0; i < FItems.size(); ++i) {
        const TRecurringDueItem& item = FItems.at(i);
        TAppCheckList::SetChecked(FView, i, item.Occurrence.IssueDate == latest.value(item.Template.Id));
        SetGridValue(FView, i, rdcBuyer, item.BuyerName);
        SetGridDate(FView, i, rdcIssueDate, item.Occurrence.IssueDate);
        SetGridDate(FView, i, rdcPeriodFrom, item.Occurrence.PeriodFrom);
        SetGridDate(FView, i, rdcPeriodTo, item.Occurrence.PeriodTo);
        SetGridValue(FView, i, rdcSource, item.SourceNumber);
        SetGridValue(FView, i, rdcNet, QVariant::fromValue(item.TotalNet));
        SetGridValue(FView, i, rdcGross, QVariant::fromValue(item.TotalGross));
        SetGridValue(FView, i, rdcCurrency, item.CurrencyCode);
        SetGridValue(FView, i, rdcKsef, RecurringYesNo(item.Template.SendKsef));
        SetGridValue(FView, i, rdcEmail, RecurringYesNo(item.Template.SendEmail));
        SetGridValue(FView, i, rdcResult, QString());
    }
    if (!FItems.isEmpty())
        FView->FocusRecord(0);
    // Cleared before the totals and buttons are refreshed, so later date changes by the user load
    // again.
    FFilling = false;
    UpdateSummary();
    UpdateButtons();
    if (!FItems.isEmpty())
        SetStatus(Format(QStringLiteral("Faktury do wystawienia na %s (także zaległe): %d."), DateToText(ADay), static_cast<int>(FItems.size())));
    else
        SetStatus(Format(QStringLiteral("Brak faktur cyklicznych do wystawienia na %s."), DateToText(ADay)));
}

// Gives -1 when no row has the focus or the row lies outside the loaded items, which Preview and
// UpdateButtons both take as "nothing selected".
int TfrmRecurringDue::SelectedIndex() const
{
    const int row = FocusedGridRow(FView);
    return row >= 0 && row < FItems.size() ? row : -1;
}

bool TfrmRecurringDue::IsChecked(int AIndex) const
{
    return AIndex >= 0 && AIndex < FItems.size() && TAppCheckList::IsChecked(FView, AIndex);
}

void TfrmRecurringDue::SetChecked(int AIndex, bool AValue)
{
    if (AIndex >= 0 && AIndex < FItems.size())
        TAppCheckList::SetChecked(FView, AIndex, AValue);
    UpdateSummary();
    UpdateButtons();
}

// An index outside the list gives an empty text, the same as a row not yet processed.
QString TfrmRecurringDue::RowResult(int AIndex) const
{
    return FResults.value(AIndex);
}

// Keeps the stored text and the visible cell equal. The stored one decides whether the row can be
// issued again, so writing only the cell would leave the row pending.
void TfrmRecurringDue::SetRowResult(int AIndex, const QString& AText)
{
    if (AIndex < 0 || AIndex >= FResults.size())
        return;
    FResults[AIndex] = AText;
    SetGridValue(FView, AIndex, rdcResult, AText);
}

// The one definition of what may be issued: ticked and still without a result. The issue button,
// the question and the issuing itself all rely on it, which keeps an already processed row out of
// a second run even if it is ticked again by hand.
QList<int> TfrmRecurringDue::PendingCheckedIndexes() const
{
    QList<int> rows;
    for (int i = 0; i < FItems.size(); ++i)
        if (IsChecked(i) && FResults.value(i).isEmpty())
            rows.append(i);
    return rows;
}

// The gross sum is shown only when all ticked rows share a currency. Two ticked rows of 100 and 50
// PLN out of three give 2 of 3 and 150 PLN; if the second were in EUR, the sum 150 would mean
// nothing and the text says "różne waluty" instead.
void TfrmRecurringDue::UpdateSummary()
{
    int checked = 0;
    Currency gross;
    QString currency;
    bool mixed = false;
    for (int i = 0; i < FItems.size(); ++i) {
        if (!IsChecked(i))
            continue;
        const TRecurringDueItem& item = FItems.at(i);
        // The first ticked row sets the currency that the later ones are compared with.
        if (checked == 0)
            currency = item.CurrencyCode;
        else if (item.CurrencyCode != currency)
            mixed = true;
        ++checked;
        gross += item.TotalGross;
    }
    QString text = Format(QStringLiteral("Zaznaczone: %d z %d"), checked, static_cast<int>(FItems.size()));
    if (checked > 0)
        text += mixed ? QStringLiteral(", różne waluty")
                      : Format(QStringLiteral(", brutto %s %s"), FormatCurr(QStringLiteral("#,##0.00"), gross), currency);
    FSummary->setText(text);
    FSummary->setToolTip(text);
}

void TfrmRecurringDue::UpdateButtons()
{
    const bool rows = !FItems.isEmpty();
    SetControlEnabled(FCheckAllButton, rows && !FBusy);
    SetControlEnabled(FUncheckAllButton, rows && !FBusy);
    // The preview stays available during a send because it builds an invoice without saving it.
    SetControlEnabled(FPreviewButton, SelectedIndex() >= 0);
    SetControlEnabled(FIssueButton, FCanEdit && !FBusy && !PendingCheckedIndexes().isEmpty());
    SetControlEnabled(FRefreshButton, !FBusy);
}

// Builds the invoice from the template and the occurrence through the repository and shows it. A
// failure to build, or an exception from the viewer, becomes a red status and false, not an
// exception in the caller.
bool TfrmRecurringDue::Preview(int AIndex)
{
    if (AIndex < 0 || AIndex >= FItems.size())
        return false;
    try {
        const TRecurringDueItem& item = FItems.at(AIndex);
        const TInvoice invoice = FRecurring->BuildInvoice(item.Template, item.Occurrence);
        if (FViewer)
            FViewer(invoice);
        return true;
    } catch (const Exception& e) {
        SetStatus(e.Message(), true);
        return false;
    }
}

// Asks the question and nothing more; the edit right and the busy state are checked in
// IssueChecked, which also collects the rows again.
void TfrmRecurringDue::IssueClick()
{
    const QList<int> pending = PendingCheckedIndexes();
    if (pending.isEmpty())
        return;
    if (FConfirm(Format(QStringLiteral("Wystawić zaznaczone faktury cykliczne (%d)? Wystawionej faktury nie można zmieniać - błędy "
                                       "poprawia się korektą."),
                        static_cast<int>(pending.size())),
                 QStringLiteral("Faktury cykliczne"), true, QStringLiteral("Wystaw")))
        IssueChecked();
}

// Issues without asking and returns the number of invoices issued, 0 when refused or when nothing
// is ticked. Failed rows do not raise; they are told apart by their result text.
int TfrmRecurringDue::IssueChecked()
{
    if (!FCanEdit || FBusy)
        return 0;
    const QList<int> pending = PendingCheckedIndexes();
    if (pending.isEmpty()) {
        SetStatus(QStringLiteral("Zaznacz faktury do wystawienia."), true);
        return 0;
    }
    TRecurringDueItems items;
    for (int row : pending)
        items.append(FItems.at(row));
    const TRecurringIssueResults results = FRecurring->IssueMany(items, FUserName);
    int issued = 0;
    // Results are matched to rows by position: with pending rows 2 and 5, result 1 belongs to grid
    // row 5. Each row is unticked whether it succeeded or failed, and its text takes it out of the
    // pending rows.
    for (int i = 0; i < pending.size() && i < results.size(); ++i) {
        const TRecurringIssueResult& r = results.at(i);
        if (r.Success)
            ++issued;
        SetRowResult(pending.at(i), r.Success ? r.Message : QStringLiteral("Błąd: ") + r.Message);
        TAppCheckList::SetChecked(FView, pending.at(i), false);
    }
    const int errors = static_cast<int>(results.size()) - issued;
    // Has to come before SendIssued, because the KSeF step appends its own message to the status
    // text set here.
    SetStatus(Format(QStringLiteral("Wystawiono faktury: %d%s."), issued,
                     errors > 0 ? Format(QStringLiteral(", błędy: %d (opis w kolumnie „Wynik”)"), errors) : QString()),
              errors > 0);
    SendIssued(pending, results);
    UpdateSummary();
    UpdateButtons();
    return issued;
}

// Runs after issuing, so the invoices are already stored and a failed e-mail or KSeF send does not
// undo them. The e-mail outcome is added to the row's result, after the issue message.
void TfrmRecurringDue::SendIssued(const QList<int>& ARows, const TRecurringIssueResults& AResults)
{
    QList<int> ksef;
    for (int i = 0; i < ARows.size() && i < AResults.size(); ++i) {
        const TRecurringIssueResult& r = AResults.at(i);
        if (!r.Success)
            continue;
        const TRecurringDueItem& item = FItems.at(ARows.at(i));
        QString text = FResults.value(ARows.at(i));
        if (item.Template.SendEmail) {
            if (FEmail) {
                // Caught for each row, so one failed load or e-mail does not keep the remaining
                // rows from being mailed or sent to KSeF.
                try {
                    QString status;
                    bool isError = false;
                    const TInvoice invoice = FInvoices->Load(r.InvoiceId);
                    // status is filled by the call and is read only when the call returns false,
                    // as the reason shown to the user.
                    text += FEmail->SendWithoutPreview(invoice, status, isError) ? QStringLiteral(" E-mail: wysłano.")
                                                                                  : QStringLiteral(" E-mail: ") + status;
                } catch (const Exception& e) {
                    text += QStringLiteral(" E-mail: ") + e.Message();
                }
            } else
                text += QStringLiteral(" E-mail: wysyłka niedostępna w programie.");
        }
        if (item.Template.SendKsef)
            ksef.append(r.InvoiceId);
        SetRowResult(ARows.at(i), text);
    }
    // KSeF gets the ids in one batch after all rows are done, so the background send starts when
    // no more row texts are to be written here.
    if (!ksef.isEmpty())
        SendToKsef(ksef);
}

// Checks the services, then the send right, then prepares the plan; each refusal is kept in
// FKsefStatus and appended to the status line, so the count of issued invoices stays visible
// beside it.
void TfrmRecurringDue::SendToKsef(const QList<int>& AInvoiceIds)
{
    FKsefStatus.clear();
    const auto appendError = [this] { SetStatus(StatusText() + QLatin1Char(' ') + FKsefStatus, true); };
    if (!FKsefOutbox || !FKsefGateway) {
        FKsefStatus = QStringLiteral("Wysyłka do KSeF niedostępna w tym oknie - wyślij faktury z listy faktur.");
        appendError();
        return;
    }
    if (!FCanSend) {
        FKsefStatus = NoPermissionMessage(TUserPermission::upSend);
        appendError();
        return;
    }
    std::shared_ptr<IKsefInvoiceGateway> gateway;
    TKsefOutboxPlan plan;
    try {
        gateway = FKsefGateway();
        plan = FKsefOutbox->PrepareSend(AInvoiceIds, FKsefEnvironment, FUserName);
    } catch (const Exception& e) {
        FKsefStatus = QStringLiteral("KSeF: ") + e.Message();
        appendError();
        return;
    }
    // An empty plan means that every invoice was skipped; the reasons from the plan are shown
    // instead of starting a send with nothing in it.
    if (plan.Invoices.isEmpty() || !gateway) {
        FKsefStatus = QStringLiteral("KSeF: nic nie wysłano. ") + plan.Skipped.join(QLatin1Char(' '));
        appendError();
        return;
    }
    // The synchronous way finishes before returning and leaves FBusy alone; it blocks the calling
    // thread for the whole send.
    if (!FRunInBackground) {
        const TKsefSendResults results = TInvoiceKsefOutbox::Execute(plan, *gateway, KsefMainThreadReferenceSink(FKsefOutbox, plan, {}));
        ApplyKsefResults(plan, results, *gateway);
        return;
    }
    // Set before the thread starts, so that a second issue or closing the window is refused from
    // this moment on.
    FBusy = true;
    UpdateButtons();
    SetStatus(StatusText() + QStringLiteral(" Trwa wysyłka do KSeF..."), false);
    // Only the network step leaves the main thread; its result comes back through the queue and is
    // applied only while the guard says the window is alive.
    std::shared_ptr<TRecurringDueGuard> guard = FGuard;
    TInvoiceKsefOutbox* outbox = FKsefOutbox;
    QObject* mainObject = QCoreApplication::instance();
    TKsefReferenceSink sink = KsefMainThreadReferenceSink(outbox, plan, [guard] { return guard->Alive; });
    // The plan and the gateway are captured by value, so they live until the queued step has used
    // them. The worker itself reads nothing from the window; "this" is merely carried along for
    // the step on the main thread.
    QThread* thread = QThread::create([this, guard, sink, mainObject, plan, gateway] {
        const TKsefSendResults results = TInvoiceKsefOutbox::Execute(plan, *gateway, sink);
        // Queued to the application object rather than to the window, because the window may be
        // gone when the worker finishes. The guard test and the window's destructor then run on
        // the same thread, so the window cannot disappear between the test and the use.
        QMetaObject::invokeMethod(
            mainObject,
            [this, guard, plan, gateway, results] {
                if (!guard->Alive)
                    return;
                FBusy = false;
                ApplyKsefResults(plan, results, *gateway);
            },
            Qt::QueuedConnection);
    });
    // Nobody keeps the thread pointer, so the thread object deletes itself once it has finished.
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
}

// Common end of the background and the synchronous send, meant for the main thread as it updates
// the window. The gateway is finished before the results are stored, and an exception from either
// step ends up in the status. The background caller clears FBusy first, so that UpdateButtons can
// enable the buttons again.
void TfrmRecurringDue::ApplyKsefResults(const TKsefOutboxPlan& APlan, const TKsefSendResults& AResults, IKsefInvoiceGateway& AGateway)
{
    try {
        AGateway.Finish();
        const TKsefOutboxResult outcome = FKsefOutbox->Apply(APlan, AResults, FUserName);
        FKsefStatus = QStringLiteral("KSeF: ") + outcome.Summary();
        SetStatus(FKsefStatus, outcome.Rejected > 0 || outcome.NotSent > 0 || outcome.NotSaved > 0);
    } catch (const Exception& e) {
        FKsefStatus = QStringLiteral("KSeF: ") + e.Message();
        SetStatus(FKsefStatus, true);
    }
    UpdateButtons();
}

QWidget* TfrmRecurringDue::InitialFocus()
{
    return FView->Table();
}

// Closing is refused during a send. In Execute the window is destroyed as soon as exec returns;
// the guard would then drop the queued result, and its Apply call would not be made.
void TfrmRecurringDue::done(int AResult)
{
    if (FBusy) {
        SetStatus(QStringLiteral("Trwa wysyłka do KSeF - zaczekaj na zakończenie."), true);
        return;
    }
    TAppCodeForm::done(AResult);
}
