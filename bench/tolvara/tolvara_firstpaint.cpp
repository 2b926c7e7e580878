// The launcher's own start-up, as the program runs it, ending at the first paint of its
// window. Argument: the launcher folder (the apps' install folders and "config.json").
#include "bench/firstpaint/quitatfirstpaint.h"
#include "tolvara/arranque.h"
#include "tolvara/ventanalauncher.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QuitAtFirstPaint quitter;
    app.installEventFilter(&quitter);
    tolvara::prepararAplicacion(app);
    const QString dirApp = argc > 1 ? QString::fromLocal8Bit(argv[1])
                                    : QCoreApplication::applicationDirPath();
    tolvara::VentanaLauncher ventana(dirApp);
    ventana.show();
    return app.exec();
}
