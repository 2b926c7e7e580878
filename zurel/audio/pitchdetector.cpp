#include "pitchdetector.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr int kFrame = PitchDetector::kFrameSize;
constexpr int kHop = PitchDetector::kHopSize;
constexpr double kSilence = 1e-6;       // mean square energy
constexpr double kVoiced = 0.5;         // highest correlation of a voiced frame
constexpr double kStrongPeak = 0.9;     // share of the highest peak that counts as the period
constexpr double kFlatParabola = 1e-12;

// The detector spends nearly all its time in dot(); where the platform picks a function
// version at load time, an AVX2 one runs on processors that have it.
#if defined(__x86_64__) && defined(__linux__) && defined(__has_attribute)
#if __has_attribute(target_clones)
#define ZUREL_DOT_CLONES __attribute__((target_clones("avx2", "default")))
#endif
#endif
#ifndef ZUREL_DOT_CLONES
#define ZUREL_DOT_CLONES
#endif

// Sum of a[i] * b[i]: products in float, sums in double. Eight running sums keep the
// additions independent so the compiler can pack them; the order of the additions differs
// from a plain loop only by double rounding.
ZUREL_DOT_CLONES double dot(const float* a, const float* b, int n)
{
    double s[8] = {};
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        for (int k = 0; k < 8; ++k)
            s[k] += double(a[i + k] * b[i + k]);
    }
    double sum = ((s[0] + s[1]) + (s[2] + s[3])) + ((s[4] + s[5]) + (s[6] + s[7]));
    for (; i < n; ++i)
        sum += double(a[i] * b[i]);
    return sum;
}

// Correlations of a run of consecutive frames. Frames overlap four times over, so the
// products of one lag are summed once per 512-sample hop block and every frame adds up the
// blocks it covers plus the head of the block where it ends: a quarter of the work of
// summing each frame on its own, with the same float products and double sums.
class FrameAnalysis
{
public:
    static constexpr int kFramesPerRun = 64;

    FrameAnalysis(const float* signal, qsizetype samples, int sampleRate, int minLag,
                  int maxLag)
        : m_x(signal)
        , m_samples(samples)
        , m_rate(sampleRate)
        , m_minLag(minLag)
        , m_maxLag(maxLag)
        // One lag beyond each end, so a peak at either end can be told from a slope.
        , m_firstLag(std::max(1, minLag - 1))
        , m_lastLag(std::min(kFrame - 1, maxLag + 1))
        , m_lags(std::max(0, m_lastLag - m_firstLag + 1))
        , m_squares(kFrame + 1)
        , m_blocks(kFramesPerRun + kFrame / kHop)
        , m_heads(kFramesPerRun + kFrame / kHop)
        , m_correlation(std::size_t(kFramesPerRun) * std::size_t(m_lags))
    {
    }

    // Appends the pitches of `count` frames (at most kFramesPerRun) from frame `first`.
    void analyse(qsizetype first, int count, QList<float>& pitches)
    {
        if (m_lags > 0)
            correlate(first, count);
        for (int f = 0; f < count; ++f)
            pitches.append(pitch(f, m_x + (first + f) * kHop));
    }

private:
    void correlate(qsizetype first, int count)
    {
        const qsizetype begin = first * kHop;
        for (int lag = m_firstLag; lag <= m_lastLag; ++lag) {
            const int n = kFrame - lag;
            const int whole = n / kHop;  // hop blocks a frame covers completely
            const int head = n % kHop;   // products of the block where it ends
            const int blocks = count - 1 + whole + (head > 0 ? 1 : 0);
            for (int b = 0; b < blocks; ++b) {
                const qsizetype at = begin + qsizetype(b) * kHop;
                // Products run while the later sample is inside the signal.
                const int length = int(std::clamp<qsizetype>(m_samples - lag - at, 0, kHop));
                const int headLength = std::min(head, length);
                const double h = dot(m_x + at, m_x + at + lag, headLength);
                m_heads[std::size_t(b)] = h;
                m_blocks[std::size_t(b)] = h + dot(m_x + at + headLength,
                                                   m_x + at + headLength + lag,
                                                   length - headLength);
            }
            for (int f = 0; f < count; ++f) {
                double c = 0;
                for (int b = 0; b < whole; ++b)
                    c += m_blocks[std::size_t(f + b)];
                if (head > 0)
                    c += m_heads[std::size_t(f + whole)];
                correlation(f, lag) = c;
            }
        }
    }

    float pitch(int f, const float* x)
    {
        // Prefix sums of the squares give both energies of every lag at once.
        m_squares[0] = 0;
        for (int i = 0; i < kFrame; ++i)
            m_squares[i + 1] = m_squares[i] + double(x[i] * x[i]);
        if (m_squares[kFrame] / kFrame < kSilence)
            return 0;
        if (m_maxLag < m_minLag)
            return 0;

        for (int lag = m_firstLag; lag <= m_lastLag; ++lag) {
            const int n = kFrame - lag;
            const double e1 = m_squares[std::size_t(n)];
            const double e2 = m_squares[kFrame] - m_squares[std::size_t(lag)];
            const double norm = e1 > 0 && e2 > 0 ? std::sqrt(e1 * e2) : 0.0;
            double& value = correlation(f, lag);
            value = norm > 0 ? value / norm : 0.0;
        }
        const double* nacf = &correlation(f, m_firstLag);
        auto at = [&](int lag) { return nacf[lag - m_firstLag]; };
        auto isPeak = [&](int lag) {
            const double value = at(lag);
            return value > 0 && (lag == m_firstLag || value > at(lag - 1))
                   && (lag == m_lastLag || value >= at(lag + 1));
        };

        // A periodic signal correlates almost as well at every multiple of its period, and
        // the highest of those peaks is often a multiple. The period is the first peak
        // that comes close to the highest one.
        double highest = 0;
        for (int lag = m_minLag; lag <= m_maxLag; ++lag) {
            if (isPeak(lag))
                highest = std::max(highest, at(lag));
        }
        if (!(highest >= kVoiced))
            return 0;
        int best = 0;
        for (int lag = m_minLag; lag <= m_maxLag; ++lag) {
            if (isPeak(lag) && at(lag) >= kStrongPeak * highest) {
                best = lag;
                break;
            }
        }
        if (best == 0)
            return 0;

        double lag = best;
        if (best > m_minLag && best < m_maxLag) {
            const double y0 = at(best - 1);
            const double y1 = at(best);
            const double y2 = at(best + 1);
            const double d = y0 - 2 * y1 + y2;
            if (std::fabs(d) > kFlatParabola)
                lag = best + 0.5 * (y0 - y2) / d;
        }
        return float(m_rate / lag);
    }

    double& correlation(int frame, int lag)
    {
        return m_correlation[std::size_t(frame) * std::size_t(m_lags)
                             + std::size_t(lag - m_firstLag)];
    }

    const float* m_x;
    const qsizetype m_samples;
    const double m_rate;
    const int m_minLag;
    const int m_maxLag;
    const int m_firstLag;
    const int m_lastLag;
    const int m_lags;
    std::vector<double> m_squares;
    std::vector<double> m_blocks;
    std::vector<double> m_heads;
    std::vector<double> m_correlation; // frame-major, then lag
};

} // namespace

qsizetype PitchDetector::frameCount(qsizetype samples)
{
    return samples < kFrame ? 0 : (samples - kFrame) / kHop + 1;
}

QList<float> PitchDetector::detectTrack(const QList<float>& signal, int sampleRate)
{
    QList<float> pitches;
    if (signal.size() < kFrame || sampleRate < 1)
        return pitches;
    // Lag 0 correlates perfectly with anything; rates below 1000 Hz start at lag 1.
    const int minLag = std::max(1, int(sampleRate / 1000.0));
    const int maxLag = std::min(int(sampleRate / 70.0), kFrame / 2);
    FrameAnalysis analysis(signal.constData(), signal.size(), sampleRate, minLag, maxLag);
    const qsizetype frames = frameCount(signal.size());
    pitches.reserve(frames);
    for (qsizetype f = 0; f < frames; f += FrameAnalysis::kFramesPerRun)
        analysis.analyse(f, int(std::min<qsizetype>(FrameAnalysis::kFramesPerRun, frames - f)),
                         pitches);
    return pitches;
}
