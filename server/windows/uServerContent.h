#pragma once
// The maker's content in the main window: the notices on the status bar and the start page, and the
// messages and questions notifiers in the group "Pomoc", started for every signed-in user.

#include "server/uAppMessageServer.h"
#include "server/uAppQuestionUpdate.h"

struct TVerbilSession;

// The messages settings of a session: the maker's server from the program parameters, the session's
// connection and the signed-in user.
TAppMessageSettings VerbilMessageSettings(const TVerbilSession& ASession);
// The question settings of a session: its message settings with the user's display name, rights and the
// program version; clients and areas left to their defaults.
TAppQuestionSettings VerbilQuestionSettings(const TVerbilSession& ASession);
// Fills the main window's hooks (once per process is enough; again is harmless).
void RegisterServerContent();
