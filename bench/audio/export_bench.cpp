// Times the audio export of fixture songs (8 tracks of shipped loops, a chord a bar and a
// melody, no voice) of 1, 3, 10 and 30 minutes to WAV and MP3 through the shipped General
// MIDI bank, against the command-line renderer on the same song's MIDI file and bank in the
// same run: `fluidsynth -F` for WAV, `fluidsynth` piped into `lame` for MP3. Every run is a
// process of its own, so its time, CPU time and peak memory are the kernel's own counts.
// The WAV export is timed twice: with no bank loaded before it, and as in the editor, whose
// player holds the bank from start-up (FluidSynth then shares its samples). It prints the
// ratios, the growth with length, how far the several synthesisers' sum lies
// from the render on one, and what FluidSynth's OpenMP threads cost in the export and the
// live player under each wait policy. The MP3 encoding of the exported WAV is also timed
// alone, as one LAME stream and in pieces on every core.
//
//     export_bench [--runs=N] [minutes ...]      default 1 run each, 1 3 10 30
//
// With several runs, the programs take turns and each line shows its fastest run (its
// highest peak memory): on a busy machine the best of a few is the fairest comparison.
#include "processrun.h"

#include "testsupport/copyfolder.h"
#include "zurel/audio/audioexporter.h"
#include "zurel/audio/midiexporter.h"
#include "zurel/audio/mp3writer.h"
#include "zurel/audio/songmixstream.h"
#include "zurel/audio/soundfontplayer.h"
#include "zurel/content/instrumentlibrary.h"
#include "zurel/content/looplibrary.h"
#include "zurel/model/project.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <sndfile.h>

#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

namespace {

constexpr int kBpm = 96;
constexpr int kTracks = 8;
// A song of exactly 30:00 plus a humanized tail would pass the longest song: the longest
// fixture stops a bar short of it.
constexpr double kLongestBeats = 30 * kBpm - 8;

const QString kBank = QStringLiteral(ZUREL_GM_BANK);

double songBeats(int minutes)
{
    return std::min(double(minutes * kBpm), kLongestBeats);
}

// Layers of the shipped 4/4 rhythms, each on a track with one block over the whole song,
// a chord a bar and a flute line of a note a beat.
bool fillSong(Project& song, const LoopLibrary& loops, double beats)
{
    song.name = QStringLiteral("Prueba de exportación");
    song.bpm = kBpm;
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
            block.durationBeats = beats;
            track.loopBlocks.append(block);
            song.tracks.append(track);
        }
    }
    const int degrees[] = {1, 4, 5, 1, 6, 2, 5, 1};
    for (int bar = 0; bar < int(beats / 4); ++bar) {
        HarmonyDegreeEvent chord;
        chord.degree = degrees[bar % 8];
        chord.durationBeats = 4;
        song.harmonyTrack.ensureBlockForBar(bar).events.append(chord);
    }
    Track melody;
    melody.name = QStringLiteral("Melodía");
    melody.instrumentId = QStringLiteral("gm_flauta");
    MelodyBlock block;
    block.durationBeats = beats;
    const int scale[] = {0, 2, 4, 5, 7, 9, 11, 12, 11, 9, 7, 5, 4, 2};
    for (int beat = 0; beat < int(beats); ++beat) {
        NoteEvent note;
        note.pitch = 72 + scale[beat % 14];
        note.startBeat = beat;
        note.durationBeats = 0.9;
        note.velocity = 80 + beat % 20;
        block.notes.append(note);
    }
    melody.melodyBlocks.append(block);
    song.tracks.append(melody);
    return song.tracks.size() == kTracks + 1;
}

struct Content
{
    explicit Content(const QString& folder)
        : instruments(folder + QStringLiteral("/soundfonts"))
        , loops(folder + QStringLiteral("/loops"), &instruments)
    {
        instruments.loadBuiltinGmInstruments();
        loops.reload();
    }
    InstrumentLibrary instruments;
    LoopLibrary loops;
};

// --export wav|mp3 <minutes> <folder> <out> <threads> <one synth 0|1> [held]: prints the
// export's own seconds. With `held`, the export starts once a live player has loaded the
// bank in the background, as the editor's has by the time a pupil exports.
int exportChild(const QStringList& args)
{
    if (args.size() < 7)
        return 2;
    Content content(args.at(3));
    Project song;
    if (!fillSong(song, content.loops, songBeats(args.at(2).toInt())))
        return 1;
    std::unique_ptr<SoundfontPlayer> editor;
    if (args.size() > 7 && args.at(7) == QLatin1String("held")) {
        editor = std::make_unique<SoundfontPlayer>(SoundfontPlayer::Mode::Realtime, kBank);
        bool loaded = false;
        QEventLoop wait;
        QObject::connect(editor.get(), &SoundfontPlayer::gmBankReady, &wait, [&](bool ok) {
            loaded = ok;
            wait.quit();
        });
        wait.exec();
        if (!loaded)
            return 1;
    }
    MixOptions options;
    options.threads = args.at(5).toInt();
    options.oneSynth = args.at(6) == QLatin1String("1");
    QString error;
    QElapsedTimer timer;
    timer.start();
    const bool ok = args.at(1) == QLatin1String("mp3")
                        ? AudioExporter::exportMp3(song, args.at(3), &content.loops,
                                                   &content.instruments, kBank, args.at(4),
                                                   &error, options)
                        : AudioExporter::exportWav(song, args.at(3), &content.loops,
                                                   &content.instruments, kBank, args.at(4),
                                                   &error, options);
    if (!ok) {
        std::fprintf(stderr, "export failed: %s\n", qPrintable(error));
        return 1;
    }
    std::printf("%.4f\n", double(timer.nsecsElapsed()) / 1e9);
    return 0;
}

// --encode <wav> <out> <threads>: the WAV, read block by block, into an Mp3Writer (1 thread
// for the single stream, 0 for pieces on every core); prints the seconds.
int encodeChild(const QStringList& args)
{
    if (args.size() < 4)
        return 2;
    SF_INFO info{};
    SNDFILE* in = sf_open(QFile::encodeName(args.at(1)).constData(), SFM_READ, &info);
    QFile out(args.at(2));
    if (!in || info.channels != 2 || !out.open(QIODevice::WriteOnly)) {
        if (in)
            sf_close(in);
        return 1;
    }
    QElapsedTimer timer;
    timer.start();
    bool ok = true;
    QString error;
    {
        Mp3Writer writer(out, args.at(3).toInt());
        std::vector<float> block(2 * 8192);
        sf_count_t got = 0;
        while (ok && (got = sf_readf_float(in, block.data(), 8192)) > 0)
            ok = writer.write(block.data(), got);
        ok = writer.finish(&error) && ok;
    }
    sf_close(in);
    if (!ok || !out.flush()) {
        std::fprintf(stderr, "encoding failed: %s\n", qPrintable(error));
        return 1;
    }
    std::printf("%.4f\n", double(timer.nsecsElapsed()) / 1e9);
    return 0;
}

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
           + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// --live: the live player's bank load, then 20 s of sound rendered as its driver would,
// with chords struck every half second. Prints load wall, load CPU, render wall, render
// CPU (all threads of the process, the OpenMP team's spinning included).
int liveChild()
{
    SoundfontPlayer live(SoundfontPlayer::Mode::Realtime);
    double cpu = cpuSeconds();
    QElapsedTimer timer;
    timer.start();
    if (!live.loadGmBank(kBank))
        return 1;
    const double loadWall = double(timer.nsecsElapsed()) / 1e9;
    const double loadCpu = cpuSeconds() - cpu;
    // Settle: a spinning team would go on burning CPU here, counted in the render.
    for (int c = 0; c < 9; ++c)
        live.selectGmProgram(c, c * 9);
    std::vector<float> buffer(2 * 512);
    cpu = cpuSeconds();
    timer.restart();
    const int blocks = 20 * 44100 / 512;
    for (int b = 0; b < blocks; ++b) {
        if (b % 43 == 0) {
            for (int c = 0; c < 9; ++c) {
                live.noteOff(c, 48 + (b / 43 + c * 3 - 1) % 24);
                live.noteOn(c, 48 + (b / 43 + c * 3) % 24, 90);
            }
        }
        if (live.hasAudioDriver())
            QThread::usleep(11610); // the driver renders; this thread only plays the notes
        else
            live.renderFloat(buffer.data(), 512);
    }
    std::printf("%.4f %.4f %.4f %.4f %d\n", loadWall, loadCpu,
                double(timer.nsecsElapsed()) / 1e9, cpuSeconds() - cpu,
                int(live.hasAudioDriver()));
    return 0;
}

struct Comparison
{
    bool ok = false;
    qint64 framesA = 0;
    qint64 framesB = 0;
    double rmsA = 0;
    double rmsB = 0;
    double rmsDifference = 0;
};

// Both files read block by block: no song is held whole.
Comparison compareWavs(const QString& a, const QString& b)
{
    Comparison result;
    SF_INFO infoA{};
    SF_INFO infoB{};
    SNDFILE* fa = sf_open(QFile::encodeName(a).constData(), SFM_READ, &infoA);
    SNDFILE* fb = sf_open(QFile::encodeName(b).constData(), SFM_READ, &infoB);
    if (fa && fb) {
        result.framesA = infoA.frames;
        result.framesB = infoB.frames;
        std::vector<float> ba(2 * 65536);
        std::vector<float> bb(2 * 65536);
        double sa = 0, sb = 0, sd = 0;
        qint64 n = 0;
        for (;;) {
            const sf_count_t ga = sf_readf_float(fa, ba.data(), 65536);
            const sf_count_t gb = sf_readf_float(fb, bb.data(), 65536);
            const sf_count_t g = std::min(ga, gb);
            for (sf_count_t i = 0; i < 2 * g; ++i) {
                sa += double(ba[i]) * ba[i];
                sb += double(bb[i]) * bb[i];
                const double d = double(ba[i]) - bb[i];
                sd += d * d;
            }
            n += 2 * g;
            if (g < 65536)
                break;
        }
        if (n > 0) {
            result.rmsA = std::sqrt(sa / n);
            result.rmsB = std::sqrt(sb / n);
            result.rmsDifference = std::sqrt(sd / n);
            result.ok = true;
        }
    }
    if (fa)
        sf_close(fa);
    if (fb)
        sf_close(fb);
    return result;
}

// The kernel's load averages: on a shared machine the figures mean little without them.
QString loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("unknown");
    const QList<QByteArray> parts = file.readAll().split(' ');
    return parts.size() >= 3 ? QString::fromLatin1(parts[0] + ' ' + parts[1] + ' ' + parts[2])
                             : QStringLiteral("unknown");
}

double decibels(double ratio)
{
    return ratio > 0 ? 20 * std::log10(ratio) : -INFINITY;
}

// Least-squares slope of log(time) over log(minutes): 1 is linear.
double exponent(const std::vector<double>& minutes, const std::vector<double>& seconds)
{
    const size_t n = minutes.size();
    if (n < 2)
        return NAN;
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (size_t i = 0; i < n; ++i) {
        const double x = std::log(minutes[i]);
        const double y = std::log(seconds[i]);
        sx += x;
        sy += y;
        sxx += x * x;
        sxy += x * y;
    }
    return (n * sxy - sx * sy) / (n * sxx - sx * sx);
}

struct Bench
{
    QString folder;
    QString fluidsynth;
    QString lame;
    int cores = 1;

    processrun::Figures ours(const QString& format, int minutes, const QString& out,
                             int threads, bool oneSynth,
                             const QList<QPair<QByteArray, QByteArray>>& environment = {},
                             const QList<QByteArray>& unset = {}, bool held = false) const
    {
        QStringList args{QStringLiteral("--export"), format, QString::number(minutes), folder,
                         out, QString::number(threads),
                         oneSynth ? QStringLiteral("1") : QStringLiteral("0")};
        if (held)
            args.append(QStringLiteral("held"));
        return processrun::run({{processrun::self(), args, environment, unset}});
    }
    // The export as the editor runs it: its player already holds the bank.
    processrun::Figures oursHeld(const QString& format, int minutes, const QString& out) const
    {
        return ours(format, minutes, out, 0, false, {}, {}, true);
    }
    // fluidsynth -ni -q -g 0.6 -r 44100 -O s16 -T <type> -F <out> <bank> <mid>
    processrun::Command render(const QString& type, const QString& out, const QString& mid) const
    {
        return {fluidsynth,
                {QStringLiteral("-ni"), QStringLiteral("-q"), QStringLiteral("-g"),
                 QStringLiteral("0.6"), QStringLiteral("-r"), QStringLiteral("44100"),
                 QStringLiteral("-O"), QStringLiteral("s16"), QStringLiteral("-T"), type,
                 QStringLiteral("-F"), out, kBank, mid},
                {},
                {}};
    }
    processrun::Figures encode(const QString& wav, const QString& out, int threads) const
    {
        return processrun::run({{processrun::self(),
                                 {QStringLiteral("--encode"), wav, out, QString::number(threads)},
                                 {},
                                 {}}});
    }
    processrun::Figures cliWav(const QString& mid, const QString& out) const
    {
        return processrun::run({render(QStringLiteral("wav"), out, mid)});
    }
    processrun::Figures cliMp3(const QString& mid, const QString& out) const
    {
        return processrun::run(
            {render(QStringLiteral("raw"), QStringLiteral("/dev/stdout"), mid),
             {lame,
              {QStringLiteral("--quiet"), QStringLiteral("-r"), QStringLiteral("-s"),
               QStringLiteral("44.1"), QStringLiteral("--bitwidth"), QStringLiteral("16"),
               QStringLiteral("--signed"), QStringLiteral("--little-endian"),
               QStringLiteral("-b"), QStringLiteral("192"), QStringLiteral("-q"),
               QStringLiteral("5"), QStringLiteral("--cbr"), QStringLiteral("--noreplaygain"),
               QStringLiteral("-"), out},
              {},
              {},
              true}});
    }
};

double exportSeconds(const processrun::Figures& figures)
{
    return figures.ok ? figures.output.trimmed().toDouble() : NAN;
}

double wallSeconds(const processrun::Figures& figures)
{
    return figures.ok ? figures.wallSeconds : NAN;
}

// Keeps the faster run's figures and the higher of the two peaks; a failed run spoils both.
void keepBest(processrun::Figures& best, const processrun::Figures& run, bool first,
              double (*seconds)(const processrun::Figures&))
{
    if (first) {
        best = run;
        return;
    }
    const double peak = std::max(best.peakMiB, run.peakMiB);
    const bool ok = best.ok && run.ok;
    if (seconds(run) < seconds(best))
        best = run;
    best.peakMiB = peak;
    best.ok = ok;
}

void printRun(const char* what, const processrun::Figures& f, double seconds)
{
    std::printf("    %-34s %7.2f s  cpu %7.2f s  peak %7.1f MiB%s\n", what, seconds,
                f.cpuSeconds, f.peakMiB, f.ok ? "" : "  (FAILED)");
}

bool makeMidi(const Content& content, int minutes, const QString& mid)
{
    Project song;
    if (!fillSong(song, content.loops, songBeats(minutes)))
        return false;
    QString error;
    return MidiExporter::exportProject(song, &content.loops, &content.instruments, mid, &error);
}

} // namespace

int main(int argc, char** argv)
{
    // With no sound server on the machine, JACK must not try to start one for the live player.
    qputenv("JACK_NO_START_SERVER", "1");
    // Each line as soon as it is known: the whole run takes minutes.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() > 1 && args.at(1) == QLatin1String("--export"))
        return exportChild(args.mid(1));
    if (args.size() > 1 && args.at(1) == QLatin1String("--encode"))
        return encodeChild(args.mid(1));
    if (args.size() > 1 && args.at(1) == QLatin1String("--live"))
        return liveChild();

    if (!QFileInfo::exists(kBank)) {
        std::fprintf(stderr, "the staged General MIDI bank is missing: %s\n", qPrintable(kBank));
        return 1;
    }
    Bench bench;
    bench.fluidsynth = QStandardPaths::findExecutable(QStringLiteral("fluidsynth"));
    bench.lame = QStandardPaths::findExecutable(QStringLiteral("lame"));
    if (bench.fluidsynth.isEmpty() || bench.lame.isEmpty()) {
        std::fprintf(stderr, "fluidsynth and lame must be installed\n");
        return 1;
    }
    bench.cores = std::max(1, int(std::thread::hardware_concurrency()));
    QTemporaryDir dir;
    bench.folder = dir.path();
    if (!dir.isValid()
        || !testsupport::copyFolder(QStringLiteral(ZUREL_RESOURCES_DIR "/loops"),
                                    dir.filePath(QStringLiteral("loops")))) {
        std::fprintf(stderr, "cannot copy the shipped loops\n");
        return 1;
    }
    const Content content(bench.folder);
    std::vector<int> lengths;
    int runs = 1;
    for (int i = 1; i < args.size(); ++i) {
        if (args.at(i).startsWith(QLatin1String("--runs=")))
            runs = std::max(1, args.at(i).mid(7).toInt());
        else
            lengths.push_back(args.at(i).toInt());
    }
    if (lengths.empty())
        lengths = {1, 3, 10, 30};
    const double bankMiB = double(QFileInfo(kBank).size()) / (1024.0 * 1024.0);

    std::printf("audio export: %d tracks of shipped loops, chords and a melody at %d bpm, bank "
                "%s (%.0f MiB), %d cores; each run a process of its own, best of %d\n",
                kTracks, kBpm, qPrintable(QFileInfo(kBank).canonicalFilePath()), bankMiB,
                bench.cores, runs);
    std::printf("machine load at the start (1, 5, 15 minutes): %s\n", qPrintable(loadAverage()));
    std::vector<double> minutesDone, wavTimes, heldWavTimes, mp3Times, cliWavTimes, cliMp3Times;
    double lastPeak = 0, lastCliPeak = 0;
    int lastMinutes = 0;
    for (int minutes : lengths) {
        const QString mid = dir.filePath(QStringLiteral("cancion.mid"));
        if (!makeMidi(content, minutes, mid)) {
            std::fprintf(stderr, "cannot make the song's MIDI file\n");
            return 1;
        }
        const QString wav = dir.filePath(QStringLiteral("cancion.wav"));
        const QString one = dir.filePath(QStringLiteral("un_sintetizador.wav"));
        const QString mp3 = dir.filePath(QStringLiteral("cancion.mp3"));
        const QString cliWavFile = dir.filePath(QStringLiteral("cli.wav"));
        const QString cliMp3File = dir.filePath(QStringLiteral("cli.mp3"));

        const QString encoded = dir.filePath(QStringLiteral("codificado.mp3"));
        processrun::Figures ourWav, heldWav, ourMp3, heldMp3, oneSynth, twoThreads, cliWav, cliMp3,
            lameOne, lamePieces;
        for (int r = 0; r < runs; ++r) {
            const bool first = r == 0;
            keepBest(ourWav, bench.ours(QStringLiteral("wav"), minutes, wav, 0, false), first,
                     exportSeconds);
            keepBest(heldWav,
                     bench.oursHeld(QStringLiteral("wav"), minutes,
                                    dir.filePath(QStringLiteral("held.wav"))),
                     first, exportSeconds);
            keepBest(ourMp3, bench.ours(QStringLiteral("mp3"), minutes, mp3, 0, false), first,
                     exportSeconds);
            keepBest(heldMp3,
                     bench.oursHeld(QStringLiteral("mp3"), minutes,
                                    dir.filePath(QStringLiteral("held.mp3"))),
                     first, exportSeconds);
            keepBest(oneSynth, bench.ours(QStringLiteral("wav"), minutes, one, 0, true), first,
                     exportSeconds);
            keepBest(twoThreads,
                     bench.ours(QStringLiteral("wav"), minutes,
                                dir.filePath(QStringLiteral("t2.wav")), 2, false),
                     first, exportSeconds);
            keepBest(cliWav, bench.cliWav(mid, cliWavFile), first, wallSeconds);
            keepBest(cliMp3, bench.cliMp3(mid, cliMp3File), first, wallSeconds);
            keepBest(lameOne, bench.encode(wav, encoded, 1), first, exportSeconds);
            keepBest(lamePieces, bench.encode(wav, encoded, 0), first, exportSeconds);
        }
        const Comparison sum = compareWavs(wav, one);
        const Comparison threads = compareWavs(wav, dir.filePath(QStringLiteral("t2.wav")));
        const Comparison held = compareWavs(wav, dir.filePath(QStringLiteral("held.wav")));

        const double beats = songBeats(minutes);
        std::printf("\n  %d min (%.0f beats, %.0f s of song):\n", minutes, beats,
                    beats * 60 / kBpm);
        printRun("exportWav (no bank loaded before)", ourWav, exportSeconds(ourWav));
        printRun("exportWav, bank held by a player", heldWav, exportSeconds(heldWav));
        printRun("exportMp3 (no bank loaded before)", ourMp3, exportSeconds(ourMp3));
        printRun("exportMp3, bank held by a player", heldMp3, exportSeconds(heldMp3));
        printRun("exportWav on one synthesiser", oneSynth, exportSeconds(oneSynth));
        printRun("exportWav on two threads", twoThreads, exportSeconds(twoThreads));
        printRun("fluidsynth -F (WAV)", cliWav, cliWav.wallSeconds);
        printRun("fluidsynth | lame (MP3)", cliMp3, cliMp3.wallSeconds);
        printRun("MP3 of the WAV, one LAME stream", lameOne, exportSeconds(lameOne));
        SF_INFO wavInfo{};
        if (SNDFILE* f = sf_open(QFile::encodeName(wav).constData(), SFM_READ, &wavInfo))
            sf_close(f);
        std::printf("    MP3 of the WAV, %3lld pieces of %.1f s %6.2f s  cpu %7.2f s  peak %7.1f "
                    "MiB%s\n",
                    qint64((wavInfo.frames + Mp3Writer::kSegmentFrames - 1)
                           / Mp3Writer::kSegmentFrames),
                    double(Mp3Writer::kSegmentFrames) / 44100, exportSeconds(lamePieces),
                    lamePieces.cpuSeconds, lamePieces.peakMiB, lamePieces.ok ? "" : "  (FAILED)");
        std::printf("    WAV ratio exportWav / fluidsynth            %.2f (target at most 0.5)\n",
                    exportSeconds(ourWav) / cliWav.wallSeconds);
        std::printf("    WAV ratio, bank held (as in the editor)     %.2f (target at most 0.5)\n",
                    exportSeconds(heldWav) / cliWav.wallSeconds);
        std::printf("    MP3 ratio exportMp3 / (fluidsynth | lame)   %.2f (target at most 0.5)\n",
                    exportSeconds(ourMp3) / cliMp3.wallSeconds);
        std::printf("    MP3 ratio, bank held (as in the editor)     %.2f (target at most 0.5)\n",
                    exportSeconds(heldMp3) / cliMp3.wallSeconds);
        std::printf("    one synthesiser / fluidsynth                %.2f\n",
                    exportSeconds(oneSynth) / cliWav.wallSeconds);
        std::printf("    two threads / fluidsynth                    %.2f\n",
                    exportSeconds(twoThreads) / cliWav.wallSeconds);
        std::printf("    sum of synthesisers against one: RMS %.4f and %.4f, difference %.1f dB "
                    "(target at most -35), %lld and %lld frames%s\n",
                    sum.rmsA, sum.rmsB, decibels(sum.rmsDifference / sum.rmsB),
                    sum.framesA, sum.framesB, sum.framesA == sum.framesB ? " (equal)" : " (DIFFER)");
        const auto same = [](const Comparison& c) {
            return c.ok && c.rmsDifference == 0 && c.framesA == c.framesB ? "the same samples"
                                                                         : "DIFFERENT";
        };
        std::printf("    two threads against every core: %s\n", same(threads));
        std::printf("    bank held against no bank loaded before: %s\n", same(held));
        if (ourWav.ok && heldWav.ok && ourMp3.ok && cliWav.ok && cliMp3.ok) {
            minutesDone.push_back(minutes);
            wavTimes.push_back(exportSeconds(ourWav));
            heldWavTimes.push_back(exportSeconds(heldWav));
            mp3Times.push_back(exportSeconds(ourMp3));
            cliWavTimes.push_back(cliWav.wallSeconds);
            cliMp3Times.push_back(cliMp3.wallSeconds);
            lastPeak = std::max(ourWav.peakMiB, ourMp3.peakMiB);
            lastCliPeak = std::max(cliWav.peakMiB, cliMp3.peakMiB);
            lastMinutes = minutes;
        }
        for (const QString& f : {wav, one, mp3, cliWavFile, cliMp3File, mid, encoded,
                                 dir.filePath(QStringLiteral("t2.wav")),
                                 dir.filePath(QStringLiteral("held.wav")),
                                 dir.filePath(QStringLiteral("held.mp3"))})
            QFile::remove(f);
    }

    std::printf("\n  growth with length (exponent of time over minutes, 1 is linear): "
                "exportWav %.2f (bank held %.2f), exportMp3 %.2f, fluidsynth %.2f, "
                "fluidsynth | lame %.2f\n",
                exponent(minutesDone, wavTimes), exponent(minutesDone, heldWavTimes),
                exponent(minutesDone, mp3Times),
                exponent(minutesDone, cliWavTimes), exponent(minutesDone, cliMp3Times));
    if (lastMinutes > 0) {
        const int workers = std::min(bench.cores, SongMixStream::kMaxSynths);
        const double limit = 1.5 * lastCliPeak + workers * bankMiB;
        std::printf("  peak memory at %d min: export %.1f MiB, command line %.1f MiB, limit 1.5 x "
                    "command line + %d workers x bank = %.1f MiB (%s)\n",
                    lastMinutes, lastPeak, lastCliPeak, workers, limit,
                    lastPeak <= limit ? "within" : "OVER");
    }

    std::printf("  machine load after the exports: %s\n", qPrintable(loadAverage()));

    // FluidSynth's OpenMP team: the runtime's own default (a team of one per core, spinning
    // after each use), the passive wait policy, and the one thread the player asks for
    // when OMP_NUM_THREADS is not set.
    const QByteArray team = QByteArray::number(bench.cores);
    struct Policy
    {
        const char* name;
        QList<QPair<QByteArray, QByteArray>> environment;
        QList<QByteArray> unset;
    };
    const Policy policies[] = {
        {"runtime default (team of every core)", {{"OMP_NUM_THREADS", team}}, {"OMP_WAIT_POLICY"}},
        {"OMP_WAIT_POLICY=passive", {{"OMP_NUM_THREADS", team}, {"OMP_WAIT_POLICY", "passive"}}, {}},
        {"one thread (the player's choice)", {}, {"OMP_NUM_THREADS", "OMP_WAIT_POLICY"}},
    };
    std::printf("\n  FluidSynth's OpenMP threads, median of 3 runs each:\n");
    for (const Policy& policy : policies) {
        std::vector<double> wall, cpu, loadWall, loadCpu, renderWall, renderCpu;
        bool driver = false;
        for (int r = 0; r < 3; ++r) {
            const processrun::Figures e = bench.ours(QStringLiteral("wav"), 3,
                                                     dir.filePath(QStringLiteral("omp.wav")), 0,
                                                     false, policy.environment, policy.unset);
            wall.push_back(exportSeconds(e));
            cpu.push_back(e.cpuSeconds);
            const processrun::Figures live = processrun::run(
                {{processrun::self(), {QStringLiteral("--live")}, policy.environment,
                  policy.unset, true}});
            const QList<QByteArray> parts = live.output.trimmed().split(' ');
            if (live.ok && parts.size() == 5) {
                loadWall.push_back(parts[0].toDouble());
                loadCpu.push_back(parts[1].toDouble());
                renderWall.push_back(parts[2].toDouble());
                renderCpu.push_back(parts[3].toDouble());
                driver = parts[4] == "1";
            }
        }
        const auto median = [](std::vector<double> v) -> double {
            if (v.empty())
                return NAN;
            std::sort(v.begin(), v.end());
            return v[v.size() / 2];
        };
        std::printf("    %-38s export 3 min WAV %5.2f s (process cpu %5.2f s); live player: "
                    "bank load %5.3f s (cpu %5.3f s), 20 s of sound %s %5.3f s (cpu %5.3f s)\n",
                    policy.name, median(wall), median(cpu), median(loadWall), median(loadCpu),
                    driver ? "through the sound driver" : "rendered in", median(renderWall),
                    median(renderCpu));
    }
    return 0;
}
