#pragma once
// One session per user: while a user is signed in, this program holds an exclusive lock named after the user
// and keeps a row in uzytkownik_sesja saying where and since when (UTC). On SQL Server the lock is an
// application lock of the lock connection's session; on other providers it is a lock file beside the
// database file (flock), so workstations that share the database file exclude each other too.

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"

#include <QList>
#include <QString>
#include <functional>

class TDbConnection;
struct TUser;

ARDENO_DECLARE_EXCEPTION(EUserSessionLock, Exception);

inline const QString UserSessionMigrationModule = QStringLiteral("UzytkownicySesje");

struct TUserSessionInfo {
    QString ComputerName;
    TDateTime StartedAt = 0; // UTC
    QString RequestedBy;
};

struct TUserSessionEntry {
    qint32 UserId = 0;
    QString Login;
    QString UserName;
    QString ComputerName;
    TDateTime StartedAt = 0; // UTC
    bool LogoutRequested = false;
    bool IsCurrent = false;
};

class TUserSessionLock {
public:
    using TConfirmTakeoverFunc = std::function<bool(const QString&)>;
    using TWaitProc = std::function<void()>;

    // Runs no query. An empty AComputerName takes COMPUTERNAME, else the host name.
    TUserSessionLock(TDbConnection* AConnection, const QString& AProduct, const QString& AComputerName = QString());
    ~TUserSessionLock();
    TUserSessionLock(const TUserSessionLock&) = delete;
    TUserSessionLock& operator=(const TUserSessionLock&) = delete;

    const TConfirmTakeoverFunc& ConfirmTakeoverFunc() const { return FConfirmTakeoverFunc; }
    void SetConfirmTakeoverFunc(TConfirmTakeoverFunc AFunc) { FConfirmTakeoverFunc = std::move(AFunc); }
    const TWaitProc& WaitProc() const { return FWaitProc; }
    void SetWaitProc(TWaitProc AProc) { FWaitProc = std::move(AProc); }
    int TakeoverWaitMs() const { return FTakeoverWaitMs; }
    void SetTakeoverWaitMs(int AValue) { FTakeoverWaitMs = AValue; }
    qint32 UserId() const { return FUserId; }
    const QString& ComputerName() const { return FComputerName; }

    bool Acquire(qint32 AUserId, TUserSessionInfo& AInfo);
    void Release();
    TUserSessionInfo SessionInfo(qint32 AUserId);
    bool CheckLogin(const TUser& AUser, QString& AMessage);
    // Asking another user's session to end is for administrators (the session user, asked at the call).
    bool RequestLogout(qint32 AUserId, const QString& AAdministrator);
    bool RequestTakeover(qint32 AUserId);
    // The held user's account still exists and is active, as stored now (True without a held user).
    bool AccountActive();
    bool TakeoverRequested(TUserSessionInfo& AInfo);
    bool IsActive(qint32 AUserId);
    QList<TUserSessionEntry> Sessions();

    static QString BusyMessage(const QString& AUserName, const TUserSessionInfo& AInfo);
    static QString TakeoverQuestion(const QString& AUserName, const TUserSessionInfo& AInfo);

    // "QEV_" + key + "_" + scope + "_Uzytkownik_" + id (no scope on SQL Server).
    QString ResourceName(qint32 AUserId) const;
    // The lock file of a user beside the database file (providers other than SQL Server).
    QString LockFileName(qint32 AUserId) const;

private:
    void EnsureSchema();
    bool WriteLogoutRequest(qint32 AUserId, const QString& AAdministrator);
    bool TryLock(qint32 AUserId, int& AHandle);
    void Unlock(qint32 AUserId, int AHandle);
    void WriteSessionRow(qint32 AUserId);
    void DeleteSessionRow(qint32 AUserId);

    TConfirmTakeoverFunc FConfirmTakeoverFunc;
    TWaitProc FWaitProc;
    int FTakeoverWaitMs = 15000;
    TDbConnection* FConnection = nullptr;
    QString FProduct;
    QString FComputerName;
    bool FSqlServer = false;
    QString FScope;
    qint32 FUserId = 0;
    int FMutex = -1; // descriptor of the locked file on providers other than SQL Server; -1 when none
    bool FSchemaReady = false;
    QString FLockFolder;
};

// Registers module "UzytkownicySesje" with the program-wide migrator (once).
void RegisterUserSessionMigrations();
