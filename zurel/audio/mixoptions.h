#pragma once

// How the audio export renders a song's notes. Neither choice changes the file's length.
struct MixOptions
{
    // Worker threads rendering the synthesisers; 0 for one per core. One thread renders on
    // one synthesiser (several would only add their effects' cost); any more give the same
    // samples whatever their number.
    int threads = 0;
    // Every channel on one synthesiser, as a song with one busy channel is rendered anyway.
    // Chorus and reverb are each synthesiser's own, so the sum of several is close to this
    // render, not equal to it.
    bool oneSynth = false;
};
