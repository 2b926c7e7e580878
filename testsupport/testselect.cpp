#include "testselect.h"

#include <QByteArray>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QSet>
#include <QTest>

namespace testsupport {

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
    return QTest::qExec(object, int(kept.size()), kept.data());
}

} // namespace testsupport
