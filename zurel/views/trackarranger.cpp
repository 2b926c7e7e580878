/*
 * Shows a song as stacked lanes of chord, melody, loop and audio blocks, and turns keys, menu
 * choices and ruler clicks into edits or playback. Edits change the project and emit edited();
 * Project::changed triggers a rebuild that lays out the lanes first and then recreates the scene
 * items from them, since an item's y comes from its lane. Items are therefore short-lived and are
 * identified by keys of indices. Scene x is beats * kPixelsPerBeat, and zoom lives only in the
 * view's transform, so zooming needs no rebuild. setContext binds the song, engine and library,
 * each of which may be null.
 */
#include "zurel/views/trackarranger.h"

#include "zurel/theme/canvascolors.h"
#include "zurel/theme/thememanager.h"
#include "zurel/audio/playbackengine.h"
#include "zurel/content/looplibrary.h"
#include "zurel/model/chordvoicer.h"
#include "zurel/model/project.h"
#include "zurel/views/arrangergridview.h"
#include "zurel/views/arrangerheadercolumn.h"
#include "zurel/views/chordkeys.h"
#include "zurel/views/degreecolors.h"
#include "zurel/views/timelineruler.h"

#include <QGraphicsLineItem>
#include <QGraphicsScene>
#include <QGridLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QScrollBar>

#include <algorithm>
#include <cmath>
#include <map>

namespace {

// Limits of hZoom, which multiplies kPixelsPerBeat.
constexpr double kMinZoom = 0.2;
constexpr double kMaxZoom = 6.0;
constexpr int kChordLaneHeight = 26;
constexpr int kSectionHeight = 18;
constexpr int kGroupHeight = 22;
constexpr int kTrackLaneHeight = 42;
constexpr int kChordPreviewVelocity = 80;
constexpr int kChordPreviewOctave = 4;

// These keys are stored in project->collapsedGroups, apart from the translated labels. Changing
// one would make groups collapsed under the old key open again.
const QString kPercussionGroup = QStringLiteral("acomp/percusion");
const QString kPitchedGroup = QStringLiteral("acomp/instrumental");

// Loop section words are part of the block caption and are not translated.
QString sectionWord(LoopSection section)
{
    switch (section) {
    case LoopSection::Intro: return QStringLiteral("Introducción");
    case LoopSection::Intermedio: return QStringLiteral("Intermedio");
    case LoopSection::Final: return QStringLiteral("Final");
    case LoopSection::Normal: break;
    }
    return QStringLiteral("Normal");
}

} // namespace

// Builds the fixed widgets and their connections; the scene stays empty until setContext runs.
TrackArranger::TrackArranger(QWidget* parent)
    : QWidget(parent)
{
    scene = new QGraphicsScene(this);
    // The scene is rebuilt whole on every change and every drag step: an index would be
    // built again each time for a few lookups.
    scene->setItemIndexMethod(QGraphicsScene::NoIndex);
    view = new ArrangerGridView(this, this);
    view->setScene(scene);
    // The lane bands and grid lines change only with a rebuild, a zoom or the theme.
    view->setCacheMode(QGraphicsView::CacheBackground);
    connect(ThemeManager::instance(), &ThemeManager::themeChanged, view,
            &QGraphicsView::resetCachedContent);
    header = new ArrangerHeaderColumn(this, this);
    ruler = new TimelineRuler(this);

    auto* corner = new QWidget(this);
    // Fills the cell above the header column so that the ruler starts at the same x as the grid.
    // Its height equals the ruler's fixed height.
    corner->setFixedSize(kHeaderWidth, 34);
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(corner, 0, 0);
    layout->addWidget(ruler, 0, 1);
    layout->addWidget(header, 1, 0);
    layout->addWidget(view, 1, 1);

    // Chord letters and Delete are handled in this widget's keyPressEvent, so it must be able to
    // take the focus.
    setFocusPolicy(Qt::StrongFocus);
    view->setFocusOwner(this);

    // A horizontal scroll moves the ruler's origin; a vertical one only needs the header to
    // repaint.
    connect(view->horizontalScrollBar(), &QScrollBar::valueChanged, this,
            &TrackArranger::syncRuler);
    connect(view->verticalScrollBar(), &QScrollBar::valueChanged, header,
            qOverload<>(&QWidget::update));
    // A seek also starts playback when the engine is stopped; during playback, moving the playhead
    // is enough.
    connect(ruler, &TimelineRuler::seekRequested, this, [this](double beat) {
        if (!engine)
            return;
        engine->setPlayheadBeat(beat);
        if (!engine->isPlaying())
            engine->play(beat);
    });
}

// A late valueChanged would otherwise call syncRuler on an object whose TrackArranger part is
// already destroyed.
TrackArranger::~TrackArranger()
{
    // The view's scroll bars still move while QWidget's destructor deletes the children.
    disconnect(view->horizontalScrollBar(), nullptr, this, nullptr);
}

void TrackArranger::setContext(Project* project, PlaybackEngine* engine, LoopLibrary* library)
{
    // Ends rebuilds on behalf of the old song. It also keeps a second call with the same project
    // from running rebuildScene twice per change.
    if (this->project)
        disconnect(this->project, nullptr, this, nullptr);
    this->project = project;
    this->engine = engine;
    this->library = library;

    // An index of -1 means no track, for activeNoteTrack and selectedAudioTrack alike.
    if (project && !project->tracks.isEmpty()) {
        activeNoteTrack = 0;
        selectedNoteTracks = {0};
    } else {
        activeNoteTrack = -1;
        selectedNoteTracks.clear();
    }
    selectedAudioTrack = -1;
    ruler->setProject(project);

    if (project)
        connect(project, &Project::changed, this, &TrackArranger::rebuildScene);
    // The same engine may be bound again with another song; the unique connection keeps
    // updatePlayhead from running twice per step.
    if (engine)
        connect(engine, &PlaybackEngine::playheadChanged, this, &TrackArranger::updatePlayhead,
                Qt::UniqueConnection);

    // Sets the scene rect, and with it the scroll bars' ranges, so it has to run before the scroll
    // positions are set.
    rebuildScene();
    // A scene wider than the viewport starts centred; a new song starts at its beginning.
    view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->minimum());
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->minimum());
    emit laneSelectionChanged();
}

// Stacks the lanes without gaps, each top being the sum of the heights above it: the first note
// track starts at 26 + 18 = 44, the second at 44 + 42 = 86. A lane's index points into
// project->tracks or project->audioTracks according to its kind, and is -1 for lanes that stand
// for no track.
void TrackArranger::rebuildLanes()
{
    lanes.clear();
    if (!project)
        return;
    int y = 0;
    // The returned pointer is good only until the next append, which may move the list's storage.
    const auto append = [this, &y](LaneKind kind, int index, int height, const QString& label) {
        LaneInfo lane;
        lane.kind = kind;
        lane.index = index;
        lane.top = y;
        lane.height = height;
        lane.label = label;
        lanes.append(lane);
        y += height;
        return &lanes.last();
    };

    append(LaneKind::ChordLane, -1, kChordLaneHeight, tr("♫ Acordes"));
    append(LaneKind::SectionHeader, -1, kSectionHeight, tr("ZURELS"));
    for (int i = 0; i < project->tracks.size(); ++i) {
        if (!project->tracks[i].isAccompaniment)
            append(LaneKind::NoteTrackLane, i, kTrackLaneHeight,
                   QStringLiteral("🎹 ") + project->tracks[i].name);
    }
    for (int j = 0; j < project->audioTracks.size(); ++j)
        append(LaneKind::AudioTrackLane, j, kTrackLaneHeight,
               QStringLiteral("🎤 ") + project->audioTracks[j].name);
    append(LaneKind::SectionHeader, -1, kSectionHeight, tr("ACOMPAÑAMIENTO"));

    // Indices are collected instead of tracks, so a lane still points at its place in
    // project->tracks although grouping changes the display order.
    QList<int> percussion;
    QList<int> pitched;
    for (int i = 0; i < project->tracks.size(); ++i) {
        const Track& track = project->tracks[i];
        if (track.isAccompaniment)
            (isPitchedTrack(track) ? pitched : percussion).append(i);
    }
    const auto appendGroup = [&](const QString& key, const QString& label, const QString& glyph,
                                 const QList<int>& members) {
        // A group without tracks gets no header either.
        if (members.isEmpty())
            return;
        // The group's fields are filled in before its member lanes are appended, because an append
        // can leave groupLane dangling.
        LaneInfo* groupLane = append(LaneKind::GroupHeader, -1, kGroupHeight, label);
        groupLane->groupKey = key;
        groupLane->collapsed = project->collapsedGroups.contains(key);
        groupLane->count = int(members.size());
        // Members of a collapsed group get no lane, so laneTopForNoteTrack returns -1 for them and
        // rebuildScene leaves their blocks out.
        if (groupLane->collapsed)
            return;
        for (int i : members)
            append(LaneKind::NoteTrackLane, i, kTrackLaneHeight,
                   glyph + QLatin1Char(' ') + project->tracks[i].name);
    };
    appendGroup(kPercussionGroup, tr("Percusión"), QStringLiteral("🥁"), percussion);
    appendGroup(kPitchedGroup, tr("Instrumental"), QStringLiteral("🎸"), pitched);
}

// Deletes the items and builds them again from the project. A BlockItem pointer held across this
// call dangles; keep its key and look it up with findBlockItem.
void TrackArranger::rebuildScene()
{
    clearScene();
    // clearScene has just deleted the line. The pointer must be null because updatePlayhead tests
    // it, and without a project no new line is made.
    playheadLine = nullptr;
    view->sceneRebuilt();
    // Copied before rebuildLanes overwrites them, so that the cached background is redrawn only
    // when the lanes or the meter really differ.
    const QList<LaneInfo> previousLanes = lanes;
    const TimeSignature previousMeter = backgroundMeter;
    if (!project) {
        lanes.clear();
        view->resetCachedContent();
        header->update();
        return;
    }
    rebuildLanes();
    // The cached grid background shows the lane bands and the meter's lines; a drag step
    // changes neither.
    backgroundMeter = project->timeSignature;
    if (lanes != previousLanes || backgroundMeter != previousMeter)
        view->resetCachedContent();

    // The scene extends 8 bars past the project's bar count to leave room for new blocks: in 4/4,
    // a count of 8 gives 4 * (8 + 8) = 64 beats.
    const double barBeats = beatsPerBar();
    // Counted in double: the bar count of a song stretched by a wild file is INT_MAX.
    const double width = barBeats * (double(project->barCount(8)) + 8) * kPixelsPerBeat;
    const double height = lanes.isEmpty() ? 4 : lanes.last().top + lanes.last().height + 4;
    scene->setSceneRect(0, 0, width, height);

    const KeySignature& key = project->keySignature;
    for (const HarmonyBlock& block : project->harmonyTrack.blocks) {
        for (int k = 0; k < block.events.size(); ++k) {
            const HarmonyDegreeEvent& e = block.events[k];
            // A chord's startBeat counts from its bar, while the blocks below hold beats from the
            // start of the song. In 4/4, barIndex 2 with startBeat 1 is beat 9.
            const QRectF rect((block.barIndex * barBeats + e.startBeat) * kPixelsPerBeat, 2,
                              e.durationBeats * kPixelsPerBeat, 22);
            // For chords the key's track field carries the bar index; deleteItem relies on this to
            // find the harmony block.
            auto* item = new BlockItem(rect, BlockKind::Chord, block.barIndex, k,
                                       ChordVoicer::degreeLabel(key, e.degree, e.extension));
            item->colour = degreeColor(e.degree);
            addToScene(item);
        }
    }

    for (int i = 0; i < project->tracks.size(); ++i) {
        const int top = laneTopForNoteTrack(i);
        // The track belongs to a collapsed group and has no lane to draw on.
        if (top < 0)
            continue;
        const Track& track = project->tracks[i];
        // k becomes the key's index, the position deleteItem later removes. The block is 36 high
        // and starts 3 below the lane's top, which leaves 3 free at the bottom of a 42-high lane.
        for (int k = 0; k < track.melodyBlocks.size(); ++k) {
            const MelodyBlock& b = track.melodyBlocks[k];
            addToScene(new BlockItem(
                QRectF(b.startBeat * kPixelsPerBeat, top + 3, b.durationBeats * kPixelsPerBeat, 36),
                BlockKind::Melody, i, k, tr("Melodía (%1 notas)").arg(b.notes.size())));
        }
        for (int k = 0; k < track.loopBlocks.size(); ++k) {
            const LoopBlock& b = track.loopBlocks[k];
            addToScene(new BlockItem(
                QRectF(b.startBeat * kPixelsPerBeat, top + 3, b.durationBeats * kPixelsPerBeat, 36),
                BlockKind::Loop, i, k,
                QStringLiteral("%1 %2").arg(sectionWord(b.section)).arg(b.variantIndex)));
        }
    }

    for (int j = 0; j < project->audioTracks.size(); ++j) {
        const int top = laneTopForAudioTrack(j);
        if (top < 0)
            continue;
        const QList<AudioClip>& clips = project->audioTracks[j].clips;
        for (int k = 0; k < clips.size(); ++k) {
            const AudioClip& c = clips[k];
            addToScene(new BlockItem(QRectF(c.offsetBeats * kPixelsPerBeat, top + 3,
                                                c.durationBeats * kPixelsPerBeat, 36),
                                         BlockKind::Audio, j, k, tr("Voz")));
        }
    }

    QPen playheadPen(canvasColors()[CanvasColor::Playhead], 2);
    // A cosmetic pen keeps its width of 2 at every zoom instead of being stretched with the view.
    playheadPen.setCosmetic(true);
    // The line is drawn at local x 0 and placed with setX, so a playhead step moves one item and
    // needs no layout.
    playheadLine = new QGraphicsLineItem(0, 0, 0, height);
    playheadLine->setPen(playheadPen);
    addToScene(playheadLine);
    playheadLine->setZValue(100);
    if (engine) {
        // The new line starts at x 0, so it takes the engine's current beat now instead of waiting
        // for the next playheadChanged.
        const double beat = engine->playheadBeat();
        playheadLine->setX(beat * kPixelsPerBeat);
        ruler->setPlayheadBeat(beat);
    }

    header->update();
    // A new scene rect can change which scene x lies at the view's left edge, so the ruler's
    // origin is read again.
    syncRuler();
}

// Records the item so that clearScene can delete it in reverse order. A recorded item must not be
// deleted anywhere else, or clearScene would delete it a second time.
void TrackArranger::addToScene(QGraphicsItem* item)
{
    scene->addItem(item);
    builtItems.append(item);
}

void TrackArranger::clearScene()
{
    // Newest first: the scene then drops each item from the end of its list; deleting the
    // oldest first costs a search and a shift of the whole list per item.
    while (!builtItems.isEmpty())
        delete builtItems.takeLast();
    // Removes whatever was put into the scene without addToScene.
    scene->clear();
}

void TrackArranger::selectNoteTrack(int track, bool additive)
{
    // Only an existing track that is not an accompaniment can be toggled; otherwise the selection
    // is replaced, even for an additive request.
    const bool toggles = additive && project && track >= 0 && track < project->tracks.size()
                         && !project->tracks[track].isAccompaniment;
    if (toggles) {
        if (selectedNoteTracks.contains(track)) {
            // The last selected track cannot be toggled off: toggling 2 turns {1, 2} into {1}, but
            // leaves {2} as it is.
            if (selectedNoteTracks.size() > 1)
                selectedNoteTracks.removeAll(track);
        } else {
            selectedNoteTracks.append(track);
        }
    } else {
        selectedNoteTracks = {track};
    }
    activeNoteTrack = track;
    selectedAudioTrack = -1;
    header->update();
    emit laneSelectionChanged();
}

void TrackArranger::selectAudioTrack(int audioTrack)
{
    // Note and audio selections exclude each other, so choosing one side resets the other.
    selectedNoteTracks.clear();
    selectedAudioTrack = audioTrack;
    activeNoteTrack = -1;
    header->update();
    emit laneSelectionChanged();
}

void TrackArranger::zoomHorizontal(double factor)
{
    // Factors multiply up and the result is clamped: at zoom 5.0 a factor of 1.5 gives 7.5, which
    // is held at 6.0.
    hZoom = std::min(kMaxZoom, std::max(kMinZoom, hZoom * factor));
    view->setTransform(QTransform::fromScale(hZoom, 1.0));
    // Called directly because the scale has changed even if the scroll bar keeps its value and
    // sends no signal.
    syncRuler();
}

void TrackArranger::updatePlayhead(double beat)
{
    // The line is null before the first rebuild and while no song is bound.
    if (playheadLine)
        playheadLine->setX(beat * kPixelsPerBeat);
    ruler->setPlayheadBeat(beat);
}

void TrackArranger::syncRuler()
{
    // Multiplying by hZoom turns scene units into ruler pixels: at zoom 2, a left edge at scene x
    // 100 gives a scroll of 200. Asking the view rather than the scroll bar also covers a scene
    // narrower than the viewport, where alignment can place scene x 0 away from the left edge.
    const double left = view->mapToScene(QPoint(0, 0)).x();
    ruler->setViewport(left * hZoom, kPixelsPerBeat * hZoom, 0);
}

// Headers and indices outside the lists return early, so edited() goes out only after a mute flag
// has really changed.
void TrackArranger::toggleLaneMute(const LaneInfo& lane)
{
    if (!project)
        return;
    switch (lane.kind) {
    case LaneKind::ChordLane:
        project->harmonyTrack.muted = !project->harmonyTrack.muted;
        break;
    case LaneKind::NoteTrackLane:
        if (lane.index < 0 || lane.index >= project->tracks.size())
            return;
        project->tracks[lane.index].muted = !project->tracks[lane.index].muted;
        break;
    case LaneKind::AudioTrackLane:
        if (lane.index < 0 || lane.index >= project->audioTracks.size())
            return;
        project->audioTracks[lane.index].muted = !project->audioTracks[lane.index].muted;
        break;
    case LaneKind::SectionHeader:
    case LaneKind::GroupHeader:
        return;
    }
    emit edited();
}

void TrackArranger::toggleGroup(const QString& groupKey)
{
    if (!project)
        return;
    // The removal doubles as the test: if nothing was removed the group was open, so its key is
    // added to collapse it.
    if (project->collapsedGroups.removeAll(groupKey) == 0)
        project->collapsedGroups.append(groupKey);
    // The lanes are laid out anew before edited() goes out, so its receivers see the new layout.
    rebuildScene();
    emit edited();
}

bool TrackArranger::isGroupCollapsed(const QString& groupKey) const
{
    return project && project->collapsedGroups.contains(groupKey);
}

// Takes a scene y. The range is half open, so a border belongs to the lower lane: y = 26 hits the
// first section header, not the chord lane. The pointer refers into lanes and is valid only until
// the next rebuild; null means y is outside the lanes.
const LaneInfo* TrackArranger::laneAtY(double y) const
{
    for (const LaneInfo& lane : lanes) {
        if (lane.top <= y && y < lane.top + lane.height)
            return &lane;
    }
    return nullptr;
}

// Returns -1 when the track has no lane, either because its group is collapsed or because the
// index is unknown. Callers must test for this before using the result as a y.
int TrackArranger::laneTopForNoteTrack(int track) const
{
    for (const LaneInfo& lane : lanes) {
        if (lane.kind == LaneKind::NoteTrackLane && lane.index == track)
            return lane.top;
    }
    return -1;
}

int TrackArranger::laneTopForAudioTrack(int audioTrack) const
{
    for (const LaneInfo& lane : lanes) {
        // The kind has to be compared as well, since note track 0 and audio track 0 share the same
        // index.
        if (lane.kind == LaneKind::AudioTrackLane && lane.index == audioTrack)
            return lane.top;
    }
    return -1;
}

double TrackArranger::snapBeats() const
{
    // The ruler snaps its clicks to this same step, so seeks and edits share one grid.
    return project ? meterBeatStep(project->timeSignature) : 1.0;
}

double TrackArranger::beatsPerBar() const
{
    // Without a song, bars are taken as 4 beats long.
    return project ? project->timeSignature.barLength() : 4.0;
}

bool TrackArranger::isPitchedTrack(const Track& track) const
{
    QString layerId = track.layerId;
    // A track that names no layer is judged by its first loop block.
    if (layerId.isEmpty() && !track.loopBlocks.isEmpty())
        layerId = track.loopBlocks.first().layerId;
    // Without a library or a layer id there is nothing to look up. Such a track counts as pitched,
    // as does one whose layer is not found, so it still appears, under the instrumental group.
    if (!library || layerId.isEmpty())
        return true;
    const LoopLayer* layer = library->findLayer(layerId);
    return !layer || layer->pitched;
}

BlockItem* TrackArranger::findBlockItem(const BlockKey& key) const
{
    // Walks the scene's items from the top down, so the cost grows with the number of blocks.
    const QList<QGraphicsItem*> items = scene->items(Qt::DescendingOrder);
    for (QGraphicsItem* item : items) {
        // The scene also holds the playhead line; the type test is what makes the static_cast
        // valid.
        if (item->type() == BlockItem::Type) {
            auto* block = static_cast<BlockItem*>(item);
            if (block->key() == key)
                return block;
        }
    }
    return nullptr;
}

void TrackArranger::commitEdit()
{
    emit edited();
}

void TrackArranger::deleteItem(QGraphicsItem* item)
{
    if (!project || !item || item->type() != BlockItem::Type)
        return;
    // Taken as a copy because a receiver of edited() may rebuild the scene and delete the item.
    // Callers must not use the item after this method returns.
    const BlockKey key = static_cast<BlockItem*>(item)->key();
    // Keys date from the last rebuild, so their indices are checked against the lists as they are
    // now.
    const auto inRange = [](int i, qsizetype size) { return i >= 0 && i < size; };
    switch (key.kind) {
    case BlockKind::Audio:
        if (inRange(key.track, project->audioTracks.size())
            && inRange(key.index, project->audioTracks[key.track].clips.size()))
            project->audioTracks[key.track].clips.removeAt(key.index);
        break;
    case BlockKind::Chord:
        // Chord blocks are matched by their bar index, not by their position in the list.
        for (HarmonyBlock& block : project->harmonyTrack.blocks) {
            if (block.barIndex == key.track && inRange(key.index, block.events.size()))
                block.events.removeAt(key.index);
        }
        // Done after the loop, because removing blocks inside it would invalidate the iteration.
        project->harmonyTrack.removeEmptyBlocks();
        break;
    case BlockKind::Melody:
        if (inRange(key.track, project->tracks.size())
            && inRange(key.index, project->tracks[key.track].melodyBlocks.size()))
            project->tracks[key.track].melodyBlocks.removeAt(key.index);
        break;
    case BlockKind::Loop:
        if (inRange(key.track, project->tracks.size())
            && inRange(key.index, project->tracks[key.track].loopBlocks.size()))
            project->tracks[key.track].loopBlocks.removeAt(key.index);
        break;
    }
    emit edited();
}

void TrackArranger::insertHarmonyAtPlayhead(int degree, ChordExtension extension)
{
    if (!project || degree < 1 || degree > 7)
        return;
    const double step = snapBeats();
    // Rounded down, so the chord starts on the step the playhead is in: at beat 5.8 a step of 1.0
    // gives 5.0, and a step of 1.5 gives 4.5. Without an engine the chord goes to the start of the
    // song.
    const double beat = engine ? std::floor(engine->playheadBeat() / step) * step : 0.0;
    addChord(beat, degree, extension);
}

void TrackArranger::openHarmonyMenu(double beat, const QPoint& globalPos)
{
    if (!project)
        return;
    const KeySignature& key = project->keySignature;
    QMenu menu(this);
    QMenu* sevenths = menu.addMenu(tr("Con séptima"));
    QMenu* ninths = menu.addMenu(tr("Con novena"));
    // Ties each action to its degree and extension, so the result is found by pointer and not by
    // parsing the translated label.
    std::map<QAction*, std::pair<int, ChordExtension>> choices;
    for (int degree = 1; degree <= 7; ++degree) {
        const QString label = ChordVoicer::degreeLabel(key, degree, ChordExtension::Triad);
        choices[sevenths->addAction(label + QLatin1Char('7'))] = {degree,
                                                                  ChordExtension::Seventh};
        choices[ninths->addAction(label + QLatin1Char('9'))] = {degree, ChordExtension::Ninth};
    }
    // Triads sit directly in the menu, below the two submenus.
    for (int degree = 1; degree <= 7; ++degree)
        choices[menu.addAction(ChordVoicer::degreeLabel(key, degree, ChordExtension::Triad))] = {
            degree, ChordExtension::Triad};

    // Runs a nested event loop and returns null when the menu is dismissed. Null is not a key in
    // choices, so the lookup then fails and nothing is added.
    QAction* chosen = menu.exec(globalPos);
    const auto found = choices.find(chosen);
    // The song may have been replaced while the menu ran.
    if (!project || found == choices.end())
        return;
    addChord(beat, found->second.first, found->second.second);
}

// Shared by the keyboard and the menu. Both check that a project is bound before calling, since it
// is used here without a test.
void TrackArranger::addChord(double beat, int degree, ChordExtension extension)
{
    const double barBeats = beatsPerBar();
    // The chord lasts to the end of its bar: in 4/4, beat 5 lies 1 beat into its bar, so the
    // duration is 4 - 1 = 3.
    project->harmonyTrack.insertEvent(beat, barBeats - std::fmod(beat, barBeats), degree,
                                      extension, barBeats);
    previewChord(degree, extension);
    emit edited();
}

void TrackArranger::previewChord(int degree, ChordExtension extension)
{
    // A muted chord lane stays silent while chords are entered too. The project must be bound.
    if (!engine || project->harmonyTrack.muted)
        return;
    engine->previewChord(ChordVoicer::chordPitches(project->keySignature, degree, extension,
                                                   kChordPreviewOctave),
                         kChordPreviewVelocity);
}

bool TrackArranger::event(QEvent* event)
{
    // The window's menu mnemonics ("&Archivo" on Alt+A, "&Edición" on Alt+E) would take
    // the chord letters before they reach keyPressEvent.
    if (event->type() == QEvent::ShortcutOverride && project) {
        auto* keyEvent = static_cast<QKeyEvent*>(event);
        // Accepting a ShortcutOverride makes Qt deliver the key as an ordinary key press instead
        // of triggering a shortcut. Without a song this is skipped, and the letters stay available
        // to the menus.
        if (chordLetterPitchClass(keyEvent->key()) >= 0) {
            event->accept();
            return true;
        }
    }
    return QWidget::event(event);
}

void TrackArranger::keyPressEvent(QKeyEvent* event)
{
    // A held key acts once; otherwise holding a letter would keep inserting chords and holding
    // Delete would remove block after block.
    if (event->isAutoRepeat()) {
        event->accept();
        return;
    }
    const int key = event->key();
    if (key == Qt::Key_Backspace || key == Qt::Key_Delete) {
        if (project) {
            const QList<QGraphicsItem*> selected = scene->selectedItems();
            for (QGraphicsItem* item : selected) {
                // A deletion may rebuild the scene; only the first selected block is ours.
                if (item->type() == BlockItem::Type) {
                    deleteItem(item);
                    break;
                }
            }
        }
        // The key is consumed even when no block is selected, so it does not travel on to the
        // parent.
        event->accept();
        return;
    }
    const int pitchClass = chordLetterPitchClass(key);
    if (pitchClass >= 0 && project) {
        const ChordKey chord =
            chordForLetter(pitchClass, event->modifiers(), project->keySignature);
        // Degree 0 means that the letter and modifiers yield no chord in this key. Nothing is
        // inserted, but the key press is still consumed.
        if (chord.degree != 0)
            insertHarmonyAtPlayhead(chord.degree, chord.extension);
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TrackArranger::keyReleaseEvent(QKeyEvent* event)
{
    QWidget::keyReleaseEvent(event);
}
