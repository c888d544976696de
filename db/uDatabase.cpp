/*
 * Opens and closes the session's one connection, runs SQL on it and answers what each provider can
 * do. Connect and ConnectByString drop the current session first, fill the same FConnection
 * object, open it and add the Polish SQLite rules; on failure they return false and leave the
 * reason in FLastError. NewConnection does the same work on a separate object and throws instead.
 * OpenQuery, ExecSQL and GetValue create a query, bind its values by name and then run it.
 * Questions about providers are answered from a fixed table and from what is registered with
 * TDbConnection.
 */
#include "db/uDatabase.h"
#include "platform/rtl/OutsideFile.h"
#include "db/uDbParamCheck.h"
#include "db/uSqlServerBrowser.h"
#include "db/uSqlServerCompact.h"
#include "platform/data/PolishText.h"
#include "platform/rtl/Format.h"

#include "db/uAppDataDirectory.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Facts fixed per provider name, whether or not that provider can be opened; IsProviderAvailable
// answers the latter. SystemDatabase is what GetDatabaseList connects to while it asks for the
// names; an empty one means that no database is named.
struct TProviderFacts {
    const char* Name;
    bool File;
    bool Unicode;
    bool DatabaseList;
    const char* SystemDatabase;
};

const TProviderFacts kProviderFacts[] = {
    {"SQL Server", false, false, true, "master"},   {"SQL Server Compact", true, false, false, ""},
    {"SQLite", true, true, false, ""},              {"PostgreSQL", false, true, true, "postgres"},
    {"Redshift", false, false, true, "postgres"},   {"MySQL", false, true, true, ""},
    {"ASE", false, true, true, ""},                 {"Oracle", false, true, false, ""},
    {"InterBase", false, true, false, ""},          {"ODBC", false, true, false, ""},
    {"Advantage", false, true, false, ""},          {"DB2", false, true, false, ""},
    {"MongoDB", false, true, false, ""},            {"Access", true, true, false, ""},
    {"DBF", true, true, false, ""},                 {"Excel", true, true, false, ""},
};

// The whole trimmed name must match, case aside, so "sql server compact" does not land on the "SQL
// Server" row and the table's order does not matter. An unknown name gives nullptr, which callers
// have to test. The pointer leads into the static table and must not be freed.
const TProviderFacts* FactsOf(const QString& AProvider)
{
    const QString p = AProvider.trimmed();
    for (const TProviderFacts& f : kProviderFacts)
        if (p.compare(QLatin1String(f.Name), Qt::CaseInsensitive) == 0)
            return &f;
    return nullptr;
}

bool SameProvider(const QString& AProvider, const char* AName)
{
    return AProvider.trimmed().compare(QLatin1String(AName), Qt::CaseInsensitive) == 0;
}

QString ProviderUnavailableMessage(const QString& AProvider)
{
    return Format(QStringLiteral("Provider \"%s\" nie jest dostępny. Sprawdź instalację sterowników bazy danych i uDatabase."), AProvider);
}

// Lines may end in CR LF, LF or CR. Blank ones are dropped and the rest trimmed, so callers can
// compare names and values without caring about stray spaces.
QStringList OptionLines(const QString& AText)
{
    QStringList r;
    for (const QString& line : AText.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")), Qt::SkipEmptyParts))
        if (!line.trimmed().isEmpty())
            r.append(line.trimmed());
    return r;
}

// Takes what stands before the first "=": "LockingMode = a=b" gives "LockingMode". A line without
// "=" is a name as a whole.
QString OptionName(const QString& ALine)
{
    const qsizetype eq = ALine.indexOf(u'=');
    return (eq < 0 ? ALine : ALine.left(eq)).trimmed();
}

// Names are compared whole, prefix included: asking for "UseUnicode" does not find
// "SQLite.UseUnicode", so callers ask for both spellings.
bool HasOption(const QStringList& ALines, const QString& AName)
{
    for (const QString& l : ALines)
        if (OptionName(l).compare(AName, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// The connection's Polish set is registered by the SQLite provider itself on every open; these calls
// register the same rule again for code that opened a connection some other way.
void RegisterSQLiteExtensions(TDbConnection& AConnection)
{
    if (AConnection.IsSQLite()) {
        TdmDatabase::RegisterSQLitePolishCollations(AConnection);
        TdmDatabase::RegisterSQLitePolishFunctions(AConnection);
    }
}

} // namespace

// FConnection is made once here and later only closed and reopened, so a reference taken from
// UniConnection stays valid as long as this object lives.
TdmDatabase::TdmDatabase() : FConnection(std::make_unique<TDbConnection>())
{
    InstallParamCheckFromEnvironment();
}

// Disconnect rolls back an open transaction, so work not committed by now is lost.
TdmDatabase::~TdmDatabase()
{
    Disconnect();
}

void TdmDatabase::GetProviderNames(QStringList& AList)
{
    AList = TDbConnection::ProviderNames();
}

void TdmDatabase::GetProgramProviderNames(QStringList& AList)
{
    AList = {QStringLiteral("SQL Server Compact"), QStringLiteral("SQL Server"), QStringLiteral("SQLite")};
}

// Compact is listed even where nothing is registered for it, so a name from this list still needs
// IsProviderAvailable before use.
void TdmDatabase::GetAllProviderNames(QStringList& AList)
{
    GetProviderNames(AList);
    if (!AList.contains(QStringLiteral("SQL Server Compact"), Qt::CaseInsensitive))
        AList.append(QStringLiteral("SQL Server Compact"));
}

bool TdmDatabase::IsProviderAvailable(const QString& AProvider)
{
    // Compact has no provider of its own: it is reached through "SQL Server" with a different
    // option, so both that provider and the Compact engine must be present.
    if (IsSqlCompactProvider(AProvider))
        return TDbConnection::IsProviderRegistered(QStringLiteral("SQL Server")) && IsSqlServerCompactAvailable();
    return TDbConnection::IsProviderRegistered(AProvider);
}

bool TdmDatabase::IsFileProvider(const QString& AProvider)
{
    const TProviderFacts* f = FactsOf(AProvider);
    return f && f->File;
}

bool TdmDatabase::IsSqlCompactProvider(const QString& AProvider)
{
    return SameProvider(AProvider, "SQL Server Compact");
}

QString TdmDatabase::UniProviderName(const QString& AProvider)
{
    return IsSqlCompactProvider(AProvider) ? QStringLiteral("SQL Server") : AProvider;
}

bool TdmDatabase::SupportsWindowsAuthentication(const QString& AProvider)
{
    return SameProvider(AProvider, "SQL Server");
}

bool TdmDatabase::SupportsUnicodeOption(const QString& AProvider)
{
    const TProviderFacts* f = FactsOf(AProvider);
    return f && f->Unicode;
}

bool TdmDatabase::SupportsServerList(const QString& AProvider)
{
    // Of the providers linked here only SQL Server has a way to find servers (the program's discovery).
    return IsProviderAvailable(AProvider) && !IsFileProvider(AProvider) && SameProvider(AProvider, "SQL Server");
}

// AList is filled only on success; a false result leaves it empty and puts the message in AError.
bool TdmDatabase::GetServerList(const QString& AProvider, QStringList& AList, QString& AError)
{
    AError.clear();
    AList.clear();
    if (!IsProviderAvailable(AProvider)) {
        AError = Format(QStringLiteral("Provider \"%s\" nie jest dostępny."), AProvider);
        return false;
    }
    if (!SupportsServerList(AProvider)) {
        AError = Format(QStringLiteral("Typ bazy \"%s\" nie obsługuje wyszukiwania serwerów."), AProvider);
        return false;
    }
    try {
        QStringList found;
        DiscoverSqlServers(found, 2000);
        QStringList sorted;
        // The first spelling found wins: "SRV1" followed by "srv1" leaves the single entry "SRV1".
        for (const QString& s : found)
            if (!sorted.contains(s, Qt::CaseInsensitive))
                sorted.append(s);
        sorted.sort(Qt::CaseInsensitive);
        AList = sorted;
        return true;
    } catch (const Exception& e) {
        // The case is recognised by the number in the message text alone, so the exception's text
        // must contain 6118 for the specific advice to appear.
        if (e.Message().contains(QLatin1String("6118")))
            AError = QStringLiteral("Nie można wyszukać serwerów: w sieci nie działa usługa przeglądania komputerów Windows (błąd 6118). "
                                    "Wpisz nazwę lub adres serwera ręcznie.");
        else
            AError = QStringLiteral("Wyszukiwanie serwerów nie powiodło się: ") + e.Message();
        return false;
    }
}

bool TdmDatabase::SupportsDatabaseList(const QString& AProvider)
{
    const TProviderFacts* f = FactsOf(AProvider);
    return f && f->DatabaseList && !SameProvider(AProvider, "SQL Server Compact") && IsProviderAvailable(AProvider);
}

// Asks over a connection of its own, so the session and its transaction are not touched. The login
// and options of AParams are used as they are; only the database is replaced.
bool TdmDatabase::GetDatabaseList(const TDbConnectionParams& AParams, QStringList& AList, QString& AError)
{
    AError.clear();
    AList.clear();
    if (!SupportsDatabaseList(AParams.Provider)) {
        AError = Format(QStringLiteral("Dla typu bazy \"%s\" nie można pobrać listy baz danych."), AParams.Provider);
        return false;
    }
    if (AParams.Server.trimmed().isEmpty()) {
        AError = QStringLiteral("Podaj serwer, aby pobrać listę baz danych.");
        return false;
    }
    try {
        TDbConnection c;
        // Works on a copy because the database in AParams may not be chosen yet. For SQL Server
        // the names are read while connected to "master", for PostgreSQL to "postgres".
        TDbConnectionParams p = AParams;
        const TProviderFacts* f = FactsOf(AParams.Provider);
        p.Database = f ? QString::fromLatin1(f->SystemDatabase) : QString();
        ApplyConnectionParams(c, p);
        c.Open();
        QStringList names;
        for (const QString& n : c.GetDatabaseNames())
            if (!names.contains(n, Qt::CaseInsensitive))
                names.append(n);
        names.sort(Qt::CaseInsensitive);
        AList = names;
        return true;
    } catch (const Exception& e) {
        AError = QStringLiteral("Nie można pobrać listy baz danych: ") + e.Message();
        return false;
    }
}

// Lines already given win: a default is added only when the option is absent both with and without
// its prefix. For SQLite with "LockingMode=lmExclusive" the result is that line followed by
// "SQLite.UseUnicode=True", with no second locking line.
QString TdmDatabase::BuildSpecificOptions(const TDbConnectionParams& AParams)
{
    QStringList lines = OptionLines(AParams.SpecificOptions);
    const QString provider = AParams.Provider.trimmed();
    if (SupportsUnicodeOption(provider) && !HasOption(lines, provider + QStringLiteral(".UseUnicode"))
        && !HasOption(lines, QStringLiteral("UseUnicode")))
        lines.append(provider + QStringLiteral(".UseUnicode=True"));
    if (SameProvider(provider, "SQLite") && !HasOption(lines, QStringLiteral("SQLite.LockingMode"))
        && !HasOption(lines, QStringLiteral("LockingMode")))
        lines.append(QStringLiteral("SQLite.LockingMode=lmNormal"));
    if (AParams.WindowsAuthentication && SupportsWindowsAuthentication(provider)
        && !HasOption(lines, QStringLiteral("SQL Server.Authentication")) && !HasOption(lines, QStringLiteral("Authentication")))
        lines.append(QStringLiteral("SQL Server.Authentication=auWindows"));
    // Compact runs under the SQL Server provider, so its options carry that provider's prefix.
    if (IsSqlCompactProvider(provider)) {
        if (!HasOption(lines, QStringLiteral("SQL Server.Provider")) && !HasOption(lines, QStringLiteral("Provider")))
            lines.append(QStringLiteral("SQL Server.Provider=prCompact"));
        // A request to create the file is taken out with or without the "SQL Server." prefix and
        // whatever its value, so it does not reach the Compact connection.
        lines.removeIf([](const QString& l) {
            const QString n = OptionName(l);
            return n.compare(QLatin1String("SQL Server.ForceCreateDatabase"), Qt::CaseInsensitive) == 0
                || n.compare(QLatin1String("ForceCreateDatabase"), Qt::CaseInsensitive) == 0;
        });
    }
    return lines.join(QStringLiteral("\r\n"));
}

QString TdmDatabase::RemovePolishAccents(const QString& AText)
{
    return PolishRemoveAccents(AText);
}

int TdmDatabase::ComparePolish(const QString& AText1, const QString& AText2, bool AIgnoreCase, bool AIgnoreAccents)
{
    return PolishCompare(AText1, AText2, AIgnoreCase, AIgnoreAccents);
}

// Three rules from strict to loose: POLISH tells case and accents apart, POLISH_CI ignores case,
// POLISH_CI_AI ignores both. SQLite keeps an index in the order of its collation and stores just
// the collation's name, so changing the comparison leaves existing indexes wrongly sorted, and
// renaming one makes statements that use the old name fail.
void TdmDatabase::RegisterSQLitePolishCollations(TDbConnection& AConnection)
{
    AConnection.RegisterCollation(QStringLiteral("POLISH"), [](QStringView A, QStringView B) { return PolishCompare(A, B, false, false); });
    AConnection.RegisterCollation(QStringLiteral("POLISH_CI"), [](QStringView A, QStringView B) { return PolishCompare(A, B, true, false); });
    AConnection.RegisterCollation(QStringLiteral("POLISH_CI_AI"), [](QStringView A, QStringView B) { return PolishCompare(A, B, true, true); });
}

// An SQL NULL stays NULL instead of turning into an empty text. Other values are converted to text
// before the Polish function sees them, numbers included.
void TdmDatabase::RegisterSQLitePolishFunctions(TDbConnection& AConnection)
{
    auto textFunction = [](QString (*AFn)(QStringView)) {
        // The function pointer is captured by value, so the wrapper can be called long after this
        // method has returned.
        return [AFn](const QVariant& AValue) -> QVariant {
            if (!AValue.isValid() || AValue.isNull())
                return {};
            return AFn(AValue.toString());
        };
    };
    AConnection.RegisterFunction(QStringLiteral("PL_UPPER"), textFunction(PolishUpper));
    AConnection.RegisterFunction(QStringLiteral("PL_LOWER"), textFunction(PolishLower));
    AConnection.RegisterFunction(QStringLiteral("PL_UNACCENT"), textFunction(PolishRemoveAccents));
}

// Only fills the connection in; the caller opens it. Each property is set even when its value is
// empty, because Connect reuses one object and a server or password from the previous session
// would otherwise stay in it.
void TdmDatabase::ApplyConnectionParams(TDbConnection& AConnection, const TDbConnectionParams& AParams)
{
    AConnection.SetProviderName(UniProviderName(AParams.Provider.trimmed()));
    AConnection.SetServer(AParams.Server);
    AConnection.SetPort(AParams.Port);
    AConnection.SetDatabase(AParams.Database);
    AConnection.SetUserName(AParams.WindowsAuthentication ? QString() : AParams.UserName);
    AConnection.SetPassword(AParams.WindowsAuthentication ? QString() : AParams.Password);
    // BuildSpecificOptions gets AParams with the original provider name, since the name set above
    // no longer tells Compact from SQL Server. Its joined text is split into lines again for the
    // connection.
    AConnection.SetSpecificOptions(OptionLines(BuildSpecificOptions(AParams)));
}

// Uses no member of the class, which is what lets a worker thread call it. Compact is refused
// before the availability check so that the message gives the real reason. If opening or
// registering throws, the unique_ptr frees the connection on the way out.
std::unique_ptr<TDbConnection> TdmDatabase::NewConnection(const TDbConnectionParams& AParams)
{
    if (IsSqlCompactProvider(AParams.Provider))
        throw EDatabaseError(QStringLiteral("Osobne połączenie w tle nie obsługuje bazy SQL Server Compact."));
    if (!IsProviderAvailable(AParams.Provider))
        throw EDatabaseError(ProviderUnavailableMessage(AParams.Provider));
    const QString missing = MissingDatabaseFileMessage(AParams);
    if (!missing.isEmpty())
        throw EDatabaseError(missing);
    auto c = std::make_unique<TDbConnection>();
    ApplyConnectionParams(*c, AParams);
    c->Open();
    RegisterSQLiteExtensions(*c);
    return c;
}

// An int holds all values of the small types, up to 65535 for an unsigned short. An unsigned int
// can go beyond it: 4294967295 does not fit 32 signed bits, but keeps its value in 64.
QVariant TdmDatabase::NormalizeParamValue(const QVariant& AValue)
{
    switch (AValue.typeId()) {
    case QMetaType::Short:
    case QMetaType::SChar:
    case QMetaType::Char:
    case QMetaType::UChar:
    case QMetaType::UShort: return QVariant(AValue.toInt());
    case QMetaType::UInt: return QVariant(static_cast<qint64>(AValue.toUInt()));
    default: return AValue;
    }
}

// Only the value "True" counts, case and spaces aside: "SQLite.ForceCreateDatabase = true" asks
// for the file, "ForceCreateDatabase=1" and the bare name do not. A line with another value does
// not end the search, so a later True still decides.
bool TdmDatabase::AsksToCreateDatabase(const TDbConnectionParams& AParams)
{
    for (const QString& line : OptionLines(AParams.SpecificOptions)) {
        const QString name = OptionName(line);
        if (name.compare(QLatin1String("ForceCreateDatabase"), Qt::CaseInsensitive) != 0
            && !name.endsWith(QLatin1String(".ForceCreateDatabase"), Qt::CaseInsensitive))
            continue;
        const qsizetype eq = line.indexOf(u'=');
        if (eq >= 0 && line.mid(eq + 1).trimmed().compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// An empty result means no objection. That covers other providers, a blank path and ":memory:",
// where there is no SQLite file to look for. A directory passes as well and is left to Open.
QString TdmDatabase::MissingDatabaseFileMessage(const TDbConnectionParams& AParams)
{
    const QString path = AParams.Database.trimmed();
    if (!SameProvider(AParams.Provider, "SQLite") || path.isEmpty() || path == QLatin1String(":memory:")
        || AsksToCreateDatabase(AParams))
        return QString();
    const QFileInfo info(path);
    if (!info.exists())
        return Format(QStringLiteral("Nie znaleziono pliku bazy danych %s."), path);
    // SQLite takes an empty file for a new database: the program would fill it and add the first administrator.
    if (info.isFile() && info.size() == 0)
        return Format(QStringLiteral("Plik bazy danych %s jest pusty - nie zawiera danych programu."), path);
    return QString();
}

bool TdmDatabase::CreateSQLiteDatabase(const QString& AFileName, QString& AError)
{
    AError.clear();
    const QString path = AFileName.trimmed();
    if (path.isEmpty()) {
        AError = QStringLiteral("Podaj plik bazy danych SQLite.");
        return false;
    }
    const QFileInfo info(path);
    // Only a regular file of zero bytes may be taken over; a directory or a file with even one
    // byte in it is refused.
    if (info.exists() && !(info.isFile() && info.size() == 0)) {
        AError = Format(QStringLiteral("Plik bazy danych %s już istnieje."), path);
        return false;
    }
    if (!ForcePrivateDirectories(info.absolutePath())) {
        AError = Format(QStringLiteral("Nie można utworzyć katalogu \"%s\"."), info.absolutePath());
        return false;
    }
    // The file is made here, private to the user; SQLite gives its -wal and -shm files the same mode.
    const QByteArray native = QFile::encodeName(path);
    // O_EXCL is absent because an empty file may already be there, and O_TRUNC because a file that
    // gained content since the check must not be cut. O_NOFOLLOW makes the call fail if the last
    // part of the path is a symbolic link, and O_CLOEXEC keeps the descriptor out of programs
    // started by exec.
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    // The mode passed to open applies only to a file it creates, and the umask can reduce it. The
    // fchmod sets exactly 0600, also on an empty file that existed before.
    if (fd < 0 || ::fchmod(fd, 0600) != 0) {
        // The message is built before the descriptor is closed, since close could overwrite errno.
        AError = Format(QStringLiteral("Nie można utworzyć pliku bazy danych %s: %s"), path,
                        SystemErrorText(errno));
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    ::close(fd);
    // Our descriptor has to be closed by now: under POSIX, closing any descriptor of a file drops
    // the process's locks on it, SQLite's included. If the open fails, the file stays behind;
    // while it is still empty, the next call accepts it.
    try {
        // Opening it writes the header (WAL journal), so the file is a database and no longer empty.
        TDbConnection c;
        c.SetProviderName(QStringLiteral("SQLite"));
        c.SetDatabase(path);
        c.SetSpecificOptions({QStringLiteral("SQLite.ForceCreateDatabase=True")});
        c.Open();
        c.Close();
    } catch (const Exception& e) {
        AError = Format(QStringLiteral("Nie można utworzyć bazy danych %s: %s"), path, e.Message());
        return false;
    }
    return true;
}

// The old session ends before any check is made, so a false result leaves the object disconnected
// even if it was connected before the call.
bool TdmDatabase::Connect(const TDbConnectionParams& AParams)
{
    FLastError.clear();
    Disconnect();
    if (!IsProviderAvailable(AParams.Provider)) {
        FLastError = ProviderUnavailableMessage(AParams.Provider);
        return false;
    }
    if (IsSqlCompactProvider(AParams.Provider)) {
        // Only reached where Compact is available, which it never is here; kept for the order of checks.
        if (AParams.Database.trimmed().isEmpty()) {
            FLastError = QStringLiteral("Podaj plik bazy danych SQL Server Compact (.sdf).");
            return false;
        }
        QString message;
        if (!EnableSqlServerCompact(message)) {
            FLastError = message;
            return false;
        }
    }
    const QString missing = MissingDatabaseFileMessage(AParams);
    if (!missing.isEmpty()) {
        FLastError = missing;
        return false;
    }
    try {
        ApplyConnectionParams(*FConnection, AParams);
        // A new SQLite file is created only when the options ask for it.
        FConnection->Open();
        RegisterSQLiteExtensions(*FConnection);
        return true;
    } catch (const Exception& e) {
        // Open may have succeeded and the registration failed. Without this Close, IsConnected
        // would then report true after a failed Connect.
        FConnection->Close();
        FLastError = e.Message();
        return false;
    }
}

// Keys ignore case, a repeated key takes its last value, and a part without "=" is skipped.
// "Provider Name=SQLite;Data Source=a.db;Port=x" opens a.db with port 0, as text that is no number
// converts to 0, and with the added option "SQLite.UseUnicode=True".
bool TdmDatabase::ConnectByString(const QString& AConnectString)
{
    FLastError.clear();
    Disconnect();
    QString provider, server, database, user, password;
    int port = 0;
    // Keys that none of the tests below recognise are collected here as provider options under the
    // name they were written with; "Login Prompt" is dropped.
    QStringList options;
    for (const QString& part : AConnectString.split(u';', Qt::SkipEmptyParts)) {
        // Only the first "=" separates, so "Password=a=b" keeps the value "a=b".
        const qsizetype eq = part.indexOf(u'=');
        if (eq < 0)
            continue;
        const QString key = part.left(eq).trimmed();
        QString value = part.mid(eq + 1).trimmed();
        // One pair of equal quotes is taken off, so 'abc' becomes abc. The size test stops a lone
        // quote from counting as both ends, which would leave an empty value.
        if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front())
            value = value.mid(1, value.size() - 2);
        const auto is = [&](const char* AName) { return key.compare(QLatin1String(AName), Qt::CaseInsensitive) == 0; };
        if (is("Provider Name") || is("ProviderName"))
            provider = value;
        else if (is("Data Source") || is("Server"))
            server = value;
        else if (is("Database") || is("Initial Catalog"))
            database = value;
        else if (is("User ID") || is("Username") || is("User Name"))
            user = value;
        else if (is("Password"))
            password = value;
        else if (is("Port"))
            port = value.toInt();
        else if (!is("Login Prompt"))
            options.append(key + u'=' + value);
    }
    if (SupportsUnicodeOption(provider) && !AConnectString.contains(QLatin1String("UseUnicode"), Qt::CaseInsensitive))
        options.append(provider + QStringLiteral(".UseUnicode=True"));
    try {
        FConnection->SetProviderName(provider);
        FConnection->SetServer(server);
        FConnection->SetPort(port);
        // An SQLite string may name its file as "Data Source" or "Server"; that text is used when
        // no database is given. With both present, the database wins.
        FConnection->SetDatabase(SameProvider(provider, "SQLite") && database.isEmpty() ? server : database);
        FConnection->SetUserName(user);
        FConnection->SetPassword(password);
        FConnection->SetSpecificOptions(options);
        FConnection->Open();
        RegisterSQLiteExtensions(*FConnection);
        return true;
    } catch (const Exception& e) {
        FConnection->Close();
        FLastError = e.Message();
        return false;
    }
}

// Does nothing when already closed, so Connect and the destructor can call it without asking. A
// rollback that fails must not prevent the Close. The FConnection object itself remains for the
// next Connect.
void TdmDatabase::Disconnect()
{
    if (!FConnection->Connected())
        return;
    try {
        if (FConnection->InTransaction())
            FConnection->Rollback();
    } catch (const Exception&) {
        // closing ends the transaction anyway
    }
    FConnection->Close();
}

// Without an open transaction this does nothing, so a caller can finish its work without knowing
// whether one was started; Rollback keeps the same rule.
void TdmDatabase::Commit()
{
    if (FConnection->InTransaction())
        FConnection->Commit();
}

void TdmDatabase::Rollback()
{
    if (FConnection->InTransaction())
        FConnection->Rollback();
}

// The query is built on the session's connection, so it takes part in the transaction open there.
// The caller owns it and binds its values before running it.
std::unique_ptr<TDbQuery> TdmDatabase::NewQuery(const QString& ASQL)
{
    return std::make_unique<TDbQuery>(*FConnection, ASQL);
}

// Names and values pair up by position, and the counts are compared first so that a mismatch binds
// nothing. A name the statement lacks is passed over, which lets one set of values serve several
// statements; a parameter not listed in ANames is left as it was.
void TdmDatabase::BindParams(TDbQuery& AQuery, const QStringList& ANames, const QVariantList& AValues)
{
    if (ANames.size() != AValues.size())
        throw Exception(QStringLiteral("Liczba nazw parametrów różni się od liczby wartości."));
    for (qsizetype i = 0; i < ANames.size(); ++i)
        if (TDbParam* p = AQuery.FindParam(ANames[i]))
            p->SetValue(NormalizeParamValue(AValues[i]));
}

// Values are bound before Open because opening runs the statement with what is set by then. If
// either step throws, the unique_ptr frees the query.
std::unique_ptr<TDbQuery> TdmDatabase::OpenQuery(const QString& ASQL, const QStringList& ANames, const QVariantList& AValues)
{
    auto q = NewQuery(ASQL);
    BindParams(*q, ANames, AValues);
    q->Open();
    return q;
}

// Does not commit: inside a transaction the change lasts only once Commit is called.
qint64 TdmDatabase::ExecSQL(const QString& ASQL, const QStringList& ANames, const QVariantList& AValues)
{
    auto q = NewQuery(ASQL);
    BindParams(*q, ANames, AValues);
    q->ExecSQL();
    return q->RowsAffected();
}

// A missing row, a result without columns and a NULL in the first field all give the same invalid
// variant, so the caller cannot tell them apart. Eof is tested first because without a row there
// is no field to read.
QVariant TdmDatabase::GetValue(const QString& ASQL, const QStringList& ANames, const QVariantList& AValues)
{
    auto q = OpenQuery(ASQL, ANames, AValues);
    if (q->Eof() || q->FieldCount() == 0 || q->Fields(0).IsNull())
        return {};
    return q->Fields(0).Value();
}
