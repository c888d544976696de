/*
 * Shows one employee's occasional remote work entries in a grid, with the days used this year, and
 * opens a dialog to add or change an entry. The list delegates its commands to the shared records
 * base and plugs in its own editor as FEditor, which runs the entry dialog on the same FWork
 * repository. The dialog edits a copy of the entry and writes it through FWork in Save, and the
 * caller's entry is replaced only after the dialog closes with mrOk. The list then reloads from
 * the repository, so the grid and the yearly summary come from stored data. Without the right to
 * edit, the dialog still opens for viewing.
 */
#include "payroll/hr/windows/uOccasionalRemoteWorkForm.h"

#include "payroll/model/uPayrollCalendar.h"
#include "payroll/model/uPayrollTypes.h"
#include "payroll/storage/uPayrollRepository.h"

#include "db/uAppDateText.h"
#include "db/uCompanyRepository.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/GridView.h"
#include "platform/widgets/NumberEdit.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppFieldValues.h"
#include "ui/uAppGridKeys.h"
#include "ui/uAppReasonForm.h"
#include "ui/uAppTheme.h"

#include <QDate>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

const QString RwfTitle = QStringLiteral("Praca zdalna okazjonalna");

// Grid column indexes used by LoadEntries. From rwcFrom on, the order must match the order in
// which the constructor adds the columns; rwcId is not added there, so AddRecordGrid has to
// provide column 0.
enum TRemoteWorkColumn { rwcId, rwcFrom, rwcTo, rwcDays, rwcRequest, rwcNotes, rwcSavedBy };

int RwfYear(TDateTime ADay)
{
    return ToQDate(ADay).year();
}

} // namespace

// ---- the list ----------------------------------------------------------------------------------------------

TfrmOccasionalRemoteWork::TfrmOccasionalRemoteWork(QWidget* AOwner, TPayrollRepository* ARepository, const TCompany& ACompany,
                                                   qint32 APersonId, const QString& APersonName, const TPayrollAccess& AAccess,
                                                   TDateTime AToday)
    : TEmployeeRecordsForm(AOwner, RwfTitle, ARepository, QStringLiteral("Okno pracy zdalnej wymaga repozytorium kadr i płac."),
                           ACompany, APersonId, APersonName, AAccess, AToday)
{
    resize(820, 460);
    FWork = std::make_unique<TOccasionalRemoteWorkRepository>(ARepository);
    TCompany found;
    // Narrows the right set by the base: editing also needs the company to be found in this
    // repository by its id. The result is passed to the entry dialog too.
    FCanEdit = FCanEdit && ARepository->Companies().FindById(ACompany.Id, found);
    // The lambda reads FWork, FAccess and FCanEdit when it runs, not now, so it sees their values
    // at the time the editor opens.
    FEditor = [this](TRemoteWorkEntry& AEntry) { return TfrmRemoteWorkEntry::Execute(FWork.get(), AEntry, FAccess.UserName, FCanEdit); };

    TLayoutGroup* tools = AddRecordTools([this] { AddEntry(); }, [this] { EditEntry(); }, [this] { DeleteEntry(); });
    AddButton(tools, QStringLiteral("Odśwież"), TAppIcon::aiRefresh, [this] { LoadEntries(0); });

    AddRecordGrid([this] { EditEntry(); });
    AddGridDateColumn(FView, QStringLiteral("Od"), 95);
    AddGridDateColumn(FView, QStringLiteral("Do"), 95);
    AddGridColumn(FView, QStringLiteral("Dni"), TGridValueType::Integer, 60);
    AddGridDateColumn(FView, QStringLiteral("Wniosek z dnia"), 110);
    AddGridColumn(FView, QStringLiteral("Uwagi"), TGridValueType::String, 240);
    AddGridColumn(FView, QStringLiteral("Zapisał"), TGridValueType::String, 140);

    AddRecordsFooter(Format(QStringLiteral("Praca zdalna okazjonalna (art. 67³³ § 1 KP) - na wniosek pracownika złożony w postaci papierowej lub "
                                           "elektronicznej, najwyżej %d dni w roku kalendarzowym. Dni z roku ustania stosunku pracy program "
                                           "wpisuje do świadectwa pracy (pkt 6 ust. 10)."),
                            RemoteWorkYearLimit));
    // Must stay last: it needs FWork, the grid columns and the summary label to exist already.
    LoadEntries(0);
}

TfrmOccasionalRemoteWork::~TfrmOccasionalRemoteWork() = default;

void TfrmOccasionalRemoteWork::Execute(TPayrollRepository* ARepository, const TCompany& ACompany, qint32 APersonId,
                                       const QString& APersonName, const TPayrollAccess& AAccess)
{
    EnsureAppTheme();
    // The result of exec is not needed, because adding, editing and deleting write to the
    // repository while the list is open.
    TfrmOccasionalRemoteWork form(nullptr, ARepository, ACompany, APersonId, APersonName, AAccess);
    form.exec();
}

// Reads the entries again from the repository, fills the grid row by row and then counts the
// summary. The count uses FItems, so it has to come after ShowRecords.
void TfrmOccasionalRemoteWork::LoadEntries(qint32 ASelectId)
{
    ShowRecords(ASelectId, FWork->GetEntries(FCompany.Id, FPersonId), [this](int i, const TRemoteWorkEntry& e) {
        SetGridDate(FView, i, rwcFrom, e.DateFrom);
        SetGridDate(FView, i, rwcTo, e.DateTo);
        SetGridValue(FView, i, rwcDays, e.Days);
        SetGridDate(FView, i, rwcRequest, e.RequestDate);
        // The replacement works on a copy, so the line breaks vanish from the grid text only and
        // the entry keeps them.
        SetGridValue(FView, i, rwcNotes, QString(e.Notes).replace(QStringLiteral("\r\n"), QStringLiteral(" ")));
        SetGridValue(FView, i, rwcSavedBy, e.ModifiedBy);
    });
    const int year = RwfYear(FToday);
    // The last argument is the id of an entry to leave out of the count. Here 0 leaves none out,
    // while the entry dialog passes its own id to get the days of the others.
    FSummary->setText(RemoteWorkSummaryText(year, RemoteWorkDaysInYear(FItems, year, 0)));
}

// Starts from an entry for today with a request dated today and lets the user change it in the
// dialog. It counts as saved only when the editor returns true and the entry has received an id.
// The list is reloaded after a cancel too; the id is then still 0, which keeps the focused row.
bool TfrmOccasionalRemoteWork::AddEntry()
{
    if (!FCanEdit)
        return false;
    TRemoteWorkEntry e = NewRemoteWorkEntry(FCompany.Id, FPersonId, FToday, FToday);
    e.RequestDate = FToday;
    // The dialog takes its subtitle from the entry, so the name has to be set before the editor
    // opens.
    e.PersonName = FPersonName;
    const bool saved = FEditor(e) && e.Id != 0;
    LoadEntries(e.Id);
    if (saved)
        SetStatus(Format(QStringLiteral("Zapisano pracę zdalną %s - %s (%d dni)."), DateToText(e.DateFrom), DateToText(e.DateTo), e.Days));
    return saved;
}

bool TfrmOccasionalRemoteWork::EditEntry()
{
    return EditFocused(QStringLiteral("Zaznacz wpis na liście."));
}

bool TfrmOccasionalRemoteWork::DeleteEntry()
{
    // The base gets three things: the question built from the focused entry, the action that
    // deletes it by id, and the status text for success.
    return DeleteFocused(
        [](const TRemoteWorkEntry& e) {
            return Format(QStringLiteral("Usunąć pracę zdalną %s - %s?"), DateToText(e.DateFrom), DateToText(e.DateTo));
        },
        [this](const TRemoteWorkEntry& e) { FWork->DeleteEntry(e.Id); }, QStringLiteral("Usunięto wpis pracy zdalnej."));
}

// ---- the entry ---------------------------------------------------------------------------------------------

TfrmRemoteWorkEntry::TfrmRemoteWorkEntry(QWidget* AOwner, TOccasionalRemoteWorkRepository* AWork, const TRemoteWorkEntry& AEntry,
                                         const QString& AUserName, bool ACanEdit)
    : TAppCodeForm(AOwner, RwfTitle, AEntry.PersonName), FWork(AWork), FEntry(AEntry), FUserName(AUserName), FCanEdit(ACanEdit)
{
    // The check has to come before ShowInfo, which reads entries through FWork.
    if (!AWork)
        throw EArgumentNilException(QStringLiteral("Okno pracy zdalnej wymaga repozytorium pracy zdalnej."));
    resize(560, 340);
    TLayoutGroup* group = AddGroup(Body(), QStringLiteral("Wpis"));
    TLayoutGroup* period = AddPanel(group, TLayoutDirection::Horizontal);
    FDateFrom = AddDate(period, QStringLiteral("Od:"));
    FDateTo = AddDate(period, QStringLiteral("Do:"));
    TLayoutGroup* days = AddPanel(group, TLayoutDirection::Horizontal);
    FDays = AddNumber(days, QStringLiteral("Dni pracy zdalnej:"), 0, 70);
    FDays->SetDisplayFormat(QStringLiteral("0"));
    // Keeps the typed count between 0 and the yearly limit, so -3 becomes 0. An empty field is
    // left alone, so the user can clear it before typing. Setting the corrected value may raise
    // the signal again, but that value passes the test and the correction ends there.
    connect(FDays, &TNumberEdit::ValueChanged, this, [this] {
        if (FDays->Value().isNull())
            return;
        if (const double value = FDays->AsDouble(); value < 0 || value > RemoteWorkYearLimit)
            FDays->SetValue(std::clamp(value, 0.0, double(RemoteWorkYearLimit)));
    });
    FRequestDate = AddDate(days, QStringLiteral("Wniosek pracownika z dnia:"));
    FNotes = AddMemo(group, QStringLiteral("Uwagi:"), 50);
    LimitMemoLength(FNotes, 500);
    FInfo = AddLabel(group, QString(), true);
    FInfo->setObjectName(QStringLiteral("lblInfo"));

    // "Zapisz" stays, disabled, for a user without the right: the dialog then shows the entry read-only.
    FSaveButton = AddEntryFooter(true, [this] { return Save(); });
    FSaveButton->setObjectName(QStringLiteral("btnSave"));

    // Filling the dates must not recount the days, because the user may have typed a count that
    // differs from the working days of the period. FLoading guards against that, and DateChanged
    // is connected only after the fields are filled.
    FLoading = true;
    SetDateEditValue(FDateFrom, FEntry.DateFrom);
    SetDateEditValue(FDateTo, FEntry.DateTo);
    FDays->SetValue(FEntry.Days);
    SetDateEditValue(FRequestDate, FEntry.RequestDate);
    FNotes->setPlainText(FEntry.Notes);
    FLoading = false;

    for (TDateEdit* edit : {FDateFrom, FDateTo})
        connect(edit, &TDateEdit::DateChanged, this, [this] { DateChanged(); });
    for (QWidget* w : std::initializer_list<QWidget*>{FDateFrom, FDateTo, FDays, FRequestDate, FNotes, FSaveButton})
        SetControlEnabled(w, FCanEdit);
    ShowInfo();
    if (!FCanEdit)
        SetStatus(EmploymentViewOnlyText());
}

// AEntry is written only on mrOk, so a cancelled dialog leaves the caller's entry as it was. What
// comes back is the copy kept by Save, including the id that AddEntry checks.
bool TfrmRemoteWorkEntry::Execute(TOccasionalRemoteWorkRepository* AWork, TRemoteWorkEntry& AEntry, const QString& AUserName, bool ACanEdit)
{
    EnsureAppTheme();
    TfrmRemoteWorkEntry form(nullptr, AWork, AEntry, AUserName, ACanEdit);
    if (form.exec() != mrOk)
        return false;
    AEntry = form.Entry();
    return true;
}

QWidget* TfrmRemoteWorkEntry::InitialFocus()
{
    return FDateFrom;
}

// Starts from FEntry, so fields without a control, such as the ids and the person's name, pass
// through unchanged. The days are cut to a whole number, so 2.9 would give 2.
TRemoteWorkEntry TfrmRemoteWorkEntry::EditedEntry() const
{
    TRemoteWorkEntry e = FEntry;
    e.DateFrom = DateEditValue(FDateFrom);
    e.DateTo = DateEditValue(FDateTo);
    e.RequestDate = DateEditValue(FRequestDate);
    e.Days = static_cast<qint32>(FDays->AsDouble());
    e.Notes = FNotes->toPlainText().trimmed();
    return e;
}

// Proposes the number of working days after a change of either date, replacing a count typed
// earlier. With no start date, or with the 10th as start and the 5th as end, the count stays as it
// is; the information line is refreshed anyway.
void TfrmRemoteWorkEntry::DateChanged()
{
    if (FLoading)
        return;
    const TRemoteWorkEntry e = EditedEntry();
    if (e.DateFrom != 0 && e.DateFrom <= e.DateTo)
        FDays->SetValue(WorkingDaysBetween(e.DateFrom, e.DateTo));
    ShowInfo();
}

// Shows how the yearly limit would be used with this entry, in the year of its start date. The
// entry's stored version is left out by its id, so its days are not counted twice: with 5 days in
// other entries and 3 typed here, the text shows 5 and then 8.
void TfrmRemoteWorkEntry::ShowInfo()
{
    const TRemoteWorkEntry e = EditedEntry();
    if (e.DateFrom == 0) {
        FInfo->setText(Format(QStringLiteral("Praca zdalna okazjonalna - na wniosek pracownika, najwyżej %d dni w roku kalendarzowym "
                                             "(art. 67³³ § 1 KP)."),
                              RemoteWorkYearLimit));
        return;
    }
    const int year = RwfYear(e.DateFrom);
    const int others = RemoteWorkDaysInYear(FWork->GetEntries(e.CompanyId, e.PersonId), year, e.Id);
    FInfo->setText(Format(QStringLiteral("W %d r. pozostałe wpisy: %d dni, z tym wpisem: %d z %d dni (art. 67³³ § 1 KP)."), year, others,
                          others + e.Days, RemoteWorkYearLimit));
}

// Checks the right again because the method is public and can be called without the button. An
// EPayrollError becomes a status message and the result is false, so the user can correct the
// fields; other exceptions pass on to the caller.
bool TfrmRemoteWorkEntry::Save()
{
    if (!FCanEdit) {
        SetStatus(QStringLiteral("Brak prawa zmian - praca zdalna tylko do podglądu."), true);
        return false;
    }
    TRemoteWorkEntry e = EditedEntry();
    try {
        FWork->SaveEntry(e, FUserName);
    } catch (const EPayrollError& ex) {
        SetStatus(ex.Message(), true);
        return false;
    }
    // FEntry takes the new values only after a successful save, so Entry never returns data that
    // the repository refused.
    FEntry = e;
    return true;
}
