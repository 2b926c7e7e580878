#pragma once

#include "zurel/content/looplibrary.h"

#include <QList>
#include <QMetaType>
#include <QTemporaryDir>

class Project;

// Edits a user makes while a song plays, for the checks that a reschedule sounds what a
// fresh start would.
namespace liveedits {

enum class Edit {
    MelodyNote,   // notes added to track 0 at beats 4.25 and 12.25
    LoopPlaced,   // a pitched loop block added to track 1
    SongLonger,   // a melody block far past the end (the metronome reaches further)
    Tempo,        // 120 to 90 bpm
    Meter,        // 4/4 to 3/4
    Key,          // C major to A minor
    Chord,        // the chord of bar 1 changed
    Mute,         // track 1 muted
    Unmute,       // track 1 heard again
    Solo,         // track 2 soloed
    Unsolo,
    ChordsMuted,
    TrackRemoved, // track 0 removed: the later tracks move down a channel
    Undo,         // the song as it was before the row's first edit
};

// audiofixtures::writeStandardContent in a temporary folder, read.
struct StandardLoops
{
    StandardLoops();
    QTemporaryDir dir;
    LoopLibrary library;
};

// Four tracks (a humanized melody, a pitched loop fitted to the chords, a drum loop and a
// plain melody) over chords, on the content of audiofixtures::writeStandardContent.
void fillSong(Project& song);
// `original` is the song's JSON from before the row's first edit, for Undo.
void apply(Project& song, Edit edit, const Project& original);

} // namespace liveedits

Q_DECLARE_METATYPE(liveedits::Edit)
Q_DECLARE_METATYPE(QList<liveedits::Edit>)
