#pragma once
// Sets the switch of the KSeF test environments for one scope of a test and puts back what it found.

#include "ksef/uKsefEnvironment.h"

class TKsefEnvironmentSwitch {
public:
    explicit TKsefEnvironmentSwitch(bool AEnabled) : FWas(KsefTestEnvironmentsEnabled.exchange(AEnabled)) {}
    ~TKsefEnvironmentSwitch() { KsefTestEnvironmentsEnabled = FWas; }
    TKsefEnvironmentSwitch(const TKsefEnvironmentSwitch&) = delete;
    TKsefEnvironmentSwitch& operator=(const TKsefEnvironmentSwitch&) = delete;

private:
    bool FWas;
};
