#pragma once
// What the books tell the fixed-asset register about their fiscal years.

#include "ledger/core/uKr.h"

struct TKrLinkYearEvents {
    // Switches on the balance-sheet depreciation plan of fixed assets for the days of the year; True when
    // it did. The program has no fixed-asset register with a balance plan yet, so there is nothing to
    // switch on and the answer is False.
    static bool EnableFixedAssetBalance(const TKrYear& AYear, const QString& AUser);
};
