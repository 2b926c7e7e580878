/*
 * Supplies a song, its loop content and a set of edits for tests that change a song during
 * playback. fillSong() builds the tracks in a fixed order, and apply() addresses them by index, so
 * the two must change together. StandardLoops holds the content that the loop blocks refer to by
 * rhythm and layer id.
 */
#include "liveedits.h"

#include "audiofixtures.h"

#include "zurel/model/project.h"

namespace liveedits {

namespace {

LoopBlock loop(const char* layer, double start, double length)
{
    LoopBlock block;
    block.startBeat = start;
    block.durationBeats = length;
    block.rhythmId = QStringLiteral("prueba");
    block.layerId = QString::fromLatin1(layer);
    return block;
}

Track melody(const QList<NoteEvent>& notes, bool humanized)
{
    Track track;
    track.instrumentId = QStringLiteral("gm_piano");
    track.humanize.enabled = humanized;
    // A fixed seed, so that two schedules of the same song can be compared.
    track.humanize.seed = 7;
    MelodyBlock block;
    block.durationBeats = 16;
    block.notes = notes;
    track.melodyBlocks.append(block);
    return track;
}

} // namespace

StandardLoops::StandardLoops()
    : library(dir.path(), nullptr)
{
    audiofixtures::writeStandardContent(dir.path());
    library.reload();
}

void fillSong(Project& song)
{
    using audiofixtures::note;
    song.bpm = 120;
    QList<NoteEvent> line;
    for (int i = 0; i < 32; ++i)
        line.append(note(60 + (i * 5) % 12, i * 0.5, 0.4, 70 + i));
    // Steps of 5 modulo 12 visit all twelve pitches before repeating: 60, 65, 70, 63 and so on.
    // The 32 notes fill the block's 16 beats, with velocities from 70 to 101.
    song.tracks.append(melody(line, true));

    Track bass;
    bass.instrumentId = QStringLiteral("gm_bajo");
    bass.isAccompaniment = true;
    bass.layerId = QStringLiteral("bajo");
    bass.loopBlocks.append(loop("bajo", 0, 8));
    song.tracks.append(bass);

    Track drums;
    drums.instrumentId = QStringLiteral("gm_bateria");
    drums.isAccompaniment = true;
    drums.layerId = QStringLiteral("bombo");
    drums.humanize.seed = 3;
    drums.loopBlocks.append(loop("bombo", 0, 16));
    song.tracks.append(drums);

    song.tracks.append(melody({note(72, 1, 2), note(76, 5, 2), note(79, 9, 3)}, false));

    for (int bar = 0; bar < 4; ++bar)
        song.harmonyTrack.insertEvent(bar * 4.0, 4.0, 1 + (bar * 3) % 7, ChordExtension::Triad,
                                      4.0);
}

void apply(Project& song, Edit edit, const Project& original)
{
    // Edits add up when applied in a row. After TrackRemoved the indices mean other tracks: index
    // 1 is then the drums, and index 3 no longer exists.
    switch (edit) {
    case Edit::MelodyNote:
        // Appended behind later notes, so the list is no longer in time order. Beat 4.25 also
        // falls inside the note from 4 to 4.4.
        song.tracks[0].melodyBlocks[0].notes.append(audiofixtures::note(67, 4.25, 1, 100));
        song.tracks[0].melodyBlocks[0].notes.append(audiofixtures::note(69, 12.25, 1, 100));
        break;
    case Edit::LoopPlaced:
        song.tracks[1].loopBlocks.append(loop("bajo", 8, 8));
        break;
    case Edit::SongLonger: {
        MelodyBlock far;
        far.startBeat = 28;
        far.durationBeats = 4;
        far.notes.append(audiofixtures::note(64, 0, 1));
        song.tracks[3].melodyBlocks.append(far);
        break;
    }
    case Edit::Tempo: song.bpm = 90; break;
    case Edit::Meter: song.timeSignature.numerator = 3; break;
    case Edit::Key:
        song.keySignature.rootPitchClass = 9;
        song.keySignature.mode = KeyMode::Minor;
        break;
    case Edit::Chord: song.harmonyTrack.insertEvent(4, 4, 5, ChordExtension::Seventh, 4); break;
    case Edit::Mute: song.tracks[1].muted = true; break;
    case Edit::Unmute: song.tracks[1].muted = false; break;
    case Edit::Solo: song.tracks[2].solo = true; break;
    case Edit::Unsolo: song.tracks[2].solo = false; break;
    case Edit::ChordsMuted: song.harmonyTrack.muted = true; break;
    case Edit::TrackRemoved: song.tracks.removeFirst(); break;
    case Edit::Undo: song.loadJson(original.toJson()); break;
    }
}

} // namespace liveedits
