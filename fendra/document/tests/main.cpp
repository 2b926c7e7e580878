/*
 * Runs the document test suites in one process, one after another, under a temporary home and a
 * Spanish locale. The home comes first, then the locale, then the QApplication that the suites
 * share.
 */
#include "testsupport/temporaryhome.h"

#include "platform/platform.h"

#include <QApplication>

#include <cstdio>

// Declared here instead of in a header; a new suite needs a declaration in this list and a call in
// main.
int runDocumentJsonTests(int argc, char** argv);
int runPathGeometryTests(int argc, char** argv);
int runShapeRenderingTests(int argc, char** argv);
int runUndoStackTests(int argc, char** argv);
int runProjectStoreTests(int argc, char** argv);
int runSvgExportTests(int argc, char** argv);
int runPngExportTests(int argc, char** argv);
int runRenderCompareTests(int argc, char** argv);
int runReferenceImageTests(int argc, char** argv);
int runShapeCacheTests(int argc, char** argv);
int runEmojiTests(int argc, char** argv);

int main(int argc, char** argv)
{
    // Before anything else, so no test can reach the real home.
    testsupport::TemporaryHome home;
    if (!home.isValid()) {
        std::fprintf(stderr, "cannot create a temporary home\n");
        return 1;
    }
    // The programs' locale: what the files say must not follow it.
    orvane::platform::useSpanishLocale();
    QApplication app(argc, argv);

    // Failures are added up, so a failing suite does not stop the later ones, and the exit code is
    // zero when none reported a failure.
    int failures = 0;
    failures += runDocumentJsonTests(argc, argv);
    failures += runPathGeometryTests(argc, argv);
    failures += runShapeRenderingTests(argc, argv);
    failures += runUndoStackTests(argc, argv);
    failures += runProjectStoreTests(argc, argv);
    failures += runSvgExportTests(argc, argv);
    failures += runPngExportTests(argc, argv);
    failures += runRenderCompareTests(argc, argv);
    failures += runReferenceImageTests(argc, argv);
    failures += runShapeCacheTests(argc, argv);
    failures += runEmojiTests(argc, argv);
    return failures;
}
