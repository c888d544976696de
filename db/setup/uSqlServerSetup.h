#pragma once
// Unattended installation of SQL Server 2022 Express as a named local instance. The installer is a
// Windows program: on this system the checks, the texts of the configuration file and script, the
// reading of the script's log and the interpretation of its codes are computed here, while the install
// itself (download, signature check, elevated run) answers that it is not available.

#include "db/uDbConnectionConfig.h"

#include <QString>
#include <functional>

struct TSqlServerSetupOptions {
    QString InstanceName;
    QString SaPassword;
    QString Collation;
    QString SysAdminAccount;
    QString SetupFile;
    QString WorkDirectory;
    bool OpenFirewall = true;
    quint64 ParentWindow = 0;
};

struct TSqlServerSetupResult {
    bool Success = false;
    bool AlreadyInstalled = false;
    bool RebootRequired = false;
    bool FirewallConfigured = false;
    quint32 ExitCode = 0;
    QString Message;
    QString LogFolder;
};

// Status text, percentage (0-100, -1 unknown) and whether the user may cancel now.
using TSqlServerSetupProgress = std::function<void(const QString& AStatus, int APercent, bool ACanCancel)>;
using TSqlServerSetupCancelQuery = std::function<bool()>;

// The codes the install script writes into "install.log".
struct TSqlServerSetupLog {
    bool HasExtract = false;
    qint32 ExtractCode = 0;
    bool HasSetup = false;
    qint32 SetupCode = 0;
    bool HasFirewall = false;
    qint32 FirewallCode = 0;
};

inline constexpr const char* SqlServerSetupPackageName = "SQLEXPR_x64_ENU.exe";

void DefaultSetupOptions(TSqlServerSetupOptions& AOptions);
bool CheckSqlServerOs(QString& AMessage);
bool CheckInstanceName(const QString& AName, QString& AMessage);
bool CheckSaPassword(const QString& APassword, QString& AMessage);
// Instances are registered in the Windows registry; this system has none.
bool IsSqlInstanceInstalled(const QString& AInstanceName);
QString LocalServerName(const QString& AInstanceName);
// The NetBIOS-style name of this computer (host name up to the first dot, upper case, 15 characters).
QString LocalComputerName();
QString CurrentWindowsAccount();
// Folder of the installer's own logs, empty when the program-files variables are not set.
QString SqlServerSetupLogFolder();

TSqlServerSetupResult InstallSqlServerExpress(const TSqlServerSetupOptions& AOptions,
                                              const TSqlServerSetupProgress& AProgress,
                                              const TSqlServerSetupCancelQuery& ACancel);
QString DownloadSetupPackage(const TSqlServerSetupOptions& AOptions, const TSqlServerSetupProgress& AProgress,
                             const TSqlServerSetupCancelQuery& ACancel, QString& AMessage);
bool VerifyMicrosoftSignature(const QString& AFileName, QString& AMessage);

TDbConnectionParams SetupConnectionParams(const TSqlServerSetupOptions& AOptions, const QString& AConnectionName);
QString SqlServerConnectionOptions(const QString& AOptions);
QString SetupExitMessage(quint32 AExitCode, const QString& ALogFolder);

// "Configuration.ini" (lines joined by CR LF; written as UTF-16 LE with a byte-order mark).
QString SetupConfigurationText(const TSqlServerSetupOptions& AOptions);
QByteArray SetupConfigurationBytes(const TSqlServerSetupOptions& AOptions);
// "install.cmd" (ASCII, lines joined by CR LF).
QString SetupScriptText(const QString& AInstanceName);
TSqlServerSetupLog ParseSetupLog(const QString& AText);
// Steps after the script ended: the log's codes, the exit code of the command processor and whether the
// instance is registered now give the result's codes, flags and message.
void InterpretSetupOutcome(const TSqlServerSetupOptions& AOptions, const QString& APackageFile,
                           const TSqlServerSetupLog& ALog, bool ALogPresent, quint32 AProcessExitCode,
                           bool AInstanceInstalled, TSqlServerSetupResult& AResult);
