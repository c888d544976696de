#pragma once
// Start-up steps of a program run. This part: the connection to the database at start (the default
// connection of the connection file, the wait for a local SQL Server that is still starting, the offer to
// create a missing database, the connection window or the end of the program).

#include "db/uDbConnectionConfig.h"

#include <QString>
#include <exception>
#include <functional>
#include <memory>

class TdmDatabase;
class QDialog;
class QLabel;

// State of the local SQL Server service: 0 unknown (no service manager, no such service, no access),
// 1 stopped, 2 start pending, 3 running, 4 any other state; AutoStart when the system starts it at boot.
enum class TSqlServiceStatus { ssUnknown = 0, ssStopped = 1, ssStartPending = 2, ssRunning = 3, ssOther = 4 };

struct TSqlServiceState {
    TSqlServiceStatus State = TSqlServiceStatus::ssUnknown;
    bool AutoStart = false;
};

// Only the local service of the default instance or of a named instance; empty for a remote server or a
// protocol other than tcp, lpc and admin.
QString LocalSqlServiceName(const QString& AServer, const QString& AComputerName);
// "SQL Server (SQLEXPRESS)" for "MSSQL$SQLEXPRESS", "SQL Server (MSSQLSERVER)" for the default instance.
QString SqlServiceCaption(const QString& AServiceName);
// Asked of systemd: SQL Server on Linux is the one unit "mssql-server" whatever the instance name; a system
// without that unit (or without systemd) answers "unknown".
TSqlServiceState QuerySqlServiceState(const QString& AServiceName);
// Maps the properties systemd gives ("LoadState=", "ActiveState=", "UnitFileState=" lines) to a state.
TSqlServiceState SqlServiceStateFromSystemd(const QString& AShowOutput);
bool ShouldWaitForService(const TSqlServiceState& AState, qint64 AMsSinceBoot);

// What the wait asks of the system; tests replace it. Defaults: systemd, the boot clock, a monotonic
// clock, a sleep that keeps the window alive, COMPUTERNAME (else the host name).
struct TSqlServiceWaitEnvironment {
    std::function<TSqlServiceState(const QString&)> QueryState;
    std::function<qint64()> MsSinceBoot;
    std::function<qint64()> NowMs;
    std::function<void(int)> Sleep;
    std::function<QString()> ComputerName;
    // Called with the wait window after each refresh of its countdown (tests press its button here).
    std::function<void(class TSqlServerWaitWindow&)> OnWindowShown;
};
TSqlServiceWaitEnvironment& SqlServiceWaitEnvironment();
void ResetSqlServiceWaitEnvironment();

inline constexpr int SqlServiceWaitTimeoutMs = 60000;
inline constexpr int SqlServiceRetryIntervalMs = 2000;
inline constexpr int SqlServicePollMs = 200;
inline constexpr qint64 SqlServiceBootGraceMs = 599999;

// Waits, with a window, for the local SQL Server of AParams to start and calls AConnect while it runs.
// True when AConnect succeeded.
bool WaitForLocalSqlServer(const TDbConnectionParams& AParams, const std::function<bool()>& AConnect);

// The window shown while waiting for the service; it cannot be closed, closing it only cancels the wait.
class TSqlServerWaitWindow {
public:
    explicit TSqlServerWaitWindow(const QString& AServiceCaption);
    ~TSqlServerWaitWindow();
    TSqlServerWaitWindow(const TSqlServerWaitWindow&) = delete;
    TSqlServerWaitWindow& operator=(const TSqlServerWaitWindow&) = delete;

    void ShowSecondsLeft(int ASeconds);
    bool Cancelled() const { return FCancelled; }
    void Cancel() { FCancelled = true; }
    QDialog* Form() const { return FForm.get(); }
    QLabel* Info() const { return FInfo; }

private:
    std::unique_ptr<QDialog> FForm;
    QLabel* FInfo = nullptr;
    QString FServiceCaption;
    bool FCancelled = false;
};

class TAppStartup {
public:
    // The first step of a run: the look of the windows, the program title, the data folder and the log line.
    static void Initialize(const QString& AProgramTitle);
    // An exception that reached the message loop: logged with its kind and shown once.
    static void ShowException(const std::exception& E);
    // Starts this program's executable again without arguments; False (logged) when it cannot.
    static bool Restart(const QString& AProgramTitle);

    // The connection window on a connection file; True when settings were saved. Filled by the module of
    // that window; while it is not set, no window is offered.
    using TConnectionWindowFunc = std::function<bool(const QString& AFileName)>;
    static TConnectionWindowFunc& ConnectionWindow();

    // "SQL Server: srv / db", "SQLite: /data/a.db", the provider alone when there is nothing else.
    static QString ConnectionDescription(const TDbConnectionParams& AParams);
    // The connection file as read once: its connections, or why it could not be read. Each reading opens the
    // seal with a full key derivation, so a start reads the file once and hands the result on.
    struct TConnectionFileRead {
        TDbConnectionConfig Config;
        QString Error; // "Nie można odczytać pliku połączeń z bazą danych: ..." when the file could not be read
    };
    static TConnectionFileRead ReadConnectionFile(const QString& AFileName);

    // Without ARead the file is read here.
    static bool ConnectDefault(std::shared_ptr<TdmDatabase>& ADatabase, QString& AConfigFileName,
                               TDbConnectionParams& AParams, QString& AError, const TConnectionFileRead* ARead = nullptr);
    static bool IsDatabaseMissing(const QString& AConfigFileName, TDbConnectionParams& AParams,
                                  const TConnectionFileRead* ARead = nullptr);
    // ARead, when given, is the file as the caller read it for AConfigFileName; the first pass uses it.
    static bool ConnectInteractive(std::shared_ptr<TdmDatabase>& ADatabase, QString& AConfigFileName,
                                   TDbConnectionParams& AParams, const TConnectionFileRead* ARead = nullptr);
};
