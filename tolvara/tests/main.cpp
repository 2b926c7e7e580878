/*
 * Runs the test suites of this binary one after another through a shared runner, with a
 * QApplication because some of them create widgets.
 */
#include "testsupport/testmain.h"

#include <QApplication>

int runAplicarTests(int argc, char** argv);
int runAppsTests(int argc, char** argv);
int runAvisosTests(int argc, char** argv);
int runArranqueTests(int argc, char** argv);
int runDescargaTests(int argc, char** argv);
int runInterrupcionTests(int argc, char** argv);
int runLoginTests(int argc, char** argv);
int runPantallasTests(int argc, char** argv);
int runPerfilesTests(int argc, char** argv);
int runRechazosTests(int argc, char** argv);
int runReemplazoTests(int argc, char** argv);
int runVentanaTests(int argc, char** argv);
int runVerificarTests(int argc, char** argv);

// A new suite needs a declaration above and an entry in this list; with the declaration alone it
// still builds but does not run.
int main(int argc, char** argv)
{
    return testsupport::runTestSuites<QApplication>(argc, argv, {
        runVerificarTests,
        runAplicarTests,
        runRechazosTests,
        runReemplazoTests,
        runInterrupcionTests,
        runDescargaTests,
        runArranqueTests,
        runLoginTests,
        runPerfilesTests,
        runAppsTests,
        runAvisosTests,
        runVentanaTests,
        runPantallasTests,
    });
}
