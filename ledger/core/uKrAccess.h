#pragma once
// The ledger's program functions and a snapshot of one user's rights to them.

#include "users/uUsers.h"

#include <QString>

inline const QString KrFunctionAccounts = QStringLiteral("KR_ACCOUNTS");
inline const QString KrFunctionJournal = QStringLiteral("KR_JOURNAL");
inline const QString KrFunctionApprove = QStringLiteral("KR_APPROVE");
inline const QString KrFunctionReports = QStringLiteral("KR_REPORTS");
inline const QString KrFunctionClosing = QStringLiteral("KR_CLOSING");
inline const QString KrFunctionStatements = QStringLiteral("KR_STATEMENTS");
inline const QString KrFunctionCit = QStringLiteral("KR_CIT");
inline const QString KrFunctionJpk = QStringLiteral("KR_JPK");

struct TKrAccess {
    QString UserName;
    bool IsAdmin = false;
    TUserPermissions Accounts;
    TUserPermissions Journal;
    TUserPermissions Approve;
    TUserPermissions Reports;
    TUserPermissions Closing;
    TUserPermissions Statements;
    TUserPermissions Cit;
    TUserPermissions Jpk;

    bool CanViewAccounts() const { return Accounts.Contains(upView); }
    bool CanAddAccounts() const { return Accounts.Contains(upAdd); }
    bool CanEditAccounts() const { return Accounts.Contains(upEdit); }
    bool CanDeleteAccounts() const { return Accounts.Contains(upDelete); }
    bool CanPrintAccounts() const { return Accounts.Contains(upPrint); }
    bool CanViewStatements() const { return Statements.Contains(upView); }
    bool CanEditStatements() const { return Statements.Contains(upEdit); }
    // The read-only notice of windows opened without the chart-of-accounts right; empty when it is held.
    QString AccountsDeniedText(TUserPermission APermission) const;
};

// Registers the eight ledger functions in AGroup, unless KR_ACCOUNTS is registered already.
void RegisterKrFunctions(const QString& AGroup);
TKrAccess KrAccessForUser(const TUser& AUser);
// The same snapshot for the signed-in user as stored now; before sign-in nobody is signed in and the
// snapshot is empty.
TKrAccess KrAccessForSessionUser();
// Refuses a ledger write before it starts: raises EKrError with NoPermissionMessage when the signed-in
// user lacks the right to the function, and when nobody is signed in.
void RequireKrPermission(const QString& AFunctionCode, TUserPermission APermission);
