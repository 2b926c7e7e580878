#pragma once

#include <QtGlobal>

// When the frames of a capture were taken, told from when and how many of them arrived:
// a frame cannot arrive before it was captured, so n frames in all arrived at time t put
// frame 0 at t - n / rate at the latest. The earliest of these bounds is the closest to
// the truth; a late arrival (a busy GUI thread, a server handing over in large blocks)
// only loosens its own. Audio that a source held from before the capture began, or made
// ahead of time (PulseAudio's sine source hands over 2 s at once), thus comes out as
// captured before the start, where it can be cut. Seconds on one monotonic clock.
class CaptureTimeline
{
public:
    explicit CaptureTimeline(int sampleRate = 0);

    // `totalFrames` frames in all had arrived by `arrivalSeconds`.
    void addArrival(double arrivalSeconds, qint64 totalFrames);
    qint64 frameCount() const { return m_frames; }
    // When the frame was captured; 0 while nothing arrived.
    double captureSeconds(qint64 frame) const;
    // The first frame captured at or after the moment; the frame count when there is none.
    qint64 firstFrameFrom(double seconds) const;

private:
    double m_rate = 0;
    qint64 m_frames = 0;
    double m_firstFrameSeconds = 0; // valid once a frame arrived
};
