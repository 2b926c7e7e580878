/*
 * Keeps the local profiles in one JSON array of objects, read and written through ArchivoLista.
 * Creating a profile loads the array for rewriting, appends one entry and saves the whole list
 * again. Nothing is cached between calls, so the file is the only state.
 */
#include "perfiles.h"

#include "archivolista.h"
#include "sesion.h"

#include "common/jsonread.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QUuid>

namespace murcano {

namespace {

QList<Perfil> perfilesDe(const QJsonArray& lista)
{
    QList<Perfil> perfiles;
    for (const QJsonValue& valor : lista) {
        // An entry that is not an object becomes an empty one and still yields a Perfil, so the
        // length is kept.
        const QJsonObject objeto = valor.toObject();
        perfiles.append({jsonread::toString(objeto.value(QLatin1String("id"))),
                         jsonread::toString(objeto.value(QLatin1String("nombre"))),
                         jsonread::toString(objeto.value(QLatin1String("color")))});
    }
    return perfiles;
}

} // namespace

QString PerfilesLocales::rutaArchivo()
{
    return Sesion::dirDatos() + QStringLiteral("/perfiles.json");
}

QList<Perfil> PerfilesLocales::listar()
{
    return perfilesDe(ArchivoLista::leer(rutaArchivo()));
}

const QStringList& PerfilesLocales::colores()
{
    static const QStringList kColores = {
        QStringLiteral("#1A6BAF"), QStringLiteral("#6B3FA0"), QStringLiteral("#D4570A"),
        QStringLiteral("#2E8B57"), QStringLiteral("#C2185B"), QStringLiteral("#00838F"),
        QStringLiteral("#F9A825"), QStringLiteral("#5D4037"),
    };
    return kColores;
}

Perfil PerfilesLocales::crear(const QString& nombre, QString* error)
{
    auto fallar = [error](const QString& motivo) {
        if (error) {
            *error = QCoreApplication::translate("murcano::PerfilesLocales",
                                                 "No se pudo guardar el perfil: %1")
                         .arg(motivo);
        }
        return Perfil();
    };
    QJsonArray guardados;
    QString motivo;
    // Not leer, which gives an empty list for an unreadable file too: here that failure stops the
    // save.
    if (!ArchivoLista::leerParaReescribir(rutaArchivo(), &guardados, &motivo))
        return fallar(motivo);
    QList<Perfil> perfiles = perfilesDe(guardados);
    const QStringList& paleta = colores();
    // The colour follows the count before the append: with 8 colours, the third profile gets index
    // 2 and the ninth wraps to index 0.
    const Perfil nuevo{QUuid::createUuid().toString(QUuid::WithoutBraces), nombre.trimmed(),
                       paleta.at(perfiles.size() % paleta.size())};
    perfiles.append(nuevo);

    QJsonArray lista;
    for (const Perfil& perfil : std::as_const(perfiles)) {
        // Entries are rebuilt from the struct, so a new field must be added both here and in
        // perfilesDe to survive a rewrite.
        lista.append(QJsonObject{{QLatin1String("id"), perfil.id},
                                 {QLatin1String("nombre"), perfil.nombre},
                                 {QLatin1String("color"), perfil.color}});
    }
    if (!ArchivoLista::guardar(rutaArchivo(), lista, &motivo))
        return fallar(motivo);
    return nuevo;
}

} // namespace murcano
