/*
 * Lays out controls built in code. The group's constructor sets exactly one of FTabs, FGrid, FFlow
 * and FRow, and AddItem, AddGroup and SetItemStretch branch on which one is set. An added control
 * gets a TLayoutItem as its child, which TLayoutItem::Of finds again by object name, so the
 * control itself leads back to its caption and group. A nested group is itself a control of its
 * parent. The wrapping arrangement is a layout class whose measuring and placing share one
 * routine, so the height it reports for a width is the height it uses.
 */
#include "platform/widgets/LayoutGroup.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

namespace {

// The yardstick AddItem uses to tell one-line editors from tall controls: a font 16 pixels high
// gives 24, so a control whose hint is over 48 counts as tall. Without a caption the result is a
// flat 24.
int LayoutCaptionHeight(const QLabel* ACaption)
{
    return ACaption ? ACaption->fontMetrics().height() + 8 : 24;
}

} // namespace

// Rows of cells that wrap: a cell is a control with its caption in front; a cell that does not fit beside
// the others on its row starts the next one. Hidden controls take no room. Cells aligned Client share the
// free width of their row; those aligned Right gather at its right end.
class TFlowLayout : public QLayout {
public:
    explicit TFlowLayout(QWidget* AParent) : QLayout(AParent) {}
    ~TFlowLayout() override
    {
        // Index 0 is the first filled slot, so the loop ends when no cell is left. Deleting a
        // widget item frees only the wrapper; the widget belongs to its parent widget.
        while (QLayoutItem* item = takeAt(0))
            delete item;
    }

    void AddCell(QLabel* ACaption, QWidget* AControl, TLayoutAlign AAlign, Qt::Alignment AVert)
    {
        TCell cell;
        if (ACaption) {
            // addChildWidget gives the widget to the parent widget of this layout; a bare
            // QWidgetItem would not do that.
            addChildWidget(ACaption);
            cell.Caption = new QWidgetItem(ACaption);
        }
        addChildWidget(AControl);
        cell.Control = new QWidgetItem(AControl);
        cell.Align = AAlign;
        cell.Vert = AVert;
        FCells.push_back(cell);
        invalidate();
    }
    // This layout has no stretch factors, so stretching is expressed as Client alignment. Turning
    // it off makes the cell Left, whatever alignment it was added with.
    void SetStretch(QWidget* AControl, bool AStretch)
    {
        for (TCell& c : FCells)
            if (c.Control && c.Control->widget() == AControl)
                c.Align = AStretch ? TLayoutAlign::Client : TLayoutAlign::Left;
        invalidate();
    }

    // The entry QLayout requires for plain items: the item becomes a Left cell without a caption,
    // and the layout owns it from here on.
    void addItem(QLayoutItem* AItem) override
    {
        TCell cell;
        cell.Control = AItem;
        FCells.push_back(cell);
        invalidate();
    }
    // Counts filled slots, not cells, in step with the indexes of Slot: a captioned cell followed
    // by a bare one gives 3.
    int count() const override
    {
        int n = 0;
        for (const TCell& c : FCells)
            n += (c.Caption ? 1 : 0) + (c.Control ? 1 : 0);
        return n;
    }
    QLayoutItem* itemAt(int AIndex) const override
    {
        // Slot is not const because takeAt clears the pointer it returns; here the pointer is only
        // read.
        QLayoutItem* const* slot = const_cast<TFlowLayout*>(this)->Slot(AIndex);
        return slot ? *slot : nullptr;
    }
    // Ownership of the item passes to the caller. Qt also calls this when a managed widget is
    // destroyed, so a caption and its control may leave one at a time.
    QLayoutItem* takeAt(int AIndex) override
    {
        QLayoutItem** slot = Slot(AIndex);
        if (!slot)
            return nullptr;
        QLayoutItem* item = *slot;
        *slot = nullptr;
        // A cell goes only when both its slots are empty. The erase moves the cells, so slot must
        // not be used after it.
        FCells.erase(std::remove_if(FCells.begin(), FCells.end(), [](const TCell& c) { return !c.Caption && !c.Control; }),
                     FCells.end());
        invalidate();
        return item;
    }
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    bool hasHeightForWidth() const override { return true; }
    // A dry run: Arrange works from the width alone, so the zero height of the rectangle does not
    // matter.
    int heightForWidth(int AWidth) const override { return Arrange(QRect(0, 0, AWidth, 0), false); }
    QSize sizeHint() const override
    {
        // Everything on one row.
        int w = 0, h = 0;
        for (const TCell& c : FCells) {
            if (!Shown(c))
                continue;
            // The gap stands only between cells: widths 100 and 80 with a gap of 6 make 186.
            w += (w > 0 ? Gap() : 0) + CellWidth(c);
            h = std::max(h, CellHeight(c));
        }
        const QMargins m = contentsMargins();
        return QSize(w + m.left() + m.right(), h + m.top() + m.bottom());
    }
    QSize minimumSize() const override
    {
        // The widest cell and the tallest: the height at a given width is the business of heightForWidth
        // (a minimum of all rows stacked would make every size hint that tall).
        int w = 0, h = 0;
        for (const TCell& c : FCells)
            if (Shown(c)) {
                w = std::max(w, CellMinimumWidth(c));
                h = std::max(h, CellHeight(c));
            }
        const QMargins m = contentsMargins();
        return QSize(w + m.left() + m.right(), h + m.top() + m.bottom());
    }
    void setGeometry(const QRect& ARect) override
    {
        QLayout::setGeometry(ARect);
        Arrange(ARect, true);
    }

private:
    // Both items are owned by the layout. Caption may be null; Vert without flags puts the control
    // on the middle line of its row.
    struct TCell {
        QLayoutItem* Caption = nullptr;
        QLayoutItem* Control = nullptr;
        TLayoutAlign Align = TLayoutAlign::Left;
        Qt::Alignment Vert;
    };

    // Finds the AIndex-th filled slot, caption before control within a cell. With a captioned cell
    // and then a bare one, index 2 is the control of the second. A negative or too large index
    // gives nullptr.
    QLayoutItem** Slot(int AIndex)
    {
        for (TCell& c : FCells) {
            for (QLayoutItem** slot : {&c.Caption, &c.Control}) {
                if (!*slot)
                    continue;
                if (AIndex == 0)
                    return slot;
                --AIndex;
            }
        }
        return nullptr;
    }
    // spacing() can be negative when neither the layout nor the style fixes one value; 6 pixels
    // then keep the cells apart.
    int Gap() const
    {
        const int s = spacing();
        return s >= 0 ? s : 6;
    }
    // The control decides for the whole cell: once it is hidden, its caption gets no room either.
    static bool Shown(const TCell& ACell) { return ACell.Control && !ACell.Control->isEmpty(); }
    int CaptionWidth(const TCell& ACell) const
    {
        // The gap after the caption is included here, so callers add gaps only between cells.
        return ACell.Caption && !ACell.Caption->isEmpty() ? ACell.Caption->sizeHint().width() + Gap() : 0;
    }
    // A control that ignores its size hint in rows (a summary line) asks for its text here: the row wraps
    // to give it room rather than cut it.
    static int ControlWidth(const TCell& ACell)
    {
        int w = ACell.Control->sizeHint().width();
        // A widget item reports width 0 under the Ignored policy, so the hint is taken from the
        // widget itself, capped by its maximum width.
        if (const QWidget* widget = ACell.Control->widget(); widget && widget->sizePolicy().horizontalPolicy() == QSizePolicy::Ignored)
            w = std::min(widget->sizeHint().width(), widget->maximumWidth());
        return std::max(w, ACell.Control->minimumSize().width());
    }
    int CellWidth(const TCell& ACell) const { return CaptionWidth(ACell) + ControlWidth(ACell); }
    int CellMinimumWidth(const TCell& ACell) const
    {
        // A control that may shrink keeps at least its minimum; a caption is never cut.
        return CaptionWidth(ACell) + ACell.Control->minimumSize().width();
    }
    int CellHeight(const TCell& ACell) const
    {
        // Measured at the width the control asks for, for the size hints only; Arrange measures
        // again at the width it really gives.
        int h = ACell.Control->sizeHint().height();
        if (ACell.Control->hasHeightForWidth())
            h = std::max(h, ACell.Control->heightForWidth(ControlWidth(ACell)));
        if (ACell.Caption && !ACell.Caption->isEmpty())
            h = std::max(h, ACell.Caption->sizeHint().height());
        return h;
    }

    // Places the cells into ARect (when APlace) and returns the height they take.
    int Arrange(const QRect& ARect, bool APlace) const
    {
        // First the cells are split into rows, then each row is measured and, if asked, placed.
        // The rows hold pointers into FCells, so the list must not change while this runs.
        const QMargins m = contentsMargins();
        const QRect area = ARect.marginsRemoved(m);
        const int gap = Gap();
        std::vector<std::vector<const TCell*>> rows(1);
        int x = 0;
        for (const TCell& c : FCells) {
            if (!Shown(c))
                continue;
            const int w = CellWidth(c);
            // An empty row accepts a cell however wide it is, so there is no endless wrapping.
            // With 300 pixels, a gap of 6 and cells of 120, 100 and 90, the first two take 226;
            // the third would reach 322 and starts a new row.
            if (!rows.back().empty() && x + gap + w > area.width())
                rows.emplace_back();
            x = rows.back().empty() ? w : x + gap + w;
            rows.back().push_back(&c);
        }
        int y = area.top();
        bool first = true;
        for (const std::vector<const TCell*>& row : rows) {
            // Only the initial row can be empty, when no cell is shown; the height is then just
            // the margins.
            if (row.empty())
                continue;
            if (!first)
                y += gap;
            first = false;
            // Widths first: client cells share the free width, a cell wider than the row (the window at its
            // narrowest) shrinks its control; then the height of each control at its width (a nested row
            // that wraps in turn grows taller).
            int used = 0, clients = 0;
            for (const TCell* c : row) {
                used += (used > 0 ? gap : 0) + CellWidth(*c);
                clients += c->Align == TLayoutAlign::Client ? 1 : 0;
            }
            // Zero when a single cell is wider than the row, so client shares never become
            // negative.
            const int free = std::max(0, area.width() - used);
            std::vector<int> widths, heights;
            int height = 0, left = free, sharing = clients, cx = 0;
            for (const TCell* c : row) {
                int w = ControlWidth(*c);
                if (c->Align == TLayoutAlign::Client && sharing > 0) {
                    // Dividing what is left by the cells still waiting loses no pixel to rounding:
                    // 100 among three gives 33, 33 and 34.
                    const int share = left / sharing;
                    w += share;
                    left -= share;
                    --sharing;
                }
                cx += CaptionWidth(*c);
                // cx is the offset from the row's left edge, caption included. In a row of 200, a
                // control wanting 180 after a caption part of 60 gets 140, unless its minimum is
                // larger; then it runs past the edge.
                w = std::max(c->Control->minimumSize().width(), std::min(w, area.width() - cx));
                int h = c->Control->sizeHint().height();
                if (c->Control->hasHeightForWidth())
                    h = std::max(h, c->Control->heightForWidth(w));
                if (c->Caption && !c->Caption->isEmpty())
                    height = std::max(height, c->Caption->sizeHint().height());
                height = std::max(height, h);
                widths.push_back(w);
                heights.push_back(h);
                cx += w + gap;
            }
            if (APlace) {
                // From here cx is an absolute position, no longer an offset within the row.
                cx = area.left();
                bool rightStarted = false;
                for (size_t i = 0; i < row.size(); ++i) {
                    const TCell* c = row[i];
                    // The free width is skipped once, before the first Right cell, and everything
                    // after it follows. In a row of 400 with a Left cell of 100, a gap of 6 and a
                    // Right cell of 144, free is 150 and the Right cell spans 256 to 400. Client
                    // cells have already used up the free width, so nothing is skipped beside
                    // them.
                    if (c->Align == TLayoutAlign::Right && !rightStarted && clients == 0) {
                        cx += free;
                        rightStarted = true;
                    }
                    if (c->Caption && !c->Caption->isEmpty()) {
                        const QSize hint = c->Caption->sizeHint();
                        c->Caption->setGeometry(QRect(cx, y + (height - hint.height()) / 2, hint.width(), hint.height()));
                        cx += CaptionWidth(*c);
                    }
                    // Controls of a row stand on its middle line unless they ask for its bottom.
                    const int h = heights[i];
                    // AlignTop, the default of AddItem, is centred too. In a row 40 high, a
                    // control of 24 starts 8 pixels down, or 16 with AlignBottom.
                    const int top = c->Vert & Qt::AlignBottom ? y + height - h : y + (height - h) / 2;
                    c->Control->setGeometry(QRect(cx, top, widths[i], h));
                    cx += widths[i] + gap;
                }
            }
            y += height;
        }
        // Taken relative to the top of the area, so the result is the same wherever the rectangle
        // lies.
        return y - area.top() + m.top() + m.bottom();
    }

    // In the order of adding, which is also the order on screen.
    std::vector<TCell> FCells;
};

// The control is the parent of its item, so the item dies with it. The control and caption are
// held by QPointer and turn null when deleted; the group is a plain pointer.
TLayoutItem::TLayoutItem(TLayoutGroup* AGroup, QWidget* AControl, QLabel* ACaption)
    : QObject(AControl), FGroup(AGroup), FControl(AControl), FCaption(ACaption)
{
    // Of searches for this very name, so the two must change together.
    setObjectName(QStringLiteral("LayoutItem"));
}

// Only direct children are searched: when AControl is a group, the items of the controls inside it
// must not be taken for its own.
TLayoutItem* TLayoutItem::Of(const QWidget* AControl)
{
    return AControl ? AControl->findChild<TLayoutItem*>(QStringLiteral("LayoutItem"), Qt::FindDirectChildrenOnly) : nullptr;
}

// Hides caption and control together, so that the layout closes up the room of both. The caption
// is null for tab pages and items added without one.
void TLayoutItem::SetVisible(bool AVisible)
{
    if (FControl)
        FControl->setVisible(AVisible);
    if (FCaption)
        FCaption->setVisible(AVisible);
}

// isHidden() reflects the control's own state, so a control inside a window or group that is not
// on screen yet still counts as visible.
bool TLayoutItem::Visible() const { return FControl && !FControl->isHidden(); }

// Touches the caption only; the enabled state of the control is not changed here.
void TLayoutItem::SetEnabled(bool AEnabled)
{
    if (FCaption)
        FCaption->setEnabled(AEnabled);
}

TLayoutGroup::TLayoutGroup(QWidget* AParent, const QString& ACaption, TLayoutDirection ADirection, bool APanel)
    : QWidget(AParent), FDirection(ADirection), FCaption(ACaption)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // Tabs return early and leave the other layout pointers null. FContent is what later items get
    // as parent.
    if (ADirection == TLayoutDirection::Tabbed) {
        FTabs = new QTabWidget(this);
        FTabs->setDocumentMode(ACaption.isEmpty());
        FContent = FTabs;
        if (!ACaption.isEmpty() && !APanel) {
            auto* box = new QGroupBox(ACaption, this);
            auto* inner = new QVBoxLayout(box);
            FTabs->setParent(box);
            inner->addWidget(FTabs);
            outer->addWidget(box);
        } else {
            outer->addWidget(FTabs);
        }
        return;
    }
    // The widget that carries the layout: the group itself for a panel, otherwise a box inside it,
    // untitled when there is no caption.
    QWidget* host = this;
    if (!APanel && !ACaption.isEmpty()) {
        auto* box = new QGroupBox(ACaption, this);
        outer->addWidget(box);
        host = box;
    } else if (!APanel) {
        auto* frame = new QGroupBox(this);
        outer->addWidget(frame);
        host = frame;
    }
    FContent = host;
    if (ADirection == TLayoutDirection::Vertical) {
        FGrid = new QGridLayout();
        // Column 0 keeps the width of its captions, and the editors in column 1 take the rest.
        FGrid->setColumnStretch(1, 1);
        // A group taller than its fields (beside a taller one, on a tab page) keeps them at its top; one
        // holding a control that takes the free height still fills it.
        FGrid->setAlignment(Qt::AlignTop);
        // A widget holds only one layout and this one already has outer, so a panel nests its
        // layout there, while a box takes it directly.
        if (host == this)
            outer->addLayout(FGrid);
        else
            host->setLayout(FGrid);
        if (APanel)
            FGrid->setContentsMargins(0, 0, 0, 0);
    } else if (ADirection == TLayoutDirection::Flow) {
        // Created without a parent, because addLayout or setLayout below takes it over.
        FFlow = new TFlowLayout(nullptr);
        if (host == this)
            outer->addLayout(FFlow);
        else
            host->setLayout(FFlow);
        if (APanel)
            FFlow->setContentsMargins(0, 0, 0, 0);
    } else {
        FRow = new QHBoxLayout();
        if (host == this)
            outer->addLayout(FRow);
        else
            host->setLayout(FRow);
        if (APanel)
            FRow->setContentsMargins(0, 0, 0, 0);
        // The row owns the spacer once added; FRowGap keeps pointing at it, so it must stay in the
        // row.
        FRowGap = new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum);
        FRow->addItem(FRowGap);
        UpdateRowGap();
    }
}

// Must run after every insertion or stretch change in FRow, or the gap keeps competing with a
// stretching item for the width.
void TLayoutGroup::UpdateRowGap()
{
    const int gap = FRow->indexOf(FRowGap);
    bool stretching = false;
    // The gap is left out of the test, since its own stretch of 1 would pass for a stretching
    // item.
    for (int i = 0; i < FRow->count(); ++i)
        stretching = stretching || (i != gap && FRow->stretch(i) > 0);
    FRow->setStretch(gap, stretching ? 0 : 1);
}

TLayoutItem* TLayoutGroup::AddItem(QWidget* AControl, const QString& ACaption, TLayoutAlign AAlignHorz, Qt::Alignment AAlignVert)
{
    QLabel* caption = nullptr;
    if (!ACaption.isEmpty()) {
        caption = new QLabel(ACaption, FContent);
        caption->setBuddy(AControl);
    }
    Qt::Alignment horz;
    switch (AAlignHorz) {
    case TLayoutAlign::Left: horz = Qt::AlignLeft; break;
    case TLayoutAlign::Center: horz = Qt::AlignHCenter; break;
    case TLayoutAlign::Right: horz = Qt::AlignRight; break;
    // No horizontal flag lets the control fill its cell; any flag would hold it at its hinted
    // width.
    case TLayoutAlign::Client: horz = {}; break;
    }
    const Qt::Alignment vert = AAlignVert & Qt::AlignVertical_Mask;
    // The caption becomes the tab title, so the label is deleted and both alignments are ignored.
    if (FTabs) {
        AControl->setParent(FTabs);
        FTabs->addTab(AControl, ACaption);
        delete caption;
        return new TLayoutItem(this, AControl, nullptr);
    }
    AControl->setParent(FContent);
    if (FFlow) {
        FFlow->AddCell(caption, AControl, AAlignHorz, vert);
    } else if (FGrid) {
        // The next row below all used ones. A fresh grid already counts one row, so row 0 stays
        // empty.
        const int row = FGrid->rowCount();
        // Captions of one-line editors are centred on them; those of taller controls sit at their top.
        const bool tall = AControl->sizeHint().height() > 2 * LayoutCaptionHeight(caption);
        if (caption) {
            FGrid->addWidget(caption, row, 0, Qt::AlignLeft | (tall ? Qt::AlignTop : Qt::AlignVCenter));
            if (tall)
                caption->setContentsMargins(0, 4, 0, 0);
            // AlignTop is passed on as no vertical flag: with a flag the control would stay at its
            // hinted height and could not fill a row stretched by SetItemStretch.
            FGrid->addWidget(AControl, row, 1, horz | (vert == Qt::AlignTop ? Qt::Alignment() : vert));
        } else {
            // Without a caption the control spans both columns.
            FGrid->addWidget(AControl, row, 0, 1, 2, horz | (vert == Qt::AlignTop ? Qt::Alignment() : vert));
        }
    } else {
        // Right-aligned items gather at the right end of the row, the others stand before the free width.
        int at = AAlignHorz == TLayoutAlign::Right ? FRow->count() : FRow->indexOf(FRowGap);
        // at++ puts the control right behind its caption. In a row of A, gap, Z, a Left item goes
        // in at 1, before the gap, and a Right item at 3, after Z.
        if (caption)
            FRow->insertWidget(at++, caption, 0, Qt::AlignVCenter);
        const int stretch = AAlignHorz == TLayoutAlign::Client ? 1 : 0;
        FRow->insertWidget(at, AControl, stretch, vert == Qt::AlignTop ? Qt::Alignment() : vert);
        UpdateRowGap();
    }
    return new TLayoutItem(this, AControl, caption);
}

// On tabs the new group is a page: the tab carries its caption, so the group itself is built as a
// panel without one. Elsewhere it becomes an ordinary Client item that draws its own caption.
TLayoutGroup* TLayoutGroup::AddGroup(const QString& ACaption, TLayoutDirection ADirection, bool APanel)
{
    auto* group = new TLayoutGroup(FContent, FTabs ? QString() : ACaption, ADirection, APanel || FTabs);
    if (FTabs) {
        group->setContentsMargins(0, 6, 0, 0); // the page's first row clear of the tabs
        FTabs->addTab(group, ACaption);
        // Pages bypass AddItem, so the item is made here for Of to find.
        new TLayoutItem(this, group, nullptr);
        return group;
    }
    AddItem(group, QString(), TLayoutAlign::Client);
    return group;
}

// The effect depends on the arrangement: a grid stretches the height of the control's row, a
// horizontal row the width of the control, and a flow knows only on or off. Tabs ignore the call.
void TLayoutGroup::SetItemStretch(QWidget* AControl, int AStretch)
{
    if (FGrid) {
        // A control that is not in the grid gives -1 and is ignored.
        const int index = FGrid->indexOf(AControl);
        if (index >= 0) {
            int row, col, rowSpan, colSpan;
            FGrid->getItemPosition(index, &row, &col, &rowSpan, &colSpan);
            FGrid->setRowStretch(row, AStretch);
        }
    } else if (FRow) {
        FRow->setStretchFactor(AControl, AStretch);
        UpdateRowGap();
    } else if (FFlow) {
        FFlow->SetStretch(AControl, AStretch > 0);
    }
}
