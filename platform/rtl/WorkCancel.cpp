#include "platform/rtl/WorkCancel.h"

namespace {

thread_local const TWorkCancelToken* CurrentWorkCancelToken = nullptr;

} // namespace

TWorkCancelScope::TWorkCancelScope(const TWorkCancelToken& AToken) : FToken(AToken), FPrevious(CurrentWorkCancelToken)
{
    CurrentWorkCancelToken = &FToken;
}

TWorkCancelScope::~TWorkCancelScope() { CurrentWorkCancelToken = FPrevious; }

bool WorkCancelRequested()
{
    return CurrentWorkCancelToken && CurrentWorkCancelToken->Cancelled();
}
