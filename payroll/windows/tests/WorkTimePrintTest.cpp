// The schedule and record-card printouts: the norm of a schedule that starts inside the period, empty night
// cells against a printed total, the optional card columns in every row, weekly overtime moved out of the
// 100 % total into its own row, the night period read from odd settings, and the card as a PDF.

#include "payroll/windows/uWorkTimePrint.h"

#include "platform/rtl/DateTime.h"
#include "ui/print/uPrintReport.h"
#include "ui/testing/PdfPageText.h"
#include "ui/testing/PrintSectionTexts.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The NIP is ten bare digits here and the schedule is expected to print it grouped, as
// 526-025-02-74, after the name.
TCompany PrintCompany()
{
    TCompany c;
    c.Name = QStringLiteral("Szpital Miejski sp. z o.o.");
    c.Nip = QStringLiteral("5260250274");
    return c;
}

// Consecutive days from AFirstDay to 31 March 2025, so a day's index is its number less AFirstDay:
// with 15, index 5 is 20 March. Monday to Friday get a shift that starts at minute 420 (7:00) and
// lasts 480 minutes; the weekend gets a free day.
TScheduleDays MarchDays(int AFirstDay)
{
    TScheduleDays days;
    for (int d = AFirstDay; d <= 31; ++d) {
        const TDateTime date = EncodeDate(2025, 3, d);
        // Qt numbers the days from Monday = 1 to Sunday = 7, so 5 and below are Monday to Friday.
        const int weekday = ToQDate(date).dayOfWeek();
        days << (weekday <= 5 ? NewWorkDay(5, date, 420, 480) : NewFreeDay(5, date, FreeDayKindFor(date)));
    }
    return days;
}

// The schedule and the start minute are filled even for the day that stands for one before the
// employment. The expected row of that day then proves that a schedule in the data is not printed
// for it.
TWorkTimeCardDay CardDay(int ADay, const QString& ASymbol, int AWorked)
{
    TWorkTimeCardDay d;
    d.Date = EncodeDate(2025, 1, ADay);
    d.HasSchedule = true;
    d.Scheduled = NewWorkDay(5, d.Date, 420, 480);
    d.Symbol = ASymbol;
    d.StartMinute = 420;
    d.WorkedMinutes = AWorked;
    return d;
}

// January of the period I-III 2025: one day before the employment, one worked 10 hours.
TWorkTimeCard JanuaryCard(int ABreaks, int ADuty, int AWeekly)
{
    TWorkTimeCard card;
    card.Year = 2025;
    card.Month = 1;
    card.Period = TSettlementPeriod::Containing(EncodeDate(2025, 1, 1), 3);
    TWorkTimeCardDay outside = CardDay(2, QString(), 0);
    TWorkTimeCardDay worked = CardDay(3, QStringLiteral("P"), 600);
    // 600 worked minutes against a norm of 480 leave 120 of overtime, kept in the 50 % field.
    worked.Overtime50Minutes = 120;
    worked.BreastfeedingMinutes = ABreaks;
    worked.DutyMinutes = ADuty;
    card.Days = {outside, worked};
    // The totals are set by hand and not summed from the days. No day carries 100 % overtime, yet
    // the card holds 180 minutes of it, so a printed 3 in the total row can come only from the
    // card's own field.
    card.NormMinutes = 480;
    card.ScheduledMinutes = 480;
    card.WorkedMinutes = 600;
    card.Overtime50Minutes = 120;
    card.Overtime100Minutes = 180;
    // The weekly overtime is a part of the 180 minutes above, not an addition to them. With 60
    // here the total row keeps 120 and the period's row takes 60.
    card.WeeklyOvertimeMinutes = AWeekly;
    card.WorkDays = 1;
    card.BreastfeedingMinutes = ABreaks;
    card.DutyMinutes = ADuty;
    card.DutyDays = ADuty > 0 ? 1 : 0;
    return card;
}

} // namespace

TEST(WorkTimePrintTest, TheScheduleStatesTheNormOfItsOwnRangeAndLeavesEmptyNightsEmpty)
{
    const TScheduleSettings settings = DefaultScheduleSettings();
    const TSettlementPeriod march = TSettlementPeriod::Containing(EncodeDate(2025, 3, 1), 1);

    // From the 15th: 17-21, 24-28 and 31 March are 11 working days.
    TScheduleDays late = MarchDays(15);
    late.removeAt(5); // 20 March: a date without a schedule day gets no row
    const TPrintDocument partial = WorkSchedulePrint(PrintCompany(), QStringLiteral("Nowak Anna"), settings, march, late);
    // Validate answers with an empty text for a good document. ASSERT ends the test here on a
    // failure, before Sections[0] is read.
    ASSERT_EQ(partial.Validate(), QString());
    EXPECT_EQ(partial.Title, QStringLiteral("Harmonogram czasu pracy"));
    EXPECT_EQ(partial.Subtitle, QStringLiteral("Nowak Anna - okres rozliczeniowy III 2025"));
    EXPECT_FALSE(partial.Landscape);
    const TPrintSection& s = partial.Sections[0];
    // The norm follows the calendar of the range: 11 working days of 8 hours are 88, although the
    // missing 20 March leaves only 10 planned days and 80 hours.
    EXPECT_EQ(PrintPairValue(s, QStringLiteral("Wymiar czasu pracy")), QStringLiteral("88 godz. (2025.03.15 - 2025.03.31)"));
    EXPECT_EQ(PrintPairValue(s, QStringLiteral("Zaplanowany czas pracy")), QStringLiteral("80 godz., dni pracy: 10"));
    EXPECT_EQ(PrintPairValue(s, QStringLiteral("Pracodawca")), QStringLiteral("Szpital Miejski sp. z o.o. NIP 526-025-02-74"));
    EXPECT_EQ(PrintPairValue(s, QStringLiteral("Pora nocna")), QStringLiteral("22:00-6:00"));
    QStringList captions;
    for (const TPrintColumn& c : s.Columns)
        captions << c.Caption;
    EXPECT_EQ(captions, (QStringList{"Data", "Dzień", "Rodzaj", "Od", "Do", "Godziny", "W porze nocnej", "Uwagi"}));
    EXPECT_EQ(s.Columns[2].Align, TPrintAlign::paCenter);
    EXPECT_EQ(s.Columns[5].Align, TPrintAlign::paRight);
    EXPECT_EQ(s.Columns[7].Width, 30);
    // 15 to 31 March are 17 days; the removed one leaves 16 rows, and row 5 is therefore the 21st.
    ASSERT_EQ(s.Rows.size(), 16);
    EXPECT_EQ(s.Rows[0].Cells, (QStringList{"2025.03.15", "sob.", "W5", "", "", "", "", ""}));
    EXPECT_EQ(s.Rows[2].Cells, (QStringList{"2025.03.17", "pon.", "P", "7:00", "15:00", "8", "", ""}));
    EXPECT_EQ(s.Rows[5].Cells[0], QStringLiteral("2025.03.21"));
    // The night total prints 0 while the night cells of the rows above stay empty.
    EXPECT_EQ(s.Totals[0].Cells, (QStringList{"Razem", "", "", "", "", "80", "0", ""}));
    EXPECT_TRUE(s.Notes.endsWith(QStringLiteral("\r\n          podpis pracodawcy                                        podpis pracownika")));
    EXPECT_TRUE(s.Notes.contains(QStringLiteral("Przekazano pracownikowi dnia ................................ (co najmniej")));

    // The whole month prints its norm without a range; a night shift prints its night hours.
    TScheduleDays whole = MarchDays(1);
    // Index 2 is Monday, 3 March. The shift starts at minute 1140 (19:00) and lasts 720 minutes,
    // so it ends at 7:00 the next day and covers the whole night of 22:00-6:00, 8 hours.
    whole[2] = NewWorkDay(5, EncodeDate(2025, 3, 3), 1140, 720);
    // The section is copied because the document is a temporary that ends with this statement; a
    // reference into it would dangle.
    const TPrintSection full = WorkSchedulePrint(PrintCompany(), QStringLiteral("Nowak Anna"), settings, march, whole).Sections[0];
    // March 2025 has 21 working days, 21 x 8 = 168. The 12-hour shift does not change the norm.
    EXPECT_EQ(PrintPairValue(full, QStringLiteral("Wymiar czasu pracy")), QStringLiteral("168 godz."));
    EXPECT_EQ(full.Rows[2].Cells.mid(3, 4), (QStringList{"19:00", "7:00", "12", "8"}));
    EXPECT_EQ(full.Totals[0].Cells[6], QStringLiteral("8"));
}

TEST(WorkTimePrintTest, TheCardPrintsItsOptionalColumnsInEveryRowAndWeeklyOvertimeApart)
{
    TScheduleSettings settings = DefaultScheduleSettings();
    settings.NightStartMinute = 1200; // outside the allowed night periods
    const TPrintDocument plain = WorkTimeCardPrint(PrintCompany(), QStringLiteral("Nowak Anna"), settings, JanuaryCard(0, 0, 0));
    ASSERT_EQ(plain.Validate(), QString());
    EXPECT_TRUE(plain.Landscape);
    EXPECT_EQ(plain.Subtitle, QStringLiteral("Nowak Anna - styczeń 2025"));
    const TPrintSection& p = plain.Sections[0];
    // Without breaks and duty the two optional columns are left out: 11 here against 13 below.
    EXPECT_EQ(p.Columns.size(), 11);
    EXPECT_EQ(PrintPairValue(p, QStringLiteral("Pora nocna")), QStringLiteral("22:00-6:00"));
    EXPECT_EQ(PrintPairValue(p, QStringLiteral("Norma dobowa")), QStringLiteral("<brak>"));
    EXPECT_EQ(p.Rows[0].Cells, (QStringList{"2025.01.02", "czw.", "poza zatrudnieniem", "", "", "", "", "", "", "", ""}));
    // The end is the start plus the work: 420 + 600 = 1020, which is 17:00, two hours past the
    // scheduled 15:00.
    EXPECT_EQ(p.Rows[1].Cells, (QStringList{"2025.01.03", "pt.", "7:00-15:00", "7:00-17:00", "10", "", "", "2", "", "", ""}));
    EXPECT_EQ(p.Totals.size(), 1);
    EXPECT_EQ(p.Totals[0].Cells, (QStringList{"Razem", "", "8", "", "10", "0", "0", "2", "3", "0 dni", "0"}));
    // The first month of a three-month period without weekly overtime says when it is settled.
    EXPECT_TRUE(p.Notes.contains(QStringLiteral("Nadgodziny z dodatkiem 50%: 2 godz.; z dodatkiem 100%: 3 godz.. Nadgodziny z przekroczenia "
                                                "przeciętnej tygodniowej normy rozlicza się na koniec okresu rozliczeniowego I-III 2025 "
                                                "(2025.01.01 - 2025.03.31).")))
        << p.Notes.toStdString();

    // 455 minutes are 7,58 hours. The weekly figure comes from the minutes, 5 x 455 = 2275 or
    // 37,92 hours; five times the rounded 7,58 would give 37,90.
    settings.DailyNormMinutes = 455;
    const TPrintDocument full = WorkTimeCardPrint(PrintCompany(), QStringLiteral("Nowak Anna"), settings, JanuaryCard(60, 240, 60));
    ASSERT_EQ(full.Validate(), QString());
    const TPrintSection& f = full.Sections[0];
    // ASSERT guards the reads of columns 11 and 12 below, which would run past the end of a
    // shorter list.
    ASSERT_EQ(f.Columns.size(), 13);
    EXPECT_EQ(f.Columns[11].Caption, QStringLiteral("Przerwy na karmienie"));
    EXPECT_EQ(f.Columns[12].Caption, QStringLiteral("Dyżur medyczny"));
    EXPECT_EQ(PrintPairValue(f, QStringLiteral("Norma dobowa")),
              QStringLiteral("7,58 godz., przeciętnie 37,92 godz. tygodniowo (art. 93 ust. 1 ustawy o działalności leczniczej)"));
    EXPECT_EQ(f.Rows[0].Cells.size(), 13) << "a day outside the employment fills the optional cells too";
    EXPECT_EQ(f.Rows[1].Cells.mid(11), (QStringList{"1", "4"}));
    ASSERT_EQ(f.Totals.size(), 2);
    // 180 minutes less the 60 of weekly overtime are 2 hours here, and the row after it prints the
    // remaining 1. The note further down still states the full 3 hours and names the 1 as a part
    // of them.
    EXPECT_EQ(f.Totals[0].Cells[8], QStringLiteral("2")) << "the 100 % total without the weekly overtime";
    EXPECT_EQ(f.Totals[0].Cells.mid(11), (QStringList{"1", "4"}));
    EXPECT_EQ(f.Totals[1].Cells, (QStringList{"Okres I-III 2025", "", "Nadgodziny średniotygodniowe", "", "", "", "", "", "1", "", "", "", ""}));
    EXPECT_TRUE(f.Notes.contains(QStringLiteral("z dodatkiem 100%: 3 godz. (w tym z przekroczenia przeciętnej tygodniowej normy w okresie "
                                                "rozliczeniowym I-III 2025: 1 godz. - art. 151¹ § 2 KP).")));
    EXPECT_TRUE(f.Notes.contains(QStringLiteral("Przerwy na karmienie piersią: 1 godz. - wliczone do czasu pracy (art. 187 § 1 KP).\r\n")));
    EXPECT_TRUE(f.Notes.contains(QStringLiteral("Dyżury medyczne: 4 godz. (dni: 1)")));
    EXPECT_FALSE(f.Notes.contains(QStringLiteral("(W5)"))) << "no work on a W5 day";

    // The directory and the PDF in it are removed when the test leaves this scope.
    QTemporaryDir dir;
    TPrintReport report;
    report.Prepare(full);
    const QString path = dir.filePath(QStringLiteral("karta.pdf"));
    report.ExportToPdf(path);
    EXPECT_TRUE(PdfPageText(path).contains(QStringLiteral("Karta ewidencji czasu pracy")));
}

TEST(WorkTimePrintTest, TextPieces)
{
    // The second argument is a length, not an end: 1140 + 720 = 1860, which past midnight is
    // minute 420, 7:00.
    EXPECT_EQ(TimeSpanText(1140, 720), QStringLiteral("19:00-7:00"));
    // The night period lasts 8 hours from its start: 1260 + 480 = 1740, minute 300 of the next
    // day.
    EXPECT_EQ(NightPeriodText(1260), QStringLiteral("21:00-5:00"));
    EXPECT_EQ(HoursOrEmptyText(0), QString());
    EXPECT_EQ(HoursUnitText(450), QStringLiteral("7,5 godz."));
    EXPECT_EQ(PrintDayName(EncodeDate(2025, 11, 11)), QStringLiteral("wt. (święto)"));
    EXPECT_EQ(CompanyPrintText(TCompany{}), QString());
    // 19 separators mean 20 entries in the legend.
    EXPECT_EQ(AbsenceLegendText().count(QStringLiteral("; ")), 19);
    EXPECT_EQ(FreeDayLegendText(), QStringLiteral("W5 - Dzień wolny (przeciętnie pięciodniowy tydzień pracy); WN - Niedziela lub święto - "
                                                  "wolne; WS - Dzień wolny za pracę w niedzielę lub święto"));
}
