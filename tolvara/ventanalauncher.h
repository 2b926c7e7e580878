#pragma once

#include "actualizacion.h"

#include "suite/perfiles.h"
#include "suite/sesion.h"

#include <QList>
#include <QMainWindow>
#include <QString>

class QStackedWidget;
class QTimer;

namespace murcano {
class AuthFerusa;
}

namespace tolvara {

class Actualizador;
class VistaApps;
class VistaLogin;
class VistaPerfiles;

// The launcher's only window: decides between the sign-in, profile and apps screens,
// starts and ends the work session, watches it for expiry and activity, and offers the
// component updates.
class VentanaLauncher : public QMainWindow
{
    Q_OBJECT

public:
    // The launcher's folder is the application's folder.
    explicit VentanaLauncher(QWidget* parent = nullptr);
    // With another launcher folder, for tests.
    explicit VentanaLauncher(const QString& dirApp, QWidget* parent = nullptr);
    ~VentanaLauncher() override;

    // A key of "config.json" in the launcher's folder; empty when anything is missing.
    QString leerConfig(const QString& clave) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void decidirPantallaInicial();
    void alResponderServicio(bool hayConexion);
    void entrarConSesion(murcano::Sesion* nueva);
    void iniciarSesionFerusa(const QString& token, const QList<murcano::Integrante>& integrantes,
                             int duracionEstimadaMin);
    void iniciarSesionStandalone(const murcano::Perfil& perfil);
    void iniciarSesion(murcano::ModoSesion modo, const QString& token, const QString& grupo,
                       const QList<murcano::Integrante>& integrantes, int duracionEstimadaMin);
    void cerrarSesion();
    void terminarSesion();
    void chequearExpiracion();
    void chequearActualizaciones();
    void ofrecerActualizaciones(const QList<tolvara::Actualizacion>& pendientes);

    QString dirApp;
    murcano::Sesion* sesion = nullptr;
    murcano::AuthFerusa* auth = nullptr;
    Actualizador* actualizador = nullptr;
    QStackedWidget* pantallas = nullptr;
    VistaLogin* vistaLogin = nullptr;
    VistaPerfiles* vistaPerfiles = nullptr;
    VistaApps* vistaApps = nullptr;
    QTimer* timerExpiracion = nullptr;
};

} // namespace tolvara
