#include "common/savefile.h"

#include "common/links.h"

#include <QCoreApplication>
#include <QSaveFile>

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
    auto fail = [&](const QString& reason) {
        file.cancelWriting();
        if (error)
            *error = reason;
        return false;
    };
    if (!file.open(QIODevice::WriteOnly))
        return fail(file.errorString());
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

bool saveFile(const QString& path, const QByteArray& data, QString* error,
              const QString& storeRoot)
{
    return saveFileWith(
        path, [&data](QIODevice& device) { return device.write(data) == data.size(); }, error,
        storeRoot);
}

} // namespace orvane
