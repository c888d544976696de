/*
 * Extends two platform widgets through event filters. In a filter combo the first match is
 * highlighted when the list opens, when the matches change and before Enter is handled. For grids,
 * an application-wide filter turns the wheel into steps of the focused row. During navigation by
 * wheel, key or mouse, TAppWheelFocusDefer replaces the grid's OnFocusedRecordChanged with its own
 * handler, and the window's handler runs after a pause or when another action flushes it. The
 * filter and the deferral share WheelState, whose WheelMoving and Navigating flags decide whether
 * a row change is held back.
 */
#include "ui/uAppSearchCombo.h"

#include "platform/widgets/FilterComboBox.h"
#include "platform/widgets/GridView.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableView>
#include <QTimer>
#include <QWheelEvent>

namespace {

struct TWheelProgramState {
    // True only during the SetFocusedRow call in AppWheelOnGrid.
    bool WheelMoving = false;
    // Set for a navigation key or a left click in a grid and cleared by a zero timer, once the
    // event loop has moved on.
    bool Navigating = false;
    QPointer<TGridTableView> AccumulatorSite;
    // Wheel movement not yet worth a whole row; it belongs to AccumulatorSite and is dropped when
    // another grid gets the wheel.
    int Remainder = 0;
    TAppMouseWheelEvents* Events = nullptr;
    TAppWheelFocusDefer* Defer = nullptr;
};

TWheelProgramState& WheelState()
{
    static TWheelProgramState state;
    return state;
}

// The grid whose data area the widget belongs to, when the grid is not editing a cell.
TGridTableView* WheelGridOf(QObject* AObject, bool AWhenEditing = false)
{
    for (QObject* o = AObject; o; o = o->parent()) {
        if (auto* grid = qobject_cast<TGridTableView*>(o)) {
            if (!AWhenEditing && grid->IsEditingCell())
                return nullptr;
            return grid;
        }
        // The search ends at the window, so a widget in a dialog owned by the grid does not count
        // as part of the grid.
        if (o->isWidgetType() && static_cast<QWidget*>(o)->isWindow())
            break;
    }
    return nullptr;
}

// In a multi-select view the anchor of Shift selection is put on the focused row when it is lost.
void FixSelectionAnchor(TGridTableView* AView)
{
    if (!AView || !AView->MultiSelect())
        return;
    const int row = AView->FocusedRow();
    if (row < 0)
        return;
    QItemSelectionModel* sel = AView->Table()->selectionModel();
    // Select without Clear adds the focused row and leaves the other selected rows alone.
    if (!sel->isRowSelected(row, QModelIndex()))
        sel->select(AView->Table()->model()->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

} // namespace

// The deferral's own reaction, told apart from the window's by its type.
struct TAppWheelDeferHandler {
    void operator()(TGridTableView* AView, int APrevious, int AFocused, bool ANewItem) const
    {
        TAppWheelFocusDefer::Instance()->OwnHandler(AView, APrevious, AFocused, ANewItem);
    }
};

// --- Search combo ---------------------------------------------------------------------------------

TAppSearchCombo::TAppSearchCombo(TFilterComboBox* ACombo) : QObject(ACombo), FCombo(ACombo)
{
    setObjectName(QStringLiteral("AppSearchCombo"));
    if (QAbstractItemView* list = ACombo->DropDownList()) {
        FList = list;
        list->installEventFilter(this);
    }
}

TAppSearchCombo* TAppSearchCombo::Find(const TFilterComboBox* ACombo)
{
    return ACombo ? ACombo->findChild<TAppSearchCombo*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

TAppSearchCombo* TAppSearchCombo::Attach(TFilterComboBox* ACombo)
{
    // Without incremental filtering there is no list of matches to choose from, so nothing is
    // attached.
    if (!ACombo || !ACombo->IncrementalFiltering())
        return nullptr;
    if (TAppSearchCombo* existing = Find(ACombo))
        return existing;
    return new TAppSearchCombo(ACombo);
}

void TAppSearchCombo::AttachAll(QWidget* AForm)
{
    if (!AForm)
        return;
    // findChildren also reaches into dialogs owned by the form; the window() test leaves their
    // combos out.
    for (TFilterComboBox* combo : AForm->findChildren<TFilterComboBox*>())
        if (combo->window() == AForm)
            Attach(combo);
}

void TAppSearchCombo::Popup()
{
    QLineEdit* edit = FCombo->SearchEdit();
    // Remembering the edit keeps a reopened list from connecting MatchesChanged a second time.
    if (edit && edit != FSearchEdit) {
        FSearchEdit = edit;
        // Every new list of matches, after the box has filled it for the new text.
        connect(FCombo, &TFilterComboBox::MatchesChanged, this, [this] { SelectFirst(false); });
    }
    SelectFirst(false);
}

int TAppSearchCombo::HighlightedIndex() const
{
    QAbstractItemView* list = FCombo->DropDownList();
    if (!list || !list->currentIndex().isValid())
        return -1;
    // Rows of the filtered list differ from item indexes, and MatchingItems speaks of items.
    return FCombo->ItemOfRow(list->currentIndex().row());
}

bool TAppSearchCombo::SelectFirst(bool AOnlyWhenHidden)
{
    QAbstractItemView* list = FCombo->DropDownList();
    QLineEdit* edit = FCombo->SearchEdit();
    if (!list || !edit || !list->isVisible())
        return false;
    const QString text = edit->text();
    if (text.isEmpty())
        return false;
    // The list shows the matches of the typed part; a completion after it is not part of the search.
    const QString typed = edit->hasSelectedText() && edit->selectionStart() > 0 && edit->selectionEnd() == text.size()
                              ? text.left(edit->selectionStart())
                              : text;
    // With "Warszawa" in the box and "rszawa" selected, the selection runs from 2 to 8, the end of
    // the text, so only "Wa" is searched for. If the whole text is selected, the start is 0 and
    // all of it counts as typed.
    const QList<int> matching = FCombo->MatchingItems(typed);
    if (matching.isEmpty())
        return false;
    const int highlighted = HighlightedIndex();
    // On Enter, a match the user has moved to with the arrows is kept; the first one is taken only
    // when the highlight is not on a match.
    if (AOnlyWhenHidden && matching.contains(highlighted))
        return false;
    if (highlighted != matching.first()) {
        // The match is an item index, so its row has to be found by asking each row for its item.
        for (int r = 0; r < list->model()->rowCount(); ++r) {
            if (FCombo->ItemOfRow(r) == matching.first()) {
                const QModelIndex index = list->model()->index(r, 0);
                list->setCurrentIndex(index);
                list->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect);
                break;
            }
        }
    }
    return true;
}

bool TAppSearchCombo::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    // Compared with the list kept at attaching: the list sends events while the combo is being destroyed.
    if (AWatched == FList) {
        // Popup waits until the Show event has been handled; with this object as context, the
        // timer call is dropped if the object is destroyed first.
        if (AEvent->type() == QEvent::Show)
            QTimer::singleShot(0, this, [this] { Popup(); });
        else if (AEvent->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(AEvent)->key();
            // Runs before the list handles Enter, so the list accepts the row highlighted here.
            if (key == Qt::Key_Return || key == Qt::Key_Enter)
                SelectFirst(true);
        }
    }
    return false;
}

// --- Deferral ---------------------------------------------------------------------------------------

TAppWheelFocusDefer::TAppWheelFocusDefer() : FTimer(new QTimer(this))
{
    // Each Start and each held-back change restarts the single-shot timer, so it fires 250 ms
    // after the last movement.
    FTimer->setInterval(250);
    FTimer->setSingleShot(true);
    connect(FTimer, &QTimer::timeout, this, &TAppWheelFocusDefer::Flush);
}

TGridTableView* TAppWheelFocusDefer::View() const { return FView; }

TAppWheelFocusDefer* TAppWheelFocusDefer::Instance()
{
    TWheelProgramState& s = WheelState();
    if (!s.Defer)
        s.Defer = new TAppWheelFocusDefer();
    return s.Defer;
}

void TAppWheelFocusDefer::Start(TGridTableView* AView)
{
    if (!AView)
        return;
    // Only one grid is held at a time; the previous one gets its handler and its pending call
    // before the next is taken over.
    if (FView && FView != AView)
        Flush();
    // A grid without a handler has nothing to hold back. The type test keeps the deferral from
    // saving its own handler as the window's, which Flush would then put back.
    if (!FView && AView->OnFocusedRecordChanged && !AView->OnFocusedRecordChanged.target<TAppWheelDeferHandler>()) {
        FView = AView;
        FHandler = AView->OnFocusedRecordChanged;
        FChanged = false;
        AView->OnFocusedRecordChanged = TAppWheelDeferHandler();
        // A grid being destroyed is let go without calling the window's handler for it.
        connect(AView, &TGridTableView::AboutToBeDestroyed, this, [this](TGridTableView* AGone) {
            if (FView == AGone)
                Forget();
        });
    }
    FTimer->start();
}

void TAppWheelFocusDefer::OwnHandler(TGridTableView* AView, int APrevious, int AFocused, bool ANewItem)
{
    TWheelProgramState& s = WheelState();
    // The change is only noted here; Flush reports it later.
    if (s.WheelMoving || s.Navigating) {
        FChanged = true;
        FTimer->start();
        return;
    }
    // A change outside navigation: stop holding back and react at once.
    auto handler = FHandler;
    if (FView == AView)
        AView->OnFocusedRecordChanged = handler;
    // The state is cleared before the call, so a handler that moves the focus or opens a window
    // finds the deferral idle. The local copy is needed because Forget empties FHandler.
    Forget();
    if (handler)
        handler(AView, APrevious, AFocused, ANewItem);
}

void TAppWheelFocusDefer::Forget()
{
    // Does not give the grid its handler back; OwnHandler and Flush do that before they call this.
    FTimer->stop();
    if (FView)
        disconnect(FView, &TGridTableView::AboutToBeDestroyed, this, nullptr);
    FView = nullptr;
    FHandler = nullptr;
    FChanged = false;
}

void TAppWheelFocusDefer::Flush()
{
    FTimer->stop();
    QPointer<TGridTableView> view = FView;
    auto handler = FHandler;
    const bool changed = FChanged;
    // A handler the window has set in the meantime is not overwritten.
    if (view && view->OnFocusedRecordChanged.target<TAppWheelDeferHandler>())
        view->OnFocusedRecordChanged = handler;
    Forget();
    // Several held-back changes end in one call: five steps from row 3 to row 8 report only the
    // final record. The previous row is given as -1, since the starting row is not kept.
    if (view && changed && handler)
        handler(view, -1, view->FocusedRecordIndex(), false);
}

// --- Mouse wheel and navigation -------------------------------------------------------------------

void AppWheelOnGrid(TGridTableView* AView, int ADelta)
{
    TWheelProgramState& s = WheelState();
    if (s.AccumulatorSite != AView) {
        s.AccumulatorSite = AView;
        s.Remainder = 0;
    }
    // Fine-grained wheels send less than 120 per event: three deltas of 50 add up to 150, which
    // moves one row and keeps 30. Division truncates towards zero, so -150 likewise gives -1 row
    // and keeps -30.
    const int total = s.Remainder + ADelta;
    const int rows = total / 120;
    s.Remainder = total - rows * 120;
    const int count = AView->DisplayRowCount();
    if (rows == 0 || count == 0)
        return;
    const int focused = AView->FocusedRow();
    // A positive delta moves up: from row 5, one step leads to row 4, and at row 0 the focus
    // stays.
    const int next = std::clamp(focused - rows, 0, count - 1);
    if (next != focused) {
        // Must come before SetFocusedRow, or the window's handler would run at every step.
        TAppWheelFocusDefer::Instance()->Start(AView);
        s.WheelMoving = true;
        AView->SetFocusedRow(next);
        s.WheelMoving = false;
        FixSelectionAnchor(AView);
    }
    AView->MakeFocusedRowVisible();
    // repaint() draws at once, where update() would let a fast series of wheel events merge into
    // one paint.
    AView->Table()->viewport()->repaint();
}

TAppMouseWheelEvents::TAppMouseWheelEvents() { qApp->installEventFilter(this); }
TAppMouseWheelEvents::~TAppMouseWheelEvents() = default;

bool TAppMouseWheelEvents::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    TWheelProgramState& s = WheelState();
    TAppWheelFocusDefer* defer = s.Defer;
    switch (AEvent->type()) {
    case QEvent::KeyPress: {
        if (static_cast<QKeyEvent*>(AEvent)->isAutoRepeat() && s.Navigating)
            return false;
        TGridTableView* view = WheelGridOf(AWatched);
        const int key = static_cast<QKeyEvent*>(AEvent)->key();
        const bool navigation = key == Qt::Key_PageUp || key == Qt::Key_PageDown || key == Qt::Key_End || key == Qt::Key_Home
            || key == Qt::Key_Left || key == Qt::Key_Up || key == Qt::Key_Right || key == Qt::Key_Down;
        // Only keys sent to the table itself count, not those typed into another widget inside the
        // grid.
        if (view && navigation && AWatched == view->Table()) {
            // Done before the grid sees the key, so that Shift with an arrow extends from the
            // focused row.
            FixSelectionAnchor(view);
            TAppWheelFocusDefer::Instance()->Start(view);
            s.Navigating = true;
            // The flag covers the processing of this key only.
            QTimer::singleShot(0, qApp, [] { WheelState().Navigating = false; });
        } else if (!navigation && defer) {
            // Another key may act on the focused record, so the window's handler has to catch up
            // first.
            defer->Flush();
        }
        return false;
    }
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(AEvent);
        TGridTableView* view = WheelGridOf(AWatched);
        const bool inData = view && AWatched == view->Table()->viewport();
        if (mouse->button() == Qt::LeftButton && inData) {
            FixSelectionAnchor(view);
            TAppWheelFocusDefer::Instance()->Start(view);
            s.Navigating = true;
            QTimer::singleShot(0, qApp, [] { WheelState().Navigating = false; });
        } else if (defer && (mouse->button() != Qt::LeftButton || !view)) {
            // A left press elsewhere in the same grid, such as on its header, does not end the
            // waiting.
            defer->Flush();
        }
        return false;
    }
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent*>(AEvent)->button() == Qt::LeftButton && defer) {
            TGridTableView* view = WheelGridOf(AWatched);
            // The flag from the press may be cleared by the time the button is released, so it is
            // set again for the held grid and a row change made on release is deferred too.
            s.Navigating = defer->Pending() && view && view == defer->View();
            if (s.Navigating)
                QTimer::singleShot(0, qApp, [] { WheelState().Navigating = false; });
        }
        return false;
    case QEvent::MouseButtonDblClick:
        // Flushed before the grid handles the double click, so the window already follows the
        // focused row.
        if (defer)
            defer->Flush();
        return false;
    case QEvent::MouseMove:
        // Leaving the held grid brings the window up to date before the user reaches its other
        // controls.
        if (defer && defer->Pending() && WheelGridOf(AWatched) != defer->View())
            defer->Flush();
        return false;
    case QEvent::Wheel: {
        auto* wheel = static_cast<QWheelEvent*>(AEvent);
        TGridTableView* view = WheelGridOf(AWatched, true);
        if (!view || AWatched != view->Table()->viewport() || !view->isEnabled())
            return false;
        // A cell being edited gets the wheel unchanged.
        if (view->IsEditingCell() || wheel->angleDelta().y() == 0)
            return false;
        AppWheelOnGrid(view, wheel->angleDelta().y());
        // Consumes the event, so the table does not scroll by itself as well.
        return true;
    }
    default:
        return false;
    }
}

void InstallAppMouseWheel()
{
    // Needs an existing QApplication, because the constructor installs the filter on it.
    if (!WheelState().Events)
        WheelState().Events = new TAppMouseWheelEvents();
}

void RemoveAppMouseWheel()
{
    TWheelProgramState& s = WheelState();
    // The filter goes first, since it is what creates and uses the deferral.
    delete s.Events;
    s.Events = nullptr;
    delete s.Defer;
    s.Defer = nullptr;
}
