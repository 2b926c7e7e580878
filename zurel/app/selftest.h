#pragma once

#include <QString>

#include <cstdio>
#include <memory>

class LoopLibrary;
class Project;
struct Rhythm;

// The console self-test of an installation: loads the loop content of `resourcesDir`
// (the executable's folder + "/resources"), composes a song on the Carnavalito, checks that
// its accompaniment follows the chords and survives muting them, exports it as MIDI, WAV
// and MP3 into `outputDir` (created when missing) and checks its JSON round trip. Prints
// one line per step and returns the exit code: 0 when everything passed, 1 at the first
// failure. This form attaches to the console that started the program first.
int runSelfTest(const QString& resourcesDir, const QString& outputDir);
// The same, printing to `out`.
int runSelfTest(const QString& resourcesDir, const QString& outputDir, std::FILE* out);

// The output folder when none is given: the temporary folder + "/zurel_selftest-" and the
// user's id, so users of one machine never share it.
QString defaultSelfTestFolder();
// Creates that folder for the user alone, or accepts it when it already is the user's own
// folder; false, with the reason in Spanish, for a link, a file or another user's folder.
bool prepareDefaultSelfTestFolder(const QString& folder, QString* error);

// The test song: A minor over the rhythm's meter and tempo, an eight-note flute melody,
// one track per layer of the rhythm playing its Normal variation 1 for 8 beats, and the
// chords I, IV, V, I in bars 1 to 4.
std::unique_ptr<Project> makeSelfTestSong(const Rhythm& rhythm, const LoopLibrary& library);
