#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace murcano {

// A local profile; `id` is a lower-case UUID without braces.
struct Perfil
{
    QString id;
    QString nombre;
    QString color;

    bool isEmpty() const { return id.isEmpty(); }
};

// The profiles of "perfiles.json" in the suite data folder.
class PerfilesLocales
{
public:
    static QString rutaArchivo();
    static QList<Perfil> listar();
    // Appends a profile with the trimmed name. An empty profile (and `error`) when the
    // file could not be written, so the caller can tell the user.
    static Perfil crear(const QString& nombre, QString* error = nullptr);
    static const QStringList& colores();
};

} // namespace murcano
