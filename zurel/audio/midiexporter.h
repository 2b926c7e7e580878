#pragma once

#include <QCoreApplication>
#include <QString>

class InstrumentLibrary;
class LoopLibrary;
class Project;

// Writes a song as a Standard MIDI File, format 1, 480 ticks per quarter note: a conductor
// track, one track per note track (whatever its mute and solo) and, when the song has
// chords, the track "Acordes". The notes come from the song render, as live playback's do.
class MidiExporter
{
    Q_DECLARE_TR_FUNCTIONS(MidiExporter)

public:
    MidiExporter() = delete;

    // `loops` and `instruments` may be null. On failure the file is left as it was (or
    // absent) and `error` gets a Spanish reason.
    static bool exportProject(const Project& project, const LoopLibrary* loops,
                              const InstrumentLibrary* instruments, const QString& path,
                              QString* error = nullptr);
};
