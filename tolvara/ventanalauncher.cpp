#include "ventanalauncher.h"

#include "actualizador.h"
#include "estilolauncher.h"
#include "marcafoco.h"
#include "ofertaactualizacion.h"
#include "vistaapps.h"
#include "vistalogin.h"
#include "vistaperfiles.h"

#include "common/jsonread.h"
#include "suite/authferusa.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QPushButton>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTimer>
#include <QUrl>

namespace tolvara {

VentanaLauncher::VentanaLauncher(QWidget* parent)
    : VentanaLauncher(QCoreApplication::applicationDirPath(), parent)
{
}

VentanaLauncher::VentanaLauncher(const QString& dirApp, QWidget* parent)
    : QMainWindow(parent)
    , dirApp(dirApp)
{
    // Before anything reads the install: an update that a crash cut short is ended first.
    Actualizador::recuperarInstalacion(dirApp);
    setWindowTitle(tr("Tolvara"));
    resize(920, 580);
    setStyleSheet(estiloLauncher());
    new MarcaFoco(this);

    auth = new murcano::AuthFerusa(QUrl(leerConfig(QStringLiteral("ferusa_url")), QUrl::TolerantMode),
                                   this);
    pantallas = new QStackedWidget(this);
    pantallas->setObjectName(QStringLiteral("pantallas"));
    vistaLogin = new VistaLogin(auth);
    vistaPerfiles = new VistaPerfiles;
    vistaApps = new VistaApps(dirApp);
    pantallas->addWidget(vistaLogin);
    pantallas->addWidget(vistaPerfiles);
    pantallas->addWidget(vistaApps);
    setCentralWidget(pantallas);

    connect(vistaLogin, &VistaLogin::sesionLista, this, &VentanaLauncher::iniciarSesionFerusa);
    connect(vistaPerfiles, &VistaPerfiles::perfilElegido, this,
            &VentanaLauncher::iniciarSesionStandalone);
    connect(vistaApps, &VistaApps::cerrarSesionPedido, this, &VentanaLauncher::cerrarSesion);
    // Made once, before the first check: an empty address answers before returning.
    connect(auth, &murcano::AuthFerusa::disponible, this, &VentanaLauncher::alResponderServicio);

    timerExpiracion = new QTimer(this);
    timerExpiracion->setObjectName(QStringLiteral("timerExpiracion"));
    timerExpiracion->setInterval(60000);
    connect(timerExpiracion, &QTimer::timeout, this, &VentanaLauncher::chequearExpiracion);

    qApp->installEventFilter(this);
    decidirPantallaInicial();
    chequearActualizaciones();
}

VentanaLauncher::~VentanaLauncher()
{
    // The children go after this body; none of their events may reach a half-gone window.
    qApp->removeEventFilter(this);
}

// A missing file, broken JSON or a top level that is not an object all give an empty string, which
// callers turn into an empty address. The file is read again on each call.
QString VentanaLauncher::leerConfig(const QString& clave) const
{
    QFile archivo(dirApp + QStringLiteral("/config.json"));
    if (!archivo.open(QIODevice::ReadOnly))
        return QString();
    const QJsonDocument documento = QJsonDocument::fromJson(archivo.readAll());
    if (!documento.isObject())
        return QString();
    return jsonread::toString(documento.object().value(clave));
}

void VentanaLauncher::decidirPantallaInicial()
{
    if (murcano::Sesion* guardada = murcano::Sesion::cargar(this)) {
        entrarConSesion(guardada);
        return;
    }
    vistaPerfiles->refrescar();
    pantallas->setCurrentWidget(vistaPerfiles);
    // Comes last because the answer can arrive inside this call and choose the screen itself.
    auth->verificarConexion();
}

void VentanaLauncher::alResponderServicio(bool hayConexion)
{
    // The answer may come after a profile was chosen; it must not pull the user out of the apps
    // screen.
    if (sesion)
        return;
    if (hayConexion) {
        vistaLogin->reiniciar();
        pantallas->setCurrentWidget(vistaLogin);
    } else {
        vistaPerfiles->refrescar();
        pantallas->setCurrentWidget(vistaPerfiles);
    }
}

void VentanaLauncher::entrarConSesion(murcano::Sesion* nueva)
{
    sesion = nueva;
    vistaApps->mostrarSesion(sesion);
    pantallas->setCurrentWidget(vistaApps);
    timerExpiracion->start();
}

void VentanaLauncher::iniciarSesionFerusa(const QString& token,
                                          const QList<murcano::Integrante>& integrantes,
                                          int duracionEstimadaMin)
{
    // The assertion stops debug builds; where it is compiled out, the return below protects the
    // calls to first().
    Q_ASSERT(!integrantes.isEmpty());
    if (integrantes.isEmpty())
        return;
    // Two or more members give "Grupo de Ana", after the first one; a single member gives just
    // "Ana".
    const QString grupo = integrantes.size() >= 2
                              ? tr("Grupo de %1").arg(integrantes.first().nombre)
                              : integrantes.first().nombre;
    iniciarSesion(murcano::ModoSesion::Ferusa, token, grupo, integrantes, duracionEstimadaMin);
}

void VentanaLauncher::iniciarSesionStandalone(const murcano::Perfil& perfil)
{
    const QList<murcano::Integrante> integrantes{{perfil.id, perfil.nombre, perfil.color}};
    iniciarSesion(murcano::ModoSesion::Standalone, QString(), perfil.nombre, integrantes, 0);
}

void VentanaLauncher::iniciarSesion(murcano::ModoSesion modo, const QString& token,
                                    const QString& grupo,
                                    const QList<murcano::Integrante>& integrantes,
                                    int duracionEstimadaMin)
{
    murcano::Sesion* nueva =
        murcano::Sesion::iniciar(modo, token, grupo, integrantes, duracionEstimadaMin, this);
    // Nothing has changed at this point, so the user stays on the same screen and can try again.
    if (!nueva) {
        QMessageBox::warning(this, tr("Tolvara"), tr("No se pudo crear el archivo de sesión."));
        return;
    }
    entrarConSesion(nueva);
}

// The pointer is cleared at once, so the event filter and the timer slot see no session, while
// deleteLater() keeps the object alive until control returns to the event loop. vistaApps was
// handed the same object, and its signal may be what led here.
void VentanaLauncher::terminarSesion()
{
    timerExpiracion->stop();
    if (sesion) {
        sesion->deleteLater();
        sesion = nullptr;
    }
}

void VentanaLauncher::cerrarSesion()
{
    // Closed before the screen is decided; a session still stored would be loaded again and undo
    // the logout.
    if (sesion)
        murcano::Sesion::cerrar();
    terminarSesion();
    decidirPantallaInicial();
}

void VentanaLauncher::chequearExpiracion()
{
    if (!sesion || sesion->esValida())
        return;
    // The file stays: the screen decision's load removes it, since the rules no longer hold.
    terminarSesion();
    // The box runs its own event loop. Had the session and timer not been ended first, the next
    // tick would open a second box on top.
    QMessageBox::information(this, tr("Tolvara"), tr("La sesión terminó. Volvé a iniciar sesión."));
    decidirPantallaInicial();
}

bool VentanaLauncher::eventFilter(QObject* watched, QEvent* event)
{
    // Sees every event of the program: the type test comes first and is all most pay.
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::KeyPress:
    case QEvent::Wheel:
        if (sesion)
            sesion->registrarActividad();
        break;
    default:
        break;
    }
    // The input is only noted, not consumed, so it still reaches its target.
    return QMainWindow::eventFilter(watched, event);
}

void VentanaLauncher::chequearActualizaciones()
{
    // No updater is made in this case; ofrecerActualizaciones() uses it, but is connected only
    // further down.
    if (murcano::Sesion::equipoDeFerusa())
        return;
    actualizador = new Actualizador(
        dirApp, QUrl(leerConfig(QStringLiteral("manifiesto_url")), QUrl::TolerantMode),
        QUrl(leerConfig(QStringLiteral("descargas_base")), QUrl::TolerantMode), this);
    connect(actualizador, &Actualizador::actualizacionesDisponibles, this,
            &VentanaLauncher::ofrecerActualizaciones);
    connect(actualizador, &Actualizador::componenteActualizado, this,
            [this](const QString& componente, const QString& version) {
                statusBar()->showMessage(tr("%1 actualizado a %2").arg(componente, version), 8000);
            });
    connect(actualizador, &Actualizador::error, this,
            [this](const QString& mensaje) { statusBar()->showMessage(mensaje, 10000); });
    // Called after the connections, since a check can answer before it returns. Nothing is
    // connected to sinActualizaciones, so a check without a result stays silent.
    actualizador->verificar();
}

void VentanaLauncher::ofrecerActualizaciones(const QList<tolvara::Actualizacion>& pendientes)
{
    QMessageBox oferta(QMessageBox::Information, tr("Hay una versión nueva de Tolvara"),
                       textoOferta(pendientes), QMessageBox::NoButton, this);
    QPushButton* ahora = oferta.addButton(tr("Actualizar ahora"), QMessageBox::AcceptRole);
    oferta.addButton(tr("Más tarde"), QMessageBox::RejectRole);
    oferta.setDefaultButton(ahora);
    oferta.exec();
    // With custom buttons the value of exec() does not identify the choice, so the clicked button
    // is compared. Closing the box with Escape counts as the reject button and applies nothing.
    if (oferta.clickedButton() == ahora)
        actualizador->aplicar(pendientes);
}

} // namespace tolvara
