/*
 * Stores the update journal as JSON and reads it back under strict checks. Writing turns the
 * fields into one object; reading checks every field and fills the caller's journal only when all
 * of them pass. Paths get the same name check as ZIP entries plus a stricter one on segments,
 * because whoever resumes the replacement acts on those names.
 */
#include "diarioactualizacion.h"

#include "extraerpaquete.h"
#include "tolvaratr.h"

#include "common/jsonread.h"
#include "common/savefile.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <sys/stat.h>
#include <unistd.h>

namespace tolvara {

namespace {

// Indexed by the numeric value of Estado when saving and searched when reading, so the order must
// match the enum. Changing a text makes journals already on disk unreadable.
const QString kEstados[] = {QStringLiteral("preparando"), QStringLiteral("intercambiando"),
                            QStringLiteral("deshaciendo")};

// A journal names only plain relative paths: no "..", ".", empty segment or drive.
bool rutaAdmisible(const QString& ruta)
{
    // The shared check refuses "..", a leading "/" and drives but lets "a//b" and "./a" through;
    // the loop below refuses those too.
    if (!nombreEntradaAdmisible(ruta.toUtf8()))
        return false;
    for (const QString& segmento : ruta.split(QLatin1Char('/'))) {
        if (segmento.isEmpty() || segmento == QLatin1String("."))
            return false;
    }
    return true;
}

bool fallar(QString* error, const QString& texto)
{
    // Returns false so that callers can report and leave in one statement; a null `error` is
    // allowed.
    if (error)
        *error = texto;
    return false;
}

} // namespace

QString DiarioActualizacion::ruta(const QString& dirApp)
{
    return QDir(dirApp).filePath(nombre());
}

bool DiarioActualizacion::existe(const QString& dirApp)
{
    struct stat info;
    // lstat also finds a symbolic link whose target is gone, so such a name still counts as a
    // journal.
    return ::lstat(QFile::encodeName(ruta(dirApp)).constData(), &info) == 0;
}

bool DiarioActualizacion::borrar(const QString& dirApp)
{
    return ::unlink(QFile::encodeName(ruta(dirApp)).constData()) == 0;
}

bool DiarioActualizacion::guardar(const QString& dirApp, QString* error) const
{
    QJsonArray listaArchivos;
    for (const Archivo& archivo : archivos) {
        // JSON numbers are doubles, exact for whole numbers up to 2^53, far above the package size
        // limits.
        listaArchivos.append(QJsonObject{{QStringLiteral("ruta"), archivo.ruta},
                                         {QStringLiteral("habia"), archivo.habia},
                                         {QStringLiteral("tamano"), double(archivo.tamano)}});
    }
    const QJsonObject objeto{
        {QStringLiteral("componente"), componente},
        {QStringLiteral("version"), version},
        {QStringLiteral("anterior"), anterior ? QJsonValue(*anterior) : QJsonValue(QJsonValue::Null)},
        {QStringLiteral("marca"), marca},
        {QStringLiteral("estado"), kEstados[int(estado)]},
        {QStringLiteral("carpetasNuevas"), QJsonArray::fromStringList(carpetasNuevas)},
        {QStringLiteral("archivos"), listaArchivos},
    };
    return orvane::saveFile(ruta(dirApp), QJsonDocument(objeto).toJson(QJsonDocument::Indented), error);
}

bool DiarioActualizacion::leer(const QString& dirApp, DiarioActualizacion* diario, QString* error)
{
    QFile archivo(ruta(dirApp));
    if (!archivo.open(QIODevice::ReadOnly))
        return fallar(error, Tr::tr("no se puede leer %1: %2").arg(archivo.fileName(), archivo.errorString()));
    // Text that is not JSON, or whose top level is not an object, gives an empty object and fails
    // at the first field check.
    const QJsonObject objeto = QJsonDocument::fromJson(archivo.readAll()).object();
    const QString invalido = Tr::tr("%1 está dañado").arg(archivo.fileName());

    // Filled apart from `diario`, which stays untouched on every failure.
    DiarioActualizacion leido;
    const QJsonValue componente = objeto.value(QStringLiteral("componente"));
    const QJsonValue version = objeto.value(QStringLiteral("version"));
    const QJsonValue anterior = objeto.value(QStringLiteral("anterior"));
    const QJsonValue marca = objeto.value(QStringLiteral("marca"));
    // `anterior` must be present: null means that no version was listed before, while a missing
    // key is undefined and refused.
    if (!componente.isString() || !version.isString() || !(anterior.isString() || anterior.isNull()))
        return fallar(error, invalido);
    leido.componente = componente.toString();
    leido.version = version.toString();
    if (anterior.isString())
        leido.anterior = anterior.toString();
    // The mark becomes part of file names.
    static const QRegularExpression formaMarca(QStringLiteral("^[0-9a-f]{8,32}$"));
    // A mark that is not text becomes an empty string, which the pattern refuses for having fewer
    // than 8 digits.
    leido.marca = marca.toString();
    if (!formaMarca.match(leido.marca).hasMatch())
        return fallar(error, invalido);

    const QString estado = objeto.value(QStringLiteral("estado")).toString();
    int indice = 0;
    // "deshaciendo" stops at 2, which is Estado::Deshaciendo; an unknown or missing state runs on
    // to 3 and is refused.
    while (indice < 3 && kEstados[indice] != estado)
        ++indice;
    if (indice == 3)
        return fallar(error, invalido);
    leido.estado = Estado(indice);

    const QJsonValue carpetas = objeto.value(QStringLiteral("carpetasNuevas"));
    const QJsonValue archivos = objeto.value(QStringLiteral("archivos"));
    if (!carpetas.isArray() || !archivos.isArray())
        return fallar(error, invalido);
    for (const QJsonValue& carpeta : carpetas.toArray()) {
        if (!carpeta.isString() || !rutaAdmisible(carpeta.toString()))
            return fallar(error, invalido);
        leido.carpetasNuevas.append(carpeta.toString());
    }
    // One bad entry refuses the whole journal rather than being skipped, since a partial list
    // would leave files out of the recovery.
    for (const QJsonValue& valor : archivos.toArray()) {
        const QJsonObject entrada = valor.toObject();
        const QJsonValue ruta = entrada.value(QStringLiteral("ruta"));
        const QJsonValue habia = entrada.value(QStringLiteral("habia"));
        // The fallback of -1 lets the test below refuse an unusable size, while 0 stays valid for
        // an empty file.
        const qint64 tamano = jsonread::toInt64(entrada.value(QStringLiteral("tamano")), -1);
        if (!ruta.isString() || !rutaAdmisible(ruta.toString()) || !habia.isBool() || tamano < 0)
            return fallar(error, invalido);
        leido.archivos.append(Archivo{ruta.toString(), habia.toBool(), tamano});
    }
    *diario = leido;
    return true;
}

} // namespace tolvara
