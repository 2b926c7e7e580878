/*
 * Writes, reads and measures sound files for tests, using libsndfile rather than the code under
 * test. Samples are interleaved floats on the way in and out; channel() takes one channel out for
 * the measuring functions, which expect mono. tone() makes signals of known pitch and level, and
 * zeroCrossingHz(), rms() and differenceDb() tell how well these survived encoding or processing.
 */
#include "soundfiles.h"

#include <QFile>

#include <sndfile.h>

#include <algorithm>
#include <cmath>

namespace soundfiles {

// A libsndfile format is a container and a sample encoding joined in one integer.
int wavPcm16() { return SF_FORMAT_WAV | SF_FORMAT_PCM_16; }
int wavFloat() { return SF_FORMAT_WAV | SF_FORMAT_FLOAT; }
int mp3() { return SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III; }
int oggVorbis() { return SF_FORMAT_OGG | SF_FORMAT_VORBIS; }

bool canWrite(int format, int sampleRate, int channels)
{
    // Asks only whether the combination is valid; no file is made.
    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = channels;
    info.format = format;
    return sf_format_check(&info) == SF_TRUE;
}

bool write(const QString& path, int format, int sampleRate, int channels,
           const QList<float>& interleaved)
{
    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = channels;
    info.format = format;
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
    if (!file)
        return false;
    // Counted in whole frames: samples left over at the end are not written. The channel count
    // must not be 0.
    const sf_count_t frames = interleaved.size() / channels;
    const sf_count_t written = sf_writef_float(file, interleaved.constData(), frames);
    // Closing can fail too, as it may write what is still buffered, so its result counts as well.
    return sf_close(file) == 0 && written == frames;
}

// Makes a valid file of silence and then, if claimedFrames is not negative, changes only the
// length stated in its header. A small file can so claim to be huge, to test readers that trust
// the header.
bool writeSilentFlac(const QString& path, int sampleRate, int channels, qint64 frames,
                     qint64 claimedFrames)
{
    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = channels;
    info.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
    SNDFILE* sound = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
    if (!sound)
        return false;
    constexpr qint64 kBlock = 65536;
    // One block of zeros is reused for each write, so long files take little memory. For 100000
    // frames the loop writes 65536 and then 34464.
    const QList<float> silence(kBlock * channels, 0.0f);
    bool written = true;
    for (qint64 done = 0; written && done < frames; done += kBlock) {
        const sf_count_t n = std::min(kBlock, frames - done);
        written = sf_writef_float(sound, silence.constData(), n) == n;
    }
    if (sf_close(sound) != 0 || !written)
        return false;
    if (claimedFrames < 0)
        return true;
    // STREAMINFO follows "fLaC" and its 4-byte block header; after the block and frame
    // sizes (10 bytes) come, big-endian, 20 bits of rate, 3 of channels, 5 of sample size
    // and 36 of the total frame count.
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    QByteArray bytes = file.read(64);
    // 4 bytes of marker, 4 of block header and 10 of sizes put the packed fields at byte 18.
    constexpr int kPacked = 18;
    if (!bytes.startsWith("fLaC") || bytes.size() < kPacked + 8)
        return false;
    quint64 packed = 0;
    for (int i = 0; i < 8; ++i)
        packed = (packed << 8) | quint8(bytes[kPacked + i]);
    // The count takes the low 36 bits; rate, channels and sample size above them are kept.
    constexpr quint64 kCountBits = (quint64(1) << 36) - 1;
    packed = (packed & ~kCountBits) | (quint64(claimedFrames) & kCountBits);
    // The lowest byte goes last, so the loop runs backwards while shifting down.
    for (int i = 7; i >= 0; --i, packed >>= 8)
        bytes[kPacked + i] = char(packed & 0xff);
    return file.seek(0) && file.write(bytes) == bytes.size();
}

FileInfo read(const QString& path)
{
    FileInfo result;
    SF_INFO info{};
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    if (!file)
        return result;
    result.format = info.format;
    result.sampleRate = info.samplerate;
    result.channels = info.channels;
    QList<float> chunk(4096 * info.channels);
    for (;;) {
        const sf_count_t got = sf_readf_float(file, chunk.data(), 4096);
        if (got <= 0)
            break;
        result.samples.append(chunk.mid(0, got * info.channels));
        // Counts the frames really decoded, not those the header claims, so a test can compare the
        // two.
        result.frames += got;
    }
    // The 16-bit view, read again from the start without scaling surprises.
    sf_seek(file, 0, SEEK_SET);
    result.pcm16.resize(result.frames * info.channels);
    sf_readf_short(file, result.pcm16.data(), result.frames);
    sf_close(file);
    result.ok = true;
    return result;
}

QList<float> tone(double hz, double seconds, int rate, float amplitude, int harmonics)
{
    const qsizetype n = qsizetype(seconds * rate);
    QList<float> out(n);
    const double pi = std::acos(-1.0);
    // Harmonic k has strength 1/k, and dividing by the sum of the strengths keeps the peak within
    // the amplitude. One harmonic gives 1 + 1/2 = 1.5.
    double norm = 0;
    for (int k = 1; k <= harmonics + 1; ++k)
        norm += 1.0 / k;
    for (qsizetype i = 0; i < n; ++i) {
        const double phase = 2 * pi * hz * double(i) / rate;
        double v = 0;
        for (int k = 1; k <= harmonics + 1; ++k)
            v += std::sin(k * phase) / k;
        out[i] = float(amplitude * v / norm);
    }
    return out;
}

// The left side sets the length, so the right one must be at least as long.
QList<float> interleave(const QList<float>& left, const QList<float>& right)
{
    QList<float> out;
    out.reserve(2 * left.size());
    for (qsizetype i = 0; i < left.size(); ++i) {
        out.append(left.at(i));
        out.append(right.at(i));
    }
    return out;
}

QList<float> channel(const QList<float>& interleaved, int channels, int which)
{
    QList<float> out;
    out.reserve(interleaved.size() / channels);
    for (qsizetype i = which; i < interleaved.size(); i += channels)
        out.append(interleaved.at(i));
    return out;
}

double rms(const QList<float>& mono, qsizetype from, qsizetype to)
{
    // A negative or too large end means the end of the samples.
    if (to < 0 || to > mono.size())
        to = mono.size();
    double sum = 0;
    for (qsizetype i = from; i < to; ++i)
        sum += double(mono.at(i)) * mono.at(i);
    return to > from ? std::sqrt(sum / double(to - from)) : 0.0;
}

// Gives the error's energy relative to the reference: an error of a tenth of the level gives 10 *
// log10(0.01) = -20 dB. Equal lists give minus infinity, even silent ones, as that case is tested
// first. Different lengths, or any error against a silent reference, give plus infinity.
double differenceDb(const QList<float>& samples, const QList<float>& reference)
{
    if (samples.size() != reference.size())
        return INFINITY;
    double difference = 0;
    double level = 0;
    for (qsizetype i = 0; i < samples.size(); ++i) {
        const double d = double(samples.at(i)) - reference.at(i);
        difference += d * d;
        level += double(reference.at(i)) * reference.at(i);
    }
    if (difference == 0)
        return -INFINITY;
    return level > 0 ? 10 * std::log10(difference / level) : INFINITY;
}

double zeroCrossingHz(const QList<float>& mono, int rate, qsizetype from, qsizetype to)
{
    if (to < 0 || to > mono.size())
        to = mono.size();
    // Rising crossings only, timed between the first and the last for a whole number of
    // periods.
    qsizetype first = -1;
    qsizetype last = -1;
    int count = 0;
    // Starts one later because each step looks back at the sample before.
    for (qsizetype i = from + 1; i < to; ++i) {
        if (mono.at(i - 1) < 0 && mono.at(i) >= 0) {
            if (first < 0)
                first = i;
            last = i;
            ++count;
        }
    }
    // Three rises at 100, 200 and 300 span two periods: 2 * 44100 / 200 = 441 Hz. Fewer than two
    // rises span no period and give 0.
    return count > 1 ? double(count - 1) * rate / double(last - first) : 0.0;
}

double cents(double hz, double reference)
{
    // An octave up is 1200 cents; a lower pitch gives a negative value. Both frequencies must be
    // above 0, so a 0 from zeroCrossingHz() needs a check first.
    return 1200.0 * std::log2(hz / reference);
}

} // namespace soundfiles
