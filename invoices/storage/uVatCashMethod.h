#pragma once
// The least of the VAT register's cash-method rules that an invoice needs when it is saved: which VAT
// summary categories the cash method may cover, and the day whose VAT setting decides.

#include "platform/rtl/DateTime.h"

#include <QStringList>

// False as soon as one code is "6_2" or "5"; otherwise True when one code is "1", "2", "3", "6_1", "6_3",
// "7" or "11"; False for no codes. A code may carry the prefix "P_13_".
bool CashMethodCategoriesAllowed(const QStringList& ACategoryCodes);

// The sale date when set, else the period end when set, else the issue date; without the time of day.
TDateTime CashMethodDay(TDateTime AIssueDate, TDateTime ASaleDate, TDateTime APeriodEnd);
