#include "testsupport/testmain.h"

#include <QApplication>

int runProjectStoreTests(int argc, char** argv);
int runNewProjectDialogTests(int argc, char** argv);
int runSelfTestTests(int argc, char** argv);

int main(int argc, char** argv)
{
    // The names start-up gives the program; they place the settings and the application
    // data folder that the store moves older projects from.
    QCoreApplication::setOrganizationName(QStringLiteral("Orvane"));
    QCoreApplication::setApplicationName(QStringLiteral("Zurel"));
    // The self-test's offline synthesiser must not try to start a sound server.
    qputenv("JACK_NO_START_SERVER", "1");
    return testsupport::runTestSuites<QApplication>(argc, argv, {
        runProjectStoreTests,
        runNewProjectDialogTests,
        runSelfTestTests,
    });
}
