#include "testsupport/testmain.h"

#include <QCoreApplication>

int runAplicarTests(int argc, char** argv);
int runDescargaTests(int argc, char** argv);
int runRechazosTests(int argc, char** argv);
int runReemplazoTests(int argc, char** argv);
int runVerificarTests(int argc, char** argv);

int main(int argc, char** argv)
{
    return testsupport::runTestSuites<QCoreApplication>(argc, argv, {
        runVerificarTests,
        runAplicarTests,
        runRechazosTests,
        runReemplazoTests,
        runDescargaTests,
    });
}
