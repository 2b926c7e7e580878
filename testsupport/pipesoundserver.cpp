/*
 * Writes a start script into the given folder, runs PulseAudio on it as a child process and blocks
 * until its socket file appears. The script takes its paths from socket() and fifo(), the same
 * calls clients use. A step that fails leaves the object constructed without a server; isRunning()
 * tells the outcome.
 */
#include "pipesoundserver.h"

#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QTest>

namespace testsupport {

PipeSoundServer::PipeSoundServer(const QString& folder)
    : m_folder(folder)
{
    QFile script(folder + QStringLiteral("/server.pa"));
    if (!script.open(QIODevice::WriteOnly))
        return;
    script.write(QStringLiteral(
        "load-module module-null-sink sink_name=orvane_altavoz\n"
        "load-module module-pipe-source source_name=orvane_microfono file=%1 "
        "format=s16le rate=%2 channels=1\n"
        "load-module module-native-protocol-unix socket=%3 auth-anonymous=1\n"
        "set-default-sink orvane_altavoz\n"
        "set-default-source orvane_microfono\n")
                     .arg(fifo())
                     .arg(kSampleRate)
                     .arg(socket())
                     .toUtf8());
    // Closing flushes the buffered text, so the server started below reads the whole script.
    script.close();
    // -n: no default configuration; home, runtime and state stay inside the folder.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR", "PULSE_RUNTIME_PATH",
                             "PULSE_STATE_PATH"})
        env.insert(QString::fromLatin1(name), folder);
    env.remove(QStringLiteral("PULSE_SERVER"));
    m_server.setProcessEnvironment(env);
    // Without daemonizing, the server stays the direct child that state() and terminate() act on.
    m_server.start(QStringLiteral("pulseaudio"),
                   {QStringLiteral("-n"), QStringLiteral("-F"), script.fileName(),
                    QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"),
                    QStringLiteral("--use-pid-file=no"), QStringLiteral("--log-level=error")});
    if (!m_server.waitForStarted())
        return;
    (void)QTest::qWaitFor([this] {
        // A server that exits early ends the wait at once instead of after ten seconds.
        return QFileInfo::exists(socket()) || m_server.state() != QProcess::Running;
    }, 10000);
}

PipeSoundServer::~PipeSoundServer()
{
    if (m_server.state() == QProcess::NotRunning)
        return;
    m_server.terminate();
    if (!m_server.waitForFinished(5000))
        m_server.kill();
    // Reaps a killed process before m_server is destroyed; after a normal exit it returns at once.
    m_server.waitForFinished();
}

bool PipeSoundServer::isRunning() const
{
    return m_server.state() == QProcess::Running && QFileInfo::exists(socket());
}

} // namespace testsupport
