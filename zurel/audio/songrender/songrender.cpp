/*
 * Builds a song's event list in one pass: tempo, channel set-up, the notes of the heard parts,
 * then clicks. The parts are gathered first and appended together, because a note's release
 * depends on strikes in other parts of the same channel.
 */
#include "songrender.h"

#include "audibility.h"
#include "channelsetup.h"
#include "harmonynotes.h"
#include "keyrelease.h"
#include "metronome.h"
#include "tracknotes.h"

#include "zurel/model/project.h"

#include <algorithm>

namespace {

constexpr int kMetronomeMinimumBars = 4;

} // namespace

namespace songrender {

RenderedSong render(const Project& project, const LoopLibrary* loops,
                    const InstrumentLibrary* instruments, const SongRenderOptions& options)
{
    RenderedSong song;
    SongEvent tempo;
    tempo.kind = SongEvent::Kind::Tempo;
    tempo.bpm = project.bpm;
    song.events.append(tempo);

    const ChannelSetup setup = ChannelSetup::make(project, instruments, options);
    song.events.append(setup.events);

    const Audibility audibility(project, options.solo);
    QList<PartNotes> parts;
    for (int i = 0; i < int(project.tracks.size()); ++i) {
        const Track& track = project.tracks.at(i);
        const int channel = setup.trackChannels.at(i);
        // The part number is the track's index in the project, so skipped tracks leave gaps rather
        // than renumbering later ones.
        if (channel >= 0 && audibility.isHeard(track))
            parts.append({i, channel, trackNotes(project, track, loops)});
    }
    if (audibility.areChordsHeard())
        parts.append({SongEvent::kChordPart, setup.chordChannel, harmonyNotes(project)});
    song.endBeat = appendReleasedBeforeRestrike(song.events, parts, song.endBeat);

    if (options.metronome) {
        // Needs the end beat found above, and leaves it unchanged. With 4-beat bars the clicks run
        // to at least beat 16.
        const double until = std::max({project.endBeat(), song.endBeat,
                                       kMetronomeMinimumBars * project.timeSignature.barLength()});
        appendMetronome(song.events, project, std::max(until, options.metronomeUntilBeat));
    }
    return song;
}

} // namespace songrender
