// SoundFont loading: any file given as the General MIDI bank or as an instrument's bank
// loads or is refused, and plays a few notes within the memory limit the run sets.
#include "fuzzsupport.h"

#include "testsupport/libraryleaks.h"

#include "zurel/audio/soundfontplayer.h"

#include <vector>

namespace {

constexpr int kFrames = 512;

void play(SoundfontPlayer& player)
{
    std::vector<float> buffer(2 * kFrames);
    for (int key : {36, 60, 69, 96})
        player.noteOn(0, key, 100);
    player.noteOn(9, 38, 100);
    player.renderFloat(buffer.data(), kFrames);
    player.allNotesOff(-1);
    player.renderFloat(buffer.data(), kFrames);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzsupport::initialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = fuzzsupport::workDir() + QStringLiteral("/banco.sf2");
    fuzzsupport::writeInput(path, fuzzsupport::bytes(data, size));

    SoundfontPlayer player(SoundfontPlayer::Mode::OfflineRender);
    FUZZ_CHECK(player.hasSynth(), QStringLiteral("FluidSynth made no synthesiser"));
    bool gmLoaded = false;
    bool instrumentLoaded = false;
    {
        const testsupport::LibraryLeaksIgnored fluidSynthOnDamagedBanks;
        gmLoaded = player.loadGmBank(path);
        instrumentLoaded = player.loadInstrumentBank(QStringLiteral("instrumento"), path);
    }
    if (gmLoaded) {
        player.selectGmProgram(0, 0);
        player.selectGmDrums(9);
        play(player);
    }
    if (instrumentLoaded && player.selectInstrumentBank(0, QStringLiteral("instrumento")))
        play(player);
    return 0;
}
