/*
 * Runs the audio test suites in one process, through a shared runner that is given
 * QCoreApplication, so no window system is needed. The environment is set up first, because it
 * must be in place before a suite opens an audio device. The runner's result becomes the exit
 * code.
 */
#include "testsupport/testmain.h"

#include <QCoreApplication>

// A suite must be declared here and also listed in main(). One that is only declared still
// compiles but quietly never runs.
int runAudioDecoderTests(int argc, char** argv);
int runAudioExportTests(int argc, char** argv);
int runAudioRecorderTests(int argc, char** argv);
int runExportedSongsTests(int argc, char** argv);
int runMidiExportTests(int argc, char** argv);
int runMidiFileTests(int argc, char** argv);
int runMp3WriterTests(int argc, char** argv);
int runNoteRenderingTests(int argc, char** argv);
int runPlaybackEngineTests(int argc, char** argv);
int runPlaybackScheduleTests(int argc, char** argv);
int runShippedContentTests(int argc, char** argv);
int runSongMixStreamTests(int argc, char** argv);
int runSongRenderTests(int argc, char** argv);
int runSoundfontPlayerTests(int argc, char** argv);
int runVoicePlaybackTests(int argc, char** argv);
int runVoiceTuningTests(int argc, char** argv);

int main(int argc, char** argv)
{
    // With no sound server on the machine, JACK must not try to start one for the live player.
    qputenv("JACK_NO_START_SERVER", "1");
    return testsupport::runTestSuites<QCoreApplication>(argc, argv, {
        runSoundfontPlayerTests,
        runNoteRenderingTests,
        runSongRenderTests,
        runPlaybackScheduleTests,
        runPlaybackEngineTests,
        runMidiFileTests,
        runMidiExportTests,
        runShippedContentTests,
        runAudioDecoderTests,
        runVoiceTuningTests,
        runAudioExportTests,
        runMp3WriterTests,
        runExportedSongsTests,
        runSongMixStreamTests,
        runAudioRecorderTests,
        runVoicePlaybackTests,
    });
}
