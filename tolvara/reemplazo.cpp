/*
 * Carries out the replacement with POSIX calls, using m_archivos as the shared record of how far
 * each file has got. preparar fills that list through listar, and copiarJunto sets `nuevo` for
 * each copy; intercambiar needs those copies and sets `apartado` and `colocado` after each rename
 * that succeeds. deshacer reads the same three fields to know what to reverse, so a flag must be
 * set only once its step has happened. The order is preparar, intercambiar, confirmar; without
 * confirmar the destructor rolls everything back.
 */
#include "reemplazo.h"

#include "descriptor.h"
#include "tolvaratr.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtGlobal>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace tolvara {

namespace {

bool fallar(QString* detalle, const QString& texto)
{
    if (detalle)
        *detalle = texto;
    return false;
}

QString textoErrno()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// Uses lstat, so a symbolic link counts as existing even when its target is gone, and `info`
// describes the link rather than what it points to.
bool existeSinSeguir(const QString& ruta, struct stat* info)
{
    return ::lstat(QFile::encodeName(ruta).constData(), info) == 0;
}

bool renombrar(const QString& desde, const QString& hacia)
{
    return ::rename(QFile::encodeName(desde).constData(), QFile::encodeName(hacia).constData()) == 0;
}

bool borrar(const QString& ruta)
{
    return ::unlink(QFile::encodeName(ruta).constData()) == 0;
}

bool copiarContenido(int origen, int destino)
{
    std::vector<char> bufer(1024 * 1024);
    for (;;) {
        const ssize_t leidos = ::read(origen, bufer.data(), bufer.size());
        if (leidos < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (leidos == 0)
            return true;
        const char* datos = bufer.data();
        ssize_t pendientes = leidos;
        while (pendientes > 0) {
            // write may take fewer bytes than asked: with 1000 pending and 600 written, the
            // pointer moves on by 600 and the loop sends the other 400.
            const ssize_t escritos = ::write(destino, datos, size_t(pendientes));
            if (escritos < 0) {
                if (errno == EINTR)
                    continue;
                return false;
            }
            datos += escritos;
            pendientes -= escritos;
        }
    }
}

} // namespace

Reemplazo::Reemplazo(const QString& origen, const QString& destino)
    : m_origen(origen)
    , m_destino(destino)
{
}

Reemplazo::~Reemplazo()
{
    if (!m_confirmado)
        deshacer();
}

QStringList Reemplazo::archivos() const
{
    QStringList rutas;
    for (const Archivo& archivo : m_archivos)
        rutas.append(archivo.relativa);
    return rutas;
}

// Walks depth first in name order, building relative paths through `prefijo`: with "datos/nuevo/"
// the entry "hondo.txt" becomes "datos/nuevo/hondo.txt". Skipping a hidden folder skips its whole
// subtree, and links are dropped before isDir, which would follow them.
bool Reemplazo::listar(const QString& carpeta, const QString& prefijo, QString* detalle)
{
    QDir dir(carpeta);
    if (!dir.exists())
        return fallar(detalle, Tr::tr("no se puede leer %1").arg(carpeta));
    const QFileInfoList entradas = dir.entryInfoList(
        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
    for (const QFileInfo& entrada : entradas) {
        // Hidden names and links are never installed.
        if (entrada.fileName().startsWith(QLatin1Char('.')) || entrada.isSymLink())
            continue;
        const QString relativa = prefijo + entrada.fileName();
        if (entrada.isDir()) {
            if (!listar(entrada.filePath(), relativa + QLatin1Char('/'), detalle))
                return false;
        } else if (entrada.isFile()) {
            Archivo archivo;
            archivo.relativa = relativa;
            archivo.destino = m_destino + QLatin1Char('/') + relativa;
            m_archivos.push_back(archivo);
        }
    }
    return true;
}

bool Reemplazo::crearCarpetasDe(const QString& relativa, QString* detalle)
{
    const QStringList segmentos = relativa.split(QLatin1Char('/'));
    QString ruta = m_destino;
    // The last segment is the file itself, so "datos/nuevo/hondo.txt" checks only "datos" and
    // "datos/nuevo". Parents enter the list before their children, which lets deshacer remove them
    // in reverse.
    for (int i = 0; i < segmentos.size() - 1; ++i) {
        ruta += QLatin1Char('/') + segmentos.at(i);
        struct stat info;
        if (::stat(QFile::encodeName(ruta).constData(), &info) == 0) {
            if (!S_ISDIR(info.st_mode))
                return fallar(detalle, Tr::tr("%1 no es una carpeta").arg(ruta));
            continue;
        }
        if (::mkdir(QFile::encodeName(ruta).constData(), 0755) != 0)
            return fallar(detalle, Tr::tr("no se puede crear %1: %2").arg(ruta, textoErrno()));
        m_carpetasCreadas.append(ruta);
    }
    return true;
}

bool Reemplazo::copiarJunto(Archivo& archivo, QString* detalle)
{
    const QString desde = m_origen + QLatin1Char('/') + archivo.relativa;
    Descriptor origen(::open(QFile::encodeName(desde).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    struct stat info;
    if (origen.get() < 0 || ::fstat(origen.get(), &info) != 0)
        return fallar(detalle, Tr::tr("no se puede leer %1: %2").arg(desde, textoErrno()));

    struct stat actual;
    if (existeSinSeguir(archivo.destino, &actual) && S_ISDIR(actual.st_mode))
        return fallar(detalle, Tr::tr("%1 es una carpeta").arg(archivo.destino));

    // The copy's name ends in ".viejo" so that an update cut short leaves nothing that the
    // next start does not remove.
    const mode_t permisos = info.st_mode & 0755;
    // O_EXCL makes an attempt fail with EEXIST if the name is taken, so a leftover is not
    // overwritten; the first name tried for "zurel" is "zurel.nuevo-0.viejo".
    for (int intento = 0; intento < 100; ++intento) {
        const QString nuevo = QStringLiteral("%1.nuevo-%2%3")
                                  .arg(archivo.destino).arg(intento).arg(sufijoViejo());
        Descriptor copia(::open(QFile::encodeName(nuevo).constData(),
                                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, permisos));
        if (copia.get() < 0) {
            if (errno == EEXIST)
                continue;
            return fallar(detalle, Tr::tr("no se puede crear %1: %2").arg(nuevo, textoErrno()));
        }
        // Recorded before the first byte is written, so deshacer can delete a copy that failed
        // halfway.
        archivo.nuevo = nuevo;
        // open applies the umask to `permisos`, so fchmod sets the bits again: a source of 0777
        // ends as 0755, and 0644 stays 0644. Closing is part of the check, since a write error may
        // surface only then.
        if (!copiarContenido(origen.get(), copia.get()) || ::fchmod(copia.get(), permisos) != 0
            || !copia.cerrar())
            return fallar(detalle, Tr::tr("no se puede escribir %1: %2").arg(nuevo, textoErrno()));
        return true;
    }
    return fallar(detalle, Tr::tr("no se puede crear una copia junto a %1").arg(archivo.destino));
}

bool Reemplazo::preparar(QString* detalle)
{
    m_archivos.clear();
    if (!QFileInfo::exists(m_destino)) {
        if (!QDir().mkpath(m_destino))
            return fallar(detalle, Tr::tr("no se puede crear %1").arg(m_destino));
        m_carpetasCreadas.append(m_destino);
    }
    if (!QFileInfo(m_destino).isDir())
        return fallar(detalle, Tr::tr("%1 no es una carpeta").arg(m_destino));
    if (!listar(m_origen, QString(), detalle))
        return false;
    for (Archivo& archivo : m_archivos) {
        if (!crearCarpetasDe(archivo.relativa, detalle) || !copiarJunto(archivo, detalle)) {
            deshacer();
            return false;
        }
    }
    return true;
}

bool Reemplazo::intercambiar(QString* detalle)
{
    for (Archivo& archivo : m_archivos) {
        struct stat info;
        if (existeSinSeguir(archivo.destino, &info)) {
            const QString viejo = archivo.destino + sufijoViejo();
            struct stat restos;
            // A ".viejo" still there is a leftover of an earlier update that could not go.
            if ((existeSinSeguir(viejo, &restos) && !borrar(viejo))
                || !renombrar(archivo.destino, viejo)) {
                fallar(detalle, Tr::tr("no se puede apartar %1: %2").arg(archivo.destino, textoErrno()));
                deshacer();
                return false;
            }
            archivo.apartado = true;
        }
        // Between the two renames the target name is briefly absent. If this one fails, `apartado`
        // is set and `colocado` is not, so deshacer deletes the copy and gives the old file its
        // name back.
        if (!renombrar(archivo.nuevo, archivo.destino)) {
            fallar(detalle, Tr::tr("no se puede colocar %1: %2").arg(archivo.destino, textoErrno()));
            deshacer();
            return false;
        }
        archivo.colocado = true;
    }
    return true;
}

void Reemplazo::confirmar()
{
    for (const Archivo& archivo : m_archivos) {
        if (archivo.apartado)
            borrar(archivo.destino + sufijoViejo());
    }
    // With both lists empty and the flag set, neither the destructor nor a later deshacer has
    // anything to reverse.
    m_archivos.clear();
    m_carpetasCreadas.clear();
    m_confirmado = true;
}

void Reemplazo::deshacer()
{
    for (auto it = m_archivos.rbegin(); it != m_archivos.rend(); ++it) {
        Archivo& archivo = *it;
        if (archivo.colocado)
            borrar(archivo.destino);
        else if (!archivo.nuevo.isEmpty())
            borrar(archivo.nuevo);
        if (archivo.apartado && !renombrar(archivo.destino + sufijoViejo(), archivo.destino))
            qWarning("tolvara: %s could not be put back", qPrintable(archivo.destino));
        // Clearing `nuevo` and both flags makes a second call do nothing to this file, as when the
        // destructor runs after a failed step.
        archivo = Archivo{archivo.relativa, archivo.destino, QString()};
    }
    // Children go before parents. rmdir fails on a folder that is not empty, so one that holds
    // other files stays.
    for (auto it = m_carpetasCreadas.crbegin(); it != m_carpetasCreadas.crend(); ++it)
        ::rmdir(QFile::encodeName(*it).constData());
    m_carpetasCreadas.clear();
}

} // namespace tolvara
