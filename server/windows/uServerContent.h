#pragma once
// The maker's content in the main window: the notices on the status bar and the start page, and the
// messages notifier in the group "Pomoc", started for every signed-in user.

#include "server/uAppMessageServer.h"

struct TVerbilSession;

// The messages settings of a session: the maker's server from the program parameters, the session's
// connection and the signed-in user.
TAppMessageSettings VerbilMessageSettings(const TVerbilSession& ASession);
// Fills the main window's hooks (once per process is enough; again is harmless).
void RegisterServerContent();
