/*
 * Lets libsndfile encode 16-bit WAV data into a QIODevice through a table of callbacks. The
 * constructor opens the encoder, write() feeds it blocks and close() finishes the header and gives
 * the final verdict. A failure in a callback is noted in the DeviceSink, which write() and close()
 * consult besides libsndfile's own results; once ok is false it stays false. The device must
 * outlive the writer, since closing still writes to it.
 */
#include "wavwriter.h"

#include <QIODevice>

#include <sndfile.h>

#include <cerrno>
#include <cstdio>

namespace {

// libsndfile writes through these callbacks into the device and seeks back to fill in the
// header on close. A short or failed write is remembered with its errno: libsndfile does
// not always pass the failure on, and later calls may change errno.
struct DeviceSink
{
    QIODevice* device = nullptr;
    bool failed = false;
    int writeCode = 0;

    // Keeps the first code only: a full disk followed by a failed seek still reports the full
    // disk.
    void fail(int code)
    {
        if (!failed)
            writeCode = code;
        failed = true;
    }
};

sf_count_t sinkLength(void* user)
{
    return static_cast<DeviceSink*>(user)->device->size();
}

sf_count_t sinkSeek(sf_count_t offset, int whence, void* user)
{
    auto* sink = static_cast<DeviceSink*>(user);
    // With SEEK_SET the offset is already the target; SEEK_END with -4 on 44 bytes gives 40.
    qint64 target = offset;
    if (whence == SEEK_CUR)
        target += sink->device->pos();
    else if (whence == SEEK_END)
        target += sink->device->size();
    // Cleared so that a failure that sets no errno is recorded as 0, not as some older error.
    errno = 0;
    if (target < 0 || !sink->device->seek(target)) {
        sink->fail(errno);
        return -1;
    }
    return target;
}

sf_count_t sinkRead(void* data, sf_count_t count, void* user)
{
    const qint64 got = static_cast<DeviceSink*>(user)->device->read(static_cast<char*>(data),
                                                                   count);
    return got < 0 ? 0 : got;
}

sf_count_t sinkWrite(const void* data, sf_count_t count, void* user)
{
    auto* sink = static_cast<DeviceSink*>(user);
    errno = 0;
    const qint64 written = sink->device->write(static_cast<const char*>(data), count);
    if (written != count)
        sink->fail(errno);
    return written < 0 ? 0 : written;
}

sf_count_t sinkTell(void* user)
{
    return static_cast<DeviceSink*>(user)->device->pos();
}

} // namespace

struct WavWriter::Sink
{
    // libsndfile holds this member's address until sf_close, so it must not move; the
    // heap-allocated Sink sees to that.
    DeviceSink device;
    SF_VIRTUAL_IO io{sinkLength, sinkSeek, sinkRead, sinkWrite, sinkTell};
    SNDFILE* file = nullptr;
    int channels = 0;
    bool ok = false;
};

WavWriter::WavWriter(QIODevice& device, int sampleRate, int channels, Samples samples)
    : m_sink(std::make_unique<Sink>())
{
    m_sink->device.device = &device;
    m_sink->channels = channels;
    if (sampleRate < 1 || channels < 1)
        return;
    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = channels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    m_sink->file = sf_open_virtual(&m_sink->io, SFM_WRITE, &info, &m_sink->device);
    if (!m_sink->file)
        return;
    if (samples == Samples::Unclamped)
        sf_command(m_sink->file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    m_sink->ok = true;
}

WavWriter::~WavWriter()
{
    if (m_sink->file)
        sf_close(m_sink->file);
}

bool WavWriter::isOpen() const
{
    return m_sink->file != nullptr;
}

bool WavWriter::write(const float* interleaved, qint64 frames)
{
    // An empty block writes nothing and just reports the state so far.
    if (!m_sink->ok || frames <= 0)
        return m_sink->ok;
    const sf_count_t written = sf_writef_float(m_sink->file, interleaved, frames);
    m_sink->ok = written == frames && sf_error(m_sink->file) == SF_ERR_NO_ERROR
                 && !m_sink->device.failed;
    return m_sink->ok;
}

bool WavWriter::close()
{
    if (!m_sink->file)
        return false;
    errno = 0;
    const bool closed = sf_close(m_sink->file) == 0;
    // Keeps the destructor from closing the handle twice, and makes a second close() return false.
    m_sink->file = nullptr;
    m_sink->ok = m_sink->ok && closed && !m_sink->device.failed;
    if (m_sink->device.failed)
        errno = m_sink->device.writeCode;
    return m_sink->ok;
}
