// Prints how long the loop library takes to reload and how long one catalogue refresh plus
// one install takes against a server on 127.0.0.1. Figures only; nothing is asserted.
#include "common/savefile.h"
#include "testsupport/copyfolder.h"
#include "testsupport/loopbackhttpserver.h"
#include "zurel/content/contentcatalog.h"
#include "zurel/content/contentdownloadmanager.h"
#include "zurel/content/installedcontentregistry.h"
#include "zurel/content/instrumentlibrary.h"
#include "zurel/content/looplibrary.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <cstdio>

namespace {

// An odd count puts one sample exactly in the middle: with seven runs, median() picks index 3,
// with three values on either side.
constexpr int kRuns = 7;

// The list comes in by value, so sorting it leaves the caller's order alone. It must hold at least
// one value, because index 0 of an empty list does not exist.
double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// A file that cannot be opened gives the same empty array as an empty file, so the result alone
// does not tell the two apart.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A package about the size of a shipped one: 4 layers, 4 sections with 2 variants, 2 bars
// of sixteenth notes.
QByteArray generatedPackage(int n)
{
    // The number is padded to two digits, so n = 7 gives gen_07. Layer and instrument ids are
    // built from this id, which keeps them distinct between packages.
    const QString rhythmId = QStringLiteral("gen_%1").arg(n, 2, 10, QLatin1Char('0'));
    QJsonArray layers;
    QJsonArray variants;
    const QStringList sections{"Intro", "Normal", "Intermedio", "Final"};
    // The loops nest as 4 layers x 4 sections x 2 variants, giving 32 variants of 32 notes, or
    // 1,024 notes in a package.
    for (int l = 0; l < 4; ++l) {
        const QString layerId = rhythmId + QStringLiteral("_capa%1").arg(l);
        // Layer 0 is the one unpitched layer and takes gm_bateria; layers 1 to 3 are pitched and
        // take gm_piano.
        layers.append(QJsonObject{{"id", layerId}, {"rhythmId", rhythmId}, {"label", layerId},
                                  {"instrumentId", l == 0 ? "gm_bateria" : "gm_piano"},
                                  {"pitched", l != 0}});
        for (const QString& section : sections) {
            for (int v = 1; v <= 2; ++v) {
                QJsonArray notes;
                // Steps of 0.25 beat make 32 notes fill 8 beats, which is the 2 bars declared
                // below at four beats a bar. The pitch stays within 48 to 71: for i = 5, 35 % 24
                // is 11, so the pitch is 59.
                for (int i = 0; i < 32; ++i)
                    notes.append(QJsonObject{{"pitch", 48 + (i * 7) % 24}, {"startBeat", i * 0.25},
                                             {"durationBeats", 0.25}, {"velocity", 90}});
                variants.append(QJsonObject{{"layerId", layerId}, {"section", section},
                                            {"variantIndex", v}, {"durationBars", 2},
                                            {"notes", notes}});
            }
        }
    }
    // Style ids repeat every five packages, so the 40 packages made in main share five styles,
    // eight to each. The style id appears twice and both places must use the same formula to
    // agree.
    const QJsonObject root{
        {"musicalStyle", QJsonObject{{"id", QStringLiteral("estilo%1").arg(n % 5)}}},
        {"rhythm", QJsonObject{{"id", rhythmId}, {"styleId", QStringLiteral("estilo%1").arg(n % 5)}}},
        {"instruments", QJsonArray{QJsonObject{{"id", rhythmId + "_inst"}}}},
        {"loopLayers", layers},
        {"loopVariants", variants}};
    return QJsonDocument(root).toJson();
}

// One library object is reloaded kRuns times, and building it stays outside the clock. The
// instrument library is declared first because the loop library receives its address, and so it is
// also destroyed last.
double reloadMs(const QString& loopsDir)
{
    InstrumentLibrary instruments(loopsDir + "/../soundfonts");
    instruments.loadBuiltinGmInstruments();
    LoopLibrary library(loopsDir, &instruments);
    QList<double> times;
    for (int i = 0; i < kRuns; ++i) {
        QElapsedTimer timer;
        timer.start();
        library.reload();
        times.append(timer.nsecsElapsed() / 1e6);
    }
    return median(times);
}

// Runs the event loop until `done` is true or 30 s pass.
bool waitFor(const std::function<bool()>& done)
{
    QElapsedTimer timer;
    timer.start();
    // The condition is checked between passes of the event loop, because the signals that change
    // it are delivered inside processEvents.
    while (!done() && timer.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    // Asking once more, rather than returning false on timeout, counts a condition that came true
    // in the last pass before the limit.
    return done();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // All copies, generated packages and installs go below this folder, which is deleted when main
    // returns, on the early error returns too.
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;

    // The loops folder sits one level down because reloadMs looks for soundfonts beside it. With
    // separate parents, the shipped and the generated sets each resolve to their own soundfonts
    // path.
    const QString shipped = dir.path() + "/shipped/loops";
    if (!testsupport::copyFolder(QStringLiteral(ZUREL_SHIPPED_LOOPS_DIR), shipped))
        return 1;
    const QString generated = dir.path() + "/generated/loops";
    QDir().mkpath(generated + "/installed");
    // All packages are written before reloadMs is called, so creating them costs the figures
    // nothing. The file name uses the plain number while the id inside is padded:
    // gen_7.content.json holds gen_07.
    for (int n = 0; n < 40; ++n) {
        if (!orvane::saveFile(generated + QStringLiteral("/installed/gen_%1.content.json").arg(n),
                              generatedPackage(n)))
            return 1;
    }
    std::printf("LoopLibrary::reload, shipped content (%d packages): %.2f ms (median of %d)\n",
                int(QDir(shipped + "/installed").entryList(QDir::Files).size()), reloadMs(shipped),
                kRuns);
    std::printf("LoopLibrary::reload, 40 generated packages: %.2f ms (median of %d)\n",
                reloadMs(generated), kRuns);

    testsupport::LoopbackHttpServer server;
    if (!server.start())
        return 1;
    const QString fixtures = QStringLiteral(CONTENT_SERVER_FIXTURES_DIR);
    QDirIterator it(fixtures, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // The route is the path relative to the fixtures folder, so a file a/b.json there answers
        // at /a/b.json. Bodies are read here, ahead of the timed runs.
        server.route("/" + QDir(fixtures).relativeFilePath(path),
                     testsupport::HttpReply::bytes(readFile(path), "application/octet-stream"));
    }

    QList<double> roundTrips;
    for (int run = 0; run < kRuns; ++run) {
        // A new folder for each run, install0 to install6, makes each one a first install; with a
        // shared folder, later runs would find the files of the earlier ones.
        const QString root = dir.path() + QStringLiteral("/install%1").arg(run);
        InstrumentLibrary instruments(root + "/soundfonts");
        instruments.loadBuiltinGmInstruments();
        LoopLibrary loops(root + "/loops", &instruments);
        InstalledContentRegistry registry(root + "/loops/installed_registry.json",
                                          root + "/soundfonts");
        ContentCatalog catalog(server.baseUrl());
        ContentDownloadManager downloads(&catalog, &registry, &loops, &instruments);
        // Three flags tell the outcomes apart: loaded ends the first wait, finished ends either
        // one, and ok is set by a completed install alone. A failure signal sets just finished, so
        // the wait ends at once instead of lasting 30 s.
        bool loaded = false;
        bool finished = false;
        bool ok = false;
        QObject::connect(&catalog, &ContentCatalog::catalogLoaded, [&] { loaded = true; });
        QObject::connect(&catalog, &ContentCatalog::catalogFailed, [&] { finished = true; });
        QObject::connect(&downloads, &ContentDownloadManager::rhythmInstalled, [&] {
            ok = true;
            finished = true;
        });
        QObject::connect(&downloads, &ContentDownloadManager::installFailed,
                         [&] { finished = true; });

        QElapsedTimer timer;
        timer.start();
        catalog.refresh();
        // The wait also succeeds when the catalogue fails, hence the second test of loaded before
        // entries are used.
        if (!waitFor([&] { return loaded || finished; }) || !loaded)
            return 1;
        // Index 1 needs a fixture catalogue with at least two entries, in a fixed order.
        downloads.installRhythm(catalog.entries().at(1).rhythmId); // the one with a bank
        if (!waitFor([&] { return finished; }) || !ok)
            return 1;
        // One sample spans both the refresh and the install, with the time spent in the event loop
        // between them.
        roundTrips.append(timer.nsecsElapsed() / 1e6);
    }
    std::printf("catalogue + install round trip (package, groove, 4 KB bank) on 127.0.0.1: "
                "%.2f ms (median of %d)\n",
                median(roundTrips), kRuns);
    return 0;
}
