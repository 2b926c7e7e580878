#pragma once

#include "suite/recientes.h"
#include "suite/sesion.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <optional>

class QWidget;

namespace tolvara {
class VentanaLauncher;
}

// A temporary launcher folder. Installed apps are stub scripts that record the arguments
// they were started with in "argumentos.txt" inside their install folder.
class CarpetaLanzador
{
public:
    CarpetaLanzador();

    bool isValid() const { return m_dir.isValid(); }
    QString ruta() const { return m_dir.path(); }

    bool instalar(const QString& appId);
    // The arguments of the stub's last start, once it has run.
    std::optional<QStringList> argumentos(const QString& appId) const;
    bool escribirConfig(const QJsonObject& config);
    bool escribir(const QString& nombre, const QByteArray& datos);

private:
    QString programa(const QString& appId) const;

    QTemporaryDir m_dir;
};

// Empties the suite data folder and the documents folder of the temporary home, and
// brings the suite library's clock back to the system's.
void limpiarDatosSuite();

// The saved session file as JSON; an empty object when there is none.
QJsonObject sesionGuardada();

// Saves a session as the launcher would, and releases the object.
bool guardarSesion(murcano::ModoSesion modo, const QList<murcano::Integrante>& integrantes,
                   int duracionMin = 0);

// Writes a member's recents file directly, entries in the given order.
bool escribirRecientes(const QString& clave, const QList<murcano::ArchivoReciente>& entradas);

// A project folder of the music editor in the documents folder, named `nombre` in its
// project.json; returns its path.
QString crearProyectoZurel(const QString& id, const QString& nombre);

// A folder at `relativa` under the documents folder with "project.json" holding
// `contenido`; returns its path.
QString crearCarpetaProyecto(const QString& relativa, const QByteArray& contenido = "{}");

// Fixes the suite library's clock at `instante`; the clock moves only through this call.
void fijarReloj(const QDateTime& instante);

// Creates a profile named `nombre` as a pupil does on the window's profile screen: the
// button, the name typed into its prompt, accepted. `alPreguntar` runs on the prompt first
// (to photograph it, or to set up the driver of the box that follows).
void crearPerfil(tolvara::VentanaLauncher& ventana, const QString& nombre,
                 std::function<void(QWidget*)> alPreguntar = {});
