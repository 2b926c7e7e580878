// Times the playback schedule of a dense song: 13 tracks over 5 minutes at 120 bpm, seven of
// them sixteenth-note melodies, six of them loop blocks of a sixteenth-note pattern, a chord
// per bar and the metronome. Every build renders, humanizes and sorts the whole song.
#include "zurel/audio/playbackschedule.h"
#include "zurel/content/looplibrary.h"
#include "zurel/model/project.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kTracks = 13;
constexpr int kMelodyTracks = 7;
constexpr double kSongBeats = 600; // 5 minutes at 120 bpm
constexpr double kLoopBlockBeats = 32;
constexpr int kRuns = 15;

// Writes a content file with one rhythm, "denso", and six layers of one variant each, the layers
// that the loop blocks of fillSong name. Returns false when the file can't be opened or takes
// fewer bytes than given; a failed mkpath shows up as a failed open.
bool writeContent(const QString& root)
{
    QJsonArray layers;
    QJsonArray variants;
    for (int l = 0; l < kTracks - kMelodyTracks; ++l) {
        const QString id = QStringLiteral("capa%1").arg(l);
        // Layer 0 is the one layer marked as not pitched.
        layers.append(QJsonObject{{QStringLiteral("id"), id},
                                  {QStringLiteral("rhythmId"), QStringLiteral("denso")},
                                  {QStringLiteral("pitched"), l != 0}});
        QJsonArray notes;
        // Sixteen notes of 0.25 beats fill the 4 beats of the variant's single bar. Steps of 5
        // modulo 24 don't repeat within 16 notes, so each pitch from 48 to 71 occurs at most once;
        // velocities run from 70 to 85.
        for (int n = 0; n < 16; ++n)
            notes.append(QJsonObject{{QStringLiteral("pitch"), 48 + (n * 5 + l) % 24},
                                     {QStringLiteral("startBeat"), n * 0.25},
                                     {QStringLiteral("durationBeats"), 0.25},
                                     {QStringLiteral("velocity"), 70 + n}});
        variants.append(QJsonObject{{QStringLiteral("layerId"), id},
                                    {QStringLiteral("section"), QStringLiteral("Normal")},
                                    {QStringLiteral("variantIndex"), 1},
                                    {QStringLiteral("durationBars"), 1},
                                    {QStringLiteral("notes"), notes}});
    }
    const QJsonObject package{
        {QStringLiteral("rhythm"), QJsonObject{{QStringLiteral("id"), QStringLiteral("denso")}}},
        {QStringLiteral("loopLayers"), layers},
        {QStringLiteral("loopVariants"), variants}};
    QDir().mkpath(root + QStringLiteral("/installed"));
    QFile file(root + QStringLiteral("/installed/denso.content.json"));
    const QByteArray bytes = QJsonDocument(package).toJson();
    // Closing the file flushes what is still buffered; that happens as it goes out of scope here,
    // before main reloads the library.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

void fillSong(Project& song)
{
    for (int t = 0; t < kTracks; ++t) {
        Track track;
        // Fixed seeds, 100 to 112, give each track its own humanizing and keep the input the same
        // from one run to the next.
        track.humanize.seed = quint32(100 + t);
        if (t < kMelodyTracks) {
            // Block starts run 0, 16, ... 592, which makes 38 blocks and 2,432 notes per melody
            // track.
            for (double start = 0; start < kSongBeats; start += 16) {
                MelodyBlock block;
                block.startBeat = start;
                block.durationBeats = 16;
                // Pitches stay within 48 to 83. Velocities climb from 60 to 119 over the first 60
                // notes, and the last four start again at 60.
                for (int n = 0; n < 64; ++n)
                    block.notes.append({48 + (n * 7 + t) % 36, n * 0.25, 0.25, 60 + n % 60});
                track.melodyBlocks.append(block);
            }
        } else {
            for (double start = 0; start < kSongBeats; start += kLoopBlockBeats) {
                LoopBlock block;
                block.startBeat = start;
                // 600 beats aren't a multiple of 32: the 19th block starts at 576 and is cut to
                // the 24 beats left.
                block.durationBeats = std::min(kLoopBlockBeats, kSongBeats - start);
                block.rhythmId = QStringLiteral("denso");
                // Tracks 7 to 12 map to capa0 to capa5, the ids that writeContent gave the layers.
                // Both loops must keep counting from kMelodyTracks in the same way.
                block.layerId = QStringLiteral("capa%1").arg(t - kMelodyTracks);
                track.loopBlocks.append(block);
            }
        }
        song.tracks.append(track);
    }
    const int degrees[] = {1, 4, 5, 1, 6, 2, 5, 1};
    // 150 bars of one chord each, the eight degrees repeating: bar 8 takes degree 1 again.
    for (int bar = 0; bar < int(kSongBeats / 4); ++bar) {
        HarmonyDegreeEvent chord;
        chord.degree = degrees[bar % 8];
        chord.durationBeats = 4;
        song.harmonyTrack.ensureBlockForBar(bar).events.append(chord);
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid() || !writeContent(dir.path())) {
        std::fprintf(stderr, "cannot write the loop content\n");
        return 1;
    }
    // The library reads from the temporary folder, so dir is declared before it and outlives it.
    LoopLibrary loops(dir.path(), nullptr);
    loops.reload();
    Project song;
    fillSong(song);

    PlaybackSchedule::Options options;
    options.metronomeEnabled = true;
    std::vector<double> msecs;
    qsizetype events = 0;
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer timer;
        timer.start();
        const PlaybackSchedule schedule = PlaybackSchedule::build(&song, &loops, options);
        // The time is taken while the schedule is still alive, so freeing its events at the end of
        // the iteration isn't counted.
        msecs.push_back(timer.nsecsElapsed() / 1e6);
        events = schedule.events.size();
    }
    // Sorting puts the best run in front and the worst at the back; with 15 runs the median is
    // index 7.
    std::sort(msecs.begin(), msecs.end());
    std::printf("buildSchedule, %d tracks over %.0f beats (5 min at 120 bpm): "
                "median %.2f ms, best %.2f ms, worst %.2f ms over %d runs; %lld events\n",
                kTracks, kSongBeats, msecs[msecs.size() / 2], msecs.front(), msecs.back(), kRuns,
                static_cast<long long>(events));
    return 0;
}
