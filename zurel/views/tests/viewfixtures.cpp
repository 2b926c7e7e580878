/*
 * Builds real services and ready-made tracks for view tests. The constructor writes a small
 * SoundFont and loop content into a temporary directory, then creates the objects in dependency
 * order: instruments, loops, player, engine. A failed step returns early with `valid` still false,
 * so later pointers stay null. The free functions need none of this and return plain model values.
 */
#include "viewfixtures.h"

#include "audiofixtures.h"
#include "enginefixture.h"

#include "zurel/audio/playbackengine.h"
#include "zurel/audio/soundfontplayer.h"
#include "zurel/content/instrumentlibrary.h"
#include "zurel/content/looplibrary.h"

namespace viewfixtures {

ViewServices::ViewServices()
{
    if (!dir.isValid())
        return;
    const QString bank =
        audiofixtures::writeBank(dir.path(), QStringLiteral("gm.sf2"), audiofixtures::gmPresets());
    instruments = std::make_unique<InstrumentLibrary>(dir.filePath(QStringLiteral("soundfonts")));
    instruments->loadBuiltinGmInstruments();
    const QString loopsRoot = dir.filePath(QStringLiteral("loops"));
    audiofixtures::writeStandardContent(loopsRoot);
    // The loop library gets the raw instruments pointer, so instruments must exist first and be
    // destroyed after it.
    loops = std::make_unique<LoopLibrary>(loopsRoot, instruments.get());
    loops->reload();
    player = std::make_unique<SoundfontPlayer>(SoundfontPlayer::Mode::OfflineRender);
    // On failure the libraries and player exist, but `engine` and `clock` are still null.
    if (!player->loadGmBank(bank))
        return;
    engine = std::make_unique<PlaybackEngine>(player.get(), loops.get(), instruments.get());
    clock = enginefixture::installClock(*engine);
    // Both layers must be found, so isValid() also proves that the loop content was written and
    // loaded.
    valid = loops->findLayer(QStringLiteral("bajo")) && loops->findLayer(QStringLiteral("bombo"));
}

// The engine goes first: it calls the player and the libraries until it is gone.
ViewServices::~ViewServices()
{
    engine.reset();
    player.reset();
    loops.reset();
    instruments.reset();
}

Track melodyTrack(const QString& name, const QList<QPair<double, double>>& blocks,
                  int notesPerBlock)
{
    Track track;
    track.name = name;
    for (const auto& [start, length] : blocks) {
        MelodyBlock block;
        block.startBeat = start;
        block.durationBeats = length;
        // Notes start a quarter beat apart and the first value climbs from 60, wrapping after 12:
        // n = 13 gives 61 at beat 3.25. Nothing clips them to the block, so a 1-beat block holds
        // four before they pass its end.
        for (int n = 0; n < notesPerBlock; ++n)
            block.notes.append({60 + n % 12, double(n) * 0.25, 0.25, 100});
        track.melodyBlocks.append(block);
    }
    return track;
}

LoopBlock loopBlock(double start, double length, const QString& layerId, LoopSection section,
                    int variantIndex)
{
    LoopBlock block;
    block.startBeat = start;
    block.durationBeats = length;
    block.rhythmId = QStringLiteral("prueba");
    block.layerId = layerId;
    block.section = section;
    block.variantIndex = variantIndex;
    return block;
}

Track loopTrack(const QString& name, const QString& layerId,
                const QList<QPair<double, double>>& blocks)
{
    Track track;
    track.name = name;
    track.isAccompaniment = true;
    track.layerId = layerId;
    for (const auto& [start, length] : blocks)
        track.loopBlocks.append(loopBlock(start, length, layerId));
    return track;
}

} // namespace viewfixtures
