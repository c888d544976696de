/*
 * Puts a group of theme buttons and a group of window size buttons on a ribbon tab and keeps their
 * check marks equal to the settings in force. A click goes through SelectTheme or SelectScale,
 * which change the program-wide setting and end in Sync. The theme and scale listeners call the
 * same Sync, so check marks are set in one place. The object is a child of the tab, and the
 * buttons are children of the object.
 */
#include "shell/uAppRibbonSettings.h"

#include "platform/rtl/Exception.h"
#include "shell/uAppRibbonLayout.h"
#include "ui/uAppScale.h"

#include <QAction>
#include <QToolBar>

namespace {
const int RibbonSettingsScales[] = {100, 125, 150};
}

TAppRibbonSettings::TAppRibbonSettings(QObject* AOwner) : QObject(AOwner) {}

TAppRibbonSettings* TAppRibbonSettings::Attach(TAppRibbonLayout* ALayout, QWidget* ATab)
{
    if (!ALayout || !ATab)
        throw EArgumentNilException(QStringLiteral("Ustawienia wyglądu wymagają menedżera pasków i zakładki wstążki."));
    auto* self = new TAppRibbonSettings(ATab);
    self->FThemeBar = ALayout->AddBar(QStringLiteral("Wygląd"));
    self->FScaleBar = ALayout->AddBar(QStringLiteral("Wielkość okien"));
    QList<QAction*> themes;
    // ThemeButton finds a button by the number of its mode, so the order of this list has to
    // follow the enum values.
    for (TAppThemeMode mode : {TAppThemeMode::tmSystem, TAppThemeMode::tmLight, TAppThemeMode::tmDark}) {
        auto* a = new QAction(ThemeModeCaption(mode), self);
        a->setToolTip(QStringLiteral("Wygląd programu: jak w Windows, jasny lub ciemny - od razu we wszystkich oknach"));
        a->setCheckable(true);
        a->setData(static_cast<int>(mode));
        // A click flips the check mark before this slot runs; the Sync at the end of SelectTheme
        // puts it right, also when the mode in force was clicked.
        connect(a, &QAction::triggered, self, [self, a] {
            if (!self->FUpdating) self->SelectTheme(a->data().toInt());
        });
        self->FThemeButtons.append(a);
        themes.append(a);
    }
    QList<QAction*> scales;
    for (int percent : RibbonSettingsScales) {
        auto* a = new QAction(ScaleCaption(percent), self);
        a->setToolTip(QStringLiteral("Wielkość wszystkich okien programu: 100%, 125% lub 150% - od razu we wszystkich oknach"));
        a->setCheckable(true);
        a->setData(percent);
        connect(a, &QAction::triggered, self, [self, a] {
            if (!self->FUpdating) self->SelectScale(a->data().toInt());
        });
        self->FScaleButtons.append(a);
        scales.append(a);
    }
    ALayout->SetItems(self->FThemeBar, {}, themes);
    ALayout->SetItems(self->FScaleBar, {}, scales);
    // The tab's present bars go first in the list and the two new ones after them.
    QList<QToolBar*> groups = TAppRibbonLayout::GroupBars(ATab);
    groups << self->FThemeBar << self->FScaleBar;
    ALayout->SetGroups(ATab, groups);
    self->Sync();
    AddThemeListener(self, [self] { self->Sync(); });
    AddScaleListener(self, [self] { self->Sync(); });
    return self;
}

// Both listeners capture the object's pointer, so they have to be removed before it is gone.
TAppRibbonSettings::~TAppRibbonSettings()
{
    RemoveThemeListener(this);
    RemoveScaleListener(this);
}

QAction* TAppRibbonSettings::ThemeButton(TAppThemeMode AMode) const
{
    return FThemeButtons.value(static_cast<int>(AMode));
}

QAction* TAppRibbonSettings::ScaleButton(int AIndex) const
{
    return FScaleButtons.value(AIndex);
}

void TAppRibbonSettings::Sync()
{
    FUpdating = true;
    const int theme = static_cast<int>(ThemeMode());
    for (const auto& a : FThemeButtons)
        if (a) a->setChecked(a->data().toInt() == theme);
    const int scale = CurrentScale();
    for (const auto& a : FScaleButtons)
        if (a) a->setChecked(a->data().toInt() == scale);
    FUpdating = false;
}

// Returns true just for a real change: the mode in force, or an index outside 0 to 2 such as 3,
// gives false and still runs Sync.
bool TAppRibbonSettings::SelectTheme(int AIndex)
{
    bool changed = false;
    if (AIndex >= 0 && AIndex <= 2 && AIndex != static_cast<int>(ThemeMode())) {
        const auto mode = static_cast<TAppThemeMode>(AIndex);
        SetThemeMode(mode, true);
        changed = true;
        if (FOnChanged) FOnChanged(QStringLiteral("Wygląd: ") + ThemeModeCaption(mode));
    }
    Sync();
    return changed;
}

// Returns whether the size is supported, not whether it changed: picking the supported size
// already in force gives true without a call to FOnChanged.
bool TAppRibbonSettings::SelectScale(int APercent)
{
    const bool supported = IsValidScale(APercent);
    if (supported && APercent != CurrentScale()) {
        SetAppScale(APercent, true);
        if (FOnChanged) FOnChanged(QStringLiteral("Wielkość okien: ") + ScaleCaption(APercent));
    }
    Sync();
    return supported;
}
