/*
 * Turns connection options into a TLS choice, builds the ODBC connection string from it, and keeps
 * the FreeTDS configuration that certificate checks depend on. The options are reduced to a
 * TSqlServerTls; a checked FreeTDS server is then registered, and the section name that comes back
 * goes into the connection string in place of host and port. The configuration lives in one
 * process-wide object whose state is read and changed under its mutex. PrepareFreeTdsConfig
 * belongs before the first registration, because it also carries over the contents of an existing
 * FreeTDS file.
 */
#include "platform/data/OdbcConnectionString.h"
#include "platform/rtl/OutsideFile.h"
#include "platform/data/DbTypes.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The first matching line wins, so an earlier "Encrypt=..." hides a later "SQL
// Server.Encrypt=...". A name without "=", an empty value and a missing option all come back as an
// empty string.
QString OdbcOption(const QStringList& AOptions, const QString& AName)
{
    for (const QString& line : AOptions) {
        const qsizetype eq = line.indexOf(u'=');
        const QString name = (eq < 0 ? line : line.left(eq)).trimmed();
        if (name.compare(QStringLiteral("SQL Server.") + AName, Qt::CaseInsensitive) == 0
            || name.compare(AName, Qt::CaseInsensitive) == 0)
            return eq < 0 ? QString() : line.mid(eq + 1).trimmed();
    }
    return QString();
}

// An empty value is not false, so an absent Encrypt leaves encryption on.
bool OdbcIsFalse(const QString& AValue)
{
    return AValue.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0
        || AValue.compare(QLatin1String("No"), Qt::CaseInsensitive) == 0 || AValue == QLatin1String("0");
}

// Any other spelling counts as not true, so a mistyped TrustServerCertificate leaves the
// certificate check on.
bool OdbcIsTrue(const QString& AValue)
{
    return AValue.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0
        || AValue.compare(QLatin1String("Yes"), Qt::CaseInsensitive) == 0 || AValue == QLatin1String("1");
}

// The process's FreeTDS configuration: one section per distinct server description, rewritten whole.
struct TFreeTdsConfig {
    // Guards Folder, Sections and Text together, since they describe the same file.
    QMutex Lock;
    // Empty until the folder exists; the functions below use that to tell whether this process has
    // its own configuration.
    QString Folder;
    std::map<QString, QString> Sections; // text without the name -> name
    // The full contents of the file, to which the next section is appended.
    QString Text;

    // Runs at process exit for the static instance and removes the folder with the file in it.
    ~TFreeTdsConfig()
    {
        if (!Folder.isEmpty())
            QDir(Folder).removeRecursively();
    }
};

TFreeTdsConfig& OdbcFreeTds()
{
    // Built on first use; the language guarantees a single construction even when several threads
    // arrive at once.
    static TFreeTdsConfig config;
    return config;
}

[[noreturn]] void OdbcConfigFailed(const QString& APath, int AErrno)
{
    throw EDatabaseError(QStringLiteral("Nie można zapisać konfiguracji połączenia szyfrowanego „%1”: %2")
                             .arg(APath, SystemErrorText(AErrno)));
}

// Writes a temporary file beside the target and renames it over the target, so a driver opening
// the configuration sees either the old contents or the new, not half of them.
void OdbcWritePrivate(const QString& APath, const QByteArray& AData)
{
    const QByteArray target = QFile::encodeName(APath);
    QByteArray temp = target + ".XXXXXX";
    // mkostemp fills in the X's and creates the file with access for its owner only.
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        OdbcConfigFailed(APath, errno);
    const bool ok = ::write(fd, AData.constData(), static_cast<size_t>(AData.size())) == AData.size();
    // Kept now because close and unlink may overwrite errno.
    const int e = errno;
    ::close(fd);
    if (!ok || ::rename(temp.constData(), target.constData()) != 0) {
        const int renameError = ok ? errno : e;
        ::unlink(temp.constData());
        OdbcConfigFailed(APath, renameError);
    }
}

} // namespace

TSqlServerTls SqlServerTlsFromOptions(const QStringList& AOptions)
{
    TSqlServerTls tls;
    tls.Encrypt = !OdbcIsFalse(OdbcOption(AOptions, QStringLiteral("Encrypt")));
    // Without encryption there is no certificate to check, so Encrypt=False gives false here
    // whatever TrustServerCertificate says.
    tls.CheckCertificate = tls.Encrypt && !OdbcIsTrue(OdbcOption(AOptions, QStringLiteral("TrustServerCertificate")));
    tls.CaFile = OdbcOption(AOptions, QStringLiteral("CAFile"));
    return tls;
}

bool IsFreeTdsDriver(const QString& ADriver)
{
    // Matched as a substring, so a registered name such as FreeTDS and a library path ending in
    // libtdsodbc.so both qualify.
    return ADriver.contains(QLatin1String("FreeTDS"), Qt::CaseInsensitive)
        || ADriver.contains(QLatin1String("tdsodbc"), Qt::CaseInsensitive);
}

QString OdbcQuoteValue(const QString& AValue)
{
    QString v = AValue;
    // Only "}" can end a braced value, so it is the one character to double: p}w;1 becomes
    // {p}}w;1}.
    v.replace(QLatin1String("}"), QLatin1String("}}"));
    return u'{' + v + u'}';
}

QString BuildSqlServerOdbcConnectionString(const QString& ADriver, const QString& AServer, int APort,
                                           const QString& ADatabase, const QString& AUserName,
                                           const QString& APassword, const TSqlServerTls& ATls,
                                           const QString& AFreeTdsSection)
{
    QString server = AServer.trimmed();
    QString s = QStringLiteral("DRIVER=") + OdbcQuoteValue(ADriver);
    // The section already holds host and port, so neither is repeated in the string.
    if (!AFreeTdsSection.isEmpty()) {
        s += QStringLiteral(";SERVERNAME=") + OdbcQuoteValue(AFreeTdsSection);
    } else {
        s += QStringLiteral(";SERVER=") + OdbcQuoteValue(server);
        if (APort > 0)
            s += QStringLiteral(";PORT=") + QString::number(APort);
    }
    if (!ADatabase.trimmed().isEmpty())
        s += QStringLiteral(";DATABASE=") + OdbcQuoteValue(ADatabase.trimmed());
    s += QStringLiteral(";UID=") + OdbcQuoteValue(AUserName);
    s += QStringLiteral(";PWD=") + OdbcQuoteValue(APassword);
    if (IsFreeTdsDriver(ADriver)) {
        s += QStringLiteral(";TDS_Version=7.4;ClientCharset=UTF-8");
        // "request": the driver's own default, encrypted when the server asks for it.
        s += ATls.Encrypt ? QStringLiteral(";Encryption=require") : QStringLiteral(";Encryption=request");
    } else {
        s += ATls.Encrypt ? QStringLiteral(";Encrypt=yes") : QStringLiteral(";Encrypt=no");
        s += ATls.CheckCertificate ? QStringLiteral(";TrustServerCertificate=no") : QStringLiteral(";TrustServerCertificate=yes");
    }
    return s;
}

// Peels the name in steps. "tcp:db1\SQL,1433" with APort 0 loses the prefix, gives port 1433, then
// instance SQL and host db1.
QString FreeTdsServerSection(const QString& ASection, const QString& AServer, int APort, const TSqlServerTls& ATls)
{
    QString text = AServer.trimmed();
    if (text.startsWith(QLatin1String("tcp:"), Qt::CaseInsensitive))
        text = text.mid(4).trimmed();
    int port = APort;
    const qsizetype comma = text.indexOf(u',');
    if (comma >= 0) {
        bool ok = false;
        const int p = text.mid(comma + 1).trimmed().toInt(&ok);
        // An explicit APort wins over a port written in the name.
        if (ok && port <= 0)
            port = p;
        text = text.left(comma).trimmed();
    }
    QString instance;
    // Split only after the port is cut off; otherwise ",1433" would stay in the instance name.
    const qsizetype slash = text.indexOf(u'\\');
    if (slash >= 0) {
        instance = text.mid(slash + 1).trimmed();
        text = text.left(slash).trimmed();
    }
    // The file is read line by line, ";" and "#" open comments: such names cannot be written into it.
    static const QRegularExpression bad(QStringLiteral("[\\r\\n;#\\[\\]]"));
    for (const QString* value : std::initializer_list<const QString*>{&text, &instance, &ATls.CaFile})
        if (value->contains(bad))
            throw EDatabaseError(QStringLiteral("Nazwa „%1” nie może zawierać znaków ; # [ ] ani końca wiersza.").arg(*value));
    // Tested after the splitting, so "tcp:" or ",1433" alone is refused too.
    if (text.isEmpty())
        throw EDatabaseError(QStringLiteral("Podaj serwer SQL Server."));
    QString s = u'[' + ASection + QStringLiteral("]\n\thost = ") + text + u'\n';
    // A port already identifies the instance, so the instance name is written only when no port is
    // known.
    if (port > 0)
        s += QStringLiteral("\tport = ") + QString::number(port) + u'\n';
    else if (!instance.isEmpty())
        s += QStringLiteral("\tinstance = ") + instance + u'\n';
    s += QStringLiteral("\ttds version = 7.4\n\tencryption = require\n");
    s += QStringLiteral("\tca file = ") + (ATls.CaFile.isEmpty() ? QStringLiteral("system") : ATls.CaFile) + u'\n';
    s += QStringLiteral("\tcheck certificate hostname = yes\n");
    return s;
}

namespace {

// The private folder of the configuration; the caller holds the lock.
void OdbcCreateFreeTdsFolder(TFreeTdsConfig& AConfig)
{
    // mkdtemp replaces the X's in this buffer, which afterwards holds the real path.
    QByteArray pattern = QFile::encodeName(QDir::tempPath()) + "/ardeno-freetds-XXXXXX";
    if (!::mkdtemp(pattern.data()))
        OdbcConfigFailed(QDir::tempPath(), errno);
    AConfig.Folder = QFile::decodeName(pattern);
}

} // namespace

bool PrepareFreeTdsConfig()
{
    TFreeTdsConfig& config = OdbcFreeTds();
    QMutexLocker lock(&config.Lock);
    if (!config.Folder.isEmpty())
        return true;
    if (!qgetenv("FREETDSCONF").isEmpty())
        return false; // the user's own file; checked connections then say so
    OdbcCreateFreeTdsFolder(config);
    // The driver reads only this file from now on: the servers and defaults of the user's or the system's
    // file stay known to it.
    for (const QString& earlier : {QDir::homePath() + QStringLiteral("/.freetds.conf"), QStringLiteral("/etc/freetds/freetds.conf")}) {
        QFile f(earlier);
        if (f.open(QIODevice::ReadOnly)) {
            // At most 1 MiB is read. The newline keeps a section appended later off the last line
            // when the file lacks a final line end.
            config.Text = QString::fromUtf8(f.read(1024 * 1024)) + u'\n';
            // Only the first file that opens is taken, the user's before the system's.
            break;
        }
    }
    const QString path = config.Folder + QStringLiteral("/freetds.conf");
    OdbcWritePrivate(path, config.Text.toUtf8());
    ::setenv("FREETDSCONF", QFile::encodeName(path).constData(), 1);
    return true;
}

QString RegisterFreeTdsServer(const QString& AServer, int APort, const TSqlServerTls& ATls)
{
    TFreeTdsConfig& config = OdbcFreeTds();
    QMutexLocker lock(&config.Lock);
    // Built with an empty name so that the same server, port and TLS choice give the same key. It
    // also rejects unusable names before any state changes.
    const QString key = FreeTdsServerSection(QString(), AServer, APort, ATls);
    const auto found = config.Sections.find(key);
    if (found != config.Sections.end())
        return found->second;
    // No folder means that neither PrepareFreeTdsConfig nor an earlier registration created one.
    if (config.Folder.isEmpty()) {
        const QByteArray set = qgetenv("FREETDSCONF");
        if (!set.isEmpty())
            throw EDatabaseError(QStringLiteral("Nie można sprawdzić certyfikatu serwera SQL Server: zmienna FREETDSCONF "
                                                "wskazuje własny plik konfiguracji sterownika (%1). Usuń ją albo dodaj do "
                                                "opcji połączenia SQL Server.TrustServerCertificate=True.")
                                     .arg(QString::fromLocal8Bit(set)));
        OdbcCreateFreeTdsFolder(config);
    }
    // Sections are not removed while the process runs, so the count gives a fresh number: with two
    // registered, the next is ardeno-3.
    const QString name = QStringLiteral("ardeno-%1").arg(config.Sections.size() + 1);
    const QString text = config.Text + FreeTdsServerSection(name, AServer, APort, ATls) + u'\n';
    const QString path = config.Folder + QStringLiteral("/freetds.conf");
    // Written before the members change: if this throws, Text and Sections still describe the
    // previous contents and the registration can be repeated.
    OdbcWritePrivate(path, text.toUtf8());
    config.Text = text;
    config.Sections.emplace(key, name);
    // Read by the driver on every connection. The program sets it at start (PrepareFreeTdsConfig), before any
    // thread runs, since setenv races with every getenv of other threads; only a caller that did not prepare
    // it (a test) gets it set here.
    if (qgetenv("FREETDSCONF").isEmpty())
        ::setenv("FREETDSCONF", QFile::encodeName(path).constData(), 1);
    return name;
}

QString FreeTdsConfigFile()
{
    TFreeTdsConfig& config = OdbcFreeTds();
    QMutexLocker lock(&config.Lock);
    return config.Folder.isEmpty() ? QString() : config.Folder + QStringLiteral("/freetds.conf");
}
