#pragma once

class Project;

namespace benchsongs {

constexpr int kLargeSongTracks = 13;

// 13 tracks of `notesPerTrack` sixteenths in blocks of `notesPerBlock`, one after the
// other, each with a cumbia bass loop per 8 bars; the last track is the cumbia bass's
// accompaniment track, where loops are placed; a chord per bar.
void fillLargeSong(Project& song, int notesPerTrack, int notesPerBlock);

} // namespace benchsongs
