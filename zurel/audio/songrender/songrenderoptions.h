#pragma once

// What the users of a song render differ in: live playback, the audio export and the MIDI
// export each ask for their own channels, solo rule and extras.
struct SongRenderOptions
{
    enum class Channels {
        // A synthesiser: note tracks 0 to 12 on the channel of their index with their
        // instrument and volume, the chords on channel 15 with program 0 and their volume,
        // the metronome on 14. Later note tracks are not rendered at all.
        Player,
        // A General MIDI file: every note track, percussion on channel 9, melodic tracks on
        // 0 to 8, then 10 to 15, and all later ones on 15; the chords on the next melodic
        // channel. A program change for each instrument found that is not percussion, and
        // for the chords (program 0) when the song has chords; no volumes.
        MidiFile,
    };

    enum class SoloRule {
        // Live: a muted track is silent; a soloed note track silences the unsoloed ones.
        // Voice tracks do not count.
        NoteTracks,
        // Audio export: a soloed note or voice track silences every unsoloed note track.
        NoteAndVoiceTracks,
        // MIDI export: every track, whatever its mute and solo; the chords too.
        EveryTrack,
    };
    // Under the first two rules the chords are heard unless the chord track is muted: solo
    // never silences them.

    Channels channels = Channels::Player;
    SoloRule solo = SoloRule::NoteTracks;
    // Clicks from beat 0 to the song's end, at least 4 bars and at least this beat.
    bool metronome = false;
    double metronomeUntilBeat = 0;
    // Live playback, where the user previews while editing: the chord channel is set up
    // even while the chords are muted, and the metronome channel whether it clicks or not.
    bool preview = false;
};
