#pragma once

#include <QList>

// Voice-like audio with known pitch, shared by the voice tuning tests and benchmark: a
// line of sixteen notes of half a second, each sung 20 to 40 cents sharp of a C major note,
// with five harmonics, a 5.5 Hz vibrato of 30 cents and some breath noise, at 44100 Hz.
// The line repeats every 8 seconds; the noise does not.
namespace sungline {

constexpr int kRate = 44100;

// The first `samples` samples; the same samples whatever the length asked for.
QList<float> voice(qsizetype samples);
// The sung pitch at sample `at` as a fractional MIDI note, vibrato included.
double sungNote(qsizetype at);
// The scale note the sung note at `at` belongs to.
int targetNote(qsizetype at);
// Whether the samples [from, to) lie within one note of the line.
bool isOneNote(qsizetype from, qsizetype to);
// The sung pitch averaged over [from, to), in Hz.
double meanSungHz(qsizetype from, qsizetype to);
// The detector's pitch of every frame of the first minute as it was kept in
// data/sungline_pitches.txt; empty when the file cannot be read.
QList<float> keptPitches();

} // namespace sungline
