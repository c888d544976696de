/*
 * Holds the non-template half of the keyed registries, which refuses a registration without a name
 * or function, and creates the program's one set of extension points on first use.
 */
#include "payroll/storage/uPayrollExtensions.h"

#include "payroll/model/uPayrollTypes.h"

void PayrollRegistryRefusal(const QString& AKey, bool AHasFunction, const char* ANoName, const char* ANoFunction)
{
    if (AKey.trimmed().isEmpty())
        throw EPayrollError(QString::fromUtf8(ANoName));
    if (!AHasFunction)
        throw EPayrollError(QString::fromUtf8(ANoFunction).arg(AKey));
}

TPayrollExtensions& TPayrollExtensions::Global()
{
    static TPayrollExtensions extensions;
    return extensions;
}
