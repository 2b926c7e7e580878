#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace tolvara {

// The journal of one component's replacement under way, kept beside the install so that
// the next start can finish or undo a replacement that a crash or a kill cut short. Every
// path in it is relative to the launcher's folder and "/"-separated.
struct DiarioActualizacion
{
    // Preparando: new copies are being made beside their targets, no installed file has
    // moved. Intercambiando: every copy is complete; old files move aside and new ones into
    // place. Deshaciendo: everything goes back, whatever the files look like.
    enum class Estado { Preparando, Intercambiando, Deshaciendo };

    struct Archivo
    {
        QString ruta;
        bool habia = false; // an installed file was at `ruta` before
        qint64 tamano = 0;  // of the complete new copy
    };

    // "actualizacion-en-curso.json", in the launcher's folder.
    static QString nombre() { return QStringLiteral("actualizacion-en-curso.json"); }
    static QString ruta(const QString& dirApp);
    static bool existe(const QString& dirApp);
    // False with `error` set when the file is missing, unreadable or not a journal.
    static bool leer(const QString& dirApp, DiarioActualizacion* diario, QString* error = nullptr);
    static bool borrar(const QString& dirApp);
    bool guardar(const QString& dirApp, QString* error = nullptr) const;

    QString componente;
    QString version;                 // being installed
    std::optional<QString> anterior; // in "versiones.json" before; none when not listed
    QString marca;                   // part of the names of this replacement's new copies
    Estado estado = Estado::Preparando;
    QStringList carpetasNuevas;      // folders this replacement made, in that order
    QList<Archivo> archivos;
};

} // namespace tolvara
