#pragma once

class QApplication;
class QCoreApplication;
class QString;

namespace tolvara {

// Everything the program sets up before its window: names, window icon, Qt's Spanish
// strings and the folder for shared libraries.
void prepararAplicacion(QApplication& app);

// Installs Qt's own Spanish strings (the standard dialogs' buttons) from the first folder
// that has them: the launcher's "shared/translations", the one beside the launcher's
// folder, then Qt's. False, with nothing installed, when none has them.
bool instalarTraduccionQt(QCoreApplication& app, const QString& dirApp);

} // namespace tolvara
