// Times the launcher's saved-project scan over 1,000 music project folders, its recents
// over 30 long songs (each named from its file) against parsing those files whole, and the
// cost of one activity stamp (the launcher stamps every mouse and key event).
#include "suite/proyectosguardados.h"
#include "suite/sesion.h"

#include "platform/platform.h"
#include "testsupport/temporaryhome.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kProjects = 1000;
constexpr int kScanRuns = 15;
constexpr int kStamps = 200000;

// A project.json of a modest song, so each folder costs one realistic read and parse.
QByteArray projectJson(int n)
{
    QJsonArray notes;
    for (int i = 0; i < 64; ++i)
        notes.append(QJsonObject{{"pitch", 60 + i % 12}, {"startBeat", i * 0.5},
                                 {"durationBeats", 0.5}, {"velocity", 90}});
    const QJsonObject song{{"name", QStringLiteral("Canción %1").arg(n)}, {"bpm", 100},
                           {"tracks", QJsonArray{QJsonObject{{"notes", notes}}}}};
    return QJsonDocument(song).toJson();
}

// A long song as the editor writes it: the name comes before the tracks, which hold the bulk.
QByteArray longSongJson(int n)
{
    QJsonArray tracks;
    for (int t = 0; t < 13; ++t) {
        QJsonArray notes;
        for (int i = 0; i < 1500; ++i)
            notes.append(QJsonObject{{"durationBeats", 0.5}, {"pitch", 48 + (i * 7 + t) % 36},
                                     {"startBeat", i * 0.5}, {"velocity", 80 + i % 40}});
        tracks.append(QJsonObject{{"instrumentId", "gm_piano"},
                                  {"melodyBlocks", QJsonArray{QJsonObject{{"notes", notes}}}},
                                  {"name", QStringLiteral("Pista %1").arg(t)}});
    }
    // QJsonObject writes its keys in sorted order, whatever the order here, so "name" lands after
    // "harmonyTrack" and before "tracks". A reader that stops at the name skips nearly all the
    // bytes.
    const QJsonObject song{{"app", "zurel"}, {"audioTracks", QJsonArray{}}, {"bpm", 96},
                           {"formatVersion", 1}, {"harmonyTrack", QJsonObject{{"blocks", QJsonArray{}}}},
                           {"name", QStringLiteral("Canción larga %1").arg(n)}, {"tracks", tracks}};
    return QJsonDocument(song).toJson(QJsonDocument::Indented);
}

// Takes a copy to sort, so the caller's list keeps its run order. The list must not be empty; with
// an even count the upper middle value is returned, index 25 of 50.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    // Made before documentsFolder() is asked for a path, since the generated projects are written
    // below whatever it returns.
    testsupport::TemporaryHome home;
    if (!home.isValid()) {
        std::fprintf(stderr, "cannot create a temporary home\n");
        return 1;
    }
    QCoreApplication app(argc, argv);

    const QString base = orvane::platform::documentsFolder() + "/Zurel";
    for (int n = 0; n < kProjects; ++n) {
        const QString folder = QStringLiteral("%1/proyecto-%2").arg(base).arg(n);
        QDir().mkpath(folder);
        QFile file(folder + "/project.json");
        // A failed write gives -1. The file closes at the end of each pass, so its buffered bytes
        // are out before the scans start.
        if (!file.open(QIODevice::WriteOnly) || file.write(projectJson(n)) < 0) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
            return 1;
        }
    }

    std::vector<double> scans;
    qsizetype found = 0;
    for (int run = 0; run < kScanRuns; ++run) {
        QElapsedTimer timer;
        timer.start();
        // The count is taken inside the timed span and kept from the last run; printing it shows
        // whether the scan met all 1,000 folders or finished early with fewer.
        found = murcano::proyectosGuardados("zurel").size();
        scans.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::printf("proyectosGuardados: %lld project folders, median %.2f ms, best %.2f ms (%d runs)\n",
                static_cast<long long>(found), median(scans),
                *std::min_element(scans.begin(), scans.end()), kScanRuns);

    // The recents: 30 long songs, each looked up as the launcher lists it, against reading
    // and parsing each file whole.
    constexpr int kLongSongs = 30;
    // These go under Largas, beside the Zurel folder, and only after the scans are timed, so they
    // add nothing to the scan figures.
    QStringList longFolders;
    qint64 longBytes = 0;
    for (int n = 0; n < kLongSongs; ++n) {
        const QString folder = QStringLiteral("%1/Largas/cancion-%2")
                                   .arg(orvane::platform::documentsFolder())
                                   .arg(n);
        QDir().mkpath(folder);
        QFile file(folder + "/project.json");
        const QByteArray text = longSongJson(n);
        if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size()) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
            return 1;
        }
        longBytes += text.size();
        longFolders.append(folder);
    }
    std::vector<double> looks;
    std::vector<double> parses;
    // Both ways of getting the names are timed in the same pass over the same files, so a slow
    // spell of the machine tends to touch both medians.
    for (int run = 0; run < kScanRuns; ++run) {
        QElapsedTimer timer;
        timer.start();
        int named = 0;
        for (const QString& folder : std::as_const(longFolders))
            named += murcano::proyectoEn("zurel", folder).has_value() ? 1 : 0;
        looks.push_back(timer.nsecsElapsed() / 1e6);
        // A lookup that fails could return early and look fast, so a run that misses even one song
        // ends the benchmark instead of entering the median.
        if (named != kLongSongs) {
            std::fprintf(stderr, "only %d of %d long songs found\n", named, kLongSongs);
            return 1;
        }
        // Restarting here leaves the count check out of the parse time.
        timer.restart();
        for (const QString& folder : std::as_const(longFolders)) {
            QFile file(folder + "/project.json");
            file.open(QIODevice::ReadOnly);
            // Reading the name proves the parse worked: a file that did not open or parse gives an
            // empty object, so an empty name, and the program stops with 1.
            if (QJsonDocument::fromJson(file.readAll()).object().value("name").toString().isEmpty())
                return 1;
        }
        parses.push_back(timer.nsecsElapsed() / 1e6);
    }
    // The floor of 1e-6 ms, one nanosecond, keeps the ratio from dividing by zero. With medians of
    // 0.5 ms and 60 ms it prints 120x. Megabytes here are decimal, 1,000,000 bytes.
    std::printf("recents of %d long songs (%.1f MB each): named from the file %.2f ms, "
                "parsed whole %.2f ms (medians of %d runs, %.0fx)\n",
                kLongSongs, double(longBytes) / kLongSongs / 1e6, median(looks), median(parses),
                kScanRuns, median(parses) / std::max(median(looks), 1e-6));

    const std::unique_ptr<murcano::Sesion> session(murcano::Sesion::iniciar(
        murcano::ModoSesion::Standalone, QString(), "Grupo",
        {{"0b6f3c1e-9a4d-4f2b-8c77-1d2e3f4a5b6c", "Ana", "#1A6BAF"}}, 0, nullptr));
    // A null session means the start failed; both loops below call through the pointer, so this
    // check has to come first.
    if (!session) {
        std::fprintf(stderr, "cannot start a session\n");
        return 1;
    }
    // Within 30 seconds of the save above every stamp stays in memory.
    QElapsedTimer timer;
    timer.start();
    // One call is too short to time alone, so the clock spans the whole loop and the total is
    // divided: 10 ms over 200,000 calls is 50 ns each.
    for (int i = 0; i < kStamps; ++i)
        session->registrarActividad();
    const double stampNs = double(timer.nsecsElapsed()) / kStamps;

    std::vector<double> saves;
    // Calls guardar directly because the stamps above stay in memory and would not show what a
    // save costs. Each save is timed alone, in microseconds, hence the division by 1e3 where the
    // scans use 1e6.
    for (int i = 0; i < 50; ++i) {
        QElapsedTimer saveTimer;
        saveTimer.start();
        session->guardar();
        saves.push_back(saveTimer.nsecsElapsed() / 1e3);
    }
    std::printf("registrarActividad: %.0f ns per call (throttled, %d calls); "
                "a call that saves costs %.0f us (median of 50)\n",
                stampNs, kStamps, median(saves));
    return 0;
}
