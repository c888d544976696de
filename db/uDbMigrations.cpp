/*
 * Brings a database's structure up to date by numbered steps per module and records each applied
 * step in the table wersja_bazy. TDbMigrator collects the steps; Run sorts them, skips those
 * recorded, and hands the rest one by one to Apply, which runs a step and its record in one
 * transaction. Steps build their SQL with the type functions here, which choose the text by
 * database engine. A registry under a mutex remembers, per connection, the tables seen and the
 * modules found up to date; it is emptied when the connection opens or closes and around each
 * step. Run needs an open connection with no transaction in progress.
 */
#include "db/uDbMigrations.h"
#include "db/uDbParams.h"
#include "db/uLogger.h"
#include "db/uSqlServerCompact.h"
#include "platform/data/DbQuery.h"

#include <QElapsedTimer>
#include <QSysInfo>
#include <QThread>
#include <pwd.h>
#include <unistd.h>
#include <QMutex>
#include <QSet>
#include <algorithm>
#include <map>
#include <set>

namespace {

// ---- engine and type texts -------------------------------------------------------------------------

bool ProviderIs(const TDbConnection& AConnection, const char* AName)
{
    return AConnection.ProviderName().trimmed().compare(QLatin1String(AName), Qt::CaseInsensitive) == 0;
}

enum class TDbTypeEngine { SqlServer, Compact, SQLite, PostgreSQL, MySQL, Oracle, InterBase, Other };

TDbTypeEngine TypeEngineOf(const TDbConnection& AConnection)
{
    // Compact must be asked about first: it has the same provider name as SQL Server and differs
    // only in its options, so the next test would take it for the full server.
    if (IsSqlServerCompact(AConnection))
        return TDbTypeEngine::Compact;
    if (ProviderIs(AConnection, "SQL Server"))
        return TDbTypeEngine::SqlServer;
    if (ProviderIs(AConnection, "SQLite"))
        return TDbTypeEngine::SQLite;
    if (ProviderIs(AConnection, "PostgreSQL"))
        return TDbTypeEngine::PostgreSQL;
    if (ProviderIs(AConnection, "MySQL"))
        return TDbTypeEngine::MySQL;
    if (ProviderIs(AConnection, "Oracle"))
        return TDbTypeEngine::Oracle;
    if (ProviderIs(AConnection, "InterBase"))
        return TDbTypeEngine::InterBase;
    return TDbTypeEngine::Other;
}

// Brings the ways of writing a table to one key by dropping quotes and the schema:
// "[dbo].[Faktury]", "`faktury`" and "FAKTURY" all give "FAKTURY". The table cache and
// AskDatabaseTableExists compare names in this form.
QString NormalizeTableName(const QString& AName)
{
    QString n = AName;
    n.remove(u'"');
    n.remove(u'[');
    n.remove(u']');
    n.remove(u'`');
    const qsizetype dot = n.lastIndexOf(u'.');
    if (dot >= 0)
        n = n.mid(dot + 1);
    return n.trimmed().toUpper();
}

// ---- table cache -------------------------------------------------------------------------------------

struct TDbTableCacheState {
    // Normalized names known to exist. A name missing from here proves nothing, so TableExists
    // then asks the database.
    QSet<QString> Tables;
    // Markers of modules already brought up to date, in the form built by TDbMigrator::Marker.
    QSet<QString> Modules;
    bool Loaded = false;
    // Raised by each Forget, so code that queried the database without the lock can tell whether
    // the cache was emptied meanwhile.
    int Generation = 0;
    // Number of migration steps under way on the connection; while it is above zero TableExists
    // does not use the cache.
    int Changing = 0;

    void Forget()
    {
        Tables.clear();
        Modules.clear();
        Loaded = false;
        ++Generation;
    }
};

struct TDbTableCacheRegistry {
    // Guards the map and the states in it. The listener below takes it too and QMutex is not
    // recursive, so a call that may connect or disconnect must not be made while it is held;
    // database queries are made outside it.
    QMutex Lock;
    // Keyed by address. std::map keeps references to its elements valid when others are added, so
    // a state obtained under the lock stays put.
    std::map<TDbConnection*, TDbTableCacheState> Caches;
};

TDbTableCacheRegistry& TableCacheRegistry()
{
    static TDbTableCacheRegistry registry;
    return registry;
}

// The cache of a connection, created (with its connect/disconnect/destroy listener) on first use.
// Call with the registry lock held.
TDbTableCacheState& TableCacheOfLocked(TDbConnection& AConnection)
{
    TDbTableCacheRegistry& r = TableCacheRegistry();
    auto it = r.Caches.find(&AConnection);
    if (it != r.Caches.end())
        return it->second;
    TDbConnection* conn = &AConnection;
    // The listener is added once, together with the cache entry. On destruction it removes the
    // entry, so a later connection created at the same address does not inherit the old one's
    // tables and modules.
    AConnection.AddListener([conn](TDbConnectionEvent AEvent) {
        TDbTableCacheRegistry& reg = TableCacheRegistry();
        QMutexLocker lock(&reg.Lock);
        if (AEvent == TDbConnectionEvent::Destroying) {
            reg.Caches.erase(conn);
            return;
        }
        // After a connect the same object may be talking to another database, so nothing
        // remembered from before can be kept.
        if (AEvent == TDbConnectionEvent::AfterConnect || AEvent == TDbConnectionEvent::AfterDisconnect) {
            auto c = reg.Caches.find(conn);
            if (c != reg.Caches.end())
                c->second.Forget();
        }
    });
    return r.Caches[&AConnection];
}

// Asks the database itself and bypasses the cache. ANormalized must come from NormalizeTableName
// or be written in upper case, because the queries compare it with UPPER of the stored name.
bool AskDatabaseTableExists(TDbConnection& AConnection, const QString& ANormalized)
{
    QString sql;
    if (ProviderIs(AConnection, "SQL Server"))
        sql = QStringLiteral("SELECT COUNT(*) FROM INFORMATION_SCHEMA.TABLES WHERE UPPER(TABLE_NAME) = :nazwa");
    else if (ProviderIs(AConnection, "SQLite"))
        sql = QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type IN ('table', 'view') AND UPPER(name) = :nazwa");
    // Engines without a query of their own here are searched through the full list of table names.
    if (sql.isEmpty()) {
        for (const QString& t : AConnection.GetTableNames())
            if (NormalizeTableName(t) == ANormalized)
                return true;
        return false;
    }
    TDbQuery q(AConnection, sql);
    q.ParamByName(QStringLiteral("nazwa")).SetAsString(ANormalized);
    q.Open();
    return !q.Eof() && q.Fields(0).AsInt64() > 0;
}

// Apply calls this with +1 before a step and -1 after it. The cache is emptied both times, so
// neither names from before the step nor markers of finished modules outlive it; the counter does
// not go below zero.
void MarkChanging(TDbConnection& AConnection, int ADelta)
{
    TDbTableCacheRegistry& r = TableCacheRegistry();
    QMutexLocker lock(&r.Lock);
    TDbTableCacheState& c = TableCacheOfLocked(AConnection);
    if (ADelta > 0)
        ++c.Changing;
    else if (c.Changing > 0)
        --c.Changing;
    c.Forget();
}

// ---- the migrator's helpers ---------------------------------------------------------------------------

TSqlStatements NonBlankStatements(const TSqlStatements& AList)
{
    // Without the blank entries a list of empty strings counts as empty, which the checks in
    // Register and the fallback between engines in Apply rely on.
    TSqlStatements r;
    for (const QString& s : AList)
        if (!s.trimmed().isEmpty())
            r.append(s);
    return r;
}

void CreateVersionTableNow(TDbConnection& AConnection);

// How long a migration waits for other workstations that migrate the same database.
constexpr qint64 MigrationLockWaitMs = 300000;

// Starts a step's write transaction. While another workstation holds the write lock (most often its own
// migration of the same new database) this waits for it instead of failing.
void StartMigrationTransaction(TDbConnection& AConnection)
{
    QElapsedTimer waited;
    waited.start();
    bool logged = false;
    for (;;) {
        try {
            AConnection.StartTransaction();
            return;
        } catch (const EDatabaseError& e) {
            // Errors other than a held lock are passed on at once. The time is checked after a
            // failed attempt, so at least one attempt is made, and waiting ends after 300000 ms,
            // which is five minutes.
            if (e.Kind() != TDbErrorKind::Busy || waited.elapsed() > MigrationLockWaitMs)
                throw;
            // The loop may come here many times, about every 100 ms, but the log gets the message
            // once.
            if (!logged)
                LogInfo(QStringLiteral("Aktualizacja struktury bazy danych czeka na zakończenie pracy innego stanowiska."));
            logged = true;
            QThread::msleep(100);
        }
    }
}

void RollbackQuietly(TDbConnection& AConnection)
{
    // Meant for paths where another error is already on its way: a failed rollback, for instance
    // when the transaction has already ended, must not replace that error.
    try {
        AConnection.Rollback();
    } catch (const Exception&) {
        // the error that led here is the one to report
    }
}

void CreateVersionTable(TDbConnection& AConnection)
{
    // The usual case ends here without a transaction or a write lock.
    if (TableExists(AConnection, QStringLiteral("wersja_bazy")))
        return;
    // Another workstation may be creating it right now: looked for again under the write lock.
    const bool ownTransaction = !AConnection.InTransaction();
    // A transaction opened by the caller is joined and left for the caller to commit or roll back;
    // only one started here is finished here.
    if (ownTransaction)
        StartMigrationTransaction(AConnection);
    try {
        // Goes straight to the database, because what was known before the lock was granted may be
        // out of date by now.
        if (!AskDatabaseTableExists(AConnection, QStringLiteral("WERSJA_BAZY")))
            CreateVersionTableNow(AConnection);
        if (ownTransaction)
            AConnection.Commit();
    } catch (...) {
        if (ownTransaction)
            RollbackQuietly(AConnection);
        throw;
    }
    // The remembered table list may predate the new table, so it is dropped and read again at the
    // next lookup.
    TDbTableCache::Forget(AConnection);
}

// Whether another workstation recorded the step since the applied steps were read.
bool StepRecorded(TDbConnection& AConnection, const TDbMigration& AStep)
{
    // Apply calls this inside the step's transaction, after the write lock is granted, when the
    // list read by Run may be old. Upper case on both sides makes the module's spelling
    // irrelevant.
    TDbQuery q(AConnection, QStringLiteral("SELECT COUNT(*) FROM wersja_bazy WHERE UPPER(modul) = :modul AND wersja = :wersja"));
    q.ParamByName(QStringLiteral("modul")).SetAsString(AStep.Module.toUpper());
    q.ParamByName(QStringLiteral("wersja")).SetAsInteger(AStep.Version);
    q.Open();
    return q.Fields(0).AsInt64() > 0;
}

// The unique constraint on module and version stops the same step from being recorded twice. The
// lengths of opis and wykonal, 200 and 100, match the cuts made in Apply; change them together.
void CreateVersionTableNow(TDbConnection& AConnection)
{
    AConnection.ExecSQL(QStringLiteral("CREATE TABLE wersja_bazy (id ") + DbIdentityKeyType(AConnection, false) + QStringLiteral(", ")
                        + QStringLiteral("modul ") + DbVarCharType(AConnection, 50) + QStringLiteral(" NOT NULL, ")
                        + QStringLiteral("wersja ") + DbIntegerType(AConnection) + QStringLiteral(" NOT NULL, ")
                        + QStringLiteral("opis ") + DbVarCharType(AConnection, 200) + QStringLiteral(", ")
                        + QStringLiteral("data_wykonania ") + DbDateTimeType(AConnection) + QStringLiteral(" NOT NULL, ")
                        + QStringLiteral("wykonal ") + DbVarCharType(AConnection, 100) + QStringLiteral(", ")
                        + QStringLiteral("CONSTRAINT uq_wersja_bazy_modul_wersja UNIQUE (modul, wersja))"));
}

// Applied steps as "MODULE" -> versions; keys trimmed and upper-cased, the same way as registered keys.
std::map<QString, std::set<int>> ReadAppliedSteps(TDbConnection& AConnection)
{
    // The versions are in a sorted set, so CurrentVersion can take the last one as the highest.
    std::map<QString, std::set<int>> r;
    TDbQuery q(AConnection, QStringLiteral("SELECT modul, wersja FROM wersja_bazy"));
    for (q.Open(); !q.Eof(); q.Next())
        r[q.Fields(0).AsString().trimmed().toUpper()].insert(q.Fields(1).AsInteger());
    return r;
}

// The log table of every database (module "Log").
void CreateLogTable(TDbConnection& AConnection)
{
    // A database that already has the table keeps it as it is, and the step is then recorded as
    // done.
    if (TableExists(AConnection, QStringLiteral("dziennik")))
        return;
    AConnection.ExecSQL(QStringLiteral("CREATE TABLE dziennik (id ") + DbIdentityKeyType(AConnection, true) + QStringLiteral(", ")
                        + QStringLiteral("czas ") + DbDateTimeType(AConnection) + QStringLiteral(" NOT NULL, ")
                        + QStringLiteral("poziom ") + DbVarCharType(AConnection, 20) + QStringLiteral(" NOT NULL, ")
                        + QStringLiteral("program ") + DbVarCharType(AConnection, 100) + QStringLiteral(", ")
                        + QStringLiteral("komputer ") + DbVarCharType(AConnection, 100) + QStringLiteral(", ")
                        + QStringLiteral("uzytkownik_windows ") + DbVarCharType(AConnection, 100) + QStringLiteral(", ")
                        + QStringLiteral("tresc ") + DbTextType(AConnection) + QStringLiteral(")"));
    AConnection.ExecSQL(QStringLiteral("CREATE INDEX ix_dziennik_czas ON dziennik (czas)"));
}

// The program's modules in their order of migration.
const char* const kProgramModuleOrder[] = {
    "Log", "Uzytkownicy", "Firmy", "UzytkownicySesje", "ParametryProgramu", "Schematy", "Kursy", "Wskazniki",
    "BialaLista", "Przelewy", "Umowy", "Place", "Towary", "VerbilRachunkowe", "DokumentyRobocze", "VerbilDziennik",
    "VerbilRozrachunki", "VerbilSchematy", "VerbilCit", "VerbilZamkniecie", "VerbilSprawozdania", "VerbilJpk",
    "VerbilJpkSt", "VerbilDokumentacja", "VerbilRmk", "Pojazdy", "ZawieszenieDzialalnosci", "SrodkiTrwale",
    "SprawdzeniaVat", "HistoriaKontrahentow", "Kontrahenci", "Faktury", "Zakupy", "ZakupyVerbil", "WyciagiBankowe",
    "Kasa", "EwidencjaVAT", "Projekty", "KasaGotowkowa", "Windykacja", "VerbilPodpiecie", "Delegacje", "Platnik",
    "Wiadomosci", "PytaniaOdpowiedzi", "Pytania", "UstawieniaVat", "FakturyProjekty", "KSeF", "PrzebiegPojazdu",
    "KSeFFaktury", "Dokumenty", "FakturyEmail", "ProporcjaVAT", "InformacjaVatUE", "PomocDeMinimis", "StopyNbp",
    "KSeFIdentyfikatory", "Korekty"};

} // namespace

// ---- free functions ---------------------------------------------------------------------------------

bool IsSqlServer(const TDbConnection& AConnection)
{
    return ProviderIs(AConnection, "SQL Server") && !IsSqlServerCompact(AConnection);
}

// The text begins with a space, so it can be put right after a table name in a SELECT; other
// engines get an empty text and the same query works there. On SQL Server the hint keeps the rows
// read locked against other updates until the transaction ends.
QString DbUpdateLockHint(const TDbConnection& AConnection)
{
    return IsSqlServer(AConnection) ? QStringLiteral(" WITH (UPDLOCK, HOLDLOCK)") : QString();
}

bool IsSqlServerCompact(const TDbConnection& AConnection)
{
    return ProviderIs(AConnection, "SQL Server") && IsCompactOptions(AConnection.SpecificOptions());
}

bool IsSQLite(const TDbConnection& AConnection)
{
    return ProviderIs(AConnection, "SQLite");
}

QString DbEngineName(const TDbConnection& AConnection)
{
    // Compact gets a name of its own here although its provider is "SQL Server"; Apply chooses a
    // step's statements by this text.
    return IsSqlServerCompact(AConnection) ? QStringLiteral("SQL Server Compact") : AConnection.ProviderName();
}

// Uses the national character types on SQL Server, Compact and Oracle, so that Polish letters do
// not depend on the database's code page. For a length of 50 the results are NVARCHAR(50),
// NVARCHAR2(50) and, elsewhere, VARCHAR(50).
QString DbVarCharType(const TDbConnection& AConnection, int ALength)
{
    const QString n = QString::number(ALength);
    switch (TypeEngineOf(AConnection)) {
    case TDbTypeEngine::SqlServer:
    case TDbTypeEngine::Compact: return QStringLiteral("NVARCHAR(%1)").arg(n);
    case TDbTypeEngine::Oracle: return QStringLiteral("NVARCHAR2(%1)").arg(n);
    default: return QStringLiteral("VARCHAR(%1)").arg(n);
    }
}

QString DbTextType(const TDbConnection& AConnection)
{
    switch (TypeEngineOf(AConnection)) {
    case TDbTypeEngine::SqlServer: return QStringLiteral("NVARCHAR(MAX)");
    // Compact has no NVARCHAR(MAX), so long text needs NTEXT there.
    case TDbTypeEngine::Compact: return QStringLiteral("NTEXT");
    case TDbTypeEngine::Oracle: return QStringLiteral("NCLOB");
    case TDbTypeEngine::InterBase: return QStringLiteral("BLOB SUB_TYPE TEXT");
    default: return QStringLiteral("TEXT");
    }
}

// TIMESTAMP can't serve everywhere: on SQL Server and Compact it names a row version, not a date,
// and on MySQL its range ends in 2038.
QString DbDateTimeType(const TDbConnection& AConnection)
{
    switch (TypeEngineOf(AConnection)) {
    case TDbTypeEngine::SqlServer: return QStringLiteral("DATETIME2");
    case TDbTypeEngine::Compact:
    case TDbTypeEngine::MySQL: return QStringLiteral("DATETIME");
    default: return QStringLiteral("TIMESTAMP");
    }
}

QString DbSmallIntType(const TDbConnection& AConnection)
{
    return TypeEngineOf(AConnection) == TDbTypeEngine::Oracle ? QStringLiteral("NUMBER(5)") : QStringLiteral("SMALLINT");
}

// Ten digits have room for the largest 32-bit value, 2147483647, just as the five of
// DbSmallIntType have for 32767.
QString DbIntegerType(const TDbConnection& AConnection)
{
    return TypeEngineOf(AConnection) == TDbTypeEngine::Oracle ? QStringLiteral("NUMBER(10)") : QStringLiteral("INTEGER");
}

// The text already contains PRIMARY KEY, so a table that uses it must not declare another one.
// ABigInt chooses a 64-bit key where the engine makes a difference.
QString DbIdentityKeyType(const TDbConnection& AConnection, bool ABigInt)
{
    switch (TypeEngineOf(AConnection)) {
    case TDbTypeEngine::SqlServer:
    case TDbTypeEngine::Compact:
        return (ABigInt ? QStringLiteral("BIGINT") : QStringLiteral("INT")) + QStringLiteral(" IDENTITY(1,1) NOT NULL PRIMARY KEY");
    // SQLite accepts AUTOINCREMENT only on a column declared exactly INTEGER PRIMARY KEY, and such
    // a column holds 64 bits anyway, so ABigInt changes nothing.
    case TDbTypeEngine::SQLite: return QStringLiteral("INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT");
    case TDbTypeEngine::PostgreSQL:
        return (ABigInt ? QStringLiteral("BIGSERIAL") : QStringLiteral("SERIAL")) + QStringLiteral(" NOT NULL PRIMARY KEY");
    case TDbTypeEngine::MySQL:
        return (ABigInt ? QStringLiteral("BIGINT") : QStringLiteral("INT")) + QStringLiteral(" NOT NULL AUTO_INCREMENT PRIMARY KEY");
    case TDbTypeEngine::Oracle:
        return (ABigInt ? QStringLiteral("NUMBER(19)") : QStringLiteral("NUMBER(10)"))
            + QStringLiteral(" GENERATED BY DEFAULT AS IDENTITY NOT NULL PRIMARY KEY");
    default:
        return (ABigInt ? QStringLiteral("BIGINT") : QStringLiteral("INTEGER"))
            + QStringLiteral(" GENERATED BY DEFAULT AS IDENTITY NOT NULL PRIMARY KEY");
    }
}

// A default value implies NOT NULL, whatever ANotNull says. The result ends with a comma and a
// space so that columns can simply be joined: name "kwota", type "INTEGER" and default "0" give
// "kwota INTEGER DEFAULT 0 NOT NULL, ".
QString DbColumn(const QString& AName, const QString& AType, bool ANotNull, const QString& ADefault)
{
    QString r = AName + u' ' + AType;
    if (!ADefault.isEmpty())
        r += QStringLiteral(" DEFAULT ") + ADefault + QStringLiteral(" NOT NULL, ");
    else if (ANotNull)
        r += QStringLiteral(" NOT NULL, ");
    else
        r += QStringLiteral(", ");
    return r;
}

// Adds the id key itself, so AColumns must not contain one. AColumns is expected as DbColumn
// builds it, with a comma after each column including the last; the audit columns end the same
// way, and the constraints close the list.
QString DbCreateTable(const TDbConnection& C, const QString& ATable, const QString& AColumns, bool AAudit,
                      const QStringList& AConstraints)
{
    const QString audit = AAudit ? QStringLiteral("utworzyl ") + DbVarCharType(C, 100) + QStringLiteral(", data_utworzenia ")
                                       + DbDateTimeType(C) + QStringLiteral(", zmienil ") + DbVarCharType(C, 100)
                                       + QStringLiteral(", data_modyfikacji ") + DbDateTimeType(C) + QStringLiteral(", wersja ")
                                       + DbIntegerType(C) + QStringLiteral(" DEFAULT 0 NOT NULL, ")
                                 : QString();
    return QStringLiteral("CREATE TABLE ") + ATable + QStringLiteral(" (id ") + DbIdentityKeyType(C) + QStringLiteral(", ")
           + AColumns + audit + AConstraints.join(QStringLiteral(", ")) + u')';
}

// A cached hit is enough for a yes, but a no is confirmed by the database, because another
// workstation may have created the table since. Queries run without the registry lock, so the
// generation seen at the start decides whether their result may be stored.
bool TableExists(TDbConnection& AConnection, const QString& ATableName)
{
    const QString name = NormalizeTableName(ATableName);
    TDbTableCacheRegistry& r = TableCacheRegistry();
    bool loaded, changing;
    int generation;
    {
        QMutexLocker lock(&r.Lock);
        TDbTableCacheState& c = TableCacheOfLocked(AConnection);
        loaded = c.Loaded;
        changing = c.Changing > 0;
        generation = c.Generation;
        if (loaded && !changing && c.Tables.contains(name))
            return true;
    }
    // During a step tables come and go and may still be rolled back, so the cache is neither read
    // nor filled.
    if (changing)
        return AskDatabaseTableExists(AConnection, name);
    if (loaded) {
        const bool exists = AskDatabaseTableExists(AConnection, name);
        if (exists) {
            QMutexLocker lock(&r.Lock);
            TDbTableCacheState& c = TableCacheOfLocked(AConnection);
            // If Forget ran during the query, say the generation went from 4 to 5, the answer is
            // still returned but not remembered.
            if (c.Loaded && c.Generation == generation)
                c.Tables.insert(name);
        }
        return exists;
    }
    // The first question on a connection reads the names of all tables at once, so later hits need
    // no query.
    QSet<QString> all;
    for (const QString& t : AConnection.GetTableNames())
        all.insert(NormalizeTableName(t));
    const bool exists = all.contains(name);
    QMutexLocker lock(&r.Lock);
    TDbTableCacheState& c = TableCacheOfLocked(AConnection);
    // As above: a list read before a Forget must not become the content of the emptied cache.
    if (c.Generation == generation) {
        c.Tables = std::move(all);
        c.Loaded = true;
    }
    return exists;
}

void TDbTableCache::Forget(TDbConnection& AConnection)
{
    // Code that drops or renames tables outside a migration step has to call this; otherwise
    // TableExists goes on answering yes from the cache.
    TDbTableCacheRegistry& r = TableCacheRegistry();
    QMutexLocker lock(&r.Lock);
    TableCacheOfLocked(AConnection).Forget();
}

QString MigrationAuthor()
{
    QString domain = qEnvironmentVariable("USERDOMAIN");
    if (domain.isEmpty())
        domain = QSysInfo::machineHostName();
    QString user = qEnvironmentVariable("USERNAME");
    if (user.isEmpty())
        user = qEnvironmentVariable("USER");
    if (user.isEmpty()) {
        // Services and cron jobs often run without USER; the account name is still known.
        if (const passwd* pw = getpwuid(geteuid()); pw && pw->pw_name)
            user = QString::fromLocal8Bit(pw->pw_name);
    }
    return domain + u'\\' + user;
}

void RebuildSQLiteTable(TDbConnection& AConnection, const QString& ATable, const QString& AColumnsAndConstraints,
                        const QString& ACopyColumns)
{
    // With foreign keys on, SQLite deletes the rows of a dropped table first, which could cascade
    // into the tables that refer to it. The setting can't be changed inside a transaction, so the
    // step must be registered through AddRebuildProc, which makes Apply switch it off beforehand.
    TDbQuery fk(AConnection, QStringLiteral("PRAGMA foreign_keys"));
    fk.Open();
    if (fk.Fields(0).AsInteger() != 0)
        throw EDbMigration(QStringLiteral("Przebudowa tabeli %1 wymaga kroku migracji z wyłączonymi kluczami obcymi.").arg(ATable));
    fk.Close();
    // Indexes and triggers go with the old table; their definitions are replayed on the new one.
    QStringList recreate;
    // Indexes that SQLite makes itself for UNIQUE and PRIMARY KEY have no SQL text and are left
    // out; the new table's constraints create them again. Sorting by type puts indexes before
    // triggers.
    TDbQuery objects(AConnection, QStringLiteral("SELECT sql FROM sqlite_master WHERE type IN ('index', 'trigger') "
                                                 "AND UPPER(tbl_name) = :tabela AND sql IS NOT NULL ORDER BY type, name"));
    objects.ParamByName(QStringLiteral("tabela")).SetAsString(ATable.toUpper());
    for (objects.Open(); !objects.Eof(); objects.Next())
        recreate << objects.Fields(0).AsString();
    // The definitions are copied out and the query closed before the table is dropped, because
    // SQLite refuses to drop a table while a read is still open.
    objects.Close();
    // The AUTOINCREMENT counter goes with the old table too; ids handed out before must never come back.
    qint64 sequence = 0;
    // SQLite creates sqlite_sequence only with the first AUTOINCREMENT table, so reading it
    // without this check could fail.
    TDbQuery hasSeq(AConnection, QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name = 'sqlite_sequence'"));
    hasSeq.Open();
    if (hasSeq.Fields(0).AsInteger() > 0) {
        TDbQuery seq(AConnection, QStringLiteral("SELECT MAX(seq) FROM sqlite_sequence WHERE UPPER(name) = :tabela"));
        seq.ParamByName(QStringLiteral("tabela")).SetAsString(ATable.toUpper());
        seq.Open();
        sequence = seq.Fields(0).AsInt64();
    }
    const QString temp = ATable + QStringLiteral("__przebudowa");
    AConnection.ExecSQL(QStringLiteral("CREATE TABLE %1 (%2)").arg(temp, AColumnsAndConstraints));
    // One column list serves both tables, so each column in it must exist under the same name in
    // the old and the new one. New columns left out of it get their default or NULL.
    AConnection.ExecSQL(QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3").arg(temp, ACopyColumns, ATable));
    AConnection.ExecSQL(QStringLiteral("DROP TABLE %1").arg(ATable));
    // The new table takes over the old name after the drop. Renaming the old table out of the way
    // first could make references in other tables follow it to the temporary name.
    AConnection.ExecSQL(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(temp, ATable));
    // Only now does the table have the name that the saved definitions mention.
    for (const QString& sql : recreate)
        AConnection.ExecSQL(sql);
    // If ids up to 120 were given out and rows 101 to 120 deleted, the copy leaves the counter at
    // 100; the update lifts it back to 120, so the next id is 121.
    if (sequence > 0 && AColumnsAndConstraints.contains(QStringLiteral("AUTOINCREMENT"), Qt::CaseInsensitive)) {
        TDbQuery up(AConnection, QStringLiteral("UPDATE sqlite_sequence SET seq = :seq WHERE UPPER(name) = :tabela AND seq < :stara"));
        up.ParamByName(QStringLiteral("seq")).SetAsInt64(sequence);
        up.ParamByName(QStringLiteral("stara")).SetAsInt64(sequence);
        up.ParamByName(QStringLiteral("tabela")).SetAsString(ATable.toUpper());
        up.ExecSQL();
        // When no rows were copied, the new table has no entry in sqlite_sequence for the update
        // to change, so one is added.
        TDbQuery ins(AConnection, QStringLiteral("INSERT INTO sqlite_sequence (name, seq) SELECT :nazwa, :seq WHERE NOT EXISTS "
                                                 "(SELECT 1 FROM sqlite_sequence WHERE UPPER(name) = :tabela)"));
        ins.ParamByName(QStringLiteral("nazwa")).SetAsString(ATable);
        ins.ParamByName(QStringLiteral("seq")).SetAsInt64(sequence);
        ins.ParamByName(QStringLiteral("tabela")).SetAsString(ATable.toUpper());
        ins.ExecSQL();
    }
}

// ---- TDbMigration / TDbMigrator -----------------------------------------------------------------------

QString TDbMigration::Caption() const
{
    return Format(QStringLiteral("%s v%d - %s"), Module, Version, Description);
}

TDbMigrator& TDbMigrator::Global()
{
    // Created at first use and not deleted, so its destructor does not run at program exit, when
    // the static registry it would lock may already be gone.
    static TDbMigrator* global = [] {
        auto* m = new TDbMigrator();
        // The order is filled in before any step is registered, so it does not depend on which
        // module registers first. A module not in the list is placed after it by Register.
        for (const char* key : kProgramModuleOrder)
            m->FModuleOrder.append(QString::fromLatin1(key).toUpper());
        m->AddProc(QStringLiteral("Log"), 1, QStringLiteral("Tabela logu programu"), CreateLogTable);
        return m;
    }();
    return *global;
}

TDbMigrator::TDbMigrator() = default;

TDbMigrator::~TDbMigrator()
{
    // Removes this migrator's markers, because another one created later at the same address would
    // otherwise find its modules marked as done. The separator belongs to the prefix so that
    // address 12 does not match 123.
    const QString prefix = QString::number(reinterpret_cast<quintptr>(this)) + u'|';
    TDbTableCacheRegistry& r = TableCacheRegistry();
    QMutexLocker lock(&r.Lock);
    for (auto& [conn, cache] : r.Caches)
        for (auto it = cache.Modules.begin(); it != cache.Modules.end();)
            it = it->startsWith(prefix) ? cache.Modules.erase(it) : std::next(it);
}

// All checks come before the first change to the migrator, so a refused step leaves no trace in
// the list or the module order.
void TDbMigrator::Register(TDbMigration AStep)
{
    const QString module = AStep.Module.trimmed();
    if (module.isEmpty())
        throw EDbMigration(QStringLiteral("Podaj nazwę modułu kroku migracji."));
    // The character separates the parts of a marker in the cache.
    if (module.contains(u'|'))
        throw EDbMigration(Format(QStringLiteral("Nazwa modułu \"%s\" nie może zawierać znaku \"%s\"."), module, QStringLiteral("|")));
    if (AStep.Version < 1)
        throw EDbMigration(Format(QStringLiteral("Moduł %s: numer wersji kroku musi być większy od zera (podano %d)."), module, AStep.Version));
    // Module and version together identify a step in wersja_bazy, so a second step with the same
    // pair could not be told from the first.
    for (const TDbMigration& m : FMigrations)
        if (m.Version == AStep.Version && m.Module.compare(module, Qt::CaseInsensitive) == 0)
            throw EDbMigration(Format(QStringLiteral("Moduł %s: krok w wersji %d jest już zarejestrowany."), module, AStep.Version));
    // Done before the emptiness check below, so a step made only of blank statements is refused.
    AStep.SqlServer = NonBlankStatements(AStep.SqlServer);
    AStep.SQLite = NonBlankStatements(AStep.SQLite);
    AStep.SqlServerCompact = NonBlankStatements(AStep.SqlServerCompact);
    AStep.Common = NonBlankStatements(AStep.Common);
    if (!AStep.Proc && AStep.SqlServer.isEmpty() && AStep.SQLite.isEmpty() && AStep.SqlServerCompact.isEmpty() && AStep.Common.isEmpty())
        throw EDbMigration(Format(QStringLiteral("Moduł %s v%d: krok nie zawiera instrukcji."), module, AStep.Version));
    AStep.Module = module;
    const QString upper = module.toUpper();
    if (!FModuleOrder.contains(upper))
        FModuleOrder.append(upper);
    FMigrations.push_back(std::move(AStep));
}

void TDbMigrator::Add(const QString& AModule, int AVersion, const QString& ADescription, const TSqlStatements& ASqlServer,
                      const TSqlStatements& ASQLite)
{
    // With no Compact statements of its own, the step uses the SQL Server ones there; see the
    // fallback in Apply.
    Add(AModule, AVersion, ADescription, ASqlServer, ASQLite, {});
}

void TDbMigrator::Add(const QString& AModule, int AVersion, const QString& ADescription, const TSqlStatements& ASqlServer,
                      const TSqlStatements& ASQLite, const TSqlStatements& ASqlServerCompact)
{
    TDbMigration m;
    m.Module = AModule;
    m.Version = AVersion;
    m.Description = ADescription;
    m.SqlServer = ASqlServer;
    m.SQLite = ASQLite;
    m.SqlServerCompact = ASqlServerCompact;
    Register(std::move(m));
}

// For statements that every engine accepts as written: with no list for a particular engine, Apply
// falls back on this one.
void TDbMigrator::AddCommon(const QString& AModule, int AVersion, const QString& ADescription, const TSqlStatements& AStatements)
{
    TDbMigration m;
    m.Module = AModule;
    m.Version = AVersion;
    m.Description = ADescription;
    m.Common = AStatements;
    Register(std::move(m));
}

// The procedure gets the connection and can build its SQL with the type functions, so it runs on
// every engine, including those without a statement list.
void TDbMigrator::AddProc(const QString& AModule, int AVersion, const QString& ADescription, TDbMigrationProc AProc)
{
    TDbMigration m;
    m.Module = AModule;
    m.Version = AVersion;
    m.Description = ADescription;
    m.Proc = std::move(AProc);
    Register(std::move(m));
}

// Like AddProc, but on SQLite Apply runs the step with foreign keys off and checks them before the
// commit. RebuildSQLiteTable throws if called from a step registered in another way.
void TDbMigrator::AddRebuildProc(const QString& AModule, int AVersion, const QString& ADescription, TDbMigrationProc AProc)
{
    TDbMigration m;
    m.Module = AModule;
    m.Version = AVersion;
    m.Description = ADescription;
    m.Proc = std::move(AProc);
    m.SQLiteRebuild = true;
    Register(std::move(m));
}

// A deferred module is left out of Migrate and GetPending; its steps run when MigrateModule names
// it.
void TDbMigrator::DeferModule(const QString& AModule)
{
    const QString key = AModule.trimmed().toUpper();
    if (!key.isEmpty() && !FDeferred.contains(key))
        FDeferred.append(key);
}

bool TDbMigrator::IsDeferred(const QString& AModule) const
{
    return FDeferred.contains(AModule.trimmed().toUpper());
}

bool TDbMigrator::HasModule(const QString& AModule) const
{
    const QString key = AModule.trimmed();
    return std::any_of(FMigrations.begin(), FMigrations.end(),
                       [&](const TDbMigration& m) { return m.Module.compare(key, Qt::CaseInsensitive) == 0; });
}

// The pointers refer to the elements of FMigrations itself, so they are for use at once and not
// for keeping across a Register call.
std::vector<const TDbMigration*> TDbMigrator::Ordered() const
{
    std::vector<const TDbMigration*> r;
    for (const TDbMigration& m : FMigrations)
        r.push_back(&m);
    // Sorts by the module's place, then by version, whatever the order of registration. Register
    // puts each module into FModuleOrder, so the lookups find both. Firmy v1 registered before
    // Uzytkownicy v2 and v1 still comes after them.
    std::stable_sort(r.begin(), r.end(), [this](const TDbMigration* a, const TDbMigration* b) {
        const qsizetype pa = FModuleOrder.indexOf(a->Module.toUpper());
        const qsizetype pb = FModuleOrder.indexOf(b->Module.toUpper());
        return pa != pb ? pa < pb : a->Version < b->Version;
    });
    return r;
}

// The number of registered steps is part of the text, so adding a step makes older markers stop
// matching and the module is checked again. The address keeps several migrators on one connection
// apart.
QString TDbMigrator::Marker(const QString& AModuleUpper) const
{
    return QString::number(reinterpret_cast<quintptr>(this)) + u'|' + QString::number(FMigrations.size()) + u'|' + AModuleUpper;
}

// Gives the highest recorded version, or 0 for a module with none; lower steps may still be
// missing. It creates the version table when there is none, so it can write to the database.
int TDbMigrator::CurrentVersion(TDbConnection& AConnection, const QString& AModule)
{
    CreateVersionTable(AConnection);
    const auto applied = ReadAppliedSteps(AConnection);
    const auto it = applied.find(AModule.trimmed().toUpper());
    return it == applied.end() || it->second.empty() ? 0 : *it->second.rbegin();
}

// Lists the captions of steps that Migrate would run, in the same order. Like CurrentVersion, it
// creates the version table if needed.
void TDbMigrator::GetPending(TDbConnection& AConnection, QStringList& AList)
{
    AList.clear();
    CreateVersionTable(AConnection);
    const auto applied = ReadAppliedSteps(AConnection);
    for (const TDbMigration* m : Ordered()) {
        const QString key = m->Module.toUpper();
        if (FDeferred.contains(key))
            continue;
        const auto it = applied.find(key);
        if (it == applied.end() || !it->second.count(m->Version))
            AList.append(m->Caption());
    }
}

bool TDbMigrator::Migrate(TDbConnection& AConnection, QString& AError)
{
    return Run(AConnection, QString(), AError);
}

bool TDbMigrator::MigrateModule(TDbConnection& AConnection, const QString& AModule, QString& AError)
{
    // An empty name would mean the whole program to Run, so it is refused here.
    if (AModule.trimmed().isEmpty()) {
        AError = QStringLiteral("Aktualizacja struktury bazy danych: podaj nazwę modułu.");
        return false;
    }
    return Run(AConnection, AModule.trimmed(), AError);
}

// Runs the missing steps of one module, or of all modules not deferred when AModule is empty.
// Failures raised as Exception come back as false with AError set. Steps committed before a
// failure stay recorded, so the next call resumes at the one that failed.
bool TDbMigrator::Run(TDbConnection& AConnection, const QString& AModule, QString& AError)
{
    AError.clear();
    if (!AConnection.Connected()) {
        AError = QStringLiteral("Aktualizacja struktury bazy danych: brak połączenia z bazą.");
        return false;
    }
    // Each step starts and commits a transaction of its own, which would not work inside the
    // caller's.
    if (AConnection.InTransaction()) {
        AError = QStringLiteral("Aktualizacja struktury bazy danych nie może być wykonana w otwartej transakcji.");
        return false;
    }
    const QString moduleUpper = AModule.toUpper();
    if (!AModule.isEmpty()) {
        if (!HasModule(AModule)) {
            AError = Format(QStringLiteral("Aktualizacja struktury bazy danych: moduł %s nie ma zarejestrowanych kroków."), AModule);
            return false;
        }
        TDbTableCacheRegistry& r = TableCacheRegistry();
        QMutexLocker lock(&r.Lock);
        const TDbTableCacheState& c = TableCacheOfLocked(AConnection);
        // A module already checked on this connection costs no query at all, so MigrateModule can
        // be called before each use. A full run has no such shortcut and reads the recorded steps
        // every time.
        if (c.Changing == 0 && c.Modules.contains(Marker(moduleUpper)))
            return true;
    }
    try {
        CreateVersionTable(AConnection);
    } catch (const Exception& e) {
        AError = QStringLiteral("Nie można utworzyć tabeli wersji bazy danych: ") + e.Message();
        LogError(AError);
        return false;
    }
    // Tells the two kinds of failure apart: it is set only while a step runs, so a null in the
    // handler means that the step list could not be read or prepared.
    const TDbMigration* current = nullptr;
    try {
        const auto applied = ReadAppliedSteps(AConnection);
        for (const TDbMigration* m : Ordered()) {
            const QString key = m->Module.toUpper();
            if (!AModule.isEmpty() && key != moduleUpper)
                continue;
            // Deferral counts only in a full run; a module asked for by name is migrated even when
            // deferred.
            if (AModule.isEmpty() && FDeferred.contains(key))
                continue;
            // Looks for the exact version, not the highest one: with 1 and 3 recorded and 1, 2 and
            // 3 registered, step 2 is still run.
            const auto it = applied.find(key);
            if (it != applied.end() && it->second.count(m->Version))
                continue;
            current = m;
            Apply(AConnection, *m);
            current = nullptr;
        }
    } catch (const Exception& e) {
        if (!current) {
            // Reading the applied steps failed.
            AError = QStringLiteral("Nie można utworzyć tabeli wersji bazy danych: ") + e.Message();
            LogError(AError);
            return false;
        }
        AError = Format(QStringLiteral("Aktualizacja struktury bazy danych przerwana na kroku %s: %s"), current->Caption(), e.Message());
        LogError(AError);
        return false;
    }
    // The markers go in only after the last step, because each Apply empties the cache, markers
    // included.
    TDbTableCacheRegistry& r = TableCacheRegistry();
    QMutexLocker lock(&r.Lock);
    TDbTableCacheState& c = TableCacheOfLocked(AConnection);
    if (!AModule.isEmpty()) {
        c.Modules.insert(Marker(moduleUpper));
    } else {
        // Deferred modules were skipped above, so they get no marker and MigrateModule will still
        // check them.
        for (const QString& key : FModuleOrder)
            if (!FDeferred.contains(key))
                c.Modules.insert(Marker(key));
    }
    return true;
}

void TDbMigrator::Apply(TDbConnection& AConnection, const TDbMigration& AStep)
{
    const QString engine = DbEngineName(AConnection);
    TSqlStatements statements;
    // Chooses the most specific list that has content: Compact takes its own, then the SQL Server
    // one, then the common one; SQL Server and SQLite take their own, then the common one. A step
    // with only SQLite statements leaves SQL Server with an empty list and ends in the error
    // below, unless it has a procedure.
    if (engine.compare(QLatin1String("SQL Server Compact"), Qt::CaseInsensitive) == 0)
        statements = !AStep.SqlServerCompact.isEmpty() ? AStep.SqlServerCompact : (!AStep.SqlServer.isEmpty() ? AStep.SqlServer : AStep.Common);
    else if (engine.compare(QLatin1String("SQL Server"), Qt::CaseInsensitive) == 0)
        statements = !AStep.SqlServer.isEmpty() ? AStep.SqlServer : AStep.Common;
    else if (engine.compare(QLatin1String("SQLite"), Qt::CaseInsensitive) == 0)
        statements = !AStep.SQLite.isEmpty() ? AStep.SQLite : AStep.Common;
    else
        statements = AStep.Common;
    if (!AStep.Proc && statements.isEmpty())
        throw EDbMigration(Format(QStringLiteral("Brak instrukcji dla typu bazy \"%s\"."), engine));

    const bool foreignKeysOff = AStep.SQLiteRebuild && IsSQLite(AConnection);
    bool doneElsewhere = false;
    // From here on TableExists asks the database, so the step sees the tables it has just created
    // or dropped.
    MarkChanging(AConnection, +1);
    try {
        // The pragma is ignored inside a transaction, so it is switched before the step's transaction.
        if (foreignKeysOff)
            AConnection.ExecSQL(QStringLiteral("PRAGMA foreign_keys=OFF"));
        StartMigrationTransaction(AConnection);
        try {
            // Several workstations may migrate at once: the one that got the write lock first did the step.
            doneElsewhere = StepRecorded(AConnection, AStep);
            if (doneElsewhere) {
                // Nothing was written in this case; the rollback only gives back the write lock.
                RollbackQuietly(AConnection);
            } else {
                if (AStep.Proc) {
                    // The procedure runs inside the step's transaction and must leave it open, so
                    // that its changes and the version record are committed together. It takes
                    // precedence over any statements.
                    AStep.Proc(AConnection);
                } else {
                    for (const QString& sql : statements)
                        AConnection.ExecSQL(sql);
                }
                if (foreignKeysOff) {
                    // Foreign keys were off during the rebuild, so broken references would go
                    // unnoticed. The check lists one row per violation, with the referring table
                    // in column 0 and the one referred to in column 2; it comes before the commit
                    // so that the exception undoes the rebuild.
                    TDbQuery check(AConnection, QStringLiteral("PRAGMA foreign_key_check"));
                    check.Open();
                    if (!check.Eof())
                        throw EDbMigration(QStringLiteral("Po przebudowie tabel wiersze tabeli %1 wskazują nieistniejące wiersze tabeli %2.")
                                               .arg(check.Fields(0).AsString(), check.Fields(2).AsString()));
                }
                // Written in the same transaction as the changes: where the engine runs DDL in
                // transactions, a step is either done and recorded or neither.
                TDbQuery ins(AConnection, QStringLiteral("INSERT INTO wersja_bazy (modul, wersja, opis, data_wykonania, wykonal) "
                                                         "VALUES (:modul, :wersja, :opis, :data_wykonania, :wykonal)"));
                SetParamText(ins, QStringLiteral("modul"), AStep.Module);
                SetParamInt(ins, QStringLiteral("wersja"), AStep.Version);
                // Cut to the column's length, because some engines reject longer text and the
                // whole step would then fail over its description.
                SetParamText(ins, QStringLiteral("opis"), AStep.Description.left(200));
                SetParamDateTime(ins, QStringLiteral("data_wykonania"), Now());
                SetParamText(ins, QStringLiteral("wykonal"), MigrationAuthor().left(100));
                ins.ExecSQL();
                AConnection.Commit();
            }
        } catch (...) {
            RollbackQuietly(AConnection);
            throw;
        }
    } catch (...) {
        if (foreignKeysOff) {
            try {
                AConnection.ExecSQL(QStringLiteral("PRAGMA foreign_keys=ON"));
            } catch (const Exception&) {
                // reported through the step's error
            }
        }
        // Without this the connection would count as changing from then on, and TableExists would
        // query the database each time.
        MarkChanging(AConnection, -1);
        throw;
    }
    // Comes after the commit for the same reason as the switch before the step. Enforcement is
    // turned on whatever the setting was before.
    if (foreignKeysOff)
        AConnection.ExecSQL(QStringLiteral("PRAGMA foreign_keys=ON"));
    MarkChanging(AConnection, -1);
    // Only the workstation that did the step logs it; one that found it already recorded stays
    // silent.
    if (!doneElsewhere)
        LogInfo(QStringLiteral("Zaktualizowano strukturę bazy danych: ") + AStep.Caption());
}
