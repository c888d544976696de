#pragma once
// The address of one environment (production unless told) sent to the loopback fake instead, one request
// at a time, as the fake serves them. For tests of services that speak to a fixed environment.

#include "ksef/uKsefApi.h"
#include "ksef/uKsefEnvironment.h"

#include <mutex>

class TKsefRedirectTransport : public IKsefTransport {
public:
    explicit TKsefRedirectTransport(const QString& ATarget, TKsefEnvironment AFrom = TKsefEnvironment::keProduction)
        : FTarget(ATarget), FFrom(AFrom) {}
    TKsefHttpResponse Execute(const TKsefHttpRequest& ARequest) override;

private:
    QString FTarget;
    TKsefEnvironment FFrom;
    TKsefHttpTransport FHttp;
    std::mutex FLock;
};
