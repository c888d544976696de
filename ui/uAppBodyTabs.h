#pragma once

#include "ui/uAppCodeForm.h"

// The tabbed group that fills the window's body, named "grpTabs".
inline TLayoutGroup* AddBodyTabs(TAppCodeForm* AForm)
{
    TLayoutGroup* tabs = AForm->AddGroup(AForm->Body(), QString(), TLayoutDirection::Tabbed);
    tabs->setObjectName(QStringLiteral("grpTabs"));
    AForm->Body()->SetItemStretch(tabs, 1);
    return tabs;
}
