/*
 * Collects the members of a group, one sign-in at a time, and hands them over with a single
 * signal. intentarLogin checks the fields and sends one request; the service object answers
 * through alLoginExitoso or alLoginFallido, which enable the button again. The disabled button is
 * the mark of a request in flight, and the remembered user name ties the answer to what was typed.
 * refrescarIntegrantes derives the state of the other controls from the member list, so it has to
 * run after each change to that list.
 */
#include "vistalogin.h"

#include "suite/authferusa.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace tolvara {

VistaLogin::VistaLogin(murcano::AuthFerusa* auth, QWidget* parent)
    : QWidget(parent)
    , auth(auth)
    , usuario(new QLineEdit(this))
    , clave(new QLineEdit(this))
    , indicarDuracion(new QCheckBox(tr("Indicar duración estimada de la sesión"), this))
    , duracion(new QSpinBox(this))
    , mensaje(new QLabel(this))
    , listaIntegrantes(new QListWidget(this))
    , botonEntrar(new QPushButton(tr("Entrar"), this))
    , botonEmpezar(new QPushButton(tr("Empezar a trabajar"), this))
{
    usuario->setObjectName(QStringLiteral("usuario"));
    clave->setObjectName(QStringLiteral("clave"));
    clave->setEchoMode(QLineEdit::Password);
    indicarDuracion->setObjectName(QStringLiteral("indicarDuracion"));
    duracion->setObjectName(QStringLiteral("duracion"));
    // The minimum of 15 keeps 0 free, which empezar sends for "no duration given".
    duracion->setRange(15, 480);
    duracion->setValue(120);
    duracion->setSuffix(tr(" min"));
    duracion->setEnabled(false);
    mensaje->setObjectName(QStringLiteral("mensaje"));
    mensaje->setWordWrap(true);
    mensaje->setStyleSheet(QStringLiteral("color: #B03030;"));
    listaIntegrantes->setObjectName(QStringLiteral("listaIntegrantes"));
    listaIntegrantes->setMaximumHeight(120);
    botonEntrar->setObjectName(QStringLiteral("botonEntrar"));
    botonEntrar->setDefault(true);
    botonEmpezar->setObjectName(QStringLiteral("botonEmpezar"));
    botonEmpezar->setEnabled(false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(48, 32, 48, 32);
    auto* titulo = new QLabel(tr("Iniciar sesión — Ferusa"), this);
    titulo->setStyleSheet(QStringLiteral("font-size: 20px; font-weight: bold;"));
    layout->addWidget(titulo);
    auto* formulario = new QFormLayout;
    formulario->addRow(tr("Usuario:"), usuario);
    formulario->addRow(tr("Contraseña:"), clave);
    formulario->addRow(indicarDuracion);
    formulario->addRow(tr("Duración:"), duracion);
    layout->addLayout(formulario);
    layout->addWidget(botonEntrar);
    layout->addWidget(mensaje);
    layout->addWidget(new QLabel(tr("Integrantes de la sesión:"), this));
    layout->addWidget(listaIntegrantes);
    layout->addWidget(botonEmpezar);
    layout->addStretch();

    connect(botonEntrar, &QPushButton::clicked, this, &VistaLogin::intentarLogin);
    connect(clave, &QLineEdit::returnPressed, this, &VistaLogin::intentarLogin);
    connect(auth, &murcano::AuthFerusa::loginExitoso, this, &VistaLogin::alLoginExitoso);
    connect(auth, &murcano::AuthFerusa::loginFallido, this, &VistaLogin::alLoginFallido);
    connect(botonEmpezar, &QPushButton::clicked, this, &VistaLogin::empezar);
    connect(indicarDuracion, &QCheckBox::toggled, duracion, &QSpinBox::setEnabled);
}

void VistaLogin::reiniciar()
{
    // The members must be cleared before refrescarIntegrantes runs below, since that call disables
    // the start button and unlocks the duration box for an empty list.
    integrantes.clear();
    token.clear();
    m_usuariosIngresados.clear();
    usuario->clear();
    clave->clear();
    mensaje->clear();
    indicarDuracion->setChecked(false);
    refrescarIntegrantes();
}

bool VistaLogin::yaEsta(const QString& quien) const
{
    // Compares both typed names and service ids, exactly as written. If "ana" signed in and the
    // service answered with id "17", a second "ana" is found here and "17" in the loop below.
    if (m_usuariosIngresados.contains(quien))
        return true;
    for (const murcano::Integrante& integrante : integrantes) {
        if (integrante.id == quien)
            return true;
    }
    return false;
}

void VistaLogin::intentarLogin()
{
    // Return in the password field arrives here even while the button is disabled. Without this
    // check a second request could start and overwrite the user name that belongs to the first.
    if (!botonEntrar->isEnabled())
        return;
    const QString u = usuario->text().trimmed();
    const QString p = clave->text();
    if (u.isEmpty() || p.isEmpty()) {
        mensaje->setText(tr("Completá usuario y contraseña."));
        return;
    }
    if (yaEsta(u)) {
        mensaje->setText(tr("Esa persona ya está en la sesión."));
        return;
    }
    botonEntrar->setEnabled(false);
    mensaje->setText(tr("Verificando..."));
    // Stored before the request goes out, so the name is in place however soon the answer comes.
    m_usuarioEnviado = u;
    auth->login(u, p);
}

void VistaLogin::alLoginExitoso(const QString& token, const QString& id, const QString& nombre)
{
    botonEntrar->setEnabled(true);
    mensaje->clear();
    // An empty id or name in the answer falls back to the typed user name, so a member has an id
    // to be compared and recorded by.
    const murcano::Integrante nuevo{id.isEmpty() ? m_usuarioEnviado : id,
                                    nombre.isEmpty() ? m_usuarioEnviado : nombre, QString()};
    // Two different user names can lead to the same person at the service.
    if (yaEsta(nuevo.id)) {
        mensaje->setText(tr("Esa persona ya está en la sesión."));
        return;
    }
    // The group works with the token of its first member; those of later members are not kept.
    if (this->token.isEmpty())
        this->token = token;
    integrantes.append(nuevo);
    // Recorded next to the member's id so that yaEsta can refuse the same typed name before
    // another request is sent.
    m_usuariosIngresados.append(m_usuarioEnviado);
    usuario->clear();
    clave->clear();
    usuario->setFocus();
    refrescarIntegrantes();
}

void VistaLogin::alLoginFallido(const QString& motivo)
{
    // The fields and the members already signed in stay as they are, so the user can correct the
    // entry and try again.
    botonEntrar->setEnabled(true);
    mensaje->setText(motivo);
}

void VistaLogin::refrescarIntegrantes()
{
    listaIntegrantes->clear();
    for (const murcano::Integrante& integrante : std::as_const(integrantes))
        listaIntegrantes->addItem(integrante.nombre);
    const bool sinIntegrantes = integrantes.isEmpty();
    botonEmpezar->setEnabled(!sinIntegrantes);
    botonEntrar->setText(sinIntegrantes ? tr("Entrar") : tr("Agregar otro integrante"));
    // The duration can only be chosen before the first member signs in; from then on both controls
    // are locked. The minutes also need the box checked, the same condition its toggled signal
    // applies.
    indicarDuracion->setEnabled(sinIntegrantes);
    duracion->setEnabled(sinIntegrantes && indicarDuracion->isChecked());
}

void VistaLogin::empezar()
{
    // Sends 0 when the box is unchecked, even though the disabled field still holds a number such
    // as 120.
    emit sesionLista(token, integrantes, indicarDuracion->isChecked() ? duracion->value() : 0);
}

} // namespace tolvara
