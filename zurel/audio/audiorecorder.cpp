/*
 * Gathers microphone bytes in m_captured and, at the stop, cuts them to the take and writes them
 * as mono. startRecording opens the source and starts the clock, collect appends each delivery and
 * gives the timeline its time and the running frame total, and stopRecording asks the timeline at
 * which frame the take begins. Clock, timeline and buffer are reset together at each start,
 * because all times here are measured on that one clock. The bytes keep the capture format,
 * channels interleaved, until writeTake folds them.
 */
#include "audiorecorder.h"

#include "audiodecoder.h"
#include "audioformat.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSource>
#include <QMediaDevices>
#include <QtEndian>

namespace {

constexpr int kRequestedRate = audioformat::kSampleRate;
constexpr float kSampleScale = 3.0517578125e-05f; // 1 / 32768
// Short capture periods: samples reach the take a few tens of milliseconds after they were
// sung, and little is still on its way when the take stops.
constexpr qint64 kPeriodUsecs = 20000;

} // namespace

AudioRecorder::AudioRecorder(QObject* parent)
    : QObject(parent)
{
}

AudioRecorder::~AudioRecorder() = default;

double AudioRecorder::capturedSeconds() const
{
    // The format lives in the source, so this is 0 once the source is released, even while
    // m_captured still holds bytes.
    if (!m_source)
        return 0.0;
    const QAudioFormat format = m_source->format();
    // Two bytes a sample: mono at 44100 Hz makes 88200 bytes a second, so 176400 bytes are 2
    // seconds.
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
    // The preferred format keeps its own rate and channel count; only the sample type is forced,
    // since all byte arithmetic here assumes 16-bit samples.
    if (format.sampleFormat() != QAudioFormat::Int16) {
        format.setSampleFormat(QAudioFormat::Int16);
        if (!device.isFormatSupported(format)) {
            emit recordingFailed(tr("El micrófono no soporta PCM de 16 bits."));
            return false;
        }
    }

    m_source = new QAudioSource(device, format, this);
    m_source->setBufferSize(format.bytesForDuration(kPeriodUsecs));
    m_captured.clear();
    m_bytesPerFrame = 2 * format.channelCount();
    m_timeline = CaptureTimeline(format.sampleRate());
    // Started before the source, so that the first arrival can already be timed.
    m_clock.start();
    m_takeStartSeconds = 0;
    m_device = m_source->start();
    if (!m_device) {
        // Released before the signal goes out, so a slot that reacts to it finds the recorder
        // idle.
        releaseSource();
        emit recordingFailed(tr("No pude abrir el micrófono."));
        return false;
    }
    connect(m_device, &QIODevice::readyRead, this, &AudioRecorder::collect);
    m_recording = true;
    return true;
}

void AudioRecorder::markTakeStart()
{
    // Only the moment is noted; the earlier bytes stay in m_captured until stopRecording cuts
    // them, which keeps the timeline's frame numbers matching the buffer.
    if (m_recording)
        m_takeStartSeconds = elapsedSeconds();
}

double AudioRecorder::stopRecording(const QString& path, double* leadSeconds)
{
    if (leadSeconds)
        *leadSeconds = 0;
    if (!m_recording || !m_source)
        return 0.0;
    // What the source holds since the last readyRead belongs to the take too.
    collect();
    const double stopSeconds = elapsedSeconds();
    // Copied now because releaseSource deletes the source.
    const QAudioFormat format = m_source->format();
    releaseSource();
    m_recording = false;
    // Nothing arrives before it is captured, so the last frame is never after the stop;
    // what the source handed over from before the take's start is cut.
    const qint64 first = m_timeline.firstFrameFrom(m_takeStartSeconds);
    // Cutting at a whole frame keeps the channels in step: frame 100 of a stereo capture starts at
    // byte 400. If no frame is late enough, the cut leaves nothing and no file is written.
    const double seconds = writeTake(path, m_captured.mid(first * m_bytesPerFrame),
                                     format.sampleRate(), format.channelCount());
    // With the stop at 5.0 s and the first kept frame captured at 1.2 s, the lead is 3.8 s.
    if (seconds > 0 && leadSeconds)
        *leadSeconds = stopSeconds - m_timeline.captureSeconds(first);
    return seconds;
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
    if (!m_device)
        return;
    const QByteArray bytes = m_device->readAll();
    if (bytes.isEmpty())
        return;
    m_captured.append(bytes);
    // The timeline wants the total so far, not the size of this delivery; the division leaves out
    // a frame that has only partly arrived.
    m_timeline.addArrival(elapsedSeconds(), m_captured.size() / m_bytesPerFrame);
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
    // Both divisions round down, so an incomplete last frame is dropped: 11 bytes of stereo give 5
    // samples and 2 frames.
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
