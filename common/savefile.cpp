/*
 * Saves a file through QSaveFile, which writes a temporary file and renames it over the target on
 * commit. saveFile() hands its bytes as a writer to saveFileWith(), which first runs
 * checkSaveTarget(), then opens, writes, flushes and commits, stopping at the first step that
 * fails.
 */
#include "common/savefile.h"

#include "common/failurereason.h"
#include "common/links.h"

#include <QSaveFile>

#include <cerrno>

namespace orvane {

bool checkSaveTarget(const QString& path, const QString& storeRoot, QString* error)
{
    if (!isLink(path) && !linkedFolderOnTheWay(path, storeRoot))
        return true;
    if (error) {
        *error = linkRefusedText(path);
    }
    return false;
}

bool saveFileWith(const QString& path, const std::function<bool(QIODevice&)>& write,
                  QString* error, const QString& storeRoot)
{
    if (!checkSaveTarget(path, storeRoot, error))
        return false;
    QSaveFile file(path);
    // errno is read right after the call that failed: Qt keeps no code, and after a short
    // write not even the text.
    auto fail = [&](int code, const QString& systemText) {
        file.cancelWriting();
        if (error)
            *error = FailureReason::of(FailureReason::Access::Write, systemText, code);
        return false;
    };
    // Cleared before each step: a call that succeeds need not reset errno, and an older code would
    // be reported for this failure.
    errno = 0;
    if (!file.open(QIODevice::WriteOnly))
        return fail(errno, file.errorString());
    errno = 0;
    if (!write(file)) {
        // Taken before the calls below, which may change errno.
        const int code = errno;
        return fail(code, file.error() != QFileDevice::NoError
                              ? file.errorString()
                              : FailureReason::tr("no se pudieron escribir los datos"));
    }
    errno = 0;
    if (!file.flush())
        return fail(errno, file.errorString());
    errno = 0;
    if (!file.commit())
        return fail(errno, file.errorString());
    return true;
}

bool saveFile(const QString& path, const QByteArray& data, QString* error,
              const QString& storeRoot)
{
    // A short write gives fewer bytes than asked and an error gives -1; both differ from the size.
    return saveFileWith(
        path, [&data](QIODevice& device) { return device.write(data) == data.size(); }, error,
        storeRoot);
}

} // namespace orvane
