#pragma once
// On a shared machine single runs say little: benches alternate their runs with the reference's and compare
// the medians.

#include <QElapsedTimer>

#include <algorithm>
#include <vector>

// The middle value (the upper one of an even count); the list must not be empty.
inline double BenchMedian(std::vector<double> AValues)
{
    std::sort(AValues.begin(), AValues.end());
    return AValues[AValues.size() / 2];
}

// The milliseconds AWork took.
template <typename F>
double BenchTimedMs(F AWork)
{
    QElapsedTimer t;
    t.start();
    AWork();
    return double(t.nsecsElapsed()) / 1e6;
}
