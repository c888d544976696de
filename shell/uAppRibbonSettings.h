#pragma once
// Two ribbon groups of check buttons: "Wygląd" (as the system, light, dark) and "Wielkość okien" (100%,
// 125%, 150%). A click changes every window at once and stores the choice on this computer; the buttons
// follow changes made elsewhere (the settings window) through the theme and scale listeners.

#include "ui/uAppTheme.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>

class QAction;
class QToolBar;
class QWidget;
class TAppRibbonLayout;

class TAppRibbonSettings : public QObject {
    Q_OBJECT
public:
    // EArgumentNilException without a layout or a tab. Owned by the layout's ribbon.
    static TAppRibbonSettings* Attach(TAppRibbonLayout* ALayout, QWidget* ATab);
    ~TAppRibbonSettings() override;

    QAction* ThemeButton(TAppThemeMode AMode) const;
    QAction* ScaleButton(int AIndex) const;
    int ScaleButtonCount() const { return static_cast<int>(FScaleButtons.size()); }
    QToolBar* ThemeBar() const { return FThemeBar; }
    QToolBar* ScaleBar() const { return FScaleBar; }
    void Sync();
    bool SelectTheme(int AIndex);
    bool SelectScale(int APercent);

    std::function<void(const QString&)> FOnChanged;

private:
    explicit TAppRibbonSettings(QObject* AOwner);

    QToolBar* FThemeBar = nullptr;
    QToolBar* FScaleBar = nullptr;
    QList<QPointer<QAction>> FThemeButtons;
    QList<QPointer<QAction>> FScaleButtons;
    bool FUpdating = false;
};
