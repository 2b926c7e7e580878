#pragma once

#include "suite/sesion.h"

#include <QList>
#include <QString>
#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;

namespace murcano {
class AuthFerusa;
}

namespace tolvara {

// The sign-in screen: pupils sign in one after the other against the school service and
// then start working as one group. Hands the group to the main window; starts nothing.
class VistaLogin : public QWidget
{
    Q_OBJECT

public:
    // `auth` is not owned.
    explicit VistaLogin(murcano::AuthFerusa* auth, QWidget* parent = nullptr);

    // Empties the screen for a new group; the planned minutes keep their value.
    void reiniciar();

signals:
    void sesionLista(const QString& token, const QList<murcano::Integrante>& integrantes,
                     int duracionEstimadaMin);

public slots:
    void intentarLogin();
    void alLoginExitoso(const QString& token, const QString& id, const QString& nombre);
    void alLoginFallido(const QString& motivo);

private:
    void refrescarIntegrantes();
    void empezar();
    bool yaEsta(const QString& quien) const;

    murcano::AuthFerusa* auth;
    QLineEdit* usuario;
    QLineEdit* clave;
    QCheckBox* indicarDuracion;
    QSpinBox* duracion;
    QLabel* mensaje;
    QListWidget* listaIntegrantes;
    QPushButton* botonEntrar;
    QPushButton* botonEmpezar;
    QList<murcano::Integrante> integrantes;
    QString token;

    // The trimmed user name of the request in flight, and those of the members signed in:
    // the field stays editable while a request runs, and the service's ids need not be
    // the typed names.
    QString m_usuarioEnviado;
    QStringList m_usuariosIngresados;
};

} // namespace tolvara
