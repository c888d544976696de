#pragma once
// The first day of a company's records in the program: its transition date when the opening balances
// give one, else the start of its earliest fiscal year in the books, else 0.

#include "platform/rtl/DateTime.h"

#include <QtGlobal>

class TDbConnection;
class TKrRepository;

// ABooks may be nil: the fiscal years are then read from the connection when their table exists.
TDateTime CompanyBooksStart(TDbConnection* AConnection, TKrRepository* ABooks, qint32 ACompanyId);
