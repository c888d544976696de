// The "SQL Server" provider over ODBC (unixODBC with the FreeTDS driver).

#include "platform/data/DbConnection.h"
#include "platform/data/DbDriver.h"
#include "platform/data/DbErrors.h"
#include "platform/data/OdbcConnectionString.h"
#include "platform/data/SqlText.h"

#include <sql.h>
#include <sqlext.h>

#include <cstring>
#include <vector>

namespace {

// A negative ALength means the text ends at its first NUL; a null pointer gives a null string. The
// characters are copied, so the caller's buffer may be reused.
QString OdbcText(const SQLWCHAR* AText, qsizetype ALength = -1)
{
    if (!AText)
        return {};
    if (ALength < 0) {
        ALength = 0;
        while (AText[ALength])
            ++ALength;
    }
    return QString(reinterpret_cast<const QChar*>(AText), ALength);
}

// Returns a pointer into AText's own storage, not a copy. It is valid only while that string lives
// unchanged, so pass a named string that outlasts the ODBC call.
const SQLWCHAR* OdbcWide(const QString& AText)
{
    static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "unixODBC uses 16-bit SQLWCHAR");
    return reinterpret_cast<const SQLWCHAR*>(AText.utf16());
}

// All diagnostic records of a handle, joined (a failed connect gives several), and the kind of the first
// record whose SQLSTATE or error number tells one.
QString OdbcDiagnostics(SQLSMALLINT AType, SQLHANDLE AHandle, TDbErrorKind* AKind = nullptr, QString* AConstraint = nullptr)
{
    QStringList parts;
    TDbErrorKind kind = TDbErrorKind::Other;
    // ODBC numbers diagnostic records from 1. The loop ends at the first number without a record,
    // or after ten.
    for (SQLSMALLINT i = 1; i <= 10; ++i) {
        SQLWCHAR state[8] = {};
        SQLWCHAR message[1024] = {};
        SQLINTEGER native = 0;
        SQLSMALLINT len = 0;
        const SQLRETURN rc = SQLGetDiagRecW(AType, AHandle, i, state, &native, message, 1024, &len);
        if (!SQL_SUCCEEDED(rc))
            break;
        // When a message is cut off, len reports its full length rather than what fits. The cap at
        // 1023 characters, the buffer less its NUL, keeps the read inside the buffer.
        const QString text = OdbcText(message, qMin<qsizetype>(len, 1023));
        // Once a record has set the kind, later ones add only their text. The constraint name is
        // taken from that same record, so the two belong together.
        if (kind == TDbErrorKind::Other) {
            kind = OdbcErrorKind(OdbcText(state), static_cast<int>(native), text);
            if (kind != TDbErrorKind::Other && AConstraint)
                *AConstraint = SqlServerConstraintName(text);
        }
        parts.append(QStringLiteral("[%1] %2").arg(OdbcText(state), text));
    }
    if (AKind)
        *AKind = kind;
    return parts.isEmpty() ? QStringLiteral("Błąd ODBC.") : parts.join(u' ');
}

// Turns a failed return code into an exception. SQL_NO_DATA passes, so callers for which it means
// "no more rows" or "no more data" must test for it themselves. The handle must be the one the
// failed call worked on, because its diagnostics are stored there.
void OdbcCheck(SQLRETURN ARc, SQLSMALLINT AType, SQLHANDLE AHandle)
{
    if (!SQL_SUCCEEDED(ARc) && ARc != SQL_NO_DATA) {
        TDbErrorKind kind = TDbErrorKind::Other;
        QString constraint;
        const QString text = OdbcDiagnostics(AType, AHandle, &kind, &constraint);
        // The engine fault is looked up only when no record told a more specific kind.
        throw DbEngineError(kind, text, constraint, QStringLiteral("SQL Server"),
                            kind == TDbErrorKind::Other ? OdbcEngineFault(text) : TDbEngineFault::None);
    }
}

// Chooses the field type for a result column. ReadColumn switches on the same function, so a
// change here alters both the reported type and the way the value is fetched.
TFieldType OdbcFieldType(SQLSMALLINT ASqlType, SQLSMALLINT AScale)
{
    switch (ASqlType) {
    case SQL_CHAR:
    case SQL_VARCHAR:
    case SQL_WCHAR:
    case SQL_WVARCHAR:
    case SQL_GUID: return TFieldType::WideString;
    case SQL_LONGVARCHAR:
    case SQL_WLONGVARCHAR: return TFieldType::WideMemo;
    case SQL_TINYINT:
    case SQL_SMALLINT: return TFieldType::SmallInt;
    case SQL_INTEGER: return TFieldType::Integer;
    case SQL_BIGINT: return TFieldType::LargeInt;
    case SQL_BIT: return TFieldType::Boolean;
    case SQL_REAL:
    case SQL_FLOAT:
    case SQL_DOUBLE: return TFieldType::Float;
    case SQL_DECIMAL:
    // Bcd values travel as Currency with four decimals, so a column of scale 4 still fits while
    // one of scale 5 is read as a double.
    case SQL_NUMERIC: return AScale <= 4 ? TFieldType::Bcd : TFieldType::Float;
    case SQL_TYPE_DATE:
    case SQL_TYPE_TIME:
    case SQL_TYPE_TIMESTAMP:
    case SQL_DATETIME: return TFieldType::DateTime;
    case SQL_BINARY:
    case SQL_VARBINARY:
    case SQL_LONGVARBINARY: return TFieldType::Blob;
    default: return TFieldType::WideString;
    }
}

class TOdbcDriver;

// One prepared statement on the driver's connection. Execute binds and runs it, Fetch walks the
// rows, Reset closes the cursor, and the same object can then be executed again. It keeps a
// reference to the driver and a handle that belongs to the connection, so it must be destroyed
// before the driver is closed.
class TOdbcStatement : public IDbStatement {
public:
    TOdbcStatement(TOdbcDriver& ADriver, const TSqlParamLayout& ALayout);
    ~TOdbcStatement() override;
    void Execute(const TDbParams& AParams) override;
    const std::vector<TDbColumnInfo>& Columns() const override { return FColumns; }
    bool Fetch(std::vector<QVariant>& ARow) override;
    qint64 RowsAffected() const override { return FRowsAffected; }
    void Reset() override;

private:
    // Storage for one bound parameter. ODBC keeps the addresses of both members and reads them
    // only at SQLExecute, so neither may move or be resized between binding and execution.
    struct TBoundValue {
        std::vector<char> Buffer;
        SQLLEN Indicator = 0;
    };
    void BindParameter(SQLUSMALLINT ANumber, const TDbParam& AParam, TBoundValue& ABound);
    QVariant ReadColumn(SQLUSMALLINT AColumn, SQLSMALLINT ASqlType, SQLSMALLINT AScale);
    void DescribeResult();

    TOdbcDriver& FDriver;
    SQLHSTMT FStmt = SQL_NULL_HSTMT;
    QString FSql;
    // One entry per positional marker, holding the index of the parameter that supplies it. A
    // parameter used twice in the SQL appears twice and is bound twice.
    std::vector<int> FOccurrences;
    std::vector<TBoundValue> FBound;
    std::vector<TDbColumnInfo> FColumns;
    // Runs parallel to FColumns, as does FScales: entry i describes column i + 1 in ODBC
    // numbering.
    std::vector<SQLSMALLINT> FSqlTypes;
    std::vector<SQLSMALLINT> FScales;
    // Stays true across Reset, so the SQL is sent for preparation once per statement object.
    bool FPrepared = false;
    // True while a result set is open; Fetch calls ODBC only then.
    bool FHasCursor = false;
    // -1 until the first Execute gets as far as counting rows.
    qint64 FRowsAffected = -1;
};

// Owns the environment and connection handles. Open has to succeed before statements or
// transactions are used; Close releases everything and leaves the object ready for another Open.
class TOdbcDriver : public IDbDriver {
public:
    ~TOdbcDriver() override { Close(); }
    void Open(TDbConnection& AConnection) override;
    void Close() override;
    // Only allocates the statement handle. The SQL comes from the layout's positional form and is
    // not given to ODBC until Execute, so errors in it show up there.
    std::unique_ptr<IDbStatement> Prepare(const QString&, const TSqlParamLayout& ALayout) override
    {
        return std::make_unique<TOdbcStatement>(*this, ALayout);
    }
    void StartTransaction() override
    {
        // ODBC has no call that begins a transaction: with autocommit off, the next statement
        // opens one. The flag is set only after the switch has succeeded.
        OdbcCheck(SQLSetConnectAttrW(FDbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0), SQL_HANDLE_DBC, FDbc);
        FInTransaction = true;
    }
    void Commit() override { EndTransaction(SQL_COMMIT); }
    void Rollback() override { EndTransaction(SQL_ROLLBACK); }
    bool InTransaction() const override { return FInTransaction; }
    qint64 LastInsertId() override;
    QStringList TableNames() override;
    QStringList DatabaseNames() override;
    void RegisterCollation(const QString&, TDbCollation) override
    {
        throw EDatabaseError(QStringLiteral("Własne porównania tekstu można rejestrować tylko w bazie SQLite."));
    }
    void RegisterFunction(const QString&, TDbScalarFunction) override
    {
        throw EDatabaseError(QStringLiteral("Własne funkcje SQL można rejestrować tylko w bazie SQLite."));
    }
    void* NativeHandle() const override { return FDbc; }

    SQLHDBC Dbc() const { return FDbc; }
    QStringList SingleColumn(const QString& ASql);

private:
    void EndTransaction(SQLSMALLINT AKind)
    {
        // Without a transaction both Commit and Rollback do nothing and raise no error.
        if (!FInTransaction)
            return;
        FInTransaction = false;
        const SQLRETURN rc = SQLEndTran(SQL_HANDLE_DBC, FDbc, AKind);
        SQLSetConnectAttrW(FDbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
        OdbcCheck(rc, SQL_HANDLE_DBC, FDbc);
    }

    SQLHENV FEnv = SQL_NULL_HENV;
    SQLHDBC FDbc = SQL_NULL_HDBC;
    bool FConnected = false;
    bool FInTransaction = false;
};

void TOdbcDriver::Open(TDbConnection& AConnection)
{
    const QString provider = AConnection.SpecificOption(QStringLiteral("SQL Server.Provider")).trimmed();
    const QString provider2 = AConnection.SpecificOption(QStringLiteral("Provider")).trimmed();
    if (provider.compare(QLatin1String("prCompact"), Qt::CaseInsensitive) == 0
        || provider2.compare(QLatin1String("prCompact"), Qt::CaseInsensitive) == 0)
        throw EDatabaseError(QStringLiteral("Baza SQL Server Compact nie jest dostępna w tym systemie."));
    // The prefixed option is asked first; the bare name counts only when that one is empty.
    QString auth = AConnection.SpecificOption(QStringLiteral("SQL Server.Authentication")).trimmed();
    if (auth.isEmpty())
        auth = AConnection.SpecificOption(QStringLiteral("Authentication")).trimmed();
    if (auth.compare(QLatin1String("auWindows"), Qt::CaseInsensitive) == 0)
        throw EDatabaseError(QStringLiteral("Logowanie kontem Windows nie jest dostępne w tym systemie - podaj użytkownika i hasło SQL Server."));

    QString connStr;
    const QString dsn = AConnection.SpecificOption(QStringLiteral("SQL Server.DSN")).trimmed();
    // A DSN already names the driver and the server, so only the database and the login are added
    // to it.
    if (!dsn.isEmpty()) {
        connStr = QStringLiteral("DSN=") + OdbcQuoteValue(dsn);
        if (!AConnection.Database().trimmed().isEmpty())
            connStr += QStringLiteral(";DATABASE=") + OdbcQuoteValue(AConnection.Database().trimmed());
        // Without a user name no UID or PWD is written, which leaves the login to the data
        // source's own settings.
        if (!AConnection.UserName().isEmpty())
            connStr += QStringLiteral(";UID=") + OdbcQuoteValue(AConnection.UserName()) + QStringLiteral(";PWD=")
                + OdbcQuoteValue(AConnection.Password());
    } else {
        QString driver = AConnection.SpecificOption(QStringLiteral("SQL Server.OdbcDriver")).trimmed();
        if (driver.isEmpty())
            driver = QStringLiteral("FreeTDS");
        if (AConnection.Server().trimmed().isEmpty())
            throw EDatabaseError(QStringLiteral("Podaj serwer SQL Server."));
        // Encrypted with the certificate checked unless the connection's options say otherwise; FreeTDS
        // checks only servers described in its configuration file.
        const TSqlServerTls tls = SqlServerTlsFromOptions(AConnection.SpecificOptions());
        // Registration has to come before the connect, since the driver looks the section up while
        // connecting. In the other cases the section stays empty and the string names the server
        // directly.
        const QString section = IsFreeTdsDriver(driver) && tls.Encrypt && tls.CheckCertificate
                                    ? RegisterFreeTdsServer(AConnection.Server(), AConnection.Port(), tls)
                                    : QString();
        connStr = BuildSqlServerOdbcConnectionString(driver, AConnection.Server(), AConnection.Port(),
                                                     AConnection.Database(), AConnection.UserName(),
                                                     AConnection.Password(), tls, section);
    }

    // All checks of the options come before this point, so an exception from them leaves no handle
    // to free.
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &FEnv)))
        throw EDatabaseError(QStringLiteral("Nie można przygotować środowiska ODBC."));
    // The ODBC version must be set before a connection handle is allocated; the driver manager
    // refuses the allocation otherwise.
    SQLSetEnvAttr(FEnv, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, FEnv, &FDbc))) {
        Close();
        throw EDatabaseError(QStringLiteral("Nie można przygotować połączenia ODBC."));
    }
    // Seconds, passed by value in the pointer argument. It takes effect only when set before
    // connecting.
    SQLSetConnectAttrW(FDbc, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(15), 0);
    SQLWCHAR out[1024];
    SQLSMALLINT outLen = 0;
    // NOPROMPT makes an incomplete string fail instead of opening a dialog. The completed string
    // returned in out is not used.
    const SQLRETURN rc = SQLDriverConnectW(FDbc, nullptr, const_cast<SQLWCHAR*>(OdbcWide(connStr)),
                                           static_cast<SQLSMALLINT>(connStr.size()), out, 1024, &outLen,
                                           SQL_DRIVER_NOPROMPT);
    if (!SQL_SUCCEEDED(rc)) {
        // The message has to be read before Close, which frees the handle holding it.
        const QString msg = OdbcDiagnostics(SQL_HANDLE_DBC, FDbc);
        Close();
        throw EDatabaseError(msg);
    }
    FConnected = true;
}

// Can be called repeatedly and on a driver that never opened, and Open uses it to clean up after a
// failure. Return codes are ignored, so the destructor can call it without throwing.
void TOdbcDriver::Close()
{
    if (FDbc != SQL_NULL_HDBC) {
        if (FConnected) {
            // An open transaction is rolled back first, because ODBC refuses to disconnect while
            // one is pending.
            if (FInTransaction)
                SQLEndTran(SQL_HANDLE_DBC, FDbc, SQL_ROLLBACK);
            SQLDisconnect(FDbc);
        }
        // The connection goes before the environment: an environment that still has connections
        // cannot be freed.
        SQLFreeHandle(SQL_HANDLE_DBC, FDbc);
        FDbc = SQL_NULL_HDBC;
    }
    if (FEnv != SQL_NULL_HENV) {
        SQLFreeHandle(SQL_HANDLE_ENV, FEnv);
        FEnv = SQL_NULL_HENV;
    }
    FConnected = false;
    FInTransaction = false;
}

// Runs a query without parameters and gives the first column of every row as text; NULL becomes an
// empty string. The local statement frees its handle on return, also when fetching throws.
QStringList TOdbcDriver::SingleColumn(const QString& ASql)
{
    TSqlParamLayout layout = ParseSqlParams(ASql);
    TOdbcStatement st(*this, layout);
    st.Execute(TDbParams());
    QStringList r;
    std::vector<QVariant> row;
    while (st.Fetch(row))
        r.append(row.empty() ? QString() : row[0].toString());
    return r;
}

qint64 TOdbcDriver::LastInsertId()
{
    // @@IDENTITY is a numeric, which would be read through Currency; the cast makes it a 64-bit
    // integer. It is NULL when the session has inserted no identity value, which comes out as
    // empty text and then 0.
    const QStringList v = SingleColumn(QStringLiteral("SELECT CAST(@@IDENTITY AS BIGINT)"));
    return v.isEmpty() ? 0 : v.first().toLongLong();
}

QStringList TOdbcDriver::TableNames()
{
    // This view lists views as well as tables, and the names come without their schema.
    return SingleColumn(QStringLiteral("SELECT TABLE_NAME FROM INFORMATION_SCHEMA.TABLES"));
}

QStringList TOdbcDriver::DatabaseNames()
{
    return SingleColumn(QStringLiteral("SELECT name FROM sys.databases"));
}

TOdbcStatement::TOdbcStatement(TOdbcDriver& ADriver, const TSqlParamLayout& ALayout)
    : FDriver(ADriver), FSql(ALayout.PositionalSql), FOccurrences(ALayout.Occurrences)
{
    // The diagnostics are read from the connection, because a failed allocation leaves no
    // statement handle to ask.
    OdbcCheck(SQLAllocHandle(SQL_HANDLE_STMT, FDriver.Dbc(), &FStmt), SQL_HANDLE_DBC, FDriver.Dbc());
}

TOdbcStatement::~TOdbcStatement()
{
    if (FStmt != SQL_NULL_HSTMT)
        SQLFreeHandle(SQL_HANDLE_STMT, FStmt);
}

// Picks the C type, SQL type, size and scale for one parameter, copies its value into ABound, and
// binds that storage. A value read from a NULL parameter is only a placeholder, replaced by the
// NULL mark near the end.
void TOdbcStatement::BindParameter(SQLUSMALLINT ANumber, const TDbParam& AParam, TBoundValue& ABound)
{
    SQLSMALLINT cType = SQL_C_WCHAR;
    SQLSMALLINT sqlType = SQL_WVARCHAR;
    SQLULEN columnSize = 1;
    SQLSMALLINT digits = 0;
    const QVariant& v = AParam.Value();
    auto store = [&ABound](const void* AData, size_t ASize) {
        // At least one byte is kept so that data() is a real address even for an empty value; the
        // indicator still carries the true length 0.
        ABound.Buffer.resize(ASize > 0 ? ASize : 1);
        if (ASize)
            std::memcpy(ABound.Buffer.data(), AData, ASize);
        ABound.Indicator = static_cast<SQLLEN>(ASize);
    };
    TFieldType type = AParam.DataType();
    // A parameter without a declared type takes one from its value. A NULL without a type stays
    // Unknown and is sent as wide text.
    if (type == TFieldType::Unknown && !AParam.IsNull()) {
        switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::LongLong: type = TFieldType::LargeInt; break;
        case QMetaType::Double: type = TFieldType::Float; break;
        case QMetaType::Bool: type = TFieldType::Boolean; break;
        default: type = TFieldType::WideString; break;
        }
    }
    switch (type) {
    case TFieldType::SmallInt:
    case TFieldType::Integer: {
        // A SmallInt is handed over as a 32-bit value too; only the declared SQL type differs.
        const SQLINTEGER i = static_cast<SQLINTEGER>(v.toInt());
        cType = SQL_C_SLONG;
        sqlType = type == TFieldType::SmallInt ? SQL_SMALLINT : SQL_INTEGER;
        store(&i, sizeof i);
        break;
    }
    case TFieldType::LargeInt: {
        const SQLBIGINT i = v.toLongLong();
        cType = SQL_C_SBIGINT;
        sqlType = SQL_BIGINT;
        store(&i, sizeof i);
        break;
    }
    case TFieldType::Boolean: {
        const unsigned char b = v.toBool() ? 1 : 0;
        cType = SQL_C_BIT;
        sqlType = SQL_BIT;
        store(&b, sizeof b);
        break;
    }
    case TFieldType::Float: {
        const double d = v.toDouble();
        cType = SQL_C_DOUBLE;
        sqlType = SQL_DOUBLE;
        store(&d, sizeof d);
        break;
    }
    case TFieldType::Currency:
    case TFieldType::Bcd: {
        // Decimal text: the server rounds it to the column's scale as it stores it.
        const Currency c = v.metaType() == QMetaType::fromType<Currency>() ? v.value<Currency>() : Currency::FromDouble(v.toDouble());
        CheckStorableAmount(c); // both engines hold the same range of amounts
        const QByteArray t = c.ToPlainString(4).toLatin1();
        cType = SQL_C_CHAR;
        sqlType = SQL_DECIMAL;
        // 19 digits with 4 after the point leave 15 before it.
        columnSize = 19;
        digits = 4;
        store(t.constData(), static_cast<size_t>(t.size()));
        break;
    }
    case TFieldType::DateTime: {
        // A date arrives either wrapped in TDbDateTimeValue or as a plain number of days.
        TDateTime d = v.metaType() == QMetaType::fromType<TDbDateTimeValue>() ? v.value<TDbDateTimeValue>().Value : v.toDouble();
        SQL_TIMESTAMP_STRUCT ts{};
        int y, mo, da, h, mi, s, ms;
        DecodeDate(d, y, mo, da);
        DecodeTime(d, h, mi, s, ms);
        ts.year = static_cast<SQLSMALLINT>(y);
        ts.month = static_cast<SQLUSMALLINT>(mo);
        ts.day = static_cast<SQLUSMALLINT>(da);
        ts.hour = static_cast<SQLUSMALLINT>(h);
        ts.minute = static_cast<SQLUSMALLINT>(mi);
        ts.second = static_cast<SQLUSMALLINT>(s);
        // ODBC counts the fraction in nanoseconds: 250 ms becomes 250000000.
        ts.fraction = static_cast<SQLUINTEGER>(ms) * 1000000u;
        cType = SQL_C_TYPE_TIMESTAMP;
        sqlType = SQL_TYPE_TIMESTAMP;
        // The length of "yyyy-mm-dd hh:mm:ss.fff": 19 characters, the point and 3 digits, matching
        // the scale below.
        columnSize = 23;
        digits = 3;
        store(&ts, sizeof ts);
        break;
    }
    case TFieldType::Blob: {
        const QByteArray b = v.toByteArray();
        cType = SQL_C_BINARY;
        sqlType = SQL_VARBINARY;
        columnSize = static_cast<SQLULEN>(qMax<qsizetype>(b.size(), 1));
        // 8000 bytes is the most a sized varbinary holds, so larger values go as the long type.
        if (b.size() > 8000)
            sqlType = SQL_LONGVARBINARY;
        store(b.constData(), static_cast<size_t>(b.size()));
        break;
    }
    default: {
        const QString s = AParam.AsString();
        // The column size counts UTF-16 units while the buffer counts bytes: "abc" gives 3 here
        // and 6 bytes in store. Beyond 4000 units, the limit of a sized nvarchar, the long type is
        // used.
        columnSize = static_cast<SQLULEN>(qMax<qsizetype>(s.size(), 1));
        if (s.size() > 4000 || type == TFieldType::WideMemo)
            sqlType = SQL_WLONGVARCHAR;
        store(s.utf16(), static_cast<size_t>(s.size()) * sizeof(char16_t));
        break;
    }
    }
    // Overwrites the length that store has set. The SQL type chosen above still goes with the
    // NULL, so the server sees the declared type.
    if (AParam.IsNull())
        ABound.Indicator = SQL_NULL_DATA;
    // Hands over addresses, not values: from here until SQLExecute returns, ABound must stay where
    // it is.
    OdbcCheck(SQLBindParameter(FStmt, ANumber, SQL_PARAM_INPUT, cType, sqlType, columnSize, digits,
                               ABound.Buffer.data(), static_cast<SQLLEN>(ABound.Buffer.size()), &ABound.Indicator),
              SQL_HANDLE_STMT, FStmt);
}

void TOdbcStatement::Execute(const TDbParams& AParams)
{
    // Closes a cursor left by an earlier run; executing with one still open is an error in ODBC.
    Reset();
    if (!FPrepared) {
        OdbcCheck(SQLPrepareW(FStmt, const_cast<SQLWCHAR*>(OdbcWide(FSql)), static_cast<SQLINTEGER>(FSql.size())),
                  SQL_HANDLE_STMT, FStmt);
        FPrepared = true;
    }
    // Drops the old bindings before the next line destroys the buffers they point to.
    SQLFreeStmt(FStmt, SQL_RESET_PARAMS);
    // Sized once, before the first bind, so that no element moves while ODBC holds its address.
    FBound.assign(FOccurrences.size(), {});
    for (size_t k = 0; k < FOccurrences.size(); ++k) {
        const int index = FOccurrences[k];
        // Stands in for a parameter the caller did not supply, which is therefore sent as NULL.
        static const TDbParam kNull;
        const TDbParam& p = index < AParams.Count() ? AParams[index] : kNull;
        BindParameter(static_cast<SQLUSMALLINT>(k + 1), p, FBound[k]);
    }
    SQLRETURN rc = SQLExecute(FStmt);
    OdbcCheck(rc, SQL_HANDLE_STMT, FStmt);
    // Skip row counts of statements without a result set (e.g. an INSERT before a SELECT in one batch).
    FRowsAffected = 0;
    // Stops at the first result with columns. For an INSERT of 3 rows followed by a SELECT, the
    // first pass adds 3 and moves on, the second finds columns, and RowsAffected stays 3.
    for (;;) {
        SQLSMALLINT cols = 0;
        SQLNumResultCols(FStmt, &cols);
        if (cols > 0)
            break;
        SQLLEN count = 0;
        // SQL_NO_DATA from SQLExecute means an update or delete that touched no rows, so there is
        // nothing to count. A count of -1 stands for "unknown" and is left out of the sum.
        if (rc != SQL_NO_DATA && SQL_SUCCEEDED(SQLRowCount(FStmt, &count)) && count > 0)
            FRowsAffected += count;
        rc = SQLMoreResults(FStmt);
        if (rc == SQL_NO_DATA)
            break;
        // An error in a later statement of the batch surfaces here, not at SQLExecute.
        OdbcCheck(rc, SQL_HANDLE_STMT, FStmt);
    }
    DescribeResult();
}

// Rebuilds the column lists for the current result. A batch without a result set ends with empty
// lists and no cursor, so Fetch returns false at once.
void TOdbcStatement::DescribeResult()
{
    FColumns.clear();
    FSqlTypes.clear();
    FScales.clear();
    SQLSMALLINT cols = 0;
    SQLNumResultCols(FStmt, &cols);
    FHasCursor = cols > 0;
    for (SQLUSMALLINT i = 1; i <= static_cast<SQLUSMALLINT>(cols); ++i) {
        SQLWCHAR name[256] = {};
        SQLSMALLINT nameLen = 0, type = 0, scale = 0, nullable = 0;
        SQLULEN size = 0;
        OdbcCheck(SQLDescribeColW(FStmt, i, name, 256, &nameLen, &type, &size, &scale, &nullable), SQL_HANDLE_STMT, FStmt);
        TDbColumnInfo c;
        // nameLen reports the full length even when the name was cut to fit, hence the cap at 255.
        c.Name = OdbcText(name, qMin<qsizetype>(nameLen, 255));
        c.DataType = OdbcFieldType(type, scale);
        // -1 marks columns for which a decimal scale has no meaning.
        c.Scale = (type == SQL_DECIMAL || type == SQL_NUMERIC) ? scale : -1;
        FColumns.push_back(c);
        FSqlTypes.push_back(type);
        FScales.push_back(scale);
    }
}

// Reads one column of the current row. NULL gives an invalid QVariant, which keeps it apart from
// an empty text or an empty blob.
QVariant TOdbcStatement::ReadColumn(SQLUSMALLINT AColumn, SQLSMALLINT ASqlType, SQLSMALLINT AScale)
{
    SQLLEN ind = 0;
    switch (OdbcFieldType(ASqlType, AScale)) {
    case TFieldType::SmallInt:
    case TFieldType::Integer:
    case TFieldType::LargeInt:
    case TFieldType::Boolean: {
        // Every integer width is fetched as 64 bits, and a bit column also comes back as the
        // number 0 or 1, not as a bool.
        SQLBIGINT i = 0;
        OdbcCheck(SQLGetData(FStmt, AColumn, SQL_C_SBIGINT, &i, sizeof i, &ind), SQL_HANDLE_STMT, FStmt);
        return ind == SQL_NULL_DATA ? QVariant() : QVariant(static_cast<qint64>(i));
    }
    case TFieldType::Float: {
        double d = 0;
        OdbcCheck(SQLGetData(FStmt, AColumn, SQL_C_DOUBLE, &d, sizeof d, &ind), SQL_HANDLE_STMT, FStmt);
        return ind == SQL_NULL_DATA ? QVariant() : QVariant(d);
    }
    case TFieldType::Bcd: {
        // Read as text so that the decimal digits reach Currency without passing through a double.
        // The buffer exceeds the 38 digits, sign and point a SQL Server decimal can have.
        char buf[64] = {};
        OdbcCheck(SQLGetData(FStmt, AColumn, SQL_C_CHAR, buf, sizeof buf, &ind), SQL_HANDLE_STMT, FStmt);
        if (ind == SQL_NULL_DATA)
            return {};
        return QVariant::fromValue(Currency::FromString(QString::fromLatin1(buf)));
    }
    case TFieldType::DateTime: {
        SQL_TIMESTAMP_STRUCT ts{};
        OdbcCheck(SQLGetData(FStmt, AColumn, SQL_C_TYPE_TIMESTAMP, &ts, sizeof ts, &ind), SQL_HANDLE_STMT, FStmt);
        if (ind == SQL_NULL_DATA)
            return {};
        // A year of 0 means no date was given; 1899-12-30 is day zero of TDateTime, so only the
        // time of day remains.
        const TDateTime d = EncodeDateTime(ts.year ? ts.year : 1899, ts.year ? ts.month : 12, ts.year ? ts.day : 30,
                                           ts.hour, ts.minute, ts.second, static_cast<int>(ts.fraction / 1000000u));
        return QVariant::fromValue(TDbDateTimeValue{d});
    }
    case TFieldType::Blob: {
        QByteArray data;
        char buf[8192];
        // Each call returns the next piece, and ind tells the bytes that were left before it. For
        // 10000 bytes the first call gives 8192 with ind 10000; the second gives 1808 and
        // SQL_SUCCESS, which ends the loop.
        for (;;) {
            const SQLRETURN rc = SQLGetData(FStmt, AColumn, SQL_C_BINARY, buf, sizeof buf, &ind);
            if (rc == SQL_NO_DATA)
                break;
            OdbcCheck(rc, SQL_HANDLE_STMT, FStmt);
            if (ind == SQL_NULL_DATA)
                return {};
            const SQLLEN got = (ind == SQL_NO_TOTAL || ind > static_cast<SQLLEN>(sizeof buf)) ? static_cast<SQLLEN>(sizeof buf) : ind;
            data.append(buf, got);
            if (rc == SQL_SUCCESS)
                break;
        }
        return data;
    }
    default: {
        QString text;
        SQLWCHAR buf[4096];
        for (;;) {
            const SQLRETURN rc = SQLGetData(FStmt, AColumn, SQL_C_WCHAR, buf, sizeof buf, &ind);
            if (rc == SQL_NO_DATA)
                break;
            OdbcCheck(rc, SQL_HANDLE_STMT, FStmt);
            if (ind == SQL_NULL_DATA)
                return {};
            // One unit of each full buffer is taken by the terminating NUL, so a piece holds at
            // most 4095 characters.
            const qsizetype maxChars = static_cast<qsizetype>(sizeof buf / sizeof(SQLWCHAR)) - 1;
            // ind is in bytes, hence the halving. A text of 5000 characters comes as 4095 (ind
            // 10000) and then 905 (ind 1810).
            const qsizetype chars = (ind == SQL_NO_TOTAL || ind / 2 > maxChars) ? maxChars : ind / 2;
            text += OdbcText(buf, chars);
            if (rc == SQL_SUCCESS)
                break;
        }
        return text;
    }
    }
}

// Fills ARow with the next row. At the end it returns false and leaves ARow as it was.
bool TOdbcStatement::Fetch(std::vector<QVariant>& ARow)
{
    if (!FHasCursor)
        return false;
    const SQLRETURN rc = SQLFetch(FStmt);
    if (rc == SQL_NO_DATA) {
        // Closing the cursor here frees the connection for other statements and makes further
        // calls return false without asking ODBC.
        Reset();
        return false;
    }
    OdbcCheck(rc, SQL_HANDLE_STMT, FStmt);
    ARow.resize(FColumns.size());
    // Columns are read in ascending order, as many drivers require of SQLGetData.
    for (size_t i = 0; i < FColumns.size(); ++i)
        ARow[i] = ReadColumn(static_cast<SQLUSMALLINT>(i + 1), FSqlTypes[i], FScales[i]);
    return true;
}

// Ends the current result but keeps the prepared SQL, the column lists and the row count, so
// Execute can follow directly.
void TOdbcStatement::Reset()
{
    // SQL_CLOSE does nothing when no cursor is open, unlike SQLCloseCursor, which would report an
    // error.
    if (FStmt != SQL_NULL_HSTMT)
        SQLFreeStmt(FStmt, SQL_CLOSE);
    FHasCursor = false;
}

} // namespace

// The caller owns the driver, which is not yet connected; Open has to be called first.
std::unique_ptr<IDbDriver> CreateOdbcSqlServerDriver()
{
    return std::make_unique<TOdbcDriver>();
}
