/*
 * Runs the year-end closing from a checklist window, with small dialogs for a step's note, the
 * year's income tax and the reason for reopening. LoadData reads the chosen year's status and
 * history into FStatus and FHistory, fills both grids from them and lets UpdateButtons derive what
 * is allowed. A button handler then checks the rights, asks the user through a callable member,
 * and makes its repository call inside RunStore, which turns known errors into messages. After a
 * success the window is loaded again before the result is reported, and handlers that change the
 * years themselves call SelectYear before LoadData.
 */
#include "ledger/closing/uKrYearClosingForm.h"

#include "ledger/closing/uKrClosingSettingsForm.h"
#include "ledger/windows/uKrJournalUi.h"
#include "platform/rtl/Format.h"
#include "platform/widgets/FilterComboBox.h"
#include "platform/widgets/NumberEdit.h"
#include "ui/uAppBroughtBack.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppGridKeys.h"
#include "ui/uAppGridSearch.h"
#include "ui/uAppTheme.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

// These values are column positions, so they must keep the order of the AddGridColumn calls on
// FView in the constructor. Inserting a column in one place but not the other would put values
// under the wrong headings.
enum { kycStep, kycLp, kycCaption, kycKind, kycState, kycInfo, kycNote, kycBy, kycAt, kycDocuments };
// Column positions of FHistoryView, bound in the same way to the order of its AddGridColumn calls.
enum { kyhId, kyhAction, kyhReason, kyhUser, kyhAt };

// Length limit shared by the note of a confirmed step and the reason for reopening a year.
constexpr int KrClosingMemoMax = 500;

QString KrClosingSubtitle(const TCompany& ACompany)
{
    return Format(QStringLiteral("%s (NIP %s)"), ACompany.ShortName, ACompany.NipText());
}

const QString KrClosingReadOnlyNotice =
    QStringLiteral("Tylko podgląd - zamknięcie roku wymaga prawa „Księgi rachunkowe - zamknięcie okresów i roku”.");

} // namespace

// ---- TfrmKrClosingNote ----

TfrmKrClosingNote::TfrmKrClosingNote(QWidget* AOwner, const TKrClosingStepState& AState, const QString& ASubtitle)
    : TAppCodeForm(AOwner, QStringLiteral("Potwierdzenie kroku"), ASubtitle)
{
    resize(600, height());
    AddLabel(Body(),
             Format(QStringLiteral("%s. %s Potwierdź wykonanie kroku - adnotacja (np. numer dokumentu, protokołu, osoba) zostanie "
                                   "zapisana przy liście kontrolnej zamknięcia roku."),
                    KrClosingStepCaption(AState.Step), AState.Info),
             true);
    FNote = AddMemo(Body(), QStringLiteral("Adnotacja:"), 90);
    LimitMemoLength(FNote, KrClosingMemoMax);
    // The memo starts with the note carried in the state, so confirming a step again edits the
    // earlier text instead of starting from nothing.
    FNote->setPlainText(AState.Note);
    // Both buttons close the dialog with their own result and nothing checks the text, so this
    // dialog accepts an empty note.
    QPushButton* ok = AddFooterButton(QStringLiteral("Potwierdź"), TAppIcon::aiOk, nullptr, mrOk);
    ok->setDefault(true);
    AddFooterButton(QStringLiteral("Anuluj"), TAppIcon::aiCancel, nullptr, mrCancel);
}

// ANote works in both directions: it supplies the starting text and receives the edited text, but
// only after OK. On cancel it keeps the value it came with. The step and its information come from
// AState, while ANote replaces the note in a local copy of it.
bool TfrmKrClosingNote::Execute(const TKrClosingStepState& AState, const QString& ASubtitle, QString& ANote)
{
    EnsureAppTheme();
    TKrClosingStepState state = AState;
    state.Note = ANote;
    TfrmKrClosingNote form(nullptr, state, ASubtitle);
    if (form.exec() != mrOk)
        return false;
    ANote = form.Note();
    return true;
}

// Trimming makes a note of nothing but spaces or line breaks come back as an empty string.
QString TfrmKrClosingNote::Note() const { return FNote->toPlainText().trimmed(); }

QWidget* TfrmKrClosingNote::InitialFocus() { return FNote; }

// ---- TfrmKrIncomeTax ----

TfrmKrIncomeTax::TfrmKrIncomeTax(QWidget* AOwner, TKrYearClosingRepository* ARepository, const TKrYear& AYear, Currency ABooked,
                                 Currency AAmount, const QString& ASubtitle)
    : TAppCodeForm(AOwner, QStringLiteral("Podatek dochodowy za rok ") + AYear.DisplayName(), ASubtitle),
      FRepository(ARepository), FYearId(AYear.Id)
{
    resize(560, height());
    // The booked amount is only displayed; the field below takes the tax for the whole year, not
    // the part still to be posted. With 8 000,00 booked, a year's tax of 10 000,00 is entered as
    // 10 000,00, and the text announces a posting of the 2 000,00 difference.
    AddLabel(Body(),
             Format(QStringLiteral("Podatek dochodowy zaksięgowany w roku (zaliczki): %s. Program zaksięguje różnicę między "
                                   "podatkiem za rok a tą kwotą (dokument zamknięcia roku)."),
                    FormatKrAmount(ABooked)),
             true);
    TLayoutGroup* row = AddPanel(Body(), TLayoutDirection::Horizontal);
    FAmount = AddNumber(row, QStringLiteral("Podatek za rok:"), 2, 140);
    FAmount->SetValue(AAmount.ToDouble());
    FSourceButton = AddButton(row, QStringLiteral("Z modułu CIT"), TAppIcon::aiDownload, [this] { LoadFromSource(); });
    // A repository without a tax source, or no repository at all, leaves the amount to be typed by
    // hand.
    FSourceButton->setEnabled(FRepository && FRepository->IncomeTaxSource() != nullptr);
    // This button gets a handler instead of a fixed result, so that a rejected amount keeps the
    // dialog open with its message.
    QPushButton* ok = AddFooterButton(QStringLiteral("Zaksięguj"), TAppIcon::aiOk, [this] {
        if (Accept())
            accept();
    });
    ok->setDefault(true);
    AddFooterButton(QStringLiteral("Anuluj"), TAppIcon::aiCancel, nullptr, mrCancel);
}

// AAmount brings the amount to start with and takes the accepted one back; after a cancel it is
// unchanged. ABooked serves only the explanatory text.
bool TfrmKrIncomeTax::Execute(TKrYearClosingRepository* ARepository, const TKrYear& AYear, Currency ABooked, Currency& AAmount,
                              const QString& ASubtitle)
{
    EnsureAppTheme();
    TfrmKrIncomeTax form(nullptr, ARepository, AYear, ABooked, AAmount, ASubtitle);
    if (form.exec() != mrOk)
        return false;
    AAmount = form.Amount();
    return true;
}

// Accept and Execute both read the amount through this method, so the value that was checked is
// the rounded value the caller receives.
Currency TfrmKrIncomeTax::Amount() const { return RoundAmount(FAmount->AsCurrency()); }

QWidget* TfrmKrIncomeTax::InitialFocus() { return FAmount; }

// Returns true only when the source delivered an amount, which then replaces the one in the field.
// In the other cases the field keeps what it had. Nothing is posted here, and the user can still
// change the loaded amount before accepting it.
bool TfrmKrIncomeTax::LoadFromSource()
{
    if (!FRepository)
        return false;
    Currency amount;
    QString info;
    bool found = false;
    try {
        found = FRepository->IncomeTaxFromSource(FYearId, amount, info);
    } catch (const std::exception& e) {
        // An error that HandleKrError does not take on goes further as the original exception; one
        // it handles ends as a plain false.
        if (!HandleKrError(this, e))
            throw;
        return false;
    }
    if (!found) {
        // The source explains a missing amount in info as well, so its text is shown as the
        // reason.
        SetStatus(info, true);
        return false;
    }
    FAmount->SetValue(amount.ToDouble());
    SetStatus(QStringLiteral("Kwota z modułu CIT. ") + info.trimmed());
    return true;
}

bool TfrmKrIncomeTax::Accept()
{
    // Zero passes, because a year with a loss is entered as 0,00; only an amount below zero is
    // stopped.
    if (Amount() < Currency()) {
        SetStatus(QStringLiteral("Podatek nie może być ujemny (strata - podatek 0,00)."), true);
        return false;
    }
    return true;
}

// ---- TfrmKrYearReopen ----

TfrmKrYearReopen::TfrmKrYearReopen(QWidget* AOwner, const TKrYear& AYear, const QString& ASubtitle)
    : TAppReasonForm(AOwner, QStringLiteral("Otwarcie roku ") + AYear.DisplayName(), ASubtitle,
                     QStringLiteral("Otwarcie zamkniętego roku pozwala na zmiany w jego księgach (np. korekty biegłego rewidenta). "
                                    "Powód, użytkownik i czas zostaną zapisane w historii roku i w dzienniku zdarzeń. Po ponownym "
                                    "zamknięciu program zaktualizuje bilans otwarcia roku następnego."),
                     QStringLiteral("Otwórz rok"), TAppIcon::aiWarning, QStringLiteral("Podaj powód otwarcia roku."), KrClosingMemoMax)
{
}

// ---- TfrmKrYearClosing ----

static TKrYearClosingRepository* KrRequireClosingRepository(TKrYearClosingRepository* ARepository)
{
    // Called from the constructor's initializer list, so a null repository ends the construction
    // before the body runs. The members can therefore use FRepository without testing it.
    if (!ARepository)
        throw EArgumentNilException(QStringLiteral("Zamknięcie roku wymaga repozytorium zamknięcia roku."));
    return ARepository;
}

// AYearId is the year to start with, resolved by DefaultYearIndex against the company's years. The
// order in the body matters: the callables and controls must exist before the first LoadData,
// which fills the grids and sets the state of the buttons.
TfrmKrYearClosing::TfrmKrYearClosing(QWidget* AOwner, TKrYearClosingRepository* ARepository, const TCompany& ACompany,
                                     const TKrClosingAccess& AAccess, qint32 AYearId)
    : TKrYearHistoryForm(AOwner, QStringLiteral("Zamknięcie roku"), KrClosingSubtitle(ACompany)),
      FRepository(KrRequireClosingRepository(ARepository)), FCompany(ACompany), FAccess(AAccess), FCanEdit(AAccess.CanEdit())
{
    // The handlers reach the dialogs through these callables. Those that need the year read
    // FStatus when they are called, not when they are created, so they work with the status loaded
    // last. The leading colons select the global Confirm function.
    FConfirm = [](const QString& AQuestion) { return ::Confirm(AQuestion, QStringLiteral("Zamknięcie roku"), true); };
    FNoteFunc = [this](const TKrClosingStepState& AState, QString& ANote) {
        return TfrmKrClosingNote::Execute(AState, SubtitleText(), ANote);
    };
    // FStatus.IncomeTax goes in as the tax already booked, while AAmount is the proposal for the
    // whole year; the two differ once a tax was entered in an earlier run.
    FTaxFunc = [this](Currency& AAmount) {
        return TfrmKrIncomeTax::Execute(FRepository, FStatus.Year, FStatus.IncomeTax, AAmount, SubtitleText());
    };
    FReasonFunc = [this] { return TAppReasonForm::Ask<TfrmKrYearReopen>(FStatus.Year, SubtitleText()); };
    FDistributionFunc = [this](qint32 AYearId) {
        return TfrmKrResultDistribution::Execute(FRepository, FCompany, AYearId, FAccess.UserName);
    };
    FSettingsFunc = [this] { return TfrmKrClosingSettings::Execute(FRepository, FCompany, FAccess); };

    resize(1180, 640);
    FYears = FRepository->Journals().Core().GetYears(FCompany.Id);
    TLayoutGroup* top = AddPanel(Body(), TLayoutDirection::Flow);
    AddYearCombo(top, 110);
    AddYearSummary(top);

    TLayoutGroup* buttons = AddPanel(Body(), TLayoutDirection::Flow);
    FExecuteButton = AddButton(buttons, QStringLiteral("Wykonaj"), TAppIcon::aiOk, [this] { ExecuteStep(); });
    FUndoButton = AddButton(buttons, QStringLiteral("Cofnij"), TAppIcon::aiCancel, [this] { UndoStep(); });
    FCloseYearButton = AddButton(buttons, QStringLiteral("Zamknij rok"), TAppIcon::aiOkAll, [this] { CloseYear(); });
    FReopenButton = AddButton(buttons, QStringLiteral("Otwórz rok..."), TAppIcon::aiWarning, [this] { ReopenYear(); });
    FOpeningButton = AddButton(buttons, QStringLiteral("Bilans otwarcia"), TAppIcon::aiNext, [this] { OpeningBalance(); });
    FDistributionButton = AddButton(buttons, QStringLiteral("Podział wyniku..."), TAppIcon::aiBilling, [this] { DistributeResult(); });
    FSettingsButton = AddButton(buttons, QStringLiteral("Ustawienia..."), TAppIcon::aiSettings, [this] { EditSettings(); });
    AddButton(buttons, QStringLiteral("Odśwież"), TAppIcon::aiRefresh, [this] { LoadData(); });

    AddYearTabs(QStringLiteral("Lista kontrolna"), 320);
    // This zero-width column carries the step number that SelectStep and SelectedStep use to
    // identify a row, independently of the visible ordinal beside it.
    AddGridColumn(FView, QStringLiteral("Krok"), TGridValueType::Integer, 0, true);
    AddGridColumn(FView, QStringLiteral("Lp"), TGridValueType::Integer, 35);
    AddGridColumn(FView, QStringLiteral("Krok zamknięcia"), TGridValueType::String, 250);
    AddGridColumn(FView, QStringLiteral("Rodzaj"), TGridValueType::String, 90);
    AddGridColumn(FView, QStringLiteral("Stan"), TGridValueType::String, 85);
    AddGridColumn(FView, QStringLiteral("Informacja"), TGridValueType::String, 330);
    AddGridColumn(FView, QStringLiteral("Adnotacja"), TGridValueType::String, 160);
    AddGridColumn(FView, QStringLiteral("Wykonał"), TGridValueType::String, 120);
    AddGridDateTimeColumn(FView, QStringLiteral("Data"), 120);
    AddGridColumn(FView, QStringLiteral("Dokumenty"), TGridValueType::String, 150);
    AddGridColumn(FHistoryView, QStringLiteral("Id"), TGridValueType::Integer, 0, true);
    AddGridColumn(FHistoryView, QStringLiteral("Zdarzenie"), TGridValueType::String, 110);
    AddGridColumn(FHistoryView, QStringLiteral("Powód"), TGridValueType::String, 420);
    AddGridColumn(FHistoryView, QStringLiteral("Użytkownik"), TGridValueType::String, 160);
    AddGridDateTimeColumn(FHistoryView, QStringLiteral("Data zdarzenia"), 130);
    FinishYearTabs(top);
    // Which buttons apply depends on the focused step, so they are worked out again whenever the
    // focus moves.
    FView->OnFocusedRecordChanged = [this](TGridTableView*, int, int, bool) { UpdateButtons(); };
    BindGridActions(FView, {[this] { ExecuteStep(); }, nullptr, nullptr});

    // The year is set before the signal is connected, so this choice does not start a load of its
    // own and the window is filled once, by the call below.
    FYearCombo->setCurrentIndex(DefaultYearIndex(FYears, AYearId, FRepository->Journals().Core().Clock()));
    connect(FYearCombo, &QComboBox::currentIndexChanged, this, [this] { LoadData(); });
    LoadData();
    // The steps follow postings, approvals and closed months made in other windows meanwhile.
    OnBroughtBack(this, [this] { RunStore([this] { LoadData(); }); });
    if (!FCanEdit)
        SetStatus(KrClosingReadOnlyNotice);
}

void TfrmKrYearClosing::Execute(TKrYearClosingRepository* ARepository, const TCompany& ACompany, const TKrClosingAccess& AAccess,
                                qint32 AYearId)
{
    EnsureAppTheme();
    TfrmKrYearClosing form(nullptr, ARepository, ACompany, AAccess, AYearId);
    form.exec();
}

// Reads the years again and rebuilds the list, which is needed after a year was closed, reopened
// or added. The caller must follow with LoadData, since this method does not touch the grids or
// FStatus.
void TfrmKrYearClosing::SelectYear(qint32 AYearId)
{
    // Clearing, refilling and choosing an entry can each change the current index, and without the
    // blocker each change would start LoadData on a half-built list.
    const QSignalBlocker block(FYearCombo);
    FYears = FRepository->Journals().Core().GetYears(FCompany.Id);
    FYearCombo->clear();
    FYearCombo->addItems(KrYearCaptions(FYears));
    FYearCombo->setCurrentIndex(DefaultYearIndex(FYears, AYearId, FRepository->Journals().Core().Clock()));
}

void TfrmKrYearClosing::LoadData()
{
    // The focused step is noted before the rows are rewritten, so that a refresh can return the
    // user to the same step.
    TKrClosingStep remembered = kcsMonths;
    const bool hadStep = SelectedStep(remembered);
    const TKrYear year = ChosenYear();
    // Both are emptied first, so with no fiscal year the grids get zero rows and FStatus.Year.Id
    // stays 0, which UpdateButtons takes as nothing selected.
    FStatus = TKrClosingStatus();
    FHistory.clear();
    if (year.Id != 0) {
        FStatus = FRepository->GetStatus(year.Id);
        FHistory = FRepository->GetHistory(year.Id);
    }
    int finished = 0;
    FView->BeginUpdate();
    SetGridRowCount(FView, static_cast<int>(FStatus.Steps.size()));
    for (int i = 0; i < FStatus.Steps.size(); ++i) {
        const TKrClosingStepState& s = FStatus.Steps[i];
        // A step that does not apply counts as finished. Six steps done and one not applicable out
        // of eleven are reported as 7 of 11.
        finished += s.IsFinished() ? 1 : 0;
        // The enum starts at 0 and the grid number at 1: kcsMonths is stored as 1 and kcsCloseYear
        // as 11. SelectedStep subtracts the 1 again, so both must change together.
        SetGridValue(FView, i, kycStep, static_cast<int>(s.Step) + 1);
        SetGridValue(FView, i, kycLp, i + 1);
        SetGridValue(FView, i, kycCaption, KrClosingStepCaption(s.Step));
        SetGridValue(FView, i, kycKind, KrClosingStepKindCaption(KrClosingStepKindOf(s.Step)));
        SetGridValue(FView, i, kycState, KrClosingStepStatusCaption(s.Status));
        SetGridValue(FView, i, kycInfo, s.Info);
        SetGridValue(FView, i, kycNote, s.Note);
        SetGridValue(FView, i, kycBy, s.ConfirmedBy);
        // Zero means the step has no confirmation time; the cell is then left empty instead of
        // showing the date that zero stands for.
        if (s.ConfirmedAt != 0)
            SetGridDate(FView, i, kycAt, s.ConfirmedAt);
        else
            SetGridValue(FView, i, kycAt, QVariant());
        SetGridValue(FView, i, kycDocuments, s.DocumentNumbers);
    }
    FView->EndUpdate();
    FHistoryView->BeginUpdate();
    SetGridRowCount(FHistoryView, static_cast<int>(FHistory.size()));
    for (int i = 0; i < FHistory.size(); ++i) {
        const TKrYearHistory& h = FHistory[i];
        SetGridValue(FHistoryView, i, kyhId, h.Id);
        SetGridValue(FHistoryView, i, kyhAction, KrYearHistoryActionCaption(h.Action));
        SetGridValue(FHistoryView, i, kyhReason, h.Reason);
        SetGridValue(FHistoryView, i, kyhUser, h.UserName);
        SetGridDate(FHistoryView, i, kyhAt, h.ChangedAt);
    }
    FHistoryView->EndUpdate();
    if (hadStep)
        SelectStep(remembered);

    QString summary;
    if (year.Id == 0) {
        summary = QStringLiteral("Brak roku obrotowego.");
    } else {
        summary = Format(QStringLiteral("Wynik brutto: %s, podatek dochodowy: %s, wynik netto: %s. Kroki wykonane: %d z %d."),
                         FormatKrAmount(FStatus.GrossResult), FormatKrAmount(FStatus.IncomeTax), FormatKrAmount(FStatus.NetResult()),
                         finished, static_cast<int>(FStatus.Steps.size()));
        // The opening balance is mentioned only when a following year exists, with separate
        // wording for a count of zero.
        if (FStatus.NextYearId != 0)
            summary += FStatus.OpeningBalanceCount < 1
                           ? QStringLiteral(" Rok następny bez bilansu otwarcia z zamknięcia.")
                           : Format(QStringLiteral(" Bilans otwarcia roku następnego z zamknięcia: %d."), FStatus.OpeningBalanceCount);
    }
    ShowSummary(summary);
    UpdateButtons();
}

// The buttons are updated even when the step is not found, so they match whatever row has the
// focus afterwards.
bool TfrmKrYearClosing::SelectStep(TKrClosingStep AStep)
{
    const bool found = LocateGridRow(FView, static_cast<int>(AStep) + 1, kycStep);
    UpdateButtons();
    return found;
}

// On false AStep is left as it was, so callers initialise it themselves. The range test keeps the
// cast within the enum: 7 becomes kcsCostSettlement, whose value is 6, while 0 or 12 is refused.
bool TfrmKrYearClosing::SelectedStep(TKrClosingStep& AStep) const
{
    const int number = FocusedGridInt(FView, kycStep);
    if (number < 1 || number > KrClosingStepCount)
        return false;
    AStep = static_cast<TKrClosingStep>(number - 1);
    return true;
}

// Derives the buttons from FStatus and the focused row, so it must run after either of them
// changes. Handlers can also be reached without their button, which is why they test the rights
// again themselves.
void TfrmKrYearClosing::UpdateButtons()
{
    const bool selected = FStatus.Year.Id != 0;
    const bool open = selected && !FStatus.Year.IsClosed();
    TKrClosingStep step = kcsMonths;
    const bool focused = SelectedStep(step);
    // Without a focused row the state is a default one and step is still kcsMonths; the conditions
    // below therefore test focused before they rely on the kind or the state.
    const TKrClosingStepState state = focused ? FStatus.StepState(step) : TKrClosingStepState();
    const TKrClosingStepKind kind = KrClosingStepKindOf(step);
    // A step the status marks as not applicable has nothing to carry out.
    FExecuteButton->setEnabled(FCanEdit && open && focused && kind != kckCheck && state.Status != kssNotApplicable);
    // A document step can be undone even with no documents when somebody has confirmed it. This
    // covers income tax that equalled the booked amount: ExecuteStep reports such a run as done
    // without a document.
    FUndoButton->setEnabled(FCanEdit && open && focused &&
                            ((kind == kckConfirmation && !state.ConfirmedBy.isEmpty()) ||
                             (kind == kckDocument && (state.DocumentCount > 0 || !state.ConfirmedBy.isEmpty()))));
    // An open year is enough here; unfinished steps do not disable the button.
    FCloseYearButton->setEnabled(FCanEdit && open);
    // The edit right alone is not sufficient, since CanReopen also requires an administrator.
    FReopenButton->setEnabled(FCanEdit && FAccess.CanReopen() && selected && FStatus.Year.IsClosed());
    // The opening balance and the distribution stay available for open and closed years alike,
    // unlike the checklist steps, which need an open one.
    FOpeningButton->setEnabled(FCanEdit && selected);
    FDistributionButton->setEnabled(FCanEdit && selected);
    // The settings can be opened without the edit right; the dialog receives FAccess along with
    // the company.
    FSettingsButton->setEnabled(selected);
}

// Returns true when the action ran through and false when it failed with an error HandleKrError
// took on; other exceptions continue to the caller. A false therefore means the user has been
// dealt with, and the handlers simply leave.
bool TfrmKrYearClosing::RunStore(const std::function<void()>& AAction, const std::function<void()>& ABeforeError)
{
    try {
        AAction();
        return true;
    } catch (const std::exception& e) {
        // Runs before the error is handled, so the window can already show the current state when
        // the message appears.
        if (ABeforeError)
            ABeforeError();
        if (!HandleKrError(this, e))
            throw;
        return false;
    }
}

// Carries out the focused step according to its kind and returns true only if something was
// stored. A cancelled dialog or a failed call leaves early, without a reload or a success message.
bool TfrmKrYearClosing::ExecuteStep()
{
    TKrClosingStep step = kcsMonths;
    if (!FCanEdit || !SelectedStep(step)) {
        SetStatus(QStringLiteral("Zaznacz krok na liście kontrolnej."), true);
        return false;
    }
    // LoadData replaces FStatus as a whole, so the method works on its own copies of the year and
    // the step.
    const TKrYear year = FStatus.Year;
    const TKrClosingStepState state = FStatus.StepState(step);
    const QString caption = KrClosingStepCaption(step);
    QString message;
    // A double click reaches here with the button disabled: the status decides, not the store's refusal.
    if (state.Status == kssNotApplicable) {
        SetStatus(Format(QStringLiteral("Krok „%s” nie dotyczy tego roku: %s"), caption, state.Info));
        return false;
    }
    switch (KrClosingStepKindOf(step)) {
    case kckCheck:
        // There is nothing to carry out, so the current finding is reported, marked as a problem
        // only while the step is unfinished.
        SetStatus(Format(QStringLiteral("Krok „%s” jest sprawdzany automatycznie: %s"), caption, state.Info), !state.IsFinished());
        return false;
    case kckConfirmation: {
        QString note = state.Note;
        if (!FNoteFunc(state, note))
            return false;
        if (!RunStore([&] { FRepository->ConfirmStep(year.Id, step, note, FAccess.UserName); }))
            return false;
        message = Format(QStringLiteral("Potwierdzono krok „%s”."), caption);
        break;
    }
    case kckDocument:
        if (step == kcsIncomeTax) {
            // A first run proposes the tax already booked, so accepting 8 000,00 against 8 000,00
            // leaves no difference. Once the step has been confirmed, the amount kept with it is
            // proposed instead, for example 10 000,00.
            Currency amount = state.ConfirmedBy.isEmpty() ? FStatus.IncomeTax : state.Amount;
            // The tax dialog also serves as the confirmation, so no further question follows as it
            // does for the other document steps.
            if (!FTaxFunc(amount))
                return false;
            TKrDocument d;
            if (!RunStore([&] { d = FRepository->ExecuteIncomeTax(year.Id, amount, FAccess.UserName); }))
                return false;
            // A document without an Id means that none was needed, and the message must not quote
            // a number.
            message = d.Id != 0 ? Format(QStringLiteral("Zaksięgowano podatek dochodowy - dokument %s."), d.Number)
                                : QStringLiteral("Podatek zgodny z kwotą zaksięgowaną - bez dokumentu.");
        } else {
            if (!FConfirm(Format(QStringLiteral("Wykonać krok „%s”? Program utworzy i zatwierdzi dokument zamknięcia roku (okres "
                                                "zamknięcia roku)."),
                                 caption)))
                return false;
            TKrDocument d;
            if (!RunStore([&] {
                    // The last branch takes every document step not named before it. A new step of
                    // this kind needs its own branch here, or it would run the tax transfer.
                    if (step == kcsCostSettlement)
                        d = FRepository->ExecuteCostSettlement(year.Id, FAccess.UserName);
                    else if (step == kcsResultTransfer)
                        d = FRepository->ExecuteResultTransfer(year.Id, FAccess.UserName);
                    else
                        d = FRepository->ExecuteTaxTransfer(year.Id, FAccess.UserName);
                }))
                return false;
            message = Format(QStringLiteral("Wykonano krok „%s” - dokument %s."), caption, d.Number);
        }
        break;
    case kckYear:
        // CloseYear asks, reloads and reports by itself, so the common ending below is skipped.
        return CloseYear();
    }
    LoadData();
    SetStatus(message);
    return true;
}

// Withdraws the focused step. A confirmation is cancelled without a question, while a document
// step asks first because its documents are reversed in the books.
bool TfrmKrYearClosing::UndoStep()
{
    TKrClosingStep step = kcsMonths;
    if (!FCanEdit || !SelectedStep(step))
        return false;
    const qint32 yearId = FStatus.Year.Id;
    const QString caption = KrClosingStepCaption(step);
    QString message;
    switch (KrClosingStepKindOf(step)) {
    case kckConfirmation:
        if (!RunStore([&] { FRepository->CancelConfirmation(yearId, step); }))
            return false;
        message = Format(QStringLiteral("Cofnięto potwierdzenie kroku „%s”."), caption);
        break;
    case kckDocument: {
        if (!FConfirm(Format(QStringLiteral("Cofnąć krok „%s”? Dokumenty kroku zostaną wystornowane (storno czerwone)."), caption)))
            return false;
        int count = 0;
        if (!RunStore([&] { count = FRepository->UndoStep(yearId, step, FAccess.UserName); }))
            return false;
        message = Format(QStringLiteral("Cofnięto krok „%s” (storna: %d)."), caption, count);
        break;
    }
    // Automatic checks and the closing of the year end up here: the former have nothing to
    // withdraw, and the latter is taken back through ReopenYear.
    default:
        SetStatus(QStringLiteral("Tego kroku nie cofa się - zamknięty rok otwiera administrator (Otwórz rok...)."), true);
        return false;
    }
    LoadData();
    SetStatus(message);
    return true;
}

// Reached both from its own button and from the last step of the checklist, so the question to the
// user and the reload belong here and not in the callers.
bool TfrmKrYearClosing::CloseYear()
{
    const TKrYear year = ChosenYear();
    if (!FCanEdit || year.Id == 0)
        return false;
    if (!FConfirm(Format(QStringLiteral("Zamknąć rok obrotowy %s? Zamknięty rok nie przyjmuje zapisów - otworzyć go może tylko "
                                        "administrator."),
                         year.DisplayName())))
        return false;
    TKrDocument opening;
    // If the closing is refused, the checklist is loaded again before the error is shown, so the
    // user reads the message beside the present state of the steps.
    if (!RunStore([&] { opening = FRepository->CloseYear(year.Id, FAccess.UserName); }, [this] { LoadData(); }))
        return false;
    // The list in FYears was read before the closing, so it is renewed first and the same year
    // chosen again; LoadData then shows that year as it now stands.
    SelectYear(year.Id);
    LoadData();
    QString message = Format(QStringLiteral("Zamknięto rok obrotowy %s."), year.DisplayName());
    // An Id of 0 means the closing produced no opening balance document, so the message ends with
    // the closing itself.
    if (opening.Id != 0)
        message += Format(QStringLiteral(" Zaktualizowano bilans otwarcia roku następnego - dokument %s w buforze."), opening.Number);
    SetStatus(message);
    return true;
}

bool TfrmKrYearClosing::ReopenYear()
{
    const TKrYear year = FStatus.Year;
    if (!FCanEdit || !FAccess.CanReopen() || year.Id == 0 || !year.IsClosed())
        return false;
    // The dialog's answer is only a text, so an empty one, or one of spaces, is treated as a
    // cancel and the year stays closed.
    const QString reason = FReasonFunc().trimmed();
    if (reason.isEmpty())
        return false;
    // The administrator flag goes along with the user name, so the repository receives it with the
    // request as well.
    if (!RunStore([&] { FRepository->ReopenYear(year.Id, reason, FAccess.UserName, FAccess.IsAdmin); }))
        return false;
    SelectYear(year.Id);
    LoadData();
    SetStatus(Format(QStringLiteral("Otwarto rok obrotowy %s."), year.DisplayName()));
    return true;
}

bool TfrmKrYearClosing::OpeningBalance()
{
    const TKrYear year = ChosenYear();
    if (!FCanEdit || year.Id == 0)
        return false;
    if (!FConfirm(Format(QStringLiteral("Utworzyć bilans otwarcia roku następnego z sald roku %s? Rok następny zostanie otwarty (z "
                                        "planem kont), jeżeli go jeszcze nie ma; istniejący bilans otwarcia z zamknięcia zostanie "
                                        "zaktualizowany."),
                         year.DisplayName())))
        return false;
    TKrYear next;
    TKrDocument opening;
    // The second call relies on the first having provided the following year. If the second fails,
    // that year may already exist, which is why the error path also rebuilds the year list before
    // the message.
    const bool done = RunStore(
        [&] {
            next = FRepository->OpenNextYear(year.Id, FAccess.UserName, 12);
            opening = FRepository->GenerateOpeningBalance(year.Id, FAccess.UserName);
        },
        [&] {
            SelectYear(year.Id);
            LoadData();
        });
    if (!done)
        return false;
    SelectYear(year.Id);
    LoadData();
    // No document Id means the existing opening balance already agrees with the closing balances,
    // so there is nothing to approve.
    SetStatus(opening.Id != 0 ? Format(QStringLiteral("Bilans otwarcia roku %s - dokument %s w buforze; sprawdź i zatwierdź."),
                                       next.DisplayName(), opening.Number)
                              : Format(QStringLiteral("Bilans otwarcia roku %s jest aktualny."), next.DisplayName()));
    return true;
}

bool TfrmKrYearClosing::DistributeResult()
{
    const TKrYear year = ChosenYear();
    if (!FCanEdit || year.Id == 0)
        return false;
    // The distribution goes to the following year when there is one, otherwise to the chosen year.
    // For a year with Id 7, a NextYearId of 8 gives 8, and a NextYearId of 0 gives 7.
    const qint32 target = FStatus.NextYearId != 0 ? FStatus.NextYearId : year.Id;
    bool created = false;
    // The whole dialog runs inside RunStore, so errors raised while it is open are handled here
    // too. A cancel is not an error: it returns normally with created still false.
    if (!RunStore([&] { created = FDistributionFunc(target); }))
        return false;
    if (created) {
        LoadData();
        SetStatus(QStringLiteral("Utworzono dokument podziału wyniku w buforze - sprawdź i zatwierdź."));
    }
    return created;
}

bool TfrmKrYearClosing::EditSettings()
{
    if (ChosenYear().Id == 0)
        return false;
    bool saved = false;
    if (!RunStore([&] { saved = FSettingsFunc(); }))
        return false;
    // The status is read again only after a save, as the closing accounts may have changed;
    // closing the dialog without saving leaves the window as it was and returns false.
    if (saved) {
        LoadData();
        SetStatus(QStringLiteral("Zapisano ustawienia kont zamknięcia roku."));
    }
    return saved;
}
