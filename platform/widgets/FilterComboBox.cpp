#include "platform/widgets/FilterComboBox.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QScreen>
#include <QScrollBar>
#include <QStandardItemModel>
#include <algorithm>
#include <array>

namespace {

// 0: the item starts with the text; 1: a later word of it does; 2: it holds the text elsewhere; -1: no match.
int FilterComboMatchRank(const QString& AItem, const QString& AText)
{
    qsizetype at = AItem.indexOf(AText, 0, Qt::CaseInsensitive);
    if (at < 0)
        return -1;
    if (at == 0)
        return 0;
    for (; at > 0; at = AItem.indexOf(AText, at + 1, Qt::CaseInsensitive))
        if (!AItem.at(at - 1).isLetterOrNumber())
            return 1;
    return 2;
}

// The number or code an item begins with: its text up to the first space.
QString FilterComboItemCode(const QString& AItem)
{
    const QString text = AItem.trimmed();
    qsizetype end = 0;
    while (end < text.size() && !text.at(end).isSpace())
        ++end;
    return text.left(end);
}

QString FilterComboWithoutLeadingSpace(const QString& AText)
{
    qsizetype start = 0;
    while (start < AText.size() && AText.at(start).isSpace())
        ++start;
    return AText.mid(start);
}

bool FilterComboKeyInserts(const QKeyEvent* AEvent)
{
    return !AEvent->text().isEmpty() && AEvent->text().at(0).isPrint()
        && !(AEvent->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
}

} // namespace

TFilterComboBox::TFilterComboBox(QWidget* AParent) : QComboBox(AParent)
{
    setMaxVisibleItems(20);
}

TFilterComboBox::~TFilterComboBox()
{
    HideDropDown();
}

void TFilterComboBox::SetIncrementalFiltering(bool AValue)
{
    if (AValue == FFiltering)
        return;
    FFiltering = AValue;
    if (!AValue) {
        HideDropDown();
        setEditable(false);
        return;
    }
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    // Qt's own completion writes the first match into the text; the list of matches does the finding here.
    setCompleter(nullptr);
    if (!FList) {
        FMatches = new QStandardItemModel(this);
        FList = new QListView(this);
        // A window of its own that never takes the focus: the typing stays in the box.
        FList->setParent(this, Qt::ToolTip | Qt::FramelessWindowHint);
        FList->setAttribute(Qt::WA_ShowWithoutActivating);
        FList->setFocusPolicy(Qt::NoFocus);
        FList->setModel(FMatches);
        FList->setEditTriggers(QAbstractItemView::NoEditTriggers);
        FList->setSelectionMode(QAbstractItemView::SingleSelection);
        FList->setSelectionBehavior(QAbstractItemView::SelectRows);
        FList->setUniformItemSizes(true);
        FList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        FList->setTextElideMode(Qt::ElideRight);
        FList->installEventFilter(this);
        connect(FList, &QAbstractItemView::clicked, this, [this](const QModelIndex& AIndex) {
            const int item = ItemOfRow(AIndex.row());
            HideDropDown();
            if (item >= 0)
                TakeItem(item);
        });
    }
    lineEdit()->installEventFilter(this);
    connect(lineEdit(), &QLineEdit::textEdited, this, &TFilterComboBox::TextEdited);
}

QLineEdit* TFilterComboBox::SearchEdit() const { return FFiltering ? lineEdit() : nullptr; }
QAbstractItemView* TFilterComboBox::DropDownList() const { return FFiltering ? FList : nullptr; }
bool TFilterComboBox::IsDropDownVisible() const { return FFiltering && FList && FList->isVisible(); }

QList<int> TFilterComboBox::MatchingItems(const QString& AText) const
{
    const QString text = FilterComboWithoutLeadingSpace(AText);
    QList<int> result;
    if (text.trimmed().isEmpty())
        return result;
    std::array<QList<int>, 3> ranks;
    for (int i = 0; i < count(); ++i) {
        const int rank = FilterComboMatchRank(itemText(i), text);
        if (rank >= 0)
            ranks[static_cast<size_t>(rank)] << i;
    }
    for (const QList<int>& r : ranks)
        result += r;
    return result;
}

int TFilterComboBox::IdentifiedItem(const QString& AText) const
{
    const QString text = AText.trimmed();
    if (text.isEmpty())
        return -1;
    int byCode = -1;
    int codes = 0;
    for (int i = 0; i < count(); ++i) {
        const QString item = itemText(i);
        if (item.trimmed().compare(text, Qt::CaseInsensitive) == 0)
            return i;
        if (FilterComboItemCode(item).compare(text, Qt::CaseInsensitive) == 0 && codes++ == 0)
            byCode = i;
    }
    if (codes == 1)
        return byCode;
    const QList<int> matches = MatchingItems(text);
    return matches.size() == 1 ? matches.first() : -1;
}

int TFilterComboBox::ItemOfRow(int ARow) const
{
    if (!FMatches || ARow < 0 || ARow >= FMatches->rowCount())
        return -1;
    const int item = FMatches->item(ARow)->data(Qt::UserRole).toInt();
    return item < count() ? item : -1;
}

void TFilterComboBox::TextEdited(const QString& AText)
{
    const bool inserted = FKeyInserts;
    FKeyInserts = false;
    FUserHighlight = false;
    if (AText.trimmed().isEmpty()) {
        HideDropDown();
        emit MatchesChanged();
        return;
    }
    const QList<int> items = MatchingItems(AText);
    // One item left: the rest of its text follows the typed part, selected, so that typing on replaces it.
    // Never after a deletion, which would put back what the user just removed.
    if (inserted && items.size() == 1) {
        const QString full = itemText(items.first());
        if (full.size() > AText.size() && full.startsWith(AText, Qt::CaseInsensitive)) {
            lineEdit()->setText(full);
            lineEdit()->setSelection(static_cast<int>(full.size()), static_cast<int>(AText.size() - full.size()));
        }
    }
    ShowMatches(items);
}

void TFilterComboBox::ShowMatches(const QList<int>& AItems)
{
    FMatches->clear();
    for (int item : AItems) {
        auto* row = new QStandardItem(itemText(item));
        row->setData(item, Qt::UserRole);
        FMatches->appendRow(row);
    }
    if (AItems.isEmpty() || !isVisible()) {
        HideDropDown();
    } else {
        FList->setCurrentIndex(FMatches->index(0, 0));
        PlaceDropDown();
        if (!FList->isVisible()) {
            FList->show();
            // A click anywhere else closes the list.
            qApp->installEventFilter(this);
        }
        FList->scrollTo(FList->currentIndex());
    }
    emit MatchesChanged();
}

void TFilterComboBox::PlaceDropDown()
{
    if (FWatchedWindow != window()) {
        if (FWatchedWindow)
            FWatchedWindow->removeEventFilter(this);
        FWatchedWindow = window();
        FWatchedWindow->installEventFilter(this);
    }
    // The list is a window of its own, which inherits no font: it takes the box's, that of the window's scale.
    if (FList->font() != font())
        FList->setFont(font());
    const int total = FMatches->rowCount();
    const int rows = std::clamp(total, 1, std::max(1, maxVisibleItems()));
    const int frame = 2 * FList->frameWidth();
    const int height = rows * std::max(1, FList->sizeHintForRow(0)) + frame;
    const int scrollBar = total > rows ? FList->verticalScrollBar()->sizeHint().width() : 0;
    const QRect area = screen() ? screen()->availableGeometry() : QRect(0, 0, 1920, 1080);
    const int width = std::min(std::max(this->width(), FList->sizeHintForColumn(0) + frame + scrollBar + 8), area.width());
    const QPoint top = mapToGlobal(QPoint(0, 0));
    QPoint pos(top.x(), top.y() + this->height());
    // Above the box when it does not fit under it.
    if (pos.y() + height > area.bottom() + 1 && top.y() - height >= area.top())
        pos.setY(top.y() - height);
    pos.setX(std::clamp(pos.x(), area.left(), std::max(area.left(), area.right() + 1 - width)));
    FList->setGeometry(QRect(pos, QSize(width, height)));
}

void TFilterComboBox::MoveHighlight(int ADelta)
{
    const int total = FMatches->rowCount();
    if (total == 0)
        return;
    const QModelIndex current = FList->currentIndex();
    const int row = current.isValid() ? std::clamp(current.row() + ADelta, 0, total - 1) : (ADelta > 0 ? 0 : total - 1);
    FList->setCurrentIndex(FMatches->index(row, 0));
    FUserHighlight = true;
}

void TFilterComboBox::HideDropDown()
{
    if (FList && FList->isVisible())
        FList->hide();
    if (QCoreApplication::instance())
        qApp->removeEventFilter(this);
}

void TFilterComboBox::showPopup()
{
    HideDropDown();
    QComboBox::showPopup();
}

void TFilterComboBox::TakeItem(int AIndex)
{
    if (currentIndex() != AIndex)
        setCurrentIndex(AIndex);
    if (lineEdit() && lineEdit()->text() != itemText(AIndex))
        lineEdit()->setText(itemText(AIndex));
    emit activated(AIndex);
}

void TFilterComboBox::KeepText(const QString& AText)
{
    // A text that names no item chooses none; it stays for the user to correct.
    if (currentIndex() >= 0)
        setCurrentIndex(-1);
    if (lineEdit()->text() != AText)
        lineEdit()->setText(AText);
}

bool TFilterComboBox::AcceptTypedText(bool ATakeHighlighted)
{
    if (!FFiltering || !lineEdit())
        return false;
    const QString text = lineEdit()->text();
    int item = -1;
    if (IsDropDownVisible() && (ATakeHighlighted || FUserHighlight) && FList->currentIndex().isValid())
        item = ItemOfRow(FList->currentIndex().row());
    HideDropDown();
    // The chosen item's own text: kept as it is, also when another item has the same text.
    if (item < 0 && currentIndex() >= 0 && itemText(currentIndex()) == text)
        return true;
    if (item < 0)
        item = IdentifiedItem(text);
    if (item >= 0) {
        TakeItem(item);
        return true;
    }
    KeepText(text);
    return false;
}

void TFilterComboBox::keyPressEvent(QKeyEvent* AEvent)
{
    if (!FFiltering || !lineEdit()) {
        QComboBox::keyPressEvent(AEvent);
        return;
    }
    const int key = AEvent->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (IsDropDownVisible() && !(AEvent->modifiers() & (Qt::AltModifier | Qt::ControlModifier))) {
        const int page = std::max(1, std::min(FMatches->rowCount(), maxVisibleItems()) - 1);
        switch (key) {
        case Qt::Key_Up: MoveHighlight(-1); AEvent->accept(); return;
        case Qt::Key_Down: MoveHighlight(1); AEvent->accept(); return;
        case Qt::Key_PageUp: MoveHighlight(-page); AEvent->accept(); return;
        case Qt::Key_PageDown: MoveHighlight(page); AEvent->accept(); return;
        case Qt::Key_Escape: HideDropDown(); AEvent->accept(); return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Enter picks from the open list; the window's default button waits for the next one.
            AcceptTypedText(true);
            AEvent->accept();
            return;
        default: break;
        }
    }
    if (enter)
        AcceptTypedText(false);
    FKeyInserts = FilterComboKeyInserts(AEvent);
    QComboBox::keyPressEvent(AEvent);
    FKeyInserts = false;
}

void TFilterComboBox::focusInEvent(QFocusEvent* AEvent)
{
    QComboBox::focusInEvent(AEvent);
    // A chosen item's text is selected, so that typing searches anew instead of adding to it.
    if (FFiltering && lineEdit() && AEvent->reason() != Qt::ActiveWindowFocusReason && AEvent->reason() != Qt::PopupFocusReason
        && currentIndex() >= 0 && lineEdit()->text() == itemText(currentIndex()))
        lineEdit()->selectAll();
}

void TFilterComboBox::focusOutEvent(QFocusEvent* AEvent)
{
    QComboBox::focusOutEvent(AEvent);
    if (!FFiltering || !lineEdit())
        return;
    // The window only lost the activation (a message, another program): the user has not left the box.
    if (AEvent->reason() == Qt::ActiveWindowFocusReason || AEvent->reason() == Qt::PopupFocusReason) {
        HideDropDown();
        return;
    }
    AcceptTypedText(false);
}

void TFilterComboBox::hideEvent(QHideEvent* AEvent)
{
    HideDropDown();
    QComboBox::hideEvent(AEvent);
}

bool TFilterComboBox::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    const QEvent::Type type = AEvent->type();
    if (AWatched == FList && FList && type == QEvent::KeyPress) {
        // The list never has the focus: a key sent to it belongs to the box.
        QApplication::sendEvent(this, AEvent);
        return true;
    }
    if (lineEdit() && AWatched == lineEdit() && type == QEvent::KeyPress)
        FKeyInserts = FilterComboKeyInserts(static_cast<QKeyEvent*>(AEvent));
    if (IsDropDownVisible()) {
        if (AWatched == FWatchedWindow.data()
            && (type == QEvent::Move || type == QEvent::Resize || type == QEvent::Hide || type == QEvent::WindowDeactivate))
            HideDropDown();
        else if (type == QEvent::MouseButtonPress || type == QEvent::NonClientAreaMouseButtonPress) {
            auto* widget = qobject_cast<QWidget*>(AWatched);
            if (widget && widget != FList && !FList->isAncestorOf(widget) && widget != this && !isAncestorOf(widget))
                HideDropDown();
        }
    }
    return QComboBox::eventFilter(AWatched, AEvent);
}
