#pragma once
// Tabbed child windows: the main window hosts module windows as tabs opened by key (the open one is
// brought to the front), keeps the key-to-window registry, ties objects to a window's lifetime, lets a
// tab be undocked into a free window and docked back, and shows the active tab's status line in a panel
// of its status bar.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QMainWindow;
class QMdiArea;
class QMdiSubWindow;
class QPushButton;
class QStatusBar;
class QToolButton;
class QWidget;
class TLayoutGroup;

// Modal results (as the dialogs use them) that a tab has no use for.
inline constexpr int AppMdiCancelResult = 2;
inline constexpr int AppMdiCloseResult = 8;

// Found among the children of its window.
class TAppMdiLink : public QObject {
    Q_OBJECT
public:
    explicit TAppMdiLink(QWidget* AForm);
    ~TAppMdiLink() override;
    // The window's link, created when it has none yet.
    static TAppMdiLink* Find(QWidget* AForm);
    void Add(std::shared_ptr<void> AObject);
    void Attach(const QString& AKey);
    void Undocked();
    bool ShowDockButton(bool AVisible);
    QPushButton* DockButton() const { return FDockButton; }
    const QString& Key() const { return FKey; }

private:
    QWidget* FForm;
    QString FKey;
    std::vector<std::shared_ptr<void>> FObjects;
    bool FRegistered = false;
    QPushButton* FDockButton = nullptr;
};

class TAppMdiHostLink : public QObject {
    Q_OBJECT
public:
    explicit TAppMdiHostLink(QMainWindow* AHost);
    QLabel* StatusPanel();
    void ShowActiveStatus();
    void StatusChanged(QWidget* AForm);
    void PageChanged();
    QString TabHint(int ATabIndex) const;
    void UndockClick();

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    QMainWindow* FHost;
    QPointer<QLabel> FStatusPanel;
};

class TAppMdi {
public:
    static void Initialize(QMainWindow* AHost);
    static void Finalize();
    static bool IsTabbed();
    // The window opened or brought to the front; nullptr when the factory gives none, and when there
    // is no tabbed host (the window is then shown modally and freed).
    static QWidget* OpenWindow(const QString& AKey, const std::function<QWidget*()>& ACreate);
    static QWidget* FindWindow(const QString& AKey);
    static QString KeyOf(const QWidget* AForm);
    static int WindowCount();
    static QStringList Keys();
    static int DockedCount();
    static void BindObject(QWidget* AForm, std::shared_ptr<void> AObject);
    template <class T>
    static T* BindObject(QWidget* AForm, std::unique_ptr<T> AObject)
    {
        T* raw = AObject.get();
        BindObject(AForm, std::shared_ptr<void>(std::move(AObject)));
        return raw;
    }
    static void RegisterWindow(const QString& AKey, QWidget* AForm);
    static void UnregisterWindow(const QString& AKey, QWidget* AForm);
    static bool IsTab(const QWidget* AForm);
    static bool CanDock(QWidget* AForm);
    static bool Dock(QWidget* AForm);
    static bool Undock(QWidget* AForm);
    static bool UndockActive();
    static bool CloseAll();
    static void FreeAll();

    static int HideCloseButtons(QWidget* AForm);
    static bool HideLogo(QWidget* AForm);
    static QWidget* HeaderItem(QWidget* AForm);
    static TLayoutGroup* FooterGroup(QWidget* AForm);
    static bool ShowHeader(QWidget* AForm, bool AVisible);
    static QString WindowCaption(QWidget* AForm);
    static void PlaceUndocked(QWidget* AForm, QWidget* AHost);
    // Closes a window (its tab when it is one).
    static void CloseWindow(QWidget* AForm);

    static QMainWindow* Host();
    static QMdiArea* MdiArea();
    static TAppMdiHostLink* HostLink();
    static QToolButton* UndockButton();

    static std::function<void()>& OnChanged();
    static std::function<void(const QString&, QWidget*)>& OnWindowOpened();
    static int CloseAllCount();

private:
    static void Changed();
};

// Status bar panels (labels) with their own hints and widths.
QList<QLabel*> StatusPanels(QStatusBar* ABar);
void SetPanelHint(QLabel* APanel, const QString& AHint);
void SetPanelAuto(QLabel* APanel, int AWidth, int AMinWidth);
void SetPanelFixed(QLabel* APanel, int AWidth);
void SetupMainStatusBar(QStatusBar* ABar);
