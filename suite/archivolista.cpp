/*
 * Reads and rewrites files that hold one JSON array. A rewrite takes two calls: leerParaReescribir
 * checks the path, loads the current array and renames a file that doesn't parse as one, then the
 * caller changes the array and hands it to guardar. leer is the tolerant route and changes nothing
 * on disk. nombreLibre builds the set-aside names and numeroDeApartado parses them back, so both
 * must keep the same format.
 */
#include "archivolista.h"

#include "sesion.h"

#include "common/failurereason.h"
#include "common/links.h"
#include "common/savefile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonParseError>

#include <algorithm>

namespace murcano {

namespace {

const QString kApartado = QStringLiteral(".dañado");

QString tr(const char* texto)
{
    return QCoreApplication::translate("murcano::ArchivoLista", texto);
}

// exists follows links, so a link whose target is gone reports false; isLink still counts its name
// as taken.
bool ocupado(const QString& ruta)
{
    return QFileInfo::exists(ruta) || orvane::isLink(ruta);
}

QString nombreLibre(const QString& ruta)
{
    QString libre = ruta + kApartado;
    for (int n = 2; ocupado(libre); ++n)
        libre = ruta + kApartado + QLatin1Char('-') + QString::number(n);
    return libre;
}

// 1 for "<name>.dañado", n for "<name>.dañado-n", 0 for any other name.
int numeroDeApartado(const QString& nombre, const QString& original)
{
    const QString base = original + kApartado;
    if (nombre == base)
        return 1;
    if (!nombre.startsWith(base + QLatin1Char('-')))
        return 0;
    bool ok = false;
    // For "a.json", the name "a.json.dañado-3" gives 3, while "a.json.dañado-1" and
    // "a.json.dañado-x" give 0.
    const int n = nombre.mid(base.size() + 1).toInt(&ok);
    return ok && n >= 2 ? n : 0;
}

} // namespace

QJsonArray ArchivoLista::leer(const QString& ruta)
{
    QFile archivo(ruta);
    if (!archivo.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(archivo.readAll()).array();
}

bool ArchivoLista::leerParaReescribir(const QString& ruta, QJsonArray* lista, QString* error)
{
    *lista = {};
    // The file and its folders are checked before anything is read or moved.
    if (!orvane::checkSaveTarget(ruta, Sesion::dirDatos(), error))
        return false;
    // A missing file counts as an empty list, so the first save can go ahead.
    if (!QFileInfo::exists(ruta))
        return true;
    QFile archivo(ruta);
    if (!archivo.open(QIODevice::ReadOnly)) {
        if (error)
            *error = tr("No pude leer %1: %2").arg(ruta, orvane::FailureReason::of(
                orvane::FailureReason::Access::Read, archivo.errorString()));
        return false;
    }
    QJsonParseError problema;
    const QJsonDocument documento = QJsonDocument::fromJson(archivo.readAll(), &problema);
    archivo.close();
    if (problema.error == QJsonParseError::NoError && documento.isArray()) {
        *lista = documento.array();
        return true;
    }
    // The rename keeps the damaged bytes and frees the path for the next save; the list stays
    // empty, as set at the top.
    if (!archivo.rename(nombreLibre(ruta))) {
        if (error)
            *error = tr("No pude apartar %1, que está dañado: %2").arg(ruta, orvane::FailureReason::of(
                orvane::FailureReason::Access::Write, archivo.errorString()));
        return false;
    }
    return true;
}

bool ArchivoLista::guardar(const QString& ruta, const QJsonArray& lista, QString* error)
{
    return orvane::saveFile(ruta, QJsonDocument(lista).toJson(QJsonDocument::Indented), error,
                            Sesion::dirDatos());
}

QStringList ArchivoLista::apartados(const QString& ruta)
{
    const QFileInfo original(ruta);
    const QDir carpeta = original.dir();
    const QStringList nombres = carpeta.entryList(
        {original.fileName() + kApartado + QLatin1Char('*')}, QDir::Files | QDir::Hidden);
    QList<std::pair<int, QString>> numerados;
    for (const QString& nombre : nombres) {
        // The wildcard also matches names such as "a.json.dañado.bak"; the number weeds them out.
        const int n = numeroDeApartado(nombre, original.fileName());
        if (n > 0 && !orvane::isLink(carpeta.filePath(nombre)))
            numerados.append({n, carpeta.filePath(nombre)});
    }
    // Pairs compare by number first, so "-10" comes after "-2", which sorting by text would
    // reverse.
    std::sort(numerados.begin(), numerados.end());
    QStringList rutas;
    for (const auto& [n, apartado] : std::as_const(numerados))
        rutas.append(apartado);
    return rutas;
}

} // namespace murcano
