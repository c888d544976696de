#pragma once
// Small helpers shared by the register's tests.

#include "platform/data/DbConnection.h"
#include "platform/data/DbQuery.h"

#include <QString>

// The first column of the first row of ASql.
inline int CountOf(TDbConnection& AConnection, const QString& ASql)
{
    TDbQuery q(AConnection, ASql);
    q.Open();
    return q.Fields(0).AsInteger();
}
