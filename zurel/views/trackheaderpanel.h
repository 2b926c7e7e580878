#pragma once

#include <QWidget>

#include <functional>

class InstrumentLibrary;
class InstrumentSelector;
class Project;
class QCheckBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QToolButton;
struct AudioTrack;
struct Track;
struct VoiceTuneSettings;

// The track inspector: name, instrument, volume, mute, solo and humanizer of a note track,
// or name, volume, mute, solo and voice tuning of a voice track. It writes the song in place;
// trackEdited() marks an undoable edit, mixingChanged() one that only the engine hears.
class TrackHeaderPanel : public QWidget
{
    Q_OBJECT

public:
    TrackHeaderPanel(InstrumentLibrary* instruments, QWidget* parent = nullptr);

    // Shows no track until showTrack or showAudioTrack.
    void setProject(Project* project);
    void showTrack(int index);
    void showAudioTrack(int index);
    void refresh();
    // A name still being typed goes into the song now (as leaving the field does), so that a
    // save or a close takes it along; nothing when it is unchanged.
    void commitPendingEdits();

    Project* project = nullptr;
    int trackIndex = -1;
    int audioTrackIndex = -1;
    bool updating = false; // refresh() is writing the controls

    QFormLayout* form = nullptr;
    QLineEdit* nameEdit = nullptr;
    InstrumentSelector* instrumentSelector = nullptr;
    QSlider* volumeSlider = nullptr;
    QToolButton* muteButton = nullptr;
    QToolButton* soloButton = nullptr;
    QCheckBox* humanizeCheck = nullptr;
    QSlider* humanizeSlider = nullptr;
    QPushButton* reseedButton = nullptr;
    QCheckBox* tuneCheck = nullptr;
    QSlider* tuneSlider = nullptr;

signals:
    void trackEdited();
    void mixingChanged();

private:
    // The shown track, null when there is none or it no longer exists.
    Track* shownTrack() const;
    AudioTrack* shownAudioTrack() const;
    bool canEdit() const;

    void commitName();
    // Volume, mute and solo of the shown note or voice track.
    void editMixing(const std::function<void(float& volume, bool& muted, bool& solo)>& change);
    // Voice tuning belongs to the whole voice track: each clip gets the change.
    void editTuning(const std::function<void(VoiceTuneSettings&)>& change);
};
