/*
 * Runs both suites through one runner, with QApplication because the tested buttons are widgets.
 */
#include "testsupport/testmain.h"

#include <QApplication>

int runTamanoSimboloTests(int argc, char** argv);
int runIgualadorSimbolosTests(int argc, char** argv);

int main(int argc, char** argv)
{
    return testsupport::runTestSuites<QApplication>(argc, argv, {
        runTamanoSimboloTests,
        runIgualadorSimbolosTests,
    });
}
