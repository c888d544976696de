#pragma once
// The program's main window: the ribbon with its tabs, groups and items bound to program functions, the
// tabbed child windows, the status bar and welcome panel, and the session commands (company change, user
// switch, password change, backup). It keeps a copy of the session record and is the only place that
// changes the session while the program runs.

#include "shell/uVerbilApp.h"
#include "users/windows/uLoginForm.h"

#include <QMainWindow>
#include <QMap>
#include <QPair>
#include <functional>
#include <vector>

class QAction;
class QLabel;
class QMdiArea;
class QStatusBar;
class QTimer;
class QToolBar;
class TAppRibbon;
class TAppRibbonLayout;
class TAppRibbonSettings;
class TMenuPermissions;
class TTwoFactorButton;
class TVerbilDocuments;
struct TProgramSettingsOptions;

// What a module's ribbon builder gets: the layout, the tab of a caption ("Start", "Kartoteki", ...), the
// permissions to bind its items and register its groups, and the window's session.
struct TVerbilRibbonContext {
    TAppRibbonLayout* Layout = nullptr;
    TMenuPermissions* Permissions = nullptr;
    std::function<QWidget*(const QString& ACaption)> Tab;
    TVerbilSession* Session = nullptr;
    // The one group of a caption ("Sprzedaż", "Kursy i wskaźniki" ...), shared by every module that puts
    // items into it; the main window places it on its tab and registers it as a permission container.
    std::function<QToolBar*(const QString& ACaption)> Group;
    // An item under its key ("KR_CHART", "INDICATORS" ...) in a group: the main window's layout puts the
    // keys it names where its table says, and other items of the group after them.
    std::function<void(const QString& AKey, QToolBar* AGroup, QAction* AItem)> AddItem;
    TVerbilDocuments* Documents = nullptr;
};
// Registration point: each module adds its groups when it is built. A tab that ends with no group
// ("Start", "Kartoteki", ... while their modules are absent) is not shown.
std::vector<std::function<void(TVerbilRibbonContext&)>>& VerbilRibbonBuilders();

// Registration points of the modules the main window hosts but does not build; each is filled by its
// module when it is built, and nothing happens while it is empty.
struct TVerbilMainHooks {
    // Electronic filing: the UPO panel of the status bar and its timer, told of every session change.
    std::function<void(QStatusBar*)> UpoAttach;
    std::function<void(const TVerbilSession&)> UpoSessionChanged;
    std::function<void()> UpoStop;
    // Payroll: told of every session change (its tables, its business trips), and released before the
    // database is released and when the window is destroyed.
    std::function<void(const TVerbilSession&)> PayrollSessionChanged;
    std::function<void()> PayrollRelease;
    // Stock: told of every session change (an empty one when the database is released), and released when
    // the window is destroyed.
    std::function<void(const TVerbilSession&)> StockSessionChanged;
    std::function<void()> StockRelease;
    // KSeF: the status-bar reminder of offline invoices past their send deadline, told of every session change.
    std::function<void(QStatusBar*, TVerbilDocuments*)> KsefRemindersAttach;
    std::function<void(const TVerbilSession&)> KsefRemindersSessionChanged;
    // Content from the maker's server: the messages and questions buttons in the group "Pomoc", the
    // notice panel of the status bar and the notice label of the welcome panel; started after sign-in.
    std::function<void(QToolBar* AHelpBar, QStatusBar* AStatusBar, QWidget* AWelcome)> NotifiersAttach;
    std::function<void(const TVerbilSession&)> NotifiersStart;
    // The books set-up offered to a company without a fiscal year (the ledger fills it); the question goes
    // through the function given. True when the books were created.
    std::function<bool(TVerbilSession&, const std::function<bool(const QString&)>& AConfirm)> OfferBooksSetup;
    // Document archive: whether it works on the provider of the session's connection. While empty the
    // archive's items stay hidden.
    std::function<bool(const TVerbilSession&)> ArchiveSupported;
    // Whether this system has an interface to scanners; while empty "Skanuj dokument" stays hidden.
    std::function<bool()> ScannerAvailable;
    // VAT: whether the company's VAT settings history holds a version with the subjective exemption
    // (art. 113); raises when the settings cannot be read. While empty no company counts as exempt.
    std::function<bool(const TVerbilSession&)> CompanyWasVatExempt;
};
TVerbilMainHooks& VerbilMainHooks();

// Tab captions in their order.
QStringList VerbilRibbonTabCaptions();
// "1234567890" -> "123-456-78-90"; other texts as they are.
QString FormatCompanyTaxNumber(const QString& ATaxNumber);

class TfrmVerbilMain : public QMainWindow {
    Q_OBJECT
public:
    explicit TfrmVerbilMain(QWidget* AParent = nullptr);
    ~TfrmVerbilMain() override;

    void Initialize(const TVerbilSession& ASession);
    void UpdateUserInfo();
    QString CompanyText() const;
    QString AboutText() const;
    bool CloseAllWindows(const QString& ATitle);
    bool ChangeCompany();
    void SwitchUser();
    void ChangePassword();
    bool ReleaseDatabase();
    void ShowBackup();
    // The users window as the tab "Uzytkownicy" (an open one is brought to the front).
    QWidget* ShowUsers();
    bool ShowProgramSettings();
    // One check for a sign-out request from another workstation (the timer calls it); True when it came.
    bool CheckLogoutRequest();
    // The books set-up offered to a company without books; True when they were created.
    bool OfferBooksSetup();
    // The company was ever exempt from VAT; False without a database, a company or the VAT module, and when
    // the settings cannot be read (logged).
    bool CompanyWasVatExempt() const;
    bool VatEverExempt() const { return FVatEverExempt; }
    // A connected database on which the document archive works.
    bool ArchiveUsable() const;
    // The checks after the first show: books set-up, unfinished drafts, reminders.
    void RunStartupChecks();
    bool StartupChecksPosted() const { return FPendingDraftsChecked; }

    const TVerbilSession& Session() const { return FSession; }
    TAppRibbon* Ribbon() const { return FRibbon; }
    TMenuPermissions* MenuPermissions() const { return FMenuPermissions; }
    QList<QLabel*> StatusPanelLabels() const;
    QLabel* WelcomeLabel() const { return FWelcomeLabel; }
    QWidget* Welcome() const { return FWelcome; }
    QLabel* Logo() const { return FLogo; }
    QAction* ExitButton() const { return FExitButton; }
    QTimer* LogoutTimer() const { return FLogoutTimer; }
    // Visible tab captions in their order.
    QStringList VisibleTabs() const;
    QAction* UsersButton() const { return FUsersButton; }
    QAction* SettingsButton() const { return FSettingsButton; }
    QAction* ProgramSettingsButton() const { return FProgramSettingsButton; }
    TAppRibbonSettings* RibbonSettings() const { return FRibbonSettings; }
    TVerbilDocuments* Documents() const { return FDocuments; }
    // The ribbon item of a key (documents hub, ledger catalog, other modules), nullptr when none.
    QAction* RibbonItem(const QString& AKey) const { return FItems.value(AKey); }
    // The group of a caption, nullptr when no module made it.
    QToolBar* RibbonGroup(const QString& ACaption) const { return FGroups.value(ACaption); }

    // Collaborators, replaceable (tests); set by the constructor to the program's windows.
    std::function<bool(TVerbilSession&)> FExecuteSelectCompany;
    std::function<TLoginOutcome(TVerbilSession&)> FExecuteLogin;
    std::function<TLoginOutcome(TVerbilSession&, const TUser&)> FExecuteChangePassword;
    std::function<void()> FTerminateProgram;
    std::function<void()> FRestartProgram;
    std::function<bool(const TProgramSettingsOptions&)> FExecuteProgramSettings;
    std::function<bool(const QString&)> FConfirmBooksSetup;

protected:
    void closeEvent(QCloseEvent* AEvent) override;
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;
    void showEvent(QShowEvent* AEvent) override;

private:
    QToolBar* RibbonGroupFor(const QString& ACaption);
    void AddRibbonItem(const QString& AKey, QToolBar* AGroup, QAction* AItem);
    void BuildDocumentItems();
    void LayoutModuleGroups();
    QAction* AddRibbonButton(const QString& ACaption, int AIcon, const QString& AHint);
    void BuildRibbon();
    void LayoutRibbon();
    void BuildFileMenu();
    void BindPermissions();
    void WindowsChanged();
    void ApplyTheme();
    void PlaceWelcome();
    void SignOutAndSignIn(bool ALockReleased);

    TVerbilSession FSession;
    TMenuPermissions* FMenuPermissions = nullptr;
    TAppRibbon* FRibbon = nullptr;
    TAppRibbonLayout* FLayout = nullptr;
    QMdiArea* FArea = nullptr;
    QWidget* FWelcome = nullptr;
    QLabel* FLogo = nullptr;
    QLabel* FWelcomeLabel = nullptr;
    QLabel* FUserLabel = nullptr;
    QLabel* FDatabaseLabel = nullptr;
    QLabel* FHintLabel = nullptr;
    QList<QLabel*> FPanels;
    QMap<QString, QWidget*> FTabs;
    QToolBar* FUsersBar = nullptr;
    QToolBar* FDatabaseBar = nullptr;
    QToolBar* FHelpBar = nullptr;
    QToolBar* FProgramBar = nullptr;
    QAction* FCompanyButton = nullptr;
    QAction* FPasswordButton = nullptr;
    TTwoFactorButton* FTwoFactorButton = nullptr;
    QAction* FLogoutButton = nullptr;
    QAction* FExitButton = nullptr;
    QAction* FUsersButton = nullptr;
    QAction* FConnectionsButton = nullptr;
    QAction* FBackupButton = nullptr;
    QAction* FSettingsButton = nullptr;
    QAction* FProgramSettingsButton = nullptr;
    QAction* FAboutButton = nullptr;
    QTimer* FLogoutTimer = nullptr;
    TAppRibbonSettings* FRibbonSettings = nullptr;
    TVerbilDocuments* FDocuments = nullptr;
    QMap<QString, QToolBar*> FGroups;
    QMap<QString, QAction*> FItems;
    QList<QPair<QString, QToolBar*>> FItemGroups;
    bool FPendingDraftsChecked = false;
    bool FVatEverExempt = false;
    int FBadgeListener = 0;
    bool FAutoBackupDone = false;
};
