/*
 * Shows records as a grid with grouping, sorting, a text filter, summaries and storable layouts.
 * Values live in typed per-column stores found by column id; Rebuild filters, sorts and groups the
 * records into FRows, the flat list of data, group and footer rows that the model serves to the
 * table and the delegate paints. Setters keep their value and mark the grid as pending; a queued
 * call, the last EndUpdate or a getter that needs current rows then rebuilds it. Summary texts are
 * computed on first use and kept until marked stale. Header drags, clicks and keys come back
 * through slots and eventFilter as changes of columns or groups.
 */
#include "platform/widgets/GridView.h"

#include "platform/widgets/DisplayFormat.h"
#include "platform/rtl/Format.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QCollator>
#include <QDataStream>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QIODevice>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>
#include <limits>
#include <map>

// ---------------------------------------------------------------------------------------------------
// Model, delegate, footer

class TGridDisplayModel : public QAbstractTableModel {
public:
    explicit TGridDisplayModel(TGridTableView* AView) : QAbstractTableModel(AView), FView(AView) {}

    // The new column list is swapped in between the begin and end of a model reset, so the table
    // drops its current index and selection; Rebuild saves both beforehand and puts them back
    // afterwards.
    void Reset(std::vector<TGridColumn*> AShown)
    {
        beginResetModel();
        FShown = std::move(AShown);
        endResetModel();
    }
    // Announces changed contents without a reset, so the selection and the scroll position stay.
    // With no rows or no columns there is no valid index to announce, hence the check.
    void Refresh()
    {
        if (rowCount() > 0 && columnCount() > 0)
            emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
        emit headerDataChanged(Qt::Horizontal, 0, std::max(0, columnCount() - 1));
    }
    // Sections are positions in FShown, not in the view's full column list. Anything outside gives
    // nullptr, so the -1 that logicalIndexAt returns beside the last header can be passed in
    // directly.
    TGridColumn* ColumnAt(int ASection) const
    {
        return ASection >= 0 && ASection < static_cast<int>(FShown.size()) ? FShown[static_cast<size_t>(ASection)] : nullptr;
    }
    const std::vector<TGridColumn*>& Shown() const { return FShown; }

    int rowCount(const QModelIndex& AParent = QModelIndex()) const override
    {
        // The model is a flat table: an index inside it has no children, so a valid parent has no
        // rows. Groups are ordinary rows told apart by their Kind.
        return AParent.isValid() ? 0 : static_cast<int>(FView->FRows.size());
    }
    int columnCount(const QModelIndex& AParent = QModelIndex()) const override
    {
        return AParent.isValid() ? 0 : static_cast<int>(FShown.size());
    }
    QVariant data(const QModelIndex& AIndex, int ARole) const override
    {
        // FRows is replaced before the model is reset, so an index may briefly point past its end;
        // such an index gets an empty answer.
        if (!AIndex.isValid() || AIndex.row() >= static_cast<int>(FView->FRows.size()))
            return {};
        const TGridDisplayRow& row = FView->FRows[static_cast<size_t>(AIndex.row())];
        TGridColumn* column = ColumnAt(AIndex.column());
        if (!column)
            return {};
        switch (row.Kind) {
        // A Boolean cell gives no text: its state goes out under CheckStateRole and the delegate
        // draws the box. A Boolean cell without a value shows as unchecked, because HasValue is
        // asked before the stored number is read.
        case TGridRowKind::Data:
            if (ARole == Qt::DisplayRole || ARole == Qt::ToolTipRole)
                return column->ValueType() == TGridValueType::Boolean ? QVariant() : QVariant(FView->DisplayText(row.Record, column));
            if (ARole == Qt::EditRole)
                return FView->Value(row.Record, column);
            if (ARole == Qt::CheckStateRole && column->ValueType() == TGridValueType::Boolean) {
                const TGridTableView::TCells* cells = FView->CellsOf(column);
                return FView->HasValue(cells, row.Record) && cells->Ints[static_cast<size_t>(row.Record)] ? Qt::Checked : Qt::Unchecked;
            }
            if (ARole == Qt::TextAlignmentRole)
                return static_cast<int>(column->Alignment());
            break;
        case TGridRowKind::Group:
            // Only the first cell of a group row carries the text, as Rebuild spans that cell over
            // the whole row when more than one column is shown.
            if (ARole == Qt::DisplayRole && AIndex.column() == 0)
                return FView->GroupRowText(AIndex.row());
            if (ARole == Qt::FontRole) {
                QFont f = FView->font();
                f.setBold(true);
                return f;
            }
            if (ARole == Qt::BackgroundRole)
                return FView->palette().alternateBase();
            break;
        case TGridRowKind::GroupFooter:
            if (ARole == Qt::DisplayRole)
                return FView->GroupSummaryText(AIndex.row(), column);
            if (ARole == Qt::TextAlignmentRole)
                return static_cast<int>(column->FooterAlignment());
            if (ARole == Qt::BackgroundRole)
                return FView->palette().button();
            break;
        }
        return {};
    }
    QVariant headerData(int ASection, Qt::Orientation AOrientation, int ARole) const override
    {
        if (AOrientation != Qt::Horizontal)
            return ARole == Qt::DisplayRole ? QVariant(QString()) : QVariant();
        TGridColumn* column = ColumnAt(ASection);
        if (!column)
            return {};
        switch (ARole) {
        case Qt::DisplayRole: return column->Caption();
        case Qt::DecorationRole: return column->HeaderIcon().isNull() ? QVariant() : QVariant(column->HeaderIcon());
        case Qt::ToolTipRole: return column->HeaderHint().isEmpty() ? QVariant() : QVariant(column->HeaderHint());
        case Qt::TextAlignmentRole: return static_cast<int>(column->HeaderAlignment());
        default: return {};
        }
    }
    Qt::ItemFlags flags(const QModelIndex& AIndex) const override
    {
        if (!AIndex.isValid() || AIndex.row() >= static_cast<int>(FView->FRows.size()))
            return Qt::NoItemFlags;
        // Group and group footer rows can be focused and selected, which the expand keys and the
        // focus handling rely on, but only data rows can become editable.
        Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        const TGridDisplayRow& row = FView->FRows[static_cast<size_t>(AIndex.row())];
        if (row.Kind == TGridRowKind::Data && FView->Editing())
            f |= Qt::ItemIsEditable;
        return f;
    }
    // Turns what an editor delivers into a value of the column's type. Returning false leaves the
    // stored value as it was: that happens for rows other than data rows, outside editing mode and
    // for text that is not a number in a numeric column. An empty text in a numeric column clears
    // the cell.
    bool setData(const QModelIndex& AIndex, const QVariant& AValue, int ARole) override
    {
        if (!AIndex.isValid() || ARole != Qt::EditRole || !FView->Editing() || AIndex.row() >= static_cast<int>(FView->FRows.size()))
            return false;
        const TGridDisplayRow& row = FView->FRows[static_cast<size_t>(AIndex.row())];
        TGridColumn* column = ColumnAt(AIndex.column());
        if (row.Kind != TGridRowKind::Data || !column)
            return false;
        QVariant value = AValue;
        if (AValue.typeId() == QMetaType::QString) {
            QString text = AValue.toString().trimmed();
            // The order matters: grouping marks go first, then the comma becomes the decimal
            // point. With a point as thousand separator, 1.234,50 becomes 1234,50 and then
            // 1234.50; replacing the comma first would make both marks alike.
            text.remove(DefaultFormatSettings().ThousandSeparator).remove(QChar(0x00A0)).remove(QLatin1Char(' ')).replace(QLatin1Char(','), QLatin1Char('.'));
            bool ok = true;
            switch (column->ValueType()) {
            case TGridValueType::Integer: value = text.isEmpty() ? QVariant() : QVariant(text.toLongLong(&ok)); break;
            case TGridValueType::Float: value = text.isEmpty() ? QVariant() : QVariant(text.toDouble(&ok)); break;
            case TGridValueType::Currency: {
                Currency c;
                ok = text.isEmpty() || Currency::TryFromString(text, c);
                value = text.isEmpty() ? QVariant() : QVariant::fromValue(c);
                break;
            }
            // Other column types take the value exactly as the editor gave it, with the spaces the
            // number parsing would have removed.
            default: break;
            }
            if (!ok)
                return false;
        }
        // No dataChanged is sent for the single cell. SetValue marks the grid as changed, and the
        // rebuild that follows may move the row under a new sort position, group or filter result.
        FView->SetValue(row.Record, column, value);
        return true;
    }

private:
    TGridTableView* FView;
    std::vector<TGridColumn*> FShown;
};

// Paints three kinds of cells: Boolean cells as a centred box, cells containing the find text with
// the fragment marked, and the rest through the base class. Rows and columns are looked up again
// from FRows and the model, since the index alone does not tell the row kind.
class TGridItemDelegate : public QStyledItemDelegate {
public:
    TGridItemDelegate(TGridTableView* AView, TGridDisplayModel* AModel) : QStyledItemDelegate(AView), FView(AView), FModel(AModel) {}

    void paint(QPainter* APainter, const QStyleOptionViewItem& AOption, const QModelIndex& AIndex) const override
    {
        QStyleOptionViewItem opt = AOption;
        initStyleOption(&opt, AIndex);
        if (AIndex.row() >= static_cast<int>(FView->FRows.size()))
            return;
        const TGridDisplayRow& row = FView->FRows[static_cast<size_t>(AIndex.row())];
        TGridColumn* column = FModel->ColumnAt(AIndex.column());
        QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
        if (row.Kind == TGridRowKind::Data && column && column->ValueType() == TGridValueType::Boolean) {
            // A centred check mark instead of the item's own left-aligned box.
            const bool checked = opt.checkState == Qt::Checked;
            // Without the check indicator and the text, the style draws just the item's
            // background, selection and focus; the box is then drawn separately in the middle of
            // the cell.
            opt.features &= ~QStyleOptionViewItem::HasCheckIndicator;
            opt.text.clear();
            style->drawControl(QStyle::CE_ItemViewItem, &opt, APainter, opt.widget);
            QStyleOptionButton box;
            // The view's colours, so that the box follows the appearance (a light box on a dark list otherwise).
            box.palette = opt.palette;
            box.direction = opt.direction;
            box.fontMetrics = opt.fontMetrics;
            // Enabled and active states are carried over so that the box looks like the rest of
            // the row; the On or Off flag decides whether the mark appears.
            box.state = (opt.state & (QStyle::State_Enabled | QStyle::State_Active)) | (checked ? QStyle::State_On : QStyle::State_Off);
            const QSize sz(style->pixelMetric(QStyle::PM_IndicatorWidth), style->pixelMetric(QStyle::PM_IndicatorHeight));
            box.rect = QRect(opt.rect.center() - QPoint(sz.width() / 2, sz.height() / 2), sz);
            style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, APainter, opt.widget);
            return;
        }
        const QString find = FView->FindText();
        // The position is sought in the whole text before any shortening. Group rows, footer rows
        // and columns that are not searchable get -1 and take the ordinary path below.
        const int at = row.Kind == TGridRowKind::Data && column && column->Searchable() && !find.isEmpty()
            ? opt.text.indexOf(find, 0, Qt::CaseInsensitive) : -1;
        if (at < 0) {
            QStyledItemDelegate::paint(APainter, opt, AIndex);
            return;
        }
        // Highlight the matched fragment: background first, the text drawn over it.
        const QString text = opt.text;
        opt.text.clear();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, APainter, opt.widget);
        // The three pixels on each side keep the hand-drawn text off the cell's edges, and the
        // width left is what the text is shortened to.
        const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, opt.widget).adjusted(3, 0, -3, 0);
        const QFontMetrics fm(opt.font);
        const QString shown = fm.elidedText(text, Qt::ElideRight, textRect.width());
        const int width = fm.horizontalAdvance(shown);
        int x = textRect.left();
        // The alignment is worked out by hand because the marked fragment needs the exact x of the
        // text. In a 100 pixel field a 40 pixel text that is centred starts 30 pixels in.
        if (opt.displayAlignment & Qt::AlignRight)
            x = textRect.right() - width;
        else if (opt.displayAlignment & Qt::AlignHCenter)
            x = textRect.left() + (textRect.width() - width) / 2;
        // A fragment wholly behind the cut is not marked: found at 8 in a text shortened to 6
        // characters, it is skipped. One that is partly cut is marked up to the end of the shown
        // text, through the min below.
        if (at < shown.size()) {
            // Both ends are measured as widths of prefixes. For "an" in "Jan Nowak" the position
            // is 1, so the mark runs from the end of "J" to the end of "Jan".
            const int x0 = x + fm.horizontalAdvance(shown.left(at));
            const int x1 = x + fm.horizontalAdvance(shown.left(std::min<int>(static_cast<int>(shown.size()), at + static_cast<int>(find.size()))));
            APainter->fillRect(QRect(x0, textRect.top() + 2, x1 - x0, textRect.height() - 4), QColor(0xFF, 0xD8, 0x4D));
        }
        APainter->setPen(opt.state & QStyle::State_Selected && !(at >= 0) ? opt.palette.highlightedText().color()
                                                                          : opt.palette.text().color());
        APainter->setFont(opt.font);
        APainter->drawText(QRect(x, textRect.top(), width, textRect.height()), Qt::AlignVCenter | Qt::AlignLeft, shown);
    }

private:
    TGridTableView* FView;
    TGridDisplayModel* FModel;
};

namespace {

// The table inside the view. It adds what has to be done from within a QTableView subclass: cursor
// moves by rows, the text of an empty grid and a way to ask for the protected editing state.
class TGridTable : public QTableView {
public:
    explicit TGridTable(TGridTableView* AView) : QTableView(AView), FView(AView) {}
    // state() is protected in QAbstractItemView, so the view can ask only through this class;
    // IsEditingCell casts FTable to it, which holds because the constructor creates exactly this
    // type.
    bool EditingCell() const { return state() == QAbstractItemView::EditingState; }

protected:
    // A list of rows is walked by rows: Home and End go to its first and last row, as Ctrl+Home and Ctrl+End
    // do, not to the ends of a row nobody sees apart.
    QModelIndex moveCursor(CursorAction ACursor, Qt::KeyboardModifiers AModifiers) override
    {
        if (selectionBehavior() == QAbstractItemView::SelectRows && (ACursor == MoveHome || ACursor == MoveEnd))
            AModifiers |= Qt::ControlModifier;
        return QTableView::moveCursor(ACursor, AModifiers);
    }

    void paintEvent(QPaintEvent* AEvent) override
    {
        QTableView::paintEvent(AEvent);
        // The text goes over the normal painting, on the viewport. Zero rows means that no record
        // is left, so it also appears when the find text matches nothing, not just when there are
        // no records.
        if (model()->rowCount() == 0 && !FView->EmptyText().isEmpty()) {
            QPainter p(viewport());
            p.setPen(palette().color(QPalette::Disabled, QPalette::Text));
            p.drawText(viewport()->rect().adjusted(0, 8, 0, 0), Qt::AlignHCenter | Qt::AlignTop, FView->EmptyText());
        }
    }

private:
    TGridTableView* FView;
};

// One text shared by the grids of the program, handed out by reference so that SetGroupByBoxHint
// can replace it. A grid already on screen shows the new text when UpdateGroupBox next runs.
QString& GridGroupByBoxHintText()
{
    static QString text = QStringLiteral("Drag a column header here to group by that column");
    return text;
}

// Created on first use and kept, so that a sort does not build a collator each time. It compares
// by Polish rules without regard to case, and numeric mode orders runs of digits by value: "poz.
// 9" comes before "poz. 10".
QCollator& GridCollator()
{
    static QCollator collator = [] {
        QCollator c(QLocale(QLocale::Polish, QLocale::Poland));
        c.setCaseSensitivity(Qt::CaseInsensitive);
        c.setNumericMode(true);
        return c;
    }();
    return collator;
}

// Amounts and whole numbers are converted without a detour through double, so they stay exact.
// Everything else, texts included, is read as a double first; a text that is no number gives 0.
Currency GridToCurrency(const QVariant& AValue)
{
    if (AValue.canConvert<Currency>() && AValue.typeId() == QMetaType::fromType<Currency>().id())
        return AValue.value<Currency>();
    if (AValue.typeId() == QMetaType::Int || AValue.typeId() == QMetaType::LongLong)
        return Currency::FromInt(AValue.toLongLong());
    return Currency::FromDouble(AValue.toDouble());
}

// An amount is taken out of the variant by its own type and converted by Currency itself; other
// values use the conversion of QVariant, which yields 0 for a text that is not a number.
double GridToDouble(const QVariant& AValue)
{
    if (AValue.typeId() == QMetaType::fromType<Currency>().id())
        return AValue.value<Currency>().ToDouble();
    return AValue.toDouble();
}

} // namespace

// The strip of column sums under the table. It holds no data: texts come from FooterTextOf and
// positions from the table's header, so it has to be repainted whenever the header scrolls or a
// section changes its size.
class TGridFooterPanel : public QWidget {
public:
    explicit TGridFooterPanel(TGridTableView* AView) : QWidget(AView), FView(AView)
    {
        setAutoFillBackground(true);
        setBackgroundRole(QPalette::Button);
    }
    // A column with several summaries shows them one below the other, joined by line breaks, and
    // the tallest column sets the height. One line break means 2 lines, so the height is twice the
    // font height plus 8.
    void UpdateHeight()
    {
        int lines = 1;
        for (TGridColumn* c : FView->FModel->Shown())
            lines = std::max<int>(lines, static_cast<int>(FView->FooterTextOf(c).count(QLatin1Char('\n'))) + 1);
        setFixedHeight(fontMetrics().height() * lines + 8);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setPen(palette().color(QPalette::Mid));
        p.drawLine(0, 0, width(), 0);
        p.setPen(palette().color(QPalette::ButtonText));
        QHeaderView* header = FView->Header();
        // The table's cells begin to the right of its frame and row indicator. Mapping the
        // viewport's left edge into the footer gives that shift, so that each sum stands under its
        // own column.
        const int offset = FView->Table()->viewport()->mapTo(FView, QPoint(0, 0)).x() - pos().x();
        const auto& shown = FView->FModel->Shown();
        for (int i = 0; i < static_cast<int>(shown.size()); ++i) {
            if (header->isSectionHidden(i))
                continue;
            const QString text = FView->FooterTextOf(shown[static_cast<size_t>(i)]);
            if (text.isEmpty())
                continue;
            // sectionViewportPosition already includes the horizontal scroll, and the 3 pixels cut
            // off at both sides keep neighbouring sums apart.
            const QRect r(offset + header->sectionViewportPosition(i) + 3, 4, header->sectionSize(i) - 6, height() - 8);
            p.drawText(r, static_cast<int>(shown[static_cast<size_t>(i)]->FooterAlignment()), text);
        }
    }

private:
    TGridTableView* FView;
};

// ---------------------------------------------------------------------------------------------------
// Column

TGridColumn::TGridColumn(TGridTableView* AView, int AId) : QObject(AView), FView(AView), FId(AId) {}

// The position is searched for, not stored, so it stays right after columns are moved. For a
// column that is not in the list, the result is the number of columns.
int TGridColumn::Index() const
{
    const auto& cols = FView->Columns();
    return static_cast<int>(std::find(cols.begin(), cols.end(), this) - cols.begin());
}

// The column does not know its own place; the view moves it and limits the index to the valid
// range.
void TGridColumn::SetIndex(int AIndex) { FView->MoveColumn(this, AIndex); }
void TGridColumn::SetCaption(const QString& ACaption) { FCaption = ACaption; FView->Changed(); }
void TGridColumn::SetValueType(TGridValueType AType)
{
    // The new type has to be set first: ColumnTypeChanged compares the store's type with
    // ValueType() and converts the stored values when they differ.
    FValueType = AType;
    FView->ColumnTypeChanged(this);
    FView->Changed();
}
void TGridColumn::SetEditorKind(TGridEditorKind AKind) { FEditorKind = AKind; FView->Changed(); }
void TGridColumn::SetDisplayFormat(const QString& AFormat) { FDisplayFormat = AFormat; FView->Changed(); }
void TGridColumn::SetVisible(bool AVisible) { FVisible = AVisible; FView->Changed(); }
void TGridColumn::SetSearchable(bool AValue) { FSearchable = AValue; FView->Changed(); }
void TGridColumn::SetAlignment(Qt::Alignment AAlignment) { FAlignment = AAlignment; FView->Changed(); }
void TGridColumn::SetHeaderAlignment(Qt::Alignment AAlignment) { FHeaderAlignment = AAlignment; FView->Changed(); }
void TGridColumn::SetFooterAlignment(Qt::Alignment AAlignment) { FFooterAlignment = AAlignment; FView->Changed(); }
void TGridColumn::SetGroupIndex(int AIndex) { FGroupIndex = AIndex; FView->Changed(); }
void TGridColumn::SetSortOrder(TGridSortOrder AOrder) { FSortOrder = AOrder; FView->Changed(); }
void TGridColumn::SetHeaderIcon(const QIcon& AIcon) { FHeaderIcon = AIcon; FView->Changed(); }
void TGridColumn::SetHeaderHint(const QString& AHint) { FHeaderHint = AHint; FView->Changed(); }
void TGridColumn::SetOnGetDisplayText(TGetDisplayText AHandler) { FOnGetDisplayText = std::move(AHandler); FView->Changed(); }

void TGridColumn::SetWidth(int AWidth)
{
    // Eight pixels is the least width kept, so that a column can still be grabbed. Only the header
    // is laid out again; a width has no influence on rows, so no rebuild is marked.
    FWidth = std::max(AWidth, 8);
    FView->SyncHeader();
}

// ---------------------------------------------------------------------------------------------------
// Summary collection and layout

TGridSummaryItem& TGridSummaryCollection::Add(const TGridSummaryItem& AItem)
{
    // The returned reference points into the collection, so it should not be kept across a later
    // Add or Delete, which may move the items.
    FItems.push_back(AItem);
    FView->Changed();
    return FItems.back();
}

void TGridSummaryCollection::Delete(int AIndex)
{
    // The index has to be between 0 and Count() - 1; it is not checked here.
    FItems.erase(FItems.begin() + AIndex);
    FView->Changed();
}

TGridSummaryItem& TGridSummaryCollection::Item(int AIndex)
{
    // The caller may change the item through the returned reference and nothing reports that, so
    // the sums are marked stale in advance and computed again when next shown. Unlike Delete, an
    // index out of range throws here.
    FView->SummariesChanged();
    return FItems.at(static_cast<size_t>(AIndex));
}

// Finds the first summary of the column, or -1. As the method is const, Item here is the const
// overload, so merely asking does not make the sums stale.
int TGridSummaryCollection::IndexOfColumn(const TGridColumn* AColumn) const
{
    for (int i = 0; i < Count(); ++i)
        if (Item(i).Column == AColumn)
            return i;
    return -1;
}

// Writes a format number, the column count and then six fields per column. FromBytes must read the
// same fields in the same order and widths, so any change here needs a new format number there.
QByteArray TGridLayout::ToBytes() const
{
    QByteArray bytes;
    QDataStream s(&bytes, QIODevice::WriteOnly);
    // The header takes 8 bytes and each column 21, five 32-bit numbers and one byte for the
    // visible flag; three columns make 71 bytes.
    s << quint32(1) << quint32(Columns.size());
    for (const TColumn& c : Columns)
        s << qint32(c.Id) << qint32(c.Index) << qint32(c.Width) << c.Visible << qint32(c.GroupIndex) << qint32(c.SortOrder);
    return bytes;
}

// Reads all or nothing: another format number, an implausible count or data that ends early gives
// a layout with no columns, and RestoreLayout with such a layout leaves the columns as they are.
TGridLayout TGridLayout::FromBytes(const QByteArray& ABytes)
{
    TGridLayout layout;
    QDataStream s(ABytes);
    quint32 version = 0, count = 0;
    s >> version >> count;
    // For empty input the number reads as 0 and is refused here. The limit on the count stops
    // damaged data from asking for a huge number of columns.
    if (version != 1 || count > 10000)
        return layout;
    for (quint32 i = 0; i < count && s.status() == QDataStream::Ok; ++i) {
        qint32 id, index, width, group, sort;
        bool visible;
        s >> id >> index >> width >> visible >> group >> sort;
        layout.Columns.push_back({id, index, width, visible, group, sort});
    }
    // The last column read from shortened data is incomplete, so the columns read before it are
    // dropped as well.
    if (s.status() != QDataStream::Ok)
        layout.Columns.clear();
    return layout;
}

// ---------------------------------------------------------------------------------------------------
// View

TGridTableView::TGridTableView(QWidget* AParent)
    : QWidget(AParent), FFooterSummary(this), FGroupSummary(this)
{
    // The view is a column of three parts: the group-by box, the table, which takes the spare
    // height, and the footer. The first and last start hidden.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    FGroupBox = new QWidget(this);
    FGroupBox->setObjectName(QStringLiteral("GroupByBox"));
    FGroupBox->setAutoFillBackground(true);
    FGroupBox->setBackgroundRole(QPalette::Mid);
    FGroupBoxLayout = new QHBoxLayout(FGroupBox);
    FGroupBoxLayout->setContentsMargins(6, 4, 6, 4);
    FGroupBox->setVisible(false);
    layout->addWidget(FGroupBox);

    FTable = new TGridTable(this);
    FModel = new TGridDisplayModel(this);
    FTable->setModel(FModel);
    // Tab moves on to the next control of the window, not from cell to cell.
    FTable->setTabKeyNavigation(false);
    FTable->setItemDelegate(new TGridItemDelegate(this, FModel));
    FTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    FTable->setSelectionMode(QAbstractItemView::SingleSelection);
    FTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FTable->setWordWrap(false);
    // Rows have one fixed height, the font height plus 8 pixels, until SetCellAutoHeight lets them
    // follow their contents.
    FTable->verticalHeader()->setDefaultSectionSize(FTable->fontMetrics().height() + 8);
    FTable->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    FTable->horizontalHeader()->setSectionsMovable(true);
    FTable->horizontalHeader()->setHighlightSections(false);
    FTable->horizontalHeader()->setSortIndicatorShown(false);
    FTable->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    FTable->horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(FTable, 1);

    FFooter = new TGridFooterPanel(this);
    FFooter->setVisible(false);
    layout->addWidget(FFooter);
    UpdateGroupBox();

    // The table's own sorting is not switched on. A click on a header only reaches
    // OnSectionClicked, which changes the sort order of the columns and lets Rebuild reorder the
    // rows.
    QHeaderView* header = FTable->horizontalHeader();
    connect(header, &QHeaderView::sectionMoved, this, &TGridTableView::OnSectionMoved);
    connect(header, &QHeaderView::sectionResized, this, &TGridTableView::OnSectionResized);
    connect(header, &QHeaderView::sectionClicked, this, &TGridTableView::OnSectionClicked);
    connect(header, &QHeaderView::customContextMenuRequested, this, [this](const QPoint& APos) {
        // The position is in the header's viewport. Beside the last section there is no column,
        // and the handler is not called.
        TGridColumn* column = FModel->ColumnAt(Header()->logicalIndexAt(APos));
        if (column && OnHeaderContextMenu)
            OnHeaderContextMenu(this, column, Header()->viewport()->mapToGlobal(APos));
    });
    connect(FTable->horizontalScrollBar(), &QScrollBar::valueChanged, FFooter, qOverload<>(&QWidget::update));
    // setModel gives the table a new selection model, so this connection has to come after it, and
    // it would be lost if another model were set.
    connect(FTable->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { OnCurrentChanged(); });
    // Three watched objects share eventFilter: the header for drops onto the group-by box, the
    // table for keys and font changes, its viewport for resizing and double clicks.
    header->viewport()->installEventFilter(this);
    FTable->installEventFilter(this);
    FTable->viewport()->installEventFilter(this);
}

TGridTableView::~TGridTableView()
{
    emit AboutToBeDestroyed(this);
    // The focused-record reaction belongs to the window, which is going away.
    OnFocusedRecordChanged = nullptr;
    // With this set, Changed schedules nothing, EnsureBuilt does not rebuild and OnCurrentChanged
    // reports nothing, whatever signals arrive while the child widgets are being destroyed.
    FRebuilding = true;
}

QHeaderView* TGridTableView::Header() const { return FTable->horizontalHeader(); }
bool TGridTableView::IsEditingCell() const { return static_cast<TGridTable*>(FTable)->EditingCell(); }
QWidget* TGridTableView::FooterPanel() const { return FFooter; }

// The view owns the column as its QObject parent. The id counts up and is not given out again, so
// it can index the value stores and the summary texts and identify the column in a stored layout.
TGridColumn* TGridTableView::CreateColumn()
{
    auto* column = new TGridColumn(this, FNextColumnId++);
    FColumns.push_back(column);
    Changed();
    emit ColumnsChanged();
    return column;
}

// Removes everything that refers to the column before the object itself is deleted: its place in
// the list, its values and its summaries.
void TGridTableView::DeleteColumn(TGridColumn* AColumn)
{
    auto it = std::find(FColumns.begin(), FColumns.end(), AColumn);
    if (it == FColumns.end())
        return;
    FColumns.erase(it);
    // The store is emptied, not erased: stores are found by column id, and erasing one would shift
    // the values of every later column.
    if (static_cast<size_t>(AColumn->Id()) < FCells.size())
        FCells[static_cast<size_t>(AColumn->Id())] = TCells();
    // Going backwards keeps the indexes still to come valid after an erase. The items are erased
    // directly, as the single Changed below is enough for them together.
    for (TGridSummaryCollection* coll : {&FFooterSummary, &FGroupSummary})
        for (int i = coll->Count() - 1; i >= 0; --i)
            if (coll->Item(i).Column == AColumn)
                coll->FItems.erase(coll->FItems.begin() + i);
    delete AColumn;
    Changed();
    emit ColumnsChanged();
}

TGridColumn* TGridTableView::Column(int AIndex) const
{
    return AIndex >= 0 && AIndex < ColumnCount() ? FColumns[static_cast<size_t>(AIndex)] : nullptr;
}

TGridColumn* TGridTableView::ColumnById(int AId) const
{
    for (TGridColumn* c : FColumns)
        if (c->Id() == AId)
            return c;
    return nullptr;
}

// The index is the place the column has afterwards. With A B C D, moving A to 2 first leaves B C D
// and then gives B C A D. A value outside the range puts the column at the nearest end.
void TGridTableView::MoveColumn(TGridColumn* AColumn, int AIndex)
{
    auto it = std::find(FColumns.begin(), FColumns.end(), AColumn);
    if (it == FColumns.end())
        return;
    FColumns.erase(it);
    AIndex = std::clamp(AIndex, 0, ColumnCount());
    FColumns.insert(FColumns.begin() + AIndex, AColumn);
    Changed();
}

// A column used for grouping is left out even when visible, because its values stand in the group
// rows instead.
std::vector<TGridColumn*> TGridTableView::ShownColumns() const
{
    std::vector<TGridColumn*> shown;
    for (TGridColumn* c : FColumns)
        if (c->Visible() && c->GroupIndex() < 0)
            shown.push_back(c);
    return shown;
}

// Only the array that belongs to Type is sized, so Type must be set before. Set tells which
// records have a value; added records start without one and a smaller count drops the values at
// the end.
void TGridTableView::TCells::Resize(size_t ACount)
{
    Set.resize(ACount, 0);
    switch (Type) {
    case TGridValueType::Integer:
    case TGridValueType::Currency:
    case TGridValueType::Boolean: Ints.resize(ACount, 0); break;
    case TGridValueType::Float: Reals.resize(ACount, 0); break;
    case TGridValueType::String: Texts.resize(ACount); break;
    case TGridValueType::DateTime: Times.resize(ACount); break;
    }
}

void TGridTableView::SetRecordCount(int ACount)
{
    // A negative count is taken as 0. Columns that never received a value have an empty Set and
    // are skipped. After a count of 0 a column counts as unfilled again, and the next SetValue
    // allocates its store anew.
    FRecordCount = std::max(ACount, 0);
    for (TCells& cells : FCells)
        if (!cells.Set.empty())
            cells.Resize(static_cast<size_t>(FRecordCount));
    Changed();
}

// Gives nullptr for a column that has no store yet, which is how such a column is told from one
// whose cells were filled and then cleared.
const TGridTableView::TCells* TGridTableView::CellsOf(const TGridColumn* AColumn) const
{
    const auto id = static_cast<size_t>(AColumn->Id());
    return id < FCells.size() && !FCells[id].Set.empty() ? &FCells[id] : nullptr;
}

// Boxes one stored value without looking at Set, so the caller has to know that the record has a
// value; a cleared cell would give whatever its slot still holds. Amounts are kept in Ints in
// their raw form.
QVariant TGridTableView::CellValue(const TCells& ACells, int ARecord) const
{
    const auto r = static_cast<size_t>(ARecord);
    switch (ACells.Type) {
    case TGridValueType::String: return ACells.Texts[r];
    case TGridValueType::Integer: return static_cast<qlonglong>(ACells.Ints[r]);
    case TGridValueType::Float: return ACells.Reals[r];
    case TGridValueType::Currency: return QVariant::fromValue(Currency::FromRaw(ACells.Ints[r]));
    case TGridValueType::DateTime: return ACells.Times[r];
    case TGridValueType::Boolean: return ACells.Ints[r] != 0;
    }
    return {};
}

// Writes one value, converted to the type of the store. The store must already be sized for the
// record, which SetValue and ColumnTypeChanged see to.
void TGridTableView::StoreCell(TCells& ACells, int ARecord, const QVariant& AValue)
{
    const auto r = static_cast<size_t>(ARecord);
    if (AValue.isNull() || !AValue.isValid()) {
        // Clearing means resetting the mark. A text is released as well to free its memory, while
        // other types leave the old number behind the mark, so readers must ask Set first.
        ACells.Set[r] = 0;
        if (ACells.Type == TGridValueType::String)
            ACells.Texts[r] = QString();
        return;
    }
    ACells.Set[r] = 1;
    switch (ACells.Type) {
    case TGridValueType::Currency: ACells.Ints[r] = GridToCurrency(AValue).Raw(); break;
    case TGridValueType::Integer: ACells.Ints[r] = AValue.toLongLong(); break;
    case TGridValueType::Float: ACells.Reals[r] = GridToDouble(AValue); break;
    case TGridValueType::Boolean: ACells.Ints[r] = AValue.toBool() ? 1 : 0; break;
    case TGridValueType::DateTime:
        // A plain date is stored as midnight of that day, which GridDateTimeText can later
        // recognise and show without a time.
        ACells.Times[r] = AValue.typeId() == QMetaType::QDate ? QDateTime(AValue.toDate(), QTime(0, 0)) : AValue.toDateTime();
        break;
    case TGridValueType::String: ACells.Texts[r] = AValue.toString(); break;
    }
}

void TGridTableView::ColumnTypeChanged(TGridColumn* AColumn)
{
    const auto id = static_cast<size_t>(AColumn->Id());
    // Nothing has to be converted when the column has no store or the type is the same; without a
    // store the type is taken when the first value arrives.
    if (id >= FCells.size() || FCells[id].Set.empty() || FCells[id].Type == AColumn->ValueType())
        return;
    // Values already stored are converted as if they were set again.
    TCells converted;
    converted.Type = AColumn->ValueType();
    converted.Resize(static_cast<size_t>(FRecordCount));
    // Only filled cells are converted, so empty ones stay empty. A whole number 5 becomes the text
    // "5" in a text column, while a text that is no number becomes 0 in a numeric one.
    for (int r = 0; r < FRecordCount; ++r)
        if (FCells[id].Set[static_cast<size_t>(r)])
            StoreCell(converted, r, CellValue(FCells[id], r));
    FCells[id] = std::move(converted);
}

QVariant TGridTableView::Value(int ARecord, const TGridColumn* AColumn) const
{
    if (!AColumn || ARecord < 0 || ARecord >= RecordCount())
        return {};
    const TCells* cells = CellsOf(AColumn);
    return HasValue(cells, ARecord) ? CellValue(*cells, ARecord) : QVariant();
}

// A missing column or a record out of range is ignored. Each call emits DataChanged, while the
// rebuild is put together for many calls, so a bulk load belongs between BeginUpdate and
// EndUpdate.
void TGridTableView::SetValue(int ARecord, const TGridColumn* AColumn, const QVariant& AValue)
{
    if (!AColumn || ARecord < 0 || ARecord >= RecordCount())
        return;
    const auto id = static_cast<size_t>(AColumn->Id());
    if (FCells.size() <= id)
        FCells.resize(id + 1);
    TCells& cells = FCells[id];
    // The first value of a column allocates the store for all records at once and takes over the
    // type the column has now; later type changes go through ColumnTypeChanged.
    if (cells.Set.empty()) {
        cells.Type = AColumn->ValueType();
        cells.Resize(static_cast<size_t>(FRecordCount));
    }
    StoreCell(cells, ARecord, AValue);
    Changed();
    emit DataChanged();
}

namespace {

QString GridDateTimeText(const QDateTime& AValue, const TGridColumn* AColumn)
{
    const QString fmt = AColumn->DisplayFormat();
    if (!fmt.isEmpty())
        return DisplayFormat::FormatDateTime(fmt, AValue);
    // Without a format, the editor kind decides: DateTime shows the time in every case, Date
    // never, and any other kind only when it is not midnight. So 28.12.2028 00:00 appears as a
    // date alone and 20:58 on that day with its time.
    const bool withTime = AColumn->EditorKind() == TGridEditorKind::DateTime
        || (AColumn->EditorKind() != TGridEditorKind::Date && AValue.time() != QTime(0, 0));
    return DisplayFormat::FormatDateTime(withTime ? QStringLiteral("dd.mm.yyyy hh:nn") : QStringLiteral("dd.mm.yyyy"), AValue);
}

QString GridIntegerText(std::int64_t AValue, const TGridColumn* AColumn)
{
    const QString fmt = AColumn->DisplayFormat();
    // Without a format the number is written exactly. A format works on a double, which holds
    // whole numbers exactly up to 2 to the power of 53.
    return fmt.isEmpty() ? QString::number(AValue) : DisplayFormat::FormatNumber(fmt, static_cast<double>(AValue));
}

QString GridCurrencyText(Currency AValue, const TGridColumn* AColumn)
{
    const QString fmt = AColumn->DisplayFormat();
    return DisplayFormat::FormatCurrency(fmt.isEmpty() ? QStringLiteral(",0.00") : fmt, AValue);
}

// Cells show a check mark instead; the word is needed where a value has to be written out, as in
// the group row of a Boolean column.
QString GridBooleanText(bool AValue) { return AValue ? QStringLiteral("Tak") : QStringLiteral("Nie"); }

} // namespace

// Formats a value that does not come from a cell, such as a group key or a sum, with the same
// helpers as StoredText, so that both look alike. An empty value gives an empty text.
QString TGridTableView::ValueText(const QVariant& AValue, const TGridColumn* AColumn) const
{
    if (AValue.isNull() || !AValue.isValid())
        return {};
    switch (AColumn->ValueType()) {
    case TGridValueType::String: return AValue.toString();
    case TGridValueType::Integer: return GridIntegerText(AValue.toLongLong(), AColumn);
    case TGridValueType::Float: return DisplayFormat::FormatNumber(AColumn->DisplayFormat(), GridToDouble(AValue));
    case TGridValueType::Currency: return GridCurrencyText(GridToCurrency(AValue), AColumn);
    case TGridValueType::Boolean: return GridBooleanText(AValue.toBool());
    case TGridValueType::DateTime: return GridDateTimeText(AValue.toDateTime(), AColumn);
    }
    return {};
}

// The handler runs after the normal formatting and may replace the text, also for an empty cell.
// Searching and width measuring use this method too, so they work on what the user sees.
QString TGridTableView::DisplayText(int ARecord, const TGridColumn* AColumn) const
{
    QString text = StoredText(ARecord, AColumn);
    if (AColumn && AColumn->FOnGetDisplayText)
        AColumn->FOnGetDisplayText(const_cast<TGridColumn*>(AColumn), ARecord, text);
    return text;
}

QString TGridTableView::StoredText(int ARecord, const TGridColumn* AColumn) const
{
    // Read from the typed store: no value is boxed on the way to its text.
    const TCells* cells = AColumn ? CellsOf(AColumn) : nullptr;
    if (!HasValue(cells, ARecord))
        return {};
    const auto r = static_cast<size_t>(ARecord);
    switch (cells->Type) {
    case TGridValueType::String: return cells->Texts[r];
    case TGridValueType::Integer: return GridIntegerText(cells->Ints[r], AColumn);
    case TGridValueType::Float: return DisplayFormat::FormatNumber(AColumn->DisplayFormat(), cells->Reals[r]);
    case TGridValueType::Currency: return GridCurrencyText(Currency::FromRaw(cells->Ints[r]), AColumn);
    case TGridValueType::Boolean: return GridBooleanText(cells->Ints[r] != 0);
    case TGridValueType::DateTime: return GridDateTimeText(cells->Times[r], AColumn);
    }
    return {};
}

void TGridTableView::BeginUpdate() { ++FUpdateCount; }

// Only the outermost call rebuilds, at once and only if something changed in between. A call
// without a matching BeginUpdate does nothing.
void TGridTableView::EndUpdate()
{
    if (FUpdateCount > 0 && --FUpdateCount == 0 && FPending)
        Rebuild();
}

void TGridTableView::BeginSummaryUpdate() { BeginUpdate(); }
void TGridTableView::EndSummaryUpdate()
{
    // Summary items may have been edited through references, which marks no change by itself. The
    // sums are therefore dropped here, even if EndUpdate finds nothing to rebuild.
    SummariesChanged();
    EndUpdate();
}

void TGridTableView::Changed()
{
    // Marked before the early return on purpose: inside an update EndUpdate looks at the mark, and
    // during a rebuild Rebuild checks it at its end. Many changes in a row thus share one queued
    // call.
    FPending = true;
    if (FUpdateCount > 0 || FRebuilding || FScheduled)
        return;
    FScheduled = true;
    QMetaObject::invokeMethod(this, [this] {
        // Cleared before building: Rebuild ends by calling the focus handler, and if that changes
        // the grid it must be able to queue another pass. Should a getter have built the rows in
        // the meantime, EnsureBuilt finds nothing to do.
        FScheduled = false;
        EnsureBuilt();
    }, Qt::QueuedConnection);
}

// Lets const getters work on current rows. Between BeginUpdate and EndUpdate, or within a rebuild,
// it does nothing, and the getters then answer from the rows built last.
void TGridTableView::EnsureBuilt() const
{
    if (FPending && FUpdateCount == 0 && !FRebuilding)
        const_cast<TGridTableView*>(this)->Rebuild();
}

int TGridTableView::DisplayRowCount() const
{
    EnsureBuilt();
    return static_cast<int>(FRows.size());
}

// The reference is good until the next rebuild, which clears FRows. A row outside the list throws.
const TGridDisplayRow& TGridTableView::DisplayRow(int ARow) const
{
    EnsureBuilt();
    return FRows.at(static_cast<size_t>(ARow));
}

void TGridTableView::SetGroupByBoxVisible(bool AVisible) { FGroupByBoxVisible = AVisible; UpdateGroupBox(); }

void TGridTableView::SetAllowColumnMoving(bool AValue)
{
    FAllowColumnMoving = AValue;
    Header()->setSectionsMovable(AValue);
}

void TGridTableView::SetFooterVisible(bool AVisible)
{
    FFooterVisible = AVisible;
    FFooter->setVisible(AVisible);
    UpdateFooter();
}

void TGridTableView::SetGroupFooterMode(TGridGroupFooterMode AMode)
{
    FGroupFooterMode = AMode;
    Changed();
}

void TGridTableView::SetMultiSelect(bool AValue)
{
    FMultiSelect = AValue;
    FTable->setSelectionMode(AValue ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

void TGridTableView::SetEditing(bool AValue)
{
    FEditing = AValue;
    FTable->setEditTriggers(AValue ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed
                                   : QAbstractItemView::NoEditTriggers);
}

void TGridTableView::SetColumnAutoWidth(bool AValue)
{
    FColumnAutoWidth = AValue;
    // The spare width goes to the stretch column (StretchColumns), not to whichever column is last.
    Header()->setStretchLastSection(false);
    SyncHeader();
}

void TGridTableView::SetColumnsFitted(bool AValue)
{
    // Fitted columns normally need no horizontal scroll bar, so it is switched off here;
    // FitColumns brings it back when the least widths do not fit into the view.
    FColumnsFitted = AValue;
    FTable->setHorizontalScrollBarPolicy(AValue ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    Header()->setStretchLastSection(false);
    SyncHeader();
}

// Chooses the column that takes the spare width: the one set, if it is shown; otherwise the widest
// text column, the first of equals; otherwise the last shown. Text columns of 80, 200 and 200
// pixels give the second. With nothing shown the result is nullptr.
TGridColumn* TGridTableView::StretchColumn() const
{
    const auto& shown = FModel->Shown();
    if (FStretchColumn && std::find(shown.begin(), shown.end(), FStretchColumn.data()) != shown.end())
        return FStretchColumn;
    TGridColumn* widest = nullptr;
    for (TGridColumn* c : shown)
        if (c->ValueType() == TGridValueType::String && (!widest || c->Width() > widest->Width()))
            widest = c;
    return widest ? widest : (shown.empty() ? nullptr : shown.back());
}

void TGridTableView::SetStretchColumn(TGridColumn* AColumn)
{
    FStretchColumn = AColumn;
    SyncHeader();
}

int TGridTableView::HeaderNeededWidth(const TGridColumn* AColumn) const
{
    const QHeaderView* header = Header();
    const QStyle* style = header->style();
    const int margin = style->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    // The caption with a margin on both sides and 2 spare pixels; an icon and a sort mark each add
    // their size and a margin. A caption of 60 with margins of 4 needs 70, and with a sort mark of
    // 12 it needs 86.
    int needed = header->fontMetrics().horizontalAdvance(AColumn->Caption()) + 2 * margin + 2;
    if (!AColumn->HeaderIcon().isNull())
        needed += style->pixelMetric(QStyle::PM_SmallIconSize, nullptr, header) + margin;
    if (AColumn->SortOrder() != TGridSortOrder::None)
        needed += style->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, header) + margin;
    return needed;
}

// Dates and numbers are never cut; texts count up to about thirty characters (a longer name is cut with
// "…" rather than pushing the other columns out of sight). ATexts false: dates and numbers only.
int TGridTableView::ValuesNeededWidth(const TGridColumn* AColumn, bool ATexts) const
{
    const QFontMetrics metrics = FTable->fontMetrics();
    const QStyle* style = FTable->style();
    // The item's text margins and the grid line.
    const int padding = 2 * (style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, FTable) + 1) + 1;
    if (AColumn->ValueType() == TGridValueType::Boolean)
        return style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, FTable) + padding;
    int widest = 0;
    // The sample date reserves room before any record is read, so a column of dates keeps one
    // width whether it is empty or full. Without a date editor or a format the time may or may not
    // show, so the records decide.
    if (AColumn->ValueType() == TGridValueType::DateTime
        && (AColumn->EditorKind() == TGridEditorKind::Date || AColumn->EditorKind() == TGridEditorKind::DateTime || !AColumn->DisplayFormat().isEmpty()))
        widest = metrics.horizontalAdvance(GridDateTimeText(QDateTime(QDate(2028, 12, 28), QTime(20, 58)), AColumn));
    const bool isText = AColumn->ValueType() == TGridValueType::String;
    if (ATexts || !isText) {
        // The limit applies to texts alone. With an average character of 7 pixels it is 210: a
        // text of 260 counts as 210, and the loop below then ends, as no later record can add
        // anything.
        const int cap = isText ? 30 * metrics.averageCharWidth() : std::numeric_limits<int>::max();
        // A sample of the records is enough: the widths are looked at again after every change of the data.
        // Lists repeat their texts (kinds, dates, names): each distinct one is measured once.
        const int count = std::min(FRecordCount, 200);
        QHash<QString, int> measured;
        for (int r = 0; r < count && widest < cap; ++r) {
            const QString text = DisplayText(r, AColumn);
            auto width = measured.constFind(text);
            if (width == measured.cend())
                width = measured.insert(text, metrics.horizontalAdvance(text));
            widest = std::max(widest, std::min(cap, *width));
        }
    }
    // Zero means that nothing was measured, and the callers' max then leaves the decision to the
    // caption.
    return widest > 0 ? widest + padding : 0;
}

int TGridTableView::NeededWidth(const TGridColumn* AColumn) const
{
    return AColumn ? std::max(HeaderNeededWidth(AColumn), ValuesNeededWidth(AColumn, true)) : 0;
}

// Widens one column so that the sections fill the view, and never narrows any. Sections of 100,
// 200 and 150 in a view of 600 leave 150, so a stretch column of 200 becomes 350. SyncHeader must
// have set the plain widths just before, or earlier stretching would be counted in.
void TGridTableView::StretchColumns()
{
    QHeaderView* header = Header();
    const auto& shown = FModel->Shown();
    const int available = FTable->viewport()->width();
    TGridColumn* stretch = StretchColumn();
    if (available <= 0 || !stretch)
        return;
    int used = 0;
    for (int i = 0; i < static_cast<int>(shown.size()); ++i)
        used += header->sectionSize(i);
    const int index = static_cast<int>(std::find(shown.begin(), shown.end(), stretch) - shown.begin());
    if (used < available)
        header->resizeSection(index, header->sectionSize(index) + available - used);
}

// Fitted columns share the view's width in proportion to their widths, none narrower than its caption,
// dates and numbers; the grid asks for at least that room, so that the window grows to show them. The stored
// widths stay as they are.
void TGridTableView::FitColumns()
{
    QHeaderView* header = Header();
    const auto& shown = FModel->Shown();
    const int count = static_cast<int>(shown.size());
    std::vector<int> minimum(static_cast<size_t>(count));
    int minimumTotal = 0;
    for (int i = 0; i < count; ++i) {
        const TGridColumn* column = shown[static_cast<size_t>(i)];
        minimum[static_cast<size_t>(i)] = std::max(HeaderNeededWidth(column), ValuesNeededWidth(column, false));
        minimumTotal += minimum[static_cast<size_t>(i)];
    }
    // Room the columns cannot use: the frame on both sides and the vertical scroll bar, counted
    // even when it is hidden so that its appearance does not squeeze the columns.
    const int chrome = 2 * FTable->frameWidth() + FTable->verticalScrollBar()->sizeHint().width();
    int wanted = minimumTotal + chrome;
    // Never more than the screen holds (its window could not be made that wide): beyond that the list scrolls.
    if (const QScreen* screen = FTable->screen())
        wanted = std::min(wanted, screen->availableGeometry().width() - 100);
    // Set only when it differs, because a new minimum can resize the viewport, and eventFilter
    // answers a resize with another SyncHeader, which leads back here.
    if (FTable->minimumWidth() != wanted)
        FTable->setMinimumWidth(wanted);
    const int available = FTable->viewport()->width();
    if (available <= 0)
        return;
    // The scroll bar returns only when even the least widths are wider than the view.
    const Qt::ScrollBarPolicy scrolling = minimumTotal > available ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff;
    if (FTable->horizontalScrollBarPolicy() != scrolling)
        FTable->setHorizontalScrollBarPolicy(scrolling);
    // Columns whose share would cut their caption keep the caption's width; the others share the rest.
    std::vector<bool> atMinimum(static_cast<size_t>(count), false);
    std::vector<int> widths(static_cast<size_t>(count));
    // Each further pass exists because a column was pinned to its minimum, which leaves less for
    // the others; as pinned columns stay pinned, the loop ends. Widths 100, 100, 200 with minimums
    // 90, 20, 20 in 200 pixels give 50, 50, 100; the first is pinned at 90, and the rest of 110 is
    // shared as 36 and 73.
    for (bool changed = true; changed;) {
        changed = false;
        qint64 total = 0;
        int rest = available;
        for (int i = 0; i < count; ++i) {
            if (atMinimum[static_cast<size_t>(i)])
                rest -= minimum[static_cast<size_t>(i)];
            else
                total += shown[static_cast<size_t>(i)]->Width();
        }
        for (int i = 0; i < count; ++i) {
            const size_t k = static_cast<size_t>(i);
            // The product is formed in 64 bits so that it cannot overflow. A negative rest counts
            // as 0 and the divisor is at least 1, so every column still has a usable share to
            // compare with its minimum.
            widths[k] = atMinimum[k] ? minimum[k] : static_cast<int>(shown[k]->Width() * qint64(std::max(rest, 0)) / std::max<qint64>(total, 1));
            if (!atMinimum[k] && widths[k] < minimum[k]) {
                atMinimum[k] = true;
                changed = true;
            }
        }
    }
    int used = 0;
    for (int i = 0; i + 1 < count; ++i)
        used += widths[static_cast<size_t>(i)];
    // The last column takes what rounding left over: 200 - 90 - 36 gives 74 instead of 73 in the
    // example above. This needs at least one shown column, which SyncHeader checks before it calls
    // this method.
    widths[static_cast<size_t>(count - 1)] = std::max(minimum[static_cast<size_t>(count - 1)], available - used);
    for (int i = 0; i < count; ++i)
        header->resizeSection(i, widths[static_cast<size_t>(i)]);
}

void TGridTableView::SetCellSelect(bool AValue)
{
    FCellSelect = AValue;
    FTable->setSelectionBehavior(AValue ? QAbstractItemView::SelectItems : QAbstractItemView::SelectRows);
}

void TGridTableView::SetIndicatorVisible(bool AValue)
{
    FIndicatorVisible = AValue;
    FTable->verticalHeader()->setVisible(AValue);
}

void TGridTableView::SetKeepSelectionWhenUnfocused(bool AValue)
{
    FKeepSelection = AValue;
    QPalette p = FTable->palette();
    if (AValue) {
        // Qt paints the selection of a view without focus in the Inactive colours. Copying the
        // Active ones there keeps the selected row looking the same when the focus moves
        // elsewhere.
        p.setColor(QPalette::Inactive, QPalette::Highlight, p.color(QPalette::Active, QPalette::Highlight));
        p.setColor(QPalette::Inactive, QPalette::HighlightedText, p.color(QPalette::Active, QPalette::HighlightedText));
    }
    FTable->setPalette(p);
}

void TGridTableView::SetCellAutoHeight(bool AValue)
{
    FCellAutoHeight = AValue;
    FTable->setWordWrap(AValue);
    // Wrapping and row height go together: wrapped lines are visible only when rows grow with
    // their contents, and unwrapped rows can keep the fixed height.
    FTable->verticalHeader()->setSectionResizeMode(AValue ? QHeaderView::ResizeToContents : QHeaderView::Fixed);
}

void TGridTableView::SetEmptyText(const QString& AText)
{
    FEmptyText = AText;
    FTable->viewport()->update();
}

void TGridTableView::SetGroupByBoxHint(const QString& AText) { GridGroupByBoxHintText() = AText; }
QString TGridTableView::GroupByBoxHint() { return GridGroupByBoxHintText(); }

// Adds the column at the given level, or last for a negative one; a column already grouped is
// moved. With A and B grouped, C at level 1 gives A, C, B, and A at -1 gives B, A. A column of
// another view is ignored.
void TGridTableView::GroupBy(TGridColumn* AColumn, int ALevel)
{
    if (!AColumn || AColumn->View() != this)
        return;
    std::vector<TGridColumn*> grouped = GroupedColumns();
    grouped.erase(std::remove(grouped.begin(), grouped.end(), AColumn), grouped.end());
    const int level = ALevel < 0 ? static_cast<int>(grouped.size()) : std::min<int>(ALevel, static_cast<int>(grouped.size()));
    grouped.insert(grouped.begin() + level, AColumn);
    // All levels are numbered again from 0 without gaps. Each SetGroupIndex marks a change, and
    // the update bracket turns them into one rebuild at the end.
    BeginUpdate();
    for (int i = 0; i < static_cast<int>(grouped.size()); ++i)
        grouped[static_cast<size_t>(i)]->SetGroupIndex(i);
    EndUpdate();
}

void TGridTableView::Ungroup(TGridColumn* AColumn)
{
    if (!AColumn || AColumn->GroupIndex() < 0)
        return;
    std::vector<TGridColumn*> grouped = GroupedColumns();
    grouped.erase(std::remove(grouped.begin(), grouped.end(), AColumn), grouped.end());
    BeginUpdate();
    AColumn->SetGroupIndex(-1);
    // The remaining levels close the gap: from A 0, B 1, C 2, removing B leaves A 0 and C 1.
    for (int i = 0; i < static_cast<int>(grouped.size()); ++i)
        grouped[static_cast<size_t>(i)]->SetGroupIndex(i);
    EndUpdate();
}

// Levels are positions in this list and not the GroupIndex values themselves, which may have gaps
// or repeat after SetGroupIndex or RestoreLayout. For equal values the column order decides, hence
// the stable sort.
std::vector<TGridColumn*> TGridTableView::GroupedColumns() const
{
    std::vector<TGridColumn*> grouped;
    for (TGridColumn* c : FColumns)
        if (c->GroupIndex() >= 0)
            grouped.push_back(c);
    std::stable_sort(grouped.begin(), grouped.end(), [](TGridColumn* a, TGridColumn* b) { return a->GroupIndex() < b->GroupIndex(); });
    return grouped;
}

void TGridTableView::FullExpand()
{
    // Groups inside a collapsed group have not been built, so their paths are unknown at this
    // point. The flag lets the next rebuild open each group as it comes to it.
    FExpandAllPending = true;
    Changed();
}

void TGridTableView::FullCollapse()
{
    FExpanded.clear();
    Changed();
}

void TGridTableView::SetGroupExpanded(int ADisplayRow, bool AExpanded)
{
    EnsureBuilt();
    if (ADisplayRow < 0 || ADisplayRow >= DisplayRowCount() || DisplayRow(ADisplayRow).Kind != TGridRowKind::Group)
        return;
    // The state is kept by path, not by row or group number, because both are given out anew at
    // every rebuild.
    const QString path = FGroups[static_cast<size_t>(DisplayRow(ADisplayRow).Group)].Path;
    // Nothing is rebuilt when the group is already in the wanted state, as when the expand key is
    // pressed on an open group.
    if (AExpanded == FExpanded.contains(path))
        return;
    if (AExpanded)
        FExpanded.insert(path);
    else
        FExpanded.remove(path);
    Changed();
}

bool TGridTableView::GroupExpanded(int ADisplayRow) const
{
    EnsureBuilt();
    if (ADisplayRow < 0 || ADisplayRow >= DisplayRowCount() || DisplayRow(ADisplayRow).Kind != TGridRowKind::Group)
        return false;
    return FExpanded.contains(FGroups[static_cast<size_t>(DisplayRow(ADisplayRow).Group)].Path);
}

// Computes one summary over the given records, leaving out empty cells. For 10.00, empty and
// 20.00, Count is 2, Sum 30.00 and Average 15. Without any value, Count and Sum give 0, while Min,
// Max and Average give an empty result.
QVariant TGridTableView::SummaryValue(const TGridSummaryItem& AItem, const std::vector<int>& ARecords) const
{
    const TGridColumn* column = AItem.Column;
    if (!column)
        return {};
    const TCells* cells = CellsOf(column);
    if (AItem.Kind == TGridSummaryKind::Count) {
        qlonglong n = 0;
        for (int r : ARecords)
            n += HasValue(cells, r) ? 1 : 0;
        return n;
    }
    const TGridValueType type = column->ValueType();
    const bool money = type == TGridValueType::Currency;
    const bool whole = type == TGridValueType::Integer;
    const bool extreme = AItem.Kind == TGridSummaryKind::Min || AItem.Kind == TGridSummaryKind::Max;
    const bool wantMin = AItem.Kind == TGridSummaryKind::Min;
    Currency cSum;
    qlonglong iSum = 0;
    double dSum = 0;
    int count = 0;
    // The record holding the best value is remembered, not the value, so that the result can be
    // read back in the column's own type at the end. The first record wins among equals.
    int best = -1;
    if (cells && (money || whole)) {
        // Amounts and whole numbers: added and compared exactly, straight from the store.
        for (int r : ARecords) {
            if (!HasValue(cells, r))
                continue;
            ++count;
            const std::int64_t v = cells->Ints[static_cast<size_t>(r)];
            if (extreme) {
                if (best < 0 || (wantMin ? v < cells->Ints[static_cast<size_t>(best)] : v > cells->Ints[static_cast<size_t>(best)]))
                    best = r;
            } else if (money) {
                cSum += Currency::FromRaw(v);
            } else {
                iSum += v;
            }
        }
    } else if (cells && (type == TGridValueType::Float || type == TGridValueType::DateTime)) {
        const bool time = type == TGridValueType::DateTime;
        for (int r : ARecords) {
            if (!HasValue(cells, r))
                continue;
            ++count;
            const auto i = static_cast<size_t>(r);
            // Dates are compared by their milliseconds since the epoch and are not added up.
            const double v = time ? static_cast<double>(cells->Times[i].toMSecsSinceEpoch()) : cells->Reals[i];
            if (extreme) {
                const auto b = static_cast<size_t>(best);
                const double w = best < 0 ? 0 : time ? static_cast<double>(cells->Times[b].toMSecsSinceEpoch()) : cells->Reals[b];
                if (best < 0 || (wantMin ? v < w : v > w))
                    best = r;
            } else if (!time) {
                dSum += v;
            }
        }
    } else if (cells) {
        // Texts and check marks: read as numbers, as the values would convert.
        for (int r : ARecords) {
            if (!HasValue(cells, r))
                continue;
            ++count;
            // A check mark counts as 1 or 0, so the sum over such a column is the number of marked
            // records. A text that is no number counts as 0 and still takes part in the average.
            const double v = GridToDouble(CellValue(*cells, r));
            if (extreme) {
                if (best < 0 || (wantMin ? v < GridToDouble(CellValue(*cells, best)) : v > GridToDouble(CellValue(*cells, best))))
                    best = r;
            } else {
                dSum += v;
            }
        }
    }
    if (extreme)
        return best < 0 ? QVariant() : CellValue(*cells, best);
    if (AItem.Kind == TGridSummaryKind::Average) {
        if (count == 0)
            return {};
        // The result is a double even for amounts and whole numbers, and it divides by the number
        // of filled cells, not by the number of records.
        return (money ? cSum.ToDouble() : whole ? static_cast<double>(iSum) : dSum) / count;
    }
    if (money)
        return QVariant::fromValue(cSum);
    if (whole)
        return iSum;
    return dSum;
}

QString TGridTableView::SummaryText(const TGridSummaryItem& AItem, const std::vector<int>& ARecords) const
{
    const QVariant v = SummaryValue(AItem, ARecords);
    if (!v.isValid() || !AItem.Column)
        return {};
    // A count is a plain number whatever the column's type is, so it must not be formatted as an
    // amount or a date of that column.
    if (AItem.Kind == TGridSummaryKind::Count)
        return DisplayFormat::FormatNumber(AItem.Format.isEmpty() ? QStringLiteral(",0") : AItem.Format, v.toDouble());
    // Without its own format a sum looks like the column's cells. An average of amounts arrives as
    // a double, and ValueText turns it back into an amount first.
    if (AItem.Format.isEmpty())
        return ValueText(v, AItem.Column);
    if (v.typeId() == QMetaType::fromType<Currency>().id())
        return DisplayFormat::FormatCurrency(AItem.Format, v.value<Currency>());
    if (AItem.Column->ValueType() == TGridValueType::DateTime)
        return DisplayFormat::FormatDateTime(AItem.Format, v.toDateTime());
    return DisplayFormat::FormatNumber(AItem.Format, GridToDouble(v));
}

// Only marks the texts as stale and asks for repainting; they are computed when painting next
// needs them. Rows and groups do not depend on the summaries, so no rebuild is needed for this.
void TGridTableView::SummariesChanged()
{
    FFooterSumsReady = false;
    for (const TGroup& g : FGroups)
        g.SumsReady = false;
    FFooter->update();
    FTable->viewport()->update();
}

void TGridTableView::EnsureFooterSums() const
{
    if (FFooterSumsReady)
        return;
    // Texts are indexed by column id, with empty places for deleted columns. The check of the view
    // below matters because ids of another grid come from its own counter and could lie outside
    // this array or belong to another column here.
    std::vector<QStringList> texts(static_cast<size_t>(FNextColumnId));
    for (const TGridSummaryItem& item : FFooterSummary.FItems)
        if (item.Column && item.Column->View() == this)
            texts[static_cast<size_t>(item.Column->Id())] << SummaryText(item, FFiltered);
    FFooterTexts.assign(texts.size(), QString());
    for (size_t id = 0; id < texts.size(); ++id)
        FFooterTexts[id] = texts[id].join(QLatin1Char('\n'));
    FFooterSumsReady = true;
}

// Each summary goes to one of two places: under its column in the group's footer row, or into the
// group row itself. The records are those of the whole group, so the sums are the same whether it
// is open or collapsed.
void TGridTableView::EnsureGroupSums(const TGroup& AGroup) const
{
    if (AGroup.SumsReady)
        return;
    std::vector<QStringList> texts(static_cast<size_t>(FNextColumnId));
    QStringList sums;
    for (const TGridSummaryItem& item : FGroupSummary.FItems) {
        if (!item.Column || item.Column->View() != this)
            continue;
        if (item.InGroupFooter)
            texts[static_cast<size_t>(item.Column->Id())] << SummaryText(item, AGroup.Records);
        else
            sums << item.Column->Caption() + QStringLiteral(" = ") + SummaryText(item, AGroup.Records);
    }
    AGroup.FooterTexts.assign(texts.size(), QString());
    for (size_t id = 0; id < texts.size(); ++id)
        AGroup.FooterTexts[id] = texts[id].join(QStringLiteral("  "));
    // For two summaries the group row ends with something like " (Amount = 30.00, Quantity = 2)";
    // without any, nothing is added, not even empty brackets.
    AGroup.RowSums = sums.isEmpty() ? QString() : QStringLiteral(" (") + sums.join(QStringLiteral(", ")) + QLatin1Char(')');
    AGroup.SumsReady = true;
}

QString TGridTableView::FooterText(const TGridColumn* AColumn) const
{
    EnsureBuilt();
    return FooterTextOf(AColumn);
}

// Used while painting and within a rebuild, so unlike FooterText it does not ask for a rebuild
// itself.
QString TGridTableView::FooterTextOf(const TGridColumn* AColumn) const
{
    if (!AColumn)
        return {};
    EnsureFooterSums();
    const auto id = static_cast<size_t>(AColumn->Id());
    // A column created after the sums were computed has an id past the end of the array and shows
    // nothing until the next rebuild.
    return id < FFooterTexts.size() ? FFooterTexts[id] : QString();
}

QString TGridTableView::GroupSummaryText(int ADisplayRow, const TGridColumn* AColumn) const
{
    if (!AColumn || ADisplayRow < 0 || ADisplayRow >= static_cast<int>(FRows.size()))
        return {};
    // For a data row this is the innermost group around it, and -1 when the grid is not grouped.
    const int group = FRows[static_cast<size_t>(ADisplayRow)].Group;
    if (group < 0)
        return {};
    const TGroup& g = FGroups[static_cast<size_t>(group)];
    EnsureGroupSums(g);
    const auto id = static_cast<size_t>(AColumn->Id());
    return id < g.FooterTexts.size() ? g.FooterTexts[id] : QString();
}

// Builds the line of a group row: four spaces per level, the open or closed mark, the caption, the
// key and the sums. An open group on level 1 reads like "    ▾ City: Gdynia (Amount = 30.00)".
QString TGridTableView::GroupRowText(int ADisplayRow) const
{
    if (ADisplayRow < 0 || ADisplayRow >= static_cast<int>(FRows.size()) || FRows[static_cast<size_t>(ADisplayRow)].Kind != TGridRowKind::Group)
        return {};
    const TGroup& g = FGroups[static_cast<size_t>(FRows[static_cast<size_t>(ADisplayRow)].Group)];
    const std::vector<TGridColumn*> grouped = GroupedColumns();
    const TGridColumn* column = grouped[static_cast<size_t>(g.Level)];
    EnsureGroupSums(g);
    // The records of a group share its key, so the first one gives the text the column shows for it.
    const QString key = column->FOnGetDisplayText && !g.Records.empty() ? DisplayText(g.Records.front(), column) : ValueText(g.Key, column);
    return QString(g.Level * 4, QLatin1Char(' ')) + (FExpanded.contains(g.Path) ? QStringLiteral("▾ ") : QStringLiteral("▸ "))
        + column->Caption() + QStringLiteral(": ") + key + g.RowSums;
}

// Returns a copy of the group's records, in sorted order and including those of groups inside it.
// A data row gives the records of its innermost group.
std::vector<int> TGridTableView::GroupRecords(int ADisplayRow) const
{
    EnsureBuilt();
    if (ADisplayRow < 0 || ADisplayRow >= DisplayRowCount() || DisplayRow(ADisplayRow).Group < 0)
        return {};
    return FGroups[static_cast<size_t>(DisplayRow(ADisplayRow).Group)].Records;
}

// Chooses the columns to search once per search text, so that the check is not repeated for each
// record. Columns used for grouping take part as long as they are visible; check marks show no
// text and are left out.
std::vector<const TGridColumn*> TGridTableView::FindColumns() const
{
    std::vector<const TGridColumn*> columns;
    if (FFindText.isEmpty())
        return columns;
    const auto hasLetter = [](const QString& AText) { return std::any_of(AText.begin(), AText.end(), [](QChar c) { return c.isLetter(); }); };
    const bool letters = hasLetter(FFindText);
    for (const TGridColumn* c : FColumns) {
        if (!c->Visible() || !c->Searchable() || c->ValueType() == TGridValueType::Boolean
            || c->EditorKind() == TGridEditorKind::CheckBox)
            continue;
        // Whole numbers and amounts show digits, signs and separators only (unless their format adds
        // words or a display-text event): a fragment with a letter never matches them, and they need not be formatted.
        if (letters && (c->ValueType() == TGridValueType::Integer || c->ValueType() == TGridValueType::Currency)
            && !hasLetter(c->DisplayFormat()) && !c->FOnGetDisplayText)
            continue;
        columns.push_back(c);
    }
    return columns;
}

// The find text must not be empty here, as the callers check. With a find text but no column to
// search, no record matches and the grid becomes empty.
bool TGridTableView::RecordMatches(int ARecord, const std::vector<const TGridColumn*>& AColumns) const
{
    for (const TGridColumn* c : AColumns)
        if (DisplayText(ARecord, c).contains(FFindText, Qt::CaseInsensitive))
            return true;
    return false;
}

bool TGridTableView::RecordMatchesFindText(int ARecord) const
{
    return FFindText.isEmpty() || RecordMatches(ARecord, FindColumns());
}

// The records come in their own order, not in the order shown: Rebuild keeps this list before it
// sorts.
std::vector<int> TGridTableView::FilteredRecords() const
{
    EnsureBuilt();
    return FFiltered;
}

std::vector<int> TGridTableView::ComputeFilteredRecords() const
{
    std::vector<int> result;
    result.reserve(static_cast<size_t>(FRecordCount));
    const std::vector<const TGridColumn*> columns = FindColumns();
    for (int r = 0; r < RecordCount(); ++r)
        if (FFindText.isEmpty() || RecordMatches(r, columns))
            result.push_back(r);
    return result;
}

// Gives every record a whole number that sorts like its value, so that sorting and grouping
// compare numbers only. Empty cells get the smallest number: they come first in ascending order
// and last in descending order.
std::vector<std::int64_t> TGridTableView::SortKeys(const TGridColumn* AColumn) const
{
    constexpr std::int64_t nullKey = std::numeric_limits<std::int64_t>::min();
    const auto n = static_cast<size_t>(FRecordCount);
    std::vector<std::int64_t> keys(n, nullKey);
    const TCells* cells = CellsOf(AColumn);
    if (!cells)
        return keys;
    switch (cells->Type) {
    case TGridValueType::Integer:
    case TGridValueType::Currency:
    case TGridValueType::Boolean:
        for (size_t r = 0; r < n; ++r)
            if (cells->Set[r])
                keys[r] = cells->Ints[r];
        break;
    case TGridValueType::DateTime:
        for (size_t r = 0; r < n; ++r)
            if (cells->Set[r])
                keys[r] = cells->Times[r].toMSecsSinceEpoch();
        break;
    case TGridValueType::Float:
    case TGridValueType::String: {
        // Rank of each distinct value: few distinct values are compared, not every pair of records.
        const bool text = cells->Type == TGridValueType::String;
        QHash<QString, int> idOfText;
        std::map<double, int> idOfNumber;
        std::vector<QString> texts;
        std::vector<int> ids(n, -1);
        for (size_t r = 0; r < n; ++r) {
            if (!cells->Set[r])
                continue;
            if (text) {
                const QString& t = cells->Texts[r];
                auto it = idOfText.find(t);
                if (it == idOfText.end()) {
                    it = idOfText.insert(t, static_cast<int>(texts.size()));
                    texts.push_back(t);
                }
                ids[r] = it.value();
            } else {
                // A new number gets the next free id, a known one keeps its own. For 2.5, 1.0, 2.5
                // the ids are 0, 1, 0; the map runs in ascending order, so the ranks are 1.0 to 0
                // and 2.5 to 1, and the keys become 1, 0, 1.
                ids[r] = idOfNumber.emplace(cells->Reals[r], static_cast<int>(idOfNumber.size())).first->second;
            }
        }
        std::vector<std::int64_t> rank;
        if (text) {
            std::vector<int> order(texts.size());
            for (size_t i = 0; i < order.size(); ++i)
                order[i] = static_cast<int>(i);
            QCollator& collator = GridCollator();
            // The ids are sorted and the texts stay where they are, since ids refer to places in
            // texts. For "b", "A", "a" and an empty cell the keys become 1, 0, 0 and the smallest
            // number.
            std::sort(order.begin(), order.end(), [&](int x, int y) { return collator.compare(texts[static_cast<size_t>(x)], texts[static_cast<size_t>(y)]) < 0; });
            rank.assign(texts.size(), 0);
            // Texts the collator finds equal share a rank, so they group together.
            std::int64_t current = 0;
            for (size_t i = 0; i < order.size(); ++i) {
                if (i > 0 && collator.compare(texts[static_cast<size_t>(order[i - 1])], texts[static_cast<size_t>(order[i])]) != 0)
                    ++current;
                rank[static_cast<size_t>(order[i])] = current;
            }
        } else {
            rank.assign(idOfNumber.size(), 0);
            std::int64_t position = 0;
            for (const auto& entry : idOfNumber)
                rank[static_cast<size_t>(entry.second)] = position++;
        }
        for (size_t r = 0; r < n; ++r)
            if (ids[r] >= 0)
                keys[r] = rank[static_cast<size_t>(ids[r])];
        break;
    }
    }
    return keys;
}

// Builds the rows anew and carries focus, selection and open groups over. The steps depend on
// their order: the old state is read while FRows still describes the table, then records are
// filtered, sorted and grouped, then the model is reset, and only then can focus and selection be
// put back.
void TGridTableView::Rebuild()
{
    // Cleared at the start, so that a change made while this runs sets it again and is noticed at
    // the end.
    FPending = false;
    FRebuilding = true;
    // Remember focus and selection by record (or group path) across the rebuild.
    const int oldRow = FTable->currentIndex().row();
    QString focusedGroupPath;
    int focusedRecord = -1;
    if (oldRow >= 0 && oldRow < static_cast<int>(FRows.size())) {
        const TGridDisplayRow& r = FRows[static_cast<size_t>(oldRow)];
        if (r.Kind == TGridRowKind::Data)
            focusedRecord = r.Record;
        else if (r.Group >= 0)
            focusedGroupPath = FGroups[static_cast<size_t>(r.Group)].Path;
    }
    // This reads the table's selection against the old FRows, so it has to run before the rows are
    // cleared.
    const std::vector<int> selected = SelectedRecordIndexes();

    std::vector<int> records = ComputeFilteredRecords();
    FFiltered = records;
    FFooterSumsReady = false;
    const std::vector<TGridColumn*> grouped = GroupedColumns();
    // Grouping columns come first so that the records of a group end up side by side. The sorted
    // columns follow in column order, not in the order the user clicked them.
    std::vector<TGridColumn*> keys = grouped;
    for (TGridColumn* c : FColumns)
        if (c->SortOrder() != TGridSortOrder::None && c->GroupIndex() < 0)
            keys.push_back(c);
    std::vector<std::vector<std::int64_t>> keyValues;
    std::vector<bool> descending;
    for (TGridColumn* c : keys) {
        keyValues.push_back(SortKeys(c));
        descending.push_back(c->SortOrder() == TGridSortOrder::Descending);
    }
    auto compare = [&](int a, int b, size_t from, size_t to) {
        for (size_t k = from; k < to; ++k) {
            const std::int64_t x = keyValues[k][static_cast<size_t>(a)], y = keyValues[k][static_cast<size_t>(b)];
            // A descending column turns the result round: for 1 and 2 an ascending column gives
            // -1, a descending one 1. Keys further back are looked at only when those before are
            // equal.
            if (x != y)
                return (x < y) != descending[k] ? -1 : 1;
        }
        return 0;
    };
    // The sort is stable, so records with equal keys stay in record order and do not jump about
    // between rebuilds.
    if (!keys.empty())
        std::stable_sort(records.begin(), records.end(), [&](int a, int b) { return compare(a, b, 0, keyValues.size()) < 0; });

    FGroups.clear();
    FRows.clear();
    // Works on a stretch of the sorted records at one level and adds rows in display order. With K
    // (records 2, 5) open, W (record 1) collapsed and footers for open groups, it gives group K,
    // 2, 5, footer K, group W.
    std::function<void(int, size_t, size_t, int, const QString&)> build = [&](int level, size_t begin, size_t end, int parent, const QString& path) {
        if (level >= static_cast<int>(grouped.size())) {
            for (size_t i = begin; i < end; ++i)
                FRows.push_back({TGridRowKind::Data, level, records[i], parent});
            return;
        }
        TGridColumn* column = grouped[static_cast<size_t>(level)];
        size_t i = begin;
        while (i < end) {
            size_t j = i + 1;
            // Records of one group are neighbours after sorting, so a group ends at the first
            // different key. Only this level is compared, because within the stretch the outer
            // levels are already equal.
            while (j < end && compare(records[i], records[j], static_cast<size_t>(level), static_cast<size_t>(level) + 1) == 0)
                ++j;
            TGroup g;
            g.Parent = parent;
            g.Level = level;
            // The first record names the group. Texts differing only in case share a group, and it
            // then shows the spelling that comes first in the sorted order.
            g.Key = Value(records[i], column);
            // The path joins the keys from the outermost group inwards. The separator keeps "a"
            // with "bc" apart from "ab" with "c", and equal keys in different outer groups get
            // different paths, so each opens on its own.
            g.Path = path + QChar(0x1F) + ValueText(g.Key, column);
            g.Records.assign(records.begin() + static_cast<std::ptrdiff_t>(i), records.begin() + static_cast<std::ptrdiff_t>(j));
            const int index = static_cast<int>(FGroups.size());
            // The group is passed on by its number, since the nested calls below append further
            // groups to the same list.
            FGroups.push_back(g);
            const QString gpath = g.Path;
            FRows.push_back({TGridRowKind::Group, level, -1, index});
            if (FExpandAllPending)
                FExpanded.insert(gpath);
            const bool expanded = FExpanded.contains(gpath);
            if (expanded)
                build(level + 1, i, j, index, gpath);
            if (FGroupFooterMode == TGridGroupFooterMode::VisibleAlways
                || (FGroupFooterMode == TGridGroupFooterMode::VisibleWhenExpanded && expanded))
                FRows.push_back({TGridRowKind::GroupFooter, level, -1, index});
            i = j;
        }
    };
    build(0, 0, records.size(), -1, QString());
    FExpandAllPending = false;
    // Gives the row of a record without a search; -1 stays for records that are filtered out or
    // sit in a collapsed group.
    FRowOfRecord.assign(static_cast<size_t>(FRecordCount), -1);
    for (int r = 0; r < static_cast<int>(FRows.size()); ++r)
        if (FRows[static_cast<size_t>(r)].Kind == TGridRowKind::Data)
            FRowOfRecord[static_cast<size_t>(FRows[static_cast<size_t>(r)].Record)] = r;

    FModel->Reset(ShownColumns());
    // Spans belong to row numbers of the previous build and would otherwise cover data rows now.
    // With a single column there is nothing to span.
    FTable->clearSpans();
    const int shownCount = FModel->columnCount();
    for (int r = 0; r < static_cast<int>(FRows.size()); ++r)
        if (FRows[static_cast<size_t>(r)].Kind == TGridRowKind::Group && shownCount > 1)
            FTable->setSpan(r, 0, 1, shownCount);
    SyncHeader();
    UpdateGroupBox();

    // A focused record is looked up directly; for a focused group row the loop below searches for
    // the same path.
    int newRow = focusedRecord >= 0 && focusedRecord < static_cast<int>(FRowOfRecord.size()) ? FRowOfRecord[static_cast<size_t>(focusedRecord)] : -1;
    for (int r = 0; focusedRecord < 0 && r < static_cast<int>(FRows.size()) && newRow < 0; ++r) {
        const TGridDisplayRow& row = FRows[static_cast<size_t>(r)];
        if (focusedRecord >= 0 && row.Kind == TGridRowKind::Data && row.Record == focusedRecord)
            newRow = r;
        else if (!focusedGroupPath.isEmpty() && row.Kind == TGridRowKind::Group && FGroups[static_cast<size_t>(row.Group)].Path == focusedGroupPath)
            newRow = r;
    }
    if (newRow < 0 && focusedRecord >= 0) {
        // The record's group was collapsed: focus its group row.
        for (int r = 0; r < static_cast<int>(FRows.size()) && newRow < 0; ++r)
            if (FRows[static_cast<size_t>(r)].Kind == TGridRowKind::Group) {
                const auto& recs = FGroups[static_cast<size_t>(FRows[static_cast<size_t>(r)].Group)].Records;
                if (std::find(recs.begin(), recs.end(), focusedRecord) != recs.end() && FRows[static_cast<size_t>(r)].Level == static_cast<int>(grouped.size()) - 1)
                    newRow = r;
            }
    }
    // Moves the focus without touching the selection, which is put back record by record below.
    // The focus always lands in the first column.
    if (newRow >= 0 && shownCount > 0)
        FTable->selectionModel()->setCurrentIndex(FModel->index(newRow, 0), QItemSelectionModel::NoUpdate);
    for (int rec : selected)
        SelectRecord(rec, true);
    // When nothing was selected, the focused row becomes selected so that the user can see where
    // the focus is.
    if (newRow >= 0 && selected.empty() && shownCount > 0)
        FTable->selectionModel()->select(FModel->index(newRow, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    UpdateFooter();
    FRebuilding = false;
    // A change made during the rebuild queued nothing, since Changed returned early, so it is
    // taken up here.
    if (FPending)
        Rebuild();
    // OnCurrentChanged kept quiet while the focus was lost and restored above. This reports once,
    // and only if the focused record is now another one.
    EmitFocusChange();
}

void TGridTableView::SyncHeader()
{
    QHeaderView* header = Header();
    // Moving and resizing sections here raises the same signals as the user's dragging. The flag
    // makes the slots ignore them; otherwise stretched or fitted sizes would overwrite the stored
    // widths of the columns.
    FSyncingHeader = true;
    const auto& shown = FModel->Shown();
    for (int i = 0; i < static_cast<int>(shown.size()); ++i) {
        // Shown is already in column order, so section i belongs at place i. Going from left to
        // right, a section once placed is not moved again.
        if (header->visualIndex(i) != i)
            header->moveSection(header->visualIndex(i), i);
        const TGridColumn* column = shown[static_cast<size_t>(i)];
        // A section is widened to what its caption and values need, while the column keeps its
        // stored width: stored 50 with a need of 86 shows 86. Fitted columns start from the stored
        // width, as FitColumns works out their shares.
        header->resizeSection(i, FColumnsFitted ? column->Width() : std::max(column->Width(), NeededWidth(column)));
    }
    if (FColumnsFitted && !shown.empty())
        FitColumns();
    else if (FColumnAutoWidth && !shown.empty())
        StretchColumns();
    TGridColumn* sorted = nullptr;
    // The header has one sort mark, so with several sorted columns the last shown one gets it.
    // Sorted columns used for grouping are not in the header.
    for (int i = 0; i < static_cast<int>(shown.size()); ++i)
        if (shown[static_cast<size_t>(i)]->SortOrder() != TGridSortOrder::None)
            sorted = shown[static_cast<size_t>(i)];
    header->setSortIndicatorShown(sorted != nullptr);
    if (sorted) {
        const int logical = static_cast<int>(std::find(shown.begin(), shown.end(), sorted) - shown.begin());
        header->setSortIndicator(logical, sorted->SortOrder() == TGridSortOrder::Descending ? Qt::DescendingOrder : Qt::AscendingOrder);
    }
    FSyncingHeader = false;
    FFooter->update();
}

// Empties the box and fills it again with one button per grouping column, or with the hint when
// there is none.
void TGridTableView::UpdateGroupBox()
{
    FGroupBox->setVisible(FGroupByBoxVisible);
    while (QLayoutItem* item = FGroupBoxLayout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            // Deleted later, not at once, because this can run while one of these buttons is still
            // handling its click; hiding takes it out of sight until then.
            w->deleteLater();
        }
        delete item;
    }
    const std::vector<TGridColumn*> grouped = GroupedColumns();
    if (grouped.empty()) {
        auto* hint = new QLabel(GroupByBoxHint(), FGroupBox);
        hint->setObjectName(QStringLiteral("GroupByBoxHint"));
        hint->setForegroundRole(QPalette::Text);
        FGroupBoxLayout->addWidget(hint);
        hint->show();
    }
    for (TGridColumn* c : grouped) {
        auto* chip = new QToolButton(FGroupBox);
        chip->setText(c->Caption() + QStringLiteral("  ×"));
        chip->setToolTip(QStringLiteral("Usuń grupowanie według tej kolumny"));
        // Ungrouping rebuilds the grid and removes this very button, so it waits until the click
        // has been fully handled.
        connect(chip, &QToolButton::clicked, this, [this, c] { QTimer::singleShot(0, this, [this, c] { Ungroup(c); }); });
        FGroupBoxLayout->addWidget(chip);
        chip->show();
    }
    FGroupBoxLayout->addStretch(1);
    FGroupBoxLayout->activate();
}

void TGridTableView::UpdateFooter()
{
    FFooter->setVisible(FFooterVisible);
    if (FFooterVisible)
        FFooter->UpdateHeight();
}

// Gives -1 for a record that is filtered out, lies in a collapsed group or does not exist.
int TGridTableView::DisplayRowOfRecord(int ARecord) const
{
    EnsureBuilt();
    return ARecord >= 0 && ARecord < static_cast<int>(FRowOfRecord.size()) ? FRowOfRecord[static_cast<size_t>(ARecord)] : -1;
}

int TGridTableView::FocusedRow() const
{
    EnsureBuilt();
    return FocusedRowOf();
}

// Reads the table's current row without asking for a rebuild, for use during painting, rebuilding
// and event handling. A current row beyond FRows counts as none.
int TGridTableView::FocusedRowOf() const
{
    const int row = FTable->currentIndex().row();
    return row >= 0 && row < static_cast<int>(FRows.size()) ? row : -1;
}

void TGridTableView::SetFocusedRow(int ADisplayRow)
{
    EnsureBuilt();
    if (ADisplayRow < 0 || ADisplayRow >= DisplayRowCount() || FModel->columnCount() == 0)
        return;
    // The focus stays in its column, or goes to the first when there was none. The selection is
    // replaced by the new row.
    const QModelIndex index = FModel->index(ADisplayRow, std::max(0, FTable->currentIndex().column()));
    FTable->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

int TGridTableView::FocusedRecordIndex() const
{
    EnsureBuilt();
    const int row = FocusedRowOf();
    return row >= 0 && FRows[static_cast<size_t>(row)].Kind == TGridRowKind::Data ? FRows[static_cast<size_t>(row)].Record : -1;
}

bool TGridTableView::FocusRecord(int ARecord)
{
    // A record hidden by the find text is refused at the start, because a row of -1 below would
    // not tell it from one in a collapsed group.
    if (ARecord < 0 || ARecord >= RecordCount() || !RecordMatchesFindText(ARecord))
        return false;
    int row = DisplayRowOfRecord(ARecord);
    if (row < 0) {
        // Open the groups that hold the record.
        for (const TGroup& g : FGroups)
            if (std::find(g.Records.begin(), g.Records.end(), ARecord) != g.Records.end())
                FExpanded.insert(g.Path);
        // The change is only marked; EnsureBuilt then rebuilds at once so that the new row can be
        // looked up. Between BeginUpdate and EndUpdate no rebuild happens, and the method returns
        // false.
        Changed();
        EnsureBuilt();
        row = DisplayRowOfRecord(ARecord);
        if (row < 0)
            return false;
    }
    SetFocusedRow(row);
    return true;
}

std::vector<int> TGridTableView::SelectedRecordIndexes() const
{
    EnsureBuilt();
    std::vector<int> result;
    if (!FTable->selectionModel())
        return result;
    // With cell selection one row can lie in several ranges, so a record is added only if it is
    // not there yet. Group and footer rows are left out, and the order is that of the ranges, not
    // of the rows.
    for (const QItemSelectionRange& range : FTable->selectionModel()->selection())
        for (int r = range.top(); r <= range.bottom(); ++r)
            if (r < static_cast<int>(FRows.size()) && FRows[static_cast<size_t>(r)].Kind == TGridRowKind::Data
                && std::find(result.begin(), result.end(), FRows[static_cast<size_t>(r)].Record) == result.end())
                result.push_back(FRows[static_cast<size_t>(r)].Record);
    return result;
}

void TGridTableView::ClearSelection() { FTable->selectionModel()->clearSelection(); }

// Changes the selection without moving the focus. A record that has no row now is silently passed
// over, as Rebuild relies on when it restores the selection after filtering.
void TGridTableView::SelectRecord(int ARecord, bool ASelected)
{
    const int row = DisplayRowOfRecord(ARecord);
    if (row < 0 || FModel->columnCount() == 0)
        return;
    FTable->selectionModel()->select(FModel->index(row, 0), (ASelected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect)
                                                                | QItemSelectionModel::Rows);
}

void TGridTableView::MakeFocusedRowVisible()
{
    EnsureBuilt();
    if (FTable->currentIndex().isValid())
        FTable->scrollTo(FTable->currentIndex());
}

void TGridTableView::SetFindText(const QString& AText)
{
    if (FFindText == AText)
        return;
    FFindText = AText;
    Changed();
    FTable->viewport()->update();
}

// Saves the stored widths, not the sizes on screen, which may be stretched or fitted to the
// window.
TGridLayout TGridTableView::Layout() const
{
    TGridLayout layout;
    for (int i = 0; i < ColumnCount(); ++i) {
        const TGridColumn* c = FColumns[static_cast<size_t>(i)];
        layout.Columns.push_back({c->Id(), i, c->Width(), c->Visible(), c->GroupIndex(), static_cast<int>(c->SortOrder())});
    }
    return layout;
}

// Columns are matched by id: entries for unknown ids are skipped, and columns the layout does not
// know keep their settings and go behind the others. Fields are set directly, since each setter
// would ask for its own update.
void TGridTableView::RestoreLayout(const TGridLayout& ALayout, double AWidthRatio)
{
    BeginUpdate();
    std::map<TGridColumn*, int> order;
    for (const TGridLayout::TColumn& lc : ALayout.Columns) {
        TGridColumn* c = ColumnById(lc.Id);
        if (!c)
            continue;
        order[c] = lc.Index;
        // A saved width of 120 with a ratio of 1.25 becomes 150; the result is rounded and not
        // less than 8.
        c->FWidth = std::max(8, static_cast<int>(std::lround(lc.Width * AWidthRatio)));
        c->FVisible = lc.Visible;
        c->FGroupIndex = lc.GroupIndex;
        // A stored number outside 0 to 2 is no sort order and means unsorted.
        c->FSortOrder = lc.SortOrder >= 0 && lc.SortOrder <= 2 ? static_cast<TGridSortOrder>(lc.SortOrder) : TGridSortOrder::None;
    }
    // A copy is sorted because Index() searches FColumns during the comparisons, and that list
    // must not change its order meanwhile.
    std::vector<TGridColumn*> columns = FColumns;
    std::stable_sort(columns.begin(), columns.end(), [&](TGridColumn* a, TGridColumn* b) {
        // The large offset puts columns missing from the layout after the others, in their present
        // order among themselves.
        const int ia = order.count(a) ? order[a] : 100000 + a->Index();
        const int ib = order.count(b) ? order[b] : 100000 + b->Index();
        return ia < ib;
    });
    FColumns = columns;
    // The fields were set without Changed, so the mark is needed for the outermost EndUpdate to
    // rebuild.
    FPending = true;
    EndUpdate();
}

void TGridTableView::ApplyBestFit()
{
    FTable->resizeColumnsToContents();
    const auto& shown = FModel->Shown();
    // The sizes on screen become the stored widths, so that the next SyncHeader starts from them
    // and does not undo the fit.
    for (int i = 0; i < static_cast<int>(shown.size()); ++i)
        shown[static_cast<size_t>(i)]->FWidth = Header()->sectionSize(i);
    FFooter->update();
}

void TGridTableView::ScaleBy(int ANumerator, int ADenominator)
{
    if (ANumerator <= 0 || ADenominator <= 0 || ANumerator == ADenominator)
        return;
    FScaleFactor = FScaleFactor * ANumerator / ADenominator;
    // Half the divisor is added to round to the nearest pixel: 103 at 5/4 gives (515 + 2) / 4 =
    // 129. The product is formed in 64 bits, and 8 pixels remain the least width.
    for (TGridColumn* c : FColumns)
        c->FWidth = std::max(8, static_cast<int>((static_cast<long long>(c->FWidth) * ANumerator + ADenominator / 2) / ADenominator));
    FTable->verticalHeader()->setDefaultSectionSize(FTable->verticalHeader()->defaultSectionSize() * ANumerator / ADenominator);
    SyncHeader();
}

// Takes a point in the view's own coordinates and gives a column only over a data row; the header,
// group rows, footer rows and the empty area give nullptr.
TGridColumn* TGridTableView::DataColumnAt(const QPoint& APoint) const
{
    EnsureBuilt();
    const QPoint p = FTable->viewport()->mapFrom(this, APoint);
    if (!FTable->viewport()->rect().contains(p))
        return nullptr;
    const int row = FTable->rowAt(p.y());
    const int col = FTable->columnAt(p.x());
    if (row < 0 || col < 0 || FRows[static_cast<size_t>(row)].Kind != TGridRowKind::Data)
        return nullptr;
    return FModel->ColumnAt(col);
}

// The point is again in the view's coordinates. It must lie inside the header itself, as
// logicalIndexAt alone would also answer for points above or below it.
TGridColumn* TGridTableView::HeaderColumnAt(const QPoint& APoint) const
{
    const QPoint p = Header()->viewport()->mapFrom(this, APoint);
    if (!Header()->viewport()->rect().contains(p))
        return nullptr;
    return FModel->ColumnAt(Header()->logicalIndexAt(p));
}

void TGridTableView::OnCurrentChanged()
{
    if (!FRebuilding)
        EmitFocusChange();
}

void TGridTableView::EmitFocusChange()
{
    const int row = FocusedRowOf();
    const int record = row >= 0 && FRows[static_cast<size_t>(row)].Kind == TGridRowKind::Data ? FRows[static_cast<size_t>(row)].Record : -1;
    // Group and footer rows count as no record, -1, so moving between them reports nothing, and
    // neither does a rebuild that keeps the focused record.
    if (record == FLastFocusedRecord)
        return;
    const int previous = FLastFocusedRecord;
    // Stored before the handler runs, so that a handler which moves the focus again starts from
    // the right record and is not told the same change twice.
    FLastFocusedRecord = record;
    if (OnFocusedRecordChanged)
        OnFocusedRecordChanged(this, previous, record, false);
}

void TGridTableView::OnSectionMoved(int, int, int)
{
    if (FSyncingHeader)
        return;
    // The user dragged a header: take the new visual order into the column order.
    QHeaderView* header = Header();
    const auto& shown = FModel->Shown();
    std::vector<TGridColumn*> visualOrder;
    for (int v = 0; v < header->count(); ++v)
        visualOrder.push_back(shown[static_cast<size_t>(header->logicalIndex(v))]);
    size_t k = 0;
    // Only the places of shown columns are refilled; hidden and grouping columns keep theirs. With
    // A, H hidden, B, C, dragging C to the front gives C, H, A, B.
    for (auto& slot : FColumns)
        if (std::find(shown.begin(), shown.end(), slot) != shown.end())
            slot = visualOrder[k++];
    Changed();
}

// The user dragged a section edge: the new size becomes the stored width. The rows stay as they
// are, and only the footer has to follow.
void TGridTableView::OnSectionResized(int ALogical, int, int ANewSize)
{
    if (FSyncingHeader)
        return;
    if (TGridColumn* c = FModel->ColumnAt(ALogical))
        c->FWidth = ANewSize;
    FFooter->update();
}

void TGridTableView::OnSectionClicked(int ALogical)
{
    TGridColumn* column = FModel->ColumnAt(ALogical);
    if (!column)
        return;
    // The first click sorts ascending, and further clicks switch between ascending and descending;
    // clicking never returns a column to unsorted.
    const TGridSortOrder next = column->SortOrder() == TGridSortOrder::Ascending ? TGridSortOrder::Descending : TGridSortOrder::Ascending;
    BeginUpdate();
    // Sorting by a click is by one column, so the other orders are cleared. Grouping columns keep
    // theirs, because it sets the order of the groups.
    for (TGridColumn* c : FColumns)
        if (c != column && c->GroupIndex() < 0)
            c->SetSortOrder(TGridSortOrder::None);
    column->SetSortOrder(next);
    EndUpdate();
}

bool TGridTableView::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    if (AWatched == Header()->viewport()) {
        // The pressed section is remembered, since at release the pointer may be far from it. The
        // header still receives the release when the pointer is over the group-by box, because the
        // pressed widget keeps the mouse.
        if (AEvent->type() == QEvent::MouseButtonPress)
            FPressedSection = Header()->logicalIndexAt(static_cast<QMouseEvent*>(AEvent)->position().toPoint());
        else if (AEvent->type() == QEvent::MouseButtonRelease && FPressedSection >= 0) {
            // A header dropped onto the group-by box groups by that column.
            const QPoint global = static_cast<QMouseEvent*>(AEvent)->globalPosition().toPoint();
            TGridColumn* column = FModel->ColumnAt(FPressedSection);
            FPressedSection = -1;
            if (column && FGroupBox->isVisible() && FAllowGrouping && column->AllowGrouping()
                && FGroupBox->rect().contains(FGroupBox->mapFromGlobal(global)))
                QTimer::singleShot(0, this, [this, column] { GroupBy(column); });
        }
        // The header still has to process the events itself for clicks, moves and resizing.
        return false;
    }
    if (AWatched == FTable && AEvent->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(AEvent);
        const int row = FocusedRowOf();
        // On a group row the arrow, plus and minus keys open or close it and go no further, so the
        // cursor does not move as well. On other rows the table handles them.
        if (row >= 0 && FRows[static_cast<size_t>(row)].Kind == TGridRowKind::Group) {
            if (key->key() == Qt::Key_Right || key->key() == Qt::Key_Plus) {
                SetGroupExpanded(row, true);
                return true;
            }
            if (key->key() == Qt::Key_Left || key->key() == Qt::Key_Minus) {
                SetGroupExpanded(row, false);
                return true;
            }
        }
    }
    // Fitted and stretched widths depend on the size of the viewport, and needed widths on the
    // font. The work is put off until the event is done, as it resizes sections and can change the
    // table's minimum width.
    if ((AWatched == FTable->viewport() && AEvent->type() == QEvent::Resize && (FColumnsFitted || FColumnAutoWidth))
        || (AWatched == FTable && AEvent->type() == QEvent::FontChange))
        QTimer::singleShot(0, this, [this] { SyncHeader(); });
    if (AWatched == FTable->viewport() && AEvent->type() == QEvent::MouseButtonDblClick) {
        const int row = FTable->rowAt(static_cast<QMouseEvent*>(AEvent)->position().toPoint().y());
        if (row >= 0 && row < static_cast<int>(FRows.size()) && FRows[static_cast<size_t>(row)].Kind == TGridRowKind::Group) {
            // A double click on a group row toggles it and is consumed; on a data row it goes on
            // to the table, where it can start editing.
            SetGroupExpanded(row, !GroupExpanded(row));
            return true;
        }
    }
    return QWidget::eventFilter(AWatched, AEvent);
}
