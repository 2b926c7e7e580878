#include "testselect.h"

#include <QByteArray>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QSet>
#include <QTest>

#include <cstdio>

namespace testsupport {

namespace {

// Runs after every suite: Qt 6.4 keeps the skip of a QSKIP in initTestCase for every later
// qExec of the process, which then runs no function and reports success.
class SkipProbe : public QObject
{
    Q_OBJECT

public:
    bool ran = false;

private slots:
    void probe() { ran = true; }
};

} // namespace

int execOwnTests(QObject* object, int argc, char** argv)
{
    // QTest options whose value is the next argument.
    static const QSet<QByteArray> withValue = {
        "-o", "-maxwarnings", "-eventdelay", "-keydelay", "-mousedelay", "-seed",
        "-iterations", "-median", "-minimumvalue", "-minimumtotal", "-repeat",
        "-platform", "-maxduration",
    };
    QList<char*> kept;
    kept.append(argc > 0 ? argv[0] : nullptr);
    bool named = false;
    bool mine = false;
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        if (argument.startsWith('-')) {
            kept.append(argv[i]);
            if (withValue.contains(argument) && i + 1 < argc)
                kept.append(argv[++i]);
            continue;
        }
        named = true;
        const int colon = argument.indexOf(':'); // "function:tag"
        const QByteArray function = colon < 0 ? argument : argument.left(colon);
        if (object->metaObject()->indexOfMethod(function + "()") >= 0) {
            kept.append(argv[i]);
            mine = true;
        }
    }
    if (named && !mine)
        return 0;
    const int failures = QTest::qExec(object, int(kept.size()), kept.data());

    SkipProbe probe;
    // Its log goes nowhere (-silent would stay on for every later suite).
    char name[] = "probe";
    char output[] = "-o";
    char nowhere[] = "/dev/null,txt";
    char* probeArguments[] = {name, output, nowhere};
    QTest::qExec(&probe, 3, probeArguments);
    if (!probe.ran) {
        std::fprintf(stderr, "FAIL: %s skipped in initTestCase, so no later suite of this "
                             "binary would run: skip in init() or in each function instead\n",
                     object->metaObject()->className());
        return failures + 1;
    }
    return failures;
}

} // namespace testsupport

#include "testselect.moc"
