#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

namespace murcano {

struct ProyectoGuardado
{
    QString nombre;
    QString ruta;
    QDateTime fecha;
};

// The saved projects of an app in the user's documents folder, newest first.
QList<ProyectoGuardado> proyectosGuardados(const QString& appId);

} // namespace murcano
