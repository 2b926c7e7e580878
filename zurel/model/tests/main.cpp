#include "testsupport/temporaryhome.h"

#include <QCoreApplication>

#include <cstdio>

int runHarmonyTrackTests(int argc, char** argv);
int runHumanizerTests(int argc, char** argv);
int runProjectTests(int argc, char** argv);
int runProjectReadTests(int argc, char** argv);
int runProjectWriteTests(int argc, char** argv);
int runTheoryTests(int argc, char** argv);
int runUndoStackTests(int argc, char** argv);

int main(int argc, char** argv)
{
    // Before anything else, so no test can reach the real home.
    testsupport::TemporaryHome home;
    if (!home.isValid()) {
        std::fprintf(stderr, "cannot create a temporary home\n");
        return 1;
    }
    QCoreApplication app(argc, argv);

    int failures = 0;
    failures += runProjectTests(argc, argv);
    failures += runProjectReadTests(argc, argv);
    failures += runProjectWriteTests(argc, argv);
    failures += runTheoryTests(argc, argv);
    failures += runHarmonyTrackTests(argc, argv);
    failures += runHumanizerTests(argc, argv);
    failures += runUndoStackTests(argc, argv);
    return failures;
}
