#include "pitchdetector.h"

#include "frameautocorrelation.h"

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
// The transform rounds every lag's sum by about 1e-15 of the frame's energy. Where the two
// overlapping parts of a lag hold almost nothing (near-silence before a note that starts
// late in the frame), that error would swamp their own tiny correlation: such lags are
// summed directly.
constexpr double kTrustedNorm = 1e-9;   // share of the frame's energy

// The pitch of one frame after another; holds only one frame's worth of buffers, whatever
// the length of the signal.
class FramePitch
{
public:
    FramePitch(int sampleRate, int minLag, int maxLag)
        : m_rate(sampleRate)
        , m_minLag(minLag)
        , m_maxLag(maxLag)
        // One lag beyond each end, so a peak at either end can be told from a slope.
        , m_firstLag(std::max(1, minLag - 1))
        , m_lastLag(std::min(kFrame - 1, maxLag + 1))
        , m_squares(kFrame + 1)
        , m_nacf(std::size_t(std::max(0, m_lastLag - m_firstLag + 1)))
        , m_correlation(kFrame, m_lastLag)
    {
    }

    bool isValid() const { return m_correlation.isValid(); }

    float pitch(const float* x)
    {
        sumSquares(x);
        if (m_squares[kFrame] / kFrame < kSilence)
            return 0;
        if (m_maxLag < m_minLag)
            return 0;

        const double* c = m_correlation.compute(x);
        const double trusted = kTrustedNorm * m_squares[kFrame];
        for (int lag = m_firstLag; lag <= m_lastLag; ++lag) {
            const int n = kFrame - lag;
            const double e1 = m_squares[std::size_t(n)];
            const double e2 = m_squares[kFrame] - m_squares[std::size_t(lag)];
            const double norm = e1 > 0 && e2 > 0 ? std::sqrt(e1 * e2) : 0.0;
            double value = 0;
            if (norm >= trusted)
                value = c[lag] / norm;
            else if (norm > 0)
                value = directSum(x, lag) / norm;
            m_nacf[std::size_t(lag - m_firstLag)] = value;
        }
        auto at = [&](int lag) { return m_nacf[std::size_t(lag - m_firstLag)]; };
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

private:
    // Prefix sums of the squares (in float, summed in double) give both energies of every
    // lag at once.
    void sumSquares(const float* x)
    {
        m_squares[0] = 0;
        for (int i = 0; i < kFrame; ++i)
            m_squares[i + 1] = m_squares[i] + double(x[i] * x[i]);
    }

    // Sum of x[i] * x[i + lag] over the lag's overlap: products in float, sums in double.
    static double directSum(const float* x, int lag)
    {
        double sum = 0;
        for (int i = 0; i < kFrame - lag; ++i)
            sum += double(x[i] * x[i + lag]);
        return sum;
    }

    const double m_rate;
    const int m_minLag;
    const int m_maxLag;
    const int m_firstLag;
    const int m_lastLag;
    std::vector<double> m_squares;
    std::vector<double> m_nacf; // from m_firstLag on
    FrameAutocorrelation m_correlation;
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
    FramePitch analysis(sampleRate, minLag, maxLag);
    const qsizetype frames = frameCount(signal.size());
    // Without transforms every frame counts as unvoiced, which leaves a tuned voice as sung.
    if (!analysis.isValid())
        return QList<float>(frames, 0.0f);
    pitches.reserve(frames);
    const float* x = signal.constData();
    for (qsizetype f = 0; f < frames; ++f)
        pitches.append(analysis.pitch(x + f * kHop));
    return pitches;
}
