#pragma once
// The signed-in user as the invoice windows and their neighbours read it: the login and whether he is an
// administrator. Written once after a sign-in (and after a user switch) by the program's start-up.

#include <QString>

QString AppUserLogin();
bool AppUserIsAdmin();
void SetAppUser(const QString& ALogin, bool AIsAdmin);
