/*
 * Keeps a per-thread pointer to the running work's stop token, set and restored by nested scopes
 * and polled by waits.
 */
#include "platform/rtl/WorkCancel.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

thread_local const TWorkCancelToken* CurrentWorkCancelToken = nullptr;

} // namespace

TWorkCancelScope::TWorkCancelScope(const TWorkCancelToken& AToken) : FToken(AToken), FPrevious(CurrentWorkCancelToken)
{
    // Points at the scope's own copy, so the caller's token may go first.
    CurrentWorkCancelToken = &FToken;
}

TWorkCancelScope::~TWorkCancelScope() { CurrentWorkCancelToken = FPrevious; }

bool WorkCancelRequested()
{
    return CurrentWorkCancelToken && CurrentWorkCancelToken->Cancelled();
}

TWorkCancelToken CurrentWorkCancel()
{
    // The copy shares the flag, so a later Cancel reaches it.
    return CurrentWorkCancelToken ? *CurrentWorkCancelToken : TWorkCancelToken();
}

bool WorkSleep(int AMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(AMs, 0));
    for (;;) {
        if (WorkCancelRequested())
            return false;
        const auto now = std::chrono::steady_clock::now();
        if (now >= end)
            return true;
        // 120 ms is slept as about 50, 50 and 20.
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(end - now, std::chrono::milliseconds(50)));
    }
}
