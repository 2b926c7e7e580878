// The bare peer of the launcher's start-up benchmark: a Qt Widgets window of the
// launcher's size that quits at its first paint.
#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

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
    QWidget ventana;
    ventana.setWindowTitle(QStringLiteral("Tolvara"));
    ventana.resize(920, 580);
    ventana.show();
    return app.exec();
}
