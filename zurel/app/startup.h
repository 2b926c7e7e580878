#pragma once

#include <QString>
#include <QStringList>

class QApplication;
class QCoreApplication;

// The music editor's start-up, split so the benchmark runs the very same steps. Options are
// whole arguments compared exactly, anywhere in the list; the first occurrence counts and
// its value is the argument right after it, whatever that is.

// Whether "--selftest" occurs, looked for before anything else.
bool hasSelfTestOption(const QStringList& arguments);
// The folder after "--selftest"; the per-user default when nothing follows it.
QString selfTestFolderFromArguments(const QStringList& arguments);
// The id to open: the value after "--open", or, only when "--open" does not occur at all,
// after "--proyecto". False when there is none (an option as the last argument included).
bool projectIdFromArguments(const QStringList& arguments, QString* id);

// The resources folder: "resources" beside the program when that folder exists, else
// under the current folder (whether it exists or not).
QString resourcesFolder(const QString& programFolder, const QString& currentFolder);

// Names, version and the self-test without any display: the console run of "--selftest".
int runSelfTestProgram(QCoreApplication& app);

// Everything before the window: the glyph sizing of every window shown, names, version,
// window icon and Qt's Spanish strings ("Guardar", "Descartar", "Cancelar").
void prepareApplication(QApplication& app);
// The saved theme, the editor's services (made once, bank included), the maximised window,
// the optional widget-size dump, the project named on the command line, then the event
// loop; returns the loop's value.
int runEditor(QApplication& app);

namespace orvane {

// Arms the widget-size dump 2 s from now when MEDIR_ALTURAS names a file.
void medirAlturasSiHaceFalta();
// Writes the dump of every visible top-level widget to `ruta` now; nothing when the file
// cannot be opened.
void volcarAlturas(const QString& ruta);

} // namespace orvane
