#include "audiorecorder.h"

#include "audiodecoder.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSource>
#include <QMediaDevices>
#include <QtEndian>

namespace {

constexpr int kRequestedRate = 44100;
constexpr float kSampleScale = 3.0517578125e-05f; // 1 / 32768

} // namespace

AudioRecorder::AudioRecorder(QObject* parent)
    : QObject(parent)
{
}

AudioRecorder::~AudioRecorder() = default;

double AudioRecorder::capturedSeconds() const
{
    if (!m_source)
        return 0.0;
    const QAudioFormat format = m_source->format();
    const qint64 bytesPerSecond = qint64(format.sampleRate()) * format.channelCount() * 2;
    return bytesPerSecond > 0 ? double(m_captured.size()) / double(bytesPerSecond) : 0.0;
}

bool AudioRecorder::startRecording()
{
    if (m_recording)
        return false;

    QAudioFormat requested;
    requested.setSampleFormat(QAudioFormat::Int16);
    requested.setChannelCount(1);
    requested.setSampleRate(kRequestedRate);

    const QAudioDevice device = QMediaDevices::defaultAudioInput();
    if (device.isNull()) {
        emit recordingFailed(tr("No hay micrófono disponible."));
        return false;
    }
    QAudioFormat format = device.isFormatSupported(requested) ? requested
                                                              : device.preferredFormat();
    if (format.sampleFormat() != QAudioFormat::Int16) {
        format.setSampleFormat(QAudioFormat::Int16);
        if (!device.isFormatSupported(format)) {
            emit recordingFailed(tr("El micrófono no soporta PCM de 16 bits."));
            return false;
        }
    }

    m_source = new QAudioSource(device, format, this);
    m_captured.clear();
    m_device = m_source->start();
    if (!m_device) {
        releaseSource();
        emit recordingFailed(tr("No pude abrir el micrófono."));
        return false;
    }
    connect(m_device, &QIODevice::readyRead, this, &AudioRecorder::collect);
    m_recording = true;
    return true;
}

double AudioRecorder::stopRecording(const QString& path)
{
    if (!m_recording || !m_source)
        return 0.0;
    // What the source holds since the last readyRead belongs to the take too.
    collect();
    const QAudioFormat format = m_source->format();
    releaseSource();
    m_recording = false;
    return writeTake(path, m_captured, format.sampleRate(), format.channelCount());
}

void AudioRecorder::cancelRecording()
{
    if (!m_recording)
        return;
    releaseSource();
    m_captured.clear();
    m_recording = false;
}

void AudioRecorder::collect()
{
    if (m_device)
        m_captured.append(m_device->readAll());
}

void AudioRecorder::releaseSource()
{
    // Stopping the source deletes its capture device: let go of it first.
    if (m_device)
        disconnect(m_device, nullptr, this, nullptr);
    m_device = nullptr;
    if (m_source)
        m_source->stop();
    delete m_source;
    m_source = nullptr;
}

QList<float> AudioRecorder::monoFromBytes(const QByteArray& bytes, int channels)
{
    if (channels < 1)
        return {};
    const qsizetype samples = bytes.size() / 2;
    const qsizetype frames = samples / channels;
    const uchar* in = reinterpret_cast<const uchar*>(bytes.constData());
    QList<float> mono(frames);
    for (qsizetype f = 0; f < frames; ++f) {
        float sum = 0;
        for (int c = 0; c < channels; ++c)
            sum += float(qFromLittleEndian<qint16>(in + 2 * (f * channels + c))) * kSampleScale;
        mono[f] = sum / float(channels);
    }
    return mono;
}

double AudioRecorder::writeTake(const QString& path, const QByteArray& bytes, int sampleRate,
                                int channels)
{
    if (sampleRate < 1 || channels < 1)
        return 0.0;
    const QList<float> mono = monoFromBytes(bytes, channels);
    if (mono.isEmpty())
        return 0.0;
    if (!AudioDecoder::writeWav(path, mono, sampleRate, 1))
        return 0.0;
    return double(mono.size()) / sampleRate;
}
