#pragma once
// Pinned windows: a signed-in user pins a tabbed window so that it opens by itself after the next sign-in.
// A pin is the path of the ribbon item that opened the window ("<group>|<caption>", or the item's object
// name); reopening clicks that item again, so the window is made with the same checks and rights. Windows
// opened after a question during the click, or not from the ribbon, cannot be pinned. Main thread only.

#include <QString>
#include <QStringList>

class QAction;
class QToolButton;
class QWidget;
class TAppRibbon;

enum class TAppMdiPinState { psCanPin, psNoWindow, psNoUser, psNotFromRibbon, psAfterQuestion };
using enum TAppMdiPinState;

QString PinStateText(TAppMdiPinState AState);

class TAppMdiPins {
public:
    static void Initialize(TAppRibbon* ARibbon, const QString& AProductKey);
    static void Finalize();
    // True when a reopening of the user's pinned windows was queued.
    static bool SetUser(const QString& AUserKey);
    static void AddAlias(const QString& AOldPath, const QString& ANewPath);
    static void AddItemAlias(const QString& AOldPath, QAction* AItem);

    static QString SettingKey();
    static QStringList Pinned();
    static void Load();
    static void Save();
    static int RestorePinned();
    static void PruneMissing();
    static QString ItemPath(QAction* AItem);
    static QAction* FindItemByPath(const QString& APath);
    static QAction* FindItem(const QString& APath);
    static QString ResolveAlias(const QString& APath);
    static bool ItemUsable(QAction* AItem);
    static QString PinPathOf(QWidget* AWindow);
    static TAppMdiPinState PinState(QWidget* AWindow);
    static bool CanPin(QWidget* AWindow) { return PinState(AWindow) == psCanPin; }
    static bool IsPinned(QWidget* AWindow);
    static bool IsPinnedOrPending(QWidget* AWindow);
    static bool SetPinned(QWidget* AWindow, bool APinned);
    static QWidget* ActiveWindow();
    static void UpdatePinButton();
    static void PinButtonClick();
    static QToolButton* PinButton();

    // Steps of a click, public for the ribbon's hooks.
    static void ItemClicked(QAction* AItem);
    static void ClickEnded(int ASerial);
    static void WindowOpened(const QString& AKey, QWidget* AWindow);
    static void ModalShown();
};
