// Times the launcher's saved-project scan over 1,000 music project folders and the cost of
// one activity stamp (the launcher stamps every mouse and key event).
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
// An odd count, so the median is a real middle value.
constexpr int kScanRuns = 15;
constexpr int kStamps = 200000;

// A project.json of a modest song, so each folder costs one realistic read and parse.
QByteArray projectJson(int n)
{
    // 64 notes half a beat apart span 32 beats, with pitches cycling from 60 to 71.
    QJsonArray notes;
    for (int i = 0; i < 64; ++i)
        notes.append(QJsonObject{{"pitch", 60 + i % 12}, {"startBeat", i * 0.5},
                                 {"durationBeats", 0.5}, {"velocity", 90}});
    const QJsonObject song{{"name", QStringLiteral("Canción %1").arg(n)}, {"bpm", 100},
                           {"tracks", QJsonArray{QJsonObject{{"notes", notes}}}}};
    return QJsonDocument(song).toJson();
}

// Takes a copy to sort and needs at least one value. For the 50 saves it returns index 25, the
// upper of the two middle ones.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    // Declared first, so it is in place before any path is asked for and is destroyed last, after
    // the session and the application.
    testsupport::TemporaryHome home;
    if (!home.isValid()) {
        std::fprintf(stderr, "cannot create a temporary home\n");
        return 1;
    }
    QCoreApplication app(argc, argv);

    // The scan below receives only the app id and no path, so the projects must lie where it looks
    // by itself.
    const QString base = orvane::platform::documentsFolder() + "/Zurel";
    for (int n = 0; n < kProjects; ++n) {
        const QString folder = QStringLiteral("%1/proyecto-%2").arg(base).arg(n);
        QDir().mkpath(folder);
        QFile file(folder + "/project.json");
        // The file goes out of scope at the end of each round, which flushes and closes it before
        // the scans start.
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
        // The count is printed so that a scan that missed folders shows up beside its time.
        found = murcano::proyectosGuardados("zurel").size();
        scans.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::printf("proyectosGuardados: %lld project folders, median %.2f ms, best %.2f ms (%d runs)\n",
                static_cast<long long>(found), median(scans),
                *std::min_element(scans.begin(), scans.end()), kScanRuns);

    const std::unique_ptr<murcano::Sesion> session(murcano::Sesion::iniciar(
        murcano::ModoSesion::Standalone, QString(), "Grupo",
        {{"0b6f3c1e-9a4d-4f2b-8c77-1d2e3f4a5b6c", "Ana", "#1A6BAF"}}, 0, nullptr));
    // A null session ends the benchmark here, since both loops below dereference it.
    if (!session) {
        std::fprintf(stderr, "cannot start a session\n");
        return 1;
    }
    // Within 30 seconds of the save above every stamp stays in memory.
    QElapsedTimer timer;
    // One clock spans the whole loop, because reading it around each call would weigh on a figure
    // in nanoseconds. A total of 10 ms would give 10,000,000 / 200,000 = 50 ns a call.
    timer.start();
    for (int i = 0; i < kStamps; ++i)
        session->registrarActividad();
    const double stampNs = double(timer.nsecsElapsed()) / kStamps;

    std::vector<double> saves;
    for (int i = 0; i < 50; ++i) {
        QElapsedTimer saveTimer;
        saveTimer.start();
        // The save is called directly, as the throttled stamps above do not reach it. Each one is
        // timed alone, in microseconds.
        session->guardar();
        saves.push_back(saveTimer.nsecsElapsed() / 1e3);
    }
    std::printf("registrarActividad: %.0f ns per call (throttled, %d calls); "
                "a call that saves costs %.0f us (median of 50)\n",
                stampNs, kStamps, median(saves));
    return 0;
}
