/*
 * Keeps a process-wide, copy-on-write list of SQL hooks: adding or removing one swaps in a changed
 * copy under the lock, and notifying walks the list it found, in the order the hooks were added.
 * The flag Any mirrors whether that list holds anything, so with no hooks a notification takes no
 * lock.
 */
#include "platform/data/DbMonitor.h"

#include <QMutex>
#include <atomic>
#include <memory>
#include <utility>
#include <vector>

namespace {

using TDbMonitorList = std::vector<std::pair<int, TDbMonitorHandler>>;

struct TDbMonitorRegistry {
    QMutex Lock;
    std::shared_ptr<const TDbMonitorList> Handlers = std::make_shared<TDbMonitorList>();
    int NextId = 1;
    std::atomic<bool> Any{false};
};

TDbMonitorRegistry& DbMonitorRegistry()
{
    static TDbMonitorRegistry registry;
    return registry;
}

} // namespace

int AddSqlMonitor(TDbMonitorHandler AHandler)
{
    TDbMonitorRegistry& r = DbMonitorRegistry();
    QMutexLocker lock(&r.Lock);
    auto copy = std::make_shared<TDbMonitorList>(*r.Handlers);
    const int id = r.NextId++;
    copy->emplace_back(id, std::move(AHandler));
    r.Handlers = copy;
    r.Any = true;
    return id;
}

void RemoveSqlMonitor(int AId)
{
    TDbMonitorRegistry& r = DbMonitorRegistry();
    QMutexLocker lock(&r.Lock);
    auto copy = std::make_shared<TDbMonitorList>(*r.Handlers);
    std::erase_if(*copy, [AId](const auto& p) { return p.first == AId; });
    r.Any = !copy->empty();
    r.Handlers = copy;
}

void NotifySqlMonitors(const TDbMonitorEvent& AEvent)
{
    TDbMonitorRegistry& r = DbMonitorRegistry();
    if (!r.Any)
        return;
    std::shared_ptr<const TDbMonitorList> handlers;
    {
        // Held only while the pointer is copied: a handler may then add or remove hooks without
        // deadlock, and one removed meanwhile may still get this event.
        QMutexLocker lock(&r.Lock);
        handlers = r.Handlers;
    }
    for (const auto& [id, handler] : *handlers)
        handler(AEvent);
}

bool SqlMonitorsActive()
{
    return DbMonitorRegistry().Any.load(std::memory_order_relaxed);
}
