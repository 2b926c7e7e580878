#pragma once

#include <cstdio>

class LoopLibrary;
class Project;

// The self-test's check that the song's accompaniment follows its key and chords: every
// loop track sounds; a drum layer plays only the pitches its variations hold; a pitched
// layer stays in the key and plays other pitch classes in bar 2 (chord IV) than in bar 1
// (chord I). Prints one "FALLO" line to `out` per failing track and goes on with the next.
bool checkAccompanimentFollowsChords(const Project& song, const LoopLibrary& library,
                                     std::FILE* out = stdout);
