// Engine failures reach the user in Polish, chosen in one place; the engine's text goes to the log hook.

#include "platform/data/DbErrors.h"
#include "SqliteTestSupport.h"

#include <QFile>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

// Provokes real failures on a SQLite file and checks, for each, the kind of the error, the message
// meant for the user and the text passed to the log hook. The fixture builds a small schema and
// installs a hook that appends to Logged; Failure() runs a failing statement and hands back the
// exception. Tests clear Logged before a step whose log entries they count, since the hook only
// adds. The last test opens no database: it passes SQL Server states, numbers and texts straight
// to the classifying functions.
struct TLoggedDbError {
    TDbErrorKind Kind;
    QString Text;
};

class DbErrorsTest : public TTempDirTest {
protected:
    void SetUp() override
    {
        // The hook captures this, so it must not outlive the fixture; TearDown takes it out again
        // before Logged is destroyed. It is set before the database is opened, so a failure during
        // the set-up is recorded too.
        SetDbErrorLogHook([this](TDbErrorKind AKind, const QString& AText) { Logged.push_back({AKind, AText}); });
        Db = OpenTestSQLite(Temp.FilePath(QStringLiteral("e.db")));
        // The table carries a named UNIQUE, a named CHECK, a NOT NULL and a primary key, so one
        // INSERT can break just the rule a case is about.
        Db->ExecSQL(QStringLiteral("CREATE TABLE firma (id INTEGER PRIMARY KEY, nip VARCHAR(10) NOT NULL, nazwa VARCHAR(20), "
                                   "kod VARCHAR(5), CONSTRAINT uq_firma_nip UNIQUE (nip), "
                                   "CONSTRAINT ck_firma_nazwa CHECK (nazwa <> ''))"));
        // A unique index made apart from the table, so that names are looked for among indexes as
        // well as among the constraints in the table's definition.
        Db->ExecSQL(QStringLiteral("CREATE UNIQUE INDEX ix_firma_kod ON firma (kod)"));
        Db->ExecSQL(QStringLiteral("CREATE TABLE faktura (id INTEGER PRIMARY KEY, id_firma INTEGER NOT NULL REFERENCES firma (id))"));
        Db->ExecSQL(QStringLiteral("INSERT INTO firma (id, nip, nazwa, kod) VALUES (1, '5260250274', 'Alfa', 'A')"));
        // This invoice refers to firma 1, which is what makes deleting that firma a foreign key
        // violation.
        Db->ExecSQL(QStringLiteral("INSERT INTO faktura (id, id_firma) VALUES (1, 1)"));
    }
    void TearDown() override
    {
        SetDbErrorLogHook(nullptr);
        // The message is registered through a free function and not on Db, so closing the
        // connection would not undo it; an empty text is put in its place for the tests that
        // follow.
        RegisterDbConstraintMessage(QStringLiteral("uq_firma_nip"), {});
    }
    // Returns the error by value, so the caller can look at it after the catch block has ended. A
    // statement that succeeds is reported with ADD_FAILURE, because gtest's fatal assertions need
    // a function returning void; the empty error then lets the caller's checks run on.
    EDatabaseError Failure(TDbConnection& AConnection, const QString& ASql)
    {
        try {
            AConnection.ExecSQL(ASql);
        } catch (const EDatabaseError& e) {
            return e;
        }
        ADD_FAILURE() << "no error: " << ASql.toStdString();
        return EDatabaseError(QString());
    }

    std::unique_ptr<TDbConnection> Db;
    std::vector<TLoggedDbError> Logged;
};

} // namespace

TEST_F(DbErrorsTest, ConstraintViolationsGiveTheirKindNameAndPolishMessage)
{
    // Registered in capitals although the table spells the name in small letters: the first case
    // gets this message only if the lookup ignores case.
    RegisterDbConstraintMessage(QStringLiteral("UQ_FIRMA_NIP"), QStringLiteral("Firma o tym numerze NIP już istnieje."));
    struct Case {
        const char* Sql;
        TDbErrorKind Kind;
        const char* Constraint;
        const char* Message;
        const char* EngineText;
    };
    // SQLite names the columns of a broken UNIQUE rule, not the rule, so "firma.nip" has to be
    // traced back to uq_firma_nip through the schema. In the second case nip '1' is new and only
    // kod 'A' is taken, which singles out ix_firma_kod; no text is registered for it, so the
    // general message is expected. A repeated primary key has no constraint name, hence the empty
    // string. All the statements fail, so no case changes the rows the next one relies on.
    const Case cases[] = {
        {"INSERT INTO firma (nip, nazwa) VALUES ('5260250274', 'Beta')", TDbErrorKind::Unique, "uq_firma_nip",
         "Firma o tym numerze NIP już istnieje.", "UNIQUE constraint failed: firma.nip"},
        {"INSERT INTO firma (nip, nazwa, kod) VALUES ('1', 'Beta', 'A')", TDbErrorKind::Unique, "ix_firma_kod",
         "Nie można zapisać zmian: taki wpis już istnieje, a ta wartość musi być niepowtarzalna.", "UNIQUE constraint failed: firma.kod"},
        {"INSERT INTO firma (id, nip, nazwa) VALUES (1, '2', 'Beta')", TDbErrorKind::Unique, "",
         "Nie można zapisać zmian: taki wpis już istnieje, a ta wartość musi być niepowtarzalna.", "UNIQUE constraint failed: firma.id"},
        {"INSERT INTO firma (nip, nazwa) VALUES ('3', '')", TDbErrorKind::Check, "ck_firma_nazwa",
         "Nie można zapisać zmian: wartość nie spełnia warunków poprawności.", "CHECK constraint failed: ck_firma_nazwa"},
        {"INSERT INTO firma (nip) VALUES (NULL)", TDbErrorKind::NotNull, "", "Nie można zapisać zmian: brak wymaganej wartości.",
         "NOT NULL constraint failed: firma.nip"},
        {"DELETE FROM firma WHERE id = 1", TDbErrorKind::ForeignKey, "",
         "Nie można zapisać zmian: wpis jest powiązany z innymi danymi albo wskazuje dane, których nie ma.",
         "FOREIGN KEY constraint failed"},
    };
    for (const Case& c : cases) {
        Logged.clear();
        const EDatabaseError e = Failure(*Db, QString::fromUtf8(c.Sql));
        EXPECT_EQ(e.Kind(), c.Kind) << c.Sql;
        EXPECT_TRUE(e.IsConstraintViolation()) << c.Sql;
        EXPECT_EQ(e.ConstraintName(), QString::fromUtf8(c.Constraint)) << c.Sql;
        EXPECT_EQ(e.Message(), QString::fromUtf8(c.Message)) << c.Sql;
        EXPECT_EQ(e.EngineText(), QString::fromUtf8(c.EngineText)) << c.Sql;
        // Fatal on purpose: the lines below read Logged[0], which does not exist if nothing was
        // logged.
        ASSERT_EQ(Logged.size(), 1u) << c.Sql;
        EXPECT_TRUE(Logged[0].Text.startsWith(QString::fromUtf8(c.EngineText))) << Logged[0].Text.toStdString();
        // The log entry also holds the failing SQL, which the message for the user, compared as a
        // whole above, leaves out.
        EXPECT_TRUE(Logged[0].Text.contains(QString::fromUtf8(c.Sql))) << Logged[0].Text.toStdString();
    }
    // A fault of the program keeps the engine's text and is not logged here (its caller reports it).
    Logged.clear();
    const EDatabaseError e = Failure(*Db, QStringLiteral("SELEKT 1"));
    EXPECT_EQ(e.Kind(), TDbErrorKind::Other);
    EXPECT_TRUE(e.Message().contains(QStringLiteral("syntax error"))) << e.Message().toStdString();
    EXPECT_TRUE(Logged.empty());
}

namespace {

// Installed on every new SQLite connection of the test: a function that fails as the disk would, and a
// small length limit so that "too big" needs no gigabyte of data.
int DbErrorsTestExtension(sqlite3* ADb, char**, const sqlite3_api_routines*)
{
    // The limit is in bytes and belongs to this connection alone; zeroblob(20000) in the test
    // below is twice as long.
    sqlite3_limit(ADb, SQLITE_LIMIT_LENGTH, 10000);
    return sqlite3_create_function_v2(
        ADb, "awaria_dysku", 0, SQLITE_UTF8, nullptr,
        [](sqlite3_context* AContext, int, sqlite3_value**) {
            // The order matters: sqlite3_result_error() resets the code to SQLITE_ERROR, so the
            // I/O code has to be set after the text. Setting the code second keeps the text
            // already given.
            sqlite3_result_error(AContext, "disk I/O error", -1);
            sqlite3_result_error_code(AContext, SQLITE_IOERR_WRITE);
        },
        nullptr, nullptr, nullptr);
}

} // namespace

TEST_F(DbErrorsTest, DiskMissingTablesAndOversizedValuesReachTheUserInPolish)
{
    // sqlite3_auto_extension() is declared to take a function without parameters but calls it with
    // the three of an extension's entry point, hence the cast.
    const auto entry = reinterpret_cast<void (*)()>(&DbErrorsTestExtension);
    ASSERT_EQ(sqlite3_auto_extension(entry), SQLITE_OK);
    // The registration holds for the whole process. The destructor withdraws it on every way out,
    // including the return made by a failed ASSERT; otherwise connections opened by later tests
    // would get the small length limit too.
    struct TCancel {
        void (*Entry)();
        ~TCancel() { sqlite3_cancel_auto_extension(Entry); }
    } cancel{entry};
    struct Case {
        const char* Sql;
        // May be null; then the test only checks that the engine's text does not show in the
        // message.
        const char* Message;
        const char* EngineText;
    };
    const Case cases[] = {
        {"INSERT INTO firma (nip, nazwa) SELECT awaria_dysku(), 'x'",
         "Błąd odczytu lub zapisu pliku bazy danych na dysku. Sprawdź dysk i dostęp do pliku bazy danych, a następnie spróbuj ponownie.",
         "disk I/O error"},
        {"SELECT * FROM brak_tabeli",
         "W bazie danych brakuje tabeli albo kolumny, której potrzebuje program - baza jest niepełna albo pochodzi z innej wersji "
         "programu. Zaktualizuj bazę danych albo odtwórz ją z kopii zapasowej.",
         "no such table: brak_tabeli"},
        {"UPDATE firma SET brak = 1", nullptr, "no such column: brak"},
        {"INSERT INTO firma (nip, nazwa) VALUES ('7', zeroblob(20000))",
         "Tekst albo plik jest za duży, aby go zapisać w bazie danych.", "string or blob too big"},
    };
    // Opened after the registration, because the extension runs only when a connection is opened.
    // Db dates from SetUp and has neither awaria_dysku() nor the limit.
    auto second = OpenTestSQLite(Temp.FilePath(QStringLiteral("e.db")));
    for (const Case& c : cases) {
        Logged.clear();
        const EDatabaseError e = Failure(*second, QString::fromUtf8(c.Sql));
        EXPECT_EQ(e.Kind(), TDbErrorKind::Other) << c.Sql;
        EXPECT_FALSE(e.Message().contains(QString::fromUtf8(c.EngineText))) << c.Sql;
        if (c.Message) {
            EXPECT_EQ(e.Message(), QString::fromUtf8(c.Message)) << c.Sql;
        }
        EXPECT_EQ(e.EngineText(), QString::fromUtf8(c.EngineText)) << c.Sql;
        ASSERT_EQ(Logged.size(), 1u) << c.Sql;
        EXPECT_TRUE(Logged[0].Text.startsWith(QString::fromUtf8(c.EngineText))) << Logged[0].Text.toStdString();
    }
    // The one row is the firma from SetUp; both failing INSERTs must have left nothing behind.
    EXPECT_EQ(ScalarOf(*second, QStringLiteral("SELECT COUNT(*) FROM firma")).toInt(), 1); // nothing written

    // A database in a folder that is not there.
    Logged.clear();
    TDbConnection missing(QStringLiteral("SQLite"));
    missing.SetDatabase(Temp.FilePath(QStringLiteral("brak/x.db")));
    // Even when asked to create the database, SQLite makes the file but not the folder above it,
    // so opening must fail.
    missing.SetSpecificOptions({QStringLiteral("SQLite.ForceCreateDatabase=True")});
    try {
        missing.Open();
        ADD_FAILURE() << "opened a database in a missing folder";
    } catch (const EDatabaseError& e) {
        // Only the end is compared, which leaves room for text before it; the expected part comes
        // from DbEngineFaultMessage() and not from a copy of the sentence.
        EXPECT_TRUE(e.Message().endsWith(DbEngineFaultMessage(TDbEngineFault::CannotOpen))) << e.Message().toStdString();
    }
    EXPECT_EQ(Logged.size(), 1u);
}

TEST_F(DbErrorsTest, BusyFullReadOnlyAndDamagedDatabases)
{
    // Another connection holds the write lock.
    auto second = OpenTestSQLite(Temp.FilePath(QStringLiteral("e.db")), {QStringLiteral("SQLite.BusyTimeout=50")});
    // Db keeps this transaction, and with it the write lock, until the Rollback below. The short
    // busy timeout given to the second connection keeps each refusal to a brief wait.
    Db->StartTransaction();
    Db->ExecSQL(QStringLiteral("INSERT INTO firma (nip, nazwa) VALUES ('9', 'Gamma')"));
    // The lock is met in two ways: by a write outside a transaction, and by BEGIN IMMEDIATE, which
    // asks for the lock at once.
    for (const char* sql : {"INSERT INTO firma (nip, nazwa) VALUES ('8', 'Delta')", "BEGIN IMMEDIATE"}) {
        Logged.clear();
        const EDatabaseError busy = Failure(*second, QString::fromLatin1(sql));
        EXPECT_EQ(busy.Kind(), TDbErrorKind::Busy) << sql;
        EXPECT_EQ(busy.Message(), QStringLiteral("Baza danych jest zajęta przez inne stanowisko - spróbuj ponownie."));
        ASSERT_EQ(Logged.size(), 1u);
        EXPECT_EQ(Logged[0].Kind, TDbErrorKind::Busy);
        EXPECT_TRUE(Logged[0].Text.startsWith(QStringLiteral("database is locked"))) << Logged[0].Text.toStdString();
    }
    // The refusal is expected from StartTransaction() itself, not first from a later write within
    // the transaction.
    EXPECT_THROW(second->StartTransaction(), EDatabaseError);
    // Frees the lock and drops the 'Gamma' row; the steps below write through both connections
    // again.
    Db->Rollback();

    // No room left: the file may not grow past its page limit.
    Db->ExecSQL(QStringLiteral("CREATE TABLE duzo (t TEXT)"));
    // Counted after duzo was created, so that its page is included. With a count of 8 the limit
    // becomes 9, while 100000 bytes need about 25 pages of 4096 bytes.
    TDbQuery pages(*Db, QStringLiteral("PRAGMA page_count"));
    pages.Open();
    Db->ExecSQL(QStringLiteral("PRAGMA max_page_count = %1").arg(pages.Fields(0).AsInteger() + 1));
    pages.Close();
    const EDatabaseError full = Failure(*Db, QStringLiteral("INSERT INTO duzo VALUES (zeroblob(100000))"));
    EXPECT_EQ(full.Kind(), TDbErrorKind::DiskFull);
    EXPECT_EQ(full.Message(), QStringLiteral("Brak miejsca na dysku - nie można zapisać zmian w bazie danych. Zwolnij miejsce na dysku i spróbuj ponownie."));

    // query_only makes this connection refuse changes while the file stays writable, so the test
    // does not depend on file permissions or on the user running it.
    second->ExecSQL(QStringLiteral("PRAGMA query_only = 1"));
    const EDatabaseError readOnly = Failure(*second, QStringLiteral("DELETE FROM faktura"));
    EXPECT_EQ(readOnly.Kind(), TDbErrorKind::ReadOnly);
    EXPECT_EQ(readOnly.Message(), QStringLiteral("Baza danych jest tylko do odczytu - nie można zapisać zmian. Sprawdź uprawnienia do pliku bazy danych."));

    // A file that is no database.
    const QString junk = Temp.FilePath(QStringLiteral("smieci.db"));
    QFile f(junk);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The file must not be empty, because SQLite takes an empty file for a new database. Bytes of
    // 'x' cannot match the header it looks for.
    f.write(QByteArray(8192, 'x'));
    f.close();
    Logged.clear();
    TDbConnection c(QStringLiteral("SQLite"));
    c.SetDatabase(junk);
    try {
        // SQLite puts off reading the header until the first access to the file, so the error
        // comes here only as long as Open() also reads something from the database.
        c.Open();
        FAIL() << "opened a file that is no database";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Kind(), TDbErrorKind::Corrupt);
        EXPECT_EQ(e.Message(), QStringLiteral("Plik bazy danych jest uszkodzony albo nie jest bazą danych. Odtwórz bazę danych z kopii zapasowej."));
    }
    ASSERT_EQ(Logged.size(), 1u);
    EXPECT_TRUE(Logged[0].Text.startsWith(QStringLiteral("file is not a database"))) << Logged[0].Text.toStdString();
}

TEST(DbErrors, SqlServerDiagnosticsByStateAndErrorNumber)
{
    struct Case {
        const char* State;
        int Native;
        const char* Text;
        TDbErrorKind Kind;
        const char* Constraint;
    };
    // Neither the state nor the number is enough alone. State 23000 covers four kinds here, and
    // 42000 stands for both a full log (9002) and a damaged page (824). Number 547 is a foreign
    // key or a CHECK depending on the text, while HYT00 comes with number 0 and is told by its
    // state. Names stand in single or double quotes, and for 2601 the table is quoted before the
    // index, so the first quoted word is not always the constraint.
    const Case cases[] = {
        {"23000", 2627, "Violation of UNIQUE KEY constraint 'uq_firma_nip'. Cannot insert duplicate key in object 'dbo.firma'.",
         TDbErrorKind::Unique, "uq_firma_nip"},
        {"23000", 2601, "Cannot insert duplicate key row in object 'dbo.firma' with unique index 'ix_firma_kod'.",
         TDbErrorKind::Unique, "ix_firma_kod"},
        {"23000", 547, "The DELETE statement conflicted with the REFERENCE constraint \"fk_faktura_firma\".",
         TDbErrorKind::ForeignKey, "fk_faktura_firma"},
        {"23000", 547, "The INSERT statement conflicted with the CHECK constraint \"ck_firma_nazwa\".", TDbErrorKind::Check,
         "ck_firma_nazwa"},
        {"23000", 515, "Cannot insert the value NULL into column 'nip'", TDbErrorKind::NotNull, ""},
        {"40001", 1205, "Transaction was deadlocked on lock resources with another process", TDbErrorKind::Busy, ""},
        {"HY000", 1222, "Lock request time out period exceeded.", TDbErrorKind::Busy, ""},
        {"HYT00", 0, "Timeout expired", TDbErrorKind::Busy, ""},
        {"42000", 9002, "The transaction log for database 'ksiegi' is full", TDbErrorKind::DiskFull, ""},
        {"25000", 3906, "Failed to update database \"ksiegi\" because the database is read-only.", TDbErrorKind::ReadOnly, ""},
        {"42000", 824, "SQL Server detected a logical consistency-based I/O error", TDbErrorKind::Corrupt, ""},
        {"42S02", 208, "Invalid object name 'brak'.", TDbErrorKind::Other, ""},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf8(c.Text);
        EXPECT_EQ(OdbcErrorKind(QString::fromLatin1(c.State), c.Native, text), c.Kind) << c.Text;
        // Leans on the order of the enumerators: moving a kind across Unique changes which cases
        // have their constraint name checked.
        if (c.Kind >= TDbErrorKind::Unique) {
            EXPECT_EQ(SqlServerConstraintName(text), QString::fromUtf8(c.Constraint)) << c.Text;
        }
    }
    // Failures of the kind Other the user can act on, told by the states of the joined diagnostics.
    EXPECT_EQ(OdbcEngineFault(QStringLiteral("[42S02] Invalid object name 'brak'.")), TDbEngineFault::MissingObject);
    // Two diagnostics in one text: the first, 01000, is only a warning, so the search must go on
    // to 22001.
    EXPECT_EQ(OdbcEngineFault(QStringLiteral("[01000] x [22001] String or binary data would be truncated.")), TDbEngineFault::TooBig);
    EXPECT_EQ(OdbcEngineFault(QStringLiteral("[08S01] Communication link failure")), TDbEngineFault::IoError);
    // A syntax error is a fault of the program, with nothing for the user to act on, so no engine
    // fault is reported.
    EXPECT_EQ(OdbcEngineFault(QStringLiteral("[42000] Incorrect syntax near 'FORM'.")), TDbEngineFault::None);
}
