/*
 * Puts the menus, toolbar, docks and status bar around one canvas and sends their signals to the
 * session, the editing commands and the project flows, which do the work. State comes back by
 * signals: the session's refresh the title and saved mark, the undo stack's the undo controls and
 * shape count, the document's and canvas's the reference and zoom controls. Those last two are set
 * with their own signals blocked, so that showing a value is not taken for user input. Selection
 * changes pass through a zero-length timer, which turns a burst into one panel refresh. The
 * constructor builds the widgets first and then fills in their state, since the refresh methods
 * skip pointers that are still null.
 */
#include "fendra/editor/mainwindow.h"

#include "fendra/editor/alignpanel.h"
#include "fendra/editor/colorpalette.h"
#include "fendra/editor/drawingsession.h"
#include "fendra/editor/editcommands.h"
#include "fendra/editor/panelslot.h"
#include "fendra/editor/projectflows.h"
#include "fendra/editor/stylepanel.h"
#include "fendra/editor/toolselector.h"
#include "fendra/editor/vectorcanvas.h"

#include "fendra/document/referenceimageloader.h"
#include "fendra/document/undostack.h"
#include "fendra/document/vectordocument.h"
#include "fendra/document/vectorshape.h"

#include "platform/platform.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDockWidget>
#include <QFile>
#include <QFrame>
#include <QGraphicsScene>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSettings>
#include <QSignalBlocker>
#include <QSlider>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace {

// The scene's shapes among `items`, without the z sort of VectorDocument::shapes(): the
// count follows every edit step, and a sort of a large drawing is most of one.
int countShapes(const QList<QGraphicsItem*>& items)
{
    // An item of another class casts to null and is left out of the count.
    return int(std::count_if(items.cbegin(), items.cend(), [](QGraphicsItem* item) {
        return dynamic_cast<VectorShape*>(item) != nullptr;
    }));
}

// The theme choice, kept in the user's settings whatever names the application object carries.
const QString kOrganization = QStringLiteral("Orvane");
// The constructor reads and toggleTheme() writes through this same pair of names; if the two
// places differed, the saved choice would not be found again.
const QString kApplication = QStringLiteral("Fendra");
// Part of what is stored on the user's machine: under another key an earlier choice would go
// unread and the window would open dark.
const QString kDarkKey = QStringLiteral("modoOscuro");

constexpr QSize kDesignedSize(1280, 820);

// A sheet that cannot be opened gives an empty string. applyTheme() then sets an empty style
// sheet, so the widgets keep the plain style instead of the window failing.
QString readSheet(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

// Returns the slot to put in a layout, not the button inside it; a caller that needs the button
// later gets it through `out`. The callback may be empty, as for the visibility toggle, which
// connects to toggled() itself.
QWidget* mkIconBtn(const QString& glyph, const QString& caption, bool checkable,
                   const std::function<void()>& callback, QToolButton** out)
{
    QToolButton* button = nullptr;
    QWidget* slot = panelslot::makeSlot(glyph, caption, 54, &button);
    button->setCheckable(checkable);
    // The callback is captured by copy because the reference parameter is gone by the time of a
    // click. With the slot as context the connection ends when the slot is destroyed.
    if (callback)
        QObject::connect(button, &QToolButton::clicked, slot, [callback] { callback(); });
    if (out)
        *out = button;
    return slot;
}

// Builds a titled card with the widgets side by side below the header. The card has no parent
// until a toolbar or layout takes it; the object names are what a style sheet can select the parts
// by.
QFrame* crearGrupo(const QString& title, const QString& objectName, const QList<QWidget*>& widgets)
{
    auto* group = new QFrame;
    group->setObjectName(objectName);
    group->setFrameShape(QFrame::NoFrame);
    group->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    // Has Qt paint the background that a style sheet gives the card.
    group->setAttribute(Qt::WA_StyledBackground);
    auto* layout = new QVBoxLayout(group);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* header = new QLabel(title.toUpper());
    header->setObjectName(QStringLiteral("header_grupo"));
    header->setAlignment(Qt::AlignCenter);
    header->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    layout->addWidget(header);

    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("fila_btns"));
    row->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(3, 4, 3, 2);
    rowLayout->setSpacing(1);
    // The layout makes the widgets children of the row, so the card owns them from here on, and
    // the list order is the order from left to right.
    for (QWidget* widget : widgets)
        rowLayout->addWidget(widget);
    layout->addWidget(row);
    // Takes up spare height, so header and buttons stay at the top when a neighbouring card is
    // taller.
    layout->addStretch(1);
    return group;
}

} // namespace

// Members are initialised in the order the class declares them, not the order written here. The
// session has to come first, then the canvas, then the commands and flows built on both; moving a
// declaration in the header could hand one of them an unset pointer.
MainWindow::MainWindow(ProjectStorageProvider& storage, QWidget* parent)
    : QMainWindow(parent),
      session(new DrawingSession(this)),
      document(session->document()),
      canvas(new VectorCanvas(session, this)),
      undoStack(session->undoStack()),
      storage(&storage),
      commands(new EditCommands(session, canvas, this)),
      flows(new ProjectFlows(session, &storage, canvas, this)),
      projectId(session->projectId()),
      projectName(session->projectName()),
      dirty(session->isDirty()),
      undoMergeTimer(session->undoMergeTimer()),
      syncingPanels(commands->isSyncingPanels())
{
    // Read before anything is built; applyTheme() hands it to the widgets once they exist.
    darkTheme = QSettings(kOrganization, kApplication).value(kDarkKey, true).toBool();
    fitToScreen();
    setCentralWidget(canvas);
    // With an interval of 0 the timer fires when control is back in the event loop, and starting
    // it again while it waits adds no second shot. Selecting fifty shapes one after another
    // therefore runs onSelectionChanged() once.
    selectionSyncTimer = new QTimer(this);
    selectionSyncTimer->setSingleShot(true);
    selectionSyncTimer->setInterval(0);
    connect(selectionSyncTimer, &QTimer::timeout, this, &MainWindow::onSelectionChanged);

    // These fill the widget pointers that the refreshes at the end of the constructor write to. A
    // refresh moved ahead of them would pass over the null pointers without a sign, leaving the
    // starting texts in place.
    buildMenus();
    buildToolbar();
    buildDocks();
    buildStatusBar();

    connect(session, &DrawingSession::stateChanged, this, &MainWindow::showSessionState);
    // Starts the timer instead of calling onSelectionChanged() directly, because the scene may
    // signal in the middle of a change of selection.
    connect(document->scene(), &QGraphicsScene::selectionChanged, selectionSyncTimer,
            qOverload<>(&QTimer::start));
    // An edit can add or remove shapes without touching the selection, so the count has to follow
    // the stack as well.
    connect(undoStack, &UndoStack::changed, this, [this] {
        refreshUndoActions();
        updateShapeCount();
    });
    connect(document, &VectorDocument::referenceChanged, this, &MainWindow::syncReferenceControls);
    connect(canvas, &VectorCanvas::zoomChanged, this, &MainWindow::syncZoomControls);

    // Shapes drawn before the style panel reports a style get the defaults of ShapeStyle.
    canvas->currentStyle = ShapeStyle();

    // The widgets were built with fixed starting states, such as a checked dark mode action and a
    // count of 0; from here on they show the real ones.
    applyTheme();
    refreshUndoActions();
    updateShapeCount();
    updateWindowTitle();
}

// The session, canvas, commands and flows are created with the window as parent and need no delete
// here. The storage belongs to the caller.
MainWindow::~MainWindow() = default;

// Connects the actions straight to the flows, session, commands and canvas. Pointers are kept just
// for undo, redo and dark mode, whose enabled or checked state is changed later.
void MainWindow::buildMenus()
{
    QMenu* file = menuBar()->addMenu(tr("&Archivo"));
    file->addAction(tr("&Nuevo proyecto"), QKeySequence::New, flows, &ProjectFlows::newProject);
    file->addAction(tr("&Guardar"), QKeySequence::Save, flows, &ProjectFlows::saveProject);
    file->addSeparator();
    file->addAction(tr("Tamaño del &artboard…"), flows, &ProjectFlows::chooseArtboardSize);
    file->addSeparator();
    file->addAction(tr("Exportar &SVG…"), flows, &ProjectFlows::exportSvg);
    file->addAction(tr("Exportar &PNG…"), flows, &ProjectFlows::exportPng);
    file->addSeparator();
    // Through the window's close, which guards unsaved changes.
    file->addAction(tr("&Salir"), QKeySequence::Quit, this, &QWidget::close);

    QMenu* edit = menuBar()->addMenu(tr("&Edición"));
    undoAction = edit->addAction(tr("&Deshacer"), QKeySequence::Undo, session, &DrawingSession::undo);
    redoAction = edit->addAction(tr("&Rehacer"), QKeySequence::Redo, session, &DrawingSession::redo);
    edit->addSeparator();
    edit->addAction(tr("&Eliminar"), QKeySequence::Delete, commands, &EditCommands::deleteSelection);
    edit->addSeparator();
    edit->addAction(tr("A&grupar"), QKeySequence(tr("Ctrl+G")), commands,
                    &EditCommands::groupSelection);
    edit->addAction(tr("Desagr&upar"), QKeySequence(tr("Ctrl+Shift+G")), commands,
                    &EditCommands::ungroupSelection);
    edit->addSeparator();
    // A lambda supplies the axis, which the action's signal does not carry.
    edit->addAction(tr("Reflejar &horizontal"), commands,
                    [this] { commands->flipSelection(FlipAxis::Horizontal); });
    edit->addAction(tr("Reflejar &vertical"), commands,
                    [this] { commands->flipSelection(FlipAxis::Vertical); });

    QMenu* order = menuBar()->addMenu(tr("&Orden"));
    order->addAction(tr("Traer al &frente"), QKeySequence(tr("Ctrl+Shift+]")), commands,
                     &EditCommands::bringSelectionToFront);
    order->addAction(tr("Un paso &adelante"), QKeySequence(tr("Ctrl+]")), commands,
                     &EditCommands::raiseSelection);
    order->addAction(tr("Un paso a&trás"), QKeySequence(tr("Ctrl+[")), commands,
                     &EditCommands::lowerSelection);
    order->addAction(tr("Enviar al f&ondo"), QKeySequence(tr("Ctrl+Shift+[")), commands,
                     &EditCommands::sendSelectionToBack);

    QMenu* view = menuBar()->addMenu(tr("&Ver"));
    QAction* grid = view->addAction(tr("&Grilla"));
    grid->setCheckable(true);
    grid->setChecked(false);
    // Connected after the starting state is set, so the canvas hears of the grid from the first
    // toggle on and keeps its own default until then.
    connect(grid, &QAction::toggled, canvas, &VectorCanvas::setGridVisible);
    view->addSeparator();
    view->addAction(tr("Acercar"), QKeySequence::ZoomIn, canvas, &VectorCanvas::zoomIn);
    view->addAction(tr("Alejar"), QKeySequence::ZoomOut, canvas, &VectorCanvas::zoomOut);
    view->addAction(tr("Zoom &100%"), QKeySequence(tr("Ctrl+0")), canvas, &VectorCanvas::zoomReset);
    view->addSeparator();
    darkModeAction = view->addAction(tr("&Modo oscuro"));
    darkModeAction->setCheckable(true);
    darkModeAction->setChecked(true);
    // Must be triggered(), not toggled(). applyTheme() calls setChecked(), which emits toggled()
    // on a change: a click on the status bar button would turn dark to light, the action would
    // report the change, and toggleTheme() would turn it back to dark. setChecked() does not emit
    // triggered().
    connect(darkModeAction, &QAction::triggered, this, &MainWindow::toggleTheme);
}

// Builds five cards and adds them to a fixed bar. The reference card works on the document
// directly; the others go through the session or the editing commands.
void MainWindow::buildToolbar()
{
    QToolBar* bar = addToolBar(tr("Barra principal"));
    bar->setMovable(false);
    bar->setFloatable(false);

    QFrame* history = crearGrupo(
        tr("Historial"), QStringLiteral("g_historial"),
        {mkIconBtn(QStringLiteral("\u21A9"), tr("Deshacer"), false, [this] { session->undo(); }, &undoButton),
         mkIconBtn(QStringLiteral("\u21AA"), tr("Rehacer"), false, [this] { session->redo(); }, &redoButton)});

    QWidget* import = mkIconBtn(QStringLiteral("\u25A6"), tr("Importar"), false, [this] {
        const QImage image = ReferenceImageLoader::loadWithDialog(this);
        // A null image leaves the present reference and its visibility as they are.
        if (image.isNull())
            return;
        document->setReferenceImage(image);
        // Shows the new image even if the previous one was hidden. The document's signals are not
        // blocked here, so its referenceChanged can bring the toggle button back in step.
        document->setReferenceVisible(true);
        canvas->viewport()->update();
    }, nullptr);

    auto* opacitySlot = new QWidget;
    opacitySlot->setObjectName(QStringLiteral("slot_btn"));
    auto* opacityLayout = new QVBoxLayout(opacitySlot);
    opacityLayout->setContentsMargins(4, 8, 4, 1);
    opacityLayout->setSpacing(4);
    opacityLayout->setAlignment(Qt::AlignHCenter);
    referenceOpacitySlider = new QSlider(Qt::Horizontal);
    // Percent: the handler below divides by 100, so the slider gives the document 0.2 to 0.5. The
    // starting value is set before the connection is made and does not reach the document.
    referenceOpacitySlider->setRange(20, 50);
    referenceOpacitySlider->setValue(35);
    referenceOpacitySlider->setFixedWidth(80);
    referenceOpacitySlider->setToolTip(tr("Opacidad de la imagen de referencia"));
    auto* opacityLabel = new QLabel(tr("Opacidad"));
    opacityLabel->setObjectName(QStringLiteral("lbl_toolbar"));
    opacityLabel->setAlignment(Qt::AlignCenter);
    opacityLayout->addWidget(referenceOpacitySlider, 0, Qt::AlignHCenter);
    opacityLayout->addWidget(opacityLabel, 0, Qt::AlignHCenter);
    connect(referenceOpacitySlider, &QSlider::valueChanged, this, [this](int v) {
        {
            // Keeps referenceChanged from coming back to the slider while the user drags it. The
            // blocker silences all of the document's signals, so its scope ends right after the
            // call and the canvas is repainted by hand.
            const QSignalBlocker blocker(document);
            document->setReferenceOpacity(v / 100.0);
        }
        canvas->viewport()->update();
    });

    QWidget* show = mkIconBtn(QStringLiteral("\u25C9"), tr("Mostrar"), true, {}, &referenceVisibleButton);
    referenceVisibleButton->setChecked(true);
    // toggled() also fires when code changes the button, which is why syncReferenceControls()
    // blocks the button's signals. The button is checked before this connection, so building it
    // changes nothing in the document.
    connect(referenceVisibleButton, &QToolButton::toggled, this, [this](bool visible) {
        {
            const QSignalBlocker blocker(document);
            document->setReferenceVisible(visible);
        }
        canvas->viewport()->update();
    });
    QFrame* reference = crearGrupo(tr("Referencia"), QStringLiteral("g_referencia"),
                                   {import, opacitySlot, show});

    auto* alignPanel = new AlignPanel;
    connect(alignPanel, &AlignPanel::horizontalAlignRequested, commands, &EditCommands::alignSelectionH);
    connect(alignPanel, &AlignPanel::verticalAlignRequested, commands, &EditCommands::alignSelectionV);
    // The align panel is a whole group card ("g_alinear") of its own.
    QFrame* align = alignPanel;

    QFrame* mirror = crearGrupo(
        tr("Reflejar"), QStringLiteral("g_reflejar"),
        {mkIconBtn(QStringLiteral("\u21C4"), tr("Horiz."), false,
                   [this] { commands->flipSelection(FlipAxis::Horizontal); }, nullptr),
         mkIconBtn(QStringLiteral("\u21C5"), tr("Vert."), false,
                   [this] { commands->flipSelection(FlipAxis::Vertical); }, nullptr)});

    QFrame* arrange = crearGrupo(
        tr("Organizar"), QStringLiteral("g_organizar"),
        {mkIconBtn(QStringLiteral("\u229E"), tr("Agrupar"), false, [this] { commands->groupSelection(); }, nullptr),
         mkIconBtn(QStringLiteral("\u229F"), tr("Desagr."), false, [this] { commands->ungroupSelection(); }, nullptr),
         mkIconBtn(QStringLiteral("\u25B2"), tr("Al frente"), false, [this] { commands->bringSelectionToFront(); }, nullptr),
         mkIconBtn(QStringLiteral("\u25B3"), tr("Adelante"), false, [this] { commands->raiseSelection(); }, nullptr),
         mkIconBtn(QStringLiteral("\u25BD"), tr("Atrás"), false, [this] { commands->lowerSelection(); }, nullptr),
         mkIconBtn(QStringLiteral("\u25BC"), tr("Al fondo"), false, [this] { commands->sendSelectionToBack(); }, nullptr)});

    // Left to right on the bar. A separator goes between neighbours and not after the last, so
    // five cards get four.
    const QList<QFrame*> groups = {history, reference, align, mirror, arrange};
    for (int i = 0; i < groups.size(); ++i) {
        bar->addWidget(groups[i]);
        if (i + 1 < groups.size())
            bar->addSeparator();
    }
}

// Puts the tools on the left and a scrolling column of style panel and palette on the right.
// onSelectionChanged() passes the style panel on without a null check, so this has to run before
// the event loop can fire the selection timer.
void MainWindow::buildDocks()
{
    // Wraps a panel in a dock that cannot be closed, moved or floated. The empty widget takes the
    // place of the title bar; with none set Qt would draw its own. The dock becomes the content's
    // parent.
    auto makeDock = [this](QWidget* content, Qt::DockWidgetArea area) {
        auto* dock = new QDockWidget(this);
        dock->setFeatures(QDockWidget::NoDockWidgetFeatures);
        dock->setTitleBarWidget(new QWidget(dock));
        dock->setWidget(content);
        addDockWidget(area, dock);
    };

    toolSelector = new ToolSelector;
    toolSelector->setObjectName(QStringLiteral("panel_lateral"));
    connect(toolSelector, &ToolSelector::toolSelected, canvas, &VectorCanvas::setActiveTool);
    connect(toolSelector, &ToolSelector::polygonSidesChanged, canvas, &VectorCanvas::setPolygonSides);
    connect(toolSelector, &ToolSelector::pencilToleranceChanged, canvas,
            &VectorCanvas::setPencilTolerance);
    makeDock(toolSelector, Qt::LeftDockWidgetArea);

    auto* scroll = new QScrollArea;
    // Tab goes to the panels' controls; the area itself would be a stop with no mark.
    scroll->setFocusPolicy(Qt::NoFocus);
    // Lets the column follow the width of the scroll area; otherwise it would keep its own size
    // and leave a gap or scroll sideways.
    scroll->setWidgetResizable(true);
    scroll->setMinimumWidth(280);
    auto* container = new QWidget;
    container->setObjectName(QStringLiteral("panel_lateral"));
    auto* layout = new QVBoxLayout(container);
    layout->setContentsMargins(0, 0, 0, 0);
    stylePanel = new StylePanel;
    colorPalette = new ColorPalette;
    layout->addWidget(stylePanel);
    layout->addWidget(colorPalette);
    layout->addStretch(1);
    scroll->setWidget(container);
    // The commands hold a flag while they fill this panel from the selection, so signals sent
    // during the fill are not applied as edits.
    connect(stylePanel, &StylePanel::styleChanged, commands, &EditCommands::onStyleChanged);
    connect(stylePanel, &StylePanel::textPropertiesChanged, commands,
            &EditCommands::onTextPropertiesChanged);
    // A picked colour goes to the style panel and not to the shapes, so the panel shows the colour
    // in use. A target other than Stroke counts as fill.
    connect(colorPalette, &ColorPalette::colorPicked, this, [this](const QColor& color, ColorTarget target) {
        if (target == ColorTarget::Stroke)
            stylePanel->setStrokeColor(color);
        else
            stylePanel->setFillColor(color);
    });
    makeDock(scroll, Qt::RightDockWidgetArea);
}

// Zoom controls and the shape count are ordinary widgets, which a temporary status message may
// cover; the theme button and saved mark are permanent ones, which stay visible at the right.
void MainWindow::buildStatusBar()
{
    QStatusBar* bar = statusBar();
    bar->setSizeGripEnabled(true);

    auto* zoomOutButton = new QToolButton;
    zoomOutButton->setText(QStringLiteral("\u2212"));
    zoomOutButton->setToolTip(tr("Alejar"));
    connect(zoomOutButton, &QToolButton::clicked, canvas, &VectorCanvas::zoomOut);
    bar->addWidget(zoomOutButton);

    zoomSlider = new QSlider(Qt::Horizontal);
    // Zoom in percent. Moving the slider calls setZoomPercent(), and the canvas answers with
    // zoomChanged, which syncZoomControls() shows here and on the preset button.
    zoomSlider->setRange(10, 400);
    zoomSlider->setValue(100);
    zoomSlider->setFixedWidth(120);
    zoomSlider->setToolTip(tr("Zoom"));
    connect(zoomSlider, &QSlider::valueChanged, canvas, &VectorCanvas::setZoomPercent);
    bar->addWidget(zoomSlider);

    auto* zoomInButton = new QToolButton;
    zoomInButton->setText(QStringLiteral("+"));
    zoomInButton->setToolTip(tr("Acercar"));
    connect(zoomInButton, &QToolButton::clicked, canvas, &VectorCanvas::zoomIn);
    bar->addWidget(zoomInButton);

    zoomPresetButton = new QToolButton;
    zoomPresetButton->setText(QStringLiteral("100%"));
    zoomPresetButton->setToolTip(tr("Valores de zoom predefinidos"));
    zoomPresetButton->setPopupMode(QToolButton::InstantPopup);
    auto* presets = new QMenu(zoomPresetButton);
    // The percentage is captured by value, since the loop variable is gone when an entry is
    // chosen. For 50 the pattern gives the text "50%".
    for (int percent : {50, 75, 100, 150, 200, 400}) {
        presets->addAction(tr("%1%").arg(percent), canvas, [this, percent] {
            canvas->setZoomPercent(percent);
        });
    }
    zoomPresetButton->setMenu(presets);
    bar->addWidget(zoomPresetButton);

    auto* line = new QFrame;
    line->setFrameShape(QFrame::VLine);
    line->setFixedWidth(1);
    bar->addWidget(line);

    shapeCountLabel = new QLabel(tr("Formas: %1").arg(0));
    bar->addWidget(shapeCountLabel);

    // Has no text yet: applyTheme() writes it, naming the theme in use and not the one a click
    // would bring.
    themeToggleButton = new QPushButton;
    themeToggleButton->setObjectName(QStringLiteral("toggle_modo"));
    themeToggleButton->setToolTip(tr("Cambiar entre modo oscuro y modo claro"));
    connect(themeToggleButton, &QPushButton::clicked, this, &MainWindow::toggleTheme);
    bar->addPermanentWidget(themeToggleButton);
    // Keeps this text until the session first reports a state; the constructor refreshes the title
    // but not this mark.
    savedStateLabel = new QLabel(tr("Guardado"));
    bar->addPermanentWidget(savedStateLabel);
}

// Shows the document's reference state without writing it back. At an opacity of 0.355 the slider
// goes to 35; with its signals on, that move would set the document to 0.35.
void MainWindow::syncReferenceControls()
{
    if (referenceOpacitySlider) {
        const QSignalBlocker blocker(referenceOpacitySlider);
        // The small bias keeps 0.29 (stored as 0.28999…) at 29 instead of 28.
        referenceOpacitySlider->setValue(int(document->referenceOpacity() * 100.0 + 1e-4));
    }
    if (referenceVisibleButton) {
        const QSignalBlocker blocker(referenceVisibleButton);
        referenceVisibleButton->setChecked(document->referenceVisible());
    }
}

// The slider stops at the ends of its range while the button shows the true figure. For a zoom of
// 800 the slider would stand at 400 and the button read "800%"; without the blocker the slider
// would then pull the canvas back to 400.
void MainWindow::syncZoomControls(int percent)
{
    if (zoomSlider) {
        const QSignalBlocker blocker(zoomSlider);
        zoomSlider->setValue(percent);
    }
    if (zoomPresetButton)
        zoomPresetButton->setText(tr("%1%").arg(percent));
}

// Brings the whole interface in line with darkTheme and stores nothing, so it can be repeated. The
// sheet is set on the application and so reaches dialogs too.
void MainWindow::applyTheme()
{
    qApp->setStyleSheet(readSheet(darkTheme ? QStringLiteral(":/fendra/dark.qss")
                                            : QStringLiteral(":/fendra/light.qss")));
    if (canvas)
        canvas->setDarkTheme(darkTheme);
    orvane::platform::setDarkTitleBar(this, darkTheme);
    if (themeToggleButton)
        themeToggleButton->setText(darkTheme ? tr("\u263E Modo oscuro") : tr("\u2600 Modo claro"));
    if (darkModeAction)
        darkModeAction->setChecked(darkTheme);
}

// Serves both the menu action and the status bar button. It flips the window's own flag instead of
// reading the sender, because the button has no checked state; applyTheme() then sets the action
// to match.
void MainWindow::toggleTheme()
{
    darkTheme = !darkTheme;
    QSettings(kOrganization, kApplication).setValue(kDarkKey, darkTheme);
    applyTheme();
}

void MainWindow::fitToScreen()
{
    const QScreen* display = screen();
    const QRect area = display ? display->availableGeometry() : QRect();
    // Both sides must fit. A free area of 1920 x 1040 gets the full 1280 x 820, while 1280 x 680
    // fails on height and goes on to be bounded to 1280 x 680. Without a screen the area is
    // invalid and the designed size is used.
    if (!area.isValid() || (area.width() >= kDesignedSize.width() && area.height() >= kDesignedSize.height())) {
        resize(kDesignedSize);
        return;
    }
    // A small screen (a 1280 x 720 laptop): within its free area, and maximised so that a
    // window manager fits the title bar in too.
    setGeometry(QRect(area.topLeft(), kDesignedSize.boundedTo(area.size())));
    // Adds the flag to the present state instead of replacing it. The geometry set just before is
    // what the window returns to when it is no longer maximised.
    setWindowState(windowState() | Qt::WindowMaximized);
}

void MainWindow::updateWindowTitle()
{
    // Both values go into one arg() call, which leaves a "%2" inside a project name alone; chained
    // calls would replace it with the mark. A changed project "Casa" reads "Casa* — Fendra".
    setWindowTitle(tr("%1%2 \u2014 Fendra").arg(projectName, dirty ? QStringLiteral("*") : QString()));
}

// The window's `dirty` is a read-only reference to the session's flag, so the change has to be
// made there; title and mark follow through stateChanged.
void MainWindow::setDirty(bool d)
{
    session->setDirty(d);
}

// Reads the state through the window's references, so the session must have set the new values
// before it emits stateChanged.
void MainWindow::showSessionState()
{
    updateWindowTitle();
    if (savedStateLabel)
        savedStateLabel->setText(dirty ? tr("Modificado") : tr("Guardado"));
}

// Walks the scene's items on each call. With 12 shapes the label reads "Formas: 12", and with 3 of
// them selected "Formas: 12 · Selec.: 3".
void MainWindow::updateShapeCount()
{
    if (!shapeCountLabel)
        return;
    const int n = countShapes(document->scene()->items());
    const int s = countShapes(document->scene()->selectedItems());
    shapeCountLabel->setText(s == 0 ? tr("Formas: %1").arg(n)
                                    : tr("Formas: %1 \u00B7 Selec.: %2").arg(n).arg(s));
}

void MainWindow::refreshUndoActions()
{
    // The index points at the current state and entry 0 is the one that undo ends at. With 3
    // entries, index 0 allows redo alone, index 1 both and index 2 undo alone; a single entry
    // allows neither.
    const bool canUndo = undoStack->index() >= 1;
    const bool canRedo = undoStack->index() < undoStack->count() - 1;
    if (undoAction)
        undoAction->setEnabled(canUndo);
    if (undoButton)
        undoButton->setEnabled(canUndo);
    if (redoAction)
        redoAction->setEnabled(canRedo);
    if (redoButton)
        redoButton->setEnabled(canRedo);
}

// Closing by the title bar and by the menu's exit entry both arrive here. An ignored event keeps
// the window open.
void MainWindow::closeEvent(QCloseEvent* event)
{
    if (flows->confirmDiscardChanges())
        event->accept();
    else
        event->ignore();
}

// Menu and toolbar reach the commands, session and flows without passing through these forwarding
// methods, so a step added to one of them would run for callers of the window but not for a click.
void MainWindow::deleteSelection()
{
    commands->deleteSelection();
}

void MainWindow::groupSelection()
{
    commands->groupSelection();
}

void MainWindow::ungroupSelection()
{
    commands->ungroupSelection();
}

void MainWindow::flipSelection(FlipAxis axis)
{
    commands->flipSelection(axis);
}

void MainWindow::alignSelectionH(HorizontalAlign a)
{
    commands->alignSelectionH(a);
}

void MainWindow::alignSelectionV(VerticalAlign a)
{
    commands->alignSelectionV(a);
}

void MainWindow::onSelectionChanged()
{
    // A direct call may come while the timer is waiting; stopping it saves a second refresh. When
    // the timer itself made the call this does nothing.
    selectionSyncTimer->stop();
    commands->showSelection(stylePanel);
    updateShapeCount();
}

void MainWindow::onStyleChanged(const ShapeStyle& style)
{
    commands->onStyleChanged(style);
}

void MainWindow::onTextPropertiesChanged(const QString& family, double pointSize,
                                         Qt::Alignment alignment)
{
    commands->onTextPropertiesChanged(family, pointSize, alignment);
}

void MainWindow::pushUndoSoon()
{
    session->pushUndoSoon();
}

void MainWindow::undo()
{
    session->undo();
}

void MainWindow::redo()
{
    session->redo();
}

void MainWindow::newProject()
{
    flows->newProject();
}

bool MainWindow::saveProject()
{
    return flows->saveProject();
}

void MainWindow::chooseArtboardSize()
{
    flows->chooseArtboardSize();
}

void MainWindow::exportSvg()
{
    flows->exportSvg();
}

void MainWindow::exportPng()
{
    flows->exportPng();
}

bool MainWindow::openProjectById(const QString& id)
{
    return flows->openProjectById(id);
}
