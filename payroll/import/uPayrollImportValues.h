#pragma once
// Texts of imported tables and KEDU files read as the program's values: dates in every usual spelling,
// amounts with currency words and thousands separators, a part of a full-time post, yes and no, the payroll
// enumerations, a month, names written in capitals and postal codes. Pure; nothing raises.

#include "db/uCompany.h"
#include "payroll/model/uPayroll.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"

#include <QString>

struct TPayrollImportValues {
    static bool TryDate(const QString& AText, TDateTime& ADate);
    static bool TryAmount(const QString& AText, Currency& AAmount);
    static bool TryInteger(const QString& AText, int& AValue);
    static bool TryYesNo(const QString& AText, bool& AValue);
    // After a "/" the pair read is returned even when it is no valid part of a post.
    static bool TryWorkTime(const QString& AText, int& ANumerator, int& ADenominator);
    static bool TryEmploymentKind(const QString& AText, TEmploymentKind& AKind);
    static bool TryPayKind(const QString& AText, TEmploymentPayKind& AKind);
    static bool TryEducation(const QString& AText, TEducationLevel& ALevel);
    static bool TryBonusPeriod(const QString& AText, TBonusPeriod& APeriod);
    static bool TryPeriod(const QString& AText, int& AYear, int& AMonth);
    static bool IsRomanNumeral(const QString& AText);
    // A name written all in capitals in title case (Roman numerals kept); one with lower-case letters as it is.
    static QString NameCase(const QString& AText);
    // Five digits as NN-NNN; anything else trimmed.
    static QString PostalCode(const QString& AText);
};
