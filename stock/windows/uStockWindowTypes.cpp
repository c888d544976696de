#include "stock/windows/uStockWindowTypes.h"

#include "ui/uAppDialogs.h"

#include <QPointer>
#include <QWidget>

TProductConfirmFunc DefaultStockConfirm(QWidget* AWindow)
{
    // The caption is read at question time: a window may retitle itself after construction.
    QPointer<QWidget> window(AWindow);
    return [window](const QString& AQuestion) {
        return Confirm(AQuestion, window ? window->windowTitle() : QString());
    };
}
