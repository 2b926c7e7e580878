/*
 * Builds what the launcher tests find on disk: stub programs in a temporary launcher folder, plus
 * session, recents and project files in the suite's data and documents folders. Writes go through
 * one helper that creates missing parent folders, except for the session, which the suite library
 * saves. Tests set up these files before the window reads them and later read back what a stub
 * recorded. The suite folders and the library's clock are shared by the whole process, so
 * limpiarDatosSuite has to run between tests to keep one from seeing another's leftovers.
 */
#include "lanzador.h"

#include "platform/platform.h"
#include "suite/catalogo.h"
#include "suite/reloj.h"
#include "testsupport/modaldriver.h"
#include "tolvara/ventanalauncher.h"
#include "tolvara/vistaperfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QInputDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPushButton>
#include <QTest>

namespace {

// Written to a temporary name and renamed, so a reader never sees half a record.
const char kStub[] = R"(#!/bin/sh
salida="$(dirname "$0")/argumentos.txt"
{
    printf '%s\n' "$#"
    for argumento in "$@"; do printf '[%s]\n' "$argumento"; done
} > "$salida.tmp" && mv "$salida.tmp" "$salida"
)";

// QFile does not create folders, hence the mkpath; if that fails, the open fails too and the
// result is false. A short write also counts as failure.
bool escribirArchivo(const QString& ruta, const QByteArray& datos)
{
    QDir().mkpath(QFileInfo(ruta).absolutePath());
    QFile archivo(ruta);
    return archivo.open(QIODevice::WriteOnly | QIODevice::Truncate)
           && archivo.write(datos) == datos.size();
}

// Empties the folder but keeps the folder itself.
void vaciar(const QString& carpeta)
{
    QDir dir(carpeta);
    const QFileInfoList entradas = dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System
                                                     | QDir::NoDotAndDotDot);
    for (const QFileInfo& info : entradas) {
        // isDir() follows links, so without the isSymLink() test a link to a folder would have its
        // target's content deleted instead of just the link.
        if (info.isDir() && !info.isSymLink())
            QDir(info.absoluteFilePath()).removeRecursively();
        else
            QFile::remove(info.absoluteFilePath());
    }
}

} // namespace

CarpetaLanzador::CarpetaLanzador() = default;

// Returns an empty string for an id outside the catalogue, which instalar turns into a failure.
QString CarpetaLanzador::programa(const QString& appId) const
{
    const murcano::AppInfo* app = murcano::appPorId(appId);
    if (!app)
        return QString();
    return ruta() + QLatin1Char('/') + app->carpeta + QLatin1Char('/')
           + orvane::platform::executableName(app->ejecutable);
}

bool CarpetaLanzador::instalar(const QString& appId)
{
    const QString destino = programa(appId);
    if (destino.isEmpty() || !escribirArchivo(destino, kStub))
        return false;
    // The execute bit is what lets the script be started; the write bit lets a second instalar
    // overwrite it.
    return QFile::setPermissions(destino, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

std::optional<QStringList> CarpetaLanzador::argumentos(const QString& appId) const
{
    QFile archivo(QFileInfo(programa(appId)).absolutePath() + QStringLiteral("/argumentos.txt"));
    if (!archivo.open(QIODevice::ReadOnly))
        return std::nullopt;
    QStringList lineas = QString::fromUtf8(archivo.readAll()).split(QLatin1Char('\n'));
    if (lineas.isEmpty())
        return std::nullopt;
    const int cantidad = lineas.takeFirst().toInt();
    QStringList argumentos;
    for (const QString& linea : std::as_const(lineas)) {
        if (linea.startsWith(QLatin1Char('[')) && linea.endsWith(QLatin1Char(']')))
            argumentos.append(linea.mid(1, linea.size() - 2));
    }
    if (argumentos.size() != cantidad)
        return std::nullopt;
    return argumentos;
}

bool CarpetaLanzador::escribirConfig(const QJsonObject& config)
{
    return escribir(QStringLiteral("config.json"), QJsonDocument(config).toJson());
}

bool CarpetaLanzador::escribir(const QString& nombre, const QByteArray& datos)
{
    return escribirArchivo(ruta() + QLatin1Char('/') + nombre, datos);
}

void limpiarDatosSuite()
{
    murcano::reloj::fijarParaPruebas({});
    vaciar(murcano::Sesion::dirDatos());
    vaciar(orvane::platform::documentsFolder());
    const QString maquina = qEnvironmentVariable("ProgramData");
    // This file lies outside the two folders emptied above. Where ProgramData is not set there is
    // nothing to remove.
    if (!maquina.isEmpty())
        QFile::remove(maquina + QStringLiteral("/Orvane/equipo.json"));
}

QJsonObject sesionGuardada()
{
    QFile archivo(murcano::Sesion::rutaArchivo());
    if (!archivo.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(archivo.readAll()).object();
}

bool guardarSesion(murcano::ModoSesion modo, const QList<murcano::Integrante>& integrantes,
                   int duracionMin)
{
    murcano::Sesion* sesion = murcano::Sesion::iniciar(modo, QStringLiteral("token"),
                                                       QStringLiteral("grupo"), integrantes,
                                                       duracionMin, nullptr);
    const bool guardada = sesion != nullptr;
    delete sesion;
    return guardada;
}

bool escribirRecientes(const QString& clave, const QList<murcano::ArchivoReciente>& entradas)
{
    QJsonArray lista;
    for (const murcano::ArchivoReciente& e : entradas) {
        // Qt::ISODate drops milliseconds, so only times on a whole second come back equal.
        lista.append(QJsonObject{{QStringLiteral("ruta"), e.ruta},
                                 {QStringLiteral("app"), e.app},
                                 {QStringLiteral("ultimo_uso"), e.ultimoUso.toString(Qt::ISODate)},
                                 {QStringLiteral("temporal"), e.temporal}});
    }
    return escribirArchivo(murcano::Recientes::rutaArchivo(clave), QJsonDocument(lista).toJson());
}

QString crearProyectoZurel(const QString& id, const QString& nombre)
{
    return crearCarpetaProyecto(QStringLiteral("Zurel/") + id,
                                QJsonDocument(QJsonObject{{QStringLiteral("name"), nombre}}).toJson());
}

QString crearCarpetaProyecto(const QString& relativa, const QByteArray& contenido)
{
    // A trailing slash in `relativa` stays in the returned path, which lets tests store such a
    // path as a recent.
    const QString carpeta = orvane::platform::documentsFolder() + QLatin1Char('/') + relativa;
    escribirArchivo(carpeta + QStringLiteral("/project.json"), contenido);
    return carpeta;
}

void fijarReloj(const QDateTime& instante)
{
    // The lambda holds its own copy, so the clock keeps working after the caller's value is gone.
    murcano::reloj::fijarParaPruebas([instante] { return instante; });
}

void crearPerfil(tolvara::VentanaLauncher& ventana, const QString& nombre,
                 std::function<void(QWidget*)> alPreguntar)
{
    // The handler is registered before the click because the click is what opens the prompt. It
    // captures by copy, so it does not depend on this function's locals.
    testsupport::whenModalShown([=](QWidget* dialogo) {
        auto* pregunta = qobject_cast<QInputDialog*>(dialogo);
        QVERIFY(pregunta);
        pregunta->setTextValue(nombre);
        if (alPreguntar)
            alPreguntar(pregunta);
        pregunta->accept();
    });
    auto* vista = ventana.findChild<tolvara::VistaPerfiles*>();
    QVERIFY(vista);
    QTest::mouseClick(vista->findChild<QPushButton*>(QStringLiteral("crearPerfil")), Qt::LeftButton);
}
