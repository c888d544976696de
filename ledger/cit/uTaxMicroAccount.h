#pragma once
// The taxpayer's tax micro-account (26 digits derived from the NIP) and the tax period code of a tax
// transfer ("25M03", "25K01").

#include <QString>

// Empty for a NIP whose check digit fails.
QString TaxMicroAccount(const QString& ANip);
// The IBAN check (MOD 97-10) of a 24-digit Polish account body; EArgumentException otherwise.
QString NrbCheckDigits(const QString& ABban);
bool IsDigitText(const QString& AText);
// EArgumentOutOfRange for a month outside 1..12.
QString TaxPeriodCode(int AYear, int AMonth, bool AQuarterly);
