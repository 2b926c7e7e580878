#include "voiceclipfile.h"

#include <QDir>

namespace voiceclip {

QString filePath(const QString& voiceFolder, const QString& audioFilePath)
{
    // A shared project must not make the editor read files outside its own folder. A colon
    // would name a drive on Windows.
    const QString& name = audioFilePath;
    if (voiceFolder.isEmpty() || name.isEmpty() || name == QLatin1String(".")
        || name == QLatin1String("..") || name.contains(QLatin1Char('/'))
        || name.contains(QLatin1Char('\\')) || name.contains(QLatin1Char(':'))
        || QDir::isAbsolutePath(name))
        return QString();
    return QDir(voiceFolder).filePath(name);
}

} // namespace voiceclip
