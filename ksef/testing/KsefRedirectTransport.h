#pragma once
// The production address of the client sent to the loopback fake instead, one request at a time, as the
// fake serves them. For tests of services that always speak to the production environment.

#include "ksef/uKsefApi.h"

#include <mutex>

class TKsefRedirectTransport : public IKsefTransport {
public:
    explicit TKsefRedirectTransport(const QString& ATarget) : FTarget(ATarget) {}
    TKsefHttpResponse Execute(const TKsefHttpRequest& ARequest) override;

private:
    QString FTarget;
    TKsefHttpTransport FHttp;
    std::mutex FLock;
};
