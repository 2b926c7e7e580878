/*
 * Runs the content test suites in one program by handing their entry functions to a shared runner,
 * with QCoreApplication as the application type. A new suite needs a declaration here and a place
 * in the list.
 */
#include "testsupport/testmain.h"

#include <QCoreApplication>

int runContentPackageTests(int argc, char** argv);
int runLoopLibraryTests(int argc, char** argv);
int runInstrumentLibraryTests(int argc, char** argv);
int runInstalledRegistryTests(int argc, char** argv);
int runContentCatalogTests(int argc, char** argv);
int runContentDownloadTests(int argc, char** argv);
int runShippedContentTests(int argc, char** argv);

int main(int argc, char** argv)
{
    return testsupport::runTestSuites<QCoreApplication>(argc, argv, {
        runContentPackageTests,
        runLoopLibraryTests,
        runInstrumentLibraryTests,
        runInstalledRegistryTests,
        runContentCatalogTests,
        runContentDownloadTests,
        runShippedContentTests,
    });
}
