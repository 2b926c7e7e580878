/*
 * Sets modification times through an open file or, for folders, through the path.
 */
#include "filetime.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <fcntl.h>
#include <sys/stat.h>

namespace testsupport {

bool setModificationTime(const QString& path, const QDateTime& time)
{
    if (QFileInfo(path).isFile()) {
        QFile file(path);
        // ReadWrite keeps the content, which WriteOnly would empty.
        return file.open(QIODevice::ReadWrite)
               && file.setFileTime(time, QFileDevice::FileModificationTime);
    }
    // QFile cannot open a folder, so its time is set by path.
    const qint64 msecs = time.toMSecsSinceEpoch();
    timespec times[2];
    // For example, 1500 ms becomes 1 s and 500000000 ns.
    times[0].tv_sec = time_t(msecs / 1000);
    times[0].tv_nsec = long(msecs % 1000) * 1000000;
    // The first element is the access time, so a folder gets both times.
    times[1] = times[0];
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
}

} // namespace testsupport
