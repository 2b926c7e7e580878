// Times the drawing editor's start-up to its first paint with hyperfine beside a bare Qt
// window, then, over 1,000 shapes in the real main window: one undo push, one undo, one
// redo, and a rubber band over every shape until the panels have followed the selection.
// Runs on the X server in DISPLAY, else offscreen.
#include "testsupport/mouseinput.h"
#include "testsupport/temporaryhome.h"

#include "fendra/editor/mainwindow.h"
#include "fendra/editor/vectorcanvas.h"

#include "fendra/document/localstorageprovider.h"
#include "fendra/document/basicshape.h"
#include "fendra/document/pathshape.h"
#include "fendra/document/undostack.h"
#include "fendra/document/vectordocument.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int kShapes = 1000;

// Mean seconds of each command, from hyperfine's JSON.
std::vector<double> hyperfine(const QStringList& commands)
{
    QTemporaryDir dir;
    const QString json = dir.filePath(QStringLiteral("runs.json"));
    // With -N hyperfine starts each program without a shell, so no shell start-up is mixed into
    // these short times; three warm-up runs go uncounted before the 20 measured.
    QStringList args = {QStringLiteral("--warmup"), QStringLiteral("3"), QStringLiteral("--runs"),
                        QStringLiteral("20"), QStringLiteral("-N"), QStringLiteral("--export-json"), json};
    args += commands;
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(QStringLiteral("hyperfine"), args);
    // A hyperfine that is not installed, runs past five minutes or exits with an error gives an
    // empty list, which main reports before going on.
    if (!process.waitForFinished(300000) || process.exitCode() != 0)
        return {};
    QFile file(json);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    std::vector<double> means;
    // Results come in the order of the commands, so means[0] belongs to the first one; the values
    // are seconds.
    for (const QJsonValue& result : QJsonDocument::fromJson(file.readAll()).object().value("results").toArray())
        means.push_back(result.toObject().value("mean").toDouble());
    return means;
}

// Median milliseconds of `runs` calls, each after `prepare`.
double medianMs(int runs, const std::function<void()>& prepare, const std::function<void()>& work)
{
    // Needs at least one run. The middle of the sorted times is taken: the fifth of 9, the third
    // of 5.
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        prepare();
        QElapsedTimer clock;
        clock.start();
        work();
        ms.push_back(clock.nsecsElapsed() / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    testsupport::TemporaryHome home;
    // Must come before QApplication, which picks its platform plugin when constructed. The
    // programs hyperfine starts inherit the setting too.
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    const std::vector<double> means =
        hyperfine({QStringLiteral(FENDRA_FIRSTPAINT), QStringLiteral(QT_FIRSTPAINT)});
    if (means.size() == 2) {
        std::printf("start-up to first paint: fendra %.1f ms, bare Qt window %.1f ms, ratio %.2f (goal <= 3)\n",
                    means[0] * 1e3, means[1] * 1e3, means[0] / means[1]);
    } else {
        std::printf("start-up: hyperfine did not run\n");
    }

    LocalStorageProvider store;
    MainWindow window(store);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        std::printf("the window was never exposed\n");
    VectorDocument* document = window.document;
    for (int i = 0; i < kShapes; ++i) {
        // Corners reach at most (719, 519) and sizes 59 x 49, so every box ends by (778, 568),
        // inside the rubber band dragged below. Shape 100, for example, sits at (340, 60) and
        // measures 40 x 40.
        const QRectF box(40 + (i * 37) % 680, 40 + (i * 53) % 480, 20 + (i * 7) % 40, 20 + (i * 11) % 30);
        PathShape* shape = i % 2 ? BasicShape::ellipse(box) : BasicShape::rectangle(box);
        shape->setStyle(ShapeStyle());
        document->addShape(shape);
    }
    window.undoStack->reset();
    QCoreApplication::processEvents();

    // Shared by the push and undo runs, so no group number repeats: pushes use 1 to 9, undos 10 to
    // 18.
    int step = 0;
    // Each push records a real change: the next shape joins a new group.
    const double push = medianMs(9, [&] {
        ++step;
        document->shapes().at(step % kShapes)->groupId = step;
    }, [&] { window.undoStack->push(); });
    // Each undo gets a fresh change pushed just before it, untimed, so the nine steps of the push
    // runs are still there afterwards.
    const double undo = medianMs(9, [&] {
        ++step;
        document->shapes().first()->groupId = step;
        window.undoStack->push();
    }, [&] { window.undo(); });
    // The untimed undo takes back the step that the timed redo restores, so every run starts from
    // the same point in the history.
    const double redo = medianMs(9, [&] { window.undo(); }, [&] { window.redo(); });

    VectorCanvas* canvas = window.canvas;
    canvas->setActiveTool(Tool::Select);
    const QPoint from = canvas->mapFromScene(QPointF(5, 5));
    const QPoint to = canvas->mapFromScene(QPointF(795, 595));
    // Clearing the last selection and handling its events stays outside the timing; the events
    // after the drag are inside it, so the work they bring counts.
    const double band = medianMs(5, [&] {
        document->scene()->clearSelection();
        QCoreApplication::processEvents();
    }, [&] {
        testsupport::drag(canvas->viewport(), from, to, Qt::LeftButton, Qt::NoModifier, 4);
        QCoreApplication::processEvents();
    });
    // Left by the last run's drag. Printed beside the time because a count under 1,000 means the
    // band did not select every shape.
    const int selected = int(document->selectedShapes().size());

    std::printf("1,000 shapes (goal <= 100 ms each): push %.1f ms, undo %.1f ms, redo %.1f ms, "
                "rubber band over all %.1f ms (%d selected)\n",
                push, undo, redo, band, selected);
    return 0;
}
