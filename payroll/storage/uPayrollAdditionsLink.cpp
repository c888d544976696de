/*
 * Keeps one process-wide set of slots, built on first use.
 */
#include "payroll/storage/uPayrollAdditionsLink.h"

TPayrollAdditionsLink& TPayrollAdditionsLink::Global()
{
    static TPayrollAdditionsLink link;
    return link;
}
