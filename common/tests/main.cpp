#include "testsupport/temporaryhome.h"

#include <QCoreApplication>

#include <cstdio>

int runSaveFileTests(int argc, char** argv);

int main(int argc, char** argv)
{
    // Before anything else, so no test can reach the real home.
    testsupport::TemporaryHome home;
    if (!home.isValid()) {
        std::fprintf(stderr, "cannot create a temporary home\n");
        return 1;
    }
    QCoreApplication app(argc, argv);
    return runSaveFileTests(argc, argv);
}
