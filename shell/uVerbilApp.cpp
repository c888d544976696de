/*
 * Takes the program from its start to the end of the session: finds a database connection,
 * prepares the database, signs the user in, has a company chosen and finally frees what the
 * session holds. All of it works on one TVerbilSession passed by reference. Modules and windows
 * are reached through hooks and start-up steps that may be empty, so they are tested before the
 * call. The order in StartProgram matters, since later steps read what earlier ones put in the
 * session, and CloseSession frees the database after the objects built on it.
 */
#include "shell/uVerbilApp.h"
#include "shell/uVerbilAfterSignIn.h"

#include "users/uAppUser.h"

#include "db/uSealedSecrets.h"
#include "db/uCompanyRepository.h"
#include "db/uDatabase.h"
#include "db/uDbMigrations.h"
#include "db/uLogger.h"
#include "db/uAppDataDirectory.h"
#include "db/backup/uDbMaintenance.h"
#include "db/backup/uDbSuggestedConnection.h"
#include "db/uProgramParameters.h"
#include "platform/data/SQLiteRows.h"
#include "platform/rtl/Format.h"
#include "shell/uProgramFunctions.h"
#include "ui/drafts/uDocumentDraftSchema.h"
#include "ui/uAppDialogs.h"
#include "users/uAccountingConnection.h"
#include "users/uAppStartup.h"
#include "users/uUserRepository.h"
#include "users/uUserSchema.h"
#include "users/uUserSessionLock.h"

#include <QDir>
#include <optional>
#include <utility>
#include <QFileInfo>
#include <malloc.h>

namespace {

const QString kVerbilSqlServer = QStringLiteral("SQL Server");
const QString kVerbilSqlite = QStringLiteral("SQLite");

// Runs one block of the preparation; a failure ends the preparation with the prefix and the message.
bool VerbilStopBlock(const QString& APrefix, QString& AError, const std::function<void()>& ABlock)
{
    // Only Exception and its descendants become an error text here; anything else thrown goes on
    // to the caller.
    try {
        ABlock();
        return true;
    } catch (const Exception& e) {
        AError = APrefix + e.Message();
        return false;
    }
}

// A block whose failure is only logged.
void VerbilLogBlock(const QString& APrefix, const std::function<void()>& ABlock)
{
    try {
        ABlock();
    } catch (const Exception& e) {
        LogError(APrefix + e.Message());
    }
}

// Takes the object out of its field before it goes, so nothing reaches it half-freed.
template <class T>
void VerbilFree(std::shared_ptr<T>& AField)
{
    // The field is already empty when the destructor runs. If another shared_ptr still holds the
    // object, it lives on and only this reference is dropped.
    std::shared_ptr<T> object = std::move(AField);
    AField.reset();
    object.reset();
}

} // namespace

TVerbilSession& VerbilSession()
{
    static TVerbilSession session;
    return session;
}

bool& RestartRequested()
{
    // Raised by CheckDatabaseProvider and taken down by RestartIfRequested.
    static bool requested = false;
    return requested;
}

TVerbilModuleHooks& VerbilModules()
{
    static TVerbilModuleHooks hooks;
    return hooks;
}

TVerbilStartupSteps& VerbilStartupSteps()
{
    static TVerbilStartupSteps steps;
    return steps;
}

// ---------------------------------------------------------------------------------------------------------
// Session helpers

QString ProgramVersionText()
{
    QStringList parts = QStringLiteral(ARDENO_VERSION).split(QLatin1Char('.'), Qt::SkipEmptyParts);
    while (parts.size() < 4)
        parts.append(QStringLiteral("0"));
    for (QString& p : parts)
        p = QString::number(p.toInt());
    return parts.mid(0, 4).join(QLatin1Char('.'));
}

bool SessionConnected(const TVerbilSession& ASession)
{
    // The database object can exist while its connection is closed, so both are tested.
    return ASession.Database && ASession.Database->IsConnected();
}

bool SessionSignedIn(const TVerbilSession& ASession)
{
    // A user alone is not enough: with the connection closed the session counts as not signed in,
    // and the steps that depend on this test are skipped.
    return SessionConnected(ASession) && ASession.Users && ASession.User.Id != 0;
}

bool SessionHasCompany(const TVerbilSession& ASession)
{
    return ASession.Company.Id != 0;
}

bool SessionCanEditCompany(const TVerbilSession& ASession)
{
    return SessionHasCompany(ASession) && ASession.Companies;
}

bool SessionCanUseBooks(const TVerbilSession& ASession)
{
    return SessionHasCompany(ASession) && ASession.Books;
}

void SessionSyncBooks(TVerbilSession& ASession)
{
    if (ASession.Books && VerbilModules().SyncBooks)
        VerbilModules().SyncBooks(ASession);
}

void ApplySessionCompany(TVerbilSession& ASession)
{
    // Refreshes the user's rights for the company now in the session, so the caller must set
    // ASession.Company first. A failure is only logged, and the books are synchronised in either
    // case.
    if (SessionSignedIn(ASession)) {
        try {
            ASession.Users->ApplyCompany(ASession.User, ASession.Company.Id);
            // The company id is passed on only when the current session user is a
            // TStoredSessionUser; another kind, or none, is left alone.
            if (const auto user = std::dynamic_pointer_cast<TStoredSessionUser>(SessionUser()))
                user->SetCompanyId(ASession.Company.Id);
        } catch (const Exception& e) {
            LogError(QStringLiteral("Nie można odczytać uprawnień użytkownika w firmie: ") + e.Message());
        }
    }
    SessionSyncBooks(ASession);
}

void BindSessionWindowScale(TVerbilSession& ASession)
{
    if (VerbilStartupSteps().BindWindowScale)
        VerbilStartupSteps().BindWindowScale(ASession);
}

void SetServicesUser(TVerbilSession& ASession)
{
    if (VerbilModules().SetServicesUser)
        VerbilModules().SetServicesUser(ASession);
}

void SessionCompanyInfos(const TVerbilSession& ASession, QList<TUserCompanyInfo>& AInfos)
{
    // Emptied first, so without a company repository the caller gets an empty list. A read error
    // is logged instead of thrown, and the list keeps what was added before it.
    AInfos.clear();
    if (!ASession.Companies)
        return;
    try {
        for (const TCompany& c : ASession.Companies->GetCompanies()) {
            TUserCompanyInfo info;
            info.Id = c.Id;
            info.Name = c.ShortName;
            // Companies of the ckRevenueRecords kind are identified by their e-mail, the others by
            // "NIP " and their number.
            info.Identity = c.Kind == TCompanyKind::ckRevenueRecords ? c.Email : QStringLiteral("NIP ") + c.NipText();
            AInfos.append(info);
        }
    } catch (const Exception& e) {
        LogError(QStringLiteral("Nie można odczytać listy firm: ") + e.Message());
    }
}

void OpenSessionUserLock(TVerbilSession& ASession)
{
    if (VerbilStartupSteps().OpenUserLock)
        VerbilStartupSteps().OpenUserLock(ASession);
}

void ReleaseSessionConnections(TVerbilSession& ASession)
{
    // A registered step replaces the whole default below, including its log entry, so it has to
    // close both connections itself.
    if (VerbilStartupSteps().ReleaseConnections) {
        VerbilStartupSteps().ReleaseConnections(ASession);
        return;
    }
    // Only the connections are closed; the database objects stay in the session.
    if (ASession.StationDatabase)
        ASession.StationDatabase->Disconnect();
    if (ASession.Database)
        ASession.Database->Disconnect();
    LogInfo(QStringLiteral("Zamknięto połączenia z bazą danych (odtworzenie bazy z kopii)."));
}

void StoreConnection(TVerbilSession& ASession, const TDbConnectionParams& AParams)
{
    // The name, the parameters and the description are set together, so they always speak of the
    // same connection.
    ASession.ConnectionName = AParams.Name;
    ASession.ConnectionParams = AParams;
    ASession.ConnectionInfo = TAppStartup::ConnectionDescription(AParams);
}

void UpdateIndicatorsFromCatalog(TVerbilSession& ASession)
{
    if (SessionSignedIn(ASession) && ASession.Indicators && VerbilModules().UpdateIndicatorsFromCatalog)
        VerbilModules().UpdateIndicatorsFromCatalog(ASession);
}

void RemindBackup(TVerbilSession& ASession)
{
    if (SessionSignedIn(ASession) && ASession.User.IsAdmin && VerbilModules().RemindDatabaseBackup)
        VerbilModules().RemindDatabaseBackup(ASession);
}

void AutoBackupAtClose(TVerbilSession& ASession)
{
    // Runs for any connected session, even when nobody is signed in; the second argument tells the
    // hook whether a signed-in administrator is closing the program.
    if (SessionConnected(ASession) && VerbilModules().RunAutoBackupAtClose)
        VerbilModules().RunAutoBackupAtClose(ASession, SessionSignedIn(ASession) && ASession.User.IsAdmin);
}

void ClearSession(TVerbilSession& ASession)
{
    // Assigning a fresh session resets every field, the configuration file name included;
    // StartProgram fills in the default name when it finds none.
    ASession = TVerbilSession();
}

// ---------------------------------------------------------------------------------------------------------
// Providers and the connection file

bool IsSqlServerProvider(const QString& AProvider)
{
    // Letter case does not matter, so "sql server" matches too.
    return AProvider.compare(kVerbilSqlServer, Qt::CaseInsensitive) == 0;
}

bool IsProgramDatabaseProvider(const QString& AProvider)
{
    return IsSqlServerProvider(AProvider) || AProvider.compare(kVerbilSqlite, Qt::CaseInsensitive) == 0;
}

QString SqlServerOnlyMessage(const QString& AProvider)
{
    return Format(QStringLiteral("Program %s działa tylko na bazie MS SQL Server (wybrana baza: %s) - księgi rachunkowe "
                                 "są niedostępne. Wybierz w oknie „Połączenia z bazą” bazę MS SQL Server, np. bazę "
                                 "Solvik na SQL Server."),
                  VerbilProgramTitle, AProvider.isEmpty() ? QStringLiteral("-") : AProvider);
}

QString ConnectionText(const TDbConnectionParams& AParams)
{
    return TAppStartup::ConnectionDescription(AParams);
}

bool HasDefaultConnection(const QString& AFileName)
{
    return HasDefaultConnection(TAppStartup::ReadConnectionFile(AFileName));
}

bool HasDefaultConnection(const TAppStartup::TConnectionFileRead& ARead)
{
    if (!ARead.Error.isEmpty())
        return true; // the connection step reports the damaged file
    TDbConnectionParams params;
    // The parameters read here are dropped; only whether a default connection exists counts.
    return ARead.Config.GetDefault(params);
}

bool SaveDefaultConnection(const QString& AFileName, const TDbConnectionParams& AParams, QString& AError)
{
    AError.clear();
    try {
        TDbConnectionConfig config;
        // The existing file is loaded first, so its other connections survive the save. The entry
        // is then added or updated and made the default.
        config.LoadFromFile(AFileName);
        config.AddOrUpdate(AParams);
        config.SetDefaultName(AParams.Name);
        const QString folder = QFileInfo(AFileName).absolutePath();
        // Thrown inside the try block, so this failure reaches the caller as AError and false,
        // like a failed load or save.
        if (!ForcePrivateDirectories(folder))
            throw EDbConnectionConfig(Format(QStringLiteral("Nie można utworzyć katalogu \"%s\"."), folder));
        config.SaveToFile(AFileName);
        return true;
    } catch (const Exception& e) {
        AError = QStringLiteral("Nie można zapisać pliku połączeń z bazą danych: ") + e.Message();
        return false;
    }
}

bool FindSolvikConnection(TDbConnectionParams& AParams)
{
    return SolvikDefaultConnection(AParams);
}

bool OpenConnectionWindow(const QString& AFileName)
{
    const TAppStartup::TConnectionWindowFunc& window = TAppStartup::ConnectionWindow();
    // An empty function tests false, so the result is also false when no connection window was
    // registered.
    return window && window(AFileName);
}

namespace {

// What the connection window proposes and saves for a new connection file. This very first start is the
// one that creates the database file; later starts only open it.
bool VerbilSaveSuggestedConnection(TVerbilSession& ASession)
{
    const TDbConnectionParams params = ProgramSuggestedConnection();
    QString error;
    if (!SaveDefaultConnection(ASession.ConfigFileName, params, error)) {
        LogError(error);
        ShowError(error, QStringLiteral("Baza danych programu"));
        return false;
    }
    // The file is created only when it is reported missing. An empty message skips this block, so
    // an existing database is left untouched.
    if (!TdmDatabase::MissingDatabaseFileMessage(params).isEmpty()) {
        if (!TdmDatabase::CreateSQLiteDatabase(params.Database, error)) {
            LogError(error);
            ShowError(error, QStringLiteral("Baza danych programu"));
            return false;
        }
        LogInfoFmt(QStringLiteral("Utworzono plik bazy danych %s."), params.Database);
    }
    LogInfoFmt(QStringLiteral("Wybrano bazę danych programu: %s (%s)."), params.Name, ConnectionText(params));
    return true;
}

} // namespace

bool OfferFirstDatabase(TVerbilSession& ASession)
{
    TDbConnectionParams solvik;
    const bool found = FindSolvikConnection(solvik);
    // Sets the course of the dialog: a usable connection gives three buttons with the found
    // database as the default, an unusable one gives two buttons and an explanation. With nothing
    // found there is no dialog.
    const bool usable = found && IsProgramDatabaseProvider(solvik.Provider);
    // Nothing to choose from: the embedded database the connection window would propose, without a question
    // a newcomer could not answer.
    if (!found)
        return VerbilSaveSuggestedConnection(ASession);

    QString message = QStringLiteral("Program Ardeno nie ma jeszcze bazy danych. Księgi rachunkowe prowadzi się w bazie "
                                     "MS SQL Server. Wybierz bazę:\n\n");
    if (usable)
        message += QStringLiteral("- Baza Solvik - wspólna z Solvik (") + ConnectionText(solvik)
                   + QStringLiteral("): ci sami użytkownicy, firmy i księgi.\n");
    message += QStringLiteral("- Inna baza MS SQL Server - okno połączeń (serwer w sieci albo na tym komputerze).\n");
    // The case of nothing found has returned above, so solvik is filled in here and its
    // description can be shown.
    if (!usable)
        message += QStringLiteral("\nBaza Solvik (") + ConnectionText(solvik)
                   + QStringLiteral(") nie jest bazą SQL Server - program Ardeno wymaga MS SQL Server, więc nie można "
                                    "jej wybrać.\n");
    message += QStringLiteral("\nBazę można później zmienić w oknie „Połączenia z bazą”.");

    TAppDialogOptions options;
    options.Kind = TAppDialogKind::dkConfirmation;
    options.Title = QStringLiteral("Baza danych programu");
    options.Message = message;
    if (usable) {
        options.Buttons = {TAppDialogButton::dbYes, TAppDialogButton::dbNo, TAppDialogButton::dbCancel};
        options.DefaultButton = TAppDialogButton::dbYes;
        options.Captions[static_cast<int>(TAppDialogButton::dbYes)] = QStringLiteral("Baza Solvik");
    } else {
        // The Yes button is left out, because it stands for the found database, which cannot be
        // chosen here.
        options.Buttons = {TAppDialogButton::dbNo, TAppDialogButton::dbCancel};
        options.DefaultButton = TAppDialogButton::dbNo;
    }
    // The No button does not mean refusal: it carries the choice of another database, and Cancel
    // ends the program.
    options.Captions[static_cast<int>(TAppDialogButton::dbNo)] = QStringLiteral("Inna baza SQL Server...");
    options.Captions[static_cast<int>(TAppDialogButton::dbCancel)] = QStringLiteral("Zakończ program");
    const int result = ShowAppDialog(options);
    if (result == mrYes && usable) {
        TDbConnectionParams params = solvik;
        // The name is changed on a copy, so the connection is saved and made the default under
        // SolvikConnectionName, whatever it was called where it was found.
        params.Name = SolvikConnectionName;
        QString error;
        if (!SaveDefaultConnection(ASession.ConfigFileName, params, error)) {
            LogError(error);
            ShowError(error, QStringLiteral("Baza danych programu"));
            return false;
        }
        LogInfoFmt(QStringLiteral("Wybrano bazę danych programu: %s (%s)."), params.Name, ConnectionText(params));
        return true;
    }
    if (result == mrNo) {
        // The window's answer is not used. The result is true and StartProgram goes on to
        // ConnectInteractive, which on a first start gets no earlier read of the file and so works
        // with what the window saved.
        if (TAppStartup::ConnectionWindow()) {
            OpenConnectionWindow(ASession.ConfigFileName);
            return true;
        }
        return VerbilSaveSuggestedConnection(ASession);
    }
    // Reached for Cancel and for any other result that is not one of the choices above.
    LogInfo(QStringLiteral("Program zamknięty - nie wybrano bazy danych."));
    return false;
}

bool CheckDatabaseProvider(TVerbilSession& ASession)
{
    // A live connection is asked for its provider; the stored parameters serve only when there is
    // no connection.
    const QString provider = SessionConnected(ASession) ? ASession.Database->UniConnection().ProviderName()
                                                         : ASession.ConnectionParams.Provider;
    if (IsProgramDatabaseProvider(provider))
        return true;
    const QString message = SqlServerOnlyMessage(provider);
    LogError(message);
    // Decides the dialog's shape: without a connection window the only thing left to offer is
    // ending the program.
    const bool window = static_cast<bool>(TAppStartup::ConnectionWindow());
    TAppDialogOptions options;
    options.Kind = TAppDialogKind::dkError;
    options.Title = QStringLiteral("Baza danych programu");
    options.Message = message;
    if (window) {
        options.Message += QStringLiteral("\n\nPo zapisaniu połączenia z bazą MS SQL Server program uruchomi się ponownie.");
        options.Buttons = {TAppDialogButton::dbYes, TAppDialogButton::dbCancel};
        options.DefaultButton = TAppDialogButton::dbYes;
        options.Captions[static_cast<int>(TAppDialogButton::dbYes)] = QStringLiteral("Połączenia z bazą...");
    } else {
        options.Buttons = {TAppDialogButton::dbCancel};
        options.DefaultButton = TAppDialogButton::dbCancel;
    }
    options.Captions[static_cast<int>(TAppDialogButton::dbCancel)] = QStringLiteral("Zakończ program");
    // The order of the tests matters: the dialog is shown first, and the connection window opens
    // only after Yes.
    if (ShowAppDialog(options) == mrYes && window && OpenConnectionWindow(ASession.ConfigFileName)) {
        LogInfo(QStringLiteral("Zmieniono połączenie z bazą danych programu - ponowne uruchomienie."));
        // The result is still false after a change of connection, because this run ends. The flag
        // makes RestartIfRequested start the program anew with the saved connection.
        RestartRequested() = true;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------------------
// Preparation of the database

QStringList DeferredMigrationModules()
{
    // PrepareDatabase names the same five modules in its own DeferModule calls, so the two places
    // must change together.
    return {QStringLiteral("Umowy"), QStringLiteral("Place"), QStringLiteral("Platnik"), QStringLiteral("Towary"),
            QStringLiteral("Dokumenty")};
}

bool TVerbilApp::PrepareDatabase(TVerbilSession& ASession, bool& AAdminCreated, QString& AError)
{
    // Both results are reset first, so every early return leaves them in a known state.
    AAdminCreated = false;
    AError.clear();
    if (!SessionConnected(ASession)) {
        AError = QStringLiteral("Brak połączenia z bazą danych.");
        return false;
    }
    TDbConnection& connection = ASession.Database->UniConnection();
    const QString provider = connection.ProviderName();
    if (!IsProgramDatabaseProvider(provider)) {
        AError = SqlServerOnlyMessage(provider);
        return false;
    }
    TVerbilModuleHooks& hooks = VerbilModules();
    // Before sign-in the program prepares the database on its own authority, never as nobody.
    std::optional<TSystemSessionScope> system;
    // Lasts until the function returns, so it covers the migrations, the accounts and the module
    // links. When a session user already exists, the work runs as that user.
    if (!SessionUser())
        system.emplace();

    // Every module's steps are known before the migrator runs.
    RegisterCompanyMigrations();
    RegisterProgramParametersMigrations();
    RegisterUserMigrations();
    RegisterUserSessionMigrations();
    TDocumentDraftSchema::RegisterMigrations(TDbMigrator::Global());
    // Modules add their registration functions to this list; empty entries are skipped.
    for (const auto& registerSteps : hooks.RegisterMigrations) {
        if (registerSteps)
            registerSteps();
    }

    TDbMigrator& migrator = TDbMigrator::Global();
    // Deferring has to come before Migrate, which works on this same global migrator. The payroll
    // hook can add modules of its own between the fixed ones.
    migrator.DeferModule(QStringLiteral("Umowy"));
    migrator.DeferModule(QStringLiteral("Place"));
    if (hooks.DeferPayrollModules)
        hooks.DeferPayrollModules(migrator);
    migrator.DeferModule(QStringLiteral("Platnik"));
    migrator.DeferModule(QStringLiteral("Towary"));
    migrator.DeferModule(QStringLiteral("Dokumenty"));
    // A failed migration ends the preparation before any repository is created; the migrator
    // supplies the text in AError.
    if (!migrator.Migrate(connection, AError))
        return false;
    // Runs only after a successful migration. A failure is logged and the start goes on, unlike in
    // the blocks that return false.
    VerbilLogBlock(QStringLiteral("Nie można zaszyfrować ponownie danych zapisanych wbudowanym kluczem wcześniejszych wersji: "),
                   [&] { ResealBuiltInKeySecrets(connection); });

    if (!VerbilStopBlock(QStringLiteral("Nie można przygotować kont użytkowników: "), AError, [&] {
            // Objects already in the session are kept, so preparing the same session again does
            // not replace repositories that others may hold.
            if (!ASession.Users)
                ASession.Users = std::make_shared<TUserRepository>(&connection);
            // True when the administrator account had to be created now; StartProgram passes this
            // on to the sign-in step.
            AAdminCreated = ASession.Users->EnsureDefaultAdmin();
            if (!ASession.Parameters)
                ASession.Parameters = std::make_shared<TProgramParameters>(&connection);
        }))
        return false;
    if (!VerbilStopBlock(QStringLiteral("Nie można przygotować listy firm: "), AError, [&] {
            if (!ASession.Companies)
                ASession.Companies = std::make_shared<TCompanyRepository>(&connection);
        }))
        return false;
    if (hooks.PrepareSchemas) {
        VerbilLogBlock(QStringLiteral("Nie można zapisać schematów XSD wbudowanych w program: "), [&] {
            const int added = hooks.PrepareSchemas(ASession);
            if (added > 0)
                LogInfoFmt(QStringLiteral("Zapisano w bazie schematy XSD wbudowane w program: %d."), added);
        });
    }
    // Both hooks need the session's schemas and are skipped without them. CloseSession uses the
    // same test before clearing the stores.
    if (ASession.Schemas) {
        if (hooks.LogTaxOfficeList)
            hooks.LogTaxOfficeList(ASession);
        if (hooks.SetJpkSchemaStores)
            hooks.SetJpkSchemaStores(ASession);
    }
    if (hooks.PrepareExchangeRates
        && !VerbilStopBlock(QStringLiteral("Nie można przygotować kursów walut: "), AError,
                            [&] { hooks.PrepareExchangeRates(ASession); }))
        return false;
    if (!VerbilStopBlock(QStringLiteral("Nie można przygotować modułów dokumentów: "), AError, [&] {
            // The list order is the running order: indicators, white list, transfers, online
            // registry. The first one that throws skips the rest and ends the preparation.
            // Pointers are used so that the functions are not copied.
            for (const auto* step : {&hooks.PrepareIndicators, &hooks.PrepareWhiteList, &hooks.PrepareTransfers,
                                     &hooks.PrepareOnlineRegistry}) {
                if (*step)
                    (*step)(ASession);
            }
        }))
        return false;
    // Comes after PrepareTransfers. A failure here is only logged, as the built-in formats are not
    // a condition of starting.
    if (hooks.EnsureBuiltInTransferFormats) {
        VerbilLogBlock(QStringLiteral("Nie można zapisać formatów plików przelewów wbudowanych w program: "),
                       [&] { hooks.EnsureBuiltInTransferFormats(ASession); });
    }
    // This hook reports failure through its result and AError and stands outside VerbilStopBlock,
    // so an exception from it would go straight to the caller.
    if (hooks.StockPrepareSession && !hooks.StockPrepareSession(ASession, AError))
        return false;
    // Linking comes last, so the hooks get a session whose users, parameters and companies are
    // already in place.
    if (!VerbilStopBlock(QStringLiteral("Nie można przygotować ksiąg rachunkowych: "), AError,
                         [&] { LinkModules(ASession); }))
        return false;
    // Written only when the whole preparation succeeded.
    if (AAdminCreated)
        LogWarningFmt(QStringLiteral("Utworzono konto administratora %s - hasło trzeba zmienić przy pierwszym logowaniu."),
                      VerbilAdminLogin);
    return true;
}

void TVerbilApp::LinkModules(TVerbilSession& ASession)
{
    TVerbilModuleHooks& hooks = VerbilModules();
    // Payroll is linked before the books are made, and the books exist before the links are
    // registered. UnlinkModules goes the opposite way.
    if (hooks.PayrollLink)
        hooks.PayrollLink(ASession);
    // Books are created and synchronised once per session; a later call keeps them but still runs
    // the payroll and link hooks.
    if (!ASession.Books && hooks.CreateBooks) {
        hooks.CreateBooks(ASession);
        SessionSyncBooks(ASession);
    }
    if (hooks.RegisterLinks)
        hooks.RegisterLinks(ASession);
}

void UnlinkModules(TVerbilSession& ASession)
{
    TVerbilModuleHooks& hooks = VerbilModules();
    // The links go first, while the books and payroll they may refer to still exist. Payroll is
    // likewise freed only after its own hook has run.
    if (hooks.UnregisterLinks)
        hooks.UnregisterLinks(ASession);
    VerbilFree(ASession.Books);
    if (hooks.PayrollUnlink)
        hooks.PayrollUnlink(ASession);
    VerbilFree(ASession.Payroll);
    VerbilFree(ASession.PayerSends);
}

void TVerbilApp::StartSchemaUpdate(TVerbilSession& ASession)
{
    // An updater already in the session blocks a second start, so calling this again does no harm.
    if (SessionConnected(ASession) && ASession.Schemas && !ASession.SchemaUpdater && VerbilModules().StartSchemaUpdate)
        VerbilModules().StartSchemaUpdate(ASession);
}

bool TVerbilApp::SelectCompany(TVerbilSession& ASession, bool AAlwaysAsk)
{
    const auto& select = VerbilStartupSteps().SelectCompany;
    // A missing repository or window step gives the same false as a window closed without a
    // choice, and StartProgram ends the program on either.
    if (!ASession.Companies || !select)
        return false;
    // The window works on a copy, so giving up the choice leaves the session's company unchanged.
    TCompany company = ASession.Company;
    std::function<bool(const TCompany&)> filter;
    if (SessionSignedIn(ASession)) {
        const TUser user = ASession.User;
        // The user is captured by value, so the filter does not depend on the session while the
        // window is open. With nobody signed in the filter stays empty.
        filter = [user](const TCompany& ACompany) { return user.CanAccessCompany(ACompany.Id); };
    }
    const bool chosen = select(*ASession.Companies, company, AAlwaysAsk, filter);
    if (chosen) {
        // Must be set before ApplySessionCompany, which reads the company id from the session.
        ASession.Company = company;
        ApplySessionCompany(ASession);
    }
    return chosen;
}

// ---------------------------------------------------------------------------------------------------------
// Start-up driver and the end of the session

namespace {

// The start read schemas, parameters and users: those pages leave memory while the sign-in window waits.
void ReleaseStartMemory(TVerbilSession& ASession)
{
    // Either database may be missing, so each pointer is tested; taking addresses avoids extra
    // owners of the objects.
    for (const std::shared_ptr<TdmDatabase>* database : {&ASession.Database, &ASession.StationDatabase})
        if (*database)
            SQLiteReleaseCachedPages((*database)->UniConnection());
    // Comes after the cached pages are released, so the heap memory they freed can go back to the
    // system as well.
    malloc_trim(0);
}

} // namespace

std::function<void()>& VerbilAfterSignInWiring()
{
    static std::function<void()> wiring;
    return wiring;
}

namespace {

void RunAfterSignInWiring()
{
    // Taken out first: a later sign-in in the same run must not register everything a second time.
    if (const std::function<void()> wire = std::exchange(VerbilAfterSignInWiring(), {}))
        wire();
}

} // namespace

bool StartProgram(TVerbilSession& ASession)
{
    RegisterProgramFunctions();
    TAppStartup::Initialize(VerbilProgramTitle);
    // A file name already set in the session is kept; the default is only for an empty one.
    if (ASession.ConfigFileName.isEmpty())
        ASession.ConfigFileName = TDbConnectionConfig::DefaultFileName();
    // Read once for both questions: opening the seal costs a full key derivation.
    const TAppStartup::TConnectionFileRead read = TAppStartup::ReadConnectionFile(ASession.ConfigFileName);
    // A file that could not be read counts as having a default connection, so damage is not
    // mistaken for a first start and no new database is offered.
    const bool firstStart = !HasDefaultConnection(read);
    if (firstStart && !OfferFirstDatabase(ASession))
        return false;
    TDbConnectionParams params;
    // On a first start the earlier read is out of date, because OfferFirstDatabase may have
    // written the file since; nullptr is passed in its place.
    if (!TAppStartup::ConnectInteractive(ASession.Database, ASession.ConfigFileName, params, firstStart ? nullptr : &read))
        return false;
    // Stored before the provider check, which falls back on these parameters when the session is
    // not connected.
    StoreConnection(ASession, params);
    if (!CheckDatabaseProvider(ASession))
        return false;
    bool adminCreated = false;
    QString error;
    if (!TVerbilApp::PrepareDatabase(ASession, adminCreated, error)) {
        LogError(error);
        ShowError(error, QStringLiteral("Nie można przygotować bazy danych"));
        return false;
    }
    // Opened after the database is prepared and before anyone signs in.
    OpenSessionUserLock(ASession);
    const TVerbilStartupSteps& steps = VerbilStartupSteps();
    if (!steps.Login) {
        // The sign-in is not part of this build: nobody is signed in and nothing else starts.
        LogWarning(QStringLiteral("Logowanie nie jest dostępne w tej wersji programu - okno główne bez zalogowanego "
                                  "użytkownika."));
        RunAfterSignInWiring();
        return true;
    }
    // Done just before the sign-in step, after the reads of the preparation.
    ReleaseStartMemory(ASession);
    TUser user;
    if (!steps.Login(ASession, adminCreated, user))
        return false;
    RunAfterSignInWiring();
    // Has to be set before the calls below: the indicators, the company filter and the backup
    // reminder all depend on SessionSignedIn, which looks at this user's id.
    ASession.User = user;
    BindSessionWindowScale(ASession);
    SetServicesUser(ASession);
    UpdateIndicatorsFromCatalog(ASession);
    TVerbilApp::StartSchemaUpdate(ASession);
    if (VerbilModules().StartExchangeRateSync)
        VerbilModules().StartExchangeRateSync(ASession);
    // Passing false leaves it to the step whether to ask at all. A refusal ends the start even
    // though the user is signed in.
    if (!TVerbilApp::SelectCompany(ASession, false)) {
        LogInfo(QStringLiteral("Program zamknięty - nie wybrano firmy."));
        return false;
    }
    RemindBackup(ASession);
    return true;
}

void CloseSession(TVerbilSession& ASession)
{
    TVerbilModuleHooks& hooks = VerbilModules();
    // Runs first, while all the session's objects still exist.
    if (VerbilStartupSteps().Detach)
        VerbilStartupSteps().Detach(ASession);
    UnlinkModules(ASession);
    if (hooks.StockFinishSession)
        hooks.StockFinishSession(ASession);
    VerbilFree(ASession.Products);
    VerbilFree(ASession.OnlineRegistry);
    // Each service goes before the repository named after it, so a service that still uses its
    // repository while being destroyed finds it alive. The same holds for the white list, the
    // indicators and the exchange rates.
    VerbilFree(ASession.Transfers);
    VerbilFree(ASession.TransferRepository);
    VerbilFree(ASession.WhiteList);
    VerbilFree(ASession.WhiteListRepository);
    VerbilFree(ASession.SchemaUpdater);
    VerbilFree(ASession.Indicators);
    VerbilFree(ASession.IndicatorRepository);
    VerbilFree(ASession.ExchangeRates);
    VerbilFree(ASession.ExchangeRateRepository);
    // The stores are cleared while the schemas still exist; freeing the schemas first would also
    // make this test skip the hook.
    if (ASession.Schemas && hooks.ClearJpkSchemaStores)
        hooks.ClearJpkSchemaStores(ASession);
    VerbilFree(ASession.Schemas);
    VerbilFree(ASession.Users);
    VerbilFree(ASession.Parameters);
    VerbilFree(ASession.Companies);
    // The watch is stopped before the lock is freed, so it cannot look at a lock that is gone.
    if (VerbilStartupSteps().StopTakeoverWatch)
        VerbilStartupSteps().StopTakeoverWatch();
    VerbilFree(ASession.UserLock);
    VerbilFree(ASession.StationDatabase);
    // Freed after the repositories, which were given a pointer to its connection.
    VerbilFree(ASession.Database);
    // Clears what is left, such as the user, the company and the connection data.
    ClearSession(ASession);
}

void RestartIfRequested()
{
    if (!RestartRequested())
        return;
    // Lowered before the restart, so a second call does not start the program again.
    RestartRequested() = false;
    TAppStartup::Restart(VerbilProgramTitle);
}
