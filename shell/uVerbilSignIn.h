#pragma once
// Fills the sign-in steps of the start-up (VerbilStartupSteps) with the windows of users/windows: the user
// session lock, the login window, the window scale of the user, the company choice and the takeover watch.
// The executable calls it before ProgramMain; tests install their own steps instead.

#include <QString>

void RegisterVerbilSignIn();
// Fills the backup reminder after start-up and the automatic backup at close with the automatic backup
// of db/windows.
void RegisterVerbilAutoBackup();

// The signed-in user is made the session user at every sign-in (users/uAppUser.h: AppUserLogin,
// AppUserIsAdmin and SessionUser, read from the database at each call).
#include "users/uAppUser.h"
