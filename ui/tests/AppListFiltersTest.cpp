/*
 * Checks date proposals, date ranges and the list filters through both calls from code and
 * simulated user input. The first tests work on plain values: a range, preset or year goes in
 * along with a fixed "today", and the resulting days are compared. The filter tests build real
 * controls in a window, hang a counting callback on them and check both the resulting state and
 * how often the callback ran. That callback is set after construction, so only later changes are
 * counted. The last tests drive a ticked list in a grid with mouse and keyboard, and place the
 * filters together on one form.
 */
#include "ui/uAppListFilters.h"
#include "ui/uAppProposedDay.h"

#include "platform/widgets/GridView.h"
#include "platform/widgets/LayoutGroup.h"
#include "platform/testing/TestEnvironment.h"
#include "ui/uAppCodeForm.h"

#include <QComboBox>
#include <QApplication>
#include "platform/widgets/DateEdit.h"
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Gives midnight of the day, so a test can add a fraction to get a time on that day: + 0.5 is
// noon.
TDateTime ListTestDate(int AYear, int AMonth, int ADay) { return EncodeDate(AYear, AMonth, ADay); }

} // namespace

// A record added to a list of another year (a month) proposes a day of that year, not today.
TEST(AppListFiltersTest, ANewRecordProposesADayOfTheDatesShown)
{
    struct TCase {
        const char* Name;
        TAppDateRange Range;
        TDateTime Today, Expected;
    };
    // Noon, while each expected value is a whole day: the comparison fails if the time part gets
    // through.
    const TDateTime today = ListTestDate(2027, 1, 2) + 0.5;
    const TAppDateRange year2026 = TAppDateRange::Make(ListTestDate(2026, 1, 1), ListTestDate(2026, 12, 31));
    // Today is kept when it lies in the range. Otherwise its day and month are tried in the year
    // shown, so 2 January 2027 becomes 2 January 2026. If that day is outside the range too, the
    // first day shown is expected: 2 January 2026 is not in November 2026, so 1 November 2026. 29
    // February falls back to the 28th in a common year.
    const TCase cases[] = {
        {"the year 2026 chosen", year2026, today, ListTestDate(2026, 1, 2)},
        {"today within the dates shown", TAppDateRange::Make(ListTestDate(2026, 6, 1), ListTestDate(2027, 6, 30)), today, ListTestDate(2027, 1, 2)},
        {"every date", TAppDateRange::All(), today, ListTestDate(2027, 1, 2)},
        {"a later year", TAppDateRange::Make(ListTestDate(2028, 1, 1), ListTestDate(2028, 12, 31)), today, ListTestDate(2028, 1, 2)},
        {"the 29th of February in a common year", year2026, ListTestDate(2028, 2, 29), ListTestDate(2026, 2, 28)},
        {"a month of the year before", TAppDateRange::Make(ListTestDate(2026, 11, 1), ListTestDate(2026, 11, 30)), today, ListTestDate(2026, 11, 1)},
        {"a month of the year after", TAppDateRange::Make(ListTestDate(2028, 3, 1), ListTestDate(2028, 3, 31)), today, ListTestDate(2028, 3, 1)},
        {"only a lower bound", TAppDateRange::Make(ListTestDate(2027, 5, 10), 0), today, ListTestDate(2027, 5, 10)},
        {"only an upper bound", TAppDateRange::Make(0, ListTestDate(2026, 3, 31)), today, ListTestDate(2026, 1, 2)},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(ProposedDayIn(c.Range, c.Today), c.Expected) << c.Name;
    // With a year instead of a range the same move is made, and year 0 leaves today's own year in
    // place.
    EXPECT_EQ(ProposedDayOfYear(2026, today), ListTestDate(2026, 1, 2));
    EXPECT_EQ(ProposedDayOfYear(0, today), ListTestDate(2027, 1, 2)) << "every year";
}

TEST(AppListFiltersTest, PresetsOfADay)
{
    struct TCase {
        TAppDateRangePreset Preset;
        TDateTime Today, From, To;
    };
    const TDateTime mar31 = ListTestDate(2024, 3, 31) + 0.75; // the time part is dropped
    const TDateTime jan15 = ListTestDate(2024, 1, 15);
    // 31 March is a hard day to step back from: February has no 31st, so the month before must be
    // worked out from its own length, 29 days in 2024. From January the step also crosses into the
    // previous year. A quarter is a calendar one, so from 30 November the last quarter is July to
    // September. The presets for all dates and for a custom range give 0 at both ends.
    const TCase cases[] = {
        {drpLastMonth, mar31, ListTestDate(2024, 2, 1), ListTestDate(2024, 2, 29)},
        {drpThisQuarter, mar31, ListTestDate(2024, 1, 1), ListTestDate(2024, 3, 31)},
        {drpLastQuarter, mar31, ListTestDate(2023, 10, 1), ListTestDate(2023, 12, 31)},
        {drpThisMonth, mar31, ListTestDate(2024, 3, 1), ListTestDate(2024, 3, 31)},
        {drpThisYear, mar31, ListTestDate(2024, 1, 1), ListTestDate(2024, 12, 31)},
        {drpLastYear, jan15, ListTestDate(2023, 1, 1), ListTestDate(2023, 12, 31)},
        {drpLastMonth, jan15, ListTestDate(2023, 12, 1), ListTestDate(2023, 12, 31)},
        {drpLastQuarter, ListTestDate(2024, 11, 30), ListTestDate(2024, 7, 1), ListTestDate(2024, 9, 30)},
        {drpAll, mar31, 0, 0},
        {drpCustom, mar31, 0, 0},
    };
    for (const TCase& c : cases) {
        const TAppDateRange r = TAppDateRange::ForPreset(c.Preset, c.Today);
        EXPECT_EQ(r.DateFrom, c.From) << static_cast<int>(c.Preset);
        EXPECT_EQ(r.DateTo, c.To) << static_cast<int>(c.Preset);
    }
}

TEST(AppListFiltersTest, RangeContainsAndText)
{
    // A 0 in Make leaves that end open. The bound carries noon, yet 0.9 of the same day is still
    // inside, so whole days count and not times.
    const TAppDateRange upTo = TAppDateRange::Make(0, ListTestDate(2024, 12, 31) + 0.5);
    EXPECT_TRUE(upTo.Contains(ListTestDate(1999, 1, 1)));
    EXPECT_TRUE(upTo.Contains(ListTestDate(2024, 12, 31) + 0.9));
    EXPECT_FALSE(upTo.Contains(ListTestDate(2025, 1, 1)));
    // 0 as the day asked about is no date: it fails as soon as one bound is set, although it is
    // below the upper bound, and passes only for the range without bounds.
    EXPECT_FALSE(upTo.Contains(0));
    EXPECT_TRUE(TAppDateRange::All().Contains(0));
    EXPECT_EQ(upTo.Text(), QStringLiteral("do 31.12.2024"));
    EXPECT_EQ(TAppDateRange::All().Text(), QStringLiteral("wszystkie daty"));
    EXPECT_EQ(TAppDateRange::Make(ListTestDate(2024, 1, 2), 0).Text(), QStringLiteral("od 02.01.2024"));
    EXPECT_EQ(TAppDateRange::Make(ListTestDate(2024, 1, 2), ListTestDate(2024, 2, 3)).Text(),
              QStringLiteral("02.01.2024 - 03.02.2024"));
}

TEST(AppListFiltersTest, DateRangeFilterNotifiesOncePerChange)
{
    // Declared before the filters and so destroyed after them: the window and its group are still
    // alive when the filters' destructors run.
    QWidget window;
    auto* group = new TLayoutGroup(&window, QString(), TLayoutDirection::Horizontal, true);
    EXPECT_THROW(TAppDateRangeFilter(&window, nullptr, QStringLiteral("Okres:"), drpAll), EArgumentException);
    // The last argument fixes today at 31 March 2024, so the preset gives 1 to 29 February
    // whatever the clock says.
    TAppDateRangeFilter filter(&window, group, QStringLiteral("Okres:"), drpLastMonth, {QStringLiteral("Wystawienia")},
                               ListTestDate(2024, 3, 31));
    int changes = 0;
    filter.OnChange = [&] { ++changes; };
    // With a single kind of date there is nothing to choose: no combo box is made and the kind
    // stays 0.
    EXPECT_EQ(filter.KindCombo(), nullptr);
    EXPECT_EQ(filter.DateKind(), 0);
    EXPECT_EQ(filter.Range(), TAppDateRange::Make(ListTestDate(2024, 2, 1), ListTestDate(2024, 2, 29)));
    EXPECT_EQ(changes, 0) << "nothing while it is being set up";

    // 10 March is after the old end, 29 February, so the end is pulled along to 10 March. Two
    // dates move, but the callback runs once, and the preset becomes the custom one.
    filter.SetDateFrom(ListTestDate(2024, 3, 10));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(filter.Preset(), drpCustom);
    EXPECT_EQ(filter.Range(), TAppDateRange::Make(ListTestDate(2024, 3, 10), ListTestDate(2024, 3, 10)));

    // The same rule the other way: an end of 1 March is before the start of 10 March, so the start
    // moves back to 1 March.
    filter.SetDateTo(ListTestDate(2024, 3, 1));
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(filter.Range().DateFrom, ListTestDate(2024, 3, 1));

    filter.ToEdit()->setText(QStringLiteral("20.03.2024")); // as the user types it
    // Return completes the entry. Typing and confirming count as one change together, and the
    // start stays because 1 March is before 20 March.
    QTest::keyClick(filter.ToEdit(), Qt::Key_Return);
    EXPECT_EQ(changes, 3);
    EXPECT_EQ(filter.Range(), TAppDateRange::Make(ListTestDate(2024, 3, 1), ListTestDate(2024, 3, 20)));

    filter.SetRange(TAppDateRange::All());
    EXPECT_EQ(changes, 4);
    EXPECT_EQ(filter.Preset(), drpAll);
    // Trimmed, so blanks left in the field still count as an empty date.
    EXPECT_EQ(filter.FromEdit()->text().trimmed(), QString());
    EXPECT_EQ(filter.Range(), TAppDateRange::All());

    // The enum value is used as the combo box index, so the items must stay in the order of the
    // enum.
    filter.PresetCombo()->setCurrentIndex(static_cast<int>(drpThisYear)); // as the user picks it
    EXPECT_EQ(changes, 5);
    EXPECT_EQ(filter.Range(), TAppDateRange::Make(ListTestDate(2024, 1, 1), ListTestDate(2024, 12, 31)));
    // The custom preset has no dates of its own, so the range keeps those of this year and there
    // is no change to report.
    filter.PresetCombo()->setCurrentIndex(static_cast<int>(drpCustom));
    EXPECT_EQ(changes, 5) << "choosing another range changes nothing yet";
    EXPECT_EQ(filter.Range().DateTo, ListTestDate(2024, 12, 31));

    TAppDateRangeFilter kinds(&window, group, QStringLiteral("Okres:"), drpAll,
                              {QStringLiteral("Wystawienia"), QStringLiteral("Sprzedaży")}, ListTestDate(2024, 3, 31));
    int kindChanges = 0;
    kinds.OnChange = [&] { ++kindChanges; };
    ASSERT_NE(kinds.KindCombo(), nullptr);
    // Three calls, one change: the first moves the kind from 0 to 1, the second repeats it, and 5
    // is ignored because only 0 and 1 exist.
    kinds.SetDateKind(1);
    kinds.SetDateKind(1);
    kinds.SetDateKind(5);
    EXPECT_EQ(kinds.DateKind(), 1);
    EXPECT_EQ(kindChanges, 1);
}

TEST(AppListFiltersTest, CheckFilter)
{
    QWidget window;
    auto* group = new TLayoutGroup(&window, QString(), TLayoutDirection::Horizontal, true);
    EXPECT_THROW(TAppCheckFilter(&window, nullptr, QStringLiteral("Typ:"), {}, 100), EArgumentException);
    // An empty list counts as fully checked, since no item is unchecked, but its text is the one
    // for an empty choice.
    TAppCheckFilter empty(&window, group, QStringLiteral("Typ:"), {}, 100);
    EXPECT_TRUE(empty.AllChecked());
    EXPECT_EQ(empty.DisplayText(), QStringLiteral("brak - pusta lista"));

    TAppCheckFilter filter(&window, group, QStringLiteral("Typ:"),
                           {QStringLiteral("FV"), QStringLiteral("KOR"), QStringLiteral("PAR")}, 200);
    int changes = 0;
    filter.OnChange = [&] { ++changes; };
    EXPECT_TRUE(filter.AllChecked());
    EXPECT_EQ(filter.Combo()->lineEdit()->text(), QStringLiteral("FV, KOR, PAR"));
    // All items start checked, so checking all of them again must not call back.
    filter.SetAll(true);
    EXPECT_EQ(changes, 0);
    // Only the first call changes something: the second repeats it and index 7 is beyond the three
    // items.
    filter.SetChecked(1, false);
    filter.SetChecked(1, false);
    filter.SetChecked(7, false);
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(filter.Checked(1));
    // An index outside the list reads as unchecked instead of failing.
    EXPECT_FALSE(filter.Checked(-1));
    EXPECT_EQ(filter.CheckedCount(), 2);
    EXPECT_EQ(filter.Combo()->lineEdit()->text(), QStringLiteral("FV, PAR"));
    // Two items lose their tick here, yet the whole step is reported once.
    filter.SetAll(false);
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(filter.Combo()->lineEdit()->text(), QStringLiteral("brak - pusta lista"));

    // Longer than its box: cut with "…", the whole list in the hint, whole again once the box is wide enough.
    const QStringList states{QStringLiteral("do sprawdzenia"), QStringLiteral("zatwierdzona"), QStringLiteral("z poprzedniego programu")};
    TAppCheckFilter narrow(&window, group, QStringLiteral("Stan:"), states, 120);
    const QString whole = states.join(QStringLiteral(", "));
    // The text is cut to the width of the box, so the window has to be on the screen before the
    // shown text is judged.
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The filter's own text stays whole; just the line edit holds the shortened form.
    EXPECT_EQ(narrow.DisplayText(), whole);
    EXPECT_TRUE(narrow.Combo()->lineEdit()->text().endsWith(QChar(0x2026))) << narrow.Combo()->lineEdit()->text().toStdString();
    EXPECT_EQ(narrow.Combo()->toolTip(), whole);
    // The extra 80 pixels leave room for the frame and the arrow beside the text.
    narrow.Combo()->setFixedWidth(narrow.Combo()->fontMetrics().horizontalAdvance(whole) + 80);
    // Polled for up to two seconds, because the new width reaches the text through the event loop.
    EXPECT_TRUE(QTest::qWaitFor([&] { return narrow.Combo()->lineEdit()->text() == whole; }, 2000)) << narrow.Combo()->lineEdit()->text().toStdString();
}

TEST(AppListFiltersTest, CheckListTogglesByTickClickDoubleClickAndSpace)
{
    TGridTableView view;
    view.resize(400, 300);
    // The calls are static and take the view, so the view has to be set up by Configure first; a
    // callback set before that is refused with an exception.
    EXPECT_THROW(TAppCheckList::SetOnChange(&view, nullptr), EInvalidOperation);
    TAppCheckList::Configure(&view, QStringLiteral("Konto"));
    TAppCheckList::SetItems(&view, {QStringLiteral("100"), QStringLiteral("130"), QStringLiteral("201")});
    QList<QPair<int, bool>> changes;
    TAppCheckList::SetOnChange(&view, [&](int ARow, bool AValue) { changes.append({ARow, AValue}); });
    view.show();
    // Lets the grid lay out its rows, since the clicks below are aimed at cell rectangles.
    QApplication::processEvents();
    ASSERT_EQ(TAppCheckList::Count(&view), 3);
    EXPECT_FALSE(TAppCheckList::IsChecked(&view, 0));

    QTableView* table = view.Table();
    // Turns a record and a column id into display positions first, as these need not be the same
    // numbers. The rectangle is in viewport coordinates, which is why the clicks go to the
    // viewport and not to the table.
    auto cellCentre = [&](int ARecord, int AColumnId) {
        const int row = view.DisplayRowOfRecord(ARecord);
        const int col = view.ColumnById(AColumnId)->Index();
        return table->visualRect(table->model()->index(row, col)).center();
    };
    // Column 0 holds the tick, where one click is enough; column 1 holds the text and needs a
    // double click.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cellCentre(1, 0));
    EXPECT_TRUE(TAppCheckList::IsChecked(&view, 1));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cellCentre(2, 1));
    EXPECT_FALSE(TAppCheckList::IsChecked(&view, 2)) << "a single click on the text does not tick";
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, cellCentre(2, 1));
    EXPECT_TRUE(TAppCheckList::IsChecked(&view, 2));
    // Space acts on the focused record, so the focus is moved to record 0 before the key is sent.
    view.FocusRecord(0);
    QTest::keyClick(table, Qt::Key_Space);
    EXPECT_TRUE(TAppCheckList::IsChecked(&view, 0));
    // One entry for each user action, in order: the double click must not be reported twice, nor
    // the single click on the text at all.
    EXPECT_EQ(changes, (QList<QPair<int, bool>>{{1, true}, {2, true}, {0, true}}));

    // A disabled list refuses the toggle: the call returns false and the tick stays as it was.
    TAppCheckList::SetEnabled(&view, false);
    EXPECT_FALSE(TAppCheckList::Toggle(&view, 0));
    EXPECT_TRUE(TAppCheckList::IsChecked(&view, 0));
    TAppCheckList::SetChecked(&view, 0, false);
    EXPECT_EQ(changes.size(), 3) << "setting from code calls no callback";
}

TEST(AppListFiltersTest, FiltersInACodeBuiltWindowScreenshot)
{
    TAppCodeForm form(nullptr, QStringLiteral("Dokumenty sprzedaży"), QStringLiteral("Filtry listy"));
    TLayoutGroup* row = TAppDateRangeFilter::AddPanel(form.Body());
    // Seen from 31 March 2024 the last quarter is October to December 2023, which is the text
    // expected below.
    TAppDateRangeFilter dates(&form, row, QStringLiteral("Okres:"), drpLastQuarter,
                              {QStringLiteral("Wystawienia"), QStringLiteral("Sprzedaży")}, ListTestDate(2024, 3, 31));
    TAppCheckFilter kinds(&form, row, QStringLiteral("Rodzaj:"),
                          {QStringLiteral("Faktura"), QStringLiteral("Korekta"), QStringLiteral("Paragon")}, 200);
    TGridTableView* view = form.AddGrid(form.Body(), 160);
    TAppCheckList::Configure(view, QStringLiteral("Konto księgowe"));
    TAppCheckList::SetItems(view, {QStringLiteral("201 Rozrachunki z odbiorcami"), QStringLiteral("700 Sprzedaż")});
    TAppCheckList::SetChecked(view, 1, true);
    form.resize(760, 420);
    form.show();
    QApplication::processEvents();
    EXPECT_EQ(dates.Range().Text(), QStringLiteral("01.10.2023 - 31.12.2023"));
    // The picture is kept for a person to look at; the test itself checks just that it could be
    // saved.
    EXPECT_TRUE(form.grab().save(TestArtifactsDir() + QStringLiteral("/ui-list-filters.png")));
}
