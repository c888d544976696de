/*
 * Multiplies the sizes in a widget tree by a fraction, changing the widgets in place. The top
 * widget is handled first, then its descendants, each through the same routine for font, size
 * limits, icons, grid columns and layout. Geometry is changed only for child widgets that no
 * layout or composite control positions. The results are rounded to whole pixels and written back,
 * so a second call scales the already scaled values.
 */
#include "platform/widgets/WidgetScaling.h"

#include "platform/widgets/GridView.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QLayout>
#include <QWidget>
#include <cmath>

namespace {

// Rounds to the nearest whole number, halves away from zero: 5 by 3/2 gives (15 + 1) / 2 = 8, and
// -5 gives (-15 - 1) / 2 = -8. The product is formed in 64 bits so that it cannot overflow an int.
int ScaleInt(int AValue, int ANumerator, int ADenominator)
{
    return static_cast<int>((static_cast<long long>(AValue) * ANumerator + (AValue >= 0 ? ADenominator / 2 : -ADenominator / 2)) / ADenominator);
}

void ScaleLayoutBy(QLayout* ALayout, int ANumerator, int ADenominator)
{
    if (!ALayout)
        return;
    const QMargins m = ALayout->contentsMargins();
    ALayout->setContentsMargins(ScaleInt(m.left(), ANumerator, ADenominator), ScaleInt(m.top(), ANumerator, ADenominator),
                                ScaleInt(m.right(), ANumerator, ADenominator), ScaleInt(m.bottom(), ANumerator, ADenominator));
    // Zero needs no scaling, and a negative value means the layout has no single spacing to scale.
    if (ALayout->spacing() > 0)
        ALayout->setSpacing(ScaleInt(ALayout->spacing(), ANumerator, ADenominator));
    // Only nested layouts are followed here; the layout of a child widget is scaled when that
    // widget's own turn comes.
    for (int i = 0; i < ALayout->count(); ++i)
        if (QLayout* inner = ALayout->itemAt(i)->layout())
            ScaleLayoutBy(inner, ANumerator, ADenominator);
}

void ScaleFontOf(QWidget* AWidget, bool ATop, int ANumerator, int ADenominator)
{
    // Only fonts set on the widget itself; children that inherit follow their parent.
    if (!ATop && !(AWidget->testAttribute(Qt::WA_SetFont) && (AWidget->font().resolveMask() & QFont::SizeResolved)))
        return;
    QFont f = AWidget->font();
    // A font sized in points reports a pixel size of -1. Point sizes stay fractional, while pixel
    // sizes are whole and must not reach 0, which Qt refuses.
    if (f.pixelSize() > 0)
        f.setPixelSize(std::max(1, ScaleInt(f.pixelSize(), ANumerator, ADenominator)));
    else
        f.setPointSizeF(f.pointSizeF() * ANumerator / ADenominator);
    AWidget->setFont(f);
}

// Parts that a control places inside itself on every resize (the text box of a spin box or combo box,
// the buttons of a line edit, the viewport and scroll bars of a list): moving them would put them askew.
bool PlacedByItsParent(const QWidget* AWidget)
{
    const QWidget* parent = AWidget->parentWidget();
    return AWidget->objectName().startsWith(QLatin1String("qt_")) || qobject_cast<const QAbstractSpinBox*>(parent)
        || qobject_cast<const QComboBox*>(parent) || qobject_cast<const QLineEdit*>(parent)
        || qobject_cast<const QAbstractScrollArea*>(parent) || qobject_cast<const QTabBar*>(parent)
        || qobject_cast<const QTabWidget*>(parent);
}

void ScaleOneWidget(QWidget* AWidget, bool ATop, int ANumerator, int ADenominator)
{
    ScaleFontOf(AWidget, ATop, ANumerator, ADenominator);
    // Both limits are read before either changes. A width fixed at 100 has both equal, so at 3/2
    // both become 150 and it stays fixed.
    const QSize minSize = AWidget->minimumSize();
    const QSize maxSize = AWidget->maximumSize();
    if (minSize.width() > 0 || minSize.height() > 0)
        AWidget->setMinimumSize(ScaleInt(minSize.width(), ANumerator, ADenominator), ScaleInt(minSize.height(), ANumerator, ADenominator));
    // QWIDGETSIZE_MAX means no limit and has to stay as it is, or scaling down would turn it into
    // a real limit.
    if (maxSize.width() < QWIDGETSIZE_MAX)
        AWidget->setMaximumWidth(ScaleInt(maxSize.width(), ANumerator, ADenominator));
    if (maxSize.height() < QWIDGETSIZE_MAX)
        AWidget->setMaximumHeight(ScaleInt(maxSize.height(), ANumerator, ADenominator));
    if (auto* button = qobject_cast<QAbstractButton*>(AWidget))
        button->setIconSize(QSize(ScaleInt(button->iconSize().width(), ANumerator, ADenominator),
                                  ScaleInt(button->iconSize().height(), ANumerator, ADenominator)));
    if (auto* grid = qobject_cast<TGridTableView*>(AWidget))
        grid->ScaleBy(ANumerator, ADenominator);
    ScaleLayoutBy(AWidget->layout(), ANumerator, ADenominator);
    // ATop is tested first because the top widget may have no parent to ask for a layout.
    if (!ATop && !AWidget->isWindow() && !AWidget->parentWidget()->layout() && !PlacedByItsParent(AWidget))
        AWidget->setGeometry(ScaleInt(AWidget->x(), ANumerator, ADenominator), ScaleInt(AWidget->y(), ANumerator, ADenominator),
                             ScaleInt(AWidget->width(), ANumerator, ADenominator), ScaleInt(AWidget->height(), ANumerator, ADenominator));
}

} // namespace

void ScaleWidgetBy(QWidget* AWidget, int ANumerator, int ADenominator, bool AResize)
{
    if (!AWidget || ANumerator <= 0 || ADenominator <= 0 || ANumerator == ADenominator)
        return;
    // Taken before scaling, since new size limits can already resize the widget.
    const QSize size = AWidget->size();
    ScaleOneWidget(AWidget, true, ANumerator, ADenominator);
    const QList<QWidget*> children = AWidget->findChildren<QWidget*>();
    // Leaves out children that live in windows of their own, such as dialogs. The test relies on
    // AWidget being a window itself.
    for (QWidget* child : children)
        if (child->window() == AWidget)
            ScaleOneWidget(child, false, ANumerator, ADenominator);
    if (AResize)
        AWidget->resize(ScaleInt(size.width(), ANumerator, ADenominator), ScaleInt(size.height(), ANumerator, ADenominator));
}
