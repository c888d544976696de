#pragma once
// The engine behind a connection. One driver per provider; the connection and query talk only to this.

#include "platform/data/DbTypes.h"

#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

class TDbConnection;
struct TSqlParamLayout;

using TDbCollation = std::function<int(QStringView, QStringView)>;
using TDbScalarFunction = std::function<QVariant(const QVariant&)>;

struct TDbColumnInfo {
    QString Name;
    TFieldType DataType = TFieldType::Unknown;
    int Scale = -1; // decimals of an exact decimal column, -1 when not known
};

class IDbStatement {
public:
    virtual ~IDbStatement() = default;
    // Binds the parameters, runs the statement and positions before the first row.
    virtual void Execute(const TDbParams& AParams) = 0;
    virtual const std::vector<TDbColumnInfo>& Columns() const = 0;
    // The next row into ARow (one value per column); false at the end (the statement is then done).
    virtual bool Fetch(std::vector<QVariant>& ARow) = 0;
    virtual qint64 RowsAffected() const = 0;
    // Ends the current execution (releases locks and cursors); the statement can run again.
    virtual void Reset() = 0;
};

class IDbDriver {
public:
    virtual ~IDbDriver() = default;
    virtual void Open(TDbConnection& AConnection) = 0;
    virtual void Close() = 0;
    virtual std::unique_ptr<IDbStatement> Prepare(const QString& ASql, const TSqlParamLayout& ALayout) = 0;
    virtual void StartTransaction() = 0;
    virtual void Commit() = 0;
    virtual void Rollback() = 0;
    virtual bool InTransaction() const = 0;
    virtual qint64 LastInsertId() = 0;
    virtual QStringList TableNames() = 0;
    virtual QStringList DatabaseNames() = 0;
    virtual void RegisterCollation(const QString& AName, TDbCollation ACompare) = 0;
    virtual void RegisterFunction(const QString& AName, TDbScalarFunction AFunction) = 0;
    virtual void* NativeHandle() const = 0;
};

std::unique_ptr<IDbDriver> CreateSQLiteDriver();
std::unique_ptr<IDbDriver> CreateOdbcSqlServerDriver();
