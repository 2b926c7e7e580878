#pragma once

#include <QObject>

class AudioRecorder;
class PlaybackEngine;
class QMainWindow;
class SongSession;

// Voice takes recorded from the microphone while the song plays, and voice files imported
// as WAV copies; both go to the song's folder (the projects root while it is unsaved) and
// end in the session's edit step. Boxes open over `window`, messages go to its status bar.
class VoiceTakes : public QObject
{
    Q_OBJECT

public:
    // Neither service is owned. A failure the recorder reports ends the take with a box.
    VoiceTakes(SongSession* session, PlaybackEngine* engine, AudioRecorder* recorder,
               QMainWindow* window);
    // A take still running is dropped: the recorder outlives the window.
    ~VoiceTakes() override;

    // Starts a take (and playback, so the singer hears the song), or ends it: the clip
    // goes where the song stood when the take's first frame was captured.
    void toggleVoiceRecording();
    // The whole beat under the playhead.
    void importVoiceFile();

    // True from a take's start until it ends or fails; only this class sets it (tests
    // stand it in for a take in progress).
    bool recordingVoice = false;

private:
    SongSession* m_session = nullptr;
    PlaybackEngine* m_engine = nullptr;
    AudioRecorder* m_recorder = nullptr;
    QMainWindow* m_window = nullptr;
};
