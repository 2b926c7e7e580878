/*
 * Runs the file chooser's suite under a QApplication, which widget dialogs need.
 */
#include "testsupport/testmain.h"

#include <QApplication>

int runFileChooserTests(int argc, char** argv);

int main(int argc, char** argv)
{
    return testsupport::runTestSuites<QApplication>(argc, argv, {
        runFileChooserTests,
    });
}
