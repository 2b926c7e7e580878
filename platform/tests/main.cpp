/*
 * Runs the platform tests under a QCoreApplication, without a graphical application.
 */
#include "testsupport/testmain.h"

#include <QCoreApplication>

int runPlatformTests(int argc, char** argv);

int main(int argc, char** argv)
{
    return testsupport::runTestSuites<QCoreApplication>(argc, argv, {
        runPlatformTests,
    });
}
