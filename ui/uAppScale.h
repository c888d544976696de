#pragma once
// Window scale: one program-wide scale (100, 125 or 150 percent) applied to every top-level window
// just before it is first shown, stored per user as "SkalaOkien". The same moment runs the two hooks
// through which the other window helpers attach themselves to a window.

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

// Attached to a window once it was brought to the scale: the scale its size corresponds to.
class TAppScaleMarker : public QObject {
    Q_OBJECT
public:
    explicit TAppScaleMarker(QObject* AOwner);
    int Percent = 100;
    bool Shown = false;
    bool Scaling = false;
};

// Keeps a window out of the rescaling done by SetAppScale.
class TAppScaleExcludeMarker : public QObject {
    Q_OBJECT
public:
    explicit TAppScaleExcludeMarker(QObject* AOwner);
};

using TAppFormHook = std::function<void(QWidget*)>;
// Called before a showing window is scaled (grid helpers, layouts, search combos).
TAppFormHook& FormShowingHook();
// Called after it was scaled, and after SetAppScale rescaled a visible window (header, fitting, state).
TAppFormHook& FormScaledHook();

void InitAppScale();
int CurrentScale();
void SetAppScale(int APercent, bool ASave);
void ApplyAppScale(QWidget* AForm);
int AppliedScale(const QObject* AComponent);
QString ScaleCaption(int APercent);
void FillScaleList(QStringList& AList);
int ScaleIndexOf(int APercent);
bool IsValidScale(int APercent);
int NormalizeScale(int APercent);
void SetScaleExcluded(QObject* AOwner, bool AExcluded);
bool IsScaleExcluded(const QWidget* AForm);
// Listeners are told after every SetAppScale; one per owner.
void AddScaleListener(const void* AOwner, std::function<void()> AListener);
void RemoveScaleListener(const void* AOwner);
bool IsAppScaleHooked();
bool IsScalableForm(const QWidget* AControl);

// The scale for a primary monitor of AWidth x AHeight pixels at ADpi dots per inch.
int AutoScaleFor(int AWidth, int AHeight, int ADpi);
int AutoScale();
bool HasStoredScale();
int ReadStoredScale();
void WriteStoredScale(int APercent);
// The process runs windows of its own (console and logic-only processes keep 100 and read nothing).
bool IsWindowedProcess();
// Back to the start-up state (scale 100, not loaded, hook removed, hooks and listeners cleared).
void ResetAppScaleForTesting();
