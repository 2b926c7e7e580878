/*
 * Starts the launcher: sets the locale before the QApplication exists, prepares the application,
 * then shows the window and runs the event loop.
 */
#include "arranque.h"
#include "ventanalauncher.h"

#include "platform/platform.h"

#include <QApplication>

// The launcher takes no command-line options.
int qMain(int argc, char** argv)
{
    orvane::platform::useSpanishLocale();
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
