/*
 * Fills a list with the profiles stored on this computer and emits perfilElegido with the one that
 * is activated or newly created. The profiles are kept in a member list in the same order as the
 * rows, so a row number is also an index into it. Creating a profile asks for a name, refills the
 * list and then emits the same signal as picking a row.
 */
#include "vistaperfiles.h"

#include "avisodanados.h"

#include <QColor>
#include <QInputDialog>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace tolvara {

namespace {

// Paints a 20-pixel disc inside a 24-pixel transparent square, the icon size the list is set to;
// the 2-pixel margin leaves room for the smoothed edge.
QIcon punto(const QString& color)
{
    QPixmap pixmap(24, 24);
    pixmap.fill(Qt::transparent);
    QPainter pintor(&pixmap);
    pintor.setRenderHint(QPainter::Antialiasing);
    pintor.setPen(Qt::NoPen);
    pintor.setBrush(QColor(color));
    pintor.drawEllipse(QRectF(2, 2, 20, 20));
    return QIcon(pixmap);
}

} // namespace

VistaPerfiles::VistaPerfiles(QWidget* parent)
    : QWidget(parent)
    , lista(new QListWidget(this))
{
    lista->setObjectName(QStringLiteral("lista"));
    lista->setIconSize(QSize(24, 24));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(48, 32, 48, 32);
    auto* titulo = new QLabel(tr("¿Quién va a trabajar?"), this);
    titulo->setStyleSheet(QStringLiteral("font-size: 20px; font-weight: bold;"));
    layout->addWidget(titulo);
    auto* aviso = new QLabel(tr("Sin conexión a Ferusa — perfiles de esta computadora."), this);
    aviso->setStyleSheet(QStringLiteral("color: #666;"));
    layout->addWidget(aviso);
    layout->addWidget(lista, 1);
    auto* crear = new QPushButton(tr("Crear nuevo perfil"), this);
    crear->setObjectName(QStringLiteral("crearPerfil"));
    layout->addWidget(crear);

    connect(lista, &QListWidget::itemActivated, this,
            [this](QListWidgetItem*) { elegirFila(lista->currentRow()); });
    connect(crear, &QPushButton::clicked, this, &VistaPerfiles::crearPerfil);
}

void VistaPerfiles::refrescar()
{
    perfiles = murcano::PerfilesLocales::listar();
    lista->clear();
    for (const murcano::Perfil& perfil : std::as_const(perfiles))
        lista->addItem(new QListWidgetItem(punto(perfil.color), perfil.nombre));
    AvisoDanados::avisarLuego(this, {murcano::PerfilesLocales::rutaArchivo()});
}

void VistaPerfiles::elegirFila(int fila)
{
    // currentRow() is -1 when no row is current, and this method is public, so both ends of the
    // range are checked.
    if (fila < 0 || fila >= perfiles.size())
        return;
    emit perfilElegido(perfiles.at(fila));
}

void VistaPerfiles::crearPerfil()
{
    bool aceptado = false;
    const QString nombre = QInputDialog::getText(this, tr("Nuevo perfil"), tr("Nombre:"),
                                                 QLineEdit::Normal, QString(), &aceptado);
    // Cancelling and a name of blanks alone both end here with nothing created. The name is
    // trimmed for this test only and passed on as typed.
    if (!aceptado || nombre.trimmed().isEmpty())
        return;
    QString error;
    const murcano::Perfil perfil = murcano::PerfilesLocales::crear(nombre, &error);
    // A profile that was not saved has no id, and a session needs one for the recents.
    if (perfil.isEmpty()) {
        QMessageBox::warning(this, tr("Tolvara"), error);
        return;
    }
    // The rows are read again before the choice is announced, so a receiver of the signal finds
    // the list already refilled.
    refrescar();
    emit perfilElegido(perfil);
}

} // namespace tolvara
