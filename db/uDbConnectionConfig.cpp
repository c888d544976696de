/*
 * Keeps a list of named database connections and the name of the default one, and moves both
 * between memory, INI text and an encrypted file. Loading takes the file's bytes through
 * decryption, or plain decoding, to DccParseIni, whose sections LoadFromIniText turns into
 * entries; saving goes back through ToIniText, encryption and DccWriteReplace. Connection names
 * are matched without regard to case, and IndexOf is the lookup that the editing and finding
 * methods share. The text format has no escaping, so characters that would break it are refused
 * when a connection is added.
 */
#include "db/uDbConnectionConfig.h"
#include "platform/rtl/LibraryText.h"
#include "platform/rtl/OutsideFile.h"
#include "db/uAppDataDirectory.h"
#include "db/uFileEncryption.h"
#include "platform/crypto/Crypto.h"
#include "platform/rtl/Format.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringConverter>
#include <QStringDecoder>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kDccSuffix = QStringLiteral("_Polaczenia.dat");
const QString kDccSectionPrefix = QStringLiteral("Connection:");
const QString kDccOptionPrefix = QStringLiteral("Option.");

// A key may occur more than once in Keys; DccValue then returns the first, while the option loop
// in LoadFromIniText goes through them all.
struct TDccIniSection {
    QString Name;
    QList<QPair<QString, QString>> Keys; // in file order
};

bool DccSame(const QString& A, const QString& B)
{
    return A.compare(B, Qt::CaseInsensitive) == 0;
}

// Reads the text in one pass and keeps only the first section of a given name; the keys of a
// repeated one are dropped, not merged. "[A]", "x=1", "[a]", "x=2" gives one section A with x = 1.
QList<TDccIniSection> DccParseIni(const QString& AText)
{
    QList<TDccIniSection> sections;
    QStringList seen;
    bool skipping = true; // keys before the first section belong to none
    const QStringList lines = AText.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(u';'))
            continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            const QString name = line.mid(1, line.size() - 2).trimmed();
            skipping = false;
            for (const QString& s : std::as_const(seen))
                if (DccSame(s, name))
                    skipping = true;
            if (!skipping) {
                seen << name;
                sections.append({name, {}});
            }
            continue;
        }
        // Past this check a section has been appended, so sections.last() has an element to
        // return.
        if (skipping)
            continue;
        // Only the first equals sign splits the line: "Password=a=b" gives the key "Password" and
        // the value "a=b". A line without one becomes a key with an empty value.
        const int eq = line.indexOf(u'=');
        if (eq < 0)
            sections.last().Keys.append({line, QString()});
        else
            sections.last().Keys.append({line.left(eq).trimmed(), line.mid(eq + 1).trimmed()});
    }
    return sections;
}

// Leaves AValue untouched when the key is missing, and the result tells a missing key from one
// that is present but empty.
bool DccValue(const TDccIniSection& S, const QString& AKey, QString& AValue)
{
    for (const auto& k : S.Keys)
        if (DccSame(k.first, AKey)) {
            AValue = k.second;
            return true;
        }
    return false;
}

QString DccString(const TDccIniSection& S, const QString& AKey)
{
    QString v;
    DccValue(S, AKey, v);
    return v;
}

bool DccHasLineBreak(const QString& AValue)
{
    return AValue.contains(u'\r') || AValue.contains(u'\n');
}

// Text with CR or LF would open a new key or section in the file: refused.
void DccCheckLineBreaks(const TDbConnectionParams& P)
{
    // The name is checked first because the message for the other fields quotes it.
    if (DccHasLineBreak(P.Name))
        throw EDbConnectionConfig(QStringLiteral("Nazwa połączenia nie może zawierać znaków końca wiersza."));
    // SpecificOptions is not in this table: it holds several lines by design, and ToIniText writes
    // each of them as a key of its own.
    const QPair<const QString*, const char*> fields[] = {
        {&P.Provider, "Dostawca"}, {&P.Server, "Serwer"}, {&P.Database, "Baza danych"},
        {&P.UserName, "Użytkownik"}, {&P.Password, "Hasło"}};
    for (const auto& f : fields)
        if (DccHasLineBreak(*f.first))
            throw EDbConnectionConfig(Format(QStringLiteral("Pole „%s” połączenia „%s” nie może zawierać znaków końca wiersza."),
                                             QString::fromUtf8(f.second), P.Name));
}

QStringList DccOptionLines(const QString& AOptions)
{
    return AOptions.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")), Qt::SkipEmptyParts);
}

// The option that lets a connection create its database serves only the first start: it is neither kept
// nor read back, so a database that went missing later is reported instead of silently made anew.
bool DccIsForceCreate(const QString& AOptionName)
{
    // The second test catches names qualified by a prefix: "Abc.ForceCreateDatabase" matches,
    // "ForceCreateDatabase2" does not.
    const QString name = AOptionName.trimmed();
    return name.compare(QLatin1String("ForceCreateDatabase"), Qt::CaseInsensitive) == 0
        || name.endsWith(QLatin1String(".ForceCreateDatabase"), Qt::CaseInsensitive);
}

QString DccSystemError(int AErrno)
{
    return SystemErrorText(AErrno);
}

// The error number comes in as an argument because the clean-up calls made before this one may
// change errno.
[[noreturn]] void DccWriteFailed(const QString& AFileName, int AErrno)
{
    throw EDbConnectionConfig(Format(QStringLiteral("Nie można zapisać pliku \"%s\": %s"), AFileName, DccSystemError(AErrno)));
}

// Writes AData to a temporary file of its own beside ATarget (a unique name, owner-only, so that two programs
// saving at once never remove each other's), flushes it to disk, and renames it over ATarget.
void DccWriteReplace(const QString& ATarget, const QByteArray& AData)
{
    const QByteArray target = QFile::encodeName(ATarget);
    // mkostemp replaces the six X characters in place, so tmp holds the real name afterwards. The
    // file is in the target's own folder because rename works only within one file system.
    QByteArray tmp = target + ".XXXXXX";
    const int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
    if (fd < 0)
        DccWriteFailed(ATarget, errno);
    const QString temp = QFile::decodeName(tmp);
    // For errors while fd is still open. It does not return, since DccWriteFailed throws, so the
    // code after a call to it runs only on success.
    auto fail = [&](int AErrno, const QString& AName) {
        ::close(fd);
        ::unlink(tmp.constData());
        DccWriteFailed(AName, AErrno);
    };
    // The mode is set before any data is written, and the rename carries it over to the target.
    if (::fchmod(fd, 0600) != 0)
        fail(errno, temp);
    qsizetype done = 0;
    // write may take fewer bytes than asked for: of 1000 bytes it may take 600, and the next turn
    // then sends 400 from offset 600. A call interrupted by a signal is repeated.
    while (done < AData.size()) {
        const ssize_t n = ::write(fd, AData.constData() + done, static_cast<size_t>(AData.size() - done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            fail(errno, temp);
        }
        done += n;
    }
    // The data must be on disk before the rename; otherwise a power cut could leave the target's
    // name on an incomplete file.
    if (::fsync(fd) != 0)
        fail(errno, temp);
    // The fail helper is not used from here on, because Linux releases the descriptor even when
    // close reports an error and a second close could hit a descriptor opened meanwhile by another
    // thread.
    if (::close(fd) != 0) {
        const int e = errno;
        ::unlink(tmp.constData());
        DccWriteFailed(temp, e);
    }
    // Replaces the target in one step: a program opening it sees either the whole old file or the
    // whole new one.
    if (::rename(tmp.constData(), target.constData()) != 0) {
        const int e = errno;
        ::unlink(tmp.constData());
        DccWriteFailed(ATarget, e);
    }
    // The rename itself reaches the disk only with the folder.
    const QByteArray folder = QFile::encodeName(QFileInfo(ATarget).absolutePath());
    // A folder that can't be opened is no error here, as the target already has its new content.
    const int dfd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
}

} // namespace

QString TDbConnectionConfig::FileNameOf(const QString& AExeFileName)
{
    return ExeBaseName(AExeFileName) + kDccSuffix;
}

QString TDbConnectionConfig::DefaultFileName(const QString& AExeFileName)
{
    return AppDataFilePath(FileNameOf(AExeFileName), AExeFileName);
}

QString TDbConnectionConfig::LocateFile(const QString& AFileName)
{
    const QFileInfo info(AFileName);
    const QString name = info.fileName();
    // The name must have at least one character before the suffix, because that part becomes the
    // program's name; a bare "_Polaczenia.dat" is returned unchanged.
    if (name.size() <= kDccSuffix.size() || !name.endsWith(kDccSuffix, Qt::CaseInsensitive))
        return AFileName;
    // The executable it belongs to; the ".exe" only carries the base name, which ExeBaseName takes the same
    // way for the Linux executable without extension.
    const QString exe = QDir(info.absolutePath()).filePath(name.left(name.size() - kDccSuffix.size()) + QStringLiteral(".exe"));
    const QString found = FindAppDataFile(name, exe);
    return found.isEmpty() ? AFileName : found;
}

void TDbConnectionConfig::Clear()
{
    FConnections.clear();
    FDefaultName.clear();
}

int TDbConnectionConfig::IndexOf(const QString& AName) const
{
    for (int i = 0; i < FConnections.size(); ++i)
        if (DccSame(FConnections[i].Name, AName))
            return i;
    return -1;
}

// On a miss AParams is reset to an empty record, so values from an earlier call do not linger in
// it.
bool TDbConnectionConfig::Find(const QString& AName, TDbConnectionParams& AParams) const
{
    const int i = IndexOf(AName);
    AParams = i >= 0 ? FConnections[i] : TDbConnectionParams();
    return i >= 0;
}

bool TDbConnectionConfig::GetDefault(TDbConnectionParams& AParams) const
{
    // The default is kept as a name and looked up each time, so deleting or adding entries can't
    // make it point to another connection, as an index would.
    return Find(FDefaultName, AParams);
}

// Square brackets are refused because the name is written inside a section header. An existing
// entry is replaced in its place, so the order of the list does not change.
void TDbConnectionConfig::AddOrUpdate(const TDbConnectionParams& AParams)
{
    if (AParams.Name.trimmed().isEmpty() || AParams.Name.contains(u'[') || AParams.Name.contains(u']'))
        throw EDbConnectionConfig(Format(
            QStringLiteral("Nieprawidłowa nazwa połączenia \"%s\". Nazwa nie może być pusta ani zawierać znaków [ ]."),
            AParams.Name));
    DccCheckLineBreaks(AParams);
    const int i = IndexOf(AParams.Name);
    if (i >= 0)
        FConnections[i] = AParams;
    else
        FConnections.append(AParams);
    if (FDefaultName.isEmpty())
        FDefaultName = AParams.Name;
}

void TDbConnectionConfig::Delete(const QString& AName)
{
    const int i = IndexOf(AName);
    if (i < 0)
        return;
    FConnections.removeAt(i);
    // When the default is deleted, the first remaining connection takes over; with an empty list
    // the default is empty too.
    if (DccSame(AName, FDefaultName))
        FDefaultName = FConnections.isEmpty() ? QString() : FConnections.first().Name;
}

void TDbConnectionConfig::GetNames(QStringList& AList) const
{
    AList.clear();
    for (const auto& c : FConnections)
        AList << c.Name;
}

TDbConnectionParams TDbConnectionConfig::Items(int AIndex) const
{
    if (AIndex < 0 || AIndex >= FConnections.size())
        throw EArgumentOutOfRange(Format(QStringLiteral("Indeks %d jest poza zakresem listy połączeń (liczba: %d)."),
                                         AIndex, Count()));
    return FConnections[AIndex];
}

void TDbConnectionConfig::SetDefaultName(const QString& AName)
{
    // An empty name is allowed and means no default. It does not outlast a save and a load, where
    // LoadFromIniText falls back to the first connection.
    if (AName.isEmpty()) {
        FDefaultName.clear();
        return;
    }
    const int i = IndexOf(AName);
    if (i < 0)
        throw EDbConnectionConfig(Format(QStringLiteral("Połączenie \"%s\" nie istnieje."), AName));
    // Takes the spelling from the list, not the caller's.
    FDefaultName = FConnections[i].Name;
}

QString TDbConnectionConfig::ToIniText() const
{
    const QString nl = QStringLiteral("\r\n");
    QString t;
    t += QStringLiteral("[General]") + nl + QStringLiteral("Default=") + FDefaultName + nl + nl;
    for (const auto& c : FConnections) {
        DccCheckLineBreaks(c);
        t += u'[' + kDccSectionPrefix + c.Name + u']' + nl;
        t += QStringLiteral("Provider=") + c.Provider + nl;
        t += QStringLiteral("Server=") + c.Server + nl;
        t += QStringLiteral("Port=") + QString::number(c.Port) + nl;
        t += QStringLiteral("Database=") + c.Database + nl;
        t += QStringLiteral("UserName=") + c.UserName + nl;
        t += QStringLiteral("Password=") + c.Password + nl;
        t += QStringLiteral("WindowsAuthentication=") + (c.WindowsAuthentication ? u'1' : u'0') + nl;
        for (const QString& line : DccOptionLines(c.SpecificOptions)) {
            const int eq = line.indexOf(u'=');
            // Lines without a name before the equals sign are left out, as is the option that
            // creates the database.
            if (eq < 0 || line.left(eq).trimmed().isEmpty() || DccIsForceCreate(line.left(eq)))
                continue;
            // The prefix keeps options apart from the fields above: an option "Server=x" becomes
            // "Option.Server=x" and does not clash with "Server".
            t += kDccOptionPrefix + line + nl;
        }
        t += nl;
    }
    return t;
}

// Goes over the sections twice, because ToIniText puts [General] first and the default named there
// can be resolved only when the connections are in the list.
void TDbConnectionConfig::LoadFromIniText(const QString& AText)
{
    Clear();
    const QList<TDccIniSection> sections = DccParseIni(AText);
    for (const auto& s : sections) {
        if (!s.Name.startsWith(kDccSectionPrefix, Qt::CaseInsensitive))
            continue;
        TDbConnectionParams p;
        p.Name = s.Name.mid(kDccSectionPrefix.size());
        p.Provider = DccString(s, QStringLiteral("Provider"));
        p.Server = DccString(s, QStringLiteral("Server"));
        p.Database = DccString(s, QStringLiteral("Database"));
        p.UserName = DccString(s, QStringLiteral("UserName"));
        p.Password = DccString(s, QStringLiteral("Password"));
        int port = 0;
        p.Port = TryStrToInt(DccString(s, QStringLiteral("Port")), port) ? port : 0;
        // Used when the file has no readable WindowsAuthentication value: SQL Server without a
        // user name is then taken to use it. A stored "0" still wins over this guess.
        const bool windowsDefault = DccSame(p.Provider, QStringLiteral("SQL Server")) && p.UserName.isEmpty();
        QString auth;
        int authValue = 0;
        p.WindowsAuthentication = DccValue(s, QStringLiteral("WindowsAuthentication"), auth) && TryStrToInt(auth, authValue)
                                      ? authValue != 0
                                      : windowsDefault;
        // Turns "Option.Timeout" with the value "30" back into the line "Timeout=30", so the text
        // has the form that ToIniText splits.
        for (const auto& k : s.Keys)
            if (k.first.startsWith(kDccOptionPrefix, Qt::CaseInsensitive) && !DccIsForceCreate(k.first.mid(kDccOptionPrefix.size())))
                p.SpecificOptions += k.first.mid(kDccOptionPrefix.size()) + u'=' + k.second + QStringLiteral("\r\n");
        if (IndexOf(p.Name) < 0)
            FConnections.append(p);
    }
    for (const auto& s : sections) {
        if (!DccSame(s.Name, QStringLiteral("General")))
            continue;
        const int i = IndexOf(DccString(s, QStringLiteral("Default")));
        if (i >= 0)
            FDefaultName = FConnections[i].Name;
        break;
    }
    // Covers a missing [General] section as well as a default that names no loaded connection.
    if (FDefaultName.isEmpty() && !FConnections.isEmpty())
        FDefaultName = FConnections.first().Name;
}

void TDbConnectionConfig::LoadFromFile(const QString& AFileName)
{
    // Cleared before the file is looked for, so a missing file does not leave the previous list in
    // place.
    Clear();
    QFile file(AFileName);
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly))
        throw EDbConnectionConfig(Format(QStringLiteral("Nie można odczytać pliku \"%s\": %s"), AFileName, DeviceErrorText(file)));
    QByteArray data = file.readAll();
    file.close();
    QString text;
    bool builtIn = false;
    if (TFileEncryption::IsEncrypted(data)) {
        QByteArray plain = TFileEncryption::DecryptAllowingBuiltInKey(data, builtIn);
        TWipeGuard wipe(plain);
        text = QString::fromUtf8(plain);
    } else {
        // A file that is not encrypted is read as plain INI text. A byte order mark decides its
        // encoding; without one it is read as UTF-8.
        const auto encoding = QStringConverter::encodingForData(data);
        QStringDecoder decoder(encoding.value_or(QStringConverter::Utf8));
        text = decoder.decode(data);
    }
    SecureWipe(data);
    LoadFromIniText(text);
    // Sealed by an earlier version under its built-in key: sealed under the installation key at once, since
    // that key opens nothing else any more.
    if (builtIn)
        SaveToFile(AFileName);
}

void TDbConnectionConfig::SaveToFile(const QString& AFileName) const
{
    const QFileInfo info(AFileName);
    const QString folder = info.path();
    // For a bare file name QFileInfo gives "." as the path, and then there is no folder to create.
    if (folder != QStringLiteral(".") && !ForcePrivateDirectories(folder))
        throw EDbConnectionConfig(Format(QStringLiteral("Nie można utworzyć katalogu \"%s\"."), folder));
    QByteArray plain = ToIniText().toUtf8();
    TWipeGuard wipe(plain);
    // Encryption is finished before the target is touched, so an error in it leaves the existing
    // file as it was.
    const QByteArray sealed = TFileEncryption::Encrypt(plain);
    DccWriteReplace(AFileName, sealed);
}
