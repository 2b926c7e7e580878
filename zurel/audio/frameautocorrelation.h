#pragma once

#include <memory>

// The autocorrelation of one analysis frame at every lag up to a limit, through a real FFT
// of the frame padded with zeros far enough that no lag wraps around: the sums
// c(L) = sum over i < frameSize - L of x[i] * x[i + L], in n log n instead of n per lag.
// Holds its own buffers and FFT plans; one object per thread.
class FrameAutocorrelation
{
public:
    FrameAutocorrelation(int frameSize, int lastLag);
    ~FrameAutocorrelation();
    FrameAutocorrelation(const FrameAutocorrelation&) = delete;
    FrameAutocorrelation& operator=(const FrameAutocorrelation&) = delete;

    // False when FFTW could not plan the transforms (out of memory).
    bool isValid() const;
    // c(0) .. c(lastLag) of the frameSize samples at `frame`; valid until the next call.
    // Only on a valid object.
    const double* compute(const float* frame);

private:
    struct Plans;
    std::unique_ptr<Plans> m_plans;
    int m_frameSize;
};
