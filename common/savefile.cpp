/*
 * Both functions take one route: open, write, flush, commit, and the first step that fails decides
 * the result. saveFile only wraps its bytes in a writer that treats a short write as a failure.
 */
#include "common/savefile.h"

#include <QCoreApplication>
#include <QSaveFile>

namespace orvane {

bool saveFileWith(const QString& path, const std::function<bool(QIODevice&)>& write,
                  QString* error)
{
    QSaveFile file(path);
    auto fail = [&](const QString& reason) {
        file.cancelWriting();
        if (error)
            *error = reason;
        return false;
    };
    if (!file.open(QIODevice::WriteOnly))
        return fail(file.errorString());
    // A writer may give up without any device error, and then a general message stands in for the
    // system's reason.
    if (!write(file))
        return fail(file.error() != QFileDevice::NoError
                        ? file.errorString()
                        : QCoreApplication::translate("orvane", "No se pudieron escribir los datos."));
    if (!file.flush())
        return fail(file.errorString());
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

bool saveFile(const QString& path, const QByteArray& data, QString* error)
{
    return saveFileWith(
        path, [&data](QIODevice& device) { return device.write(data) == data.size(); }, error);
}

} // namespace orvane
