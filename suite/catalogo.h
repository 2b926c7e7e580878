#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace murcano {

// One app of the suite catalogue.
struct AppInfo
{
    QString id; // lower case; also the app id of recent files
    QString titulo;
    QString color;
    QString colorClaro;
    QString carpeta;    // install folder under the launcher's folder
    QString ejecutable; // as the catalogue names it; see orvane::platform::executableName
    QStringList extensiones;          // without the dot
    QStringList extensionesPlantilla; // without the dot
};

const QList<AppInfo>& appsTolvara();
const QList<AppInfo>& appsMurcano();
const AppInfo* appPorId(const QString& id);
const AppInfo* appPorExtension(const QString& extension);

} // namespace murcano
