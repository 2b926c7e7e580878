/*
 * Shows Qt's own open and save dialogs and builds the path that a save dialog proposes.
 * proposedSavePath cleans the name with fileNameFromTitle and makes the app's folder, and its
 * result is what chooseSaveFile takes as its starting point. Both the open dialog and the proposed
 * path start from platform::documentsFolder.
 */
#include "dialogs/filechooser.h"

#include "platform/platform.h"

#include <QDir>
#include <QFileDialog>

namespace orvane {

namespace {

// Qt's dialog with the native one the system may offer turned off: one behaviour on every
// system, and one the tests can reach.
constexpr QFileDialog::Options kOptions = QFileDialog::DontUseNativeDialog;

} // namespace

QString chooseSaveFile(QWidget* parent, const QString& caption, const QString& proposedPath,
                       const QString& filter)
{
    return QFileDialog::getSaveFileName(parent, caption, proposedPath, filter, nullptr, kOptions);
}

QString chooseOpenFile(QWidget* parent, const QString& caption, const QString& filter)
{
    return QFileDialog::getOpenFileName(parent, caption, platform::documentsFolder(), filter,
                                        nullptr, kOptions);
}

QString fileNameFromTitle(const QString& name)
{
    QString cleaned;
    cleaned.reserve(name.size());
    for (const QChar c : name) {
        // Codes below 0x20 are control characters, so a tab inside "a\tb" gives "a_b".
        const bool refused = c.unicode() < 0x20 || QStringLiteral("<>:\"/\\|?*").contains(c);
        cleaned.append(refused ? QLatin1Char('_') : c);
    }
    cleaned = cleaned.trimmed();
    while (cleaned.endsWith(QLatin1Char('.')))
        cleaned.chop(1);
    // Dropping the dots can uncover a space: "Fin ..." becomes "Fin " and then "Fin".
    return cleaned.trimmed();
}

QString proposedSavePath(const QString& appFolder, const QString& name,
                         const QString& fallbackName, const QString& suffix)
{
    QString fileName = fileNameFromTitle(name);
    if (fileName.isEmpty())
        fileName = fallbackName;
    const QString documents = platform::documentsFolder();
    QString folder = documents + QLatin1Char('/') + appFolder;
    // mkpath also succeeds when the folder is already there, so the fallback is for a real
    // failure.
    if (!QDir().mkpath(folder))
        folder = documents;
    return folder + QLatin1Char('/') + fileName + suffix;
}

} // namespace orvane
