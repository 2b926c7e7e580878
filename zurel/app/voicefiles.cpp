/*
 * Picks unused file names and moves a song's voice files between folders, rewriting the clips to
 * match. The move asks for a free name before each rename, and a map of old to new names lets
 * clips that share a file follow it.
 */
#include "zurel/app/voicefiles.h"

#include "zurel/audio/voiceclipfile.h"
#include "zurel/model/project.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>

namespace voicefiles {

QString freeFileName(const QString& folder, const QString& base, const QString& suffix)
{
    QString name = base + suffix;
    // With "toma.wav" taken the next try is "toma_2.wav". The name is not reserved, so the caller
    // should create the file at once.
    for (int n = 2; QFileInfo::exists(folder + QLatin1Char('/') + name); ++n)
        name = base + QLatin1Char('_') + QString::number(n) + suffix;
    return name;
}

bool moveIntoFolder(Project& song, const QString& fromFolder, const QString& toFolder,
                    QStringList* failed)
{
    QHash<QString, QString> names; // in `fromFolder` -> in `toFolder`
    bool renamed = false;
    for (AudioTrack& voice : song.audioTracks) {
        for (AudioClip& clip : voice.clips) {
            auto known = names.constFind(clip.audioFilePath);
            if (known == names.cend()) {
                const QString from = voiceclip::filePath(fromFolder, clip.audioFilePath);
                // Nothing is entered in the map here, so the clip keeps its name.
                if (from.isEmpty() || !QFileInfo(from).isFile())
                    continue;
                const QFileInfo file(clip.audioFilePath);
                const QString suffix = file.suffix().isEmpty() ? QString() : QLatin1Char('.') + file.suffix();
                QString name = freeFileName(toFolder, file.completeBaseName(), suffix);
                if (!QFile::rename(from, toFolder + QLatin1Char('/') + name)) {
                    if (failed)
                        failed->append(from);
                    // Mapping the name to itself keeps later clips of this file from retrying the
                    // move and listing it again.
                    name = clip.audioFilePath;
                }
                known = names.insert(clip.audioFilePath, name);
            }
            renamed = renamed || *known != clip.audioFilePath;
            clip.audioFilePath = *known;
        }
    }
    return renamed;
}

} // namespace voicefiles
