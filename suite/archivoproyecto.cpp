#include "archivoproyecto.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <algorithm>

namespace murcano {

namespace {

constexpr qint64 kBloque = 16 * 1024;
// Qt's parser refuses deeper nesting; the top-level object counts as one level.
constexpr int kProfundidadMaxima = 1024;

bool esEspacio(int c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

int valorHex(int c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Walks a JSON text forward, one block at a time, without building it. It refuses only
// what Qt's parser refuses too; where Qt is strict about the form of a number or an escape
// in a skipped value, it lets it pass.
class Escaner
{
public:
    explicit Escaner(QIODevice* dispositivo) : m_dispositivo(dispositivo) {}

    // The next byte, -1 at the end.
    int ver()
    {
        if (m_pos == m_bloque.size() && !cargar()) {
            m_agotado = true;
            return -1;
        }
        return uchar(m_bloque.at(m_pos));
    }
    // Whether the text ran out where it needed more, which is how a cut-off file fails.
    bool agotado() const { return m_agotado; }
    int tomar()
    {
        const int c = ver();
        if (c >= 0)
            ++m_pos;
        return c;
    }
    void saltarEspacios()
    {
        while (esEspacio(ver()))
            ++m_pos;
    }
    bool esperar(char esperado)
    {
        saltarEspacios();
        return tomar() == esperado;
    }
    void saltarMarcaDeOrden()
    {
        if (ver() == 0xEF && m_bloque.mid(m_pos, 3) == "\xEF\xBB\xBF")
            m_pos += 3;
    }

    // A string, from its opening quote; decoded into `texto` unless that is null.
    bool cadena(QString* texto);
    // One whole value, arrays and objects included, found at `profundidad` levels.
    bool valor(int profundidad);

private:
    bool cargar()
    {
        m_bloque = m_dispositivo->read(kBloque);
        m_pos = 0;
        return !m_bloque.isEmpty();
    }
    bool escalar();

    QIODevice* m_dispositivo;
    QByteArray m_bloque;
    qsizetype m_pos = 0;
    bool m_agotado = false;
};

bool Escaner::cadena(QString* texto)
{
    if (tomar() != '"')
        return false;
    QByteArray crudo; // UTF-8 not yet decoded; escapes are ASCII, so it ends on a whole character
    for (;;) {
        const int c = tomar();
        if (c < 0)
            return false;
        if (c == '"')
            break;
        if (c != '\\') {
            if (texto)
                crudo.append(char(c));
            continue;
        }
        const int escape = tomar();
        if (escape < 0)
            return false;
        if (!texto)
            continue;
        char16_t unidad = char16_t(escape);
        switch (escape) {
        case 'b': unidad = u'\b'; break;
        case 'f': unidad = u'\f'; break;
        case 'n': unidad = u'\n'; break;
        case 'r': unidad = u'\r'; break;
        case 't': unidad = u'\t'; break;
        case 'u':
            unidad = 0;
            for (int i = 0; i < 4; ++i) {
                const int digito = valorHex(tomar());
                if (digito < 0)
                    return false;
                unidad = char16_t(unidad * 16 + digito);
            }
            break;
        default:
            // Qt reads any other escaped character as itself.
            if (escape >= 0x80) {
                crudo.append(char(escape));
                continue;
            }
            break;
        }
        texto->append(QString::fromUtf8(crudo));
        crudo.clear();
        texto->append(QChar(unidad));
    }
    if (texto)
        texto->append(QString::fromUtf8(crudo));
    return true;
}

bool Escaner::escalar()
{
    const int c = ver();
    if (c == 't' || c == 'f' || c == 'n') {
        const char* palabra = c == 't' ? "true" : c == 'f' ? "false" : "null";
        for (const char* letra = palabra; *letra; ++letra) {
            if (tomar() != *letra)
                return false;
        }
        return true;
    }
    const auto enNumero = [](int d) {
        return (d >= '0' && d <= '9') || d == '-' || d == '+' || d == '.' || d == 'e' || d == 'E';
    };
    if (!(c >= '0' && c <= '9') && c != '-' && c != '.')
        return false;
    while (enNumero(ver()))
        ++m_pos;
    return true;
}

bool Escaner::valor(int profundidad)
{
    QByteArray abiertos; // the closers of the arrays and objects open here, innermost last
    for (;;) {
        saltarEspacios();
        const int c = ver();
        if (c == '{' || c == '[') {
            if (profundidad + abiertos.size() >= kProfundidadMaxima)
                return false;
            tomar();
            abiertos.append(c == '{' ? '}' : ']');
            saltarEspacios();
            if (ver() != uchar(abiertos.back())) {
                if (c == '{' && !(cadena(nullptr) && esperar(':')))
                    return false;
                continue; // the first member's value
            }
            tomar();
            abiertos.chop(1);
        } else if (c == '"') {
            if (!cadena(nullptr))
                return false;
        } else if (!escalar()) {
            return false;
        }
        // A whole value ended: closers, then the separator before the next one.
        for (;;) {
            if (abiertos.isEmpty())
                return true;
            saltarEspacios();
            const int separador = tomar();
            if (separador == uchar(abiertos.back())) {
                abiertos.chop(1);
                continue;
            }
            if (separador != ',')
                return false;
            if (abiertos.back() == '}') {
                saltarEspacios();
                if (!cadena(nullptr) || !esperar(':'))
                    return false;
            }
            break;
        }
    }
}

// Whether the last byte that is not white space is the closing brace, read from the end.
bool terminaEnLlave(QFile& archivo)
{
    qint64 fin = archivo.size();
    while (fin > 0) {
        const qint64 inicio = qMax<qint64>(0, fin - 256);
        if (!archivo.seek(inicio))
            return false;
        const QByteArray trozo = archivo.read(fin - inicio);
        if (trozo.size() != fin - inicio)
            return false;
        for (qsizetype i = trozo.size() - 1; i >= 0; --i) {
            if (!esEspacio(uchar(trozo.at(i))))
                return trozo.at(i) == '}';
        }
        fin = inicio;
    }
    return false;
}

// Whether a text that Qt refused ends before its first value does.
bool terminaAntes(const QByteArray& texto)
{
    QByteArray copia = texto;
    QBuffer buffer(&copia);
    buffer.open(QIODevice::ReadOnly);
    Escaner escaner(&buffer);
    escaner.saltarMarcaDeOrden();
    return !escaner.valor(0) && escaner.agotado();
}

} // namespace

VistazoProyecto ArchivoProyecto::vistazo(const QString& ruta, const QString& clave)
{
    VistazoProyecto vistazo;
    const QFileInfo info(ruta);
    if (!info.exists())
        return vistazo;
    vistazo.estado = EstadoArchivo::Danado;
    vistazo.modificado = info.lastModified();
    QFile archivo(ruta);
    // Not a plain file (a folder, a pipe that would block): nothing to read.
    if (!info.isFile() || !archivo.open(QIODevice::ReadOnly))
        return vistazo;

    Escaner escaner(&archivo);
    escaner.saltarMarcaDeOrden();
    if (!escaner.esperar('{'))
        return vistazo;
    escaner.saltarEspacios();
    if (escaner.ver() == '}') {
        escaner.tomar();
    } else {
        for (;;) {
            QString nombreClave;
            escaner.saltarEspacios();
            if (!escaner.cadena(&nombreClave) || !escaner.esperar(':'))
                return vistazo;
            if (nombreClave == clave) {
                escaner.saltarEspacios();
                if (escaner.ver() == '"') {
                    QString nombre;
                    if (!escaner.cadena(&nombre))
                        return vistazo;
                    vistazo.nombre = nombre;
                }
                // The rest is not read: a file cut short still shows at its end.
                if (terminaEnLlave(archivo))
                    vistazo.estado = EstadoArchivo::Legible;
                return vistazo;
            }
            if (!escaner.valor(1))
                return vistazo;
            const int separador = (escaner.saltarEspacios(), escaner.tomar());
            if (separador == '}')
                break;
            if (separador != ',')
                return vistazo;
        }
    }
    escaner.saltarEspacios();
    if (escaner.ver() < 0)
        vistazo.estado = EstadoArchivo::Legible;
    return vistazo;
}

EstadoArchivo ArchivoProyecto::leer(const QString& ruta, QJsonObject* objeto, QString* motivo)
{
    const QFileInfo info(ruta);
    if (!info.exists())
        return EstadoArchivo::Falta;
    const QString nombre = info.fileName();
    const auto danado = [motivo](const QString& texto) {
        if (motivo)
            *motivo = texto;
        return EstadoArchivo::Danado;
    };
    QFile archivo(ruta);
    if (!info.isFile() || !archivo.open(QIODevice::ReadOnly))
        return danado(tr("no se puede leer el archivo %1").arg(nombre));
    const QByteArray texto = archivo.readAll();
    if (archivo.error() != QFileDevice::NoError)
        return danado(tr("no se puede leer el archivo %1").arg(nombre));

    QJsonParseError problema;
    const QJsonDocument documento = QJsonDocument::fromJson(texto, &problema);
    if (problema.error != QJsonParseError::NoError) {
        if (std::all_of(texto.begin(), texto.end(), [](char c) { return esEspacio(uchar(c)); }))
            return danado(tr("el archivo %1 está vacío").arg(nombre));
        if (terminaAntes(texto))
            return danado(tr("el archivo %1 está cortado (le falta el final)").arg(nombre));
        const qsizetype linea = texto.left(problema.offset).count('\n') + 1;
        return danado(tr("el archivo %1 tiene un error de formato en la línea %2")
                          .arg(nombre)
                          .arg(linea));
    }
    if (!documento.isObject())
        return danado(tr("el archivo %1 no tiene la forma de un proyecto").arg(nombre));
    *objeto = documento.object();
    return EstadoArchivo::Legible;
}

} // namespace murcano
