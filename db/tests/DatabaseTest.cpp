#include "db/uDatabase.h"
#include "platform/testing/TempDir.h"

#include <gtest/gtest.h>

namespace {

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
    p.SpecificOptions = QStringLiteral("LockingMode=lmExclusive");
    EXPECT_EQ(TdmDatabase::BuildSpecificOptions(p), QStringLiteral("LockingMode=lmExclusive\r\nSQLite.UseUnicode=True"));
    p.Provider = QStringLiteral("SQL Server");
    p.SpecificOptions.clear();
    p.WindowsAuthentication = true;
    EXPECT_EQ(TdmDatabase::BuildSpecificOptions(p), QStringLiteral("SQL Server.Authentication=auWindows"));
    p.Provider = QStringLiteral("SQL Server Compact");
    p.SpecificOptions = QStringLiteral("SQL Server.ForceCreateDatabase=True\r\nForceCreateDatabase=True");
    EXPECT_EQ(TdmDatabase::BuildSpecificOptions(p), QStringLiteral("SQL Server.Provider=prCompact"));
}

TEST(Database, ProviderFacts)
{
    QStringList l;
    TdmDatabase::GetProgramProviderNames(l);
    EXPECT_EQ(l, (QStringList{"SQL Server Compact", "SQL Server", "SQLite"}));
    TdmDatabase::GetAllProviderNames(l);
    EXPECT_EQ(l, (QStringList{"SQL Server", "SQLite", "SQL Server Compact"}));
    EXPECT_TRUE(TdmDatabase::IsProviderAvailable(QStringLiteral("sqlite")));
    EXPECT_FALSE(TdmDatabase::IsProviderAvailable(QStringLiteral("SQL Server Compact")));
    EXPECT_TRUE(TdmDatabase::IsFileProvider(QStringLiteral("SQL Server Compact")));
    EXPECT_FALSE(TdmDatabase::IsFileProvider(QStringLiteral("SQL Server")));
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
    EXPECT_FALSE(TdmDatabase::GetDatabaseList(p, l, error));
    EXPECT_EQ(error, QStringLiteral("Podaj serwer, aby pobrać listę baz danych."));
    EXPECT_EQ(TdmDatabase::ComparePolish(QStringLiteral("Łódź"), QStringLiteral("lodz"), true, true), 0);
    EXPECT_EQ(TdmDatabase::RemovePolishAccents(QStringLiteral("Żółć")), QStringLiteral("Zolc"));
}

TEST(Database, ConnectReportsFailuresInLastError)
{
    TTempDir dir;
    TdmDatabase db;
    TDbConnectionParams p = SQLiteParams(dir.FilePath(QStringLiteral("brak.db")), QString());
    EXPECT_FALSE(db.Connect(p));
    EXPECT_EQ(db.LastError(), QStringLiteral("Nie znaleziono pliku bazy danych %1.").arg(p.Database));
    p.Provider = QStringLiteral("Oracle");
    EXPECT_FALSE(db.Connect(p));
    EXPECT_EQ(db.LastError(), QStringLiteral("Provider \"Oracle\" nie jest dostępny. Sprawdź instalację sterowników bazy danych i uDatabase."));
    p.Provider = QStringLiteral("SQL Server Compact");
    EXPECT_FALSE(db.Connect(p));
    EXPECT_EQ(db.LastError(), QStringLiteral("Provider \"SQL Server Compact\" nie jest dostępny. Sprawdź instalację sterowników bazy danych i uDatabase."));
    EXPECT_FALSE(db.IsConnected());

    ASSERT_TRUE(db.Connect(SQLiteParams(dir.FilePath(QStringLiteral("ok.db"))))) << db.LastError().toStdString();
    EXPECT_TRUE(db.LastError().isEmpty());
    EXPECT_EQ(db.GetValue(QStringLiteral("SELECT PL_UPPER('żółć')")).toString(), QStringLiteral("ŻÓŁĆ"));
    db.StartTransaction();
    db.ExecSQL(QStringLiteral("CREATE TABLE t (a INTEGER)"));
    db.Disconnect(); // rolls the open transaction back
    ASSERT_TRUE(db.ConnectByString(QStringLiteral("Provider Name=SQLite;Database=%1;Login Prompt=False").arg(dir.FilePath(QStringLiteral("ok.db")))))
        << db.LastError().toStdString();
    EXPECT_TRUE(db.GetValue(QStringLiteral("SELECT name FROM sqlite_master WHERE name = 't'")).isNull());
}

TEST(Database, QueriesBindNamesAndValuesByPosition)
{
    TTempDir dir;
    TdmDatabase db;
    ASSERT_TRUE(db.Connect(SQLiteParams(dir.FilePath(QStringLiteral("q.db")))));
    db.ExecSQL(QStringLiteral("CREATE TABLE t (a INTEGER, b VARCHAR(5))"));
    EXPECT_EQ(db.ExecSQL(QStringLiteral("INSERT INTO t VALUES (:a, :b)"), {"a", "b", "nieuzywany"},
                         {QVariant::fromValue<quint8>(200), QStringLiteral("x"), 5}),
              1);
    EXPECT_EQ(db.GetValue(QStringLiteral("SELECT typeof(a) || a FROM t")).toString(), QStringLiteral("integer200"));
    try {
        db.OpenQuery(QStringLiteral("SELECT :a, :b"), {"a", "b"}, {1});
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Liczba nazw parametrów różni się od liczby wartości."));
    }
    auto q = db.OpenQuery(QStringLiteral("SELECT b FROM t WHERE a = :a"), {"a"}, {200});
    EXPECT_EQ(q->Fields(0).AsString(), QStringLiteral("x"));
    EXPECT_TRUE(db.GetValue(QStringLiteral("SELECT b FROM t WHERE a = 0")).isNull());
    EXPECT_EQ(TdmDatabase::NormalizeParamValue(QVariant::fromValue<quint32>(4000000000u)).typeId(), QMetaType::LongLong);
    EXPECT_EQ(TdmDatabase::NormalizeParamValue(QVariant::fromValue<qint16>(-3)).typeId(), QMetaType::Int);

    auto worker = TdmDatabase::NewConnection(SQLiteParams(dir.FilePath(QStringLiteral("q.db"))));
    TDbQuery w(*worker, QStringLiteral("SELECT 'Łódź' = 'LODZ' COLLATE POLISH_CI_AI"));
    w.Open();
    EXPECT_EQ(w.Fields(0).AsInteger(), 1);
    TDbConnectionParams compact = SQLiteParams(QString());
    compact.Provider = QStringLiteral("SQL Server Compact");
    EXPECT_THROW(TdmDatabase::NewConnection(compact), EDatabaseError);
}
