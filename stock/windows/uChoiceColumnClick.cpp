/*
 * Sorts a viewport's mouse events into ignored, eaten and toggling ones, with the caller's flag
 * carrying a double click over to the release that follows it.
 */
#include "stock/windows/uChoiceColumnClick.h"

#include "ui/uAppCodeForm.h"

#include <QMouseEvent>
#include <QTableView>

TChoiceClick ChoiceColumnClick(const TGridTableView* AView, int AColumn, const QEvent* AEvent, bool& ASkipRelease)
{
    const QEvent::Type type = AEvent->type();
    if (type != QEvent::MouseButtonRelease && type != QEvent::MouseButtonDblClick) return TChoiceClick::ccNone;
    const auto* mouse = static_cast<const QMouseEvent*>(AEvent);
    // The event's position is relative to the viewport, while GridColumnAt is given a point in
    // AView.
    const QPoint at = AView->Table()->viewport()->mapTo(AView, mouse->position().toPoint());
    if (mouse->button() != Qt::LeftButton || GridColumnAt(AView, at) != AColumn) {
        // A double click released outside the column ends here. If the flag stayed set, the next
        // plain click would be swallowed.
        if (type == QEvent::MouseButtonRelease) ASkipRelease = false;
        return TChoiceClick::ccNone;
    }
    if (type == QEvent::MouseButtonDblClick) {
        ASkipRelease = true;
        return TChoiceClick::ccConsumed;
    }
    if (ASkipRelease) {
        ASkipRelease = false;
        return TChoiceClick::ccConsumed;
    }
    return TChoiceClick::ccToggle;
}
