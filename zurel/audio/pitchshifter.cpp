/*
 * Pitch shifting by overlap-add: one pass over the hops, in which a grain is resampled, windowed
 * and added to the output while a ring buffer collects the window weights. A sample is divided by
 * its weight as soon as no later grain can reach it. The hops must run in ascending order, since
 * each grain may take its read position from the one before.
 */
#include "pitchshifter.h"

#include <array>
#include <cmath>

namespace {

constexpr int kGrain = 2048;
constexpr int kHop = 512;
constexpr float kMinWeight = 0.0001f;
constexpr float kLowestRatio = 0.25f;
constexpr float kHighestRatio = 4.0f;

using Window = std::array<float, kGrain>;

// Built on first use, read-only afterwards (thread-safe function-local static).
const Window& hann()
{
    static const Window window = [] {
        Window w{};
        const double pi = std::acos(-1.0);
        for (int n = 0; n < kGrain; ++n)
            w[std::size_t(n)] = float(0.5 - 0.5 * std::cos(2 * pi * n / (kGrain - 1)));
        return w;
    }();
    return window;
}

} // namespace

QList<float> PitchShifter::process(const QList<float>& signal, const QList<float>& ratios,
                                   const QList<float>& periods)
{
    if (signal.isEmpty() || ratios.isEmpty())
        return signal;
    const Window& window = hann();
    const qsizetype n = signal.size();
    const float* x = signal.constData();
    QList<float> out(n, 0.0f);
    float* o = out.data();
    // The window sums of the samples grains may still reach: no grain writes before its own
    // start, so once a grain begins, every sample before it is final and its slot is free.
    Window weights{};
    // Sample 2048 takes the slot of sample 0. The grain starting at 512 is the first to write it,
    // and finish(512) has cleared that slot by then.
    auto weight = [&](qsizetype i) -> float& { return weights[std::size_t(i % kGrain)]; };
    qsizetype done = 0; // samples before this are final
    auto finish = [&](qsizetype until) {
        for (; done < until; ++done) {
            float& w = weight(done);
            // Where the window sum is close to 0 the division would blow up, so the input sample
            // stands in. The Hann window starts at 0, so samples 0 to 6 of a long signal are
            // copied this way.
            o[done] = w > kMinWeight ? o[done] / w : x[done];
            w = 0.0f;
        }
    };

    double previousRead = 0;  // where the last grain started reading
    float previousRatio = 1.0f;
    for (qsizetype h = 0; h * kHop < n; ++h) {
        const qsizetype start = h * kHop;
        finish(start);
        float ratio = ratios.at(std::min(h, ratios.size() - 1));
        // The negated test also turns a NaN ratio into 1.
        if (!(ratio > kLowestRatio && ratio < kHighestRatio))
            ratio = 1.0f;
        double read = double(start);
        const float period = periods.isEmpty() ? 0.0f
                                               : periods.at(std::min(h, periods.size() - 1));
        if (h > 0 && period > 0 && period <= kGrain / 2) {
            const double onward = previousRead + double(kHop) * previousRatio;
            // With a last read at 0, a ratio of 1.5 and a period of 100, onward is 768 for the
            // grain at 512. 256 / 100 rounds to 3 periods, so it reads from 468, within 50 samples
            // of its hop.
            read = onward - double(period) * std::round((onward - double(start)) / period);
        }
        previousRead = read;
        previousRatio = ratio;
        for (int k = 0; k < kGrain; ++k) {
            if (start + k >= n)
                break;
            const double p = double(k) * ratio + read;
            if (p < 0)
                continue;
            const qsizetype j = qsizetype(p);
            // Interpolation needs x[j + 1]. The read position only grows with k, so the rest of
            // the grain has no input either.
            if (j + 1 >= n)
                break;
            const float f = float(p - double(j));
            const float v = (1 - f) * x[j] + f * x[j + 1];
            o[start + k] += v * window[std::size_t(k)];
            weight(start + k) += window[std::size_t(k)];
        }
    }
    finish(n);
    return out;
}
