#pragma once

#include "scheduledevent.h"

#include <QList>
#include <QString>

#include <memory>

class InstrumentLibrary;
class SoundfontPlayer;
struct SongEvent;

// Some MIDI channels of a song on an offline synthesiser of their own, rendered block after
// block from the song's start with each note sent at its frame. One thread at a time; the
// thread may change between calls. The synthesiser is made by load, so that several groups
// make theirs at once, on their own threads.
class ChannelGroupRenderer
{
public:
    // `events` sorted as a schedule, of any channels: only the group's are kept. `frames`
    // is the song's length: later events are sent at its end.
    ChannelGroupRenderer(const QList<int>& channels, const QList<ScheduledEvent>& events,
                         qint64 frames, double framesPerBeat);
    ~ChannelGroupRenderer();

    enum class Load { Loaded, NoSynth, NoBank };
    // Makes the synthesiser, loads the General MIDI bank, then gives the group's channels
    // the sounds and volumes of the set-up events.
    Load load(const QString& soundfontPath, const InstrumentLibrary* instruments,
              const QList<SongEvent>& setup);
    // The next `frames` frames into `stereo` (2 floats a frame). False when FluidSynth fails
    // or there is no synthesiser (not loaded, or released).
    bool render(float* stereo, qint64 frames);
    // Frees the synthesiser once the group has rendered all it will.
    void release();

private:
    struct Note
    {
        qint64 frame = 0;
        bool on = false;
        int channel = 0;
        int key = 0;
        int velocity = 0;
    };

    quint32 m_channels = 0; // bit c for channel c
    QList<Note> m_notes;
    qsizetype m_next = 0;
    qint64 m_pos = 0;
    std::unique_ptr<SoundfontPlayer> m_player;
};
