#pragma once

#include "actualizacion.h"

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
class Reemplazo;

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

    // Deletes the "*.viejo" files that earlier updates set aside.
    static void limpiarRestos(const QString& dirApp);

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
    bool reemplazarComponente(const QString& componente, const QString& origen);
    QMap<QString, QString> versionesLocales() const;
    bool guardarVersionLocal(const QString& componente, const QString& version);

    QString dirApp;
    QUrl manifiesto;
    QUrl descargas;
    QNetworkAccessManager* red;
    QList<Actualizacion> cola;

    bool m_enMarcha = false;
    Actualizacion m_enCurso;
    std::unique_ptr<QTemporaryDir> m_temporal;
    DescargaPaquete* m_descarga = nullptr;
    std::unique_ptr<Reemplazo> m_reemplazo;
};

} // namespace tolvara
