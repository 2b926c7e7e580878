#pragma once

#include <QCoreApplication>
#include <QList>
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

    // Encodes the interleaved stereo mix (clipped to +-1) into the device from its start,
    // then puts LAME's info tag into the first frame, which needs a seekable device. False
    // on the first encoder or write error, with the reason in `error`.
    bool encode(const QList<float>& stereo, QIODevice& device, QString* error);

    // The mix as 16-bit samples: above 1 gives 32767, below -1 counts as -1, the rest is
    // truncated toward zero after scaling by 32767 in float.
    static QList<short> toPcm16(const QList<float>& samples);

private:
    struct Lame;
    Lame* m_lame = nullptr;
    bool m_ready = false;
};
