#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

namespace murcano {

struct ArchivoReciente
{
    QString ruta; // the project's folder or file
    QString app;  // app id of the catalogue
    QDateTime ultimoUso;
    bool temporal = false;
};

// One recents file per member in the folder "recientes" of the suite data folder,
// newest entry first, at most 30 entries.
class Recientes
{
public:
    static constexpr int kMaximo = 30;

    // Creates the folder "recientes" when it is missing.
    static QString rutaArchivo(const QString& clave);
    static QList<ArchivoReciente> listar(const QString& clave);
    // Puts the entry first, replacing any entry of the same path.
    static bool registrar(const QString& clave, const ArchivoReciente& entrada,
                          QString* error = nullptr);
    // Files the project under every member of the saved work session and marks activity;
    // does nothing without a valid session. Failures are silent: the editors call this
    // after every save and load.
    static void registrarEnSesionActiva(const QString& ruta, const QString& app, bool temporal);
};

} // namespace murcano
