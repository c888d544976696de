#include "ksef/testing/KsefRedirectTransport.h"

#include "ksef/uKsefEnvironment.h"

TKsefHttpResponse TKsefRedirectTransport::Execute(const TKsefHttpRequest& ARequest)
{
    std::lock_guard lock(FLock);
    TKsefHttpRequest request = ARequest;
    const QString prod = KsefEnvironmentInfo(TKsefEnvironment::keProduction).ApiBaseUrl;
    if (request.Url.startsWith(prod))
        request.Url = FTarget + request.Url.mid(prod.size());
    return FHttp.Execute(request);
}
