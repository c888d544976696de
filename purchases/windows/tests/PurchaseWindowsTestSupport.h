#pragma once
// Small helpers of the purchase window tests.

#include "platform/rtl/Currency.h"
#include "platform/widgets/LayoutGroup.h"

#include <QString>
#include <QWidget>

inline Currency Zl(const char* AText)
{
    return Currency::FromString(QString::fromUtf8(AText));
}

// Whether the window shows the control: neither it nor a group it stands in is hidden (by its layout item,
// where it has one).
inline bool Shown(QWidget* AControl)
{
    for (QWidget* w = AControl; w && !w->isWindow(); w = w->parentWidget())
        if (TLayoutItem* item = TLayoutItem::Of(w) ? TLayoutItem::Of(w) : nullptr; item ? !item->Visible() : w->isHidden())
            return false;
    return true;
}
