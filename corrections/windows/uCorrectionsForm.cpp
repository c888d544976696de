/*
 * Lists a company's correction tasks in a grid grouped by period, and lets the user open a task's
 * document, close tasks by hand with a reason or run the automatic corrections. Initialize must
 * come first, as it supplies the repository, company and rights. LoadTasks is the centre: it fills
 * FTasks, copies them to the grid and updates the summary and buttons, and the actions reload
 * through it when they finish. The dialogs and the runner are reached through ReasonFunc,
 * ReportProc and RunFunc, which a caller may replace. The reason and report dialogs are
 * implemented here too.
 */
#include "corrections/windows/uCorrectionsForm.h"

#include "corrections/uCorrectionLinks.h"
#include "corrections/uCorrectionRepository.h"
#include "platform/data/DbTypes.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Format.h"
#include "platform/widgets/GridView.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppGrid.h"
#include "ui/uAppGridKeys.h"
#include "ui/uAppGridSearch.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <cmath>

namespace {

QString CorrFormU(const char* AText)
{
    return QString::fromUtf8(AText);
}

// These values are used as column indexes, so their order must match the order in which the
// constructor adds the columns. A new column has to be inserted at the same place in both.
enum TCorrectionColumn { ccId, ccPeriod, ccKind, ccDocument, ccEvent, ccDescription, ccDetails, ccAmount, ccCreatedAt, ccCreatedBy,
                         ccState, ccClosedAt, ccClosedBy, ccNote };

constexpr int CorrectionReasonMax = 1000;

// Keeps the wait cursor for the length of a scope, exceptions included. Qt stacks override
// cursors, so each one set must be restored exactly once; a copy would restore twice, hence no
// copying.
class TCorrectionWaitCursor {
public:
    TCorrectionWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TCorrectionWaitCursor() { QApplication::restoreOverrideCursor(); }
    TCorrectionWaitCursor(const TCorrectionWaitCursor&) = delete;
    TCorrectionWaitCursor& operator=(const TCorrectionWaitCursor&) = delete;
};

// Turns a grid cell into a TDateTime whether it holds a date with time, a plain date (taken at the
// start of the day) or a number. The result 0 means no usable date, and callers test for it.
TDateTime CorrectionGridDateTime(const QVariant& AValue)
{
    if (!AValue.isValid() || AValue.isNull())
        return 0;
    if (AValue.metaType().id() == QMetaType::QDateTime)
        return DateTimeFromQDateTime(AValue.toDateTime());
    if (AValue.metaType().id() == QMetaType::QDate)
        return DateTimeFromQDateTime(AValue.toDate().startOfDay());
    bool ok = false;
    const double d = AValue.toDouble(&ok);
    return ok ? d : 0;
}

QVariant CorrGridDate(TDateTime AValue)
{
    return QVariant(ToQDateTime(AValue));
}

int CorrYearOf(TDateTime AValue)
{
    int y = 0, m = 0, d = 0;
    DecodeDate(AValue, y, m, d);
    return y;
}

} // namespace

// ---- reason dialog

TfrmCorrectionReason::TfrmCorrectionReason(QWidget* AOwner, const QString& ATitle, const QString& ASubtitle, const QString& AInfo,
                                           const QString& AAcceptCaption)
    : TAppReasonForm(AOwner, ATitle, ASubtitle, AInfo, AAcceptCaption, TAppIcon::aiOk, CorrFormU("Podaj powód."), CorrectionReasonMax)
{
    resize(600, 320);
    ReasonMemo()->setFixedHeight(90);
}

QString TfrmCorrectionReason::Execute(const QString& ATitle, const QString& ASubtitle, const QString& AInfo, const QString& AAcceptCaption)
{
    return TAppReasonForm::Ask<TfrmCorrectionReason>(ATitle, ASubtitle, AInfo, AAcceptCaption).trimmed();
}

// ---- report

TfrmCorrectionsReport::TfrmCorrectionsReport(QWidget* AOwner, const QString& ASubtitle, const TCorrectionRunReport& AReport)
    : TAppCodeForm(AOwner, QStringLiteral("Wykonaj korekty - raport"), ASubtitle)
{
    setObjectName(QStringLiteral("frmCorrectionsReport"));
    resize(780, 480);
    FSummary = AddLabel(Body(), SummaryText(AReport), true);
    FSummary->setObjectName(QStringLiteral("lblReportSummary"));
    FMemo = new QPlainTextEdit(this);
    FMemo->setObjectName(QStringLiteral("memReport"));
    FMemo->setReadOnly(true);
    FMemo->setFixedHeight(300);
    FMemo->setPlainText(AReport.Lines.join(QStringLiteral("\r\n")));
    AddItem(Body(), FMemo, QString());
    AddFooterButton(QStringLiteral("Zamknij"), TAppIcon::aiExit, nullptr, mrCancel);
}

QWidget* TfrmCorrectionsReport::InitialFocus()
{
    return FMemo;
}

void TfrmCorrectionsReport::Execute(const QString& ASubtitle, const TCorrectionRunReport& AReport)
{
    TfrmCorrectionsReport form(nullptr, ASubtitle, AReport);
    form.exec();
}

QString TfrmCorrectionsReport::SummaryText(const TCorrectionRunReport& AReport)
{
    // The two numbers count different things: Done is closed tasks, Failed is groups, so they
    // don't add up to the number of tasks.
    return Format(CorrFormU("Zamknięte wpisy: %d. Grupy z błędem (wpisy zostają na liście „Korekty do zrobienia”): %d."), AReport.Done,
                  AReport.Failed);
}

// ---- the list

TfrmCorrections::TfrmCorrections(QWidget* AOwner) : TAppCodeForm(AOwner, QStringLiteral("Korekty do zrobienia"))
{
    setObjectName(QStringLiteral("frmCorrections"));
    resize(1100, 600);
    // These three defaults read the company, repository and user when they are called, not now, so
    // they can be set up before Initialize. A caller may replace any of them; an empty ReasonFunc
    // acts like a refused prompt, and an empty ReportProc shows no report.
    ReasonFunc = [this](const QString& ATitle, const QString& AInfo, const QString& AAccept) {
        return TfrmCorrectionReason::Execute(ATitle, FCompanyText, AInfo, AAccept);
    };
    ReportProc = [this](const TCorrectionRunReport& AReport) { TfrmCorrectionsReport::Execute(FCompanyText, AReport); };
    RunFunc = [this](const QString& AReason) { return TCorrectionRunner::Run(FRepository, FConnection, FCompany.Id, FUser, AReason); };

    TLayoutGroup* tools = AddPanel(Body(), TLayoutDirection::Flow);
    FRefreshButton = AddButton(tools, CorrFormU("Odśwież"), TAppIcon::aiRefresh, [this] { RefreshTasks(false); });
    FRefreshButton->setObjectName(QStringLiteral("btnRefresh"));
    FRefreshButton->setToolTip(
            CorrFormU("Lista od nowa; wpisy z ewidencją już zgodną (np. korekta JPK_VAT wysłana i przyjęta) zamykają się same."));
    FOpenButton = AddButton(tools, CorrFormU("Otwórz dokument"), TAppIcon::aiEdit, [this] { OpenDocument(); });
    FOpenButton->setObjectName(QStringLiteral("btnOpenDocument"));
    FOpenButton->setToolTip(CorrFormU("Dokument, którego dotyczy wpis (także dwuklik na liście)."));
    FDismissButton = AddButton(tools, CorrFormU("Oznacz jako zrobione..."), TAppIcon::aiOk, [this] { DismissSelected(); });
    FDismissButton->setObjectName(QStringLiteral("btnDismiss"));
    FDismissButton->setToolTip(CorrFormU("Zaznaczone wpisy zamknięte ręcznie z powodem - bez zmian w ewidencjach."));
    FRunButton = AddButton(tools, CorrFormU("Wykonaj korekty..."), TAppIcon::aiOkAll, [this] { RunCorrections(); });
    FRunButton->setObjectName(QStringLiteral("btnRun"));
    FRunButton->setToolTip(CorrFormU("Automat (administrator): otwarcie okresów, cofnięcie / ujęcie dokumentów, korekty ewidencji i deklaracji "
                                     "jako niewysłane, zamknięcie miesięcy KPiR, przeliczenie niezatwierdzonych zaliczek PIT; raport po "
                                     "zakończeniu."));
    FOpenOnly = AddCheck(tools, CorrFormU("Tylko do zrobienia"));
    FOpenOnly->setObjectName(QStringLiteral("chkOpenOnly"));
    // Ticked before the signal is connected, so building the form doesn't start a reload.
    FOpenOnly->setChecked(true);
    connect(FOpenOnly, &QCheckBox::toggled, this, [this] {
        // SetOpenOnly raises this flag while it changes the box and then reloads by itself;
        // without the check the list would be read twice.
        if (!FFilterChanging)
            LoadTasks(0);
    });

    FView = AddGrid(Body(), 320);
    Body()->SetItemStretch(FView, 1);
    SetupReadOnlyGrid(FView);
    FView->setObjectName(QStringLiteral("grdCorrections"));
    FView->SetMultiSelect(true);
    FView->SetGroupByBoxVisible(false);
    // The Id column ties a row to its task: focus, selection and locating a row all read it.
    AddGridColumn(FView, QStringLiteral("Id"), TGridValueType::Integer, 0, true);
    TGridColumn* period = AddGridMonthColumn(FView, QStringLiteral("Okres"), 80);
    period->SetGroupIndex(0);
    // The cell of a whole-year task holds a date in December of the year before, so the month
    // format alone would show the wrong period. For such values the text is replaced by the year;
    // others keep the month.
    period->SetOnGetDisplayText([this](TGridColumn* AColumn, int ARecord, QString& AText) {
        const QString year = PeriodValueText(AColumn->View()->Value(ARecord, AColumn));
        if (!year.isEmpty())
            AText = year;
    });
    AddGridColumn(FView, QStringLiteral("Ewidencja"), TGridValueType::String, 130);
    AddGridColumn(FView, QStringLiteral("Dokument"), TGridValueType::String, 130);
    AddGridColumn(FView, QStringLiteral("Zdarzenie"), TGridValueType::String, 190);
    AddGridColumn(FView, CorrFormU("Co zrobić"), TGridValueType::String, 320);
    AddGridColumn(FView, CorrFormU("Szczegóły"), TGridValueType::String, 200);
    SetColumnDisplayFormat(AddGridColumn(FView, QStringLiteral("Kwota"), TGridValueType::Currency, 90), QStringLiteral(",0.00"));
    AddGridDateTimeColumn(FView, QStringLiteral("Utworzono"), 120);
    AddGridColumn(FView, CorrFormU("Utworzył"), TGridValueType::String, 90);
    AddGridColumn(FView, QStringLiteral("Stan"), TGridValueType::String, 140);
    AddGridDateTimeColumn(FView, CorrFormU("Zamknięto"), 120);
    AddGridColumn(FView, CorrFormU("Zamknął"), TGridValueType::String, 90);
    AddGridColumn(FView, QStringLiteral("Uwagi"), TGridValueType::String, 220);
    SetGridStretchColumn(FView, ccDescription);

    FSearch = new TAppGridSearch(this, tools, {FView}, 200);
    FSummary = AddSummaryLabel(tools);
    FSummary->setObjectName(QStringLiteral("lblSummary"));

    // The grid's own open action follows the same conditions as the button, so activating a row
    // without a document does nothing instead of raising the message from OpenDocument.
    BindGridActions(FView, {[this] {
                                if (CorrectionDocumentOpener() && FocusedTaskId() > 0 && FOpenButton->isEnabled())
                                    OpenDocument();
                            },
                            nullptr, nullptr});
    // Focus and selection change independently and both matter: the document button depends on the
    // focused row, the dismiss button on the selected ones. Each therefore has its own handler.
    FView->OnFocusedRecordChanged = [this](TGridTableView*, int, int, bool) { UpdateButtons(); };
    if (QItemSelectionModel* selection = FView->Table()->selectionModel())
        connect(selection, &QItemSelectionModel::selectionChanged, this, [this] { UpdateButtons(); });
    FCloseButton = AddFooterButton(QStringLiteral("Zamknij"), TAppIcon::aiExit, nullptr, mrCancel);
    FCloseButton->setObjectName(QStringLiteral("btnClose"));
    UpdateButtons();
}

// Defined here, where TCorrectionRepository is a complete type, which deleting an owned repository
// requires.
TfrmCorrections::~TfrmCorrections() = default;

// Stores the pointers without taking ownership, so the repository and connection must outlive the
// form unless OwnRepository is called. The list is loaded at once by a quiet refresh, which for a
// user with the right to edit also checks the ledgers and may close or add tasks.
void TfrmCorrections::Initialize(TCorrectionRepository* ARepository, TDbConnection* AConnection, const TCompany& ACompany,
                                 const QString& AUser, bool ACanEdit, bool AIsAdministrator)
{
    // Checked before anything is stored, so a refused call leaves the form as it was.
    if (!ARepository)
        throw EArgumentNilException(CorrFormU("Okno „Korekty do zrobienia” wymaga repozytorium listy."));
    FRepository = ARepository;
    FConnection = AConnection;
    FCompany = ACompany;
    FUser = AUser;
    FCanEdit = ACanEdit;
    FIsAdministrator = AIsAdministrator;
    FCompanyText = ACompany.Nip.trimmed().isEmpty() ? ACompany.ShortName
                                                    : Format(QStringLiteral("%s (NIP %s)"), ACompany.ShortName, ACompany.NipText());
    SetTitle(QStringLiteral("Korekty do zrobienia"), FCompanyText);
    RefreshTasks(true);
    if (!FCanEdit)
        SetStatus(CorrFormU("Tylko podgląd - oznaczanie wpisów i automat korekt wymagają prawa zmian w firmie."));
}

// Only takes over the lifetime. FRepository is not changed here, so this has to be the same object
// that Initialize received.
void TfrmCorrections::OwnRepository(std::unique_ptr<TCorrectionRepository> ARepository)
{
    FOwnedRepository = std::move(ARepository);
}

// Gives the value by which the grid sorts and groups. March 2025 becomes midnight on 1 March 2025;
// a task without a period start gives an empty value.
QVariant TfrmCorrections::PeriodValue(const TCorrectionTask& ATask)
{
    const TDateTime start = CorrectionTaskPeriodStart(ATask);
    if (start == 0)
        return QVariant();
    if (ATask.Month >= 1 && ATask.Month <= 12)
        return CorrGridDate(start);
    // A whole year is placed half a day before its start: 2024 becomes noon on 31 December 2023.
    // It sorts ahead of January 2024, and the half-day fraction marks it as a year, since months
    // begin at midnight.
    return CorrGridDate(start - 1 + 0.5);
}

// Reverses PeriodValue for whole years only and returns an empty text for anything else, which
// tells the caller to keep the usual month text.
QString TfrmCorrections::PeriodValueText(const QVariant& AValue)
{
    const TDateTime value = CorrectionGridDateTime(AValue);
    if (value == 0)
        return QString();
    const double fraction = value - std::floor(value);
    // A fraction of 0.5 is the mark of a whole year. The tolerance of 0.0001 day, about 9 seconds,
    // absorbs rounding from the conversion to QDateTime and back.
    if (std::fabs(fraction - 0.5) > 0.0001)
        return QString();
    // One day on from noon on 31 December 2023 is noon on 1 January 2024, so the year read is
    // 2024.
    return QString::number(CorrYearOf(value + 1));
}

// The pointer leads into FTasks and is valid only until the next LoadTasks. Code that reloads
// should work on a copy, as FocusedTask provides.
const TCorrectionTask* TfrmCorrections::TaskById(int AId) const
{
    for (const TCorrectionTask& t : FTasks)
        if (t.Id == AId)
            return &t;
    return nullptr;
}

// Reloads the list and puts the focus on ASelectId, or back on the current task when it is 0. Does
// nothing before Initialize.
void TfrmCorrections::LoadTasks(int ASelectId)
{
    if (!FRepository)
        return;
    // Read before the rows are rewritten; afterwards the focused position could already hold
    // another task's id.
    const int selectId = ASelectId == 0 ? FocusedTaskId() : ASelectId;
    try {
        const TCorrectionTasks tasks = FRepository->List(FCompany.Id, OpenOnly());
        FTasks.assign(tasks.begin(), tasks.end());
    } catch (const ECorrectionError& e) {
        // A failed read empties the list and carries on, so that the grid, summary and buttons all
        // agree that there are no tasks to act on.
        FTasks.clear();
        SetStatus(QStringLiteral("Nie wczytano listy: ") + e.Message(), true);
    } catch (const EDatabaseError& e) {
        FTasks.clear();
        SetStatus(QStringLiteral("Nie wczytano listy: ") + e.Message(), true);
    }
    FView->SetEmptyText(OpenOnly() ? CorrFormU("<Brak korekt do zrobienia>") : CorrFormU("<Brak danych>"));
    FView->BeginUpdate();
    // Record i of the grid is FTasks[i], and callers that select by index depend on it.
    SetGridRowCount(FView, static_cast<int>(FTasks.size()));
    for (int i = 0; i < static_cast<int>(FTasks.size()); ++i) {
        const TCorrectionTask& t = FTasks[i];
        SetGridValue(FView, i, ccId, t.Id);
        SetGridValue(FView, i, ccPeriod, PeriodValue(t));
        SetGridValue(FView, i, ccKind, CorrectionTaskKindText(t));
        SetGridValue(FView, i, ccDocument, t.SourceLabel);
        SetGridValue(FView, i, ccEvent, CorrectionTaskEventText(t));
        SetGridValue(FView, i, ccDescription, t.Description);
        SetGridValue(FView, i, ccDetails, t.Details);
        // A zero amount is shown as an empty cell, as are the dates below when they are 0.
        SetGridValue(FView, i, ccAmount, t.Amount == Currency() ? QVariant() : QVariant::fromValue(t.Amount));
        SetGridValue(FView, i, ccCreatedAt, t.CreatedAt == 0 ? QVariant() : CorrGridDate(t.CreatedAt));
        SetGridValue(FView, i, ccCreatedBy, t.CreatedBy);
        SetGridValue(FView, i, ccState, CorrectionTaskStateText(t));
        SetGridValue(FView, i, ccClosedAt, t.ClosedAt == 0 ? QVariant() : CorrGridDate(t.ClosedAt));
        SetGridValue(FView, i, ccClosedBy, t.ClosedBy);
        SetGridValue(FView, i, ccNote, t.CloseNote);
    }
    FView->EndUpdate();
    FView->FullExpand();
    // The earlier task may be gone, for example closed and hidden by the filter, or there may have
    // been none (id 0). The first task then takes the focus, so the buttons have something to act
    // on.
    if (!FocusTask(selectId) && !FTasks.empty())
        FocusTask(FTasks.front().Id);
    UpdateSummary();
    UpdateButtons();
}

// Counts in the loaded list, not in the database. Open tasks are listed under either filter
// setting, so ticking the box doesn't change the number.
int TfrmCorrections::OpenCount() const
{
    int n = 0;
    for (const TCorrectionTask& t : FTasks)
        if (CorrectionTaskIsOpen(t))
            ++n;
    return n;
}

void TfrmCorrections::UpdateSummary()
{
    const int open = OpenCount();
    QString text = open == 0 ? QStringLiteral("Brak korekt do zrobienia.") : Format(QStringLiteral("Do zrobienia: %d."), open);
    // The second sentence appears only when closed tasks are listed as well: 3 open among 4 listed
    // gives "Do zrobienia: 3. Na liście: 4.".
    if (!OpenOnly() && static_cast<int>(FTasks.size()) > open)
        text += Format(CorrFormU(" Na liście: %d."), static_cast<int>(FTasks.size()));
    FSummary->setText(text);
    FSummary->setToolTip(text);
}

std::vector<int> TfrmCorrections::SelectedTaskIds() const
{
    std::vector<int> ids;
    for (int record : SelectedRecordIndexes(FView)) {
        const int id = GetGridValue(FView, record, ccId).toInt();
        if (id != 0)
            ids.push_back(id);
    }
    return ids;
}

// Gives the tasks a dismissal would act on: the selected ones or, with nothing selected, the
// focused one. Closed tasks and ids no longer in FTasks are dropped, so the result can be empty
// even with rows selected.
std::vector<int> TfrmCorrections::SelectedOpenIds() const
{
    std::vector<int> ids = SelectedTaskIds();
    if (ids.empty() && FocusedTaskId() != 0)
        ids.push_back(FocusedTaskId());
    std::vector<int> open;
    for (int id : ids)
        if (const TCorrectionTask* t = TaskById(id); t && CorrectionTaskIsOpen(*t))
            open.push_back(id);
    return open;
}

// A button is hidden when the user or program lacks the ability altogether, and disabled when it
// only doesn't apply at the moment. Running needs both the administrator flag and the right to
// edit, plus an open task.
void TfrmCorrections::UpdateButtons()
{
    const bool hasOpener = static_cast<bool>(CorrectionDocumentOpener());
    TCorrectionTask task;
    const bool pointsAtDocument =
            FocusedTask(task) && task.SourceKind != TCorrectionSourceKind::cskNone && task.SourceId > 0;
    SetControlVisible(FOpenButton, hasOpener);
    SetControlEnabled(FOpenButton, hasOpener && pointsAtDocument);
    SetControlVisible(FDismissButton, FCanEdit);
    SetControlEnabled(FDismissButton, FCanEdit && !SelectedOpenIds().empty());
    SetControlVisible(FRunButton, FIsAdministrator);
    SetControlEnabled(FRunButton, FIsAdministrator && FCanEdit && OpenCount() > 0);
}

int TfrmCorrections::FocusedTaskId() const
{
    const int record = FocusedRecordIndex(FView);
    // A negative index means that no record has the focus. The 0 returned then is read by the
    // other methods as no task.
    return record < 0 ? 0 : GetGridValue(FView, record, ccId).toInt();
}

bool TfrmCorrections::FocusedTask(TCorrectionTask& ATask) const
{
    const TCorrectionTask* t = TaskById(FocusedTaskId());
    if (!t)
        return false;
    // Copied so that the caller can go on using the task after the list is reloaded.
    ATask = *t;
    return true;
}

bool TfrmCorrections::FocusTask(int AId)
{
    return AId != 0 && LocateGridRow(FView, AId, ccId);
}

bool TfrmCorrections::OpenOnly() const
{
    return FOpenOnly->isChecked();
}

void TfrmCorrections::SetOpenOnly(bool AValue)
{
    if (FOpenOnly->isChecked() == AValue)
        return;
    // The flag silences the toggled handler, so the single reload is the one below.
    FFilterChanging = true;
    FOpenOnly->setChecked(AValue);
    FFilterChanging = false;
    LoadTasks(0);
}

// Checks the tasks against the ledgers, then reloads the list. AQuiet leaves the status alone when
// there is nothing to report. The result is false without a repository or when some check failed,
// even if others succeeded.
bool TfrmCorrections::RefreshTasks(bool AQuiet)
{
    if (!FRepository)
        return false;
    // The ledger check can close and add tasks, so a user without the right to edit gets a plain
    // reload.
    if (!FCanEdit) {
        LoadTasks(0);
        if (!AQuiet)
            SetStatus(CorrFormU("Odświeżono listę (podgląd - bez sprawdzania ewidencji)."));
        return true;
    }
    TCorrectionRefreshResult result;
    QStringList errors;
    try {
        result = TCorrectionLinks::Refresh(FRepository, FConnection, FCompany.Id, FUser);
        // The check can return errors together with its counts, so the status may report closed
        // tasks and failures in one text.
        errors = result.Errors;
    } catch (const ECorrectionError& e) {
        errors << e.Message();
    } catch (const EDatabaseError& e) {
        errors << e.Message();
    }
    // Has to follow the check, so that tasks it closed or added are already reflected in the list.
    LoadTasks(0);
    QStringList parts;
    if (result.Closed > 0)
        parts << Format(QStringLiteral("zamknięte automatycznie (ewidencja zgodna): %d"), result.Closed);
    if (result.Added > 0)
        parts << Format(QStringLiteral("nowe wpisy: %d"), result.Added);
    QString text;
    if (!parts.isEmpty())
        text = CorrFormU("Odświeżono listę - ") + parts.join(QStringLiteral(", ")) + u'.';
    else if (!AQuiet)
        text = CorrFormU("Odświeżono listę - bez zmian w ewidencjach.");
    if (!errors.isEmpty()) {
        // Only the first error is quoted; with three the text ends in "(i 2 innych)".
        text += QStringLiteral(" Nie sprawdzono części ewidencji: ") + errors.front();
        if (errors.size() > 1)
            text += Format(QStringLiteral(" (i %d innych)"), static_cast<int>(errors.size() - 1));
        // The error sentence starts with a space to follow an earlier one. On a quiet refresh
        // without changes there is none, and trimming removes the space.
        text = (text + u'.').trimmed();
    }
    if (!text.isEmpty() || !AQuiet)
        SetStatus(text, !errors.isEmpty());
    return errors.isEmpty();
}

bool TfrmCorrections::OpenDocument()
{
    TCorrectionTask task;
    if (!FocusedTask(task) || task.SourceKind == TCorrectionSourceKind::cskNone || task.SourceId <= 0) {
        SetStatus(CorrFormU("Wskaż na liście wpis dokumentu."), true);
        return false;
    }
    // A copy is kept for the call, so the function stays alive even if the program-wide opener is
    // replaced while it runs.
    const TCorrectionDocumentOpener opener = CorrectionDocumentOpener();
    if (!opener)
        return false;
    bool opened = false;
    try {
        opener(task.SourceKind, task.SourceId);
        opened = true;
    } catch (const Exception& e) {
        SetStatus(e.Message(), true);
    } catch (const std::exception& e) {
        SetStatus(QString::fromUtf8(e.what()), true);
    }
    // Reloaded after a failure too. Passing the id brings the focus back to the same task if it is
    // still listed.
    LoadTasks(task.Id);
    return opened;
}

bool TfrmCorrections::DismissSelected()
{
    if (!FCanEdit) {
        SetStatus(CorrFormU("Oznaczanie wpisów wymaga prawa zmian w firmie."), true);
        return false;
    }
    // The ids are taken before the prompt, so the tasks closed are the ones whose number the user
    // was shown.
    const std::vector<int> ids = SelectedOpenIds();
    if (ids.empty()) {
        SetStatus(CorrFormU("Wskaż na liście wpis do zrobienia."), true);
        return false;
    }
    const QString reason =
            ReasonFunc ? ReasonFunc(QStringLiteral("Oznacz jako zrobione"),
                                    Format(CorrFormU("Wpisy do zrobienia: %d. Oznaczenie zamyka wpisy bez zmian w ewidencjach i deklaracjach - "
                                                     "użyj go, gdy korekta została zrobiona inaczej (np. ręcznie albo w innym programie). "
                                                     "Powód, użytkownik i czas zostaną zapisane przy wpisie."),
                                           static_cast<int>(ids.size())),
                                    QStringLiteral("Oznacz jako zrobione")).trimmed()
                       : QString();
    if (reason.isEmpty())
        return false;
    return DismissTasks(ids, reason) > 0;
}

// Closes each task on its own and returns how many succeeded; one refusal doesn't stop the rest.
// Three ids with one already closed elsewhere give 2, and the status counts 1 failure with its
// first message.
int TfrmCorrections::DismissTasks(const std::vector<int>& AIds, const QString& AReason)
{
    if (!FCanEdit || !FRepository)
        return 0;
    const QString reason = AReason.trimmed();
    if (reason.isEmpty()) {
        SetStatus(CorrFormU("Podaj powód oznaczenia wpisów jako zrobione."), true);
        return 0;
    }
    int closed = 0;
    QStringList failures;
    for (int id : AIds) {
        try {
            FRepository->Close(id, TCorrectionState::cstDismissed, FUser, reason);
            ++closed;
        } catch (const ECorrectionError& e) {
            failures << e.Message();
        } catch (const EDatabaseError& e) {
            failures << e.Message();
        }
    }
    LoadTasks(0);
    QString text = Format(QStringLiteral("Oznaczono jako zrobione: %d."), closed);
    if (!failures.isEmpty())
        text += Format(CorrFormU(" Nie oznaczono: %d - %s"), static_cast<int>(failures.size()), failures.front());
    SetStatus(text, !failures.isEmpty());
    return closed;
}

bool TfrmCorrections::RunCorrections()
{
    // Checked here as well as in the button state, because the method can be called without the
    // button.
    if (!FIsAdministrator || !FCanEdit) {
        SetStatus(CorrFormU("Automat „Wykonaj korekty” jest dostępny tylko dla administratora z prawem zmian w firmie."), true);
        return false;
    }
    // Counts what the form last loaded, and the same number goes into the prompt.
    const int open = OpenCount();
    if (open == 0) {
        SetStatus(CorrFormU("Brak wpisów do zrobienia."), true);
        return false;
    }
    const QString reason =
            ReasonFunc ? ReasonFunc(QStringLiteral("Wykonaj korekty"),
                                    Format(CorrFormU("Wpisy do zrobienia: %d. Automat wykona je okres po okresie: otworzy zamknięte okresy, "
                                                     "cofnie albo ujmie dokumenty, przygotuje korekty ewidencji i deklaracji jako niewysłane "
                                                     "(wysyłka ręczna), zaksięguje i zamknie miesiące KPiR oraz przeliczy niezatwierdzone "
                                                     "zaliczki PIT (zatwierdzenie zaliczek zostaje ręczne). Powód zostanie zapisany przy "
                                                     "wszystkich zmianach. Po zakończeniu zobaczysz raport, a wpisy, których nie udało się "
                                                     "wykonać, zostaną na liście."),
                                           open),
                                    QStringLiteral("Wykonaj korekty")).trimmed()
                       : QString();
    if (reason.isEmpty())
        return false;
    TCorrectionRunReport report;
    try {
        // Lives only inside the try block, so the normal cursor is back before the catch handlers
        // run and before the report dialog opens.
        TCorrectionWaitCursor wait;
        report = RunFunc ? RunFunc(reason) : TCorrectionRunReport();
    } catch (const Exception& e) {
        // Reloaded after a failure too, since a run that stopped partway may already have closed
        // some tasks.
        LoadTasks(0);
        SetStatus(QStringLiteral("Nie wykonano korekt: ") + e.Message(), true);
        return false;
    } catch (const std::exception& e) {
        LoadTasks(0);
        SetStatus(QStringLiteral("Nie wykonano korekt: ") + QString::fromUtf8(e.what()), true);
        return false;
    }
    LoadTasks(0);
    SetStatus(Format(QStringLiteral("Wykonano korekty - zamknięte wpisy: %d, grupy z błędem: %d (szczegóły w raporcie)."), report.Done,
                     report.Failed),
              report.Failed > 0);
    // Shown last, when the list and status behind the dialog are up to date. The method returns
    // true even if groups failed; false means that the run was not started or ended in an
    // exception.
    if (ReportProc)
        ReportProc(report);
    return true;
}
