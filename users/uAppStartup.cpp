/*
 * Brings the program up to a working database connection, and also reports unhandled errors and
 * restarts the program. ConnectInteractive drives the connection: it tries the default entry of
 * the connection file through ConnectDefault, waits once for a local SQL Server service that is
 * still starting, offers to create a missing database and at last offers the connection window,
 * looping until it connects or the user gives up. The wait reaches the service state, clocks and
 * sleep through one shared, replaceable TSqlServiceWaitEnvironment. File contents travel between
 * the steps as a TConnectionFileRead, so one pass judges the same contents throughout.
 */
#include "users/uAppStartup.h"

#include "ui/uAppDesktop.h"
#include "db/backup/uDbMaintenance.h"
#include "db/uDatabase.h"
#include "db/uLogger.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/SecretEnvironment.h"
#include "db/uAppDataDirectory.h"
#include "db/uProgramTitle.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppScale.h"
#include "ui/uAppTheme.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QScreen>
#include <QSysInfo>
#include <QThread>
#include <QVBoxLayout>
#include <ctime>
#include <optional>
#include <cxxabi.h>
#include <typeinfo>

namespace {

const QString kSqlServerProvider = QStringLiteral("SQL Server");
const QString kSystemdUnit = QStringLiteral("mssql-server");

// CLOCK_BOOTTIME also counts time spent suspended, so a machine woken from sleep does not look
// freshly booted. A failed call gives 0, which ShouldWaitForService takes as just after boot. For
// example, 12 s and 345678901 ns give 12345 ms.
qint64 StartupMsSinceBoot()
{
    timespec ts{};
    if (clock_gettime(CLOCK_BOOTTIME, &ts) != 0)
        return 0;
    return static_cast<qint64>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

qint64 StartupMonotonicMs()
{
    // The timer starts on the first call, so the value means nothing by itself; callers use
    // differences between two readings.
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer.elapsed();
}

// The environment variable wins over the host name. The result is compared with the server's host
// part in LocalSqlServiceName.
QString StartupComputerName()
{
    const QString name = qEnvironmentVariable("COMPUTERNAME").trimmed();
    return name.isEmpty() ? QSysInfo::machineHostName() : name;
}

// OnWindowShown is not set here, so the wait loop has to test it before calling it.
TSqlServiceWaitEnvironment DefaultSqlServiceWaitEnvironment()
{
    TSqlServiceWaitEnvironment e;
    e.QueryState = &QuerySqlServiceState;
    e.MsSinceBoot = &StartupMsSinceBoot;
    e.NowMs = &StartupMonotonicMs;
    e.Sleep = [](int AMs) { QThread::msleep(static_cast<unsigned long>(AMs)); };
    e.ComputerName = &StartupComputerName;
    return e;
}

bool IsSqlServerProviderName(const QString& AProvider)
{
    return AProvider.trimmed().compare(kSqlServerProvider, Qt::CaseInsensitive) == 0;
}

// The wait window's form: closing it (close box, Esc) only cancels the wait.
class TSqlServerWaitForm : public QDialog {
public:
    explicit TSqlServerWaitForm(bool* ACancelled) : FCancelled(ACancelled) {}

    // The base method is not called, so the form stays on screen until its owner destroys it. The
    // wait loop sees the flag on its next pass.
    void reject() override { *FCancelled = true; }

protected:
    void closeEvent(QCloseEvent* AEvent) override
    {
        *FCancelled = true;
        // Ignoring the event keeps Qt from closing the window while the loop still updates it.
        AEvent->ignore();
    }

private:
    // Points at the flag of the TSqlServerWaitWindow that owns this form, so that object must
    // outlive the form and stay at its address.
    bool* FCancelled;
};

} // namespace

// Turns a server address into a Windows-style service name, or an empty string when the server is
// not on this computer. For example, "tcp:localhost\sqlexpress,1433" loses "tcp:", then ",1433",
// splits into localhost and sqlexpress, and gives "MSSQL$SQLEXPRESS". A bare "." gives
// "MSSQLSERVER".
QString LocalSqlServiceName(const QString& AServer, const QString& AComputerName)
{
    QString server = AServer.trimmed();
    const qsizetype colon = server.indexOf(u':');
    if (colon >= 0) {
        const QString protocol = server.left(colon).trimmed().toLower();
        // Any other prefix, such as "np:", ends the search, and the caller then does not wait.
        if (protocol != QLatin1String("tcp") && protocol != QLatin1String("lpc") && protocol != QLatin1String("admin"))
            return QString();
        server = server.mid(colon + 1).trimmed();
    }
    // The port is cut off before the instance is split out; otherwise "sqlexpress,1433" would
    // become the instance name.
    const qsizetype comma = server.indexOf(u',');
    if (comma >= 0)
        server = server.left(comma);
    QString host = server;
    QString instance;
    const qsizetype slash = server.indexOf(u'\\');
    if (slash >= 0) {
        host = server.left(slash);
        instance = server.mid(slash + 1).trimmed();
    }
    host = host.trimmed();
    const QString computer = AComputerName.trimmed();
    // The test for an empty computer name matters: without it, an empty host would match an
    // unknown computer name and count as local.
    const bool local = host == QLatin1String(".") || host == QLatin1String("127.0.0.1")
                       || host.compare(QLatin1String("(local)"), Qt::CaseInsensitive) == 0
                       || host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0
                       || (!computer.isEmpty() && host.compare(computer, Qt::CaseInsensitive) == 0);
    if (!local)
        return QString();
    // The default instance may also be written out by name, and it has no "MSSQL$" prefix.
    if (!instance.isEmpty() && instance.compare(QLatin1String("MSSQLSERVER"), Qt::CaseInsensitive) != 0)
        return QStringLiteral("MSSQL$") + instance.toUpper();
    return QStringLiteral("MSSQLSERVER");
}

// "MSSQL$SQLEXPRESS" becomes "SQL Server (SQLEXPRESS)". A name without a dollar sign is put in the
// brackets whole.
QString SqlServiceCaption(const QString& AServiceName)
{
    const qsizetype dollar = AServiceName.indexOf(u'$');
    return QStringLiteral("SQL Server (") + (dollar >= 0 ? AServiceName.mid(dollar + 1) : AServiceName)
           + QStringLiteral(")");
}

// Reads "Key=Value" lines in any order, skips lines without an equals sign and ignores unknown
// keys. If the unit is not loaded or ActiveState is absent, the result is a default
// TSqlServiceState.
TSqlServiceState SqlServiceStateFromSystemd(const QString& AShowOutput)
{
    QString load, active, fileState;
    for (const QString& line : AShowOutput.split(u'\n', Qt::SkipEmptyParts)) {
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0)
            continue;
        const QString key = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1).trimmed();
        if (key == QLatin1String("LoadState"))
            load = value;
        else if (key == QLatin1String("ActiveState"))
            active = value;
        else if (key == QLatin1String("UnitFileState"))
            fileState = value;
    }
    TSqlServiceState s;
    if (load != QLatin1String("loaded"))
        return s; // not-found, masked, error: no such service for us
    // A failed unit counts as stopped, so within the boot period it may still be waited for if it
    // is enabled.
    if (active == QLatin1String("inactive") || active == QLatin1String("failed"))
        s.State = TSqlServiceStatus::ssStopped;
    else if (active == QLatin1String("activating"))
        s.State = TSqlServiceStatus::ssStartPending;
    else if (active == QLatin1String("active"))
        s.State = TSqlServiceStatus::ssRunning;
    else if (!active.isEmpty())
        s.State = TSqlServiceStatus::ssOther;
    else
        return TSqlServiceState();
    // Only the exact word "enabled" counts as automatic start; "disabled" or "static" do not. A
    // stopped service without it is never waited for.
    s.AutoStart = fileState == QLatin1String("enabled");
    return s;
}

// The name only has to be non-blank: the unit asked about is mssql-server whichever instance the
// name carries. The call blocks, for at most about 3 s to start and 5 s to finish, and any failure
// gives a default state, just like a service that does not exist.
TSqlServiceState QuerySqlServiceState(const QString& AServiceName)
{
    if (AServiceName.trimmed().isEmpty())
        return TSqlServiceState();
    QProcess p;
    p.setProgram(QStringLiteral("systemctl"));
    p.setArguments({QStringLiteral("show"), kSystemdUnit + QStringLiteral(".service"), QStringLiteral("--no-pager"),
                    QStringLiteral("--property=LoadState,ActiveState,UnitFileState")});
    p.setProcessChannelMode(QProcess::SeparateChannels);
    p.start(QIODevice::ReadOnly);
    if (!p.waitForStarted(3000))
        return TSqlServiceState();
    if (!p.waitForFinished(5000)) {
        // After the kill, a short wait lets the process end before the QProcess object is
        // destroyed.
        p.kill();
        p.waitForFinished(1000);
        return TSqlServiceState();
    }
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return TSqlServiceState();
    return SqlServiceStateFromSystemd(QString::fromUtf8(p.readAllStandardOutput()));
}

// A starting service is worth waiting for at any time, a stopped one only if it starts
// automatically and the boot is recent, the limit itself included. A running service gives false,
// so the wait loop has to handle that state before it asks here.
bool ShouldWaitForService(const TSqlServiceState& AState, qint64 AMsSinceBoot)
{
    switch (AState.State) {
    case TSqlServiceStatus::ssStartPending:
        return true;
    case TSqlServiceStatus::ssStopped:
        return AState.AutoStart && AMsSinceBoot <= SqlServiceBootGraceMs;
    default:
        return false;
    }
}

// The one instance is returned by reference, so a replaced function takes effect for later waits.
TSqlServiceWaitEnvironment& SqlServiceWaitEnvironment()
{
    static TSqlServiceWaitEnvironment env = DefaultSqlServiceWaitEnvironment();
    return env;
}

// Assigns into the same object, so references already taken stay valid.
void ResetSqlServiceWaitEnvironment()
{
    SqlServiceWaitEnvironment() = DefaultSqlServiceWaitEnvironment();
}

// Builds and shows the window without an event loop of its own. It reacts to clicks only while
// WaitForLocalSqlServer processes events.
TSqlServerWaitWindow::TSqlServerWaitWindow(const QString& AServiceCaption) : FServiceCaption(AServiceCaption)
{
    FForm = std::make_unique<TSqlServerWaitForm>(&FCancelled);
    FForm->setModal(false);
    FForm->setWindowTitle(AppTitle());
    FForm->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto* layout = new QVBoxLayout(FForm.get());
    layout->setContentsMargins(16, 12, 16, 12);
    auto* title = new QLabel(QStringLiteral("Czekam na uruchomienie SQL Server…"), FForm.get());
    QFont f = title->font();
    f.setPointSize(12);
    f.setBold(true);
    title->setFont(f);
    layout->addWidget(title);
    FInfo = new QLabel(FForm.get());
    FInfo->setWordWrap(true);
    FInfo->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    layout->addWidget(FInfo, 1);
    auto* panel = new QWidget(FForm.get());
    panel->setFixedHeight(32);
    auto* panelLayout = new QHBoxLayout(panel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->addStretch(1);
    auto* button = new QPushButton(QStringLiteral("Nie czekaj"), panel);
    button->setFixedWidth(130);
    // Buttons in a QDialog are auto-default, so without this a stray Enter would cancel the wait.
    button->setAutoDefault(false);
    // The handler captures this, so the object must not be moved while the form exists.
    QObject::connect(button, &QPushButton::clicked, FForm.get(), [this] { FCancelled = true; });
    panelLayout->addWidget(button);
    layout->addWidget(panel);
    FForm->setFixedSize(480, 150);
    // Writes into FInfo, so it has to come after the label is created.
    ShowSecondsLeft(SqlServiceWaitTimeoutMs / 1000);
    if (QScreen* screen = QGuiApplication::primaryScreen())
        FForm->move(screen->availableGeometry().center() - FForm->rect().center());
    FForm->show();
    // Paints at once, without waiting for the next round of event processing.
    FForm->repaint();
}

TSqlServerWaitWindow::~TSqlServerWaitWindow() = default;

void TSqlServerWaitWindow::ShowSecondsLeft(int ASeconds)
{
    FInfo->setText(Format(QStringLiteral("Usługa Windows „%s” uruchamia się po starcie komputera. Program połączy się "
                                         "z bazą danych, gdy usługa będzie gotowa (czekam jeszcze najwyżej %d s)."),
                          FServiceCaption, ASeconds));
}

// Waits for a local SQL Server service and calls AConnect once it runs. True means AConnect
// succeeded. False comes at once when waiting makes no sense (other provider, no callback, remote
// server, service not starting) and later on cancel, on a service that gives up or on timeout.
bool WaitForLocalSqlServer(const TDbConnectionParams& AParams, const std::function<bool()>& AConnect)
{
    if (!IsSqlServerProviderName(AParams.Provider) || !AConnect)
        return false;
    const TSqlServiceWaitEnvironment& env = SqlServiceWaitEnvironment();
    const QString service = LocalSqlServiceName(AParams.Server, env.ComputerName());
    if (service.isEmpty())
        return false;
    if (!ShouldWaitForService(env.QueryState(service), env.MsSinceBoot()))
        return false;
    const int timeout = SqlServiceWaitTimeoutMs;
    LogInfoFmt(QStringLiteral("Usługa %s jeszcze się nie uruchomiła - czekanie na nią (najwyżej %d s)."), service,
               timeout / 1000);
    TSqlServerWaitWindow window(SqlServiceCaption(service));
    const qint64 start = env.NowMs();
    qint64 lastTry = 0;
    bool tried = false;
    for (;;) {
        // Rounds up to whole seconds: 1500 ms left gives (1500 + 999) / 1000 = 2, and 1 ms still
        // shows 1. Past the limit the value is held at 0.
        const qint64 left = (timeout + start - env.NowMs() + 999) / 1000;
        window.ShowSecondsLeft(static_cast<int>(std::max<qint64>(left, 0)));
        // Delivers clicks on the button and the close box, so it must run before Cancelled is
        // tested; without it the wait could not be stopped by the user.
        QCoreApplication::processEvents();
        if (env.OnWindowShown)
            env.OnWindowShown(window);
        if (window.Cancelled()) {
            LogInfoFmt(QStringLiteral("Czekanie na usługę %s przerwane („Nie czekaj”)."), service);
            return false;
        }
        const TSqlServiceState state = env.QueryState(service);
        if (state.State != TSqlServiceStatus::ssRunning) {
            // The state is judged afresh on every pass, so a service that stays stopped ends the
            // wait as soon as the boot period is over.
            if (!ShouldWaitForService(state, env.MsSinceBoot())) {
                LogErrorFmt(QStringLiteral("Usługa %s nie uruchamia się - koniec czekania."), service);
                return false;
            }
        } else if (!tried || env.NowMs() - lastTry >= SqlServiceRetryIntervalMs) {
            tried = true;
            // A running service may still refuse connections, hence the repeated tries. The first
            // comes at once thanks to the tried flag. The time is taken before the call, so the
            // interval counts from the start of one try to the next.
            lastTry = env.NowMs();
            if (AConnect()) {
                LogInfoFmt(QStringLiteral("Usługa %s uruchomiona - połączono z bazą danych po %d s czekania."), service,
                           static_cast<int>((env.NowMs() - start) / 1000));
                return true;
            }
        }
        env.Sleep(SqlServicePollMs);
        // The limit is tested between passes, so a connection attempt under way is not cut short
        // by it.
        if (env.NowMs() - start >= timeout) {
            LogErrorFmt(QStringLiteral("Usługa %s nie była gotowa w ciągu %d s."), service, timeout / 1000);
            return false;
        }
    }
}

// Empty until some other part of the program assigns a window function. ConnectInteractive then
// offers nothing but ending the program.
TAppStartup::TConnectionWindowFunc& TAppStartup::ConnectionWindow()
{
    static TConnectionWindowFunc func;
    return func;
}

// Provider "SQL Server", server "srv" and database "db" give "SQL Server: srv / db". An empty part
// is left out together with its separator, and with both empty only the provider remains.
QString TAppStartup::ConnectionDescription(const TDbConnectionParams& AParams)
{
    QString text = AParams.Database;
    if (!AParams.Server.isEmpty()) {
        text = AParams.Server;
        if (!AParams.Database.isEmpty())
            text += QStringLiteral(" / ") + AParams.Database;
    }
    return text.isEmpty() ? AParams.Provider : AParams.Provider + QStringLiteral(": ") + text;
}

// Turns a load failure into a text in Error, so callers test that field instead of catching. The
// configuration is cleared then, so a half-read file cannot supply a connection.
TAppStartup::TConnectionFileRead TAppStartup::ReadConnectionFile(const QString& AFileName)
{
    TConnectionFileRead read;
    try {
        read.Config.LoadFromFile(AFileName);
    } catch (const Exception& e) {
        read.Config.Clear();
        read.Error = QStringLiteral("Nie można odczytać pliku połączeń z bazą danych: ") + e.Message();
    }
    return read;
}

// Fills in a missing database object and file name for the caller. AParams stays empty if no
// default connection was found, but after a failed connect it holds the parameters tried, which
// ConnectInteractive needs to decide on waiting.
bool TAppStartup::ConnectDefault(std::shared_ptr<TdmDatabase>& ADatabase, QString& AConfigFileName,
                                 TDbConnectionParams& AParams, QString& AError, const TConnectionFileRead* ARead)
{
    AParams = TDbConnectionParams();
    AError.clear();
    if (!ADatabase)
        ADatabase = std::make_shared<TdmDatabase>();
    if (AConfigFileName.isEmpty())
        AConfigFileName = TDbConnectionConfig::DefaultFileName();
    // Declared outside the condition because ARead may point into it until the end of the method.
    std::optional<TConnectionFileRead> own;
    if (!ARead)
        ARead = &own.emplace(ReadConnectionFile(AConfigFileName));
    if (!ARead->Error.isEmpty()) {
        AError = ARead->Error;
        return false;
    }
    TDbConnectionParams params;
    if (!ARead->Config.GetDefault(params)) {
        AError = Format(QStringLiteral("Nie skonfigurowano połączenia z bazą danych.%sPlik ustawień połączeń: %s"),
                        QStringLiteral("\n"), AConfigFileName);
        return false;
    }
    AParams = params;
    // An open connection is closed first, so the object can be reused for another try.
    if (ADatabase->IsConnected())
        ADatabase->Disconnect();
    if (ADatabase->Connect(AParams)) {
        LogInfoFmt(QStringLiteral("Połączono z bazą danych \"%s\" (%s)."), AParams.Name, ConnectionDescription(AParams));
        return true;
    }
    AError = Format(QStringLiteral("Nie można połączyć się z bazą danych \"%s\": %s"), AParams.Name, ADatabase->LastError());
    return false;
}

// True only when the server answered and said that the database is not there. A failed query gives
// false, so an unreachable server does not lead to an offer to create a database.
bool TAppStartup::IsDatabaseMissing(const QString& AConfigFileName, TDbConnectionParams& AParams,
                                    const TConnectionFileRead* ARead)
{
    AParams = TDbConnectionParams();
    std::optional<TConnectionFileRead> own;
    if (!ARead)
        ARead = &own.emplace(ReadConnectionFile(AConfigFileName));
    if (!ARead->Error.isEmpty())
        return false; // the connection step reports the file itself
    TDbConnectionParams params;
    if (!ARead->Config.GetDefault(params) || !IsSqlServerProviderName(params.Provider) || params.Server.trimmed().isEmpty()
        || params.Database.trimmed().isEmpty())
        return false;
    bool exists = true;
    QString error;
    if (!TDbMaintenance::DatabaseExists(params, params.Database, exists, error) || exists)
        return false;
    AParams = params;
    return true;
}

// Returns true with an open connection, or false once the user chooses to end the program. The
// caller's ARead, if given, serves the first read only.
bool TAppStartup::ConnectInteractive(std::shared_ptr<TdmDatabase>& ADatabase, QString& AConfigFileName,
                                     TDbConnectionParams& AParams, const TConnectionFileRead* ARead)
{
    bool waited = false;
    if (AConfigFileName.isEmpty())
        AConfigFileName = TDbConnectionConfig::DefaultFileName();
    // The file is read once per pass: again only after the connection window may have changed it.
    std::optional<TConnectionFileRead> read;
    if (ARead)
        read = *ARead;
    for (;;) {
        if (!read)
            read = ReadConnectionFile(AConfigFileName);
        QString error;
        if (ConnectDefault(ADatabase, AConfigFileName, AParams, error, &*read))
            return true;
        LogError(error);
        if (!waited) {
            waited = true;
            TDbConnectionParams retryParams;
            QString retryError;
            // The retries write to their own variables: ConnectDefault clears its parameters
            // first, and AParams is at that moment lent to the wait by reference. AParams is
            // replaced only after success.
            const bool connected = WaitForLocalSqlServer(AParams, [&] {
                return ConnectDefault(ADatabase, AConfigFileName, retryParams, retryError, &*read);
            });
            if (connected) {
                AParams = retryParams;
                return true;
            }
            // The error of the last retry is newer than the first one, so it is the one shown. It
            // is empty if the wait never got as far as connecting.
            if (!retryError.isEmpty())
                error = retryError;
        }
        TDbConnectionParams missing;
        if (IsDatabaseMissing(AConfigFileName, missing, &*read)) {
            const QString question = Format(QStringLiteral("Baza danych %s nie istnieje na serwerze %s."), missing.Database,
                                            missing.Server)
                                     + QStringLiteral("\n\nCzy utworzyć nową, pustą bazę danych programu?");
            if (Confirm(question, QStringLiteral("Brak bazy danych"), true, QStringLiteral("Utwórz bazę"))) {
                QString createError;
                if (TDbMaintenance::CreateDatabase(missing, missing.Database, createError)) {
                    LogInfoFmt(QStringLiteral("Utworzono bazę danych %s na serwerze %s."), missing.Database, missing.Server);
                    // The next pass connects with the contents already read, since creating the
                    // database does not change the file. The flag waited stays set, so there is no
                    // second wait.
                    continue;
                }
                LogError(createError);
                ShowError(createError, QStringLiteral("Nie utworzono bazy danych"));
            }
        }
        const TConnectionWindowFunc window = ConnectionWindow();
        TAppDialogOptions options;
        options.Kind = TAppDialogKind::dkError;
        options.Title = QStringLiteral("Brak połączenia z bazą danych");
        if (window) {
            options.Message = error + QStringLiteral("\n\nCzy chcesz otworzyć ustawienia połączenia z bazą danych?");
            options.Buttons = {TAppDialogButton::dbYes, TAppDialogButton::dbNo};
            options.DefaultButton = TAppDialogButton::dbYes;
            options.Captions[static_cast<int>(TAppDialogButton::dbYes)] = QStringLiteral("Ustawienia połączenia");
            options.Captions[static_cast<int>(TAppDialogButton::dbNo)] = QStringLiteral("Zakończ program");
        } else {
            // No connection window in this build: the only way on is to end the program.
            options.Message = error;
            options.Buttons = {TAppDialogButton::dbNo};
            options.DefaultButton = TAppDialogButton::dbNo;
            options.Captions[static_cast<int>(TAppDialogButton::dbNo)] = QStringLiteral("Zakończ program");
        }
        // Any answer but Yes ends the program, closing the dialog included. Without a window
        // function the condition skips the dialog, which is then shown once inside the block.
        if (!window || ShowAppDialog(options) != mrYes) {
            if (!window)
                ShowAppDialog(options);
            LogInfo(QStringLiteral("Program zamknięty - brak połączenia z bazą danych."));
            return false;
        }
        window(AConfigFileName);
        // Forces a fresh read on the next pass; otherwise the new settings would be ignored.
        read.reset();
    }
}

// Prepares the look, title and data folder. Connecting is left to ConnectDefault or
// ConnectInteractive.
void TAppStartup::Initialize(const QString& AProgramTitle)
{
    EnsureAppTheme();
    InitAppScale();
    SetProgramTitle(AProgramTitle);
    const QString folder = AppDataDirectory();
    ForcePrivateDirectories(folder);
    LogInfo(QStringLiteral("Uruchomiono program ") + AProgramTitle + QStringLiteral(" (katalog danych: ") + folder
            + QStringLiteral(")."));
}

namespace {

// typeid on the reference gives the class actually thrown, not std::exception. If the name cannot
// be demangled, the raw one is used.
QString StartupExceptionClassName(const std::exception& E)
{
    const char* mangled = typeid(E).name();
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    const QString name = QString::fromLatin1(status == 0 && demangled ? demangled : mangled);
    // The demangled buffer comes from malloc and belongs to the caller. It is released after
    // QString has copied it, and a null pointer does no harm.
    std::free(demangled);
    return name;
}

} // namespace

// The program's own exceptions carry a QString message; others have what() decoded in the local
// encoding. A blank message is replaced in the dialog, while the log keeps it as it came.
void TAppStartup::ShowException(const std::exception& E)
{
    const auto* own = dynamic_cast<const Exception*>(&E);
    const QString message = own ? own->Message() : QString::fromLocal8Bit(E.what());
    const QString className = StartupExceptionClassName(E);
    LogErrorFmt(QStringLiteral("Nieobsłużony błąd (%s): %s"), className, message);
    ShowError(message.trimmed().isEmpty() ? QStringLiteral("Wystąpił nieoczekiwany błąd.") : message,
              QStringLiteral("Wystąpił błąd"),
              QStringLiteral("Rodzaj błędu: ") + className + QStringLiteral("\nBłąd zapisano w dzienniku programu."));
}

// Starts a second instance and returns whether that worked. It does not end the current one, which
// is up to the caller.
bool TAppStartup::Restart(const QString& AProgramTitle)
{
    LogInfo(QStringLiteral("Ponowne uruchomienie programu ") + AProgramTitle + QStringLiteral("."));
    const QString exe = QCoreApplication::applicationFilePath();
    // The secrets taken out of the environment at start go to the new instance, and to no other child.
    QProcess restart;
    restart.setProgram(exe);
    restart.setWorkingDirectory(QFileInfo(exe).absolutePath());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    AddSecretEnvironment(environment);
    restart.setProcessEnvironment(environment);
    // The detached process uses the folder and environment set above and lives on after the local
    // QProcess object is gone.
    if (!restart.startDetached()) {
        LogError(QStringLiteral("Nie udało się ponownie uruchomić programu ") + exe + QStringLiteral("."));
        return false;
    }
    return true;
}
