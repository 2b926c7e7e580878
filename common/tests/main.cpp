/*
 * Runs this folder's test suites in one program; each run function is declared by hand here and
 * defined beside its test class.
 */
#include "testsupport/testmain.h"

#include <QCoreApplication>

int runFailureReasonTests(int argc, char** argv);
int runLinksTests(int argc, char** argv);
int runOriginalCopyTests(int argc, char** argv);
int runSaveFileTests(int argc, char** argv);

int main(int argc, char** argv)
{
    return testsupport::runTestSuites<QCoreApplication>(argc, argv, {
        runSaveFileTests,
        runLinksTests,
        runFailureReasonTests,
        runOriginalCopyTests,
    });
}
