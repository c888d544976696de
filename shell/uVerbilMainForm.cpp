/*
 * Builds the main window with its ribbon, status bar, tab area and welcome panel, and carries the
 * session through company changes, user changes, forced logouts, a database restore and the close.
 * The window works on FSession, its own copy of the session given to Initialize, and company and
 * user changes end in UpdateUserInfo, which passes that copy on to the texts, the documents hub,
 * the modules' hooks and the permissions. Modules add ribbon items through the builders and
 * behaviour through the hooks; the ribbon is built once, in the constructor, so builders and
 * attach hooks have to be registered before the window is made. Dialogs are called through
 * replaceable function members, and an empty hook leaves its feature out.
 */
#include "shell/uVerbilMainForm.h"

#include "db/uLogger.h"
#include "platform/rtl/Exception.h"
#include "db/windows/uDbAutoBackupForm.h"
#include "db/windows/uDbBackupForm.h"
#include "db/windows/uDbConnectionForm.h"
#include "shell/uAppRibbonLayout.h"
#include "shell/uAppMdiPins.h"
#include "shell/uAppRibbonSettings.h"
#include "shell/uAppTaskbarBadge.h"
#include "shell/uProgramSettingsForm.h"
#include "shell/uVerbilDocuments.h"
#include "shell/uVerbilRibbonItems.h"
#include "shell/uUserWorkspace.h"
#include "users/menu/uMenuPermissions.h"
#include "ui/uAppDesktop.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppFormHeader.h"
#include "ui/uAppExitGuard.h"
#include "ui/uAppIcons.h"
#include "ui/uAppMdi.h"
#include "ui/uAppTheme.h"
#include "users/uSessionLogoutCheck.h"
#include "db/uDatabase.h"
#include "users/uUserRepository.h"
#include "users/uUserSessionLock.h"
#include "users/windows/uUserSessionsForm.h"
#include "users/windows/ufrmUsers.h"
#include "users/windows/uTwoFactorForm.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QMetaObject>
#include <QPixmap>
#include <QSet>
#include <QShowEvent>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A dash replaces an empty version text, so the status panel, the tooltip of "O programie" and the
// about box have something to show.
QString VerbilMainVersionText()
{
    const QString v = ProgramVersionText();
    return v.isEmpty() ? QStringLiteral("-") : v;
}

QString VerbilMainLogin(const TVerbilSession& ASession)
{
    return ASession.User.Login;
}

} // namespace

// The list is a local static, so it exists by the first registration whatever the order in which
// the modules are wired. BuildRibbon walks it once per window: a builder added later adds nothing
// to a window that already exists.
std::vector<std::function<void(TVerbilRibbonContext&)>>& VerbilRibbonBuilders()
{
    static std::vector<std::function<void(TVerbilRibbonContext&)>> builders;
    return builders;
}

// One set of hooks for the whole program. Each use in the window tests the slot first, so a module
// that is absent costs only its own feature. The three attach hooks are read while the ribbon is
// built, the others at the moment of the event, which means those may also be filled later.
TVerbilMainHooks& VerbilMainHooks()
{
    static TVerbilMainHooks hooks;
    return hooks;
}

// The captions are also the keys of FTabs and their order is the order of the tabs.
// "Administracja" and "Pomoc" are looked up by the same text further down, and the group places
// name their tab by caption as well, so a changed caption has to be changed in those places too.
QStringList VerbilRibbonTabCaptions()
{
    return {QStringLiteral("Start"),       QStringLiteral("Kartoteki"),      QStringLiteral("Księgi"),
            QStringLiteral("Podatki"),     QStringLiteral("Finanse"),        QStringLiteral("Pelvan i płace"),
            QStringLiteral("Administracja"), QStringLiteral("Pomoc")};
}

// Groups a bare ten-digit number as 3-3-2-2: "1234563218" becomes "123-456-32-18". Anything else
// comes back exactly as it was given, so foreign or unfinished numbers are shown as typed.
QString FormatCompanyTaxNumber(const QString& ATaxNumber)
{
    QString digits;
    for (QChar c : ATaxNumber)
        if (c.isDigit()) digits.append(c);
    // The second test compares with the trimmed length, so spaces around the number are tolerated
    // but other characters are not: "123-456-32-18" has ten digits in thirteen characters and is
    // returned unchanged, without being grouped a second time.
    if (digits.size() != 10 || digits.size() != ATaxNumber.trimmed().size()) return ATaxNumber;
    return QStringLiteral("%1-%2-%3-%4").arg(digits.mid(0, 3), digits.mid(3, 3), digits.mid(6, 2), digits.mid(8, 2));
}

// The order of the steps matters: the welcome labels must exist before ApplyTheme, the hub before
// BuildRibbon, and the ribbon's actions before the file menu and the permissions that refer to
// them. UpdateUserInfo comes last because it touches nearly all of these members.
TfrmVerbilMain::TfrmVerbilMain(QWidget* AParent) : QMainWindow(AParent)
{
    setWindowTitle(VerbilProgramTitle);
    setMinimumSize(800, 480);
    resize(1100, 680);
    // The window starts with nobody signed in, so the UpdateUserInfo at the end of the constructor
    // can already run before Initialize brings the real session.
    ClearSession(FSession);

    FMenuPermissions = new TMenuPermissions(this);
    FRibbon = new TAppRibbon(this);
    setMenuWidget(FRibbon);
    FArea = new QMdiArea(this);
    setCentralWidget(FArea);

    auto* status = statusBar();
    SetupMainStatusBar(status);
    // UpdateUserInfo writes these four by index: 0 the user, 1 the database, 2 the version, 3 the
    // company.
    FPanels = StatusPanels(status).mid(0, 4);
    TAppMdi::Initialize(this);
    // The callback is program-wide and captures this window, so the destructor has to empty it
    // before it frees the tabs.
    TAppMdi::OnChanged() = [this] { WindowsChanged(); };

    // The panel lies directly on the viewport and in no layout or tab, therefore its size and
    // place are set by hand in PlaceWelcome and its visibility in WindowsChanged.
    FWelcome = new QWidget(FArea->viewport());
    FWelcome->setObjectName(QStringLiteral("VerbilWelcome"));
    auto* row = new QHBoxLayout(FWelcome);
    row->setSpacing(20);
    FLogo = new QLabel(FWelcome);
    FLogo->setObjectName(QStringLiteral("imgLogo"));
    FLogo->setFixedSize(96, 96);
    FLogo->setScaledContents(true);
    FLogo->setPixmap(QPixmap::fromImage(CreateLogoImage()));
    row->addWidget(FLogo, 0, Qt::AlignVCenter);
    auto* box = new QVBoxLayout();
    row->addLayout(box);
    FWelcomeLabel = new QLabel(FWelcome);
    QFont big = FWelcomeLabel->font();
    big.setPointSize(20);
    big.setBold(true);
    FWelcomeLabel->setFont(big);
    FUserLabel = new QLabel(FWelcome);
    FDatabaseLabel = new QLabel(FWelcome);
    FHintLabel = new QLabel(FWelcome);
    for (QLabel* l : {FWelcomeLabel, FUserLabel, FDatabaseLabel, FHintLabel}) box->addWidget(l);
    FArea->viewport()->installEventFilter(this);
    // The tab area keeps the background it was given: it follows the appearance, and so does the hint.
    AddThemeListener(this, [this] { ApplyTheme(); });
    // The first colours are set here, once FArea and FHintLabel both exist; the listener above
    // repeats it for later changes of the appearance.
    ApplyTheme();

    // The hub is needed before BuildRibbon, which hands it to the builders and connects the
    // document items to it. As a child of the window it is deleted after the destructor's body, so
    // it is still there while the open windows are freed.
    FDocuments = new TVerbilDocuments(this);
    FLayout = new TAppRibbonLayout(FRibbon);
    BuildRibbon();
    BuildFileMenu();
    BindPermissions();
    FRibbon->setCurrentIndex(0);
    AttachUserWorkspace(FRibbon, FMenuPermissions, VerbilRegistryKey);
    // The archive's items were once in the group "Archiwum"; pins stored then follow them to "Dokumenty"
    // (to the hub's item, named by its key, or else to an item of that caption in the group).
    for (const auto& [key, caption] : {std::pair{"DOCUMENTS", "Archiwum dokumentów"}, std::pair{"ScanDocument", "Skanuj dokument"},
                                       std::pair{"ShowOcrSettings", "Ustawienia OCR"}}) {
        // For example "Archiwum|Skanuj dokument" leads to the item with the key "ScanDocument"
        // when that item exists, and otherwise to the path "Dokumenty|Skanuj dokument".
        const QString oldPath = QStringLiteral("Archiwum|") + QString::fromUtf8(caption);
        if (QAction* item = FItems.value(QString::fromUtf8(key)))
            TAppMdiPins::AddItemAlias(oldPath, item);
        else
            TAppMdiPins::AddAlias(oldPath, QStringLiteral("Dokumenty|") + QString::fromUtf8(caption));
    }

    // The timer is only prepared here. Initialize and a successful new sign-in start it; signing
    // out and releasing the database stop it, so it does not ask about a user who is gone.
    FLogoutTimer = new QTimer(this);
    FLogoutTimer->setInterval(SessionLogoutCheckIntervalMs);
    connect(FLogoutTimer, &QTimer::timeout, this, [this] { CheckLogoutRequest(); });
    // The waiting count is part of the window title, which UpdateUserInfo composes, so a changed
    // count runs the whole refresh. The handle is kept to take the listener off in the destructor.
    FBadgeListener = TAppTaskbarBadge::AddListener([this] { UpdateUserInfo(); });

    // The program's own windows; tests replace them.
    FExecuteSelectCompany = [](TVerbilSession& ASession) { return TVerbilApp::SelectCompany(ASession, true); };
    // The user is filled into a local variable and reaches the session only after a successful
    // login, so a cancelled one leaves the session without a user. With no login step the result
    // is loCancelled, which SignOutAndSignIn answers by ending the program.
    FExecuteLogin = [](TVerbilSession& ASession) {
        TUser user;
        const auto& login = VerbilStartupSteps().Login;
        if (!login) return loCancelled;
        if (!login(ASession, false, user)) return loCancelled;
        ASession.User = user;
        return loSuccess;
    };
    FExecuteChangePassword = [](TVerbilSession& ASession, const TUser& AUser) {
        return TfrmLogin::ExecuteChangePassword(ASession.Users.get(), AUser, VerbilProgramTitle);
    };
    FExecuteProgramSettings = [](const TProgramSettingsOptions& AOptions) { return TfrmProgramSettings::Execute(AOptions); };
    FConfirmBooksSetup = [](const QString& AText) {
        return Confirm(AText, QStringLiteral("Księgi rachunkowe"), true, QStringLiteral("Załóż księgi"));
    };
    // Forced ends never ask the close question.
    FTerminateProgram = [this] {
        // Set before the close is asked for, because closeEvent makes the automatic backup as long
        // as this flag is false.
        FAutoBackupDone = true;
        TAppExitGuard::CloseWithoutQuestion(this);
        QApplication::quit();
    };
    // Only marks the restart and closes the window. The message loop then ends, and ProgramMain
    // comes to RestartIfRequested after it has closed the session and waited for the background
    // work.
    FRestartProgram = [this] {
        RestartRequested() = true;
        FAutoBackupDone = true;
        TAppExitGuard::CloseWithoutQuestion(this);
    };
    // The close question offers a backup before closing while the automatic one has not run and an
    // administrator is signed in.
    TAppExitGuard::SetCloseOptionProvider(TDbAutoBackupUI::CloseOptionProvider(
        [this](TDbConnectionParams& AParams, TProgramParameters*& AParameters) {
            // False means that no backup is offered. The state is read when the question is asked,
            // so a user change or a backup already made counts at once. The parameters are lent as
            // a plain pointer and stay owned by the session.
            if (FAutoBackupDone || !SessionSignedIn(FSession) || !FSession.User.IsAdmin) return false;
            AParams = FSession.ConnectionParams;
            AParameters = FSession.Parameters.get();
            return true;
        }));
    UpdateUserInfo();
    WindowsChanged();
}

// The program-wide callbacks that capture this window go first, then the tabs are freed while the
// window's members still exist, and only then are the payroll and stock hooks told to release.
// OnChanged is emptied before FreeAll, otherwise each closing tab could call WindowsChanged on a
// window that is being destroyed.
TfrmVerbilMain::~TfrmVerbilMain()
{
    TAppExitGuard::SetCloseOptionProvider(nullptr);
    RemoveThemeListener(this);
    // Another window may have been registered in the meantime, so only this window's own
    // registration is withdrawn.
    if (AppMainForm() == this) SetAppMainForm(nullptr);
    TAppTaskbarBadge::RemoveListener(FBadgeListener);
    FLogoutTimer->stop();
    DetachUserWorkspace();
    TAppMdi::OnChanged() = nullptr;
    TAppMdi::FreeAll();
    TAppMdi::Finalize();
    if (const auto& release = VerbilMainHooks().PayrollRelease) release();
    if (const auto& release = VerbilMainHooks().StockRelease) release();
    SetHeaderCompanyText(QString());
    if (SessionSignedIn(FSession)) LogInfo(QStringLiteral("Zamknięto program (użytkownik %1).").arg(VerbilMainLogin(FSession)));
    // Deleted by hand while the ribbon it was made for still exists; the child widgets go only
    // after this body has ended.
    delete FLayout;
}

// Makes the action with the window as its owner but puts it nowhere. It becomes visible through
// LayoutRibbon, the file menu or AddRibbonItem. The icon travels as an int and is cast back to
// TAppIcon.
QAction* TfrmVerbilMain::AddRibbonButton(const QString& ACaption, int AIcon, const QString& AHint)
{
    auto* a = new QAction(AppIcon(static_cast<TAppIcon>(AIcon)), ACaption, this);
    a->setToolTip(AHint);
    a->setStatusTip(AHint);
    return a;
}

// Works in four phases: create all tabs and the window's own actions, let the modules and the hub
// add their items, lay the items out in groups and tabs, and finally drop the tabs that got no
// group. Placing must wait until all items are registered, because the layout picks them by key.
void TfrmVerbilMain::BuildRibbon()
{
    for (const QString& caption : VerbilRibbonTabCaptions()) FTabs.insert(caption, FLayout->AddTab(caption, -1));

    FCompanyButton = AddRibbonButton(QStringLiteral("Zmień firmę"), int(TAppIcon::aiFolder), QStringLiteral("Zmiana firmy (zamyka otwarte okna)"));
    FPasswordButton = AddRibbonButton(QStringLiteral("Zmień hasło"), int(TAppIcon::aiPassword), QStringLiteral("Zmiana hasła zalogowanego użytkownika"));
    FLogoutButton = AddRibbonButton(QStringLiteral("Zmień użytkownika"), int(TAppIcon::aiLogout), QStringLiteral("Wylogowanie i logowanie innego użytkownika"));
    FExitButton = AddRibbonButton(QStringLiteral("Zakończ"), int(TAppIcon::aiExit), QStringLiteral("Zamknięcie programu"));
    FUsersButton = AddRibbonButton(QStringLiteral("Użytkownicy"), int(TAppIcon::aiUsers), QStringLiteral("Użytkownicy, role i uprawnienia; zalogowani użytkownicy"));
    FConnectionsButton = AddRibbonButton(QStringLiteral("Połączenia z bazą"), int(TAppIcon::aiDatabase),
                                         QStringLiteral("Ustawienia połączenia z bazą danych (od następnego uruchomienia)"));
    FBackupButton = AddRibbonButton(QStringLiteral("Kopia bazy"), int(TAppIcon::aiSave),
                                    QStringLiteral("Kopia bazy danych i odtworzenie bazy z kopii (po odtworzeniu program uruchamia się ponownie)"));
    const QString settingsHint = QStringLiteral("Parametry programu: wielkość okien i wygląd, kopie bazy danych, poczta e-mail programu");
    // Two actions share the caption, the hint and the handler because their rights differ: this
    // one goes to the file menu and is not bound to any permission, while the next one stands on
    // "Administracja" and is bound to administrators in BindPermissions.
    FSettingsButton = AddRibbonButton(QStringLiteral("Parametry programu"), int(TAppIcon::aiSettings), settingsHint);
    FProgramSettingsButton = AddRibbonButton(QStringLiteral("Parametry programu"), int(TAppIcon::aiSettings), settingsHint);
    FAboutButton = AddRibbonButton(QStringLiteral("O programie"), int(TAppIcon::aiInfo), QString());

    connect(FCompanyButton, &QAction::triggered, this, [this] { ChangeCompany(); });
    connect(FPasswordButton, &QAction::triggered, this, [this] { ChangePassword(); });
    connect(FLogoutButton, &QAction::triggered, this, [this] { SwitchUser(); });
    connect(FExitButton, &QAction::triggered, this, [this] { close(); });
    connect(FUsersButton, &QAction::triggered, this, [this] { ShowUsers(); });
    connect(FConnectionsButton, &QAction::triggered, this, [this] {
        if (TfrmDbConnection::Execute(FSession.ConfigFileName))
            ShowSuccess(QStringLiteral("Zapisano ustawienia połączenia z bazą danych. Zmiana zacznie działać po ponownym "
                                       "uruchomieniu programu."),
                        QStringLiteral("Zapisano ustawienia połączenia"));
    });
    connect(FBackupButton, &QAction::triggered, this, [this] { ShowBackup(); });
    connect(FSettingsButton, &QAction::triggered, this, [this] { ShowProgramSettings(); });
    connect(FProgramSettingsButton, &QAction::triggered, this, [this] { ShowProgramSettings(); });
    connect(FAboutButton, &QAction::triggered, this, [this] { ShowInformation(AboutText(), QStringLiteral("O programie")); });

    FUsersBar = FLayout->AddBar(QStringLiteral("Użytkownicy"));
    FDatabaseBar = FLayout->AddBar(QStringLiteral("Baza danych"));
    FProgramBar = FLayout->AddBar(QStringLiteral("Program"));
    FHelpBar = FLayout->AddBar(QStringLiteral("Pomoc"));

    // What a builder gets to work with. The closures and the session pointer refer to this window,
    // so they must not be used after it is gone. FSession is later assigned in place, so a builder
    // that keeps the pointer sees the new company or user.
    TVerbilRibbonContext context;
    context.Layout = FLayout;
    context.Permissions = FMenuPermissions;
    context.Tab = [this](const QString& ACaption) { return FTabs.value(ACaption); };
    context.Session = &FSession;
    context.Group = [this](const QString& ACaption) { return RibbonGroupFor(ACaption); };
    context.AddItem = [this](const QString& AKey, QToolBar* AGroup, QAction* AItem) { AddRibbonItem(AKey, AGroup, AItem); };
    context.Documents = FDocuments;
    // The builders run before the hub's own items; since AddRibbonItem keeps the first item of a
    // key, the order decides which one is placed when both use the same key.
    for (const auto& build : VerbilRibbonBuilders())
        if (build) build(context);
    BuildDocumentItems();
    LayoutRibbon();
    FRibbonSettings = TAppRibbonSettings::Attach(FLayout, FTabs.value(QStringLiteral("Pomoc")));
    FRibbonSettings->FOnChanged = [](const QString& AText) { LogInfo(AText); };
    if (const auto& attach = VerbilMainHooks().NotifiersAttach) attach(FHelpBar, statusBar(), FWelcome);
    if (const auto& attach = VerbilMainHooks().UpoAttach) attach(statusBar());
    if (const auto& attach = VerbilMainHooks().KsefRemindersAttach) attach(statusBar(), FDocuments);

    // Tabs of modules not built are absent, not empty.
    for (auto it = FTabs.begin(); it != FTabs.end();) {
        // The page is deleted as well as taken off the ribbon, and its entry is erased, because
        // BindPermissions later walks FTabs and must not meet a deleted page. erase returns the
        // next position, which is why the loop advances only in the other branch.
        if (TAppRibbonLayout::GroupBars(it.value()).isEmpty()) {
            FRibbon->removeTab(FRibbon->indexOf(it.value()));
            delete it.value();
            it = FTabs.erase(it);
        } else {
            ++it;
        }
    }
}

// The caption identifies a group: modules that ask for the same caption share one bar, created at
// the first request. The bar stands on no tab until LayoutModuleGroups finds its caption among the
// group places.
QToolBar* TfrmVerbilMain::RibbonGroupFor(const QString& ACaption)
{
    QToolBar* bar = FGroups.value(ACaption);
    if (!bar) {
        bar = FLayout->AddBar(ACaption);
        FGroups.insert(ACaption, bar);
    }
    return bar;
}

// A missing item or a key already taken is ignored. FItems finds an item by its key; FItemGroups
// remembers the order of registration and the group, which the layout needs for items that the
// table of places does not name.
void TfrmVerbilMain::AddRibbonItem(const QString& AKey, QToolBar* AGroup, QAction* AItem)
{
    if (!AItem || FItems.contains(AKey)) return;
    FItems.insert(AKey, AItem);
    FItemGroups.append({AKey, AGroup});
}

void TfrmVerbilMain::BuildDocumentItems()
{
    // An item only for a window or action that a module registered with the hub.
    for (const TVerbilDocumentItem& item : VerbilDocumentItems()) {
        if (item.IsAction ? !TVerbilDocuments::HasAction(item.Key) : !TVerbilDocuments::HasWindow(item.Key)) continue;
        QAction* action = AddRibbonButton(item.Caption, int(item.Icon), item.Hint);
        action->setObjectName(item.Key);
        // The lambdas outlive the loop, so they hold copies of the key and the flag and no
        // reference to the item.
        const QString key = item.Key;
        const bool reapply = item.ReapplyAfter;
        if (item.IsAction)
            connect(action, &QAction::triggered, this, [this, key, reapply] {
                FDocuments->Run(key);
                // Some actions change what the conditions of other items depend on, so the whole
                // session state is applied again after they return.
                if (reapply) UpdateUserInfo();
            });
        else
            connect(action, &QAction::triggered, this, [this, key] { FDocuments->Show(key); });
        // The conditions are closures over the window and read the session each time they are
        // called; at this point it is still empty, so an answer worked out here would be of no
        // use.
        switch (item.Condition) {
        case TVerbilItemCondition::vicNone:
            FMenuPermissions->Bind(action, item.FunctionCode, item.Permission);
            break;
        case TVerbilItemCondition::vicArchiveUsable:
            FMenuPermissions->Bind(action, item.FunctionCode, item.Permission, [this] { return ArchiveUsable(); });
            break;
        case TVerbilItemCondition::vicArchiveEditable:
            FMenuPermissions->Bind(action, item.FunctionCode, item.Permission,
                                   [this] { return ArchiveUsable() && SessionCanEditCompany(FSession); });
            break;
        case TVerbilItemCondition::vicScannerUsable:
            FMenuPermissions->Bind(action, item.FunctionCode, item.Permission, [this] {
                const auto& scanner = VerbilMainHooks().ScannerAvailable;
                return scanner && scanner() && ArchiveUsable() && SessionCanEditCompany(FSession);
            });
            break;
        case TVerbilItemCondition::vicVatEverExempt:
            // Reads the flag that UpdateUserInfo refreshes just before it applies the permissions,
            // so evaluating the item does not query the VAT settings.
            FMenuPermissions->Bind(action, item.FunctionCode, item.Permission, [this] { return FVatEverExempt; });
            break;
        }
        AddRibbonItem(item.Key, RibbonGroupFor(item.Group), action);
    }
}

// Turns the registered items into groups on tabs by the table of places. If a place lists A and B
// as main and C as secondary, and only A, C and an unnamed D of the same group are registered, the
// group gets A as main and C, D as secondary.
void TfrmVerbilMain::LayoutModuleGroups()
{
    // Keys the table names go where it says; the other items of a group follow them as secondary ones.
    QSet<QString> named;
    // Collected over all places and not only the current one: an item registered in one group but
    // named under another is moved there and must not also turn up among the leftovers of its
    // first group.
    for (const TVerbilGroupPlace& place : VerbilGroupPlaces())
        for (const QString& key : place.Main + place.Secondary) named.insert(key);
    QMap<QString, QList<QToolBar*>> tabGroups;
    QStringList tabOrder;
    for (const TVerbilGroupPlace& place : VerbilGroupPlaces()) {
        QToolBar* bar = FGroups.value(place.Group);
        if (!bar) continue;
        QList<QAction*> main, secondary;
        for (const QString& key : place.Main)
            if (QAction* a = FItems.value(key)) main.append(a);
        for (const QString& key : place.Secondary)
            if (QAction* a = FItems.value(key)) secondary.append(a);
        for (const auto& [key, group] : FItemGroups)
            if (group == bar && !named.contains(key)) secondary.append(FItems.value(key));
        // A group without items is not put on its tab, and a tab left without any group is removed
        // by BuildRibbon.
        if (main.isEmpty() && secondary.isEmpty()) continue;
        FLayout->SetItems(bar, main, secondary);
        if (!tabOrder.contains(place.Tab)) tabOrder.append(place.Tab);
        tabGroups[place.Tab].append(bar);
    }
    // SetGroups takes the full list of a tab, so the groups are gathered first and handed over
    // once, in the order of the table. A tab caption unknown to FTabs is skipped.
    for (const QString& tab : tabOrder)
        if (QWidget* page = FTabs.value(tab)) FLayout->SetGroups(page, tabGroups.value(tab));
}

// The window's own four bars are kept outside FGroups, so the table of places cannot fill them;
// their items and tabs are fixed here.
void TfrmVerbilMain::LayoutRibbon()
{
    LayoutModuleGroups();
    FLayout->SetItems(FUsersBar, {FUsersButton}, {});
    FLayout->SetItems(FDatabaseBar, {FConnectionsButton, FBackupButton}, {});
    FLayout->SetItems(FProgramBar, {FProgramSettingsButton}, {});
    FLayout->SetItems(FHelpBar, {FAboutButton}, {});
    FLayout->SetGroups(FTabs.value(QStringLiteral("Administracja")), {FUsersBar, FProgramBar, FDatabaseBar});
    FLayout->SetGroups(FTabs.value(QStringLiteral("Pomoc")), {FHelpBar});
}

// The menu and the quick access bar show the same QAction objects as the rest of the window, so
// enabling or disabling one in UpdateUserInfo works everywhere it stands.
void TfrmVerbilMain::BuildFileMenu()
{
    QMenu* menu = FRibbon->FileButton()->menu();
    menu->addAction(FPasswordButton);
    menu->addAction(FLogoutButton);
    menu->addAction(FCompanyButton);
    menu->addSeparator();
    menu->addAction(FSettingsButton);
    menu->addSeparator();
    menu->addAction(FAboutButton);
    menu->addSeparator();
    menu->addAction(FExitButton);
    FRibbon->QuickAccessBar()->addAction(FLogoutButton);
    FRibbon->QuickAccessBar()->addAction(FCompanyButton);
    // The two-factor item follows "Zmień hasło" wherever that item stands.
    FTwoFactorButton = TTwoFactorButton::Attach(
        FPasswordButton, [this] { return FSession.User; }, [this] { return FSession.Users.get(); });
}

// Runs after the ribbon is complete, since it takes the final groups and the tabs that were kept.
// The help bar is deliberately absent from the containers: "O programie" needs no rights and stays
// reachable with nobody signed in.
void TfrmVerbilMain::BindPermissions()
{
    for (QAction* a : {FUsersButton, FConnectionsButton, FBackupButton, FProgramSettingsButton}) FMenuPermissions->BindAdminOnly(a);
    for (QToolBar* bar : FGroups) FMenuPermissions->AddContainer(bar);
    for (QToolBar* bar : {FUsersBar, FProgramBar, FDatabaseBar}) FMenuPermissions->AddContainer(bar);
    // Every tab but "Pomoc" disappears when none of its groups is left for the user.
    for (auto it = FTabs.cbegin(); it != FTabs.cend(); ++it)
        if (it.key() != QStringLiteral("Pomoc")) FMenuPermissions->AddContainer(it.value());
}

QList<QLabel*> TfrmVerbilMain::StatusPanelLabels() const
{
    return FPanels;
}

QStringList TfrmVerbilMain::VisibleTabs() const
{
    QStringList result;
    for (int i = 0; i < FRibbon->count(); ++i)
        if (FRibbon->isTabVisible(i)) result.append(FRibbon->tabText(i));
    return result;
}

// The session is passed on before the notifiers start, so the hub and the modules already know the
// user and the company. Without a user neither the logout check nor the notifiers run.
void TfrmVerbilMain::Initialize(const TVerbilSession& ASession)
{
    FSession = ASession;
    UpdateUserInfo();
    if (FSession.User.Id != 0) {
        FLogoutTimer->start();
        if (const auto& start = VerbilMainHooks().NotifiersStart) start(FSession);
    }
}

// The tax number has precedence and the e-mail address is only used when there is none: "Firma:
// Alfa (NIP 123-456-32-18)", or just "Firma: Alfa" when both are blank.
QString TfrmVerbilMain::CompanyText() const
{
    if (!SessionHasCompany(FSession)) return QStringLiteral("Nie wybrano firmy");
    const TCompany& c = FSession.Company;
    QString text = QStringLiteral("Firma: ") + c.ShortName;
    if (!c.Nip.trimmed().isEmpty()) text += QStringLiteral(" (NIP ") + FormatCompanyTaxNumber(c.Nip) + QLatin1Char(')');
    else if (!c.Email.trimmed().isEmpty()) text += QStringLiteral(" (") + c.Email + QLatin1Char(')');
    return text;
}

// The one place that spreads the state of FSession. It may be called repeatedly and with nobody
// signed in, as the constructor and a failed sign-in do. Whatever the item conditions read, such
// as the stock hook's session and FVatEverExempt, has to be brought up to date before the
// permissions are applied.
void TfrmVerbilMain::UpdateUserInfo()
{
    const TUser user = FSession.User;
    const bool signedIn = user.Id != 0;
    const QString role = user.IsAdmin ? QStringLiteral("administrator") : QStringLiteral("użytkownik");
    SessionSyncBooks(FSession);
    FPanels[0]->setText(signedIn ? QStringLiteral("Użytkownik: %1 (%2)").arg(user.DisplayName(), role)
                                 : QStringLiteral("Nie zalogowano"));
    FPanels[1]->setText(!FSession.ConnectionInfo.isEmpty() ? QStringLiteral("Baza danych: %1").arg(FSession.ConnectionInfo)
                                                           : QStringLiteral("Brak połączenia z bazą danych"));
    FPanels[2]->setText(QStringLiteral("Wersja ") + VerbilMainVersionText());
    FPanels[3]->setText(CompanyText());
    const bool hasCompany = SessionHasCompany(FSession);
    // Headers name the company only when it has a tax number; otherwise the text is emptied, so
    // the previous company does not linger there after a change.
    SetHeaderCompanyText(hasCompany && !FSession.Company.Nip.trimmed().isEmpty()
                             ? FSession.Company.ShortName + QStringLiteral(" (NIP ") + FormatCompanyTaxNumber(FSession.Company.Nip) + QLatin1Char(')')
                             : QString());
    FWelcomeLabel->setText(signedIn ? QStringLiteral("Witaj, %1").arg(user.DisplayName()) : QStringLiteral("Witaj"));
    FUserLabel->setText(signedIn ? QStringLiteral("Zalogowano jako %1 (%2).").arg(user.Login, role) : QString());
    FDatabaseLabel->setText(!FSession.ConnectionName.isEmpty()
                                ? QStringLiteral("Baza danych: %1 - %2").arg(FSession.ConnectionName, FSession.ConnectionInfo)
                                : QString());
    QString caption = VerbilProgramTitle;
    if (hasCompany) caption += QStringLiteral(" - ") + FSession.Company.ShortName;
    if (signedIn) caption = QStringLiteral("%1 - %2").arg(caption, user.DisplayName());
    // No common taskbar overlay on Linux desktops: the count of waiting things goes in front of the title.
    setWindowTitle(TAppTaskbarBadge::TitleWithBadge(caption));
    FHintLabel->setText(QStringLiteral("Wybierz funkcję programu na wstążce u góry okna."));
    // The hub keeps its own copy, so every change of FSession has to be handed over again. When
    // the company differs it frees the objects made for the earlier one.
    FDocuments->SetSession(FSession);
    FAboutButton->setToolTip(QStringLiteral("O programie: wersja %1, użytkownik %2, baza danych %3")
                                 .arg(VerbilMainVersionText(), signedIn ? user.DisplayName() : QStringLiteral("-"),
                                      FSession.ConnectionInfo.isEmpty() ? QStringLiteral("-") : FSession.ConnectionInfo));
    // Must precede Apply, because the condition of the VAT exemption item only looks at this flag.
    FVatEverExempt = signedIn && CompanyWasVatExempt();
    // The stock items ask the stock hub whether its levels are available: it hears of the session first.
    if (const auto& stock = VerbilMainHooks().StockSessionChanged) stock(FSession);
    FMenuPermissions->Apply(user);
    // The workspace gets a plain pointer to the session's connection, or null without one.
    // ReleaseDatabase passes null before it closes the connections, so that the pointer does not
    // outlive them.
    SetWorkspaceUser(SessionConnected(FSession) ? &FSession.Database->UniConnection() : nullptr, user);
    if (const auto& upo = VerbilMainHooks().UpoSessionChanged) upo(FSession);
    if (const auto& payroll = VerbilMainHooks().PayrollSessionChanged) payroll(FSession);
    if (const auto& ksef = VerbilMainHooks().KsefRemindersSessionChanged) ksef(FSession);
    // Actions of the session need a signed-in user.
    for (QAction* a : {FCompanyButton, FPasswordButton, FLogoutButton, FTwoFactorButton->Button()})
        if (a) a->setEnabled(signedIn);
}

// Without the hook, a connection or a company the answer is false and nothing is read. It is
// called during every refresh of the window, so an error is logged and counts as false instead of
// breaking off that refresh.
bool TfrmVerbilMain::CompanyWasVatExempt() const
{
    const auto& exempt = VerbilMainHooks().CompanyWasVatExempt;
    if (!exempt || !SessionConnected(FSession) || !SessionHasCompany(FSession)) return false;
    try {
        return exempt(FSession);
    } catch (const Exception& e) {
        // Unread settings only hide "Zwolnienie z VAT"; the rest of the ribbon stays usable.
        LogWarning(QStringLiteral("Nie odczytano ustawień VAT firmy: ") + e.Message());
    } catch (const std::exception& e) {
        LogWarning(QStringLiteral("Nie odczytano ustawień VAT firmy: ") + QString::fromUtf8(e.what()));
    }
    return false;
}

// The connection is tested before the hook is called, so the archive module is not asked about a
// database that is not open.
bool TfrmVerbilMain::ArchiveUsable() const
{
    const auto& supported = VerbilMainHooks().ArchiveSupported;
    return supported && SessionConnected(FSession) && supported(FSession);
}

QString TfrmVerbilMain::AboutText() const
{
    QStringList lines;
    lines << QStringLiteral("Ardeno - księgi rachunkowe spółek") << QStringLiteral("Wersja: ") + VerbilMainVersionText()
          << QString() << QStringLiteral("Użytkownik: ") + FSession.User.DisplayName()
          << QStringLiteral("Firma: ") + (SessionHasCompany(FSession) && !FSession.Company.Name.isEmpty() ? FSession.Company.Name : QStringLiteral("-"))
          << QStringLiteral("Baza danych: ") + (FSession.ConnectionInfo.isEmpty() ? QStringLiteral("-") : FSession.ConnectionInfo);
    return lines.join(QStringLiteral("\r\n"));
}

// The gate before the company, the user or the database is exchanged: open windows work with the
// old ones, so the callers give up without touching the session when this returns false. ATitle
// names the operation that was refused.
bool TfrmVerbilMain::CloseAllWindows(const QString& ATitle)
{
    if (TAppMdi::CloseAll()) return true;
    ShowInformation(QStringLiteral("Zamknij otwarte okna programu (zakładki) i spróbuj ponownie."), ATitle);
    return false;
}

// True only when the company really differs: with company 5 current, picking 5 again gives false,
// just as cancelling does. SignOutAndSignIn depends on this, because a user without access to the
// current company has to end up with another one.
bool TfrmVerbilMain::ChangeCompany()
{
    if (!CloseAllWindows(QStringLiteral("Zmiana firmy"))) return false;
    const int before = FSession.Company.Id;
    const bool chosen = FExecuteSelectCompany && FExecuteSelectCompany(FSession);
    const bool changed = chosen && FSession.Company.Id != before;
    if (changed) LogInfo(QStringLiteral("Użytkownik %1 zmienił firmę na %2.").arg(VerbilMainLogin(FSession), FSession.Company.ShortName));
    // Also runs after a cancelled choice, since the dialog works directly on FSession.
    UpdateUserInfo();
    // The follow-ups come after UpdateUserInfo because the reminders run on the hub's copy of the
    // session, which holds the new company only from then on.
    if (changed) {
        OfferBooksSetup();
        FDocuments->CheckReminders();
    }
    return changed;
}

void TfrmVerbilMain::SwitchUser()
{
    if (!CloseAllWindows(QStringLiteral("Zmiana użytkownika"))) return;
    SignOutAndSignIn(false);
}

// Signs the current user out, asks for the next one and either resumes with the new user or ends
// the program. ALockReleased is true after a logout request, when the user lock must not be
// released here again. Callers close or free the open windows first.
void TfrmVerbilMain::SignOutAndSignIn(bool ALockReleased)
{
    const bool wasVisible = isVisible();
    if (wasVisible) hide();
    FLogoutTimer->stop();
    // Taken before the user is cleared, because the messages below still need the name.
    const QString login = VerbilMainLogin(FSession);
    LogInfo(QStringLiteral("Wylogowano użytkownika %1.").arg(login));
    FSession.User.Clear();
    if (FSession.UserLock && !ALockReleased) {
        // A failed release is only logged: the user has already been signed out, and the next
        // login must still be possible.
        try {
            FSession.UserLock->Release();
        } catch (const std::exception& e) {
            LogError(QStringLiteral("Nie udało się zwolnić blokady użytkownika %1: %2").arg(login, QString::fromUtf8(e.what())));
        }
    }
    BindSessionWindowScale(FSession);
    TLoginOutcome outcome = FExecuteLogin ? FExecuteLogin(FSession) : loCancelled;
    if (outcome == loSuccess) {
        BindSessionWindowScale(FSession);
        SetServicesUser(FSession);
        // The company stays from the previous user. If the new user may not open it, another one
        // has to be chosen before anything of the old company is applied for this user.
        if (!SessionHasCompany(FSession) || FSession.User.CanAccessCompany(FSession.Company.Id)) {
            ApplySessionCompany(FSession);
        } else {
            LogInfo(QStringLiteral("Użytkownik %1 nie ma dostępu do firmy %2 - wybór innej firmy.")
                        .arg(FSession.User.Login, FSession.Company.ShortName));
            if (!ChangeCompany()) {
                LogInfo(QStringLiteral("Program zamknięty - użytkownik %1 nie wybrał firmy, do której ma dostęp.").arg(FSession.User.Login));
                // Clearing the user turns the sign-in into a cancelled one for all that follows:
                // UpdateUserInfo shows nobody signed in, the program is ended, and the last line
                // leaves the window hidden.
                FSession.User.Clear();
                outcome = loCancelled;
            }
        }
    }
    UpdateUserInfo();
    if (outcome == loSuccess) {
        FLogoutTimer->start();
        if (const auto& start = VerbilMainHooks().NotifiersStart) start(FSession);
    } else {
        LogInfo(outcome == loLocked ? QStringLiteral("Program zamknięty po przekroczeniu dopuszczalnej liczby prób logowania.")
                                    : QStringLiteral("Program zamknięty - logowanie anulowane."));
        if (FTerminateProgram) FTerminateProgram();
    }
    if (wasVisible && SessionSignedIn(FSession)) show();
}

// Only too many wrong passwords have a consequence here: they end the program. A successful change
// and a cancelled one both simply return.
void TfrmVerbilMain::ChangePassword()
{
    if (!FExecuteChangePassword) return;
    if (FExecuteChangePassword(FSession, FSession.User) == loLocked) {
        LogError(QStringLiteral("Program zamknięty - przekroczono liczbę prób podania hasła przy zmianie hasła (%1).")
                     .arg(VerbilMainLogin(FSession)));
        if (FTerminateProgram) FTerminateProgram();
    }
}

// Without the user service there is no window and the result is null. The form is held by a
// unique_ptr until it is complete, so an exception while it is being filled frees it.
QWidget* TfrmVerbilMain::ShowUsers()
{
    if (!FSession.Users) return nullptr;
    return TAppMdi::OpenWindow(QStringLiteral("Uzytkownicy"), [this]() -> QWidget* {
        auto form = std::make_unique<TfrmUsers>(nullptr);
        form->Initialize(FSession.Users.get(), FSession.User);
        QList<TUserCompanyInfo> companies;
        SessionCompanyInfos(FSession, companies);
        form->SetCompanies(companies);
        // The editor borrows the lock and copies the user. Both fit the session in which the
        // window was opened, which is one reason why windows are closed before another user signs
        // in.
        if (TUserSessionLock* lock = FSession.UserLock.get()) {
            const TUser user = FSession.User;
            form->SetSessionsEditor([lock, user] { TfrmUserSessions::Execute(lock, user); });
        }
        return form.release();
    });
}

// Lets go of everything that uses the database so that it can be restored. A refused close of a
// window returns false before anything has been stopped. After that the background checks end
// first, then the holders of the session are emptied, and the connections are closed last.
bool TfrmVerbilMain::ReleaseDatabase()
{
    if (!CloseAllWindows(QStringLiteral("Odtworzenie bazy danych"))) return false;
    FLogoutTimer->stop();
    if (const auto& stop = VerbilMainHooks().UpoStop) stop();
    if (const auto& release = VerbilMainHooks().PayrollRelease) release();
    // A separate empty session goes to the hub and the stock module, while FSession itself is
    // kept, because its connections are still to be released below.
    TVerbilSession empty;
    ClearSession(empty);
    FDocuments->SetSession(empty);
    if (const auto& stock = VerbilMainHooks().StockSessionChanged) stock(empty);
    SetWorkspaceUser(nullptr, TUser());
    ReleaseSessionConnections(FSession);
    // The connections are gone, so the close that follows must not try an automatic backup.
    FAutoBackupDone = true;
    return true;
}

void TfrmVerbilMain::ShowBackup()
{
    if (!SessionConnected(FSession)) {
        ShowError(QStringLiteral("Brak połączenia z bazą danych."), QStringLiteral("Kopia bazy danych"));
        return;
    }
    // The first callback frees the database and may refuse by returning false; the second leads to
    // the restart and marks the backup as done, so that closing does not start one.
    TfrmDbBackup::ExecuteForProgram(
        FSession.ConnectionParams, FSession.User.Login, FSession.User.IsAdmin, [this] { return ReleaseDatabase(); },
        [this] {
            FAutoBackupDone = true;
            if (FRestartProgram) FRestartProgram();
        },
        nullptr);
}

// Called by the timer; true only when a request was found and carried out. Unlike a user change
// from the menu, the windows are freed without asking, because the user cannot refuse this logout.
bool TfrmVerbilMain::CheckLogoutRequest()
{
    // The lock is held on the session's connection; without it the service answers no.
    if (FSession.User.Id == 0) return false;
    TSessionLogoutNotice notice;
    if (!CheckSessionLogoutRequest(FSession.UserLock.get(), FSession.User.Login, notice)) return false;
    TAppMdi::FreeAll();
    ShowInformation(notice.Message, notice.Title);
    // True tells the sign-out that the lock is already given up, so it does not release it a
    // second time.
    SignOutAndSignIn(true);
    return true;
}

void TfrmVerbilMain::ApplyTheme()
{
    FArea->setBackground(QApplication::palette().brush(QPalette::Window));
    QPalette hint = FHintLabel->palette();
    hint.setColor(QPalette::WindowText, NormalTextColor());
    FHintLabel->setPalette(hint);
}

// Called for each change in the set of open tabs: the welcome panel shows only while there are
// none, and is measured and placed again each time.
void TfrmVerbilMain::WindowsChanged()
{
    FWelcome->setVisible(TAppMdi::WindowCount() == 0);
    PlaceWelcome();
}

void TfrmVerbilMain::PlaceWelcome()
{
    FWelcome->adjustSize();
    FWelcome->move(24, 24);
}

// Only reacts to the resize of the viewport and passes the event on, so the tab area still handles
// it itself.
bool TfrmVerbilMain::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    if (AWatched == FArea->viewport() && AEvent->type() == QEvent::Resize) PlaceWelcome();
    return QMainWindow::eventFilter(AWatched, AEvent);
}

// A user change hides the window and shows it again; the flag keeps the start-up checks to the
// first show.
void TfrmVerbilMain::showEvent(QShowEvent* AEvent)
{
    QMainWindow::showEvent(AEvent);
    if (FPendingDraftsChecked) return;
    FPendingDraftsChecked = true;
    // After the show has finished: the questions then stand over a drawn window.
    QMetaObject::invokeMethod(this, [this] { RunStartupChecks(); }, Qt::QueuedConnection);
}

void TfrmVerbilMain::RunStartupChecks()
{
    OfferBooksSetup();
    FDocuments->CheckPendingDrafts();
    FDocuments->CheckReminders();
}

// False without the hook or a signed-in user. The question is passed along as a function, so the
// module decides whether to ask and the window how it looks.
bool TfrmVerbilMain::OfferBooksSetup()
{
    const auto& offer = VerbilMainHooks().OfferBooksSetup;
    if (!offer || FSession.User.Id == 0) return false;
    return offer(FSession, FConfirmBooksSetup);
}

// The flag is set before the backup starts, so a second close event during it does not begin
// another one. Forced ends, a restart and a released database set it beforehand and skip the
// backup. The tabs are freed only afterwards, and the close is always accepted at this point.
void TfrmVerbilMain::closeEvent(QCloseEvent* AEvent)
{
    if (!FAutoBackupDone) {
        FAutoBackupDone = true;
        AutoBackupAtClose(FSession);
    }
    TAppMdi::FreeAll();
    AEvent->accept();
}

// Serves both settings actions. The one in the file menu is open to non-administrators, so the
// backup part is limited here by CanEditBackup and not by the ribbon's permissions.
bool TfrmVerbilMain::ShowProgramSettings()
{
    TProgramSettingsOptions options;
    options.Parameters = FSession.Parameters.get();
    options.ConnectionParams = FSession.ConnectionParams;
    options.CanEditBackup = SessionSignedIn(FSession) && FSession.User.IsAdmin;
    options.Session = &FSession;
    return FExecuteProgramSettings && FExecuteProgramSettings(options);
}
