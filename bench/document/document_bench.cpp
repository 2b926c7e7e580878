// Times the drawing exports and one undo snapshot on a drawing of 1,000 shapes, some with
// drop shadows and gradients, and librsvg rendering the same SVG as the peer.
#include "bench/drawing/benchdrawing.h"
#include "fendra/document/pngexporter.h"
#include "fendra/document/svgexporter.h"
#include "fendra/document/vectorshape.h"
#include "fendra/document/undostack.h"
#include "fendra/document/vectordocument.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int kShapes = 1000;
// Kept odd so that the sorted times have a true middle: index 2 of five.
constexpr int kRuns = 5;


// The first run counts like the others, with no warm-up; taking the median keeps one slow first
// call from shifting the figure much.
double medianMs(const std::function<void()>& run)
{
    std::vector<double> times;
    for (int r = 0; r < kRuns; ++r) {
        QElapsedTimer timer;
        timer.start();
        run();
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    // Qt reads the platform while QApplication is constructed, so this has to come first. A value
    // already set by the caller wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    VectorDocument document;
    BenchDrawingOptions options;
    options.shapes = kShapes;
    options.shadowed = kShapes / 10;
    fillBenchDrawing(document, options);
    UndoStack undo(&document, 100);

    const QString svg = dir.filePath(QStringLiteral("bench.svg"));
    // Each step folds its result in with &=, which still makes the call after an earlier failure.
    // One failed run therefore leaves ok false to the end without cutting the timings short.
    bool ok = true;
    const double png1 = medianMs([&] { ok &= PngExporter::exportToFile(&document, dir.filePath("x1.png"), 1); });
    const double png4 = medianMs([&] { ok &= PngExporter::exportToFile(&document, dir.filePath("x4.png"), 4); });
    // The file from the last run stays on disk, because its size is printed below and rsvg-convert
    // takes it as input.
    const double svgMs = medianMs([&] { ok &= SvgExporter::exportToFile(&document, svg); });
    int step = 0;
    const double snapshot = medianMs([&] {
        // One edit, then the push that serialises and compares the whole drawing.
        document.shapes().first()->groupId = ++step;
        undo.push();
    });

    // The artboard size here and the pixel sizes below are literal text that matches the default
    // BenchDrawingOptions; a change of artboard needs a change here too.
    std::printf("drawing: %d shapes (%d with shadows), artboard 1200 x 900\n", kShapes, kShapes / 10);
    std::printf("PNG export x1 (1200 x 900):  %8.1f ms\n", png1);
    std::printf("PNG export x4 (4800 x 3600): %8.1f ms\n", png4);
    std::printf("SVG export (%lld bytes):     %8.1f ms\n", QFileInfo(svg).size(), svgMs);
    std::printf("undo snapshot (push):        %8.2f ms\n", snapshot);

    // The peer is optional: without it the comparison is skipped and the exit code is unaffected.
    const QString rsvg = QStandardPaths::findExecutable(QStringLiteral("rsvg-convert"));
    if (rsvg.isEmpty()) {
        std::printf("rsvg-convert not on PATH: no peer figure\n");
    } else {
        const double peer = medianMs([&] {
            QProcess process;
            process.start(rsvg, {"-w", "1200", "-h", "900", "-o", dir.filePath("peer.png"), svg});
            // A process that does not start or runs past 120 s makes waitForFinished return false,
            // and the exit code is then not looked at.
            ok &= process.waitForFinished(120000) && process.exitCode() == 0;
        });
        std::printf("rsvg-convert of the SVG x1:  %8.1f ms (process start included)\n", peer);
        // Below 1 the PNG export is the faster one: 50 ms against 100 ms prints 0.50.
        std::printf("ratio PNG export x1 / rsvg-convert: %.2f\n", png1 / peer);
        std::printf("(a librsvg without feDropShadow leaves the shadowed shapes out entirely)\n");
    }
    if (!ok)
        std::printf("a step failed\n");
    return ok ? 0 : 1;
}
