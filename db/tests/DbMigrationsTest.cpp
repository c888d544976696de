/*
 * Checks the migrator, which updates a database by running the numbered steps of named modules and
 * records the finished ones as rows of wersja_bazy. A test registers steps in a migrator, runs it
 * on a SQLite file in a temporary directory, and then compares version rows, tables, error text
 * and log. Because the database is a file, a second connection can play another workstation, and
 * SQL monitors place its work at an exact transaction or count reads. The last tests cover the
 * helpers around it: table lookup, column types, table rebuild, the author name and the ready-made
 * test database.
 */
#include "db/testing/TestDatabase.h"
#include "db/testing/LogText.h"
#include "db/uCompanyRepository.h"
#include "db/uDbMigrations.h"
#include "db/uLogger.h"
#include "db/uProgramParameters.h"
#include "platform/data/DbMonitor.h"
#include "platform/data/DbQuery.h"

#include <QFile>
#include <QThread>
#include <atomic>
#include <thread>
#include <gtest/gtest.h>

namespace {

// The file may not exist yet, so the option lets SQLite create it. Opening the same path again
// gives a second, independent connection to the same data.
std::unique_ptr<TDbConnection> OpenMigrationTestDb(const QString& APath)
{
    auto c = std::make_unique<TDbConnection>(QStringLiteral("SQLite"));
    c->SetDatabase(APath);
    c->SetSpecificOptions({QStringLiteral("SQLite.ForceCreateDatabase=True")});
    c->Open();
    return c;
}

// Rows are listed by id, the order in which they were recorded, in the form "Firmy v2 description
// [author]". Two runs can then be compared as plain lists.
QStringList VersionRows(TDbConnection& AConnection)
{
    QStringList r;
    TDbQuery q(AConnection, QStringLiteral("SELECT modul, wersja, opis, wykonal FROM wersja_bazy ORDER BY id"));
    for (q.Open(); !q.Eof(); q.Next())
        r << QStringLiteral("%1 v%2 %3 [%4]").arg(q.Fields(0).AsString()).arg(q.Fields(1).AsInteger()).arg(q.Fields(2).AsString(),
                                                                                                          q.Fields(3).AsString());
    return r;
}

int MaxVersion(TDbConnection& AConnection, const QString& AModule)
{
    // An aggregate gives one row even when no row matches, so the field can be read without
    // testing for the end.
    TDbQuery q(AConnection, QStringLiteral("SELECT MAX(wersja) FROM wersja_bazy WHERE modul = :m"));
    q.ParamByName(QStringLiteral("m")).SetAsString(AModule);
    q.Open();
    return q.Fields(0).AsInteger();
}

class DbMigrationsTest : public TTempDirTest {
protected:
    void SetUp() override
    {
        // Set before the database is opened, so the log these tests read lies in their own
        // directory. The tear-down removes the variable, because the environment is shared by the
        // whole process.
        qputenv("QEV_LOG_DIRECTORY", Temp.FilePath(QStringLiteral("log")).toLocal8Bit());
        Db = OpenMigrationTestDb(Temp.FilePath(QStringLiteral("m.db")));
    }
    void TearDown() override { qunsetenv("QEV_LOG_DIRECTORY"); }
    QString LogText() const
    {
        return TestLogText();
    }
    // A member of this class is destroyed before those of the base, so the connection goes before
    // the temporary directory does.
    std::unique_ptr<TDbConnection> Db;
};

} // namespace

TEST(DbMigrator, RegistrationRefusesBadSteps)
{
    TDbMigrator m;
    // The spaces around the name are dropped: the checks below find the module as "firmy" and
    // "FIRMY".
    m.AddCommon(QStringLiteral(" Firmy "), 2, QStringLiteral("REGON firmy"), {QStringLiteral("SELECT 1")});
    // One faulty registration per entry: a blank name, a bar in the name, version 0, a version
    // already taken under another case, and statements that are blank in both lists.
    const struct {
        std::function<void()> Add;
        const char* Message;
    } cases[] = {
        {[&] { m.AddCommon(QStringLiteral("  "), 1, {}, {QStringLiteral("SELECT 1")}); }, "Podaj nazwę modułu kroku migracji."},
        {[&] { m.AddCommon(QStringLiteral("A|B"), 1, {}, {QStringLiteral("SELECT 1")}); }, "Nazwa modułu \"A|B\" nie może zawierać znaku \"|\"."},
        {[&] { m.AddCommon(QStringLiteral("X"), 0, {}, {QStringLiteral("SELECT 1")}); }, "Moduł X: numer wersji kroku musi być większy od zera (podano 0)."},
        {[&] { m.AddCommon(QStringLiteral("firmy"), 2, {}, {QStringLiteral("SELECT 1")}); }, "Moduł firmy: krok w wersji 2 jest już zarejestrowany."},
        {[&] { m.Add(QStringLiteral("Y"), 1, {}, {QStringLiteral("  ")}, {QString()}); }, "Moduł Y v1: krok nie zawiera instrukcji."},
    };
    for (const auto& c : cases) {
        try {
            c.Add();
            // Reached when a bad step was accepted; the message tells which one.
            ADD_FAILURE() << c.Message;
        } catch (const EDbMigration& e) {
            EXPECT_EQ(e.Message(), QString::fromUtf8(c.Message));
        }
    }
    // The refused steps left nothing behind: the valid first one is the single entry.
    EXPECT_EQ(m.Count(), 1);
    EXPECT_TRUE(m.HasModule(QStringLiteral("FIRMY")));
    TDbMigration step;
    step.Module = QStringLiteral("Firmy");
    step.Version = 2;
    step.Description = QStringLiteral("REGON firmy");
    // The same caption appears in the log, in error texts and in the list of pending steps.
    EXPECT_EQ(step.Caption(), QStringLiteral("Firmy v2 - REGON firmy"));
}

TEST_F(DbMigrationsTest, MigratingTwiceLeavesTheSameVersionRows)
{
    // These steps go into the shared global migrator, unlike those of the later tests, which fill
    // one of their own.
    RegisterCompanyMigrations();
    RegisterProgramParametersMigrations();
    QString error;
    ASSERT_TRUE(TDbMigrator::Global().Migrate(*Db, error)) << error.toStdString();
    const QStringList first = VersionRows(*Db);
    EXPECT_EQ(MaxVersion(*Db, QStringLiteral("Log")), 1);
    EXPECT_EQ(MaxVersion(*Db, QStringLiteral("Firmy")), 7);
    EXPECT_EQ(MaxVersion(*Db, QStringLiteral("ParametryProgramu")), 1);
    // The Log module is not registered here, yet its row comes first.
    EXPECT_TRUE(first.first().startsWith(QStringLiteral("Log v1 Tabela logu programu [")));
    EXPECT_TRUE(TableExists(*Db, QStringLiteral("dziennik")));
    EXPECT_TRUE(LogText().contains(QStringLiteral("[INFORMACJA] Zaktualizowano strukturę bazy danych: Firmy v7 - Nazwa skrócona płatnika w ZUS")));

    // Another connection to the same file acts like a second start of the program: it finds the
    // steps recorded and must add no rows.
    auto other = OpenMigrationTestDb(Temp.FilePath(QStringLiteral("m.db")));
    ASSERT_TRUE(TDbMigrator::Global().Migrate(*other, error)) << error.toStdString();
    EXPECT_EQ(VersionRows(*Db), first);
    QStringList pending;
    TDbMigrator::Global().GetPending(*Db, pending);
    EXPECT_TRUE(pending.isEmpty()) << pending.join(u',').toStdString();
}

TEST_F(DbMigrationsTest, StepsDoneMeanwhileByAnotherWorkstationAreNotRepeated)
{
    // Counts the first step's runs on either connection, since both are migrated by the same
    // object.
    int runs = 0;
    TDbMigrator migrator;
    migrator.AddProc(QStringLiteral("Proba"), 1, QStringLiteral("Tabela"), [&](TDbConnection& AConnection) {
        ++runs;
        AConnection.ExecSQL(QStringLiteral("CREATE TABLE proba (id INTEGER)"));
    });
    // Adding the same column twice fails in SQLite, so a repeated second step would show up as an
    // error.
    migrator.AddCommon(QStringLiteral("Proba"), 2, QStringLiteral("Kolumna"), {QStringLiteral("ALTER TABLE proba ADD COLUMN nazwa VARCHAR(10)")});
    // The other workstation runs its whole migration just before this one's first transaction (creating the
    // version table) or its second (the first step, after the applied steps were read).
    for (int atBegin : {1, 2}) {
        runs = 0;
        // Each round has its own file, so each starts without a version table.
        const QString path = Temp.FilePath(QStringLiteral("r%1.db").arg(atBegin));
        auto mine = OpenMigrationTestDb(path);
        auto other = OpenMigrationTestDb(path);
        int begins = 0;
        QString otherError;
        const int monitor = AddSqlMonitor([&](const TDbMonitorEvent& AEvent) {
            // Both connections report here, and the order of the conditions makes the counter rise
            // for this one's BEGIN alone. The nested migration begins transactions too, but on the
            // other connection, so it doesn't start itself again. It runs to its end inside the
            // callback, before this connection goes on.
            if (AEvent.Connection == mine.get() && AEvent.Flag == TDbTraceFlag::Transaction && AEvent.SQL == QLatin1String("BEGIN")
                && ++begins == atBegin) {
                EXPECT_TRUE(migrator.Migrate(*other, otherError)) << otherError.toStdString();
            }
        });
        QString error;
        const bool migrated = migrator.Migrate(*mine, error);
        // The callback refers to variables of this round, so it must be removed before they go out
        // of scope.
        RemoveSqlMonitor(monitor);
        EXPECT_TRUE(migrated) << atBegin << ": " << error.toStdString();
        // The one run was made by the other connection. This one found the step done once it had
        // its transaction and passed over it, still reporting success.
        EXPECT_EQ(runs, 1) << atBegin;
        EXPECT_EQ(MaxVersion(*mine, QStringLiteral("Proba")), 2) << atBegin;
        EXPECT_EQ(VersionRows(*mine).size(), 2) << atBegin;
    }
    // Two rounds with one entry each: the workstation that skipped the step did not log it as
    // done.
    EXPECT_EQ(LogText().count(QStringLiteral("Zaktualizowano strukturę bazy danych: Proba v1 - Tabela")), 2);
}

TEST_F(DbMigrationsTest, AMigrationWaitsForTheWriteLockOfAnotherWorkstation)
{
    TDbMigrator migrator;
    migrator.AddCommon(QStringLiteral("Proba"), 1, QStringLiteral("Tabela"), {QStringLiteral("CREATE TABLE proba (id INTEGER)")});
    const QString path = Temp.FilePath(QStringLiteral("m.db"));
    auto mine = std::make_unique<TDbConnection>(QStringLiteral("SQLite"));
    mine->SetDatabase(path);
    // With so short a timeout SQLite reports the lock instead of waiting it out, so the waiting
    // seen here is the migrator's own.
    mine->SetSpecificOptions({QStringLiteral("SQLite.BusyTimeout=20")});
    mine->Open();
    // Another connection holds the write lock for a while, far longer than the busy timeout.
    std::atomic<bool> locked{false};
    std::thread holder([&] {
        // The connection is opened, used and closed inside the thread, so the two threads share no
        // connection.
        auto other = OpenMigrationTestDb(path);
        other->StartTransaction();
        locked = true;
        QThread::msleep(600);
        other->Rollback();
    });
    // Without this wait the migration could finish before the lock is taken, and nothing would be
    // tested.
    while (!locked)
        QThread::msleep(5);
    QString error;
    const bool migrated = migrator.Migrate(*mine, error);
    // Joined before the checks, because destroying a thread that is still joinable ends the
    // program.
    holder.join();
    EXPECT_TRUE(migrated) << error.toStdString();
    EXPECT_TRUE(TableExists(*mine, QStringLiteral("proba")));
    // The log tells both that the update is waiting and what the database answered.
    EXPECT_TRUE(LogText().contains(QStringLiteral("Aktualizacja struktury bazy danych czeka na zakończenie pracy innego stanowiska.")));
    EXPECT_TRUE(LogText().contains(QStringLiteral("Błąd bazy danych: database is locked")));
}

TEST_F(DbMigrationsTest, AFailedStepStopsItsModuleAndLaterModules)
{
    TDbMigrator m;
    for (int v : {4, 2, 1, 3}) // registration order within a module does not matter
        m.AddProc(QStringLiteral("Proba"), v, QStringLiteral("krok %1").arg(v), [v](TDbConnection& C) {
            // The version is captured by value, since the step runs long after the loop variable
            // is gone. Step 3 creates its table first and fails afterwards, which lets the test
            // see whether the table is rolled back.
            C.ExecSQL(QStringLiteral("CREATE TABLE proba%1 (a INTEGER)").arg(v));
            if (v == 3)
                C.ExecSQL(QStringLiteral("INSERT INTO brak_tabeli VALUES (1)"));
        });
    // A module registered after the failing one; its table must not appear.
    m.AddCommon(QStringLiteral("Pozniej"), 1, QStringLiteral("po"), {QStringLiteral("CREATE TABLE pozniej (a INTEGER)")});
    QString error;
    EXPECT_FALSE(m.Migrate(*Db, error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("Aktualizacja struktury bazy danych przerwana na kroku Proba v3 - krok 3: W bazie danych brakuje tabeli")))
        << error.toStdString();
    // Steps run in version order: 1 and 2 are done and stay recorded, 3 fails, and 4 is not tried.
    EXPECT_EQ(MaxVersion(*Db, QStringLiteral("Proba")), 2);
    EXPECT_EQ(VersionRows(*Db).size(), 2);
    EXPECT_FALSE(TableExists(*Db, QStringLiteral("proba3"))); // rolled back with its step
    EXPECT_TRUE(TableExists(*Db, QStringLiteral("proba2")));
    EXPECT_FALSE(TableExists(*Db, QStringLiteral("pozniej")));
    EXPECT_TRUE(LogText().contains(QStringLiteral("[BŁĄD] ") + error));
}

TEST_F(DbMigrationsTest, ModuleKeysCompareWithoutCaseWhenReadAndWritten)
{
    TDbMigrator m;
    for (int v = 1; v <= 3; ++v)
        m.AddCommon(QStringLiteral("Firmy"), v, QStringLiteral("k%1").arg(v), {QStringLiteral("CREATE TABLE f%1 (a INTEGER)").arg(v)});
    QString error;
    // A module without rows is at version 0. The question also creates wersja_bazy in this new
    // database, which the INSERT below relies on.
    EXPECT_EQ(m.CurrentVersion(*Db, QStringLiteral("Firmy")), 0);
    // The rows are written by hand in another case and with spaces around the name, and version 2
    // is left out.
    Db->ExecSQL(QStringLiteral("INSERT INTO wersja_bazy (modul, wersja, data_wykonania) VALUES ('FIRMY', 1, '2025-01-01'), (' firmy ', 3, '2025-01-01')"));
    EXPECT_EQ(m.CurrentVersion(*Db, QStringLiteral("Firmy")), 3);
    EXPECT_EQ(m.CurrentVersion(*Db, QStringLiteral("FIRMY")), 3);
    QStringList pending;
    m.GetPending(*Db, pending);
    // Steps are compared one by one, not with the highest version: 2 is pending although 3 is
    // recorded.
    EXPECT_EQ(pending, QStringList{QStringLiteral("Firmy v2 - k2")});
    ASSERT_TRUE(m.MigrateModule(*Db, QStringLiteral("firmy"), error)) << error.toStdString();
    // The rows for 1 and 3 count as done even though their tables were never created, so f2 is the
    // one table made.
    EXPECT_FALSE(TableExists(*Db, QStringLiteral("f1")));
    EXPECT_TRUE(TableExists(*Db, QStringLiteral("f2")));
    EXPECT_FALSE(TableExists(*Db, QStringLiteral("f3")));
}

TEST_F(DbMigrationsTest, RunsRefusedBeforeTouchingTheDatabase)
{
    TDbMigrator m;
    // The statements stand in the first list and the second, which SQLite uses, is empty. One
    // filled list is enough to register the step; the lack shows when it is run.
    m.Add(QStringLiteral("TylkoSql"), 1, QStringLiteral("x"), {QStringLiteral("CREATE TABLE x (a INT)")}, {});
    QString error;
    Db->StartTransaction();
    EXPECT_FALSE(m.Migrate(*Db, error));
    EXPECT_EQ(error, QStringLiteral("Aktualizacja struktury bazy danych nie może być wykonana w otwartej transakcji."));
    Db->Rollback();
    // The run was refused before the version table was created, so the caller's transaction held
    // nothing of the migrator's.
    EXPECT_FALSE(TableExists(*Db, QStringLiteral("wersja_bazy")));
    EXPECT_FALSE(m.MigrateModule(*Db, QStringLiteral(" "), error));
    EXPECT_EQ(error, QStringLiteral("Aktualizacja struktury bazy danych: podaj nazwę modułu."));
    EXPECT_FALSE(m.MigrateModule(*Db, QStringLiteral("Brak"), error));
    EXPECT_EQ(error, QStringLiteral("Aktualizacja struktury bazy danych: moduł Brak nie ma zarejestrowanych kroków."));
    // With the transaction closed the run now gets as far as the step itself.
    EXPECT_FALSE(m.Migrate(*Db, error));
    EXPECT_EQ(error, QStringLiteral("Aktualizacja struktury bazy danych przerwana na kroku TylkoSql v1 - x: Brak instrukcji dla typu bazy \"SQLite\"."));
    // This connection is never opened, which must give an error text and not an exception.
    TDbConnection closed(QStringLiteral("SQLite"));
    EXPECT_FALSE(m.Migrate(closed, error));
    EXPECT_EQ(error, QStringLiteral("Aktualizacja struktury bazy danych: brak połączenia z bazą."));
}

TEST_F(DbMigrationsTest, DeferredModulesWaitForTheirFirstUse)
{
    TDbMigrator m;
    m.AddCommon(QStringLiteral("Zwykly"), 1, QStringLiteral("z"), {QStringLiteral("CREATE TABLE zwykly (a INTEGER)")});
    m.AddCommon(QStringLiteral("Place"), 1, QStringLiteral("p"), {QStringLiteral("CREATE TABLE place (a INTEGER)")});
    m.DeferModule(QStringLiteral("place"));
    m.DeferModule(QString());
    EXPECT_TRUE(m.IsDeferred(QStringLiteral("PLACE")));
    QString error;
    // A deferred module is left out of the general run, which still reports success. Naming the
    // module in MigrateModule is what runs it, and the case of the name doesn't matter.
    ASSERT_TRUE(m.Migrate(*Db, error));
    EXPECT_FALSE(TableExists(*Db, QStringLiteral("place")));
    ASSERT_TRUE(m.MigrateModule(*Db, QStringLiteral("Place"), error));
    EXPECT_TRUE(TableExists(*Db, QStringLiteral("place")));
}

TEST_F(DbMigrationsTest, AModuleFoundUpToDateIsNotReadAgainUntilReconnect)
{
    TDbMigrator m;
    m.AddCommon(QStringLiteral("Raz"), 1, QStringLiteral("r"), {QStringLiteral("CREATE TABLE raz (a INTEGER)")});
    int reads = 0;
    const int id = AddSqlMonitor([&](const TDbMonitorEvent& e) {
        // Matches the exact text with which the migrator reads the finished steps. If that query
        // is reworded, the counter stays at 0 and this test must follow.
        if (e.SQL == QLatin1String("SELECT modul, wersja FROM wersja_bazy"))
            ++reads;
    });
    QString error;
    EXPECT_TRUE(m.MigrateModule(*Db, QStringLiteral("Raz"), error));
    EXPECT_TRUE(m.MigrateModule(*Db, QStringLiteral("Raz"), error));
    // The first call reads the table and runs the step; the second reads nothing.
    EXPECT_EQ(reads, 1);
    Db->Close();
    // Closing and opening drops what was remembered, because the database may have changed in the
    // meantime.
    Db->Open();
    EXPECT_TRUE(m.MigrateModule(*Db, QStringLiteral("Raz"), error));
    EXPECT_EQ(reads, 2);
    m.AddCommon(QStringLiteral("Raz"), 2, QStringLiteral("r2"), {QStringLiteral("CREATE TABLE raz2 (a INTEGER)")});
    EXPECT_TRUE(m.MigrateModule(*Db, QStringLiteral("Raz"), error)); // a new step changes the marker
    EXPECT_EQ(reads, 3);
    EXPECT_TRUE(TableExists(*Db, QStringLiteral("raz2")));
    RemoveSqlMonitor(id);
}

TEST_F(DbMigrationsTest, TableExistsNormalisesNamesAndSeesNewTables)
{
    Db->ExecSQL(QStringLiteral("CREATE TABLE firma (id INTEGER)"));
    // Quotes, brackets, spaces, letter case and a leading schema name are ignored when a table is
    // looked up.
    for (const char* n : {"[dbo].[firma]", "\"firma\"", "FIRMA", " main.`firma` "})
        EXPECT_TRUE(TableExists(*Db, QString::fromLatin1(n))) << n;
    EXPECT_FALSE(TableExists(*Db, QStringLiteral("nowa")));
    TDbMigrator m;
    // A view counts as a table here, so its name must be found as well.
    m.AddCommon(QStringLiteral("Nowa"), 1, QStringLiteral("n"), {QStringLiteral("CREATE VIEW nowa AS SELECT 1 a")});
    QString error;
    ASSERT_TRUE(m.Migrate(*Db, error));
    EXPECT_TRUE(TableExists(*Db, QStringLiteral("nowa"))); // the cache was loaded before the step
}

TEST(DbMigrationTypes, ColumnTypesFollowTheEngine)
{
    // None of the three connections is opened: the types follow from the provider and its options
    // alone.
    TDbConnection sqlite(QStringLiteral("SQLite"));
    TDbConnection mssql(QStringLiteral("SQL Server"));
    TDbConnection compact(QStringLiteral("SQL Server"));
    compact.SetSpecificOptions({QStringLiteral("Provider=prCompact")});
    // The flag chooses BIGINT on SQL Server but changes nothing here, since SQLite allows
    // AUTOINCREMENT on an INTEGER key alone.
    EXPECT_EQ(DbIdentityKeyType(sqlite, false), DbIdentityKeyType(sqlite, true));
    EXPECT_EQ(DbIdentityKeyType(sqlite, true), QStringLiteral("INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT"));
    EXPECT_EQ(DbIdentityKeyType(mssql, true), QStringLiteral("BIGINT IDENTITY(1,1) NOT NULL PRIMARY KEY"));
    EXPECT_EQ(DbVarCharType(sqlite, 20), QStringLiteral("VARCHAR(20)"));
    EXPECT_EQ(DbVarCharType(mssql, 20), QStringLiteral("NVARCHAR(20)"));
    EXPECT_EQ(DbTextType(mssql), QStringLiteral("NVARCHAR(MAX)"));
    EXPECT_EQ(DbTextType(compact), QStringLiteral("NTEXT"));
    EXPECT_EQ(DbDateTimeType(compact), QStringLiteral("DATETIME"));
    EXPECT_EQ(DbDateTimeType(sqlite), QStringLiteral("TIMESTAMP"));
    EXPECT_TRUE(IsSqlServer(mssql));
    // The compact engine uses the same provider name, yet it must not be taken for the full
    // server, which has types it lacks, such as NVARCHAR(MAX).
    EXPECT_FALSE(IsSqlServer(compact));
    EXPECT_EQ(DbEngineName(compact), QStringLiteral("SQL Server Compact"));
    EXPECT_TRUE(IsSQLite(sqlite));
}

TEST_F(DbMigrationsTest, TableRebuildKeepsTheRowsOfChildTables)
{
    Db->ExecSQL(QStringLiteral("CREATE TABLE rodzic (id INTEGER PRIMARY KEY, nazwa VARCHAR(10))"));
    Db->ExecSQL(QStringLiteral("CREATE INDEX ix_rodzic_nazwa ON rodzic (nazwa)"));
    // The cascade is what makes a rebuild dangerous: with foreign keys on, dropping the parent in
    // SQLite first deletes its rows, and the children would go with them.
    Db->ExecSQL(QStringLiteral("CREATE TABLE dziecko (id INTEGER PRIMARY KEY, id_rodzic INTEGER NOT NULL "
                               "REFERENCES rodzic (id) ON DELETE CASCADE)"));
    Db->ExecSQL(QStringLiteral("INSERT INTO rodzic VALUES (1, 'a'), (2, 'b')"));
    Db->ExecSQL(QStringLiteral("INSERT INTO dziecko VALUES (10, 1), (11, 2), (12, 2)"));

    // Outside a rebuild step foreign keys are on and the helper refuses to drop the parent.
    Db->StartTransaction();
    EXPECT_THROW(RebuildSQLiteTable(*Db, QStringLiteral("rodzic"), QStringLiteral("id INTEGER PRIMARY KEY"), QStringLiteral("id")), EDbMigration);
    Db->Rollback();

    TDbMigrator m;
    m.AddRebuildProc(QStringLiteral("Przebudowa"), 1, QStringLiteral("nazwa NOT NULL, nowa kolumna"), [](TDbConnection& C) {
        // The second text defines the new table, the third names the columns to copy. The new
        // column opis is not copied and stays empty.
        RebuildSQLiteTable(C, QStringLiteral("rodzic"),
                           QStringLiteral("id INTEGER PRIMARY KEY, nazwa VARCHAR(20) NOT NULL, opis VARCHAR(50)"),
                           QStringLiteral("id, nazwa"));
    });
    QString error;
    ASSERT_TRUE(m.Migrate(*Db, error)) << error.toStdString();
    TDbQuery q(*Db, QStringLiteral("SELECT COUNT(*), (SELECT COUNT(*) FROM sqlite_master WHERE name = 'ix_rodzic_nazwa'), "
                                   "(SELECT COUNT(*) FROM pragma_table_info('rodzic')) FROM dziecko"));
    q.Open();
    // The three children are still there, the index was made again on the new table, and it has
    // three columns: id, nazwa and opis.
    EXPECT_EQ(q.Fields(0).AsInteger(), 3);
    EXPECT_EQ(q.Fields(1).AsInteger(), 1);
    EXPECT_EQ(q.Fields(2).AsInteger(), 3);
    q.Close();
    TDbQuery fk(*Db, QStringLiteral("PRAGMA foreign_keys"));
    fk.Open();
    EXPECT_EQ(fk.Fields(0).AsInteger(), 1); // on again after the step
    fk.Close();
    Db->ExecSQL(QStringLiteral("DELETE FROM rodzic WHERE id = 1")); // the child's key still points at the new table
    // Child 10 belonged to parent 1 and went with it by the cascade, which leaves 11 and 12.
    q.Open();
    EXPECT_EQ(q.Fields(0).AsInteger(), 2);
    q.Close();

    // A rebuild that would leave children without their parent is rolled back whole.
    m.AddRebuildProc(QStringLiteral("Przebudowa"), 2, QStringLiteral("zgubione wiersze"), [](TDbConnection& C) {
        RebuildSQLiteTable(C, QStringLiteral("rodzic"), QStringLiteral("id INTEGER PRIMARY KEY, nazwa VARCHAR(20), opis VARCHAR(50)"),
                           QStringLiteral("id, nazwa, opis"));
        // Foreign keys are off during the step, so this delete does not cascade and leaves
        // children 11 and 12 pointing at nothing. The step must then fail with a message that
        // names their table.
        C.ExecSQL(QStringLiteral("DELETE FROM rodzic WHERE id = 2"));
    });
    EXPECT_FALSE(m.Migrate(*Db, error));
    EXPECT_TRUE(error.contains(QStringLiteral("dziecko"))) << error.toStdString();
    q.Open();
    // Both children and the version row of step 1 are as they were before the failed step.
    EXPECT_EQ(q.Fields(0).AsInteger(), 2);
    q.Close();
    EXPECT_EQ(MaxVersion(*Db, QStringLiteral("Przebudowa")), 1);
}

TEST_F(DbMigrationsTest, TableRebuildNeverLowersTheIdCounter)
{
    // Table a: already AUTOINCREMENT; table b: a plain key moved to AUTOINCREMENT by the rebuild.
    Db->ExecSQL(QStringLiteral("CREATE TABLE a (id INTEGER PRIMARY KEY AUTOINCREMENT, nazwa VARCHAR(10))"));
    Db->ExecSQL(QStringLiteral("CREATE TABLE b (id INTEGER PRIMARY KEY, nazwa VARCHAR(10))"));
    Db->ExecSQL(QStringLiteral("INSERT INTO a (nazwa) VALUES ('1'), ('2'), ('3'), ('4'), ('5')"));
    Db->ExecSQL(QStringLiteral("INSERT INTO b (id, nazwa) VALUES (1, '1'), (2, '2')"));
    Db->ExecSQL(QStringLiteral("DELETE FROM a WHERE id >= 4"));
    // SQLite keeps the highest number given out apart from the rows. With the table empty, copying
    // rows can't restore it, so the rebuild has to carry the 5 over itself.
    Db->ExecSQL(QStringLiteral("DELETE FROM a WHERE id <= 3")); // a is empty, its counter stays at 5

    TDbMigrator m;
    m.AddRebuildProc(QStringLiteral("Licznik"), 1, QStringLiteral("przebudowa"), [](TDbConnection& C) {
        RebuildSQLiteTable(C, QStringLiteral("a"), QStringLiteral("id INTEGER PRIMARY KEY AUTOINCREMENT, nazwa VARCHAR(20)"),
                           QStringLiteral("id, nazwa"));
        RebuildSQLiteTable(C, QStringLiteral("b"), QStringLiteral("id INTEGER PRIMARY KEY AUTOINCREMENT, nazwa VARCHAR(20)"),
                           QStringLiteral("id, nazwa"));
    });
    QString error;
    ASSERT_TRUE(m.Migrate(*Db, error)) << error.toStdString();
    // The highest id left in b is 1, so the next row gets 3 only if the counter was set to 2
    // during the rebuild.
    Db->ExecSQL(QStringLiteral("DELETE FROM b WHERE id = 2"));
    Db->ExecSQL(QStringLiteral("INSERT INTO a (nazwa) VALUES ('6')"));
    Db->ExecSQL(QStringLiteral("INSERT INTO b (nazwa) VALUES ('3')"));
    TDbQuery q(*Db, QStringLiteral("SELECT (SELECT MAX(id) FROM a), (SELECT MAX(id) FROM b)"));
    q.Open();
    // Ids 1 to 5 were used once and must not be given out again, even though their rows are gone.
    EXPECT_EQ(q.Fields(0).AsInteger(), 6);
    EXPECT_EQ(q.Fields(1).AsInteger(), 3);
}

TEST(DbMigrationAuthor, FallsBackToTheAccountNameWithoutUser)
{
    const QByteArray user = qgetenv("USER");
    const QByteArray userName = qgetenv("USERNAME");
    qunsetenv("USER");
    qunsetenv("USERNAME");
    const QString author = MigrationAuthor();
    // The environment is put back before the checks, because a failed ASSERT leaves the test at
    // once and later tests would run without it.
    if (!user.isEmpty()) qputenv("USER", user);
    if (!userName.isEmpty()) qputenv("USERNAME", userName);
    ASSERT_TRUE(author.contains(u'\\'));
    // What follows the backslash is the account name, which must be found even with both variables
    // unset.
    EXPECT_FALSE(author.section(u'\\', 1).isEmpty()) << author.toStdString();
}

TEST(DbTestingFixture, GivesAMigratedDatabase)
{
    TTestDatabase db;
    EXPECT_TRUE(TableExists(db.Connection(), QStringLiteral("firma")));
    EXPECT_TRUE(TableExists(db.Connection(), QStringLiteral("parametr_programu")));
    EXPECT_GT(db.AddCompany(), 0);
    // A second connection sees the company added through the first, so both work on the same
    // database.
    auto second = db.OpenConnection();
    TDbQuery q(*second, QStringLiteral("SELECT COUNT(*) FROM firma"));
    q.Open();
    EXPECT_EQ(q.Fields(0).AsInteger(), 1);
}
