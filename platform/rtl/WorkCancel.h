#pragma once
// A stop request for work running on another thread. The thread that runs the work installs the token for
// the length of the work (TWorkCancelScope); long waits far down (network transfers) look at it through
// WorkCancelRequested() without every layer in between passing it along.

#include <atomic>
#include <memory>

class TWorkCancelToken {
public:
    TWorkCancelToken() : FFlag(std::make_shared<std::atomic<bool>>(false)) {}
    void Cancel() const { FFlag->store(true); }
    bool Cancelled() const { return FFlag->load(); }

private:
    std::shared_ptr<std::atomic<bool>> FFlag;
};

// Makes a token the current one of this thread until the scope ends; scopes nest.
class TWorkCancelScope {
public:
    explicit TWorkCancelScope(const TWorkCancelToken& AToken);
    ~TWorkCancelScope();
    TWorkCancelScope(const TWorkCancelScope&) = delete;
    TWorkCancelScope& operator=(const TWorkCancelScope&) = delete;

private:
    TWorkCancelToken FToken;
    const TWorkCancelToken* FPrevious;
};

// True when the work running on this thread was asked to stop.
bool WorkCancelRequested();

// The token of the work running on this thread (a token nobody cancels when none runs), for a library that
// asks from a thread of its own.
TWorkCancelToken CurrentWorkCancel();

// Sleeps AMs milliseconds, or less when the work running on this thread is asked to stop (looked at every
// 50 ms). Returns false when it woke because of the request.
bool WorkSleep(int AMs);
