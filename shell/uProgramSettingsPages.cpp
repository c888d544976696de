/*
 * Keeps one process-wide list of settings pages keyed by caption: registering and unregistering
 * change the very list that readers get by reference, in order of first registration.
 */
#include "shell/uProgramSettingsPages.h"

#include <algorithm>

namespace {

std::vector<TProgramSettingsPageEntry>& ProgramSettingsPageList()
{
    // Built on the first call, so a page can be registered during static initialisation, whatever
    // the order of source files.
    static std::vector<TProgramSettingsPageEntry> pages;
    return pages;
}

} // namespace

void RegisterProgramSettingsPage(const QString& ACaption, TProgramSettingsPageMaker AMake)
{
    auto& pages = ProgramSettingsPageList();
    auto it = std::find_if(pages.begin(), pages.end(), [&](const TProgramSettingsPageEntry& e) { return e.Caption == ACaption; });
    if (it != pages.end())
        it->Make = std::move(AMake);
    else
        pages.push_back({ACaption, std::move(AMake)});
}

void UnregisterProgramSettingsPage(const QString& ACaption)
{
    auto& pages = ProgramSettingsPageList();
    pages.erase(std::remove_if(pages.begin(), pages.end(), [&](const TProgramSettingsPageEntry& e) { return e.Caption == ACaption; }),
                pages.end());
}

const std::vector<TProgramSettingsPageEntry>& ProgramSettingsPages()
{
    return ProgramSettingsPageList();
}
