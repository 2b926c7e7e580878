#pragma once

#include <QtGlobal>

#include <algorithm>

// The sound the music editor makes and the limits it keeps. Every buffer is 32-bit float
// stereo, interleaved left and right, at 44100 Hz. The synthesiser's 16 channels follow one
// plan: note tracks 0 to 12 on the channel of their index, previews on 13, the metronome
// on 14, the chord track on 15.
namespace audioformat {

constexpr int kSampleRate = 44100;
constexpr int kChannels = 2;
constexpr int kMidiChannels = 16;

// Note tracks a player sounds; later ones are silent live and in the audio export.
constexpr int kMaxNoteTracks = 13;
constexpr int kPreviewChannel = 13;
constexpr int kMetronomeChannel = 14;
constexpr int kChordChannel = 15;

// A note sounds at least this long, however short it is written.
constexpr double kShortestNoteBeats = 0.05;

// Silence after the last sound of an export: 2 seconds.
constexpr qint64 kTailFrames = 2 * qint64(kSampleRate);
// Longest song rendered or played; a wild file must not ask for more memory than a machine
// has.
constexpr int kMaxMinutes = 30;
constexpr qint64 kMaxFrames = qint64(kMaxMinutes) * 60 * kSampleRate + kTailFrames;

// 44100 * 60 over the tempo; a tempo below 1 counts as 1.
inline double framesPerBeat(int bpm)
{
    return kSampleRate * 60.0 / std::max(bpm, 1);
}

// The beat kMaxMinutes into a song at that tempo: nothing at or after it is rendered or
// played, so a block stretched by a wild file cannot make endless notes.
inline double maxSongBeats(int bpm)
{
    return double(kMaxMinutes) * std::max(bpm, 1);
}

// Whether a song whose blocks, clips and chords end at `endBeat` (Project::endBeat) is
// longer than kMaxMinutes, and so not rendered. In beats: a song of exactly kMaxMinutes is
// never refused for a rounding of frames.
inline bool isLongerThanLimit(double endBeat, int bpm)
{
    return !(endBeat <= maxSongBeats(bpm));
}

// Frames rendered for sound that ends at `soundEndBeat`: to that end plus the tail, but no
// more than kMaxFrames. A note still sounding at kMaxMinutes (one the humanizer moved a
// little late, one held past the song's blocks) rings into the tail and is cut at its end.
inline qint64 renderFrames(double soundEndBeat, int bpm)
{
    constexpr qint64 kLongestSound = kMaxFrames - kTailFrames;
    const double frames = soundEndBeat * framesPerBeat(bpm);
    const qint64 sound = frames < double(kLongestSound) ? (frames > 0 ? qint64(frames) : 0)
                                                        : kLongestSound;
    return sound + kTailFrames;
}

} // namespace audioformat
