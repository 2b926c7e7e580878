#pragma once

#include <QList>
#include <QString>

// Sound files written and read straight through libsndfile, independent of the code under
// test, plus the signals the tests feed it.
namespace soundfiles {

struct FileInfo
{
    bool ok = false;
    int format = 0; // libsndfile's SF_FORMAT_* major | subtype
    int sampleRate = 0;
    int channels = 0;
    qint64 frames = 0;
    QList<float> samples;  // interleaved
    QList<short> pcm16;    // the same frames as raw 16-bit values
};

// `format` is a libsndfile SF_FORMAT_* value; fails the calling test through its result.
bool write(const QString& path, int format, int sampleRate, int channels,
           const QList<float>& interleaved);
FileInfo read(const QString& path);
// A real FLAC of `frames` silent frames, written in blocks: minutes of many channels in a
// few hundred kilobytes. With `claimedFrames` of 0 or more the header then claims that many
// instead, as a crafted voice file could.
bool writeSilentFlac(const QString& path, int sampleRate, int channels, qint64 frames,
                     qint64 claimedFrames = -1);
// Whether this libsndfile writes the format at all.
bool canWrite(int format, int sampleRate, int channels);

int wavPcm16();
int wavFloat();
int mp3();
int oggVorbis();

// A sine (harmonics 0) or a tone with `harmonics` overtones at 1/k amplitude, mono.
QList<float> tone(double hz, double seconds, int rate, float amplitude, int harmonics = 0);
QList<float> interleave(const QList<float>& left, const QList<float>& right);
// One channel of an interleaved buffer.
QList<float> channel(const QList<float>& interleaved, int channels, int which);
double rms(const QList<float>& mono, qsizetype from = 0, qsizetype to = -1);
// How far `samples` lie from `reference`: the RMS of their difference against the
// reference's RMS, in dB; -infinity when they are equal. Buffers of unequal length give
// +infinity.
double differenceDb(const QList<float>& samples, const QList<float>& reference);
// Pitch from zero crossings, in Hz, over [from, to).
double zeroCrossingHz(const QList<float>& mono, int rate, qsizetype from = 0, qsizetype to = -1);
double cents(double hz, double reference);

} // namespace soundfiles
