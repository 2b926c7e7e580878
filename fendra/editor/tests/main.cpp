/*
 * Gathers the editor's test suites into one executable. Each suite has a run function that is
 * declared here by hand and handed to runTestSuites in the list below, so a new suite needs both a
 * declaration and an entry.
 */
#include "testsupport/testmain.h"

#include <QApplication>

// These must match the definitions in the suites' sources exactly: a different parameter list
// would declare another overload, and the mistake would show up only when linking.
int runCanvasViewTests(int argc, char** argv);
int runPenToolTests(int argc, char** argv);
int runPencilToolTests(int argc, char** argv);
int runShapeToolTests(int argc, char** argv);
int runSelectionToolTests(int argc, char** argv);
int runAnchorEditingTests(int argc, char** argv);
int runCanvasScreenshotTests(int argc, char** argv);
int runToolPanelTests(int argc, char** argv);
int runStylePanelTests(int argc, char** argv);
int runGradientEditorTests(int argc, char** argv);
int runColorPaletteTests(int argc, char** argv);
int runPanelScreenshotTests(int argc, char** argv);
int runMainWindowTests(int argc, char** argv);
int runEditCommandTests(int argc, char** argv);
int runProjectFlowTests(int argc, char** argv);
int runClosingTests(int argc, char** argv);
int runDamagedDrawingTests(int argc, char** argv);
int runFendraProcessTests(int argc, char** argv);
int runMainWindowScreenshotTests(int argc, char** argv);
int runWindowScreenTests(int argc, char** argv);
int runThemeSheetTests(int argc, char** argv);
int runThemeScreenTests(int argc, char** argv);

int main(int argc, char** argv)
{
    // A suite left out of this list still compiles and links, but its tests do not run from here.
    // QApplication is needed because the tests show widgets.
    return testsupport::runTestSuites<QApplication>(argc, argv, {
        runCanvasViewTests,
        runPenToolTests,
        runPencilToolTests,
        runShapeToolTests,
        runSelectionToolTests,
        runAnchorEditingTests,
        runCanvasScreenshotTests,
        runToolPanelTests,
        runStylePanelTests,
        runGradientEditorTests,
        runColorPaletteTests,
        runPanelScreenshotTests,
        runMainWindowTests,
        runEditCommandTests,
        runProjectFlowTests,
        runClosingTests,
        runDamagedDrawingTests,
        runFendraProcessTests,
        runMainWindowScreenshotTests,
        runWindowScreenTests,
        runThemeSheetTests,
        runThemeScreenTests,
    });
}
