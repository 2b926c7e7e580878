#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// Programs run by the benchmarks with what the kernel counted for them: wall time, CPU time
// (user and system, every thread) and peak resident memory.
namespace processrun {

struct Command
{
    QString program;
    QStringList arguments;
    QList<QPair<QByteArray, QByteArray>> environment; // set on top of this process's
    QList<QByteArray> unset;                          // removed from it
    bool quiet = false; // its standard error goes nowhere (libraries' chatter)
};

struct Figures
{
    bool ok = false;
    double wallSeconds = 0;
    double cpuSeconds = 0;
    double peakMiB = 0;    // the largest resident set of the processes; a pipe adds them up
    QByteArray output;     // standard output of the last program
};

// One program, or a pipe: each program's standard output feeds the next one's input.
Figures run(const QList<Command>& pipe);

// Path to this very program, for the runs that repeat a part of it in a process of its own.
QString self();

} // namespace processrun
