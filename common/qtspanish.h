#pragma once

#include <QString>

class QCoreApplication;

namespace orvane {

// Installs Qt's own Spanish texts ("Aceptar", "Guardar", "Descartar", "Cancelar") on the
// application: from the suite's shared translations beside the program ("shared/" in the
// launcher's folder, "../shared/" in an app's), else from Qt's translations folder. The
// program's folder is the application's unless given. The few texts of the file dialogs
// that Qt's catalogue lacks ("Carpeta") are supplied in any case, by the same translator
// (one child of the application). False when no catalogue has Qt's texts.
bool installQtSpanish(QCoreApplication& app, const QString& programFolder = QString());

} // namespace orvane
