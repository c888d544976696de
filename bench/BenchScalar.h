#pragma once
// The integer of a one-value query, for the figures a bench prints beside its times.

#include "platform/data/DbConnection.h"
#include "platform/data/DbQuery.h"

#include <QString>

inline int BenchScalar(TDbConnection& AConnection, const QString& ASql)
{
    TDbQuery q(AConnection, ASql);
    q.Open();
    return q.Fields(0).AsInteger();
}
