#pragma once

#include "diarioactualizacion.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace tolvara {

// Called after each change a replacement makes on disk (a file or folder made, renamed or
// deleted, the journal or "versiones.json" written): where tests stop the process.
using TrasPaso = std::function<void()>;

// Puts the files of a folder in place over a component's install folder so that either every
// file is replaced and "versiones.json" names the new version, or nothing changes, also when
// the process dies half-way. No existing file is ever written into (it may belong to a
// running program): each new file is copied beside its target, then the old file is renamed
// to "<name>.viejo" and the new one renamed into place. Before the first change a journal
// (DiarioActualizacion) beside the install says what is under way; `recuperar` finishes or
// undoes what a journal left behind names. Nothing is written through a symbolic link.
class Reemplazo
{
public:
    static QString sufijoViejo() { return QStringLiteral(".viejo"); }

    // `carpeta`: the component's install folder relative to `dirApp`, "." for `dirApp`.
    Reemplazo(const QString& origen, const QString& dirApp, const QString& carpeta,
              const QString& componente, const QString& version);
    // Undoes everything unless confirmed.
    ~Reemplazo();

    Reemplazo(const Reemplazo&) = delete;
    Reemplazo& operator=(const Reemplazo&) = delete;

    void fijarTrasPaso(const TrasPaso& paso) { m_paso = paso; }

    // Copies every regular, non-hidden file of `origen` (links skipped) beside its target,
    // creating folders as needed. Refuses a target, or a folder on its way inside `dirApp`,
    // that is a link. Moves no installed file.
    bool preparar(QString* detalle = nullptr);
    // Moves the old files aside and the new ones into place; on failure undoes itself.
    bool intercambiar(QString* detalle = nullptr);
    // Records the new version in "versiones.json", ends the journal and deletes the old
    // files where possible (what cannot go now goes at the next start). False, with nothing
    // recorded, when "versiones.json" cannot be written.
    bool confirmar(QString* detalle = nullptr);
    // Puts the old files back. False when that could not be done whole: the journal stays
    // and the next start ends the work.
    bool deshacer(QString* detalle = nullptr);

    // Finishes or undoes the replacement that a journal in `dirApp` names. True when no
    // journal is left; false when there is one it could not act on (it stays).
    static bool recuperar(const QString& dirApp, QString* detalle = nullptr,
                          const TrasPaso& paso = {});

private:
    bool listar(const QString& carpeta, const QString& prefijo, QString* detalle);
    bool planear(QString* detalle);
    bool copiarTodo(QString* detalle);
    bool copiarJunto(const QString& nuevo, DiarioActualizacion::Archivo& archivo, QString* detalle);
    void deshacerTrasFallo();

    QString m_origen;
    QString m_dirApp;
    QString m_carpeta;
    DiarioActualizacion m_diario;
    TrasPaso m_paso;
    bool m_enCurso = false; // a journal is written and not yet ended
};

} // namespace tolvara
