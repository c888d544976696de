#pragma once
// The SQL monitor: process-wide hooks told about every statement before it runs. A hook that raises
// stops the statement (the diagnostic checks use this).

#include <QString>
#include <functional>

class TDbConnection;
class TDbParams;

enum class TDbTraceFlag { Execute, Transaction, Connect };

struct TDbMonitorEvent {
    TDbTraceFlag Flag = TDbTraceFlag::Execute;
    QString SQL;
    const TDbParams* Params = nullptr; // the statement's parameters; nullptr when it has none
    TDbConnection* Connection = nullptr;
};

using TDbMonitorHandler = std::function<void(const TDbMonitorEvent&)>;

// Returns an id for RemoveSqlMonitor.
int AddSqlMonitor(TDbMonitorHandler AHandler);
void RemoveSqlMonitor(int AId);
// Called by the data layer; raises what a hook raises.
void NotifySqlMonitors(const TDbMonitorEvent& AEvent);
// True while any hook is installed (the event need not be built otherwise).
bool SqlMonitorsActive();
