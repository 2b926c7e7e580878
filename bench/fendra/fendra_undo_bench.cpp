// The drawing editor's undo history on a drawing of 50,000 shapes, in the real main window
// (not shown): one edit step (a one-shape command and the snapshot it records), undo and
// redo, and the heap the history holds after 100 one-shape edits against one snapshot.
#include "bench/drawing/benchdrawing.h"
#include "bench/timing/timing.h"
#include "testsupport/temporaryhome.h"

#include "fendra/editor/mainwindow.h"

#include "fendra/document/localstorageprovider.h"
#include "fendra/document/undostack.h"
#include "fendra/document/vectordocument.h"
#include "fendra/document/vectorshape.h"

#include <QApplication>
#include <QGraphicsScene>

#include <malloc.h>

#include <cstdio>

namespace {

constexpr int kShapes = 50000;
constexpr int kEdits = 100;
constexpr double kStepTargetMs = 50.0;
constexpr double kMemoryTarget = 3.0;

// Large blocks (a whole snapshot) are mapped on their own and count apart.
size_t heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

double mib(double bytes)
{
    return bytes / 1048576.0;
}

// Selects the n-th shape alone and mirrors it: one command, one recorded step.
void mirrorOne(MainWindow& window, int n)
{
    VectorDocument* document = window.document;
    document->scene()->clearSelection();
    document->shapes().at(n % kShapes)->setSelected(true);
    window.flipSelection(n % 2 ? FlipAxis::Horizontal : FlipAxis::Vertical);
}

} // namespace

int main(int argc, char** argv)
{
    testsupport::TemporaryHome home;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    LocalStorageProvider store;
    MainWindow window(store);
    VectorDocument* document = window.document;
    BenchDrawingOptions options;
    options.shapes = kShapes;
    options.shadowed = kShapes / 10;
    fillBenchDrawing(*document, options);
    const qint64 compact = document->snapshot().size();

    // Memory: one snapshot, then the history after 100 one-shape edits.
    const size_t before = heapInUse();
    window.undoStack->reset();
    const size_t oneSnapshot = heapInUse() - before;
    for (int i = 0; i < kEdits; ++i)
        mirrorOne(window, i * 487);
    const size_t history = heapInUse() - before;
    const int steps = window.undoStack->count();

    // Time: each run one command on another shape (its selection set beforehand). The event
    // loop runs between a user's commands; the scene indexes its new items there.
    const auto settle = [] { QCoreApplication::processEvents(); };
    int n = 0;
    const benchtiming::Figures command = benchtiming::measure(
        15, [&](int) { window.flipSelection(n % 2 ? FlipAxis::Horizontal : FlipAxis::Vertical); },
        [&] {
            ++n;
            document->scene()->clearSelection();
            document->shapes().at((n * 7919) % kShapes)->setSelected(true);
            settle();
        });
    VectorShape* grouped = document->shapes().at(kShapes / 2);
    const benchtiming::Figures push = benchtiming::measure(
        15, [&](int) { window.undoStack->push(); }, [&] { grouped->groupId = ++n; });
    const benchtiming::Figures undo = benchtiming::measure(5, [&](int) { window.undo(); }, settle);
    const benchtiming::Figures redo = benchtiming::measure(5, [&](int) { window.redo(); }, settle);
    const benchtiming::Figures afterUndo = benchtiming::measure(
        5, [&](int) { window.undoStack->push(); },
        [&] {
            window.undo();
            settle();
            ++n;
            document->shapes().at(n % kShapes)->groupId = n;
        });

    std::printf("drawing: %d shapes, one snapshot as compact JSON %.1f MiB\n", kShapes, mib(compact));
    benchtiming::print("edit step: mirror one shape (command + snapshot)", command, kStepTargetMs);
    benchtiming::print("edit step: snapshot after a group id change", push, kStepTargetMs);
    benchtiming::print("edit step: first snapshot after an undo", afterUndo, kStepTargetMs);
    benchtiming::print("undo (the drawing rebuilt)", undo);
    benchtiming::print("redo (the drawing rebuilt)", redo);
    const double ratio = double(history) / double(oneSnapshot);
    std::printf("heap held: one snapshot %.1f MiB, after %d one-shape edits %.1f MiB (%d steps)\n",
                mib(oneSnapshot), kEdits, mib(history), steps);
    std::printf("memory ratio: history / one snapshot %.2f, history / compact JSON %.2f "
                "(target <= %.0f)%s\n",
                ratio, double(history) / double(compact), kMemoryTarget,
                ratio <= kMemoryTarget && double(history) / double(compact) <= kMemoryTarget
                    ? "   (within target)"
                    : "   (OVER TARGET)");
    return 0;
}
