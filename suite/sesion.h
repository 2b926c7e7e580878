#pragma once

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

namespace murcano {

enum class ModoSesion { Ferusa = 0, Standalone = 1 };

// One member of a work session. `id` is also the key of the member's recent files.
struct Integrante
{
    QString id;
    QString nombre;
    QString color; // "#RRGGBB" for a local profile, empty for a school-service member
};

// The work session saved as "sesion.json" in the suite data folder. Every program reads
// the file again when it needs the session, so activity saved by one counts in all.
// Objects are snapshots: they never re-read the file.
class Sesion : public QObject
{
    Q_OBJECT

public:
    // The suite data folder ("/" separators), created if missing; probed once per process.
    static QString dirDatos();
    static QString rutaArchivo();

    // A new session started now and saved; null when the file could not be written.
    static Sesion* iniciar(ModoSesion modo, const QString& token, const QString& grupo,
                           const QList<Integrante>& integrantes, int duracionEstimadaMin,
                           QObject* parent);
    // The saved session when it is still valid. A file that is not a JSON object stays;
    // an expired one, or one without a valid start, is deleted.
    static Sesion* cargar(QObject* parent);
    static void cerrar();

    static bool evaluarReglas(const QDateTime& inicio, const QDateTime& ultimaActividad,
                              int duracionEstimadaMin, const QDateTime& ahora);
    static bool equipoDeFerusa();

    // Applies the rules to the file, not to this object.
    bool esValida() const;
    bool guardar(QString* error = nullptr) const;
    // Stamps activity; saves at most once every 30 seconds.
    void registrarActividad();

    ModoSesion modo = ModoSesion::Standalone;
    QString token; // memory only, never written
    QString grupo;
    QList<Integrante> integrantes;
    QDateTime inicio;
    QDateTime ultimaActividad;
    int duracionEstimadaMin = 0;

private:
    explicit Sesion(QObject* parent);

    mutable QDateTime m_ultimoGuardado;
};

} // namespace murcano
