#include "suitefixtures.h"

#include "suite/reloj.h"
#include "suite/sesion.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

#include <fcntl.h>
#include <sys/stat.h>

namespace suitefixtures {

QDateTime momento(int segundos)
{
    return QDateTime(QDate(2026, 3, 9), QTime(10, 0, 0)).addSecs(segundos);
}

RelojFijo::RelojFijo(const QDateTime& ahora)
    : m_ahora(ahora)
{
    murcano::reloj::fijarParaPruebas([this] { return m_ahora; });
}

RelojFijo::~RelojFijo()
{
    murcano::reloj::fijarParaPruebas({});
}

void vaciarDatos()
{
    QDir datos(murcano::Sesion::dirDatos());
    const QFileInfoList entradas =
        datos.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& info : entradas) {
        if (info.isDir() && !info.isSymLink())
            QDir(info.absoluteFilePath()).removeRecursively();
        else
            QFile::remove(info.absoluteFilePath());
    }
}

bool escribir(const QString& ruta, const QByteArray& contenido)
{
    QDir().mkpath(QFileInfo(ruta).absolutePath());
    QFile archivo(ruta);
    return archivo.open(QIODevice::WriteOnly | QIODevice::Truncate)
           && archivo.write(contenido) == contenido.size();
}

QByteArray leer(const QString& ruta)
{
    QFile archivo(ruta);
    return archivo.open(QIODevice::ReadOnly) ? archivo.readAll() : QByteArray();
}

QJsonObject leerObjeto(const QString& ruta)
{
    return QJsonDocument::fromJson(leer(ruta)).object();
}

QJsonArray leerLista(const QString& ruta)
{
    return QJsonDocument::fromJson(leer(ruta)).array();
}

bool fijarFecha(const QString& ruta, const QDateTime& fecha)
{
    if (QFileInfo(ruta).isFile()) {
        QFile archivo(ruta);
        return archivo.open(QIODevice::ReadWrite)
               && archivo.setFileTime(fecha, QFileDevice::FileModificationTime);
    }
    // QFile cannot open a folder, so its time is set by path.
    const qint64 ms = fecha.toMSecsSinceEpoch();
    timespec tiempos[2];
    tiempos[0].tv_sec = ms / 1000;
    tiempos[0].tv_nsec = (ms % 1000) * 1000000;
    tiempos[1] = tiempos[0];
    return ::utimensat(AT_FDCWD, QFile::encodeName(ruta).constData(), tiempos, 0) == 0;
}

} // namespace suitefixtures
