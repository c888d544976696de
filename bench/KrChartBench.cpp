// Chart-of-accounts writes: the copy of a six-level chart of 5,000 accounts into the next year and
// 10,000 dictionary accounts created on demand (then 10,000 calls that find them), each in one
// transaction, beside the same inserts run in one transaction by the sqlite3 shell on a copy of the file.
// Usage: bench_kr_chart [accounts] [dictionary-items]

#include "bench/BenchReference.h"
#include "bench/KrBenchSupport.h"
#include "db/uDbParams.h"
#include "platform/data/DbConnection.h"
#include "platform/data/DbQuery.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

namespace {

double KrBenchSeconds(const QElapsedTimer& ATimer) { return static_cast<double>(ATimer.nsecsElapsed()) / 1e9; }

// A chart of AAccounts accounts over six levels: ten synthetic accounts, four sub-accounts under each
// account of levels 1 to 4, and the rest at level 6, one under each level-5 account in turn.
TKrAccounts KrBenchChart(qint32 ACompanyId, qint32 AYearId, int AAccounts)
{
    // The first five levels hold 10 + 40 + 160 + 640 + 2,560 = 3,410 accounts whatever AAccounts
    // says; only a larger number adds level 6. For 5,000 that is 1,590 accounts, one under each of
    // the first 1,590 at level 5.
    TKrAccounts chart;
    auto add = [&](const QString& ANumber) {
        TKrAccount a;
        InitKrAccount(a, ACompanyId, AYearId);
        a.Number = ANumber;
        a.Name = QStringLiteral("Konto ") + ANumber;
        a.Kind = kakCost;
        chart.append(a);
    };
    QStringList level{};
    for (int i = 0; i < 10; ++i)
        level << QString::number(500 + i);
    for (const QString& n : level)
        add(n);
    // Each pass replaces level with the accounts it has just made, so after the loop level holds
    // level 5 alone. Parents are appended before their children, and the chart is later saved in
    // this order.
    for (int depth = 2; depth <= 5; ++depth) {
        QStringList next;
        for (const QString& parent : level)
            for (int i = 1; i <= 4; ++i) {
                next << parent + u'-' + QString::number(i);
                add(next.last());
            }
        level = next;
    }
    // The remainder goes round the level-5 accounts and the quotient numbers the round: i = 0 adds
    // 500-1-1-1-1-1, and i = 2560 returns to the same parent with the suffix -2. The loop ends
    // because add enlarges the chart each time.
    for (int i = 0; chart.size() < AAccounts; ++i)
        add(level.at(i % level.size()) + u'-' + QString::number(1 + i / level.size()));
    return chart;
}

QString KrSqlValue(const TDbField& AField)
{
    // NULL is tested first; read as a value it could not be told from an empty text or a zero.
    if (AField.IsNull())
        return QStringLiteral("NULL");
    const QVariant v = AField.Value();
    // A quote inside the text is doubled, as SQL requires: O'Hara becomes 'O''Hara'. Other types
    // are written without quotes.
    if (v.typeId() == QMetaType::QString)
        return u'\'' + v.toString().replace(u'\'', QStringLiteral("''")) + u'\'';
    return v.toString();
}

// The rows of kr_konto with an id above AFromId as INSERT statements in one transaction.
QByteArray KrInsertScript(TDbConnection& AConnection, qint32 AFromId)
{
    // A single transaction gives the shell the same terms as the repository's timed write;
    // IMMEDIATE takes the write lock at the start.
    QString script = QStringLiteral("BEGIN IMMEDIATE;\n");
    // Ids are assigned upwards, so the rows above AFromId are those added since it was read. Their
    // order repeats the order of the inserts, and the id column is written out too, so the shell
    // stores the same keys.
    TDbQuery q(AConnection, QStringLiteral("SELECT * FROM kr_konto WHERE id > :id ORDER BY id"));
    SetParamInt(q, QStringLiteral("id"), AFromId);
    q.Open();
    // Column names come from the result itself, so the script follows the table when a column is
    // added.
    QStringList columns;
    for (int i = 0; i < q.FieldCount(); ++i)
        columns << q.Fields(i).FieldName();
    const QString head = QStringLiteral("INSERT INTO kr_konto (") + columns.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (");
    for (; !q.Eof(); q.Next()) {
        QStringList values;
        for (int i = 0; i < q.FieldCount(); ++i)
            values << KrSqlValue(q.Fields(i));
        script += head + values.join(QStringLiteral(", ")) + QStringLiteral(");\n");
    }
    script += QStringLiteral("COMMIT;\n");
    return script.toUtf8();
}

// Seconds the sqlite3 shell takes to run the script on a copy of ABase, or -1 when it failed.
double KrShellSeconds(const QTemporaryDir& ADir, const QString& ABase, const QByteArray& AScript, const QString& AName)
{
    const QString copy = ADir.filePath(AName + QStringLiteral(".db"));
    // QFile::copy does not overwrite, so a copy left under this name has to go first.
    QFile::remove(copy);
    QFile::copy(ABase, copy);
    const QString scriptFile = ADir.filePath(AName + QStringLiteral(".sql"));
    QFile f(scriptFile);
    f.open(QIODevice::WriteOnly);
    f.write(AScript);
    // Closing writes out the buffered end of the script before the shell reads the file as its
    // input.
    f.close();
    QProcess p;
    p.setStandardInputFile(scriptFile);
    QElapsedTimer t;
    // The time includes starting the shell and opening the database, not only the inserts; this
    // weighs more when the script is short.
    t.start();
    // With -bail the shell stops at the first failing statement instead of running on through the
    // rest of the script.
    p.start(QStringLiteral("sqlite3"), {QStringLiteral("-bail"), copy});
    if (!BenchProcessFinished(p, QStringLiteral("sqlite3")))
        return -1;
    return KrBenchSeconds(t);
}

qint32 KrMaxAccountId(TDbConnection& AConnection)
{
    // MAX over an empty table is NULL; COALESCE turns it into 0, below which no row lies, so all
    // later rows count as new.
    TDbQuery q(AConnection, QStringLiteral("SELECT COALESCE(MAX(id), 0) FROM kr_konto"));
    q.Open();
    return q.Fields(0).AsInteger();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Text that is not a number gives 0. For the accounts that still builds the five upper levels;
    // for the items the loops below do nothing.
    const int accounts = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 5000;
    const int items = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 10000;
    TKrBenchBook book(QStringLiteral("ksiegi.db"));
    const QTemporaryDir& dir = book.Dir;
    const QString& file = book.File;
    TDbConnection* connection = &book.Connection;
    TKrRepository& repo = *book.Core;
    const TCompany& firm = book.Firm;
    const TKrYear& source = book.Year;
    TKrYear target;
    InitKrYear(target, firm.Id, EncodeDate(2026, 1, 1), EncodeDate(2026, 12, 31));
    // The target year must exist before the copy, which addresses it by id.
    repo.CreateYear(target, QStringLiteral("bench"));

    TKrAccounts chart = KrBenchChart(firm.Id, source.Id, accounts);
    TKrAccount contractors;
    InitKrAccount(contractors, firm.Id, source.Id);
    contractors.Number = QStringLiteral("201");
    contractors.Name = QStringLiteral("Rozrachunki z odbiorcami");
    contractors.Kind = kakAssetLiability;
    // This account is the parent of the dictionary accounts made later. It is added to the source
    // chart, so it reaches the target year through CopyAccounts, and the copy therefore has to run
    // before the EnsureDictionaryAccount calls.
    contractors.Dictionary = kdkContractor;
    contractors.Settlement = true;
    chart.append(contractors);
    QElapsedTimer t;
    t.start();
    repo.InTransaction([&] {
        for (TKrAccount& a : chart)
            repo.SaveAccountUnchecked(a, QStringLiteral("bench"));
    });
    std::printf("SaveAccount of the %lld-account source chart, one transaction: %.3f s\n", static_cast<long long>(chart.size()),
                KrBenchSeconds(t));

    // The file as it stands before the timed writes, for the shell to repeat them on.
    connection->ExecSQL(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    const QString before = dir.filePath(QStringLiteral("przed.db"));
    // Only the main file is copied, which is why the checkpoint above first brings the log's
    // contents into it.
    QFile::copy(file, before);

    // Read just before the timed write, so that the script made afterwards holds the rows of that
    // write and no others.
    qint32 lastId = KrMaxAccountId(*connection);
    t.restart();
    repo.CopyAccounts(source.Id, target.Id, QStringLiteral("bench"));
    const double copySeconds = KrBenchSeconds(t);
    const QByteArray copyScript = KrInsertScript(*connection, lastId);
    const double copyShell = KrShellSeconds(dir, before, copyScript, QStringLiteral("kopia"));
    // A failed shell run returns -1, and the ratio is then printed as 0.00.
    std::printf("CopyAccounts of %lld accounts: %.3f s; the same inserts in the sqlite3 shell: %.3f s (ratio %.2f)\n",
                static_cast<long long>(chart.size()), copySeconds, copyShell, copyShell > 0 ? copySeconds / copyShell : 0.0);

    connection->ExecSQL(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    // The second comparison needs a base that already contains the copied chart, with account 201
    // of the target year, so the earlier base is replaced.
    QFile::remove(before);
    QFile::copy(file, before);
    lastId = KrMaxAccountId(*connection);
    t.restart();
    repo.InTransaction([&] {
        // Each i is a different dictionary item, so each call has an account to create.
        for (int i = 1; i <= items; ++i)
            repo.EnsureDictionaryAccount(target.Id, QStringLiteral("201"), {kdkContractor, i, QString(), QStringLiteral("Kontrahent")},
                                         QStringLiteral("bench"));
    });
    const double ensureSeconds = KrBenchSeconds(t);
    const QByteArray ensureScript = KrInsertScript(*connection, lastId);
    const double ensureShell = KrShellSeconds(dir, before, ensureScript, QStringLiteral("slownik"));
    std::printf("EnsureDictionaryAccount creating %d accounts: %.3f s; the same inserts in the sqlite3 shell: %.3f s (ratio %.2f)\n",
                items, ensureSeconds, ensureShell, ensureShell > 0 ? ensureSeconds / ensureShell : 0.0);

    t.restart();
    // The same year, parent and item numbers as above, so each call meets an account that exists.
    // The name is left empty because nothing is created. These calls run outside InTransaction.
    for (int i = 1; i <= items; ++i)
        repo.EnsureDictionaryAccount(target.Id, QStringLiteral("201"), {kdkContractor, i, QString(), QString()}, QStringLiteral("bench"));
    std::printf("EnsureDictionaryAccount finding %d existing accounts: %.3f s\n", items, KrBenchSeconds(t));
    return BenchExitCode();
}
