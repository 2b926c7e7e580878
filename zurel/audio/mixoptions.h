#pragma once

// How the audio export renders a song's notes. Neither choice changes the file's length;
// the thread count changes nothing at all.
struct MixOptions
{
    // Worker threads rendering the synthesisers; 0 for one per core.
    int threads = 0;
    // Every channel on one synthesiser, as a song with one busy channel is rendered anyway.
    // Chorus and reverb are each synthesiser's own, so the sum of several is close to this
    // render, not equal to it.
    bool oneSynth = false;
};
