/*
 * Parses a Standard MIDI File held in memory into tracks of events with absolute ticks. readMidi
 * walks the chunks and gives each track a Cursor limited to that chunk, so a bad event length
 * cannot read into the next one. A Cursor records running out of bytes in a flag that stays set,
 * which lets readMidi decode a whole event and check once at its end.
 */
#include "midireader.h"

#include <QString>

namespace {

class Cursor
{
public:
    Cursor(const QByteArray& bytes, int start, int end) : m_bytes(bytes), m_pos(start), m_end(end) {}

    bool atEnd() const { return m_pos >= m_end; }
    bool failed() const { return m_failed; }
    int pos() const { return m_pos; }

    quint8 byte()
    {
        if (m_pos >= m_end) {
            m_failed = true;
            return 0;
        }
        return quint8(m_bytes[m_pos++]);
    }
    quint32 bigEndian(int count)
    {
        quint32 value = 0;
        for (int i = 0; i < count; ++i)
            value = (value << 8) | byte();
        return value;
    }
    // Each byte adds seven bits, high group first, and a clear top bit ends the number: 0x81 0x48
    // gives 1 * 128 + 72 = 200. Four bytes hold at most 28 bits, so the value also fits the int
    // that callers convert it to.
    quint32 vlq()
    {
        quint32 value = 0;
        for (int i = 0; i < 4; ++i) {
            const quint8 b = byte();
            value = (value << 7) | (b & 0x7f);
            if (!(b & 0x80))
                return value;
        }
        m_failed = true; // longer than four bytes
        return value;
    }
    QByteArray take(int count)
    {
        if (count < 0 || m_pos + count > m_end) {
            m_failed = true;
            return {};
        }
        const QByteArray out = m_bytes.mid(m_pos, count);
        m_pos += count;
        return out;
    }

private:
    // Held by reference, so the byte array must outlive the cursor.
    const QByteArray& m_bytes;
    int m_pos;
    int m_end;
    bool m_failed = false;
};

// Program change (0xc0) and channel pressure (0xd0) carry one data byte. The low four bits are the
// channel and are masked off first.
int dataBytesFor(quint8 status)
{
    switch (status & 0xf0) {
    case 0xc0:
    case 0xd0:
        return 1;
    default:
        return 2;
    }
}

} // namespace

ReadFile readMidi(const QByteArray& bytes)
{
    ReadFile file;
    // Returns a copy of the file as read so far, so tracks completed before the error stay in it.
    auto fail = [&file](const QString& why) {
        file.ok = false;
        file.error = why;
        return file;
    };
    Cursor head(bytes, 0, int(bytes.size()));
    if (head.take(4) != "MThd" || head.bigEndian(4) != 6)
        return fail(QStringLiteral("bad header"));
    file.format = int(head.bigEndian(2));
    file.declaredTracks = int(head.bigEndian(2));
    file.division = int(head.bigEndian(2));
    int pos = head.pos();
    while (pos < bytes.size()) {
        Cursor chunkHead(bytes, pos, int(bytes.size()));
        const QByteArray id = chunkHead.take(4);
        const quint32 length = chunkHead.bigEndian(4);
        // The sum is made in 64 bits because a declared length can exceed int; once it passes, the
        // narrowing below is lossless.
        if (chunkHead.failed() || chunkHead.pos() + qint64(length) > bytes.size())
            return fail(QStringLiteral("truncated chunk"));
        const int start = chunkHead.pos();
        pos = start + int(length);
        // `pos` already points past this chunk, so an unknown kind is skipped whole.
        if (id != "MTrk")
            continue;
        ReadTrack track;
        Cursor c(bytes, start, pos);
        qint64 tick = 0;
        quint8 running = 0;
        bool ended = false;
        while (!c.atEnd()) {
            if (ended)
                return fail(QStringLiteral("events after end of track"));
            // Delta times are summed, so every stored tick counts from the start of the track.
            tick += c.vlq();
            ReadEvent event;
            event.tick = tick;
            quint8 status = c.byte();
            if (status == 0xff) {
                event.status = status;
                event.metaType = c.byte();
                event.data = c.take(int(c.vlq()));
                ended = event.metaType == 0x2f;
            } else if (status == 0xf0 || status == 0xf7) {
                event.status = status;
                event.data = c.take(int(c.vlq()));
            } else {
                QByteArray data;
                if (status < 0x80) { // running status
                    if (!running)
                        return fail(QStringLiteral("data byte without status"));
                    // With running status, the byte just read is already the first data byte.
                    // After 0x90 60 100, the bytes 64 100 at the next event mean another 0x90 with
                    // key 64.
                    data.append(char(status));
                    status = running;
                }
                running = status;
                event.status = status;
                while (data.size() < dataBytesFor(status))
                    data.append(char(c.byte()));
                event.data = data;
            }
            if (c.failed())
                return fail(QStringLiteral("truncated event"));
            track.events.append(event);
        }
        if (!ended)
            return fail(QStringLiteral("track without end"));
        file.tracks.append(track);
    }
    file.ok = true;
    return file;
}
