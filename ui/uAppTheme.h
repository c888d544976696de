#pragma once
// Appearance: one look for every window (Fusion style) in a light or a dark palette, chosen per user
// ("TrybWygladu": follow the desktop, light, dark), and the one-time set-up of the window framework.

#include <QColor>
#include <QImage>
#include <QString>
#include <QStringList>
#include <functional>

enum class TAppThemeMode { tmSystem = 0, tmLight = 1, tmDark = 2 };

// The one-time set-up every window calls first; later calls are cheap.
void EnsureAppTheme();
TAppThemeMode ThemeMode();
// The stored choice; missing or outside 0..2 reads as tmSystem.
TAppThemeMode ReadStoredThemeMode();
void SetThemeMode(TAppThemeMode AMode, bool ASave);
QString ThemeModeCaption(TAppThemeMode AMode);
void FillThemeModeList(QStringList& AList);
// Listeners are called after every switch of the appearance; one per owner.
void AddThemeListener(const void* AOwner, std::function<void()> AListener);
void RemoveThemeListener(const void* AOwner);
bool IsDarkTheme();
QColor ErrorTextColor();
QColor SuccessTextColor();
QColor WarningTextColor();
QColor NormalTextColor();
// The program logo, 128 x 128 with alpha, drawn by the program itself.
QImage CreateLogoImage();
// The font family standing in for "Segoe UI": the nearest installed sans font.
QString AppFontFamily();

// What the desktop says about dark mode; replaceable so tests can switch it.
using TSystemDarkProvider = std::function<bool()>;
void SetSystemDarkProvider(TSystemDarkProvider AProvider);
bool SystemPrefersDark();
// The desktop changed its appearance: re-read it when following the desktop.
void SystemThemeChanged();
