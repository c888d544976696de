/*
 * Swaps the environment's base address for the target at the start of a URL and forwards other
 * URLs unchanged.
 */
#include "ksef/testing/KsefRedirectTransport.h"

TKsefHttpResponse TKsefRedirectTransport::Execute(const TKsefHttpRequest& ARequest)
{
    std::lock_guard lock(FLock);
    TKsefHttpRequest request = ARequest;
    const QString from = KsefEnvironmentInfo(FFrom).ApiBaseUrl;
    if (request.Url.startsWith(from))
        request.Url = FTarget + request.Url.mid(from.size());
    return FHttp.Execute(request);
}
