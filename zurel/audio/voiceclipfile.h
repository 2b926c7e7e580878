#pragma once

#include <QString>

namespace voiceclip {

// Where a clip's file is: only a bare file name inside the voice folder, as the editor
// writes them; anything else (a path, "..", an absolute name) gives an empty string.
QString filePath(const QString& voiceFolder, const QString& audioFilePath);

} // namespace voiceclip
