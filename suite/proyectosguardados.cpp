/*
 * Finds an app's saved projects on disk, by a full scan or for one known path. Both entry points
 * look the app up in one constant table, whose row decides the method: an extension means one file
 * per project, otherwise folders are candidates and the marker file, if the row names one,
 * confirms them and supplies name, date and damage. Nothing found is cached, so a later call reads
 * the disk again. The scan sorts its results, while the single lookup hands back the caller's own
 * path.
 */
#include "proyectosguardados.h"

#include "archivoproyecto.h"

#include "platform/platform.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace murcano {

namespace {

// Where and how an app keeps its projects in the documents folder.
struct Ubicacion
{
    QString app;
    QStringList carpetas; // under the documents folder
    QString extension;    // apps that keep one file per project
    QString archivoJson;  // apps that keep one folder per project: the file that marks it
    QString clave;        // the name key of that file
};

const QList<Ubicacion>& ubicaciones()
{
    // A row with an extension is scanned for files. Without one, folders are scanned, and a row
    // with no marker either, such as lurdeo, accepts every folder. The paths start with a slash
    // because they are appended directly to the documents folder.
    static const QList<Ubicacion> lista = {
        {QStringLiteral("dontra"), {QStringLiteral("/Dontra")}, QStringLiteral("dtr"), {}, {}},
        {QStringLiteral("yesmar"), {QStringLiteral("/Yesmar")}, QStringLiteral("ysm"), {}, {}},
        {QStringLiteral("belquin"), {QStringLiteral("/Belquin")}, QStringLiteral("blq"), {}, {}},
        {QStringLiteral("zurel"), {QStringLiteral("/Zurel")}, {}, QStringLiteral("project.json"),
         QStringLiteral("name")},
        {QStringLiteral("fendra"), {QStringLiteral("/Fendra/proyectos")}, {},
         QStringLiteral("project.json"), QStringLiteral("projectName")},
        {QStringLiteral("carvilo"), {QStringLiteral("/Carvilo")}, {},
         QStringLiteral("proyecto.json"), QStringLiteral("nombre")},
        {QStringLiteral("quibel"), {QStringLiteral("/Quibel")}, {},
         QStringLiteral("proyecto.json"), QStringLiteral("nombre")},
        {QStringLiteral("lurdeo"),
         {QStringLiteral("/Tolvara/Lurdeo/Video"), QStringLiteral("/Tolvara/Lurdeo/Animacion")},
         {}, {}, {}},
    };
    return lista;
}

// The match is exact, case included. The pointer leads into the static list, so it stays good for
// the whole run; null means an unknown app.
const Ubicacion* ubicacionDe(const QString& appId)
{
    for (const Ubicacion& ubicacion : ubicaciones()) {
        if (ubicacion.app == appId)
            return &ubicacion;
    }
    return nullptr;
}

// Only the last suffix is cut: "Tema.v2.dtr" is named "Tema.v2". The content is not opened, so
// `danado` stays false.
ProyectoGuardado proyectoDeArchivo(const QFileInfo& info)
{
    return {info.completeBaseName(), info.absoluteFilePath(), info.lastModified()};
}

// A project folder; none when its marker file is missing (the folder is no project).
std::optional<ProyectoGuardado> proyectoDeCarpeta(const QFileInfo& info, const Ubicacion& ubicacion)
{
    ProyectoGuardado proyecto{info.fileName(), info.absoluteFilePath(), info.lastModified()};
    if (ubicacion.archivoJson.isEmpty())
        return proyecto;
    const VistazoProyecto vistazo = ArchivoProyecto::vistazo(
        info.absoluteFilePath() + QLatin1Char('/') + ubicacion.archivoJson, ubicacion.clave);
    if (vistazo.estado == EstadoArchivo::Falta)
        return std::nullopt;
    // A damaged marker keeps the project in the list, flagged, and a name still read from it is
    // used.
    proyecto.danado = vistazo.estado == EstadoArchivo::Danado;
    // A missing or blank name leaves the folder's name in place.
    const QString nombre = vistazo.nombre.value_or(QString()).trimmed();
    if (!nombre.isEmpty())
        proyecto.nombre = nombre;
    // Rewriting the marker in place need not touch the folder's date, so the later of the two
    // counts: folder at 10:00 and file at 10:05 gives 10:05.
    if (vistazo.modificado.isValid()
        && (!proyecto.fecha.isValid() || vistazo.modificado > proyecto.fecha))
        proyecto.fecha = vistazo.modificado;
    return proyecto;
}

QList<ProyectoGuardado> archivos(const QString& carpeta, const QString& extension)
{
    QList<ProyectoGuardado> proyectos;
    // Name filters of QDir ignore case unless asked otherwise.
    const QFileInfoList entradas = QDir(carpeta).entryInfoList(
        {QStringLiteral("*.") + extension}, QDir::Files, QDir::NoSort);
    for (const QFileInfo& info : entradas)
        proyectos.append(proyectoDeArchivo(info));
    return proyectos;
}

QList<ProyectoGuardado> carpetas(const QString& carpeta, const Ubicacion& ubicacion)
{
    QList<ProyectoGuardado> proyectos;
    const QFileInfoList entradas =
        QDir(carpeta).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::NoSort);
    for (const QFileInfo& info : entradas) {
        if (const std::optional<ProyectoGuardado> proyecto = proyectoDeCarpeta(info, ubicacion))
            proyectos.append(*proyecto);
    }
    return proyectos;
}

// Puts valid dates before invalid ones. For equal dates it returns false both ways, as std::sort
// requires of its comparison.
bool masReciente(const ProyectoGuardado& a, const ProyectoGuardado& b)
{
    if (a.fecha.isValid() != b.fecha.isValid())
        return a.fecha.isValid();
    return a.fecha > b.fecha;
}

} // namespace

QList<ProyectoGuardado> proyectosGuardados(const QString& appId)
{
    const Ubicacion* ubicacion = ubicacionDe(appId);
    if (!ubicacion)
        return {};
    const QString base = orvane::platform::documentsFolder();
    QList<ProyectoGuardado> proyectos;
    for (const QString& carpeta : ubicacion->carpetas) {
        proyectos += ubicacion->extension.isEmpty()
                         ? carpetas(base + carpeta, *ubicacion)
                         : archivos(base + carpeta, ubicacion->extension);
    }
    std::sort(proyectos.begin(), proyectos.end(), masReciente);
    return proyectos;
}

std::optional<ProyectoGuardado> proyectoEn(const QString& appId, const QString& ruta)
{
    const QFileInfo info(ruta);
    if (!info.exists())
        return std::nullopt;
    std::optional<ProyectoGuardado> proyecto;
    const Ubicacion* ubicacion = ubicacionDe(appId);
    if (!ubicacion)
        proyecto = ProyectoGuardado{info.fileName(), ruta, info.lastModified()};
    else if (!ubicacion->extension.isEmpty())
        proyecto = proyectoDeArchivo(info);
    else
        proyecto = proyectoDeCarpeta(info, *ubicacion);
    // The helpers store an absolute path; the caller's spelling is put back, so the result can be
    // matched with the entry it came from.
    if (proyecto)
        proyecto->ruta = ruta;
    return proyecto;
}

} // namespace murcano
