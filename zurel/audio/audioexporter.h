#pragma once

#include "audioformat.h"
#include "mixoptions.h"

#include <QCoreApplication>
#include <QList>
#include <QString>

class InstrumentLibrary;
class LoopLibrary;
class Project;

// The whole song rendered offline: the song render's events for the audible note tracks
// (the first 13) and the chords through private FluidSynth synthesisers (SongMixStream),
// plus the voice tracks, written as WAV or MP3 (audioformat.h, 2 seconds after the last
// sound) block by block, never held whole. Solo counts note and voice tracks together; the
// chord track only follows its own mute. Refused when the song's blocks, clips and chords
// last longer than audioformat::kMaxMinutes; sound ringing past that is cut
// (audioformat::renderFrames). Returns when done; the synthesisers and the MP3 encoder run
// on threads of their own meanwhile.
class AudioExporter
{
    Q_DECLARE_TR_FUNCTIONS(AudioExporter)

public:
    AudioExporter() = delete;

    // The format's own names live in audioformat.h.
    static constexpr int kSampleRate = audioformat::kSampleRate;
    static double framesPerBeat(int bpm);

    // Interleaved stereo, clamped to -1..1; empty on failure with the reason in `error`.
    // `loops` may be null (melody only); a General MIDI bank that does not load leaves the
    // notes silent but the export goes on.
    static QList<float> renderFullMix(const Project& project, const QString& voiceFolder,
                                      const LoopLibrary* loops, InstrumentLibrary* instruments,
                                      const QString& soundfontPath, QString* error = nullptr,
                                      const MixOptions& options = MixOptions());
    // The audible voice tracks from beat 0, `frames` stereo frames, unclamped. Clips that
    // cannot be read are left out. Empty for 0 or fewer frames or more than
    // audioformat::kMaxFrames.
    static QList<float> renderVoiceMix(const Project& project, const QString& voiceFolder,
                                       qint64 frames);
    // 16-bit PCM WAV, each sample rounded to the nearest value. The file appears only when
    // complete; on failure any old file stays.
    static bool exportWav(const Project& project, const QString& voiceFolder,
                          const LoopLibrary* loops, InstrumentLibrary* instruments,
                          const QString& soundfontPath, const QString& path,
                          QString* error = nullptr, const MixOptions& options = MixOptions());
    // MP3 at 192 kbit/s, written the same way.
    static bool exportMp3(const Project& project, const QString& voiceFolder,
                          const LoopLibrary* loops, InstrumentLibrary* instruments,
                          const QString& soundfontPath, const QString& path,
                          QString* error = nullptr, const MixOptions& options = MixOptions());
};
