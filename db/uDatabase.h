#pragma once
// The program's database module: owns the session's connection, opens it from a TDbConnectionParams
// record or a connect string, knows the facts of each provider, and creates and binds queries.
// A worker thread never shares it: it opens its own connection through NewConnection.

#include "db/uDbConnectionConfig.h"
#include "platform/data/DbConnection.h"
#include "platform/data/DbQuery.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <memory>

class TdmDatabase {
public:
    TdmDatabase();
    ~TdmDatabase();
    TdmDatabase(const TdmDatabase&) = delete;
    TdmDatabase& operator=(const TdmDatabase&) = delete;

    // Providers this build can open ("SQL Server", "SQLite").
    static void GetProviderNames(QStringList& AList);
    // "SQL Server Compact", "SQL Server", "SQLite".
    static void GetProgramProviderNames(QStringList& AList);
    static void GetAllProviderNames(QStringList& AList);
    static bool IsProviderAvailable(const QString& AProvider);
    static bool IsFileProvider(const QString& AProvider);
    static bool IsSqlCompactProvider(const QString& AProvider);
    static QString UniProviderName(const QString& AProvider);
    static bool SupportsWindowsAuthentication(const QString& AProvider);
    static bool SupportsUnicodeOption(const QString& AProvider);
    static bool SupportsServerList(const QString& AProvider);
    static bool GetServerList(const QString& AProvider, QStringList& AList, QString& AError);
    static bool SupportsDatabaseList(const QString& AProvider);
    static bool GetDatabaseList(const TDbConnectionParams& AParams, QStringList& AList, QString& AError);
    // The provider option lines to set on a connection, joined by CR LF.
    static QString BuildSpecificOptions(const TDbConnectionParams& AParams);
    static QString RemovePolishAccents(const QString& AText);
    static int ComparePolish(const QString& AText1, const QString& AText2, bool AIgnoreCase, bool AIgnoreAccents);
    static void RegisterSQLitePolishCollations(TDbConnection& AConnection);
    static void RegisterSQLitePolishFunctions(TDbConnection& AConnection);
    // A new open connection owned by the caller (for a worker thread). Raises EDatabaseError.
    static std::unique_ptr<TDbConnection> NewConnection(const TDbConnectionParams& AParams);
    // Small integer variants become 32-bit, an unsigned 32-bit one 64-bit; others stay as they are.
    static QVariant NormalizeParamValue(const QVariant& AValue);

    // The option that lets an SQLite connection create its file. Only the very first start uses it (it is
    // never kept in the connection file): a database that went missing must not come back empty.
    static bool AsksToCreateDatabase(const TDbConnectionParams& AParams);
    // For an SQLite connection whose file is missing or empty (and that does not ask to create it): the
    // message that names the file; else empty.
    static QString MissingDatabaseFileMessage(const TDbConnectionParams& AParams);
    // Creates a new SQLite database file, private to the user (0600), in place of a missing or empty one;
    // the program fills it with its tables when it connects. False with AError otherwise.
    static bool CreateSQLiteDatabase(const QString& AFileName, QString& AError);

    TDbConnection& UniConnection() { return *FConnection; }
    const QString& LastError() const { return FLastError; }

    bool Connect(const TDbConnectionParams& AParams);
    // "Provider Name=SQLite;Database=...;User ID=...;Password=...;Port=...;<provider option>=..."
    bool ConnectByString(const QString& AConnectString);
    void Disconnect();
    bool IsConnected() const { return FConnection->Connected(); }

    void StartTransaction() { FConnection->StartTransaction(); }
    void Commit();
    void Rollback();
    bool InTransaction() const { return FConnection->InTransaction(); }

    std::unique_ptr<TDbQuery> NewQuery(const QString& ASQL);
    std::unique_ptr<TDbQuery> OpenQuery(const QString& ASQL, const QStringList& ANames, const QVariantList& AValues);
    qint64 ExecSQL(const QString& ASQL, const QStringList& ANames = {}, const QVariantList& AValues = {});
    // First column of the first row; a null variant when there is no row.
    QVariant GetValue(const QString& ASQL, const QStringList& ANames = {}, const QVariantList& AValues = {});

private:
    static void ApplyConnectionParams(TDbConnection& AConnection, const TDbConnectionParams& AParams);
    static void BindParams(TDbQuery& AQuery, const QStringList& ANames, const QVariantList& AValues);

    std::unique_ptr<TDbConnection> FConnection;
    QString FLastError;
};
