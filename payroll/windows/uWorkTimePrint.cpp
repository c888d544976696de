/*
 * Builds two printable documents: the planned schedule of a settlement period and the record card
 * of one month. Each holds one section, filled in turn with header pairs, columns, day rows,
 * totals and a notes block that explains the symbols and leaves room for signatures. Schedule
 * totals are added up here from the days passed in. Card figures come ready in the card, apart
 * from work on free days, which is summed while the rows are built. Cells are matched to columns
 * by position, so a column change must be followed in the day rows and the total rows.
 */
#include "payroll/windows/uWorkTimePrint.h"

#include "payroll/model/uPayroll.h"
#include "payroll/model/uPayrollCalendar.h"
#include "platform/rtl/Format.h"

#include <QDate>
#include <algorithm>

namespace {

const QString CrLf = QStringLiteral("\r\n");

QString WtpRepeat(QChar AChar, int ACount) { return QString(ACount, AChar); }

// Gives blank cells to pad a row up to its columns; a negative count is raised to 0, so the list
// is then just empty.
QStringList WtpEmpty(int ACount) { return QStringList(std::max(ACount, 0), QString()); }

// The year is compared too, so December of one year and December of the next count as different
// months.
bool WtpOtherMonth(TDateTime ADate, int AYear, int AMonth)
{
    const QDate d = ToQDate(ADate);
    return d.year() != AYear || d.month() != AMonth;
}

} // namespace

// The tax number is added only when it holds more than spaces. The final trim removes the leading
// space left when the name is empty.
QString CompanyPrintText(const TCompany& ACompany)
{
    QString text = ACompany.Name;
    if (!ACompany.Nip.trimmed().isEmpty())
        text += QStringLiteral(" NIP ") + ACompany.NipText();
    return text.trimmed();
}

int PrintNightStart(const TScheduleSettings& ASettings) { return ASettings.NightStart(); }

// The end is passed on as start plus length, not reduced to one day: a shift from 22:00 lasting 8
// hours hands 1320 + 480 = 1800 to TimeOfDayText.
QString TimeSpanText(int AStartMinute, int AMinutes)
{
    return TimeOfDayText(AStartMinute) + QLatin1Char('-') + TimeOfDayText(AStartMinute + AMinutes);
}

// The night period has a fixed length of 480 minutes, 8 hours; only its start comes from the
// settings.
QString NightPeriodText(int AStartMinute) { return TimeSpanText(AStartMinute, 480); }

QString HoursUnitText(int AMinutes) { return MinutesAsHoursText(AMinutes) + QStringLiteral(" godz."); }

// A zero leaves the cell blank, so the day rows show figures just where there is something to
// report. The total rows use MinutesAsHoursText directly and do print a zero.
QString HoursOrEmptyText(int AMinutes) { return AMinutes == 0 ? QString() : MinutesAsHoursText(AMinutes); }

QString PrintDayName(TDateTime ADate)
{
    static const QStringList names = {QStringLiteral("pon."), QStringLiteral("wt."),  QStringLiteral("śr."),   QStringLiteral("czw."),
                                      QStringLiteral("pt."),  QStringLiteral("sob."), QStringLiteral("niedz.")};
    // QDate numbers the days from 1 for Monday to 7 for Sunday, hence the minus one. An invalid
    // date gives 0 and would index before the list, so the date must be valid.
    QString text = names[ToQDate(ADate).dayOfWeek() - 1];
    if (IsPublicHoliday(ADate))
        text += QStringLiteral(" (święto)");
    return text;
}

QString PeriodWithDatesText(const TSettlementPeriod& APeriod)
{
    return Format(QStringLiteral("%s (%s - %s)"), APeriod.Text(), PrintDate(APeriod.DateFrom), PrintDate(APeriod.DateTo));
}

// Lists the three kinds of day without planned work. The work symbol is left out because the
// schedule explains it in its own notes and the card prints hours in its place.
QString FreeDayLegendText()
{
    QStringList parts;
    for (TScheduleDayKind kind : {TScheduleDayKind::sdkFree, TScheduleDayKind::sdkSundayHoliday, TScheduleDayKind::sdkCompensation})
        parts << ScheduleDayKindCode(kind) + QStringLiteral(" - ") + ScheduleDayKindText(kind);
    return parts.join(QStringLiteral("; "));
}

QString AbsenceLegendText()
{
    QStringList parts;
    // Walks the enum by number, so the kinds from akSickness to akHealthLeave must stay
    // contiguous. A kind added between them joins the legend by itself; one added after
    // akHealthLeave needs this upper bound moved.
    for (int i = int(TAbsenceKind::akSickness); i <= int(TAbsenceKind::akHealthLeave); ++i) {
        const auto kind = static_cast<TAbsenceKind>(i);
        parts << AbsenceKindSymbol(kind) + QStringLiteral(" - ") + AbsenceKindText(kind);
    }
    return parts.join(QStringLiteral("; "));
}

// Two dotted lines of 50 characters, 20 spaces apart, with the captions on the next line. The 40
// spaces between the captions are fixed, so a longer left caption pushes the right one further
// along.
QString SignatureLinesText(const QString& ALeft, const QString& ARight)
{
    return WtpRepeat(u'.', 50) + WtpRepeat(u' ', 20) + WtpRepeat(u'.', 50) + CrLf + WtpRepeat(u' ', 10) + ALeft + WtpRepeat(u' ', 40) +
           ARight;
}

TPrintDocument WorkSchedulePrint(const TCompany& ACompany, const QString& APersonName, const TScheduleSettings& ASettings,
                                 const TSettlementPeriod& APeriod, const TScheduleDays& ADays)
{
    TPrintDocument document = TPrintDocument::Make(QStringLiteral("Harmonogram czasu pracy"),
                                                   Format(QStringLiteral("%s - okres rozliczeniowy %s"), APersonName, APeriod.Text()), false);
    const int night = PrintNightStart(ASettings);
    // The sort works on a copy because the caller's days are const. Order matters beyond the look
    // of the table: the first and last entries set the range of the norm below.
    TScheduleDays days = ADays;
    TScheduleDayArrayHelper::SortByDate(days);

    // The time part is dropped so that the later comparison with the range of the days depends on
    // dates alone.
    const TDateTime periodFrom = DateOf(APeriod.DateFrom);
    const TDateTime periodTo = DateOf(APeriod.DateTo);
    TDateTime from = periodFrom;
    TDateTime to = periodTo;
    // Narrows the period to the span of the planned days, for example when they start in the
    // middle of it. With a period from 1 January to 31 March and days from 10 February to 31
    // March, the norm covers 10 February to 31 March. Gaps between the days do not shorten it, and
    // with no days the whole period counts.
    if (!days.isEmpty()) {
        from = std::max(from, DateOf(days.first().Date));
        to = std::min(to, DateOf(days.last().Date));
    }
    const int norm = NormMinutes(from, to, ASettings.WorkTimeNumerator, ASettings.WorkTimeDenominator);
    int planned = 0, nightTotal = 0, workDays = 0;
    for (const TScheduleDay& day : days)
        if (day.Kind == TScheduleDayKind::sdkWork) {
            planned += day.Minutes;
            // Called with the same arguments as in the row loop below, so the night total equals
            // the sum of the printed cells. A shift passing midnight counts wholly under the day
            // it starts.
            nightTotal += NightMinutes(day.Date, day.StartMinute, day.Minutes, night);
            ++workDays;
        }

    TPrintSection section = TPrintSection::Make(QStringLiteral("Harmonogram czasu pracy - okres rozliczeniowy ") + APeriod.Text());
    section.AddPair(QStringLiteral("Pracodawca"), CompanyPrintText(ACompany));
    section.AddPair(QStringLiteral("Pracownik"), APersonName);
    section.AddPair(QStringLiteral("System czasu pracy"), WorkTimeSystemText(ASettings.System));
    section.AddPair(QStringLiteral("Okres rozliczeniowy"), PeriodWithDatesText(APeriod));
    section.AddPair(QStringLiteral("Etat"), WorkTimeText(ASettings.WorkTimeNumerator, ASettings.WorkTimeDenominator));
    QString normText = HoursUnitText(norm);
    // The dates are printed beside the norm only when it covers less than the period; otherwise
    // the period pair above already gives them.
    if (from != periodFrom || to != periodTo)
        normText += Format(QStringLiteral(" (%s - %s)"), PrintDate(from), PrintDate(to));
    section.AddPair(QStringLiteral("Wymiar czasu pracy"), normText);
    section.AddPair(QStringLiteral("Zaplanowany czas pracy"), Format(QStringLiteral("%s, dni pracy: %d"), HoursUnitText(planned), workDays));
    section.AddPair(QStringLiteral("Pora nocna"), NightPeriodText(night));

    section.AddColumn(QStringLiteral("Data"), 14, TPrintAlign::paLeft);
    section.AddColumn(QStringLiteral("Dzień"), 10, TPrintAlign::paLeft);
    section.AddColumn(QStringLiteral("Rodzaj"), 8, TPrintAlign::paCenter);
    section.AddColumn(QStringLiteral("Od"), 9, TPrintAlign::paCenter);
    section.AddColumn(QStringLiteral("Do"), 9, TPrintAlign::paCenter);
    section.AddColumn(QStringLiteral("Godziny"), 9, TPrintAlign::paRight);
    section.AddColumn(QStringLiteral("W porze nocnej"), 11, TPrintAlign::paRight);
    section.AddColumn(QStringLiteral("Uwagi"), 30, TPrintAlign::paLeft);
    for (const TScheduleDay& day : days) {
        QStringList cells = {PrintDate(day.Date), PrintDayName(day.Date), ScheduleDayKindCode(day.Kind)};
        if (day.Kind == TScheduleDayKind::sdkWork)
            cells << TimeOfDayText(day.StartMinute) << TimeOfDayText(day.StartMinute + day.Minutes) << MinutesAsHoursText(day.Minutes)
                  << HoursOrEmptyText(NightMinutes(day.Date, day.StartMinute, day.Minutes, night));
        else
            cells << WtpEmpty(4);
        cells << day.Notes;
        section.AddRow(cells);
    }
    // The label and four blanks fill columns one to five, which puts the sums under hours and
    // night hours; the last blank stands under the notes.
    section.AddTotal(QStringList{QStringLiteral("Razem")} + WtpEmpty(4) +
                     QStringList{MinutesAsHoursText(planned), MinutesAsHoursText(nightTotal), QString()});

    section.Notes = QStringLiteral("Symbole: P - praca (od - do, godziny); ") + FreeDayLegendText() +
                    QStringLiteral(". Zmiana nocna jest wpisana w dniu, w którym się zaczyna. Pora nocna: ") + NightPeriodText(night) +
                    QStringLiteral(" (art. 151⁷ KP). Godziny w zapisie dziesiętnym (7,5 = 7 godz. 30 min).") + CrLf + CrLf +
                    QStringLiteral("Przekazano pracownikowi dnia ") + WtpRepeat(u'.', 32) +
                    QStringLiteral(" (co najmniej tydzień przed rozpoczęciem pracy w okresie, którego dotyczy harmonogram - art. 129 § 3 KP).") +
                    CrLf + CrLf + CrLf + SignatureLinesText(QStringLiteral("podpis pracodawcy"), QStringLiteral("podpis pracownika"));
    AddPrintSection(document, section);
    return document;
}

TPrintDocument WorkTimeCardPrint(const TCompany& ACompany, const QString& APersonName, const TScheduleSettings& ASettings,
                                 const TWorkTimeCard& ACard)
{
    const QString month = MonthYearText(ACard.Year, ACard.Month);
    TPrintDocument document =
        TPrintDocument::Make(QStringLiteral("Karta ewidencji czasu pracy"), Format(QStringLiteral("%s - %s"), APersonName, month), true);
    // Used here only to name the night period in the header. The night hours were counted when the
    // card was built, so the settings must be the ones it was built with.
    const int night = PrintNightStart(ASettings);
    const QString workTime = WorkTimeText(ASettings.WorkTimeNumerator, ASettings.WorkTimeDenominator);

    TPrintSection section = TPrintSection::Make(QStringLiteral("Karta ewidencji czasu pracy (art. 149 KP) - ") + month);
    section.AddPair(QStringLiteral("Pracodawca"), CompanyPrintText(ACompany));
    section.AddPair(QStringLiteral("Pracownik"), APersonName);
    section.AddPair(QStringLiteral("Miesiąc"), month);
    section.AddPair(QStringLiteral("System czasu pracy"), WorkTimeSystemText(ASettings.System));
    section.AddPair(QStringLiteral("Okres rozliczeniowy"), PeriodWithDatesText(ACard.Period));
    section.AddPair(QStringLiteral("Etat"), workTime);
    section.AddPair(QStringLiteral("Pora nocna"), NightPeriodText(night));
    const int dailyNorm = ASettings.DailyNorm();
    // The daily norm is shown only when it differs from 8 hours. The weekly figure is five times
    // the daily one: 455 minutes a day give 2275 a week.
    if (dailyNorm != 480)
        section.AddPair(QStringLiteral("Norma dobowa"),
                        Format(QStringLiteral("%s, przeciętnie %s tygodniowo (art. 93 ust. 1 ustawy o działalności leczniczej)"),
                               HoursUnitText(dailyNorm), HoursUnitText(dailyNorm * 5)));

    // The month's totals decide whether the two optional columns exist. The same flags steer the
    // header, the day rows, the totals and the notes, with breaks before duty each time; testing a
    // day's own minutes instead would shift the cells.
    const bool breaks = ACard.BreastfeedingMinutes > 0;
    const bool duty = ACard.DutyMinutes > 0;
    section.AddColumn(QStringLiteral("Data"), 10, TPrintAlign::paLeft);
    section.AddColumn(QStringLiteral("Dzień"), 7, TPrintAlign::paLeft);
    section.AddColumn(QStringLiteral("Harmonogram"), 11, TPrintAlign::paCenter);
    section.AddColumn(QStringLiteral("Czas pracy"), 11, TPrintAlign::paCenter);
    section.AddColumn(QStringLiteral("Przepracowano"), 10, TPrintAlign::paRight);
    section.AddColumn(QStringLiteral("W porze nocnej"), 8, TPrintAlign::paRight);
    section.AddColumn(QStringLiteral("Niedziele i święta"), 8, TPrintAlign::paRight);
    section.AddColumn(QStringLiteral("Nadgodziny 50%"), 8, TPrintAlign::paRight);
    section.AddColumn(QStringLiteral("Nadgodziny 100%"), 8, TPrintAlign::paRight);
    section.AddColumn(QStringLiteral("Nieobecność"), 9, TPrintAlign::paCenter);
    section.AddColumn(QStringLiteral("Godz. nieobecności"), 9, TPrintAlign::paRight);
    if (breaks)
        section.AddColumn(QStringLiteral("Przerwy na karmienie"), 8, TPrintAlign::paRight);
    if (duty)
        section.AddColumn(QStringLiteral("Dyżur medyczny"), 8, TPrintAlign::paRight);
    // Taken after the optional columns are added, so it is 11, 12 or 13. The padding of short rows
    // is worked out from it.
    const int columns = int(section.Columns.size());

    int freeDayWork = 0;
    for (const TWorkTimeCardDay& day : ACard.Days) {
        QStringList cells = {PrintDate(day.Date), PrintDayName(day.Date)};
        // An empty symbol marks a day outside employment. Its text takes the third column, blanks
        // fill the rest, and the day adds nothing to the free day sum.
        if (day.Symbol.isEmpty()) {
            cells << QStringLiteral("poza zatrudnieniem") << WtpEmpty(columns - 3);
            section.AddRow(cells);
            continue;
        }
        const bool scheduledWork = day.Scheduled.Kind == TScheduleDayKind::sdkWork;
        cells << (scheduledWork ? TimeSpanText(day.Scheduled.StartMinute, day.Scheduled.Minutes) : ScheduleDayKindCode(day.Scheduled.Kind));
        cells << (day.WorkedMinutes >= 1 ? TimeSpanText(day.StartMinute, day.WorkedMinutes) : QString());
        // Worked hours come first. Without them a day of absence stays blank here, as its symbol
        // goes to the absence column, and another day shows its symbol. A day both worked and
        // partly absent thus prints its hours here and the absence further right.
        cells << (day.WorkedMinutes >= 1 ? MinutesAsHoursText(day.WorkedMinutes) : day.HasAbsence ? QString() : day.Symbol);
        cells << HoursOrEmptyText(day.NightMinutes) << HoursOrEmptyText(day.SundayHolidayMinutes) << HoursOrEmptyText(day.Overtime50Minutes)
              << HoursOrEmptyText(day.Overtime100Minutes);
        cells << (day.HasAbsence ? day.Symbol : QString()) << (day.HasAbsence ? HoursOrEmptyText(day.AbsenceMinutes) : QString());
        if (breaks)
            cells << HoursOrEmptyText(day.BreastfeedingMinutes);
        if (duty)
            cells << HoursOrEmptyText(day.DutyMinutes);
        // Counts work on days planned as sdkFree only; Sundays, holidays and compensation days
        // stay out, since the note printed from this sum speaks of the five-day week.
        if (day.Scheduled.Kind == TScheduleDayKind::sdkFree)
            freeDayWork += day.WorkedMinutes;
        section.AddRow(cells);
    }

    // Weekly overtime is contained in the card's 100% figure and is taken out here because it gets
    // its own row below. With 600 minutes, 240 of them weekly, this row shows 360 and the next
    // 240. The absence column holds a number of days in this row, not a symbol.
    QStringList totals = {QStringLiteral("Razem"), QString(), MinutesAsHoursText(ACard.ScheduledMinutes), QString(),
                          MinutesAsHoursText(ACard.WorkedMinutes), MinutesAsHoursText(ACard.NightMinutes),
                          MinutesAsHoursText(ACard.SundayHolidayMinutes), MinutesAsHoursText(ACard.Overtime50Minutes),
                          MinutesAsHoursText(ACard.Overtime100Minutes - ACard.WeeklyOvertimeMinutes), DaysText(ACard.AbsenceDays),
                          MinutesAsHoursText(ACard.AbsenceMinutes)};
    if (breaks)
        totals << MinutesAsHoursText(ACard.BreastfeedingMinutes);
    if (duty)
        totals << MinutesAsHoursText(ACard.DutyMinutes);
    section.AddTotal(totals);
    if (ACard.WeeklyOvertimeMinutes > 0) {
        QStringList weekly = {QStringLiteral("Okres ") + ACard.Period.Text(), QString(), QStringLiteral("Nadgodziny średniotygodniowe")};
        // Three cells and five blanks place the amount in the ninth column, 100% overtime; with 11
        // columns two blanks follow.
        weekly << WtpEmpty(5) << MinutesAsHoursText(ACard.WeeklyOvertimeMinutes) << WtpEmpty(columns - 9);
        section.AddTotal(weekly);
    }

    // The note has three outcomes: the weekly overtime already counted, a reminder that it is
    // settled at the end of a period closing in another month, or nothing. A February card in a
    // period ending in March gets the reminder unless weekly overtime is already present.
    QString weeklyNote;
    if (ACard.WeeklyOvertimeMinutes >= 1)
        weeklyNote = Format(QStringLiteral(" (w tym z przekroczenia przeciętnej tygodniowej normy w okresie rozliczeniowym %s: %s - art. 151¹ § 2 KP)"),
                            ACard.Period.Text(), HoursUnitText(ACard.WeeklyOvertimeMinutes));
    else if (WtpOtherMonth(ACard.Period.DateTo, ACard.Year, ACard.Month))
        weeklyNote = Format(QStringLiteral(". Nadgodziny z przekroczenia przeciętnej tygodniowej normy rozlicza się na koniec okresu rozliczeniowego %s"),
                            PeriodWithDatesText(ACard.Period));
    QString notes = QStringLiteral("Zestawienie miesiąca") + CrLf;
    notes += Format(QStringLiteral("Wymiar czasu pracy: %s (art. 130 KP, etat %s); zaplanowano: %s; przepracowano: %s, w tym w porze nocnej: %s, "
                                   "w niedziele i święta: %s; dni pracy: %d."),
                    HoursUnitText(ACard.NormMinutes), workTime, HoursUnitText(ACard.ScheduledMinutes), HoursUnitText(ACard.WorkedMinutes),
                    HoursUnitText(ACard.NightMinutes), HoursUnitText(ACard.SundayHolidayMinutes), ACard.WorkDays) +
             CrLf;
    // Here the 100% figure stays whole, as the note names the weekly part as included in it. The
    // reminder variant starts with its own full stop, so it reads as a new sentence and the final
    // stop of this format closes it. A doubled percent sign prints as one.
    notes += Format(QStringLiteral("Nadgodziny z dodatkiem 50%%: %s; z dodatkiem 100%%: %s%s."), HoursUnitText(ACard.Overtime50Minutes),
                    HoursUnitText(ACard.Overtime100Minutes), weeklyNote) +
             CrLf;
    if (freeDayWork > 0)
        notes += Format(QStringLiteral("Praca w dniach wolnych wynikających z przeciętnie pięciodniowego tygodnia pracy (W5): %s - do 8 godz. na "
                                       "dobę dzień wolny w zamian do końca okresu rozliczeniowego, inaczej nadgodziny z przekroczenia "
                                       "przeciętnej tygodniowej normy (art. 151³ KP); ponad 8 godz. na dobę - nadgodziny dobowe (art. 129 § "
                                       "1, art. 151¹ § 1 KP)."),
                        HoursUnitText(freeDayWork)) +
                 CrLf;
    if (breaks)
        notes += Format(QStringLiteral("Przerwy na karmienie piersią: %s - wliczone do czasu pracy (art. 187 § 1 KP)."),
                        HoursUnitText(ACard.BreastfeedingMinutes)) +
                 CrLf;
    if (duty)
        notes += Format(QStringLiteral("Dyżury medyczne: %s (dni: %d) - wliczane do czasu pracy, wynagradzane osobno jak nadgodziny, poza "
                                       "nadgodzinami (art. 95 ust. 3-5 ustawy o działalności leczniczej)."),
                        HoursUnitText(ACard.DutyMinutes), ACard.DutyDays) +
                 CrLf;
    notes += Format(QStringLiteral("Nieobecności: %s (%s)."), HoursUnitText(ACard.AbsenceMinutes), DaysText(ACard.AbsenceDays)) + CrLf + CrLf;
    notes += QStringLiteral("Symbole dni wolnych: ") + FreeDayLegendText() + QLatin1Char('.') + CrLf;
    notes += QStringLiteral("Symbole nieobecności: ") + AbsenceLegendText() + QLatin1Char('.') + CrLf;
    notes += QStringLiteral("Godziny w zapisie dziesiętnym (7,5 = 7 godz. 30 min); zmiana nocna jest wpisana w dniu, w którym się zaczyna.") +
             CrLf + CrLf + CrLf + SignatureLinesText(QStringLiteral("podpis pracodawcy"), QStringLiteral("podpis pracownika"));
    section.Notes = notes;
    AddPrintSection(document, section);
    return document;
}
