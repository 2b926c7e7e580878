/*
 * Walks a folder and turns each entry into a line of bytes keyed by relative path, so two trees,
 * or one tree before and after an operation, can be compared with a single map comparison.
 */
#include "treesnapshot.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace testsupport {

QMap<QString, QByteArray> treeSnapshot(const QString& folder)
{
    QMap<QString, QByteArray> snapshot;
    // QDir::System brings in broken links, FIFOs and other special files, which the walk would
    // otherwise pass over.
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        const QString relative = QDir(folder).relativeFilePath(info.filePath());
        struct stat st;
        // lstat describes the link itself; stat would describe its target and fail on a broken
        // link.
        if (::lstat(QFile::encodeName(info.filePath()).constData(), &st) != 0) {
            snapshot.insert(relative, "?");
            continue;
        }
        // The octal mode carries the type bits as well: a regular file with permissions 644 that
        // holds "abc" becomes "100644 abc".
        QByteArray description = QByteArray::number(st.st_mode, 8) + ' ';
        if (S_ISLNK(st.st_mode)) {
            description += "-> " + QFile::encodeName(info.symLinkTarget());
        } else if (S_ISREG(st.st_mode)) {
            // Only regular files are opened. Opening a FIFO to read could block for want of a
            // writer, so special files are told apart by their mode alone.
            QFile file(info.filePath());
            description += file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("?");
        }
        snapshot.insert(relative, description);
    }
    return snapshot;
}

} // namespace testsupport
