/*
 * Ties the grid view, the keyboard and the ruler to one song and turns its notes into scene items.
 * A change of song, track, block or notes ends in rebuildScene(), which reuses the items it has
 * and touches only what differs. The vertical position is held as topPitch and visibleRows;
 * applyVerticalFit() derives the scale from them and scrollToTopPitch() the scroll bar's value,
 * and the bars' signals bring the ruler and keyboard along. A running gesture must be ended before
 * the notes it may point at are replaced. Project and engine may each be null and aren't deleted
 * here.
 */
#include "zurel/views/pianorollcanvas.h"

#include "zurel/views/noteitem.h"
#include "zurel/views/pianokeyboardwidget.h"
#include "zurel/views/pianorollgeometry.h"
#include "zurel/views/pianorollgridview.h"
#include "zurel/views/timelineruler.h"

#include "zurel/theme/canvascolors.h"
#include "zurel/audio/playbackengine.h"
#include "zurel/model/project.h"

#include <QCoreApplication>
#include <QEasingCurve>
#include <QGraphicsLineItem>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>
#include <QVariantAnimation>

#include <algorithm>
#include <array>
#include <cmath>

using namespace pianoroll;

namespace {

// Ghost tracks, in the order they are kept.
const std::array<QColor, 6> kTrackColors = {
    QColor(0x1e, 0x88, 0xe5), QColor(0x43, 0xa0, 0x47), QColor(0xf9, 0xa8, 0x25),
    QColor(0xe5, 0x39, 0x35), QColor(0x00, 0x89, 0x7b), QColor(0x8d, 0x6e, 0x63),
};

constexpr int kCornerHeight = 34;
constexpr int kScrollAnimationMsecs = 140;

// Leaves one scene unit free above and below the note inside its row, so notes on neighbouring
// pitches don't touch. A note at beat 2 lasting 1.5 starts at 2 * kBeatWidth and is 1.5 *
// kBeatWidth wide.
QRectF noteRect(double absoluteStart, int pitch, double duration)
{
    return QRectF(absoluteStart * kBeatWidth, pitchToSceneY(pitch) + 1, duration * kBeatWidth,
                  kRowHeight - 2);
}

// A free function has no tr() of its own, so the class's is used, which also puts these words in
// its translation context.
QString modeWord(KeyMode mode)
{
    switch (mode) {
    case KeyMode::Minor: return PianoRollCanvas::tr("menor");
    case KeyMode::Dorian: return PianoRollCanvas::tr("dórico");
    case KeyMode::Lydian: return PianoRollCanvas::tr("lidio");
    default: return PianoRollCanvas::tr("mayor");
    }
}

// Items the scene has not polished yet are each looked up in its pending list when
// removed, which makes removing thousands of them quadratic: polish them first.
void polishPending(QGraphicsScene* scene)
{
    // The scene's polish pass waits as a posted call to the scene itself; delivering it now
    // empties the pending list.
    QCoreApplication::sendPostedEvents(scene, QEvent::MetaCall);
}

// Deletes the items from index `kept` on.
template <typename Item>
void dropItemsFrom(QList<Item*>& items, int kept, QGraphicsScene* scene)
{
    // With nothing to delete, the polish pass is left to its usual time.
    if (kept >= items.size())
        return;
    polishPending(scene);
    // Deleting a graphics item also takes it out of its scene. The list is cut straight
    // afterwards, so it keeps no pointers to deleted items.
    for (int i = int(items.size()) - 1; i >= kept; --i)
        delete items.at(i);
    items.resize(kept);
}

} // namespace

PianoRollCanvas::PianoRollCanvas(QWidget* parent)
    : QWidget(parent)
{
    scene = new QGraphicsScene(this);
    // Items move at every drag step: keeping a BSP tree up to date for thousands of them
    // costs more than scanning them.
    scene->setItemIndexMethod(QGraphicsScene::NoIndex);
    view = new PianoRollGridView(this, this);
    view->setScene(scene);
    keyboard = new PianoKeyboardWidget(this, this);
    ruler = new TimelineRuler(this);
    caption = new QLabel(this);
    // Must come after the parts are made: it places them in the grid and takes the keyboard's
    // fixed width for the corner.
    buildLayout();

    scrollAnimation = new QVariantAnimation(this);
    scrollAnimation->setDuration(kScrollAnimationMsecs);
    scrollAnimation->setEasingCurve(QEasingCurve::OutCubic);
    // The animation moves only the scroll bar; topPitch already holds the goal when it starts.
    connect(scrollAnimation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { view->verticalScrollBar()->setValue(value.toInt()); });

    setFocusPolicy(Qt::StrongFocus);
    view->setFocusOwner(this);

    connect(view->horizontalScrollBar(), &QScrollBar::valueChanged, this,
            &PianoRollCanvas::syncRulerAndKeyboard);
    connect(view->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &PianoRollCanvas::syncRulerAndKeyboard);
    connect(keyboard, &PianoKeyboardWidget::keyPressed, this, &PianoRollCanvas::liveNoteOn);
    connect(keyboard, &PianoKeyboardWidget::keyReleased, this, &PianoRollCanvas::liveNoteOff);
    connect(ruler, &TimelineRuler::seekRequested, this, &PianoRollCanvas::onSeekRequested);
}

PianoRollCanvas::~PianoRollCanvas()
{
    // The view's scroll bars signal while QWidget deletes the children, when this object
    // is no longer a canvas.
    view->horizontalScrollBar()->disconnect(this);
    view->verticalScrollBar()->disconnect(this);
}

void PianoRollCanvas::buildLayout()
{
    auto* captionRow = new QWidget(this);
    auto* captionLayout = new QHBoxLayout(captionRow);
    captionLayout->setContentsMargins(8, 2, 4, 2);
    QFont bold = caption->font();
    bold.setWeight(QFont::Bold);
    caption->setFont(bold);
    captionLayout->addWidget(caption, 1);
    auto* wholeMelody = new QPushButton(tr("Ver toda la melodía"), captionRow);
    wholeMelody->setToolTip(tr("Muestra desde la nota más grave hasta la más aguda"));
    captionLayout->addWidget(wholeMelody, 0);
    connect(wholeMelody, &QPushButton::clicked, this, &PianoRollCanvas::showWholeMelody);

    auto* corner = new QWidget(this);
    // As wide as the keyboard below it, so the ruler and the grid view begin at the same x.
    corner->setFixedSize(keyboard->width(), kCornerHeight);
    auto* cornerLayout = new QHBoxLayout(corner);
    cornerLayout->setContentsMargins(2, 2, 2, 2);
    cornerLayout->setSpacing(2);
    const auto addScrollButton = [&](const QString& glyph, const QString& tip, int rows) {
        auto* button = new QToolButton(corner);
        button->setObjectName(QStringLiteral("btn_toolbar"));
        button->setText(glyph);
        button->setToolTip(tip);
        // Holding the button repeats the click. Each click counts from topPitch, the goal of any
        // scroll still running, so quick clicks add up instead of getting lost.
        button->setAutoRepeat(true);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        cornerLayout->addWidget(button);
        connect(button, &QToolButton::clicked, this,
                [this, rows] { scrollToTopPitch(topPitch + rows, true); });
    };
    addScrollButton(QStringLiteral("▲"), tr("Subir una nota (flecha arriba)"), 1);
    addScrollButton(QStringLiteral("▼"), tr("Bajar una nota (flecha abajo)"), -1);

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    grid->addWidget(captionRow, 0, 0, 1, 2);
    grid->addWidget(corner, 1, 0);
    grid->addWidget(ruler, 1, 1);
    grid->addWidget(keyboard, 2, 0);
    grid->addWidget(view, 2, 1);
}

void PianoRollCanvas::setContext(Project* project, PlaybackEngine* engine)
{
    // Comes first, while the song whose notes the gesture may point at is still the current one.
    view->endGesture();
    if (this->project)
        disconnect(this->project, nullptr, this, nullptr);
    // The same engine keeps its connection, and Qt::UniqueConnection below refuses a second one,
    // which would run updatePlayhead() twice per signal.
    if (this->engine && this->engine != engine)
        disconnect(this->engine, nullptr, this, nullptr);
    this->project = project;
    this->engine = engine;
    // Starts on the first track; -1 stands for none.
    activeTrack = project && !project->tracks.isEmpty() ? 0 : -1;
    activeBlockIndex = 0;
    ruler->setProject(project);
    if (project)
        connect(project, &Project::changed, this, &PianoRollCanvas::onProjectChanged);
    if (engine)
        connect(engine, &PlaybackEngine::playheadChanged, this, &PianoRollCanvas::updatePlayhead,
                Qt::UniqueConnection);
    // Goes before any scrolling: it sets the scene rectangle, from which the scroll bars get their
    // ranges, and a bar clamps its value to its range.
    rebuildScene();
    repaintGrid();
    // The default window stays if at least one note of the active block falls into it; otherwise
    // showWholeMelody() replaces it below.
    visibleRows = kDefaultVisibleRows;
    topPitch = kDefaultTopPitch;
    applyVerticalFit();
    // A new song opens at its start.
    view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->minimum());
    if (!melodyVisible())
        showWholeMelody();
}

void PianoRollCanvas::setVisibleTracks(const QList<int>& tracks, int activeTrack)
{
    view->endGesture();
    // The list may name the active track or indexes outside the song; updateGhostItems() passes
    // over both.
    visibleTracks = tracks;
    this->activeTrack = activeTrack;
    activeBlockIndex = 0;
    rebuildScene();
    if (!melodyVisible())
        showWholeMelody();
}

void PianoRollCanvas::setActiveBlock(int track, int block)
{
    view->endGesture();
    activeTrack = track;
    activeBlockIndex = block;
    rebuildScene();
    // Scroll and zoom stay as they were as long as one note of the new block is in view.
    if (!melodyVisible())
        showWholeMelody();
}

void PianoRollCanvas::setActiveTrack(int track)
{
    setActiveBlock(track, 0);
}

// Null without a song, for a track index out of range and for an accompaniment track. The pointer
// leads into the track's own list, so it must not be kept across a change of that list; callers
// here fetch it anew each time.
MelodyBlock* PianoRollCanvas::activeBlock() const
{
    if (!project || activeTrack < 0 || activeTrack >= project->tracks.size())
        return nullptr;
    Track& track = project->tracks[activeTrack];
    if (track.isAccompaniment)
        return nullptr;
    // A melody track without blocks is given an empty one from beat 0, so that there is something
    // to write notes into. A call can therefore add to the song. With bars of 4 beats and a bar
    // count of 16 the block is 64 beats long.
    if (track.melodyBlocks.isEmpty()) {
        MelodyBlock block;
        block.startBeat = 0;
        block.durationBeats = project->timeSignature.barLength() * project->barCount(8);
        track.melodyBlocks.append(block);
    }
    // An index past the end means the last block: 3 with two blocks gives 1. activeBlockIndex
    // itself isn't changed.
    const int index = std::clamp(activeBlockIndex, 0, int(track.melodyBlocks.size()) - 1);
    return &track.melodyBlocks[index];
}

bool PianoRollCanvas::hasEditableBlock() const
{
    return activeBlock() != nullptr;
}

bool PianoRollCanvas::melodyVisible() const
{
    const MelodyBlock* block = activeBlock();
    // Nothing to show counts as visible, so callers leave the window where it is.
    if (!block || block->notes.isEmpty())
        return true;
    return std::any_of(block->notes.cbegin(), block->notes.cend(), [this](const NoteEvent& n) {
        // With topPitch 72 and 24 visible rows, pitches 49 to 72 are in the window.
        return n.pitch > topPitch - visibleRows && n.pitch <= topPitch;
    });
}

void PianoRollCanvas::showWholeMelody()
{
    const MelodyBlock* block = activeBlock();
    // Without notes the window keeps the defaults of PitchWindow.
    PitchWindow window;
    if (block && !block->notes.isEmpty()) {
        // The list isn't empty here, which the dereferencing of both results relies on.
        const auto [lowest, highest] = std::minmax_element(
            block->notes.cbegin(), block->notes.cend(),
            [](const NoteEvent& a, const NoteEvent& b) { return a.pitch < b.pitch; });
        window = melodyWindow(lowest->pitch, highest->pitch);
    }
    visibleRows = window.visibleRows;
    topPitch = window.topPitch;
    applyVerticalFit();
}

void PianoRollCanvas::setSubdivisionLevel(GridSubdivisionLevel level)
{
    // The step shows only in the background, so the items needn't be rebuilt.
    subdivision = level;
    repaintGrid();
}

double PianoRollCanvas::snapBeats() const
{
    // The qualified name is needed: inside the class the plain one finds this method, not the
    // function that takes a meter and a level.
    return project ? pianoroll::snapBeats(project->timeSignature, subdivision) : 0.5;
}

void PianoRollCanvas::zoomHorizontal(double factor)
{
    hZoom = std::clamp(hZoom * factor, 0.2, 6.0);
    view->setTransform(QTransform::fromScale(hZoom, vZoom));
    // Called directly, because at the left edge the scroll bar's value may not change and so send
    // no signal, while the ruler's scale did change.
    syncRulerAndKeyboard();
}

// Only the side of 1.0 on which the factor lies matters: from 24 rows, 1.2 leads to 23 and 0.8 to
// 25. Whole rows keep the window filled exactly.
void PianoRollCanvas::zoomVertical(double factor)
{
    visibleRows = std::clamp(visibleRows + (factor > 1.0 ? -1 : 1), kMinVisibleRows, kRowCount);
    applyVerticalFit();
}

void PianoRollCanvas::applyVerticalFit()
{
    const int h = view->viewport()->height();
    // A viewport without height can't be fitted; visibleRows and topPitch are kept for the next
    // call.
    if (h <= 0)
        return;
    // Makes visibleRows rows fill the height: 480 pixels and 24 rows give 20 pixels per row.
    vZoom = h / (visibleRows * kRowHeight);
    view->setTransform(QTransform::fromScale(hZoom, vZoom));
    // The new scale moves every row, so the scroll value for the same top pitch has to be set
    // again.
    scrollToTopPitch(topPitch, false);
    syncRulerAndKeyboard();
}

void PianoRollCanvas::scrollToTopPitch(int pitch, bool animated)
{
    // Holds the goal at once, even when the bar is still on its way there, so melodyVisible() and
    // further scroll steps reckon with where the view will be.
    topPitch = clampTopPitch(pitch, visibleRows);
    // The distance from the top of the scene in pixels: ten rows below kTopPitch at 20 pixels each
    // give 200.
    const int target = int(std::lround((kTopPitch - topPitch) * kRowHeight * vZoom));
    // An animation still running would write its own values over the new one.
    scrollAnimation->stop();
    QScrollBar* bar = view->verticalScrollBar();
    if (!animated) {
        bar->setValue(target);
        return;
    }
    // Begins where the bar is now, so a scroll that interrupts another goes on without a jump.
    scrollAnimation->setStartValue(bar->value());
    scrollAnimation->setEndValue(target);
    scrollAnimation->start();
}

void PianoRollCanvas::scrollNotes(int rows)
{
    scrollToTopPitch(topPitch + rows, true);
}

void PianoRollCanvas::wheelNotes(int angleDelta)
{
    // Fine wheels send turns too small for a whole step; the remainder carries them over until
    // they make one.
    const WheelTurn turn = wheelTurn(angleDelta, wheelRemainder);
    wheelRemainder = turn.remainder;
    if (turn.steps != 0)
        scrollToTopPitch(topPitch + turn.steps, true);
}

void PianoRollCanvas::syncRulerAndKeyboard()
{
    // Called from the scroll bars while the parts are still being made.
    if (!ruler || !keyboard)
        return;
    // The scene x at the viewport's left edge. The ruler takes pixels, so with hZoom 2 a left edge
    // at 300 is passed as 600, along with a doubled beat width.
    const double left = view->mapToScene(QPoint(0, 0)).x();
    ruler->setViewport(left * hZoom, kBeatWidth * hZoom, 0);
    keyboard->update();
}

void PianoRollCanvas::updatePlayhead(double beat)
{
    // The line exists only while a song is shown; the ruler follows the beat either way.
    if (playheadLine)
        playheadLine->setPos(beat * kBeatWidth, 0);
    ruler->setPlayheadBeat(beat);
}

void PianoRollCanvas::rebuildScene()
{
    // Note items are reused by index, so a selection left standing could pass to a different note.
    scene->clearSelection();
    if (!project) {
        removeSceneItems();
        updateCaption();
        return;
    }
    // Counted in double: the bar count of a song stretched by a wild file is INT_MAX.
    const double beatsPerBar = project->timeSignature.barLength();
    // Leaves eight bars beyond the bar count: bars of 4 beats and a count of 8 make a scene of 64
    // beats.
    scene->setSceneRect(0, 0, beatsPerBar * (double(project->barCount(8)) + 8) * kBeatWidth,
                        kSceneHeight);

    updateGhostItems();
    const CanvasColors& colours = canvasColors();
    const MelodyBlock* block = activeBlock();
    updateNoteItems(block);
    // The hint needs a chosen track that can't be edited, or no visible tracks at all. With ghost
    // tracks alone, activeTrack being -1, it stays away.
    const bool hint = !block && (activeTrack >= 0 || visibleTracks.isEmpty());
    if (hint && !hintItem) {
        hintItem = scene->addSimpleText(
            tr("Elegí una zurel de melodía en la línea de tiempo para editarla acá."));
        QFont font;
        font.setPointSize(11);
        hintItem->setFont(font);
        hintItem->setPos(32, 288);
        hintItem->setZValue(50);
    } else if (!hint && hintItem) {
        delete hintItem;
        hintItem = nullptr;
    }
    // Set at each rebuild, not only on creation, so the colour follows the theme.
    if (hintItem)
        hintItem->setBrush(colours[CanvasColor::RulerText]);

    if (!playheadLine) {
        playheadLine = scene->addLine(0, 0, 0, kSceneHeight);
        // Above the hint at 50, the notes at the default 0 and the ghosts at -1.
        playheadLine->setZValue(100);
    }
    QPen playheadPen(colours[CanvasColor::Playhead], 2);
    // Cosmetic, so the line stays two pixels wide at any zoom.
    playheadPen.setCosmetic(true);
    playheadLine->setPen(playheadPen);
    playheadLine->setPos(0, 0);
    if (engine) {
        const double beat = engine->playheadBeat();
        playheadLine->setPos(beat * kBeatWidth, 0);
        ruler->setPlayheadBeat(beat);
    }

    updateCaption();
    syncRulerAndKeyboard();
}

void PianoRollCanvas::removeSceneItems()
{
    polishPending(scene);
    // Deletes the items themselves, so each list and pointer to them has to be emptied along with
    // it; rebuildScene() makes a new hint or playhead line only where it finds null.
    scene->clear();
    ghostItems.clear();
    noteItems.clear();
    hintItem = nullptr;
    playheadLine = nullptr;
}

void PianoRollCanvas::updateGhostItems()
{
    // `used` runs on over the notes of all ghost tracks and picks the item to reuse; `kept` counts
    // the tracks drawn and picks the colour. A skipped track uses up no colour, and the seventh
    // drawn one gets the first colour again.
    int used = 0;
    int kept = 0;
    for (int index : std::as_const(visibleTracks)) {
        if (index == activeTrack || index < 0 || index >= project->tracks.size())
            continue;
        const QColor colour = kTrackColors[size_t(kept++ % int(kTrackColors.size()))];
        QColor fill = colour;
        fill.setAlpha(170);
        QPen outline(colour.darker(140));
        outline.setCosmetic(true);
        const QBrush brush(fill);
        for (const MelodyBlock& block : std::as_const(project->tracks[index].melodyBlocks)) {
            for (const NoteEvent& note : block.notes) {
                const QRectF rect =
                    noteRect(block.startBeat + note.startBeat, note.pitch, note.durationBeats);
                if (used == ghostItems.size()) {
                    QGraphicsRectItem* ghost = scene->addRect(rect, outline, brush);
                    ghost->setZValue(-1);
                    ghostItems.append(ghost);
                } else {
                    QGraphicsRectItem* ghost = ghostItems.at(used);
                    // The comparisons spare unchanged items a repaint, which matters when one edit
                    // leaves nearly all ghosts as they were.
                    if (ghost->rect() != rect)
                        ghost->setRect(rect);
                    if (ghost->pen() != outline)
                        ghost->setPen(outline);
                    if (ghost->brush() != brush)
                        ghost->setBrush(brush);
                }
                ++used;
            }
        }
    }
    // What is left from a fuller state goes: ten items and seven notes delete the last three.
    dropItemsFrom(ghostItems, used, scene);
}

// Item i stands for note i. The index stored in a NoteItem at creation stays right because items
// are added and dropped only at the end. A null block counts as no notes and drops them all.
void PianoRollCanvas::updateNoteItems(const MelodyBlock* block)
{
    const int count = block ? int(block->notes.size()) : 0;
    for (int i = 0; i < count; ++i) {
        const NoteEvent& note = block->notes.at(i);
        const QRectF rect =
            noteRect(block->startBeat + note.startBeat, note.pitch, note.durationBeats);
        if (i == noteItems.size()) {
            auto* item = new NoteItem(rect, note.pitch, i);
            scene->addItem(item);
            noteItems.append(item);
            continue;
        }
        NoteItem* item = noteItems.at(i);
        if (item->rect() != rect)
            item->setRect(rect);
        if (item->pitch != note.pitch) {
            item->pitch = note.pitch;
            // `pitch` is a plain field, so the repaint for the new label has to be asked for;
            // setRect() does that by itself.
            item->update();
        }
    }
    dropItemsFrom(noteItems, count, scene);
}

void PianoRollCanvas::updateCaption()
{
    const MelodyBlock* block = activeBlock();
    if (!block) {
        caption->clear();
        return;
    }
    // A non-null block proves that the project exists and activeTrack is in range, so neither is
    // checked again.
    QString name = project->tracks.at(activeTrack).name.trimmed();
    if (name.isEmpty())
        name = tr("Melodía");
    const KeySignature& key = project->keySignature;
    const QString keyText =
        KeySignature::solfegeName(key.rootPitchClass) + QLatin1Char(' ') + modeWord(key.mode);

    QString length;
    if (block->notes.isEmpty()) {
        length = tr("sin notas todavía");
    } else {
        // The extremes are searched over all notes, since neither the order of the list nor the
        // last note tells which one ends latest.
        double first = block->notes.first().startBeat;
        double last = first + block->notes.first().durationBeats;
        for (const NoteEvent& note : block->notes) {
            first = std::min(first, note.startBeat);
            last = std::max(last, note.startBeat + note.durationBeats);
        }
        // Notes count from their block, bars from the song's start, so the block's start is added:
        // notes from 0 to 4 in a block at beat 2 are handed over as 2 and 6.
        const int bars = barsSpanned(block->startBeat + first, block->startBeat + last,
                                     project->timeSignature.barLength());
        length = bars == 1 ? tr("1 compás") : tr("%1 compases").arg(bars);
    }
    caption->setText(tr("%1 · %2 · %3").arg(name, keyText, length));
}

double PianoRollCanvas::pitchToSceneY(int pitch) const
{
    return pianoroll::pitchToSceneY(pitch);
}

int PianoRollCanvas::sceneYToPitch(double y) const
{
    return pianoroll::sceneYToPitch(y);
}

QString PianoRollCanvas::activeInstrumentId() const
{
    // Unlike activeBlock(), this also answers for an accompaniment track.
    if (!project || activeTrack < 0 || activeTrack >= project->tracks.size())
        return QString();
    return project->tracks.at(activeTrack).instrumentId;
}

void PianoRollCanvas::onProjectChanged()
{
    // An undo or any other edit may have replaced the notes a gesture points at.
    view->endGesture();
    rebuildScene();
    repaintGrid();
}

void PianoRollCanvas::repaintGrid()
{
    // The view repaints only where items changed; the grid's background shows the key,
    // meter, chords and grid step, which a change of the song or the step may change.
    view->viewport()->update();
}

void PianoRollCanvas::onSeekRequested(double beat)
{
    if (!engine)
        return;
    // While the song plays, a seek only moves the playhead; when it is stopped, playing starts
    // from the chosen beat.
    engine->setPlayheadBeat(beat);
    if (!engine->isPlaying())
        engine->play(beat);
}
