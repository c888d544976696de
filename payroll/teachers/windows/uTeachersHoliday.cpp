// The page "Urlop w ferie" of the teachers window: the leave every entitled teacher still has to take in one
// period of school holidays, written for all of them at once.

#include "payroll/teachers/windows/uTeachersForm.h"

#include "platform/rtl/Format.h"
#include "platform/widgets/FilterComboBox.h"
#include "platform/widgets/GridView.h"
#include "ui/uAppCatchToStatus.h"
#include "ui/uAppGrid.h"
#include "ui/uAppGridRecords.h"
#include "ui/uAppGridSearch.h"

#include <QLabel>
#include <QPushButton>

namespace {

// The captions below hold Polish letters as UTF-8 bytes, so each one is decoded explicitly here
// instead of through a conversion that would depend on another encoding.
QString HlText(const char* AText)
{
    return QString::fromUtf8(AText);
}

// Column indexes of the grid. hcId is the hidden column that AddRecordGrid puts first, so the
// caption table in BuildHolidayPage starts at hcPerson. The enum and that table have to keep the
// same order, because FillHolidays writes by index: a caption added in the middle needs its
// constant at the same place.
enum THolidayColumn {
    hcId, hcPerson, hcContracts, hcDays, hcWorkDays, hcLeaveDays, hcSupplementaryDays, hcOtherDays, hcToWrite, hcBlockedDays,
    hcYearLeave, hcYearWork, hcSupplementary, hcSupplementaryUsed, hcSupplementaryLeft, hcNotes
};

} // namespace

void TfrmTeachers::BuildHolidayPage()
{
    TLayoutGroup* page = FPages[int(TTeacherTab::ttHolidays)] = AddGroup(FTabs, HlText("Urlop w ferie"));
    TLayoutGroup* tools = AddPanel(page, TLayoutDirection::Flow);
    // The choice starts empty. FillHolidayChoice fills it from FHolidayList, and item i always
    // stands for period i of that list.
    FHolidayCombo = AddCombo(tools, HlText("Ferie:"), {}, 320);
    FHolidayButton = AddButton(tools, HlText("Wpisz urlop w ferie"), TAppIcon::aiSave, [this] { ApplyHolidayLeave(); });
    // No edit action: Enter does nothing here.
    FHolidayView = AddRecordGrid(page,
                                 HlText("Nauczyciel szkoły z feriami ma urlop wypoczynkowy w czasie ferii (art. 64 ust. 1 KN); dyrektor może "
                                        "go zobowiązać do pracy w ferie - łącznie do 7 dni (ust. 2). Urlop uzupełniający do 8 tygodni razem "
                                        "z urlopem w ferie - gdy urlopu w ferie nie wykorzystano z powodu choroby, odosobnienia, urlopów "
                                        "związanych z rodzicielstwem, dla poratowania zdrowia, ćwiczeń wojskowych (art. 66 ust. 1)."),
                                 {});
    new TAppGridSearch(this, tools, {FHolidayView}, 120);
    FHolidayLabel = AddSummaryLabel(tools);
    const struct {
        const char* Caption;
        int Width;
        bool Text;
    } columns[] = {
        {"Nauczyciel", 170, true},
        {"Umowa", 90, true},
        {"Dni ferii", 60, false},
        {"Praca w ferie (dni)", 80, false},
        {"Urlop wpisany (dni)", 80, false},
        {"Choroba, macierzyński i in. - art. 66 (dni)", 110, false},
        {"Inne nieobecności (dni)", 90, false},
        {"Do wpisania (dni)", 80, false},
        {"Zatwierdzona lista płac (dni)", 100, false},
        {"Rok: urlop w ferie (dni)", 90, false},
        {"Rok: praca w ferie (dni)", 90, false},
        {"Urlop uzupełniający - prawo (dni)", 110, false},
        {"Urlop uzupełniający - wykorzystany (dni)", 120, false},
        {"Urlop uzupełniający - pozostało (dni)", 110, false},
        {"Uwagi", 300, true},
    };
    // The number columns are left out of the automatic footer sums; the page gives its totals in
    // FHolidayLabel instead.
    for (const auto& c : columns) {
        TGridColumn* column = AddGridColumn(FHolidayView, HlText(c.Caption), c.Text ? TGridValueType::String : TGridValueType::Integer, c.Width);
        if (!c.Text)
            ExcludeFromAutoSummary(column);
    }
}

// Index of the chosen period in FHolidayList, or -1. The upper bound matters because the list is
// replaced before the combo is refilled: with three old items, the last one chosen and a new list
// of two, index 2 gives -1 instead of a read past the end.
int TfrmTeachers::ChosenHoliday() const
{
    const int index = FHolidayCombo->currentIndex();
    return index >= 0 && index < FHolidayList.size() ? index : -1;
}

// Sums the rows of the last preview and does not ask the store, so the number is as fresh as the
// last FillHolidays. Rows with 10, 0 and 4 days to write give 14.
int TfrmTeachers::HolidayDaysToWrite() const
{
    int days = 0;
    for (const TTeacherHolidayRow& R : FHolidayRows)
        days += TeacherHolidayPeriodRangeDays(R.Period);
    return days;
}

void TfrmTeachers::FillHolidayChoice()
{
    // The id survives the refill; FHolidayList is already the new one, the items are still the old ones.
    const int oldIndex = FHolidayCombo->currentIndex();
    const qint32 remembered = oldIndex >= 0 ? FHolidayCombo->itemData(oldIndex).toInt() : 0;
    // The earlier flag is put back at the end instead of false, because the caller may itself be
    // loading. While it is set, clearing and refilling the combo does not fill the page; the
    // single FillHolidays below does.
    const bool loading = FLoading;
    FLoading = true;
    FHolidayCombo->clear();
    for (const TTeacherFreeDay& D : FHolidayList)
        FHolidayCombo->addItem(TeacherFreeDayText(D), D.Id);
    // The remembered period wins if it is still listed. Otherwise the first one in list order that
    // has not ended by StatusDate is taken, and failing that the last one. With a status date of 1
    // March and periods ending 16 February and 31 August, the second is chosen. An empty list
    // leaves the index at -1.
    int index = RecordIndexOfId(FHolidayList, remembered);
    for (int i = 0; index < 0 && i < FHolidayList.size(); ++i)
        if (FHolidayList[i].DateTo >= StatusDate())
            index = i;
    if (index < 0)
        index = FHolidayList.size() - 1;
    FHolidayCombo->setCurrentIndex(index);
    FLoading = loading;
    FillHolidays();
}

void TfrmTeachers::FillHolidays()
{
    const int chosen = ChosenHoliday();
    FHolidayRows = FCanView && chosen >= 0 ? FTeachers->HolidayPreview(FCompany.Id, FHolidayList[chosen].Id) : TTeacherHolidayRows();
    // Read before the rows are rewritten. The hidden id is the person's, so the focus follows the
    // same teacher even when the new preview puts them in another row.
    const qint32 focused = FocusedGridInt(FHolidayView, hcId);
    TGridTableView* v = FHolidayView;
    v->BeginUpdate();
    SetGridRowCount(v, FHolidayRows.size());
    int persons = 0;
    for (int i = 0; i < FHolidayRows.size(); ++i) {
        const TTeacherHolidayRow& R = FHolidayRows[i];
        const int toWrite = TeacherHolidayPeriodRangeDays(R.Period);
        // The label counts teachers with days left to write, which can be fewer than the rows
        // shown.
        if (toWrite > 0)
            ++persons;
        SetGridValue(v, i, hcId, R.PersonId);
        SetGridValue(v, i, hcPerson, R.PersonName);
        SetGridValue(v, i, hcContracts, R.ContractNumbers);
        SetGridValue(v, i, hcDays, R.Period.Days);
        SetGridValue(v, i, hcWorkDays, R.Period.WorkDays);
        SetGridValue(v, i, hcLeaveDays, R.Period.LeaveDays);
        SetGridValue(v, i, hcSupplementaryDays, R.Period.SupplementaryDays);
        SetGridValue(v, i, hcOtherDays, R.Period.OtherDays);
        SetGridValue(v, i, hcToWrite, toWrite);
        SetGridValue(v, i, hcBlockedDays, R.Period.BlockedDays);
        SetGridValue(v, i, hcYearLeave, R.Year.LeaveDays);
        SetGridValue(v, i, hcYearWork, R.Year.WorkDays);
        SetGridValue(v, i, hcSupplementary, R.Year.Supplementary);
        SetGridValue(v, i, hcSupplementaryUsed, R.Year.SupplementaryUsed);
        SetGridValue(v, i, hcSupplementaryLeft, TeacherHolidayYearSupplementaryLeft(R.Year));
        SetGridValue(v, i, hcNotes, TeacherHolidayYearWarningText(R.Year));
    }
    v->EndUpdate();
    if (focused != 0)
        LocateGridRow(v, focused, hcId);

    const int days = HolidayDaysToWrite();
    QString label;
    if (FCanView && !FHolidayList.isEmpty()) {
        int year = 0, month = 0, day = 0;
        // The year in the label is the year in which the period starts: one from 22 December 2025
        // to 6 January 2026 is reported under 2025. Without a choice the first period of the list
        // gives the year.
        DecodeDate(FHolidayList[chosen >= 0 ? chosen : 0].DateFrom, year, month, day);
        label = Format(HlText("Nauczycieli: %d, urlop do wpisania: %d dni (%d osób); urlop uzupełniający - rok %d."), int(FHolidayRows.size()),
                       days, persons, year);
    } else if (FCanView) {
        label = HlText("Brak ferii w kalendarzu - wpisz je na zakładce Dni bez zajęć (rodzaj „ferie”).");
    }
    FHolidayLabel->setText(label);
    FHolidayLabel->setToolTip(label);
    FHolidayButton->setEnabled(FCanEdit && days > 0);
}

// The choice is set quietly, so the preview is read once, by the call below, and not a second time
// by the change handler.
bool TfrmTeachers::SelectHoliday(qint32 AFreeDayId)
{
    if (!SelectQuietly(FHolidayCombo, RecordIndexOfId(FHolidayList, AFreeDayId)))
        return false;
    FillHolidays();
    return true;
}

// Writes the leave in this order: right, choice, days to write, question, store, reload. Each
// refusal before the question leaves its reason in the status, while a declined question changes
// nothing and sets no text.
bool TfrmTeachers::ApplyHolidayLeave()
{
    if (!RequireEdit())
        return false;
    const int chosen = ChosenHoliday();
    if (chosen < 0) {
        SetStatus(HlText("Wybierz ferie (zakładka Dni bez zajęć - rodzaj „ferie”)."), true);
        return false;
    }
    const int days = HolidayDaysToWrite();
    if (days == 0) {
        SetStatus(HlText("W wybranych feriach nie ma dni urlopu do wpisania (urlop już wpisany, nieobecności, praca w ferie albo zatwierdzone "
                         "listy płac)."),
                  true);
        return false;
    }
    // A copy, so the question and the id passed to the store speak of the same period even if the
    // list is reloaded while the question is open.
    const TTeacherFreeDay holidays = FHolidayList[chosen];
    if (!FConfirmApply(Format(HlText("Wpisać urlop wypoczynkowy w czasie ferii (art. 64 ust. 1 KN): %s - %d dni? Dni z nieobecnościami i pracą "
                                     "w ferie zostają bez zmian."),
                              TeacherFreeDayText(holidays), days)))
        return false;
    TTeacherHolidayApply result;
    if (!CatchToStatus<EPayrollError>(*this, [&] { result = FTeachers->ApplyHolidayLeave(FCompany.Id, holidays.Id, FAccess.UserName); }))
        return false;
    // The reload comes before the status is set, so the grids already show the written leave and
    // the result text is the last one put in the status line.
    LoadAll();
    QString status = Format(HlText("Wpisano urlop w ferie: nauczycieli %d, okresów %d, dni %d."), result.Persons, result.Absences, result.Days);
    // A partial success is possible: the skipped cases are listed and the status is marked as an
    // error, yet the method still returns true when at least one absence was written.
    if (!result.Errors.isEmpty())
        status += HlText(" Pominięto: ") + result.Errors.join(QStringLiteral("; "));
    SetStatus(status, !result.Errors.isEmpty());
    return result.Absences > 0;
}
