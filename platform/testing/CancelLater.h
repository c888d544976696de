#pragma once
// Runs work while another thread cancels its token after a while, as "Przerwij" would; returns how long the
// work took, so a test can tell a stop within a second from a time-out that ran out.
//   const auto took = RunCancelledAfter(token, 300, [&] { EXPECT_THROW(client.Status("R1"), ENetCancelled); });

#include "platform/rtl/WorkCancel.h"

#include <chrono>
#include <functional>
#include <thread>

inline std::chrono::steady_clock::duration RunCancelledAfter(const TWorkCancelToken& AToken, int AAfterMs, const std::function<void()>& AWork)
{
    std::thread stopper([AToken, AAfterMs] {
        std::this_thread::sleep_for(std::chrono::milliseconds(AAfterMs));
        AToken.Cancel();
    });
    const auto start = std::chrono::steady_clock::now();
    try {
        AWork();
    } catch (...) {
        stopper.join();
        throw;
    }
    const auto took = std::chrono::steady_clock::now() - start;
    stopper.join();
    return took;
}
