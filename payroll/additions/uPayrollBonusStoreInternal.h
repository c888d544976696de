#pragma once
// What the two halves of the bonus store share: the right asked before a write and the audit columns read.

#include "db/uSessionUser.h"
#include "payroll/model/uPayrollValidation.h"
#include "platform/data/DbRow.h"
#include "users/uUsers.h"

#include <QList>
#include <QString>

namespace bonusstore {

inline QString Par(const char* AName) { return QString::fromLatin1(AName); }

// The ids once each, without 0, in their first order: the persons a write recalculates.
inline QList<qint32> Distinct(const QList<qint32>& AIds)
{
    QList<qint32> r;
    for (const qint32 id : AIds)
        if (id != 0 && !r.contains(id))
            r << id;
    return r;
}

// Before the write reads anything: EPayrollError with the right's message unless the session user holds it
// on the payroll lists now.
inline void RequireRight(TUserPermission ARight) { RequireSessionRight<EPayrollError>(PayrollsFunction, ARight); }

// "g.utworzyl, g.data_utworzenia, g.zmienil, g.data_modyfikacji, g.wersja" of the alias.
inline QString AuditColumns(const char* AAlias)
{
    return QStringLiteral("%1.utworzyl, %1.data_utworzenia, %1.zmienil, %1.data_modyfikacji, %1.wersja").arg(QString::fromLatin1(AAlias));
}

} // namespace bonusstore
