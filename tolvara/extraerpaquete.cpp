/*
 * Unpacks a ZIP in two passes. The first reads the directory of the archive and turns it into a
 * list of cleaned entries, refusing the package on a bad name, encryption, a special file type or
 * too much content. The second walks that list in archive order, creating folders and copying data
 * through one shared buffer while holding each file to its declared size. Helpers return false and
 * put the reason in an optional text, so the first failure ends the extraction.
 */
#include "extraerpaquete.h"

#include "common/links.h"
#include "descriptor.h"
#include "tolvaratr.h"

#include <QFile>

#include <zip.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <vector>

namespace tolvara {

namespace {

struct CerrarZip
{
    // zip_discard closes the archive without writing changes, which is all a read-only use needs.
    void operator()(zip_t* archivo) const { zip_discard(archivo); }
};
using Zip = std::unique_ptr<zip_t, CerrarZip>;

struct CerrarEntrada
{
    // Serves the error paths, where the result of closing no longer matters; the success path
    // closes by hand and checks it.
    void operator()(zip_file_t* entrada) const { zip_fclose(entrada); }
};
using EntradaZip = std::unique_ptr<zip_file_t, CerrarEntrada>;

// One accepted entry, as the first pass leaves it for the second.
struct Entrada
{
    zip_uint64_t indice = 0;
    QByteArray ruta; // relative, cleaned of "." and empty segments
    bool esCarpeta = false;
    zip_uint64_t tamano = 0;
    // Stays 0644 when the entry was not made on Unix or carries no permission bits.
    mode_t permisos = 0644;
};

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

bool escribirTodo(int fd, const char* datos, qint64 cantidad)
{
    // write() may take only part of the data or be interrupted by a signal; the loop goes on from
    // the first unwritten byte.
    while (cantidad > 0) {
        const ssize_t escritos = ::write(fd, datos, size_t(cantidad));
        if (escritos < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        datos += escritos;
        cantidad -= escritos;
    }
    return true;
}

// Creates `carpeta` (relative to `base`) and its parents; an existing one must be a real
// folder, never a link.
bool crearCarpetas(const QByteArray& base, const QByteArray& carpeta)
{
    // Each round creates one longer prefix: for "a/b" first "a", then "a/b"; then `desde` is 4,
    // past the size of 3, and the loop ends.
    int desde = 0;
    while (desde <= carpeta.size()) {
        int fin = carpeta.indexOf('/', desde);
        if (fin < 0)
            fin = carpeta.size();
        const QByteArray ruta = base + '/' + carpeta.left(fin);
        if (::mkdir(ruta.constData(), 0755) != 0) {
            struct stat info;
            // EEXIST alone is not enough, since a file or a link may hold the name; lstat does not
            // follow a link, so a link to a folder fails too.
            if (errno != EEXIST || ::lstat(ruta.constData(), &info) != 0 || !S_ISDIR(info.st_mode))
                return false;
        }
        desde = fin + 1;
    }
    return true;
}

bool leerEntradas(zip_t* archivo, const LimitesPaquete& limites, std::vector<Entrada>* entradas,
                  QString* detalle)
{
    const zip_int64_t cantidad = zip_get_num_entries(archivo, 0);
    if (cantidad < 0 || cantidad > limites.entradas)
        return fallar(detalle, Tr::tr("el paquete tiene más de %1 entradas").arg(limites.entradas));

    zip_uint64_t total = 0;
    for (zip_uint64_t i = 0; i < zip_uint64_t(cantidad); ++i) {
        zip_stat_t info;
        zip_stat_init(&info);
        // Name and size must both be present: the checks below and the copy in the second pass
        // rely on them.
        if (zip_stat_index(archivo, i, 0, &info) != 0 || !(info.valid & ZIP_STAT_NAME)
            || !(info.valid & ZIP_STAT_SIZE))
            return fallar(detalle, Tr::tr("no se puede leer la entrada %1").arg(i));
        const QByteArray nombre(info.name);
        if (!nombreEntradaAdmisible(nombre))
            return fallar(detalle, Tr::tr("nombre de entrada no admitido: %1")
                                       .arg(QString::fromUtf8(nombre)));
        if ((info.valid & ZIP_STAT_ENCRYPTION_METHOD) && info.encryption_method != ZIP_EM_NONE)
            return fallar(detalle, Tr::tr("entrada cifrada: %1").arg(QString::fromUtf8(nombre)));

        Entrada entrada;
        entrada.indice = i;
        entrada.esCarpeta = nombre.endsWith('/');
        entrada.tamano = info.size;

        zip_uint8_t sistema = 0;
        zip_uint32_t atributos = 0;
        if (zip_file_get_external_attributes(archivo, i, 0, &sistema, &atributos) != 0)
            return fallar(detalle, Tr::tr("no se puede leer la entrada %1").arg(i));
        if (sistema == ZIP_OPSYS_UNIX) {
            // Unix archives keep the file mode in the upper 16 bits. Mode 0100666 is a regular
            // file and gives 0666 & 0755 = 0644; 0120777 is a symbolic link and is refused.
            const mode_t modo = mode_t(atributos >> 16);
            const mode_t tipo = modo & S_IFMT;
            // Type 0 means that only permissions were recorded, so the trailing "/" alone tells
            // folder from file. A recorded type must agree with that slash.
            const bool admitido = tipo == 0 || (tipo == S_IFREG && !entrada.esCarpeta)
                                  || (tipo == S_IFDIR && entrada.esCarpeta);
            if (!admitido)
                return fallar(detalle, Tr::tr("la entrada %1 no es un archivo ni una carpeta")
                                           .arg(QString::fromUtf8(nombre)));
            if (modo & 0777)
                entrada.permisos = modo & 0755;
        }

        // Rebuilds the path without "." and empty segments: "./a//b/" becomes "a/b". ".." was
        // already refused above.
        for (const QByteArray& segmento : nombre.split('/')) {
            if (segmento.isEmpty() || segmento == ".")
                continue;
            if (!entrada.ruta.isEmpty())
                entrada.ruta += '/';
            entrada.ruta += segmento;
        }
        if (entrada.ruta.isEmpty()) {
            if (!entrada.esCarpeta)
                return fallar(detalle, Tr::tr("nombre de entrada no admitido: %1")
                                           .arg(QString::fromUtf8(nombre)));
            // A folder entry such as "./" stands for the destination itself, which exists, so
            // there is nothing to create.
            continue;
        }

        // Checked before adding, so the sum cannot wrap.
        if (info.size > zip_uint64_t(limites.bytes) - total)
            return fallar(detalle, Tr::tr("el contenido del paquete supera %1 bytes")
                                       .arg(limites.bytes));
        // Keeps `total` at or below the limit, so the subtraction in the check above never goes
        // below zero.
        total += info.size;
        entradas->push_back(entrada);
    }
    return true;
}

bool extraerArchivo(zip_t* archivo, const Entrada& entrada, const QByteArray& destino,
                    std::vector<char>& bufer, QString* detalle)
{
    const QString nombre = QString::fromUtf8(entrada.ruta);
    const int barra = entrada.ruta.lastIndexOf('/');
    // Archives need not list a folder before its files, so the parents are created here. A file at
    // the top level has no "/" and needs none.
    if (barra > 0 && !crearCarpetas(destino, entrada.ruta.left(barra)))
        return fallar(detalle, Tr::tr("no se puede crear la carpeta de %1: %2")
                                   .arg(nombre, textoErrno()));

    EntradaZip origen(zip_fopen_index(archivo, entrada.indice, 0));
    if (!origen)
        return fallar(detalle, Tr::tr("no se puede abrir %1: %2")
                                   .arg(nombre, QString::fromUtf8(zip_strerror(archivo))));

    const QByteArray ruta = destino + '/' + entrada.ruta;
    // O_EXCL makes a repeated entry fail instead of overwriting the first one, and it refuses an
    // existing link as well. The process umask can still remove bits from the mode.
    Descriptor salida(::open(ruta.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                             entrada.permisos));
    if (salida.get() < 0)
        return fallar(detalle, Tr::tr("no se puede crear %1: %2").arg(nombre, textoErrno()));

    zip_uint64_t escritos = 0;
    for (;;) {
        const zip_int64_t leidos = zip_fread(origen.get(), bufer.data(), bufer.size());
        if (leidos < 0)
            return fallar(detalle, Tr::tr("%1 está dañado: %2")
                                       .arg(nombre, QString::fromUtf8(
                                                        zip_error_strerror(zip_file_get_error(origen.get())))));
        if (leidos == 0)
            break;
        escritos += zip_uint64_t(leidos);
        // The declared size bounded the total checked up front; more data is a lie.
        if (escritos > entrada.tamano)
            return fallar(detalle, Tr::tr("%1 es más largo de lo declarado").arg(nombre));
        if (!escribirTodo(salida.get(), bufer.data(), leidos))
            return fallar(detalle, Tr::tr("no se puede escribir %1: %2").arg(nombre, textoErrno()));
    }
    // The loop stopped any excess, so a difference here means that data is missing.
    if (escritos != entrada.tamano)
        return fallar(detalle, Tr::tr("%1 es más corto de lo declarado").arg(nombre));
    // Released before closing, or the deleter would close the entry a second time.
    if (zip_fclose(origen.release()) != 0)
        return fallar(detalle, Tr::tr("%1 está dañado").arg(nombre));
    // Closed by hand so that a late write error fails the extraction; the destructor would drop
    // it.
    if (!salida.cerrar())
        return fallar(detalle, Tr::tr("no se puede escribir %1: %2").arg(nombre, textoErrno()));
    return true;
}

} // namespace

// Judges the raw bytes of the name. "C:x" and "a/../b" are refused, "a..b" is accepted because
// only a whole segment ".." counts. Empty and "." segments pass; callers clean or refuse them.
bool nombreEntradaAdmisible(const QByteArray& nombre)
{
    if (nombre.isEmpty() || nombre.startsWith('/'))
        return false;
    if (nombre.size() >= 2 && nombre.at(1) == ':'
        && ((nombre.at(0) >= 'A' && nombre.at(0) <= 'Z') || (nombre.at(0) >= 'a' && nombre.at(0) <= 'z')))
        return false;
    for (const char c : nombre) {
        // Where char is signed, bytes of accented UTF-8 letters are negative and would count as
        // control characters without this cast.
        const auto byte = static_cast<unsigned char>(c);
        if (byte == '\\' || byte < 0x20 || byte == 0x7f)
            return false;
    }
    for (const QByteArray& segmento : nombre.split('/')) {
        if (segmento == "..")
            return false;
    }
    return true;
}

bool extraerPaquete(const QString& paquete, const QString& destino, QString* detalle,
                    const LimitesPaquete& limites)
{
    int codigo = 0;
    Zip archivo(zip_open(QFile::encodeName(paquete).constData(), ZIP_RDONLY, &codigo));
    if (!archivo) {
        zip_error_t error;
        // With no archive handle to ask, the message is built from the bare code; the text is
        // copied before zip_error_fini frees it.
        zip_error_init_with_code(&error, codigo);
        const QString texto = QString::fromUtf8(zip_error_strerror(&error));
        zip_error_fini(&error);
        return fallar(detalle, Tr::tr("no es un ZIP válido: %1").arg(texto));
    }

    std::vector<Entrada> entradas;
    // Must finish before the loop below, so that a refused entry at the end of the archive leaves
    // nothing on disk.
    if (!leerEntradas(archivo.get(), limites, &entradas, detalle))
        return false;

    const QByteArray base = QFile::encodeName(destino);
    std::vector<char> bufer(256 * 1024);
    for (const Entrada& entrada : entradas) {
        // The folder is this updater's own, but nothing is written through a link in it.
        const QString enlace = orvane::firstLinkBelow(destino, QString::fromUtf8(entrada.ruta));
        if (!enlace.isEmpty())
            return fallar(detalle, orvane::linkRefusedText(enlace));
        if (entrada.esCarpeta) {
            if (!crearCarpetas(base, entrada.ruta))
                return fallar(detalle, Tr::tr("no se puede crear la carpeta %1: %2")
                                           .arg(QString::fromUtf8(entrada.ruta), textoErrno()));
        } else if (!extraerArchivo(archivo.get(), entrada, base, bufer, detalle)) {
            return false;
        }
    }
    return true;
}

} // namespace tolvara
