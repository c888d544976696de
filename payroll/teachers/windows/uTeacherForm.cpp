/*
 * Provides the common base of the teachers' record dialogs and two dialogs on it, for a teacher's
 * data and for a weekly plan. The base loads the contracts, maps the selected row back to a
 * contract and shows the hint. Each dialog fills its controls from FRecord, then connects signals,
 * and from then on input refreshes a hint computed from a fresh reading of the controls. Saving
 * uses the same reading, checked by a rule and passed to StoreRecord. The plan's lessons are the
 * exception: they live in FLessons, and the grid merely displays them.
 */
#include "payroll/teachers/windows/uTeacherForm.h"

#include "payroll/model/uCivilContract.h"
#include "payroll/model/uPayrollTypes.h"

#include "db/uAppDateText.h"
#include "db/uCompany.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/FilterComboBox.h"
#include "platform/widgets/GridView.h"
#include "platform/widgets/NumberEdit.h"
#include "ui/uAppCatchToStatus.h"
#include "ui/uAppFieldValues.h"
#include "ui/uAppGridRecords.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <cmath>

namespace {

QString TfText(const char* AText)
{
    return QString::fromUtf8(AText);
}

QString TfSubtitle(const QString& APersonName)
{
    return APersonName.isEmpty() ? TfText("Nauczyciele") : APersonName;
}

void TfSetNumber(TNumberEdit* AEdit, Currency AValue)
{
    // The edit takes a double, while records hold Currency; the way back goes through AsCurrency.
    AEdit->SetValue(AValue.ToDouble());
}

// Column positions in the lesson grid. lcNo is the key column that AddKeyedListGrid makes, and the
// others must follow the order of the AddGridColumn calls in the plan's constructor, or values
// land under wrong headings.
enum TLessonColumn { lcNo, lcDay, lcStart, lcEnd, lcMinutes };

} // namespace

QString EmploymentContractCaption(const TEmploymentContract& AContract)
{
    return Format(TfText("%s - %s (od %s)"), AContract.PersonName, AContract.Number, DateToText(AContract.StartDate));
}

// Days count from 1 for Monday to 7 for Sunday, so 3 reads names[2], "Śr". A number outside the
// range gives an empty text instead of reading past the table.
QString TeacherWeekdayName(int ADay)
{
    static const char* const names[] = {"Pn", "Wt", "Śr", "Czw", "Pt", "Sob", "Nd"};
    return ADay >= 1 && ADay <= 7 ? TfText(names[ADay - 1]) : QString();
}

// ---- the base ----------------------------------------------------------------------------------------------

TTeacherRecordForm::TTeacherRecordForm(QWidget* AOwner, TTeacherRepository* ATeachers, const QString& ATitle, const QString& ASubtitle,
                                       const QString& AUserName, bool ACanEdit)
    : TAppRecordDialog(AOwner, ATitle, ASubtitle, AUserName, ACanEdit), FTeachers(ATeachers)
{
    // Checked here because the derived constructors use the repository straight away, for instance
    // to load the contracts; a null one would crash there without a message.
    if (!ATeachers)
        throw EArgumentNilException(TfText("Okno wymaga repozytorium nauczycieli."));
    // Sets the width alone and keeps the height; a derived constructor runs later and can choose
    // another width.
    resize(720, height());
}

// Fills the list and FContracts in the same order, so a list index is also an index into
// FContracts; SelectedContract depends on that. Sorting or filtering one without the other would
// attach the record to a wrong contract.
void TTeacherRecordForm::AddContractCombo(TLayoutGroup* AParent, qint32 ACompanyId, qint32 AContractId)
{
    FContracts = FTeachers->Contracts(ACompanyId);
    QStringList items;
    int selected = -1;
    for (int i = 0; i < FContracts.size(); ++i) {
        items << EmploymentContractCaption(FContracts[i]);
        if (FContracts[i].Id == AContractId)
            selected = i;
    }
    FContract = AddSearchCombo(AParent, TfText("Nauczyciel (umowa o pracę):"), items);
    FContract->setObjectName(QStringLiteral("cmbContract"));
    // Set even when it is -1: a Qt combo box selects its first item when filled, and a record
    // whose contract is not in the list would then seem to belong to the first one.
    FContract->setCurrentIndex(selected);
}

// Without a selection the output is cleared as well as false returned, so a caller's earlier
// contract does not linger.
bool TTeacherRecordForm::SelectedContract(TEmploymentContract& AContract) const
{
    const int index = ComboIndex(FContract);
    if (index < 0 || index >= FContracts.size()) {
        AContract = TEmploymentContract();
        return false;
    }
    AContract = FContracts[index];
    return true;
}

// Accepts a null combo box and treats it like one without a selection, so callers need one test,
// for a negative index.
int TTeacherRecordForm::ComboIndex(const QComboBox* ACombo)
{
    return ACombo ? ACombo->currentIndex() : -1;
}

// FInfo must already exist, so the constructors create it before their first preview. The tooltip
// repeats the text, which can be long.
void TTeacherRecordForm::ShowInfo(const QString& AText)
{
    FInfo->setText(AText);
    FInfo->setToolTip(AText);
}

QWidget* TTeacherRecordForm::InitialFocus()
{
    return FContract;
}

// ---- teacher data ------------------------------------------------------------------------------------------

TfrmTeacherContract::TfrmTeacherContract(QWidget* AOwner, TTeacherRepository* ATeachers, const TTeacherContract& ATeacher,
                                         const QString& AUserName, bool ACanEdit)
    : TAppRecordDialogOf(std::in_place, ATeacher, AOwner, ATeachers,
                         TfText(ATeacher.Id == 0 ? "Nowe dane nauczyciela" : "Dane nauczyciela"), TfSubtitle(ATeacher.PersonName),
                         AUserName, ACanEdit)
{
    // Wider than the base's 720; the base constructor has already run, so this width stands.
    resize(860, height());
    TLayoutGroup* tabs = AddGroup(Body(), QString(), TLayoutDirection::Tabbed);
    TLayoutGroup* load = AddGroup(tabs, TfText("Nauczyciel i wymiar zajęć"));
    AddContractCombo(load, FRecord.CompanyId, FRecord.ContractId);
    TLayoutGroup* period = AddPanel(load, TLayoutDirection::Horizontal);
    FFrom = AddDate(period, TfText("Od:"));
    FTo = AddDate(period, TfText("Do (puste - do końca umowy):"));
    FTo->setObjectName(QStringLiteral("edtTo"));
    FPost = AddCombo(load, TfText("Stanowisko (art. 42 ust. 3 KN):"), TeacherPostTexts());
    FPostName = AddText(load, TfText("Opis stanowiska:"), 200);
    TLayoutGroup* pensum = AddPanel(load, TLayoutDirection::Flow);
    FBase = AddNumber(pensum, TfText("Wymiar z tabeli / organu (godz.):"), 2, 80);
    FBase->setObjectName(QStringLiteral("edtBase"));
    FChange = AddCombo(pensum, TfText("Zmiana wymiaru:"), TeacherPensumChangeTexts(), 330);
    FChange->setObjectName(QStringLiteral("cmbChange"));
    FPensum = AddNumber(pensum, TfText("Obowiązujący wymiar:"), 2, 80);
    FBasis = AddText(load, TfText("Podstawa zmiany wymiaru:"), 200);
    FBasis->setObjectName(QStringLiteral("edtBasis"));
    TLayoutGroup* school = AddPanel(load, TLayoutDirection::Flow);
    FSchool = AddCombo(school, TfText("Szkoła:"), TeacherSchoolTexts(), 330);
    FFourDays = AddCheck(school, TfText("Czterodniowy tydzień pracy (art. 35 ust. 3f - 1/4)"));

    TLayoutGroup* pay = AddGroup(tabs, TfText("Wynagrodzenie i czas pracy"));
    TLayoutGroup* salary = AddPanel(pay, TLayoutDirection::Flow);
    FSalary = AddNumber(salary, TfText("Wynagrodzenie zasadnicze do stawki (0 - z umowy):"), 2, 110);
    FSalary->setObjectName(QStringLiteral("edtSalary"));
    FAllowance = AddNumber(salary, TfText("Dodatek za warunki pracy:"), 2, 100);
    FAllowanceInRate = AddCheck(pay, TfText("Godziny ponadwymiarowe i zastępstwa w warunkach trudnych lub uciążliwych - dodatek w stawce "
                                            "(art. 35 ust. 3a)"));
    FAllowanceInRate->setObjectName(QStringLiteral("chkAllowanceInRate"));
    TLayoutGroup* consents = AddPanel(pay, TLayoutDirection::Flow);
    FConsent = AddCheck(consents, TfText("Zgoda na godziny ponad 1/4 wymiaru (art. 35 ust. 1)"));
    FVocational = AddCheck(consents, TfText("Przedmioty zawodowe / praktyczna nauka zawodu (ust. 1a)"));
    TLayoutGroup* time = AddPanel(pay, TLayoutDirection::Flow);
    FLesson = AddNumber(time, TfText("Godzina zajęć (min):"), 0, 60);
    FOther = AddNumber(time, TfText("Pozostałe zajęcia (godz. w tygodniu):"), 2, 80);
    FPayMonth = AddCombo(time, TfText("Wypłata:"), TeacherPayMonthTexts(), 320);
    AddNotes(pay, FRecord.Notes, TfText("Uwagi:"));

    // Placed in the body and not on a tab, so the preview stays in view while either tab is
    // edited.
    FInfo = AddLabel(Body(), QString(), true);
    FInfo->setObjectName(QStringLiteral("lblInfo"));

    // Everything is loaded before the signals are connected below. Otherwise setting the post
    // would run ApplyPostRule, and a saved load could be replaced by the one from the table.
    SetDateEditValue(FFrom, FRecord.DateFrom);
    SetDateEditValue(FTo, FRecord.DateTo);
    FPost->setCurrentIndex(static_cast<int>(FRecord.Post));
    FPostName->setText(FRecord.PostName);
    TfSetNumber(FBase, FRecord.BasePensum);
    FChange->setCurrentIndex(static_cast<int>(FRecord.PensumChange));
    TfSetNumber(FPensum, FRecord.Pensum);
    FBasis->setText(FRecord.ChangeBasis);
    FSchool->setCurrentIndex(static_cast<int>(FRecord.School));
    FFourDays->setChecked(FRecord.FourDayWeek);
    TfSetNumber(FSalary, FRecord.BasicSalary);
    TfSetNumber(FAllowance, FRecord.ConditionsAllowance);
    FAllowanceInRate->setChecked(FRecord.AllowanceInRate);
    FConsent->setChecked(FRecord.ExtraConsent);
    FVocational->setChecked(FRecord.Vocational);
    // A lesson length below 1 is shown as 45, so a record with 0 minutes opens with 45 and is also
    // read back with 45.
    FLesson->SetValue(FRecord.LessonMinutes < 1 ? 45 : FRecord.LessonMinutes);
    TfSetNumber(FOther, FRecord.OtherWeeklyHours);
    FPayMonth->setCurrentIndex(static_cast<int>(FRecord.PayMonth));

    connect(FPost, &QComboBox::currentIndexChanged, this, [this] { ApplyPostRule(); });
    // A change of the base load may also move the load in force, so it goes through ApplyLoadRule;
    // the fields connected directly to UpdatePreview affect the hint alone.
    connect(FBase, &TNumberEdit::ValueChanged, this, [this] { ApplyLoadRule(); });
    connect(FChange, &QComboBox::currentIndexChanged, this, [this] { UpdatePreview(); });
    for (TNumberEdit* e : {FPensum, FSalary, FAllowance})
        connect(e, &TNumberEdit::ValueChanged, this, [this] { UpdatePreview(); });
    connect(FAllowanceInRate, &QCheckBox::clicked, this, [this] { UpdatePreview(); });
    FinishRecordDialog({FContract, FFrom,       FTo,     FPost,     FPostName, FBase,      FChange,
                        FPensum,   FBasis,      FSchool, FFourDays, FSalary,   FAllowance, FAllowanceInRate,
                        FConsent,  FVocational, FLesson, FOther,    FPayMonth, FNotes});
    UpdatePreview();
}

// True for the first item of the list and for no selection (-1). While it holds, the load in force
// follows the base load; with any later item it is the clerk's own figure and must not be
// overwritten.
bool TfrmTeacherContract::LoadUnchanged() const
{
    return ComboIndex(FChange) <= 0;
}

// Takes the load for the chosen post and puts it in the base field. With a load of 18 and no
// change chosen, both fields become 18; with a change chosen, only the base does.
void TfrmTeacherContract::ApplyPostRule()
{
    const Currency load = TeacherPostTablePensum(ItemOf<TTeacherPost>(FPost, TeacherPostTexts().size()));
    // A post for which the function gives no positive load leaves the typed figures alone.
    if (load > Currency()) {
        // Silences the base field while it is set by code, so that ApplyLoadRule does not run in
        // the middle; the load in force is set right below instead.
        const QSignalBlocker block(FBase);
        TfSetNumber(FBase, load);
        if (LoadUnchanged())
            TfSetNumber(FPensum, load);
    }
    UpdatePreview();
}

void TfrmTeacherContract::ApplyLoadRule()
{
    if (LoadUnchanged()) {
        // The copied value would otherwise trigger the preview from FPensum and then again from
        // the call below.
        const QSignalBlocker block(FPensum);
        // Value() can be null for an empty field, so it is passed on as it is and not first turned
        // into 0.
        FPensum->SetValue(FBase->Value());
    }
    UpdatePreview();
}

// Returns the dialog's state as a record and changes nothing, so the preview can call it at every
// keystroke.
TTeacherContract TfrmTeacherContract::ReadTeacher() const
{
    TTeacherContract t = FRecord;
    ReadContract(t);
    t.DateFrom = DateEditValue(FFrom);
    t.DateTo = DateEditValue(FTo);
    t.Post = ItemOf<TTeacherPost>(FPost, TeacherPostTexts().size());
    t.PostName = FPostName->text().trimmed();
    t.BasePensum = FBase->AsCurrency();
    t.PensumChange = ItemOf<TTeacherPensumChange>(FChange, TeacherPensumChangeTexts().size());
    t.Pensum = FPensum->AsCurrency();
    t.ChangeBasis = FBasis->text().trimmed();
    // Only the second item means a school without holidays; the first one and a missing selection
    // both give tsHolidays.
    t.School = ComboIndex(FSchool) == 1 ? TTeacherSchool::tsNoHolidays : TTeacherSchool::tsHolidays;
    t.FourDayWeek = FFourDays->isChecked();
    t.BasicSalary = FSalary->AsCurrency();
    t.ConditionsAllowance = FAllowance->AsCurrency();
    t.AllowanceInRate = FAllowanceInRate->isChecked();
    t.ExtraConsent = FConsent->isChecked();
    t.Vocational = FVocational->isChecked();
    // An empty field gives 0 and a number is rounded to whole minutes, so 44.6 becomes 45.
    t.LessonMinutes = FLesson->Value().isNull() ? 0 : static_cast<qint32>(std::lround(FLesson->AsDouble()));
    t.OtherWeeklyHours = FOther->AsCurrency();
    // As with the school, anything but the second item, a missing selection included, falls back
    // to the next month.
    t.PayMonth = ComboIndex(FPayMonth) == 1 ? TTeacherPayMonth::tpmSame : TTeacherPayMonth::tpmNext;
    t.Notes = NotesText();
    return t;
}

void TfrmTeacherContract::UpdatePreview()
{
    // Normalised for the hint alone: neither the controls nor FRecord receive these values, and
    // DoSave works from its own reading.
    const TTeacherContract t = NormalizedTeacherContract(ReadTeacher());
    const Currency weekly = TeacherRatePensum(t);
    const int monthly = TeacherMonthlyHours(t);
    QString text = Format(TfText("Miesięczna liczba godzin: %s × 4,16 = %d (art. 35 ust. 3b KN; stanowisko kierownicze - wymiar przed "
                                 "obniżeniem, ust. 3c)."),
                          TeacherHoursText(weekly), monthly);
    // A salary of 0 means that the contract's salary is used, so no rate can be shown here. The
    // test on monthly also keeps TeacherHourRate from being called with no hours. In the other
    // branch the allowance enters the rate only when its box is ticked.
    if (t.BasicSalary <= Currency() || monthly < 1)
        text += TfText(" Stawka - z wynagrodzenia zasadniczego umowy (pełny etat).");
    else
        text += Format(TfText(" Stawka za godzinę: %s."),
                       FormatZloty(TeacherHourRate(t.BasicSalary, t.AllowanceInRate ? t.ConditionsAllowance : Currency(), monthly)));
    text += TfText(" Godziny ponadwymiarowe do 1/4 wymiaru, za zgodą do 1/2 (art. 35 ust. 1).");
    ShowInfo(text);
}

bool TfrmTeacherContract::DoSave()
{
    // The rule sees the values as entered, not the normalised ones of the preview.
    const TTeacherContract t = ReadTeacher();
    return StoreRecord(FRecord, t, ValidateTeacherContract(t), FTeachers, &TTeacherRepository::SaveTeacher);
}

// ---- the weekly plan ---------------------------------------------------------------------------------------

TfrmTeacherPlan::TfrmTeacherPlan(QWidget* AOwner, TTeacherRepository* ATeachers, const TTeacherPlan& APlan, const QString& AUserName,
                                 bool ACanEdit)
    : TAppRecordDialogOf(std::in_place, APlan, AOwner, ATeachers, TfText(APlan.Id == 0 ? "Nowy plan zajęć" : "Plan zajęć"),
                         TfSubtitle(APlan.PersonName), AUserName, ACanEdit),
      FLessons(SortedTeacherLessons(APlan.Lessons))
{
    TLayoutGroup* tabs = AddGroup(Body(), QString(), TLayoutDirection::Tabbed);
    TLayoutGroup* week = AddGroup(tabs, TfText("Tygodniowy plan zajęć"));
    AddContractCombo(week, FRecord.CompanyId, FRecord.ContractId);
    FFrom = AddDate(week, TfText("Od dnia:"));
    TLayoutGroup* workdays = AddPanel(week, TLayoutDirection::Flow);
    TLayoutGroup* weekend = AddPanel(week, TLayoutDirection::Flow);
    // FHours is indexed by the weekday itself, 1 to 7, as are the plan's hours. Monday to Friday
    // go to the first panel, the weekend to the second.
    for (int day = 1; day <= 7; ++day)
        FHours[day] = AddNumber(day <= 5 ? workdays : weekend, TeacherWeekdayName(day) + u':', 2, 60);
    AddNotes(week, FRecord.Notes, TfText("Uwagi:"));

    TLayoutGroup* lessons = AddGroup(tabs, TfText("Godziny lekcji"));
    TLayoutGroup* row = AddPanel(lessons, TLayoutDirection::Flow);
    QStringList days;
    for (int day = 1; day <= 7; ++day)
        days << TeacherWeekdayName(day);
    FLessonDay = AddCombo(row, TfText("Dzień:"), days, 70);
    FLessonDay->setCurrentIndex(0);
    FLessonStart = AddText(row, TfText("od godz.:"), 5, 60);
    FLessonEnd = AddText(row, TfText("do godz.:"), 5, 60);
    FLessonAdd = AddButton(row, TfText("Dodaj lekcję"), TAppIcon::aiAdd, [this] { AddLesson(); });
    FLessonDelete = AddButton(row, TfText("Usuń lekcję"), TAppIcon::aiDelete, [this] { DeleteLesson(); });
    // The key column made here holds the lesson's number, by which DeleteLesson finds it.
    FLessonView = AddKeyedListGrid(this, lessons, 100, TfText("Nr"));
    FLessonView->setToolTip(TfText("Godziny lekcji w dniach tygodnia (opcjonalne): doraźne zastępstwo z godzinami od-do w czasie lekcji "
                                   "planu - ostrzeżenie (art. 42 ust. 2ca KN), bez godzin - bez kontroli."));
    AddGridColumn(FLessonView, TfText("Dz. tygodnia"), TGridValueType::String, 80);
    AddGridColumn(FLessonView, TfText("Początek"), TGridValueType::String, 60);
    AddGridColumn(FLessonView, TfText("Koniec"), TGridValueType::String, 60);
    AddGridColumn(FLessonView, TfText("Czas (min)"), TGridValueType::Integer, 70);

    FInfo = AddLabel(Body(), QString(), true);
    FInfo->setObjectName(QStringLiteral("lblInfo"));

    SetDateEditValue(FFrom, FRecord.DateFrom);
    for (int day = 1; day <= 7; ++day)
        TfSetNumber(FHours[day], FRecord.Hours[day]);

    // Connected after the hours are set, so opening a plan does not refresh the preview seven
    // times.
    for (int day = 1; day <= 7; ++day)
        connect(FHours[day], &TNumberEdit::ValueChanged, this, [this] { UpdatePreview(); });
    // The contract and the start date decide which row of the teacher's data the preview compares
    // with, so both refresh it.
    connect(FContract, &QComboBox::currentIndexChanged, this, [this] { UpdatePreview(); });
    connect(FFrom, &TDateEdit::DateChanged, this, [this] { UpdatePreview(); });
    FinishRecordDialog({FContract, FFrom, FHours[1], FHours[2], FHours[3], FHours[4], FHours[5], FHours[6], FHours[7], FNotes, FLessonDay,
                        FLessonStart, FLessonEnd, FLessonAdd, FLessonDelete});
    // Runs after the columns are added, as it writes to them by position.
    FillLessons();
    UpdatePreview();
}

TTeacherPlan TfrmTeacherPlan::ReadPlan() const
{
    TTeacherPlan p = FRecord;
    ReadContract(p);
    p.DateFrom = DateEditValue(FFrom);
    for (int day = 1; day <= 7; ++day)
        p.Hours[day] = FHours[day]->AsCurrency();
    // Lessons come from FLessons, because the grid holds just their display texts.
    p.Lessons = FLessons;
    p.Notes = NotesText();
    return p;
}

// Rewrites the whole grid from FLessons, so it has to be called after every change of that list;
// the numbers shown run from 1 without gaps.
void TfrmTeacherPlan::FillLessons()
{
    SetGridRowCount(FLessonView, FLessons.size());
    for (int i = 0; i < FLessons.size(); ++i) {
        const TTeacherLesson& l = FLessons[i];
        SetGridValue(FLessonView, i, lcNo, i + 1);
        SetGridValue(FLessonView, i, lcDay, TeacherWeekdayName(l.Day));
        SetGridValue(FLessonView, i, lcStart, TeacherMinutesText(l.StartMinute));
        SetGridValue(FLessonView, i, lcEnd, TeacherMinutesText(l.EndMinute));
        // The length is worked out and not stored: minutes 480 to 525 show 45.
        SetGridValue(FLessonView, i, lcMinutes, l.EndMinute - l.StartMinute);
    }
}

// Adds a lesson to FLessons, not to the store; it is saved with the plan in DoSave. Returns false,
// with the list unchanged, when the input is refused.
bool TfrmTeacherPlan::AddLesson()
{
    if (!CanEdit())
        return false;
    // Counts from 0, unlike the plan's weekdays, hence the day + 1 when the lesson is made.
    const int day = ComboIndex(FLessonDay);
    const int start = ParseTeacherTime(FLessonStart->text());
    const int end = ParseTeacherTime(FLessonEnd->text());
    // An unreadable end needs no test of its own: it is negative, so a valid start is never below
    // it. A start of 480 with an end of -1 fails here, and so does a lesson of no length.
    if (day < 0 || start < 0 || start >= end) {
        SetStatus(TfText("Podaj dzień i godziny lekcji od-do (np. 8:00 i 8:45; koniec po początku)."), true);
        return false;
    }
    // The lesson is tried on a copy of the whole plan, so it is checked together with the other
    // lessons while FLessons stays as it was.
    TTeacherPlan p = ReadPlan();
    const TTeacherLesson lesson = NewTeacherLesson(day + 1, start, end);
    p.Lessons.append(lesson);
    const QString message = ValidateTeacherPlan(p);
    // Only a message that begins with this stem refuses the lesson; another one, about the rest of
    // a plan still being filled in, waits until saving. The test depends on the wording in
    // ValidateTeacherPlan, so a reworded message there would slip past it.
    if (message.startsWith(TfText("Lekcj"))) {
        SetStatus(message, true);
        return false;
    }
    // Sorted in the same way as in the constructor, so a lesson added late still takes its place
    // in the week.
    FLessons = SortedTeacherLessons(p.Lessons);
    FillLessons();
    // Prepares the next lesson: after 8:00 to 8:45 the start shows 8:45 and the end waits to be
    // typed.
    FLessonStart->setText(TeacherMinutesText(end));
    FLessonEnd->clear();
    UpdatePreview();
    SetStatus(Format(TfText("Dodano lekcję: %s %s."), TeacherWeekdayName(lesson.Day), TeacherLessonText(lesson)));
    return true;
}

bool TfrmTeacherPlan::DeleteLesson()
{
    if (!CanEdit())
        return false;
    // Takes the number shown in the focused row, less 1, as the index, so row 3 points to
    // FLessons[2]. Without a focused row the index is -1 and the test below asks for a selection.
    const int index = FocusedGridRow(FLessonView) >= 0 ? FocusedGridInt(FLessonView, lcNo) - 1 : -1;
    if (index < 0 || index >= FLessons.size()) {
        SetStatus(TfText("Zaznacz lekcję na liście."), true);
        return false;
    }
    FLessons.removeAt(index);
    // Refilling renumbers the rows; without it the numbers after the removed lesson would point
    // one place too far.
    FillLessons();
    UpdatePreview();
    SetStatus(TfText("Usunięto lekcję."));
    return true;
}

// Called after each edit of hours, contract, start date or lessons, and it shows text without
// refusing anything.
void TfrmTeacherPlan::UpdatePreview()
{
    const TTeacherPlan p = ReadPlan();
    // Four hours on each of five days show as 20.
    QString text = Format(TfText("Razem w tygodniu: %s godz."), TeacherHoursText(TeacherPlanWeekTotal(p)));
    // Teacher's data is looked up by contract and day, so without either of them the text ends
    // with the weekly total and the lesson notes.
    if (p.ContractId != 0 && p.DateFrom != 0) {
        const TTeacherContracts rows = FTeachers->GetTeachers(p.CompanyId, p.ContractId);
        // Picks the row in force on the plan's first day. A negative index means that the contract
        // has none that day, and the clerk is told where to enter it instead of seeing a
        // comparison with no load.
        const int index = FindActiveTeacherContract(rows, p.ContractId, p.DateFrom);
        if (index < 0)
            text += TfText(" Umowa nie ma danych nauczyciela w tym dniu - wpisz je na zakładce Nauczyciele.");
        else
            text += Format(TfText(" Wymiar %s godz. - stałe godziny ponadwymiarowe: %s godz. (do 1/4 wymiaru, za zgodą do 1/2 - art. 35 "
                                  "ust. 1 KN)."),
                           TeacherHoursText(rows[index].Pensum), TeacherHoursText(TeacherPlanExtraHours(p, rows[index].Pensum)));
    }
    if (!FLessons.isEmpty())
        text += Format(TfText(" Lekcji z godzinami: %d."), FLessons.size());
    // These warnings are appended to the hint and block nothing here; saving depends on
    // ValidateTeacherPlan.
    for (const QString& warning : CheckTeacherLessonCounts(p))
        text += u' ' + warning;
    ShowInfo(text);
}

bool TfrmTeacherPlan::DoSave()
{
    // This is where lessons added or removed in the dialog reach the store, through the list that
    // ReadPlan copies; closing without saving leaves the stored plan as it was.
    const TTeacherPlan p = ReadPlan();
    return StoreRecord(FRecord, p, ValidateTeacherPlan(p), FTeachers, &TTeacherRepository::SavePlan);
}
