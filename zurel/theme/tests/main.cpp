#include "testsupport/testmain.h"

#include <QApplication>

int runThemeTests(int argc, char** argv);

int main(int argc, char** argv)
{
    // The names start-up gives the program; they place the saved theme choice.
    QCoreApplication::setOrganizationName(QStringLiteral("Orvane"));
    QCoreApplication::setApplicationName(QStringLiteral("Zurel"));
    return testsupport::runTestSuites<QApplication>(argc, argv, {runThemeTests});
}
