/*
 * Lists the projects a user has saved with one app, newest first. The app id selects a folder
 * under the user's documents and one of two layouts: a project is either a single file with a
 * known extension or a folder, usually marked by a JSON file. Both readers produce the same kind
 * of entry, so sorting happens once, after everything has been gathered.
 */
#include "proyectosguardados.h"

#include "common/jsonread.h"
#include "platform/platform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace murcano {

namespace {

// Looks at the folder itself, not its subfolders, and a missing folder gives an empty list. The
// name loses just the last suffix: "tema.v2.dtr" is shown as "tema.v2".
QList<ProyectoGuardado> archivos(const QString& carpeta, const QString& extension)
{
    QList<ProyectoGuardado> proyectos;
    // Name filters of QDir ignore case unless asked otherwise.
    const QFileInfoList entradas = QDir(carpeta).entryInfoList(
        {QStringLiteral("*.") + extension}, QDir::Files, QDir::NoSort);
    for (const QFileInfo& info : entradas)
        proyectos.append({info.completeBaseName(), info.absoluteFilePath(), info.lastModified()});
    return proyectos;
}

// Each direct subfolder is a candidate. With an empty archivoJson all of them count as projects
// under their folder name; otherwise the marker file must open, and clave names the field holding
// the title.
QList<ProyectoGuardado> carpetas(const QString& carpeta, const QString& archivoJson,
                                 const QString& clave)
{
    QList<ProyectoGuardado> proyectos;
    const QFileInfoList entradas =
        QDir(carpeta).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::NoSort);
    for (const QFileInfo& info : entradas) {
        ProyectoGuardado proyecto{info.fileName(), info.absoluteFilePath(), info.lastModified()};
        if (!archivoJson.isEmpty()) {
            QFile marcador(info.absoluteFilePath() + QLatin1Char('/') + archivoJson);
            if (!marcador.open(QIODevice::ReadOnly))
                continue;
            const QJsonObject json = QJsonDocument::fromJson(marcador.readAll()).object();
            const QString nombre = jsonread::toString(json.value(clave)).trimmed();
            // A marker with broken JSON or a blank title still counts as a project and keeps the
            // folder name.
            if (!nombre.isEmpty())
                proyecto.nombre = nombre;
            const QDateTime fechaMarcador = marcador.fileTime(QFileDevice::FileModificationTime);
            // Editing a file in place does not change the date of its folder, so the later of the
            // two is used: folder 10:00 and marker 12:00 gives 12:00.
            if (fechaMarcador.isValid() && (!proyecto.fecha.isValid() || fechaMarcador > proyecto.fecha))
                proyecto.fecha = fechaMarcador;
        }
        proyectos.append(proyecto);
    }
    return proyectos;
}

bool masReciente(const ProyectoGuardado& a, const ProyectoGuardado& b)
{
    // Entries with a valid date go before those without one; the date comparison below then sees
    // two of the same kind.
    if (a.fecha.isValid() != b.fecha.isValid())
        return a.fecha.isValid();
    return a.fecha > b.fecha;
}

} // namespace

QList<ProyectoGuardado> proyectosGuardados(const QString& appId)
{
    const QString base = orvane::platform::documentsFolder();
    QList<ProyectoGuardado> proyectos;
    // Only the project extension is listed, so templates such as "dtp" files do not appear.
    if (appId == QLatin1String("dontra")) {
        proyectos = archivos(base + QStringLiteral("/Dontra"), QStringLiteral("dtr"));
    } else if (appId == QLatin1String("yesmar")) {
        proyectos = archivos(base + QStringLiteral("/Yesmar"), QStringLiteral("ysm"));
    } else if (appId == QLatin1String("belquin")) {
        proyectos = archivos(base + QStringLiteral("/Belquin"), QStringLiteral("blq"));
    } else if (appId == QLatin1String("zurel")) {
        // The marker's file name and title field differ between apps and must match what each one
        // writes.
        proyectos = carpetas(base + QStringLiteral("/Zurel"), QStringLiteral("project.json"),
                             QStringLiteral("name"));
    } else if (appId == QLatin1String("fendra")) {
        proyectos = carpetas(base + QStringLiteral("/Fendra/proyectos"),
                             QStringLiteral("project.json"), QStringLiteral("projectName"));
    } else if (appId == QLatin1String("carvilo")) {
        proyectos = carpetas(base + QStringLiteral("/Carvilo"), QStringLiteral("proyecto.json"),
                             QStringLiteral("nombre"));
    } else if (appId == QLatin1String("quibel")) {
        proyectos = carpetas(base + QStringLiteral("/Quibel"), QStringLiteral("proyecto.json"),
                             QStringLiteral("nombre"));
    } else if (appId == QLatin1String("lurdeo")) {
        // Lurdeo has two project folders and no marker file, so both lists are joined and each
        // subfolder counts.
        proyectos = carpetas(base + QStringLiteral("/Tolvara/Lurdeo/Video"), QString(), QString());
        proyectos += carpetas(base + QStringLiteral("/Tolvara/Lurdeo/Animacion"), QString(), QString());
    }
    // An unknown id reaches this point with an empty list. Projects with equal dates have no
    // guaranteed order, as std::sort is not stable.
    std::sort(proyectos.begin(), proyectos.end(), masReciente);
    return proyectos;
}

} // namespace murcano
