// Times the music editor's start-up to its first paint (staged content and General MIDI
// bank, a temporary home) beside a bare Qt main window in the same run, and prints the
// ratios: with an empty store, and opening a song of 13 tracks of 5,000 notes with
// --proyecto. The start is timed to the paint itself (each program prints the monotonic
// clock there), so what a program does while it quits is not counted; hyperfine's whole
// runs are printed too. Runs on the X server in DISPLAY, else offscreen.
#include "bench/firstpaint/firstpaintclock.h"
#include "bench/songs/largesong.h"
#include "testsupport/temporaryhome.h"

#include "platform/platform.h"
#include "zurel/model/project.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int kNotesPerTrack = 5000;
const QString kSongId = QStringLiteral("grande");

// The large song of the editing benchmarks, in the store as a pupil's song is.
bool writeLargeSong()
{
    Project song;
    benchsongs::fillLargeSong(song, kNotesPerTrack, 100);
    const QString folder = orvane::platform::documentsFolder() + QStringLiteral("/Zurel/") + kSongId;
    QFile file(folder + QStringLiteral("/project.json"));
    const QByteArray json = QJsonDocument(song.toJson()).toJson(QJsonDocument::Compact);
    return QDir().mkpath(folder) && file.open(QIODevice::WriteOnly) && file.write(json) == json.size();
}

double meanMs(const QJsonObject& result)
{
    return result.value(QStringLiteral("mean")).toDouble() * 1000.0;
}

// Whole runs, start to exit, of both programs.
bool printHyperfine(const QString& json)
{
    QProcess hyperfine;
    hyperfine.setWorkingDirectory(QStringLiteral(ZUREL_STAGE_DIR));
    hyperfine.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    hyperfine.start(QStringLiteral("hyperfine"),
                    {QStringLiteral("-N"), QStringLiteral("--warmup"), QStringLiteral("3"),
                     QStringLiteral("--runs"), QStringLiteral("20"), QStringLiteral("--export-json"), json,
                     QStringLiteral("-n"), QStringLiteral("zurel"), QStringLiteral(ZUREL_FIRSTPAINT),
                     QStringLiteral("-n"), QStringLiteral("bare QMainWindow"), QStringLiteral(BARE_FIRSTPAINT)});
    if (!hyperfine.waitForFinished(600000) || hyperfine.exitCode() != 0) {
        std::fprintf(stderr, "hyperfine failed (is it installed?)\n");
        return false;
    }
    QFile file(json);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QJsonArray results = QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("results")).toArray();
    if (results.size() != 2)
        return false;
    const double zurel = meanMs(results.at(0).toObject());
    const double bare = meanMs(results.at(1).toObject());
    std::printf("whole runs to the quit after the first paint (hyperfine): zurel %.1f ms, bare %.1f ms, ratio %.2f\n",
                zurel, bare, zurel / bare);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    testsupport::TemporaryHome home;
    if (!home.isValid())
        return 1;
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("JACK_NO_START_SERVER", "1");
    QCoreApplication app(argc, argv);
    std::printf("platform: %s\n", qEnvironmentVariableIsEmpty("DISPLAY") ? "offscreen" : "xcb");

    QTemporaryDir temp;
    if (!temp.isValid() || !writeLargeSong())
        return 1;
    const QString stage = QStringLiteral(ZUREL_STAGE_DIR);
    const double bare = firstpaint::medianMsToFirstPaint(QStringLiteral(BARE_FIRSTPAINT), {}, stage);
    const double empty = firstpaint::medianMsToFirstPaint(QStringLiteral(ZUREL_FIRSTPAINT), {}, stage);
    const double withSong = firstpaint::medianMsToFirstPaint(
        QStringLiteral(ZUREL_FIRSTPAINT), {QStringLiteral("--proyecto"), kSongId}, stage);
    if (bare < 0 || empty < 0 || withSong < 0) {
        std::fprintf(stderr, "a program did not reach its first paint\n");
        return 1;
    }
    std::printf("start to first paint, medians: bare QMainWindow %.1f ms; zurel %.1f ms = %.2fx (goal: at most 3);"
                " zurel with %d x %d notes %.1f ms = %.2fx (goal: at most 8)\n",
                bare, empty, empty / bare, benchsongs::kLargeSongTracks, kNotesPerTrack, withSong, withSong / bare);
    return printHyperfine(temp.filePath(QStringLiteral("hyperfine.json"))) ? 0 : 1;
}
