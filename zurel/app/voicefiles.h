#pragma once

#include <QString>
#include <QStringList>

class Project;

namespace voicefiles {

// `base` + `suffix` in the folder, else `base` + "_2" + `suffix` and so on: the first name
// no file there has.
QString freeFileName(const QString& folder, const QString& base, const QString& suffix);

// Moves the takes and imports that the song's clips name out of `fromFolder` into
// `toFolder`. A name taken there gets a free one and every clip of that file follows;
// a file that is not there is left alone. Returns whether a clip now names another file;
// `failed` receives the files that could not be moved (their clips keep their names).
bool moveIntoFolder(Project& song, const QString& fromFolder, const QString& toFolder,
                    QStringList* failed);

} // namespace voicefiles
