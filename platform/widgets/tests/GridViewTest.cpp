/*
 * Checks the grid view through its own calls, its header and its table model: sums, grouping,
 * focus, find text, saved layouts, column order, typed values and the display text event. All
 * tests but the one on typed storage start from the same four sample records, whose amounts are
 * small enough to add by hand. A record index stays with its data, while a display row number
 * shifts with grouping, expanding and filtering, so the tests convert between the two where both
 * are needed.
 */
#include "platform/widgets/GridView.h"
#include "platform/testing/TestEnvironment.h"

#include <QAbstractItemModel>
#include <algorithm>
#include <QCoreApplication>
#include <QHeaderView>
#include <QTableView>
#include <gtest/gtest.h>

namespace {

// A grid of four columns, numbered 0 to 3 in the order they are created. Name and Kind keep the
// default value type. The column pointers belong to View and are valid only as long as it exists.
struct TSampleGrid {
    TGridTableView View;
    TGridColumn* Name;
    TGridColumn* Kind;
    TGridColumn* Amount;
    TGridColumn* Paid;
    TSampleGrid()
    {
        View.resize(600, 300);
        Name = View.CreateColumn();
        Name->SetCaption(QStringLiteral("Kontrahent"));
        Kind = View.CreateColumn();
        Kind->SetCaption(QStringLiteral("Rodzaj"));
        Amount = View.CreateColumn();
        Amount->SetCaption(QStringLiteral("Kwota"));
        Amount->SetValueType(TGridValueType::Currency);
        Paid = View.CreateColumn();
        Paid->SetCaption(QStringLiteral("Zapłacono"));
        Paid->SetValueType(TGridValueType::Boolean);
        // The tests refer to these rows by index: 0 and 2 are of kind FV, 1 and 3 of kind FK. The
        // amounts add up to 0.10 + 0.20 + 1000000.05 - 0.30 = 1000000.05, a sum that shows any
        // loss of cents.
        const struct { const char* N; const char* K; const char* A; bool P; } rows[] = {
            {"Żabka sp. z o.o.", "FV", "0.10", true}, {"Alfa", "FK", "0.20", false},
            {"Beta", "FV", "1000000.05", false}, {"Łoś", "FK", "-0.30", true}};
        // The record count has to be set before the values, as SetValue() addresses existing
        // records.
        View.BeginUpdate();
        View.SetRecordCount(4);
        for (int r = 0; r < 4; ++r) {
            View.SetValue(r, Name, QString::fromUtf8(rows[r].N));
            View.SetValue(r, Kind, QString::fromUtf8(rows[r].K));
            View.SetValue(r, Amount, QVariant::fromValue(Currency::FromString(QString::fromLatin1(rows[r].A))));
            View.SetValue(r, Paid, rows[r].P);
        }
        View.EndUpdate();
    }
};

} // namespace

// Adds the same sum to the grid's footer and to the groups, then compares the total with the sums
// of the two groups. The last field of an item, true here, puts its text in the footer row.
TEST(GridViewTest, FooterAndGroupSumsAreExactPerGroup)
{
    TSampleGrid g;
    g.View.FooterSummary().Add({g.Amount, TGridSummaryKind::Sum, 0, QStringLiteral(",0.00"), true});
    g.View.DefaultGroupSummary().Add({g.Amount, TGridSummaryKind::Sum, 0, QStringLiteral(",0.00"), true});
    g.View.SetFooterVisible(true);
    g.View.SetGroupFooterMode(TGridGroupFooterMode::VisibleWhenExpanded);
    EXPECT_EQ(g.View.FooterText(g.Amount), QStringLiteral("1 000 000,05"));

    // Grouping starts with the groups collapsed, so only the two group rows count as display rows.
    g.View.GroupBy(g.Kind);
    ASSERT_EQ(g.View.DisplayRowCount(), 2); // collapsed groups FK, FV
    EXPECT_TRUE(g.View.GroupRowText(0).contains(QStringLiteral("Rodzaj: FK")));
    g.View.FullExpand();
    // FK: group, 2 rows, footer; FV: group, 2 rows, footer.
    ASSERT_EQ(g.View.DisplayRowCount(), 8);
    EXPECT_EQ(g.View.DisplayRow(3).Kind, TGridRowKind::GroupFooter);
    // Rows 0 to 3 are FK and 4 to 7 are FV, each ending with its footer. FK gives 0.20 - 0.30 =
    // -0.10 and FV gives 0.10 + 1000000.05 = 1000000.15.
    EXPECT_EQ(g.View.GroupSummaryText(3, g.Amount), QStringLiteral("-0,10"));
    EXPECT_EQ(g.View.GroupSummaryText(7, g.Amount), QStringLiteral("1 000 000,15"));
    // The grouped column leaves the data area.
    EXPECT_EQ(g.View.ShownColumns().size(), 3u);
    // The picture is saved for looking at; no check depends on it.
    g.View.show();
    g.View.grab().save(TestArtifactsDir() + QStringLiteral("/grid-grouped.png"));
}

// Follows the focus through grouping and then narrows the records with find texts. Each find text
// replaces the one before, so the checks do not add up.
TEST(GridViewTest, FocusSelectionAndFindText)
{
    TSampleGrid g;
    std::vector<std::pair<int, int>> changes;
    // Collects each pair of previous and new record index; -1 stands for no record.
    g.View.OnFocusedRecordChanged = [&](TGridTableView*, int prev, int now, bool) { changes.push_back({prev, now}); };
    EXPECT_EQ(g.View.FocusedRecordIndex(), -1);
    ASSERT_TRUE(g.View.FocusRecord(2));
    EXPECT_EQ(g.View.FocusedRecordIndex(), 2);
    g.View.GroupBy(g.Kind);
    // The focused record's group is collapsed: the group row has the focus, no data record.
    EXPECT_EQ(g.View.FocusedRecordIndex(), -1);
    // Record 3 is in a collapsed group, and focusing it must still succeed and select it alone.
    ASSERT_TRUE(g.View.FocusRecord(3));
    EXPECT_EQ(g.View.FocusedRecordIndex(), 3);
    EXPECT_EQ(g.View.SelectedRecordIndexes(), std::vector<int>{3});
    // The middle pair comes from the grouping itself, which took the focus away from record 2.
    EXPECT_EQ(changes, (std::vector<std::pair<int, int>>{{-1, 2}, {2, -1}, {-1, 3}}));

    g.View.Ungroup(g.Kind);
    // Matching ignores case for Polish letters as well: ŁO finds Łoś.
    g.View.SetFindText(QStringLiteral("ŁO"));
    EXPECT_EQ(g.View.FilteredRecords(), std::vector<int>{3});
    // Boolean columns never match ("Tak"/"Nie" are not searched).
    g.View.SetFindText(QStringLiteral("tak"));
    EXPECT_TRUE(g.View.FilteredRecords().empty());
    // Amounts match by their shown text.
    g.View.SetFindText(QStringLiteral("000,05"));
    EXPECT_EQ(g.View.FilteredRecords(), std::vector<int>{2});
    // Words in an amount's format are found like its digits; a word never matches bare amounts.
    g.View.SetFindText(QStringLiteral("zł"));
    EXPECT_TRUE(g.View.FilteredRecords().empty());
    // The find text is not set again: changing the format alone has to renew the filter, and then
    // every amount contains the word.
    g.Amount->SetDisplayFormat(QStringLiteral(",0.00 'zł'"));
    EXPECT_EQ(g.View.FilteredRecords(), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_TRUE(g.View.RecordMatchesFindText(1));
}

// Changes one grid, saves its layout as bytes and applies them to a second, untouched grid. The
// check reads the second grid only, so whatever it shows must have come through the bytes.
TEST(GridViewTest, LayoutRoundTripsOrderWidthsVisibilitySortAndGrouping)
{
    TSampleGrid g;
    g.View.MoveColumn(g.Amount, 0);
    g.Amount->SetWidth(150);
    g.Paid->SetVisible(false);
    g.Name->SetSortOrder(TGridSortOrder::Descending);
    g.View.GroupBy(g.Kind);
    const QByteArray saved = g.View.Layout().ToBytes();

    TSampleGrid h;
    // The factor scales the saved widths: 150 * 1.5 = 225.
    h.View.RestoreLayout(TGridLayout::FromBytes(saved), 1.5);
    EXPECT_EQ(h.Amount->Index(), 0);
    EXPECT_EQ(h.Amount->Width(), 225);
    EXPECT_FALSE(h.Paid->Visible());
    EXPECT_EQ(h.Kind->GroupIndex(), 0);
    h.View.FullExpand();
    // Descending by name inside the FK group: Łoś before Alfa.
    EXPECT_EQ(h.View.DisplayRow(1).Record, 3);
    EXPECT_EQ(h.View.DisplayRow(2).Record, 1);
    // Bytes that are not a layout give one without columns instead of failing.
    EXPECT_TRUE(TGridLayout::FromBytes(QByteArray("garbage")).Columns.empty());
}

// Moves a header section as a user's drag would, and checks that the grid takes over the new
// order.
TEST(GridViewTest, DraggedHeaderChangesColumnOrderButNotIdentifiers)
{
    TSampleGrid g;
    g.View.show();
    QHeaderView* header = g.View.Header();
    // Section 2 is Amount, the third column created.
    header->moveSection(header->visualIndex(2), 0); // "Kwota" to the front
    EXPECT_EQ(g.View.Column(0), g.Amount);
    // Id() keeps the number from creation, while the column's position is now 0.
    EXPECT_EQ(g.Amount->Id(), 2);
    // Lets queued work run before the header is looked at again.
    QCoreApplication::processEvents();
    EXPECT_EQ(g.View.ShownColumns().front(), g.Amount);
    // The first section is back at the first place: the move has passed into the order of the
    // columns, so the header no longer needs a mapping of its own.
    EXPECT_EQ(header->visualIndex(0), 0);
}

// Reads the sums again after each kind of change, so a kept sum that was not renewed would show
// its old text. The changes pile up, and each expected value builds on the edits before it.
TEST(GridViewTest, KeptSumsFollowEditsFindTextRegroupingAndItems)
{
    TSampleGrid g;
    g.View.FooterSummary().Add({g.Amount, TGridSummaryKind::Sum, 0, QStringLiteral(",0.00"), true});
    g.View.DefaultGroupSummary().Add({g.Amount, TGridSummaryKind::Sum, 0, QStringLiteral(",0.00"), true});
    // The false in the last field puts the count into the text of the group row instead of the
    // footer.
    g.View.DefaultGroupSummary().Add({g.Amount, TGridSummaryKind::Count, 0, QString(), false});
    g.View.SetFooterVisible(true);
    g.View.SetGroupFooterMode(TGridGroupFooterMode::VisibleWhenExpanded);
    g.View.show();
    EXPECT_EQ(g.View.FooterText(g.Amount), QStringLiteral("1 000 000,05"));

    // An edit typed into a cell and one set by the window.
    g.View.SetEditing(true);
    QAbstractItemModel* model = g.View.Table()->model();
    // The edit goes through the model as a typed text. Record 2 now holds 5.00, and 0.10 + 0.20 +
    // 5.00 - 0.30 = 5.00.
    ASSERT_TRUE(model->setData(model->index(g.View.DisplayRowOfRecord(2), 2), QStringLiteral("5,00"), Qt::EditRole));
    EXPECT_EQ(g.View.FooterText(g.Amount), QStringLiteral("5,00"));
    // An invalid QVariant empties the cell, which takes its 0.10 out: 5.00 - 0.10 = 4.90.
    g.View.SetValue(0, g.Amount, QVariant());
    EXPECT_EQ(g.View.FooterText(g.Amount), QStringLiteral("4,90"));

    g.View.SetFindText(QStringLiteral("alfa"));
    // The footer sums only the records that pass the find text.
    EXPECT_EQ(g.View.FooterText(g.Amount), QStringLiteral("0,20"));
    g.View.SetFindText(QString());
    EXPECT_EQ(g.View.FooterText(g.Amount), QStringLiteral("4,90"));

    // Lists the group rows and group footers in display order. The section after ": " drops the
    // column caption, so "Rodzaj: FK (Kwota = 2)" is left as "FK (Kwota = 2)".
    const auto groupTexts = [&] {
        QStringList out;
        for (int r = 0; r < g.View.DisplayRowCount(); ++r)
            if (g.View.DisplayRow(r).Kind == TGridRowKind::GroupFooter)
                out << g.View.GroupSummaryText(r, g.Amount);
            else if (g.View.DisplayRow(r).Kind == TGridRowKind::Group)
                out << g.View.GroupRowText(r).section(QStringLiteral(": "), 1);
        return out;
    };
    g.View.GroupBy(g.Kind);
    g.View.FullExpand();
    g.View.grab(); // painted once: the kept texts exist before the next change
    // FV has two records but counts 1, because the amount of record 0 is empty and empty cells are
    // not counted.
    EXPECT_EQ(groupTexts(), QStringList({QStringLiteral("FK (Kwota = 2)"), QStringLiteral("-0,10"), QStringLiteral("FV (Kwota = 1)"),
                                         QStringLiteral("5,00")}));
    // Three edits without a new grouping: one amount changes, then record 0 moves from FV to FK
    // and gets an amount. FK becomes 0.20 + 0.30 + 1.01 = 1.51 over three records.
    g.View.SetValue(3, g.Amount, QVariant::fromValue(Currency::FromString(QStringLiteral("0.30"))));
    g.View.SetValue(0, g.Kind, QStringLiteral("FK"));
    g.View.SetValue(0, g.Amount, QVariant::fromValue(Currency::FromString(QStringLiteral("1.01"))));
    EXPECT_EQ(groupTexts(), QStringList({QStringLiteral("FK (Kwota = 3)"), QStringLiteral("1,51"), QStringLiteral("FV (Kwota = 1)"),
                                         QStringLiteral("5,00")}));
    // Regrouped by another column: each contractor is a group of its own.
    g.View.Ungroup(g.Kind);
    g.View.GroupBy(g.Name);
    g.View.FullExpand();
    // The groups follow the Polish alphabet, with Ł after B and Ż last. The four sums add up to
    // the 6,51 of the footer.
    EXPECT_EQ(groupTexts(), QStringList({QStringLiteral("Alfa (Kwota = 1)"), QStringLiteral("0,20"), QStringLiteral("Beta (Kwota = 1)"),
                                         QStringLiteral("5,00"), QStringLiteral("Łoś (Kwota = 1)"), QStringLiteral("0,30"),
                                         QStringLiteral("Żabka sp. z o.o. (Kwota = 1)"), QStringLiteral("1,01")}));
    EXPECT_EQ(g.View.FooterText(g.Amount), QStringLiteral("6,51"));

    // A changed item's format shows at the next read; so does a removed item.
    g.View.BeginSummaryUpdate();
    // The item is changed in place, so the edit stands between the two update calls that tell the
    // grid about it.
    g.View.FooterSummary().Item(0).Format = QStringLiteral(",0.0000");
    g.View.EndSummaryUpdate();
    EXPECT_EQ(g.View.FooterText(g.Amount), QStringLiteral("6,5100"));
    g.View.FooterSummary().Delete(0);
    EXPECT_EQ(g.View.FooterText(g.Amount), QString());
}

// Uses a bare grid to check that values are stored by column type: texts turn into numbers, and
// dates are compared as dates.
TEST(GridViewTest, TypedStoreConvertsOnTypeChangeAndComparesDates)
{
    TGridTableView view;
    TGridColumn* qty = view.CreateColumn();
    TGridColumn* day = view.CreateColumn();
    day->SetValueType(TGridValueType::DateTime);
    // Record 2 gets a day but no quantity, which is the empty cell for the counts below.
    view.SetRecordCount(3);
    view.SetValue(0, qty, QStringLiteral("3"));
    view.SetValue(1, qty, QStringLiteral("4"));
    view.SetValue(0, day, QDate(2024, 3, 5));
    view.SetValue(1, day, QDate(2023, 12, 31));
    view.SetValue(2, day, QDate(2024, 1, 2));
    // Texts stored first and typed as whole numbers afterwards are summed as numbers.
    qty->SetValueType(TGridValueType::Integer);
    EXPECT_EQ(view.Value(1, qty), QVariant(qlonglong(4)));
    // The item is passed directly with a list of records, without adding it to a footer. The sum
    // is 3 + 4 = 7, and the count is 2 since the third quantity is empty.
    EXPECT_EQ(view.SummaryText({qty, TGridSummaryKind::Sum, 0, QString(), true}, {0, 1, 2}), QStringLiteral("7"));
    EXPECT_EQ(view.SummaryText({qty, TGridSummaryKind::Count, 0, QString(), true}, {0, 1, 2}), QStringLiteral("2"));
    // Compared as text, 31.12.2023 would be the largest; as dates the largest is 05.03.2024.
    EXPECT_EQ(view.SummaryText({day, TGridSummaryKind::Max, 0, QString(), true}, {0, 1, 2}), QStringLiteral("05.03.2024"));
    EXPECT_EQ(view.SummaryText({day, TGridSummaryKind::Min, 0, QString(), true}, {0, 1, 2}), QStringLiteral("31.12.2023"));
    EXPECT_EQ(view.DisplayText(2, day), QStringLiteral("02.01.2024"));
    // More records: the new ones hold nothing.
    view.SetRecordCount(5);
    EXPECT_FALSE(view.Value(4, qty).isValid());
    EXPECT_EQ(view.DisplayText(4, day), QString());
}

// One handler changes the shown text of a column, and the test expects the changed text in the
// cell, in the search and in the group row.
TEST(GridViewTest, DisplayTextEventIsTheTextOfCellFindTextAndGroupRow)
{
    TSampleGrid g;
    QAbstractItemModel* model = g.View.Table()->model();
    std::vector<int> asked;
    // Negative amounts read "zwrot"; the others keep the column's text.
    g.Amount->SetOnGetDisplayText([&](TGridColumn* ASender, int ARecord, QString& AText) {
        EXPECT_EQ(ASender, g.Amount);
        asked.push_back(ARecord);
        if (AText.startsWith(QLatin1Char('-')))
            AText = QStringLiteral("zwrot");
    });
    EXPECT_EQ(g.View.DisplayText(3, g.Amount), QStringLiteral("zwrot"));
    EXPECT_EQ(g.View.DisplayText(2, g.Amount), QStringLiteral("1 000 000,05"));
    const int row = g.View.DisplayRowOfRecord(3);
    EXPECT_EQ(model->data(model->index(row, g.Amount->Index()), Qt::DisplayRole).toString(), QStringLiteral("zwrot"));
    // Shows that the handler was really called for record 3.
    EXPECT_NE(std::find(asked.begin(), asked.end(), 3), asked.end());

    // The search goes by the replaced text, again without regard to case.
    g.View.SetFindText(QStringLiteral("ZWROT"));
    EXPECT_EQ(g.View.FilteredRecords(), std::vector<int>{3});
    g.View.SetFindText(QString());

    // The groups stay collapsed, so the loop meets a group row for each different text and needs
    // just one of them to read zwrot.
    g.View.GroupBy(g.Amount);
    bool found = false;
    for (int r = 0; r < g.View.DisplayRowCount(); ++r)
        found = found || g.View.GroupRowText(r).contains(QStringLiteral("Kwota: zwrot"));
    EXPECT_TRUE(found);
}
