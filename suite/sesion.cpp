/*
 * Stores the work session as JSON in a data folder and decides whether it is still running. The
 * folder is picked on first use and then fixed for the process. Starting a session fills an object
 * and writes it; loading rebuilds one from the file, checks the time rules against the file and
 * deletes it when they fail. Activity updates the object at once but reaches the file at
 * intervals, so the validity check can see a slightly older time than the object holds.
 */
#include "sesion.h"

#include "reloj.h"

#include "common/jsonread.h"
#include "common/savefile.h"
#include "platform/platform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryFile>

namespace murcano {

namespace {

const char kVariableMaquina[] = "ProgramData";

// An invalid date is written as an empty text, which leerFecha turns back into an invalid date.
QString fecha(const QDateTime& valor)
{
    return valor.isValid() ? valor.toString(Qt::ISODate) : QString();
}

QDateTime leerFecha(const QJsonValue& valor)
{
    return QDateTime::fromString(jsonread::toString(valor), Qt::ISODate);
}

// A unique temporary file, so a link planted under a fixed name in a shared folder can
// never make the probe truncate someone else's file.
bool carpetaEscribible(const QString& carpeta)
{
    QTemporaryFile prueba(carpeta + QStringLiteral("/.prueba_escritura_XXXXXX"));
    return prueba.open();
}

// Prefers the machine-wide folder and falls back to the user's when the variable is unset, the
// folder cannot be created or no file can be created in it. mkpath alone is not enough: it also
// succeeds for an existing folder that this user may not write to.
QString calcularDirDatos()
{
    const QString maquina = qEnvironmentVariable(kVariableMaquina);
    if (!maquina.isEmpty()) {
        const QString carpeta = maquina + QStringLiteral("/Orvane");
        if (QDir().mkpath(carpeta) && carpetaEscribible(carpeta))
            return QDir::cleanPath(QFileInfo(carpeta).absoluteFilePath());
    }
    const QString respaldo = orvane::platform::userDataFolder();
    QDir().mkpath(respaldo);
    return QDir::cleanPath(QFileInfo(respaldo).absoluteFilePath());
}

// Sets `ok` only on success, so callers clear it first.
QJsonObject leerJson(const QString& ruta, bool* ok)
{
    QFile archivo(ruta);
    if (!archivo.open(QIODevice::ReadOnly))
        return {};
    const QJsonDocument documento = QJsonDocument::fromJson(archivo.readAll());
    if (!documento.isObject())
        return {};
    *ok = true;
    return documento.object();
}

} // namespace

Sesion::Sesion(QObject* parent)
    : QObject(parent)
{
}

QString Sesion::dirDatos()
{
    // Function-local static: computed once, safe against concurrent first calls.
    static const QString carpeta = calcularDirDatos();
    return carpeta;
}

QString Sesion::rutaArchivo()
{
    return dirDatos() + QStringLiteral("/sesion.json");
}

Sesion* Sesion::iniciar(ModoSesion modo, const QString& token, const QString& grupo,
                        const QList<Integrante>& integrantes, int duracionEstimadaMin,
                        QObject* parent)
{
    // Built without a parent, so a failed save can delete it before the caller's object ever owns
    // it.
    auto* sesion = new Sesion(nullptr);
    sesion->modo = modo;
    sesion->token = token;
    sesion->grupo = grupo;
    sesion->integrantes = integrantes;
    sesion->duracionEstimadaMin = duracionEstimadaMin;
    sesion->inicio = reloj::ahora();
    sesion->ultimaActividad = sesion->inicio;
    if (!sesion->guardar()) {
        delete sesion;
        return nullptr;
    }
    sesion->setParent(parent);
    return sesion;
}

Sesion* Sesion::cargar(QObject* parent)
{
    bool ok = false;
    const QJsonObject json = leerJson(rutaArchivo(), &ok);
    if (!ok)
        return nullptr;

    auto* sesion = new Sesion(nullptr);
    sesion->grupo = jsonread::toString(json.value(QLatin1String("grupo")));
    // Any text other than "ferusa" gives Standalone.
    sesion->modo = jsonread::toString(json.value(QLatin1String("modo"))) == QLatin1String("ferusa")
                       ? ModoSesion::Ferusa
                       : ModoSesion::Standalone;
    sesion->inicio = leerFecha(json.value(QLatin1String("inicio_sesion")));
    sesion->ultimaActividad = leerFecha(json.value(QLatin1String("ultima_actividad")));
    sesion->duracionEstimadaMin = jsonread::toInt(json.value(QLatin1String("duracion_estimada_min")), 0);
    const QJsonArray integrantes = json.value(QLatin1String("integrantes")).toArray();
    for (const QJsonValue& valor : integrantes) {
        const QJsonObject objeto = valor.toObject();
        sesion->integrantes.append({jsonread::toString(objeto.value(QLatin1String("id"))),
                                    jsonread::toString(objeto.value(QLatin1String("nombre"))),
                                    jsonread::toString(objeto.value(QLatin1String("color")))});
    }

    // esValida reads the file a second time, so the verdict rests on what the disk holds now, not
    // on the fields just filled.
    if (sesion->inicio.isValid() && sesion->esValida()) {
        sesion->setParent(parent);
        return sesion;
    }
    QFile::remove(rutaArchivo());
    delete sesion;
    return nullptr;
}

void Sesion::cerrar()
{
    QFile::remove(rutaArchivo());
}

bool Sesion::evaluarReglas(const QDateTime& inicio, const QDateTime& ultimaActividad,
                           int duracionEstimadaMin, const QDateTime& ahora)
{
    if (!inicio.isValid() || !ultimaActividad.isValid() || !ahora.isValid())
        return false;
    // Both in seconds: the age of the session and the time since its last activity.
    const qint64 e = inicio.secsTo(ahora);
    const qint64 i = ultimaActividad.secsTo(ahora);
    // 64 bits: the planned minutes come from the file and D + 15 must not overflow.
    const qint64 d = duracionEstimadaMin;
    // With a plan of 45 minutes the session is good through minute 45 regardless of activity, then
    // through minute 60 only if the last activity is under 960 s (16 minutes) old, and it ends at
    // minute 61. The division drops the rest, so 2759 s still counts as 45.
    if (d >= 1) {
        const qint64 m = e / 60;
        return m <= d + 15 && (m <= d || i < 960);
    }
    // With no plan (zero or less) activity does not matter before 5460 s, 91 minutes. After that
    // it must be recent, and at 14460 s, 241 minutes, the session ends even if busy.
    return e < 14460 && (e < 5460 || i < 960);
}

bool Sesion::equipoDeFerusa()
{
    // The machine folder is checked by itself because dirDatos falls back to the user's folder
    // when this user cannot write there, and finding the file needs no write access.
    const QString maquina = qEnvironmentVariable(kVariableMaquina);
    if (!maquina.isEmpty() && QFileInfo::exists(maquina + QStringLiteral("/Orvane/equipo.json")))
        return true;
    return QFileInfo::exists(dirDatos() + QStringLiteral("/equipo.json"));
}

bool Sesion::esValida() const
{
    bool ok = false;
    const QJsonObject json = leerJson(rutaArchivo(), &ok);
    if (!ok)
        return false;
    const QDateTime inicioArchivo = leerFecha(json.value(QLatin1String("inicio_sesion")));
    const QDateTime actividadArchivo = leerFecha(json.value(QLatin1String("ultima_actividad")));
    if (!inicioArchivo.isValid() || !actividadArchivo.isValid())
        return false;
    const int duracion = jsonread::toInt(json.value(QLatin1String("duracion_estimada_min")), 0);
    return evaluarReglas(inicioArchivo, actividadArchivo, duracion, reloj::ahora());
}

bool Sesion::guardar(QString* error) const
{
    QJsonArray lista;
    for (const Integrante& integrante : integrantes) {
        lista.append(QJsonObject{{QLatin1String("id"), integrante.id},
                                 {QLatin1String("nombre"), integrante.nombre},
                                 {QLatin1String("color"), integrante.color}});
    }
    // The token stays in memory: it is never written.
    const QJsonObject json{
        {QLatin1String("grupo"), grupo},
        {QLatin1String("modo"), modo == ModoSesion::Ferusa ? QStringLiteral("ferusa")
                                                           : QStringLiteral("standalone")},
        {QLatin1String("inicio_sesion"), fecha(inicio)},
        {QLatin1String("ultima_actividad"), fecha(ultimaActividad)},
        {QLatin1String("duracion_estimada_min"), duracionEstimadaMin},
        {QLatin1String("integrantes"), lista},
    };
    if (!orvane::saveFile(rutaArchivo(), QJsonDocument(json).toJson(QJsonDocument::Indented), error,
                          dirDatos()))
        return false;
    // Stamped only after a successful write, so a failed save is tried again on the next activity.
    m_ultimoGuardado = reloj::ahora();
    return true;
}

void Sesion::registrarActividad()
{
    ultimaActividad = reloj::ahora();
    // A session loaded from disk has no save time, so its first activity tries to write. After a
    // save, a gap of 29 s is skipped and one of 30 s writes.
    if (!m_ultimoGuardado.isValid() || m_ultimoGuardado.secsTo(ultimaActividad) > 29)
        guardar();
}

} // namespace murcano
