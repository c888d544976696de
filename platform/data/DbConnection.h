#pragma once
// A database connection chosen by provider name ("SQLite", "SQL Server"). It keeps the settings of
// the connection (server, database, user, provider options as name=value lines) and opens the engine
// on Open. A connection belongs to one thread; work on another thread opens its own.
//
// SQLite connections always run with WAL, busy_timeout and foreign_keys=ON, and have the Polish
// collations POLISH, POLISH_CI, POLISH_CI_AI, the functions PL_UPPER, PL_LOWER, PL_UNACCENT and an
// exact decimal SUM/TOTAL. A write transaction starts with BEGIN IMMEDIATE.

#include "platform/data/DbDriver.h"
#include "platform/data/DbTypes.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>

enum class TDbConnectionEvent { AfterConnect, BeforeDisconnect, AfterDisconnect, Destroying };

class TDbConnection {
public:
    TDbConnection() = default;
    explicit TDbConnection(const QString& AProviderName) : FProviderName(AProviderName) {}
    ~TDbConnection();
    TDbConnection(const TDbConnection&) = delete;
    TDbConnection& operator=(const TDbConnection&) = delete;

    // The providers this build can open.
    static QStringList ProviderNames();
    static bool IsProviderRegistered(const QString& AProvider);

    const QString& ProviderName() const { return FProviderName; }
    void SetProviderName(const QString& AValue) { FProviderName = AValue; }
    const QString& Server() const { return FServer; }
    void SetServer(const QString& AValue) { FServer = AValue; }
    int Port() const { return FPort; }
    void SetPort(int AValue) { FPort = AValue; }
    const QString& Database() const { return FDatabase; }
    void SetDatabase(const QString& AValue) { FDatabase = AValue; }
    const QString& UserName() const { return FUserName; }
    void SetUserName(const QString& AValue) { FUserName = AValue; }
    const QString& Password() const { return FPassword; }
    void SetPassword(const QString& AValue) { FPassword = AValue; }
    // Provider options, one "name=value" line each (e.g. "SQLite.ForceCreateDatabase=True").
    const QStringList& SpecificOptions() const { return FSpecificOptions; }
    void SetSpecificOptions(const QStringList& AValue) { FSpecificOptions = AValue; }
    // Value of the first option line with that name (without regard to case); empty when none.
    QString SpecificOption(const QString& AName) const;
    bool HasSpecificOption(const QString& AName) const;

    void Open();
    void Close();
    bool Connected() const { return FDriver != nullptr; }

    void StartTransaction();
    void Commit();
    void Rollback();
    bool InTransaction() const;
    // Grows by one at each transaction started: tells one transaction from the next.
    quint64 TransactionSerial() const { return FTransactionSerial; }

    // Runs a statement without parameters; rows affected.
    qint64 ExecSQL(const QString& ASql);
    qint64 LastInsertId();
    QStringList GetTableNames();
    QStringList GetDatabaseNames();

    void RegisterCollation(const QString& AName, TDbCollation ACompare);
    void RegisterFunction(const QString& AName, TDbScalarFunction AFunction);

    // Told after connect and disconnect and before the connection is destroyed.
    int AddListener(std::function<void(TDbConnectionEvent)> AListener);
    void RemoveListener(int AId);

    IDbDriver& Driver() const; // raises EDatabaseError when closed
    void* NativeHandle() const { return FDriver ? FDriver->NativeHandle() : nullptr; }
    bool IsSQLite() const;

private:
    void Notify(TDbConnectionEvent AEvent);

    QString FProviderName;
    QString FServer;
    int FPort = 0;
    QString FDatabase;
    QString FUserName;
    QString FPassword;
    QStringList FSpecificOptions;
    std::unique_ptr<IDbDriver> FDriver;
    std::map<int, std::function<void(TDbConnectionEvent)>> FListeners;
    int FNextListener = 1;
    quint64 FTransactionSerial = 0;
};
