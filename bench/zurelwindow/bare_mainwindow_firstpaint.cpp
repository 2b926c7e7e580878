// The bare peer of the music editor's start-up: a Qt main window with a menu bar, a status
// bar and a central widget, shown maximised, quitting at its first paint.
#include "bench/firstpaint/quitatfirstpaint.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QStatusBar>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QuitAtFirstPaint quitter;
    app.installEventFilter(&quitter);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Zurel"));
    window.resize(1360, 860);
    window.menuBar()->addMenu(QStringLiteral("&Archivo"))->addAction(QStringLiteral("Guardar"));
    window.statusBar()->addWidget(new QLabel(QStringLiteral("Listo"), &window));
    window.setCentralWidget(new QLabel(QStringLiteral("Zurel"), &window));
    window.showMaximized();
    return app.exec();
}
