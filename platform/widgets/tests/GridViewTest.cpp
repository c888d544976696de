#include "platform/widgets/GridView.h"
#include "platform/testing/TestEnvironment.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QTableView>
#include <gtest/gtest.h>

namespace {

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
        const struct { const char* N; const char* K; const char* A; bool P; } rows[] = {
            {"Żabka sp. z o.o.", "FV", "0.10", true}, {"Alfa", "FK", "0.20", false},
            {"Beta", "FV", "1000000.05", false}, {"Łoś", "FK", "-0.30", true}};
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

TEST(GridViewTest, FooterAndGroupSumsAreExactPerGroup)
{
    TSampleGrid g;
    g.View.FooterSummary().Add({g.Amount, TGridSummaryKind::Sum, 0, QStringLiteral(",0.00"), true});
    g.View.DefaultGroupSummary().Add({g.Amount, TGridSummaryKind::Sum, 0, QStringLiteral(",0.00"), true});
    g.View.SetFooterVisible(true);
    g.View.SetGroupFooterMode(TGridGroupFooterMode::VisibleWhenExpanded);
    EXPECT_EQ(g.View.FooterText(g.Amount), QStringLiteral("1 000 000,05"));

    g.View.GroupBy(g.Kind);
    ASSERT_EQ(g.View.DisplayRowCount(), 2); // collapsed groups FK, FV
    EXPECT_TRUE(g.View.GroupRowText(0).contains(QStringLiteral("Rodzaj: FK")));
    g.View.FullExpand();
    // FK: group, 2 rows, footer; FV: group, 2 rows, footer.
    ASSERT_EQ(g.View.DisplayRowCount(), 8);
    EXPECT_EQ(g.View.DisplayRow(3).Kind, TGridRowKind::GroupFooter);
    EXPECT_EQ(g.View.GroupSummaryText(3, g.Amount), QStringLiteral("-0,10"));
    EXPECT_EQ(g.View.GroupSummaryText(7, g.Amount), QStringLiteral("1 000 000,15"));
    // The grouped column leaves the data area.
    EXPECT_EQ(g.View.ShownColumns().size(), 3u);
    g.View.show();
    g.View.grab().save(TestArtifactsDir() + QStringLiteral("/grid-grouped.png"));
}

TEST(GridViewTest, FocusSelectionAndFindText)
{
    TSampleGrid g;
    std::vector<std::pair<int, int>> changes;
    g.View.OnFocusedRecordChanged = [&](TGridTableView*, int prev, int now, bool) { changes.push_back({prev, now}); };
    EXPECT_EQ(g.View.FocusedRecordIndex(), -1);
    ASSERT_TRUE(g.View.FocusRecord(2));
    EXPECT_EQ(g.View.FocusedRecordIndex(), 2);
    g.View.GroupBy(g.Kind);
    // The focused record's group is collapsed: the group row has the focus, no data record.
    EXPECT_EQ(g.View.FocusedRecordIndex(), -1);
    ASSERT_TRUE(g.View.FocusRecord(3));
    EXPECT_EQ(g.View.FocusedRecordIndex(), 3);
    EXPECT_EQ(g.View.SelectedRecordIndexes(), std::vector<int>{3});
    EXPECT_EQ(changes, (std::vector<std::pair<int, int>>{{-1, 2}, {2, -1}, {-1, 3}}));

    g.View.Ungroup(g.Kind);
    g.View.SetFindText(QStringLiteral("ŁO"));
    EXPECT_EQ(g.View.FilteredRecords(), std::vector<int>{3});
    // Boolean columns never match ("Tak"/"Nie" are not searched).
    g.View.SetFindText(QStringLiteral("tak"));
    EXPECT_TRUE(g.View.FilteredRecords().empty());
    // Amounts match by their shown text.
    g.View.SetFindText(QStringLiteral("000,05"));
    EXPECT_EQ(g.View.FilteredRecords(), std::vector<int>{2});
}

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
    h.View.RestoreLayout(TGridLayout::FromBytes(saved), 1.5);
    EXPECT_EQ(h.Amount->Index(), 0);
    EXPECT_EQ(h.Amount->Width(), 225);
    EXPECT_FALSE(h.Paid->Visible());
    EXPECT_EQ(h.Kind->GroupIndex(), 0);
    h.View.FullExpand();
    // Descending by name inside the FK group: Łoś before Alfa.
    EXPECT_EQ(h.View.DisplayRow(1).Record, 3);
    EXPECT_EQ(h.View.DisplayRow(2).Record, 1);
    EXPECT_TRUE(TGridLayout::FromBytes(QByteArray("garbage")).Columns.empty());
}

TEST(GridViewTest, DraggedHeaderChangesColumnOrderButNotIdentifiers)
{
    TSampleGrid g;
    g.View.show();
    QHeaderView* header = g.View.Header();
    header->moveSection(header->visualIndex(2), 0); // "Kwota" to the front
    EXPECT_EQ(g.View.Column(0), g.Amount);
    EXPECT_EQ(g.Amount->Id(), 2);
    QCoreApplication::processEvents();
    EXPECT_EQ(g.View.ShownColumns().front(), g.Amount);
    EXPECT_EQ(header->visualIndex(0), 0);
}
