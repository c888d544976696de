#pragma once
// Small per-user settings of one window (a ticked box, a chosen page), kept under the same key as the
// window's placement: "Okna\<program>\<window class>".

#include <QString>

class QWidget;

QString WindowSettingsKey(const QWidget* AForm);
// The default when the value is missing or cannot be read.
int ReadWindowSetting(const QString& AKey, const QString& AName, int ADefault);
// Raises ERegistryError when the value cannot be stored.
void WriteWindowSetting(const QString& AKey, const QString& AName, int AValue);
