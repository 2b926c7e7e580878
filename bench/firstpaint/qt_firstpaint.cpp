// The bare peer of the start-up benchmarks: a Qt Widgets window of the
// launcher's size that quits at its first paint.
#include "bench/firstpaint/quitatfirstpaint.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QuitAtFirstPaint quitter;
    app.installEventFilter(&quitter);
    QWidget ventana;
    ventana.setWindowTitle(QStringLiteral("Tolvara"));
    ventana.resize(920, 580);
    ventana.show();
    return app.exec();
}
