#pragma once
// The checks every store of the payroll additions makes before it writes a record a window edited.

#include "payroll/model/uPayrollTypes.h"
#include "payroll/model/uPayrollValidation.h"
#include "platform/rtl/Format.h"

#include <QString>
#include <functional>

// EPayrollConflictError "<ASubject> zmienił w międzyczasie inny użytkownik (<who>) - zamknij okno i otwórz je
// ponownie." when the stored record is not at the version the edited copy was read at.
template <typename TRecord>
void RequireStoredVersion(const TRecord& AStored, qint32 AVersion, const QString& ASubject)
{
    if (AStored.Version != AVersion)
        throw EPayrollConflictError(Format(QStringLiteral("%s zmienił w międzyczasie inny użytkownik (%s) - zamknij okno i otwórz je ponownie."),
                                           ASubject, AStored.ModifiedBy));
}

// The stored copy of the record being changed, read by (AStore.*AFind)(id, copy): refused with ANotFound
// when there is none, and as RequireStoredVersion when it is at another version.
template <typename TRecord, typename TStore, typename TFind>
TRecord RequireStoredRecord(TStore& AStore, TFind AFind, const TRecord& ARecord, const QString& ANotFound, const QString& ASubject)
{
    TRecord stored;
    if (!std::invoke(AFind, AStore, ARecord.Id, stored))
        throw EPayrollError(ANotFound);
    RequireStoredVersion(stored, ARecord.Version, ASubject);
    return stored;
}

// The record a save goes on with: ANormalize's copy, refused with AValidate's message, of a company the
// payroll store lets the session write in (APayroll.RequireCompany).
template <typename TRecord, typename TPayroll, typename TNormalize, typename TValidate>
TRecord RequireValidRecord(TPayroll& APayroll, const TRecord& ARecord, TNormalize ANormalize, TValidate AValidate)
{
    TRecord r = ANormalize(ARecord);
    if (const TPayrollValidationResult v = AValidate(r); !v.Valid)
        throw EPayrollError(v.Message);
    APayroll.RequireCompany(r.CompanyId);
    return r;
}
