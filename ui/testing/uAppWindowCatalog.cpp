#include "ui/testing/uAppWindowCatalog.h"

namespace {

std::vector<TAppWindowEntry>& AppWindowList()
{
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
