/*
 * Builds a song from loop indexes alone, without random numbers, so the same sizes give the same
 * notes, loops and chords.
 */
#include "bench/songs/largesong.h"

#include "zurel/model/project.h"

namespace benchsongs {

void fillLargeSong(Project& song, int notesPerTrack, int notesPerBlock)
{
    song.name = QStringLiteral("Canción grande");
    for (int t = 0; t < kLargeSongTracks; ++t) {
        Track track;
        track.name = QStringLiteral("Zurel %1").arg(t + 1);
        track.instrumentId = QStringLiteral("gm_piano");
        // Needs notesPerBlock above zero to advance. A last block is filled whole: 100 notes in
        // blocks of 64 make two blocks, 128 notes.
        for (int first = 0; first < notesPerTrack; first += notesPerBlock) {
            MelodyBlock block;
            block.startBeat = first * 0.25;
            block.durationBeats = notesPerBlock * 0.25;
            for (int n = 0; n < notesPerBlock; ++n)
                block.notes.append({48 + (n * 7 + t) % 36, n * 0.25, 0.2, 60 + (n * 13) % 60});
            track.melodyBlocks.append(block);
        }
        if (t == kLargeSongTracks - 1) {
            track.isAccompaniment = true;
            track.layerId = QStringLiteral("tropical_cumbia_bajo");
        }
        // Sixteen sixteenths fill a bar of 4 beats, so 1,600 notes are 100 bars and 13 loops of 32
        // beats, the last running past the end.
        for (int bar = 0; bar < notesPerTrack / 16; bar += 8)
            track.loopBlocks.append({bar * 4.0, 32.0, QStringLiteral("tropical_cumbia"),
                                     QStringLiteral("tropical_cumbia_bajo"), LoopSection::Normal, 1});
        song.tracks.append(track);
    }
    for (int bar = 0; bar < notesPerTrack / 16; ++bar)
        song.harmonyTrack.insertEvent(bar * 4.0, 4.0, bar % 7 + 1, ChordExtension::Triad, 4.0);
}

} // namespace benchsongs
