/*
 * Sets up a canvas in a window with a real engine whose clock the test moves by hand, and checks
 * sound by rendering the player and measuring the result. Construct a Rig, add tracks, bind(),
 * then showActive() when the window must be active. Edits are counted and passed on as
 * Project::changed. The song is set to 60 bpm, and setBeat depends on that tempo.
 */
#include "pianorollfixture.h"

#include "audiofixtures.h"

#include "zurel/audio/playbackengine.h"
#include "zurel/audio/soundfontplayer.h"
#include "zurel/content/instrumentlibrary.h"
#include "zurel/views/pianorollcanvas.h"
#include "zurel/views/pianorollgeometry.h"
#include "zurel/views/pianorollgridview.h"

#include <QApplication>
#include <QImage>
#include <QTest>
#include <QVBoxLayout>

#include <cmath>

namespace pianorollfixture {

Rig::Rig(QSize size)
{
    const QString bank = audiofixtures::writeBank(dir.path(), QStringLiteral("gm.sf2"),
                                                  audiofixtures::gmPresets());
    instruments = std::make_unique<InstrumentLibrary>(dir.filePath(QStringLiteral("sf")));
    instruments->loadBuiltinGmInstruments();
    player = std::make_unique<SoundfontPlayer>(SoundfontPlayer::Mode::OfflineRender);
    player->loadGmBank(bank);
    engine = std::make_unique<PlaybackEngine>(player.get(), nullptr, instruments.get());
    clock = enginefixture::installClock(*engine);
    song.bpm = 60;
    engine->setProject(&song);

    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    canvas = new PianoRollCanvas(&window);
    layout->addWidget(canvas);
    window.resize(size);
    QObject::connect(canvas, &PianoRollCanvas::edited, &song, [this] {
        ++edits;
        emit song.changed();
    });
}

Rig::~Rig()
{
    // Stopped while the player and song it works with still exist.
    if (engine)
        engine->stop();
}

int Rig::addMelodyTrack(const QList<QVector<double>>& notes, double blockStart,
                        const QString& name, double blockBeats)
{
    Track track = enginefixture::melodyTrack(notes, QStringLiteral("gm_piano"), blockBeats);
    track.name = name;
    track.melodyBlocks.first().startBeat = blockStart;
    // Appending may move the tracks, so a reference taken from block() earlier no longer holds.
    song.tracks.append(track);
    return int(song.tracks.size()) - 1;
}

void Rig::bind()
{
    canvas->setContext(&song, engine.get());
}

void Rig::showActive()
{
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
}

QPoint Rig::at(const QPointF& scenePos) const
{
    return canvas->view->mapFromScene(scenePos);
}

QPoint Rig::at(double beat, int pitch) const
{
    // Aims at the middle of the row: beat 2 at pitch 60 is x 128, y 576 + 8.
    return at(QPointF(beat * pianoroll::kBeatWidth,
                      pianoroll::pitchToSceneY(pitch) + pianoroll::kRowHeight / 2));
}

QWidget* Rig::viewport() const
{
    return canvas->view->viewport();
}

MelodyBlock& Rig::block(int track, int index)
{
    return song.tracks[track].melodyBlocks[index];
}

double Rig::soundingHz()
{
    // The first block lets a note-on or note-off take effect; the long second one counts
    // enough periods to tell a semitone apart at pitch 24.
    audiofixtures::render(*player, 256);
    const QVector<float> block = audiofixtures::render(*player, 32768);
    // Below this level the block counts as silence, and 0 Hz stands for it.
    if (audiofixtures::rms(block, 0) < 0.01)
        return 0;
    return audiofixtures::frequency(block, 0);
}

bool Rig::silentAfterTails()
{
    // Discards a stretch in which released notes fade, so that a held note is what remains to be
    // heard.
    audiofixtures::render(*player, audiofixtures::kRate);
    return soundingHz() == 0;
}

bool Rig::sounds(int pitch)
{
    const double hz = soundingHz();
    // For 440 Hz the margin is 11 Hz, while the next semitones lie about 25 away. Silence gives 0
    // and fails too.
    const double expected = enginefixture::pianoHz(pitch);
    // A semitone is 6 %.
    return std::fabs(hz - expected) < expected * 0.025;
}

void Rig::playFrom(double beat)
{
    engine->play(beat);
    clock->setSeconds(0);
}

// After 2 s from beat 4 the playhead is at 6; asking for 7 sets the clock to 7 - 6 + 2 = 3 s.
void Rig::setBeat(double beat)
{
    // 60 bpm: a beat a second from where the run started.
    clock->setSeconds(beat - engine->playheadBeat() + clock->nsecsElapsed() / 1e9);
}

QImage Rig::grabGrid() const
{
    return viewport()->grab().toImage();
}

QList<QVector<double>> notesOf(const MelodyBlock& block)
{
    return notesOf(block.notes);
}

QList<QVector<double>> notesOf(const QList<NoteEvent>& notes)
{
    QList<QVector<double>> out;
    // Each row is pitch, start and length, the start counted from the block.
    for (const NoteEvent& note : notes)
        out.append({double(note.pitch), note.startBeat, note.durationBeats});
    return out;
}

} // namespace pianorollfixture
