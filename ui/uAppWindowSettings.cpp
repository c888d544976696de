/*
 * Reads and writes small whole-number settings of a window through TUserRegistry, under the key
 * that TAppWindowState uses for the same window.
 */
#include "ui/uAppWindowSettings.h"

#include "platform/registry/UserRegistry.h"
#include "ui/uAppWindowState.h"

QString WindowSettingsKey(const QWidget* AForm) { return TAppWindowState::StateKey(AForm); }

int ReadWindowSetting(const QString& AKey, const QString& AName, int ADefault)
{
    return TUserRegistry::ReadInteger(AKey, AName, ADefault);
}

void WriteWindowSetting(const QString& AKey, const QString& AName, int AValue) { TUserRegistry::WriteInteger(AKey, AName, AValue); }
