#pragma once
// The question archive windows ask before a destructive or replacing action; replaceable so that the
// windows' actions run offscreen.

#include <QString>
#include <functional>

using TDocumentConfirmFunc =
    std::function<bool(const QString& AMessage, const QString& ATitle, bool ADefaultYes, const QString& AYesCaption)>;

// The program's standard question box.
TDocumentConfirmFunc StandardDocumentConfirm();
