// A song through the playback schedule (with the metronome) and the MIDI export, over the
// shipped rhythms: whatever the file says, both stay within the memory limit the run sets,
// and the MIDI file is well formed.
#include "fuzzsupport.h"

#include "midireader.h"

#include "zurel/audio/midiexporter.h"
#include "zurel/audio/playbackschedule.h"
#include "zurel/content/instrumentlibrary.h"
#include "zurel/content/looplibrary.h"
#include "zurel/model/project.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <memory>

namespace {

// Both libraries are loaded once and shared by all runs; building them for each input would repeat
// the same file reading.
InstrumentLibrary* g_instruments = nullptr;
LoopLibrary* g_loops = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzsupport::initialize();
    const QString loops = fuzzsupport::workDir() + QStringLiteral("/loops");
    fuzzsupport::copyFolder(QStringLiteral(ZUREL_SHIPPED_LOOPS_DIR), loops);
    g_instruments = new InstrumentLibrary(fuzzsupport::workDir() + QStringLiteral("/soundfonts"));
    g_instruments->loadBuiltinGmInstruments();
    // Takes the instrument library's pointer, so that one is created and filled first.
    g_loops = new LoopLibrary(loops, g_instruments);
    g_loops->reload();
    // With no rhythms loaded, the runs would not cover the shipped ones, so the process stops
    // before the first input.
    if (g_loops->rhythms().isEmpty())
        fuzzsupport::fail("the shipped rhythms load", loops);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QJsonDocument document = QJsonDocument::fromJson(fuzzsupport::bytes(data, size));
    // Input that fails to parse, or whose top level is an array such as [1], ends here without
    // touching the song reader.
    if (!document.isObject())
        return 0;
    const std::unique_ptr<Project> song(Project::fromJson(document.object()));

    PlaybackSchedule::Options options;
    options.metronomeEnabled = true;
    // The schedule itself is dropped: this step only has to finish within the limits.
    PlaybackSchedule::build(song.get(), g_loops, options);

    const QString path = fuzzsupport::workDir() + QStringLiteral("/cancion.mid");
    QString error;
    FUZZ_CHECK(MidiExporter::exportProject(*song, g_loops, g_instruments, path, &error), error);
    const ReadFile midi = readMidi(fuzzsupport::readFile(path));
    FUZZ_CHECK(midi.ok, midi.error);
    // Compares the count the file declares with the tracks actually read back: 3 declared and 2
    // read fails.
    FUZZ_CHECK(midi.declaredTracks == midi.tracks.size(),
               QStringLiteral("%1 tracks declared, %2 written")
                   .arg(midi.declaredTracks)
                   .arg(midi.tracks.size()));
    return 0;
}
