#include "frameautocorrelation.h"

#include <QtGlobal>

#include <fftw3.h>

#include <algorithm>
#include <mutex>

namespace {

// FFTW's planner is not thread-safe (executing a plan is); voice mixes may run on workers.
std::mutex& plannerMutex()
{
    static std::mutex mutex;
    return mutex;
}

// The smallest power of two, or three times one, from `least` on: 3072 for the frames at
// 44100 Hz, where FFTW's estimated plans ran faster than at 2700, 2880, 3200 or 4096.
int transformLength(int least)
{
    for (int power = 1;; power *= 2) {
        if (power >= least)
            return power;
        if (power / 2 * 3 >= least)
            return power / 2 * 3;
    }
}

} // namespace

struct FrameAutocorrelation::Plans
{
    explicit Plans(int n)
        : length(n)
    {
        padded = fftw_alloc_real(std::size_t(n));
        spectrum = fftw_alloc_complex(std::size_t(n / 2 + 1));
        lags = fftw_alloc_real(std::size_t(n));
        if (!padded || !spectrum || !lags)
            return;
        std::fill(padded, padded + n, 0.0);
        // Estimated plans, not measured ones: the same plan, and so the same rounding, on
        // every run.
        const std::lock_guard<std::mutex> lock(plannerMutex());
        forward = fftw_plan_dft_r2c_1d(n, padded, spectrum, FFTW_ESTIMATE);
        backward = fftw_plan_dft_c2r_1d(n, spectrum, lags, FFTW_ESTIMATE);
    }

    ~Plans()
    {
        {
            const std::lock_guard<std::mutex> lock(plannerMutex());
            if (forward)
                fftw_destroy_plan(forward);
            if (backward)
                fftw_destroy_plan(backward);
        }
        fftw_free(padded);
        fftw_free(spectrum);
        fftw_free(lags);
    }

    const int length;
    double* padded = nullptr;          // the frame, then zeros (kept zero)
    fftw_complex* spectrum = nullptr;
    double* lags = nullptr;            // the autocorrelation, lag 0 first
    fftw_plan forward = nullptr;
    fftw_plan backward = nullptr;
};

FrameAutocorrelation::FrameAutocorrelation(int frameSize, int lastLag)
    : m_plans(std::make_unique<Plans>(transformLength(frameSize + std::max(lastLag, 0))))
    , m_frameSize(frameSize)
{
}

FrameAutocorrelation::~FrameAutocorrelation() = default;

bool FrameAutocorrelation::isValid() const
{
    return m_plans->forward && m_plans->backward;
}

const double* FrameAutocorrelation::compute(const float* frame)
{
    Q_ASSERT(isValid());
    Plans& p = *m_plans;
    std::copy(frame, frame + m_frameSize, p.padded);
    fftw_execute(p.forward);
    // The power spectrum; the inverse of it is the circular autocorrelation, which the
    // padding makes the plain one for every lag up to lastLag.
    const int bins = p.length / 2 + 1;
    const double scale = 1.0 / p.length;
    for (int k = 0; k < bins; ++k) {
        const double re = p.spectrum[k][0];
        const double im = p.spectrum[k][1];
        p.spectrum[k][0] = (re * re + im * im) * scale;
        p.spectrum[k][1] = 0.0;
    }
    fftw_execute(p.backward);
    return p.lags;
}
