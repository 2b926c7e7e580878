// Times the audio export of a fixture song (8 tracks of shipped loops and a chord a bar,
// 3 minutes, no voice) to WAV and MP3 through the shipped General MIDI bank, against the
// command-line renderer on the same song's MIDI file (fluidsynth, then lame for MP3), in the
// same run, and prints the time ratios.
#include "testsupport/copyfolder.h"
#include "zurel/audio/audioexporter.h"
#include "zurel/audio/midiexporter.h"
#include "zurel/content/instrumentlibrary.h"
#include "zurel/content/looplibrary.h"
#include "zurel/model/project.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int kBpm = 96;
constexpr double kSongBeats = 288; // 3 minutes at 96 bpm
constexpr int kTracks = 8;

// Layers of the shipped 4/4 rhythms, each on a track with one block over the whole song.
bool fillSong(Project& song, const LoopLibrary& loops)
{
    song.name = QStringLiteral("Prueba de exportación");
    song.bpm = kBpm;
    // Takes layers in the library's order until the song has kTracks. The break leaves just the
    // inner loop; later rhythms then stop at their first layer, so the count never passes kTracks.
    for (const Rhythm& rhythm : loops.rhythms()) {
        if (rhythm.timeSignature.numerator != 4 || rhythm.timeSignature.denominator != 4)
            continue;
        for (const LoopLayer& layer : loops.layersForRhythm(rhythm.id)) {
            if (song.tracks.size() == kTracks)
                break;
            Track track;
            track.name = layer.label;
            track.instrumentId = layer.instrumentId;
            track.isAccompaniment = true;
            track.layerId = layer.id;
            LoopBlock block;
            block.rhythmId = rhythm.id;
            block.layerId = layer.id;
            // One block spans all 288 beats, so the loop has to be repeated by the renderer and
            // the song stays at three minutes whatever the loop's own length.
            block.durationBeats = kSongBeats;
            track.loopBlocks.append(block);
            song.tracks.append(track);
        }
    }
    const int degrees[] = {1, 4, 5, 1, 6, 2, 5, 1};
    // 288 beats make 72 bars, one chord in each, with the eight degrees repeating nine times.
    for (int bar = 0; bar < int(kSongBeats / 4); ++bar) {
        HarmonyDegreeEvent chord;
        chord.degree = degrees[bar % 8];
        chord.durationBeats = 4;
        song.harmonyTrack.ensureBlockForBar(bar).events.append(chord);
    }
    // A short song would make the timings incomparable between runs, so main stops when this is
    // false.
    return song.tracks.size() == kTracks;
}

// Wall time of a program run in seconds, -1 when it fails.
double runProgram(const QString& program, const QStringList& arguments)
{
    QProcess process;
    // Merging the channels lets the single readAll below print the program's standard output along
    // with its errors.
    process.setProcessChannelMode(QProcess::MergedChannels);
    QElapsedTimer timer;
    timer.start();
    process.start(program, arguments);
    // A program that can't start, or runs beyond 600000 ms (ten minutes), fails the wait. The exit
    // code means something only after a normal exit, so it is tested last.
    if (!process.waitForFinished(600000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0) {
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(program), process.readAll().constData());
        return -1;
    }
    // Process start-up and the loading of its files count too, since the timer began before start.
    return timer.nsecsElapsed() / 1e9;
}

double megabytes(const QString& path)
{
    // Decimal megabytes of 1,000,000 bytes; a file that doesn't exist counts as 0.
    return QFileInfo(path).size() / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString bank = QStringLiteral(ZUREL_GM_BANK);
    if (!QFileInfo::exists(bank)) {
        std::fprintf(stderr, "the staged General MIDI bank is missing: %s\n", qPrintable(bank));
        return 1;
    }
    // Both tools are looked up before the exports, so a missing one ends the run at once and not
    // after the long renders. findExecutable gives an empty string when the program isn't in the
    // PATH.
    const QString fluidsynth = QStandardPaths::findExecutable(QStringLiteral("fluidsynth"));
    const QString lame = QStandardPaths::findExecutable(QStringLiteral("lame"));
    if (fluidsynth.isEmpty() || lame.isEmpty()) {
        std::fprintf(stderr, "fluidsynth and lame must be installed\n");
        return 1;
    }
    QTemporaryDir dir;
    // The loop library works on a copy of the shipped loops in the temporary folder, not on the
    // resources folder itself.
    const QString root = dir.filePath(QStringLiteral("loops"));
    if (!dir.isValid() || !testsupport::copyFolder(QStringLiteral(ZUREL_RESOURCES_DIR "/loops"), root)) {
        std::fprintf(stderr, "cannot copy the shipped loops\n");
        return 1;
    }
    // The loop library holds on to this instrument library's address, so the instruments are
    // declared first and loaded before reload runs.
    InstrumentLibrary instruments(dir.filePath(QStringLiteral("soundfonts")));
    instruments.loadBuiltinGmInstruments();
    LoopLibrary loops(root, &instruments);
    loops.reload();
    Project song;
    if (!fillSong(song, loops)) {
        std::fprintf(stderr, "the shipped loops give fewer than %d layers in 4/4\n", kTracks);
        return 1;
    }

    const QString wav = dir.filePath(QStringLiteral("cancion.wav"));
    const QString mp3 = dir.filePath(QStringLiteral("cancion.mp3"));
    const QString mid = dir.filePath(QStringLiteral("cancion.mid"));
    const QString cliWav = dir.filePath(QStringLiteral("cli.wav"));
    const QString cliMp3 = dir.filePath(QStringLiteral("cli.mp3"));
    QString error;

    QElapsedTimer timer;
    // Each export is timed once, with no warm-up, WAV first.
    timer.start();
    if (!AudioExporter::exportWav(song, dir.path(), &loops, &instruments, bank, wav, &error)) {
        std::fprintf(stderr, "WAV export failed: %s\n", qPrintable(error));
        return 1;
    }
    const double wavSeconds = timer.nsecsElapsed() / 1e9;
    timer.restart();
    // This export starts from the song and not from the WAV just written, so its time covers
    // rendering and encoding. That is why it is set against fluidsynth and lame together.
    if (!AudioExporter::exportMp3(song, dir.path(), &loops, &instruments, bank, mp3, &error)) {
        std::fprintf(stderr, "MP3 export failed: %s\n", qPrintable(error));
        return 1;
    }
    // Read before the MIDI export, whose time belongs to neither side of the comparison.
    const double mp3Seconds = timer.nsecsElapsed() / 1e9;
    if (!MidiExporter::exportProject(song, &loops, &instruments, mid, &error)) {
        std::fprintf(stderr, "MIDI export failed: %s\n", qPrintable(error));
        return 1;
    }

    // The same bank renders to a 16-bit WAV at 44100 Hz. With -ni there is no MIDI input and no
    // interactive shell, so the program ends with the song instead of waiting at a prompt.
    const double renderSeconds = runProgram(
        fluidsynth, {QStringLiteral("-ni"), QStringLiteral("-q"), QStringLiteral("-g"),
                     QStringLiteral("0.6"), QStringLiteral("-r"), QStringLiteral("44100"),
                     QStringLiteral("-O"), QStringLiteral("s16"), QStringLiteral("-T"),
                     QStringLiteral("wav"), QStringLiteral("-F"), cliWav, bank, mid});
    // lame reads the WAV that fluidsynth wrote, so a failed render skips it and passes the -1 on.
    // The MP3 has a constant 192 kbps.
    const double encodeSeconds = renderSeconds < 0 ? -1 : runProgram(
        lame, {QStringLiteral("--quiet"), QStringLiteral("-b"), QStringLiteral("192"),
               QStringLiteral("-q"), QStringLiteral("5"), QStringLiteral("--cbr"),
               QStringLiteral("--noreplaygain"), cliWav, cliMp3});
    // Leaving here also keeps the -1 marks out of the ratios below.
    if (renderSeconds < 0 || encodeSeconds < 0)
        return 1;

    std::printf("audio export, %d tracks of shipped loops and chords, %.0f beats at %d bpm "
                "(%.0f s of song), bank %s:\n",
                kTracks, kSongBeats, kBpm, kSongBeats * 60 / kBpm, qPrintable(QFileInfo(bank).fileName()));
    std::printf("  exportWav      %6.2f s  (%.1f MB)\n", wavSeconds, megabytes(wav));
    std::printf("  exportMp3      %6.2f s  (%.1f MB)\n", mp3Seconds, megabytes(mp3));
    std::printf("  fluidsynth     %6.2f s  (%.1f MB)\n", renderSeconds, megabytes(cliWav));
    std::printf("  lame           %6.2f s  (%.1f MB)\n", encodeSeconds, megabytes(cliMp3));
    std::printf("  WAV ratio: exportWav / fluidsynth = %.2f (target at most 1.0)\n",
                wavSeconds / renderSeconds);
    // For example, an export of 3 s against 2 s of fluidsynth and 2 s of lame gives 0.75.
    std::printf("  MP3 ratio: exportMp3 / (fluidsynth + lame) = %.2f (target at most 1.0)\n",
                mp3Seconds / (renderSeconds + encodeSeconds));
    return 0;
}
