#pragma once
// The message of what a call raises, for comparing whole Polish messages in one line.

#include "platform/rtl/Exception.h"

#include <QString>

template <typename F>
QString KsefRaisedMessage(F&& AFunction)
{
    try {
        AFunction();
    } catch (const Exception& e) {
        return e.Message();
    }
    return QStringLiteral("<no error>");
}
