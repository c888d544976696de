#pragma once
// A company's versioned record (id, id_firma, its columns, the audit) read and written through its column map,
// and the rows of a select read into records.

#include "db/uDbColumnMap.h"
#include "db/uDbWrite.h"
#include "payroll/contracts/uPayrollRowReaders.h"
#include "platform/data/DbQuery.h"
#include "platform/data/DbRow.h"

#include <QList>
#include <QStringList>
#include <type_traits>

// id, id_firma, the mapped columns and the audit of the current row.
template <class TRow, class T>
void PayrollRowCompanyRecord(const TRow& ARow, const TDbColumnMap<T>& AMap, T& ARecord)
{
    ARecord.Id = ARow.Int("id");
    ARecord.CompanyId = ARow.Int("id_firma");
    AMap.Read(ARow, ARecord);
    PayrollRowAudit(ARow, ARecord);
}

// "UPDATE ATable SET c = :c, … WHERE AWhere" over AColumns.
inline QString PayrollUpdateSql(const QString& ATable, const QStringList& AColumns, const QString& AWhere)
{
    QStringList sets;
    for (const QString& column : AColumns)
        sets << column + QStringLiteral(" = :") + column;
    return QStringLiteral("UPDATE ") + ATable + QStringLiteral(" SET ") + sets.join(QStringLiteral(", ")) + QStringLiteral(" WHERE ")
           + AWhere;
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

// The rows of ASql after ABind(TDbQuery&) set its parameters, each read by ARead(const TDbRow&).
template <class TBind, class TRead>
auto PayrollReadBoundRows(TDbConnection& AConnection, const QString& ASql, TBind ABind, TRead ARead)
{
    QList<std::decay_t<std::invoke_result_t<TRead, const TDbRow&>>> list;
    TDbQuery q(AConnection, ASql);
    ABind(q);
    const TDbRow r(q);
    for (q.Open(); !q.Eof(); q.Next())
        list << ARead(r);
    return list;
}

// The rows of ASql, its int parameters ANames set to AValues, each read by ARead(const TDbRow&).
template <class TRead>
auto PayrollReadRows(TDbConnection& AConnection, const QString& ASql, const QStringList& ANames, const QList<qint32>& AValues, TRead ARead)
{
    return PayrollReadBoundRows(
        AConnection, ASql,
        [&](TDbQuery& Q) {
            for (qsizetype i = 0; i < ANames.size(); ++i)
                SetParamInt(Q, ANames.at(i), AValues.value(i));
        },
        ARead);
}
