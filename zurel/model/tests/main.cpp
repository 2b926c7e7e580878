/*
 * Runs the model's test suites in one program under a QCoreApplication. Each suite is a function
 * taking main's arguments, declared here by hand and listed for runTestSuites; a suite that is
 * declared but not listed is not run.
 */
#include "testsupport/testmain.h"

#include <QCoreApplication>

int runHarmonyTrackTests(int argc, char** argv);
int runHumanizerTests(int argc, char** argv);
int runProjectTests(int argc, char** argv);
int runProjectReadTests(int argc, char** argv);
int runProjectWriteTests(int argc, char** argv);
int runSongReadReportTests(int argc, char** argv);
int runTheoryTests(int argc, char** argv);
int runUndoStackTests(int argc, char** argv);

int main(int argc, char** argv)
{
    return testsupport::runTestSuites<QCoreApplication>(argc, argv, {
        runProjectTests,
        runProjectReadTests,
        runProjectWriteTests,
        runSongReadReportTests,
        runTheoryTests,
        runHarmonyTrackTests,
        runHumanizerTests,
        runUndoStackTests,
    });
}
