/*
 * Goes through the registered columns, finds sealed blocks that open only under the built-in key,
 * encrypts them again and writes them back, then stores a marker that makes later calls return at
 * once. Modules must register their columns before that pass, because a marked database is not
 * scanned again. For each column, reading and key derivation finish before the transaction starts,
 * which keeps the slow work out of it.
 */
#include "db/uSealedSecrets.h"

#include "db/uDbParams.h"
#include "db/uDbTransaction.h"
#include "db/uFileEncryption.h"
#include "db/uLogger.h"
#include "db/uProgramParameters.h"
#include "platform/crypto/Crypto.h"
#include "platform/data/DbQuery.h"

#include <QList>
#include <QMutex>
#include <QMutexLocker>

namespace {

QMutex SealedSecretColumnsLock;

QList<TSealedSecretColumn>& SealedSecretColumns()
{
    // Built on first use, so a module may register from its own static initializer whatever the
    // initialization order.
    static QList<TSealedSecretColumn> columns{{QStringLiteral("parametr_programu"), QStringLiteral("nazwa"), QStringLiteral("wartosc")}};
    return columns;
}

bool SealedSecretTableExists(TDbConnection& AConnection, const QString& ATable)
{
    try {
        // The condition matches no rows, so the query only tests whether the table can be selected
        // from.
        TDbQuery q(AConnection, QStringLiteral("SELECT COUNT(*) FROM ") + ATable + QStringLiteral(" WHERE 1 = 0"));
        q.Open();
        return true;
    } catch (const std::exception&) {
        return false; // the module's tables are not in this database
    }
}

} // namespace

void RegisterSealedSecretColumn(const TSealedSecretColumn& AColumn)
{
    QMutexLocker lock(&SealedSecretColumnsLock);
    // IdColumn is not compared: the first registration of a table and column wins.
    for (const TSealedSecretColumn& c : SealedSecretColumns())
        if (c.Table == AColumn.Table && c.Column == AColumn.Column)
            return;
    SealedSecretColumns().append(AColumn);
}

int ResealBuiltInKeySecrets(TDbConnection& AConnection)
{
    TProgramParameters parameters(&AConnection);
    // The marker lives in parametr_programu, so that table must already exist here.
    if (parameters.GetString(BuiltInKeyRetiredParam) == QLatin1String("1"))
        return 0;
    QList<TSealedSecretColumn> columns;
    {
        // Working on a copy frees the lock during the slow decryption; a column registered
        // meanwhile is not part of this pass.
        QMutexLocker lock(&SealedSecretColumnsLock);
        columns = SealedSecretColumns();
    }
    struct TResealed {
        QString Id;
        // The text exactly as read, untrimmed, because the UPDATE compares it with the stored
        // value.
        QString Before;
        QString After;
    };
    int resealed = 0;
    bool unreadable = false;
    for (const TSealedSecretColumn& column : columns) {
        if (!SealedSecretTableExists(AConnection, column.Table))
            continue;
        QList<TResealed> rows;
        {
            TDbQuery q(AConnection, QStringLiteral("SELECT ") + column.IdColumn + QStringLiteral(", ") + column.Column + QStringLiteral(" FROM ")
                                        + column.Table + QStringLiteral(" WHERE ") + column.Column + QStringLiteral(" IS NOT NULL"));
            for (q.Open(); !q.Eof(); q.Next()) {
                const QString stored = q.Fields(1).AsString().trimmed();
                const auto decoded = QByteArray::fromBase64Encoding(stored.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
                // Columns may also hold ordinary texts. Those fail the strict Base64 decoding or
                // lack the magic and are passed over without costing a key derivation.
                if (!decoded || !TFileEncryption::IsEncrypted(*decoded))
                    continue;
                bool builtIn = false;
                try {
                    QByteArray plain = TFileEncryption::DecryptAllowingBuiltInKey(*decoded, builtIn);
                    // A block already under the installation key leaves builtIn false and needs no
                    // new text, so running the pass again does not rewrite it.
                    if (builtIn)
                        rows.append({q.Fields(0).AsString(), q.Fields(1).AsString(),
                                     QString::fromLatin1(TFileEncryption::Encrypt(plain).toBase64())});
                    SecureWipe(plain);
                } catch (const EFileEncryption&) {
                    unreadable = true; // another installation's key: its reader says what to do
                }
            }
        }
        if (rows.isEmpty())
            continue;
        // Each column has its own transaction. If a later column fails, the marker is not written,
        // and the next pass skips the rows already sealed under the installation key.
        RunInTransaction(AConnection, [&] {
            for (const TResealed& r : rows) {
                // Changed meanwhile by another workstation: that one sealed it under the installation key.
                TDbQuery up(AConnection, QStringLiteral("UPDATE ") + column.Table + QStringLiteral(" SET ") + column.Column
                                             + QStringLiteral(" = :nowy WHERE ") + column.IdColumn + QStringLiteral(" = :id AND ")
                                             + column.Column + QStringLiteral(" = :dotad"));
                SetParamTextAsIs(up, QStringLiteral("nowy"), r.After, true);
                SetParamTextAsIs(up, QStringLiteral("id"), r.Id);
                SetParamTextAsIs(up, QStringLiteral("dotad"), r.Before, true);
                up.ExecSQL();
            }
        });
        resealed += static_cast<int>(rows.size());
    }
    // One unreadable secret keeps the whole database unmarked, so the next call scans every column
    // again. A missing table does not hold the marker back.
    if (!unreadable)
        parameters.SetString(BuiltInKeyRetiredParam, QStringLiteral("1"));
    if (resealed > 0)
        LogInfo(QStringLiteral("Zaszyfrowano ponownie kluczem instalacji dane zapisane wbudowanym kluczem wcześniejszych wersji: %1.")
                    .arg(resealed));
    return resealed;
}
