#pragma once
// A column value of hundreds of megabytes (a year's JPK file) written from a device and read back in pieces,
// so it never sits in memory whole. On SQLite through its incremental blob access; on another provider the
// value is bound and read whole (no such engine here to stream with). Table and column names come from
// the program's constants, never from outside input.

#include "platform/data/DbConnection.h"

#include <QByteArray>
#include <QString>

class QIODevice;

// A cell is named by its table, its column and the row's key: AKey, the table's INTEGER PRIMARY KEY (on
// SQLite the row id). The column must be the table's last: SQLite writes a zero-filled value of the size
// without making it in memory only there.
struct TDbLargeCell {
    QString Table;
    QString Column;
    QString Key;
    qint64 Row = 0;
};

// The existing row's cell set to the rest of ASource (UTF-8 text); raises EDatabaseError, or EStreamError
// when the device cannot be read. Runs inside the caller's transaction.
void DbWriteLargeValue(TDbConnection& AConnection, const TDbLargeCell& ACell, QIODevice& ASource);
// The value's size in bytes; 0 for NULL or a missing row.
qint64 DbLargeValueSize(TDbConnection& AConnection, const TDbLargeCell& ACell);
// At most ASize bytes of the value from AOffset; fewer at its end, none past it.
QByteArray DbReadLargeValue(TDbConnection& AConnection, const TDbLargeCell& ACell, qint64 AOffset, qint64 ASize);
// The whole value written to AOut in pieces as it is read; raises EStreamError when AOut refuses a piece.
void DbCopyLargeValue(TDbConnection& AConnection, const TDbLargeCell& ACell, QIODevice& AOut);
