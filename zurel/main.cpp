#include "zurel/app/startup.h"

#include "platform/platform.h"

#include <QApplication>
#include <QCoreApplication>
#include <QStringList>

int main(int argc, char** argv)
{
    orvane::platform::useSpanishLocale();
    // The self-test is the installer's check and runs with no display at all, so it takes
    // an application object that needs none.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    if (hasSelfTestOption(arguments)) {
        QCoreApplication app(argc, argv);
        return runSelfTestProgram(app);
    }
    QApplication app(argc, argv);
    prepareApplication(app);
    return runEditor(app);
}
