#pragma once

#include "actualizacion.h"
#include "reemplazo.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QUrl>

#include <memory>

class QNetworkAccessManager;
class QNetworkReply;
class QTemporaryDir;

namespace tolvara {

class DescargaPaquete;

// Keeps the launcher and the suite's apps up to date from the update server: compares
// "versiones.json" in the launcher's folder with the server's manifest and, when asked,
// downloads, checks, unpacks and installs one ZIP package per component. Shows nothing;
// GUI thread only.
class Actualizador : public QObject
{
    Q_OBJECT

public:
    static constexpr int tiempoEsperaMs = 30000; // without any data transferred

    Actualizador(const QString& dirApp, const QUrl& manifiesto, const QUrl& descargas,
                 QObject* parent = nullptr);
    ~Actualizador() override;

    // Ends, now or later, in exactly one of actualizacionesDisponibles or sinActualizaciones.
    void verificar();
    // Applies `pendientes` one after the other; ends in terminado.
    void aplicar(const QList<tolvara::Actualizacion>& pendientes);

    // What the launcher does at start before anything else: finishes or undoes a
    // replacement that a crash cut short (Reemplazo::recuperar), then limpiarRestos.
    static void recuperarInstalacion(const QString& dirApp, const TrasPaso& paso = {});
    // Deletes the "*.viejo" files that earlier updates set aside; one whose file is missing
    // is the only copy left and is put back instead. Touches nothing while the journal of
    // an unfinished replacement is there.
    static void limpiarRestos(const QString& dirApp);

    // Called after each change a replacement makes on disk; tests stop the process there.
    void fijarTrasPaso(const TrasPaso& paso) { m_paso = paso; }

signals:
    void actualizacionesDisponibles(const QList<tolvara::Actualizacion>& pendientes);
    void sinActualizaciones();
    void componenteActualizado(const QString& componente, const QString& version);
    void error(const QString& mensaje);
    void terminado();

private:
    void alRecibirManifiesto(QNetworkReply* respuesta);
    void aplicarSiguiente();
    void continuar();
    void alDescargar();
    void fallarComponente(const QString& mensaje);
    // Puts the files in place and records the new version, or leaves both as they were.
    bool reemplazarComponente(const QString& componente, const QString& origen);
    QMap<QString, QString> versionesLocales() const;

    QString dirApp;
    QUrl manifiesto;
    QUrl descargas;
    QNetworkAccessManager* red;
    QList<Actualizacion> cola;

    bool m_enMarcha = false;
    Actualizacion m_enCurso;
    std::unique_ptr<QTemporaryDir> m_temporal;
    DescargaPaquete* m_descarga = nullptr;
    TrasPaso m_paso;
};

} // namespace tolvara
