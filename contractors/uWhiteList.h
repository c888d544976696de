#pragma once
// Account-number helpers of the VAT white-list code, shared by transfers and company accounts.

#include <QString>

// Trimmed, upper-cased, a leading "PL" removed and only the digits 0-9 kept: "PL61 1090 ..." gives 26 digits.
QString NormalizeWhiteListAccount(const QString& AAccount);
// A 26-character number as "61 1090 1014 0000 0712 1981 2874"; any other text unchanged.
QString FormatNrb(const QString& AAccount);
