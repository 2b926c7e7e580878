#pragma once

#include "zurel/views/gridsubdivisionlevel.h"

struct TimeSignature;

// The piano roll's scene geometry and the small rules its gestures share, kept out of the
// widgets so that tables can test them. Scene units: 64 per beat from song beat 0, rows
// of 16 from pitch 96 (row 0) down to pitch 24 (row 72).
namespace pianoroll {

constexpr double kBeatWidth = 64.0;
constexpr double kRowHeight = 16.0;
constexpr int kTopPitch = 96;
constexpr int kBottomPitch = 24;
constexpr int kRowCount = 73;
constexpr double kSceneHeight = kRowCount * kRowHeight; // 1168
constexpr int kMinVisibleRows = 8;
constexpr int kDefaultVisibleRows = 13;
constexpr int kDefaultTopPitch = 72;

// Rounded to the nearest whole number, halves away from zero.
double nearest(double value);

// The grid step in beats: the beat (1.5 in a compound meter) at level 0 and for unknown
// levels, 0.5 at level 1, 0.25 at level 2.
double snapBeats(const TimeSignature& meter, GridSubdivisionLevel level);

// Scene y of the top of a pitch's row, and the pitch of a scene y (-1 outside the rows).
double pitchToSceneY(int pitch);
int sceneYToPitch(double y);

// The top pitch kept so that the bottom visible row is never below pitch 24.
int clampTopPitch(int pitch, int visibleRows);

// The rows that show a melody from `lowest` to `highest` with a free row above and below,
// at least 13 rows, inside 24..96.
struct PitchWindow
{
    int topPitch = kDefaultTopPitch;
    int visibleRows = kDefaultVisibleRows;
};
PitchWindow melodyWindow(int lowest, int highest);

// One wheel event: whole 120-unit steps to scroll (positive shows higher pitches) and the
// rotation kept for the next event; a turn the other way drops what was kept.
struct WheelTurn
{
    int steps = 0;
    int remainder = 0;
};
WheelTurn wheelTurn(int angleDelta, int remainder);

// Bars touched by notes from absolute beat `first` to absolute beat `last`.
int barsSpanned(double first, double last, double beatsPerBar);

// Pitch classes 1, 3, 6, 8 and 10.
bool isBlackKey(int pitch);

} // namespace pianoroll
