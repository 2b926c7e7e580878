#include "testsupport/temporaryhome.h"

#include <QApplication>

int runTamanoSimboloTests(int argc, char** argv);
int runIgualadorSimbolosTests(int argc, char** argv);

int main(int argc, char** argv)
{
    // Before the application object, so nothing it starts sees the real home.
    testsupport::TemporaryHome home;
    QApplication app(argc, argv);

    int fallos = 0;
    fallos += runTamanoSimboloTests(argc, argv);
    fallos += runIgualadorSimbolosTests(argc, argv);
    return fallos;
}
