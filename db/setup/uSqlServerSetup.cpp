/*
 * Validates the choices for an unattended SQL Server install, builds the texts that drive the
 * installer and turns its exit codes into a result, while the steps that need Windows only return
 * a refusal. The options filled by DefaultSetupOptions and checked by the Check functions feed
 * both the configuration text and the connection parameters, so the two must be built from the
 * same values. The batch script and the log reader share a small protocol of name=code lines,
 * which InterpretSetupOutcome then weighs together with the process exit code. Nothing is kept
 * between calls.
 */
#include "db/setup/uSqlServerSetup.h"

#include "db/uAppDataDirectory.h"
#include "platform/rtl/Format.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>
#include <QSysInfo>

#include <algorithm>
#include <unistd.h>

namespace {

constexpr int SetupMaxInstanceName = 16;
constexpr int SetupMinPassword = 8;
constexpr int SetupMaxPassword = 128;

// Compares ranges instead of using QChar::isLetter, which would also accept letters such as Ł. The
// instance name becomes part of a folder path and of a script that has to stay ASCII.
bool SetupIsAsciiLetter(QChar ACh)
{
    return (ACh >= QLatin1Char('A') && ACh <= QLatin1Char('Z')) || (ACh >= QLatin1Char('a') && ACh <= QLatin1Char('z'));
}

bool SetupIsNameChar(QChar ACh)
{
    return SetupIsAsciiLetter(ACh) || (ACh >= QLatin1Char('0') && ACh <= QLatin1Char('9')) || ACh == QLatin1Char('_');
}

QString SetupHex8(quint32 AValue)
{
    // Pads but never cuts: 1603 gives 00000643, and a value with the top bit set already fills all
    // eight digits.
    return QString::number(AValue, 16).toUpper().rightJustified(8, QLatin1Char('0'));
}

QString SetupSystemName()
{
    return QSysInfo::prettyProductName() + QStringLiteral(", ") + QSysInfo::kernelType() + QLatin1Char(' ')
           + QSysInfo::kernelVersion();
}

QString SetupUnavailableMessage()
{
    return Format(QStringLiteral("Instalacja SQL Server 2022 Express nie jest dostępna w tym systemie (%s): instalator "
                                 "SQL Server działa tylko w systemie Windows. Zainstaluj serwer na komputerze z "
                                 "Windows i połącz się z nim przez sieć albo pracuj na bazie SQLite."),
                  SetupSystemName());
}

QString SetupSummaryPath(const QString& ALogFolder)
{
    return QDir(ALogFolder).filePath(QStringLiteral("Summary.txt"));
}

} // namespace

QString SqlServerSetupLogFolder()
{
    // In a 32-bit process on 64-bit Windows, ProgramFiles points to the x86 folder, while
    // ProgramW6432 names the 64-bit one, so it is asked first.
    QString root = qEnvironmentVariable("ProgramW6432");
    if (root.isEmpty())
        root = qEnvironmentVariable("ProgramFiles");
    // The empty result matters to SetupExitMessage, which then leaves out the hint about the log.
    if (root.isEmpty())
        return {};
    return QDir(root).filePath(QStringLiteral("Microsoft SQL Server/160/Setup Bootstrap/Log"));
}

void DefaultSetupOptions(TSqlServerSetupOptions& AOptions)
{
    // Starting from a fresh value discards everything the caller had set, the sa password
    // included, and leaves SetupFile empty when no package is found below.
    AOptions = TSqlServerSetupOptions();
    AOptions.InstanceName = QStringLiteral("QEV");
    AOptions.Collation = QStringLiteral("Polish_CI_AS");
    AOptions.SysAdminAccount = CurrentWindowsAccount();
    // Has to be set before the candidate list is built, because the last candidate lies in this
    // folder.
    AOptions.WorkDirectory = QDir(QDir::tempPath()).filePath(QStringLiteral("QEV-SqlServer2022"));
    AOptions.OpenFirewall = true;
    const QString package = QString::fromLatin1(SqlServerSetupPackageName);
    const QStringList candidates = {QDir(ExeFolder()).filePath(package),
                                    QDir(ExeFolder()).filePath(QStringLiteral("SQLServer/") + package),
                                    QDir(AOptions.WorkDirectory).filePath(package)};
    // The first existing file wins: next to the program, then its SQLServer subfolder, then the
    // working folder, so a package shipped with the program takes precedence over one left in the
    // temporary folder.
    for (const QString& c : candidates)
        if (QFileInfo(c).isFile()) {
            AOptions.SetupFile = c;
            break;
        }
}

bool CheckSqlServerOs(QString& AMessage)
{
    // Only Windows 10 (1607) / Server 2016 or later runs the installer; this is not Windows at all.
    AMessage = Format(QStringLiteral("SQL Server 2022 wymaga systemu Windows 10 (1607) / Windows Server 2016 lub nowszego "
                                     "(ten komputer: %s)."),
                      SetupSystemName());
    return false;
}

bool CheckInstanceName(const QString& AName, QString& AMessage)
{
    // The message doubles as the result: whichever branch fills it makes the name invalid, and an
    // empty message at the end means the name is accepted.
    AMessage.clear();
    // The empty test must come first, since at(0) needs a character. The order also picks the most
    // specific message: "1QEV" fails on its first letter, "QEV-1" on the character set, and
    // "default" passes both but is refused as reserved in any letter case.
    if (AName.isEmpty())
        AMessage = QStringLiteral("Podaj nazwę instancji SQL Server.");
    else if (AName.size() > SetupMaxInstanceName)
        AMessage = Format(QStringLiteral("Nazwa instancji może mieć najwyżej %d znaków."), SetupMaxInstanceName);
    else if (!SetupIsAsciiLetter(AName.at(0)))
        AMessage = QStringLiteral("Nazwa instancji musi zaczynać się literą (A-Z).");
    else if (!std::all_of(AName.begin(), AName.end(), SetupIsNameChar))
        AMessage = QStringLiteral("Nazwa instancji może zawierać tylko litery A-Z, cyfry i znak _.");
    else if (AName.compare(QLatin1String("MSSQLSERVER"), Qt::CaseInsensitive) == 0
             || AName.compare(QLatin1String("DEFAULT"), Qt::CaseInsensitive) == 0)
        AMessage = Format(QStringLiteral("Nazwa instancji \"%s\" jest zastrzeżona."), AName);
    return AMessage.isEmpty();
}

bool CheckSaPassword(const QString& APassword, QString& AMessage)
{
    AMessage.clear();
    if (APassword.size() < SetupMinPassword) {
        AMessage = Format(QStringLiteral("Hasło sa musi mieć co najmniej %d znaków."), SetupMinPassword);
        return false;
    }
    if (APassword.size() > SetupMaxPassword) {
        AMessage = Format(QStringLiteral("Hasło sa może mieć najwyżej %d znaków."), SetupMaxPassword);
        return false;
    }
    // SetupConfigurationText puts the password between double quotes without escaping, so a quote
    // inside it would end the SAPWD value early.
    if (APassword.contains(QLatin1Char('"'))) {
        AMessage = QStringLiteral("Hasło sa nie może zawierać cudzysłowu (\").");
        return false;
    }
    bool upper = false, lower = false, digit = false, special = false;
    for (const QChar ch : APassword) {
        // A line break is a control character too, and would split the SAPWD line of the
        // configuration file in two.
        if (ch.category() == QChar::Other_Control) {
            AMessage = QStringLiteral("Hasło sa nie może zawierać znaków sterujących.");
            return false;
        }
        // The categories are Unicode ones, so Ł counts as an upper-case letter. Whatever is no
        // cased letter or decimal digit, a space for instance, counts as special.
        if (ch.category() == QChar::Letter_Uppercase)
            upper = true;
        else if (ch.category() == QChar::Letter_Lowercase)
            lower = true;
        else if (ch.category() == QChar::Number_DecimalDigit)
            digit = true;
        else
            special = true;
    }
    // Each flag adds one group however often it occurs: "Haslo123" has three groups and passes,
    // "haslo123" has two and is refused.
    if (int(upper) + int(lower) + int(digit) + int(special) < 3) {
        AMessage = QStringLiteral("Hasło sa musi zawierać znaki z co najmniej 3 grup: wielkie litery, małe litery, cyfry, "
                                  "znaki specjalne.");
        return false;
    }
    return true;
}

bool IsSqlInstanceInstalled(const QString& AInstanceName)
{
    Q_UNUSED(AInstanceName);
    return false;
}

QString LocalComputerName()
{
    char buf[256] = {};
    QString host;
    // The last byte is held back and stays zero, because gethostname need not terminate a name
    // that it had to cut.
    if (gethostname(buf, sizeof(buf) - 1) == 0)
        host = QString::fromLocal8Bit(buf).section(QLatin1Char('.'), 0, 0).trimmed();
    if (host.isEmpty())
        host = qEnvironmentVariable("COMPUTERNAME").trimmed();
    // A host "buchalteria-serwer01.firma.local" loses its domain above and becomes
    // "BUCHALTERIA-SER" here. With no name from either source the result is empty, which
    // LocalServerName handles.
    return host.left(15).toUpper();
}

QString LocalServerName(const QString& AInstanceName)
{
    QString computer = LocalComputerName();
    // A dot is SQL Server's own notation for the local machine, so the result still addresses the
    // instance, as in ".\QEV".
    if (computer.isEmpty())
        computer = QStringLiteral(".");
    return computer + QLatin1Char('\\') + AInstanceName;
}

QString CurrentWindowsAccount()
{
    QString domain = qEnvironmentVariable("USERDOMAIN").trimmed();
    QString user = qEnvironmentVariable("USERNAME").trimmed();
    // USERNAME is the Windows variable; USER and LOGNAME are the usual ones on Unix-like systems,
    // where the domain is normally absent and the bare user name is returned.
    if (user.isEmpty())
        user = qEnvironmentVariable("USER").trimmed();
    if (user.isEmpty())
        user = qEnvironmentVariable("LOGNAME").trimmed();
    return domain.isEmpty() ? user : domain + QLatin1Char('\\') + user;
}

TSqlServerSetupResult InstallSqlServerExpress(const TSqlServerSetupOptions& AOptions,
                                              const TSqlServerSetupProgress& AProgress,
                                              const TSqlServerSetupCancelQuery& ACancel)
{
    Q_UNUSED(AOptions);
    Q_UNUSED(AProgress);
    Q_UNUSED(ACancel);
    // ExitCode keeps its default of 0 here, so a caller must judge the outcome by Success, which
    // stays false, and not by the code.
    TSqlServerSetupResult r;
    r.LogFolder = SqlServerSetupLogFolder();
    r.Message = SetupUnavailableMessage();
    return r;
}

QString DownloadSetupPackage(const TSqlServerSetupOptions& AOptions, const TSqlServerSetupProgress& AProgress,
                             const TSqlServerSetupCancelQuery& ACancel, QString& AMessage)
{
    Q_UNUSED(AOptions);
    Q_UNUSED(AProgress);
    Q_UNUSED(ACancel);
    // The reason goes into AMessage and the returned string is empty; neither the progress nor the
    // cancel callback is called.
    AMessage = SetupUnavailableMessage();
    return {};
}

bool VerifyMicrosoftSignature(const QString& AFileName, QString& AMessage)
{
    // A missing file gets its own message with the full path, so it isn't mistaken for a signature
    // that could not be checked. Both paths return false, so no file counts as verified.
    if (!QFileInfo(AFileName).isFile()) {
        AMessage = Format(QStringLiteral("Nie znaleziono pliku %s."), AFileName);
        return false;
    }
    AMessage = Format(QStringLiteral("Nie można sprawdzić podpisu cyfrowego pliku %s: podpisy Authenticode sprawdza tylko "
                                     "system Windows."),
                      QFileInfo(AFileName).fileName());
    return false;
}

QString SqlServerConnectionOptions(const QString& AOptions)
{
    // The pair CR LF stands first in the pattern so that it is taken as one line break; empty
    // lines are dropped.
    QStringList lines = AOptions.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")), Qt::SkipEmptyParts);
    bool hasProvider = false;
    for (const QString& line : lines) {
        // Only the text before the first equals sign is compared, so a value that mentions a
        // provider does not count as a provider setting.
        const QString name = line.section(QLatin1Char('='), 0, 0).trimmed();
        if (name.compare(QLatin1String("SQL Server.Provider"), Qt::CaseInsensitive) == 0
            || name.compare(QLatin1String("Provider"), Qt::CaseInsensitive) == 0)
            hasProvider = true;
    }
    // An existing choice is left alone. "Encrypt=no" gains a second line with the default
    // provider, while "Provider=x" comes back unchanged. Empty input yields just the default line,
    // which SetupConnectionParams uses.
    if (!hasProvider)
        lines.append(QStringLiteral("SQL Server.Provider=prDirect"));
    return lines.join(QStringLiteral("\r\n")).trimmed();
}

TDbConnectionParams SetupConnectionParams(const TSqlServerSetupOptions& AOptions, const QString& AConnectionName)
{
    TDbConnectionParams p;
    p.Name = AConnectionName;
    p.Provider = QStringLiteral("SQL Server");
    p.Server = LocalServerName(AOptions.InstanceName);
    p.Port = 0;
    // This login works because the configuration text selects SQL security mode and sets the same
    // SaPassword. Changing the password or instance name in the options between the install and
    // this call gives parameters that don't fit the server.
    p.UserName = QStringLiteral("sa");
    p.Password = AOptions.SaPassword;
    p.SpecificOptions = SqlServerConnectionOptions(QString());
    p.WindowsAuthentication = false;
    return p;
}

QString SetupExitMessage(quint32 AExitCode, const QString& ALogFolder)
{
    // 3010 is reported as a finished install that needs a restart, and 1223 as a cancelled one.
    // Neither mentions the log, which is offered only with the codes that fall through to the
    // error text.
    switch (AExitCode) {
    case 0:
        return QStringLiteral("Instalacja SQL Server zakończona powodzeniem.");
    case 1223:
        return QStringLiteral("Instalację SQL Server przerwano.");
    case 3010:
        return QStringLiteral("Instalacja SQL Server zakończona - uruchom ponownie komputer, aby ją dokończyć.");
    default:
        break;
    }
    // An exit code of 2 appears as 0x00000002.
    QString msg = QStringLiteral("Instalator SQL Server zakończył się błędem (kod 0x%1).").arg(SetupHex8(AExitCode));
    if (!ALogFolder.isEmpty())
        msg += QStringLiteral(" Szczegóły w dzienniku: ") + SetupSummaryPath(ALogFolder);
    return msg;
}

QString SetupConfigurationText(const TSqlServerSetupOptions& AOptions)
{
    // Quotes the value without escaping, so no value may contain a double quote. CheckInstanceName
    // and CheckSaPassword guarantee that for their own fields when they are called first.
    auto kv = [](const char* AKey, const QString& AValue) {
        return QString::fromLatin1(AKey) + QStringLiteral("=\"") + AValue + QLatin1Char('"');
    };
    // INSTANCEID repeats the instance name because the firewall rule in SetupScriptText builds the
    // path to sqlservr.exe from it, as "MSSQL16." plus the name. SECURITYMODE=SQL enables SQL
    // logins besides Windows ones and is what makes SAPWD necessary. TCP is enabled so that other
    // computers can connect.
    const QStringList lines = {
        QStringLiteral("; SQL Server 2022 Express - instalacja instancji programu (QEV Software)"),
        QStringLiteral("; Plik tymczasowy - zawiera hasło sa, usuwany po instalacji"),
        QStringLiteral("[OPTIONS]"),
        kv("ACTION", QStringLiteral("Install")),
        kv("QUIETSIMPLE", QStringLiteral("True")),
        kv("IACCEPTSQLSERVERLICENSETERMS", QStringLiteral("True")),
        kv("SUPPRESSPRIVACYSTATEMENTNOTICE", QStringLiteral("True")),
        kv("ENU", QStringLiteral("True")),
        kv("UPDATEENABLED", QStringLiteral("False")),
        QStringLiteral("FEATURES=SQLENGINE"),
        kv("INSTANCENAME", AOptions.InstanceName),
        kv("INSTANCEID", AOptions.InstanceName),
        kv("SQLCOLLATION", AOptions.Collation),
        kv("SECURITYMODE", QStringLiteral("SQL")),
        kv("SAPWD", AOptions.SaPassword),
        kv("SQLSYSADMINACCOUNTS", AOptions.SysAdminAccount),
        kv("SQLSVCSTARTUPTYPE", QStringLiteral("Automatic")),
        kv("BROWSERSVCSTARTUPTYPE", QStringLiteral("Automatic")),
        kv("TCPENABLED", QStringLiteral("1")),
        kv("NPENABLED", QStringLiteral("0")),
    };
    return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

QByteArray SetupConfigurationBytes(const TSqlServerSetupOptions& AOptions)
{
    const QString text = SetupConfigurationText(AOptions);
    // The length is given explicitly for the two raw bytes of the byte-order mark.
    QByteArray out("\xFF\xFE", 2);
    // Writes the low byte first whatever the byte order of the machine: Ł (U+0141) becomes 41 01.
    // Characters beyond 16 bits are already two units in the QString and pass through as such.
    for (const QChar ch : text) {
        out.append(static_cast<char>(ch.unicode() & 0xFF));
        out.append(static_cast<char>(ch.unicode() >> 8));
    }
    return out;
}

QString SetupScriptText(const QString& AInstanceName)
{
    // One name serves both deleting and adding the rule. The delete comes first so that a repeated
    // install replaces the rule instead of adding a duplicate.
    const QString rule = QStringLiteral("SQL Server (") + AInstanceName + QLatin1Char(')');
    // The old log is deleted first, so stale codes can't be read. RC is saved right after each
    // program, before another command changes ERRORLEVEL, and an extraction that reports 0 without
    // producing SETUP.EXE is turned into 2. The redirection stands before echo because a digit
    // directly in front of >> could be read as a stream number. Firewall rules are added only
    // after 0 or 3010, and their result goes to the log without changing RC. Each path ends at
    // cleanup, which removes the file holding the password.
    const QStringList lines = {
        QStringLiteral("@echo off"),
        QStringLiteral("rem Instalacja SQL Server 2022 Express - QEV Software (plik tymczasowy)"),
        QStringLiteral("rem %1 = pakiet SQLEXPR_x64_ENU.exe, %2 = firewall - reguly zapory Windows"),
        QStringLiteral("setlocal"),
        QStringLiteral("set \"WORK=%~dp0\""),
        QStringLiteral("set \"LOG=%WORK%install.log\""),
        QStringLiteral("del /q \"%LOG%\" 2>nul"),
        QStringLiteral("rd /s /q \"%WORK%Setup\" 2>nul"),
        QStringLiteral("\"%~1\" /Q /X:\"%WORK%Setup\""),
        QStringLiteral("set RC=%ERRORLEVEL%"),
        QStringLiteral("if \"%RC%\"==\"0\" if not exist \"%WORK%Setup\\SETUP.EXE\" set RC=2"),
        QStringLiteral(">>\"%LOG%\" echo extract=%RC%"),
        QStringLiteral("if not \"%RC%\"==\"0\" goto cleanup"),
        QStringLiteral("\"%WORK%Setup\\SETUP.EXE\" /CONFIGURATIONFILE=\"%WORK%Configuration.ini\""),
        QStringLiteral("set RC=%ERRORLEVEL%"),
        QStringLiteral(">>\"%LOG%\" echo setup=%RC%"),
        QStringLiteral("if /i not \"%~2\"==\"firewall\" goto cleanup"),
        QStringLiteral("if not \"%RC%\"==\"0\" if not \"%RC%\"==\"3010\" goto cleanup"),
        QStringLiteral("netsh advfirewall firewall delete rule name=\"") + rule + QStringLiteral("\" >nul 2>&1"),
        QStringLiteral("netsh advfirewall firewall add rule name=\"") + rule
            + QStringLiteral("\" dir=in action=allow enable=yes program=\"%ProgramW6432%\\Microsoft SQL Server\\MSSQL16.")
            + AInstanceName + QStringLiteral("\\MSSQL\\Binn\\sqlservr.exe\" >nul"),
        QStringLiteral("set FW=%ERRORLEVEL%"),
        QStringLiteral("netsh advfirewall firewall delete rule name=\"SQL Server Browser\" >nul 2>&1"),
        QStringLiteral("netsh advfirewall firewall add rule name=\"SQL Server Browser\" dir=in action=allow enable=yes "
                       "protocol=UDP localport=1434 >nul"),
        QStringLiteral("if \"%FW%\"==\"0\" set FW=%ERRORLEVEL%"),
        QStringLiteral(">>\"%LOG%\" echo firewall=%FW%"),
        QStringLiteral(":cleanup"),
        QStringLiteral("del /q \"%WORK%Configuration.ini\" 2>nul"),
        QStringLiteral("rd /s /q \"%WORK%Setup\" 2>nul"),
        QStringLiteral("exit /b %RC%"),
    };
    return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

// The Has flags tell a logged 0 from a step that was never reached: "extract=0" and "setup=3010"
// without a firewall line leave HasFirewall false. Unknown names are ignored, and a repeated name
// keeps its last value.
TSqlServerSetupLog ParseSetupLog(const QString& AText)
{
    TSqlServerSetupLog log;
    const QStringList lines = AText.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")), Qt::SkipEmptyParts);
    for (const QString& line : lines) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        const QString name = line.left(eq).trimmed();
        bool ok = false;
        // A value that is no number or doesn't fit an int skips the whole line, so its Has flag is
        // not set.
        const int code = line.mid(eq + 1).trimmed().toInt(&ok);
        if (!ok)
            continue;
        if (name.compare(QLatin1String("extract"), Qt::CaseInsensitive) == 0) {
            log.HasExtract = true;
            log.ExtractCode = code;
        } else if (name.compare(QLatin1String("setup"), Qt::CaseInsensitive) == 0) {
            log.HasSetup = true;
            log.SetupCode = code;
        } else if (name.compare(QLatin1String("firewall"), Qt::CaseInsensitive) == 0) {
            log.HasFirewall = true;
            log.FirewallCode = code;
        }
    }
    return log;
}

void InterpretSetupOutcome(const TSqlServerSetupOptions& AOptions, const QString& APackageFile,
                           const TSqlServerSetupLog& ALog, bool ALogPresent, quint32 AProcessExitCode,
                           bool AInstanceInstalled, TSqlServerSetupResult& AResult)
{
    // After a failed extraction setup never ran, so only the code and message are set and the
    // result's flags keep what the caller passed in.
    if (ALogPresent && ALog.HasExtract && ALog.ExtractCode != 0) {
        AResult.ExitCode = static_cast<quint32>(ALog.ExtractCode);
        AResult.Message = Format(QStringLiteral("Nie można rozpakować pakietu %s (kod %d) - plik może być uszkodzony lub "
                                                "brakuje miejsca na dysku."),
                                 QFileInfo(APackageFile).fileName(), ALog.ExtractCode);
        return;
    }
    // The logged setup code is preferred; the process code serves when there is no log or no setup
    // line in it. Negative log values regain their unsigned form: -2147467259 becomes 2147500037,
    // shown as 0x80004005.
    const quint32 code = (ALogPresent && ALog.HasSetup) ? static_cast<quint32>(ALog.SetupCode) : AProcessExitCode;
    AResult.ExitCode = code;
    AResult.RebootRequired = code == 3010;
    // A good exit code alone is not enough; the instance must be registered as well.
    AResult.Success = (code == 0 || code == 3010) && AInstanceInstalled;
    AResult.FirewallConfigured = ALogPresent && ALog.HasFirewall && ALog.FirewallCode == 0;
    // Reads AResult.LogFolder, so the caller has to fill it beforehand. This general text stays
    // for errors, cancellation and 3010, and is replaced below when the code is 0.
    AResult.Message = SetupExitMessage(code, AResult.LogFolder);
    if (AResult.Success && code == 0)
        AResult.Message = Format(QStringLiteral("SQL Server 2022 Express (instancja %s) został zainstalowany."),
                                 AOptions.InstanceName);
    else if (code == 0 && !AInstanceInstalled)
        AResult.Message = QStringLiteral("Instalator zakończył pracę, ale instancja SQL Server nie została zarejestrowana. "
                                         "Szczegóły w dzienniku: ")
                          + SetupSummaryPath(AResult.LogFolder);
    // The install still counts as successful without its firewall rules, so the warning is
    // appended to the message, after the restart notice too, and only if the rules were requested.
    if (AResult.Success && AOptions.OpenFirewall && !AResult.FirewallConfigured)
        AResult.Message += QStringLiteral(" Nie udało się dodać reguł zapory Windows - połączenia z innych "
                                          "komputerów mogą być blokowane.");
}
