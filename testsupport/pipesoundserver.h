#pragma once

#include <QProcess>
#include <QString>

namespace testsupport {

// A private PulseAudio whose speaker is a null sink and whose only microphone reads the
// FIFO `fifo()` as 16-bit mono at 44100 Hz: nobody writing, it opens like any microphone
// and never delivers a sample; PipeMicrophone feeds it. The server answers only on its own
// socket in `folder` (keep that path short: a socket path holds about 100 bytes) and is
// stopped with the object.
class PipeSoundServer
{
public:
    static constexpr int kSampleRate = 44100;

    explicit PipeSoundServer(const QString& folder);
    ~PipeSoundServer();
    PipeSoundServer(const PipeSoundServer&) = delete;
    PipeSoundServer& operator=(const PipeSoundServer&) = delete;

    bool isRunning() const;
    // For PULSE_SERVER: "unix:" followed by it.
    QString socket() const { return m_folder + QStringLiteral("/native"); }
    QString fifo() const { return m_folder + QStringLiteral("/microfono.fifo"); }

private:
    QString m_folder;
    QProcess m_server;
};

} // namespace testsupport
