#pragma once

#include "suite/recientes.h"

#include <QHash>
#include <QIcon>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

class QLabel;
class QListWidget;
class QListWidgetItem;
class QTabWidget;

namespace murcano {
struct AppInfo;
class Sesion;
}

namespace tolvara {

// The screen of an active work session: who is working, one card per app of the
// launcher's family, the session's recent files and each installed app's saved projects.
class VistaApps : public QWidget
{
    Q_OBJECT

public:
    explicit VistaApps(const QString& dirApp, QWidget* parent = nullptr);

    // Rebuilds the header and every tab from the files; `sesion` is not owned.
    void mostrarSesion(murcano::Sesion* sesion);
    // Starts an app, on one project when `ruta` is not empty; true when it started.
    bool abrirApp(const QString& appId, const QString& ruta);
    void abrirReciente(murcano::ArchivoReciente entrada);

    // The program of an app in this launcher's folder.
    QString programaDe(const murcano::AppInfo& app) const;

signals:
    void cerrarSesionPedido();

private:
    QListWidget* crearListaRecientes(const QStringList& claves);
    QListWidget* crearListaProyectos(const murcano::AppInfo& app);
    void agregarVacio(QListWidget* lista, const QString& texto);
    void activarFila(QListWidgetItem* fila);
    QIcon iconoDe(const QString& appId);

    QString dirApp;
    QPointer<murcano::Sesion> sesion;
    QLabel* encabezado;
    QTabWidget* pestanas;

    QHash<QString, QIcon> m_iconos;
};

} // namespace tolvara
