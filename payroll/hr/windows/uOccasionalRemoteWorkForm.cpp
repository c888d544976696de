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
const QString RwfViewOnly = QStringLiteral("Tylko podgląd - zmiany wymagają prawa zmian umów o pracę.");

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
    : TAppCodeForm(AOwner, RwfTitle, APersonName), FRepository(ARepository)
{
    if (!ARepository)
        throw EArgumentNilException(QStringLiteral("Okno pracy zdalnej wymaga repozytorium kadr i płac."));
    resize(820, 460);
    FWork = std::make_unique<TOccasionalRemoteWorkRepository>(ARepository);
    FCompany = ACompany;
    FPersonId = APersonId;
    FPersonName = APersonName;
    FAccess = AAccess;
    TCompany found;
    FCanEdit = AAccess.CanEditEmployment() && ARepository->Companies().FindById(ACompany.Id, found);
    FToday = AToday != 0 ? DateOf(AToday) : DateOf(Now());
    FEditor = [this](TRemoteWorkEntry& AEntry) { return TfrmRemoteWorkEntry::Execute(FWork.get(), AEntry, FAccess.UserName, FCanEdit); };
    FConfirm = [](const QString& AMessage) { return ::Confirm(AMessage, RwfTitle, false, QStringLiteral("Usuń")); };

    TLayoutGroup* tools = AddPanel(Body(), TLayoutDirection::Flow);
    FAddButton = AddButton(tools, QStringLiteral("Dodaj"), TAppIcon::aiAdd, [this] { AddEntry(); });
    FEditButton = AddButton(tools, QStringLiteral("Edytuj"), TAppIcon::aiEdit, [this] { EditEntry(); });
    FDeleteButton = AddButton(tools, QStringLiteral("Usuń"), TAppIcon::aiDelete, [this] { DeleteEntry(); });
    AddButton(tools, QStringLiteral("Odśwież"), TAppIcon::aiRefresh, [this] { LoadEntries(0); });

    FView = AddGrid(Body(), 260);
    SetupReadOnlyGrid(FView);
    AddGridColumn(FView, QStringLiteral("Id"), TGridValueType::Integer, 0, true);
    AddGridDateColumn(FView, QStringLiteral("Od"), 95);
    AddGridDateColumn(FView, QStringLiteral("Do"), 95);
    AddGridColumn(FView, QStringLiteral("Dni"), TGridValueType::Integer, 60);
    AddGridDateColumn(FView, QStringLiteral("Wniosek z dnia"), 110);
    AddGridColumn(FView, QStringLiteral("Uwagi"), TGridValueType::String, 240);
    AddGridColumn(FView, QStringLiteral("Zapisał"), TGridValueType::String, 140);
    FView->OnFocusedRecordChanged = [this](TGridTableView*, int, int, bool) { UpdateButtons(); };
    BindGridActions(FView, {[this] { EditEntry(); }, {}, {}});

    FSummary = AddSummaryLabel(Body());
    AddLabel(Body(),
             Format(QStringLiteral("Praca zdalna okazjonalna (art. 67³³ § 1 KP) - na wniosek pracownika złożony w postaci papierowej lub "
                                   "elektronicznej, najwyżej %d dni w roku kalendarzowym. Dni z roku ustania stosunku pracy program wpisuje "
                                   "do świadectwa pracy (pkt 6 ust. 10)."),
                    RemoteWorkYearLimit),
             true);
    AddFooterButton(QStringLiteral("Zamknij"), TAppIcon::aiExit, nullptr, mrCancel);
    if (!FCanEdit)
        SetStatus(RwfViewOnly);
    LoadEntries(0);
}

TfrmOccasionalRemoteWork::~TfrmOccasionalRemoteWork() = default;

void TfrmOccasionalRemoteWork::Execute(TPayrollRepository* ARepository, const TCompany& ACompany, qint32 APersonId,
                                       const QString& APersonName, const TPayrollAccess& AAccess)
{
    EnsureAppTheme();
    TfrmOccasionalRemoteWork form(nullptr, ARepository, ACompany, APersonId, APersonName, AAccess);
    form.exec();
}

void TfrmOccasionalRemoteWork::LoadEntries(qint32 ASelectId)
{
    if (ASelectId == 0)
        ASelectId = FocusedGridInt(FView, rwcId);
    FItems = FWork->GetEntries(FCompany.Id, FPersonId);
    FView->BeginUpdate();
    SetGridRowCount(FView, static_cast<int>(FItems.size()));
    for (int i = 0; i < FItems.size(); ++i) {
        const TRemoteWorkEntry& e = FItems[i];
        SetGridValue(FView, i, rwcId, e.Id);
        SetGridDate(FView, i, rwcFrom, e.DateFrom);
        SetGridDate(FView, i, rwcTo, e.DateTo);
        SetGridValue(FView, i, rwcDays, e.Days);
        SetGridDate(FView, i, rwcRequest, e.RequestDate);
        SetGridValue(FView, i, rwcNotes, QString(e.Notes).replace(QStringLiteral("\r\n"), QStringLiteral(" ")));
        SetGridValue(FView, i, rwcSavedBy, e.ModifiedBy);
    }
    FView->EndUpdate();
    if (ASelectId != 0)
        LocateGridRow(FView, ASelectId, rwcId);
    const int year = RwfYear(FToday);
    FSummary->setText(RemoteWorkSummaryText(year, RemoteWorkDaysInYear(FItems, year, 0)));
    UpdateButtons();
}

bool TfrmOccasionalRemoteWork::SelectEntry(qint32 AId)
{
    const bool found = LocateGridRow(FView, AId, rwcId);
    UpdateButtons();
    return found;
}

int TfrmOccasionalRemoteWork::SelectedIndex() const
{
    const qint32 id = FocusedGridInt(FView, rwcId);
    return id == 0 ? -1 : IndexOfRemoteWorkEntry(FItems, id);
}

void TfrmOccasionalRemoteWork::UpdateButtons()
{
    const bool selected = SelectedIndex() != -1;
    FAddButton->setEnabled(FCanEdit);
    FEditButton->setEnabled(selected);
    FDeleteButton->setEnabled(FCanEdit && selected);
}

bool TfrmOccasionalRemoteWork::AddEntry()
{
    if (!FCanEdit)
        return false;
    TRemoteWorkEntry e = NewRemoteWorkEntry(FCompany.Id, FPersonId, FToday, FToday);
    e.RequestDate = FToday;
    e.PersonName = FPersonName;
    const bool saved = FEditor(e) && e.Id != 0;
    LoadEntries(e.Id);
    if (saved)
        SetStatus(Format(QStringLiteral("Zapisano pracę zdalną %s - %s (%d dni)."), DateToText(e.DateFrom), DateToText(e.DateTo), e.Days));
    return saved;
}

bool TfrmOccasionalRemoteWork::EditEntry()
{
    const int index = SelectedIndex();
    if (index < 0) {
        SetStatus(QStringLiteral("Zaznacz wpis na liście."), true);
        return false;
    }
    TRemoteWorkEntry e = FItems[index];
    const bool saved = FEditor(e);
    LoadEntries(e.Id);
    return saved;
}

bool TfrmOccasionalRemoteWork::DeleteEntry()
{
    const int index = SelectedIndex();
    if (!FCanEdit || index < 0)
        return false;
    const TRemoteWorkEntry e = FItems[index];
    if (!FConfirm(Format(QStringLiteral("Usunąć pracę zdalną %s - %s?"), DateToText(e.DateFrom), DateToText(e.DateTo))))
        return false;
    try {
        FWork->DeleteEntry(e.Id);
    } catch (const EPayrollError& ex) {
        SetStatus(ex.Message(), true);
        return false;
    }
    LoadEntries(0);
    SetStatus(QStringLiteral("Usunięto wpis pracy zdalnej."));
    return true;
}

// ---- the entry ---------------------------------------------------------------------------------------------

TfrmRemoteWorkEntry::TfrmRemoteWorkEntry(QWidget* AOwner, TOccasionalRemoteWorkRepository* AWork, const TRemoteWorkEntry& AEntry,
                                         const QString& AUserName, bool ACanEdit)
    : TAppCodeForm(AOwner, RwfTitle, AEntry.PersonName), FWork(AWork), FEntry(AEntry), FUserName(AUserName), FCanEdit(ACanEdit)
{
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
        SetStatus(RwfViewOnly);
}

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

void TfrmRemoteWorkEntry::DateChanged()
{
    if (FLoading)
        return;
    const TRemoteWorkEntry e = EditedEntry();
    if (e.DateFrom != 0 && e.DateFrom <= e.DateTo)
        FDays->SetValue(WorkingDaysBetween(e.DateFrom, e.DateTo));
    ShowInfo();
}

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
    FEntry = e;
    return true;
}
