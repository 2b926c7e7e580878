#pragma once

#include <QByteArray>
#include <QList>
#include <QMetaMethod>
#include <QMetaObject>
#include <QTest>

namespace editortests {

// Options of QTest that take a value; the word after them is no test function name.
inline bool takesValue(const QByteArray& option)
{
    static const QList<QByteArray> options = {"-o",      "-maxwarnings", "-eventdelay",
                                              "-keydelay", "-mousedelay", "-seed",
                                              "-repeat",  "-platform",    "-maxduration"};
    return options.contains(option);
}

inline bool hasTestFunction(const QMetaObject& meta, const QByteArray& name)
{
    const qsizetype colon = name.indexOf(':');
    const QByteArray bare = colon < 0 ? name : name.left(colon);
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
        if (meta.method(i).name() == bare)
            return true;
    }
    return false;
}

// Runs the suite with those test functions named on the command line that belong to it;
// a suite none of whose functions is named is skipped, so one binary of several suites
// can run a chosen few (the X-server variant does). With no names, the whole suite.
template <typename Suite>
int runNamed(int argc, char** argv)
{
    QList<char*> options;
    QList<char*> mine;
    bool anyNamed = false;
    options.append(argv[0]);
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg.startsWith('-')) {
            options.append(argv[i]);
            if (takesValue(arg) && i + 1 < argc)
                options.append(argv[++i]);
            continue;
        }
        anyNamed = true;
        if (hasTestFunction(Suite::staticMetaObject, arg))
            mine.append(argv[i]);
    }
    if (anyNamed && mine.isEmpty())
        return 0;
    QList<char*> args = options + mine;
    Suite suite;
    return QTest::qExec(&suite, int(args.size()), args.data());
}

} // namespace editortests
