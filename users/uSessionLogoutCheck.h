#pragma once
// A running program's answer to a request to sign out, written by an administrator in the logged-in users
// window or by a takeover from another computer. The main window calls CheckSessionLogoutRequest every
// SessionLogoutCheckIntervalMs while a user is signed in; on a request the lock is already released when
// it returns True, and the caller tells the person ANotice.Message and starts again with the login window.

#include "users/uUserSessionLock.h"

#include <QString>

inline constexpr int SessionLogoutCheckIntervalMs = 3000;

struct TSessionLogoutNotice {
    QString Title;
    QString Message;
    TUserSessionInfo Request;
};

// False (and no change) without a lock, without a signed-in user or without a pending request; a failing
// question counts as no request and is asked again at the next tick.
bool CheckSessionLogoutRequest(TUserSessionLock* ALock, const QString& AUserName, TSessionLogoutNotice& ANotice);
