/*
 * Runs the connection layer against a real SQLite file in a temporary folder: settings, locking,
 * parameter and field types, monitors, listeners and the page cache. A second group checks the
 * connection string and the driver configuration built for SQL Server, mostly as plain text. No
 * SQL Server is needed, since the connection attempts there are expected to fail. The monitor list
 * and the FREETDSCONF variable reach beyond a single connection, so a test that adds a monitor
 * also removes it.
 */
#include "platform/data/DbMonitor.h"
#include "platform/data/OdbcConnectionString.h"
#include "SqliteTestSupport.h"
#include "platform/data/SQLiteRows.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

// GoogleTest builds a new fixture object for each test, so the connection opened in SetUp is not
// carried over from one test to the next.
class DbConnectionTest : public TTempDirTest {
protected:
    void SetUp() override { Db = OpenTestSQLite(Temp.FilePath(QStringLiteral("t.db"))); }
    std::unique_ptr<TDbConnection> Db;
};

// WAL mode is kept in the database file, but foreign_keys and busy_timeout belong to a connection
// and are lost when it closes, so they have to be set at each opening.
TEST_F(DbConnectionTest, EveryConnectionHasWalBusyTimeoutAndForeignKeys)
{
    EXPECT_EQ(ScalarOf(*Db, QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("wal"));
    EXPECT_EQ(ScalarOf(*Db, QStringLiteral("PRAGMA foreign_keys")).toLongLong(), 1);
    EXPECT_EQ(ScalarOf(*Db, QStringLiteral("PRAGMA busy_timeout")).toLongLong(), 10000);
    Db->ExecSQL(QStringLiteral("CREATE TABLE p (id INTEGER PRIMARY KEY)"));
    Db->ExecSQL(QStringLiteral("CREATE TABLE c (id INTEGER PRIMARY KEY, id_p INTEGER NOT NULL REFERENCES p (id))"));
    Db->ExecSQL(QStringLiteral("INSERT INTO p VALUES (1)"));
    Db->ExecSQL(QStringLiteral("INSERT INTO c VALUES (1, 1)"));
    // The row in c still refers to p 1, so the parent cannot go; the next insert names a parent 7
    // that does not exist. SQLite would let both pass with foreign_keys off.
    EXPECT_THROW(Db->ExecSQL(QStringLiteral("DELETE FROM p WHERE id = 1")), EDatabaseError);
    EXPECT_THROW(Db->ExecSQL(QStringLiteral("INSERT INTO c VALUES (2, 7)")), EDatabaseError);
}

// A mistyped path must give an error and leave nothing on disk, not a new empty database that
// looks like lost data.
TEST_F(DbConnectionTest, MissingFileIsNotCreatedWithoutTheOption)
{
    TDbConnection c(QStringLiteral("SQLite"));
    const QString path = Temp.FilePath(QStringLiteral("brak.db"));
    c.SetDatabase(path);
    try {
        c.Open();
        FAIL() << "opened a missing file";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Nie znaleziono pliku bazy danych %1.").arg(path));
    }
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_FALSE(c.Connected());
    // An unknown provider name is accepted by the constructor and refused at Open; registered
    // names are found without regard to case.
    TDbConnection other(QStringLiteral("Oracle"));
    EXPECT_THROW(other.Open(), EDatabaseError);
    EXPECT_TRUE(TDbConnection::IsProviderRegistered(QStringLiteral("sqlite")));
    EXPECT_FALSE(TDbConnection::IsProviderRegistered(QStringLiteral("SQL Server Compact")));
}

TEST_F(DbConnectionTest, WriteTransactionTakesTheWriteLockAtOnce)
{
    Db->ExecSQL(QStringLiteral("CREATE TABLE t (v INTEGER)"));
    // The short timeout makes the refused BEGIN fail after about 50 ms; with the 10000 ms that a
    // connection gets by default the test would wait ten seconds.
    auto second = OpenTestSQLite(Temp.FilePath(QStringLiteral("t.db")), {QStringLiteral("SQLite.BusyTimeout=50")});
    Db->StartTransaction();
    EXPECT_TRUE(Db->InTransaction());
    // BEGIN IMMEDIATE: the second writer is refused at its BEGIN, not later on its first write.
    EXPECT_THROW(second->StartTransaction(), EDatabaseError);
    EXPECT_FALSE(second->InTransaction());
    Db->ExecSQL(QStringLiteral("INSERT INTO t VALUES (1)"));
    EXPECT_EQ(ScalarOf(*second, QStringLiteral("SELECT COUNT(*) FROM t")).toLongLong(), 0); // WAL readers do not wait
    Db->Rollback();
    EXPECT_FALSE(Db->InTransaction());
    second->StartTransaction();
    second->ExecSQL(QStringLiteral("INSERT INTO t VALUES (2)"));
    second->Commit();
    // The 1 was rolled back and the 2 committed, so a sum of 3 would mean that the rollback had
    // not worked.
    EXPECT_EQ(ScalarOf(*Db, QStringLiteral("SELECT SUM(v) FROM t")).toLongLong(), 2);
}

TEST_F(DbConnectionTest, ParametersAndFieldsKeepTheirTypes)
{
    Db->ExecSQL(QStringLiteral("CREATE TABLE r (id INTEGER PRIMARY KEY AUTOINCREMENT, s VARCHAR(20), i INTEGER, b SMALLINT, "
                               "f REAL, k DECIMAL(18,4), d TIMESTAMP, bl BLOB)"));
    TDbQuery ins(*Db, QStringLiteral("INSERT INTO r (s, i, b, f, k, d, bl) VALUES (:s, :i, :b, :f, :k, :d, :bl)"));
    ins.ParamByName("s").SetAsString(QStringLiteral("Żółć"));
    // This is 2^53 + 1, the first whole number a double cannot hold: a value passed through a
    // double on its way would come back as 9007199254740992.
    ins.ParamByName("i").SetAsInt64(9007199254740993LL);
    ins.ParamByName("b").SetAsBoolean(true);
    ins.ParamByName("f").SetAsFloat(0.5);
    ins.ParamByName("k").SetAsCurrency(Currency::FromString(QStringLiteral("1234.5678")));
    const TDateTime when = EncodeDateTime(2025, 3, 1, 13, 45, 7, 123);
    ins.ParamByName("d").SetAsDateTime(when);
    // The length is given because the first byte is zero, and a QByteArray made from the pointer
    // alone would be empty.
    ins.ParamByName("bl").SetAsBlob(QByteArray("\x00\x01\x02", 3));
    ins.ExecSQL();
    EXPECT_EQ(ins.RowsAffected(), 1);
    EXPECT_EQ(Db->LastInsertId(), 1);
    ins.ParamByName("s").SetNull(TFieldType::WideString);
    ins.ExecSQL(); // prepared statement runs again with the new values

    TDbQuery q(*Db, QStringLiteral("SELECT s, i, b, f, k, d, bl FROM r ORDER BY id"));
    q.Open();
    EXPECT_EQ(q.FieldByName("s").AsString(), QStringLiteral("Żółć"));
    // The column is selected as "i" and asked for as "I": field names are matched without regard
    // to case.
    EXPECT_EQ(q.FieldByName("I").AsInt64(), 9007199254740993LL);
    // The value does not fit in 32 bits, so reading it as an integer has to raise instead of
    // returning its low bits.
    EXPECT_THROW(q.FieldByName("i").AsInteger(), EConvertError);
    EXPECT_TRUE(q.FieldByName("b").AsBoolean());
    EXPECT_EQ(q.FieldByName("f").AsFloat(), 0.5);
    // Raw counts ten-thousandths, so 1234.5678 is 12345678 with no rounding.
    EXPECT_EQ(q.FieldByName("k").AsCurrency().Raw(), 12345678);
    // SQLite has no decimal storage class, so the Bcd type has to come from the column's
    // declaration, DECIMAL(18,4).
    EXPECT_EQ(q.FieldByName("k").DataType(), TFieldType::Bcd);
    EXPECT_EQ(q.FieldByName("d").AsString(), QStringLiteral("2025-03-01 13:45:07.123"));
    EXPECT_DOUBLE_EQ(q.FieldByName("d").AsDateTime(), when);
    EXPECT_EQ(q.FieldByName("bl").AsBytes(), QByteArray("\x00\x01\x02", 3));
    EXPECT_THROW(q.FieldByName("brak"), EDatabaseError);
    q.Next();
    EXPECT_FALSE(q.Eof());
    EXPECT_TRUE(q.FieldByName("s").IsNull());
    // A NULL read as text is the empty text and does not raise; IsNull is what tells the two
    // apart.
    EXPECT_EQ(q.FieldByName("s").AsString(), QString());
    q.Next();
    EXPECT_TRUE(q.Eof());

    TDbQuery upd(*Db, QStringLiteral("UPDATE r SET s = :s WHERE id > :id"));
    upd.ParamByName("s").SetAsString(QStringLiteral("x"));
    upd.ParamByName("id").SetAsInteger(0);
    upd.ExecSQL();
    // Both rows have an id above 0: the insert ran twice, the second time with a NULL in s.
    EXPECT_EQ(upd.RowsAffected(), 2);
    TDbQuery ddl(*Db, QStringLiteral("CREATE TABLE z (a INTEGER)"));
    ddl.ExecSQL();
    // SQLite's own change counter is not reset by a CREATE TABLE and can still hold the 2 of the
    // UPDATE, so the count for such a statement cannot simply be taken from it.
    EXPECT_EQ(ddl.RowsAffected(), 0);
}

TEST_F(DbConnectionTest, TextsOfEveryLengthAndAlphabetComeBackAsBound)
{
    Db->ExecSQL(QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, s TEXT)"));
    const QString polish = QStringLiteral("Zażółć gęślą jaźń ");
    // One such character is two UTF-16 units, so 128 of them make 256 units and 129 make 258, on
    // either side of the limit.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x93\x84"); // a surrogate pair in UTF-16
    // Around the length up to which a text is converted on the stack, in one-, two-, three- and four-byte UTF-8.
    const QList<QString> texts = {QString(),
                                  QStringLiteral(""),
                                  QString(256, u'a'),
                                  QString(257, u'a'),
                                  QString(256, u'\u20AC'),
                                  QString(257, u'\u20AC'),
                                  polish.repeated(15).left(255) + emoji.left(1) + QStringLiteral("x"),
                                  emoji.repeated(128),
                                  emoji.repeated(129),
                                  polish.repeated(40)};
    TDbQuery ins(*Db, QStringLiteral("INSERT INTO t (id, s) VALUES (:id, :s)"));
    for (int i = 0; i < texts.size(); ++i) {
        ins.ParamByName("id").SetAsInteger(i);
        ins.ParamByName("s").SetAsString(texts[i]);
        ins.ExecSQL();
    }
    // The cast makes length() count bytes instead of characters: 256 euro signs give 768. SQLite
    // does the counting, so a text cut or padded while binding shows up even if reading it back
    // hides that.
    TDbQuery q(*Db, QStringLiteral("SELECT s, length(CAST(s AS BLOB)) FROM t ORDER BY id"));
    int i = 0;
    for (q.Open(); !q.Eof(); q.Next(), ++i) {
        // A lone surrogate has no UTF-8 form and toUtf8 puts a substitute in its place, so the
        // expected text is the one that has been through UTF-8, not the one given.
        const QString expected = texts[i].isNull() ? QString() : QString::fromUtf8(texts[i].toUtf8());
        EXPECT_EQ(q.Fields(0).AsString(), expected) << i;
        EXPECT_EQ(q.Fields(1).AsInteger(), texts[i].toUtf8().size()) << i;
    }
    // Guards against a loop that ended early, which would pass the checks above on fewer rows.
    EXPECT_EQ(i, texts.size());
}

TEST_F(DbConnectionTest, AmountsAreStoredAtTheirColumnScaleAndFoundAgain)
{
    // The two columns get the same amount at different scales: kwota has to round it to two places
    // while stawka keeps all four.
    Db->ExecSQL(QStringLiteral("CREATE TABLE kw (id INTEGER PRIMARY KEY, kwota DECIMAL(18,2), stawka NUMERIC(9,4))"));
    // Given is the amount bound and Stored is what the two-place column must hold. The nearest
    // double to 1.005 lies just below it and would round to 1.00, as 2.675 would to 2.67, so the
    // rounding has to be done on the decimal amount. The negative case shows that a half goes away
    // from zero, and 0.0049 that less than a half is dropped.
    struct Case {
        const char* Given;
        const char* Stored;
    };
    // SQL Server rounds to the column's scale half away from zero; so must we, before SQLite stores a REAL.
    const Case cases[] = {{"1.005", "1.01"}, {"2.675", "2.68"}, {"-0.005", "-0.01"}, {"0.0049", "0.00"}, {"123456789.12", "123456789.12"}};
    int id = 0;
    for (const Case& c : cases) {
        TDbQuery ins(*Db, QStringLiteral("INSERT INTO kw (id, kwota, stawka) VALUES (:id, :kwota, :stawka)"));
        ins.ParamByName("id").SetAsInteger(++id);
        ins.ParamByName("kwota").SetAsCurrency(Currency::FromString(QString::fromLatin1(c.Given)));
        ins.ParamByName("stawka").SetAsCurrency(Currency::FromString(QString::fromLatin1(c.Given)));
        ins.ExecSQL();
        TDbQuery q(*Db, QStringLiteral("SELECT kwota, stawka FROM kw WHERE id = :id"));
        q.ParamByName("id").SetAsInteger(id);
        q.Open();
        EXPECT_EQ(q.Fields(0).AsCurrency(), Currency::FromString(QString::fromLatin1(c.Stored))) << c.Given;
        EXPECT_EQ(q.Fields(1).AsCurrency(), Currency::FromString(QString::fromLatin1(c.Given))) << c.Given;
        // The stored REAL is the very double a parameter of the same amount binds to.
        TDbQuery f(*Db, QStringLiteral("SELECT COUNT(*) FROM kw WHERE kwota = :kwota AND id = :id"));
        f.ParamByName("kwota").SetAsCurrency(Currency::FromString(QString::fromLatin1(c.Stored)));
        f.ParamByName("id").SetAsInteger(id);
        f.Open();
        EXPECT_EQ(f.Fields(0).AsInteger(), 1) << c.Given;
    }
    // An UPDATE has to find the column's scale just as an INSERT does: 9.995 is a half at two
    // places and becomes 10.00.
    TDbQuery upd(*Db, QStringLiteral("UPDATE kw SET kwota = :kwota WHERE id = 1"));
    upd.ParamByName("kwota").SetAsCurrency(Currency::FromString(QStringLiteral("9.995")));
    upd.ExecSQL();
    EXPECT_EQ(ScalarOf(*Db, QStringLiteral("SELECT kwota FROM kw WHERE id = 1")).toDouble(), 10.0);
}

TEST_F(DbConnectionTest, MonitorSeesEveryStatementAndCanStopIt)
{
    Db->ExecSQL(QStringLiteral("CREATE TABLE t (a INTEGER)"));
    QStringList seen;
    // The monitor is added without naming a connection, so the callback picks out its own by
    // pointer. It holds seen by reference and must be removed before this function returns.
    const int id = AddSqlMonitor([&](const TDbMonitorEvent& e) {
        if (e.Flag != TDbTraceFlag::Execute || e.Connection != Db.get())
            return;
        seen << e.SQL;
        // Raising from the callback stops the statement, which shows that monitors are told before
        // it runs, not after.
        if (e.SQL.contains(QLatin1String("zabronione")))
            throw EDatabaseError(QStringLiteral("stop"));
    });
    TDbQuery q(*Db, QStringLiteral("INSERT INTO t VALUES (:a)"));
    q.ParamByName("a").SetAsInteger(1);
    q.ExecSQL();
    EXPECT_THROW(Db->ExecSQL(QStringLiteral("INSERT INTO t VALUES (2) /* zabronione */")), EDatabaseError);
    RemoveSqlMonitor(id);
    Db->ExecSQL(QStringLiteral("INSERT INTO t VALUES (3) /* zabronione */"));
    // The two are the insert of 1 and the stopped insert of 2; the CREATE TABLE came before the
    // monitor was added and the insert of 3 after it was removed.
    EXPECT_EQ(seen.size(), 2);
    // 1 + 3: the stopped statement left no row behind.
    EXPECT_EQ(ScalarOf(*Db, QStringLiteral("SELECT SUM(a) FROM t")).toLongLong(), 4);
}

TEST_F(DbConnectionTest, QueriesLetGoOfTheirStatementsWhenTheConnectionCloses)
{
    Db->ExecSQL(QStringLiteral("CREATE TABLE t (a INTEGER)"));
    Db->ExecSQL(QStringLiteral("INSERT INTO t VALUES (1), (2)"));
    TDbQuery q(*Db, QStringLiteral("SELECT a FROM t"));
    // The query stays open on its first row, so it holds a live statement when the connection
    // closes. SQLite's plain close refuses while statements are not finalized, so the query has to
    // give its own up first.
    q.Open();
    EXPECT_FALSE(q.Eof());
    int events = 0;
    const int l = Db->AddListener([&](TDbConnectionEvent) { ++events; });
    Db->Close();
    EXPECT_FALSE(q.Active());
    // One Close tells the listeners twice.
    EXPECT_EQ(events, 2);
    // Opening a query does not open its connection: after Close this raises until Db is opened
    // again.
    EXPECT_THROW(q.Open(), EDatabaseError);
    Db->Open();
    // The same query object works again after the reopening, with its text and connection kept and
    // a new statement prepared.
    q.Open();
    EXPECT_EQ(q.Fields(0).AsInteger(), 1);
    // Db belongs to the fixture and outlives the local events that the callback refers to, so a
    // later close must not reach this listener.
    Db->RemoveListener(l);
}

// A start that read much and then waits for the user gives the cached pages back; what is still being read
// and the data themselves stay.
TEST_F(DbConnectionTest, ReleasedCachedPagesLeaveMemoryAndAreReadAgain)
{
    // Gives the bytes that this connection's page cache holds now; the highest value is not kept
    // by SQLite for this counter.
    const auto cacheUsed = [this] {
        int current = 0, highest = 0;
        sqlite3_db_status(static_cast<sqlite3*>(Db->NativeHandle()), SQLITE_DBSTATUS_CACHE_USED, &current, &highest, 0);
        return current;
    };
    Db->ExecSQL(QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, tresc BLOB)"));
    // Adds 300 rows of 4000 random bytes each, 1200000 bytes in all, which is the sum expected
    // before and after the release.
    Db->ExecSQL(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300) "
                               "INSERT INTO t SELECT i, randomblob(4000) FROM n"));
    const QString sum = QStringLiteral("SELECT SUM(LENGTH(tresc)), COUNT(*) FROM t");
    EXPECT_EQ(ScalarOf(*Db, sum).toLongLong(), 1200000);
    // Checks first that the cache really is full; without this the later drop could pass on a
    // cache that had never been filled.
    ASSERT_GT(cacheUsed(), 1000000);

    // A read left half done keeps pages in use, and those may not be taken from it. That is why
    // the limit below is 100000 bytes and not zero.
    TDbQuery open(*Db, QStringLiteral("SELECT id FROM t ORDER BY id"));
    open.Open();
    SQLiteReleaseCachedPages(*Db);
    EXPECT_LT(cacheUsed(), 100000);
    open.Next();
    EXPECT_EQ(open.Fields(0).AsInteger(), 2) << "a read under way goes on";
    open.Close();
    // The same total after the release shows that only memory was given up and that the pages come
    // back from the file.
    EXPECT_EQ(ScalarOf(*Db, sum).toLongLong(), 1200000);

    Db->Close();
    SQLiteReleaseCachedPages(*Db); // closed: nothing to give back
}

// Each value is put in braces, where ";" and "=" are plain characters, so the server "srv;UID=sa"
// stays one odd server name and does not set a user. Only "}" could end a value early, and it is
// doubled: a;b}c{d=e becomes {a;b}}c{d=e}.
TEST(OdbcConnectionString, ValuesCannotAddKeywords)
{
    const QString s = BuildSqlServerOdbcConnectionString(QStringLiteral("FreeTDS"), QStringLiteral("srv;UID=sa"), 1433,
                                                         QStringLiteral("Baza"), QStringLiteral("jan"),
                                                         QStringLiteral("a;b}c{d=e"));
    EXPECT_EQ(s, QStringLiteral("DRIVER={FreeTDS};SERVER={srv;UID=sa};PORT=1433;DATABASE={Baza};UID={jan};"
                                "PWD={a;b}}c{d=e};TDS_Version=7.4;ClientCharset=UTF-8;Encryption=require"));
    // The smallest such case: an opening brace, the doubled "}" and the closing brace.
    EXPECT_EQ(OdbcQuoteValue(QStringLiteral("}")), QStringLiteral("{}}}"));
}

// Encrypted with the certificate checked unless the connection's own options say otherwise.
TEST(OdbcConnectionString, EncryptionAndTheCertificateCheckFollowTheOptions)
{
    // One set of options and the settings expected from it; an empty CaFile means that no
    // certificate file was named.
    struct Row {
        QStringList Options;
        bool Encrypt, Check;
        const char* CaFile;
    };
    // With no options both encryption and the check are on. Turning encryption off turns the check
    // off too, while trusting the server's certificate drops only the check. An option is
    // understood with or without the "SQL Server." prefix, with blanks around "=", and with no for
    // False.
    const Row rows[] = {
        {{}, true, true, ""},
        {{QStringLiteral("SQL Server.Encrypt=False")}, false, false, ""},
        {{QStringLiteral("Encrypt = no")}, false, false, ""},
        {{QStringLiteral("SQL Server.TrustServerCertificate=True")}, true, false, ""},
        {{QStringLiteral("SQL Server.Encrypt=True"), QStringLiteral("SQL Server.CAFile=/etc/ssl/firma.pem")}, true, true,
         "/etc/ssl/firma.pem"},
    };
    for (const Row& r : rows) {
        const TSqlServerTls tls = SqlServerTlsFromOptions(r.Options);
        EXPECT_EQ(tls.Encrypt, r.Encrypt) << r.Options.join(u'|').toStdString();
        EXPECT_EQ(tls.CheckCertificate, r.Check) << r.Options.join(u'|').toStdString();
        EXPECT_EQ(tls.CaFile, QString::fromLatin1(r.CaFile));
    }

    // With encryption off the FreeTDS text says request instead of require, so the keyword is
    // still written and the driver's own default does not decide.
    TSqlServerTls off;
    off.Encrypt = false;
    off.CheckCertificate = false;
    EXPECT_TRUE(BuildSqlServerOdbcConnectionString(QStringLiteral("FreeTDS"), QStringLiteral("srv"), 0, QString(), QString(),
                                                   QString(), off)
                    .endsWith(QStringLiteral(";Encryption=request")));
    // Another driver is told in its own words.
    EXPECT_TRUE(BuildSqlServerOdbcConnectionString(QStringLiteral("ODBC Driver 18 for SQL Server"), QStringLiteral("srv"), 0,
                                                   QString(), QString(), QString())
                    .endsWith(QStringLiteral(";Encrypt=yes;TrustServerCertificate=no")));
    // A server named by its section of the driver's configuration.
    EXPECT_EQ(BuildSqlServerOdbcConnectionString(QStringLiteral("FreeTDS"), QStringLiteral("srv"), 1433, QStringLiteral("B"),
                                                 QStringLiteral("u"), QStringLiteral("p"), TSqlServerTls(),
                                                 QStringLiteral("ardeno-1")),
              QStringLiteral("DRIVER={FreeTDS};SERVERNAME={ardeno-1};DATABASE={B};UID={u};PWD={p};TDS_Version=7.4;"
                             "ClientCharset=UTF-8;Encryption=require"));
}

TEST(OdbcConnectionString, CheckedServersGetAPrivateDriverConfiguration)
{
    TSqlServerTls tls;
    // The "tcp:" prefix is dropped and the part after the backslash becomes the instance line.
    // Port 0 writes no port line, and with no CaFile the system's certificates are named.
    EXPECT_EQ(FreeTdsServerSection(QStringLiteral("s"), QStringLiteral("tcp:serwer\\BIURO"), 0, tls),
              QStringLiteral("[s]\n\thost = serwer\n\tinstance = BIURO\n\ttds version = 7.4\n\tencryption = require\n"
                             "\tca file = system\n\tcheck certificate hostname = yes\n"));
    tls.CaFile = QStringLiteral("/etc/ssl/firma.pem");
    // A port written after a comma in the server name is split off into its own line, even though
    // the port argument is 0.
    EXPECT_TRUE(FreeTdsServerSection(QStringLiteral("s"), QStringLiteral("serwer,1444"), 0, tls)
                    .contains(QStringLiteral("\thost = serwer\n\tport = 1444\n")));
    EXPECT_TRUE(FreeTdsServerSection(QStringLiteral("s"), QStringLiteral("serwer"), 0, tls)
                    .contains(QStringLiteral("\tca file = /etc/ssl/firma.pem\n")));
    // The file is read line by line, so a line break in the name would let the rest of it open a
    // [global] section; such a name has to be refused, not written.
    EXPECT_THROW(FreeTdsServerSection(QStringLiteral("s"), QStringLiteral("serwer\n[global]"), 0, tls), EDatabaseError);

    // The returned name is that of the server's section in the file. The same server, port and
    // settings give the same name again, while another address gets a section of its own.
    const QString first = RegisterFreeTdsServer(QStringLiteral("127.0.0.1"), 1, TSqlServerTls());
    EXPECT_EQ(RegisterFreeTdsServer(QStringLiteral("127.0.0.1"), 1, TSqlServerTls()), first); // one section per server
    const QString second = RegisterFreeTdsServer(QStringLiteral("127.0.0.2"), 1, TSqlServerTls());
    EXPECT_NE(second, first);
    const QString path = FreeTdsConfigFile();
    // FreeTDS reads this variable to find its configuration, so the sections have no effect unless
    // it points at this very file.
    EXPECT_EQ(qgetenv("FREETDSCONF"), QFile::encodeName(path));
    struct stat st {};
    // An ASSERT, because after a failed stat the mode checked next would say nothing about the
    // file.
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    // The mask leaves the permission bits without the file type: reading and writing for the owner
    // alone, and below, a folder that nobody else can enter.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    // The first section is still there after the second was registered, so adding a server does
    // not drop the ones already in use.
    EXPECT_TRUE(text.contains(u'[' + first + QStringLiteral("]\n\thost = 127.0.0.1\n\tport = 1\n")));
    EXPECT_TRUE(text.contains(u'[' + second + QStringLiteral("]\n\thost = 127.0.0.2\n")));
    // Preparing again (as the program's start does) keeps the file and its sections.
    EXPECT_TRUE(PrepareFreeTdsConfig());
    EXPECT_EQ(FreeTdsConfigFile(), path);
    EXPECT_EQ(qgetenv("FREETDSCONF"), QFile::encodeName(path));
}

TEST(OdbcSqlServer, AServerThatDoesNotAnswerGivesEveryDiagnostic)
{
    // Nothing listens on loopback port 1: the driver manager, the FreeTDS driver and the quoted
    // connection string are all exercised, and every diagnostic record reaches the message.
    TDbConnection c(QStringLiteral("SQL Server"));
    c.SetServer(QStringLiteral("127.0.0.1"));
    c.SetPort(1);
    c.SetUserName(QStringLiteral("sa"));
    c.SetPassword(QStringLiteral("a;b}c"));
    try {
        c.Open();
        FAIL() << "connected to nothing";
    } catch (const EDatabaseError& e) {
        // 08001 is the standard SQLSTATE for a client that could not connect. The wording around
        // it differs between drivers, so the code alone is looked for.
        EXPECT_TRUE(e.Message().contains(QLatin1String("[08001]"))) << e.Message().toStdString();
    }
    // A failed Open leaves the connection closed, not half open.
    EXPECT_FALSE(c.Connected());
}

// The options are accepted when they are set and the refusal comes at Open, as the same
// EDatabaseError that callers already handle for other failures to connect.
TEST(OdbcSqlServer, UnavailableFormsSayWhy)
{
    TDbConnection compact(QStringLiteral("SQL Server"));
    compact.SetSpecificOptions({QStringLiteral("SQL Server.Provider=prCompact")});
    EXPECT_THROW(compact.Open(), EDatabaseError);
    TDbConnection windows(QStringLiteral("SQL Server"));
    windows.SetServer(QStringLiteral("localhost"));
    windows.SetSpecificOptions({QStringLiteral("SQL Server.Authentication=auWindows")});
    EXPECT_THROW(windows.Open(), EDatabaseError);
}
