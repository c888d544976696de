#pragma once
// The message of the error an action raised, for tests that check what the user would read. Replaces the
// …ErrorOf/…MessageOf helper each test file wrote for itself.

#include "platform/rtl/Exception.h"

#include <QString>
#include <utility>

// The message of the E that AAction raised; empty when it raised nothing. Any other exception passes on, so
// a test fails when the action fails in another way than the one it checks.
template <typename E = Exception, typename F>
QString MessageOf(F&& AAction)
{
    try {
        std::forward<F>(AAction)();
    } catch (const E& e) {
        return e.Message();
    }
    return {};
}
