#pragma once

#include "common/jsonread.h"

// What each kind of song number may hold. The file reader holds every number it reads to
// its field's range, so a song saves what the editor showed; the views and the engine
// then compute with values whose products and sums stay finite and fit an int.
namespace fieldrange {

using jsonread::Range;

// The tempo box and the new-project dialog offer these, and take them from here.
inline constexpr Range<int> kBpm{40, 240};
// Each part of a meter; a part below 1 makes the whole meter 4/4. A bar lasts from 1/16 to
// 256 beats.
inline constexpr Range<int> kMeterPart{1, 64};
inline constexpr Range<int> kPitchClass{0, 11};
inline constexpr Range<int> kPitch{0, 127};
inline constexpr Range<int> kVelocity{1, 127};
inline constexpr Range<int> kDegree{1, 7};
// Volumes and the humanizer's and the voice tuner's intensities.
inline constexpr Range<float> kLevel{0.0f, 1.0f};
// A clip's own gain, which no control sets: up to ten times (20 dB).
inline constexpr Range<float> kGain{0.0f, 10.0f};
// Fades, in seconds: at most the longest song played.
inline constexpr Range<float> kFadeSeconds{0.0f, 1800.0f};

// Beats: almost seven hours at the fastest tempo, either way of beat 0.
inline constexpr double kMaxBeats = 100000;
inline constexpr Range<double> kPositionBeats{-kMaxBeats, kMaxBeats};
inline constexpr Range<double> kDurationBeats{0, kMaxBeats};
// A loop block never starts before the song: its pattern would repeat all the way there.
inline constexpr Range<double> kLoopStartBeats{0, kMaxBeats};

// Bars that start within kMaxBeats of a meter whose bar lasts `barLength` beats.
Range<int> barIndexes(double barLength);

} // namespace fieldrange
