#pragma once
// Whether the transfers that pay one of the payer's monthly payments exist and went to the bank: the
// payment's key is in each transfer's notes ("Pelvan/ZUS/2025-03", "Pelvan/PPK/2025-03/2"). Read only.

#include "platform/data/DbConnection.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"

#include <QString>

struct TMonthTransferStatus {
    bool TableFound = false;  // the transfer table exists
    int Count = 0;            // transfers of the key that are not cancelled
    int Exported = 0;         // of those, the ones exported to a bank file
    Currency ExportedAmount;
    TDateTime LastExecution = 0; // the latest execution day of the exported ones

    bool AllExported() const { return Count > 0 && Exported == Count; }
};

// Transfers of the company whose trimmed notes are the key or begin with the key and "/".
TMonthTransferStatus TransferStatusOfKey(TDbConnection& AConnection, int ACompanyId, const QString& AKey);
// "Pelvan/ZUS/%.4d-%.2d"
TMonthTransferStatus ZusMonthTransferStatus(TDbConnection& AConnection, int ACompanyId, int AYear, int AMonth);
// "Pelvan/PPK/%.4d-%.2d", with the keys of every institution group of the month.
TMonthTransferStatus PpkMonthTransferStatus(TDbConnection& AConnection, int ACompanyId, int AYear, int AMonth);
