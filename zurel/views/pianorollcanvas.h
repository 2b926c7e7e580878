#pragma once

#include "zurel/model/noteevent.h"
#include "zurel/views/gridsubdivisionlevel.h"

#include <QList>
#include <QMap>
#include <QPointer>
#include <QWidget>

class PianoKeyboardWidget;
class PianoRollGridView;
class PlaybackEngine;
class Project;
class NoteItem;
class QGraphicsLineItem;
class QGraphicsRectItem;
class QGraphicsScene;
class QGraphicsSimpleTextItem;
class QLabel;
class QVariantAnimation;
class TimelineRuler;
struct MelodyBlock;

// The note editor: the notes of one melody block of one track (the active block) on a
// pitch-by-time grid, the other selected tracks as ghost notes, the key and chords in the
// grid's background, a playable keyboard on the left, the shared ruler on top. Edits the
// bound Project in place and rebuilds from Project::changed. GUI thread only.
class PianoRollCanvas : public QWidget
{
    Q_OBJECT

public:
    explicit PianoRollCanvas(QWidget* parent = nullptr);
    ~PianoRollCanvas() override;

    // Binding and selection from the shell; each ends a gesture in progress.
    void setContext(Project* project, PlaybackEngine* engine);
    void setVisibleTracks(const QList<int>& tracks, int activeTrack);
    void setActiveBlock(int track, int block);
    void setActiveTrack(int track);

    // The block being edited, or null. Adds a block (without a signal) to a melody track
    // that has none.
    MelodyBlock* activeBlock() const;
    bool hasEditableBlock() const;
    // True without notes or when a note lies in the visible rows.
    bool melodyVisible() const;
    void showWholeMelody();

    void setSubdivisionLevel(GridSubdivisionLevel level);
    // The grid step in beats; 0.5 without a song.
    double snapBeats() const;

    void zoomHorizontal(double factor);
    void zoomVertical(double factor);
    void applyVerticalFit();
    void scrollToTopPitch(int pitch, bool animated);
    void scrollNotes(int rows);
    // The wheel rule on wheelRemainder; the keyboard and the grid's plain wheel use it.
    void wheelNotes(int angleDelta);
    void syncRulerAndKeyboard();
    void updatePlayhead(double beat);
    void rebuildScene();
    void updateCaption();

    double pitchToSceneY(int pitch) const;
    int sceneYToPitch(double y) const;

    // Editing; every command that changes the block ends in commitEdit.
    void addNoteAt(double beat, int pitch, double duration);
    void copySelection();
    void pasteAtPlayhead();
    void duplicateSelection();
    void deleteSelectedNotes();
    void commitEdit();
    void liveNoteOn(int pitch);
    void liveNoteOff(int pitch);
    int keyLetterToPitch(int key, bool sharp) const;

    // The instrument of the active track, empty without one.
    QString activeInstrumentId() const;

    // State. Written only by the operations above; read by the grid view, the keyboard
    // and tests.
    Project* project = nullptr;
    QPointer<PlaybackEngine> engine;
    int activeTrack = -1;
    int activeBlockIndex = 0;
    QList<int> visibleTracks;
    GridSubdivisionLevel subdivision = GridSubdivisionLevel::Half;
    double hZoom = 1.0;
    double vZoom = 1.0;
    int visibleRows = 13; // 8 to 73
    int topPitch = 72;
    int wheelRemainder = 0;
    int octave = 4;                    // 1 to 7
    QMap<int, int> heldKeys;           // Qt key code -> pitch it sounds
    QMap<int, double> recordingStarts; // pitch -> snapped absolute start beat
    QList<NoteEvent> clipboard;        // starts relative to the earliest copied note

    QGraphicsScene* scene = nullptr;
    PianoRollGridView* view = nullptr;
    PianoKeyboardWidget* keyboard = nullptr;
    TimelineRuler* ruler = nullptr;
    QLabel* caption = nullptr;
    QVariantAnimation* scrollAnimation = nullptr;
    QGraphicsLineItem* playheadLine = nullptr; // owned by the scene; null without a song

signals:
    // The notes of the active block were changed by the user.
    void edited();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    // A key held while focus leaves never gets its release here.
    void focusOutEvent(QFocusEvent* event) override;

private:
    void buildLayout();
    void onProjectChanged();
    void repaintGrid();
    void onSeekRequested(double beat);
    void releaseHeldKeys();
    QList<int> selectedNoteIndexes(const MelodyBlock& block) const;
    void removeSceneItems();
    void updateGhostItems();
    void updateNoteItems(const MelodyBlock* block);

    // The scene's items, kept from one build to the next and updated in place: a drag
    // rebuilds at every mouse move, and making thousands of items anew each time is what
    // a rebuild would otherwise cost.
    QList<QGraphicsRectItem*> ghostItems;
    QList<NoteItem*> noteItems;
    QGraphicsSimpleTextItem* hintItem = nullptr;
};
