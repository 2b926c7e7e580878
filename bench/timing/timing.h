#pragma once

#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace benchtiming {

struct Figures
{
    double median = 0.0;
    double p95 = 0.0;
};

// Runs `run(r)` for r = 0 .. runs-1, each after `before()` (untimed), and returns the
// median and 95th percentile of the timed runs in milliseconds.
inline Figures measure(int runs, const std::function<void(int)>& run,
                       const std::function<void()>& before = {})
{
    std::vector<double> times;
    for (int r = 0; r < runs; ++r) {
        if (before)
            before();
        QElapsedTimer timer;
        timer.start();
        run(r);
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    const auto at = [&](double q) {
        return times[std::min(times.size() - 1, size_t(q * double(times.size() - 1) + 0.5))];
    };
    return {at(0.5), at(0.95)};
}

// One line of figures; with a target (ms, > 0) it says whether the 95th percentile meets it.
inline void print(const char* what, const Figures& f, double targetMs = 0)
{
    std::printf("%-52s median %8.3f ms   p95 %8.3f ms%s\n", what, f.median, f.p95,
                targetMs > 0 ? (f.p95 <= targetMs ? "   (within target)" : "   (OVER TARGET)")
                             : "");
}

} // namespace benchtiming
