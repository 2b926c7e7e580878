#pragma once

#include <QtGlobal>

#include <memory>

class QIODevice;

// A 16-bit PCM WAV written through libsndfile into a device, block by block. The device
// must seek: the header is filled in on close.
class WavWriter
{
public:
    enum class Samples {
        // Already within -1..1 (a clamped mix): each rounded to the nearest 16-bit value.
        Clamped,
        // May pass full scale (a take, an import): clipped there rather than wrapped round
        // into loud clicks. libsndfile's clipping rounds toward minus infinity (silence
        // becomes -1), so it is asked for only here.
        Unclamped,
    };

    WavWriter(QIODevice& device, int sampleRate, int channels, Samples samples);
    ~WavWriter();
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    // False when libsndfile refused the format or the device.
    bool isOpen() const;
    // Interleaved frames; false once anything failed.
    bool write(const float* interleaved, qint64 frames);
    // Completes the file; true when every frame and the header were written. On failure
    // errno is that of the first device write that failed, for the caller's reason.
    bool close();

private:
    struct Sink;
    std::unique_ptr<Sink> m_sink;
};
