/*
 * Keeps the smallest bound on when frame 0 was captured and derives the other frames' times from
 * it and the rate, so both queries return 0 until addArrival has accepted a delivery.
 */
#include "capturetimeline.h"

#include <algorithm>
#include <cmath>

CaptureTimeline::CaptureTimeline(int sampleRate)
    : m_rate(sampleRate > 0 ? sampleRate : 0)
{
}

void CaptureTimeline::addArrival(double arrivalSeconds, qint64 totalFrames)
{
    if (!(m_rate > 0) || totalFrames <= m_frames)
        return;
    // At 1000 frames a second, 500 frames by 0.7 s give 0.2; 1000 by 1.1 s give 0.1, which
    // replaces it.
    const double bound = arrivalSeconds - double(totalFrames) / m_rate;
    m_firstFrameSeconds = m_frames == 0 ? bound : std::min(m_firstFrameSeconds, bound);
    m_frames = totalFrames;
}

double CaptureTimeline::captureSeconds(qint64 frame) const
{
    return m_frames == 0 ? 0.0 : m_firstFrameSeconds + double(frame) / m_rate;
}

qint64 CaptureTimeline::firstFrameFrom(double seconds) const
{
    if (m_frames == 0)
        return 0;
    // A hair under a whole frame counts as that frame: the bounds carry rounding.
    const double frame = std::ceil((seconds - m_firstFrameSeconds) * m_rate - 1e-6);
    if (!(frame > 0))
        return 0;
    return frame >= double(m_frames) ? m_frames : qint64(frame);
}
