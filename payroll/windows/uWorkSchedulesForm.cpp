/*
 * Shows, edits, checks and prints an employee's working time: a schedule for the whole settlement
 * period and a work record card for one month. LoadSchedule turns the chosen person and month into
 * settings, a period, a date range and the stored days; Validate then fills the problem list, and
 * ShowSchedule and ShowCard draw the result. Schedule edits stay in FDays with FDirty set until
 * SaveSchedule writes them, while work records and the night start go to the repository at once.
 * FLoading silences the change handlers while code moves the combos or rebuilds the grids. Two
 * dialogs and a set of text parsers supply the edited values.
 */
#include "payroll/windows/uWorkSchedulesForm.h"

#include "payroll/model/uPayroll.h"
#include "payroll/model/uPayrollTypes.h"
#include "payroll/windows/uWorkTimePrint.h"
#include "platform/rtl/Format.h"
#include "platform/widgets/FilterComboBox.h"
#include "ui/print/uPrintReport.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppFieldValues.h"
#include "ui/uAppGridKeys.h"
#include "ui/uAppGridSearch.h"
#include "ui/uAppMnemonics.h"

#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTabWidget>
#include <algorithm>
#include <cmath>

namespace {

const QString WindowTitle = QStringLiteral("Czas pracy");
const QString ProblemsCaption = QStringLiteral("Kontrola harmonogramu");
const QString StartCaption = QStringLiteral("Początek pracy (gg:mm):");
const QString StartError = QStringLiteral("Podaj początek pracy jako gg:mm (np. 7:00).");
const QString BreaksError = QStringLiteral("Przerwy na karmienie: liczba minut od 0 do 90 (art. 187 KP).");
// Minutes from midnight: 21:00, 22:00 and 23:00. The night combo lists them in this order and
// NightChanged indexes this array with the combo index, so reordering it changes which value a
// choice saves.
const int NightStarts[] = {1260, 1320, 1380};

// Column numbers of the schedule grid. They follow the order in which columns are added: WsDayGrid
// adds the first three and the window's constructor adds the rest, so a column inserted in one
// place has to be inserted in the other.
enum { wscId, wscDate, wscDayName, wscKind, wscStart, wscEnd, wscHours, wscNight, wscNotes };
// Column numbers of the card grid. wccWorked to wccAbsence must stay consecutive, because ShowCard
// fills these six with wccWorked + c.
enum { wccId, wccDate, wccDayName, wccSchedule, wccSymbol, wccWorked, wccNight, wccSunday, wccOvertime50, wccOvertime100, wccAbsence };

// Built on the first call and then shared, so an index in the pattern combo refers to the same
// pattern in FillPattern, FillOffsets and SuggestedOffset, and references into the list stay
// valid.
const QList<TSchedulePattern>& WsPatterns()
{
    static const QList<TSchedulePattern> patterns = StandardSchedulePatterns();
    return patterns;
}

QStringList WsMonthNames()
{
    return {QStringLiteral("styczeń"), QStringLiteral("luty"),     QStringLiteral("marzec"),   QStringLiteral("kwiecień"),
            QStringLiteral("maj"),     QStringLiteral("czerwiec"), QStringLiteral("lipiec"),   QStringLiteral("sierpień"),
            QStringLiteral("wrzesień"), QStringLiteral("październik"), QStringLiteral("listopad"), QStringLiteral("grudzień")};
}

QString WsKindEntry(TScheduleDayKind AKind) { return ScheduleDayKindCode(AKind) + QStringLiteral(" - ") + ScheduleDayKindText(AKind); }

// The order must match the numeric values of TScheduleDayKind: the day dialog selects an entry
// with int(Kind) and casts the combo index straight back to the enum.
QStringList WsKindEntries()
{
    QStringList entries;
    for (TScheduleDayKind kind : {TScheduleDayKind::sdkWork, TScheduleDayKind::sdkFree, TScheduleDayKind::sdkSundayHoliday,
                                  TScheduleDayKind::sdkCompensation})
        entries << WsKindEntry(kind);
    return entries;
}

QString WsDialogSubtitle(TDateTime ADate) { return Format(QStringLiteral("%s, %s"), PayrollDateText(ADate), WeekDayName(ADate)); }

QLabel* WsWrappedInfo(TAppCodeForm& AForm, const QString& AText)
{
    QLabel* label = AForm.AddLabel(AForm.Body(), AText, true);
    label->setWordWrap(true);
    return label;
}

// Zero becomes an empty cell, so that the card shows figures just where there is something to
// report; 450 minutes becomes 7.5.
QVariant WsHoursCell(int AMinutes) { return AMinutes == 0 ? QVariant() : QVariant(AMinutes / 60.0); }

void WsNumberColumn(TGridTableView* AView, const QString& ACaption, int AWidth)
{
    SetColumnDisplayFormat(AddGridColumn(AView, ACaption, TGridValueType::Float, AWidth), QStringLiteral(",0.##"));
}

// A grid of one row a day: the hidden row number, the date and its weekday come first in both.
TGridTableView* WsDayGrid(TAppCodeForm& AForm, TLayoutGroup* ATab, int AHeight)
{
    TGridTableView* view = AForm.AddGrid(ATab, AHeight);
    ATab->SetItemStretch(view, 1);
    SetupReadOnlyGrid(view);
    // This hidden column holds the row's 1-based position in FDates or FCard.Days. The edit
    // methods read it back from the focused row, and the grid is relocated by it after a refill.
    AddGridColumn(view, QStringLiteral("Id"), TGridValueType::Integer, 0, true);
    AddGridDateColumn(view, QStringLiteral("Data"), 90);
    AddGridColumn(view, QStringLiteral("Nazwa dnia"), TGridValueType::String, 100);
    return view;
}

// Takes the length from the calendar, so February ends on the 28th or the 29th depending on the
// year.
TDateTime WsMonthEnd(TDateTime AMonthStart)
{
    const QDate d = ToQDate(AMonthStart);
    return EncodeDate(d.year(), d.month(), d.daysInMonth());
}

void WsSetLabel(QLabel* ALabel, const QString& AText)
{
    ALabel->setText(AText);
    ALabel->setToolTip(AText);
}

} // namespace

// ---- texts and parsers -------------------------------------------------------------------------------------

QString WeekDayName(TDateTime ADate)
{
    static const QStringList names = {QStringLiteral("poniedziałek"), QStringLiteral("wtorek"), QStringLiteral("środa"),
                                      QStringLiteral("czwartek"),     QStringLiteral("piątek"), QStringLiteral("sobota"),
                                      QStringLiteral("niedziela")};
    // Qt numbers weekdays from 1 for Monday to 7 for Sunday, hence the shift by one. The date has
    // to be valid, since Qt returns 0 for an invalid one.
    return names[ToQDate(ADate).dayOfWeek() - 1];
}

// Turns a typed time into minutes from midnight. Minutes are optional but need two digits when
// given: "7" gives 420 and "7.30" gives 450, while "7:5" and "24:00" are refused. AMinute is
// written only on success.
bool ParseTimeOfDay(const QString& AText, int& AMinute)
{
    static const QRegularExpression pattern(QStringLiteral("^([0-9]{1,2})(?:[:.]([0-9]{2}))?$"));
    const QRegularExpressionMatch m = pattern.match(AText.trimmed());
    if (!m.hasMatch())
        return false;
    const int hours = m.captured(1).toInt();
    const int minutes = m.captured(2).isEmpty() ? 0 : m.captured(2).toInt();
    if (hours > 23 || minutes > 59)
        return false;
    AMinute = hours * 60 + minutes;
    return true;
}

// Accepts either a clock form or a decimal number of hours, from 0 to 24 h inclusive. Zero passes
// here, and a caller that needs real work must refuse it itself, as the schedule-day dialog does.
// AMinutes is left alone on failure.
bool ParseDuration(const QString& AText, int& AMinutes)
{
    static const QRegularExpression clock(QStringLiteral("^([0-9]{1,2}):([0-9]{2})$"));
    const QString text = AText.trimmed();
    const QRegularExpressionMatch m = clock.match(text);
    if (m.hasMatch()) {
        const int minutes = m.captured(2).toInt();
        const int result = m.captured(1).toInt() * 60 + minutes;
        // The limit is tested on the total, so "24:00" passes as 1440 and "24:01" fails. The
        // pattern allows two digits for minutes, so "1:75" has to be caught separately.
        if (minutes > 59 || result > 1440)
            return false;
        AMinutes = result;
        return true;
    }
    const TFormatSettings& settings = DefaultFormatSettings();
    QString number = text;
    // Dot and comma are both accepted: dots become commas first, then commas become the separator
    // that TryStrToFloat expects. "7.5" and "7,5" both give 450 minutes.
    number.replace(u'.', u',').replace(u',', settings.DecimalSeparator);
    double hours = 0;
    if (!TryStrToFloat(number, hours, settings) || !std::isfinite(hours) || hours < 0 || hours > 24)
        return false;
    // The product is cleared of binary noise first, so that 0,025 h is the half minute it was typed as.
    const double minutes = std::round(hours * 60 * 1e6) / 1e6;
    // Rounds to a whole minute: "7,33" is 439.8 and becomes 440. With the default rounding mode an
    // exact half goes to the even minute, so 1.5 becomes 2.
    AMinutes = static_cast<int>(std::nearbyint(minutes));
    return true;
}

// Two decimals are enough for a round trip through ParseDuration: the rounding error is at most
// 0.005 h, or 0.3 minute, which is less than half a minute. 440 minutes is shown as 7.33 h, read
// back as 439.8 and rounded to 440.
QString HoursInputText(int AMinutes) { return FormatFloat(QStringLiteral("0.##"), AMinutes / 60.0); }

// Builds the per-day callback that Validate hands to the schedule check. The parental data and
// settings are captured by copy, so the callback does not depend on the caller's objects staying
// alive.
TScheduleDayCheck ParentalDayCheck(const TParentalData& AParental, const TScheduleSettings& ASettings)
{
    // Remembers which kinds of warning were already given. It sits behind a shared pointer because
    // the lambda's captures are const and the callback may be copied; the copies then share one
    // set. Validate makes a new callback on each run, so a warning comes back at the next check.
    auto reported = std::make_shared<TParentalConsentKinds>();
    return [AParental, ASettings, reported](const TScheduleDay& ADay) {
        TScheduleProblems problems;
        for (const TParentalViolation& v : AParental.CheckWorkDay(ParentalWorkDayFromSchedule(ADay, ASettings, 0))) {
            const bool warning = v.Severity == TParentalSeverity::pvsWarning;
            if (warning) {
                // A warning is listed once per kind, at the first day that raises it. Errors skip
                // this test and are listed for each day concerned.
                if (reported->Contains(v.Kind))
                    continue;
                reported->Include(v.Kind);
            }
            TScheduleProblem p;
            p.Severity = warning ? TScheduleProblemSeverity::spsWarning : TScheduleProblemSeverity::spsError;
            p.Date = DateOf(ADay.Date);
            p.Text = v.DisplayText();
            problems << p;
        }
        return problems;
    };
}

// ---- the schedule-day dialog -------------------------------------------------------------------------------

TfrmScheduleDay::TfrmScheduleDay(QWidget* AOwner, const TScheduleDay& ADay)
    : TAppRecordDialogOf(AOwner, QStringLiteral("Dzień harmonogramu"), WsDialogSubtitle(ADay.Date), ADay, QString(), true)
{
    resize(560, height());
    FKind = AddCombo(Body(), QStringLiteral("Rodzaj dnia:"), WsKindEntries());
    TLayoutGroup* row = AddPanel(Body(), TLayoutDirection::Horizontal);
    FStart = AddText(row, StartCaption, 5, 80);
    FStart->setObjectName(QStringLiteral("edtStart"));
    FDuration = AddText(row, QStringLiteral("Czas pracy (godz., np. 12 albo 7:30):"), 5, 80);
    FNotes = AddText(Body(), QStringLiteral("Uwagi:"), 200);
    WsWrappedInfo(*this, QStringLiteral("Zmiana nocna należy do dnia, w którym się zaczyna (np. 19:00 przez 12 godz. - do 7:00 następnego "
                                        "dnia). Dzień wolny: W5 - z tytułu przeciętnie pięciodniowego tygodnia pracy, WN - niedziela lub "
                                        "święto, WS - w zamian za pracę w niedzielę lub święto."));
    FinishRecordDialog();

    FKind->setCurrentIndex(int(ADay.Kind));
    // For other kinds of day the time fields stay blank instead of showing 0:00 and 0.
    if (ADay.Kind == TScheduleDayKind::sdkWork) {
        FStart->setText(TimeOfDayText(ADay.StartMinute));
        FDuration->setText(HoursInputText(ADay.Minutes));
    }
    FNotes->setText(ADay.Notes);
    connect(FKind, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] { UpdateFields(); });
    // The kind was selected before the signal was connected, so the enabled state has to be set
    // once by hand.
    UpdateFields();
}

// Only a working day has a start and a length. Text already typed stays in the disabled fields, so
// switching back to work restores it; ReadDay ignores it for the other kinds.
void TfrmScheduleDay::UpdateFields()
{
    const bool work = FKind->currentIndex() == int(TScheduleDayKind::sdkWork);
    SetControlEnabled(FStart, work);
    SetControlEnabled(FDuration, work);
}

// Reads into a local day first, so a refused entry leaves FRecord as it was.
bool TfrmScheduleDay::DoSave()
{
    TScheduleDay day;
    if (!ReadDay(day))
        return false;
    FRecord = day;
    return true;
}

bool TfrmScheduleDay::ReadDay(TScheduleDay& ADay)
{
    // Starts from the edited record, so that fields the dialog does not show, such as the id,
    // date, person and company, survive the edit.
    TScheduleDay day = FRecord;
    const int kind = FKind->currentIndex();
    // A combo without a selection has index -1, which is taken as a free day rather than cast to
    // the enum.
    day.Kind = kind < 0 ? TScheduleDayKind::sdkFree : static_cast<TScheduleDayKind>(kind);
    day.Notes = FNotes->text().trimmed();
    // Times are cleared first and set again just for a working day, so a day changed from work to
    // free does not keep its old hours.
    day.StartMinute = 0;
    day.Minutes = 0;
    if (day.Kind == TScheduleDayKind::sdkWork) {
        int start = 0, minutes = 0;
        if (!ParseTimeOfDay(FStart->text(), start)) {
            SetStatus(StartError, true);
            return false;
        }
        // A working day of zero length is refused here, although ParseDuration accepts 0.
        if (!ParseDuration(FDuration->text(), minutes) || minutes <= 0) {
            SetStatus(QStringLiteral("Podaj czas pracy w godzinach (np. 12 albo 7:30), najwyżej 24."), true);
            return false;
        }
        day.StartMinute = start;
        day.Minutes = minutes;
    }
    ADay = day;
    return true;
}

// ---- the work-record-day dialog ----------------------------------------------------------------------------

TfrmWorkRecordDay::TfrmWorkRecordDay(QWidget* AOwner, const TWorkRecordDay& ARecord, const TScheduleDay& AScheduled, bool AHasRecord,
                                     bool AShowBreaks)
    : TAppCodeForm(AOwner, QStringLiteral("Czas pracy w dniu"), WsDialogSubtitle(ARecord.Date)), FRecord(ARecord), FShowBreaks(AShowBreaks)
{
    resize(560, height());
    WsWrappedInfo(*this, QStringLiteral("Harmonogram: ") + AScheduled.Text());
    TLayoutGroup* row = AddPanel(Body(), TLayoutDirection::Horizontal);
    FStart = AddText(row, StartCaption, 5, 80);
    FStart->setObjectName(QStringLiteral("edtStart"));
    FDuration = AddText(row, QStringLiteral("Przepracowano (godz.; 0 - bez pracy):"), 5, 80);
    FBreaks = AddText(row, QStringLiteral("Przerwy na karmienie (min):"), 3, 60);
    FBreaks->setToolTip(QStringLiteral("Przerwy na karmienie piersią wykorzystane w tym dniu (np. późniejsze przyjście albo wcześniejsze "
                                       "wyjście) - wliczane do czasu pracy (art. 187 § 1 KP): przepracowano = obecność + przerwy. "
                                       "Najwyżej 90 min."));
    SetControlVisible(FBreaks, AShowBreaks);
    FNotes = AddText(Body(), QStringLiteral("Uwagi (np. polecenie pracy w godzinach nadliczbowych):"), 200);
    WsWrappedInfo(*this, QStringLiteral("Wpisz rzeczywisty czas pracy, gdy różni się od harmonogramu (praca dłużej, krócej, w dniu wolnym). "
                                        "Nadgodziny i godziny nocne wylicza karta ewidencji; nieobecności - w oknie „Nieobecności”."));

    // The middle button stands between "Zapisz" and "Anuluj", so the footer is built here.
    QPushButton* save = AddFooterButton(QStringLiteral("Zapisz"), TAppIcon::aiSave, [this] {
        TWorkRecordDay record;
        // On bad input the dialog stays open with the status text from ReadRecord; FRecord is
        // replaced only once the whole entry has been read.
        if (!ReadRecord(record))
            return;
        FRecord = record;
        accept();
    });
    save->setDefault(true);
    // Going back to the schedule means deleting the stored record, so the button exists only when
    // there is one. It closes the dialog without reading the fields, which lets it work even when
    // they hold invalid text.
    if (AHasRecord)
        FScheduleButton = AddFooterButton(QStringLiteral("Według harmonogramu"), TAppIcon::aiDelete, [this] {
            FDelete = true;
            accept();
        });
    AddFooterButton(QStringLiteral("Anuluj"), TAppIcon::aiCancel, nullptr, mrCancel);

    // A stored record supplies the initial values; without one the scheduled times are offered, so
    // a day that went to plan needs no typing.
    int start = AHasRecord ? ARecord.StartMinute : AScheduled.StartMinute;
    const int minutes = AHasRecord ? ARecord.Minutes : AScheduled.Minutes;
    // An unplanned day has no scheduled start, so 420 (7:00) is offered instead of midnight. A
    // start of 0 in a stored record or on a scheduled working day is a real midnight and is kept.
    if (start == 0 && AScheduled.Kind != TScheduleDayKind::sdkWork && !AHasRecord)
        start = 420;
    FStart->setText(TimeOfDayText(start));
    FDuration->setText(HoursInputText(minutes));
    FBreaks->setText(QString::number(ARecord.BreastfeedingMinutes));
    FNotes->setText(ARecord.Notes);
}

// Returns false on cancel, with ARecord unchanged and ADelete false. When ADelete comes back true,
// the caller should delete the day's record; ARecord then carries the values the dialog was opened
// with, not what was typed.
bool TfrmWorkRecordDay::Execute(TWorkRecordDay& ARecord, const TScheduleDay& AScheduled, bool AHasRecord, bool& ADelete, bool AShowBreaks)
{
    ADelete = false;
    TfrmWorkRecordDay dialog(nullptr, ARecord, AScheduled, AHasRecord, AShowBreaks);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    ARecord = dialog.WorkRecord();
    ADelete = dialog.DeleteRequested();
    return true;
}

// Checks the fields in turn and writes ARecord only after they have passed. Unlike the schedule
// dialog it accepts a duration of 0, which records that no work was done that day.
bool TfrmWorkRecordDay::ReadRecord(TWorkRecordDay& ARecord)
{
    TWorkRecordDay record = FRecord;
    int start = 0, minutes = 0;
    if (!ParseTimeOfDay(FStart->text(), start)) {
        SetStatus(StartError, true);
        return false;
    }
    if (!ParseDuration(FDuration->text(), minutes)) {
        SetStatus(QStringLiteral("Podaj czas pracy w godzinach (np. 12 albo 7:30; 0 - bez pracy), najwyżej 24."), true);
        return false;
    }
    // While the field is hidden its text is not read, and the break minutes already in the record
    // are kept.
    if (FShowBreaks) {
        const QString text = FBreaks->text().trimmed();
        static const QRegularExpression digits(QStringLiteral("^[0-9]{1,3}$"));
        // Empty text means no breaks; anything but one to three digits becomes -1 and fails the
        // range test below. The digit limit also keeps toInt from overflowing.
        const int breaks = text.isEmpty() ? 0 : digits.match(text).hasMatch() ? text.toInt() : -1;
        if (breaks < 0 || breaks > 90) {
            SetStatus(BreaksError, true);
            return false;
        }
        record.BreastfeedingMinutes = breaks;
    }
    record.StartMinute = start;
    record.Minutes = minutes;
    record.Notes = FNotes->text().trimmed();
    ARecord = record;
    return true;
}

// ---- the working-time window -------------------------------------------------------------------------------

TfrmWorkSchedules::TfrmWorkSchedules(QWidget* AOwner, TPayrollRepository* ARepository, const TCompany& ACompany,
                                     const TPayrollAccess& AAccess, TDateTime AToday)
    : TAppCodeForm(AOwner, WindowTitle, Format(QStringLiteral("%s (NIP %s)"), ACompany.ShortName, ACompany.NipText())),
      FRepository(ARepository), FCompany(ACompany), FAccess(AAccess), FCanEdit(AAccess.CanEditEmployment()),
      FToday(AToday == 0 ? Date() : DateOf(AToday))
{
    // Checked before the first use of the repository, since FRights and the contract query below
    // both depend on it.
    if (!ARepository)
        throw EArgumentNilException(QStringLiteral("Okno czasu pracy wymaga repozytorium kadr i płac."));
    FRights = std::make_unique<TParentalRightsRepository>(FRepository);
    // The dialogs, the question box and the print preview are reached through function members, so
    // the methods below depend on a result and not on a particular window.
    FDayEditor = [](TScheduleDay& ADay) { return TfrmScheduleDay::Execute(ADay); };
    FRecordEditor = [this](TWorkRecordDay& ARecord, const TScheduleDay& AScheduled, bool AHasRecord, bool& ADelete) {
        // FShowRecordBreaks is read when the editor is called, not when the lambda is made.
        // EditRecord must therefore set it just before each call.
        return TfrmWorkRecordDay::Execute(ARecord, AScheduled, AHasRecord, ADelete, FShowRecordBreaks);
    };
    FConfirm = [](const QString& AText) { return ::Confirm(AText, WindowTitle, false, QStringLiteral("Tak")); };
    FShowDocument = [](const TPrintDocument& ADocument) { TPrintReport::ShowDocument(ADocument); };
    resize(1200, 640);

    // The person list holds just those employees who have a contract with this company. Person id
    // 0 leaves the query open to everyone, whereas LoadSchedule passes a real id.
    QSet<qint32> withContract;
    for (const TEmploymentContract& c : FRepository->GetContracts(FCompany.Id, 0))
        withContract.insert(c.PersonId);
    QStringList names;
    for (const TContractPerson& p : FRepository->GetEmployees(FCompany.Id, true))
        if (withContract.contains(p.Id)) {
            // FPersons and the combo texts grow together, so the combo index is also the index in
            // FPersons. SelectedPersonId, PersonName and SelectPerson rely on that.
            FPersons.append(p);
            names << p.LastFirstName();
        }
    const QDate today = ToQDate(FToday);
    QStringList years;
    // Newest first, starting with next year so that a schedule can be prepared ahead. With today
    // in 2025 the list runs from 2026 down to 2020.
    for (int y = today.year() + 1; y >= 2020; --y)
        years << QString::number(y);
    QStringList nights;
    for (int start : NightStarts)
        nights << NightPeriodText(start);

    TLayoutGroup* top = AddPanel(Body(), TLayoutDirection::Flow);
    FPersonCombo = AddCombo(top, QStringLiteral("Pracownik:"), names, 170);
    FYearCombo = AddCombo(top, QStringLiteral("Rok:"), years, 80);
    FMonthCombo = AddCombo(top, QStringLiteral("Miesiąc:"), WsMonthNames(), 120);
    FNightCombo = AddCombo(top, QStringLiteral("Pora nocna (firma):"), nights, 110);
    FPrintScheduleButton = AddButton(top, QStringLiteral("Drukuj harmonogram"), TAppIcon::aiPrint, [this] { PrintSchedule(); });
    FGridSearch = new TAppGridSearch(this, top, {}, 120);
    FSettingsLabel = AddLabel(top, QString(), true);
    FSettingsLabel->setObjectName(QStringLiteral("lblSettings"));

    FTabs = AddGroup(Body(), QString(), TLayoutDirection::Tabbed);
    Body()->SetItemStretch(FTabs, 1);
    TLayoutGroup* scheduleTab = AddGroup(FTabs, QStringLiteral("Harmonogram"));
    TLayoutGroup* tools = AddPanel(scheduleTab, TLayoutDirection::Flow);
    QStringList patterns;
    for (const TSchedulePattern& p : WsPatterns())
        patterns << p.Name;
    FPatternCombo = AddCombo(tools, QStringLiteral("Wzorzec:"), patterns, 330);
    FOffsetCombo = AddCombo(tools, QStringLiteral("Pierwszy dzień okresu:"), {}, 140);
    FFillButton = AddButton(tools, QStringLiteral("Wypełnij"), TAppIcon::aiRefresh, [this] {
        // An offset combo with no selection returns -1, which is raised to 0, the first step of
        // the pattern.
        FillPattern(FPatternCombo->currentIndex(), std::max(FOffsetCombo->currentIndex(), 0));
    });
    FEditDayButton = AddButton(tools, QStringLiteral("Zmień dzień..."), TAppIcon::aiEdit, [this] { EditFocusedDay(); });
    FSaveButton = AddButton(tools, QStringLiteral("Zapisz harmonogram"), TAppIcon::aiSave, [this] { SaveSchedule(); });
    FSummary = AddSummaryLabel(tools);
    FView = WsDayGrid(*this, scheduleTab, 260);
    AddGridColumn(FView, QStringLiteral("Rodzaj"), TGridValueType::String, 260);
    AddGridColumn(FView, QStringLiteral("Początek"), TGridValueType::String, 70);
    AddGridColumn(FView, QStringLiteral("Koniec"), TGridValueType::String, 70);
    WsNumberColumn(FView, QStringLiteral("Godziny"), 70);
    WsNumberColumn(FView, QStringLiteral("W porze nocnej"), 90);
    AddGridColumn(FView, QStringLiteral("Uwagi"), TGridValueType::String, 200);

    FProblemsTab = AddGroup(FTabs, ProblemsCaption);
    FProblemView = AddGrid(FProblemsTab, 260);
    FProblemsTab->SetItemStretch(FProblemView, 1);
    SetupNotesGrid(FProblemView, 80);

    TLayoutGroup* cardTab = AddGroup(FTabs, QStringLiteral("Karta ewidencji"));
    TLayoutGroup* cardTools = AddPanel(cardTab, TLayoutDirection::Flow);
    FRecordButton = AddButton(cardTools, QStringLiteral("Czas rzeczywisty dnia..."), TAppIcon::aiEdit, [this] { EditFocusedRecord(); });
    FPrintCardButton = AddButton(cardTools, QStringLiteral("Drukuj kartę"), TAppIcon::aiPrint, [this] { PrintCard(); });
    FCardSummary = AddSummaryLabel(cardTools);
    FCardSummary->setObjectName(QStringLiteral("lblCardSummary"));
    FCardView = WsDayGrid(*this, cardTab, 300);
    AddGridColumn(FCardView, QStringLiteral("Harmonogram"), TGridValueType::String, 170);
    AddGridColumn(FCardView, QStringLiteral("Karta"), TGridValueType::String, 60);
    // These captions must keep the order of the values array in ShowCard and of wccWorked to
    // wccAbsence.
    for (const char16_t* caption : {u"Przepracowano", u"W nocy", u"Niedziele i święta", u"Nadgodziny 50%", u"Nadgodziny 100%",
                                    u"Nieobecność (godz.)"})
        WsNumberColumn(FCardView, QString::fromUtf16(caption), 90);
    FGridSearch->AddView(FView);
    FGridSearch->AddView(FCardView);
    AddFooterButton(QStringLiteral("Zamknij"), TAppIcon::aiExit, nullptr, mrCancel);

    FPersonCombo->setCurrentIndex(FPersons.isEmpty() ? -1 : 0);
    FYearCombo->setCurrentIndex(FYearCombo->findText(QString::number(today.year())));
    FMonthCombo->setCurrentIndex(today.month() - 1);
    const int night = FRepository->NightStartMinute(FCompany.Id);
    const int* found = std::find(std::begin(NightStarts), std::end(NightStarts), night);
    // A stored night start that is not in the list is displayed as entry 1, 22:00. This does not
    // save anything, because the combo's signal is connected further down.
    FNightCombo->setCurrentIndex(found == std::end(NightStarts) ? 1 : int(found - std::begin(NightStarts)));
    FPatternCombo->setCurrentIndex(1);
    SetControlEnabled(FNightCombo, FCanEdit);

    // Connected after the starting choices are made, so those do not trigger loading; LoadSchedule
    // runs once at the end of the constructor instead.
    for (TFilterComboBox* list : {FPersonCombo, FYearCombo, FMonthCombo})
        connect(list, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] { ChoiceChanged(); });
    connect(FNightCombo, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] { NightChanged(); });
    connect(FPatternCombo, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] {
        if (FLoading)
            return;
        FillOffsets();
        UpdateButtons();
    });
    // Moving to another row can change whether the edit buttons apply. Refilling a grid also moves
    // the focus, so those events are skipped while FLoading is set; ShowSchedule and ShowCard
    // update the buttons themselves when they finish.
    for (TGridTableView* view : {FView, FCardView})
        view->OnFocusedRecordChanged = [this](TGridTableView*, int, int, bool) {
            if (!FLoading)
                UpdateButtons();
        };
    BindGridActions(FView, {[this] { EditFocusedDay(); }, nullptr, nullptr});
    BindGridActions(FCardView, {[this] { EditFocusedRecord(); }, nullptr, nullptr});
    FLoading = false;

    if (!FCanEdit)
        SetStatus(QStringLiteral("Tylko podgląd - zmiany wymagają prawa zmian w kadrach (pracownicy i umowy o pracę)."));
    LoadSchedule();
}

TfrmWorkSchedules::~TfrmWorkSchedules() = default;

QTabWidget* TfrmWorkSchedules::Tabs() const { return qobject_cast<QTabWidget*>(FTabs->Content()); }

// Returns 0 when nobody is selected, and callers treat 0 as no person.
qint32 TfrmWorkSchedules::SelectedPersonId() const
{
    const int index = FPersonCombo->currentIndex();
    return index >= 0 && index < FPersons.size() ? FPersons[index].Id : 0;
}

// Falls back to the current year or month when a combo has no selection, so the result is a usable
// first of the month in either case.
TDateTime TfrmWorkSchedules::SelectedMonthStart() const
{
    const QDate today = ToQDate(FToday);
    bool ok = false;
    int year = FYearCombo->currentText().toInt(&ok);
    if (!ok)
        year = today.year();
    const int month = FMonthCombo->currentIndex() >= 0 ? FMonthCombo->currentIndex() + 1 : today.month();
    return EncodeDate(year, month, 1);
}

QString TfrmWorkSchedules::PersonName() const
{
    const int index = FPersonCombo->currentIndex();
    return index >= 0 && index < FPersons.size() ? FPersons[index].LastFirstName() : QString();
}

// An unknown id clears the selection. The change goes through the combo's signal, so ChoiceChanged
// still asks about unsaved edits; selecting the person already shown sends no signal and reloads
// nothing.
void TfrmWorkSchedules::SelectPerson(qint32 APersonId)
{
    int index = -1;
    for (int i = 0; i < FPersons.size(); ++i)
        if (FPersons[i].Id == APersonId)
            index = i;
    FPersonCombo->setCurrentIndex(index);
}

void TfrmWorkSchedules::SelectMonth(int AYear, int AMonth)
{
    // Year and month are two combos, and each would trigger its own load. With the handlers
    // silenced, a single load follows once both are set.
    FLoading = true;
    FYearCombo->setCurrentIndex(FYearCombo->findText(QString::number(AYear)));
    FMonthCombo->setCurrentIndex(AMonth - 1);
    FLoading = false;
    LoadSchedule();
}

void TfrmWorkSchedules::ChoiceChanged()
{
    if (FLoading)
        return;
    // The combo has already changed when this runs, so refusing means putting back the three
    // indices that LoadSchedule remembered. FLoading is set meanwhile, or restoring them would
    // bring the same question up again.
    if (FDirty && !FConfirm(QStringLiteral("Harmonogram ma niezapisane zmiany - pominąć je?"))) {
        FLoading = true;
        FPersonCombo->setCurrentIndex(FLoadedPerson);
        FYearCombo->setCurrentIndex(FLoadedYear);
        FMonthCombo->setCurrentIndex(FLoadedMonth);
        FLoading = false;
        return;
    }
    LoadSchedule();
}

// Rebuilds the window's state from the repository for the current choice and drops unsaved edits.
// The order matters: settings determine the period, the period and contracts determine the date
// range, and the range is needed by the schedule, the checks and the card.
void TfrmWorkSchedules::LoadSchedule()
{
    // Everything is reset first, so a person without a contract in the month ends up with empty
    // grids and not with the previous person's data.
    FDays.clear();
    FDates.clear();
    FProblems.clear();
    FCard = TWorkTimeCard();
    FDirty = false;
    FFrom = FTo = 0;
    // These are the positions ChoiceChanged returns to when the user decides to keep unsaved
    // changes.
    FLoadedPerson = FPersonCombo->currentIndex();
    FLoadedYear = FYearCombo->currentIndex();
    FLoadedMonth = FMonthCombo->currentIndex();

    const qint32 person = SelectedPersonId();
    const TDateTime monthStart = SelectedMonthStart();
    FSettings = DefaultScheduleSettings();
    FHasContract = false;
    // Walks back from the last day of the month and stops at the first day that has settings, so
    // the latest terms in the month apply. For a contract that ended on 10 March, the search runs
    // from the 31st down to the 10th.
    if (person != 0)
        for (TDateTime day = WsMonthEnd(monthStart); day >= monthStart && !FHasContract; day -= 1)
            FHasContract = FRepository->ScheduleSettingsOn(person, day, FSettings);
    FPeriod = TSettlementPeriod::Containing(monthStart, FSettings.PeriodMonths);

    if (FHasContract) {
        const TDateTime periodFrom = DateOf(FPeriod.DateFrom);
        const TDateTime periodTo = DateOf(FPeriod.DateTo);
        for (const TEmploymentContract& c : FRepository->GetContracts(FCompany.Id, person)) {
            // Trims each contract to the settlement period; an end date of 0 means open-ended. In
            // a period from 1 January to 31 March, a contract from 15 January without an end gives
            // 15 January to 31 March.
            const TDateTime from = std::max(DateOf(c.StartDate), periodFrom);
            const TDateTime to = std::min(c.EndDate == 0 ? periodTo : DateOf(c.EndDate), periodTo);
            if (c.StartDate == 0 || from > to)
                continue;
            // The range runs from the earliest trimmed start to the latest trimmed end. FFrom is 0
            // until a contract has matched, so a plain minimum would stay at 0.
            FFrom = FFrom == 0 ? from : std::min(FFrom, from);
            FTo = std::max(FTo, to);
        }
        if (FFrom != 0) {
            for (TDateTime day = FFrom; day <= FTo; day += 1)
                FDates.append(day);
            FDays = FRepository->GetSchedule(person, FFrom, FTo);
        }
    }
    FParental = person != 0 ? FRights->PersonData(person) : TParentalData();

    QString settingsText = QStringLiteral("Pracownik nie ma umowy o pracę w tym miesiącu.");
    if (FHasContract) {
        QString tail;
        if (FSettings.LimitedNightWork)
            tail += QStringLiteral("; prace szczególnie niebezpieczne - w nocy najwyżej 8 godz.");
        if (FSettings.DailyNormMinutes >= 1)
            tail += QStringLiteral("; norma dobowa ") + DurationText(FSettings.DailyNorm()) +
                    QStringLiteral(" (art. 93 ust. 1 ustawy o działalności leczniczej)");
        settingsText = Format(QStringLiteral("Okres rozliczeniowy %s (%s - %s); system: %s; etat %d/%d; wymiar okresu %s%s."), FPeriod.Text(),
                              PayrollDateText(FPeriod.DateFrom), PayrollDateText(FPeriod.DateTo), WorkTimeSystemText(FSettings.System),
                              FSettings.WorkTimeNumerator, FSettings.WorkTimeDenominator,
                              DurationText(NormMinutesForDailyNorm(FFrom, FTo, FSettings.WorkTimeNumerator, FSettings.WorkTimeDenominator,
                                                                   FSettings.DailyNormMinutes)),
                              tail);
        // The label describes the status on the first day of the range. ParentalLimits looks at
        // the status day by day, so a change later in the period affects the generated schedule
        // without appearing here.
        const TParentalStatus status = FParental.StatusOn(FFrom != 0 ? FFrom : monthStart);
        const QString summary = status.SummaryText();
        if (!summary.isEmpty()) {
            settingsText += QStringLiteral(" Ochrona rodzicielska: ") + summary;
            const QString consents = status.ConsentsText();
            if (!consents.isEmpty())
                settingsText += QStringLiteral("; zgody: ") + consents;
            settingsText += QLatin1Char('.');
        }
    }
    WsSetLabel(FSettingsLabel, settingsText);

    // The suggested offset needs the new person and period, and ShowSchedule displays what
    // Validate found, so these calls follow the loading and keep this order.
    FillOffsets();
    Validate();
    ShowSchedule();
    // The card covers the selected month, while the schedule covers the whole period. If it cannot
    // be calculated, the message goes to the status line, the card stays empty and the schedule
    // can still be edited.
    if (FHasContract && FFrom != 0) {
        const QDate m = ToQDate(monthStart);
        try {
            FCard = FRepository->WorkTimeCard(person, m.year(), m.month());
        } catch (const EPayrollError& e) {
            FCard = TWorkTimeCard();
            SetStatus(e.Message(), true);
        }
    }
    ShowCard();
}

// Returns the stored day, or a substitute for a date without a schedule: a Sunday/holiday entry or
// a free day, depending on the calendar. Nothing is added to FDays.
TScheduleDay TfrmWorkSchedules::DayAt(TDateTime ADate) const
{
    TScheduleDay day;
    if (TScheduleDayArrayHelper::Find(FDays, DateOf(ADate), day))
        return day;
    day = NewFreeDay(SelectedPersonId(), DateOf(ADate),
                     IsSundayOrHoliday(ADate) ? TScheduleDayKind::sdkSundayHoliday : TScheduleDayKind::sdkFree);
    // Marks the day as a substitute. EditDay changes -1 to 0 before the day is edited and put into
    // the schedule.
    day.Id = -1;
    return day;
}

// Replaces the day with the same date or adds a new one, which keeps edits from creating a second
// entry for a date. Sorting is needed only after an append, because a replacement keeps its place.
void TfrmWorkSchedules::PutDay(const TScheduleDay& ADay)
{
    for (TScheduleDay& day : FDays)
        if (DateOf(day.Date) == DateOf(ADay.Date)) {
            day = ADay;
            return;
        }
    FDays.append(ADay);
    TScheduleDayArrayHelper::SortByDate(FDays);
}

TScheduleDays TfrmWorkSchedules::DaysInRange() const { return TScheduleDayArrayHelper::Between(FDays, FFrom, FTo); }

void TfrmWorkSchedules::ShowSchedule()
{
    // The focused row id is taken before the refill and located again afterwards, so the user
    // stays on the same day after an edit.
    const int focused = FocusedGridInt(FView, wscId);
    // The previous value is restored rather than set to false, so that a caller already working
    // with FLoading set is not cut short.
    const bool loading = FLoading;
    FLoading = true;
    FView->BeginUpdate();
    SetGridRowCount(FView, int(FDates.size()));
    int withoutSchedule = 0;
    for (int i = 0; i < FDates.size(); ++i) {
        const TDateTime date = FDates[i];
        SetGridValue(FView, i, wscId, i + 1);
        SetGridDate(FView, i, wscDate, date);
        SetGridValue(FView, i, wscDayName, WeekDayName(date));
        TScheduleDay day;
        const bool found = TScheduleDayArrayHelper::Find(FDays, date, day);
        if (!found)
            ++withoutSchedule;
        SetGridValue(FView, i, wscKind, found ? WsKindEntry(day.Kind) : QStringLiteral("(brak harmonogramu)"));
        SetGridValue(FView, i, wscNotes, found ? day.Notes : QString());
        const bool work = found && day.Kind == TScheduleDayKind::sdkWork;
        SetGridValue(FView, i, wscStart, work ? TimeOfDayText(day.StartMinute) : QString());
        // The end may lie past midnight: a shift from 19:00 lasting 12 h passes 1140 + 720 = 1860
        // to TimeOfDayText.
        SetGridValue(FView, i, wscEnd, work ? TimeOfDayText(day.StartMinute + day.Minutes) : QString());
        SetGridValue(FView, i, wscHours, work ? QVariant(day.Hours().ToDouble()) : QVariant());
        SetGridValue(FView, i, wscNight,
                     work ? QVariant(NightMinutes(date, day.StartMinute, day.Minutes, FSettings.NightStartMinute) / 60.0) : QVariant());
    }
    FView->EndUpdate();
    LocateGridRow(FView, focused, wscId);
    FLoading = loading;

    QStringList kinds, texts;
    int errors = 0;
    for (const TScheduleProblem& p : FProblems) {
        const bool error = p.Severity == TScheduleProblemSeverity::spsError;
        // The summary counts errors only, while the tab caption below counts warnings too. A
        // schedule with two warnings therefore shows (2) on the tab and is still described as
        // compliant.
        errors += error ? 1 : 0;
        kinds << (error ? QStringLiteral("Błąd") : QStringLiteral("Uwaga"));
        texts << (p.Date != 0 ? PayrollDateText(p.Date) + QStringLiteral(": ") + p.Text : p.Text);
    }
    FillNotesGrid(FProblemView, kinds, texts);
    SetTabCaption(Tabs(), Tabs()->indexOf(FProblemsTab),
                  FProblems.isEmpty() ? ProblemsCaption : Format(QStringLiteral("%s (%d)"), ProblemsCaption, int(FProblems.size())));

    QString summary = QStringLiteral("Wybierz pracownika z umową o pracę i miesiąc.");
    if (!FDates.isEmpty()) {
        const TScheduleDays days = DaysInRange();
        int workDays = 0;
        // Stored days that are not work count as free, whatever their kind. Dates with no entry
        // are counted apart: 31 dates with 28 entries, 20 of them work, give 20 working, 8 free
        // and 3 without a schedule.
        for (const TScheduleDay& d : days)
            workDays += d.Kind == TScheduleDayKind::sdkWork ? 1 : 0;
        summary = Format(QStringLiteral("Zaplanowano %s z %s wymiaru okresu; dni pracy %d, wolne %d%s; %s.%s"),
                         DurationText(TScheduleDayArrayHelper::WorkMinutes(days)),
                         DurationText(NormMinutesForDailyNorm(FFrom, FTo, FSettings.WorkTimeNumerator, FSettings.WorkTimeDenominator,
                                                              FSettings.DailyNormMinutes)),
                         workDays, int(days.size()) - workDays,
                         withoutSchedule > 0 ? Format(QStringLiteral(", bez harmonogramu %d"), withoutSchedule) : QString(),
                         errors == 0 ? QStringLiteral("zgodny z przepisami (kontrola programu)")
                                     : Format(QStringLiteral("naruszenia przepisów: %d"), errors),
                         FDirty ? QStringLiteral(" Zmiany niezapisane.") : QString());
    }
    WsSetLabel(FSummary, summary);
    UpdateButtons();
}

void TfrmWorkSchedules::ShowCard()
{
    const bool loading = FLoading;
    FLoading = true;
    FCardView->BeginUpdate();
    SetGridRowCount(FCardView, int(FCard.Days.size()));
    for (int i = 0; i < FCard.Days.size(); ++i) {
        const TWorkTimeCardDay& d = FCard.Days[i];
        SetGridValue(FCardView, i, wccId, i + 1);
        SetGridDate(FCardView, i, wccDate, d.Date);
        SetGridValue(FCardView, i, wccDayName, WeekDayName(d.Date));
        SetGridValue(FCardView, i, wccSchedule, d.HasSchedule ? d.Scheduled.Text() : QStringLiteral("rozkład podstawowy"));
        SetGridValue(FCardView, i, wccSymbol, d.Symbol);
        // Same order as the card grid's number columns. WsHoursCell converts the minutes to hours
        // and leaves zeros blank.
        const int values[] = {d.WorkedMinutes, d.NightMinutes, d.SundayHolidayMinutes, d.Overtime50Minutes, d.Overtime100Minutes,
                              d.AbsenceMinutes};
        for (int c = 0; c < 6; ++c)
            SetGridValue(FCardView, i, wccWorked + c, WsHoursCell(values[c]));
    }
    FCardView->EndUpdate();
    FLoading = loading;

    QString summary;
    if (!FCard.Days.isEmpty()) {
        // The doubled percent signs are Format escapes and print as one. The figures come ready
        // from the card; nothing is summed here.
        summary = Format(QStringLiteral("%s %d: wymiar %s, przepracowano %s (w nocy %s, w niedziele i święta %s), nadgodziny 50%%: %s, 100%%: %s "
                                        "(w tym z przekroczenia przeciętnej tygodniowej normy %s - na koniec okresu), nieobecności %s. "
                                        "Nadgodziny i godziny nocne przechodzą na listę płac roboczą miesiąca."),
                         WsMonthNames().value(FCard.Month - 1), FCard.Year, DurationText(FCard.NormMinutes), DurationText(FCard.WorkedMinutes),
                         DurationText(FCard.NightMinutes), DurationText(FCard.SundayHolidayMinutes), DurationText(FCard.Overtime50Minutes),
                         DurationText(FCard.Overtime100Minutes), DurationText(FCard.WeeklyOvertimeMinutes),
                         DurationText(FCard.AbsenceMinutes));
        if (FCard.BreastfeedingMinutes > 0)
            summary += Format(QStringLiteral(" Przerwy na karmienie piersią: %s - wliczone do czasu pracy (art. 187 KP)."),
                              DurationText(FCard.BreastfeedingMinutes));
        if (FCard.DutyMinutes > 0)
            summary += Format(QStringLiteral(" Dyżury medyczne: %s (dni: %d) - wliczane do czasu pracy, wynagradzane osobno (art. 95 ustawy o "
                                             "działalności leczniczej)."),
                              DurationText(FCard.DutyMinutes), FCard.DutyDays);
    }
    WsSetLabel(FCardSummary, summary);
    UpdateButtons();
}

// Derives the enabled state from the current data, rights and focused rows, so it has to be called
// after a change to one of them. Editing needs FCanEdit; printing needs only something to print.
void TfrmWorkSchedules::UpdateButtons()
{
    const bool dates = !FDates.isEmpty();
    const int pattern = FPatternCombo->currentIndex();
    const bool validPattern = pattern >= 0 && pattern < WsPatterns().size();
    SetControlEnabled(FPatternCombo, FCanEdit && dates);
    // A weekly pattern is not given a starting step, so the offset is locked for it. validPattern
    // stands before the index access and guards it.
    SetControlEnabled(FOffsetCombo, FCanEdit && dates && validPattern && !WsPatterns()[pattern].Weekly);
    SetControlEnabled(FFillButton, FCanEdit && dates && validPattern);
    SetControlEnabled(FEditDayButton, FCanEdit && FocusedGridInt(FView, wscId) > 0);
    SetControlEnabled(FSaveButton, FCanEdit && dates && FDirty);
    SetControlEnabled(FPrintScheduleButton, dates);
    SetControlEnabled(FRecordButton, FCanEdit && FocusedGridInt(FCardView, wccId) > 0);
    SetControlEnabled(FPrintCardButton, !FCard.Days.isEmpty());
}

// Lists the pattern's steps so that the entry index is the offset passed to FillPattern: entry
// "1." is offset 0. Without a valid pattern the list stays empty.
void TfrmWorkSchedules::FillOffsets()
{
    FOffsetCombo->clear();
    const int pattern = FPatternCombo->currentIndex();
    if (pattern < 0 || pattern >= WsPatterns().size())
        return;
    const TSchedulePattern& p = WsPatterns()[pattern];
    QStringList entries;
    for (int i = 0; i < p.Steps.size(); ++i) {
        const TSchedulePatternStep& step = p.Steps[i];
        entries << Format(QStringLiteral("%d. %s"), i + 1,
                          step.IsWork ? TimeSpanText(step.StartMinute, step.Minutes) : QStringLiteral("wolne"));
    }
    FOffsetCombo->addItems(entries);
    FOffsetCombo->setCurrentIndex(SuggestedOffset(pattern));
}

// Works out which step should fall on the first day of the period so that a rotation carries on
// from the days before it. It tries each step as the one worked on the previous day, scores the
// match going backwards and returns the step after the best one. Weekly patterns, no person or no
// history give 0.
int TfrmWorkSchedules::SuggestedOffset(int APattern)
{
    if (APattern < 0 || APattern >= WsPatterns().size())
        return 0;
    const TSchedulePattern& pattern = WsPatterns()[APattern];
    const qint32 person = SelectedPersonId();
    const int n = int(pattern.Steps.size());
    if (pattern.Weekly || person == 0 || n < 1)
        return 0;
    const TDateTime first = DateOf(FPeriod.DateFrom);
    // As many days are read as the pattern has steps, ending the day before the period: one full
    // turn of the rotation.
    const TScheduleDays stored = FRepository->GetSchedule(person, first - n, first - 1);
    if (stored.isEmpty())
        return 0;
    int best = -1, bestScore = 0;
    for (int i = 0; i < n; ++i) {
        int score = 0;
        for (int k = 0; k < n; ++k) {
            TScheduleDay day;
            if (!TScheduleDayArrayHelper::Find(stored, first - 1 - k, day))
                continue;
            // If step i fell on the last day before the period, then k days earlier it was step i
            // - k. C++ gives a negative remainder for a negative number, so n is added: with n =
            // 4, i = 1 and k = 2, -1 becomes 3.
            const TSchedulePatternStep& step = pattern.Steps[((i - k) % n + n) % n];
            const bool work = day.Kind == TScheduleDayKind::sdkWork;
            // Free days match free days, and working days must also start at the same time, which
            // tells day shifts from night shifts. The length of the shift is not compared, and
            // dates without an entry score nothing.
            if (work == step.IsWork && (!work || day.StartMinute == step.StartMinute))
                ++score;
        }
        if (score > bestScore) {
            best = i;
            bestScore = score;
        }
    }
    // The match must cover more than half of the steps. For day, night, free, free after a history
    // of free, free, day, night, step 1 scores 4 and the result is offset 2. A score of 2 would
    // not be enough, since 2 * 2 is not greater than 4, and the result would be 0.
    return best >= 0 && 2 * bestScore > n ? (best + 1) % n : 0;
}

// Combines the protection found on the days of the range into one set of limits for the whole
// schedule. A single protected day is enough to restrict the entire period, also when the
// protection begins or ends within it.
TScheduleLimits TfrmWorkSchedules::ParentalLimits() const
{
    TScheduleLimits limits = TScheduleLimits::None();
    if (FFrom == 0)
        return limits;
    const bool longShifts = AllowsLongShifts(FSettings.System);
    for (TDateTime day = FFrom; day <= FTo; day += 1) {
        const TParentalStatus s = FParental.StatusOn(day);
        bool limitDay = false;
        // Pregnancy sets both limits without looking at consents. For a parent, the matching
        // consent lifts the night or the 8-hour limit, and the latter matters only in systems that
        // allow longer shifts.
        if (s.Pregnant) {
            limits.NoNight = true;
            limitDay = true;
        } else {
            if (s.HasChildUnder8() && !s.HasConsent(TParentalConsentKind::cnkNightWork))
                limits.NoNight = true;
            limitDay = longShifts && s.HasChildUnder4() && !s.HasConsent(TParentalConsentKind::cnkOver8Hours);
        }
        // A MaxDayMinutes of 0 or less means no limit yet. The test lowers the limit to 480
        // minutes (8 h) and would not raise a stricter one.
        if (limitDay && (limits.MaxDayMinutes <= 0 || limits.MaxDayMinutes > 480))
            limits.MaxDayMinutes = 480;
    }
    return limits;
}

// Checks the days in memory, including unsaved edits, and keeps the result in FProblems for
// ShowSchedule and SaveSchedule. It does not redraw, so callers follow it with ShowSchedule.
TScheduleProblems TfrmWorkSchedules::Validate()
{
    FProblems.clear();
    if (FDates.isEmpty())
        return FProblems;
    const TDateTime first = DateOf(FPeriod.DateFrom);
    // The four weeks before the period are read from the repository and passed separately, so the
    // check can see what came before the first day without treating those days as part of the
    // edited range.
    const TScheduleDays before = FRepository->GetSchedule(SelectedPersonId(), first - 28, first - 1);
    FProblems = CheckScheduleWithDayCheck(FSettings, FPeriod, DaysInRange(), before, FFrom, FTo, ParentalDayCheck(FParental, FSettings));
    return FProblems;
}

// Replaces the schedule in memory with one generated from the pattern; nothing is stored until
// SaveSchedule. Returns false when editing is not possible, the pattern index is out of range or
// the user declines.
bool TfrmWorkSchedules::FillPattern(int APattern, int AOffset)
{
    if (!FCanEdit || FDates.isEmpty() || APattern < 0 || APattern >= WsPatterns().size())
        return false;
    const TSchedulePattern& pattern = WsPatterns()[APattern];
    // The question is asked only when there are days to lose; an empty range is filled straight
    // away.
    if (!DaysInRange().isEmpty() &&
        !FConfirm(Format(QStringLiteral("Zastąpić harmonogram okresu %s wzorcem „%s”?"), FPeriod.Text(), pattern.Name)))
        return false;
    const TScheduleLimits limits = ParentalLimits();
    FDays = GenerateLimitedSchedule(FSettings, FPeriod, pattern, AOffset, SelectedPersonId(), FFrom, FTo, limits);
    // The generator is given the person but not the company, so the company id is set on the days
    // here.
    for (TScheduleDay& day : FDays)
        day.CompanyId = FCompany.Id;
    FDirty = true;
    Validate();
    ShowSchedule();
    SetStatus(limits.IsEmpty() ? QStringLiteral("Harmonogram wypełniony wzorcem - sprawdź uwagi i zapisz.")
                               : Format(QStringLiteral("Harmonogram wypełniony wzorcem z ochroną rodzicielską (%s; art. 148 i 178 KP) - sprawdź "
                                                       "uwagi i zapisz."),
                                        limits.Text()));
    return true;
}

// Edits a copy of the day, so cancelling the editor leaves FDays and FDirty unchanged. An accepted
// day is put back, checked and shown, but not yet saved.
bool TfrmWorkSchedules::EditDay(TDateTime ADate)
{
    if (!FCanEdit || FDates.isEmpty())
        return false;
    TScheduleDay day = DayAt(ADate);
    if (day.Id == -1)
        day.Id = 0;
    day.CompanyId = FCompany.Id;
    day.PersonId = SelectedPersonId();
    if (!FDayEditor(day))
        return false;
    PutDay(day);
    FDirty = true;
    Validate();
    ShowSchedule();
    return true;
}

void TfrmWorkSchedules::EditFocusedDay()
{
    const int id = FocusedGridInt(FView, wscId);
    // Row ids start at 1 and the list at 0. The bounds test also covers the case of no focused
    // row.
    if (id >= 1 && id <= FDates.size())
        EditDay(FDates[id - 1]);
}

bool TfrmWorkSchedules::SaveSchedule()
{
    if (!FCanEdit || FDates.isEmpty())
        return false;
    // Checks again right before saving, so the question below rests on the days about to be
    // written. Errors do not block the save but need the user's consent.
    Validate();
    ShowSchedule();
    if (HasScheduleErrors(FProblems) &&
        !FConfirm(QStringLiteral("Harmonogram narusza przepisy o czasie pracy (lista uwag pod harmonogramem). Zapisać mimo to?")))
        return false;
    try {
        FRepository->SaveSchedule(FCompany.Id, SelectedPersonId(), FFrom, FTo, DaysInRange(), FAccess.UserName);
    } catch (const EPayrollError& e) {
        // After a failure the edits and FDirty are kept, so the user can correct the schedule and
        // try again.
        SetStatus(e.Message(), true);
        return false;
    }
    // Copied before the reload, because LoadSchedule rebuilds FPeriod. The status comes last so
    // that messages set during the reload do not replace it.
    const QString period = FPeriod.Text();
    LoadSchedule();
    SetStatus(Format(QStringLiteral("Zapisano harmonogram %s - listy płac robocze przeliczone. Przekaż go pracownikowi co najmniej tydzień przed "
                                    "rozpoczęciem okresu (art. 129 § 3 KP)."),
                     period));
    return true;
}

// Records the actual time of one day on the card. Unlike schedule edits it is stored at once, or
// deleted when the user goes back to the schedule. Returns false for a date outside the card, on
// cancel and on a failed write.
bool TfrmWorkSchedules::EditRecord(TDateTime ADate)
{
    if (!FCanEdit || FCard.Days.isEmpty())
        return false;
    int index = -1;
    for (int i = 0; i < FCard.Days.size() && index < 0; ++i)
        if (DateOf(FCard.Days[i].Date) == DateOf(ADate))
            index = i;
    if (index < 0)
        return false;
    const TWorkTimeCardDay c = FCard.Days[index];
    const qint32 person = SelectedPersonId();
    TWorkRecordDay record;
    record.CompanyId = FCompany.Id;
    record.PersonId = person;
    record.Date = DateOf(c.Date);
    int breaks = 0;
    const TWorkRecordDays stored = FRepository->GetWorkRecords(person, c.Date, c.Date);
    // A stored record replaces the blank one prepared above, so an edit continues from its values.
    // Whether one exists also decides if the dialog offers the return to the schedule.
    if (!stored.isEmpty()) {
        record = stored.first();
        breaks = FRights->RecordBreaks(person, c.Date);
    }
    const TScheduleDay scheduled = c.HasSchedule ? c.Scheduled : DayAt(c.Date);
    TBreastfeedingPeriod feeding;
    // The break field appears when the day lies in a breastfeeding period, or when breaks were
    // already recorded, so that existing minutes can still be seen and corrected.
    FShowRecordBreaks = FParental.FindBreastfeeding(c.Date, feeding) || breaks > 0;
    bool remove = false;
    if (!FRecordEditor(record, scheduled, !stored.isEmpty(), remove))
        return false;
    try {
        if (remove)
            FRepository->DeleteWorkRecord(person, c.Date);
        else
            FRights->SaveWorkRecord(record, FAccess.UserName);
    } catch (const EPayrollError& e) {
        SetStatus(e.Message(), true);
        return false;
    }
    const QDate m = ToQDate(SelectedMonthStart());
    // The whole card is recalculated, because its totals depend on the changed day. FDays is not
    // reloaded, so unsaved schedule edits are kept.
    FCard = FRepository->WorkTimeCard(person, m.year(), m.month());
    ShowCard();
    // ShowCard numbers its rows from 1, so index + 1 brings the focus back to the edited day.
    LocateGridRow(FCardView, index + 1, wccId);
    SetStatus(QStringLiteral("Zapisano czas pracy dnia - karta ewidencji i lista płac robocza przeliczone."));
    return true;
}

void TfrmWorkSchedules::EditFocusedRecord()
{
    const int id = FocusedGridInt(FCardView, wccId);
    if (id >= 1 && id <= FCard.Days.size())
        EditRecord(FCard.Days[id - 1].Date);
}

// Saves the company's night start as soon as it is chosen. Without the right to edit it does
// nothing, and FLoading keeps it from acting on changes made by code.
void TfrmWorkSchedules::NightChanged()
{
    const int index = FNightCombo->currentIndex();
    if (FLoading || !FCanEdit || index < 0)
        return;
    try {
        FRepository->SaveNightStartMinute(FCompany.Id, NightStarts[index]);
    } catch (const EPayrollError& e) {
        SetStatus(e.Message(), true);
        return;
    }
    // LoadSchedule is needed to reread the settings and the card, but it would drop unsaved edits.
    // The person and month have not changed, so the saved copy still fits the range; it is put
    // back, marked dirty again and checked under the reloaded settings.
    const TScheduleDays copy = FDays;
    const bool dirty = FDirty;
    LoadSchedule();
    if (dirty) {
        FDays = copy;
        FDirty = true;
        Validate();
        ShowSchedule();
    }
    SetStatus(QStringLiteral("Zapisano porę nocną firmy - listy płac robocze pracowników z harmonogramem przeliczone."));
}

void TfrmWorkSchedules::PrintSchedule()
{
    if (FDates.isEmpty())
        return;
    // Prints the days held in memory, so unsaved edits appear on the printout.
    FShowDocument(WorkSchedulePrint(FCompany, PersonName(), FSettings, FPeriod, DaysInRange()));
}

void TfrmWorkSchedules::PrintCard()
{
    if (FCard.Days.isEmpty())
        return;
    // Prints FCard as the repository last calculated it, so schedule edits that are not yet saved
    // have no effect on it.
    FShowDocument(WorkTimeCardPrint(FCompany, PersonName(), FSettings, FCard));
}
