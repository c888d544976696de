/*
 * Holds the registered windows and one flag in function-local statics, filled during static
 * initialisation and read later by the checks.
 */
#include "ui/testing/uAppWindowCatalog.h"

namespace {

std::vector<TAppWindowEntry>& AppWindowList()
{
    // Built on the first call, so registrations made by static initialisers work whatever order
    // their files are initialised in.
    static std::vector<TAppWindowEntry> list;
    return list;
}

} // namespace

bool RegisterAppWindow(const QString& AName, TAppWindowMaker AMake)
{
    AppWindowList().push_back({AName, std::move(AMake)});
    return true;
}

const std::vector<TAppWindowEntry>& AppWindowCatalog() { return AppWindowList(); }

namespace {
bool& EveryPageChecked()
{
    static bool checked = false;
    return checked;
}
} // namespace

bool CheckAcceleratorsOnEveryPage() { return EveryPageChecked() = true; }

bool AcceleratorsCheckedOnEveryPage() { return EveryPageChecked(); }
