#include "KrTestSupport.h"

QString KrErrorOf(const std::function<void()>& AAction)
{
    try {
        AAction();
    } catch (const Exception& e) {
        return e.Message();
    }
    return {};
}

qint64 KrDatabaseTest::Count(const QString& ASql)
{
    TDbQuery q(Db.Connection(), ASql);
    q.Open();
    return q.Fields(0).AsInt64();
}
