#include "mp3encoder.h"

#include "audioformat.h"
#include "common/failurereason.h"

#include <QIODevice>

#include <lame/lame.h>

#include <algorithm>
#include <cerrno>
#include <climits>

namespace {

constexpr int kRate = audioformat::kSampleRate;
constexpr int kChannels = audioformat::kChannels;
constexpr int kKbps = 192;
constexpr int kQuality = 5;
constexpr int kChunkFrames = 8192;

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

} // namespace

struct Mp3Encoder::Lame
{
    lame_global_flags* flags = nullptr;
};

Mp3Encoder::Mp3Encoder()
    : m_lame(new Lame)
{
    m_lame->flags = lame_init();
    if (!m_lame->flags)
        return;
    lame_set_in_samplerate(m_lame->flags, kRate);
    lame_set_num_channels(m_lame->flags, kChannels);
    lame_set_brate(m_lame->flags, kKbps);
    lame_set_quality(m_lame->flags, kQuality);
    m_ready = lame_init_params(m_lame->flags) >= 0;
}

Mp3Encoder::~Mp3Encoder()
{
    if (m_lame->flags)
        lame_close(m_lame->flags);
    delete m_lame;
}

QList<short> Mp3Encoder::toPcm16(const QList<float>& samples)
{
    QList<short> pcm(samples.size());
    for (qsizetype i = 0; i < samples.size(); ++i) {
        float v = samples.at(i);
        if (v > 1.0f) {
            pcm[i] = 32767;
            continue;
        }
        if (!(v >= -1.0f))
            v = -1.0f;
        pcm[i] = short(v * 32767.0f);
    }
    return pcm;
}

bool Mp3Encoder::encode(const QList<float>& stereo, QIODevice& device, QString* error)
{
    auto fail = [error](const QString& reason) {
        if (error)
            *error = reason;
        return false;
    };
    if (!m_ready)
        return fail(tr("No pude inicializar LAME."));
    // errno is cleared first so that what it holds afterwards is this write's.
    auto writeAll = [&device](const unsigned char* bytes, int count) {
        errno = 0;
        return device.write(reinterpret_cast<const char*>(bytes), count) == count;
    };
    const auto writeFailed = [&] {
        const int code = errno;
        return fail(tr("No pude escribir el MP3: %1.")
                        .arg(orvane::FailureReason::of(orvane::FailureReason::Access::Write,
                                                       device.errorString(), code)));
    };
    const auto encodeFailed = [&](int code) {
        return fail(tr("No pude codificar el MP3: %1.").arg(lameReason(code)));
    };

    const QList<short> pcm = toPcm16(stereo);
    const qint64 frames = pcm.size() / kChannels;
    // LAME's own bound for one call is 1.25 bytes a frame plus 7200; this holds the song.
    const qint64 bufferSize = frames * 5 / 4 + 8224;
    QList<unsigned char> buffer(bufferSize);
    const int size = int(std::min<qint64>(bufferSize, INT_MAX));

    for (qint64 pos = 0; pos < frames; pos += kChunkFrames) {
        const int n = int(std::min<qint64>(frames - pos, kChunkFrames));
        // LAME takes the samples as non-const; it does not write them.
        const int bytes = lame_encode_buffer_interleaved(
            m_lame->flags, const_cast<short*>(pcm.constData() + pos * kChannels), n,
            buffer.data(), size);
        if (bytes < 0)
            return encodeFailed(bytes);
        if (!writeAll(buffer.constData(), bytes))
            return writeFailed();
    }
    const int tail = lame_encode_flush(m_lame->flags, buffer.data(), size);
    if (tail < 0)
        return encodeFailed(tail);
    if (!writeAll(buffer.constData(), tail))
        return writeFailed();

    // LAME reserved the first frame for its info tag (length and encoder delay, which
    // decoders need to give back exactly the samples encoded); fill it in now.
    const size_t tagBytes = lame_get_lametag_frame(m_lame->flags, buffer.data(), size_t(size));
    if (tagBytes > 0 && tagBytes <= size_t(size)) {
        if (!device.seek(0) || !writeAll(buffer.constData(), int(tagBytes)))
            return writeFailed();
    }
    return true;
}
