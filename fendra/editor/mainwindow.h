#pragma once

#include "fendra/editor/flipaxis.h"
#include "fendra/editor/panelenums.h"

#include <QMainWindow>
#include <QString>

class ColorPalette;
class DrawingSession;
class EditCommands;
class ProjectFlows;
class ProjectStorageProvider;
class QAction;
class QCloseEvent;
class QLabel;
class QPushButton;
class QSlider;
class QTimer;
class QToolButton;
class StylePanel;
class ToolSelector;
class UndoStack;
class VectorCanvas;
class VectorDocument;
struct ShapeStyle;

// The drawing editor's window: builds the menus, toolbar, docks and status bar around the
// canvas and wires them to the drawing's session, its editing commands and its project
// flows. Closing it with unsaved changes saves a stored drawing and asks about one never
// saved.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    // `storage` is start-up's and outlives the window.
    explicit MainWindow(ProjectStorageProvider& storage, QWidget* parent = nullptr);
    ~MainWindow() override;

    void applyTheme();
    void toggleTheme();
    void updateWindowTitle();
    void setDirty(bool d);
    void updateShapeCount();
    void refreshUndoActions();

    // The commands and flows under the window's names (start-up and the tests call them);
    // each hands on to the object that runs it.
    void deleteSelection();
    void groupSelection();
    void ungroupSelection();
    void flipSelection(FlipAxis axis);
    void alignSelectionH(HorizontalAlign a);
    void alignSelectionV(VerticalAlign a);
    // Lets the panels follow the selection, then the shape count.
    void onSelectionChanged();
    void onStyleChanged(const ShapeStyle& style);
    void onTextPropertiesChanged(const QString& family, double pointSize, Qt::Alignment alignment);
    void pushUndoSoon();
    void undo();
    void redo();
    void newProject();
    bool saveProject();
    void chooseArtboardSize();
    void exportSvg();
    void exportPng();
    bool openProjectById(const QString& id);

    // The drawing, its history and what it is stored as. The members below that name the
    // session's state refer to it; only the session changes them.
    DrawingSession* const session;
    VectorDocument* const document; // the session's
    VectorCanvas* const canvas;
    UndoStack* const undoStack; // the session's
    ProjectStorageProvider* const storage; // not owned
    EditCommands* const commands;
    ProjectFlows* const flows;
    const QString& projectId; // empty until the first save or open
    const QString& projectName;
    const bool& dirty;
    bool darkTheme = true; // the saved choice ("modoOscuro"), dark until one is saved
    // Every widget pointer may still be null while the window is being built.
    ToolSelector* toolSelector = nullptr;
    StylePanel* stylePanel = nullptr;
    ColorPalette* colorPalette = nullptr;
    QSlider* referenceOpacitySlider = nullptr;
    QToolButton* referenceVisibleButton = nullptr;
    QToolButton* undoButton = nullptr;
    QToolButton* redoButton = nullptr;
    QAction* undoAction = nullptr;
    QAction* redoAction = nullptr;
    QAction* darkModeAction = nullptr;
    QTimer* const undoMergeTimer; // the session's
    const bool& syncingPanels; // the editing commands': set while they fill the style panel
    QSlider* zoomSlider = nullptr;
    QToolButton* zoomPresetButton = nullptr;
    QLabel* shapeCountLabel = nullptr;
    QLabel* savedStateLabel = nullptr;
    QPushButton* themeToggleButton = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildMenus();
    void buildToolbar();
    void buildDocks();
    void buildStatusBar();
    // 1280 x 820, or the screen's free area when that is smaller.
    void fitToScreen();
    void syncReferenceControls();
    void syncZoomControls(int percent);
    // The title and the saved mark after the session's state changed.
    void showSessionState();

    // The scene reports every single (de)selection; the panels follow once it settles.
    QTimer* selectionSyncTimer = nullptr;
};
