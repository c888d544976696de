/*
 * Maintains SQL Server databases: checks and creates them, backs them up, lists and deletes
 * copies, restores them, and builds or validates database and file names. Server work goes through
 * RunOnServer, which opens a connection to master, runs the caller's lambda and turns an exception
 * into an error text. The Mnt helpers take that open connection and throw on failure, so one
 * lambda can chain several of them. Restore is the longest chain: it checks the copy, makes a
 * safety backup, and only then takes the database away from its users. File paths given to the
 * server are resolved on the server's computer.
 */
#include "db/backup/uDbMaintenance.h"

#include "db/setup/uSqlServerSetup.h"
#include "db/uProgramTitle.h"
#include "platform/data/DbConnection.h"
#include "platform/data/DbQuery.h"
#include "platform/data/PolishText.h"
#include "platform/rtl/Format.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <cmath>
#include <memory>

namespace {

// Thrown inside a RunOnServer lambda to stop the work with a readable reason. RunOnServer catches
// it and puts the caption in front of the text.
ARDENO_DECLARE_EXCEPTION(EDbMaintenanceStep, Exception);

const QStringList& MntSystemDatabases()
{
    static const QStringList names = {QStringLiteral("master"), QStringLiteral("model"), QStringLiteral("msdb"),
                                      QStringLiteral("tempdb")};
    return names;
}

// Compares with plain A-Z ranges because QChar::isLetter would also accept Polish letters, which
// ValidateDatabaseName refuses.
bool MntIsLetter(QChar ACh)
{
    return (ACh >= QLatin1Char('A') && ACh <= QLatin1Char('Z')) || (ACh >= QLatin1Char('a') && ACh <= QLatin1Char('z'));
}

bool MntIsNameChar(QChar ACh)
{
    return MntIsLetter(ACh) || (ACh >= QLatin1Char('0') && ACh <= QLatin1Char('9')) || ACh == QLatin1Char('_');
}

// Folder part and file part of a path written with "/" or "\" (server paths may be Windows paths).
qsizetype MntLastDelimiter(const QString& APath)
{
    return std::max(APath.lastIndexOf(QLatin1Char('/')), APath.lastIndexOf(QLatin1Char('\\')));
}

QString MntFolderOf(const QString& APath)
{
    // A path without a delimiter has no folder part, so "a.bak" gives an empty string, while
    // "D:\kopie\a.bak" gives "D:\kopie".
    const qsizetype i = MntLastDelimiter(APath);
    return i < 0 ? QString() : APath.left(i);
}

QString MntFileNameOf(const QString& APath)
{
    // With no delimiter the index is -1, so mid starts at 0 and the whole text is the file name.
    return APath.mid(MntLastDelimiter(APath) + 1);
}

QString MntExtensionOf(const QString& APath)
{
    // The search is limited to the file part; otherwise a dot in a folder name, as in
    // "C:\v1.2\kopia", would be taken for the start of an extension.
    const QString name = MntFileNameOf(APath);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot);
}

QString MntNameFromFile(const QString& APath)
{
    QString name = MntFileNameOf(APath);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // A dot in first position is kept, so ".dane" stays ".dane" and does not become an empty name.
    if (dot > 0)
        name = name.left(dot);
    return name;
}

// Makes already filtered text a usable name: it must start with a letter and fit in 128
// characters. "2024dane" becomes "QEV_2024dane", and empty text becomes "QEV".
QString MntFinishName(QString AName)
{
    if (!AName.isEmpty() && !MntIsLetter(AName.at(0)))
        AName.prepend(QStringLiteral("QEV_"));
    // The cut comes after the prefix, so the four added characters cannot push the name over the
    // limit.
    AName = AName.left(128);
    return AName.isEmpty() ? QStringLiteral("QEV") : AName;
}

bool MntExists(TDbConnection& AConn, const QString& AName)
{
    TDbQuery q(AConn, QStringLiteral("SELECT COUNT(*) FROM sys.databases WHERE name = :baza"));
    q.ParamByName(QStringLiteral("baza")).SetAsString(AName);
    q.Open();
    return !q.Eof() && q.Fields(0).AsInteger() > 0;
}

// Reads the server's properties, then tries for the service account separately, so a login without
// rights to the second view still gets the rest. Fields stay at their defaults when a query
// returns no row.
TDbServerInfo MntServerInfo(TDbConnection& AConn)
{
    TDbServerInfo info;
    {
        TDbQuery q(AConn, QStringLiteral(
            "SELECT CAST(SERVERPROPERTY('ComputerNamePhysicalNetBIOS') AS NVARCHAR(128)), "
            "CAST(SERVERPROPERTY('EngineEdition') AS INT), CAST(SERVERPROPERTY('Edition') AS NVARCHAR(128)), "
            "CAST(SERVERPROPERTY('ProductVersion') AS NVARCHAR(128))"));
        q.Open();
        if (!q.Eof()) {
            info.ComputerName = q.Fields(0).AsString();
            info.EngineEdition = q.Fields(1).AsInteger();
            info.Edition = q.Fields(2).AsString();
            info.ProductVersion = q.Fields(3).AsString();
        }
    }
    try {
        // The opening parenthesis in the pattern matters: it matches the engine's own service,
        // such as "SQL Server (MSSQLSERVER)", but not "SQL Server Agent (MSSQLSERVER)".
        TDbQuery q(AConn, QStringLiteral("SELECT TOP 1 service_account FROM sys.dm_server_services "
                                         "WHERE servicename LIKE 'SQL Server (%'"));
        q.Open();
        if (!q.Eof())
            info.ServiceAccount = q.Fields(0).AsString();
    } catch (const Exception&) {
        // The view needs VIEW SERVER STATE; without it the account simply stays unknown.
    }
    return info;
}

// Asks for the instance's configured backup folder first. When that is empty it falls back to the
// folder holding the first file of master, a place where the server already keeps its files. An
// empty result means that neither query gave a path.
QString MntDefaultBackupDirectory(TDbConnection& AConn)
{
    {
        TDbQuery q(AConn, QStringLiteral("SELECT CAST(SERVERPROPERTY('InstanceDefaultBackupPath') AS NVARCHAR(4000))"));
        q.Open();
        const QString dir = q.Eof() ? QString() : q.Fields(0).AsString().trimmed();
        if (!dir.isEmpty())
            return dir;
    }
    TDbQuery q(AConn, QStringLiteral("SELECT physical_name FROM sys.master_files WHERE database_id = 1 AND file_id = 1"));
    q.Open();
    return q.Eof() ? QString() : MntFolderOf(q.Fields(0).AsString().trimmed());
}

// Backup steps 2 to 5: existence, compression, the statement and its verification.
void MntBackupOn(TDbConnection& AConn, const QString& ADatabase, const QString& AFileName, bool ACompress)
{
    // Checked first so that the user gets a plain message instead of the server's own error about
    // a missing database.
    if (!MntExists(AConn, ADatabase))
        throw EDbMaintenanceStep(Format(QStringLiteral("baza %s nie istnieje na serwerze"), ADatabase));
    QString compression;
    // Server information is queried only when compression was asked for. On a server that does not
    // support it the option is left out, because BACKUP would otherwise fail; the copy is then
    // simply larger.
    if (ACompress && TDbMaintenance::SupportsBackupCompression(MntServerInfo(AConn)))
        compression = QStringLiteral(", COMPRESSION");
    // COPY_ONLY keeps this copy out of the server's regular backup sequence, so later differential
    // backups still refer to their own base. INIT overwrites backup sets already in the file.
    // CHECKSUM stores the checksums that the verification below relies on. The database name is an
    // identifier and cannot be a parameter, hence QuoteName; the path and description are bound.
    TDbQuery b(AConn, QStringLiteral("BACKUP DATABASE ") + TDbMaintenance::QuoteName(ADatabase)
                          + QStringLiteral(" TO DISK = :plik WITH COPY_ONLY, INIT, CHECKSUM") + compression
                          + QStringLiteral(", NAME = :opis"));
    b.ParamByName(QStringLiteral("plik")).SetAsString(AFileName);
    b.ParamByName(QStringLiteral("opis")).SetAsString(Format(QStringLiteral("%s - kopia pełna (QEV Software)"), ADatabase));
    b.ExecSQL();
    // Reads the finished file back. A copy that cannot be read or has wrong checksums throws here,
    // so Backup reports failure and Restore stops before touching the database.
    TDbQuery v(AConn, QStringLiteral("RESTORE VERIFYONLY FROM DISK = :plik WITH CHECKSUM"));
    v.ParamByName(QStringLiteral("plik")).SetAsString(AFileName);
    v.ExecSQL();
}

// Returns the access mode, such as "MULTI_USER" or "SINGLE_USER", or empty text when the server
// lists no such database.
QString MntUserAccess(TDbConnection& AConn, const QString& ADatabase)
{
    TDbQuery q(AConn, QStringLiteral("SELECT user_access_desc FROM sys.databases WHERE name = :baza"));
    q.ParamByName(QStringLiteral("baza")).SetAsString(ADatabase);
    q.Open();
    return q.Eof() ? QString() : q.Fields(0).AsString().trimmed();
}

} // namespace

QStringList TDbMaintenance::OptionLines(const QString& AOptions)
{
    QStringList lines;
    // "\r\n" stands first in the pattern so that a Windows line end is consumed as one separator.
    // Lines holding only spaces survive SkipEmptyParts and are dropped by the trim test.
    for (const QString& l : AOptions.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")), Qt::SkipEmptyParts))
        if (!l.trimmed().isEmpty())
            lines.append(l.trimmed());
    return lines;
}

std::unique_ptr<TDbConnection> TDbMaintenance::OpenServerConnection(const TDbConnectionParams& AParams,
                                                                    const QString& ADatabase)
{
    auto conn = std::make_unique<TDbConnection>(QStringLiteral("SQL Server"));
    conn->SetServer(AParams.Server.trimmed());
    conn->SetPort(AParams.Port);
    // With Windows authentication the user name and password are left unset, even if AParams still
    // carries them.
    if (!AParams.WindowsAuthentication) {
        conn->SetUserName(AParams.UserName);
        conn->SetPassword(AParams.Password);
    }
    conn->SetSpecificOptions(OptionLines(AParams.SpecificOptions));
    conn->SetDatabase(ADatabase);
    conn->Open();
    return conn;
}

// Common frame of the server operations. It returns true only when AWork finished without an
// exception; the connection lives just for this call, so AWork must not keep a reference to it.
bool TDbMaintenance::RunOnServer(const TDbConnectionParams& AParams, const QString& ACaption,
                                 const std::function<void(TDbConnection&)>& AWork, QString& AError)
{
    AError.clear();
    if (!IsSqlServerProvider(AParams.Provider)) {
        AError = Format(QStringLiteral("%s: obsługiwane tylko dla bazy SQL Server (wybrano: %s)."), ACaption, AParams.Provider);
        return false;
    }
    if (AParams.Server.trimmed().isEmpty()) {
        AError = ACaption + QStringLiteral(": podaj serwer.");
        return false;
    }
    try {
        // Connects to master, not to AParams.Database: that database may not exist yet, and a
        // restore needs exclusive access, which a session using the database itself would block.
        auto conn = OpenServerConnection(AParams, QStringLiteral("master"));
        AWork(*conn);
        return true;
    } catch (const std::exception& e) {
        // The program's own exceptions carry a QString message; other standard exceptions offer
        // only what(), which is read as UTF-8.
        const auto* ex = dynamic_cast<const Exception*>(&e);
        AError = ACaption + QStringLiteral(": ") + (ex ? ex->Message() : QString::fromUtf8(e.what()));
        return false;
    }
}

bool TDbMaintenance::DatabaseExists(const TDbConnectionParams& AParams, const QString& AName, bool& AExists, QString& AError)
{
    // The return value says whether the question could be answered, AExists holds the answer.
    // After a failed connection AExists is false, so callers must look at the return value first.
    AExists = false;
    return RunOnServer(AParams, QStringLiteral("Sprawdzenie bazy danych"),
                       [&](TDbConnection& c) { AExists = MntExists(c, AName); }, AError);
}

bool TDbMaintenance::CreateDatabase(const TDbConnectionParams& AParams, const QString& AName, QString& AError)
{
    // Runs before connecting, so a bad name costs no server round trip and AError already holds
    // the reason.
    if (!ValidateDatabaseName(AName, AError))
        return false;
    bool existed = false;
    // An existing database is not an exception but is noted in a flag and reported after the run.
    // If someone creates the same database between the check and the CREATE, the server's error
    // ends up in AError instead.
    const bool ok = RunOnServer(AParams, QStringLiteral("Tworzenie bazy danych"), [&](TDbConnection& c) {
        existed = MntExists(c, AName);
        // Polish_CI_AS is set explicitly so that sorting and comparison do not depend on the
        // server's default: case is ignored, accents are not.
        if (!existed)
            c.ExecSQL(QStringLiteral("CREATE DATABASE ") + QuoteName(AName) + QStringLiteral(" COLLATE Polish_CI_AS"));
    }, AError);
    if (ok && existed) {
        AError = Format(QStringLiteral("Baza %s już istnieje na serwerze %s."), AName, AParams.Server);
        return false;
    }
    return ok;
}

bool TDbMaintenance::DefaultBackupDirectory(const TDbConnectionParams& AParams, QString& ADirectory, QString& AError)
{
    ADirectory.clear();
    return RunOnServer(AParams, QStringLiteral("Odczyt katalogu kopii"),
                       [&](TDbConnection& c) { ADirectory = MntDefaultBackupDirectory(c); }, AError);
}

bool TDbMaintenance::ReadServerInfo(const TDbConnectionParams& AParams, TDbServerInfo& AInfo, QString& AError)
{
    AInfo = TDbServerInfo();
    return RunOnServer(AParams, QStringLiteral("Odczyt danych serwera"),
                       [&](TDbConnection& c) { AInfo = MntServerInfo(c); }, AError);
}

bool TDbMaintenance::Backup(const TDbConnectionParams& AParams, const QString& AFileName, bool ACompress, QString& AError)
{
    const QString db = AParams.Database.trimmed();
    if (db.isEmpty()) {
        AError = QStringLiteral("Kopia bazy danych: wybierz bazę.");
        return false;
    }
    if (AFileName.trimmed().isEmpty()) {
        AError = QStringLiteral("Kopia bazy danych: podaj plik kopii.");
        return false;
    }
    // Works with the trimmed name in db. The folder in AFileName must exist and be writable for
    // the account of the SQL Server service, since the server writes the file.
    return RunOnServer(AParams, QStringLiteral("Kopia bazy danych"),
                       [&](TDbConnection& c) { MntBackupOn(c, db, AFileName, ACompress); }, AError);
}

bool TDbMaintenance::GetBackupHistory(const TDbConnectionParams& AParams, std::vector<TDbBackupInfo>& AList, QString& AError)
{
    AList.clear();
    return RunOnServer(AParams, QStringLiteral("Odczyt historii kopii"), [&](TDbConnection& c) {
        // Reads the server's own log in msdb, newest first, full backups only (type D). The log is
        // not tied to the files, so a listed copy may have been deleted since. A backup written to
        // several files gives one row per file, and each row counts towards the limit of 100.
        TDbQuery q(c, QStringLiteral(
            "SELECT TOP 100 bmf.physical_device_name, bs.database_name, bs.backup_finish_date, bs.backup_size, bs.name "
            "FROM msdb.dbo.backupset bs JOIN msdb.dbo.backupmediafamily bmf ON bmf.media_set_id = bs.media_set_id "
            "WHERE bs.database_name = :baza AND bs.type = 'D' ORDER BY bs.backup_finish_date DESC, bs.backup_set_id DESC"));
        q.ParamByName(QStringLiteral("baza")).SetAsString(AParams.Database);
        for (q.Open(); !q.Eof(); q.Next()) {
            TDbBackupInfo b;
            b.FileName = q.Fields(0).AsString();
            b.DatabaseName = q.Fields(1).AsString();
            b.FinishedAt = q.Fields(2).AsDateTime();
            // The server keeps the size as a decimal number; it is read as a floating-point value
            // and rounded to whole bytes.
            b.SizeBytes = static_cast<qint64>(std::llround(q.Fields(3).AsFloat()));
            b.Description = q.Fields(4).AsString();
            AList.push_back(b);
        }
    }, AError);
}

bool TDbMaintenance::ListBackupFiles(const TDbConnectionParams& AParams, const QString& ADirectory, QStringList& AFiles,
                                     QString& AError)
{
    AFiles.clear();
    if (ADirectory.trimmed().isEmpty()) {
        AError = QStringLiteral("Lista kopii: podaj katalog.");
        return false;
    }
    return RunOnServer(AParams, QStringLiteral("Lista kopii w katalogu"), [&](TDbConnection& c) {
        // The two ones ask for a depth of one level and for files as well as folders. The third
        // column then tells files (1) from folders (0).
        TDbQuery q(c, QStringLiteral("EXEC master.sys.xp_dirtree :katalog, 1, 1"));
        q.ParamByName(QStringLiteral("katalog")).SetAsString(ADirectory);
        for (q.Open(); !q.Eof(); q.Next()) {
            if (q.FieldCount() < 3 || q.Fields(2).AsInteger() != 1)
                continue;
            // Bare names are returned, without the folder; the caller has to join them with
            // ADirectory.
            const QString name = q.Fields(0).AsString();
            if (MntExtensionOf(name).compare(QLatin1String(".bak"), Qt::CaseInsensitive) == 0)
                AFiles.append(name);
        }
    }, AError);
}

bool TDbMaintenance::DeleteBackupFile(const TDbConnectionParams& AParams, const QString& AFileName, QString& AError)
{
    // The extension is tested before any connection is made, ignoring case, so "a.BAK" passes and
    // "a.mdf" is refused.
    if (MntExtensionOf(AFileName).compare(QLatin1String(".bak"), Qt::CaseInsensitive) != 0) {
        AError = Format(QStringLiteral("Usunięcie kopii: plik %s nie jest plikiem kopii (%s)."), AFileName, QStringLiteral(".bak"));
        return false;
    }
    return RunOnServer(AParams, QStringLiteral("Usunięcie kopii"), [&](TDbConnection& c) {
        TDbQuery q(c, QStringLiteral("EXEC master.dbo.xp_delete_file 0, :plik"));
        q.ParamByName(QStringLiteral("plik")).SetAsString(AFileName);
        q.ExecSQL();
    }, AError);
}

// Replaces the contents of an existing database with a copy. Steps that can fail harmlessly come
// first: checking the file, comparing versions and making a safety backup. Only after them are
// other users disconnected. The outer variables stage, safety and started record how far the
// lambda got, and the final message is chosen from them.
TDbRestoreResult TDbMaintenance::Restore(const TDbConnectionParams& AParams, const QString& AFileName,
                                         const QString& ASafetyDirectory, const TDbMaintenanceProgress& AProgress)
{
    TDbRestoreResult r;
    const QString db = AParams.Database.trimmed();
    if (db.isEmpty()) {
        r.Message = QStringLiteral("Odtworzenie bazy danych: wybierz bazę.");
        return r;
    }
    if (AFileName.trimmed().isEmpty()) {
        r.Message = QStringLiteral("Odtworzenie bazy danych: wybierz plik kopii.");
        return r;
    }
    auto progress = [&](const QString& AText) {
        if (AProgress)
            AProgress(AText);
    };
    QString stage;
    QString safety;
    bool started = false;
    QString error;
    const bool ok = RunOnServer(AParams, QStringLiteral("Odtworzenie bazy danych"), [&](TDbConnection& c) {
        stage = QStringLiteral("sprawdzenie pliku kopii");
        progress(QStringLiteral("Sprawdzanie pliku kopii..."));
        if (!MntExists(c, db))
            throw EDbMaintenanceStep(Format(QStringLiteral("baza %s nie istnieje - utwórz ją, a potem odtwórz kopię"), db));
        {
            // Unlike the check after a backup, this one does not demand CHECKSUM, because that
            // option would reject copies made without checksums.
            TDbQuery v(c, QStringLiteral("RESTORE VERIFYONLY FROM DISK = :plik"));
            v.ParamByName(QStringLiteral("plik")).SetAsString(AFileName);
            v.ExecSQL();
        }
        int backupMajor = 0;
        {
            TDbQuery h(c, QStringLiteral("RESTORE HEADERONLY FROM DISK = :plik"));
            h.ParamByName(QStringLiteral("plik")).SetAsString(AFileName);
            h.Open();
            // Only the first header row is read. It describes the first backup set in the file,
            // which is also the one RESTORE takes when no set is named.
            if (!h.Eof())
                backupMajor = h.FieldByName(QStringLiteral("SoftwareVersionMajor")).AsInteger();
        }
        int serverMajor = 0;
        {
            TDbQuery s(c, QStringLiteral("SELECT CAST(SERVERPROPERTY('ProductMajorVersion') AS INT)"));
            s.Open();
            if (!s.Eof())
                serverMajor = s.Fields(0).AsInteger();
        }
        // SQL Server cannot restore a copy from a newer version: a copy from 16 on server 15 stops
        // here, while 15 on 16 goes on. Checking now avoids a needless safety backup and
        // disconnecting users.
        if (serverMajor < backupMajor)
            throw EDbMaintenanceStep(Format(QStringLiteral("kopia pochodzi z nowszej wersji SQL Server (%d) niż serwer (%d)"),
                                            backupMajor, serverMajor));

        stage = QStringLiteral("kopia bezpieczeństwa bieżącej bazy");
        progress(QStringLiteral("Kopia bezpieczeństwa bieżącej bazy..."));
        QString folder = ASafetyDirectory.trimmed();
        if (folder.isEmpty())
            folder = MntDefaultBackupDirectory(c);
        safety = BackupFileName(folder, db, Now(), QStringLiteral("przed_odtworzeniem"));
        // Must succeed before anything is changed; an exception here leaves the lambda while
        // started is still false.
        MntBackupOn(c, db, safety, true);

        stage = QStringLiteral("odtworzenie kopii");
        QString dataPath, logPath;
        {
            // Takes the paths of the first data file (type 0) and first log file (type 1) of the
            // current database, so the restored files land where this server keeps them now.
            TDbQuery f(c, QStringLiteral("SELECT type, physical_name FROM sys.master_files WHERE database_id = DB_ID(:baza) "
                                         "ORDER BY file_id"));
            f.ParamByName(QStringLiteral("baza")).SetAsString(db);
            for (f.Open(); !f.Eof(); f.Next()) {
                const int type = f.Fields(0).AsInteger();
                if (type == 0 && dataPath.isEmpty())
                    dataPath = f.Fields(1).AsString();
                else if (type == 1 && logPath.isEmpty())
                    logPath = f.Fields(1).AsString();
            }
        }
        QStringList moveNames;
        QStringList moveValues;
        QString moves;
        {
            // Pairs the copy's first data file and first log with the current paths. Without MOVE
            // the server would use the paths stored in the copy, which may belong to another
            // computer or database. Further files get no MOVE and keep their stored paths.
            TDbQuery l(c, QStringLiteral("RESTORE FILELISTONLY FROM DISK = :plik"));
            l.ParamByName(QStringLiteral("plik")).SetAsString(AFileName);
            bool dataDone = false, logDone = false;
            for (l.Open(); !l.Eof(); l.Next()) {
                const QString type = l.FieldByName(QStringLiteral("Type")).AsString().trimmed().toUpper();
                QString target;
                if (type == QLatin1String("D") && !dataDone && !dataPath.isEmpty()) {
                    target = dataPath;
                    dataDone = true;
                } else if (type == QLatin1String("L") && !logDone && !logPath.isEmpty()) {
                    target = logPath;
                    logDone = true;
                } else {
                    continue;
                }
                // The list grows by two names per file, so the first file gets number 1 and the
                // second 1 + 2 * 2 = 5. The gaps do no harm; the numbers only have to keep
                // parameter names distinct.
                const int n = 1 + moveNames.size() * 2;
                const QString logical = QStringLiteral("logiczny%1").arg(n);
                const QString physical = QStringLiteral("fizyczny%1").arg(n);
                moves += QStringLiteral(", MOVE :") + logical + QStringLiteral(" TO :") + physical;
                moveNames << logical << physical;
                moveValues << l.FieldByName(QStringLiteral("LogicalName")).AsString() << target;
            }
        }
        progress(QStringLiteral("Odtwarzanie bazy - pozostali użytkownicy zostaną rozłączeni..."));
        // RESTORE needs the database free of other sessions. ROLLBACK IMMEDIATE ends them at once
        // and undoes their open transactions instead of waiting.
        c.ExecSQL(QStringLiteral("ALTER DATABASE ") + QuoteName(db) + QStringLiteral(" SET SINGLE_USER WITH ROLLBACK IMMEDIATE"));
        // Set only after the ALTER succeeded, so a failure to get the database is still reported
        // as "not started".
        started = true;
        QString restoreError;
        try {
            TDbQuery rs(c, QStringLiteral("RESTORE DATABASE ") + QuoteName(db)
                               + QStringLiteral(" FROM DISK = :plik WITH REPLACE, RECOVERY") + moves);
            rs.ParamByName(QStringLiteral("plik")).SetAsString(AFileName);
            for (int i = 0; i < moveNames.size(); ++i)
                rs.ParamByName(moveNames[i]).SetAsString(moveValues[i]);
            rs.ExecSQL();
        } catch (const Exception& e) {
            // The error is kept rather than rethrown, because the return to multi-user mode below
            // must run first.
            restoreError = e.Message();
        }
        // Back to multi-user in every outcome; a database left in single-user mode is a failure, not success.
        QString access;
        try {
            // A failed restore can leave the database unavailable, so the ALTER may fail as well.
            // Its exception is swallowed to keep the original restore error as the reported one.
            if (MntExists(c, db)) {
                try {
                    c.ExecSQL(QStringLiteral("ALTER DATABASE ") + QuoteName(db) + QStringLiteral(" SET MULTI_USER"));
                } catch (const Exception&) {
                    // Checked below through the database's access mode.
                }
                access = MntUserAccess(c, db);
            }
        } catch (const Exception&) {
            access.clear();
        }
        // The restore error takes precedence over the access mode, since it is the cause the user
        // needs to see.
        if (!restoreError.isEmpty())
            throw EDbMaintenanceStep(restoreError);
        if (access.compare(QLatin1String("SINGLE_USER"), Qt::CaseInsensitive) == 0)
            throw EDbMaintenanceStep(Format(QStringLiteral("baza %s pozostała w trybie jednego użytkownika (SINGLE_USER) - "
                                                           "przywróć tryb MULTI_USER"),
                                            db));
    }, error);

    r.Success = ok;
    r.SafetyBackupFile = safety;
    if (ok)
        r.Message = Format(QStringLiteral("Odtworzono bazę %s z kopii %s. Kopia bazy sprzed odtworzenia: %s."), db, AFileName, safety);
    else if (started)
        r.Message = Format(QStringLiteral("Odtworzenie nie powiodło się: %s. Bieżące dane zapisano w kopii %s - można ją odtworzyć."),
                           error, safety);
    else
        r.Message = Format(QStringLiteral("Odtworzenie nie zostało rozpoczęte - dane bez zmian (etap: %s). %s"), stage, error);
    return r;
}

bool TDbMaintenance::ValidateDatabaseName(const QString& AName, QString& AError)
{
    // An empty AError is the success result, so it is cleared first. The order of tests matters
    // too: the first character may be read only once the name is known not to be empty.
    AError.clear();
    if (AName.isEmpty())
        AError = QStringLiteral("Podaj nazwę bazy danych.");
    else if (AName.size() > 128)
        AError = Format(QStringLiteral("Nazwa bazy może mieć najwyżej %d znaków."), 128);
    else if (!MntIsLetter(AName.at(0)))
        AError = QStringLiteral("Nazwa bazy musi zaczynać się literą (A-Z).");
    else if (!std::all_of(AName.begin(), AName.end(), MntIsNameChar))
        AError = QStringLiteral("Nazwa bazy może zawierać tylko litery A-Z (bez polskich znaków), cyfry i znak _.");
    else if (MntSystemDatabases().contains(AName, Qt::CaseInsensitive))
        AError = Format(QStringLiteral("%s to baza systemowa SQL Server - podaj inną nazwę."), AName);
    return AError.isEmpty();
}

// Accents are removed before filtering, because the filter drops letters outside A-Z and they
// would vanish instead of being simplified. Other characters are left out, not replaced: "Baza 2
// (test)" gives "Baza2test".
QString TDbMaintenance::SanitizeDatabaseName(const QString& AText)
{
    const QString folded = PolishRemoveAccents(AText);
    QString out;
    for (const QChar ch : folded)
        if (MntIsNameChar(ch))
            out.append(ch);
    return MntFinishName(out);
}

// Without ABase the program title is used, and failing that the program's file name. Names taken
// from a file get "_" for each unsuitable character, so "my-app 2.exe" gives "my_app_2", whereas a
// title loses such characters.
QString TDbMaintenance::DefaultDatabaseName(const QString& ABase)
{
    const QString title = ProgramTitle().trimmed();
    if (ABase.isEmpty() && !title.isEmpty())
        return SanitizeDatabaseName(title);
    QString source = ABase;
    if (source.isEmpty())
        source = QCoreApplication::applicationFilePath();
    QString name = MntNameFromFile(source);
    for (QChar& ch : name)
        if (!MntIsNameChar(ch))
            ch = QLatin1Char('_');
    return MntFinishName(name);
}

bool TDbMaintenance::IsSqlServerProvider(const QString& AProvider)
{
    return AProvider.compare(QLatin1String("SQL Server"), Qt::CaseInsensitive) == 0;
}

bool TDbMaintenance::IsThisComputer(const QString& AComputerName)
{
    const QString name = AComputerName.trimmed();
    const QString local = LocalComputerName();
    // Two unknown names must not count as a match, so an empty name on either side gives false.
    return !name.isEmpty() && !local.isEmpty() && name.compare(local, Qt::CaseInsensitive) == 0;
}

bool TDbMaintenance::SupportsBackupCompression(const TDbServerInfo& AInfo)
{
    const QStringList parts = AInfo.ProductVersion.split(QLatin1Char('.'));
    if (parts.size() < 2)
        return false;
    bool okMajor = false, okMinor = false;
    const int major = parts[0].trimmed().toInt(&okMajor);
    const int minor = parts[1].trimmed().toInt(&okMinor);
    if (!okMajor || !okMinor)
        return false;
    // Major and minor are joined into one number: "10.50" gives 1050 and passes, "10.0" gives 1000
    // and does not, "15.0" gives 1500. A version text that cannot be parsed counts as no support.
    if (major * 100 + minor < 1050)
        return false;
    if (AInfo.EngineEdition == 3)
        return true;
    // Edition number 2 also covers the Web edition, which cannot compress backups, so the
    // edition's name has to decide.
    if (AInfo.EngineEdition == 2)
        return !AInfo.Edition.contains(QLatin1String("Web"), Qt::CaseInsensitive);
    return false;
}

QString TDbMaintenance::BackupFileName(const QString& AFolder, const QString& ADatabaseName, TDateTime ATime,
                                       const QString& ASuffix)
{
    QString folder = AFolder;
    // The separator follows the style of the folder, as the path may be for a Windows server: a
    // backslash only when the folder contains backslashes and no slash. An empty folder gives a
    // bare file name.
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')) && !folder.endsWith(QLatin1Char('\\')))
        folder += folder.contains(QLatin1Char('\\')) && !folder.contains(QLatin1Char('/')) ? QLatin1Char('\\') : QLatin1Char('/');
    // "nn" stands for minutes. Folder "D:\kopie", database "Baza", 31 January 2024 14:05:09 and
    // suffix "test" give "D:\kopie\Baza_20240131_140509_test.bak".
    QString name = folder + ADatabaseName + QLatin1Char('_') + FormatDateTime(QStringLiteral("yyyymmdd_hhnnss"), ATime);
    if (!ASuffix.isEmpty())
        name += QLatin1Char('_') + ASuffix;
    return name + QStringLiteral(".bak");
}

// Needed wherever a name is placed in SQL text as an identifier. Doubling the closing bracket
// keeps it from ending the name early: "a]b" becomes "[a]]b]".
QString TDbMaintenance::QuoteName(const QString& AName)
{
    QString n = AName;
    n.replace(QLatin1Char(']'), QStringLiteral("]]"));
    return QLatin1Char('[') + n + QLatin1Char(']');
}
