#pragma once

#include "zurel/views/gridsubdivisionlevel.h"

#include <QString>
#include <QWidget>

class PlaybackEngine;
class Project;
class QComboBox;
class QLabel;
class QSpinBox;
class QToolButton;

// The ribbon of the editor page: seven groups of cards on two rows. It drives the engine
// itself for play, pause, stop, loop range and metronome and shows the playhead; every
// other control is a request signal for the main window.
class TransportControls : public QWidget
{
    Q_OBJECT

public:
    // `engine` may be null: the transport cards then do nothing.
    TransportControls(PlaybackEngine* engine, QWidget* parent = nullptr);

    // Shows the song's tempo, key, mode and chord guide without emitting any edit.
    void setProject(Project* project);
    void updateFromProject();
    // "bar.pulse", both from 1; a compound meter counts pulses of 1.5 beats.
    void updatePlayhead(double beat);
    void updateSubdivisionLabels();
    // Pauses while playing, else plays from the playhead (the play card, and Space in the
    // window).
    void togglePlayback();

    // The grid's texts, shared with the View menu.
    static QString subdivisionLabel(GridSubdivisionLevel level, bool compoundMeter);

    PlaybackEngine* engine = nullptr;
    Project* project = nullptr;
    QToolButton* playButton = nullptr;
    QToolButton* stopButton = nullptr;
    QToolButton* loopButton = nullptr;
    QToolButton* metronomeButton = nullptr;
    QToolButton* chordGuideButton = nullptr;
    QToolButton* recordButton = nullptr;
    QSpinBox* tempoSpin = nullptr;
    QSpinBox* loopStartSpin = nullptr;
    QSpinBox* loopEndSpin = nullptr;
    QComboBox* keyCombo = nullptr;
    QComboBox* modeCombo = nullptr;
    QComboBox* gridCombo = nullptr;
    QLabel* positionLabel = nullptr;
    bool updating = false; // the song's values are being shown; no edit is reported

signals:
    void saveRequested();
    void newProjectRequested();
    void openProjectRequested();
    void bpmEdited(int bpm);
    void keySignatureEdited(int rootPitchClass, int modeIndex);
    void harmonyMuteToggled(bool muted);
    void addTrackRequested();
    void removeTrackRequested();
    void recordVoiceRequested();
    void importVoiceRequested();
    void exportMp3Requested();
    void exportWavRequested();
    void exportMidiRequested();
    void zoomInRequested();
    void zoomOutRequested();
    void subdivisionChanged(GridSubdivisionLevel level);

private:
    void buildFirstRow(QWidget* rowWidget);
    void buildSecondRow(QWidget* rowWidget);
    void showProjectValues();
    void applyLoopRange();
};
