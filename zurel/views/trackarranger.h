#pragma once

#include "zurel/model/songenums.h"
#include "zurel/model/timesignature.h"
#include "zurel/views/blockitem.h"
#include "zurel/views/laneinfo.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

class ArrangerGridView;
class ArrangerHeaderColumn;
class LoopLibrary;
class PlaybackEngine;
class Project;
class QGraphicsItem;
class QGraphicsLineItem;
class QGraphicsScene;
class TimelineRuler;
struct Track;

// The arrangement timeline: the chord lane, melody and voice lanes and the two folding
// accompaniment groups, with the bar ruler on top and the lane headers on the left. It
// edits the bound song in place and announces every user change with edited(); it
// rebuilds its whole scene on Project::changed. The scene is laid out at 32 units per
// beat; zoom only scales the view.
class TrackArranger : public QWidget
{
    Q_OBJECT

public:
    static constexpr double kPixelsPerBeat = 32.0;
    static constexpr int kHeaderWidth = 170;

    explicit TrackArranger(QWidget* parent = nullptr);
    ~TrackArranger() override;

    // Any of the three may be null. Resets the lane selection, rebuilds and scrolls to the
    // start of the song.
    void setContext(Project* project, PlaybackEngine* engine, LoopLibrary* library);
    void rebuildLanes();
    // Deletes every item (no item pointer survives it) and builds the scene again.
    void rebuildScene();

    void selectNoteTrack(int track, bool additive);
    void selectAudioTrack(int audioTrack);
    // hZoom times the factor, kept within 0.2 to 6.0.
    void zoomHorizontal(double factor);
    void updatePlayhead(double beat);
    // Hands the grid's horizontal scroll and scale to the ruler.
    void syncRuler();

    void toggleLaneMute(const LaneInfo& lane);
    void toggleGroup(const QString& groupKey);
    bool isGroupCollapsed(const QString& groupKey) const;

    // Points into `lanes`: valid until the next rebuild.
    const LaneInfo* laneAtY(double y) const;
    // -1 when the track has no lane (a folded group hides its tracks).
    int laneTopForNoteTrack(int track) const;
    int laneTopForAudioTrack(int audioTrack) const;
    // The grid step in beats: 1.5 in a compound meter, else 1.0.
    double snapBeats() const;
    // Beats per bar of the bound song; an impossible meter counts as 4/4.
    double beatsPerBar() const;
    bool isPitchedTrack(const Track& track) const;
    // The item of the current scene that stands for the block, or null.
    BlockItem* findBlockItem(const BlockKey& key) const;

    void commitEdit();
    // Removes the block the item stands for and emits edited(); the item must not be
    // touched afterwards (the rebuild that follows deletes it).
    void deleteItem(QGraphicsItem* item);
    void insertHarmonyAtPlayhead(int degree, ChordExtension extension);
    // The chord menu for the grid step at `beat`; runs modally.
    void openHarmonyMenu(double beat, const QPoint& globalPos);

    // Bound by setContext, not owned. The main window deletes the engine before the views.
    Project* project = nullptr;
    QPointer<PlaybackEngine> engine;
    LoopLibrary* library = nullptr;

    QGraphicsScene* scene = nullptr;
    ArrangerGridView* view = nullptr;
    ArrangerHeaderColumn* header = nullptr;
    TimelineRuler* ruler = nullptr;
    QGraphicsLineItem* playheadLine = nullptr; // null while the scene is cleared
    QList<LaneInfo> lanes;
    double hZoom = 1.0;

    // The lane selection; read by the shell after laneSelectionChanged().
    int activeNoteTrack = 0;          // -1 while a voice track is selected
    QList<int> selectedNoteTracks;
    int selectedAudioTrack = -1;

signals:
    void edited();
    void laneSelectionChanged();
    void openMelodyBlock(int trackIndex, int blockIndex);
    void loopDropped(const QString& rhythmId, const QString& layerId, LoopSection section,
                     int variantIndex, double startBeat);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    void addToScene(QGraphicsItem* item);
    void clearScene();
    void addChord(double beat, int degree, ChordExtension extension);
    void previewChord(int degree, ChordExtension extension);

    QList<QGraphicsItem*> builtItems; // in the order they went into the scene
    TimeSignature backgroundMeter;     // the meter the grid background was drawn for
};
