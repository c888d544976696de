/*
 * Edits one recurring-invoice template on three tabs: its schedule and options, the names of its
 * invoice lines, and the history of its issues. FTemplate is the working copy: FillControls puts
 * it into the controls, ApplyControls reads them back, and a change to a schedule field goes
 * through FieldChanged, which then redraws the line list and the schedule text. FSource is the
 * invoice being copied and supplies the rows of the line list. FLoading is raised while the code
 * itself sets controls, so that their handlers do nothing. Edits stay in memory until Save hands a
 * copy of the template to the repository.
 */
#include "invoices/windows/ufrmRecurringTemplate.h"

#include "invoices/windows/uInvoiceFormFooter.h"
#include "platform/rtl/Format.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/FilterComboBox.h"
#include "platform/widgets/NumberEdit.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppListFilters.h"
#include "ui/uAppTheme.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <cmath>

namespace {

// Column positions of the line grid, in the order the constructor adds them. A new column has to
// take the same place in both.
enum { rlcIndex, rlcLineNo, rlcTemplateName, rlcNearestName };
// The same rule for the history grid: the order here must follow the columns added in the
// constructor.
enum { rhcId, rhcFrom, rhcTo, rhcDate, rhcInvoice, rhcState, rhcGross, rhcCurrency, rhcIssuedBy };

// Date 0 stands for "no date" in this form and gives empty text instead of a formatted day zero.
QString RecurringShortDate(TDateTime ADate)
{
    return ADate == 0 ? QString() : DateToStr(DateOf(ADate));
}

// An empty or invalid edit gives 0; SetEditDay does the reverse, so "no date" survives the way to
// the control and back.
TDateTime DayOfEdit(const TDateEdit* AEdit)
{
    const QDate d = AEdit->Date();
    return d.isValid() ? DateTimeFromQDate(d) : TDateTime(0);
}

void SetEditDay(TDateEdit* AEdit, TDateTime ADate)
{
    AEdit->SetDate(ADate == 0 ? QDate() : ToQDate(ADate));
}

// Rounds to the nearest whole number, halves away from zero: 2.5 gives 3. A plain cast would cut
// 2.9 down to 2.
int RoundedValue(const TNumberEdit* AEdit)
{
    return static_cast<int>(std::lround(AEdit->AsDouble()));
}

// QDate::addMonths falls back to the last day of a shorter month, so 29 February 2028 gives 28
// February 2029.
TDateTime PlusTwelveMonths(TDateTime ADate)
{
    return DateTimeFromQDate(ToQDate(ADate).addMonths(12));
}

} // namespace

QString SourceItemText(const TInvoiceListItem& AItem)
{
    return Format(QStringLiteral("%s - %s (%s %s, %s)"), AItem.Number, AItem.BuyerName, FormatCurr(QStringLiteral("#,##0.00"), AItem.AmountDue),
                  AItem.CurrencyCode, RecurringShortDate(AItem.IssueDate));
}

// Works in a fixed order: load the data, build the controls, fill them, and connect the handlers
// last. AToday is cut to the whole day, because the issue dates are later compared with it by day.
TfrmRecurringTemplate::TfrmRecurringTemplate(QWidget* AOwner, TRecurringInvoiceRepository* ARepository, const TRecurringTemplate& ATemplate,
                                             bool ACanEdit, const QString& AUserName, TDateTime AToday)
    : TAppCodeForm(AOwner, QStringLiteral("Faktura cykliczna"),
                   ATemplate.Id != 0 ? ATemplate.Name : QStringLiteral("Nowy szablon")),
      FRepository(ARepository), FTemplate(ATemplate), FCanEdit(ACanEdit), FUserName(AUserName), FToday(DateOf(AToday))
{
    // FRepository is dereferenced a few lines below, so a null one is refused before any control
    // is built.
    if (!ARepository)
        throw EArgumentNilException(QStringLiteral("Okno szablonu wymaga repozytorium faktur cyklicznych."));
    // A template without a last date gets the EndlessDate value, the same one ApplyControls stores
    // when "Bez końca" is ticked.
    if (FTemplate.LastDate == 0)
        FTemplate.LastDate = TRecurringSchedule::EndlessDate();
    // The position in FSources is also the position in FSourceCombo; SelectSource and FillControls
    // rely on that.
    FSources = FRepository->SourceInvoices();
    // Id 0 means a template not stored yet, which has no history to read.
    if (FTemplate.Id != 0)
        FHistory = FRepository->History(FTemplate.Id);

    resize(780, height());
    TLayoutGroup* tabs = AddGroup(Body(), QString(), TLayoutDirection::Tabbed);
    Body()->SetItemStretch(tabs, 1);
    TLayoutGroup* main = AddGroup(tabs, QStringLiteral("Szablon"));
    TLayoutGroup* linesTab = AddGroup(tabs, QStringLiteral("Pozycje"));
    TLayoutGroup* historyTab = AddGroup(tabs, QStringLiteral("Historia"));

    TLayoutGroup* row = AddPanel(main, TLayoutDirection::Horizontal);
    FName = AddText(row, QStringLiteral("Nazwa szablonu"), 100, 320);
    FActive = AddCheck(row, QStringLiteral("Aktywny"));
    FActive->setToolTip(QStringLiteral("Wstrzymany szablon nie pojawia się na liście „Do wystawienia”"));
    FSourceCombo = AddSearchCombo(main, QStringLiteral("Faktura wzorcowa"), {}, 520);
    FSourceCombo->setToolTip(QStringLiteral("Wystawiona faktura VAT (także uproszczona) - każda faktura cykliczna to jej kopia z nowymi "
                                            "datami (jak „Kopiuj”)"));
    row = AddPanel(main, TLayoutDirection::Horizontal);
    QStringList cycles;
    // The order must match the values of TRecurringCycle, since FillControls and ApplyControls
    // cast between the combo index and the enum.
    for (TRecurringCycle c : {TRecurringCycle::rcMonth, TRecurringCycle::rcQuarter, TRecurringCycle::rcYear, TRecurringCycle::rcMonths})
        cycles << RecurringCycleText(c);
    FCycle = AddCombo(row, QStringLiteral("Cykl"), cycles, 140);
    FMonths = AddNumber(row, QStringLiteral("Co ile miesięcy"), 0, 60);
    FIssueDay = AddNumber(row, QStringLiteral("Dzień wystawienia"), 0, 60);
    FIssueDay->setToolTip(QStringLiteral("Dzień miesiąca (31 - ostatni dzień miesiąca)"));
    FPaymentDays = AddNumber(row, QStringLiteral("Termin płatności (dni)"), 0, 60);
    row = AddPanel(main, TLayoutDirection::Horizontal);
    // Here too the index is cast to the enum, so these texts must follow the order of
    // TRecurringPeriodMode.
    FPeriodMode = AddCombo(row, QStringLiteral("Okres faktury"),
                           {QStringLiteral("bieżący okres (z góry)"), QStringLiteral("poprzedni okres (z dołu)")}, 190);
    FPeriodMode->setToolTip(QStringLiteral("Bieżący (z góry) - okres, w którym wypada data wystawienia; poprzedni (z dołu) - okres przed "
                                           "nim (np. usługi za październik fakturowane w listopadzie)"));
    // The order of these texts must follow TRecurringSaleDate for the same reason.
    FSaleDate = AddCombo(row, QStringLiteral("Data sprzedaży"), {QStringLiteral("ostatni dzień okresu"), QStringLiteral("data wystawienia")},
                         170);
    FSaleDate->setToolTip(QStringLiteral("Usługi rozliczane okresowo - wykonane z upływem okresu (art. 19a ust. 3 ustawy o VAT): ostatni "
                                         "dzień okresu"));
    row = AddPanel(main, TLayoutDirection::Horizontal);
    FFirstDate = AddDate(row, QStringLiteral("Pierwsze wystawienie"));
    FLastDate = AddDate(row, QStringLiteral("Ostatnie wystawienie"));
    FNoEnd = AddCheck(row, QStringLiteral("Bez końca"));
    row = AddPanel(main, TLayoutDirection::Horizontal);
    FSendKsef = AddCheck(row, QStringLiteral("Po wystawieniu wyślij do KSeF"));
    FSendEmail = AddCheck(row, QStringLiteral("Po wystawieniu wyślij e-mailem do kontrahenta"));
    FSendEmail->setToolTip(QStringLiteral("Tylko faktury, które nie trafiają do nabywcy przez KSeF (konsument, nabywca zagraniczny, faktura "
                                          "spoza KSeF) - adres z faktury albo kartoteki"));
    FNotes = AddText(main, QStringLiteral("Uwagi"), 500);
    // RefreshSchedule writes here: either the message from Validate or the coming issue dates.
    FSchedule = AddLabel(main, QString(), true);
    FSchedule->setWordWrap(true);

    FLinesView = AddGrid(linesTab, 150);
    SetupReadOnlyGrid(FLinesView);
    AddGridColumn(FLinesView, QStringLiteral("Indeks"), TGridValueType::Integer, 0, true);
    AddGridColumn(FLinesView, QStringLiteral("Lp."), TGridValueType::Integer, 40);
    AddGridColumn(FLinesView, QStringLiteral("Nazwa w szablonie"), TGridValueType::String, 330);
    AddGridColumn(FLinesView, QStringLiteral("Na najbliższej fakturze"), TGridValueType::String, 330);
    row = AddPanel(linesTab, TLayoutDirection::Horizontal);
    FLineName = AddText(row, QStringLiteral("Nazwa pozycji"), 512, 470);
    FLineName->setToolTip(QStringLiteral("Znaczniki: {okres} (np. „listopad 2026”, „IV kwartał 2026”), {miesiac}, {rok}, {kwartal}, {od}, "
                                         "{do} (daty okresu)"));
    FLineButton = AddButton(row, QStringLiteral("Zmień nazwę"), TAppIcon::aiEdit, [this] { RenameLineClick(); });
    QLabel* markers = AddLabel(linesTab,
                               QStringLiteral("Znaczniki w nazwie: {okres} - np. „listopad 2026”, {miesiac}, {rok}, {kwartal}, {od} i {do} - "
                                              "daty okresu."),
                               true);
    markers->setWordWrap(true);

    TLayoutGroup* historyFilter = TAppDateRangeFilter::AddPanel(historyTab);
    FHistoryDates = new TAppDateRangeFilter(this, historyFilter, QStringLiteral("Data wystawienia:"), drpAll, {}, FToday);
    FHistoryView = AddGrid(historyTab, 150);
    SetupReadOnlyGrid(FHistoryView);
    AddGridColumn(FHistoryView, QStringLiteral("Id"), TGridValueType::Integer, 0, true);
    AddGridDateColumn(FHistoryView, QStringLiteral("Okres od"), 90);
    AddGridDateColumn(FHistoryView, QStringLiteral("Okres do"), 90);
    AddGridDateColumn(FHistoryView, QStringLiteral("Data wystawienia"), 115);
    AddGridColumn(FHistoryView, QStringLiteral("Faktura"), TGridValueType::String, 130);
    AddGridColumn(FHistoryView, QStringLiteral("Stan"), TGridValueType::String, 90);
    AddGridAmountColumn(FHistoryView, QStringLiteral("Brutto"), 100);
    AddGridColumn(FHistoryView, QStringLiteral("Waluta"), TGridValueType::String, 50);
    AddGridColumn(FHistoryView, QStringLiteral("Wystawił"), TGridValueType::String, 100);

    const TEditFooterButtons footer = AddEditFooter(this, FCanEdit, [this] { return Save(); });
    FSaveButton = footer.Save;
    FCloseButton = footer.Close;

    // A source that cannot be found does not stop the window from opening: FSource is reset to a
    // blank invoice, whatever FindById left in it.
    if (FTemplate.SourceInvoiceId != 0 && !FRepository->Invoices().FindById(FTemplate.SourceInvoiceId, FSource))
        FSource = TInvoice();
    FillControls();

    // Connected after FillControls, so the first fill runs no handlers. FActive, the two sending
    // options and the notes have no handler: ApplyControls picks them up at the next field change
    // or at Save.
    for (QLineEdit* edit : {static_cast<QLineEdit*>(FName), static_cast<QLineEdit*>(FMonths), static_cast<QLineEdit*>(FIssueDay),
                            static_cast<QLineEdit*>(FPaymentDays)})
        connect(edit, &QLineEdit::textChanged, this, [this] { FieldChanged(false); });
    // The cycle passes true because it is the one field that makes FieldChanged rewrite another
    // control, FMonths.
    connect(FCycle, &QComboBox::currentIndexChanged, this, [this] { FieldChanged(true); });
    for (QComboBox* combo : {static_cast<QComboBox*>(FPeriodMode), static_cast<QComboBox*>(FSaleDate)})
        connect(combo, &QComboBox::currentIndexChanged, this, [this] { FieldChanged(false); });
    for (TDateEdit* edit : {FFirstDate, FLastDate})
        connect(edit, &TDateEdit::DateChanged, this, [this] { FieldChanged(false); });
    connect(FNoEnd, &QCheckBox::toggled, this, [this] { NoEndChanged(); });
    connect(FSourceCombo, &QComboBox::currentIndexChanged, this, [this] { SourceChanged(); });
    FLinesView->OnFocusedRecordChanged = [this](TGridTableView*, int, int, bool) { LineFocusChanged(); };
    FHistoryDates->OnChange = [this] { LoadHistory(); };
}

// Runs the window modally and returns true when it was accepted. ASavedId is written in both
// cases, so the caller should go by the result first.
bool TfrmRecurringTemplate::Execute(TRecurringInvoiceRepository* ARepository, const TRecurringTemplate& ATemplate, bool ACanEdit,
                                    const QString& AUserName, TDateTime AToday, int& ASavedId)
{
    EnsureAppTheme();
    TfrmRecurringTemplate form(nullptr, ARepository, ATemplate, ACanEdit, AUserName, AToday);
    const bool saved = form.exec() == QDialog::Accepted;
    ASavedId = form.SavedId();
    return saved;
}

// Builds a proposed template from an issued invoice without storing it. An invoice that
// SourceProblem rejects raises ERecurringInvoiceError with that text, before the invoice is
// loaded.
TRecurringTemplate TfrmRecurringTemplate::FromInvoice(TRecurringInvoiceRepository* ARepository, int AInvoiceId)
{
    if (!ARepository)
        throw EArgumentNilException(QStringLiteral("Okno szablonu wymaga repozytorium faktur cyklicznych."));
    const QString problem = ARepository->SourceProblem(AInvoiceId);
    if (!problem.isEmpty())
        throw ERecurringInvoiceError(problem);
    return TRecurringSchedule::ProposeFromInvoice(ARepository->Invoices().Load(AInvoiceId));
}

QWidget* TfrmRecurringTemplate::InitialFocus()
{
    // Without the edit right the name field is disabled and cannot take the focus, so no control
    // is named.
    return FCanEdit ? FName : nullptr;
}

// Builds the combo texts in the order of FSources. FSource must be loaded before the call, because
// it may have to be added to the list.
void TfrmRecurringTemplate::FillSources()
{
    QStringList texts;
    for (const TInvoiceListItem& item : FSources)
        texts << SourceItemText(item);
    if (FSource.Id != 0) {
        bool listed = false;
        for (const TInvoiceListItem& item : FSources)
            listed = listed || item.Id == FSource.Id;
        if (!listed) {
            // A source that can no longer be chosen (cancelled, for example) still shows what it is.
            TInvoiceListItem item;
            item.Id = FSource.Id;
            item.Kind = FSource.Kind;
            item.State = FSource.State;
            item.Number = FSource.Number + QStringLiteral(" (") + InvoiceStateName(FSource.State).toLower() + QStringLiteral(")");
            item.IssueDate = FSource.IssueDate;
            item.BuyerName = FSource.HasParty(TInvoicePartyKind::ipkBuyer) ? FSource.Party(TInvoicePartyKind::ipkBuyer).Name : QString();
            item.AmountDue = FSource.AmountDue;
            item.CurrencyCode = FSource.CurrencyCode;
            // Added to FSources as well as to the texts, to keep the two in step. On a later call
            // the entry is found as listed and is not added twice.
            FSources.append(item);
            texts << SourceItemText(item);
        }
    }
    FSourceCombo->clear();
    FSourceCombo->addItems(texts);
}

void TfrmRecurringTemplate::FillControls()
{
    // Setting the controls below would otherwise call FieldChanged, which would read half-filled
    // controls back into FTemplate.
    FLoading = true;
    FillSources();
    FName->setText(FTemplate.Name);
    FActive->setChecked(FTemplate.Active);
    int sourceIndex = -1;
    // The test against 0 keeps a new template, which has no source yet, from matching an entry by
    // accident.
    for (int i = 0; i < FSources.size(); ++i)
        if (FSources[i].Id == FTemplate.SourceInvoiceId && FTemplate.SourceInvoiceId != 0)
            sourceIndex = i;
    // Set even when it is -1: a QComboBox can select its first item by itself when items are
    // added, which would show a source the template does not have.
    FSourceCombo->setCurrentIndex(sourceIndex);
    FCycle->setCurrentIndex(static_cast<int>(FTemplate.Cycle));
    // Shows the length that follows from the cycle, not the stored Months, so the number agrees
    // with the chosen cycle.
    FMonths->SetValue(TRecurringSchedule::CycleMonths(FTemplate));
    FIssueDay->SetValue(FTemplate.IssueDay);
    FPaymentDays->SetValue(FTemplate.PaymentDays);
    FPeriodMode->setCurrentIndex(static_cast<int>(FTemplate.PeriodMode));
    FSaleDate->setCurrentIndex(static_cast<int>(FTemplate.SaleDate));
    SetEditDay(FFirstDate, FTemplate.FirstDate);
    // For an endless template the date edit stays empty instead of showing the technical
    // EndlessDate; the tick carries the meaning.
    const bool hasEnd = TRecurringSchedule::HasEnd(FTemplate);
    FNoEnd->setChecked(!hasEnd);
    SetEditDay(FLastDate, hasEnd ? FTemplate.LastDate : 0);
    FSendKsef->setChecked(FTemplate.SendKsef);
    FSendEmail->setChecked(FTemplate.SendEmail);
    FNotes->setText(FTemplate.Notes);
    FLoading = false;

    // FMonths and FLastDate are left out because they also depend on other fields;
    // UpdateEditability sets them.
    for (QWidget* w : std::initializer_list<QWidget*>{FName, FActive, FSourceCombo, FCycle, FIssueDay, FPaymentDays, FPeriodMode, FSaleDate,
                                                      FFirstDate, FNoEnd, FSendKsef, FSendEmail, FNotes, FLineName, FLineButton, FSaveButton})
        SetControlEnabled(w, FCanEdit);
    UpdateEditability();
    // The handlers were silent during the fill, so the lists and the schedule text are brought up
    // to date here.
    LoadLines();
    RefreshSchedule();
    LoadHistory();
}

void TfrmRecurringTemplate::UpdateEditability()
{
    // The number of months can be typed for the rcMonths cycle alone; for the others it follows
    // from the cycle.
    SetControlEnabled(FMonths, FCanEdit && FCycle->currentIndex() == static_cast<int>(TRecurringCycle::rcMonths));
    SetControlEnabled(FLastDate, FCanEdit && !FNoEnd->isChecked());
}

// Reads the controls into FTemplate without checking them. SourceInvoiceId and LineNames have no
// plain control and are left alone: SelectSource and SetLineName write them.
void TfrmRecurringTemplate::ApplyControls()
{
    FTemplate.Name = FName->text().trimmed();
    FTemplate.Active = FActive->isChecked();
    // Index -1 means nothing is selected; the former value is then kept, as -1 must not be cast to
    // the enum.
    if (FCycle->currentIndex() >= 0)
        FTemplate.Cycle = static_cast<TRecurringCycle>(FCycle->currentIndex());
    if (FPeriodMode->currentIndex() >= 0)
        FTemplate.PeriodMode = static_cast<TRecurringPeriodMode>(FPeriodMode->currentIndex());
    if (FSaleDate->currentIndex() >= 0)
        FTemplate.SaleDate = static_cast<TRecurringSaleDate>(FSaleDate->currentIndex());
    FTemplate.Months = RoundedValue(FMonths);
    // Needs Cycle to be set already. For a fixed cycle the number in the edit may still belong to
    // the former choice, so it is replaced by the cycle's own length.
    if (FTemplate.Cycle != TRecurringCycle::rcMonths)
        FTemplate.Months = TRecurringSchedule::CycleMonths(FTemplate);
    FTemplate.IssueDay = RoundedValue(FIssueDay);
    FTemplate.PaymentDays = RoundedValue(FPaymentDays);
    FTemplate.FirstDate = DayOfEdit(FFirstDate);
    FTemplate.LastDate = FNoEnd->isChecked() ? TRecurringSchedule::EndlessDate() : DayOfEdit(FLastDate);
    FTemplate.SendKsef = FSendKsef->isChecked();
    FTemplate.SendEmail = FSendEmail->isChecked();
    FTemplate.Notes = FNotes->text().trimmed();
}

void TfrmRecurringTemplate::FieldChanged(bool AFromCycle)
{
    if (FLoading)
        return;
    // Comes first, because the steps below work from FTemplate and not from the controls.
    ApplyControls();
    UpdateEditability();
    // A fixed cycle shows its length in FMonths, with FLoading raised so that the new text does
    // not call this method again. On a switch to rcMonths the number already shown stays as the
    // starting value.
    if (AFromCycle && FTemplate.Cycle != TRecurringCycle::rcMonths) {
        FLoading = true;
        FMonths->SetValue(TRecurringSchedule::CycleMonths(FTemplate));
        FLoading = false;
    }
    LoadLines();
    RefreshSchedule();
}

void TfrmRecurringTemplate::NoEndChanged()
{
    if (FLoading)
        return;
    UpdateEditability();
    // Unticking "Bez końca" with no last date proposes one a year after the first issue, or after
    // today if that is empty too: 10 November 2026 gives 10 November 2027. A date entered earlier
    // is kept, since ticking the box does not clear it.
    if (!FNoEnd->isChecked() && !FLastDate->Date().isValid()) {
        const TDateTime first = DayOfEdit(FFirstDate);
        // Holds back the DateChanged handler, so that the refresh runs once, in the call below.
        FLoading = true;
        SetEditDay(FLastDate, PlusTwelveMonths(first != 0 ? first : FToday));
        FLoading = false;
    }
    FieldChanged(false);
}

void TfrmRecurringTemplate::SourceChanged()
{
    if (FLoading)
        return;
    SelectSource(FSourceCombo->currentIndex());
}

// Makes the invoice at AIndex the template's source and takes its line names. Returns false, with
// the reason in the status line, when the repository rejects the invoice or loading fails; without
// the edit right or with an index out of range it returns false silently.
bool TfrmRecurringTemplate::SelectSource(int AIndex)
{
    if (!FCanEdit || AIndex < 0 || AIndex >= FSources.size())
        return false;
    const TInvoiceListItem item = FSources[AIndex];
    try {
        const QString problem = FRepository->SourceProblem(item.Id);
        if (!problem.isEmpty()) {
            SetStatus(problem, true);
            return false;
        }
        // Brings FTemplate.Name up to date before the test for an empty name, so that a name the
        // user has typed is not replaced by the proposed one.
        ApplyControls();
        const TInvoice invoice = FRepository->Invoices().Load(item.Id);
        // Loading and proposing come before the first assignment, so an exception from either
        // leaves the former source and line names in place.
        const TRecurringTemplate proposal = TRecurringSchedule::ProposeFromInvoice(invoice);
        FTemplate.SourceInvoiceId = proposal.SourceInvoiceId;
        // Replaces the whole list, renamed lines included: names are tied to line numbers, which
        // mean nothing on another invoice.
        FTemplate.LineNames = proposal.LineNames;
        if (FTemplate.Name.isEmpty())
            FTemplate.Name = proposal.Name;
        FSource = invoice;
    } catch (const Exception& e) {
        SetStatus(e.Message(), true);
        return false;
    }
    // AIndex may differ from the combo's current index, and setting it would otherwise bring
    // control back here through SourceChanged.
    FLoading = true;
    FSourceCombo->setCurrentIndex(AIndex);
    FName->setText(FTemplate.Name);
    FLoading = false;
    LoadLines();
    RefreshSchedule();
    SetStatus(Format(QStringLiteral("Faktura wzorcowa %s - nazwy pozycji z tej faktury (miesiąc i rok zamienione na {okres})."),
                     FSource.Number));
    return true;
}

// Tells whether the history already holds a counting entry for the period, known by its first day.
// It looks at FHistory as read when the window opened, so for a new template the answer is false.
bool TfrmRecurringTemplate::PeriodTaken(TDateTime APeriodFrom) const
{
    for (const TRecurringHistoryItem& h : FHistory)
        if (HistoryEntryCounts(h) && h.TemplateId == FTemplate.Id && DateOf(h.PeriodFrom) == DateOf(APeriodFrom))
            return true;
    return false;
}

void TfrmRecurringTemplate::RefreshSchedule()
{
    const QString message = TRecurringSchedule::Validate(FTemplate);
    // Until a source is chosen the validation message is held back and the dates are shown anyway.
    if (!message.isEmpty() && FTemplate.SourceInvoiceId != 0) {
        FSchedule->setText(message);
        FSchedule->setToolTip(message);
        return;
    }
    QStringList listed;
    int overdue = 0;
    // Example: monthly issues on the 10th from January, January issued, today 15 March. January is
    // skipped, February and March count as overdue, April, May and June are listed, and July ends
    // the loop. MaxOccurrences bounds the search.
    for (const TRecurringOccurrence& o : TRecurringSchedule::FirstOccurrences(FTemplate, TRecurringSchedule::MaxOccurrences)) {
        if (PeriodTaken(o.PeriodFrom))
            continue;
        // An issue planned for today is not overdue; it goes on the list.
        if (DateOf(o.IssueDate) < FToday) {
            ++overdue;
            continue;
        }
        // Ending here keeps the overdue count complete as long as the occurrences come in date
        // order.
        if (listed.size() == 3)
            break;
        listed << Format(QStringLiteral("%s (%s)"), RecurringShortDate(o.IssueDate), TRecurringSchedule::PeriodText(FTemplate, o.PeriodFrom, o.PeriodTo));
    }
    QString text = listed.isEmpty() ? QStringLiteral("Brak kolejnych wystawień w harmonogramie.")
                                    : QStringLiteral("Najbliższe wystawienia: ") + listed.join(QStringLiteral(", ")) + QStringLiteral(".");
    if (overdue > 0)
        text = Format(QStringLiteral("Zaległe: %d. "), overdue) + text;
    FSchedule->setText(text);
    FSchedule->setToolTip(text);
}

// Rebuilds the rows from FSource.Lines, with the name kept in the template beside the name as it
// will read on the nearest invoice. That is the first occurrence from today on, even if its period
// is already issued, unlike in RefreshSchedule.
void TfrmRecurringTemplate::LoadLines()
{
    TRecurringOccurrence nearest;
    bool found = false;
    for (const TRecurringOccurrence& o : TRecurringSchedule::FirstOccurrences(FTemplate, TRecurringSchedule::MaxOccurrences))
        if (DateOf(o.IssueDate) >= FToday) {
            nearest = o;
            found = true;
            break;
        }
    // When the schedule has no occurrence from today on, occurrence 0 is used, so that the markers
    // still have a period to expand with.
    if (!found)
        nearest = TRecurringSchedule::Occurrence(FTemplate, 0);
    // Read before the rows are removed, to put the focus back afterwards.
    const int focused = FocusedGridRow(FLinesView);
    int rows = 0;
    FLinesView->BeginUpdate();
    SetGridRowCount(FLinesView, 0);
    for (const TInvoiceLine& line : FSource.Lines) {
        // Skipped lines make the row number differ from the position in FSource.Lines; the line
        // number column is what ties a row to its line.
        if (line.Before)
            continue;
        QString name;
        // A line without a name in the template, or with a blank one, falls back to the name on
        // the source invoice.
        if (!FindRecurringLineName(FTemplate.LineNames, line.LineNo, name) || name.trimmed().isEmpty())
            name = line.Name;
        SetGridRowCount(FLinesView, rows + 1);
        SetGridValue(FLinesView, rows, rlcIndex, rows);
        SetGridValue(FLinesView, rows, rlcLineNo, line.LineNo);
        SetGridValue(FLinesView, rows, rlcTemplateName, name);
        SetGridValue(FLinesView, rows, rlcNearestName, TRecurringSchedule::ExpandLineName(name, FTemplate, nearest));
        ++rows;
    }
    FLinesView->EndUpdate();
    // The former focus may be -1 or beyond the new end: with 3 rows, -1 becomes 0 and 5 becomes 2.
    // With no rows the upper bound would lie below the lower one, which std::clamp does not allow.
    if (rows > 0)
        FLinesView->FocusRecord(std::clamp(focused, 0, rows - 1));
    // Called directly because the grid's handler is not attached yet during the first load, and
    // because an empty list must clear the name edit.
    LineFocusChanged();
}

void TfrmRecurringTemplate::LineFocusChanged()
{
    const int row = FocusedGridRow(FLinesView);
    // Takes the name with its markers, not the expanded one; otherwise a rename would fix one
    // month's text into the template.
    FLineName->setText(row >= 0 ? GetGridValue(FLinesView, row, rlcTemplateName).toString() : QString());
}

void TfrmRecurringTemplate::RenameLineClick()
{
    SetLineName(FocusedGridRow(FLinesView), FLineName->text());
}

// Renames the line shown in row AIndex, in FTemplate alone; the repository gets it with Save. A
// blank name is refused with a message, a bad row or a missing edit right silently.
bool TfrmRecurringTemplate::SetLineName(int AIndex, const QString& AName)
{
    if (!FCanEdit || AIndex < 0 || AIndex >= GridRowCount(FLinesView))
        return false;
    const QString name = AName.trimmed();
    if (name.isEmpty()) {
        SetStatus(QStringLiteral("Podaj nazwę pozycji."), true);
        return false;
    }
    const int lineNo = GetGridValue(FLinesView, AIndex, rlcLineNo).toInt();
    // LoadLines below expands the names from FTemplate, so the current control values have to be
    // in it.
    ApplyControls();
    bool kept = false;
    for (TRecurringLineName& n : FTemplate.LineNames)
        if (n.LineNo == lineNo) {
            n.Name = name;
            kept = true;
        }
    // A line that still used the invoice's own name has no entry yet and gets one here.
    if (!kept)
        AddRecurringLineName(FTemplate.LineNames, {lineNo, name});
    LoadLines();
    // FSource has not changed, so the rebuilt list has the same rows and AIndex still points at
    // the renamed line.
    FLinesView->FocusRecord(AIndex);
    LineFocusChanged();
    SetStatus(QString());
    return true;
}

// Filters the entries already in memory by the chosen date range; changing the range does not
// query the repository again.
void TfrmRecurringTemplate::LoadHistory()
{
    const TAppDateRange range = FHistoryDates->Range();
    FHistoryView->BeginUpdate();
    SetGridRowCount(FHistoryView, 0);
    int rows = 0;
    for (const TRecurringHistoryItem& h : FHistory) {
        // An entry without an invoice date goes by its planned date. The same date serves the
        // filter and the column, so the rows shown agree with the range.
        const TDateTime date = h.InvoiceDate != 0 ? h.InvoiceDate : h.PlannedDate;
        if (!range.Contains(DateOf(date)))
            continue;
        SetGridRowCount(FHistoryView, rows + 1);
        SetGridValue(FHistoryView, rows, rhcId, h.Id);
        SetGridDate(FHistoryView, rows, rhcFrom, DateOf(h.PeriodFrom));
        SetGridDate(FHistoryView, rows, rhcTo, DateOf(h.PeriodTo));
        SetGridDate(FHistoryView, rows, rhcDate, DateOf(date));
        SetGridValue(FHistoryView, rows, rhcInvoice, h.InvoiceNumber);
        // An entry not yet tied to an invoice has no invoice state to name and is shown as in
        // progress.
        SetGridValue(FHistoryView, rows, rhcState, h.InvoiceId != 0 ? InvoiceStateName(h.InvoiceState) : QStringLiteral("(w toku)"));
        SetGridValue(FHistoryView, rows, rhcGross, QVariant::fromValue(h.TotalGross));
        SetGridValue(FHistoryView, rows, rhcCurrency, h.CurrencyCode);
        SetGridValue(FHistoryView, rows, rhcIssuedBy, h.IssuedBy);
        ++rows;
    }
    FHistoryView->EndUpdate();
}

bool TfrmRecurringTemplate::Save()
{
    if (!FCanEdit)
        return false;
    ApplyControls();
    try {
        // The repository works on a copy, so when it throws, FTemplate keeps the values read from
        // the controls and nothing the failed attempt may have set, such as an id.
        TRecurringTemplate stored = FTemplate;
        FRepository->Save(stored, FUserName);
        FTemplate = stored;
        // Set after the repository call has succeeded; Execute passes this id to the caller.
        FSavedId = stored.Id;
    } catch (const Exception& e) {
        // The error goes to the status line and the result is false, so the entered data is still
        // there to correct.
        SetStatus(e.Message(), true);
        return false;
    }
    return true;
}
