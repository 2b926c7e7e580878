#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace tolvara {

// Puts the files of a folder in place over an install folder so that either every file is
// replaced or none is. No existing file is ever written into (it may belong to a running
// program): each new file is copied beside its target first, then the old file is renamed
// to "<name>.viejo" and the new one renamed into place. Until `confirmar`, `deshacer` (or
// the destructor) puts everything back.
class Reemplazo
{
public:
    static QString sufijoViejo() { return QStringLiteral(".viejo"); }

    Reemplazo(const QString& origen, const QString& destino);
    ~Reemplazo();

    Reemplazo(const Reemplazo&) = delete;
    Reemplazo& operator=(const Reemplazo&) = delete;

    // Copies every regular, non-hidden file of `origen` (links skipped) beside its target
    // in `destino`, creating folders as needed. Touches no existing file.
    bool preparar(QString* detalle = nullptr);
    // Moves the old files aside and the new ones into place; on failure undoes itself.
    bool intercambiar(QString* detalle = nullptr);
    // Deletes the old files where possible; what cannot go now goes at the next start.
    void confirmar();
    void deshacer();

    // Relative paths of the files of `origen`, in the order they are put in place.
    QStringList archivos() const;

private:
    struct Archivo
    {
        QString relativa;
        QString destino;
        QString nuevo;     // the copy beside the target, until it is renamed into place
        bool apartado = false;
        bool colocado = false;
    };

    bool listar(const QString& carpeta, const QString& prefijo, QString* detalle);
    bool crearCarpetasDe(const QString& relativa, QString* detalle);
    bool copiarJunto(Archivo& archivo, QString* detalle);

    QString m_origen;
    QString m_destino;
    std::vector<Archivo> m_archivos;
    QStringList m_carpetasCreadas;
    bool m_confirmado = false;
};

} // namespace tolvara
