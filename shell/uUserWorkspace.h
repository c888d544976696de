#pragma once
// The workspace of the signed-in user in the main window: switches the per-user settings to the user's
// store, switches the pinned windows, and saves and restores the ribbon tab the user last chose.

#include "users/uUsers.h"

#include <QString>

class TAppRibbon;
class TDbConnection;
class TMenuPermissions;

void AttachUserWorkspace(TAppRibbon* ARibbon, TMenuPermissions* APermissions, const QString& AProductKey);
// AConnection may be null (no database); an empty user (Id 0) signs the workspace out.
void SetWorkspaceUser(TDbConnection* AConnection, const TUser& AUser);
void DetachUserWorkspace();
QString ChosenTabSettingKey();
void SaveChosenTab();
void RestoreChosenTab();
QString WorkspaceUser();
