/*
 * Runs the listed suites, then any registered ones, under one QApplication; the exit code is their
 * summed results.
 */
#include "testsupport/testmain.h"

#include <QApplication>

int runDialogDriverTests(int argc, char** argv);
int runScreenColorTests(int argc, char** argv);
int runWaitHelpersTests(int argc, char** argv);

int main(int argc, char** argv)
{
    return testsupport::runTestSuites<QApplication>(argc, argv, {
        runDialogDriverTests,
        runScreenColorTests,
        runWaitHelpersTests,
    });
}
