/*
 * Keeps a list of recently used projects for each key, one JSON file apiece. A read turns the
 * array into entries in file order; a write reads the old list, drops the same path, puts the new
 * entry in front, cuts the tail and saves the whole list again. The session entry point loads the
 * saved session, repeats that write for its members and then stamps activity.
 */
#include "recientes.h"

#include "archivolista.h"
#include "reloj.h"
#include "sesion.h"

#include "common/jsonread.h"
#include "platform/platform.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>

#include <memory>

namespace murcano {

namespace {

QList<ArchivoReciente> entradasDe(const QJsonArray& lista)
{
    QList<ArchivoReciente> entradas;
    // An element that is not an object still yields an entry, and a date that does not parse
    // becomes an invalid QDateTime.
    for (const QJsonValue& valor : lista) {
        const QJsonObject objeto = valor.toObject();
        ArchivoReciente entrada;
        entrada.ruta = jsonread::toString(objeto.value(QLatin1String("ruta")));
        entrada.app = jsonread::toString(objeto.value(QLatin1String("app")));
        entrada.ultimoUso = QDateTime::fromString(
            jsonread::toString(objeto.value(QLatin1String("ultimo_uso"))), Qt::ISODate);
        entrada.temporal = jsonread::toBool(objeto.value(QLatin1String("temporal")), false);
        entradas.append(entrada);
    }
    return entradas;
}

} // namespace

QString Recientes::rutaArchivo(const QString& clave)
{
    const QString carpeta = Sesion::dirDatos() + QStringLiteral("/recientes");
    QDir().mkpath(carpeta);
    // Only these characters reach the file name, so a key can never leave the folder.
    static const QRegularExpression kNoPermitidos(QStringLiteral("[^A-Za-z0-9_.-]"));
    // The key "ana/1" gives the file "ana_1.json".
    QString nombre = clave;
    nombre.replace(kNoPermitidos, QStringLiteral("_"));
    return carpeta + QLatin1Char('/') + nombre + QStringLiteral(".json");
}

QList<ArchivoReciente> Recientes::listar(const QString& clave)
{
    return entradasDe(ArchivoLista::leer(rutaArchivo(clave)));
}

bool Recientes::registrar(const QString& clave, const ArchivoReciente& entrada, QString* error)
{
    const QString ruta = rutaArchivo(clave);
    QJsonArray guardadas;
    // Stop here on failure: saving a list built from nothing would overwrite entries that could
    // not be read.
    if (!ArchivoLista::leerParaReescribir(ruta, &guardadas, error))
        return false;
    QList<ArchivoReciente> entradas = entradasDe(guardadas);
    // Paths are compared as the platform treats them, so where case is ignored "/A/Tema" replaces
    // "/a/tema".
    const Qt::CaseSensitivity mayusculas = orvane::platform::pathCaseSensitivity();
    entradas.removeIf([&](const ArchivoReciente& vieja) {
        return vieja.ruta.compare(entrada.ruta, mayusculas) == 0;
    });
    entradas.prepend(entrada);
    // A full list grows to 31 and loses its oldest entry; a longer one loses as many as needed.
    while (entradas.size() > kMaximo)
        entradas.removeLast();

    QJsonArray lista;
    for (const ArchivoReciente& e : std::as_const(entradas)) {
        lista.append(QJsonObject{
            {QLatin1String("ruta"), e.ruta},
            {QLatin1String("app"), e.app},
            {QLatin1String("ultimo_uso"),
             e.ultimoUso.isValid() ? e.ultimoUso.toString(Qt::ISODate) : QString()},
            {QLatin1String("temporal"), e.temporal},
        });
    }
    return ArchivoLista::guardar(ruta, lista, error);
}

void Recientes::registrarEnSesionActiva(const QString& ruta, const QString& app, bool temporal)
{
    // Loaded without a QObject parent, so the unique_ptr is the sole owner.
    const std::unique_ptr<Sesion> sesion(Sesion::cargar(nullptr));
    if (!sesion)
        return;
    ArchivoReciente entrada;
    entrada.ruta = ruta;
    entrada.app = app;
    entrada.ultimoUso = reloj::ahora();
    entrada.temporal = temporal;
    // A failed write for one member does not stop the others.
    for (const Integrante& integrante : std::as_const(sesion->integrantes))
        registrar(integrante.id, entrada);
    // The object was just loaded and has no save time yet, so this call tries to write the session
    // file at once.
    sesion->registrarActividad();
}

} // namespace murcano
