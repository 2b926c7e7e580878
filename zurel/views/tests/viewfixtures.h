#pragma once

#include "zurel/model/loopblock.h"
#include "zurel/model/melodyblock.h"
#include "zurel/model/track.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>

class InstrumentLibrary;
class LoopLibrary;
class PlaybackEngine;
class SoundfontPlayer;

namespace enginefixture {
class ManualClock;
}

namespace viewfixtures {

// The services a view binds, all real: the built-in General MIDI instruments, a loop
// library on audiofixtures' standard content (rhythm "prueba" in 4/4 with the pitched layer
// "bajo" and the unpitched layer "bombo"), an offline player on the tiny test SoundFont
// and an engine on it with a manual clock. Check isValid() first.
class ViewServices
{
public:
    ViewServices();
    ~ViewServices();

    bool isValid() const { return valid; }

    QTemporaryDir dir;
    std::unique_ptr<InstrumentLibrary> instruments;
    std::unique_ptr<LoopLibrary> loops;
    std::unique_ptr<SoundfontPlayer> player;
    std::unique_ptr<PlaybackEngine> engine;
    enginefixture::ManualClock* clock = nullptr; // owned by the engine

private:
    bool valid = false;
};

// A melody track with one block per (start, length) pair, each with `notesPerBlock` notes.
Track melodyTrack(const QString& name, const QList<QPair<double, double>>& blocks,
                  int notesPerBlock = 0);
// An accompaniment track of layer `layerId` ("bajo" pitched, "bombo" unpitched) of rhythm
// "prueba", one Normal loop block per (start, length) pair.
Track loopTrack(const QString& name, const QString& layerId,
                const QList<QPair<double, double>>& blocks);
LoopBlock loopBlock(double start, double length, const QString& layerId,
                    LoopSection section = LoopSection::Normal, int variantIndex = 1);

} // namespace viewfixtures
