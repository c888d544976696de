/*
 * Gives the grids of a window grouping by dragged headers and sums picked by column type and
 * caption. Initialize hooks SetupForm into the showing of windows; SetupForm then stretches each
 * grid, enables grouping and calls UpdateAutoSummary, and only afterwards attaches stored layouts
 * and search combos. Opt-outs live on the objects themselves: marker children on a view or column,
 * and a property on a fitted grid. Sums made here carry AppAutoSummaryTag, so an update can remove
 * its own items and leave the window's untouched. Since columns can be moved,
 * ColumnByCreationOrder finds one by the order of the Ids.
 */
#include "ui/uAppGrid.h"

#include "platform/widgets/GridView.h"
#include "ui/uAppFormState.h"
#include "ui/uAppScale.h"
#include "ui/uAppSearchCombo.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QRegularExpression>
#include <QWidget>

namespace {

// Lower-case fragments that rule a column out whatever its type. They are tested before the
// counting words, so an integer column "Limit dokumentów" gets no sum.
const char* const GridSumExcludingWords[] = {
    "cena", "ceny", "kurs", "stawk", "stopa", "procent", "saldo", "narastająco", "licznik", "przelicznik", "limit",
    "próg", "poziom", "wymagany", "osiągnięty", "marża", "narzut", "udział", "wskaźnik", "nexus", "stan min"};

// Fragments that let an Integer column be summed; Currency and Float columns need none. Stems
// cover inflected forms: "dokument" also matches "dokumenty".
const char* const GridSumCountingWords[] = {
    "szt", "liczba", "ilość", "osób", "pracowni", "dokument", "pozycji", "pozycje", "towarów", "kontrahen", "zadań",
    "zadania", "spisanych", "z różnicą", "do przyjęcia", "do realizacji", "przypisane", "składniki", "wydane"};

// The search is case-sensitive and matches inside words, so ACaption must already be lower case.
bool GridCaptionHasAny(const QString& ACaption, const char* const* AWords, size_t ACount)
{
    for (size_t i = 0; i < ACount; ++i)
        if (ACaption.contains(QString::fromUtf8(AWords[i])))
            return true;
    return false;
}

// A currency editor's own display format wins over the value type, so the sum reads like the cells
// above it; when that format is empty, the type decides.
QString GridAutoSumFormat(const TGridColumn* AColumn)
{
    if (AColumn->EditorKind() == TGridEditorKind::Currency && !AColumn->DisplayFormat().isEmpty())
        return AColumn->DisplayFormat();
    switch (AColumn->ValueType()) {
    case TGridValueType::Currency: return QStringLiteral(",0.00");
    case TGridValueType::Float: return QStringLiteral(",0.####");
    default: return QStringLiteral(",0");
    }
}

// One String column captioned "Pozycja", in any letter case, switches sums off for the whole grid;
// a numeric column with that caption does not.
bool GridSumsEnabled(const TGridTableView* AView)
{
    if (AView->findChild<TAppGridSummaryOff*>(QString(), Qt::FindDirectChildrenOnly))
        return false;
    // Lists of document lines are not summed.
    for (const TGridColumn* c : AView->Columns())
        if (c->ValueType() == TGridValueType::String && c->Caption().compare(QStringLiteral("Pozycja"), Qt::CaseInsensitive) == 0)
            return false;
    return true;
}

// An item already on the column, even one of the window's own, blocks the automatic one, so this
// never adds a second sum to a column.
void GridEnsureAutoItem(TGridSummaryCollection& ACollection, TGridColumn* AColumn, bool AGroup)
{
    if (ACollection.IndexOfColumn(AColumn) >= 0)
        return;
    TGridSummaryItem item;
    item.Column = AColumn;
    item.Kind = TGridSummaryKind::Sum;
    item.Tag = AppAutoSummaryTag;
    item.InGroupFooter = AGroup;
    ACollection.Add(item);
}

} // namespace

TAppGridOrderKeeper* TAppGridOrderKeeper::Find(const TGridTableView* AView)
{
    return AView ? AView->findChild<TAppGridOrderKeeper*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

TAppGridOrderKeeper* TAppGridOrderKeeper::Attach(TGridTableView* AView)
{
    if (!AView)
        return nullptr;
    // The keeper is a child of the view, so a repeated set-up finds the first one instead of
    // adding another.
    if (TAppGridOrderKeeper* keeper = Find(AView))
        return keeper;
    return new TAppGridOrderKeeper(AView);
}

void TAppGridGrouping::Initialize()
{
    TGridTableView::SetGroupByBoxHint(QStringLiteral("Przeciągnij tutaj nagłówek kolumny, aby pogrupować według niej"));
    FormShowingHook() = &TAppGridGrouping::SetupForm;
}

void TAppGridGrouping::SetupForm(QWidget* AForm)
{
    if (!AForm)
        return;
    const QList<TGridTableView*> views = AForm->findChildren<TGridTableView*>();
    for (TGridTableView* view : views) {
        // findChildren also reaches grids inside other windows parented to this one; those are
        // left alone here.
        if (view->window() != AForm)
            continue;
        StretchGridItem(view);
        SetupGridGrouping(view);
        UpdateAutoSummary(view);
    }
    AttachGridLayouts(AForm);
    TAppSearchCombo::AttachAll(AForm);
}

void SetupGridGrouping(TGridTableView* AView)
{
    // A list its window keeps without grouping stays so.
    if (!AView || AView->GridMode() || AView->property(AppGridNoGroupingProperty).toBool())
        return;
    AView->SetGroupByBoxVisible(true);
    AView->SetAllowGrouping(true);
    AView->SetAllowColumnMoving(true);
    // Columns barred from customization keep their own settings; grouping and moving are not
    // opened for them.
    for (TGridColumn* c : AView->Columns())
        if (c->VisibleForCustomization()) {
            c->SetAllowGrouping(true);
            c->SetAllowMoving(true);
        }
    TAppGridOrderKeeper::Attach(AView);
}

void SetupFittedGrid(TGridTableView* AView)
{
    if (!AView)
        return;
    // Without this property SetupForm would turn the group-by box and grouping back on when it
    // reaches the grid. Automatic sums do not look at it and still apply.
    AView->setProperty(AppGridNoGroupingProperty, true);
    AView->SetGroupByBoxVisible(false);
    AView->SetAllowGrouping(false);
    AView->SetColumnFilterButtons(false);
    AView->SetColumnsFitted(true);
}

// Climbs from the grid to its window, making the widget at each level expand vertically and giving
// its layout cell a stretch of 1. A stretch already above 0 is kept, so proportions set by the
// window survive. Returns true when something changed; a second call on the same layout returns
// false.
bool StretchGridItem(TGridTableView* AGrid)
{
    if (!AGrid)
        return false;
    bool changed = false;
    QWidget* window = AGrid->window();
    for (QWidget* w = AGrid; w && w != window; w = w->parentWidget()) {
        QSizePolicy policy = w->sizePolicy();
        if (policy.verticalPolicy() != QSizePolicy::Expanding) {
            policy.setVerticalPolicy(QSizePolicy::Expanding);
            w->setSizePolicy(policy);
            changed = true;
        }
        QWidget* parent = w->parentWidget();
        if (!parent || !parent->layout())
            continue;
        // The widget may sit in a nested box layout of its parent.
        QList<QBoxLayout*> boxes = parent->layout()->findChildren<QBoxLayout*>();
        if (auto* top = qobject_cast<QBoxLayout*>(parent->layout()))
            boxes.prepend(top);
        QList<QGridLayout*> grids = parent->layout()->findChildren<QGridLayout*>();
        if (auto* top = qobject_cast<QGridLayout*>(parent->layout()))
            grids.prepend(top);
        for (QGridLayout* grid : grids) {
            const int index = grid->indexOf(w);
            if (index < 0)
                continue;
            int row, col, rowSpan, colSpan;
            grid->getItemPosition(index, &row, &col, &rowSpan, &colSpan);
            if (grid->rowStretch(row) == 0) {
                grid->setRowStretch(row, 1);
                changed = true;
            }
        }
        for (QBoxLayout* box : boxes) {
            const int index = box->indexOf(w);
            // Stretch in a horizontal box would share out width, not height, so only vertical
            // boxes are touched.
            if (index >= 0 && box->stretch(index) == 0 && (box->direction() == QBoxLayout::TopToBottom || box->direction() == QBoxLayout::BottomToTop)) {
                box->setStretch(index, 1);
                changed = true;
            }
        }
    }
    return changed;
}

// Exclusions come first, then the type decides: as Currency, "Cena netto" fails on "cena", while
// "Wartość netto" passes.
bool ColumnQualifiesForAutoSum(const TGridColumn* AColumn)
{
    if (!AColumn || !AColumn->VisibleForCustomization())
        return false;
    if (AColumn->findChild<TAppGridSummaryExcluded*>(QString(), Qt::FindDirectChildrenOnly))
        return false;
    const QString caption = AColumn->Caption().toLower();
    // Matches a % with no digit right before it: "Rabat %" is ruled out, while "Netto 23%", where
    // the rate only labels an amount, passes this test.
    static const QRegularExpression percentAlone(QStringLiteral("(?<!\\d)%"));
    if (percentAlone.match(caption).hasMatch())
        return false;
    if (GridCaptionHasAny(caption, GridSumExcludingWords, std::size(GridSumExcludingWords)))
        return false;
    switch (AColumn->ValueType()) {
    case TGridValueType::Currency:
    case TGridValueType::Float:
        return true;
    case TGridValueType::Integer:
        // "dni" must be the entire caption, since as a fragment it would also match inside words
        // such as "średnia".
        return caption == QStringLiteral("dni") || GridCaptionHasAny(caption, GridSumCountingWords, std::size(GridSumCountingWords));
    default:
        return false;
    }
}

// Can be repeated: own items that no longer qualify are dropped, missing ones added and formats
// refreshed, so call it again after a change to a column's caption or type. With sums disabled
// only the window's own items remain. A view in grid mode is left as it is.
void UpdateAutoSummary(TGridTableView* AView)
{
    if (!AView || AView->GridMode())
        return;
    const bool enabled = GridSumsEnabled(AView);
    AView->BeginSummaryUpdate();
    for (TGridSummaryCollection* coll : {&AView->FooterSummary(), &AView->DefaultGroupSummary()}) {
        // Counts down because deleting item i shifts the items after it.
        for (int i = coll->Count() - 1; i >= 0; --i) {
            const TGridSummaryItem& item = coll->Item(i);
            if (item.Tag != AppAutoSummaryTag)
                continue;
            // An own item also goes when the window has added one for the same column;
            // GridEnsureAutoItem then finds the window's item and adds nothing.
            bool keep = enabled && item.Column && ColumnQualifiesForAutoSum(item.Column);
            for (int j = 0; keep && j < coll->Count(); ++j)
                if (j != i && coll->Item(j).Tag != AppAutoSummaryTag && coll->Item(j).Column == item.Column)
                    keep = false;
            if (!keep)
                coll->Delete(i);
        }
    }
    if (enabled) {
        for (TGridColumn* column : AView->Columns())
            if (ColumnQualifiesForAutoSum(column)) {
                GridEnsureAutoItem(AView->FooterSummary(), column, false);
                GridEnsureAutoItem(AView->DefaultGroupSummary(), column, true);
            }
        // Formats are set on kept items too, so a changed display format reaches sums made
        // earlier.
        for (TGridSummaryCollection* coll : {&AView->FooterSummary(), &AView->DefaultGroupSummary()})
            for (int i = 0; i < coll->Count(); ++i)
                if (coll->Item(i).Tag == AppAutoSummaryTag && coll->Item(i).Column)
                    coll->Item(i).Format = GridAutoSumFormat(coll->Item(i).Column);
    }
    AView->EndSummaryUpdate();
    AView->SetFooterVisible(AView->FooterSummary().Count() > 0);
    bool groupFooterItem = false;
    for (int i = 0; i < AView->DefaultGroupSummary().Count(); ++i)
        groupFooterItem = groupFooterItem || AView->DefaultGroupSummary().Item(i).InGroupFooter;
    // A footer mode other than None is kept as long as some item belongs in group footers; only
    // None is raised to VisibleWhenExpanded.
    if (!groupFooterItem)
        AView->SetGroupFooterMode(TGridGroupFooterMode::None);
    else if (AView->GroupFooterMode() == TGridGroupFooterMode::None)
        AView->SetGroupFooterMode(TGridGroupFooterMode::VisibleWhenExpanded);
}

void DisableAutoSummary(TGridTableView* AView)
{
    if (!AView)
        return;
    if (!AView->findChild<TAppGridSummaryOff*>(QString(), Qt::FindDirectChildrenOnly))
        new TAppGridSummaryOff(AView);
    // Removes the sums that were added before the marker was there.
    UpdateAutoSummary(AView);
}

void ExcludeFromAutoSummary(TGridColumn* AColumn)
{
    if (!AColumn)
        return;
    if (!AColumn->findChild<TAppGridSummaryExcluded*>(QString(), Qt::FindDirectChildrenOnly))
        new TAppGridSummaryExcluded(AColumn);
    UpdateAutoSummary(AColumn->View());
}

int FocusedRecordIndex(const TGridTableView* AView)
{
    return AView ? AView->FocusedRecordIndex() : -1;
}

std::vector<int> SelectedRecordIndexes(const TGridTableView* AView)
{
    return AView ? AView->SelectedRecordIndexes() : std::vector<int>();
}

// AN counts columns from 0 in order of creation, which relies on Ids being distinct and rising. If
// exactly AN columns have a smaller Id than the column at AN, that column is the one sought. With
// Ids now standing as 3, 1, 2 and AN 0, the column at 0 has two smaller Ids, so the sorted copy is
// used and gives Id 1. Returns null for a null view or an AN out of range.
TGridColumn* ColumnByCreationOrder(const TGridTableView* AView, int AN)
{
    if (!AView || AN < 0 || AN >= AView->ColumnCount())
        return nullptr;
    TGridColumn* atIndex = AView->Column(AN);
    // The common case: nothing was moved, the column at n is the n-th created. A list's fill asks for every
    // cell, so the columns are copied only to sort them.
    int below = 0;
    for (TGridColumn* c : AView->Columns())
        below += c->Id() < atIndex->Id() ? 1 : 0;
    if (below == AN)
        return atIndex;
    std::vector<TGridColumn*> byId = AView->Columns();
    std::sort(byId.begin(), byId.end(), [](TGridColumn* a, TGridColumn* b) { return a->Id() < b->Id(); });
    return byId[static_cast<size_t>(AN)];
}

// When AN names no column it comes back unchanged, so a result is no proof that the column exists.
int ColumnIndexByCreationOrder(const TGridTableView* AView, int AN)
{
    TGridColumn* column = ColumnByCreationOrder(AView, AN);
    return column ? column->Index() : AN;
}
