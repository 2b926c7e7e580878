#include "reemplazo.h"

#include "descriptor.h"
#include "tolvaratr.h"
#include "versioneslocales.h"

#include "common/links.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSet>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace tolvara {

namespace {

using Archivo = DiarioActualizacion::Archivo;
using Estado = DiarioActualizacion::Estado;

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

// What is at `ruta`, links not followed; false when nothing is.
bool mirar(const QString& ruta, struct stat* info)
{
    return ::lstat(QFile::encodeName(ruta).constData(), info) == 0;
}

bool existe(const QString& ruta)
{
    struct stat info;
    return mirar(ruta, &info);
}

bool renombrar(const QString& desde, const QString& hacia)
{
    return ::rename(QFile::encodeName(desde).constData(), QFile::encodeName(hacia).constData()) == 0;
}

bool borrar(const QString& ruta)
{
    return ::unlink(QFile::encodeName(ruta).constData()) == 0;
}

// The number of bytes copied, or -1.
qint64 copiarContenido(int origen, int destino)
{
    std::vector<char> bufer(1024 * 1024);
    qint64 total = 0;
    for (;;) {
        const ssize_t leidos = ::read(origen, bufer.data(), bufer.size());
        if (leidos < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (leidos == 0)
            return total;
        const char* datos = bufer.data();
        ssize_t pendientes = leidos;
        while (pendientes > 0) {
            const ssize_t escritos = ::write(destino, datos, size_t(pendientes));
            if (escritos < 0) {
                if (errno == EINTR)
                    continue;
                return -1;
            }
            datos += escritos;
            pendientes -= escritos;
        }
        total += leidos;
    }
}

// The work on disk that a journal describes, shared by the running replacement and the
// recovery at the next start: each step reads what the files look like now, so doing a
// step again after a kill is harmless.
class Obra
{
public:
    Obra(const QString& dirApp, DiarioActualizacion& diario, const TrasPaso& paso)
        : m_dirApp(dirApp), m_diario(diario), m_paso(paso)
    {
    }

    QString destino(const Archivo& archivo) const { return m_dirApp + QLatin1Char('/') + archivo.ruta; }
    QString copia(const Archivo& archivo) const
    {
        return destino(archivo) + QLatin1Char('.') + m_diario.marca + QStringLiteral(".nuevo");
    }
    QString viejo(const Archivo& archivo) const { return destino(archivo) + Reemplazo::sufijoViejo(); }

    void hecho() const
    {
        if (m_paso)
            m_paso();
    }

    // True when every new file is complete beside its target or already in place.
    bool copiasCompletas() const
    {
        for (const Archivo& archivo : m_diario.archivos) {
            struct stat info;
            if (mirar(copia(archivo), &info)) {
                if (!S_ISREG(info.st_mode) || info.st_size != archivo.tamano)
                    return false;
            } else if (!mirar(destino(archivo), &info) || !S_ISREG(info.st_mode)) {
                return false;
            }
        }
        return true;
    }

    // Every copy complete on disk, before the journal says so.
    bool sincronizarCopias(QString* detalle) const
    {
        for (const Archivo& archivo : m_diario.archivos) {
            Descriptor fd(::open(QFile::encodeName(copia(archivo)).constData(),
                                 O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
            if (fd.get() < 0 || ::fsync(fd.get()) != 0)
                return fallar(detalle, Tr::tr("no se puede escribir %1: %2").arg(copia(archivo), textoErrno()));
        }
        return true;
    }

    bool adelantarTodo(QString* detalle) const
    {
        for (const Archivo& archivo : m_diario.archivos) {
            if (!adelantar(archivo, detalle))
                return false;
        }
        return true;
    }

    // After every file is in place: the record, the end of the journal, the old files.
    bool completar(QString* detalle) const
    {
        sincronizarCarpetas();
        QString motivo;
        if (!guardarVersion(m_dirApp, m_diario.componente, m_diario.version, &motivo))
            return fallar(detalle, Tr::tr("no se puede guardar versiones.json: %1").arg(motivo));
        hecho();
        DiarioActualizacion::borrar(m_dirApp);
        hecho();
        for (const Archivo& archivo : m_diario.archivos) {
            if (existe(viejo(archivo)) && borrar(viejo(archivo)))
                hecho();
        }
        return true;
    }

    bool deshacer(QString* detalle)
    {
        return m_diario.estado == Estado::Preparando ? deshacerPreparacion(detalle)
                                                      : deshacerIntercambio(detalle);
    }

    // No installed file has moved: only this replacement's copies and folders go.
    bool deshacerPreparacion(QString* detalle) const
    {
        bool todo = true;
        for (auto it = m_diario.archivos.crbegin(); it != m_diario.archivos.crend(); ++it) {
            if (!existe(copia(*it)))
                continue;
            if (borrar(copia(*it)))
                hecho();
            else
                todo = fallar(detalle, Tr::tr("no se puede borrar %1: %2").arg(copia(*it), textoErrno()));
        }
        return todo && terminarDeshacer(detalle);
    }

    // The journal says "going back" before the first file moves back: a file put back looks
    // like one put in place, so a later start must not read the files to decide.
    bool deshacerIntercambio(QString* detalle)
    {
        if (m_diario.estado != Estado::Deshaciendo) {
            m_diario.estado = Estado::Deshaciendo;
            QString motivo;
            if (!m_diario.guardar(m_dirApp, &motivo))
                return fallar(detalle, Tr::tr("no se puede escribir el diario: %1").arg(motivo));
            hecho();
        }
        bool todo = true;
        for (auto it = m_diario.archivos.crbegin(); it != m_diario.archivos.crend(); ++it)
            todo = retroceder(*it, detalle) && todo;
        if (!todo)
            return false;

        const QMap<QString, QString> versiones = leerVersiones(m_dirApp);
        const bool registrada = m_diario.anterior
                                    ? versiones.contains(m_diario.componente)
                                          && versiones.value(m_diario.componente) == *m_diario.anterior
                                    : !versiones.contains(m_diario.componente);
        if (!registrada) {
            QString motivo;
            if (!guardarVersion(m_dirApp, m_diario.componente, m_diario.anterior, &motivo))
                return fallar(detalle, Tr::tr("no se puede guardar versiones.json: %1").arg(motivo));
            hecho();
        }
        return terminarDeshacer(detalle);
    }

private:
    // The new file into place, the old one (when there is one) aside first.
    bool adelantar(const Archivo& archivo, QString* detalle) const
    {
        if (!existe(copia(archivo))) {
            if (existe(destino(archivo)))
                return true;
            return fallar(detalle, Tr::tr("falta %1").arg(copia(archivo)));
        }
        if (existe(destino(archivo))) {
            if (!renombrar(destino(archivo), viejo(archivo)))
                return fallar(detalle, Tr::tr("no se puede apartar %1: %2").arg(destino(archivo), textoErrno()));
            hecho();
        }
        if (!renombrar(copia(archivo), destino(archivo)))
            return fallar(detalle, Tr::tr("no se puede colocar %1: %2").arg(destino(archivo), textoErrno()));
        hecho();
        return true;
    }

    // The old file back (when there was one), the new one gone.
    bool retroceder(const Archivo& archivo, QString* detalle) const
    {
        const QString nombre = destino(archivo);
        if (existe(copia(archivo))) {
            if (!borrar(copia(archivo)))
                return fallar(detalle, Tr::tr("no se puede borrar %1: %2").arg(copia(archivo), textoErrno()));
            hecho();
            if (existe(nombre) || !existe(viejo(archivo)))
                return true;
        } else if (!existe(viejo(archivo))) {
            if (archivo.habia || !existe(nombre))
                return true; // the old file is back, or there was none and the new one is gone
            if (!borrar(nombre))
                return fallar(detalle, Tr::tr("no se puede borrar %1: %2").arg(nombre, textoErrno()));
            hecho();
            return true;
        }
        // One rename replaces the new file, when it is there, by the old one.
        if (!renombrar(viejo(archivo), nombre))
            return fallar(detalle, Tr::tr("no se puede devolver %1: %2").arg(nombre, textoErrno()));
        hecho();
        return true;
    }

    bool terminarDeshacer(QString* detalle) const
    {
        for (auto it = m_diario.carpetasNuevas.crbegin(); it != m_diario.carpetasNuevas.crend(); ++it) {
            // A folder that something else has put files in stays.
            if (::rmdir(QFile::encodeName(m_dirApp + QLatin1Char('/') + *it).constData()) == 0)
                hecho();
        }
        if (!DiarioActualizacion::borrar(m_dirApp))
            return fallar(detalle, Tr::tr("no se puede borrar el diario: %1").arg(textoErrno()));
        hecho();
        return true;
    }

    // Renames reach the disk before the journal's end does, also across a power cut.
    void sincronizarCarpetas() const
    {
        QSet<QString> carpetas;
        for (const Archivo& archivo : m_diario.archivos)
            carpetas.insert(QFileInfo(destino(archivo)).path());
        for (const QString& carpeta : m_diario.carpetasNuevas)
            carpetas.insert(QFileInfo(m_dirApp + QLatin1Char('/') + carpeta).path());
        for (const QString& carpeta : std::as_const(carpetas)) {
            Descriptor fd(::open(QFile::encodeName(carpeta).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
            if (fd.get() >= 0)
                ::fsync(fd.get());
        }
    }

    const QString& m_dirApp;
    DiarioActualizacion& m_diario;
    const TrasPaso& m_paso;
};

} // namespace

Reemplazo::Reemplazo(const QString& origen, const QString& dirApp, const QString& carpeta,
                     const QString& componente, const QString& version)
    : m_origen(origen)
    , m_dirApp(dirApp)
    , m_carpeta(carpeta)
{
    m_diario.componente = componente;
    m_diario.version = version;
}

Reemplazo::~Reemplazo()
{
    deshacerTrasFallo();
}

void Reemplazo::deshacerTrasFallo()
{
    QString motivo;
    if (!deshacer(&motivo))
        qWarning("tolvara: replacement left for the next start: %s", qPrintable(motivo));
}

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
            archivo.ruta = m_carpeta == QLatin1String(".") ? relativa : m_carpeta + QLatin1Char('/') + relativa;
            m_diario.archivos.append(archivo);
        }
    }
    return true;
}

// Everything is checked before the journal is written: what the package would replace,
// and each folder on the way, must be a real file or folder, never a link.
bool Reemplazo::planear(QString* detalle)
{
    if (DiarioActualizacion::existe(m_dirApp))
        return fallar(detalle, Tr::tr("una actualización anterior no terminó (%1)")
                                   .arg(DiarioActualizacion::ruta(m_dirApp)));
    const QMap<QString, QString> versiones = leerVersiones(m_dirApp);
    if (versiones.contains(m_diario.componente))
        m_diario.anterior = versiones.value(m_diario.componente);
    m_diario.archivos.clear();
    m_diario.carpetasNuevas.clear();
    if (!listar(m_origen, QString(), detalle))
        return false;

    // Each folder after the ones it is in.
    QStringList carpetas;
    const auto agregarCarpetas = [&carpetas](const QString& ruta, bool incluida) {
        const QStringList segmentos = ruta.split(QLatin1Char('/'));
        QString carpeta;
        for (int i = 0; i < segmentos.size() - (incluida ? 0 : 1); ++i) {
            carpeta += (i ? QStringLiteral("/") : QString()) + segmentos.at(i);
            if (!carpetas.contains(carpeta))
                carpetas.append(carpeta);
        }
    };
    if (m_carpeta != QLatin1String("."))
        agregarCarpetas(m_carpeta, true);
    for (const Archivo& archivo : std::as_const(m_diario.archivos))
        agregarCarpetas(archivo.ruta, false);
    for (const QString& carpeta : std::as_const(carpetas)) {
        const QString ruta = m_dirApp + QLatin1Char('/') + carpeta;
        struct stat info;
        if (!mirar(ruta, &info))
            m_diario.carpetasNuevas.append(carpeta);
        else if (S_ISLNK(info.st_mode))
            return fallar(detalle, orvane::linkRefusedText(ruta));
        else if (!S_ISDIR(info.st_mode))
            return fallar(detalle, Tr::tr("%1 no es una carpeta").arg(ruta));
    }

    for (Archivo& archivo : m_diario.archivos) {
        const QString ruta = m_dirApp + QLatin1Char('/') + archivo.ruta;
        if (archivo.ruta == DiarioActualizacion::nombre())
            return fallar(detalle, Tr::tr("el paquete no puede traer %1").arg(ruta));
        struct stat info;
        archivo.habia = mirar(ruta, &info);
        if (archivo.habia && S_ISLNK(info.st_mode))
            return fallar(detalle, orvane::linkRefusedText(ruta));
        if (archivo.habia && S_ISDIR(info.st_mode))
            return fallar(detalle, Tr::tr("%1 es una carpeta").arg(ruta));
        // A ".viejo" beside a file is a leftover of an earlier update, deleted once the
        // journal is written; beside no file it may be the only copy left: never touched.
        struct stat restos;
        if (mirar(ruta + sufijoViejo(), &restos) && (!archivo.habia || S_ISDIR(restos.st_mode)))
            return fallar(detalle, Tr::tr("no se puede apartar %1: ya existe %2")
                                       .arg(ruta, ruta + sufijoViejo()));
    }
    m_diario.marca = QString::number(QRandomGenerator::system()->generate64(), 16)
                         .rightJustified(16, QLatin1Char('0'));
    m_diario.estado = Estado::Preparando;
    return true;
}

bool Reemplazo::copiarJunto(const QString& nuevo, Archivo& archivo, QString* detalle)
{
    const QString desde = m_origen + QLatin1Char('/')
                          + (m_carpeta == QLatin1String(".") ? archivo.ruta
                                                             : archivo.ruta.mid(m_carpeta.size() + 1));
    Descriptor origen(::open(QFile::encodeName(desde).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    struct stat info;
    if (origen.get() < 0 || ::fstat(origen.get(), &info) != 0 || !S_ISREG(info.st_mode))
        return fallar(detalle, Tr::tr("no se puede leer %1: %2").arg(desde, textoErrno()));

    const mode_t permisos = info.st_mode & 0755;
    Descriptor copia(::open(QFile::encodeName(nuevo).constData(),
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, permisos));
    if (copia.get() < 0)
        return fallar(detalle, Tr::tr("no se puede crear %1: %2").arg(nuevo, textoErrno()));
    archivo.tamano = copiarContenido(origen.get(), copia.get());
    // The disk starts writing now; sincronizarCopias waits for all of it at once.
    if (archivo.tamano < 0 || ::fchmod(copia.get(), permisos) != 0
        || ::sync_file_range(copia.get(), 0, 0, SYNC_FILE_RANGE_WRITE) != 0 || !copia.cerrar())
        return fallar(detalle, Tr::tr("no se puede escribir %1: %2").arg(nuevo, textoErrno()));
    return true;
}

bool Reemplazo::preparar(QString* detalle)
{
    if (m_enCurso)
        return fallar(detalle, Tr::tr("el reemplazo ya está en curso"));
    if (!planear(detalle))
        return false;
    QString motivo;
    if (!m_diario.guardar(m_dirApp, &motivo))
        return fallar(detalle, Tr::tr("no se puede escribir el diario: %1").arg(motivo));
    m_enCurso = true;
    if (m_paso)
        m_paso();
    if (!copiarTodo(detalle)) {
        deshacerTrasFallo();
        return false;
    }
    return true;
}

bool Reemplazo::copiarTodo(QString* detalle)
{
    const Obra obra(m_dirApp, m_diario, m_paso);
    for (const Archivo& archivo : std::as_const(m_diario.archivos)) {
        const QString viejo = obra.viejo(archivo);
        if (!existe(viejo))
            continue;
        if (!borrar(viejo))
            return fallar(detalle, Tr::tr("no se puede borrar %1: %2").arg(viejo, textoErrno()));
        obra.hecho();
    }
    for (const QString& carpeta : std::as_const(m_diario.carpetasNuevas)) {
        const QString ruta = m_dirApp + QLatin1Char('/') + carpeta;
        if (::mkdir(QFile::encodeName(ruta).constData(), 0755) != 0)
            return fallar(detalle, Tr::tr("no se puede crear %1: %2").arg(ruta, textoErrno()));
        obra.hecho();
    }
    for (Archivo& archivo : m_diario.archivos) {
        if (!copiarJunto(obra.copia(archivo), archivo, detalle))
            return false;
        obra.hecho();
    }
    return true;
}

bool Reemplazo::intercambiar(QString* detalle)
{
    if (!m_enCurso || m_diario.estado != Estado::Preparando)
        return fallar(detalle, Tr::tr("no hay nada preparado"));
    const Obra obra(m_dirApp, m_diario, m_paso);
    if (!obra.sincronizarCopias(detalle)) {
        deshacerTrasFallo();
        return false;
    }
    m_diario.estado = Estado::Intercambiando;
    QString motivo;
    if (!m_diario.guardar(m_dirApp, &motivo)) {
        m_diario.estado = Estado::Preparando;
        deshacerTrasFallo();
        return fallar(detalle, Tr::tr("no se puede escribir el diario: %1").arg(motivo));
    }
    obra.hecho();
    if (!obra.adelantarTodo(detalle)) {
        deshacerTrasFallo();
        return false;
    }
    return true;
}

bool Reemplazo::confirmar(QString* detalle)
{
    if (!m_enCurso || m_diario.estado != Estado::Intercambiando)
        return fallar(detalle, Tr::tr("no hay nada que confirmar"));
    if (!Obra(m_dirApp, m_diario, m_paso).completar(detalle))
        return false;
    m_enCurso = false;
    return true;
}

bool Reemplazo::deshacer(QString* detalle)
{
    if (!m_enCurso)
        return true;
    m_enCurso = false;
    return Obra(m_dirApp, m_diario, m_paso).deshacer(detalle);
}

// The recovery rule: while the journal says the copies were being made, or that the
// replacement was going back, everything goes back. While it says the files were being
// swapped, the replacement is finished when every new file is complete beside its target or
// already in place, and otherwise undone; a finish that fails half-way is undone too.
bool Reemplazo::recuperar(const QString& dirApp, QString* detalle, const TrasPaso& paso)
{
    if (!DiarioActualizacion::existe(dirApp))
        return true;
    DiarioActualizacion diario;
    if (!DiarioActualizacion::leer(dirApp, &diario, detalle))
        return false;
    Obra obra(dirApp, diario, paso);
    QStringList rutas = diario.carpetasNuevas;
    for (const Archivo& archivo : std::as_const(diario.archivos)) {
        for (const QString& nombre : {obra.destino(archivo), obra.copia(archivo), obra.viejo(archivo)})
            rutas.append(nombre.mid(dirApp.size() + 1));
    }
    for (const QString& ruta : std::as_const(rutas)) {
        const QString enlace = orvane::firstLinkBelow(dirApp, ruta);
        if (!enlace.isEmpty())
            return fallar(detalle, orvane::linkRefusedText(enlace));
    }

    if (diario.estado == Estado::Intercambiando && obra.copiasCompletas()) {
        if (obra.adelantarTodo(detalle) && obra.completar(detalle))
            return true;
    }
    return obra.deshacer(detalle);
}

} // namespace tolvara
