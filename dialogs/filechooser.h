#pragma once

#include <QString>

class QWidget;

namespace orvane {

// The one way both editors ask for a file. Qt's own dialog on every system, so it reads the
// same everywhere and the tests drive it the way a user does. Both return the chosen path,
// or an empty text when the user cancelled.

// `proposedPath` is a whole path (see proposedSavePath); Qt asks before overwriting.
QString chooseSaveFile(QWidget* parent, const QString& caption, const QString& proposedPath,
                       const QString& filter);

// Starts in the user's documents folder, never in the program's working folder.
QString chooseOpenFile(QWidget* parent, const QString& caption, const QString& filter);

// Where a save dialog starts: "<documents>/<appFolder>/<name><suffix>", e.g.
// ".../Documentos/Fendra/Mi casa.svg". `name` is the song's or drawing's own name, made
// fit for a file name; when nothing of it is left, `fallbackName` is used. The app folder is
// created when missing; if it cannot be, the documents folder itself is proposed.
QString proposedSavePath(const QString& appFolder, const QString& name,
                         const QString& fallbackName, const QString& suffix);

// `name` as one file name: characters that Windows refuses in a name (and path separators)
// become "_", spaces around it and trailing dots go. May be empty.
QString fileNameFromTitle(const QString& name);

} // namespace orvane
