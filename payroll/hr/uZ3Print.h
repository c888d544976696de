#pragma once
// The Z-3 certificate laid out in the order of the official form, for the user to copy into it, with a last
// section of the program's own figures to check against.

#include "payroll/hr/uZ3Certificate.h"
#include "ui/print/uPrintDocument.h"

struct TZ3Print {
    static TPrintDocument Document(const TZ3Certificate& ACertificate);
};

// The renderings the printout's cells use.
QString Z3TickText(bool AValue);
QString Z3YesNoText(bool AValue);
// Empty for zero.
QString Z3OptionalAmountText(Currency AAmount);
// "2025.03.10 - 2025.03.14 (ZA 123); 2025.03.20"
QString Z3PeriodsText(const TZ3Periods& APeriods);
