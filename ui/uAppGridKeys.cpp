/*
 * Turns Enter, Delete, Insert and double clicks in a grid into the actions its window bound.
 * BindGridActions hangs one filter object under the view and installs it on both the table and its
 * viewport. A key arrives first as ShortcutOverride, which the filter claims, then as KeyPress,
 * which runs the action.
 */
#include "ui/uAppGridKeys.h"

#include "platform/widgets/GridView.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTableView>

namespace {

const char AppGridActionsName[] = "AppGridActions";

class TAppGridKeyFilter : public QObject {
public:
    TAppGridKeyFilter(TGridTableView* AView) : QObject(AView), FView(AView) { setObjectName(QLatin1String(AppGridActionsName)); }

    TAppGridActions Actions;

    bool OnDataRow() const { return FView->FocusedRecordIndex() >= 0; }

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override
    {
        if (AEvent->type() == QEvent::MouseButtonDblClick && AWatched == FView->Table()->viewport())
            return DoubleClicked(static_cast<QMouseEvent*>(AEvent));
        if (AEvent->type() != QEvent::KeyPress && AEvent->type() != QEvent::ShortcutOverride)
            return QObject::eventFilter(AWatched, AEvent);
        auto* key = static_cast<QKeyEvent*>(AEvent);
        // The keypad's Enter carries KeypadModifier, so that flag alone does not count as a
        // modifier.
        if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return QObject::eventFilter(AWatched, AEvent);
        std::function<void()> action;
        bool needsRow = true;
        switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter: action = Actions.Edit; break;
        case Qt::Key_Delete:
            // An unbound Delete goes on unclaimed, unlike Enter, which is consumed even without an
            // Edit action.
            if (!Actions.Delete)
                return QObject::eventFilter(AWatched, AEvent);
            action = Actions.Delete;
            break;
        case Qt::Key_Insert:
            if (!Actions.Insert)
                return QObject::eventFilter(AWatched, AEvent);
            action = Actions.Insert;
            needsRow = false;
            break;
        default: return QObject::eventFilter(AWatched, AEvent);
        }
        // Claimed before the window's shortcuts see it; the key press that follows runs the action.
        if (AEvent->type() == QEvent::ShortcutOverride) {
            AEvent->accept();
            return true;
        }
        // Without a focused record Enter and Delete are consumed but do nothing; Insert runs
        // regardless.
        if (action && (!needsRow || OnDataRow()))
            action();
        return true;
    }

private:
    // A double click on a data row edits it; group rows are left to the view, which opens and closes them.
    bool DoubleClicked(QMouseEvent* AEvent)
    {
        if (AEvent->button() != Qt::LeftButton || !Actions.Edit)
            return false;
        // rowAt takes viewport coordinates, which is what the event holds, and gives -1 below the
        // last row.
        const int row = FView->Table()->rowAt(AEvent->position().toPoint().y());
        if (row < 0 || row >= FView->DisplayRowCount() || FView->DisplayRow(row).Kind != TGridRowKind::Data)
            return false;
        // Focus moves first, because Edit takes no argument and can only know the clicked row as
        // the focused one.
        FView->SetFocusedRow(row);
        Actions.Edit();
        return true;
    }

    TGridTableView* FView;
};

} // namespace

void BindGridActions(TGridTableView* AView, TAppGridActions AActions)
{
    if (!AView)
        return;
    auto* filter = AView->findChild<QObject*>(QLatin1String(AppGridActionsName), Qt::FindDirectChildrenOnly);
    // Found by name, as the class has no Q_OBJECT for qobject_cast; no other direct child of the
    // view may use this name.
    auto* keys = static_cast<TAppGridKeyFilter*>(filter);
    if (!keys) {
        keys = new TAppGridKeyFilter(AView);
        AView->Table()->installEventFilter(keys);
        AView->Table()->viewport()->installEventFilter(keys);
    }
    keys->Actions = std::move(AActions);
}

bool HasGridActions(const TGridTableView* AView)
{
    return AView && AView->findChild<QObject*>(QLatin1String(AppGridActionsName), Qt::FindDirectChildrenOnly);
}
