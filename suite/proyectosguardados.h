#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace murcano {

struct ProyectoGuardado
{
    QString nombre;
    QString ruta;
    QDateTime fecha;
    bool danado = false; // its project file is there but does not read as a JSON object
};

// The saved projects of an app in the user's documents folder, newest first.
QList<ProyectoGuardado> proyectosGuardados(const QString& appId);

// The project of an app at `ruta` (a recent file), named and checked as the scan above
// does; none when it is gone. An app outside the catalogue gets the last component of the
// path as its name.
std::optional<ProyectoGuardado> proyectoEn(const QString& appId, const QString& ruta);

} // namespace murcano
