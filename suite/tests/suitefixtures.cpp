/*
 * Gives the tests a clock they control, an empty data folder and short file helpers. A RelojFijo
 * must stay alive for as long as its time is wanted. Clearing the data removes the folder's
 * content but not the folder itself, whose path the process has already fixed.
 */
#include "suitefixtures.h"

#include "suite/reloj.h"
#include "suite/sesion.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>


namespace suitefixtures {

QDateTime momento(int segundos)
{
    return QDateTime(QDate(2026, 3, 9), QTime(10, 0, 0)).addSecs(segundos);
}

RelojFijo::RelojFijo(const QDateTime& ahora)
    : m_ahora(ahora)
{
    // The function reads m_ahora through `this`, so fijar and avanzar show at the next ahora().
    murcano::reloj::fijarParaPruebas([this] { return m_ahora; });
}

RelojFijo::~RelojFijo()
{
    // Clears the clock before m_ahora dies. This brings back the system clock, not one set earlier
    // by another object.
    murcano::reloj::fijarParaPruebas({});
}

void vaciarDatos()
{
    QDir datos(murcano::Sesion::dirDatos());
    // Without the System filter Qt leaves out dangling links, which some tests create.
    const QFileInfoList entradas =
        datos.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& info : entradas) {
        // A link to a folder is removed as a link, so what it points to survives.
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

} // namespace suitefixtures
