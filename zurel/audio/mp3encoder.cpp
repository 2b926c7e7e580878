#include "mp3encoder.h"

#include "audioformat.h"
#include "common/failurereason.h"

#include <QIODevice>

#include <lame/lame.h>

#include <algorithm>
#include <cerrno>

namespace {

constexpr int kRate = audioformat::kSampleRate;
constexpr int kChannels = audioformat::kChannels;
constexpr int kQuality = 5;
constexpr int kChunkFrames = 8192;
// LAME's own bound for one call is 1.25 bytes a frame plus 7200; its flush needs 7200.
constexpr int kOutBytes = kChunkFrames * 5 / 4 + 8224;

// A negative result of LAME's encoding calls (lame.h: -1 output buffer too small, -2 out of
// memory, -3 parameters not initialised, -4 psychoacoustic model failure).
QString lameReason(int code)
{
    switch (code) {
    case -1:
        return Mp3Encoder::tr("el espacio para el MP3 no alcanzó");
    case -2:
        return Mp3Encoder::tr("no hay memoria suficiente");
    case -3:
        return Mp3Encoder::tr("el codificador no estaba preparado");
    default:
        return Mp3Encoder::tr("el codificador falló (error %1 de LAME)").arg(code);
    }
}

bool fail(QString* error, const QString& reason)
{
    if (error)
        *error = reason;
    return false;
}

bool writeFailed(QIODevice& device, QString* error)
{
    const int code = errno;
    return fail(error, Mp3Encoder::tr("No pude escribir el MP3: %1.")
                           .arg(orvane::FailureReason::of(orvane::FailureReason::Access::Write,
                                                          device.errorString(), code)));
}

bool writeAll(QIODevice& device, const unsigned char* bytes, int count, QString* error)
{
    return Mp3Encoder::write(device, reinterpret_cast<const char*>(bytes), count, error);
}

bool encodeFailed(int code, QString* error)
{
    return fail(error, Mp3Encoder::tr("No pude codificar el MP3: %1.").arg(lameReason(code)));
}

} // namespace

struct Mp3Encoder::Lame
{
    lame_global_flags* flags = nullptr;
    unsigned char out[kOutBytes];
};

Mp3Encoder::Mp3Encoder(Stream stream)
    : m_lame(new Lame)
    , m_stream(stream)
{
    m_lame->flags = lame_init();
    if (!m_lame->flags)
        return;
    lame_set_in_samplerate(m_lame->flags, kRate);
    lame_set_num_channels(m_lame->flags, kChannels);
    lame_set_brate(m_lame->flags, Mp3Encoder::kKbps);
    lame_set_quality(m_lame->flags, kQuality);
    if (stream != Stream::Whole)
        lame_set_disable_reservoir(m_lame->flags, 1);
    if (stream == Stream::Piece)
        lame_set_bWriteVbrTag(m_lame->flags, 0);
    m_ready = lame_init_params(m_lame->flags) >= 0;
}

Mp3Encoder::~Mp3Encoder()
{
    if (m_lame->flags)
        lame_close(m_lame->flags);
    delete m_lame;
}

short Mp3Encoder::toPcm16(float sample)
{
    if (sample > 1.0f)
        return 32767;
    if (!(sample >= -1.0f))
        sample = -1.0f;
    return short(sample * 32767.0f);
}

bool Mp3Encoder::encode(const short* stereo, qint64 frames, QIODevice& device, QString* error)
{
    if (!m_ready)
        return fail(error, tr("No pude inicializar LAME."));
    for (qint64 pos = 0; pos < frames; pos += kChunkFrames) {
        const int n = int(std::min<qint64>(frames - pos, kChunkFrames));
        // LAME takes the samples as non-const; it does not write them.
        const int bytes = lame_encode_buffer_interleaved(
            m_lame->flags, const_cast<short*>(stereo + pos * kChannels), n, m_lame->out,
            kOutBytes);
        if (bytes < 0)
            return encodeFailed(bytes, error);
        if (!writeAll(device, m_lame->out, bytes, error))
            return false;
    }
    return true;
}

bool Mp3Encoder::finish(QIODevice& device, QString* error)
{
    if (!m_ready)
        return fail(error, tr("No pude inicializar LAME."));
    const int tail = lame_encode_flush(m_lame->flags, m_lame->out, kOutBytes);
    if (tail < 0)
        return encodeFailed(tail, error);
    if (!writeAll(device, m_lame->out, tail, error))
        return false;
    if (m_stream == Stream::Piece)
        return true;

    // LAME reserved the first frame for its info tag (length and encoder delay, which
    // decoders need to give back exactly the samples encoded); fill it in now.
    const size_t tagBytes = lame_get_lametag_frame(m_lame->flags, m_lame->out, kOutBytes);
    if (tagBytes > 0 && tagBytes <= kOutBytes) {
        return writeTag(device, reinterpret_cast<const char*>(m_lame->out), qint64(tagBytes),
                        error);
    }
    return true;
}

bool Mp3Encoder::write(QIODevice& device, const char* bytes, qint64 count, QString* error)
{
    // errno is cleared first so that what it holds afterwards is this write's.
    errno = 0;
    return device.write(bytes, count) == count || writeFailed(device, error);
}

bool Mp3Encoder::writeTag(QIODevice& device, const char* bytes, qint64 count, QString* error)
{
    errno = 0;
    return device.seek(0) ? write(device, bytes, count, error) : writeFailed(device, error);
}
