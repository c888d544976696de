/*
 * Checks the automatic footer sums of a grid view, the lookup of columns by creation order, and
 * the setup a grid gets when its window is shown. Every test fills the same sample grid, whose
 * captions and column order the expected values depend on. The sums tests change columns or
 * summary items, call UpdateAutoSummary again and read the footer back, because a change shows
 * there only after a rebuild. The window test never calls it and relies on showing the form
 * instead.
 */
#include "ui/uAppGrid.h"

#include "platform/registry/UserRegistry.h"
#include "platform/testing/TempDir.h"
#include "platform/testing/TestEnvironment.h"
#include "platform/widgets/GridView.h"
#include "ui/uAppFormState.h"
#include "ui/uAppScale.h"

#include <QDialog>
#include <QHeaderView>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

struct TSumsGrid {
    TGridTableView View;
    // Keyed by caption, so adding a second column with the same caption would replace the first
    // one here while both stay in the view.
    std::map<QString, TGridColumn*> Col;
    TGridColumn* Add(const QString& ACaption, TGridValueType AType)
    {
        TGridColumn* c = View.CreateColumn();
        c->SetCaption(ACaption);
        c->SetValueType(AType);
        Col[ACaption] = c;
        return c;
    }
    TSumsGrid()
    {
        // The captions matter as much as the types. "Cena netto", "Stawka VAT %" and "Rok" are
        // numeric but expected to get no sum, while "Dni", an integer like "Rok", gets one.
        // Creation order counts too: CreationOrderSurvivesMovedColumns uses indexes 0 to 7 of this
        // list.
        Add(QStringLiteral("Wartość netto"), TGridValueType::Currency);
        Add(QStringLiteral("Cena netto"), TGridValueType::Currency);
        Add(QStringLiteral("Kwota 23%"), TGridValueType::Float);
        Add(QStringLiteral("Stawka VAT %"), TGridValueType::Float);
        Add(QStringLiteral("Ilość szt."), TGridValueType::Integer);
        Add(QStringLiteral("Rok"), TGridValueType::Integer);
        Add(QStringLiteral("Dni"), TGridValueType::Integer);
        Add(QStringLiteral("Rodzaj"), TGridValueType::String);
        View.BeginUpdate();
        View.SetRecordCount(3);
        // Kept as text so that the currency values are exact decimals: 1234.56 + 0.10 + 0.20 gives
        // the 1 234,86 expected in the footer.
        const char* net[] = {"1234.56", "0.10", "0.20"};
        for (int r = 0; r < 3; ++r) {
            View.SetValue(r, Col[QStringLiteral("Wartość netto")], QVariant::fromValue(Currency::FromString(QString::fromLatin1(net[r]))));
            View.SetValue(r, Col[QStringLiteral("Cena netto")], QVariant::fromValue(Currency::FromInt(10)));
            // 0.1, 0.2 and 0.3 are not exact in binary, so the footer's 0,6 also shows that the
            // format hides the rounding remainder.
            View.SetValue(r, Col[QStringLiteral("Kwota 23%")], 0.1 * (r + 1));
            View.SetValue(r, Col[QStringLiteral("Stawka VAT %")], 23.0);
            View.SetValue(r, Col[QStringLiteral("Ilość szt.")], 1000 * (r + 1));
            View.SetValue(r, Col[QStringLiteral("Rok")], 2025);
            View.SetValue(r, Col[QStringLiteral("Dni")], 30);
            View.SetValue(r, Col[QStringLiteral("Rodzaj")], r == 0 ? QStringLiteral("FV") : QStringLiteral("FK"));
        }
        View.EndUpdate();
    }
    // Caption -> format of the automatic footer items.
    std::map<QString, QString> AutoFooter()
    {
        std::map<QString, QString> result;
        for (int i = 0; i < View.FooterSummary().Count(); ++i) {
            const TGridSummaryItem& item = View.FooterSummary().Item(i);
            // Items without the automatic tag are left out, so a window's own sums never appear in
            // the result. Two automatic items on one column would collapse into one entry, which
            // is why tests also check the footer's item count.
            if (item.Tag == AppAutoSummaryTag)
                result[item.Column->Caption()] = item.Format;
        }
        return result;
    }
};

} // namespace

TEST(AppGridTest, AutomaticSumsPickColumnsByTypeAndCaption)
{
    TSumsGrid g;
    UpdateAutoSummary(&g.View);
    const std::map<QString, QString> expected{{QStringLiteral("Wartość netto"), QStringLiteral(",0.00")},
                                              {QStringLiteral("Kwota 23%"), QStringLiteral(",0.####")},
                                              {QStringLiteral("Ilość szt."), QStringLiteral(",0")},
                                              {QStringLiteral("Dni"), QStringLiteral(",0")}};
    EXPECT_EQ(g.AutoFooter(), expected);
    EXPECT_TRUE(g.View.FooterVisible());
    EXPECT_EQ(g.View.GroupFooterMode(), TGridGroupFooterMode::VisibleWhenExpanded);
    EXPECT_EQ(g.View.FooterText(g.Col[QStringLiteral("Wartość netto")]), QStringLiteral("1 234,86"));
    EXPECT_EQ(g.View.FooterText(g.Col[QStringLiteral("Kwota 23%")]), QStringLiteral("0,6"));
    EXPECT_EQ(g.View.FooterText(g.Col[QStringLiteral("Ilość szt.")]), QStringLiteral("6 000"));
    EXPECT_EQ(g.View.FooterText(g.Col[QStringLiteral("Cena netto")]), QString());
    // Group footers carry the same number of sums as the grid footer, one for each of the four
    // expected columns.
    EXPECT_EQ(g.View.DefaultGroupSummary().Count(), 4);

    // A currency editor's own display format is taken over; rebuilding twice adds nothing.
    g.Col[QStringLiteral("Wartość netto")]->SetEditorKind(TGridEditorKind::Currency);
    g.Col[QStringLiteral("Wartość netto")]->SetDisplayFormat(QStringLiteral(",0.00 zł"));
    UpdateAutoSummary(&g.View);
    UpdateAutoSummary(&g.View);
    EXPECT_EQ(g.View.FooterSummary().Count(), 4);
    EXPECT_EQ(g.AutoFooter()[QStringLiteral("Wartość netto")], QStringLiteral(",0.00 zł"));

    // Excluded and technical columns lose their sums.
    ExcludeFromAutoSummary(g.Col[QStringLiteral("Dni")]);
    // With "Dni" excluded and this column hidden from customization, "Wartość netto" and "Kwota
    // 23%" remain, hence the size of 2.
    g.Col[QStringLiteral("Ilość szt.")]->SetVisibleForCustomization(false);
    UpdateAutoSummary(&g.View);
    EXPECT_EQ(g.AutoFooter().size(), 2u);
}

TEST(AppGridTest, PozycjaColumnAndDisableSwitchOffOnlyAutomaticSums)
{
    TSumsGrid g;
    UpdateAutoSummary(&g.View);
    // The window's own sum of a column stays alone: no automatic item beside it.
    TGridColumn* own = g.Add(QStringLiteral("Kwota brutto"), TGridValueType::Currency);
    // Tag 7 marks the item as the window's own. It must be in place before the next update, which
    // then has to leave this currency column alone.
    g.View.FooterSummary().Add({own, TGridSummaryKind::Count, 7, QString(), false});
    UpdateAutoSummary(&g.View);
    int itemsOfOwn = 0;
    for (int i = 0; i < g.View.FooterSummary().Count(); ++i)
        itemsOfOwn += g.View.FooterSummary().Item(i).Column == own ? 1 : 0;
    EXPECT_EQ(itemsOfOwn, 1);

    // One column with this caption turns off the automatic sums of the whole view. The item tagged
    // 7 survives and keeps the footer visible, but group footers go back to None.
    g.Add(QStringLiteral("POZYCJA"), TGridValueType::String);
    UpdateAutoSummary(&g.View);
    EXPECT_TRUE(g.AutoFooter().empty());
    ASSERT_EQ(g.View.FooterSummary().Count(), 1);
    EXPECT_EQ(g.View.FooterSummary().Item(0).Tag, 7);
    EXPECT_TRUE(g.View.FooterVisible());
    EXPECT_EQ(g.View.GroupFooterMode(), TGridGroupFooterMode::None);

    TSumsGrid h;
    UpdateAutoSummary(&h.View);
    DisableAutoSummary(&h.View);
    EXPECT_EQ(h.View.FooterSummary().Count(), 0);
    // Unlike the grid above, this one has no item of its own, so the footer disappears together
    // with the automatic sums.
    EXPECT_FALSE(h.View.FooterVisible());
}

TEST(AppGridTest, CreationOrderSurvivesMovedColumns)
{
    TSumsGrid g;
    // After the move the view starts "Kwota 23%", "Wartość netto", "Cena netto". Creation index 0
    // is therefore found at position 1 and creation index 2 at position 0, while the last column
    // stays at 7.
    g.View.MoveColumn(g.Col[QStringLiteral("Kwota 23%")], 0);
    EXPECT_EQ(ColumnByCreationOrder(&g.View, 0), g.Col[QStringLiteral("Wartość netto")]);
    EXPECT_EQ(ColumnIndexByCreationOrder(&g.View, 0), 1);
    EXPECT_EQ(ColumnIndexByCreationOrder(&g.View, 2), 0);
    EXPECT_EQ(ColumnIndexByCreationOrder(&g.View, 7), 7);
    // Eight columns make 8 the first index out of range: the column lookup gives null and the
    // index lookup hands the number back unchanged.
    EXPECT_EQ(ColumnByCreationOrder(&g.View, 8), nullptr);
    EXPECT_EQ(ColumnIndexByCreationOrder(&g.View, 8), 8);
    EXPECT_EQ(FocusedRecordIndex(nullptr), -1);
    EXPECT_TRUE(SelectedRecordIndexes(nullptr).empty());
}

TEST(AppGridTest, ShowingAWindowSetsUpItsGridsThroughTheHook)
{
    TTempDir temp;
    // Redirected before anything below is initialized, so settings reached through TUserRegistry
    // come from the temporary file and not from the shared test one.
    TUserRegistry::SetFilePath(temp.FilePath(QStringLiteral("Rejestr.ini")));
    ResetAppScaleForTesting();
    InitAppScale();
    TAppGridGrouping::Initialize();
    {
        QDialog form;
        auto* layout = new QVBoxLayout(&form);
        auto* g = new TSumsGrid();
        g->View.setParent(&form);
        layout->addWidget(&g->View);
        form.resize(700, 400);
        // Showing the form is the only trigger here. The group box, the order keeper, the four
        // sums and the layout stretch of 1, which addWidget leaves at 0, must all come from it.
        form.show();
        EXPECT_TRUE(g->View.GroupByBoxVisible());
        EXPECT_NE(TAppGridOrderKeeper::Find(&g->View), nullptr);
        EXPECT_EQ(g->AutoFooter().size(), 4u);
        EXPECT_EQ(layout->stretch(0), 1);
        EXPECT_TRUE(g->View.FooterPanel()->isVisible());
        g->View.GroupBy(g->Col[QStringLiteral("Rodzaj")]);
        g->View.FullExpand();
        form.grab().save(TestArtifactsDir() + QStringLiteral("/grid-auto-sums.png"));
        // The view is a member of the heap-allocated struct, not an object of its own. It has to
        // leave the form before the form is destroyed, or Qt would delete it as a child and the
        // struct would destroy it again.
        layout->removeWidget(&g->View);
        g->View.setParent(nullptr);
        delete g;
    }
    // The block above has already destroyed the form, so the scale and the registry path are
    // restored with no window left using them.
    ResetAppScaleForTesting();
    TUserRegistry::SetFilePath(TestRegistryFilePath());
}
