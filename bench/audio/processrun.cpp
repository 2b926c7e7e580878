/*
 * Starts the commands as a chain of child processes joined by pipes, collects the last one's
 * standard output and adds up the resource use of them all. The parent sets up the descriptors for
 * each child, drops its own copies as it goes, reads the final output to its end and only then
 * waits for the children. A failed start ends the launching, yet those already running are still
 * read and reaped.
 */
#include "processrun.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <vector>

extern char** environ;

namespace processrun {

namespace {

double seconds(const timeval& t)
{
    return double(t.tv_sec) + double(t.tv_usec) / 1e6;
}

std::vector<QByteArray> environmentFor(const Command& command)
{
    std::vector<QByteArray> out;
    // Inherited entries that the command sets or unsets are dropped first, so LANG=es gives way to
    // a given LANG=C instead of appearing twice. A name both unset and set ends up set.
    for (char** e = environ; *e; ++e) {
        const QByteArray entry(*e);
        const QByteArray name = entry.left(entry.indexOf('='));
        bool replaced = command.unset.contains(name);
        for (const auto& pair : command.environment)
            replaced = replaced || pair.first == name;
        if (!replaced)
            out.push_back(entry);
    }
    for (const auto& pair : command.environment)
        out.push_back(pair.first + '=' + pair.second);
    return out;
}

} // namespace

QString self()
{
    return QCoreApplication::applicationFilePath();
}

Figures run(const QList<Command>& pipe)
{
    Figures figures;
    const int count = int(pipe.size());
    std::vector<pid_t> pids;
    int input = -1;
    int lastOut[2] = {-1, -1};
    if (::pipe(lastOut) != 0)
        return figures;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < count; ++i) {
        int link[2] = {-1, -1};
        const bool last = i == count - 1;
        if (!last && ::pipe(link) != 0)
            break;
        const int output = last ? lastOut[1] : link[1];
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The first program has no input pipe and inherits this process's standard input.
        if (input >= 0)
            posix_spawn_file_actions_adddup2(&actions, input, 0);
        posix_spawn_file_actions_adddup2(&actions, output, 1);
        if (pipe.at(i).quiet)
            posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addclose(&actions, lastOut[0]);
        if (!last)
            posix_spawn_file_actions_addclose(&actions, link[0]);

        const QByteArray program = pipe.at(i).program.toLocal8Bit();
        std::vector<QByteArray> args{program};
        for (const QString& a : pipe.at(i).arguments)
            args.push_back(a.toLocal8Bit());
        std::vector<char*> argv;
        // These pointers refer to the bytes held in args, which must stay alive and unchanged
        // until the spawn call returns.
        for (QByteArray& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        std::vector<QByteArray> env = environmentFor(pipe.at(i));
        std::vector<char*> envp;
        for (QByteArray& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);

        pid_t pid = 0;
        const int spawned = posix_spawn(&pid, program.constData(), &actions, nullptr,
                                        argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (input >= 0)
            ::close(input);
        // Were this write end kept open here, the next program would never see the end of its
        // input.
        if (!last) {
            ::close(link[1]);
            input = link[0];
        }
        if (spawned != 0) {
            std::fprintf(stderr, "cannot start %s\n", program.constData());
            break;
        }
        pids.push_back(pid);
    }
    ::close(lastOut[1]);
    char buffer[4096];
    // Reading comes before waiting: a child with more output than the pipe holds would block, and
    // never exit, if nobody drained it.
    for (;;) {
        const ssize_t got = ::read(lastOut[0], buffer, sizeof buffer);
        if (got <= 0)
            break;
        figures.output.append(buffer, got);
    }
    ::close(lastOut[0]);

    // An empty list counts as success, with no output.
    bool ok = int(pids.size()) == count;
    for (pid_t pid : pids) {
        int status = 0;
        rusage usage{};
        if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status)
            || WEXITSTATUS(status) != 0)
            ok = false;
        figures.cpuSeconds += seconds(usage.ru_utime) + seconds(usage.ru_stime);
        // Linux reports ru_maxrss in KiB, so 51200 adds 50 MiB.
        figures.peakMiB += double(usage.ru_maxrss) / 1024.0;
    }
    figures.wallSeconds = double(timer.nsecsElapsed()) / 1e9;
    figures.ok = ok;
    return figures;
}

} // namespace processrun
