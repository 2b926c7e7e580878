// The launcher's own start-up, as the program runs it, ending at the first paint of its
// window. Argument: the launcher folder (the apps' install folders and "config.json").
#include "tolvara/arranque.h"
#include "tolvara/ventanalauncher.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>

namespace {

class AlPrimerPintado : public QObject
{
protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !m_visto) {
            m_visto = true;
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool m_visto = false;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    AlPrimerPintado filtro;
    app.installEventFilter(&filtro);
    tolvara::prepararAplicacion(app);
    const QString dirApp = argc > 1 ? QString::fromLocal8Bit(argv[1])
                                    : QCoreApplication::applicationDirPath();
    tolvara::VentanaLauncher ventana(dirApp);
    ventana.show();
    return app.exec();
}
