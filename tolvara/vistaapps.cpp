#include "vistaapps.h"

#include "avisodanados.h"
#include "colortarjeta.h"
#include "marcafoco.h"

#include "platform/platform.h"
#include "suite/catalogo.h"
#include "suite/proyectosguardados.h"
#include "suite/reloj.h"
#include "suite/sesion.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QSet>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace tolvara {

namespace {

QString estiloTarjeta(const murcano::AppInfo& app)
{
    return QStringLiteral(
               "QToolButton {  background-color: #FFFFFF; color: %1;  font-size: 14px; "
               "font-weight: bold;  border: 1px solid #D8D8D8; border-radius: 12px;  "
               "padding-top: 12px; padding-bottom: 10px; }QToolButton:hover {  "
               "background-color: %2; border-color: %3; }QToolButton:pressed { "
               "background-color: #ECECEC; }QToolButton:focus { border: 3px solid %1; "
               "padding-top: 10px; padding-bottom: 8px; }QToolButton:disabled {  "
               "background-color: #F2F2F2; color: #6E6E6E;  border-color: #E2E2E2; }")
        .arg(colorTextoTarjeta(app.color), app.colorClaro, app.color);
}

// A damaged project still shows, under its own name when its file names it.
QString textoDe(const murcano::ProyectoGuardado& proyecto)
{
    return proyecto.danado ? VistaApps::tr("%1 (dañado)").arg(proyecto.nombre) : proyecto.nombre;
}

} // namespace

VistaApps::VistaApps(const QString& dirApp, QWidget* parent)
    : QWidget(parent)
    , dirApp(dirApp)
    , encabezado(new QLabel(this))
    , pestanas(new QTabWidget(this))
{
    encabezado->setObjectName(QStringLiteral("encabezado"));
    encabezado->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: bold;"));
    pestanas->setObjectName(QStringLiteral("pestanas"));
    pestanas->setDocumentMode(true);
    // The focus ring (3 px) takes from the padding what it needs, so the bold label of the
    // current tab keeps its place and its width.
    pestanas->setStyleSheet(QStringLiteral("QTabBar::tab { font-size: 13px; padding: 7px 14px; }"
                                           "QTabBar::tab:selected { font-weight: bold; }"
                                           "QTabBar::tab:focus { border: 3px solid #1D5E9E; "
                                           "padding: 4px 6px; }"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(32, 24, 32, 24);

    auto* cabecera = new QHBoxLayout;
    cabecera->addWidget(encabezado);
    cabecera->addStretch();
    auto* cerrar = new QPushButton(tr("Cerrar sesión"), this);
    cerrar->setObjectName(QStringLiteral("cerrarSesion"));
    cabecera->addWidget(cerrar);
    layout->addLayout(cabecera);
    layout->addSpacing(8);

    auto* tarjetas = new QHBoxLayout;
    tarjetas->setSpacing(18);
    for (const murcano::AppInfo& app : murcano::appsTolvara()) {
        auto* tarjeta = new QToolButton(this);
        tarjeta->setObjectName(QStringLiteral("tarjeta_") + app.id);
        tarjeta->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        tarjeta->setText(app.titulo);
        tarjeta->setIcon(iconoDe(app.id));
        tarjeta->setIconSize(QSize(64, 64));
        tarjeta->setFixedSize(150, 132);
        tarjeta->setCursor(Qt::PointingHandCursor);
        tarjeta->setStyleSheet(estiloTarjeta(app));
        tarjeta->setProperty(MarcaFoco::kFocoPropio, true);
        const bool instalada = QFileInfo::exists(programaDe(app));
        tarjeta->setEnabled(instalada);
        tarjeta->setToolTip(instalada ? tr("Abrir %1").arg(app.titulo)
                                      : tr("%1 no está instalada en esta computadora.")
                                            .arg(app.titulo));
        const QString id = app.id;
        connect(tarjeta, &QToolButton::clicked, this, [this, id] { abrirApp(id, QString()); });
        tarjetas->addWidget(tarjeta);
    }
    tarjetas->addStretch();
    layout->addLayout(tarjetas);
    layout->addSpacing(16);
    layout->addWidget(pestanas, 1);

    connect(cerrar, &QPushButton::clicked, this, &VistaApps::cerrarSesionPedido);
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState estado) {
                if (estado == Qt::ApplicationActive && sesion)
                    mostrarSesion(sesion);
            });
}

QIcon VistaApps::iconoDe(const QString& appId)
{
    // One icon object per app: loading the file for every row of a long list shows.
    auto it = m_iconos.constFind(appId);
    // On a miss, insert returns an iterator to the new entry, so the dereference below is valid
    // either way.
    if (it == m_iconos.constEnd())
        it = m_iconos.insert(appId, QIcon(QStringLiteral(":/apps/%1.png").arg(appId)));
    return *it;
}

QString VistaApps::programaDe(const murcano::AppInfo& app) const
{
    // With the folder "/opt/t" and an app folder "x" the result is "/opt/t/x/" plus the platform's
    // executable name. The cards, the tabs and abrirApp all use this path, so what is checked for
    // existence is what gets started.
    return dirApp + QLatin1Char('/') + app.carpeta + QLatin1Char('/')
           + orvane::platform::executableName(app.ejecutable);
}

void VistaApps::mostrarSesion(murcano::Sesion* nueva)
{
    // A null session stops a build with asserts; otherwise the call returns and the screen keeps
    // what it showed.
    Q_ASSERT(nueva);
    if (!nueva)
        return;
    sesion = nueva;

    QStringList nombres;
    QStringList claves;
    for (const murcano::Integrante& integrante : std::as_const(nueva->integrantes)) {
        nombres.append(integrante.nombre);
        claves.append(integrante.id);
    }
    // Two members "Ana" and "Leo" give the group header with "Ana, Leo". value(0) yields an empty
    // name for a session without members, where at(0) would be out of range.
    encabezado->setText(nombres.size() >= 2
                            ? tr("Sesión grupal: %1").arg(nombres.join(QStringLiteral(", ")))
                            : tr("Sesión de %1").arg(nombres.value(0)));

    // Read before the tabs go, because removing them changes the current index. It is -1 on the
    // first call, when there are no tabs yet.
    const int indice = pestanas->currentIndex();
    // Later, not now: this may run from inside a signal of one of these lists.
    while (pestanas->count() > 0) {
        // removeTab takes the page out without deleting it, so each old list has to be disposed of
        // here or it would stay alive, one set per rebuild.
        QWidget* pagina = pestanas->widget(0);
        pestanas->removeTab(0);
        pagina->hide();
        pagina->deleteLater();
    }

    pestanas->addTab(crearListaRecientes(claves), tr("Recientes"));
    for (const murcano::AppInfo& app : murcano::appsTolvara()) {
        if (QFileInfo::exists(programaDe(app)))
            pestanas->addTab(crearListaProyectos(app), iconoDe(app.id), app.titulo);
    }
    // Keeps the user on the same tab position across a rebuild. If position 3 was open and only 3
    // tabs are left, the last valid index is 2 and the first tab stays selected.
    if (indice >= 0 && indice < pestanas->count())
        pestanas->setCurrentIndex(indice);
}

QListWidget* VistaApps::crearListaRecientes(const QStringList& claves)
{
    QList<murcano::ArchivoReciente> entradas;
    QSet<QString> vistas;
    QStringList archivos;
    for (const QString& clave : claves) {
        archivos.append(murcano::Recientes::rutaArchivo(clave));
        const QList<murcano::ArchivoReciente> propias = murcano::Recientes::listar(clave);
        for (const murcano::ArchivoReciente& entrada : propias) {
            if (vistas.contains(entrada.ruta))
                continue;
            vistas.insert(entrada.ruta);
            entradas.append(entrada);
        }
    }
    std::sort(entradas.begin(), entradas.end(),
              [](const murcano::ArchivoReciente& a, const murcano::ArchivoReciente& b) {
                  return a.ultimoUso > b.ultimoUso;
              });

    auto* lista = new QListWidget;
    for (const murcano::ArchivoReciente& entrada : std::as_const(entradas)) {
        // A project that is gone cannot be opened, so it is left out; the file keeps the
        // entry, and it shows again if its folder comes back.
        const std::optional<murcano::ProyectoGuardado> proyecto =
            murcano::proyectoEn(entrada.app, entrada.ruta);
        if (!proyecto)
            continue;
        auto* fila = new QListWidgetItem(textoDe(*proyecto), lista);
        fila->setToolTip(entrada.ruta);
        fila->setData(Qt::UserRole, entrada.ruta);
        fila->setData(Qt::UserRole + 1, entrada.app);
        if (const murcano::AppInfo* app = murcano::appPorId(entrada.app)) {
            fila->setIcon(iconoDe(app->id));
            fila->setBackground(QBrush(QColor(app->colorClaro)));
        }
    }
    if (lista->count() == 0) {
        agregarVacio(lista, tr("Todavía no hay nada reciente. Lo que abras o guardes va a "
                               "aparecer acá."));
    }
    connect(lista, &QListWidget::itemActivated, this, &VistaApps::activarFila);
    // An editor may have set a damaged recents file aside since the last look.
    AvisoDanados::avisarLuego(this, archivos);
    return lista;
}

QListWidget* VistaApps::crearListaProyectos(const murcano::AppInfo& app)
{
    const QList<murcano::ProyectoGuardado> proyectos = murcano::proyectosGuardados(app.id);
    auto* lista = new QListWidget;
    const QIcon icono = iconoDe(app.id);
    for (const murcano::ProyectoGuardado& proyecto : proyectos) {
        auto* fila = new QListWidgetItem(
            icono,
            QStringLiteral("%1    —    %2")
                .arg(textoDe(proyecto), proyecto.fecha.toString(QStringLiteral("dd/MM/yyyy HH:mm"))),
            lista);
        fila->setToolTip(proyecto.ruta);
        fila->setData(Qt::UserRole, proyecto.ruta);
        fila->setData(Qt::UserRole + 1, app.id);
    }
    if (proyectos.isEmpty())
        agregarVacio(lista, tr("Todavía no hay trabajos de %1.").arg(app.titulo));
    connect(lista, &QListWidget::itemActivated, this, &VistaApps::activarFila);
    return lista;
}

void VistaApps::agregarVacio(QListWidget* lista, const QString& texto)
{
    auto* fila = new QListWidgetItem(texto, lista);
    // Without flags the row can be neither selected nor activated, so the notice does not behave
    // like a file.
    fila->setFlags(Qt::NoItemFlags);
}

void VistaApps::activarFila(QListWidgetItem* fila)
{
    // A row without a path, such as the notice of an empty list, has nothing to open.
    const QString ruta = fila->data(Qt::UserRole).toString();
    if (ruta.isEmpty())
        return;
    murcano::ArchivoReciente entrada;
    entrada.ruta = ruta;
    entrada.app = fila->data(Qt::UserRole + 1).toString();
    entrada.ultimoUso = murcano::reloj::ahora();
    entrada.temporal = false;
    abrirReciente(entrada);
}

void VistaApps::abrirReciente(murcano::ArchivoReciente entrada)
{
    if (entrada.app.isEmpty()) {
        QMessageBox::warning(this, tr("Tolvara"),
                             tr("No se reconoce con qué app abrir este proyecto."));
        return;
    }
    // Gone since the list was made: nothing to open, and the list catches up.
    if (!murcano::proyectoEn(entrada.app, entrada.ruta)) {
        if (sesion)
            mostrarSesion(sesion);
        return;
    }
    // Only a started app makes the entry the newest recent of everyone.
    if (!abrirApp(entrada.app, entrada.ruta) || !sesion)
        return;
    entrada.ultimoUso = murcano::reloj::ahora();
    for (const murcano::Integrante& integrante : std::as_const(sesion->integrantes))
        murcano::Recientes::registrar(integrante.id, entrada);
    mostrarSesion(sesion);
}

bool VistaApps::abrirApp(const QString& appId, const QString& ruta)
{
    // An unknown id fails without a message; a program that does not start is reported to the
    // user. Callers only see false in both cases.
    const murcano::AppInfo* app = murcano::appPorId(appId);
    if (!app)
        return false;
    QStringList argumentos;
    if (!ruta.isEmpty())
        argumentos << QStringLiteral("--proyecto") << QFileInfo(ruta).fileName();
    // Detached, so the app keeps running when the launcher closes. True means that the process
    // started, not that the project was loaded.
    if (!QProcess::startDetached(programaDe(*app), argumentos, QString())) {
        QMessageBox::warning(this, tr("Tolvara"), tr("No se pudo abrir %1.").arg(app->titulo));
        return false;
    }
    // Starting an app counts as activity for the session's watch; without a session the app still
    // starts.
    if (sesion)
        sesion->registrarActividad();
    return true;
}

} // namespace tolvara
