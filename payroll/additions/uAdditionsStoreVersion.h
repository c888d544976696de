#pragma once
// The check every store of the payroll additions makes before it overwrites a record a window read.

#include "payroll/model/uPayrollTypes.h"
#include "platform/rtl/Format.h"

#include <QString>

// EPayrollConflictError "<ASubject> zmienił w międzyczasie inny użytkownik (<who>) - zamknij okno i otwórz je
// ponownie." when the stored record is not at the version the edited copy was read at.
template <typename TRecord>
void RequireStoredVersion(const TRecord& AStored, qint32 AVersion, const QString& ASubject)
{
    if (AStored.Version != AVersion)
        throw EPayrollConflictError(Format(QStringLiteral("%s zmienił w międzyczasie inny użytkownik (%s) - zamknij okno i otwórz je ponownie."),
                                           ASubject, AStored.ModifiedBy));
}
