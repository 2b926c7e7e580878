#pragma once

#include <QByteArray>
#include <QList>

// A small Standard MIDI File reader for the tests, written from the format's rules and
// independent of the writer: header, chunks, VLQ delta times, channel messages (running
// status accepted), meta and system exclusive events.
struct ReadEvent
{
    qint64 tick = 0;
    quint8 status = 0;   // 0xff for meta events
    quint8 metaType = 0; // meta events only
    QByteArray data;     // message bytes after the status (meta: after the length)
};

struct ReadTrack
{
    QList<ReadEvent> events; // the end of track included
};

struct ReadFile
{
    bool ok = false;
    QString error;
    int format = -1;
    int division = 0;
    int declaredTracks = 0;
    QList<ReadTrack> tracks;
};

ReadFile readMidi(const QByteArray& bytes);
