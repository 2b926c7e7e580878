#pragma once

#include <QCoreApplication>
#include <QDateTime>
#include <QString>

#include <optional>

class QJsonObject;

namespace murcano {

enum class EstadoArchivo
{
    Falta,   // there is no such file
    Legible, // a JSON object
    Danado,  // there, but not readable as a JSON object
};

// What a quick look at a project's JSON file found.
struct VistazoProyecto
{
    EstadoArchivo estado = EstadoArchivo::Falta;
    std::optional<QString> nombre; // the text under the key, as written; none for another type
    QDateTime modificado;          // of the file
};

// The project files of the editors ("project.json" and the like): one JSON object each.
class ArchivoProyecto
{
    Q_DECLARE_TR_FUNCTIONS(ArchivoProyecto)

public:
    // Reads only up to the top-level text under `clave`, then the file's last bytes, so a
    // big song costs about as much as a small one. Never calls damaged what `leer` reads;
    // damage past the name, other than a cut-off end, shows only when the file is opened.
    static VistazoProyecto vistazo(const QString& ruta, const QString& clave);
    // The whole file. Damaged: `motivo` says why, in Spanish, ready to follow a colon.
    static EstadoArchivo leer(const QString& ruta, QJsonObject* objeto, QString* motivo);
};

} // namespace murcano
