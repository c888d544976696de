#pragma once
// Readers of a stored row that the payroll's stores share, the civil-contract store below them included.

#include "payroll/model/uPayrollTypes.h"
#include "platform/data/DbRow.h"
#include "platform/rtl/DateTime.h"

// A NULL date is 0; a stored date keeps no time of day.
template <class TRow>
TDateTime PayrollRowDay(const TRow& ARow, const char* AColumn)
{
    return ARow.IsNull(AColumn) ? TDateTime(0) : DateOf(ARow.DateTime(AColumn));
}

// Only a stored 1 is set: another value written by hand does not count as a yes.
template <class TRow>
bool PayrollRowFlag(const TRow& ARow, const char* AColumn)
{
    return ARow.Int(AColumn) == 1;
}

// utworzyl, data_utworzenia, zmienil, data_modyfikacji of the row, and wersja for a record that keeps a version.
template <class TRow, class TAudit>
void PayrollRowAudit(const TRow& ARow, TAudit& AAudit)
{
    AAudit.CreatedBy = ARow.Text("utworzyl");
    AAudit.CreatedAt = ARow.IsNull("data_utworzenia") ? TDateTime(0) : ARow.DateTime("data_utworzenia");
    AAudit.ModifiedBy = ARow.Text("zmienil");
    AAudit.ModifiedAt = ARow.IsNull("data_modyfikacji") ? TDateTime(0) : ARow.DateTime("data_modyfikacji");
    if constexpr (requires { AAudit.Version; })
        AAudit.Version = ARow.Int("wersja");
}
