// Times the project list over 1,000 project folders (each a real "project.json" of a
// four-track song) and the console self-test on the shipped content and General MIDI bank.
#include "zurel/app/localstorageprovider.h"
#include "zurel/app/selftest.h"
#include "zurel/model/project.h"

#include "common/savefile.h"
#include "testsupport/temporaryhome.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Each folder holds one project file, so the listing opens up to this many small files per run and
// the printed count can be checked against it.
constexpr int kProjects = 1000;
constexpr int kListRuns = 10;
constexpr int kSelfTestRuns = 3;

// The text depends only on the index, so every run of the benchmark writes the same projects: 4
// tracks of 32 notes, 128 notes in each.
QByteArray songText(int index)
{
    Project song;
    song.name = QStringLiteral("Canción %1").arg(index);
    for (int t = 0; t < 4; ++t) {
        Track track;
        track.name = QStringLiteral("Pista %1").arg(t);
        MelodyBlock block;
        // Fits the notes exactly: the last one starts at beat 31 * 0.5 = 15.5 and ends at 16.
        block.durationBeats = 16;
        // Pitches stay within 60 to 83. Steps of 7 modulo 24 visit all 24 pitches before
        // repeating, and t shifts each track by one: note 4 of track 1 gets 60 + 29 % 24 = 65.
        for (int n = 0; n < 32; ++n)
            block.notes.append(NoteEvent{60 + (n * 7 + t) % 24, n * 0.5, 0.5, 90});
        track.melodyBlocks.append(block);
        song.tracks.append(track);
    }
    return QJsonDocument(song.toJson()).toJson(QJsonDocument::Indented);
}

// Sorts its own copy, so the caller's list keeps its order. The list must not be empty. With an
// even count it takes the upper of the two middle values: index 5 of 10 list runs, index 1 of 3
// self-test runs.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Expects a fresh target, because QFile::copy refuses to overwrite. The first failed copy stops
// the staging.
bool stageResources(const QString& target)
{
    const QString staged = QStringLiteral(ZUREL_STAGED_RESOURCES_DIR);
    QDirIterator it(staged + QStringLiteral("/loops"), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        if (source.endsWith(QLatin1String("manifest.json")))
            continue;
        // Cuts the staged prefix but keeps the slash after it, so ".../loops/a/b" lands in target
        // + "/loops/a/b".
        const QString copy = target + source.mid(staged.size());
        // QFile::copy does not create missing folders.
        QDir().mkpath(QFileInfo(copy).absolutePath());
        if (!QFile::copy(source, copy))
            return false;
    }
    QDir().mkpath(target + QStringLiteral("/soundfonts"));
    // The bank is linked, not copied. A bank that does not exist gives an empty canonical path,
    // and the link then fails.
    return QFile::link(
        QFileInfo(staged + QStringLiteral("/soundfonts/zurel_bank_gm.sf2")).canonicalFilePath(),
        target + QStringLiteral("/soundfonts/zurel_bank_gm.sf2"));
}

} // namespace

int main(int argc, char** argv)
{
    testsupport::TemporaryHome home; // the self-test and the store never see the real home
    if (!home.isValid())
        return 1;
    QCoreApplication app(argc, argv);

    const QString root = home.path() + QStringLiteral("/proyectos");
    for (int i = 0; i < kProjects; ++i) {
        const QString path = root + QStringLiteral("/cancion_%1/project.json").arg(i);
        QDir().mkpath(QFileInfo(path).absolutePath());
        if (!orvane::saveFile(path, songText(i))) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    LocalStorageProvider store(root);
    std::vector<double> listTimes;
    qsizetype listed = 0;
    for (int run = 0; run < kListRuns; ++run) {
        QElapsedTimer timer;
        timer.start();
        // Only the last run's count is kept for the report.
        listed = store.listProjects().size();
        listTimes.push_back(timer.nsecsElapsed() / 1e6);
    }
    // Project 0 stands for the file size; a longer index adds only a digit or two to the name.
    std::printf("listProjects, %d folders (%.1f KB project.json each): %lld listed, median %.1f ms, "
                "best %.1f ms (%d runs)\n",
                kProjects, songText(0).size() / 1024.0, static_cast<long long>(listed),
                median(listTimes),
                *std::min_element(listTimes.begin(), listTimes.end()), kListRuns);

    const QString resources = home.path() + QStringLiteral("/Zurel/resources");
    if (!stageResources(resources)) {
        std::fprintf(stderr, "cannot stage the shipped resources\n");
        return 1;
    }
    std::FILE* sink = std::fopen("/dev/null", "w");
    std::vector<double> selfTestTimes;
    int exitCode = 0;
    // Every run gets the same resources and the same output folder. The exit code shown below is
    // the last run's.
    for (int run = 0; run < kSelfTestRuns; ++run) {
        QElapsedTimer timer;
        timer.start();
        exitCode = runSelfTest(resources, home.path() + QStringLiteral("/salida"), sink);
        selfTestTimes.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::fclose(sink);
    std::printf("self-test on the shipped content: exit %d, median %.0f ms, best %.0f ms (%d runs)\n",
                exitCode, median(selfTestTimes),
                *std::min_element(selfTestTimes.begin(), selfTestTimes.end()), kSelfTestRuns);
    return 0;
}
