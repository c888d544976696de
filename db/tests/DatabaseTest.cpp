/*
 * Tests the database module from the building of provider options to queries with parameters,
 * using SQLite files in temporary folders. Connection parameters go through checks of the provider
 * and the file before anything is opened. Connect reports a refusal by returning false and filling
 * LastError, while NewConnection raises an exception. Several tests reopen the same file to see
 * what really reached it: a rolled-back table must be gone and a committed one must remain.
 */
#include "db/uDatabase.h"
#include "platform/testing/TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// The default options ask for the file to be created, because a missing file is refused otherwise.
// Tests of that refusal pass an empty string instead.
TDbConnectionParams SQLiteParams(const QString& AFile, const QString& AOptions = QStringLiteral("SQLite.ForceCreateDatabase=True"))
{
    TDbConnectionParams p;
    p.Name = QStringLiteral("Test");
    p.Provider = QStringLiteral("SQLite");
    p.Database = AFile;
    p.SpecificOptions = AOptions;
    return p;
}

} // namespace

TEST(Database, BuildSpecificOptionsAddsWhatTheProviderNeeds)
{
    TDbConnectionParams p;
    p.Provider = QStringLiteral("SQLite");
    EXPECT_EQ(TdmDatabase::BuildSpecificOptions(p), QStringLiteral("SQLite.UseUnicode=True\r\nSQLite.LockingMode=lmNormal"));
    // An option given without the provider's prefix still counts as set, so the default lmNormal
    // is not added beside it. The caller's own options stay in front.
    p.SpecificOptions = QStringLiteral("LockingMode=lmExclusive");
    EXPECT_EQ(TdmDatabase::BuildSpecificOptions(p), QStringLiteral("LockingMode=lmExclusive\r\nSQLite.UseUnicode=True"));
    p.Provider = QStringLiteral("SQL Server");
    p.SpecificOptions.clear();
    p.WindowsAuthentication = true;
    EXPECT_EQ(TdmDatabase::BuildSpecificOptions(p), QStringLiteral("SQL Server.Authentication=auWindows"));
    p.Provider = QStringLiteral("SQL Server Compact");
    // Both spellings of the option that creates a file are removed for this provider, and the one
    // that selects the Compact engine is all that remains.
    p.SpecificOptions = QStringLiteral("SQL Server.ForceCreateDatabase=True\r\nForceCreateDatabase=True");
    EXPECT_EQ(TdmDatabase::BuildSpecificOptions(p), QStringLiteral("SQL Server.Provider=prCompact"));
}

TEST(Database, ProviderFacts)
{
    QStringList l;
    TdmDatabase::GetProgramProviderNames(l);
    EXPECT_EQ(l, (QStringList{"SQL Server Compact", "SQL Server", "SQLite"}));
    // The same list is used again: each call replaces what it holds and does not append. The order
    // differs between the two lists and is part of the check.
    TdmDatabase::GetAllProviderNames(l);
    EXPECT_EQ(l, (QStringList{"SQL Server", "SQLite", "SQL Server Compact"}));
    EXPECT_TRUE(TdmDatabase::IsProviderAvailable(QStringLiteral("sqlite")));
    EXPECT_FALSE(TdmDatabase::IsProviderAvailable(QStringLiteral("SQL Server Compact")));
    EXPECT_TRUE(TdmDatabase::IsFileProvider(QStringLiteral("SQL Server Compact")));
    EXPECT_FALSE(TdmDatabase::IsFileProvider(QStringLiteral("SQL Server")));
    // The Compact edition is reached through the same driver as the full server, so both share one
    // driver name.
    EXPECT_EQ(TdmDatabase::UniProviderName(QStringLiteral("SQL Server Compact")), QStringLiteral("SQL Server"));
    EXPECT_TRUE(TdmDatabase::SupportsUnicodeOption(QStringLiteral("MySQL")));
    EXPECT_FALSE(TdmDatabase::SupportsUnicodeOption(QStringLiteral("SQL Server")));
    EXPECT_TRUE(TdmDatabase::SupportsDatabaseList(QStringLiteral("SQL Server")));
    EXPECT_FALSE(TdmDatabase::SupportsDatabaseList(QStringLiteral("PostgreSQL"))); // not linked here
    QString error;
    EXPECT_FALSE(TdmDatabase::GetServerList(QStringLiteral("SQLite"), l, error));
    EXPECT_EQ(error, QStringLiteral("Typ bazy \"SQLite\" nie obsługuje wyszukiwania serwerów."));
    TDbConnectionParams p;
    p.Provider = QStringLiteral("SQL Server");
    // The missing server is noticed from the parameters alone, so the message is the module's own
    // and not a network error.
    EXPECT_FALSE(TdmDatabase::GetDatabaseList(p, l, error));
    EXPECT_EQ(error, QStringLiteral("Podaj serwer, aby pobrać listę baz danych."));
    // The two flags make the comparison ignore case and accents, so the names count as equal.
    // Removing accents keeps the case: Ż becomes Z and ł becomes l.
    EXPECT_EQ(TdmDatabase::ComparePolish(QStringLiteral("Łódź"), QStringLiteral("lodz"), true, true), 0);
    EXPECT_EQ(TdmDatabase::RemovePolishAccents(QStringLiteral("Żółć")), QStringLiteral("Zolc"));
}

TEST(Database, ConnectReportsFailuresInLastError)
{
    TTempDir dir;
    TdmDatabase db;
    // Empty options mean no request to create the file, so the missing file is an error.
    TDbConnectionParams p = SQLiteParams(dir.FilePath(QStringLiteral("brak.db")), QString());
    EXPECT_FALSE(db.Connect(p));
    EXPECT_EQ(db.LastError(), QStringLiteral("Nie znaleziono pliku bazy danych %1.").arg(p.Database));
    p.Provider = QStringLiteral("Oracle");
    EXPECT_FALSE(db.Connect(p));
    EXPECT_EQ(db.LastError(), QStringLiteral("Provider \"Oracle\" nie jest dostępny. Sprawdź instalację sterowników bazy danych i uDatabase."));
    // This provider works with files and the file is still missing, yet the message speaks of the
    // provider: its availability is checked first.
    p.Provider = QStringLiteral("SQL Server Compact");
    EXPECT_FALSE(db.Connect(p));
    EXPECT_EQ(db.LastError(), QStringLiteral("Provider \"SQL Server Compact\" nie jest dostępny. Sprawdź instalację sterowników bazy danych i uDatabase."));
    EXPECT_FALSE(db.IsConnected());

    ASSERT_TRUE(db.Connect(SQLiteParams(dir.FilePath(QStringLiteral("ok.db"))))) << db.LastError().toStdString();
    // A successful connection clears the message left by the failures above.
    EXPECT_TRUE(db.LastError().isEmpty());
    // PL_UPPER has to be set up on the connection by the program. SQLite's built-in upper()
    // changes ASCII letters alone and would leave these as they are.
    EXPECT_EQ(db.GetValue(QStringLiteral("SELECT PL_UPPER('żółć')")).toString(), QStringLiteral("ŻÓŁĆ"));
    db.StartTransaction();
    db.ExecSQL(QStringLiteral("CREATE TABLE t (a INTEGER)"));
    db.Disconnect(); // rolls the open transaction back
    ASSERT_TRUE(db.ConnectByString(QStringLiteral("Provider Name=SQLite;Database=%1;Login Prompt=False").arg(dir.FilePath(QStringLiteral("ok.db")))))
        << db.LastError().toStdString();
    // No row means a null value, so the table created inside the open transaction did not survive
    // the disconnect.
    EXPECT_TRUE(db.GetValue(QStringLiteral("SELECT name FROM sqlite_master WHERE name = 't'")).isNull());
}

TEST(Database, MissingOrEmptyDatabaseFileIsReportedAndCreatedOnlyOnRequest)
{
    TTempDir dir;
    // The folder is missing as well as the file, and a refused connection must create neither.
    const QString file = dir.FilePath(QStringLiteral("dane/ksiegi.db"));
    TdmDatabase db;
    const TDbConnectionParams p = SQLiteParams(file, QString());
    EXPECT_EQ(TdmDatabase::MissingDatabaseFileMessage(p), QStringLiteral("Nie znaleziono pliku bazy danych %1.").arg(file));
    EXPECT_TRUE(TdmDatabase::MissingDatabaseFileMessage(SQLiteParams(file)).isEmpty()); // asks to create it
    EXPECT_FALSE(db.Connect(p));
    EXPECT_FALSE(QFileInfo::exists(file));

    // An empty file would be taken for a new database: refused as well, and nothing is written into it.
    ASSERT_TRUE(QDir().mkpath(dir.FilePath(QStringLiteral("dane"))));
    QFile empty(file);
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    const QString emptyMessage = QStringLiteral("Plik bazy danych %1 jest pusty - nie zawiera danych programu.").arg(file);
    EXPECT_EQ(TdmDatabase::MissingDatabaseFileMessage(p), emptyMessage);
    EXPECT_FALSE(db.Connect(p));
    EXPECT_EQ(db.LastError(), emptyMessage);
    // The same check guards connections made for other threads, but here it raises an exception,
    // as there is no LastError to read.
    EXPECT_THROW(TdmDatabase::NewConnection(p), EDatabaseError);
    EXPECT_EQ(QFileInfo(file).size(), 0);

    QString error;
    // Creation is allowed over the existing empty file, since there is nothing in it to lose. Once
    // the file has content, the same call is refused.
    ASSERT_TRUE(TdmDatabase::CreateSQLiteDatabase(file, error)) << error.toStdString();
    EXPECT_GT(QFileInfo(file).size(), 0);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0);
    // The file holds business data, so its owner alone may read and write it.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_TRUE(TdmDatabase::MissingDatabaseFileMessage(p).isEmpty());
    ASSERT_TRUE(db.Connect(p)) << db.LastError().toStdString();
    db.ExecSQL(QStringLiteral("CREATE TABLE t (a INTEGER)"));
    db.Disconnect();
    EXPECT_FALSE(TdmDatabase::CreateSQLiteDatabase(file, error)); // a database is never replaced
    EXPECT_EQ(error, QStringLiteral("Plik bazy danych %1 już istnieje.").arg(file));
    ASSERT_TRUE(db.Connect(p));
    // The count of 1 shows that the refused creation left the earlier table untouched.
    EXPECT_EQ(db.GetValue(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name = 't'")).toInt(), 1);
}

TEST(Database, QueriesBindNamesAndValuesByPosition)
{
    TTempDir dir;
    TdmDatabase db;
    ASSERT_TRUE(db.Connect(SQLiteParams(dir.FilePath(QStringLiteral("q.db")))));
    db.ExecSQL(QStringLiteral("CREATE TABLE t (a INTEGER, b VARCHAR(5))"));
    // The third name does not occur in the statement, and its value is passed over without an
    // error. The result is the number of rows inserted.
    EXPECT_EQ(db.ExecSQL(QStringLiteral("INSERT INTO t VALUES (:a, :b)"), {"a", "b", "nieuzywany"},
                         {QVariant::fromValue<quint8>(200), QStringLiteral("x"), 5}),
              1);
    // Joins the storage type and the value: the unsigned 8-bit 200 must arrive as an integer, not
    // as text or a blob.
    EXPECT_EQ(db.GetValue(QStringLiteral("SELECT typeof(a) || a FROM t")).toString(), QStringLiteral("integer200"));
    try {
        // Two names with one value cannot be paired, so the call is refused with a message of its
        // own.
        db.OpenQuery(QStringLiteral("SELECT :a, :b"), {"a", "b"}, {1});
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Liczba nazw parametrów różni się od liczby wartości."));
    }
    auto q = db.OpenQuery(QStringLiteral("SELECT b FROM t WHERE a = :a"), {"a"}, {200});
    // The query comes back already opened and standing on its first row.
    EXPECT_EQ(q->Fields(0).AsString(), QStringLiteral("x"));
    EXPECT_TRUE(db.GetValue(QStringLiteral("SELECT b FROM t WHERE a = 0")).isNull());
    // 4000000000 is above 2147483647, the largest 32-bit signed integer, so it needs the 64-bit
    // type; -3 fits in a plain int.
    EXPECT_EQ(TdmDatabase::NormalizeParamValue(QVariant::fromValue<quint32>(4000000000u)).typeId(), QMetaType::LongLong);
    EXPECT_EQ(TdmDatabase::NormalizeParamValue(QVariant::fromValue<qint16>(-3)).typeId(), QMetaType::Int);

    // A second connection to the same file while the first is still open, as a worker thread would
    // have.
    auto worker = TdmDatabase::NewConnection(SQLiteParams(dir.FilePath(QStringLiteral("q.db"))));
    // Collations belong to a single SQLite connection, so this proves that a new one gets the
    // Polish rules too. Ignoring case and accents, "Łódź" equals "LODZ" and the result is 1.
    TDbQuery w(*worker, QStringLiteral("SELECT 'Łódź' = 'LODZ' COLLATE POLISH_CI_AI"));
    w.Open();
    EXPECT_EQ(w.Fields(0).AsInteger(), 1);
    TDbConnectionParams compact = SQLiteParams(QString());
    compact.Provider = QStringLiteral("SQL Server Compact");
    EXPECT_THROW(TdmDatabase::NewConnection(compact), EDatabaseError);
}
