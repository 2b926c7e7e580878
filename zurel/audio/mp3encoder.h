#pragma once

#include <QCoreApplication>
#include <QString>

class QIODevice;

// LAME at 44100 Hz, 2 channels, 192 kbit/s CBR, quality 5, everything else at its defaults,
// or without the bit reservoir for the pieces of a stream cut at frame boundaries: a frame
// of a piece then never borrows bytes from a frame of the piece before.
class Mp3Encoder
{
    Q_DECLARE_TR_FUNCTIONS(Mp3Encoder)

public:
    // The constant bit rate, which the info tag's table of contents is made from too.
    static constexpr int kKbps = 192;

    enum class Stream {
        Whole,      // the bit reservoir, the info tag in the first frame
        FirstPiece, // no bit reservoir, the info tag (for this piece alone)
        Piece,      // no bit reservoir, no info tag
    };

    explicit Mp3Encoder(Stream stream = Stream::Whole);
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

    // Writes bytes of an MP3; false with the reason, in the encoder's words, when the device
    // takes fewer.
    static bool write(QIODevice& device, const char* bytes, qint64 count, QString* error);
    // The same over the first bytes of the device: the info tag's frame, made last.
    static bool writeTag(QIODevice& device, const char* bytes, qint64 count, QString* error);

    // One sample as 16 bits: above 1 gives 32767, below -1 counts as -1, the rest is
    // truncated toward zero after scaling by 32767 in float.
    static short toPcm16(float sample);

private:
    struct Lame;
    Lame* m_lame = nullptr;
    Stream m_stream = Stream::Whole;
    bool m_ready = false;
};
