// Starts a recording in a process of its own, so a test can choose the sound server it sees
// (none at all, say) before Qt Multimedia looks for one. Prints "started" or "refused" and
// the message of recordingFailed, one per line.
#include "zurel/audio/audiorecorder.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    AudioRecorder recorder;
    QString message;
    QObject::connect(&recorder, &AudioRecorder::recordingFailed,
                     [&message](const QString& text) { message = text; });
    const bool started = recorder.startRecording();
    if (started)
        recorder.cancelRecording();
    std::printf("%s\n%s\n", started ? "started" : "refused", message.toUtf8().constData());
    return 0;
}
