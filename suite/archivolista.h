#pragma once

#include <QJsonArray>
#include <QString>
#include <QStringList>

namespace murcano {

// The suite's list files ("perfiles.json", the recents of each member): one JSON array in
// the data folder. A file that exists but is not a JSON array is set aside before it is
// written over, so one damaged byte never costs the whole list: "<name>.dañado", or
// "<name>.dañado-2", "-3"... when that name is taken. Whichever program rewrites first
// sets it aside; the launcher tells the user.
class ArchivoLista
{
public:
    // The array of the file; empty when it is missing, unreadable or not an array.
    static QJsonArray leer(const QString& ruta);
    // The array to write the file again with: empty after setting a damaged file aside.
    // False (and `error`) when the file cannot be rewritten without losing it: a link on
    // the way, a file that cannot be read, or a damaged file that could not be set aside.
    static bool leerParaReescribir(const QString& ruta, QJsonArray* lista, QString* error);
    // The checked save, with the data folder as the store's root.
    static bool guardar(const QString& ruta, const QJsonArray& lista, QString* error);
    // The files set aside from `ruta` (plain files only, not links), oldest name first.
    static QStringList apartados(const QString& ruta);
};

} // namespace murcano
