#pragma once
// Fills the sign-in steps of the start-up (VerbilStartupSteps) with the windows of users/windows: the user
// session lock, the login window, the window scale of the user, the company choice and the takeover watch.
// The executable calls it before ProgramMain; tests install their own steps instead.

#include <QString>

void RegisterVerbilSignIn();

// The signed-in user (login and administrator flag) is published at every sign-in through
// invoices/uAppUser.h (AppUserLogin, AppUserIsAdmin).
#include "invoices/uAppUser.h"
