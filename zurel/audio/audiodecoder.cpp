#include "audiodecoder.h"

#include "wavwriter.h"

#include "common/failurereason.h"
#include "common/savefile.h"

#include <QFile>
#include <QFileInfo>
#include <QIODevice>

#include <sndfile.h>

#include <algorithm>
#include <cerrno>

QString AudioDecoder::openFailure(const QString& path, int code)
{
    using orvane::FailureReason;
    // libsndfile words its reasons in English and calls a missing file, a folder or an
    // empty one a format it does not know, so the file system is asked first. Qt opens a
    // folder with a text of its own, the system's is used instead.
    if (QFileInfo(path).isDir())
        return FailureReason::of(FailureReason::Access::Read, qt_error_string(EISDIR));
    QFile probe(path);
    errno = 0;
    if (!probe.open(QIODevice::ReadOnly))
        return FailureReason::of(FailureReason::Access::Read, probe.errorString(), errno);
    if (probe.size() == 0)
        return tr("archivo vacío");
    if (code == SF_ERR_UNRECOGNISED_FORMAT || code == SF_ERR_UNSUPPORTED_ENCODING)
        return tr("formato no reconocido");
    // A format it knows whose header or data does not hold together.
    return tr("está dañado");
}

AudioDecoder::Result AudioDecoder::decode(const QString& path)
{
    Result result;
    SF_INFO info{};
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    if (!file) {
        result.error = openFailure(path, sf_error(nullptr));
        return result;
    }
    result.sampleRate = info.samplerate;
    result.channels = info.channels;
    if (info.channels < 1 || info.samplerate < 1) {
        sf_close(file);
        result.error = tr("está dañado");
        return result;
    }

    const qint64 channels = info.channels;
    const qint64 maxFrames = std::min(qint64(kMaxSeconds) * info.samplerate,
                                      kMaxSamples / channels);
    const auto refuse = [&] {
        sf_close(file);
        result.samples = QList<float>();
        result.error = tr("es demasiado largo");
        return result;
    };
    // A few bytes of header may claim hours of eight channels: the claim is checked before
    // anything is allocated. A count libsndfile does not know is left to the data.
    const bool counted = info.frames > 0 && info.frames < SF_COUNT_MAX;
    if (counted && info.frames > maxFrames)
        return refuse();
    // The data may hold more than its header said: it is read in blocks and counted too.
    // The last block of a file as long as it says still fits what is reserved.
    const sf_count_t chunkFrames = std::max<qint64>(1, 65536 / channels);
    if (counted)
        result.samples.reserve((info.frames + chunkFrames) * channels);
    qint64 frames = 0;
    for (;;) {
        const qsizetype used = result.samples.size();
        const qsizetype wanted = used + chunkFrames * channels;
        if (wanted > result.samples.capacity())
            result.samples.reserve(std::min<qint64>(std::max<qint64>(2 * used, wanted),
                                                    (maxFrames + chunkFrames) * channels));
        result.samples.resize(wanted);
        const sf_count_t got = sf_readf_float(file, result.samples.data() + used, chunkFrames);
        const sf_count_t kept = got > 0 ? got : 0;
        result.samples.resize(used + kept * channels);
        frames += kept;
        if (frames > maxFrames)
            return refuse();
        if (kept < chunkFrames)
            break;
    }
    const bool damaged = sf_error(file) != SF_ERR_NO_ERROR;
    sf_close(file);
    // A header that claimed more than its data holds leaves room worth giving back.
    if (result.samples.capacity() - result.samples.size() > chunkFrames * channels)
        result.samples.squeeze();
    result.ok = frames > 0;
    if (!result.ok)
        result.error = damaged ? tr("está dañado") : tr("archivo vacío");
    return result;
}

QList<float> AudioDecoder::toMono(const Result& result)
{
    if (result.channels < 2)
        return result.samples;
    const int channels = result.channels;
    const qsizetype frames = result.samples.size() / channels;
    QList<float> mono(frames);
    const float* in = result.samples.constData();
    // Averaging keeps the nominal range: a stereo frame of 0.5 and -0.1 becomes 0.2.
    for (qsizetype f = 0; f < frames; ++f) {
        float sum = 0;
        for (int c = 0; c < channels; ++c)
            sum += in[f * channels + c];
        mono[f] = sum / float(channels);
    }
    return mono;
}

bool AudioDecoder::writeWav(const QString& path, const QList<float>& samples, int sampleRate,
                            int channels, QString* error)
{
    if (sampleRate < 1 || channels < 1) {
        if (error)
            *error = tr("el formato de audio no es válido");
        return false;
    }
    return orvane::saveFileWith(
        path,
        [&](QIODevice& device) {
            WavWriter writer(device, sampleRate, channels, WavWriter::Samples::Unclamped);
            const bool written = writer.write(samples.constData(), samples.size() / channels);
            return writer.close() && written;
        },
        error);
}
