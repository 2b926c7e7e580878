#include "pipemicrophone.h"

#include "pipesoundserver.h"

#include <QByteArray>
#include <QFile>
#include <QTimer>
#include <QtEndian>

#include <algorithm>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace testsupport {

namespace {

constexpr int kFeedMsecs = 2;
// At most PIPE_BUF bytes: a write to a FIFO then goes in whole or not at all, so a full
// FIFO never takes half a sample.
constexpr qint64 kWriteBytes = 4096;

} // namespace

PipeMicrophone::PipeMicrophone(const QString& fifo, QObject* parent)
    : QObject(parent)
    , m_timer(new QTimer(this))
{
    // The server holds the FIFO open for reading, so this open does not wait for it.
    m_fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    m_timer->setInterval(kFeedMsecs);
    m_timer->setTimerType(Qt::PreciseTimer);
    connect(m_timer, &QTimer::timeout, this, &PipeMicrophone::feed);
}

PipeMicrophone::~PipeMicrophone()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void PipeMicrophone::start()
{
    m_clock.start();
    m_framesDone = 0;
    m_timer->start();
}

void PipeMicrophone::feed()
{
    const qint64 due = m_clock.nsecsElapsed() * PipeSoundServer::kSampleRate / 1000000000;
    if (due <= m_framesDone)
        return;
    QByteArray frames((due - m_framesDone) * 2, '\0');
    if (!m_clicked && m_trigger && m_trigger()) {
        qToLittleEndian<qint16>(32767, frames.data() + frames.size() - 2);
        m_clicked = true;
    }
    for (qint64 at = 0; at < frames.size(); at += kWriteBytes)
        write(frames.constData() + at, std::min(kWriteBytes, frames.size() - at));
    m_framesDone = due;
}

void PipeMicrophone::write(const char* bytes, qint64 size)
{
    if (m_fd < 0)
        return;
    for (;;) {
        const ssize_t written = ::write(m_fd, bytes, size_t(size));
        if (written >= 0 || errno != EINTR) {
            if (written < 0 && errno == EAGAIN)
                m_full = true;
            return;
        }
    }
}

} // namespace testsupport
