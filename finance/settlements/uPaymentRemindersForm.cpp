/*
 * Runs a window with two tabs: the reminders to send for a chosen day and the history of those
 * already handled. LoadList has the service prepare the day's reminders into FReminders, FillRows
 * narrows them by the date filter into FRows, and ShowRow writes one grid row per FRows entry.
 * Ticks are kept in FChecked, parallel to FReminders, so they survive a change of the date filter.
 * SendChecked passes the ticked rows one by one to the service, stores each outcome back in the
 * list and reloads the history. Initialize has to come first, since it creates the service that
 * loading and sending depend on.
 */
#include "finance/settlements/uPaymentRemindersForm.h"

#include "finance/settlements/uPaymentReminderSettingsForm.h"
#include "finance/settlements/uSettlementReport.h"
#include "finance/settlements/uSettlementsForm.h"
#include "invoices/storage/uInvoiceRepository.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/WorkCancel.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/GridView.h"
#include "ui/uAppBackgroundWork.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppGridSearch.h"
#include "ui/uAppListFilters.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <atomic>
#include <cmath>

namespace {

const QString RemindersTitle = QStringLiteral("Przypomnienia o płatnościach");

// Columns by creation number: the check list's tick and number come first.
enum TReminderColumn : int {
    // The values double as grid column positions, so they must follow the order in which the
    // constructor adds the columns: prcCounterparty is 2 because the check list supplies columns 0
    // and 1, and prcState is 12. Moving a column in one place alone puts values under the wrong
    // heading.
    prcCheck, prcNumber, prcCounterparty, prcTaxId, prcEmail, prcStage, prcIssue, prcDue, prcDaysOverdue, prcGross, prcOutstanding,
    prcCurrency, prcState
};

// Positions in the history grid, from prhSentAt = 0 to prhUser = 10, in the order of the
// constructor's column calls for FHistoryView.
enum TReminderHistoryColumn : int {
    prhSentAt, prhStage, prhNumber, prhCounterparty, prhAddress, prhDue, prhOutstanding, prhCurrency, prhResult, prhMessage, prhUser
};

QString RemindersErrorText(const std::exception& AError)
{
    // Exception holds its message as a QString, so it is taken directly; other exceptions offer
    // only the bytes of what(), read here as UTF-8.
    if (const auto* e = dynamic_cast<const Exception*>(&AError))
        return e->Message();
    return QString::fromUtf8(AError.what());
}

// The wait cursor of one send, back to normal also after an error.
class TRemindersWaitCursor {
public:
    // Qt stacks override cursors, so this one set must be matched by exactly one restore in the
    // destructor.
    TRemindersWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TRemindersWaitCursor() { QApplication::restoreOverrideCursor(); }
    // A copy would restore the cursor twice for a single override.
    TRemindersWaitCursor(const TRemindersWaitCursor&) = delete;
    TRemindersWaitCursor& operator=(const TRemindersWaitCursor&) = delete;
};

} // namespace

// Builds the widgets first and connects the handlers afterwards. Nothing is loaded here: there is
// no service yet, so the closing UpdateSummary and UpdateButtons work on empty lists.
TfrmPaymentReminders::TfrmPaymentReminders(QWidget* AOwner) : TAppCodeForm(AOwner, RemindersTitle)
{
    resize(1200, 640);
    TLayoutGroup* top = AddPanel(Body(), TLayoutDirection::Horizontal);
    FDay = AddDate(top, QStringLiteral("Na dzień:"));
    // Created without grids because they do not exist yet; both are added with AddView once they
    // have been built.
    FGridSearch = new TAppGridSearch(this, top, {}, 150);

    TLayoutGroup* buttons = AddPanel(Body(), TLayoutDirection::Flow);
    AddButton(buttons, QStringLiteral("Odśwież"), TAppIcon::aiRefresh, [this] {
        LoadList();
        LoadHistory();
    });
    // CheckAll reports the rows it passed over because of a warning, and the status then tells the
    // user that these can still be ticked by hand.
    FCheckAllButton = AddButton(buttons, QStringLiteral("Zaznacz wszystkie"), TAppIcon::aiOkAll, [this] {
        int skipped = 0;
        const int count = CheckAll(true, skipped);
        if (skipped == 0)
            SetStatus(Format(QStringLiteral("Zaznaczono przypomnienia do wysłania: %d."), count));
        else
            SetStatus(Format(QStringLiteral("Zaznaczono przypomnienia do wysłania: %d. Pominięte - kontrahent z nierozliczoną nadpłatą: %d "
                                            "(można je zaznaczyć ręcznie)."),
                             count, skipped),
                      true);
    });
    AddButton(buttons, QStringLiteral("Odznacz wszystkie"), TAppIcon::aiNo, [this] {
        CheckAll(false);
        SetStatus(QStringLiteral("Odznaczono przypomnienia."));
    });
    FSendButton = AddButton(buttons, QStringLiteral("Wyślij zaznaczone"), TAppIcon::aiMail, [this] { SendChecked(); });
    FSendButton->setToolTip(QStringLiteral("Wysyłka zaznaczonych przypomnień pocztą firmy - po potwierdzeniu, wynik w kolumnie „Stan”"));
    FSendButton->setDefault(true);
    // FocusedRow may be -1 here; DebtLetterRequest rejects that with an exception, which
    // OpenDebtLetter turns into a status message.
    FDebtLetterButton = AddButton(buttons, QStringLiteral("Wezwanie do zapłaty"), TAppIcon::aiWarning, [this] { OpenDebtLetter(FocusedRow()); });
    FDebtLetterButton->setToolTip(
        QStringLiteral("Wezwanie do zapłaty dla dłużnika należności po terminie z fokusem (wszystkie jego należności)"));
    FSettingsButton = AddButton(buttons, QStringLiteral("Ustawienia"), TAppIcon::aiSettings, [this] { EditSettings(); });
    FSettingsButton->setToolTip(QStringLiteral("Włączenie przypomnień, dni przed terminem, etapy po terminie, temat i treść wiadomości"));
    // The editor is an optional callback set from outside. UpdateButtons hides the button while it
    // is empty, but that state is refreshed only when UpdateButtons runs, hence the test at the
    // click.
    FMailButton = AddButton(buttons, QStringLiteral("Poczta..."), TAppIcon::aiServer, [this] {
        if (FMailSettingsEditor)
            FMailSettingsEditor();
    });
    FMailButton->setToolTip(QStringLiteral("Ustawienia poczty firmy (serwer SMTP, adres nadawcy)"));
    FSummary = AddSummaryLabel(buttons);

    FTabs = AddGroup(Body(), QString(), TLayoutDirection::Tabbed);
    Body()->SetItemStretch(FTabs, 1);
    TLayoutGroup* toSend = AddGroup(FTabs, QStringLiteral("Do wysłania"));
    // The order of the two date names matters: FillRows reads DateKind() 1 as the second one, the
    // issue date, and anything else as the due date.
    FDates = new TAppDateRangeFilter(this, TAppDateRangeFilter::AddPanel(toSend), QStringLiteral("Zakres:"), drpAll,
                                     {QStringLiteral("terminu płatności"), QStringLiteral("wystawienia")});
    TLayoutGroup* side = AddPanel(toSend, TLayoutDirection::Horizontal);
    toSend->SetItemStretch(side, 1);
    FView = AddGrid(side, 330);
    // Sets up the tick and number columns, so it has to run before the other columns are added for
    // the TReminderColumn positions to hold.
    TAppCheckList::Configure(FView, QStringLiteral("Numer"));
    AddGridColumn(FView, QStringLiteral("Kontrahent"), TGridValueType::String, 200);
    AddGridColumn(FView, QStringLiteral("NIP"), TGridValueType::String, 95);
    AddGridColumn(FView, QStringLiteral("E-mail"), TGridValueType::String, 160);
    AddGridColumn(FView, QStringLiteral("Etap"), TGridValueType::String, 130);
    AddGridDateColumn(FView, QStringLiteral("Wystawiona"), 80);
    AddGridDateColumn(FView, QStringLiteral("Termin"), 80);
    AddGridColumn(FView, QStringLiteral("Dni po terminie"), TGridValueType::Integer, 70);
    AddGridAmountColumn(FView, QStringLiteral("Brutto"));
    AddGridAmountColumn(FView, QStringLiteral("Pozostało"));
    AddGridColumn(FView, QStringLiteral("Waluta"), TGridValueType::String, 50);
    AddGridColumn(FView, QStringLiteral("Stan"), TGridValueType::String, 220);
    TLayoutGroup* previewGroup = AddGroup(side, QStringLiteral("Podgląd wiadomości"));
    FPreview = AddMemo(previewGroup, QString(), 300);
    FPreview->setReadOnly(true);
    FPreview->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    FPreview->setMinimumWidth(360);
    previewGroup->SetItemStretch(FPreview, 1);
    // The preview keeps its width; the list takes the rest.
    side->SetItemStretch(previewGroup, 0);

    TLayoutGroup* sent = AddGroup(FTabs, QStringLiteral("Wysłane"));
    FHistoryDates = new TAppDateRangeFilter(this, TAppDateRangeFilter::AddPanel(sent), QStringLiteral("Wysłano:"), drpAll);
    FHistoryView = AddGrid(sent, 330);
    sent->SetItemStretch(FHistoryView, 1);
    SetupReadOnlyGrid(FHistoryView);
    AddGridDateTimeColumn(FHistoryView, QStringLiteral("Wysłano"), 120);
    AddGridColumn(FHistoryView, QStringLiteral("Etap"), TGridValueType::String, 130);
    AddGridColumn(FHistoryView, QStringLiteral("Numer"), TGridValueType::String, 120);
    AddGridColumn(FHistoryView, QStringLiteral("Kontrahent"), TGridValueType::String, 200);
    AddGridColumn(FHistoryView, QStringLiteral("Adres"), TGridValueType::String, 170);
    AddGridDateColumn(FHistoryView, QStringLiteral("Termin"), 80);
    AddGridAmountColumn(FHistoryView, QStringLiteral("Pozostało"));
    AddGridColumn(FHistoryView, QStringLiteral("Waluta"), TGridValueType::String, 50);
    AddGridColumn(FHistoryView, QStringLiteral("Wynik"), TGridValueType::String, 70);
    AddGridColumn(FHistoryView, QStringLiteral("Komunikat"), TGridValueType::String, 220);
    AddGridColumn(FHistoryView, QStringLiteral("Użytkownik"), TGridValueType::String, 80);
    FGridSearch->AddView(FView);
    FGridSearch->AddView(FHistoryView);

    AddFooterButton(QStringLiteral("Zamknij"), TAppIcon::aiExit, nullptr, mrCancel);

    // A tick made in the grid is only a request: CheckChanged may turn it down and write the
    // refused state back to the row.
    TAppCheckList::SetOnChange(FView, [this](int ARow, bool AValue) { CheckChanged(ARow, AValue); });
    FView->OnFocusedRecordChanged = [this](TGridTableView*, int, int, bool) {
        UpdatePreview();
        UpdateButtons();
    };
    // Initialize sets the date itself and then loads the list, so FLoading keeps that assignment
    // from causing a second load.
    connect(FDay, &TDateEdit::DateChanged, this, [this](const QDate&) {
        if (!FLoading && FService)
            LoadList();
    });
    // The filter works on reminders already in memory, so no query is run and the ticks stay.
    // FillRows goes first because the preview and the buttons read FRows.
    FDates->OnChange = [this] {
        FillRows();
        UpdateSummary();
        UpdatePreview();
        UpdateButtons();
    };
    // Unlike the list of reminders, the history is filtered by the repository, so a new range
    // needs a new query.
    FHistoryDates->OnChange = [this] { LoadHistory(); };
    // The leading :: is needed because the class has its own Confirm(), which would otherwise be
    // found first.
    FConfirm = [](const QString& AQuestion) { return ::Confirm(AQuestion, RemindersTitle, true, QStringLiteral("Wyślij")); };
    UpdateSummary();
    UpdateButtons();
}

TfrmPaymentReminders::~TfrmPaymentReminders() = default;

QWidget* TfrmPaymentReminders::InitialFocus() { return FView->Table(); }

// Can be called again for another company or day: it replaces the service and reloads both tabs.
// AInvoices is kept as a plain pointer and must outlive its use by the form, while the company is
// copied.
void TfrmPaymentReminders::Initialize(TInvoiceRepository* AInvoices, const TCompany& ACompany, TDateTime ADay)
{
    if (!AInvoices)
        throw EArgumentNilException(QStringLiteral("Przypomnienia o płatnościach wymagają repozytorium faktur."));
    FInvoices = AInvoices;
    FCompany = ACompany;
    // Destroys the old service before the new one is constructed, so the two do not exist at the
    // same time.
    FService.reset();
    FService = std::make_unique<TPaymentReminderService>(AInvoices, ACompany);
    SetTitle(RemindersTitle, Format(QStringLiteral("%s (NIP %s)"), ACompany.ShortName, ACompany.NipText()));
    FLoading = true;
    // The fraction of a TDateTime is the time of day, so floor keeps the date: 45000.75 becomes
    // 45000. Zero or a negative value selects today.
    FDay->SetDate(ToQDate(ADay > 0 ? std::floor(ADay) : Date()));
    FLoading = false;
    LoadList();
    LoadHistory();
}

void TfrmPaymentReminders::SetSettingsCanEdit(bool AValue)
{
    FSettingsCanEdit = AValue;
    UpdateButtons();
}

// Falls back to today when the date editor holds no valid date, so preparing reminders and the
// debt letter both get a usable day.
TDateTime TfrmPaymentReminders::SelectedDay() const
{
    const QDate d = FDay->Date();
    return d.isValid() ? DateTimeFromQDate(d) : Date();
}

// The accessors hand out references, so the form is not told when a caller assigns a new callback
// or user. Copying them before each Prepare and each round of sending lets the service work with
// the current ones.
void TfrmPaymentReminders::PassCollaborators()
{
    if (!FService)
        return;
    FService->CreditorAccount() = FCreditorAccount;
    FService->PdfWriter() = FPdfWriter;
    FService->CurrentUser() = FCurrentUser;
}

// Rebuilds the list from the service and drops every tick. A failure leaves an empty list with the
// error in the status line instead of passing the exception on.
void TfrmPaymentReminders::LoadList()
{
    if (!FService)
        return;
    PassCollaborators();
    FReminders.clear();
    FEnabled = false;
    QString error;
    try {
        // Has to precede LoadSettings and Prepare, which use the stored reminder data.
        FService->CreateSchema();
        const TPaymentReminderSettings settings = FService->Repository()->LoadSettings();
        FEnabled = settings.Enabled;
        FReminders = FService->Prepare(SelectedDay(), settings);
    } catch (const std::exception& e) {
        error = RemindersErrorText(e);
        FReminders.clear();
    }
    // Must match FReminders in size before FillRows runs, because ShowRow reads both lists at the
    // same index.
    FChecked = QList<bool>(FReminders.size(), false);
    FillRows();
    UpdateSummary();
    UpdatePreview();
    UpdateButtons();
    // The error is tested first because FEnabled may already be true when Prepare throws; the
    // summary of an empty list would then hide the failure.
    if (!error.isEmpty())
        SetStatus(error, true);
    else if (FEnabled)
        SetStatus(SummaryText());
    else
        SetStatus(QStringLiteral("Przypomnienia o płatnościach są wyłączone - włącz je przyciskiem „Ustawienia”."), true);
}

// Maps grid rows to reminders. If the second of three reminders falls outside the range, FRows
// becomes {0, 2}, and grid row 1 shows FReminders[2]. Row numbers therefore change meaning with
// each call, while indexes into FReminders do not.
void TfrmPaymentReminders::FillRows()
{
    const TAppDateRange range = FDates->Range();
    const bool byIssue = FDates->DateKind() == 1;
    FRows.clear();
    QStringList numbers;
    for (int i = 0; i < FReminders.size(); ++i) {
        const TPaymentReminderItem& item = FReminders.at(i).Item;
        if (range.Contains(byIssue ? item.IssueDate : item.DueDate)) {
            FRows.append(i);
            numbers << item.Number;
        }
    }
    FView->BeginUpdate();
    // The items are set from the same loop that filled FRows, so item n belongs to FRows[n];
    // ShowRow then adds the remaining cells.
    TAppCheckList::SetItems(FView, numbers);
    for (int row = 0; row < FRows.size(); ++row)
        ShowRow(row);
    FView->EndUpdate();
    // Puts the focus on the first row after a rebuild. The callers refresh the preview and buttons
    // themselves, which also covers an empty list, where no record is focused.
    if (!FRows.isEmpty())
        FView->FocusRecord(0);
}

// Writes one row from the stored data, both when the list is filled and after a message is sent.
// ARow must be a valid position in FRows. The tick comes from FChecked, which is what brings it
// back after filtering.
void TfrmPaymentReminders::ShowRow(int ARow)
{
    const int index = FRows.at(ARow);
    const TPaymentReminder& r = FReminders.at(index);
    TAppCheckList::SetChecked(FView, ARow, FChecked.at(index));
    SetGridValue(FView, ARow, prcCounterparty, r.Item.Counterparty);
    SetGridValue(FView, ARow, prcTaxId, r.Item.TaxId);
    SetGridValue(FView, ARow, prcEmail, r.Email);
    SetGridValue(FView, ARow, prcStage, StageText(r.Stage));
    SetGridDate(FView, ARow, prcIssue, r.Item.IssueDate);
    SetGridDate(FView, ARow, prcDue, r.Item.DueDate);
    SetGridValue(FView, ARow, prcDaysOverdue, r.DaysAfterDue());
    SetGridValue(FView, ARow, prcGross, QVariant::fromValue(r.Item.Gross));
    SetGridValue(FView, ARow, prcOutstanding, QVariant::fromValue(r.Item.Outstanding));
    SetGridValue(FView, ARow, prcCurrency, r.Item.Currency());
    SetGridValue(FView, ARow, prcState, r.StatusText());
}

// Counts over all reminders of the day, not just those within the date filter. With five
// reminders, one sent and one that cannot be sent, the text gives 5 in total, then 1 blocked and 1
// sent; groups of zero are left out.
QString TfrmPaymentReminders::SummaryText() const
{
    int blocked = 0, warned = 0, sent = 0;
    for (const TPaymentReminder& r : FReminders) {
        // The order puts each reminder in at most one group: a sent one counts as sent whatever
        // its warning, and a blocked one is not also counted as warned.
        if (r.Sent)
            ++sent;
        else if (!r.CanSend())
            ++blocked;
        else if (!r.Warning.isEmpty())
            ++warned;
    }
    QString text = Format(QStringLiteral("Przypomnienia na dzień %s: %d"), DateToStr(SelectedDay()), static_cast<int>(FReminders.size()));
    if (blocked > 0)
        text += Format(QStringLiteral(", nie do wysłania (brak adresu e-mail): %d"), blocked);
    if (warned > 0)
        text += Format(QStringLiteral(", z nadpłatą kontrahenta (pomijane przy „Zaznacz wszystkie”): %d"), warned);
    if (sent > 0)
        text += Format(QStringLiteral(", wysłane: %d"), sent);
    return text + QLatin1Char('.');
}

void TfrmPaymentReminders::UpdateSummary()
{
    const QString text = SummaryText();
    FSummary->setText(text);
    FSummary->setToolTip(text);
}

// Clears the text when no row has the focus, so the message of an earlier row does not stay on
// screen.
void TfrmPaymentReminders::UpdatePreview()
{
    const int row = FocusedRow();
    FPreview->setPlainText(row >= 0 ? RowReminder(row).PreviewText() : QString());
}

// Derives the button states from the current rows, ticks, focus and callbacks, so it has to run
// after a change to any of these.
void TfrmPaymentReminders::UpdateButtons()
{
    bool anyChecked = false;
    // Goes through FRows, so a tick outside the date filter does not enable sending; CheckedRows
    // leaves it out in the same way.
    for (const int index : FRows)
        anyChecked = anyChecked || FChecked.value(index);
    FSendButton->setEnabled(anyChecked);
    const int row = FocusedRow();
    // The same condition as in DebtLetterRequest, which throws for a receivable that is not
    // overdue.
    FDebtLetterButton->setEnabled(row >= 0 && RowReminder(row).DaysOverdue > 0);
    FSettingsButton->setEnabled(FSettingsCanEdit);
    SetControlVisible(FMailButton, static_cast<bool>(FMailSettingsEditor));
}

// Translates the row through FRows. The result refers to an element of FReminders, so it must not
// be kept across LoadList, which replaces the list.
const TPaymentReminder& TfrmPaymentReminders::RowReminder(int ARow) const
{
    if (ARow < 0 || ARow >= FRows.size())
        throw ERangeError(Format(QStringLiteral("Wiersz %d poza listą przypomnień."), ARow));
    return FReminders.at(FRows.at(ARow));
}

// Gives -1 for no focus and also for a grid record beyond FRows, since FillRows replaces FRows
// before it rebuilds the grid.
int TfrmPaymentReminders::FocusedRow() const
{
    const int row = FView->FocusedRecordIndex();
    return row >= 0 && row < FRows.size() ? row : -1;
}

bool TfrmPaymentReminders::IsChecked(int ARow) const
{
    return ARow >= 0 && ARow < FRows.size() && FChecked.value(FRows.at(ARow));
}

// Returns the resulting tick, not success: false may mean refused, unticked or out of range. A
// reminder that cannot be sent ends up unticked, and the grid is written too, so a refused click
// disappears from the screen.
bool TfrmPaymentReminders::SetChecked(int ARow, bool AValue)
{
    if (ARow < 0 || ARow >= FRows.size())
        return false;
    const int index = FRows.at(ARow);
    const bool value = AValue && FReminders.at(index).CanSend();
    FChecked[index] = value;
    TAppCheckList::SetChecked(FView, ARow, value);
    UpdateButtons();
    return value;
}

// Compares what the user asked for with what SetChecked allowed. A refusal is explained with the
// reminder's state text; an accepted tick with a warning stays, but the warning is shown.
void TfrmPaymentReminders::CheckChanged(int ARow, bool AValue)
{
    if (ARow < 0 || ARow >= FRows.size())
        return;
    const bool value = SetChecked(ARow, AValue);
    const TPaymentReminder& r = RowReminder(ARow);
    if (AValue && !value)
        SetStatus(Format(QStringLiteral("Przypomnienia %s nie można wysłać: %s"), r.Item.Number, r.StatusText()), true);
    else if (value && !r.Warning.isEmpty())
        SetStatus(Format(QStringLiteral("Uwaga - przypomnienie %s: %s"), r.Item.Number, r.Warning), true);
}

int TfrmPaymentReminders::CheckAll(bool AValue)
{
    int skipped = 0;
    return CheckAll(AValue, skipped);
}

// Works on the records the grid currently shows and leaves the ticks of other rows alone. With two
// sendable rows, one blocked and one unticked row with a warning, ticking returns 2 and sets
// ASkipped to 1; the blocked row is in neither number.
int TfrmPaymentReminders::CheckAll(bool AValue, int& ASkipped)
{
    ASkipped = 0;
    int count = 0;
    const std::vector<int> shown = FView->FilteredRecords();
    FView->BeginUpdate();
    for (const int row : shown) {
        if (row < 0 || row >= FRows.size())
            continue;
        const TPaymentReminder& r = RowReminder(row);
        // Rows with a warning need a deliberate tick by hand. One that already has it keeps it and
        // is counted. The rule applies to ticking only, so unticking clears these rows as well.
        if (AValue && r.CanSend() && !r.Warning.isEmpty()) {
            if (IsChecked(row))
                ++count;
            else
                ++ASkipped;
            continue;
        }
        if (SetChecked(row, AValue))
            ++count;
    }
    FView->EndUpdate();
    UpdateButtons();
    // When unticking, the count has no meaning and 0 is returned.
    return AValue ? count : 0;
}

// Returns row numbers in ascending order. Ticks outside the date filter are left out because FRows
// lacks them, while the grid's own filtering makes no difference here.
QList<int> TfrmPaymentReminders::CheckedRows() const
{
    QList<int> rows;
    for (int row = 0; row < FRows.size(); ++row)
        if (FChecked.value(FRows.at(row)))
            rows << row;
    return rows;
}

// Returns the number of messages sent, and 0 when nothing is ticked, the mail settings are not
// usable or the user declines. All of these checks come before the first message.
int TfrmPaymentReminders::SendChecked()
{
    const QList<int> rows = CheckedRows();
    if (rows.isEmpty() || !FService) {
        SetStatus(QStringLiteral("Zaznacz przypomnienia do wysłania (pole wyboru w pierwszej kolumnie)."), true);
        return 0;
    }
    TMailSettings settings;
    QString error;
    // A supplied function replaces the stored settings altogether; error then stays empty, and
    // only IsConfigured decides.
    if (FMailSettingsFunc)
        settings = FMailSettingsFunc();
    else
        TMailSettingsStore::Load(FParameters, FCompany.Id, settings, error);
    // A load error takes precedence, as it says more than the general hint that mail is not set
    // up. The hint names the button only when that button has an editor behind it.
    if (error.isEmpty() && !settings.IsConfigured())
        error = QStringLiteral("Poczta firmy nie jest ustawiona - ")
                + (FMailSettingsEditor ? QStringLiteral("ustaw ją przyciskiem „Poczta...”.") : QStringLiteral("ustaw ją w ustawieniach poczty programu."));
    if (!error.isEmpty()) {
        SetStatus(error, true);
        return 0;
    }
    int warned = 0;
    for (const int row : rows)
        if (!RowReminder(row).Warning.isEmpty())
            ++warned;
    QString question = Format(QStringLiteral("Wysłać zaznaczone przypomnienia (%d) z adresu %s? Każdy kontrahent dostanie wiadomość pokazaną w "
                                             "podglądzie."),
                              static_cast<int>(rows.size()), settings.FromAddress);
    if (warned > 0)
        question += QStringLiteral("\n\n")
                    + Format(QStringLiteral("Uwaga: w tym przypomnienia kontrahentów z nierozliczoną nadpłatą: %d (ostrzeżenie w kolumnie „Stan”)."), warned);
    // An empty FConfirm counts as a refusal, so no mail goes out without a question that was
    // answered.
    if (!FConfirm || !FConfirm(question))
        return 0;

    PassCollaborators();
    bool stop = false;
    const TPaymentRemindersMailRunner runner = FMailRunner;
    // The service calls this for handing over a message. A replacement runner gets the stop flag
    // directly; otherwise the message goes out as background work that can be interrupted.
    FService->MailRunner() = [&stop, runner](const std::function<void()>& ASend) {
        if (runner) {
            runner(ASend, stop);
            return;
        }
        // Atomic because the work sets it while running in the background and this function reads
        // it afterwards.
        std::atomic<bool> cancelled{false};
        // Reads the cancel request in a destructor, inside the work itself, so it is recorded also
        // when ASend leaves with an exception. A flag that is already true stays true.
        struct TCancelSeen {
            std::atomic<bool>& Flag;
            ~TCancelSeen() { Flag = Flag || WorkCancelRequested(); }
        };
        try {
            TAppBackgroundWork::Run(
                RemindersTitle,
                [&cancelled, &ASend](const TAppWorkProgress&) {
                    const TCancelSeen seen{cancelled};
                    ASend();
                },
                QStringLiteral("Wysyłanie przypomnienia…"), QString(), true);
        } catch (...) {
            // The request to stop must be noted before the error travels on, otherwise the loop
            // would continue with the next reminder.
            stop = stop || cancelled;
            throw;
        }
        stop = stop || cancelled;
    };
    int sent = 0;
    int attempted = 0;
    QStringList failures;
    {
        const TRemindersWaitCursor wait;
        for (const int row : rows) {
            // Tested between messages, so a stop lets the current one finish and leaves the
            // remaining rows untouched and ticked.
            if (stop)
                break;
            const int index = FRows.at(row);
            // Send gets a separate copy, and that copy, with the outcome recorded in it, then
            // replaces the list entry after success and failure alike.
            TPaymentReminder reminder = FReminders.at(index);
            const bool ok = FService->Send(reminder, settings);
            ++attempted;
            FReminders[index] = reminder;
            // A failed reminder loses its tick too, so what remains ticked after a stop is exactly
            // what was not attempted.
            FChecked[index] = false;
            if (ok)
                ++sent;
            else
                failures << reminder.Item.Number;
            ShowRow(row);
        }
    }
    // The runner refers to the local stop, so the service must not keep it once this function
    // returns.
    FService->MailRunner() = nullptr;
    UpdateSummary();
    UpdatePreview();
    UpdateButtons();
    // LoadHistory can write its own status on failure; the result of the sending is set after it.
    LoadHistory();
    // For five ticked rows stopped after three attempts, one of them failed, the text says 2 of 5,
    // names the failed number and reports 2 still ticked.
    QString status = Format(QStringLiteral("Wysłano przypomnienia: %d z %d."), sent, static_cast<int>(rows.size()));
    if (!failures.isEmpty())
        status += QStringLiteral(" Nie wysłano: ") + failures.join(QStringLiteral(", ")) + QStringLiteral(" - powód w kolumnie „Stan”.");
    if (attempted < rows.size())
        status += Format(QStringLiteral(" Wysyłkę przerwano - niewysłane (%d) pozostały zaznaczone."), static_cast<int>(rows.size()) - attempted);
    SetStatus(status, !failures.isEmpty() || attempted < rows.size());
    return sent;
}

// Collects everything the debt letter needs for the debtor in the given row, with all of that
// debtor's invoices and not just the focused one. Throws for a row outside the list or a
// receivable that is not overdue; OpenDebtLetter catches both.
TDebtLetterRequest TfrmPaymentReminders::DebtLetterRequest(int ARow)
{
    if (ARow < 0 || ARow >= FRows.size())
        throw EArgumentOutOfRange(QStringLiteral("Wybierz należność na liście."));
    const TPaymentReminder& r = RowReminder(ARow);
    if (r.DaysOverdue <= 0)
        throw EArgumentException(QStringLiteral("Wezwanie do zapłaty dotyczy należności po terminie - wybierz przypomnienie po terminie."));
    // Restates the reminder as a settlement item, the form in which the TfrmSettlements lookups
    // take the receivable they start from.
    TSettlementItem focused;
    focused.Side = TSettlementSide::ssReceivable;
    focused.DocumentId = r.Item.InvoiceId;
    focused.Number = r.Item.Number;
    focused.Counterparty = r.Item.Counterparty;
    focused.TaxId = r.Item.TaxId;
    focused.IssueDate = r.Item.IssueDate;
    focused.DueDate = r.Item.DueDate;
    focused.Gross = r.Item.Gross;
    focused.Outstanding = r.Item.Outstanding;
    focused.CurrencyCode = r.Item.Currency();
    focused.BookSettlementId = r.Item.SettlementId;

    TDebtLetterRequest q;
    q.Kind = TDebtLetterKind::dlkPaymentDemand;
    q.Creditor.Name = FCompany.Name.trimmed().isEmpty() ? FCompany.ShortName : FCompany.Name;
    q.Creditor.TaxId = FCompany.NipText();
    q.Creditor.AddressLine1 = FCompany.AddressLine1;
    q.Creditor.AddressLine2 = FCompany.AddressLine2;
    q.Place = TfrmDebtLetter::PlaceFromAddress(FCompany.AddressLine2);
    if (FCreditorAccount)
        q.CreditorAccount = FCreditorAccount(QStringLiteral("PLN"));
    q.Debtor.Name = r.Item.Counterparty;
    q.Debtor.TaxId = r.Item.TaxId;
    q.Debtor.ContractorId = r.Item.ContractorId;
    TInvoice invoice;
    // The debtor's address comes from the buyer on the stored invoice. The conditions run in this
    // order because FindById fills the invoice that HasParty examines. Without an invoice id or a
    // buyer, the address lines stay empty.
    if (r.Item.InvoiceId > 0 && FInvoices->FindById(r.Item.InvoiceId, invoice) && invoice.HasParty(TInvoicePartyKind::ipkBuyer)) {
        const TInvoiceParty buyer = invoice.Party(TInvoicePartyKind::ipkBuyer);
        q.Debtor.AddressLine1 = buyer.Address.Line1;
        q.Debtor.AddressLine2 = buyer.Address.Line2;
        // The contractor id from the reminder has priority; the one on the invoice only fills a
        // gap.
        if (q.Debtor.ContractorId == 0)
            q.Debtor.ContractorId = buyer.ContractorId;
    }
    const TDateTime day = SelectedDay();
    // One source and one day serve both lookups, so invoices and surpluses are taken from the same
    // state of the settlements.
    const std::shared_ptr<ISettlementSource> source = ActiveSettlementSource(&FInvoices->Connection(), FCompany.Id, day);
    q.Invoices = TfrmSettlements::DebtorInvoicesFor(FInvoices, source, FCompany.Id, day, FDebtLetters, focused);
    q.Surpluses = TfrmSettlements::DebtorSurplusesFor(&FInvoices->Connection(), source, FCompany.Id, day, focused);
    q.DocumentDate = day;
    q.Rates = FInterestRates;
    q.EurRate = FEurRate;
    q.Register = FDebtLetters;
    q.CurrentUser = FCurrentUser;
    return q;
}

// True means the letter was opened or handed to the viewer; it says nothing about what the user
// did there. Errors end in the status line and give false.
bool TfrmPaymentReminders::OpenDebtLetter(int ARow)
{
    try {
        const TDebtLetterRequest request = DebtLetterRequest(ARow);
        if (FDebtLetterViewer)
            FDebtLetterViewer(request);
        else
            TfrmDebtLetter::Execute(request);
        return true;
    } catch (const std::exception& e) {
        SetStatus(RemindersErrorText(e), true);
        return false;
    }
}

// Checks the permission again although the button is disabled without it, because the method is
// public.
bool TfrmPaymentReminders::EditSettings()
{
    if (!FSettingsCanEdit || !FService) {
        SetStatus(QStringLiteral("Brak prawa zmiany ustawień przypomnień o płatnościach."), true);
        return false;
    }
    bool saved = false;
    try {
        // A supplied editor replaces the standard dialog, which is also told whether a PDF writer
        // is available.
        saved = FSettingsEditor ? FSettingsEditor()
                                : TfrmPaymentReminderSettings::Execute(FService->Repository(), FCurrentUser, static_cast<bool>(FPdfWriter));
    } catch (const std::exception& e) {
        SetStatus(RemindersErrorText(e), true);
        return false;
    }
    // The settings take part in preparing the list, so it is rebuilt after a save, and the ticks
    // are lost with it.
    if (saved)
        LoadList();
    return saved;
}

// Without a service or after an error, the history is empty and the grid is cleared to match, so
// no rows from an earlier load remain.
void TfrmPaymentReminders::LoadHistory()
{
    FHistory.clear();
    if (FService) {
        try {
            FService->CreateSchema();
            const TAppDateRange range = FHistoryDates->Range();
            FHistory = FService->Repository()->History(range.DateFrom, range.DateTo);
        } catch (const std::exception& e) {
            FHistory.clear();
            SetStatus(RemindersErrorText(e), true);
        }
    }
    FHistoryView->BeginUpdate();
    SetGridRowCount(FHistoryView, static_cast<int>(FHistory.size()));
    for (int i = 0; i < FHistory.size(); ++i) {
        const TPaymentReminderSent& e = FHistory.at(i);
        SetGridValue(FHistoryView, i, prhSentAt, ToQDateTime(e.SentAt));
        SetGridValue(FHistoryView, i, prhStage, StageText(e.Stage));
        SetGridValue(FHistoryView, i, prhNumber, e.Number);
        SetGridValue(FHistoryView, i, prhCounterparty, e.Counterparty);
        SetGridValue(FHistoryView, i, prhAddress, e.Address);
        SetGridDate(FHistoryView, i, prhDue, e.DueDate);
        SetGridValue(FHistoryView, i, prhOutstanding, QVariant::fromValue(e.Outstanding));
        SetGridValue(FHistoryView, i, prhCurrency, e.CurrencyCode);
        SetGridValue(FHistoryView, i, prhResult, e.ResultLabel());
        SetGridValue(FHistoryView, i, prhMessage, e.Message);
        SetGridValue(FHistoryView, i, prhUser, e.UserName);
    }
    FHistoryView->EndUpdate();
}
