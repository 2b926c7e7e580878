#pragma once

#include "capturetimeline.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>

class QAudioSource;
class QIODevice;

// Records the default microphone into memory as 16-bit samples and, when the take ends,
// writes it as a mono 16-bit WAV at the capture rate. GUI thread only: Qt Multimedia
// captures on its own threads and hands the bytes over through readyRead.
//
// The take holds what was captured from its start (the start of the recording, or
// markTakeStart) to the stop: each arrival of samples is timed, the capture time of every
// frame follows from them (CaptureTimeline), and what a source hands over from before the
// start is cut.
class AudioRecorder : public QObject
{
    Q_OBJECT

public:
    explicit AudioRecorder(QObject* parent = nullptr);
    ~AudioRecorder() override;

    bool isRecording() const { return m_recording; }
    // Seconds of the take gathered from the microphone so far.
    double capturedSeconds() const;

    // False when already recording (no signal) or when the microphone is missing, cannot
    // deliver 16-bit samples or does not open (recordingFailed says which).
    bool startRecording();
    // The take starts now: what was captured before is left out of it. For a caller that
    // starts the song only once the microphone is open.
    void markTakeStart();
    // Ends the take, writes it to `path` and returns its length in seconds; 0.0 when idle,
    // when nothing was captured (no file then) or when the file cannot be written.
    // `leadSeconds`, when given, is how long before this call the take's first frame was
    // captured (0 without a take): the caller places the take by it.
    double stopRecording(const QString& path, double* leadSeconds = nullptr);
    // Ends the take and drops it; nothing is written.
    void cancelRecording();

    // Captured 16-bit little-endian bytes, channels interleaved, folded to one float per
    // frame (the channels' average of sample / 32768). An odd last byte is ignored.
    static QList<float> monoFromBytes(const QByteArray& bytes, int channels);
    // Writes those bytes as a mono take; its length in seconds, 0.0 when there is nothing
    // to write (no file then) or the file cannot be written.
    static double writeTake(const QString& path, const QByteArray& bytes, int sampleRate,
                            int channels);

signals:
    void recordingFailed(const QString& message);

private:
    void collect();
    void releaseSource();
    double elapsedSeconds() const { return double(m_clock.nsecsElapsed()) / 1e9; }

    QAudioSource* m_source = nullptr;   // child of the recorder while recording
    QIODevice* m_device = nullptr;      // owned by m_source
    QByteArray m_captured;
    int m_bytesPerFrame = 2;
    QElapsedTimer m_clock;              // started with the recording
    CaptureTimeline m_timeline;         // of m_captured, on m_clock
    double m_takeStartSeconds = 0;      // on m_clock
    bool m_recording = false;
};
