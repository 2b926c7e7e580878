/*
 * Prepares the QApplication before constructing the window, then stays in the event loop until the
 * application quits.
 */
#include "arranque.h"
#include "ventanalauncher.h"

#include <QApplication>

// The launcher takes no command-line options.
int qMain(int argc, char** argv)
{
    QApplication app(argc, argv);
    tolvara::prepararAplicacion(app);
    tolvara::VentanaLauncher ventana;
    ventana.show();
    return app.exec();
}

int main(int argc, char** argv)
{
    return qMain(argc, argv);
}
