#pragma once

#include "testsupport/tinysoundfont.h"
#include "zurel/model/noteevent.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QVector>

class AudioRecorder;
class LoopLibrary;
class QObject;
class Project;

class SoundfontPlayer;

namespace audiofixtures {

constexpr int kRate = 44100;

// Frequencies of the tiny banks' presets at key 69.
constexpr double kPianoHz = 441.0;   // bank 0 program 0, period 100
constexpr double kBassHz = 882.0;    // bank 0 program 33, period 50
constexpr double kDrumsHz = 1102.5;  // bank 128 program 0, period 40
constexpr double kCustomHz = 1764.0; // a custom instrument bank, period 25
constexpr double kOtherCustomHz = 2205.0; // period 20

testsupport::TinyPreset preset(const QString& name, int bank, int program, int periodFrames,
                               int pan = 0);
// A General MIDI stand-in: piano (program 0), bass (program 33) and, unless `withDrums`
// is false, a drum kit on bank 128.
QList<testsupport::TinyPreset> gmPresets(bool withDrums = true);
// Writes the bank into `dir` and returns its path; fails the test on error.
QString writeBank(const QString& dir, const QString& fileName,
                  const QList<testsupport::TinyPreset>& presets);

// Renders `frames` stereo frames from the player.
QVector<float> render(SoundfontPlayer& player, int frames);
// channel 0 left, 1 right.
double rms(const QVector<float>& stereo, int channel);
double peak(const QVector<float>& stereo);
// Zero-crossing estimate of the dominant frequency of one channel, in Hz.
double frequency(const QVector<float>& stereo, int channel);

NoteEvent note(int pitch, double start, double length, int velocity = 100);

// Content packages and grooves for a LoopLibrary rooted in `root`.
QJsonObject noteJson(int pitch, double startBeat, double durationBeats, int velocity = 100);
QJsonObject layerJson(const QString& id, const QString& rhythmId, bool pitched,
                      const QString& instrumentId = QString());
QJsonObject variantJson(const QString& layerId, const QString& section, int index, int bars,
                        const QJsonArray& notes);
QJsonObject packageJson(const QString& rhythmId, int numerator, int denominator,
                        const QJsonArray& layers, const QJsonArray& variants,
                        const QJsonArray& instruments = QJsonArray());
void writePackage(const QString& root, const QString& rhythmId, const QJsonObject& package);
void writeGroove(const QString& root, const QString& rhythmId, const QJsonArray& offsets);

// The content most tests share, under `root`:
// - rhythm "prueba" (4/4): pitched layer "bajo" (instrument "gm_bajo") with Normal 1, one
//   bar: 60 at 0 (1 beat, velocity 90), 64 at 1 (1.5 beats, 80), 67 at 2 (1 beat, 70);
//   Normal 2 of 0 bars, Normal 3 of -1 bars, Intro 1 of one bar without notes; unpitched
//   layer "bombo" (instrument "gm_bateria") with Normal 1: 36 at 0 and 38 at 2, 0.5 beat.
// - rhythm "vals" (3/4): layer "vals_bajo", Normal 1, one bar: 60 at 0 for 1 beat.
// - rhythm "roto" (4/0, as a broken download could bring): layer "roto_bajo", Normal 1.
void writeStandardContent(const QString& root);
// Every layer of `rhythm` into `song`, each a track of one loop block of `beats` from the
// start.
void addRhythmTracks(Project& song, const LoopLibrary& loops, const QString& rhythm,
                     double beats);

// The sound client library must never start a server of its own for a test: only the one
// the test command started (or none) is to be seen. Call before the first audio device use.
void forbidAutospawn();

// How long the microphone opened by a recorder below `owner` has been running, on the
// microphone's own clock (its silence counts too); -1 when none is open.
qint64 microphoneUSecs(const QObject* owner);
// Lets a take record until it holds `seconds` of sound, instead of sleeping; false when it
// does not within a generous bound.
bool recordFor(const AudioRecorder& recorder, double seconds);
// Whether the default microphone opens for a recording (the test command's sound server
// gives one; elsewhere the recording checks expect the refusal instead).
bool hasMicrophone();

} // namespace audiofixtures
