/*
 * Starts a program again and again, timing from just before the launch to the clock reading it
 * prints on standard output at its first paint. oneRunMs does one launch and gives -1 when no such
 * line comes or the program outlasts two minutes. medianMsToFirstPaint drops the warm-up results,
 * failed ones too, gives up at the first failed measured run, and sorts the rest.
 */
#include "bench/firstpaint/firstpaintclock.h"
#include "bench/firstpaint/monotonicclock.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <algorithm>
#include <vector>

namespace firstpaint {

namespace {

double oneRunMs(const QString& program, const QStringList& arguments, const QString& workingFolder)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ORVANE_FIRSTPAINT_CLOCK"), QStringLiteral("1"));
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(workingFolder);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    const long long started = monotonicNs();
    process.start(program, arguments);
    if (!process.waitForFinished(120000))
        return -1;
    for (const QByteArray& line : process.readAllStandardOutput().split('\n')) {
        // The prefix is 11 characters long: a start at 5,000,000,000 ns and "firstpaint
        // 5120000000" give 120 ms.
        if (line.startsWith("firstpaint "))
            return double(line.mid(11).toLongLong() - started) / 1e6;
    }
    return -1;
}

} // namespace

double medianMsToFirstPaint(const QString& program, const QStringList& arguments,
                            const QString& workingFolder, int runs, int warmups)
{
    for (int i = 0; i < warmups; ++i)
        oneRunMs(program, arguments, workingFolder);
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const double ms = oneRunMs(program, arguments, workingFolder);
        if (ms < 0)
            return -1;
        times.push_back(ms);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace firstpaint
