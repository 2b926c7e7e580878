#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include <functional>

class QTimer;

namespace testsupport {

// Feeds the FIFO of a PipeSoundServer's microphone at real-time pace: 16-bit mono silence,
// caught up to the clock every couple of milliseconds on the GUI thread, so that frame n
// enters the server n / 44100 s after start() (or later, never earlier). Once armed, a
// one-frame click at full scale goes out as the newest frame at the first write where the
// trigger says so: it enters the server at the moment the trigger ran. While nobody
// records, the server does not read and the FIFO fills: what does not fit is dropped, and
// what it holds is stale audio handed to the next recording first.
class PipeMicrophone : public QObject
{
public:
    explicit PipeMicrophone(const QString& fifo, QObject* parent = nullptr);
    ~PipeMicrophone() override;

    bool isOpen() const { return m_fd >= 0; }
    void start();
    void clickWhen(std::function<bool()> trigger) { m_trigger = std::move(trigger); }
    bool hasClicked() const { return m_clicked; }
    // A write was refused because the FIFO was full.
    bool wasFull() const { return m_full; }

private:
    void feed();
    void write(const char* bytes, qint64 size);

    int m_fd = -1;
    QTimer* m_timer = nullptr;
    QElapsedTimer m_clock;
    qint64 m_framesDone = 0; // written or dropped
    std::function<bool()> m_trigger;
    bool m_clicked = false;
    bool m_full = false;
};

} // namespace testsupport
