/*
 * Turns the calculated teacher months into a printed work card and two grid pages, one for weeks
 * and one for days. BuildCardPages has to run first, because the other window methods write to the
 * widgets it creates. FillCardChoice rebuilds the picker from FMonths, and FillCard shows the
 * month at the picker's position. ShowCard jumps to a given contract, while PrintCard passes the
 * same chosen month to BuildTeacherCard. Hours and amounts come ready from the month record; only
 * the day totals and the day substitutions are added up here.
 */
#include "payroll/teachers/windows/uTeacherWorkCard.h"

#include "payroll/teachers/windows/uTeachersForm.h"

#include "payroll/model/uPayroll.h"
#include "platform/rtl/Format.h"
#include "platform/widgets/FilterComboBox.h"
#include "platform/widgets/GridView.h"
#include "ui/uAppGrid.h"
#include "ui/uAppGridSearch.h"

#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

namespace {

QString WcText(const char* AText)
{
    return QString::fromUtf8(AText);
}

const QString NoTeacherText = QString::fromUtf8("Brak nauczycieli z danymi w wybranym miesiącu.");

// The values are the column positions FillCard writes to in the week grid, so their order has to
// match the order in which BuildCardPages adds the columns. A column inserted in one place only
// shifts the values after it under the wrong headings.
enum TWeekColumn { wcFrom, wcTo, wcReductionDays, wcReductionText, wcBase, wcAssigned, wcRealized, wcExtra, wcSubstitution, wcWorkHours };
// Positions in the day grid, tied in the same way to the second half of BuildCardPages.
enum TDayColumn { dcDate, dcName, dcPlan, dcRealized, dcSchoolLost, dcTeacherLost, dcSubstitution, dcNotes };

// "pon." … "niedz."
QString DayAbbreviation(TDateTime ADay)
{
    return FormatDateTime(QStringLiteral("ddd"), ADay);
}

// A day cell of the printout: blank for zero hours.
QString DayHours(Currency AHours)
{
    return AHours == Currency() ? QString() : TeacherHoursText(AHours);
}

// Joins the substitutions paid separately with those done within the pay for planned lessons: 2
// and 1 hours give 3. The printout and the day grid both use this sum, so a day total may be
// higher than the payable substitution hours of the month.
Currency DaySubstitutions(const TTeacherDay& D)
{
    return D.Substitution + D.SubstitutionWithinPay;
}

// The tooltip repeats the text, so a long summary can still be read where the label is too narrow
// for it.
void SetLabel(QLabel* ALabel, const QString& AText)
{
    ALabel->setText(AText);
    ALabel->setToolTip(AText);
}

} // namespace

// Replaces whatever ADocument held and then adds two sections, the weeks with the settlement and
// the days with the signatures. HasTeacher is not tested here; PrintCard does that before the
// call.
void BuildTeacherCard(TPrintDocument& ADocument, const TCompany& ACompany, const TTeacherMonth& AMonth)
{
    const QString month = TeacherMonthText(AMonth);
    ADocument = TPrintDocument::Make(WcText("Karta pracy nauczyciela"), Format(QStringLiteral("%s - %s"), AMonth.PersonName, month), false);

    TPrintSection weeks = TPrintSection::Make(WcText("Karta pracy nauczyciela - ") + month);
    const QString nip = ACompany.NipText();
    // The trim removes the separating space that would be left behind the name of a company
    // without a NIP.
    weeks.AddPair(WcText("Pracodawca"), (ACompany.Name + u' ' + (nip.isEmpty() ? QString() : WcText("NIP ") + nip)).trimmed());
    weeks.AddPair(WcText("Nauczyciel"), AMonth.PersonName);
    weeks.AddPair(WcText("Umowa o pracę"), AMonth.ContractNumber);
    const TTeacherContract& teacher = AMonth.Teacher;
    // A post name typed into the contract data takes precedence over the general text of the post.
    weeks.AddPair(WcText("Stanowisko"), teacher.PostName.isEmpty() ? TeacherPostText(teacher.Post) : teacher.PostName);
    QString pensum = TeacherHoursText(teacher.Pensum) + WcText(" godz.");
    if (teacher.PensumChange != TTeacherPensumChange::tpcNone)
        pensum += WcText(" - ") + TeacherPensumChangeText(teacher.PensumChange);
    weeks.AddPair(WcText("Tygodniowy obowiązkowy wymiar zajęć"), pensum);
    weeks.AddPair(WcText("Przydzielone godziny ponadwymiarowe"), TeacherHoursText(AMonth.WeeklyAssigned) + WcText(" godz. tygodniowo"));
    // The rate is printed as HourRate holds it and the bracket shows the parts behind it. A salary
    // of 5000 with an allowance of 400 over 75 hours gives 5400 / 75, which is 72 an hour, but the
    // division is not done here.
    weeks.AddPair(WcText("Stawka za godzinę"), Format(WcText("%s (%s zł / %d godz. - art. 35 ust. 3a-3b KN)"), PrintAmount(AMonth.HourRate),
                                                      PrintAmount(AMonth.Salary + AMonth.Allowance), AMonth.MonthlyHours));
    // The rows and the total below list their cells by position, so a change to these seven
    // columns has to be repeated in both.
    weeks.AddColumn(WcText("Tydzień"), 22, TPrintAlign::paLeft);
    weeks.AddColumn(WcText("Dni pomniejszające"), 40, TPrintAlign::paLeft);
    weeks.AddColumn(WcText("Podstawa"), 10, TPrintAlign::paRight);
    weeks.AddColumn(WcText("Przydzielone"), 11, TPrintAlign::paRight);
    weeks.AddColumn(WcText("Zrealizowane"), 11, TPrintAlign::paRight);
    weeks.AddColumn(WcText("Ponadwymiarowe"), 12, TPrintAlign::paRight);
    weeks.AddColumn(WcText("Zastępstwa"), 10, TPrintAlign::paRight);
    for (const TTeacherWeek& W : AMonth.Weeks)
        weeks.AddRow({PrintDate(W.WeekStart) + WcText(" - ") + PrintDate(W.WeekEnd), W.ReductionText, TeacherHoursText(W.Base),
                      TeacherHoursText(W.Assigned), TeacherHoursText(W.Realized), TeacherHoursText(W.Extra), TeacherHoursText(W.Substitution)});
    // The two totals are taken from the month and not summed from the rows. The weeks are kept to
    // 0.1 hour while pay goes by full hours, so the total may differ from the column above it. The
    // second cell shows the corrections, and the blank cells keep the totals under their own
    // columns.
    weeks.AddTotal({WcText("Razem"), WcText("korekty: ") + TeacherHoursText(AMonth.Corrections), QString(), QString(), QString(),
                    TeacherHoursText(AMonth.ExtraHours), TeacherHoursText(AMonth.SubstitutionHours)});
    // The five placeholders take the arguments strictly in order: hours and amount of the extra
    // lessons, hours and amount of the substitutions, then the sum. The reduction described in the
    // text works like this: a base of 18 loses 3.6 for one day and becomes 14.4, or loses 4.5 in a
    // four-day week and becomes 13.5.
    weeks.Notes = Format(WcText("Do wypłaty: godziny ponadwymiarowe %s godz. - %s zł, doraźne zastępstwa %s godz. - %s zł (razem %s zł). W "
                                "tygodniach z dniami usprawiedliwionej nieobecności, świętami, dniami bez zajęć i dniami innego miesiąca "
                                "podstawą jest wymiar pomniejszony o 1/5 (czterodniowy tydzień - 1/4) za każdy dzień (art. 35 ust. 3f KN); "
                                "obliczenia z dokładnością do 0,1, godziny do wypłaty - pełne (do pół godziny pomija się, ust. 3h)."),
                         TeacherHoursText(AMonth.ExtraHours), PrintAmount(AMonth.ExtraAmount), TeacherHoursText(AMonth.SubstitutionHours),
                         PrintAmount(AMonth.SubstitutionAmount), PrintAmount(TeacherMonthTotal(AMonth)));
    if (!AMonth.Warnings.isEmpty())
        weeks.Notes += QStringLiteral("\r\n") + WcText("Uwagi: ") + TeacherMonthWarningText(AMonth);
    AddPrintSection(ADocument, weeks);

    TPrintSection days = TPrintSection::Make(WcText("Dni miesiąca"));
    days.AddColumn(WcText("Data"), 14, TPrintAlign::paLeft);
    days.AddColumn(WcText("Dzień"), 8, TPrintAlign::paLeft);
    days.AddColumn(WcText("Plan"), 8, TPrintAlign::paRight);
    days.AddColumn(WcText("Zrealizowane"), 11, TPrintAlign::paRight);
    days.AddColumn(WcText("Niezreal. - szkoła"), 12, TPrintAlign::paRight);
    days.AddColumn(WcText("Niezreal. - nauczyciel"), 13, TPrintAlign::paRight);
    days.AddColumn(WcText("Zastępstwa"), 10, TPrintAlign::paRight);
    days.AddColumn(WcText("Uwagi"), 40, TPrintAlign::paLeft);
    // All five start at zero, the default value of Currency, and are summed from the day rows,
    // unlike the totals of the week section.
    Currency plan, realized, schoolLost, teacherLost, substitutions;
    for (const TTeacherDay& D : AMonth.Days) {
        days.AddRow({PrintDate(D.Date), DayAbbreviation(D.Date), DayHours(D.PlanHours), DayHours(D.Realized), DayHours(D.SchoolLost),
                     DayHours(D.TeacherLost), DayHours(DaySubstitutions(D)), TeacherDayNote(D)});
        plan += D.PlanHours;
        realized += D.Realized;
        schoolLost += D.SchoolLost;
        teacherLost += D.TeacherLost;
        substitutions += DaySubstitutions(D);
    }
    // Uses TeacherHoursText directly and not DayHours, so a total of zero is written out while a
    // zero in a day row stays blank.
    days.AddTotal({WcText("Razem"), QString(), TeacherHoursText(plan), TeacherHoursText(realized), TeacherHoursText(schoolLost),
                   TeacherHoursText(teacherLost), TeacherHoursText(substitutions), QString()});
    // The empty lines leave room for signing above the two dotted lines. The captions are placed
    // with runs of spaces, so the dotted line and the caption line have to be changed together.
    days.Notes = WcText("Zastępstwa w ramach wynagrodzenia za zaplanowane zajęcia (art. 42 ust. 2cb KN) są w kolumnie Zastępstwa, ale nie w "
                        "kwocie do wypłaty.") +
                 QStringLiteral("\r\n\r\n\r\n") + QString(50, u'.') + QString(20, u' ') + QString(50, u'.') + QStringLiteral("\r\n") +
                 QString(10, u' ') + WcText("podpis dyrektora") + QString(40, u' ') + WcText("podpis nauczyciela");
    AddPrintSection(ADocument, days);
}

// ---- the two pages of the window ---------------------------------------------------------------------------

void TfrmTeachers::BuildCardPages()
{
    // ShowCard uses the same enumeration value as the tab index, so the pages have to be added to
    // FTabs in the order of TTeacherTab.
    TLayoutGroup* page = FPages[int(TTeacherTab::ttCard)] = AddGroup(FTabs, WcText("Karta pracy"));
    TLayoutGroup* tools = AddPanel(page, TLayoutDirection::Flow);
    FCardCombo = AddCombo(tools, WcText("Nauczyciel:"), {}, 320);
    // The result of PrintCard is dropped because the method reports its refusals in the status
    // line itself.
    FPrintButton = AddButton(tools, WcText("Drukuj kartę pracy"), TAppIcon::aiPrint, [this] { PrintCard(); });
    FWeekView = AddListGrid(page,
                            WcText("Tygodnie rozliczenia: w tygodniach z dniami usprawiedliwionej nieobecności, świętami, dniami bez zajęć "
                                   "i dniami innego miesiąca podstawą jest wymiar pomniejszony o 1/5 (czterodniowy tydzień - 1/4) za każdy "
                                   "dzień; płatne najwyżej godziny przydzielone (art. 35 ust. 3f KN)."));
    new TAppGridSearch(this, tools, {FWeekView}, 120);
    FCardLabel = AddSummaryLabel(tools);
    AddGridDateColumn(FWeekView, WcText("Tydzień od"), 90);
    AddGridDateColumn(FWeekView, WcText("Tydzień do"), 90);
    ExcludeFromAutoSummary(AddGridColumn(FWeekView, WcText("Dni pomniejszające"), TGridValueType::Integer, 80));
    AddGridColumn(FWeekView, WcText("Opis dni"), TGridValueType::String, 260);
    AddHoursColumn(FWeekView, WcText("Podstawa"), 70, false);
    AddHoursColumn(FWeekView, WcText("Przydzielone"), 80, true);
    AddHoursColumn(FWeekView, WcText("Zrealizowane"), 80, true);
    AddHoursColumn(FWeekView, WcText("Ponadwymiarowe"), 100, true);
    AddHoursColumn(FWeekView, WcText("Zastępstwa"), 80, true);
    AddHoursColumn(FWeekView, WcText("Czas pracy (szac.)"), 90, false);

    // The variables page and tools now point to the second page. It has no picker of its own and
    // follows the teacher chosen on the first one.
    page = FPages[int(TTeacherTab::ttCardDays)] = AddGroup(FTabs, WcText("Karta pracy - dni"));
    tools = AddPanel(page, TLayoutDirection::Flow);
    FDayView = AddListGrid(page,
                           WcText("Dni miesiąca: plan, zrealizowane godziny (niezrealizowane z przyczyn niedotyczących nauczyciela liczą "
                                  "się jak zrealizowane - art. 35 ust. 3e KN), zastępstwa, święta, dni bez zajęć i nieobecności."));
    new TAppGridSearch(this, tools, {FDayView}, 120);
    FCardDaysLabel = AddSummaryLabel(tools);
    AddGridDateColumn(FDayView, WcText("Data"), 90);
    AddGridColumn(FDayView, WcText("Nazwa dnia"), TGridValueType::String, 70);
    AddHoursColumn(FDayView, WcText("Plan"), 60, true);
    AddHoursColumn(FDayView, WcText("Zrealizowane"), 80, true);
    AddHoursColumn(FDayView, WcText("Niezreal. - szkoła"), 90, true);
    AddHoursColumn(FDayView, WcText("Niezreal. - nauczyciel"), 100, true);
    AddHoursColumn(FDayView, WcText("Zastępstwa"), 80, true);
    AddGridColumn(FDayView, WcText("Uwagi"), TGridValueType::String, 300);
}

// Needs FMonths already loaded. Keeps the shown contract if the new list still has it, otherwise
// takes the first entry, or none when the list is empty. With contracts 11, 14 and 20 and 14
// remembered the index is 1; if 14 is gone it falls back to 0.
void TfrmTeachers::FillCardChoice()
{
    // The old value is kept and put back later, so a call made during a wider load does not end
    // that load's quiet state too early.
    const bool loading = FLoading;
    FLoading = true;
    // Has to be read before the clear, which resets the current index. An empty picker gives 0,
    // meaning that nothing is remembered.
    const qint32 remembered = FCardCombo->currentIndex() >= 0 ? FCardContract : 0;
    FCardCombo->clear();
    // Entries are added in the order of FMonths because CardMonth uses the picker's position as an
    // index into that list.
    for (const TTeacherMonth& M : FMonths)
        FCardCombo->addItem(Format(QStringLiteral("%s - %s"), M.PersonName, M.ContractNumber));
    int index = IndexOfTeacherMonth(FMonths, remembered);
    if (index < 0 && !FMonths.isEmpty())
        index = 0;
    FCardCombo->setCurrentIndex(index);
    FLoading = loading;
    // Called explicitly, so the grids are refreshed even when the index is the same as before but
    // the months behind it are new.
    FillCard();
}

// Returns a copy of the chosen month. Without a valid choice it returns a default record, which
// callers recognise by HasTeacher.
TTeacherMonth TfrmTeachers::CardMonth() const
{
    const int index = FCardCombo->currentIndex();
    return index >= 0 && index < FMonths.size() ? FMonths[index] : TTeacherMonth();
}

void TfrmTeachers::FillCard()
{
    const TTeacherMonth M = CardMonth();
    // Remembered by contract and not by position, since the position may change when FMonths is
    // reloaded.
    FCardContract = M.ContractId;

    TGridTableView* v = FWeekView;
    v->BeginUpdate();
    // The row count is set before the cells are written; a month without weeks leaves the grid
    // empty.
    SetGridRowCount(v, M.Weeks.size());
    for (int i = 0; i < M.Weeks.size(); ++i) {
        const TTeacherWeek& W = M.Weeks[i];
        SetGridDate(v, i, wcFrom, W.WeekStart);
        SetGridDate(v, i, wcTo, W.WeekEnd);
        SetGridValue(v, i, wcReductionDays, W.ReductionDays);
        SetGridValue(v, i, wcReductionText, W.ReductionText);
        // Currency is passed as a typed value and not as text, so the grid receives numbers, zero
        // included. Only the printout blanks the zeros.
        SetGridValue(v, i, wcBase, QVariant::fromValue(W.Base));
        SetGridValue(v, i, wcAssigned, QVariant::fromValue(W.Assigned));
        SetGridValue(v, i, wcRealized, QVariant::fromValue(W.Realized));
        SetGridValue(v, i, wcExtra, QVariant::fromValue(W.Extra));
        SetGridValue(v, i, wcSubstitution, QVariant::fromValue(W.Substitution));
        // The estimated working time appears only in this grid; the printed card has no column for
        // it.
        SetGridValue(v, i, wcWorkHours, QVariant::fromValue(W.WorkHours));
    }
    v->EndUpdate();

    v = FDayView;
    v->BeginUpdate();
    SetGridRowCount(v, M.Days.size());
    for (int i = 0; i < M.Days.size(); ++i) {
        const TTeacherDay& D = M.Days[i];
        SetGridDate(v, i, dcDate, D.Date);
        SetGridValue(v, i, dcName, DayAbbreviation(D.Date));
        SetGridValue(v, i, dcPlan, QVariant::fromValue(D.PlanHours));
        SetGridValue(v, i, dcRealized, QVariant::fromValue(D.Realized));
        SetGridValue(v, i, dcSchoolLost, QVariant::fromValue(D.SchoolLost));
        SetGridValue(v, i, dcTeacherLost, QVariant::fromValue(D.TeacherLost));
        SetGridValue(v, i, dcSubstitution, QVariant::fromValue(DaySubstitutions(D)));
        SetGridValue(v, i, dcNotes, TeacherDayNote(D));
    }
    v->EndUpdate();

    if (M.HasTeacher) {
        // Only displays the stored amounts, for example 6 hours at 72 as 432. Both products use
        // the same hourly rate.
        SetLabel(FCardLabel, Format(WcText("Godziny ponadwymiarowe %s × %s = %s; zastępstwa %s × %s = %s."), TeacherHoursText(M.ExtraHours),
                                    FormatZloty(M.HourRate), FormatZloty(M.ExtraAmount), TeacherHoursText(M.SubstitutionHours),
                                    FormatZloty(M.HourRate), FormatZloty(M.SubstitutionAmount)));
        SetLabel(FCardDaysLabel, Format(WcText("Karta pracy: %s (%s) - %s; nauczyciela wybierz na zakładce Karta pracy."), M.PersonName,
                                        M.ContractNumber, TeacherMonthText(M)));
    } else {
        SetLabel(FCardLabel, NoTeacherText);
        SetLabel(FCardDaysLabel, NoTeacherText);
    }
    // The same two conditions are tested again in PrintCard, which can also be called without the
    // button.
    FPrintButton->setEnabled(M.HasTeacher && FAccess.CanPrint());
}

// Returns false and leaves the current tab as it is when the contract cannot be selected. The
// grids are filled before the page is brought to the front.
bool TfrmTeachers::ShowCard(qint32 AContractId)
{
    if (!SelectQuietly(FCardCombo, IndexOfTeacherMonth(FMonths, AContractId)))
        return false;
    FillCard();
    // Without a tab widget the card is still filled and the call counts as successful.
    if (QTabWidget* tabs = TabWidget())
        tabs->setCurrentIndex(int(TTeacherTab::ttCard));
    return true;
}

// A result of true means the document was built and handed over for display, not that it was
// printed. Each refusal leaves its reason in the status line and builds nothing.
bool TfrmTeachers::PrintCard()
{
    const TTeacherMonth M = CardMonth();
    if (!M.HasTeacher) {
        SetStatus(WcText("Wybierz nauczyciela z danymi w wybranym miesiącu."), true);
        return false;
    }
    if (!FAccess.CanPrint()) {
        SetStatus(WcText("Wydruk karty pracy wymaga prawa wydruku w kadrach i płacach."), true);
        return false;
    }
    TPrintDocument document;
    BuildTeacherCard(document, FCompany, M);
    FShowDocument(document);
    return true;
}
