#pragma once

#include <QCoreApplication>
#include <QString>

class QIODevice;

// LAME at 44100 Hz, 2 channels, 192 kbit/s CBR, quality 5, everything else at its defaults.
class Mp3Encoder
{
    Q_DECLARE_TR_FUNCTIONS(Mp3Encoder)

public:
    Mp3Encoder();
    ~Mp3Encoder();
    Mp3Encoder(const Mp3Encoder&) = delete;
    Mp3Encoder& operator=(const Mp3Encoder&) = delete;

    // False when LAME refuses its parameters.
    bool isReady() const { return m_ready; }

    // Encodes the next interleaved stereo frames of a mix as 16-bit samples (toPcm16) and
    // writes what LAME gives back to the device, which starts empty. False on the first
    // encoder or write error, with the reason in `error`.
    bool encode(const short* stereo, qint64 frames, QIODevice& device, QString* error);
    // After the last frames: LAME's last bytes, then its info tag into the first frame,
    // which needs the device to seek back to its start.
    bool finish(QIODevice& device, QString* error);

    // One sample as 16 bits: above 1 gives 32767, below -1 counts as -1, the rest is
    // truncated toward zero after scaling by 32767 in float.
    static short toPcm16(float sample);

private:
    struct Lame;
    Lame* m_lame = nullptr;
    bool m_ready = false;
};
