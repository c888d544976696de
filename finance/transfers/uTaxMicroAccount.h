#pragma once
// The taxpayer's tax micro-account (26 digits derived from the NIP) and the tax period code of a tax
// transfer ("25M03", "25K01"). The one home of both: the books, the payroll and the bank statements ask here.

#include <QString>

// Empty for a NIP whose check digit fails.
QString TaxMicroAccount(const QString& ANip);
// Whether an account (spaces, dashes and a leading "PL" allowed) is a tax office's micro-account.
bool IsTaxMicroAccount(const QString& AAccount);
// The IBAN check (MOD 97-10) of a 24-digit Polish account body; EArgumentException otherwise.
QString NrbCheckDigits(const QString& ABban);
bool IsDigitText(const QString& AText);
// EArgumentOutOfRange for a month outside 1..12.
QString TaxPeriodCode(int AYear, int AMonth, bool AQuarterly);
