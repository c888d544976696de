/*
 * Pins the texts and codes of the SQL Server setup code without installing anything: the input
 * checks, the generated configuration file and batch script, and the verdict on a finished run. In
 * that last part ParseSetupLog turns log text into a record, and InterpretSetupOutcome combines it
 * with a process code and the installed state into a result. The final test expects a system on
 * which installation is refused, so it depends on where it runs.
 */
#include "db/setup/uSqlServerSetup.h"

#include <gtest/gtest.h>

TEST(SqlServerSetup, InstanceNameRules)
{
    // The two long names sit on either side of the limit, with 16 and 17 characters. "Księgi"
    // shows that a Polish letter is not accepted as a letter here, and the reserved names are
    // quoted back in the spelling that was typed.
    const struct {
        const char* Name;
        const char* Message; // empty: valid
    } cases[] = {
        {"QEV", ""},
        {"A234567890123456", ""},
        {"Abc_12", ""},
        {"", "Podaj nazwę instancji SQL Server."},
        {"A2345678901234567", "Nazwa instancji może mieć najwyżej 16 znaków."},
        {"1Baza", "Nazwa instancji musi zaczynać się literą (A-Z)."},
        {"Qev-2", "Nazwa instancji może zawierać tylko litery A-Z, cyfry i znak _."},
        {"Księgi", "Nazwa instancji może zawierać tylko litery A-Z, cyfry i znak _."},
        {"default", "Nazwa instancji \"default\" jest zastrzeżona."},
        {"MSSQLServer", "Nazwa instancji \"MSSQLServer\" jest zastrzeżona."},
    };
    for (const auto& c : cases) {
        QString msg;
        // An empty expected text stands for a valid name, so one field checks both the return
        // value and that msg stays empty on success.
        EXPECT_EQ(CheckInstanceName(QString::fromUtf8(c.Name), msg), *c.Message == 0) << c.Name;
        EXPECT_EQ(msg, QString::fromUtf8(c.Message)) << c.Name;
    }
}

TEST(SqlServerSetup, SaPasswordRules)
{
    const QString tooShort = QStringLiteral("Hasło sa musi mieć co najmniej 8 znaków.");
    const QString groups = QStringLiteral(
        "Hasło sa musi zawierać znaki z co najmniej 3 grup: wielkie litery, małe litery, cyfry, znaki specjalne.");
    // Lengths are tested at the edges: 7 characters fail, 8 pass, and 3 + 126 = 129 exceed the
    // limit of 128. Polish letters count as upper or lower case, not as special characters:
    // "ŻÓŁWIEżółw" has only two groups and fails, while "Żółw!abcd" reaches three with its "!".
    // The password with a quotation mark meets the length and group rules, so only that character
    // rejects it.
    const struct {
        QString Password;
        QString Message;
    } cases[] = {
        {QStringLiteral("Ab1defg"), tooShort},
        {QStringLiteral("Ab1defgh"), {}},
        {QStringLiteral("Ab1") + QString(126, QLatin1Char('x')), QStringLiteral("Hasło sa może mieć najwyżej 128 znaków.")},
        {QStringLiteral("Ab1\"defghij"), QStringLiteral("Hasło sa nie może zawierać cudzysłowu (\").")},
        {QStringLiteral("Ab1de\tfgh"), QStringLiteral("Hasło sa nie może zawierać znaków sterujących.")},
        {QStringLiteral("abcdef123"), groups},
        {QStringLiteral("ŻÓŁWIEżółw"), groups},
        {QStringLiteral("Żółw!abcd"), {}},
        {QStringLiteral("ABCdef123"), {}},
    };
    for (const auto& c : cases) {
        QString msg;
        EXPECT_EQ(CheckSaPassword(c.Password, msg), c.Message.isEmpty()) << c.Password.toStdString();
        EXPECT_EQ(msg, c.Message) << c.Password.toStdString();
    }
}

TEST(SqlServerSetup, ConfigurationFileAndScriptText)
{
    TSqlServerSetupOptions o;
    DefaultSetupOptions(o);
    EXPECT_EQ(o.InstanceName, "QEV");
    EXPECT_EQ(o.Collation, "Polish_CI_AS");
    EXPECT_TRUE(o.OpenFirewall);
    EXPECT_TRUE(o.WorkDirectory.endsWith("QEV-SqlServer2022"));
    o.SaPassword = QStringLiteral("Tajne#Haslo1");
    o.SysAdminAccount = QStringLiteral("BIURO\\jan");
    // The lines are checked by position, so adding or moving a line in the generated text shifts
    // the indexes below.
    const QStringList lines = SetupConfigurationText(o).split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 21); // 20 lines and the final line break
    EXPECT_EQ(lines[0], "; SQL Server 2022 Express - instalacja instancji programu (QEV Software)");
    EXPECT_EQ(lines[2], "[OPTIONS]");
    EXPECT_EQ(lines[3], "ACTION=\"Install\"");
    EXPECT_EQ(lines[9], "FEATURES=SQLENGINE");
    EXPECT_EQ(lines[10], "INSTANCENAME=\"QEV\"");
    EXPECT_EQ(lines[12], "SQLCOLLATION=\"Polish_CI_AS\"");
    EXPECT_EQ(lines[14], "SAPWD=\"Tajne#Haslo1\"");
    EXPECT_EQ(lines[15], "SQLSYSADMINACCOUNTS=\"BIURO\\jan\"");
    EXPECT_EQ(lines[19], "NPENABLED=\"0\"");
    const QByteArray bytes = SetupConfigurationBytes(o);
    // The file starts with the UTF-16 little-endian byte order mark, followed by "; S" at two
    // bytes a character. The explicit length 8 is needed because the literal contains zero bytes;
    // without it the array would end after the semicolon.
    EXPECT_TRUE(bytes.startsWith(QByteArray("\xFF\xFE;\0 \0S\0", 8)));

    const QStringList script = SetupScriptText(QStringLiteral("QEV")).split(QStringLiteral("\r\n"));
    ASSERT_EQ(script.size(), 30);
    EXPECT_EQ(script[4], "set \"WORK=%~dp0\"");
    // The old rule is deleted before the new one is added, since netsh would otherwise keep a
    // second rule of the same name after a repeated run.
    EXPECT_EQ(script[18], "netsh advfirewall firewall delete rule name=\"SQL Server (QEV)\" >nul 2>&1");
    EXPECT_EQ(script[19], "netsh advfirewall firewall add rule name=\"SQL Server (QEV)\" dir=in action=allow enable=yes "
                          "program=\"%ProgramW6432%\\Microsoft SQL Server\\MSSQL16.QEV\\MSSQL\\Binn\\sqlservr.exe\" >nul");
    EXPECT_EQ(script[28], "exit /b %RC%");
}

TEST(SqlServerSetup, LogParsingAndOutcome)
{
    // Blanks around a key or value are ignored, and both kinds of line break are accepted. A value
    // that is not a number leaves its Has flag False, and neither an unknown key nor a line
    // without "=" disturbs the entries that were read.
    const TSqlServerSetupLog log = ParseSetupLog(QStringLiteral(" EXTRACT = 0\r\nsetup=3010\nfirewall=x\nother=5\nbad\n"));
    EXPECT_TRUE(log.HasExtract);
    EXPECT_EQ(log.ExtractCode, 0);
    EXPECT_TRUE(log.HasSetup);
    EXPECT_EQ(log.SetupCode, 3010);
    EXPECT_FALSE(log.HasFirewall);

    TSqlServerSetupOptions o;
    DefaultSetupOptions(o);
    const QString pkg = QStringLiteral("/tmp/w/SQLEXPR_x64_ENU.exe");
    const QString restart = QStringLiteral("Instalacja SQL Server zakończona - uruchom ponownie komputer, aby ją dokończyć.");
    const QString fwWarning = QStringLiteral(" Nie udało się dodać reguł zapory Windows - połączenia z innych komputerów "
                                             "mogą być blokowane.");
    struct Case {
        const char* Log;
        // Code of the process itself, separate from the codes in the log. In the 1223 case, the
        // Windows code for a cancelled operation, it decides the result although the log reports a
        // successful extraction.
        quint32 ProcessCode;
        bool Installed;
        bool Success;
        bool Reboot;
        quint32 ExitCode;
        QString Message;
    };
    // Setup code 3010 is a success that still needs a restart. A failed firewall step only adds a
    // warning to the success message. The log holds signed numbers while ExitCode is unsigned:
    // -2068052377 + 4294967296 = 2226914919, which is 0x84BC0667.
    const Case cases[] = {
        {"extract=0\nsetup=3010\nfirewall=0", 0, true, true, true, 3010, restart},
        {"extract=5", 0, false, false, false, 5,
         QStringLiteral("Nie można rozpakować pakietu SQLEXPR_x64_ENU.exe (kod 5) - plik może być uszkodzony lub brakuje "
                        "miejsca na dysku.")},
        {"extract=0", 1223, false, false, false, 1223, QStringLiteral("Instalację SQL Server przerwano.")},
        {"extract=0\nsetup=0\nfirewall=1", 0, true, true, false, 0,
         QStringLiteral("SQL Server 2022 Express (instancja QEV) został zainstalowany.") + fwWarning},
        {"extract=0\nsetup=-2068052377", 0, false, false, false, 0x84BC0667u,
         QStringLiteral("Instalator SQL Server zakończył się błędem (kod 0x84BC0667).")},
    };
    for (const Case& c : cases) {
        // A fresh result for each case, with LogFolder left unset, which is why the expected error
        // texts carry no hint about Summary.txt.
        TSqlServerSetupResult r;
        InterpretSetupOutcome(o, pkg, ParseSetupLog(QString::fromLatin1(c.Log)), true, c.ProcessCode, c.Installed, r);
        EXPECT_EQ(r.Success, c.Success) << c.Log;
        EXPECT_EQ(r.RebootRequired, c.Reboot) << c.Log;
        EXPECT_EQ(r.ExitCode, c.ExitCode) << c.Log;
        EXPECT_EQ(r.Message, c.Message) << c.Log;
    }
    TSqlServerSetupResult r;
    // Must be set before the call, because the message is built from it. With an empty log and
    // process code 0 no step reports an error, yet the instance that is not installed makes the
    // outcome a failure.
    r.LogFolder = QStringLiteral("/logs");
    InterpretSetupOutcome(o, pkg, {}, false, 0, false, r);
    EXPECT_FALSE(r.Success);
    EXPECT_EQ(r.Message, QStringLiteral("Instalator zakończył pracę, ale instancja SQL Server nie została zarejestrowana. "
                                        "Szczegóły w dzienniku: /logs/Summary.txt"));
    EXPECT_EQ(SetupExitMessage(0x80070005u, QStringLiteral("/logs")),
              QStringLiteral("Instalator SQL Server zakończył się błędem (kod 0x80070005). Szczegóły w dzienniku: "
                             "/logs/Summary.txt"));
}

TEST(SqlServerSetup, InstallIsUnavailableHereAndConnectionParams)
{
    TSqlServerSetupOptions o;
    DefaultSetupOptions(o);
    o.SaPassword = QStringLiteral("Tajne#Haslo1");
    // The password meets the rules tested above, so the refusal comes from the system and not from
    // the options.
    const TSqlServerSetupResult r = InstallSqlServerExpress(o, nullptr, nullptr);
    EXPECT_FALSE(r.Success);
    EXPECT_TRUE(r.Message.startsWith("Instalacja SQL Server 2022 Express nie jest dostępna w tym systemie")) << r.Message.toStdString();
    QString msg;
    EXPECT_FALSE(CheckSqlServerOs(msg));
    EXPECT_TRUE(msg.startsWith("SQL Server 2022 wymaga systemu Windows 10 (1607)"));
    EXPECT_FALSE(IsSqlInstanceInstalled(QStringLiteral("QEV")));

    const TDbConnectionParams p = SetupConnectionParams(o, QStringLiteral("Lokalny"));
    EXPECT_EQ(p.Provider, "SQL Server");
    EXPECT_TRUE(p.Server.endsWith("\\QEV"));
    EXPECT_EQ(p.UserName, "sa");
    EXPECT_EQ(p.Password, o.SaPassword);
    EXPECT_EQ(p.SpecificOptions, "SQL Server.Provider=prDirect");
    EXPECT_FALSE(p.WindowsAuthentication);
    // An existing provider entry is kept whatever its letter case and even without the "SQL
    // Server." prefix; only the final line break goes. Without such an entry the prDirect line is
    // appended after the other options.
    EXPECT_EQ(SqlServerConnectionOptions(QStringLiteral("A=1\r\nprovider=prNativeClient\r\n")),
              "A=1\r\nprovider=prNativeClient");
    EXPECT_EQ(SqlServerConnectionOptions(QStringLiteral("A=1")), "A=1\r\nSQL Server.Provider=prDirect");
}
