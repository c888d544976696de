/*
 * Makes automatic database backups, decides when one is due, stores the settings for them and
 * removes the oldest copies. Run checks the settings and takes one of three routes: a zip of the
 * SQLite file, a zip made on this computer, or a .bak written by the server. Each route fills the
 * same result, where a failed backup goes to Message and failed clean-up only to Warning.
 * FilesToDelete picks the files to remove on all three routes. The due checks take the time that
 * LastBackupTime finds, where 0 means that no backup exists.
 */
#include "db/backup/uDbAutoBackup.h"
#include "platform/rtl/LibraryText.h"

#include "db/backup/uDbFileBackup.h"
#include "db/uProgramParameters.h"
#include "platform/data/DbConnection.h"
#include "platform/rtl/Format.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace {

constexpr int AbMaxFolder = 260;
// Limits ReminderDays, which is in days, and also KeepCount, which is a number of files.
constexpr int AbMaxDays = 365;

// Plain A-Z only, because QChar::isLetter would also accept letters such as Ł, which cannot name a
// drive.
bool AbIsAsciiLetter(QChar ACh)
{
    return (ACh >= QLatin1Char('A') && ACh <= QLatin1Char('Z')) || (ACh >= QLatin1Char('a') && ACh <= QLatin1Char('z'));
}

// Whole milliseconds between two times, so "7 days to the minute" is not lost to rounding of doubles.
qint64 AbMsBetween(TDateTime AFrom, TDateTime ATo)
{
    // TDateTime counts days as a floating-point number. A difference of 6.9999999999 days rounds
    // to 604800000 ms and so counts as seven full days.
    return std::llround((ATo - AFrom) * 86400000.0);
}

// Takes what follows the last slash of either kind. With no slash both searches give -1, so the
// copy starts at 0 and returns the whole text.
QString AbFileNameOf(const QString& APath)
{
    return APath.mid(std::max(APath.lastIndexOf(QLatin1Char('/')), APath.lastIndexOf(QLatin1Char('\\'))) + 1);
}

void AbProgress(const TDbMaintenanceProgress& AProgress, const QString& AText)
{
    if (AProgress)
        AProgress(AText);
}

// Called only after the new backup has succeeded, so an old copy is never removed in exchange for
// a failed one. Trouble here sets Warning and leaves Success as it is. A count of 0 keeps every
// file.
void AbDeleteOldZipBackups(const QString& AFolder, const QString& ABase, qint32 AKeepCount,
                           const TDbMaintenanceProgress& AProgress, TDbAutoBackupResult& AResult)
{
    if (AKeepCount <= 0)
        return;
    AbProgress(AProgress, QStringLiteral("Usuwanie najstarszych kopii automatycznych..."));
    QDir dir(AFolder);
    // entryList returns an empty list for a folder it cannot read, which would look the same as
    // having nothing to delete, so this case is reported first.
    if (!dir.exists() || !QFileInfo(AFolder).isReadable()) {
        AResult.Warning = QStringLiteral("Nie usunięto starych kopii: ")
                          + Format(QStringLiteral("nie można odczytać katalogu %s."), AFolder);
        return;
    }
    // Hidden files are listed too, so that they count towards the number of kept copies.
    const QStringList names = dir.entryList({QStringLiteral("*.zip")}, QDir::Files | QDir::Hidden);
    bool reported = false;
    for (const QString& name : TDbAutoBackup::FilesToDelete(names, ABase, AKeepCount, QStringLiteral(".zip"))) {
        QFile f(dir.filePath(name));
        if (f.remove()) {
            ++AResult.DeletedCount;
        } else if (!reported) {
            // Only the first failure is reported, but the loop goes on and tries the remaining
            // files.
            AResult.Warning = QStringLiteral("Nie usunięto starych kopii: ") + f.fileName() + QStringLiteral(": ") + DeviceErrorText(f);
            reported = true;
        }
    }
}

// The folder belongs to the server's computer, so listing and deleting go through TDbMaintenance
// and not through QDir, which would look at this computer.
void AbRunServer(const TDbConnectionParams& AParams, const TDbAutoBackupSettings& ASettings,
                 const TDbMaintenanceProgress& AProgress, TDbAutoBackupResult& AResult)
{
    QString folder = ASettings.Directory.trimmed();
    QString err;
    // A blank setting means the server's own default folder, which has to be asked for because the
    // file name needs a full path.
    if (folder.isEmpty()) {
        AbProgress(AProgress, QStringLiteral("Odczyt katalogu kopii serwera..."));
        if (!TDbMaintenance::DefaultBackupDirectory(AParams, folder, err)) {
            AResult.Message = err;
            return;
        }
    }
    const QString db = AParams.Database.trimmed();
    AResult.FileName = TDbMaintenance::BackupFileName(folder, db, Now(), QStringLiteral("auto"));
    AbProgress(AProgress, QStringLiteral("Kopia bazy danych do pliku ") + AResult.FileName + QStringLiteral("..."));
    if (!TDbMaintenance::Backup(AParams, AResult.FileName, true, err)) {
        AResult.Message = err;
        return;
    }
    // Set before the clean-up, so that a failed listing or deletion does not turn a finished
    // backup into a failed one.
    AResult.Success = true;
    AResult.Message = QStringLiteral("Wykonano kopię bazy danych: ") + AResult.FileName + QStringLiteral(".");
    if (ASettings.KeepCount <= 0)
        return;
    AbProgress(AProgress, QStringLiteral("Usuwanie najstarszych kopii automatycznych..."));
    QStringList names;
    if (!TDbMaintenance::ListBackupFiles(AParams, folder, names, err)) {
        AResult.Warning = QStringLiteral("Nie usunięto starych kopii: ") + err;
        return;
    }
    const QString sep = folder.contains(QLatin1Char('\\')) && !folder.contains(QLatin1Char('/')) ? QStringLiteral("\\")
                                                                                                  : QStringLiteral("/");
    const QString prefix = folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\')) ? folder : folder + sep;
    bool reported = false;
    for (const QString& name : TDbAutoBackup::FilesToDelete(names, db, ASettings.KeepCount, QStringLiteral(".bak"))) {
        if (TDbMaintenance::DeleteBackupFile(AParams, prefix + name, err))
            ++AResult.DeletedCount;
        else if (!reported) {
            AResult.Warning = QStringLiteral("Nie usunięto starych kopii: ") + err;
            reported = true;
        }
    }
}

// Run comes here only after it has found that the server is this computer, so the folder can be
// read and cleaned with local file access.
void AbRunZip(const TDbConnectionParams& AParams, const TDbAutoBackupSettings& ASettings,
              const TDbMaintenanceProgress& AProgress, TDbAutoBackupResult& AResult)
{
    const QString folder = TDbFileBackup::NormalizeBackupDirectory(ASettings.Directory);
    const QString db = AParams.Database.trimmed();
    AResult.FileName = TDbFileBackup::ZipBackupFileName(folder, db, Now(), QStringLiteral("auto"));
    AbProgress(AProgress, QStringLiteral("Kopia bazy danych do pliku ") + AResult.FileName + QStringLiteral("..."));
    QString err;
    if (!TDbFileBackup::BackupToZip(AParams, AResult.FileName, err)) {
        AResult.Message = err;
        return;
    }
    AResult.Success = true;
    AResult.Message = QStringLiteral("Wykonano kopię bazy danych: ") + AResult.FileName + QStringLiteral(".");
    AbDeleteOldZipBackups(folder, db, ASettings.KeepCount, AProgress, AResult);
}

void AbRunSqlite(const TDbConnectionParams& AParams, const TDbAutoBackupSettings& ASettings,
                 const TDbMaintenanceProgress& AProgress, TDbAutoBackupResult& AResult)
{
    const QString dbFile = AParams.Database.trimmed();
    // The folder is worked out from the setting and the database path. LastBackupTime calls the
    // same function, so both look in the same place.
    const QString folder = TDbFileBackup::SqliteBackupDirectory(ASettings.Directory, dbFile);
    AResult.FileName = TDbFileBackup::ZipBackupFileName(folder, dbFile, Now(), QStringLiteral("auto"));
    AbProgress(AProgress, QStringLiteral("Kopia bazy danych do pliku ") + AResult.FileName + QStringLiteral("..."));
    QString err;
    if (!TDbFileBackup::BackupSqliteFile(AParams, AResult.FileName, err)) {
        AResult.Message = err;
        return;
    }
    AResult.Success = true;
    AResult.Message = QStringLiteral("Wykonano kopię bazy danych: ") + AResult.FileName + QStringLiteral(".");
    // The database is given as a path here, while the backup names hold only its base name.
    // Passing the whole path would match no file and nothing would be deleted.
    AbDeleteOldZipBackups(folder, TDbFileBackup::FileBaseName(dbFile), ASettings.KeepCount, AProgress, AResult);
}

} // namespace

QString BackupFrequencyText(TDbBackupFrequency AFrequency)
{
    // There is no default label, so a compiler can warn when a new frequency has no text. A value
    // outside the enum gives an empty string.
    switch (AFrequency) {
    case TDbBackupFrequency::bfEveryClose:
        return QStringLiteral("Przy każdym zamknięciu programu");
    case TDbBackupFrequency::bfDaily:
        return QStringLiteral("Raz dziennie (przy zamknięciu programu)");
    case TDbBackupFrequency::bfWeekly:
        return QStringLiteral("Raz w tygodniu (przy zamknięciu programu)");
    }
    return {};
}

// The error text is the result: empty means valid. A blank folder passes, because each route then
// finds a folder of its own.
bool TDbAutoBackupSettings::Validate(QString& AError) const
{
    AError.clear();
    const QString dir = Directory.trimmed();
    // A full path: a UNC share or a drive folder (a folder of a Windows server), or an absolute path here.
    const bool full = dir.startsWith(QLatin1String("\\\\"))
                      || (dir.size() >= 3 && AbIsAsciiLetter(dir.at(0)) && dir.at(1) == QLatin1Char(':')
                          && dir.at(2) == QLatin1Char('\\'))
                      || dir.startsWith(QLatin1Char('/'));
    // The first broken rule gives the only message. C:\Kopie, \\serwer\kopie and /kopie count as
    // full paths, while C:Kopie and C:/Kopie do not.
    if (dir.size() > AbMaxFolder)
        AError = Format(QStringLiteral("Katalog kopii: najwyżej %d znaków."), AbMaxFolder);
    else if (!dir.isEmpty() && !full)
        AError = QStringLiteral("Katalog kopii: podaj pełną ścieżkę (baza SQL Server - na komputerze z serwerem), np. "
                                "C:\\Kopie lub \\\\serwer\\kopie.");
    else if (KeepCount < 0 || KeepCount > AbMaxDays)
        AError = Format(QStringLiteral("Liczba zachowanych kopii: od 0 do %d (0 - bez usuwania starych kopii)."), AbMaxDays);
    else if (ReminderDays < 0 || ReminderDays > AbMaxDays)
        AError = Format(QStringLiteral("Przypomnienie o kopii: od 0 do %d dni (0 - bez przypomnienia)."), AbMaxDays);
    return AError.isEmpty();
}

bool TDbAutoBackupSettings::IsDue(TDateTime ALastBackup, TDateTime ANow) const
{
    if (!Enabled)
        return false;
    // No backup so far makes one due at once, whatever the frequency.
    if (ALastBackup <= 0)
        return true;
    switch (Frequency) {
    case TDbBackupFrequency::bfEveryClose:
        return true;
    case TDbBackupFrequency::bfDaily:
        // Compares calendar days, not 24 hours: after a backup at 23:50 the next one is due at
        // 00:10.
        return ALastBackup < DateOf(ANow);
    case TDbBackupFrequency::bfWeekly:
        // Needs seven full days: after a backup on Monday at 17:00, the next Monday at 16:59 is
        // still too early.
        return AbMsBetween(ALastBackup, ANow) >= 7LL * 86400000LL;
    }
    // Reached only with a value outside the enum, and then a backup counts as due.
    return true;
}

// Does not look at Enabled, so the reminder also works with automatic backups switched off. Zero
// days turns it off.
bool TDbAutoBackupSettings::IsReminderDue(TDateTime ALastBackup, TDateTime ANow) const
{
    if (ReminderDays <= 0)
        return false;
    // The limit is computed in 64 bits, because 365 days are 31536000000 ms, more than a 32-bit
    // integer holds.
    return ALastBackup <= 0 || AbMsBetween(ALastBackup, ANow) >= qint64(ReminderDays) * 86400000LL;
}

TDbAutoBackupSettings DefaultAutoBackupSettings()
{
    return TDbAutoBackupSettings();
}

// A parameter that is not stored keeps its default. Numbers out of range are replaced here without
// an error, so old or hand-edited values do not block the backup.
TDbAutoBackupSettings LoadAutoBackupSettings(TProgramParameters& AParameters)
{
    TDbAutoBackupSettings s = DefaultAutoBackupSettings();
    s.Enabled = AParameters.GetBoolean(QStringLiteral("kopia_automatyczna"), s.Enabled);
    // The frequency is stored as the number of its enum value, so reordering the enum would change
    // the meaning of saved settings. A number outside 0 to 2 leaves the default.
    const int freq = AParameters.GetInteger(QStringLiteral("kopia_czestotliwosc"), static_cast<int>(s.Frequency));
    if (freq >= 0 && freq <= 2)
        s.Frequency = static_cast<TDbBackupFrequency>(freq);
    s.Directory = AParameters.GetString(QStringLiteral("kopia_katalog"), s.Directory).trimmed();
    s.KeepCount = AParameters.GetInteger(QStringLiteral("kopia_liczba_zachowanych"), s.KeepCount);
    s.ReminderDays = AParameters.GetInteger(QStringLiteral("kopia_przypomnienie_dni"), s.ReminderDays);
    s.Zip = AParameters.GetBoolean(QStringLiteral("kopia_zip"), s.Zip);
    // Replaced and not clamped: a stored 400 becomes 14, not 365.
    if (s.KeepCount < 0 || s.KeepCount > AbMaxDays)
        s.KeepCount = 14;
    if (s.ReminderDays < 0 || s.ReminderDays > AbMaxDays)
        s.ReminderDays = 7;
    return s;
}

void SaveAutoBackupSettings(TProgramParameters& AParameters, const TDbAutoBackupSettings& ASettings)
{
    QString err;
    // Checked before the first write, so invalid settings throw and leave the stored ones as they
    // were.
    if (!ASettings.Validate(err))
        throw EProgramParameterError(err);
    AParameters.SetBoolean(QStringLiteral("kopia_automatyczna"), ASettings.Enabled);
    AParameters.SetInteger(QStringLiteral("kopia_czestotliwosc"), static_cast<int>(ASettings.Frequency));
    AParameters.SetString(QStringLiteral("kopia_katalog"), ASettings.Directory.trimmed());
    AParameters.SetInteger(QStringLiteral("kopia_liczba_zachowanych"), ASettings.KeepCount);
    AParameters.SetInteger(QStringLiteral("kopia_przypomnienie_dni"), ASettings.ReminderDays);
    AParameters.SetBoolean(QStringLiteral("kopia_zip"), ASettings.Zip);
}

// When it returns false, ASettings holds the defaults and AError the reason, so the caller has
// usable values either way.
bool ReadAutoBackupSettings(const TDbConnectionParams& AParams, TDbAutoBackupSettings& ASettings, QString& AError)
{
    ASettings = DefaultAutoBackupSettings();
    AError.clear();
    // The settings live in the database itself, so a database must be chosen before they can be
    // read.
    if (!TDbMaintenance::IsSqlServerProvider(AParams.Provider) || AParams.Database.trimmed().isEmpty()) {
        AError = QStringLiteral("Ustawienia kopii: wybierz bazę SQL Server.");
        return false;
    }
    try {
        // params works through a raw pointer to the connection, so conn is declared first and
        // destroyed last.
        auto conn = TDbMaintenance::OpenServerConnection(AParams, AParams.Database.trimmed());
        TProgramParameters params(conn.get());
        ASettings = LoadAutoBackupSettings(params);
        return true;
    } catch (const std::exception& e) {
        // The program's own exceptions carry a QString message. For others the text of what() is
        // read as UTF-8.
        const auto* ex = dynamic_cast<const Exception*>(&e);
        AError = QStringLiteral("Nie można odczytać ustawień kopii: ") + (ex ? ex->Message() : QString::fromUtf8(e.what()));
        ASettings = DefaultAutoBackupSettings();
        return false;
    }
}

// Only builds the text and checks nothing. With an unknown server name the words about its
// computer are left out.
QString NetworkFolderWarning(const QString& AFolder, const QString& AServerComputer)
{
    const QString computer = AServerComputer.trimmed();
    return Format(QStringLiteral("Katalog kopii %s jest na dysku sieciowym tego komputera, a plik kopii zapisuje SQL Server%s - "
                                 "podaj katalog widoczny dla serwera (np. na komputerze z serwerem) albo wykonuj kopię na "
                                 "komputerze z SQL Server."),
                  AFolder.trimmed(), computer.isEmpty() ? QString() : QStringLiteral(" na komputerze ") + computer);
}

// Starts from an inactive mode and makes it active only when the server runs on this computer.
// Every other way out leaves it inactive, with a warning where there is something to explain.
TDbZipMode ResolveZipMode(const TDbConnectionParams& AParams)
{
    TDbZipMode mode;
    TDbAutoBackupSettings s;
    QString err;
    // Settings that cannot be read mean no zip, and the reason is dropped without a warning.
    if (!ReadAutoBackupSettings(AParams, s, err))
        return mode;
    // A network folder leads to the zip route even with Zip switched off, just as in Run, so the
    // two conditions must stay alike.
    if (!s.Zip && !TDbFileBackup::IsNetworkPath(s.Directory))
        return mode;
    TDbServerInfo info;
    if (!TDbMaintenance::ReadServerInfo(AParams, info, err)) {
        mode.Warning = err;
        return mode;
    }
    if (TDbMaintenance::IsThisComputer(info.ComputerName)) {
        mode.Active = true;
        mode.Directory = TDbFileBackup::NormalizeBackupDirectory(s.Directory);
        return mode;
    }
    // When both Zip and a network folder are set, the text about the zip is the one shown.
    mode.Warning = s.Zip ? Format(QStringLiteral("Kopia w pliku ZIP (parametry programu) wymaga SQL Server na tym komputerze "
                                                 "(serwer działa na komputerze %s) - kopia .bak na serwerze."),
                                  info.ComputerName)
                         : NetworkFolderWarning(s.Directory, info.ComputerName);
    return mode;
}

// True with ATime 0 means that no backup exists, false means that it could not be found out. For
// SQLite the time comes from the backup folder, for SQL Server from the server's backup history.
bool LastBackupTime(const TDbConnectionParams& AParams, const QString& ADirectory, TDateTime& ATime, QString& AError)
{
    ATime = 0;
    AError.clear();
    if (TDbFileBackup::IsSqliteProvider(AParams.Provider)) {
        const QString db = AParams.Database.trimmed();
        if (db.isEmpty()) {
            AError = QStringLiteral("Nie podano pliku bazy danych.");
            return false;
        }
        try {
            ATime = TDbFileBackup::LastBackupTime(TDbFileBackup::SqliteBackupDirectory(ADirectory, db), db);
            return true;
        } catch (const Exception& e) {
            AError = QStringLiteral("Nie można odczytać listy kopii bazy danych: ") + e.Message();
            return false;
        }
    }
    std::vector<TDbBackupInfo> list;
    if (!TDbMaintenance::GetBackupHistory(AParams, list, AError))
        return false;
    // Takes the latest time without relying on the order of the list. An empty list leaves 0.
    for (const TDbBackupInfo& b : list)
        ATime = std::max(ATime, b.FinishedAt);
    return true;
}

QString LastBackupText(TDateTime ALastBackup, TDateTime ANow)
{
    if (ALastBackup <= 0)
        return QStringLiteral("Nie wykonano jeszcze żadnej kopii bazy danych.");
    // Counts calendar days, so a backup from 23:00 seen at 01:00 is one day old, and one from
    // today is 0 days old. Rounding protects against a difference slightly below a whole number.
    const int days = static_cast<int>(std::lround(DateOf(ANow) - DateOf(ALastBackup)));
    return Format(QStringLiteral("Ostatnia kopia bazy danych: %s (%d %s temu)."),
                  FormatDateTime(QStringLiteral("yyyy-mm-dd hh:nn"), ALastBackup), days,
                  days == 1 ? QStringLiteral("dzień") : QStringLiteral("dni"));
}

bool IsBackupProvider(const QString& AProvider)
{
    return TDbMaintenance::IsSqlServerProvider(AProvider) || TDbFileBackup::IsSqliteProvider(AProvider);
}

// Returns the names to remove exactly as they were given, folder included if they had one. With a
// count of 2 and copies from 1, 2 and 3 March, only the one from 1 March is returned.
QStringList TDbAutoBackup::FilesToDelete(const QStringList& ANames, const QString& ABase, qint32 AKeepCount,
                                         const QString& AExtension)
{
    if (AKeepCount <= 0)
        return {};
    // The whole name must match, so Firma does not pick up copies of Firma2. Copies without the
    // _auto tag, such as Firma_20240305_140709.bak, are not touched. Escaping keeps a dot in the
    // base name from matching any character.
    const QRegularExpression re(QLatin1Char('^') + QRegularExpression::escape(ABase) + QStringLiteral("_\\d{8}_\\d{6}_auto")
                                    + QRegularExpression::escape(AExtension) + QLatin1Char('$'),
                                QRegularExpression::CaseInsensitiveOption);
    QStringList matching;
    for (const QString& n : ANames)
        if (re.match(AbFileNameOf(n)).hasMatch())
            matching.append(n);
    // Puts the newest first. Date and time have a fixed width with leading zeros, so comparing
    // names is the same as comparing times.
    std::stable_sort(matching.begin(), matching.end(), [](const QString& A, const QString& B) {
        return AbFileNameOf(A).compare(AbFileNameOf(B), Qt::CaseInsensitive) > 0;
    });
    // With no more files than the count, mid returns an empty list and nothing is deleted.
    return matching.mid(AKeepCount);
}

TDbAutoBackupResult TDbAutoBackup::Run(const TDbConnectionParams& AParams, const TDbAutoBackupSettings& ASettings,
                                       const TDbMaintenanceProgress& AProgress)
{
    TDbAutoBackupResult r;
    // Validate writes its error straight into Message, so a rejected setting is reported like any
    // other failed backup.
    if (!ASettings.Validate(r.Message))
        return r;
    // Handled before the server questions, since a SQLite file has no server to ask.
    if (TDbFileBackup::IsSqliteProvider(AParams.Provider)) {
        AbRunSqlite(AParams, ASettings, AProgress, r);
        return r;
    }
    const bool network = TDbFileBackup::IsNetworkPath(ASettings.Directory);
    QString note;
    TDbServerInfo info;
    bool infoRead = false;
    // The server's computer matters only for a zip or a network folder. Otherwise the backup
    // starts without this extra query.
    if (ASettings.Zip || network) {
        AbProgress(AProgress, QStringLiteral("Sprawdzanie serwera..."));
        QString err;
        if (!TDbMaintenance::ReadServerInfo(AParams, info, err)) {
            r.Message = err;
            return r;
        }
        infoRead = true;
        if (TDbMaintenance::IsThisComputer(info.ComputerName)) {
            AbRunZip(AParams, ASettings, AProgress, r);
            return r;
        }
        // The note is about the missing zip only. A network folder without Zip is still tried by
        // the server, and an explanation is added only if that fails.
        if (ASettings.Zip)
            note = Format(QStringLiteral("Kopia w pliku ZIP wymaga SQL Server na tym komputerze (serwer działa na komputerze %s) - "
                                         "wykonano kopię .bak na serwerze."),
                          info.ComputerName);
    }
    AbRunServer(AParams, ASettings, AProgress, r);
    // The note goes before any clean-up warning already set by AbRunServer. If there is none,
    // trimming removes the blank left at the end.
    if (r.Success && !note.isEmpty())
        r.Warning = (note + QLatin1Char(' ') + r.Warning).trimmed();
    // The server's own error stays first, followed by the hint that the folder may be visible only
    // from this computer.
    if (!r.Success && network)
        r.Message = (r.Message + QLatin1Char(' ')
                     + NetworkFolderWarning(ASettings.Directory, infoRead ? info.ComputerName : QString()))
                        .trimmed();
    return r;
}
