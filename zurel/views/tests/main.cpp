#include "testsupport/testmain.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QCoreApplication::setOrganizationName(QStringLiteral("Orvane"));
    QCoreApplication::setApplicationName(QStringLiteral("Zurel"));
    qputenv("JACK_NO_START_SERVER", "1");
    // Each test source registers its own suite.
    return testsupport::runTestSuites<QApplication>(argc, argv, {});
}
