#pragma once
// A company's versioned record (id, id_firma, its columns, the audit) read and written through its column map.

#include "db/uDbColumnMap.h"
#include "db/uDbWrite.h"
#include "payroll/contracts/uPayrollRowReaders.h"

// id, id_firma, the mapped columns and the audit of the current row.
template <class TRow, class T>
void PayrollRowCompanyRecord(const TRow& ARow, const TDbColumnMap<T>& AMap, T& ARecord)
{
    ARecord.Id = ARow.Int("id");
    ARecord.CompanyId = ARow.Int("id_firma");
    AMap.Read(ARow, ARecord);
    PayrollRowAudit(ARow, ARecord);
}

// The parameters of the record's write: id_firma and the mapped columns. AMap and ARecord must outlive it.
template <class T>
TDbBindProc PayrollBindCompanyRecord(const TDbColumnMap<T>& AMap, const T& ARecord)
{
    return [&AMap, &ARecord](TDbQuery& Q) {
        SetParamInt(Q, QStringLiteral("id_firma"), ARecord.CompanyId);
        AMap.Bind(Q, ARecord);
    };
}
