#pragma once
// Diagnostic hook on the SQL monitor: with QEV_PARAM_CHECK=1 every statement run with a named parameter
// that was never given a value is stopped, instead of the parameter reaching the server as NULL.

#include "platform/data/DbMonitor.h"
#include "platform/data/DbTypes.h"

ARDENO_DECLARE_EXCEPTION(EDbParamNotSet, EDatabaseError);

class TParamCheckHandler {
public:
    // Raises EDbParamNotSet naming every parameter without a value.
    void DoSql(const TDbMonitorEvent& AEvent);
};

void InstallParamCheck();
void RemoveParamCheck();
bool IsParamCheckInstalled();
// Switches the check on when QEV_PARAM_CHECK is "1" (done once, before the first connection opens).
void InstallParamCheckFromEnvironment();
