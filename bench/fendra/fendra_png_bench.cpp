// The PNG export at scales 1 and 4 of drawings of 1,000 and 10,000 shapes (a tenth of them
// with shadows) beside rsvg-convert on the same drawing's SVG export, in the same run: the
// time of each (the export call against rsvg-convert's whole run), the peak memory of each
// process, the size of each PNG, and the time ratio.
// Each export runs in a child process of its own (this program with --export), so its peak
// memory is its own.
#include "bench/drawing/benchdrawing.h"

#include "fendra/document/pngexporter.h"
#include "fendra/document/svgexporter.h"
#include "fendra/document/vectordocument.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

extern char** environ;

namespace {

constexpr int kRuns = 3;
constexpr double kTargetRatio = 0.6;

BenchDrawingOptions drawingOptions(int shapes)
{
    BenchDrawingOptions options;
    options.shapes = shapes;
    options.shadowed = shapes / 10;
    return options;
}

// A line of /proc/self/status in KiB ("VmHWM:", "VmRSS:").
long statusKiB(const char* key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(int(qstrlen(key))).trimmed().split(' ').first().toLong();
    }
    return -1;
}

struct Run
{
    bool ok = false;
    double wallMs = 0.0;
    long peakKiB = 0; // of the whole process
};

// Runs a program to its end with its standard output in `outputPath` (its errors dropped):
// the wall time and its peak resident memory.
Run runProgram(const std::vector<QByteArray>& arguments, const QString& outputPath)
{
    std::vector<char*> argv;
    for (const QByteArray& argument : arguments)
        argv.push_back(const_cast<char*>(argument.constData()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const QByteArray output = QFile::encodeName(outputPath);
    posix_spawn_file_actions_addopen(&actions, 1, output.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    QElapsedTimer clock;
    clock.start();
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    Run run;
    if (spawned != 0)
        return run;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid)
        return run;
    run.wallMs = double(clock.nsecsElapsed()) / 1e6;
    run.peakKiB = usage.ru_maxrss;
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

// The child: builds the drawing and exports it, printing the export's own time and how far
// it raised the process's peak memory.
int exportChild(int shapes, int scale, const QString& path)
{
    VectorDocument document;
    fillBenchDrawing(document, drawingOptions(shapes));
    const long before = statusKiB("VmHWM:");
    QElapsedTimer clock;
    clock.start();
    QString error;
    if (!PngExporter::exportToFile(&document, path, scale, &error)) {
        std::printf("export failed: %s\n", qPrintable(error));
        return 1;
    }
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    std::printf("%f %ld %ld\n", ms, before, statusKiB("VmHWM:"));
    return 0;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double mib(long kib)
{
    return double(kib) / 1024.0;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc == 5 && qstrcmp(argv[1], "--export") == 0)
        return exportChild(atoi(argv[2]), atoi(argv[3]), QString::fromLocal8Bit(argv[4]));

    const QString rsvg = QStandardPaths::findExecutable(QStringLiteral("rsvg-convert"));
    if (rsvg.isEmpty()) {
        std::fprintf(stderr, "rsvg-convert must be installed (package librsvg2-bin)\n");
        return 1;
    }
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    const QString log = dir.filePath(QStringLiteral("output.txt"));
    const QString png = dir.filePath(QStringLiteral("export.png"));
    std::printf("%d runs each; times are medians, peaks the highest of the runs\n", kRuns);
    for (int shapes : {1000, 10000}) {
        const QString svg = dir.filePath(QStringLiteral("drawing%1.svg").arg(shapes));
        {
            VectorDocument document;
            fillBenchDrawing(document, drawingOptions(shapes));
            QString error;
            if (!SvgExporter::exportToFile(&document, svg, &error)) {
                std::fprintf(stderr, "SVG export failed: %s\n", qPrintable(error));
                return 1;
            }
        }
        for (int scale : {1, 4}) {
            std::vector<double> ours, peer;
            long oursPeak = 0, oursAdded = 0, peerPeak = 0;
            qint64 oursBytes = 0, peerBytes = 0;
            for (int r = 0; r < kRuns; ++r) {
                const Run child = runProgram({QFile::encodeName(QCoreApplication::applicationFilePath()),
                                              "--export", QByteArray::number(shapes),
                                              QByteArray::number(scale), QFile::encodeName(png)},
                                             log);
                QFile result(log);
                double ms = 0;
                long before = 0, after = 0;
                if (!child.ok || !result.open(QIODevice::ReadOnly)
                    || std::sscanf(result.readAll().constData(), "%lf %ld %ld", &ms, &before, &after) != 3) {
                    std::fprintf(stderr, "the export of %d shapes at scale %d failed\n", shapes, scale);
                    return 1;
                }
                ours.push_back(ms);
                oursBytes = QFileInfo(png).size();
                oursPeak = std::max(oursPeak, child.peakKiB);
                oursAdded = std::max(oursAdded, after - before);

                const Run theirs = runProgram({QFile::encodeName(rsvg), "-z", QByteArray::number(scale),
                                               "-o", QFile::encodeName(png), QFile::encodeName(svg)},
                                              log);
                if (!theirs.ok) {
                    std::fprintf(stderr, "rsvg-convert failed on %d shapes at scale %d\n", shapes, scale);
                    return 1;
                }
                peer.push_back(theirs.wallMs);
                peerBytes = QFileInfo(png).size();
                peerPeak = std::max(peerPeak, theirs.peakKiB);
            }
            const double ratio = median(ours) / median(peer);
            std::printf("%5d shapes x%d: export %8.1f ms, peak %6.1f MiB (%6.1f MiB more than the "
                        "drawing), %5.1f MB; rsvg-convert %8.1f ms, peak %6.1f MiB, %5.1f MB; "
                        "ratio %.2f%s\n",
                        shapes, scale, median(ours), mib(oursPeak), mib(oursAdded), oursBytes / 1e6,
                        median(peer), mib(peerPeak), peerBytes / 1e6, ratio,
                        ratio <= kTargetRatio ? " (within 0.6)" : " (OVER 0.6)");
        }
    }
    return 0;
}
