#pragma once
// Shared by the store's source files only.

#include "platform/rtl/Currency.h"
#include "users/uUsers.h"

// An amount as its DECIMAL(18,2) column holds it (SQL Server rounds on storing, SQLite would not).
Currency CashMoney(Currency AValue);
// The session user's right on "CASH"; ECashDeskError with the right's message otherwise.
void RequireCashRight(TUserPermission ARight);
// Reopening and deleting cash reports: an administrator or the delete right.
void RequireCashReopenRight();
