#pragma once
// The second step of a sign-in, attached to the login window: a code from the authenticator application
// (or a recovery code) on a computer that is not trusted, or the set-up when an administrator requires it.
// The trusted-computer routines are in users/uTwoFactorLogin.h.

#include "platform/rtl/DateTime.h"
#include "users/uTwoFactorLogin.h"
#include "users/uUsers.h"

#include <QString>

class TDbConnection;
class TfrmLogin;
class TUserTwoFactor;

struct TTwoFactorLogin {
    // Wraps the window's user check and password change; nothing without a window or a connection.
    static void Configure(TfrmLogin* ALogin, TDbConnection* AConnection);
};

bool RunSetup(TUserTwoFactor& ATwoFactor, TDbConnection* AConnection, const TUser& AUser, bool ARequired);
bool SecondStep(TDbConnection* AConnection, const TUser& AUser, QString& AMessage, bool& APassed);
QString TwoFactorLockedText(TDateTime AUntil);
QString AccountName(const QString& ALogin, const TDbConnection* AConnection);
