// A content package ("<rhythm>.content.json") as the loop library loads it, and every one
// of its loops played for four bars of a song with chords: memory stays within the run's
// limit, and no bank path it names leads out of the soundfonts folder.
#include "fuzzsupport.h"

#include "zurel/audio/playbackengine.h"
#include "zurel/content/instrumentlibrary.h"
#include "zurel/content/looplibrary.h"
#include "zurel/model/project.h"

#include <QDir>

namespace {

// Four bars of four beats, so each block spans all the chords of songWithChords.
constexpr double kBlockBeats = 16;

// Builds the harmony the loops are played over: seventh chords on degrees 1, 4, 5 and 1, starting
// at beats 0, 4, 8 and 12. The caller owns the song.
Project* songWithChords()
{
    auto* song = new Project();
    const int degrees[] = {1, 4, 5, 1};
    for (int bar = 0; bar < 4; ++bar)
        song->harmonyTrack.insertEvent(bar * 4.0, 4.0, degrees[bar], ChordExtension::Seventh, 4.0);
    return song;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzsupport::initialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString root = fuzzsupport::workDir() + QStringLiteral("/loops");
    const QString soundfonts = fuzzsupport::workDir() + QStringLiteral("/soundfonts");
    QDir().mkpath(root + QStringLiteral("/installed"));
    fuzzsupport::writeInput(root + QStringLiteral("/installed/paquete.content.json"),
                            fuzzsupport::bytes(data, size));

    InstrumentLibrary instruments(soundfonts);
    instruments.loadBuiltinGmInstruments();
    LoopLibrary loops(root, &instruments);
    loops.reload();

    for (const Instrument& instrument : instruments.instruments()) {
        const QString bank = instruments.customBankAbsolutePath(instrument);
        // cleanPath resolves ".." before the comparison, so "soundfonts/../x.sf2" fails the check.
        // The slash after the folder keeps a sibling such as "soundfonts2" from matching. An
        // instrument with an empty bank path passes.
        FUZZ_CHECK(bank.isEmpty() || QDir::cleanPath(bank).startsWith(soundfonts + QLatin1Char('/')),
                   bank);
    }

    // Built at the first input and kept for the life of the process, so repeated runs do not add a
    // song each.
    static Project* const song = songWithChords();
    for (const Rhythm& rhythm : loops.rhythms()) {
        for (const LoopLayer& layer : loops.layersForRhythm(rhythm.id)) {
            // Each layer gets a fresh track that collects the variants of all four sections, with
            // humanizing on at intensity 1.0.
            Track track;
            track.humanize.enabled = true;
            track.humanize.intensity = 1.0f;
            for (int section = 0; section < 4; ++section) {
                for (const LoopVariant& variant : loops.variantsFor(layer.id, LoopSection(section))) {
                    LoopBlock block;
                    block.durationBeats = kBlockBeats;
                    block.rhythmId = rhythm.id;
                    block.layerId = layer.id;
                    block.section = variant.section;
                    block.variantIndex = variant.variantIndex;
                    track.loopBlocks.append(block);
                }
            }
            // The notes are discarded: this call is here to run the rendering, and only a crash or
            // the run's limits can make it fail.
            PlaybackEngine::renderTrackNotes(*song, track, &loops);
        }
    }
    return 0;
}
