/*
 * Walks a relative path one segment at a time and stops at the first symbolic link, which another
 * function words as a refusal.
 */
#include "caminosinenlaces.h"

#include "tolvaratr.h"

#include <QFile>
#include <QStringList>

#include <sys/stat.h>

namespace tolvara {

QString primerEnlace(const QString& raiz, const QString& relativa)
{
    QString ruta = raiz;
    for (const QString& segmento : relativa.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        ruta += QLatin1Char('/') + segmento;
        struct stat info;
        // lstat examines the name itself; stat would follow a link and hide it.
        if (::lstat(QFile::encodeName(ruta).constData(), &info) != 0)
            return QString();
        if (S_ISLNK(info.st_mode))
            return ruta;
    }
    return QString();
}

QString textoEnlace(const QString& ruta)
{
    return Tr::tr("No pude guardar %1: es un enlace.").arg(ruta);
}

} // namespace tolvara
