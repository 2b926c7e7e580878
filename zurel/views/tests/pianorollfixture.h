#pragma once

#include "enginefixture.h"

#include "zurel/model/project.h"

#include <QList>
#include <QPoint>
#include <QPointF>
#include <QSize>
#include <QTemporaryDir>
#include <QVector>
#include <QWidget>

#include <memory>

class InstrumentLibrary;
class PianoRollCanvas;
class PlaybackEngine;
class SoundfontPlayer;
class QImage;

namespace pianorollfixture {

// A piano roll on the real engine: the tiny General MIDI stand-in bank with the built-in
// instruments, an offline player the test renders, the engine on a manual clock playing a
// 4/4 C major song at 60 bpm (one beat a second), and the canvas shown offscreen in a
// window of `size`. edited() is answered as the shell does, with Project::changed.
class Rig
{
public:
    explicit Rig(QSize size = QSize(1000, 620));
    ~Rig();

    // A melody track with one block at `blockStart`; notes are {pitch, start, length}.
    int addMelodyTrack(const QList<QVector<double>>& notes, double blockStart = 0,
                       const QString& name = QString(), double blockBeats = 32);
    // Binds the song and the engine to the canvas (the shell's setContext).
    void bind();
    // Shows the window, makes it active and waits for it.
    void showActive();

    // Viewport point of a scene point, and the block being edited.
    QPoint at(const QPointF& scenePos) const;
    QPoint at(double beat, int pitch) const; // the middle of a pitch's row
    QWidget* viewport() const;
    MelodyBlock& block(int track = 0, int index = 0);
    // Pitch the preview channel sounds (the player rendered), 0 when silent.
    double soundingHz();
    bool sounds(int pitch);
    // Nothing held: silent once a second of reverb tails has passed.
    bool silentAfterTails();
    // Plays from `beat` and sets the clock to it; the playhead then follows setBeat.
    void playFrom(double beat);
    void setBeat(double beat);
    QImage grabGrid() const;

    QTemporaryDir dir;
    std::unique_ptr<InstrumentLibrary> instruments;
    std::unique_ptr<SoundfontPlayer> player;
    std::unique_ptr<PlaybackEngine> engine;
    enginefixture::ManualClock* clock = nullptr;
    Project song;
    QWidget window;
    PianoRollCanvas* canvas = nullptr;
    int edits = 0;
};

// {pitch, start, length} of each note of a block, in stored order.
QList<QVector<double>> notesOf(const QList<NoteEvent>& notes);
QList<QVector<double>> notesOf(const MelodyBlock& block);

} // namespace pianorollfixture
