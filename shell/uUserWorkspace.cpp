/*
 * Ties the ribbon, its permissions and the pinned windows to the signed-in user through one
 * process-wide state. Attaching comes first, because a user switch does nothing while the product
 * key is empty. A switch saves the old user's tab, changes the settings store and the pins, then
 * restores the new user's tab.
 */
#include "shell/uUserWorkspace.h"

#include "platform/data/DbConnection.h"
#include "shell/uAppMdiPins.h"
#include "shell/uAppRibbonLayout.h"
#include "shell/uAppUserSettings.h"
#include "shell/uUserSettingsStore.h"
#include "users/menu/uMenuPermissions.h"

#include <QPointer>

namespace {

struct TUserWorkspaceState {
    QString ProductKey;
    // QPointer turns null when the object is destroyed, so the tab functions test both pointers
    // before use.
    QPointer<TAppRibbon> Ribbon;
    QPointer<TMenuPermissions> Permissions;
    QString User;
};

TUserWorkspaceState& WorkspaceState()
{
    static TUserWorkspaceState state;
    return state;
}

} // namespace

QString ChosenTabSettingKey()
{
    return WorkspaceState().ProductKey + QStringLiteral("\\Zakladka wstazki");
}

QString WorkspaceUser()
{
    return WorkspaceState().User;
}

void AttachUserWorkspace(TAppRibbon* ARibbon, TMenuPermissions* APermissions, const QString& AProductKey)
{
    DetachUserWorkspace();
    auto& s = WorkspaceState();
    s.ProductKey = AProductKey;
    s.Ribbon = ARibbon;
    s.Permissions = APermissions;
    if (ARibbon) TAppMdiPins::Initialize(ARibbon, AProductKey);
}

void SetWorkspaceUser(TDbConnection* AConnection, const TUser& AUser)
{
    auto& s = WorkspaceState();
    if (s.ProductKey.isEmpty()) return;
    const QString key = AUser.Id != 0 ? AUser.Login : QString();
    const bool changed = key != s.User;
    // Has to run before SetAppUserSettings, while settings still go to the leaving user. From
    // "anna" to "jan": anna's tab is saved, the store changes, then jan's tab is restored.
    if (changed && !s.User.isEmpty()) SaveChosenTab();
    std::shared_ptr<IAppUserSettingsStore> store;
    if (!key.isEmpty() && AConnection && AConnection->Connected() && AUser.Id >= 1)
        store = std::make_shared<TUserSettingsStore>(AConnection, AUser.Id);
    SetAppUserSettings(key, store);
    s.User = key;
    TAppMdiPins::SetUser(key);
    if (changed && !key.isEmpty()) RestoreChosenTab();
}

void SaveChosenTab()
{
    auto& s = WorkspaceState();
    if (!s.Ribbon || !s.Permissions) return;
    QWidget* tab = s.Permissions->ChosenTab(s.Ribbon);
    const int index = tab ? s.Ribbon->indexOf(tab) : -1;
    if (index < 0) return;
    const QString caption = s.Ribbon->tabText(index);
    if (!caption.isEmpty()) WriteAppUserSetting(ChosenTabSettingKey(), caption);
}

void RestoreChosenTab()
{
    auto& s = WorkspaceState();
    if (!s.Ribbon || !s.Permissions) return;
    const QString caption = ReadAppUserSetting(ChosenTabSettingKey(), QString());
    if (caption.isEmpty()) return;
    for (int i = 0; i < s.Ribbon->count(); ++i) {
        // The caption is what was saved, so a tab is found even at another index; without a match
        // the ribbon stays as it is.
        if (s.Ribbon->tabText(i).compare(caption, Qt::CaseInsensitive) == 0) {
            s.Permissions->SetChosenTab(s.Ribbon, s.Ribbon->widget(i));
            return;
        }
    }
}

void DetachUserWorkspace()
{
    auto& s = WorkspaceState();
    // Saved while the ribbon and the user's settings are still attached; the state is reset last.
    if (!s.User.isEmpty()) SaveChosenTab();
    TAppMdiPins::Finalize();
    ClearAppUserSettings();
    s = TUserWorkspaceState();
}
