// The SQLite provider over the SQLite C API.

#include "platform/data/DbConnection.h"
#include "platform/data/DbDriver.h"
#include "platform/data/DbErrors.h"
#include "platform/data/DbLargeValue.h"
#include "platform/data/DbMonitor.h"
#include "platform/data/DbQuery.h"
#include "platform/data/ExactSum.h"
#include "platform/data/PolishText.h"
#include "platform/data/SQLiteRows.h"
#include "platform/data/SqlText.h"
#include "platform/rtl/Stream.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QIODevice>
#include <QRegularExpression>
#include <QStringEncoder>
#include <sqlite3.h>

#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <unordered_map>

namespace {

// Used when the SQLite.BusyTimeout option is missing, not a number or negative; a plain 0 is taken
// as given.
constexpr int kSQLiteDefaultBusyTimeoutMs = 10000;

// Refines errors that SQLiteErrorKind leaves as Other. The low byte of an extended code is its
// primary code: SQLITE_IOERR_READ is 266, and 266 & 0xFF gives 10, SQLITE_IOERR.
TDbEngineFault SQLiteEngineFault(int AExtendedCode, const QString& AText)
{
    switch (AExtendedCode & 0xFF) {
    case SQLITE_IOERR: return TDbEngineFault::IoError;
    case SQLITE_CANTOPEN: return TDbEngineFault::CannotOpen;
    case SQLITE_TOOBIG: return TDbEngineFault::TooBig;
    case SQLITE_NOMEM: return TDbEngineFault::NoMemory;
    case SQLITE_ERROR:
        // SQLite names a missing table or column only in its text.
        if (AText.startsWith(QLatin1String("no such table:")) || AText.startsWith(QLatin1String("no such column:"))
            || AText.contains(QLatin1String(" has no column named ")))
            return TDbEngineFault::MissingObject;
        return TDbEngineFault::None;
    default: return TDbEngineFault::None;
    }
}

// The outer switch needs only the primary code, but the constraint branch looks at the whole
// value: 2067 is SQLITE_CONSTRAINT_UNIQUE, while a bare 19 can only be reported as Constraint.
TDbErrorKind SQLiteErrorKind(int AExtendedCode)
{
    switch (AExtendedCode & 0xFF) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return TDbErrorKind::Busy;
    case SQLITE_FULL: return TDbErrorKind::DiskFull;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB: return TDbErrorKind::Corrupt;
    case SQLITE_READONLY: return TDbErrorKind::ReadOnly;
    case SQLITE_CONSTRAINT:
        switch (AExtendedCode) {
        case SQLITE_CONSTRAINT_UNIQUE:
        case SQLITE_CONSTRAINT_PRIMARYKEY: return TDbErrorKind::Unique;
        case SQLITE_CONSTRAINT_FOREIGNKEY: return TDbErrorKind::ForeignKey;
        case SQLITE_CONSTRAINT_NOTNULL: return TDbErrorKind::NotNull;
        case SQLITE_CONSTRAINT_CHECK: return TDbErrorKind::Check;
        default: return TDbErrorKind::Constraint;
        }
    default: return TDbErrorKind::Other;
    }
}

QString SQLiteColumnText(sqlite3_stmt* AStmt, int AColumn)
{
    // Both calls ask for the UTF-8 form, so pointer and length belong together. A NULL column
    // gives a null pointer with length 0 and thus a null string.
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(AStmt, AColumn)),
                             sqlite3_column_bytes(AStmt, AColumn));
}

// Column names of a quoted or plain list ("a", [b] COLLATE x DESC), folded for comparison.
QStringList SQLiteFoldedColumnList(const QString& AList)
{
    // Example: the list "Name", [Code] COLLATE x DESC becomes code, name. Everything after the
    // first blank is dropped, then the quoting characters.
    QStringList r;
    for (QString c : AList.split(u',', Qt::SkipEmptyParts)) {
        c = c.trimmed();
        const qsizetype space = c.indexOf(u' ');
        if (space > 0)
            c = c.left(space);
        c.remove(u'"');
        c.remove(u'[');
        c.remove(u']');
        c.remove(u'`');
        r.append(c.toCaseFolded());
    }
    // Sorted because an index may list its columns in another order than the error message; both
    // sides are compared as sorted lists.
    r.sort();
    return r;
}

// SQLite names the columns of a failed unique key ("UNIQUE constraint failed: t.a, t.b"), not the key:
// the name is that of the unique index on those columns, or of the table's CONSTRAINT clause.
QString SQLiteUniqueConstraintName(sqlite3* ADb, const QString& AText)
{
    // Works in three steps: take table and columns out of the message, look for a unique index on
    // exactly those columns, then search the CREATE TABLE text. An empty result means that no name
    // was found.
    const qsizetype colon = AText.indexOf(QLatin1String(": "));
    if (colon < 0)
        return {};
    const QString detail = AText.mid(colon + 2).trimmed();
    // For an index on expressions SQLite names the index itself instead of columns, so the name
    // can be returned at once.
    static const QRegularExpression indexRe(QStringLiteral("^index '([^']+)'$"));
    const auto im = indexRe.match(detail);
    if (im.hasMatch())
        return im.captured(1);
    QString table;
    QStringList columns;
    for (const QString& part : detail.split(u',', Qt::SkipEmptyParts)) {
        const QString p = part.trimmed();
        const qsizetype dot = p.indexOf(u'.');
        // A part without "table." in front is not a column list, so no name is guessed from it.
        if (dot <= 0)
            return {};
        // A unique key lies in one table, so each part carries the same table name and overwriting
        // it does no harm.
        table = p.left(dot);
        columns.append(p.mid(dot + 1).toCaseFolded());
    }
    columns.sort();
    const QByteArray tableUtf8 = table.toUtf8();
    QString found;
    sqlite3_stmt* st = nullptr;
    // One row per unique index, its columns joined by commas, the form SQLiteFoldedColumnList
    // splits again.
    if (sqlite3_prepare_v2(ADb, "SELECT l.name, group_concat(i.name) FROM pragma_index_list(?1) l, pragma_index_info(l.name) i "
                                "WHERE l.\"unique\" GROUP BY l.name",
                           -1, &st, nullptr) == SQLITE_OK) {
        sqlite3_bind_text(st, 1, tableUtf8.constData(), static_cast<int>(tableUtf8.size()), SQLITE_TRANSIENT);
        while (found.isEmpty() && sqlite3_step(st) == SQLITE_ROW)
            if (SQLiteFoldedColumnList(SQLiteColumnText(st, 1)) == columns)
                found = SQLiteColumnText(st, 0);
    }
    sqlite3_finalize(st);
    // SQLite gives names beginning with sqlite_autoindex_ to the indexes it makes for UNIQUE and
    // PRIMARY KEY clauses. They tell the user nothing, so the search goes on in the table's own
    // text.
    if (!found.isEmpty() && !found.startsWith(QLatin1String("sqlite_autoindex_")))
        return found;
    // A key declared in the table: its name is only in the table's text.
    QString tableSql;
    if (sqlite3_prepare_v2(ADb, "SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?1", -1, &st, nullptr) == SQLITE_OK) {
        sqlite3_bind_text(st, 1, tableUtf8.constData(), static_cast<int>(tableUtf8.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(st) == SQLITE_ROW)
            tableSql = SQLiteColumnText(st, 0);
    }
    sqlite3_finalize(st);
    // Group 1 is the constraint's name, group 2 its column list. For CONSTRAINT uq_code UNIQUE
    // (Code, Year) they are uq_code and "Code, Year".
    static const QRegularExpression keyRe(
        QStringLiteral("CONSTRAINT\\s+[\"\\[`]?(\\w+)[\"\\]`]?\\s+(?:UNIQUE|PRIMARY\\s+KEY)\\s*\\(([^)]*)\\)"),
        QRegularExpression::CaseInsensitiveOption);
    for (auto it = keyRe.globalMatch(tableSql); it.hasNext();) {
        const auto m = it.next();
        if (SQLiteFoldedColumnList(m.captured(2)) == columns)
            return m.captured(1);
    }
    return {};
}

// The error of a failed call: the kind from the extended code, the constraint's name where SQLite tells it.
EDatabaseError SQLiteError(sqlite3* ADb, int ACode, const QString& AText, const char* ASql = nullptr)
{
    // ADb may be null, as when opening failed; then no constraint is looked up. The caller must
    // pass a copy of SQLite's message, because the lookup runs statements on the same connection
    // and replaces the message kept there.
    const TDbErrorKind kind = SQLiteErrorKind(ACode);
    QString constraint;
    if (kind == TDbErrorKind::Unique && ADb)
        constraint = SQLiteUniqueConstraintName(ADb, AText);
    else if (kind == TDbErrorKind::Check) {
        // For a failed CHECK, SQLite puts the constraint's name, or its expression when it has
        // none, after the colon.
        const qsizetype colon = AText.indexOf(QLatin1String(": "));
        if (colon >= 0)
            constraint = AText.mid(colon + 2).trimmed();
    }
    QString context = QStringLiteral("SQLite, kod %1").arg(ACode);
    if (ASql)
        context += QStringLiteral(": ") + QString::fromUtf8(ASql);
    // The engine fault is worked out only for Other; the more exact kinds already say what
    // happened.
    return DbEngineError(kind, AText, constraint, context,
                         kind == TDbErrorKind::Other ? SQLiteEngineFault(ACode, AText) : TDbEngineFault::None);
}

[[noreturn]] void SQLiteRaise(sqlite3* ADb, const char* ASql = nullptr)
{
    if (!ADb)
        throw EDatabaseError(QStringLiteral("błąd SQLite"));
    // Code and message are both read, and the message copied, before SQLiteError runs its own
    // queries on this connection.
    throw SQLiteError(ADb, sqlite3_extended_errcode(ADb), QString::fromUtf8(sqlite3_errmsg(ADb)), ASql);
}

bool SQLiteOptionTrue(const TDbConnection& AConnection, const char* AShortName)
{
    // True under either spelling switches the option on: "SQLite.Name" is asked first and the bare
    // name whenever that one is not True. A False under the long name therefore does not override
    // a True under the short one.
    const QString shortName = QLatin1String(AShortName);
    QString v = AConnection.SpecificOption(QStringLiteral("SQLite.") + shortName).trimmed();
    if (v.compare(QLatin1String("True"), Qt::CaseInsensitive) != 0)
        v = AConnection.SpecificOption(shortName).trimmed();
    return v.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
}

// ---- collations and functions -------------------------------------------------------------------

struct TSQLiteCollation {
    // Kept in a heap object because SQLite carries a single void pointer per collation. SQLite
    // owns the object once registration succeeded and frees it through SQLiteCollationDestroy.
    TDbCollation Compare;
};

int SQLiteCollationCall(void* AArg, int ALen1, const void* A1, int ALen2, const void* A2)
{
    auto* c = static_cast<TSQLiteCollation*>(AArg);
    // SQLite passes lengths in bytes, and the collation is registered for UTF-16, so half of each
    // is the number of units: 8 bytes are 4 units.
    const QStringView s1(static_cast<const char16_t*>(A1), ALen1 / 2);
    const QStringView s2(static_cast<const char16_t*>(A2), ALen2 / 2);
    const int r = c->Compare(s1, s2);
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

// SQLite calls this when the collation is replaced or the connection is closed, so nothing else
// may delete the object.
void SQLiteCollationDestroy(void* AArg)
{
    delete static_cast<TSQLiteCollation*>(AArg);
}

// Reads the argument of a registered function. Text is fetched as UTF-16, the form QString holds;
// rows of a query go through SQLiteValueVariant, which reads UTF-8. NULL becomes an invalid
// QVariant.
QVariant SQLiteValueToVariant(sqlite3_value* AValue)
{
    switch (sqlite3_value_type(AValue)) {
    case SQLITE_INTEGER: return QVariant(static_cast<qint64>(sqlite3_value_int64(AValue)));
    case SQLITE_FLOAT: return QVariant(sqlite3_value_double(AValue));
    case SQLITE_TEXT:
        return QVariant(QString(reinterpret_cast<const QChar*>(sqlite3_value_text16(AValue)),
                                sqlite3_value_bytes16(AValue) / 2));
    case SQLITE_BLOB:
        return QVariant(QByteArray(static_cast<const char*>(sqlite3_value_blob(AValue)), sqlite3_value_bytes(AValue)));
    default: return QVariant();
    }
}

void SQLiteResultVariant(sqlite3_context* ACtx, const QVariant& AValue)
{
    // An invalid variant and a null one both become SQL NULL, so a function can answer NULL with
    // either.
    if (!AValue.isValid() || AValue.isNull()) {
        sqlite3_result_null(ACtx);
        return;
    }
    switch (AValue.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Bool: sqlite3_result_int64(ACtx, AValue.toLongLong()); break;
    case QMetaType::Double: sqlite3_result_double(ACtx, AValue.toDouble()); break;
    case QMetaType::QByteArray: {
        const QByteArray b = AValue.toByteArray();
        // SQLITE_TRANSIENT makes SQLite copy the bytes at once; b is gone when the block ends.
        sqlite3_result_blob(ACtx, b.constData(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
        break;
    }
    // Every other type, dates included, is handed over as its text form. The length is in bytes:
    // three UTF-16 units are 6.
    default: {
        const QString s = AValue.toString();
        sqlite3_result_text16(ACtx, s.utf16(), static_cast<int>(s.size() * 2), SQLITE_TRANSIENT);
        break;
    }
    }
}

struct TSQLiteFunction {
    // Held and freed in the same way as TSQLiteCollation: one heap object per registered function,
    // owned by SQLite.
    TDbScalarFunction Call;
};

void SQLiteFunctionCall(sqlite3_context* ACtx, int AArgc, sqlite3_value** AArgv)
{
    auto* f = static_cast<TSQLiteFunction*>(sqlite3_user_data(ACtx));
    // SQLite calls this from C code, which an exception must not pass through. A std::exception
    // becomes the error of the running statement, and the caller meets it as a failed step.
    try {
        SQLiteResultVariant(ACtx, f->Call(AArgc > 0 ? SQLiteValueToVariant(AArgv[0]) : QVariant()));
    } catch (const std::exception& e) {
        sqlite3_result_error(ACtx, e.what(), -1);
    }
}

void SQLiteFunctionDestroy(void* AArg)
{
    delete static_cast<TSQLiteFunction*>(AArg);
}

// The Polish text functions: NULL gives NULL, anything else is taken as text.
template <QString (*Fn)(QStringView)>
void SQLitePolishTextFunction(sqlite3_context* ACtx, int, sqlite3_value** AArgv)
{
    if (sqlite3_value_type(AArgv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ACtx);
        return;
    }
    // The text is fetched before its length: the first call converts the value to UTF-16 where
    // needed, and the second then measures that form.
    const auto* text = static_cast<const char16_t*>(sqlite3_value_text16(AArgv[0]));
    const int bytes = sqlite3_value_bytes16(AArgv[0]);
    const QString r = Fn(QStringView(text, bytes / 2));
    sqlite3_result_text16(ACtx, r.utf16(), static_cast<int>(r.size() * 2), SQLITE_TRANSIENT);
}

// The two switches are template arguments, so each collation gets a function of its own and needs
// no user data; Open registers it with a null pointer.
template <bool IgnoreCase, bool IgnoreAccents>
int SQLitePolishCollation(void*, int ALen1, const void* A1, int ALen2, const void* A2)
{
    const QStringView s1(static_cast<const char16_t*>(A1), ALen1 / 2);
    const QStringView s2(static_cast<const char16_t*>(A2), ALen2 / 2);
    return PolishCompare(s1, s2, IgnoreCase, IgnoreAccents);
}

// ---- exact SUM and TOTAL ---------------------------------------------------------------------------

// SQLite hands out aggregate memory aligned to 8 bytes only, and TExactSum holds a 128-bit integer that
// needs 16: the state sits at the first aligned address of a slightly larger block. The block is
// zero-filled and keeps its address, so every call finds the same state.
TExactSum* SQLiteExactSumState(sqlite3_context* ACtx, bool ACreate)
{
    constexpr std::uintptr_t align = alignof(TExactSum);
    // Asking for 0 bytes returns null when no row has been added yet, which SQLiteExactSumResult
    // uses to recognise an empty group. No constructor or destructor of TExactSum runs, so
    // all-zero memory must mean an empty sum and the type must own no resources.
    void* raw = sqlite3_aggregate_context(ACtx, ACreate ? static_cast<int>(sizeof(TExactSum) + align - 1) : 0);
    if (!raw)
        return nullptr;
    // Rounds up to the next multiple of the alignment. With 16, a block at 0x1008 gives (0x1008 +
    // 0xF) & ~0xF = 0x1010; the align - 1 spare bytes make room for that shift.
    const std::uintptr_t at = (reinterpret_cast<std::uintptr_t>(raw) + align - 1) & ~(align - 1);
    return reinterpret_cast<TExactSum*>(at);
}

void SQLiteExactSumStep(sqlite3_context* ACtx, int ASign, sqlite3_value* AValue)
{
    // The numeric type is asked for, so text that reads as a number, such as '12', is added as
    // that number. NULL is left out entirely and does not count as an addend.
    int type = sqlite3_value_numeric_type(AValue);
    if (type == SQLITE_NULL)
        return;
    TExactSum* s = SQLiteExactSumState(ACtx, true);
    if (!s) {
        sqlite3_result_error_nomem(ACtx);
        return;
    }
    if (type == SQLITE_INTEGER)
        s->AddInteger(sqlite3_value_int64(AValue), ASign);
    else
        s->AddReal(sqlite3_value_double(AValue), ASign); // REAL, and text or blob that are no number (0.0)
}

void SQLiteExactSumAdd(sqlite3_context* ACtx, int, sqlite3_value** AArgv)
{
    SQLiteExactSumStep(ACtx, 1, AArgv[0]);
}

// Called when a row leaves the frame of a window function: the value is added again with the
// opposite sign, so the sum of the remaining rows need not be built anew.
void SQLiteExactSumInverse(sqlite3_context* ACtx, int, sqlite3_value** AArgv)
{
    TExactSum* s = SQLiteExactSumState(ACtx, true);
    if (s && sqlite3_value_type(AArgv[0]) != SQLITE_NULL) {
        SQLiteExactSumStep(ACtx, -1, AArgv[0]);
        // The step above counts its value like any other addend, hence two. With 3 values in the
        // frame the count goes to 4 and then to 2.
        s->Count -= 2; // the removed addend no longer counts
    }
}

void SQLiteExactSumResult(sqlite3_context* ACtx, bool AFinal)
{
    // The same callbacks serve both functions; only TOTAL is registered with user data, and its
    // address is the whole signal.
    const bool total = sqlite3_user_data(ACtx) != nullptr;
    TExactSum* s = SQLiteExactSumState(ACtx, !AFinal);
    // With no addend left SUM answers NULL and TOTAL answers 0.0, as SQL expects. The count is
    // tested as well as the pointer because a window frame can become empty after rows have been
    // in it.
    if (!s || s->Count <= 0) {
        if (total)
            sqlite3_result_double(ACtx, 0.0);
        else
            sqlite3_result_null(ACtx);
        return;
    }
    if (!total) {
        // An overflow is an error only while every addend was an integer; once a real has been
        // added the result is a real anyway. TOTAL skips this block and always answers with a
        // real.
        if (s->IntOverflow && !s->HasReal) {
            sqlite3_result_error(ACtx, "integer overflow", -1);
            return;
        }
        std::int64_t i = 0;
        if (s->IntegerResult(i)) {
            sqlite3_result_int64(ACtx, i);
            return;
        }
    }
    sqlite3_result_double(ACtx, s->RealResult());
}

void SQLiteExactSumFinal(sqlite3_context* ACtx)
{
    SQLiteExactSumResult(ACtx, true);
}

// Answers for the current window frame and leaves the state in place, as more rows may be added or
// removed afterwards.
void SQLiteExactSumValue(sqlite3_context* ACtx)
{
    SQLiteExactSumResult(ACtx, false);
}

// ---- types ------------------------------------------------------------------------------------------

// The field type and decimal scale of a declared column type ("DECIMAL(18,2)", "VARCHAR(50)", "TIMESTAMP").
void SQLiteDeclaredType(const char* ADecl, TFieldType& AType, int& AScale)
{
    // Unknown and -1 stand when nothing below matches, and also for an expression, which has no
    // declared type and arrives here as null.
    AType = TFieldType::Unknown;
    AScale = -1;
    if (!ADecl)
        return;
    const QByteArray d = QByteArray(ADecl).trimmed().toUpper();
    const auto decimalKind = [&d]() -> int {
        // The length of the keyword serves both as the match and as the place where the search for
        // "(" begins.
        for (const char* k : {"DECIMAL", "NUMERIC", "MONEY"})
            if (d.startsWith(k))
                return static_cast<int>(qstrlen(k));
        return 0;
    };
    if (const int kw = decimalKind()) {
        AType = TFieldType::Bcd;
        const bool money = d.startsWith("MONEY");
        // MONEY has four decimals unless it says otherwise; DECIMAL without brackets leaves the
        // scale open.
        AScale = money ? 4 : -1;
        // "(p)" gives scale 0, "(p, s)" scale s.
        qsizetype i = kw;
        while (i < d.size() && d[i] == ' ')
            ++i;
        if (i < d.size() && d[i] == '(') {
            const qsizetype close = d.indexOf(')', i);
            if (close > i) {
                const QList<QByteArray> parts = d.mid(i + 1, close - i - 1).split(',');
                bool ok = true;
                // DECIMAL(18,2) splits into "18" and "2" and gives 2, while NUMERIC(10) has one
                // part and gives 0. A scale that is no number leaves the default in place.
                const int scale = parts.size() > 1 ? parts[1].trimmed().toInt(&ok) : 0;
                if (ok)
                    AScale = scale;
            }
        }
        return;
    }
    // The order of these tests matters, because most look for a part of the word. SMALLINT and
    // TINYINT also contain INT, so they must be taken before the general integer test; BIGINT then
    // falls to that test. TIMESTAMP is found through TIME and VARBINARY through BINARY.
    if (d.startsWith("SMALLINT") || d.startsWith("TINYINT"))
        AType = TFieldType::SmallInt;
    else if (d.contains("INT"))
        AType = TFieldType::LargeInt;
    else if (d.startsWith("BOOL") || d == "BIT")
        AType = TFieldType::Boolean;
    else if (d.contains("DATE") || d.contains("TIME"))
        AType = TFieldType::DateTime;
    else if (d.contains("CHAR"))
        AType = TFieldType::WideString;
    else if (d.contains("TEXT") || d.contains("CLOB"))
        AType = TFieldType::WideMemo;
    else if (d.contains("REAL") || d.contains("FLOA") || d.contains("DOUB"))
        AType = TFieldType::Float;
    else if (d.contains("BLOB") || d.contains("BINARY"))
        AType = TFieldType::Blob;
}

class TSQLiteDriver;

// One statement of the text as prepared, with what every run of it needs worked out once.
struct TSQLitePart {
    // Null until PreparePart has run. The pointer has one owner at a time: the statement object,
    // or the driver's cache after GiveBack.
    sqlite3_stmt* Stmt = nullptr;
    int Offset = 0;             // start in the statement's UTF-8 text
    std::vector<int> SlotParam; // parameter index of each "?N" slot, -1 for none
    std::vector<int> SlotScale; // decimals of the column an amount goes to, -1 when not rounded
    // The driver's generation starts at 0, so -1 can never match it and forces the first read.
    int ScalesGeneration = -1;  // schema generation SlotScale was read at
    bool CountsChanges = false; // an INSERT/UPDATE/DELETE whose changes are the rows affected
    // The counter value seen after the last run. It travels with the part into the cache, because
    // SQLite's own counter goes on counting for as long as the statement lives.
    int Reprepared = 0;         // SQLite prepares a statement again when another connection changed the schema
};

class TSQLiteStatement : public IDbStatement {
public:
    TSQLiteStatement(TSQLiteDriver& ADriver, const QString& ASql, const TSqlParamLayout& ALayout);
    ~TSQLiteStatement() override;
    void Execute(const TDbParams& AParams) override;
    const std::vector<TDbColumnInfo>& Columns() const override { return FColumns; }
    bool Fetch(std::vector<QVariant>& ARow) override;
    qint64 RowsAffected() const override { return FRowsAffected; }
    void Reset() override;

private:
    TSQLitePart& PreparePart(size_t AIndex);
    void ReadScales(TSQLitePart& APart);
    void ReadColumns();
    void Bind(TSQLitePart& APart, const TDbParams& AParams);
    void Step(sqlite3_stmt* AStmt);

    // The destructor hands the prepared statement back through this reference, so the driver
    // object must outlive the statement.
    TSQLiteDriver& FDriver;
    QByteArray FSqlUtf8;
    QStringList FParamNames;
    std::vector<TSQLitePart> FParts; // statements of the text, prepared when first run
    // The part whose rows are being fetched. It points into FParts and is not owned separately.
    sqlite3_stmt* FCurrent = nullptr;
    // True while SQLite stands on a row that Fetch has not handed out yet. FDone is true when
    // there is nothing more to step to.
    bool FRowPending = false;
    bool FDone = true;
    qint64 FRowsAffected = -1;
    std::vector<TDbColumnInfo> FColumns;
    sqlite3_stmt* FColumnsOf = nullptr; // statement and schema generation FColumns were read for
    int FColumnsGeneration = -1;
    QString FTargetTable;              // table written by an INSERT/UPDATE, for the scale of amounts
    bool FChangesSchema = false;
    QString FKey;                      // the text as given: what the driver keeps the prepared statement under
};

// A prepared statement of a finished query, kept for the next query of the same text.
struct TSQLiteCachedStatement {
    QString Sql;
    TSQLitePart Part;
    QString TargetTable;
    std::vector<TDbColumnInfo> Columns; // as read at ColumnsGeneration, -1 when not read
    int ColumnsGeneration = -1;
};

class TSQLiteDriver : public IDbDriver {
public:
    ~TSQLiteDriver() override { Close(); }

    void Open(TDbConnection& AConnection) override;
    void Close() override;
    std::unique_ptr<IDbStatement> Prepare(const QString& ASql, const TSqlParamLayout& ALayout) override
    {
        return std::make_unique<TSQLiteStatement>(*this, ASql, ALayout);
    }
    // The write lock is taken at the start. A busy database is then met here, before any work is
    // done, and not at the first write after a read.
    void StartTransaction() override { Exec("BEGIN IMMEDIATE"); }
    void Commit() override
    {
        // SQLite can end a transaction by itself after some errors, for example a full disk. A
        // COMMIT or ROLLBACK would then fail with an error of its own and hide the first one.
        if (InTransaction())
            Exec("COMMIT");
    }
    void Rollback() override
    {
        if (InTransaction())
            Exec("ROLLBACK");
    }
    // SQLite switches autocommit off between BEGIN and the end of the transaction, so 0 means that
    // one is open.
    bool InTransaction() const override { return FDb && sqlite3_get_autocommit(FDb) == 0; }
    qint64 LastInsertId() override { return sqlite3_last_insert_rowid(FDb); }
    QStringList TableNames() override;
    QStringList DatabaseNames() override { return {}; }
    void RegisterCollation(const QString& AName, TDbCollation ACompare) override;
    void RegisterFunction(const QString& AName, TDbScalarFunction AFunction) override;
    void* NativeHandle() const override { return FDb; }

    sqlite3* Db() const { return FDb; }
    void Exec(const char* ASql);
    // Scales of the exact decimal columns of a table (upper-case names), read once per schema.
    const QHash<QString, int>& DecimalScales(const QString& ATable);
    void SchemaChanged()
    {
        // Destroys the tables that DecimalScales returned references to, so such a reference must
        // not be kept across this call.
        FScales.clear();
        ++FSchemaGeneration;
    }
    // Changes whenever this connection changed the schema; what was read of it is read again.
    int SchemaGeneration() const { return FSchemaGeneration; }
    // Repositories build a new query for every call: preparing the same text again and again would
    // cost more than running it. The statement returns here reset, its bindings cleared.
    bool TakeCached(const QString& ASql, TSQLiteCachedStatement& AEntry);
    void GiveBack(TSQLiteCachedStatement&& AEntry);

private:
    void ClearCache();

    // Beyond this number GiveBack finalizes the statement at the front, the one that has waited
    // longest.
    static constexpr size_t kCacheSize = 64;
    std::vector<TSQLiteCachedStatement> FCache; // the most recently given back last
    sqlite3* FDb = nullptr;
    std::map<QString, QHash<QString, int>> FScales;
    int FSchemaGeneration = 0;
};

void TSQLiteDriver::Exec(const char* ASql)
{
    char* err = nullptr;
    const int rc = sqlite3_exec(FDb, ASql, nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        // SQLite allocates err, so it is copied into a string and released with sqlite3_free
        // before the throw. When SQLite left none, the connection's message takes its place.
        const QString msg = err ? QString::fromUtf8(err) : QString::fromUtf8(sqlite3_errmsg(FDb));
        sqlite3_free(err);
        throw SQLiteError(FDb, sqlite3_extended_errcode(FDb), msg, ASql);
    }
}

void TSQLiteDriver::Open(TDbConnection& AConnection)
{
    const QString path = AConnection.Database().trimmed();
    if (path.isEmpty())
        throw EDatabaseError(QStringLiteral("Podaj plik bazy danych SQLite."));
    const bool memory = path == QLatin1String(":memory:");
    // A memory database is new each time, so it counts as created without the option.
    const bool create = memory || SQLiteOptionTrue(AConnection, "ForceCreateDatabase");
    if (!memory && !create && !QFileInfo::exists(path))
        throw EDatabaseError(QStringLiteral("Nie znaleziono pliku bazy danych %1.").arg(path));
    // The program never asks SQLite for its memory figures; keeping them costs a global lock on every allocation.
    // Only possible before the library's first use, which this first open is.
    static const bool memoryStatisticsOff = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK;
    static_cast<void>(memoryStatisticsOff);
    // A savepoint's journal stays in memory up to 8 MiB instead of 64 KiB: a batch of documents posted each
    // under its own savepoint otherwise writes every page it touches to a temporary file first.
    static const bool statementJournalInMemory = sqlite3_config(SQLITE_CONFIG_STMTJRNL_SPILL, 8 * 1024 * 1024) == SQLITE_OK;
    static_cast<void>(statementJournalInMemory);
    // NOMUTEX leaves out SQLite's locking of the connection: one connection must not be used by
    // two threads at the same time. Fetch relies on this too.
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;
    if (create)
        flags |= SQLITE_OPEN_CREATE;
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite usually returns a handle even when opening failed, and that handle holds the
        // exact message and must still be closed. Both are read before the close; without a handle
        // the text comes from the code alone.
        const QString msg = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
        const int code = db ? sqlite3_extended_errcode(db) : rc;
        sqlite3_close_v2(db);
        // The null connection keeps the error lookup away from the handle just closed.
        const EDatabaseError mapped = SQLiteError(nullptr, code, msg);
        throw EDatabaseError(QStringLiteral("Nie można otworzyć bazy danych %1: %2").arg(path, mapped.Message()), mapped.Kind(), msg);
    }
    FDb = db;
    // From here FDb is set, but the connection is not ready until every step has passed. Any
    // failure closes it and clears FDb, so the driver is not left with a half-prepared connection.
    try {
        // From now on calls return extended codes, which is why the WAL loop below masks the
        // result before comparing it.
        sqlite3_extended_result_codes(FDb, 1);
        bool okTimeout = false;
        // Text that is no number or is negative gives the default of 10000 ms. With 0 the loop
        // below stops at the first busy answer.
        int timeout = AConnection.SpecificOption(QStringLiteral("SQLite.BusyTimeout")).trimmed().toInt(&okTimeout);
        if (!okTimeout || timeout < 0)
            timeout = kSQLiteDefaultBusyTimeoutMs;
        sqlite3_busy_timeout(FDb, timeout);
        // A memory database has no file to keep a write-ahead log beside, so it is left as it is.
        if (!memory) {
            // Switching a new file to WAL can answer "busy" at once, without the busy handler, while another
            // workstation is doing the same; wait for it as the busy timeout would.
            QElapsedTimer waited;
            waited.start();
            for (;;) {
                const int walRc = sqlite3_exec(FDb, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
                if (walRc == SQLITE_OK)
                    break;
                const int primary = walRc & 0xff;
                // Only busy and locked are worth another attempt, and only until the timeout has
                // passed; any other error is raised at once. Between attempts the thread sleeps 10
                // ms.
                if ((primary != SQLITE_BUSY && primary != SQLITE_LOCKED) || waited.elapsed() >= timeout)
                    SQLiteRaise(FDb, "PRAGMA journal_mode=WAL");
                sqlite3_sleep(10);
            }
        }
        // SQLite leaves foreign keys unchecked unless each connection asks for them, so this must
        // be repeated at every opening.
        Exec("PRAGMA foreign_keys=ON");

        // Deterministic functions may be used in indexes, and innocuous ones also inside views and
        // triggers when the schema is not trusted.
        const int textFlags = SQLITE_UTF16 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
        // The chain stops at the first failure, so the message SQLiteRaise reads belongs to the
        // registration that failed. A schema that names these collations or functions can be used
        // only after this point.
        if (sqlite3_create_collation_v2(FDb, "POLISH", SQLITE_UTF16, nullptr, &SQLitePolishCollation<false, false>, nullptr) != SQLITE_OK
            || sqlite3_create_collation_v2(FDb, "POLISH_CI", SQLITE_UTF16, nullptr, &SQLitePolishCollation<true, false>, nullptr) != SQLITE_OK
            || sqlite3_create_collation_v2(FDb, "POLISH_CI_AI", SQLITE_UTF16, nullptr, &SQLitePolishCollation<true, true>, nullptr) != SQLITE_OK
            || sqlite3_create_function_v2(FDb, "PL_UPPER", 1, textFlags, nullptr, &SQLitePolishTextFunction<PolishUpper>, nullptr, nullptr, nullptr) != SQLITE_OK
            || sqlite3_create_function_v2(FDb, "PL_LOWER", 1, textFlags, nullptr, &SQLitePolishTextFunction<PolishLower>, nullptr, nullptr, nullptr) != SQLITE_OK
            || sqlite3_create_function_v2(FDb, "PL_UNACCENT", 1, textFlags, nullptr, &SQLitePolishTextFunction<PolishRemoveAccents>, nullptr, nullptr, nullptr) != SQLITE_OK)
            SQLiteRaise(FDb);
        // Exact money: our SUM and TOTAL take the place of the built-in ones (also as window functions).
        static int totalMarker = 1;
        const int aggFlags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
        if (sqlite3_create_window_function(FDb, "sum", 1, aggFlags, nullptr, SQLiteExactSumAdd, SQLiteExactSumFinal,
                                           SQLiteExactSumValue, SQLiteExactSumInverse, nullptr) != SQLITE_OK
            || sqlite3_create_window_function(FDb, "total", 1, aggFlags, &totalMarker, SQLiteExactSumAdd, SQLiteExactSumFinal,
                                              SQLiteExactSumValue, SQLiteExactSumInverse, nullptr) != SQLITE_OK)
            SQLiteRaise(FDb);
    } catch (...) {
        sqlite3_close_v2(FDb);
        FDb = nullptr;
        throw;
    }
}

// The entry leaves the cache when it is taken, so one prepared statement never serves two queries
// at once. A second query with the same text, opened meanwhile, finds nothing and prepares its
// own; later both are given back, and the search from the end finds the newer first.
bool TSQLiteDriver::TakeCached(const QString& ASql, TSQLiteCachedStatement& AEntry)
{
    for (auto it = FCache.rbegin(); it != FCache.rend(); ++it)
        if (it->Sql.size() == ASql.size() && it->Sql == ASql) {
            AEntry = std::move(*it);
            // A reverse iterator's base points one element further, so it is advanced once first.
            // With three entries and the last one found, base() is the end and next(it).base() is
            // index 2. Erasing does not finalize the statement, which now belongs to AEntry.
            FCache.erase(std::next(it).base());
            return true;
        }
    return false;
}

// Takes over the statement in AEntry in every case: it is either kept or finalized here, and the
// caller must not touch it again.
void TSQLiteDriver::GiveBack(TSQLiteCachedStatement&& AEntry)
{
    sqlite3_stmt* st = AEntry.Part.Stmt;
    // The statement may outlive its connection, because the driver can be closed or opened anew
    // while a query still exists. Such a statement is of no use to the present connection and is
    // finalized, which also lets SQLite finish the deferred close.
    if (!FDb || sqlite3_db_handle(st) != FDb) {
        sqlite3_finalize(st);
        return;
    }
    // The reset ends the read that an unfinished query would otherwise hold open. Clearing the
    // bindings frees the copied values and keeps them from showing up in the next query of the
    // same text.
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    if (FCache.size() >= kCacheSize) {
        sqlite3_finalize(FCache.front().Part.Stmt);
        FCache.erase(FCache.begin());
    }
    FCache.push_back(std::move(AEntry));
}

void TSQLiteDriver::ClearCache()
{
    for (TSQLiteCachedStatement& e : FCache)
        sqlite3_finalize(e.Part.Stmt);
    FCache.clear();
}

void TSQLiteDriver::Close()
{
    // The cached statements go first, while their connection is still there. Statements still held
    // by queries do not block sqlite3_close_v2: SQLite postpones the real close until the last of
    // them is finalized.
    ClearCache();
    if (FDb) {
        sqlite3_close_v2(FDb);
        FDb = nullptr;
    }
    // Scales and columns read so far belong to the closed database, so the new generation keeps
    // them from being used with the next one.
    SchemaChanged();
}

QStringList TSQLiteDriver::TableNames()
{
    QStringList r;
    sqlite3_stmt* st = nullptr;
    // An underscore is a wildcard in LIKE, so it is escaped; otherwise a user's table named
    // sqliteXdata would be left out together with SQLite's own.
    if (sqlite3_prepare_v2(FDb, "SELECT name FROM sqlite_master WHERE type IN ('table', 'view') AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'",
                           -1, &st, nullptr) != SQLITE_OK)
        SQLiteRaise(FDb);
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW)
        r.append(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))));
    sqlite3_finalize(st);
    // The loop ends alike on completion and on an error; only rc tells a full list from a broken
    // one.
    if (rc != SQLITE_DONE)
        SQLiteRaise(FDb);
    return r;
}

void TSQLiteDriver::RegisterCollation(const QString& AName, TDbCollation ACompare)
{
    // SQLite takes over the object when the registration succeeds. Registering the same name again
    // replaces the earlier comparison.
    auto* c = new TSQLiteCollation{std::move(ACompare)};
    if (sqlite3_create_collation_v2(FDb, AName.toUtf8().constData(), SQLITE_UTF16, c, SQLiteCollationCall,
                                    SQLiteCollationDestroy) != SQLITE_OK) {
        delete c; // xDestroy is not called when registration fails
        SQLiteRaise(FDb);
    }
}

void TSQLiteDriver::RegisterFunction(const QString& AName, TDbScalarFunction AFunction)
{
    // Registered as deterministic with one argument, so AFunction must give the same answer for
    // the same value: SQLite may call it once and use the result again.
    auto* f = new TSQLiteFunction{std::move(AFunction)};
    // On failure SQLite calls the destructor itself.
    if (sqlite3_create_function_v2(FDb, AName.toUtf8().constData(), 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, f,
                                   SQLiteFunctionCall, nullptr, nullptr, SQLiteFunctionDestroy) != SQLITE_OK)
        SQLiteRaise(FDb);
}

// The reference points into FScales. Reading another table does not move it, but SchemaChanged
// destroys it.
const QHash<QString, int>& TSQLiteDriver::DecimalScales(const QString& ATable)
{
    auto it = FScales.find(ATable);
    if (it != FScales.end())
        return it->second;
    QHash<QString, int> scales;
    sqlite3_stmt* st = nullptr;
    // A table that does not exist, or a query that cannot be prepared, gives an empty result. That
    // is remembered too, so it is not asked again until the schema changes.
    if (sqlite3_prepare_v2(FDb, "SELECT name, type FROM pragma_table_info(?1)", -1, &st, nullptr) == SQLITE_OK) {
        const QByteArray t = ATable.toUtf8();
        sqlite3_bind_text(st, 1, t.constData(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
        while (sqlite3_step(st) == SQLITE_ROW) {
            TFieldType type;
            int scale;
            SQLiteDeclaredType(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)), type, scale);
            // Currency itself holds four decimals, so only scales 0 to 3 call for rounding. This
            // range also keeps the index into kUnit in Bind within its four entries.
            if (type == TFieldType::Bcd && scale >= 0 && scale < 4)
                scales.insert(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))).toUpper(), scale);
        }
    }
    sqlite3_finalize(st);
    return FScales.emplace(ATable, std::move(scales)).first->second;
}

// ---- statements -------------------------------------------------------------------------------------

TSQLiteStatement::TSQLiteStatement(TSQLiteDriver& ADriver, const QString& ASql, const TSqlParamLayout& ALayout)
    : FDriver(ADriver), FSqlUtf8(ALayout.NumberedSql.toUtf8()), FParamNames(ALayout.Names), FKey(ASql)
{
    // A cached statement skips all the parsing below. Its slot numbers still fit, because the same
    // text gives the same parameter layout, and FChangesSchema may stay false, because statements
    // that change the schema are not given back.
    TSQLiteCachedStatement cached;
    if (FDriver.TakeCached(FKey, cached)) {
        FTargetTable = std::move(cached.TargetTable);
        FParts.push_back(std::move(cached.Part));
        // Its columns come along: they are read again only when the schema changed meanwhile.
        if (cached.ColumnsGeneration >= 0) {
            FColumns = std::move(cached.Columns);
            FColumnsOf = FParts[0].Stmt;
            FColumnsGeneration = cached.ColumnsGeneration;
        }
        return;
    }
    const QString kw = SqlFirstKeyword(ASql);
    FChangesSchema = kw == QLatin1String("CREATE") || kw == QLatin1String("ALTER") || kw == QLatin1String("DROP");
    if (kw == QLatin1String("INSERT") || kw == QLatin1String("UPDATE") || kw == QLatin1String("REPLACE")) {
        // Finds the written table behind the forms of INSERT, REPLACE and UPDATE: INSERT OR IGNORE
        // INTO [Items] gives Items. When nothing matches the name stays empty, and amounts are
        // bound without rounding.
        static const QRegularExpression targetRe(
            QStringLiteral("^\\s*(?:INSERT\\s+(?:OR\\s+\\w+\\s+)?INTO|REPLACE\\s+INTO|UPDATE(?:\\s+OR\\s+\\w+)?)\\s+"
                           "[\"\\[`]?(\\w+)[\"\\]`]?"),
            QRegularExpression::CaseInsensitiveOption);
        const auto m = targetRe.match(ASql);
        if (m.hasMatch())
            FTargetTable = m.captured(1);
    }
    // One empty part at offset 0; PreparePart appends further ones when the text turns out to hold
    // more statements.
    FParts.emplace_back();
}

TSQLiteStatement::~TSQLiteStatement()
{
    // Only a text of one statement, prepared and not one that changes the schema, is worth keeping.
    if (FParts.size() == 1 && FParts[0].Stmt && !FChangesSchema) {
        // The column list is handed on only when it was read from this very statement; otherwise
        // -1 tells the next user to read it afresh.
        const bool columns = FColumnsOf == FParts[0].Stmt;
        FDriver.GiveBack(TSQLiteCachedStatement{FKey, std::move(FParts[0]), FTargetTable,
                                                columns ? std::move(FColumns) : std::vector<TDbColumnInfo>(),
                                                columns ? FColumnsGeneration : -1});
        return;
    }
    for (TSQLitePart& p : FParts)
        sqlite3_finalize(p.Stmt);
}

TSQLitePart& TSQLiteStatement::PreparePart(size_t AIndex)
{
    // A part is prepared once; later runs of the same object use it again.
    if (FParts[AIndex].Stmt)
        return FParts[AIndex];
    // The offset is copied out because push_back below may move the elements of FParts. For the
    // same reason the reference returned is taken only after it.
    const int offset = FParts[AIndex].Offset;
    const char* start = FSqlUtf8.constData() + offset;
    const char* tail = nullptr;
    sqlite3_stmt* st = nullptr;
    const int len = static_cast<int>(FSqlUtf8.size() - offset);
    if (sqlite3_prepare_v2(FDriver.Db(), start, len, &st, &tail) != SQLITE_OK)
        SQLiteRaise(FDriver.Db(), start);
    // Only the last known part can reveal a new one; for earlier parts the successor has already
    // been recorded. Trailing blanks and semicolons do not make a statement.
    if (AIndex + 1 == FParts.size() && tail) {
        // More statements follow: remember where, when there is anything but blanks.
        const char* p = tail;
        const char* end = FSqlUtf8.constData() + FSqlUtf8.size();
        while (p < end && (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n' || *p == ';'))
            ++p;
        if (p < end) {
            TSQLitePart next;
            next.Offset = static_cast<int>(tail - FSqlUtf8.constData());
            FParts.push_back(next);
        }
    }
    TSQLitePart& part = FParts[AIndex];
    part.Stmt = st;
    if (st) {
        const int count = sqlite3_bind_parameter_count(st);
        // SQLite counts slots up to the highest number used. A text with only ?3 has three slots,
        // of which the first two have no name; they keep -1 and are bound as NULL.
        part.SlotParam.assign(static_cast<size_t>(count), -1);
        for (int i = 1; i <= count; ++i) {
            const char* name = sqlite3_bind_parameter_name(st, i);
            // The numbers in the text start at 1 and the list of names at 0: "?3" becomes index 2.
            const int index = name && name[0] == '?' ? std::atoi(name + 1) - 1 : -1;
            if (index >= 0 && index < FParamNames.size())
                part.SlotParam[static_cast<size_t>(i - 1)] = index;
        }
        // WITH can open a SELECT as well as an INSERT, which is why read-only statements are
        // excluded first. For other statements sqlite3_changes64 still reports the previous
        // change, so adding it would count those rows twice.
        if (!sqlite3_stmt_readonly(st)) {
            const QString kw = SqlFirstKeyword(QString::fromUtf8(sqlite3_sql(st)));
            part.CountsChanges = kw == QLatin1String("INSERT") || kw == QLatin1String("UPDATE") || kw == QLatin1String("DELETE")
                || kw == QLatin1String("REPLACE") || kw == QLatin1String("WITH");
        }
    }
    return part;
}

void TSQLiteStatement::ReadScales(TSQLitePart& APart)
{
    // Recorded before the early returns, so a statement with nothing to round is not examined
    // again at every amount.
    APart.ScalesGeneration = FDriver.SchemaGeneration();
    APart.SlotScale.assign(APart.SlotParam.size(), -1);
    if (FTargetTable.isEmpty())
        return;
    const QHash<QString, int>& scales = FDriver.DecimalScales(FTargetTable);
    if (scales.isEmpty())
        return;
    for (size_t i = 0; i < APart.SlotParam.size(); ++i) {
        const int param = APart.SlotParam[i];
        if (param < 0)
            continue;
        // A parameter is matched to a column by name, with case ignored: :Amount gets the scale of
        // column AMOUNT. A parameter named otherwise keeps -1 and is bound unrounded.
        const auto it = scales.constFind(FParamNames[param].toUpper());
        if (it != scales.constEnd())
            APart.SlotScale[i] = it.value();
    }
}

// A column's value as the rows of a query hold it.
QVariant SQLiteValueVariant(sqlite3_value* AValue)
{
    switch (sqlite3_value_type(AValue)) {
    case SQLITE_INTEGER: return QVariant(static_cast<qint64>(sqlite3_value_int64(AValue)));
    case SQLITE_FLOAT: return QVariant(sqlite3_value_double(AValue));
    // SQLite keeps the text as UTF-8: one conversion straight into the string.
    case SQLITE_TEXT:
        return QVariant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(AValue)), sqlite3_value_bytes(AValue)));
    case SQLITE_BLOB: return QVariant(QByteArray(static_cast<const char*>(sqlite3_value_blob(AValue)), sqlite3_value_bytes(AValue)));
    default: return {};
    }
}

// An integer parameter mostly holds an int or a qint64: it is read as it is, without the general conversion.
qint64 SQLiteIntegerOf(const QVariant& AValue)
{
    switch (AValue.typeId()) {
    case QMetaType::Int: return *static_cast<const int*>(AValue.constData());
    case QMetaType::LongLong: return *static_cast<const qlonglong*>(AValue.constData());
    default: return AValue.toLongLong();
    }
}

// Text is bound in UTF-8, as the database keeps it, so that SQLite does not convert it once more.
// SQLite copies a bound text, so a short one (most are) is converted on the stack rather than into a heap copy.
int SQLiteBindText(sqlite3_stmt* AStmt, int AIndex, const QString& AText)
{
    constexpr qsizetype kStackChars = 256;
    if (AText.size() <= kStackChars) {
        // 256 units need at most 768 bytes. A surrogate pair takes four bytes for its two units,
        // which is below the six reserved.
        char utf8[kStackChars * 3]; // a UTF-16 unit is at most three bytes of UTF-8
        QStringEncoder encoder(QStringEncoder::Utf8, QStringConverter::Flag::Stateless);
        const char* end = encoder.appendToBuffer(utf8, AText);
        // The copy SQLite makes is required, as the buffer ends with this call. An empty string is
        // bound as empty text and not as NULL, because the pointer is not null.
        return sqlite3_bind_text(AStmt, AIndex, utf8, static_cast<int>(end - utf8), SQLITE_TRANSIENT);
    }
    const QByteArray utf8 = AText.toUtf8();
    return sqlite3_bind_text(AStmt, AIndex, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
}

void TSQLiteStatement::Bind(TSQLitePart& APart, const TDbParams& AParams)
{
    sqlite3_stmt* stmt = APart.Stmt;
    const int count = static_cast<int>(APart.SlotParam.size());
    for (int i = 1; i <= count; ++i) {
        const int index = APart.SlotParam[static_cast<size_t>(i - 1)];
        // A slot with no parameter behind it gets an explicit NULL, so no value from an earlier
        // run can remain there.
        if (index < 0 || index >= AParams.Count()) {
            sqlite3_bind_null(stmt, i);
            continue;
        }
        const TDbParam& p = AParams[index];
        int rc = SQLITE_OK;
        if (p.IsNull()) {
            rc = sqlite3_bind_null(stmt, i);
        } else {
            const QVariant& v = p.Value();
            // The declared type of the parameter chooses the storage, not the type of the variant;
            // only the default branch looks at what the variant holds.
            switch (p.DataType()) {
            case TFieldType::SmallInt:
            case TFieldType::Integer:
            case TFieldType::LargeInt:
            case TFieldType::Boolean:
                rc = sqlite3_bind_int64(stmt, i, SQLiteIntegerOf(v));
                break;
            case TFieldType::Float:
                rc = sqlite3_bind_double(stmt, i, v.toDouble());
                break;
            case TFieldType::Currency:
            case TFieldType::Bcd: {
                // A Currency in the variant is taken as it is, without a detour through double;
                // anything else is converted from its double value.
                Currency c = v.metaType() == QMetaType::fromType<Currency>() ? *static_cast<const Currency*>(v.constData())
                                                                                 : Currency::FromDouble(v.toDouble());
                // Stored as SQL Server would store it: rounded to the column's scale.
                if (APart.ScalesGeneration != FDriver.SchemaGeneration())
                    ReadScales(APart);
                // ReadScales gives SlotScale its size, so the generation check above must come
                // before this access.
                const int scale = APart.SlotScale[static_cast<size_t>(i - 1)];
                if (scale >= 0) {
                    // Currency counts ten-thousandths, and the entry is the size of one step at
                    // that scale. At scale 2 the step is 100: 12.3456 has raw 123456, the
                    // remainder is 56, and it is rounded; 12.34 has raw 123400 and is left alone.
                    static constexpr qint64 kUnit[] = {10000, 1000, 100, 10};
                    if (c.Raw() % kUnit[scale] != 0)
                        c = RoundCurrencyToScale(c, scale);
                }
                // Checked after the rounding, so that the check sees the amount that will be
                // stored.
                CheckStorableAmount(c);
                rc = sqlite3_bind_double(stmt, i, CurrencyToDouble(c));
                break;
            }
            case TFieldType::DateTime: {
                // The variant can hold a date in several forms, each brought to a TDateTime; what
                // is none of them is read as a number. All then go through DateTimeToDbText, so
                // the column holds one text form.
                TDateTime d = 0;
                if (v.metaType() == QMetaType::fromType<TDbDateTimeValue>())
                    d = v.value<TDbDateTimeValue>().Value;
                else if (v.typeId() == QMetaType::QDateTime)
                    d = DateTimeFromQDateTime(v.toDateTime());
                else if (v.typeId() == QMetaType::QDate)
                    d = DateTimeFromQDate(v.toDate());
                else
                    d = v.toDouble();
                const QByteArray t = DateTimeToDbText(d).toUtf8();
                rc = sqlite3_bind_text(stmt, i, t.constData(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
                break;
            }
            case TFieldType::Blob: {
                const QByteArray b = v.toByteArray();
                rc = sqlite3_bind_blob(stmt, i, b.constData(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
                break;
            }
            // For types without a branch of their own the variant decides: numbers stay numbers, a
            // QString is bound without a copy, and the rest goes in as the text of the parameter.
            default: {
                if (v.typeId() == QMetaType::Double) {
                    rc = sqlite3_bind_double(stmt, i, v.toDouble());
                } else if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong) {
                    rc = sqlite3_bind_int64(stmt, i, SQLiteIntegerOf(v));
                } else if (v.typeId() == QMetaType::QString) {
                    rc = SQLiteBindText(stmt, i, *static_cast<const QString*>(v.constData()));
                } else {
                    rc = SQLiteBindText(stmt, i, p.AsString());
                }
                break;
            }
            }
        }
        if (rc != SQLITE_OK)
            SQLiteRaise(FDriver.Db(), sqlite3_sql(stmt));
    }
}

// Moves SQLite one row on and keeps FRowPending and FDone in step with it: a row sets the first,
// the end or an error sets the second. Execute and Fetch read only these flags.
void TSQLiteStatement::Step(sqlite3_stmt* AStmt)
{
    const int rc = sqlite3_step(AStmt);
    if (rc == SQLITE_ROW) {
        FRowPending = true;
        FDone = false;
        return;
    }
    FRowPending = false;
    FDone = true;
    if (rc != SQLITE_DONE) {
        // Taken before the reset, which may replace the connection's message.
        const int code = sqlite3_extended_errcode(FDriver.Db());
        const QString msg = QString::fromUtf8(sqlite3_errmsg(FDriver.Db()));
        // Without the reset the failed statement would stay active and could hold its lock. The
        // code and message were copied first, and the SQL text remains available after a reset.
        sqlite3_reset(AStmt);
        throw SQLiteError(FDriver.Db(), code, msg, sqlite3_sql(AStmt));
    }
}

void TSQLiteStatement::Execute(const TDbParams& AParams)
{
    // SQLite refuses new bindings on a statement that is still running, so the previous run is
    // ended first.
    Reset();
    FRowsAffected = 0;
    // The size is read anew in each round because PreparePart may append the next statement. Each
    // one is prepared only after those before it have run, so a later statement can use a table
    // that an earlier one created.
    for (size_t index = 0; index < FParts.size(); ++index) {
        TSQLitePart& part = PreparePart(index);
        sqlite3_stmt* st = part.Stmt;
        Bind(part, AParams);
        FCurrent = st;
        Step(st);
        // The last argument 0 leaves the counter running, so a difference from the stored value
        // means a new preparation since then. The schema changed elsewhere, and the scales and
        // columns read earlier must be dropped.
        const int reprepared = sqlite3_stmt_status(st, SQLITE_STMTSTATUS_REPREPARE, 0);
        if (reprepared != part.Reprepared) {
            part.Reprepared = reprepared;
            FDriver.SchemaChanged();
        }
        // The counts add up over the text: an INSERT of 3 rows followed by an UPDATE of 2 gives 5.
        if (part.CountsChanges)
            FRowsAffected += sqlite3_changes64(FDriver.Db());
        // A statement with others after it is run to its end and its rows are passed over. Only
        // the last statement is left standing for Fetch.
        if (index + 1 < FParts.size()) {
            while (FRowPending)
                Step(st);
            sqlite3_reset(st);
        }
    }
    if (FChangesSchema)
        FDriver.SchemaChanged();
    // Compared after both places above that may raise the generation, so a change noticed in this
    // very run already leads to a new read. Running the same statement again otherwise keeps its
    // columns.
    if (FColumnsOf != FCurrent || FColumnsGeneration != FDriver.SchemaGeneration())
        ReadColumns();
}

void TSQLiteStatement::ReadColumns()
{
    FColumnsOf = FCurrent;
    FColumnsGeneration = FDriver.SchemaGeneration();
    FColumns.clear();
    const int n = sqlite3_column_count(FCurrent);
    FColumns.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        TDbColumnInfo c;
        c.Name = QString::fromUtf8(sqlite3_column_name(FCurrent, i));
        // A computed column such as a sum has no declared type and becomes Unknown with scale -1.
        // A statement that returns no rows has no columns, and the list stays empty.
        SQLiteDeclaredType(sqlite3_column_decltype(FCurrent, i), c.DataType, c.Scale);
        FColumns.push_back(c);
    }
}

bool TSQLiteStatement::Fetch(std::vector<QVariant>& ARow)
{
    if (!FCurrent)
        return false;
    // Execute and the read-ahead below normally leave a row waiting, so this step is needed only
    // when none was left and the end has not been reached.
    if (!FRowPending) {
        if (FDone)
            return false;
        Step(FCurrent);
        if (!FRowPending)
            return false;
    }
    // The flag is cleared before the values are copied, and the copy must be finished before the
    // step below, which makes SQLite's pointers to this row invalid. An error on the next row
    // therefore surfaces in the call that reads the present one.
    FRowPending = false;
    const int n = sqlite3_column_count(FCurrent);
    ARow.resize(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        QVariant& v = ARow[static_cast<size_t>(i)];
        // Read through the column's value: each sqlite3_column_* call would look the column up and check
        // the connection again. The connection is never shared between threads (opened NOMUTEX), so the
        // unprotected value may be read here.
        v = SQLiteValueVariant(sqlite3_column_value(FCurrent, i));
    }
    // Read ahead so that the end is known (Eof right after the last row).
    Step(FCurrent);
    return true;
}

void TSQLiteStatement::Reset()
{
    // FCurrent and the columns are kept, so the column list can still be read and used again at
    // the next Execute.
    if (FCurrent)
        sqlite3_reset(FCurrent);
    FRowPending = false;
    FDone = true;
}

} // namespace

std::unique_ptr<IDbDriver> CreateSQLiteDriver()
{
    return std::make_unique<TSQLiteDriver>();
}

namespace {

sqlite3_stmt* SQLiteRowsStatement(void* AStatement) { return static_cast<sqlite3_stmt*>(AStatement); }

// A column's value as TDbQuery holds it, for the conversions that are not the common case.
TDbField SQLiteRowsField(sqlite3_stmt* AStmt, int AColumn)
{
    TDbField f(QString::fromUtf8(sqlite3_column_name(AStmt, AColumn)), TFieldType::Unknown, -1);
    f.SetValueInternal(SQLiteValueVariant(sqlite3_column_value(AStmt, AColumn)));
    return f;
}

} // namespace

void SQLiteReleaseCachedPages(TDbConnection& AConnection)
{
    // The handle is passed to SQLite only after IsSQLite has confirmed what it is; for another
    // provider nothing happens.
    if (auto* db = static_cast<sqlite3*>(AConnection.NativeHandle()); db && AConnection.IsSQLite())
        sqlite3_db_release_memory(db);
}

// The driver keeps the statements of TSQLiteRows beside those of TDbQuery, under a key no statement text
// has: theirs bind by name, TDbQuery's by number.
namespace {

QString SQLiteRowsKey(const QString& ASql) { return QStringLiteral("\x01rows\x01") + ASql; }

TSQLiteDriver* SQLiteRowsDriver(TDbConnection& AConnection)
{
    // Null both for another provider and for a driver of another class; callers then work without
    // the statement cache.
    return AConnection.IsSQLite() ? dynamic_cast<TSQLiteDriver*>(&AConnection.Driver()) : nullptr;
}

} // namespace

TSQLiteRows::TSQLiteRows(TDbConnection& AConnection, const QString& ASql) : FConnection(AConnection), FSql(ASql)
{
    auto* db = static_cast<sqlite3*>(AConnection.NativeHandle());
    if (!db || !AConnection.IsSQLite())
        throw EDatabaseError(QStringLiteral("Połączenie z bazą danych nie jest otwarte."));
    // A read made for every call (a person's items on each change) is prepared once.
    TSQLiteCachedStatement cached;
    // The cache is used only when the driver holds the same handle as the connection. A statement
    // found there is already reset and has no bindings. Only the pointer is taken from the entry,
    // as this class needs neither parts nor stored columns.
    if (TSQLiteDriver* driver = SQLiteRowsDriver(AConnection); driver && driver->Db() == db && driver->TakeCached(SQLiteRowsKey(ASql), cached)) {
        FStatement = cached.Part.Stmt;
        return;
    }
    const QByteArray sql = ASql.toUtf8();
    sqlite3_stmt* stmt = nullptr;
    // The null tail means that only the first statement of the text is compiled; anything after it
    // is not run.
    if (sqlite3_prepare_v2(db, sql.constData(), static_cast<int>(sql.size()), &stmt, nullptr) != SQLITE_OK)
        SQLiteRaise(db, sql.constData());
    FStatement = stmt;
}

TSQLiteRows::~TSQLiteRows()
{
    sqlite3_stmt* stmt = SQLiteRowsStatement(FStatement);
    // The connection object must still exist here, though it may already be closed. In that case
    // there is no cache to return to and the statement is finalized directly.
    TSQLiteDriver* driver = FConnection.Connected() ? SQLiteRowsDriver(FConnection) : nullptr;
    if (!driver || !stmt) {
        sqlite3_finalize(stmt);
        return;
    }
    TSQLiteCachedStatement entry;
    entry.Sql = SQLiteRowsKey(FSql);
    entry.Part.Stmt = stmt;
    // Resets it, or finalizes it when it belongs to a connection since closed.
    driver->GiveBack(std::move(entry));
}

int TSQLiteRows::ParamIndex(const QString& AName) const
{
    // Names are given without the colon that the SQL text has. SQLite answers 0 for a name the
    // text does not contain, and the setters then do nothing, so a misspelt name raises no error
    // here.
    return sqlite3_bind_parameter_index(SQLiteRowsStatement(FStatement), (u':' + AName).toUtf8().constData());
}

void TSQLiteRows::Check(int AResult) const
{
    if (AResult != SQLITE_OK) {
        sqlite3_stmt* stmt = SQLiteRowsStatement(FStatement);
        // The connection is taken from the statement itself, so the error is read from the handle
        // on which the binding failed.
        SQLiteRaise(sqlite3_db_handle(stmt), sqlite3_sql(stmt));
    }
}

void TSQLiteRows::SetInt(const QString& AName, qint64 AValue)
{
    if (const int index = ParamIndex(AName); index > 0)
        Check(sqlite3_bind_int64(SQLiteRowsStatement(FStatement), index, AValue));
}

void TSQLiteRows::SetText(const QString& AName, const QString& AValue)
{
    // Empty text is bound as NULL, unlike in SQLiteBindText. A condition such as Name = :name is
    // then true for no row.
    if (const int index = ParamIndex(AName); index > 0)
        Check(AValue.isEmpty() ? sqlite3_bind_null(SQLiteRowsStatement(FStatement), index)
                               : SQLiteBindText(SQLiteRowsStatement(FStatement), index, AValue));
}

void TSQLiteRows::SetDateTime(const QString& AName, TDateTime AValue)
{
    if (const int index = ParamIndex(AName); index > 0) {
        // The same text form that TSQLiteStatement::Bind stores, so comparisons in SQL meet equal
        // strings for equal times.
        const QByteArray t = DateTimeToDbText(AValue).toUtf8();
        Check(sqlite3_bind_text(SQLiteRowsStatement(FStatement), index, t.constData(), static_cast<int>(t.size()), SQLITE_TRANSIENT));
    }
}

bool TSQLiteRows::ColumnNamed(int AColumn, const char* AName) const
{
    sqlite3_stmt* stmt = SQLiteRowsStatement(FStatement);
    // The column number may come from an earlier reader of the same text, when a "*" gave more
    // columns than now, so the range is checked before the name is asked for.
    if (AColumn < 0 || AColumn >= sqlite3_column_count(stmt))
        return false;
    const char* name = sqlite3_column_name(stmt, AColumn);
    return name && sqlite3_stricmp(name, AName) == 0;
}

int TSQLiteRows::ColumnIndex(const char* AName) const
{
    sqlite3_stmt* stmt = SQLiteRowsStatement(FStatement);
    const int n = sqlite3_column_count(stmt);
    // With two columns of the same name the first one wins. ASCII case is ignored.
    for (int i = 0; i < n; ++i)
        if (const char* name = sqlite3_column_name(stmt, i); name && sqlite3_stricmp(name, AName) == 0)
            return i;
    return -1;
}

TSQLiteNamedRow::TSQLiteNamedRow(const TSQLiteRows& ARows) : FRows(ARows), FVerify(ARows.Sql().contains(u'*'))
{
    // A reader runs the same text again and again: the columns of its names are searched for once per thread.
    using TKnown = std::vector<std::pair<std::string, int>>;
    // One table per thread needs no lock. The lists are shared pointers, so clearing the table
    // leaves a row object that still uses its list unharmed.
    static thread_local std::unordered_map<QString, std::shared_ptr<TKnown>> known;
    if (const auto it = known.find(ARows.Sql()); it != known.end()) {
        FKnown = it->second;
        return;
    }
    // A simple upper bound: the lists can be rebuilt by searching again, so throwing them all away
    // costs only time.
    if (known.size() >= 512)
        known.clear();
    FKnown = std::make_shared<TKnown>();
    known.emplace(ARows.Sql(), FKnown);
}

int TSQLiteNamedRow::Find(const char* AName) const
{
    // FEntries lists the names this object has been asked for, in order, and FKnown those of the
    // first reader of the same text. A reader usually asks in the same order, so the entry at the
    // same position is tried first.
    const size_t at = FEntries.size();
    int column = -1;
    // Still the column of that name: the text fixes its columns, unless a "*" met a changed table.
    if (at < FKnown->size() && (*FKnown)[at].first == AName && (!FVerify || FRows.ColumnNamed((*FKnown)[at].second, AName)))
        column = (*FKnown)[at].second;
    // The same name may arrive through another pointer, so the text is compared. The entry takes
    // over the new pointer, and FNext moves to the entry behind it.
    for (size_t i = 0; column < 0 && i < FEntries.size(); ++i)
        if (FEntries[i].Text == AName) {
            FEntries[i].Name = AName;
            FNext = i + 1;
            return FEntries[i].Column;
        }
    if (column < 0) {
        column = FRows.ColumnIndex(AName);
        if (column < 0)
            throw EDatabaseError(QStringLiteral("Pole '%1' nie istnieje.").arg(QString::fromLatin1(AName)));
        // The shared list grows only at its end. When this reader asks in another order, the
        // position is already taken by another name; the list stays as it is and the column is
        // found by search.
        if (at == FKnown->size())
            FKnown->emplace_back(AName, column);
    }
    FEntries.push_back({AName, std::string(AName), column});
    FNext = FEntries.size();
    return column;
}

void TSQLiteRows::Open()
{
    // The record for the monitors is built only when one is listening, and it is sent before the
    // statement runs, so a failing statement is reported too.
    if (SqlMonitorsActive())
        NotifySqlMonitors({TDbTraceFlag::Execute, FSql, nullptr, &FConnection});
    // A reset keeps the bindings, so values set beforehand are used, and opening again repeats the
    // query with the same ones. The step then stands on the first row or sets FEof.
    sqlite3_reset(SQLiteRowsStatement(FStatement));
    Step();
}

void TSQLiteRows::Next()
{
    // Necessary because Step resets a finished statement: one more sqlite3_step would not report
    // the end but run the text again from the start, and an INSERT would then insert twice.
    if (!FEof)
        Step();
}

void TSQLiteRows::Step()
{
    sqlite3_stmt* stmt = SQLiteRowsStatement(FStatement);
    const int rc = sqlite3_step(stmt);
    // Set before the result is examined, so it is also true when an error is thrown, and a loop
    // over the rows cannot go on after it.
    FEof = rc != SQLITE_ROW;
    if (rc == SQLITE_ROW)
        return;
    // A finished statement takes new bindings at once (an INSERT run again with other values).
    if (rc == SQLITE_DONE) {
        sqlite3_reset(stmt);
        return;
    }
    sqlite3* db = sqlite3_db_handle(stmt);
    // The error is built completely before the reset, which may replace the code and message of
    // the connection.
    const EDatabaseError error = SQLiteError(db, sqlite3_extended_errcode(db), QString::fromUtf8(sqlite3_errmsg(db)), sqlite3_sql(stmt));
    sqlite3_reset(stmt);
    throw error;
}

bool TSQLiteRows::IsNull(int AColumn) const { return sqlite3_column_type(SQLiteRowsStatement(FStatement), AColumn) == SQLITE_NULL; }

QString TSQLiteRows::AsString(int AColumn) const
{
    sqlite3_stmt* stmt = SQLiteRowsStatement(FStatement);
    sqlite3_value* c = sqlite3_column_value(stmt, AColumn);
    // Text is the common case and is converted directly, and NULL gives a null string. Numbers and
    // blobs take the longer way through TDbField, so they read the same as in TDbQuery.
    switch (sqlite3_value_type(c)) {
    case SQLITE_TEXT: return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(c)), sqlite3_value_bytes(c));
    case SQLITE_NULL: return {};
    default: return SQLiteRowsField(stmt, AColumn).AsString();
    }
}

qint32 TSQLiteRows::AsInteger(int AColumn) const
{
    sqlite3_stmt* stmt = SQLiteRowsStatement(FStatement);
    sqlite3_value* c = sqlite3_column_value(stmt, AColumn);
    switch (sqlite3_value_type(c)) {
    case SQLITE_INTEGER: {
        const qint64 v = sqlite3_value_int64(c);
        // 3000000000 is above 2147483647 and does not fit; it leaves the switch and goes to the
        // field's conversion instead of being cut to 32 bits.
        if (v >= std::numeric_limits<qint32>::min() && v <= std::numeric_limits<qint32>::max())
            return static_cast<qint32>(v);
        break; // the field says what is wrong
    }
    case SQLITE_NULL: return 0;
    default: break;
    }
    return SQLiteRowsField(stmt, AColumn).AsInteger();
}

qint64 TSQLiteRows::AsInt64(int AColumn) const
{
    sqlite3_stmt* stmt = SQLiteRowsStatement(FStatement);
    sqlite3_value* c = sqlite3_column_value(stmt, AColumn);
    // The same pattern as AsInteger without the range test, as SQLite's integers are themselves
    // 64-bit. NULL reads as 0, so a caller who must tell the two apart asks IsNull.
    switch (sqlite3_value_type(c)) {
    case SQLITE_INTEGER: return sqlite3_value_int64(c);
    case SQLITE_NULL: return 0;
    default: return SQLiteRowsField(stmt, AColumn).AsInt64();
    }
}

double TSQLiteRows::AsFloat(int AColumn) const
{
    sqlite3_stmt* stmt = SQLiteRowsStatement(FStatement);
    sqlite3_value* c = sqlite3_column_value(stmt, AColumn);
    switch (sqlite3_value_type(c)) {
    case SQLITE_FLOAT: return sqlite3_value_double(c);
    // A whole amount in a DECIMAL column is kept as an integer.
    case SQLITE_INTEGER: return static_cast<double>(sqlite3_value_int64(c));
    case SQLITE_NULL: return 0;
    default: return SQLiteRowsField(stmt, AColumn).AsFloat();
    }
}

namespace {

// A stored amount of whole grosze (a DECIMAL(18,2) column gives nothing else) without the shortest-decimal
// search of Currency::FromDouble: when r / 100 gives the double back, that decimal is the double's shortest
// one (below 1e12 two multiples of 0.01 never round to the same double), so both give r * 100.
Currency SQLiteRowsAmount(double AValue)
{
    // For 12.34 cents is 1234, and 1234 / 100 gives the same double, so the raw value is 123400.
    // For 0.125 the rounded 13 gives 0.13, which differs, and the general conversion takes over.
    // NaN and larger amounts fail the range test and go there too.
    if (AValue > -1e12 && AValue < 1e12) {
        const qint64 cents = std::llround(AValue * 100.0);
        if (static_cast<double>(cents) / 100.0 == AValue)
            return Currency::FromRaw(cents * 100);
    }
    return Currency::FromDouble(AValue);
}

} // namespace

Currency TSQLiteRows::AsCurrency(int AColumn) const
{
    sqlite3_stmt* stmt = SQLiteRowsStatement(FStatement);
    sqlite3_value* c = sqlite3_column_value(stmt, AColumn);
    switch (sqlite3_value_type(c)) {
    // A stored integer is a count of whole units, not a raw amount: 12 becomes 12.0000.
    case SQLITE_INTEGER: return Currency::FromInt(sqlite3_value_int64(c));
    case SQLITE_FLOAT: return SQLiteRowsAmount(sqlite3_value_double(c));
    case SQLITE_NULL: return {};
    default: return SQLiteRowsField(stmt, AColumn).AsCurrency();
    }
}

bool TSQLiteRows::TextBytes(int AColumn, QByteArrayView& ABytes) const
{
    sqlite3_value* c = sqlite3_column_value(SQLiteRowsStatement(FStatement), AColumn);
    if (sqlite3_value_type(c) != SQLITE_TEXT)
        return false;
    const char* bytes = reinterpret_cast<const char*>(sqlite3_value_text(c));
    // The view points into SQLite's memory and holds only until the next step, reset or conversion
    // of this column, so the bytes must be used or copied before Next. On false ABytes is left as
    // it was.
    ABytes = QByteArrayView(bytes, sqlite3_value_bytes(c));
    return true;
}

TDateTime TSQLiteRows::AsDateTime(int AColumn) const
{
    sqlite3_stmt* stmt = SQLiteRowsStatement(FStatement);
    sqlite3_value* c = sqlite3_column_value(stmt, AColumn);
    switch (sqlite3_value_type(c)) {
    case SQLITE_NULL: return 0;
    case SQLITE_TEXT: {
        const char* bytes = reinterpret_cast<const char*>(sqlite3_value_text(c));
        const int size = sqlite3_value_bytes(c);
        TDateTime v = 0;
        if (TryCanonicalDbBytes(QByteArrayView(bytes, size), v))
            return v; // the form this program stores, read without a text made for it
        const QString t = QString::fromUtf8(bytes, size).trimmed();
        // Any other spelling takes the general parser. Blank text reads as 0, the same as NULL.
        return t.isEmpty() ? 0 : DbTextToDateTime(t);
    }
    default: return SQLiteRowsField(stmt, AColumn).AsDateTime();
    }
}

// --- large values ----------------------------------------------------------------------------------

namespace {

sqlite3* SQLiteLargeValueDb(TDbConnection& AConnection)
{
    // Null is how the functions below recognise another provider and choose the way through plain
    // SQL.
    return AConnection.IsSQLite() ? static_cast<sqlite3*>(AConnection.NativeHandle()) : nullptr;
}

// The blob handle of one cell, closed with the scope; false when the row is missing or the value NULL.
class TSQLiteLargeValue {
public:
    TSQLiteLargeValue(sqlite3* ADb, const TDbLargeCell& ACell, bool AWrite) : FDb(ADb)
    {
        const QByteArray table = ACell.Table.toUtf8(), column = ACell.Column.toUtf8();
        // The cell is addressed by its rowid, while the SQL statements below use Key = :id with
        // the same number. Both reach the same row only when the key column is the table's integer
        // primary key, which SQLite keeps as the rowid.
        const int rc = sqlite3_blob_open(ADb, "main", table.constData(), column.constData(), ACell.Row, AWrite ? 1 : 0, &FBlob);
        if (rc != SQLITE_OK) {
            // Closing a null handle does nothing, so this holds whether or not SQLite left one.
            // For reading, SQLITE_ERROR leaves the object closed with size 0; for writing it is
            // raised, as there is nowhere to write.
            sqlite3_blob_close(FBlob);
            FBlob = nullptr;
            // A missing row or a NULL (or number) cell is no value; anything else is the engine's failure.
            if (rc != SQLITE_ERROR || AWrite)
                SQLiteRaise(ADb);
        }
    }
    ~TSQLiteLargeValue() { sqlite3_blob_close(FBlob); }
    // Two copies would close the same handle twice.
    TSQLiteLargeValue(const TSQLiteLargeValue&) = delete;
    TSQLiteLargeValue& operator=(const TSQLiteLargeValue&) = delete;
    bool IsOpen() const { return FBlob != nullptr; }
    qint64 Size() const { return FBlob ? sqlite3_blob_bytes(FBlob) : 0; }
    void Read(char* ABuffer, int ASize, int AOffset)
    {
        // The range must lie within Size; SQLite rejects one that reaches past the end. It also
        // rejects a handle whose row has been changed by another statement since it was opened.
        if (sqlite3_blob_read(FBlob, ABuffer, ASize, AOffset) != SQLITE_OK)
            SQLiteRaise(FDb);
    }
    void Write(const char* ABuffer, int ASize, int AOffset)
    {
        // Writes over existing bytes and cannot make the value longer, so the cell must have its
        // final size before the handle is opened.
        if (sqlite3_blob_write(FBlob, ABuffer, ASize, AOffset) != SQLITE_OK)
            SQLiteRaise(FDb);
    }

private:
    sqlite3* FDb;
    sqlite3_blob* FBlob = nullptr;
};

} // namespace

QString SQLiteLargeCellSql(const QString& AStart, const TDbLargeCell& ACell, const QString& AEnd)
{
    // The update passes "UPDATE t" and " SET c = :v", the select "SELECT c FROM " and the table,
    // and the key condition always comes last. Table and column names enter the text as they
    // stand; only values are parameters.
    return AStart + AEnd + QStringLiteral(" WHERE ") + ACell.Key + QStringLiteral(" = :id");
}

void DbWriteLargeValue(TDbConnection& AConnection, const TDbLargeCell& ACell, QIODevice& ASource)
{
    // Only what lies after the current position is written, so a source already partly read gives
    // its remainder.
    const qint64 size = ASource.size() - ASource.pos();
    sqlite3* db = SQLiteLargeValueDb(AConnection);
    if (!db) {
        // The other provider takes the value as one text parameter, so it is read whole and
        // decoded from UTF-8. A length other than expected means that the read broke off, and
        // nothing is stored.
        const QByteArray bytes = ASource.readAll();
        if (bytes.size() != size)
            throw EStreamError(QStringLiteral("Nie można odczytać pliku: ") + ASource.errorString());
        TDbQuery q(AConnection, SQLiteLargeCellSql(QStringLiteral("UPDATE ") + ACell.Table, ACell, QStringLiteral(" SET ") + ACell.Column + QStringLiteral(" = :v")));
        q.ParamByName(QStringLiteral("v")).SetAsMemo(QString::fromUtf8(bytes));
        q.ParamByName(QStringLiteral("id")).SetAsInt64(ACell.Row);
        q.ExecSQL();
        return;
    }
    // SQLite's blob limit (1 GB by default) also bounds what one cell can take.
    if (size > sqlite3_limit(db, SQLITE_LIMIT_LENGTH, -1))
        throw EDatabaseError(DbEngineFaultMessage(TDbEngineFault::TooBig));
    // First gives the cell its full length in zero bytes, then fills it through the handle. The
    // order cannot be turned round, because a blob handle does not resize the value. If no row has
    // this key, the update touches nothing and opening for writing raises the error.
    TDbQuery q(AConnection, SQLiteLargeCellSql(QStringLiteral("UPDATE ") + ACell.Table, ACell, QStringLiteral(" SET ") + ACell.Column + QStringLiteral(" = zeroblob(:n)")));
    q.ParamByName(QStringLiteral("n")).SetAsInt64(size);
    q.ParamByName(QStringLiteral("id")).SetAsInt64(ACell.Row);
    q.ExecSQL();
    TSQLiteLargeValue cell(db, ACell, true);
    QByteArray piece(1024 * 1024, Qt::Uninitialized);
    qint64 at = 0;
    // Works in pieces of 1 MiB, so memory use does not grow with the file: 2.5 MiB takes at least
    // three rounds. The casts to int hold because the limit test above keeps size within SQLite's
    // range.
    while (at < size) {
        // A source may return less than asked for, so the position moves by what was really read.
        // Ending before size is an error; the update has run by then, so a caller who wants all or
        // nothing needs a transaction around the call.
        const qint64 got = ASource.read(piece.data(), std::min<qint64>(piece.size(), size - at));
        if (got <= 0)
            throw EStreamError(QStringLiteral("Nie można odczytać pliku: ") + ASource.errorString());
        cell.Write(piece.constData(), static_cast<int>(got), static_cast<int>(at));
        at += got;
    }
}

qint64 DbLargeValueSize(TDbConnection& AConnection, const TDbLargeCell& ACell)
{
    // The size comes from the handle without reading the content. A missing row or a NULL gives 0,
    // as in the query below for the other provider.
    if (sqlite3* db = SQLiteLargeValueDb(AConnection))
        return TSQLiteLargeValue(db, ACell, false).Size();
    TDbQuery q(AConnection, SQLiteLargeCellSql(QStringLiteral("SELECT DATALENGTH(") + ACell.Column + QStringLiteral(") FROM "), ACell, ACell.Table));
    q.ParamByName(QStringLiteral("id")).SetAsInt64(ACell.Row);
    q.Open();
    return q.Eof() ? 0 : q.Fields(0).AsInt64();
}

QByteArray DbReadLargeValue(TDbConnection& AConnection, const TDbLargeCell& ACell, qint64 AOffset, qint64 ASize)
{
    if (AOffset < 0 || ASize <= 0)
        return {};
    sqlite3* db = SQLiteLargeValueDb(AConnection);
    if (!db) {
        TDbQuery q(AConnection, SQLiteLargeCellSql(QStringLiteral("SELECT ") + ACell.Column + QStringLiteral(" FROM "), ACell, ACell.Table));
        q.ParamByName(QStringLiteral("id")).SetAsInt64(ACell.Row);
        q.Open();
        // The other provider fetches the whole value and cuts the piece from its UTF-8 form, so
        // offsets count UTF-8 bytes, not characters.
        return q.Eof() ? QByteArray() : q.Fields(0).AsString().toUtf8().mid(AOffset, ASize);
    }
    TSQLiteLargeValue cell(db, ACell, false);
    const qint64 size = cell.Size();
    // Covers reading past the end and also a missing or NULL value, whose size is 0, so Read is
    // not called without an open handle.
    if (AOffset >= size)
        return {};
    // The last piece is shortened: with size 10, offset 8 and 5 bytes wanted, 2 are returned.
    QByteArray bytes(static_cast<qsizetype>(std::min(ASize, size - AOffset)), Qt::Uninitialized);
    cell.Read(bytes.data(), static_cast<int>(bytes.size()), static_cast<int>(AOffset));
    return bytes;
}

void DbCopyLargeValue(TDbConnection& AConnection, const TDbLargeCell& ACell, QIODevice& AOut)
{
    // A device that accepts fewer bytes than given counts as failed, so a full disk cannot leave a
    // shortened file unnoticed.
    const auto put = [&AOut](const char* AData, qint64 ASize) {
        if (AOut.write(AData, ASize) != ASize)
            throw EStreamError(QStringLiteral("Nie można zapisać pliku: ") + AOut.errorString());
    };
    sqlite3* db = SQLiteLargeValueDb(AConnection);
    if (!db) {
        // The whole value is asked for at once, since every partial read on this path would fetch
        // all of it again.
        const QByteArray all = DbReadLargeValue(AConnection, ACell, 0, std::numeric_limits<int>::max());
        put(all.constData(), all.size());
        return;
    }
    // One handle for the whole value: each new one would walk the value's pages from its start again.
    TSQLiteLargeValue cell(db, ACell, false);
    const qint64 size = cell.Size();
    QByteArray piece(1024 * 1024, Qt::Uninitialized);
    // The position moves by full pieces while n is cut for the last one. A missing, NULL or empty
    // value has size 0, so the loop does not start and nothing is written.
    for (qint64 at = 0; at < size; at += piece.size()) {
        const int n = static_cast<int>(std::min<qint64>(piece.size(), size - at));
        cell.Read(piece.data(), n, static_cast<int>(at));
        put(piece.constData(), n);
    }
}
