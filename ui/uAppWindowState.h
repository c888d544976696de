#pragma once
// Window state: sizeable top-level windows reopen with the centre, size, maximised state and splitter
// positions they had when last hidden or destroyed ("Okna\<program>\<window class>").

#include <QObject>
#include <QString>

class QWidget;

class TAppWindowStateMarker : public QObject {
    Q_OBJECT
public:
    explicit TAppWindowStateMarker(QWidget* AForm);
    static TAppWindowStateMarker* Find(const QWidget* AForm);
    static TAppWindowStateMarker* Ensure(QWidget* AForm);
    bool Restored = false;
    // Taken while the window is whole: its class is no longer known while it is being destroyed.
    QString Key;

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    QWidget* FForm;
};

class TAppWindowState {
public:
    // Wraps FormScaledHook: the fitting runs first, then the restore.
    static void Initialize();
    static QString StateKey(const QWidget* AForm);
    static bool ResetKeysHeld();
    static bool TakesPart(const QWidget* AForm);
    // True when a stored placement was applied.
    static bool Restore(QWidget* AForm);
    // The window a window belongs to: its parent's window, else the visible main window (not itself).
    static QWidget* Owner(const QWidget* AForm);
    // Centres the window on its owner (on its screen without one), inside that screen's work area.
    static void CentreOnOwner(QWidget* AForm);
    // Moves the window into the work area of its screen (its top left corner first).
    static void KeepOnScreen(QWidget* AForm);
    static void Save(QWidget* AForm);
    static bool Enabled();
    static void SetEnabled(bool AEnabled);
};
